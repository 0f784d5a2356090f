#pragma once
// The editors of stores (`TfrmBasicInfoStock`, kind 'K'), carriers (`TfrmBasicInfoFreight`, 'F')
// and branch companies (`TfrmBasicInfoCompany`, 'G'): one form of named text fields each over a
// shared base that loads the record for the mode, proposes the next code, fills the pinyin code
// and the short name from the full name, refuses a blank or reserved name and stores the record.
// The rules without widgets are in namespace recordedit.
#include "uBaseEditForm.h"
#include "uBasicInfoList.h"
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TClientDataSet;

namespace recordedit {
// The full name a kind keeps for its root ("全部仓库", "运输单位", "总公司").
QString ReservedName(QChar Kind);
// The message of a refused save of the kind; empty for codes that show none.
QString SaveResultText(QChar Kind, int Code);
// The id sent with the save: the parent in mode 'A', the given id otherwise.
QString SaveTarget(QChar Mode, const QString& ID, const QString& ParentID);
} // namespace recordedit

class TfrmBasicInfoFieldsEdit : public TfrmBaseEditForm
{
    Q_OBJECT
public:
    TfrmBasicInfoFieldsEdit(QChar AKind, QWidget* Parent = nullptr);
    // Loads and fills the form for the call's mode; false when it may not open.
    bool Prepare(TBasicEditorCall& Call);
    bool SaveRecord();
    QLineEdit* Edit(const QString& Field) const;

    QChar Kind, Mode;
    int CopyFlag = 0, IndexID = 0, SaveMode = 0;
    QString ID, ParentID, NewID;
    bool Saved = false;
    TRefreshRowProc Refresh;
    QLineEdit *FullEdit = nullptr, *CodeEdit = nullptr, *ShortEdit = nullptr, *PinyinEdit = nullptr;
    QPushButton *Ok_Button, *Cancel_Button;
    TClientDataSet* BasicDataSetOne;

protected:
    // One text field: its control's name, label, record field and length.
    QLineEdit* AddField(const char* Name, const QString& Label, const char* Field, int Limit);
    virtual void FillExtra(TClientDataSet*) {}
    virtual void LockExtra() {}
    // The kind's save call; false when it could not be sent.
    virtual bool CallSave(int& Result, QString& NewId) = 0;
    virtual bool RowValue(int Part, int Col, QString& Text) const;
    // The kind's own checks before the common ones; false refuses the save (having said why).
    virtual bool CheckBeforeSave() { return true; }
    // The message of a refused save; empty shows none.
    virtual QString RefusalText(int Code) const;
    // Whether leaving the full name always refills the short name (or only after a change).
    bool AlwaysDeriveShortName = true;
    bool CopyShortName = false;
    QWidget* FieldsBox;

private:
    struct TField_
    {
        QString Field;
        QLineEdit* Edit;
    };
    std::vector<TField_> m_fields;
    bool m_changed = false;
};

class TfrmBasicInfoStock : public TfrmBasicInfoFieldsEdit
{
    Q_OBJECT
public:
    explicit TfrmBasicInfoStock(QWidget* Parent = nullptr);
    QComboBox* cbxUnitType;
    QCheckBox* cbxForRetail;

protected:
    void FillExtra(TClientDataSet* Record) override;
    void LockExtra() override;
    bool CallSave(int& Result, QString& NewId) override;
    bool RowValue(int Part, int Col, QString& Text) const override;
};

class TfrmBasicInfoFreight : public TfrmBasicInfoFieldsEdit
{
    Q_OBJECT
public:
    explicit TfrmBasicInfoFreight(QWidget* Parent = nullptr);
    QString AreaID;

protected:
    void FillExtra(TClientDataSet* Record) override;
    bool CallSave(int& Result, QString& NewId) override;
};

class TfrmBasicInfoCompany : public TfrmBasicInfoFieldsEdit
{
    Q_OBJECT
public:
    explicit TfrmBasicInfoCompany(QWidget* Parent = nullptr);

protected:
    bool CallSave(int& Result, QString& NewId) override;
};

// The dispatcher's entries of the three kinds.
bool EditBasicStock(TBasicEditorCall& Call);
bool EditBasicCarrier(TBasicEditorCall& Call);
bool EditBranchCompany(TBasicEditorCall& Call);
