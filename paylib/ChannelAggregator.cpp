// The aggregator channels: the aggregator's API library and the Saobei JSON API.
#include "PaySession.h"
#include "TbHttp.h"
#include "TbLoader.h"
#include "TbSeam.h"
#include "TbText.h"

#include <QUrl>

namespace tb {

namespace {

using KelInitFn = void (*)(const char*, const char*);
using KelDoApiFn = const char* (*)(const char*, const char*, const char*);

// One entry per payment code lives in this section of the settings. No entry means the code has
// not been charged, "paying" means a charge was sent and no id is stored, and any other text is
// the payid to query by.
const QString kCodePay = QStringLiteral("CODEPAY");

// Payment codes are the keys of the duplicate-payment guard; anything but letters and
// digits is percent-encoded so that a code cannot break the settings file's lines.
QString guardKey(const QString& payCode)
{
    // Qt leaves letters, digits and - . _ ~ alone and turns the rest into %XX, so "a=b" becomes
    // "a%3Db". The result is plain ASCII, which makes fromLatin1 lossless.
    return QString::fromLatin1(QUrl::toPercentEncoding(payCode));
}

// Accepts the number 1 and the text "1", with blanks around the text allowed. A missing status,
// true or "01" does not match, so an unclear answer is not taken for a payment.
bool statusIsOne(const QJsonObject& o)
{
    const QJsonValue v = o.value(QStringLiteral("status"));
    return (v.isDouble() && v.toDouble() == 1.0) || (v.isString() && v.toString().trimmed() == QLatin1String("1"));
}

} // namespace

// A missing library, a missing export and a null result all come back as an empty string, which
// the callers test for before they read the JSON. The library object is local, so each call loads
// it and runs KelInit again ahead of KelDoApi.
QString PaySession::callKelApi(const QString& method, const QString& params)
{
    VendorLibrary lib(m_folder, QStringLiteral("KelSAPI.dll"));
    if (!lib.fileExists() || !lib.load()) {
        showMessage(QStringLiteral("提示"), QStringLiteral("缺少KelSApi.dll，请检查！"));
        return QString();
    }
    QString answer;
    auto init = reinterpret_cast<KelInitFn>(lib.resolve("KelInit"));
    if (init) {
        // The GBK buffers are temporaries that live until the end of the statement, which covers
        // the call. Pointers from constData() kept in variables beyond it would dangle.
        init(toGbk(ovtStoreUid).constData(), toGbk(ovtApiKey).constData());
        if (auto call = reinterpret_cast<KelDoApiFn>(lib.resolve("KelDoApi"))) {
            const char* r = call(toGbk(method).constData(), toGbk(params).constData(), "");
            // The text is copied into a QByteArray and converted here, so the answer does not
            // depend on the vendor's buffer after the function returns.
            if (r)
                answer = fromGbk(QByteArray(r));
        }
    }
    return answer;
}

// Returns the payid of a paid charge, or an empty string. The guard entry decides between charging
// and querying: the first call for a code charges it, and a later call with a stored payid only
// asks for the state of that payment. For example, code 2801 answered WAIT with payid P9 is stored
// as P9, and scanning 2801 again queries P9 instead of charging twice.
QString PaySession::ovtStartPay(const QString& payCode, const QString& payType)
{
    TIniFile guard = ini();
    const QString key = guardKey(payCode);
    QString mark = guard.ReadString(kCodePay, key);
    if (mark == QLatin1String("paying")) {
        LogMsg = QStringLiteral("支付中... 请在客户支付成功后重试!");
        return QString();
    }
    auto query = [&](const QString& id) {
        return callKelApi(QStringLiteral("cash_pay_query"),
                          QStringLiteral("payid=") + QString::fromLatin1(urlValue(id)) + QStringLiteral("&type=") + payType);
    };
    QString answer;
    if (!mark.isEmpty()) {
        answer = query(mark);
    } else {
        // The mark must be written before the charge is sent. If the call then gives no usable
        // answer, the entry stays "paying" and the same code is refused next time, because it is
        // unknown whether money was taken.
        guard.WriteString(kCodePay, key, QStringLiteral("paying"));
        answer = callKelApi(QStringLiteral("cash_code_pay"),
                            QStringLiteral("bzid=") + QString::fromLatin1(urlValue(xiaofid)) + QStringLiteral("&table=0000&type=")
                                + payType + QStringLiteral("&amt=") + yuan() + QStringLiteral("&auth_code=")
                                + QString::fromLatin1(urlValue(payCode)));
    }
    auto o = jsonObject(answer.toUtf8());
    // No conclusion can be drawn from such an answer, so the guard entry is left as it is and
    // nothing is printed.
    if (answer.isEmpty() || !o || !o->contains(QStringLiteral("status")))
        return QString();

    // Shared by the direct answer and the polling loop, so both log, print and return alike.
    // Without pay_amount the bill shows the amount that was asked for.
    auto finish = [&](const QJsonObject& a, const QString& text) {
        const QString payid = jsonText(a, QStringLiteral("payid")).value_or(QString());
        const QString trid = jsonText(a, QStringLiteral("trid")).value_or(QString());
        const QString paid = jsonText(a, QStringLiteral("pay_amount")).value_or(yuan());
        const QString buyer = jsonText(a, QStringLiteral("buyer_id")).value_or(QString());
        log(QStringLiteral(" 支付成功, 金额:") + fen() + QStringLiteral(" 单号:") + trid + QStringLiteral(" - ") + text);
        PrintAliBill(payid, buyer, paid);
        return payid;
    };
    if (statusIsOne(*o))
        return finish(*o, answer);
    const QString state = jsonText(*o, QStringLiteral("state")).value_or(QString());
    // Only WAIT and RETRY lead on to polling. Any other state, a missing one included, ends the
    // attempt as failed.
    if (state != QLatin1String("WAIT") && state != QLatin1String("RETRY")) {
        LogMsg = QStringLiteral(" 支付失败, 金额:") + fen() + QStringLiteral(" 单号:") + mark + QStringLiteral(" - ") + answer;
        log(LogMsg);
        return QString();
    }
    // An empty mark means this call made the charge, so its payid has to be taken from the answer.
    // On a repeated scan the mark already holds the id.
    if (mark.isEmpty()) {
        mark = jsonText(*o, QStringLiteral("payid")).value_or(QString());
        if (mark.isEmpty()) {
            // Nothing to query by: the guard stays "paying" and the charge fails.
            LogMsg = QStringLiteral(" json解析故障-") + answer;
            log(LogMsg);
            return QString();
        }
        // Replaces "paying" before the polling starts. If the loop runs out, the stored id lets a
        // later scan of the same code pick up the payment.
        guard.WriteString(kCodePay, key, mark);
    }
    // 31 turns of 2 seconds give the customer about 62 seconds, plus the time the library calls
    // take.
    for (int n = 0; n < 31; ++n) {
        sleepMs(2000);
        answer = query(mark);
        const auto q = jsonObject(answer.toUtf8());
        // An unreadable answer uses up a turn but does not end the wait, since the payment may
        // still go through.
        if (answer.isEmpty() || !q || !q->contains(QStringLiteral("status")))
            continue;
        if (statusIsOne(*q))
            return finish(*q, answer);
        // A missing state compares unequal to "ERROR", so it counts as still waiting here, unlike
        // in the first answer.
        if (jsonText(*q, QStringLiteral("state")) == QStringLiteral("ERROR")) {
            LogMsg = QStringLiteral(" 支付失败, 金额:") + fen() + QStringLiteral(" 支付单号:") + mark + QStringLiteral(" - ") + answer;
            log(LogMsg);
            return QString();
        }
        log(QStringLiteral(" 等待支付, 金额:") + fen() + QStringLiteral(" 支付单号:") + mark + QStringLiteral(" - ") + answer);
    }
    return QString();
}

// Returns 1 only for a confirmed cancellation, after printing the refund bill; everything else
// gives 0. A refusal is shown to the operator, while an unreadable answer returns without a
// message.
int PaySession::ovtCancelPay(const QString& PayID)
{
    const QString answer = callKelApi(QStringLiteral("cash_cancel_pay"), QStringLiteral("payid=") + QString::fromLatin1(urlValue(PayID)));
    const auto o = jsonObject(answer.toUtf8());
    if (answer.isEmpty() || !o || !o->contains(QStringLiteral("status")))
        return 0;
    if (!statusIsOne(*o)) {
        log(QStringLiteral(" 撤销失败, 金额:") + fen() + QStringLiteral(" 支付单号:") + PayID
            + jsonText(*o, QStringLiteral("info")).value_or(QString()));
        showMessage(QStringLiteral("提示"), answer);
        return 0;
    }
    log(QStringLiteral(" 撤销成功, 金额:") + fen() + QStringLiteral(" 支付单号:") + PayID);
    PrintRefundBill(PayID, QString());
    return 1;
}

// ---- Saobei ---------------------------------------------------------------------------

QString PaySession::LcApi(const QString& path, const QList<QPair<QString, QString>>& params)
{
    // The signature covers the raw name=value pairs in list order with the token last: a=1 and b=2
    // give "a=1&b=2&access_token=" plus the key. The body is assembled by hand to keep that same
    // order, which QJsonObject would replace by sorted keys.
    QString signText;
    QByteArray body = "{";
    for (const auto& p : params) {
        signText += (signText.isEmpty() ? QString() : QStringLiteral("&")) + p.first + QLatin1Char('=') + p.second;
        body += jsonString(p.first) + ':' + jsonString(p.second) + ',';
    }
    signText += QStringLiteral("&access_token=") + cfg.WSAPPKEY;
    // Each field above ends in a comma, so key_sign has to come last to close the object properly.
    body += "\"key_sign\":" + jsonString(md5Hex(signText.toUtf8(), true)) + '}';
    TbHttp http(HttpOptions{cfg.SaobeiConnectTimeout, cfg.SaobeiReadTimeout, cfg.CAFile, cfg.AllowPlainHttp});
    const HttpResult r = http.post(joinUrl(cfg.SaobeiURL, QStringLiteral("/lcsw") + path), body, "application/json;charset=utf-8");
    return QString::fromUtf8(r.body);
}

namespace {

// Builds the fields that open every Saobei request. Callers append their own behind them, and
// since LcApi signs in list order, moving a field changes the signature.
QList<QPair<QString, QString>> lcHead(const PaySession& s, const QString& payType, const QString& service,
                                      const QString& traceFormat)
{
    // The clock is read once so that terminal_trace and terminal_time describe the same moment.
    // For xiaofid "A7" on 3 June at 14:05:09, "mmss" gives A70509, "MMmmss" gives A7060509 and
    // "ddHHmmss" gives A703140509.
    const QDateTime t = now();
    return {{QStringLiteral("pay_ver"), QStringLiteral("100")},
            {QStringLiteral("pay_type"), payType},
            {QStringLiteral("service_id"), service},
            {QStringLiteral("merchant_no"), s.cfg.WSSTOREID},
            {QStringLiteral("terminal_id"), s.cfg.WSAPPID},
            {QStringLiteral("terminal_trace"), s.xiaofid + t.toString(traceFormat)},
            {QStringLiteral("terminal_time"), t.toString(QStringLiteral("yyyyMMddHHmmss"))}};
}

} // namespace

// Returns out_trade_no once result_code is "01", otherwise an empty string. A first answer of "03"
// means the payment is pending and is followed by queries.
QString PaySession::LcStartPay(const QString& payCode, const QString& payType)
{
    auto params = lcHead(*this, payType, QStringLiteral("010"), QStringLiteral("mmss"));
    params << qMakePair(QStringLiteral("auth_no"), payCode) << qMakePair(QStringLiteral("total_fee"), fen());
    QString answer = LcApi(QStringLiteral("/pay/100/barcodepay"), params);
    if (answer.isEmpty())
        return QString();
    auto o = jsonObject(answer.toUtf8());
    if (!o || !o->contains(QStringLiteral("result_code"))) {
        LogMsg = QStringLiteral(" 支付失败, ") + answer;
        log(LogMsg);
        return QString();
    }
    auto finish = [&](const QJsonObject& a, const QString& text) {
        const QString id = jsonText(a, QStringLiteral("out_trade_no")).value_or(QString());
        const QString paid = jsonText(a, QStringLiteral("total_fee")).value_or(yuan());
        const QString buyer = jsonText(a, QStringLiteral("user_id")).value_or(QString());
        log(QStringLiteral(" 支付成功, 金额:") + fen() + QStringLiteral(" 单号:") + id + QStringLiteral(" - ") + text);
        PrintLCBill(id, buyer, paid);
        return id;
    };
    const QString code = jsonText(*o, QStringLiteral("result_code")).value_or(QString());
    if (code == QLatin1String("01"))
        return finish(*o, answer);
    if (code != QLatin1String("03")) {
        LogMsg = QStringLiteral(" 支付失败, 金额:") + fen() + QStringLiteral(" 单号:") + QStringLiteral(" - ")
            + jsonText(*o, QStringLiteral("return_msg")).value_or(QString());
        log(LogMsg);
        return QString();
    }
    // The pending payment gets 3 seconds here, then 13 turns of 5 seconds, so about 68 seconds
    // plus request time pass before the function gives up.
    sleepMs(3000);
    const QString id = jsonText(*o, QStringLiteral("out_trade_no")).value_or(QString());
    if (id.isEmpty())
        return QString(); // nothing to query by
    for (int n = 0; n < 13; ++n) {
        sleepMs(5000);
        // The head is rebuilt on each turn, which gives every query a fresh trace and time.
        auto q = lcHead(*this, payType, QStringLiteral("020"), QStringLiteral("MMmmss"));
        q << qMakePair(QStringLiteral("out_trade_no"), id);
        answer = LcApi(QStringLiteral("/pay/100/query"), q);
        const auto a = jsonObject(answer.toUtf8());
        if (answer.isEmpty() || !a || !a->contains(QStringLiteral("result_code")))
            continue;
        const QString rc = jsonText(*a, QStringLiteral("result_code")).value_or(QString());
        if (rc == QLatin1String("01"))
            return finish(*a, answer);
        // Only "02" ends the polling as unpaid. Other codes are logged and asked about again.
        if (rc == QLatin1String("02")) {
            LogMsg = QStringLiteral(" 未支付, 金额:") + fen() + QStringLiteral(" 单号:") + id + QStringLiteral(" - ") + answer;
            log(LogMsg);
            return QString();
        }
        log(QStringLiteral(" 等待, 金额:") + fen() + QStringLiteral(" 单号:") + id + QStringLiteral(" - ") + answer);
    }
    return QString();
}

// Refunds the full current amount and returns 1 only for result_code "01". The id "MOBILE" is
// answered with 1 straight away and no request is sent.
int PaySession::LcCancelPay(const QString& PayID, const QString& payType)
{
    if (PayID == QLatin1String("MOBILE"))
        return 1;
    auto params = lcHead(*this, payType, QStringLiteral("030"), QStringLiteral("ddHHmmss"));
    params << qMakePair(QStringLiteral("refund_fee"), fen()) << qMakePair(QStringLiteral("out_trade_no"), PayID);
    const QString answer = LcApi(QStringLiteral("/pay/100/refund"), params);
    if (answer.isEmpty())
        return 0;
    const auto o = jsonObject(answer.toUtf8());
    if (!o || !o->contains(QStringLiteral("result_code"))) {
        LogMsg = QStringLiteral(" 退款失败, ") + answer;
        log(LogMsg);
        return 0;
    }
    if (jsonText(*o, QStringLiteral("result_code")) == QStringLiteral("01"))
        return 1;
    const QString ec = jsonText(*o, QStringLiteral("errorCode")).value_or(QString());
    // Neither state is a finished refund, so the result is 0, but no failure text is put in LogMsg
    // or the log.
    if (ec == QLatin1String("WAIT") || ec == QLatin1String("RETRY"))
        return 0;
    LogMsg = QStringLiteral(" 退款失败, 金额:") + fen() + QStringLiteral(" 单号:") + PayID + QStringLiteral(" - ") + answer;
    log(LogMsg);
    return 0;
}

} // namespace tb
