#include "uEditPosParamSet.h"
#include "PosDriver.h"
#include "uEditRetailConfigDlg.h"

#include "uIniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QStringList kParity{QStringLiteral("无"), QStringLiteral("奇"), QStringLiteral("偶"), QStringLiteral("标志"), QStringLiteral("空格")};

QStringList ports()
{
    QStringList p;
    for (int i = 1; i <= 8; ++i)
        p << QStringLiteral("Com%1").arg(i);
    return p << QStringLiteral("LPT1") << QStringLiteral("LPT2");
}

QComboBox* combo(QWidget* Parent, const char* Name, const QStringList& Items)
{
    auto* c = new QComboBox(Parent);
    c->setObjectName(QLatin1String(Name));
    c->addItems(Items);
    return c;
}

void selectText(QComboBox* Box, const QString& Text) { Box->setCurrentIndex(Box->findText(Text)); }

} // namespace

TfrmEditPosParamSet::TfrmEditPosParamSet(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmEditPosParamSet"));
    setWindowTitle(QStringLiteral("外设参数设置"));
    auto* led = new QGroupBox(QStringLiteral("顾客显示屏设置"), this);
    auto* lf = new QFormLayout(led);
    cmbLedType = combo(led, "cmbLedType", {"PDLED12N", "PDLED8", "PDLED8N", "PDVFD215C", "PDVFD215CV", "PDVFD220", "PDVFD8C", "PDVFD8CV"});
    cmbLedPort = combo(led, "cmbLedPort", ports());
    edtLedBaud = new QLineEdit(QStringLiteral("2400"), led);
    edtLedBaud->setObjectName(QStringLiteral("edtLedBaud"));
    cmbLineParity = combo(led, "cmbLineParity", kParity);
    chbNoLed = new QCheckBox(QStringLiteral("不接顾客显示屏"), led);
    chbNoLed->setObjectName(QStringLiteral("chbNoLed"));
    lblLedBaud = new QLabel(QStringLiteral("波特率"), led);
    lblLedParity = new QLabel(QStringLiteral("奇偶校验"), led);
    lf->addRow(QStringLiteral("顾客显示屏型号"), cmbLedType);
    lf->addRow(QStringLiteral("顾客显示屏连接端口"), cmbLedPort);
    lf->addRow(lblLedBaud, edtLedBaud);
    lf->addRow(lblLedParity, cmbLineParity);
    lf->addRow(chbNoLed);

    auto* prn = new QGroupBox(QStringLiteral("票据打印机设置"), this);
    auto* pf = new QFormLayout(prn);
    cmbPrinterType = combo(prn, "cmbPrinterType", {QStringLiteral("RPPOS58N")});
    cmbPrinterPort = combo(prn, "cmbPrinterPort", ports());
    edtPrinterBaud = new QLineEdit(QStringLiteral("9600"), prn);
    edtPrinterBaud->setObjectName(QStringLiteral("edtPrinterBaud"));
    cmbPrintParity = combo(prn, "cmbPrintParity", kParity);
    chbNoPrinter = new QCheckBox(QStringLiteral("不接票据打印机"), prn);
    chbNoPrinter->setObjectName(QStringLiteral("chbNoPrinter"));
    lblPrinterBaud = new QLabel(QStringLiteral("波特率"), prn);
    lblPrinterParity = new QLabel(QStringLiteral("奇偶校验"), prn);
    pf->addRow(QStringLiteral("票据打印机型号"), cmbPrinterType);
    pf->addRow(QStringLiteral("票据打印机连接端口"), cmbPrinterPort);
    pf->addRow(lblPrinterBaud, edtPrinterBaud);
    pf->addRow(lblPrinterParity, cmbPrintParity);
    pf->addRow(chbNoPrinter);

    auto* box = new QGroupBox(QStringLiteral("钱箱设置"), this);
    auto* bf = new QFormLayout(box);
    cmbCashBoxType = combo(box, "cmbCashBoxType", {QStringLiteral("未知")});
    cmbCashBoxPort = combo(box, "cmbCashBoxPort", {});
    bf->addRow(QStringLiteral("钱箱型号"), cmbCashBoxType);
    bf->addRow(QStringLiteral("钱箱连接方式"), cmbCashBoxPort);

    btOk = new QPushButton(QStringLiteral("确定(&S)"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    auto* v = new QVBoxLayout(this);
    v->addWidget(led);
    v->addWidget(prn);
    v->addWidget(box);
    v->addLayout(buttons);

    connect(cmbLedPort, &QComboBox::currentTextChanged, this, [this] { PortRule(); });
    connect(cmbPrinterPort, &QComboBox::currentTextChanged, this, [this] { PortRule(); });
    connect(chbNoLed, &QCheckBox::clicked, this, [this] { NoDeviceClick(); });
    connect(chbNoPrinter, &QCheckBox::clicked, this, [this] { NoDeviceClick(); });
    connect(btOk, &QPushButton::clicked, this, [this] {
        if (btOkClick())
            accept();
    });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    FormShow();
}

void TfrmEditPosParamSet::FormShow()
{
    cmbCashBoxPort->clear();
    cmbCashBoxPort->addItems({kDrawerByPortPrinter, kDrawerByDisplay, kDrawerByHostCard, kDrawerByUniversal});
    const TIniFile ini(PosSettingsFile());
    auto read = [&](const char* s, const char* k, const QString& def = QString()) { return ini.ReadString(QLatin1String(s), QLatin1String(k), def); };
    selectText(cmbLedType, read("LineDisplay", "Type"));
    selectText(cmbLedPort, read("LineDisplay", "Port"));
    const QString ledBaud = read("LineDisplay", "Baud");
    if (!ledBaud.isEmpty())
        edtLedBaud->setText(ledBaud);
    cmbLineParity->setCurrentIndex(read("LineDisplay", "Parity", QStringLiteral("0")).toInt());
    selectText(cmbPrinterType, read("Printer", "Type"));
    selectText(cmbPrinterPort, read("Printer", "Port"));
    const QString prnBaud = read("Printer", "Baud");
    if (!prnBaud.isEmpty())
        edtPrinterBaud->setText(prnBaud);
    cmbPrintParity->setCurrentIndex(read("Printer", "Parity", QStringLiteral("0")).toInt());
    selectText(cmbCashBoxType, read("CashBox", "Type"));
    selectText(cmbCashBoxPort, read("CashBox", "Port"));
    PortRule();
}

void TfrmEditPosParamSet::PortRule()
{
    const bool ledCom = cmbLedPort->currentText().left(3) == QLatin1String("Com");
    for (QWidget* w : std::initializer_list<QWidget*>{lblLedBaud, edtLedBaud, lblLedParity, cmbLineParity})
        w->setVisible(ledCom);
    const bool prnCom = cmbPrinterPort->currentText().left(3) == QLatin1String("Com");
    for (QWidget* w : std::initializer_list<QWidget*>{lblPrinterBaud, edtPrinterBaud, lblPrinterParity, cmbPrintParity})
        w->setVisible(prnCom);
}

void TfrmEditPosParamSet::NoDeviceClick()
{
    for (QWidget* w : std::initializer_list<QWidget*>{cmbLedType, cmbLedPort, edtLedBaud, cmbLineParity})
        w->setEnabled(!chbNoLed->isChecked());
    for (QWidget* w : std::initializer_list<QWidget*>{cmbPrinterType, cmbPrinterPort, edtPrinterBaud, cmbPrintParity})
        w->setEnabled(!chbNoPrinter->isChecked());
    const QString keep = cmbCashBoxPort->currentText();
    cmbCashBoxPort->clear();
    if (!chbNoPrinter->isChecked())
        cmbCashBoxPort->addItems({kDrawerByPortPrinter, kDrawerByUniversal});
    if (!chbNoLed->isChecked())
        cmbCashBoxPort->addItem(kDrawerByDisplay);
    cmbCashBoxPort->addItem(kDrawerByHostCard);
    selectText(cmbCashBoxPort, keep);
}

bool TfrmEditPosParamSet::btOkClick()
{
    TIniFile ini(PosSettingsFile());
    bool ok = true;
    auto write = [&](const char* s, const char* k, const QString& v) { ok = ini.WriteString(QLatin1String(s), QLatin1String(k), v) && ok; };
    const bool noLed = chbNoLed->isChecked();
    write("LineDisplay", "Type", noLed ? QString() : cmbLedType->currentText());
    write("LineDisplay", "Port", noLed ? QString() : cmbLedPort->currentText());
    write("LineDisplay", "Baud", noLed ? QString() : edtLedBaud->text());
    write("LineDisplay", "Parity", noLed ? QString() : QString::number(cmbLineParity->currentIndex()));
    const bool noPrinter = chbNoPrinter->isChecked();
    write("Printer", "Type", noPrinter ? QString() : cmbPrinterType->currentText());
    write("Printer", "Port", noPrinter ? QString() : cmbPrinterPort->currentText());
    write("Printer", "Baud", noPrinter ? QString() : edtPrinterBaud->text());
    write("Printer", "Parity", noPrinter ? QString() : QString::number(cmbPrintParity->currentIndex()));
    write("CashBox", "Type", cmbCashBoxType->currentText());
    write("CashBox", "Port", cmbCashBoxPort->currentText());
    return ok;
}

bool ShowPosParamSet()
{
    TfrmEditPosParamSet dlg;
    dlg.exec();
    return true;
}
