// Cell kinds: numbers and dates with their formats, barcodes drawn and read back by zbarimg,
// rich-text placeholders, pictures in proportion, and the formats registry.
#include "LxBarcode.h"
#include "LxCells.h"
#include "helper_report.h"
#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

TEST(Cells, NumbersAndDates)
{
    TLxNumeric n;
    EXPECT_EQ(n.GetDisplayText(), QString());
    n.FormatText = QStringLiteral("0.00");
    EXPECT_EQ(n.GetDisplayText(), QStringLiteral("0.00"));
    n.SetValue(1.0);
    n.SetValue(1.0000005);
    EXPECT_DOUBLE_EQ(n.Value, 1.0);   // a change below 0.000001 is no change
    n.SetText(QString());
    EXPECT_EQ(n.Value, 0);
    EXPECT_THROW(n.SetText(QStringLiteral("abc")), ELxExprError);
    n.FormatText = QStringLiteral(",0.00");
    n.SetValue(-1233.03);
    EXPECT_EQ(n.GetDisplayText(), QStringLiteral("-1,233.03"));
    TLxDateTime d;
    d.FormatText = QStringLiteral("YYYY-MM-DD");
    EXPECT_EQ(d.GetDisplayText(), QString());
    d.SetText(QStringLiteral("2003-07-18 12:01:00"));
    EXPECT_EQ(d.GetDisplayText(), QStringLiteral("2003-07-18"));
}

TEST(Cells, KindsRegistry)
{
    const auto& kinds = LxCellKinds();
    ASSERT_EQ(kinds.size(), 10u);
    EXPECT_EQ(kinds[1].Caption, QStringLiteral("数值"));
    EXPECT_EQ(kinds[1].Formats.size(), 6);
    EXPECT_EQ(kinds[9].Expla, QStringLiteral("在这个单元格插入一个OLE对象"));
    EXPECT_TRUE(LxFindCellKind(LxClassNameCode("TLxMoney")));
}

TEST(Cells, RichTextPlaceholderHoldingItsOwnMarkerEnds)
{
    TLxReport r;
    r.Variants()->SetValue(QStringLiteral("v"), QStringLiteral("&[v]"));
    TLxReportLine* l = r.AddLine(0, 0);
    auto* c = new TLxRichText;
    c->Line = l;
    c->Width = 200;
    l->Cells.push_back(c);
    c->Text = QStringLiteral("x");
    c->Rich.SetPlainText(QStringLiteral("a&[v]b&[1+1]c&[bad(]d&[nope"));
    c->Calculate();
    EXPECT_EQ(c->Rich.PlainText(), QStringLiteral("a&[v]b2c&[bad(]d&[nope"));
}

TEST(Cells, ProportionalPicture)
{
    TLxPicture pic;
    QImage img(400, 200, QImage::Format_RGB32);
    img.fill(Qt::blue);
    pic.Image = img;
    pic.Proportional = true;
    QImage canvas(300, 300, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    pic.DrawContent({10, 10, 109, 109}, p);
    p.end();
    EXPECT_EQ(canvas.pixelColor(60, 30), QColor(Qt::blue));
    EXPECT_EQ(canvas.pixelColor(60, 70), QColor(Qt::white));   // 100 x 50 at the top-left corner
}

TEST(Barcodes, MendedRules)
{
    TLxBarcode b;
    b.Typ = bcCode39;
    b.Text = QStringLiteral("abc-1");
    b.GetPattern();
    EXPECT_EQ(b.Text, QStringLiteral("ABC-1"));
    b.Text = QStringLiteral("a_b");
    EXPECT_THROW(b.GetPattern(), ELxBarcodeError);
    b.Typ = bcCode128A;
    b.Text = QStringLiteral("abc");
    EXPECT_THROW(b.GetPattern(), ELxBarcodeError);
    b.Typ = bcCode_2_5_interleaved;
    b.Text = QStringLiteral(" 12345 ");
    b.GetPattern();
    EXPECT_EQ(b.Text, QStringLiteral("012345"));
    b.Text = QStringLiteral("12a");
    EXPECT_THROW(b.GetPattern(), ELxBarcodeError);
    b.Typ = bcCodeEAN8;
    b.Checksum = true;
    b.Text = QStringLiteral("96385074");
    b.GetPattern();
    EXPECT_EQ(b.Text, QStringLiteral("96385074"));
    b.Typ = bcCodeEAN13;
    b.Text = QStringLiteral("690123456789");
    b.GetPattern();
    EXPECT_EQ(b.Text, QStringLiteral("6901234567892"));
    b.Typ = bcCode128C;
    b.Checksum = false;
    b.Text = QStringLiteral("12345");
    b.GetPattern();
    EXPECT_EQ(b.Text, QStringLiteral("012345"));
    b.Typ = bcCode39;
    b.Ratio = 1.5;
    b.GetPattern();
    EXPECT_EQ(b.Ratio, 2.0);
}

TEST(Barcodes, DecodedByZbar)
{
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbar.isEmpty())
        GTEST_SKIP() << "zbarimg is not installed";
    struct Case { quint8 typ; const char* text; const char* decoded; };
    const Case cases[] = {
        {bcCode39, "MERX-2024", "CODE-39:MERX-2024"},
        {bcCode128B, "Merx desk 42", "CODE-128:Merx desk 42"},
        {bcCode128C, "12345", "CODE-128:012345"},
        {bcCodeEAN13, "690123456789", "EAN-13:6901234567892"},
        {bcCodeEAN8, "9638507", "EAN-8:96385074"},
        {bcCode_2_5_interleaved, "12345", "I2/5:012345"},
        {bcCodeUPC_A, "036000291452", "UPC-A:036000291452"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        TLxBarcode b;
        b.Typ = c.typ;
        b.Text = QString::fromUtf8(c.text);
        b.Checksum = c.typ == bcCodeEAN8 || c.typ == bcCodeEAN13 || c.typ == bcCodeUPC_A;
        const int w = b.Width();
        QImage img(w * 3 + 80, 140, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        b.DrawBarcode(p, QRectF(40, 10, w * 3, 120), true);
        p.end();
        const QString file = dir.filePath(QStringLiteral("b%1.png").arg(c.typ));
        img.save(file);
        QProcess z;
        z.start(zbar, {QStringLiteral("--quiet"), file});
        ASSERT_TRUE(z.waitForFinished(20000));
        const QString out = QString::fromUtf8(z.readAllStandardOutput()).trimmed();
        // UPC-A is read as EAN-13 with a leading 0 by some zbar builds
        EXPECT_TRUE(out == QString::fromUtf8(c.decoded) || out == QStringLiteral("EAN-13:0") + QString::fromUtf8(c.decoded).mid(6))
            << c.text << " -> " << out.toStdString();
    }
}
