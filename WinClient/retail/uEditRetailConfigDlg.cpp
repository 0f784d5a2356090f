/*
 * Builds the tabbed dialog for the retail settings and carries them between the stores and the
 * controls. ShowRetailConfig drives one run: LoadSettings fills m_config and the controls, exec
 * lets the user edit, and SaveSettings lays the controls over a copy of m_config and hands it to
 * the store. The four default records live twice, as a name in a pick field and as an id in a
 * string member; the id is what gets saved, so the two must change together.
 */
#include "uEditRetailConfigDlg.h"
#include "PosDriver.h"
#include "uDataModule.h"
#include "uEditPosParamSet.h"
#include "uSelectDialogs.h"
#include "uShowMsg.h"
#include "uSysConfig.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include "uSystemConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The position of a caption is its meaning: row k is read from and written to Options[k] by loops
// that run to 18, the number of captions here. Reorder or insert one only together with that
// array, or a stored tick moves to another option.
const QStringList kOptions{
    QStringLiteral("允许修改录单日期"), QStringLiteral("允许修改购买单位"), QStringLiteral("允许修改发货仓库"), QStringLiteral("允许修改收款账户"),
    QStringLiteral("允许修改经手人"),   QStringLiteral("允许修改单价"),     QStringLiteral("允许修改折扣"),     QStringLiteral("允许手动开钱箱"),
    QStringLiteral("保存后立即打印"),   QStringLiteral("手动输入商品数量"), QStringLiteral("自动生成抹零优惠"), QStringLiteral("增强小键盘快捷键"),
    QStringLiteral("储值不足时取余额"), QStringLiteral("允许修改整单折扣"), QStringLiteral("允许修改抹零优惠"), QStringLiteral("零售单使用价格跟踪"),
    QStringLiteral("零售单使用折扣跟踪"), QStringLiteral("经手人默认为空值")};

QLineEdit* lineEdit(QWidget* Parent, const char* Name)
{
    auto* e = new QLineEdit(Parent);
    e->setObjectName(QLatin1String(Name));
    return e;
}

QComboBox* combo(QWidget* Parent, const char* Name, const QStringList& Items, bool Editable = false)
{
    auto* c = new QComboBox(Parent);
    c->setObjectName(QLatin1String(Name));
    c->addItems(Items);
    c->setEditable(Editable);
    return c;
}

TPickEdit* pickEdit(QWidget* Parent, const char* Name)
{
    auto* e = new TPickEdit(Parent);
    e->setObjectName(QLatin1String(Name));
    return e;
}

// Selects a stored text in a box. findText compares case, so COM1 does not match the Com1 of the
// display port list. An unlisted text goes into the edit line of an editable box; in a fixed list
// nothing is selected and currentText reads back empty.
void selectText(QComboBox* Box, const QString& Text)
{
    Box->setCurrentIndex(Box->findText(Text));
    if (Box->isEditable() && Box->currentIndex() < 0)
        Box->setEditText(Text);
}

// Without an id or a data module the name stays empty, so a pick field can be blank although
// LoadSettings still holds an id for it.
QString displayName(const QString& Table, const QString& Id)
{
    QString name;
    if (!Id.isEmpty() && DataModule1)
        GetLongName(Table, Id, name);
    return name;
}

} // namespace

// Creates the pages and wires the handlers but reads no settings, so LoadSettings has to run
// before the dialog is shown. Qt deletes the widgets with the dialog, as they get a parent here or
// when their page joins PageCtrl.
TfrmEditRetailConfigDlg::TfrmEditRetailConfigDlg(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmEditRetailConfigDlg"));
    setWindowTitle(QStringLiteral("零售单配置"));
    PageCtrl = new QTabWidget(this);
    PageCtrl->setObjectName(QStringLiteral("PageCtrl"));

    // 录单选项
    clbCFG = new QListWidget;
    clbCFG->setObjectName(QStringLiteral("clbCFG"));
    for (const QString& o : kOptions) {
        auto* item = new QListWidgetItem(o, clbCFG);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    PageCtrl->addTab(clbCFG, QStringLiteral("录单选项"));

    // 默认选项
    auto* defaults = new QWidget;
    auto* dg = new QGridLayout(defaults);
    auto* ids = new QFormLayout;
    edtClient = pickEdit(defaults, "edtClient");
    edtStock = pickEdit(defaults, "edtStock");
    EditA = pickEdit(defaults, "EditA");
    edtBranch = pickEdit(defaults, "edtBranch");
    // These two take a value from the picker alone. Client and stock also accept typing, but typed
    // text sets no id.
    EditA->setReadOnly(true);
    edtBranch->setReadOnly(true);
    ids->addRow(QStringLiteral("默认往来单位"), edtClient);
    ids->addRow(QStringLiteral("默认出库仓库"), edtStock);
    ids->addRow(QStringLiteral("默认收款账户"), EditA);
    ids->addRow(QStringLiteral("默认业务部门"), edtBranch);
    dg->addLayout(ids, 0, 0, 1, 2);
    // The order of the captions is the stored value: 0 saves the bill, 1 posts it, 2 keeps a
    // draft. The click handler below tests for 2.
    rgSaveoption = new TRadioGroup(QStringLiteral("单据过账选项"), {QStringLiteral("保存单据"), QStringLiteral("直接过账"), QStringLiteral("存为草稿")}, defaults);
    rgSaveoption->setObjectName(QStringLiteral("rgSaveoption"));
    rgpRasureMode = new TRadioGroup(QStringLiteral("小数处理方式"), {QStringLiteral("末尾抹零法"), QStringLiteral("四舍五入法")}, defaults);
    rgpRasureMode->setObjectName(QStringLiteral("rgpRasureMode"));
    rgpSearchMode = new TRadioGroup(QStringLiteral("商品查询模式"),
                                    {QStringLiteral("编号查询"), QStringLiteral("条码查询"), QStringLiteral("编号条码"), QStringLiteral("模糊查询")}, defaults, 2);
    rgpSearchMode->setObjectName(QStringLiteral("rgpSearchMode"));
    dg->addWidget(rgSaveoption, 1, 0);
    dg->addWidget(rgpRasureMode, 1, 1);
    dg->addWidget(rgpSearchMode, 2, 0);
    auto* rasure = new QFormLayout;
    lblRasureDec = new QLabel(QStringLiteral("抹零优惠小数"), defaults);
    lblRasureDec->setObjectName(QStringLiteral("lblRasureDec"));
    cbxRasureDec = combo(defaults, "cbxRasureDec", {QStringLiteral("元"), QStringLiteral("角"), QStringLiteral("分")});
    rasure->addRow(lblRasureDec, cbxRasureDec);
    edtRasureHint = lineEdit(defaults, "edtRasureHint");
    rasure->addRow(QStringLiteral("优惠超出提示(元)"), edtRasureHint);
    dg->addLayout(rasure, 2, 1);
    PageCtrl->addTab(defaults, QStringLiteral("默认选项"));

    // 电子秤
    auto* scale = new QWidget;
    auto* sf = new QFormLayout(scale);
    edtBarEle = lineEdit(scale, "edtBarEle");
    edtBarLength = lineEdit(scale, "edtBarLength");
    edtWeightLength = lineEdit(scale, "edtWeightLength");
    edtTotalLength = lineEdit(scale, "edtTotalLength");
    edtDecimals = lineEdit(scale, "edtDecimals");
    edtCheck = lineEdit(scale, "edtCheck");
    cbxBarType = combo(scale, "cbxBarType", {QStringLiteral("取得金额"), QStringLiteral("取得数量")});
    sf->addRow(QStringLiteral("识别码"), edtBarEle);
    sf->addRow(QStringLiteral("条码长度"), edtBarLength);
    sf->addRow(QStringLiteral("数量长度"), edtWeightLength);
    sf->addRow(QStringLiteral("金额长度"), edtTotalLength);
    sf->addRow(QStringLiteral("取小数位"), edtDecimals);
    sf->addRow(QStringLiteral("校验长度"), edtCheck);
    sf->addRow(QStringLiteral("数据标准"), cbxBarType);
    PageCtrl->addTab(scale, QStringLiteral("电子秤"));

    // POS外设
    auto* pos = new QWidget;
    auto* pf = new QFormLayout(pos);
    rdgPrinterType = new TRadioGroup(QStringLiteral("打印方式"), {QStringLiteral("驱动打印"), QStringLiteral("端口打印"), QStringLiteral("万能打印")}, pos, 3);
    rdgPrinterType->setObjectName(QStringLiteral("rdgPrinterType"));
    pf->addRow(rdgPrinterType);
    Label5 = new QLabel(QStringLiteral("打印端口"), pos);
    Label5->setObjectName(QStringLiteral("Label5"));
    QStringList ports{QStringLiteral("LPT1"), QStringLiteral("LPT2")};
    for (int i = 1; i <= 8; ++i)
        ports << QStringLiteral("COM%1").arg(i);
    ports << QStringLiteral("C:\\Print.txt");
    // The box is editable because the third print mode needs a printer name here, which the port
    // list cannot offer.
    cbxPosPrinterPort = combo(pos, "cbxPosPrinterPort", ports, true);
    cbxPosPrinterPort->setToolTip(QStringLiteral("使用万能模式时,请填写打印机名称"));
    pf->addRow(Label5, cbxPosPrinterPort);
    edtSumFullZero = lineEdit(pos, "edtSumFullZero");
    edtPrintDeal = lineEdit(pos, "edtPrintDeal");
    pf->addRow(QStringLiteral("小数长度"), edtSumFullZero);
    pf->addRow(QStringLiteral("份数"), edtPrintDeal);
    chkNoLed = new QCheckBox(QStringLiteral("不接客显"), pos);
    chkNoLed->setObjectName(QStringLiteral("chkNoLed"));
    pf->addRow(chkNoLed);
    cbxLedType = combo(pos, "cbxLedType", {"PDLED12N", "PDLED8", "PDLED8N", "PDVFD215C", "PDVFD215CV", "PDVFD220", "PDVFD8C", "PDVFD8CV"});
    QStringList ledPorts;
    for (int i = 1; i <= 8; ++i)
        ledPorts << QStringLiteral("Com%1").arg(i);
    ledPorts << QStringLiteral("LPT1") << QStringLiteral("LPT2");
    cbxLedPort = combo(pos, "cbxLedPort", ledPorts);
    edtLedBaud = lineEdit(pos, "edtLedBaud");
    cbxLineParity = combo(pos, "cbxLineParity", {QStringLiteral("无"), QStringLiteral("奇"), QStringLiteral("偶"), QStringLiteral("标志"), QStringLiteral("空格")});
    pf->addRow(QStringLiteral("顾客显型号"), cbxLedType);
    pf->addRow(QStringLiteral("顾客显端口"), cbxLedPort);
    pf->addRow(QStringLiteral("波特率"), edtLedBaud);
    pf->addRow(QStringLiteral("奇偶校验"), cbxLineParity);
    cbxCashBoxPort = combo(pos, "cbxCashBoxPort", {kDrawerByPortPrinter, kDrawerByDisplay, kDrawerByHostCard, kDrawerByUniversal});
    pf->addRow(QStringLiteral("钱箱接口"), cbxCashBoxPort);
    bbPosSetup = new QPushButton(QStringLiteral("高级"), pos);
    bbPosSetup->setObjectName(QStringLiteral("bbPosSetup"));
    pf->addRow(bbPosSetup);
    PageCtrl->addTab(pos, QStringLiteral("POS外设"));

    // 其他
    auto* other = new QWidget;
    auto* of = new QFormLayout(other);
    edtPrice = lineEdit(other, "edtPrice");
    edtDiscount = lineEdit(other, "edtDiscount");
    edtPrice->setEchoMode(QLineEdit::Password);
    edtDiscount->setEchoMode(QLineEdit::Password);
    edtPrice->setPlaceholderText(QStringLiteral("输入新密码以更换"));
    edtDiscount->setPlaceholderText(QStringLiteral("输入新密码以更换"));
    of->addRow(QStringLiteral("单价权限"), edtPrice);
    of->addRow(QStringLiteral("折扣权限"), edtDiscount);
    lblDefaultPassword = new QLabel(other);
    lblDefaultPassword->setObjectName(QStringLiteral("lblDefaultPassword"));
    of->addRow(lblDefaultPassword);
    PageCtrl->addTab(other, QStringLiteral("其他"));

    OKBtn = new QPushButton(QStringLiteral("确定"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);   // Enter in a field saves through 确定, never through 高级
    CancelBtn = new QPushButton(QStringLiteral("取消"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* v = new QVBoxLayout(this);
    v->addWidget(PageCtrl);
    v->addLayout(buttons);

    for (TPickEdit* e : {edtClient, edtStock, EditA, edtBranch}) {
        e->installEventFilter(this);
        e->OnPick = [this, e] { pick(e); };
        connect(e, &QLineEdit::textChanged, this, [this, e](const QString& t) {
            // Emptying a field by any route, setText and clear included, drops its id. The stock
            // field must hold no characters at all, while the other three also count as empty with
            // just blanks.
            const bool empty = e == edtStock ? t.isEmpty() : t.trimmed().isEmpty();
            if (!empty)
                return;
            if (e == edtClient)
                DefaultClientID.clear();
            else if (e == edtStock)
                DefaultStockID.clear();
            else if (e == EditA)
                DefaultAccountID.clear();
            else
                DefaultBranchID.clear();
        });
    }
    for (QLineEdit* e : {edtRasureHint, edtBarLength, edtWeightLength, edtTotalLength, edtBarEle, edtCheck, edtDecimals})
        connect(e, &QLineEdit::editingFinished, this, [this, e] { CheckBarFieldsOnExit(e); });
    // activated is sent for a choice by the user, not for setCurrentIndex, so LoadSettings can
    // select the stored type without the preset overwriting the stored lengths.
    connect(cbxBarType, qOverload<int>(&QComboBox::activated), this, [this](int k) {
        TRetailConfig c;
        PresetBarType(c, k);
        edtBarLength->setText(c.BarLength);
        edtWeightLength->setText(c.WeightLength);
        edtTotalLength->setText(c.TotalLength);
        edtDecimals->setText(c.Decimals);
    });
    rgpRasureMode->OnClick = [this] {
        lblRasureDec->setText(rgpRasureMode->ItemIndex() == 0 ? QStringLiteral("抹零优惠小数") : QStringLiteral("四舍五入小数"));
    };
    rdgPrinterType->OnClick = [this] { Label5->setText(rdgPrinterType->ItemIndex() == 2 ? QStringLiteral("打印机名称") : QStringLiteral("打印端口")); };
    // The draft is refused while system option 97 is off. LastSaveOption holds the last accepted
    // choice: with 1 selected, a click on 2 shows the message and goes back to 1.
    rgSaveoption->OnClick = [this] {
        if (rgSaveoption->ItemIndex() == 2 && !GetSysConfig(97)) {
            ShowMsg(QStringLiteral("提示信息"), QStringLiteral("不允许零售单保存为草稿，请修改系统配置！"));
            rgSaveoption->SetItemIndex(LastSaveOption);
            return;
        }
        LastSaveOption = rgSaveoption->ItemIndex();
    };
    connect(chkNoLed, &QCheckBox::toggled, this, [this] { showNoLed(); });
    connect(OKBtn, &QPushButton::clicked, this, &TfrmEditRetailConfigDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Closes this dialog first and leaves a flag, on which ShowRetailConfig opens the peripheral
    // dialog. Going through reject drops the edits made here.
    connect(bbPosSetup, &QPushButton::clicked, this, [this] {
        AdvancedRequested = true;
        reject();
    });
    PageCtrl->setCurrentIndex(1);
}

// When ticked, empties and disables the four display fields; when unticked, enables them but
// brings no earlier values back. With the tick set, ReadControls therefore yields empty type, port
// and baud texts and a parity of -1.
void TfrmEditRetailConfigDlg::showNoLed()
{
    const bool no = chkNoLed->isChecked();
    if (no) {
        cbxLedType->setCurrentIndex(-1);
        cbxLedPort->setCurrentIndex(-1);
        cbxLineParity->setCurrentIndex(-1);
        edtLedBaud->clear();
    }
    for (QWidget* w : std::initializer_list<QWidget*>{cbxLedType, cbxLedPort, cbxLineParity, edtLedBaud})
        w->setEnabled(!no);
}

// After a failed read the controls are still filled from what m_config holds and the dialog can be
// opened, but Loaded is false and ShowRetailConfig then skips saving.
void TfrmEditRetailConfigDlg::LoadSettings()
{
    QStringList failures;
    Loaded = LoadRetailConfig(m_config, failures);
    const TRetailConfig& c = m_config;
    for (int k = 0; k < 18; ++k)
        clbCFG->item(k)->setCheckState(c.Options[k] ? Qt::Checked : Qt::Unchecked);
    // The display fields are filled before the check box is set: showNoLed empties them when no
    // display is connected, and a later fill would put values back into disabled fields.
    selectText(cbxLedType, c.LedType);
    selectText(cbxLedPort, c.LedPort);
    edtLedBaud->setText(c.LedBaud);
    cbxLineParity->setCurrentIndex(c.LedParity);
    chkNoLed->setChecked(c.NoLed);
    showNoLed();
    selectText(cbxCashBoxPort, c.CashBoxPort);
    edtBarEle->setText(c.BarHead);
    edtBarLength->setText(c.BarLength);
    edtWeightLength->setText(c.WeightLength);
    edtTotalLength->setText(c.TotalLength);
    edtDecimals->setText(c.Decimals);
    edtCheck->setText(c.CheckLength);
    cbxBarType->setCurrentIndex(c.BarType);
    // The ids come from the configuration and do not depend on the names, so a record whose name
    // is not found keeps its id through a save.
    DefaultClientID = c.ClientID;
    DefaultStockID = c.StockID;
    DefaultAccountID = c.AccountID;
    DefaultBranchID = c.BranchID;
    edtClient->setText(displayName(QStringLiteral("AAAAABY"), c.ClientID));
    edtStock->setText(displayName(QStringLiteral("AAAAAEO"), c.StockID));
    EditA->setText(displayName(QStringLiteral("AAAAAAC"), c.AccountID));
    edtBranch->setText(displayName(QStringLiteral("AAAAABS"), c.BranchID));
    DefaultClientID = c.ClientID; // the texts above cleared nothing, but keep the ids as read
    DefaultStockID = c.StockID;
    DefaultAccountID = c.AccountID;
    DefaultBranchID = c.BranchID;
    rdgPrinterType->SetItemIndex(c.PrinterType);
    rdgPrinterType->OnClick();
    edtSumFullZero->setText(c.SumDecimals);
    selectText(cbxPosPrinterPort, c.PrinterPort);
    edtPrintDeal->setText(c.Copies);
    rgpSearchMode->SetItemIndex(c.SearchMode);
    rgSaveoption->SetItemIndex(c.SaveOption);
    LastSaveOption = c.SaveOption;
    rgpRasureMode->SetItemIndex(c.RasureMode);
    rgpRasureMode->OnClick();
    cbxRasureDec->setCurrentIndex(c.RasureDec);
    edtRasureHint->setText(c.RasureMaxHint);
    // Stored passwords are not shown; the label below just tells whether each is set. A field left
    // blank reaches the save as an empty new password.
    edtPrice->clear();
    edtDiscount->clear();
    lblDefaultPassword->setText(QStringLiteral("单价权限密码：") + (c.PricePasswordSet ? QStringLiteral("已设置") : QStringLiteral("未设置"))
                                + QStringLiteral("    折扣权限密码：") + (c.DiscountPasswordSet ? QStringLiteral("已设置") : QStringLiteral("未设置")));
    if (!Loaded)
        ShowMsg(QStringLiteral("错误"), QStringLiteral("零售配置读取失败：") + failures.join(QStringLiteral("、")) + QStringLiteral("。本次不能保存配置。"),
                QStringLiteral("myok"), QString(), QStringLiteral("stop"));
}

// Copies the controls without checking them. Values that have no control stay as the caller passed
// them: SaveSettings passes a copy of m_config, the barcode check a fresh configuration.
void TfrmEditRetailConfigDlg::ReadControls(TRetailConfig& c) const
{
    for (int k = 0; k < 18; ++k)
        c.Options[k] = clbCFG->item(k)->checkState() == Qt::Checked;
    c.ClientID = DefaultClientID;
    c.StockID = DefaultStockID;
    c.AccountID = DefaultAccountID;
    c.BranchID = DefaultBranchID;
    c.NoLed = chkNoLed->isChecked();
    c.LedType = cbxLedType->currentText();
    c.LedPort = cbxLedPort->currentText();
    c.LedBaud = edtLedBaud->text();
    c.LedParity = cbxLineParity->currentIndex();
    c.CashBoxPort = cbxCashBoxPort->currentText();
    c.BarHead = edtBarEle->text();
    c.BarLength = edtBarLength->text();
    c.WeightLength = edtWeightLength->text();
    c.TotalLength = edtTotalLength->text();
    c.Decimals = edtDecimals->text();
    c.CheckLength = edtCheck->text();
    c.BarType = cbxBarType->currentIndex();
    c.PrinterType = rdgPrinterType->ItemIndex();
    c.SumDecimals = edtSumFullZero->text();
    c.PrinterPort = cbxPosPrinterPort->currentText();
    c.Copies = edtPrintDeal->text();
    c.SaveOption = rgSaveoption->ItemIndex();
    c.RasureMode = rgpRasureMode->ItemIndex();
    c.RasureDec = cbxRasureDec->currentIndex();
    c.RasureMaxHint = edtRasureHint->text();
    c.SearchMode = rgpSearchMode->ItemIndex();
    c.NewPricePassword = edtPrice->text();
    c.NewDiscountPassword = edtDiscount->text();
}

// Reports the failed parts by name and returns false; m_config keeps the values as loaded,
// whatever the outcome.
bool TfrmEditRetailConfigDlg::SaveSettings()
{
    TRetailConfig c = m_config;
    ReadControls(c);
    QStringList failures;
    if (SaveRetailConfig(c, failures))
        return true;
    // removeAll returns how many entries it took out, so this failure gets its own message and is
    // absent from the list below. If others failed too, two messages appear.
    if (failures.removeAll(QStringLiteral("USEROPTION10")) > 0)
        ShowMsg(QStringLiteral("错误"), QStringLiteral("保存配置数据失败(2)。"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
    if (!failures.isEmpty())
        ShowMsg(QStringLiteral("错误"), QStringLiteral("保存配置数据失败：") + failures.join(QStringLiteral("、")), QStringLiteral("myok"), QString(),
                QStringLiteral("stop"));
    return false;
}

// Checks the barcode fields together, whichever field was left. A negative result means nothing to
// correct; otherwise it is the index of the field at fault, counted as in the fields array.
void TfrmEditRetailConfigDlg::CheckBarFieldsOnExit(QLineEdit*)
{
    TRetailConfig c;
    ReadControls(c);
    QLineEdit* fields[] = {edtBarEle, edtBarLength, edtWeightLength, edtTotalLength};
    const int bad = CheckBarFields(c);
    if (bad < 0)
        return;
    // Read after the check, so that the field shows what the check left in the configuration. The
    // order must match the fields array.
    const QString values[] = {c.BarHead, c.BarLength, c.WeightLength, c.TotalLength};
    fields[bad]->setText(values[bad]);
    ShowMsg(QStringLiteral("提示"), QStringLiteral("数量过大，请重新输入!"));
    fields[bad]->setFocus();
}

// The receiving account is the one default that must be set. The id is tested, not the text,
// because the id is saved. Saving itself follows in ShowRetailConfig after the dialog has closed.
void TfrmEditRetailConfigDlg::OKBtnClick()
{
    if (DefaultAccountID.trimmed().isEmpty()) {
        ShowMsg(QStringLiteral("警告！"), QStringLiteral("默认收款账户不能为空！"));
        EditA->setFocus();
        return;
    }
    accept();
}

// Lets the user choose a record for one of the four fields. The field decides the kind of record,
// and accounts also start from the cash and bank root instead of the general one. With no picker
// installed, a cancelled picker or an empty choice, the field and its id stay as they were.
void TfrmEditRetailConfigDlg::pick(TPickEdit* Edit)
{
    if (!SelectBasicProc)
        return;
    TPickRequest r;
    r.Mode = QLatin1Char('0');
    r.RootID = QStringLiteral("00000");
    if (Edit == edtClient)
        r.Kind = QLatin1Char('B');
    else if (Edit == edtStock)
        r.Kind = QLatin1Char('K');
    else if (Edit == EditA) {
        r.Kind = QLatin1Char('A');
        r.RootID = ACCOUNT_CASH_BANK_ID;
    } else
        r.Kind = QLatin1Char('D');
    QList<TPickedRecord> chosen;
    if (!SelectBasicProc(r, chosen) || chosen.isEmpty())
        return;
    const TPickedRecord& rec = chosen.first();
    // Tested before anything is changed, so a refused warehouse leaves the previous one in place.
    if (Edit == edtStock && !IsRetailStore(rec.SelfID)) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("必须选择仓库资料中设置为零售可用的仓库!"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return;
    }
    // The text is set before the id: an empty name would make textChanged clear the id, and the
    // assignment below then restores it.
    Edit->setText(rec.LongName);
    if (Edit == edtClient)
        DefaultClientID = rec.SelfID;
    else if (Edit == edtStock)
        DefaultStockID = rec.SelfID;
    else if (Edit == EditA)
        DefaultAccountID = rec.SelfID;
    else
        DefaultBranchID = rec.SelfID;
}

bool TfrmEditRetailConfigDlg::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(Event);
        auto* edit = qobject_cast<TPickEdit*>(Watched);
        // Enter opens the picker and is swallowed; passed on, it could press the default button
        // and close the dialog with OK.
        if (edit && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
            pick(edit);
            return true;
        }
        // One Delete or Backspace empties the whole field and, through textChanged, its id. This
        // also works in the read-only fields, where the keys would otherwise do nothing. The stock
        // field keeps normal editing.
        if (edit && edit != edtStock && (e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace)) {
            edit->clear();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

// The controls are read after exec has returned, which works because dlg lives to the end of this
// function. A failed save returns false and does not open the dialog again.
bool ShowRetailConfig()
{
    TfrmEditRetailConfigDlg dlg;
    dlg.LoadSettings();
    const bool ok = dlg.exec() == QDialog::Accepted;
    // Tested before the result, since the dialog was rejected to get here. The answer is false
    // even when the peripheral settings were changed, because nothing of this dialog was saved.
    if (dlg.AdvancedRequested) {
        if (ShowPosParamSet())
            RecreatePosDevices();
        return false;
    }
    // A dialog that could not read its settings writes nothing over them.
    if (!ok || !dlg.Loaded)
        return false;
    return dlg.SaveSettings();
}
