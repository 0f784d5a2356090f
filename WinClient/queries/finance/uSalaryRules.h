#pragma once
// The rules of the salary forms, without widgets: which salary items each list shows, the
// formula editor's decision-block state, the entry grid's columns with their slots and pool
// columns, the order a row is computed in, the values a save sends, and the walk through the staff
// tree that the entry, the slips and the base salaries share (TStaffLevels).
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class TStringExGridCore;

namespace salaryrules {

// One item as OpenSalaryItems answers it.
struct TSalaryItem
{
    int LabelID = 0;
    QString ItemName;
    int ComputeFlag = 0;   // 1 addition, 0 deduction, 2 a total formulas may name, 3 the net pay
    int CanModify = 1;     // 0 a fixed item
    int UsedFlag = 0;
    int HaveFormula = 0;
    QString OtherSalary;   // the field of the monthly rows
};
using TSalaryItems = std::vector<TSalaryItem>;

bool ShownInItemList(const TSalaryItem& I);        // ComputeFlag up to 3
bool ShownInReferenceList(const TSalaryItem& I);   // anything but the net pay
bool OfferedAsFormulaItem(const TSalaryItem& I);   // an addition or a deduction
// The item grid's "类型" and "状态": empty for a fixed item.
QString ItemTypeText(const TSalaryItem& I);
QString ItemStateText(const TSalaryItem& I);

// The formula editor's decision block: closed (开始判断 offered) or open (如果, 否则, 结束 offered;
// checking and saving refused).
struct TBlockState
{
    bool Open = false;
    bool BeginEnabled() const { return !Open; }
    bool IfEnabled() const { return Open; }
    bool ElseEnabled() const { return Open; }
    bool EndEnabled() const { return Open; }
};
// The texts the editor's buttons put in.
QString BeginText();
QString IfText();
QString ElseText();
QString EndText();

// ---- the entry grid
enum TColKind { ckNone, ckText, ckBase, ckAddition, ckGross, ckDeduction, ckDeductTotal, ckNet };
struct TSalaryColumn
{
    QString Caption;
    QString Field;
    TColKind Kind = ckNone;
    bool Formula = false;
    bool IsAddition() const { return Kind == ckBase || Kind == ckAddition; }
    bool IsDeduction() const { return Kind == ckDeduction; }
    bool Money() const { return Kind != ckNone && Kind != ckText; }
    bool Editable() const { return (Kind == ckAddition || Kind == ckDeduction) && !Formula; }
};
using TSalaryColumns = std::vector<TSalaryColumn>;
// The entry's columns: 序号, the four staff texts, 基本工资, the additions, 应发合计, the
// deductions, 应扣合计, 实发合计. Without an item list (ItemsRead false): the fixed six, then 应扣合计,
// 实发合计 and an empty ninth.
TSalaryColumns EntryColumns(const TSalaryItems& Items, bool ItemsRead);
// The columns of the slips and tables (kind 1, 2: 序号, 部门名称, 职员编号, 职员姓名, 基本工资; kind 3:
// 序号, 部门名称, 基本工资) followed by the value columns.
TSalaryColumns PrintColumns(const TSalaryItems& Items, bool ItemsRead, int Kind);
int ColumnOfKind(const TSalaryColumns& Cols, TColKind Kind);

// The thirty item slots in column order (additions, then deductions): their names and columns.
constexpr int kSlotCount = 30;
struct TSlots
{
    std::array<QString, kSlotCount> Names;
    std::array<int, kSlotCount> Cols{};
};
TSlots SlotsOf(const TSalaryColumns& Cols);
// The slot names the server's current items give (for the check before a save).
QStringList SlotNamesOf(const TSalaryItems& Items);

// Entry column c (from 6) and its pool column: the month's field c + 3, summed from pool column 18.
constexpr int kPoolFirstSum = 18;
constexpr int kEntryLeading = 9;   // the leading fields of the entry's rows
inline int PoolColOfEntryCol(int C) { return C + 21; }

// ---- computing a row
// The formula columns' expressions, read once per calculation; a column missing here keeps its
// value.
using TExpressions = QHash<int, QString>;
// The order a row is computed in: every formula column after the columns its expression names,
// the gross pay after the base and the additions, the deduction total after the deductions.
// Entries are column numbers; the net pay comes last.
std::vector<int> CalcOrder(const TSalaryColumns& Cols, const TExpressions& Expr);
// The expression with each field name it names replaced by that column's value as a number
// (StrToFloatDef0 of the cell, blank 0), read once as whole names, so nothing put in is read
// again.
QString SubstituteValues(const QString& Expression, const TSalaryColumns& Cols, const std::vector<QString>& Cells);
// Computes the row's cells: Eval runs "select " + an expression and answers its value, or
// nothing when it could not (the cell keeps its value). Totals are rounded to Decimals.
void CalcSalaryRow(const TSalaryColumns& Cols, std::vector<QString>& Cells, const TExpressions& Expr,
                   const std::function<std::optional<double>(const QString& Sql)>& Eval, int Decimals);
// The same with the order worked out once for every row of a calculation (CalcOrder).
void CalcSalaryRow(const TSalaryColumns& Cols, const std::vector<int>& Order, std::vector<QString>& Cells, const TExpressions& Expr,
                   const std::function<std::optional<double>(const QString& Sql)>& Eval, int Decimals);

// The thirty values a pool row is saved with: a slot whose pool cell holds text carries its
// number, every other slot is empty.
QVariantList SaveVector(const TSlots& Slots, const std::function<QString(int EntryCol)>& PoolCell);

// ---- the staff tree
// The node shown, the list mode and six levels of remembered rows, for the three tree forms.
class TStaffLevels
{
public:
    struct Mark
    {
        int Row = 1, TopRow = 1;
    };
    QString Node = QStringLiteral("00000");
    bool ListMode = false;
    int Level = 0;
    std::array<Mark, 6> Stack{};

    // Going down to Child from a row: the row and top row are remembered at this level.
    void Down(const QString& Child, int Row, int TopRow);
    bool CanGoUp() const { return !ListMode && Node != QLatin1String("00000") && !Node.isEmpty(); }
    // One level up: the parent is shown and the remembered row comes back.
    Mark Up();
    // A node chosen in the class tree: its depth becomes the level.
    void Select(const QString& NodeID);
    static QString ParentOf(const QString& NodeID);
};
// The pool rows a level shows (pool columns 3 SelfID, 5 NodeSum, 6 ParentID): in list mode
// every staff member, else the children of Node.
std::vector<int> LevelRows(const TStringExGridCore& Pool, const QString& Node, bool ListMode);

// Month dialog: "3" gives "03", "12" stays.
QString FormatMonthNumber(const QString& Text);
// The month before: "12" of the year before for January (not padded otherwise).
void PreviousMonth(const QString& Year, const QString& Month, QString& PrevYear, QString& PrevMonth);

// The staff structure's pie: one slice per row of (label, count).
struct TSlice
{
    QString Label;
    double Value = 0;
};

} // namespace salaryrules
