#pragma once
// `TfrmQueryEditDraftBillPrice` ("批量草稿单价编辑"): per ware and unit, what the drafts of one bill
// type, period, client and ware hold; a new price typed per line is written back into all those
// drafts. Its condition dialog is `TfrmFilterEditDraftBillPrice` ("草稿单据过滤条件").
#include "uBaseForm.h"
#include "uBaseQueryForm.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

struct TDraftPriceFilter
{
    QString BeginDate, EndDate, ClientID, WareID, ClientName, BillTypeName, WareName;
    int BillType = 0;
};

class TfrmFilterEditDraftBillPrice : public TfrmBaseForm
{
    Q_OBJECT
public:
    TfrmFilterEditDraftBillPrice();
    QDateEdit *StartDate, *EndDate;
    QLineEdit *EditClientName, *EditWareName, *EditBillType;
    QPushButton *cmdEnsure, *cmdCancel;
    TDraftPriceFilter Value;
    void Load(const TDraftPriceFilter& F);
    void Pick(QLineEdit* Edit, QChar Kind);
};
bool InputDraftPriceFilter(TDraftPriceFilter& F);

class TfrmQueryEditDraftBillPrice : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryEditDraftBillPrice();
    TDraftPriceFilter Filter;
    QLabel *edt_ClientName, *edt_BillType;
    bool LoadData() override;
    void AfterFillGrid() override;
    void tbQueryClick();
    // Writes one price per line with a ware; the lines the server refused (their codes).
    QStringList SaveLines();
    void tbSaveClick();
    void LineLeft(int Row);
};

TfrmQueryEditDraftBillPrice* ShowDraftPriceEdit(int Module, const QString& Text);
