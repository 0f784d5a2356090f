#pragma once
// "基本信息权限设置": the staff list whose members get record rights, and the per-person dialog
// that ticks, on a node of a master-data tree, what the person may see, add, modify, delete and,
// for stores, whether he sees their stock. Every tick is stored at once by the server.
#include "uBaseEditForm.h"
#include "uBaseQueryForm.h"
#include "uBasicInfoRightRules.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmBasicInfoRightSet : public TfrmBaseEditForm
{
    Q_OBJECT
public:
    TfrmBasicInfoRightSet(const QString& PersonID, QWidget* Parent = nullptr);
    // The person's name from the staff the operator sees; false when he sees none.
    bool LoadPerson();
    void SelectTable(int Index);
    void BuildTree();
    void LoadFlags();
    // A box clicked: "查看" carries the others along, then the node's rights are stored.
    void FlagClicked(QCheckBox* Box);
    bool SaveFlags();
    QString NodeID() const;

    QLabel* lblPerson;
    QComboBox* cmbBasicTbl;
    QTreeWidget* TreeView;
    QCheckBox *chbQuery, *chbAdd, *chbModify, *chbDelete, *chbData;
    QPushButton* btnCancel;

private:
    QString m_person;
    QString table() const;
};

void EditBasicInfoRights(const QString& PersonID, int TableIndex);

class TfrmBasicInfoRight : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    enum { cCode = 1, cName, cBranch, cSex, cLearning, cBirthday, cWorkDate, cPhone, cMobile, cMail, cAddress, cMemo, cAbdicate, cCount };
    TfrmBasicInfoRight();
    bool LoadData() override;
    void AfterFillGrid() override;
    void OpenDetail() override;
    // "恢复默认": every record right removed, for everyone.
    void RestoreDefault();
    QComboBox* cmbBasicTbl;
    QLabel* lblHint;
};

void ShowBasicInfoRight();
