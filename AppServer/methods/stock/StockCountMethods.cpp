// The methods of stocktaking: a count row saved, counts cleared, and the lists a count sheet is
// filled from (the engine's StockCount); and the procedure AAAAAWF of client SQL, the change of
// the book stock after a count date.
#include "MethodRegistry.h"
#include "Packet.h"
#include "OperatorRights.h"
#include "Rounding.h"
#include "StockCount.h"
#include "StockCountBills.h"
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

// A figure of a packed row: a plain number read directly, anything else the general way (an
// unreadable figure is 0, as it always was).
double rowReal(const QString& f)
{
    double v = 0;
    return ReadPlainNumber(f, &v) ? v : f.toDouble();
}

// SaveStockCheckRows (args::SaveStockCheckRows): a sheet's rows in one call, all or none; the rows
// saved, or -1 with RefusedRow the index of the row refused (an unknown ware or store, a class of
// wares, a row of the wrong number of fields).
void saveStockCheckRows(MethodCall& c)
{
    namespace A = args::SaveStockCheckRows;
    const QList<QStringList> packed = args::unpackRows(c.text(A::Rows));
    QList<engine::StockCountRow> rows;
    rows.reserve(packed.size());
    engine::StockCountRow head;
    head.company = c.text(A::CompanyID);
    head.person = c.text(A::PersonID);
    head.store = c.text(A::StockID);
    head.date = c.text(A::Date);
    head.tag = c.integer(A::Tag);
    for (int i = 0; i < packed.size(); ++i) {
        const QStringList& f = packed[i];
        if (f.size() != A::FieldCount) {
            c.set(A::RefusedRow, i);
            c.setResult(-1);
            return;
        }
        engine::StockCountRow r = head;
        r.position = f[A::PositionID];
        r.ware = f[A::WareID];
        r.counted = rowReal(f[A::Counted]);
        r.countedRefer = rowReal(f[A::CountedRefer]);
        r.wareOrder = f[A::WareOrder].toLongLong();
        r.costingMode = f[A::CostingMode].toLongLong();
        r.book = rowReal(f[A::Book]);
        r.bookRefer = rowReal(f[A::BookRefer]);
        r.blockNumber = f[A::BlockNumber];
        r.produceDate = f[A::ProduceDate];
        r.overdueDate = f[A::OverdueDate];
        r.text1 = f[A::Text1];
        r.text2 = f[A::Text2];
        r.bookSum = rowReal(f[A::BookSum]);
        r.serials = f[A::Serials];
        rows.append(std::move(r));
    }
    int refused = -1;
    const int saved = engine::saveStockCountRows(c.session.db(), rows, &refused);
    c.set(A::RefusedRow, refused);
    c.setResult(saved);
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

// QueryTerminalWares (OperatorID, CompanyID, StockID, var Result): the store's wares in stock for a
// terminal file, to fetch; 0.
void queryTerminalWares(MethodCall& c)
{
    int rows = 0;
    c.session.prepare(engine::terminalWares(c.session.db(), c.text(1), c.text(2), &rows));
    c.setResult(0);
}

// ImportStockCheckRow (OperatorID, CompanyID, StoreName, StoreCode, BarCode, Quantity, Mark, var
// Result): 0 stored; -4 no such store; -6 no such barcode; -5 the ware has count rows there.
void importStockCheckRow(MethodCall& c)
{
    c.setResult(engine::importStockCheckRow(c.session.db(), actingOperator(c), c.text(1), c.text(2), c.text(3), c.text(4), c.real(5),
                                            c.integer(6)));
}

// ImportStockCheckRows (args::ImportStockCheckRows): a count file's lines in one call, all or none;
// the lines stored, or the first refusal's code with RefusedRow its index (a line of the wrong
// number of fields: -6).
void importStockCheckRows(MethodCall& c)
{
    namespace A = args::ImportStockCheckRows;
    const QList<QStringList> packed = args::unpackRows(c.text(A::Rows));
    QList<std::pair<QString, double>> lines;
    lines.reserve(packed.size());
    for (int i = 0; i < packed.size(); ++i) {
        if (packed[i].size() != A::FieldCount) {
            c.set(A::RefusedRow, i);
            c.setResult(-6);
            return;
        }
        lines.append({packed[i][A::BarCode], rowReal(packed[i][A::Quantity])});
    }
    int refused = -1;
    const int r = engine::importStockCheckRows(c.session.db(), actingOperator(c), c.text(A::CompanyID), c.text(A::StoreName),
                                               c.text(A::StoreCode), lines, c.integer(A::Mark), &refused);
    c.set(A::RefusedRow, refused);
    c.setResult(r);
}

// PrepareStockCheck (OperatorID, CompanyID, Mode, Date, StockID, var Result).
void prepareStockCheck(MethodCall& c)
{
    c.setResult(engine::prepareStockCheck(c.session.db(), c.text(1), c.text(2), c.text(3), c.text(4)));
}

// Another operator's count bills (or everyone's, "00000") need right 558; -10 otherwise.
bool mayListOperator(MethodCall& c, const QString& filter)
{
    const QString op = actingOperator(c).trimmed();
    return filter.trimmed() == op || engine::operatorHasRight(c.session.db(), op, 558, 1);
}

// QueryStockCheckBills (OperatorID, CompanyID, From, To, StockID, Mode, OperatorFilter, var Result):
// the count bills to fetch; their number; -10 without the list's right (490 management, 491 history),
// or another operator's bills without 558.
void queryStockCheckBills(MethodCall& c)
{
    // The management list is module 490, the history 491.
    const bool listed = engine::operatorHasRight(c.session.db(), actingOperator(c).trimmed(), c.integer(5) == 1 ? 491 : 490, 1);
    if (!listed || !mayListOperator(c, c.text(6))) {
        c.session.prepare(wire::emptyPacket());
        c.setResult(disp::kNoRight);
        return;
    }
    int rows = 0;
    c.session.prepare(engine::stockCheckBills(c.session.db(), c.text(1), c.text(2), c.text(3), c.text(4), int(c.integer(5)), c.text(6), &rows));
    c.setResult(rows);
}

// QueryStockCheckStat (OperatorID, CompanyID, GridMode, Kind, From, To, StockID, var Result): the
// summary per ware to fetch; their number.
void queryStockCheckStat(MethodCall& c)
{
    int rows = 0;
    c.session.prepare(engine::stockCheckStat(c.session.db(), c.text(1), c.text(4), c.text(5), c.text(6), &rows));
    c.setResult(rows);
}

// CreateProfitLossBills (OperatorID, CompanyID, Prefix, 1, ShopID, StockID, CountDate, Kind, Tag133,
// Tag134, var Result): the drafts made; -1 no preparation; -2 nothing to book; -3 a draft refused.
// The tags are the server's own: the two sent must only be numbers.
void createProfitLossBills(MethodCall& c)
{
    bool ok133 = false, ok134 = false;
    c.args.value(8).toString().trimmed().toLongLong(&ok133);
    c.args.value(9).toString().trimmed().toLongLong(&ok134);
    if (!ok133 || !ok134) {
        c.setResult(-3);
        return;
    }
    const QString company = c.session.verified() && !c.session.companyId().isEmpty() ? c.session.companyId() : c.text(1).trimmed();
    const engine::BillActor who{actingOperator(c), company, c.session.key()};
    engine::ProfitLossRequest req;
    req.prefix = c.text(2);
    req.shop = c.text(4);
    req.store = c.text(5);
    req.countDate = c.text(6);
    req.fullCount = c.integer(7) == 1;
    c.setResult(engine::createProfitLossBills(c.session.db(), who, req));
}

} // namespace

void registerStockCountMethods(MethodRegistry& r)
{
    const unsigned f = NeedsDatabase | OperatorArg;
    r.add(disp::SaveStockCheckRow, f | Writes, saveStockCheckRow);
    r.requireRight(disp::SaveStockCheckRow, 424, 2);
    r.add(disp::SaveStockCheckRows, f | Writes, saveStockCheckRows);
    r.requireRight(disp::SaveStockCheckRows, 424, 2);
    // The rights of a clear depend on whose rows it clears: the engine checks them.
    r.add(disp::ClearStockCheck, f | Writes, clearStockCheck);
    r.openToAll(disp::ClearStockCheck, "the engine checks the rights of whose rows it clears (-10)");
    r.add(disp::OpenStockCheckRows, f | FailsAsResult, openStockCheckRows);
    r.add(disp::OpenStockCheckWares, f | FailsAsResult, openStockCheckWares);
    r.add(disp::OpenStockCheckWareRows, f | FailsAsResult, openStockCheckWareRows);
    for (int d : {int(disp::OpenStockCheckRows), int(disp::OpenStockCheckWares), int(disp::OpenStockCheckWareRows)})
        r.requireRight(d, 424, 1);
    r.add(disp::QueryTerminalWares, f | FailsAsResult, queryTerminalWares);
    r.requireRight(disp::QueryTerminalWares, 573, 1);
    r.add(disp::ImportStockCheckRow, f | Writes, importStockCheckRow);
    r.requireRight(disp::ImportStockCheckRow, 424, 2);
    r.add(disp::ImportStockCheckRows, f | Writes, importStockCheckRows);
    r.requireRight(disp::ImportStockCheckRows, 424, 2);
    r.add(disp::PrepareStockCheck, f | Writes, prepareStockCheck);
    r.requireRight(disp::PrepareStockCheck, 424, 1);
    r.add(disp::QueryStockCheckBills, f | FailsAsResult, queryStockCheckBills);
    r.openToAll(disp::QueryStockCheckBills, "checks the list's right (490, 491) and 558 for others' bills itself");
    r.add(disp::QueryStockCheckStat, f | FailsAsResult, queryStockCheckStat);
    r.requireRight(disp::QueryStockCheckStat, 492, 1);
    // The summary's amounts are at cost.
    r.costColumns(disp::QueryStockCheckStat, {"CheckTotal", "StockTotal", "YinKuiTotal"});
    r.add(disp::CreateProfitLossBills, f | Writes, createProfitLossBills);
    r.requireRight(disp::CreateProfitLossBills, 490, 1);
    // Every count call names its company (argument 1): an operator of one company prepares, counts,
    // reads and clears that company's counts only.
    for (int d : {int(disp::SaveStockCheckRow), int(disp::SaveStockCheckRows), int(disp::ClearStockCheck), int(disp::ImportStockCheckRow),
                  int(disp::ImportStockCheckRows), int(disp::PrepareStockCheck), int(disp::CreateProfitLossBills)})
        r.companyArgument(d, 1, CompanyUse::Write);
    for (int d : {int(disp::OpenStockCheckRows), int(disp::OpenStockCheckWares), int(disp::OpenStockCheckWareRows),
                  int(disp::QueryTerminalWares), int(disp::QueryStockCheckBills), int(disp::QueryStockCheckStat)})
        r.companyArgument(d, 1, CompanyUse::Read);
    tsql::registerProcedure(QStringLiteral("AAAAAWF"), stockAfterDate);
}

} // namespace tarvo
