#pragma once
// The rules of the bill lists without widgets: the condition record the journal and the draft
// list share, the journal's client-side filters and row buttons, what a red reversal says for each
// server answer and how a run of reversals is reported, and the check of marked rows before a
// command walks them.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The conditions of a journal or draft query; an empty text sets no condition, a null date leaves
// that end of the period open.
struct TFilterRecord
{
    QString ClientID, PersonID, WareID, StockID, BillNumber;
    int BillType = 0;
    QString AddExplain, Summary, MemoOne, DetailMemo, InvoiceType;
    QDate BeginDate, EndDate;
    QString BranchID, AccountID;
    QString ClientName, PersonName, WareName, StockName, BranchName, AccountName, BillTypeName;

    // From an entry's argument: a map of field names (any case) to values; anything else is empty.
    static TFilterRecord FromVariant(const QVariant& Value);
};

// "YYYY-MM-DD", empty for a null date.
QString FilterDateText(const QDate& Date);

// The red filter of the journal by the index of its box: "All", "red", "nored".
QString RedFilterOfIndex(int Index);

// The tree condition for a selected node: empty for bill type 0; for a class node (level 1) its
// child types joined with " or "; else the node's own type.
QString JournalTreeCondition(int NodeBillType, int Level, const QList<int>& ChildTypes);

// The journal's row filter: the order choice of cbxFiltrate joined with the tree condition.
QString JournalOrderFilter(const QString& Choice, const QString& Tree);

// The journal keeps at least 28 grid rows, two more than its data rows.
// The rows the journal fetches first: a screen (28 rows) and some the hidden types may take.
constexpr int JournalFirstPacketRows = 64;
inline int JournalGridRows(int DataRows) { return DataRows + 2 > 28 ? DataRows + 2 : 28; }

// Whether the journal lists a row: the user may open its bill type (the administrator always), and
// a caller's bill type, when given, is the row's.
bool JournalRowListed(bool Admin, bool MayOpenType, int FilterBillType, int RowBillType);
// The amount cell: "..." for goods coming in (stock direction 1 or 3) without right 529.
QString JournalAmountText(bool SeesPurchaseAmounts, int StockDirection, const QString& Amount);
// The mode a draft opens in: 'D' (locked) for someone neither the administrator, nor holding
// right 572, nor the draft's maker; else 'E'.
QChar DraftOpenMode(const QString& Operator, bool Right572, const QString& Maker);
// Whether a draft counts as audited for deletion: a level from 2 up to the type's levels holds a
// name (Marks: the names of levels 2 to 5).
bool DraftAudited(int Levels, const QStringList& Marks);

// Which commands a journal row allows.
struct TJournalButtons
{
    bool Edit = false, Del = false, Open = false, Red = false, Copy = false, TaxExport = false, Conversion = false,
         Commit = false;
};
TJournalButtons JournalButtonsFor(bool DataRow, bool OrderRow);

// Whether column 20 ("是否完成") reads done for an order row; blank for other rows.
QString OrderDoneText(bool Order, int OrderOver, int UserOver);

// What the journal says for a failed reversal: the text and its icon ("info" or none).
QString RedReverseMessage(int Result, const QString& Value1, const QString& SerialWord, QString& Icon);

// The client's own refusals of a marked row before the server is asked, in their order.
enum class TRedRefusal { None, ToolBill, Silent, RetailOff, CardMade, CarRepair };
QString RedRefusalText(TRedRefusal Refusal);
TRedRefusal RedRowRefusal(int BillType, bool DateBlank, bool Reversed, bool RetailMade, bool RetailReversalAllowed);

// The outcome of a run of reversals, for its report.
struct TRedRunOutcome
{
    int Reversed = 0;
    int LastResult = 0;          // the last negative server answer
    QString LastValue1;          // its first returned value
    QStringList Failures;        // "number: message" per bill the server refused
    QStringList CardFailures;    // numbers whose card balance could not be changed
    bool Stopped = false;        // a refusal ended the walk
};
// The message after the run and its title ("反冲成功" or "反冲错误"); empty when the run was
// stopped before any bill went to the server (the refusal said why).
QString RedRunReport(const TRedRunOutcome& Outcome, const QString& SerialWord, QString& Title, QString& Icon);

// The marked rows of a list, from the top, that carry a row number; the current row when none is
// marked and it has one.
QList<int> MarkedRows(const QList<int>& Selected, int CurrentRow, const std::function<bool(int)>& HasRowNumber);
