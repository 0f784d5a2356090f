// The finance queries' read side: the detailed account book (1107) and the trading-partner
// statement's lines (1141), thin adapters over the engine's AccountBooks.
#include "AccountBooks.h"
#include "PartnerFigures.h"
#include "OperatorRights.h"
#include "QueryShared.h"
#include "args/MethodArgs.h"

namespace tarvo {
namespace {

// QueryDetailAccountBook (OperatorID, CompanyID, Kind, Mode, AccountID, WareID, ClientID, StaffID,
// StoreID, PositionID, DeptID, ExtraID, PeriodText, DateFrom, DateTo, var Result): the book's rows
// in reading order. ExtraID and PeriodText are taken and unused: the dates decide. -1 with no
// rows for an unknown kind or mode, a date not YYYY-MM-DD or an id that is none.
void queryDetailAccountBook(MethodCall& c)
{
    namespace A = args::QueryDetailAccountBook;
    engine::BookFilter f;
    f.company = c.text(A::CompanyID).trimmed();
    f.kind = c.text(A::Kind).trimmed();
    bool modeOk = false;
    const QString mode = c.text(A::Mode).trimmed();
    f.mode = mode.isEmpty() ? 0 : mode.toInt(&modeOk);
    if (!mode.isEmpty() && !modeOk)
        return queries::refuse(c);
    f.account = c.text(A::AccountID).trimmed();
    f.ware = c.text(A::WareID).trimmed();
    f.client = c.text(A::ClientID).trimmed();
    f.staff = c.text(A::StaffID).trimmed();
    f.store = c.text(A::StoreID).trimmed();
    f.position = c.text(A::PositionID).trimmed();
    f.dept = c.text(A::DeptID).trimmed();
    c.text(A::ExtraID);
    c.text(A::PeriodText);
    f.from = c.text(A::DateFrom).trimmed();
    f.to = c.text(A::DateTo).trimmed();
    if (!queries::isDateText(f.from) || !queries::isDateText(f.to))
        return queries::refuse(c);
    for (const QString& id : {f.company, f.account, f.ware, f.client, f.staff, f.store, f.position, f.dept})
        if (!queries::isIdOrAll(id))
            return queries::refuse(c);
    // Right 529: costs. Without it the movements' values are not sent.
    f.seesCosts = engine::operatorHasRight(c.session.db(), actingOperator(c), 529, 1);
    engine::BookQuery q;
    if (!engine::detailBookQuery(c.session.db(), f, &q))
        return queries::refuse(c);
    queries::mapWholeTables(c.session.db());
    queries::prepareRows(c, std::make_unique<RowStream>(c.session.db().statement(q.sql, q.binds)));
    c.setResult(0);
}

// QueryUninvoicedBills (OperatorID, CompanyID, ClientID, DateFrom, DateTo, Filter, var Result):
// the statement's lines ("00000" or "%": every partner). -1 with no rows for an unknown filter,
// a date not YYYY-MM-DD or a partner that is no id.
void queryUninvoicedBills(MethodCall& c)
{
    namespace A = args::QueryUninvoicedBills;
    const QString company = c.text(A::CompanyID).trimmed(), client = c.text(A::ClientID).trimmed();
    const QString from = c.text(A::DateFrom).trimmed(), to = c.text(A::DateTo).trimmed();
    if (!queries::isDateText(from) || !queries::isDateText(to) || !queries::isIdOrAll(client) || !queries::isIdOrAll(company))
        return queries::refuse(c);
    engine::BookQuery q;
    if (!engine::statementQuery(company, client, from, to, c.text(A::Filter), &q))
        return queries::refuse(c);
    queries::mapWholeTables(c.session.db());
    queries::prepareRows(c, std::make_unique<RowStream>(c.session.db().statement(q.sql, q.binds)));
    c.setResult(0);
}

// QueryPartnerAnalysis (OperatorID, CompanyID, DateFrom, DateTo, var Result): every leaf
// partner's figures of the period; -1 with no rows for a date that is no day or a company that is
// no id.
void queryPartnerAnalysis(MethodCall& c)
{
    const QString company = c.text(1).trimmed();
    QByteArray packet;
    int rows = 0;
    if (!queries::isIdOrAll(company) || !engine::partnerAnalysis(c.session.db(), company, c.text(2), c.text(3), &packet, &rows))
        return queries::refuse(c);
    c.session.prepare(packet);
    c.setResult(0);
}

// QueryClientBalances (OperatorID, CompanyID, var Result): the partner tree with its balances in
// the company (blank: every company).
void queryClientBalances(MethodCall& c)
{
    const QString company = c.text(1).trimmed();
    if (!queries::isIdOrAll(company))
        return queries::refuse(c);
    int rows = 0;
    queries::prepareRows(c, engine::clientBalances(c.session.db(), company, &rows));
    c.setResult(0);
}

// QueryAgeingAmounts (OperatorID, CompanyID, StartDate, EndDate, PartnerIndexIDs, IsReceivable,
// var Result): one row per listed partner of what stands open from the bills of the interval (or
// of the opening balance for empty dates); -1 with no rows for a bad list or date.
void queryAgeingAmounts(MethodCall& c)
{
    const QString company = c.text(1).trimmed();
    QByteArray packet;
    if (!queries::isIdOrAll(company)
        || engine::ageingAmounts(c.session.db(), company, c.text(2), c.text(3), c.text(4), c.integer(5) == 1, &packet) < 0)
        return queries::refuse(c);
    c.session.prepare(packet);
    c.setResult(0);
}

// The partner balances are read by the four menus that show them.
bool mayQueryClientBalances(MethodCall& c)
{
    for (const int module : {438, 407, 470, 471})
        if (c.session.hasRight(module, 1))
            return true;
    return false;
}

} // namespace

void registerFinanceBookMethods(MethodRegistry& r)
{
    const unsigned f = NeedsDatabase | OperatorArg | FailsAsResult;
    r.add(disp::QueryDetailAccountBook, f, queryDetailAccountBook);
    r.companyArgument(disp::QueryDetailAccountBook, 1, CompanyUse::Read);
    r.add(disp::QueryUninvoicedBills, f, queryUninvoicedBills);
    r.companyArgument(disp::QueryUninvoicedBills, 1, CompanyUse::Read);
    // The book's view right; the statement's.
    r.requireRight(disp::QueryDetailAccountBook, 496, 1);
    r.requireRight(disp::QueryUninvoicedBills, 437, 1);
    r.add(disp::QueryPartnerAnalysis, f, queryPartnerAnalysis);
    r.requireRight(disp::QueryPartnerAnalysis, 437, 1);
    r.add(disp::QueryClientBalances, f, queryClientBalances);
    r.requireRight(disp::QueryClientBalances, MethodRight{-1, 1, mayQueryClientBalances});
    r.add(disp::QueryAgeingAmounts, f, queryAgeingAmounts);
    r.requireRight(disp::QueryAgeingAmounts, 447, 1);
}

} // namespace tarvo
