/*
 * Answers the shell's questions about the open session by forwarding to the shared identity and
 * settings units and, through DataModule1, to the server. Where the data module or a needed
 * connection is absent, callers get a fallback: their default, an empty string, false or the local
 * clock. LoadSystemConfig copies the company name into a variable here that CompanyName reads, so
 * the load must come first; Reset empties it together with the global values.
 */
#include "uShellServices.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uServerConfig.h"
#include "uShowMsg.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include <algorithm>

namespace shellsvc {
namespace {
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

// The leading :: selects the global loader; without it this function would call itself endlessly.
void LoadSystemConfig()
{
    ::LoadSystemConfig();
    g_companyName = DataModule1 ? DataModule1->CompanyName : QString();
}

bool SysConfig(int Item) { return GetSysConfig(Item); }
QString PosName() { return ::PosName; }
bool UseVocation() { return ::UseVocation == 1; }

bool HasRight(int Module, int Operation)
{
    return DataModule1 && ::CheckRight(Module, Operation, false);
}

bool CheckRight(int Module, int Operation, bool ShowMessage)
{
    return DataModule1 && ::CheckRight(Module, Operation, ShowMessage);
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
    // Starts at -1 so that a call which leaves the result untouched is not taken for success,
    // which is 0.
    int result = -1;
    if (DataModule1 && DataModule1->TryCall(disp::GetConstant, DataModule1->OperatorID, DataModule1->CompanyID, Name, Var(value), Var(result))
        && result == 0)
        return value;
    return QString();
}

void Reset()
{
    std::fill(std::begin(SysConfigCache), std::end(SysConfigCache), false);
    ::PosName.clear();
    ::UseVocation = 0;
    g_companyName.clear();
}

} // namespace shellsvc
