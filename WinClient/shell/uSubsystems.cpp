/*
 * Calls the subsystems' installers in one fixed sequence, unconditionally and without checking a
 * result. InstallShell shows the pattern: it fills procedure variables and named entries through
 * which other code reaches the shell, so this has to run before anything uses them.
 */
#include "uSubsystems.h"
#include "uAdminInstall.h"
#include "uBillDispatch_RZ.h"
#include "uBillsInstall.h"
#include "uBillJournalInstall.h"
#include "uControlsInstall.h"
#include "uCoreInstall.h"
#include "uFormPrintInstall.h"
#include "uFormsInstall.h"
#include "uMasterDataInstall.h"
#include "uMembersInstall.h"
#include "uOrderBillsInstall.h"
#include "uPickerInstall.h"
#include "uPricesInstall.h"
#include "uProductionInstall.h"
#include "uQueriesSalesInstall.h"
#include "uQueriesFinanceInstall.h"
#include "uQueriesStockInstall.h"
#include "uRetailInstall.h"
#include "uReportExportInstall.h"
#include "uRepairCoreInstall.h"
#include "uReportInstall.h"
#include "uServiceInstall.h"
#include "uShellInstall.h"
#include "uSellBuyInstall.h"
#include "uStockBillsInstall.h"
#include "uSysConfigInstall.h"
#include "uSysPublicInstall.h"
#include "uReportDesignerInstall.h"

void InstallSubsystems()
{
    // Order matters where two installers assign the same procedure variable, since the later
    // assignment replaces the earlier one.
    InstallCore();
    InstallControls();
    InstallSysPublic();
    InstallForms();
    InstallPicker();
    InstallSysConfig();
    InstallRetail();
    InstallReport();
    InstallReportExportForms();
    // Needs no main window yet: the handlers it stores look up frmMainWindow when they are called.
    InstallShell();
    InstallBills();
    InstallMasterData();
    InstallPrices();
    InstallProduction();
    InstallService();
    InstallFormPrint();
    InstallReportDesigner();
    InstallSellBuy();
    InstallBillsStock();
    InstallRepairCore();
    InstallRepairBills();
    InstallAdmin();
    InstallBillJournal();
    InstallOrderBills();
    InstallMembers();
    InstallQueriesStock();
    InstallQueriesSales();
    InstallQueriesFinance();
}
