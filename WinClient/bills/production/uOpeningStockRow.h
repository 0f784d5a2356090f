#pragma once
// One opening stock row as every opening-stock entry sends it to the server (SaveOpeningRow): the
// row edit of the list, the bill-style entry and the sheet import.
#include <QString>

struct TOpeningStockRow
{
    // 0 for a row typed in a form; -1 for an imported row, whose ware's own costing mode decides.
    int EntryFlag = 0;
    int CostingMode = 0;
    QString WareID, StoreID, PositionID;
    double Quantity = 0, ReferQuantity = 0, Price = 0, Amount = 0;
    QString BlockNumber, ProduceDate, OverdueDate, BatchI, BatchII, Supplier;
    // Each serial number followed by a carriage return, its memo and a carriage return.
    QString SerialText;
};

// Stores the row for the company: the server's result code (0 or more stored), -2 when the call
// did not reach the server.
int SaveOpeningStockRow(const QString& CompanyID, const TOpeningStockRow& Row);
