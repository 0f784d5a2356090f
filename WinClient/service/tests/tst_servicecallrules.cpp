// The service bill's rules without a display: its states, the amount cell ("10*3" is 30, amounts
// below 0.00001 emptied, in amount decimals), the count cells, the money total, one link per ticked sale bill, the
// validation order, the company filter, the client SQL (quotes doubled, the free-service filter
// only without "所有业务单据", no "next" from a new bill), and the save values at the positions the
// server reads them.
#include "args/MethodArgs.h"
#include "uMathPublic.h"
#include "uServiceCallRules.h"
#include <gtest/gtest.h>

using namespace servicecall;

// A stored bill has one flag: true gives the draft state (2, E, B) and false the posted state (3,
// I, D). New bills and drafts stay editable, posted ones do not. These state numbers are not the
// ones sent on saving, where MasterArgs writes 1 for a draft and 3 for a posted bill.
TEST(ServiceCallRules, StatesOfNewDraftAndPostedBills)
{
    const TState n = NewState(), d = StoredState(true), p = StoredState(false);
    EXPECT_EQ(n.State, 1);
    EXPECT_EQ(d.State, 2);
    EXPECT_EQ(d.Mode, 'E');
    EXPECT_EQ(d.SubMode, 'B');
    EXPECT_EQ(p.State, 3);
    EXPECT_EQ(p.Mode, 'I');
    EXPECT_EQ(p.SubMode, 'D');
    EXPECT_TRUE(n.Editable() && d.Editable());
    EXPECT_FALSE(p.Editable());
}

TEST(ServiceCallRules, AmountCells)
{
    // The value column does two jobs: a number from 0 up is the amount expected after evaluation
    // and rounding, a negative one says the cell must end up empty. 12.345 takes its expected
    // value from RoundToKind itself, so the case follows whatever amount decimals are in force
    // instead of fixing them here.
    const struct
    {
        const char* typed;
        double value;   // -1: emptied
    } cases[] = {{"10*3", 30}, {"50", 50}, {"12.345", RoundToKind(3, 12.345)}, {"0", -1}, {"0.000001", -1}, {"-5", -1},
                 {"abc", -1}, {"", -1}, {"5+5", 10}};
    for (const auto& c : cases) {
        const QString t = AmountCellText(QString::fromLatin1(c.typed));
        if (c.value < 0)
            EXPECT_TRUE(t.isEmpty()) << c.typed;
        else
            EXPECT_DOUBLE_EQ(StrToFloatDef0(t), c.value) << c.typed;
    }
}

TEST(ServiceCallRules, CountCells)
{
    // Unlike an amount, a zero or negative count stays visible. One million guards the number
    // format: Qt's default conversion of a double keeps six significant digits and would show
    // 1e+06.
    const struct
    {
        double count;
        const char* shown;
    } cases[] = {{2, "2"}, {0, "0"}, {-1, "-1"}, {1000000, "1000000"}, {1.5, "1.5"}};
    for (const auto& c : cases)
        EXPECT_EQ(CountText(c.count), QString::fromLatin1(c.shown)) << c.count;
}

TEST(ServiceCallRules, MoneyTotalCountsLinesWithAccountAndAmount)
{
    // HasLines is separate from Total, so a bill without usable lines can be told from one whose
    // lines add up to zero.
    EXPECT_FALSE(MoneyTotal({}).HasLines);
    // Only the first two lines carry both an account and an amount, so the total is 50 + 30 = 80.
    // The 7 has no account and is left out, and A3 has no amount to add.
    const TMoneyTotal t = MoneyTotal({{"A1", "50", ""}, {"A2", "30", "x"}, {"", "7", ""}, {"A3", "", ""}});
    EXPECT_TRUE(t.HasLines);
    EXPECT_DOUBLE_EQ(t.Total, 80);
}

TEST(ServiceCallRules, OneLinkPerTickedSaleBill)
{
    // The repeated XS-1 rows share one bill id and must collapse into a single link. XS-2 is not
    // ticked, one row has no bill number and XS-5 has no bill id, so seven rows leave just 9001
    // and 9003, in the order they first appear.
    const QList<TSaleRow> rows{
        {"XS-1", "9001", "2", "0", "0", true}, {"XS-1", "9001", "2", "0", "0", true}, {"XS-1", "9001", "2", "0", "0", true},
        {"XS-2", "9002", "3", "1", "4", false}, {"XS-3", "9003", "5", "2", "6", true}, {"", "9004", "1", "0", "0", true},
        {"XS-5", "", "1", "0", "0", true},
    };
    const QList<TSaleLink> links = SaleLinks(rows);
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links[0].SellID, 9001);
    EXPECT_EQ(links[0].Allowed, 2);
    EXPECT_EQ(links[1].SellID, 9003);
    EXPECT_EQ(links[1].Used, 2);
    EXPECT_EQ(links[1].Total, 6);
}

TEST(ServiceCallRules, ValidationInOrder)
{
    // This one valid line serves the header cases, so a refusal there can only come from the
    // header.
    const QList<TAccountLine> fine{{"A1", "5", ""}};
    const struct
    {
        // Each case fills one more header field than the one before, so the first field still
        // missing decides the message and the control to focus. A line with an amount but no
        // account is refused here, although MoneyTotal merely skips it. A bill without lines
        // passes.
        THead head;
        QList<TAccountLine> lines;
        const char* message;
        const char* focus;
    } cases[] = {
        {{"", "", "", ""}, fine, "必须输入客户!", "tx_Client"},
        {{"C", "", "", ""}, fine, "必须输入经手人!", "tx_Person"},
        {{"C", "E", "", ""}, fine, "必须输入领料仓库！", "stock_edit"},
        {{"C", "E", "K", ""}, fine, "必须输入部门!", "tx_Branch"},
        {{"C", "E", "K", "D"}, {{"", "5", ""}}, "表格中的数据无效！", "MainGrid"},
        {{"C", "E", "K", "D"}, fine, "", ""},
        {{"C", "E", "K", "D"}, {}, "", ""},
    };
    for (const auto& c : cases) {
        const TRefusal r = CheckServiceCall(c.head, c.lines);
        EXPECT_EQ(r.Message, QString::fromUtf8(c.message));
        EXPECT_EQ(r.Focus, QString::fromUtf8(c.focus));
    }
}

TEST(ServiceCallRules, CompanyFilterAndClientSql)
{
    // Three outcomes: no company matches everything, the root 00000 becomes a prefix pattern, and
    // any other id comes back unchanged, without a wildcard.
    EXPECT_EQ(CompanyFilter(QString()), QStringLiteral("%"));
    EXPECT_EQ(CompanyFilter(QStringLiteral("00000")), QStringLiteral("00000%"));
    EXPECT_EQ(CompanyFilter(QStringLiteral("00001")), QStringLiteral("00001"));
    // With the flag false, only bills whose service term reaches the given day are wanted. The
    // quote in C'1 has to be doubled, or it would end the SQL literal early.
    const QString free = SaleBillListSql(QStringLiteral("C'1"), QStringLiteral("00001"), false, QStringLiteral("2024-05-01"));
    EXPECT_TRUE(free.contains(QStringLiteral("M.ClientID = 'C''1'")));
    EXPECT_TRUE(free.contains(QStringLiteral("M.ServeTerm>='2024-05-01'")));
    EXPECT_TRUE(free.contains(QStringLiteral("M.OldAbolish = 'F'")));
    const QString all = SaleBillListSql(QStringLiteral("C1"), QStringLiteral("00001"), true, QStringLiteral("2024-05-01"));
    EXPECT_FALSE(all.contains(QStringLiteral("ServeTerm>=")));
    // The first argument is the direction and the second the current bill id, 0 standing for a new
    // bill. Going back from a new bill lands on the highest id, going back from 7 looks below 7,
    // and going forward from a new bill has no target, so the SQL is empty.
    EXPECT_TRUE(MoveSql(1, 0, QStringLiteral("%")).isEmpty()) << "no next from a new bill";
    EXPECT_TRUE(MoveSql(-1, 0, QStringLiteral("%")).contains(QStringLiteral("Max(BillID)")));
    EXPECT_TRUE(MoveSql(-1, 7, QStringLiteral("%")).contains(QStringLiteral("BillID<7")));
    EXPECT_TRUE(MoveSql(1, 7, QStringLiteral("%")).contains(QStringLiteral("Min(BillID)")));
    EXPECT_TRUE(OpenByNumberSql(QStringLiteral("a'b"), QStringLiteral("%")).contains(QStringLiteral("Number='a''b'")));
    // The flag alone chooses the table the account lines are read from.
    EXPECT_TRUE(AccountLinesSql(5, true, QStringLiteral("I")).contains(QStringLiteral("From AAAAAAN")));
    EXPECT_TRUE(AccountLinesSql(5, false, QStringLiteral("I")).contains(QStringLiteral("From AAAAAAR")));
}

TEST(ServiceCallRules, SaveValuesAtTheirPositions)
{
    TMaster m;
    m.OperatorID = QStringLiteral("op");
    m.CompanyID = QStringLiteral("co");
    m.ReplaceID = 12;
    m.ClientID = QStringLiteral("C1");
    m.PersonID = QStringLiteral("E1");
    m.StockID = QStringLiteral("K1");
    m.BranchID = QStringLiteral("D1");
    m.Total = 80;
    m.ShopID = QStringLiteral("SH");
    m.NumberPrefix = QStringLiteral("P");
    const QVariantList a = MasterArgs(m);
    // The server reads these values by position, so the count must match its declaration. The
    // fatal assertion also stops the test before an index could run past a short list.
    ASSERT_EQ(a.size(), disp::argcOf(disp::SaveBillMaster));
    EXPECT_EQ(a[2].toInt(), 12);
    EXPECT_EQ(a[6].toInt(), 179);
    EXPECT_EQ(a[9].toString(), QStringLiteral("C1"));
    EXPECT_EQ(a[10].toString(), QStringLiteral("E1"));
    EXPECT_EQ(a[11].toString(), QStringLiteral("K1"));
    EXPECT_EQ(a[13].toString(), QStringLiteral("1"));
    // Post was not set on the master, so it goes out as a draft; setting it turns this position
    // into 3 and the rest can stay as it is.
    EXPECT_EQ(a[18].toInt(), 1) << "a draft";
    EXPECT_EQ(a[19].toString(), QStringLiteral("F"));
    EXPECT_EQ(a[24].toString(), QStringLiteral("D1"));
    EXPECT_DOUBLE_EQ(a[34].toDouble(), 80);
    EXPECT_EQ(a[50].toString(), QStringLiteral("SH"));
    EXPECT_EQ(a[51].toString(), QStringLiteral("P"));
    m.Post = true;
    EXPECT_EQ(MasterArgs(m)[18].toInt(), 3);

    TRow r = MoneyRow(1013, QStringLiteral("INC"), 80, QString());
    r.Post = true;
    const QVariantList ra = RowArgs(r);
    ASSERT_EQ(ra.size(), disp::argcOf(disp::SaveBillDetail));
    EXPECT_EQ(ra[3].toString(), QStringLiteral("INC"));
    // A money row has no quantity or price of its own: the amount 80 is sent at both 21 and 34.
    EXPECT_DOUBLE_EQ(ra[21].toDouble(), 80);
    EXPECT_DOUBLE_EQ(ra[34].toDouble(), 80);
    EXPECT_EQ(ra[30].toInt(), 1013);
    EXPECT_EQ(ra[36].toInt(), 3);
    EXPECT_EQ(ra[37].toInt(), 179);
    EXPECT_DOUBLE_EQ(ra[41].toDouble(), 1);
    // A materials row sends its own discount and tax.
    TRow w;
    // The figures form one consistent line: 9 plus 13% tax is 10.17, two pieces make 18 before and
    // 20.34 after tax, and the difference is 2.34. As the figures all differ, a value sent to the
    // wrong position shows up.
    w.Orientation = 1002;
    w.WareID = QStringLiteral("W");
    w.StockID = QStringLiteral("K2");
    w.Quantity = 2;
    w.Discount = 0.9;
    w.DiscountPrice = 9;
    w.TaxPrice = 10.17;
    w.TaxAtion = 2.34;
    w.Tax = 0.13;
    w.TaxSumTo = 20.34;
    w.DiscountSumTo = 18;
    w.IsGift = 1;
    const QVariantList wa = RowArgs(w);
    // The row has one stock, and the server expects it at two positions.
    EXPECT_EQ(wa[6].toString(), QStringLiteral("K2"));
    EXPECT_EQ(wa[7].toString(), QStringLiteral("K2"));
    EXPECT_DOUBLE_EQ(wa[14].toDouble(), 0.9);
    EXPECT_DOUBLE_EQ(wa[15].toDouble(), 9);
    EXPECT_DOUBLE_EQ(wa[26].toDouble(), 10.17);
    EXPECT_DOUBLE_EQ(wa[27].toDouble(), 2.34);
    EXPECT_DOUBLE_EQ(wa[32].toDouble(), 20.34);
    EXPECT_DOUBLE_EQ(wa[33].toDouble(), 0.13);
    EXPECT_DOUBLE_EQ(wa[34].toDouble(), 18);
    EXPECT_EQ(wa[30].toInt(), 1002);
    EXPECT_EQ(wa[60].toInt(), 1);
}
