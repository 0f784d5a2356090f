#pragma once
// `TfrmBasicInfoSearch` ("基础信息搜索框"): the small dialog in which a master-data list or a
// stock or sales query edits its search texts. The caller keeps the texts and applies them.
#include "uBaseEditForm.h"
#include <QString>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmBasicInfoSearch : public TfrmBaseEditForm
{
    Q_OBJECT
public:
    // Kind: the caller's kind letter; WithSupplier: offer the supplier row (wares only).
    TfrmBasicInfoSearch(QChar Kind, bool WithSupplier, QWidget* Parent = nullptr);
    // Rows hidden for the kind shrink the dialog by this many pixels.
    int Shrink() const { return m_shrink; }

    QLineEdit *edtAllField, *edtCodeName, *edtLongName, *edtBarCode, *edtStandard, *edtWareType, *edtClientID, *edtMemo;
    QPushButton *bbYes, *bbCancel;
    QString SupplierID;   // picked in this dialog
    bool Confirmed = false;

protected:
    void keyPressEvent(class QKeyEvent* e) override;
    bool eventFilter(QObject* Watched, QEvent* e) override;

private:
    void pickSupplier();
    int m_shrink = 0;
};

// The texts in the order AllFields, CodeName, LongName, Barcode, Standard, WareType, SupplierID,
// Memo. True when confirmed: every text is written (SupplierID the one picked here, or empty).
// False leaves them unchanged.
bool ShowBasicInfoSearch(QChar Kind, std::array<QString, 8>& Texts, bool WithSupplier);
