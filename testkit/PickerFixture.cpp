/*
 * Writes a repeatable tree of ware classes with wares, stock and clients into an account set's
 * SQLite file, and returns the ids and values that tests compare against. One loop creates each
 * ware together with its optional further unit and stock lots through prepared statements, and
 * records the special wares as it passes them. The class loop must run first, since it supplies
 * the parent ids and the running index that the ware loop continues. One transaction spans all
 * writes, and the result is returned after its commit.
 */
#include "PickerFixture.h"
#include "AccountSets.h"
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
        // SQLite sets the handle to null when preparing fails, so the throw leaves no statement
        // behind to finalize.
        if (sqlite3_prepare_v2(db, sql, -1, &m_st, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("fixture: ") + sqlite3_errmsg(db));
    }
    ~Stmt() { sqlite3_finalize(m_st); }
    template<class... A>
    void run(const A&... a)
    {
        // Placeholders count from 1, hence the increment before each bind. The fold evaluates its
        // operands in argument order, so arguments must be passed in the order of the SQL's
        // question marks.
        int i = 0;
        (bind(++i, a), ...);
        if (sqlite3_step(m_st) != SQLITE_DONE)
            throw std::runtime_error(std::string("fixture: ") + sqlite3_errmsg(m_db));
        // SQLite rejects new bindings on a statement that was stepped and not reset, so the next
        // row depends on this. The old values remain until they are overwritten.
        sqlite3_reset(m_st);
    }

private:
    // The copy requested by SQLITE_TRANSIENT is needed because callers pass temporaries, such as
    // the UTF-8 form of a QString.
    void bind(int i, const QByteArray& v) { sqlite3_bind_text(m_st, i, v.constData(), int(v.size()), SQLITE_TRANSIENT); }
    void bind(int i, const QString& v) { bind(i, v.toUtf8()); }
    void bind(int i, const char* v) { sqlite3_bind_text(m_st, i, v, -1, SQLITE_TRANSIENT); }
    // String literals land here without a conversion to QString. An empty literal is stored as
    // empty text, not as NULL.
    void bind(int i, int v) { sqlite3_bind_int(m_st, i, v); }
    // Integers and reals have separate overloads, so the argument's C++ type decides how SQLite
    // receives the value. Whole amounts are therefore written as 5.0 or 0.0 where a real is meant.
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
// Indexed by the ware number modulo 4, so the list needs at least four entries.
const char* const kAreas[] = {"广东", "浙江", "上海", "四川"};

// Fixed width lets ids be joined level by level: class 2, subclass 1, lowest class 8 becomes
// 000020000100008, and a ware adds five more digits.
QString id5(int n) { return QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')); }

// Classes: 5 at the top, 5 under each, 8 under each of those.
constexpr int kTop = 5, kMid = 5, kLow = 8;

} // namespace

// Picks three characters by the base-20 digits of i, lowest digit first, then adds i so that names
// never coincide. Ware 1 has the digits 1, 0, 0 and is called 乐可可1. A negative i would index
// outside the table.
QString fixtureWareName(int i)
{
    const int a = i % kSyllableCount, b = (i / kSyllableCount) % kSyllableCount, c = (i / (kSyllableCount * kSyllableCount)) % kSyllableCount;
    return QString::fromUtf8(kSyllables[a].han) + QString::fromUtf8(kSyllables[b].han) + QString::fromUtf8(kSyllables[c].han)
        + QString::number(i);
}

// Must choose its digits exactly as the name does, or the code would not fit the characters. Ware
// 1 gives LKK, and the codes start over after 20 * 20 * 20 = 8000 wares.
QString fixtureWarePinyin(int i)
{
    const int a = i % kSyllableCount, b = (i / kSyllableCount) % kSyllableCount, c = (i / (kSyllableCount * kSyllableCount)) % kSyllableCount;
    return QString(QLatin1Char(kSyllables[a].initial)) + QLatin1Char(kSyllables[b].initial) + QLatin1Char(kSyllables[c].initial);
}

PickerFixture buildPickerFixture(const QString& databaseFile, int wares)
{
    tarvo::Db db;
    db.open(databaseFile, false);
    tsql::installFunctions(db.handle());
    sqlite3* h = db.handle();
    PickerFixture fx;
    fx.wares = wares;
    // Declared after the connection and before the statements, so on leaving the function the
    // statements are finalized first and the connection goes last.
    tarvo::Transaction t(db);

    Stmt cls(h, "INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, NodeIndex, OrderNo, IndexID, CodeName, LongName, Bopomofo) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Stmt ware(h, "INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, NodeIndex, OrderNo, IndexID, CodeName, LongName, ShortName, "
                 "Bopomofo, Standard, WareType, BrandName, ProducingArea, BarCode, UnitID, UnitName0, IsServiceWare, IsComboWare, "
                 "PriceRetail, PrepPrice1, IntoPrice, StandardPrice) "
                 "VALUES (?, ?, 0, 4, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'U1', '瓶', ?, ?, ?, ?, ?, ?)");
    Stmt unit(h, "INSERT INTO AAAAAFV (WareID, UnitRowNumber, UnitID, UnitName, BarCode, UnitRate) VALUES (?, 1, 'U2', '箱', ?, 12)");
    Stmt lot(h, "INSERT INTO AAAAAEY (CompanyID, WareID, StockID, PositionID, BlockNo, ProduceDate, Price, Quantity, ReferQuantity, SumTo) "
                "VALUES ('00001', ?, ?, ?, ?, ?, ?, ?, 0, ?)");

    // The class tree and, under its lowest level, the wares spread evenly.
    QStringList lowClasses;
    int index = 0, order = 0;
    const int lowCount = kTop * kMid * kLow;
    // Rounds up: 1000 wares give 5 per class, 1001 give 6. The last classes may then stay short or
    // empty.
    const int perClass = (wares + lowCount - 1) / lowCount;
    // Gives the NodeSum of a lowest class before its wares exist. With 1001 wares, class 166 gets
    // 1001 - 996 = 5 and class 167 gets 0, which matches how the ware loop fills them.
    auto childrenOf = [&](int low) { return std::max(0, std::min(perClass, wares - low * perClass)); };
    int lowNo = 0;
    for (int a = 1; a <= kTop; ++a) {
        const QString ta = id5(a);
        fx.topClasses << ta;
        cls.run(ta, "00000", kMid, 1, ++order, ++index, QStringLiteral("C%1").arg(a), QStringLiteral("类别%1").arg(a),
                QStringLiteral("LB%1").arg(a));
        for (int b = 1; b <= kMid; ++b) {
            const QString tb = ta + id5(b);
            cls.run(tb, ta, kLow, 2, ++order, ++index, QStringLiteral("C%1%2").arg(a).arg(b), QStringLiteral("类别%1-%2").arg(a).arg(b),
                    QStringLiteral("LB%1%2").arg(a).arg(b));
            for (int c = 1; c <= kLow; ++c) {
                const QString tc = tb + id5(c);
                // lowNo counts the lowest classes from 0 across all branches, in the same order as
                // lowClasses, so the child count written here belongs to the class that the ware
                // loop later fills at that position.
                cls.run(tc, tb, childrenOf(lowNo++), 3, ++order, ++index, QStringLiteral("C%1%2%3").arg(a).arg(b).arg(c),
                        QStringLiteral("类别%1-%2-%3").arg(a).arg(b).arg(c), QStringLiteral("LB%1%2%3").arg(a).arg(b).arg(c));
                lowClasses << tc;
            }
        }
    }
    // Updates the root row instead of inserting one, so the file must already contain it for the
    // count to be stored.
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
            // Runs from 1 to 9 over the three stores, so the positions of store s start at list
            // index (s - 1) * 3.
            const int n = (s - 1) * 3 + p;
            fx.positions << id5(n);
            pos.run(id5(n), n, n, QStringLiteral("HW%1").arg(n), QStringLiteral("货位%1-%2").arg(s).arg(p), id5(s));
        }
    }
    db.run(QStringLiteral("UPDATE AAAAAEO SET NodeSum = 3 WHERE SelfID = '00000'"));
    db.run(QStringLiteral("UPDATE AAAAADI SET NodeSum = 9 WHERE SelfID = '00000'"));

    // Wares: every third has stock in store 1 (position 1), every fifth also in store 2.
    int w = 0;
    // w is the global ware number and k the place within the class. Both loops also stop on w,
    // because the rounded-up class size offers more places than there are wares. With no wares the
    // loop is skipped and the ware fields of the result stay empty.
    for (int low = 0; low < lowClasses.size() && w < wares; ++low) {
        const QString parent = lowClasses[low];
        for (int k = 1; k <= perClass && w < wares; ++k) {
            ++w;
            const QString id = parent + id5(k);
            const QString name = fixtureWareName(w);
            const QString barcode = QStringLiteral("69%1").arg(w, 11, 10, QLatin1Char('0'));
            const int service = w == 2 ? 1 : 0;
            const int combo = w == 3 ? 1 : 0;
            // Prices cycle from 1 to 97. Ware 1 gets 2, so its retail price is 2.4 and its
            // PrepPrice1 is 2.2.
            const double price = 1.0 + w % 97;
            ware.run(id, parent, k, ++index, QStringLiteral("W%1").arg(w, 6, 10, QLatin1Char('0')), name, name.left(2),
                     fixtureWarePinyin(w), QStringLiteral("%1ml").arg(250 * (1 + w % 4)), QStringLiteral("T%1").arg(w % 10),
                     QStringLiteral("品牌%1").arg(w % 7), kAreas[w % 4], barcode, service, combo, price * 1.2, price * 1.1, price,
                     price);
            if (w % 10 == 1)
                unit.run(id, QStringLiteral("79%1").arg(w, 11, 10, QLatin1Char('0')));
            // Wares 1, 4, 7 and so on get a lot. The quantity lies between 10 and 59, and SumTo is
            // quantity times price, for ware 1 11 * 2 = 22.
            if (w % 3 == 1 && !service && !combo) {
                const double q = 10 + w % 50;
                lot.run(id, fx.stores[0], fx.positions[0], QStringLiteral("B%1").arg(w % 5), "2026-01-01", price, q, q * price);
                // Nested in the condition above, so both remainders must be 1: wares 1, 16, 31 and
                // so on. positions[3] is the first position of store 2.
                if (w % 5 == 1)
                    lot.run(id, fx.stores[1], fx.positions[3], "", "", price, 5.0, 5.0 * price);
            }
            if (low == 0)
                fx.waresOfClass << id;
            // Ware 1 meets the conditions for both the further unit and the stock, which makes it
            // the sample ware. wareStock repeats the quantity formula for store 1 and leaves out
            // the 5 pieces in store 2.
            if (w == 1) {
                fx.ware = id;
                fx.wareCode = QStringLiteral("W%1").arg(w, 6, 10, QLatin1Char('0'));
                fx.wareName = name;
                fx.wareBarcode = barcode;
                fx.warePinyin = fixtureWarePinyin(w);
                fx.wareStock = 10 + w % 50;
            }
            if (service)
                fx.serviceWare = id;
            if (combo)
                fx.comboWare = id;
        }
    }
    fx.someClass = lowClasses.first();
    // With fewer than three wares there is no combo ware, and no part row is written.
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
            // b restarts in each class while n counts on, so client 1 of class 2 has the code
            // KH201 but the name 客户11. clientPhone below is this telephone pattern for n = 1.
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

// Works out the file path from the server's configuration and account set, then builds through a
// separate connection.
PickerFixture buildWareTree(TestServer& server, int wares)
{
    return buildPickerFixture(tarvo::accountsets::filePath(server.config(), server.accountSet()), wares);
}

} // namespace testkit
