// Cell kinds: numbers and dates with their formats, barcodes drawn and read back by zbarimg,
// rich-text placeholders, pictures in proportion, and the formats registry.
#include "LxBarcode.h"
#include "LxCells.h"
#include "LxMetafile.h"
#include "helper_report.h"
#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

// Each check builds on the value left by the one before, so the order matters. The numeric cell
// goes from 0 to 1, back to 0 through empty text, and stays there when bad text throws.
TEST(Cells, NumbersAndDates)
{
    TLxNumeric n;
    // Without a format a zero shows as nothing; the same zero shows as "0.00" once a format asks
    // for it.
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
    // A zero date stays blank even with a format set, unlike a zero number.
    EXPECT_EQ(d.GetDisplayText(), QString());
    d.SetText(QStringLiteral("2003-07-18 12:01:00"));
    EXPECT_EQ(d.GetDisplayText(), QStringLiteral("2003-07-18"));
}

TEST(Cells, KindsRegistry)
{
    const auto& kinds = LxCellKinds();
    // Must be an ASSERT: the lines below index up to 9, which a shorter list would not hold.
    ASSERT_EQ(kinds.size(), 10u);
    // Entries are looked up by position, so reordering the registry breaks these checks even when
    // its content is unchanged.
    EXPECT_EQ(kinds[1].Caption, QStringLiteral("数值"));
    EXPECT_EQ(kinds[1].Formats.size(), 6);
    EXPECT_EQ(kinds[9].Expla, QStringLiteral("在这个单元格插入一个OLE对象"));
    EXPECT_TRUE(LxFindCellKind(LxClassNameCode("TLxMoney")));
}

TEST(Cells, RichTextPlaceholderHoldingItsOwnMarkerEnds)
{
    TLxReport r;
    // The variable's value is its own marker. Replaced text must not be scanned again, or the
    // calculation would never end.
    r.Variants()->SetValue(QStringLiteral("v"), QStringLiteral("&[v]"));
    TLxReportLine* l = r.AddLine(0, 0);
    auto* c = new TLxRichText;
    c->Line = l;
    c->Width = 200;
    l->Cells.push_back(c);
    c->Text = QStringLiteral("x");
    // Four cases in one string: "&[v]" is replaced by the same characters, "&[1+1]" becomes 2,
    // "&[bad(]" cannot be evaluated and stays as typed, and "&[nope" has no closing bracket and
    // stays too.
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
    // The rectangle includes its last pixel, so it is 100 x 100. The 400 x 200 image shrinks by 4
    // to 100 x 50 and covers rows 10 to 59: row 30 is blue, row 70 is still white.
    pic.DrawContent({10, 10, 109, 109}, p);
    p.end();
    EXPECT_EQ(canvas.pixelColor(60, 30), QColor(Qt::blue));
    EXPECT_EQ(canvas.pixelColor(60, 70), QColor(Qt::white));   // 100 x 50 at the top-left corner
}

// GetPattern also normalises Text in place, which is what most checks read. One object serves them
// all, so Typ, Checksum and Text carry over until set again.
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
    // Interleaved 2 of 5 encodes digits in pairs, so after the blanks are trimmed the five digits
    // get a leading zero.
    b.Text = QStringLiteral(" 12345 ");
    b.GetPattern();
    EXPECT_EQ(b.Text, QStringLiteral("012345"));
    b.Text = QStringLiteral("12a");
    EXPECT_THROW(b.GetPattern(), ELxBarcodeError);
    b.Typ = bcCodeEAN8;
    b.Checksum = true;
    // All eight digits are given, the last being the check digit, so none is added. The EAN-13
    // text below has only 12 and gains its check digit 2.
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
    // Text is still "012345" here, which Code 39 accepts; only the ratio is under test, and it is
    // raised to 2.0.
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
        // Three pixels per unit of width, plus a blank margin of 40 on both sides that the reader
        // needs to find the code.
        QImage img(w * 3 + 80, 140, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        b.DrawBarcode(p, QRectF(40, 10, w * 3, 120), true);
        p.end();
        const QString file = dir.filePath(QStringLiteral("b%1.png").arg(c.typ));
        img.save(file);
        QProcess z;
        z.start(zbar, {QStringLiteral("--quiet"), file});
        // Also false when the process could not start, so the output is not compared in that case.
        ASSERT_TRUE(z.waitForFinished(20000));
        // The reader ends its output with a newline. In the second form accepted below, mid(6)
        // cuts "UPC-A:", giving "EAN-13:0036000291452".
        const QString out = QString::fromUtf8(z.readAllStandardOutput()).trimmed();
        // UPC-A is read as EAN-13 with a leading 0 by some zbar builds
        EXPECT_TRUE(out == QString::fromUtf8(c.decoded) || out == QStringLiteral("EAN-13:0") + QString::fromUtf8(c.decoded).mid(6))
            << c.text << " -> " << out.toStdString();
    }
}

TEST(LineStyles, ProbedInPixels)
{
    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    LxDrawStyledLine(p, 0, 10, 60, 10, psDash, 1, 0);
    LxDrawStyledLine(p, 0, 30, 30, 30, psDot, 1, 0);
    LxDrawStyledLine(p, 100, 40, 100, 90, psDouble, 1, 0);
    LxDrawStyledLine(p, 0, 60, 60, 60, psClear, 1, 0);
    p.end();
    auto dark = [&](int x, int y) { return img.pixelColor(x, y) == QColor(Qt::black); };
    QString dash, dot;
    for (int x = 0; x < 60; ++x)
        dash += dark(x, 10) ? '1' : '0';
    for (int x = 0; x < 30; ++x)
        dot += dark(x, 30) ? '1' : '0';
    // A dash is 21 pixels on and 9 off, so 60 pixels hold exactly two periods; a dot is 3 on and 3
    // off.
    EXPECT_EQ(dash, QString(21, '1') + QString(9, '0') + QString(21, '1') + QString(9, '0'));
    EXPECT_EQ(dot, QStringLiteral("111000111000111000111000111000"));
    // A double line at x = 100 is drawn as its two neighbours, 99 and 101, with the middle left
    // empty.
    EXPECT_TRUE(dark(99, 60));
    EXPECT_TRUE(dark(101, 60));
    EXPECT_FALSE(dark(100, 60));
    for (int x = 0; x < 60; ++x)
        EXPECT_FALSE(dark(x, 60));
}

TEST(Pictures, MetafilesAreDrawn)
{
    QImage red(8, 4, QImage::Format_RGB32);
    red.fill(QColor(200, 0, 0));
    const QByteArray wmf = LxImageToPlaceableWmf(red);
    EXPECT_EQ(LxMetafileKind(wmf), TLxMetafileKind::Wmf);
    TLxPicture pic;
    pic.LoadFromBytes(wmf, QStringLiteral("wmf"));
    QImage canvas(120, 120, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    pic.DrawContent({10, 10, 110, 60}, p);   // stretched
    TLxChart chart;
    // The stored picture is set directly, so drawing it needs neither BuildChart nor a chart
    // library.
    chart.ChartPicture = wmf;
    chart.DrawContent({10, 70, 110, 110}, p);
    p.end();
    EXPECT_EQ(canvas.pixelColor(60, 35), QColor(200, 0, 0));
    EXPECT_EQ(canvas.pixelColor(60, 90), QColor(200, 0, 0));
    EXPECT_EQ(canvas.pixelColor(5, 5), QColor(Qt::white));
    // a picture cell keeps its metafile bytes through the stream
    TLxReport r;
    TLxReportLine* l = r.AddLine(0, 0);
    auto* c = new TLxPicture;
    c->Line = l;
    c->Width = 50;
    l->Cells.push_back(c);
    c->LoadFromBytes(wmf, QStringLiteral("wmf"));
    TLxReport back;
    back.LoadFromBytes(r.SaveToBytes());
    EXPECT_EQ(static_cast<TLxPicture*>(back.GetCell(0, 0))->GraphicData, wmf);
    // "BM" is the bitmap signature, but no image follows, so loading must throw rather than leave
    // an empty picture.
    EXPECT_THROW(pic.LoadFromBytes(QByteArray("BM not really"), QStringLiteral("jpg")), ELxStreamError);
}

TEST(Money, ColumnsDigitsAndHeader)
{
    TLxMoneyObject m;
    const TLxRect rc{0, 0, 120, 30};
    // With a null painter DrawDigits only works out the layout and returns the text of each
    // column.
    auto cols = [&](const char* text) { return m.DrawDigits(nullptr, QString::fromUtf8(text), rc).join('|'); };
    // Two decimals make it 1234.50: six digits fill columns 6 to 11, and the symbol takes column
    // 5, just before them.
    EXPECT_EQ(cols("1234.5"), QStringLiteral("|||||￥|1|2|3|4|5|0"));
    EXPECT_EQ(m.ColumnWidth, 9);
    EXPECT_EQ(m.Remainder, 1);
    EXPECT_EQ(cols("-1234.5"), QStringLiteral("||||￥|-|1|2|3|4|5|0"));
    m.Decimals = 3;
    // Extra decimals are cut, not rounded: 12.34567 gives 12.345, and 99.9 below gives 99.
    EXPECT_EQ(cols("12.34567"), QStringLiteral("||||||￥|1|2|3|4|5"));
    m.Decimals = 0;
    EXPECT_EQ(cols("99.9"), QStringLiteral("|||||||||￥|9|9"));
    // Twelve digits plus the symbol need 13 columns, so stars fill all but the first instead of
    // showing a shortened amount.
    EXPECT_EQ(cols("123456789012"), QStringLiteral("￥|*|*|*|*|*|*|*|*|*|*|*"));
    m.Decimals = 2;
    EXPECT_EQ(cols("123456789012"), QStringLiteral("￥|*|*|*|*|*|*|*|*|*|*|*"));
    EXPECT_EQ(m.DrawHeader(nullptr, rc).join(""), QStringLiteral("十亿千百十万千百十元角分"));
    // the lines: w = 121, column width 9, remainder 2; decimal line red, thousands black
    QImage img(130, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    m.DrawGridLines(p, rc);
    p.end();
    EXPECT_EQ(m.ColumnWidth, 9);
    // DrawGridLines recomputes the layout: 12 columns of 9 and 11 lines between them take 119 of
    // 121 pixels. DrawDigits left 1 for the same rectangle, so read these fields right after the
    // call concerned.
    EXPECT_EQ(m.Remainder, 2);
    auto lineX = [&](int i) { return m.Remainder + i * (m.ColumnWidth + 1) - 1; };
    // The decimal line is Columns - Decimals = 10, and thousands lines follow every three columns
    // to its left: 7, 4 and 1. DecimalColor 0x0000FF comes out red, so red is the low byte.
    EXPECT_EQ(img.pixelColor(lineX(10), 5), QColor(255, 0, 0));    // between columns 9 and 10
    EXPECT_EQ(img.pixelColor(lineX(1), 5), QColor(0, 0, 0));       // between 0 and 1
    EXPECT_EQ(img.pixelColor(lineX(4), 5), QColor(0, 0, 0));
    EXPECT_EQ(img.pixelColor(lineX(7), 5), QColor(0, 0, 0));
    EXPECT_EQ(img.pixelColor(lineX(2), 5), QColor(192, 192, 192));
}
