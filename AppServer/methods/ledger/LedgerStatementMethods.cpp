// The fiscal calendar and the statements of the ledger: thin adapters over engine/ledger/LedgerStatements.
#include "LedgerStatements.h"
#include "MethodRegistry.h"
#include "Packet.h"
#include "args/MethodArgs.h"

namespace tarvo {
namespace {

// A fiscal year sent as a number, or as a text that may be none (0).
int yearArgument(MethodCall& c, int position)
{
    bool ok = false;
    const int year = c.args.value(position).toString().trimmed().toInt(&ok);
    return ok ? year : 0;
}

// AccountPeriod (OperatorID, CompanyID, Period, StartDate, EndDate, Action, var Result).
void accountPeriod(MethodCall& c)
{
    QByteArray packet;
    const int code = engine::accountPeriod(c.session.db(), int(c.integer(2)), c.text(3), c.text(4), c.text(5), &packet);
    c.session.prepare(packet);
    c.setResult(code);
}

// QueryMonthCloseList (OperatorID, CompanyID, FiscalYear, var Result).
void queryMonthCloseList(MethodCall& c)
{
    QByteArray packet;
    const int code = engine::monthCloseList(c.session.db(), yearArgument(c, 2), &packet);
    c.session.prepare(packet);
    c.setResult(code);
}

// QueryMonthBookInfo (OperatorID, CompanyID, FiscalYear): the number of rows as the call's result;
// year 0 is the current fiscal year. The monthly book's view right (458) is checked here: the
// call has no result argument for the registry's refusal.
void queryMonthBookInfo(MethodCall& c)
{
    Db& db = c.session.db();
    // As the registry decides a right: a session without a login only where none is required.
    const bool allowed = c.session.verified() ? c.session.hasRight(458, 1) : !c.session.config().requireLogin;
    if (!allowed) {
        c.session.prepare(wire::emptyPacket());
        c.ret = disp::kNoRight;
        return;
    }
    int year = yearArgument(c, 2);
    if (year <= 0)
        year = engine::fiscalYear(db);
    QByteArray packet;
    c.ret = engine::monthBookInfo(db, c.text(1), year, &packet);
    c.session.prepare(packet);
}

// QueryAccountSubjects (args::QueryAccountSubjects): the statement of a kind.
void queryAccountSubjects(MethodCall& c)
{
    namespace Q = args::QueryAccountSubjects;
    engine::SubjectStatementArgs a;
    a.company = c.text(Q::CompanyID);
    a.kind = c.text(Q::Kind);
    a.level = int(c.integer(Q::Level));
    a.fiscalYear = c.text(Q::FiscalYear);
    a.dateMode = int(c.integer(Q::DateMode));
    a.startPeriod = int(c.integer(Q::StartPeriod));
    a.endPeriod = int(c.integer(Q::EndPeriod));
    a.startText = c.text(Q::StartText);
    a.endText = c.text(Q::EndText);
    QByteArray packet;
    const int code = engine::accountSubjectStatement(c.session.db(), a, &packet);
    c.session.prepare(packet);
    c.setResult(code);
}

// QueryCashDayReport (args::QueryCashDayReport): "R" the report of the subject's children, "W"
// the company's adjustments of the subject for the period. An operator of one company adjusts
// that company's figures only.
void queryCashDayReport(MethodCall& c)
{
    namespace Q = args::QueryCashDayReport;
    Db& db = c.session.db();
    const QString mode = c.text(Q::Mode).trimmed().toUpper();
    const QString company = c.text(Q::CompanyID).trimmed();
    if (mode == QLatin1String("R")) {
        QByteArray packet;
        const int code = engine::cashDayReport(db, company, c.text(Q::AccountID), c.text(Q::StartDate), c.text(Q::EndDate),
                                               c.text(Q::RedMode), &packet);
        c.session.prepare(packet);
        return c.setResult(code);
    }
    c.session.prepare(wire::emptyPacket());
    if (mode != QLatin1String("W"))
        return c.setResult(engine::kLedgerBad);
    if (!company.isEmpty() && !mayWriteCompany(c, company))
        return c.setResult(disp::kNoRight);
    c.setResult(engine::saveCashAdjust(db, company, c.text(Q::AccountID), c.real(Q::ReceiveSumTo), c.real(Q::PayableSumTo),
                                       c.text(Q::StartDate), c.text(Q::EndDate)));
}

// QueryAccountLinks (OperatorID, CompanyID, var Result): the bill mappings, their number.
void queryAccountLinks(MethodCall& c)
{
    QByteArray packet;
    const int rows = engine::accountLinks(c.session.db(), &packet);
    c.session.prepare(packet);
    c.setResult(rows);
}

// SaveAccountLink (args::SaveAccountLink): the row's IndexID, or -1 with nothing written.
void saveAccountLink(MethodCall& c)
{
    namespace S = args::SaveAccountLink;
    const qint64 id = engine::saveAccountLink(c.session.db(), c.integer(S::IndexID), c.text(S::BillType), c.text(S::AccountID),
                                              c.text(S::CWAccountID), int(c.integer(S::Direction)));
    c.setResult(int(id));
}

// The account-subject statements are read under the view right of any of the menus that open
// them: the balance sheet and profit statement (436), the opening balance sheet (407), cash and
// bank (425), expenses (428), other income (429), fixed assets (430).
bool mayQueryAccountSubjects(MethodCall& c)
{
    for (int module : {436, 407, 425, 428, 429, 430})
        if (c.session.hasRight(module, 1))
            return true;
    return false;
}

} // namespace

void registerLedgerStatementMethods(MethodRegistry& r)
{
    // The calendar and the month-close list are read by every statement: the login is enough.
    r.add(disp::AccountPeriod, NeedsDatabase | OperatorArg | Writes, accountPeriod);
    r.add(disp::QueryMonthCloseList, NeedsDatabase | OperatorArg | FailsAsResult, queryMonthCloseList);
    r.add(disp::QueryMonthBookInfo, NeedsDatabase | OperatorArg | FailsAsResult, queryMonthBookInfo);
    r.add(disp::QueryAccountSubjects, NeedsDatabase | OperatorArg | FailsAsResult, queryAccountSubjects);
    r.requireRight(disp::QueryAccountSubjects, MethodRight{-1, 1, mayQueryAccountSubjects});
    r.add(disp::QueryCashDayReport, NeedsDatabase | OperatorArg | Writes, queryCashDayReport);
    r.requireRight(disp::QueryCashDayReport, 442, 1);
    r.add(disp::QueryAccountLinks, NeedsDatabase | OperatorArg | FailsAsResult, queryAccountLinks);
    r.requireRight(disp::QueryAccountLinks, 579, 1);
    r.add(disp::SaveAccountLink, NeedsDatabase | OperatorArg | Writes, saveAccountLink);
    r.requireRight(disp::SaveAccountLink, 579, 1);
}

} // namespace tarvo
