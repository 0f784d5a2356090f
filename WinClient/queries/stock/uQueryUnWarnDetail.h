#pragma once
// The postponement of warnings and the list of silenced ones: the postpone dialog
// `TfrmEditSetDelayDate` ("延期设定"), which the warning book and the overdue query use, and
// `TfrmQueryUnWarnDetail` ("未报警列表"), the cancelled and postponed warnings of one kind, where
// the user restores, postpones again or cancels them; plus the one call that stores a silencing
// entry (SetWarningState) with its answer read.
#include "uBaseForm.h"
#include "uBaseQueryForm.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TfrmEditSetDelayDate : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmEditSetDelayDate(QWidget* Parent = nullptr);

    QRadioButton *rbDelay, *rbDelayTo;
    QLineEdit* edtDayNum;
    QDateEdit* dtpDelayTo;
    QPushButton *btnOK, *btnCancel;
    // 1 until "确定" closes the dialog.
    int DialogCancelled = 1;

    void RadioButtonClick(QObject* Sender);
    // The postponed day from BaseDate ("YYYY-MM-DD"); empty when the base date is no day.
    void GetDelayDate(const QString& BaseDate, QString& DelayDate) const;
};

// Shows the postpone dialog (or takes the scripted answer: a map with "days" or "date"); true
// with DelayDate set from the business day BaseDate when it was confirmed.
bool AskDelayDate(QWidget* Owner, const QString& BaseDate, QString& DelayDate);

// SetWarningState with its answer: true when the server kept the entry.
bool SetWarningStateCall(const QString& CompanyID, int Action, int DelayID, int Kind, const QString& RecordID, int Mode,
                         const QString& DelayDate);
// Tells how many rows the server refused (nothing when none).
void TellRefusedWarnings(int Refused);

class TfrmQueryUnWarnDetail : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryUnWarnDetail();

    enum { lDelayID = 1, lBillID = 1, lBillType = 2, lOrderDelayID = 3 };
    int CurrentKind = 5;
    QString CompanyID;
    QLabel* lblBalanceMode;
    QComboBox* cbxBalanceMode;

    void SetupColumns();
    void LoadSilencedWarnings();
    void UpdateButtons();
    void tbAddClick();  // 恢复报警
    void tbEditClick(); // 延期报警
    void tbDelClick();  // 取消报警
    void MainGridDblClick();

protected:
    bool event(QEvent* e) override;

private:
    int entryOf(int Row) const;
    QList<int> markedRows() const;
    void removeRow(int Row);
};

void ShowQueryUnWarnDetail(int Kind, const QString& Caption, const QString& CompanyID);
