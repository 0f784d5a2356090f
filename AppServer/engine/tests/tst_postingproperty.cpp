// Posting under random work (seeded; a failure prints the seed): purchases, sales and both returns
// with payments and discounts, drafts stored and deleted, copies stored for posting, and
// deliberate failures (shortage, a serial missing or already in stock, a wrong serial count, no
// cost, a return never received, zero quantity). After every step the books hold together: lots equal
// the movement log, no emptied lot keeps value, an average pool has one price, the stock account
// equals the lots, account and partner balances equal their lines, every bill balances, strict
// serials match stock, posted bills live in one group, and a refused post changes nothing. An
// in-test lot model predicts every booked cost and the lots, and the stock look-up before a post
// prices it exactly as the post books it. Drafts also go the way the forms take them: re-saved
// under their own id for posting and posted (the list's delete that follows is refused and changes
// nothing), re-saved and then left by a dropped connection or a killed server (the draft comes
// back as saved), and posted bills reversed, then undone or deleted with their copy from a list
// that marked both. A second run moves stock between stores and positions, lends and borrows,
// takes in repair goods, keeps goods off the books and reprices consignments, reversing and
// undoing as it goes: every transfer takes out the value it brings in, each serial has one place
// and each mark a place under it, strict serials match stock per store and stock type, the lent,
// borrowed and consigned accounts per client equal the holdings' values, holdings and off-book rows equal their logs and stay
// above zero, and a reversal gives back the state before the bill.
// Money bills of every type go between them (on a stream of their own, so the
// goods steps stay what each seed made them): receipts and payments with discounts, prepayments
// and advances spent, expenses, transfers, loans, adjustments and wages, some refused, some
// reversed and then undone or deleted with their copy. Accounting vouchers come on a third stream:
// lines on all six roots and on the partner accounts, balanced by their last line, some refused
// (unbalanced, a partner line without client, a consigned-goods account), the posted ones reversed
// with the money bills. Assemblies and exchanges go between them on a fourth stream: their
// materials priced by the lot model, some reversed at once. Orders come on a fifth stream: purchase
// and sale orders delivered by linked purchases and sales under either setting of
// BillQtyNotOverOrder (over-deliveries refused under "1", recorded under "0"), some deliveries
// reversed and undone; every order row's delivered quantity, in base and reference units, follows
// a model and what the posted, unreversed linked rows hold.
#include "AccountBooks.h"
#include "BillStore.h"
#include "BillTypes.h"
#include "DraftCopies.h"
#include "Invariants.h"
#include "PartnerBalances.h"
#include "PartnerFigures.h"
#include "Packet.h"
#include "RedReverse.h"
#include "SerialQueries.h"
#include "Posting.h"
#include "StockMoves.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <QCryptographicHash>
#include <QDate>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>

using namespace tarvo;

namespace {

double cents(double v) { return std::llround(v * 100.0) / 100.0; }

// The model counts whole units and whole cents, so its shares are exact: part / whole of an
// amount rounds half a cent up, whatever binary form the amount has.
qint64 toCents(double v) { return std::llround(v * 100.0); }
qint64 share(qint64 amount, qint64 part, qint64 whole) { return (2 * amount * part + whole) / (2 * whole); }

struct ModelLot
{
    qint64 q = 0, v = 0;
    QString block;
};

// What the lots of one ware in one store should be.
struct ModelStore
{
    qint64 q = 0, v = 0;        // mode 0: the pool
    std::vector<ModelLot> lots; // modes 1-3: in age order
};

class PostingProperty : public ::testing::TestWithParam<unsigned>
{
protected:
    void SetUp() override
    {
        db.open(server.databaseFile(), false);
        tsql::installFunctions(db.handle());
        db.exec(QStringLiteral(R"(
UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';
INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', 'one'), ('C2', '00000', 'two');
INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', 'one'), ('K2', '00000', 'two');
INSERT INTO AAAAAFT (SelfID, ParentID, LongName, CostingMode, StrictSerial) VALUES
  ('W0', '00000', 'average', 0, 0), ('W1', '00000', 'fifo serial', 1, 1), ('W2', '00000', 'lifo', 2, 0),
  ('W3', '00000', 'batch', 3, 0), ('W9', '00000', 'never bought', 0, 0);
INSERT OR IGNORE INTO AAAAAAC (SelfID, ParentID, NodeSum, LongName) VALUES ('0000600001', '00006', 0, 'production cost');
)"));
        who = {QStringLiteral("00000"), QStringLiteral("00001"), QStringLiteral("test:1")};
    }

    // A table without rowids (the trigram index keeps two) is read in its key order.
    bool withoutRowid(const QString& table)
    {
        return db.scalar(QStringLiteral("SELECT wr FROM pragma_table_list WHERE schema = 'main' AND name = ?"), {table}).toInt() == 1;
    }

    QByteArray hash()
    {
        QCryptographicHash h(QCryptographicHash::Sha256);
        for (const QVariantList& t : db.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                                            "'sqlite_%' ORDER BY name")))
            for (const QVariantList& r : db.rows(QString::fromLatin1(withoutRowid(t.value(0).toString()) ? "SELECT * FROM \"%1\""
                                                                                                : "SELECT * FROM \"%1\" ORDER BY rowid")
                                                     .arg(t.value(0).toString())))
                for (const QVariant& v : r)
                    h.addData((v.toString() + QLatin1Char('\x1f')).toUtf8());
        return h.result();
    }

    struct GoodsRow
    {
        QString ware;
        double q, amount;
        QString block;
        QStringList serials;
        qint64 source = 0;
        qint64 order = 0, orderRow = 0;   // the order row it delivers, with the order's type
        int orderType = 0;
        double refer = 0;                 // the reference quantity
    };
    qint64 store(int type, const QString& client, const QString& storeId, const QList<GoodsRow>& rows, double paid, double discount,
                 int draft = 1)
    {
        const qint64 id = engine::nextBillId(db);
        db.run(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, StockID, CompanyID) VALUES "
                              "(?, ?, ?, ?, ?, ?, '00001')"),
               {id, type, draft, date, client, storeId});
        for (const GoodsRow& r : rows) {
            const qint64 d = engine::nextDetailId(db);
            db.run(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, WareID, Quantity, TaxSumTo, SumTo, "
                                  "BlockNumber, SourceDetailID, OrderBillType, OrderMasterID, OrderDetailID, ReferQuantity, "
                                  "Orientation) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1001)"),
                   {d, id, type, r.ware, r.q, r.amount, r.amount, r.block, r.source, r.orderType, r.order, r.orderRow, r.refer});
            for (const QString& s : r.serials)
                db.run(QStringLiteral("INSERT INTO AAAAABN (BillID, LineNumber, SerialNo) VALUES (?, ?, ?)"), {id, d, s});
        }
        if (paid > 0)
            db.run(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, AccountID, SumTo, Orientation) VALUES "
                                  "(?, ?, ?, '0000100003', ?, 1010)"),
                   {engine::nextDetailId(db), id, type, paid});
        if (discount > 0)
            db.run(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, AccountID, SumTo, Orientation) VALUES "
                                  "(?, ?, ?, '000040000300006', ?, 1011)"),
                   {engine::nextDetailId(db), id, type, discount});
        return id;
    }

    // Posts as the method does: one transaction, kept only on success.
    int post(qint64 id)
    {
        const QByteArray before = hash();
        int code = 0;
        {
            Transaction tx(db);
            code = engine::postBill(db, who, id, 0).code;
            if (code == 0)
                tx.commit();
        }
        if (code != 0)
            EXPECT_EQ(hash(), before) << "invariant 10: a refused post changed a table";
        return code;
    }

    // A draft saved again under its own id, as the form does before it posts one opened from the
    // draft list (Draft 3) or saves it once more (Draft 1); the rows are sent again after it.
    void resave(qint64 id, int type, const QString& client, const QString& storeId, int draft, const QString& session)
    {
        QVariantList v(engine::kMasterArgs);
        for (const engine::SavePosition& p : engine::masterPositions())
            v[p.position - 1] = p.kind == engine::ValueKind::Text ? QVariant(QString()) : QVariant(0);
        v[2] = id;
        v[3] = date;
        v[6] = type;
        v[9] = client;
        v[11] = storeId;
        v[18] = draft;
        engine::BillActor as = who;
        as.session = session;
        Transaction tx(db);
        ASSERT_EQ(engine::saveBillMaster(db, as, v), id);
        tx.commit();
    }

    // The rows of a stored bill, for comparing a draft before and after.
    QString draftRows(qint64 id)
    {
        return db.scalar(QStringLiteral("SELECT B.Draft || ':' || COALESCE((SELECT group_concat(WareID || '/' || Quantity || '/' || "
                                        "TaxSumTo || '/' || Orientation, ' ') FROM (SELECT * FROM AAAAAAR WHERE BillID = B.BillID "
                                        "ORDER BY BillDetailID)), '') FROM AAAAABG B WHERE B.BillID = ?"),
                         {id})
            .toString();
    }

    // The model follows the lots of a ware and store as they are (after a reversal kept for good).
    void resync(const QString& ware, const QString& storeId)
    {
        ModelStore fresh;
        for (const QVariantList& r : db.rows(QStringLiteral("SELECT Quantity, SumTo, BlockNumber FROM AAAAAEY WHERE WareID = ? AND "
                                                            "StockID = ? ORDER BY BuyInputDate, WareOrder, IndexID"),
                                             {ware, storeId})) {
            const qint64 q = std::llround(r.value(0).toDouble()), v = toCents(r.value(1).toDouble());
            fresh.q += q;
            fresh.v += v;
            fresh.lots.push_back({q, v, r.value(2).toString()});
        }
        model[{ware, storeId}] = fresh;
    }

    struct MoneyRow
    {
        int orientation;
        QString account;
        double amount;
    };
    qint64 storeMoney(int type, const QString& client, const QList<MoneyRow>& rows, int prepay)
    {
        const qint64 id = engine::nextBillId(db);
        db.run(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, CompanyID, IsPrepareBill) VALUES "
                              "(?, ?, 1, ?, ?, '00001', ?)"),
               {id, type, date, client, prepay});
        for (const MoneyRow& r : rows)
            db.run(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, AccountID, ClientID, SumTo, Orientation) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {engine::nextDetailId(db), id, type, r.account, client, r.amount, r.orientation});
        return id;
    }

    // A stored bill deleted from the draft list.
    void dropDraft(qint64 id)
    {
        Transaction tx(db);
        ASSERT_EQ(engine::deleteDraftBill(db, who, id), 0);
        tx.commit();
    }

    // One money bill of a random type, refused now and then on purpose; true when it posted.
    // The posted ones may be reversed later (moneyBills).
    void moneyStep(std::mt19937& rng, const QString& client, std::vector<qint64>& moneyBills, int& posted, int& refused)
    {
        auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        static const int types[] = {171, 172, 173, 174, 175, 176, 177, 178, 180, 182, 183, 184,
                                    185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 228, 229};
        const int type = types[pick(24)];
        const double a = 1 + pick(500) + pick(100) / 100.0;
        const double part = cents(a * pick(101) / 100.0);
        const QString cash = QStringLiteral("0000100003"), bank = QStringLiteral("0000100004");
        const QString expense = QStringLiteral("000040000300005"), income = QStringLiteral("000030000300003");
        const QString asset = QStringLiteral("0000100002"), wage = QStringLiteral("0000200006");
        QList<MoneyRow> rows;
        QString party = client;
        int prepay = 0;
        switch (type) {
        case 171: case 180: case 229: case 172: case 228: {
            const bool receipt = type == 171 || type == 180 || type == 229;
            rows << MoneyRow{1001, pick(2) ? cash : bank, a};
            if (pick(3) == 0) // spent from the advance
                rows << MoneyRow{1001, receipt ? QStringLiteral("0000200007") : QStringLiteral("0000100011"), cents(a / 3)};
            if (pick(3) == 0)
                rows << MoneyRow{1011, QStringLiteral("000040000300006"), double(1 + pick(9))};
            prepay = pick(4) == 0 ? 1 : 0;
            break;
        }
        case 173: rows << MoneyRow{1001, expense, a} << MoneyRow{1010, cash, a}; party.clear(); break;
        case 174: rows << MoneyRow{1001, expense, a} << MoneyRow{1010, cash, part}; break;
        case 175: rows << MoneyRow{1001, income, a} << MoneyRow{1010, bank, part}; break;
        case 176: rows << MoneyRow{1001, bank, a} << MoneyRow{1010, cash, a}; party.clear(); break;
        case 177: case 178: rows << MoneyRow{1001, pick(2) ? cash : bank, a}; break;
        case 182: case 183: rows << MoneyRow{1001, asset, a} << MoneyRow{1010, bank, part}; break;
        case 184: rows << MoneyRow{1001, asset, a}; party.clear(); break;
        case 185: rows << MoneyRow{1001, bank, a}; party.clear(); break;
        case 186: rows << MoneyRow{1001, expense, a}; party.clear(); break;
        case 187: case 190: rows << MoneyRow{1001, income, a}; break;
        case 188: case 189: rows << MoneyRow{1001, expense, a}; break;
        case 191: rows << MoneyRow{1001, income, a} << MoneyRow{1010, bank, a}; party.clear(); break;
        case 192: rows << MoneyRow{1001, expense, a} << MoneyRow{1010, cash, a}; party.clear(); break;
        case 193: rows << MoneyRow{1001, wage, a} << MoneyRow{1010, bank, a}; party.clear(); break;
        case 194: rows << MoneyRow{1001, expense, a} << MoneyRow{1010, wage, a}; party.clear(); break;
        }
        int expect = 0;
        const int fault = pick(10);
        if (fault == 0 && (type == 171 || type == 172 || type == 177 || type == 187)) {
            party.clear();
            expect = -133;
        } else if (fault == 1 && rows.size() > 1 && rows[1].orientation == 1010 && party.isEmpty()) {
            rows[1].amount += 1;
            expect = -8;
        } else if (fault == 2) {
            rows << MoneyRow{1001, QStringLiteral("0000100001"), a};
            expect = -5002;
        }
        const qint64 id = storeMoney(type, party, rows, prepay);
        ASSERT_EQ(post(id), expect) << "type " << type;
        if (!counted(id, expect, moneyBills, posted, refused))
            return;
        // Now and then a money bill reversed, then undone or deleted with its copy.
        if (pick(5) == 0) {
            const size_t at = size_t(pick(int(moneyBills.size())));
            const qint64 original = moneyBills[at];
            {
                Transaction tx(db);
                ASSERT_EQ(engine::redReverseBill(db, who, original).code, 0);
                tx.commit();
            }
            checkInvariants();
            const qint64 copy = db.scalar(QStringLiteral("SELECT RedBillID FROM AAAAABG WHERE BillID = ?"), {original}).toLongLong();
            Transaction tx(db);
            if (pick(2)) {
                ASSERT_EQ(engine::redReverseBill(db, who, copy).code, 0);
            } else {
                ASSERT_EQ(engine::deleteDraftBill(db, who, original), 0);
                moneyBills.erase(moneyBills.begin() + qsizetype(at));
            }
            tx.commit();
        }
    }

    // One accounting voucher: lines on every root and on the partner accounts, balanced by its
    // last line, refused now and then on purpose (unbalanced, a partner line without client, an
    // account whose balance follows the goods). A posted one joins the bills reversed later.
    void voucherStep(std::mt19937& rng, const QString& client, std::vector<qint64>& postedBills, int& posted, int& refused)
    {
        auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        static const char* accounts[] = {"0000100003", "0000100004", "0000200006", "000030000300003", "000040000300005", "0000500001",
                                         "0000600001", "0000100005", "0000200001", "0000100011", "0000200007"};
        auto partner = [](const QString& a) {
            return a == QLatin1String("0000100005") || a == QLatin1String("0000200001") || a == QLatin1String("0000100011")
                   || a == QLatin1String("0000200007");
        };
        struct Line
        {
            QString account, client;
            double sumTo;
        };
        QList<Line> lines;
        double net = 0;
        const int n = 1 + pick(4);
        for (int i = 0; i < n; ++i) {
            const QString a = QString::fromLatin1(accounts[pick(11)]);
            const double v = cents((pick(2) ? 1 : -1) * (1 + pick(300) + pick(100) / 100.0));
            lines << Line{a, partner(a) ? client : QString(), v};
            net += v * billtypes::AccountRootDirection(a);
        }
        const QString last = QString::fromLatin1(accounts[pick(11)]);
        const double closing = cents(-net * billtypes::AccountRootDirection(last));
        if (std::fabs(closing) < 0.005)
            return;
        lines << Line{last, partner(last) ? client : QString(), closing};
        int expect = 0;
        const int fault = pick(12);
        if (fault == 0) {
            lines.last().sumTo += 0.01;
            expect = -137;
        } else if (fault == 1) {
            lines << Line{QStringLiteral("0000100005"), QString(), 5} << Line{QStringLiteral("0000100003"), QString(), -5};
            expect = -182;
        } else if (fault == 2) {
            lines << Line{QStringLiteral("0000100008"), QString(), 5} << Line{QStringLiteral("0000100003"), QString(), -5};
            expect = -5002;
        }
        const qint64 id = engine::nextBillId(db);
        db.run(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, CompanyID) VALUES (?, 181, 1, ?, '00001')"), {id, date});
        for (const Line& l : lines)
            db.run(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, AccountID, ClientID, SumTo, Orientation) "
                                  "VALUES (?, ?, 181, ?, ?, ?, 1001)"),
                   {engine::nextDetailId(db), id, l.account, l.client, l.sumTo});
        ASSERT_EQ(post(id), expect) << "voucher";
        counted(id, expect, postedBills, posted, refused);
    }

    // A money bill or voucher after its post: a refused one counted and its draft deleted, a
    // posted one counted and kept for the reversals; true when it posted.
    bool counted(qint64 id, int code, std::vector<qint64>& postedBills, int& posted, int& refused)
    {
        if (code != 0) {
            ++refused;
            dropDraft(id);
            return false;
        }
        ++posted;
        postedBills.push_back(id);
        return true;
    }

    // The serial lists against the model (store -> serials of W1 in its own stock): the stock list
    // shows those and no others; every serial's flow through the own stores alternates in and out
    // (moves inside a store aside), starts with an in and ends in the store the serial is in, or
    // with an out when it is in none.
    void checkSerialLists(const std::map<QString, std::set<QString>>& inStore)
    {
        engine::SerialQuery q;
        q.mode = 1;
        q.company = QStringLiteral("00001");
        q.ware = QStringLiteral("W1");
        const engine::SqlText stock = engine::serialQuerySql(db, q, QString());
        std::set<QString> listed, model;
        std::map<QString, QString> at;
        for (const QVariantList& r : db.rows(stock.text, stock.binds)) {
            listed.insert(r.value(5).toString() + QLatin1Char('@') + r.value(8).toString());
            at[r.value(5).toString()] = r.value(8).toString();
        }
        for (const auto& [st, serials] : inStore)
            for (const QString& x : serials)
                model.insert(x + QLatin1Char('@') + st);
        EXPECT_EQ(listed, model) << "the serials in stock";
        q.mode = 3;
        const engine::SqlText flow = engine::serialQuerySql(db, q, QString());
        std::map<QString, std::pair<int, QString>> last;   // serial -> its last own-store movement
        std::map<QString, QString> seen;                    // serial -> its flow so far, for the message
        for (const QVariantList& r : db.rows(flow.text, flow.binds)) {
            const int tag = r.value(10).toInt();
            const QString serial = r.value(5).toString(), store = r.value(15).toString();
            seen[serial] += QStringLiteral(" %1@%2 by %3 (%4)").arg(tag).arg(store).arg(r.value(1).toInt()).arg(r.value(2).toLongLong());
            if ((tag != 2 && tag != 3) || (store != QLatin1String("K1") && store != QLatin1String("K2")))
                continue;
            const auto it = last.find(serial);
            const int before = it == last.end() ? 3 : it->second.first;
            EXPECT_NE(tag, before) << serial.toStdString() << " moved " << (tag == 2 ? "in" : "out") << " twice running:"
                                   << seen[serial].toStdString();
            last[serial] = {tag, store};
        }
        for (const auto& [serial, move] : last) {
            const auto it = at.find(serial);
            if (it == at.end())
                EXPECT_EQ(move.first, 3) << serial.toStdString() << " is in no store but its flow ends with an in";
            else
                EXPECT_EQ(move, std::make_pair(2, it->second)) << serial.toStdString() << " ends elsewhere than where it is";
        }
    }

    void checkInvariants()
    {
        auto num = [&](const QString& sql) { return db.scalar(sql).toDouble(); };
        // 1: lots = movements (no opening here), per ware and store.
        EXPECT_EQ(num(QStringLiteral(
                      "SELECT COUNT(*) FROM (SELECT WareID, StockID, SUM(Q) q, SUM(V) v FROM (SELECT WareID, StockID, Quantity Q, "
                      "SumTo V FROM AAAAAEY UNION ALL SELECT WareID, StockID, -Quantity, -SumTo FROM tv_stock_move) GROUP BY "
                      "WareID, StockID) WHERE abs(q) > 1e-6 OR abs(v) > 1e-6")),
                  0)
            << "invariant 1";
        // 2: no emptied lot keeps value; a pool has one price.
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAAEY WHERE abs(Quantity) < 1e-9 AND abs(SumTo) > 1e-9")), 0);
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM (SELECT Y.WareID, Y.StockID FROM AAAAAEY Y JOIN AAAAAFT W ON W.SelfID = "
                                     "Y.WareID WHERE W.CostingMode = 0 GROUP BY Y.WareID, Y.StockID, Y.StockType HAVING MAX(Y.Price) - MIN(Y.Price) > 1e-9)")),
                  0)
            << "invariant 2";
        // 3: the stock account = the lots.
        EXPECT_NEAR(num(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAAA WHERE AccountID = '0000100001'")),
                    num(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAEY WHERE StockType = 0")), 1e-6)
            << "invariant 3";
        // 4: balances = opening + lines; the tree = the companies.
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAAAA A WHERE abs(A.SumTo - A.SumTo00 - (SELECT COALESCE(SUM(SumTo), 0) "
                                     "FROM AAAAAAN N WHERE N.AccountID = A.AccountID AND N.CompanyID = A.CompanyID)) > 1e-6")),
                  0)
            << "invariant 4";
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAAAC C WHERE C.NodeSum = 0 AND abs(C.SumTo - (SELECT COALESCE(SUM(SumTo), "
                                     "0) FROM AAAAAAA A WHERE A.AccountID = C.SelfID)) > 1e-6")),
                  0)
            << "invariant 4, the tree";
        // 5: every bill balances.
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM (SELECT BillID, SUM(CASE WHEN substr(AccountID, 1, 5) IN ('00001', "
                                     "'00004', '00006') THEN SumTo ELSE -SumTo END) s FROM AAAAAAN GROUP BY BillID) WHERE abs(s) > 1e-6")),
                  0)
            << "invariant 5";
        // 6: partner balances = their lines; the partner = the sum over companies.
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABW W WHERE abs(W.ReceiveSumTo - W.InitReceiveSumTo - (SELECT "
                                     "COALESCE(SUM(SumTo), 0) FROM AAAAAAN N WHERE N.AccountID = '0000100005' AND N.ClientID = "
                                     "W.ClientID AND N.CompanyID = W.CompanyID)) > 1e-6 OR abs(W.PayableSumTo - W.InitPayableSumTo - "
                                     "(SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAAN N WHERE N.AccountID = '0000200001' AND N.ClientID = "
                                     "W.ClientID AND N.CompanyID = W.CompanyID)) > 1e-6 OR abs(W.PreReceiveSumTo - "
                                     "W.InitPreReceiveSumTo - (SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAAN N WHERE N.AccountID = "
                                     "'0000200007' AND N.ClientID = W.ClientID AND N.CompanyID = W.CompanyID)) > 1e-6 OR "
                                     "abs(W.PrePayableSumTo - W.InitPrePayableSumTo - (SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAAN N "
                                     "WHERE N.AccountID = '0000100011' AND N.ClientID = W.ClientID AND N.CompanyID = W.CompanyID)) > 1e-6")),
                  0)
            << "invariant 6";
        for (const char* col : {"ReceiveSumTo", "PayableSumTo", "PreReceiveSumTo", "PrePayableSumTo"})
            EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABY Y WHERE abs(COALESCE(Y.%1, 0) - (SELECT "
                                         "COALESCE(SUM(%1), 0) FROM AAAAABW W WHERE W.ClientID = Y.SelfID)) > 1e-6")
                              .arg(QLatin1String(col))),
                      0)
            << "invariant 6, over companies";
        // 7: strict serials = stock, no serial twice.
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM (SELECT K.SelfID, (SELECT COALESCE(SUM(Quantity), 0) FROM AAAAAEY WHERE "
                                     "WareID = 'W1' AND StockID = K.SelfID) q, (SELECT COUNT(*) FROM AAAAAEW WHERE WareID = 'W1' AND "
                                     "StockID = K.SelfID) n FROM AAAAAEO K) WHERE abs(q - n) > 1e-9")),
                  0)
            << "invariant 7";
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM (SELECT SerialNo FROM AAAAAEW GROUP BY SerialNo, WareID HAVING COUNT(*) > 1)")),
                  0);
        // 8: what order rows delivered = their posted, unreversed linked rows.
        EXPECT_EQ(testkit::BrokenInvariants(db).filter(QStringLiteral("8 ")), QStringList()) << "invariant 8";
        // 9: posted bills have their rows in one posted group; nothing left in the draft rows.
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG B WHERE Draft = 2 AND ((SELECT COUNT(*) FROM AAAAAAR R WHERE "
                                     "R.BillID = B.BillID) > 0 OR (SELECT COUNT(*) > 0 FROM AAAAABB X WHERE X.BillID = B.BillID) + "
                                     "(SELECT COUNT(*) > 0 FROM AAAAAAP X WHERE X.BillID = B.BillID) + "
                                     "(SELECT COUNT(*) > 0 FROM AAAAAAT X WHERE X.BillID = B.BillID) + (B.BillType BETWEEN 171 AND 229 "
                                     "AND (SELECT COUNT(*) > 0 FROM AAAAAAN X WHERE X.BillID = B.BillID AND X.Orientation <> 0)) <> 1)")),
                  0)
            << "invariant 9";
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE Draft = 3 AND BillID NOT IN (SELECT BillID FROM tv_pending)")), 0)
            << "invariant 9: a bill stored for posting belongs to a session";
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM tv_replace_snapshot S JOIN AAAAABG B ON B.BillID = S.BillID WHERE B.Draft = 2")),
                  0)
            << "no snapshot outlives the post of its bill";
        // The reversal marks: 'F' on every bill but a reversed pair, whose copy alone has Abolish 'T'.
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE OldAbolish NOT IN ('T', 'F') OR Abolish NOT IN ('T', 'F') OR "
                                     "(Abolish = 'T' AND OldAbolish <> 'T') OR (OldAbolish = 'T' AND Abolish = 'F' AND (SELECT Abolish "
                                     "FROM AAAAABG C WHERE C.BillID = AAAAABG.RedBillID) IS NOT 'T')")),
                  0)
            << "reversal marks";
    }

    // The stock-change invariants.
    void checkStockChangeInvariants()
    {
        auto count = [&](const QString& sql) { return db.scalar(sql).toInt(); };
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM (SELECT BillID, SUM(SumTo) v FROM tv_stock_move WHERE BillType IN "
                                       "(136, 143, 195, 222) AND Quantity <> 0 GROUP BY BillID) WHERE abs(v) > 1e-6")),
                  0)
            << "a transfer takes out the value it brings in";
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM (SELECT SerialNo, WareID FROM (SELECT SerialNo, WareID FROM AAAAAEW "
                                       "UNION ALL SELECT SerialNo, WareID FROM AAAACDV UNION ALL SELECT SerialNo, WareID FROM "
                                       "AAAACDT WHERE StockID IN ('9999999999', '9999999997')) GROUP BY SerialNo, WareID "
                                       "HAVING COUNT(*) > 1)")),
                  0)
            << "one place per serial";
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AAAACDT M WHERE M.StockID IN ('9999999998', '9999999996') AND NOT "
                                       "EXISTS (SELECT 1 FROM AAAAAEW W WHERE W.SerialNo = M.SerialNo AND W.WareID = M.WareID) AND "
                                       "NOT EXISTS (SELECT 1 FROM AAAACDT P WHERE P.SerialNo = M.SerialNo AND P.WareID = M.WareID "
                                       "AND P.StockID = '9999999997')")),
                  0)
            << "a place under every mark";
        // A customer's repair goods are the serials marked 9999999996, the lots of stock type 1.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM (SELECT Y.StockID, Y.StockType, SUM(Y.Quantity) q, (SELECT COUNT(*) "
                                       "FROM AAAAAEW W WHERE W.WareID = 'W1' AND W.StockID = Y.StockID AND EXISTS (SELECT 1 FROM "
                                       "AAAACDT M WHERE M.SerialNo = W.SerialNo AND M.WareID = W.WareID AND M.StockID = "
                                       "'9999999996') = (Y.StockType = 1)) n FROM AAAAAEY Y WHERE Y.WareID = 'W1' "
                                       "GROUP BY Y.StockID, Y.StockType) WHERE abs(q - n) > 1e-9")),
                  0)
            << "strict serials = stock per store and stock type";
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM (SELECT C.SelfID, A.Account, A.Code FROM AAAAABY C, (SELECT "
                                       "'0000100006' Account, '9999999999' Code UNION ALL SELECT '0000200002', '9999999998' UNION ALL SELECT "
                                       "'0000100008', '9999900002' UNION ALL SELECT '0000200003', '9999900003') A WHERE "
                                       "abs((SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAAN WHERE AccountID = A.Account AND ClientID = "
                                       "C.SelfID) - (SELECT COALESCE(SUM(SumTo), 0) FROM tv_partner_stock WHERE Code = A.Code AND "
                                       "ClientID = C.SelfID)) > 1e-6)")),
                  0)
            << "lent, borrowed and consigned accounts per client = the holdings";
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tv_partner_stock S WHERE S.Quantity < -1e-9 OR abs(S.Quantity - (SELECT "
                                       "COALESCE(SUM(Quantity), 0) FROM tv_partner_move M WHERE M.HoldingID = S.HoldingID)) > 1e-9 OR "
                                       "abs(S.SumTo - (SELECT COALESCE(SUM(SumTo), 0) FROM tv_partner_move M WHERE M.HoldingID = "
                                       "S.HoldingID)) > 1e-6")),
                  0)
            << "holdings = their log, not below zero";
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AAAAAEQ S WHERE S.Quantity < -1e-9 OR abs(S.Quantity - (SELECT "
                                       "COALESCE(SUM(Quantity), 0) FROM tv_offbook_move M WHERE M.IndexID = S.IndexID)) > 1e-9")),
                  0)
            << "off-book rows = their log, not below zero";
    }

    // What a reversal gives back: lots per ware, store and stock type, holdings, off-book rows,
    // serial places and balances.
    QString state()
    {
        return db.scalar(QStringLiteral(
                             "SELECT (SELECT COALESCE(group_concat(x, ' '), '') FROM (SELECT WareID || StockID || StockType || '=' "
                             "|| printf('%g/%.2f', SUM(Quantity), SUM(SumTo)) x FROM AAAAAEY GROUP BY WareID, StockID, StockType "
                             "HAVING abs(SUM(Quantity)) > 1e-9 OR abs(SUM(SumTo)) > 1e-9 ORDER BY 1)) || '|' || (SELECT "
                             "COALESCE(group_concat(x, ' '), '') FROM (SELECT Code || ClientID || WareID || '=' || printf('%g/%.2f', "
                             "Quantity, SumTo) x FROM tv_partner_stock WHERE abs(Quantity) > 1e-9 OR abs(SumTo) > 1e-9 ORDER BY 1)) "
                             "|| '|' || (SELECT COALESCE(group_concat(x, ' '), '') FROM (SELECT ClientID || WareID || StockType || "
                             "'=' || printf('%g', Quantity) x FROM AAAAAEQ WHERE abs(Quantity) > 1e-9 ORDER BY 1)) || '|' || (SELECT "
                             "COALESCE(group_concat(x, ' '), '') FROM (SELECT SerialNo || '@' || StockID x FROM AAAAAEW UNION ALL "
                             "SELECT SerialNo || '@' || StockID || ClientID FROM AAAACDT UNION ALL SELECT SerialNo || '>' || "
                             "StockID || ClientID FROM AAAACDV ORDER BY 1)) || '|' || (SELECT "
                             "COALESCE(group_concat(x, ' '), '') FROM (SELECT AccountID || '=' || printf('%.2f', SumTo) x FROM "
                             "AAAAAAA WHERE abs(SumTo) > 0.001 ORDER BY 1))"))
            .toString();
    }

    // A stock-change bill: header client, store and second store; rows of (ware, quantity,
    // amount, positions, serials).
    struct ChangeRow
    {
        QString ware;
        double q, amount;
        QString position, position2;
        QStringList serials;
    };
    qint64 storeChange(int type, const QString& client, const QString& storeId, const QString& store2, const QList<ChangeRow>& rows)
    {
        const qint64 id = engine::nextBillId(db);
        db.run(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, StockID, StockID2, CompanyID) VALUES "
                              "(?, ?, 1, ?, ?, ?, ?, '00001')"),
               {id, type, date, client, storeId, store2});
        for (const ChangeRow& r : rows) {
            const qint64 d = engine::nextDetailId(db);
            db.run(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, WareID, Quantity, TaxSumTo, SumTo, PositionID, "
                                  "PositionID2, Orientation) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1001)"),
                   {d, id, type, r.ware, r.q, r.amount, r.amount, r.position, r.position2});
            for (const QString& s : r.serials)
                db.run(QStringLiteral("INSERT INTO AAAAABN (BillID, LineNumber, SerialNo) VALUES (?, ?, ?)"), {id, d, s});
        }
        return id;
    }

    // A production or exchange bill: one material or given ware out of the store at the model's
    // cost, one product or taken ware in (an assembly's product at its amount, a purchase
    // exchange's at its tax-inclusive amount, a sale exchange's taken-back ware at the store's
    // average); refused when the model finds the material short or without value. Now and then
    // reversed at once, which must give back the state before it.
    void productionStep(std::mt19937& rng, const QString& client, const QString& st, int& posted, int& refused)
    {
        auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        static const int types[] = {135, 119, 120};
        const int type = types[pick(3)];
        static const QStringList outWares{QStringLiteral("W2"), QStringLiteral("W3"), QStringLiteral("W0")};
        // A sale exchange takes back the average ware, so it gives out another.
        const QString out = outWares[pick(type == 120 ? 2 : 3)];
        const QString in = type == 120 ? QStringLiteral("W0") : outWares[pick(3)];
        const QString outBlock = modeOf(out) == 3 ? QStringLiteral("B%1").arg(pick(2)) : QString();
        const QString inBlock = modeOf(in) == 3 ? QStringLiteral("B%1").arg(pick(2)) : QString();
        const qint64 n = 1 + pick(3), m = 1 + pick(3);
        const double amount = m * (5 + pick(30)) + pick(100) / 100.0;
        bool valued = false;
        const qint64 cost = modelIssue(out, st, n, outBlock, false, &valued);
        const ModelStore& pool = model[{in, st}];
        if (type == 120 && pool.q <= 0)
            return; // nothing to take back at an average
        // The average's share rounds half a cent away from zero, on a pool of negative value too.
        const qint64 inValue = type != 120 ? toCents(amount) : pool.v < 0 ? -share(-pool.v, m, pool.q) : share(pool.v, m, pool.q);
        const int expect = cost == kModelShort ? -1 : !valued ? -5 : 0;
        engine::LotKey k;
        k.company = QStringLiteral("00001");
        k.ware = out;
        k.store = st;
        k.blockNumber = outBlock;
        const engine::StockCost look = engine::wareStockCost(db, k, -double(n), 0, QString());

        const qint64 id = engine::nextBillId(db);
        db.run(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, StockID, StockID2, CompanyID) VALUES "
                              "(?, ?, 1, ?, ?, ?, ?, '00001')"),
               {id, type, date, type == 135 ? QString() : client, st, st});
        const int outGrid = type == 120 ? 1002 : 1001, inGrid = type == 120 ? 1001 : 1002;
        const double outAmount = n * 30.0;
        db.run(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, WareID, Quantity, TaxSumTo, SumTo, BlockNumber, "
                              "Orientation) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {engine::nextDetailId(db), id, type, out, double(n), outAmount, outAmount, outBlock, outGrid});
        db.run(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, WareID, Quantity, TaxSumTo, SumTo, BlockNumber, "
                              "Orientation) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {engine::nextDetailId(db), id, type, in, double(m), amount, amount, inBlock, inGrid});
        if (type != 135 && pick(2))
            db.run(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, AccountID, SumTo, Orientation) VALUES "
                                  "(?, ?, ?, '0000100003', ?, 1010)"),
                   {engine::nextDetailId(db), id, type, double(1 + pick(20))});
        const QString before = state();
        ASSERT_EQ(post(id), expect) << "type " << type;
        if (expect != 0) {
            EXPECT_EQ(look.code, expect);
            ++refused;
            dropDraft(id);
            return;
        }
        ++posted;
        const QString rows = type == 135 ? QStringLiteral("AAAAAAT") : type == 119 ? QStringLiteral("AAAAAAP") : QStringLiteral("AAAAABB");
        const double booked =
            -db.scalar(QStringLiteral("SELECT SUM(CostSumTo) FROM %1 WHERE BillID = ? AND Orientation = ?").arg(rows), {id, outGrid})
                 .toDouble();
        EXPECT_NEAR(booked, cost / 100.0, 1e-6) << "the model's cost";
        EXPECT_NEAR(look.value * double(n), booked, 1e-6) << "the look-up before the post";
        EXPECT_NEAR(db.scalar(QStringLiteral("SELECT SUM(CostSumTo) FROM %1 WHERE BillID = ? AND Orientation = ?").arg(rows), {id, inGrid})
                        .toDouble(),
                    inValue / 100.0, 1e-6)
            << "what came in";
        modelIssue(out, st, n, outBlock, true);
        modelReceive(in, st, m, inValue, inBlock);
        checkInvariants();
        if (pick(3) == 0) {
            Transaction tx(db);
            const engine::ReverseOutcome r = engine::redReverseBill(db, who, id);
            if (r.code != 0) {
                EXPECT_EQ(r.code, -1) << "only a shortage refuses here";
                return;
            }
            tx.commit();
            EXPECT_EQ(state(), before) << "the reversal gives back the state before the bill";
            resync(out, st);
            resync(in, st);
        }
    }

    struct OrderRow
    {
        qint64 detail;
        QString ware;
        double quantity;
    };
    struct Order
    {
        qint64 id;
        int type;
        QString store;
        std::vector<OrderRow> rows;
    };
    static double referOf(const QString& ware, double q) { return modeOf(ware) == 0 ? q / 2 : 0; }

    // A new purchase (111) or sale (114) order of the wares without serials, or a purchase or
    // sale delivering one under a setting of BillQtyNotOverOrder drawn for it: one or two rows,
    // now and then more than the order row still holds (two rows of one order row count
    // together). Under "1" an over-delivery is refused with nothing changed; under "0" it is
    // recorded. Now and then the delivery is reversed at once, and that undone.
    void orderStep(std::mt19937& rng, const QString& client)
    {
        auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        static const QStringList wares{QStringLiteral("W0"), QStringLiteral("W2"), QStringLiteral("W3")};
        if (orders.empty() || pick(4) == 0) {
            Order o{engine::nextBillId(db), pick(2) ? 111 : 114, pick(2) ? QStringLiteral("K1") : QStringLiteral("K2"), {}};
            db.run(QStringLiteral("INSERT INTO AAAAABJ (BillID, BillType, Draft, Date, ClientID, StockID, CompanyID) VALUES "
                                  "(?, ?, 0, ?, ?, ?, '00001')"),
                   {o.id, o.type, date, client, o.store});
            for (int i = 1 + pick(2); i > 0; --i) {
                const OrderRow r{engine::nextDetailId(db), wares[pick(3)], double(2 + pick(7))};
                db.run(QStringLiteral("INSERT INTO AAAAAAX (BillDetailID, BillID, BillType, WareID, Quantity, ReferQuantity, TaxSumTo, "
                                      "Orientation) VALUES (?, ?, ?, ?, ?, ?, ?, 1001)"),
                       {r.detail, o.id, o.type, r.ware, r.quantity, referOf(r.ware, r.quantity), r.quantity * 20});
                o.rows.push_back(r);
            }
            orders.push_back(o);
            return;
        }
        // Mostly an order with something still open.
        std::vector<const Order*> unfinished;
        for (const Order& x : orders)
            for (const OrderRow& r : x.rows)
                if (delivered[r.detail].first < r.quantity - 1e-9) {
                    unfinished.push_back(&x);
                    break;
                }
        const Order& o = unfinished.empty() || pick(4) == 0 ? orders[size_t(pick(int(orders.size())))]
                                                            : *unfinished[size_t(pick(int(unfinished.size())))];
        const bool capped = pick(3) != 0;
        db.run(QStringLiteral("INSERT OR REPLACE INTO AAAAAFH (Name, Value) VALUES ('BillQtyNotOverOrder', ?)"),
               {capped ? QStringLiteral("1") : QStringLiteral("0")});
        const bool sale = o.type == 114;
        QList<GoodsRow> rows;
        std::map<qint64, double> taken;   // per order row
        for (int i = 1 + pick(2); i > 0; --i) {
            const OrderRow& r = o.rows[size_t(pick(int(o.rows.size())))];
            const int open = int(std::max(0.0, r.quantity - delivered[r.detail].first));
            // Mostly within what is open, now and then one more.
            const double q = pick(4) == 0 ? open + 1 : 1 + pick(std::max(1, open));
            const QString block = modeOf(r.ware) == 3 ? QStringLiteral("B%1").arg(pick(2)) : QString();
            rows << GoodsRow{r.ware, q, sale ? q * 30 : q * (5 + pick(20)), block, {}, 0, o.id, r.detail, o.type, referOf(r.ware, q)};
            taken[r.detail] += q;
        }
        bool over = false;
        for (const OrderRow& r : o.rows)
            if (taken.count(r.detail) && delivered[r.detail].first + taken[r.detail] > r.quantity + 1e-9)
                over = true;
        // What the lots say, row by row as the post takes them.
        const auto lotsBefore = model;
        int expect = 0;
        for (const GoodsRow& r : rows) {
            if (!sale) {
                modelReceive(r.ware, o.store, qint64(r.q), toCents(r.amount), r.block);
                continue;
            }
            bool valued = false;
            const qint64 cost = modelIssue(r.ware, o.store, qint64(r.q), r.block, true, &valued);
            if (cost == kModelShort || !valued) {
                expect = cost == kModelShort ? -1 : -5;
                break;
            }
        }
        if (over && capped)
            expect = engine::postcode::kOverOrder;
        const qint64 id = store(sale ? 115 : 112, client, o.store, rows, 0, 0);
        ASSERT_EQ(post(id), expect) << (sale ? "sale" : "purchase") << " delivering order " << o.id;
        if (expect != 0) {
            model = lotsBefore;
            overRefused += expect == engine::postcode::kOverOrder;
            dropDraft(id);
            return;
        }
        ++deliveries;
        overPosted += over;
        auto deliver = [&](int sign) {
            for (const GoodsRow& r : rows) {
                delivered[r.orderRow].first += sign * r.q;
                delivered[r.orderRow].second += sign * r.refer;
            }
        };
        deliver(1);
        if (capped) {
            EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAX WHERE BillID = ? AND ToQuantity > Quantity + 1e-9"), {o.id})
                          .toInt(),
                      0)
                << "under \"1\" no order row is delivered past its quantity";
        }
        checkDeliveries();
        if (pick(4) != 0)
            return;
        auto reverse = [&](qint64 bill) {
            Transaction tx(db);
            const int code = engine::redReverseBill(db, who, bill).code;
            if (code == 0)
                tx.commit();
            return code;
        };
        const QByteArray before = hash();
        const int code = reverse(id);
        if (code != 0) {
            EXPECT_EQ(code, -1) << "only a shortage refuses here";
            EXPECT_EQ(hash(), before) << "a refused reversal changed a table";
            return;
        }
        deliver(-1);
        checkDeliveries();
        if (pick(2)) {
            ASSERT_EQ(reverse(db.scalar(QStringLiteral("SELECT RedBillID FROM AAAAABG WHERE BillID = ?"), {id}).toLongLong()), 0);
            deliver(1);
            checkDeliveries();
        }
        for (const GoodsRow& r : rows)
            resync(r.ware, o.store);
    }

    // Every order row's delivered quantities and every order's finished mark against the model.
    void checkDeliveries()
    {
        for (const Order& o : orders) {
            bool full = true;
            for (const OrderRow& r : o.rows) {
                const QVariantList got =
                    db.rows(QStringLiteral("SELECT ToQuantity, ToReferQuantity FROM AAAAAAX WHERE BillDetailID = ?"), {r.detail}).value(0);
                EXPECT_NEAR(got.value(0).toDouble(), delivered[r.detail].first, 1e-9) << "order row " << r.detail;
                EXPECT_NEAR(got.value(1).toDouble(), delivered[r.detail].second, 1e-9) << "order row " << r.detail;
                full = full && delivered[r.detail].first > r.quantity - 1e-9;
            }
            EXPECT_EQ(db.scalar(QStringLiteral("SELECT OrderOver FROM AAAAABJ WHERE BillID = ?"), {o.id}).toInt(), int(full))
                << "order " << o.id;
        }
    }

    // The model's lots against the table's.
    void checkLots()
    {
        for (const auto& [key, s] : model) {
            const auto& [ware, storeId] = key;
            const auto rows = db.rows(QStringLiteral("SELECT Quantity, SumTo FROM AAAAAEY WHERE WareID = ? AND StockID = ? ORDER BY "
                                                     "BuyInputDate, WareOrder, IndexID"),
                                      {ware, storeId});
            if (modeOf(ware) == 0) {
                double q = 0, v = 0;
                for (const auto& r : rows) {
                    q += r.value(0).toDouble();
                    v += r.value(1).toDouble();
                }
                EXPECT_NEAR(q, double(s.q), 1e-6) << ware.toStdString() << storeId.toStdString();
                EXPECT_NEAR(v, s.v / 100.0, 1e-6) << ware.toStdString() << storeId.toStdString();
                continue;
            }
            std::vector<ModelLot> live;
            for (const ModelLot& l : s.lots)
                if (l.q > 0)
                    live.push_back(l);
            ASSERT_EQ(rows.size(), qsizetype(live.size())) << ware.toStdString() << storeId.toStdString();
            for (size_t i = 0; i < live.size(); ++i) {
                EXPECT_NEAR(rows[qsizetype(i)].value(0).toDouble(), double(live[i].q), 1e-6);
                EXPECT_NEAR(rows[qsizetype(i)].value(1).toDouble(), live[i].v / 100.0, 1e-6)
                    << ware.toStdString() << storeId.toStdString() << " lot " << i;
            }
        }
    }

    static int modeOf(const QString& ware) { return ware.mid(1).toInt(); }

    // What modelIssue answers when the stock is short: a pool's value may be below zero (a purchase
    // reversed at its own value after the average moved), so a cost may be too.
    static constexpr qint64 kModelShort = std::numeric_limits<qint64>::min();

    // The model's cost of an issue in cents, or kModelShort when short; *valued: whether what it draws from
    // holds any value (else the post finds no cost, even where a share would round to 0.00).
    qint64 modelIssue(const QString& ware, const QString& storeId, qint64 n, const QString& block, bool apply, bool* valued = nullptr)
    {
        ModelStore& s = model[{ware, storeId}];
        const int mode = modeOf(ware);
        if (mode == 0) {
            if (s.q < n)
                return kModelShort;
            if (valued)
                *valued = s.v > 0;
            const qint64 cost = s.q == n ? s.v : share(s.v, n, s.q);
            if (apply) {
                s.q -= n;
                s.v -= cost;
            }
            return cost;
        }
        std::vector<ModelLot*> order;
        for (ModelLot& l : s.lots)
            if (l.q > 0 && (mode != 3 || l.block == block))
                order.push_back(&l);
        if (mode == 2)
            std::reverse(order.begin(), order.end());
        qint64 have = 0;
        for (ModelLot* l : order)
            have += l->q;
        if (have < n || order.empty())
            return kModelShort;
        qint64 left = n, cost = 0;
        if (valued)
            *valued = false;
        for (ModelLot* l : order) {
            if (left <= 0)
                break;
            if (valued && l->v > 0)
                *valued = true;
            const qint64 take = std::min(left, l->q);
            const qint64 value = take == l->q ? l->v : share(l->v, take, l->q);
            cost += value;
            left -= take;
            if (apply) {
                l->q -= take;
                l->v -= value;
            }
        }
        return cost;
    }

    void modelReceive(const QString& ware, const QString& storeId, qint64 n, qint64 value, const QString& block)
    {
        ModelStore& s = model[{ware, storeId}];
        if (modeOf(ware) == 0) {
            s.q += n;
            s.v += value;
        } else {
            s.lots.push_back({n, value, block});
        }
    }

    // The account books step their running balance back from the balance at the end date over
    // the rows they list, so each book's balance before its first day must be the balance of the
    // day before: for every start between the first and the last posting, each book of the
    // ledger, the partners, the stock, the lent and borrowed goods, repair goods and consignments.
    // The trading-partner analysis of two periods that meet: on each side opening + business -
    // paid - discounts + adjustments = closing for every partner; the first period's closing is the
    // second's opening, and the last closing the partner's balance now.
    void checkPartnerAnalysis()
    {
        const auto span = db.rows(QStringLiteral("SELECT MIN(substr(Date, 1, 10)), MAX(substr(Date, 1, 10)) FROM AAAAABG WHERE Draft = 2"));
        const QDate first = QDate::fromString(span[0].value(0).toString(), Qt::ISODate);
        const QDate last = QDate::fromString(span[0].value(1).toString(), Qt::ISODate);
        if (!first.isValid() || !last.isValid())
            return;
        const QDate mid = first.addDays(first.daysTo(last) / 2);
        auto rowsOf = [&](const QDate& from, const QDate& to) {
            QByteArray packet;
            int n = 0;
            EXPECT_TRUE(engine::partnerAnalysis(db, QString(), from.toString(Qt::ISODate), to.toString(Qt::ISODate), &packet, &n));
            const wire::PacketData p = wire::decodePacket(packet);
            QMap<QString, QMap<QString, double>> out;
            const int cols = int(p.fields.size());
            for (int r = 0; r < p.rowCount; ++r) {
                QMap<QString, double> m;
                for (int c = 1; c < cols; ++c)
                    m.insert(p.fields[c].name, p.cell(size_t(r) * cols + c).toDouble());
                out.insert(p.cell(size_t(r) * cols).toString(), m);
            }
            return out;
        };
        const auto a = rowsOf(first, mid), b = rowsOf(mid.addDays(1), last);
        EXPECT_FALSE(a.isEmpty());
        for (auto it = a.cbegin(); it != a.cend(); ++it) {
            for (const auto* part : {&a, &b}) {
                const QMap<QString, double>& m = part->value(it.key());
                SCOPED_TRACE(testing::Message() << "partner " << it.key().toStdString());
                EXPECT_NEAR(m["InitReceiveSumToD"] + m["SellSumTo"] + m["OtherIncomeSumTo"] - m["SellReceiveSumTo"]
                                - m["SellPreferentialSumTo"] + m["ReceiveAddSumTo"],
                            m["ReceiveSumTo"], 0.011);
                EXPECT_NEAR(m["InitPayableSumToD"] + m["BuySumTo"] + m["ExpenseSumTo"] - m["BuyPayoutSumTo"] - m["BuyPreferentialSumTo"]
                                + m["PayoutAddSumTo"],
                            m["PayableSumTo"], 0.011);
            }
            const QMap<QString, double>& x = it.value();
            const QMap<QString, double>& y = b.value(it.key());
            EXPECT_NEAR(x["ReceiveSumTo"], y["InitReceiveSumToD"], 0.005) << it.key().toStdString();
            EXPECT_NEAR(x["PayableSumTo"], y["InitPayableSumToD"], 0.005) << it.key().toStdString();
            const auto now = db.rows(QStringLiteral("SELECT COALESCE(SUM(ReceiveSumTo), 0), COALESCE(SUM(PayableSumTo), 0), "
                                                    "COALESCE(SUM(PreReceiveSumTo), 0) FROM AAAAABW WHERE ClientID = ?"),
                                     {it.key()});
            EXPECT_NEAR(y["ReceiveSumTo"], now[0].value(0).toDouble(), 0.005) << it.key().toStdString();
            EXPECT_NEAR(y["PayableSumTo"], now[0].value(1).toDouble(), 0.005) << it.key().toStdString();
            EXPECT_NEAR(y["PreReceiveSumTo"], now[0].value(2).toDouble(), 0.005) << it.key().toStdString();
        }
    }

    void checkBookBalances()
    {
        const auto span = db.rows(QStringLiteral("SELECT MIN(substr(Date, 1, 10)), MAX(substr(Date, 1, 10)) FROM AAAAABG WHERE Draft = 2"));
        const QDate first = QDate::fromString(span[0].value(0).toString(), Qt::ISODate);
        const QDate last = QDate::fromString(span[0].value(1).toString(), Qt::ISODate);
        if (!first.isValid() || !last.isValid())
            return;
        const QString end = last.toString(Qt::ISODate);
        const QStringList clients{QStringLiteral("C1"), QStringLiteral("C2")};
        const QStringList wares{QStringLiteral("W0"), QStringLiteral("W1"), QStringLiteral("W2"), QStringLiteral("W3")};
        // What a book lists from start to end, summed as the form steps its balance.
        auto listed = [&](engine::BookFilter f, const QString& start, const QString& sum) {
            f.from = start;
            f.to = end;
            engine::BookQuery q;
            EXPECT_TRUE(engine::detailBookQuery(db, f, &q)) << f.kind.toStdString();
            return db.scalar(QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM (%2)").arg(sum, q.sql), q.binds).toDouble();
        };
        auto balance = [&](engine::BalanceFilter f, const QString& at, int value) {
            f.endDate = at;
            engine::Balances b;
            EXPECT_TRUE(engine::balanceAt(db, f, &b)) << f.kind.toStdString();
            return value == 1 ? b.v1 : value == 2 ? b.v2 : b.v3;
        };
        const int days = int(first.daysTo(last));
        for (int step = 1; step <= 4; ++step) {
            const QDate startDay = first.addDays(days * step / 5 + 1);
            const QString start = startDay.toString(Qt::ISODate), before = startDay.addDays(-1).toString(Qt::ISODate);
            SCOPED_TRACE(testing::Message() << "books from " << start.toStdString() << " to " << end.toStdString());
            auto same = [&](const char* book, double atEnd, double rows, double atBefore, double eps = 0.005) {
                EXPECT_NEAR(atEnd - rows, atBefore, eps) << book;
            };
            for (const char* account : {"0000100001", "0000100005", "0000100003", "0000200001", "00004", "00003"}) {
                engine::BookFilter f;
                f.kind = QStringLiteral("A");
                f.account = QLatin1String(account);
                engine::BalanceFilter b{{}, QStringLiteral("Account"), f.account};
                same(account, balance(b, end, 3), listed(f, start, QStringLiteral("SumTo")), balance(b, before, 3));
            }
            for (const QString& c : clients) {
                engine::BookFilter f;
                f.kind = QStringLiteral("B");
                f.client = c;
                f.account = engine::books::kReceivable;
                const auto atEnd = engine::partnerBalanceAt(db, QString(), c, end), atBefore = engine::partnerBalanceAt(db, QString(), c, before);
                same("B receivable", atEnd.receivable,
                     listed(f, start, QStringLiteral("SumToA + SumToB + CASE WHEN BILLTYPE IN (171, 172, 180) THEN 0 ELSE SumToC END")),
                     atBefore.receivable);
                f.account = engine::books::kPayable;
                same("B payable", -atEnd.receivable,
                     listed(f, start, QStringLiteral("SumToA + SumToB + CASE WHEN BILLTYPE IN (171, 172, 180) THEN 0 ELSE SumToC END")),
                     -atBefore.receivable);
                f.account = engine::books::kPreReceive;
                same("B advance", atEnd.advance, listed(f, start, QStringLiteral("SumTo")), atBefore.advance);
                f.kind = QStringLiteral("E");
                f.account = engine::books::kReceivable;
                engine::BalanceFilter p{{}, QStringLiteral("Person"), {}, {}, c};
                same("E", balance(p, end, 3), listed(f, start, QStringLiteral("CASE WHEN AccountID = '0000100005' THEN SumTo ELSE -SumTo END")),
                     balance(p, before, 3));
                for (const char* kind : {"C", "W", "R"}) {
                    f.kind = QLatin1String(kind);
                    const QString bk = *kind == 'C' ? QStringLiteral("Send") : *kind == 'W' ? QStringLiteral("WeiTuo") : QStringLiteral("ShouTuo");
                    engine::BalanceFilter b{{}, bk, {}, {}, c};
                    same(kind, balance(b, end, 1), listed(f, start, QStringLiteral("SumTo")), balance(b, before, 1));
                }
                for (const QString& w : wares)
                    for (const QString& code : {engine::books::kLentStore, engine::books::kBorrowedStore}) {
                        f.kind = QStringLiteral("L");
                        f.ware = w;
                        f.store = code;
                        engine::BalanceFilter b{{}, QStringLiteral("BorrowLend"), {}, w, c, {}, code};
                        same("L", balance(b, end, 1), listed(f, start, QStringLiteral("Quantity")), balance(b, before, 1), 1e-6);
                    }
            }
            for (const QString& w : wares) {
                engine::BookFilter f;
                f.kind = QStringLiteral("P");
                f.ware = w;
                engine::BalanceFilter b{{}, QStringLiteral("Ware"), engine::books::kStockGoods, w};
                same("P quantity", balance(b, end, 1), listed(f, start, QStringLiteral("Quantity")), balance(b, before, 1), 1e-6);
                same("P value", balance(b, end, 3), listed(f, start, QStringLiteral("SumTo")), balance(b, before, 3));
                f.kind = QStringLiteral("X");
                engine::BalanceFilter x{{}, QStringLiteral("Maintain"), engine::books::kStockGoods, w};
                same("X", balance(x, end, 1), listed(f, start, QStringLiteral("Quantity")), balance(x, before, 1), 1e-6);
            }
        }
    }

    testkit::TestServer server;
    Db db;
    engine::BillActor who;
    QString date = QStringLiteral("2024-01-01");
    std::map<std::pair<QString, QString>, ModelStore> model;
    std::vector<Order> orders;
    std::map<qint64, std::pair<double, double>> delivered;   // order row -> delivered in base and reference units
    int deliveries = 0, overRefused = 0, overPosted = 0;
};

// Seeds that once found a fault: 2830080222 issued half of a lot of 36.13, a half cent that
// binary noise in the stored amount rounded down.
const unsigned kSeeds[] = {1151826994u, 2830080222u};

} // namespace

TEST_P(PostingProperty, RandomWorkKeepsTheBooksTogether)
{
    // The fixed seeds by default so a run is repeatable; MERX_SEED=random (or a number) explores,
    // in the first case only.
    const QByteArray wanted = qgetenv("MERX_SEED");
    if (!wanted.isEmpty() && GetParam() != kSeeds[0])
        GTEST_SKIP() << "MERX_SEED runs one seed";
    const unsigned seed = wanted == "random" ? unsigned(std::random_device{}())
                          : !wanted.isEmpty() ? unsigned(wanted.toULongLong())
                                              : GetParam();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::printf("seed %u\n", seed);
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const QStringList wares{QStringLiteral("W0"), QStringLiteral("W1"), QStringLiteral("W2"), QStringLiteral("W3")};
    const QStringList stores{QStringLiteral("K1"), QStringLiteral("K2")};
    const QStringList clients{QStringLiteral("C1"), QStringLiteral("C2")};
    std::map<QString, std::set<QString>> serialsIn; // store -> serials of W1 in it
    struct SaleRow { qint64 detail; QString ware, store, block; qint64 cost, quantity; };
    std::vector<SaleRow> sales;
    struct PostedBill { qint64 id; int type; QString ware, store; };
    std::vector<PostedBill> postedBills;   // without strict serials, whose model the reversal would need
    int serialNo = 0, posted = 0, refused = 0, resaved = 0, reversed = 0;
    std::mt19937 moneyRng(seed ^ 0x5eedu);
    std::mt19937 voucherRng(seed ^ 0x181u);
    int vouchersPosted = 0, vouchersRefused = 0;
    // Assemblies and exchanges on a stream of their own too.
    std::mt19937 productionRng(seed ^ 0x9a0du);
    int produced = 0, productionRefused = 0;
    std::vector<qint64> moneyBills;
    int moneyPosted = 0, moneyRefused = 0;
    // Orders and their deliveries on a fifth.
    std::mt19937 orderRng(seed ^ 0x0de7u);
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(step);
        date = QDate(2024, 1, 1).addDays(step / 3).toString(Qt::ISODate);
        const QString ware = wares[pick(4)];
        const QString st = stores[pick(2)];
        const QString client = clients[pick(2)];
        const QString block = modeOf(ware) == 3 ? QStringLiteral("B%1").arg(pick(2)) : QString();
        const double n = 1 + pick(4);
        const int what = pick(100);
        if (what < 35) {
            // A purchase, or a deliberate failure among purchases.
            // Now and then goods come in at no value, so a later issue may find no cost (-5).
            const double amount = pick(15) == 0 ? 0 : n * (5 + pick(20)) + pick(100) / 100.0;
            GoodsRow r{ware, n, amount, block, {}, 0};
            int expect = 0;
            if (ware == QLatin1String("W1"))
                for (int i = 0; i < int(n); ++i)
                    r.serials << QStringLiteral("S%1").arg(++serialNo);
            const int fault = pick(12);
            if (fault == 0) {
                r.q = 0;
                expect = -3;
            } else if (fault == 1 && ware == QLatin1String("W1") && !serialsIn[st].empty()) {
                r.serials[0] = *serialsIn[st].begin();
                expect = -52;
            } else if (fault == 2 && ware == QLatin1String("W1")) {
                r.serials.removeLast();
                expect = -53;
            }
            const double paid = pick(2) ? cents(amount * pick(100) / 100.0) : 0;
            const qint64 id = store(112, client, st, {r}, paid, pick(3) == 0 ? 1 + pick(5) : 0);
            ASSERT_EQ(post(id), expect);
            if (expect == 0) {
                modelReceive(ware, st, qint64(n), toCents(amount), block);
                for (const QString& s : r.serials)
                    serialsIn[st].insert(s);
                ++posted;
                if (ware != QLatin1String("W1"))
                    postedBills.push_back({id, 112, ware, st});
            } else {
                ++refused;
            }
        } else if (what < 65) {
            // A sale, or a purchase return, priced first by the stock look-up.
            const int type = what < 55 ? 115 : 113;
            bool valued = false;
            const qint64 costCents = modelIssue(ware, st, qint64(n), block, false, &valued);
            const double cost = costCents / 100.0;
            GoodsRow r{ware, n, n * 30, block, {}, 0};
            int expect = costCents == kModelShort ? -1 : !valued ? -5 : 0;
            if (ware == QLatin1String("W1") && expect == 0) {
                auto it = serialsIn[st].begin();
                for (int i = 0; i < int(n); ++i)
                    r.serials << *it++;
                if (pick(10) == 0) {
                    r.serials[0] = QStringLiteral("nowhere");
                    expect = -51;
                }
            }
            engine::LotKey k;
            k.company = QStringLiteral("00001");
            k.ware = ware;
            k.store = st;
            k.blockNumber = block;
            const engine::StockCost look = engine::wareStockCost(db, k, -n, 0, QString());
            const qint64 id = store(type, client, st, {r}, pick(2) ? 10 : 0, pick(4) == 0 ? 2 : 0);
            ASSERT_EQ(post(id), expect);
            if (expect == -1 || expect == -5)
                EXPECT_EQ(look.code, expect);
            if (expect != 0) {
                ++refused;
                continue;
            }
            ++posted;
            const double booked = -db.scalar(QStringLiteral("SELECT SUM(CostSumTo) FROM %1 WHERE BillID = ?")
                                                 .arg(type == 115 ? QStringLiteral("AAAAABB") : QStringLiteral("AAAAAAP")),
                                             {id})
                                       .toDouble();
            EXPECT_NEAR(booked, cost, 1e-6) << "the model's cost";
            EXPECT_NEAR(look.value * n, booked, 1e-6) << "the look-up before the post";
            modelIssue(ware, st, qint64(n), block, true);
            for (const QString& s : r.serials)
                serialsIn[st].erase(s);
            if (ware != QLatin1String("W1"))
                postedBills.push_back({id, type, ware, st});
            if (type == 115)
                sales.push_back({db.scalar(QStringLiteral("SELECT BillDetailID FROM AAAAABB WHERE BillID = ?"), {id}).toLongLong(), ware,
                                 st, block, costCents, qint64(n)});
        } else if (what < 78) {
            // A sale return linked to an earlier sale row, back at its cost.
            if (sales.empty())
                continue;
            const SaleRow s = sales[size_t(pick(int(sales.size())))];
            GoodsRow r{s.ware, 1, 30, s.block, {}, s.detail};
            if (s.ware == QLatin1String("W1"))
                r.serials << QStringLiteral("R%1").arg(++serialNo);
            const qint64 id = store(116, client, s.store, {r}, pick(2) ? 5 : 0, 0);
            ASSERT_EQ(post(id), 0);
            ++posted;
            // One unit back at the sale row's cost per unit.
            modelReceive(s.ware, s.store, 1, share(s.cost, 1, s.quantity), s.block);
            for (const QString& x : r.serials)
                serialsIn[s.store].insert(x);
        } else if (what < 83) {
            // A return of a ware never received.
            ASSERT_EQ(post(store(116, client, st, {{QStringLiteral("W9"), 1, 5, QString(), {}, 0}}, 0, 0)), -55);
            ++refused;
        } else if (what < 85) {
            // A draft stored and deleted again.
            const qint64 id = store(115, client, st, {{ware, n, 10, block, {}, 0}}, 0, 0);
            Transaction tx(db);
            ASSERT_EQ(engine::deleteDraftBill(db, who, id), 0);
            tx.commit();
        } else if (what < 91 && ware != QLatin1String("W1")) {
            // A purchase draft opened from the list: re-saved for posting, then posted, or left by a
            // dropped connection or a killed server before the post.
            const double amount = n * (5 + pick(20));
            const qint64 id = store(112, client, st, {{ware, n, amount, block, {}, 0}}, 0, 0);
            const QString saved = draftRows(id);
            const int how = pick(3);
            ++resaved;
            const QString session = how == 2 ? QStringLiteral("dead:1") : who.session;
            resave(id, 112, client, st, 3, session);
            db.run(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, WareID, Quantity, TaxSumTo, SumTo, BlockNumber, "
                                  "Orientation) VALUES (?, ?, 112, ?, ?, ?, ?, ?, 1001)"),
                   {engine::nextDetailId(db), id, ware, n + 1, amount + 7, amount + 7, block});
            if (how == 0) {
                ASSERT_EQ(post(id), 0);
                ++posted;
                modelReceive(ware, st, qint64(n) + 1, toCents(amount + 7), block);
                // The draft list's delete after the post: refused, nothing touched.
                const QByteArray before = hash();
                {
                    Transaction tx(db);
                    EXPECT_EQ(engine::deleteDraftBill(db, who, id), -1);
                }
                EXPECT_EQ(hash(), before) << "the list's delete of a posted bill changed a table";
                postedBills.push_back({id, 112, ware, st});
            } else {
                if (how == 1)
                    engine::endSession(db, who.session);   // the connection dropped
                else
                    engine::dropOrphans(db, QStringLiteral("test"));   // the next start after a kill -9
                EXPECT_EQ(draftRows(id), saved) << "the draft comes back as the user saved it";
                Transaction tx(db);
                ASSERT_EQ(engine::deleteDraftBill(db, who, id), 0);
                tx.commit();
            }
        } else if (what < 96) {
            // A posted bill reversed, then undone, or deleted with its copy from a list that marked
            // both (either half first; the second finds it gone).
            if (postedBills.empty())
                continue;
            const size_t at = size_t(pick(int(postedBills.size())));
            const PostedBill b = postedBills[at];
            const QByteArray before = hash();
            engine::ReverseOutcome r;
            {
                Transaction tx(db);
                r = engine::redReverseBill(db, who, b.id);
                if (r.code == 0)
                    tx.commit();
            }
            if (r.code != 0) {
                EXPECT_EQ(r.code, -1) << "only a shortage refuses here";
                EXPECT_EQ(hash(), before) << "a refused reversal changed a table";
                continue;
            }
            checkInvariants();
            ++reversed;
            const qint64 copy = db.scalar(QStringLiteral("SELECT RedBillID FROM AAAAABG WHERE BillID = ?"), {b.id}).toLongLong();
            if (pick(2)) {
                Transaction tx(db);
                ASSERT_EQ(engine::redReverseBill(db, who, copy).code, 0);
                tx.commit();
            } else {
                Transaction tx(db);
                const bool copyFirst = pick(2);
                ASSERT_EQ(engine::deleteDraftBill(db, who, copyFirst ? copy : b.id), 0);
                ASSERT_EQ(engine::deleteDraftBill(db, who, copyFirst ? b.id : copy), 0);
                tx.commit();
                resync(b.ware, b.store);
                postedBills.erase(postedBills.begin() + qsizetype(at));
                std::erase_if(sales, [&](const SaleRow& s) {
                    return !db.scalar(QStringLiteral("SELECT 1 FROM AAAAABB WHERE BillDetailID = ?"), {s.detail}).isValid();
                });
            }
        } else {
            // A purchase draft copied for posting: the copy posts, the draft stays.
            const double amount = n * 10;
            GoodsRow r{ware, n, amount, block, {}, 0};
            if (ware == QLatin1String("W1"))
                for (int i = 0; i < int(n); ++i)
                    r.serials << QStringLiteral("S%1").arg(++serialNo);
            const qint64 draft = store(112, client, st, {r}, 0, 0);
            qint64 copy = 0;
            {
                Transaction tx(db);
                copy = engine::copyDraftBill(db, who, draft, engine::kCopyForPosting, QString());
                tx.commit();
            }
            ASSERT_GT(copy, draft);
            ASSERT_EQ(post(copy), 0);
            ++posted;
            modelReceive(ware, st, qint64(n), toCents(amount), block);
            for (const QString& s : r.serials)
                serialsIn[st].insert(s);
            Transaction tx(db);
            ASSERT_EQ(engine::deleteDraftBill(db, who, draft), 0);
            tx.commit();
        }
        if (moneyRng() % 3 == 0) {
            moneyStep(moneyRng, client, moneyBills, moneyPosted, moneyRefused);
            checkInvariants();
        }
        if (voucherRng() % 3 == 0) {
            voucherStep(voucherRng, client, moneyBills, vouchersPosted, vouchersRefused);
            checkInvariants();
        }
        if (productionRng() % 4 == 0)
            productionStep(productionRng, client, st, produced, productionRefused);
        if (orderRng() % 3 == 0)
            orderStep(orderRng, client);
        checkInvariants();
        checkLots();
        checkSerialLists(serialsIn);
        if (HasFatalFailure() || HasNonfatalFailure())
            break;
    }
    EXPECT_GT(produced, 20);
    EXPECT_GT(productionRefused, 2);
    checkBookBalances();
    checkPartnerAnalysis();
    std::printf("order deliveries %d, over-deliveries refused %d, recorded %d\n", deliveries, overRefused, overPosted);
    EXPECT_GT(deliveries, 20);
    EXPECT_GT(overRefused, 2);
    EXPECT_GT(overPosted, 1);
    EXPECT_GT(moneyPosted, 30);
    EXPECT_GT(vouchersPosted, 20);
    EXPECT_GT(vouchersRefused, 2);
    EXPECT_GT(moneyRefused, 3);
    EXPECT_GT(posted, 50);
    EXPECT_GT(refused, 5);
    EXPECT_GT(resaved, 5);
    EXPECT_GT(reversed, 5);
}

TEST_P(PostingProperty, StockChangesKeepStockHoldingsAndSerialsTogether)
{
    const unsigned seed = GetParam();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    db.exec(QStringLiteral("INSERT INTO AAAAADM (SelfID, ParentID, LongName, NEGATIVE) VALUES ('T1', '00000', 'kept', 0);"));
    const QStringList stores{QStringLiteral("K1"), QStringLiteral("K2")};
    const QStringList clients{QStringLiteral("C1"), QStringLiteral("C2")};
    // W1's serials where the model says they are: a store, or lent to a client.
    std::map<QString, std::set<QString>> serialsAt;
    int serialNo = 0;
    auto newSerials = [&](int n) {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << QStringLiteral("X%1").arg(++serialNo);
        return out;
    };
    auto takeSerials = [&](const QString& place, int n) {
        QStringList out;
        for (auto it = serialsAt[place].begin(); it != serialsAt[place].end() && out.size() < n; ++it)
            out << *it;
        return out;
    };
    for (const QString& st : stores)
        for (const QString& w : {QStringLiteral("W0"), QStringLiteral("W1"), QStringLiteral("W2")}) {
            const QStringList serials = w == QLatin1String("W1") ? newSerials(6) : QStringList();
            ASSERT_EQ(post(store(112, QStringLiteral("C1"), st, {{w, 6, 60.0 + pick(40), QString(), serials, 0}}, 0, 0)), 0);
            for (const QString& x : serials)
                serialsAt[st].insert(x);
        }
    int posted = 0, reversed = 0;
    std::set<int> postedTypes;
    for (int step = 0; step < 200; ++step) {
        SCOPED_TRACE(step);
        date = QDate(2024, 2, 1).addDays(step / 5).toString(Qt::ISODate);
        const QString st = stores[pick(2)], other = st == stores[0] ? stores[1] : stores[0];
        const QString client = clients[pick(2)];
        const QString ware = pick(3) == 0 ? QStringLiteral("W1") : (pick(2) ? QStringLiteral("W0") : QStringLiteral("W2"));
        const bool serial = ware == QLatin1String("W1");
        const int n = 1 + pick(2);
        static const int kTypes[] = {136, 143, 161, 162, 164, 165, 167, 168, 169, 170, 139, 140, 131, 132, 222, 154, 158,
                                     151, 152, 153, 155, 156, 157, 163, 166, 137, 223, 138, 150};
        const int type = kTypes[pick(int(std::size(kTypes)))];
        const bool repair = type >= 167 && type <= 170;
        if (repair && serial)
            continue; // repair goods come without the shop's serial rules here
        ChangeRow r{ware, double(n), 10.0 * n + pick(9), QString(), QString(), {}};
        QString place, arrive;           // where the model takes W1's serials from and to
        QString head = st, head2;
        switch (type) {
        case 136: case 222: case 137: case 223: head = other; head2 = st; place = st; arrive = other; break;
        case 151: place = st; arrive = QStringLiteral("consigned:") + client; break;
        case 152: place = QStringLiteral("consigned:") + client; break;
        case 153: place = QStringLiteral("consigned:") + client; arrive = st; break;
        case 166: place = QStringLiteral("lent:") + client; break;
        case 157: place = st; break;
        case 155:
            if (serial) {
                r.serials = newSerials(n);
                arrive = st;
            }
            break;
        case 138: r.amount = 5.0 * n + pick(20); break; // the new value of n units
        case 150: r.q = pick(2) ? 0 : n; r.amount = 1 + pick(9); break;
        case 143: r.position = QString(); r.position2 = QStringLiteral("P2"); place = arrive = st; break;
        case 161: case 131:
            // Borrowed serials are marked as the lender's: no own-stock issue takes them.
            if (serial) {
                r.serials = newSerials(n);
                arrive = type == 161 ? QStringLiteral("borrowed:") + st : st;
            }
            break;
        case 164: place = st; arrive = QStringLiteral("lent:") + client; break;
        case 165: place = QStringLiteral("lent:") + client; arrive = st; break;
        case 162: case 132: place = st; break;
        case 154: case 158:
            // Repricing moves value alone, up or down.
            r.q = 0;
            r.amount = pick(2) ? 5 + pick(5) : -1 - pick(3);
            break;
        case 139: case 140:
            // Off the books a serial is only logged.
            head = QStringLiteral("T1");
            if (serial)
                r.serials = newSerials(n);
            break;
        default: break;
        }
        if (serial && !place.isEmpty() && r.q > 0) {
            r.serials = takeSerials(place, n);
            if (r.serials.size() < n)
                continue;
        }
        // 162 gives back borrowed goods, 163 buys them: serial W1 borrowed is marked for its lender,
        // which the model does not follow.
        if (serial && (type == 162 || type == 163))
            continue;
        const QString before = state();
        const qint64 id = storeChange(type, client, head, head2, {r});
        const int code = post(id);
        if (code != 0) {
            // Shortages of stock or of a holding; nothing changed (post checks the hash).
            EXPECT_EQ(code, -1) << type;
            continue;
        }
        ++posted;
        postedTypes.insert(type);
        if (serial) {
            for (const QString& x : r.serials) {
                if (!place.isEmpty())
                    serialsAt[place].erase(x);
                if (!arrive.isEmpty())
                    serialsAt[arrive].insert(x);
            }
        }
        checkInvariants();
        checkStockChangeInvariants();
        if (type != 139 && type != 140 && pick(4) == 0) {
            const QString after = state();
            {
                Transaction tx(db);
                ASSERT_EQ(engine::redReverseBill(db, who, id).code, 0) << type;
                tx.commit();
            }
            EXPECT_EQ(state(), before) << "the reversal of " << type << " gives back the state before it";
            checkInvariants();
            checkStockChangeInvariants();
            ++reversed;
            const qint64 copy = db.scalar(QStringLiteral("SELECT RedBillID FROM AAAAABG WHERE BillID = ?"), {id}).toLongLong();
            {
                Transaction tx(db);
                ASSERT_EQ(engine::redReverseBill(db, who, copy).code, 0) << type;
                tx.commit();
            }
            EXPECT_EQ(state(), after) << "undoing the reversal of " << type;
        }
        checkInvariants();
        checkStockChangeInvariants();
        // Borrowed serials stand in the store they came to.
        std::map<QString, std::set<QString>> own{{stores[0], serialsAt[stores[0]]}, {stores[1], serialsAt[stores[1]]}};
        for (const QString& home : stores) {
            const std::set<QString>& borrowed = serialsAt[QStringLiteral("borrowed:") + home];
            own[home].insert(borrowed.begin(), borrowed.end());
        }
        checkSerialLists(own);
        if (HasFatalFailure() || HasNonfatalFailure())
            break;
    }
    checkBookBalances();
    EXPECT_GT(posted, 40);
    EXPECT_GT(reversed, 5);
    // The purchase and sale form's types that post through here are drawn and post, most of them.
    int sellBuy = 0;
    for (int t : {137, 138, 150, 151, 152, 153, 155, 156, 157, 163, 166, 223})
        sellBuy += int(postedTypes.count(t));
    EXPECT_GE(sellBuy, 10);
}

INSTANTIATE_TEST_SUITE_P(Seeds, PostingProperty, ::testing::ValuesIn(kSeeds));
