/*
 * Carries a service bill from open draft to booked visit. While the bill is unposted, its service
 * texts are saved on the master and the sale bills it serves are linked to it in AAAAADT; both
 * edits first pass the same check of type, draft state and company. Booking turns its entered
 * money rows into ledger lines with their balances, and counting then follows the AAAAADT links to
 * use up visits on the sales. A reversal counts with -1 and its undoing with 1, so the links must
 * still exist then.
 */
#include "ServiceCall.h"
#include "BillIds.h"
#include "BillTypes.h"
#include "DraftCopies.h"
#include "Posting.h"
#include "PostingSteps.h"
#include "StockMoves.h"
#include <QDate>
#include <cmath>

namespace tarvo::engine {

namespace {

constexpr double kEps = 1e-9;

// An unposted service bill of the actor's company (its subtree): its client, else empty.
bool isOpenServiceBill(Db& db, const BillActor& who, qint64 billId, QString* client = nullptr, QString* company = nullptr)
{
    const auto r = db.rows(QStringLiteral("SELECT ClientID, CompanyID FROM AAAAABG WHERE BillID = ? AND BillType = ? AND Draft IN (1, 3)"),
                           {billId, kServiceCallType});
    if (r.isEmpty())
        return false;
    // Company ids nest by prefix: an actor of 00001 reaches a bill of 0000100002, but not the
    // other way round. An actor without a company passes for every bill.
    const QString co = r[0].value(1).toString().trimmed();
    if (!who.companyId.trimmed().isEmpty() && !co.startsWith(who.companyId.trimmed()))
        return false;
    if (client)
        *client = r[0].value(0).toString().trimmed();
    if (company)
        *company = co;
    return true;
}

} // namespace

// Overwrites all four texts at once, so an empty argument clears its column. Returns -1, with
// nothing written, unless the bill is open to the actor.
int saveServiceCallInfo(Db& db, const BillActor& who, qint64 billId, const QString& require, const QString& method,
                        const QString& idea, const QString& memo)
{
    if (!isOpenServiceBill(db, who, billId))
        return -1;
    db.run(QStringLiteral("UPDATE AAAAABG SET ServeRequire = ?, ServeMethod = ?, CustomerIdea = ?, ServeMemo = ? WHERE BillID = ?"),
           {require, method, idea, memo, billId});
    return 0;
}

int openServiceRows(Db& db, const BillActor& who, const QString& mode, qint64 billId, qint64 sellId, qint64 allowed, qint64 used)
{
    // The bill's own client and company, not the actor's, decide below which sales may be linked.
    QString client, company;
    if (!isOpenServiceBill(db, who, billId, &client, &company))
        return -1;
    const QString m = mode.trimmed().toUpper();
    if (m == QLatin1String("D")) {
        // Drops all links of the bill; sellId and the counts are ignored in this mode.
        db.run(QStringLiteral("DELETE FROM AAAAADT WHERE ServiceID = ?"), {billId});
        return 0;
    }
    if (m != QLatin1String("I"))
        return -1;
    // Only a posted sale of this client and company that stands (not reversed) grants services.
    if (!db.scalar(QStringLiteral("SELECT 1 FROM AAAAABG WHERE BillID = ? AND BillType = 115 AND Draft = 2 AND OldAbolish = 'F' "
                                  "AND Abolish <> 'T' AND ClientID = ? AND CompanyID = ?"),
                   {sellId, client, company})
             .isValid())
        return -1;
    db.run(QStringLiteral("INSERT INTO AAAAADT (ServiceID, SellID, ServiceCount, ServiceDone, SumServeCount) VALUES (?, ?, ?, ?, 0)"),
           {billId, sellId, allowed, used});
    return 0;
}

// Returns the rounded income, whether or not it was received. Rows without an account are neither
// booked nor added to the totals.
double bookServiceCallEntries(Db& db, const ServiceCallBill& b)
{
    const int period = posting::monthOf(db, b.date);
    const QString cols = sharedColumnNames(db, QStringLiteral("AAAAAAR"), QStringLiteral("AAAAAAN")).join(QStringLiteral(", "));
    double received = 0, income = 0;
    for (const QVariantList& v : db.rows(QStringLiteral("SELECT BillDetailID, Orientation, AccountID, SumTo FROM AAAAAAR WHERE BillID = ? "
                                                        "AND Orientation IN (1001, 1013) AND AccountID <> '' ORDER BY BillDetailID"),
                                         {b.id})) {
        const int orientation = v.value(1).toInt();
        const QString account = v.value(2).toString().trimmed();
        const double amount = roundAmount(v.value(3).toDouble());
        // The ledger line is signed by entry side and account direction, while the totals below
        // add the unsigned amount, so income and received can be compared directly.
        const double line = billtypes::EntrySide(kServiceCallType, orientation) * billtypes::AccountDirection(account) * amount;
        // The copy keeps its BillDetailID, by which the update then finds it to set the bill's
        // values and the signed amount.
        db.run(QStringLiteral("INSERT INTO AAAAAAN (%1) SELECT %1 FROM AAAAAAR WHERE BillDetailID = ?").arg(cols), {v.value(0)});
        db.run(QStringLiteral("UPDATE AAAAAAN SET BillType = ?, Date = ?, CompanyID = ?, Period = ?, SumTo = ?, "
                              "ClientID = CASE WHEN ClientID = '' THEN ? ELSE ClientID END, PersonID = ?, BranchID = ? "
                              "WHERE BillDetailID = ?"),
               {kServiceCallType, b.date, b.company, period, line, b.client, b.person, b.branch, v.value(0)});
        applyLineBalance(db, b.company, period, account, b.client, line);
        (orientation == 1001 ? received : income) += amount;
    }
    // The income not received on the visit is owed by the client.
    const double owed = roundAmount(income - received);
    // Income 300 with 200 received books 100 as receivable; receiving more than the income gives a
    // negative line. The tolerance keeps a rounding remainder from making a line.
    if (std::fabs(owed) > kEps) {
        db.run(QStringLiteral("INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, Date, Period, AccountID, ClientID, PersonID, "
                              "BranchID, SumTo, Orientation, CompanyID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
               {nextDetailId(db), b.id, kServiceCallType, b.date, period, posting::kReceivable, b.client, b.person, b.branch, owed,
                b.company});
        applyLineBalance(db, b.company, period, posting::kReceivable, b.client, owed);
    }
    return roundAmount(income);
}

// Visits within ServeCount go to ServeDone, later ones to ServeCharge. Taking back runs in the
// opposite order: with ServeCount 2 and ServeDone 2, a third visit makes ServeCharge 1, and -1
// returns that to 0 before ServeDone drops.
void countServiceCallVisits(Db& db, qint64 billId, int Sign)
{
    // DISTINCT makes a sale linked twice count one visit.
    for (const QVariantList& l : db.rows(QStringLiteral("SELECT DISTINCT SellID FROM AAAAADT WHERE ServiceID = ?"), {billId})) {
        const qint64 sell = l.value(0).toLongLong();
        // Within one UPDATE the right-hand sides read the old values, so both CASE tests see the
        // same ServeDone and exactly one counter moves.
        if (Sign > 0)
            db.run(QStringLiteral("UPDATE AAAAABG SET SumServeCount = SumServeCount + 1, "
                                  "ServeCharge = ServeCharge + CASE WHEN ServeDone < ServeCount THEN 0 ELSE 1 END, "
                                  "ServeDone = ServeDone + CASE WHEN ServeDone < ServeCount THEN 1 ELSE 0 END WHERE BillID = ?"),
                   {sell});
        else
            db.run(QStringLiteral("UPDATE AAAAABG SET SumServeCount = max(SumServeCount - 1, 0), "
                                  "ServeDone = CASE WHEN ServeCharge > 0 THEN ServeDone ELSE max(ServeDone - 1, 0) END, "
                                  "ServeCharge = max(ServeCharge - 1, 0) WHERE BillID = ?"),
                   {sell});
    }
}

} // namespace tarvo::engine
