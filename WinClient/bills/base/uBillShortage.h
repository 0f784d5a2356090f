#pragma once
// The stock check of a bill being entered (`TfrmBillCheckScarcityWare`, "商品库存状况"): every
// ware row with its bill quantity beside the stock on hand for its ware, store and position, and
// in red every row whose ware, store and position together need more than that stock. Rows in
// another unit than the base unit are compared in base units (quantity x unit rate), as stock is
// kept in base units. It changes nothing.
#include "uBaseForm.h"
#include "uBillGrid.h"
#include <QString>
#include <functional>
#include <vector>

class QTableWidget;
class QToolButton;
class TStringExGridCore;

struct TShortageRow
{
    int BillRow = 0;
    QString Code, Name, StockName, QuantityText;
    // Keys: ware, store, position, batch number (-9999 none), costing mode, unit rate.
    QString WareID, StockID, PositionID;
    int WareNumber = -9999;
    int CostingMode = 0;
    double UnitRate = 1.0;
    double Quantity = 0;   // in the row's unit
    double StockQty = 0;   // base units
    bool Short = false;
};

// The rows the check lists: ware rows with a name. A row without a store or position takes the
// defaults; StoreOverride (the receiving store of transfers) replaces every row's store.
std::vector<TShortageRow> BillShortageRows(TStringExGridCore* Grid, const TBillRows& Rows, const QString& DefaultStockID,
                                           const QString& DefaultPositionID, const QString& StoreOverride = QString());
// The stock query of one row.
QString ShortageStockSQL(const TShortageRow& Row);
// Reads every row's stock on hand; false when a query failed (that row counts 0).
bool ReadShortageStock(std::vector<TShortageRow>& Rows);
// Marks the rows whose group of ware, store and position needs more than their stock.
void MarkShortages(std::vector<TShortageRow>& Rows);

class TfrmBillCheckScarcityWare : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmBillCheckScarcityWare(QWidget* Parent = nullptr);
    void ShowRows(const std::vector<TShortageRow>& Rows);
    QTableWidget* MainGrid;
    QToolButton* tbExit;
};

// Lists and shows the dialog for the bill grid.
void ShowBillStockShortage(const QString& DefaultStockID, const QString& DefaultPositionID, TStringExGridCore* Grid,
                           const TBillRows& Rows, const QString& StoreOverride = QString());

// Items 83 and 84 before a post: every ware row of the grid going out at moving average (service
// wares aside) asks whether it takes stock below zero (83) and whether its cost lies far from the
// last purchase price (84, the figures shown only with right 529). False when the user stops
// there. StoreOf gives the store a row's goods leave.
bool CheckRowsStockAndCost(TStringExGridCore* Grid, const TBillRows& Rows,
                           const std::function<QString(const TBillDetailRecord&)>& StoreOf);
