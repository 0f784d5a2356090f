// The stock queries of the distribution, batch, change-table and virtual-stock windows over the
// wire on the stock fixture (testkit/StockQueryFixture.h), each figure worked out by hand from the
// fixture's movements; what record rights hide; bad input answered with a clear code and nothing
// to fetch.
#include "RawClient.h"
#include "SaleArgs.h"
#include "StockQueryFixture.h"
#include "TestServer.h"
#include <gtest/gtest.h>

using testkit::RawClient;
using testkit::rowsOf;

namespace {

// Base for the stock window tests: one server, one administrator connection and the fixture's
// movements, plus helpers that send a query, fetch its packet and turn it into rows that can be
// compared. GoogleTest builds a new object of this class for each test, so a test that renames or
// deletes stores works on its own TestServer. The tests call the wire methods first and then fetch
// from "QueryProvider", even when the call has failed, since an error must leave no rows behind.
class StockQueries2 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        c.openSet(server.accountSet());
        fx = testkit::buildStockQueryFixture(server);
        // Person 00001 is the operator that the clerk's calls name; the INSERTs into AAAAAAM
        // further down hang his record rights on the same id.
        server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('00001', '00000', '王五')"));
    }
    // Logs in a second connection holding the given rights, as pairs such as {435, 1}. The caller
    // owns it and has to keep it in a variable for as long as it makes calls; the administrator's
    // own connection c stays usable beside it.
    std::unique_ptr<RawClient> clerk(std::initializer_list<std::pair<int, int>> rights)
    {
        return testkit::loginWithRights(server, c, testkit::rightsHolding(rights));
    }
    // 1102 as `who` (the administrator when null): its result, field names and rows.
    struct Answer
    {
        int result = 0;
        // Names in the case the server sent them, for example "IndexID". The keys in rows are
        // lower case, so the same column is read there as "indexid".
        QStringList fields;
        QList<QVariantMap> rows;
    };
    // Runs the query and fetches at once, whatever the result, so that a test can check the code
    // and the absence of rows together. Passing `who` changes both the connection and the operator
    // id, which becomes 00001 instead of 00000.
    Answer distribution(const QString& table, const QString& company = QString(), RawClient* who = nullptr)
    {
        RawClient& k = who ? *who : c;
        const QString op = who ? QStringLiteral("00001") : QStringLiteral("00000");
        Answer a;
        a.result = k.result(disp::QueryStockDistribution, {op, company, table, QString(), -9});
        const wire::PacketData p = k.fetch(QStringLiteral("QueryProvider"));
        for (const auto& f : p.fields)
            a.fields << f.name;
        a.rows = rowsOf(p);
        return a;
    }
    int indexOf(const QString& ware) { return server.scalar(QStringLiteral("SELECT IndexID FROM AAAAAFT WHERE SelfID = ?"), {ware}).toInt(); }
    // Finds a ware's row by its index number, because the distribution rows are matched on indexid
    // and not on the ware's SelfID. A ware without a row gives an empty map, whose values all read
    // as 0, so a test that must tell "no row" from "no stock" checks isEmpty().
    QVariantMap rowOf(const QList<QVariantMap>& rows, const QString& ware)
    {
        const int id = indexOf(ware);
        for (const QVariantMap& m : rows)
            if (m.value(QStringLiteral("indexid")).toInt() == id)
                return m;
        return {};
    }

    // The order of these members matters: c is initialised from server.port(), so the server has
    // to be declared first. Destruction runs the other way round, and the connection goes before
    // the server it talks to.
    testkit::TestServer server;
    RawClient c{server.port()};
    testkit::StockQueryFixture fx;
};

TEST_F(StockQueries2, DistributionHasAColumnPerStoreAndTheTotals)
{
    const Answer a = distribution(QStringLiteral("AAAACGL('00000')"));
    EXPECT_EQ(a.result, 0);
    // Two index columns come first, then a column per store headed by the store's name, then the
    // four totals. The store names are data, so the column list changes with the stores table.
    EXPECT_EQ(a.fields, (QStringList{QStringLiteral("IndexID"), QStringLiteral("ParentIndexID"), QStringLiteral("一号仓"),
                                     QStringLiteral("二号仓"), QStringLiteral("总仓"), QStringLiteral("合计数量"), QStringLiteral("成本均价"),
                                     QStringLiteral("合计金额"), QStringLiteral("合计参考数量")}))
        << "the leaf stores in their order, no store class";
    // A row per ware, service ware E left out, classes never.
    QList<int> order;
    for (const QVariantMap& m : a.rows)
        order << m.value(QStringLiteral("indexid")).toInt();
    // The wares come grouped by their class: A, B and F under C1, then C and D under C2. The list
    // is compared whole, so an extra row for a class or for service ware E would fail here too.
    EXPECT_EQ(order, (QList<int>{indexOf(fx.a), indexOf(fx.b), indexOf(fx.f), indexOf(fx.c), indexOf(fx.d)}));
    struct Case
    {
        QString ware, parent;
        double s1, s2, s3, quantity, average, amount;
    };
    // The amount is the sum of the stores' cost and the average is that amount over the quantity.
    // For A: 56 + 45 + 8 = 109, and 109 / 13 = 8.3846. For C: 20 + 66 = 86, and 86 / 4 = 21.5.
    const Case cases[] = {
        {fx.a, fx.c1, 7, 5, 1, 13, 8.3846, 109}, // 10 - 4 + 1 at S1 (80 - 32 + 8), 5 at S2 (45), 1 at S3 (8)
        {fx.b, fx.c1, 3, 0, 0, 3, 3, 9},
        {fx.f, fx.c1, 0, 0, 0, 0, 0, 0},          // no stock: zeros, no quotient
        {fx.c, fx.c2, 0, 4, 0, 4, 21.5, 86},      // B1 1 of 2 for 40, B2 3 for 66
        {fx.d, fx.c2, 2, 0, 0, 2, 100, 200},
    };
    for (const Case& k : cases) {
        const QVariantMap m = rowOf(a.rows, k.ware);
        // Without this stop a missing row would read as zeros and pass for ware F, whose expected
        // figures are all 0.
        ASSERT_FALSE(m.isEmpty()) << k.ware.toStdString();
        EXPECT_EQ(m.value(QStringLiteral("parentindexid")).toInt(), indexOf(k.parent)) << k.ware.toStdString();
        EXPECT_NEAR(m.value(QStringLiteral("一号仓")).toDouble(), k.s1, 1e-9) << k.ware.toStdString();
        EXPECT_NEAR(m.value(QStringLiteral("二号仓")).toDouble(), k.s2, 1e-9) << k.ware.toStdString();
        EXPECT_NEAR(m.value(QStringLiteral("总仓")).toDouble(), k.s3, 1e-9) << k.ware.toStdString();
        EXPECT_NEAR(m.value(QStringLiteral("合计数量")).toDouble(), k.quantity, 1e-9) << k.ware.toStdString();
        // The expected averages are written to four decimals, so this check allows 1e-4 where the
        // exact figures allow 1e-9: 109 / 13 is 8.384615..., about 0.000015 away from 8.3846.
        EXPECT_NEAR(m.value(QStringLiteral("成本均价")).toDouble(), k.average, 1e-4) << k.ware.toStdString();
        EXPECT_NEAR(m.value(QStringLiteral("合计金额")).toDouble(), k.amount, 1e-9) << k.ware.toStdString();
    }

    // The stores alone for "AAAAAEY"; another company's stock is none of this one's.
    const Answer stores = distribution(QStringLiteral("AAAAAEY"));
    // Two index columns and three stores; the four total columns are gone.
    EXPECT_EQ(stores.fields.size(), 5);
    EXPECT_NEAR(rowOf(stores.rows, fx.a).value(QStringLiteral("一号仓")).toDouble(), 7, 1e-9);
    const Answer other = distribution(QStringLiteral("AAAACGL('00000')"), QStringLiteral("00002"));
    EXPECT_NEAR(rowOf(other.rows, fx.a).value(QStringLiteral("合计数量")).toDouble(), 0, 1e-9);
}

TEST_F(StockQueries2, DistributionNamesRepeatedStoresByCodeAndKeepsToTheOperatorsRights)
{
    // Two stores of one name, and one named like a total column: each column keeps its own name.
    server.sql(QStringLiteral("UPDATE AAAAAEO SET LongName = '一号仓' WHERE SelfID = '%1'; UPDATE AAAAAEO SET LongName = '合计数量' "
                              "WHERE SelfID = '%2'")
                   .arg(fx.s3, fx.s2));
    const Answer a = distribution(QStringLiteral("AAAACGL('00000')"));
    // mid(2, 3) skips the two index columns. The first store of a name keeps it plain, and the
    // later one gets its code added, "一号仓 S3". A store that clashes with a total gives way to it
    // even though its column comes earlier, hence "合计数量 S2".
    EXPECT_EQ(a.fields.mid(2, 3), (QStringList{QStringLiteral("一号仓"), QStringLiteral("合计数量 S2"), QStringLiteral("一号仓 S3")}));
    // The store column and the total must be told apart by key: 5 is the stock of S2, 13 on the
    // next line is the total over the three stores. The code's S is lower case here because row
    // keys are.
    EXPECT_NEAR(rowOf(a.rows, fx.a).value(QStringLiteral("合计数量 s2")).toDouble(), 5, 1e-9);
    EXPECT_NEAR(rowOf(a.rows, fx.a).value(QStringLiteral("合计数量")).toDouble(), 13, 1e-9);

    // The clerk may not see ware B nor store S3: the query id "00000" gives him no more.
    server.sql(QStringLiteral("INSERT INTO AAAAAAM (PersonID, TableName, SelfID, CanQuery) VALUES ('00001', 'AAAAAFT', '%1', 0), "
                              "('00001', 'AAAAAEO', '%2', 0)")
                   .arg(fx.b, fx.s3));
    auto k = clerk({{435, 1}});
    // The clerk's connection sends first the administrator's id, then his own, both as the
    // operator and inside the table text. The same rows must come back for both, so the rights
    // follow the login and not the id in the arguments.
    for (const QString& id : {QStringLiteral("00000"), QStringLiteral("00001")}) {
        const int result = k->result(disp::QueryStockDistribution, {id, QString(), QStringLiteral("AAAACGL('%1')").arg(id), QString(), -9});
        EXPECT_EQ(result, 0) << id.toStdString();
        const QList<QVariantMap> rows = rowsOf(k->fetch(QStringLiteral("QueryProvider")));
        EXPECT_TRUE(rowOf(rows, fx.b).isEmpty()) << "the hidden ware";
        const QVariantMap m = rowOf(rows, fx.a);
        EXPECT_FALSE(m.contains(QStringLiteral("一号仓 s3"))) << "the hidden store";
        // A has 13 in all, and 1 of that lies at the hidden S3, which leaves 12. The check also
        // shows that m is a real row, since the absence of a key above would hold for an empty map
        // as well.
        EXPECT_NEAR(m.value(QStringLiteral("合计数量")).toDouble(), 12, 1e-9) << "its stock is not in the totals";
    }
}

TEST_F(StockQueries2, DistributionWithoutStoresAndBadTableTexts)
{
    // Leaves only the root record 00000, which is no leaf store, so there is nothing to make a
    // column of.
    server.sql(QStringLiteral("DELETE FROM AAAAAEO WHERE SelfID <> '00000'"));
    const Answer none = distribution(QStringLiteral("AAAACGL('00000')"));
    EXPECT_EQ(none.result, 0);
    EXPECT_EQ(none.fields, (QStringList{QStringLiteral("IndexID"), QStringLiteral("ParentIndexID")})) << "the index fields alone";
    // The five wares are still listed, although no store is left to give them figures.
    EXPECT_EQ(none.rows.size(), 5);

    // The digest is taken before the bad texts and compared after them; one of the texts carries a
    // DELETE, and a changed digest would show that it ran.
    const QByteArray before = server.rowsDigest();
    // The other query's ware table, a second statement after a valid text, a valid text with more
    // SQL behind it, and no text: each must be refused as a whole, not cut down to its valid part.
    for (const QString& table : {QStringLiteral("AAAAAFT"), QStringLiteral("AAAACGL('00000'); DELETE FROM AAAAAFT; --"),
                                 QStringLiteral("AAAACGL('00000') UNION SELECT 1"), QString()}) {
        distribution(QStringLiteral("AAAAAEY"));   // rows of an earlier call must not be taken for this one's
        const Answer a = distribution(table);
        EXPECT_EQ(a.result, -1) << table.toStdString();
        EXPECT_TRUE(a.rows.isEmpty()) << table.toStdString();
    }
    EXPECT_EQ(server.rowsDigest(), before);
}


TEST_F(StockQueries2, ColourAndSizeRowsAddUpToTheStockOfEachStore)
{
    testkit::colourStockQueryFixture(server, fx);
    const QString e;
    // Asks as the administrator with a table text, a name and a ware; the remaining filters are
    // left empty. Like distribution(), it fetches after the call and keeps the field names in the
    // server's case.
    auto ask = [&](const QString& table, const QString& name, const QString& ware) {
        Answer a;
        a.result = c.result(disp::QueryStockColorSize, {"00000", e, table, e, e, e, name, e, e, e, e, e, ware, -9});
        const wire::PacketData p = c.fetch(QStringLiteral("QueryProvider"));
        for (const auto& f : p.fields)
            a.fields << f.name;
        a.rows = rowsOf(p);
        return a;
    };
    const Answer a = ask(QStringLiteral("AAAAANR('00000',2)"), e, e);
    ASSERT_EQ(a.result, 0);
    // 19 fixed columns come before the stores, so the store columns start at position 19 and their
    // number follows the stores, three here.
    EXPECT_EQ(a.fields.size(), 19 + 3);
    EXPECT_EQ(a.fields.mid(8, 2), (QStringList{QStringLiteral("颜色名称"), QStringLiteral("尺码名称")}));
    EXPECT_EQ(a.fields.mid(19), (QStringList{QStringLiteral("一号仓"), QStringLiteral("二号仓"), QStringLiteral("总仓")}));
    // Ware, colour, size and the stock per store by hand; F has no stock and no row.
    QStringList got;
    for (const QVariantMap& m : a.rows)
        got << QStringLiteral("%1 %2 %3: %4 %5 %6")
                   .arg(m.value(QStringLiteral("codename")).toString(), m.value(QStringLiteral("颜色名称")).toString(),
                        m.value(QStringLiteral("尺码名称")).toString())
                   .arg(m.value(QStringLiteral("一号仓")).toDouble())
                   .arg(m.value(QStringLiteral("二号仓")).toDouble())
                   .arg(m.value(QStringLiteral("总仓")).toDouble());
    // Stock without colour or size keeps a row of its own, seen as two blanks before the colon.
    // For A the rows give 1 + 6 = 7 at S1, 5 at S2 and 1 at S3, the same as the distribution
    // shows.
    EXPECT_EQ(got, (QStringList{QStringLiteral("C1A  : 1 0 0"), QStringLiteral("C1A 红 大: 6 5 0"), QStringLiteral("C1A 蓝 中: 0 0 1"),
                                QStringLiteral("C1B  : 3 0 0"), QStringLiteral("C2C  : 0 4 0"), QStringLiteral("C2D  : 2 0 0")}));
    // Per store, the colours and sizes of a ware add up to its stock (7, 5, 1 for A).
    const QByteArray before = server.rowsDigest();
    const Answer one = ask(QStringLiteral("AAAAANR('00000',2)"), e, fx.a);
    EXPECT_EQ(one.rows.size(), 3);
    // The name alone is enough to narrow the answer to ware B, with no ware id given.
    const Answer byName = ask(QStringLiteral("AAAAANR('00000',2)"), QStringLiteral("雪碧"), e);
    ASSERT_EQ(byName.rows.size(), 1);
    EXPECT_EQ(byName.rows[0].value(QStringLiteral("selfid")).toString(), fx.b);
    // The right function with another second argument, the function of the distribution query, and
    // an id with a stray quote: a table text valid for one query is not accepted by this one.
    for (const QString& bad : {QStringLiteral("AAAAANR('00000',1)"), QStringLiteral("AAAACGL('00000')"), QStringLiteral("AAAAANR('0'',2)")})
        EXPECT_EQ(ask(bad, e, e).result, -1) << bad.toStdString();
    EXPECT_EQ(ask(QStringLiteral("AAAAANR('00000',2)"), e, QStringLiteral("0000%")).result, -1) << "a pattern as the ware";
    EXPECT_EQ(server.rowsDigest(), before);
}


TEST_F(StockQueries2, BatchTrackingListsThePostedPurchaseAndSaleRowsOfTheBatch)
{
    testkit::addStockQueryBatchBills(server, fx);
    const QString e;
    // Tracks ware C for a batch and a period, and returns the call's result with the rows written
    // as text. Unlike the distribution query, which answers 0, this one returns the number of rows
    // on success and a negative code on failure.
    auto track = [&](const QString& block, const QString& germ, const QString& from, const QString& to, RawClient* who = nullptr) {
        RawClient& k = who ? *who : c;
        const QString op = who ? QStringLiteral("00001") : QStringLiteral("00000");
        const int r = k.result(disp::QueryWareBatchTrack, {op, e, fx.c, e, block, germ, e, from, to, -9});
        QStringList out;
        for (const QVariantMap& m : rowsOf(k.fetch(QStringLiteral("QueryProvider"))))
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                       .arg(m.value(QStringLiteral("date")).toString(), m.value(QStringLiteral("number")).toString(),
                            m.value(QStringLiteral("detailsummary")).toString())
                       .arg(m.value(QStringLiteral("quantity")).toDouble())
                       .arg(m.value(QStringLiteral("sumto")).toDouble())
                       .arg(m.value(QStringLiteral("blongname")).toString(), m.value(QStringLiteral("klongname")).toString());
        return std::pair{r, out};
    };
    // Quantity and amount carry the direction of the movement: the purchase adds 5 for 100, the
    // sale takes 3 for 90 and shows both as negative, and the return brings back 2 for 60.
    const QStringList b7{QStringLiteral("2024-04-01 JH-1 进货入库单 5 100 甲供应商 二号仓"),
                         QStringLiteral("2024-04-05 XS-1 销售出库单 -3 -90 甲供应商 二号仓"),
                         QStringLiteral("2024-04-07 XT-1 销售退货单 2 60 甲供应商 二号仓")};
    struct Case
    {
        const char* what;
        QString block, germ, from, to;
        int count;
        QStringList rows;
    };
    const Case cases[] = {
        {"the batch, by date and bill", "B7", "", "2024-04-01", "2024-04-30", 3, b7},
        {"batch I narrows too", "B7", "G1", "2024-04-01", "2024-04-30", 3, b7},
        {"another batch I", "B7", "G2", "2024-04-01", "2024-04-30", 0, {}},
        {"any batch", "", "", "2024-04-01", "2024-04-30", 4, {b7[0], QStringLiteral("2024-04-02 JH-2 进货入库单 1 22 甲供应商 二号仓"), b7[1], b7[2]}},
        {"the period's last day counts", "B7", "", "2024-04-05", "2024-04-05", 1, {b7[1]}},
    };
    for (const Case& k : cases) {
        const auto [r, rows] = track(k.block, k.germ, k.from, k.to);
        EXPECT_EQ(r, k.count) << k.what;
        EXPECT_EQ(rows, k.rows) << k.what;
    }

    // The stock per store and the total under an empty store.
    EXPECT_EQ(c.result(disp::QueryWareBatchStock, {"00000", e, 1, fx.a, -9}), 0);
    // Keyed by store, so the order of the rows does not matter here. The total row has no store
    // and lands under the empty key: 7 + 5 + 1 = 13.
    QMap<QString, double> stock;
    for (const QVariantMap& m : rowsOf(c.fetch(QStringLiteral("QueryProvider"))))
        stock.insert(m.value(QStringLiteral("stockid")).toString(), m.value(QStringLiteral("quantity")).toDouble());
    EXPECT_EQ(stock, (QMap<QString, double>{{QString(), 13}, {fx.s1, 7}, {fx.s2, 5}, {fx.s3, 1}}));

    // Bad input: a clear code, nothing to fetch, nothing changed; without module 440 nothing runs.
    const QByteArray before = server.rowsDigest();
    // A day that does not exist, a month without its leading zero and a missing start. This query
    // checks the dates as calendar dates, which the discount statistics below do not.
    const std::pair<QString, QString> badDates[] = {{"2024-02-31", "2024-04-30"}, {"2024-04-01", "2024-4-30"}, {"", "2024-04-30"}};
    for (const auto& [from, to] : badDates) {
        const auto [r, rows] = track(QStringLiteral("B7"), e, from, to);
        EXPECT_EQ(r, -1) << from.toStdString() << " " << to.toStdString();
        EXPECT_TRUE(rows.isEmpty());
    }
    // The ware id has to be an id and not a pattern, and in the next call not a piece of SQL; both
    // answer -1.
    EXPECT_EQ(c.result(disp::QueryWareBatchTrack, {"00000", e, "0000%", e, e, e, e, "2024-04-01", "2024-04-30", -9}), -1);
    EXPECT_EQ(c.result(disp::QueryWareBatchStock, {"00000", e, 1, "00002' OR 1=1 --", -9}), -1);
    EXPECT_EQ(server.rowsDigest(), before);
    // This clerk does hold a right, 435 of the distribution query, but that one does not open
    // batch tracking. The test asks only for a negative code, not for a particular one.
    auto none = clerk({{435, 1}});
    EXPECT_LT(none->result(disp::QueryWareBatchTrack, {"00001", e, fx.c, e, "B7", e, e, "2024-04-01", "2024-04-30", -9}), 0);
    // A clerk who may not see S2's stock sees none of its rows.
    server.sql(QStringLiteral("INSERT INTO AAAAAAM (PersonID, TableName, SelfID, CanQuery) VALUES ('00001', 'AAAAAEO', '%1', 0)").arg(fx.s2));
    auto k = clerk({{440, 1}});
    // The three B7 rows are all at S2, so hiding that store leaves none. The result is 0, an empty
    // list and not an error, because he does hold module 440.
    EXPECT_EQ(track(QStringLiteral("B7"), e, QStringLiteral("2024-04-01"), QStringLiteral("2024-04-30"), k.get()).first, 0);
}

// Runs the report that serves two windows: kind "AAAAAEO" gives the virtual stock, "AGIO" the
// discount statistics. `ids` holds up to four conditions by position, among them the client first,
// the staff member second and the store fourth; a shorter list is fine, as value() gives an empty
// text past its end. `result` may be null when the caller needs just the rows.
QList<QVariantMap> orderStock(RawClient& k, const QString& op, const QString& kind, int showAll, const QString& from = QString(),
                              const QString& to = QString(), const QStringList& ids = {}, int* result = nullptr)
{
    const int r = k.result(disp::QueryOrderStockReport, {op, QString(), 1, from, to, kind, ids.value(0), ids.value(1), ids.value(2),
                                                          ids.value(3), showAll, -9});
    if (result)
        *result = r;
    return rowsOf(k.fetch(QStringLiteral("QueryProvider")));
}

TEST_F(StockQueries2, VirtualStockCountsEveryWareAsItsOwnStockFiguresDo)
{
    testkit::addStockQueryDraftsAndOrders(server, fx);
    int result = -9;
    // The rows are copied out here, so c can be used for the calls per ware below without losing
    // them.
    const QList<QVariantMap> all = orderStock(c, QStringLiteral("00000"), QStringLiteral("AAAAAEO"), 1, {}, {}, {}, &result);
    EXPECT_EQ(result, 0);
    QStringList wares;
    for (const QVariantMap& m : all)
        wares << m.value(QStringLiteral("selfid")).toString();
    EXPECT_EQ(wares, (QStringList{fx.a, fx.b, fx.f, fx.c, fx.d})) << "every ware in id order, no service ware, no class";
    // Each ware's row is what OpenWareStockQty answers for it.
    for (const QVariantMap& m : all) {
        const QString ware = m.value(QStringLiteral("selfid")).toString();
        ASSERT_GE(c.result(disp::OpenWareStockQty, {QStringLiteral("00000"), QString(), ware, QString(), QString(), 0, 0, -9}), 0);
        const QVariantMap one = rowsOf(c.fetch(QStringLiteral("QueryProvider"))).value(0);
        for (const char* f : {"quantity", "referquantity", "draftquantity", "jexistquantity", "xexistquantity"})
            EXPECT_NEAR(m.value(QString::fromLatin1(f)).toDouble(), one.value(QString::fromLatin1(f)).toDouble(), 1e-9)
                << ware.toStdString() << " " << f;
    }
    // By hand from the drafts and orders above.
    struct Case
    {
        QString ware;
        double draft, draftRefer, bought, boughtRefer, sold;
    };
    // The reference figure of A is half its quantity: a draft of 3 gives 1.5 and an order of 4
    // gives 2. B has a negative draft, because a drafted outgoing bill lowers the figure.
    const Case cases[] = {{fx.a, 3, 1.5, 4, 2, 0}, {fx.b, -1, 0, 0, 0, 0}, {fx.c, 0, 0, 0, 0, 3}, {fx.f, 0, 0, 0, 0, 0}};
    for (const Case& k : cases) {
        QVariantMap m;
        for (const QVariantMap& r : all)
            if (r.value(QStringLiteral("selfid")).toString() == k.ware)
                m = r;
        EXPECT_DOUBLE_EQ(m.value(QStringLiteral("draftquantity")).toDouble(), k.draft) << k.ware.toStdString();
        EXPECT_DOUBLE_EQ(m.value(QStringLiteral("draftreferquantity")).toDouble(), k.draftRefer) << k.ware.toStdString();
        EXPECT_DOUBLE_EQ(m.value(QStringLiteral("jexistquantity")).toDouble(), k.bought) << k.ware.toStdString();
        EXPECT_DOUBLE_EQ(m.value(QStringLiteral("jexistreferquantity")).toDouble(), k.boughtRefer) << k.ware.toStdString();
        EXPECT_DOUBLE_EQ(m.value(QStringLiteral("xexistquantity")).toDouble(), k.sold) << k.ware.toStdString();
    }
    EXPECT_DOUBLE_EQ(all.value(0).value(QStringLiteral("quantity")).toDouble(), 13) << "A: bought 10 + 5 + 1, sold 4, 1 returned";
    // Index 0: the wares with a draft or an order figure.
    wares.clear();
    // The kind is sent in lower case here and must be recognised all the same. D has stock but no
    // draft or order, and F has nothing, so both drop out.
    for (const QVariantMap& m : orderStock(c, QStringLiteral("00000"), QStringLiteral("aaaaaeo"), 0))
        wares << m.value(QStringLiteral("selfid")).toString();
    EXPECT_EQ(wares, (QStringList{fx.a, fx.b, fx.c}));
    // Another kind: -1 and nothing; the virtual stock takes its right, the statistics theirs.
    EXPECT_EQ((orderStock(c, QStringLiteral("00000"), QStringLiteral("AAAAAFT"), 1, {}, {}, {}, &result)).size(), 0);
    EXPECT_EQ(result, -1);
    // The rights are tried crosswise: 446 opens the discount statistics but not the virtual stock,
    // 444 opens the virtual stock. The refusal has its own code, kNoRight, different from the -1
    // for bad input.
    auto stats = clerk({{446, 1}});
    orderStock(*stats, QStringLiteral("00001"), QStringLiteral("AAAAAEO"), 1, {}, {}, {}, &result);
    EXPECT_EQ(result, disp::kNoRight);
    auto virt = clerk({{444, 1}});
    EXPECT_EQ(orderStock(*virt, QStringLiteral("00001"), QStringLiteral("AAAAAEO"), 1, {}, {}, {}, &result).size(), 5);
    EXPECT_EQ(result, 0);
}

// Sales posted by the posting engine: their figures come back positive, a return's against them.
class DiscountStatistics : public ::testing::Test
{
protected:
    void SetUp() override
    {
        c.openSet(server.accountSet());
        // Read from the server first, because the fixture's SQL and the bills built in post() must
        // all name the same company.
        company = server.scalar(QString::fromUtf8(testkit::kAdminCompanySql)).toString();
        server.sql(testkit::saleFixtureSql(company));
        server.sql(QStringLiteral("INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('CLNT1', '00000', 'one'), ('CLNT2', '00000', 'two')"));
    }
    // Posts a sale (115) or a return (116) of W1 to `client` on `date`: q units for `amount`,
    // `discounted` after the discount.
    void post(int type, const QString& client, const QString& date, double q, double amount, double discounted)
    {
        // These give a column's place in the argument list by name, so setColumn() can fill a
        // value without a fixed index.
        const auto& mp = tarvo::engine::masterPositions();
        const auto& rp = tarvo::engine::rowPositions();
        QVariantList master = testkit::saleMaster(company);
        master[3] = date;
        master[6] = type;
        testkit::setColumn(master, mp, "ClientID", client);
        // The calls must come in this order: open the save group, save the master, save the
        // detail, post, close the group. The detail and the posting need the id that
        // SaveBillMaster returns, and the group is closed with the same two master values that
        // opened it. An ASSERT that fails leaves post() at once, which is why it returns void.
        ASSERT_EQ(c.result(disp::BeginSaveGroup, {master[0], master[1], -9}), 0);
        const int id = c.result(disp::SaveBillMaster, master);
        ASSERT_GT(id, 0);
        QVariantList row = testkit::saleRow(id, company);
        testkit::setColumn(row, rp, "Quantity", q);
        testkit::setColumn(row, rp, "SumTo", amount);
        testkit::setColumn(row, rp, "DiscountSumTo", discounted);
        // The tax amount is set equal to the discounted one, so the test can expect taxsumto and
        // discountsumto to match.
        testkit::setColumn(row, rp, "TaxSumTo", discounted);
        testkit::setColumn(row, rp, "COSTPRICE", 6.0);
        ASSERT_GE(c.result(disp::SaveBillDetail, row), 0);
        QVariantList postArgs = testkit::postSale(master, id);
        postArgs[4] = type;
        // Uses call() instead of result() to have the whole message at hand: a failed posting can
        // then print its error text, and the posting's own code is read from argument 7.
        const wire::Message m = c.call(disp::PostSavedBill, postArgs);
        ASSERT_EQ(m.kind, wire::Kind::Answer) << m.fault.text.toStdString();
        ASSERT_EQ(m.answer.args.value(7).toInt(), 0) << "post of " << type;
        ASSERT_EQ(c.result(disp::EndSaveGroup, {master[0], master[1], 1, -9}), 0);
    }
    testkit::TestServer server;
    RawClient c{server.port()};
    QString company;
};

TEST_F(DiscountStatistics, NetSalesPerWareOfThePeriodAndItsConditions)
{
    // Within March this gives 3 + 1 - 1 = 3 units, 300 + 10 - 100 = 210 before and 270 + 10 - 90 =
    // 190 after the discount. The cost is 3 x 6 = 18. If the April sale were counted, the quantity
    // would be 8.
    post(115, QStringLiteral("CLNT1"), QStringLiteral("2024-03-01"), 3, 300, 270);
    post(115, QStringLiteral("CLNT2"), QStringLiteral("2024-03-02"), 1, 10, 10);
    post(116, QStringLiteral("CLNT1"), QStringLiteral("2024-03-03"), 1, 100, 90);
    post(115, QStringLiteral("CLNT1"), QStringLiteral("2024-04-01"), 5, 50, 50);   // after the period
    struct Case
    {
        const char* name;
        QStringList ids;
        double quantity, amount, discounted, cost;
    };
    // A sale costs the lot's average, 6; the return comes back at it.
    const Case cases[] = {
        {"every client", {}, 3, 210, 190, 18},
        {"client 1", {QStringLiteral("CLNT1")}, 2, 200, 180, 12},
        {"client 2", {QStringLiteral("CLNT2")}, 1, 10, 10, 6},
        {"a staff member with none", {QString(), QStringLiteral("00009")}, 0, 0, 0, 0},
        {"a store with none", {QString(), QString(), QString(), QStringLiteral("00009")}, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        int result = -9;
        const QList<QVariantMap> rows =
            orderStock(c, QStringLiteral("00000"), QStringLiteral("AGIO"), 0, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"), k.ids, &result);
        EXPECT_EQ(result, 0) << k.name;
        // A ware without sales under the given conditions has no row at all, not a row of zeros,
        // so there is nothing further to compare.
        if (k.quantity == 0) {
            EXPECT_TRUE(rows.isEmpty()) << k.name;
            continue;
        }
        ASSERT_EQ(rows.size(), 1) << k.name;
        const QVariantMap& m = rows[0];
        EXPECT_EQ(m.value(QStringLiteral("selfid")).toString(), QStringLiteral("W1"));
        EXPECT_DOUBLE_EQ(m.value(QStringLiteral("quantity")).toDouble(), k.quantity) << k.name;
        EXPECT_DOUBLE_EQ(m.value(QStringLiteral("sumto")).toDouble(), k.amount) << k.name;
        EXPECT_DOUBLE_EQ(m.value(QStringLiteral("discountsumto")).toDouble(), k.discounted) << k.name;
        EXPECT_DOUBLE_EQ(m.value(QStringLiteral("taxsumto")).toDouble(), k.discounted) << k.name;
        EXPECT_DOUBLE_EQ(m.value(QStringLiteral("costsumto")).toDouble(), k.cost) << k.name;
    }
    // A clerk without the cost right gets the sales, not their cost.
    server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('00001', '00000', '王五')"));
    auto clerk = testkit::loginWithRights(server, c, testkit::rightsHolding({{446, 1}}));
    const QList<QVariantMap> seen =
        orderStock(*clerk, QStringLiteral("00001"), QStringLiteral("AGIO"), 0, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_DOUBLE_EQ(seen[0].value(QStringLiteral("discountsumto")).toDouble(), 190);
    // The cost column is still there for him but reads 0, while the 190 above it matches what the
    // administrator sees.
    EXPECT_DOUBLE_EQ(seen[0].value(QStringLiteral("costsumto")).toDouble(), 0);
    // Bad input: a clear -1 and nothing to fetch; dates are compared as text.
    const std::pair<QString, QString> periods[] = {{QStringLiteral("2024-3-01"), QStringLiteral("2024-03-31")},
                                                   {QStringLiteral("2024-03-01"), QStringLiteral("x")}};
    for (const auto& [from, to] : periods) {
        int result = -9;
        EXPECT_TRUE(orderStock(c, QStringLiteral("00000"), QStringLiteral("AGIO"), 0, from, to, {}, &result).isEmpty());
        EXPECT_EQ(result, -1) << from.toStdString();
    }
    // Starts from -9, a value that is neither success nor the expected error, so the checks below
    // cannot pass on a result that was not set.
    int result = -9;
    EXPECT_EQ(orderStock(c, QStringLiteral("00000"), QStringLiteral("AGIO"), 0, QStringLiteral("2024-02-01"), QStringLiteral("2024-03-31"),
                         {QStringLiteral("CLNT1' OR '1'='1")}, &result)
                  .size(),
              0);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(orderStock(c, QStringLiteral("00000"), QStringLiteral("AGIO"), 0, QStringLiteral("2024-03-01"), QStringLiteral("2024-02-31"), {},
                         &result)
                  .size(),
              0)
        << "the 31st of February is compared as text: before March";
    // As text "2024-02-31" has the right shape and sorts before "2024-03-01", so the period is
    // merely empty: result 0 and no rows, where batch tracking answers -1 to the same day.
    EXPECT_EQ(result, 0);
}

} // namespace
