#pragma once
// The picker form's rules that need no window: the columns each kind lists and how they are
// laid out, which rights mask them, which list a run loads, what a direct lookup and a list call
// accept, which table carries record rights, and the filter panel's height.
#include <QChar>
#include <QList>
#include <QPair>
#include <QString>
#include <vector>

// What the list of a run depends on.
struct TPickerListState
{
    QChar Kind;
    int SubMode = 0;
    bool ShowStock = false;      // P: the stock list (item 9)
    bool ShowBalances = false;   // B: receivables and advances (item 26)
    bool CompactList = false;
    bool UsePos = false;         // O: storage positions are used ("UsePos")
    bool HasContext1 = false;    // O: a ware
    bool HasContext2 = false;    // K: a ware; L, S: the ware's size or colour group
    bool Item148 = false;        // P: preset prices 2 and 3 instead of the purchase prices
    QString PosName;             // the configured word for a storage position
};

// One listed column after the row number.
struct TPickerColumn
{
    QString Caption;
    QString Field;
    int Format = 0;   // 0 text, 1 quantity, 2 amount (Field − Field2)
    QString Field2;
    bool Optional = false;   // the rows may lack the field
};
std::vector<TPickerColumn> PickerColumns(const TPickerListState& State);
// Column widths by field: names 220, codes and bar codes 110, addresses 200, others 90.
int PickerColumnWidth(const QString& Field);
// Quantities, prices, rates and balances read right-aligned.
bool IsPickerNumericField(const QString& Field);
// The reference-quantity column (a system column unless item 24 shows it); -1 for none.
int PickerReferenceColumn(const TPickerListState& State);
// The stock list applies: P with the stock shown, K with a ware, O with positions and a ware.
bool StockListApplies(const TPickerListState& State);
// The batch/stock button's caption when the list has one (K with a ware, O with positions and a
// ware); empty when it has none.
QString PickerJobCaption(const TPickerListState& State);

// A column shown as "..." to an operator without the view right of any of its modules.
struct TColumnRight
{
    int Column;
    QList<int> Modules;
};
// The masks of the column set-up.
QList<TColumnRight> PickerLayoutMasks(const TPickerListState& State);
// The masks the rows are written with.
QList<TColumnRight> PickerFillMasks(const TPickerListState& State);

// A service ware may be chosen for no bill or a sales bill (115, 116) only.
bool ServiceWareAllowed(int BillType);
// A direct lookup found its record: 1, or by serial number (999999979) or batch number (999999956).
bool IsDirectLookupHit(int Result);
// A list call failed: a negative result, except a query text that found no rows (-1 of
// OpenBasicQuery), which is an empty list.
bool IsListFailure(int Disp, int Result);
// The table whose records carry rights for a kind; empty for kinds without record rights.
QString RecordRightTable(QChar Kind);
// The client type the master-data editors get: 1 for wares with option 0x0400, else the sub-mode.
int EditorClientType(QChar Kind, quint16 Options, int SubMode);
// The title panel's height: 29 closed; open, 126 for wares (five filters) or 53.
int FilterPanelHeight(bool Open, bool Wares);
// Adding from the picker: never in run modes 'c' and 'm' or offline, nor wares and branches in 'j'
// (the operator's add right is checked besides).
bool PickerAddAllowed(QChar RunMode, bool Online, QChar Kind);
// The filter a search mode fills: '1'..'6' their own slot, '8' the quick search (0); -1 for a
// mode that is no search ('0' and others: the level is listed).
int FilterSlotOfMode(QChar Mode);
// Where the highlight goes after a search for a typed text, whatever field was searched: the
// record whose code is the text (letters in either case), else the one whose full name is it,
// else the first whose code begins with it, else the first (0). Rows are (code, full name).
int TypedMatchIndex(const QList<QPair<QString, QString>>& Rows, const QString& Text);
