// The retail closing on a real server: sealed retail records, stored as the till stores them
// (master, goods rows, the money received and the rounding-off, the seal), merged by
// MergeRetailBills under each merge, date, stock, draw and save mode give the stock, cost,
// income, receivables and receipts that the same sales give entered one by one as sale bills;
// the books' invariants hold after; open, hung-up and copy records are never merged; a short ware
// fails its own group alone and leaves its reason; two closings at once merge each record once; a
// server killed mid-closing leaves each bill whole or unwritten and a second run finishes; another
// company's closing is refused with every table unchanged. The list and the statistics read the
// same records.
#include "Invariants.h"
#include "ServerProcess.h"
#include "AccountSets.h"
#include "Credentials.h"
#include "helper_bills.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

using namespace billtest;
using testkit::RawClient;

namespace {

const char* kFixture = R"(
UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';
INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', 'walk-in'), ('P1', '00000', 'supplier');
INSERT INTO AAAAAEO (SelfID, ParentID, LongName, ForRetail) VALUES ('K1', '00000', 'shop', 1), ('K2', '00000', 'back room', 1),
  ('K3', '00000', 'warehouse', 0);
INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', 'clerk one'), ('E2', '00000', 'clerk two');
INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode) VALUES ('W1', '00000', 'A1', 'average', 0),
  ('W2', '00000', 'A2', 'fifo', 1), ('W3', '00000', 'A3', 'never bought', 0);
)";

const QString kCash = QStringLiteral("0000100003");
const QString kPreferential = QStringLiteral("000040000300006");

struct RecRow
{
    const char* ware;
    double quantity, price, discount;
};
struct Rec
{
    int type;
    const char* date;
    const char* handler;
    const char* store;
    QList<RecRow> rows;
    double rounding = 0;
};

// The day of the tests: three sales and a return on 5-6 March, all at the shop.
const QList<Rec> kDay = {
    {117, "2024-03-05", "E1", "K1", {{"W1", 2, 10, 0.9}, {"W2", 1, 20, 1}}},
    {117, "2024-03-05", "E2", "K1", {{"W1", 1, 10, 0.9}}},
    {118, "2024-03-06", "E1", "K1", {{"W1", 1, 10, 0.9}}},
    {117, "2024-03-06", "E1", "K1", {{"W2", 2, 20, 1}}, 0.5},
};

double net(const RecRow& r) { return std::round(r.quantity * r.price * r.discount * 100) / 100; }
double received(const Rec& r)
{
    double s = 0;
    for (const RecRow& x : r.rows)
        s += net(x);
    return s - r.rounding;
}

QVariantList recMaster(const Rec& r, const QString& company, int state = 3)
{
    QVariantList a = tarvo::engine::blankSaveValues(tarvo::engine::masterPositions(), tarvo::engine::kMasterArgs);
    a[0] = kAdmin;
    a[1] = company;
    a[2] = -100;
    a[3] = QLatin1String(r.date);
    a[6] = r.type;
    a[7] = QStringLiteral("零售业务：");
    a[9] = QStringLiteral("C1");
    a[10] = QLatin1String(r.handler);
    a[11] = QLatin1String(r.store);
    a[17] = kAdmin;
    a[18] = state;
    a[41] = 1;
    a[53] = -9;
    return a;
}

QVariantList recRow(qint64 id, const QString& company, const Rec& r, const RecRow* g, int orientation, double amount)
{
    QVariantList a = tarvo::engine::blankSaveValues(tarvo::engine::rowPositions(), tarvo::engine::kRowArgs);
    a[0] = kAdmin;
    a[1] = company;
    a[2] = id;
    a[6] = QLatin1String(r.store);
    a[29] = QLatin1String(r.date);
    a[30] = orientation;
    a[35] = QString(); // no serial numbers (the position is no column, so the blank list leaves it 0)
    a[41] = 1.0;
    a[66] = 0;
    a[67] = -9;
    if (g) {
        a[3] = QStringLiteral("0000100001");
        a[8] = QLatin1String(g->ware);
        a[11] = g->quantity;
        a[12] = 1.0;
        a[14] = g->discount;
        a[15] = g->price * g->discount;
        a[20] = g->price;
        a[21] = g->quantity * g->price;
        a[26] = g->price * g->discount;
        a[31] = 1;
        a[32] = net(*g);
        a[34] = net(*g);
    } else {
        a[3] = orientation == 1010 ? kCash : kPreferential;
        a[21] = amount;
        a[31] = orientation == 1010 ? 1 : 0;
        a[34] = amount;
    }
    return a;
}

// Stores and seals one record as the till does; its id.
qint64 saveRecord(RawClient& c, const QString& company, const Rec& r, int state = 3)
{
    const qint64 id = c.call(disp::SaveBillMaster, recMaster(r, company, state)).answer.args.last().toLongLong();
    EXPECT_GT(id, 0);
    int count = 0;
    double sum = 0;
    auto send = [&](const QVariantList& a) {
        EXPECT_EQ(c.call(disp::SaveBillDetail, a).answer.args.last().toInt(), 0);
        ++count;
        sum += a[21].toDouble();
    };
    for (const RecRow& g : r.rows)
        send(recRow(id, company, r, &g, 1001, 0));
    send(recRow(id, company, r, nullptr, 1010, received(r)));
    if (r.rounding != 0)
        send(recRow(id, company, r, nullptr, 1011, r.rounding));
    EXPECT_EQ(c.result(disp::SealRetailBill, {kAdmin, company, id, count, sum, 0, QString(), 0, QString(), -9}), 0);
    return id;
}

struct Options
{
    int dateMode = 0;
    const char* setDate = "2024-03-07";
    int stockMode = 0, drawMode = 0, mergeMode = 0, saveMode = 0;
};

QVariantList merge(RawClient& c, const QString& company, const Options& o, const char* from = "2024-03-01", const char* to = "2024-03-31",
                   int mayPost = 0)
{
    return c.call(disp::MergeRetailBills, {kAdmin, company, QLatin1String(from), QLatin1String(to), o.dateMode, QLatin1String(o.setDate),
                                           o.stockMode, o.drawMode, o.mergeMode, o.saveMode, mayPost, QString(), QString(), QString(),
                                           QString(), -9})
        .answer.args;
}

class Books
{
public:
    Books()
    {
        server.sql(QString::fromUtf8(kFixture));
        c.openSet(server.accountSet());
        // The company the till's records are stored under.
        const qint64 probe = c.call(disp::SaveBillMaster, recMaster(kDay[0], QStringLiteral("00001"), 4)).answer.args.last().toLongLong();
        company = server.scalar(QStringLiteral("SELECT CompanyID FROM AAAAABK WHERE BillID = %1").arg(probe)).toString();
        c.result(disp::DeleteRetailBill, {kAdmin, company, probe, -9});
        // Stock: W1 10 @ 5 in the shop; W2 4 @ 12 in the shop (1 March), 2 @ 8 in the back room (2 March), 10 @ 1 in the
        // warehouse, which sells nothing retail.
        buy("2024-03-01", {{"W1", 10, 50, "K1"}, {"W2", 4, 48, "K1"}, {"W2", 10, 10, "K3"}});
        buy("2024-03-02", {{"W2", 2, 16, "K2"}});
    }
    struct Bought
    {
        const char* ware;
        double quantity, amount;
        const char* store;
    };
    void buy(const char* date, const QList<Bought>& rows)
    {
        const qint64 id = ++next * 100;
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, PersonID, StockID, CompanyID) "
                                  "VALUES (%1, 112, 1, '%2', 'P1', 'E1', 'K1', '%3')")
                       .arg(id)
                       .arg(QLatin1String(date), company));
        QList<StoredGoods> goods;
        QList<QByteArray> extras;
        for (const Bought& b : rows)
            extras << QStringLiteral(", StockID = '%1', CompanyID = '%2'").arg(QLatin1String(b.store), company).toUtf8();
        for (qsizetype i = 0; i < rows.size(); ++i)
            goods << StoredGoods{1001, rows[i].ware, rows[i].quantity, rows[i].amount, extras[i].constData()};
        storeRows(server, id, 112, goods, {});
        ASSERT_EQ(postSaved(c, id, 112).value(7).toInt(), 0);
    }
    // One record entered as a sale bill (115/116) with its rows at the stores given (ware -> the
    // stores its units leave, one per unit; empty: the record's store), posted.
    void enterAsSale(const Rec& r, const QHash<QString, QStringList>& stores = {})
    {
        const qint64 id = ++next * 100;
        const int type = r.type == 118 ? 116 : 115;
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, PersonID, StockID, CompanyID) "
                                  "VALUES (%1, %2, 1, '%3', 'C1', '%4', '%5', '%6')")
                       .arg(id)
                       .arg(type)
                       .arg(QLatin1String(r.date), QLatin1String(r.handler), QLatin1String(r.store), company));
        qint64 d = id;
        auto row = [&](const RecRow& g, const QString& store, double quantity) {
            const double share = quantity / g.quantity;
            server.sql(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, WareID, StockID, CompanyID, Quantity, Price, "
                                      "Discount, SumTo, DiscountSumTo, TaxSumTo, Orientation) VALUES (%1, %2, %3, '%4', '%5', '%6', %7, %8, "
                                      "%9, %10, %11, %11, 1001)")
                           .arg(++d)
                           .arg(id)
                           .arg(type)
                           .arg(QLatin1String(g.ware), store, company)
                           .arg(quantity)
                           .arg(g.price)
                           .arg(g.discount)
                           .arg(g.quantity * g.price * share)
                           .arg(net(g) * share));
        };
        for (const RecRow& g : r.rows) {
            const QStringList at = stores.value(QLatin1String(g.ware));
            if (at.isEmpty()) {
                row(g, QLatin1String(r.store), g.quantity);
                continue;
            }
            QMap<QString, int> units;
            for (const QString& s : at.mid(0, int(g.quantity)))
                ++units[s];
            for (auto it = units.cbegin(); it != units.cend(); ++it)
                row(g, it.key(), it.value());
        }
        auto money = [&](int orientation, const QString& account, double amount) {
            server.sql(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, AccountID, CompanyID, SumTo, DiscountSumTo, "
                                      "Orientation) VALUES (%1, %2, %3, '%4', '%5', %6, %6, %7)")
                           .arg(++d)
                           .arg(id)
                           .arg(type)
                           .arg(account, company)
                           .arg(amount)
                           .arg(orientation));
        };
        money(1010, kCash, received(r));
        if (r.rounding != 0)
            money(1011, kPreferential, r.rounding);
        ASSERT_EQ(postSaved(c, id, type).value(7).toInt(), 0);
    }
    // What the books say: lots per ware and store, account balances, receivables.
    QString figures() const
    {
        return server
            .scalar(QStringLiteral(
                "SELECT group_concat(x, ' ') FROM ("
                "SELECT 'lot:' || WareID || '@' || StockID || '=' || printf('%.4f/%.2f', SUM(Quantity), SUM(SumTo)) AS x FROM AAAAAEY "
                "GROUP BY WareID, StockID HAVING abs(SUM(Quantity)) > 1e-9 OR abs(SUM(SumTo)) > 1e-9 UNION ALL "
                "SELECT 'acc:' || AccountID || '=' || printf('%.2f', SumTo) FROM AAAAAAA WHERE abs(SumTo) > 0.001 UNION ALL "
                "SELECT 'ar:' || ClientID || '=' || printf('%.2f', ReceiveSumTo) FROM AAAAABW WHERE abs(ReceiveSumTo) > 0.001 "
                "ORDER BY x)"))
            .toString();
    }
    int num(const QString& sql) const { return server.scalar(sql).toInt(); }

    testkit::TestServer server;
    RawClient c{server.port()};
    QString company;
    int next = 0;
};

TEST(RetailClosing, MergedSalesBookWhatTheSameSalesEnteredAsSaleBillsBook)
{
    // W2's three sold units under stock mode 1, drawn from the stores for retail: cheapest lots
    // first (the back room's two at 8, then the shop's at 12) and newest first (the back room's of
    // 2 March first) take the back room's two for the last sale; oldest first takes all three from
    // the shop's lot of 1 March, where the records were sold.
    const QHash<QString, QStringList> backRoom{{QStringLiteral("W2"), {QStringLiteral("K2"), QStringLiteral("K2")}}};
    struct Case
    {
        const char* what;
        Options o;
        int bills;                                  // new bills
        QList<QHash<QString, QStringList>> stores;  // per record of the day, for the reference
    };
    const QList<Case> cases = {
        {"each record alone", {}, 4, {}},
        {"per operator", {0, "", 0, 0, 1, 0}, 3, {}},
        {"per handler", {0, "", 0, 0, 2, 0}, 4, {}},
        {"per operator, one date", {1, "2024-03-07", 0, 0, 1, 0}, 2, {}},
        {"per handler, one date", {1, "2024-03-07", 0, 0, 2, 0}, 3, {}},
        {"kept as drafts, then posted", {0, "", 0, 0, 1, 1}, 3, {}},
        {"stores for retail, cheapest first", {1, "2024-03-07", 1, 0, 1, 0}, 2, {{}, {}, {}, backRoom}},
        {"stores for retail, oldest first", {1, "2024-03-07", 1, 1, 1, 0}, 2, {}},
        {"stores for retail, newest first", {1, "2024-03-07", 1, 2, 1, 0}, 2, {{}, {}, {}, backRoom}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Books closed, entered;
        QList<qint64> ids;
        for (const Rec& r : kDay)
            ids << saveRecord(closed.c, closed.company, r);
        // Never merged: a hung-up bill, and the copy of a sale the till posted itself.
        const qint64 hung = saveRecord(closed.c, closed.company, kDay[0], 4);
        closed.server.sql(QStringLiteral("INSERT INTO AAAAABK (BillID, BillType, Draft, Date, CompanyID, StockID) VALUES (990001, 117, -100, "
                                         "'2024-03-05', '%1', 'K1')")
                              .arg(closed.company));
        const QVariantList r = merge(closed.c, closed.company, k.o);
        ASSERT_EQ(r.value(15).toInt(), 0) << r.value(11).toString().toStdString();
        EXPECT_EQ(closed.num(QStringLiteral("SELECT COUNT(DISTINCT BakBillID) FROM AAAAABK WHERE Draft = 2")), k.bills);
        EXPECT_EQ(closed.num(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 3")), 0);
        EXPECT_EQ(closed.num(QStringLiteral("SELECT Draft FROM AAAAABK WHERE BillID = %1").arg(hung)), 4);
        EXPECT_EQ(closed.num(QStringLiteral("SELECT Draft FROM AAAAABK WHERE BillID = 990001")), -100);
        // Each new bill: a retail bill linked from its first record, no card, the records' types.
        EXPECT_EQ(closed.num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG G WHERE G.IsRetailBill = 1 AND G.VipCardID = 0 AND G.BackBillID = "
                                            "(SELECT MIN(BillID) FROM AAAAABK WHERE BakBillID = G.BillID) AND G.BillType = "
                                            "(SELECT MIN(BillType) - 2 FROM AAAAABK WHERE BakBillID = G.BillID)")),
                  k.bills);
        if (k.o.saveMode == 1) {
            EXPECT_EQ(closed.num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE IsRetailBill = 1 AND Draft = 1")), k.bills);
            QList<QVariantList> drafts;
            {
                tarvo::Db db;
                db.open(closed.server.databaseFile(), false);
                drafts = db.rows(QStringLiteral("SELECT BillID, BillType FROM AAAAABG WHERE IsRetailBill = 1 ORDER BY BillID"));
            }
            for (const QVariantList& b : drafts)
                ASSERT_EQ(postSaved(closed.c, b.value(0).toLongLong(), b.value(1).toInt()).value(7).toInt(), 0);
        }
        for (qsizetype i = 0; i < kDay.size(); ++i)
            entered.enterAsSale(kDay[i], k.stores.value(i));
        EXPECT_EQ(closed.figures(), entered.figures());
        EXPECT_EQ(testkit::BrokenInvariants(closed.server), QStringList());
        // The bill's date: the records' own, or the one set.
        const QString dates = closed.server
                                  .scalar(QStringLiteral("SELECT group_concat(DISTINCT Date) FROM (SELECT Date FROM AAAAABG WHERE "
                                                         "IsRetailBill = 1 ORDER BY Date)"))
                                  .toString();
        EXPECT_EQ(dates, k.o.dateMode == 1 ? QStringLiteral("2024-03-07") : QStringLiteral("2024-03-05,2024-03-06"));
        // Run again: nothing left to merge, nothing booked twice.
        const QString before = closed.figures();
        EXPECT_EQ(merge(closed.c, closed.company, k.o).value(15).toInt(), 0);
        EXPECT_EQ(closed.figures(), before);
    }
}

// The first day's two sales merged into one bill (one operator) with a tax rate on their cola
// rows: the merged row carries the rate and sums the tax, discount and net amounts of the rows it
// came from, so posted income is the records' net. The may-post flag (right 590) only touches
// purchase prices: the books are the same with it on.
TEST(RetailClosing, TheMergedRowCarriesItsTaxAndDiscountAmounts)
{
    QStringList books;
    for (const int mayPost : {0, 1}) {
        SCOPED_TRACE(mayPost);
        Books b;
        const QList<Rec> day{kDay[0], kDay[1]};
        for (const Rec& r : day) {
            const qint64 id = saveRecord(b.c, b.company, r);
            b.server.sql(QStringLiteral("UPDATE AAAAAAZ SET Tax = 13, TaxAtion = round(TaxSumTo * 13 / 113, 2) WHERE BillID = %1 AND "
                                        "WareID = 'W1'")
                             .arg(id));
        }
        const QString fromRecords = b.server
                                        .scalar(QStringLiteral("SELECT printf('%.4f/%.2f/%.2f/%.2f/%.2f', SUM(Quantity), SUM(SumTo), SUM(DiscountSumTo), "
                                                               "SUM(TaxAtion), SUM(TaxSumTo)) FROM AAAAAAZ WHERE WareID = 'W1'"))
                                        .toString();
        const QVariantList r = merge(b.c, b.company, Options{0, "", 0, 0, 1, 0}, "2024-03-05", "2024-03-05", mayPost);
        ASSERT_EQ(r.value(15).toInt(), 0) << r.value(11).toString().toStdString();
        ASSERT_EQ(b.num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE IsRetailBill = 1")), 1);
        const qint64 bill = b.num(QStringLiteral("SELECT BillID FROM AAAAABG WHERE IsRetailBill = 1"));
        EXPECT_EQ(b.num(QStringLiteral("SELECT COUNT(*) FROM AAAAABB WHERE BillID = %1 AND WareID = 'W1' AND Tax = 13").arg(bill)), 1)
            << "one row of the cola at its rate";
        // The posted row is signed out of stock; its amounts are those of the records' rows.
        EXPECT_EQ(b.server
                      .scalar(QStringLiteral("SELECT printf('%.4f/%.2f/%.2f/%.2f/%.2f', -SUM(Quantity), abs(SUM(SumTo)), abs(SUM(DiscountSumTo)), "
                                             "abs(SUM(TaxAtion)), abs(SUM(TaxSumTo))) FROM AAAAABB WHERE BillID = %1 AND WareID = 'W1'")
                                  .arg(bill))
                      .toString(),
                  fromRecords);
        EXPECT_EQ(testkit::BrokenInvariants(b.server), QStringList());
        books << b.figures();
    }
    EXPECT_EQ(books.value(0), books.value(1));
}

// A ware no store holds fails its own group: its record stays sealed with the reason, the others
// are merged, the call answers the first failure; once the ware is bought, the next closing
// merges it.
TEST(RetailClosing, AShortWareFailsOnlyItsGroup)
{
    Books b;
    for (const Rec& r : kDay)
        saveRecord(b.c, b.company, r);
    const qint64 shortOne = saveRecord(b.c, b.company, {117, "2024-03-06", "E2", "K1", {{"W3", 1, 30, 1}}});
    for (const int stockMode : {0, 1}) {
        SCOPED_TRACE(stockMode);
        Options o;
        o.stockMode = stockMode;
        o.mergeMode = 2;
        const QVariantList r = merge(b.c, b.company, o);
        EXPECT_EQ(r.value(15).toInt(), stockMode == 1 ? -56 : -1);
        EXPECT_EQ(r.value(11).toString(), QStringLiteral("W3"));
        EXPECT_EQ(b.num(QStringLiteral("SELECT Draft FROM AAAAABK WHERE BillID = %1").arg(shortOne)), 3);
        EXPECT_NE(b.server.scalar(QStringLiteral("SELECT ErrorMess FROM AAAAABK WHERE BillID = %1").arg(shortOne)).toString(), QString());
        EXPECT_EQ(b.num(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 3")), 1);
        EXPECT_EQ(testkit::BrokenInvariants(b.server), QStringList());
    }
    b.buy("2024-03-02", {{"W3", 1, 20, "K1"}});
    EXPECT_EQ(merge(b.c, b.company, {}).value(15).toInt(), 0);
    EXPECT_EQ(b.num(QStringLiteral("SELECT Draft FROM AAAAABK WHERE BillID = %1").arg(shortOne)), 2);
    EXPECT_EQ(b.server.scalar(QStringLiteral("SELECT ErrorMess FROM AAAAABK WHERE BillID = %1").arg(shortOne)).toString(), QString());
    EXPECT_EQ(testkit::BrokenInvariants(b.server), QStringList());
}

// Two closings at once on two connections: every record is merged by one of them, once.
TEST(RetailClosing, TwoClosingsAtOnceMergeEachRecordOnce)
{
    Books b, entered;
    for (int round = 0; round < 10; ++round)
        for (const Rec& r : kDay) {
            Rec one = r;
            for (RecRow& x : one.rows)
                x.quantity = 0.1;
            saveRecord(b.c, b.company, one);
            entered.enterAsSale(one);
        }
    RawClient other{b.server.port()};
    other.openSet(b.server.accountSet());
    QVariantList r1, r2;
    std::thread t([&] { r2 = merge(other, b.company, {}); });
    r1 = merge(b.c, b.company, {});
    t.join();
    EXPECT_EQ(r1.value(15).toInt(), 0);
    EXPECT_EQ(r2.value(15).toInt(), 0);
    EXPECT_EQ(b.num(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 2")), 40);
    EXPECT_EQ(b.num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE IsRetailBill = 1")), 40);
    EXPECT_EQ(b.figures(), entered.figures());
    EXPECT_EQ(testkit::BrokenInvariants(b.server), QStringList());
}

// Another company's records are not the operator's to close: refused on the wire, nothing changed.
TEST(RetailClosing, AnotherCompanysClosingIsRefused)
{
    Books b;
    for (const Rec& r : kDay)
        saveRecord(b.c, b.company, r);
    b.server.sql(QStringLiteral("INSERT OR IGNORE INTO AAAAACD (SelfID, ParentID, LongName) VALUES ('00002', '00000', 'branch');"
                                "UPDATE AAAAADG SET CompanyID = '00002' WHERE SelfID = '00001';"
                                "INSERT OR IGNORE INTO AAAAADG (SelfID, ParentID, LongName, CompanyID) VALUES ('00001', '00000', 'op', '00002')"));
    auto clerk = testkit::loginWithRights(b.server, b.c, testkit::rightsHolding({{543, 1}, {414, 1}}));
    const QByteArray before = tableHash(b.server);
    const QVariantList r = clerk->call(disp::MergeRetailBills, {QStringLiteral("00001"), b.company, QStringLiteral("2024-03-01"),
                                                                QStringLiteral("2024-03-31"), 0, QString(), 0, 0, 0, 0, 0, QString(), QString(),
                                                                QString(), QString(), -9})
                                  .answer.args;
    EXPECT_EQ(r.value(15).toInt(), -10);
    EXPECT_EQ(clerk->result(disp::QueryRetailClosingBills, {QStringLiteral("00001"), b.company, QStringLiteral("2024-03-01"),
                                                            QStringLiteral("2024-03-31"), QString(), 1, 0, -9}),
              -10);
    EXPECT_EQ(tableHash(b.server), before);
}

// The closing's list: the sealed records of the range, with the merged ones when asked, of one
// handler or all.
TEST(RetailClosing, TheListShowsTheRangesRecords)
{
    Books b;
    for (const Rec& r : kDay)
        saveRecord(b.c, b.company, r);
    auto list = [&](const char* handler, int withPosted) {
        EXPECT_EQ(b.c.result(disp::QueryRetailClosingBills, {kAdmin, b.company, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"),
                                                             QLatin1String(handler), 1, withPosted, -9}),
                  0);
        return rowsOf(b.c.fetch(QStringLiteral("QueryProvider")));
    };
    EXPECT_EQ(list("", 0).size(), 4);
    EXPECT_EQ(list("00000", 0).size(), 4);
    EXPECT_EQ(list("E2", 0).size(), 1);
    Options o;
    o.mergeMode = 1;
    merge(b.c, b.company, o);
    EXPECT_EQ(list("", 0).size(), 0);
    const auto all = list("", 1);
    ASSERT_EQ(all.size(), 4);
    for (const char* field : {"billid", "personid", "stockid", "billtype", "datetimes", "date", "number", "ename", "kname", "summary",
                              "errormess", "draft"})
        EXPECT_TRUE(all[0].contains(QLatin1String(field))) << field;
    EXPECT_EQ(all[0].value(QStringLiteral("kname")).toString(), QStringLiteral("shop"));
}

// TarvoServer killed mid-closing, inside a bill's transaction and between two bills: after the
// restart each record is merged into a whole posted bill or still sealed, and a second closing
// merges the rest to the figures of the same sales entered as sale bills.
TEST(RetailClosingCrash, EachBillWholeOrUntouchedAndARerunFinishes)
{
    Books entered;
    for (const Rec& r : kDay)
        entered.enterAsSale(r);
    for (const char* fault : {"retail-merge-group-written", "retail-merge-between-groups"}) {
        SCOPED_TRACE(fault);
        QTemporaryDir dir;
        tarvo::ServerConfig cfg;
        cfg.dataDir = dir.path();
        tarvo::accountsets::create(cfg, QStringLiteral("main"), QStringLiteral("主账套"));
        auto open = [&] {
            auto db = std::make_unique<tarvo::Db>();
            db->open(tarvo::accountsets::filePath(cfg, QStringLiteral("main")), false);
            tsql::installFunctions(db->handle());
            return db;
        };
        open()->exec(QString::fromUtf8(kFixture));
        QString company;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        {
            testkit::ServerProcess server(QStringLiteral(TARVO_SERVER_BIN), dir.path());
            ASSERT_NE(server.port, 0) << server.firstLine().constData();
            RawClient c(server.port);
            c.openSet(QStringLiteral("main"));
            const qint64 probe = c.call(disp::SaveBillMaster, recMaster(kDay[0], QStringLiteral("00001"), 4)).answer.args.last().toLongLong();
            company = open()->scalar(QStringLiteral("SELECT CompanyID FROM AAAAABK WHERE BillID = ?"), {probe}).toString();
            c.result(disp::DeleteRetailBill, {kAdmin, company, probe, -9});
            // The stock of the books above, then the day's records.
            auto buy = [&](qint64 id, const char* date, const QList<Books::Bought>& rows) {
                auto db = open();
                db->run(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, PersonID, StockID, CompanyID) "
                                       "VALUES (?, 112, 1, ?, 'P1', 'E1', 'K1', ?)"),
                        {id, QLatin1String(date), company});
                qint64 d = id;
                for (const Books::Bought& b : rows)
                    db->run(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, WareID, StockID, CompanyID, Quantity, SumTo, "
                                           "TaxSumTo, Orientation) VALUES (?, ?, 112, ?, ?, ?, ?, ?, ?, 1001)"),
                            {++d, id, QLatin1String(b.ware), QLatin1String(b.store), company, b.quantity, b.amount, b.amount});
                db.reset();
                ASSERT_EQ(postSaved(c, id, 112).value(7).toInt(), 0);
            };
            buy(100, "2024-03-01", {{"W1", 10, 50, "K1"}, {"W2", 4, 48, "K1"}, {"W2", 10, 10, "K3"}});
            buy(200, "2024-03-02", {{"W2", 2, 16, "K2"}});
            for (const Rec& r : kDay)
                saveRecord(c, company, r);
        }
        env.insert(QStringLiteral("TARVO_FAULT"), QLatin1String(fault));
        {
            testkit::ServerProcess server(QStringLiteral(TARVO_SERVER_BIN), dir.path(), 0, {}, env);
            ASSERT_NE(server.port, 0);
            try {
                RawClient c(server.port);
                c.openSet(QStringLiteral("main"));
                merge(c, company, {});
            } catch (const std::exception&) {
                // the server died under the closing
            }
            EXPECT_TRUE(server.waitDead() || (server.kill(), true));
        }
        {
            auto db = open();
            const int merged = db->scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 2")).toInt();
            EXPECT_EQ(merged, QLatin1String(fault) == QLatin1String("retail-merge-group-written") ? 0 : 1);
            // Whole: every merged record's bill is posted with its rows and lines; nothing half.
            EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABK K WHERE K.Draft = 2 AND NOT EXISTS (SELECT 1 FROM AAAAABG G "
                                                "WHERE G.BillID = K.BakBillID AND G.Draft = 2 AND EXISTS (SELECT 1 FROM AAAAABB B WHERE "
                                                "B.BillID = G.BillID) AND EXISTS (SELECT 1 FROM AAAAAAN N WHERE N.BillID = G.BillID))"))
                          .toInt(),
                      0);
            EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE IsRetailBill = 1")).toInt(), merged);
            EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAR")).toInt(), 0);
        }
        testkit::ServerProcess again(QStringLiteral(TARVO_SERVER_BIN), dir.path());
        ASSERT_NE(again.port, 0);
        RawClient c(again.port);
        c.openSet(QStringLiteral("main"));
        EXPECT_EQ(merge(c, company, {}).value(15).toInt(), 0);
        auto db = open();
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 2")).toInt(), 4);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE IsRetailBill = 1")).toInt(), 4);
        EXPECT_EQ(testkit::BrokenInvariants(*db), QStringList());
        const QString lots = db->scalar(QStringLiteral("SELECT group_concat(x, ' ') FROM (SELECT WareID || '@' || StockID || '=' || "
                                                       "printf('%.4f/%.2f', SUM(Quantity), SUM(SumTo)) AS x FROM AAAAAEY GROUP BY "
                                                       "WareID, StockID ORDER BY x)"))
                                 .toString();
        const QString want = entered.server
                                 .scalar(QStringLiteral("SELECT group_concat(x, ' ') FROM (SELECT WareID || '@' || StockID || '=' || "
                                                        "printf('%.4f/%.2f', SUM(Quantity), SUM(SumTo)) AS x FROM AAAAAEY GROUP BY "
                                                        "WareID, StockID ORDER BY x)"))
                                 .toString();
        EXPECT_EQ(lots, want);
    }
}

} // namespace

namespace {

// The statistics over a month of records in every state: each mode's figures are those of a
// SELECT written by hand over the stored rows (sealed, merged and copy records count, hung-up
// and open ones do not; 'Y' counts only what is not merged yet, beside the store's stock).
TEST(RetailStatistics, EachModeSumsTheSealedRecordsAsAHandWrittenSelectDoes)
{
    Books b;
    for (const Rec& r : kDay)
        saveRecord(b.c, b.company, r);
    // The 5 March records merged; a hung-up bill; an open one; a copy of a sale posted at the till.
    EXPECT_EQ(merge(b.c, b.company, {}, "2024-03-05", "2024-03-05").value(15).toInt(), 0);
    saveRecord(b.c, b.company, kDay[0], 4);
    b.c.call(disp::SaveBillMaster, recMaster(kDay[1], b.company, 3));
    b.server.sql(QStringLiteral("INSERT INTO AAAAABS (SelfID, ParentID, CodeName, LongName) VALUES ('D1', '00000', 'B01', 'front');"
                                "INSERT INTO AAAAABK (BillID, BillType, Draft, Date, CompanyID, StockID, projectid) VALUES (990001, 117, -100, "
                                "'2024-03-20', '%1', 'K1', 'D1');"
                                "INSERT INTO AAAAAAZ (BillDetailID, BillID, BillType, WareID, StockID, Quantity, Price, SumTo, TaxSumTo, "
                                "Orientation) VALUES (990002, 990001, 117, 'W1', 'K1', 3, 10, 30, 27, 1001);"
                                "UPDATE AAAAABK SET projectid = 'D1' WHERE Draft IN (2, 3)")
                     .arg(b.company));
    auto stat = [&](const char* mode, const char* node = "00000") {
        EXPECT_EQ(b.c.result(disp::QueryRetailStat, {kAdmin, b.company, QLatin1String(mode), QLatin1String(node), QStringLiteral("00000"),
                                                     QStringLiteral("00000"), QStringLiteral("00000"), QStringLiteral("2024-03-01"),
                                                     QStringLiteral("2024-03-31"), -9}),
                  0)
            << mode;
        QStringList out;
        for (const QVariantMap& m : rowsOf(b.c.fetch(QStringLiteral("QueryProvider")))) {
            QStringList cells;
            for (const char* f : {"selfid", "date", "stockid", "sellquantity", "sellsumto", "returnquantity", "returnsumto", "sumto",
                                  "perfersumto", "stockquantity", "stocksumto", "scarcity"})
                if (m.contains(QLatin1String(f)))
                    cells << (QLatin1String(f) == QLatin1String("selfid") || QLatin1String(f) == QLatin1String("date")
                                      || QLatin1String(f) == QLatin1String("stockid")
                                  ? m.value(QLatin1String(f)).toString()
                                  : QString::number(m.value(QLatin1String(f)).toDouble(), 'f', 2));
            out << cells.join(QLatin1Char('/'));
        }
        return out.join(QLatin1Char(' ')).toStdString();
    };
    const QString counted = QStringLiteral("FROM AAAAAAZ Z JOIN AAAAABK M ON M.BillID = Z.BillID WHERE M.Draft IN (%1) AND Z.Orientation = 1001 ");
    const QString sums = QStringLiteral(
        "printf('%.2f/%.2f/%.2f/%.2f/%.2f', SUM(IIF(M.BillType = 117, Z.Quantity, 0)), SUM(IIF(M.BillType = 117, Z.SumTo, 0)), "
        "SUM(IIF(M.BillType = 118, Z.Quantity, 0)), SUM(IIF(M.BillType = 118, Z.SumTo, 0)), "
        "SUM(IIF(M.BillType = 117, Z.TaxSumTo, -Z.TaxSumTo)))");
    auto hand = [&](const QString& sql) { return b.server.scalar(sql).toString().toStdString(); };
    const QString perWare = QStringLiteral("SELECT group_concat(x, ' ') FROM (SELECT Z.WareID || '/' || %1 || '/' || "
                                           "printf('%.2f', SUM(IIF(M.BillType = 117, Z.SumTo - Z.TaxSumTo, Z.TaxSumTo - Z.SumTo))) AS x %2 "
                                           "GROUP BY Z.WareID ORDER BY Z.WareID)")
                                .arg(sums, counted.arg(QStringLiteral("3, 2, -100")));
    EXPECT_EQ(stat("P"), hand(perWare));
    EXPECT_EQ(stat("P", ""), hand(perWare));
    EXPECT_EQ(stat("D"), hand(QStringLiteral("SELECT group_concat(x, ' ') FROM (SELECT M.projectid || '/' || %1 || '/' || "
                                             "printf('%.2f', SUM(IIF(M.BillType = 117, Z.SumTo - Z.TaxSumTo, Z.TaxSumTo - Z.SumTo))) AS x %2 "
                                             "GROUP BY M.projectid)")
                                  .arg(sums, counted.arg(QStringLiteral("3, 2, -100")))));
    // Per day, the rounding-off given joins what the customers were let off.
    EXPECT_EQ(stat("S"), hand(QStringLiteral("SELECT group_concat(x, ' ') FROM (SELECT substr(M.Date, 1, 10) || '/' || %1 || '/' || "
                                             "printf('%.2f', SUM(IIF(M.BillType = 117, Z.SumTo - Z.TaxSumTo, Z.TaxSumTo - Z.SumTo)) + "
                                             "COALESCE((SELECT SUM(R.SumTo) FROM AAAAAAZ R JOIN AAAAABK N ON N.BillID = R.BillID WHERE "
                                             "N.Draft IN (3, 2, -100) AND R.Orientation = 1011 AND N.Date = M.Date), 0)) AS x %2 "
                                             "GROUP BY substr(M.Date, 1, 10) ORDER BY 1)")
                                  .arg(sums, counted.arg(QStringLiteral("3, 2, -100")))));
    // A ware never bought: its whole sale is short.
    saveRecord(b.c, b.company, {117, "2024-03-08", "E1", "K1", {{"W3", 2, 30, 1}}});
    EXPECT_EQ(stat("Y"), hand(QStringLiteral("SELECT group_concat(x, ' ') FROM (SELECT Z.WareID || '/' || M.StockID || '/' || printf("
                                             "'%.2f/%.2f/%.2f/%.2f/%.2f/%.2f/%.2f', SUM(IIF(M.BillType = 117, Z.Quantity, 0)), "
                                             "SUM(IIF(M.BillType = 117, Z.SumTo, 0)), SUM(IIF(M.BillType = 118, Z.Quantity, 0)), "
                                             "SUM(IIF(M.BillType = 118, Z.SumTo, 0)), COALESCE(S.Q, 0), COALESCE(S.V, 0), max(0, "
                                             "SUM(IIF(M.BillType = 117, Z.Quantity, -Z.Quantity)) - COALESCE(S.Q, 0))) AS x "
                                             "FROM AAAAAAZ Z JOIN AAAAABK M ON M.BillID = Z.BillID "
                                             "LEFT JOIN (SELECT WareID, StockID, SUM(Quantity) AS Q, SUM(SumTo) AS V FROM AAAAAEY GROUP BY 1, 2) S "
                                             "ON S.WareID = Z.WareID AND S.StockID = M.StockID WHERE M.Draft = 3 AND Z.Orientation = 1001 "
                                             "GROUP BY Z.WareID, M.StockID ORDER BY 1)")));
    EXPECT_NE(stat("Y").find("W3/K1/2.00/60.00/0.00/0.00/0.00/0.00/2.00"), std::string::npos);
    // Without right 529 the stock's value is not shown; without 543 nothing is.
    b.server.sql(QStringLiteral("INSERT OR IGNORE INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('00001', '00000', 'op')"));
    auto clerk = testkit::loginWithRights(b.server, b.c, testkit::rightsHolding({{543, 1}}));
    EXPECT_EQ(clerk->result(disp::QueryRetailStat, {QStringLiteral("00001"), b.company, QStringLiteral("Y"), QStringLiteral("00000"),
                                                    QStringLiteral("00000"), QStringLiteral("00000"), QStringLiteral("00000"),
                                                    QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"), -9}),
              0);
    const auto rows = rowsOf(clerk->fetch(QStringLiteral("QueryProvider")));
    ASSERT_FALSE(rows.isEmpty());
    for (const QVariantMap& m : rows)
        EXPECT_EQ(m.value(QStringLiteral("stocksumto")).toDouble(), 0);
    auto none = testkit::loginWithRights(b.server, b.c, testkit::rightsHolding({{414, 1}}));
    EXPECT_EQ(none->result(disp::QueryRetailStat, {QStringLiteral("00001"), b.company, QStringLiteral("P"), QStringLiteral("00000"),
                                                   QStringLiteral("00000"), QStringLiteral("00000"), QStringLiteral("00000"),
                                                   QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"), -9}),
              -10);
}

} // namespace
