/*
 * Sends text messages either through an HTTP gateway or through the application server, and keeps
 * the settings that decide which. LoadSmsSettings fills one shared record, and SendSms and
 * SendSmsToList read its SendMode at each call to choose the way. The gateway way runs from
 * PostSmsToGateway, which adds the account fields and signature, to PostSmsForm, which encodes the
 * fields with BuildSmsGatewayBody and makes the request. The senders return false with a reason
 * text for a refused text, a failed request or a server error.
 */
#include "uSmsSend.h"
#include "CodePage.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uHttpClient.h"
#include "uLocalSettings.h"

namespace {

const QString kConfig = QStringLiteral("ClientConfig");

// A missing, unreadable, zero or negative setting gives def, so a time-out passed on is positive
// as long as def is.
int settingMs(const char* key, int def)
{
    bool ok = false;
    const int v = ReadClientIni(QString::fromLatin1(key), QString::number(def), kConfig).trimmed().toInt(&ok);
    return ok && v > 0 ? v : def;
}

} // namespace

// The record is created at the first call and lives until the program ends, so callers may keep
// the reference. Before LoadSmsSettings it holds the defaults of the struct.
TSmsSettings& SmsSettings()
{
    static TSmsSettings s;
    return s;
}

// Blank presets are left out, so a position in the list does not tell the key: with just the
// second one set, it stands at index 0.
QStringList SmsGatewayPresets()
{
    QStringList out;
    for (const char* key : {"HTTP_SMS_PRESET_1", "HTTP_SMS_PRESET_2"}) {
        const QString v = ReadClientIni(QString::fromLatin1(key), QString(), kConfig).trimmed();
        if (!v.isEmpty())
            out << v;
    }
    return out;
}

void LoadSmsSettings()
{
    TSmsSettings& s = SmsSettings();
    bool ok = false;
    // A text that is not a number counts as mode 0, the gateway.
    s.SendMode = ReadClientIni(QStringLiteral("SMS_SEND_MODE"), QStringLiteral("0"), kConfig).trimmed().toInt(&ok);
    if (!ok)
        s.SendMode = 0;
    const QStringList presets = SmsGatewayPresets();
    // value(0) gives an empty text when no preset exists, where at(0) would need a filled list.
    s.Url = ReadClientIni(QStringLiteral("HTTP_SMS_URL"), presets.value(0), kConfig);
    s.UserId = ReadClientIni(QStringLiteral("HTTP_SMS_UID"), QString(), kConfig);
    s.Account = ReadClientIni(QStringLiteral("HTTP_SMS_USER"), QString(), kConfig);
    s.Password = ReadClientIni(QStringLiteral("HTTP_SMS_PWD"), QString(), kConfig);
    s.Signature = ReadClientIni(QStringLiteral("HTTP_SMS_SIGN"), QStringLiteral("【公司简称】"), kConfig);
}

bool BuildSmsGatewayBody(const QList<QPair<QString, QString>>& Fields, QByteArray& Body, QString* Reason)
{
    Body.clear();
    for (const auto& [name, value] : Fields) {
        const QByteArray bytes = EncodeGbk(value);
        // The value is converted to GBK and back; a character without a GBK form does not survive
        // this, so a difference shows that the text cannot be sent as written.
        if (DecodeGbk(bytes) != value) {
            if (Reason)
                *Reason = QStringLiteral("短信内容含有短信平台不能发送的字符：%1").arg(name);
            // The fields already added are dropped, so a refused text leaves no half-built body
            // behind.
            Body.clear();
            return false;
        }
        if (!Body.isEmpty())
            Body += '&';
        // The value is form-encoded from its GBK bytes, so an "&" or "=" in a message cannot end
        // the field. The names go out as they are and must be plain ASCII.
        Body += name.toLatin1() + '=' + FormEncode(bytes);
    }
    return true;
}

// Answer is emptied at the start, so after an early refusal it does not show the previous post.
// Reason is set on failure and left alone on success.
bool PostSmsForm(const QString& Url, const QList<QPair<QString, QString>>& Fields, QString& Answer, QString& Reason)
{
    Answer.clear();
    if (Url.trimmed().isEmpty()) {
        Reason = QStringLiteral("没有设置短信平台地址！");
        return false;
    }
    THttpRequest r;
    r.Url = Url.trimmed();
    r.Post = true;
    if (!BuildSmsGatewayBody(Fields, r.Body, &Reason))
        return false;
    r.Headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept-Charset", "gbk"}};
    r.CaFile = ReadClientIni(QStringLiteral("HTTP_SMS_CAFile"), QString(), kConfig).trimmed();
    r.ConnectTimeoutMs = settingMs("HTTP_SMS_ConnectTimeoutMs", 10000);
    r.TimeoutMs = settingMs("HTTP_SMS_TimeoutMs", 30000);
    THttpAnswer a;
    const bool ok = HttpRequest(r, a);
    // The body is decoded before the result is checked, so an answer that came with an error
    // status still reaches the caller.
    Answer = DecodeUtf8OrGbk(a.Body);
    if (!ok)
        Reason = QStringLiteral("短信平台发送失败：%1").arg(a.Reason);
    return ok;
}

bool PostSmsToGateway(const QString& Mobiles, const QString& Text, QString& Answer, QString& Reason)
{
    const TSmsSettings& s = SmsSettings();
    // The number list goes out as given, so several numbers must already be joined by ",".
    return PostSmsForm(s.Url,
                       {{QStringLiteral("userid"), s.UserId},
                        {QStringLiteral("account"), s.Account},
                        {QStringLiteral("password"), s.Password},
                        {QStringLiteral("content"), Text + s.Signature},
                        {QStringLiteral("mobile"), Mobiles},
                        {QStringLiteral("action"), QStringLiteral("send")}},
                       Answer, Reason);
}

// Reply is filled in gateway mode only. Reason, when asked for, is also written on success and is
// then empty.
bool SendSms(const QString& Mobiles, const QString& Text, QString* Reason, QString* Reply)
{
    QString reason, answer;
    bool ok = false;
    if (SmsSettings().SendMode == 0) {
        ok = PostSmsToGateway(Mobiles, Text, answer, reason);
        if (Reply)
            *Reply = answer;
    } else {
        // A server error becomes the reason text instead of leaving this method as an exception.
        try {
            ok = DataModule1->Call(disp::SendSmsByServer, Mobiles, Text).toBool();
            if (!ok)
                reason = QStringLiteral("服务器短信猫发送失败！");
        } catch (const EServerError& e) {
            reason = e.Text;
        }
    }
    if (Reason)
        *Reason = reason;
    return ok;
}

bool SendSmsToList(const QString& Numbers, const QString& Text, QString& Answer, QString* Reason, QString* Reply)
{
    Answer.clear();
    QString reason;
    bool ok = false;
    if (SmsSettings().SendMode == 0) {
        QString reply;
        // Each line break turns into a comma: "1", "2" and a closing CR LF give "1,2,".
        ok = PostSmsToGateway(Numbers.split(QStringLiteral("\r\n")).join(QLatin1Char(',')), Text, reply, reason);
        if (Reply)
            *Reply = reply;
    } else {
        try {
            // The variable starts as a text and is handed over through Var, so the server's answer
            // for the numbers comes back in it.
            QVariant answer = QString();
            ok = DataModule1->Call(disp::SendSmsListByServer, Numbers, Text, Var(answer)).toBool();
            if (ok)
                Answer = answer.toString();
            else
                reason = QStringLiteral("服务器短信猫发送失败！");
        } catch (const EServerError& e) {
            reason = e.Text;
        }
    }
    if (Reason)
        *Reason = reason;
    return ok;
}
