#pragma once
// The rules of the bill form base, without widgets: who may print a bill, whether prices are
// hidden, the number a new bill gets, the row block's size, the edit state a form applies, the
// popup menu a header label gets, what each open mode does and what the work log says.
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct TBillDetailRecord;

namespace billrules {

// The row limit from the server setting "BillRowCount": a number above 0, else 50.
qint64 BillRowCountOf(const QString& Setting);

// The print gate: right 557 on a new bill, an order ('O') or a posted bill ('D'), or right 556
// on a draft ('B'); and in every case the type's print right (operation 5).
bool MayPrintBill(bool NewBill, QChar SubMode, bool Right556, bool Right557, bool TypePrintRight);

// The user may not see prices: without right 455; on the purchase-side types 112, 113, 122, 137,
// 150, 224 and 225 right 529 decides instead.
bool PricesHiddenFor(int BillType, bool Right455, bool Right529);

// A new bill asks the server's counter for its number when item 13 is on and the server setting
// "BillNumberNewBill" is 0.
bool NewBillTakesCounter(int BillID, bool Item13, int BillNumberNewBill);

// The work-log action of a load: "新建" a new bill, "编辑" a draft, else "打开".
QString LoadLogAction(int BillID, QChar SubMode);
// The text of that entry: operator + action + caption + "，编号" + number.
QString LoadLogText(const QString& OperatorName, int BillID, QChar SubMode, const QString& Caption, const QString& Number);

// The attachment folder of a stored bill ("@" + client key + "_" + type + "_" + id); empty for a
// new one. A folder beginning with "#" is the temporary folder of an unsaved bill.
QString StoredAttachFolder(const QString& ClientKey, int BillType, int BillID);
bool IsTemporaryAttachFolder(const QString& Folder);

// The menu a header label gets from the first word its caption contains.
enum class TLabelMenu { None, Client, Staff, Store, Department };
TLabelMenu LabelMenuOf(const QString& Caption);

// The quoted, comma-separated ware ids of the rows that hold a ware (rows 1 on).
QString WareIDList(const std::vector<TBillDetailRecord>& Rows);

// The average cost hint of "成本单价": stock value / stock quantity when the ware is set and the
// quantity is above 0; none otherwise.
std::optional<double> CostPriceHint(bool WareSet, double Value1, double Value3);

// Receivable and prepaid as the header shows them: negated on a payable caption ("应付").
double BalanceShown(double Value, const QString& ReceiveCaption);

// What SetEditState applies.
struct TEditFlags
{
    bool Head = true, Grid = true, Batch = true, Price = true, Position = true;
};
enum class TGridEditMode { Editable, RowSelect, Columns };
struct TEditState
{
    bool DeleteRowEnabled = true;
    bool HeadEnabled = true;
    TGridEditMode GridMode = TGridEditMode::Editable;
    QList<int> EditableColumns;   // with GridMode Columns: the column ids reopened for editing
};
// Column ids come from the bill grid's globals.
TEditState EditStateFor(bool ReadOnly, const TEditFlags& Flags, bool Item168);

// What each open mode does after the grid is laid out.
struct TShowPlan
{
    QChar LoadEditMode = QLatin1Char('E');   // EditMode while the bill loads
    bool ReadOnlyAfter = false;              // SetEditState(true) after the load
    QChar EditModeAfter = QLatin1Char('E');
    bool Generate = false;                   // mode 'G'
    bool Print = false;                      // mode 'P'
    bool CloseAfter = false;                 // 'G' and 'P'
    bool PostByTimer = false;                // mode 'T'
};
TShowPlan ShowPlanFor(QChar Mode);

// Toolbar look from "ToolShowMode": 1 text only, 2 icons only, else both.
enum class TToolLook { Both, TextOnly, IconsOnly };
TToolLook ToolLookOf(int ToolShowMode);

} // namespace billrules
