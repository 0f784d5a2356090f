#pragma once
// `TfrmBillInitReplaceBill` ("期初建账【账外商品】"): one client's opening off-book rows in a grid,
// on the bill form base but without a number, date, draft or posting. The rows live in GridTemp;
// the grid shows them. A save sends every row under a fresh mark and then commits the mark, all
// in one save group: the client's rows are replaced whole or not at all.
#include "uBaseBillForm.h"
#include "uWareStockReplaceRules.h"
#include <functional>

class QLineEdit;

class TfrmBillInitReplaceBill : public TfrmBaseBillForm
{
    Q_OBJECT
public:
    enum { gNo, gWare, gCode, gProduceDate, gBlock, gStockType, gRefer, gQuantity, gColumns };

    explicit TfrmBillInitReplaceBill(QWidget* Parent = nullptr);
    ~TfrmBillInitReplaceBill() override;

    QString CompanyID, ClientID, ClientName;
    bool Saved = false;
    std::function<void()> OnClosed;
    stockreplace::TReplaceRows GridTemp;
    QLabel* lblClient;
    QLineEdit* edtClient;
    QAction* mnOrderNo;

    void SetupColumns();
    // The rows of the data set into GridTemp.
    void LoadRows(TClientDataSet* DataSet);
    bool FillMainGrid();
    bool ValidateRows();
    bool SaveRows();
    void PickForColumn(int Col);
    void DeleteCurrentRow();
    int FindRowByWareName(const QString& Name, bool Remove);
    QString GetStockTypeNegative(const QString& StockTypeID);
    // The cell left for another: figures made positive, a name typed over given back, the row's
    // texts into GridTemp.
    void CellLeft(int Col, int Row);
    void GridEnter();
    void GridDblClick();
    void tbSaveClick();
    int CurrentCol() const;
    void GotoCell(int Col, int Row);

    void CalcRow(TStringExGrid*, TBillRows&, int) override {}
    void CalcTotals(TStringExGrid*, TBillRows&) override {}

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void setGridRows(int Count);
    bool m_updating = false;
    bool m_closeDecided = false;
    int m_baseRowCount = 0;
};

// Loads the client's rows and shows the grid form (false when the load failed); OnClosed is
// called when it closes.
bool OpenInitReplaceBill(const QString& ClientName, const QString& ClientID, const QString& CompanyID, std::function<void()> OnClosed);
