// Storage positions on their store's shelf grid, through raw SavePosition calls on a real server:
// the cell is stored with an add and a change; a cell outside the grid, half given, on a store
// without a grid or held by another live position of the store is refused (-4) with the
// positions left byte for byte as they were; a position keeps its own cell on a change, a
// deleted position frees its cell, and another store's same cell is free.
#include "PaddedArgs.h"
#include "RawClient.h"
#include "TestServer.h"
#include <gtest/gtest.h>

using testkit::RawClient;
using testkit::padded;

namespace {

const QString kAdmin = QStringLiteral("00000");

class PositionCellsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Store 00001 has 3 rows and 4 columns, 00002 the same grid, 00003 none.
        server.sql(QStringLiteral(R"(
INSERT INTO AAAAAEO (SelfID, ParentID, CodeName, LongName, PositionHeight, PositionWidth) VALUES
  ('00001', '00000', 'K1', '一号库', 3, 4), ('00002', '00000', 'K2', '二号库', 3, 4), ('00003', '00000', 'K3', '三号库', 0, 0);
INSERT INTO AAAAADI (SelfID, ParentID, CodeName, LongName, StockID, CapacityX, CapacityY) VALUES
  ('00001', '00000', 'P1', '甲位', '00001', 2, 3), ('00002', '00000', 'P2', '乙位', '00001', 0, 0);
INSERT INTO AAAAADI (SelfID, ParentID, CodeName, LongName, StockID, CapacityX, CapacityY, Deleted) VALUES
  ('00003', '00000', 'P3', '丙位', '00001', 1, 1, 1);
)"));
        c = std::make_unique<RawClient>(server.port());
        c->openSet(server.accountSet());
    }
    // SavePosition in `mode` on `ref` (parent for an add, the record for a change).
    int save(int mode, const QString& ref, const QString& code, const QString& store, qint64 x, qint64 y, QString* id = nullptr)
    {
        const wire::Message m = c->call(disp::SavePosition, padded({kAdmin, kAdmin, mode, ref, QStringLiteral("AAAAADI"), code + QStringLiteral("位"),
                                                                   QString(), code, QString(), QString(), 0, store, x, y},
                                                                  16));
        if (id)
            *id = m.answer.args.value(14).toString();
        return m.answer.args.last().toInt();
    }
    QString positions()
    {
        return server.scalar(QStringLiteral("SELECT group_concat(SelfID || ':' || CodeName || ':' || StockID || ':' || CapacityX || ',' || "
                                            "CapacityY || ':' || Deleted, ';') FROM (SELECT * FROM AAAAADI ORDER BY SelfID)"))
            .toString();
    }
    testkit::TestServer server;
    std::unique_ptr<RawClient> c;
};

TEST_F(PositionCellsTest, RefusedCellsChangeNothing)
{
    struct Case
    {
        const char* what;
        int mode;
        const char* ref;
        const char* store;
        qint64 x, y;
    };
    const Case cases[] = {
        {"add on a taken cell", 0, "00000", "00001", 2, 3},
        {"change onto a taken cell", 1, "00002", "00001", 2, 3},
        {"column beyond the grid", 0, "00000", "00001", 5, 1},
        {"row beyond the grid", 0, "00000", "00001", 1, 4},
        {"column without row", 0, "00000", "00001", 1, 0},
        {"negative column", 0, "00000", "00001", -1, 1},
        {"store without a grid", 0, "00000", "00003", 1, 1},
        {"all stores", 0, "00000", "00000", 1, 1},
    };
    const QString before = positions();
    for (const Case& k : cases) {
        QString id = QStringLiteral("x");
        EXPECT_EQ(save(k.mode, QString::fromLatin1(k.ref), QStringLiteral("N9"), QString::fromLatin1(k.store), k.x, k.y, &id), -4) << k.what;
        EXPECT_TRUE(id.isEmpty()) << k.what;
        EXPECT_EQ(positions(), before) << k.what;
    }
}

TEST_F(PositionCellsTest, CellsAreStoredAndFreed)
{
    QString id;
    // The far corner of the grid, a cell of a deleted position, and another store's same cell.
    ASSERT_EQ(save(0, kAdmin, QStringLiteral("N1"), QStringLiteral("00001"), 4, 3, &id), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT CapacityX || ',' || CapacityY FROM AAAAADI WHERE SelfID = '%1'").arg(id)).toString(),
              QStringLiteral("4,3"));
    EXPECT_EQ(save(0, kAdmin, QStringLiteral("N2"), QStringLiteral("00001"), 1, 1), 0);
    EXPECT_EQ(save(0, kAdmin, QStringLiteral("N3"), QStringLiteral("00002"), 2, 3), 0);
    // A change keeps its own cell, moves to a free one, or leaves the grid (0, 0).
    EXPECT_EQ(save(1, QStringLiteral("00001"), QStringLiteral("P1"), QStringLiteral("00001"), 2, 3), 0);
    EXPECT_EQ(save(1, QStringLiteral("00001"), QStringLiteral("P1"), QStringLiteral("00001"), 3, 2), 0);
    EXPECT_EQ(save(1, QStringLiteral("00002"), QStringLiteral("P2"), QStringLiteral("00001"), 2, 3), 0);
    EXPECT_EQ(save(1, QStringLiteral("00002"), QStringLiteral("P2"), QStringLiteral("00001"), 0, 0), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(CodeName || '=' || CapacityX || ',' || CapacityY, ' ') FROM "
                                           "(SELECT * FROM AAAAADI WHERE Deleted = 0 AND SelfID <> '00000' ORDER BY CodeName)"))
                  .toString()
                  .toStdString(),
              "N1=4,3 N2=1,1 N3=2,3 P1=3,2 P2=0,0");
}

} // namespace
