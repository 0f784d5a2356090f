/*
 * Voucher decisions made from cell texts and ids alone, without touching a window. One lookup of
 * an account's root gives its direction, and that direction sets the sign of a stored amount, the
 * column it returns to and whether a voucher may book the account. On a post, CheckVoucher has to
 * run before RowSaveValues, because it edits the rows in place and the save takes each client id
 * as it finds it. LeaveCell and LeaveGrid keep a row's ids and texts in step while the user moves
 * about. The only shared state is the set of global account ids, read afresh on each call.
 */
#include "uBill_AccountVoucherRules.h"
#include "uMathPublic.h"
#include "uSysPublic_Business.h"
#include <cmath>

namespace voucher {

namespace {

// Amounts nearer to zero than this count as zero. It also absorbs binary rounding in sums: debits
// of 0.1 and 0.2 balance a credit of 0.3.
constexpr double kTiny = 0.00001;

// Every string starts with the empty string, so without the first test an unset root would claim
// every account.
bool under(const QString& accountId, const QString& root) { return !root.isEmpty() && accountId.startsWith(root); }

// The six roots with their captions and directions, from the account set's ids.
struct Root
{
    // A pointer, not a copy: an id assigned after this table is built is still seen by the lookup.
    const QString* Id;
    const char16_t* Caption;
    int Direction;
};
const Root kRoots[] = {
    {&ACCOUNT_ROOT_CAPITAL_ID, u"资产类", 1}, {&ACCOUNT_ROOT_DEBT_ID, u"负债类", -1}, {&ACCOUNT_ROOT_INCOME_ID, u"收入类", -1},
    {&ACCOUNT_ROOT_OUTLAY_ID, u"支出类", 1},  {&ACCOUNT_ROOT_POWER_ID, u"权益类", -1}, {&ACCOUNT_ROOT_COST_ID, u"成本类", 1},
};

// Returns an entry of the static table, or null when no root matches; callers must test for null.
const Root* rootOf(const QString& accountId)
{
    // The comparison is for equality with the first five characters, so only a root id of exactly
    // that length can match a longer account id.
    const QString head = accountId.left(5);
    for (const Root& r : kRoots)
        if (!r.Id->isEmpty() && head == *r.Id)
            return &r;
    return nullptr;
}

double cellAmount(const QString& text) { return StrToFloatDef0(text.trimmed()); }

} // namespace

QString GetAccountClassName(const QString& accountId)
{
    const Root* r = rootOf(accountId);
    return r ? QString::fromUtf16(r->Caption) : QString();
}

int GetAccountDirection(const QString& accountId)
{
    const Root* r = rootOf(accountId);
    return r ? r->Direction : 0;
}

bool IsClientLinkedAccount(const QString& accountId)
{
    for (const QString* id : {&ACCOUNT_SHOULD_RECEIVE_ID, &ACCOUNT_PAYOUT_ARREAR_ID, &ACCOUNT_PREPARE_PAYOUT_ID, &ACCOUNT_PREPARE_RECEIVE_ID})
        if (under(accountId, *id))
            return true;
    return false;
}

bool IsVoucherAccount(const QString& accountId)
{
    // Must come before the direction test, which gives 0 for an empty id and would refuse it.
    if (accountId.isEmpty())
        return true;
    if (GetAccountDirection(accountId) == 0)
        return false;
    // Matched by prefix, so the accounts below each of these are refused as well.
    for (const QString* id : {&ACCOUNT_STOCK_GOODS_ID, &ACCOUNT_LENDOUT_GOODS_ID, &ACCOUNT_BORROWIN_GOODS_ID, &ACCOUNT_GAIN_MARGIN_ID,
                              &ACCOUNT_ENTRUST_OUT_ID, &ACCOUNT_ENTRUST_IN_ID})
        if (under(accountId, *id))
            return false;
    return true;
}

double SignedAmount(double debit, double credit, const QString& accountId)
{
    // A credit of 100 on a debt account gives -100 here, and times -1 is stored as 100. The same
    // credit on an asset account is stored as -100.
    const double side = std::fabs(debit) < kTiny ? -credit : debit;
    return RoundToKind(3, side * GetAccountDirection(accountId));
}

TShownAmount ShownAmount(double sumTo, const QString& accountId)
{
    // Undoes SignedAmount, as the direction is its own inverse: a stored 100 on a debt account
    // becomes -100 and shows as 100 in the credit column. Zero lands on the credit side.
    const double v = sumTo * GetAccountDirection(accountId);
    return {RoundToKindStr(3, std::fabs(v)), v > 0};
}

QPair<QString, QString> DisplayCells(const QString& accountId, const QString& accountName, const QString& clientName)
{
    // The detail cell therefore means two things: the client on a linked account, the account
    // itself on any other. LeaveCell and LeaveGrid depend on this when they find it blank.
    if (IsClientLinkedAccount(accountId))
        return {accountName, clientName};
    return {GetAccountClassName(accountId), accountName};
}

std::optional<TVoucherRefusal> CheckVoucher(QList<TVoucherRow>& rows, QChar mode, bool dateValid, const QString& personId,
                                            const TVoucherCheckConfig& config)
{
    const bool post = mode == QLatin1Char('A');
    if (!dateValid)
        return TVoucherRefusal{QStringLiteral("输入日期错误！")};
    if (personId.isEmpty() && config.HandlerRequired && post)
        return TVoucherRefusal{QStringLiteral("必须输入经手人!")};
    for (int i = 0; i < rows.size(); ++i)
        if (std::fabs(cellAmount(rows[i].cell(ColDebit))) > kTiny && cellAmount(rows[i].cell(ColCredit)) > kTiny)
            return TVoucherRefusal{QStringLiteral("第 %1 行录入错误, 不能借贷方都有金额!").arg(i + 1), i + 1};
    // A draft needs just one row with an account; its clients, sides and account kinds go
    // unchecked, and its rows are left unchanged.
    if (!post) {
        for (const TVoucherRow& r : rows)
            if (!r.AccountID.isEmpty())
                return std::nullopt;
        return TVoucherRefusal{QStringLiteral("表格无有效数据!")};
    }
    int valid = 0;
    for (int i = 0; i < rows.size(); ++i) {
        // By reference, so clients cleared here reach the caller's list, even when a later row is
        // then refused.
        TVoucherRow& r = rows[i];
        if (r.AccountID.isEmpty()) {
            r.ClientID.clear();
            continue;
        }
        if (IsClientLinkedAccount(r.AccountID)) {
            if (r.ClientID.isEmpty())
                return TVoucherRefusal{QStringLiteral("第 %1 行录入错误,应收应付款必须和单位挂钩！").arg(i + 1), i + 1};
        } else {
            r.ClientID.clear();
        }
        // One side holds a positive amount, on an account whose side can be told.
        const double debit = cellAmount(r.cell(ColDebit)), credit = cellAmount(r.cell(ColCredit));
        // A row with both sides zero fails too, as does a negative amount: debit -50 with no
        // credit is refused.
        const bool oneSide = (std::fabs(debit) < kTiny && credit > kTiny) || (std::fabs(credit) < kTiny && debit > kTiny);
        if (!oneSide || !IsVoucherAccount(r.AccountID))
            return TVoucherRefusal{QStringLiteral("第 %1 行录入错误!").arg(i + 1), i + 1};
        ++valid;
    }
    // IsBalanced is true for a voucher without account rows, so emptiness has to be caught here.
    if (valid == 0)
        return TVoucherRefusal{QStringLiteral("没有有效数据!")};
    return std::nullopt;
}

bool IsBalanced(const QList<TVoucherRow>& rows)
{
    double debit = 0, credit = 0;
    for (const TVoucherRow& r : rows)
        if (!r.AccountID.isEmpty()) {
            // Plain cell amounts are added, without the account direction: a voucher balances by
            // column, not by stored sign.
            debit += cellAmount(r.cell(ColDebit));
            credit += cellAmount(r.cell(ColCredit));
        }
    return std::fabs(debit - credit) <= kTiny;
}

QList<moneybill::TSaveValue> MasterSaveValues(const TVoucherHead& h, QChar mode, int loadedId, const QString& operatorId)
{
    const bool post = mode == QLatin1Char('A');
    // A post stores a new bill, so an interrupted one leaves the draft it came from alone.
    return {{3, post ? 0 : loadedId},
            {4, h.Date},
            {5, h.Number},
            {7, 181},
            {8, h.Summary},
            {9, h.Memo},
            {11, h.PersonID},
            {14, QStringLiteral("1")},
            {15, QStringLiteral("checke")},
            {17, QStringLiteral("accounte")},
            {18, operatorId},
            {19, post ? 3 : 1},
            {20, QStringLiteral("F")},
            {48, h.MemoOne},
            {51, h.ShopID},
            {52, h.NumberPrefix},
            {53, h.NetPayNumber}};
}

QList<moneybill::TSaveValue> RowSaveValues(const TVoucherHead& h, const TVoucherRow& r, QChar mode)
{
    const bool post = mode == QLatin1Char('A');
    // An account under no root has direction 0, so its amount comes out as 0 whatever the cells
    // hold.
    const double amount = SignedAmount(cellAmount(r.cell(ColDebit)), cellAmount(r.cell(ColCredit)), r.AccountID);
    return {{4, r.AccountID},
            {5, r.ClientID},
            {6, h.PersonID},
            {22, amount},
            {29, r.cell(ColSummary)},
            {30, h.Date},
            {31, 1001},
            {32, 0},
            {35, post ? amount : 0.0},
            {37, post ? 3 : 1},
            {38, 181},
            {42, 1}};
}

namespace {

// Clears both ids and the cells from fromCol to the credit column. Starting at ColGeneral keeps
// the summary; the number column is outside both ranges in use.
void dropAccount(TVoucherRow& row, int fromCol)
{
    row.AccountID.clear();
    row.ClientID.clear();
    for (int c = fromCol; c <= ColCredit; ++c)
        row.cell(c).clear();
}

} // namespace

void LeaveCell(TVoucherRow& row, int col, int r, int newCol, int newR, const QString& remembered, bool generalHidden)
{
    // 1. Nothing but the summary goes into a row without an account, and the summary only when
    //    the user moves on into the account column.
    if (col != ColNo && row.AccountID.isEmpty() && !(col == ColSummary && newCol == ColGeneral && newR == r))
        row.cell(col).clear();
    // 2. An account cell left: a row without a usable account is emptied, a typed name without a
    //    pick is undone.
    if (col == ColGeneral || col == ColDetail) {
        // With the general column hidden its blank cell says nothing about the account, so only
        // the missing id counts then.
        if (row.AccountID.isEmpty() || (row.cell(ColGeneral).trimmed().isEmpty() && !generalHidden)) {
            dropAccount(row, ColSummary);
        } else if (row.cell(ColDetail).trimmed().isEmpty()) {
            // A blank detail cell on a linked account removes just the client and keeps account
            // and amounts; on any other account it removes the account, and the row goes with it.
            if (IsClientLinkedAccount(row.AccountID)) {
                row.ClientID.clear();
                row.cell(ColDetail).clear();
            } else {
                dropAccount(row, ColSummary);
            }
        } else if (!(generalHidden && col == ColDetail)) {
            // The ids still belong to the last pick, so the text goes back to match them.
            row.cell(col) = remembered;
        }
    }
    // 3. Both sides filled: the side just typed wins.
    if (cellAmount(row.cell(ColDebit)) > 0 && cellAmount(row.cell(ColCredit)) > 0) {
        // If the cell left is neither amount column, both amounts stay, and CheckVoucher refuses
        // the row.
        if (col == ColDebit)
            row.cell(ColCredit).clear();
        else if (col == ColCredit)
            row.cell(ColDebit).clear();
    }
}

void LeaveGrid(TVoucherRow& row, int col, const QString& remembered, bool generalHidden)
{
    // Unlike LeaveCell, no exception for the summary: there is no move into the account column to
    // wait for.
    if (row.AccountID.isEmpty() && col != ColNo)
        row.cell(col).clear();
    if (col != ColGeneral && col != ColDetail)
        return;
    if (!row.AccountID.isEmpty() && (!row.cell(ColGeneral).trimmed().isEmpty() || generalHidden)) {
        if (!row.cell(ColDetail).trimmed().isEmpty()) {
            row.cell(col) = remembered;
        } else if (IsClientLinkedAccount(row.AccountID)) {
            row.ClientID.clear();
        } else {
            // From ColGeneral, so a summary already typed survives here, while LeaveCell drops it.
            dropAccount(row, ColGeneral);
        }
        return;
    }
    dropAccount(row, ColGeneral);
}

bool EnterOpensPicker(const QString& cellText, const QString& remembered)
{
    // Only the blank test trims; an added space makes the text differ from the remembered one, and
    // the answer is then false.
    return cellText.trimmed().isEmpty() || cellText == remembered;
}

} // namespace voucher
