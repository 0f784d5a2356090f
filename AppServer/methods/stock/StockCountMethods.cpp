// The methods of stocktaking: a count row saved, counts cleared, and the lists a count sheet is
// filled from (the engine's StockCount); and the procedure AAAAAWF of client SQL, the change of
// the book stock after a count date.
#include "MethodRegistry.h"
#include "Packet.h"
#include "StockCount.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "args/MethodArgs.h"
#include <sqlite3.h>

namespace tarvo {
namespace {

// SaveStockCheckRow (22 values, args::SaveStockCheckRow): the row's id, -1 an unknown ware or
// store or a class of wares.
void saveStockCheckRow(MethodCall& c)
{
    namespace A = args::SaveStockCheckRow;
    engine::StockCountRow r;
    r.company = c.text(A::CompanyID);
    r.person = c.text(A::PersonID);
    r.store = c.text(A::StockID);
    r.position = c.text(A::PositionID);
    r.ware = c.text(A::WareID);
    r.counted = c.real(A::Counted);
    r.countedRefer = c.real(A::CountedRefer);
    r.wareOrder = c.integer(A::WareOrder);
    r.costingMode = c.integer(A::CostingMode);
    r.date = c.text(A::Date);
    r.book = c.real(A::Book);
    r.bookRefer = c.real(A::BookRefer);
    r.tag = c.integer(A::Tag);
    r.blockNumber = c.text(A::BlockNumber);
    r.produceDate = c.text(A::ProduceDate);
    r.overdueDate = c.text(A::OverdueDate);
    r.text1 = c.text(A::Text1);
    r.text2 = c.text(A::Text2);
    r.bookSum = c.real(A::BookSum);
    r.serials = c.text(A::Serials);
    c.setResult(int(engine::saveStockCountRow(c.session.db(), r)));
}

// ClearStockCheck (OperatorID, CompanyID, PersonPattern, StorePattern, KeepTag, var Result): the
// rows removed; -10 without the rights (nothing removed).
void clearStockCheck(MethodCall& c)
{
    c.setResult(engine::clearStockCount(c.session.db(), actingOperator(c), c.text(1), c.text(2), c.text(3), c.integer(4)));
}

// OpenStockCheckRows (OperatorID, CompanyID, GridMode, PersonID, StockID, PositionID, var Result):
// the saved count rows to fetch; their number, -100 when there are none.
void openStockCheckRows(MethodCall& c)
{
    int rows = 0;
    c.session.prepare(engine::stockCountRows(c.session.db(), c.text(1), c.text(3), c.text(4), c.text(5), &rows));
    c.setResult(rows > 0 ? rows : -100);
}

// OpenStockCheckWares (OperatorID, CompanyID, StockID, PositionID, UncheckedOnly, var Result): the
// store's stock to fetch, one row per ware, position and batch; their number.
void openStockCheckWares(MethodCall& c)
{
    int rows = 0;
    c.session.prepare(engine::stockCountWares(c.session.db(), c.text(1), c.text(2), c.text(3), c.integer(4) == 1, &rows));
    c.setResult(rows);
}

// OpenStockCheckWareRows (13 values, args::OpenStockCheckWareRows): the stock rows of one ware to
// fetch; -1 for an unknown ware or a class of wares.
void openStockCheckWareRows(MethodCall& c)
{
    namespace A = args::OpenStockCheckWareRows;
    int rows = 0;
    const QByteArray p = engine::stockCountWareRows(c.session.db(), c.text(A::CompanyID), c.text(A::StockID), c.text(A::PositionID),
                                                    c.text(A::WareID), c.integer(A::WareOrder), &rows);
    if (rows <= 0) {
        c.setResult(-1);
        return;
    }
    c.session.prepare(p);
    c.setResult(rows);
}

// AAAAAWF operator, company, store, ware, order, date: how the book stock of the ware and batch in
// the store moved after the date (quantity, reference quantity, value, ware, order); no row when
// it did not. Ware '' answers every ware at once.
tsql::Outcome stockAfterDate(sqlite3* db, const QVariantList& args, const tsql::Context& ctx)
{
    tsql::Outcome o;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = engine::stockAfterDateSql().toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
        o.code = -2;
        o.error = QString::fromUtf8(sqlite3_errmsg(db));
        return o;
    }
    const QString company = args.value(1).toString().trimmed();
    bindValue(st, 1, company.isEmpty() ? ctx.companyId : company);
    bindValue(st, 2, args.value(2).toString().trimmed());
    bindValue(st, 3, args.value(3).toString().trimmed());
    bindValue(st, 4, args.value(5).toString().trimmed());
    bindValue(st, 5, args.value(4).toLongLong());
    o.packet = encodeRows(st, &o.rowCount);
    sqlite3_finalize(st);
    o.hasRows = true;
    o.code = o.rowCount > 0 ? 0 : -1;
    return o;
}

} // namespace

void registerStockCountMethods(MethodRegistry& r)
{
    const unsigned f = NeedsDatabase | OperatorArg;
    r.add(disp::SaveStockCheckRow, f | Writes, saveStockCheckRow);
    r.requireRight(disp::SaveStockCheckRow, 424, 2);
    // The rights of a clear depend on whose rows it clears: the engine checks them.
    r.add(disp::ClearStockCheck, f | Writes, clearStockCheck);
    r.add(disp::OpenStockCheckRows, f | FailsAsResult, openStockCheckRows);
    r.add(disp::OpenStockCheckWares, f | FailsAsResult, openStockCheckWares);
    r.add(disp::OpenStockCheckWareRows, f | FailsAsResult, openStockCheckWareRows);
    for (int d : {int(disp::OpenStockCheckRows), int(disp::OpenStockCheckWares), int(disp::OpenStockCheckWareRows)})
        r.requireRight(d, 424, 1);
    tsql::registerProcedure(QStringLiteral("AAAAAWF"), stockAfterDate);
}

} // namespace tarvo
