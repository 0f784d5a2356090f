// The client's decimals of each value kind and its rounding through them (the rounding
// and FormatFloat themselves are tested with common/numbers), FormatDateTime, lenient
// number parsing, the flat calculator, list texts, calendar arithmetic
// and the range guards of typed and computed numbers.
#include "uMathPublic.h"
#include "uSeams.h"

#include <QBuffer>
#include <cmath>
#include <cstdlib>
#include <string>
#include <gtest/gtest.h>
#include <limits>

namespace {

// SetKindDecimals changes globals such as SumFormat and QtyDecimals; the reset on leaving the
// scope keeps those changes from the tests that follow.
struct DecimalsGuard
{
    ~DecimalsGuard() { ResetKindDecimals(); }
};

TEST(RoundToKind, DecimalsAreSettable)
{
    DecimalsGuard g;
    SetKindDecimals(vkSum, 0);
    EXPECT_EQ(SumFormat, "0");
    // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3, while TruncToKind just cuts
    // the decimals off.
    EXPECT_DOUBLE_EQ(RoundToKind(vkSum, 2.5), 3.0);
    EXPECT_DOUBLE_EQ(RoundToKind(vkSum, -2.5), -3.0);
    EXPECT_DOUBLE_EQ(TruncToKind(vkSum, 2.789), 2.0);
    // vkQty2 and vkQty share their decimals: setting eight through the first changes QtyDecimals,
    // and rounding through the second then gives eight.
    SetKindDecimals(vkQty2, 8);
    EXPECT_EQ(QtyDecimals, 8);
    EXPECT_EQ(QtyFormat, "0.00000000");
    EXPECT_EQ(RoundToKindStr(vkQty, 1.123456785), "1.12345679");
    ResetKindDecimals();
    EXPECT_EQ(QtyFormat, "0.0000");
    EXPECT_EQ(SumDecimals, 2);
}

TEST(RoundToKind, FloatIntPart)
{
    EXPECT_EQ(FloatIntPart(12.7), 12);
    // The cut is toward zero, so not the -4 of a floor. The 1e20 below fits no 64-bit integer and
    // gives 0.
    EXPECT_EQ(FloatIntPart(-3.5), -3);
    EXPECT_EQ(FloatIntPart(8), 8);
    EXPECT_EQ(FloatIntPart(1e20), 0);
}

TEST(FormatDateTime, MasksTheProgramUses)
{
    const QDateTime dt(QDate(2004, 3, 26), QTime(14, 5, 9, 7));
    // mm is the month or the minutes depending on what precedes it: in "yyyymmddhhmm" the first
    // gives 03 and the one after hh gives 05. nn gives the minutes. Quoted text is copied without
    // its quotes, and am/pm turns hour 14 into 2.
    struct Case { const char* fmt; const char* want; } cases[] = {
        {"YYYY-MM-DD", "2004-03-26"},
        {"yyyy-MM-dd HH:mm:ss", "2004-03-26 14:05:09"},
        {"yyyy-mm-dd hh:nn:ss", "2004-03-26 14:05:09"},
        {"yyyymmdd", "20040326"},
        {"YYYYMMDDhhmmss", "20040326140509"},
        {"yyyymmddhhmm", "200403261405"},
        {"yyyy-mm", "2004-03"},
        {"YYMMDD", "040326"},
        {"hh:nn", "14:05"},
        {"d/m/yy", "26-3-04"},
        {"ddddd", "2004-03-26"},
        {"dddd", "星期五"},
        {"mmmm", "三月"},
        {"zzz", "007"},
        {"\"XS\"-yyyy-mm-dd-[0000]", "XS-2004-03-26-[0000]"},
        {"'年'yyyy", "年2004"},
        {"h:nn am/pm", "2:05 pm"},
        {"hh ampm", "02 下午"},
        {"c", "2004-03-26 14:05:09"},
        {"t", "14:05"},
        {"tt", "14:05:09"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.fmt), dt), QString::fromUtf8(c.want)) << c.fmt;
    EXPECT_EQ(FormatDateTime("c", QDate(2004, 3, 26)), "2004-03-26");
}

TEST(Parsing, StrToFloatDef0IsLenient)
{
    // The leading number is read and the rest ignored: "12e5x" is 12e5 and "1,5" stops at the
    // comma. "12e" gives 12, but "1e+" gives 0, as does 1e400, which overflows a double.
    struct Case { const char* text; double want; } cases[] = {
        {"  -12.5abc", -12.5}, {"1.2.3", 1.2}, {"12e5x", 1200000}, {"12e", 12}, {"1e+", 0},
        {".", 0}, {"-", 0}, {"-.", 0}, {"abc", 0}, {"1,5", 1}, {"", 0}, {"   ", 0},
        {".5", 0.5}, {"-0.25", -0.25}, {"1E-2", 0.01}, {"E5", 0}, {"3.", 3}, {"1e400", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(StrToFloatDef0(QString::fromLatin1(c.text)), c.want) << c.text;
    EXPECT_EQ(StrToIntDef0("42"), 42);
    EXPECT_EQ(StrToIntDef0(" -7 "), -7);
    // Unlike the decimal reader, this one refuses the whole text when a part of it does not fit an
    // integer, so "12.5" is 0 and not 12.
    EXPECT_EQ(StrToIntDef0("12.5"), 0);
    EXPECT_EQ(StrToIntDef0("x"), 0);
    EXPECT_EQ(StrToIntDef0("99999999999"), 0);
    EXPECT_DOUBLE_EQ(VarToFloatDef0(QVariant()), 0);
    EXPECT_DOUBLE_EQ(VarToFloatDef0(QVariant("2.5kg")), 2.5);
    EXPECT_DOUBLE_EQ(VarToFloatDef0(QVariant(7)), 7);
    // Compared exactly: 0.1 + 0.2 is the double 0.30000000000000004 and has to come back as the
    // double of 0.3.
    EXPECT_EQ(VarToFloatDef0(QVariant(0.1 + 0.2)), 0.3);
    EXPECT_DOUBLE_EQ(VarToFloatDef0(QVariant(true)), 0); // its text is no number
}

// A plain number is read in place; it must give the very double the C library's conversion of
// the same text gives, at every length the shortcut takes.
TEST(Parsing, StrToFloatDef0ReadsPlainNumbersAsTheLibraryDoes)
{
    const char* fixed[] = {"0", "-0", "00012", "0.1", "-0.0001", "3.", ".5", "-.5", "123456789012345678",
                           "99999999999999999999.5", "0.30000000000000004", "1234567890123456789012345678901"};
    for (const char* t : fixed) {
        const double got = StrToFloatDef0(QString::fromLatin1(t));
        EXPECT_EQ(got, std::strtod(t, nullptr)) << t;
        // 0 and -0 compare equal, so the sign bit needs its own check for "-0".
        EXPECT_EQ(std::signbit(got), std::signbit(std::strtod(t, nullptr))) << t;
    }
    unsigned seed = 7;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The top four bits give 0 to 15, and % 9 makes that 0 to 8 decimals. The fixed seed
        // repeats the same texts on each run.
        const int decimals = int(seed >> 28) % 9;
        seed = seed * 1103515245u + 12345u;
        // Subtracting 2147483648 centres the value on zero, so both signs occur, up to about 2.2
        // million in size.
        const QString t = QString::number((double(seed) - 2147483648.0) / 977.0, 'f', decimals);
        EXPECT_EQ(StrToFloatDef0(t), std::strtod(t.toLatin1().constData(), nullptr)) << qPrintable(t);
    }
}

TEST(Parsing, CalcExpression)
{
    // Products bind tighter than sums and equal operators go left to right: 2-3*4*5 is 2-60 = -58,
    // and 8/2/2 is 2. A minus after an operator is a sign, and "2x" is read as 2.
    struct Case { const char* text; double want; } cases[] = {
        {"2-3*4", -10}, {"2*3-4", 2}, {"8/2/2", 2}, {"2-3*4*5", -58}, {"", 0}, {"-2*3", -6},
        {"5", 5}, {"2*-3", -3}, {"2x*3", 6}, {"1+2+3+4+5+6+7+8+9+10+11", 66}, {"1.5*2", 3},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CalcExpression(QString::fromLatin1(c.text)), c.want) << c.text;
    bool ok = true;
    // A result of 0 could also be a real one; ok tells the division by zero apart.
    EXPECT_DOUBLE_EQ(CalcExpression("5/0", &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_DOUBLE_EQ(CalcExpression("5/2", &ok), 2.5);
    EXPECT_TRUE(ok);
}

TEST(Texts, ListsBooleansAndNames)
{
    // Empty and blank items are not counted, and the empty one is not numbered either, so in
    // "a,,b" item 2 is b. Numbers start at 1; 0 or one past the end gives an empty text.
    EXPECT_EQ(CountListItems("a,,b", ","), 2);
    EXPECT_EQ(CountListItems("  ", ","), 0);
    EXPECT_EQ(CountListItems("a, ,b,", ","), 2);
    EXPECT_EQ(GetListItem("a,,b", 2, ","), "b");
    EXPECT_EQ(GetListItem("a,,b", 3, ","), "");
    EXPECT_EQ(GetListItem("a,,b", 0, ","), "");
    EXPECT_EQ(GetListItem(" x ;y", 1, ";"), " x ");
    EXPECT_EQ(BoolToText(true), "True");
    EXPECT_TRUE(TextToBool("True"));
    EXPECT_FALSE(TextToBool("true"));
    EXPECT_TRUE(ByteToBool(2));
    EXPECT_FALSE(IntToBool(2));
    EXPECT_TRUE(IntToBool(1));
    EXPECT_TRUE(IsBlank(" \t "));
    EXPECT_EQ(RemoveSpaces(" a b "), "ab");
    EXPECT_EQ(TwoDigits(7), "07");
    EXPECT_EQ(TwoDigits(12), "12");
    // Whole numbers spelled directly as QString::number spells them, the extremes and both ends
    // of the small numbers whose texts are shared included.
    for (const qint64 n : {qint64(0), qint64(7), qint64(-1), qint64(10), qint64(10000), qint64(-9007199254740993), qint64(1023),
                           qint64(1024), qint64(-1023), qint64(-1024), std::numeric_limits<qint64>::max(),
                           std::numeric_limits<qint64>::min()}) {
        EXPECT_EQ(WholeText(n), QString::number(n)) << n;
        EXPECT_TRUE(IsWholeText(QString::number(n), n)) << n;
        EXPECT_FALSE(IsWholeText(QString::number(n) + QLatin1Char('0'), n)) << n;
        EXPECT_FALSE(IsWholeText(QString::number(n).chopped(1), n)) << n;
    }
    // A shared text changed by one holder stays the number's for the next.
    QString seven = WholeText(7);
    // The copy is changed by appending and then in place, and neither change may reach the shared
    // text.
    seven += QLatin1Char('0');
    seven[0] = QLatin1Char('9');
    EXPECT_EQ(WholeText(7), QStringLiteral("7"));
    EXPECT_EQ(IntMax(3, 9), 9);
    EXPECT_DOUBLE_EQ(FloatMin(3, -1), -1);
    // Zero counts as absent here: the other value wins, and the smaller is taken when both are
    // non-zero.
    EXPECT_DOUBLE_EQ(NonZeroMin(0, 5), 5);
    EXPECT_DOUBLE_EQ(NonZeroMin(4, 0), 4);
    EXPECT_DOUBLE_EQ(NonZeroMin(4, 5), 4);
    EXPECT_DOUBLE_EQ(NonZeroMin(6, 5), 5);
    QString name = "unchanged";
    GetCostingModeName(7, name);
    EXPECT_EQ(name, "unchanged");
    GetCostingModeName(1, name);
    EXPECT_EQ(name, "先进先出法");
    EXPECT_EQ(QuotedSqlText("O'Neil"), "O''Neil");
}

TEST(Texts, VariantStreamRoundTrip)
{
    QBuffer buf;
    // The length 9 is given because the data begins with a zero byte, where a plain C string would
    // end.
    VariantToStream(QVariant(QByteArray("\x00\x01picture", 9)), buf);
    // Writing leaves the buffer rewound, which lets the read below start at the first byte without
    // a seek.
    EXPECT_EQ(buf.pos(), 0);
    EXPECT_EQ(buf.data().size(), 9);
    const QVariant back = StreamToVariant(buf);
    EXPECT_EQ(back.toByteArray(), QByteArray("\x00\x01picture", 9));
    EXPECT_EQ(buf.pos(), 0);
}

TEST(Calendar, Arithmetic)
{
    EXPECT_TRUE(IsLeapYearOf(2000));
    EXPECT_FALSE(IsLeapYearOf(1900));
    EXPECT_TRUE(IsLeapYearOf(2024));
    EXPECT_EQ(DaysInMonthOf(2024, 2), 29);
    EXPECT_EQ(DaysInMonthOf(2023, 2), 28);
    EXPECT_EQ(DaysInMonthStr("2024", "4"), "30");
    EXPECT_EQ(DaysInMonthStr("2023", "02"), "28");
    EXPECT_EQ(GetDayOfYear(QDate(2024, 1, 1)), 1);
    EXPECT_EQ(GetDayOfYear(QDate(2024, 12, 31)), 366);
}

TEST(RangeGuards, ShowTheMessageAndRefuse)
{
    seam::scriptModal(true);
    // One answer for each of the three refusals below: 100000000, 1e10 and NaN.
    for (int i = 0; i < 3; ++i)
        seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(IsInputTooLarge(99999999.9999, -99999999.9999));
    EXPECT_TRUE(IsInputTooLarge(1, 100000000));
    EXPECT_FALSE(IsResultTooLarge(-9999999999.9999));
    EXPECT_TRUE(IsResultTooLarge(1e10));
    // NaN compares false with every number, so a plain "greater than the limit" test would accept
    // it.
    EXPECT_TRUE(IsResultTooLarge(std::nan("")));
    const auto asked = seam::takeAsked();
    // Switched off before the ASSERT, which leaves the function on failure and would otherwise
    // carry the scripted mode into later tests.
    seam::scriptModal(false);
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0].title, "错误");
    EXPECT_EQ(asked[0].text, "输入的数据太大, 超出系统允许范围!");
    EXPECT_EQ(asked[0].buttons, "myok");
    EXPECT_EQ(asked[0].icon, "stop");
    EXPECT_EQ(asked[1].text, "运算结果太大, 超出系统允许范围!");
}

} // namespace
