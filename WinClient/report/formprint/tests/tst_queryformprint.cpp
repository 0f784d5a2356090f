// A query form's generated template: the title line carries the query's own title, and the quick
// filter beside it (a tool of the screen) is left out of the printout.
#include "LxReport.h"
#include "TempHome.h"
#include "uBaseQueryForm.h"
#include "uFormPrint.h"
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
