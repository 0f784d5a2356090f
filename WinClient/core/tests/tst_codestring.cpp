// Code strings (common prefix, last characters, the next code) and the
// identity-card number check with its ISO 7064 MOD 11-2 check character.
#include "uCodeString.h"

#include <gtest/gtest.h>

namespace {

// Completes 17 digits with their check character.
QString withCheck(const QString& first17)
{
    // The "0" only holds the 18th place for the calculation; the returned string has the computed
    // character there instead.
    return first17 + GetIDCardCheckDigit(first17 + "0");
}

TEST(CodeString, PrefixAndRightChars)
{
    EXPECT_EQ(GetCommonPrefix("A100", "A1X"), "A1");
    EXPECT_EQ(GetCommonPrefix("", "A"), "");
    EXPECT_EQ(GetCommonPrefix("ABC", "ABC"), "ABC");
    // A count beyond the length returns the whole text, and zero or a negative count returns an
    // empty string.
    EXPECT_EQ(RightChars("ABC", 5), "ABC");
    EXPECT_EQ(RightChars("ABC", 2), "BC");
    EXPECT_EQ(RightChars("ABC", 0), "");
    EXPECT_EQ(RightChars("ABC", -1), "");
}

TEST(CodeString, NextCode)
{
    // Carries keep the width and leave the letters alone: 0099 becomes 0100, while a run of nines
    // wraps to zeros, so X9 gives X0, not X10.
    struct Case { const char* text; const char* want; } cases[] = {
        {"A0099", "A0100"}, {"X9", "X0"}, {"K8086604417", "K8086604418"}, {"0009", "0010"},
        {"123456789", "123456790"}, {"A99999999", "A00000000"},
    };
    for (const auto& c : cases) {
        QString r;
        IncTrailingNumber(c.text, r);
        EXPECT_EQ(r, QLatin1String(c.want)) << c.text;
    }
    // Text without trailing digits leaves the output argument unwritten.
    QString r = "untouched";
    IncTrailingNumber("ABC", r);
    EXPECT_EQ(r, "untouched");
    // Ten digits end this code, yet the count stops at 8.
    EXPECT_EQ(CountTrailingDigits("K8086604417"), 8);
    EXPECT_EQ(CountTrailingDigits("AB12"), 2);
    EXPECT_EQ(CountTrailingDigits(""), 0);
}

TEST(IDCard, CheckCharacterWeights)
{
    // A published sample number and its check character.
    EXPECT_EQ(GetIDCardCheckDigit("11010519491231002X"), QChar(u'X'));
    EXPECT_EQ(GetIDCardCheckDigit("440524188001010014"), QChar(u'4'));
    // Each weight: a single 1 at position i gives S = w_i.
    const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    // Indexed by S mod 11: a 1 at position 0 has weight 7, so checks[7] expects '5'.
    const char checks[] = "10X98765432";
    for (int i = 0; i < 17; ++i) {
        QString id(17, u'0');
        id[i] = u'1';
        EXPECT_EQ(GetIDCardCheckDigit(id), QLatin1Char(checks[weights[i] % 11])) << i;
    }
    // A letter among the first 17 characters yields a null QChar.
    EXPECT_TRUE(GetIDCardCheckDigit("1101051949123A002").isNull());
}

TEST(IDCard, Rules)
{
    const QString good = withCheck("11010519491231002");
    ASSERT_EQ(good, "11010519491231002X");
    // An empty want means the number is accepted. Date faults are reported ahead of a wrong check
    // character: for 1949-04-31 the sum is 178, 178 mod 11 is 2 and the check would be X, but the
    // row ends in 1 and still expects the date message. Fifteen-digit numbers have a two-digit
    // year read as 19xx, and a lower-case x is refused.
    struct Case { QString id; QString want; } cases[] = {
        {good, ""},
        {"11010519491231002x", "身份证号码无效:校验位(第18位)错:(11010519491231002x)"},
        {"110105194912310021", "身份证号码无效:校验位(第18位)错:(110105194912310021)"},
        {"1101051949123100", "身份证号不是15位或18位(1101051949123100, 实际位数:16)"},
        {"110105174912310021", "身份证号码无效:18位证号的年份前两位必须在18-20之间(17)"},
        {"110105194913310021", "身份证号码无效:月份必须在01-12之间(13)"},
        {"110105194904310021", "身份证号码无效:日期无效,不能为零或超出当月最大值(31)"},
        {"110105194900100021", "身份证号码无效:月份必须在01-12之间(00)"},
        {"110105000229001", "身份证号码无效:日期无效,不能为零或超出当月最大值(29)"}, // 1900 is no leap year
        {"110105491231001", ""},
        {withCheck("11010520000229002"), ""},
        {"11010519491231A02X", "身份证号码无效:除第18位校验位外只能是数字(11010519491231A02X)"},
        {"1101051949x2310", "身份证号码无效:除第18位校验位外只能是数字(1101051949x2310)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckIDCardNo(c.id), c.want) << c.id.toStdString();
}

} // namespace
