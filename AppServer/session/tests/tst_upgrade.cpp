// Opening an account set made by an older build adds what it lacks and keeps what it has; a new
// set starts with its seeds; the first registry, keyed by name, becomes the one with IDs.
#include "AccountSets.h"
#include "Schema.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "WriteGate.h"
#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

struct Fixture
{
    Fixture() { cfg.dataDir = dir.path(); }
    QTemporaryDir dir;
    ServerConfig cfg;
};

// Whether `work` waits at the gate while the test holds it: true once it queues there before it
// has finished. The gate is let go afterwards and the work's own failure, if any, fails the test.
bool waitsAtGate(FifoPlaces& gate, const std::function<void()>& work)
{
    gate.enter(-1);
    auto running = std::async(std::launch::async, work);
    bool waited = false;
    for (int i = 0; i < 500 && !waited; ++i) {
        if (running.wait_for(std::chrono::milliseconds(10)) == std::future_status::ready)
            break;
        waited = gate.waiting() > 0;
    }
    gate.leave();
    running.get();
    return waited;
}

} // namespace

// The writes made when a set is opened the first time (its schema brought up to date) and the
// writes of the registry in Master.db take their turns in the gate of the file they write.
TEST(SchemaUpgrade, UpgradeAndRegistryWritesTakeTheirGate)
{
    Fixture f;
    EXPECT_TRUE(waitsAtGate(WriteGate::of(accountsets::masterPath(f.cfg)),
                            [&] { accountsets::create(f.cfg, QStringLiteral("gated"), QStringLiteral("门")); }));
    Db db;
    EXPECT_TRUE(waitsAtGate(WriteGate::of(accountsets::filePath(f.cfg, QStringLiteral("gated"))),
                            [&] { accountsets::open(f.cfg, QStringLiteral("gated"), db); }));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'tabversion'")).toString(), QStringLiteral("MV9.23"));
    db.close();
    EXPECT_TRUE(waitsAtGate(WriteGate::of(accountsets::masterPath(f.cfg)),
                            [&] { accountsets::remove(f.cfg, QStringLiteral("gated")); }));
    EXPECT_FALSE(accountsets::isRegistered(f.cfg, QStringLiteral("gated")));
}

TEST(SchemaUpgrade, NewSetHasItsSeeds)
{
    Fixture f;
    accountsets::create(f.cfg, QStringLiteral("fresh"), QStringLiteral("新"));
    Db db;
    accountsets::open(f.cfg, QStringLiteral("fresh"), db);
    struct Case
    {
        const char* sql;
        QVariant expected;
    };
    const Case cases[] = {
        {"SELECT Value FROM AAAAAFH WHERE Name = 'tabversion'", QStringLiteral("MV9.23")},
        {"SELECT Value FROM AAAAAFH WHERE Name = 'BillRowCount'", QStringLiteral("50")},
        {"SELECT COUNT(*) FROM AAAAAFQ WHERE ShortName = '' OR NUMBER NOT IN (1, 2, 3)", 0},
        {"SELECT ShortName FROM AAAAAFQ WHERE \"Order\" = 141", QStringLiteral("使用服务器日期作为业务日期")},
        {"SELECT STATS FROM AAAAAFQ WHERE \"Order\" = 95", 1},
        {"SELECT LongName FROM AAAAADG WHERE SelfID = '00000'", QStringLiteral("系统管理员")},
        {"SELECT COUNT(*) FROM AAAAACV WHERE PersonID = '00000' AND PASSWORD = ''", 1},
        {"SELECT LongName FROM AAAAACD WHERE IsHeadQuarter = 1", QStringLiteral("总公司")},
        {"SELECT LongName FROM AAAAABQ WHERE BillType = 115", QStringLiteral("销售出库单")},
        {"SELECT LongName FROM AAAAABQ WHERE BillType = 172", QStringLiteral("付 款 单")},
        {"SELECT NodeSum FROM AAAAABQ WHERE SelfID = '00000'", 91},
        {"SELECT COUNT(*) FROM AAAAAAC A WHERE SelfID <> '00000' AND NOT EXISTS (SELECT 1 FROM AAAAAAC P WHERE P.SelfID = A.ParentID)", 0},
        {"SELECT COUNT(*) FROM AAAAAAC A WHERE NodeSum <> (SELECT COUNT(*) FROM AAAAAAC C WHERE C.ParentID = A.SelfID)", 0},
        {"SELECT LongName FROM AAAAAAC WHERE SelfID = '0000100003'", QStringLiteral("现金")},
        {"SELECT COUNT(*) FROM Master.TarvoDataBaseMV WHERE DBName = 'fresh' AND ID > 0 AND SetHide = 0", 1},
    };
    for (const Case& k : cases)
        EXPECT_EQ(db.scalar(QString::fromUtf8(k.sql)).toString(), k.expected.toString()) << k.sql;
    for (const char* t : {"AAAAAFQ", "AAAAACV", "AAAAADG", "AAAAACD", "AAAAABQ", "AAAAAAC", "AAAACEH", "tv_worklog", "AAAAAFH"})
        EXPECT_TRUE(db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = ?"), {QString::fromLatin1(t)}).isValid()) << t;
}

TEST(SchemaUpgrade, OlderSetGainsTablesAndColumnsAndKeepsItsRows)
{
    Fixture f;
    accountsets::create(f.cfg, QStringLiteral("old"), QStringLiteral("旧"));
    {
        // Make it look like an older build's: no configuration items, a staff table without
        // columns added since, its own rows and settings.
        Db db;
        db.open(accountsets::filePath(f.cfg, QStringLiteral("old")), false);
        tsql::installFunctions(db.handle());
        db.exec(QStringLiteral("DROP TABLE AAAAAFQ;"
                               "CREATE TABLE S AS SELECT SelfID, ParentID, CodeName, LongName, CompanyID FROM AAAAADG;"
                               "DROP TABLE AAAAADG; ALTER TABLE S RENAME TO AAAAADG;"
                               "INSERT INTO AAAAADG VALUES ('00001', '00000', 'Z3', '张三', '00001');"
                               "UPDATE AAAAAFH SET Value = 'MV9.22' WHERE Name = 'TabVersion';"
                               "DELETE FROM AAAAABQ WHERE BillType = 300;"));
    }
    Db db;
    accountsets::open(f.cfg, QStringLiteral("old"), db);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAFQ")).toInt(), 115);   // the missing table, with its items
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT LongName FROM AAAAADG WHERE SelfID = '00001'")).toString(), QStringLiteral("张三"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT RetailPriceMode FROM AAAAADG WHERE SelfID = '00001'")).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('AAAAADG') WHERE name = 'IsImpleDoctor'")).toInt(), 1);
    // What the set had is left as it was: its version, its deletions.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'TabVersion'")).toString(), QStringLiteral("MV9.22"));
    EXPECT_FALSE(db.scalar(QStringLiteral("SELECT 1 FROM AAAAABQ WHERE BillType = 300")).isValid());
    // Opening again changes nothing more.
    db.close();
    accountsets::open(f.cfg, QStringLiteral("old"), db);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAADG")).toInt(), 2);
}

TEST(SchemaUpgrade, FirstRegistryGainsIds)
{
    Fixture f;
    {
        Db master;
        master.open(accountsets::masterPath(f.cfg));
        master.exec(QStringLiteral("CREATE TABLE TarvoDataBaseMV (DBName TEXT NOT NULL PRIMARY KEY COLLATE NOCASE, DBFile TEXT NOT NULL,"
                                   " DBCaption TEXT NOT NULL DEFAULT '', Edition TEXT NOT NULL DEFAULT 'MV', CreateDate TEXT NOT NULL DEFAULT '');"
                                   "INSERT INTO TarvoDataBaseMV VALUES ('b', 'b.db', '乙', 'MV', '2026-01-01'), ('a', 'a.db', '甲', 'MV', '2026-01-02');"));
    }
    Db master;
    accountsets::openMaster(f.cfg, master);
    const QList<QVariantList> rows = master.rows(QStringLiteral("SELECT ID, DBName, DBCaption, CreateDate, SetHide, ShortcutKey FROM TarvoDataBaseMV ORDER BY ID"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("b"));
    EXPECT_EQ(rows[1][2].toString(), QStringLiteral("甲"));
    EXPECT_EQ(rows[1][3].toString(), QStringLiteral("2026-01-02"));
    EXPECT_LT(rows[0][0].toLongLong(), rows[1][0].toLongLong());
    EXPECT_EQ(rows[0][4].toInt(), 0);
}
