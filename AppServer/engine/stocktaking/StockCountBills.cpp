#include "StockCountBills.h"
#include "StockCount.h"
#include "TSqlFunctions.h"
#include <sqlite3.h>
#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>
#include <set>
#include <tuple>
#include <vector>
#include <cmath>
#include <limits>

namespace tarvo::engine {
namespace {

// A number as a terminal reads it: no trailing zeros.
QString numberSql(const QString& e)
{
    return QStringLiteral("CASE WHEN %1 = CAST(%1 AS INTEGER) THEN CAST(CAST(%1 AS INTEGER) AS TEXT) ELSE CAST(ROUND(%1, 6) AS TEXT) END")
        .arg(e);
}

// Where a count bill's rows stand: the row's own store, else the bill's.
const QString kCountRowsInStore = QStringLiteral(
    "FROM AAAAAAX D JOIN AAAAABJ M ON M.BillID = D.BillID JOIN AAAAAFT T ON T.SelfID = D.WareID "
    "WHERE M.BillType = 300 AND M.CompanyID = ? AND (CASE WHEN D.StockID <> '' THEN D.StockID ELSE M.StockID END) = ? ");

bool itemOn(Db& db, int item)
{
    return db.scalar(QStringLiteral("SELECT STATS FROM AAAAAFQ WHERE \"Order\" = ?"), {item}).toInt() == 1;
}

QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// A list's date range: day 0 (1899-12-30) or blank is no lower bound, a blank end none above.
std::pair<QString, QString> dateBounds(const QString& from, const QString& to)
{
    return {from.trimmed() <= QLatin1String("1899-12-30") ? QString() : from.trimmed().left(10),
            to.trimmed().isEmpty() ? QStringLiteral("9999-12-31") : to.trimmed().left(10)};
}

// A lot's key in a comparison: ware, position and batch.
using LotKey = std::tuple<QString, QString, qint64>;

struct Figures
{
    double qty = 0, refer = 0, sum = 0;
    QString block, produce, overdue;
};

// A row of a loss or overflow draft.
struct Line
{
    LotKey key;
    double diff, referDiff, price;
    QString block, produce, overdue;
    int costing;
    double retail;
};

// A lot's key as read from a statement: ids as stored, equal as their collation compares them.
struct RawKey
{
    std::string ware, position;
    qint64 batch = 0;
};

bool sameId(const std::string& a, const std::string& b)
{
    return tsql::compareText(a.data(), int(a.size()), b.data(), int(b.size())) == 0;
}

// A hash that ids equal under the collation share: case folded, trailing blanks dropped, and a
// date's text only up to its day (a date equals its midnight however it is written).
size_t idHash(const std::string& id)
{
    size_t n = id.size();
    while (n > 0 && id[n - 1] == ' ')
        --n;
    if (n >= 10 && id[4] == '-' && id[7] == '-')
        n = 10;
    size_t h = 14695981039346656037ull;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(id[i]);
        if (c >= 'a' && c <= 'z')
            c -= 32;
        h = (h ^ c) * 1099511628211ull;
    }
    return h;
}

struct RawKeyHash
{
    size_t operator()(const RawKey& k) const { return idHash(k.ware) ^ (idHash(k.position) * 31) ^ std::hash<qint64>()(k.batch); }
};

struct RawKeyEqual
{
    bool operator()(const RawKey& a, const RawKey& b) const { return a.batch == b.batch && sameId(a.ware, b.ware) && sameId(a.position, b.position); }
};

// The drafts of a generation, either of them 0 when it was not made.
struct Generation
{
    qint64 id = 0, lose = 0, spill = 0;
};

// A preparation is its header row (no ware) and the lots inserted right after it in the same
// transaction: the rows up to the next header of any store. Only the header carries the
// generation that used it (UsedBy), so marking a preparation used writes one row.
const QString kLotsOfHeader = QStringLiteral(
    "P.SnapID > H.SnapID AND P.SnapID < COALESCE((SELECT MIN(N.SnapID) FROM tv_count_snapshot N WHERE N.WareID = '' "
    "AND N.SnapID > H.SnapID), 9223372036854775807) AND P.WareID <> ''");

// The batch a lot of table alias `a` is compared under: a ware costed on average is one batch
// (0) per position. Its costing mode is looked up only where the batch is not 0 already.
QString lotBatchKey(const QString& a)
{
    return QStringLiteral("CASE WHEN CAST(%1.WareOrder AS INTEGER) = 0 THEN 0 WHEN (SELECT CostingMode FROM AAAAAFT WHERE SelfID = %1.WareID) = 0 "
                          "THEN 0 ELSE CAST(%1.WareOrder AS INTEGER) END")
        .arg(a);
}

// The store's open preparation: its header and the end of its lots (0, 0 when there is none).
std::pair<qint64, qint64> openPreparation(Db& db, const QString& co, const QString& st)
{
    const qint64 head = db.scalar(QStringLiteral("SELECT MAX(SnapID) FROM tv_count_snapshot WHERE CompanyID = ? AND StockID = ? AND WareID = '' "
                                                 "AND UsedBy = 0"),
                                  {co, st})
                            .toLongLong();
    if (head <= 0)
        return {0, 0};
    const QVariant next = db.scalar(QStringLiteral("SELECT MIN(SnapID) FROM tv_count_snapshot WHERE WareID = '' AND SnapID > ?"), {head});
    return {head, next.isNull() ? std::numeric_limits<qint64>::max() : next.toLongLong()};
}

// Removes the store's open preparation, its lots with it.
void dropOpenPreparation(Db& db, const QString& co, const QString& st)
{
    const auto [head, end] = openPreparation(db, co, st);
    if (head > 0)
        db.run(QStringLiteral("DELETE FROM tv_count_snapshot WHERE SnapID >= ? AND SnapID < ?"), {head, end});
}

} // namespace

QByteArray terminalWares(Db& db, const QString& company, const QString& store, int* rows)
{
    const QString sql = QStringLiteral(
        "SELECT T.BarCode AS BarCode, T.LongName AS LongName, T.CodeName AS CodeName, T.UnitName0 AS Unit, %1 AS IntoPrice, "
        "%2 AS SellPrice, %3 AS Stock, COALESCE(C.LongName, '') AS Client, T.Standard AS Standard "
        "FROM (SELECT WareID, SUM(Quantity) AS Qty FROM AAAAAEY WHERE CompanyID = ? AND StockID = ? AND StockType = 0 "
        "GROUP BY WareID HAVING SUM(Quantity) <> 0) S JOIN AAAAAFT T ON T.SelfID = S.WareID "
        "LEFT JOIN AAAAABY C ON C.SelfID = T.ClientID AND T.ClientID <> '' ORDER BY T.CodeName, T.SelfID")
                            .arg(numberSql(QStringLiteral("T.IntoPrice")), numberSql(QStringLiteral("T.PriceRetail")),
                                 numberSql(QStringLiteral("S.Qty")));
    return db.packet(sql, {company.trimmed(), store.trimmed()}, rows);
}

int importStockCheckRow(Db& db, const QString& operatorId, const QString& company, const QString& storeName,
                        const QString& storeCode, const QString& barcode, double quantity, qint64 mark)
{
    const QVariant store = db.scalar(QStringLiteral("SELECT SelfID FROM AAAAAEO WHERE LongName = ? AND CodeName = ? AND NodeSum = 0 LIMIT 1"),
                                     {storeName.trimmed(), storeCode.trimmed()});
    if (!store.isValid() || store.isNull())
        return -4;
    const QString code = barcode.trimmed();
    if (code.isEmpty())
        return -6;
    const QVariant ware = db.scalar(QStringLiteral(
                                        "SELECT SelfID FROM (SELECT SelfID, 1 AS K FROM AAAAAFT WHERE BarCode = ?1 AND NodeSum <= 0 "
                                        "UNION ALL SELECT U.WareID, 2 FROM AAAAAFX U JOIN AAAAAFT T ON T.SelfID = U.WareID AND T.NodeSum <= 0 "
                                        "WHERE U.BarCode = ?1 "
                                        "UNION ALL SELECT V.WareID, 3 FROM AAAAAFV V JOIN AAAAAFT T ON T.SelfID = V.WareID AND T.NodeSum <= 0 "
                                        "WHERE V.BarCode = ?1 AND V.MultiMode = 2) ORDER BY K LIMIT 1"),
                                    {code});
    if (!ware.isValid() || ware.isNull())
        return -6;
    const QString co = company.trimmed();
    if (db.scalar(QStringLiteral("SELECT 1 FROM AAAAAEH WHERE CompanyID = ? AND StockID = ? AND WareID = ? LIMIT 1"),
                  {co, store, ware})
            .isValid())
        return -5;
    const QList<QVariantList> book = db.rows(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0), COALESCE(SUM(ReferQuantity), 0), "
                                                            "COALESCE(SUM(SumTo), 0), (SELECT CostingMode FROM AAAAAFT WHERE SelfID = ?3) "
                                                            "FROM AAAAAEY WHERE CompanyID = ?1 AND StockID = ?2 AND WareID = ?3 AND StockType = 0"),
                                             {co, store, ware});
    StockCountRow r;
    r.company = co;
    r.person = operatorId.trimmed();
    r.store = store.toString();
    r.ware = ware.toString();
    r.counted = quantity;
    r.date = today();
    r.book = book.value(0).value(0).toDouble();
    r.bookRefer = book.value(0).value(1).toDouble();
    r.bookSum = book.value(0).value(2).toDouble();
    r.costingMode = book.value(0).value(3).toLongLong();
    r.tag = mark;
    return saveStockCountRow(db, r) > 0 ? 0 : -6;
}

int importStockCheckRows(Db& db, const QString& operatorId, const QString& company, const QString& storeName,
                         const QString& storeCode, const QList<std::pair<QString, double>>& lines, qint64 mark, int* refused)
{
    // A barcode scanned at two places in one file is one ware counted twice: its lines are
    // summed into the line where it first appears.
    QList<std::pair<QString, double>> summed;
    QList<int> firstLine;
    QHash<QString, qsizetype> at;
    for (int i = 0; i < lines.size(); ++i) {
        const QString code = lines[i].first.trimmed();
        const auto found = at.constFind(code);
        if (found != at.constEnd() && !code.isEmpty()) {
            summed[*found].second += lines[i].second;
            continue;
        }
        at.insert(code, summed.size());
        summed.append({lines[i].first, lines[i].second});
        firstLine.append(i);
    }
    for (qsizetype i = 0; i < summed.size(); ++i) {
        const int r = importStockCheckRow(db, operatorId, company, storeName, storeCode, summed[i].first, summed[i].second, mark);
        if (r < 0) {
            if (refused)
                *refused = firstLine[i];
            return r;
        }
    }
    return int(lines.size());
}

bool hasOpenCountBills(Db& db, const QString& company, const QString& store)
{
    return db.scalar(QStringLiteral("SELECT 1 FROM AAAAABJ M WHERE M.BillType = 300 AND M.CompanyID = ?1 AND M.CheckState = 0 "
                                    "AND (M.StockID = ?2 OR EXISTS (SELECT 1 FROM AAAAAAX D WHERE D.BillID = M.BillID AND D.StockID = ?2)) "
                                    "LIMIT 1"),
                     {company.trimmed(), store.trimmed()})
        .isValid();
}

int prepareStockCheck(Db& db, const QString& company, const QString& mode, const QString& date, const QString& store)
{
    const QString co = company.trimmed(), st = store.trimmed(), m = mode.trimmed().toUpper();
    if ((m != QLatin1String("A") && m != QLatin1String("D")) || st.isEmpty()
        || !db.scalar(QStringLiteral("SELECT 1 FROM AAAAAEO WHERE SelfID = ? AND NodeSum = 0"), {st}).isValid())
        return -1;
    if (hasOpenCountBills(db, co, st))
        return -2;
    dropOpenPreparation(db, co, st);
    if (m == QLatin1String("D"))
        return 0;
    const QString day = date.trimmed().isEmpty() ? today() : date.trimmed().left(10);
    // A header row (no ware) marks the store prepared even when it holds nothing.
    db.run(QStringLiteral("INSERT INTO tv_count_snapshot (CompanyID, StockID, Date) VALUES (?, ?, ?)"), {co, st, day});
    db.run(QStringLiteral("INSERT INTO tv_count_snapshot (CompanyID, StockID, PositionID, WareID, WareOrder, BatchKey, BlockNumber, "
                          "ProduceDate, OverdueDate, Quantity, ReferQuantity, SumTo, Date) "
                          "SELECT Y.CompanyID, Y.StockID, Y.PositionID, Y.WareID, Y.WareOrder, ") + lotBatchKey(QStringLiteral("Y"))
               + QStringLiteral(", Y.BlockNumber, Y.ProduceDate, Y.OverdueDate, Y.Quantity, Y.ReferQuantity, Y.SumTo, ? FROM AAAAAEY Y "
                                "WHERE Y.CompanyID = ? AND Y.StockID = ? AND Y.StockType = 0 AND Y.WareID <> ''"),
           {day, co, st});
    return 0;
}

QByteArray stockCheckBills(Db& db, const QString& company, const QString& from, const QString& to, const QString& store,
                           int mode, const QString& operatorFilter, int* rows)
{
    const auto [lower, upper] = dateBounds(from, to);
    const QString sql = QStringLiteral(
        "SELECT M.Number AS Number, COALESCE(K.LongName, '') AS kLongName, '' AS mLongName, M.Date AS Date, M.ToDate AS TODATE, "
        "COALESCE(E.LongName, '') AS eLongName, M.CheckState AS CheckState, M.Summary AS SUMMARY, M.Memo AS Memo, "
        "M.BillID AS BillID, M.BillType AS BillType, M.LoseBillTag AS LoseBillTag, M.SpillBillTag AS SpillBillTag "
        "FROM AAAAABJ M LEFT JOIN AAAAAEO K ON K.SelfID = M.StockID LEFT JOIN AAAAADG E ON E.SelfID = M.PersonID "
        "WHERE M.BillType = 300 AND M.CompanyID = ?1 AND substr(M.Date, 1, 10) >= ?2 AND substr(M.Date, 1, 10) <= ?3 "
        "AND (?4 = '' OR M.StockID = ?4) AND (?5 <> 0 OR M.CheckState = 0) AND (?6 = '00000' OR M.AuditingMan = ?6) "
        "ORDER BY M.Date, M.BillID");
    return db.packet(sql, {company.trimmed(), lower, upper, store.trimmed(), mode, operatorFilter.trimmed()}, rows);
}

QByteArray stockCheckStat(Db& db, const QString& company, const QString& from, const QString& to, const QString& store,
                          int* rows)
{
    const auto [lower, upper] = dateBounds(from, to);
    // Book per ware: the preparation a bill's generation used, else the store's open one, else
    // the current lots.
    const QString sql = QStringLiteral(
        "WITH B AS (SELECT DISTINCT M.BillID, CASE WHEN D.StockID <> '' THEN D.StockID ELSE M.StockID END AS Store, M.LoseBillTag, "
        "M.SpillBillTag FROM AAAAAAX D JOIN AAAAABJ M ON M.BillID = D.BillID WHERE M.BillType = 300 AND M.CompanyID = ?1 "
        "AND substr(M.Date, 1, 10) >= ?2 AND substr(M.Date, 1, 10) <= ?3 AND (?4 = '' OR M.StockID = ?4 OR D.StockID = ?4)), "
        "C AS (SELECT D.WareID, SUM(D.Quantity) AS Qty FROM AAAAAAX D JOIN B ON B.BillID = D.BillID GROUP BY D.WareID), "
        "S AS (SELECT DISTINCT B.Store, COALESCE((SELECT G.GenID FROM tv_count_generation G WHERE (B.LoseBillTag > 0 AND G.LoseBillID = "
        "B.LoseBillTag) OR (B.SpillBillTag > 0 AND G.SpillBillID = B.SpillBillTag)), 0) AS Gen FROM B), "
        "HS AS (SELECT H.SnapID, H.StockID FROM tv_count_snapshot H JOIN S ON S.Store = H.StockID AND H.UsedBy = S.Gen "
        "WHERE H.CompanyID = ?1 AND H.WareID = ''), "
        "K AS (SELECT P.WareID, SUM(P.Quantity) AS Qty, SUM(P.SumTo) AS Sum FROM HS H JOIN tv_count_snapshot P ON ")
        + kLotsOfHeader
        + QStringLiteral(
        " GROUP BY P.WareID), "
        "L AS (SELECT Y.WareID, SUM(Y.Quantity) AS Qty, SUM(Y.SumTo) AS Sum FROM AAAAAEY Y WHERE Y.CompanyID = ?1 AND Y.StockType = 0 "
        "AND Y.StockID IN (SELECT Store FROM S) AND NOT EXISTS (SELECT 1 FROM HS WHERE HS.StockID = Y.StockID) GROUP BY Y.WareID), "
        "W AS (SELECT WareID FROM C UNION SELECT WareID FROM K UNION SELECT WareID FROM L), "
        "F AS (SELECT W.WareID, COALESCE(K.Qty, 0) + COALESCE(L.Qty, 0) AS BookQty, COALESCE(K.Sum, 0) + COALESCE(L.Sum, 0) AS BookSum, "
        "COALESCE(C.Qty, 0) AS CheckQty FROM W LEFT JOIN C ON C.WareID = W.WareID LEFT JOIN K ON K.WareID = W.WareID "
        "LEFT JOIN L ON L.WareID = W.WareID) "
        "SELECT T.CodeName, T.LongName, T.BarCode, T.UnitName0 AS UnitName, "
        "CASE WHEN F.BookQty <> 0 THEN F.BookSum / F.BookQty ELSE 0 END AS CostPrice, F.BookQty AS StockQuantity, "
        "F.BookSum AS StockTotal, F.CheckQty AS CheckQuantity, "
        "CASE WHEN F.BookQty <> 0 THEN F.CheckQty * F.BookSum / F.BookQty ELSE 0 END AS CheckTotal, "
        "F.CheckQty - F.BookQty AS YinKuiQty, "
        "CASE WHEN F.BookQty <> 0 THEN (F.CheckQty - F.BookQty) * F.BookSum / F.BookQty ELSE 0 END AS YinKuiTotal, "
        "T.PriceRetail, F.CheckQty * T.PriceRetail AS RetailSumTo, T.SelfID AS WareID "
        "FROM F JOIN AAAAAFT T ON T.SelfID = F.WareID ORDER BY T.CodeName, T.SelfID");
    return db.packet(sql, {company.trimmed(), lower, upper, store.trimmed()}, rows);
}

int createProfitLossBills(Db& db, const BillActor& who, const ProfitLossRequest& req)
{
    const QString co = who.companyId.trimmed(), st = req.store.trimmed();
    const QString countDate = req.countDate.trimmed().left(10).isEmpty() ? today() : req.countDate.trimmed().left(10);
    const bool currentStock = itemOn(db, 43);
    if (st.isEmpty())
        return -1;
    const auto [head, end] = currentStock ? std::pair<qint64, qint64>{0, 0} : openPreparation(db, co, st);
    if (!currentStock && head <= 0)
        return -1;

    // The open count bills up to the count date that counted something in the store.
    const QList<QVariantList> bills = db.rows(
        QStringLiteral("SELECT M.BillID FROM AAAAABJ M WHERE M.BillType = 300 AND M.CompanyID = ?1 AND M.CheckState = 0 "
                       "AND substr(M.Date, 1, 10) <= ?3 AND EXISTS (SELECT 1 FROM AAAAAAX D JOIN AAAAAFT T ON T.SelfID = D.WareID "
                       "WHERE D.BillID = M.BillID AND (CASE WHEN D.StockID <> '' THEN D.StockID ELSE M.StockID END) = ?2) ORDER BY M.BillID"),
        {co, st, countDate});
    if (bills.isEmpty())
        return -2;

    // The count rows and the book's lots grouped together by lot (ware, position, batch; a ware
    // costed on average is one batch).
    const QString book = currentStock ? QStringLiteral("AAAAAEY L JOIN AAAAAFT T ON T.SelfID = L.WareID WHERE L.StockType = 0 AND ")
                                      : QStringLiteral("tv_count_snapshot L JOIN AAAAAFT T ON T.SelfID = L.WareID WHERE L.SnapID > %1 AND "
                                                       "L.SnapID < %2 AND L.WareID <> '' AND ")
                                            .arg(head)
                                            .arg(end);
    const QString batchOf = QStringLiteral("CASE WHEN T.CostingMode = 0 THEN 0 ELSE CAST(%1 AS INTEGER) END");
    // Every count row and lot is grouped without the ware: the lot's batch was fixed when the
    // store was prepared (the current lots look theirs up), and a count naming no batch needs no
    // look-up. The ware is joined to the groups (a ware unknown drops its group, as it drops
    // its rows).
    const QString countBatch = QStringLiteral("CASE WHEN CAST(D.WareNumber AS INTEGER) = 0 THEN 0 WHEN (SELECT CostingMode FROM AAAAAFT "
                                              "WHERE SelfID = D.WareID) = 0 THEN 0 ELSE CAST(D.WareNumber AS INTEGER) END");
    const QString lots = currentStock
        ? QStringLiteral("SELECT L.WareID, L.PositionID, %1, L.Quantity, L.ReferQuantity, L.SumTo, L.BlockNumber, L.ProduceDate, "
                         "L.OverdueDate FROM AAAAAEY L WHERE L.StockType = 0 AND L.CompanyID = ?1 AND L.StockID = ?2")
              .arg(lotBatchKey(QStringLiteral("L")))
        : QStringLiteral("SELECT L.WareID, L.PositionID, COALESCE(L.BatchKey, %1), L.Quantity, L.ReferQuantity, L.SumTo, "
                         "L.BlockNumber, L.ProduceDate, L.OverdueDate FROM tv_count_snapshot L WHERE L.SnapID > %2 AND L.SnapID < %3 "
                         "AND L.WareID <> '' AND L.CompanyID = ?1 AND L.StockID = ?2")
              .arg(lotBatchKey(QStringLiteral("L")))
              .arg(head)
              .arg(end);
    // Counted rows first, then the lots: the figures of each group are summed in that order.
    const QString countRows = QStringLiteral(
        "SELECT D.WareID, D.PositionID, %1, D.Quantity, D.ReferQuantity FROM AAAAAAX D JOIN AAAAABJ M ON M.BillID = D.BillID "
        "WHERE M.BillType = 300 AND M.CompanyID = ?1 AND (CASE WHEN D.StockID <> '' THEN D.StockID ELSE M.StockID END) = ?2 "
        "AND M.CheckState = 0 AND substr(M.Date, 1, 10) <= ?3")
                                  .arg(countBatch);
    struct Group
    {
        LotKey key;
        bool counted, inBook;
        Figures count, lot;
        int costing;
        double retail;
    };
    // The grouping is done here rather than by a GROUP BY: the rows are read once and summed in
    // place, where sorting every row with all its figures took most of the generation's time.
    // The groups are keyed as the id columns compare (their collation), so one lot is one group
    // however its ids are spelled.
    struct Sums
    {
        bool counted = false, inBook = false;
        double cq = 0, cr = 0, bq = 0, br = 0, bs = 0;
        std::string ware, position;   // the ids as the group's last row spells them
        QByteArray block, produce, overdue;
        bool texts = false;   // block, produce and overdue hold a lot's (the greatest of each)
    };
    std::unordered_map<RawKey, Sums, RawKeyHash, RawKeyEqual> sums;
    sums.reserve(1 << 14);
    auto bytes = [](sqlite3_stmt* s, int col) {
        return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, col)), sqlite3_column_bytes(s, col));
    };
    RawKey probe;   // reused: short ids are read without an allocation
    auto readId = [](std::string& to, sqlite3_stmt* s, int col) {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
        to.assign(t ? t : "", t ? size_t(sqlite3_column_bytes(s, col)) : 0);
    };
    auto groupOf = [&](sqlite3_stmt* s) -> Sums& {
        readId(probe.ware, s, 0);
        readId(probe.position, s, 1);
        probe.batch = sqlite3_column_int64(s, 2);
        auto it = sums.find(probe);
        if (it == sums.end())
            it = sums.emplace(probe, Sums{}).first;
        it->second.ware = probe.ware;
        it->second.position = probe.position;
        return it->second;
    };
    {
        Db::CachedStatement q = db.statement(countRows, {co, st, countDate});
        while (q.step() == SQLITE_ROW) {
            Sums& g = groupOf(q.get());
            g.counted = true;
            g.cq += sqlite3_column_double(q.get(), 3);
            g.cr += sqlite3_column_double(q.get(), 4);
        }
    }
    {
        Db::CachedStatement q = db.statement(lots, {co, st});
        while (q.step() == SQLITE_ROW) {
            sqlite3_stmt* r = q.get();
            Sums& g = groupOf(r);
            g.inBook = true;
            g.bq += sqlite3_column_double(r, 3);
            g.br += sqlite3_column_double(r, 4);
            g.bs += sqlite3_column_double(r, 5);
            // The greatest text of each, byte by byte, as the group's MAX compares them (the
            // count rows' side names no collation for them); an empty one is never greater.
            auto keepGreater = [&](QByteArray& best, int col) {
                if (!g.texts || sqlite3_column_bytes(r, col) > 0) {
                    QByteArray v = bytes(r, col);
                    if (!g.texts || best < v)
                        best = std::move(v);
                }
            };
            keepGreater(g.block, 6);
            keepGreater(g.produce, 7);
            keepGreater(g.overdue, 8);
            g.texts = true;
        }
    }
    std::vector<Group> groups;
    QSet<QString> lookUp;   // wares whose lots are summed below
    Db::CachedStatement wareRow = db.statement(QStringLiteral("SELECT CostingMode, PriceRetail, NodeSum FROM AAAAAFT WHERE SelfID = ?"));
    for (const auto& [k, g] : sums) {
        // Every lot counted that differs from the book or has no lot of its own, and in a full
        // count every lot nobody counted.
        if (!(g.counted && (!g.inBook || std::fabs(g.cq - g.bq) >= 1e-9)) && !(req.fullCount && !g.counted && std::fabs(g.bq) >= 1e-9))
            continue;
        // A ware unknown drops its group, as it drops its rows.
        sqlite3_reset(wareRow.get());
        sqlite3_bind_text(wareRow.get(), 1, g.ware.data(), int(g.ware.size()), SQLITE_TRANSIENT);
        if (wareRow.step() != SQLITE_ROW)
            continue;
        if (sqlite3_column_int(wareRow.get(), 2) != 0)
            return -3;   // a class of wares takes no row
        Group out{{QString::fromStdString(g.ware), QString::fromStdString(g.position), k.batch}, g.counted, g.inBook,
                  {g.cq, g.cr, 0, {}, {}, {}},
                  {g.bq, g.br, g.bs, QString::fromUtf8(g.block), QString::fromUtf8(g.produce), QString::fromUtf8(g.overdue)},
                  sqlite3_column_int(wareRow.get(), 0), sqlite3_column_double(wareRow.get(), 1)};
        if (out.counted && (!out.inBook || std::fabs(out.lot.qty) <= 1e-9))
            lookUp.insert(std::get<0>(out.key));
        groups.push_back(std::move(out));
    }
    // For the few lots without figures of their own: a ware's lots by position and batch, in
    // the order they are summed (a count naming no batch takes all its batches at the position,
    // a lot without a cost takes the ware's).
    std::map<std::pair<QString, QString>, Figures> atPosition;
    QHash<QString, std::pair<double, double>> wareCost;
    if (!lookUp.isEmpty()) {
        QStringList wares(lookUp.begin(), lookUp.end());
        const QString list = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(wares)).toJson(QJsonDocument::Compact));
        for (const QVariantList& r :
             db.rows(QStringLiteral("SELECT L.WareID, L.PositionID, %1, SUM(L.Quantity), SUM(L.ReferQuantity), SUM(L.SumTo) FROM %2 "
                                    "L.CompanyID = ?1 AND L.StockID = ?2 AND L.WareID IN (SELECT value FROM json_each(?3)) GROUP BY 1, 2, 3")
                         .arg(batchOf.arg(QStringLiteral("L.WareOrder")), book),
                     {co, st, list})) {
            Figures& f = atPosition[{r[0].toString(), r[1].toString()}];
            f.qty += r[3].toDouble();
            f.refer += r[4].toDouble();
            f.sum += r[5].toDouble();
            auto& w = wareCost[r[0].toString()];
            w.first += r[3].toDouble();
            w.second += r[5].toDouble();
        }
    }
    // Positions where a count naming no batch took every batch: their lots are compared.
    std::set<std::pair<QString, QString>> merged;
    for (const Group& g : groups)
        if (g.counted && !g.inBook && std::get<2>(g.key) == 0 && atPosition.count({std::get<0>(g.key), std::get<1>(g.key)}))
            merged.insert({std::get<0>(g.key), std::get<1>(g.key)});

    // The lines: what was counted, in lot order, then the lots nobody counted.
    QList<Line> loss, spill;
    for (const bool countedPart : {true, false}) {
        std::vector<const Group*> part;
        for (const Group& g : groups)
            if (g.counted == countedPart && (countedPart || !merged.count({std::get<0>(g.key), std::get<1>(g.key)})))
                part.push_back(&g);
        std::sort(part.begin(), part.end(), [](const Group* a, const Group* b) { return a->key < b->key; });
        for (const Group* g : part) {
            const Figures* lot = g->inBook ? &g->lot : nullptr;
            if (!lot && std::get<2>(g->key) == 0)
                if (const auto a = atPosition.find({std::get<0>(g->key), std::get<1>(g->key)}); a != atPosition.end())
                    lot = &a->second;
            const double diff = g->count.qty - (lot ? lot->qty : 0);
            if (std::fabs(diff) < 1e-9)
                continue;
            double price = 0;
            if (lot && std::fabs(lot->qty) > 1e-9)
                price = lot->sum / lot->qty;
            else if (const auto w = wareCost.constFind(std::get<0>(g->key)); w != wareCost.cend() && std::fabs(w->first) > 1e-9)
                price = w->second / w->first;
            const bool ownLot = g->inBook;
            const Line l{g->key, diff, g->count.refer - (lot ? lot->refer : 0), price, ownLot ? g->lot.block : QString(),
                         ownLot ? g->lot.produce : QString(), ownLot ? g->lot.overdue : QString(), g->costing, g->retail};
            (diff < 0 ? loss : spill).append(l);
        }
    }
    if (loss.isEmpty() && spill.isEmpty())
        return -2;
    auto writeDraft = [&](int billType, const QList<Line>& lines) -> qint64 {
        if (lines.isEmpty())
            return 0;
        QVariantList m = blankSaveValues(masterPositions(), kMasterArgs);
        auto set = [&m](int pos, const QVariant& v) { m[pos - 1] = v; };
        set(1, who.operatorId);
        set(2, co);
        set(4, countDate);
        set(7, billType);
        set(9, QStringLiteral("盘点单生成"));
        set(12, st);
        set(14, QStringLiteral("1"));
        set(15, QStringLiteral("checke"));
        set(17, QStringLiteral("accounte"));
        set(18, who.operatorId);
        set(19, 1);
        set(20, QStringLiteral("F"));
        set(51, req.shop);
        set(52, req.prefix);
        const qint64 billId = saveBillMaster(db, who, m);
        if (billId <= 0)
            return -3;
        double total = 0;
        const QVariantList blank = blankSaveValues(rowPositions(), kRowArgs);
        QList<QVariantList> rows;
        rows.reserve(lines.size());
        for (const Line& l : lines) {
            const double qty = std::fabs(l.diff), price = l.price;
            const double amount = qty * price;
            total += amount;
            QVariantList d = blank;
            auto put = [&d](int pos, const QVariant& v) { d[pos - 1] = v; };
            put(1, who.operatorId);
            put(2, co);
            put(3, billId);
            put(7, st);
            put(9, std::get<0>(l.key));
            put(10, std::get<1>(l.key));
            put(12, qty);
            put(13, 1.0);
            put(14, std::fabs(l.referDiff));
            put(15, 1.0);
            put(16, price);
            put(17, amount);
            put(18, price);
            put(19, l.block);
            put(20, std::get<2>(l.key));
            put(21, price);
            put(22, amount);
            put(23, l.produce);
            put(24, l.overdue);
            put(27, price);
            put(28, amount);
            put(30, countDate);
            put(31, 1001);
            put(36, QString());   // no serial numbers (position 36 is no column: blank it by hand)
            put(37, 1);
            put(38, billType);
            put(39, l.costing);
            put(42, 1.0);
            put(60, l.retail);
            rows.append(std::move(d));
        }
        insertOwnDraftRows(db, who, billId, rows);
        db.run(QStringLiteral("UPDATE AAAAABG SET SumTo = ?, AdjunctCount = (SELECT COALESCE(MAX(AdjunctCount), 0) + 1 FROM AAAAABG "
                              "WHERE BillType = ?) WHERE BillID = ?"),
               {total, billType, billId});
        return billId;
    };
    // A draft refused leaves what was written to the caller's rollback (a negative answer).
    const qint64 lose = writeDraft(133, loss);
    if (lose < 0)
        return -3;
    const qint64 spillId = writeDraft(134, spill);
    if (spillId < 0)
        return -3;
    db.run(QStringLiteral("INSERT INTO tv_count_generation (CompanyID, StockID, CountDate, LoseBillID, SpillBillID) VALUES (?, ?, ?, ?, ?)"),
           {co, st, countDate, lose, spillId});
    const qint64 gen = db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    QStringList ids;
    for (const QVariantList& b : bills)
        ids << QString::number(b[0].toLongLong());
    db.run(QStringLiteral("UPDATE AAAAABJ SET CheckState = 1, LoseBillTag = ?, SpillBillTag = ? WHERE BillID IN (%1)").arg(ids.join(u',')),
           {lose, spillId});
    if (!currentStock)
        db.run(QStringLiteral("UPDATE tv_count_snapshot SET UsedBy = ? WHERE SnapID = ?"), {gen, head});
    return (lose > 0) + (spillId > 0);
}

int revertCountGeneration(Db& db, const BillActor& who, qint64 countBillId)
{
    const QList<QVariantList> bill = db.rows(QStringLiteral("SELECT LoseBillTag, SpillBillTag FROM AAAAABJ WHERE BillID = ? AND BillType = 300"),
                                             {countBillId});
    if (bill.isEmpty())
        return -1;
    const qint64 lose = bill[0].value(0).toLongLong(), spill = bill[0].value(1).toLongLong();
    const QList<QVariantList> gen = db.rows(QStringLiteral("SELECT GenID, LoseBillID, SpillBillID FROM tv_count_generation "
                                                           "WHERE (? > 0 AND LoseBillID = ?) OR (? > 0 AND SpillBillID = ?) LIMIT 1"),
                                            {lose, lose, spill, spill});
    if (gen.isEmpty())
        return -1;
    Generation g{gen[0].value(0).toLongLong(), gen[0].value(1).toLongLong(), gen[0].value(2).toLongLong()};
    // A draft that is no draft any more keeps its generation: posting stores the bill anew (the
    // draft's id goes), and the stock it booked must not be booked again by a new generation.
    for (const qint64 id : {g.lose, g.spill})
        if (id > 0 && db.scalar(QStringLiteral("SELECT Draft FROM AAAAABG WHERE BillID = ?"), {id}).toInt() != 1)
            return kPostedOrMissing;
    for (const qint64 id : {g.lose, g.spill})
        if (id > 0 && deleteDraftBill(db, who, id) < 0)
            return kPostedOrMissing;
    db.run(QStringLiteral("UPDATE AAAAABJ SET CheckState = 0, LoseBillTag = 0, SpillBillTag = 0 WHERE BillType = 300 AND "
                          "((? > 0 AND LoseBillTag = ?) OR (? > 0 AND SpillBillTag = ?))"),
           {g.lose, g.lose, g.spill, g.spill});
    // The generation's preparation is the store's open one again (replacing one made since).
    const QList<QVariantList> where = db.rows(QStringLiteral("SELECT CompanyID, StockID FROM tv_count_generation WHERE GenID = ?"), {g.id});
    if (!where.isEmpty())
        dropOpenPreparation(db, where[0].value(0).toString(), where[0].value(1).toString());
    db.run(QStringLiteral("UPDATE tv_count_snapshot SET UsedBy = 0 WHERE UsedBy = ? AND WareID = ''"), {g.id});
    db.run(QStringLiteral("DELETE FROM tv_count_generation WHERE GenID = ?"), {g.id});
    return 0;
}

} // namespace tarvo::engine
