#pragma once
// `TfrmQueryWareGoodMassDate` ("商品保质期查询"): the stock batches of one store or all stores with
// their production and expiry dates, each row coloured expired, near expiry or safe; its
// condition dialog `TfrmEditWarnDate` ("报警天数") asks for the store.
#include "uBaseQueryForm.h"

class QComboBox;
class QLabel;

// The condition dialog; true with the store and days handed back when confirmed.
bool EditWarnDate(int Mode, QString& StoreID, QString& StoreName, int& Days);

class TfrmQueryWareGoodMassDate : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryWareGoodMassDate();

    enum { cNo = 0, cCode, cName, cStandard, cType, cArea, cStore, cQuantity, cPrice, cDays, cBlock, cProduce, cOverdue, cColumns };
    int WarnMode = 1;
    QString StoreID, StoreName, DateText;
    int AlarmDays = 30;
    QLabel *Label3, *Label4;
    QComboBox* cbxShowMode;

    void InitGrid() override;
    bool LoadData() override;
    bool TryApplyFilter() override;
    bool FillGrid() override { return TryApplyFilter(); }
    bool AskConditions();
    void tbSelectClick();
    void RefreshMessage();

protected:
    bool event(QEvent* e) override;
};

void ShowQueryWareGoodMassDate(int Module, const QString& FilterValue, int Mode);
