#pragma once
// The rules of the bill form's smaller tools, apart from their windows: attachment names and
// listings, the multi-unit sums, which price figure and price column a bill type takes, the
// price list's rows, the per-type default header's settings and the row insertion. Tested
// without a display.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace billtools {

// ---- attachments
struct TAnnexLine
{
    QString Stored;   // the stored file name, memo included
    QString Date;     // the creation date as the listing gives it
};
// The listing's lines ("name|date", CR LF or LF between them); blank lines are skipped.
QList<TAnnexLine> ParseAnnexListing(const QByteArray& Listing);
// "a{x}.doc" -> "a.doc"; a name without "{" stays whole.
QString AnnexDisplayName(const QString& Stored);
// "a{x}.doc" -> "x"; empty without braces.
QString AnnexMemo(const QString& Stored);
// The stored name a memo gives: "a" + "{" + memo + "}" + ".doc", or the display name for none.
QString AnnexStoredName(const QString& Display, const QString& Memo);
// A memo may not hold braces, angle brackets, slashes, the bar, wildcards, quotes or a colon.
bool AnnexMemoAllowed(const QString& Memo);
QString AnnexMemoRefusal();
// The name a fetched copy takes on this machine: the last segment of the stored name, without
// separators or control characters; "attachment" when nothing is left.
QString AnnexLocalName(const QString& Stored);
// Documents, pictures and plain text open without a question; anything else is asked first.
bool AnnexOpensWithoutAsking(const QString& Name);
// A new bill's folder key: "#" + client key + "_" + the 8-digit number.
QString NewAttachFolder(const QString& ClientKey, int Random);

// ---- multi-unit quantities
struct TUnitQtyRow
{
    QString UnitName;
    double UnitRate = 0;
    QString UnitID;
    QString Quantity;   // cell texts; blank counts 0
    QString Price;
};
// Total in base units (sum of rate x quantity) and the price per base unit (the last row with a
// price and a rate: price / rate; 0 for none).
void SumMoreUnitRows(const std::vector<TUnitQtyRow>& Rows, double& Total, double& BasePrice);

// ---- price figures and columns
// Bill types that take the second figure of GetWarePrices (the sale side); the others the first.
bool TakesSecondPriceFigure(int BillType);
// Bill types whose unit choice asks the client's last price (item 8 on, a client given).
bool AsksClientPriceAfterUnitChoice(int BillType);
// The unit list's price column (3 retail, 4-9 preset 1-6, 10 last purchase) a bill type takes.
// ApplyPriceMode is the client's (item 2 on; -1 unknown), the others the operator's.
int UnitListPriceColumn(int BillType, bool Item2, int ApplyPriceMode, int RetailPriceMode, int SalePriceMode);
// The value a price cell shows for a figure: "..." for a purchase price the user may not see.
QString PriceCellText(double Price, bool Masked);
// A cell's text as a price: "..." and other non-numbers give 0.
double PriceOfCell(const QString& Text);

// The price list (mode 1): 23 rows, their standard captions, dataset fields, purchase rows.
constexpr int kPriceRows = 23;
QString PriceRowCaption(int Row);            // 1 .. 23
QString PriceRowField(int Row);              // empty for 最近售价 (row 12)
bool IsPurchasePriceRow(int Row);
// The rows shown: all 23, or without 4-6 of the presets and 1-3 of the last purchases (item 50 off).
QList<int> ShownPriceRows(bool Item50);
// The unit list's columns 3-24 by field; 最近售价 (column 14) shows the preset 1 figure.
QString UnitListField(int Column);
bool IsPurchasePriceColumn(int Column);
QList<int> HiddenUnitListColumns(bool Item50);

// ---- per-type default header
struct TBillDefaultKey
{
    const char* Key;          // the settings key
    const char* Label;        // the dialog's label
    const char* Table;        // where the long name is looked up
    char Kind;                // the picker kind
    const char* HeaderEdit;   // the bill form's header edit
};
const std::vector<TBillDefaultKey>& BillDefaultKeys();
// The settings section: login database name + "_BILL_" + bill type.
QString BillDefaultsSection(const QString& DBName, int BillType);

// ---- rows
// Whether a row may be inserted at Position (>= 1) of a grid whose data rows are 1 .. LastRow:
// the row must hold a ware and the last row must be free, so no row is pushed out.
bool MayInsertBillRow(bool PositionHoldsWare, bool LastRowHoldsWare);

} // namespace billtools
