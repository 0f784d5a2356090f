#include "uQueriesFinanceInstall.h"
#include "uBaseQueryForm.h"
#include "uBill_SellBuy.h"
#include "uConvertSpaceTax.h"
#include "uEditAccountYearAnalyse.h"
#include "uEntryProcs.h"
#include "uPartnerBalanceInstall.h"
#include "uLedgerStatementsInstall.h"
#include "uQueryBalanceAccordBill.h"
#include "uBusinessStatsInstall.h"
#include "uQueryComeAndGoAnaly.h"
#include "uQueryFareCourse.h"
#include "uQueryGatheringProc.h"
#include "uQueryComeAndGoClientCollate.h"
#include "uEditSalaryProjectDefine.h"
#include "uQueryBaseSalarySet.h"
#include "uQueryDetailAccountBook.h"
#include "uQueryNoMakeInvoice.h"
#include "uQueryPersonalSalaryInput.h"
#include "uQuerySalaryPrint.h"
#include "uQuerySelBillOverDateReceive.h"

namespace {
QString text(const QVariantList& a, int i)
{
    return a.value(i).isNull() ? QString() : a.value(i).toString();
}
} // namespace

void InstallQueriesFinance()
{
    InstallPartnerBalanceForms();
    InstallLedgerStatementEntries();
    ShowQueryDetailAccountBookProc = ShowQueryDetailAccountBook;
    // (Module, Kind, Mode, AccountID, WareID, ClientID, StaffID, StoreID, DeptID, ExtraID,
    // PeriodText, PositionID, CompanyID).
    SetEntryProc(QStringLiteral("ShowQueryDetailAccountBook"), [](const QVariantList& a) {
        const QString kind = text(a, 1);
        ShowQueryDetailAccountBook(a.value(0).toInt(), kind.isEmpty() ? QLatin1Char('K') : kind.at(0), a.value(2).toInt(), text(a, 3),
                                   text(a, 4), text(a, 5), text(a, 6), text(a, 7), text(a, 8), text(a, 9), text(a, 10), text(a, 11),
                                   text(a, 12));
        return QVariant();
    });
    // (Module, ClientID, CompanyID, FilterValue): the menu passes no partner.
    SetEntryProc(QStringLiteral("ShowQueryComeAndGoClientCollate"), [](const QVariantList& a) {
        ShowQueryComeAndGoClientCollate(a.value(0, 437).toInt(), text(a, 1), text(a, 2), text(a, 3));
        return QVariant();
    });
    // The bill forms' golden-tax export and collection history, the journal's stored-bill export.
    ExportSpaceTaxBillProc = ExportSpaceTaxBill;
    ExportSpaceTaxBillsProc = ExportSpaceTaxBills;
    ShowQueryGatheringProcProc = [](int Mode, int BillID, bool ColumnSizing) { ShowQueryGatheringProc(Mode, BillID, ColumnSizing); };
    // (Module, ClientID, StaffID, SettleMode, UnfinishedMode, FilterValue): the menu passes no
    // partner or staff member, the list mode and "unfinished only" unticked.
    SetEntryProc(QStringLiteral("ShowQueryBalanceAccordBill"), [](const QVariantList& a) {
        return QVariant(ShowQueryBalanceAccordBill(a.value(0, 539).toInt(), text(a, 1), text(a, 2), a.value(3).toInt(),
                                                   a.value(4).isNull() ? 2 : a.value(4).toInt(), text(a, 5)));
    });
    // ('R' receivables; any other letter the payables).
    SetEntryProc(QStringLiteral("ShowAccountYearAnalyse"), [](const QVariantList& a) {
        const QString kind = text(a, 0).trimmed().toUpper();
        ShowAccountYearAnalyse(kind.isEmpty() ? QLatin1Char('R') : kind.at(0));
        return QVariant();
    });
    // (Module, FilterValue): the menu passes no partner, a bill's linked query its partner.
    SetEntryProc(QStringLiteral("ShowQueryComeAndGoAnaly"), [](const QVariantList& a) {
        ShowQueryComeAndGoAnaly(a.value(0, 437).toInt(), text(a, 1));
        return QVariant();
    });
    // (module 451 or 493, mode "S" receivables or "B" payables, filter value).
    SetEntryProc(QStringLiteral("ShowQuerySelBillOverDateReceive"), [](const QVariantList& a) {
        const QString mode = a.value(1).toString().trimmed().toUpper();
        ShowQuerySelBillOverDateReceive(a.value(0, 451).toInt(), mode == QLatin1String("B") ? mode : QStringLiteral("S"),
                                        a.value(2).isNull() ? QString() : a.value(2).toString());
        return QVariant();
    });
    // The salary books: the items and formulas, the monthly entry (555), the slips and tables
    // (468, kind 1 … 3), the staff structure (468) and the base salaries (559).
    SetEntryProc(QStringLiteral("ShowSalaryProjectDefine"), [](const QVariantList&) { return QVariant(ShowSalaryProjectDefine()); });
    SetEntryProc(QStringLiteral("ShowQueryPersonalSalaryInput"),
                 [](const QVariantList& a) { return QVariant(ShowQueryPersonalSalaryInput(a.value(0, 555).toInt())); });
    SetEntryProc(QStringLiteral("ShowQuerySalaryPrint"),
                 [](const QVariantList& a) { return QVariant(ShowQuerySalaryPrint(a.value(0, 468).toInt(), a.value(1, 1).toInt())); });
    SetEntryProc(QStringLiteral("ShowQueryPersonalFrameAnalysis"),
                 [](const QVariantList& a) { return QVariant(ShowQueryPersonalFrameAnalysis(a.value(0, 468).toInt(), text(a, 1))); });
    SetEntryProc(QStringLiteral("ShowQueryBaseSalarySet"),
                 [](const QVariantList& a) { return QVariant(ShowQueryBaseSalarySet(a.value(0, 559).toInt())); });
    InstallBusinessStats();
}
