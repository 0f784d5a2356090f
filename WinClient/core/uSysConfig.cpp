#include "uSysConfig.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uResultCode.h"
#include "uSeams.h"
#include "uServerConfig.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include <QDebug>
#include <algorithm>
#include <array>

bool SysConfigCache[301] = {};
int UseVocation = 0;
double MinDecimalUnit = 0.00001;
int BillRasureMode = 0;
int PosMode = 0;
QString PosName;
bool PosSimpleMode = false;
QString DefaultCarMasterID;
std::function<QString()> LoginDateTextProc;

namespace {

constexpr int kMaxItem = 300;
constexpr int kMaxDecimals = 8;

// A named setting as text; a missing setting or a failed call reads as empty.
QString settingText(const QString& name)
{
    QVariant v = QString();
    GetServerConfig(name, QString(), v);
    return v.isNull() ? QString() : v.toString();
}

int settingInt(const QString& name) { return StrToIntDef0(settingText(name)); }
bool settingTrue(const QString& name) { return settingText(name) == QLatin1String("True"); }

// "0." followed by n zeros ("0." for none).
QString decimalFormat(int n) { return QStringLiteral("0.") + QString(n, QLatin1Char('0')); }

// Reads the item table; false (nothing changed) when the server refused or the fetch failed.
bool loadItems()
{
    TDataModule1* dm = DataModule1;
    int result = -1;
    // A call that raised has closed the connection (the next call reconnects): no code to show.
    if (!dm->TryCall(disp::OpenBasicQuery, GetOperatorID(), GetCompanyID(), QStringLiteral("AAAAAFQ Order By [Order]"), Var(result)))
        return false;
    if (!CheckResultCode(result))
        return false;
    TClientDataSet ds;
    ds.RemoteServer = dm->ComConnect;
    ds.ProviderName = QStringLiteral("BasicProvider");
    if (!dm->TryOpen(&ds))
        return false;
    // Items without a row are off: a set switched to lacks the items of the one before.
    std::array<bool, kMaxItem + 1> items{};
    try {
        for (ds.First(); !ds.Eof(); ds.Next()) {
            const int n = ds.FieldByName(QStringLiteral("Order"))->AsInteger();
            if (n >= 1 && n <= kMaxItem)
                items[size_t(n)] = ds.FieldByName(QStringLiteral("STATS"))->AsInteger() == 1;
        }
    } catch (const EDatabaseError& e) {
        qWarning().noquote() << "configuration items:" << e.Text;
        return false;
    }
    std::copy(items.begin(), items.end(), std::begin(SysConfigCache));
    return true;
}

// The first session of a new account set takes its industry from the installation's choice.
void firstUse()
{
    if (settingInt(QStringLiteral("FirstTimeUse")) != 0)
        return;
    const QString vocation = ReadSetupOptionIni(QStringLiteral("SelectVocation"), QString(), QStringLiteral("Setup")).trimmed();
    if (vocation == u"电脑行业" || vocation == u"通讯器材")
        SetServerConfig(QStringLiteral("UseVocation"), 1, QString());
    else if (vocation == u"建材行业")
        SetServerConfig(QStringLiteral("UseVocation"), 2, QString());
    SetServerConfig(QStringLiteral("FirstTimeUse"), QStringLiteral("1"), QString());
}

void loadDecimals()
{
    struct Kind
    {
        const char* setting;
        int* decimals;
        QString* format;
    };
    const Kind kinds[] = {
        {"Qty_CustomDecimal", &QtyDecimals, &QtyFormat},
        {"Pri_CustomDecimal", &PriceDecimals, &PriceFormat},
        {"Sum_CustomDecimal", &SumDecimals, &SumFormat},
        {"Dis_CustomDecimal", &DiscountDecimals, &DiscountFormat},
        {"Tax_CustomDecimal", &TaxDecimals, &TaxFormat},
    };
    int largest = 0;
    for (int i = 0; i < 5; ++i) {
        const int n = settingInt(QString::fromLatin1(kinds[i].setting));
        if (n >= 0 && n <= kMaxDecimals) {
            *kinds[i].decimals = n;
            *kinds[i].format = decimalFormat(n);
        }
        if (i < 3)
            largest = std::max(largest, *kinds[i].decimals);
    }
    // One more decimal than the finest of quantity, price and amount; at least one.
    MinDecimalUnit = (decimalFormat(largest) + QLatin1Char('1')).toDouble();
}

} // namespace

bool GetSysConfig(int Item)
{
    return unsigned(Item) - 1u < unsigned(kMaxItem) && SysConfigCache[Item];
}

void InstallServerHelpers()
{
    SaveWorkLogProc = [](const QString& module, const QString& action, const QString& detail) {
        QString computer, ip;
        GetLocalComputerName(computer);
        GetLocalIP(ip);
        const QString date = LoginDateTextProc ? LoginDateTextProc() : seam::now().date().toString(QStringLiteral("yyyy-MM-dd"));
        int result = -1;
        if (!DataModule1)
            return result;
        // A log entry the server did not take is noted, and the user's action goes on.
        if (!DataModule1->TryCall(disp::SaveWorkLog, GetOperatorID(), GetCompanyID(), QStringLiteral("I"), computer, ip, date, module, action,
                                  detail, QString(), QString(), Var(result)))
            return -1;
        return result;
    };
    GetServerInfoProc = [](int kind) {
        QVariant value = QString();
        if (!DataModule1 || !DataModule1->TryCall(disp::GetServerInfo, kind, Var(value)))
            return QString();
        return value.toString();
    };
}

void LoadSystemConfig()
{
    if (!DataModule1)
        return;
    InstallServerHelpers();
    if (!loadItems())
        return;
    firstUse();
    UseVocation = settingInt(QStringLiteral("UseVocation"));
    loadDecimals();
    FixQtyDecimal = settingTrue(QStringLiteral("Fix_Qty_Decimal"));
    FixPriceDecimal = settingTrue(QStringLiteral("Fix_Pri_Decimal"));
    FixSumDecimal = settingTrue(QStringLiteral("Fix_Sum_Decimal"));
    BillRasureMode = settingInt(QStringLiteral("BillRasureMode"));
    PosMode = settingInt(QStringLiteral("PosMode"));
    PosName = settingText(QStringLiteral("PosName"));
    PosSimpleMode = settingTrue(QStringLiteral("PosSimpleMode"));
    DefaultCarMasterID = settingText(QStringLiteral("RZ_Default_CarMaster_ID"));
    WorkLogEnabled = GetSysConfig(95);
    LoadCompanyIdentity();
}
