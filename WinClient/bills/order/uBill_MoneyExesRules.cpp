/*
 * Holds the fixed table of bill types and the decisions taken from it: how cells and stored lines
 * become amounts, what a bill totals, whether it may be stored, and which values a save sends.
 * Most functions start from the table row that MoneyBillTypeOf finds and branch on its flags, not
 * on the type number. CheckMoneyBill and MasterSaveValues share BillTotal, so the total that was
 * checked is also the one sent. Apart from the table, built once, no state is kept; a caller
 * passes the same bill first to the check and then to the two value builders.
 */
#include "uBill_MoneyExesRules.h"
#include "BillTypes.h"
#include "uMathPublic.h"
#include "uSysPublic_Business.h"
#include <QVariant>
#include <algorithm>
#include <cmath>

namespace moneybill {

namespace {

// Tolerance for sums of doubles: an amount or difference up to this size counts as zero.
constexpr double kTiny = 0.00001;

// Rows hold the addresses of the account-id globals, not their text, so a value assigned to a
// global later is seen through the table.
QList<TMoneyBillType> buildTypes()
{
    // Receipts and payments: the settlement panel, the prepay box and the payment menu.
    auto settled = [](int type, const char16_t* caption, const char16_t* party, bool receiving) {
        // Positional initialisation follows the field order of TMoneyBillType; a field inserted
        // among its first eight would shift these values.
        TMoneyBillType t{type, caption, HeadParty, &ACCOUNT_CASH_BANK_ID, party, u"账户编号", u"账户名称", u"金额"};
        t.Settle = true;
        t.ArApCaption = receiving ? u"应收金额" : u"应付金额";
        t.PrepareCaption = receiving ? u"预收款单" : u"预付款单";
        t.ReceiveCaption = receiving ? u"应收款" : u"应付款";
        t.PreReceiveCaption = receiving ? u"预收款" : u"预付款";
        t.BalanceMode = true;
        t.WebPay = true;
        return t;
    };
    auto receipt = [&](int type, const char16_t* caption, const char16_t* party) { return settled(type, caption, party, true); };
    auto payment = [&](int type, const char16_t* caption, const char16_t* party) { return settled(type, caption, party, false); };
    // Leaves every flag at its default of false, so a type built here has no settlement, discount
    // or payment menu unless the flag is set afterwards.
    auto plain = [](int type, const char16_t* caption, int kind, const QString* root, const char16_t* party, const char16_t* c1,
                    const char16_t* c2, const char16_t* c3, const char16_t* payAccount = u"", const char16_t* payAmount = u"") {
        TMoneyBillType t{type, caption, kind, root, party, c1, c2, c3};
        t.PayAccountCaption = payAccount;
        t.PayAmountCaption = payAmount;
        return t;
    };
    QList<TMoneyBillType> all;
    all << receipt(171, u"收 款 单", u"付款单位") << payment(172, u"付 款 单", u"收款单位");
    all << plain(173, u"现 金 费 用 单", HeadNone, &ACCOUNT_EXPENSE_SUM_ID, u"", u"费用编号", u"费用名称", u"金额");
    // One variable is reused for the special rows. Each assignment replaces the whole value, so
    // flags set for one type (StaffHint of 178, say) do not leak into the next.
    TMoneyBillType t = plain(174, u"一 般 费 用 单", HeadPartyAndPay, &ACCOUNT_EXPENSE_SUM_ID, u"往来单位", u"费用编号", u"费用名称",
                             u"金额", u"付款账户", u"实付金额");
    t.ReceiveCaption = u"应付款";
    t.PreReceiveCaption = u"预付款";
    all << t;
    t = plain(175, u"其 它 收 入", HeadPartyAndPay, &ACCOUNT_OTHER_INCOME_ID, u"付款单位", u"收入编号", u"收入名称", u"收入金额",
              u"收款账户", u"实收金额");
    t.ReceiveCaption = u"应收款";
    t.PreReceiveCaption = u"预收款";
    all << t;
    all << plain(176, u"银行存取款单", HeadPay, &ACCOUNT_CASH_BANK_ID, u"", u"账户编号", u"账户名称", u"收款金额", u"付款账户",
                 u"实付金额");
    t = plain(177, u"职员借款单", HeadParty, &ACCOUNT_CASH_BANK_ID, u"借款职员", u"账户编号", u"账户名称", u"金额");
    t.ArApCaption = u"应付金额";
    t.StaffHint = true;
    t.ReceiveCaption = u"应付款";
    t.PreReceiveCaption = u"预付款";
    all << t;
    t = plain(178, u"职员还款单", HeadParty, &ACCOUNT_CASH_BANK_ID, u"还款职员", u"账户编号", u"账户名称", u"金额");
    t.ArApCaption = u"应收金额";
    t.StaffHint = true;
    t.ReceiveCaption = u"应收款";
    t.PreReceiveCaption = u"预收款";
    all << t;
    // Starts as a full receipt, so it keeps the settlement, the discount and the payment menu, and
    // loses only the choice of balance mode.
    t = receipt(180, u"代收货款单", u"付款单位");
    t.Freight = true;
    t.BalanceMode = false;
    all << t;
    all << plain(182, u"固 定 资 产 购 置", HeadPartyAndPay, &ACCOUNT_FIXED_ASSET_ID, u"供货单位", u"编号", u"名称", u"金额", u"付款账户",
                 u"实付金额");
    all << plain(183, u"固 定 资 产 变 卖", HeadPartyAndPay, &ACCOUNT_FIXED_ASSET_ID, u"收购单位", u"编号", u"名称", u"金额", u"收款账户",
                 u"实收金额");
    all << plain(184, u"固 定 资 产 折 旧", HeadNone, &ACCOUNT_FIXED_ASSET_ID, u"", u"编号", u"名称", u"折旧金额");
    all << plain(185, u"待 摊 费 用 发 生", HeadNone, &ACCOUNT_CASH_BANK_ID, u"", u"账户编号", u"账户名称", u"支款金额");
    all << plain(186, u"待 摊 费 用 摊 销", HeadNone, &ACCOUNT_EXPENSE_SUM_ID, u"", u"费用编号", u"摊销费名称", u"金额");
    all << plain(187, u"调 账-应 收 款 增 加", HeadParty, &ACCOUNT_ROOT_INCOME_ID, u"往来单位", u"收入编号", u"收入名称", u"增加金额");
    all << plain(188, u"调 账-应 收 款 减 少", HeadParty, &ACCOUNT_ROOT_OUTLAY_ID, u"往来单位", u"费用编号", u"费用名称", u"减少金额");
    all << plain(189, u"调 账-应 付 款 增 加", HeadParty, &ACCOUNT_ROOT_OUTLAY_ID, u"往来单位", u"费用编号", u"费用名称", u"增加金额");
    all << plain(190, u"调 账-应 付 款 减 少", HeadParty, &ACCOUNT_ROOT_INCOME_ID, u"往来单位", u"收入编号", u"收入名称", u"减少金额");
    all << plain(191, u"调 账-资 金 增 加", HeadPay, &ACCOUNT_OTHER_INCOME_ID, u"", u"收入编号", u"收入名称", u"金额", u"收款账户",
                 u"实收金额");
    all << plain(192, u"调 账-资 金 减 少", HeadPay, &ACCOUNT_EXPENSE_SUM_ID, u"", u"费用编号", u"费用名称", u"金额", u"付款账户",
                 u"实付金额");
    // The Wage flag is what switches on the wage checks in CheckMoneyBill; 194 below deals with
    // wages too but has no such flag and skips them.
    t = plain(193, u"支付工资单", HeadPay, &ACCOUNT_ROOT_DEBT_ID, u"", u"科目编号", u"科目名称", u"支付金额", u"付款账户", u"实付金额");
    t.Wage = true;
    all << t;
    t = plain(194, u"工资费用分配", HeadPay, &ACCOUNT_EXPENSE_SUM_ID, u"", u"费用编号", u"费用名称", u"金额", u"工资账户", u"工资金额");
    t.FixedWageAccount = true;
    all << t;
    all << payment(228, u"配送付款单", u"付款门店") << receipt(229, u"配送收款单", u"付款门店");
    return all;
}

} // namespace

const QList<TMoneyBillType>& MoneyBillTypes()
{
    // Built on the first call and kept until the program ends, which keeps the pointers given out
    // by MoneyBillTypeOf valid.
    static const QList<TMoneyBillType> all = buildTypes();
    return all;
}

// The result points into the shared table: callers may keep it but must not delete it, and must
// test it for null.
const TMoneyBillType* MoneyBillTypeOf(int billType)
{
    const QList<TMoneyBillType>& all = MoneyBillTypes();
    const auto it = std::find_if(all.begin(), all.end(), [billType](const TMoneyBillType& t) { return t.BillType == billType; });
    return it == all.end() ? nullptr : &*it;
}

double PostedRowAmount(int billType, int orientation, const QString& accountId, double sumTo)
{
    // A side of 0 counts as 1, otherwise the amount would be wiped out. With side -1 and direction
    // 1, a stored SumTo of -50 reads back as 50.
    const int side = billtypes::EntrySide(billType, orientation);
    return RoundToKind(3, sumTo * (side == 0 ? 1 : side) * billtypes::AccountDirection(accountId));
}

bool KeepsNonPositiveAmounts(int billType)
{
    // These are the types with Settle set plus the staff bills 177 and 178. The list is separate
    // from the table, so a new type that allows negative rows must be added here as well.
    return billType == 171 || billType == 172 || billType == 177 || billType == 178 || billType == 180 || billType == 228
        || billType == 229;
}

std::optional<double> AmountOfCell(int billType, const QString& cell)
{
    // Tested before the value, so a blank cell stays empty even on a type that would keep a 0.
    if (cell.trimmed().isEmpty())
        return std::nullopt;
    const double v = RoundToKind(3, CalcExpression(cell));
    // A value of -5 is kept on type 171 but empties the cell on type 173.
    if (v >= kTiny || KeepsNonPositiveAmounts(billType))
        return v;
    return std::nullopt;
}

double BillTotal(const TMoneyBill& b)
{
    double sum = 0;
    for (const TMoneyRow& r : b.Rows)
        sum += r.Amount;
    // A discount left in the bill of a type without settlement is ignored. On a receipt, rows of
    // 100 and 50 with a discount of 10 give 160.
    const TMoneyBillType* t = MoneyBillTypeOf(b.BillType);
    if (t && t->Settle)
        sum += b.Discount;
    return RoundToKind(3, sum);
}

// The first refusal found is returned, so the order of the tests decides which message the user
// sees. A draft skips the party, handler, department and row amount tests, but not the wage and
// paid amount tests.
std::optional<TMoneyRefusal> CheckMoneyBill(const TMoneyBill& b, QChar mode, const TMoneyCheckConfig& config)
{
    const TMoneyBillType* t = MoneyBillTypeOf(b.BillType);
    if (!t)
        return TMoneyRefusal{QStringLiteral("没有有效数据!"), QString()};
    const bool post = mode == QLatin1Char('A');
    if (post) {
        // Type 174 may be posted without a party; the comparison of rows and paid amount further
        // down then applies to it.
        if (t->ShowsParty() && b.PartyID.trimmed().isEmpty() && b.BillType != 174)
            return TMoneyRefusal{QStringLiteral("必须输入往来单位!"), QStringLiteral("object_edit")};
        if (b.PersonID.trimmed().isEmpty() && config.HandlerRequired)
            return TMoneyRefusal{QStringLiteral("必须输入经手人!"), QStringLiteral("person_edit")};
        if (b.DepartmentID.trimmed().isEmpty() && config.DepartmentRequired)
            return TMoneyRefusal{QStringLiteral("必须输入部门!"), QStringLiteral("project_edit")};
    }
    const double total = BillTotal(b);
    // Runs for drafts too. With month wages of 5000 and rows of 3000, paying 3000 passes; paying
    // 3500 is refused against the rows, and rows of 5200 against the month.
    if (t->Wage) {
        if (b.WageTotal <= 0)
            return TMoneyRefusal{QStringLiteral("没有可支付的工资，请确定是否录入了当月的工资！"), QString()};
        if (b.PayingAccount.trimmed().isEmpty())
            return TMoneyRefusal{QStringLiteral("必须选择付款账户！"), QStringLiteral("account_edit")};
        if (b.Paid == 0 || b.Paid > total)
            return TMoneyRefusal{QStringLiteral("付款金额不能为零或付款金额必需等于表格中的合计金额！"), QStringLiteral("money_edit")};
        if (total > b.WageTotal)
            return TMoneyRefusal{QStringLiteral("表格中的合计金额不能大于当月工资总额！\r\n当月工资总额为：") + RoundToKindStr(3, b.WageTotal),
                                 QStringLiteral("MainGrid")};
    }
    // Also catches a negative wage payment, which passes the zero and upper limit tests above.
    if (b.Paid < 0)
        return TMoneyRefusal{QStringLiteral("收付款金额不允许为负数!"), QString()};
    // Without a party there is nobody to carry a difference, so rows of 60 and 40 need a paid
    // amount of 100; with a party, 80 would pass. Settlement types show no paying account, so the
    // discount plays no part here.
    if (b.PartyID.trimmed().isEmpty() && t->ShowsPayingAccount()) {
        double rows = 0;
        for (const TMoneyRow& r : b.Rows)
            rows += r.Amount;
        if (std::fabs(rows - b.Paid) > kTiny)
            return TMoneyRefusal{QStringLiteral("付（收）款金额与应付（收）款总金额不等，请修正！"), QString()};
    }
    const bool anyAccount = std::any_of(b.Rows.begin(), b.Rows.end(), [](const TMoneyRow& r) { return !r.AccountID.isEmpty(); });
    // A draft needs one row with an account and may leave its amount unfinished.
    if (!post)
        return anyAccount ? std::nullopt : std::optional(TMoneyRefusal{QStringLiteral("表格无有效数据!"), QString()});
    // Free rows are skipped but still counted, so the number in the message is the row's place in
    // the grid.
    for (qsizetype i = 0; i < b.Rows.size(); ++i) {
        const TMoneyRow& r = b.Rows[i];
        if (r.AccountID.isEmpty())
            continue;
        // Types that keep negative amounts refuse only an exact 0.
        if (KeepsNonPositiveAmounts(b.BillType) ? r.Amount == 0 : r.Amount <= 0)
            return TMoneyRefusal{QStringLiteral("第 %1 行录入错误!").arg(i + 1), QStringLiteral("MainGrid")};
    }
    if (!anyAccount)
        return TMoneyRefusal{QStringLiteral("没有有效数据!"), QString()};
    return std::nullopt;
}

QList<TSaveValue> MasterSaveValues(const TMoneyBill& b, QChar mode, int replaceId, const QString& operatorId)
{
    const bool post = mode == QLatin1Char('A');
    // The replaced bill's id goes out only with a draft; a post sends 0 whatever replaceId holds.
    // Positions not listed are left to the caller, so a value moved to another position must not
    // collide with one filled there.
    return {
        {3, post ? 0 : replaceId},
        {4, b.Date},
        {5, b.Number},
        {7, b.BillType},
        {8, b.Summary},
        {9, b.Memo},
        {10, b.PartyID},
        {11, b.PersonID},
        {12, QString()},
        {13, QString()},
        {14, QStringLiteral("1")},
        {18, operatorId},
        {19, post ? 3 : 1},
        {20, QStringLiteral("F")},
        {23, QString()},
        {24, b.SettleByWare ? 1 : 0},
        {25, b.DepartmentID},
        {26, b.WageYear},
        {29, b.WageMonth},
        {31, QString()},
        {35, BillTotal(b)},
        {36, b.FreightID},
        {45, b.Prepay ? 1 : 0},
        {46, 0},
        {47, 0},
        {48, b.MemoOne},
        {51, b.ShopID},
        {52, b.NumberPrefix},
        {53, b.NetPayNumber},
    };
}

QList<TMoneySaveRow> RowSaveValues(const TMoneyBill& b, QChar mode)
{
    const bool post = mode == QLatin1Char('A');
    // The orientation is stored twice, as the struct's field and at position 31, and both come
    // from the one argument so that they agree.
    auto row = [&](int orientation, const QString& account, double amount, const QString& memo, double discountSumTo, int state) {
        return TMoneySaveRow{orientation,
                             {{4, account},
                              {5, b.PartyID},
                              {6, b.PersonID},
                              {22, amount},
                              {29, memo},
                              {30, b.Date},
                              {31, orientation},
                              {32, 0},
                              {35, discountSumTo},
                              {36, QString()},
                              {37, state},
                              {38, b.BillType},
                              {41, QString()},
                              {42, 1},
                              {59, b.DepartmentID}}};
    };
    QList<TMoneySaveRow> out;
    // Free rows are dropped, so places shift: with the first and third rows filled, the third
    // becomes the second entry. Do not use a grid row number as an index into the result.
    for (const TMoneyRow& r : b.Rows)
        if (!r.AccountID.isEmpty()) {
            const double amount = RoundToKind(3, r.Amount);
            out << row(1001, r.AccountID, amount, r.Memo, post ? amount : 0, post ? 3 : 1);
        }
    // A draft keeps the chosen paying account even when nothing is paid yet; a post leaves the row
    // out unless the amount exceeds the tolerance.
    if (!b.PayingAccount.isEmpty() && (!post || b.Paid > kTiny))
        out << row(1010, b.PayingAccount, b.Paid, QString(), post ? b.Paid : 0, post ? 3 : 1);
    const TMoneyBillType* t = MoneyBillTypeOf(b.BillType);
    const double discount = RoundToKind(3, b.Discount);
    // Compares the absolute value, so a negative discount also gets its row.
    if (t && t->Settle && std::fabs(discount) > kTiny)
        out << row(1011, ACCOUNT_PREFERENTIAL_ID, discount, QString(), discount, 3);
    return out;
}

} // namespace moneybill
