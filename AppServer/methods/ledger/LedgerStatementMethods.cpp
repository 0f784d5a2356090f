// The fiscal calendar and the statements of the ledger: thin adapters over engine/ledger/LedgerStatements.
#include "LedgerStatements.h"
#include "MethodRegistry.h"
#include "Packet.h"
#include "args/MethodArgs.h"
#include <QDate>
#include <QHash>

namespace tarvo {
namespace {

constexpr int kCalendarRight = 458;   // the monthly books and their calendar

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

// Who may change the fiscal calendar: its reader anyone; the monthly books' owner (458) any
// period; anyone else only the calendar month the period lookup makes while the fiscal year has
// no such period yet (period m of the fiscal year, its first to its last day).
bool mayWriteAccountPeriod(MethodCall& c)
{
    const QString act = c.text(5).trimmed().toUpper();
    if (act != QLatin1String("I") && act != QLatin1String("U"))
        return true;
    if (c.session.hasRight(kCalendarRight, 1))
        return true;
    const int period = int(c.integer(2));
    if (act != QLatin1String("I") || period < 1 || period > 12)
        return false;
    const QDate first(engine::fiscalYear(c.session.db()), period, 1);
    return c.text(3).trimmed() == first.toString(QStringLiteral("yyyy-MM-dd"))
           && c.text(4).trimmed() == first.addMonths(1).addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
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
    const bool allowed = c.session.verified() ? c.session.hasRight(kCalendarRight, 1) : !c.session.config().requireLogin;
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

// An account-subject statement is read under the view right of the menu that opens its kind:
// the balance sheet and profit statement (A, S, T, Z: 436), the opening balance sheet (B: 407),
// cash and bank (C: 425), expenses (E: 428), other income (O: 429), fixed assets (G: 430). The
// opening forms (module 407) read the subjects of the kinds they enter openings on (C, G, Z). An
// unknown kind is the method's to answer.
bool mayQueryAccountSubjects(MethodCall& c)
{
    const QString kind = c.text(args::QueryAccountSubjects::Kind).trimmed().toUpper();
    static const QHash<QString, int> modules{{QStringLiteral("A"), 436}, {QStringLiteral("S"), 436}, {QStringLiteral("T"), 436},
                                             {QStringLiteral("Z"), 436}, {QStringLiteral("B"), 407}, {QStringLiteral("C"), 425},
                                             {QStringLiteral("E"), 428}, {QStringLiteral("O"), 429}, {QStringLiteral("G"), 430}};
    const auto it = modules.constFind(kind);
    if (it == modules.constEnd() || c.session.hasRight(*it, 1))
        return true;
    return (kind == QLatin1String("C") || kind == QLatin1String("G") || kind == QLatin1String("Z")) && c.session.hasRight(407, 1);
}

} // namespace

void registerLedgerStatementMethods(MethodRegistry& r)
{
    // The calendar and the month-close list are read by every statement: the login is enough to
    // read; changing the calendar is mayWriteAccountPeriod's.
    r.add(disp::AccountPeriod, NeedsDatabase | OperatorArg | Writes, accountPeriod);
    r.requireRight(disp::AccountPeriod, MethodRight{kCalendarRight, 1, mayWriteAccountPeriod});
    r.add(disp::QueryMonthCloseList, NeedsDatabase | OperatorArg | FailsAsResult, queryMonthCloseList);
    r.openToAll(disp::QueryMonthCloseList, "the month-close list every statement's month dialog reads");
    r.add(disp::QueryMonthBookInfo, NeedsDatabase | OperatorArg | FailsAsResult, queryMonthBookInfo);
    r.openToAll(disp::QueryMonthBookInfo, "checks right 458 itself: it has no result argument for the registry's refusal");
    r.add(disp::QueryAccountSubjects, NeedsDatabase | OperatorArg | FailsAsResult, queryAccountSubjects);
    r.companyArgument(disp::QueryAccountSubjects, 1, CompanyUse::Read);
    r.requireRight(disp::QueryAccountSubjects, MethodRight{-1, 1, mayQueryAccountSubjects});
    r.add(disp::QueryCashDayReport, NeedsDatabase | OperatorArg | Writes, queryCashDayReport);
    r.requireRight(disp::QueryCashDayReport, 442, 1);
    r.add(disp::QueryAccountLinks, NeedsDatabase | OperatorArg | FailsAsResult, queryAccountLinks);
    r.requireRight(disp::QueryAccountLinks, 579, 1);
    r.add(disp::SaveAccountLink, NeedsDatabase | OperatorArg | Writes, saveAccountLink);
    r.requireRight(disp::SaveAccountLink, 579, 1);
}

} // namespace tarvo
