#pragma once
// The stock batch a bill row takes, as the batch picker hands it back, and the picker itself as
// the bill forms reach it: the stock subsystem sets it when it is installed.
#include <QChar>
#include <QString>
#include <functional>

// WareOrder -1 when nothing was chosen, -9999 for a batch typed in the picker's mode 'A'.
struct TStockBlockRecord
{
    int WareOrder = -1;
    QString BlockNumber;  // 30
    QString ProduceDate;  // 12
    QString OverdueDate;  // 12
    QString GermNumber;   // 20
    QString InspectNO;    // 50
    double Price = 0;
    double Quantity = 0;
    QString StockID;      // 25
    QString PositionID;   // 25
    QString SupplierID;   // 25
};

// The batch picker: WareID, StockID, PositionID, ClientID, CostingMode (0: nothing opens), Mode,
// Kind, CompanyID; Block comes back in every case, WareOrder -1 when nothing was chosen. Empty
// until the stock subsystem is installed: not available.
extern std::function<void(const QString& WareID, const QString& StockID, const QString& PositionID, const QString& ClientID,
                          int CostingMode, QChar Mode, QChar Kind, const QString& CompanyID, TStockBlockRecord& Block)>
    SelectWareStockBlockProc;
