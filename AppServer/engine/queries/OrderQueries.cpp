#include "OrderQueries.h"
#include "OperatorRights.h"
#include "TSqlFunctions.h"
#include <QDate>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <sqlite3.h>
#include <vector>

namespace tarvo::engine {

bool isOrderBillType(int billType)
{
    switch (billType) {
    case 105: case 106: case 107: case 111: case 114: case 220: case 221: return true;
    default: return false;
    }
}

OrderStateStatements orderStateStatements(const QString& companyFilter, int billType)
{
    QString prefix = companyFilter.trimmed();
    if (prefix == QLatin1String("00000"))
        prefix.clear();
    // LIKE would read % and _ in a company id as patterns; a prefix compare reads them as text.
    const QString open = QStringLiteral("M.BillType = ? AND M.Draft = 0 AND COALESCE(M.OrderOver, 0) = 0 "
                                        "AND substr(COALESCE(M.CompanyID, ''), 1, length(?)) = ?");
    OrderStateStatements s;
    s.binds = {billType, prefix, prefix};
    // Every open ware row once with nothing delivered, and once more for each posted, unreversed
    // row linked to it (neither the original nor the red copy of a reversal delivers), summed per
    // row. The open orders are found first and their rows through the bill index, the linked rows
    // reach their order row through its key (CROSS JOIN keeps both orders): the finished orders'
    // rows, most of the table, are never read.
    s.rows = QStringLiteral("SELECT X.BillDetailID, X.ToQuantity, X.ToReferQuantity, SUM(X.q), SUM(X.rq) FROM (SELECT O.BillDetailID, "
                            "O.ToQuantity, O.ToReferQuantity, 0.0 AS q, 0.0 AS rq FROM AAAAABJ M CROSS JOIN AAAAAAX O ON O.BillID = M.BillID "
                            "WHERE trim(O.WareID) <> '' AND ")
             + open
             + QStringLiteral(" UNION ALL SELECT O.BillDetailID, O.ToQuantity, O.ToReferQuantity, abs(R.Quantity), abs(R.ReferQuantity) FROM "
                              "(SELECT BillID, Quantity, ReferQuantity, OrderMasterID, OrderDetailID FROM AAAAABB WHERE OrderDetailID > 0 "
                              "UNION ALL SELECT BillID, Quantity, ReferQuantity, OrderMasterID, OrderDetailID FROM AAAAAAP WHERE "
                              "OrderDetailID > 0 UNION ALL SELECT BillID, Quantity, ReferQuantity, OrderMasterID, OrderDetailID FROM AAAAAAT "
                              "WHERE OrderDetailID > 0) R CROSS JOIN AAAAABG G ON G.BillID = R.BillID CROSS JOIN AAAAAAX O ON "
                              "O.BillDetailID = R.OrderDetailID CROSS JOIN AAAAABJ M ON M.BillID = O.BillID WHERE O.BillID = "
                              "R.OrderMasterID AND G.Draft = 2 AND COALESCE(G.OldAbolish, 'F') <> 'T' AND trim(O.WareID) <> '' AND ")
             + open + QStringLiteral(") X GROUP BY X.BillDetailID");
    s.rowsBinds = s.binds + s.binds;
    // An order with no ware row stays open: nothing on it was delivered.
    s.finished = QStringLiteral("SELECT M.BillID FROM AAAAABJ M WHERE ") + open
                 + QStringLiteral(" AND EXISTS (SELECT 1 FROM AAAAAAX X WHERE X.BillID = M.BillID AND trim(X.WareID) <> '') AND NOT "
                                  "EXISTS (SELECT 1 FROM AAAAAAX X WHERE X.BillID = M.BillID AND trim(X.WareID) <> '' AND "
                                  "X.Quantity - X.ToQuantity > 1e-9)");
    return s;
}

int queryOrderState(Db& db, const QString& companyFilter, int billType)
{
    if (!isOrderBillType(billType))
        return -1;
    const OrderStateStatements s = orderStateStatements(companyFilter, billType);
    for (const QVariantList& r : db.rows(s.rows, s.rowsBinds)) {
        const double q = r.value(3).toDouble(), rq = r.value(4).toDouble();
        if (std::abs(r.value(1).toDouble() - q) > 1e-9 || std::abs(r.value(2).toDouble() - rq) > 1e-9)
            db.run(QStringLiteral("UPDATE AAAAAAX SET ToQuantity = ?, ToReferQuantity = ? WHERE BillDetailID = ?"),
                   {q, rq, r.value(0)});
    }
    db.run(QStringLiteral("UPDATE AAAAABJ SET OrderOver = 1 WHERE BillID IN (") + s.finished + QLatin1Char(')'), s.binds);
    return 0;
}

bool mayTouchOrder(Db& db, const QString& operatorId, qint64 billId)
{
    const QString op = operatorId.trimmed();
    if (op == QLatin1String("00000"))
        return true;
    const auto m = db.rows(QStringLiteral("SELECT BillType, COALESCE(AuditingMan, ''), COALESCE(PersonID, '') FROM AAAAABJ WHERE BillID = ?"),
                           {billId});
    if (m.isEmpty() || !isOrderBillType(m[0].value(0).toInt()))
        return true;
    if (m[0].value(1).toString().trimmed() == op || m[0].value(2).toString().trimmed() == op)
        return true;
    return operatorHasRight(db, op, 544, 1);
}

namespace {

QString companyPrefix(const QString& company)
{
    const QString prefix = company.trimmed();
    return prefix == QLatin1String("00000") ? QString() : prefix;
}

// The qualifying quotes: ware rows of the company's inquiries in the range, of the supplier, the
// ware and the number text when given (a ware since deleted drops out at the rows' ware join).
// Texts are compared as they are (instr, not LIKE, so that % and _ in a number are plain
// characters). The inquiries are read first and their rows through the bill index (CROSS JOIN
// keeps that order), so the conditions on the bill are weighed once a bill, not once a row.
#define QUOTE_BILLS "FROM AAAAABJ M CROSS JOIN AAAAAAX R ON R.BillID = M.BillID WHERE "
#define QUOTE_CONDITIONS                                                                                                                       \
    "M.BillType = 105 AND M.Draft = 0 AND substr(M.Date, 1, 10) BETWEEN ? AND ? AND substr(COALESCE(M.CompanyID, ''), 1, length(?)) = ? "     \
    "AND trim(M.ClientID) <> '' AND (? = '' OR M.ClientID = ?) AND (? = '' OR R.WareID = ?) AND (? = '' OR instr(M.Number, ?) > 0)"
const char* kQuotesFrom = QUOTE_BILLS "trim(R.WareID) <> '' AND " QUOTE_CONDITIONS;
// The same rows for the comparison's own pass, which skips a blank ware id itself.
const char* kQuoteRows = "SELECT M.BillID, M.ClientID, M.Date, R.BillDetailID, R.WareID, R.TaxPrice, R.Quantity " QUOTE_BILLS QUOTE_CONDITIONS;
#undef QUOTE_BILLS
#undef QUOTE_CONDITIONS

QVariantList quoteBinds(const ConsultQuery& q)
{
    const QString co = companyPrefix(q.company), client = q.supplierId.trimmed(), ware = q.wareId.trimmed(), number = q.number.trimmed();
    return {q.from.trimmed().left(10), q.to.trimmed().left(10), co, co, client, client, ware, ware, number, number};
}

bool isDay(const QString& text) { return QDate::fromString(text.trimmed().left(10), Qt::ISODate).isValid() && text.trimmed().size() >= 10; }

} // namespace

ConsultStatements consultStatements(const ConsultQuery& q)
{
    ConsultStatements s;
    s.suppliersSql = QStringLiteral("SELECT COUNT(DISTINCT M.ClientID COLLATE BINARY) ") + QLatin1String(kQuotesFrom);
    s.suppliersBinds = quoteBinds(q);
    const QString co = companyPrefix(q.company);
    s.rowsBinds = quoteBinds(q) + quoteBinds(q) + QVariantList{co, co};
    return s;
}

QString ConsultStatements::rows(int suppliers) const
{
    // Each supplier's latest quote of each ware (the latest inquiry, its last row of the ware), the
    // suppliers numbered 1 … N in code order; then one row per ware with a column group per
    // supplier; then the ware's latest posted purchase that was not reversed, looked up once per
    // ware through the purchase rows of the ware.
    // Ids and days compare as they are stored (binary): the account set's collation is for what
    // people read, and sorting 100,000 quote rows through it costs most of the call.
    // The suppliers are numbered first, from the qualifying bills; each quote row then takes its
    // bill's supplier number as the bill is read, so the rows need no look-up of their own.
    const QString from = QLatin1String(kQuotesFrom);
    QString joined = from;
    joined.replace(QLatin1String("CROSS JOIN AAAAAAX R ON R.BillID = M.BillID WHERE "),
                   QLatin1String("CROSS JOIN S CROSS JOIN AAAAAAX R ON R.BillID = M.BillID WHERE S.ClientID = M.ClientID AND "));
    QString sql = QStringLiteral("WITH S AS MATERIALIZED (SELECT X.ClientID, COALESCE(C.LongName, '') AS ClientName, ROW_NUMBER() OVER "
                                 "(ORDER BY COALESCE(C.CodeName, ''), X.ClientID) AS K FROM (SELECT DISTINCT M.ClientID COLLATE BINARY AS "
                                 "ClientID ")
                  + from
                  + QStringLiteral(") X LEFT JOIN AAAAABY C ON C.SelfID = X.ClientID), Q AS (SELECT R.WareID, M.ClientID, S.K, R.TaxPrice AS "
                                   "Price, R.Quantity, ROW_NUMBER() OVER (PARTITION BY R.WareID COLLATE BINARY, M.ClientID COLLATE BINARY "
                                   "ORDER BY M.Date COLLATE BINARY DESC, M.BillID DESC, R.BillDetailID DESC) AS Latest ")
                  + joined
                  + QStringLiteral("), L AS MATERIALIZED (SELECT * FROM Q WHERE Latest = 1), G AS MATERIALIZED (SELECT L.WareID, MAX(L.Quantity) "
                                   "AS AccordCount");
    QString columns;
    // Only the figures are gathered per row; a supplier's id and name go with its quantity, so
    // they are read once per supplier (the uncorrelated look-ups run once).
    for (int k = 1; k <= suppliers; ++k) {
        sql += QStringLiteral(", MAX(CASE WHEN L.K = %1 THEN L.Price END) AS P%1, MAX(CASE WHEN L.K = %1 THEN L.Quantity END) AS Q%1").arg(k);
        columns += QStringLiteral(", CASE WHEN P.Q%1 IS NULL THEN '' ELSE (SELECT ClientName FROM S WHERE K = %1) END AS C%1ClientName, "
                                  "COALESCE(P.P%1, 0.0) AS C%1Price, CASE WHEN P.Q%1 IS NULL THEN '' ELSE (SELECT ClientID FROM S WHERE K = %1) "
                                  "END AS C%1ClientID, COALESCE(P.Q%1, 0.0) AS C%1Quantity")
                       .arg(k);
    }
    // The unary plus keeps the planner on the ware's purchase rows instead of every posted bill.
    sql += QStringLiteral(" FROM L GROUP BY L.WareID COLLATE BINARY), P AS MATERIALIZED (SELECT G.*, (SELECT B.BillDetailID FROM AAAAAAP B JOIN AAAAABG M ON "
                          "M.BillID = B.BillID WHERE B.WareID = G.WareID AND +M.BillType IN (112, 122, 224) AND +M.Draft = 2 AND "
                          "COALESCE(M.OldAbolish, 'F') <> 'T' AND substr(COALESCE(M.CompanyID, ''), 1, length(?)) = ? ORDER BY M.Date DESC, "
                          "M.BillID DESC, B.BillDetailID DESC LIMIT 1) AS DetailID FROM G) "
                          "SELECT '1' AS Checked, W.CodeName, W.LongName AS WareName, W.Standard, W.WareType, W.ProducingArea, W.UnitName0, "
                          "P.AccordCount, COALESCE(BC.LongName, '') AS IntoClient, COALESCE(PM.ClientID, '') AS IntoClientID, CASE WHEN "
                          "PR.BillDetailID IS NULL THEN W.IntoPrice ELSE abs(PR.TaxPrice) END AS IntoPrice, W.SelfID")
           + columns
           + QStringLiteral(" FROM P JOIN AAAAAFT W ON W.SelfID = P.WareID LEFT JOIN AAAAAAP PR ON PR.BillDetailID = P.DetailID LEFT JOIN "
                            "AAAAABG PM ON PM.BillID = PR.BillID LEFT JOIN AAAAABY BC ON BC.SelfID = PM.ClientID ORDER BY W.CodeName, "
                            "W.SelfID");
    return sql;
}

namespace {

// A text cell of the current row as bytes (a NULL reads as empty).
QByteArray columnBytes(sqlite3_stmt* st, int c)
{
    const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
    return p ? QByteArray(p, sqlite3_column_bytes(st, c)) : QByteArray();
}

// What trim(x) <> '' tests: anything but blanks.
bool isBlank(const char* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i] != ' ')
            return false;
    return true;
}

int collated(const QByteArray& a, const QByteArray& b) { return tsql::compareText(a.constData(), int(a.size()), b.constData(), int(b.size())); }

// The next row of a statement: true with a row, false at its end.
bool nextRow(Db& db, Db::CachedStatement& st)
{
    const int rc = st.step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw DbError(db.lastError().toStdString());
    return rc == SQLITE_ROW;
}

// A look-up by one text key through a statement kept for the whole call; true with a row.
bool lookUp(Db& db, Db::CachedStatement& st, const QByteArray& key)
{
    sqlite3_reset(st.get());
    sqlite3_bind_text(st.get(), 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    return nextRow(db, st);
}

struct QuoteBill
{
    qint64 id = 0;
    QByteArray date;
    int supplier = 0;   // in the order the suppliers were met
};

struct Quote
{
    int bill = 0;   // into the bills read
    qint64 detail = 0;
    double price = 0, quantity = 0;
};

struct Supplier
{
    QByteArray id, code, name;
    int column = 0;   // 1 … N
};

struct QuotedWare
{
    QByteArray key;   // the ware id as the quotes hold it
    QByteArray code, name, standard, type, area, unit, selfId;
    double ownPrice = 0;
};

} // namespace

int consultCompare(Db& db, const ConsultQuery& q, QByteArray* packet, int* suppliers)
{
    *suppliers = 0;
    packet->clear();
    if (!isDay(q.from) || !isDay(q.to))
        return -1;
    const ReadTransaction reading(db);
    // One pass over the qualifying quote rows in the order they are stored (bill by bill): each
    // supplier's latest quote of each ware (latest bill date, then bill, then row, dates as
    // stored) is kept as the rows go by, so nothing is sorted and the rows are read once.
    std::vector<QuoteBill> bills;
    std::vector<Quote> quotes;
    std::vector<Supplier> met;
    std::vector<QuotedWare> wares;
    QHash<QByteArray, int> supplierOf, wareOf;
    QHash<quint64, int> quoteOf;   // ware << 32 | supplier
    {
        Db::CachedStatement st = db.statement(QLatin1String(kQuoteRows), quoteBinds(q));
        sqlite3_stmt* s = st.get();
        int rc;
        while ((rc = st.step()) == SQLITE_ROW) {
            const char* wp = reinterpret_cast<const char*>(sqlite3_column_text(s, 4));
            const int wn = sqlite3_column_bytes(s, 4);
            if (!wp || isBlank(wp, wn))
                continue;
            const qint64 billId = sqlite3_column_int64(s, 0);
            if (bills.empty() || bills.back().id != billId) {
                QuoteBill b;
                b.id = billId;
                b.date = columnBytes(s, 2);
                const QByteArray client = columnBytes(s, 1);
                auto it = supplierOf.constFind(client);
                if (it == supplierOf.cend()) {
                    it = supplierOf.insert(client, int(met.size()));
                    met.push_back(Supplier{client, {}, {}, 0});
                }
                b.supplier = *it;
                bills.push_back(std::move(b));
            }
            const int bill = int(bills.size()) - 1;
            auto w = wareOf.constFind(QByteArray::fromRawData(wp, wn));
            if (w == wareOf.cend()) {
                w = wareOf.insert(QByteArray(wp, wn), int(wares.size()));
                wares.push_back(QuotedWare{});
                wares.back().key = QByteArray(wp, wn);
            }
            Quote quote{bill, sqlite3_column_int64(s, 3), sqlite3_column_double(s, 5), sqlite3_column_double(s, 6)};
            const quint64 slot = quint64(*w) << 32 | quint64(bills[size_t(bill)].supplier);
            auto k = quoteOf.find(slot);
            if (k == quoteOf.end()) {
                quoteOf.insert(slot, int(quotes.size()));
                quotes.push_back(quote);
                continue;
            }
            Quote& kept = quotes[size_t(*k)];
            const QuoteBill &was = bills[size_t(kept.bill)], &now = bills[size_t(bill)];
            const int byDate = now.date == was.date ? 0 : (now.date < was.date ? -1 : 1);
            if (byDate > 0 || (byDate == 0 && (now.id > was.id || (now.id == was.id && quote.detail > kept.detail))))
                kept = quote;
        }
        if (rc != SQLITE_DONE)
            throw DbError(db.lastError().toStdString());
    }
    if (met.empty())
        return 0;

    // The suppliers as columns 1 … N by code, then id (both as stored); a supplier missing from
    // the clients keeps an empty code and name.
    {
        Db::CachedStatement st = db.statement(QStringLiteral("SELECT CodeName, LongName FROM AAAAABY WHERE SelfID = ?"));
        for (Supplier& sp : met)
            if (lookUp(db, st, sp.id)) {
                sp.code = columnBytes(st.get(), 0);
                sp.name = columnBytes(st.get(), 1);
            }
        std::vector<int> order(met.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const Supplier &x = met[size_t(a)], &y = met[size_t(b)];
            return x.code != y.code ? x.code < y.code : x.id < y.id;
        });
        for (size_t i = 0; i < order.size(); ++i)
            met[size_t(order[i])].column = int(i) + 1;
    }
    const int n = int(met.size());

    // The wares that still exist, in code order (the set's collation, as the lists sort them).
    std::vector<int> shown;
    {
        Db::CachedStatement st = db.statement(QStringLiteral("SELECT CodeName, LongName, Standard, WareType, ProducingArea, UnitName0, "
                                                             "IntoPrice, SelfID FROM AAAAAFT WHERE SelfID = ?"));
        for (size_t i = 0; i < wares.size(); ++i) {
            QuotedWare& w = wares[i];
            if (!lookUp(db, st, w.key))
                continue;
            sqlite3_stmt* s = st.get();
            w.code = columnBytes(s, 0);
            w.name = columnBytes(s, 1);
            w.standard = columnBytes(s, 2);
            w.type = columnBytes(s, 3);
            w.area = columnBytes(s, 4);
            w.unit = columnBytes(s, 5);
            w.ownPrice = sqlite3_column_double(s, 6);
            w.selfId = columnBytes(s, 7);
            shown.push_back(int(i));
        }
        std::sort(shown.begin(), shown.end(), [&](int a, int b) {
            const QuotedWare &x = wares[size_t(a)], &y = wares[size_t(b)];
            if (const int c = collated(x.code, y.code))
                return c < 0;
            if (const int c = collated(x.selfId, y.selfId))
                return c < 0;
            return x.key < y.key;
        });
    }
    if (shown.empty())
        return 0;

    using wire::FieldType;
    QList<wire::FieldDef> fields{{QStringLiteral("Checked"), FieldType::String, 0},       {QStringLiteral("CodeName"), FieldType::String, 0},
                                 {QStringLiteral("WareName"), FieldType::String, 0},      {QStringLiteral("Standard"), FieldType::String, 0},
                                 {QStringLiteral("WareType"), FieldType::String, 0},      {QStringLiteral("ProducingArea"), FieldType::String, 0},
                                 {QStringLiteral("UnitName0"), FieldType::String, 0},     {QStringLiteral("AccordCount"), FieldType::Float, 0},
                                 {QStringLiteral("IntoClient"), FieldType::String, 0},    {QStringLiteral("IntoClientID"), FieldType::String, 0},
                                 {QStringLiteral("IntoPrice"), FieldType::Float, 0},      {QStringLiteral("SelfID"), FieldType::String, 0}};
    std::vector<int> byColumn(size_t(n) + 1);
    for (int i = 0; i < n; ++i)
        byColumn[size_t(met[size_t(i)].column)] = i;
    for (int k = 1; k <= n; ++k) {
        const QString c = QStringLiteral("C%1").arg(k);
        fields += {{c + QLatin1String("ClientName"), FieldType::String, 0}, {c + QLatin1String("Price"), FieldType::Float, 0},
                   {c + QLatin1String("ClientID"), FieldType::String, 0}, {c + QLatin1String("Quantity"), FieldType::Float, 0}};
    }
    wire::PacketWriter w(fields);
    const qint64 limit = packetLimit();
    // The ware's latest posted purchase that was not reversed (latest date in the set's collation,
    // then bill, then row), chosen here from the purchase rows of the ware: an ORDER BY would build
    // a sorter for every ware, and so would a list after IN. The unary plus keeps the planner off
    // the index of every posted bill.
    Db::CachedStatement bought = db.statement(
        QStringLiteral("SELECT abs(B.TaxPrice), M.ClientID, M.Date, M.BillID, B.BillDetailID FROM AAAAAAP B JOIN AAAAABG M ON M.BillID = "
                       "B.BillID WHERE B.WareID = ? AND (+M.BillType = 112 OR +M.BillType = 122 OR +M.BillType = 224) AND +M.Draft = 2 "
                       "AND COALESCE(M.OldAbolish, 'F') <> 'T' AND substr(COALESCE(M.CompanyID, ''), 1, length(?2)) = ?2"));
    const QByteArray co = companyPrefix(q.company).toUtf8();
    sqlite3_bind_text(bought.get(), 2, co.constData(), int(co.size()), SQLITE_TRANSIENT);
    Db::CachedStatement client = db.statement(QStringLiteral("SELECT LongName FROM AAAAABY WHERE SelfID = ?"));
    QHash<QByteArray, QByteArray> clientNames;
    for (const int i : shown) {
        const QuotedWare& ware = wares[size_t(i)];
        double intoPrice = ware.ownPrice;
        QByteArray intoClientId, lastDate;
        qint64 lastBill = 0, lastRow = 0;
        bool found = false;
        for (bool row = lookUp(db, bought, ware.key); row; row = nextRow(db, bought)) {
            sqlite3_stmt* b = bought.get();
            const char* dp = reinterpret_cast<const char*>(sqlite3_column_text(b, 2));
            const int dn = dp ? sqlite3_column_bytes(b, 2) : 0;
            const int byDate = found ? tsql::compareText(dp ? dp : "", dn, lastDate.constData(), int(lastDate.size())) : 1;
            const qint64 bill = sqlite3_column_int64(b, 3), detail = sqlite3_column_int64(b, 4);
            if (byDate > 0 || (byDate == 0 && (bill > lastBill || (bill == lastBill && detail > lastRow)))) {
                intoPrice = sqlite3_column_double(b, 0);
                intoClientId = columnBytes(b, 1);
                lastDate = QByteArray(dp ? dp : "", dn);
                lastBill = bill;
                lastRow = detail;
                found = true;
            }
        }
        QByteArray intoClient;
        if (found) {
            auto it = clientNames.constFind(intoClientId);
            if (it == clientNames.cend())
                it = clientNames.insert(intoClientId, lookUp(db, client, intoClientId) ? columnBytes(client.get(), 0) : QByteArray());
            intoClient = *it;
        }
        double accord = 0;
        bool any = false;
        for (int k = 1; k <= n; ++k) {
            const auto it = quoteOf.constFind(quint64(i) << 32 | quint64(byColumn[size_t(k)]));
            if (it == quoteOf.cend())
                continue;
            const double qty = quotes[size_t(*it)].quantity;
            accord = any ? std::max(accord, qty) : qty;
            any = true;
        }
        auto text = [&](const QByteArray& t) { w.textUtf8(t.constData(), t.size()); };
        w.textUtf8("1", 1);
        text(ware.code);
        text(ware.name);
        text(ware.standard);
        text(ware.type);
        text(ware.area);
        text(ware.unit);
        w.real(accord);
        text(intoClient);
        text(intoClientId);
        w.real(intoPrice);
        text(ware.selfId);
        for (int k = 1; k <= n; ++k) {
            const int sp = byColumn[size_t(k)];
            const auto it = quoteOf.constFind(quint64(i) << 32 | quint64(sp));
            if (it == quoteOf.cend()) {
                w.textUtf8("", 0);
                w.real(0);
                w.textUtf8("", 0);
                w.real(0);
                continue;
            }
            const Quote& qt = quotes[size_t(*it)];
            text(met[size_t(sp)].name);
            w.real(qt.price);
            text(met[size_t(sp)].id);
            w.real(qt.quantity);
        }
        if (limit > 0 && w.bytes() > limit)
            throw DbError("the result is larger than one call may prepare");
    }
    *packet = w.finish();
    *suppliers = n;
    return 0;
}

} // namespace tarvo::engine
