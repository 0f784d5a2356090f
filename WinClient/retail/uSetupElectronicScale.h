#pragma once
// The directly connected electronic scale: a vendor library ("PS1DLL.dll", kind 0) or a scale
// that sends 12-byte frames over a serial line (kind 1, the data module's scale port), the
// scale's settings dialog, and the ware list a labelling scale loads.
#include <QByteArray>
#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QObject;
class TClientDataSet;

extern int ScaleType;
extern double ScaleWeight;

void InitScale();
void DoneScale();
bool OpenScale();
// "ClientConfig" OpenElectronicScale is "True": the scale starts with the program and each till opens it.
bool ScaleStartsWithProgram();
void CloseScale();
// The bill forms' use of the scale, without messages of its own (the forms say what failed):
// whether the scale is open, setting it up again from the settings and opening it, and one
// reading (weight and amount), opening the scale first when it is not open.
bool ScaleReady();
bool ReopenScale();
bool ReadScaleQuietly(double& Weight, double& Total);
double GetScaleWeight();
double GetScaleTotal();
bool LoadScaleDll();
// The serial port's receive handler: frames are put together across blocks, noise between them
// is skipped, and the weight of the last good frame is kept.
void ParseScaleFrame(QObject* Sender, const QByteArray& Buffer, int Length);
// Forgets a partly received frame (at open and close).
void ResetScaleFrames();
// The weight of one complete frame; false when it is no frame (wrong ends, bad digits).
bool DecodeScaleFrame(const QByteArray& Frame, double& Weight);
// The vendor texts: "1,250kg" -> 1.25 (unit dropped), a total without a unit.
double VendorWeightValue(const char* Text);
double VendorTotalValue(const char* Text);

// What the till takes from the scale: the weight, the amount (a serial scale sends none) and
// the unit price (amount / weight, or the amount when nothing is weighed). False, with the
// message, when the vendor library is not ready.
struct TScaleReading
{
    double Weight = 0, Total = 0, Price = 0;
};
bool ReadScale(TScaleReading& Reading);

// The settings dialog, modal.
void ShowScaleSetup();

class TfrmSetupElectronicScale : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSetupElectronicScale(QWidget* Parent = nullptr);
    QComboBox* cbxFixAndType;
    QComboBox* cbxFixPort;
    QLineEdit* cbxFixBaud;
    QRadioButton* rbReadAll;
    QRadioButton* rbReadQty;
    QCheckBox* chbAutoOpen;
    QPushButton* sbTextOpen;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    void FormShow();
    void sbTextOpenClick();
    void btnOKClick();
};

// The ware list for a labelling scale ("电子秤商品库" of the till).
void CreateElecBarFile();
// Writes a dataset as an Excel 97-2003 workbook (fields' names in row 1, records as text); set
// by the report subsystem. Empty: the export is not available.
extern std::function<bool(TClientDataSet* DataSet, const QString& FileName, QString& Error)> ExportDataSetToExcelProc;
// The scale's ware list as an Excel 97-2003 workbook: field names, then one row per record.
bool WriteDataSetToXls(TClientDataSet* DataSet, const QString& FileName, QString& Error);
