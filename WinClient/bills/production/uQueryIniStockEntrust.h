#pragma once
// `TfrmQueryIniStockEntrust`: the opening consignment stock per ware, for one partner or all of
// them, in the class tree or as a list: goods our clients hold to sell for us (kind 1, "委托代销期初
// 库存状况") or goods suppliers left with us (kind 5, "受托代销期初库存状况"). While the books are
// being opened one ware of one partner is edited through the consignment box.
#include "uBaseQueryForm.h"

class QComboBox;
class QLabel;
class TExEdit;

class TfrmQueryIniStockEntrust : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    explicit TfrmQueryIniStockEntrust(int Kind);

    enum { cNo = 0, cCode, cName, cStandard, cType, cArea, cUnit, cQuantity, cReferQuantity, cTaxSumTo, cCostSumTo, cColumns };
    enum { lRecNo = 0, lSelfID = 1, lNodeSum = 19, lColumns = 20 };

    int Kind = 1;
    QString ClientID = QStringLiteral("%");
    bool EntryOpen = true;

    void AddIndustryColumns() override;
    void ApplyFilter() override;
    bool LoadData() override;
    bool CanDrillDown() override;
    void OpenDetail() override;
    void AfterFillRow(int, const QString&, double) override {}

    // The edit of the current row (修改期初, Enter, double-click).
    void tbEditClick();
    void EditRow(const QString& WareID, int Row);
    void tbSerialNoClick();
    // The partner picker; true when one was chosen.
    bool PickPartner();

    QString Link(int Col) const;
    QString FormCompany() const;

    QLabel* lblClient;
    TExEdit* edtClientInfo;
    QLabel* lblShowMode;
    QComboBox* cmbShowMode;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    bool ownCompany();
};

// Opens the list as a child window (Module 407; Kind 1 consigned out, 5 consigned in).
void ShowIniStockEntrust(int RightModule, int Kind, const QString& Preset);
