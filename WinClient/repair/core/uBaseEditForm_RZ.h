#pragma once
// The base of the car-repair master-data edit dialogs: opening by mode ('A' add, 'A' with the
// copy flag a copy of a record, 'F' the first record of an empty list, 'M' modify, 'R' view
// only), the four steps a dialog overrides, OK and cancel, the keys, the preparation of its
// grids, the row-append step and the texts of the server's save errors. Also the kind table
// (one opener slot per kind, filled by the dialogs' installers) and EditBasicRecord_RZ.
#include "uBaseEditForm.h"
#include <QChar>
#include <QList>
#include <functional>

class QPushButton;
class TClientDataSet;
class TGridHelper;
class TStringExGrid;

class TfrmBaseEditForm_RZ : public TfrmBaseEditForm
{
    Q_OBJECT
public:
    explicit TfrmBaseEditForm_RZ(QWidget* Parent = nullptr);

    QChar Mode = QLatin1Char('A');
    int RecNo = 0;
    int CopyFlag = 0;
    TClientDataSet* DataSet = nullptr;
    int IndexID = 0;
    bool Saved = false;

    virtual void InitForm() {}
    virtual bool LoadRecord() { return true; }
    virtual bool SaveRecord() { return true; }
    virtual void SetViewOnly() {}

    // The opening sequence: the dialog is shown (modally) unless LoadRecord refuses.
    void Execute();
    // Prepares the record and the controls by the mode; false when LoadRecord refused (the dialog
    // is then not shown). Execute runs it before showing.
    bool Prepare();
    // OK: in view-only mode as cancel; otherwise save and close as saved on success.
    void OkClick();
    void CancelClick();
    // When Row is the grid's last row or beyond, a new row there.
    void GrowGrid(int Row, TStringExGrid* Grid);
    // The message of a save's negative result.
    void ShowSaveError(int Code);

    QWidget* BottomPanel;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    TGridHelper* MainHelper;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // Handles a key of the dialog before the focused control; true when it was used up.
    bool DialogKey(int Key, Qt::KeyboardModifiers Modifiers);
};

// The text a save result shows ("" for none): −1 … −8 the Part's texts, any other negative code
// "数据库操作失败，错误代码:" and the code.
QString SaveErrorText_RZ(int Code);

// An opener: (RecNo, CopyFlag, Mode, DataSet) → saved.
using TRepairEditorOpener = std::function<bool(int RecNo, int CopyFlag, QChar Mode, TClientDataSet* DataSet)>;
// The kind table's opener slot of a kind (null for a kind outside the table); the installers of
// the dialogs fill them.
TRepairEditorOpener* RepairEditorSlot(QChar Kind);
// The rights module of a kind (0 for others).
int GetRepairKindModule(QChar Kind);
// Opens the kind's dialog; false for a kind outside the table, and, with a message that the
// dialog is not available, for a slot not yet filled.
bool OpenRepairBasicEditor(int RecNo, int CopyFlag, QChar Kind, QChar Mode, TClientDataSet* DataSet);
// The mode EditBasicRecord_RZ opens in: 'R' in the query-only role, in the shop role, without
// configuration item 140 or right 3 of the kind's module; 'M' otherwise.
QChar EditModeByRole(QChar RunMode, bool Item140, bool Right3);
// Reads the record of a kind by its id and opens its dialog as the rights allow.
bool EditBasicRecord_RZ(QChar Kind, int IndexID);
// Runs a dialog made by an opener: stores the opening values, Execute, reads Saved.
bool RunRepairEditor(TfrmBaseEditForm_RZ& Dialog, int RecNo, int CopyFlag, QChar Mode, TClientDataSet* DataSet);
