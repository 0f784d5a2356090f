/*
 * Holds the window and the checks that the wallet payment dialogs build on; the payment itself is
 * left to the derived class. Prepare puts order number and amount into the fields and keeps the
 * amount in BillTotal, which overBill later compares with the edited field. HandedBack gives the
 * caller the final amount, and the two questions return the cashier's answer without closing
 * anything.
 */
#include "uWalletDialog.h"
#include "uAsk.h"
#include "uShowMsg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

void WalletErrorBox(const QString& Text) { ShowMsg(QStringLiteral("错误"), Text, QStringLiteral("myok"), QString(), QStringLiteral("stop")); }

// Surrounding blanks are ignored and the decimal sign is a dot: " 12.50 " gives 12.5, "12,50"
// gives 0.
double WalletAmountOf(const QString& Text)
{
    bool ok = false;
    const double v = Text.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

TWalletPayDialog::TWalletPayDialog(const char* Name, const QString& Caption, const char* QueryName, QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QLatin1String(Name));
    setWindowTitle(Caption);
    auto edit = [this](const char* n) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(n));
        return e;
    };
    edtOrdNum = edit("edtOrdNum");
    edtTotalFee = edit("edtTotalFee");
    edtAuthCode = edit("edtAuthCode");
    btnPay = new QPushButton(QStringLiteral("确认支付"), this);
    btnPay->setObjectName(QStringLiteral("btnPay"));
    // In a QDialog, Enter in a field presses an auto-default button; switched off here and on the
    // query button, so Enter alone does not start a payment.
    btnPay->setAutoDefault(false);
    m_query = new QPushButton(QStringLiteral("手动查询订单"), this);
    m_query->setObjectName(QLatin1String(QueryName));
    m_query->setAutoDefault(false);
    lbl_status = new QPlainTextEdit(QStringLiteral("支付状态"), this);
    lbl_status->setObjectName(QStringLiteral("lbl_status"));
    lbl_status->setReadOnly(true);
    lbl_status->setMaximumHeight(64);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("订单号"), edtOrdNum);
    form->addRow(QStringLiteral("支付金额"), edtTotalFee);
    form->addRow(QStringLiteral("付款码"), edtAuthCode);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPay);
    buttons->addWidget(m_query);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttons);
    v->addWidget(lbl_status);
}

// The state flags and Charged are not reset here.
void TWalletPayDialog::Prepare(const QString& OrderNo, double BillAmount)
{
    edtOrdNum->setText(OrderNo);
    edtTotalFee->setText(QString::number(BillAmount, 'g', 15));
    BillTotal = BillAmount;
}

double TWalletPayDialog::HandedBack(bool Paid) const { return Paid ? Charged : WalletAmountOf(edtTotalFee->text()); }

void TWalletPayDialog::setStatus(const QString& Text) { lbl_status->setPlainText(Text); }

bool TWalletPayDialog::overBill()
{
    // The small margin lets an equal amount pass despite binary rounding: for a bill of 12.5,
    // "12.50" passes and "12.51" brings the notice.
    if (WalletAmountOf(edtTotalFee->text()) <= BillTotal + 1e-9)
        return false;
    ShowMsg(QStringLiteral("提示"), QStringLiteral("支付金额大于单据总额！"), QStringLiteral("myok"), QString(), QStringLiteral("info"));
    return true;
}

bool TWalletPayDialog::takePaidAmount(double Paid)
{
    const QString shown = QString::number(Paid, 'f', 2);
    // The field is set before the question, so the paid amount stays in it after No as well.
    edtTotalFee->setText(shown);
    return AskYes(QStringLiteral("提示"),
                   QStringLiteral("该单据已经成功支付 ") + shown + QStringLiteral("元，不需要重复支付！") + QLatin1Char('\r') + QStringLiteral("确定要重新带入已支付金额吗？"), QString(), QStringLiteral("question"));
}

// Only asks; the caller decides when a payment counts as open.
bool TWalletPayDialog::mayCloseUndecided(const QString& Wallet)
{
    return AskYes(QStringLiteral("提示"), QStringLiteral("订单支付结果未确定，关闭后请核对") + Wallet + QStringLiteral("账单。确定要关闭吗？"),
                   QString(), QStringLiteral("question"));
}
