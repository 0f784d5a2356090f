// The tree rows called directly on a fresh account set, over a class whose children are a class
// and leaves side by side: a class shows the rounded sum of its leaves, a leaf its own rounded
// figures (a worked-out one too), a leaf without figures none, a deleted leaf is no row, and the
// rows with only zero figures go when asked; and on random trees, every row against the sums the
// tree means, worked out row by row.
#include "QueryTree.h"
#include "Packet.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <QHash>
#include <QSet>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <random>

using namespace tarvo;
using namespace tarvo::engine;

namespace {

struct Row
{
    QString id;
    double a, b;
};

class QueryTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.open(server.databaseFile(), false);
        tsql::installFunctions(db.handle());
        // 00001 holds the class 0000100001 (two leaves) beside three leaves: one with figures,
        // one without, one deleted.
        db.exec(QStringLiteral(
            "INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, Deleted, CodeName, LongName) VALUES "
            "('00001', '00000', 1, 0, 'C1', 'C1'), ('0000100001', '00001', 1, 0, 'C2', 'C2'), "
            "('000010000100001', '0000100001', 0, 0, 'W1', 'W1'), ('000010000100002', '0000100001', 0, 0, 'W2', 'W2'), "
            "('0000100002', '00001', 0, 0, 'W3', 'W3'), ('0000100003', '00001', 0, 0, 'W4', 'W4'), "
            "('0000100004', '00001', 0, 1, 'W5', 'W5');"
            "CREATE TEMP TABLE tq_fig (SelfID TEXT, A REAL);"
            "INSERT INTO tq_fig VALUES ('000010000100001', 1.111), ('000010000100002', 2.222), ('0000100002', 3.336), "
            "('0000100004', 5);"));
    }

    QList<Row> rows(TreeRows kind, const QString& node, bool figuredOnly)
    {
        QueryTreeSpec spec;
        spec.table = QStringLiteral("AAAAAFT");
        spec.rows = kind;
        spec.node = node;
        spec.leafFigures = {QStringLiteral("SELECT SelfID, A FROM temp.tq_fig"), {}};
        spec.figureColumns = {QStringLiteral("A"), QStringLiteral("B")};
        spec.figureExpressions = {QString(), QStringLiteral("X.A * 2")};
        spec.figureDecimals = {2, 2};
        spec.figuredRowsOnly = figuredOnly;
        int count = -1;
        auto stream = streamQueryTree(db, spec, &count);
        stream->stepTo(-1);
        EXPECT_EQ(count, stream->rows());
        const wire::PacketData p = wire::decodePacket(stream->packet(0, stream->rows()));
        const int cols = int(p.fields.size());
        int a = -1, b = -1, recNo = -1;
        for (int c = 0; c < cols; ++c) {
            a = p.fields[c].name == QLatin1String("A") ? c : a;
            b = p.fields[c].name == QLatin1String("B") ? c : b;
            recNo = p.fields[c].name == QLatin1String("RecNo") ? c : recNo;
        }
        QList<Row> out;
        for (int r = 0; r < p.rowCount; ++r) {
            EXPECT_EQ(p.cell(size_t(r) * cols + recNo).toInt(), r + 1);
            out.append({p.cell(size_t(r) * cols).toString(), p.cell(size_t(r) * cols + a).toDouble(), p.cell(size_t(r) * cols + b).toDouble()});
        }
        return out;
    }

    testkit::TestServer server;
    Db db;
};

} // namespace

TEST_F(QueryTreeTest, AClassAndLeavesSideBySide)
{
    const struct
    {
        const char* name;
        TreeRows kind;
        const char* node;
        bool figuredOnly;
        QList<Row> expected;
    } cases[] = {
        {"one level", TreeRows::Children, "00001", false,
         {{"0000100001", 3.33, 6.66}, {"0000100002", 3.34, 6.67}, {"0000100003", 0, 0}}},
        {"one level, figured rows", TreeRows::Children, "00001", true, {{"0000100001", 3.33, 6.66}, {"0000100002", 3.34, 6.67}}},
        {"one level of leaves alone", TreeRows::Children, "0000100001", false,
         {{"000010000100001", 1.11, 2.22}, {"000010000100002", 2.22, 4.44}}},
        {"the top level", TreeRows::Children, "00000", false, {{"00001", 6.67, 13.33}}},
        {"the whole tree", TreeRows::Subtree, "00000", false,
         {{"00001", 6.67, 13.33}, {"0000100001", 3.33, 6.66}, {"000010000100001", 1.11, 2.22}, {"000010000100002", 2.22, 4.44},
          {"0000100002", 3.34, 6.67}, {"0000100003", 0, 0}}},
        {"every leaf", TreeRows::AllLeaves, "00001", false,
         {{"000010000100001", 1.11, 2.22}, {"000010000100002", 2.22, 4.44}, {"0000100002", 3.34, 6.67}, {"0000100003", 0, 0}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const QList<Row> got = rows(k.kind, QString::fromLatin1(k.node), k.figuredOnly);
        ASSERT_EQ(got.size(), k.expected.size());
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].id, k.expected[i].id);
            EXPECT_DOUBLE_EQ(got[i].a, k.expected[i].a) << got[i].id.toStdString();
            EXPECT_DOUBLE_EQ(got[i].b, k.expected[i].b) << got[i].id.toStdString();
        }
    }
}

namespace {

// Equal to the last bits that the order of adding them may change.
bool near(const QVariant& got, const QVariant& want)
{
    if (got.isNull() || want.isNull())
        return got.isNull() == want.isNull() || (got.isNull() ? want : got).toDouble() == 0;
    const double g = got.toDouble(), w = want.toDouble();
    return std::fabs(g - w) <= 1e-9 * std::max(1.0, std::fabs(w));
}

// A random tree of four class levels on a fresh account set: classes holding sub-classes beside
// leaves, deleted classes and leaves, leaves without figures or with only some, figures of ids
// not in the tree, of a class, and of leaves spelt in another case or with a trailing blank.
class RandomTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.open(server.databaseFile(), false);
        tsql::installFunctions(db.handle());
        installRounding(db);
    }

    void build(unsigned seed)
    {
        std::mt19937 rng(seed);
        auto chance = [&](int percent) { return int(rng() % 100) < percent; };
        const char alphabet[] = "0123456789AbC";
        auto part = [&] {
            QString s;
            for (int i = 0; i < 5; ++i)
                s += QLatin1Char(alphabet[rng() % (sizeof alphabet - 1)]);
            return s;
        };
        db.exec(QStringLiteral("DELETE FROM AAAAAFT WHERE SelfID <> '00000'; DROP TABLE IF EXISTS temp.rt_fig; "
                               "CREATE TEMP TABLE rt_fig (SelfID TEXT, A REAL, C REAL, D REAL);"));
        QSet<QString> taken;
        std::function<void(const QString&, int)> grow = [&](const QString& parent, int depth) {
            const int children = 1 + int(rng() % 6);
            for (int k = 0; k < children; ++k) {
                const QString id = (parent == QLatin1String("00000") ? QString() : parent) + part();
                if (taken.contains(id.toUpper()))
                    continue;
                taken.insert(id.toUpper());
                const bool klass = depth < 4 && chance(35);
                db.run(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, Deleted, CodeName, LongName) VALUES (?, ?, ?, ?, ?, ?)"),
                       {id, parent, klass ? 1 : 0, chance(10) ? 1 : 0, id, id});
                if (klass) {
                    grow(id, depth + 1);
                    if (chance(10))
                        db.run(QStringLiteral("INSERT INTO temp.rt_fig VALUES (?, 7, 7, 7)"), {id});
                    continue;
                }
                if (chance(20))
                    continue;   // no figures
                QString spelt = id;
                if (chance(10))
                    spelt = id.toLower();
                else if (chance(5))
                    spelt += QLatin1Char(' ');
                // Amounts of three decimals put halves in the way of the rounding.
                const double a = double(int(rng() % 2000001) - 1000000) / 1000.0, c = double(rng()) / 7.0 - 3e8;
                db.run(QStringLiteral("INSERT INTO temp.rt_fig VALUES (?, ?, ?, ?)"),
                       {spelt, a, c, chance(50) ? QVariant() : QVariant(double(int(rng() % 1000)) / 8.0)});
            }
        };
        grow(QStringLiteral("00000"), 1);
        for (int k = 0; k < 5; ++k)
            db.run(QStringLiteral("INSERT INTO temp.rt_fig VALUES (?, 1, 1, 1)"), {QStringLiteral("99999") + part()});
    }

    // A figure of each kind: read as it is and rounded, worked out and rounded, unrounded, and one
    // that many leaves lack.
    QueryTreeSpec spec(const QString& node, bool figuredOnly, bool matched) const
    {
        QueryTreeSpec s;
        s.table = QStringLiteral("AAAAAFT");
        s.rows = TreeRows::Subtree;
        s.node = node;
        s.leafFigures = {QStringLiteral("SELECT SelfID, A, C, D FROM temp.rt_fig"), {}};
        s.figureColumns = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
        s.figureExpressions = {QString(), QStringLiteral("X.A * 3 / 7"), QString(), QString()};
        s.figureDecimals = {2, 2, -1, 1};
        s.figuredRowsOnly = figuredOnly;
        if (matched)
            s.matches = {QStringLiteral("SELECT SelfID FROM AAAAAFT WHERE NodeSum = 0 AND rowid % 3 = 0"), {}};
        // The figures as the further columns see them: none is NULL, not 0.
        s.columns = QStringLiteral("N.D AS RawD");
        return s;
    }

    // The rows as a class tree means them, worked out row by row: a leaf's own figures, a class the
    // rounded sums of the visible leaves its id begins.
    QList<QVariantList> expected(const QueryTreeSpec& s)
    {
        const bool matched = !s.matches.text.isEmpty();
        db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.rt_leaf; DROP TABLE IF EXISTS temp.rt_match;"));
        db.exec(QStringLiteral("CREATE TEMP TABLE rt_match AS %1").arg(matched ? s.matches.text : QStringLiteral("SELECT SelfID FROM AAAAAFT")));
        db.exec(QStringLiteral("CREATE TEMP TABLE rt_leaf AS SELECT T.SelfID AS SelfID, tv_round(X.A, 2) AS A, tv_round(X.A * 3 / 7, 2) AS B, "
                               "X.C AS C, tv_round(X.D, 1) AS D FROM temp.rt_fig X JOIN AAAAAFT T ON T.SelfID = X.SelfID "
                               "WHERE T.NodeSum = 0 AND T.Deleted = 0 AND T.SelfID IN (SELECT SelfID FROM temp.rt_match)"));
        const QString under = QStringLiteral("FROM temp.rt_leaf L WHERE length(L.SelfID) > length(T.SelfID) "
                                             "AND substr(L.SelfID, 1, length(T.SelfID)) = T.SelfID");
        QString where = QStringLiteral("T.SelfID <> '00000' AND T.Deleted = 0");
        QVariantList binds;
        if (s.node != QLatin1String("00000")) {
            where += QStringLiteral(" AND length(T.SelfID) > length(?) AND substr(T.SelfID, 1, length(?)) = ?");
            binds << s.node << s.node << s.node;
        }
        if (matched)
            where += QStringLiteral(" AND EXISTS (SELECT 1 FROM temp.rt_match M JOIN AAAAAFT W ON W.SelfID = M.SelfID WHERE W.NodeSum = 0 "
                                    "AND W.Deleted = 0 AND substr(W.SelfID, 1, length(T.SelfID)) = T.SelfID)");
        QString sql = QStringLiteral(
                          "SELECT * FROM (SELECT T.SelfID, T.ParentID, "
                          "CASE WHEN T.NodeSum = 0 THEN (SELECT A FROM temp.rt_leaf WHERE SelfID = T.SelfID) ELSE (SELECT tv_round(SUM(A), 2) %1) END AS A, "
                          "CASE WHEN T.NodeSum = 0 THEN (SELECT B FROM temp.rt_leaf WHERE SelfID = T.SelfID) ELSE (SELECT tv_round(SUM(B), 2) %1) END AS B, "
                          "CASE WHEN T.NodeSum = 0 THEN (SELECT C FROM temp.rt_leaf WHERE SelfID = T.SelfID) ELSE (SELECT SUM(C) %1) END AS C, "
                          "CASE WHEN T.NodeSum = 0 THEN (SELECT D FROM temp.rt_leaf WHERE SelfID = T.SelfID) ELSE (SELECT tv_round(SUM(D), 1) %1) END AS D "
                          "FROM AAAAAFT T WHERE %2 ORDER BY T.SelfID)")
                          .arg(under, where);
        if (s.figuredRowsOnly)
            sql += QStringLiteral(" WHERE COALESCE(A, 0) <> 0 OR COALESCE(B, 0) <> 0 OR COALESCE(C, 0) <> 0 OR COALESCE(D, 0) <> 0");
        return db.rows(sql, binds);
    }

    // The rows of the spec against the wanted ones (id, parent, the four figures, and with
    // `rawD` the raw D the further column shows): in that order, numbered, counted.
    void expectRows(const QueryTreeSpec& s, const QList<QVariantList>& want, bool rawD)
    {
        int count = -1;
        auto stream = streamQueryTree(db, s, &count);
        stream->stepTo(-1);
        ASSERT_EQ(count, stream->rows());
        const wire::PacketData p = wire::decodePacket(stream->packet(0, stream->rows()));
        QHash<QString, int> col;
        for (int c = 0; c < int(p.fields.size()); ++c)
            col.insert(p.fields[c].name, c);
        const size_t cols = p.fields.size();
        ASSERT_EQ(p.rowCount, want.size());
        for (int r = 0; r < p.rowCount; ++r) {
            auto cell = [&](const char* name) { return p.cell(size_t(r) * cols + size_t(col.value(QString::fromLatin1(name)))); };
            const QVariantList& w = want[r];
            ASSERT_EQ(cell("SelfID").toString(), w[0].toString()) << "row " << r;
            EXPECT_EQ(cell("ParentID").toString(), w[1].toString());
            EXPECT_EQ(cell("RecNo").toInt(), r + 1);
            const char* figs[] = {"A", "B", "C", "D"};
            for (int f = 0; f < 4; ++f)
                EXPECT_TRUE(near(cell(figs[f]), w[2 + f])) << w[0].toString().toStdString() << " " << figs[f] << ": " << cell(figs[f]).toDouble()
                                                           << " against " << w[2 + f].toDouble();
            if (rawD)
                EXPECT_EQ(cell("RawD").isNull(), w[5].isNull()) << w[0].toString().toStdString();
        }
    }

    // The one level of a node, its leaf figures given in memory.
    QueryTreeSpec oneLevel(const QString& node, bool figuredOnly) const
    {
        QueryTreeSpec s = spec(node, figuredOnly, false);
        s.rows = TreeRows::Children;
        s.columns.clear();
        return s;
    }

    // The figures of rt_fig as a caller sums them: the worked-out figure worked out, NULL none.
    std::shared_ptr<const LeafFigureRows> leavesInMemory()
    {
        auto l = std::make_shared<LeafFigureRows>();
        l->figures = 4;
        for (const QVariantList& r : db.rows(QStringLiteral("SELECT SelfID, A, C, D FROM temp.rt_fig ORDER BY rowid"))) {
            l->ids.push_back(r[0].toString().toStdString());
            const double a = r[1].toDouble();
            l->values.insert(l->values.end(), {a, a * 3 / 7, r[2].toDouble(), r[3].toDouble()});
            l->has.insert(l->has.end(), {!r[1].isNull(), !r[1].isNull(), !r[2].isNull(), !r[3].isNull()});
        }
        return l;
    }

    // One level as the grouped SQL insert into a table of the children made it: each child's own
    // figures or the sums of the visible leaves under it, grouped by the child's part of their
    // ids. Two things differ from that insert: a leaf goes by its record's id (the insert took
    // the figures' spelling, so a leaf spelt in another case fell out of a class of letters, and
    // two spellings under one class collided in the table's key), and a figure read as it is has
    // its leaves rounded before they are summed, so a class is the sum of its leaves as they show.
    QList<QVariantList> oneLevelExpected(const QString& node, bool figuredOnly)
    {
        const bool root = node == QLatin1String("00000");
        const int len = (root ? 0 : int(node.size())) + 5;
        db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.rt_node; "
                               "CREATE TEMP TABLE rt_node (SelfID TEXT PRIMARY KEY COLLATE TSQL, A REAL, B REAL, C REAL, D REAL);"));
        QString under;
        QVariantList binds;
        if (!root) {
            under = QStringLiteral(" AND length(T.SelfID) > length(?) AND substr(T.SelfID, 1, length(?)) = ?");
            binds << node << node << node;
        }
        db.run(QStringLiteral("INSERT INTO temp.rt_node SELECT substr(T.SelfID, 1, %1), tv_round(SUM(tv_round(X.A, 2)), 2), "
                              "tv_round(SUM(tv_round(X.A * 3 / 7, 2)), 2), SUM(X.C), tv_round(SUM(tv_round(X.D, 1)), 1) "
                              "FROM temp.rt_fig X JOIN AAAAAFT T ON T.SelfID = X.SelfID "
                              "WHERE T.NodeSum = 0 AND T.SelfID <> '00000' AND T.Deleted = 0%2 GROUP BY substr(T.SelfID, 1, %1)")
                   .arg(len)
                   .arg(under),
               binds);
        QString sql = QStringLiteral("SELECT T.SelfID, T.ParentID, COALESCE(N.A, 0), COALESCE(N.B, 0), COALESCE(N.C, 0), COALESCE(N.D, 0) "
                                     "FROM AAAAAFT T LEFT JOIN temp.rt_node N ON N.SelfID = T.SelfID "
                                     "WHERE T.SelfID <> '00000' AND T.Deleted = 0 AND T.ParentID = ?");
        if (figuredOnly)
            sql += QStringLiteral(" AND (COALESCE(N.A, 0) <> 0 OR COALESCE(N.B, 0) <> 0 OR COALESCE(N.C, 0) <> 0 OR COALESCE(N.D, 0) <> 0)");
        return db.rows(sql + QStringLiteral(" ORDER BY T.SelfID"), {node});
    }

    // The nodes a level is asked of: the root, the first top class, and a class of the second level.
    QStringList levels()
    {
        QStringList nodes{QStringLiteral("00000")};
        for (int len : {5, 10}) {
            const QString c = db.scalar(QStringLiteral("SELECT MIN(SelfID) FROM AAAAAFT WHERE NodeSum = 1 AND length(SelfID) = ?"), {len}).toString();
            if (!c.isEmpty())
                nodes << c;
        }
        return nodes;
    }

    testkit::TestServer server;
    Db db;
};

} // namespace

TEST_F(RandomTreeTest, EveryClassIsTheSumOfTheLeavesUnderIt)
{
    const struct
    {
        const char* name;
        bool top;           // the rows under the first top class only
        bool figuredOnly;
        bool matched;
    } cases[] = {
        {"the whole tree", false, false, false},
        {"under a class", true, false, false},
        {"figured rows", false, true, false},
        {"matched leaves and their classes", false, false, true},
        {"matched under a class, figured rows", true, true, true},
    };
    for (unsigned seed = 1; seed <= 12; ++seed) {
        build(seed);
        const QString top = db.scalar(QStringLiteral("SELECT MIN(SelfID) FROM AAAAAFT WHERE ParentID = '00000' AND NodeSum = 1")).toString();
        for (const auto& k : cases) {
            SCOPED_TRACE(testing::Message() << k.name << ", seed " << seed);
            const QueryTreeSpec s = spec(k.top && !top.isEmpty() ? top : QStringLiteral("00000"), k.figuredOnly, k.matched);
            expectRows(s, expected(s), true);
        }
    }
}

TEST_F(RandomTreeTest, NoLeafFiguresOrNoRows)
{
    build(5);
    QueryTreeSpec s = spec(QStringLiteral("00000"), false, false);
    s.leafFigures = {QStringLiteral("SELECT SelfID, A, C, D FROM temp.rt_fig WHERE 0"), {}};
    int count = -1;
    auto stream = streamQueryTree(db, s, &count);
    stream->stepTo(-1);
    EXPECT_EQ(count, db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT WHERE SelfID <> '00000' AND Deleted = 0")).toInt());
    s.figuredRowsOnly = true;
    stream = streamQueryTree(db, s, &count);
    stream->stepTo(-1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(stream->rows(), 0);
    db.exec(QStringLiteral("DELETE FROM AAAAAFT WHERE SelfID <> '00000'"));
    s.figuredRowsOnly = false;
    stream = streamQueryTree(db, s, &count);
    stream->stepTo(-1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(stream->rows(), 0);
}

TEST_F(RandomTreeTest, ALeafGivenTwiceIsRefused)
{
    build(3);
    const QString leaf = db.scalar(QStringLiteral("SELECT MIN(SelfID) FROM AAAAAFT WHERE NodeSum = 0 AND Deleted = 0")).toString();
    db.run(QStringLiteral("INSERT INTO temp.rt_fig VALUES (?, 1, 1, 1), (?, 2, 2, 2)"), {leaf, leaf.toLower()});
    EXPECT_THROW(streamQueryTree(db, spec(QStringLiteral("00000"), false, false)), DbError);
    QueryTreeSpec byKey = spec(QStringLiteral("00000"), false, false);
    byKey.columns.clear();
    byKey.leafFiguresByKey = true;
    EXPECT_THROW(streamQueryTree(db, byKey), DbError);
}

namespace {

// Where two packets differ first: a field's name or type, the row count, or a cell (one of the
// fields `summed` to the last bits the order of adding may change).
std::string firstDifference(const QByteArray& a, const QByteArray& b, const QSet<QString>& summed = {})
{
    const wire::PacketData p = wire::decodePacket(a), q = wire::decodePacket(b);
    if (p.fields.size() != q.fields.size())
        return "field count";
    for (int c = 0; c < int(p.fields.size()); ++c)
        if (p.fields[c].name != q.fields[c].name || p.fields[c].type != q.fields[c].type || p.fields[c].size != q.fields[c].size)
            return "field " + p.fields[c].name.toStdString();
    if (p.rowCount != q.rowCount)
        return "row count";
    const size_t cols = p.fields.size();
    for (size_t k = 0; k < size_t(p.rowCount) * cols; ++k)
        if (summed.contains(p.fields[int(k % cols)].name) ? p.cell(k).typeId() != q.cell(k).typeId() || !near(p.cell(k), q.cell(k))
                                                           : p.cell(k) != q.cell(k) || p.cell(k).typeId() != q.cell(k).typeId())
            return "row " + std::to_string(k / cols) + " " + p.fields[int(k % cols)].name.toStdString() + ": " +
                   p.cell(k).toString().toStdString() + " against " + q.cell(k).toString().toStdString();
    return "the same cells, other bytes";
}

} // namespace

// The whole tree's rows stream from the records with their figures written in from memory (the
// leaf figures read in a pass of their own, or by key in the rows' own pass); the same rows
// through an outer select still go through a numbered table. Both must give the same packet to
// the byte (field types read from the first row included): parents found among the classes
// before, spelt in another case, or the root; index ids of every kind; further columns and joins
// over the record.
TEST_F(RandomTreeTest, TheRowsStreamedFromMemoryAreTheRowsOfTheNumberedTable)
{
    const struct
    {
        const char* name;
        bool top, matched;
        const char* columns;
        const char* joins;
        bool byKey;
    } cases[] = {
        {"the whole tree", false, false, "", "", false},
        {"under a class", true, false, "T.CodeName || '#' AS Mark", "", false},
        {"matched leaves and their classes", false, true, "", "", false},
        {"a join over the record", false, false, "COALESCE(Q.LongName, '?') AS ParentName, T.Deleted",
         "LEFT JOIN AAAAAFT Q ON Q.SelfID = T.ParentID", false},
        {"the whole tree, figures by key", false, false, "", "", true},
        {"under a class, figures by key", true, false, "T.CodeName || '#' AS Mark, T.Deleted", "", true},
        {"matched, figures by key", false, true, "", "", true},
    };
    for (unsigned seed = 1; seed <= 12; ++seed) {
        build(seed);
        db.exec(QStringLiteral("UPDATE AAAAAFT SET IndexID = rowid * 7 WHERE rowid % 4 <> 0; "
                               "UPDATE AAAAAFT SET ParentID = lower(ParentID) WHERE rowid % 9 = 0;"));
        if (seed % 2 == 0)
            db.exec(QStringLiteral("UPDATE AAAAAFT SET IndexID = 0 WHERE SelfID = '00000'"));
        else
            db.exec(QStringLiteral("UPDATE AAAAAFT SET IndexID = 41 WHERE SelfID = '00000'"));
        const QString top = db.scalar(QStringLiteral("SELECT MIN(SelfID) FROM AAAAAFT WHERE ParentID = '00000' AND NodeSum = 1")).toString();
        for (const auto& k : cases) {
            SCOPED_TRACE(testing::Message() << k.name << ", seed " << seed);
            QueryTreeSpec s = spec(k.top && !top.isEmpty() ? top : QStringLiteral("00000"), false, k.matched);
            s.columns = QString::fromLatin1(k.columns);
            s.joins = QString::fromLatin1(k.joins);
            s.leafFiguresByKey = k.byKey;
            // Read by key, the leaves are summed in the tree's order: a figure left unrounded may
            // then differ in its last bits from sums in the order of another pass.
            if (k.byKey)
                s.figureDecimals[2] = 3;
            int streamed = -1, numbered = -1;
            auto direct = streamQueryTree(db, s, &streamed);
            direct->stepTo(-1);
            const QByteArray fromMemory = direct->packet(0, direct->rows());
            s.outerColumns = QStringLiteral("R.*");
            auto table = streamQueryTree(db, s, &numbered);
            table->stepTo(-1);
            EXPECT_EQ(streamed, numbered);
            EXPECT_EQ(direct->rows(), table->rows());
            if (!k.matched)
                EXPECT_GT(direct->rows(), 0);
            const QByteArray throughTable = table->packet(0, table->rows());
            EXPECT_TRUE(fromMemory == throughTable) << firstDifference(fromMemory, throughTable);
        }
    }
}

// One level with the leaf figures in memory against the grouped SQL, on random trees: classes
// beside leaves, deleted classes and leaves, leaves without figures or with some NULL, figures of
// a class or of ids not in the tree, leaves spelt in another case or with a trailing blank.
TEST_F(RandomTreeTest, OneLevelFromMemoryIsTheGroupedSql)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        build(seed);
        const auto leaves = leavesInMemory();
        for (const QString& node : levels())
            for (bool figuredOnly : {false, true}) {
                SCOPED_TRACE(testing::Message() << "node " << node.toStdString() << (figuredOnly ? ", figured rows" : "") << ", seed " << seed);
                QueryTreeSpec s = oneLevel(node, figuredOnly);
                s.leafFigures = {};
                s.leaves = leaves;
                ASSERT_TRUE(takesLeavesInMemory(db, s));
                expectRows(s, oneLevelExpected(node, figuredOnly), false);
            }
    }
}

// Where both can serve (every leaf spelt as its record, figures summed by the same rule), the
// level from memory gives the SQL path's packet: the same fields with their types, rows, numbers,
// parents' index ids (a parent spelt in another case too), further columns and joins; the sums to
// the last bits their order of adding may change.
TEST_F(RandomTreeTest, OneLevelFromMemoryGivesTheSqlPathsPacket)
{
    const struct
    {
        const char* name;
        bool figuredOnly;
        const char* columns;
        const char* joins;
    } cases[] = {
        {"every row", false, "", ""},
        {"figured rows", true, "", ""},
        // A type read from the first row shown, not the first row read.
        {"figured rows, a column of the row's own type", true, "CASE WHEN T.NodeSum = 0 THEN T.IndexID ELSE T.CodeName END AS Mixed", ""},
        {"further columns", false, "T.CodeName || '#' AS Mark, T.Deleted", ""},
        {"a join over the record, figured rows", true, "COALESCE(Q.LongName, '?') AS ParentName, T.IndexID * 2 AS Twice",
         "LEFT JOIN AAAAAFT Q ON Q.SelfID = T.ParentID"},
    };
    for (unsigned seed = 1; seed <= 12; ++seed) {
        build(seed);
        // Only the figures of records as they spell their ids: the grouped SQL takes the figures'
        // spelling.
        db.exec(QStringLiteral("DELETE FROM temp.rt_fig WHERE SelfID NOT IN (SELECT SelfID FROM AAAAAFT); "
                               "UPDATE AAAAAFT SET IndexID = rowid * 7 WHERE rowid % 4 <> 0; "
                               "UPDATE AAAAAFT SET ParentID = lower(ParentID) WHERE rowid % 9 = 0;"));
        const auto leaves = leavesInMemory();
        for (const QString& node : levels())
            for (const auto& k : cases) {
                SCOPED_TRACE(testing::Message() << k.name << ", node " << node.toStdString() << ", seed " << seed);
                QueryTreeSpec s = oneLevel(node, k.figuredOnly);
                s.columns = QString::fromLatin1(k.columns);
                s.joins = QString::fromLatin1(k.joins);
                // A figure read as it is left unrounded: the SQL path rounds only the sums.
                s.figureDecimals = {-1, 2, -1, -1};
                int bySql = -1, fromMemory = -1;
                auto sql = streamQueryTree(db, s, &bySql);
                sql->stepTo(-1);
                const QByteArray sqlPacket = sql->packet(0, sql->rows());
                s.leaves = leaves;
                auto memory = streamQueryTree(db, s, &fromMemory);
                memory->stepTo(-1);
                const QByteArray memoryPacket = memory->packet(0, memory->rows());
                EXPECT_EQ(bySql, fromMemory);
                EXPECT_EQ(sql->rows(), memory->rows());
                EXPECT_TRUE(memoryPacket == sqlPacket || firstDifference(memoryPacket, sqlPacket, {"A", "B", "C", "D"}) == "the same cells, other bytes")
                    << firstDifference(memoryPacket, sqlPacket, {"A", "B", "C", "D"});
            }
    }
}

// Leaf figures in memory serve one level only, and a record's leaf once.
TEST_F(RandomTreeTest, LeavesInMemoryWhereTheyCannotServe)
{
    build(3);
    const auto leaves = leavesInMemory();
    const struct
    {
        const char* name;
        std::function<void(QueryTreeSpec&)> change;
    } cases[] = {
        {"the whole tree", [](QueryTreeSpec& s) { s.rows = TreeRows::Subtree; }},
        {"every leaf", [](QueryTreeSpec& s) { s.rows = TreeRows::AllLeaves; }},
        {"matched leaves", [](QueryTreeSpec& s) { s.matches = {QStringLiteral("SELECT SelfID FROM AAAAAFT"), {}}; }},
        {"an outer select", [](QueryTreeSpec& s) { s.outerColumns = QStringLiteral("R.*"); }},
        {"a column over the figures' rows", [](QueryTreeSpec& s) { s.columns = QStringLiteral("N.D AS RawD"); }},
        {"other figures", [](QueryTreeSpec& s) { s.figureColumns.removeLast(); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        QueryTreeSpec s = oneLevel(QStringLiteral("00000"), false);
        s.leaves = leaves;
        k.change(s);
        EXPECT_THROW(streamQueryTree(db, s), DbError);
    }
    // The same leaf twice, in two spellings.
    const QString leaf = db.scalar(QStringLiteral("SELECT MIN(SelfID) FROM AAAAAFT WHERE NodeSum = 0 AND Deleted = 0")).toString();
    auto twice = std::make_shared<LeafFigureRows>(*leaves);
    for (const QString& id : {leaf, leaf.toLower() + QLatin1Char(' ')}) {
        twice->ids.push_back(id.toStdString());
        twice->values.insert(twice->values.end(), {1, 1, 1, 1});
        twice->has.insert(twice->has.end(), {1, 1, 1, 1});
    }
    QueryTreeSpec s = oneLevel(QStringLiteral("00000"), false);
    s.leaves = twice;
    EXPECT_THROW(streamQueryTree(db, s), DbError);
}
