/*
 * Decides whether a bill may be posted although it brings a partner's receivable or payable
 * balance up to the limit. `CheckReceivePayLimit` fetches the limit and the balance from the
 * server and answers at once when no question is needed. Otherwise it fills the dialog, shows it
 * through the modal seam and returns the dialog's `Allowed` flag.
 */
#include "uEditPayAndReceiveLimit.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uMathPublic.h"
#include "uSeams.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include <QLabel>
#include <QPushButton>

TfrmEditPayAndReceiveLimit::TfrmEditPayAndReceiveLimit(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmEditPayAndReceiveLimit"));
    SetCaption(QStringLiteral("应收应付限制"));
    setFixedSize(304, 207);
    // The addresses of the members let one loop create all five labels, at heights 16, 48, 80, 112
    // and 144.
    QLabel** labels[5] = {&Label1, &Label2, &Label3, &Label4, &Label5};
    for (int i = 0; i < 5; ++i) {
        *labels[i] = new QLabel(this);
        (*labels[i])->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        (*labels[i])->setGeometry(24, 16 + 32 * i, 270, 20);
    }
    BitBtn1 = new QPushButton(QStringLiteral("允许过账"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(40, 176, 100, 25);
    BitBtn2 = new QPushButton(QStringLiteral("不允许过账"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(164, 176, 100, 25);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    FormCreate();
}

void TfrmEditPayAndReceiveLimit::BitBtn1Click()
{
    Allowed = true;
    accept();
}

void TfrmEditPayAndReceiveLimit::BitBtn2Click()
{
    reject();
}

void TfrmEditPayAndReceiveLimit::Fill(QChar Kind, const QString& ClientName, double Limit, double Balance, double Amount)
{
    const bool r = Kind == QLatin1Char('R');
    Label1->setText((r ? QStringLiteral("客户：") : QStringLiteral("供应商：")) + ClientName);
    Label2->setText((r ? QStringLiteral("应收限额：") : QStringLiteral("应付限额：")) + RoundToKindStr(3, Limit));
    Label3->setText((r ? QStringLiteral("当前应收额：") : QStringLiteral("当前应付额：")) + RoundToKindStr(3, Balance));
    Label4->setText((r ? QStringLiteral("本次应收额：") : QStringLiteral("本次应付额：")) + RoundToKindStr(3, Amount));
    // The excess is what the balance would be after this bill, less the limit: 800 + 300 - 1000
    // shows 100, and reaching the limit exactly shows 0.
    Label5->setText((r ? QStringLiteral("应收超额：") : QStringLiteral("应付超额："))
                    + RoundToKindStr(3, Amount + Balance - Limit));
}

bool CheckReceivePayLimit(const QString& ClientID, const QString& ClientName, QChar Kind, double Amount,
                          const QString& CompanyID)
{
    // A bill that adds nothing to the balance, or lowers it, cannot push the partner over the
    // limit, so the server is not asked.
    if (Amount <= 0 || !DataModule1)
        return true;
    QVariant limit = 0.0, b1 = 0.0, b2 = 0.0;
    int result = 0;
    if (!DataModule1->TryCall(disp::GetReceivePayLimit, GetOperatorID(), CompanyID, ClientID, Var(limit), Var(b1), Var(b2),
                              QString(Kind), Var(result)))
        return true;   // the failed call closed the connection; the next one reconnects

    // The server gives the balance in two parts. A limit of 0 or less means none. With a limit of
    // 1000 and a balance of 800, an amount of 199 passes and 200 brings up the dialog.
    const double l = limit.toDouble(), balance = b1.toDouble() + b2.toDouble();
    if (l <= 0 || balance + Amount < l)
        return true;
    TfrmEditPayAndReceiveLimit dlg;
    dlg.Fill(Kind, ClientName, l, balance, Amount);
    // System setting 28 decides whether the user may overrule the limit; when it is off, the
    // dialog can only refuse.
    dlg.BitBtn1->setEnabled(GetSysConfig(28));
    const QStringList lines{dlg.Label1->text(), dlg.Label2->text(), dlg.Label3->text(), dlg.Label4->text(),
                            dlg.Label5->text()};
    seam::ModalRequest req{QStringLiteral("TfrmEditPayAndReceiveLimit"), dlg.Caption(), lines.join(QLatin1Char('\n')),
                           QString(), QString(), {{QStringLiteral("allowEnabled"), dlg.BitBtn1->isEnabled()}}};
    // A scripted answer stands for a press of "允许过账" (true) or "不允许过账" (false).
    const QVariant answer = seam::askModal(req, [&dlg] {
        dlg.exec();
        return QVariant(dlg.Allowed);
    });
    // After a real click `Allowed` is already set and this changes nothing; a scripted answer gets
    // its effect here. The enabled test keeps a scripted true from overruling setting 28.
    if (answer.toBool() && dlg.BitBtn1->isEnabled())
        dlg.BitBtn1Click();
    return dlg.Allowed;
}
