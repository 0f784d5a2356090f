// Column model: captions, data types and the decimals that follow from them, identities.
#include "uGridCol.h"

#include "PrintQt.h"
#include <gtest/gtest.h>

TEST(GridCol, CaptionSplitsAtTheFirstBar)
{
    struct Case { QString caption, c1, c2; };
    // Only the first bar splits, so "a|b|c" keeps "b|c" as its lower part. Without a bar the whole
    // text is the lower caption and the upper one is empty.
    const Case cases[] = {
        {"单价|进价", "单价", "进价"},
        {"数量", "", "数量"},
        {"a|b|c", "a", "b|c"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        TGridCol col;
        col.SetCaption(c.caption);
        EXPECT_EQ(col.Caption1(), c.c1) << c.caption.toStdString();
        EXPECT_EQ(col.Caption2(), c.c2) << c.caption.toStdString();
    }
}

TEST(GridCol, Caption2JoinsWithANonBlankUpperCaption)
{
    TGridCol col;
    col.SetCaption2("积分");
    EXPECT_EQ(col.Caption(), "积分");
    // An upper caption made of blanks adds neither text nor bar.
    col.SetCaption1("  ");
    EXPECT_EQ(col.Caption(), "积分");
    col.SetCaption1("剩余");
    EXPECT_EQ(col.Caption(), "剩余|积分");
    col.SetCaption2("点数");
    EXPECT_EQ(col.Caption(), "剩余|点数");
}

TEST(GridCol, CaptionIsCutTo255Bytes)
{
    TGridCol col;
    // The 200 characters take 600 bytes; 255 / 3 leaves exactly 85 whole characters.
    col.SetCaption(QString(200, QChar(u'汉'))); // 3 bytes each in UTF-8
    EXPECT_EQ(col.Caption().toUtf8().size(), 255);
}

TEST(GridCol, DataTypeSetsAlignmentDecimalsAndWidth)
{
    struct Case { TDataTypePro type; TAlignment align; int dec; int width; };
    // Money and tax rates take two decimals, the other number types four.
    const Case cases[] = {
        {dpQuantity, taRightJustify, 4, 15}, {dpPrice, taRightJustify, 4, 15},   {dpDiscount, taRightJustify, 4, 15},
        {dpDecimal, taRightJustify, 4, 15},  {dpCurrency, taRightJustify, 2, 15}, {dpTaxRate, taRightJustify, 2, 15},
    };
    for (const auto& c : cases) {
        TGridCol col;
        col.SetDataTypePro(c.type);
        EXPECT_EQ(col.Alignment, c.align);
        EXPECT_EQ(col.DataDec(), c.dec);
        EXPECT_EQ(col.DataWidth(), c.width);
    }
}

TEST(GridCol, DecimalsFollowTheCollectionUnlessNegative)
{
    TGridCols cols;
    TGridCol* q = cols.Add();
    q->SetDataTypePro(dpQuantity);
    EXPECT_EQ(q->GetDataDec(), 4);
    // The decimals are looked up when read, so a change in the collection reaches a column whose
    // type was set earlier.
    cols.DecimalQTY = 2;
    EXPECT_EQ(q->GetDataDec(), 2);
    TGridCol* money = cols.Add();
    money->SetDataTypePro(dpCurrency);
    cols.DecimalSUM = 3;
    EXPECT_EQ(money->GetDataDec(), 3);
}

TEST(GridCol, DataDecIsStoredOnlyForNumberTypesWithinTheWidth)
{
    TGridCol s;
    s.SetDataDec(3);
    // A column that is not of a number type drops the value and keeps 0.
    EXPECT_EQ(s.OwnDataDec(), 0);
    TGridCol p;
    p.SetDataTypePro(dpPrice);
    p.SetDataDec(3);
    EXPECT_EQ(p.OwnDataDec(), 3);
    // A price column is 15 wide, so 20 decimals cannot fit. The refused value also wipes the 3
    // stored before, leaving 0.
    p.SetDataDec(20);
    EXPECT_EQ(p.OwnDataDec(), 0);
}

TEST(GridCol, OrderNumberColumnStaysReadOnlyWithoutMask)
{
    TGridCol col;
    col.SetDataTypePro(dpOrderNo);
    // Both setters run after the type is set and must have no effect, so code that sets up columns
    // cannot unlock the row number by accident.
    col.SetReadOnly(false);
    col.SetEditMask("999");
    EXPECT_TRUE(col.ReadOnly());
    EXPECT_TRUE(col.EditMask().isEmpty());
}

TEST(GridCol, CurrencyControlMakesAMoneyColumn)
{
    TGridCol col;
    // Choosing the control sets the data type too, and alignment, decimals and width follow from
    // that type.
    col.SetControlType(ctCurrency);
    EXPECT_EQ(col.DataTypePro(), dpCurrency);
    EXPECT_EQ(col.Alignment, taRightJustify);
    EXPECT_EQ(col.DataDec(), 2);
    EXPECT_EQ(col.DataWidth(), 15);
}

TEST(GridCol, IdentityIsTheCreationIndex)
{
    TGridCols cols;
    for (int i = 0; i < 5; ++i)
        cols.Add();
    // ColIndex counts from 0 in the order of adding, while the fifth column's name is still the
    // plain default without a number. Columns left unnamed can therefore be told apart by index,
    // not by name.
    EXPECT_EQ(cols[4]->ColIndex, 4);
    EXPECT_EQ(cols[4]->ColName, "GridCol");
    EXPECT_EQ(cols[0]->CheckValue, "1");
    EXPECT_TRUE(cols[0]->ColSumFooter);
}
