// The ledger look of money columns: the digits each cell shows, the place names of the
// header, the settings' limits, and the painted cell.
#include "PrintQt.h"
#include "uExCurrency.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

TEST(MoneyStyle, DigitsOfACell)
{
    struct Case { QString text; int digits; bool showZero; QString want; };
    const Case cases[] = {
        {"-12.5", 2, false, "-1250"}, {"0", 2, false, ""},     {"0", 2, true, "000"},
        {"2.675", 2, false, "268"},   {"abc", 2, false, ""},   {"1234.5", 3, false, "1234500"},
        {"0.004", 2, false, "000"},     {"99.999", 2, false, "10000"},
    };
    for (const auto& c : cases) {
        TMoneyStyle m;
        m.SetDigits(c.digits);
        m.SetShowZero(c.showZero);
        EXPECT_EQ(m.CellDigits(c.text), c.want) << c.text.toStdString();
    }
    TMoneyStyle noMinus;
    noMinus.SetShowMinus(false);
    EXPECT_EQ(noMinus.CellDigits("-12.5"), "1250");
}

TEST(MoneyStyle, SettingsKeepTheirLimits)
{
    TMoneyStyle m;
    int changes = 0;
    m.OnChange = [&] { ++changes; };
    m.SetDigits(5);
    EXPECT_EQ(m.Digits(), 2);
    EXPECT_EQ(changes, 0);
    m.SetDigits(3);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(m.HeaderCaption().endsWith("元角分毫"));
    m.SetDigits(2);
    EXPECT_TRUE(m.HeaderCaption().endsWith("千百十元角分"));
    EXPECT_EQ(m.HeaderCaption().size(), 40 + 2);
    QFont bold = m.CurrencyFont();
    bold.setBold(true);
    m.SetCurrencyFont(bold);
    EXPECT_FALSE(m.CurrencyFont().bold());

    TMoneyStyle other;
    other.SetCurrencySymbol("¥");
    other.SetShowZero(true);
    other.SetDigits(4);
    m.Assign(other);
    EXPECT_EQ(m.CurrencySymbol(), "¥");
    EXPECT_FALSE(m.ShowZero());
    EXPECT_EQ(m.Digits(), 2);
}

TEST(MoneyStyle, PaintsOneDigitPerCell)
{
    TMoneyStyle m;
    const int cw = m.CHNWidth();
    ASSERT_GT(cw, 3);
    QImage img(cw * 8, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setBrush(Qt::white);
        p.setPen(Qt::black);
        m.DrawCell(p, "-12.5", false, img.rect());
    }
    // Red ink, anti-aliased edges included.
    auto cellHasInk = [&](int fromRight) {
        const int right = img.width() - (fromRight - 1) * cw;
        for (int x = right - cw + 1; x < right - 1; ++x)
            for (int y = 2; y < 18; ++y) {
                const QColor c(img.pixel(x, y));
                if (c.red() > 150 && c.green() < c.red() - 60 && c.blue() < c.red() - 60)
                    return true;
            }
        return false;
    };
    // -, 1, 2, 5, 0 in the five rightmost cells, in the minus colour (red); nothing further left
    // but the green thousands line.
    ASSERT_EQ(m.MinusColor(), QColor(Qt::red));
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(cellHasInk(i)) << i;
    EXPECT_FALSE(cellHasInk(6));
    EXPECT_FALSE(cellHasInk(7));
    // The cell's right edge is purple.
    EXPECT_EQ(QColor(img.pixel(img.width() - 1, 10)), QColor(0x80, 0x00, 0x80));
}
