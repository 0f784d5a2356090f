// The warning book's methods over the wire on one small account set on 2025-06-15: stock limits
// all-store and per store, shelf life, overdue bills against their settlements, credit limits,
// due orders and memos; what silences a warning and for how long; the limits' saves; bad input
// answered with a code and nothing changed; the rights that guard each list.
#include "RawClient.h"
#include "WarningFixture.h"
#include "TestServer.h"
#include <gtest/gtest.h>
#include <thread>

using testkit::RawClient;
using testkit::rowsOf;

namespace {

// The same text also goes into other arguments below: as the store it asks for all stores
// together, like an empty string, and as the class in QueryWareStockLimits it reaches the wares
// under every class the tests look at.
const QString kAdmin = QStringLiteral("00000");
using testkit::kWarnDay;
const QString& kDay = kWarnDay;
const QString S1 = testkit::kWarnS1, S2 = testkit::kWarnS2;
const QString W1 = testkit::kWarnW1, W2 = testkit::kWarnW2, W3 = testkit::kWarnW3, WLife = testkit::kWarnWLife,
              WProduced = testkit::kWarnWProduced, WNoLife = testkit::kWarnWNoLife;

// GoogleTest builds a new object of this type for each TEST_F, so each test has its own server and
// its own rows. Tests may therefore delete, silence or overwrite fixture data without undoing it.
class Warnings : public ::testing::Test
{
protected:
    // The client opens the account set before the fixture rows are written. Only c is opened here,
    // so a test that creates another client has to open the set on it as well.
    void SetUp() override
    {
        c.openSet(server.accountSet());
        testkit::buildWarningFixture(server);
    }

    // One call's return code with the rows fetched right after it. For the warning lists the code
    // is the number of rows, while QueryWareStockLimits returns 0 on success, so the two fields
    // have to be checked according to the method asked.
    struct Answer
    {
        int result = 0;
        QList<QVariantMap> rows;
    };
    // The query prepares its rows on the server and a second request collects them, so both must
    // go through the same client and in this order. With who left null the fixture's own client is
    // used. The fetch also happens after a refused call, where the rows are expected to be empty.
    Answer ask(int disp, QVariantList args, RawClient* who = nullptr)
    {
        RawClient& k = who ? *who : c;
        Answer a;
        a.result = k.result(disp, std::move(args));
        a.rows = rowsOf(k.fetch(QStringLiteral("QueryProvider")));
        return a;
    }
    // Row maps are keyed in lower case, so the name is lowered before the lookup and callers may
    // spell it as the column is spelt. A missing column gives an empty string for its row instead
    // of shortening the list, so a misspelt name shows up as a mismatch.
    static QStringList column(const Answer& a, const char* name)
    {
        QStringList l;
        for (const QVariantMap& m : a.rows)
            l << m.value(QString::fromLatin1(name).toLower()).toString();
        return l;
    }
    // The parameter order differs from the wire order: settleMode is last here so that it can
    // default to 0, but it is sent before silenced. With silenced 0 the list holds the active
    // warnings, with 1 the silenced ones.
    Answer overdue(const QString& side, int silenced, const QString& day, const QString& client = QString(), int settleMode = 0)
    {
        return ask(disp::QueryOverdueBills, {kAdmin, QString(), side, settleMode, silenced, day, client, -9});
    }
    // Action 0 creates an entry for kind and record and returns its positive id; action 1 changes
    // and action 2 deletes the entry named by delayId, both returning 0. Mode 1 cancels the
    // warning and needs no day, mode 2 postpones it through day. Callers pass delayId 0 when
    // creating and an empty record when changing or deleting.
    int setState(int action, qint64 delayId, int kind, const QString& record, int mode, const QString& day, RawClient* who = nullptr)
    {
        RawClient& k = who ? *who : c;
        return k.result(disp::SetWarningState, {kAdmin, QString(), action, delayId, kind, record, mode, day, -9});
    }
    // Counts the entries directly in the database, so the check does not depend on the lists that
    // the entries filter.
    int delayCount() { return server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_warning_delay")).toInt(); }

    // Must stay declared before c: members are initialised in declaration order and c reads this
    // server's port. Destruction runs in reverse, so the client goes away while the server still
    // exists.
    testkit::TestServer server;
    RawClient c{server.port()};
};

TEST_F(Warnings, StockLimitsCountTheStoresOwnStockAgainstTheLimitsItSees)
{
    // Store two lifts W3's lower limit for itself alone.
    server.sql(QStringLiteral("INSERT INTO tv_stock_limit (WareID, StoreID, WarningUp, WarningDown) VALUES ('0000100003', '00002', 0, 0)"));
    // Mode 0 asks for wares above their upper limit, mode 1 for wares below their lower one. The
    // two lists run in parallel: quantities holds the stock of the ware at the same index.
    struct Case
    {
        QString store;
        int mode;
        QStringList wares, quantities;
    };
    const Case cases[] = {
        {QString(), 0, {W1}, {"120"}},           // 80 + 40 over 100; repair goods (500) are not the store's
        {QStringLiteral("00000"), 0, {W1}, {"120"}},
        {QStringLiteral("%"), 0, {W1}, {"120"}},
        {S1, 0, {}, {}},                         // 80 alone is under 100
        {QString(), 1, {W2, W3}, {"5", "0"}},    // no lots count as 0; W1 has no lower breach; the service never
        {S1, 1, {W2, W3}, {"5", "0"}},
        {S2, 1, {W2}, {"0"}},                    // W3's store row 0/0 lifts its limit here
    };
    // The columns are compared as ordered string lists, so the order of the wares and the text
    // form of the quantity count too: 80 + 40 has to arrive as "120".
    for (const Case& k : cases) {
        const Answer a = ask(disp::QueryStockLimitWarning, {kAdmin, QString(), k.store, k.mode, -9});
        EXPECT_EQ(a.result, k.wares.size()) << k.store.toStdString() << " mode " << k.mode;
        EXPECT_EQ(column(a, "SelfID"), k.wares) << k.store.toStdString() << " mode " << k.mode;
        EXPECT_EQ(column(a, "Quantity"), k.quantities) << k.store.toStdString() << " mode " << k.mode;
    }
    // Although only the upper breach was asked for, the row carries both limits, here 100 and 10.
    const Answer up = ask(disp::QueryStockLimitWarning, {kAdmin, QString(), QString(), 0, -9});
    // An ASSERT, because the lines below index the first row and would read past the end of an
    // empty list.
    ASSERT_EQ(up.rows.size(), 1);
    EXPECT_EQ(up.rows[0].value("warningup").toDouble(), 100);
    EXPECT_EQ(up.rows[0].value("warningdown").toDouble(), 10);
    EXPECT_EQ(up.rows[0].value("codename").toString(), QStringLiteral("A1"));
}

TEST_F(Warnings, ShelfLifeStatusFollowsTheWindow)
{
    // Mode 0 lists every status, 1 the near ones and 2 the expired ones. A days value of 0 uses
    // the window stored with the ware, while a positive value replaces it.
    struct Case
    {
        int mode, days;
        QString store;
        QStringList dates, statuses;
    };
    // Statuses are 2 for expired, 1 for near and 0 for safe. From 06-15 to 07-10 is 25 days:
    // outside the ware's own 20 days, so "0", but inside the 30 days of the second case, so "1".
    // The lot dated 06-15 is still near on that very day and counts as expired only afterwards.
    const Case cases[] = {
        // The ware's own window (20 days): 06-10 expired, 06-15 near, 07-10 safe; the produced lot
        // expires on 06-11 (06-01 + 10 days). Quantity 0 and no shelf life: absent.
        {0, 0, QString(), {"2025-06-10", "2025-06-11", "2025-06-15", "2025-07-10"}, {"2", "2", "1", "0"}},
        {0, 30, QString(), {"2025-06-10", "2025-06-11", "2025-06-15", "2025-07-10"}, {"2", "2", "1", "1"}},
        {1, 0, QString(), {"2025-06-15"}, {"1"}},
        {2, 0, QStringLiteral("00000"), {"2025-06-10", "2025-06-11"}, {"2", "2"}},
        {0, 0, S2, {"2025-07-10"}, {"0"}},
    };
    for (const Case& k : cases) {
        const Answer a = ask(disp::QueryExpiryWarning, {kAdmin, QString(), k.mode, k.store, QString(), k.days, kDay, -9});
        EXPECT_EQ(a.result, k.dates.size()) << k.mode << "/" << k.days;
        EXPECT_EQ(column(a, "OverdueDate"), k.dates) << k.mode << "/" << k.days;
        EXPECT_EQ(column(a, "Status"), k.statuses) << k.mode << "/" << k.days;
    }
    // The shelf-life query filters on the ware the rows carry.
    const Answer one = ask(disp::QueryExpiryWarning, {kAdmin, QString(), 0, QString(), WProduced, 0, kDay, -9});
    // The row names the ware under both WareID and SelfID, and both must match the ware in the
    // filter. The produced lot is found although its expiry comes from adding the life to its
    // production date.
    EXPECT_EQ(column(one, "WareID"), QStringList{WProduced});
    EXPECT_EQ(column(one, "SelfID"), QStringList{WProduced});
    EXPECT_EQ(column(one, "kLongName"), QStringList{QStringLiteral("一号仓")});
}

TEST_F(Warnings, OverdueBillsAreTheOpenPostedOnesPastTheirDate)
{
    // Both settlement modes must give the same bill and the same sums on this fixture, so the
    // whole block runs once for each.
    for (int settleMode : {0, 1}) {
        const Answer s = overdue(QStringLiteral("S"), 0, kDay, QString(), settleMode);
        // 103 is not due yet, 104 is paid, 105 reversed, 106 a draft.
        EXPECT_EQ(column(s, "BillID"), QStringList{"101"}) << settleMode;
        ASSERT_EQ(s.rows.size(), 1);
        EXPECT_EQ(s.rows[0].value("sumto").toDouble(), 300);
        EXPECT_EQ(s.rows[0].value("receivesumto").toDouble(), 200);
        EXPECT_EQ(s.rows[0].value("gatheringdate").toString(), QStringLiteral("2025-06-01"));
        EXPECT_EQ(s.rows[0].value("number").toString(), QStringLiteral("XS-101"));
        EXPECT_EQ(s.rows[0].value("longname").toString(), QStringLiteral("甲客户"));
    }
    EXPECT_EQ(column(overdue(QStringLiteral("B"), 0, kDay), "BillID"), QStringList{"107"});
    // Bill 103 falls due on 06-20. A bill is overdue only after its date, so 103 joins 101 on
    // 06-21 and not a day earlier.
    EXPECT_EQ(column(overdue(QStringLiteral("S"), 0, QStringLiteral("2025-06-21")), "BillID"), (QStringList{"101", "103"}));
    // Item 136 off sends an id no partner has; a partner of its own lists its bills.
    EXPECT_EQ(overdue(QStringLiteral("S"), 0, kDay, QStringLiteral("No_Exist_ID")).result, 0);
    // The same partner has no overdue sale but one overdue purchase, which shows that the partner
    // filter is applied together with the side.
    EXPECT_EQ(overdue(QStringLiteral("S"), 0, kDay, QStringLiteral("00002")).result, 0);
    EXPECT_EQ(overdue(QStringLiteral("B"), 0, kDay, QStringLiteral("00002")).result, 1);
}

TEST_F(Warnings, CancelledAndPostponedWarningsLeaveTheActiveListUntilRestored)
{
    // Kind 5 stands for overdue receivables and the record is the bill's id. The returned id is
    // kept because the later change and deletion address the entry by it, not by the bill.
    const int id = setState(0, 0, 5, QStringLiteral("101"), 1, QString());
    ASSERT_GT(id, 0);
    EXPECT_EQ(overdue(QStringLiteral("S"), 0, kDay).result, 0);
    // The silenced bill moves to the other list instead of vanishing, and that list supplies the
    // entry's id, which is what a caller needs to restore it.
    Answer silenced = overdue(QStringLiteral("S"), 1, kDay);
    ASSERT_EQ(silenced.rows.size(), 1);
    EXPECT_EQ(silenced.rows[0].value("delaymode").toString(), QStringLiteral("取消报警"));
    EXPECT_EQ(silenced.rows[0].value("delayid").toInt(), id);
    // Postponed to 06-20: silent through that day, back on 06-21.
    EXPECT_EQ(setState(1, id, 5, QString(), 2, QStringLiteral("2025-06-20")), 0);
    EXPECT_EQ(overdue(QStringLiteral("S"), 0, QStringLiteral("2025-06-20")).result, 0) << "101 still silent, 103 due that very day";
    // rows.value(0) yields an empty map when there is no row, so a missing bill fails the
    // comparison instead of indexing past the end.
    EXPECT_EQ(overdue(QStringLiteral("S"), 1, QStringLiteral("2025-06-20")).rows.value(0).value("delaymode").toString(),
              QStringLiteral("延期报警"));
    // The entry still exists on 06-21. The warning returns because the postponement date has
    // passed, and 103 appears beside it because it was due the day before.
    EXPECT_EQ(column(overdue(QStringLiteral("S"), 0, QStringLiteral("2025-06-21")), "BillID"), (QStringList{"101", "103"}));
    // Restoring deletes the entry.
    EXPECT_EQ(setState(2, id, 5, QString(), 1, QString()), 0);
    EXPECT_EQ(overdue(QStringLiteral("S"), 0, kDay).result, 1);
    EXPECT_EQ(delayCount(), 0);
    // The other kinds are silenced alike, shop requests included.
    struct Case
    {
        int disp;
        QVariantList active, hidden;
        int kind;
        QString record;
    };
    // The argument after the operator and the empty string is the silenced flag, the only
    // difference between active and hidden. The next one picks the variant, and the kind follows
    // from it: order variant 0 is kind 9, variant 2 is kind 11, and credit variant 0 is kind 7.
    const Case cases[] = {
        {disp::QueryCreditLimitWarning, {kAdmin, QString(), 0, 0, kDay, -9}, {kAdmin, QString(), 1, 0, kDay, -9}, 7, "00001"},
        {disp::QueryDueOrders, {kAdmin, QString(), 0, 0, kDay, -9}, {kAdmin, QString(), 1, 0, kDay, -9}, 9, "201"},
        {disp::QueryDueOrders, {kAdmin, QString(), 0, 2, kDay, -9}, {kAdmin, QString(), 1, 2, kDay, -9}, 11, "204"},
    };
    // Each case goes through a full cycle: one active warning, silenced, found in the hidden list,
    // restored, active again. The restore at the end leaves no entry behind for the next case.
    for (const Case& k : cases) {
        EXPECT_EQ(ask(k.disp, k.active).result, 1) << k.kind;
        // Postponed to the day after kDay, so the entry is in force for the queries below, which
        // ask about 06-15.
        const int d = setState(0, 0, k.kind, k.record, 2, QStringLiteral("2025-06-16"));
        ASSERT_GT(d, 0) << k.kind;
        EXPECT_EQ(ask(k.disp, k.active).result, 0) << k.kind;
        const Answer h = ask(k.disp, k.hidden);
        EXPECT_EQ(h.result, 1) << k.kind;
        EXPECT_EQ(h.rows.value(0).value("delaydate").toString(), QStringLiteral("2025-06-16")) << k.kind;
        EXPECT_EQ(setState(2, d, k.kind, QString(), 1, QString()), 0) << k.kind;
        EXPECT_EQ(ask(k.disp, k.active).result, 1) << k.kind;
    }
}

TEST_F(Warnings, TheBooksProbeAgreesWithEveryListAndLeavesThePreparedRows)
{
    // Each kind's list as the book asks it on a day.
    const auto listed = [&](int kind, const QString& day) {
        // Translates the book's kind numbers into list arguments. Stock kinds 1 and 2 become modes
        // 0 and 1, but the expiry kinds are crossed: 3 is the expired list, mode 2, and 4 the near
        // list, mode 1. Credit and order variants are the kind minus 7 and minus 9, so kind 11
        // asks for order variant 2.
        switch (kind) {
        case 1:
        case 2:
            // Stock limits take no day, so for kinds 1 and 2 the answer is the same for each day
            // of a round.
            return ask(disp::QueryStockLimitWarning, {kAdmin, QString(), kAdmin, kind - 1, -9}).result;
        case 3:
        case 4:
            return ask(disp::QueryExpiryWarning, {kAdmin, QString(), kind == 3 ? 2 : 1, kAdmin, QString(), 0, day, -9}).result;
        case 5:
        case 6:
            return overdue(kind == 5 ? QStringLiteral("S") : QStringLiteral("B"), 0, day).result;
        case 7:
        case 8:
            return ask(disp::QueryCreditLimitWarning, {kAdmin, QString(), 0, kind - 7, day, -9}).result;
        default:
            return ask(disp::QueryDueOrders, {kAdmin, QString(), 0, kind - 9, day, -9}).result;
        }
    };
    // Settle mode is fixed at 0 to match what overdue() sends by default; otherwise the probe and
    // the list could be answering different questions.
    const auto probe = [&](int kind, const QString& day) {
        return c.result(disp::QueryWarningExists, {kAdmin, QString(), kind, 0, day, QString(), -9});
    };
    // The fixture's day, days around it, then with the warnings silenced or gone one by one.
    const QStringList days{QStringLiteral("2025-05-01"), kDay, QStringLiteral("2025-06-21"), QStringLiteral("2026-01-01")};
    // The changes build on one another and are not undone, so their order matters. The empty first
    // entry runs the fixture as it stands. After the second, order 201 is silent on 06-15 and no
    // longer on 06-21, while the credit warning, postponed to 06-30, is still silent then. The
    // later ones remove the stock, shelf lives, bills, orders and limits.
    const QStringList changes{
        QString(),
        QStringLiteral("INSERT INTO tv_warning_delay (Kind, RecordID, CompanyID, DelayMode, DelayDate) VALUES (5, '101', '', 1, ''), "
                       "(7, '00001', '00000', 2, '2025-06-30'), (9, '201', '', 2, '2025-06-15')"),
        QStringLiteral("UPDATE AAAAAEY SET Quantity = 0 WHERE WareID = '0000100001'; UPDATE AAAAAFT SET UsefulLifeDay = 0, NearUsefulLifee = 0"),
        QStringLiteral("DELETE FROM AAAAAEY; DELETE FROM AAAAABG; DELETE FROM AAAAABJ; UPDATE AAAAAFT SET WarningUP = 0, WarningDown = 0; "
                       "UPDATE AAAAABY SET ReceiveLimit = 0, PayableLimit = 0"),
    };
    // Counts combinations of change, day and kind that gave rows, out of 4 x 4 x 11 = 176. Without
    // it the comparison would also pass if both sides answered empty throughout.
    int kindsWithRows = 0;
    for (const QString& change : changes) {
        if (!change.isEmpty())
            server.sql(change);
        for (const QString& day : days)
            for (int kind = 1; kind <= 11; ++kind) {
                // The list has to run before the probe. It leaves its prepared rows on the
                // connection, and the fetch after the probe must find the same number of them, so
                // a probe that prepared a result of its own would be caught.
                const int rows = listed(kind, day);
                ASSERT_GE(rows, 0) << kind << " " << day.toStdString();
                kindsWithRows += rows > 0;
                // The probe answers only yes or no: three rows in the list still give 1.
                EXPECT_EQ(probe(kind, day), rows > 0 ? 1 : 0) << "kind " << kind << " on " << day.toStdString() << " after " << change.toStdString();
                EXPECT_EQ(int(rowsOf(c.fetch(QStringLiteral("QueryProvider"))).size()), rows)
                    << "the probe leaves the rows the list prepared";
            }
    }
    EXPECT_GT(kindsWithRows, 20) << "the fixture gives most kinds rows on some day";
    // Bad input and rights as the lists have them.
    EXPECT_EQ(probe(12, kDay), -1);
    EXPECT_EQ(probe(14, kDay), -1) << "memos have their own list";
    EXPECT_EQ(probe(1, QStringLiteral("2025-02-30")), -1);
    // Settle modes 0 and 1 are the ones the lists accept, so 2 is refused here as well, even
    // though the kind is valid.
    EXPECT_EQ(c.result(disp::QueryWarningExists, {kAdmin, QString(), 5, 2, kDay, QString(), -9}), -1) << "bad settle mode";
    // The clerk holds right 451 alone, which opens receivables, kind 5. Stock limits and payables,
    // kinds 1 and 6, stay closed.
    auto clerk = testkit::loginWithRights(server, c, testkit::rightsHolding({{451, 1}}));
    const QString op = QStringLiteral("00001");
    EXPECT_EQ(clerk->result(disp::QueryWarningExists, {op, QString(), 1, 0, kDay, QString(), -9}), disp::kNoRight);
    EXPECT_EQ(clerk->result(disp::QueryWarningExists, {op, QString(), 6, 0, kDay, QString(), -9}), disp::kNoRight);
    // Any non-negative answer will do: the data has been stripped by the changes above, so this
    // checks that the call is admitted, not what it finds.
    EXPECT_GE(clerk->result(disp::QueryWarningExists, {op, QString(), 5, 0, kDay, QString(), -9}), 0);
    EXPECT_GE(clerk->result(disp::QueryWarningExists, {op, QString(), 11, 0, kDay, QString(), -9}), 0) << "shop requests need no right";
}

TEST_F(Warnings, TwoClerksCancellingOneBillAtOnceLeaveOneEntry)
{
    // The second caller needs a connection of its own, so that the two requests can reach the
    // server at the same time instead of queueing behind each other on one client.
    RawClient other{server.port()};
    other.openSet(server.accountSet());
    int a = 0, b = 0;
    // The thread writes a through a reference while this thread writes b. Nothing reads a until
    // join() has returned, and the expectations stay on the main thread.
    std::thread t([&] { a = setState(0, 0, 5, QStringLiteral("101"), 1, QString(), &other); });
    b = setState(0, 0, 5, QStringLiteral("101"), 1, QString());
    t.join();
    EXPECT_GT(a, 0);
    // The call that comes second is not refused and does not add an entry; it gets the id of the
    // one already there. So repeating a cancellation is harmless to a caller that keeps the id.
    EXPECT_EQ(a, b);
    EXPECT_EQ(delayCount(), 1);
}

TEST_F(Warnings, CreditLimitsOrdersAndMemosFallDue)
{
    // The partner is listed because 200 is above the limit of 150; the row carries both figures.
    const Answer credit = ask(disp::QueryCreditLimitWarning, {kAdmin, QString(), 0, 0, kDay, -9});
    EXPECT_EQ(column(credit, "SelfID"), QStringList{"00001"});
    EXPECT_EQ(credit.rows.value(0).value("receivesumto").toDouble(), 200);
    EXPECT_EQ(credit.rows.value(0).value("receivelimit").toDouble(), 150);
    EXPECT_EQ(ask(disp::QueryCreditLimitWarning, {kAdmin, QString(), 0, 1, kDay, -9}).result, 0) << "500 owed within 1000";

    EXPECT_EQ(column(ask(disp::QueryDueOrders, {kAdmin, QString(), 0, 0, kDay, -9}), "BillID"), QStringList{"201"});
    EXPECT_EQ(ask(disp::QueryDueOrders, {kAdmin, QString(), 0, 1, kDay, -9}).result, 0) << "due on 06-20";
    // Marks the order as finished directly in the table. Its date is still past, so only this flag
    // can take it off the list.
    server.sql(QStringLiteral("UPDATE AAAAABJ SET OrderOver = 1 WHERE BillID = 201"));
    EXPECT_EQ(ask(disp::QueryDueOrders, {kAdmin, QString(), 0, 0, kDay, -9}).result, 0) << "delivered";

    // QueryMemos receives no day, unlike the lists above, so its memos have to be dated from the
    // real calendar. With kDay instead, both would lie in the past.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    server.sql(QStringLiteral("INSERT INTO AAAAADA (SelfID, ParentID, MemoDate, Content) VALUES ('00001', '00000', '%1', '到期'), "
                              "('00002', '00000', '%2', '明天')")
                   .arg(today, tomorrow));
    // The last flag before the closing -9 restricts the answer to memos that are due. The one
    // dated today counts as due, tomorrow's does not; with 0 both come back.
    const Answer due = ask(disp::QueryMemos, {kAdmin, kAdmin, QString(), QString(), QString(), 0, 1, -9});
    EXPECT_EQ(column(due, "Content"), QStringList{QStringLiteral("到期")});
    EXPECT_EQ(ask(disp::QueryMemos, {kAdmin, kAdmin, QString(), QString(), QString(), 0, 0, -9}).result, 2) << "the memo list sees both";
}

TEST_F(Warnings, LimitsAreSavedForAWareAClassAStoreOrEverything)
{
    // Reads the limits as one store sees them, as a map from ware id to the pair of upper and
    // lower limit. A ware that is absent reads as (0, 0) through value(), so absence itself has to
    // be tested with contains().
    const auto limits = [&](const QString& store) {
        QHash<QString, QPair<double, double>> m;
        const Answer a = ask(disp::QueryWareStockLimits, {kAdmin, QString(), kAdmin, store, -9});
        // Here success is 0 and not a row count, so the number of wares is judged from the rows.
        EXPECT_EQ(a.result, 0);
        for (const QVariantMap& r : a.rows)
            m.insert(r.value("selfid").toString(), {r.value("warningup").toDouble(), r.value("warningdown").toDouble()});
        return m;
    };
    // A class of three wares: each ware gets the limits.
    EXPECT_EQ(c.result(disp::SaveWareStockLimits, {kAdmin, QString(), QStringLiteral("00002"), QString(), 30.0, 5.0, -9}), 0);
    for (const QString& w : {WLife, WProduced, WNoLife})
        EXPECT_EQ(limits(QStringLiteral("%%")).value(w), qMakePair(30.0, 5.0)) << w.toStdString();
    // One store's row: that store sees it, the others the ware's own.
    EXPECT_EQ(c.result(disp::SaveWareStockLimits, {kAdmin, QString(), W1, S2, 200.0, 0.0, -9}), 0);
    // The store's own row takes precedence for S2 only; S1 has none and falls back to the ware's
    // 100 and 10 from the fixture. A lower limit of 0 is accepted.
    EXPECT_EQ(limits(S2).value(W1), qMakePair(200.0, 0.0));
    EXPECT_EQ(limits(S1).value(W1), qMakePair(100.0, 10.0));
    EXPECT_EQ(c.result(disp::SaveWareStockLimits, {kAdmin, QString(), W1, S2, 300.0, 20.0, -9}), 0) << "a second save replaces";
    EXPECT_EQ(limits(S2).value(W1), qMakePair(300.0, 20.0));
    // "00000" sets the all-store limits and keeps the store rows; "%" drops them.
    EXPECT_EQ(c.result(disp::SaveWareStockLimits, {kAdmin, QString(), W1, kAdmin, 90.0, 9.0, -9}), 0);
    // The ware's own limits are now 90 and 9, yet S2 still reads 300 and 20, because its row was
    // kept and still takes precedence.
    EXPECT_EQ(limits(S2).value(W1), qMakePair(300.0, 20.0));
    EXPECT_EQ(c.result(disp::SaveWareStockLimits, {kAdmin, QString(), QStringLiteral("%"), QStringLiteral("%"), 60.0, 6.0, -9}), 0);
    // "%" as the ware covers all wares and as the store removes the store rows, so afterwards
    // every store reads the common limits. The next lines confirm this for W1 in S2, which had a
    // row, and for W3.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_stock_limit")).toInt(), 0);
    EXPECT_EQ(limits(S2).value(W1), qMakePair(60.0, 6.0));
    EXPECT_EQ(limits(QString()).value(W3), qMakePair(60.0, 6.0));
    EXPECT_FALSE(limits(QString()).contains(QStringLiteral("00001"))) << "classes carry no limits of their own";
    // An unknown store is answered with 1 here, not with the -1 that the save and the warning
    // lists give for bad arguments.
    EXPECT_EQ(ask(disp::QueryWareStockLimits, {kAdmin, QString(), kAdmin, QStringLiteral("00009"), -9}).result, 1) << "unknown store";
}

TEST_F(Warnings, BadInputIsRefusedAndChangesNothing)
{
    // Taken after the fixture is built and compared once at the end, so a single row changed by
    // any of the cases fails the test.
    const QByteArray before = server.rowsDigest();
    struct Case
    {
        const char* what;
        int disp;
        QVariantList args;
        int code;
    };
    // The bill cases show that SetWarningState checks the record against the kind: 106 and 107
    // exist, but neither is a posted receivable. Entry 999 is unknown because this test creates
    // none. Limits are written as 100.0 so that the variants hold doubles, as in the valid saves.
    const Case cases[] = {
        {"kind 3 has no entries", disp::SetWarningState, {kAdmin, QString(), 0, 0, 3, "101", 1, QString(), -9}, -1},
        {"a draft is no overdue bill", disp::SetWarningState, {kAdmin, QString(), 0, 0, 5, "106", 1, QString(), -9}, -1},
        {"a purchase is no receivable", disp::SetWarningState, {kAdmin, QString(), 0, 0, 5, "107", 1, QString(), -9}, -1},
        {"no such day", disp::SetWarningState, {kAdmin, QString(), 0, 0, 5, "101", 2, "2025-02-30", -9}, -1},
        {"postponed without a day", disp::SetWarningState, {kAdmin, QString(), 0, 0, 5, "101", 2, QString(), -9}, -1},
        {"unknown entry changed", disp::SetWarningState, {kAdmin, QString(), 1, 999, 5, QString(), 1, QString(), -9}, -1},
        {"unknown entry deleted", disp::SetWarningState, {kAdmin, QString(), 2, 999, 5, QString(), 1, QString(), -9}, -1},
        {"bad action", disp::SetWarningState, {kAdmin, QString(), 3, 0, 5, "101", 1, QString(), -9}, -1},
        {"upper equals lower", disp::SaveWareStockLimits, {kAdmin, QString(), W1, QString(), 100.0, 100.0, -9}, -1},
        {"negative", disp::SaveWareStockLimits, {kAdmin, QString(), W1, QString(), -5.0, 0.0, -9}, -1},
        {"too large", disp::SaveWareStockLimits, {kAdmin, QString(), W1, QString(), 1e9, 0.0, -9}, -1},
        {"unknown ware", disp::SaveWareStockLimits, {kAdmin, QString(), "0000900009", QString(), 10.0, 0.0, -9}, -1},
        {"unknown store", disp::SaveWareStockLimits, {kAdmin, QString(), W1, "00009", 10.0, 0.0, -9}, -1},
        {"a pattern for a store", disp::QueryStockLimitWarning, {kAdmin, QString(), "0'--", 0, -9}, -1},
        {"bad mode", disp::QueryStockLimitWarning, {kAdmin, QString(), QString(), 2, -9}, -1},
        {"bad day", disp::QueryExpiryWarning, {kAdmin, QString(), 0, QString(), QString(), 0, "2025-13-01", -9}, -1},
        {"negative days", disp::QueryExpiryWarning, {kAdmin, QString(), 0, QString(), QString(), -1, kDay, -9}, -1},
        {"bad side", disp::QueryOverdueBills, {kAdmin, QString(), "X", 0, 0, kDay, QString(), -9}, -1},
        {"bad silenced flag", disp::QueryDueOrders, {kAdmin, QString(), 2, 0, kDay, -9}, -1},
        {"bad order kind", disp::QueryDueOrders, {kAdmin, QString(), 0, 3, kDay, -9}, -1},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(c.result(k.disp, k.args), k.code) << k.what;
        // A refused call must leave nothing to fetch, which keeps a caller that ignores the code
        // from showing rows as if they answered it.
        EXPECT_EQ(rowsOf(c.fetch(QStringLiteral("QueryProvider"))).size(), 0) << k.what;
    }
    EXPECT_EQ(server.rowsDigest(), before);
}

TEST_F(Warnings, EachListNeedsTheRightOfItsForms)
{
    // A clerk with the receivable and purchase-order rights only.
    auto clerk = testkit::loginWithRights(server, c, testkit::rightsHolding({{451, 1}, {459, 1}}));
    // The operator id travels as the first argument, so the clerk's calls name the clerk where the
    // other tests pass kAdmin.
    const QString op = QStringLiteral("00001");
    struct Case
    {
        const char* what;
        int disp;
        QVariantList args;
        bool allowed;
    };
    // Right 451 admits the receivables and 459 the purchase orders; the shop requests are open
    // without either. One method can be allowed or refused depending on its arguments: side "S"
    // passes and "B" does not, order variant 0 passes and 1 does not.
    const Case cases[] = {
        {"limits", disp::QueryStockLimitWarning, {op, QString(), QString(), 0, -9}, false},
        {"limit settings", disp::QueryWareStockLimits, {op, QString(), kAdmin, QString(), -9}, false},
        {"limit save", disp::SaveWareStockLimits, {op, QString(), W1, QString(), 1.0, 0.0, -9}, false},
        {"expiry", disp::QueryExpiryWarning, {op, QString(), 0, QString(), QString(), 0, kDay, -9}, false},
        {"credit", disp::QueryCreditLimitWarning, {op, QString(), 0, 0, kDay, -9}, false},
        {"receivables", disp::QueryOverdueBills, {op, QString(), "S", 0, 0, kDay, QString(), -9}, true},
        {"payables", disp::QueryOverdueBills, {op, QString(), "B", 0, 0, kDay, QString(), -9}, false},
        {"purchase orders", disp::QueryDueOrders, {op, QString(), 0, 0, kDay, -9}, true},
        {"sale orders", disp::QueryDueOrders, {op, QString(), 0, 1, kDay, -9}, false},
        {"shop requests", disp::QueryDueOrders, {op, QString(), 0, 2, kDay, -9}, true},
        {"silence a payable", disp::SetWarningState, {op, QString(), 0, 0, 6, "107", 1, QString(), -9}, false},
    };
    // An allowed list may be empty, so 0 is accepted; a refused one must return exactly kNoRight.
    // The arguments are otherwise valid, which leaves the missing right as the reason for the
    // refusal.
    for (const Case& k : cases) {
        const int r = clerk->result(k.disp, k.args);
        if (k.allowed)
            EXPECT_GE(r, 0) << k.what;
        else
            EXPECT_EQ(r, disp::kNoRight) << k.what;
    }
    // Must come before the last call, which creates an entry. At this point a count of 0 shows
    // that the refused attempt to silence bill 107 wrote nothing.
    EXPECT_EQ(delayCount(), 0);
    EXPECT_GT(clerk->result(disp::SetWarningState, {op, QString(), 0, 0, 5, QStringLiteral("101"), 1, QString(), -9}), 0)
        << "a receivable with its right";
}

} // namespace
