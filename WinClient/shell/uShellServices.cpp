#include "uShellServices.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uShowMsg.h"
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
    QVariant value = Default;
    if (!DataModule1 || !DataModule1->ComConnect->Connected())
        return Default;
    if (!DataModule1->TryCall(disp::GetConfigValue, Name, Var(value)))
        return Default;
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
    if (!DataModule1)
        return false;
    if (Module < 0)
        return true;
    if (DataModule1->OperatorID == QLatin1String("00000"))
        return true;
    if (Module == 0)
        return false;
    const int pos = Module * 7 + Operation;
    const QString& limit = DataModule1->LimitString;
    return pos >= 1 && limit.size() >= pos && limit.at(pos - 1) == QLatin1Char('1');
}

bool CheckRight(int Module, int Operation, bool ShowMessage)
{
    if (HasRight(Module, Operation))
        return true;
    if (ShowMessage)
        ShowMsg(QStringLiteral("提示"),
                Module == 0 ? QStringLiteral("此项功能只有超级用户才能使用！") : QStringLiteral("您没有使用此项功能的权限！"),
                QStringLiteral("myok"), QString(), QStringLiteral("info"));
    return false;
}

void LoadCompanyIdentity()
{
    QString name = ServerConfig(QStringLiteral("CompanyName"), QString());
    if (name.isEmpty() && OpenQuery(QStringLiteral("SELECT LongName FROM AAAAACD WHERE IsHeadQuarter = 1 ORDER BY SelfID"))) {
        TClientDataSet* ds = DataModule1->QueryDataSet;
        ds->First();
        if (!ds->Eof())
            name = ds->FieldByName(QStringLiteral("LongName"))->AsString();
        ds->Close();
    }
    g_companyName = name;
    if (DataModule1)
        DataModule1->CompanyName = name;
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
