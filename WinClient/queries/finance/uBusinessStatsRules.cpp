/*
 * Holds the calculations and choices behind the statistics as plain functions of their arguments.
 * Delivery figures take two steps: SplitDeliveryBill shares one bill among the people named in its
 * memo, and MergeByPerson adds up the rows gathered from the bills. The rest shape cashier
 * columns, map list indexes and mode letters to filters and captions, and build the yearly expense
 * rows.
 */
#include "uBusinessStatsRules.h"
#include <algorithm>

namespace bizrules {

std::vector<DeliveryRow> SplitDeliveryBill(const QString& MemoOne, const Figures& BillFigures)
{
    QStringList names;
    // Blank pieces are dropped before counting, so "A, ,B" is shared by two.
    for (const QString& n : MemoOne.split(QLatin1Char(',')))
        if (!n.trimmed().isEmpty())
            names << n.trimmed();
    std::vector<DeliveryRow> out;
    const int k = int(names.size());
    for (const QString& n : names) {
        DeliveryRow r;
        r.Persons = k;
        r.Name = n;
        // The divisor cannot be zero, because the loop runs only when there are names; a memo
        // without names gives no rows. A name listed twice gets two shares, which MergeByPerson
        // joins again.
        for (int i = 0; i < kFigureCount; ++i)
            r.Share[size_t(i)] = BillFigures[size_t(i)] / k;
        out.push_back(r);
    }
    return out;
}

std::vector<DeliveryRow> MergeByPerson(std::vector<DeliveryRow> Rows)
{
    // Sorting brings equal names together, which the loop needs because it compares only with the
    // last output row. Being stable, it lets the first row given for a name supply the merged
    // row's other fields, such as Persons.
    std::stable_sort(Rows.begin(), Rows.end(), [](const DeliveryRow& a, const DeliveryRow& b) { return a.Name < b.Name; });
    std::vector<DeliveryRow> out;
    for (const DeliveryRow& r : Rows) {
        if (!out.empty() && out.back().Name == r.Name) {
            for (int i = 0; i < kFigureCount; ++i)
                out.back().Share[size_t(i)] += r.Share[size_t(i)];
            continue;
        }
        out.push_back(r);
    }
    return out;
}

std::array<double, 10> FareRowValues(const Figures& F)
{
    const double sell = F[0], other = F[1], expense = F[2], cost = F[3], collected = F[4];
    // With sell 100, cost 60, other 5 and expense 10, the margin is 40 and the net result 35.
    return {sell, cost, sell - cost, other, expense, collected, sell - cost + other - expense, F[5], F[6], F[7]};
}

QString ParentNode(const QString& Id)
{
    const QString id = Id.trimmed();
    if (!CanWalkUp(id))
        return QString();
    // Ids grow by five characters per level: "0000100002" leads to "00001", and "00001" to the
    // root "00000".
    return id.size() <= 5 ? QStringLiteral("00000") : id.left(id.size() - 5);
}

std::vector<ValueColumn> CashierValueColumns(const QStringList& FieldNames)
{
    std::vector<ValueColumn> out;
    // The first three fields are not value columns, so seven fields give at most four.
    for (int i = 3; i < FieldNames.size() && int(out.size()) < kMaxValueColumns; ++i) {
        const QString& n = FieldNames[i];
        out.push_back({n, n.contains(QStringLiteral("次数")), n.contains(QLatin1Char('|'))});
    }
    return out;
}

// Stays in step with CashierValueColumns: three leading columns plus the capped value columns, and
// never fewer than three.
int CashierGridColumns(int FieldCount) { return std::min(3 + kMaxValueColumns, std::max(3, FieldCount)); }

int SettlementFilterOfIndex(int Index)
{
    switch (Index) {
    case 1: return 3;
    case 2: return -100;
    // An index such as -1 for no selection also lands here, and SettlementDetailFilter turns 0
    // into no condition.
    default: return 0;
    }
}

QString SettlementDetailFilter(int Settlement)
{
    return Settlement == 0 ? QString() : QStringLiteral(" Draft = ") + QString::number(Settlement);
}

QString CashierStatCaption(QChar Mode)
{
    // Only capital letters match; 'r' would get the default caption.
    switch (Mode.unicode()) {
    case 'R': return QStringLiteral("零售收款统计表");
    case 'X': return QStringLiteral("汽修收款统计表");
    default: return QStringLiteral("销售收款统计表");
    }
}

QString CashierDetailCaption(QChar Mode)
{
    switch (Mode.unicode()) {
    case 'R': return QStringLiteral("零售收款明细表");
    case 'X': return QStringLiteral("汽修收款明细表");
    default: return QStringLiteral("销售收款明细表");
    }
}

void TDisp_Info::Add(const QString& Code, const QString& Name, int NodeIndex, const std::array<double, 12>& Months)
{
    TBody_Content r;
    // Numbered before the row is appended, so the first row is 1.
    r.RowNo = int(Rows.size()) + 1;
    r.Code = Code;
    r.Name = (NodeIndex > 2 ? QStringLiteral("    ") : QString()) + Name;
    r.Months = Months;
    for (double m : Months)
        r.Year += m;
    Rows.push_back(r);
}

QString YearCellText(double Amount)
{
    // Only an exact zero is left blank: 0.001 still shows as "0.00". Trimming removes the padding
    // of the fixed width.
    return Amount == 0 ? QString() : QString::asprintf("%10.2f", Amount).trimmed();
}

QString DeliveryFilterOfIndex(int Index)
{
    switch (Index) {
    case 1: return QStringLiteral("NotGathering = 0");
    case 2: return QStringLiteral("NotGathering > 0");
    default: return QString();
    }
}

QString WareSettleKindOfIndex(int Index)
{
    switch (Index) {
    case 1: return QStringLiteral("Buy");
    case 2: return QStringLiteral("Sell");
    default: return QStringLiteral("%");
    }
}

bool IsExpenseSubject(const QString& SubjectID, const QString& OutlayRoot)
{
    const QString id = SubjectID.trimmed(), root = OutlayRoot.trimmed().left(5);
    // Compares the first five characters, so "0000500012" falls under root "00005". A root shorter
    // than five characters, or an empty one, matches nothing.
    return id.size() >= 5 && id.left(5) == root;
}

} // namespace bizrules
