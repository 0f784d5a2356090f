/*
 * Runs one charge or refund against the payment channel that the settings select, and builds and
 * prints the vouchers. A session takes the library's folder, loads the settings from it, calls
 * startSdk and derives the keys; the caller then fills in PayWay and PayAmt and calls CodePay or
 * CancelPay. Both turn PayWay, together with that wallet's mode (Ali_Mod or WeiX_Mod), into one
 * channel method. PayAmt is in fen and is also what the voucher builders read, so it must be set
 * before any of these calls.
 */
#include "PaySession.h"
#include "TbLoader.h"
#include "TbLog.h"
#include "TbSeam.h"
#include "TbText.h"
#include "UTxtReport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

namespace tb {

// The names returned here are the ones CodePay and CancelPay compare PayWay with, so the spelling
// must stay the same in all three places.
QString walletOfCode(const QString& payCode)
{
    if (payCode.startsWith(QLatin1String("13")))
        return QStringLiteral("WeiXinPay");
    if (payCode.startsWith(QLatin1String("28")))
        return QStringLiteral("AliPay");
    return QString();
}

std::optional<QJsonObject> jsonObject(const QByteArray& text)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &err);
    // Valid JSON whose top level is an array is refused as well, and so is an empty answer, which
    // is a parse error.
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// Lets callers tell a missing field (nullopt) from one that is present but null (empty text).
// Every other JSON type also becomes text, so an answer may send an amount as a number or as a
// string and be read the same way.
std::optional<QString> jsonText(const QJsonObject& o, const QString& key)
{
    const auto it = o.constFind(key);
    if (it == o.constEnd())
        return std::nullopt;
    const QJsonValue v = *it;
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return shortDecimal(v.toDouble(), 6);
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isNull())
        return QString();
    // Only objects and arrays are left here; they come back as compact JSON, for example {"a":1}.
    const QJsonDocument d = v.isObject() ? QJsonDocument(v.toObject()) : QJsonDocument(v.toArray());
    return QString::fromUtf8(d.toJson(QJsonDocument::Compact));
}

// The order matters: the settings are read first because the copies below and computeKeys take
// their values from cfg. Changing the current directory affects the whole process, not just this
// session.
PaySession::PaySession(const QString& libraryFolder) : m_folder(libraryFolder)
{
    // The platform's payment form works in its own folder (vendor libraries, settings).
    QDir::setCurrent(m_folder);
    cfg = loadPayConfig(ini());
    Ali_Mod = cfg.AliPay_Mod;
    WeiX_Mod = cfg.WeiXPay_Mod;
    sdkStoreId = cfg.WSSTOREID;
    sdkAppId = cfg.WSAPPID;
    sdkKey = cfg.WSAPPKEY;
    ovtStoreUid = cfg.OVSTOREUID;
    ovtApiKey = cfg.OVAPPKEY;
    // Secrets that could not be read are only logged; the session is still created.
    if (!cfg.unreadableSecrets.isEmpty())
        log(QStringLiteral(" 设置项无法解密: ") + cfg.unreadableSecrets);
    startSdk();
    computeKeys();
}

// The body runs before the members are destroyed, so m_sdk still exists while stopSdk works.
PaySession::~PaySession() { stopSdk(); }

QString PaySession::iniPath() const { return m_folder + QStringLiteral("/wxzvq.ini"); }

TIniFile PaySession::ini() const { return settingsFile(iniPath()); }

// Turns the configured keys into Base64 of their GBK bytes. The result is a copy, so a change to
// the key fields of cfg takes effect only after another call.
void PaySession::computeKeys()
{
    QString pri = cfg.AliPrivateKey;
    // The switch forces the default private key even when a private key is configured; the public
    // key below falls back only when it is empty.
    if (cfg.usedefaultrsa || pri.isEmpty())
        pri = cfg.DefaultPrivateKey;
    QString pub = cfg.AliPublicKey;
    if (pub.isEmpty())
        pub = cfg.DefaultAliPublicKey;
    // An empty key stays empty, which is what missingKeyText tests for.
    AliPriKey = pri.isEmpty() ? QString() : QString::fromLatin1(toGbk(pri).toBase64());
    AliPubKey = pub.isEmpty() ? QString() : QString::fromLatin1(toGbk(pub).toBase64());
}

// Returns the first problem found, private key before public key, or an empty text when both are
// there. It judges the derived keys, so computeKeys must have run.
QString PaySession::missingKeyText() const
{
    if (AliPriKey.isEmpty())
        return QStringLiteral("未配置商户私钥，请在收单设置中填写开发者私钥！");
    if (AliPubKey.isEmpty())
        return QStringLiteral("未配置支付宝公钥，请检查收单设置！");
    return QString();
}

void PaySession::log(const QString& text) const
{
    // Nothing is put between the stamp and the text, so a caller that wants a gap starts its text
    // with a space, as the constructor does.
    WriteLog(QStringLiteral("UlmPay.log"), stampText(now()) + text);
}

QString PaySession::yuan() const { return yuanText(PayAmt); }

// Puts a channel letter in front of the channel's answer; runCancelPay later reads that letter to
// find the way back to the channel. An answer "123" from an AliPay channel is returned as "A123".
// On failure returnMsg carries LogMsg instead.
bool PaySession::CodePay(const QString& payCode, QString& returnMsg)
{
    // Without this, a failure could report the message of an earlier call on the same session.
    LogMsg.clear();
    QString answer;
    QString letter;
    if (PayWay == QLatin1String("WOS")) {
        letter = QStringLiteral("S");
        answer = WOStartPay(payCode);
    } else if (PayWay == QLatin1String("AliPay") && Ali_Mod <= amAbcSz) {
        letter = QStringLiteral("A");
        switch (Ali_Mod) {
        case amOVT: answer = ovtStartPay(payCode, QStringLiteral("ali")); break;
        case amLC: answer = LcStartPay(payCode, QStringLiteral("020")); break;
        case amAliPay: answer = AliStartPay(payCode); break;
        // The condition above keeps modes beyond amAbcSz out, so they end in the "no channel"
        // message and not in this default.
        default: answer = AbcStartPay(payCode, QStringLiteral("02")); break;
        }
    } else if (PayWay == QLatin1String("WeiXinPay") && WeiX_Mod <= wmABCSZ) {
        letter = QStringLiteral("W");
        switch (WeiX_Mod) {
        case wmOVT: answer = ovtStartPay(payCode, QStringLiteral("wx")); break;
        case wmLC: answer = LcStartPay(payCode, QStringLiteral("010")); break;
        case wmABCSZ: answer = AbcStartPay(payCode, QStringLiteral("01")); break;
        default: answer = WeiXStartPay(payCode); break;
        }
    } else {
        // Just the first eight characters of the scanned code are put in the message.
        LogMsg = QStringLiteral("没有设置支付通道，请检查调用！") + payCode.left(8);
    }
    // A channel that failed answers nothing, so the letter alone means failure.
    answer = letter + answer;
    if (answer.size() >= 2) {
        returnMsg = answer;
        return true;
    }
    returnMsg = LogMsg;
    return false;
}

// Expects the channel's own id, without the letter and without anything after the comma;
// channelIdOf cuts it out. The channel's result is passed on unchanged.
int PaySession::CancelPay(const QString& PayID)
{
    if (PayWay == QLatin1String("WOS"))
        return WOCancelPay(PayID);
    // The ovt channel serves both wallets, so it is settled before the switches below, which have
    // no case for amOVT or wmOVT.
    if (PayWay == QLatin1String("OVT") || (PayWay == QLatin1String("AliPay") && Ali_Mod == amOVT)
        || (PayWay == QLatin1String("WeiXinPay") && WeiX_Mod == wmOVT))
        return ovtCancelPay(PayID);
    if (PayWay == QLatin1String("AliPay")) {
        switch (Ali_Mod) {
        case amLC: return LcCancelPay(PayID, QStringLiteral("020"));
        case amAliPay: return AliCancelPay(PayID);
        case amAbcSz: return ABCCancelPay(PayID, QStringLiteral("02"));
        default: break;
        }
    } else if (PayWay == QLatin1String("WeiXinPay")) {
        switch (WeiX_Mod) {
        case wmLC: return LcCancelPay(PayID, QStringLiteral("010"));
        case wmWeiXin: return WeiXCancelPay(PayID);
        case wmABCSZ: return ABCCancelPay(PayID, QStringLiteral("01"));
        default: break;
        }
    }
    // Reached by an unknown PayWay and by a mode that has no case above; 0 means the refund was
    // not done.
    showMessage(QStringLiteral("提示"), QStringLiteral("退款类型错误，请检查调用！"));
    return 0;
}

// ---- vouchers ------------------------------------------------------------------------

QString PaySession::wayLine(const QString& prefix) const
{
    // Ways other than these two give an empty text, and the voucher builders then leave the whole
    // line out.
    if (PayWay == QLatin1String("AliPay"))
        return prefix + QStringLiteral("支付宝条码");
    if (PayWay == QLatin1String("WeiXinPay"))
        return prefix + QStringLiteral("微信支付");
    return QString();
}

QStringList PaySession::aliBillLines(const QString& PayID, const QString& Payer, const QString& paymoney) const
{
    bool ok = false;
    double paid = paymoney.trimmed().toDouble(&ok);
    // An amount that is not a number counts as 0 in the subtraction below, while the voucher still
    // prints the text as it was given.
    if (!ok)
        paid = 0;
    const QString stamp = stampText(now());
    QStringList l;
    l << QStringLiteral("                  付 款 单") << QString() << QString()
      << QStringLiteral("   商户名称 ：  ") + cfg.OrderTitle << QString()
      << QStringLiteral("   买家账号 :   ") + Payer << QString()
      << QStringLiteral("   商户单号 :   ") + PayID << QString();
    const QString way = wayLine(QStringLiteral("   交易类型 :   "));
    if (!way.isEmpty())
        l << way;
    // The discount is the order amount less the amount paid: with PayAmt 1000 and paymoney "9.5"
    // it is 10 - 9.5 = 0.5.
    l << QString()
      << QStringLiteral("   订单金额 :   ") + yuan() << QString()
      << QStringLiteral("   付款金额 :   ") + paymoney << QString()
      << QStringLiteral("   优惠金额 :   ") + shortDecimal(PayAmt / 100.0 - paid, 4) << QString()
      << QStringLiteral("   时    间 :   ") + stamp
      << QStringLiteral("\r\n").repeated(6); // with its own line end: seven more line ends
    return l;
}

QStringList PaySession::lcBillLines(const QString& PayID, const QString& Payer, const QString& paymoney) const
{
    Q_UNUSED(paymoney);
    QStringList l;
    l << QStringLiteral("            付 款 单") << QString()
      << QStringLiteral("商户名称 ：  ") + cfg.OrderTitle
      << QStringLiteral("买家账号 :   ") + Payer
      << QStringLiteral("商户单号 :   ") + PayID;
    const QString way = wayLine(QStringLiteral("交易类型 :   "));
    if (!way.isEmpty())
        l << way;
    // The amount shown is the session's PayAmt in yuan; paymoney is accepted but does not appear
    // on this voucher.
    l << QStringLiteral("付款金额 :   ") + yuan() << QString()
      << QStringLiteral("     时    间 :   ") + stampText(now())
      << QStringLiteral("\r\n\x1D\x56\x42\x01");
    return l;
}

QStringList PaySession::refundBillLines(const QString& PayID, const QString& Payer) const
{
    QStringList l;
    l << QStringLiteral("                 退 款 单") << QString() << QString()
      << QStringLiteral("     商户名称 ：  ") + cfg.OrderTitle << QString()
      << QStringLiteral("     买家账号 :   ") + Payer << QString()
      << QStringLiteral("     单    号 :   ") + PayID << QString()
      << QStringLiteral("     退款金额 :   ") + yuan() << QString()
      << QStringLiteral("     时    间 :   ") + stampText(now())
      << QStringLiteral("\r\n").repeated(7); // with its own line end: eight more line ends
    return l;
}

// The Print methods all end here, so LocalPrint is tested in one place; the line builders
// themselves ignore it and can be called with printing off.
void PaySession::printLines(const QStringList& lines)
{
    if (!cfg.LocalPrint)
        return;
    Ttxtreport rep(iniPath());
    rep.TargetList = lines;
    QString error;
    // A voucher that cannot be printed never undoes the payment; the cashier is told.
    if (!rep.Print(&error))
        showMessage(QStringLiteral("提示"), error);
}

void PaySession::PrintAliBill(const QString& PayID, const QString& Payer, const QString& paymoney)
{
    printLines(aliBillLines(PayID, Payer, paymoney));
}

void PaySession::PrintLCBill(const QString& PayID, const QString& Payer, const QString& paymoney)
{
    printLines(lcBillLines(PayID, Payer, paymoney));
}

void PaySession::PrintRefundBill(const QString& PayID, const QString& Payer)
{
    printLines(refundBillLines(PayID, Payer));
}

} // namespace tb
