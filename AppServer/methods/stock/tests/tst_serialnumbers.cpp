// QuerySerialNumbers through a real server, on serials that came in by the opening, a purchase
// (one serial holding "%", "_" and a quote), left by a sale, moved by a transfer, lent out, and
// came in by a purchase that was then reversed: the serials in stock; every condition of the
// movements list alone and combined in one case table; a ware's flow by kind; the supervision
// list by upload state and direction; one bill's codes. Bad texts find exactly what they say and
// change nothing; the list needs the serial queries' right.
#include "RawClient.h"
#include "TestServer.h"
#include "args/MethodArgs.h"
#include <gtest/gtest.h>
#include <functional>

using testkit::RawClient;
using testkit::rowsOf;

namespace {

// The operator that ask() signs with when no other client is given. The same text is the ParentID
// of the fixture's rows, so the two uses must not be mixed up when one is changed.
const QString kAdmin = QStringLiteral("00000");
const QString kCompany = QStringLiteral("00001");
// Holds both LIKE wildcards and a single quote, so a search that treats the text as a pattern or
// splices it into SQL gives a different answer from one that compares it literally.
const QString kOdd = QStringLiteral("X50%_'Q");

// W1 has StrictSerial 1 and carries the serials; W2 has 0 and is bought without them. The opening
// stock of one W1 at K1 matches the single opening serial OPEN-1. The DrugAdminID values D-1 and
// D-2 come back later as fromcorpid in the supervision list.
const char* kFixture = R"(
INSERT INTO AAAAABY (SelfID, ParentID, LongName, DrugAdminID) VALUES ('C1', '00000', '甲公司', 'D-1'), ('C2', '00000', '乙公司', 'D-2');
INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', '一号仓'), ('K2', '00000', '二号仓');
INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', '张三'), ('E2', '00000', '李四');
INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, UnitName0, StrictSerial) VALUES
  ('W1', '00000', 'W1C', '监管药', '盒', 1), ('W2', '00000', 'W2C', '普通药', '瓶', 0);
INSERT INTO AAAAAFB (CompanyID, WareID, StockID, Price, Quantity, SumTo) VALUES ('00001', 'W1', 'K1', 10, 1, 10);
INSERT INTO AAAAAEX (SerialNo, WareID, StockID, CompanyID) VALUES ('OPEN-1', 'W1', 'K1', '00001');
)";

class SerialNumbers : public ::testing::Test
{
protected:
    // The order matters: the fixture rows go in first, the books are opened over them, and only
    // then are bills posted, because the sale, the transfer and the loan need serials that earlier
    // bills brought in. After the last step OPEN-1 and the odd serial are still in stock at K1,
    // and the other three serials are gone.
    void SetUp() override
    {
        server.sql(QString::fromUtf8(kFixture));
        c.openSet(server.accountSet());
        ASSERT_EQ(c.result(disp::OpenBooks, {kAdmin, kCompany, 2024, QStringLiteral("2024-01-01"), 1, -9}), 0);
        // This bill has a line with three serials and one without, so P1 has two detail lines but
        // three codes. The sale, the transfer and the supervision tests all start from these
        // serials.
        purchase = post(112, "P1", "2024-03-01", "C1", "K1", "", "E1", {{"W1", {"SN-A1", "SN-A2", kOdd}}, {"W2", {}}});
        sale = post(115, "S1", "2024-03-05", "C2", "K1", "", "E2", {{"W1", {"SN-A1"}}});
        // For a transfer the first store is where the goods arrive and the second where they
        // leave: SN-A2 goes from K1 to K2, and the movements list shows one outflow and one inflow
        // for the one bill.
        post(136, "T1", "2024-03-10", "", "K2", "K1", "E1", {{"W1", {"SN-A2"}}});
        post(164, "L1", "2024-03-12", "C1", "K2", "", "E1", {{"W1", {"SN-A2"}}});
        reversed = post(112, "P2", "2024-03-15", "C2", "K2", "", "E2", {{"W1", {"SN-B1"}}});
        // A posted bill with no serial at all, kept for the case where one bill's codes are asked
        // for and there are none.
        plain = post(112, "P3", "2024-03-16", "C1", "K1", "", "E1", {{"W2", {}}});
        // The result comes back in the slot that held -9, the eighth argument, hence value(7). If
        // the reversal failed, SN-B1 would stay in stock and the cases with the red flag would
        // mean nothing, so setup stops here.
        ASSERT_EQ(c.call(disp::RedReverseBill, {kAdmin, kCompany, reversed, QString(), QString(), QString(), QString(), -9})
                      .answer.args.value(7)
                      .toInt(),
                  0);
    }

    // One bill line. An empty serial list stands for a ware without serials and gets a fixed
    // quantity in post().
    struct Row
    {
        const char* ware;
        QStringList serials;
    };
    // Writes a bill as a draft straight into the tables, with its lines and serials, then has the
    // server post it, so the serial movements under test are made by the server and not by the
    // fixture. Returns the bill's id even when posting fails; the failure is reported with the
    // bill number.
    qint64 post(int type, const char* number, const char* date, const char* client, const char* store, const char* store2,
                const char* person, const QList<Row>& rows)
    {
        const qint64 id = ++next * 100;
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, StockID, StockID2, PersonID, "
                                  "CompanyID) VALUES (%1, %2, 1, '%3', '%4', '%5', '%6', '%7', '%8', '00001')")
                       .arg(id)
                       .arg(type)
                       .arg(QLatin1String(date), QLatin1String(number), QLatin1String(client), QLatin1String(store),
                            QLatin1String(store2), QLatin1String(person)));
        int line = 0;
        for (const Row& r : rows) {
            const qint64 d = id + ++line;
            // The quantity must agree with the serials listed: three serials give 3 and a sum of
            // 30 at a price of 10. A line without serials takes 2 and a sum of 20.
            const int q = r.serials.isEmpty() ? 2 : int(r.serials.size());
            server.sql(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, WareID, Quantity, TaxSumTo, SumTo, Orientation) "
                                      "VALUES (%1, %2, %3, '%4', %5, %6, %6, 1001)")
                           .arg(d)
                           .arg(id)
                           .arg(type)
                           .arg(QLatin1String(r.ware))
                           .arg(q)
                           .arg(q * 10));
            // LineNumber takes the detail line's id, not its position in the bill. The serial is
            // bound as a parameter, so the quote in kOdd reaches the table unchanged.
            for (const QString& s : r.serials)
                server.scalar(QStringLiteral("INSERT INTO AAAAABN (BillID, LineNumber, SerialNo) VALUES (?, ?, ?)"), {id, d, s});
        }
        const auto a = c.call(disp::PostSavedBill, {kAdmin, kCompany, QStringLiteral("MV"), id, type, 0, 0, -9, QString(), QString(),
                                                    QString(), QString()})
                           .answer.args;
        EXPECT_EQ(a.value(args::PostSavedBill::Result).toInt(), 0) << number << " " << a.value(8).toString().toStdString();
        return id;
    }

    // The query's arguments with the defaults of the movements list, so a case sets just what it
    // changes. Some fields change meaning with the mode: i12 is the opening flag in mode 2 and the
    // bill id in mode 6, while i11 is the flow's kind in mode 3 and the bill type in mode 6.
    struct Ask
    {
        // The tests use 1 for serials in stock, 2 for movements, 3 for one serial's flow, 5 for
        // the supervision list and 6 for one bill's codes.
        int mode = 2;
        QString company = QStringLiteral("00001"), store, ware, client, staff, serial, from, to;
        qint64 i11 = -1, i12 = 1, red = 1, in = 1, out = 1, upload = 0;
    };
    // Sends the question and then fetches the rows from the same client. The fetch runs after a
    // refusal too, which is how the tests see that a refused query leaves nothing to fetch. With
    // another client given, the user id becomes "00001" to match that login.
    QList<QVariantMap> ask(const Ask& a, int* result = nullptr, RawClient* on = nullptr)
    {
        RawClient& k = on ? *on : c;
        const auto m = k.call(disp::QuerySerialNumbers, {on ? QStringLiteral("00001") : kAdmin, a.company,
                                                         a.mode, a.store, a.ware, a.client, a.staff, a.serial, a.from, a.to, a.i11, a.i12,
                                                         a.red, a.in, a.out, a.upload, -9});
        // -999 marks a reply that was not an answer at all, so a broken call cannot pass for one
        // of the result codes the tests expect.
        if (result)
            *result = m.kind == wire::Kind::Answer ? m.answer.args.value(args::QuerySerialNumbers::Result).toInt() : -999;
        return rowsOf(k.fetch(QStringLiteral("QueryProvider")));
    }
    // Each row as "serial status store bill", in the order the server gives them.
    static QString brief(const QList<QVariantMap>& rows)
    {
        // The four texts go in by one arg() call, so a percent sign inside a serial cannot be
        // taken for a place marker. A row without a bill number ends in a space.
        QStringList out;
        for (const QVariantMap& m : rows)
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(m.value(QStringLiteral("serialno")).toString(), m.value(QStringLiteral("status")).toString(),
                            m.value(QStringLiteral("stockname")).toString(), m.value(QStringLiteral("billnumber")).toString());
        return out.join(QStringLiteral(" | "));
    }
    // A fingerprint of the serial rows: the count shows added or removed rows, the joined fields
    // show a changed serial, tag, export count or upload mark.
    QString table() { return server.scalar(QStringLiteral("SELECT COUNT(*) || ':' || group_concat(ID || SerialNo || Tag || ExportCount || IsUpload) FROM AAAAABP")).toString(); }

    // Declared before the client, because the client's initializer asks the server for its port;
    // it is also destroyed after the client.
    testkit::TestServer server;
    RawClient c{server.port()};
    qint64 next = 0, purchase = 0, sale = 0, reversed = 0, plain = 0;
};

} // namespace

TEST_F(SerialNumbers, SerialsInStockByStoreAndWare)
{
    struct Case
    {
        const char* name;
        QString store, ware, company;
        QStringList expect;   // serial@store, in the server's order
    };
    // SN-A1 was sold, SN-A2 lent out and SN-B1 reversed, which leaves two serials. The company
    // accepts "%" for all companies, but the ware is compared as it stands: "W%" would find both
    // serials if it were read as a pattern.
    const QList<Case> cases{
        {"everything", {}, {}, kCompany, {QStringLiteral("OPEN-1@一号仓"), QStringLiteral("X50%_'Q@一号仓")}},
        {"all companies by %", {}, {}, QStringLiteral("%"), {QStringLiteral("OPEN-1@一号仓"), QStringLiteral("X50%_'Q@一号仓")}},
        {"store K1 and ware W1", QStringLiteral("K1"), QStringLiteral("W1"), kCompany, {QStringLiteral("OPEN-1@一号仓"), QStringLiteral("X50%_'Q@一号仓")}},
        {"store K2: the transferred serial was lent out", QStringLiteral("K2"), {}, kCompany, {}},
        {"ware W2 has no serials", {}, QStringLiteral("W2"), kCompany, {}},
        {"another company", {}, {}, QStringLiteral("00002"), {}},
        {"a pattern for a ware finds nothing", {}, QStringLiteral("W%"), kCompany, {}},
        {"a quote for a store finds nothing", QStringLiteral("K1' OR '1'='1"), {}, kCompany, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Ask a;
        a.mode = 1;
        a.store = k.store;
        a.ware = k.ware;
        a.company = k.company;
        // The flags that default to 1 belong to the movements list and are cleared here, so the
        // expected serials do not depend on them.
        a.i11 = a.i12 = a.red = a.in = a.out = 0;
        QStringList got;
        for (const QVariantMap& m : ask(a)) {
            got << m.value(QStringLiteral("serialno")).toString() + QLatin1Char('@') + m.value(QStringLiteral("stockname")).toString();
            EXPECT_EQ(m.value(QStringLiteral("wareid")).toString(), QStringLiteral("W1"));
            EXPECT_EQ(m.value(QStringLiteral("codename")).toString(), QStringLiteral("W1C"));
        }
        EXPECT_EQ(got, k.expect);
    }
}

TEST_F(SerialNumbers, MovementsByEveryConditionAloneAndCombined)
{
    // The opening has no bill number, so its text keeps the trailing space that brief() leaves. 入库
    // is an inflow and 出库 an outflow.
    const QString opening = QStringLiteral("OPEN-1 入库 一号仓 ");
    // SN-A2 has four movements: in by P1, out of K1 and into K2 by T1, out by L1. The reversal of
    // P2 appears as an outflow under the same number P2.
    const QString a1in = QStringLiteral("SN-A1 入库 一号仓 P1"), a2in = QStringLiteral("SN-A2 入库 一号仓 P1"),
                  oddIn = kOdd + QStringLiteral(" 入库 一号仓 P1"), a1out = QStringLiteral("SN-A1 出库 一号仓 S1"),
                  a2move = QStringLiteral("SN-A2 出库 一号仓 T1"), a2moved = QStringLiteral("SN-A2 入库 二号仓 T1"),
                  a2lent = QStringLiteral("SN-A2 出库 二号仓 L1"), b1in = QStringLiteral("SN-B1 入库 二号仓 P2"),
                  b1red = QStringLiteral("SN-B1 出库 二号仓 P2");
    struct Case
    {
        const char* name;
        std::function<void(Ask&)> set;
        QStringList expect;
    };
    // Each case starts from the defaults, with all four flags set. The red flag adds to a
    // direction and lists nothing alone: with it cleared, the reversed purchase disappears as well
    // as its reversal, so "inflows only" lacks SN-B1. Literal matching shows in the counts: "%"
    // finds one row where a wildcard would find ten, and ware "W_" finds none where a pattern
    // would match W1.
    const QList<Case> cases{
        {"all four flags, no condition", [](Ask&) {}, {opening, a1in, a2in, oddIn, a1out, a2move, a2moved, a2lent, b1in, b1red}},
        {"inflows only", [](Ask& a) { a.out = a.i12 = a.red = 0; }, {a1in, a2in, oddIn, a2moved}},
        {"outflows only", [](Ask& a) { a.in = a.i12 = a.red = 0; }, {a1out, a2move, a2lent}},
        {"opening only", [](Ask& a) { a.in = a.out = a.red = 0; }, {opening}},
        {"red alone lists nothing", [](Ask& a) { a.in = a.out = a.i12 = 0; }, {}},
        {"all four cleared", [](Ask& a) { a.in = a.out = a.i12 = a.red = 0; }, {}},
        {"outflows with the red", [](Ask& a) { a.in = a.i12 = 0; }, {a1out, a2move, a2lent, b1red}},
        {"serial part, any case", [](Ask& a) { a.serial = QStringLiteral("a1"); }, {a1in, a1out}},
        {"serial prefix", [](Ask& a) { a.serial = QStringLiteral("SN-"); }, {a1in, a2in, a1out, a2move, a2moved, a2lent, b1in, b1red}},
        {"a percent sign is a percent sign", [](Ask& a) { a.serial = QStringLiteral("%"); }, {oddIn}},
        {"an underscore is an underscore", [](Ask& a) { a.serial = QStringLiteral("0%_"); }, {oddIn}},
        {"a quote is a quote", [](Ask& a) { a.serial = QStringLiteral("_'Q"); }, {oddIn}},
        {"a quote that would end the text", [](Ask& a) { a.serial = QStringLiteral("' OR 1=1 --"); }, {}},
        {"ware W1", [](Ask& a) { a.ware = QStringLiteral("W1"); }, {opening, a1in, a2in, oddIn, a1out, a2move, a2moved, a2lent, b1in, b1red}},
        {"ware W2: no serials", [](Ask& a) { a.ware = QStringLiteral("W2"); }, {}},
        {"ware as a pattern", [](Ask& a) { a.ware = QStringLiteral("W_"); }, {}},
        {"store K2", [](Ask& a) { a.store = QStringLiteral("K2"); }, {a2moved, a2lent, b1in, b1red}},
        {"client C2", [](Ask& a) { a.client = QStringLiteral("C2"); }, {a1out, b1in, b1red}},
        {"staff E2", [](Ask& a) { a.staff = QStringLiteral("E2"); }, {a1out, b1in, b1red}},
        {"period, both ends inclusive", [](Ask& a) { a.from = QStringLiteral("2024-03-05"); a.to = QStringLiteral("2024-03-10"); },
         {a1out, a2move, a2moved}},
        {"one day", [](Ask& a) { a.from = a.to = QStringLiteral("2024-03-05"); }, {a1out}},
        {"from a day on", [](Ask& a) { a.from = QStringLiteral("2024-03-12"); }, {a2lent, b1in, b1red}},
        {"store, ware, serial and period together",
         [](Ask& a) {
             a.store = QStringLiteral("K2");
             a.ware = QStringLiteral("W1");
             a.serial = QStringLiteral("A2");
             // The transfer brought SN-A2 into K2 on 2024-03-10, one day too early for this start,
             // so the loan of 2024-03-12 is the one row that meets all four conditions.
             a.from = QStringLiteral("2024-03-11");
         },
         {a2lent}},
        {"client and inflows without the red", [](Ask& a) { a.client = QStringLiteral("C2"); a.out = a.red = 0; }, {}},
        {"another company", [](Ask& a) { a.company = QStringLiteral("00002"); }, {}},
        {"every company", [](Ask& a) { a.company = QStringLiteral("%"); }, {opening, a1in, a2in, oddIn, a1out, a2move, a2moved, a2lent, b1in, b1red}},
    };
    // Taken before the cases and compared after them, so that a search text with a quote or a
    // comment mark is also shown to have left the serial rows alone.
    const QString before = table();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Ask a;
        k.set(a);
        int result = 0;
        const QList<QVariantMap> rows = ask(a, &result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(brief(rows), k.expect.join(QStringLiteral(" | ")));
    }
    EXPECT_EQ(table(), before) << "a query changed the serial rows";

    // A row carries what the list shows and opens.
    Ask a;
    a.serial = QStringLiteral("SN-A1");
    // SN-A1 has an inflow and an outflow; with the other flags off, the purchase P1 is the single
    // row left to check field by field.
    a.out = a.i12 = a.red = 0;
    const QList<QVariantMap> rows = ask(a);
    ASSERT_EQ(rows.size(), 1);
    const QVariantMap& m = rows[0];
    EXPECT_EQ(m.value(QStringLiteral("billid")).toLongLong(), purchase);
    EXPECT_EQ(m.value(QStringLiteral("billtype")).toInt(), 112);
    EXPECT_EQ(m.value(QStringLiteral("billdate")).toString(), QStringLiteral("2024-03-01"));
    EXPECT_EQ(m.value(QStringLiteral("clientname")).toString(), QStringLiteral("甲公司"));
    EXPECT_EQ(m.value(QStringLiteral("personname")).toString(), QStringLiteral("张三"));
    EXPECT_EQ(m.value(QStringLiteral("warename")).toString(), QStringLiteral("监管药"));
    EXPECT_EQ(m.value(QStringLiteral("wareid")).toString(), QStringLiteral("W1"));
    EXPECT_GT(m.value(QStringLiteral("id")).toLongLong(), 0);

    // Dates that are none: refused, nothing to fetch.
    for (const char* bad : {"2024-3-5", "yesterday", "2024-03-05'"}) {
        // The first text is a real day without leading zeros, the last a valid date with a quote
        // after it: the date must have the exact form, not just begin with one.
        SCOPED_TRACE(bad);
        Ask b;
        b.from = QLatin1String(bad);
        int result = 0;
        EXPECT_TRUE(ask(b, &result).isEmpty());
        EXPECT_EQ(result, -1);
    }
}

TEST_F(SerialNumbers, AWaresFlowByKind)
{
    // The first number is the kind: 0 gives both directions, 1 inflows, 2 outflows. The transfer
    // T1 counts in both, its outflow listed before its inflow.
    const QList<std::pair<int, QStringList>> cases{
        {0, {QStringLiteral("入库 P1 进"), QStringLiteral("出库 T1"), QStringLiteral("入库 T1"), QStringLiteral("出库 L1")}},
        {1, {QStringLiteral("入库 P1 进"), QStringLiteral("入库 T1")}},
        {2, {QStringLiteral("出库 T1"), QStringLiteral("出库 L1")}},
    };
    for (const auto& [kind, expect] : cases) {
        SCOPED_TRACE(kind);
        Ask a;
        a.mode = 3;
        a.serial = QStringLiteral("SN-A2");
        a.i11 = kind;
        a.i12 = a.red = a.in = a.out = 0;
        QStringList got;
        for (const QVariantMap& m : ask(a)) {
            const int tag = m.value(QStringLiteral("tag")).toInt();
            // Tag 2 is read as an inflow and other values as an outflow. The purchase gets an
            // extra mark from its bill type 112, so the comparison covers that field too.
            QString s = (tag == 2 ? QStringLiteral("入库 ") : QStringLiteral("出库 ")) + m.value(QStringLiteral("billnumber")).toString();
            if (m.value(QStringLiteral("billtype")).toInt() == 112)
                s += QStringLiteral(" 进");
            got << s;
            EXPECT_FALSE(m.value(QStringLiteral("billtypename")).toString().isEmpty());
            EXPECT_EQ(m.value(QStringLiteral("plongname")).toString(), QStringLiteral("监管药"));
        }
        EXPECT_EQ(got, expect);
    }
    // The opening serial's flow starts with the opening.
    Ask a;
    a.mode = 3;
    a.serial = QStringLiteral("OPEN-1");
    a.i11 = a.i12 = a.red = a.in = a.out = 0;
    const QList<QVariantMap> rows = ask(a);
    // OPEN-1 has not moved since the books were opened, so its flow is one row, with bill id 0 and
    // the date given to OpenBooks in place of a bill's.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("billtypename")).toString(), QStringLiteral("期初"));
    EXPECT_EQ(rows[0].value(QStringLiteral("billdate")).toString(), QStringLiteral("2024-01-01"));
    EXPECT_EQ(rows[0].value(QStringLiteral("billid")).toInt(), 0);
}

TEST_F(SerialNumbers, SupervisionListByUploadStateAndOneBillsCodes)
{
    // Marks the purchase's row alone. The same serial's row under the sale S1 keeps 0, which shows
    // that the upload state belongs to a movement and not to a serial.
    server.sql(QStringLiteral("UPDATE AAAAABP SET IsUpload = 1 WHERE BillID = %1 AND SerialNo = 'SN-A1'").arg(purchase));
    // State 0 asks for rows not uploaded, 1 for uploaded ones and 2 for both. A transfer has no
    // client, so its fromcorpid is empty and the joined text shows two spaces there.
    auto list = [this](qint64 state, qint64 in, qint64 out) {
        Ask a;
        a.mode = 5;
        a.i11 = -1;
        a.i12 = a.red = 0;
        a.in = in;
        a.out = out;
        a.upload = state;
        QStringList got;
        for (const QVariantMap& m : ask(a))
            got << QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(m.value(QStringLiteral("billnumber")).toString(), m.value(QStringLiteral("serialno")).toString(),
                            m.value(QStringLiteral("status")).toString(), m.value(QStringLiteral("fromcorpid")).toString(),
                            m.value(QStringLiteral("unitname")).toString(), m.value(QStringLiteral("isupload")).toString());
        return got;
    };
    // Posted bills only, by number; no opening and no reversed bill or copy.
    EXPECT_EQ(list(2, 1, 1), QStringList({QStringLiteral("L1 SN-A2 出库 D-1 盒 0"), QStringLiteral("P1 SN-A1 入库 D-1 盒 1"),
                                          QStringLiteral("P1 SN-A2 入库 D-1 盒 0"), QStringLiteral("P1 ") + kOdd + QStringLiteral(" 入库 D-1 盒 0"),
                                          QStringLiteral("S1 SN-A1 出库 D-2 盒 0"), QStringLiteral("T1 SN-A2 出库  盒 0"),
                                          QStringLiteral("T1 SN-A2 入库  盒 0")}));
    EXPECT_EQ(list(1, 1, 1), QStringList({QStringLiteral("P1 SN-A1 入库 D-1 盒 1")}));
    EXPECT_EQ(list(0, 0, 1), QStringList({QStringLiteral("L1 SN-A2 出库 D-1 盒 0"), QStringLiteral("S1 SN-A1 出库 D-2 盒 0"),
                                          QStringLiteral("T1 SN-A2 出库  盒 0")}));
    // With neither direction asked for, even the state that takes both kinds of rows lists
    // nothing.
    EXPECT_TRUE(list(2, 0, 0).isEmpty());

    // One bill's codes; a bill without any answers -1.
    auto bill = [this](qint64 id, int type, int* result) {
        // The type goes in i11 and the bill id in i12; both must fit the same bill.
        Ask a;
        a.mode = 6;
        a.i11 = type;
        a.i12 = id;
        a.red = a.in = a.out = 0;
        return ask(a, result);
    };
    int result = 0;
    const QList<QVariantMap> codes = bill(purchase, 112, &result);
    EXPECT_EQ(result, 0);
    // One row per serial: the line of W2 in P1 adds none. The odd serial comes last, after SN-A1
    // and SN-A2.
    ASSERT_EQ(codes.size(), 3);
    EXPECT_EQ(codes[0].value(QStringLiteral("billnumber")).toString(), QStringLiteral("P1"));
    EXPECT_EQ(codes[0].value(QStringLiteral("fromcorpid")).toString(), QStringLiteral("D-1"));
    EXPECT_EQ(codes[0].value(QStringLiteral("personname")).toString(), QStringLiteral("张三"));
    EXPECT_EQ(codes[2].value(QStringLiteral("serialno")).toString(), kOdd);
    EXPECT_TRUE(bill(plain, 112, &result).isEmpty());
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(bill(purchase, 115, &result).isEmpty()) << "the type must match the bill";
    EXPECT_EQ(result, -1);
}

TEST_F(SerialNumbers, OnlyWithTheSerialQueriesRight)
{
    auto clerk = testkit::loginWithRights(server, c, testkit::rightsHolding({{454, 1}}));
    Ask a;
    int result = 0;
    // The clerk gets the same ten rows as the administrator does with the default question.
    EXPECT_EQ(ask(a, &result, clerk.get()).size(), 10);
    EXPECT_EQ(result, 0);
    auto other = testkit::loginWithRights(server, c, testkit::rightsHolding({{440, 1}}));
    // The arguments repeat the defaults of Ask, so the right is the difference between this
    // refusal and the ten rows above.
    const auto m = other->call(disp::QuerySerialNumbers, {QStringLiteral("00001"), kCompany, 2, QString(), QString(), QString(), QString(),
                                                          QString(), QString(), QString(), -1, 1, 1, 1, 1, 0, -9});
    EXPECT_EQ(m.answer.args.value(args::QuerySerialNumbers::Result).toInt(), disp::kNoRight);
}
