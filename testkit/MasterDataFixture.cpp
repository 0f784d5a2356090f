/*
 * Fills an account set's SQLite file with a repeatable data set and returns the ids and values
 * that tests look up. Classes, stores, positions and clients go in row by row through a small
 * prepared-statement wrapper, while the wares, their units and their stock come from a few
 * set-based SQL statements. The data is computed from row numbers, so the C++ name functions, the
 * SQL expressions and the returned struct must follow the same arithmetic. Order matters: the ware
 * indexes are dropped first, the classes precede the wares, units and stock read the finished
 * wares, and the indexes return before the single commit.
 */
#include "MasterDataFixture.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <sqlite3.h>
#include <algorithm>
#include <stdexcept>
#include <string>

namespace testkit {
namespace {

// A prepared statement run many times with values bound by position.
class Stmt
{
public:
    Stmt(sqlite3* db, const char* sql) : m_db(db)
    {
        // On failure SQLite leaves the statement pointer null, so nothing leaks although the
        // destructor does not run after a throw from the constructor.
        if (sqlite3_prepare_v2(db, sql, -1, &m_st, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("fixture: ") + sqlite3_errmsg(db));
    }
    ~Stmt() { sqlite3_finalize(m_st); }
    template<class... A>
    void run(const A&... a)
    {
        // The comma fold runs left to right, so the first argument gets position 1, the next 2 and
        // so on. Bindings survive a reset, so the argument count has to match the placeholders or
        // the previous row's values stay in place.
        int i = 0;
        (bind(++i, a), ...);
        // A statement that yields rows would stop at SQLITE_ROW and throw here, so this suits
        // inserts and updates, not queries.
        if (sqlite3_step(m_st) != SQLITE_DONE)
            throw std::runtime_error(std::string("fixture: ") + sqlite3_errmsg(m_db));
        sqlite3_reset(m_st);
    }

private:
    // SQLITE_TRANSIENT makes SQLite take its own copy, which the QString overload needs: its UTF-8
    // temporary is gone before the step. An empty string is stored as empty text, not NULL.
    void bind(int i, const QByteArray& v) { sqlite3_bind_text(m_st, i, v.constData(), int(v.size()), SQLITE_TRANSIENT); }
    void bind(int i, const QString& v) { bind(i, v.toUtf8()); }
    void bind(int i, const char* v) { sqlite3_bind_text(m_st, i, v, -1, SQLITE_TRANSIENT); }
    void bind(int i, int v) { sqlite3_bind_int(m_st, i, v); }
    void bind(int i, double v) { sqlite3_bind_double(m_st, i, v); }
    sqlite3* m_db;
    sqlite3_stmt* m_st = nullptr;
};

struct Syllable
{
    const char* han;
    char initial;
};

// Characters of the ware names with the initial of their pinyin.
constexpr Syllable kSyllables[] = {
    {"可", 'K'}, {"乐", 'L'}, {"雪", 'X'}, {"碧", 'B'}, {"茶", 'C'}, {"水", 'S'}, {"果", 'G'}, {"汁", 'Z'},
    {"牛", 'N'}, {"奶", 'N'}, {"面", 'M'}, {"包", 'B'}, {"米", 'M'}, {"饭", 'F'}, {"油", 'Y'}, {"盐", 'Y'},
    {"糖", 'T'}, {"酒", 'J'}, {"醋", 'C'}, {"酱", 'J'},
};
constexpr int kSyllableCount = int(sizeof(kSyllables) / sizeof(kSyllables[0]));
const char* const kAreas[] = {"广东", "浙江", "上海", "四川"};

// Pads to five digits, so 12 gives "00012". Tree ids are such pieces joined, which makes a
// parent's id the prefix of its children's ids; numbers above 99999 would break the fixed width.
QString id5(int n) { return QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')); }

// Classes: 5 at the top, 5 under each, 8 under each of those.
constexpr int kTop = 5, kMid = 5, kLow = 8;

} // namespace

// Reads i as three base-20 digits, lowest first, and appends i, which keeps names distinct when
// the characters repeat. For 45 the digits are 5, 2 and 0, giving 水雪可45. i must not be negative,
// as the remainders index the table. The ware insert below repeats this formula in SQL, so change
// both together.
QString fixtureWareName(int i)
{
    const int a = i % kSyllableCount, b = (i / kSyllableCount) % kSyllableCount, c = (i / (kSyllableCount * kSyllableCount)) % kSyllableCount;
    return QString::fromUtf8(kSyllables[a].han) + QString::fromUtf8(kSyllables[b].han) + QString::fromUtf8(kSyllables[c].han)
        + QString::number(i);
}

// Uses the same three digits as the name, so 45 gives SXK. With no number at the end, i and i +
// 8000 share a code.
QString fixtureWarePinyin(int i)
{
    const int a = i % kSyllableCount, b = (i / kSyllableCount) % kSyllableCount, c = (i / (kSyllableCount * kSyllableCount)) % kSyllableCount;
    return QString(QLatin1Char(kSyllables[a].initial)) + QLatin1Char(kSyllables[b].initial) + QLatin1Char(kSyllables[c].initial);
}

MasterDataFixture buildMasterDataFixture(const QString& databaseFile, int wares)
{
    tarvo::Db db;
    db.open(databaseFile, false);
    tsql::installFunctions(db.handle());
    // The ware indexes take keys in no particular order: a cache that holds them keeps it fast.
    db.exec(QStringLiteral("PRAGMA cache_size = -131072; PRAGMA synchronous = OFF; PRAGMA temp_store = MEMORY"));
    sqlite3* h = db.handle();
    MasterDataFixture fx;
    fx.wares = wares;
    tarvo::Transaction t(db);
    // The ware indexes are built once after the rows are in: faster than growing each row by row.
    QStringList indexes;
    // Indexes without SQL text are those SQLite makes for PRIMARY KEY and UNIQUE constraints. They
    // cannot be dropped, so they are left out here.
    for (const QVariantList& r : db.rows(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' "
                                                        "AND tbl_name = 'AAAAAFT' AND sql IS NOT NULL"))) {
        indexes << r.value(1).toString();
        db.exec(QStringLiteral("DROP INDEX %1").arg(r.value(0).toString()));
    }

    Stmt cls(h, "INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, NodeIndex, OrderNo, IndexID, CodeName, LongName, Bopomofo) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // The class tree and, under its lowest level, the wares spread evenly.
    QStringList lowClasses;
    int index = 0, order = 0;
    const int lowCount = kTop * kMid * kLow;
    // Rounded up so that the 200 lowest classes can hold all wares: 451 wares give 650 / 200 = 3
    // per class.
    const int perClass = (wares + lowCount - 1) / lowCount;
    // Classes fill from the front. With 451 wares, classes 0 to 149 get 3 each, class 150 gets 451
    // - 450 = 1, and the later ones are clamped to 0 instead of going negative.
    auto childrenOf = [&](int low) { return std::max(0, std::min(perClass, wares - low * perClass)); };
    int lowNo = 0;
    for (int a = 1; a <= kTop; ++a) {
        const QString ta = id5(a);
        fx.topClasses << ta;
        // OrderNo and IndexID count on through all three levels, depth first, and end at 5 + 25 +
        // 200 = 230. The codes join the loop numbers without a separator, so they stay unique only
        // while each level has at most nine entries.
        cls.run(ta, "00000", kMid, 1, ++order, ++index, QStringLiteral("C%1").arg(a), QStringLiteral("类别%1").arg(a),
                QStringLiteral("LB%1").arg(a));
        for (int b = 1; b <= kMid; ++b) {
            const QString tb = ta + id5(b);
            cls.run(tb, ta, kLow, 2, ++order, ++index, QStringLiteral("C%1%2").arg(a).arg(b), QStringLiteral("类别%1-%2").arg(a).arg(b),
                    QStringLiteral("LB%1%2").arg(a).arg(b));
            for (int c = 1; c <= kLow; ++c) {
                const QString tc = tb + id5(c);
                cls.run(tc, tb, childrenOf(lowNo++), 3, ++order, ++index, QStringLiteral("C%1%2%3").arg(a).arg(b).arg(c),
                        QStringLiteral("类别%1-%2-%3").arg(a).arg(b).arg(c), QStringLiteral("LB%1%2%3").arg(a).arg(b).arg(c));
                lowClasses << tc;
            }
        }
    }
    db.run(QStringLiteral("UPDATE AAAAAFT SET NodeSum = ? WHERE SelfID = '00000'"), {kTop});

    // Stores and their positions.
    Stmt store(h, "INSERT INTO AAAAAEO (SelfID, ParentID, NodeSum, NodeIndex, OrderNo, IndexID, CodeName, LongName, Bopomofo) "
                  "VALUES (?, '00000', 0, 1, ?, ?, ?, ?, ?)");
    Stmt pos(h, "INSERT INTO AAAAADI (SelfID, ParentID, NodeSum, NodeIndex, OrderNo, IndexID, CodeName, LongName, StockID) "
                "VALUES (?, '00000', 0, 1, ?, ?, ?, ?, ?)");
    for (int s = 1; s <= 3; ++s) {
        fx.stores << id5(s);
        store.run(id5(s), s, s, QStringLiteral("CK%1").arg(s), QStringLiteral("仓库%1").arg(s), QStringLiteral("CK%1").arg(s));
        for (int p = 1; p <= 3; ++p) {
            // Numbers the positions across stores: store 2, position 1 gives 4. That is why
            // positions[3] is the first position of store 2 in the stock insert below.
            const int n = (s - 1) * 3 + p;
            fx.positions << id5(n);
            pos.run(id5(n), n, n, QStringLiteral("HW%1").arg(n), QStringLiteral("货位%1-%2").arg(s).arg(p), id5(s));
        }
    }
    db.run(QStringLiteral("UPDATE AAAAAEO SET NodeSum = 3 WHERE SelfID = '00000'"));
    db.run(QStringLiteral("UPDATE AAAAADI SET NodeSum = 9 WHERE SelfID = '00000'"));

    // Wares, generated by SQLite itself: ware i (1-based) is child k of lowest class L, with the
    // code "W" + six digits, a name of three characters and i, their pinyin initials, a barcode
    // "69" + eleven digits; ware 2 is a service ware, ware 3 a combo ware. Every tenth has a
    // further unit "箱" of rate 12 (barcode "79" + eleven digits); every third has stock in store
    // 1 at position 1 (batch "B" + i % 5), every fifteenth also in store 2 at its first position.
    QString han, initials;
    for (const Syllable& y : kSyllables) {
        han += QString::fromUtf8(y.han);
        initials += QLatin1Char(y.initial);
    }
    // ?7 the characters, ?8 their initials, ?9 how many there are.
    const QString name = QStringLiteral("substr(?7, 1 + i % ?9, 1) || substr(?7, 1 + (i / ?9) % ?9, 1) || "
                                        "substr(?7, 1 + (i / (?9 * ?9)) % ?9, 1) || i");
    const QString pinyin = QStringLiteral("substr(?8, 1 + i % ?9, 1) || substr(?8, 1 + (i / ?9) % ?9, 1) || "
                                          "substr(?8, 1 + (i / (?9 * ?9)) % ?9, 1)");
    // l is the zero-based lowest class and k the place in it. The parent id splits l into its
    // three levels, in the order the class loops used. With 1000 wares and 5 per class, ware 257
    // has l = 51 and k = 2, so the levels are 51 / 40 + 1 = 2, 51 / 8 % 5 + 1 = 2 and 51 % 8 + 1 =
    // 4, and the ware is the second child of 000020000200004. IndexID continues after the 230
    // classes.
    db.run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1), "
                          "w AS (SELECT i, (i - 1) / ?2 AS l, (i - 1) % ?2 + 1 AS k, 1.0 + i % 97 AS price FROM n), "
                          "x AS (SELECT w.*, printf('%05d%05d%05d', l / ?3 + 1, (l / ?4) % ?5 + 1, l % ?4 + 1) AS parent, ")
               + name + QStringLiteral(" AS nm, ") + pinyin + QStringLiteral(" AS py FROM w) "
                          "INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, NodeIndex, OrderNo, IndexID, CodeName, LongName, ShortName, "
                          "Bopomofo, Standard, WareType, BrandName, ProducingArea, BarCode, UnitID, UnitName0, IsServiceWare, "
                          "IsComboWare, PriceRetail, PrepPrice1, IntoPrice, StandardPrice) "
                          "SELECT parent || printf('%05d', k), parent, 0, 4, k, ?6 + i, printf('W%06d', i), nm, substr(nm, 1, 2), py"
                          ", (250 * (1 + i % 4)) || 'ml', 'T' || (i % 10), '品牌' || (i % 7), "
                                "CASE i % 4 WHEN 0 THEN ?10 WHEN 1 THEN ?11 WHEN 2 THEN ?12 ELSE ?13 END, printf('69%011d', i), "
                                "'U1', '瓶', i = 2, i = 3, price * 1.2, price * 1.1, price, price FROM x"),
           {wares, perClass, kMid * kLow, kLow, kMid, index, han, initials, kSyllableCount, QString::fromUtf8(kAreas[0]),
            QString::fromUtf8(kAreas[1]), QString::fromUtf8(kAreas[2]), QString::fromUtf8(kAreas[3])});
    index += wares;
    // Reads the ware number back from the code, so "W000011" gives 11. Class codes would convert
    // to numbers too, hence the NodeIndex = 4 filter in the statements that use it.
    const QString ofWare = QStringLiteral("CAST(substr(CodeName, 2) AS INTEGER)");
    db.run(QStringLiteral("INSERT INTO AAAAAFX (WareID, UnitRowNumber, UnitID, UnitName, BarCode, UnitRate) "
                          "SELECT SelfID, 1, 'U2', '箱', printf('79%011d', ") + ofWare
           + QStringLiteral("), 12 FROM AAAAAFT WHERE NodeIndex = 4 AND ") + ofWare + QStringLiteral(" % 10 = 1"));
    // Takes wares 1, 4, 7 and so on. Ware 1 costs 1 + 1 % 97 = 2 and gets 10 + 1 % 50 = 11 pieces,
    // so its SumTo is 22.
    db.run(QStringLiteral("INSERT INTO AAAAAEY (CompanyID, WareID, StockID, PositionID, BlockNumber, ProduceDate, Price, Quantity, SumTo) "
                          "SELECT '00001', SelfID, ?, ?, 'B' || (N % 5), '2026-01-01', IntoPrice, 10 + N % 50, (10 + N % 50) * IntoPrice "
                          "FROM (SELECT SelfID, IntoPrice, ") + ofWare
               + QStringLiteral(" AS N FROM AAAAAFT WHERE NodeIndex = 4) WHERE N % 3 = 1 AND N NOT IN (2, 3)"),
           {fx.stores[0], fx.positions[0]});
    // Wares 1, 16, 31 and so on also satisfy the condition above, so this second lot goes to wares
    // that already have stock in store 1.
    db.run(QStringLiteral("INSERT INTO AAAAAEY (CompanyID, WareID, StockID, PositionID, Price, Quantity, SumTo) "
                          "SELECT '00001', SelfID, ?, ?, IntoPrice, 5, 5 * IntoPrice FROM (SELECT SelfID, IntoPrice, ") + ofWare
               + QStringLiteral(" AS N FROM AAAAAFT WHERE NodeIndex = 4) WHERE N % 15 = 1"),
           {fx.stores[1], fx.positions[3]});
    // Repeats the l and k arithmetic of the insert, so it finds a ware's id without a query. Up to
    // 200 wares there is one per class, and ware 2 then lies in the second class, not beside ware
    // 1.
    auto wareId = [&](int i) {
        const int l = (i - 1) / perClass, k = (i - 1) % perClass + 1;
        return lowClasses[l] + id5(k);
    };
    for (int k = 1; k <= std::min(perClass, wares); ++k)
        fx.waresOfClass << lowClasses[0] + id5(k);
    if (wares >= 1) {
        fx.ware = wareId(1);
        fx.wareCode = QStringLiteral("W000001");
        fx.wareName = fixtureWareName(1);
        fx.wareBarcode = QStringLiteral("69%1").arg(1, 11, 10, QLatin1Char('0'));
        fx.warePinyin = fixtureWarePinyin(1);
        // Has to agree with the quantity formula of the first stock insert. The 5 pieces in store
        // 2 are not counted.
        fx.wareStock = 11;
    }
    if (wares >= 2)
        fx.serviceWare = wareId(2);
    if (wares >= 3)
        fx.comboWare = wareId(3);
    // Still inside the transaction, so the dropped indexes and the new rows reach the file
    // together. A unique index would report duplicates here, not at the insert.
    for (const QString& ddl : indexes)
        db.exec(ddl);
    fx.someClass = lowClasses.first();
    // The combo consists of two pieces of ware 1, and needs at least three wares to exist.
    if (!fx.comboWare.isEmpty() && !fx.ware.isEmpty())
        db.run(QStringLiteral("INSERT INTO tv_ware_combo (ComboID, WareID, Quantity, Price, OrderNo) VALUES (?, ?, 2, 3.5, 1)"),
               {fx.comboWare, fx.ware});

    // Clients: two classes of ten.
    Stmt client(h, "INSERT INTO AAAAABY (SelfID, ParentID, NodeSum, NodeIndex, OrderNo, IndexID, CodeName, LongName, Bopomofo, "
                    "Telephone, Linkman, Address, ReceiveSumTo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int a = 1; a <= 2; ++a) {
        client.run(id5(a), "00000", 10, 1, a, a, QStringLiteral("KH%1").arg(a), QStringLiteral("客户类%1").arg(a),
                   QStringLiteral("KHL%1").arg(a), "", "", "", 0.0);
        for (int b = 1; b <= 10; ++b) {
            const QString id = id5(a) + id5(b);
            const int n = (a - 1) * 10 + b;
            fx.clients << id;
            // n runs from 1 to 20 over both classes while b restarts. Client 3 of class 2 has n =
            // 13, the id 0000200003, the code KH203 and a ReceiveSumTo of 13. Adding 100 keeps
            // IndexID clear of the classes' 1 and 2.
            client.run(id, id5(a), 0, 2, b, 100 + n, QStringLiteral("KH%1%2").arg(a).arg(b, 2, 10, QLatin1Char('0')),
                       QStringLiteral("客户%1").arg(n), QStringLiteral("KH%1").arg(n), QStringLiteral("0755-8800%1").arg(n, 4, 10, QLatin1Char('0')),
                       QStringLiteral("联系人%1").arg(n), QStringLiteral("深圳%1号").arg(n), double(n));
        }
    }
    db.run(QStringLiteral("UPDATE AAAAABY SET NodeSum = 2 WHERE SelfID = '00000'"));
    fx.clientPhone = QStringLiteral("0755-88000001");
    t.commit();
    return fx;
}

// Takes the path from the server and leaves the work to the overload above, which opens its own
// connection to the file.
MasterDataFixture buildMasterDataFixture(const TestServer& server, int wares)
{
    return buildMasterDataFixture(server.databaseFile(), wares);
}

} // namespace testkit
