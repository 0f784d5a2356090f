#pragma once
// The rules of the partner balance lists (应收应付查询, 单位往来查询) that need no window: the
// dataset conditions of a level of the partner tree and of the partner, area and balance filters,
// the netting of an edited opening, the figures of the period columns, the grids' row counts and
// the words for the server's answers to an opening save. Every id enters a condition as quoted
// text: ids are digit strings, and read as numbers two ids of a deep level (25 digits and more)
// would compare equal.
#include <QString>
#include <QStringList>

struct TSheet;

namespace partnerbalance {

// `Field`='id', the id's quotes doubled.
QString IdEquals(const QString& Field, const QString& ID);
// The rows under a class: ParentID='id'.
QString ChildrenOf(const QString& ID);
// The condition of the partner filters alone: partner and area, the partner, the area's partners
// at every depth, or (neither) the top level.
QString PartnerCondition(const QString& ClientID, const QString& AreaID);
// What the partner filters add to a level's condition (" and …"; empty when none is set).
QString PartnerSuffix(const QString& ClientID, const QString& AreaID);
// The id one level up from the shown level's first row: the id without its last 10 characters,
// "00000" when it has exactly 10 (or fewer, past an empty level).
QString GrandParentOf(const QString& FirstRowID);
// The parent of the shown level from its first row's id: the id without its last 5 characters,
// "00000" when it has 5 or fewer.
QString ParentOf(const QString& FirstRowID);
// The balance filter's items and the condition each appends (" and (…)"; item 0 none). Opening:
// the opening fields take the place of the accumulated ones.
QStringList BalanceFilterItems();
QString BalanceFilterCondition(int Item, bool Opening);

// A pair netted to one side: the larger keeps the difference, the other 0.
struct TNetted
{
    double Plus = 0, Minus = 0;
};
TNetted NetPair(double Plus, double Minus);

// The "此前" columns of a period: the net receivable before it, P = (receivable − payable) −
// (increase − decrease); above 0 under 此前应收, else its magnitude under 此前应付 (the other left
// empty).
struct TPriorColumns
{
    QString Receive, Payable;
};
TPriorColumns PriorColumns(double Receive, double Payable, double Increase, double Decrease);
// What 超额应收款 shows: the excess when above 0, else 0.
double OverLimitShown(double Over);

// The grids' row counts: the receivables list keeps at least 20 rows (the larger of 19 and rows + 1,
// plus 1); the period list the larger of 20 and rows + 2; the flat list at least 28.
inline int ReceivePayGridRows(int Rows) { return (Rows + 1 > 19 ? Rows + 1 : 19) + 1; }
inline int DateSectGridRows(int Rows) { return Rows + 2 > 20 ? Rows + 2 : 20; }
inline int CheckGridRows(int Rows) { return Rows + 2 > 28 ? Rows + 2 : 28; }

// The word for a refused opening save (SaveOpeningRow's result) of a partner ("code|name").
QString OpeningRefusal(int Result, const QString& Partner);
// The same for the edit of one partner (no name).
QString OpeningEditRefusal(int Result);

// One record of an opening import sheet: the partner's code and name and its four openings
// (receivable, payable, advance received, advance paid) as the sheet gives them; a missing column
// gives an empty text or 0.
struct TOpeningSheetRow
{
    int SheetRow = 0;
    QString Code, Name;
    double Amounts[4] = {0, 0, 0, 0};
    QString Label() const { return Code + QLatin1Char('|') + Name; }
};
QList<TOpeningSheetRow> OpeningSheetRows(const TSheet& Sheet);

// What an import did, as told once it has ended: the rows stored, and the rows skipped (partner
// not found once) and refused (with why), each as "第n行 code|name …".
struct TImportReport
{
    int Stored = 0;
    QStringList Skipped, Refused;
    QString Text() const;
};

} // namespace partnerbalance
