#pragma once
#include <array>
#include <tuple>
// `TfrmQueryStockCheckedBill` ("库存商品盘点单"): one staff member's stock count of a store. The
// working rows hold every load, entry and save; the visible grid is rebuilt from them. Mode 0
// enters counts (saved rows, all wares, the uncounted wares, single wares, serial numbers),
// Mode 1 shows the saved count's profit and loss; both turn the differences into loss and
// overflow drafts. The options dialog before it and its clear commands are here too.
#include "uBaseQueryForm.h"
#include "uStockCheckRules.h"
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// The options a count sheet opens with (the options dialog's outcome).
struct TCheckOptions
{
    bool Confirmed = false;
    QString StockID, StockName, PersonID, PersonName, PositionID, PositionName, DateText;
    bool AllWares = false;
    bool DateTyped = false;
};

// "盘点选项": whose count, which store and position, the count date, all wares; and the clears.
class TfrmEditCheckOptions : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmEditCheckOptions(int Mode, QWidget* Parent = nullptr);

    TCheckOptions Options;
    int Mode = 0;
    QLineEdit *PersonEdit, *LcbPickEdit1, *PositionEdit, *DateEdit;
    QLabel *PersonLabel, *StoreLabel, *PositionLabel, *DateLabel;
    QCheckBox* cbAll;
    QPushButton *btnClear, *bbYes, *CancelBtn;
    QAction *mClearPersonStore, *mClearStore, *mClearAll;

    void PickStore();
    void PickPerson();
    void PickPosition();
    // After a store or staff choice: a count already stored fixes its date and excludes "全部商品".
    void LookUpDateState();
    void ClearCounts(int Which);   // 0 this staff and store, 1 the store, 2 everything
    void Confirm();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

// The options dialog run modally (a scripted answer is a QVariantMap of the option names).
TCheckOptions RunCheckOptions(int Mode);
// "盘点数量过滤": the chosen item on OK, else 0.
int ShowStockCheckNumberFilter();
// Asks, then clears the stored counts of the patterns. True after Yes; a refusal of the server
// is shown (and still answers true: the question was answered).
bool ConfirmClearStockCheck(const QString& PersonPattern, const QString& StockPattern);

class TfrmQueryStockCheckedBill : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    explicit TfrmQueryStockCheckedBill(int Mode);

    int Mode = 0;
    QString CheckDate, StockID, StockName, PositionID, PositionName, PersonID, PersonName;
    bool CountedListShown = true;
    bool WholeSheet = true;
    bool AllWaresShown = false;
    int DraftRowLimit = 50, DraftCount = 0;
    // The working rows (row 0 is the header's place and stays empty) and the staged saved rows.
    std::vector<TCheckRow> GridTemp, WareJobGrid;
    bool LeaveDecided = false;

    QLabel *lblStore, *lblPosition, *lblPerson, *lblDate;
    QComboBox* cbxStockNumber;
    QCheckBox* cbxShowSecquantity;

    void RefreshMainGrid();
    void CalcCheckRow(int Row);
    bool SaveCheckedRows();
    void ReloadCheckedRows(const QString& Person, const QString& Store, const QString& Position);
    QString FormatAuxQuantity(const TCheckRow& Row, double Quantity) const;

    // 11.112's loaders.
    bool LoadCheckedRows(std::vector<TCheckRow>& Grid, const QString& Person, const QString& Store, const QString& Position);
    bool LoadAllStockWares();
    void LoadUncheckedWares();
    // Adds a ware picked by the user (or the given one) with its stock rows at the count date.
    void AddCheckWare();
    bool AddWareStockRows(const QString& WareID, const QString& WarePosition, int Row, int WareOrder, const QString& BlockNumber,
                          const QString& ProduceDate);
    bool IsWareClassNode(const QString& WareID);

    // 11.113.
    bool LoadCountRowSerials(int CountRowID, QString& Text);
    bool LoadStockSerials(const QString& WareID, const QString& StoreID, int WareOrder, const QString& Date, QString& Text);
    void EnterSerials(int Row);

    // 11.111.
    void MakeDrafts();
    bool GenerateProfitLossDrafts(int BillType);

    // Toolbar and grid handlers.
    void AllWaresClick();
    void UncheckedClick();
    void CheckedClick();
    void ConversionClick();
    void ClearClick();
    void DeleteRowClick();
    void SaveClick();
    void MainGridSelectCell(int ACol, int ARow, bool& CanSelect);
    // A counted quantity typed into a row as the grid takes it (the cell, then leaving it).
    void TypeCounted(int Row, const QString& Text, int ColID = vcCounted);
    bool LoadData() override;

    // The working row of a visible row (visible row n shows the n-th non-empty working row).
    int WorkRow(int ViewRow) const;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void setupColumns();
    // The typed figures of a visible row worked out and kept in its working row.
    void commitRow(int Row);
    void fillRowFromDataSet(TCheckRow& r, TClientDataSet* ds, bool SavedRow);
    // The figures and batch of a row of the store's stock list (OpenStockCheckWares).
    void readStockListRow(TCheckRow& r);
    // How the book of a ware at a position and batch moved after the count date.
    struct TMovedKey
    {
        QString Ware;
        int Order = 0;
        QString Position;
        bool operator<(const TMovedKey& o) const { return std::tie(Ware, Order, Position) < std::tie(o.Ware, o.Order, o.Position); }
    };
    struct TMovedLot
    {
        TMovedKey Key;
        std::array<double, 3> Moved{};
    };
    // The count-date adjustment of rows [From, To) with one AAAAAWF call, each row by its ware,
    // batch and position; false after a failure. Gone (when given) gets what moved on keys no
    // row holds: lots there at the count date and gone since.
    bool adjustRows(int From, int To, const std::vector<bool>& KeepCounted, std::vector<TMovedLot>* Gone = nullptr);
    bool addGoneLots(const std::vector<TMovedLot>& Gone);
    void showHead();
    bool m_leaving = false;
    // Visible row -> working row as the last refresh laid them out, for as many working rows.
    std::vector<int> m_viewMap;
    size_t m_viewMapSize = 0;
};

// Opens the sheet after the options dialog (module 424, Mode 0 count entry, 1 profit and loss).
void ShowStockCheckBill(int RightID, int Mode, const QString& Preset);
