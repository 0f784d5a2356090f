// A ware's stock batches in a store: reading the current, opening or collect-and-pay lots (1094
// "R"), clearing the opening lots before the batch picker stores them again (1094 "W"), and
// storing one opening stock row or account amount (1032).
#include "CompanyScope.h"
#include "MasterData.h"
#include "OpeningBooks.h"
#include "OperatorRights.h"
#include "Packet.h"
#include "QueryShared.h"
#include "args/MethodArgs.h"

namespace tarvo {
namespace {

// The opening stock is entered under this module's change right.
constexpr int kOpeningModule = 407;
constexpr int kNoOpeningRight = -10;

// OpenStockBatches (OperatorID, CompanyID, Mode, Table, WareID, ClientID, StoreID, PositionID, "",
// var Result). "R": the lots of Table (AAAAAEY current, AAAAAFB opening, AAAAAEQ collect and pay)
// of the ware in the store with stock, at the position unless it is blank, "%" or "00000"; 0.
// "W": removes the ware's opening lots and serials in the store (at the position when given); 0,
// -10 without the right to enter opening stock, -100 once the books are open. -1 for anything else.
void openStockBatches(MethodCall& c)
{
    namespace A = args::OpenStockBatches;
    Db& db = c.session.db();
    const QString mode = c.text(A::Mode).trimmed().toUpper();
    const QString table = c.text(A::Table).trimmed().toUpper();
    const QString ware = c.text(A::WareID).trimmed();
    const QString store = c.text(A::StoreID).trimmed();
    const QString position = queries::meansAll(c.text(A::PositionID)) ? QString() : c.text(A::PositionID).trimmed();
    const QString op = actingOperator(c);
    if (!engine::isRecordId(ware) || !engine::isRecordId(store) || !queries::isIdOrAll(c.text(A::PositionID)))
        return queries::refuse(c);
    if (mode == QLatin1String("W")) {
        c.session.prepare(wire::emptyPacket());
        if (table != QLatin1String("AAAAAFB"))
            return c.setResult(-1);
        if (!engine::operatorHasRight(db, op, kOpeningModule, 2))
            return c.setResult(kNoOpeningRight);
        if (!engine::openingEditable(db))
            return c.setResult(engine::kOpeningClosed);
        if (!queries::storeVisible(db, op, store))
            return c.setResult(-1);
        engine::clearOpeningLots(db, c.text(A::CompanyID).trimmed(), ware, store, position);
        return c.setResult(0);
    }
    if (mode != QLatin1String("R") || (table != QLatin1String("AAAAAEY") && table != QLatin1String("AAAAAFB")
                                       && table != QLatin1String("AAAAAEQ")))
        return queries::refuse(c);
    if (!queries::storeVisible(db, op, store))
        return queries::refuse(c);
    QVariantList binds{ware, store, store};
    if (table == QLatin1String("AAAAAEQ")) {
        // Off-book stock: the store place names its stock type; the rows of the client when one is
        // named. It has no position, lot order or value.
        QString cond = engine::companyCondition(QStringLiteral("L.CompanyID"), c.text(A::CompanyID).trimmed(), binds);
        if (const QString client = c.text(A::ClientID).trimmed(); !client.isEmpty()) {
            cond += QStringLiteral(" AND L.ClientID = ?");
            binds << client;
        }
        c.session.prepare(db.packet(
            QStringLiteral("SELECT L.IndexID, L.StockType AS StockID, '' AS PositionID, 0 AS WareOrder, L.ClientID AS SupplierID, "
                           "L.Quantity, 0 AS PRICE, 0 AS SumTo, L.ProduceDate, W.UsefulLifeDay, L.OverdueDate, L.BlockNumber, "
                           "L.GermNumber, L.InspectNO, COALESCE((SELECT S.LongName FROM AAAAABY S WHERE S.SelfID = L.ClientID), '') "
                           "AS SupplierName, '' AS BuyInputDate, W.ProducingArea, W.Manufacture FROM AAAAAEQ L JOIN AAAAAFT W ON "
                           "W.SelfID = L.WareID WHERE L.WareID = ? AND substr(L.StockType, 1, length(?)) = ? AND L.Quantity <> 0%1 "
                           "ORDER BY L.IndexID")
                .arg(cond),
            binds));
        return c.setResult(0);
    }
    QString cond;
    if (!position.isEmpty()) {
        cond += QStringLiteral(" AND L.PositionID = ?");
        binds << position;
    }
    cond += engine::companyCondition(QStringLiteral("L.CompanyID"), c.text(A::CompanyID).trimmed(), binds);
    // A store class's lots are those of the stores under it the operator may see.
    const engine::SqlText hiddenStores = engine::hiddenRecordsSql(op, QStringLiteral("AAAAAEO"), QStringLiteral("L.StockID"));
    cond += hiddenStores.text;
    binds << hiddenStores.binds;
    const QString sql = QStringLiteral(
        "SELECT L.IndexID, L.StockID, L.PositionID, L.WareOrder, L.SupplierID, L.Quantity, L.Price AS PRICE, L.SumTo, "
        "L.ProduceDate, W.UsefulLifeDay, L.OverdueDate, L.BlockNumber, L.GermNumber, L.InspectNO, "
        "COALESCE((SELECT S.LongName FROM AAAAABY S WHERE S.SelfID = L.SupplierID), '') AS SupplierName, L.BuyInputDate, "
        "W.ProducingArea, W.Manufacture FROM %1 L JOIN AAAAAFT W ON W.SelfID = L.WareID "
        "WHERE L.WareID = ? AND substr(L.StockID, 1, length(?)) = ? AND L.Quantity <> 0 AND L.StockType = 0%2 "
        "ORDER BY L.BuyInputDate, L.WareOrder, L.IndexID")
                            .arg(table, cond);
    c.session.prepare(db.packet(sql, binds));
    c.setResult(0);
}

// SaveOpeningRow (25 arguments, args::SaveOpeningRow): the stock row of the opening-stock forms
// and the batch picker (a ware), a partner's opening on a partner subject (a client, no ware: the
// subject and the amount in SumTo, else in Quantity), or an account's opening amount (no ware, no
// client: the account and the amount). Out: the new lot's IndexID, 0 for an account. Result 0, -10 without the right
// to enter opening stock, or the codes of engine::saveOpeningStockRow and
// engine::saveOpeningAccountAmount.
void saveOpeningRow(MethodCall& c)
{
    namespace A = args::SaveOpeningRow;
    Db& db = c.session.db();
    const QString op = actingOperator(c);
    c.integer(A::EntryFlag);
    c.set(A::OutValue, 0.0);
    // An operator of one company enters that company's openings only.
    if (!engine::operatorHasRight(db, op, kOpeningModule, 2) || !mayWriteCompany(c, c.text(A::CompanyID)))
        return c.setResult(kNoOpeningRight);
    // A partner's opening on a partner subject (the receivables' opening mode).
    if (c.text(A::WareID).trimmed().isEmpty() && !c.text(A::ClientID).trimmed().isEmpty()) {
        const QString client = c.text(A::ClientID).trimmed();
        if (!engine::isRecordId(client))
            return c.setResult(engine::kOpeningNoPartner);
        const double amount = c.real(A::SumTo) != 0 ? c.real(A::SumTo) : c.real(A::Quantity);
        return c.setResult(engine::saveOpeningPartnerAmount(db, c.text(A::CompanyID), client, c.text(A::AccountID).trimmed(), amount));
    }
    if (c.text(A::WareID).trimmed().isEmpty() && c.text(A::ClientID).trimmed().isEmpty()) {
        const QString account = c.text(A::AccountID).trimmed();
        if (!engine::isRecordId(account))
            return c.setResult(engine::kOpeningFailed);
        return c.setResult(engine::saveOpeningAccountAmount(db, c.text(A::CompanyID), account, c.real(A::SumTo)));
    }
    engine::OpeningStockRow row;
    row.company = c.text(A::CompanyID).trimmed();
    row.ware = c.text(A::WareID).trimmed();
    row.store = c.text(A::StoreID).trimmed();
    row.position = queries::meansAll(c.text(A::PositionID)) ? QString() : c.text(A::PositionID).trimmed();
    if (!engine::isRecordId(row.ware) || !engine::isRecordId(row.store) || !queries::isIdOrAll(c.text(A::PositionID))
        || !queries::storeVisible(db, op, row.store))
        return c.setResult(engine::kOpeningFailed);
    row.quantity = c.real(A::Quantity);
    row.referQuantity = c.real(A::ReferQuantity);
    row.price = c.real(A::Price);
    row.sumTo = c.real(A::SumTo);
    row.blockNumber = c.text(A::BlockNumber);
    row.produceDate = c.text(A::ProduceDate).trimmed();
    row.overdueDate = c.text(A::OverdueDate).trimmed();
    row.germNumber = c.text(A::GermNumber);
    row.inspectNo = c.text(A::InspectNO);
    row.supplier = c.text(A::SupplierID).trimmed();
    row.serialText = c.text(A::SerialText);
    const qint64 r = engine::saveOpeningStockRow(db, row);
    c.set(A::OutValue, double(r > 0 ? r : 0));
    c.setResult(r < 0 ? int(r) : 0);
}

} // namespace

void registerStockBatchMethods(MethodRegistry& r)
{
    const unsigned f = NeedsDatabase | OperatorArg;
    r.add(disp::OpenStockBatches, f | Writes, openStockBatches);
    r.openToAll(disp::OpenStockBatches, "the lots a bill row picks from while it is entered; mode W checks the opening right (407) itself; costs masked");
    // A lot's price and value are its cost.
    r.costColumns(disp::OpenStockBatches, {"Price", "SumTo"});
    r.add(disp::SaveOpeningRow, f | Writes, saveOpeningRow);
    r.openToAll(disp::SaveOpeningRow, "checks the opening forms' rights and company itself");
}

} // namespace tarvo
