#pragma once
// Handing a grid's contents to the user outside the program: a spreadsheet workbook
// (.xlsx), a word-processor document (.docx) holding a table, or an HTML page, each
// written by us and then opened with the desktop.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TStringExGridCore;

// Rows the spreadsheet and document exports take from row 0: through the last row that is not blank.
int ExportRowCount(const TStringExGridCore& Grid);
// Column letters of the n-th column (1 = "A", 27 = "AA", 52 = "AZ", 53 = "BA").
QString ExcelColumnLetters(int n);
// A cell as the spreadsheet gets it: without carriage returns; a leading apostrophe marks text.
QString ExcelCellText(const TStringExGridCore& Grid, int ACol, int ARow);
QString ExportCellText(const TStringExGridCore& Grid, int ACol, int ARow);

// Writers (false and a reason when the file could not be written).
bool WriteXlsxFile(const QString& FileName, const QString& SheetName, const std::vector<QStringList>& Rows,
                   QString* Error = nullptr);
bool WriteDocxTable(const QString& FileName, const std::vector<QStringList>& Rows, const std::vector<int>& Alignments,
                    QString* Error = nullptr);
bool WriteGridHtml(const TStringExGridCore& Grid, const QString& FileName);

// Where the exports without a file of the user's are written.
QString ExportFolder();

// Writes rows of export cells into the sheet SheetName of the existing workbook FileName,
// keeping its other sheets; false with the reason in Error, the file then unchanged.
using TWriteIntoWorkbookProc = std::function<bool(const QString& FileName, const QString& SheetName,
                                                  const std::vector<QStringList>& Rows, QString& Error)>;
extern TWriteIntoWorkbookProc WriteIntoWorkbookProc;

// The grid exports. ExportToExcel with a SheetName and an existing workbook FileName writes the
// grid into that sheet of the workbook (added when missing) and opens it; otherwise it writes a
// new file in the export folder. ExportToWord writes a new file in the export folder and opens
// it; ExportToHTML writes FileName and opens it. Each returns the written file, or empty after
// its message.
QString ExportToExcel(TStringExGridCore& Grid, const QString& FileName, const QString& SheetName);
QString ExportToWord(TStringExGridCore& Grid, const QString& Title = QString());
QString ExportToHTML(TStringExGridCore& Grid, const QString& FileName);
