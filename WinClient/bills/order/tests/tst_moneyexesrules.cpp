// The money bill form's rules without a window: the 24 types against the server's classes, posted
// lines read back as they were typed (the server's booking worked by hand), the amount cell, the
// checks in their order on the edge cases of each, and what a post and a draft send.
#include "BillTypes.h"
#include "uBill_MoneyExesRules.h"
#include "uSysPublic_Business.h"
#include <QVariant>
#include <gtest/gtest.h>

using namespace moneybill;

namespace {

QVariant valueAt(const QList<TSaveValue>& values, int position)
{
    for (const TSaveValue& v : values)
        if (v.Position == position)
            return v.Value;
    return {};
}

// The default party lets a case pass the party check unless it is about that check; such cases
// pass QString() instead. Fields not set here keep the defaults of TMoneyBill, so a test sets only
// what it is about.
TMoneyBill bill(int type, QList<TMoneyRow> rows, const QString& party = QStringLiteral("C1"))
{
    TMoneyBill b;
    b.BillType = type;
    b.Date = QStringLiteral("2024-03-05");
    b.PartyID = party;
    b.Rows = std::move(rows);
    return b;
}

// Mode 'A' is a post and 'P' a draft. A bill that passes gives a null QString, which Qt compares
// equal to the empty message in the case table.
QString refusal(const TMoneyBill& b, char mode, TMoneyCheckConfig config = {})
{
    const auto r = CheckMoneyBill(b, QLatin1Char(mode), config);
    return r ? r->Message : QString();
}

} // namespace

TEST(MoneyBillRules, TheTypesAreTheServersMoneyTypes)
{
    QList<int> server;
    // The server's classes are the reference: form M without 181. The lists are compared element
    // by element further down, so MoneyBillTypes() must keep the server's order as well as its
    // members.
    for (const billtypes::BillTypeClass& c : billtypes::BillTypeClasses())
        if (c.form == QLatin1String("M") && c.billType != 181)
            server << c.billType;
    QList<int> form;
    for (const TMoneyBillType& t : MoneyBillTypes()) {
        form << t.BillType;
        // A side of 0 would mean the server books nothing for that orientation, so each type needs
        // one for 1001, the orientation of the bill's own rows. The two checks below run one way
        // only: a side for 1010 or 1011 does not require the form to show the field.
        EXPECT_NE(billtypes::EntrySide(t.BillType, 1001), 0) << t.BillType;
        // A paying account shown means the server books a paid row.
        if (t.ShowsPayingAccount())
            EXPECT_NE(billtypes::EntrySide(t.BillType, 1010), 0) << t.BillType;
        if (t.Settle)
            EXPECT_NE(billtypes::EntrySide(t.BillType, 1011), 0) << t.BillType;
    }
    EXPECT_EQ(form, server);
    // Comparing with the server alone would still pass if a type were added to or dropped from
    // both lists; the fixed count catches that.
    EXPECT_EQ(form.size(), 24);
    // Header kinds as the types show them.
    const struct
    {
        int type;
        bool party, pay;
    } kinds[] = {{171, true, false}, {173, false, false}, {174, true, true}, {176, false, true}, {184, false, false},
                 {187, true, false}, {193, false, true},  {194, false, true}, {229, true, false}};
    // The lookup result is dereferenced without a null check, so a type in this table must exist
    // in MoneyBillTypes() or the test run crashes instead of failing.
    for (const auto& k : kinds) {
        EXPECT_EQ(MoneyBillTypeOf(k.type)->ShowsParty(), k.party) << k.type;
        EXPECT_EQ(MoneyBillTypeOf(k.type)->ShowsPayingAccount(), k.pay) << k.type;
    }
    EXPECT_EQ(QString::fromUtf16(MoneyBillTypeOf(171)->Caption), QStringLiteral("收 款 单"));
    // This compares addresses: the type must point at the shared constant itself, and another
    // constant with the same text would fail.
    EXPECT_EQ(MoneyBillTypeOf(194)->RootAccount, &ACCOUNT_EXPENSE_SUM_ID);
    EXPECT_EQ(MoneyBillTypeOf(181), nullptr);
}

// The lines the server booked (worked by hand) read back as the user typed them; a red copy's
// come back negated.
TEST(MoneyBillRules, PostedLinesReadBackAsTyped)
{
    // The sign to undo depends on all three keys. Under 171/1001, account 0000100003 keeps 295
    // while 0000200007 turns -100 into 100; under 1010 with account 0000100004, type 183 keeps 600
    // while 193 turns -5000 into 5000.
    const struct
    {
        int type, orientation;
        const char* account;
        double stored, shown;
    } cases[] = {
        {171, 1001, "0000100003", 295, 295},    {171, 1011, "000040000300006", 5, 5}, {171, 1001, "0000200007", -100, 100},
        {172, 1001, "0000100004", -190, 190},   {172, 1011, "000040000300006", -10, 10}, {174, 1010, "0000100003", -30, 30},
        {177, 1001, "0000100004", -200, 200},   {183, 1001, "0000100002", -1000, 1000}, {183, 1010, "0000100004", 600, 600},
        {184, 1001, "0000100002", -100, 100},   {193, 1001, "0000200006", -5000, 5000}, {193, 1010, "0000100004", -5000, 5000},
        {194, 1010, "0000200006", 3000, 3000},  {187, 1001, "000030000300003", 40, 40},
        {172, 1001, "0000100004", 190, -190}, // the red copy of the payment
        {115, 1010, "0000100003", 100, 100},    {112, 1010, "0000100003", -50, 50},
    };
    for (const auto& k : cases)
        EXPECT_DOUBLE_EQ(PostedRowAmount(k.type, k.orientation, QString::fromLatin1(k.account), k.stored), k.shown)
            << k.type << " " << k.orientation << " " << k.account;
}

TEST(MoneyBillRules, AmountCell)
{
    // The cell takes a formula with the usual precedence: 20*2 is 40, plus 100 gives 140.
    EXPECT_EQ(AmountOfCell(174, QStringLiteral("100+20*2")), 140.0);
    EXPECT_EQ(AmountOfCell(174, QStringLiteral("-50")), std::nullopt);
    EXPECT_EQ(AmountOfCell(174, QStringLiteral("0")), std::nullopt);
    // Types differ in the range they accept: 174 refuses negatives and zero, while 171 takes both
    // and 228 takes a formula whose result is negative.
    EXPECT_EQ(AmountOfCell(171, QStringLiteral("-50")), -50.0);
    EXPECT_EQ(AmountOfCell(171, QStringLiteral("0")), 0.0);
    EXPECT_EQ(AmountOfCell(228, QStringLiteral("10-40")), -30.0);
    // An empty cell is no amount rather than 0, even on a type that accepts 0.
    EXPECT_EQ(AmountOfCell(171, QString()), std::nullopt);
    // Results are rounded to two decimals: 0.3333... becomes 0.33.
    EXPECT_EQ(AmountOfCell(173, QStringLiteral("1/3")), 0.33);
}

// The checks' edge cases, each with the message it must give ("" passes).
TEST(MoneyBillRules, ChecksInTheirOrder)
{
    const QString cash = QStringLiteral("0000100003"), freight = QStringLiteral("000040000300005");
    // Takes the bill by value, so wage can be reused for several cases without one changing
    // another.
    auto paid = [](TMoneyBill b, const QString& account, double amount) {
        b.PayingAccount = account;
        b.Paid = amount;
        return b;
    };
    // Rows of 5000, 4000 paid and wages of 5000 leave one thing wrong: the paid amount is below
    // the rows. noWage keeps that mismatch too, so its message shows that the missing wages are
    // checked first.
    TMoneyBill wage = paid(bill(193, {{QStringLiteral("0000200006"), 5000}}, QString()), QStringLiteral("0000100004"), 4000);
    wage.WageTotal = 5000;
    TMoneyBill noWage = wage;
    noWage.WageTotal = 0;
    // Paid equals the rows at 5000, so only the month's 4000 can refuse this bill.
    TMoneyBill overWage = paid(wage, QStringLiteral("0000100004"), 5000);
    overWage.WageTotal = 4000;
    TMoneyBill handler = bill(171, {{cash, 10}});
    // Where a bill breaks several rules, the expected message fixes which check comes first: wages
    // paid 0 also differ from the rows' 5000, yet the zero message wins. Row numbers in messages
    // count from 1. A row with an account needs a nonzero amount, even on a receipt, whose cell
    // accepts 0.
    const struct
    {
        const char* what;
        TMoneyBill b;
        char mode;
        const char* message;
        // The flags are handler, then department. They bind on a post only: the last case sets
        // both and still passes as a draft.
        TMoneyCheckConfig config = {};
    } cases[] = {
        {"receipt without party, post", bill(171, {{cash, 10}}, QString()), 'A', "必须输入往来单位!"},
        {"receipt without party, draft", bill(171, {{cash, 10}}, QString()), 'P', ""},
        {"expense without party, paid in full", paid(bill(174, {{freight, 100}}, QString()), cash, 100), 'A', ""},
        {"expense without party, paid less", paid(bill(174, {{freight, 100}}, QString()), cash, 30), 'A',
         "付（收）款金额与应付（收）款总金额不等，请修正！"},
        {"expense with party, paid less", paid(bill(174, {{freight, 100}}), cash, 30), 'A', ""},
        {"receipt row of -30", bill(171, {{cash, -30}}), 'A', ""},
        {"receipt row of 0", bill(171, {{cash, 10}, {cash, 0}}), 'A', "第 2 行录入错误!"},
        {"expense row 2 without amount", paid(bill(174, {{freight, 100}, {freight, 0}}), cash, 0), 'A', "第 2 行录入错误!"},
        {"free rows are skipped", bill(187, {{QString(), 0}, {QStringLiteral("000030000300003"), 5}}), 'A', ""},
        {"no account rows, post", bill(187, {{QString(), 0}}), 'A', "没有有效数据!"},
        {"no account rows, draft", bill(187, {{QString(), 0}}), 'P', "表格无有效数据!"},
        {"negative paid", paid(bill(174, {{freight, 100}}), cash, -1), 'P', "收付款金额不允许为负数!"},
        {"wages missing", noWage, 'A', "没有可支付的工资，请确定是否录入了当月的工资！"},
        {"wages without paying account", paid(wage, QString(), 5000), 'A', "必须选择付款账户！"},
        {"wages paid 0", paid(wage, QStringLiteral("0000100004"), 0), 'A', "付款金额不能为零或付款金额必需等于表格中的合计金额！"},
        {"wages above the month's", overWage, 'A', "表格中的合计金额不能大于当月工资总额！\r\n当月工资总额为：4000"},
        {"wages paid below the rows", wage, 'A', "付（收）款金额与应付（收）款总金额不等，请修正！"},
        {"handler required", handler, 'A', "必须输入经手人!", {true, false}},
        {"department required", handler, 'A', "必须输入部门!", {false, true}},
        {"handler required, draft", handler, 'P', "", {true, true}},
    };
    for (const auto& k : cases)
        EXPECT_EQ(refusal(k.b, k.mode, k.config), QString::fromUtf8(k.message)) << k.what;
}

// A post and a draft send the master and rows the server stores; the paying-account row only with
// an amount on a post, the discount row only when it is more than a trace.
TEST(MoneyBillRules, SaveValues)
{
    TMoneyBill b = bill(171, {{QStringLiteral("0000100003"), 295, QStringLiteral("m1")}, {QString(), 0}, {QStringLiteral("0000100004"), 5}});
    b.Discount = 5;
    b.Prepay = true;
    b.WageYear = 0;
    const auto post = MasterSaveValues(b, QLatin1Char('A'), 77, QStringLiteral("00000"));
    EXPECT_EQ(valueAt(post, 3).toInt(), 0);
    EXPECT_EQ(valueAt(post, 19).toInt(), 3);
    // 295 + 5 from the rows plus the discount of 5; the row without an account adds nothing.
    EXPECT_DOUBLE_EQ(valueAt(post, 35).toDouble(), 305);
    EXPECT_EQ(valueAt(post, 45).toInt(), 1);
    const auto draft = MasterSaveValues(b, QLatin1Char('P'), 77, QStringLiteral("00000"));
    EXPECT_EQ(valueAt(draft, 3).toInt(), 77);
    EXPECT_EQ(valueAt(draft, 19).toInt(), 1);

    // Flattens each row to orientation:account=position 22/position 35/position 37, so one string
    // comparison covers the rows, their order and their values.
    auto describe = [](const QList<TMoneySaveRow>& rows) {
        QStringList out;
        for (const TMoneySaveRow& r : rows)
            out << QStringLiteral("%1:%2=%3/%4/%5")
                       .arg(r.Orientation)
                       .arg(valueAt(r.Values, 4).toString())
                       .arg(valueAt(r.Values, 22).toDouble())
                       .arg(valueAt(r.Values, 35).toDouble())
                       .arg(valueAt(r.Values, 37).toInt());
        return out.join(QLatin1Char(' '));
    };
    // The row without an account is not sent. A post carries the amount in both 22 and 35 with 3
    // in 37; a draft leaves 35 at 0 and puts 1 in 37, except on the discount row, which is the
    // same in both modes.
    EXPECT_EQ(describe(RowSaveValues(b, QLatin1Char('A'))),
              QStringLiteral("1001:0000100003=295/295/3 1001:0000100004=5/5/3 1011:000040000300006=5/5/3"));
    EXPECT_EQ(describe(RowSaveValues(b, QLatin1Char('P'))),
              QStringLiteral("1001:0000100003=295/0/1 1001:0000100004=5/0/1 1011:000040000300006=5/5/3"));
    EXPECT_EQ(valueAt(RowSaveValues(b, QLatin1Char('A'))[0].Values, 29).toString(), QStringLiteral("m1"));

    TMoneyBill expense = bill(174, {{QStringLiteral("000040000300005"), 100}});
    expense.PayingAccount = QStringLiteral("0000100003");
    expense.Discount = 3; // not shown on an expense bill: neither counted nor sent
    // Paid was never set, so the post has no 1010 row, while the draft keeps the chosen account
    // with zero amounts.
    EXPECT_EQ(describe(RowSaveValues(expense, QLatin1Char('A'))), QStringLiteral("1001:000040000300005=100/100/3"));
    EXPECT_EQ(describe(RowSaveValues(expense, QLatin1Char('P'))),
              QStringLiteral("1001:000040000300005=100/0/1 1010:0000100003=0/0/1"));
    // 100 and not 103, as the discount of 3 stays out of the total.
    EXPECT_DOUBLE_EQ(BillTotal(expense), 100);
    b.Discount = 0.000001;
    EXPECT_EQ(describe(RowSaveValues(b, QLatin1Char('A'))), QStringLiteral("1001:0000100003=295/295/3 1001:0000100004=5/5/3"));
}
