#pragma once
// `TfrmQueryWareOrderNumber`: "商品序列号查询", the movements of serial numbers (of the opener's
// ware, when one is given) with their bills; its condition dialog `TfrmFilterQueryCondition`
// ("查询条件") asks for the serial, the client, the store, the staff member and the flow kind.
#include "uBaseForm.h"
#include "uBaseQueryForm.h"
#include "uSerialNoRules.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class TPickEdit;

class TfrmFilterQueryCondition : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmFilterQueryCondition(QWidget* Parent = nullptr);

    QLineEdit* Edt_Sno;
    TPickEdit *PEdt_DW, *PEdt_CK, *PEdt_ZY;
    QRadioButton *RBAll, *RBbuy, *RBSale;
    QPushButton *B_OK, *B_Cancel;
    TWareSerialCondition Values;   // the ids the pickers chose

    void Pick(TPickEdit* Edit);
    // What the dialog holds now (the serial as typed, the ids, the flow kind).
    TWareSerialCondition Current() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString* idOf(TPickEdit* Edit);
};

// The dialog; the conditions are assigned from it in every case, also after a cancel. True when
// the user confirmed.
bool ShowSerialQueryCondition(QString& SerialNo, QString& ClientID, QString& StockID, QString& StaffID, int& FlowKind);

class TfrmQueryWareOrderNumber : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryWareOrderNumber();

    enum { lnID = 1, lnBillID = 2, lnBillType = 3 };
    TWareSerialCondition Condition;
    int LoadedRows = 0;

    void InitGrid() override;
    bool LoadData() override;
    bool TryApplyFilter() override;
    bool FillGrid() override { return TryApplyFilter(); }
    void TreeDown() override { tbEditClick(); }

    // Opening: the grid, the dialog, the first load; false closes the form.
    bool Open(int Module, const QString& WareID);
    // "查询条件": the dialog again; confirmed conditions reload.
    void tbQueryClick();
    // "查看单据": the current row's bill, read-only.
    void tbEditClick();

protected:
    bool event(QEvent* e) override;

private:
    bool askCondition();
};

// The entry "ShowWareSerialNoQuery" (Module, Mode, WareID).
void ShowWareSerialNoQuery(int Module, int Mode, const QString& WareID);
