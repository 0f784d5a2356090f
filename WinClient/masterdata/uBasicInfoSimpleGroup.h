#pragma once
// `TfrmBasicInfoSimpleGroup` ("基本信息-通用分组录入框"): a colour group (kind '1') or size group
// (kind '2') with its ordered members, moved between the available and the selected list. The
// group and its members are stored in one save group: all of it or nothing.
#include "uBaseEditForm.h"

class QLineEdit;
class QPushButton;
class QTableWidget;
class QGroupBox;
class QLabel;
class TClientDataSet;

namespace groupedit {
struct TKindSetup
{
    QString Window, CodeLabel, NameLabel, Selected, Available, Word, ItemTable, MemberTable, MemberKey, WareField;
    int SaveMethod = 0;
};
TKindSetup SetupOf(QChar Kind);
// The member rewrite of a group: the delete, then one insert per member id in order (1-based).
QStringList MemberStatements(QChar Kind, const QString& GroupID, const QStringList& MemberIDs);
} // namespace groupedit

class TfrmBasicInfoSimpleGroup : public TfrmBaseEditForm
{
    Q_OBJECT
public:
    explicit TfrmBasicInfoSimpleGroup(QChar AKind, QWidget* Parent = nullptr);
    // Loads the lists and fills the dialog for the mode; false when it may not open.
    bool Prepare(bool Loaded, int CopyFlag, QChar AMode, TClientDataSet* Record, int AIndexID);
    bool SaveRecord();
    // Moves row `Row` (0-based data row) of one list to the other.
    void MoveRow(QTableWidget* Source, QTableWidget* Target, int Row);
    // The ids of the selected list in the order shown.
    QStringList SelectedIDs() const;

    QChar Kind, Mode;
    int SaveMode = 0, IndexID = 0;
    QString ID, NewID;
    bool Saved = false;
    groupedit::TKindSetup Setup;
    QLineEdit *EditName, *EditCode, *EditMemo, *EditBopomofo;
    QLabel *Label_Code, *Label_Name;
    QTableWidget *SelectGrid, *AllGrid;
    QGroupBox *GroupBox1, *GroupBox2;
    QPushButton *bt_SelectAll, *bt_SelectOne, *bt_CancelOne, *bt_CancelAll, *Ok_Button, *Cancel_Button;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool fillLists(const QString& GroupID);
    void renumber(QTableWidget* Grid);
};

bool OpenGroupRecordEditor(QChar Kind, bool Loaded, int CopyFlag, QChar Mode, TClientDataSet* Record, int IndexID, QString& NewID);
