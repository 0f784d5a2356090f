/*
 * Builds the options dialog, fills it from the client settings and writes the choices back when it
 * closes. The constructor reads saved indexes through stored(), takes the starting date from
 * businessDate() and ties the date picker and the combo box to the radio groups that govern them.
 * done() saves the indexes under the same keys, so the key names and the item order must agree at
 * both ends. The date is not saved; it is read through DateText().
 */
#include "uFilterRetailCFG.h"
#include "uLocalSettings.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include "uSysConfig.h"
#include "uSystemConfig.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kConfig = QStringLiteral("ClientConfig");

// A missing key reads as "0" and text that is no number also gives 0, so the first item of each
// choice is the fallback.
int stored(const char* Key)
{
    bool ok = false;
    const int v = ReadClientIni(QLatin1String(Key), QStringLiteral("0"), kConfig).trimmed().toInt(&ok);
    return ok ? v : 0;
}

// The login date comes through a hook that may be unset; with no hook, or with text that is not a
// valid yyyy-MM-dd date, today's date from the seam clock is used.
QDate businessDate()
{
    const QString text = LoginDateTextProc ? LoginDateTextProc() : QString();
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d : seam::now().date();
}

} // namespace

TfrmFilterRetailCFG::TfrmFilterRetailCFG(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmFilterRetailCFG"));
    setWindowTitle(QStringLiteral("零售单过账选项"));
    auto* banner = new QLabel(QStringLiteral("此功能将零售类单据按不同的结算方式，结算为销售\n类单据，过账后产生库存变化。"), this);
    rgDateMode = new TRadioGroup(QStringLiteral("日期方式"), {QStringLiteral("单据日期"), QStringLiteral("设置日期")}, this, 2);
    rgDateMode->setObjectName(QStringLiteral("rgDateMode"));
    DatePicker = new QDateEdit(this);
    DatePicker->setObjectName(QStringLiteral("DatePicker"));
    DatePicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DatePicker->setCalendarPopup(true);
    rgSaveMode = new TRadioGroup(QStringLiteral("保存方式"), {QStringLiteral("过账单据"), QStringLiteral("保存草稿")}, this, 2);
    rgSaveMode->setObjectName(QStringLiteral("rgSaveMode"));
    rgOperatorMode = new TRadioGroup(QStringLiteral("合并方式"), {QStringLiteral("不合并"), QStringLiteral("操作员"), QStringLiteral("经手人")}, this, 3);
    rgOperatorMode->setObjectName(QStringLiteral("rgOperatorMode"));
    rgStockMode = new TRadioGroup(QStringLiteral("仓库方式"), {QStringLiteral("单仓库"), QStringLiteral("多仓库")}, this, 2);
    rgStockMode->setObjectName(QStringLiteral("rgStockMode"));
    cbxTransMode = new QComboBox(this);
    cbxTransMode->setObjectName(QStringLiteral("cbxTransMode"));
    // The position is what gets stored, so a saved 1 means first in, first out; reordering these
    // items would change the meaning of settings already saved.
    cbxTransMode->addItems({QStringLiteral("低价先出"), QStringLiteral("先进先出"), QStringLiteral("后进先出")});
    OKBtn = new QPushButton(QStringLiteral("确定"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("取消"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("单据日期"), DatePicker);
    form->addRow(QStringLiteral("货位方式"), cbxTransMode);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* v = new QVBoxLayout(this);
    v->addWidget(banner);
    v->addWidget(rgDateMode);
    v->addLayout(form);
    v->addWidget(rgSaveMode);
    v->addWidget(rgOperatorMode);
    v->addWidget(rgStockMode);
    v->addLayout(buttons);

    DatePicker->setDate(businessDate());
    rgDateMode->SetItemIndex(stored("Retail_DateMode"));
    // With system setting 97 off, a stored draft choice (1) is ignored and the dialog starts on
    // posting (0).
    rgSaveMode->SetItemIndex(GetSysConfig(97) ? stored("Retail_SaveMode") : 0);
    rgOperatorMode->SetItemIndex(stored("Retail_ByOperator"));
    rgStockMode->SetItemIndex(stored("Retail_StockMode"));
    cbxTransMode->setCurrentIndex(stored("Retail_TransMode"));
    // The handlers below are not assigned yet, so the enabled states are worked out here once from
    // the loaded indexes.
    DatePicker->setEnabled(rgDateMode->ItemIndex() == 1);
    cbxTransMode->setEnabled(rgStockMode->ItemIndex() == 1);

    rgDateMode->OnClick = [this] { DatePicker->setEnabled(rgDateMode->ItemIndex() == 1); };
    rgStockMode->OnClick = [this] { cbxTransMode->setEnabled(rgStockMode->ItemIndex() == 1); };
    // Drafts need system setting 97; without it the choice goes back to posting after the message.
    rgSaveMode->OnClick = [this] {
        if (rgSaveMode->ItemIndex() == 1 && !GetSysConfig(97)) {
            ShowMsg(QStringLiteral("提示"), QStringLiteral("当前配置不允许零售单存为草稿！"), QStringLiteral("myok"), QString(), QStringLiteral("info"));
            rgSaveMode->SetItemIndex(0);
        }
    };
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Gives the picker's date even while the picker is disabled, so the caller has to look at
// rgDateMode to know whether it applies.
QString TfrmFilterRetailCFG::DateText() const { return DatePicker->date().toString(QStringLiteral("yyyy-MM-dd")); }

// Both buttons end here through accept and reject. The settings are written before QDialog::done,
// so code that runs on the finished signal already reads the new values.
void TfrmFilterRetailCFG::done(int Result)
{
    WriteClientIni(QStringLiteral("Retail_DateMode"), QString::number(rgDateMode->ItemIndex()), kConfig);
    WriteClientIni(QStringLiteral("Retail_StockMode"), QString::number(rgStockMode->ItemIndex()), kConfig);
    WriteClientIni(QStringLiteral("Retail_TransMode"), QString::number(cbxTransMode->currentIndex()), kConfig);
    WriteClientIni(QStringLiteral("Retail_ByOperator"), QString::number(rgOperatorMode->ItemIndex()), kConfig);
    WriteClientIni(QStringLiteral("Retail_SaveMode"), QString::number(rgSaveMode->ItemIndex()), kConfig);
    QDialog::done(Result);
}
