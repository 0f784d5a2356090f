/*
 * Keeps two sets of running balances, goods per partner and ware and goods off the books, each
 * beside a log of the changes that made it. A change goes through add, which finds or opens the
 * balance row, checks the quantity, updates the row and writes the matching log row. Reads of
 * partner goods run through heldAsOf, which takes today's figures from the balance and earlier
 * ones from the log. Nothing here opens or rolls back a transaction, so the caller must hold one
 * around each change.
 */
#include "PartnerStock.h"
#include "LedgerBalances.h"
#include "StockMoves.h"
#include <cmath>

namespace tarvo::engine {

namespace {
// Slack for comparing sums of doubles. Taking 0.1 + 0.2 from a holding of 0.3 leaves about
// -5.6e-17, which must count as zero and not as a shortage.
constexpr double kEps = 1e-9;

// The placeholders are positional, so values must be bound in the order company, code, client,
// ware.
const QString kHoldingWhere = QStringLiteral("CompanyID = ? AND Code = ? AND ClientID = ? AND WareID = ?");

} // namespace

// Serves both the exact and the filtered reads. The two differ on an empty key part: exact looks
// for a row whose column is empty, while the filter takes it as no restriction. With a date, the
// join to the log means a holding without a move up to that day yields no row, whereas the undated
// read also returns holdings that stand at zero.
QList<PartnerStock::Held> PartnerStock::heldAsOf(const Key& f, const QString& date, bool exact) const
{
    // Now is the holding itself (opening + the whole log); an earlier day sums the log up to it.
    const QString source = date.isEmpty()
        ? QStringLiteral("SELECT CompanyID, Code, ClientID, WareID, Quantity, ReferQuantity, SumTo FROM tv_partner_stock S WHERE 1")
        : QStringLiteral("SELECT S.CompanyID, S.Code, S.ClientID, S.WareID, SUM(M.Quantity), SUM(M.ReferQuantity), SUM(M.SumTo) "
                         "FROM tv_partner_move M JOIN tv_partner_stock S ON S.HoldingID = M.HoldingID WHERE substr(M.Date, 1, 10) <= ?5");
    // Numbered placeholders let the filter use each value twice while it is bound once. The key
    // parts are ?1 to ?4 in both forms, which leaves ?5 for the day, although it stands earlier in
    // the text.
    const QString sql = source
        + (exact ? QStringLiteral(" AND S.CompanyID = ?1 AND S.Code = ?2 AND S.ClientID = ?3 AND S.WareID = ?4")
                 : QStringLiteral(" AND (?1 = '' OR S.CompanyID = ?1) AND (?2 = '' OR S.Code = ?2) AND (?3 = '' OR S.ClientID = ?3) "
                                  "AND (?4 = '' OR S.WareID = ?4)"))
        + (date.isEmpty() ? QString() : QStringLiteral(" GROUP BY S.HoldingID"))
        + QStringLiteral(" ORDER BY 1, 2, 3, 4");
    // The day is bound only when the dated source is used, since the undated text has no ?5. Both
    // sides are cut to ten characters, so a move at any hour of the day counts towards that day.
    QVariantList binds{f.company, f.code, f.client, f.ware};
    if (!date.isEmpty())
        binds << date.left(10);
    QList<Held> out;
    for (const QVariantList& v : m_db.rows(sql, binds))
        out << Held{{v.value(0).toString(), v.value(1).toString(), v.value(2).toString(), v.value(3).toString()},
                    {v.value(4).toDouble(), v.value(5).toDouble(), roundAmount(v.value(6).toDouble())}};
    return out;
}

QList<PartnerStock::Held> PartnerStock::holdingsAsOf(const Key& filter, const QString& date) const
{
    return heldAsOf(filter, date, false);
}

// Adds up whatever rows the exact read gives, so a key without a holding, or without moves by that
// day, comes back as zeros and not as an error.
HoldingFigures PartnerStock::asOf(const Key& k, const QString& date) const
{
    HoldingFigures sum;
    for (const Held& h : heldAsOf(k, date, true)) {
        sum.quantity += h.figures.quantity;
        sum.referQuantity += h.figures.referQuantity;
        sum.sumTo += h.figures.sumTo;
    }
    sum.sumTo = roundAmount(sum.sumTo);
    return sum;
}

// Asking for all that is held, or more, returns the whole remaining value, so no cent stays behind
// on an emptied holding. With 3 units worth 10.00, a request for 3 gives 10.00, where three single
// shares of 3.33 would give 9.99. A zero or negative holding has no average to divide by and gives
// 0.
double PartnerStock::valueOf(const Key& k, double quantity) const
{
    const HoldingFigures h = of(k);
    if (h.quantity < kEps)
        return 0;
    if (quantity >= h.quantity - kEps)
        return roundAmount(h.sumTo);
    return shareOfAmount(h.sumTo, quantity, h.quantity);
}

// The order matters: the refusal comes before the first write, so false leaves no empty holding
// behind. Only the quantity is tested; the reference quantity and the value may go below zero. The
// test looks at the result, not the direction: a holding at -5 refuses +3 as well, because -2 is
// still below zero, unless allowNegative is set.
bool PartnerStock::add(const Key& k, const HoldingFigures& c, const LogSource& src, bool allowNegative)
{
    const auto r = m_db.rows(QStringLiteral("SELECT HoldingID FROM tv_partner_stock WHERE ") + kHoldingWhere
                                 + QStringLiteral(" ORDER BY HoldingID LIMIT 1"),
                             {k.company, k.code, k.client, k.ware});
    const double have = of(k).quantity;
    if (!allowNegative && have + c.quantity < -kEps)
        return false;
    qint64 id = 0;
    if (r.isEmpty()) {
        m_db.run(QStringLiteral("INSERT INTO tv_partner_stock (CompanyID, Code, ClientID, WareID) VALUES (?, ?, ?, ?)"),
                 {k.company, k.code, k.client, k.ware});
        // Must directly follow the insert on the same connection, as any other insert between them
        // would change the id returned.
        id = m_db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    } else {
        id = r[0].value(0).toLongLong();
    }
    // Adds in SQL on top of the stored figures, so a row just opened needs columns that default to
    // a number: NULL plus an amount stays NULL.
    m_db.run(QStringLiteral("UPDATE tv_partner_stock SET Quantity = Quantity + ?, ReferQuantity = ReferQuantity + ? "
                            "WHERE HoldingID = ?"),
             {c.quantity, c.referQuantity, id});
    addToBalance(m_db, QStringLiteral("tv_partner_stock"), {QStringLiteral("SumTo")}, QStringLiteral("HoldingID = ?"), {id},
                 c.sumTo);
    // The log row carries the same signed change as the holding. Leaving it out would make a dated
    // read disagree with the current one.
    m_db.run(QStringLiteral("INSERT INTO tv_partner_move (HoldingID, BillID, BillDetailID, BillType, Date, Quantity, ReferQuantity, "
                            "SumTo) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {id, src.billId, src.detailId, src.billType, src.date, c.quantity, c.referQuantity, roundAmount(c.sumTo)});
    return true;
}

// Nets the source bill per holding and detail row, then books the negated net through add, so the
// stock check and the logging apply here too. Holdings changed before a refusal stay changed,
// which is why the caller has to roll back. The ware pointer is written on refusal without a test,
// so it must not be null.
bool PartnerStock::replayBackwards(qint64 sourceBill, const LogSource& target, const std::function<qint64(qint64)>& targetDetail,
                                   QString* ware)
{
    // Groups are undone starting with the one whose first move is the latest. The rows are read
    // before the loop begins, so moves logged by add during the replay are not picked up.
    for (const QVariantList& v : m_db.rows(QStringLiteral("SELECT S.CompanyID, S.Code, S.ClientID, S.WareID, M.BillDetailID, "
                                                          "SUM(M.Quantity), SUM(M.ReferQuantity), SUM(M.SumTo) FROM tv_partner_move M "
                                                          "JOIN tv_partner_stock S ON S.HoldingID = M.HoldingID WHERE M.BillID = ? "
                                                          "GROUP BY M.HoldingID, M.BillDetailID ORDER BY MIN(M.MoveID) DESC"),
                                           {sourceBill})) {
        const HoldingFigures back{-v.value(5).toDouble(), -v.value(6).toDouble(), -v.value(7).toDouble()};
        // A group that cancels itself, such as +5 and -5 on one detail row, needs no move. All
        // three figures must be zero, since a change of value alone still has to be undone.
        if (std::fabs(back.quantity) < kEps && std::fabs(back.referQuantity) < kEps && std::fabs(back.sumTo) < kEps)
            continue;
        LogSource src = target;
        src.detailId = targetDetail(v.value(4).toLongLong());
        if (!add({v.value(0).toString(), v.value(1).toString(), v.value(2).toString(), v.value(3).toString()}, back, src)) {
            *ware = v.value(3).toString();
            return false;
        }
    }
    return true;
}

// All nine parts must be equal, so the same ware with another block number or overdue date is a
// separate row.
QList<QVariantList> OffBookStock::rowOf(const Key& k) const
{
    return m_db.rows(QStringLiteral("SELECT IndexID, Quantity, ReferQuantity FROM AAAAAEQ WHERE CompanyID = ? AND ClientID = ? AND "
                                    "WareID = ? AND StockType = ? AND BlockNumber = ? AND ProduceDate = ? AND OverdueDate = ? AND "
                                    "GermNumber = ? AND InspectNO = ?"),
                     {k.company, k.client, k.ware, k.stockType, k.blockNumber, k.produceDate, k.overdueDate, k.germNumber, k.inspectNo});
}

// Zeros alone cannot tell an absent row from one that stands at zero; exists makes that
// difference. The value is 0 because these goods are read by quantity only.
HoldingFigures OffBookStock::of(const Key& k, bool* exists) const
{
    const auto r = rowOf(k);
    if (exists)
        *exists = !r.isEmpty();
    if (r.isEmpty())
        return {};
    return {r[0].value(1).toDouble(), r[0].value(2).toDouble(), 0};
}

// Follows the same order as PartnerStock::add: look up, refuse before writing, open the row if
// needed, then change and log it. A row brought down to zero stays in the table; only remove
// deletes it.
bool OffBookStock::add(const Key& k, double quantity, double referQuantity, const QString& source, const LogSource& src,
                       bool allowNegative)
{
    const auto r = rowOf(k);
    const double have = r.isEmpty() ? 0 : r[0].value(1).toDouble();
    if (!allowNegative && have + quantity < -kEps)
        return false;
    qint64 id = 0;
    if (r.isEmpty()) {
        m_db.run(QStringLiteral("INSERT INTO AAAAAEQ (CompanyID, ClientID, WareID, StockType, BlockNumber, ProduceDate, OverdueDate, "
                                "GermNumber, InspectNO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {k.company, k.client, k.ware, k.stockType, k.blockNumber, k.produceDate, k.overdueDate, k.germNumber, k.inspectNo});
        id = m_db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    } else {
        id = r[0].value(0).toLongLong();
    }
    m_db.run(QStringLiteral("UPDATE AAAAAEQ SET Quantity = Quantity + ?, ReferQuantity = ReferQuantity + ? WHERE IndexID = ?"),
             {quantity, referQuantity, id});
    log(id, quantity, referQuantity, source, src);
    return true;
}

void OffBookStock::log(qint64 indexId, double quantity, double referQuantity, const QString& source, const LogSource& src)
{
    m_db.run(QStringLiteral("INSERT INTO tv_offbook_move (IndexID, Source, BillID, BillDetailID, BillType, Date, Quantity, "
                            "ReferQuantity) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {indexId, source, src.billId, src.detailId, src.billType, src.date, quantity, referQuantity});
}

// Reads the remainder first, logs its negative and then deletes. A row holding 4 gets a move of
// -4, and a row at zero still gets a move of zero. No stock check is needed, since exactly what is
// there goes out.
bool OffBookStock::remove(const Key& k, const QString& source, const LogSource& src)
{
    const auto r = rowOf(k);
    if (r.isEmpty())
        return false;
    const qint64 id = r[0].value(0).toLongLong();
    // The log keeps the removal, so the row's moves still sum to nothing left.
    log(id, -r[0].value(1).toDouble(), -r[0].value(2).toDouble(), source, src);
    m_db.run(QStringLiteral("DELETE FROM AAAAAEQ WHERE IndexID = ?"), {id});
    return true;
}

} // namespace tarvo::engine
