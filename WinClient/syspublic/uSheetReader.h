#pragma once
// The one reader of spreadsheet files that imports use: an Excel 97-2003 workbook (.xls, read
// with FreeXL) or an Office Open XML workbook (.xlsx, read from its zip parts). One named sheet
// is read whole: row 1 holds the column captions, every further non-blank row is a record, and
// every cell arrives as the text a user sees: numbers without exponent or a trailing ".0",
// dates as "YYYY-MM-DD". The kind of file is told by its first bytes, not by its name.
#include <QString>
#include <QStringList>
#include <vector>

struct TSheet
{
    QStringList Captions;
    std::vector<QStringList> Rows;   // each row as long as Captions
    std::vector<int> RowNumbers;     // each row's number in the sheet, the captions' row being 1

    // Index of the column with exactly this caption, or -1.
    int ColumnOf(const QString& Caption) const { return Captions.indexOf(Caption); }
    bool HasColumn(const QString& Caption) const { return ColumnOf(Caption) >= 0; }
    // The row's cell under a caption; empty when the column is missing.
    QString Cell(int Row, const QString& Caption) const;
};

// Reads the sheet SheetName of the workbook. False with a clear message in Error when the file
// cannot be read, is not a workbook, is damaged or has no such sheet; Sheet is then empty.
bool ReadSheet(const QString& FileName, const QString& SheetName, TSheet& Sheet, QString& Error);

// One sheet of a workbook read whole: every row from the first, blank ones too, each cell as the
// text a user sees.
struct TWorkbookSheet
{
    QString Name;
    std::vector<QStringList> Rows;
};

// Every sheet of the workbook, in the workbook's order. False with a clear message in Error
// when the file cannot be read, is not a workbook or is damaged; Sheets is then empty.
bool ReadWorkbook(const QString& FileName, std::vector<TWorkbookSheet>& Sheets, QString& Error);

// A number as a sheet shows it: at most 15 significant digits, no exponent, no trailing zeros.
QString SheetNumberText(double Value);
