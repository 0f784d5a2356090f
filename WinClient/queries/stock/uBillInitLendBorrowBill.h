#pragma once
// `TfrmBillInitLendBorrowBill` ("录入期初借进借出数据"): every opening record of one partner under one
// lent/borrowed code, typed in a grid as a bill is (on the bill form base, without its loading,
// checks, saving or posting) and saved as one batch that replaces the partner's records. The rows
// live in `GridTemp`, the one row store; `MainGrid` is drawn from it.
#include "uBaseBillForm.h"
#include <QList>
#include <functional>

struct TLendBorrowRecord
{
    QString ClientID, WareID, ClientName, WareName;
    QString Quantity = QStringLiteral("0"), ReferQuantity = QStringLiteral("0");
    QString Standard, WareType;
    QString Price = QStringLiteral("0"), SumTo = QStringLiteral("0");
    QString WareCode;
    QString StrictSerial;
    QString Serials;
};

class TfrmBillInitLendBorrowBill : public TfrmBaseBillForm
{
    Q_OBJECT
public:
    explicit TfrmBillInitLendBorrowBill(QWidget* Parent = nullptr);

    enum { cRowNo = 0, cCode, cName, cStandard, cType, cQuantity, cReferQuantity, cPrice, cAmount, cColumns };

    QString CompanyID, PartnerID, PartnerName, Code;
    std::function<void(QWidget*)> OnClose;
    bool Saved = false;
    QList<TLendBorrowRecord> GridTemp;
    QLineEdit* edtClient = nullptr;

    // Loads the partner's records; false (with its message) when the window cannot open.
    bool Load();
    void DrawGrid();
    void AddWare();
    void DeleteRow();
    void EnterSerials();
    // The checks before saving; false with the first failure's message (an empty list fails
    // silently).
    bool CheckRecords();
    bool SaveRecords();
    void tbSaveClick();
    int CurrentCol() const;
    QString Cell(int Col, int Row) const;

    void CalcRow(TStringExGrid*, TBillRows&, int) override {}
    void CalcTotals(TStringExGrid*, TBillRows&) override {}

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void setupColumns();
    // The user moved from one cell to another: the cell left is read into its record.
    void cellLeft(int Col, int Row);
    void gridEnter();
    void gridDblClick();
    int m_lastCol = -1, m_lastRow = -1;
    bool m_drawing = false;
    bool m_closeDecided = false;
};

// Opens the window for one partner and code (an MDI child); OnClose is called with the window when
// it closes.
void ShowBillInitLendBorrowBill(const QString& PartnerName, const QString& PartnerID, const QString& Code, const QString& CompanyID,
                                const std::function<void(QWidget*)>& OnClose);
