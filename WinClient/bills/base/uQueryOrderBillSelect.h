#pragma once
// `TfrmQueryOrderBillSelect` ("订单查询"): the order bills of one order type, open ones first, the
// bill's client's only when the bill has one, by delivery date range; a bill starts from the one
// chosen. Finished orders are listed under "全部订单" but cannot be chosen.
#include "uBaseForm.h"
#include <QString>

class QComboBox;
class QLabel;
class TClientDataSet;
class TStringExGrid;
class TTBItem;

class TfrmQueryOrderBillSelect : public TfrmBaseForm
{
    Q_OBJECT
public:
    TfrmQueryOrderBillSelect(int OrderBillType, const QString& ClientID, int ClientClass);

    int OrderBillType = 0;
    QString ClientID;
    int ClientClass = 0;
    QString FromDate, ToDate;   // delivery date range, "YYYY-MM-DD"; both empty: none
    int ChosenID = 0, ChosenType = 0;

    QLabel *lblCaption, *lblFiltrate;
    QComboBox* cbxFiltrate;     // 0 "未完订单", 1 "全部订单"
    TStringExGrid* MainGrid;
    TTBItem *tbSelect, *tbDate, *tbExit;
    TClientDataSet* DataSet;

    // The query text for the current filters.
    QString QueryText() const;
    // Runs the query and fills the grid; false when the server refused it (the grid stays empty).
    bool Reload();
    // 选择: takes the current row's bill and closes, unless it holds none or is finished.
    void tbSelectClick();
    void tbDateClick();
    // The grid row of a bill id; -1 when it is not listed.
    int RowOfBill(int BillID) const;

    // The caption of an order type's picker.
    static QString CaptionOf(int OrderBillType);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

// Shows the picker (mode 'E') for the order type; true with the chosen order's id and type. The
// reserved arguments are 0 and change nothing. ClientClass limits the clients of the distribution
// types 220 and 221 (3: classes 4 and 5).
bool SelectOrderBill(QChar Mode, int OrderBillType, int Reserved1, const QString& ClientID, int Reserved2, int ClientClass,
                     int& BillID, int& BillType);
