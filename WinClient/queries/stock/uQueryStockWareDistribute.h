#pragma once
// `TfrmQueryStockWareDistribute`: "商品库存分布表", every ware and ware class with its stock in each
// store side by side and the totals, walked along the ware class tree; the class sums are worked
// out here once per load, so moving through the tree asks the server nothing. Its list window
// `TfrmQueryStockWareDistributeList` ("商品库存分布列表") lists the wares of one class, on the rows
// of the load it was opened from, which it shares: it stays whole when its distribution closes or
// loads again.
#include "uBaseQueryForm.h"
#include "uQueryStockDistributeRules.h"
#include <array>
#include <memory>

class QComboBox;
class TStringExGridCore;

// The columns a distribution shows, which its list windows copy.
struct TDistColumns
{
    QStringList Captions;
    std::vector<int> Kinds;   // per column: 0 text, 1 quantity, 2 price, 3 amount
};

// What the distribution and its list window share: their figure columns, row filling and masks.
class TfrmDistributeBase : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmDistributeBase();

    std::shared_ptr<const TDistRows> Rows = std::make_shared<TDistRows>();
    TDistColumns Columns;
    TDistTotals Totals;
    QString CompanyID;
    QComboBox* cbDisplayZero;

    // The current row's ware or class id (empty for none).
    QString CurrentID() const;
    // The ware's stock-goods ledger for a store ("00000": every store).
    void OpenLedger(const QString& StoreID);
    // The ledger for a store the user picks.
    void tbDetailClick();
    // Lays out the grid's columns from Columns.
    void SetupColumns();

protected:
    // Lays the given rows into the grid (n from 1), with or without the average-cost quotient.
    void FillRows(const std::vector<int>& Show, bool Quotient);
    void UpdateButtons();
};

class TfrmQueryStockWareDistribute : public TfrmDistributeBase
{
    Q_OBJECT
public:
    explicit TfrmQueryStockWareDistribute(QChar Mode);
    ~TfrmQueryStockWareDistribute() override;

    QChar Mode;
    bool ListMode = false;
    QString WareFilter;
    std::array<QString, 8> SearchTexts;
    QString CurrentNode = QStringLiteral("00000");
    TClientDataSet* BasicDataSet;
    std::unique_ptr<TStringExGridCore> TreeGrid;
    QStringList FigureNames;
    // (current row, top row) of each level above, at most six.
    std::vector<std::pair<int, int>> Positions;

    // The opening steps; false when the form closed.
    bool Open(int Module, const QString& WareID);
    bool LoadData() override;
    bool FillGrid() override;
    void ShowLevel(const QString& Node);
    void TreeDown() override;
    void TreeUp() override;

    void tbListClick2();
    void tbQueryClick();

private:
    bool m_walking = false;
    void selectTreeNode(const QString& Node);
};

class TfrmQueryStockWareDistributeList : public TfrmDistributeBase
{
    Q_OBJECT
public:
    TfrmQueryStockWareDistributeList();

    QString Node;
    void ShowRows();
    // Its rows are its distribution's: nothing to load, a refresh shows them again.
    bool LoadData() override { return true; }
    bool FillGrid() override
    {
        ShowRows();
        return true;
    }
    void TreeDown() override;
    void TreeUp() override;
};

// Opens the distribution: Module (435), Mode ('P' current stock), a ware id to show alone (empty
// from the menu).
void ShowQueryStockWareDistribute(int Module, QChar Mode, const QString& WareID);
// The list window of a distribution's class Node ("00000": every ware), not modal.
TfrmQueryStockWareDistributeList* ShowQueryStockWareDistributeList(int Module, QChar Mode, const TfrmDistributeBase& From,
                                                                   const QString& Node, const QString& CompanyID);
