/*
 * Carries the payment settings between the ini file and a PayConfig, plain values directly and
 * secrets through unprotectSecret() and protectSecret(). Loading notes the names of secrets that
 * would not open and goes on; saving passes over a secret that cannot be sealed and goes on with
 * the rest. From the [Deployment] section, saving writes back only DefaultPrivateKey.
 */
#include "TbSettings.h"

#include "MerxSecret.h"

namespace tb {

namespace {
const QString P = QStringLiteral("PDAGATE");
const QString D = QStringLiteral("Deployment");
} // namespace

QString payModName(int ordinal)
{
    // The ordinal is the number stored in the file, so these cases must stay in step with
    // TAliPayMod and TWeiXinPayMod.
    switch (ordinal) {
    case 0: return QStringLiteral("直通");
    case 1: return QStringLiteral("rw52");
    case 2: return QStringLiteral("扫呗");
    case 3: return QStringLiteral("苏州农行");
    default: return QString();
    }
}

PayConfig loadPayConfig(const TIniFile& ini)
{
    PayConfig c;
    // Reads and opens one secret. A failure adds the key's name to unreadableSecrets with a comma
    // between names, so two failures can read "AliPrivateKey,WXShopKey".
    auto secret = [&](const QString& section, const char* key) {
        bool ok = true;
        const QString v = unprotectSecret(ini.ReadString(section, QLatin1String(key)), &ok);
        if (!ok)
            c.unreadableSecrets += (c.unreadableSecrets.isEmpty() ? QString() : QStringLiteral(",")) + QLatin1String(key);
        return v;
    };
    auto s = [&](const char* key) { return ini.ReadString(P, QLatin1String(key)); };
    c.LocalShopid = s("LocalShopid");
    c.OrderTitle = s("OrderTitle");
    c.LocalPrint = ini.ReadBool(P, QStringLiteral("LocalPrint"), false);
    // The cast keeps the low eight bits: 256 in the file becomes 0 and -1 becomes 255, a mode for
    // which payModName() gives an empty name.
    c.AliPay_Mod = quint8(ini.ReadInteger(P, QStringLiteral("AliPay_Mod"), 0));
    c.WeiXPay_Mod = quint8(ini.ReadInteger(P, QStringLiteral("WeiXPay_Mod"), 0));
    c.AliShopID = s("AliShopID");
    c.AliAppID = s("AliAppID");
    c.AliPrivateKey = secret(P, "AliPrivateKey");
    c.usedefaultrsa = ini.ReadBool(P, QStringLiteral("usedefaultrsa"), true);
    c.AliShopKey = secret(P, "AliShopKey");
    c.AliPublicKey = s("AliPublicKey");
    c.WXShopID = s("WXShopID");
    c.WXShopKey = secret(P, "WXShopKey");
    c.WXAPPID = s("WXAPPID");
    c.WSAPPKEY = secret(P, "WSAPPKEY");
    c.WSSTOREID = s("WSSTOREID");
    c.WSAPPID = s("WSAPPID");
    c.OVSTOREUID = s("OVSTOREUID");
    c.OVAPPKEY = secret(P, "OVAPPKEY");
    c.ABCSENDSITE = s("ABCSENDSITE");
    c.ABCSTOREID = s("ABCSTOREID");
    c.ABCCKEY = secret(P, "ABCCKEY");
    c.ABCCKEY16 = secret(P, "ABCCKEY16");

    auto d = [&](const char* key, const QString& def) { return ini.ReadString(D, QLatin1String(key), def); };
    // The initialisers of PayConfig are the defaults: c still holds them when the key is read, so
    // they need to be changed in one place only.
    c.RelayURL = d("RelayURL", c.RelayURL).trimmed();
    c.SaobeiURL = d("SaobeiURL", c.SaobeiURL).trimmed();
    c.AllowPlainHttp = ini.ReadBool(D, QStringLiteral("AllowPlainHttp"), false);
    c.CAFile = d("CAFile", QString()).trimmed();
    c.RelayConnectTimeout = ini.ReadInteger(D, QStringLiteral("RelayConnectTimeout"), c.RelayConnectTimeout);
    c.RelayReadTimeout = ini.ReadInteger(D, QStringLiteral("RelayReadTimeout"), c.RelayReadTimeout);
    c.SaobeiConnectTimeout = ini.ReadInteger(D, QStringLiteral("SaobeiConnectTimeout"), c.SaobeiConnectTimeout);
    c.SaobeiReadTimeout = ini.ReadInteger(D, QStringLiteral("SaobeiReadTimeout"), c.SaobeiReadTimeout);
    c.RefundSalt = d("RefundSalt", c.RefundSalt);
    c.DefaultPrivateKey = secret(D, "DefaultPrivateKey");
    c.DefaultPublicKey = d("DefaultPublicKey", QString());
    c.DefaultAliPublicKey = d("DefaultAliPublicKey", QString());
    return c;
}

bool savePayConfig(TIniFile& ini, const PayConfig& c, QString* error)
{
    bool allOk = true;
    auto str = [&](const char* key, const QString& v) { ini.WriteString(P, QLatin1String(key), v); };
    // Seals one value and writes it. After a failure the remaining keys are still written, so a
    // false result from savePayConfig() means a partly updated file and not an untouched one. When
    // several secrets fail, allOk stays false and the error text is that of the last one.
    auto secret = [&](const char* key, const QString& v) {
        bool ok = true;
        const QString sealed = protectSecret(v, &ok);
        if (!ok) {
            allOk = false;
            if (error)
                *error = QStringLiteral("无法加密保存 ") + QLatin1String(key) + QStringLiteral("：") + lastSecretError();
            return;
        }
        ini.WriteString(P, QLatin1String(key), sealed);
    };
    str("WSSTOREID", c.WSSTOREID);
    secret("WSAPPKEY", c.WSAPPKEY);
    str("WSAPPID", c.WSAPPID);
    str("ABCSENDSITE", c.ABCSENDSITE);
    str("ABCSTOREID", c.ABCSTOREID);
    secret("ABCCKEY", c.ABCCKEY);
    secret("ABCCKEY16", c.ABCCKEY16);
    str("OrderTitle", c.OrderTitle);
    str("LocalShopid", c.LocalShopid);
    str("AliShopID", c.AliShopID);
    str("AliAppID", c.AliAppID);
    secret("AliPrivateKey", c.AliPrivateKey);
    str("AliPublicKey", c.AliPublicKey);
    secret("AliShopKey", c.AliShopKey);
    str("WXShopID", c.WXShopID);
    secret("WXShopKey", c.WXShopKey);
    str("WXAPPID", c.WXAPPID);
    ini.WriteBool(P, QStringLiteral("LocalPrint"), c.LocalPrint);
    ini.WriteInteger(P, QStringLiteral("AliPay_Mod"), c.AliPay_Mod);
    ini.WriteInteger(P, QStringLiteral("WeiXPay_Mod"), c.WeiXPay_Mod);
    ini.WriteBool(P, QStringLiteral("usedefaultrsa"), c.usedefaultrsa);
    str("OVSTOREUID", c.OVSTOREUID);
    secret("OVAPPKEY", c.OVAPPKEY);
    // A default key that the installation wrote in the clear is protected on the first save.
    const QString deployed = ini.ReadString(D, QStringLiteral("DefaultPrivateKey"));
    // The check keeps a sealed key from being sealed a second time at the next save;
    // loadPayConfig() opens it once and would then get sealed text instead of the key.
    if (!deployed.isEmpty() && !isProtectedSecret(deployed)) {
        bool ok = true;
        const QString sealed = protectSecret(deployed, &ok);
        if (ok)
            ini.WriteString(D, QStringLiteral("DefaultPrivateKey"), sealed);
    }
    return allOk;
}

} // namespace tb
