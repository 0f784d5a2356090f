// A seeded random walk over the off-book stock: opening rows stored, staged and committed and
// removed before the books are opened, the books opened and reopened, tool rows added, scrapped,
// lost and deleted with their journal entries, and off-book bills (139, 140, 231, 232) posted.
// After every step each off-book row is its opening plus the sum of its other moves and equals
// the model's, none is below 0 unless its stock type allows it, each changed a row's log by one
// move, and every tool change has one journal row. Going back to the opening keeps the tool
// store's changes, and a tool row deleted after opening stays deleted when the books are opened
// again.
#include "BillStore.h"
#include "OffBookOpening.h"
#include "OpeningBooks.h"
#include "Rebuild.h"
#include "Posting.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include "ToolStock.h"
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <random>
#include <tuple>

using namespace tarvo;

namespace {

using Key = std::tuple<QString, QString, QString, QString>; // client, ware, stock type, batch

class OffBookFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.open(server.databaseFile(), false);
        tsql::installFunctions(db.handle());
        db.exec(QStringLiteral(R"(
UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER';
INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', 'one'), ('C2', '00000', 'two');
INSERT INTO AAAAAFT (SelfID, ParentID, LongName, CostingMode) VALUES ('W1', '00000', 'one', 0), ('W2', '00000', 'two', 0);
INSERT INTO AAAAADM (SelfID, ParentID, LongName, NEGATIVE) VALUES ('T1', '00000', 'kept', 0), ('T2', '00000', 'loose', 1);
)"));
        who = {QStringLiteral("00000"), QStringLiteral("00001"), QStringLiteral("test:1")};
    }

    engine::OffBookStock::Key key(const Key& k) const
    {
        engine::OffBookStock::Key o;
        o.company = QStringLiteral("00001");
        std::tie(o.client, o.ware, o.stockType, o.blockNumber) = k;
        return o;
    }
    double have(const Key& k)
    {
        return db.scalar(QStringLiteral("SELECT Quantity FROM AAAAAEQ WHERE ClientID = ? AND WareID = ? AND StockType = ? AND "
                                        "BlockNumber = ?"),
                         {std::get<0>(k), std::get<1>(k), std::get<2>(k), std::get<3>(k)})
            .toDouble();
    }
    // Runs one step in a transaction, kept on a result of 0 or more.
    int step(const std::function<int()>& work)
    {
        Transaction tx(db);
        const int r = work();
        if (r >= 0)
            tx.commit();
        return r;
    }
    void checkAgainstModel()
    {
        std::map<Key, double> stored;
        for (const QVariantList& r : db.rows(QStringLiteral("SELECT ClientID, WareID, StockType, BlockNumber, Quantity FROM AAAAAEQ")))
            stored[{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString()}] = r.value(4).toDouble();
        std::map<Key, double> expected;
        for (const auto& [k, q] : current)
            if (q != 0 || stored.count(k))
                expected[k] = q;
        for (auto& [k, q] : stored)
            if (!expected.count(k) && q == 0)
                expected[k] = 0;
        EXPECT_EQ(stored, expected);
        std::map<Key, double> opened;
        for (const QVariantList& r : db.rows(QStringLiteral("SELECT ClientID, WareID, StockType, BlockNumber, SUM(Quantity) FROM "
                                                            "tv_offbook_opening GROUP BY 1, 2, 3, 4 HAVING abs(SUM(Quantity)) > 1e-9")))
            opened[{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString()}] = r.value(4).toDouble();
        EXPECT_EQ(opened, opening);
        auto count = [&](const char* sql) { return db.scalar(QString::fromUtf8(sql)).toInt(); };
        // Each row is the sum of its log; after opening, its opening moves are its opening row.
        EXPECT_EQ(count("SELECT COUNT(*) FROM AAAAAEQ S WHERE abs(S.Quantity - (SELECT COALESCE(SUM(M.Quantity), 0) FROM "
                        "tv_offbook_move M WHERE M.IndexID = S.IndexID)) > 1e-9"),
                  0);
        if (open) {
            // (A row a tool delete took away and a later add opened again starts without its opening.)
            EXPECT_EQ(count("SELECT COUNT(*) FROM AAAAAEQ S WHERE EXISTS (SELECT 1 FROM tv_offbook_move M WHERE M.IndexID = "
                            "S.IndexID AND M.Source = 'opening') AND abs((SELECT COALESCE(SUM(M.Quantity), 0) FROM tv_offbook_move M "
                            "WHERE M.IndexID = S.IndexID AND M.Source = 'opening') - (SELECT COALESCE(SUM(O.Quantity), 0) FROM "
                            "tv_offbook_opening O WHERE O.CompanyID = S.CompanyID AND O.ClientID = S.ClientID AND O.WareID = "
                            "S.WareID AND O.StockType = S.StockType AND O.BlockNumber = S.BlockNumber AND O.ProduceDate = "
                            "S.ProduceDate)) > 1e-9"),
                      0);
        }
        // (Back at the opening, a tool row holds only what the tool store changed since its opening.)
        if (open)
            EXPECT_EQ(count("SELECT COUNT(*) FROM AAAAAEQ S JOIN AAAAADM T ON T.SelfID = S.StockType WHERE T.NEGATIVE = 0 AND "
                            "S.Quantity < -1e-9"),
                      0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM tv_tool_journal"), toolChanges);
    }

    testkit::TestServer server;
    Db db;
    engine::BillActor who;
    bool open = false;
    std::map<Key, double> opening, current;
    // The openings the last opening of the books copied into rows that still hold them, and the
    // keys whose opening a tool delete took away for good.
    std::map<Key, double> applied;
    std::set<Key> gone;
    int toolChanges = 0;
};

class OffBookProperty : public OffBookFixture, public ::testing::WithParamInterface<unsigned>
{
};

TEST_P(OffBookProperty, EveryRowIsItsOpeningAndItsMoves)
{
    std::mt19937 rng(GetParam());
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const QStringList clients{QStringLiteral("C1"), QStringLiteral("C2")}, wares{QStringLiteral("W1"), QStringLiteral("W2")};
    const QStringList types{QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("00002")};
    const QString session = QStringLiteral("test:1");
    int posted = 0, committed = 0, opened = 0, reopened = 0;
    for (int n = 0; n < 400; ++n) {
        SCOPED_TRACE(n);
        Key k{clients[pick(2)], wares[pick(2)], types[pick(3)], QStringLiteral("B%1").arg(pick(2))};
        const bool loose = std::get<2>(k) == QLatin1String("T2");
        const double q = double(pick(9) - 2);
        // The books opened at step 60, back to the opening at 62 (nothing has happened since),
        // opened at 70 for tool changes only, back to the opening at 100 (the tool changes stay),
        // opened for good at 140; an attempt to go back at 300, after bills. While the books are
        // not opened only opening rows change.
        int what = pick(20);
        if (n == 60 || n == 62 || n == 70 || n == 100 || n == 140 || n == 300)
            what = 0;
        else if (what == 0 || n == 61 || (!open && what >= 8))
            what = 1 + pick(7);
        else if (n < 140 && what >= 14)
            what = 8 + pick(6);
        // Lowering a tool row's opening below what the tool store has taken from it since is the
        // opener's to refuse, not this walk's: with tool changes kept, openings of other types change.
        const bool toolsKept = !open && toolChanges > 0;
        if (n == 59) {
            // Every tool row has an opening before the books are first opened.
            for (const QString& c : clients)
                for (const QString& w : wares)
                    for (const QString& b : {QStringLiteral("B0"), QStringLiteral("B1")}) {
                        const Key t{c, w, QStringLiteral("00002"), b};
                        ASSERT_EQ(step([&] { return engine::saveOffBookOpeningRow(db, key(t), c, session, 3, 0); }), 0);
                        opening[t] += 3;
                    }
        } else if (what == 0) {
            // The books opened, or back to the opening when no bill is posted yet.
            if (!open) {
                ASSERT_EQ(step([&] { return engine::openBooks(db, QStringLiteral("00001"), QStringLiteral("2026-01-01")); }), 0);
                open = true;
                ++opened;
                for (const auto& [ok, oq] : opening)
                    if (!gone.count(ok)) {
                        current[ok] += oq;
                        applied[ok] = oq;
                    }
            } else {
                // Posted bills keep the books open.
                const int r = step([&] { return engine::reopenOpening(db); });
                ASSERT_EQ(r, posted == 0 ? 0 : -3);
                if (r == 0) {
                    open = false;
                    ++reopened;
                    for (const auto& [ok, oq] : applied)
                        current[ok] -= oq;
                    applied.clear();
                }
            }
        } else if (what < 8) {
            // An opening row: stored under its client, removed, or a client's grid of up to three
            // rows staged and committed.
            if (toolsKept && std::get<2>(k) == QLatin1String("00002"))
                std::get<2>(k) = QStringLiteral("T1");
            if (toolsKept && what >= 5)
                what = 1;
            if (what < 3) {
                const int r = step([&] { return engine::saveOffBookOpeningRow(db, key(k), std::get<0>(k), session, q, 0); });
                const bool ok = !open && q != 0 && (q > 0 || loose);
                EXPECT_EQ(r >= 0, ok) << r;
                if (ok)
                    opening[k] += q;
            } else if (what < 5) {
                const int r = step([&] { return engine::deleteOffBookOpeningRow(db, key(k)); });
                EXPECT_EQ(r >= 0, !open);
                if (!open)
                    opening.erase(k);
            } else {
                const QString client = std::get<0>(k), mark = QString::number(n);
                std::map<Key, double> grid;
                const int r = step([&] {
                    for (int i = 0, rows = 1 + pick(3); i < rows; ++i) {
                        const Key g{client, wares[pick(2)], types[pick(2)], QStringLiteral("B%1").arg(pick(2))};
                        const double gq = double(1 + pick(5));
                        if (const int c = engine::saveOffBookOpeningRow(db, key(g), mark, session, gq, 0))
                            return c;
                        grid[g] += gq;
                    }
                    return engine::commitOffBookOpeningRows(db, QStringLiteral("00001"), client, session, mark);
                });
                EXPECT_EQ(r >= 0, !open) << r;
                if (r >= 0) {
                    ++committed;
                    for (auto it = opening.begin(); it != opening.end();)
                        it = std::get<0>(it->first) == client ? opening.erase(it) : std::next(it);
                    for (const auto& [g, gq] : grid)
                        opening[g] += gq;
                }
            }
        } else if (what < 14) {
            // A tool row of the tools stock type: added, scrapped or lost in part, or deleted, each
            // with its journal entry in one transaction.
            Key t = k;
            std::get<2>(t) = QStringLiteral("00002");
            const double before = have(t);
            const int op = 1 + pick(4);
            const int r = step([&] {
                int c = 0;
                if (op == 1)
                    c = engine::addToolStock(db, key(t), q, 0, QStringLiteral("2026-02-01"));
                else if (op == 2)
                    c = engine::deleteToolStock(db, key(t), QStringLiteral("2026-02-01"));
                else
                    c = engine::setToolStockQuantity(db, key(t), before - q, QStringLiteral("2026-02-01"));
                if (c < 0)
                    return c;
                engine::ToolJournalEntry e;
                e.operation = op;
                e.company = QStringLiteral("00001");
                e.ware = std::get<1>(t);
                e.stockType = QStringLiteral("00002");
                e.quantity = op == 1 ? q : -q;
                return engine::saveToolJournal(db, e);
            });
            if (!open) {
                EXPECT_EQ(r, engine::kToolBooksNotOpen);
            } else if (r >= 0) {
                ++toolChanges;
                if (op == 1) {
                    current[t] += q;
                } else if (op == 2) {
                    current.erase(t);
                    if (applied.erase(t))
                        gone.insert(t);
                } else
                    current[t] = before - q;
            }
        } else if (open) {
            // An off-book bill into or out of the stock type's rows of the client.
            static const int kTypes[] = {139, 140, 231, 232};
            const int type = kTypes[pick(4)];
            const double bq = double(1 + pick(4));
            const qint64 id = engine::nextBillId(db);
            db.run(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, StockID, CompanyID) VALUES "
                                  "(?, ?, 1, '2026-02-02', ?, ?, '00001')"),
                   {id, type, std::get<0>(k), std::get<2>(k)});
            db.run(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, WareID, Quantity, BlockNumber, Orientation) "
                                  "VALUES (?, ?, ?, ?, ?, ?, 1001)"),
                   {engine::nextDetailId(db), id, type, std::get<1>(k), bq, std::get<3>(k)});
            const double before = have(k);
            int code = 0;
            {
                Transaction tx(db);
                code = engine::postBill(db, who, id, 0).code;
                if (code == 0)
                    tx.commit();
            }
            const bool in = type == 139 || type == 232;
            const bool may = in || before - bq > -1e-9 || loose;
            EXPECT_EQ(code == 0, may) << type << " " << code;
            if (code == 0) {
                ++posted;
                current[k] += in ? bq : -bq;
            }
        }
        for (auto it = current.begin(); it != current.end();)
            it = (it->second == 0 && !db.scalar(QStringLiteral("SELECT 1 FROM AAAAAEQ WHERE ClientID = ? AND WareID = ? AND StockType = ? "
                                                                "AND BlockNumber = ?"),
                                                 {std::get<0>(it->first), std::get<1>(it->first), std::get<2>(it->first),
                                                  std::get<3>(it->first)})
                                          .isValid())
                     ? current.erase(it)
                     : std::next(it);
        for (auto it = opening.begin(); it != opening.end();)
            it = it->second == 0 ? opening.erase(it) : std::next(it);
        checkAgainstModel();
        if (HasFailure())
            return;
    }
    EXPECT_GT(opened, 2);
    EXPECT_EQ(reopened, 2);
    EXPECT_FALSE(gone.empty());
    EXPECT_GT(committed, 5);
    EXPECT_GT(toolChanges, 10);
    EXPECT_GT(posted, 5);
}

INSTANTIATE_TEST_SUITE_P(Seeds, OffBookProperty, ::testing::Values(69u, 6901u, 20261219u));

// Tool rows changed after the books were opened, the books then taken back to the opening (or
// rebuilt) and opened again: the tool store's changes stand, a deleted row stays deleted, and a
// row that never held an opening leaves nothing behind that would keep a later opening out.
TEST_F(OffBookFixture, ToolChangesOutliveGoingBackToTheOpening)
{
    const QString tools = QStringLiteral("00002"), session = QStringLiteral("test:1");
    struct Case
    {
        const char* what;
        const char* batch;
        double opening;        // entered before the first opening (0: none)
        double scrapTo;        // after opening: the row set to this (-1: left)
        bool deleted;          // after opening (and the scrap): deleted
        double addedAfter;     // then added again (0: not)
        double openingLater;   // entered while back at the opening (0: none)
        double expected;       // after opening again
        bool stands;           // a row stands then
    };
    const Case cases[] = {
        {"untouched opening", "A", 5, -1, false, 0, 0, 5, true},
        {"scrapped in part", "B", 5, 3, false, 0, 0, 3, true},
        {"deleted", "C", 5, -1, true, 0, 0, 0, false},
        {"scrapped, then deleted", "D", 5, 2, true, 0, 0, 0, false},
        {"deleted, then added again", "E", 5, -1, true, 4, 0, 4, true},
        {"added after opening and deleted, opening entered later", "F", 0, -1, false, 0, 7, 7, true},
        {"a deleted opening row edited while back at the opening", "G", 5, -1, true, 0, 2, 0, false},
    };
    auto keyOf = [&](const Case& c) { return key({QStringLiteral("C1"), QStringLiteral("W1"), tools, QString::fromLatin1(c.batch)}); };
    for (const Case& c : cases)
        if (c.opening != 0)
            ASSERT_EQ(step([&] { return engine::saveOffBookOpeningRow(db, keyOf(c), QStringLiteral("C1"), session, c.opening, 0); }), 0)
                << c.what;
    for (const bool rebuild : {false, true}) {
        SCOPED_TRACE(rebuild ? "rebuilt" : "back to the opening and opened again");
        if (rebuild) {
            // Rebuilt with the openings kept: back to the opening and opened again in one go.
            ASSERT_EQ(step([&] { return engine::systemRebuild(db, QStringLiteral("00001"), engine::RebuildOptions{}); }), 0);
        } else {
            ASSERT_EQ(step([&] { return engine::openBooks(db, QStringLiteral("00001"), QStringLiteral("2026-01-01")); }), 0);
            for (const Case& c : cases) {
                SCOPED_TRACE(c.what);
                const QString day = QStringLiteral("2026-02-01");
                // A tool of its own after opening, deleted again.
                if (c.opening == 0) {
                    ASSERT_EQ(step([&] { return engine::addToolStock(db, keyOf(c), 2, 0, day); }), 0);
                    ASSERT_EQ(step([&] { return engine::deleteToolStock(db, keyOf(c), day); }), 0);
                }
                if (c.scrapTo >= 0)
                    ASSERT_EQ(step([&] { return engine::setToolStockQuantity(db, keyOf(c), c.scrapTo, day); }), 0);
                if (c.deleted)
                    ASSERT_EQ(step([&] { return engine::deleteToolStock(db, keyOf(c), day); }), 0);
                if (c.addedAfter != 0)
                    ASSERT_EQ(step([&] { return engine::addToolStock(db, keyOf(c), c.addedAfter, 0, day); }), 0);
            }
            ASSERT_EQ(step([&] { return engine::reopenOpening(db); }), 0);
            for (const Case& c : cases)
                if (c.openingLater != 0) {
                    ASSERT_GE(step([&] { return engine::deleteOffBookOpeningRow(db, keyOf(c)); }), 0) << c.what;
                    ASSERT_EQ(step([&] {
                                  return engine::saveOffBookOpeningRow(db, keyOf(c), QStringLiteral("C1"), session, c.openingLater, 0);
                              }),
                              0)
                        << c.what;
                }
            ASSERT_EQ(step([&] { return engine::openBooks(db, QStringLiteral("00001"), QStringLiteral("2026-01-01")); }), 0);
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const Key k{QStringLiteral("C1"), QStringLiteral("W1"), tools, QString::fromLatin1(c.batch)};
            EXPECT_EQ(db.scalar(QStringLiteral("SELECT 1 FROM AAAAAEQ WHERE ClientID = 'C1' AND WareID = 'W1' AND StockType = ? AND "
                                               "BlockNumber = ?"),
                                {tools, QString::fromLatin1(c.batch)})
                          .isValid(),
                      c.stands);
            EXPECT_DOUBLE_EQ(have(k), c.expected);
        }
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAEQ S WHERE abs(S.Quantity - (SELECT COALESCE(SUM(M.Quantity), 0) "
                                           "FROM tv_offbook_move M WHERE M.IndexID = S.IndexID)) > 1e-9"))
                      .toInt(),
                  0);
    }
}

} // namespace
