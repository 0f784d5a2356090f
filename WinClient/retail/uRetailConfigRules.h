#pragma once
// The retail configuration without widgets: every value of the dialog, where it is stored, how it
// loads (reporting what could not be read) and saves (naming what could not be written), the
// field rules of the weighing page, and the permission passwords, kept only as salted hashes.
#include <QString>
#include <QStringList>

struct TRetailConfig
{
    bool Options[18] = {};                 // items 101..118
    // Defaults of a new retail bill (ids, per account set).
    QString ClientID, StockID, AccountID, BranchID;
    // Server settings.
    int SearchMode = 3, SaveOption = 0, RasureMode = 0, RasureDec = 2;
    QString RasureMaxHint = QStringLiteral("1");
    // "RetailConfig".
    QString BarHead = QStringLiteral("27"), BarLength = QStringLiteral("5"), WeightLength = QStringLiteral("0"),
            TotalLength = QStringLiteral("5"), Decimals = QStringLiteral("2"), CheckLength = QStringLiteral("1");
    int BarType = 0;
    int PrinterType = 0;
    QString PrinterPort = QStringLiteral("LPT1"), SumDecimals = QStringLiteral("2"), Copies = QStringLiteral("1");
    // Device sections.
    bool NoLed = true;
    QString LedType, LedPort, LedBaud, CashBoxPort;
    int LedParity = 0;
    // Permission passwords: typed replacements (empty keeps the stored one); whether one is set.
    QString NewPricePassword, NewDiscountPassword;
    bool PricePasswordSet = false, DiscountPasswordSet = false;
};

// Reads every store; false when any read failed (Failures names them). Values not read keep their
// dialog defaults.
bool LoadRetailConfig(TRetailConfig& Config, QStringList& Failures);
// Writes every store in the dialog's order; false when any write failed (Failures names them).
bool SaveRetailConfig(const TRetailConfig& Config, QStringList& Failures);

// The weighing-page check: the first field too long is reset; its index (0 head, 1 ware code,
// 2 weight, 3 amount) or -1.
int CheckBarFields(TRetailConfig& Config);
// "取得金额" (0) and "取得数量" (1) preset the lengths.
void PresetBarType(TRetailConfig& Config, int Kind);

// Permission passwords at rest: "pbkdf2:" + iterations + ":" + salt + ":" + hash (Base64).
QString HashRightCardPassword(const QString& Plain);
// Kind 0 price, 1 discount. True only when a password is set and Entered matches it; a plain
// value stored by an older version still matches.
bool CheckRightCardPassword(int Kind, const QString& Entered);
bool RightCardPasswordSet(int Kind);
QString RightCardPasswordSetting(int Kind);

// The per-account-set section: "Retail" + the account set's database name.
QString RetailAccountSection();
