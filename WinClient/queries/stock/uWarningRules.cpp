/*
 * Holds one table of warning kinds and a set of small checks and calculations used around it.
 * Lookups, the list of visible kinds and the status text read that table, and the other functions
 * work from their arguments alone. No function changes shared state, so apart from the table being
 * built on first use, call order does not matter. Failure comes back as a value: a null pointer,
 * an empty string, or, from the limit and quantity checks, a message.
 */
#include "uWarningRules.h"
#include <algorithm>
#include <cmath>

namespace warnrules {

namespace {
const QStringList kWareCols{QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("规格"), QStringLiteral("型号"),
                            QStringLiteral("产地"), QStringLiteral("生产企业")};
// The six shared captions fill grid columns 1 to 6, so a kind's own captions start at column 7.
QStringList wareCols(const QStringList& more) { return kWareCols + more; }
const QStringList kOrderCols{QStringLiteral("录单日期"), QStringLiteral("单据编号"), QStringLiteral("单位编号"), QStringLiteral("单位全名"),
                             QStringLiteral("交货日期"), QStringLiteral("经手人"), QStringLiteral("摘要")};
} // namespace

const QList<TWarningKind>& WarningKinds()
{
    // Built on the first call, when the caption lists above normally exist already; a call from
    // another file's static initialiser could come before them.
    static const QList<TWarningKind> kinds{
        {1, QStringLiteral("库存商品上限"), 422, QStringLiteral("库存上限报警"), QStringLiteral("库存商品超上限列表：[总共有"),
         wareCols({QStringLiteral("库存数量"), QStringLiteral("库存上限")})},
        {2, QStringLiteral("库存商品下限"), 422, QStringLiteral("库存下限报警"), QStringLiteral("库存商品超下限列表：总共有"),
         wareCols({QStringLiteral("库存数量"), QStringLiteral("库存下限")})},
        {3, QStringLiteral("商品保质期"), 423, QStringLiteral("保质期查询"), QStringLiteral("库存商品超有效期列表：[总共有"),
         wareCols({QStringLiteral("仓库名称"), QStringLiteral("库存数量"), QStringLiteral("成本单价"), QStringLiteral("保质天数"),
                   QStringLiteral("生产日期"), QStringLiteral("到期日期")})},
        {4, QStringLiteral("商品近效期"), 423, QStringLiteral("近效期查询"), QStringLiteral("库存商品近效期列表：[总共有"),
         wareCols({QStringLiteral("仓库名称"), QStringLiteral("库存数量"), QStringLiteral("成本单价"), QStringLiteral("保质天数"),
                   QStringLiteral("生产日期"), QStringLiteral("到期日期")})},
        {5, QStringLiteral("超期应收款"), 451, QStringLiteral("超期应收款"), QStringLiteral("超期应收款的单据：[总共有"),
         {QStringLiteral("单据编号"), QStringLiteral("客户名称"), QStringLiteral("总金额"), QStringLiteral("限期日期"), QStringLiteral("欠款金额")}},
        {6, QStringLiteral("超期应付款"), 493, QStringLiteral("超期应付款"), QStringLiteral("超期应付款的单据：[总共有"),
         {QStringLiteral("单据编号"), QStringLiteral("供应商名称"), QStringLiteral("总金额"), QStringLiteral("限期日期"), QStringLiteral("欠款金额")}},
        {7, QStringLiteral("应收款上限"), 438, QStringLiteral("超应收款上限报警"), QStringLiteral("应收款上限列表：[总共有"),
         {QStringLiteral("单位编号"), QStringLiteral("单位全名"), QStringLiteral("应收金额"), QStringLiteral("应收上限")}},
        {8, QStringLiteral("应付款上限"), 438, QStringLiteral("单位超应付款上限报警"), QStringLiteral("应付款上限列表：[总共有"),
         {QStringLiteral("单位编号"), QStringLiteral("单位全名"), QStringLiteral("应付金额"), QStringLiteral("应付上限")}},
        {9, QStringLiteral("到期进货订单"), 459, QStringLiteral("到期进货订单报警"), QStringLiteral("当前是到期进货订单列表：[总共有"), kOrderCols},
        {10, QStringLiteral("到期销售订单"), 460, QStringLiteral("到期销售订单报警"), QStringLiteral("当前是到期销售订单列表：[总共有"), kOrderCols},
        {11, QStringLiteral("门店请货单"), 0, QStringLiteral("到期门店请货单报警"), QStringLiteral("当前是到期门店请货单列表：[总共有"),
         {QStringLiteral("录单日期"), QStringLiteral("单据编号"), QStringLiteral("门店编号"), QStringLiteral("门店全名"), QStringLiteral("交货日期"),
          QStringLiteral("经手人"), QStringLiteral("摘要")}},
        {14, QStringLiteral("备忘录报警"), 0, QStringLiteral("备忘录到期报警"), QStringLiteral("备忘录列表：[总共有"),
         {QStringLiteral("录入日期"), QStringLiteral("备忘日期"), QStringLiteral("关联单位"), QStringLiteral("关联商品"), QStringLiteral("备忘内容"),
          QStringLiteral("是否私有"), QStringLiteral("是否执行"), QStringLiteral("备忘者")}},
    };
    return kinds;
}

// Searches by number because position and Kind differ: 14 sits at index 11, and 12 or 13 gives
// null. The pointer refers to the static table, so the caller must not delete it.
const TWarningKind* FindWarningKind(int Kind)
{
    for (const TWarningKind& k : WarningKinds())
        if (k.Kind == Kind)
            return &k;
    return nullptr;
}

QList<int> VisibleKinds(const std::function<bool(int)>& HasRight)
{
    QList<int> out;
    // Kinds with Right 0 pass without asking HasRight. Kinds sharing a right, such as 1 and 2 with
    // 422, ask once each.
    for (const TWarningKind& k : WarningKinds())
        if (k.Right == 0 || HasRight(k.Right))
            out << k.Kind;
    return out;
}

QString StatusText(int Kind, int Rows)
{
    const TWarningKind* k = FindWarningKind(Kind);
    if (!k)
        return QString();
    // Kind 5 with 3 rows gives "超期应收款的单据：[总共有3条满足条件的记录]".
    return k->Status + QString::number(Rows) + (Kind == 14 ? QStringLiteral("条到期的备忘录]") : QStringLiteral("条满足条件的记录]"));
}

TKindActions ActionsOf(int Kind)
{
    // The same range as in HasSilencedList; change both together.
    if (Kind >= 5 && Kind <= 11)
        return {true, true, true};
    if (Kind == 14)
        return {true, false, false};
    return {};
}

bool HasSilencedList(int Kind) { return Kind >= 5 && Kind <= 11; }

QString GetDelayDate(const QString& BaseDate, bool ByDays, int Days, const QDate& ToDate)
{
    // Only the first ten characters are parsed, so a time after the date is ignored. The base must
    // be valid even when ToDate is used.
    const QDate base = QDate::fromString(BaseDate.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
    if (!base.isValid())
        return QString();
    // 2026-01-30 with 3 days gives 2026-02-02.
    const QDate d = ByDays ? base.addDays(Days) : ToDate;
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

bool SilencedOn(const QString& BusinessDay, const QString& DelayDate)
{
    const QDate today = QDate::fromString(BusinessDay.left(10), QStringLiteral("yyyy-MM-dd"));
    const QDate until = QDate::fromString(DelayDate.left(10), QStringLiteral("yyyy-MM-dd"));
    // The postponed day itself still counts as silenced. An empty or unreadable date silences
    // nothing, which covers the empty result of GetDelayDate.
    return today.isValid() && until.isValid() && today <= until;
}

QList<int> RowsToTreat(const QList<TGridRow>& Rows, int CurrentRow, bool CurrentCounts)
{
    QList<int> out;
    // Walking backwards lets a caller delete rows of an ascending list without shifting those
    // still to come. CurrentCounts adds the current row to any marked ones, so the caller must set
    // it only when no row is marked.
    for (auto it = Rows.crbegin(); it != Rows.crend(); ++it)
        if ((it->Marked || (CurrentCounts && it->Row == CurrentRow)) && !it->Record.trimmed().isEmpty())
            out << it->Row;
    return out;
}

double AlarmAdjustment(int AlarmKind, double Quantity, double Upper, double Lower)
{
    // Stock 120 with upper limit 100 gives 20.
    if (AlarmKind == 0)
        return Quantity - Upper;
    // Stock 4 with limits 100 and 10 gives 96; with no upper limit it gives 6.
    return (Upper > 0 ? Upper : Lower) - Quantity;
}

QList<TDraftRow> DraftRows(const QList<TDraftRow>& Grid)
{
    QList<TDraftRow> out;
    for (const TDraftRow& r : Grid)
        if (!r.WareID.trimmed().isEmpty() && std::fabs(r.Quantity) > 0.00005)
            out << r;
    return out;
}

QString CheckAdjustQuantity(double Quantity)
{
    // NaN fails every comparison, so without the isfinite test it would pass both limits.
    if (!std::isfinite(Quantity) || Quantity < 0)
        return QStringLiteral("调整数量不能小于零！");
    if (Quantity > 99999999.9999)
        return QStringLiteral("调整数量太大！");
    return QString();
}

int DraftBillType(int Choice) { return Choice == 1 ? 112 : 136; }

QString CheckUpperLower(double Upper, double Lower)
{
    if (Upper < 0 || Lower < 0 || Upper > 99999999.9999 || Lower > 99999999.9999)
        return QStringLiteral("库存上下限必须在0到99999999.9999之间!");
    // An upper limit of 0 means none, so lower limit 10 is accepted here; the next test would
    // refuse it.
    if (Upper == 0)
        return QString();
    if (Lower != 0 && Lower >= Upper)
        return QStringLiteral("库存上限必须大于库存下限!");
    return QString();
}

QColor ExpiryColor(int Status)
{
    if (Status == 2)
        return QColor(Qt::red);
    if (Status == 1)
        return QColor(255, 203, 151);
    return QColor(209, 255, 164);
}

} // namespace warnrules
