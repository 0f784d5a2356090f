// The tool store through a real server: its refusals (books not opened, no ware or client,
// reference quantities, negative quantities, another company, the administrator's too), a tool
// added, partly scrapped, scrapped to nothing and deleted with the list and the off-book log
// agreeing after each step, and a seeded random walk of changes and journal entries sent in save
// groups as the form sends them.
#include "RawClient.h"
#include "TestServer.h"
#include <QRandomGenerator>
#include <gtest/gtest.h>

using testkit::RawClient;

namespace {

const QString kAdmin = QStringLiteral("00000");
const QString kOwn = QStringLiteral("00001");
const QString kTools = QStringLiteral("00002");
const QString e;

class ToolStockTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        server.sql(QStringLiteral(
            "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
            "UPDATE AAAAAFQ SET STATS = 1 WHERE \"Order\" = 24;"
            "INSERT OR IGNORE INTO AAAAACD (SelfID, ParentID, LongName) VALUES ('00002', '00000', '分公司');"
            "INSERT INTO AAAAAFT (SelfID, ParentID, LongName, CodeName, CostingMode) VALUES "
            "('0000100001', '00000', '扳手', 'BS01', 0), ('0000100002', '00000', '钻头', 'ZT01', 1);"
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('0000100001', '00000', '五金店'), "
            "('0000100002', '00000', '建材行')"));
        c.openSet(server.accountSet());
    }
    int add(const QString& ware, const QString& client, double q, double ref = 0, const QString& company = kOwn,
            const QString& block = QStringLiteral("B1"))
    {
        return c.result(disp::AddToolStock, {kAdmin, company, ware, client, q, ref, block, QStringLiteral("2026-01-02"), e, e, e,
                                             kTools, -9});
    }
    int remove(const QString& ware, const QString& client, const QString& company = kOwn, const QString& block = QStringLiteral("B1"))
    {
        return c.result(disp::DeleteToolStock,
                        {kAdmin, company, client, ware, kTools, QStringLiteral("2026-01-02"), e, e, e, block, -9});
    }
    int setQuantity(const QString& ware, const QString& client, double q, const QString& company = kOwn,
                    const QString& block = QStringLiteral("B1"))
    {
        return c.result(disp::UpdateToolStockQuantity,
                        {kAdmin, company, client, ware, kTools, QStringLiteral("2026-01-02"), e, e, e, block, q, -9});
    }
    int journal(int op, const QString& ware, double q, double ref, const QString& company = kOwn)
    {
        return c.result(disp::SaveToolStock, {kAdmin, company, op, QStringLiteral("2026-03-04"), ware, QStringLiteral("00001"), q, ref,
                                              QStringLiteral("B1"), QStringLiteral("2026-01-02"), e, e, e, QStringLiteral("memo"), kTools,
                                              -9});
    }
    QList<QVariantMap> list(const QString& company = kOwn)
    {
        const int r = c.result(disp::QueryToolStock, {kAdmin, company, kTools, -9});
        EXPECT_GE(r, 0);
        return testkit::rowsOf(c.fetch(QStringLiteral("QueryDataSet")));
    }
    // Every off-book row is the sum of its log, and a removed row's log sums to nothing.
    void expectRowsAreTheirLog()
    {
        EXPECT_EQ(server.scalar(QStringLiteral(
                                    "SELECT COUNT(*) FROM AAAAAEQ S WHERE abs(S.Quantity - (SELECT COALESCE(SUM(M.Quantity), 0) FROM "
                                    "tv_offbook_move M WHERE M.IndexID = S.IndexID)) > 1e-9 OR abs(S.ReferQuantity - (SELECT "
                                    "COALESCE(SUM(M.ReferQuantity), 0) FROM tv_offbook_move M WHERE M.IndexID = S.IndexID)) > 1e-9"))
                      .toInt(),
                  0);
        EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT M.IndexID FROM tv_offbook_move M WHERE NOT EXISTS "
                                               "(SELECT 1 FROM AAAAAEQ S WHERE S.IndexID = M.IndexID) GROUP BY M.IndexID "
                                               "HAVING abs(SUM(M.Quantity)) > 1e-9 OR abs(SUM(M.ReferQuantity)) > 1e-9)"))
                      .toInt(),
                  0);
    }
    testkit::TestServer server;
    RawClient c{server.port()};
};

TEST_F(ToolStockTest, Refusals)
{
    const QString w = QStringLiteral("0000100001"), fifo = QStringLiteral("0000100002"), b = QStringLiteral("0000100001");
    ASSERT_EQ(add(w, b, 4), 0);
    struct Case
    {
        const char* what;
        const char* setup;
        std::function<int(ToolStockTest&)> call;
        int expect;
    };
    const QList<Case> cases{
        {"quantity 0", "", [&](ToolStockTest& t) { return t.add(w, b, 0); }, -100},
        {"no ware", "", [&](ToolStockTest& t) { return t.add(e, b, 1); }, -132},
        {"an unknown ware", "", [&](ToolStockTest& t) { return t.add(QStringLiteral("0000109999"), b, 1); }, -132},
        {"no client", "", [&](ToolStockTest& t) { return t.add(w, e, 1); }, -133},
        {"reference on a FIFO ware", "", [&](ToolStockTest& t) { return t.add(fifo, b, 1, 2); }, -130},
        {"reference with item 24 off", "UPDATE AAAAAFQ SET STATS = 0 WHERE \"Order\" = 24",
         [&](ToolStockTest& t) { return t.add(w, b, 1, 2); }, -130},
        {"negative, NEGATIVE 0", "", [&](ToolStockTest& t) { return t.add(w, b, -1); }, -1},
        {"another company", "", [&](ToolStockTest& t) { return t.add(w, b, 1, 0, QStringLiteral("00002")); }, -10},
        {"all companies", "", [&](ToolStockTest& t) { return t.add(w, b, 1, 0, kAdmin); }, -10},
        {"delete another company's", "", [&](ToolStockTest& t) { return t.remove(w, b, QStringLiteral("00002")); }, -10},
        {"delete no such row", "", [&](ToolStockTest& t) { return t.remove(w, b, kOwn, QStringLiteral("B9")); }, -1},
        {"quantity of no such row", "", [&](ToolStockTest& t) { return t.setQuantity(w, b, 1, kOwn, QStringLiteral("B9")); }, -1},
        {"quantity below 0, NEGATIVE 0", "", [&](ToolStockTest& t) { return t.setQuantity(w, b, -1); }, -1},
        {"journal of operation 5", "", [&](ToolStockTest& t) { return t.journal(5, w, 1, 0); }, -100},
        {"journal without ware", "", [&](ToolStockTest& t) { return t.journal(3, e, -1, 0); }, -132},
        {"journal of another company", "", [&](ToolStockTest& t) { return t.journal(3, w, -1, 0, QStringLiteral("00002")); }, -10},
        {"query of an unknown type", "",
         [&](ToolStockTest& t) { return t.c.result(disp::QueryToolStock, {kAdmin, kOwn, QStringLiteral("00009"), -9}); }, -100},
        {"add before opening", "UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER'", [&](ToolStockTest& t) { return t.add(w, b, 1); },
         -101},
        {"delete before opening", "UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER'",
         [&](ToolStockTest& t) { return t.remove(w, b); }, -101},
        {"quantity before opening", "UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER'",
         [&](ToolStockTest& t) { return t.setQuantity(w, b, 1); }, -101},
        {"journal before opening", "UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER'",
         [&](ToolStockTest& t) { return t.journal(3, w, -1, 0); }, -101},
    };
    const QByteArray before = server.rowsDigest();
    for (const Case& k : cases) {
        if (*k.setup)
            server.sql(QString::fromUtf8(k.setup));
        EXPECT_EQ(k.call(*this), k.expect) << k.what;
        server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER'; UPDATE AAAAAFQ SET STATS = 1 WHERE \"Order\" = 24"));
        EXPECT_EQ(server.rowsDigest(), before) << k.what << " changed something";
    }
    // A type that allows negative quantities takes them, on adding and on setting.
    server.sql(QStringLiteral("UPDATE AAAAADM SET NEGATIVE = 1 WHERE SelfID = '00002'"));
    EXPECT_EQ(add(w, b, -6), 0);
    EXPECT_EQ(setQuantity(w, b, -3), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Quantity FROM AAAAAEQ")).toDouble(), -3);
    expectRowsAreTheirLog();
}

// The stock type the tool store lives on is in a new account set, forbidding negative quantities.
TEST_F(ToolStockTest, ToolTypeSeeded)
{
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT LongName || '/' || ParentID || '/' || NEGATIVE FROM AAAAADM WHERE SelfID = '00002'"))
                  .toString(),
              QStringLiteral("工具/00000/0"));
}

TEST_F(ToolStockTest, AddScrapToNothingAndDelete)
{
    const QString w = QStringLiteral("0000100001"), b = QStringLiteral("0000100002");
    ASSERT_EQ(add(w, b, 5, 10), 0);
    ASSERT_EQ(add(w, b, 3, 0, kOwn, QStringLiteral("B2")), 0);
    QList<QVariantMap> rows = list();
    ASSERT_EQ(rows.size(), 2);
    const QVariantMap& r = rows[0];
    EXPECT_EQ(r.value(QStringLiteral("单位名称")).toString(), QStringLiteral("建材行"));
    EXPECT_EQ(r.value(QStringLiteral("商品名称")).toString(), QStringLiteral("扳手"));
    EXPECT_EQ(r.value(QStringLiteral("商品编号")).toString(), QStringLiteral("BS01"));
    EXPECT_EQ(r.value(QStringLiteral("生产日期")).toString(), QStringLiteral("2026-01-02"));
    EXPECT_EQ(r.value(QStringLiteral("批号")).toString(), QStringLiteral("B1"));
    EXPECT_EQ(r.value(QStringLiteral("库存类型")).toString(), QStringLiteral("工具"));
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("参考数量")).toDouble(), 10);
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("数量")).toDouble(), 5);
    EXPECT_EQ(r.value(QStringLiteral("b_id")).toString(), b);
    EXPECT_EQ(r.value(QStringLiteral("p_id")).toString(), w);
    EXPECT_EQ(r.value(QStringLiteral("r_id")).toString(), kTools);
    EXPECT_EQ(r.value(QStringLiteral("negative")).toString(), QStringLiteral("0"));
    EXPECT_EQ(list(QStringLiteral("00002")).size(), 0) << "another company's list";
    EXPECT_EQ(list(kAdmin).size(), 2) << "every company's list";
    // A part scrapped: the reference quantity follows in proportion.
    EXPECT_EQ(setQuantity(w, b, 3), 0);
    rows = list();
    EXPECT_DOUBLE_EQ(rows[0].value(QStringLiteral("数量")).toDouble(), 3);
    EXPECT_DOUBLE_EQ(rows[0].value(QStringLiteral("参考数量")).toDouble(), 6);
    // Scrapped to nothing, the row stays at 0 until deleted.
    EXPECT_EQ(setQuantity(w, b, 0), 0);
    rows = list();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_DOUBLE_EQ(rows[0].value(QStringLiteral("数量")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(rows[0].value(QStringLiteral("参考数量")).toDouble(), 0);
    EXPECT_EQ(remove(w, b), 0);
    rows = list();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("批号")).toString(), QStringLiteral("B2"));
    EXPECT_EQ(remove(w, b), -1) << "deleted twice";
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_offbook_move WHERE Source = 'tools'")).toInt(), 5);
    expectRowsAreTheirLog();
    // The journal keeps what it is sent.
    EXPECT_EQ(journal(3, w, -2, -4), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Operation || '|' || CompanyID || '|' || Date || '|' || WareID || '|' || PersonID || "
                                           "'|' || Quantity || '|' || ReferQuantity || '|' || BlockNumber || '|' || ProduceDate || '|' "
                                           "|| Memo || '|' || StockType FROM tv_tool_journal"))
                  .toString(),
              QStringLiteral("3|00001|2026-03-04|0000100001|00001|-2.0|-4.0|B1|2026-01-02|memo|00002"));
}

// A clerk of the head office changes the head office's tools only.
TEST_F(ToolStockTest, AClerkOfOneCompany)
{
    server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, LongName, CompanyID) VALUES ('00001', '00000', '王五', '00001')"));
    auto clerk = testkit::loginWithRights(server, c, testkit::rightsHolding({{581, 1}}));
    const auto addAs = [&](RawClient& on, const QString& company) {
        return on.result(disp::AddToolStock, {QStringLiteral("00001"), company, QStringLiteral("0000100001"), QStringLiteral("0000100001"),
                                              1.0, 0.0, e, e, e, e, e, kTools, -9});
    };
    EXPECT_EQ(addAs(*clerk, kOwn), 0);
    EXPECT_EQ(addAs(*clerk, QStringLiteral("00002")), -10);
    auto outsider = testkit::loginWithRights(server, c, testkit::rightsHolding({{580, 1}}));
    EXPECT_EQ(addAs(*outsider, kOwn), disp::kNoRight) << "without the tool store's right";
}

// Adds, scraps, losses and deletes at random, each change with its journal entry in one save group
// as the form sends them: every row is the sum of its log, none below 0, and the journal has one
// row per change.
TEST_F(ToolStockTest, RandomWalk)
{
    QRandomGenerator rng(69);
    const QStringList wares{QStringLiteral("0000100001"), QStringLiteral("0000100002")};
    const QStringList clients{QStringLiteral("0000100001"), QStringLiteral("0000100002")};
    int changes = 0;
    for (int step = 0; step < 300; ++step) {
        const QString w = wares[rng.bounded(2)], b = clients[rng.bounded(2)];
        const QString block = QStringLiteral("B%1").arg(rng.bounded(2));
        const double have = server.scalar(QStringLiteral("SELECT Quantity FROM AAAAAEQ WHERE WareID = ? AND ClientID = ? AND "
                                                         "BlockNumber = ?"),
                                          {w, b, block})
                                .toDouble();
        const int what = int(rng.bounded(4));
        const double q = double(rng.bounded(-2, 8));
        ASSERT_EQ(c.result(disp::BeginSaveGroup, {kAdmin, kOwn, -9}), 0);
        int r = 0;
        if (what == 0)
            r = add(w, b, q, 0, kOwn, block);
        else if (what == 3)
            r = remove(w, b, kOwn, block);
        else
            r = setQuantity(w, b, have - q, kOwn, block);
        if (r >= 0) {
            ASSERT_EQ(c.result(disp::SaveToolStock, {kAdmin, kOwn, what + 1, QStringLiteral("2026-03-04"), w, kAdmin,
                                                     what == 0 ? q : -q, 0.0, block, QStringLiteral("2026-01-02"), e, e, e, e,
                                                     kTools, -9}),
                      0);
            ++changes;
        }
        ASSERT_EQ(c.result(disp::EndSaveGroup, {kAdmin, kOwn, r >= 0 ? 1 : 0, -9}), 0);
    }
    EXPECT_GT(changes, 50);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_tool_journal")).toInt(), changes);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAEQ WHERE Quantity < 0")).toInt(), 0);
    EXPECT_EQ(list().size(), server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAEQ")).toInt());
    expectRowsAreTheirLog();
}

} // namespace
