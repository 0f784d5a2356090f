// The balances tree on random account sets against its definition: every partner's figures are the
// SUM of its balance rows of the companies in scope, grouped by partner, and every class the
// rounded sum of the partners under it. The sets mix partners with no row, one row and rows of
// several companies (a head office, its branch and a second company), few or most partners in
// several, deleted partners, a class with a stray row of its own and a row of no partner; each
// company scope is compared row by row and figure by figure.
#include "CompanyScope.h"
#include "PartnerFigures.h"
#include "Packet.h"
#include "QueryTree.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <gtest/gtest.h>
#include <random>

using namespace tarvo;
using namespace tarvo::engine;

namespace {

const QStringList kFigures = {QStringLiteral("ReceiveSumTo"),     QStringLiteral("PayableSumTo"),       QStringLiteral("PreReceiveSumTo"),
                              QStringLiteral("PrePayableSumTo"),  QStringLiteral("InitReceiveSumTo"),   QStringLiteral("InitPayableSumTo"),
                              QStringLiteral("InitPreReceiveSumTo"), QStringLiteral("InitPrePayableSumTo")};

struct TreeRow
{
    QString id;
    QList<double> figures;
};

QList<TreeRow> rowsOf(RowStream& stream)
{
    stream.stepTo(-1);
    const wire::PacketData p = wire::decodePacket(stream.packet(0, stream.rows()));
    const int cols = int(p.fields.size());
    QList<int> at;
    for (const QString& f : kFigures)
        for (int c = 0; c < cols; ++c)
            if (p.fields[c].name.compare(f, Qt::CaseInsensitive) == 0)
                at << c;
    EXPECT_EQ(at.size(), kFigures.size());
    QList<TreeRow> out;
    for (int r = 0; r < p.rowCount; ++r) {
        TreeRow row{p.cell(size_t(r) * cols).toString(), {}};
        for (int c : at)
            row.figures << p.cell(size_t(r) * cols + c).toDouble();
        out << row;
    }
    return out;
}

class ClientBalancesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.open(server.databaseFile(), false);
        tsql::installFunctions(db.handle());
    }

    // Classes one to three levels deep with partners under them and at the top; every `every`-th
    // partner with rows of two or three companies, the others with none or one; amounts of up to
    // four decimals (some on a half cent, some large), a few partners deleted.
    void buildRandomSet(unsigned seed, int every)
    {
        std::mt19937 gen(seed);
        auto pick = [&gen](int n) { return int(gen() % unsigned(n)); };
        const QStringList companies = {QStringLiteral("00001"), QStringLiteral("0000100001"), QStringLiteral("00002")};
        Transaction t(db);
        int index = 0, leaves = 0;
        auto partner = [&](const QString& id, const QString& parent, int children, bool deleted) {
            db.run(QStringLiteral("INSERT INTO AAAAABY (SelfID, ParentID, NodeSum, Deleted, CodeName, LongName, IndexID) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {id, parent, children, deleted ? 1 : 0, QStringLiteral("C") + id, QStringLiteral("单位") + id, ++index});
        };
        auto amount = [&]() -> double {
            switch (pick(6)) {
            case 0: return 0;
            case 1: return (pick(2000001) - 1000000) / 100.0 + 0.005;                  // on a half cent
            case 2: return (pick(2000000001) - 1000000000) / 10000.0 * 1000;           // large
            default: return (pick(20000001) - 10000000) / 10000.0;                     // four decimals
            }
        };
        auto balances = [&](const QString& id) {
            const int rows = ++leaves % every == 0 ? 2 + pick(2) : pick(2);
            QStringList taken = companies;
            for (int r = 0; r < rows && !taken.isEmpty(); ++r) {
                QVariantList v{id, taken.takeAt(pick(int(taken.size())))};
                for (int f = 0; f < kFigures.size(); ++f)
                    v << amount();
                db.run(QStringLiteral("INSERT INTO AAAAABW (ClientID, CompanyID, %1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                           .arg(kFigures.join(QStringLiteral(", "))),
                       v);
            }
        };
        for (int top = 1; top <= 6; ++top) {
            const QString id = QStringLiteral("%1").arg(top, 5, 10, QLatin1Char('0'));
            if (top % 2) {
                partner(id, QStringLiteral("00000"), 0, top == 5);
                balances(id);
                continue;
            }
            // A class: sub-classes and partners under it.
            const int children = 3 + pick(4);
            partner(id, QStringLiteral("00000"), children, false);
            for (int c = 1; c <= children; ++c) {
                const QString child = id + QStringLiteral("%1").arg(c, 5, 10, QLatin1Char('0'));
                if (c == 1) {
                    const int leaves = 2 + pick(3);
                    partner(child, id, leaves, false);
                    for (int l = 1; l <= leaves; ++l) {
                        const QString leaf = child + QStringLiteral("%1").arg(l, 5, 10, QLatin1Char('0'));
                        partner(leaf, child, 0, pick(8) == 0);
                        balances(leaf);
                    }
                    continue;
                }
                partner(child, id, 0, pick(8) == 0);
                balances(child);
            }
        }
        // A class's own stray row and a row of no partner count nowhere.
        db.run(QStringLiteral("INSERT INTO AAAAABW (ClientID, CompanyID, ReceiveSumTo) VALUES ('00002', '00001', 999), ('09999', '00001', 77)"));
        t.commit();
    }

    // The definition: the rows of each partner in scope grouped and summed.
    QList<TreeRow> grouped(const QString& company)
    {
        QueryTreeSpec spec;
        spec.table = QStringLiteral("AAAAABY");
        spec.rows = TreeRows::Subtree;
        spec.figureColumns = kFigures;
        QStringList sums;
        for (const QString& f : kFigures)
            sums << QStringLiteral("SUM(%1) AS %1").arg(f);
        QVariantList binds;
        const QString scope = companyCondition(QStringLiteral("CompanyID"), company, binds);
        spec.leafFigures = SqlText{QStringLiteral("SELECT ClientID AS SelfID, %1 FROM AAAAABW WHERE 1%2 GROUP BY ClientID")
                                .arg(sums.join(QStringLiteral(", ")), scope),
                                   binds};
        for (int i = 0; i < kFigures.size(); ++i)
            spec.figureDecimals << 2;
        auto stream = streamQueryTree(db, spec);
        return rowsOf(*stream);
    }

    testkit::TestServer server;
    Db db;
};

} // namespace

TEST_F(ClientBalancesTest, EveryPartnerAndClassAsTheGroupedSumsOfItsRowsGiveThem)
{
    // Sets where a few partners and where most have rows of several companies.
    const struct
    {
        unsigned seed;
        int every;
        bool mostInSeveral;
    } sets[] = {{7, 10, false}, {1234, 8, false}, {99991, 2, true}, {31337, 1, true}};
    for (const auto& k : sets) {
        SCOPED_TRACE(k.seed);
        db.exec(QStringLiteral("DELETE FROM AAAAABW; DELETE FROM AAAAABY WHERE SelfID <> '00000';"));
        buildRandomSet(k.seed, k.every);
        // Over all companies the set is what it stands for; one company alone has one row a partner.
        const QVariantList shares =
            db.rows(QStringLiteral("SELECT COUNT(*), SUM(N > 1) FROM (SELECT COUNT(*) AS N FROM AAAAABW GROUP BY ClientID)")).value(0);
        ASSERT_GT(shares.value(1).toInt(), 0);
        EXPECT_EQ(shares.value(1).toInt() * 4 > shares.value(0).toInt(), k.mostInSeveral) << shares.value(1).toInt() << "/" << shares.value(0).toInt();
        ASSERT_FALSE(db.scalar(QStringLiteral("SELECT 1 FROM AAAAABW WHERE CompanyID = '00002' GROUP BY ClientID HAVING COUNT(*) > 1")).isValid());
        for (const QString& company : {QString(), QStringLiteral("00000"), QStringLiteral("00001"), QStringLiteral("0000100001"),
                                       QStringLiteral("00002"), QStringLiteral("00003")}) {
            SCOPED_TRACE(company.toStdString());
            const QList<TreeRow> want = grouped(company);
            int count = -1;
            auto stream = clientBalances(db, company, &count);
            const QList<TreeRow> got = rowsOf(*stream);
            EXPECT_EQ(count, got.size());
            ASSERT_EQ(got.size(), want.size());
            int figured = 0;
            for (int r = 0; r < got.size(); ++r) {
                ASSERT_EQ(got[r].id, want[r].id);
                for (int f = 0; f < kFigures.size(); ++f) {
                    // The same sums in the same order: the same doubles, not merely close ones.
                    EXPECT_EQ(got[r].figures[f], want[r].figures[f]) << got[r].id.toStdString() << " " << kFigures[f].toStdString();
                    figured += got[r].figures[f] != 0;
                }
            }
            if (company != QStringLiteral("00003")) {
                EXPECT_GT(figured, 0);
            }
        }
    }
}
