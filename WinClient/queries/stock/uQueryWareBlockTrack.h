#pragma once
// `TfrmQueryWareBlockTrack`: "库存商品批次跟踪", one batch of one ware followed through the
// purchase and sale bills of a period, with the ware's stock in a store in the header; its filter
// dialog `TfrmEditWareBatTrack` ("商品批号跟踪") asks for the ware and the batch.
#include "uBaseForm.h"
#include "uBaseQueryForm.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// What the filter dialog returns.
struct TWareBatTrack
{
    QString WareID, WareName, ProduceDate, BlockNumber, GermNumber, InspectNO;
};

class TfrmEditWareBatTrack : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmEditWareBatTrack(QWidget* Parent = nullptr);

    QLineEdit *edtWare, *edtBlockNumber, *edtGermNumber, *edtInspectNO;
    QDateEdit* dtpProduceDate;
    QLabel *lblGermNumber, *lblInspectNO;
    QPushButton *bbOK, *bbCancel;
    QString WareID;

    void PickWare();
    void bbOKClick();
    TWareBatTrack Values() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

// The dialog; true with Values set when confirmed.
bool EditWareBatTrack(TWareBatTrack& Values);

class TfrmQueryWareBlockTrack : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryWareBlockTrack();

    enum { cNo = 0, cDate, cNumber, cSummary, cHandler, cPartner, cQuantity, cAmount, cMaker, cProduceDate, cBlock, cOverdue,
           cGerm, cInspect, cStore, cStandard, cType, cUnit, cLinkman, cColumns };
    enum { lBillID = 0, lBillType, lStockID };

    TWareBatTrack Filter;
    QString DateFrom, DateTo, StoreID;
    QLabel *lblWare, *lblBlock, *lblStore, *lblStock;

    void InitGrid() override;
    bool LoadData() override;
    bool TryApplyFilter() override;
    bool FillGrid() override { return TryApplyFilter(); }
    void RefreshMessage();
    void TreeDown() override { tbOpenClick(); }

    // The ware's stock in a store ("00000": all of them).
    double StockIn(const QString& Store);
    // Opening: the period and the filter, then a load; false when the form closed.
    bool Open(int Module, const QString& FilterValue);
    // "查询条件": a new period and filter, then a load.
    void tbQueryClick();
    // "仓库": another store in the header.
    void tbStockClick();
    // "查看": the row's bill.
    void tbOpenClick();

protected:
    bool event(QEvent* e) override;

private:
    bool askFilter();
    void loadWithMessage();
    void showStore(const QString& Store, const QString& Name);
};

void ShowQueryWareBlockTrack(int Module, const QString& FilterValue);
