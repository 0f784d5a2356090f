// The stock queries over the wire on the stock fixture (testkit/StockQueryFixture.h): the stock
// status now and at a date by class, list, store, store class and position, with every class the
// sum of its wares and all six price bases; the class rows of 1127 by code prefix, depth-first;
// both spreads; the batches; what record rights hide; and bad input answered with a clear code,
// nothing to fetch and nothing changed.
#include "RawClient.h"
#include "StockQueryFixture.h"
#include "TestServer.h"
#include <gtest/gtest.h>
#include <functional>

using testkit::RawClient;

namespace {

using testkit::rowsOf;

// Each test builds the stock fixture on its own server object. status() sends either of the two
// stock status queries and fetches the rows, which row() and ids() then pick apart; the other
// queries are called directly, with their arguments written out by position. Refusals are checked
// by comparing the server's rowsDigest() before and after.
class StockQueries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        c.openSet(server.accountSet());
        fx = testkit::buildStockQueryFixture(server);
        // The operator row behind clerk(), and the id that status() names when it is given another
        // client.
        server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('00001', '00000', '王五')"));
    }
    // 1201 (date blank) or 1309 as the administrator or `who`.
    QList<QVariantMap> status(const QString& node, const QString& store, const QString& date = QString(),
                              const QString& position = QString(), const QString& code = QString(), int* result = nullptr,
                              RawClient* who = nullptr)
    {
        RawClient& k = who ? *who : c;
        const QString e;
        const QString op = who ? QStringLiteral("00001") : QStringLiteral("00000");
        int r = 0;
        // The date decides which query runs. Their argument lists are not interchangeable: the
        // current one has an extra 1 after the blank seventh slot, so the code search is its tenth
        // argument but the ninth at a date.
        if (date.isEmpty())
            r = k.result(disp::QueryStockStatus, {op, e, 1, node, store, position, e, 1, e, code, e, e, e, e, e, e, -9});
        else
            r = k.result(disp::QueryStockStatusAtDate, {op, e, 1, node, store, position, date, e, code, e, e, e, e, e, e, -9});
        if (result)
            *result = r;
        // The rows are fetched whatever the result was, so a caller that expects a refusal can
        // also see that nothing came.
        return rowsOf(k.fetch(QStringLiteral("QueryProvider")));
    }
    // Gives an empty map when the id is not among the rows. Its figures would read as 0, so cases
    // that expect 0 first check that the row is there.
    static QVariantMap row(const QList<QVariantMap>& rows, const QString& id)
    {
        for (const QVariantMap& m : rows)
            if (m.value(QStringLiteral("selfid")).toString() == id)
                return m;
        return {};
    }
    // Keeps the order in which the server sent the rows, so comparing with a list of ids checks
    // the sorting as well as the contents.
    static QStringList ids(const QList<QVariantMap>& rows)
    {
        QStringList out;
        for (const QVariantMap& m : rows)
            out << m.value(QStringLiteral("selfid")).toString();
        return out;
    }
    // Logs in a second client with just these rights; an empty list gives one with none. The
    // caller owns it and must keep it alive while passing its raw pointer to status().
    std::unique_ptr<RawClient> clerk(std::initializer_list<std::pair<int, int>> rights)
    {
        return testkit::loginWithRights(server, c, testkit::rightsHolding(rights));
    }

    // The client's initialiser needs the server's port, so the server must be declared, and
    // thereby built, first.
    testkit::TestServer server;
    RawClient c{server.port()};
    testkit::StockQueryFixture fx;
};

TEST_F(StockQueries, FiguresByWareStoreAndDate)
{
    struct Case
    {
        const char* what;
        QString node, store, date, position, ware;
        double quantity, sumTo;
    };
    // A lies as 7 for 56 in S1, 5 for 45 in S2 and 1 for 8 in S3: 13 for 109 in all and 12 for 101
    // in the store class. Over time it goes from 16 for 133 after the purchases to 12 for 101
    // after the sale, and the return of 1 for 8 brings it to today's figure. C falls from 5 for
    // 106 to 4 for 86, one piece at 20.
    const Case cases[] = {
        {"class C1, all stores", fx.c1, "%", "", "", fx.a, 13, 109},
        {"B", fx.c1, "%", "", "", fx.b, 3, 9},
        {"a ware without stock is listed", fx.c1, "%", "", "", fx.f, 0, 0},
        {"the store class: its two stores", fx.c1, fx.storeClass, "", "", fx.a, 12, 101},
        {"one store", fx.c1, fx.s1, "", "", fx.a, 7, 56},
        {"one position", fx.c1, fx.s1, "", fx.p1, fx.a, 7, 56},
        {"another position", fx.c1, fx.s1, "", fx.p2, fx.a, 0, 0},
        {"batches", fx.c2, "%", "", "", fx.c, 4, 86},
        {"list of one store", "ALL_LIST", fx.s2, "", "", fx.c, 4, 86},
        {"list: a ware of another class", "ALL_LIST", fx.s2, "", "", fx.a, 5, 45},
        {"after the sale, before the return", fx.c1, "%", "2024-03-15", "", fx.a, 12, 101},
        {"after the purchases", fx.c1, "%", "2024-03-05", "", fx.a, 16, 133},
        {"batches after the purchases", fx.c2, "%", "2024-03-05", "", fx.c, 5, 106},
        {"before anything", fx.c1, "%", "2024-02-28", "", fx.a, 0, 0},
        {"a store at a date", fx.c1, fx.s1, "2024-03-15", "", fx.a, 6, 48},
        {"the store class at a date", "ALL_LIST", fx.storeClass, "2024-03-05", "", fx.b, 4, 12},
    };
    for (const Case& k : cases) {
        const QList<QVariantMap> rows = status(k.node, k.store, k.date, k.position);
        const QVariantMap r = row(rows, k.ware);
        // F without stock, and A on the day before anything was posted, are expected as rows with
        // zeros, not as missing rows.
        ASSERT_FALSE(r.isEmpty()) << k.what;
        EXPECT_NEAR(r.value(QStringLiteral("quantity")).toDouble(), k.quantity, 1e-9) << k.what;
        EXPECT_NEAR(r.value(QStringLiteral("sumto")).toDouble(), k.sumTo, 1e-6) << k.what;
        // Every class is the sum of its children, whatever the scope.
        if (k.node != QLatin1String("ALL_LIST")) {
            // The class is read from the root's rows with the same store, date and position as its
            // wares; any other scope would give a different sum. ALL_LIST is no class and has no
            // row there, so it is skipped.
            const QList<QVariantMap> top = status(QStringLiteral("00000"), k.store, k.date, k.position);
            for (const char* f : {"quantity", "sumto", "sumto1", "sumto4"}) {
                double sum = 0;
                for (const QVariantMap& m : rows)
                    sum += m.value(QLatin1String(f)).toDouble();
                EXPECT_NEAR(row(top, k.node).value(QLatin1String(f)).toDouble(), sum, 1e-6) << k.what << " " << f;
            }
        }
    }
}

// The red row of the report and the warning book's lower-limit list agree: a store's own limit
// rules in that store, the ware's own elsewhere and over all stores.
TEST_F(StockQueries, TheLowerLimitOfARowIsTheOneItsStoreSees)
{
    // A: 13 in all, 7 at S1, 5 at S2. Its own limit 10; S1's limit 9, S2's 3.
    server.sql(QStringLiteral("UPDATE AAAAAFT SET WarningDown = 10 WHERE SelfID = '%1';"
                              "INSERT INTO tv_stock_limit (WareID, StoreID, WarningUp, WarningDown) VALUES ('%1', '%2', 0, 9), ('%1', '%3', 0, 3)")
                   .arg(fx.a, fx.s1, fx.s2));
    // The limit is the one the row should show, and `warned` says whether it lies above the stock
    // in that scope: 9 > 7 at S1 and 10 > 1 at S3, but 3 < 5 at S2 and 10 < 13 overall.
    struct Case
    {
        const char* what;
        QString store;
        double limit;
        bool warned;
    } cases[] = {
        {"all stores: the ware's own", "%", 10, false},
        {"S1: its own, above its stock", fx.s1, 9, true},
        {"S2: its own, below its stock", fx.s2, 3, false},
        {"S3: none of its own, the ware's", fx.s3, 10, true},
    };
    for (const Case& k : cases) {
        const QVariantMap a = row(status(QStringLiteral("ALL_LIST"), k.store), fx.a);
        EXPECT_EQ(a.value(QStringLiteral("warningdown")).toDouble(), k.limit) << k.what;
        // The comparison is strict: a stock exactly at its limit would not be red.
        const bool red = a.value(QStringLiteral("warningdown")).toDouble() > a.value(QStringLiteral("quantity")).toDouble();
        EXPECT_EQ(red, k.warned) << k.what;
        // This call leaves new rows at QueryProvider, so the status row was copied into `a`
        // beforehand. The result is not looked at; what counts is whether A is in the list.
        c.result(disp::QueryStockLimitWarning, {QStringLiteral("00000"), fx.company, k.store, 1, -9});
        const bool listed = !row(rowsOf(c.fetch(QStringLiteral("QueryProvider"))), fx.a).isEmpty();
        EXPECT_EQ(listed, k.warned) << k.what << ": the warning book";
    }
}

TEST_F(StockQueries, TreeListAndSixBases)
{
    int result = 0;
    const QList<QVariantMap> top = status(QStringLiteral("00000"), QStringLiteral("%"), QString(), QString(), QString(), &result);
    // The root shows its direct children alone, not the wares beneath them.
    EXPECT_EQ(ids(top), (QStringList{fx.c1, fx.c2}));
    EXPECT_EQ(result, 2) << "the result is the number of rows";
    // C1's three children are A, B and F; F counts although it has no stock.
    EXPECT_EQ(row(top, fx.c1).value(QStringLiteral("nodesum")).toInt(), 3);

    const QList<QVariantMap> list = status(QStringLiteral("ALL_LIST"), QStringLiteral("%"), QString(), QString(), QString(), &result);
    // The service ware is E, which the class query in a later test does list under C2.
    EXPECT_EQ(ids(list), (QStringList{fx.a, fx.b, fx.f, fx.c, fx.d})) << "wares only, depth-first, no service ware";
    EXPECT_EQ(result, 5);
    QStringList recNos;
    for (const QVariantMap& m : list)
        recNos << m.value(QStringLiteral("recno")).toString();
    // The record numbers run on through the list without starting again at the second class. They
    // are compared as text.
    EXPECT_EQ(recNos, (QStringList{"1", "2", "3", "4", "5"}));

    // A: 13 in stock for 109; prices 12, 11, 10, retail 15, last purchase 8.
    const QVariantMap a = row(list, fx.a);
    // Each base is a price column with its amount. The cost price is the average 109 / 13; the
    // other five amounts are the price times the 13 in stock, for example 12 x 13 = 156 and 8 x 13
    // = 104.
    const struct
    {
        const char *price, *amount;
        double p, s;
    } bases[] = {{"costprice", "sumto", 109.0 / 13, 109}, {"prepprice1", "sumto1", 12, 156}, {"prepprice2", "sumto2", 11, 143},
                 {"prepprice3", "sumto3", 10, 130},        {"priceretail", "sumto4", 15, 195}, {"intoprice", "sumto5", 8, 104}};
    for (const auto& b : bases) {
        EXPECT_NEAR(a.value(QLatin1String(b.price)).toDouble(), b.p, 1e-9) << b.price;
        EXPECT_NEAR(a.value(QLatin1String(b.amount)).toDouble(), b.s, 1e-9) << b.amount;
    }
    // Tested with contains(), because reading a column that is not there gives an empty value or 0
    // instead of an error.
    for (const char* f : {"selfid", "parentid", "nodesum", "codename", "longname", "referquantity", "unitname0", "unitrate0",
                          "unitname1", "unitrate1", "unitname3", "unitrate3", "costingmode", "warningdown", "standard",
                          "waretype", "brandname", "producingarea", "manufacture", "positionname", "barcode"})
        EXPECT_TRUE(a.contains(QLatin1String(f))) << f;
    // The fixture's own lower limit for A; the limit test above writes 10 over it on its own
    // server.
    EXPECT_EQ(a.value(QStringLiteral("warningdown")).toDouble(), 20);
    EXPECT_EQ(a.value(QStringLiteral("parentid")).toString(), fx.c1);

    // A search by code: the matches in list mode.
    const QList<QVariantMap> found = status(QStringLiteral("ALL_LIST"), QStringLiteral("%"), QString(), QString(), QStringLiteral("C2"));
    // In list mode the matches are wares, so the class C2 is not among them although its code
    // matches too.
    EXPECT_EQ(ids(found), (QStringList{fx.c, fx.d}));
}

TEST_F(StockQueries, RecordRightsHideWaresAndStores)
{
    // Two records are closed to operator 00001: the ware B and the store S3. The right to the
    // report itself is given separately by the login below.
    server.sql(QStringLiteral("INSERT INTO AAAAAAM (PersonID, TableName, SelfID, CanQuery) VALUES ('00001', 'AAAAAFT', '%1', 0), "
                              "('00001', 'AAAAAEO', '%2', 0)")
                   .arg(fx.b, fx.s3));
    auto k = clerk({{421, 1}});
    const QList<QVariantMap> rows = status(fx.c1, QStringLiteral("%"), QString(), QString(), QString(), nullptr, k.get());
    EXPECT_EQ(ids(rows), (QStringList{fx.a, fx.f})) << "the hidden ware is absent";
    // 13 less the 1 that lies in S3.
    EXPECT_NEAR(row(rows, fx.a).value(QStringLiteral("quantity")).toDouble(), 12, 1e-9) << "the hidden store's stock is not counted";
    const QList<QVariantMap> top = status(QStringLiteral("00000"), QStringLiteral("%"), QString(), QString(), QString(), nullptr, k.get());
    // The class is the sum of what this operator sees: A's 12 and F's 0, without B's 3.
    EXPECT_NEAR(row(top, fx.c1).value(QStringLiteral("quantity")).toDouble(), 12, 1e-9) << "nor are the hidden ware's figures";

    const QByteArray before = server.rowsDigest();
    int result = 0;
    // Over all stores a hidden one is silently left out, but naming it is refused, as a row of
    // zeros would pass for an empty store.
    EXPECT_TRUE(status(fx.c1, fx.s3, QString(), QString(), QString(), &result, k.get()).isEmpty());
    EXPECT_EQ(result, -1) << "a hidden store asked for by name";
    EXPECT_EQ(server.rowsDigest(), before);

    auto none = clerk({});
    // Any result but 0 is accepted here; the test does not fix the code.
    EXPECT_NE(none->result(disp::QueryStockStatus, {QStringLiteral("00001"), QString(), 1, fx.c1, QStringLiteral("%"), QString(),
                                                     QString(), 1, QString(), QString(), QString(), QString(), QString(), QString(),
                                                     QString(), QString(), -9}),
              0)
        << "without the report's module";
}

TEST_F(StockQueries, BadInputIsRefusedWithNothingToFetch)
{
    // Taken before the loop. The good queries inside it only read, so one comparison at the end
    // covers every case.
    const QByteArray before = server.rowsDigest();
    const QString e;
    struct Case
    {
        const char* what;
        int disp;
        QVariantList args;
    };
    // Every case carries its whole argument list, since the queries take different numbers of
    // arguments in different orders. The last one asks for "W" on the current lots; a later test
    // uses the same "W" on AAAAAFB, where it is allowed and clears the opening lots.
    const Case cases[] = {
        {"a node with a quote", disp::QueryStockStatus, {"00000", e, 1, "00001' OR '1'='1", "%", e, e, 1, e, e, e, e, e, e, e, e, -9}},
        {"a node as a pattern", disp::QueryStockStatus, {"00000", e, 1, "0000%", "%", e, e, 1, e, e, e, e, e, e, e, e, -9}},
        {"a store as a pattern", disp::QueryStockStatus, {"00000", e, 1, "00001", "0000%", e, e, 1, e, e, e, e, e, e, e, e, -9}},
        {"not a date", disp::QueryStockStatusAtDate, {"00000", e, 1, "00001", "%", e, "2024-13-01", e, e, e, e, e, e, e, e, -9}},
        {"unknown table", disp::QueryClassStat, {"00000", e, "00000", "NOTATABLE", 0, e, e, e, e, e, e, e, e, e, -9}},
        {"a filter id with a quote", disp::QueryClassStat, {"00000", e, "00000", "AAAAAFT", 0, e, e, e, e, e, e, e, e, "0'", -9}},
        {"spread of a pattern", disp::OpenWareStockSpread, {"00000", e, "%", e, -9}},
        {"batches of another table", disp::OpenStockBatches, {"00000", e, "R", "AAAAAFT", fx.a, e, fx.s1, e, e, -9}},
        {"batches at a pattern", disp::OpenStockBatches, {"00000", e, "R", "AAAAAEY", fx.a, e, "0000%", e, e, -9}},
        {"clearing current lots", disp::OpenStockBatches, {"00000", e, "W", "AAAAAEY", fx.a, e, fx.s1, e, e, -9}},
    };
    for (const Case& k : cases) {
        // Rows of an earlier call must not be taken for this one's.
        c.result(disp::QueryStockStatus, {"00000", e, 1, "00000", "%", e, e, 1, e, e, e, e, e, e, e, e, -9});
        // Here any negative code will do.
        EXPECT_LT(c.result(k.disp, k.args), 0) << k.what;
        EXPECT_EQ(c.fetch(QStringLiteral("QueryProvider")).rowCount, 0) << k.what;
    }
    EXPECT_EQ(server.rowsDigest(), before);
}

TEST_F(StockQueries, ClassStatMatchesWithTheirClassesDepthFirst)
{
    const QString e;
    // Unlike the stock queries, this one hands its rows over through BasicProvider. The check
    // inside is an EXPECT because an ASSERT contains a plain return and would not compile in a
    // lambda that returns a value.
    auto classStat = [&](const QString& parent, const QString& table, const QString& code, const QString& filter) {
        EXPECT_EQ(c.result(disp::QueryClassStat, {"00000", e, parent, table, 1, e, code, e, e, e, e, e, e, filter, -9}), 0);
        return ids(rowsOf(c.fetch(QStringLiteral("BasicProvider"))));
    };
    EXPECT_EQ(classStat("00000", "AAAAAFT", "C1", e), (QStringList{fx.c1, fx.a, fx.b, fx.f}));
    EXPECT_EQ(classStat("00000", "AAAAAFT", "C2", e), (QStringList{fx.c2, fx.c, fx.d, fx.e})) << "service wares too";
    // A filter on one ware brings its class along as the first row, so the match can be placed in
    // the tree; B and the others stay out.
    EXPECT_EQ(classStat("00000", "AAAAAFT", e, fx.c), (QStringList{fx.c2, fx.c}));
    EXPECT_EQ(classStat("00000", "AAAAAFT", e, e), (QStringList{fx.c1, fx.a, fx.b, fx.f, fx.c2, fx.c, fx.d, fx.e}));
    // With a class as the parent only what lies below it comes back, not the class itself.
    EXPECT_EQ(classStat(fx.c2, "AAAAAFT", e, e), (QStringList{fx.c, fx.d, fx.e}));
    // The table name is given in lower case here and has to be found all the same.
    EXPECT_EQ(classStat("00000", "aaaaaeo", "S", e), (QStringList{fx.storeClass, fx.s1, fx.s2, fx.s3})) << "any master table";

    c.result(disp::QueryClassStat, {"00000", e, "00000", "AAAAAFT", 0, e, "C2C", e, e, e, e, e, e, e, -9});
    const QList<QVariantMap> rows = rowsOf(c.fetch(QStringLiteral("BasicProvider")));
    // The code matches the ware C alone, and its class comes with it. The assertion also guards
    // the two indexes used below.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(QStringLiteral("nodeindex")).toInt(), 1);
    // nodeindex is the depth in the tree: 1 for the class, 2 for the ware in it.
    EXPECT_EQ(rows[1].value(QStringLiteral("nodeindex")).toInt(), 2);
    // The same mode 3 that the opening row tests send for C, the ware kept in batches.
    EXPECT_EQ(rows[1].value(QStringLiteral("costingmode")).toInt(), 3);
    for (const char* f : {"parentindexid", "indexid", "unit1", "unit2", "unitrate1", "standard", "waretype", "producingarea",
                          "manufacture", "barcode", "priceretail", "intoprice", "isserviceware", "unitname", "brandname", "memo"})
        EXPECT_TRUE(rows[1].contains(QLatin1String(f))) << f;
}

TEST_F(StockQueries, SpreadsOverStoresAndPositions)
{
    const QString e;
    EXPECT_EQ(c.result(disp::OpenWareStockSpread, {"00000", e, fx.a, e, -9}), 0);
    const QList<QVariantMap> stores = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    EXPECT_EQ(ids(stores), (QStringList{fx.storeClass, fx.s1, fx.s2, fx.s3}));
    // In the order of the ids above: the store class is S1 and S2 together, 7 + 5 = 12 for 56 + 45
    // = 101, and S3 stands outside it.
    const double expect[][2] = {{12, 101}, {7, 56}, {5, 45}, {1, 8}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(stores[i].value(QStringLiteral("quantity")).toDouble(), expect[i][0], 1e-9) << i;
        EXPECT_NEAR(stores[i].value(QStringLiteral("sumto")).toDouble(), expect[i][1], 1e-6) << i;
    }
    // The class row counts its two stores.
    EXPECT_EQ(stores[0].value(QStringLiteral("nodesum")).toInt(), 2);

    // With "I" the spread reads the opening stock instead of the current one, and the fixture has
    // posted none for A.
    EXPECT_EQ(c.result(disp::OpenWareStockSpread, {"00000", e, fx.a, "I", -9}), 0);
    for (const QVariantMap& m : rowsOf(c.fetch(QStringLiteral("QueryProvider"))))
        EXPECT_EQ(m.value(QStringLiteral("quantity")).toDouble(), 0) << "no opening stock";

    // A store's spread lists its positions even where nothing lies: P1 holds all 7 and P2 none.
    EXPECT_EQ(c.result(disp::OpenWarePositionSpread, {"00000", e, fx.s1, fx.a, e, -9}), 0);
    const QList<QVariantMap> own = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    EXPECT_EQ(ids(own), (QStringList{fx.p1, fx.p2}));
    EXPECT_NEAR(own[0].value(QStringLiteral("quantity")).toDouble(), 7, 1e-9);
    // Both "%" and the root id mean all stores, so P3 of S2 joins the list with its 5.
    for (const QString& all : {QStringLiteral("%"), QStringLiteral("00000")}) {
        EXPECT_EQ(c.result(disp::OpenWarePositionSpread, {"00000", e, all, fx.a, e, -9}), 0);
        const QList<QVariantMap> every = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
        EXPECT_EQ(ids(every), (QStringList{fx.p1, fx.p2, fx.p3})) << all.toStdString();
        EXPECT_NEAR(every[2].value(QStringLiteral("quantity")).toDouble(), 5, 1e-9);
    }
}

TEST_F(StockQueries, BatchesOfAWareInAStore)
{
    const QString e;
    EXPECT_EQ(c.result(disp::OpenStockBatches, {"00000", e, "R", "AAAAAEY", fx.c, e, fx.s2, e, e, -9}), 0);
    const QList<QVariantMap> lots = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    // Two lots must be there before they are read by index.
    ASSERT_EQ(lots.size(), 2);
    EXPECT_EQ(lots[0].value(QStringLiteral("blocknumber")).toString(), QStringLiteral("B1"));
    EXPECT_NEAR(lots[0].value(QStringLiteral("quantity")).toDouble(), 1, 1e-9);
    EXPECT_NEAR(lots[0].value(QStringLiteral("price")).toDouble(), 20, 1e-9);
    // The second lot is the 3 that remain of C's 4, worth 66; with the first lot's 20 that is the
    // 86 of the status query.
    EXPECT_NEAR(lots[1].value(QStringLiteral("sumto")).toDouble(), 66, 1e-9);
    for (const char* f : {"indexid", "stockid", "positionid", "wareorder", "supplierid", "producedate", "usefullifeday",
                          "overduedate", "germnumber", "inspectno", "suppliername", "buyinputdate", "producingarea", "manufacture"})
        EXPECT_TRUE(lots[0].contains(QLatin1String(f))) << f;
    // Blank, "%", the root id and the position where the lots lie all give the same two rows.
    for (const QString& pos : {QStringLiteral("%"), QStringLiteral("00000"), fx.p3}) {
        EXPECT_EQ(c.result(disp::OpenStockBatches, {"00000", e, "R", "AAAAAEY", fx.c, e, fx.s2, pos, e, -9}), 0);
        EXPECT_EQ(c.fetch(QStringLiteral("QueryProvider")).rowCount, 2) << pos.toStdString();
    }
    // A position of another store is no error: the result is 0 with no rows.
    EXPECT_EQ(c.result(disp::OpenStockBatches, {"00000", e, "R", "AAAAAEY", fx.c, e, fx.s2, fx.p1, e, -9}), 0);
    EXPECT_EQ(c.fetch(QStringLiteral("QueryProvider")).rowCount, 0);
    // This table is accepted and merely empty, whereas the bad input test gets a negative result
    // for AAAAAFT.
    EXPECT_EQ(c.result(disp::OpenStockBatches, {"00000", e, "R", "AAAAAEQ", fx.c, e, fx.s2, e, e, -9}), 0) << "none kept yet";
    EXPECT_EQ(c.fetch(QStringLiteral("QueryProvider")).rowCount, 0);
}

// The opening batches as the batch picker maintains them: "W" then each row, in one save group.
TEST_F(StockQueries, OpeningBatchesAndRows)
{
    const QString e;
    // Saves one opening row in S1 on the stock goods account. The reference quantity is fixed at
    // 0. In `serials` each number is closed by two carriage returns.
    auto save = [&](RawClient& k, const QString& op, const QString& ware, int mode, const QString& pos, double q, double p, double s,
                    const QString& block, const QString& serials) {
        return k.result(disp::SaveOpeningRow, {op, fx.company, 0, mode, "0000100001", ware, e, e, fx.s1, pos, "00", q, 0.0, p, s,
                                               block, e, e, e, e, 0, e, serials, 0.0, -9});
    };
    // Gives the number of lots and their quantity as text, such as "2/5.0". With no lots SUM is
    // null and COALESCE puts the integer 0 in its place, so the text is then "0/0" and not
    // "0/0.0".
    auto opening = [&](const QString& ware) {
        return server.scalar(QStringLiteral("SELECT COUNT(*) || '/' || COALESCE(SUM(Quantity), 0) FROM AAAAAFB WHERE WareID = ?"), {ware})
            .toString();
    };
    // Named batches: each row adds a lot; "W" clears them first.
    EXPECT_EQ(save(c, "00000", fx.c, 3, e, 2, 10, 20, "X1", "A1\r\r"), 0);
    EXPECT_EQ(save(c, "00000", fx.c, 3, e, 3, 10, 30, "X2", e), 0);
    // The second row has added a lot, 2 + 3 = 5, and has not replaced the first.
    EXPECT_EQ(opening(fx.c), QStringLiteral("2/5.0"));
    // Only the first row came with a serial number.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAEX WHERE WareID = ?"), {fx.c}).toInt(), 1);
    EXPECT_EQ(save(c, "00000", fx.c, 3, e, 0, 0, 0, e, e), -3) << "no quantity on a batch-costed ware";
    EXPECT_EQ(c.result(disp::OpenStockBatches, {"00000", fx.company, "W", "AAAAAFB", fx.c, e, fx.s1, e, e, -9}), 0);
    EXPECT_EQ(opening(fx.c), QStringLiteral("0/0"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAEX WHERE WareID = ?"), {fx.c}).toInt(), 0) << "serials too";

    // A moving-average ware's row replaces its lot at the store and position; zero removes it.
    EXPECT_EQ(save(c, "00000", fx.a, 0, fx.p1, 4, 5, 20, e, e), 0);
    EXPECT_EQ(save(c, "00000", fx.a, 0, fx.p1, 6, 5, 30, e, e), 0);
    // The second save replaced the first; had it added a lot, this would be 2/10.0.
    EXPECT_EQ(opening(fx.a), QStringLiteral("1/6.0"));
    EXPECT_EQ(c.result(disp::OpenWareStockSpread, {"00000", e, fx.a, "I", -9}), 0);
    // The first row of the spread is the store class, so its quantity also shows that the opening
    // lots are summed upwards.
    EXPECT_NEAR(rowsOf(c.fetch(QStringLiteral("QueryProvider")))[0].value(QStringLiteral("quantity")).toDouble(), 6, 1e-9)
        << "the opening spread reads it";
    EXPECT_EQ(save(c, "00000", fx.a, 0, fx.p1, 0, 0, 0, e, e), 0);
    EXPECT_EQ(opening(fx.a), QStringLiteral("0/0"));

    // The login comes before the digest, so nothing it may write is taken for an effect of the
    // refused saves.
    auto k = clerk({{421, 1}});
    const QByteArray before = server.rowsDigest();
    EXPECT_EQ(save(c, "00000", fx.a, 0, fx.p1, -1, 5, -5, e, e), -3);
    EXPECT_EQ(save(c, "00000", fx.c1, 0, e, 1, 5, 5, e, e), -200) << "a class";
    // Two numbers are given for a quantity of 2, so the count is right and the repetition alone is
    // refused.
    EXPECT_EQ(save(c, "00000", fx.d, 0, e, 2, 5, 10, e, "Q1\r\rQ1\r\r"), -52) << "a serial twice";
    // The fixture's serials contain the IndexID of their lot, which is known only at run time, so
    // the number is put together from the table.
    EXPECT_EQ(save(c, "00000", fx.d, 0, e, 1, 5, 5, e, "SN" + server.scalar(QStringLiteral(
                                                                  "SELECT IndexID FROM AAAAAEY WHERE WareID = ?"), {fx.d}).toString() + "1\r\r"),
              -52)
        << "a serial in stock";
    EXPECT_EQ(save(c, "00000", "a'b", 0, e, 1, 5, 5, e, e), -2);
    // The clerk's own client and operator id go together here; the same kind of row went through
    // for the administrator above.
    EXPECT_EQ(save(*k, "00001", fx.a, 0, e, 1, 5, 5, e, e), -10) << "without the opening stock's change right";
    EXPECT_EQ(k->result(disp::OpenStockBatches, {"00001", fx.company, "W", "AAAAAFB", fx.c, e, fx.s1, e, e, -9}), -10);
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER'"));
    // A second digest is needed because setting INIOVER changes a row itself. The refusals with
    // the books open are compared with this one.
    const QByteArray opened = server.rowsDigest();
    EXPECT_EQ(save(c, "00000", fx.a, 0, e, 1, 5, 5, e, e), -100);
    EXPECT_EQ(c.result(disp::OpenStockBatches, {"00000", fx.company, "W", "AAAAAFB", fx.c, e, fx.s1, e, e, -9}), -100);
    EXPECT_EQ(server.rowsDigest(), opened);
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER'"));
    // With INIOVER back at 0 the rows must match the first digest, which covers all the refusals
    // since then.
    EXPECT_EQ(server.rowsDigest(), before);
}

// The stock goods account's opening amount is the opening lots' value after every write, in the
// account tree and for the company: a weighted-average row replacing its lot, batch lots adding,
// a row of zero removing, the batch list's "W" clearing. Figures by hand: A 120 x 5 = 600, then
// 100 x 5.005 = 500.50; C 3 x 7 = 21 and 4 x 8 = 32; A removed leaves 53; "W" on C leaves 0.
TEST_F(StockQueries, StockGoodsOpeningIsTheLotsValue)
{
    const QString e, stock = QStringLiteral("0000100001");
    auto save = [&](const QString& ware, int mode, const QString& pos, double q, double p, double s, const QString& serials = QString()) {
        return c.result(disp::SaveOpeningRow, {"00000", fx.company, 0, mode, stock, ware, e, e, fx.s1, pos, "00", q, 0.0, p, s, e, e, e, e,
                                               e, 0, e, serials, 0.0, -9});
    };
    auto figure = [&](const QString& sql, const QVariantList& binds = {}) { return server.scalar(sql, binds).toDouble(); };
    // What the fixture has already put on the account. The steps below are compared by their
    // difference from these three starting figures.
    const double tree0 = figure(QStringLiteral("SELECT SumTo00 FROM AAAAAAC WHERE SelfID = ?"), {stock});
    // SUM with COALESCE gives 0 where the company has no row yet for this account; a plain select
    // would give null.
    const double mine0 = figure(QStringLiteral("SELECT COALESCE(SUM(SumTo00), 0) FROM AAAAAAA WHERE CompanyID = ? AND AccountID = ?"),
                                {fx.company, stock});
    const double lots0 = figure(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAFB"));
    const struct
    {
        const char* step;
        std::function<int()> write;
        // The total after the step, not the amount it writes. The steps build on one another:
        // 500.5 + 21 = 521.5, + 32 = 553.5, without A's 500.5 it is 53, and without C's lots 0.
        double value;
    } steps[] = {
        {"A 120 at 5", [&] { return save(fx.a, 0, fx.p1, 120, 5, 600); }, 600},
        {"A replaced", [&] { return save(fx.a, 0, fx.p1, 100, 5.005, 500.5); }, 500.5},
        {"C 3 x 7", [&] { return save(fx.c, 3, e, 3, 7, 21); }, 521.5},
        {"C 4 x 8", [&] { return save(fx.c, 3, e, 4, 8, 32); }, 553.5},
        {"A removed", [&] { return save(fx.a, 0, fx.p1, 0, 0, 0); }, 53},
        {"C cleared by W", [&] { return c.result(disp::OpenStockBatches, {"00000", fx.company, "W", "AAAAAFB", fx.c, e, fx.s1, e, e, -9}); }, 0},
    };
    for (const auto& st : steps) {
        // An assertion, because after a failed write the totals of all later steps would be off as
        // well.
        ASSERT_EQ(st.write(), 0) << st.step;
        const double tree = figure(QStringLiteral("SELECT SumTo00 FROM AAAAAAC WHERE SelfID = ?"), {stock}) - tree0;
        const double mine = figure(QStringLiteral("SELECT SumTo00 FROM AAAAAAA WHERE CompanyID = ? AND AccountID = ?"), {fx.company, stock})
                            - mine0;
        const double lots = figure(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAFB")) - lots0;
        // The same value is expected in three places: the account tree, the company's account and
        // the lots. A write that updated only one of them would show here.
        EXPECT_NEAR(tree, st.value, 1e-9) << st.step;
        EXPECT_NEAR(mine, st.value, 1e-9) << st.step;
        EXPECT_NEAR(lots, st.value, 1e-9) << st.step;
    }

    // Refused rows change nothing: a deleted ware (-200), a reference quantity on a batch-costed
    // ware (-130), a serial consigned out (-52).
    server.sql(QStringLiteral("UPDATE AAAAAFQ SET STATS = 1 WHERE \"Order\" = 24; UPDATE AAAAAFT SET Deleted = 1 WHERE SelfID = '%1'; "
                              "INSERT INTO AAAACDW (SerialNo, WareID, StockID, CompanyID, ClientID, StockType) VALUES ('OUT1', '%2', '%3', "
                              "'%4', '00001', 1)")
                   .arg(fx.b, fx.d, fx.s1, fx.company));
    // Taken after the setup statements above, whose changes would otherwise look like the work of
    // a refused row.
    const QByteArray before = server.rowsDigest();
    EXPECT_EQ(save(fx.b, 0, e, 1, 5, 5), -200) << "a deleted ware";
    // Written out in full because save() always sends 0 as the reference quantity, and here it has
    // to be 1.
    EXPECT_EQ(c.result(disp::SaveOpeningRow, {"00000", fx.company, 0, 3, stock, fx.c, e, e, fx.s1, e, "00", 2.0, 1.0, 7.0, 14.0, e, e, e, e,
                                              e, 0, e, e, 0.0, -9}),
              -130)
        << "a reference quantity on a batch-costed ware";
    EXPECT_EQ(save(fx.d, 0, e, 1, 5, 5, QStringLiteral("OUT1\r\r")), -52) << "a serial consigned out";
    EXPECT_EQ(server.rowsDigest(), before);
}

// Figures whose double sums drift (ten wares of 0.1; one ware with lots of 0.1, 0.2 and 0.4 in
// three stores) come out at their decimals: every leaf, every class and every store class is the
// decimal sum, not 0.30000000000000004. Quantities at the account set's four decimals, amounts to
// the cent (0.7 at a price of 0.15 is 0.105, 0.11).
TEST_F(StockQueries, SumsAreExactToTheirDecimals)
{
    // The class is entered with its count of 11 children, matching the wares that the loop appends
    // to the same statement.
    QString sql = QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, CodeName, LongName, PrepPrice1, UnitName0) VALUES "
                                 "('00003', '00000', 11, 'C3', '散货类', 0, '')");
    // Padding the number to five digits gives ids such as 0000300001: the class id followed by the
    // ware's own part. The eleventh has another price, so that its amount needs rounding.
    for (int i = 1; i <= 11; ++i)
        sql += QStringLiteral(", ('00003%1', '00003', 0, 'C3%1', '散货%1', %2, '个')").arg(i, 5, 10, QLatin1Char('0')).arg(i == 11 ? "0.15" : "0.1");
    sql += QStringLiteral("; INSERT INTO AAAAAEY (CompanyID, WareID, StockID, PositionID, WareOrder, Price, Quantity, SumTo) ");
    QStringList lots;
    for (int i = 1; i <= 10; ++i)
        lots << QStringLiteral("SELECT '00001', '00003%1', '%2', '', 1, 1, 0.1, 0.1").arg(i, 5, 10, QLatin1Char('0')).arg(fx.s1);
    // The eleventh ware of the loop above, the one with lots in three stores.
    const QString many = QStringLiteral("0000300011");
    lots << QStringLiteral("SELECT '00001', '%1', '%2', '', 1, 1, 0.1, 0.1").arg(many, fx.s1)
         << QStringLiteral("SELECT '00001', '%1', '%2', '', 1, 1, 0.2, 0.2").arg(many, fx.s2)
         << QStringLiteral("SELECT '00001', '%1', '%2', '', 1, 1, 0.4, 0.4").arg(many, fx.s3);
    server.sql(sql + lots.join(QStringLiteral(" UNION ALL ")));

    const QVariantMap c3 = row(status(QStringLiteral("00000"), QStringLiteral("%")), QStringLiteral("00003"));
    // Compared with EXPECT_EQ on purpose: a tolerance would let through the drift this test is
    // about. Ten times 0.1 and the 0.7 of the last ware make 1.7.
    EXPECT_EQ(c3.value(QStringLiteral("quantity")).toDouble(), 1.7);
    EXPECT_EQ(c3.value(QStringLiteral("sumto")).toDouble(), 1.7);
    EXPECT_EQ(c3.value(QStringLiteral("sumto1")).toDouble(), 0.21) << "ten of 0.01 and 0.11";
    const QVariantMap leaf = row(status(QStringLiteral("ALL_LIST"), QStringLiteral("%")), many);
    // Added as doubles, 0.1 + 0.2 + 0.4 gives 0.7000000000000001.
    EXPECT_EQ(leaf.value(QStringLiteral("quantity")).toDouble(), 0.7);
    EXPECT_EQ(leaf.value(QStringLiteral("sumto")).toDouble(), 0.7);
    EXPECT_EQ(leaf.value(QStringLiteral("sumto1")).toDouble(), 0.11);
    const QVariantMap inClass = row(status(QStringLiteral("00003"), fx.storeClass), many);
    // S1 and S2 make up the class, 0.1 + 0.2; the 0.4 in S3 lies outside it.
    EXPECT_EQ(inClass.value(QStringLiteral("quantity")).toDouble(), 0.3) << "a store class sums its stores";

    const QString e;
    EXPECT_EQ(c.result(disp::OpenWareStockSpread, {"00000", e, many, e, -9}), 0);
    const QList<QVariantMap> stores = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    // The spread by stores adds up the same lots by another query and has to come out just as
    // exact.
    EXPECT_EQ(row(stores, fx.storeClass).value(QStringLiteral("quantity")).toDouble(), 0.3);
    EXPECT_EQ(row(stores, fx.storeClass).value(QStringLiteral("sumto")).toDouble(), 0.3);
}

// An account's opening amount (no ware, no client) as the opening accounts form stores it: the
// company's amount is replaced, the account's sums move by the change to the cent, and the
// opening check sees it. Figures by hand: cash 1,000.10 for 00001, 200.005 (200.01) for 00002,
// then 999.99 for 00001 and 0 for 00002: cash 999.99; paid-in capital 999.99 balances it.
TEST_F(StockQueries, OpeningAccountAmounts)
{
    const QString e, cash = QStringLiteral("0000100003"), capital = QStringLiteral("0000500001");
    // Opening amounts can be saved only while this is 0; the end of the test shows the -100 that
    // comes otherwise.
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER'"));
    // Ware, client and store are blank and the quantities 0, so the row stands for an amount on
    // the account itself.
    auto save = [&](RawClient& k, const QString& op, const QString& company, const QString& account, double amount) {
        return k.result(disp::SaveOpeningRow, {op, company, 0, 0, account, e, e, e, e, e, "00", 0.0, 0.0, 0.0, amount, e, e, e, e, e, 0,
                                               e, e, 0.0, -9});
    };
    // Shows the opening amount and the current amount side by side. With two decimals a text
    // comparison checks both to the cent.
    auto sums = [&](const QString& account) {
        return server.scalar(QStringLiteral("SELECT printf('%.2f/%.2f', SumTo00, SumTo) FROM AAAAAAC WHERE SelfID = ?"), {account})
            .toString();
    };
    auto ofCompany = [&](const QString& company, const QString& account) {
        return server.scalar(QStringLiteral("SELECT printf('%.2f', SumTo00) FROM AAAAAAA WHERE CompanyID = ? AND AccountID = ?"),
                             {company, account})
            .toString();
    };
    const QVariantList check{QStringLiteral("00000"), fx.company, -9};
    // The third step replaces 1,000.10 by 999.99, so the account moves by -0.11 from 1,200.11 to
    // 1,200.00. Setting 00002 to 0 then takes off its 200.01, the rounded amount and not the
    // 200.005 that was typed.
    const struct
    {
        const char* company;
        double amount;
        const char *account, *mine;
    } steps[] = {{"00001", 1000.10, "1000.10/1000.10", "1000.10"},
                 {"00002", 200.005, "1200.11/1200.11", "200.01"},
                 {"00001", 999.99, "1200.00/1200.00", "999.99"},
                 {"00002", 0, "999.99/999.99", "0.00"}};
    for (const auto& st : steps) {
        EXPECT_EQ(save(c, "00000", QString::fromLatin1(st.company), cash, st.amount), 0) << st.company << " " << st.amount;
        EXPECT_EQ(sums(cash), QString::fromLatin1(st.account)) << st.company << " " << st.amount;
        EXPECT_EQ(ofCompany(QString::fromLatin1(st.company), cash), QString::fromLatin1(st.mine));
    }
    EXPECT_LT(c.result(disp::CheckOpeningCapital, check), 0) << "cash alone does not balance";
    EXPECT_EQ(save(c, "00000", fx.company, capital, 999.99), 0);
    // Cash of 999.99 and capital of 999.99 are now equal, so the check that failed a moment ago
    // passes.
    EXPECT_EQ(c.result(disp::CheckOpeningCapital, check), 0);
    // Many small amounts typed one after another end on the cent.
    for (int i = 1; i <= 30; ++i)
        ASSERT_EQ(save(c, "00000", fx.company, cash, 999.99 + 0.1 * i), 0);
    // Each save replaces the one before, so the last amount stands: 999.99 + 0.1 x 30 = 1002.99.
    // The account moved thirty times to get there, and any rounding left over from a step would
    // have piled up.
    EXPECT_EQ(sums(cash), QStringLiteral("1002.99/1002.99"));

    // Refused, nothing changed: a subject another entry fills (stock goods, receivables, an income
    // or expense account: -4), a class, the root, an unknown or unsafe id (-2), a clerk without the
    // change right of the opening stock, and anything once the books are open.
    auto k = clerk({{421, 1}});
    const QByteArray before = server.rowsDigest();
    // These accounts exist but are filled from elsewhere, and get a code of their own, apart from
    // the ids refused next.
    for (const char* account : {"0000100001", "0000100005", "0000200001", "0000300001", "000040000300005"})
        EXPECT_EQ(save(c, "00000", fx.company, QString::fromLatin1(account), 5), -4) << account;
    for (const char* account : {"00001", "00000", "0000199999", "00001'1", ""})
        EXPECT_EQ(save(c, "00000", fx.company, QString::fromLatin1(account), 5), -2) << account;
    EXPECT_EQ(save(*k, "00001", fx.company, cash, 5), -10);
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER'"));
    const QByteArray opened = server.rowsDigest();
    EXPECT_EQ(save(c, "00000", fx.company, cash, 5), -100);
    EXPECT_EQ(server.rowsDigest(), opened);
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER'"));
    // Resetting INIOVER must lead back to the first digest, so neither the refusals before the
    // books were opened nor those after have left a trace.
    EXPECT_EQ(server.rowsDigest(), before);
}

} // namespace
