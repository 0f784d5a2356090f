#pragma once
// `TfrmQueryWareSaleStatList` ("商品销售统计表"): nine statistics lists in one form, chosen by a
// kind character (see uWareSaleStatRules.h): purchases or sales per ware or per partner, per
// month, the combined purchase, sale and stock list and the borrowed and lent lists. The server
// prepares every figure; the form lays them into the query base's grid and class tree, filters
// the rows on the client and drills down into the account book, the lowest prices, the
// single-ware analysis and the monthly chart.
#include "uBaseQueryForm.h"
#include <array>

class QComboBox;
class QLabel;

class TfrmQueryWareSaleStatList : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    explicit TfrmQueryWareSaleStatList(QChar Kind);

    QChar Kind;
    std::array<int, 9> BillTypes{};
    QString WareID, ClientID, StaffID, DeptID, StoreID, SixthID;
    QString DateFrom, DateTo;

    void AddIndustryColumns() override;
    bool CanShow() override;
    void ApplyFilter() override;
    bool LoadData() override;
    bool CanDrillDown() override;
    void OpenDetail() override;

    void tbQueryClick();
    void tbPriceClick();
    void tbJobClick();
    void tbGraphClick();

    // The current row's record id (empty on the blank row below the data).
    QString CurrentRecordID() const;

    QComboBox *cbxFilter, *CmbFareType, *cbxPriceMode;
    QLabel *FareType_Label, *lblPriceMode;
    QLabel *Label_dw, *lab_dw, *Label_zy, *lab_zy, *Label_bm, *lab_bm, *Label_ck, *lab_ck, *Label_sp, *lab_sp;

private:
    void showFilterNames();
    bool rowChosen() const;
};

// Opens the list of the kind for the module; FilterValue (a ware, or a partner for I and O)
// lists that record alone.
void ShowQueryWareSaleStatList(int Module, QChar Kind, const QString& FilterValue);
