// The progress window during a long preparation: it counts pages, and its cancel button stops
// the preparation after the page in progress, keeping the pages made.
#include "LxProgressForm.h"
#include "LxStyles.h"
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
// Passes Start and Step on to a real progress form and presses its cancel button from inside Step,
// so the cancel arrives while Prepare is still running, with no timing involved.
class ClickingProgress : public TLxProgress
{
public:
    explicit ClickingProgress(int cancelAt) : m_cancelAt(cancelAt) {}
    void Start(TLxReport* r) override { m_form.Start(r); }
    void Step() override
    {
        m_form.Step();
        // Step raises the count first, so the click falls on page m_cancelAt itself, and the
        // equality makes it happen once.
        if (m_form.Pages() == m_cancelAt)
            m_form.BitBtn1->click();
    }
    TLxProgrForm m_form;
    int m_cancelAt;
};
}

TEST(Progress, CancelStopsAfterThePage)
{
    auto ds = std::make_unique<TClientDataSet>(nullptr, QStringLiteral("d"));
    ds->AddFieldDef(QStringLiteral("n"), TFieldType::Integer);
    ds->CreateDataSet();
    for (int i = 0; i < 600; ++i)
        ds->AppendRecord({i});
    TLxReport r;
    r.DataSets()->AddDataSet(QStringLiteral("d"), ds.get());
    TLxReportLine* l = r.AddLine(1, 300);
    l->Cells[0]->Text = QStringLiteral("'d.n");
    r.Relayout();
    auto s = std::make_unique<TLxStylerList>(&r);
    s->RptDt = 0;
    s->DataListDt = QStringLiteral("d");
    r.SetStyle(std::move(s));
    ClickingProgress* shown = nullptr;
    LxProgressFactory = [&] {
        auto p = std::make_unique<ClickingProgress>(2);
        // The factory gives the form away, so this pointer only tells that it was called and is
        // not followed after Prepare.
        shown = p.get();
        return std::unique_ptr<TLxProgress>(std::move(p));
    };
    r.Prepare();
    // The lambda refers to a local of this test and must not stay installed after it returns.
    LxProgressFactory = nullptr;
    ASSERT_TRUE(shown);
    EXPECT_EQ(r.PageCount(), 2);
    EXPECT_TRUE(r.CancelPrepare);
    TLxProgrForm form;
    form.Step();
    EXPECT_EQ(form.Label2->text(), QStringLiteral("已处理1页"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Lx Report 报表"));
    form.show();
    if (!qEnvironmentVariableIsEmpty("LXR_SHOT"))
        form.grab().save(qEnvironmentVariable("LXR_SHOT"));
}
