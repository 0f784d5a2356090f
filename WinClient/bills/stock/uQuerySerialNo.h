#pragma once
// `TfrmQuerySerialNo`: the serial numbers in stock ("库存序列号状况", mode 1), their movements
// ("序列号跟踪查询", mode 2, old movements deletable) and the supervision codes of posted bills
// ("电子监管码导出", mode 5: ticked, exported one file per bill, uploaded to the platform), with
// the condition dialog `TfrmEditConditionInput` ("条件录入"); and the upload of one bill's codes.
#include "uBaseForm.h"
#include "uBaseQueryForm.h"
#include "uSerialNoRules.h"
#include <QByteArray>
#include <functional>
#include <utility>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class TClientDataSet;
class TPickEdit;

// The drug-supervision client library, set by the exchange subsystem's installer; empty, the
// export still works and the uploads say they are not available. Load: false with the reason.
// Call: the method, the parameter text, the answer buffer's size; false with the library's
// failure text in Answer.
extern std::function<bool(QString& Error)> LoadSuperviseLibraryProc;
extern std::function<bool(const QString& Method, const QByteArray& Params, int Size, QString& Answer)> CallSuperviseServiceProc;

class TfrmEditConditionInput : public TfrmBaseForm
{
    Q_OBJECT
public:
    TfrmEditConditionInput(int Mode, const TConditionInfo& Condition, QWidget* Parent = nullptr);

    int Mode;
    TConditionInfo Condition;
    QGroupBox* gbCondition;
    TPickEdit *tx_Stock, *tx_ware;                                              // mode 1
    TPickEdit *tx_StockT, *tx_WareT, *tx_ClientT, *tx_OperatorT;                // modes 2 and 5
    QLineEdit* tx_SerialNoT;
    QLabel* lblSerialNo;
    QDateEdit *DT_Start, *DT_End;
    QListWidget* CLB_BillType;
    QPushButton *btnOK, *btnExit;

    // The picker of an edit (store, ware, client, staff) with its text as the filter.
    void Pick(TPickEdit* Edit);
    // Leaving an edit: empty clears its condition, another text puts the kept name back.
    void LeaveEdit(TPickEdit* Edit);
    // "确定(&S)": the dialog's values into the condition, confirmed.
    void btnOKClick();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QChar kindOf(TPickEdit* Edit) const;
    QString* idOf(TPickEdit* Edit);
    QString* nameOf(TPickEdit* Edit);
};

// A dialog's closing row under Root: the OK and cancel buttons (caption, object name), neither of
// them taking Enter as a default button.
void AddDialogButtons(class QVBoxLayout* Root, const std::pair<QString, QString>& Ok, const std::pair<QString, QString>& Cancel,
                      QPushButton*& OkButton, QPushButton*& CancelButton);

// QuerySerialNumbers with the sixteen arguments before its result (prepared rows for the query
// provider); false when the call failed.
bool CallQuerySerialNumbers(const QVariantList& Args, int& Result);

// Views the posted bill that the current row's linked cells name (read-only); a row without a
// bill id or type opens nothing.
void ViewLinkedBill(class TStringExGrid* Grid, int BillIDCol, int BillTypeCol);

// Runs the dialog on a copy of the condition and copies it back; Confirmed only after "确定(&S)".
void ShowConditionInput(int Mode, TConditionInfo& Condition);

class TfrmQuerySerialNo : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    explicit TfrmQuerySerialNo(int Mode);

    // Linked grid columns.
    enum { lnID = 0, lnBillID, lnBillType, lnIncluded, lnRetail };
    // Mode 5 grid columns.
    enum { scNo = 0, scTick, scUpload, scNumber, scDate, scType, scActor, scStore, scClient, scCorpID, scCode, scWare, scUnit,
           scSerial, scStatus, scExports, scColumns };

    int Mode;
    TConditionInfo Condition;
    QString ExportFolder;
    int LoadedRows = 0;
    QLabel *lblStock, *lblWare, *lblClient, *lblStaff, *lblPeriod, *lblUploadState, *lblPath;
    QComboBox* cbxUpload;

    void InitGrid() override;
    bool LoadData() override;
    bool TryApplyFilter() override;
    bool FillGrid() override { return TryApplyFilter(); }
    void TreeDown() override;

    // Opening: the grid, then the condition dialog and the first load; false closes the form.
    bool Open(int Module, const QString& WareID);
    // "查询": the dialog again; confirmed conditions reload.
    bool ConditionStep();
    void ShowConditionLabels();
    void tbEditClick();
    void tbDelClick();
    void tbAllClick();
    void tbClearClick();
    void tbConversionClick();
    void tbTaxExportClick();
    // The ticked loaded rows as one document; each row put in it gets its included flag "1".
    bool BuildSelectedSuperviseXml(QString& Xml);
    // Opens the export folder from the status line.
    void OpenExportFolder();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QList<serialno::TSuperviseRow> tickedRows(QList<int>* GridRows = nullptr) const;
    void showPath();
};

// The entry "ShowSerialNoQuery" (Module, Mode, WareID).
void ShowSerialNoQuery(int Module, int Mode, const QString& WareID);

// One posted bill's supervision codes as a document; false when the bill has none (or the query
// failed). DataSet: a dataset of the caller on the server's query provider, closed and reused.
bool BuildBillSuperviseXml(TClientDataSet* DataSet, int BillID, int BillType, QString& Xml);
// Uploads one posted bill's codes: 1 when the platform accepted them, -1 otherwise; Message is
// what to show in either case.
int UploadBillSuperviseCodes(TClientDataSet* DataSet, int BillID, int BillType, QString& Message);
