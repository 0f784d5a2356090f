#pragma once
// Writing rows into one named sheet of a user's existing workbook: the workbook's other sheets
// are kept (their cells as values), the named sheet is replaced, or added after the others when
// the workbook has none of that name, and the whole workbook is written back as an Excel 97-2003
// workbook.
#include <QString>
#include <QStringList>
#include <vector>

// Rows hold cells as the grid export gives them: a leading apostrophe marks a text, any other
// cell that reads as a number becomes a number. False with a clear message in Error when the
// workbook cannot be read or written; the file is then left as it was.
bool WriteSheetIntoWorkbook(const QString& FileName, const QString& SheetName, const std::vector<QStringList>& Rows,
                            QString& Error);
