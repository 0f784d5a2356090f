// The cell format dialog: kind and format for the whole selection, the money page, borders,
// fill, font, and a cancel that changes nothing.
#include "LxCells.h"
#include "LxFormatForm.h"
#include "LxSheetController.h"
#include "uReportInstall.h"
#include "uSeams.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
struct Format : ::testing::Test
{
    TLxSheetController s;
    QStringList undo;
    void SetUp() override
    {
        InstallReport();
        LxRegisterCellKinds();
        seam::scriptModal(true);
        for (int i = 0; i < 2; ++i) {
            TLxReportLine* l = s.Report()->AddLine(3, 300);
            for (TLxReportCell* c : l->Cells)
                c->Text = QStringLiteral("12.5");
        }
        s.UpdateLayout();
    }
    void TearDown() override
    {
        seam::onAsk(nullptr);
        seam::takeAsked();
        seam::scriptModal(false);
    }
    TLxReportCell* cell(int l, int c) { return s.Report()->GetCell(l, c); }
    bool run(const std::function<void(TLxFormatForm&)>& edit, bool ok)
    {
        seam::onAsk([edit](const seam::ModalRequest& q) {
            edit(*qobject_cast<TLxFormatForm*>(q.extra.value(QStringLiteral("form")).value<QObject*>()));
        });
        seam::queueAnswer(ok);
        return LxCellFormat(s, [this](const QString& d) { undo << d; });
    }
    int row(const char* className)
    {
        const auto& kinds = LxCellKinds();
        for (size_t i = 0; i < kinds.size(); ++i)
            if (kinds[i].ClassName == QLatin1String(className))
                return int(i);
        return -1;
    }
};
}

TEST_F(Format, KindAndFormatForTheSelection)
{
    s.SelectCell(cell(0, 0));
    s.SelectCell(cell(1, 1));
    run([&](TLxFormatForm& f) {
        f.CellClasses->setCurrentRow(row("TLxNumeric"));
        ASSERT_GT(f.Formats->count(), 1);
        EXPECT_EQ(f.Formats->itemText(0), QStringLiteral("无"));
        f.Formats->setCurrentIndex(1);
    }, true);
    EXPECT_EQ(undo, QStringList{QStringLiteral("设置单元格属性")});
    EXPECT_STREQ(cell(0, 0)->ClassName(), "TLxNumeric");
    EXPECT_STREQ(cell(1, 1)->ClassName(), "TLxNumeric");
    EXPECT_STREQ(cell(0, 1)->ClassName(), "TLxReportCell");
    EXPECT_FALSE(cell(0, 0)->FormatText.isEmpty());
    EXPECT_EQ(s.SelectedCells().size(), 2u);

    // "无" clears the format.
    run([](TLxFormatForm& f) { f.Formats->setCurrentIndex(0); }, true);
    EXPECT_TRUE(cell(0, 0)->FormatText.isEmpty());
}

TEST_F(Format, MoneySettingsReachEveryMoneyCell)
{
    for (int c = 0; c < 3; ++c)
        s.SelectCell(cell(0, c));
    run([&](TLxFormatForm& f) { f.CellClasses->setCurrentRow(row("TLxMoney")); }, true);
    run([](TLxFormatForm& f) {
        EXPECT_FALSE(f.GridColorEd->text().isEmpty());   // shown, fixed
        f.SymbolEd->setText(QStringLiteral("$"));
        f.DigitalEd->setValue(10);
        const QString out = qEnvironmentVariable("MERX_SHOT_DIR");
        if (!out.isEmpty()) {
            f.show();
            f.grab().save(QDir(out).filePath(QStringLiteral("cellformat.png")));
        }
    }, true);
    for (int c = 0; c < 3; ++c) {
        auto* m = dynamic_cast<TLxMoney*>(cell(0, c));
        ASSERT_TRUE(m);
        EXPECT_EQ(m->CurrencySymbol, QStringLiteral("$"));
        EXPECT_EQ(m->Columns, 10);
    }
}

TEST_F(Format, BordersFillAndFont)
{
    s.SelectCell(cell(0, 0));
    s.SelectCell(cell(0, 1));
    run([](TLxFormatForm& f) {
        for (QToolButton* b : f.BorderButtons)
            b->setChecked(false);
        f.Colors->setCurrentIndex(f.Colors->findText(QStringLiteral("黄色")));
        f.Outlines->setCurrentIndex(1);
        f.HAlign->setCurrentIndex(2);
    }, true);
    for (int c = 0; c < 2; ++c) {
        for (int side = 0; side < 4; ++side)
            EXPECT_FALSE(cell(0, c)->HasBorder(side)) << c << side;
        EXPECT_EQ(cell(0, c)->BackColor, 0x00FFFF);
        EXPECT_EQ(cell(0, c)->LogFont.Weight, 700);
        EXPECT_EQ(cell(0, c)->HAlign, 2);
    }
    EXPECT_TRUE(cell(1, 0)->HasBorder(0));
}

TEST_F(Format, CancelChangesNothing)
{
    s.SelectCell(cell(0, 0));
    const QByteArray before = s.Report()->SaveToBytes();
    EXPECT_TRUE(run([&](TLxFormatForm& f) {
        f.CellClasses->setCurrentRow(row("TLxMoney"));
        f.Colors->setCurrentIndex(3);
    }, false));
    EXPECT_EQ(s.Report()->SaveToBytes(), before);
    EXPECT_TRUE(undo.isEmpty());
}
