#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;

// The payment-code dialog: amount, title and wallet lines, the code edit and ">>".
// A barcode scanner ends the code with Enter, which presses the default button.
class TfrmInputPayID : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmInputPayID(QWidget* parent = nullptr);
    void setLabels(const QString& amountLine, const QString& titleLine, const QString& wayLine);

    QString PayCode;
    bool bSetup = false;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label5;
    QLabel* Image1;
    QLineEdit* Edit1;
};
