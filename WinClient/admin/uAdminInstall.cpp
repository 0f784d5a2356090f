/*
 * Registers the administration functions under text names, so that other code can start them
 * without including their headers. InstallAdmin stores one lambda per name; each unpacks a
 * QVariantList by position and calls the real function. Entries with a result wrap it in a
 * QVariant, the others return an invalid one. The names and the argument positions are the
 * contract with the callers, and the compiler checks neither.
 */
#include "uAdminInstall.h"
#include "uAccountSetForms.h"
#include "uDataBackup.h"
#include "uDataBaseUpdate.h"
#include "uDatabaseAutoBackup.h"
#include "uBasicInfoRight.h"
#include "uEditCheckLoginUser.h"
#include "uEditCustomSetup.h"
#include "uEditModifyPassWord.h"
#include "uEditSkinSetup.h"
#include "uEntryProcs.h"
#include "uFactorySetup.h"
#include "uPeriodEnd.h"
#include "uQueryExeSQLDebug.h"
#include "uSystemWorkLog.h"

namespace {

// A missing argument becomes an invalid QVariant, which converts to 0 or an empty string. Entries
// that need another default test isValid first.
QVariant arg(const QVariantList& a, int i)
{
    return i < a.size() ? a.at(i) : QVariant();
}

// Wraps a function without a result, since SetEntryProc is given lambdas that return a QVariant. f
// is captured by value because the stored lambda is used after this function has returned.
template<class F>
void entry(const char* name, F f)
{
    SetEntryProc(QString::fromLatin1(name), [f](const QVariantList& a) {
        f(a);
        return QVariant();
    });
}

} // namespace
#include "uLookSetupRules.h"
#include "uQueryUserLimitApplyBill.h"
#include "uUserLimitQuery.h"
#include "uUserMightLimit.h"

// Names must match the callers' spelling exactly. Some functions are registered under two names, a
// form's class name and a function name, and both entries of such a pair must be kept in step.
void InstallAdmin()
{
    SetEntryProc(QStringLiteral("TfrmEditModifyPassWord"), [](const QVariantList&) { return QVariant(ShowModifyPassword()); });
    SetEntryProc(QStringLiteral("ShowModifyPassword"), [](const QVariantList&) { return QVariant(ShowModifyPassword()); });
    entry("ShowCreateDataBase", [](const QVariantList&) { ShowCreateDataBase(); });
    // Expects the account set's ID first and its database name second. Called without arguments it
    // would open the dialog for ID 0 and an empty name.
    entry("ShowDeleteDataBase", [](const QVariantList& a) { ShowDeleteDataBase(arg(a, 0).toInt(), arg(a, 1).toString()); });
    SetEntryProc(QStringLiteral("ShowDataBackup"), [](const QVariantList& a) { return QVariant(ShowDataBackup(arg(a, 0).toString())); });
    SetEntryProc(QStringLiteral("RunAutoBackup"), [](const QVariantList&) { return QVariant(RunAutoBackup()); });
    SetEntryProc(QStringLiteral("RunScheduledAutoBackup"), [](const QVariantList&) { return QVariant(RunScheduledAutoBackup()); });
    entry("ShowMonthClose", [](const QVariantList&) { ShowMonthClose(); });
    entry("ShowSystemYearRebuild", [](const QVariantList&) { ShowSystemYearRebuild(); });
    entry("ShowSystemReBuild", [](const QVariantList&) { ShowSystemReBuild(); });
    entry("ShowSystemAverageRebuild", [](const QVariantList&) { ShowSystemAverageRebuild(); });
    // A missing argument means 1, while an explicit 0 is passed on as 0. Converting straight to
    // int would make the two look alike.
    SetEntryProc(QStringLiteral("ShowDataBaseUpdate"),
                 [](const QVariantList& a) { return QVariant(ShowDataBaseUpdate(arg(a, 0).isValid() ? arg(a, 0).toInt() : 1)); });
    entry("ShowFactorySetup", [](const QVariantList&) { ShowFactorySetup(); });
    entry("CreateQueryExeSQLDebug", [](const QVariantList&) { CreateQueryExeSQLDebug(); });
    SetEntryProc(QStringLiteral("ShowSystemWorkLog"), [](const QVariantList& a) {
        // Module 568 is the default when the caller names none. The second argument may be left
        // out as well and is then an empty string.
        const int module = arg(a, 0).isValid() ? arg(a, 0).toInt() : 568;
        return QVariant(ShowSystemWorkLog(module, arg(a, 1).toString()));
    });
    // Users, rights and right applications.
    SetEntryProc(QStringLiteral("ShowUserLimitQuery"), [](const QVariantList&) {
        ShowUserLimitQuery();
        return QVariant();
    });
    // Also returns what ChangeOperator answers, so a caller can react to the outcome under either
    // name.
    SetEntryProc(QStringLiteral("TfrmEditCheckLoginUser"), [](const QVariantList&) { return QVariant(ChangeOperator()); });
    SetEntryProc(QStringLiteral("ChangeOperator"), [](const QVariantList&) { return QVariant(ChangeOperator()); });
    // (ApplyID, Mode, ApplyDate, Rights, AuditState, AuditMemo, AuditorName, AuditorID, ApplyMemo,
    // ApplicantName, ApplicantID)
    SetEntryProc(QStringLiteral("EditRightApplication"), [](const QVariantList& a) {
        return QVariant(EditRightApplication(a.value(0).toInt(), a.value(1).toInt(), a.value(2).toString(), a.value(3).toString(),
                                             a.value(4).toString(), a.value(5).toString(), a.value(6).toString(), a.value(7).toString(),
                                             a.value(8).toString(), a.value(9).toString(), a.value(10).toString()));
    });
    // Arguments from the caller are ignored; the list always opens with 589 and an empty text.
    SetEntryProc(QStringLiteral("TfrmQueryUserLimitApplyBill"), [](const QVariantList&) {
        ShowRightApplications(589, QString());
        return QVariant();
    });
    SetEntryProc(QStringLiteral("TfrmBasicInfoRight"), [](const QVariantList&) {
        ShowBasicInfoRight();
        return QVariant();
    });
    // Look, title and navigation of this computer.
    SetEntryProc(QStringLiteral("TfrmEditSkinSetup"), [](const QVariantList&) {
        ShowSkinSetup();
        return QVariant();
    });
    SetEntryProc(QStringLiteral("TfrmEditCustomSoftTitle"), [](const QVariantList&) {
        ShowCustomSoftTitle();
        return QVariant();
    });
    SetEntryProc(QStringLiteral("TfrmEditCustomNavigate"), [](const QVariantList&) {
        ShowCustomNavigate();
        return QVariant();
    });
    // Hands out a text and opens nothing, so callers can show the same wording without a link to
    // this subsystem.
    SetEntryProc(QStringLiteral("GetNotAvailableText"), [](const QVariantList&) { return QVariant(NotAvailableText); });
}
