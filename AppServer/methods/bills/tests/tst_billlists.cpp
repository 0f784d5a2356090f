// Finding stored bills through a real server: the business journal and the draft list
// (QueryBillJournal) filter by each of their conditions, list posted bills with orders and
// templates or drafts (never bills stored for posting) with the names the lists show, and answer
// -2 for none; FindBill steps through the bills of a type in both directions, by operator and
// state.
#include "helper_bills.h"
#include "args/MethodArgs.h"
#include <gtest/gtest.h>

using namespace billtest;
using testkit::RawClient;

namespace {

class BillListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.sql(QStringLiteral(R"(
INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('00001', '00000', '客户甲'), ('00002', '00000', '客户乙');
INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('00007', '00000', '张三');
INSERT INTO AAAAACV (PersonID) VALUES ('00007');
INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('00001', '00000', '总仓');
INSERT INTO AAAAABG (BillID, BillType, Number, Date, ClientID, PersonID, StockID, projectid, Summary, Memo, MemoOne, InvoiceType,
                     CompanyID, AuditingMan, AuditingMan2, Draft, OldAbolish, Abolish) VALUES
  (1, 115, 'XS-1', '2024-03-01', '00001', '00007', '00001', '00001', 'spring sale', 'rem a', 'one a', '普通', '00001', '00000', '00007', 2, '', ''),
  (2, 112, 'JH-1', '2024-03-05', '00002', '', '', '', 'restock', 'rem b', '', '', '00001', '00007', '', 2, 'T', ''),
  (3, 112, 'JH-1', '2024-03-06', '00002', '', '', '', 'restock', '', '', '', '00001', '00007', '', 2, '', 'T'),
  (4, 115, 'XS-2', '2024-03-09', '00001', '', '', '', 'draft sale', '', '', '', '00001', '00000', '', 1, '', ''),
  (5, 112, 'JH-3', '2024-03-09', '00002', '', '', '', 'draft buy', '', '', '', '00001', '00007', '', 1, '', ''),
  (6, 115, 'XS-3', '2024-03-09', '00001', '', '', '', 'for posting', '', '', '', '00001', '00000', '', 3, '', '');
INSERT INTO AAAAABJ (BillID, BillType, Number, Date, ClientID, Summary, CompanyID, AuditingMan, Draft, OrderOver) VALUES
  (7, 114, 'DD-1', '2024-03-02', '00001', 'an order', '00001', '00000', 0, 1);
INSERT INTO AAAAABB (BillDetailID, BillID, WareID, Memo) VALUES (11, 1, 'W1', 'row note');
INSERT INTO AAAAAAP (BillDetailID, BillID, WareID) VALUES (12, 2, 'W2');
INSERT INTO AAAAAAN (BillDetailID, BillID, AccountID, Orientation) VALUES (13, 1, '0000100003', 1010);
INSERT INTO AAAAAAR (BillDetailID, BillID, WareID) VALUES (14, 4, 'W1'), (15, 5, 'W2');
INSERT INTO AAAAAAX (BillDetailID, BillID, WareID) VALUES (16, 7, 'W1');
)"));
        c.openSet(server.accountSet());
    }
    // The journal's call with the defaults of the journal window and one condition changed.
    QVariantList journal(QHash<int, QVariant> at = {})
    {
        QVariantList a{kAdmin, QStringLiteral("00001"), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                       QString(), QString(), QString(), QString(), QString(), QString(), QString(), QStringLiteral("BillID"), 0, 2,
                       QStringLiteral("All"), kAdmin, -9};
        for (auto it = at.cbegin(); it != at.cend(); ++it)
            a[it.key()] = it.value();
        return a;
    }
    // The ids listed, or "-2" for none.
    QString ids(const QVariantList& args)
    {
        const int r = c.result(disp::QueryBillJournal, args);
        if (r != 0)
            return QString::number(r);
        QStringList out;
        for (const QVariantMap& m : rowsOf(c.fetch(QStringLiteral("QueryProvider"))))
            out << m.value(QStringLiteral("billid")).toString();
        return out.join(QLatin1Char(','));
    }
    // Operator 00007 holds exactly these rights (operation 1 of each).
    void grant(const QList<int>& rights)
    {
        QString limit(4300, QLatin1Char('0'));
        for (int r : rights)
            limit[r * 7] = QLatin1Char('1');
        server.sql(QStringLiteral("UPDATE AAAAACV SET \"LIMIT\" = '%1' WHERE PersonID = '00007'").arg(limit));
    }
    testkit::TestServer server;
    RawClient c{server.port()};
};

} // namespace

TEST_F(BillListsTest, TheJournalFiltersByEachCondition)
{
    namespace J = args::QueryBillJournal;
    struct Case
    {
        const char* what;
        QHash<int, QVariant> at;
        const char* ids;
    };
    const Case cases[] = {
        {"posted bills and orders", {}, "1,7,2,3"},
        {"a department", {{J::DepartmentID, "00001"}}, "1"},
        {"an account of a row", {{J::AccountID, "00001"}}, "1"},
        {"from a date", {{J::StartDate, "2024-03-05"}}, "2,3"},
        {"to a date", {{J::EndDate, "2024-03-02"}}, "1,7"},
        {"a client", {{J::ClientID, "00002"}}, "2,3"},
        {"a handler", {{J::PersonID, "00007"}}, "1"},
        {"a store", {{J::StockID, "00001"}}, "1"},
        {"a ware", {{J::WareID, "W1"}}, "1,7"},
        {"a summary", {{J::Summary, "rest"}}, "2,3"},
        {"an explanation", {{J::Explanation, "rem b"}}, "2"},
        {"a second remark", {{J::BillMemo, "one"}}, "1"},
        {"a row remark", {{J::RowMemo, "note"}}, "1"},
        {"an invoice type", {{J::InvoiceType, "普通"}}, "1"},
        {"a number", {{J::Number, "JH-1"}}, "2,3"},
        {"a bill type", {{J::BillType, 114}}, "7"},
        {"reversed bills and copies", {{J::RedFilter, "red"}}, "2,3"},
        {"no reversed bills", {{J::RedFilter, "nored"}}, "1,7"},
        {"one operator", {{J::OperatorFilter, "00007"}}, "2,3"},
        {"drafts, never those stored for posting", {{J::Kind, 1}, {J::OrderBy, " BillID "}, {J::RedFilter, "nored"}}, "4,5"},
        {"drafts of one operator", {{J::Kind, 1}, {J::OperatorFilter, "00007"}}, "5"},
        {"another company", {{J::CompanyID, "00002"}}, "-2"},
        {"nothing matches", {{J::Number, "nope"}}, "-2"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ids(journal(k.at)), QString::fromLatin1(k.ids)) << k.what;

    // The names the lists show.
    ASSERT_EQ(c.result(disp::QueryBillJournal, journal({{J::BillType, 115}})), 0);
    const auto posted = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].value(QStringLiteral("clientname")).toString(), QStringLiteral("客户甲"));
    EXPECT_EQ(posted[0].value(QStringLiteral("personname")).toString(), QStringLiteral("张三"));
    EXPECT_EQ(posted[0].value(QStringLiteral("stockname")).toString(), QStringLiteral("总仓"));
    EXPECT_EQ(posted[0].value(QStringLiteral("auditingname2")).toString(), QStringLiteral("张三"));
    EXPECT_FALSE(posted[0].value(QStringLiteral("cdjtype")).toString().isEmpty());
    ASSERT_EQ(c.result(disp::QueryBillJournal, journal({{J::BillType, 114}})), 0);
    const auto order = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    EXPECT_EQ(order[0].value(QStringLiteral("class")).toString(), QStringLiteral("Order"));
    EXPECT_EQ(order[0].value(QStringLiteral("orderover")).toInt(), 1);
    // Drafts: the maker (and the administrator) may delete them (CanEditDel 0).
    RawClient other(server.port());
    other.checkSet(server.accountSet());
    ASSERT_EQ(other.login(QStringLiteral("00007"), QString()), 0);
    grant({571, 591});
    QVariantList drafts = journal({{J::Kind, 1}});
    drafts[0] = QStringLiteral("00007");
    ASSERT_EQ(other.result(disp::QueryBillJournal, drafts), 0);
    QStringList canDelete;
    for (const QVariantMap& m : rowsOf(other.fetch(QStringLiteral("QueryProvider"))))
        canDelete << m.value(QStringLiteral("billid")).toString() + QLatin1Char(':') + m.value(QStringLiteral("caneditdel")).toString();
    EXPECT_EQ(canDelete, (QStringList{"4:1", "5:0"}));

    // What an operator may see is decided on the server, whatever filter the call sends.
    auto seen = [&](QVariantList call) {
        call[0] = QStringLiteral("00007");
        const int r = other.result(disp::QueryBillJournal, call);
        QStringList out;
        if (r == 0)
            for (const QVariantMap& m : rowsOf(other.fetch(QStringLiteral("QueryProvider"))))
                out << m.value(QStringLiteral("billid")).toString();
        return r == 0 ? out.join(QLatin1Char(',')) : QString::number(r);
    };
    grant({591});
    EXPECT_EQ(seen(journal({{J::Kind, 1}})), QStringLiteral("5")) << "drafts without 571: the own only";
    EXPECT_EQ(seen(journal({})), QStringLiteral("2,3")) << "posted bills without 558: the own only";
    grant({558, 591});
    EXPECT_EQ(seen(journal({})), QStringLiteral("1,7,2,3"));
    grant({558});
    EXPECT_EQ(seen(journal({})), QStringLiteral("-1")) << "every department without 591";
    EXPECT_EQ(seen(journal({{J::DepartmentID, "00001"}})), QStringLiteral("1"));
}

TEST_F(BillListsTest, FindBillStepsThroughABillType)
{
    namespace F = args::FindBill;
    auto find = [&](int type, int direction, qint64 ref, const QString& op, int state) {
        const wire::Message m = c.call(disp::FindBill, {kAdmin, kAdmin, type, direction, ref, op, state, -1, -9});
        EXPECT_EQ(m.kind, wire::Kind::Answer);
        return m.answer.args[F::FoundBillID].toLongLong();
    };
    struct Case
    {
        int type, direction;
        qint64 ref;
        const char* op;
        int state;
        qint64 found;
    };
    const Case cases[] = {
        {112, 1, 99999999, "00000", 2, 3}, {112, 1, 3, "00000", 2, 2}, {112, 1, 2, "00000", 2, 0}, {112, 0, 2, "00000", 2, 3},
        {112, 0, 3, "00000", 2, 0},        {112, 2, 2, "00000", 2, 2}, {112, 2, 5, "00000", 2, 0}, {112, 2, 5, "00000", 1, 5},
        {115, 1, 99999999, "00000", 1, 4}, {115, 0, 4, "00000", 1, 0}, {115, 2, 6, "00000", 1, 0}, {112, 1, 99999999, "00000", 1, 5},
        {115, 1, 99999999, "00007", 2, 0}, {112, 1, 99999999, "00007", 2, 3}, {112, 1, 99999999, "00000", 3, 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(find(k.type, k.direction, k.ref, QString::fromLatin1(k.op), k.state), k.found)
            << k.type << " dir " << k.direction << " from " << k.ref << " op " << k.op << " state " << k.state;
}

TEST_F(BillListsTest, NumbersThroughTheServer)
{
    auto answer = [&](int mode, int type, const QString& text) {
        const wire::Message m = c.call(disp::GetNewBillNumber, {kAdmin, kAdmin, QStringLiteral("M1"), mode, type, QString(), text, QVariant()});
        EXPECT_EQ(m.kind, wire::Kind::Answer);
        return m.answer.args.last();
    };
    EXPECT_EQ(answer(1, 112, QStringLiteral("JH-1")).toString(), QStringLiteral("yes"));
    EXPECT_EQ(answer(1, 112, QStringLiteral("JH-3")).toString(), QStringLiteral("no"));   // a draft's number
    EXPECT_EQ(answer(3, 0, QString()).toString(), QStringLiteral("2024-03-06"));
    const QVariant first = answer(2, 112, QString());
    EXPECT_EQ(first.typeId(), QMetaType::LongLong);
    EXPECT_EQ(first.toLongLong(), 0);
    EXPECT_EQ(answer(2, 112, QString()).toLongLong(), 1);
    EXPECT_EQ(answer(4, 112, QString()).toLongLong(), 3);
}

// The journal's rows go out in packets as the client asks for them: each packet takes up where
// the last ended, the packets together are the whole list, a fetch from the start gives the rows
// again, another call in between steps the rest first, and a step that fails is a fault for the
// fetch that reaches it (and the ones after), never a short list.
TEST_F(BillListsTest, TheJournalStreamsInPackets)
{
    const QString whole = ids(journal());
    ASSERT_EQ(whole, QStringLiteral("1,7,2,3"));
    auto page = [&](int maxRows, bool next, bool* more) {
        const wire::Message m = c.send(wire::encode(wire::Fetch{++c.id, QStringLiteral("QueryProvider"), maxRows, next}));
        if (m.kind != wire::Kind::Packet)
            return QStringLiteral("fault");
        *more = m.packet.more;
        QStringList out;
        for (const QVariantMap& r : rowsOf(wire::decodePacket(m.packet.packet)))
            out << r.value(QStringLiteral("billid")).toString();
        return out.join(QLatin1Char(','));
    };
    struct Case
    {
        const char* what;
        bool callBetween;   // another call after the first packet
    };
    for (const Case k : {Case{"fetched as asked", false}, Case{"stepped ahead by another call", true}}) {
        ASSERT_EQ(c.result(disp::QueryBillJournal, journal()), 0) << k.what;
        bool more = false;
        QStringList got;
        got << page(1, false, &more);
        EXPECT_TRUE(more) << k.what;
        if (k.callBetween)
            ASSERT_EQ(c.result(disp::CheckServerEdition, {QStringLiteral("MV"), 0}), 0);
        got << page(2, true, &more);
        EXPECT_TRUE(more) << k.what;
        got << page(5, true, &more);
        EXPECT_FALSE(more) << k.what;
        EXPECT_EQ(got.join(QLatin1Char(',')), whole) << k.what;
        // From the start again: every row, once more.
        EXPECT_EQ(page(0, false, &more), whole) << k.what;
        EXPECT_FALSE(more);
    }

    // A step failing right after the first row (the first step the call itself does not take:
    // the server steps the rest at once, or when the fetch asks): the first row may go out, but
    // every fetch that needs the rest is a fault.
    bool more = false;
    int k = 1;
    for (; k < 1000; ++k) {
        tarvo::faulthook::arm(k);
        if (c.result(disp::QueryBillJournal, journal()) == 0)
            break;
    }
    EXPECT_EQ(page(1, false, &more), QStringLiteral("1"));
    EXPECT_TRUE(more);
    EXPECT_EQ(page(0, true, &more), QStringLiteral("fault"));
    EXPECT_TRUE(tarvo::faulthook::fired());
    tarvo::faulthook::disarm();
    EXPECT_EQ(page(0, false, &more), QStringLiteral("fault"));
    // The connection goes on: a new query lists everything.
    EXPECT_EQ(ids(journal()), whole);
}
