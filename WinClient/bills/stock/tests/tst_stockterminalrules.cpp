// The stocktaking terminal's file rules without forms: fields laid out on GBK bytes in both
// layouts (a cut never ends in half a character), count lines split in both layouts, the width
// texts the width grid refuses, and the refusal messages.
#include "CodePage.h"
#include "uStockTerminalRules.h"
#include <gtest/gtest.h>

using namespace terminal;

// A negative width selects the separator layout, where the text is written whole and the separator
// follows it. A width of 1 or more gives exactly that many bytes, cut or padded with spaces.
TEST(StockTerminalRules, FieldsAreLaidOutOnGbkBytes)
{
    const QByteArray zw = EncodeGbk(QStringLiteral("中文"));
    // Each of the two characters takes two bytes. The expected values below slice this array, so
    // zw.left(2) is one whole character only while this holds.
    ASSERT_EQ(zw.size(), 4);
    struct Case
    {
        const char* what;
        QString text;
        int width;
        QByteArray expected;
    } cases[] = {
        {"separator layout: text and separator", QStringLiteral("中文"), -1, zw + "~~"},
        {"separator inside a name is written unchanged", QStringLiteral("a~b"), -1, QByteArray("a~b~~")},
        {"width 3 cuts through the second character", QStringLiteral("中文"), 3, zw.left(2) + " "},
        {"width 6 pads with two spaces", QStringLiteral("中文"), 6, zw + "  "},
        {"width 4 exactly", QStringLiteral("中文"), 4, zw},
        {"width 1 keeps no half character", QStringLiteral("中"), 1, QByteArray(" ")},
        {"ascii cut", QStringLiteral("690001234"), 6, QByteArray("690001")},
        {"a mixed cut after one whole character", QStringLiteral("a中b"), 2, QByteArray("a ")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatField(c.text, c.width, QByteArray("~~")), c.expected) << c.what;
}

TEST(StockTerminalRules, CountLinesSplitInBothLayouts)
{
    struct Case
    {
        const char* what;
        QByteArray line;
        // -1 splits at the separator, while 0 or more takes that many leading bytes as the barcode
        // and the rest as quantity. With 6, "690001   7 " gives "690001" and, after trimming, "7".
        int width;
        bool ok;
        QString barcode, qty;
    } cases[] = {
        {"barcode, two separators, 12", "690001~~12", -1, true, QStringLiteral("690001"), QStringLiteral("12")},
        {"what stands between is ignored", "690001~name~3.5", -1, true, QStringLiteral("690001"), QStringLiteral("3.5")},
        {"one separator and nothing after: blank quantity", "690001~", -1, true, QStringLiteral("690001"), QString()},
        {"no separator: malformed", "690001 12", -1, false, QString(), QString()},
        {"fixed width 6", "690001   7 ", 6, true, QStringLiteral("690001"), QStringLiteral("7")},
        {"fixed width 0: all is quantity", "12", 0, true, QString(), QStringLiteral("12")},
    };
    for (const Case& c : cases) {
        QString b, q;
        EXPECT_EQ(SplitLine(c.line, "~", c.width, b, q), c.ok) << c.what;
        // For a refused line only the return value is checked; what b and q then hold is left
        // open.
        if (c.ok) {
            EXPECT_EQ(b, c.barcode) << c.what;
            EXPECT_EQ(q, c.qty) << c.what;
        }
    }
    // A store line with a two-character separator: the code after its last character.
    QString name, code;
    // The separator is two bytes long here, so the code must begin after the second '#', giving
    // "S1" and not "#S1".
    ASSERT_TRUE(SplitLine(EncodeGbk(QStringLiteral("一号仓##S1")), "##", -1, name, code));
    EXPECT_EQ(name, QStringLiteral("一号仓"));
    EXPECT_EQ(code, QStringLiteral("S1"));
    // The blank line in the middle stays as an empty entry, so positions in the list still match
    // lines in the file, but the final line end adds no further entry.
    EXPECT_EQ(FileLines("CHECK\r\na~1\r\n\r\nb~2\r\n"), (QList<QByteArray>{"CHECK", "a~1", "", "b~2"}));
}

TEST(StockTerminalRules, WidthTextsAndBarcodes)
{
    struct Case
    {
        QString text;
        bool refused;
        // A refused text gives -1, the same value the layout functions read as the separator
        // layout, so WidthOf alone cannot tell a bad width from that choice.
        int width;
    } cases[] = {{QStringLiteral(""), true, -1},   {QStringLiteral("0"), true, -1},   {QStringLiteral("abc"), true, -1},
                 {QStringLiteral("2.5"), true, -1}, {QStringLiteral("-3"), true, -1}, {QStringLiteral(" 12 "), false, 12}};
    for (const Case& c : cases) {
        // An empty message means the text is accepted. " 12 " passes, so spaces around the digits
        // do not count.
        EXPECT_EQ(!CheckWidthText(c.text).isEmpty(), c.refused) << c.text.toStdString();
        EXPECT_EQ(WidthOf(c.text), c.width) << c.text.toStdString();
    }
    EXPECT_EQ(CheckWidthText(QString()), QStringLiteral("盘点机字符长度不能为空！"));
    EXPECT_EQ(CheckWidthText(QStringLiteral("0")), QStringLiteral("请正确输入盘点机字符长度！"));
    // Blank text and a lone zero, with or without spaces around them, count as no barcode. "00"
    // below does count, so the rule compares text and not a numeric value.
    for (const char* b : {"", " ", "0", " 0 "})
        EXPECT_FALSE(HasBarcode(QString::fromLatin1(b))) << b;
    EXPECT_TRUE(HasBarcode(QStringLiteral("00")));
    // Code -6 puts the second argument into the message, while -4 uses the third and fourth and
    // leaves the second unused.
    EXPECT_EQ(RefusalMessage(-6, QStringLiteral("123"), QString(), QString()),
              QStringLiteral("\"123\"的条码，未在商品资料中查询到，\r请检查该条码是否存在再导入数据"));
    EXPECT_EQ(RefusalMessage(-4, QString(), QStringLiteral("甲"), QStringLiteral("K")), QStringLiteral("仓库全名是：\"甲\"仓库编码是\"K\"的仓库不存在。"));
}
