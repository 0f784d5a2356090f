#pragma once
// `TfrmQueryStockWare`: the stock status report "库存状况表" (mode 'K') and "历史库存状况表" (mode
// 'H', the stock at a date): every ware with its stock in one store or all of them, valued at a
// price basis the user picks, with the drill-downs into the ware's ledger, batches, spreads,
// serial numbers, memo and analysis. `SelectGetPriceOption` is its price basis dialog.
#include "uBaseQueryForm.h"
#include <array>

class QComboBox;
class QLabel;

class TfrmQueryStockWare : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryStockWare(QChar Mode, bool AllStores);

    // Columns of the main grid and of the linked grid.
    enum { cCode = 1, cName, cStandard, cType, cBrand, cArea, cMaker, cPosition, cBarcode, cUnit, cAuxUnit, cQuantity,
           cAuxQuantity, cReferQuantity, cPrice, cAmount, cRetailPrice, cRetailAmount, cColumns };
    enum { lRecNo = 0, lSelfID = 1, lNodeSum = 19, lCostingMode = 20, lParentID = 21, lWarningDown = 22, lColumns = 23 };

    QChar Mode;
    bool AllStores;
    QString StoreFilter = QStringLiteral("%");
    QString PositionFilter;
    QString StockDate;
    std::array<QString, 8> SearchTexts;
    int PriceBasis = 1;

    void AddIndustryColumns() override;
    bool CanShow() override;
    void ApplyFilter() override;
    bool LoadData() override;
    bool FillGrid() override;
    void AfterFillRow(int Row, const QString& UnitName, double UnitRate) override;
    bool CanDrillDown() override;
    void OpenDetail() override;

    // The toolbar's steps.
    void tbPriceClick();
    void tbStockClick();
    void tbPositionClick();
    void tbDateClick();
    void tbQueryClick();
    void tbDetailClick();
    void tbJobClick();
    void tbDist1Click();
    void tbDist2Click();
    void tbSerialNoClick();
    void tbMemoClick();
    void tbAnalyseClick();

    // The current row's ware id (link column 1), empty for none.
    QString CurrentWareID() const;

    TTBItem* tbDist2;
    QLabel *lblStore, *lblPosition, *lblHint;
    QComboBox* cbDisplayZero;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    bool pickStore();
    void applyPriceBasis();
    QString link(int Col) const;
};

// Opens the report: Module (421), AllStores, Mode 'K' or 'H', a ware id to show alone, and the
// search's code and name texts.
void ShowQueryStockWare(int Module, bool AllStores, QChar Mode, const QString& WareID, const QString& CodeText,
                        const QString& NameText);

// The price basis dialog "选择": the basis chosen (1-6), or Current when cancelled.
int SelectGetPriceOption(int Current);
