#include "uLedgerStatementsInstall.h"
#include "uEntryProcs.h"
#include "uQueryAccountSubject.h"
#include "uQueryCashDateReport.h"
#include "uQueryDeptMatrix.h"
#include "uQueryFinancePortSetup.h"
#include "uQueryMonthAccountBookInfo.h"

void InstallLedgerStatementEntries()
{
    // (Module, Kind, filter): the menus pass the module and the statement's letter.
    SetEntryProc(QStringLiteral("ShowQueryAccountSubject"), [](const QVariantList& a) {
        const QString kind = a.value(1).toString().trimmed().toUpper();
        ShowQueryAccountSubject(a.value(0, 436).toInt(), kind.isEmpty() ? QLatin1Char('A') : kind.at(0));
        return QVariant();
    });
    // (Module, unused text).
    SetEntryProc(QStringLiteral("ShowQueryCashDateReport"), [](const QVariantList& a) {
        ShowQueryCashDateReport(a.value(0, 442).toInt(), a.value(1).toString());
        return QVariant();
    });
    // (Module, FilterValue): the menu passes the module, a department's navigation its id.
    SetEntryProc(QStringLiteral("ShowQueryDepartmentFareDetail"), [](const QVariantList& a) {
        ShowQueryDepartmentFareDetail(a.value(0, 452).toInt(), a.value(1).isNull() ? QString() : a.value(1).toString());
        return QVariant();
    });
    SetEntryProc(QStringLiteral("ShowQueryMonthAccountBookInfo"), [](const QVariantList&) {
        ShowQueryMonthAccountBookInfo();
        return QVariant();
    });
    // (IncomeID, OutlayID, Caption, CompanyID).
    SetEntryProc(QStringLiteral("ShowQueryDeptManageList"), [](const QVariantList& a) {
        ShowQueryDeptManageList(a.value(0).toString(), a.value(1).toString(), a.value(2).toString(), a.value(3).toString());
        return QVariant();
    });
    // (Mode letter): the menu passes "B".
    SetEntryProc(QStringLiteral("ShowQueryFinancePortSetup"), [](const QVariantList& a) {
        ShowQueryFinancePortSetup(a.value(0).toString().trimmed());
        return QVariant();
    });
    // (Module): what the list's opening answers, 0 without the finance package.
    SetEntryProc(QStringLiteral("ShowAccountLinkOpposite"), [](const QVariantList& a) {
        return QVariant(ShowAccountLinkOpposite(a.value(0, 579).toInt()));
    });
}
