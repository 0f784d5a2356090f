// The administration methods: month closes and their undo, the three year ends and the average-cost
// recalculation, the system rebuild, the repairs of the factory reset.
// Each declares its right with the registry, which refuses a call without it (-10) before it
// runs: the period ends their modules, the rebuild and the repairs the administrator alone.
#include "BasicRepair.h"
#include "CompanyScope.h"
#include "MethodRegistry.h"
#include "OperatorRights.h"
#include "PeriodClose.h"
#include "Rebuild.h"
#include "Recalculate.h"
#include "YearEnd.h"
#include "args/MethodArgs.h"

namespace tarvo {

void registerConsoleMethods(MethodRegistry& r);
void registerScriptMethods(MethodRegistry& r);
void registerLocalServerMethods(MethodRegistry& r);

// Whether the call comes from a session logged in as the administrator.
bool isAdministrator(MethodCall& c)
{
    return c.session.verified() && c.session.operatorId() == engine::kRoot;
}

namespace {

// Right modules of the period end.
constexpr int kMonthCloseModule = 524;
constexpr int kYearEndModule = 525;
constexpr int kRecalculateModule = 577;

// YearEndToDate's right depends on its date: the year end with one, the recalculation without.
bool mayEndYearToDate(MethodCall& c)
{
    const int module = c.text(4).trimmed().isEmpty() ? kRecalculateModule : kYearEndModule;
    return engine::operatorHasRight(c.session.db(), actingOperator(c), module, 1);
}

// GetMonthStart (OperatorID, CompanyID, var Date, var Result)
void getMonthStart(MethodCall& c)
{
    c.set(2, engine::monthStart(c.session.db()));
    c.setResult(0);
}

// MonthClose (OperatorID, CompanyID, MonthName, EndDate, NextStartDate, var Result)
void monthClose(MethodCall& c)
{
    c.setResult(engine::closeMonth(c.session.db(), c.text(2), c.text(3)));
}

// UndoMonthClose (var Result)
void undoMonthClose(MethodCall& c)
{
    c.setResult(engine::undoMonthClose(c.session.db()));
}

// RepairBasicData (OperatorID, CompanyID, Kind, var Count, var Result): kind 1 recounts the
// children of the ware, client and store classes, kind 2 deletes stock rows left with neither
// quantity nor value; Count tells the rows changed. The administrator's only.
void repairBasicData(MethodCall& c)
{
    Db& db = c.session.db();
    switch (c.integer(2)) {
    case 1: c.set(3, engine::repairClassCounts(db)); break;
    case 2: c.set(3, engine::deleteEmptyStockRows(db)); break;
    default: c.setResult(-1); return;
    }
    c.setResult(0);
}

// SystemRebuild (OperatorID, CompanyID, ClearOpening, ClearDrafts, ClearDeletedBasic, ClearOrders,
// ClearMemberCards, var Result): each option 1 ticked, -1 not. The administrator's only.
void systemRebuild(MethodCall& c)
{
    namespace A = args::SystemRebuild;
    engine::RebuildOptions o;
    o.clearOpening = c.integer(A::ClearOpening) == 1;
    o.clearDrafts = c.integer(A::ClearDrafts) == 1;
    o.clearOrders = c.integer(A::ClearOrders) == 1;
    o.clearMemberCards = c.integer(A::ClearMemberCards) == 1;
    c.setResult(engine::systemRebuild(c.session.db(), c.text(A::CompanyID).trimmed(), o));
}

// YearEndClose (OperatorID, CompanyID, ClearDrafts, Mode, var Result): the year end that carries
// the year into the openings and clears its bills; ClearDrafts 1 clears the drafts too.
void yearEndClose(MethodCall& c)
{
    c.setResult(engine::yearEndClose(c.session.db(), c.text(1).trimmed(), c.integer(2) == 1));
}

// YearEndKeepBills (OperatorID, CompanyID, var Result): the year end that keeps the year's bills.
void yearEndKeepBills(MethodCall& c)
{
    c.setResult(engine::yearEndKeepBills(c.session.db()));
}

// YearEndToDate (OperatorID, CompanyID, ClearDrafts, Mode, Date, var Result): with a date the year
// end that carries what lies before it into the openings; with an empty date the recalculation
// of the average costs alone. -139 when a ware is not on the moving average.
void yearEndToDate(MethodCall& c)
{
    const QString date = c.text(4).trimmed();
    const QString company = c.session.verified() && !c.session.companyId().isEmpty() ? c.session.companyId() : c.text(1).trimmed();
    const engine::BillActor who{actingOperator(c), company, c.session.key()};
    c.setResult(engine::recalculateCosts(c.session.db(), who, company, date, c.integer(2) == 1));
}

} // namespace

void registerAdminMethods(MethodRegistry& r)
{
    r.add(disp::YearEndClose, NeedsDatabase | OperatorArg | Writes, yearEndClose);
    r.add(disp::SystemRebuild, NeedsDatabase | OperatorArg | Writes, systemRebuild);
    r.add(disp::YearEndKeepBills, NeedsDatabase | OperatorArg | Writes, yearEndKeepBills);
    r.add(disp::YearEndToDate, NeedsDatabase | OperatorArg | Writes, yearEndToDate);
    registerConsoleMethods(r);
    registerScriptMethods(r);
    registerLocalServerMethods(r);
    r.add(disp::RepairBasicData, NeedsDatabase | OperatorArg | Writes, repairBasicData);
    r.add(disp::GetMonthStart, NeedsDatabase | OperatorArg, getMonthStart);
    r.openToAll(disp::GetMonthStart, "the start of the open month, which every dated form reads");
    r.add(disp::MonthClose, NeedsDatabase | OperatorArg | Writes, monthClose);
    r.add(disp::UndoMonthClose, NeedsDatabase | Writes, undoMonthClose);

    r.requireRight(disp::MonthClose, kMonthCloseModule, 1);
    r.requireRight(disp::UndoMonthClose, kMonthCloseModule, 1);
    r.requireRight(disp::YearEndClose, kYearEndModule, 1);
    r.requireRight(disp::YearEndKeepBills, kYearEndModule, 1);
    r.requireRight(disp::YearEndToDate, MethodRight{-1, 1, mayEndYearToDate});
    r.requireRight(disp::SystemRebuild, 0, 1);
    r.requireRight(disp::RepairBasicData, 0, 1);
}

} // namespace tarvo
