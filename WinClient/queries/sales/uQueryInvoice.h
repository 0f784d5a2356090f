#pragma once
// `TfrmQueryInvoice`: the consignment settlement of a period per ware and class, goods entrusted
// to partners ("委托代销统计", mode 1) or received for sale on their account ("受托代销统计", mode 2):
// shipped, returned, settled and still open. The server sends every ware's figures in tree order;
// the form adds them into their classes and shows one level at a time. `TfrmFilterSelsConsignment`
// ("销售发货条件选择") chooses the period, partner and person; `TfrmQueryInvoiceDetail` lists the
// bills behind a row, `TfrmQueryAddtionLine` the wares below it.
#include "uBaseQueryForm.h"
#include "uSalesReportRules.h"
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmFilterSelsConsignment : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFilterSelsConsignment(int Mode, QWidget* Parent = nullptr);
    QDateEdit *StartDate, *EndDate;
    QLineEdit *EditClientName, *EditPersonName;
    QPushButton *cmdEnsure, *cmdCancel;
    QString ClientID, PersonID;
    // 确认: the end may not be before the start.
    void cmdEnsureClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// The mode's bill kind code: "9999900002" out (mode 1), "9999900003" in (mode 2).
QString ConsignBillKindCode(int Mode);
bool SelectSelsConsignmentFilter(int Mode, QString& DateFrom, QString& DateTo, QString& ClientID, QString& PersonID, QString& BillKindCode,
                                 QString* ClientName = nullptr, QString* PersonName = nullptr);

// One row of the statistics with its texts.
struct TConsignLine
{
    salesreport::ConsignRow row;
    QString code, name, standard, wareType;
};

class TfrmQueryInvoice : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    explicit TfrmQueryInvoice(int Mode);

    int Mode = 1;
    QString DateFrom, DateTo, ClientID, PersonID, BillKindCode;
    QString CurrentClass = QStringLiteral("00000");
    bool SeesCost = false;
    QList<TConsignLine> GridTemp;   // every row of the answer with its summed figures
    QLabel *lblDateStart, *lblDateEnd, *lblCName, *lblEName;
    QComboBox* cbFilter;
    QStringList ClassStack;
    QList<int> RowStack;

    void InitGrid() override;
    // Reads the server's rows into GridTemp and adds them up; false when the call failed.
    bool Load();
    void ShowLevel(const QString& ClassID);
    bool QueryStep();
    void TreeDown() override;
    void TreeUp() override;
    void tbDetailClick();
    void tbListClick();

protected:
    bool event(QEvent* e) override;
};

bool ShowQueryInvoice(int Module, int Mode);

class TfrmQueryInvoiceDetail : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryInvoiceDetail(int Mode);
    int Mode = 1;
    QString DateFrom, DateTo, ClientID, CompanyID, WareID, BillKindCode, PersonID;
    QComboBox* ComboBoxSet;
    bool Load();
    void TreeDown() override;
    void TreeUp() override {}
};

bool ShowQueryInvoiceDetail(const QString& DateFrom, const QString& DateTo, const QString& ClientID, const QString& CompanyID, int Mode,
                            const QString& WareID, const QString& BillKindCode, const QString& PersonID);

class TfrmQueryAddtionLine : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryAddtionLine(const QList<TConsignLine>& Rows, int Mode);
    QList<TConsignLine> Rows;   // its own copy of the statistics' wares
    QString Prefix;
    QLabel *lblDateStart, *lblDateEnd, *lblCName;
    QComboBox* cbFilter;
    QCheckBox* ckbFilterZero;
    void Fill();
    void TreeDown() override {}
    void TreeUp() override {}
};

void ShowQueryAddtionLine(const QList<TConsignLine>& Rows, const QString& DateFromText, const QString& DateToText, const QString& Prefix,
                          const QString& ModeText, const QString& ClientText);
