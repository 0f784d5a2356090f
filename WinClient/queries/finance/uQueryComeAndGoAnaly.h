#pragma once
// `TfrmQueryComeAndGoAnaly` ("往来分析"): one row per trading partner with its business and account
// figures of a period (opening, sales, receipts, discounts, adjustments, purchases, payments, the
// balances now), its limits and whether it is past them; from a row its statement, its account
// books and its limits. `TfrmEditComeAndGoClient` ("往来单位查询") asks the text conditions first.
#include "uBaseForm.h"
#include "uBaseQueryForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmEditComeAndGoClient : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmEditComeAndGoClient(QWidget* Parent = nullptr);
    QLineEdit* Edits[8];
    QPushButton *BitBtn1, *BitBtn2;
};

// The eight partner conditions: full name, short name, code, bank account, telephone, contact,
// address, memo.
struct TPartnerConditions
{
    QString Texts[8];
};
bool ShowComeAndGoClientFilter(TPartnerConditions& C);

// `TfrmEditPayAndReceiveRange` ("应收应付款范围"): the receivable and payable bounds, whether to
// choose from the partners shown or from all, and whether partners owing nothing either way show.
class TfrmEditPayAndReceiveRange : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmEditPayAndReceiveRange(QWidget* Parent = nullptr);
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4;
    class QRadioButton *RadioButton1, *RadioButton2;
    class QCheckBox* CheckBox2;
    QPushButton *bbYes, *bbNo;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};

struct TPartnerRange
{
    double ReceiveMin = -999999999, ReceiveMax = 999999999, PayableMin = -999999999, PayableMax = 999999999;
    bool ShowZero = false, FromAllUnits = false;
};
bool ShowPayAndReceiveRange(TPartnerRange& R);

class TfrmQueryComeAndGoAnaly : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryComeAndGoAnaly();
    enum { cColumns = 25, cReceiveLimit = 21, cPayableLimit = 22, lSelfID = 1 };
    int Module = 437;
    QString DateFrom = QStringLiteral("1990-01-01"), DateTo;
    TPartnerConditions Conditions;
    double ReceiveMin = -999999999, ReceiveMax = 999999999, PayableMin = -999999999, PayableMax = 999999999;
    bool ShowZero = true;
    int SalesFilter = 0; // 0 every partner, 1 with sales, 2 without
    bool RangeActive = true;
    QLabel* Label1;
    QComboBox* cbxFiltrate;

    void ResetConditions();
    void InitGrid() override;
    bool LoadData() override;
    bool TryApplyFilter() override;
    bool FillGrid() override { return TryApplyFilter(); }
    void Reload();
    void UpdateRowButtons();
    // The partner of the current row (link column 1), or empty.
    QString RowPartner() const;
    void tbEditClick();
    void tbBalanceClick();
    void tbDetailClick();
    void tbDateClick();
    void tbCompareClick();

protected:
    bool event(QEvent* e) override;
};

void ShowQueryComeAndGoAnaly(int Module, const QString& FilterValue);
