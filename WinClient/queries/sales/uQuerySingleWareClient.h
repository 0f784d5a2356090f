#pragma once
// `TfrmQuerySingleWareClient` ("单个商品查找" / "单个单位查找"): one ware's stock and the history of
// its sale and purchase prices, or one partner's balance and its bills; from there the stock
// distribution, the master record, a bill or three account books.
#include "uBaseQueryForm.h"

class QLabel;
class QLineEdit;

class TfrmQuerySingleWareClient : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    explicit TfrmQuerySingleWareClient(QChar Mode);
    QChar Mode;
    QString ID, RememberedName;
    QLabel *lblWare, *lblStockCount;
    QLineEdit* edtWare;
    TTBItem *tbEditBill, *tbDetail1, *tbDetail2, *tbDetail3;

    void InitGrid() override;
    bool LoadData() override;
    bool TryApplyFilter() override;
    void Choose();
    void LeaveEdit();
    void tbEditClick();
    void tbDistributionClick();
    void tbEditBillClick();
    void tbDetailClick(int Which);

protected:
    bool event(QEvent* e) override;
};

TfrmQuerySingleWareClient* ShowQuerySingleWareClient(int Module, QChar Mode);
