// Red reversal and the deletion of reversed pairs through a real server: a sale and a purchase
// (with serials and payments) reversed give back stock, cost and every balance, and the books
// still hold together; reversing the copy undoes the reversal; a reversed pair deletes with all it
// wrote; every refusal code in one table, each leaving every table as it was. Beside reversal, the
// journal's other commands: a posted bill copied back into a draft, drafts handed to another
// operator, a posted bill's header corrected, orders finished by hand, the drafts listed by
// audit state, and the audit set-up stored in one call. A row's colour and size are stored beside
// it, refused when they name no colour or size, and kept by posting, reversal and copies.
#include "args/MethodArgs.h"
#include "helper_bills.h"
#include <gtest/gtest.h>

using namespace billtest;
using testkit::RawClient;

namespace {

// Seeds the least each test needs: partner C1, store K1, two employees and one ware per costing
// case. W0 has CostingMode 0 and is the averaged ware, W1 has CostingMode 1 and is costed first
// in, first out, and WS is the one ware with StrictSerial set. The names 'average' and 'fifo' come
// back in refusal texts and statistics, so renaming a ware breaks those expectations.
const char* kFixture = R"(
UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';
INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', 'partner');
INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', 'store one');
INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', 'clerk'), ('00007', '00000', 'other');
INSERT INTO AAAAACV (PersonID) VALUES ('00007');
INSERT INTO AAAAAFT (SelfID, ParentID, LongName, CostingMode, StrictSerial) VALUES
  ('W0', '00000', 'average', 0, 0), ('W1', '00000', 'fifo', 1, 0), ('WS', '00000', 'serial', 0, 1);
)";

// Each test gets its own server and client, because GoogleTest builds a new fixture object for
// every TEST_F. Bills are inserted as drafts by SQL and then posted, reversed or deleted through
// real calls. books() takes a snapshot to compare before and after, while checkBooks() tests that
// the tables agree with each other at one moment.
class RedReverseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.sql(QString::fromUtf8(kFixture));
        c.openSet(server.accountSet());
    }
    // Stores and posts a bill of one goods row, with a cash row and serials when given.
    qint64 posted(int type, const char* ware, double q, double amount, double cash = 0, QStringList serials = {})
    {
        // Ids go up in hundreds to leave room for the rows: the first bill is 100, its goods row
        // 101 and its cash row 102. Bills a test inserts by hand must keep clear of these numbers.
        const qint64 id = ++nextId * 100;
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, StockID, CompanyID) "
                                  "VALUES (%1, %2, 1, '2024-03-05', 'C1', 'K1', '00001')")
                       .arg(id)
                       .arg(type));
        // The goods row id is the bill id plus one, so the SQL gets the bill back as %1 - 1, for
        // example 101 - 1 = 100. %4 fills both amount columns, so these rows carry no tax.
        server.sql(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, TaxSumTo, SumTo, Orientation) "
                                  "VALUES (%1, %1 - 1, '%2', %3, %4, %4, 1001)")
                       .arg(id + 1)
                       .arg(QLatin1String(ware))
                       .arg(q)
                       .arg(amount));
        // Without cash the bill has no payment row at all, and the whole amount stays open with
        // the partner.
        if (cash > 0)
            server.sql(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, AccountID, SumTo, Orientation) "
                                      "VALUES (%1, %2, '0000100003', %3, 1010)")
                           .arg(id + 2)
                           .arg(id)
                           .arg(cash));
        // LineNumber must equal the BillDetailID of the goods row, here id + 1, because that is
        // what ties a serial to its row.
        for (const QString& s : serials)
            server.sql(QStringLiteral("INSERT INTO AAAAABN (BillID, LineNumber, SerialNo) VALUES (%1, %2, '%3')").arg(id).arg(id + 1).arg(s));
        // The -9 fills the result slot before the call, so an answer that left it alone could not
        // pass for 0.
        const auto r = c.call(disp::PostSavedBill, {kAdmin, QStringLiteral("00001"), QStringLiteral("MV"), id, type, 0, 0, -9,
                                                    QString(), QString(), QString(), QString()})
                           .answer.args;
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and do
        // not compile in a function that returns one. A failed posting is therefore recorded and
        // the test goes on with the id.
        EXPECT_EQ(r.value(args::PostSavedBill::Result).toInt(), 0);
        return id;
    }
    // Hands back the whole argument list as the server left it. Slots 3 to 6 go in as empty texts,
    // and slot 3 comes back with the ware's name in some refusals; slot 7 goes in as -9 and comes
    // back as the code. The id is a QVariant so that a test can also send text.
    QVariantList reverse(const QVariant& id)
    {
        return c.call(disp::RedReverseBill, {kAdmin, QStringLiteral("00001"), id, QString(), QString(), QString(), QString(), -9})
            .answer.args;
    }
    int reverseCode(const QVariant& id) { return reverse(id).value(7).toInt(); }
    // Result slot 5 holds the code. The bill type sent is fixed at 112, so this helper serves
    // purchases and their reversal copies; a sale would need its own type passed.
    int deleteBill(qint64 id)
    {
        return c.call(disp::DeleteDraftBill, {kAdmin, QStringLiteral("00001"), QStringLiteral("MV_PC_"), 112, id, -9})
            .answer.args.value(5)
            .toInt();
    }
    QString text(const QString& sql) { return server.scalar(sql).toString(); }
    // A QVariant without a number converts to 0.0, so a NULL would look like a zero count. The
    // sums below are wrapped in COALESCE or counted with COUNT(*) to make the 0 deliberate.
    double num(const QString& sql) { return server.scalar(sql).toDouble(); }
    // Every balance and lot the books keep, as one text.
    QString books()
    {
        // Four parts split by bars: account balances, partner balances, quantity and cost per
        // ware, and serials in stock. Accounts at zero are left out, so one that returns to zero
        // reads like one never used. Lots are summed per ware, so two different splits into lots
        // with the same totals give the same text. The inner ORDER BY keeps the order steady
        // between snapshots.
        return text(QStringLiteral(
            "SELECT (SELECT group_concat(x, ' ') FROM (SELECT AccountID || '=' || printf('%.2f', SumTo) x FROM AAAAAAA WHERE "
            "abs(SumTo) > 1e-9 ORDER BY AccountID)) || ' | ' || (SELECT group_concat(x, ' ') FROM (SELECT ClientID || ':' || "
            "printf('%.2f/%.2f', ReceiveSumTo, PayableSumTo) x FROM AAAAABW ORDER BY ClientID)) || ' | ' || COALESCE((SELECT "
            "group_concat(x, ' ') FROM (SELECT WareID || ':' || printf('%.3f/%.2f', SUM(Quantity), SUM(SumTo)) x FROM AAAAAEY GROUP BY "
            "WareID ORDER BY WareID)), '') || ' | ' || COALESCE((SELECT group_concat(SerialNo) FROM (SELECT SerialNo FROM AAAAAEW "
            "ORDER BY SerialNo)), '')"));
    }
    // The books hold together: lots = movements, stock account = lots, balances = lines, every
    // bill balances, partners = their lines, strict serials = stock.
    void checkBooks()
    {
        // Movements enter with their sign turned, so each ware and store must sum to zero in
        // quantity and value. UNION ALL matters here: a plain UNION would merge two identical
        // movements into one and report a false difference.
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM (SELECT WareID, StockID, SUM(Q) q, SUM(V) v FROM (SELECT WareID, StockID, "
                                     "Quantity Q, SumTo V FROM AAAAAEY UNION ALL SELECT WareID, StockID, -Quantity, -SumTo FROM "
                                     "tv_stock_move) GROUP BY WareID, StockID) WHERE abs(q) > 1e-6 OR abs(v) > 1e-6")),
                  0);
        // The stock account is compared with the value of all lots together, across companies and
        // stores, and not ware by ware.
        EXPECT_NEAR(num(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAAA WHERE AccountID = '0000100001'")),
                    num(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAEY")), 1e-6);
        // SumTo00 is taken off first because that part of the balance has no journal lines behind
        // it. What remains must equal the lines of the same account and company.
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAAAA A WHERE abs(A.SumTo - A.SumTo00 - (SELECT COALESCE(SUM(SumTo), 0) "
                                     "FROM AAAAAAN N WHERE N.AccountID = A.AccountID AND N.CompanyID = A.CompanyID)) > 1e-6")),
                  0);
        // Accounts under '00001', '00004' and '00006' count as plus and the others as minus, and
        // each bill must come to zero. Goods of 40 on the stock account, 10 paid from '0000100003'
        // and 30 on '0000200001' would give 40 - 10 - 30 = 0.
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM (SELECT BillID, SUM(CASE WHEN substr(AccountID, 1, 5) IN ('00001', "
                                     "'00004', '00006') THEN SumTo ELSE -SumTo END) s FROM AAAAAAN GROUP BY BillID) WHERE abs(s) > 1e-6")),
                  0);
        // ReceiveSumTo is held against the partner's lines on account '0000100005' and
        // PayableSumTo against those on '0000200001'. Both are running totals, so a reversal that
        // wrote lines without updating the partner would show here.
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABW W WHERE abs(W.ReceiveSumTo - (SELECT COALESCE(SUM(SumTo), 0) FROM "
                                     "AAAAAAN N WHERE N.AccountID = '0000100005' AND N.ClientID = W.ClientID)) > 1e-6 OR "
                                     "abs(W.PayableSumTo - (SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAAN N WHERE N.AccountID = "
                                     "'0000200001' AND N.ClientID = W.ClientID)) > 1e-6")),
                  0);
        // Only WS demands serials, so it is the one ware where pieces in stock and serials in
        // stock must be equal in number.
        EXPECT_EQ(num(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM AAAAAEY WHERE WareID = 'WS'")),
                  num(QStringLiteral("SELECT COUNT(*) FROM AAAAAEW WHERE WareID = 'WS'")));
    }
    // The server must be declared before the client: members are initialised in order of
    // declaration and the client reads server.port(). They are destroyed in reverse, so the client
    // goes first.
    testkit::TestServer server;
    RawClient c{server.port()};
    int nextId = 0;
};

} // namespace

// Follows one sale through reversal, undoing and a second reversal, then reverses purchases from a
// shared pool and one with serials. The parts run on the same books, so each starts from the stock
// the one before left: W0 holds 4 pieces worth 40 when the second part begins.
TEST_F(RedReverseTest, SaleAndPurchaseReversedGiveEverythingBack)
{
    posted(112, "W0", 4, 40, 10);
    const QString beforeSale = books();
    // The 4 pieces cost 10 each, so the sale takes out the full 40 of cost while charging 100.
    // Reversal has to restore 40 and not 100, and it has to do so from an empty pool.
    const qint64 sale = posted(115, "W0", 4, 100, 30); // empties the pool
    const QString afterSale = books();
    ASSERT_EQ(reverseCode(sale), 0);
    EXPECT_EQ(books(), beforeSale) << "stock, cost and balances are back";
    checkBooks();
    // RedBillID on the original points to the copy and RedOfBillID on the copy points back. The
    // tests find the copy through the first link because the reversal call does not give them its
    // id.
    const qint64 copy = num(QStringLiteral("SELECT RedBillID FROM AAAAABG WHERE BillID = %1").arg(sale));
    // The copy carries Abolish 'T', the date of the original and Draft 2, the posted state. The
    // sale is the second bill posted, id 200, so the text reads T200/2024-03-05/2.
    EXPECT_EQ(text(QStringLiteral("SELECT Abolish || RedOfBillID || '/' || Date || '/' || Draft FROM AAAAABG WHERE BillID = %1").arg(copy)),
              QStringLiteral("T%1/2024-03-05/2").arg(sale));
    EXPECT_EQ(text(QStringLiteral("SELECT OldAbolish FROM AAAAABG WHERE BillID = %1").arg(sale)), QStringLiteral("T"));
    EXPECT_EQ(text(QStringLiteral("SELECT OldAbolish FROM AAAAABG WHERE BillID = %1").arg(copy)), QStringLiteral("T"))
        << "the copy is drawn red too";
    // The copy's row keeps the sale's figures with a positive sign, including the cost of 40 that
    // was booked, so code that reads these rows must take the direction from the bill's marks and
    // not from the quantity.
    EXPECT_EQ(text(QStringLiteral("SELECT Quantity || '/' || CostSumTo || '/' || TaxSumTo FROM AAAAABB WHERE BillID = %1").arg(copy)),
              QStringLiteral("4.0/40.0/100.0"));
    EXPECT_EQ(reverseCode(sale), -116) << "reversed already";

    // Reversing the copy undoes the reversal: the sale stands again.
    ASSERT_EQ(reverseCode(copy), 0);
    // The snapshot taken after the sale must match, which includes the receivable of 70 left from
    // 100 less 30 in cash.
    EXPECT_EQ(books(), afterSale);
    // Undoing removes the copy itself; no third bill is left that would reverse the reversal.
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillID = %1").arg(copy)), 0);
    // Both marks have to be cleared. A RedBillID left behind would point to a bill that no longer
    // exists.
    EXPECT_EQ(text(QStringLiteral("SELECT OldAbolish || '/' || RedBillID FROM AAAAABG WHERE BillID = %1").arg(sale)),
              QStringLiteral("F/0"));
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAAAN WHERE BillID = %1 AND Orientation = 1010").arg(sale)), 1)
        << "the sale shows its own cash row only";
    checkBooks();
    // A second reversal shows that the undo left the sale fully reversible; a mark left set would
    // bring back -116.
    ASSERT_EQ(reverseCode(sale), 0);
    EXPECT_EQ(books(), beforeSale);
    checkBooks();

    // A purchase whose lot went into a pool another purchase shares, reversed after a sale.
    const qint64 first = posted(112, "W0", 3, 33);
    posted(112, "W0", 3, 27);
    const qint64 part = posted(115, "W0", 2, 40);
    ASSERT_EQ(reverseCode(first), 0);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAAEY WHERE Quantity < 0")), 0);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SUM(Quantity) FROM AAAAAEY WHERE WareID = 'W0'")), 4 + 3 + 3 - 2 - 3);
    checkBooks();
    // The pool has changed since this sale was posted, so there is no earlier snapshot to return
    // to. The test asks instead that all the books still agree.
    ASSERT_EQ(reverseCode(part), 0);
    checkBooks();

    // A purchase with serials and a payment, reversed while its goods are all there.
    const QString beforeBuy = books();
    const qint64 buy = posted(112, "WS", 2, 50, 20, {QStringLiteral("SA"), QStringLiteral("SB")});
    ASSERT_EQ(reverseCode(buy), 0);
    EXPECT_EQ(books(), beforeBuy);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABP WHERE Tag = 3")), 2) << "the serials left under the copy";
    checkBooks();
}

// Walks the conditions for deletion in order: refused while the purchase stands, refused while the
// copy has a voucher, then done. Deletion takes either half's id and must treat the pair as one.
TEST_F(RedReverseTest, ReversedPairDeletesWithAllItWrote)
{
    const QString empty = books();
    const qint64 buy = posted(112, "W1", 3, 30, 5);
    EXPECT_EQ(deleteBill(buy), -1) << "posted and not reversed";
    ASSERT_EQ(reverseCode(buy), 0);
    const qint64 copy = num(QStringLiteral("SELECT RedBillID FROM AAAAABG WHERE BillID = %1").arg(buy));
    // The flag is set on the copy while deletion is asked for the original, which proves that the
    // other half is looked at as well.
    server.sql(QStringLiteral("UPDATE AAAAABG SET cwFlag = 1 WHERE BillID = %1").arg(copy));
    EXPECT_EQ(deleteBill(buy), -2) << "the copy has a voucher";
    server.sql(QStringLiteral("UPDATE AAAAABG SET cwFlag = 0 WHERE BillID = %1").arg(copy));
    // This time the copy's id is given, and the original has to go with it.
    ASSERT_EQ(deleteBill(copy), 0);
    // Both ids are searched in the headers, rows, journal lines, stock movements and serial
    // records, since a row left in any of these would belong to no bill.
    for (const char* t : {"AAAAABG", "AAAAAAP", "AAAAAAN", "tv_stock_move", "AAAAABP"})
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BillID IN (%2, %3)").arg(QLatin1String(t)).arg(buy).arg(copy)), 0)
            << t;
    EXPECT_EQ(books(), empty);
    checkBooks();
    EXPECT_EQ(deleteBill(buy), 0) << "gone with its copy: a list that marked both halves reports no failure";
    EXPECT_EQ(books(), empty);
}

// The cases run in order on one server and their setup is not rolled back, so a later case may
// first have to undo an earlier one. Moving or inserting a case can change which refusal answers
// first.
TEST_F(RedReverseTest, EveryRefusalNamesItsCauseAndChangesNothing)
{
    posted(112, "W1", 2, 20);
    const qint64 sold = posted(112, "W0", 2, 20);
    // Sells both pieces of W0, so the purchase before it has nothing left to take back.
    posted(115, "W0", 2, 30);      // the goods of `sold` are gone
    // A purchase that is reversible as it stands, so that each later case blocks it with one
    // condition of its own.
    const qint64 plain = posted(112, "W1", 1, 10);
    struct Case
    {
        const char* what;
        QByteArray setup; // SQL run first
        QVariant id;       // the bill (or text sent as the id)
        int code;
        // Expected text in answer slot 3. The default means the slot must come back empty; the
        // cases about goods expect the name of the ware.
        const char* out1 = "";
    };
    const QString p = QString::number(plain);
    // Ids from 7000 up stay clear of the posted bills 100 to 400. The closed-period case first
    // takes back the till mark of the case before, and the deleted-ware case first removes the
    // closed March period, which would otherwise still cover the bill's date.
    const QList<Case> cases = {
        {"no such bill", "", 999999, -1},
        {"not a number", "", QStringLiteral("12x"), -1},
        {"goods to take back are gone", "", sold, -1, "average"},
        {"an order", "INSERT INTO AAAAABJ (BillID, BillType, Draft) VALUES (7000, 114, 0)", 7000, -101},
        {"a draft", "INSERT INTO AAAAABG (BillID, BillType, Draft) VALUES (7001, 112, 1)", 7001, -101},
        {"a tool lend bill", "INSERT INTO AAAAABG (BillID, BillType, Draft, Date) VALUES (7002, 231, 2, '2024-03-05')", 7002, -101},
        {"a card-made receipt", "INSERT INTO AAAAABG (BillID, BillType, Draft, Date, VipCardID) VALUES (7003, 171, 2, '2024-03-05', 5)",
         7003, -101},
        {"made by the till while item 44 is off", "UPDATE AAAAABG SET IsRetailBill = 1 WHERE BillID = " + p.toLatin1(), plain, -101},
        {"in a closed period", "UPDATE AAAAABG SET IsRetailBill = 0 WHERE BillID = " + p.toLatin1() + ";"
                               + QByteArray("INSERT INTO AAAAADF (FiscalYear, Period, StartDate, EndDate, Closed) VALUES ('2024', 3, '2024-03-01', "
                               "'2024-03-31', 1)"),
         plain, -14},
        {"ware deleted", "DELETE FROM AAAAADF; UPDATE AAAAAFT SET Deleted = 1 WHERE SelfID = 'W1'", plain, -110, "fifo"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        if (!k.setup.isEmpty())
            server.sql(QString::fromUtf8(k.setup));
        // Hashed after the setup, so the setup's own changes do not count and the comparison
        // covers the refused call alone.
        const QByteArray before = tableHash(server);
        const QVariantList r = reverse(k.id);
        EXPECT_EQ(r.value(7).toInt(), k.code);
        EXPECT_EQ(r.value(3).toString(), QString::fromUtf8(k.out1));
        EXPECT_EQ(tableHash(server), before);
    }
}

// Copies a posted purchase with payment and serials into a draft, then reverses the purchase and
// posts the draft, so the copy is proved usable and not just equal in its columns.
TEST_F(RedReverseTest, PostedBillCopiesBackIntoADraft)
{
    const qint64 buy = posted(112, "WS", 2, 50, 20, {QStringLiteral("SA"), QStringLiteral("SB")});
    server.sql(QStringLiteral("UPDATE AAAAABG SET Number = 'JH-9' WHERE BillID = %1").arg(buy));
    // One number carries both outcomes: the new draft's id on success and -1 on refusal. Callers
    // must test the sign before using it as an id.
    const int draft = c.result(disp::CopyBillToDraft, {kAdmin, QStringLiteral("00001"), buy, -9});
    ASSERT_GT(draft, buy);
    // The number 'JH-9' is not taken over, which is why the middle part is empty; the type stays
    // 112 and Draft is back to 1.
    EXPECT_EQ(text(QStringLiteral("SELECT Draft || '/' || Number || '/' || BillType FROM AAAAABG WHERE BillID = %1").arg(draft)),
              QStringLiteral("1//112"));
    // Both kinds of row must be copied: the goods row with 2 pieces for 50, and the payment row
    // with no quantity and the 20 paid.
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(Orientation || ':' || Quantity || ':' || SumTo, ' ') FROM (SELECT * FROM "
                                  "AAAAAAR WHERE BillID = %1 ORDER BY BillDetailID)")
                       .arg(draft)),
              QStringLiteral("1001:2.0:50.0 1010:0.0:20.0"));
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(SerialNo) FROM AAAAABN WHERE BillID = %1").arg(draft)), QStringLiteral("SA,SB"));
    // The draft posts like any other: the serials must be out of stock first, so reverse the bill.
    ASSERT_EQ(reverseCode(buy), 0);
    const qint64 copy = num(QStringLiteral("SELECT RedBillID FROM AAAAABG WHERE BillID = %1").arg(buy));
    const auto post = c.call(disp::PostSavedBill, {kAdmin, QStringLiteral("00001"), QStringLiteral("MV"), draft, 112, 0, 0, -9,
                                                   QString(), QString(), QString(), QString()})
                          .answer.args;
    EXPECT_EQ(post.value(args::PostSavedBill::Result).toInt(), 0);
    checkBooks();
    // A reversal copy cannot serve as the source of a draft, and it answers with the same -1 as a
    // missing bill or an id that is no number.
    for (const QVariant& id : {QVariant(copy), QVariant(999999), QVariant(QStringLiteral("x1"))})
        EXPECT_EQ(c.result(disp::CopyBillToDraft, {kAdmin, QStringLiteral("00001"), id, -9}), -1) << id.toString().toStdString();
}

TEST_F(RedReverseTest, DraftsHeadersAndOrders)
{
    // Draft 900 has '00000' in AuditingMan and counts as the caller's own, while 901 belongs to
    // '00007'. Number 'D-1' lets the test find 900 together with its copy. Row 910 and order 920
    // serve as ids that are not drafts.
    server.sql(QStringLiteral(
        "INSERT INTO AAAAABG (BillID, BillType, Draft, AuditingMan, AuditingMan1, AuditingMan2, Number) VALUES (900, 115, 1, '00000', "
        "'00000', '00000', 'D-1'), (901, 115, 1, '00007', '', '', '');"
        "INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity) VALUES (910, 900, 'W0', 1);"
        "INSERT INTO AAAAABJ (BillID, BillType, Draft) VALUES (920, 114, 0);"
        "INSERT INTO AAAAABS (SelfID, ParentID, LongName) VALUES ('D1', '00000', 'sales')"));
    // With move false the receiver gets a copy and the original stays; with move true the draft
    // itself changes hands.
    auto submit = [&](const QVariant& id, const QString& to, bool move) {
        return c.result(disp::SubmitDraftBill, {kAdmin, QStringLiteral("00001"), id, to, move, -9});
    };
    EXPECT_EQ(submit(900, QStringLiteral("E9"), true), -1) << "unknown operator";
    EXPECT_EQ(submit(901, QStringLiteral("E1"), true), -1) << "another operator's draft";
    EXPECT_EQ(submit(910, QStringLiteral("E1"), true), -1) << "no draft";
    ASSERT_EQ(submit(900, QStringLiteral("E1"), false), 0);
    // The original keeps its three names. The copy has E1 as maker and both audit marks empty, so
    // an approval given to the original does not pass to it.
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(BillID || ':' || AuditingMan || ':' || AuditingMan1 || ':' || AuditingMan2) "
                                  "FROM AAAAABG WHERE Number = 'D-1'")),
              QStringLiteral("900:00000:00000:00000,%1:E1::").arg(num(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG"))));
    ASSERT_EQ(submit(900, QStringLiteral("E1"), true), 0);
    EXPECT_EQ(text(QStringLiteral("SELECT AuditingMan || ':' || AuditingMan1 || ':' || AuditingMan2 FROM AAAAABG WHERE BillID = 900")),
              QStringLiteral("E1:00000:"));
    // The same call succeeded a moment ago; now AuditingMan is E1, so the caller has lost the
    // right to hand the draft on.
    EXPECT_EQ(submit(900, QStringLiteral("E1"), true), -1) << "no longer the maker";

    // A posted bill's header: the handler and department go into its rows and lines.
    const qint64 sale = posted(112, "W0", 2, 20, 5);
    // The operator id is sent with the call, so it has to match the login of the client passed as
    // via. Summary, invoice number and the sum 12.5 are fixed; the tests vary the handler,
    // department, number and date.
    auto header = [&](const QString& person, const QString& branch, const QString& number, const QString& date, RawClient& via,
                      const QString& op) {
        return via.result(disp::UpdateBillHeader, {op, QStringLiteral("00001"), sale, person, branch, number, QStringLiteral("fixed"),
                                                   QString(), QStringLiteral("普通"), QStringLiteral("F-1"), 12.5, date, -9});
    };
    EXPECT_EQ(header(QStringLiteral("E9"), QStringLiteral("D1"), QString(), QString(), c, kAdmin), -1);
    EXPECT_EQ(header(QStringLiteral("E1"), QStringLiteral("D9"), QString(), QString(), c, kAdmin), -1);
    EXPECT_EQ(header(QStringLiteral("E1"), QStringLiteral("D1"), QString(), QStringLiteral("2024-13-40"), c, kAdmin), -1);
    RawClient other(server.port());
    other.checkSet(server.accountSet());
    ASSERT_EQ(other.login(QStringLiteral("00007"), QString()), 0);
    // Operator 00007 is refused for the number alone: the next call leaves it empty and passes
    // with the same handler and department.
    EXPECT_EQ(header(QStringLiteral("E1"), QStringLiteral("D1"), QStringLiteral("N-2"), QString(), other, QStringLiteral("00007")), -102)
        << "a new number needs right 552";
    ASSERT_EQ(header(QStringLiteral("E1"), QStringLiteral("D1"), QString(), QStringLiteral("2024-03-06"), other, QStringLiteral("00007")), 0);
    // The columns are joined without separators, so the text reads E1, D1, fixed, F-1, 12.5 and
    // 2024-03-06. The date passed in the call ends up in InvoiceDate.
    EXPECT_EQ(text(QStringLiteral("SELECT PersonID || projectid || Summary || InvoiceNo || InvoiceSumTo || InvoiceDate FROM AAAAABG "
                                  "WHERE BillID = %1")
                       .arg(sale)),
              QStringLiteral("E1D1fixedF-112.52024-03-06"));
    // DISTINCT over rows and journal lines together leaves one entry when they agree; a line still
    // holding another handler or department would add a second.
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(DISTINCT PersonID || BranchID) FROM (SELECT PersonID, BranchID FROM AAAAAAP WHERE "
                                  "BillID = %1 UNION ALL SELECT PersonID, BranchID FROM AAAAAAN WHERE BillID = %1)")
                       .arg(sale)),
              QStringLiteral("E1D1"));

    // Orders finished by hand.
    EXPECT_EQ(c.result(disp::SetBillOverState, {kAdmin, QStringLiteral("00001"), 920, -1, 1, -9}), 0);
    EXPECT_EQ(num(QStringLiteral("SELECT UserOver FROM AAAAABJ WHERE BillID = 920")), 1);
    EXPECT_EQ(c.result(disp::SetBillOverState, {kAdmin, QStringLiteral("00001"), sale, -1, 1, -9}), -1) << "not an order";
}

// Stores an audit set-up of two levels for type 112, reads it back, replaces it, and then lists
// drafts by how far their audit marks go. Type 115 gets no set-up, which draft 802 relies on.
TEST_F(RedReverseTest, AuditSetUpInOneCallAndDraftsByAuditState)
{
    // Draft 800 has both audit marks, 801 only the first, and 802 none, but its type has no levels
    // to pass.
    server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, AuditingMan, AuditingMan1, AuditingMan2, CompanyID) VALUES "
                              "(800, 112, 1, '00000', 'E1', 'E1', '00001'), (801, 112, 1, '00000', 'E1', '', '00001'), "
                              "(802, 115, 1, '00000', '', '', '00001')"));
    auto auditors = [&](int levels, const QString& list) {
        return c.result(disp::SetBillAuditors, {kAdmin, QStringLiteral("00001"), 112, levels, QStringLiteral("一审"),
                                                QStringLiteral("二审"), QString(), QString(), QString(), list, QStringLiteral("IL"), -9});
    };
    // A semicolon parts the levels and a comma the people within one, with blanks ignored. "E1,
    // 00007;E1" gives E1 and 00007 at level 1 and E1 again at level 2, so one person may stand at
    // several levels.
    ASSERT_EQ(auditors(2, QStringLiteral("E1, 00007;E1")), 1);
    // Mode "IS" reads the set-up back through QueryProvider, where "IL" stored it. Its success
    // code is 0, while storing answers 1.
    ASSERT_EQ(c.result(disp::SetBillAuditors, {kAdmin, QStringLiteral("00001"), 112, 0, QString(), QString(), QString(), QString(),
                                               QString(), QString(), QStringLiteral("IS"), -9}),
              0);
    QStringList set;
    for (const QVariantMap& m : rowsOf(c.fetch(QStringLiteral("QueryProvider"))))
        set << m.value(QStringLiteral("auditing")).toString() + QLatin1Char(':') + m.value(QStringLiteral("personid")).toString();
    EXPECT_EQ(set, (QStringList{"1:E1", "1:00007", "2:E1"}));
    EXPECT_EQ(text(QStringLiteral("SELECT AuditLevels || AuditName2 FROM AAAAABQ WHERE BillType = 112 AND NodeSum = 0 LIMIT 1")),
              QStringLiteral("2二审"));
    // Reloaded as stored; a second store replaces the auditors.
    ASSERT_EQ(auditors(2, QStringLiteral(";00007")), 1);
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(Auditing || ':' || PersonID) FROM AAAAAAL WHERE BillType = 112")),
              QStringLiteral("2:00007"));

    // A refused query returns an empty text, which matches neither expected list and so fails the
    // comparison.
    auto drafts = [&](int audited) {
        if (c.result(disp::QueryDraftAuditBills, {kAdmin, QStringLiteral("00001"), kAdmin, 1, audited, -9}) != 0)
            return QString();
        QStringList ids;
        for (const QVariantMap& m : rowsOf(c.fetch(QStringLiteral("QueryProvider"))))
            ids << m.value(QStringLiteral("billid")).toString();
        return ids.join(QLatin1Char(','));
    };
    EXPECT_EQ(drafts(1), QStringLiteral("800,802")) << "every level marked (115 has none)";
    EXPECT_EQ(drafts(0), QStringLiteral("801"));
}

// Covers three commands that read or reprice bills: totals over chosen bills, a comparison of two
// bills ware by ware, and the price list of drafts in a period.
TEST_F(RedReverseTest, StatisticsComparisonAndDraftPrices)
{
    server.sql(QStringLiteral("INSERT INTO AAAAAFX (WareID, UnitRowNumber, UnitID, UnitName, UnitRate) VALUES ('W0', 1, 'BOX', 'box', 10)"));
    const qint64 a = posted(112, "W0", 4, 40);
    const qint64 b = posted(112, "W1", 2, 30);
    const qint64 s = posted(115, "W0", 1, 20);
    auto lines = [&](const QString& provider, const QStringList& fields) {
        QStringList out;
        for (const QVariantMap& m : rowsOf(c.fetch(provider))) {
            QStringList cells;
            for (const QString& f : fields)
                cells << m.value(f).toString();
            out << cells.join(QLatin1Char(':'));
        }
        return out.join(QLatin1Char(' '));
    };
    // The uneven blanks are deliberate input: the id list has to be read with or without a blank
    // after the comma.
    const QString ids = QStringLiteral("%1, %2,%3").arg(a).arg(b).arg(s);
    ASSERT_EQ(c.result(disp::StatChosenBills, {kAdmin, QStringLiteral("00001"), 1, QStringLiteral("C"), ids, -9}), 0);
    // Purchase and sale are added and not set against each other: W0 gives 4 + 1 = 5 pieces and 40
    // + 20 = 60, so the price is 12. W1 has no second unit and shows an empty name and a rate of
    // 0.
    EXPECT_EQ(lines(QStringLiteral("QueryProvider"), {"longname", "stockid", "quantity", "sumto", "price", "unit2", "unitrate1"}),
              QStringLiteral("average:K1:5:60:12:box:10 fifo:K1:2:30:15::0"));
    // A list with anything besides ids in it is refused as a whole with -2, and the numbers it
    // does contain are not used.
    EXPECT_EQ(c.result(disp::StatChosenBills, {kAdmin, QStringLiteral("00001"), 1, QStringLiteral("C"), QStringLiteral("1,2 or 1=1"), -9}),
              -2);

    ASSERT_EQ(c.result(disp::CompareBillWares, {kAdmin, QStringLiteral("00001"), QStringLiteral("MV"), QStringLiteral("D"),
                                                QStringLiteral("D"), a, 112, s, 115, -9}),
              0);
    // The difference is the second bill less the first: 1 - 4 = -3.
    EXPECT_EQ(lines(QStringLiteral("QueryProvider"), {"wareid", "originalqty", "quantity", "differqty"}), QStringLiteral("W0:4:1:-3"));

    // Draft prices: one line per ware and unit; a new price recalculates the rows and the totals.
    server.sql(QStringLiteral(
        "INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID) VALUES (700, 115, 1, '2024-03-05', 'C1'), (701, 115, 1, "
        "'2024-04-05', 'C1');"
        "INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, UnitID, UnitRate, Quantity, Price, SumTo, TaxAtion, TaxSumTo) VALUES "
        "(710, 700, 'W0', 'BOX', 10, 20, 3, 6, 10, 6.6), (711, 700, 'W0', '', 1, 5, 1, 5, 0, 5), (712, 701, 'W0', 'BOX', 10, 10, 3, 3, 0, 3)"));
    // Mode "R" lists prices and "U" sets one. The ware is sent just for "U"; the empty ware in the
    // listing lets all wares through. The period is always March 2024.
    auto prices = [&](const QString& mode, const QString& unit, double price) {
        return c.result(disp::EditDraftPrices, {kAdmin, QStringLiteral("00001"), mode, QStringLiteral("2024-03-01"),
                                                QStringLiteral("2024-03-31"), QString(), mode == QLatin1String("U") ? QStringLiteral("W0") : QString(),
                                                unit, 115, price, -9});
    };
    ASSERT_EQ(prices(QStringLiteral("R"), QString(), 0), 0);
    // Quantity is shown in the row's own unit: 20 pieces at a rate of 10 are 2 boxes at 3 each.
    // The loose pieces of the same ware form a line of their own.
    EXPECT_EQ(lines(QStringLiteral("QueryProvider"), {"selfid", "unitid", "unitname", "quantity", "price"}),
              QStringLiteral("W0:::5:1 W0:BOX:box:2:3"));
    EXPECT_EQ(prices(QStringLiteral("U"), QStringLiteral("BOX"), 4), 1) << "the April draft lies outside the period";
    // The new price of 4 is per box, so 2 boxes make 8.0, and the row's 10 percent tax makes 8.8.
    EXPECT_EQ(text(QStringLiteral("SELECT Price || '/' || SumTo || '/' || TaxSumTo FROM AAAAAAR WHERE BillDetailID = 710")),
              QStringLiteral("4.0/8.0/8.8"));
    // The bill total is built from the taxed amounts: 8.8 for the repriced row plus 5 for the one
    // left alone.
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SumTo FROM AAAAABG WHERE BillID = 700")), 13.8);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT Price FROM AAAAAAR WHERE BillDetailID = 712")), 3);
    EXPECT_EQ(prices(QStringLiteral("X"), QString(), 1), -1);
}

// Takes colour and size from a draft's rows through comparison, posting, opening, reversal and
// copying back. Row 903 stays without a colour throughout, so the blank case is carried along at
// each step.
TEST_F(RedReverseTest, ColourAndSizeTravelWithTheRows)
{
    // Colour '00001' is a class with two colours beneath it and is there to be refused. Colour and
    // size both use the id '0000100001' but in separate tables, so a lookup in the wrong one shows
    // up as a wrong name.
    server.sql(QStringLiteral(
        "INSERT INTO AAAAACC (SelfID, ParentID, NodeSum, LongName) VALUES ('0000100001', '00001', 0, '红'), "
        "('0000100002', '00001', 0, '蓝'), ('00001', '00000', 2, 'colours');"
        "INSERT INTO AAAAAEC (SelfID, ParentID, LongName) VALUES ('0000100001', '00000', 'XL');"
        "INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, StockID, CompanyID) VALUES (900, 112, 1, '2024-03-05', 'C1', "
        "'K1', '00001'), (950, 112, 1, '2024-03-05', 'C1', 'K1', '00001');"
        "INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, TaxSumTo, SumTo, Orientation) VALUES (901, 900, 'W0', 3, 30, 30, "
        "1001), (902, 900, 'W0', 2, 20, 20, 1001), (903, 900, 'W1', 1, 5, 5, 1001), (951, 950, 'W0', 1, 1, 1, 1001)"));
    auto colour = [&](const QVariant& bill, const QVariant& row, const QString& color, const QString& size) {
        return c.result(disp::SaveRowColorSize, {kAdmin, QStringLiteral("00001"), bill, row, color, size, -9});
    };
    ASSERT_EQ(colour(900, 901, QStringLiteral("0000100001"), QStringLiteral("0000100001")), 0);
    // An empty size is accepted: a row may have a colour and no size.
    ASSERT_EQ(colour(900, 902, QStringLiteral("0000100002"), QString()), 0);
    // Code -2 means the colour or size is not usable, and -1 that the bill or row is not. Most
    // cases aim at row 903, which has no colour yet, so a value wrongly stored would change the
    // hash.
    const struct
    {
        const char* what;
        QVariant bill, row;
        const char* color;
        const char* size;
        int code;
    } refusals[] = {
        {"an unknown colour", 900, 903, "0000199999", "", -2},
        {"a class of colours", 900, 903, "00001", "", -2},
        {"an unknown size", 900, 903, "", "0000199999", -2},
        {"a row of another bill", 950, 903, "0000100001", "", -1},
        {"a bill id that is no number", QStringLiteral("900 or 1=1"), 903, "0000100001", "", -1},
        {"a row id that is no number", 900, QStringLiteral("x"), "0000100001", "", -1},
        {"a missing bill", 999, 903, "0000100001", "", -1},
    };
    const QByteArray before = tableHash(server);
    for (const auto& k : refusals)
        EXPECT_EQ(colour(k.bill, k.row, QString::fromUtf8(k.color), QString::fromUtf8(k.size)), k.code) << k.what;
    EXPECT_EQ(tableHash(server), before) << "a refusal changes nothing";

    // The letters say what kind of bill each id is: 'B' is passed for drafts and 'D' for posted
    // bills. Both types are fixed at 112.
    auto lines = [&](QChar k1, qint64 a, QChar k2, qint64 b) {
        if (c.result(disp::CompareBillWares, {kAdmin, QStringLiteral("00001"), QStringLiteral("MV"), QString(k1), QString(k2), a, 112,
                                              b, 112, -9}) != 0)
            return QString();
        QStringList out;
        for (const QVariantMap& m : rowsOf(c.fetch(QStringLiteral("QueryProvider"))))
            out << QStringList{m.value("wareid").toString(), m.value("colorname").toString(), m.value("sizename").toString(),
                               m.value("colorid").toString(), m.value("originalqty").toString(), m.value("quantity").toString(),
                               m.value("differqty").toString()}
                       .join(QLatin1Char(':'));
        return out.join(QLatin1Char(' '));
    };
    // Rows are matched by ware, colour and size together, so W0 makes three lines. The plain W0 of
    // bill 950 finds no partner in 900 and shows 0 against 1, while red XL shows 3 against 0.
    EXPECT_EQ(lines('B', 900, 'B', 950), QStringLiteral("W0::::0:1:1 W0:红:XL:0000100001:3:0:-3 W0:蓝::0000100002:2:0:-2 W1::::1:0:-1"));

    // Posted, the rows keep them; a posted bill's rows take no new colour.
    ASSERT_EQ(c.call(disp::PostSavedBill, {kAdmin, QStringLiteral("00001"), QStringLiteral("MV"), 900, 112, 0, 0, -9, QString(),
                                           QString(), QString(), QString()})
                  .answer.args.value(args::PostSavedBill::Result)
                  .toInt(),
              0);
    EXPECT_EQ(colour(900, 903, QStringLiteral("0000100001"), QString()), -1);
    ASSERT_EQ(c.result(disp::OpenBillDetail, {kAdmin, QStringLiteral("00001"), QStringLiteral("<BILL_BUY>"), 900, -9}), 0);
    QStringList opened;
    // Row 903 has no colour and is skipped here, so the expected text holds just the two coloured
    // rows.
    for (const QVariantMap& m : rowsOf(c.fetch(QStringLiteral("QueryProvider"))))
        if (!m.value("colorid").toString().isEmpty())
            opened << m.value("colorid").toString() + QLatin1Char('/') + m.value("colorname").toString() + QLatin1Char('/')
                      + m.value("sizeid").toString() + QLatin1Char('/') + m.value("sizename").toString();
    EXPECT_EQ(opened.join(QLatin1Char(' ')), QStringLiteral("0000100001/红/0000100001/XL 0000100002/蓝//"));

    // The reversal copy and the draft copied back carry them.
    ASSERT_EQ(reverseCode(900), 0);
    const qint64 red = num(QStringLiteral("SELECT RedBillID FROM AAAAABG WHERE BillID = 900"));
    // Each line must pair up with a difference of 0. A copy that lost its colours would split the
    // W0 lines into unmatched halves, and one with negative quantities would show differences.
    EXPECT_EQ(lines('D', 900, 'D', red), QStringLiteral("W0:红:XL:0000100001:3:3:0 W0:蓝::0000100002:2:2:0 W1::::1:1:0"));
    const int draft = c.result(disp::CopyBillToDraft, {kAdmin, QStringLiteral("00001"), 900, -9});
    ASSERT_GT(draft, 0);
    // Bill 900 is reversed by now and can still be copied; the refusal concerns the reversal copy,
    // not the bill it reverses.
    EXPECT_EQ(lines('D', 900, 'B', draft), QStringLiteral("W0:红:XL:0000100001:3:3:0 W0:蓝::0000100002:2:2:0 W1::::1:1:0"));
}
