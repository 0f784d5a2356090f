#pragma once
// `TfrmQueryStockWareInit` ("期初库存状况表"): the opening stock per ware for one store or all of
// them, in the class tree or as a list, and the way into every kind of opening stock entry: a
// ware's row through the stock box, a batch-costed ware's batch list, and the bill-style entry.
// Once the books are opened it only shows the figures.
#include "uBaseQueryForm.h"
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;

class TfrmQueryStockWareInit : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    explicit TfrmQueryStockWareInit(int Mode);

    enum { cNo = 0, cCode, cName, cStandard, cType, cArea, cBarcode, cUnit, cAuxUnit, cQuantity, cAuxQuantity, cPrice, cAmount,
           cColumns };
    enum { lRecNo = 0, lSelfID = 1, lNodeSum = 18, lCostingMode = 19, lQuantity = 20, lReferQuantity = 21, lColumns = 22 };

    QString StoreID = QStringLiteral("%");
    QString PositionID = QStringLiteral("%");
    int AllowAllStores = 0;
    bool EntryOpen = true;
    std::array<QString, 8> SearchTexts;

    void AddIndustryColumns() override;
    bool CanShow() override;
    void ApplyFilter() override;
    bool LoadData() override;
    bool FillGrid() override;
    void AfterFillRow(int, const QString&, double) override {}
    bool CanDrillDown() override;
    void OpenDetail() override;

    // Edits and stores one ware's opening row through the stock box.
    void EditOpeningStockRow(const QString& WareID, int CostingMode, double Qty, double RefQty, double Price, double Amount);
    void tbStockClick();
    void tbPositionClick();
    void tbJobClick();
    void tbBillModeClick();
    void tbQueryClick();
    void tbDistributionClick();
    // "导入": the sheet import into the chosen store and position, after the question and the file.
    void tbImportClick();
    // Reads the workbook's "Sheet1" and imports its rows: every row or none, with a closing word.
    // True when rows were stored or none had to be.
    bool ImportSheetFile(const QString& FileName);
    void tbBalanceClick();

    QString Link(int Col) const;
    // The form's company, the operator's when the combo has none.
    QString FormCompany() const;

    QLabel *LabelCk, *LabelPos;
    QComboBox* cbDisplayZero;
    QCheckBox* cbxThenRefresh;

private:
    bool pickStore();
    // The company check of every entry: false (told) for another company's figures.
    bool ownCompany();
    void followStore();
};

// Opens the list as a child window (Module 407; Mode 1 may show all stores).
void ShowStockWareInit(int RightModule, int Mode, const QString& Preset);
