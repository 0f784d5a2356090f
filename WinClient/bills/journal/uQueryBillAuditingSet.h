#pragma once
// The multi-level audit set-up: `TfrmQueryBillAuditingSet` ("单据审核设置") with the bill-type tree,
// the level count, the level names and the auditors of each level; its level dialog
// `TfrmEditSetCheckLevel` ("审查级数设置") and its auditor picker `TfrmSelectCheckMan`
// ("选择审核职员"). A save stores the count, the names and every auditor in one call, so a failure
// part-way loses nothing.
#include "uBaseQueryForm.h"
#include <QStringList>
#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QGroupBox;
class QTextEdit;

// ---- rules without widgets
// The pieces of a comma list that are not blank after trimming (line breaks and blanks around
// each removed).
QStringList SplitAuditorList(const QString& Text);
// The level names as the dialog presets them ("审查人一" … for blank names).
std::array<QString, 5> PresetLevelNames(const std::array<QString, 5>& Names);
// The refusal of the level dialog's confirmation: the first blank name among the enabled levels
// ("级别名称三不能为空！"), or empty.
QString LevelNamesRefusal(int Count, const std::array<QString, 5>& Names);
// The sixth slot of the one-call save: the five id lists joined by ";".
QString AuditorSlot(const std::array<QString, 5>& IdLists);

// ---- the level dialog
class TfrmEditSetCheckLevel : public TfrmBaseForm
{
    Q_OBJECT
public:
    TfrmEditSetCheckLevel();
    QComboBox* ComboBox1;
    std::array<QLineEdit*, 5> Edits{};
    QPushButton *bbYes, *bbExit;
    int Count = 1;
    void SetCount(int C);
    // "确   定": the first blank enabled name refuses (and takes the focus).
    bool Confirm();
    // "取　消": confirms when every name is filled, else refuses to close.
    bool CancelPressed();
    std::array<QString, 5> Names() const;
};
bool EditAuditLevels(int& Count, std::array<QString, 5>& Names);

// ---- the auditor picker
class TfrmSelectCheckMan : public TfrmBaseForm
{
    Q_OBJECT
public:
    TfrmSelectCheckMan();
    TStringExGrid* Grid;
    QPushButton *bbAdd, *bbDel, *bbYes, *bbExit;
    void LoadLists(const QString& Names, const QString& Ids);
    // Adds the staff members at or under a staff node that are not listed yet.
    void AddUnder(const QString& NodeID);
    void AddClick();
    void DeleteRow(int Row);
    void Lists(QString& Names, QString& Ids) const;
    bool Listed(const QString& Id, int ExceptRow) const;
    TClientDataSet* DataSet;
};
bool SelectAuditors(QString& Names, QString& Ids);

// ---- the set-up window
class TfrmQueryBillAuditingSet : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryBillAuditingSet();
    int BillType = 0;
    QString BillTypeName;
    int LevelCount = 0;
    bool Modified = false;
    std::array<QTextEdit*, 5> Memos{};      // Memo1 … Memo5: the names
    std::array<QLineEdit*, 5> IdMemos{};    // Memo11 … Memo15: the staff ids (hidden)
    std::array<QLabel*, 5> Labels{};
    std::array<QToolButton*, 5> SetupButtons{};
    QGroupBox* gbSetup;
    QLabel* lblHint;
    QToolButton* sbSelC;

    // Takes a bill type (from the tree) and loads its settings.
    void ChooseBillType(int Type, const QString& Name);
    void ClearBillType();
    void UpdatePanel();
    void LoadAuditors();
    bool Save();
    void tbEditClick();
    void SetupClick(int Level);
    void sbSelCClick();
    void tbSaveClick();

private:
    void TreeChosen();
    bool m_loading = false;
};

TfrmQueryBillAuditingSet* ShowBillAuditingSet();
