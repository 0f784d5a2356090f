#pragma once
// The small modal dialogs of the ware price forms: the ware condition and margin range dialogs, the
// sale price editor, the price generator's formula editor, the tracking entry's query dialog, the
// fluctuation condition dialog and the per-client code editor and copier. Each runs through the
// modal seam: a test script answers true (as "确定" pressed, the dialog's own check then runs on
// the fields it left filled) or false; the request carries the dialog as "form".
#include "uBaseForm.h"
#include "uExEdit.h"
#include "uPriceFormulaRules.h"
#include <QString>
#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TPickEdit;

// ---- 商品选择条件
class TfrmSelecWareCondition : public TfrmBaseForm
{
    Q_OBJECT
public:
    TfrmSelecWareCondition();
    QLineEdit *edtCode, *edtStandard, *edtLongName, *edtWareType, *edtArea, *edtUnit, *edtSupply, *edtMemo;
    QPushButton *btnOk, *btnCancel;
    bool Confirm();   // "按此条件进行吗？"

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};
bool SelectWareCondition(const QString& Caption, QString& Code, QString& Standard, QString& LongName, QString& WareType,
                         QString& Area, QString& UnitName, QString& SupplyInfo, QString& UserMemo);

// ---- 毛利查询
class TfrmFilterGainQueryFrom : public TfrmBaseForm
{
    Q_OBJECT
public:
    TfrmFilterGainQueryFrom();
    QRadioButton *rbRetail, *rbWholesale;
    TExEdit *edtMin, *edtMax;
    QPushButton *btnOk, *btnCancel;
};
bool SelectGainRange(QChar& Kind, double& MinMargin, double& MaxMargin);

// ---- 售价编辑
class TfrmEditSalsPrice : public TfrmBaseForm
{
    Q_OBJECT
public:
    TfrmEditSalsPrice();
    std::array<TExEdit*, 19> Fields{};
    std::array<QLabel*, 19> Labels{};
    std::array<double, 19> Values{};
    QPushButton *btnOk, *btnCancel;
    void Load(const std::array<double, 19>& Prices);
    // Reads the fields in order; at the first that is no number it says so and gives false.
    bool Confirm();
};
// The 19 prices in the editor's order (PriceRetail, PrepPrice1-6, IntoPrice, IntoPrice1-3,
// MinPrice, ShopPrice, AllotPrice, MemberPrice1-5). False leaves them unchanged.
bool EditSalePrices(std::array<double, 19>& Prices);

// ---- 物价生成器
class TfrmEditPriceCreator : public TfrmBaseForm
{
    Q_OBJECT
public:
    TfrmEditPriceCreator();
    std::array<QComboBox*, prices::kFormulaCount> Bases{}, Operators{};
    std::array<QLineEdit*, prices::kFormulaCount> Values{};
    QPushButton *btnOk, *btnCancel;
    void LoadFormulas();
    bool SaveFormulas();
    prices::TExpParms Formulas() const;
    void BaseChanged(int Position);
};
bool EditPriceCreator(prices::TExpParms& Parms);

// ---- 选择客户和对应商品
class TfrmSelectCustomerPrice : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmSelectCustomerPrice(bool AllowEmpty);
    TPickEdit *Edit1, *Edit2, *edtUnit;
    QPushButton *btnOk, *btnExit;
    QString WareID, ClientID, UnitID;
    bool AllowEmpty;
    void Pick(TPickEdit* Edit, QChar Mode);
    bool Confirm();
};
bool SelectCustomerPrice(QString& WareID, QString& ClientID, QString& UnitID, QString& WareName, QString& ClientName,
                         QString& UnitName, bool AllowEmpty);

// ---- 条件选择 (price fluctuation)
class TfrmFilterInPriceSelect : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmFilterInPriceSelect(QChar Kind);
    TPickEdit *edtWare, *edtClient;
    QPushButton *btnOk, *btnCancel;
    QString WareID, ClientID;
    void Pick(TPickEdit* Edit, QChar Kind);
};
bool SelectPriceFluctuationCondition(QChar Kind, QString& WareID, QString& ClientID);

// ---- 修改商品编号
class TfrmEditModifyWareNumber : public TfrmBaseForm
{
    Q_OBJECT
public:
    TfrmEditModifyWareNumber();
    QLineEdit *edtClient, *edtWare, *edtOldCode, *edtNewCode;
    QPushButton *btnOk, *btnExit;
    bool Confirm();
};
bool EditWareNumber(const QString& WareName, const QString& ClientName, const QString& WareID, const QString& ClientID,
                    QString& Code, const QString& CurrentCode, const QString& Extra);

// ---- 复制商品编号
class TfrmEditWareMultiNumberCopy : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmEditWareMultiNumberCopy(const QString& SourceClientID);
    TPickEdit* edtTarget;
    QPushButton *btnOk, *btnExit;
    QString SourceClientID, TargetClientID;
    bool Confirm();
};
// Copies every code of the source client to the chosen client in one save group, replacing the
// target's codes; says whether it worked. True after a copy.
bool CopyWareMultiNumbers(const QString& SourceClientID);

// The picker through the forms library's service; false (with the not-available message when the
// picker is missing) when nothing was chosen.
bool PickRecord(QChar Kind, QChar Mode, const QString& Filter, int Options, QString& SelfID, QString& LongName);
