// Master-data text searches through indexes, on a fresh account set: the planner reads the key
// and trigram indexes (EXPLAIN QUERY PLAN), and every search finds exactly the rows the plain
// LIKE finds, on wares with Chinese, mixed case, %, _, [, quotes and trailing blanks, also after
// the wares are renamed and deleted (the triggers keep the trigram index in step).
#include "MasterSearch.h"
#include "Schema.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::engine;

namespace {

// Checks textMatchSql from two sides: plan() shows how SQLite would run a statement, and
// expectSame() compares the rows its condition selects with those of a condition spelled out by
// hand. GoogleTest builds a new fixture for each test, so the database and both counters start
// afresh every time.
class MasterSearchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The database must be open before installFunctions, which works on the connection's
        // handle; SQLite keeps registered functions per connection.
        db.open(server.databaseFile(), false);
        tsql::installFunctions(db.handle());
    }

    // The statement is planned, not run, so the binds matter little beyond filling the
    // placeholders. Column 3 of each EXPLAIN QUERY PLAN row is the readable detail, such as a
    // SEARCH or SCAN with its index; the details are joined so that a test can look for a piece of
    // text.
    QString plan(const QString& sql, const QVariantList& binds)
    {
        QString p;
        for (const QVariantList& r : db.rows(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, binds))
            p += r.value(3).toString() + QLatin1Char(';');
        return p;
    }

    // The condition is appended after AND without brackets, so a caller passing alternatives must
    // bracket them, or an OR would escape the test that leaves out the root row 00000. Ordering by
    // SelfID makes two results comparable as lists, whatever path the planner took.
    QStringList ids(const QString& where, const QVariantList& binds)
    {
        QStringList out;
        for (const QVariantList& r : db.rows(QStringLiteral("SELECT T.SelfID FROM AAAAAFT T WHERE T.SelfID <> '00000' AND ") + where
                                                 + QStringLiteral(" ORDER BY T.SelfID"),
                                             binds))
            out << r.value(0).toString();
        return out;
    }

    // The rows of the match through the indexes and through the LIKE alone.
    void expectSame(const TextMatch& m)
    {
        const SqlText indexed = textMatchSql(db, QStringLiteral("AAAAAFT"), QStringLiteral("T"), m);
        QStringList ors;
        // Binds are positional: they must be added in the same order as the conditions, contained
        // texts first, then prefixes, then equals.
        QVariantList binds;
        for (const QString& c : m.contains) {
            ors << QStringLiteral("T.%1 LIKE ? ESCAPE '\\'").arg(c);
            binds << literalLike(m.text);
        }
        for (const QString& c : m.prefix) {
            ors << QStringLiteral("T.%1 LIKE ? ESCAPE '\\'").arg(c);
            binds << literalLike(m.text, true);
        }
        for (const QString& c : m.equal) {
            ors << QStringLiteral("T.%1 = ?").arg(c);
            binds << m.text;
        }
        const QStringList want = ids(QStringLiteral("(") + ors.join(QStringLiteral(" OR ")) + QStringLiteral(")"), binds);
        EXPECT_EQ(ids(indexed.text, indexed.binds), want) << m.text.toStdString() << " in " << m.contains.join(QLatin1Char(',')).toStdString()
                                                          << m.prefix.join(QLatin1Char(',')).toStdString();
        // Rows are summed, not searches with a hit: one search that finds ten wares adds ten to
        // found and one to searched.
        ++searched;
        found += want.size();
    }

    // Members are destroyed in reverse order, so the connection goes before the server whose
    // database file it has open.
    testkit::TestServer server;
    Db db;
    int searched = 0, found = 0;
};

// The strings are UTF-8 and must be read with fromUtf8. Ware 00003 holds % and _ as plain text,
// 00004 both kinds of quote, 00006 trailing blanks in its code, names and bar code, and 00007 and
// 00010 each have an empty field.
const char* const kWares[][6] = {
    // SelfID, CodeName, LongName, ShortName, Bopomofo, BarCode
    {"00001", "AB-100", "可口可乐 330ml", "Coke", "KKKL", "6901234567890"},
    {"00002", "ab-101", "百事可乐", "PEPSI cola", "bskl", "6901234567891"},
    {"00003", "X%Y_1", "含%的名字_下划线", "pct", "HDMZ", "69%01"},
    {"00004", "Q'T\"1", "O'Brien \"引号\"", "quote's", "OBYH", "A'1"},
    {"00005", "[A]1", "方括号[中]", "brk", "FKH ", "[1]"},
    {"00006", "ABC  ", "尾随空格  ", "tail ", "WSKG  ", "ABC  "},
    {"00007", "中文编码", "中", "中文", "ZW", ""},
    {"00008", "Mixed", "MiXeD CaSe 大小写", "mIxEd", "mx", "mixed"},
    {"00009", "ä1", "Ärger", "ß", "AE", "Ä1"},
    {"00010", "a", "b", "", "A", "b"},
};

} // namespace

TEST_F(MasterSearchTest, TheIndexesServeTheSearches)
{
    struct Case
    {
        const char* sql;
        // Text the plan must contain: an index name, or SQLite's wording for a lookup in a virtual
        // table.
        const char* uses;
    };
    // SQLite uses an index on an expression when the query repeats that expression, so the
    // upper(rtrim(...)) terms must stay as the indexes have them. The range is a prefix search:
    // with A and B bound, it covers every key that begins with A. The last statement's "? IS NOT
    // NULL" merely takes up the second bind, so that one loop serves all four.
    const Case cases[] = {
        {"SELECT SelfID FROM AAAAAFT WHERE upper(rtrim(Bopomofo, ' ')) >= ? AND upper(rtrim(Bopomofo, ' ')) < ?", "AAAAAFT_BopomofoKey"},
        {"SELECT SelfID FROM AAAAAFT WHERE upper(rtrim(CodeName, ' ')) >= ? AND upper(rtrim(CodeName, ' ')) < ?", "AAAAAFT_CodeKey"},
        {"SELECT SelfID FROM AAAAAFT WHERE upper(rtrim(BarCode, ' ')) >= ? AND upper(rtrim(BarCode, ' ')) < ?", "AAAAAFT_BarCodeKey"},
        {"SELECT rowid FROM tv_text_AAAAAFT WHERE tv_text_AAAAAFT MATCH ? AND ? IS NOT NULL", "VIRTUAL TABLE INDEX"},
    };
    for (const Case& k : cases) {
        const QString p = plan(QString::fromLatin1(k.sql), {QStringLiteral("A"), QStringLiteral("B")});
        EXPECT_TRUE(p.contains(QLatin1String(k.uses))) << k.sql << ": " << p.toStdString();
    }
    // The whole quick search: candidates from the three indexes, the table read by rowid only.
    for (const QString& text : {QStringLiteral("kk"), QStringLiteral("可口可"), QStringLiteral("6901234567890")}) {
        // The alias T given here must be the one used in the SELECT below, since the condition
        // names its columns through it.
        const SqlText s = textMatchSql(db, QStringLiteral("AAAAAFT"), QStringLiteral("T"),
                                       TextMatch{text, {QStringLiteral("CodeName"), QStringLiteral("LongName")}, {QStringLiteral("Bopomofo")},
                                                 {QStringLiteral("BarCode")}});
        const QString p = plan(QStringLiteral("SELECT T.SelfID FROM AAAAAFT T WHERE T.Deleted = 0 AND ") + s.text
                                   + QStringLiteral(" ORDER BY T.ParentID, T.OrderNo, T.SelfID"),
                               s.binds);
        EXPECT_TRUE(p.contains(QLatin1String("AAAAAFT_BopomofoKey"))) << p.toStdString();
        EXPECT_TRUE(p.contains(QLatin1String("AAAAAFT_BarCode"))) << p.toStdString();
        // The comparison is case-sensitive, so a scan of tv_text_AAAAAFT, with its small t, would
        // not trip it; a scan of the ware table under its alias does.
        EXPECT_FALSE(p.contains(QLatin1String("SCAN T"))) << p.toStdString();
    }
}

TEST_F(MasterSearchTest, IndexedSearchesFindWhatTheLikeFinds)
{
    for (const auto& w : kWares)
        db.run(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, ShortName, Bopomofo, BarCode) "
                              "VALUES (?, '00000', ?, ?, ?, ?, ?)"),
               {QString::fromUtf8(w[0]), QString::fromUtf8(w[1]), QString::fromUtf8(w[2]), QString::fromUtf8(w[3]),
                QString::fromUtf8(w[4]), QString::fromUtf8(w[5])});
    // Texts of one or two characters, such as 可 or ab, are shorter than a trigram and need another
    // way than a trigram lookup. A lone % must find ware 00003 and no other; unescaped it would
    // match all ten. b-10 lies inside the codes AB-100 and ab-101 but begins neither.
    const char* const texts[] = {"a", "A", "ab", "AB-1", "b-10", "可乐", "可", "乐", "可口可乐", "330ML", "%", "_", "%的", "字_下",
                                 "X%Y", "'", "\"", "O'B", "\"引号\"", "[", "[A]", "[中]", "]1", "abc", "ABC", "尾随空格", "tail",
                                 "中", "中文编", "mixed", "MIXED CASE", "case 大", "ä", "Ä", "ärg", "ß", "6901", "69%", "zz", "kk",
                                 "kkkl", "BS", "W", "WSKG", "1", "01", "xyz", "大小写"};
    // Runs against whatever the table holds at the time, so the same texts can be repeated after
    // the wares change.
    auto runAll = [&] {
        for (const char* t : texts) {
            const QString text = QString::fromUtf8(t);
            expectSame(TextMatch{text, {QStringLiteral("CodeName"), QStringLiteral("LongName"), QStringLiteral("ShortName")},
                                 {QStringLiteral("Bopomofo")}, {QStringLiteral("BarCode")}});
            expectSame(TextMatch{text, {QStringLiteral("LongName")}, {}, {}});
            expectSame(TextMatch{text, {}, {QStringLiteral("CodeName")}, {}});
            expectSame(TextMatch{text, {}, {QStringLiteral("BarCode")}, {}});
            // A column outside the trigram index keeps the scan, with the same rows.
            expectSame(TextMatch{text, {QStringLiteral("Memo"), QStringLiteral("LongName")}, {}, {}});
        }
    };
    runAll();
    // With 48 texts and five searches each, searched is 240, so more than 60 rows must have been
    // found. Without this, two empty results would agree everywhere and prove nothing.
    EXPECT_GT(found, searched / 4);   // the fixture finds rows for most texts, not only none
    // Renamed, deleted and replaced wares: the index follows.
    db.exec(QStringLiteral("UPDATE AAAAAFT SET LongName = '雪碧 Sprite', ShortName = 'sp' WHERE SelfID = '00001';"
                           "DELETE FROM AAAAAFT WHERE SelfID = '00002';"
                           "INSERT OR REPLACE INTO AAAAAFT (SelfID, ParentID, CodeName, LongName) VALUES ('00003', '00000', 'R1', '替换后')"));
    // The replaced ware matters here: SQLite fires delete triggers for the row that INSERT OR
    // REPLACE removes only when recursive triggers are on, so a plain DELETE does not cover this
    // case.
    runAll();
    // Fixed answers, independent of the LIKE comparison: the new name is found under 00001, and
    // 百事, which stood in the deleted ware 00002, finds nothing.
    const SqlText s = textMatchSql(db, QStringLiteral("AAAAAFT"), QStringLiteral("T"), TextMatch{QStringLiteral("雪碧"), {QStringLiteral("LongName")}, {}, {}});
    EXPECT_EQ(ids(s.text, s.binds), QStringList{QStringLiteral("00001")});
    const SqlText old = textMatchSql(db, QStringLiteral("AAAAAFT"), QStringLiteral("T"), TextMatch{QStringLiteral("百事"), {QStringLiteral("LongName")}, {}, {}});
    EXPECT_TRUE(ids(old.text, old.binds).isEmpty());
}

TEST_F(MasterSearchTest, AnOlderAccountSetGetsItsWaresIndexedWhenOpened)
{
    // The order matters: the index is emptied after the insert, so that the ware exists without an
    // index entry whatever the triggers wrote.
    db.exec(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName) VALUES ('00001', '00000', 'OLD1', '旧的商品');"
                           "DELETE FROM tv_text_AAAAAFT"));
    // Must index the wares already present, as no later write to the ware would fire a trigger.
    // The text searched next has exactly three characters, enough for one trigram.
    schema::applyAccountSet(db, false);
    const SqlText s = textMatchSql(db, QStringLiteral("AAAAAFT"), QStringLiteral("T"), TextMatch{QStringLiteral("旧的商"), {QStringLiteral("LongName")}, {}, {}});
    EXPECT_EQ(ids(s.text, s.binds), QStringList{QStringLiteral("00001")});
}
