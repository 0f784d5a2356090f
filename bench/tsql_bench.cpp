// T-SQL layer costs, each beside its raw baseline in the same run: translating a 2 KB statement
// (first time and repeated), a typical SELECT through tsql::run against the same statement
// written for SQLite, prepared, encoded into a packet and finalized directly (and, with a
// session's kept statements, against one statement SQLite prepared once and resets), and exact
// sums of amounts against SQLite's own SUM.
#include "BenchTiming.h"
#include "TSqlLayer.h"
#include "TSqlTranslator.h"
#include "TarvoDb.h"
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

using bench::bestUsPerCall;

// About 2 KB of the client's dialect: joins, ISNULL, CONVERT, CASE, string +, TOP, sub-selects.
static QString bigStatement(int n)
{
    // This text is only translated, never run: it names tables and columns that the small schema
    // in main does not create.
    QString s = QStringLiteral(
        "SELECT TOP 100 M.BillID, M.Number, ISNULL(C.LongName, '') AS ClientName, ISNULL(P.LongName, '') AS PersonName, "
        "CONVERT(varchar(10), M.[Date], 120) AS BillDate, DATEDIFF(day, M.[Date], GETDATE()) AS Age, "
        "CASE WHEN M.Draft = 2 THEN 'D' ELSE 'B' END AS BillLib, LEFT(M.Number, 4) + '-' + RIGHT(M.Number, 3) AS Short, "
        "ISNULL((SELECT SUM(ISNULL(D.SumTo, 0)) FROM AAAAABB D WHERE D.BillID = M.BillID), 0) AS Total, "
        "ISNULL((SELECT COUNT(*) FROM AAAAABB D WHERE D.BillID = M.BillID AND D.Quantity <> 0), 0) AS Lines, "
        "(SELECT TOP 1 W.LongName FROM AAAAAFT W INNER JOIN AAAAABB D ON D.WareID = W.SelfID WHERE D.BillID = M.BillID ORDER BY D.BillDetailID) AS FirstWare, "
        "CASE WHEN CharIndex('-', C.Telephone) > 0 THEN SUBSTRING(C.Telephone, 1, CharIndex('-', C.Telephone) - 1) ELSE C.Telephone END AS Area, "
        "ISNULL(C.StockID, '') + ISNULL(C.SelfID, '') AS StockKey, M.PrintCount + 1 AS NextPrint, "
        "ROUND(ISNULL(M.SumTo, 0) / (CASE WHEN ISNULL(M.Quantity, 0) = 0 THEN 1 ELSE M.Quantity END), 2) AS AvgPrice, "
        "UPPER(LTRIM(RTRIM(ISNULL(M.Summary, '')))) AS Summary, LEN(ISNULL(M.Memo, '')) AS MemoLen "
        "FROM AAAAABG M LEFT JOIN AAAAABY C ON M.ClientID = C.SelfID LEFT JOIN AAAAADG P ON M.PersonID = P.SelfID "
        "WHERE M.Draft = 2 AND M.OldAbolish = 'F' AND M.BillType IN (115, 116, 120, 121, 152, 166, 226, 227) "
        "AND M.[Date] >= '2024-01-01' AND M.[Date] <= '2024-12-31 23:59:59' AND ISNULL(M.IsUpload, 0) = 0 "
        "AND M.ClientID IN (SELECT SelfID FROM AAAAAMR('00001') WHERE Deleted = 0 AND SelfID LIKE '0000%') "
        "AND NOT EXISTS (SELECT 1 FROM AAAAABJ O WHERE O.BillID = M.BakBillID AND O.Draft = 8) "
        "AND (M.Summary LIKE N'%销售%' OR M.Memo LIKE '%sale%' OR CharIndex('x', M.Number) = 0) "
        "ORDER BY M.[Date] DESC, M.BillID DESC -- bill list\n AND_");
    // Removing the marker leaves the newline before it as the end of the text. That newline closes
    // the "-- bill list" comment; without it the comment appended below would be swallowed by that
    // line.
    s.replace(QLatin1String("AND_"), QString());
    // The number makes each text different, so a cache keyed by the text cannot find it. Twelve
    // characters are set aside for the comment, which needs seven plus the digits of n, so the
    // length hardly moves: 2044 characters for n = 0 and 2047 for n = 2999. qMax keeps the padding
    // from going negative if the statement grows.
    return s + QStringLiteral(" /* %1 */").arg(n) + QString(qMax(0, 2048 - int(s.size()) - 12), QLatin1Char(' '));
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    tarvo::Db db;
    db.open(dir.filePath(QStringLiteral("bench.db")));
    // The tables below use the TSQL collation, which SQLite does not have built in, so it must be
    // registered on this connection before they are created.
    tsql::installFunctions(db.handle());
    // The client list's table function, as the server's master-data family registers it.
    tsql::registerTableFunction(QStringLiteral("AAAAAMR"), QStringLiteral("SELECT * FROM AAAAABY"), {QStringLiteral("AAAAABY")});
    // Only the columns that the executed statements read are here. The index on BillID lets both
    // sides reach a bill's five lines without scanning all 10,000.
    db.exec(QStringLiteral(
        "CREATE TABLE AAAAABY (SelfID TEXT COLLATE TSQL PRIMARY KEY, LongName TEXT COLLATE TSQL, Telephone TEXT COLLATE TSQL, StockID TEXT COLLATE TSQL, Deleted INTEGER DEFAULT 0);"
        "CREATE TABLE AAAAABG (BillID INTEGER PRIMARY KEY, Number TEXT COLLATE TSQL, Date DATETIME COLLATE TSQL, ClientID TEXT COLLATE TSQL, Draft INTEGER, BillType INTEGER);"
        "CREATE TABLE AAAAABB (BillDetailID INTEGER PRIMARY KEY, BillID INTEGER, WareID TEXT COLLATE TSQL, Quantity REAL, SumTo REAL);"
        "CREATE INDEX ix_bb ON AAAAABB (BillID);"));
    {
        // One transaction for all 12,200 rows; otherwise each insert would commit by itself.
        tarvo::Transaction tx(db);
        for (int c = 0; c < 200; ++c)
            db.run(QStringLiteral("INSERT INTO AAAAABY VALUES (?, ?, ?, '001', 0)"),
                   {QStringLiteral("%1").arg(c, 5, 10, QLatin1Char('0')), QStringLiteral("Client %1").arg(c), QStringLiteral("0571-%1").arg(c)});
        for (int b = 1; b <= 2000; ++b) {
            // The client is b % 200 in five digits, the form the clients were stored in: bill 1234
            // belongs to client 00034, so the join finds a name.
            db.run(QStringLiteral("INSERT INTO AAAAABG VALUES (?, ?, '2024-03-01 10:00:00', ?, 2, 115)"),
                   {b, QStringLiteral("S%1").arg(b, 6, 10, QLatin1Char('0')), QStringLiteral("%1").arg(b % 200, 5, 10, QLatin1Char('0'))});
            for (int d = 0; d < 5; ++d)
                db.run(QStringLiteral("INSERT INTO AAAAABB (BillID, WareID, Quantity, SumTo) VALUES (?, ?, ?, ?)"), {b, QStringLiteral("W%1").arg(d), d + 1, (d + 1) * 2.5});
        }
        tx.commit();
    }

    // 1. translation of a 2 KB statement, each text new to the cache; then the same text again
    QString err;
    // The number -1 is not among the texts timed below, so this trial does not put one of them
    // into the cache beforehand.
    if (tsql::translate(bigStatement(-1), &err).isEmpty()) {
        std::fprintf(stderr, "translation failed: %s\n", err.toUtf8().constData());
        return 1;
    }
    std::vector<QString> texts;
    // 3000 texts are enough for 3 rounds of 1000 calls without a repeat. The timing of new texts
    // uses its index unwrapped, so larger counts there need more texts here.
    for (int i = 0; i < 3000; ++i)
        texts.push_back(bigStatement(i));
    const double tokenCopy = bestUsPerCall(3, 1000, [&](int i) {   // the raw baseline: one pass over the text
        // volatile keeps the compiler from dropping a loop whose result nobody reads.
        volatile int n = 0;
        for (QChar ch : texts[size_t(i % 3000)])
            n += ch.unicode() == '\'';
    });
    const double firstUs = bestUsPerCall(3, 1000, [&](int i) { tsql::translateProgram(texts[size_t(i)], nullptr); });
    // Drops the thousands of texts just translated, so that the next measurement does not have to
    // clear them.
    tsql::clearTranslationCache();
    const double aloneUs = bestUsPerCall(3, 1000, [&](int) {   // one text, forgotten each time: no cache growth
        // The clearing is inside the timed call, so its cost is part of the figure; the cache
        // holds at most this one text by then.
        tsql::clearTranslationCache();
        tsql::translateProgram(texts[0], nullptr);
    });
    // Puts the text into the cache before the clock starts, so the calls timed next measure
    // finding it and not translating it.
    tsql::translateProgram(texts[0], nullptr);
    tsql::translateProgram(texts[0], nullptr);
    const double cachedUs = bestUsPerCall(5, 2000, [&](int) { tsql::translateProgram(texts[0], nullptr); });
    std::printf("translate %d-char statement: new texts %8.2f us, one text re-translated %8.2f us (aim < 50), cached %6.2f us;"
                " one scan of the text %6.2f us, ratio %.1f\n",
                int(texts[0].size()), firstUs, aloneUs, cachedUs, tokenCopy, aloneUs / tokenCopy);

    // 2. a typical SELECT through the layer beside the same statement in SQLite
    const QString tsqlText = QStringLiteral(
        "SELECT M.BillID, M.Number, ISNULL(C.LongName, '') AS ClientName, CONVERT(varchar(10), M.[Date], 120) AS BillDate, "
        "D.WareID, D.Quantity, D.SumTo FROM AAAAABG M LEFT JOIN AAAAABY C ON M.ClientID = C.SelfID "
        "INNER JOIN AAAAABB D ON D.BillID = M.BillID WHERE M.BillID = 1234 AND M.Draft = 2 ORDER BY D.BillDetailID");
    // This must stay the same query as the T-SQL text above, or the ratio compares different work.
    // ISNULL becomes IFNULL, and style 120 cut to ten characters becomes substr: '2024-03-01
    // 10:00:00' gives '2024-03-01'.
    const QByteArray direct = QByteArrayLiteral(
        "SELECT M.BillID, M.Number, IFNULL(C.LongName, '') AS ClientName, substr(M.Date, 1, 10) AS BillDate, "
        "D.WareID, D.Quantity, D.SumTo FROM AAAAABG M LEFT JOIN AAAAABY C ON M.ClientID = C.SelfID "
        "INNER JOIN AAAAABB D ON D.BillID = M.BillID WHERE M.BillID = 1234 AND M.Draft = 2 ORDER BY D.BillDetailID");
    // This context is given no statement cache, unlike keptCtx further down, which is why its
    // counterpart prepares and finalizes on each call.
    tsql::Context ctx;
    int rowsLayer = 0, rowsDirect = 0;
    const double layerUs = bestUsPerCall(7, 2000, [&](int) {
        const tsql::Outcome o = tsql::run(db.handle(), tsqlText, ctx);
        rowsLayer = o.rowCount;
    });
    const double directUs = bestUsPerCall(7, 2000, [&](int) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db.handle(), direct.constData(), int(direct.size()), &st, nullptr);
        // The rows are encoded into a packet here too, so that both sides do the whole way from
        // text to bytes. The row count is kept for the check after the loops.
        const QByteArray p = tarvo::encodeRows(st, &rowsDirect);
        sqlite3_finalize(st);
    });
    // the same with the bill id written into the text, new on every call, as the client sends it
    std::vector<QString> layerTexts;
    std::vector<QByteArray> directTexts;
    for (int b = 1; b <= 2000; ++b) {
        QString l = tsqlText;
        // The digits 1234 occur once in each text, so only the bill id changes: b = 7 gives
        // "M.BillID = 7". At b = 1234 the text is the one already run above.
        l.replace(QLatin1String("1234"), QString::number(b));
        layerTexts.push_back(l);
        QByteArray d = direct;
        d.replace("1234", QByteArray::number(b));
        directTexts.push_back(d);
    }
    // A single round, since a second would send the same 2000 texts again and measure repeats
    // instead of new values.
    const double layerNewUs = bestUsPerCall(1, 2000, [&](int i) { tsql::run(db.handle(), layerTexts[size_t(i % 2000)], ctx); });
    const double directNewUs = bestUsPerCall(1, 2000, [&](int i) {
        sqlite3_stmt* st = nullptr;
        const QByteArray& d = directTexts[size_t(i % 2000)];
        sqlite3_prepare_v2(db.handle(), d.constData(), int(d.size()), &st, nullptr);
        const QByteArray p = tarvo::encodeRows(st, nullptr);
        sqlite3_finalize(st);
    });
    // the same text again with a session's kept statements, beside one statement SQLite prepared
    // once and resets after each run
    tsql::StatementCache kept;
    tsql::Context keptCtx;
    keptCtx.statements = &kept;
    int rowsKept = 0, rowsReused = 0;
    const double keptUs = bestUsPerCall(7, 2000, [&](int) {
        const tsql::Outcome o = tsql::run(db.handle(), tsqlText, keptCtx);
        rowsKept = o.rowCount;
    });
    sqlite3_stmt* reused = nullptr;
    if (sqlite3_prepare_v2(db.handle(), direct.constData(), int(direct.size()), &reused, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "the baseline did not prepare: %s\n", sqlite3_errmsg(db.handle()));
        return 1;
    }
    const double reusedUs = bestUsPerCall(7, 2000, [&](int) {
        const QByteArray p = tarvo::encodeRows(reused, &rowsReused);
        // Takes the statement back to its first row. Without the reset the next call would not
        // start from the beginning, and the finished read could stay open on the connection.
        sqlite3_reset(reused);
    });
    sqlite3_finalize(reused);
    // Bill 1234 has five detail lines and one client, so each of the four ways must return five
    // rows. Any other number means that a time above belongs to a failed or different query, and
    // no ratio is printed.
    if (rowsLayer != 5 || rowsDirect != 5 || rowsKept != 5 || rowsReused != 5) {
        std::fprintf(stderr, "unexpected rows: layer %d, direct %d, kept %d, reused %d\n", rowsLayer, rowsDirect, rowsKept, rowsReused);
        return 1;
    }
    std::printf("typical SELECT via layer     %8.2f us   direct SQLite %8.2f us   ratio %.2f (aim <= 1.05)\n", layerUs, directUs, layerUs / directUs);
    std::printf("  with a new value each call %8.2f us   direct SQLite %8.2f us   ratio %.2f\n", layerNewUs, directNewUs, layerNewUs / directNewUs);
    // The number of prepares shows whether the statements were really reused: it should be tiny
    // beside the thousands of calls timed.
    std::printf("  kept statements (%llu prepared) %5.2f us   SQLite reused %8.2f us   ratio %.2f\n",
                static_cast<unsigned long long>(kept.prepares()), keptUs, reusedUs, keptUs / reusedUs);

    // 3. amounts summed exactly (at each value's decimal digits) beside SQLite's floating-point SUM
    const QString sumText = QStringLiteral("SELECT BillID, SUM(SumTo) AS Total, AVG(Quantity) AS Q FROM AAAAABB GROUP BY BillID");
    const QByteArray sumDirect = QByteArrayLiteral("SELECT BillID, SUM(SumTo) AS Total, AVG(Quantity) AS Q FROM AAAAABB GROUP BY BillID");
    // Each call reads all 10,000 lines, so 20 calls a round are enough where the single-bill
    // queries take 2000.
    const double sumLayerUs = bestUsPerCall(3, 20, [&](int) { tsql::run(db.handle(), sumText, ctx); });
    const double sumDirectUs = bestUsPerCall(3, 20, [&](int) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db.handle(), sumDirect.constData(), int(sumDirect.size()), &st, nullptr);
        const QByteArray p = tarvo::encodeRows(st, nullptr);
        sqlite3_finalize(st);
    });
    std::printf("exact SUM/AVG over 10000 rows %7.0f us   direct SQLite %8.0f us   ratio %.2f\n", sumLayerUs, sumDirectUs, sumLayerUs / sumDirectUs);
    return 0;
}
