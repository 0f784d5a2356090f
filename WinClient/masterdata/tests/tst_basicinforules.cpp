// The list's rules without a display: captions and cells of each kind (status, client type,
// costing, commission, staff leaving), the toolbar a kind shows, the rows a load keeps, where
// going up leads, the texts of delete and merge answers, the per-record right, statements that
// never carry anything but an id, and the label copy count.
#include "uBasicInfoRules.h"
#include <QHash>
#include <gtest/gtest.h>

using namespace basicinfo;

namespace {
// Wraps a table of values as the field reader CellText expects. The table is captured by copy, so
// the reader stays valid after the temporary passed in is gone. A field not listed reads as an
// invalid QVariant, just like a null.
TFieldReader fields(const QHash<QString, QVariant>& values)
{
    return [values](const QString& n) { return values.value(n); };
}
} // namespace

TEST(BasicInfoRules, ColumnsOfEveryKind)
{
    // Expected number of columns for each kind. Adding or removing a column means changing the
    // count here and checking the positions tested below.
    const std::pair<char, int> counts[] = {{'P', 52}, {'B', 27}, {'C', 17}, {'F', 14}, {'E', 17},
                                           {'K', 7},  {'M', 10}, {'O', 8},  {'A', 5}};
    for (const auto& [k, n] : counts)
        EXPECT_EQ(ColumnCaptions(QLatin1Char(k), QStringLiteral("货位"), QStringLiteral("保质期")).size(), n) << k;
    const QStringList p = ColumnCaptions(QLatin1Char('P'), QStringLiteral("货位"), QStringLiteral("保质期"));
    // The caption is the shelf-life word passed in with （天） added, so a site's own wording shows
    // up in the heading.
    EXPECT_EQ(p.at(18), QStringLiteral("保质期（天）"));
    EXPECT_EQ(p.at(23), QStringLiteral("预设售价4"));
    // The last of the 52 ware columns, at index 51; a column lost or added earlier in the list
    // would shift it.
    EXPECT_EQ(p.at(51), QStringLiteral("配件属性"));
    EXPECT_EQ(ColumnCaptions(QLatin1Char('O'), QStringLiteral("库位"), QString()).at(1), QStringLiteral("库位编码"));
    // This client column has no caption but still holds its place, so the columns after it keep
    // their numbers.
    EXPECT_EQ(ColumnCaptions(QLatin1Char('B'), QString(), QString()).at(21), QString());
    EXPECT_EQ(CaptionOfKind(QLatin1Char('O'), QStringLiteral("库位")), QStringLiteral("基本信息-库位信息"));
    EXPECT_EQ(TableOfKind(QLatin1Char('P')), QStringLiteral("AAAAAFT"));
    EXPECT_FALSE(IsListKind(QLatin1Char('Z')));
}

TEST(BasicInfoRules, CellTexts)
{
    const QChar P('P'), B('B'), E('E');
    // Commission type 1 is a fixed amount: the 5 in SaleBounty shows in column 38 and column 39
    // stays blank.
    auto ware = fields({{"PercentAgeType", 1}, {"SaleBounty", 5}, {"CostingMode", 1}, {"isStop", 1}, {"IsWareIntegral", 0}});
    EXPECT_EQ(CellText(P, 37, ware), QStringLiteral("定额"));
    EXPECT_EQ(CellText(P, 38, ware), QStringLiteral("5"));
    EXPECT_EQ(CellText(P, 39, ware), QString());
    EXPECT_EQ(CellText(P, 16, ware), QStringLiteral("先进先出法"));
    EXPECT_EQ(CellText(P, 3, ware), QStringLiteral("停用"));
    EXPECT_EQ(CellText(P, 40, ware), QStringLiteral("否"));
    // With type 2 the same SaleBounty field is a rate, so 0.1 moves to column 39 and column 38 is
    // blank.
    auto rate = fields({{"PercentAgeType", 2}, {"SaleBounty", 0.1}});
    EXPECT_EQ(CellText(P, 38, rate), QString());
    EXPECT_EQ(CellText(P, 39, rate), QStringLiteral("0.1"));
    EXPECT_EQ(CellText(P, 37, fields({{"PercentAgeType", 0}})), QStringLiteral("不提成"));
    EXPECT_EQ(CellText(B, 5, fields({{"isClient", 3}})), QStringLiteral("一般单位"));
    EXPECT_EQ(CellText(B, 5, fields({{"isClient", 2}})), QStringLiteral("供应商"));
    // A limit never set reads as blank, not as 0, which would look like a real limit.
    EXPECT_EQ(CellText(B, 25, fields({{"ReceiveLimit", QVariant()}})), QString());
    EXPECT_EQ(CellText(E, 16, fields({{"Abdicate", true}})), QStringLiteral("离职"));
    EXPECT_EQ(CellText(E, 16, fields({{"Abdicate", false}})), QStringLiteral("在职"));
    // Accounts have no status column, so column 3 shows the short name even though isStop is 1;
    // for a ware the same column reads 停用.
    EXPECT_EQ(CellText(QLatin1Char('A'), 3, fields({{"ShortName", "现金"}, {"isStop", 1}})), QStringLiteral("现金"));
    EXPECT_FALSE(HasStatusColumn(QLatin1Char('A')));
    // The arrow after the number marks a class row, and IsClassRowText recognises the row by it.
    // The two functions must therefore agree on the form of the text.
    EXPECT_EQ(RowNumberText(4, 2), QStringLiteral("4 ↓"));
    EXPECT_TRUE(IsClassRowText(QStringLiteral("4 ↓")));
    EXPECT_FALSE(IsClassRowText(QStringLiteral("4")));
}

// A price cell reads as the value's own text, whole numbers included: on both sides of where the
// shortest form of a double turns to an exponent (100000 reads "1e+05"), negative zero, fractions.
TEST(BasicInfoRules, NumberCellsReadAsTheValuesText)
{
    const QChar P('P');
    // The expected text comes from QVariant itself, so any shortcut CellText takes for whole
    // numbers has to give the same characters.
    for (const double d : {0.0, -0.0, 7.0, -12.0, 99999.0, -99999.0, 100000.0, -100000.0, 123456.0, 3.5, 0.1, 1e-7, 2.0e15})
        EXPECT_EQ(CellText(P, 19, fields({{"PriceRetail", d}})), QVariant(d).toString()) << d;
    EXPECT_EQ(CellText(P, 19, fields({{"PriceRetail", QVariant()}})), QString());
    // An integer field must work as well as a double, since the reader may return either.
    EXPECT_EQ(CellText(P, 19, fields({{"PriceRetail", qint64(42)}})), QStringLiteral("42"));
}

TEST(BasicInfoRules, ToolbarRowsAndNavigation)
{
    EXPECT_TRUE(KindShowsItem(QLatin1Char('P'), QStringLiteral("tbBarCode"), QStringLiteral("00000")));
    EXPECT_FALSE(KindShowsItem(QLatin1Char('B'), QStringLiteral("tbBarCode"), QStringLiteral("00000")));
    // For accounts tbList depends on the class shown: hidden inside 0000100004, visible at the
    // root.
    EXPECT_FALSE(KindShowsItem(QLatin1Char('A'), QStringLiteral("tbList"), QStringLiteral("0000100004")));
    EXPECT_TRUE(KindShowsItem(QLatin1Char('A'), QStringLiteral("tbList"), QStringLiteral("00000")));
    EXPECT_FALSE(KindShowsItem(QLatin1Char('M'), QStringLiteral("tbClass"), QStringLiteral("00000")));
    EXPECT_FALSE(KindShowsItem(QLatin1Char('A'), QStringLiteral("tbBalance"), QStringLiteral("00000")));
    EXPECT_TRUE(KindShowsItem(QLatin1Char('O'), QStringLiteral("btnBatchCreate"), QStringLiteral("00000")));
    EXPECT_TRUE(KindShowsItem(QLatin1Char('C'), QStringLiteral("tbDevolve"), QStringLiteral("00000")));
    // Short lists are filled up to 28 rows, while longer ones get two more than their records: 40
    // gives 42.
    EXPECT_EQ(GridRowCount(0), 28);
    EXPECT_EQ(GridRowCount(40), 42);
    // An empty answer means there is nowhere higher to go, as the list already stands at its root.
    EXPECT_EQ(ClassAbove(QStringLiteral("00000"), 2, QStringLiteral("0000100001"), QStringLiteral("00000")), QString());
    EXPECT_EQ(ClassAbove(QStringLiteral("00000"), 2, QStringLiteral("0000100001"), QStringLiteral("00001")), QStringLiteral("00000"));
    // Each level adds five characters to an id, so going up drops the last five: 0000100002 leads
    // to 00001.
    EXPECT_EQ(ClassAbove(QStringLiteral("00000"), 3, QStringLiteral("000010000200003"), QStringLiteral("0000100002")),
              QStringLiteral("00001"));
    EXPECT_EQ(ParentClassOf(QStringLiteral("0000100002"), QStringLiteral("00000")), QStringLiteral("00001"));
    // Dropping five characters from a top-level id would leave nothing, so the root passed in is
    // returned.
    EXPECT_EQ(ParentClassOf(QStringLiteral("00001"), QStringLiteral("00000")), QStringLiteral("00000"));
}

TEST(BasicInfoRules, AnswerTexts)
{
    // The same code -2 reads differently by kind: open debts for a client, goods in stock for a
    // position.
    EXPECT_EQ(DeleteResultText(QLatin1Char('B'), -2), QStringLiteral("此记录还有应收应付，不能删除！"));
    EXPECT_EQ(DeleteResultText(QLatin1Char('O'), -2), QStringLiteral("此记录还有库存商品，不能删除！"));
    // Some codes have no text for a kind, so callers must be ready for an empty string.
    EXPECT_EQ(DeleteResultText(QLatin1Char('F'), -3), QString());
    EXPECT_EQ(DeleteResultText(QLatin1Char('P'), -112), QStringLiteral("此记录存在期初辅助核算信息，不能删除！"));
    // The name for serial numbers is passed in and set into the sentence, as with the captions.
    EXPECT_EQ(MergeResultText(-5, QStringLiteral("序列号")), QStringLiteral("库中的两种商品有相同序列号，不能合并！"));
    EXPECT_EQ(MergeResultText(-3, QString()), QString());
    EXPECT_EQ(SaveResultText(-5), QStringLiteral("商品条码相同！"));
    // The per-record right: 0 refuses, an undecided -1 refuses too, anything else allows.
    EXPECT_TRUE(RecordRightRefused(0));
    EXPECT_TRUE(RecordRightRefused(-1));
    EXPECT_FALSE(RecordRightRefused(1));
}

TEST(BasicInfoRules, StatementsCarryOnlyIds)
{
    EXPECT_EQ(OrderStatement(QStringLiteral("AAAAAFT"), 3, QStringLiteral("0000100002")),
              QStringLiteral("Update AAAAAFT Set OrderNo=3 Where SelfID='0000100002'"));
    EXPECT_EQ(StopStatement(QStringLiteral("AAAAABY"), true, QStringLiteral("00002")),
              QStringLiteral("Update AAAAABY Set isStop = 1 Where SelfID ='00002'"));
    // None of the text passed here reaches the statement: an argument that isn't an id is dropped
    // whole, not escaped, and the statement keeps its form.
    EXPECT_EQ(StopStatement(QStringLiteral("AAAAABY"), false, QStringLiteral("x' or '1'='1")),
              QStringLiteral("Update AAAAABY Set isStop = 0 Where SelfID =''"));
    EXPECT_EQ(HandOverStatement(QStringLiteral("00003"), QStringLiteral("00001")),
              QStringLiteral("Update AAAAACG Set UserID='00003' Where SelfID='00001'"));
}

TEST(BasicInfoRules, LabelCopies)
{
    // Whatever is typed, the result stays between 1 and MaxLabelCopies: text that isn't a number
    // and 0 both give 1, and 99999999 is cut to the maximum.
    EXPECT_EQ(LabelCopies(QStringLiteral("abc")), 1);
    EXPECT_EQ(LabelCopies(QStringLiteral("3")), 3);
    EXPECT_EQ(LabelCopies(QStringLiteral("0")), 1);
    EXPECT_EQ(LabelCopies(QStringLiteral("99999999")), MaxLabelCopies);
}
