#pragma once
// `TfrmQueryOrderStockRep`: two reports in one window, chosen by the rights module it opens with.
// "虚拟库存状况" (444): per ware the stock on hand, in drafts and on open purchase and sale orders,
// the saleable quantity and the account set's own formula over them ("Expression1"), optionally
// the stock per store. "销售折扣统计" (446): per ware the sales of a period before and after the
// discount, tax, cost, profit, unit prices and each ware's share of sales and of profit.
#include "uBaseQueryForm.h"
#include "uEditCommExpression.h"
#include <functional>

class QComboBox;
class QLabel;

// The formula's items, in the order the formula column passes their values.
const QStringList& VirtualStockItems();
// The formula an account set without its own uses.
extern const QString kDefaultStockFormula;
// A share of a total in per cent ("12.50％"), "0.00％" for a part or a total of nothing.
QString ShareText(double Part, double Total);
// Amount / Quantity as a price, "0" when either is nothing.
QString UnitPriceText(double Amount, double Quantity);

class TfrmQueryOrderStockRep : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryOrderStockRep();

    // Discount-statistics columns.
    enum { dNo = 0, dCode, dName, dStandard, dType, dArea, dUnit, dQuantity, dReferQuantity, dPrice, dSumTo, dDiscountPrice,
           dDiscountSumTo, dDiscount, dTax, dTaxSumTo, dCost, dProfit, dSaleShare, dProfitShare, dColumns };

    int ReportMode = 1;             // 1 virtual stock, 2 discount statistics
    QString Formula;
    int StoreColumnCount = 0;       // k: the store columns "库存分布" put after column 4
    QStringList StoreNames;
    QString DateFrom, DateTo;
    QString WareID, ClientID, StaffID, DeptID, StoreID, Stock2ID;
    TClientDataSet* QueryDataSet2;
    QLabel *lab_dw, *lab_zy, *lab_ck, *lab_sp, *Label1;
    QComboBox* cbxShowAll;

    // The virtual-stock columns after the k store columns.
    int ColQuantity() const { return StoreColumnCount + 5; }
    int ColDraft() const { return StoreColumnCount + 7; }
    int ColPurchaseOrders() const { return StoreColumnCount + 9; }
    int ColSaleOrders() const { return StoreColumnCount + 11; }
    int ColSaleable() const { return StoreColumnCount + 13; }
    int ColFormula() const { return StoreColumnCount + 14; }

    // The openers' steps; false when the form is to close.
    bool OpenVirtualStock(int Module, const QString& FilterWare);
    bool OpenDiscountStatistics(int Module, const QString& FilterWare);

    void InitGrid() override;
    bool TryApplyFilter() override;
    bool LoadData() override { return TryApplyFilter(); }
    bool FillGrid() override { return true; }
    void InitStockColumns();
    void InitDiscountColumns();
    void LoadVirtualStock();
    void LoadDiscountStat();
    void CalcFormulaColumn();
    bool ShowFilterLabels();
    // The number of filled rows.
    int RowsShown() const { return m_rows; }

    void tbEditClick2();
    void tbQueryClick2();
    void tbDistributionClick();
    void cbxShowAllChange();
    void RefreshMessage();

protected:
    bool event(QEvent* e) override;

private:
    // Fetches the stores' columns (1102); false with a message when there are none.
    bool fetchDistribution(QList<QVariantList>& Rows);
    void fillStoreColumns(const QList<QVariantList>& Rows);
    bool askPeriodAndFilter();
    void startMode(int Module, int Mode, const QString& FilterWare);
    bool firstLoad();
    void hideColumns(const QList<int>& ColIDs);
    // Builds the grid's columns anew: captions, SetTypes for their types, the reference columns
    // hidden unless the account set keeps reference quantities.
    void layColumns(const QStringList& Captions, const QList<int>& ReferColumns, const std::function<void()>& SetTypes);
    // Calls QueryOrderStockReport for the kind and fills the grid anew: each row shown gets its
    // number and then Fill(row) while QueryDataSet stands on it.
    void fetchRows(const QString& Kind, const std::function<void(int)>& Fill);
    int m_rows = 0;
};

// Opens the virtual stock (module 444) for every ware or one ware.
void ShowVirtualStock(int RightID, const QString& WareID);
// Opens the discount statistics (module 446).
void ShowWareDiscountStatistics(int RightID, const QString& WareID);
