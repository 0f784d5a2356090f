// Stocktaking on a real server: count rows saved, rewritten under their key and read back with
// their serials; clears by tag and by the rights of whose rows they clear; the store's stock as
// the count sheet lists it (all, uncounted, one ware); and AAAAAWF, the book stock's change after
// a count date, through client SQL. Figures from the stock-query fixture, worked out by hand.
#include "Dispatch.h"
#include "RawClient.h"
#include "StockQueryFixture.h"
#include "TestServer.h"
#include "args/MethodArgs.h"
#include <gtest/gtest.h>

using testkit::RawClient;

namespace {

const QString kAdmin = QStringLiteral("00000");
const QString kCo = QStringLiteral("00001");

// Builds a rights text of 9100 flags, seven for each number m, with k counted from 1. {424, 1}
// sets index 424 * 7 + 0 = 2968 and {424, 2} sets 2969. The length holds m from 0 to 1299; a
// larger pair would write past the end.
QString limitWith(std::initializer_list<std::pair<int, int>> rights)
{
    QString s(9100, QLatin1Char('0'));
    for (auto [m, k] : rights)
        s[m * 7 + k - 1] = QLatin1Char('1');
    return s;
}

class StockCount : public ::testing::Test
{
protected:
    // The stock is built on the server before the client opens the account set; the ids the tests
    // use, such as fx.s1 and fx.a, come from what the builder returns.
    void SetUp() override
    {
        fx = testkit::buildStockQueryFixture(server);
        c.openSet(server.accountSet());
    }
    // A count row of person `person` with the tag; the result (the row's id or a refusal).
    int save(RawClient& k, const QString& op, const QString& person, const QString& ware, double counted, qint64 tag,
             const QString& serials = QString(), const QString& store = QString(), int order = 0)
    {
        // The operator who saves and the person whose count it is are separate arguments, which
        // the rights test relies on. An empty store means fx.s1. The fixed 10.0 is read back as
        // the book quantity 库存量.
        const QString e;
        QVariantList a{op, kCo, person, store.isEmpty() ? fx.s1 : store, e, ware, counted, 0.0, order, 0,
                       QStringLiteral("2024-03-05"), 10.0, 0.0, tag, e, e, e, e, e, 80.0, serials, -9};
        return k.result(disp::SaveStockCheckRow, a);
    }
    // The result is taken from the last argument, so each list passed here must end with its -9
    // slot. The parameter hides the disp namespace inside this function.
    QList<QVariantMap> rows(int disp, const QVariantList& a, int* result = nullptr)
    {
        const wire::Message m = c.call(disp, a);
        if (result)
            *result = m.answer.args.last().toInt();
        return testkit::rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    }
    // The condition goes into the SQL as written; the default "1" is true for each row and counts
    // the whole table.
    int count(const QString& where = QStringLiteral("1")) { return server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAEH WHERE ") + where).toInt(); }

    // The server comes before the client because the client's initializer needs its port.
    testkit::TestServer server;
    testkit::StockQueryFixture fx;
    RawClient c{server.port()};
};

TEST_F(StockCount, RowsAreRewrittenUnderTheirKeyAndReadBackWithSerials)
{
    // Serials are packed as three fields each, every field closed by \r: the serial, a text that
    // may be empty, and the status. This one holds S1 with "m1" and status 0, then S2 with no text
    // and status 1.
    const int id = save(c, kAdmin, kAdmin, fx.a, 9, 5, QStringLiteral("S1\rm1\r0\rS2\r\r1\r"));
    ASSERT_GT(id, 0);
    // The tag changes from 5 to 6 and the id stays the same, so the tag is not part of the key.
    // The new serial list replaces the old one: S1 and S2 go and S3 with status 2 remains.
    EXPECT_EQ(save(c, kAdmin, kAdmin, fx.a, 8, 6, QStringLiteral("S3\r\r2\r")), id) << "same key: the row is rewritten";
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT GROUP_CONCAT(SerialNo || ':' || Status) FROM AAAAAEJ WHERE CheckedID = ?"), {id}).toString(),
              QStringLiteral("S3:2"));
    struct Refused
    {
        const char* what;
        QString ware, store;
    } refused[] = {{"unknown ware", QStringLiteral("NOPE"), QString()},
                   {"a class of wares", fx.c1, QString()},
                   {"unknown store", fx.a, QStringLiteral("NOSTORE")}};
    for (const Refused& r : refused)
        EXPECT_EQ(save(c, kAdmin, kAdmin, r.ware, 1, 5, QString(), r.store), -1) << r.what;
    EXPECT_EQ(count(), 1);

    int result = 0;
    QList<QVariantMap> got = rows(disp::OpenStockCheckRows, {kAdmin, kCo, 1, kAdmin, fx.s1, QString(), -9}, &result);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(result, 1);
    const QVariantMap& r = got.front();
    EXPECT_EQ(r.value(QStringLiteral("selfid")).toString(), fx.a);
    // 8 is the count of the second save, not the 9 of the first. The unit price below is 8 as
    // well, which is 80 / 10 of the figures that save() sends.
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("盘点数量")).toDouble(), 8);
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("库存量")).toDouble(), 10);
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("单价")).toDouble(), 8);
    EXPECT_EQ(r.value(QStringLiteral("goodindexid")).toInt(), id);
    EXPECT_EQ(r.value(QStringLiteral("日期")).toString(), QStringLiteral("2024-03-05"));
    rows(disp::OpenStockCheckRows, {kAdmin, kCo, 1, QStringLiteral("00009"), fx.s1, QString(), -9}, &result);
    EXPECT_EQ(result, -100) << "no rows";
}

TEST_F(StockCount, ClearsByTagAndOnlyWithTheRightsOfWhoseRowsItClears)
{
    // Three rows: two of the administrator with tags 5 and 7, and one of the clerk with tag 5. The
    // clears below are told apart by which of these they remove.
    save(c, kAdmin, kAdmin, fx.a, 9, 5);
    save(c, kAdmin, kAdmin, fx.b, 3, 7);
    save(c, kAdmin, QStringLiteral("00001"), fx.a, 1, 5);
    // The fifth argument is the tag to keep. With 7 the administrator's row for fx.a goes and the
    // one for fx.b stays; the clerk's row is not touched, as the person is part of the condition.
    EXPECT_EQ(c.result(disp::ClearStockCheck, {kAdmin, kCo, kAdmin, fx.s1, 7, -9}), 1) << "the row not of this save";
    EXPECT_EQ(count(QStringLiteral("PersonID = '00000'")), 1);

    // A clerk who may enter counts but not touch other staff's.
    server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, NodeIndex, CodeName, LongName, CompanyID) VALUES ('00001', '00000', 1, 'C1', 'clerk', '00001');"
                              "INSERT INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('00001', '") + limitWith({{424, 1}, {424, 2}})
               + QStringLiteral("')"));
    // Gives the clerk the password that the login below uses, so it has to succeed first.
    ASSERT_EQ(c.result(disp::UserRightOperation, {kAdmin, kAdmin, 2, QStringLiteral("00001"), QString(), QStringLiteral("pw"), -9}), 0);
    RawClient clerk(server.port());
    clerk.checkSet(server.accountSet());
    ASSERT_EQ(clerk.login(QStringLiteral("00001"), QStringLiteral("pw")), 0);
    const QString clerkId = QStringLiteral("00001");
    // No row here has tag 0, so keep 0 spares none of the person's rows. "%" as the person means
    // everybody and is refused like another person's id; "%" as the store is accepted for the
    // clerk's own rows.
    struct Case
    {
        const char* what;
        QString person;
        qint64 keep;
        int expected;
    } cases[] = {{"everybody's rows", QStringLiteral("%"), 0, -10},
                 {"another's rows", kAdmin, 0, -10},
                 {"his own rows", clerkId, 0, 1}};
    for (const Case& k : cases)
        EXPECT_EQ(clerk.result(disp::ClearStockCheck, {clerkId, kCo, k.person, QStringLiteral("%"), k.keep, -9}), k.expected) << k.what;
    // The remaining row is the administrator's with tag 7; the clerk's own was removed by the
    // third case.
    EXPECT_EQ(count(), 1) << "the refused clears removed nothing";

    // Takes {424, 2} away while the clerk stays logged in. The next two calls are refused without
    // a new login, so the changed rights count at once.
    server.sql(QStringLiteral("UPDATE AAAAACV SET \"LIMIT\" = '") + limitWith({{424, 1}}) + QStringLiteral("' WHERE PersonID = '00001'"));
    EXPECT_EQ(clerk.result(disp::ClearStockCheck, {clerkId, kCo, clerkId, fx.s1, 0, -9}), -10) << "no right to enter counts";
    EXPECT_EQ(save(clerk, clerkId, clerkId, fx.a, 1, 5), -10);
}

TEST_F(StockCount, ListsTheStoresStockAndItsChangeAfterTheCountDate)
{
    QList<QVariantMap> all = rows(disp::OpenStockCheckWares, {kAdmin, kCo, fx.s1, QString(), 0, -9});
    QMap<QString, double> qty;
    for (const QVariantMap& r : all) {
        // Quantities are added up per ware, so the check holds even if a ware's stock is listed in
        // several rows.
        qty[r.value(QStringLiteral("selfid")).toString()] += r.value(QStringLiteral("quantity")).toDouble();
        // The count sheet starts with the book quantity as the counted number.
        EXPECT_EQ(r.value(QStringLiteral("checkednumber")), r.value(QStringLiteral("quantity")));
    }
    EXPECT_EQ(qty.value(fx.a), 7);
    EXPECT_EQ(qty.value(fx.b), 3);
    EXPECT_EQ(qty.value(fx.d), 2);

    save(c, kAdmin, QStringLiteral("00007"), fx.a, 9, 5);
    // The fifth argument 1 asks for uncounted wares. The count was saved for person 00007 while
    // the administrator asks, so a count by one person takes the ware off the list for others too.
    all = rows(disp::OpenStockCheckWares, {kAdmin, kCo, fx.s1, QString(), 1, -9});
    for (const QVariantMap& r : all)
        EXPECT_NE(r.value(QStringLiteral("selfid")).toString(), fx.a) << "counted by someone: not in the uncounted list";

    int result = 0;
    QList<QVariantMap> one = rows(disp::OpenStockCheckWareRows, {kAdmin, kCo, 1, fx.s1, QString(), fx.f, 0, QString(), QString(),
                                                                  QString(), QString(), QString(), -9}, &result);
    ASSERT_EQ(one.size(), 1) << "a ware without stock is counted against zero";
    EXPECT_DOUBLE_EQ(one[0].value(QStringLiteral("库存量")).toDouble(), 0);
    c.call(disp::OpenStockCheckWareRows, {kAdmin, kCo, 1, fx.s1, QString(), fx.c1, 0, QString(), QString(), QString(), QString(),
                                          QString(), -9});
    EXPECT_EQ(c.call(disp::OpenStockCheckWareRows, {kAdmin, kCo, 1, fx.s1, QString(), fx.c1, 0, QString(), QString(), QString(),
                                                    QString(), QString(), -9}).answer.args.last().toInt(), -1) << "a class";

    // A at S1: 10 in on 03-01, 4 out on 03-10, 1 back on 03-20 (8 each).
    struct After
    {
        const char* date;
        int code;
        double qty, sum;
    } after[] = {{"2024-02-28", 0, 7, 56}, {"2024-03-05", 0, -3, -24}, {"2024-03-15", 0, 1, 8}, {"2024-03-25", -1, 0, 0}};
    for (const After& k : after) {
        const QString sql = QStringLiteral("AAAAAWF '%1','%2','%3','%4',%5,'%6'").arg(kAdmin, kCo, fx.s1, fx.a).arg(0).arg(QLatin1String(k.date));
        const wire::Message m = c.call(disp::ExecSQL, {sql, -9});
        ASSERT_EQ(m.answer.args.last().toInt(), k.code) << k.date;
        // A negative code comes without a result to check, so the fetch is skipped.
        if (k.code < 0)
            continue;
        const QList<QVariantMap> f = testkit::rowsOf(c.fetch(QStringLiteral("QueryProvider")));
        ASSERT_EQ(f.size(), 1) << k.date;
        EXPECT_DOUBLE_EQ(f[0].value(QStringLiteral("quantity")).toDouble(), k.qty) << k.date;
        EXPECT_DOUBLE_EQ(f[0].value(QStringLiteral("sumto")).toDouble(), k.sum) << k.date;
    }
    // Every ware at once: A and B moved after 03-05, D did not.
    const QString list = QStringLiteral("AAAAAWF '%1','%2','%3','',0,'2024-03-05'").arg(kAdmin, kCo, fx.s1);
    ASSERT_EQ(c.result(disp::ExecSQL, {list, -9}), 0);
    QStringList wares;
    for (const QVariantMap& r : testkit::rowsOf(c.fetch(QStringLiteral("QueryProvider"))))
        wares << r.value(QStringLiteral("wareid")).toString();
    EXPECT_TRUE(wares.contains(fx.a) && wares.contains(fx.b) && !wares.contains(fx.d)) << wares.join(u',').toStdString();
}

// The book's change after the count date per position: a ware at two positions, sold from one
// after the date, changed only there; a lot gone since the date still answers what left it.
TEST_F(StockCount, TheChangeAfterTheCountDateIsPerPosition)
{
    // The book agrees with the movements: P1 holds 5 - 2 = 3 and P2 holds 5. The lot at P3 came in
    // with 4 and left with 4, so it has movements but no stock row, and a change worked out from
    // the stock rows alone would miss it.
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName) VALUES ('WP', '00000', 'wp', 'two places');"
                              "INSERT INTO AAAAAEY (IndexID, CompanyID, WareID, StockID, PositionID, Quantity, SumTo, StockType) VALUES "
                              "(9001, '00001', 'WP', '%1', 'P1', 3, 30, 0), (9002, '00001', 'WP', '%1', 'P2', 5, 50, 0);"
                              "INSERT INTO tv_stock_move (BillID, Date, CompanyID, WareID, StockID, PositionID, IndexID, StockType, Quantity, SumTo) VALUES "
                              "(1, '2024-12-10', '00001', 'WP', '%1', 'P1', 9001, 0, 5, 50), (1, '2024-12-10', '00001', 'WP', '%1', 'P2', 9002, 0, 5, 50),"
                              "(2, '2024-12-20', '00001', 'WP', '%1', 'P1', 9001, 0, -2, -20),"
                              "(3, '2024-12-10', '00001', 'WP', '%1', 'P3', 9003, 0, 4, 40), (4, '2024-12-21', '00001', 'WP', '%1', 'P3', 9003, 0, -4, -40)")
                   .arg(fx.s1));
    // A movement on the count date itself is not after it: with 2024-12-20 the sale at P1 drops
    // out and P3's outflow of the 21st remains. From 2024-12-09 P3 sums to 4 - 4 = 0 and is still
    // listed, while a position with no movement after the date, like P2 in the first case, is left
    // out.
    const struct
    {
        const char* date;
        const char* moved;   // position:quantity:value, in position order
    } cases[] = {
        {"2024-12-15", "P1:-2:-20 P3:-4:-40"},
        {"2024-12-20", "P3:-4:-40"},
        {"2024-12-09", "P1:3:30 P2:5:50 P3:0:0"},
    };
    for (const auto& k : cases) {
        const QString sql = QStringLiteral("AAAAAWF '%1','%2','%3','WP',0,'%4'").arg(kAdmin, kCo, fx.s1, QLatin1String(k.date));
        ASSERT_EQ(c.result(disp::ExecSQL, {sql, -9}), 0) << k.date;
        // Joined in the order the server returns the rows, so the comparison checks the position
        // order along with the figures.
        QStringList got;
        for (const QVariantMap& r : testkit::rowsOf(c.fetch(QStringLiteral("QueryProvider"))))
            got << QStringLiteral("%1:%2:%3")
                       .arg(r.value(QStringLiteral("positionid")).toString())
                       .arg(r.value(QStringLiteral("quantity")).toDouble())
                       .arg(r.value(QStringLiteral("sumto")).toDouble());
        EXPECT_EQ(got.join(QLatin1Char(' ')), QLatin1String(k.moved)) << k.date;
    }
}

} // namespace
