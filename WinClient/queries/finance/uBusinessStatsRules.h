#pragma once
// The rules of the business, collection, cashier, expense, settlement-by-ware and cash-on-delivery
// statistics, without widgets: how a delivery bill is split among its persons and one person's
// rows merged, how a row of business figures reads, where walking up a class tree leads, which
// value columns the cashier statistics build from the server's fields, how the yearly expenses
// read, and what the combo boxes send.
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace bizrules {

// The figures of a business row in the hidden grid's order (columns 18 … 25): Sell, qtsr, fyhj,
// xscb, hkSumTo, ProfitSumBounty, SaleSumBounty, HkSumBounty.
inline constexpr int kFigureCount = 8;
using Figures = std::array<double, kFigureCount>;
inline const QStringList kFigureFields{QStringLiteral("Sell"),    QStringLiteral("qtsr"),           QStringLiteral("fyhj"),
                                       QStringLiteral("xscb"),    QStringLiteral("hkSumTo"),        QStringLiteral("ProfitSumBounty"),
                                       QStringLiteral("SaleSumBounty"), QStringLiteral("HkSumBounty")};

// One delivery person's share of a bill.
struct DeliveryRow
{
    int Persons = 0;  // the persons on the bill
    QString Name;
    Figures Share{};  // the bill's figures divided by Persons
    QString BillID, BillType, Date, Number;
};

// The non-blank names of MemoOne (split at ","), each with an equal share of the figures; none
// for a bill without names.
std::vector<DeliveryRow> SplitDeliveryBill(const QString& MemoOne, const Figures& BillFigures);
// Rows sorted by name, the rows of one person in a run made one with the sums of their figures
// (the person count of the first of them kept).
std::vector<DeliveryRow> MergeByPerson(std::vector<DeliveryRow> Rows);

// What the visible business row shows from the figures (columns 3 … 9 and 10 … 12):
// 销售收入, 销售成本, 销售毛利, 其它收入, 费用合计, 销售回款, 本期利润, then the three commissions.
std::array<double, 10> FareRowValues(const Figures& F);

// The class above `Id` in a five-character-per-level tree: Id without its last five characters,
// "00000" for a top-level id, "" for the root itself (there is nothing above it).
QString ParentNode(const QString& Id);
// Whether walking up from `Current` leads anywhere.
inline bool CanWalkUp(const QString& Current) { return !Current.isEmpty() && Current != QLatin1String("00000"); }

// A value column of the cashier statistics built from a server field.
struct ValueColumn
{
    QString FieldName;
    bool Quantity = false;  // "次数": a count
    bool TwoLines = false;  // "|": upper and lower caption
};
inline constexpr int kMaxValueColumns = 80;
// The value columns of a result with these field names (the first three are the cashier's):
// from the fourth on, at most 80.
std::vector<ValueColumn> CashierValueColumns(const QStringList& FieldNames);
// The grid's columns: the field count, at most 83.
int CashierGridColumns(int FieldCount);
// The settlement filter of "结存类型：" item i (全部 0, 未结存 3, 已结存 -100).
int SettlementFilterOfIndex(int Index);
// The detail's filter for a settlement filter: " Draft = 3" / " Draft = -100", empty for 0.
QString SettlementDetailFilter(int Settlement);
// The window captions of the statistics and the detail form by mode letter.
QString CashierStatCaption(QChar Mode);
QString CashierDetailCaption(QChar Mode);

// The yearly expense rows (TDisp_Info's TBody_Content).
struct TBody_Content
{
    int RowNo = 0;
    QString Code, Name;
    std::array<double, 12> Months{};
    double Year = 0;
};
class TDisp_Info
{
public:
    std::vector<TBody_Content> Rows;
    // Replaces the rows: one per record, the name indented by four blanks below level 2, the
    // year the sum of the months.
    void Add(const QString& Code, const QString& Name, int NodeIndex, const std::array<double, 12>& Months);
    void Clear() { Rows.clear(); }
};
// A yearly cell: "%10.2f" without its blanks, empty for exactly 0.
QString YearCellText(double Amount);

// The cash-on-delivery filter of "过滤选项：" item i: 全部 none, 已清 "NotGathering = 0", 未清
// "NotGathering > 0".
QString DeliveryFilterOfIndex(int Index);
// The bill kind of "全部单据" / "采购类单据" / "销售类单据": "%", "Buy", "Sell".
QString WareSettleKindOfIndex(int Index);

// The staff expense subject chosen with "费用科目": accepted when it lies under the outlay root.
bool IsExpenseSubject(const QString& SubjectID, const QString& OutlayRoot);

} // namespace bizrules
