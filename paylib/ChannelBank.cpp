// The bank channel (messages built, no transport) and the cash-register SDK.
#include "PaySession.h"
#include "TbLoader.h"
#include "TbSeam.h"
#include "TbText.h"

#include <QJsonDocument>

namespace tb {

namespace {

// Gives JSON on a single line without blanks, fit for embedding in another message or in a log
// line.
QString compact(const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

// The bank's message with its "privateMsg" as an object or as a JSON text.
QString bankRequest(const QString& payType, const QString& trCode, const QString& storeId, const QJsonValue& privateMsg)
{
    // The one store id fills both TermId and MerchantId. privateMsg is taken as a QJsonValue, so a
    // caller may pass an object, which is nested, or a string, which is carried as quoted text.
    QJsonObject msg{{QStringLiteral("payType"), payType},
                    {QStringLiteral("TrCode"), trCode},
                    {QStringLiteral("TermId"), storeId},
                    {QStringLiteral("MerchantId"), storeId},
                    {QStringLiteral("privateMsg"), privateMsg}};
    // The message is encoded twice: its JSON text becomes the string value of reqString, with the
    // inner quotes escaped, as in {"reqString":"{\"TrCode\":\"0001\"}"} for a single field.
    return compact(QJsonObject{{QStringLiteral("reqString"), compact(msg)}});
}

// Reads a bank answer: "privateMsg" (a JSON text or object) when present, then "data".
QJsonObject bankAnswer(const QString& text)
{
    // Text that cannot be parsed becomes an empty object, so callers can look up fields without a
    // check and simply find none.
    QJsonObject o = jsonObject(text.toUtf8()).value_or(QJsonObject());
    const QJsonValue pm = o.value(QStringLiteral("privateMsg"));
    // Replacing o drops the outer fields, RetCode among them; a caller that needs those must parse
    // the text itself, as ABCCancelPay does. For example
    // {"privateMsg":"{\"data\":{\"order\":{}}}"} is reduced to {"order":{}}.
    if (pm.isString())
        o = jsonObject(pm.toString().toUtf8()).value_or(QJsonObject());
    else if (pm.isObject())
        o = pm.toObject();
    if (o.value(QStringLiteral("data")).isObject())
        o = o.value(QStringLiteral("data")).toObject();
    return o;
}

// Success is the number 0 or exactly the text "0". A missing errcode gives false, so an empty
// answer cannot pass for a success.
bool errcodeZero(const QJsonObject& o)
{
    const QJsonValue v = o.value(QStringLiteral("errcode"));
    return (v.isDouble() && v.toDouble() == 0.0) || (v.isString() && v.toString() == QLatin1String("0"));
}

// When "order" is missing or not an object, toObject gives an empty object and the result is an
// empty string.
QString orderField(const QJsonObject& o, const QString& key)
{
    return jsonText(o.value(QStringLiteral("order")).toObject(), key).value_or(QString());
}

} // namespace

QString PaySession::AbcApi(const QString& reqString)
{
    // The envelope the bank transport would carry; no transport exists, so nothing is sent.
    QJsonObject envelope{{QStringLiteral("signature"), QString()},
                         {QStringLiteral("sendsite"), cfg.ABCSENDSITE},
                         {QStringLiteral("id"), xiaofid},
                         {QStringLiteral("reqtime"), now().toString(QStringLiteral("yyyyMMddHHmmss"))},
                         {QStringLiteral("method"), QStringLiteral("SZNH_SPT")},
                         {QStringLiteral("rq"), QString()}};
    Q_UNUSED(envelope);
    log(QStringLiteral(" ABCREQ:") + reqString);
    return QString();
}

// Two messages depend on each other: 0001 creates the order, and its orderno is what 0002 needs to
// charge the payment code. The returned text is that order number, and it is set only after 0002
// reports errcode zero.
QString PaySession::AbcStartPay(const QString& payCode, const QString& payType)
{
    const QString store = cfg.ABCSTOREID;
    QString answer;
    QJsonObject create{{QStringLiteral("totalprice"), yuan()},
                       {QStringLiteral("pos_pin_code"), store},
                       {QStringLiteral("ip"), QStringLiteral("127.0.0.1")},
                       {QStringLiteral("type"), 2},
                       {QStringLiteral("channel_type"), QStringLiteral("M")},
                       {QStringLiteral("product_id"), xiaofid}};
    QString text = AbcApi(bankRequest(payType, QStringLiteral("0001"), store, create));
    QJsonObject a = bankAnswer(text);
    const QString orderNo = orderField(a, QStringLiteral("orderno"));
    // Without an order number there is nothing to charge, so the payment code is not used at all
    // in this case.
    if (orderNo.isEmpty()) {
        log(QStringLiteral("订单失败, 金额:") + fen() + QLatin1Char(' ') + text);
        return answer;
    }
    // This privateMsg travels as JSON text, while the one for 0001 is an object. Values from
    // outside go through jsonString, which keeps quotes or backslashes in them from breaking the
    // hand-built text.
    const QString pay = QStringLiteral("{\"payinfo\":[{\"type\":\"2\",\"total\":") + QString::fromUtf8(jsonString(yuan()))
        + QStringLiteral(",\"auth_code\":") + QString::fromUtf8(jsonString(payCode)) + QStringLiteral("}],\"pos_pin_code\":")
        + QString::fromUtf8(jsonString(store)) + QStringLiteral(",\"order_id\":") + QString::fromUtf8(jsonString(orderNo))
        + QLatin1Char('}');
    text = AbcApi(bankRequest(payType, QStringLiteral("0002"), store, pay));
    a = bankAnswer(text);
    if (errcodeZero(a)) {
        answer = orderNo;
        log(orderField(a, QStringLiteral("buyer_longon_id")) + QStringLiteral("支付成功, 金额:") + fen() + QStringLiteral(" type:") + payType);
    } else if (const auto msg = jsonText(a, QStringLiteral("errmsg"))) {
        LogMsg = *msg;
    }
    // The 0003 query serves the log only. Its result does not change the answer, so the charge
    // still counts as failed for the caller.
    if (answer.isEmpty()) {
        log(QStringLiteral("支付失败, 金额:") + fen() + QLatin1Char(' ') + text);
        const QString query = QStringLiteral("{\"pin_code\":") + QString::fromUtf8(jsonString(store)) + QStringLiteral(",\"order_id\":")
            + QString::fromUtf8(jsonString(orderNo)) + QLatin1Char('}');
        text = AbcApi(bankRequest(payType, QStringLiteral("0003"), store, query));
        log(QStringLiteral("订单查询, 金额:") + fen() + QLatin1Char(' ') + compact(bankAnswer(text)));
    }
    return answer;
}

// A refund needs two confirmations: RetCode "0000" in the outer message and errcode zero inside
// privateMsg. Anything less returns 0, with the reason in LogMsg when the inner message gives one,
// or the whole text when the outer code is wrong.
int PaySession::ABCCancelPay(const QString& PayID, const QString& payType)
{
    const QString store = cfg.ABCSTOREID;
    QJsonObject refund{{QStringLiteral("orderno"), PayID},
                       {QStringLiteral("pos_pin_code"), store},
                       {QStringLiteral("user_phone"), QString()},
                       {QStringLiteral("remark"), QString()}};
    const QString text = AbcApi(bankRequest(payType, QStringLiteral("0006"), store, refund));
    const QJsonObject o = jsonObject(text.toUtf8()).value_or(QJsonObject());
    const auto ret = jsonText(o, QStringLiteral("RetCode"));
    if (ret == QStringLiteral("0000")) {
        const QJsonValue pm = o.value(QStringLiteral("privateMsg"));
        // Handles both forms of privateMsg. If it is absent, toString gives an empty string, p
        // ends up empty and errcodeZero rejects it.
        const QJsonObject p = pm.isObject() ? pm.toObject() : jsonObject(pm.toString().toUtf8()).value_or(QJsonObject());
        if (errcodeZero(p)) {
            log(jsonText(p, QStringLiteral("errmsg")).value_or(QString()) + QStringLiteral(", 金额:") + fen() + QStringLiteral(" 单号:") + PayID);
            return 1;
        }
        if (const auto m = jsonText(p, QStringLiteral("errmsg")))
            LogMsg = *m;
    } else {
        LogMsg = text;
    }
    log(QStringLiteral("退款失败：") + PayID + QStringLiteral(" RET:") + text);
    return 0;
}

// ---- cash-register SDK ----------------------------------------------------------------

namespace {
using VoidFn = void (*)();
using FlagFn = void (*)(qint32);
using CallFn = const char* (*)(const char*);
} // namespace

// Boots the SDK and keeps its library in m_sdk for the payment calls. The library moves there only
// after the whole start sequence, so while m_sdk is null the other methods return early.
void PaySession::startSdk()
{
    auto lib = std::make_unique<VendorLibrary>(m_folder, QStringLiteral("CashBar_RTM.dll"));
    // A missing DLL is a normal setup without this channel and passes silently; one that is
    // present but does not load is reported.
    if (!lib->fileExists())
        return;
    if (!lib->load()) {
        showMessage(QStringLiteral("Oops!"), QStringLiteral("Error: could not load CashBar_RTM.dll"));
        return;
    }
    if (auto boot = reinterpret_cast<VoidFn>(lib->resolve("_bootCashBarSDK@0")))
        boot();
    // The pauses leave the SDK time after booting and after the flag call, since neither function
    // returns a state that could be checked.
    sleepMs(100);
    if (auto ui = reinterpret_cast<FlagFn>(lib->resolve("_setNeedUICashBarSDK@4")))
        ui(0);
    sleepMs(100);
    m_sdk = std::move(lib);
}

// Calling this twice, or without a started SDK, does nothing. The order matters: quit, a second of
// waiting, clean, and only then release of the library, because both functions live in it.
void PaySession::stopSdk()
{
    if (!m_sdk)
        return;
    if (auto quit = reinterpret_cast<VoidFn>(m_sdk->resolve("_quitCashBarSDK@0")))
        quit();
    sleepMs(1000);
    if (auto clean = reinterpret_cast<VoidFn>(m_sdk->resolve("_cleanCashBarSDK@0")))
        clean();
    m_sdk.reset();
}

namespace {

// An unstarted SDK, a missing export and a null result all look the same to the caller: an empty
// string.
QString sdkCall(VendorLibrary* sdk, const QString& command)
{
    if (!sdk)
        return QString();
    auto call = reinterpret_cast<CallFn>(sdk->resolve("_callCashBarSDKAndWaitResult@4"));
    if (!call)
        return QString();
    // The UTF-8 temporary lasts until the call returns, and the result is converted into a QString
    // of its own on the next line.
    const char* r = call(command.toUtf8().constData());
    return r ? QString::fromUtf8(r) : QString();
}

} // namespace

QString PaySession::WOStartPay(const QString& payCode)
{
    // The code is the one outside value in this "&"-separated command: encoded, so it
    // cannot add fields (a code of digits is unchanged).
    const QString command = QStringLiteral("create sign:") + sdkStoreId + QLatin1Char('&') + sdkAppId + QLatin1Char('&') + sdkKey
        + QLatin1Char('&') + cfg.OrderTitle + QLatin1Char('&') + cfg.LocalShopid + QStringLiteral("&admin&") + xiaofid
        + QStringLiteral("&ALIPAY&") + fen() + QLatin1Char('&') + QString::fromLatin1(urlValue(payCode));
    if (!m_sdk)
        return QString();
    const QString text = sdkCall(m_sdk.get(), command);
    // Success needs an "&" and no "Failure" in the text, so an empty answer is a failure too.
    if (text.contains(QLatin1String("Failure")) || !text.contains(QLatin1Char('&'))) {
        showMessage(QStringLiteral("提示"), text);
        return QString();
    }
    // The id lies between the first dot and the next "&". In "ok.123&x" the dot is at 3, start is
    // 4 and amp is 7, which yields "123". Without a dot the cut starts at 0.
    const int dot = int(text.indexOf(QLatin1Char('.')));
    const int start = dot >= 0 ? dot + 1 : 0;
    const int amp = int(text.indexOf(QLatin1Char('&'), start));
    return amp >= 0 ? text.mid(start, amp - start) : text.mid(start);
}

// Refunds the full current amount. Returns 1 only if the answer contains "Success", so an empty
// answer from sdkCall counts as not refunded.
int PaySession::WOCancelPay(const QString& PayID)
{
    if (!m_sdk)
        return 0;
    const QString command = QStringLiteral("refund sign:") + sdkStoreId + QLatin1Char('&') + sdkAppId + QLatin1Char('&') + sdkKey
        + QLatin1Char('&') + QString::fromLatin1(urlValue(PayID)) + QStringLiteral("&ALIPAY&") + fen();
    return sdkCall(m_sdk.get(), command).contains(QLatin1String("Success")) ? 1 : 0;
}

} // namespace tb
