#pragma once
// Storage positions: the editor `TfrmBasicInfoPosition` (master-data kind 'O') with its store and
// its cell on the store's shelf grid, the cell picker `TfrmQueryPositionCapacitySet` that shows
// the store's grid with the cells of the other positions taken, and the list of the wares lying
// at one cell (or at every position) `TfrmQueryPositionWareDetail`.
#include "uBaseEditForm.h"
#include "uBaseQueryForm.h"
#include "uBasicInfoList.h"
#include "uBasicInfoRecordEditors.h"

class TPickEdit;
class TShelfCellGrid;
class QLabel;

class TfrmBasicInfoPosition : public TfrmBasicInfoFieldsEdit
{
    Q_OBJECT
public:
    explicit TfrmBasicInfoPosition(QWidget* Parent = nullptr);
    bool PreparePosition(TBasicEditorCall& Call);
    // The field reader of the list's refresh: numeric 1 and 5 "0", 2 the level, 3 the new id,
    // 4 the parent; text 1 code, 2 full name, 4 short name, 5 store, 6 memo.
    bool GetField(bool Numeric, int Index, QString& Value) const;
    void ChooseStore(const QString& Filter);
    void ChooseCell();
    QString RefusalTextOf(int Code) const { return RefusalText(Code); }

    QString StockID, StockName;
    int CapacityX = 0, CapacityY = 0;
    TPickEdit *edtStock, *edtCapacity;
    QLineEdit* EditMemo;

protected:
    void FillExtra(TClientDataSet* Record) override;
    void LockExtra() override;
    bool CallSave(int& Result, QString& NewId) override;
    bool RowValue(int Part, int Col, QString& Text) const override;
    bool CheckBeforeSave() override;
    QString RefusalText(int Code) const override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void showCell();
};

// The cell picker: the store's grid, the cells of positions other than `PositionID` taken.
class TfrmQueryPositionCapacitySet : public TfrmBaseEditForm
{
    Q_OBJECT
public:
    explicit TfrmQueryPositionCapacitySet(QWidget* Parent = nullptr);
    // Loads the store's grid; false (having said why) when the store has none.
    bool Load(const QString& StoreID, const QString& PositionID, int X, int Y);
    // Accepts the selected cell unless another position holds it.
    bool TakeSelected();

    TShelfCellGrid* Grid;
    QLabel* lblHint;
    int ChosenX = 0, ChosenY = 0;
    QHash<int, QString> TakenBy;   // cell index -> the position holding it
};
bool ShowPositionCapacitySet(const QString& StoreID, const QString& PositionID, int& X, int& Y);

class TfrmQueryPositionWareDetail : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryPositionWareDetail();
    void SetupColumns();
    void LoadWares();
    int CapacityX = 0, CapacityY = 0;
    QString StockID;
    bool AllDetail = false;
    TTBItem* tbAllDetail;

protected:
    bool event(QEvent* e) override;
};

bool ShowBasicInfoPosition(const QString& ID, int CopyMode, QChar Mode, const TRefreshRowProc& OnSaved, int ListIndex, QString& NewID);
bool EditBasicPosition(TBasicEditorCall& Call);
TfrmQueryPositionWareDetail* ShowPositionWareDetail(int CapacityX, int CapacityY, const QString& StockID, const QString& CompanyID);
