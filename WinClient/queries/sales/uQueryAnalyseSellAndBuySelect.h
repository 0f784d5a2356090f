#pragma once
// The two condition dialogs of the sales and purchase analysis window:
// `TfrmQueryAnalyseSellAndBuySelect` ("过滤条件": ware, client, staff, store and card number) and
// `TfrmEditWareSupplyPlanSetup` ("商品智能补货设置": the store, basis, days, date and base value of
// the plan kinds D and E). Each is created for one call of its opener and writes its values back.
#include "uBaseForm.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TPickEdit;

class TfrmQueryAnalyseSellAndBuySelect : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmQueryAnalyseSellAndBuySelect(QWidget* Parent = nullptr);

    QString WareID, WareName, ClientID, ClientName, PersonID, PersonName, StockID, StockName, CardNo;
    bool Confirmed = false;

    void ArrangeForKind(QChar Kind);
    // One row's picker: the typed text as filter for Enter, none for a click.
    void Pick(int Row, const QString& Filter);
    // Leaving a row's edit: an emptied edit removes the condition; the edit shows the row's name.
    void EditLeft(int Row);
    void Bit_OKClick();
    void Bit_CancelClick();

    QGroupBox* GroupBox1;
    QLabel *lblWare, *lblClient, *lblPerson, *lblStock, *lblCardNo;
    TPickEdit *edtWare, *edtClient, *edtPerson, *edtStock;
    QLineEdit* edtCardNo;
    QPushButton *Bit_OK, *Bit_Cancel;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    struct RowRef
    {
        TPickEdit* edit;
        QString* id;
        QString* name;
        QChar kind;
        QString all;
    };
    RowRef row(int Row);
};

// Shows the condition dialog for the kind with the variables' values; true when confirmed. The
// variables are written back in both cases (an id whose name is the row's all-text, or which is
// empty or the root, comes back empty with its name).
bool SelectSellBuyConditions(QChar Kind, QString& StockID, QString& WareID, QString& PersonID, QString& ClientID, QString& ClientName,
                             QString& PersonName, QString& StockName, QString& WareName, QString& CardNo);

class TfrmEditWareSupplyPlanSetup : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmEditWareSupplyPlanSetup(QWidget* Parent = nullptr);

    QString StockID, StockName;
    bool Confirmed = false;

    void ArrangeForKind(QChar Kind, const QString& Basis, int Value);
    void ComboBox1Change();
    void PickStock(const QString& Filter);
    void StockLeft();
    void Bit_OKClick();
    void Bit_CancelClick();

    QGroupBox* GroupBox1;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6;
    TPickEdit* edtStock;
    QComboBox* ComboBox1;
    QLineEdit *edtSupplyWarePlan, *edtBaseValue;
    QDateEdit* DateTimePicker1;
    QPushButton *Bit_OK, *Bit_Cancel;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};

// Shows the settings dialog for D or E; true when confirmed. The variables are written back in
// both cases.
bool EditWareSupplyPlanSetup(QChar Kind, QString& StockID, QString& StockName, int& PlanValue, QString& PlanBasis, QString& PlanDate);
