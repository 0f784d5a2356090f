// The stock-change form's rules without a window: the save calls' values in their places, the
// head checks in their order, and the row checks of a post and a draft.
#include "BillTypes.h"
#include "uBill_StockChangeRules.h"
#include <gtest/gtest.h>

using namespace stockchange;

// Positions are zero-based in the checks and one-based in the trailing notes, so v[14] is the
// note's 15. The save calls take values by place, not by name, so a value inserted or moved in
// MasterArgs or RowArgs shifts what follows it, and these checks must move with it.
TEST(StockChangeRules, SaveCallsCarryEachValueInItsPlace)
{
    TMasterValues m;
    m.OperatorID = QStringLiteral("00001");
    m.ReplaceID = 77;
    m.Type = 136;
    m.StockID = QStringLiteral("K1");
    m.StockID2 = QStringLiteral("K2");
    m.DepartmentID = QStringLiteral("D1");
    m.MemoOne = QStringLiteral("memo");
    m.ShopID = QStringLiteral("S");
    m.Draft = true;
    const QVariantList a = MasterArgs(m);
    // ASSERT stops the test on a wrong length, before the indexed reads below could run past the
    // end of the list.
    ASSERT_EQ(a.size(), 54);
    EXPECT_EQ(a[2].toInt(), 77);
    EXPECT_EQ(a[6].toInt(), 136);
    EXPECT_EQ(a[11].toString(), QStringLiteral("K1"));
    EXPECT_EQ(a[12].toString(), QStringLiteral("K2"));
    EXPECT_EQ(a[17].toString(), QStringLiteral("00001"));   // the maker
    EXPECT_EQ(a[18].toInt(), 1);                              // a draft
    // No field was set to F above, so this place is filled by a default and not by the caller.
    EXPECT_EQ(a[19].toString(), QStringLiteral("F"));
    EXPECT_EQ(a[24].toString(), QStringLiteral("D1"));
    EXPECT_EQ(a[47].toString(), QStringLiteral("memo"));
    EXPECT_EQ(a[50].toString(), QStringLiteral("S"));
    m.Draft = false;
    // The same place carries the draft flag as a code, 1 for a draft and 3 for a post, so it must
    // not be read as a boolean.
    EXPECT_EQ(MasterArgs(m)[18].toInt(), 3);

    // The amounts agree with each other: 24 x 20 = 480, 20 x 0.9 = 18, 24 x 18 = 432, 18 x 1.13 =
    // 20.34, 432 x 0.13 = 56.16 and 432 + 56.16 = 488.16. They also all differ, so two amounts
    // swapped in the list would show.
    TRowValues r;
    r.Quantity = 24;
    r.Discount = 0.9;
    r.DiscountPrice = 18;
    r.DiscountSumTo = 432;
    r.Price = 20;
    r.SumTo = 480;
    r.Tax = 0.13;
    r.TaxPrice = 20.34;
    r.TaxAtion = 56.16;
    r.TaxSumTo = 488.16;
    // Six decimals go in and four are expected out. Rounding gives 8.1235 where cutting off would
    // give 8.1234, so the check tells the two apart.
    r.CostPrice = 8.123456;
    r.UnitRate = 12;
    r.UnitNo = 1;
    r.OldWareNumber = 5;
    r.ZeroCostConfirmed = 1;
    r.RetailPrice = 30;
    const QVariantList v = RowArgs(r);
    ASSERT_EQ(v.size(), 68);
    EXPECT_EQ(v[3].toString(), QStringLiteral("0000100001"));
    EXPECT_DOUBLE_EQ(v[11].toDouble(), 24);
    EXPECT_DOUBLE_EQ(v[14].toDouble(), 0.9);     // 15 discount
    EXPECT_DOUBLE_EQ(v[15].toDouble(), 18);      // 16 discounted price
    EXPECT_DOUBLE_EQ(v[17].toDouble(), 8.1235);  // 18 cost price, price decimals
    EXPECT_DOUBLE_EQ(v[20].toDouble(), 20);
    EXPECT_DOUBLE_EQ(v[21].toDouble(), 480);
    EXPECT_DOUBLE_EQ(v[26].toDouble(), 20.34);   // 27 tax-inclusive price
    EXPECT_DOUBLE_EQ(v[27].toDouble(), 56.16);   // 28 tax
    EXPECT_EQ(v[30].toInt(), 1001);
    EXPECT_DOUBLE_EQ(v[32].toDouble(), 488.16);  // 33
    EXPECT_DOUBLE_EQ(v[33].toDouble(), 0.13);    // 34
    EXPECT_DOUBLE_EQ(v[34].toDouble(), 432);     // 35
    EXPECT_EQ(v[39].toInt(), 1);
    EXPECT_DOUBLE_EQ(v[41].toDouble(), 12);
    EXPECT_DOUBLE_EQ(v[59].toDouble(), 30);
    EXPECT_EQ(v[63].toInt(), 5);
    EXPECT_EQ(v[64].toInt(), 1);
}

TEST(StockChangeRules, HeadChecksRefuseInTheirOrder)
{
    // The values are positional and must follow the field order of THeadState. The state has to
    // pass each check as it stands, because a case below breaks only what it names and expects the
    // message for just that.
    const THeadState full{131, 0, true, QStringLiteral("C1"), QStringLiteral("E1"), QStringLiteral("D1"), QStringLiteral("K1"),
                          QStringLiteral("K2"), false, true, true};
    struct Case
    {
        const char* name;
        // Works on a copy of the full state, so no case sees the changes of another.
        std::function<void(THeadState&)> change;
        bool post;
        const char16_t* message;   // empty: accepted
    };
    // Cases that break two things fix the order: a bad date is reported before a missing
    // counterpart, that before a missing handler, and that before a missing store. With post
    // false, the date and the fixed account still refuse, while a missing counterpart or one store
    // on both sides passes. The type matters too: an empty StockID gives one message for 131,
    // another for 231 and none for 154.
    const Case cases[] = {
        {"complete", [](THeadState&) {}, true, u""},
        {"bad date first", [](THeadState& s) { s.DateValid = false; s.ClientID.clear(); }, true, u"输入日期错误！"},
        {"bad date on a draft too", [](THeadState& s) { s.DateValid = false; }, false, u"输入日期错误！"},
        {"no counterpart", [](THeadState& s) { s.ClientID.clear(); s.PersonID.clear(); }, true, u"必须输入往来单位!"},
        {"no counterpart on a draft", [](THeadState& s) { s.ClientID.clear(); }, false, u""},
        {"no counterpart where the head has none", [](THeadState& s) { s.HeadLayout = 1; s.ClientID.clear(); }, true, u""},
        {"no handler with item 7", [](THeadState& s) { s.PersonID.clear(); s.StockID.clear(); }, true, u"必须输入经手人!"},
        {"no department with item 89", [](THeadState& s) { s.DepartmentID.clear(); }, true, u"必须输入部门!"},
        {"off-book bills need no department", [](THeadState& s) { s.Type = 139; s.DepartmentID.clear(); }, true, u""},
        {"no store", [](THeadState& s) { s.StockID.clear(); }, true, u"必须输入仓库!"},
        {"no stock type", [](THeadState& s) { s.Type = 231; s.StockID.clear(); }, true, u"必须输入代收代付类型!"},
        {"repricing needs no store", [](THeadState& s) { s.Type = 154; s.StockID.clear(); }, true, u""},
        {"no second store", [](THeadState& s) { s.Type = 136; s.HeadLayout = 2; s.StockID2.clear(); }, true, u"必须输入仓库!"},
        {"one store both sides", [](THeadState& s) { s.Type = 136; s.HeadLayout = 2; s.StockID2 = s.StockID; }, true,
         u"出入的仓库相同，请重新选择!"},
        {"one store both sides as a draft", [](THeadState& s) { s.Type = 136; s.StockID2 = s.StockID; }, false, u""},
        {"a fixed account", [](THeadState& s) { s.AccountFixed = true; }, false, u"不能选此科目!"},
    };
    for (const Case& c : cases) {
        THeadState s = full;
        c.change(s);
        const TRefusal r = CheckHead(s, c.post);
        EXPECT_EQ(r.Message, QString::fromUtf16(c.message)) << c.name;
        // Each refusal by the head checks beeps and an acceptance does not. The row checks differ,
        // so there the beep is listed per case.
        EXPECT_EQ(r.Beep, r.refused()) << c.name;
    }
}

TEST(StockChangeRules, RowChecksOfAPostAndADraft)
{
    // Builds a row that passes the checks when q is above zero; the variants below each spoil one
    // part of it. The amount is twice the quantity, so ware(0) has neither.
    auto ware = [](double q) {
        TRowState r;
        r.HasWare = true;
        r.Quantity = q;
        r.SumTo = q * 2;
        r.StockID = QStringLiteral("K1");
        return r;
    };
    // HasWare is left at its default, so the row counts as blank: it is skipped beside a real ware
    // row, and alone it leaves the bill without data.
    TRowState quantityOnly;
    quantityOnly.Quantity = 5;
    struct Case
    {
        const char* name;
        int type;
        QList<TRowState> rows;
        // Stands in for a row's missing store; the storeless row is refused only when this is
        // empty as well.
        QString headStock;
        QString message;
        bool beep;
    };
    // One serial for a quantity of 2. Type 132 refuses the mismatch, while type 139 accepts the
    // same row.
    TRowState serial = ware(2);
    serial.StrictSerial = true;
    serial.SerialCount = 1;
    TRowState storeless = ware(1);
    storeless.StockID.clear();
    // Costing mode 3 with no batch set: refused when goods go out with 132, accepted when they
    // come in with 131.
    TRowState unbatched = ware(1);
    unbatched.CostingMode = 3;
    TRowState refer = ware(1);
    refer.StrictReferQty = 1;
    TRowState amountless = ware(0);
    amountless.SumTo = 0;
    const Case cases[] = {
        {"empty", 131, {}, QStringLiteral("K1"), QStringLiteral("没有有效数据!"), true},
        {"a quantity without a ware counts for nothing", 131, {quantityOnly}, QStringLiteral("K1"), QStringLiteral("没有有效数据!"), true},
        {"one ware", 131, {quantityOnly, ware(1)}, QStringLiteral("K1"), QString(), false},
        {"ware without quantity", 131, {ware(1), ware(0)}, QStringLiteral("K1"), QStringLiteral("第 2 行录入错误!"), true},
        {"refer quantity required", 131, {refer}, QStringLiteral("K1"), QStringLiteral("第 1 行录入错误,该商品必须录入参考数量!"), true},
        {"serials and quantity differ", 132, {serial}, QStringLiteral("K1"),
         QStringLiteral("第 1 行录入错误,该商品是强制序列号商品,序列号和数量不等,不能过账!"), true},
        {"off-book rows need no serials", 139, {serial}, QStringLiteral("K1"), QString(), false},
        {"no store at all", 131, {storeless}, QString(), QStringLiteral("第 1 行录入错误,必须录入仓库!"), false},
        {"the header's store serves", 131, {storeless}, QStringLiteral("K1"), QString(), false},
        {"an issue of a batch ware needs its batch", 132, {unbatched}, QStringLiteral("K1"),
         QStringLiteral("第 1 行录入错误,所选商品没有指定批次!"), true},
        {"a receipt of a batch ware does not", 131, {unbatched}, QStringLiteral("K1"), QString(), false},
        {"repricing: a ware without amount", 154, {amountless}, QString(), QStringLiteral("第 1 行录入错误!"), true},
        {"repricing: amounts count", 154, {quantityOnly, ware(1)}, QString(), QString(), false},
    };
    for (const Case& c : cases) {
        // The sale-limit callback is left out, so these types are checked without one. The word
        // passed last is the one the serial message is expected to contain.
        const TRefusal r = CheckRowsForPost(c.type, c.rows, c.headStock, true, QStringLiteral("序列号"));
        EXPECT_EQ(r.Message, c.message) << c.name;
        EXPECT_EQ(r.Beep, c.beep) << c.name;
    }
    // The draft check has its own message for a bill without data, and one ware row is enough to
    // satisfy it.
    EXPECT_EQ(CheckRowsForDraft({quantityOnly}).Message, QStringLiteral("表格无有效数据!"));
    EXPECT_FALSE(CheckRowsForDraft({quantityOnly, ware(1)}).refused());
}

// The sales-limit step of a 222: asked per counted row with the bill's whole quantity of the
// row's ware, after the row's own checks; each answer's message names the row.
TEST(StockChangeRules, SaleLimitsOfAShopDelivery)
{
    auto row = [](const char* ware, double q, bool special = false, const char* buyer = "") {
        TRowState r;
        r.HasWare = true;
        r.Quantity = q;
        r.StockID = QStringLiteral("K1");
        r.WareID = QString::fromLatin1(ware);
        r.SpecialPrice = special;
        // Decoded as UTF-8 because a buyer's name here holds Chinese characters; the ware codes
        // are plain Latin letters.
        r.Buyer = QString::fromUtf8(buyer);
        return r;
    };
    QStringList asked;
    // The answer for ware B is the case's; A always passes.
    int answerForB = 0;
    // Captures by reference, so each case can change answerForB and read the log in asked without
    // building a new callback.
    const TSaleLimitCheck check = [&](const QString& Ware, bool Special, double Quantity, const QString& Buyer) {
        asked << QStringLiteral("%1 %2 %3 %4").arg(Ware).arg(Special ? 1 : 0).arg(Quantity).arg(Buyer);
        return Ware == QLatin1String("B") ? answerForB : 0;
    };
    struct Case
    {
        int answer;
        const char16_t* message;
    };
    // Zero and positive answers accept. The answers -1 to -4 each have their own message, and the
    // other negatives tried share the general failure message.
    const Case cases[] = {
        {0, u""},
        {3, u""},
        {-1, u"第 2 行错误,该商品使用了销售限量控制, 超过了每单限量!"},
        {-2, u"第 2 行错误,该商品使用了销售限量控制, 超过了每日限量!"},
        {-3, u"第 2 行错误,该商品使用了销售限量控制, 超过了实名限购数量!"},
        {-4, u"第 2 行错误,该商品使用了销售限量控制, 超过特价商品限量!"},
        {-100, u"第 2 行错误,销售限量检查失败!"},
        {-9999, u"第 2 行错误,销售限量检查失败!"},
    };
    // Ware B stands in rows 2 and 4, so both are asked with 2 + 3 = 5. The blank third row is not
    // asked but keeps its place in the list.
    const QList<TRowState> rows = {row("A", 1), row("B", 2, true, "张三"), TRowState{}, row("B", 3)};
    for (const Case& c : cases) {
        asked.clear();
        answerForB = c.answer;
        const TRefusal r = CheckRowsForPost(222, rows, QStringLiteral("K1"), true, QStringLiteral("序列号"), check);
        EXPECT_EQ(r.Message, QString::fromUtf16(c.message)) << c.answer;
        EXPECT_FALSE(r.Beep) << c.answer;
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_EQ(asked.value(1), QStringLiteral("B 1 5 张三")) << "the bill's whole quantity of the ware, the row's mark and buyer";
        // A negative answer for row 2 ends the check after two asks, A and B. Otherwise the three
        // ware rows are each asked once.
        EXPECT_EQ(asked.size(), c.answer < 0 ? 2 : 3) << c.answer;
    }
    // Another type is never asked; a row refused by its own checks is refused before the ask.
    asked.clear();
    // answerForB still holds -9999 from the last case, so a single ask about ware B would have
    // refused this bill.
    EXPECT_FALSE(CheckRowsForPost(136, rows, QStringLiteral("K1"), true, QStringLiteral("序列号"), check).refused());
    EXPECT_TRUE(asked.isEmpty());
    TRowState storeless = row("B", 1);
    storeless.StockID.clear();
    // Would bring the per-order limit message if the callback ran, so getting the store message
    // proves that the row's own check comes first.
    answerForB = -1;
    EXPECT_EQ(CheckRowsForPost(222, {storeless}, QString(), true, QStringLiteral("序列号"), check).Message,
              QStringLiteral("第 1 行录入错误,必须录入仓库!"));
    EXPECT_TRUE(asked.isEmpty());
}

TEST(StockChangeRules, PickersSerialsAndStoresByType)
{
    // The count is fixed on purpose: adding or removing a type fails here until the number is
    // changed too.
    EXPECT_EQ(Types().size(), 30);
    // The head layout is the one the server checks the counterpart by.
    for (int t : Types())
        EXPECT_EQ(HeadLayoutOf(t).HeadLayout, billtypes::StockChangeHeadLayout(t)) << t;
    EXPECT_EQ(WarePickerSubMode(231), 5);
    EXPECT_EQ(WarePickerSubMode(154), 3);
    EXPECT_EQ(WarePickerSubMode(170), 8);
    EXPECT_EQ(WarePickerSubMode(131), 0);
    // With the last flag true, type 136 takes the S argument although row and header have stores.
    // In the two calls below the flag is false, and the row's store wins over the header's, which
    // serves only when the row has none.
    EXPECT_EQ(WarePickerStore(136, QStringLiteral("R"), QStringLiteral("H"), QStringLiteral("S"), true), QStringLiteral("S"));
    EXPECT_EQ(WarePickerStore(131, QString(), QStringLiteral("H"), QString(), false), QStringLiteral("H"));
    EXPECT_EQ(WarePickerStore(131, QStringLiteral("R"), QStringLiteral("H"), QString(), false), QStringLiteral("R"));
    EXPECT_EQ(SerialTable(162), QStringLiteral("StockBorrow"));
    // Types 162 and 165 each replace the given store K1 with a fixed code of their own, and 222
    // takes the second store instead of the first.
    EXPECT_EQ(SerialStore(162, QStringLiteral("K1"), QString()), QStringLiteral("9999999998"));
    EXPECT_EQ(SerialStore(165, QStringLiteral("K1"), QString()), QStringLiteral("9999999999"));
    EXPECT_EQ(SerialStore(222, QStringLiteral("K1"), QStringLiteral("K2")), QStringLiteral("K2"));
    EXPECT_EQ(SerialTable(131), QStringLiteral("StockWare"));
    EXPECT_EQ(BatchKind(131, true), QLatin1Char('A'));
    EXPECT_TRUE(IsCostPricedType(164));
    EXPECT_FALSE(IsCostPricedType(140));
}
