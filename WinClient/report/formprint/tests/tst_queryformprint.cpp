// A query form's generated template: the title line carries the query's own title, the quick
// filter beside it (a tool of the screen) is left out of the printout, and a list wider than the
// page fits it with every caption whole.
#include "LxReport.h"
#include "helper_printcheck.h"
#include "TempHome.h"
#include "uBaseQueryForm.h"
#include "uFormPrint.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"
#include <QLabel>
#include <gtest/gtest.h>

TEST(QueryFormPrint, TheTitleLineIsTheQuerysOwn)
{
    testkit::TempHome home;
    SetExeDir(home.path());
    TfrmBaseQueryForm f;
    f.FormTitle = QStringLiteral("商品库存状况");
    f.setWindowTitle(f.FormTitle);
    f.lblCaption->setText(f.FormTitle);
    f.resize(1024, 693);
    TLxReport report;
    BuildFormTemplate(report, &f, fmQuery);
    ASSERT_FALSE(report.Lines.empty());
    QStringList first;
    for (const TLxReportCell* c : report.Lines[0]->Cells)
        first << c->Text;
    EXPECT_TRUE(first.contains(QStringLiteral("商品库存状况"))) << first.join('|').toStdString();
    for (const TLxReportLine* l : report.Lines)
        for (const TLxReportCell* c : l->Cells) {
            EXPECT_FALSE(c->Text.contains(QStringLiteral("快速过滤"))) << c->Text.toStdString();
            EXPECT_FALSE(c->Text.contains(QStringLiteral("SpeedFind"))) << c->Text.toStdString();
        }
}

// A list wider than the page (the client list's thirty columns): the printed table stays inside
// the printable width, every caption is shown whole (wrapped in its cell where the column is
// narrow, never narrower than one of its characters), and the header line is as high as the
// wrapped captions need.
TEST(QueryFormPrint, AWideListFitsThePageWithEveryCaptionWhole)
{
    testkit::TempHome home;
    SetExeDir(home.path());
    TfrmBaseQueryForm f;
    f.FormTitle = QStringLiteral("基本信息-往来单位");
    f.setWindowTitle(f.FormTitle);
    f.lblCaption->setText(f.FormTitle);
    f.resize(1024, 693);
    QStringList captions{QStringLiteral("行号")};
    const QStringList names{QStringLiteral("往来单位编号"), QStringLiteral("往来单位全名"), QStringLiteral("状态"), QStringLiteral("传真"),
                            QStringLiteral("单位"), QStringLiteral("联系人"), QStringLiteral("电话号码"), QStringLiteral("地址"),
                            QStringLiteral("开户银行"), QStringLiteral("银行账号"), QStringLiteral("税号"), QStringLiteral("应收余额"),
                            QStringLiteral("应付余额"), QStringLiteral("预收余额"), QStringLiteral("预付余额"), QStringLiteral("信用额度")};
    for (int i = 0; i < 30; ++i)
        captions << names[i % names.size()] + (i < names.size() ? QString() : QString::number(i));
    std::vector<int> widths(size_t(captions.size()), 90);
    widths[0] = 40;
    f.MainGrid->InitColumns(int(captions.size()), {}, captions, widths);
    TLxReport report;
    BuildFormTemplate(report, &f, fmQuery);
    report.Relayout();
    const int right = report.LeftMarginPx + std::max(300, report.PageWidthPx - report.LeftMarginPx - report.RightMarginPx);
    int headers = 0;
    for (const TLxReportLine* l : report.Lines) {
        ASSERT_FALSE(l->Cells.empty());
        const TLxReportCell* last = l->Cells.back();
        EXPECT_LE(last->Left + last->Width, right) << "a line runs past the page's right edge";
        for (const TLxReportCell* c : l->Cells) {
            if (c->BackColor != 0xD8E0E0 || c->Text.isEmpty())
                continue;
            ++headers;
            EXPECT_TRUE(CaptionShowsWhole(l, c)) << c->Text.toStdString() << " is cut";
        }
    }
    EXPECT_GE(headers, 30);
}
