#pragma once
// The opening stock's sheet import: every row of the sheet "Sheet1" of an .xls or .xlsx workbook
// is one ware's opening stock in the store (and position) chosen in the opening stock list. The
// rows are read and every ware looked up first; the rows found are then stored in one save group,
// so a refused row leaves nothing of the sheet stored and a corrected sheet can be imported again.
// Rows whose ware is unknown or whose quantity is not above zero are skipped and listed.
#include "uOpeningStockRow.h"
#include <QString>
#include <QStringList>
#include <vector>

struct TSheet;

namespace openingimport {

// The captions the user's terms name (the serial numbers and the two extra batch fields).
struct TTerms
{
    QString Serial = QStringLiteral("序列号");
    QString BatchI = QStringLiteral("批号I");
    QString BatchII = QStringLiteral("批号II");
};

// One sheet row as read.
struct TImportRow
{
    int SheetRow = 0;   // its row number in the sheet; the captions are row 1
    QString Barcode, Code, Name;
    TOpeningStockRow Stock;   // the figures and batch texts; the ware, store and position are set later
};

// The price rule: without a price column the price is the amount over the quantity; without an
// amount column, or with no amount, the amount is quantity x price; a price given wins over an
// amount given (the amount becomes quantity x price).
void ApplyPriceRule(bool HasPrice, bool HasAmount, double Quantity, double& Price, double& Amount);

// Every row of the sheet with its figures after the price rule; an entirely blank row is none.
std::vector<TImportRow> ReadImportRows(const TSheet& Sheet, const TTerms& Terms);

// The question asked before the file is chosen.
QString QuestionText(const QString& SerialWord);

// What a row the server refused says, naming the row.
QString RefusalText(int Code, const TImportRow& Row, const QString& SerialWord);

// The outcome of an import.
struct TOutcome
{
    int Stored = 0;
    QStringList Skipped;   // one line per skipped row: its number, ware and reason
    int RefusedCode = 0;   // below 0: the server refused RefusedRow and nothing was stored
    TImportRow RefusedRow;
    bool Failed = false;   // the save group could not be opened or kept: nothing was stored
    qint64 GroupMs = 0;    // how long the save group was open
};

// The closing words of an import that stored its rows (or had none to store).
QString SummaryText(const TOutcome& Outcome);

// Looks every row's ware up (by barcode in the store, else by code, else by full name), then
// stores the rows found in one save group for the company, store and position. No dialog is shown.
TOutcome ImportRows(std::vector<TImportRow> Rows, const QString& CompanyID, const QString& StoreID, const QString& PositionID);

} // namespace openingimport
