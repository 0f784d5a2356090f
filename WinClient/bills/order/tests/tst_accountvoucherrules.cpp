// The accounting voucher's rules without a window: the six roots' captions and directions, the
// accounts a voucher may book, the stored amount and how it shows again, the checks in their
// order with the edge cases of the save, the balance rule, the save values, and the leave rules
// of the grid as a table of cell states.
#include "uBill_AccountVoucherRules.h"
#include "uSysPublic_Business.h"
#include <gtest/gtest.h>

using namespace voucher;

namespace {

// A row from its cells: summary, general, detail, debit, credit, and its ids.
TVoucherRow row(const char* summary, const char* general, const char* detail, const char* debit, const char* credit,
                const char* account = "", const char* client = "")
{
    // The cells are UTF-8 because the captions are Chinese; cell() hands out a reference, so it
    // can be assigned to. No rule is applied here, which lets the tests build rows that break one.
    TVoucherRow r;
    r.cell(ColSummary) = QString::fromUtf8(summary);
    r.cell(ColGeneral) = QString::fromUtf8(general);
    r.cell(ColDetail) = QString::fromUtf8(detail);
    r.cell(ColDebit) = QString::fromUtf8(debit);
    r.cell(ColCredit) = QString::fromUtf8(credit);
    r.AccountID = QString::fromUtf8(account);
    r.ClientID = QString::fromUtf8(client);
    return r;
}

// Writes the whole row as one text: the five cells, then # with the account and / with the client.
// An emptied row reads "||||#/", so a forgotten id shows as clearly as a forgotten cell.
QString cells(const TVoucherRow& r)
{
    QStringList out;
    for (int c = ColSummary; c < ColCount; ++c)
        out << r.cell(c);
    return out.join(QLatin1Char('|')) + QLatin1Char('#') + r.AccountID + QLatin1Char('/') + r.ClientID;
}

} // namespace

TEST(AccountVoucherRules, RootsCaptionsDirectionsAndTheAccountsAVoucherMayBook)
{
    // The account ids the rules compare with are shared state. Resetting them at the start of each
    // test keeps the result independent of which test ran before.
    ResetAccountIDs();
    // A direction of 1 means a debit raises the account, -1 that a credit does, and 0 that it lies
    // under no root. The empty id is the odd case: it has no caption and no direction, yet counts
    // as allowed. 000010000801 shows that an account below a barred one, here 0000100008, is
    // barred as well.
    const struct
    {
        const char* account;
        const char* caption;
        int direction;
        bool voucher;
        bool linked;
    } cases[] = {
        {"0000100003", "资产类", 1, true, false},     {"0000200006", "负债类", -1, true, false},
        {"000030000300003", "收入类", -1, true, false}, {"000040000300005", "支出类", 1, true, false},
        {"0000500001", "权益类", -1, true, false},    {"0000600001", "成本类", 1, true, false},
        {"0000700001", "", 0, false, false},          {"9", "", 0, false, false},
        {"", "", 0, true, false},                     {"0000100001", "资产类", 1, false, false},
        {"0000100006", "资产类", 1, false, false},    {"0000200002", "负债类", -1, false, false},
        {"0000500002", "权益类", -1, false, false},   {"0000100008", "资产类", 1, false, false},
        {"0000200003", "负债类", -1, false, false},   {"000010000801", "资产类", 1, false, false},
        {"0000100005", "资产类", 1, true, true},      {"0000200001", "负债类", -1, true, true},
        {"0000100011", "资产类", 1, true, true},      {"0000200007", "负债类", -1, true, true},
        {"0000100009", "资产类", 1, true, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.account);
        const QString id = QString::fromLatin1(k.account);
        EXPECT_EQ(GetAccountClassName(id), QString::fromUtf8(k.caption));
        EXPECT_EQ(GetAccountDirection(id), k.direction);
        EXPECT_EQ(IsVoucherAccount(id), k.voucher);
        EXPECT_EQ(IsClientLinkedAccount(id), k.linked);
    }
}

TEST(AccountVoucherRules, TheStoredAmountAndHowItShowsAgain)
{
    ResetAccountIDs();
    // Each case goes there and back: a debit and a credit become one signed amount, which is then
    // turned into a text and a side again.
    const struct
    {
        double debit, credit;
        const char* account;
        double stored;
        const char* shown;
        bool debitSide;
    } cases[] = {
        {100, 0, "0000100003", 100, "100", true},      // a debit on an asset raises it
        {0, 80, "0000100003", -80, "80", false},       // a credit lowers it
        {50, 0, "0000200001", -50, "50", true},        // a debit on a debt lowers it
        {0, 30, "000030000300003", 30, "30", false},   // a credit on income raises it
        {0.000001, 12.5, "0000100003", -12.5, "12.5", false}, // a debit below the tolerance counts as none
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.account);
        const QString id = QString::fromLatin1(k.account);
        // The amount is debit less credit, times the account's direction. 50 debited on
        // 0000200001, direction -1, gives -50; read back with the same direction it is a debit of
        // 50 once more.
        const double stored = SignedAmount(k.debit, k.credit, id);
        EXPECT_DOUBLE_EQ(stored, k.stored);
        const TShownAmount s = ShownAmount(stored, id);
        EXPECT_EQ(s.Text, QLatin1String(k.shown));
        EXPECT_EQ(s.Debit, k.debitSide);
        // A red copy's line, stored negated, shows on the other side.
        EXPECT_EQ(ShownAmount(-stored, id).Debit, !k.debitSide);
    }
    // An account under no root has no side: nothing is stored for it.
    EXPECT_DOUBLE_EQ(SignedAmount(10, 0, QStringLiteral("0000700001")), 0);
}

TEST(AccountVoucherRules, ChecksInTheirOrder)
{
    ResetAccountIDs();
    // Mode 'A' posts and 'P' keeps a draft. Several cases break more than one rule, and the
    // message expected shows which check comes first: the date, the handler, both sides in any
    // row, a voucher without usable rows, then the rows one by one.
    const struct
    {
        const char* what;
        QList<TVoucherRow> rows;
        char mode;
        bool dateValid;
        const char* person;
        bool handlerRequired;
        const char* refusal; // "" accepted
    } cases[] = {
        {"100 against 99.99 passes the checks", {row("", "资产类", "现金", "100", "", "0000100003"), row("", "资产类", "银行存款", "", "99.99", "0000100004")},
         'A', true, "", false, ""},
        {"an invalid date first", {row("", "", "", "5", "5")}, 'A', false, "", true, "输入日期错误！"},
        {"the handler on a post", {}, 'A', true, "", true, "必须输入经手人!"},
        {"the handler not on a draft", {row("", "资产类", "现金", "5", "", "0000100003")}, 'P', true, "", true, ""},
        {"both sides on row 2, without account, before any row check",
         {row("", "", "", "-5", "", "0000100005"), row("", "", "", "5", "5")}, 'A', true, "E1", false,
         "第 2 行录入错误, 不能借贷方都有金额!"},
        {"a draft of nothing", {row("x", "", "", "", "")}, 'P', true, "", false, "表格无有效数据!"},
        {"a post of nothing", {row("x", "", "", "", "")}, 'A', true, "", false, "没有有效数据!"},
        {"a receivable without client on a post", {row("", "应收账款", "", "30", "", "0000100005")}, 'A', true, "", false,
         "第 1 行录入错误,应收应付款必须和单位挂钩！"},
        {"a receivable without client kept as a draft", {row("", "应收账款", "", "30", "", "0000100005")}, 'P', true, "", false, ""},
        {"a negative debit", {row("", "资产类", "现金", "-10", "", "0000100003")}, 'A', true, "", false, "第 1 行录入错误!"},
        {"neither amount", {row("", "资产类", "现金", "", "", "0000100003")}, 'A', true, "", false, "第 1 行录入错误!"},
        {"an account under no root", {row("", "", "x", "10", "", "0000700001")}, 'A', true, "", false, "第 1 行录入错误!"},
        {"a consigned-out row loaded", {row("", "资产类", "委托代销", "10", "", "0000100008")}, 'A', true, "", false, "第 1 行录入错误!"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Works on a copy because CheckVoucher takes the rows to change them: a post may clear a
        // client.
        QList<TVoucherRow> rows = k.rows;
        // An empty result means accepted. The balance is not part of these checks, which is why
        // 100 against 99.99 passes here.
        const auto r = CheckVoucher(rows, QLatin1Char(k.mode), k.dateValid, QString::fromLatin1(k.person), {k.handlerRequired});
        EXPECT_EQ(r ? r->Message : QString(), QString::fromUtf8(k.refusal));
    }
    // A post drops the client of a row whose account takes none, and keeps a partner's.
    QList<TVoucherRow> rows{row("", "资产类", "现金", "10", "", "0000100003", "C1"), row("", "应收账款", "C", "", "10", "0000100005", "C1")};
    // False stands for "no refusal". Both rows carry C1, but only the receivable may keep it.
    EXPECT_FALSE(CheckVoucher(rows, QLatin1Char('A'), true, QString(), {}));
    EXPECT_TRUE(rows[0].ClientID.isEmpty());
    EXPECT_EQ(rows[1].ClientID, QStringLiteral("C1"));
}

TEST(AccountVoucherRules, BalanceAndSaveValues)
{
    ResetAccountIDs();
    EXPECT_FALSE(IsBalanced({row("", "", "", "100", "", "0000100003"), row("", "", "", "", "99.99", "0000100004")}));
    // 50 and 30 debited meet 80 credited. The row with 999 has no account and would upset the
    // balance if it were counted.
    EXPECT_TRUE(IsBalanced({row("", "", "", "50", "", "000040000300005"), row("", "", "", "30", "", "0000100005", "C"),
                            row("", "", "", "", "80", "0000100003"), row("", "", "", "999", "", "")}))
        << "rows without account do not count";
    const TVoucherHead h{QStringLiteral("2024-03-05"), QStringLiteral("N1"), QStringLiteral("sum"), QStringLiteral("memo"),
                         QStringLiteral("one"), QStringLiteral("E1"), QStringLiteral("S"), QStringLiteral("P"), QString()};
    // The save values are a list of positions with values, so they are looked up by position and
    // not by index. A position that is not in the list gives an invalid QVariant.
    auto at = [](const QList<moneybill::TSaveValue>& v, int pos) {
        for (const auto& x : v)
            if (x.Position == pos)
                return x.Value;
        return QVariant();
    };
    // A post stores a new bill; a draft replaces the one it was loaded from.
    EXPECT_EQ(at(MasterSaveValues(h, QLatin1Char('A'), 77, QStringLiteral("00000")), 3).toInt(), 0);
    EXPECT_EQ(at(MasterSaveValues(h, QLatin1Char('P'), 77, QStringLiteral("00000")), 3).toInt(), 77);
    // Position 19 tells the kinds of save apart: 3 for a post, 1 for a draft. On the rows position
    // 37 carries the same 3 for a post.
    EXPECT_EQ(at(MasterSaveValues(h, QLatin1Char('A'), 77, QStringLiteral("00000")), 19).toInt(), 3);
    EXPECT_EQ(at(MasterSaveValues(h, QLatin1Char('P'), 77, QStringLiteral("00000")), 19).toInt(), 1);
    // A credit of 40 on a debt, direction -1, is stored as +40. Position 22 holds that for a post,
    // while position 35 repeats it for a post and stays 0 for a draft.
    const TVoucherRow credit = row("line", "负债类", "应付", "", "40", "0000200006");
    EXPECT_DOUBLE_EQ(at(RowSaveValues(h, credit, QLatin1Char('A')), 22).toDouble(), 40);
    EXPECT_DOUBLE_EQ(at(RowSaveValues(h, credit, QLatin1Char('A')), 35).toDouble(), 40);
    EXPECT_DOUBLE_EQ(at(RowSaveValues(h, credit, QLatin1Char('P')), 35).toDouble(), 0);
    EXPECT_EQ(at(RowSaveValues(h, credit, QLatin1Char('P')), 29).toString(), QStringLiteral("line"));
    EXPECT_EQ(at(RowSaveValues(h, credit, QLatin1Char('A')), 37).toInt(), 3);
}

TEST(AccountVoucherRules, LeaveRulesAsCellStates)
{
    ResetAccountIDs();
    // The row being left is row 1 in all cases, so newRow 2 means moving down. `remembered` is the
    // text the cell had when it was entered; a name that differs from it was typed without a pick
    // and is put back.
    const struct
    {
        const char* what;
        TVoucherRow before;
        int col, newCol, newRow;
        const char* remembered;
        bool generalHidden;
        const char* after;
    } cases[] = {
        {"a summary kept moving into the account column", row("s", "", "", "", ""), ColSummary, ColGeneral, 1, "", false, "s||||#/"},
        {"a summary dropped moving elsewhere", row("s", "", "", "", ""), ColSummary, ColDebit, 1, "", false, "||||#/"},
        {"a summary dropped moving down", row("s", "", "", "", ""), ColSummary, ColGeneral, 2, "", false, "||||#/"},
        {"an amount typed without account is dropped", row("", "", "", "5", ""), ColDebit, ColCredit, 1, "", false, "||||#/"},
        {"a typed account name without a pick is undone", row("s", "现", "现金", "5", "", "0000100003"), ColGeneral, ColDetail, 1, "资产类",
         false, "s|资产类|现金|5|#0000100003/"},
        {"the general cell blanked drops the account", row("s", "", "现金", "5", "", "0000100003"), ColGeneral, ColDetail, 1, "资产类",
         false, "||||#/"},
        {"a blank detail drops a plain account", row("s", "资产类", "", "5", "", "0000100003"), ColDetail, ColDebit, 1, "现金", false,
         "||||#/"},
        {"a blank detail drops only a partner's client", row("s", "应收账款", "", "5", "", "0000100005", "C"), ColDetail, ColDebit, 1,
         "C", false, "s|应收账款||5|#0000100005/"},
        {"hidden general: the detail carries the account", row("s", "", "现金", "5", "", "0000100003"), ColDetail, ColDebit, 1, "x", true,
         "s||现金|5|#0000100003/"},
        {"a debit typed over a credit empties the credit", row("", "资产类", "现金", "7", "3", "0000100003"), ColDebit, ColSummary, 2,
         "", false, "|资产类|现金|7|#0000100003/"},
        {"a credit typed over a debit empties the debit", row("", "资产类", "现金", "7", "3", "0000100003"), ColCredit, ColSummary, 2,
         "", false, "|资产类|现金||3#0000100003/"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // LeaveCell changes the row in place, so the table's row is copied first.
        TVoucherRow r = k.before;
        LeaveCell(r, k.col, 1, k.newCol, k.newRow, QString::fromUtf8(k.remembered), k.generalHidden);
        EXPECT_EQ(cells(r), QString::fromUtf8(k.after));
    }
    // Leaving the grid with the general column hidden keeps the account though column 2 is blank.
    TVoucherRow r = row("s", "", "现金", "5", "", "0000100003");
    // The remembered text equals the cell's, so nothing counts as typed and only the blank general
    // column could cost the row its account.
    LeaveGrid(r, ColDetail, QStringLiteral("现金"), true);
    EXPECT_EQ(cells(r), QStringLiteral("s||现金|5|#0000100003/"));
    // Leaving it from a blank detail drops a plain account but keeps the summary.
    r = row("s", "资产类", "", "5", "", "0000100003");
    // Here LeaveGrid and LeaveCell differ: with the same blank detail, moving to another cell
    // empties the row including its summary, while leaving the grid keeps "s".
    LeaveGrid(r, ColDetail, QString(), false);
    EXPECT_EQ(cells(r), QStringLiteral("s||||#/"));
    // Enter opens the picker on a blank or unchanged cell, and searches a changed one.
    EXPECT_TRUE(EnterOpensPicker(QString(), QStringLiteral("x")));
    // The second argument is the text remembered from entering the cell. 银 against 现金 is a change,
    // so Enter searches for 银 instead of opening the full picker.
    EXPECT_TRUE(EnterOpensPicker(QStringLiteral("现金"), QStringLiteral("现金")));
    EXPECT_FALSE(EnterOpensPicker(QStringLiteral("银"), QStringLiteral("现金")));
}
