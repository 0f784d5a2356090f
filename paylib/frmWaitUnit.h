#pragma once
#include <QDialog>

class QLabel;

// The wait window shown while the relay polls for the customer's confirmation.
class TfrmWait : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmWait(QWidget* parent = nullptr);
    void Show(const QString& text);
    void UpdateMsg(const QString& text);
    QString text() const;

private:
    QLabel* m_label;
};
