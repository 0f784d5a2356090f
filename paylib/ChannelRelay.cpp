// The relay server channel: payment, status polling and signed refunds over HTTP(S).
#include "PaySession.h"
#include "TbHttp.h"
#include "TbSeam.h"
#include "TbText.h"
#include "frmWaitUnit.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <memory>

namespace tb {

namespace {

using Fields = QList<QPair<QString, QString>>;
// The relay requests are posted as form fields, not as JSON. JSON occurs only inside single fields
// such as goodinfo.
const QByteArray kFormType = "application/x-www-form-urlencoded;charset=utf-8";

// The relay has timeouts of its own but shares the certificate file and the plain HTTP switch with
// the Saobei channel.
HttpOptions relayOptions(const PayConfig& c)
{
    return HttpOptions{c.RelayConnectTimeout, c.RelayReadTimeout, c.CAFile, c.AllowPlainHttp};
}

QString relayUrl(const PayConfig& c, const QString& path)
{
    return joinUrl(c.RelayURL, path);
}

// The first answer of a payment: paid ("10000") or waiting ("10003") with an order id.
// A paid or waiting answer without an order id could never be refunded: a failure.
struct FirstAnswer {
    QJsonObject o;
    QString body, result, goodId;
    // Has to be tested before paid(), which looks at the result code alone and would accept a
    // payment without an id.
    bool usable() const
    {
        return (result == QLatin1String("10000") || result == QLatin1String("10003")) && !goodId.isEmpty();
    }
    bool paid() const { return result == QLatin1String("10000"); }
};

// Missing fields and bodies that are not JSON end as empty strings, so usable() is false for them.
// The raw body is kept because the failure messages quote it.
FirstAnswer readFirst(const QByteArray& bytes)
{
    FirstAnswer a;
    a.body = QString::fromUtf8(bytes);
    a.o = jsonObject(bytes).value_or(QJsonObject());
    a.result = jsonText(a.o, QStringLiteral("Result")).value_or(QString());
    a.goodId = jsonText(a.o, QStringLiteral("GoodID")).value_or(QString());
    return a;
}

// The wait window, over the host's active window.
std::unique_ptr<TfrmWait> makeWait()
{
    // The parent is null when no window of the application is active. The unique_ptr ends the
    // window on every way out of the payment function.
    return std::make_unique<TfrmWait>(QApplication::activeWindow());
}

} // namespace

// Returns an empty string on failure. An immediate payment returns "goodId,paymoney,buyer", for
// example "G1,12.50,bob", whereas a payment found by polling returns the id alone, so callers have
// to expect both forms.
QString PaySession::AliStartPay(const QString& payCode)
{
    QString answer;
    // Checked before anything is sent: with an incomplete key setup the code is not charged, and
    // the reason goes to LogMsg.
    if (const QString why = missingKeyText(); !why.isEmpty()) {
        LogMsg = why;
        log(QStringLiteral(" 支付失败，金额:") + fen() + QLatin1Char(' ') + why);
        return answer;
    }
    TbHttp http(relayOptions(cfg));
    const QString money = yuan();
    // The bill is sent as a single item with quantity 1 whose price is the full amount. Values
    // that vary go through jsonString, so they cannot break the surrounding JSON.
    const QByteArray goods = "[{\"goods_id\":\"1001\",\"goods_name\":" + jsonString(QStringLiteral("品项合计"))
        + ",\"goods_category\":\"\",\"price\":" + jsonString(money) + ",\"quantity\":\"1\"}]";
    const Fields fields{
        {QStringLiteral("pushid"), QString()},
        {QStringLiteral("shopid"), cfg.AliShopID},
        {QStringLiteral("shopkey"), cfg.AliShopKey},
        {QStringLiteral("storeid"), cfg.LocalShopid},
        {QStringLiteral("authcode"), payCode},
        {QStringLiteral("appid"), cfg.AliAppID},
        {QStringLiteral("prikey"), AliPriKey},
        {QStringLiteral("pubkey"), AliPubKey},
        {QStringLiteral("money"), money},
        {QStringLiteral("discountableamount"), money},
        {QStringLiteral("deskname"), QString()},
        {QStringLiteral("xiaofid"), xiaofid},
        {QStringLiteral("goodinfo"), QString::fromUtf8(goods)},
        {QStringLiteral("subject"), cfg.OrderTitle},
    };
    const FirstAnswer first = readFirst(
        http.post(relayUrl(cfg, QStringLiteral("/kovrel/alismq.do")), formBody(fields), kFormType).body);
    const QString& body = first.body;
    const QString& goodId = first.goodId;
    const QJsonObject& o = first.o;
    log(QLatin1Char(' ') + body);
    if (!first.usable()) {
        LogMsg = QStringLiteral(" 支付失败，金额:") + fen() + body;
        log(LogMsg);
        return answer;
    }
    if (first.paid()) {
        const QString paymoney = jsonText(o, QStringLiteral("paymoney")).value_or(QString());
        const QString buyer = jsonText(o, QStringLiteral("alibuyer")).value_or(QString());
        answer = goodId + QLatin1Char(',') + paymoney + QLatin1Char(',') + buyer;
        log(QStringLiteral(" 支付完成，金额:") + fen() + QStringLiteral(" 支付宝单号:") + answer + QStringLiteral(" ,") + body);
        PrintAliBill(goodId, buyer, paymoney);
        return answer;
    }
    auto wait = makeWait();
    wait->Show(QStringLiteral("等待客人完成支付...60"));
    log(QStringLiteral(" 等待支付，金额:") + fen() + QStringLiteral(" 支付宝单号:") + goodId);
    const QString statusUrl = relayUrl(cfg, QStringLiteral("/kovrel/alipayfinish.do?goodid=")) + QString::fromLatin1(urlValue(goodId));
    // Each turn lasts at least 917 ms, so the displayed seconds are approximate. The count goes on
    // past 60 because the last query comes at turn 70, after about 64 seconds plus request time.
    for (int i = 0;;) {
        sleepMs(917);
        ++i;
        if (i <= 60)
            wait->UpdateMsg(QStringLiteral("等待客人完成支付...") + QString::number(60 - i));
        // Skips turns 1 to 6 and all odd ones, so the queries fall on turns 8, 10, 12 and so on,
        // roughly every 1.8 seconds.
        if (i <= 6 || i % 2 == 1)
            continue;
        const HttpResult s = http.get(statusUrl);
        const QString sbody = QString::fromUtf8(s.body);
        log(sbody + QString::number(i));
        const QJsonObject so = jsonObject(s.body).value_or(QJsonObject());
        const auto res = jsonText(so, QStringLiteral("res"));
        const QString tail = QStringLiteral(" 支付宝单号:") + goodId + QStringLiteral(" 时间:") + QString::number(i) + QStringLiteral(" ,");
        if (res == QStringLiteral("success")) {
            answer = goodId;
            const QString buyer = jsonText(so, QStringLiteral("alibuyer")).value_or(QString());
            const QString paymoney = jsonText(so, QStringLiteral("paymoney")).value_or(QString());
            log(QStringLiteral(" 支付完成，金额:") + fen() + tail + *res);
            PrintAliBill(goodId, buyer, paymoney);
            break;
        }
        // Any state other than success and waitpay is final. A missing one, as from an unreadable
        // answer, is tolerated and polling continues.
        if (res && *res != QLatin1String("waitpay")) {
            LogMsg = QStringLiteral(" 支付失败，金额:") + fen() + tail + *res;
            log(LogMsg);
            break;
        }
        // Reached only on even turns, so the limit takes effect at turn 70. The check stands
        // behind the others, so a success in that last query still counts.
        if (i > 68) {
            LogMsg = QStringLiteral(" 支付超时，金额:") + fen() + tail + res.value_or(QString());
            log(LogMsg);
            break;
        }
    }
    return answer;
}

// Follows the same course as AliStartPay, a first answer and then polling, but returns the bare id
// on both paths and prints the requested amount instead of one from the answer.
QString PaySession::WeiXStartPay(const QString& payCode)
{
    QString answer;
    TbHttp http(relayOptions(cfg));
    const QString money = yuan();
    const QDateTime t = now();
    const QString fmt = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    // Start and end joined by "|", the end 8640 seconds later, which is 2 hours and 24 minutes:
    // 10:00:00 runs until 12:24:00. Both come from one clock reading.
    const QString expiry = t.toString(fmt) + QLatin1Char('|') + t.addSecs(8640).toString(fmt);
    const QByteArray goods = "{\"id\":" + jsonString(cfg.WXShopID) + ",\"name\":" + jsonString(cfg.OrderTitle)
        + ",\"price\":" + jsonString(money) + ",\"expiry_date\":" + jsonString(expiry)
        + ",\"desc\":" + jsonString(cfg.OrderTitle + QStringLiteral(" 消费:") + money + QStringLiteral("元")) + "}";
    const Fields fields{
        {QStringLiteral("pushid"), QString()},
        {QStringLiteral("shopid"), cfg.WXShopID},
        {QStringLiteral("shopkey"), cfg.WXShopKey},
        {QStringLiteral("storeid"), cfg.LocalShopid},
        {QStringLiteral("authcode"), payCode},
        {QStringLiteral("appid"), cfg.WXAPPID},
        {QStringLiteral("deskname"), QString()},
        {QStringLiteral("xiaofid"), xiaofid},
        {QStringLiteral("goodinfo"), QString::fromUtf8(goods)},
    };
    const FirstAnswer first = readFirst(
        http.post(relayUrl(cfg, QStringLiteral("/kovrel/wxsmq.do")), formBody(fields), kFormType).body);
    const QString& goodId = first.goodId;
    if (!first.usable()) {
        LogMsg = QStringLiteral(" 微信支付失败，金额:") + fen() + first.body;
        log(LogMsg);
        return answer;
    }
    if (first.paid()) {
        answer = goodId;
        const QString buyer = jsonText(first.o, QStringLiteral("wxbuyer")).value_or(QString());
        log(QStringLiteral(" 支付完成，金额:") + fen() + QStringLiteral(" 微信支付单号:") + answer);
        PrintAliBill(goodId, buyer, money);
        return answer;
    }
    auto wait = makeWait();
    wait->Show(QStringLiteral("等待客人完成支付...30"));
    sleepMs(3000);
    log(QStringLiteral(" 等待支付，金额:") + fen() + QStringLiteral(" 微信支付单号:") + goodId);
    // Set ahead of the loop so that a wait that runs out leaves this text in LogMsg and in the
    // closing log line.
    LogMsg = QStringLiteral(" 等待客人完成支付...");
    const QString statusUrl = relayUrl(cfg, QStringLiteral("/kovrel/wxpayfinish.do?goodid=")) + QString::fromLatin1(urlValue(goodId));
    // Declared outside the loop because the log line after it reports the count. A value of 31
    // there means that all turns were used up, a smaller one that the loop was left early.
    int i = 1;
    QString lastRes;
    for (; i <= 30; ++i) {
        const HttpResult s = http.get(statusUrl);
        const QJsonObject so = jsonObject(s.body).value_or(QJsonObject());
        const auto res = jsonText(so, QStringLiteral("res"));
        if (!res)
            continue;
        // Remembers the last state received for the closing log line, since later turns may bring
        // none.
        lastRes = *res;
        if (*res == QLatin1String("success")) {
            answer = goodId;
            const QString buyer = jsonText(so, QStringLiteral("wxbuyer")).value_or(QString());
            LogMsg = QStringLiteral(" 支付完成，金额:") + fen();
            log(LogMsg + QStringLiteral(" 微信支付单号:") + goodId + QStringLiteral(" 时间:") + QString::number(i));
            PrintAliBill(goodId, buyer, money);
            break;
        }
        if (*res != QLatin1String("waitpay")) {
            LogMsg = QStringLiteral(" 支付失败, ") + QString::fromUtf8(s.body);
            break;
        }
        // Applies to waitpay answers. With the 3 seconds before the loop, 30 such turns take about
        // 63 seconds plus request time.
        sleepMs(2000);
        wait->UpdateMsg(QStringLiteral("等待客人完成支付...") + QString::number(i));
    }
    // Covers refusal and timeout together; LogMsg holds the text that tells them apart. The
    // success path has written its own log line already.
    if (answer.isEmpty())
        log(LogMsg + QStringLiteral(" 支付单号:") + goodId + QStringLiteral(" i:") + QString::number(i) + QStringLiteral(" ,") + lastRes);
    return answer;
}

namespace {

// Carries out refunds for both payment kinds; ali selects the fields, the path, the id label and
// the name of the buyer field. Returns 1 after a confirmed refund, otherwise 0. Reasons go to the
// log and a message box, not to LogMsg.
int relayRefund(PaySession& s, bool ali, const QString& PayID)
{
    const PayConfig& c = s.cfg;
    // The same money text goes into the signature and into refundmoney. Formatting one of them
    // differently would make the two disagree.
    const QString money = yuanText(s.PayAmt);
    const QString fen = QString::number(s.PayAmt);
    const QString idLabel = ali ? QStringLiteral(" 支付宝单号:") : QStringLiteral(" 微信支付单号:");
    // The signed text is salt, date and amount in that order. The date makes the signature differ
    // from day to day, so it is computed for each refund and depends on the local clock.
    const QString sign = md5Hex((c.RefundSalt + now().toString(QStringLiteral("yyyyMMdd")) + money).toUtf8(), false);
    Fields fields;
    if (ali) {
        // Only this branch sends keys, so only it checks them, and it does so before a request
        // goes out. The private key is named first when both are missing.
        if (s.AliPriKey.isEmpty() || s.AliPubKey.isEmpty()) {
            const QString why = s.AliPriKey.isEmpty() ? QStringLiteral("未配置商户私钥，请在收单设置中填写开发者私钥！")
                                                      : QStringLiteral("未配置支付宝公钥，请检查收单设置！");
            s.log(QStringLiteral(" 退款失败, 金额:") + fen + idLabel + PayID + why);
            showMessage(QStringLiteral("提示"), why);
            return 0;
        }
        fields = {{QStringLiteral("shopid"), c.AliShopID}, {QStringLiteral("appid"), c.AliAppID},
                  {QStringLiteral("prikey"), s.AliPriKey}, {QStringLiteral("pubkey"), s.AliPubKey},
                  {QStringLiteral("refundmoney"), money}, {QStringLiteral("goodid"), PayID},
                  {QStringLiteral("sign"), sign}};
    } else {
        fields = {{QStringLiteral("shopid"), c.WXShopID}, {QStringLiteral("appid"), c.WXAPPID},
                  {QStringLiteral("refundmoney"), money}, {QStringLiteral("goodid"), PayID},
                  {QStringLiteral("sign"), sign}};
    }
    TbHttp http(relayOptions(c));
    const HttpResult r = http.post(relayUrl(c, ali ? QStringLiteral("/kovrel/alisrefundmq.do") : QStringLiteral("/kovrel/wxsrefundmq.do")),
                                   formBody(fields), kFormType);
    if (ali)
        s.log(QLatin1Char(' ') + QString::fromUtf8(r.body));
    const QJsonObject o = jsonObject(r.body).value_or(QJsonObject());
    // Only this exact text counts as a refund. A missing or unreadable Result compares unequal and
    // falls through to the error branch.
    if (jsonText(o, QStringLiteral("Result")) == QStringLiteral("REFUND_SUCCESS")) {
        s.log(QStringLiteral(" 退款成功, 金额:") + fen + idLabel + PayID);
        const QString buyer = jsonText(o, ali ? QStringLiteral("alibuyer") : QStringLiteral("wxbuyer")).value_or(QString());
        s.PrintRefundBill(PayID, buyer);
        return 1;
    }
    // The server's own reason is logged and shown. An answer without an Error field, such as an
    // empty body, ends in 0 with no message here.
    if (const auto err = jsonText(o, QStringLiteral("Error"))) {
        s.log(QStringLiteral(" 退款失败, 金额:") + fen + idLabel + PayID + *err);
        showMessage(QStringLiteral("提示"), *err);
    }
    return 0;
}

} // namespace

// Passes PayID on unchanged as goodid; the amount is the session's current PayAmt, so that must be
// set before the call.
int PaySession::AliCancelPay(const QString& PayID) { return relayRefund(*this, true, PayID); }

// Needs PayAmt set beforehand as well, but no key check applies, because this form carries no
// keys.
int PaySession::WeiXCancelPay(const QString& PayID) { return relayRefund(*this, false, PayID); }

} // namespace tb
