#pragma once
// Small modal dialogs that ask for one value: a line of text or a number, one date, a date
// range with optional times, a set of ticked values; and three helpers beside them.
#include "uBaseForm.h"

class QComboBox;
class QDateEdit;
class QTimeEdit;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class TStringExGrid;

class TfrmEditInputBox : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmEditInputBox(QWidget* Parent = nullptr);
    void Setup(int Kind, const QString& Caption, const QString& Prompt, const QString& Value, bool Float);
    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton *ok_button, *cancel_button;
    int Answer = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
};

class TfrmSelectOneDate : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmSelectOneDate(QWidget* Parent = nullptr);
    QDateEdit* DateTimePicker1;
    QPushButton *BitBtn1, *BitBtn2;
    bool Answer = false;
};

class TfrmSelectDateWindow : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmSelectDateWindow(QWidget* Parent = nullptr);
    QComboBox* cbxPresetDate;
    QDateEdit *dtpStartDate, *dtpEndDate;
    QTimeEdit *dtpStartTime, *dtpEndTime;
    QCheckBox* cbxSaveDate;
    QPushButton *btnOK, *bthCancel;
    bool Cancelled = true;
    QString SettingStartDate;   // for the reset on cancelling

    void ApplyPreset(const QString& Preset);
    void OkClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;
};

class TfrmSelectListBoxValue : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmSelectListBoxValue(QWidget* Parent = nullptr);
    QListWidget* cbxListBox;
    QToolButton *sbAll, *sbUnAll;
    QPushButton *bbYes, *bbCancel;
    bool Answer = false;
    QString TickedText() const;
};

int InputStringBox(int Kind, const QString& Caption, const QString& Prompt, QString& Value);
int InputFloatBox(int Kind, const QString& Caption, const QString& Prompt, QString& Value);
bool SelectOneDate(QString& Date);
bool SelectDateRange(const QString& Caption, QString& StartDate, QString& EndDate, bool WithTime);
bool IsInvalidDateStr(const QString& Text);
bool SelectListBoxValues(const QString& Caption, const QString& CommaList, QString& Ticked);
void SetComboEnabled(QComboBox* Combo, bool Enabled);
bool IsGridRowEmpty(TStringExGrid* Grid, int Row);
void SplitAtSeparator(const QString& Text, const QString& Separator, QString& Left, QString& Right);

// The date-range dialog's memory for the program's run.
extern bool RememberDateRange;
extern QString RememberedStartDate, RememberedEndDate;

// The account set's setting by name (the server's configuration values); ok is false when
// the server could not be asked.
QString ReadServerSetting(const QString& Name, bool& Ok);
// The business date (today when the session has none).
QDate BusinessDate();
