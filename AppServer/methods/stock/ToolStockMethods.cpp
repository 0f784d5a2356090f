// The methods of the tool store: its rows, their changes and the journal (engine ToolStock). Every
// change acts on the operator's own company only, the administrator's included.
#include "MethodRegistry.h"
#include "OffBookArgs.h"
#include "ToolStock.h"
#include "args/MethodArgs.h"
#include <QDate>

namespace tarvo {
namespace {

// The tool store's right module: viewing it is what every call of the form needs.
constexpr int kToolStoreModule = 581;
// A change of another company's tools.
constexpr int kOtherCompany = -10;

using offbookargs::keyOf;
using offbookargs::ownCompany;

QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// QueryToolStock (OperatorID, CompanyID, StockType, var Result): the stock type's rows of the
// company (blank or "00000": every company); -100 an unknown stock type.
void queryToolStock(MethodCall& c)
{
    Db& db = c.session.db();
    const QString type = c.text(2).trimmed();
    if (!engine::isStockType(db, type))
        return c.setResult(engine::kToolBadArguments);
    const engine::SqlText q = engine::toolStockRows(c.text(1).trimmed(), type);
    int rows = 0;
    c.session.prepare(db.packet(q.text, q.binds, &rows));
    c.setResult(rows);
}

// AddToolStock (args::AddToolStock): adds to the row (opened when missing); 0, or the codes of
// engine::addToolStock, -10 another company.
void addToolStock(MethodCall& c)
{
    namespace A = args::AddToolStock;
    if (!ownCompany(c, c.text(A::CompanyID)))
        return c.setResult(kOtherCompany);
    const engine::ToolKey k = keyOf(c, A::CompanyID, A::ClientID, A::WareID, A::StockType, A::ProduceDate, A::OverdueDate,
                                    A::GermNumber, A::InspectNO, A::BlockNumber);
    c.setResult(engine::addToolStock(c.session.db(), k, c.real(A::Quantity), c.real(A::ReferQuantity), today()));
}

// DeleteToolStock (args::DeleteToolStock): removes the row; -1 none, -101 before the books are
// opened, -10 another company.
void deleteToolStock(MethodCall& c)
{
    namespace A = args::DeleteToolStock;
    if (!ownCompany(c, c.text(A::CompanyID)))
        return c.setResult(kOtherCompany);
    const engine::ToolKey k = keyOf(c, A::CompanyID, A::ClientID, A::WareID, A::StockType, A::ProduceDate, A::OverdueDate,
                                    A::GermNumber, A::InspectNO, A::BlockNumber);
    c.setResult(engine::deleteToolStock(c.session.db(), k, today()));
}

// UpdateToolStockQuantity (args::UpdateToolStockQuantity): the row's new quantity, its reference
// quantity in proportion; -1 none or below 0 where the type forbids it, -101, -10.
void updateToolStockQuantity(MethodCall& c)
{
    namespace A = args::UpdateToolStockQuantity;
    if (!ownCompany(c, c.text(A::CompanyID)))
        return c.setResult(kOtherCompany);
    const engine::ToolKey k = keyOf(c, A::CompanyID, A::ClientID, A::WareID, A::StockType, A::ProduceDate, A::OverdueDate,
                                    A::GermNumber, A::InspectNO, A::BlockNumber);
    c.setResult(engine::setToolStockQuantity(c.session.db(), k, c.real(A::Quantity), today()));
}

// SaveToolStock (args::SaveToolStock): one journal entry; 0, -100, -101, -132, -10.
void saveToolStock(MethodCall& c)
{
    namespace A = args::SaveToolStock;
    if (!ownCompany(c, c.text(A::CompanyID)))
        return c.setResult(kOtherCompany);
    engine::ToolJournalEntry e;
    e.operation = int(c.integer(A::Operation));
    e.company = c.text(A::CompanyID).trimmed();
    e.date = c.text(A::Date).trimmed();
    e.ware = c.text(A::WareID).trimmed();
    e.staff = c.text(A::PersonID).trimmed();
    e.quantity = c.real(A::Quantity);
    e.referQuantity = c.real(A::ReferQuantity);
    e.blockNumber = c.text(A::BlockNumber).trimmed();
    e.produceDate = c.text(A::ProduceDate).trimmed();
    e.overdueDate = c.text(A::OverdueDate).trimmed();
    e.germNumber = c.text(A::GermNumber).trimmed();
    e.inspectNo = c.text(A::InspectNO).trimmed();
    e.memo = c.text(A::Memo);
    e.stockType = c.text(A::StockType).trimmed();
    c.setResult(engine::saveToolJournal(c.session.db(), e));
}

} // namespace

void registerToolStockMethods(MethodRegistry& r)
{
    const unsigned f = NeedsDatabase | OperatorArg;
    r.add(disp::QueryToolStock, f, queryToolStock);
    r.add(disp::AddToolStock, f | Writes, addToolStock);
    r.add(disp::DeleteToolStock, f | Writes, deleteToolStock);
    r.add(disp::UpdateToolStockQuantity, f | Writes, updateToolStockQuantity);
    r.add(disp::SaveToolStock, f | Writes, saveToolStock);
    for (const int d : {disp::QueryToolStock, disp::AddToolStock, disp::DeleteToolStock, disp::UpdateToolStockQuantity,
                        disp::SaveToolStock})
        r.requireRight(d, kToolStoreModule, 1);
}

} // namespace tarvo
