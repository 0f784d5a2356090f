#pragma once
// Sending SMS for the whole client: through the SMS gateway (an HTTP form post in GBK, send mode
// 0) or through the application server's GSM modem (any other mode). The six settings live in
// section "ClientConfig" (the password protected) and are read once per session.
#include <QString>
#include <QStringList>

struct TSmsSettings
{
    int SendMode = 0;       // SMS_SEND_MODE: 0 gateway, else the server's modem
    QString Url;            // HTTP_SMS_URL
    QString UserId;         // HTTP_SMS_UID
    QString Account;        // HTTP_SMS_USER
    QString Password;       // HTTP_SMS_PWD
    QString Signature;      // HTTP_SMS_SIGN, appended to gateway sends only
};

// The session's settings, as loaded and as the settings dialog changed them.
TSmsSettings& SmsSettings();
// Reads the six keys (defaults: mode 0, the first preset address, empty texts, "【公司简称】").
void LoadSmsSettings();
// The preset gateway addresses ("ClientConfig" HTTP_SMS_PRESET_1 and _2; empty when not set).
QStringList SmsGatewayPresets();

// The body of a gateway post: each field name, "=" and its value in GBK, form-encoded, joined by
// "&". False (and the offending text in *Reason) when a value holds a character GBK lacks.
bool BuildSmsGatewayBody(const QList<QPair<QString, QString>>& Fields, QByteArray& Body, QString* Reason);

// One post to a gateway address with the headers the gateway asks for; Answer gets the body
// of the answer. False with the reason for a refused text, no connection, a bad certificate,
// an HTTP error status or no answer within the time-out.
bool PostSmsForm(const QString& Url, const QList<QPair<QString, QString>>& Fields, QString& Answer, QString& Reason);

// A send request from the current settings: text + signature to Mobiles (one number, or several
// joined by ",").
bool PostSmsToGateway(const QString& Mobiles, const QString& Text, QString& Answer, QString& Reason);

// One text to one number or several at once. Gateway mode: True once the gateway answered
// (*Reply gets its answer); modem mode: the server's answer.
bool SendSms(const QString& Mobiles, const QString& Text, QString* Reason = nullptr, QString* Reply = nullptr);

// One text to a list of numbers, one per line (CR LF). Modem mode: Answer gets the server's line
// per number ("1" sent). Gateway mode: all lines, empty ones included, go out joined by "," in
// one post; Answer stays empty and *Reply gets the gateway's answer.
bool SendSmsToList(const QString& Numbers, const QString& Text, QString& Answer, QString* Reason = nullptr,
                   QString* Reply = nullptr);
