#pragma once
// `TfrmEditBillDetailMemo`: the ten user-defined texts of one bill row, read-only while the bill
// is only viewed. Enter saves, Esc cancels.
#include "uBaseForm.h"
#include <QString>
#include <array>

class QLineEdit;
class QPushButton;

class TfrmEditBillDetailMemo : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmEditBillDetailMemo(QWidget* Parent = nullptr);
    void Setup(QChar Mode, const QString (&Fields)[10]);
    void Take(QString (&Fields)[10]) const;
    std::array<QLineEdit*, 10> edtMemoField;
    QPushButton *bbYes, *bbCancel;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// Mode 'R' read-only, else editable; true when saved, with the texts (at most 100 characters
// each) written back into Fields.
bool EditBillDetailMemo(QChar Mode, QString (&Fields)[10]);
