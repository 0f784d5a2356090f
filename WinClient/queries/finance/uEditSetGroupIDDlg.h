#pragma once
// `TfrmEditSetGroupIDDlg` ("设置组号"): the statement's group number and line memo, for the line
// alone or for every line of its bill; the choice is remembered in the client settings.
#include "uBaseForm.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

class TfrmEditSetGroupIDDlg : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmEditSetGroupIDDlg(QWidget* Parent = nullptr);
    QLineEdit *edtGroupNo, *edtMemo;
    QRadioButton *rbThisRow, *rbWholeBill;
    QPushButton *OKBtn, *CancelBtn;
    int ItemIndex() const;
    void FormClose();
};

// What the dialog returns when confirmed.
struct TCollateGroupChoice
{
    QString GroupText, Memo;
    int Choice = 0; // 0 只设置本行组号, 1 统一设置本单据组号
};
// The dialog with the line's group and memo; false when cancelled.
bool EditSetGroupID(int GroupNo, const QString& Memo, TCollateGroupChoice& Out);
