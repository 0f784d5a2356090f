// The opening accounts form's subject list (QueryAccountSubjects, kind Z) over 600 subjects with
// opening amounts in three companies, and the opening consignment list (QueryOpeningEntrustStock,
// every ware, all partners) over 20,000 consignment rows of 2,000 wares, each call and the fetch
// of every row through the client's wire classes, beside the same SELECT stepped directly in
// SQLite in the same run. Aim: each < 100 ms and within 2x of its SELECT. Each figure is the
// median of nine alternating samples, each the mean of several back-to-back runs, printed beside
// the machine's load average; the program fails when a call or a baseline answers other rows
// than the account set holds.
#include "BenchTiming.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "ServerLink.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <functional>
#include <cstdio>

using bench::bestMs;
using bench::medianMs;

namespace {

// What each call reads, as the plain SELECTs stepped directly: the subjects of kind Z and the
// company's opening amounts per subject; the consignment figures per ware and the wares.
const QStringList kSubjects{
    QStringLiteral("SELECT C.SelfID, C.ParentID, C.CodeName, C.LongName, C.NodeIndex, C.NodeSum, C.SumTo00 FROM AAAAAAC C "
                   "WHERE C.Deleted = 0 AND substr(C.SelfID, 1, 5) IN ('00001', '00002', '00005') ORDER BY C.SelfID"),
    QStringLiteral("SELECT AccountID, SUM(SumTo00) FROM AAAAAAA WHERE CompanyID LIKE '00001%' GROUP BY AccountID")};
const QStringList kConsign{
    QStringLiteral("SELECT WareID, SUM(Quantity), SUM(ReferQuantity), SUM(TaxSumTo), SUM(CostSumTo) FROM tv_opening_consign "
                   "WHERE Kind = 1 GROUP BY WareID"),
    QStringLiteral("SELECT SelfID, ParentID, NodeSum, CodeName, LongName, Standard, WareType, ProducingArea, UnitName0 FROM AAAAAFT "
                   "WHERE NodeSum = 0 AND Deleted = 0 AND SelfID <> '00000' ORDER BY SelfID")};

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

QString id5(int n) { return QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')); }

void build(const QString& file)
{
    tarvo::Db db;
    db.open(file, false);
    tsql::installFunctions(db.handle());
    db.exec(QStringLiteral("BEGIN"));
    db.exec(QStringLiteral("UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER'"));
    // 600 subjects: under each of the three roots 20 classes of 9 leaves, beside the seeded ones.
    int made = int(db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAC WHERE substr(SelfID, 1, 5) IN ('00001', '00002', '00005')")).toInt());
    const char* roots[] = {"00001", "00002", "00005"};
    for (int r = 0; r < 3 && made < 600; ++r) {
        for (int k = 0; k < 20 && made < 600; ++k) {
            const QString cls = QString::fromLatin1(roots[r]) + id5(500 + k);
            db.run(QStringLiteral("INSERT INTO AAAAAAC (SelfID, ParentID, NodeIndex, NodeSum, CodeName, LongName) VALUES (?, ?, 2, 9, ?, ?)"),
                   {cls, QString::fromLatin1(roots[r]), QStringLiteral("%1%2").arg(r + 1).arg(500 + k), QStringLiteral("类%1").arg(k)});
            ++made;
            for (int l = 1; l <= 9 && made < 600; ++l) {
                const QString leaf = cls + id5(l);
                db.run(QStringLiteral("INSERT INTO AAAAAAC (SelfID, ParentID, NodeIndex, NodeSum, CodeName, LongName) VALUES (?, ?, 3, 0, ?, ?)"),
                       {leaf, cls, QStringLiteral("%1%2%3").arg(r + 1).arg(500 + k).arg(l, 2, 10, QLatin1Char('0')), QStringLiteral("科目%1").arg(l)});
                for (const char* co : {"00001", "00002", "00003"})
                    db.run(QStringLiteral("INSERT INTO AAAAAAA (CompanyID, AccountID, SumTo00) VALUES (?, ?, ?)"),
                           {QString::fromLatin1(co), leaf, double(l * 10 + k)});
                ++made;
            }
        }
    }
    // 2,000 wares and 10 partners: 20,000 consignment rows.
    for (int w = 1; w <= 2000; ++w)
        db.run(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, UnitName0) VALUES (?, '00000', ?, ?, '个')"),
               {QStringLiteral("W%1").arg(w, 4, 10, QLatin1Char('0')), QStringLiteral("C%1").arg(w), QStringLiteral("商品%1").arg(w)});
    for (int p = 1; p <= 10; ++p)
        db.run(QStringLiteral("INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES (?, '00000', ?)"),
               {QStringLiteral("P%1").arg(p, 4, 10, QLatin1Char('0')), QStringLiteral("单位%1").arg(p)});
    db.exec(QStringLiteral("INSERT INTO tv_opening_consign (CompanyID, Kind, ClientID, WareID, Quantity, TaxSumTo, SumTo, CostSumTo) "
                           "SELECT '00001', 1, P.SelfID, W.SelfID, 2, 30, 30, 20 FROM AAAAAFT W, AAAAABY P WHERE W.SelfID LIKE 'W%' "
                           "AND P.SelfID LIKE 'P%'"));
    db.exec(QStringLiteral("COMMIT"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    testkit::TestServer server;
    const double built = bestMs(1, [&] { build(server.databaseFile()); });
    std::printf("account set built in %.0f ms\n", built);

    tarvo::Db direct;
    direct.open(server.databaseFile(), false);
    tsql::installFunctions(direct.handle());
    direct.exec(QStringLiteral("PRAGMA mmap_size = 4294967296"));
    qint64 sink = 0;
    std::printf("subjects of kind Z: %d, consignment rows: %d\n",
                direct.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAC WHERE substr(SelfID, 1, 5) IN ('00001', '00002', '00005')")).toInt(),
                direct.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_opening_consign")).toInt());

    bench::ServerLink link(server.port());
    TSocketConnection& conn = link.conn;
    TAppServerIntf& intf = link.intf;
    int code = -1;
    intf.Invoke(disp::CheckDatabase, server.accountSet(), Var(code), QString());
    intf.Invoke(disp::VerifyPassword, QStringLiteral("00000"), QString(), QString(), Var(code));
    TClientDataSet ds;
    ds.RemoteServer = &conn;
    ds.ProviderName = QStringLiteral("QueryProvider");
    const QString op = QStringLiteral("00000"), co = QStringLiteral("00001"), e;
    auto subjects = [&] {
        int r = -1;
        intf.Invoke(disp::QueryAccountSubjects, op, co, QStringLiteral("Z"), 10, op, e, 0, 0, 0, e, e, Var(r));
        ds.Close();
        ds.Open();
        return r == 0 ? ds.RecordCount() : -1;
    };
    auto consign = [&] {
        int r = -1;
        intf.Invoke(disp::QueryOpeningEntrustStock, op, co, QStringLiteral("%"), 1, QStringLiteral("ALL_LIST"), Var(r));
        ds.Close();
        ds.Open();
        return r == 0 ? ds.RecordCount() : -1;
    };
    // Each baseline query's rows as the account set holds them: a baseline that answers less
    // measures less.
    const int subjectRows = direct.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAC WHERE Deleted = 0 AND substr(SelfID, 1, 5) IN "
                                                         "('00001', '00002', '00005')")).toInt();
    const int amountRows = direct.scalar(QStringLiteral("SELECT COUNT(DISTINCT AccountID) FROM AAAAAAA WHERE CompanyID = '00001'")).toInt();
    const int consignWares = direct.scalar(QStringLiteral("SELECT COUNT(DISTINCT WareID) FROM tv_opening_consign WHERE Kind = 1")).toInt();
    const int wareRows = direct.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT WHERE NodeSum = 0 AND Deleted = 0 AND SelfID <> '00000'")).toInt();
    struct Case
    {
        const char* name;
        std::function<int()> call;
        QStringList sql;
        QList<int> sqlRows; // what each baseline query must answer
        int rows;           // what the call must answer
        int inner;          // calls per timed sample
    } cases[] = {{"1104 kind Z", subjects, kSubjects, {subjectRows, amountRows}, subjectRows, 20},
                 {"56201 consignment, all", consign, kConsign, {consignWares, wareRows}, wareRows, 3}};
    bool failed = false;
    for (Case& k : cases) {
        int rows = 0;
        k.call();
        const QString load = loadAverage();
        std::vector<double> calls, directs, ratios;
        QList<int> directRows;
        // Alternating samples, each the mean of `inner` back-to-back runs: the call, then its
        // SELECTs stepped directly.
        for (int i = 0; i < 9; ++i) {
            calls.push_back(medianMs(1, [&] {
                for (int n = 0; n < k.inner; ++n)
                    rows = k.call();
            }) / k.inner);
            directs.push_back(medianMs(1, [&] {
                for (int n = 0; n < k.inner; ++n) {
                    directRows.clear();
                    for (const QString& q : k.sql)
                        directRows << bench::stepEveryCellOf(direct.handle(), q, {}, &sink);
                }
            }) / k.inner);
            ratios.push_back(calls.back() / std::max(directs.back(), 1e-6));
        }
        std::sort(calls.begin(), calls.end());
        std::sort(directs.begin(), directs.end());
        std::sort(ratios.begin(), ratios.end());
        std::printf("%-26s %7d rows %9.3f ms   direct SQLite %7d rows %9.3f ms   ratio %.2f (samples %.2f-%.2f; aim < 100 ms, <= 2)   load %s\n",
                    k.name, rows, calls[calls.size() / 2], directRows.value(0), directs[directs.size() / 2], ratios[ratios.size() / 2],
                    ratios.front(), ratios.back(), qPrintable(load));
        if (rows != k.rows || directRows != k.sqlRows) {
            std::printf("   MISMATCH: the call answered %d rows of %d; the baseline's queries %s of %s\n", rows, k.rows,
                        qPrintable(QString::number(directRows.value(0)) + QLatin1Char('/') + QString::number(directRows.value(1))),
                        qPrintable(QString::number(k.sqlRows.value(0)) + QLatin1Char('/') + QString::number(k.sqlRows.value(1))));
            failed = true;
        }
    }
    // The baselines answer what the calls answer.
    subjects();
    double fetched = 0;
    for (ds.First(); !ds.Eof(); ds.Next())
        if (ds.FieldByName(QStringLiteral("NodeIndex"))->AsInteger() == 1)
            fetched += ds.FieldByName(QStringLiteral("SumTo00"))->AsFloat();
    const double stored = direct.scalar(QStringLiteral("SELECT SUM(SumTo00) FROM AAAAAAA WHERE CompanyID = '00001' AND "
                                                       "substr(AccountID, 1, 5) IN ('00001', '00002', '00005')"))
                              .toDouble();
    failed |= std::abs(fetched - stored) >= 1e-6;
    std::printf("check: kind Z roots sum %.2f fetched, %.2f stored%s\n", fetched, stored, std::abs(fetched - stored) < 1e-6 ? "" : "   MISMATCH");
    consign();
    double qty = 0;
    for (ds.First(); !ds.Eof(); ds.Next())
        qty += ds.FieldByName(QStringLiteral("Quantity"))->AsFloat();
    const double storedQty = direct.scalar(QStringLiteral("SELECT SUM(Quantity) FROM tv_opening_consign")).toDouble();
    failed |= std::abs(qty - storedQty) >= 1e-6;
    std::printf("check: consigned quantity %.0f fetched, %.0f stored%s\n", qty, storedQty, std::abs(qty - storedQty) < 1e-6 ? "" : "   MISMATCH");
    std::printf("(sink %lld)\n", static_cast<long long>(sink));
    return failed ? 1 : 0;
}
