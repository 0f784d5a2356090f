/*
 * Loads and saves the till's settings, which are spread over the client ini file, the device
 * settings file, the numbered system options and the server configuration. Loading replaces
 * missing values with defaults, and saving writes every place in turn; both collect the names of
 * what failed instead of stopping. The two card passwords are kept on the server as salted hashes
 * and are only ever replaced, set or checked here, never loaded back into the settings. The last
 * two functions keep the bar code fields of the settings within their lengths and fill in a
 * preset.
 */
#include "uRetailConfigRules.h"
#include "Dispatch.h"
#include "PosDriver.h"
#include "uAppServer.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uServerConfig.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"

#include "uIniFile.h"

#include <QRandomGenerator>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <utility>

namespace {

// The ini section for settings shared by all accounts on this machine; those that belong to one
// account go under RetailAccountSection.
const QString kRetail = QStringLiteral("RetailConfig");
// Used for new hashes only. The count is stored with each hash, so raising it leaves the older
// ones checkable.
constexpr int kIterations = 100000;

// A server setting; false when the call failed (the sentinel stays invalid).
bool serverValue(const QString& Name, const QString& Default, QString& Value, QStringList& Failures)
{
    // Left invalid on purpose: a failed call does not touch it, which tells a failure from a
    // setting that is merely empty. On failure Value stays as the caller had it.
    QVariant v;
    GetServerConfig(Name, Default, v);
    if (!v.isValid()) {
        Failures << Name;
        return false;
    }
    Value = v.isNull() ? Default : v.toString();
    return true;
}

// Falls back for text that is empty or not a whole number: "7 " gives 7, "x" gives the default.
// The range is not checked.
int intOr(const QString& Text, int Default)
{
    bool ok = false;
    const int v = Text.trimmed().toInt(&ok);
    return ok ? v : Default;
}

// Treats an empty stored text like a missing one, so a blanked setting returns to its default.
QString orDefault(const QString& Stored, const QString& Default) { return Stored.isEmpty() ? Default : Stored; }

// Spreads the array into separate call arguments, one for each index in the sequence. The array
// must hold at least as many entries as the sequence is long, here 30.
template<size_t... I>
bool saveOptions(const int* States, int& Result, std::index_sequence<I...>)
{
    return DataModule1 && DataModule1->TryCall(disp::SaveSysConfigItems, GetOperatorID(), GetCompanyID(), QString(), QStringLiteral("USEROPTION10"),
                                                States[I]..., Var(Result));
}

// Derives 32 bytes by PBKDF2 with HMAC-SHA-256. The same password, salt and count give the same
// bytes, which is what the check depends on.
QByteArray derive(const QString& Plain, const QByteArray& Salt, int Iterations)
{
    QByteArray out(32, 0);
    const QByteArray p = Plain.toUtf8();
    PKCS5_PBKDF2_HMAC(p.constData(), int(p.size()), reinterpret_cast<const unsigned char*>(Salt.constData()), int(Salt.size()), Iterations,
                      EVP_sha256(), int(out.size()), reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

} // namespace

// Includes the login database name, so each account database keeps its own client, store, cash
// account and department on the same machine.
QString RetailAccountSection() { return QStringLiteral("Retail") + GetLoginDBName(); }

QString RightCardPasswordSetting(int Kind)
{
    return Kind == 0 ? QStringLiteral("RightCardForPricePassWord") : QStringLiteral("RightCardForDiscountPassWord");
}

// Gives four parts joined by colons: the scheme, the count, the salt and the hash. Base64 contains
// no colon, so splitting gives exactly four again. The random salt makes two hashes of one
// password differ.
QString HashRightCardPassword(const QString& Plain)
{
    QByteArray salt(16, 0);
    // The 16 bytes are filled as four 32-bit numbers, so the salt size must stay a multiple of
    // four.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(salt.data()), reinterpret_cast<quint32*>(salt.data() + salt.size()));
    return QStringLiteral("pbkdf2:%1:%2:%3").arg(kIterations).arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(derive(Plain, salt, kIterations).toBase64()));
}

bool RightCardPasswordSet(int Kind)
{
    // Starts as a valid empty string, unlike in serverValue, so a failed call reads as no password
    // set.
    QVariant v = QString();
    GetServerConfig(RightCardPasswordSetting(Kind), QString(), v);
    return !v.toString().trimmed().isEmpty();
}

// Answers false when no password is stored or it could not be read, so an empty entry never
// matches a missing password.
bool CheckRightCardPassword(int Kind, const QString& Entered)
{
    QVariant v = QString();
    GetServerConfig(RightCardPasswordSetting(Kind), QString(), v);
    const QString stored = v.toString().trimmed();
    if (stored.isEmpty())
        return false;
    const QStringList parts = stored.split(QLatin1Char(':'));
    if (parts.size() == 4 && parts[0] == QLatin1String("pbkdf2")) {
        const QByteArray want = QByteArray::fromBase64(parts[3].toLatin1());
        // Repeats the derivation with the salt and count from the stored text, not with the
        // present constant. The count is held to at least 1, since damaged text would convert to
        // 0.
        const QByteArray got = derive(Entered, QByteArray::fromBase64(parts[2].toLatin1()), qMax(1, parts[1].toInt()));
        // The sizes are compared first because the byte comparison needs equal lengths.
        // CRYPTO_memcmp takes the same time wherever the bytes differ.
        return want.size() == got.size() && CRYPTO_memcmp(want.constData(), got.constData(), size_t(got.size())) == 0;
    }
    return stored == Entered; // stored in the clear by an older version
}

// Fills c from all sources and returns false if any server setting could not be read. Those fields
// keep what c held before, while the others are loaded all the same.
bool LoadRetailConfig(TRetailConfig& c, QStringList& Failures)
{
    Failures.clear();
    // Option k is system item 101 + k, so the array covers items 101 to 118; SaveRetailConfig uses
    // the same offset.
    for (int k = 0; k < 18; ++k)
        c.Options[k] = GetSysConfig(101 + k);

    const TIniFile dev(PosSettingsFile());
    c.LedType = dev.ReadString(QStringLiteral("LineDisplay"), QStringLiteral("Type"));
    c.LedPort = dev.ReadString(QStringLiteral("LineDisplay"), QStringLiteral("Port"));
    c.LedBaud = dev.ReadString(QStringLiteral("LineDisplay"), QStringLiteral("Baud"));
    c.LedParity = intOr(dev.ReadString(QStringLiteral("LineDisplay"), QStringLiteral("Parity"), QStringLiteral("0")), 0);
    // A machine where nothing was set up counts as having no line display, because the missing
    // entry reads as 1.
    c.NoLed = intOr(dev.ReadString(QStringLiteral("LineDisplay"), QStringLiteral("NoLed"), QStringLiteral("1")), 1) == 1;
    c.CashBoxPort = dev.ReadString(QStringLiteral("CashBox"), QStringLiteral("Port"));

    // Reads with an empty default and puts the real one in afterwards, so a key that is present
    // but blank gets the default too.
    auto rc = [](const char* key, const QString& def) { return orDefault(ReadClientIni(QLatin1String(key), QString(), kRetail), def); };
    c.BarHead = rc("POS_BAR_CODE_HEAD", QStringLiteral("27"));
    c.BarLength = rc("POS_WareinfoBAR", QStringLiteral("5"));
    c.WeightLength = rc("POS_WareinfoWeight", QStringLiteral("0"));
    c.TotalLength = rc("POS_WareinfoTotal", QStringLiteral("5"));
    c.Decimals = rc("POS_TotalDecimals", QStringLiteral("2"));
    c.CheckLength = rc("POS_IDENT_CHECK", QStringLiteral("1"));
    c.BarType = intOr(rc("POS_WareinfoBarType", QStringLiteral("0")), 0);

    const QString acc = RetailAccountSection();
    c.ClientID = ReadClientIni(QStringLiteral("RETAIL_CLIENTINFO_ID"), QString(), acc);
    c.StockID = ReadClientIni(QStringLiteral("RETAIL_Stockinfo_ID"), QString(), acc);
    c.AccountID = ReadClientIni(QStringLiteral("RETAIL_ACCOUNTINFO_ID"), ACCOUNT_CASH_MONEY_ID, acc);
    c.BranchID = ReadClientIni(QStringLiteral("RETAIL_Branchinfo_ID"), QString(), acc);

    c.PrinterType = intOr(rc("RETAIL_PrInterType", QStringLiteral("0")), 0);
    c.SumDecimals = rc("RETAIL_PosPrInter_SumTo_Zero", QStringLiteral("2"));
    c.PrinterPort = rc("RETAIL_PosPrInterPort_ID", QStringLiteral("LPT1"));
    c.Copies = rc("RETAIL_PosPrintDeal", QStringLiteral("1"));

    QString v;
    if (serverValue(QStringLiteral("RETAIL_SearchMode_ID"), QStringLiteral("3"), v, Failures))
        c.SearchMode = intOr(orDefault(v, QStringLiteral("3")), 3);
    if (serverValue(QStringLiteral("RETAIL_SAVE_OPTION"), QStringLiteral("0"), v, Failures))
        c.SaveOption = intOr(v, 0);
    if (serverValue(QStringLiteral("RETAIL_RASURE_MODE"), QStringLiteral("0"), v, Failures))
        c.RasureMode = intOr(v, 0);
    if (serverValue(QStringLiteral("RETAIL_RASURE_CHIAO_DEC"), QStringLiteral("2"), v, Failures))
        c.RasureDec = intOr(orDefault(v, QStringLiteral("2")), 2);
    if (serverValue(QStringLiteral("RETAIL_RASURE_MAX_HINT"), QStringLiteral("1"), v, Failures))
        c.RasureMaxHint = v;
    // Only whether a password exists is passed on; the stored text itself stays out of the
    // settings.
    if (serverValue(RightCardPasswordSetting(0), QString(), v, Failures))
        c.PricePasswordSet = !v.trimmed().isEmpty();
    if (serverValue(RightCardPasswordSetting(1), QString(), v, Failures))
        c.DiscountPasswordSet = !v.trimmed().isEmpty();
    return Failures.isEmpty();
}

// Writes every group even after a failure, so Failures can name several entries and the rest is
// still stored. A false result therefore means partly saved, not unchanged.
bool SaveRetailConfig(const TRetailConfig& c, QStringList& Failures)
{
    Failures.clear();
    const QString acc = RetailAccountSection();
    auto client = [&](const char* key, const QString& value, const QString& section) {
        if (!WriteClientIni(QLatin1String(key), value, section))
            Failures << QLatin1String(key);
    };
    client("RETAIL_CLIENTINFO_ID", c.ClientID, acc);
    client("RETAIL_Stockinfo_ID", c.StockID, acc);
    client("RETAIL_ACCOUNTINFO_ID", c.AccountID, acc);
    client("RETAIL_Branchinfo_ID", c.BranchID, acc);

    TIniFile dev(PosSettingsFile());
    auto device = [&](const char* section, const char* key, const QString& value) {
        if (!dev.WriteString(QLatin1String(section), QLatin1String(key), value))
            Failures << QLatin1String(section) + QLatin1Char('.') + QLatin1String(key);
    };
    device("LineDisplay", "NoLed", c.NoLed ? QStringLiteral("1") : QStringLiteral("0"));
    // Without a display its type, port and speed are blanked and the parity becomes -1, so no old
    // device data remains in the file.
    device("LineDisplay", "Type", c.NoLed ? QString() : c.LedType);
    device("LineDisplay", "Port", c.NoLed ? QString() : c.LedPort);
    device("LineDisplay", "Baud", c.NoLed ? QString() : c.LedBaud);
    device("LineDisplay", "Parity", QString::number(c.NoLed ? -1 : c.LedParity));
    device("CashBox", "Port", c.CashBoxPort);
    // The printer port is written twice, here for the devices and below in the client ini, which
    // is where LoadRetailConfig reads it.
    device("Printer", "Port", c.PrinterPort);

    client("POS_BAR_CODE_HEAD", c.BarHead.trimmed(), kRetail);
    client("POS_WareinfoBAR", c.BarLength.trimmed(), kRetail);
    client("POS_WareinfoWeight", c.WeightLength.trimmed(), kRetail);
    client("POS_WareinfoTotal", c.TotalLength.trimmed(), kRetail);
    client("POS_TotalDecimals", c.Decimals.trimmed(), kRetail);
    client("POS_IDENT_CHECK", c.CheckLength.trimmed(), kRetail);
    client("POS_WareinfoBarType", QString::number(c.BarType), kRetail);
    client("RETAIL_PrInterType", QString::number(c.PrinterType), kRetail);
    client("RETAIL_PosPrInter_SumTo_Zero", c.SumDecimals.trimmed(), kRetail);
    client("RETAIL_PosPrInterPort_ID", c.PrinterPort.trimmed(), kRetail);
    client("RETAIL_PosPrintDeal", c.Copies.trimmed(), kRetail);

    // Items 101..118 as checked; 119..130 go back as they were loaded.
    int states[30];
    // The cache has to be updated before the next loop, because the states sent are read from it
    // and not from c.
    for (int k = 0; k < 18; ++k)
        SysConfigCache[101 + k] = c.Options[k];
    // The call takes the whole block of 30 items, so the 12 that are not edited here must be sent
    // along. The loop bound, the array size and the index sequence must agree.
    for (int k = 0; k < 30; ++k)
        states[k] = SysConfigCache[101 + k] ? 1 : 0;
    int result = -1;
    if (!saveOptions(states, result, std::make_index_sequence<30>()) || result < 0)
        Failures << QStringLiteral("USEROPTION10");

    auto server = [&](const QString& name, const QString& value) {
        if (SetServerConfig(name, value, QString()) < 0)
            Failures << name;
    };
    // An empty or blank entry means no change and leaves the stored password in place. Otherwise
    // the trimmed text is hashed, and only the hash is sent.
    if (!c.NewPricePassword.trimmed().isEmpty())
        server(RightCardPasswordSetting(0), HashRightCardPassword(c.NewPricePassword.trimmed()));
    if (!c.NewDiscountPassword.trimmed().isEmpty())
        server(RightCardPasswordSetting(1), HashRightCardPassword(c.NewDiscountPassword.trimmed()));
    server(QStringLiteral("RETAIL_SAVE_OPTION"), QString::number(c.SaveOption));
    server(QStringLiteral("RETAIL_RASURE_MODE"), QString::number(c.RasureMode));
    server(QStringLiteral("RETAIL_RASURE_CHIAO_DEC"), QString::number(c.RasureDec));
    server(QStringLiteral("RETAIL_RASURE_MAX_HINT"), c.RasureMaxHint);
    server(QStringLiteral("RETAIL_SearchMode_ID"), QString::number(c.SearchMode));
    // Comes after the device settings were written, and runs even if some of the writes failed.
    RecreatePosDevices();
    return Failures.isEmpty();
}

// Repairs the first field that is too long and returns its number: 0 for the head, 1 to 3 for the
// ware, weight and total lengths, -1 when all fit. A weight length of "12" becomes "5" and gives
// 2. Later fields are not looked at in that call, so it takes another one to find a second fault.
int CheckBarFields(TRetailConfig& c)
{
    // The head may have at most two characters, the lengths below only one.
    if (c.BarHead.size() >= 3) {
        c.BarHead = QStringLiteral("27");
        return 0;
    }
    QString* fields[] = {&c.BarLength, &c.WeightLength, &c.TotalLength};
    for (int i = 0; i < 3; ++i)
        if (fields[i]->size() >= 2) {
            *fields[i] = QStringLiteral("5");
            return i + 1;
        }
    return -1;
}

// Kind 1 gives the weight five digits with three decimals and the total none; any other kind gives
// the total five digits with two decimals and the weight none. The head and the check length stay
// as they are.
void PresetBarType(TRetailConfig& c, int Kind)
{
    c.BarType = Kind;
    c.BarLength = QStringLiteral("5");
    c.WeightLength = Kind == 1 ? QStringLiteral("5") : QStringLiteral("0");
    c.TotalLength = Kind == 1 ? QStringLiteral("0") : QStringLiteral("5");
    c.Decimals = Kind == 1 ? QStringLiteral("3") : QStringLiteral("2");
}
