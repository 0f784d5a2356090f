#pragma once
// `TfrmBasicInfoAccount`: the account-subject editor (add, copy, change, view, subdivide one
// account), and its rules without widgets: the parent of a record id, when the opening balance
// may be entered, when the retail flag is offered, the proposed code of a copy, the texts of
// the save's answers and the check that refuses a balance that is not a number.
#include "uBaseEditForm.h"
#include "uBasicInfoList.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TClientDataSet;

namespace account {
QString ParentOf(const QString& RecordID);
bool BalanceEditable(const QString& ID, bool BeforeOpening);
bool RetailOffered(const QString& ID);
QString ProposedCode(const QString& Code);
QString SaveResultText(int Code);
// The balance as a number; false when the text is neither empty nor a number.
bool BalanceValue(const QString& Text, double& Value);
} // namespace account

class TfrmBasicInfoAccount : public TfrmBaseEditForm
{
    Q_OBJECT
public:
    explicit TfrmBasicInfoAccount(QWidget* Parent = nullptr);

    // Prepares the form for the call; false ends the entry without showing it.
    bool Prepare(TBasicEditorCall& Call);
    // Checks and saves; true when the server stored the account.
    bool Save();
    bool RowValue(int Part, int Col, QString& Text) const;

    bool Result = false;
    QChar Mode;
    int SaveMode = 0;
    QString RecordID, ParentID, NewID;
    int ListPos = 0;
    TRefreshRowProc Refresh;

    QLineEdit *EditFull, *EditCode, *EditName, *EditBopomofo, *edtInitValue;
    QPlainTextEdit* EditMemo;
    QCheckBox* cbxForRetail;
    QPushButton *Ok_Button, *Cancel_Button;
    TClientDataSet* BasicDataSetOne;

private:
    bool m_changed = false;
};

// The editor of account subjects, known by both names.
bool EditBasicAccount(TBasicEditorCall& Call);
inline constexpr auto& EditBasicInfoAccount = EditBasicAccount;
