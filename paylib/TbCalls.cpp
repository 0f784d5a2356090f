/*
 * Carries out the library's exported operations, each on a PaySession that lives just as long as
 * the call. A charge asks for the payment code, lets the code choose the wallet and hands over to
 * CodePay; a refund works out the channel from the first letter of the pay id and hands over to
 * CancelPay. Since the session is a local variable, every return path also ends it and stops its
 * SDK.
 */
#include "TbCalls.h"
#include "PaySession.h"
#include "TbSeam.h"
#include "TbText.h"
#include "frmCashMainUnit.h"

#include <QApplication>

namespace tb {

namespace {

// The settings dialog on the call's payment form; the seam answers it in tests.
void showSettings(PaySession& s)
{
    TfrmCashMain form(s, QApplication::activeWindow());
    if (const auto* sm = seam(); sm && sm->ask) {
        QByteArray answer(16, '\0');
        // Runs the mode handler before the question is asked; the answer 1 then saves, and any
        // other answer takes the Button4 path.
        form.cbPayModClick(nullptr);
        if (sm->ask("settings", "收单设置", "", answer.data(), int(answer.size())) == 1)
            form.btSaveClick();
        else
            form.Button4Click();
        return;
    }
    form.exec();
}

} // namespace

// For "A123,456" the comma is at 1-based position 5, so count is 3 and the result is "123".
// Without a comma count is -2, and up to 255 characters after the letter are returned.
QString channelIdOf(const QString& payId)
{
    const int comma = int(payId.indexOf(QLatin1Char(','))) + 1; // 1-based position, 0 when none
    const int count = comma - 2;
    if (count > 1)
        return payId.mid(1, count);
    return payId.mid(1, 255);
}

QString runCodeBarPay(const QString& folder, const QString& orderId, const QString& payWay, qint32 amountFen)
{
    // Created before the dialog, because the dialog shows the order title from the loaded
    // settings.
    PaySession s(folder);
    s.PayAmt = amountFen;
    s.PayWay = payWay;
    s.xiaofid = orderId.isEmpty() ? compactStamp(now()) : orderId;
    QString way;
    if (payWay.isEmpty())
        way = QStringLiteral("自动");
    else if (payWay == QLatin1String("AliPay"))
        way = QStringLiteral("支付宝");
    else if (payWay == QLatin1String("WeiXinPay"))
        way = QStringLiteral("微信支付");
    QString code;
    const PayCodeAnswer a = askPayCode(QStringLiteral("支付金额：") + yuanText(amountFen),
                                       QStringLiteral("商品标题：") + s.cfg.OrderTitle,
                                       QStringLiteral("支付方式：") + way, code);
    if (a != PayCodeAnswer::Ok) {
        if (a == PayCodeAnswer::Setup)
            showSettings(s);
        return QString();
    }
    if (code.isEmpty())
        return QString();
    // The code decides the wallet: the payWay argument only supplied the dialog's text and is
    // replaced here.
    s.PayWay = walletOfCode(code);
    if (s.PayWay.isEmpty()) {
        showMessage(QStringLiteral("UlmPayDLL"), QStringLiteral("支付码不正确！") + code.left(8));
        return QString();
    }
    QString msg;
    if (s.CodePay(code, msg))
        return msg;
    showMessage(QStringLiteral("提示"), msg);
    return QString();
}

int runCancelPay(const QString& folder, const QString& payId, qint32 amountFen)
{
    PaySession s(folder);
    s.xiaofid.clear();
    const QString id = channelIdOf(payId);
    // Logged before any channel is called, so the attempt is on record whatever its outcome.
    s.log(QLatin1Char(' ') + payId + QStringLiteral("-退单-") + QString::number(amountFen) + QLatin1Char(',') + id);
    // An empty id gives a null character, which matches no letter and so falls to AliPay like any
    // unlisted letter.
    const QChar first = payId.isEmpty() ? QChar() : payId.at(0);
    if (first == QLatin1Char('S'))
        s.PayWay = QStringLiteral("WOS");
    else if (first == QLatin1Char('G'))
        s.PayWay = QStringLiteral("OVT");
    else if (first == QLatin1Char('W'))
        s.PayWay = QStringLiteral("WeiXinPay");
    else
        s.PayWay = QStringLiteral("AliPay");
    s.PayAmt = amountFen;
    // This id counts as done without calling a channel; the pay id "AMOBILE" gets here.
    if (id == QLatin1String("MOBILE"))
        return 1;
    return s.CancelPay(id);
}

void runShowCfg(const QString& folder)
{
    PaySession s(folder);
    showSettings(s);
}

void runShowVersion()
{
    showMessage(QStringLiteral("Version"),
                QStringLiteral("Tillbridge 收单支付库\nV1.0.0.0\nBuild ") + QStringLiteral(__DATE__));
}

} // namespace tb
