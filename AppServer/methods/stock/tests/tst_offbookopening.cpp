// The opening off-book stock through a real server: the refusals of the list, the row store,
// the removal and the commit as a case table (books opened, no ware, an unknown stock type,
// reference quantities, quantity 0, negative quantities with the type's flag 0 and 1, another
// company, the administrator's too, a clerk without right 407); a grid save staged for its own
// session only (another session's commit of the same mark finds nothing, a session's staged rows
// go when it ends), replacing the client's rows whole; a refused save group leaving nothing
// staged; opening the books copying the rows into the off-book stock with one opening move each,
// and going back to the opening taking them out again; an opening row kept from going below what
// the tool store took from it since.
#include "RawClient.h"
#include "TestServer.h"
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using testkit::RawClient;

namespace {

const QString kAdmin = QStringLiteral("00000");
const QString kOwn = QStringLiteral("00001");
const QString kKept = QStringLiteral("0000100001"); // a stock type that forbids negatives
const QString kLoose = QStringLiteral("0000100002"); // one that allows them
const QString kWare = QStringLiteral("0000100001"), kFifo = QStringLiteral("0000100002");
const QString kShop = QStringLiteral("0000100001"), kYard = QStringLiteral("0000100002");
const QString e;

class OffBookOpeningTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        server.sql(QStringLiteral(
            "UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER';"
            "UPDATE AAAAAFQ SET STATS = 1 WHERE \"Order\" = 24;"
            "INSERT OR IGNORE INTO AAAAACD (SelfID, ParentID, LongName) VALUES ('00002', '00000', '分公司');"
            "INSERT INTO AAAAADM (SelfID, ParentID, LongName, CodeName, NEGATIVE) VALUES ('0000100001', '00000', '借出', 'JC', 0), "
            "('0000100002', '00000', '代管', 'DG', 1);"
            "INSERT INTO AAAAAFT (SelfID, ParentID, LongName, CodeName, Standard, WareType, CostingMode) VALUES "
            "('0000100001', '00000', '扳手', 'BS01', '10寸', 'X1', 0), ('0000100002', '00000', '钻头', 'ZT01', '', '', 1);"
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('0000100001', '00000', '五金店'), "
            "('0000100002', '00000', '建材行')"));
        c.openSet(server.accountSet());
    }
    int save(RawClient& on, const QString& owner, const QString& ware, double q, double ref = 0, const QString& type = kKept,
             const QString& block = QStringLiteral("B1"), const QString& company = kOwn)
    {
        return on.result(disp::SaveOpeningOffBookRow,
                         {kAdmin, company, ware, owner, q, ref, block, QStringLiteral("2026-01-02"), e, e, e, type, -9});
    }
    int save(const QString& owner, const QString& ware, double q, double ref = 0, const QString& type = kKept,
             const QString& block = QStringLiteral("B1"), const QString& company = kOwn)
    {
        return save(c, owner, ware, q, ref, type, block, company);
    }
    int remove(const QString& client, const QString& ware, const QString& type = kKept, const QString& block = QStringLiteral("B1"),
               const QString& company = kOwn)
    {
        return c.result(disp::DeleteOpeningOffBookRow,
                        {kAdmin, company, client, ware, type, QStringLiteral("2026-01-02"), e, e, e, block, -9});
    }
    int commit(RawClient& on, const QString& client, const QString& mark, const QString& company = kOwn)
    {
        return on.result(disp::CommitOpeningOffBookRows, {kAdmin, company, client, mark, -9});
    }
    QList<QVariantMap> list(const QString& client = QString(), const QString& company = kOwn)
    {
        EXPECT_GE(c.result(disp::QueryOpeningOffBookStock, {kAdmin, company, client, -9}), 0);
        return testkit::rowsOf(c.fetch(QStringLiteral("QueryDataSet")));
    }
    // The rows of a client as "ware/batch/quantity/reference".
    QString rowsOf(const QString& client)
    {
        return server
            .scalar(QStringLiteral("SELECT GROUP_CONCAT(WareID || '/' || BlockNumber || '/' || printf('%g', Quantity) || '/' || "
                                   "printf('%g', ReferQuantity), ' ') FROM (SELECT * FROM tv_offbook_opening WHERE ClientID = ? "
                                   "ORDER BY OpeningID)"),
                    {client})
            .toString();
    }
    int staged() { return server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_offbook_opening_stage")).toInt(); }
    testkit::TestServer server;
    RawClient c{server.port()};
};

TEST_F(OffBookOpeningTest, Refusals)
{
    ASSERT_EQ(save(kShop, kWare, 4), 0);
    struct Case
    {
        const char* what;
        const char* setup;
        std::function<int(OffBookOpeningTest&)> call;
        int expect;
    };
    const QList<Case> cases{
        {"quantity 0", "", [](OffBookOpeningTest& t) { return t.save(kShop, kWare, 0); }, -1},
        {"no ware", "", [](OffBookOpeningTest& t) { return t.save(kShop, e, 1); }, -132},
        {"an unknown ware", "", [](OffBookOpeningTest& t) { return t.save(kShop, QStringLiteral("0000109999"), 1); }, -132},
        {"no stock type", "", [](OffBookOpeningTest& t) { return t.save(kShop, kWare, 1, 0, e); }, -1},
        {"the stock types' root", "", [](OffBookOpeningTest& t) { return t.save(kShop, kWare, 1, 0, kAdmin); }, -1},
        {"no owner", "", [](OffBookOpeningTest& t) { return t.save(e, kWare, 1); }, -133},
        {"reference on a FIFO ware", "", [](OffBookOpeningTest& t) { return t.save(kShop, kFifo, 1, 2); }, -130},
        {"reference with item 24 off", "UPDATE AAAAAFQ SET STATS = 0 WHERE \"Order\" = 24",
         [](OffBookOpeningTest& t) { return t.save(kShop, kWare, 1, 2); }, -130},
        {"negative, NEGATIVE 0", "", [](OffBookOpeningTest& t) { return t.save(kShop, kWare, -5); }, -1},
        {"negative staged, NEGATIVE 0", "", [](OffBookOpeningTest& t) { return t.save(QStringLiteral("123456"), kWare, -5); }, -1},
        {"another company", "", [](OffBookOpeningTest& t) { return t.save(kShop, kWare, 1, 0, kKept, QStringLiteral("B1"), QStringLiteral("00002")); },
         -10},
        {"all companies", "", [](OffBookOpeningTest& t) { return t.save(kShop, kWare, 1, 0, kKept, QStringLiteral("B1"), kAdmin); }, -10},
        {"delete another company's", "", [](OffBookOpeningTest& t) { return t.remove(kShop, kWare, kKept, QStringLiteral("B1"), QStringLiteral("00002")); },
         -10},
        {"commit another company's", "", [](OffBookOpeningTest& t) { return t.commit(t.c, kShop, QStringLiteral("1"), QStringLiteral("00002")); },
         -10},
        {"commit of no mark", "", [](OffBookOpeningTest& t) { return t.commit(t.c, kShop, QStringLiteral("424242")); }, -1},
        {"commit for no client", "", [](OffBookOpeningTest& t) { return t.commit(t.c, QStringLiteral("0000109999"), QStringLiteral("1")); },
         -133},
        {"store after opening", "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER'",
         [](OffBookOpeningTest& t) { return t.save(kShop, kWare, 1); }, -100},
        {"stage after opening", "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER'",
         [](OffBookOpeningTest& t) { return t.save(QStringLiteral("77"), kWare, 1); }, -100},
        {"delete after opening", "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER'",
         [](OffBookOpeningTest& t) { return t.remove(kShop, kWare); }, -100},
        {"commit after opening", "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER'",
         [](OffBookOpeningTest& t) { return t.commit(t.c, kShop, QStringLiteral("77")); }, -100},
    };
    const QByteArray before = server.rowsDigest();
    for (const Case& k : cases) {
        if (*k.setup)
            server.sql(QString::fromUtf8(k.setup));
        EXPECT_EQ(k.call(*this), k.expect) << k.what;
        server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER'; UPDATE AAAAAFQ SET STATS = 1 WHERE \"Order\" = 24"));
        EXPECT_EQ(server.rowsDigest(), before) << k.what << " changed something";
    }
    // A removal of no such row removes nothing and says so; a type allowing negatives takes them.
    EXPECT_EQ(remove(kShop, kWare, kKept, QStringLiteral("B9")), 0);
    EXPECT_EQ(save(kShop, kWare, -5, 0, kLoose), 0);
    EXPECT_EQ(rowsOf(kShop), QStringLiteral("0000100001/B1/4/0 0000100001/B1/-5/0"));
    EXPECT_EQ(remove(kShop, kWare), 1);
    EXPECT_EQ(rowsOf(kShop), QStringLiteral("0000100001/B1/-5/0"));
    // The list names its rows as the forms read them; the bad query arguments of a raw caller.
    const QList<QVariantMap> rows = list(kShop);
    ASSERT_EQ(rows.size(), 1);
    const QVariantMap& r = rows[0];
    for (const auto& [field, value] : std::initializer_list<std::pair<const char*, QString>>{
             {"单位名称", QStringLiteral("五金店")}, {"商品名称", QStringLiteral("扳手")}, {"商品规格", QStringLiteral("10寸")},
             {"商品型号", QStringLiteral("X1")}, {"商品编号", QStringLiteral("BS01")}, {"生产日期", QStringLiteral("2026-01-02")},
             {"批号", QStringLiteral("B1")}, {"库存类型", QStringLiteral("代管")}, {"b_id", kShop}, {"p_id", kWare},
             {"r_id", kLoose}, {"negative", QStringLiteral("1")}})
        EXPECT_EQ(r.value(QString::fromUtf8(field)).toString(), value) << field;
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("数量")).toDouble(), -5);
    EXPECT_EQ(list(QString(), QStringLiteral("00002")).size(), 0) << "another company's list";
    EXPECT_EQ(list(QString(), kAdmin).size(), 1) << "every company's list";
}

// A grid save: rows staged under a mark for the sending session only, the commit replacing the
// client's rows whole, rows of one key joined; another session neither sees nor commits them,
// and what a session staged goes with it.
TEST_F(OffBookOpeningTest, AGridSaveIsStagedForItsSessionAndCommittedWhole)
{
    ASSERT_EQ(save(kShop, kWare, 9), 0);
    ASSERT_EQ(save(kYard, kWare, 2), 0);
    const QString mark = QStringLiteral("1234567");
    ASSERT_EQ(save(mark, kWare, 3, 6), 0);
    ASSERT_EQ(save(mark, kFifo, 1, 0, kKept, QStringLiteral("B2")), 0);
    ASSERT_EQ(save(mark, kWare, 1, 1), 0);
    EXPECT_EQ(rowsOf(kShop), QStringLiteral("0000100001/B1/9/0")) << "staged rows are no client's yet";
    auto other = std::make_unique<RawClient>(server.port());
    other->openSet(server.accountSet());
    EXPECT_EQ(commit(*other, kShop, mark), -1) << "another session's mark";
    ASSERT_EQ(save(*other, mark, kFifo, 5), 0);
    ASSERT_EQ(commit(c, kShop, mark), 0);
    EXPECT_EQ(rowsOf(kShop), QStringLiteral("0000100001/B1/4/7 0000100002/B2/1/0"));
    EXPECT_EQ(rowsOf(kYard), QStringLiteral("0000100001/B1/2/0")) << "the other client's rows stay";
    EXPECT_EQ(commit(c, kShop, mark), -1) << "a mark commits once";
    EXPECT_EQ(staged(), 1) << "the other session's row waits";
    other.reset();
    QElapsedTimer t;
    t.start();
    while (staged() != 0 && t.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_EQ(staged(), 0) << "a session's staged rows go with it";
    // A save refused half way in its save group leaves nothing staged and the rows as they were.
    ASSERT_EQ(c.result(disp::BeginSaveGroup, {kAdmin, kOwn, -9}), 0);
    EXPECT_EQ(save(QStringLiteral("99"), kWare, 2), 0);
    EXPECT_EQ(save(QStringLiteral("99"), kFifo, 1, 3), -130);
    ASSERT_EQ(c.result(disp::EndSaveGroup, {kAdmin, kOwn, 0, -9}), 0);
    EXPECT_EQ(staged(), 0);
    EXPECT_EQ(rowsOf(kShop), QStringLiteral("0000100001/B1/4/7 0000100002/B2/1/0"));
}

// Opening the books copies every row into the off-book stock with one opening move; the list
// still shows them, the changes are refused, and going back to the opening takes them out again,
// so opening once more does not count them twice.
TEST_F(OffBookOpeningTest, OpeningTheBooksCopiesTheRowsWithTheirMoves)
{
    ASSERT_EQ(save(kShop, kWare, 3, 6), 0);
    ASSERT_EQ(save(kYard, kFifo, 2, 0, kLoose, QStringLiteral("B2")), 0);
    ASSERT_EQ(save(QStringLiteral("5"), kFifo, -1, 0, kLoose), 0);
    ASSERT_EQ(commit(c, kShop, QStringLiteral("5")), 0);
    const auto offBook = [&] {
        return server
            .scalar(QStringLiteral("SELECT GROUP_CONCAT(S.CompanyID || '/' || S.ClientID || '/' || S.WareID || '/' || S.StockType || '/' "
                                   "|| S.BlockNumber || '/' || S.ProduceDate || '/' || printf('%g', S.Quantity) || '/' || printf('%g', "
                                   "S.ReferQuantity) || '=' || (SELECT GROUP_CONCAT(M.Source || ':' || printf('%g', M.Quantity) || ':' "
                                   "|| M.Date) FROM tv_offbook_move M WHERE M.IndexID = S.IndexID), ' ') FROM (SELECT * FROM AAAAAEQ "
                                   "ORDER BY IndexID) S"))
            .toString();
    };
    const QString expected = QStringLiteral(
        "00001/0000100002/0000100002/0000100002/B2/2026-01-02/2/0=opening:2:2026-01-01 "
        "00001/0000100001/0000100002/0000100002/B1/2026-01-02/-1/0=opening:-1:2026-01-01");
    ASSERT_EQ(c.result(disp::OpenBooks, {kAdmin, kOwn, 2026, QStringLiteral("2026-01-01"), 1, -9}), 0);
    EXPECT_EQ(offBook().toStdString(), expected.toStdString());
    EXPECT_EQ(list().size(), 2) << "the status form lists them after opening";
    EXPECT_EQ(save(kShop, kWare, 1), -100);
    EXPECT_EQ(remove(kShop, kFifo, kLoose), -100);
    // Back to the opening and open again: the same rows, once.
    ASSERT_EQ(c.result(disp::OpenBooks, {kAdmin, kOwn, 2026, QStringLiteral("2026-01-01"), 0, -9}), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAEQ")).toInt(), 0);
    ASSERT_EQ(c.result(disp::OpenBooks, {kAdmin, kOwn, 2026, QStringLiteral("2026-01-01"), 1, -9}), 0);
    EXPECT_EQ(offBook().toStdString(), expected.toStdString());
}

// Back at the opening, the tool store's changes made while the books were opened stay: an opening
// row lowered below what the tool store took from it would leave its off-book row below 0 when
// the books are opened again. Every way of lowering it (a removal, an edit in its save group,
// whichever call the group ends on, a grid save with the row lower or left out) is refused with
// every table unchanged; an edit or a grid save that still covers it is kept, and so is the
// removal of a row the tool store deleted.
TEST_F(OffBookOpeningTest, AnOpeningRowKeepsWhatTheToolStoreTookFromIt)
{
    const QString tools = QStringLiteral("00002"), b1 = QStringLiteral("B1"), b2 = QStringLiteral("B2");
    ASSERT_EQ(save(kShop, kWare, 10, 0, tools, b1), 0);
    ASSERT_EQ(save(kShop, kFifo, 4, 0, tools, b2), 0);
    ASSERT_EQ(save(kYard, kWare, 6, 0, tools, b1), 0);
    ASSERT_EQ(c.result(disp::OpenBooks, {kAdmin, kOwn, 2026, QStringLiteral("2026-01-01"), 1, -9}), 0);
    const auto tool = [&](int disp, const QString& client, const QString& ware, const QString& block, std::optional<double> q) {
        QVariantList a{kAdmin, kOwn, client, ware, tools, QStringLiteral("2026-01-02"), e, e, e, block};
        if (q)
            a << *q;
        a << -9;
        return c.result(disp, a);
    };
    ASSERT_EQ(tool(disp::UpdateToolStockQuantity, kShop, kWare, b1, 3.0), 0) << "7 of the shop's 10 scrapped";
    ASSERT_EQ(tool(disp::DeleteToolStock, kYard, kWare, b1, std::nullopt), 0);
    ASSERT_EQ(c.result(disp::OpenBooks, {kAdmin, kOwn, 2026, QStringLiteral("2026-01-01"), 0, -9}), 0);

    const auto group = [&](const std::function<int()>& calls, int keep) {
        EXPECT_EQ(c.result(disp::BeginSaveGroup, {kAdmin, kOwn, -9}), 0);
        const int r = calls();
        const int ended = c.result(disp::EndSaveGroup, {kAdmin, kOwn, r >= 0 ? keep : 0, -9});
        return r < 0 ? r : ended;
    };
    const auto edit = [&](double q, const QString& block) {
        return group(
            [&] {
                const int removed = remove(kShop, kWare, tools, b1);
                return removed < 0 ? removed : save(kShop, kWare, q, 0, tools, block);
            },
            1);
    };
    const auto grid = [&](const QList<std::pair<QString, double>>& rows) {
        return group(
            [&] {
                const QString mark = QStringLiteral("8%1").arg(rows.size());
                for (const auto& [block, q] : rows)
                    if (const int r = save(mark, block == b2 ? kFifo : kWare, q, 0, tools, block); r < 0)
                        return r;
                return commit(c, kShop, mark);
            },
            1);
    };
    struct Case
    {
        const char* what;
        std::function<int()> run;
    };
    const QList<Case> refused{
        {"the row removed", [&] { return remove(kShop, kWare, tools, b1); }},
        {"edited to 6", [&] { return edit(6, b1); }},
        {"edited onto another batch", [&] { return edit(10, QStringLiteral("B9")); }},
        {"removed in a group that is kept",
         [&] { return group([&] { return remove(kShop, kWare, tools, b1); }, 1); }},
        {"a grid save with the row at 6", [&] { return grid({{b1, 6}, {b2, 4}}); }},
        {"a grid save without the row", [&] { return grid({{b2, 4}}); }},
        {"a grid save with the row sent as 2 and 4", [&] { return grid({{b1, 2}, {b1, 4}}); }},
    };
    const QByteArray before = server.rowsDigest();
    for (const Case& k : refused) {
        EXPECT_EQ(k.run(), -135) << k.what;
        EXPECT_EQ(server.rowsDigest(), before) << k.what << " changed something";
        EXPECT_EQ(staged(), 0) << k.what;
    }
    // Covered: the edit to exactly what was taken, then a grid save above it; the yard's row,
    // deleted by the tool store, may go.
    EXPECT_EQ(edit(7, b1), 0);
    EXPECT_EQ(rowsOf(kShop), QStringLiteral("0000100002/B2/4/0 0000100001/B1/7/0"));
    EXPECT_EQ(grid({{b1, 8}}), 0);
    EXPECT_EQ(rowsOf(kShop), QStringLiteral("0000100001/B1/8/0"));
    EXPECT_EQ(remove(kYard, kWare, tools, b1), 1);
    ASSERT_EQ(c.result(disp::OpenBooks, {kAdmin, kOwn, 2026, QStringLiteral("2026-01-01"), 1, -9}), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT GROUP_CONCAT(ClientID || '/' || BlockNumber || '/' || printf('%g', Quantity), ' ') "
                                           "FROM (SELECT * FROM AAAAAEQ ORDER BY IndexID)"))
                  .toString(),
              QStringLiteral("0000100001/B1/1")) << "8 opening less the 7 scrapped";
}

// A clerk of the head office with right 407 changes the head office's opening rows only; without
// it he reaches none of the four methods.
TEST_F(OffBookOpeningTest, AClerkOfOneCompany)
{
    server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, LongName, CompanyID) VALUES ('00001', '00000', '王五', '00001')"));
    auto clerk = testkit::loginWithRights(server, c, testkit::rightsHolding({{407, 1}}));
    const auto saveAs = [&](RawClient& on, const QString& company) {
        return on.result(disp::SaveOpeningOffBookRow,
                         {QStringLiteral("00001"), company, kWare, kShop, 1.0, 0.0, e, e, e, e, e, kKept, -9});
    };
    EXPECT_EQ(saveAs(*clerk, kOwn), 0);
    EXPECT_EQ(saveAs(*clerk, QStringLiteral("00002")), -10);
    auto outsider = testkit::loginWithRights(server, c, testkit::rightsHolding({{581, 1}}));
    EXPECT_EQ(saveAs(*outsider, kOwn), disp::kNoRight);
    EXPECT_EQ(outsider->result(disp::QueryOpeningOffBookStock, {QStringLiteral("00001"), kOwn, e, -9}), disp::kNoRight);
}

} // namespace
