// Rounding by value kind on the 15-significant-digit decimal text, half away from zero, with
// the decimals of each kind as settings give them; cutting to a kind; the Delphi-compatible
// FormatFloat masks and the shortest FloatToStr.
#include "Rounding.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <gtest/gtest.h>

namespace {

TEST(RoundToKind, ByKindWithDefaultDecimals)
{
    const TKindDecimals initial;
    struct Case { int kind; double x; double want; const char* text; } cases[] = {
        {vkSum, 2.675, 2.68, "2.68"},
        {vkSum, -2.675, -2.68, "-2.68"},
        {vkSum, 1.50, 1.5, "1.5"},
        {vkSum, 2.0, 2.0, "2"},
        {vkSum, 1.005, 1.01, "1.01"},
        {vkSum, 0.125, 0.13, "0.13"},
        {vkSum, -0.004, 0.0, "0"},
        {vkSum, 1234567.891, 1234567.89, "1234567.89"},
        {vkQty, 1.23456, 1.2346, "1.2346"},
        {vkQty2, 1.23455, 1.2346, "1.2346"},
        {vkPrice, 0.00005, 0.0001, "0.0001"},
        {vkDiscount, 0.875, 0.88, "0.88"},
        {vkTax, 0.165, 0.17, "0.17"},
        {0, 3.14159265, 3.1416, "3.1416"},   // any other kind: four decimals
        {99, -3.14155, -3.1416, "-3.1416"},
        {vkSum, 0.1 + 0.2, 0.3, "0.3"},
        {vkSum, 2.9999999999999996, 3.0, "3"},
        {vkSum, 1e16, 1e16, "10000000000000000"},
        {vkSum, 0.0, 0.0, "0"},
        {vkSum, -0.0, 0.0, "0"},
        {vkQty, 240.0, 240.0, "240"},
        {vkPrice, -3.0, -3.0, "-3"},
        {vkSum, 999999999999999.0, 999999999999999.0, "999999999999999"},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(RoundToKind(initial, c.kind, c.x), c.want) << c.kind << " " << c.x;
        EXPECT_EQ(RoundToKindStr(initial, c.kind, c.x), QString::fromLatin1(c.text)) << c.kind << " " << c.x;
    }
}

// An independent reference is built for each value from printf's digits and integer arithmetic,
// then compared bit for bit apart from the sign of zero. Traced for 2.675 at two decimals: the
// digits are 267500000000000 with exponent -14, twelve digits go, 267 remains with a remainder of
// exactly half, so 268 and "268e-2", which reads as 2.68.
TEST(RoundToKind, AgreesWithTextRoundingOverManyValues)
{
    // The fast path must give what the 15-digit text gives, near ties too.
    for (int dec = 0; dec <= 8; ++dec) {
        TKindDecimals kinds;
        // The loop varies Sum alone, because vkSum is the kind passed to RoundToKind below.
        kinds.Sum = dec;
        for (int i = -20000; i <= 20000; i += 7) {
            for (double base : {0.005, 0.0005, 0.5, 12.345, 1.0 / 3.0}) {
                const double x = i * base + i / 1000.0;
                char buf[64];
                // One digit before the point and fourteen after it make the 15 significant digits
                // on which the rounding rule is defined. The sign is left out here and put back
                // after rounding, which makes the half go away from zero on both sides.
                std::snprintf(buf, sizeof buf, "%.14e", std::fabs(x));
                // Reference: the 15-digit text as integer digits, rounded half away from zero.
                unsigned long long m = 0;
                const char* p = buf;
                for (; *p != 'e'; ++p)
                    if (*p != '.')
                        m = m * 10 + unsigned(*p - '0');
                // The point was skipped while collecting digits, so the integer is 10^14 times the
                // mantissa and the exponent drops by 14.
                const int exp = std::atoi(p + 1) - 14;
                // k is how many trailing digits of the integer lie beyond the wanted decimals.
                // With none to drop, the digits stand as they are.
                const int k = -exp - dec;
                std::string ref;
                if (k <= 0)
                    ref = std::to_string(m) + "e" + std::to_string(exp);
                else if (k > 17)
                    ref = "0";
                else {
                    // k is at most 17 here, so the power fits 64 bits. Larger k was answered with
                    // zero before: the integer has at most 15 digits, so dropping more than 17
                    // leaves far less than one half.
                    unsigned long long pw = 1;
                    for (int j = 0; j < k; ++j)
                        pw *= 10;
                    const unsigned long long q = m / pw + ((m % pw) * 2 >= pw ? 1 : 0);
                    ref = std::to_string(q) + "e-" + std::to_string(dec);
                }
                // Reading the decimal text converts to binary only once, so the reference is the
                // double nearest to the rounded decimal, and the comparison needs no tolerance.
                const double r = (x < 0 ? -1 : 1) * std::strtod(ref.c_str(), nullptr);
                EXPECT_EQ(RoundToKind(kinds, vkSum, x), r + 0.0)
                    << "x=" << buf << " dec=" << dec;
            }
        }
    }
}

TEST(RoundToKind, TheTextOfManyValuesIsTheRoundedValueInItsShortestPlainForm)
{
    for (int dec = 0; dec <= 8; ++dec) {
        for (int i = -20000; i <= 20000; i += 13) {
            // The bases spread the size of the values: with 3.3e18 they pass the 64-bit integer
            // range, where the text must still be plain digits without an exponent.
            for (double base : {0.005, 0.5, 12.345, 1.0 / 3.0, 1e-9, 7.77e12, 3.3e18}) {
                const double x = i * base + i / 1000.0;
                const QString t = RoundToDecimalsStr(dec, x);
                const double want = RoundToDecimals(dec, x);
                // The text must read back as the very double RoundToDecimals returns, which ties
                // the two functions together.
                EXPECT_EQ(t.toDouble(), want) << qPrintable(t) << " x=" << x << " dec=" << dec;
                EXPECT_FALSE(t.contains(QLatin1Char('e')) || t == QLatin1String("-0") || t.startsWith(QLatin1String("00"))
                             || t.startsWith(QLatin1String("-00")))
                    << qPrintable(t);
                const qsizetype dot = t.indexOf(QLatin1Char('.'));
                if (dot >= 0) {
                    EXPECT_TRUE(!t.endsWith(QLatin1Char('0')) && !t.endsWith(QLatin1Char('.'))) << qPrintable(t);
                    // For "1.5" the size is 3 and the point is at 1, so one decimal is counted.
                    // Fewer than dec is fine, since trailing zeros are dropped.
                    EXPECT_LE(t.size() - dot - 1, dec) << qPrintable(t);
                    EXPECT_TRUE(dot > 0 && t[dot - 1].isDigit()) << qPrintable(t);
                }
            }
        }
    }
}

TEST(RoundToKind, DecimalsFromSettings)
{
    // Each kind takes its own setting; kinds 1 and 6 share the quantity's, others keep four.
    TKindDecimals kinds;
    kinds.Qty = 0;
    kinds.Price = 3;
    kinds.Sum = 1;
    kinds.Discount = 8;
    kinds.Tax = 0;
    // Several rows are ties at the changed setting: 1.0005 at three decimals gives 1.001, and -2.5
    // at none gives -3. Kind 7 has no setting and still rounds to four.
    struct Case { int kind; double x; const char* text; } cases[] = {
        {vkQty, 2.5, "3"},      {vkQty2, -2.5, "-3"},         {vkPrice, 1.0005, "1.001"},
        {vkSum, 0.25, "0.3"},   {vkDiscount, 1.123456785, "1.12345679"}, {vkTax, 16.5, "17"},
        {7, 1.23456, "1.2346"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundToKindStr(kinds, c.kind, c.x), QString::fromLatin1(c.text)) << c.kind;
        EXPECT_EQ(RoundToKind(kinds, c.kind, c.x), RoundToDecimals(kinds.Of(c.kind), c.x)) << c.kind;
    }
    EXPECT_DOUBLE_EQ(TruncToKind(kinds, vkSum, 2.789), 2.7);
    EXPECT_EQ(RoundToDecimalsStr(2, 1e16), "10000000000000000");
    // A value that is not a number has no digits to round and is spelled "0".
    EXPECT_EQ(RoundToDecimalsStr(2, std::nan("")), "0");
    const char* masks[] = {"0", "0.0", "0.00", "0.000", "0.0000", "0.00000", "0.000000", "0.0000000", "0.00000000"};
    for (int d = 0; d <= 8; ++d)
        EXPECT_EQ(MakeDecimalFormat(d), QString::fromLatin1(masks[d]));
    // A count above 8 is held at 8 zeros.
    EXPECT_EQ(MakeDecimalFormat(12), "0.00000000");
}

TEST(RoundToKind, TruncAndDigits)
{
    TKindDecimals kinds;
    EXPECT_DOUBLE_EQ(TruncToKind(kinds, vkSum, 1.2345), 1.23);
    EXPECT_DOUBLE_EQ(TruncToKind(kinds, vkSum, -1.239), -1.23);
    EXPECT_DOUBLE_EQ(TruncToKind(kinds, vkSum, 2.789), 2.78);
    EXPECT_DOUBLE_EQ(TruncToKind(kinds, vkQty, 1.2345), 1.2345);
    // Six decimals are more than the four of the currency form, so a value with four decimals must
    // pass through unchanged.
    kinds.Qty = 6;
    EXPECT_DOUBLE_EQ(TruncToKind(kinds, vkQty, 1.2345), 1.2345);
    EXPECT_DOUBLE_EQ(RoundToDigits(2, 2.675), 2.68);
    EXPECT_DOUBLE_EQ(RoundToDigits(0, 2.5), 3.0);
    EXPECT_DOUBLE_EQ(RoundToDigits(3, -1.0005), -1.001);
    // The 15-digit text reads 3, whereas a plain cast of this double would give 2.
    EXPECT_EQ(TruncFloat(2.9999999999999996), 3);
    EXPECT_EQ(TruncFloat(-0.5), 0);
    EXPECT_EQ(TruncFloat(-7.9), -7);
}

// The rows pin how masks and rounding meet. Rounding comes before the grouping, so 999.5 becomes
// 1,000; a value that rounds to zero loses its minus, and 0.001 under two decimals takes the third
// section. The second section replaces the minus sign, as (5.50) shows. Integer digits beyond the
// mask are kept, and 1e20 leaves the mask aside for the exponent form.
TEST(FormatFloat, DelphiMasks)
{
    struct Case { const char* fmt; double v; const char* want; } cases[] = {
        {"0.00", 2.675, "2.68"},
        {"0.00", -2.675, "-2.68"},
        {"0.##", 1.50, "1.5"},
        {"0.##", 2.0, "2"},
        {"0.00", 2.0, "2.00"},
        {"0.00", -0.001, "0.00"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0.00", -1234.5, "-1,234.50"},
        {"#,##0", 999.5, "1,000"},
        {"#,##0", 12, "12"},
        {"000", 7, "007"},
        {"0000", 12345, "12345"},
        {"#.##", 0.5, ".5"},
        {"#", 0, ""},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {".00", 12.5, "12.50"},
        {"0.0000", 1.23456, "1.2346"},
        {"0.00;(0.00)", -5.5, "(5.50)"},
        {"0.00;(0.00);零", 0.0, "零"},
        {"0.00;;零", 0.001, "零"},
        {"\"¥\"0.00", 3.1, "¥3.10"},
        {"0.00元", 3, "3.00元"},
        {"0.00E+00", 12345.678, "1.23E+04"},
        {"0.###E-0", 0.00012345, "1.235E-4"},
        {"", 1.5, "1.5"},
        {"0.00", 1e20, "1E20"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.fmt), c.v), QString::fromUtf8(c.want)) << c.fmt << " " << c.v;
}

TEST(FormatFloat, FloatToStrShortest)
{
    EXPECT_EQ(FloatToStr(1.5), "1.5");
    // The binary sum lies slightly above 0.3, beyond the fifteenth digit, so the text does not
    // show it.
    EXPECT_EQ(FloatToStr(0.1 + 0.2), "0.3");
    EXPECT_EQ(FloatToStr(-0.001), "-0.001");
    EXPECT_EQ(FloatToStr(1e20), "1E20");
    EXPECT_EQ(FloatToStr(1.5e-6), "1.5E-6");
    EXPECT_EQ(FloatToStr(123456789012345.0), "123456789012345");
    EXPECT_EQ(FloatToStr(0), "0");
}

} // namespace

TEST(ReadPlainNumber, ReadsWhatTheGeneralConversionReadsAndLeavesItTheRest)
{
    struct Case
    {
        const char* text;
        // True where the direct reader must take the text itself; false where it must decline and
        // leave the text to the general conversion. Full-width digits are declined though they are
        // digits in Unicode, and the last two rows lie on either side of the length limit.
        bool plain;
    } cases[] = {{"3", true},     {"-12.5", true},  {".5", true},          {"1.", true},        {"0.1", true},
                 {"2.675", true}, {"-0", true},     {"123456789.123456789", true},
                 {"", false},     {" 1", false},    {"1 ", false},         {"+1", false},       {"1e3", false},
                 {"1-", false},   {"-", false},     {"1.2.3", false},      {"１２", false},     {"1,5", false},
                 {"0.00000000000000000000000000001", true}, {"0.000000000000000000000000000001", false}};
    for (const Case& k : cases) {
        const QString t = QString::fromUtf8(k.text);
        // -99 appears in no row, so finding it afterwards proves that a declined text did not
        // write to the output.
        double v = -99;
        EXPECT_EQ(ReadPlainNumber(t, &v), k.plain) << k.text;
        if (k.plain) {
            bool ok = false;
            const double general = t.toDouble(&ok);
            EXPECT_TRUE(ok) << k.text;
            EXPECT_EQ(v, general) << k.text;   // the very same double
            // 0.0 and -0.0 compare equal, so the sign bit is checked apart; "-0" must keep its
            // minus.
            EXPECT_EQ(std::signbit(v), std::signbit(general)) << k.text;
        } else {
            EXPECT_EQ(v, -99) << k.text << ": left untouched";
        }
    }
}

// Short numbers are read the quick way: the same double as the general conversion, digit for
// digit, at every length and point position up to where the quick way stops (and just past it).
TEST(ReadPlainNumber, ShortNumbersGiveTheGeneralConversionsDouble)
{
    // The fixed seed repeats the same numbers on each run, so a failure can be reproduced.
    std::mt19937_64 random(20261220);
    int checked = 0;
    // length counts digits only. With a sign and a point the longest text has 20 characters, well
    // below the limit of 32. A point of -1 means none, 0 puts it first, and length puts it after
    // the last digit.
    for (int length = 1; length <= 18; ++length)
        for (int point = -1; point <= length; ++point)
            for (int k = 0; k < 300; ++k) {
                QString t;
                if (k % 3 == 0)
                    t += QLatin1Char('-');
                for (int i = 0; i < length; ++i) {
                    if (i == point)
                        t += QLatin1Char('.');
                    // Runs of nines and zeros as well as random digits: the carries and the exact cases.
                    const int d = k % 7 == 1 ? 9 : k % 7 == 2 ? 0 : int(random() % 10);
                    t += QLatin1Char(char('0' + d));
                }
                if (point == length)
                    t += QLatin1Char('.');
                double v = -99;
                bool ok = false;
                const double general = t.toDouble(&ok);
                // These stop the test at the first mismatch, instead of reporting thousands of
                // rows.
                ASSERT_TRUE(ok) << qPrintable(t);
                ASSERT_TRUE(ReadPlainNumber(t, &v)) << qPrintable(t);
                ASSERT_EQ(v, general) << qPrintable(t);
                ASSERT_EQ(std::signbit(v), std::signbit(general)) << qPrintable(t);
                ++checked;
            }
    // The loops make 207 pairs of length and point, times 300, which is 62100 texts. The bound
    // fails if the loops are cut down by mistake.
    EXPECT_GT(checked, 50000);
}
