#pragma once
// The rules of the warning book, its silenced list, the stock alarm list, the limit settings and
// the shelf-life query, without widgets: the table of warning kinds, the postponed date, which
// grid rows a silencing removes, the alarm adjustments and the draft rows they make, the limit
// check and the shelf-life colours.
#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace warnrules {

// One kind of the warning book.
struct TWarningKind
{
    int Kind = 0;
    QString Node;   // the tree caption
    int Right = 0;  // the view right the node needs; 0 none
    QString Caption; // the window caption while the kind is shown
    QString Status;  // the status text's prefix
    QStringList Columns; // grid columns 1 … (column 0 is the row number)
};

// The kinds in tree order: 1 to 11 and 14.
const QList<TWarningKind>& WarningKinds();
const TWarningKind* FindWarningKind(int Kind);
// The kinds a user sees: those whose right HasRight grants (or that need none).
QList<int> VisibleKinds(const std::function<bool(int Right)>& HasRight);
// The status line: prefix, count and the kind's ending.
QString StatusText(int Kind, int Rows);
// Which tool items a kind offers: kinds 5–11 postpone, cancel and restore; 14 only postpone.
struct TKindActions
{
    bool Postpone = false, Cancel = false, Restore = false;
};
TKindActions ActionsOf(int Kind);
// The silenced list serves the kinds that silencing entries exist for (5–11).
bool HasSilencedList(int Kind);

// The postponed day from the business day: BaseDate + Days (ByDays), else ToDate; empty when the
// base date is no day.
QString GetDelayDate(const QString& BaseDate, bool ByDays, int Days, const QDate& ToDate);
// Whether a postponed warning leaves the active list now: the business day is on or before it.
bool SilencedOn(const QString& BusinessDay, const QString& DelayDate);

// The rows a book action treats, from the last up: cancel takes the marked rows, or the current
// row when none is marked; postpone only the marked ones. Rows without a record are skipped.
struct TGridRow
{
    int Row = 0;
    bool Marked = false;
    QString Record;
};
QList<int> RowsToTreat(const QList<TGridRow>& Rows, int CurrentRow, bool CurrentCounts);

// The adjustment proposed for a ware of the alarm list: above the upper limit the surplus; below
// the lower limit what fills up to the upper limit, or, with no upper limit, to the lower one.
double AlarmAdjustment(int AlarmKind, double Quantity, double Upper, double Lower);

// A draft row taken from the alarm list.
struct TDraftRow
{
    int Row = 0;
    QString WareID;
    double Quantity = 0;
};
// The rows a draft sends: every row with a ware and a quantity other than 0 (an empty or zeroed
// row is skipped, the rows below it kept).
QList<TDraftRow> DraftRows(const QList<TDraftRow>& Grid);
// The quantity dialog's check: empty when Quantity is acceptable (0 leaves the row out), else the
// message.
QString CheckAdjustQuantity(double Quantity);
// The draft's type: 112 purchase (Choice 1) or 136 allot.
int DraftBillType(int Choice);

// The limit dialog's check: empty when Upper and Lower are acceptable, else the message.
QString CheckUpperLower(double Upper, double Lower);

// The shelf-life row colour by the server's Status: 2 expired red, 1 near expiry, else safe.
QColor ExpiryColor(int Status);

} // namespace warnrules
