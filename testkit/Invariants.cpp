/*
 * Runs a fixed table of SQL queries over an account set and returns the labels of those whose
 * result is not zero. A query either counts offending rows or yields 1 for a failed comparison, so
 * zero means that the rule holds. The overload for a server opens the database and hands it to the
 * other one, which does the checking.
 */
#include "Invariants.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"

namespace testkit {

// Reads through a connection of its own, so it sees committed work only. A test in the middle of a
// transaction passes its own Db instead.
QStringList BrokenInvariants(const TestServer& Server)
{
    tarvo::Db db;
    db.open(Server.databaseFile(), false);
    tsql::installFunctions(db.handle());
    return BrokenInvariants(db);
}

// Uses the caller's connection and so sees its uncommitted changes too. The queries are plain
// SELECTs and alter nothing in the books.
QStringList BrokenInvariants(tarvo::Db& Db)
{
    struct Check
    {
        // Returned unchanged as the report. Two labels begin with 6 and two with 9, so the number
        // alone does not identify a check.
        const char* name;
        // Sums of doubles are compared within a small tolerance, such as 1e-6, because rounding
        // could make equal books differ slightly.
        const char* sql;   // counts what breaks the invariant
    };
    // Checks 1 and 10 add one side negated to the other and expect zero per group: lots of 8 for
    // 400 against moves of 8 for 400 leave 0 and 0. Check 10 compares value in whole cents and
    // counts lots that don't fit: 0.125 is 12.5 cents, 0.5 off its rounded value, so it is one odd
    // lot. In the first check 9, a posted bill must have no rows left in AAAAAAR and rows in
    // exactly one group; none gives 0 and two give 2, and both are reported.
    static const Check checks[] = {
        {"1 lots = opening + moves",
         // the opening counts once the books are open (before, there are no current lots)
         "SELECT COUNT(*) FROM (SELECT WareID, StockID, SUM(Q) q, SUM(V) v FROM (SELECT WareID, StockID, Quantity Q, SumTo V FROM "
         "AAAAAEY UNION ALL SELECT WareID, StockID, -Quantity, -SumTo FROM tv_stock_move UNION ALL SELECT WareID, StockID, -Quantity, "
         "-SumTo FROM AAAAAFB WHERE (SELECT trim(Value) FROM AAAAAFH WHERE Name = 'INIOVER') = '1') GROUP BY WareID, StockID) "
         "WHERE abs(q) > 1e-6 OR abs(v) > 1e-6"},
        {"2 no emptied lot keeps value", "SELECT COUNT(*) FROM AAAAAEY WHERE abs(Quantity) < 1e-9 AND abs(SumTo) > 1e-9"},
        {"3 stock account = lots",
         "SELECT abs((SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAAA WHERE AccountID = '0000100001') - (SELECT COALESCE(SUM(SumTo), 0) "
         "FROM AAAAAEY)) > 1e-6"},
        {"4 balances = opening + lines",
         "SELECT COUNT(*) FROM AAAAAAA A WHERE abs(A.SumTo - A.SumTo00 - (SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAAN N WHERE "
         "N.AccountID = A.AccountID AND N.CompanyID = A.CompanyID)) > 1e-6"},
        {"5 every bill balances",
         "SELECT COUNT(*) FROM (SELECT BillID, SUM(CASE WHEN substr(AccountID, 1, 5) IN ('00001', '00004', '00006') THEN SumTo ELSE "
         "-SumTo END) s FROM AAAAAAN GROUP BY BillID) WHERE abs(s) > 1e-6"},
        {"6 partner balances = their lines",
         "SELECT COUNT(*) FROM AAAAABW W WHERE abs(W.ReceiveSumTo - W.InitReceiveSumTo - (SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAAN "
         "N WHERE N.AccountID = '0000100005' AND N.ClientID = W.ClientID AND N.CompanyID = W.CompanyID)) > 1e-6 OR "
         "abs(W.PayableSumTo - W.InitPayableSumTo - (SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAAN N WHERE N.AccountID = '0000200001' "
         "AND N.ClientID = W.ClientID AND N.CompanyID = W.CompanyID)) > 1e-6"},
        {"6 partner = its companies",
         "SELECT COUNT(*) FROM AAAAABY Y WHERE abs(COALESCE(Y.ReceiveSumTo, 0) - (SELECT COALESCE(SUM(ReceiveSumTo), 0) FROM AAAAABW "
         "W WHERE W.ClientID = Y.SelfID)) > 1e-6"},
        {"8 an order row's delivered quantities = its posted, unreversed linked rows",
         "SELECT COUNT(*) FROM AAAAAAX O LEFT JOIN (SELECT R.OrderMasterID, R.OrderDetailID, SUM(abs(R.Quantity)) q, "
         "SUM(abs(R.ReferQuantity)) rq FROM (SELECT BillID, Quantity, ReferQuantity, OrderMasterID, OrderDetailID FROM AAAAABB "
         "UNION ALL SELECT BillID, Quantity, ReferQuantity, OrderMasterID, OrderDetailID FROM AAAAAAP UNION ALL SELECT BillID, "
         "Quantity, ReferQuantity, OrderMasterID, OrderDetailID FROM AAAAAAT) R JOIN AAAAABG G ON G.BillID = R.BillID WHERE "
         "R.OrderDetailID > 0 AND G.Draft = 2 AND COALESCE(G.OldAbolish, 'F') <> 'T' GROUP BY R.OrderMasterID, R.OrderDetailID) D "
         "ON D.OrderMasterID = O.BillID AND D.OrderDetailID = O.BillDetailID WHERE O.WareID <> '' AND (abs(O.ToQuantity - "
         "COALESCE(D.q, 0)) > 1e-6 OR abs(O.ToReferQuantity - COALESCE(D.rq, 0)) > 1e-6)"},
        {"9 posted bills keep their rows in one posted group",
         "SELECT COUNT(*) FROM AAAAABG B WHERE Draft = 2 AND ((SELECT COUNT(*) FROM AAAAAAR R WHERE R.BillID = B.BillID) > 0 OR "
         "(SELECT COUNT(*) > 0 FROM AAAAABB X WHERE X.BillID = B.BillID) + (SELECT COUNT(*) > 0 FROM AAAAAAP X WHERE X.BillID = "
         "B.BillID) + (SELECT COUNT(*) > 0 FROM AAAAAAT X WHERE X.BillID = B.BillID) + (B.BillType BETWEEN 171 AND 229 AND "
         // the service bill (179) keeps its materials as stock rows beside its entered money lines
         "B.BillType <> 179 AND "
         "(SELECT COUNT(*) > 0 FROM AAAAAAN X WHERE X.BillID = B.BillID AND X.Orientation <> 0)) <> 1)"},
        {"9 no bill waits to post", "SELECT COUNT(*) FROM AAAAABG WHERE Draft = 3"},
        {"10 each costing pool's running totals = its lots",
         "SELECT COUNT(*) FROM (SELECT SUM(q) q, SUM(v) v, SUM(o) o FROM (SELECT CompanyID c, WareID w, StockID s, StockType t, "
         "Quantity q, CAST(round(SumTo * 100) AS INTEGER) v, abs(SumTo * 100 - round(SumTo * 100)) > 1e-6 o FROM AAAAAEY UNION ALL "
         "SELECT CompanyID, WareID, StockID, StockType, -Quantity, -Cents, -OddLots FROM tv_cost_pool) GROUP BY c, w, s, t) "
         "WHERE abs(q) > 1e-6 OR v <> 0 OR o <> 0"},
    };
    QStringList broken;
    // Goes on after a failure, so the result lists whatever is broken, in table order.
    for (const Check& c : checks)
        if (Db.scalar(QString::fromLatin1(c.sql)).toDouble() != 0)
            broken << QString::fromUtf8(c.name);
    return broken;
}

} // namespace testkit
