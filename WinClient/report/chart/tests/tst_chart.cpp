// Chart cells: numbers read from value texts, the N largest values, data collected from a data
// list and drawn on Qt Charts into the cell's stored picture.
#include "LxChartRenderer.h"
#include "LxCells.h"
#include "LxMetafile.h"
#include <QPainter>
#include <gtest/gtest.h>

// Checks number parsing and the cut to the largest values. With 5, 1, 3 and a limit of 2, A and C
// stay and B's 1 moves into the entry for the rest; with an empty rest label that entry is left
// out.
TEST(Chart, ParseNumberAndTopN)
{
    EXPECT_EQ(TLxChart::ParseNumber(QStringLiteral("￥1,234.5元")), 1234.5);
    EXPECT_EQ(TLxChart::ParseNumber(QStringLiteral("-20")), -20);   // the sign is kept
    EXPECT_EQ(TLxChart::ParseNumber(QStringLiteral("无")), 0);
    QStringList labels{"A", "B", "C"}, values{"5", "1", "3"};
    TLxChart::ReduceTopN(labels, values, 2, QStringLiteral("其它"));
    EXPECT_EQ(labels, QStringList({"A", "C", "其它"}));
    EXPECT_EQ(values, QStringList({"5", "3", "1"}));
    QStringList l2{"x", "y", "z"}, v2{"9", "10", "100"};   // by value, not as texts
    TLxChart::ReduceTopN(l2, v2, 2, QString());
    EXPECT_EQ(l2, QStringList({"z", "y"}));
    // The limit is 4, yet three entries are expected: the three equal pairs of "a" and 1 come out
    // as one.
    QStringList l3{"a", "a", "a", "b", "c"}, v3{"1", "1", "1", "2", "3"};
    TLxChart::ReduceTopN(l3, v3, 4, QString());
    EXPECT_EQ(l3, QStringList({"c", "b", "a"}));
}

// Takes three records through the whole path for each of the six chart types: collected lines,
// stored picture, drawing, then saving and loading. The data set is created outside the loop
// because the reports get a bare pointer to it and it has to outlive them.
TEST(Chart, DataFromAListBecomesThePicture)
{
    LxInstallChartRenderer();
    auto ds = std::make_unique<TClientDataSet>(nullptr, QStringLiteral("销售"));
    ds->AddFieldDef(QStringLiteral("月"), TFieldType::String, 10);
    ds->AddFieldDef(QStringLiteral("额"), TFieldType::Float);
    ds->CreateDataSet();
    ds->AppendRecord({QStringLiteral("一月"), 10.0});
    ds->AppendRecord({QStringLiteral("二月"), 30.0});
    ds->AppendRecord({QStringLiteral("三月"), 20.0});
    for (int type : {0, 1, 2, 3, 4, 5}) {
        TLxReport r;
        r.DataSets()->AddDataSet(QStringLiteral("销售"), ds.get());
        TLxReportLine* l = r.AddLine(0, 0);
        auto* c = new TLxChart;
        c->Line = l;
        c->Width = 300;
        c->MinHeight = 200;
        l->Cells.push_back(c);
        r.Relayout();
        c->TableName = QStringLiteral("销售");
        c->LabelExpr = QStringLiteral("销售.月");
        c->ValueExpr = QStringLiteral("销售.额");
        c->SetOption(0, quint8(type));
        c->Calculate();
        EXPECT_EQ(c->DataLines, QStringList({"一月;二月;三月;", "10;30;20;"})) << type;
        ASSERT_FALSE(c->ChartPicture.isEmpty()) << type;
        QImage img(300, 200, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        c->DrawContent({0, 0, 300, 200}, p);
        p.end();
        // Samples every fourth pixel in both directions, 75 by 50 points. White, grey and black
        // have saturation 0, so an empty picture, or one with nothing but axes and text, would
        // stay at 0 and fail.
        int coloured = 0;
        for (int y = 0; y < 200; y += 4)
            for (int x = 0; x < 300; x += 4) {
                const QColor px = img.pixelColor(x, y);
                coloured += px.saturation() > 80;
            }
        EXPECT_GT(coloured, 10) << type;
        // the picture goes into the template and back
        TLxReport back;
        // The picture must come back equal from the saved bytes, not merely be present.
        back.LoadFromBytes(r.SaveToBytes());
        EXPECT_EQ(static_cast<TLxChart*>(back.GetCell(0, 0))->ChartPicture, c->ChartPicture);
    }
    TLxChart bad;
    // Three labels against two values do not match up, and BuildChart is expected to refuse them.
    bad.DataLines = QStringList{"a;b;c;", "1;2;"};
    EXPECT_FALSE(bad.BuildChart());
}
