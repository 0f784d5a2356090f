#pragma once
// `TfrmQueryWareStockBlock`: the stock batches of one ware in a store (and position), modal. Bills
// pick a batch from it ('G' current lots, mode 'S' pick, 'A' pick or type a new one), the
// opening-stock forms maintain the opening lots ('I', mode 'W', stored on the server at once,
// or 'R' to view) and the collect-and-pay bills pick a client's batch ('D').
#include "uBaseQueryForm.h"
#include "uStockBlockRecord.h"

class QLabel;

class TfrmQueryWareStockBlock : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryWareStockBlock();

    enum { cNo = 0, cQuantity, cPrice, cAmount, cProduceDate, cLifeDays, cOverdueDate, cBlockNumber, cGermNumber, cInspectNO,
           cSupplier, cBuyDate, cArea, cMaker, cColumns };
    enum { lSerials = 1, lIndexID, lStockID, lPositionID, lPrice, lWareOrder, lSupplierID, lColumns };

    QString WareID, StockID, PositionID, ClientID, CompanyID, TableName;
    int CostingMode = 0;
    QChar Mode = QLatin1Char('R'), Kind = QLatin1Char('G');
    TStockBlockRecord Block;
    QLabel *lblWare, *lblSecond, *lblPosition, *lblArea;

    // Title, columns, buttons, first load, shown modally.
    void Execute();
    void SetupTitle();
    void SetupBatchColumns();
    bool LoadBatches();
    // 'A' add, 'M' modify, 'D' delete.
    void EditBatch(QChar Action);
    // Stores the grid as the ware's opening lots in one save group: all rows or none.
    bool SaveBatches();
    void ReturnBatch();

    void tbSelectClick() { ReturnBatch(); }
    void tbAddClick();
    void tbEditClick();
    void tbDelClick();
    void tbExitClick() { close(); }

private:
    QString cell(int Col, int Row) const;
    QString linkCell(int Col, int Row) const;
    int firstBlankRow() const;
    void putRow(int Row, double Quantity, double Price, double Amount, const QString& ProduceDate, const QString& OverdueDate,
                const QString& GermNumber, const QString& InspectNO, const QString& BlockNumber, const QString& Serials,
                const QString& SupplierID);
};

// Opens the picker: WareID, StockID, PositionID, ClientID, CostingMode (0: nothing opens), Mode,
// Kind, CompanyID; Block comes back in every case (cleared, WareOrder -1, when nothing was chosen).
void SelectWareStockBlock(const QString& WareID, const QString& StockID, const QString& PositionID, const QString& ClientID,
                          int CostingMode, QChar Mode, QChar Kind, const QString& CompanyID, TStockBlockRecord& Block);

// The text of a batch save's refusal, naming the row.
QString BatchSaveMessage(int Row, int Code);
