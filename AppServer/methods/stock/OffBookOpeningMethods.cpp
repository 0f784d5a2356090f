// The methods of the opening off-book stock (engine OffBookOpening): the list, a row removed, a
// row stored (at once under a client id, staged for this session under a grid save's mark) and
// the commit of a mark. Every change acts on the operator's own company only, the
// administrator's included.
#include "MethodRegistry.h"
#include "OffBookArgs.h"
#include "OffBookOpening.h"
#include "args/MethodArgs.h"

namespace tarvo {
namespace {

// The right module of the opening off-book stock.
constexpr int kOpeningOffBookModule = 407;
// A change of another company's rows.
constexpr int kOtherCompany = -10;

using offbookargs::keyOf;
using offbookargs::ownCompany;

// QueryOpeningOffBookStock (OperatorID, CompanyID, ClientID, var Result): the company's opening
// rows (blank or "00000": every company) of the client (blank: every client), how many.
void queryOpeningOffBookStock(MethodCall& c)
{
    const engine::SqlText q = engine::offBookOpeningRows(c.text(1).trimmed(), c.text(2).trimmed());
    int rows = 0;
    c.session.prepare(c.session.db().packet(q.text, q.binds, &rows));
    c.setResult(rows);
}

// DeleteOpeningOffBookRow (args::DeleteOpeningOffBookRow): how many rows went (0 or 1); -100 once
// the books are opened, -10 another company; -135 (when the call or its save group is kept) the
// tool store took more from the row than the opening left holds.
void deleteOpeningOffBookRow(MethodCall& c)
{
    namespace A = args::DeleteOpeningOffBookRow;
    if (!ownCompany(c, c.text(A::CompanyID)))
        return c.setResult(kOtherCompany);
    const engine::OffBookOpeningKey k = keyOf(c, A::CompanyID, A::ClientID, A::WareID, A::StockType, A::ProduceDate, A::OverdueDate,
                                              A::GermNumber, A::InspectNO, A::BlockNumber);
    const int removed = engine::deleteOffBookOpeningRow(c.session.db(), k);
    // An edit removes the row and stores the edited one in one save group: whether the opening
    // still covers the tool store's changes is known once the group's calls are in.
    if (removed > 0) {
        Db* db = &c.session.db();
        c.session.checkAtCommit([db, k] { return engine::checkOffBookOpeningCoversTools(*db, k.company, k.client, &k); });
    }
    c.setResult(removed);
}

// SaveOpeningOffBookRow (args::SaveOpeningOffBookRow): 0, or the codes of
// engine::saveOffBookOpeningRow, -10 another company.
void saveOpeningOffBookRow(MethodCall& c)
{
    namespace A = args::SaveOpeningOffBookRow;
    if (!ownCompany(c, c.text(A::CompanyID)))
        return c.setResult(kOtherCompany);
    const engine::OffBookOpeningKey k = keyOf(c, A::CompanyID, -1, A::WareID, A::StockType, A::ProduceDate, A::OverdueDate,
                                              A::GermNumber, A::InspectNO, A::BlockNumber);
    const int stored = engine::saveOffBookOpeningRow(c.session.db(), k, c.text(A::Owner).trimmed(), c.session.key(),
                                                     c.real(A::Quantity), c.real(A::ReferQuantity));
    // The store that completes an edit answers for the removal before it, so the edit's refusal
    // names its cause rather than failing at the group's end.
    c.setResult(stored < 0 ? stored : c.session.runCommitChecks());
}

// CommitOpeningOffBookRows (OperatorID, CompanyID, ClientID, Mark, var Result): the client's rows
// replaced by what this session staged under the mark; -1 nothing staged, -100, -133, -10.
void commitOpeningOffBookRows(MethodCall& c)
{
    const QString company = c.text(1).trimmed();
    if (!ownCompany(c, company))
        return c.setResult(kOtherCompany);
    c.setResult(engine::commitOffBookOpeningRows(c.session.db(), company, c.text(2).trimmed(), c.session.key(), c.text(3).trimmed()));
}

} // namespace

void registerOffBookOpeningMethods(MethodRegistry& r)
{
    const unsigned f = NeedsDatabase | OperatorArg;
    r.add(disp::QueryOpeningOffBookStock, f, queryOpeningOffBookStock);
    r.add(disp::DeleteOpeningOffBookRow, f | Writes, deleteOpeningOffBookRow);
    r.add(disp::SaveOpeningOffBookRow, f | Writes, saveOpeningOffBookRow);
    r.add(disp::CommitOpeningOffBookRows, f | Writes, commitOpeningOffBookRows);
    for (const int d : {disp::QueryOpeningOffBookStock, disp::DeleteOpeningOffBookRow, disp::SaveOpeningOffBookRow,
                        disp::CommitOpeningOffBookRows})
        r.requireRight(d, kOpeningOffBookModule, 1);
}

} // namespace tarvo
