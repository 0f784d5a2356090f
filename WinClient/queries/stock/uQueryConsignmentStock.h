#pragma once
// The consignment family's two lists, by off-account kind (1 consigned out, 4 sale delivery, 5
// consigned in): `TfrmQueryConsignmentStock`, what is still out with the partners (or held for
// them) per ware and class, and `TfrmQueryEntrustSelClient`, each partner's opening, sent,
// settled, returned, repriced and unsettled amounts. Both read every level of their tree at once
// and let the query base filter it.
#include "uBaseQueryForm.h"

class QComboBox;
class QLabel;
class TExEdit;

// The captions of a kind (1, 4 or 5).
struct TConsignmentKind
{
    int Kind;
    const char* StockTitle;
    const char* ClientTitle;
    const char* SheetName;  // the count sheet's name in its messages
    const char* SpecialCode;
};
const TConsignmentKind& ConsignmentKind(int Kind);

class TfrmQueryConsignmentStock : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    explicit TfrmQueryConsignmentStock(int Kind);

    enum { cNo = 0, cClient, cCode, cName, cStandard, cType, cArea, cUnit, cUnit2, cQuantity, cQuantity2, cReferQuantity, cSettle, cCost };
    enum { lRecNo = 0, lSelfID = 1, lNodeSum = 19, lColumns = 20 };

    int Kind = 1;
    QString ClientID;
    QLabel* lblClient;
    TExEdit* EditClient;
    QComboBox* cmbShowMode;

    void AddIndustryColumns() override;
    void ApplyFilter() override;
    bool LoadData() override;
    bool CanDrillDown() override;
    void OpenDetail() override;
    void AfterFillRow(int, const QString&, double) override {}

    void PickClient();
    void OpenLedger();
    void OpenCountSheet();
    void ShowSerials();
    QString Link(int Col) const;
    QString FormCompany() const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};

class TfrmQueryEntrustSelClient : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    explicit TfrmQueryEntrustSelClient(int Kind);

    enum { cNo = 0, cCode, cName, cInit, cSend, cCheck, cQuit, cAdjust, cNotOut, cInitCost, cSendCost, cQuitCost, cCheckCost, cNotOutCost };
    enum { lRecNo = 0, lSelfID = 2, lNodeSum = 19, lColumns = 20 };

    int Kind = 1;
    bool CostRight = false;
    QComboBox* cmbShowMode;

    void AddIndustryColumns() override;
    void ApplyFilter() override;
    bool LoadData() override;
    bool CanDrillDown() override;
    void OpenDetail() override;
    void AfterFillRow(int, const QString&, double) override {}

    // The partner's account book ('N': its settlements, kind 5 only).
    void OpenAccountBook(QChar Book);
    QString Link(int Col) const;
    QString FormCompany() const;
};

int ShowQueryConsignmentStock(int Module, int Kind, const QString& FilterValue);
int ShowQueryEntrustSelClient(int Module, int Kind, const QString& FilterValue);
