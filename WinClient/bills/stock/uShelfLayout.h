#pragma once
// The stores' shelf layouts: the setup `TfrmQueryStockCapacitySetup` ("货架位置设置"), where a
// store chosen in the store tree gets its rows and columns of cells, drawn as they are typed and
// saved into the store; and the graphical stock view `TfrmQueryGraphPositionCapacity`, which
// writes on each cell of a store (or of every store of a class, one below the other) the wares
// lying on positions of that cell and opens a cell's wares on a double click. Both share the
// store tree, the cell grid laid over the list, and the store capacity list.
#include "uBaseQueryForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTreeWidgetItem;
class TShelfCell;
class TShelfCellGrid;

class TfrmShelfLayoutBase : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmShelfLayoutBase();
    // Fills the store tree with the stores the operator sees; selects SelectID or the root.
    void LoadStoreTree(const QString& SelectID = QString());
    QTreeWidgetItem* FindStoreNode(const QString& SelfID) const;
    static QString NodeID(const QTreeWidgetItem* Node);
    static int NodeSum(const QTreeWidgetItem* Node);
    // Rows, columns and name of a store; false when it could not be read.
    bool LoadStoreSize(const QString& StoreID, int& Rows, int& Columns);
    // The capacity list of every store leaf, or back to the cells.
    void tbDetailClick();
    void InitCapacityColumns();
    void FillCapacityList();
    bool ListMode() const { return m_listMode; }

    int RightModule = 0;
    QString CurrentID;
    TShelfCellGrid* ParentScrollBox;
    QLabel *Label3, *lbStock;

protected:
    // A node chosen in the tree, 200 ms after the selection changed.
    virtual void NodeChosen(QTreeWidgetItem* Node) = 0;
    virtual void ShowCellWidgets(bool Show) = 0;
    virtual QString CellCaption() const = 0;
    virtual int CapacityRoundKind() const { return -1; }
    void insertTitle(QWidget* W);

private:
    bool m_listMode = false;
};

class TfrmQueryStockCapacitySetup : public TfrmShelfLayoutBase
{
    Q_OBJECT
public:
    TfrmQueryStockCapacitySetup();
    void Prepare(int Module);
    void BuildCells();
    void LivePreview();
    bool tbSaveClick();
    void ApplyRights();

    int Rows = 0, Columns = 0, SavedHeight = 0, SavedWidth = 0;
    bool SaveSucceeded = false;
    QLabel *Label1, *Label2, *lblXYHint;
    QLineEdit *edtHeight, *edtWidth;

protected:
    void NodeChosen(QTreeWidgetItem* Node) override;
    void ShowCellWidgets(bool Show) override;
    QString CellCaption() const override { return QStringLiteral("货架位置设置"); }
    int CapacityRoundKind() const override { return 0; }
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    // Asks whether to save typed sizes before another node is handled; false keeps the store.
    bool unsavedSizeCheck(QTreeWidgetItem* Node);
    void setEditing(bool On);
};

class TfrmQueryGraphPositionCapacity : public TfrmShelfLayoutBase
{
    Q_OBJECT
public:
    TfrmQueryGraphPositionCapacity();
    void Prepare(int Module);
    // One store's cells below BlockOffset and the labels of its wares.
    void DrawStore(const QString& StoreID, int Rows, int Columns, int BlockOffset);
    void PlaceWareLabels(const QString& StoreID, int Rows, int Columns, int FirstCell);
    void DrawClassStores(const QString& ClassID);
    void Rebuild();
    void ClassCheckClick();
    void CellDblClick(TShelfCell* Cell, QWidget* Source);

    bool ClassMode = false;
    int Rows = 0, Columns = 0;
    QCheckBox* ClassCheck;

protected:
    void NodeChosen(QTreeWidgetItem* Node) override;
    void ShowCellWidgets(bool Show) override;
    QString CellCaption() const override;
    bool event(QEvent* e) override;
};

TfrmQueryStockCapacitySetup* ShowStockCapacitySetup(int RightModule);
TfrmQueryGraphPositionCapacity* ShowGraphPositionCapacity(int RightModule);
