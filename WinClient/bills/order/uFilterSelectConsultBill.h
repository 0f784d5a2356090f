#pragma once
// `TfrmFilterSelectConsultBill`: the condition of the price-inquiry comparison ("询价单统计表条件选择"):
// a date range, a supplier and a ware chosen with the master-data picker, and a bill number text.
#include <QDialog>

class QDateEdit;
class QLineEdit;
class QPushButton;

class TfrmFilterSelectConsultBill : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFilterSelectConsultBill(QWidget* Parent = nullptr);
    QDateEdit *StartDate, *EndDate;
    QLineEdit *EditClientName, *EditWareName, *EditNumber;
    QPushButton *cmdEnsure, *cmdCancel;
    QString ClientID, WareID;

    // The pickers: Tag 3 the suppliers ('B'), Tag 4 the wares ('P'); the name shown, the id kept.
    void PickFor(QLineEdit* Edit);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
};

// Runs the dialog. It shows FirstDate and LastDate, or today − 2 days to today when either is
// empty, and always an empty supplier, ware and number. On OK the dates come back as
// "YYYY-MM-DD" with the ids and the number chosen; false when cancelled (nothing changed then).
bool SelectConsultFilter(QString& FirstDate, QString& LastDate, QString& ClientID, QString& WareID, QString& Number);
