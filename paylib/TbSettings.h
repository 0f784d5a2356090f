#pragma once
#include "uIniFile.h"

#include <QString>

namespace tb {

// The library's settings files ("wxzvq.ini", the voucher printer's file) are shared live with
// the Windows-side programs of the till: GB18030, CR LF, 1/0 booleans, read at every access.
inline TIniFile settingsFile(const QString& path)
{
    return TIniFile(path, TIniStyle::Profile());
}

// Channel modes: the ordinal is what "AliPay_Mod" / "WeiXPay_Mod" hold.
enum TAliPayMod : quint8 { amAliPay = 0, amOVT = 1, amLC = 2, amAbcSz = 3 };
enum TWeiXinPayMod : quint8 { wmWeiXin = 0, wmOVT = 1, wmLC = 2, wmABCSZ = 3 };

// Name of a mode ordinal on the channel label; empty for values outside 0..3.
QString payModName(int ordinal);

// Everything the settings file "wxzvq.ini" holds for the payment form.
struct PayConfig {
    // [PDAGATE]
    QString LocalShopid, OrderTitle;
    bool LocalPrint = false;
    quint8 AliPay_Mod = 0, WeiXPay_Mod = 0;
    QString AliShopID, AliAppID, AliPrivateKey;
    bool usedefaultrsa = true;
    QString AliShopKey, AliPublicKey;
    QString WXShopID, WXShopKey, WXAPPID;
    QString WSAPPKEY, WSSTOREID, WSAPPID;
    QString OVSTOREUID, OVAPPKEY;
    QString ABCSENDSITE, ABCSTOREID, ABCCKEY, ABCCKEY16;

    // [Deployment]: what the installation supplies. No key pair and no endpoint secret is
    // built into the library; the relay defaults to HTTPS.
    QString RelayURL = QStringLiteral("https://relay.tillbridge.invalid");
    QString SaobeiURL = QStringLiteral("https://pay.lcsw.cn");
    bool AllowPlainHttp = false; // plain http:// endpoints only when set explicitly
    QString CAFile;              // empty: the system's trusted CAs
    int RelayConnectTimeout = 3000, RelayReadTimeout = 10000;
    int SaobeiConnectTimeout = 7000, SaobeiReadTimeout = 10000;
    QString RefundSalt = QStringLiteral("tillbsalt");
    QString DefaultPrivateKey;   // protected in the file
    QString DefaultPublicKey;    // shown for the merchant to register
    QString DefaultAliPublicKey; // the wallet platform's public key

    // Names of protected values that could not be opened on load (never their values).
    QString unreadableSecrets;
};

// Reads the settings; an absent file or key gives the defaults.
PayConfig loadPayConfig(const TIniFile& ini);

// Writes section PDAGATE in the fixed key order; secret values in protected form.
// Returns false with a reason when a secret could not be protected (that value is then
// left as it was in the file; it is never written in the clear).
bool savePayConfig(TIniFile& ini, const PayConfig& c, QString* error);

} // namespace tb
