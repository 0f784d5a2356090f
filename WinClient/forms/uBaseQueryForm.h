#pragma once
// `TfrmBaseQueryForm`: the base of every query and list form. A descendant declares its
// columns in the column model, runs its server query into `ShowDataSet` (LoadData) and
// overrides a few steps; the base fills the main grid (typed formatting, unit conversion,
// row numbers, hidden and masked columns), keeps a class tree that filters the rows or lets
// the user drill down into them, and wires the toolbar, the company selector and printing.
#include "uBaseForm.h"
#include "uPrintTypes.h"
#include "uQueryLogic.h"
#include <QEvent>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TClientDataSet;
class TStringExGrid;
class TfrmBaseQueryForm;

// The refresh request a query form posts to itself (the window message WM_USER+100).
constexpr int WM_USER = 0x0400;
constexpr QEvent::Type QueryRefreshEvent = QEvent::Type(QEvent::User + 100);

// Data of one class-tree node.
struct TTreeIDRec
{
    QString SelfID;
    QString ParentID;
    int NodeIndex = 0;
    int IndexID = 0;
    int ParentIndexID = 0;
};

// The SMS send window for a query form's main grid (single-number mode, no bill, no client); set
// by the customer-contact subsystem. Empty: 短信 says it is not available.
extern std::function<bool(TStringExGrid* Grid)> ShowSmsSendForQueryProc;

// The stored picture of a master-data record, shown read-only; set by the master-data subsystem.
// Empty: 图片 says it is not available.
extern std::function<bool(QChar Kind, const QString& ID)> ShowBasicInfoPictureProc;

// The detailed account book (Module, Kind, Mode, AccountID, WareID, ClientID, StaffID, StoreID,
// DeptID, ExtraID, PeriodText, PositionID, CompanyID); set by the finance queries. Empty: the
// caller says it is not available.
using TShowQueryDetailAccountBookProc =
    std::function<void(int Module, QChar Kind, int Mode, const QString& AccountID, const QString& WareID, const QString& ClientID,
                       const QString& StaffID, const QString& StoreID, const QString& DeptID, const QString& ExtraID,
                       const QString& PeriodText, const QString& PositionID, const QString& CompanyID)>;
extern TShowQueryDetailAccountBookProc ShowQueryDetailAccountBookProc;

// Rights checks are the session's (CheckRight of the identity unit).
#include "uSysIdentity.h"

// The grid services of the query forms and the picker (find, filter, column dialog, exports,
// saved layouts); the forms library's installer puts the grid library's own behind them. Each
// empty one is reported with a clear message.
struct TQueryGridServices
{
    std::function<void(TStringExGrid*)> ShowFindDialog;
    // Direct false: the filter dialog; true: the quick filter by Text (empty Text shows every row).
    std::function<void(TStringExGrid*, bool Direct, const QString& Text)> FilterRows;
    std::function<void(TStringExGrid*)> ShowColCustomDialog;
    std::function<void(TStringExGrid*, int Kind, const QString& FileName)> Export;   // 0 Excel, 1 Word, 2 HTML
    std::function<void(TStringExGrid*, const QString& Key)> LoadColLayout;
};
extern TQueryGridServices QueryGridServices;

class TfrmBaseQueryForm : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmBaseQueryForm(QWidget* Parent = nullptr);
    ~TfrmBaseQueryForm() override;

    // ---- column model (at most 100 columns)
    int ColumnCount = 1;
    std::array<QString, 100> ColCaptions;
    std::array<QString, 100> ColFieldNames;
    std::array<int, 100> ColControlTypes{};
    std::array<int, 100> ColDataTypes{};
    std::array<bool, 100> ColHidden{};
    std::array<bool, 100> ColMasked{};
    std::array<int, 100> ColUnitKinds{};
    int BaseColumnCount = 0;
    int LinkColumnCount = 0;
    std::array<QString, 100> LinkFieldNames;
    int WareColumn = 0;
    int GridMode = 1;

    // ---- query state
    int ModuleID = 0;
    QString FormTitle;
    int QueryOptions = qoLoadOnShow;
    TClientDataSet* ShowDataSet = nullptr;
    QString FilterField, FilterValue;
    QString BaseFilter;
    bool Opened = false;
    int UnitIndex = 0;
    QString PrintStartDate, PrintEndDate;
    QStringList* CompanyIDs = nullptr;

    // ---- tree state
    bool TreeMode = true;
    QString ParentField = QStringLiteral("ParentID");
    QString SelfField = QStringLiteral("SelfID");
    QString NodeSumField = QStringLiteral("NodeSum");
    QString RootNodeID = QStringLiteral("00000");
    QString CurrentNodeID = QStringLiteral("00000");
    QString TreeRootID;
    QChar TreeKind;
    QString TreeSelectID;
    bool TreeLoaded = false;
    bool TreeReady = false;
    bool TreeForced = false;
    std::vector<int> ExcludedBillTypes;

    // ---- overridable steps
    virtual void GetCellText(int Col, int Row, const QString& UnitName, double UnitRate, const QString& Value,
                             bool& Handled);
    virtual void AfterFillRow(int Row, const QString& UnitName, double UnitRate);
    virtual void AfterFillGrid();
    virtual int ShowQuery(int Module, const QString& FilterValue, const QString& FilterField, const QString& NodeID);
    virtual void ApplyFilter();
    virtual bool CanShow();
    virtual void AddIndustryColumns();
    virtual void InitGrid();
    virtual void ResetGrid();
    virtual bool LoadData();
    virtual bool TryApplyFilter();
    virtual bool FillGrid();
    // FillGrid, then the columns widened to the first page's texts.
    void FillGridFitted();
    virtual void TreeUp();
    virtual void TreeDown();
    virtual bool CanDrillDown();
    virtual void OpenDetail();
    virtual void LoadFareTypeItems(QComboBox* Combo);

    // ---- helpers
    void LoadClassTree(const QString& RootID, QChar Kind, const QString& SelectID);
    // Builds the tree from rows (SelfID, ParentID, NodeIndex, LongName and, by kind,
    // IndexID / ParentIndexID or BillType) as the class-tree query prepares them.
    void BuildClassTree(TClientDataSet* Rows);
    QTreeWidgetItem* FindTreeNode(const QString& ID, const QString& FieldName);
    static TTreeIDRec NodeRec(const QTreeWidgetItem* Node);
    QString GetTreePath() const;
    QString GetCaptionKey() const;
    void UpdateListButton();
    void ClearColumn(int N);
    bool BuildUnitMenu();
    void GetRowUnit(int Row, int K, QString& UnitName, double& UnitRate) const;
    TRowUnits RowUnits(int Row) const;
    void FormatUnitCell(TStringExGrid* Grid, int Row, QString& Text, const QString& Value, double UnitRate,
                        const QString& UnitName, int Kind);
    // Posts the refresh request; it runs after the current event.
    void PostRefresh();
    void RefreshMessage();
    void LoadCompanyList(const QString& SelectID);
    void GetCompanyID(QString& ID) const;
    void FormActivate() override;

    // ---- handlers of the design
    void tbAddClick() { logItem(tbAdd); }
    void tbEditClick() { logItem(tbEdit); }
    void tbDelClick() { logItem(tbDel); }
    void tbClassClick() { logItem(tbClass); }
    void tbCutClick() { logItem(tbCut); }
    void tbCopyClick() { logItem(tbCopy); }
    void tbPasteClick() { logItem(tbPaste); }
    void tbFindClick();
    void tbFiltrateClick();
    void tbSetupClick();
    void mSaveToExcelClick();
    void mSaveToDocClick();
    void mSaveToHTMLClick();
    void tbPrintClick();
    // The print gate: rights, the date condition, the ware ids; false cancels the print.
    // The print menu's veto: the print right, the identity and the date range ("日期条件").
    bool PrintPopupMenuBeforePrint(TPrintPopupMenu* Menu);
    void tbRefreshClick();
    void tbListClick();
    void tbTreeClick(QObject* Sender);
    void TreeViewChange();
    void TimerTreeTimer();
    void PopupUnitClick(int Tag);
    void tbHelpClick();
    void tbSmallClick();
    void tbPictureClick();
    void edtSpeedFindButtonClick();
    void MainGridKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void MainGridDblClick();
    void MainGridMouseDown(Qt::MouseButton Button, int X, int Y);
    void MainGridClickMenuEvent(QObject* Item, bool& CanEvent);
    void MainGridClick();
    void cbxShowPictureClick();

    // ---- components
    QWidget* TBDockTop;
    TTBToolbar* TBToolbar1;
    QFrame* pnlTitle;
    QLabel* imgTitle;
    QLabel* lblCaption;
    QLabel* lblSpeedFind;
    QLineEdit* edtSpeedFind;
    QLabel* lblCompany;
    QComboBox* cbxCompany;
    QCheckBox* cbxShowPicture;
    QToolButton *sb_xb_Filtrate, *sb_xb_Find, *sb_xb_Setup;
    QToolButton *sbStandardGrid, *sbMoreSizeGrid, *sbMoreColorGrid, *sbColorSzieGrid;
    QSplitter* SplitterTree;
    QTreeWidget* TreeView;
    TStringExGrid* MainGrid;
    QLabel* GridImage;
    QFrame* pnlStatus;
    QLabel* lblStatus;
    QFrame* pnlButtomBar;
    TPrintPopupMenu* PrintPopupMenu = nullptr;   // none while printing is not installed
    TClientDataSet* PrintDates = nullptr;        // owned by the form
    QMenu* PopupGridExport;
    QAction *mSaveToExcel, *mSaveToDoc, *mSaveToHTML;
    QMenu* PopupUnit;
    QAction* PopupUnit0;
    TClientDataSet* QueryDataSet;
    TClientDataSet* SQLDataSet;
    TClientDataSet* BaseBasicDataSet;
    QTimer* TimerTree;

    TTBItem *tbFind, *tbFiltrate, *tbSetup, *tbSmall, *tbHelp, *tbExit;
    TTBSubmenuItem *tbExport, *tbPrint, *tbUnit;
    TTBItem *tbOpen, *tbSelect, *tbAdd, *tbEdit, *tbDel, *tbClass, *tbCut, *tbCopy, *tbPaste, *tbAll, *tbClear,
        *tbCommit, *tbRed, *tbUnRed, *tbStock, *tbDistribution, *tbJob, *tbPrice, *tbClient, *tbBalance, *tbNoCheck,
        *tbCheck, *tbDetail, *tbList, *tbDraft, *tbConversion, *tbTaxExport, *tbBillMode, *tbCompare, *tbMemo,
        *tbSerialNo, *tbColorSize, *tbAnalyse, *tbTree, *tbLog, *tbQuery, *tbGraph, *tbPicture, *tbDate, *tbRefresh,
        *tbSave;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    // The widgets, one builder per panel (uBaseQueryFormDesign.cpp), called in this order.
    void buildDesign();
    void buildToolbarDock(class QVBoxLayout* root);
    void buildMenus();
    void buildToolItems();
    void wireToolItems();
    void buildTitlePanel(class QVBoxLayout* root);
    void buildGridArea(class QVBoxLayout* root);
    void buildStatusPanels(class QVBoxLayout* root);
    void buildDataSets();
    void wireMainGrid();
    void logItem(TTBItem* Item);
    void refreshAfterMove();
    bool applyFilterText();
    void maskColumn(int Id);
};

// Every shown column of the grid at least as wide as its widest text (up to a limit), as each fill
// of a query form leaves it; for a form that fills its grid itself.
void WidenColumnsToText(TStringExGrid* Grid);

// The configurable word for serial numbers.
extern QString SerialNoWord;
