// Master-data rules called directly on a fresh account set: record ids along the tree, the next
// free id under a class (deleted ids never handed out again), the registry of id columns (a
// table-qualified column only in its table), how a record's use is classed (posted, drafts,
// stock, other), the right modules (accounts by their list) and record restrictions.
#include "MasterData.h"
#include "MasterDataChange.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::engine;

namespace {

class MasterDataRulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.open(server.databaseFile(), false);
        tsql::installFunctions(db.handle());
    }
    testkit::TestServer server;
    Db db;
};

} // namespace

TEST_F(MasterDataRulesTest, IdsAlongTheTree)
{
    struct Case { const char* id; bool ok; const char* parent; };
    const Case cases[] = {
        {"00001", true, "00000"}, {"0000100003", true, "00001"}, {"0001", false, ""}, {"000010000100001000010000100001", false, ""},
        {"00001' OR", false, ""}, {"", false, ""},
    };
    for (const Case& k : cases) {
        const QString id = QString::fromLatin1(k.id);
        EXPECT_EQ(isRecordId(id), k.ok) << k.id;
        if (k.ok)
            EXPECT_EQ(parentIdOf(id), QString::fromLatin1(k.parent)) << k.id;
    }
    db.exec(QStringLiteral("INSERT INTO AAAAAEO (SelfID, ParentID, NodeSum) VALUES ('00001', '00000', 2), ('00003', '00000', 0);"
                           "INSERT INTO AAAAAEO (SelfID, ParentID, Deleted) VALUES ('0000100001', '00001', 0), ('0000100007', '00001', 1)"));
    EXPECT_EQ(nextChildId(db, QStringLiteral("AAAAAEO"), QStringLiteral("00000")), QStringLiteral("00004"));
    EXPECT_EQ(nextChildId(db, QStringLiteral("AAAAAEO"), QStringLiteral("00001")), QStringLiteral("0000100008"));
    EXPECT_EQ(nextChildId(db, QStringLiteral("AAAAAEO"), QStringLiteral("00003")), QStringLiteral("0000300001"));
    db.exec(QStringLiteral("INSERT INTO AAAAAEO (SelfID, ParentID) VALUES ('0000399999', '00003')"));
    EXPECT_EQ(nextChildId(db, QStringLiteral("AAAAAEO"), QStringLiteral("00003")), QString());   // the class is full
}

TEST_F(MasterDataRulesTest, IdColumnsAndUse)
{
    const auto colourGroups = idColumnsInUse(db, QLatin1Char('1'));
    EXPECT_TRUE(colourGroups.contains(qMakePair(QStringLiteral("AAAAACA"), QStringLiteral("GroupID"))));
    EXPECT_FALSE(colourGroups.contains(qMakePair(QStringLiteral("AAAAAEA"), QStringLiteral("GroupID"))));   // size groups' members
    EXPECT_TRUE(idColumnsInUse(db, QLatin1Char('P')).contains(qMakePair(QStringLiteral("AAAAABB"), QStringLiteral("WareID"))));

    db.exec(QStringLiteral(R"(
INSERT INTO AAAAABB (BillDetailID, BillID, WareID) VALUES (1, 1, 'W0001');
INSERT INTO AAAAAAR (BillDetailID, BillID, WareID) VALUES (2, 2, 'W0002');
INSERT INTO AAAAAEY (CompanyID, WareID, StockID, Quantity, SumTo) VALUES ('00001', 'W0003', '00001', 1, 1), ('00001', 'W0004', '00001', 0, 0);
INSERT INTO tv_ware_combo (ComboID, WareID, Quantity) VALUES ('W0005', 'W0006', 1);
INSERT INTO AAAAAFX (WareID, UnitRowNumber, UnitID) VALUES ('W0007', 1, 'U');
)"));
    struct Case { const char* id; bool posted, drafts, stock, other; };
    const Case cases[] = {
        {"W0001", true, false, false, false}, {"W0002", false, true, false, false}, {"W0003", false, false, true, false},
        {"W0004", false, false, false, false},   // an emptied lot is no stock
        {"W0005", false, false, false, true}, {"W0007", false, false, false, false},   // its own units do not count
    };
    for (const Case& k : cases) {
        const RecordUse u = recordUse(db, QLatin1Char('P'), QString::fromLatin1(k.id));
        EXPECT_EQ(u.posted, k.posted) << k.id;
        EXPECT_EQ(u.drafts, k.drafts) << k.id;
        EXPECT_EQ(u.stock, k.stock) << k.id;
        EXPECT_EQ(u.other, k.other) << k.id;
    }
}

// A colour or size group saved by its editor has member rows: they are the group's own and never
// keep it from being deleted; a ware that refers to the group does.
TEST_F(MasterDataRulesTest, AGroupsOwnMembersDoNotBlockItsDelete)
{
    db.exec(QStringLiteral(R"(
INSERT INTO AAAAACB (SelfID, ParentID, LongName) VALUES ('00002', '00000', 'g1'), ('00003', '00000', 'g2');
INSERT INTO AAAAACA (GroupID, ColorID, ColOrder) VALUES ('00002', '00001', 1), ('00003', '00001', 1);
INSERT INTO AAAAAEB (SelfID, ParentID, LongName) VALUES ('00002', '00000', 's1');
INSERT INTO AAAAAEA (GroupID, SizeID, ColOrder) VALUES ('00002', '00001', 1);
INSERT INTO AAAAAFT (SelfID, ParentID, LongName, ColorGroupID) VALUES ('00009', '00000', 'w', '00003');
)"));
    EXPECT_FALSE(recordUse(db, QLatin1Char('1'), QStringLiteral("00002")).other);
    EXPECT_TRUE(recordUse(db, QLatin1Char('1'), QStringLiteral("00003")).other);
    EXPECT_EQ(deleteRecord(db, QLatin1Char('1'), QStringLiteral("00002")), kMdOk);
    EXPECT_EQ(deleteRecord(db, QLatin1Char('2'), QStringLiteral("00002")), kMdOk);
    EXPECT_EQ(deleteRecord(db, QLatin1Char('1'), QStringLiteral("00003")), -2);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Deleted FROM AAAAACB WHERE SelfID = '00002'")).toInt(), 1);
}

TEST_F(MasterDataRulesTest, RightsAndRestrictions)
{
    EXPECT_EQ(writeModuleOf(QLatin1Char('A'), QStringLiteral("000010000400002")), 310);
    EXPECT_EQ(writeModuleOf(QLatin1Char('A'), QStringLiteral("000040000300009")), 311);
    EXPECT_EQ(writeModuleOf(QLatin1Char('A'), QStringLiteral("0000100001")), 309);
    EXPECT_EQ(writeModuleOf(QLatin1Char('X')), 0);
    QString limit(310 * 7 + 7, QLatin1Char('0'));
    limit[310 * 7 + 3 - 1] = QLatin1Char('1');
    db.run(QStringLiteral("INSERT INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('00001', ?)"), {limit});
    EXPECT_TRUE(mayWriteRecord(db, QStringLiteral("00001"), QLatin1Char('A'), QStringLiteral("000010000400002"), 3));
    EXPECT_FALSE(mayWriteRecord(db, QStringLiteral("00001"), QLatin1Char('A'), QStringLiteral("0000100001"), 3));
    EXPECT_FALSE(mayWriteRecord(db, QStringLiteral("00001"), QLatin1Char('A'), QStringLiteral("000010000400002"), 2));
    EXPECT_TRUE(mayWriteRecord(db, QStringLiteral("00000"), QLatin1Char('P'), QStringLiteral("00001"), 3));

    // A record without a row is unrestricted; a row holds it to its flags; the administrator never.
    const QString clerk = QStringLiteral("00001"), wares = QStringLiteral("AAAAAFT");
    EXPECT_TRUE(recordAllows(db, clerk, wares, QStringLiteral("0000200001"), RecordRight::Modify));
    db.exec(QStringLiteral("INSERT INTO AAAAAAM (PersonID, TableName, SelfID, CanAdd) VALUES ('00001', 'AAAAAFT', '0000200001', 0)"));
    EXPECT_FALSE(recordAllows(db, clerk, wares, QStringLiteral("0000200001"), RecordRight::Add));
    EXPECT_TRUE(recordAllows(db, clerk, wares, QStringLiteral("0000200001"), RecordRight::Modify));
    EXPECT_TRUE(recordAllows(db, clerk, wares, QStringLiteral("0000100001"), RecordRight::Add));
    EXPECT_TRUE(recordAllows(db, QStringLiteral("00000"), wares, QStringLiteral("0000200001"), RecordRight::Add));
    EXPECT_TRUE(recordQuerySql(QStringLiteral("00000"), wares, QStringLiteral("T")).text.isEmpty());
}
