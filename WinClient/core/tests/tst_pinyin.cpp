// Pinyin search codes: the initials table over U+4E00..U+9FA5, the polyphone
// table, the stored search code and the list of alternative codes.
#include "uPinyin.h"

#include <gtest/gtest.h>

namespace {

QString u(char16_t c)
{
    return QString(QChar(c));
}

TEST(Pinyin, InitialsTable)
{
    struct Case { char16_t ch; char want; } cases[] = {
        {0x4E2D, 'Z'}, {0x56FD, 'G'}, {0x4E00, 'Y'}, {0x4F43, 'D'}, {0x7EB8, 'Z'}, {0x4E50, 'L'}, {0x4F1A, 'H'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TableInitial(QChar(c.ch)), QChar(QLatin1Char(c.want))) << std::hex << int(c.ch);
    // Outside the range, and compatibility ideographs, pass through.
    EXPECT_EQ(TableInitial(QChar(0x9FA6)), QChar(0x9FA6));
    EXPECT_EQ(TableInitial(QChar(0xF900)), QChar(0xF900));
    EXPECT_EQ(TableInitial(QChar(u'a')), QChar(u'a'));
    // Every code point of the range has an upper-case letter, never I or V.
    for (char16_t c = 0x4E00; c <= 0x9FA5; ++c) {
        const QChar l = TableInitial(QChar(c));
        ASSERT_TRUE(l >= u'A' && l <= u'Z') << std::hex << int(c);
        ASSERT_NE(l, u'I');
        ASSERT_NE(l, u'V');
    }
    EXPECT_EQ(TableInitial(QChar(0x9FA5)).isLetter(), true);
}

TEST(Pinyin, PolyphoneTable)
{
    struct Case { char16_t ch; const char* want; } cases[] = {
        {0x4E01, "DZ"}, {0x4E50, "LY"}, {0x4F1A, "HK"}, {0x9F9F, "GQJ"}, {0x4F43, "TD"},
        // Common polyphones of everyday names, the usual reading first.
        {0x957F, "ZC"}, {0x884C, "XH"}, {0x91CD, "ZC"}, {0x5355, "DCS"}, {0x4FBF, "BP"}, {0x85CF, "CZ"}, {0x66FE, "CZ"},
    };
    for (const auto& c : cases) {
        QString r;
        EXPECT_TRUE(GetPolyphoneReadings(QChar(c.ch), r));
        EXPECT_EQ(r, QLatin1String(c.want));
        QChar first;
        EXPECT_TRUE(GetPolyphoneFirst(QChar(c.ch), first));
        EXPECT_EQ(first, QLatin1Char(c.want[0]));
    }
    QString r = "kept";
    // Ordinary characters with one reading (or readings of one initial only).
    for (char16_t c : {0x4E2D, 0x5929, 0x6C34, 0x8FD8})
        EXPECT_FALSE(GetPolyphoneReadings(QChar(c), r)) << std::hex << int(c);
    EXPECT_FALSE(GetPolyphoneReadings(QChar(u'A'), r));
    EXPECT_EQ(r, "kept");
}

TEST(Pinyin, InitialsAndSearchCode)
{
    EXPECT_EQ(GetPinYinInitials(u(0x4E2D) + u(0x56FD)), "ZG");
    EXPECT_EQ(GetPinYinCode(u(0x4E2D) + u(0x56FD)), "ZG");
    EXPECT_EQ(GetPinYinCode("A4" + u(0x7EB8)), "A4Z");
    EXPECT_EQ(GetPinYinCode("a " + u(0x7EB8) + " b"), "AZB");
    EXPECT_EQ(GetPinYinInitials("a " + u(0x7EB8)), "a Z");
    EXPECT_EQ(GetPinYinInitials(u(0x4F43)), "T"); // the polyphone's usual reading
    for (const QString& blank : {QString(), QString("   ")}) {
        EXPECT_EQ(GetPinYinInitials(blank), "");
        EXPECT_EQ(GetPinYinCode(blank), "");
        EXPECT_EQ(GetPinYinCodeList(blank), "");
    }
}

TEST(Pinyin, CodeListWithPolyphoneVariants)
{
    // 乐 (L/Y) then 会 (H/K): variants accumulate.
    EXPECT_EQ(BuildPinYinCodes(u(0x4E50) + u(0x4F1A)), QStringList({"LH", "YH", "YK"}));
    EXPECT_EQ(GetPinYinCodeList(u(0x4E50) + u(0x4F1A)), "LH\nYH\nYK\n");
    // 龟 (G/Q/J) in a name.
    EXPECT_EQ(BuildPinYinCodes(u(0x9F9F) + "x"), QStringList({"Gx", "Qx", "Jx"}));
    // 佃: the table has D, the polyphone's first reading T.
    EXPECT_EQ(GetPinYinCodeList(u(0x4F43)), "D\nT\n");
    EXPECT_EQ(BuildPinYinCodes("ab"), QStringList({"ab"}));
    // 银行: the bank's code and the "walk" reading's.
    EXPECT_EQ(BuildPinYinCodes(u(0x94F6) + u(0x884C)), QStringList({"YX", "YH"}));
}

} // namespace
