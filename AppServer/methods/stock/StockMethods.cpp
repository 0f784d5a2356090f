// The methods of stock: a ware's figures and the costing method (the engine's StockFigures).
#include "MethodRegistry.h"
#include "OpeningBooks.h"
#include "OperatorRights.h"
#include "PartnerStock.h"
#include "PostingProduction.h"
#include "SerialQueries.h"
#include "Packet.h"
#include "StockFigures.h"
#include "StockMoves.h"
#include "args/MethodArgs.h"

namespace tarvo {
namespace {

namespace A = args::OpenWareStockQty;

// OpenWareStockQty (OperatorID, CompanyID, WareID, StoreID, ExtraID, Mode, Kind, var Result):
// one row: Quantity, ReferQuantity and SumTo in stock (StoreID a store or a class of stores,
// blank or "00000" all; ExtraID a storage position), DraftQuantity (what unposted drafts would
// move, signed by their direction), JExistQuantity and XExistQuantity (open purchase and sale
// orders).
void openWareStockQty(MethodCall& c)
{
    Db& db = c.session.db();
    const engine::WareStockFigures f = engine::wareStockFigures(db, c.text(A::CompanyID), c.text(A::WareID).trimmed(),
                                                                c.text(A::StoreID).trimmed(), c.text(A::ExtraID).trimmed());
    c.session.prepare(db.packet(QStringLiteral("SELECT CAST(? AS REAL) AS Quantity, CAST(? AS REAL) AS ReferQuantity, "
                                               "CAST(? AS REAL) AS SumTo, CAST(? AS REAL) AS DraftQuantity, "
                                               "CAST(? AS REAL) AS JExistQuantity, CAST(? AS REAL) AS XExistQuantity"),
                                {f.quantity, f.referQuantity, f.sumTo, f.draftQuantity, f.jExistQuantity, f.xExistQuantity}));
    c.setResult(0);
}

// The holding codes a partner keeps goods under (consigned out or in, lent, borrowed).
bool isHoldingCode(const QString& code)
{
    namespace H = engine::holding;
    return code == H::kConsignedOut || code == H::kConsignedIn || code == H::kLent || code == H::kBorrowed;
}

// GetWareStockValue (OperatorID, CompanyID, AccountID, WareID, "", "", StoreID, "", "", "", var Value1,
// var Value2, var Value3): the ware's stock in the store (blank: every store) of the company (blank:
// every company): quantity, reference quantity and cost value, so Value3 / Value1 is its average cost.
// Text4 "00" asks for the opening stock of the store at the position in Text3 instead. A holding's
// code in AccountID (9999900002 consigned out, 9999900003 consigned in, 9999999999 lent, 9999999998
// borrowed) with the partner in Text1 asks what the partner holds of the ware under it. The value
// is a cost: an operator without right 529 gets 0 for it.
void getWareStockValue(MethodCall& c)
{
    namespace V = args::GetWareStockValue;
    const bool seesCost = seesCosts(c);
    const QString account = c.text(V::AccountID).trimmed();
    if (isHoldingCode(account) && !c.text(V::Text1).trimmed().isEmpty()) {
        const engine::PartnerStock partners(c.session.db());
        engine::HoldingFigures sum;
        for (const engine::PartnerStock::Held& h : partners.holdingsAsOf(
                 {c.text(V::CompanyID).trimmed(), account, c.text(V::Text1).trimmed(), c.text(V::WareID).trimmed()}, QString())) {
            sum.quantity += h.figures.quantity;
            sum.referQuantity += h.figures.referQuantity;
            sum.sumTo += h.figures.sumTo;
        }
        c.set(V::Value1, sum.quantity);
        c.set(V::Value2, sum.referQuantity);
        c.set(V::Value3, seesCost ? engine::roundAmount(sum.sumTo) : 0.0);
        return;
    }
    if (c.text(V::Text4).trimmed() == QLatin1String("00")) {
        // "00": the opening stock entered for the store and position (Text3).
        const engine::OpeningStock o = engine::openingStock(c.session.db(), c.text(V::CompanyID).trimmed(), c.text(V::WareID).trimmed(),
                                                            c.text(V::StoreID).trimmed(), c.text(V::Text3).trimmed());
        c.set(V::Value1, o.quantity);
        c.set(V::Value2, o.referQuantity);
        c.set(V::Value3, seesCost ? o.sumTo : 0.0);
        return;
    }
    const engine::WareStockFigures f = engine::wareStockFigures(c.session.db(), c.text(V::CompanyID),
                                                                c.text(V::WareID).trimmed(), c.text(V::StoreID).trimmed(),
                                                                QString());
    c.set(V::Value1, f.quantity);
    c.set(V::Value2, f.referQuantity);
    c.set(V::Value3, seesCost ? f.sumTo : 0.0);
}

// GetWareStock (OperatorID, CompanyID, WareID, StoreID, PositionID, Quantity, WareNumber, five batch
// texts, CostingMode, var Value, var Result): what posting an issue of Quantity would cost per base
// unit, or the stock / cost check the production-date place asks for (engine::wareStockCost).
void getWareStock(MethodCall& c)
{
    namespace S = args::GetWareStock;
    engine::LotKey lot;
    lot.company = c.text(S::CompanyID).trimmed();
    lot.ware = c.text(S::WareID).trimmed();
    lot.store = c.text(S::StoreID).trimmed();
    lot.position = c.text(S::PositionID).trimmed();
    lot.wareNumber = c.integer(S::WareNumber);
    lot.blockNumber = c.text(S::BlockNumber);
    lot.produceDate = c.text(S::ProduceDate);
    lot.overdueDate = c.text(S::OverdueDate);
    lot.germNumber = c.text(S::GermNumber);
    lot.inspectNo = c.text(S::InspectNO);
    const engine::StockCost r = engine::wareStockCost(c.session.db(), lot, c.real(S::Quantity),
                                                      int(c.integer(S::CostingMode)), c.text(S::ProduceDate).trimmed());
    c.set(S::Value, r.value);
    c.setResult(r.code);
}

// GetClientExchangeLimit (OperatorID, CompanyID, ClientID, BillDate, BillType, var Limit, var
// Result): what the client may still exchange on a 119 or 120 of that date; -1 an unknown client.
void getClientExchangeLimit(MethodCall& c)
{
    double limit = 0;
    const int code = engine::clientExchangeLimit(c.session.db(), c.text(1).trimmed(), c.text(2).trimmed(), c.text(3).trimmed(),
                                                 int(c.integer(4)), &limit);
    c.set(5, limit);
    c.setResult(code);
}

// SetSameCostingMode (OperatorID, CompanyID, Mode, var Result): -1 lets each ware keep its own
// costing method; 0-3 gives every ware that method. Refused (-1) for another value, or when a
// ware with stock on hand uses another method.
void setSameCostingMode(MethodCall& c)
{
    c.setResult(engine::setSameCostingMode(c.session.db(), c.integer(2)));
}

// QuerySerialNumbers (OperatorID, CompanyID, Mode, StoreID, WareID, ClientID, StaffID, SerialNo,
// StartDate, EndDate, Int11 … UploadState, var Result): the serial lists (engine::serialQuerySql),
// prepared for the next fetch. 0; mode 6 -1 for a bill without codes; -1 for an unknown mode or a
// date that is none, with nothing to fetch.
void querySerialNumbers(MethodCall& c)
{
    namespace S = args::QuerySerialNumbers;
    engine::SerialQuery q;
    q.mode = int(c.integer(S::Mode));
    q.company = c.text(S::CompanyID).trimmed();
    q.store = c.text(S::StoreID);
    q.ware = c.text(S::WareID);
    q.client = c.text(S::ClientID);
    q.staff = c.text(S::StaffID);
    q.serial = c.text(S::SerialNo);
    q.startDate = c.text(S::StartDate);
    q.endDate = c.text(S::EndDate);
    q.arg11 = c.integer(S::Int11);
    q.arg12 = c.integer(S::Int12);
    q.withRed = c.integer(S::WithRed);
    q.withIn = c.integer(S::WithIn);
    q.withOut = c.integer(S::WithOut);
    q.uploadState = c.integer(S::UploadState);
    Db& db = c.session.db();
    const engine::SqlText sql = engine::serialQuerySql(db, q, actingOperator(c));
    if (sql.text.isEmpty()) {
        c.session.prepare(wire::emptyPacket());
        c.setResult(-1);
        return;
    }
    auto rows = std::make_shared<RowStream>(db.statement(sql.text, sql.binds));
    const bool any = rows->hasRows();
    c.session.prepareStream(rows);
    c.setResult(q.mode == 6 && !any ? -1 : 0);
}

} // namespace

void registerStockCountMethods(MethodRegistry& r);
void registerToolStockMethods(MethodRegistry& r);
void registerOffBookOpeningMethods(MethodRegistry& r);

void registerStockMethods(MethodRegistry& r)
{
    registerStockCountMethods(r);
    registerToolStockMethods(r);
    registerOffBookOpeningMethods(r);
    const unsigned f = NeedsDatabase | OperatorArg;
    // The stock look-ups every bill form makes while a row is entered: the login is enough, and the
    // values that are costs go out as 0 to an operator who may not see them.
    r.add(disp::OpenWareStockQty, f, openWareStockQty);
    r.companyArgument(disp::OpenWareStockQty, 1, CompanyUse::Read);
    r.openToAll(disp::OpenWareStockQty, "the stock quantities a bill row shows while it is entered");
    r.add(disp::GetWareStockValue, f, getWareStockValue);
    r.companyArgument(disp::GetWareStockValue, 1, CompanyUse::Read);
    r.openToAll(disp::GetWareStockValue, "the stock a bill row checks while it is entered; its value is a cost (masked)");
    r.costValues(disp::GetWareStockValue, {args::GetWareStockValue::Value3});
    r.add(disp::GetWareStock, f, getWareStock);
    r.companyArgument(disp::GetWareStock, 1, CompanyUse::Read);
    r.openToAll(disp::GetWareStock, "the issue cost or stock a bill row checks while it is entered; the cost is masked");
    // The value is the stock quantity when the stock is asked for, else the cost.
    r.costValues(disp::GetWareStock, {args::GetWareStock::Value},
                 [](const MethodCall& c) { return c.text(args::GetWareStock::ProduceDate).trimmed() != QLatin1String("9999999999"); });
    r.add(disp::GetClientExchangeLimit, f, getClientExchangeLimit);
    r.openToAll(disp::GetClientExchangeLimit, "what a client may still exchange, shown by the exchange bill being entered");
    r.add(disp::SetSameCostingMode, f | Writes, setSameCostingMode);
    r.requireRight(disp::SetSameCostingMode, 576, 1);   // the system configuration
    // The serial queries and the supervision-code documents (module 454).
    r.add(disp::QuerySerialNumbers, f | FailsAsResult, querySerialNumbers);
    r.requireRight(disp::QuerySerialNumbers, 454, 1);
}

} // namespace tarvo
