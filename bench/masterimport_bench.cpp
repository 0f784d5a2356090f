// The ware import from a sheet end to end through the client against a real server: an .xlsx
// of 1,000 and of 10,000 ware rows read, mapped and stored (three calls per ware in one save
// group), beside the same wares inserted directly in SQLite, one transaction per ware, in the
// same run; the ratio of the two at both sizes.
#include "BenchTiming.h"
#include "ClientLogin.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uBasicInfoImport.h"
#include "uBasicInfoList.h"
#include "uGridExport.h"
#include "uSheetReader.h"
#include "uSysHelpers.h"
#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <sqlite3.h>

namespace {

std::vector<QStringList> wareRows(int n, int offset)
{
    std::vector<QStringList> rows;
    rows.push_back({QStringLiteral("商品名称"), QStringLiteral("商品编号"), QStringLiteral("条码"), QStringLiteral("规格"),
                    QStringLiteral("成本算法"), QStringLiteral("零售价"), QStringLiteral("最近进价"), QStringLiteral("品牌"),
                    QStringLiteral("会员折扣1"), QStringLiteral("近效期")});
    for (int i = 0; i < n; ++i) {
        const int k = offset + i;
        rows.push_back({QStringLiteral("导入商品%1").arg(k), QStringLiteral("IMP%1").arg(k, 6, 10, QLatin1Char('0')),
                        QStringLiteral("69%1").arg(k, 11, 10, QLatin1Char('0')), QStringLiteral("%1ml").arg(k % 500),
                        QStringLiteral("加权平均法"), QString::number(10 + k % 90), QString::number(5 + k % 40),
                        QStringLiteral("品牌%1").arg(k % 20), QStringLiteral("0.95"), QString::number(k % 30)});
    }
    return rows;
}

double seconds(const std::function<void()>& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The baseline: the same wares written straight into the ware table, one transaction each, on a
// connection opened as the server opens its own (WAL, synchronous NORMAL) with the server's
// collation (the table's text columns are declared with it: without it no statement on the table
// prepares). Any failed step stops the run: a baseline that stored nothing measures nothing.
// Gives the seconds, or a negative number after saying what failed.
double directInserts(const QString& file, const std::vector<QStringList>& rows, int offset)
{
    tarvo::Db conn;
    try {
        conn.open(file, false);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "direct SQLite baseline: open failed: %s\n", e.what());
        return -1;
    }
    sqlite3* db = conn.handle();
    auto fail = [db](const char* what) {
        std::fprintf(stderr, "direct SQLite baseline: %s failed: %s\n", what, sqlite3_errmsg(db));
        return -1.0;
    };
    tsql::installFunctions(db);
    const auto count = [db] {
        sqlite3_stmt* q = nullptr;
        qint64 n = -1;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM AAAAAFT", -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
            n = sqlite3_column_int64(q, 0);
        sqlite3_finalize(q);
        return n;
    };
    const qint64 before = count();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, NodeIndex, LongName, CodeName, BarCode, STANDARD, "
                           "PriceRetail, IntoPrice, BrandName) VALUES (?, '00000', 0, 2, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &st, nullptr) != SQLITE_OK)
        return fail("prepare");
    bool ok = true;
    const double s = seconds([&] {
        for (size_t i = 1; i < rows.size() && ok; ++i) {
            ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
            const QByteArray id = QStringLiteral("9%1").arg(offset + int(i), 4, 36, QLatin1Char('0')).toUpper().right(5).toUtf8();
            const QStringList& r = rows[i];
            sqlite3_bind_text(st, 1, id.constData(), -1, SQLITE_TRANSIENT);
            for (int c : {0, 1, 2, 3}) {
                const QByteArray v = r[c].toUtf8();
                sqlite3_bind_text(st, c + 2, v.constData(), -1, SQLITE_TRANSIENT);
            }
            sqlite3_bind_double(st, 6, r[5].toDouble());
            sqlite3_bind_double(st, 7, r[6].toDouble());
            const QByteArray brand = r[7].toUtf8();
            sqlite3_bind_text(st, 8, brand.constData(), -1, SQLITE_TRANSIENT);
            ok = ok && sqlite3_step(st) == SQLITE_DONE;
            sqlite3_reset(st);
            ok = sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
        }
    });
    sqlite3_finalize(st);
    if (!ok)
        return fail("insert");
    const qint64 stored = count() - before;
    if (stored != qint64(rows.size()) - 1) {
        std::fprintf(stderr, "direct SQLite baseline: %lld of %zu rows stored\n", static_cast<long long>(stored), rows.size() - 1);
        return -1;
    }
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testkit::TempHome home;
    SetExeDir(home.path());
    QTemporaryDir dir;
    std::printf("ware import from .xlsx end to end, beside direct SQLite inserts (one transaction per ware)\n");
    int offset = 0;
    for (const int n : {1000, 10000}) {
        testkit::TestServer server;
        if (!testkit::connectClient(server)) {
            std::fprintf(stderr, "cannot log in to the test server\n");
            return 1;
        }
        const QString file = dir.filePath(QStringLiteral("wares%1.xlsx").arg(n));
        WriteXlsxFile(file, QStringLiteral("Sheet1"), wareRows(n, offset));
        basicinfo::TImportOutcome out;
        TSheet sheet;
        QString error;
        const double readS = seconds([&] { ReadSheet(file, QStringLiteral("Sheet1"), sheet, error); });
        // The mapping alone (no lookups: the sheet names no unit, supplier or position).
        basicinfo::TImportEnv env;
        env.ParentID = QStringLiteral("00000");
        const double mapS = seconds([&] { basicinfo::BuildImportRows(QLatin1Char('P'), sheet, env); });
        const double importS = seconds([&] { out = ImportSheetRows(QLatin1Char('P'), QStringLiteral("00000"), sheet); });
        testkit::disconnectClient();
        const double directS = directInserts(server.databaseFile(), wareRows(n, offset + 500000), offset);
        if (directS < 0)
            return 1;
        std::printf("%6d rows: read %.3f s, map %.3f s, import %.3f s (%d stored, %d refused)   direct SQLite %.3f s   ratio %.2f\n",
                    n, readS, mapS, readS + importS, out.Stored, int(out.Refused.size()), directS,
                    (readS + importS) / std::max(directS, 1e-6));
        if (!out.Refused.isEmpty())
            std::printf("        first refusal: %s\n", out.Refused.first().toUtf8().constData());
        offset += n;
    }
    SetExeDir(QString());
    return 0;
}
