#pragma once
// The period-end dialogs: "月结存" (month close and its undo), "年结存" (the three year ends),
// "系统重建" (clearing the bills and books) and "系统重算" (the average costs recalculated). The
// server does the bookkeeping; these check the dates, ask, offer the safety backup and tell the
// result.
#include "uBaseForm.h"

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class TfrmEditmonth_close : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmEditmonth_close(QWidget* Parent = nullptr);
    QLabel* Label6;
    QDateEdit* DateTimePicker1;
    QLineEdit* Edit1;
    QPlainTextEdit* Memo1;
    QPushButton *start_button, *bbUnStart, *close_button;
    // Reads the period and the month's start; false while the books are in their opening phase.
    bool Prepare();
    // 月结存: true when the month was closed (the dialog then closes).
    bool MonthCloseAllFile();
    void start_buttonClick();
    void bbUnStartClick();
    QString StartDate() const { return m_start; }

private:
    QString m_start;
};

class TfrmEditSystemYearRebuild : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmEditSystemYearRebuild(QWidget* Parent = nullptr);
    QGroupBox *RadioGroup1, *GroupBox1, *GroupBox3;
    QRadioButton* Types[3];
    QCheckBox *Draft_Box1, *Draft_Box3;
    QDateEdit* dtpDate;
    QPushButton *Ok_Button, *Cancel_Button;
    int SelectedType() const;
    void SelectType(int Type);
    void Ok_ButtonClick();
    bool RunYearEndType1();
    // The year end that keeps the bills: the dialog closes whatever the server answered.
    bool RunYearEndType2();
    bool RunYearEndType3();

private:
    void typeChanged();
};

class TfrmEditSystemReBuild : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmEditSystemReBuild(QWidget* Parent = nullptr);
    QCheckBox *Begin_Box, *Draft_Box, *Basic_Box, *OrderBill_Box, *VipCard_Box;
    QPushButton *Ok_Button, *Cancel_Button;
    bool RunRebuild();
};

// "系统重算": the average costs recalculated from the posted bills (the year end to a date without
// a date).
class TfrmEditSystemAverageRebuild : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmEditSystemAverageRebuild(QWidget* Parent = nullptr);
    QPushButton *Ok_Button, *Cancel_Button;
    bool RunRecalculation();
};

void ShowMonthClose();
void ShowSystemYearRebuild();
void ShowSystemReBuild();
void ShowSystemAverageRebuild();
