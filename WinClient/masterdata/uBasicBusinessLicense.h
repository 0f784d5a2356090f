#pragma once
// `TfrmBasicBusinessLicense` ("营业执照信息"): a trading partner's business licence, kept beside
// the partner (AAAAACK) and read and written by one server method: numbers, names, dates,
// enterprise type and the scanned licence picture.
#include "uBaseEditForm.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class TClientDataSet;
class TPictureBox;

class TfrmBasicBusinessLicense : public TfrmBaseEditForm
{
    Q_OBJECT
public:
    explicit TfrmBasicBusinessLicense(QWidget* Parent = nullptr);
    // Reads the partner's licence; false when it could not be read (the dialog then only shows).
    bool LoadLicense();
    bool SaveLicense();
    void SetReadOnly();

    QString ClientID;
    bool Loaded = false;
    QLineEdit *edtLongName, *edtBusinessNo, *edtLegalPerson, *edtRegisterCapital, *edtOperationMode, *edtRegisterAddress,
        *edtLicenseAuthority, *edtEconomicNature;
    QDateEdit *dtpValidDate, *dtpLicensingDate;
    QComboBox* edtEnterpriseType;
    TPictureBox* imgBusinessImage;
    QPushButton *bbSave, *bbCancel, *PrintButton1;
    class TPrintPopupMenu* PrintPopupMenu1 = nullptr;   // none while printing is not installed
    TClientDataSet* BasicDataSetOne;
};

// Opens the licence of the partner; returns the number shown and the expiry date ("YYYY-MM-DD")
// at closing, saved or not. ReadOnly shows it without saving.
void ShowBusinessLicense(const QString& ClientID, QString& BusinessNo, QString& ValidDate, bool ReadOnly = false);
