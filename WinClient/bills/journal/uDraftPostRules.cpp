/*
 * Decides whether a draft may be posted and words the answer, without any window or server access
 * of its own. Bill types are sorted into goods, stock and money classes, and the master and row
 * checks use these classes to choose which rules apply. The checks run top down and the first one
 * that hits gives the answer, so their order also decides which message the user sees. Whatever
 * has to be looked up comes in through callbacks, called only where a rule needs the figure. Two
 * further functions turn posting results into text.
 */
#include "uDraftPostRules.h"
#include "uBillCalc.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include <QSet>
#include <cmath>

namespace {
// This set, kStock and the money ranges below share no number, so a type has at most one class.
// Some types, such as 135 and 179, have none and are named in the checks themselves.
const QSet<int> kGoods{112, 113, 115, 116, 119, 120, 121, 122, 137, 138, 150, 151, 152, 153, 155, 156, 157, 163, 166, 223, 224, 225, 226, 227,
                       245, 253};
const QSet<int> kStock{131, 132, 133, 134, 136, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 154, 158, 161, 162, 164, 165, 167, 168,
                       169, 170, 195, 222, 231, 232, 243, 244, 247, 248, 251, 252};
// Tolerance for stored discounts and tax rates, below which a value counts as zero.
constexpr double kTiny = 0.00001;

// Leaves the bracket around the number open: a tail given to fail must begin with "]", while
// failRow adds that itself and expects the text after the row number.
QString head(const QString& Number) { return QStringLiteral("编号为:[") + Number; }
TDraftCheck fail(const QString& Number, const QString& Tail) { return TDraftCheck::refuse(QStringLiteral("错误"), head(Number) + Tail); }
TDraftCheck failRow(const QString& Number, int N, const QString& Tail)
{
    return TDraftCheck::refuse(QStringLiteral("错误"), head(Number) + QStringLiteral("]的单据，第 ") + QString::number(N) + Tail);
}
// Compares what the rounded text says instead of the raw double, so a residue too small to be
// shown does not decide a check.
double rounded(int Kind, double X) { return RoundToKindStr(Kind, X).toDouble(); }
} // namespace

bool IsDraftGoodsBill(int t) { return kGoods.contains(t); }
bool IsDraftStockBill(int t) { return kStock.contains(t); }
bool IsDraftMoneyBill(int t) { return (t >= 171 && t <= 178) || (t >= 180 && t <= 194) || t == 228 || t == 229 || t == 246 || t == 254 || t == 255; }

// Returns the first failure, or a default TDraftCheck, which means Pass.
TDraftCheck CheckDraftMaster(const TDraftMaster& M, const TDraftPostSettings& S, const std::function<bool(const QString&)>& IsOrdinaryAccount)
{
    const int t = M.BillType;
    const bool money = IsDraftMoneyBill(t);
    // Of the goods types, 137 and 138 are let off the client; 161 to 166 need one although most of
    // them are stock types.
    if (M.ClientID.trimmed().isEmpty() && (IsDraftGoodsBill(t) || (t >= 161 && t <= 166)) && !(t >= 136 && t <= 138))
        return fail(M.Number, QStringLiteral("]的单据，必须输入往来单位!"));
    if (M.StockID.trimmed().isEmpty() && !money && t != 154 && t != 158)
        return fail(M.Number, QStringLiteral("]的单据，必须输入仓库!"));
    if (M.PersonID.trimmed().isEmpty() && S.Item7)
        return fail(M.Number, QStringLiteral("]的单据，必须输入经手人!"));
    if (M.StockID2.trimmed().isEmpty() && (t == 135 || t == 136 || t == 137 || t == 222 || t == 223))
        return fail(M.Number, QStringLiteral("]的单据，必须输入仓库！"));
    // An empty callback skips the account check, and so does a draft without a difference account.
    if (!M.IfCheck.trimmed().isEmpty() && IsOrdinaryAccount && !IsOrdinaryAccount(M.IfCheck.trimmed()))
        return fail(M.Number, QStringLiteral("]的单据，不能选此差额对应科目!"));
    if (M.ProjectID.trimmed().isEmpty() && S.Item89 && IsDraftGoodsBill(t))
        return fail(M.Number, QStringLiteral("]的单据，必须输入部门!"));
    if (IsInvalidDateStr(M.Date.trimmed()))
        return fail(M.Number, QStringLiteral("]的单据，输入日期错误！"));
    // Blank stores were refused above for these four types, so two empty ids never reach this
    // comparison as equal stores. Type 135 needs a second store but may name the same one.
    if (M.StockID2 == M.StockID && (t == 136 || t == 137 || t == 222 || t == 223))
        return fail(M.Number, QStringLiteral("]的单据，出入的仓库相同，请重新选择！"));
    return {};
}

// The stored price is per base unit; the row's rate converts it to the unit the user entered.
double ShownUnitPrice(const TDraftRow& R) { return ShownPrice(UnitRateOf(R.UnitNo, R.UnitRate), R.Price); }

TDraftCheck CheckDraftRow(const TDraftMaster& M, const TDraftRow& R, int N, const TDraftPostSettings& S, const std::function<int()>& SerialCount,
                          const std::function<double()>& IntoPrice, const std::function<int(double UnitPrice, int Mode)>& CompareIntoPrice)
{
    const int t = M.BillType;
    // A service bill's money lines are its form's own; its materials are checked as stock rows.
    if (t == 179 && R.WareID.trimmed().isEmpty())
        return {};
    // Type 179 gets here only with a ware in the row, and from then on counts as stock.
    const bool money = IsDraftMoneyBill(t), stock = IsDraftStockBill(t) || t == 179;
    if ((stock || IsDraftGoodsBill(t)) && R.Quantity == 0)
        return fail(M.Number, QStringLiteral("]的单据，数量不能为0或小于0"));
    if (money && R.SumTo == 0)
        return fail(M.Number, QStringLiteral("]的单据，金额不能为0或小于0"));
    if (!R.WareID.trimmed().isEmpty() && !R.ProduceDate.trimmed().isEmpty() && IsInvalidDateStr(R.ProduceDate.trimmed()))
        return fail(M.Number, QStringLiteral("]的单据，第 ") + QString::number(N) + QStringLiteral(" 行生产日期录入错误!"));
    // A discount stored as 0 means none was given and counts as 1; 0.9 stays 0.9, and 1.2 is
    // refused when Item156 is set.
    const double discount = R.Discount < kTiny ? 1 : R.Discount;
    if (S.Item156 && rounded(4, discount) > 1)
        return failRow(M.Number, N, QStringLiteral(" 行录入错误,折扣必须小于等于1!"));
    // The rate is stored as a fraction: 0.13 is tested as 13 and passes, 1 becomes 100 and is
    // refused.
    if (rounded(5, R.Tax * 100) >= 100)
        return failRow(M.Number, N, QStringLiteral(" 行录入错误,税率必须小于100!"));
    if (R.Tax < -kTiny)
        return failRow(M.Number, N, QStringLiteral(" 行录入错误!"));
    // Item6 lets rows without an amount through. Otherwise an amount that rounds to nothing is
    // refused too, which the exact test for 0 above would miss.
    if (!S.Item6 && !stock && !(std::abs(rounded(3, R.SumTo)) > 0))
        return failRow(M.Number, N, QStringLiteral(" 行单价或金额录入错误!"));
    if (!money && std::abs(rounded(1, R.Quantity)) == 0)
        return failRow(M.Number, N, QStringLiteral(" 行数量录入错误!"));
    // Type 137 takes the row's second store; a blank one falls back on the master's. Types 154 and
    // 158 pass the master check without a store, so for them this is where one is demanded.
    QString store = t == 137 ? R.StockID2 : R.StockID;
    if (store.trimmed().isEmpty())
        store = M.StockID;
    if (store.trimmed().isEmpty() && !money && t != 163 && t != 166)
        return failRow(M.Number, N, QStringLiteral(" 行录入错误,必须录入仓库!"));
    // The sign is dropped, so a quantity of -3 needs 3 serial numbers. The count is fetched only
    // for rows with StrictSerial 1.
    if (R.StrictSerial == 1 && SerialCount && SerialCount() != int(std::llround(std::abs(R.Quantity))))
        return TDraftCheck::refuse(QStringLiteral("错误"), QStringLiteral("第 ") + QString::number(N) + QStringLiteral(" 行录入错误,该商品是强制") + S.SerialWord +
                                                           QStringLiteral("商品,") + S.SerialWord + QStringLiteral("和数量不等,不能过账!"));
    const bool sale = t == 115 || t == 121 || t == 226, purchase = t == 112 || t == 122;
    // Without the right to see costs the server compares (CompareIntoPrice), never telling the price.
    const bool compared = !S.SeePurchasePrice && CompareIntoPrice;
    // When the server compares, IntoPrice is not called at all; when it does not, this condition
    // guarantees that IntoPrice is set.
    if ((sale || purchase) && (IntoPrice || compared)) {
        // Both per base unit; the message speaks of the row's unit.
        const double into = compared ? 0.0 : IntoPrice();
        const double price = R.Price;
        const double rate = UnitRateOf(R.UnitNo, R.UnitRate);
        const QString shownInto = S.SeePurchasePrice ? RoundToKindStr(2, ShownPrice(rate, into)) : QStringLiteral("...");
        const bool below = compared ? sale && CompareIntoPrice(price, 0) > 0 : into > price + 1e-9;
        // With a last purchase price of 10, prices from 8 to 12 pass, while 7.9 or 12.5 raises the
        // question. A price of 0 means there is nothing to measure against.
        const bool offLine = compared ? purchase && CompareIntoPrice(price, 1) > 0
                                      : into > 0 && (price > into * 1.2 + 1e-9 || price < into * 0.8 - 1e-9);
        if (sale && below) {
            const QString head2 = head(M.Number) + QStringLiteral("]的单据，商品编号：") + R.PCodeName + QStringLiteral("；商品全名：") + R.PLongName;
            // Item16 forbids and wins over Item61, which only asks; with neither set, a sale below
            // the purchase price goes through.
            if (S.Item16)
                return TDraftCheck::refuse(QStringLiteral("提示"), head2 + QStringLiteral("\n售价低于进价，不允许过账！"), QString());
            if (S.Item61)
                return {TDraftCheck::Ask, QStringLiteral("提示"),
                        head2 + QStringLiteral("\n售价低于进价，是否继续过账?\n最近进价：") + shownInto + QStringLiteral("\n本次售价：") +
                            RoundToKindStr(2, ShownUnitPrice(R)),
                        QStringLiteral("stop"), true};
        }
        if (purchase && offLine)
            return {TDraftCheck::Ask, QStringLiteral("提示"),
                    head(M.Number) + QStringLiteral("]的单据，商品编号：") + R.PCodeName + QStringLiteral("；商品：") + R.PLongName +
                        QStringLiteral("\n进价异常，是否继续过账?\n最近进价：") + shownInto + QStringLiteral("\n本次进价：") + RoundToKindStr(2, ShownUnitPrice(R)),
                    QStringLiteral("stop"), true};
    }
    return {};
}

// Codes without a text of their own get the default, which sends the user to post that bill by
// hand.
QString PostResultText(int Result)
{
    if (Result >= 0)
        return QString();
    switch (Result) {
    case -1: return QStringLiteral("库存数量不够");
    case -2: return QStringLiteral("操作失败");
    case -3: return QStringLiteral("数量为零");
    case -5: return QStringLiteral("没有成本价");
    case -8: return QStringLiteral("收付款金额不等");
    case -59: return QStringLiteral("结算金额超过了单据的未结金额");
    case -11: return QStringLiteral("没有开账");
    case -12: return QStringLiteral("在月结存日期之前");
    case -132: return QStringLiteral("商品已经删除");
    case -133: return QStringLiteral("单位已经删除");
    case -135: return QStringLiteral("仓库已经删除");
    default: return QStringLiteral("该张批量过账失败，请手工过账！");
    }
}

// Gives the counts only when something failed: 3 posted and 2 failed names both figures, 5 and 0
// gives the plain success text.
QString BatchPostReport(int Posted, int Failed)
{
    if (Failed == 0)
        return QStringLiteral("批量过账成功,请再检查一下相关数据！");
    return QStringLiteral("批量过账完成：") + QString::number(Posted) + QStringLiteral("张草稿过账成功，") + QString::number(Failed) +
           QStringLiteral("张草稿没有过账，请检查后手工过账！");
}
