// The document model's defaults and rules: a new cell, setters that refuse values, sub-report
// pages by name, names resolved from data lists, variables and system variables, heights.
#include "helper_report.h"
#include "LxSettings.h"
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Model, NewCellAndSetters)
{
    TLxReport r;
    TLxReportLine* l = r.AddLine(2, 200);
    TLxReportCell* c = l->Cells[0];
    EXPECT_EQ(c->Indent, 5);
    EXPECT_EQ(c->VAlign, 1);
    for (const TLxBorder& b : c->Borders) {
        EXPECT_EQ(b.Width, 1);
        EXPECT_EQ(b.Style, psSolid);
        EXPECT_EQ(b.Color, 0);
    }
    EXPECT_EQ(c->BackColor, kLxWhite);
    EXPECT_EQ(c->LogFont.FaceName(), QStringLiteral("宋体"));
    EXPECT_EQ(c->LogFont.Height, -16);
    EXPECT_EQ(c->LogFont.PointSize(), 12);
    c->SetIndent(31);
    c->SetIndent(-1);
    EXPECT_EQ(c->Indent, 5);
    const int nextLeft = l->Cells[1]->Left;
    c->SetWidth(3);
    EXPECT_EQ(c->Width, 10);
    EXPECT_NE(l->Cells[1]->Left, nextLeft);
    // a border set on one side is the neighbour's too
    TLxBorder thick{3, psDash, {}, 0xFF};
    c->SetBorder(2, thick);
    EXPECT_EQ(l->Cells[1]->Borders[0], thick);
    // a narrow cell needs only its borders and 5 pixels
    c->Indent = 5;
    c->Text = c->ValueText = QStringLiteral("很长的文字很长的文字");
    c->CalcHeight();
    EXPECT_EQ(c->NeedHeight, 1 + 1 + 5);
    // a text ending in a line break needs one line more
    TLxReportCell* d = l->Cells[1];
    d->ValueText = QStringLiteral("ab");
    d->CalcHeight();
    const int one = d->NeedHeight;
    d->ValueText = QStringLiteral("ab\r\n");
    d->CalcHeight();
    EXPECT_GT(d->NeedHeight, one + 10);
}

TEST(Model, SubReportPagesAndNames)
{
    QStringList warnings;
    LxShowWarningProc = [&](const QString&, const QString& t) { warnings << t; };
    TLxReport r;
    auto* a = new TLxReport;
    auto* b = new TLxReport;
    r.AddSubReport(a);
    r.AddSubReport(b);
    EXPECT_TRUE(a->SetPageName(QStringLiteral("甲")));
    EXPECT_FALSE(b->SetPageName(QStringLiteral("甲")));
    EXPECT_EQ(warnings, QStringList{QStringLiteral("已经存在一个名称为甲的页面!")});
    EXPECT_EQ(r.FindSubReport(QStringLiteral("甲")), a);
    try {
        r.SubReport(2);
        FAIL();
    } catch (const ELxDataError& e) {
        EXPECT_EQ(e.Text, QStringLiteral("子报表下标超出范围!(下标:2，上限:1)"));
    }
    std::vector<TLxReport*> all;
    r.CollectReports(all);
    EXPECT_EQ(all.size(), 3u);
    LxShowWarningProc = nullptr;
}

TEST(Model, NamesResolve)
{
    TLxReport r;
    auto ds = lxtest::makeDataSet(QStringLiteral("货"), 2);
    ds->AppendRecord({3, QVariant(), QVariant()});
    r.DataSets()->AddDataSet(QStringLiteral("货"), ds.get());
    auto other = lxtest::makeDataSet(QStringLiteral("另"), 1);
    r.DataSets()->AddDataSet(QStringLiteral("另"), other.get())->SetDispName(QStringLiteral("货"));
    EXPECT_EQ(r.DataSets()->Items(1), r.DataSets()->Items(0));   // the same name answers the first
    ds->Fields(1)->SetDisplayLabel(QStringLiteral("品名"));
    ds->First();
    auto calc = [&](const char* e) { return lxvar::ToText(r.Parser.Calc(QString::fromUtf8(e))); };
    EXPECT_EQ(calc("货.品名"), QStringLiteral("商品1"));
    EXPECT_EQ(r.DataSets()->FindField(QStringLiteral("货. 品名")), ds->Fields(1));
    ds->Last();
    EXPECT_EQ(calc("'['+货.名称+']'"), QStringLiteral("[]"));   // a Null text field is empty
    EXPECT_EQ(calc("货.金额"), QStringLiteral("0"));            // a Null number is 0
    EXPECT_EQ(calc("版权信息"), QStringLiteral("澄屿图策设计工具"));
    EXPECT_EQ(calc("页码#"), QStringLiteral("0"));
    r.Variants()->SetValue(QStringLiteral("日期"), QStringLiteral("mine"));
    EXPECT_EQ(calc("日期"), QStringLiteral("mine"));
    EXPECT_EQ(calc("lineno(nothing)"), QStringLiteral("0"));
    EXPECT_EQ(calc("Cell(1, 1)"), QString());
}

TEST(Model, SettingsFile)
{
    QTemporaryDir dir;
    LxSetProgramFolder(dir.path());
    EXPECT_FALSE(SysWords().StoreInFiles());   // no LxReport.ini: memory
    QFile ini(dir.filePath(QStringLiteral("LxReport.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Prepare]\r\nStore=FILE\r\n");
    ini.close();
    LxReloadSettings();
    EXPECT_TRUE(SysWords().StoreInFiles());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[Prepare]\r\nStore=mem\r\n");
    ini.close();
    LxReloadSettings();
    EXPECT_FALSE(SysWords().StoreInFiles());
    LxSetProgramFolder(QString());
}

TEST(Model, TextDrawnByWrapMode)
{
    auto rightmostInk = [](const QImage& img) {
        int right = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y).lightness() < 128)
                    right = std::max(right, x);
        return right;
    };
    TLxReport r;
    TLxReportLine* l = r.AddLine(1, 200);
    TLxReportCell* c = l->Cells[0];
    c->ValueText = QStringLiteral("ABC");
    c->HAlign = 2;
    c->WrapMode = 3;
    QImage img(300, 60, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    c->DrawContent({10, 10, 150, 40}, p);
    p.end();
    EXPECT_NEAR(rightmostInk(img), 149, 2);   // right-aligned on one line ends at the right edge
    // shrink to fit: a long text drawn in a narrow rectangle stays inside it
    c->ValueText = QStringLiteral("一段很长很长很长的文字");
    c->HAlign = 0;
    c->WrapMode = 1;
    img.fill(Qt::white);
    QPainter q(&img);
    c->DrawContent({10, 10, 80, 50}, q);
    q.end();
    EXPECT_LE(rightmostInk(img), 81);
    EXPECT_GT(rightmostInk(img), 40);
}
