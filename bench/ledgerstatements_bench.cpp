// The account-subject statements (QueryAccountSubjects) of kinds A and S over 1,000,000 posted
// account lines on 600 subjects, the call and the fetch of every row through the client's wire
// classes, beside what the server reads stepped directly in SQLite in the same run: the grouped
// SELECT of the lines of the statement's roots per subject for the range and the year, the
// openings and the subjects.
// Aim: each < 1 s and within 2x of its SELECTs. Each figure is the median of five alternating
// samples, printed beside the machine's load average; the program fails when a call or a
// baseline answers other rows or sums than the account set holds.
#include "BenchTiming.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "ServerLink.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <functional>

using bench::medianMs;

namespace {

QString id5(int n) { return QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')); }

const QString kFrom = QStringLiteral("2024-04-01"), kTo = QStringLiteral("2024-09-30");

// `lineRoots`: the roots whose lines the statement sums (its own, and for A the profit
// statement's as well, for the profit not yet carried over; empty: every line, as for A, whose
// six roots hold every line of the set); `roots`: the subjects it lists.
QStringList baseline(const QString& lineRoots, const QString& roots)
{
    const QString ofRoots = lineRoots.isEmpty() ? QString() : QStringLiteral(" AND substr(AccountID, 1, 5) IN (%1)").arg(lineRoots);
    return {QStringLiteral("SELECT AccountID, SUM(CASE WHEN Date >= '%1' THEN SumTo ELSE 0 END), SUM(CASE WHEN Date >= '2024-01-01' THEN "
                           "SumTo ELSE 0 END) FROM AAAAAAN WHERE Date >= '2024-01-01' AND Date < '2024-10-01' AND type <> 2%2 GROUP BY "
                           "AccountID")
                .arg(kFrom, ofRoots),
            QStringLiteral("SELECT AccountID, SUM(SumTo00) FROM AAAAAAA GROUP BY AccountID"),
            QStringLiteral("SELECT SelfID, ParentID, CodeName, LongName, NodeIndex, NodeSum FROM AAAAAAC WHERE Deleted = 0 AND "
                           "substr(SelfID, 1, 5) IN (%1) ORDER BY SelfID")
                .arg(roots)};
}

// 600 subjects: under each of the six roots classes of nine leaves; the lines spread evenly over
// the leaves and the days of 2024, a million of them.
void build(const QString& file)
{
    tarvo::Db db;
    db.open(file, false);
    tsql::installFunctions(db.handle());
    db.exec(QStringLiteral("BEGIN"));
    db.exec(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
                           "INSERT INTO AAAAAFH (Name, Value) VALUES ('FiscalYear', '2024') ON CONFLICT (Name) DO UPDATE SET Value = excluded.Value"));
    int made = db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAC WHERE SelfID <> '00000'")).toInt();
    const char* roots[] = {"00001", "00002", "00003", "00004", "00005", "00006"};
    for (int k = 0; made < 600; ++k) {
        const QString root = QString::fromLatin1(roots[k % 6]);
        const QString cls = root + id5(500 + k);
        db.run(QStringLiteral("INSERT INTO AAAAAAC (SelfID, ParentID, NodeIndex, NodeSum, CodeName, LongName) VALUES (?, ?, 2, 9, ?, ?)"),
               {cls, root, QStringLiteral("C%1").arg(k), QStringLiteral("类%1").arg(k)});
        ++made;
        for (int l = 1; l <= 9 && made < 600; ++l, ++made) {
            const QString leaf = cls + id5(l);
            db.run(QStringLiteral("INSERT INTO AAAAAAC (SelfID, ParentID, NodeIndex, NodeSum, CodeName, LongName) VALUES (?, ?, 3, 0, ?, ?)"),
                   {leaf, cls, QStringLiteral("C%1-%2").arg(k).arg(l), QStringLiteral("科目%1").arg(l)});
            db.run(QStringLiteral("INSERT INTO AAAAAAA (CompanyID, AccountID, SumTo00) VALUES ('00001', ?, ?)"), {leaf, double(l)});
        }
    }
    db.exec(QStringLiteral("CREATE TEMP TABLE leaves AS SELECT row_number() OVER (ORDER BY SelfID) - 1 AS n, SelfID FROM AAAAAAC WHERE "
                           "NodeSum = 0 AND length(SelfID) > 5"));
    db.exec(QStringLiteral("INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, Date, Period, AccountID, SumTo, Orientation, CompanyID) "
                           "WITH RECURSIVE i(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM i WHERE k < 999999) "
                           "SELECT 10000000 + k, 1000000 + k / 4, 181, date('2024-01-01', '+' || (k % 366) || ' days'), 1, "
                           "(SELECT SelfID FROM leaves WHERE n = k % (SELECT COUNT(*) FROM leaves)), (k % 97) - 40, 1001, '00001' FROM i"));
    db.exec(QStringLiteral("COMMIT"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    testkit::TestServer server;
    const double built = bench::bestMs(1, [&] { build(server.databaseFile()); });
    std::printf("account set built in %.0f ms\n", built);

    tarvo::Db direct;
    direct.open(server.databaseFile(), false);
    tsql::installFunctions(direct.handle());
    direct.exec(QStringLiteral("PRAGMA mmap_size = 4294967296"));
    qint64 sink = 0;
    std::printf("subjects: %d, lines: %d\n", direct.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAC")).toInt(),
                direct.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAN")).toInt());

    bench::ServerLink link(server.port());
    TAppServerIntf& intf = link.intf;
    int code = -1;
    intf.Invoke(disp::CheckDatabase, server.accountSet(), Var(code), QString());
    intf.Invoke(disp::VerifyPassword, QStringLiteral("00000"), QString(), QString(), Var(code));
    TClientDataSet ds;
    ds.RemoteServer = &link.conn;
    ds.ProviderName = QStringLiteral("QueryProvider");
    auto statement = [&](const char* kind) {
        return [&, kind] {
            int r = -1;
            intf.Invoke(disp::QueryAccountSubjects, QStringLiteral("00000"), QString(), QString::fromLatin1(kind), 5, QString(),
                        QStringLiteral("2024"), 1, 0, 0, kFrom, kTo, Var(r));
            ds.Close();
            ds.Open();
            return r == 0 ? ds.RecordCount() : -1;
        };
    };
    const QString balanceRoots = QStringLiteral("'00001', '00002', '00005'"), profitRoots = QStringLiteral("'00003', '00004', '00006'");
    auto count = [&](const QString& roots) {
        return direct.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAC WHERE Deleted = 0 AND substr(SelfID, 1, 5) IN (%1)").arg(roots)).toInt();
    };
    auto accounts = [&](const QString& roots) {
        return direct.scalar(QStringLiteral("SELECT COUNT(DISTINCT AccountID) FROM AAAAAAN WHERE substr(AccountID, 1, 5) IN (%1)").arg(roots))
            .toInt();
    };
    const QString allRoots = balanceRoots + QStringLiteral(", ") + profitRoots;
    const int openings = direct.scalar(QStringLiteral("SELECT COUNT(DISTINCT AccountID) FROM AAAAAAA")).toInt();
    struct Case
    {
        const char* name;
        std::function<int()> call;
        QStringList sql;
        QList<int> sqlRows;
        int rows;
    } cases[] = {{"1104 kind A, Apr-Sep", statement("A"), baseline(QString(), balanceRoots), {accounts(allRoots), openings, count(balanceRoots)},
                  count(balanceRoots)},
                 {"1104 kind S, Apr-Sep", statement("S"), baseline(profitRoots, profitRoots), {accounts(profitRoots), openings, count(profitRoots)},
                  count(profitRoots)}};
    bool failed = false;
    for (Case& k : cases) {
        const bench::AlternatedStatements a = bench::alternateWithStatements(k.call, direct.handle(), k.sql, &sink);
        std::printf("%-22s %5d rows %9.1f ms   direct SQLite %9.1f ms   ratio %.2f (samples %.2f-%.2f; aim < 1000 ms, <= 2)   load %s\n",
                    k.name, a.rows, a.ms, a.baselineMs, a.ratio, a.ratioLow, a.ratioHigh, qPrintable(a.load));
        if (a.rows != k.rows || a.statementRows != k.sqlRows) {
            std::printf("   MISMATCH: the call answered %d rows of %d; the baseline %d/%d/%d rows of %d/%d/%d\n", a.rows, k.rows,
                        a.statementRows.value(0), a.statementRows.value(1), a.statementRows.value(2), k.sqlRows.value(0),
                        k.sqlRows.value(1), k.sqlRows.value(2));
            failed = true;
        }
    }
    // The call's sums are the lines': the level-1 rows of S over the range hold every line of its
    // roots in the range, those of A the lines of its roots and the profit not yet carried over.
    auto level1 = [&](const char* kind) {
        statement(kind)();
        double fetched = 0;
        for (ds.First(); !ds.Eof(); ds.Next())
            if (ds.FieldByName(QStringLiteral("NodeIndex"))->AsInteger() == 1)
                fetched += ds.FieldByName(QStringLiteral("NowSumTo"))->AsFloat();
        return fetched;
    };
    auto stored = [&](const QString& roots) {
        return direct.scalar(QStringLiteral("SELECT SUM(SumTo) FROM AAAAAAN WHERE Date BETWEEN '%1' AND '%2' AND substr(AccountID, 1, 5) IN (%3)")
                                 .arg(kFrom, kTo, roots))
            .toDouble();
    };
    const double profit = stored(QStringLiteral("'00003'")) - stored(QStringLiteral("'00004'")) - stored(QStringLiteral("'00006'"));
    const struct
    {
        const char* kind;
        double expected;
    } checks[] = {{"S", stored(profitRoots)}, {"A", stored(balanceRoots) + profit}};
    for (const auto& c : checks) {
        const double fetched = level1(c.kind);
        const bool same = std::abs(fetched - c.expected) < 1e-6;
        failed |= !same;
        std::printf("check: kind %s level-1 rows over the range %.2f fetched, %.2f stored%s\n", c.kind, fetched, c.expected,
                    same ? "" : "   MISMATCH");
    }
    std::printf("(sink %lld)\n", static_cast<long long>(sink));
    return failed ? 1 : 0;
}
