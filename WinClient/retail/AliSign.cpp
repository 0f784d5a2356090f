/*
 * Builds and signs Alipay requests and checks the signatures on answers. For a request,
 * AliSigningText turns the fields into one text, AliRsaSign signs its GBK bytes, and
 * AliRequestBody joins the same fields with the signature. The signing text holds plain values and
 * the body URL-encoded ones, but both use one sort order and one character set, so they describe
 * the same request. For an answer, AliResponseObject cuts out the raw bytes that AliVerify can
 * check. No state is kept between calls: the key file is read again for each signature.
 */
#include "AliSign.h"
#include "MerxSecret.h"

#include "CodePage.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

// Frees the BIO on every way out of a function. The BIO reads the caller's bytes without copying
// them, so the array has to outlive it, and a TBio must not be copied because both copies would
// free the same BIO.
struct TBio
{
    BIO* b;
    explicit TBio(const QByteArray& data) : b(BIO_new_mem_buf(data.constData(), int(data.size()))) {}
    ~TBio() { BIO_free(b); }
};

// Orders by the byte values of the names, so capitals come before small letters ("B" is 42 hex,
// "a" is 61). Fields with equal names keep their given order.
void sortFields(TAliFields& Fields)
{
    std::stable_sort(Fields.begin(), Fields.end(), [](const auto& a, const auto& b) { return a.first.toLatin1() < b.first.toLatin1(); });
}

} // namespace

// Pem is meaningful only when this returns true, as a failed unsealing may already have
// overwritten it.
bool ReadAliPrivateKey(const QString& KeyFile, QByteArray& Pem, QString& Error)
{
    QFile f(KeyFile);
    if (KeyFile.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("支付宝密钥文件无法读取：") + KeyFile;
        return false;
    }
    const QByteArray raw = f.readAll().trimmed();
    if (isProtectedSecret(QString::fromLatin1(raw))) {
        bool ok = false;
        Pem = unprotectSecret(QString::fromLatin1(raw), &ok).toLatin1();
        if (!ok) {
            Error = QStringLiteral("支付宝密钥文件无法解密：") + lastSecretError();
            return false;
        }
    } else {
        Pem = raw;
    }
    return true;
}

bool SealAliPrivateKey(const QString& KeyFile)
{
    QFile f(KeyFile);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray raw = f.readAll().trimmed();
    f.close();
    // A sealed file counts as success and stays untouched; sealing it again would wrap the key
    // twice.
    if (isProtectedSecret(QString::fromLatin1(raw)))
        return true;
    bool ok = false;
    const QString sealed = protectSecret(QString::fromLatin1(raw), &ok);
    if (!ok)
        return false;
    // QSaveFile writes to a temporary file and replaces the key file only in commit, so a failure
    // midway leaves the old key intact. commit also reports a failed write, which is why the
    // result of write is not tested.
    QSaveFile out(KeyFile);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(sealed.toLatin1());
    // Set before commit, so the new file already has owner-only access when it takes the old one's
    // place.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return out.commit();
}

QString AliRsaSign(const QString& KeyFile, const QString& Text, QString* Error)
{
    QString err;
    QByteArray pem;
    if (KeyFile.isEmpty() || !ReadAliPrivateKey(KeyFile, pem, err)) {
        if (Error)
            *Error = err;
        return QString();
    }
    TBio bio(pem);
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio.b, nullptr, nullptr, nullptr);
    if (!key) {
        if (Error)
            *Error = QStringLiteral("支付宝密钥文件不是有效的私钥：") + KeyFile;
        return QString();
    }
    // These must be the same GBK bytes that AliRequestBody encodes, or the signature would not
    // match the values sent.
    const QByteArray data = EncodeGbk(Text);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    size_t len = 0;
    QByteArray sig;
    // With no output buffer, EVP_DigestSign only reports the largest size the signature can have;
    // the second call signs and sets len to the real size, to which sig is then cut.
    bool ok = EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, key) == 1
              && EVP_DigestSign(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size())) == 1;
    if (ok) {
        sig.resize(qsizetype(len));
        ok = EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len, reinterpret_cast<const unsigned char*>(data.constData()),
                            size_t(data.size())) == 1;
        sig.resize(qsizetype(len));
    }
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    if (!ok) {
        if (Error)
            *Error = QStringLiteral("支付宝签名失败");
        return QString();
    }
    const QByteArray b64 = sig.toBase64();
    QString out;
    // The line break goes before each piece but the first, so none trails. A 256-byte signature
    // gives 344 characters: four lines of 76 and one of 40.
    for (qsizetype i = 0; i < b64.size(); i += 76) {
        if (i > 0)
            out += QStringLiteral("\r\n");
        out += QString::fromLatin1(b64.mid(i, 76));
    }
    return out;
}

bool AliVerify(const QByteArray& PublicKeyPem, const QByteArray& Bytes, const QString& Signature)
{
    // fromBase64 skips characters outside the alphabet, so line breaks inside the signature do no
    // harm.
    const QByteArray sig = QByteArray::fromBase64(Signature.toLatin1());
    if (sig.isEmpty())
        return false;
    TBio bio(PublicKeyPem);
    EVP_PKEY* key = PEM_read_bio_PUBKEY(bio.b, nullptr, nullptr, nullptr);
    if (!key)
        return false;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // OpenSSL returns 0 for a mismatch and may return a negative value for an error, so only
    // exactly 1 counts as verified.
    const bool ok = EVP_DigestVerifyInit(ctx, nullptr, EVP_sha1(), nullptr, key) == 1
                    && EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(sig.constData()), size_t(sig.size()),
                                        reinterpret_cast<const unsigned char*>(Bytes.constData()), size_t(Bytes.size())) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return ok;
}

// Works on its own copy of the list, so the caller's fields keep their order and their `sign`. For
// b=2, sign=x, a=1 the result is "a=1&b=2".
QString AliSigningText(TAliFields Fields)
{
    Fields.erase(std::remove_if(Fields.begin(), Fields.end(), [](const auto& f) { return f.first == QLatin1String("sign"); }), Fields.end());
    sortFields(Fields);
    QStringList pairs;
    for (const auto& f : Fields)
        pairs << f.first + QLatin1Char('=') + f.second;
    return pairs.join(QLatin1Char('&'));
}

QByteArray AliUrlEncode(const QByteArray& Bytes)
{
    static const QByteArray keep = "*@._-$!'()";
    QByteArray out;
    for (const char c : Bytes) {
        // char may be signed, so a GBK byte such as D6 could turn negative and give wrong hex
        // digits. The padding matters for small values: 0A becomes "A", then "0A", then "%0A".
        const uchar u = uchar(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || keep.contains(c))
            out += c;
        else if (c == ' ')
            out += '+';
        else
            out += '%' + QByteArray::number(u, 16).toUpper().rightJustified(2, '0');
    }
    return out;
}

// Appends the signature after sorting, which keeps it last. Unlike AliSigningText it does not drop
// a `sign` already in Fields, so the caller passes the list without one. Names are not
// URL-encoded.
QByteArray AliRequestBody(TAliFields Fields, const QString& Sign)
{
    sortFields(Fields);
    Fields.append({QStringLiteral("sign"), Sign});
    QByteArrayList pairs;
    for (const auto& f : Fields)
        pairs << f.first.toLatin1() + '=' + AliUrlEncode(EncodeGbk(f.second));
    return pairs.join('&');
}

// Names are written without escaping, so they must contain no quotes or backslashes.
QString AliBizContent(const TAliFields& Members)
{
    QStringList parts;
    for (const auto& m : Members) {
        // One JSON string per value: quotes, backslashes and control characters escaped.
        QString v = QString::fromUtf8(QJsonDocument(QJsonArray{m.second}).toJson(QJsonDocument::Compact));
        // The compact array reads ["value"]; dropping its first and last character leaves the
        // quoted string.
        v = v.mid(1, v.size() - 2);
        parts << QLatin1Char('"') + m.first + QStringLiteral("\":") + v;
    }
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Works on the text alone, so no binary rounding can creep in, and further decimals are cut, not
// rounded. "0012.349" gives "12.34", ".5" gives "0.5" and "1.009" gives "1". A sign or a thousands
// separator makes the result "0".
QString AliTotalAmount(const QString& AmountText)
{
    static const QRegularExpression number(QStringLiteral("^(\\d*)(?:\\.(\\d*))?$"));
    const auto m = number.match(AmountText.trimmed());
    // Both parts of the pattern are optional, so an empty text or a lone "." matches too and is
    // caught here.
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty()))
        return QStringLiteral("0");
    QString whole = m.captured(1);
    // The lookahead spares the last digit, so "000" becomes "0".
    whole.remove(QRegularExpression(QStringLiteral("^0+(?=\\d)")));
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    QString frac = m.captured(2).left(2);
    while (frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    return frac.isEmpty() ? whole : whole + QLatin1Char('.') + frac;
}

// Scans the bytes and does not parse and rewrite the JSON, because a signature covers the exact
// spacing and order received. Only the first occurrence of the quoted name is tried; if no colon
// and "{" follow it, the result is empty.
QByteArray AliResponseObject(const QByteArray& Answer, const QString& Name)
{
    const QByteArray key = '"' + Name.toLatin1() + '"';
    qsizetype at = Answer.indexOf(key);
    if (at < 0)
        return QByteArray();
    at += key.size();
    while (at < Answer.size() && (Answer.at(at) == ' ' || Answer.at(at) == '\t' || Answer.at(at) == '\r' || Answer.at(at) == '\n'))
        ++at;
    if (at >= Answer.size() || Answer.at(at) != ':')
        return QByteArray();
    ++at;
    while (at < Answer.size() && (Answer.at(at) == ' ' || Answer.at(at) == '\t' || Answer.at(at) == '\r' || Answer.at(at) == '\n'))
        ++at;
    if (at >= Answer.size() || Answer.at(at) != '{')
        return QByteArray();
    int depth = 0;
    bool inString = false;
    // Braces count only outside strings: in {"a":"}"} the first "}" is skipped and the second
    // brings depth back to 0. An answer cut off before that yields an empty result.
    for (qsizetype i = at; i < Answer.size(); ++i) {
        const char c = Answer.at(i);
        if (inString) {
            // Skips the escaped character, so \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{')
            ++depth;
        else if (c == '}' && --depth == 0)
            return Answer.mid(at, i - at + 1);
    }
    return QByteArray();
}
