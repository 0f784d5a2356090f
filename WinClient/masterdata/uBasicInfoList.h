#pragma once
// `TfrmBasicInfo`: the master-data list of one kind (account subjects, clients and suppliers,
// CRM clients, staff, carriers, stores, memos, storage positions, wares). It shows the children
// of one class beside the class tree (tree mode), every record (list mode) or a search result,
// and from the grid adds, changes, classifies, deletes, stops, moves, merges, orders and imports
// records through the application server.
#include "uBaseQueryForm.h"
#include <QChar>
#include <QPoint>
#include <QStringList>
#include <array>
#include <functional>

class QToolButton;
struct TSheet;
namespace basicinfo {
struct TImportOutcome;
}

// The editor contract of every master-data editor: the list hands its row-refresh routine, the
// editor calls it after a save with its row-value routine (part 1 the link grid, 0 the main grid;
// column; var text) -> true with the text to write.
using TRowValueProc = std::function<bool(int Part, int Col, QString& Text)>;
using TRefreshRowProc = std::function<void(QChar Mode, const TRowValueProc& RowValue)>;
struct TBasicEditorCall
{
    QString RecordID;
    int CopyFlag = 0;
    QChar Kind;
    int ClientType = 0;
    QString NewID;   // set by the editor
    int ListPos = 0;
    TRefreshRowProc Refresh;
    QChar Mode;
};
using TBasicEditorProc = std::function<bool(TBasicEditorCall& Call)>;
// The editors by kind letter, set by the subsystems that build them; a kind without one says
// that its editor is not available.
void SetBasicEditor(QChar Kind, TBasicEditorProc Proc);
bool HasBasicEditor(QChar Kind);
// The editor dispatcher: opens the kind's editor.
bool OpenBasicEditor(TBasicEditorCall& Call);

// Further services of other subsystems the list opens (empty: "not available").
extern std::function<bool(QChar Kind, std::array<QString, 8>& Texts)> ShowBasicInfoSearchProc;
extern std::function<void(const QString& SelfID)> EditBatchDiscountProc;
extern std::function<void(const QString& SelfID)> ShowBusinessLicenseProc;
extern std::function<void(class TStringExGrid* Grid)> ShowSmsSendForGridProc;
extern std::function<bool(const QString& ClassID)> ShowBatchPositionProc;
extern std::function<void(class TfrmBaseQueryForm* Form, class TClientDataSet* Labels)> PrintBarcodeLabelsProc;

class TfrmBasicInfo : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    explicit TfrmBasicInfo(QWidget* Parent = nullptr);

    int Module = 0;
    QChar Kind;
    QString RootID = QStringLiteral("00000");
    int ClientType = 0;
    QString CurrentClassID, SavedClassID;
    bool SearchMode = false;
    // The simple list goes up one level after every deletion; this list only when the level is
    // left empty.
    bool UpAfterDelete = false;
    std::array<QString, 8> SearchTexts;
    int LoadedCount = 0;
    bool MergeArmed = false;
    QString MergeSourceID, MergeSourceName;
    QString CutClassID;
    QStringList CutList;
    TClientDataSet* BasicDataSet;

    // Opening: kind, rights, first view. False when the window closed itself.
    bool Open(int AModule, QChar AKind, const QString& ARootID, int AClientType);
    void SetupKind();
    void ApplyRights();
    bool BeginView();
    bool Reload();
    void UpdateButtons(int Row);
    void ShowRowPath(int Row);
    void GoDown();
    void GoUp();
    bool OpenEditor(QChar Mode, int CopyFlag);
    void RefreshRow(QChar Mode, const TRowValueProc& RowValue);
    bool CheckRecordRight(const QString& Table, const QString& SelfID, int Operation, const QString& Refusal);

    // ---- handlers
    void tbListClick();
    void TimerTreeTimer();
    void tbQueryClick();
    void tbAddClick();
    void tbCopyAddClick();
    void tbEditClick();
    void tbDelClick();
    void tbClassClick();
    void tbCommitClick();
    void tbCutClick();
    void tbPasteClick();
    void tbBalanceClick();
    void tbSaveClick();
    void tbConversionClick();
    void tbCopyClick();
    void tbDevolveClick();
    void tbBarCodeClick();
    void tbBatchDiscountClick();
    void tbBusinessClick();
    void btnBatchCreateClick();
    void MainGridSelectCell(int Row);
    void MainGridRowMoved();
    // A record dropped on the class tree node Target.
    void DropOnTree(class QTreeWidgetItem* Target);
    // The merge step the window runs when a target row was chosen (WM_USER+101).
    void MergeMessage();
    // Imports a sheet already read; the file dialog and the question are the handler's.
    void ImportSheet(const TSheet& Sheet);
    bool SaveOrder();

    // ---- components of this window
    TTBItem *tbBarCode, *tbBatchDiscount, *tbBusiness, *tbDevolve, *tbCopyAdd;
    QToolButton *sbDataFind, *btnBatchCreate;
    QMenu* PopupMouseRight;
    QAction *nRightAdd, *nRightCopyAdd, *nRightEdit, *nRightDel, *nRightClass, *nRightCut, *nRightPaste, *nRightReturn;

    // The link grid's cell of a row.
    QString Link(int Col, int Row) const;
    bool RowFilled(int Row) const { return !Link(0, Row).trimmed().isEmpty(); }
    bool RowIsClass(int Row) const;
    QString Table() const;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* Watched, QEvent* e) override;
    void TreeDown() override { GoDown(); }
    void TreeUp() override { GoUp(); }

private:
    bool loadRows();
    void fillRows();
    void setItemVisible(QAction* Item, bool Visible);
    void mirrorPopup();
    void keyDown(int& Key);
    QString fieldText(const QString& SelfID, const QString& Field);
    QString treeNodeID() const;
    int treeNodeLevel() const;
    void selectTreeNode(const QString& ID);
    // Asks the question, then picks one record of PickKind; its id, or empty when either ends.
    QString askAndPick(const QString& Question, QChar PickKind, int Options);
    QPoint m_dragFrom{-1, -1};
};

// Opens the list window of a kind (the entry "ShowBasicInfoList"); returns the window, or null
// when it closed itself at once.
TfrmBasicInfo* ShowBasicInfoList(int Module, QChar Kind, const QString& RootID, int ClientType);
// One record's full row for an editor (server method OpenBasicData).
bool LoadBasicInfoData(QChar Kind, const QString& SelfID, TClientDataSet* DataSet, const QString& Extra);
// Imports the rows of a sheet of a kind under ParentID through the server (the list's "导入"
// after its question, file dialog and sheet check).
basicinfo::TImportOutcome ImportSheetRows(QChar Kind, const QString& ParentID, const TSheet& Sheet);
