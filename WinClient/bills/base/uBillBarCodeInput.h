#pragma once
// `TfrmBillBarCodeInput`: the strip-shaped box over a bill form for scanner entry. Each Enter
// looks the barcode up and hands the ware with the box's quantity to the form's AddWareRow; with
// item 78 a goods-in bill asks for the serial number right after the barcode, and a ware that
// requires serial numbers is never taken without one. Misses sound a warning.
#include "uBaseForm.h"
#include "uBaseRecord.h"
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class TfrmBaseBillForm;

// Plays a sound file without waiting (set by the bills installer; empty: no sound).
extern std::function<void(const QString& FileName)> PlayWaveFileProc;
// How often the box sounded its warning.
extern int BarcodeWarningCount;

class TfrmBillBarCodeInput : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmBillBarCodeInput(QWidget* Parent = nullptr);
    void Setup(TfrmBaseBillForm* Form, int Type);
    // Enter in the barcode edit.
    void edtBarCodeEnter();
    // The box waits for the serial number of the ware just found.
    bool SerialStep() const { return m_serialStep; }
    // Places the box over the bill form's lower left corner (screen coordinates).
    void PlaceOver(QWidget* Form, bool SecondToolbar);

    QLabel *lblBarCode, *lblQuantity;
    QLineEdit *edtBarCode, *edtQuantity;
    QCheckBox* cbxLock;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void warn(const QString& Text);
    void wareStep();
    TfrmBaseBillForm* m_form = nullptr;
    int m_billType = 0;
    TBaseArray m_found;
    bool m_serialStep = false;
};

void ShowBarcodeInputBox(TfrmBaseBillForm* BillForm, int BillType);
// The sound player the installer sets: a player program when there is one, else the system beep.
void PlayWaveFile(const QString& FileName);
