// The average-cost recalculation and the two year ends beside the first, through a real server.
// Seeded random purchases, returns and sales (with money rows) are posted, one of them back-dated,
// and stored costs, lines and lots are damaged; the recalculation then gives exactly what posting
// the same bills afresh in date order gives on a second server, and the stock, ledger and partner
// invariants hold; reversal copies are booked again right after their originals and card
// receipts keep their lines. It keeps the month closes, refuses a ware on another costing method (-139) and
// a clerk without its right. The year end to a date carries what lies before it into the openings
// and keeps the later bills; the year end that keeps the bills turns the month marks into a closed
// year whose balances it keeps; both year ends that clear bills leave open orders with what those
// bills delivered.
#include "helper_admin.h"
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace admintest;
using testkit::RawClient;
using testkit::TestServer;

namespace {

const char* kFixture = R"(
INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', 'partner one'), ('C2', '00000', 'partner two');
INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', 'store one'), ('K2', '00000', 'store two');
INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', 'clerk');
INSERT INTO AAAAAFT (SelfID, ParentID, LongName, CostingMode) VALUES ('W0', '00000', 'nail', 0), ('W1', '00000', 'screw', 0);
INSERT INTO AAAAAFB (CompanyID, WareID, StockID, Price, Quantity, SumTo) VALUES ('00001', 'W0', 'K1', 2, 5, 10);
UPDATE AAAAAAC SET SumTo00 = 10 WHERE SelfID = '0000100001';
INSERT INTO AAAAAAA (CompanyID, AccountID, SumTo00) VALUES ('00001', '0000100001', 10);
INSERT INTO AAAAABW (ClientID, CompanyID, InitReceiveSumTo) VALUES ('C1', '00001', 7);
UPDATE AAAAABY SET ReceiveSumTo = 7 WHERE SelfID = 'C1';
INSERT INTO AAAAACZ (MemberTypeID, MemberTypeName, Discount, AutoDiscount, IsSaveCard, SetPerMoney, SetIntegral, PriceField)
  VALUES (1, 'gold', 90, 1, 1, 10, 1, 'MemberPrice2');
)";

struct Bill
{
    qint64 id;
    int type;
    QString date, ware, store, client;
    double quantity, amount, paid;
    qint64 order = 0, orderRow = 0; // the sale order row the bill delivers
};

// Bills in date order whose issues never exceed the stock: purchases at varying prices, purchase
// returns and sales, some paid in part.
QList<Bill> randomBills(quint32 seed, int count)
{
    QRandomGenerator rng(seed);
    QHash<QString, double> stock{{QStringLiteral("W0K1"), 5}};
    QList<Bill> bills;
    for (int i = 0; i < count; ++i) {
        Bill b;
        b.id = 1000 + 10 * i;
        b.date = QDate(2024, 1, 2).addDays(i * 300 / count).toString(Qt::ISODate);
        b.ware = rng.bounded(2) ? QStringLiteral("W1") : QStringLiteral("W0");
        b.store = rng.bounded(2) ? QStringLiteral("K2") : QStringLiteral("K1");
        b.client = rng.bounded(2) ? QStringLiteral("C2") : QStringLiteral("C1");
        double& have = stock[b.ware + b.store];
        const int pick = rng.bounded(10);
        if (have < 1 || pick < 5) {
            b.type = 112;
            b.quantity = 1 + rng.bounded(9);
            b.amount = b.quantity * (5 + rng.bounded(700) / 100.0);
            have += b.quantity;
        } else {
            b.type = pick < 7 ? 113 : 115;
            b.quantity = 1 + rng.bounded(int(have));
            b.amount = b.quantity * (6 + rng.bounded(900) / 100.0);
            have -= b.quantity;
        }
        b.amount = std::round(b.amount * 100) / 100;
        b.paid = rng.bounded(3) == 0 ? std::round(b.amount * 50) / 100 : 0;
        bills << b;
    }
    return bills;
}

class Books
{
public:
    Books()
    {
        server.sql(QString::fromUtf8(kFixture));
        c.openSet(server.accountSet());
        // As the opening dialog does: the openings' difference booked as capital, then the books opened.
        EXPECT_EQ(c.result(disp::SettleOpeningCapital, {kAdmin, kCompany, -9}), 0);
        EXPECT_EQ(c.result(disp::OpenBooks, {kAdmin, kCompany, 2024, QStringLiteral("2024-01-01"), 1, -9}), 0);
    }
    int post(const Bill& b)
    {
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, PersonID, StockID, CompanyID) "
                                  "VALUES (%1, %2, 1, '%3', '%4', 'E1', '%5', '00001');"
                                  "INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, WareID, Quantity, TaxSumTo, SumTo, Orientation, "
                                  "OrderBillType, OrderMasterID, OrderDetailID) VALUES (%6, %1, %2, '%7', %8, %9, %9, 1001, %10, %11, %12)")
                       .arg(b.id)
                       .arg(b.type)
                       .arg(b.date, b.client, b.store)
                       .arg(b.id + 1)
                       .arg(b.ware)
                       .arg(b.quantity)
                       .arg(b.amount)
                       .arg(b.order ? 114 : 0)
                       .arg(b.order)
                       .arg(b.orderRow));
        if (b.paid > 0)
            server.sql(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, AccountID, SumTo, Orientation) "
                                      "VALUES (%1, %2, %3, '0000100003', %4, 1010)")
                           .arg(b.id + 2)
                           .arg(b.id)
                           .arg(b.type)
                           .arg(b.paid));
        return c.call(disp::PostSavedBill, {kAdmin, kCompany, QStringLiteral("MV"), b.id, b.type, 0, 0, -9, QString(), QString(),
                                            QString(), QString()})
            .answer.args.value(args::PostSavedBill::Result)
            .toInt();
    }
    // Reverses a posted bill, or undoes a reversal copy: the copy's id (0 for an undo).
    qint64 reverse(qint64 id)
    {
        const auto r = c.call(disp::RedReverseBill, {kAdmin, kCompany, id, QString(), QString(), QString(), QString(), -9}).answer.args;
        EXPECT_EQ(r.value(7).toInt(), 0) << id;
        return server.scalar(QStringLiteral("SELECT RedBillID FROM AAAAABG WHERE BillID = %1").arg(id)).toLongLong();
    }
    // A member card for C1 topped up: the server posts a card receipt (type 171) of lines only.
    int topUp(double amount)
    {
        namespace A = args::SaveMemberCard;
        QVariantList a(A::Count, QString());
        a[A::OperatorID] = kAdmin;
        a[A::CompanyID] = kCompany;
        a[A::Mode] = QStringLiteral("A");
        a[A::CardID] = 0;
        a[A::CardNo] = QStringLiteral("N1");
        a[A::MemberTypeID] = 1;
        a[A::ClientID] = QStringLiteral("C1");
        a[A::Password] = QStringLiteral("123456");
        a[A::Discount] = 0;
        a[A::LimitOverdrawMoney] = 0;
        a[A::CardState] = 0;
        a[A::CarID] = 0;
        a[A::Result] = -9;
        const qint64 card = c.call(disp::SaveMemberCard, a).answer.args.value(A::Result).toLongLong();
        EXPECT_GT(card, 0);
        return c.call(disp::ChangeStoredValue, {kAdmin, kCompany, card, amount, 1, 0, QString(), 0.0, 0, -9}).answer.args.value(9).toInt();
    }
    int recalculate(const QString& date = QString(), int drafts = -1)
    {
        return c.result(disp::YearEndToDate, {kAdmin, kCompany, drafts, 1, date, -9});
    }
    // What the books say: lots, posted rows' costs, lines, balances; ids of generated lines left
    // out, a reversal copy named by its original (copies are numbered when they are made).
    QString figures() const
    {
        QString sql = QStringLiteral(
                "SELECT (SELECT group_concat(x, ';') FROM (SELECT WareID || StockID || ':' || ROUND(Quantity, 6) || '/' || ROUND(SumTo, 2) "
                "|| '@' || ROUND(Price, 4) AS x FROM AAAAAEY ORDER BY 1)) || '|' || (SELECT group_concat(x, ';') FROM (SELECT $X || ':' "
                "|| ROUND(CostSumTo, 2) || '/' || Quantity AS x FROM AAAACAX X ORDER BY 1)) || '|' || (SELECT group_concat(x, ';') FROM "
                "(SELECT $X || AccountID || ClientID || WareID || '=' || ROUND(SumTo, 2) || 'o' || Orientation AS x FROM AAAAAAN X "
                "ORDER BY 1)) || '|' || (SELECT group_concat(x, ';') FROM (SELECT CompanyID || AccountID || '=' || ROUND(SumTo, 2) || '/' "
                "|| ROUND(SumTo00, 2) AS x FROM AAAAAAA ORDER BY 1)) || '|' || (SELECT group_concat(x, ';') FROM (SELECT ClientID || '=' "
                "|| ROUND(ReceiveSumTo, 2) || '/' || ROUND(PayableSumTo, 2) AS x FROM AAAAABW ORDER BY 1))");
        sql.replace(QStringLiteral("$X"), QStringLiteral("COALESCE((SELECT CASE WHEN B.Abolish = 'T' THEN 'r' || B.RedOfBillID ELSE "
                                                         "B.BillID END FROM AAAAABG B WHERE B.BillID = X.BillID), X.BillID)"));
        return server.scalar(sql).toString();
    }
    // The stock, ledger and partner invariants: the number of violations of each, joined.
    QString violations() const
    {
        const char* checks[] = {
            // Lots = openings + movements, per ware and store.
            "SELECT COUNT(*) FROM (SELECT WareID, StockID, SUM(q) q, SUM(v) v FROM (SELECT WareID, StockID, Quantity q, SumTo v FROM "
            "AAAAAEY UNION ALL SELECT WareID, StockID, -Quantity, -SumTo FROM AAAAAFB UNION ALL SELECT WareID, StockID, -Quantity, -SumTo "
            "FROM tv_stock_move) GROUP BY WareID, StockID) WHERE abs(q) > 1e-6 OR abs(v) > 1e-6",
            // No empty lot holding value; one price per pool.
            "SELECT COUNT(*) FROM AAAAAEY WHERE abs(Quantity) < 1e-9 AND abs(SumTo) > 1e-6",
            "SELECT COUNT(*) FROM (SELECT WareID, StockID FROM AAAAAEY GROUP BY WareID, StockID HAVING MAX(Price) - MIN(Price) > 1e-6)",
            // The stock account is the stock's value.
            "SELECT abs((SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAAA WHERE AccountID = '0000100001') - (SELECT COALESCE(SUM(SumTo), 0) "
            "FROM AAAAAEY)) > 1e-6",
            // Balances = openings + lines.
            "SELECT COUNT(*) FROM AAAAAAA A WHERE abs(SumTo - SumTo00 - (SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAAN L WHERE "
            "L.AccountID = A.AccountID AND L.CompanyID = A.CompanyID)) > 1e-6",
            // Every bill balances.
            "SELECT COUNT(*) FROM (SELECT BillID FROM AAAAAAN GROUP BY BillID HAVING abs(SUM(CASE WHEN substr(AccountID, 1, 5) IN "
            "('00001', '00004', '00006') THEN SumTo ELSE -SumTo END)) > 1e-6)",
            // Partner balances = their openings + the lines of their accounts.
            "SELECT COUNT(*) FROM AAAAABW W WHERE abs(ReceiveSumTo - InitReceiveSumTo - (SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAAN L "
            "WHERE L.AccountID = '0000100005' AND L.ClientID = W.ClientID)) > 1e-6 OR abs(PayableSumTo - InitPayableSumTo - (SELECT "
            "COALESCE(SUM(SumTo), 0) FROM AAAAAAN L WHERE L.AccountID = '0000200001' AND L.ClientID = W.ClientID)) > 1e-6",
            "SELECT COUNT(*) FROM AAAAABY Y WHERE abs(COALESCE(ReceiveSumTo, 0) - (SELECT COALESCE(SUM(ReceiveSumTo), 0) FROM AAAAABW W "
            "WHERE W.ClientID = Y.SelfID)) > 1e-6",
        };
        QStringList out;
        for (const char* sql : checks)
            out << server.scalar(QString::fromLatin1(sql)).toString();
        return out.join(QLatin1Char(','));
    }
    TestServer server;
    RawClient c{server.port()};
};

const QString kSound = QStringLiteral("0,0,0,0,0,0,0,0");

// Damages the second set's lots, booked costs and cost lines and recalculates it, twice: each time
// it has the first set's figures, and the invariants hold.
void expectRepairedLike(Books& damaged, const Books& fresh)
{
    damaged.server.sql(QStringLiteral("UPDATE AAAAAEY SET SumTo = SumTo + 37, Price = 1;"
                                      "UPDATE AAAAABB SET CostSumTo = CostSumTo * 2;"
                                      "UPDATE AAAAAAN SET SumTo = SumTo + 1 WHERE AccountID = '0000400001'"));
    ASSERT_NE(damaged.figures(), fresh.figures());
    EXPECT_EQ(fresh.violations(), kSound);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(damaged.recalculate(), 0);
        EXPECT_EQ(damaged.figures(), fresh.figures());
        EXPECT_EQ(damaged.violations(), kSound);
    }
}

} // namespace

TEST(Recalculation, GivesWhatPostingTheBillsAfreshGivesAndRepairsDamagedCosts)
{
    for (const quint32 seed : {7u, 1234u}) {
        SCOPED_TRACE(seed);
        const QList<Bill> bills = randomBills(seed, 60);
        Books fresh, damaged;
        // A purchase dated first: the second set posts it last, after the sales that followed it.
        const Bill late{990, 112, bills.first().date, QStringLiteral("W0"), QStringLiteral("K1"), QStringLiteral("C1"), 4, 33.0, 0};
        ASSERT_EQ(fresh.post(late), 0);
        for (const Bill& b : bills) {
            ASSERT_EQ(fresh.post(b), 0) << b.id;
            ASSERT_EQ(damaged.post(b), 0) << b.id;
        }
        ASSERT_EQ(damaged.post(late), 0);
        expectRepairedLike(damaged, fresh);
    }
}

TEST(Recalculation, BooksReversalsAgainAsReversingRightAfterPostingDoes)
{
    for (const quint32 seed : {11u, 4242u}) {
        SCOPED_TRACE(seed);
        const QList<Bill> bills = randomBills(seed, 60);
        Books fresh, damaged;
        // A card receipt: lines only, of a type posting does not make; it keeps its lines.
        ASSERT_EQ(fresh.topUp(50), 0);
        ASSERT_EQ(damaged.topUp(50), 0);
        // The first set reverses some issues right after posting them; the second reverses them
        // at the end, after the purchases and sales that followed, and reverses one more and
        // undoes that.
        QList<qint64> reversed;
        qint64 undone = 0;
        for (qsizetype i = 0; i < bills.size(); ++i) {
            const Bill& b = bills[i];
            ASSERT_EQ(fresh.post(b), 0) << b.id;
            ASSERT_EQ(damaged.post(b), 0) << b.id;
            if (b.type == 112)
                continue;
            if (i % 3 == 1) {
                ASSERT_GT(fresh.reverse(b.id), 0);
                reversed.prepend(b.id);
            } else if (undone == 0) {
                undone = b.id;
            }
        }
        ASSERT_GE(reversed.size(), 3);
        for (const qint64 id : reversed)
            ASSERT_GT(damaged.reverse(id), 0);
        ASSERT_EQ(damaged.reverse(damaged.reverse(undone)), 0);
        expectRepairedLike(damaged, fresh);
        // The pairs still undo after the recalculation, and the year end to a date drops them.
        const qint64 copy = damaged.server.scalar(QStringLiteral("SELECT RedBillID FROM AAAAABG WHERE BillID = %1").arg(reversed.first()))
                                .toLongLong();
        EXPECT_EQ(damaged.reverse(copy), 0);
        EXPECT_EQ(damaged.violations(), kSound);
        EXPECT_EQ(damaged.recalculate(QStringLiteral("2024-12-31"), 1), 0);
        EXPECT_EQ(damaged.server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE Draft = 2")).toInt(), 1);
        EXPECT_EQ(damaged.violations(), kSound);
    }
}

TEST(Recalculation, RefusesBillsItCannotBookAgainAndChangesNothing)
{
    Books b;
    for (const Bill& x : randomBills(3, 8))
        ASSERT_EQ(b.post(x), 0);
    const struct
    {
        const char *breakIt, *mendIt;
    } cases[] = {
        // A posted bill of a type posting does not make, with goods rows: its movements cannot be made again.
        {"INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, CompanyID) VALUES (900, 241, 2, '2024-02-01', 'C1', '00001');"
         "INSERT INTO AAAAABB (BillDetailID, BillID, BillType, WareID, StockID, Quantity) VALUES (901, 900, 241, 'W0', 'K1', 1)",
         "DELETE FROM AAAAABB WHERE BillID = 900; DELETE FROM AAAAABG WHERE BillID = 900"},
        // A reversal copy whose original is gone, and an original marked reversed without its copy.
        {"UPDATE AAAAABG SET Abolish = 'T', RedOfBillID = 77 WHERE BillID = 1010", "UPDATE AAAAABG SET Abolish = 'F', RedOfBillID = 0"},
        {"UPDATE AAAAABG SET OldAbolish = 'T', RedBillID = 77 WHERE BillID = 1010", "UPDATE AAAAABG SET OldAbolish = 'F', RedBillID = 0"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.breakIt);
        b.server.sql(QString::fromLatin1(k.breakIt));
        const QByteArray before = b.server.rowsDigest();
        EXPECT_EQ(b.recalculate(), -140);
        EXPECT_EQ(b.server.rowsDigest(), before);
        b.server.sql(QString::fromLatin1(k.mendIt));
    }
    EXPECT_EQ(b.recalculate(), 0);
}

TEST(Recalculation, KeepsMonthClosesAndRefusesOtherCostingAndClerks)
{
    Books b;
    const QList<Bill> bills = randomBills(99, 12);
    for (const Bill& x : bills)
        ASSERT_EQ(b.post(x), 0);
    ASSERT_EQ(b.c.result(disp::MonthClose, {kAdmin, kCompany, QStringLiteral("1月"), bills.last().date, QString(), -9}), 0);
    const QByteArray before = b.server.rowsDigest();
    EXPECT_EQ(b.recalculate(), 0);
    EXPECT_EQ(b.server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAADF WHERE Closed = 1")).toInt(), 1);
    EXPECT_EQ(b.server.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'PERIOD'")).toString(), QStringLiteral("2"));
    Bill early = bills[0];
    early.id = 5000;
    early.type = 112;
    EXPECT_EQ(b.post(early), -12);

    b.server.sql(QStringLiteral("UPDATE AAAAAFT SET CostingMode = 1 WHERE SelfID = 'W1'"));
    const QByteArray fifo = b.server.rowsDigest();
    EXPECT_EQ(b.recalculate(), -139);
    EXPECT_EQ(b.server.rowsDigest(), fifo);
    EXPECT_NE(before, QByteArray());

    b.server.sql(QStringLiteral("UPDATE AAAAAFT SET CostingMode = 0"));
    auto clerk = clerkWith(b.server, rightsWith({525}));
    EXPECT_EQ(clerk->result(disp::YearEndToDate, {kClerk, kCompany, -1, 1, QString(), -9}), -10);
    b.server.sql(QStringLiteral("UPDATE AAAAACV SET \"LIMIT\" = '%1' WHERE PersonID = '%2'").arg(rightsWith({577}), kClerk));
    EXPECT_EQ(clerk->result(disp::YearEndToDate, {kClerk, kCompany, -1, 1, QString(), -9}), 0);
    EXPECT_EQ(clerk->result(disp::YearEndToDate, {kClerk, kCompany, -1, 1, QStringLiteral("2024-06-01"), -9}), -10);
    EXPECT_EQ(clerk->result(disp::YearEndKeepBills, {kClerk, kCompany, -9}), -10);
}

TEST(YearEnd, ToADateCarriesWhatLiesBeforeItIntoTheOpenings)
{
    const QList<Bill> bills = randomBills(31, 40);
    const QString cutoff = QStringLiteral("2024-06-01");
    Books before, all;
    for (const Bill& b : bills) {
        if (b.date < cutoff)
            ASSERT_EQ(before.post(b), 0);
        ASSERT_EQ(all.post(b), 0);
    }
    all.server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft) VALUES (90, 112, 1)"));
    EXPECT_EQ(all.recalculate(QStringLiteral("2024-01-01")), -141);
    EXPECT_EQ(all.recalculate(cutoff, 1), 0);
    // The openings are the figures on the cut-off day; later bills stay posted on them.
    const QString lotsBefore = before.server.scalar(QStringLiteral("SELECT group_concat(x, ';') FROM (SELECT WareID || StockID || ':' || "
                                                                   "ROUND(Quantity, 6) || '/' || ROUND(SumTo, 2) AS x FROM AAAAAEY "
                                                                   "WHERE Quantity <> 0 ORDER BY 1)"))
                                  .toString();
    EXPECT_EQ(all.server.scalar(QStringLiteral("SELECT group_concat(x, ';') FROM (SELECT WareID || StockID || ':' || ROUND(Quantity, 6) "
                                               "|| '/' || ROUND(SumTo, 2) AS x FROM AAAAAFB ORDER BY 1)"))
                  .toString(),
              lotsBefore);
    EXPECT_EQ(all.server.scalar(QStringLiteral("SELECT ROUND(SumTo00, 2) FROM AAAAAAA WHERE AccountID = '0000100005'")).toDouble(),
              before.server.scalar(QStringLiteral("SELECT ROUND(SumTo, 2) FROM AAAAAAA WHERE AccountID = '0000100005'")).toDouble());
    int later = 0;
    for (const Bill& b : bills)
        later += b.date >= cutoff;
    EXPECT_EQ(all.server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE Draft = 2")).toInt(), later);
    EXPECT_EQ(all.server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE Draft = 1")).toInt(), 0);
    EXPECT_EQ(all.server.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'StartDate'")).toString(), cutoff);
    EXPECT_EQ(all.violations(), kSound);
    Bill early = bills[0];
    early.id = 5000;
    early.type = 112;
    EXPECT_EQ(all.post(early), -12);
}

TEST(YearEnd, KeepingTheBillsClosesTheYearAndKeepsItsBalances)
{
    Books b;
    const QList<Bill> bills = randomBills(5, 10);
    for (const Bill& x : bills)
        ASSERT_EQ(b.post(x), 0);
    EXPECT_EQ(b.c.result(disp::YearEndKeepBills, {kAdmin, kCompany, -9}), -24);
    ASSERT_EQ(b.c.result(disp::MonthClose, {kAdmin, kCompany, QStringLiteral("1月"), QStringLiteral("2024-11-30"), QString(), -9}), 0);
    const QString figures = b.figures();
    EXPECT_EQ(b.c.result(disp::YearEndKeepBills, {kAdmin, kCompany, -9}), 0);
    EXPECT_EQ(b.figures(), figures);
    EXPECT_EQ(b.violations(), kSound);
    EXPECT_EQ(b.server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE Draft = 2")).toInt(), bills.size());
    EXPECT_EQ(b.server.scalar(QStringLiteral("SELECT group_concat(Closed || ':' || EndDate) FROM AAAAADF WHERE Closed <> 0")).toString(),
              QStringLiteral("2:2024-11-30"));
    EXPECT_EQ(b.server.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'PERIOD'")).toString(), QStringLiteral("1"));
    EXPECT_EQ(b.server.scalar(QStringLiteral("SELECT ROUND(SumTo, 2) FROM tv_year_balance WHERE AccountID = '0000100001' AND ClientID = ''"))
                  .toDouble(),
              b.server.scalar(QStringLiteral("SELECT ROUND(SumTo, 2) FROM AAAAAAA WHERE AccountID = '0000100001'")).toDouble());
    EXPECT_EQ(b.c.result(disp::UndoMonthClose, {-9}), 0);
    Bill x = bills[0];
    x.id = 7000;
    x.type = 112;
    EXPECT_EQ(b.post(x), -12);
    x.id = 7100;
    x.date = QStringLiteral("2024-12-02");
    EXPECT_EQ(b.post(x), 0);
    EXPECT_EQ(b.c.result(disp::MonthClose, {kAdmin, kCompany, QStringLiteral("12月"), QStringLiteral("2024-12-31"), QString(), -9}), 0);
}

TEST(YearEnd, OpenOrdersKeepWhatTheClearedBillsDelivered)
{
    // Sale orders 50 (ten W0) and 52 (two W0); deliveries before and after 2024-06-01.
    const auto bill = [](qint64 id, int type, const char* date, double quantity, qint64 order = 0, qint64 row = 0) {
        return Bill{id, type, QLatin1String(date), QStringLiteral("W0"), QStringLiteral("K1"), QStringLiteral("C1"), quantity,
                    quantity * 9, 0, order, row};
    };
    const QString delivered = QStringLiteral("SELECT COALESCE((SELECT printf('%g', R.ToQuantity) || '|' || M.OrderOver FROM AAAAAAX R JOIN AAAAABJ M ON "
                                             "M.BillID = R.BillID WHERE R.BillDetailID = %1), 'gone')");
    // Year end type 1 (1215) carries the whole year, type 3 (1330) what lies before its day;
    // either clears the finished orders only when asked.
    for (const int type : {1, 3}) {
        for (const int clear : {1, -1}) {
            SCOPED_TRACE(QStringLiteral("type %1, clear %2").arg(type).arg(clear).toStdString());
            Books b;
            b.server.sql(QStringLiteral(
                "INSERT INTO AAAAABJ (BillID, BillType, Draft, Date, ClientID, StockID, CompanyID) VALUES "
                "(50, 114, 0, '2024-01-02', 'C1', 'K1', '00001'), (52, 114, 0, '2024-01-02', 'C1', 'K1', '00001');"
                "INSERT INTO AAAAAAX (BillDetailID, BillID, BillType, WareID, Quantity, TaxSumTo, Orientation) VALUES "
                "(501, 50, 114, 'W0', 10, 90, 1001), (521, 52, 114, 'W0', 2, 18, 1001)"));
            ASSERT_EQ(b.post(bill(2000, 112, "2024-01-03", 20)), 0);
            ASSERT_EQ(b.post(bill(2010, 115, "2024-02-01", 4, 50, 501)), 0);
            ASSERT_EQ(b.post(bill(2020, 115, "2024-02-02", 2, 52, 521)), 0);
            ASSERT_EQ(b.post(bill(2030, 115, "2024-08-01", 3, 50, 501)), 0);
            ASSERT_EQ(b.server.scalar(delivered.arg(521)).toString(), QStringLiteral("2|1"));
            if (type == 1)
                ASSERT_EQ(b.c.result(disp::YearEndClose, {kAdmin, kCompany, clear, 1, -9}), 0);
            else
                ASSERT_EQ(b.recalculate(QStringLiteral("2024-06-01"), clear), 0);
            EXPECT_EQ(b.server.scalar(delivered.arg(501)).toString(), QStringLiteral("7|0"));
            EXPECT_EQ(b.server.scalar(delivered.arg(521)).toString(), clear == 1 ? QStringLiteral("gone") : QStringLiteral("2|1"));
            // Deliveries go on from what was carried: a later one finishes the order, a reversal
            // gives back what its bill delivered.
            if (type == 3) {
                ASSERT_GT(b.reverse(2030), 0);
                EXPECT_EQ(b.server.scalar(delivered.arg(501)).toString(), QStringLiteral("4|0"));
                ASSERT_EQ(b.post(bill(3000, 115, "2024-09-01", 6, 50, 501)), 0);
            } else {
                ASSERT_EQ(b.post(bill(3000, 115, "2024-09-01", 3, 50, 501)), 0);
            }
            EXPECT_EQ(b.server.scalar(delivered.arg(501)).toString(), QStringLiteral("10|1"));
            EXPECT_EQ(b.violations(), kSound);
        }
    }
}
