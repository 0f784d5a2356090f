#pragma once
// Rows of a bill read from a workbook: the first sheet "Sheet1" with a caption row, each record
// finding its ware by serial number, barcode, code or (through the picker) name, then placed by
// the form's AddWareRow and given the cells of the optional columns. Records whose ware is not
// found, serial numbers not in stock and records that found no free row are each listed.
#include <QString>
#include <QStringList>

class TfrmBaseBillForm;
struct TSheet;

struct TBillImportResult
{
    int Imported = 0;
    QStringList Failed;           // " [code,name,barcode]" of records whose ware was not found
    QStringList UnknownSerials;   // serial numbers not in stock
    QStringList Dropped;          // " [code,name,barcode]" of records the full grid had no row for
};

// The query that reads a ware's unit of that name.
QString WareUnitByNameSQL(const QString& WareID, const QString& UnitName);

// Imports the sheet's records into the form's grid; shows nothing.
TBillImportResult ImportSheetRows(TfrmBaseBillForm* Form, const TSheet& Sheet);
// The messages that close an import, in order: serial numbers, failed records, dropped records.
QStringList ImportResultMessages(const TBillImportResult& Result);
// Reads the file and imports it, then shows the closing messages. False when the file could not
// be read (the user was told why; nothing was imported).
bool ImportRowsFromFile(TfrmBaseBillForm* Form, const QString& FileName, TBillImportResult* Result = nullptr);
// "从EXCEL导入": asks for the file, then ImportRowsFromFile.
void ImportRowsFromExcel(TfrmBaseBillForm* Form);
