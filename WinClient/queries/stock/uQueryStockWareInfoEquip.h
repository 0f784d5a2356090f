#pragma once
// One ware's stock spread: over the stores (`TfrmQueryStockWareInfoEquip`, "库存商品分布表") and
// over the storage positions (`TfrmQueryWareInfoPositionEquip`, uQueryWareInfoPositionEquip.h).
// Both ask the server once for the whole tree and walk its levels on the client: Enter or a
// double-click opens a class (" ↓"), Esc or a right click below the header goes one level up.
#include "uBaseForm.h"

class QLabel;
class TClientDataSet;
class TStringExGrid;
class TTBItem;
class TTBToolbar;

class TfrmWareSpreadBase : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmWareSpreadBase(QWidget* Parent = nullptr);

    QString OpeningFlag, CompanyID, CurrentNode = QStringLiteral("00000");
    QLabel* LabelName;
    TTBToolbar* TBToolbar1;
    TTBItem *tbPrint, *tbExit;
    TStringExGrid* MainGrid;
    TClientDataSet* dstQuery;

    // Shows a node's children (the top level for "00000").
    void ShowLevel(const QString& Node);
    // The level-up step.
    void resultid();
    void MainGridDblClick();
    void MainGridKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void MainGridMouseDown(Qt::MouseButton Button, int X, int Y);
    void tbExitClick() { close(); }

    // The grid's columns, per form.
    virtual void SetupColumns() = 0;

protected:
    // Fills row r from the current record; the name and figure columns differ by form.
    virtual void FillRow(int Row) = 0;
    virtual void MaskColumns() = 0;
    virtual bool HasTotalsRow() const { return false; }
    virtual int MinRows() const { return 28; }
    // Reads the rows a server call prepared; false when the call or the read failed.
    bool OpenRows(bool Called);
    QString Text(const char* Field) const;
    double Number(const char* Field) const;
    void keyPressEvent(QKeyEvent* e) override;
    int m_qtyCol = 2, m_amountCol = 4;
};

class TfrmQueryStockWareInfoEquip : public TfrmWareSpreadBase
{
    Q_OBJECT
public:
    explicit TfrmQueryStockWareInfoEquip(QWidget* Parent = nullptr);
    bool Load(const QString& WareID);

    void SetupColumns() override;

protected:
    void FillRow(int Row) override;
    void MaskColumns() override;
    bool HasTotalsRow() const override { return true; }
    int MinRows() const override { return 7; }
};

// The store spread of a ware, modal: WareID, WareName, OpeningFlag (not blank: the opening stock),
// ParentID (not used), CompanyID.
void ShowWareStockDistribution(const QString& WareID, const QString& WareName, const QString& OpeningFlag,
                               const QString& ParentID, const QString& CompanyID);
// The store window's top level in the caller's grid, masks included, without a window.
class TStringExGrid;
void FillWareStockDistributionGrid(const QString& WareID, const QString& Unused1, const QString& OpeningFlag,
                                   const QString& Unused2, TStringExGrid* Grid, const QString& CompanyID);
// The position spread of a ware in a store ("%" or "00000": all), modal.
void ShowWarePositionSpread(const QString& StoreID, const QString& WareID, const QString& WareName, const QString& OpeningFlag,
                            const QString& Unused, const QString& CompanyID);
