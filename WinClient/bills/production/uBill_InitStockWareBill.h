#pragma once
// `TfrmBillInitStockWareBill` ("库存商品期初数量录入"): the opening stock of many wares of one
// store typed in a grid as a bill is, on the bill form base but without a number, date, draft or
// posting. Each row is stored as an opening stock row; a batch-costed ware's row opens its
// opening batch list, which stores the batches itself.
#include "uBaseBillForm.h"
#include <QPointer>
#include <functional>

class TfrmBillInitStockWareBill : public TfrmBaseBillForm
{
    Q_OBJECT
public:
    explicit TfrmBillInitStockWareBill(QWidget* Parent = nullptr);
    ~TfrmBillInitStockWareBill() override;

    QChar Mode = QLatin1Char('P');
    QString CompanyID, StoreID, PositionID;
    bool Saved = true;
    // Called with the owner when the form closes (the status list refreshes).
    std::function<void(QWidget* Owner)> OnClosed;
    QPointer<QWidget> Owner;
    QLabel *lblStock, *Label1;
    QLineEdit *edtStock, *edtPosition;

    void SetupColumns();
    bool ChooseFirstStore();
    // A cell was selected: a code or name cell left gets its text back (typing there only
    // filters the picker), one entered remembers its text; the figure cells are not typed into.
    void CellEntered(int Col, int Row);
    void PickRowWare(QChar FilterMode, const QString& FilterText);
    // 'N': the stored opening figures of the current row's ware in the store and position;
    // otherwise the figures given.
    void LoadRowValues(QChar Kind, double Amount = 0, double RefQty = 0, double Qty = 0);
    void EditRowValues();
    void OpenRowBatches();
    bool SaveRow(int Row);
    bool SaveAllRows();
    void tbSaveClick();
    void tbStoreClick();
    void tbPositionClick();
    // Enter in the grid: a code or name cell picks, a figure cell edits and moves on.
    void GridEnter();
    void GridDblClick();
    // A row appended at the end of the grid and of the row block.
    void AppendRow();
    void DeleteCurrentRow();
    void ClearAllRows();
    int CurrentRow() const;
    int CurrentCol() const;
    void GotoCell(int Col, int Row);
    QString Cell(int Col, int Row) const;

    void CalcRow(TStringExGrid*, TBillRows&, int) override {}
    void CalcTotals(TStringExGrid*, TBillRows&) override {}

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // The store (kind 'K') or position ('O') changed after the rows are stored; the listed wares
    // show their figures there.
    void changePlace(QChar Kind, const QString& Question, const QString& Context, QString& ID, QLineEdit* Name);
    void setCell(int Col, int Row, const QString& Text);
    void clearRow(int Row);
    QString m_enteredText;
    int m_enteredRow = -1, m_enteredCol = -1;
    int m_pickedRow = 0;
    int m_baseRowCount = 0;
    bool m_updating = false;
    bool m_closeDecided = false;
};

// Opens the form after the first store is chosen (null when the choice was cancelled).
TfrmBillInitStockWareBill* ShowOpeningStockBill(QChar Mode, const QString& CompanyID, const std::function<void(QWidget*)>& OnClosed,
                                                QWidget* Owner);
