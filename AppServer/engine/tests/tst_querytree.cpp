// The tree rows called directly on a fresh account set, over a class whose children are a class
// and leaves side by side: a class shows the rounded sum of its leaves, a leaf its own rounded
// figures (a worked-out one too), a leaf without figures none, a deleted leaf is no row, and the
// rows with only zero figures go when asked.
#include "QueryTree.h"
#include "Packet.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::engine;

namespace {

// Checks the rows that streamQueryTree builds from a small class tree and a table of leaf figures.
// The fixture fills the database before each test; rows() turns one request into a spec, runs the
// stream and reads the result back through a decoded wire packet, so the encoding is exercised
// along with the query. The test drives that helper from a table of cases, with amounts chosen so
// that the order of rounding and summing shows.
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
        // The temporary table exists only on the connection that made it, so this query works only
        // through the fixture's own db.
        spec.leafFigures = {QStringLiteral("SELECT SelfID, A FROM temp.tq_fig"), {}};
        // The three figure lists run in parallel by index. B is no column of the leaf query: it is
        // worked out from X.A.
        spec.figureColumns = {QStringLiteral("A"), QStringLiteral("B")};
        spec.figureExpressions = {QString(), QStringLiteral("X.A * 2")};
        spec.figureDecimals = {2, 2};
        spec.figuredRowsOnly = figuredOnly;
        // No row count can be -1, so a count that was never written fails the check against rows()
        // below.
        int count = -1;
        auto stream = streamQueryTree(db, spec, &count);
        stream->stepTo(-1);
        EXPECT_EQ(count, stream->rows());
        const wire::PacketData p = wire::decodePacket(stream->packet(0, stream->rows()));
        const int cols = int(p.fields.size());
        // These columns are found by name and may move within the packet; the row id is read from
        // the first column and has to stay there.
        int a = -1, b = -1, recNo = -1;
        for (int c = 0; c < cols; ++c) {
            a = p.fields[c].name == QLatin1String("A") ? c : a;
            b = p.fields[c].name == QLatin1String("B") ? c : b;
            recNo = p.fields[c].name == QLatin1String("RecNo") ? c : recNo;
        }
        QList<Row> out;
        for (int r = 0; r < p.rowCount; ++r) {
            // Cells lie row after row, so column c of row r is at r * cols + c. RecNo counts from
            // 1.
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
        // Column B shows the order of rounding: the leaves 2.222 and 4.444 become 2.22 + 4.44 =
        // 6.66 for their class, where rounding the raw sum 6.666 would give 6.67. One level up,
        // 6.66 + 6.67 = 13.33. The deleted leaf's 5 enters no sum.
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
        // A wrong size ends the test here, because the loop below indexes both lists with the same
        // i.
        ASSERT_EQ(got.size(), k.expected.size());
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].id, k.expected[i].id);
            EXPECT_DOUBLE_EQ(got[i].a, k.expected[i].a) << got[i].id.toStdString();
            EXPECT_DOUBLE_EQ(got[i].b, k.expected[i].b) << got[i].id.toStdString();
        }
    }
}
