#pragma once
// The account-type (V), fault (Q) and additional-item (X) editors: one property grid of rows,
// its in-cell editors, the checks and the save of each.
#include "uBaseEditForm_RZ.h"
#include "uSmallEditorsRules.h"

class TfrmBasicInfoSmall_RZ : public TfrmBaseEditForm_RZ
{
    Q_OBJECT
public:
    TfrmBasicInfoSmall_RZ(TSmallEditorKind Kind, QWidget* Parent = nullptr);
    void InitForm() override;
    bool LoadRecord() override;
    bool SaveRecord() override;
    void SetViewOnly() override;
    // The values of column 1, row 1 first.
    QStringList Values() const;
    void SetValue(int Row, const QString& Text);
    // The additional item's account (link column 1 of row 3).
    QString AccountId() const;
    void SetAccount(const QString& Id, const QString& Name);
    // The account picker of the additional item's row 3; Mode '0' from the button, '2' from Enter.
    void PickAccount(QChar Mode);
    TSmallEditorKind Kind;
    TStringExGrid* MainGrid;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void failCheck(const TSmallEditorCheck& c);
};

class TfrmBasicInfoAccountType_RZ : public TfrmBasicInfoSmall_RZ
{
    Q_OBJECT
public:
    explicit TfrmBasicInfoAccountType_RZ(QWidget* Parent = nullptr) : TfrmBasicInfoSmall_RZ(TSmallEditorKind::AccountType, Parent) {}
};
class TfrmBasicInfoTrouble_RZ : public TfrmBasicInfoSmall_RZ
{
    Q_OBJECT
public:
    explicit TfrmBasicInfoTrouble_RZ(QWidget* Parent = nullptr) : TfrmBasicInfoSmall_RZ(TSmallEditorKind::Trouble, Parent) {}
};
class TfrmBasicInfoPlusInfo_RZ : public TfrmBasicInfoSmall_RZ
{
    Q_OBJECT
public:
    explicit TfrmBasicInfoPlusInfo_RZ(QWidget* Parent = nullptr) : TfrmBasicInfoSmall_RZ(TSmallEditorKind::PlusItem, Parent) {}
};

bool EditAccountType_RZ(int RecNo, int CopyFlag, QChar Mode, TClientDataSet* DataSet);
bool EditTroubleCode_RZ(int RecNo, int CopyFlag, QChar Mode, TClientDataSet* DataSet);
bool EditPlusItem_RZ(int RecNo, int CopyFlag, QChar Mode, TClientDataSet* DataSet);
