#include "uAdminInstall.h"
#include "uAccountSetForms.h"
#include "uDataBackup.h"
#include "uDatabaseAutoBackup.h"
#include "uEditModifyPassWord.h"
#include "uEntryProcs.h"
#include "uFactorySetup.h"
#include "uPeriodEnd.h"
#include "uQueryExeSQLDebug.h"
#include "uSystemWorkLog.h"

namespace {

QVariant arg(const QVariantList& a, int i)
{
    return i < a.size() ? a.at(i) : QVariant();
}

template<class F>
void entry(const char* name, F f)
{
    SetEntryProc(QString::fromLatin1(name), [f](const QVariantList& a) {
        f(a);
        return QVariant();
    });
}

} // namespace

void InstallAdmin()
{
    SetEntryProc(QStringLiteral("TfrmEditModifyPassWord"), [](const QVariantList&) { return QVariant(ShowModifyPassword()); });
    SetEntryProc(QStringLiteral("ShowModifyPassword"), [](const QVariantList&) { return QVariant(ShowModifyPassword()); });
    entry("ShowCreateDataBase", [](const QVariantList&) { ShowCreateDataBase(); });
    entry("ShowDeleteDataBase", [](const QVariantList& a) { ShowDeleteDataBase(arg(a, 0).toInt(), arg(a, 1).toString()); });
    SetEntryProc(QStringLiteral("ShowDataBackup"), [](const QVariantList& a) { return QVariant(ShowDataBackup(arg(a, 0).toString())); });
    SetEntryProc(QStringLiteral("RunAutoBackup"), [](const QVariantList&) { return QVariant(RunAutoBackup()); });
    SetEntryProc(QStringLiteral("RunScheduledAutoBackup"), [](const QVariantList&) { return QVariant(RunScheduledAutoBackup()); });
    entry("ShowMonthClose", [](const QVariantList&) { ShowMonthClose(); });
    entry("ShowSystemYearRebuild", [](const QVariantList&) { ShowSystemYearRebuild(); });
    entry("ShowSystemReBuild", [](const QVariantList&) { ShowSystemReBuild(); });
    entry("ShowFactorySetup", [](const QVariantList&) { ShowFactorySetup(); });
    entry("CreateQueryExeSQLDebug", [](const QVariantList&) { CreateQueryExeSQLDebug(); });
    SetEntryProc(QStringLiteral("ShowSystemWorkLog"), [](const QVariantList& a) {
        const int module = arg(a, 0).isValid() ? arg(a, 0).toInt() : 568;
        return QVariant(ShowSystemWorkLog(module, arg(a, 1).toString()));
    });
}
