#pragma once
// `TfrmQueryAnalyseSellAndBuy` ("销售和进货分析"): 35 analyses of purchases and sales in one query
// form, chosen by a kind character (see uQueryAnalyseSellAndBuyRules.h). The server prepares
// every figure (QuerySaleAnalysis); the form collects the conditions through its two dialogs,
// lays the kind's columns and fills the grid: groups with 小计 and 总计, class trees, entity
// column groups, plan rows. The reload is its TryApplyFilter: the query, then the fill.
#include "uBaseQueryForm.h"

class QLabel;
class TClientDataSet;
class TStringExGridCore;
namespace sellbuy {
struct Filled;
struct Rows;
}

// The fill's rows moved into the emptied grid and its link grid (null: none), each row's texts at
// once in their columns' places.
void WriteFilled(TStringExGridCore& Grid, TStringExGridCore* Link, sellbuy::Filled&& Filled, int ColumnCount);
// The kind's fill of the rows written into the emptied grid and its link grid row by row as the
// fill makes them (as WriteFilled would write the whole fill); answers the grid's row count.
int FillIntoGrid(TStringExGridCore& Grid, TStringExGridCore* Link, QChar Kind, const sellbuy::Rows& Rows, bool ShowClassRows, int ColumnCount);
// The dataset's visible rows from the first, as the fill reads them.
sellbuy::Rows ReadAnalysisRows(TClientDataSet& DataSet);

class TfrmQueryAnalyseSellAndBuy : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    explicit TfrmQueryAnalyseSellAndBuy(QChar Kind);

    QChar AnalysisKind;
    bool ShowClassRows = false;
    QString DateFrom, DateTo;
    QString StockID, StockName, WareID, WareName, PersonID, PersonName, ClientID, ClientName;
    QString CardNo;
    int PlanValue = 0;
    QString PlanBasis, PlanDate;
    // The names over the distribution kinds' column groups, in their order.
    QStringList EntityNames;

    // The base's steps: caption, labels and columns of the kind; the query; the fill.
    void InitGrid() override;
    bool TryApplyFilter() override;
    bool LoadData() override;
    bool FillGrid() override;
    // The fill's second half, on rows already read: the emptied grid filled, the cost columns
    // masked without the right, the columns widened to their texts.
    void FillFromRows(const sellbuy::Rows& Rows);

    void SetKindCaption();
    void ArrangeConditionLabels(QChar Kind);
    // Builds the kind's columns; Reload reads the distribution kinds' entities again (false: more
    // than 200 of them, told, and the nine fixed columns).
    bool BuildColumns(bool Reload);
    bool RunAnalysisQuery();
    // Runs a text through ExecSQL into the dataset; false on a failure, told nothing.
    bool RunSQL(const QString& SQL, TClientDataSet* DataSet, bool Fetch);
    // The node the server lists: the current class, or every leaf while the list is shown.
    QString QueryNodeID() const;
    // The title labels and the caption after a query: names or the all-texts, the period.
    void ShowConditions();
    void ShowLabels();
    // The re-query: the period, the kind's dialog, then the reload.
    void tbQueryClick();
    // A new period under the conditions as they stand.
    void tbDateClick();

    // ---- the walk through the classes (the base's own walk is replaced by these)
    void TreeUp() override {}
    void TreeDown() override {}
    // The class filter the kind's tree moves; null for a kind without a tree.
    QString* ClassFilter();
    bool WalksTree() const;
    // The tree's choice is taken a moment later, so that moving over nodes costs no reloads.
    void TreeViewChange();
    void TimerTreeTimer();
    void MainGridDblClick();
    void MainGridKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void MainGridMouseDown(Qt::MouseButton Button, int X, int Y);
    // Lists the children of a class node (a drill-down) or goes one level up.
    void OpenClass(const QString& NodeID);
    void TreeUpLevel();
    // 列表 ↔ 标准: every leaf in one list, or back to the class of the tree.
    void tbListClick();
    void RefreshMessage();

    // ---- what a row opens
    void tbDetailClick();
    void tbViewClick();
    // The replenishment plan as one purchase receipt draft; its bill id, 0 when none was made.
    qint64 tbDraftClick();

    TTBItem* tbView;

protected:
    bool event(QEvent* e) override;

public:
    QLabel *lbClientCaption, *lbClient, *lbPersonCaption, *lbPerson, *lbStockCaption, *lbStock, *lbWareCaption, *lbWare;
};

// Opens a new analysis window of the kind for the module; PresetID (a ware, client, staff member
// or store, by kind) may be empty.
void OpenSellBuyAnalysis(int Module, QChar Kind, const QString& PresetID);
// Opens a window with every condition given and no dialog (the drill-down of the analysis).
void OpenSellBuyAnalysisDetail(int Module, QChar Kind, const QString& DateFrom, const QString& DateTo, const QString& StockID,
                               const QString& WareID, const QString& PersonID, const QString& ClientID, const QString& ClientName,
                               const QString& PersonName, const QString& StockName, const QString& WareName);
