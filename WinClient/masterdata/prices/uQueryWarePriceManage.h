#pragma once
// `TfrmQueryWarePriceManage` ("商品物价管理"): the sale and purchase prices of a chosen group of
// wares side by side with their margins; one ware edited through the sale price editor, every
// listed ware priced by the generator in one save group, prices imported from a workbook; filters
// by ware attributes, margin and purchase-price difference, the purchase-price comparison, and
// the drill-down through the ware classes (levels 1 to 6).
#include "uBaseQueryForm.h"
#include "uPriceFormulaRules.h"
#include "uWarePriceRules.h"
#include <array>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;

// The single-ware analysis (module, ware id, company id); set by the sales analysis subsystem.
// Empty: "单品分析" says it is not available.
extern std::function<void(int Module, const QString& WareID, const QString& CompanyID)> ShowQuerySingleWareAnalyProc;

class TfrmQueryWarePriceManage : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryWarePriceManage();

    // Column ids of the grid.
    enum {
        cCode = 1, cName, cType, cArea, cStandard, cRetail, cPrep1, cPrep6 = 12, cMinPrice, cShopPrice, cAllotPrice, cCost,
        cIntoPrice, cIntoPriceHis, cIntoPrice1, cIntoPrice3 = 21, cMember1, cMember5 = 26, cIntoDiff, cRetailDiff,
        cWholesaleMargin, cRetailMargin, cQuantity, cUnit, cMemo, cColumns
    };
    // What a row holds beyond its cells: the values the cells may mask.
    struct TRowValues
    {
        double Cost = 0, IntoPrice = 0, IntoPriceHis = 0;
        bool IsClass = false;
    };

    int Module = 521;
    prices::LevelHistory Levels;
    std::array<QString, 8> Conditions;   // code, full name, model, specification, area, unit, supply, memo
    QString PeriodFrom, PeriodTo;
    QChar MarginKind;
    double MarginLow = -999999, MarginHigh = 999999;
    bool Compare = false;
    QComboBox* cbxFiltrate;
    QLabel* lblFiltrate;
    std::vector<TRowValues> RowValues;   // by grid row

    void InitGrid() override;
    bool LoadData() override;
    bool FillGrid() override;   // the fill step
    bool LoadPrices(const QString& Node);
    bool SeesCost() const;
    void ApplyButtonRights();
    bool CompanyAllowed();
    QString Link(int Col, int Row) const;
    std::array<double, 19> RowPrices(int Row) const;
    void WriteRowPrices(int Row, const std::array<double, 19>& Prices);
    void RecomputeRow(int Row);

    void GridEnter();
    void LevelUp();
    void DrillInto(int Row);
    void SelectTreeNode(const QString& ID);
    void TreeNodeChosen();

    void tbSelectClick();
    void tbQueryClick();
    void tbDateClick();
    void tbJobClick();
    void tbCompareClick();
    // "修改物价": true when the row's prices were stored.
    bool tbEditClick();
    void tbAddClick();
    void tbCommitClick();
    void tbAnalyseClick();
    // The import of one workbook; the refused rows' texts (empty when every row was stored).
    QStringList ImportPrices(const QString& FileName, QString& Error, int& Stored);
};

TfrmQueryWarePriceManage* ShowWarePriceManage(int Module, const QString& WareID);
