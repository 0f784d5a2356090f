// The trade and money journals, the sales spread over the stores, the sales below cost and the
// invoicing batches: thin adapters over the engine's SalesJournals. Every call checks its ids and
// dates and answers bad input with -1 and nothing to fetch.
#include "BillJournal.h"
#include "OperatorRights.h"
#include "PartnerFigures.h"
#include "QueryShared.h"
#include "QueryTree.h"
#include "SalesJournals.h"

namespace tarvo {
namespace {

constexpr int kInvoicingRight = 483;

bool holds(MethodCall& c, int module)
{
    return engine::operatorHasRight(c.session.db(), actingOperator(c), module, 1);
}

bool idsOk(std::initializer_list<QString> ids)
{
    for (const QString& id : ids)
        if (!queries::isIdOrAll(id))
            return false;
    return true;
}

// The sales journal is the sales menu's (431), the purchase journal the purchase menu's (432).
bool mayReadTradeJournal(MethodCall& c)
{
    const QString side = c.text(3).trimmed().toUpper();
    return side == QLatin1String("B") ? holds(c, 432) : holds(c, 431);
}

// Receipts (429) and payments (428).
bool mayReadMoneyJournal(MethodCall& c)
{
    return c.text(2).trimmed().toUpper() == QLatin1String("F") ? holds(c, 428) : holds(c, 429);
}

// "All" or "nored"; anything else is no filter of the journal.
bool redFilter(const QString& text, bool* withReversed)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("All"), Qt::CaseInsensitive) == 0 || t.isEmpty())
        *withReversed = true;
    else if (t.compare(QLatin1String("nored"), Qt::CaseInsensitive) == 0)
        *withReversed = false;
    else
        return false;
    return true;
}

// QueryTradeJournal (OperatorID, CompanyID, GridMode, Side S/B, FromDate, ToDate, ClientID,
// StaffID, StockID, DepartmentID, BillType, FareIndex, Red, OperatorFilter, var Result): the
// journal's rows, streamed; 0, or -1 for bad input and a query over every department without
// the right to it.
void queryTradeJournal(MethodCall& c)
{
    engine::TradeJournalQuery q;
    const QString side = c.text(3).trimmed().toUpper();
    q.sale = side == QLatin1String("S");
    q.company = c.text(1);
    q.from = queries::dayOf(c.text(4));
    q.to = queries::dayOf(c.text(5));
    q.client = c.text(6).trimmed();
    q.staff = c.text(7).trimmed();
    q.store = c.text(8).trimmed();
    q.department = c.text(9).trimmed();
    q.billType = int(c.integer(10));
    const qint64 fare = c.integer(11);
    q.fareType = fare >= 1 ? int(fare) : 0;
    if ((side != QLatin1String("S") && side != QLatin1String("B")) || q.from.isEmpty() || q.to.isEmpty()
        || !idsOk({q.client, q.staff, q.store, q.department, c.text(13).trimmed()}) || !redFilter(c.text(12), &q.withReversed)
        || (q.billType != 0 && !engine::tradeJournalTypes(q.sale).contains(q.billType)) || fare > 99)
        return queries::refuse(c);
    // Whose bills and which departments are the server's to decide, as for the business journal.
    engine::JournalFilter f;
    f.kind = 2;
    f.department = q.department;
    f.operatorFilter = c.text(13).trimmed();
    f.actingOperator = actingOperator(c);
    Db& db = c.session.db();
    if (!engine::applyJournalRights(db, f))
        return queries::refuse(c);
    q.operatorFilter = f.operatorFilter;
    q.seesCost = seesCosts(c);
    queries::prepareRows(c, engine::tradeJournal(db, q));
    c.setResult(0);
}

// QueryMoneyJournal (OperatorID, CompanyID, Kind S/F, FromDate, ToDate, ClientID, StaffID,
// StockID, DepartmentID, Red, var Result): the money rows, streamed; 0, or -1.
void queryMoneyJournal(MethodCall& c)
{
    engine::MoneyJournalQuery q;
    const QString kind = c.text(2).trimmed().toUpper();
    q.receipts = kind == QLatin1String("S");
    q.company = c.text(1);
    q.from = queries::dayOf(c.text(3));
    q.to = queries::dayOf(c.text(4));
    q.client = c.text(5).trimmed();
    q.staff = c.text(6).trimmed();
    q.store = c.text(7).trimmed();
    q.department = c.text(8).trimmed();
    if ((kind != QLatin1String("S") && kind != QLatin1String("F")) || q.from.isEmpty() || q.to.isEmpty()
        || !idsOk({q.client, q.staff, q.store, q.department}) || !redFilter(c.text(9), &q.withReversed))
        return queries::refuse(c);
    Db& db = c.session.db();
    engine::installRounding(db);
    const engine::SqlText s = engine::moneyJournalSql(q);
    queries::prepareRows(c, std::make_unique<RowStream>(db.statement(s.text, s.binds)));
    c.setResult(0);
}

// QuerySalesByStock (OperatorID, CompanyID, GridMode, FromDate, ToDate, var Result): per ware sold
// the lent goods sold, the consignments settled and the other sales per store; 0, -100 when
// nothing was sold, -1 for bad input.
void querySalesByStock(MethodCall& c)
{
    const QString from = queries::dayOf(c.text(3)), to = queries::dayOf(c.text(4));
    if (from.isEmpty() || to.isEmpty() || from > to)
        return queries::refuse(c);
    Db& db = c.session.db();
    const QString op = actingOperator(c);
    QStringList stores;
    for (const QString& s : engine::spreadStores(db))
        if (engine::isRecordId(s) && queries::storeVisible(db, op, s))
            stores << s;
    int rows = 0;
    auto stream = engine::salesByStock(db, c.text(1), from, to, stores, &rows);
    if (rows == 0)
        return queries::refuse(c, -100);
    queries::prepareRows(c, std::move(stream));
    c.setResult(0);
}

// QuerySaleBillsForInvoice (OperatorID, CompanyID, ClientID, FromDate, ToDate, var Result): the
// client's posted, unreversed sale bills with what settled them; 0, or -1.
void querySaleBillsForInvoice(MethodCall& c)
{
    engine::SettlementFilter f;
    f.company = c.text(1);
    f.client = c.text(2).trimmed();
    f.from = queries::dayOf(c.text(3));
    f.to = queries::dayOf(c.text(4));
    if (f.from.isEmpty() || f.to.isEmpty() || !queries::isIdOrAll(f.client))
        return queries::refuse(c);
    f.types = engine::invoiceBatchTypes();
    Db& db = c.session.db();
    QVariantList binds;
    const QString sql = engine::settlementBillsSql(db, f, binds);
    // Other income is booked on no sale bill of these types.
    queries::prepareRows(c, std::make_unique<RowStream>(db.statement(QStringLiteral("SELECT B.*, 0.0 AS InComeSumTo FROM (%1) B").arg(sql), binds)));
    c.setResult(0);
}

// NewInvoiceBatch (OperatorID, CompanyID, var Batch, var Result): a batch number of this session.
void newInvoiceBatch(MethodCall& c)
{
    c.set(2, engine::newInvoiceBatch(c.session.db(), c.session.key(), Session::instanceKey()));
    c.setResult(0);
}

// AddBillToInvoiceBatch (OperatorID, CompanyID, Batch, BillID, var Result): 0, or -1 for a batch
// that is not this session's or a bill that is no sale bill to invoice or already in it.
void addBillToInvoiceBatch(MethodCall& c)
{
    const double id = c.real(3);
    if (id != double(qint64(id)))
        return c.setResult(-1);
    c.setResult(engine::addBillToInvoiceBatch(c.session.db(), c.session.key(), c.text(1), int(c.integer(2)), qint64(id)));
}

// QueryInvoiceBatchWares (OperatorID, CompanyID, Batch, var Result): the batch's wares; 0, or -1
// for a batch that is not this session's.
void queryInvoiceBatchWares(MethodCall& c)
{
    auto rows = engine::invoiceBatchWares(c.session.db(), c.session.key(), int(c.integer(2)));
    if (!rows)
        return queries::refuse(c);
    queries::prepareRows(c, std::move(rows));
    c.setResult(0);
}

// QueryDeficientSales (OperatorID, CompanyID, ClassNode, ClientID, StaffID, DepartmentID,
// StockID, FromDate, ToDate, var Result): the wares sold under the class node; rows, or -1.
void queryDeficientSales(MethodCall& c)
{
    engine::DeficientSalesQuery q;
    q.company = c.text(1);
    q.node = c.text(2).trimmed();
    q.client = c.text(3).trimmed();
    q.staff = c.text(4).trimmed();
    q.department = c.text(5).trimmed();
    q.store = c.text(6).trimmed();
    q.from = queries::dayOf(c.text(7));
    q.to = queries::dayOf(c.text(8));
    if (q.from.isEmpty() || q.to.isEmpty() || !idsOk({q.node, q.client, q.staff, q.department, q.store}))
        return queries::refuse(c);
    Db& db = c.session.db();
    q.seesCost = seesCosts(c);
    q.recordOperator = actingOperator(c);
    const queries::FigureDecimals d = queries::figureDecimals(db);
    q.quantityDecimals = d.quantity;
    q.amountDecimals = d.amount;
    int rows = 0;
    queries::prepareRows(c, engine::deficientSales(db, q, &rows));
    c.setResult(rows);
}

} // namespace

void registerSalesJournalMethods(MethodRegistry& r)
{
    const unsigned f = NeedsDatabase | OperatorArg | FailsAsResult;
    r.add(disp::QueryTradeJournal, f, queryTradeJournal);
    r.requireRight(disp::QueryTradeJournal, MethodRight{-1, 1, mayReadTradeJournal});
    r.add(disp::QueryMoneyJournal, f, queryMoneyJournal);
    r.requireRight(disp::QueryMoneyJournal, MethodRight{-1, 1, mayReadMoneyJournal});
    r.add(disp::QuerySalesByStock, f, querySalesByStock);
    r.requireRight(disp::QuerySalesByStock, MethodRight{495, 1, nullptr});
    r.add(disp::QueryDeficientSales, f, queryDeficientSales);
    r.requireRight(disp::QueryDeficientSales, MethodRight{484, 1, nullptr});
    r.add(disp::QuerySaleBillsForInvoice, f, querySaleBillsForInvoice);
    r.requireRight(disp::QuerySaleBillsForInvoice, MethodRight{kInvoicingRight, 1, nullptr});
    r.add(disp::NewInvoiceBatch, f | Writes, newInvoiceBatch);
    r.requireRight(disp::NewInvoiceBatch, MethodRight{kInvoicingRight, 1, nullptr});
    r.add(disp::AddBillToInvoiceBatch, f | Writes, addBillToInvoiceBatch);
    r.requireRight(disp::AddBillToInvoiceBatch, MethodRight{kInvoicingRight, 1, nullptr});
    r.add(disp::QueryInvoiceBatchWares, f, queryInvoiceBatchWares);
    r.requireRight(disp::QueryInvoiceBatchWares, MethodRight{kInvoicingRight, 1, nullptr});
}

} // namespace tarvo
