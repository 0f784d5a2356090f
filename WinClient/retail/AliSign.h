#pragma once
// Alipay's request signing and answer checking: RSA with SHA-1, PKCS#1 v1.5. The merchant's
// private key file may hold the PEM text sealed ("enc:v1:"); a plain key is sealed in place
// (mode 0600) once it has been used.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Base64 of the signature of Text's GBK bytes, a CR LF after every 76 characters; empty when the
// key file name is empty or the key cannot be used (Error says why).
QString AliRsaSign(const QString& KeyFile, const QString& Text, QString* Error = nullptr);
// Reads the private key file (sealed or plain PEM); false with a reason.
bool ReadAliPrivateKey(const QString& KeyFile, QByteArray& Pem, QString& Error);
// Seals a plain key file in place; true when it is sealed afterwards.
bool SealAliPrivateKey(const QString& KeyFile);
// True when Signature (Base64) is the gateway's signature of Bytes under the public key PEM.
bool AliVerify(const QByteArray& PublicKeyPem, const QByteArray& Bytes, const QString& Signature);

// The request's pieces.
using TAliFields = QList<QPair<QString, QString>>;
// The fields without `sign`, sorted by name, joined as name=value with "&", values as they are.
QString AliSigningText(TAliFields Fields);
// Fields sorted, `sign` last, every value URL-encoded from its GBK bytes.
QByteArray AliRequestBody(TAliFields Fields, const QString& Sign);
// Letters, digits and * @ . _ - $ ! ' ( ) stay, space is "+", every other byte "%XX".
QByteArray AliUrlEncode(const QByteArray& Bytes);
// The business fields as one JSON object of strings, in order, every value escaped.
QString AliBizContent(const TAliFields& Members);
// The amount text cut to whole fen, as the shortest decimal text ("12.345" -> "12.34",
// "10.00" -> "10"); "0" when the text is no number.
QString AliTotalAmount(const QString& AmountText);
// The raw text of the member `Name` (an object) of a JSON answer, exactly as received; empty
// when there is none.
QByteArray AliResponseObject(const QByteArray& Answer, const QString& Name);
