#pragma once
// `TfrmSelectOrderSee_Mode`: the small dialog of the order statistics ("选  择"): kind 'T' asks
// for a date range, kind 'M' for the statistics kind (ware, client or handler).
#include <QDialog>

class QButtonGroup;
class QDateEdit;
class QGroupBox;
class QPushButton;

class TfrmSelectOrderSee_Mode : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSelectOrderSee_Mode(QChar Kind, QWidget* Parent = nullptr);
    QGroupBox *gbDate, *gbMode;
    QDateEdit *dtpDate1, *dtpDate2;
    QButtonGroup* rgMode;
    QPushButton *btnOk, *btnCancel;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// Runs the dialog: kind 'T' gives both dates as "YYYY-MM-DD", kind 'M' the chosen index as text
// ("0", "1", "2"); everything empty when cancelled. False when cancelled.
bool SelectOrderSeeMode(QChar Kind, QString& FirstDate, QString& LastDate, QString& KindText);
