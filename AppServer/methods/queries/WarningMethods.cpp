// The warning book's methods: the lists of each kind of warning (rows to fetch, the count as the
// result, -1 and nothing to fetch for a refused call), the stock limits they measure against,
// and the silencing entries (1049). Each list is guarded by the right of the forms that show it.
#include "CompanyScope.h"
#include "MasterData.h"
#include "Packet.h"
#include "QueryShared.h"
#include "Warnings.h"
#include "args/MethodArgs.h"
#include <QDateTime>

namespace tarvo {
namespace {

namespace W = engine::warnings;

constexpr int kLimitsModule = 422, kExpiryModule = 423, kOverdueSaleModule = 451, kOverduePurchaseModule = 493,
              kCreditModule = 438, kPurchaseOrderModule = 459, kSaleOrderModule = 460;

void answerRows(MethodCall& c, const QByteArray& packet, int rows)
{
    c.session.prepare(packet);
    c.setResult(rows);
}

// The lists read most of the lots, the wares or the bills: the connection reads the file's pages
// in place.
Db& listDb(MethodCall& c)
{
    queries::mapWholeTables(c.session.db());
    return c.session.db();
}

// A "Silenced" argument: 0 the active warnings, 1 the silenced ones; anything else refused.
bool silencedFlag(const MethodCall& c, int pos, bool* silenced)
{
    const qint64 v = c.integer(pos);
    *silenced = v == 1;
    return v == 0 || v == 1;
}

// QueryStockLimitWarning (OperatorID, CompanyID, StoreID, Mode, var Result).
void queryStockLimitWarning(MethodCall& c)
{
    namespace A = args::QueryStockLimitWarning;
    Db& db = listDb(c);
    const QString store = c.text(A::StoreID).trimmed();
    const qint64 mode = c.integer(A::Mode);
    if ((mode != 0 && mode != 1) || (!W::meansAllStores(store) && !W::storeExists(db, store))
        || !queries::storeVisible(db, actingOperator(c), store))
        return queries::refuse(c);
    int rows = 0;
    const QByteArray p = W::stockLimitWarning(db, c.text(A::CompanyID), store, int(mode), &rows, actingOperator(c));
    answerRows(c, p, rows);
}

// QueryExpiryWarning (OperatorID, CompanyID, Mode, StoreID, WareID, Days, Date, var Result).
void queryExpiryWarning(MethodCall& c)
{
    namespace A = args::QueryExpiryWarning;
    Db& db = listDb(c);
    W::ExpiryFilter f;
    f.company = c.text(A::CompanyID);
    f.mode = int(c.integer(A::Mode));
    f.store = c.text(A::StoreID).trimmed();
    f.ware = c.text(A::WareID).trimmed();
    const qint64 days = c.integer(A::Days);
    f.day = W::dayOf(c.text(A::Date));
    if (f.mode < 0 || f.mode > 2 || days < 0 || days > 100000 || f.day.isEmpty()
        || (!W::meansAllStores(f.store) && !W::storeExists(db, f.store)) || (!f.ware.isEmpty() && !engine::isRecordId(f.ware))
        || !queries::storeVisible(db, actingOperator(c), f.store))
        return queries::refuse(c);
    f.days = int(days);
    f.op = actingOperator(c);
    int rows = 0;
    const QByteArray p = W::expiryWarning(db, f, &rows);
    answerRows(c, p, rows);
}

// QueryOverdueBills (OperatorID, CompanyID, Side 'S' / 'B', SettleMode, Silenced, Date, ClientID,
// var Result). Every settlement counts, by bill or by ware, so both settle modes list alike.
void queryOverdueBills(MethodCall& c)
{
    namespace A = args::QueryOverdueBills;
    const QString side = c.text(A::Side).trimmed().toUpper();
    const qint64 settleMode = c.integer(A::SettleMode);
    W::OverdueFilter f;
    f.company = c.text(A::CompanyID);
    f.side = side == QLatin1String("S") ? 1 : -1;
    f.day = W::dayOf(c.text(A::Date));
    f.client = c.text(A::ClientID).trimmed();
    if ((side != QLatin1String("S") && side != QLatin1String("B")) || (settleMode != 0 && settleMode != 1)
        || !silencedFlag(c, A::Silenced, &f.silenced) || f.day.isEmpty())
        return queries::refuse(c);
    int rows = 0;
    const QByteArray p = W::overdueBills(listDb(c), f, &rows);
    answerRows(c, p, rows);
}

// QueryCreditLimitWarning (OperatorID, CompanyID, Silenced, Side 0 receivable / 1 payable, Date,
// var Result).
void queryCreditLimitWarning(MethodCall& c)
{
    namespace A = args::QueryCreditLimitWarning;
    bool silenced = false;
    const qint64 side = c.integer(A::Side);
    const QString day = W::dayOf(c.text(A::Date));
    if (!silencedFlag(c, A::Silenced, &silenced) || (side != 0 && side != 1) || day.isEmpty())
        return queries::refuse(c);
    int rows = 0;
    const QByteArray p = W::creditLimitWarning(listDb(c), c.text(A::CompanyID), silenced, int(side), day, &rows);
    answerRows(c, p, rows);
}

// QueryDueOrders (OperatorID, CompanyID, Silenced, OrderKind 0 purchase / 1 sale / 2 shop request,
// Date, var Result).
void queryDueOrders(MethodCall& c)
{
    namespace A = args::QueryDueOrders;
    bool silenced = false;
    const qint64 orderKind = c.integer(A::OrderKind);
    const QString day = W::dayOf(c.text(A::Date));
    if (!silencedFlag(c, A::Silenced, &silenced) || orderKind < 0 || orderKind > 2 || day.isEmpty())
        return queries::refuse(c);
    int rows = 0;
    const QByteArray p = W::dueOrders(listDb(c), c.text(A::CompanyID), silenced, int(orderKind), day, &rows);
    answerRows(c, p, rows);
}

// The statement of active warning kind k on the day as the book asks its list (every store, each
// ware's own near window); false for a kind without a list here.
bool activeKindSelect(const QString& company, int k, const QString& day, const QString& client, W::Select* s)
{
    switch (k) {
    case W::kind::kStockUp:
    case W::kind::kStockDown:
        *s = W::stockLimitSelect(company, engine::kRoot, k - W::kind::kStockUp, false);
        return true;
    case W::kind::kExpired:
    case W::kind::kNearExpiry: {
        W::ExpiryFilter f;
        f.company = company;
        f.mode = k == W::kind::kExpired ? 2 : 1;
        f.day = day;
        *s = W::expirySelect(f);
        return true;
    }
    case W::kind::kOverdueSale:
    case W::kind::kOverduePurchase: {
        W::OverdueFilter f;
        f.company = company;
        f.side = k == W::kind::kOverdueSale ? 1 : -1;
        f.day = day;
        f.client = client;
        *s = W::overdueSelect(f);
        return true;
    }
    case W::kind::kReceiveLimit:
    case W::kind::kPayLimit:
        *s = W::creditLimitSelect(company, false, k - W::kind::kReceiveLimit, day);
        return true;
    case W::kind::kPurchaseOrder:
    case W::kind::kSaleOrder:
    case W::kind::kShopRequest:
        *s = W::dueOrdersSelect(company, false, k - W::kind::kPurchaseOrder, day);
        return true;
    default:
        return false;
    }
}

// QueryWarningExists (OperatorID, CompanyID, Kind, SettleMode, Date, ClientID, var Result): 1
// when the kind's list would have a row, 0 when not, nothing prepared; -1 for a bad kind, settle
// mode or date. The book's tree marks its kinds with it and prepares only the one it shows.
void queryWarningExists(MethodCall& c)
{
    namespace A = args::QueryWarningExists;
    const qint64 settleMode = c.integer(A::SettleMode);
    const QString day = W::dayOf(c.text(A::Date));
    W::Select s;
    if ((settleMode != 0 && settleMode != 1) || day.isEmpty()
        || !activeKindSelect(c.text(A::CompanyID), int(c.integer(A::Kind)), day, c.text(A::ClientID).trimmed(), &s))
        return c.setResult(-1);
    c.setResult(W::anyRow(listDb(c), s) ? 1 : 0);
}

// QueryWareStockLimits (OperatorID, CompanyID, "00000", StoreID, var Result): 0 with a row per
// ware, 1 (nothing to fetch) for an unknown store.
void queryWareStockLimits(MethodCall& c)
{
    namespace A = args::QueryWareStockLimits;
    Db& db = listDb(c);
    const QString store = c.text(A::StoreID).trimmed();
    if (!W::meansAllStores(store) && !W::storeExists(db, store))
        return queries::refuse(c, 1);
    int rows = 0;
    c.session.prepare(W::wareStockLimits(db, store, &rows));
    c.setResult(0);
}

// SaveWareStockLimits (OperatorID, CompanyID, WareID or class or "%", StoreID, Upper, Lower,
// var Result): 0, or -1 (engine::warnings::saveWareStockLimits).
void saveWareStockLimits(MethodCall& c)
{
    namespace A = args::SaveWareStockLimits;
    c.setResult(W::saveWareStockLimits(c.session.db(), c.text(A::WareID), c.text(A::StoreID), c.real(A::Upper), c.real(A::Lower)));
}

// SetWarningState (OperatorID, CompanyID, Action, DelayID, Kind, RecordID, Mode, DelayDate, var
// Result): engine::warnings::setWarningState.
void setWarningState(MethodCall& c)
{
    namespace A = args::SetWarningState;
    W::WarningState s;
    s.action = int(c.integer(A::Action));
    s.delayId = c.integer(A::DelayID);
    s.kind = int(c.integer(A::Kind));
    s.record = c.text(A::RecordID);
    s.mode = int(c.integer(A::Mode));
    s.day = c.text(A::DelayDate);
    s.company = c.text(A::CompanyID);
    s.op = actingOperator(c);
    s.now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (s.action < 0 || s.action > 2)
        return c.setResult(-1);
    c.setResult(W::setWarningState(c.session.db(), s));
}

// The right that guards a warning kind's list and its silencing entries (none for shop requests
// and memos; 0 for a kind that is no warning, which the method refuses itself).
int moduleOfKind(int k)
{
    switch (k) {
    case W::kind::kStockUp:
    case W::kind::kStockDown:
        return kLimitsModule;
    case W::kind::kExpired:
    case W::kind::kNearExpiry:
        return kExpiryModule;
    case W::kind::kOverdueSale:
        return kOverdueSaleModule;
    case W::kind::kOverduePurchase:
        return kOverduePurchaseModule;
    case W::kind::kReceiveLimit:
    case W::kind::kPayLimit:
        return kCreditModule;
    case W::kind::kPurchaseOrder:
        return kPurchaseOrderModule;
    case W::kind::kSaleOrder:
        return kSaleOrderModule;
    default:
        return 0;
    }
}

bool mayView(MethodCall& c, int module) { return module == 0 || c.session.hasRight(module, 1); }

bool maySetWarningState(MethodCall& c) { return mayView(c, moduleOfKind(int(c.integer(args::SetWarningState::Kind)))); }

bool mayQueryOverdueBills(MethodCall& c)
{
    const QString side = c.text(args::QueryOverdueBills::Side).trimmed().toUpper();
    return mayView(c, side == QLatin1String("S")   ? kOverdueSaleModule
                      : side == QLatin1String("B") ? kOverduePurchaseModule
                                                   : 0);
}

bool mayProbeWarnings(MethodCall& c) { return mayView(c, moduleOfKind(int(c.integer(args::QueryWarningExists::Kind)))); }

bool mayQueryDueOrders(MethodCall& c)
{
    const qint64 k = c.integer(args::QueryDueOrders::OrderKind);
    return mayView(c, k == 0 ? kPurchaseOrderModule : k == 1 ? kSaleOrderModule : 0);
}

} // namespace

void registerWarningMethods(MethodRegistry& r)
{
    const unsigned f = NeedsDatabase | OperatorArg | FailsAsResult;
    r.add(disp::QueryStockLimitWarning, f, queryStockLimitWarning);
    r.companyArgument(disp::QueryStockLimitWarning, 1, CompanyUse::Read);
    r.add(disp::QueryExpiryWarning, f, queryExpiryWarning);
    r.companyArgument(disp::QueryExpiryWarning, 1, CompanyUse::Read);
    r.add(disp::QueryCreditLimitWarning, f, queryCreditLimitWarning);
    r.companyArgument(disp::QueryCreditLimitWarning, 1, CompanyUse::Read);
    r.add(disp::QueryDueOrders, f, queryDueOrders);
    r.companyArgument(disp::QueryDueOrders, 1, CompanyUse::Read);
    r.add(disp::QueryWareStockLimits, f, queryWareStockLimits);
    r.companyArgument(disp::QueryWareStockLimits, 1, CompanyUse::Read);
    r.add(disp::QueryOverdueBills, f, queryOverdueBills);
    r.companyArgument(disp::QueryOverdueBills, 1, CompanyUse::Read);
    r.add(disp::SaveWareStockLimits, f | Writes, saveWareStockLimits);
    r.add(disp::SetWarningState, f | Writes, setWarningState);
    r.add(disp::QueryWarningExists, f, queryWarningExists);
    r.companyArgument(disp::QueryWarningExists, 1, CompanyUse::Read);
    r.requireRight(disp::QueryStockLimitWarning, kLimitsModule, 1);
    r.requireRight(disp::QueryWareStockLimits, kLimitsModule, 1);
    r.requireRight(disp::SaveWareStockLimits, kLimitsModule, 1);
    r.requireRight(disp::QueryExpiryWarning, kExpiryModule, 1);
    // A lot's price is its cost.
    r.costColumns(disp::QueryExpiryWarning, {"Price"});
    r.requireRight(disp::QueryCreditLimitWarning, kCreditModule, 1);
    r.requireRight(disp::QueryOverdueBills, MethodRight{-1, 1, mayQueryOverdueBills});
    r.requireRight(disp::QueryDueOrders, MethodRight{-1, 1, mayQueryDueOrders});
    r.requireRight(disp::SetWarningState, MethodRight{-1, 1, maySetWarningState});
    r.requireRight(disp::QueryWarningExists, MethodRight{-1, 1, mayProbeWarnings});
}

} // namespace tarvo
