#include "uShellServices.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uServerConfig.h"
#include "uShowMsg.h"
#include "uSysIdentity.h"
#include <array>

namespace shellsvc {
namespace {
std::array<bool, 301> g_config{};
QString g_posName;
bool g_useVocation = false;
QString g_companyName;
} // namespace

QString ServerConfig(const QString& Name, const QString& Default)
{
    if (!DataModule1 || !DataModule1->ComConnect->Connected())
        return Default;
    QVariant value = Default;
    GetServerConfig(Name, Default, value);
    return value.isNull() ? Default : value.toString();
}

bool OpenQuery(const QString& Sql)
{
    if (!DataModule1)
        return false;
    int result = -1;
    if (!DataModule1->TryCall(disp::ExecSQL, Sql, Var(result)) || result < 0)
        return false;
    return DataModule1->TryOpen(DataModule1->QueryDataSet);
}

void LoadSystemConfig()
{
    g_config.fill(false);
    if (OpenQuery(QStringLiteral("SELECT [Order], STATS FROM AAAAAFQ"))) {
        TClientDataSet* ds = DataModule1->QueryDataSet;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const int n = ds->FieldByName(QStringLiteral("Order"))->AsInteger();
            if (n > 0 && n <= 300)
                g_config[size_t(n)] = ds->FieldByName(QStringLiteral("STATS"))->AsInteger() == 1;
        }
        ds->Close();
    }
    g_posName = ServerConfig(QStringLiteral("PosName"), QString());
    g_useVocation = ServerConfig(QStringLiteral("UseVocation"), QStringLiteral("0")).trimmed() == QLatin1String("1");
}

bool SysConfig(int Item) { return Item > 0 && Item <= 300 && g_config[size_t(Item)]; }
void SetSysConfigForTest(int Item, bool On)
{
    if (Item > 0 && Item <= 300)
        g_config[size_t(Item)] = On;
}
QString PosName() { return g_posName; }
bool UseVocation() { return g_useVocation; }

bool HasRight(int Module, int Operation)
{
    return DataModule1 && ::CheckRight(Module, Operation, false);
}

bool CheckRight(int Module, int Operation, bool ShowMessage)
{
    return DataModule1 && ::CheckRight(Module, Operation, ShowMessage);
}

void LoadCompanyIdentity()
{
    ::LoadCompanyIdentity();
    g_companyName = DataModule1 ? DataModule1->CompanyName : QString();
}

QVariant MasterDBValue(const QString& Field, const QVariant& Default)
{
    QVariant v = Default;
    if (DataModule1 && DataModule1->ComConnect->Connected())
        GetMasterDBValue(Field, Default, v);
    return v;
}

QString CompanyName() { return g_companyName; }

QDateTime ServerDateTime()
{
    QString text;
    if (DataModule1 && DataModule1->TryCall(disp::GetServerTime, Var(text)))
        return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return QDateTime::currentDateTime();
}

QString ServerConstant(const QString& Name)
{
    QString value;
    int result = -1;
    if (DataModule1 && DataModule1->TryCall(disp::GetConstant, DataModule1->OperatorID, DataModule1->CompanyID, Name, Var(value), Var(result))
        && result == 0)
        return value;
    return QString();
}

void Reset()
{
    g_config.fill(false);
    g_posName.clear();
    g_useVocation = false;
    g_companyName.clear();
}

} // namespace shellsvc
