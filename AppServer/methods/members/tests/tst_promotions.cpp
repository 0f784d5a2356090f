// Promotion plans through a real server: a plan and its lines saved in one save group are whole or
// absent (a refused line undoes the plan, and an edited plan keeps its old lines); bad input is
// refused with a message and stores nothing; every method needs right 521; the look-up reads the
// plans: date and time windows with both ends included, store and client scope, the latest of
// overlapping plans, a ware's line over its class's, stopped plans and templates pricing nothing.
#include "Promotions.h"
#include "Schema.h"
#include "TSqlLayer.h"
#include "args/MethodArgs.h"
#include "../../bills/tests/helper_bills.h"
#include <QDate>
#include <QThread>
#include <QTime>
#include <gtest/gtest.h>

using namespace billtest;
using testkit::RawClient;

namespace {

// The company sent with the promotion calls. The same text is also the id of the drinks class in
// the fixture and of the clerk in ListsAndRights; the three uses are independent.
const QString kCo = QStringLiteral("00001");

// C1 and C2 serve as clients and K1 to K3 as stores. Tea and coffee sit under class 00001, so a
// class line can reach both; K3 is never named in a plan's store list and shows a store left out.
const char* kFixture = R"(
INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', 'member'), ('C2', '00000', 'other');
INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', 'store one'), ('K2', '00000', 'store two'),
  ('K3', '00000', 'store three');
INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, LongName) VALUES ('00001', '00000', 2, 'drinks'),
  ('0000100001', '00001', 0, 'tea'), ('0000100002', '00001', 0, 'coffee');
)";

// Ware ids start with the id of their class, 00001, the node that the class line in the
// latest-plan test names.
const QString kTea = QStringLiteral("0000100001");
const QString kCoffee = QStringLiteral("0000100002");

// A default Plan is a price plan with no limits: save(Plan{}, ...) applies to any store, client,
// day and time. A test sets just the fields it is about.
struct Plan
{
    QString name = QStringLiteral("plan");
    // P sets a price, D a discount, G a gift per quantity bought, S a return for an amount spent.
    // Price look-ups ask with P and are answered by D plans too.
    QString kind = QStringLiteral("P");
    // Empty means no limit. Stores are a comma-separated list, dates are yyyy-MM-dd and times
    // hh:mm; a begin or end may be given without its partner.
    QString stores, client, beginDate, endDate, beginTime, endTime;
    bool isTemplate = false;
};
// The tests fill this by position, so the order of the fields matters: Line{kTea, 0, 0, 2, 1} is
// buy 2, get 1. Swapping two of the doubles would still compile and quietly change what the cases
// test.
struct Line
{
    QString ware;
    // Which numbers count depends on the plan's kind: retail for P, discount for D, buy and gift
    // for G, spend and back for S. A discount is a factor, 0.85, and may not exceed 1.
    double retail = 0, discount = 0, buy = 0, gift = 0, spend = 0, back = 0;
    bool isClass = false;
};

// Googletest builds this object anew for each test, so each has its own server and client. Tests
// store plans with save() and read them back with promo() or price(), which go through the
// server's methods; count() and server.sql() go straight to the tables.
class PromotionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.sql(QString::fromUtf8(kFixture));
        c.openSet(server.accountSet());
    }
    // Returns the raw answer, so a caller can read the result code, the new id or the message. Id
    // 0 makes a new plan, another id overwrites that plan. The client and operator are parameters
    // so that the rights test can send the same call as a clerk.
    QVariantList savePlanCall(RawClient& cl, const Plan& p, qint64 id = 0, const QString& op = kAdmin)
    {
        // The trailing -9 fills the place of Result. It differs from the 0, -3 and -10 the tests
        // compare with, so an answer left unset cannot pass for one of them.
        return cl.call(disp::SavePromotionPlan, {op, kCo, id, p.name, p.kind, p.stores, p.client, p.beginDate, p.endDate,
                                                 p.beginTime, p.endTime, 0, p.isTemplate ? 1 : 0, QString(), 0, QString(), -9})
            .answer.args;
    }
    // Sent as the administrator over the fixture's own client, the connection on which save()
    // opened its group. Line numbers count from 1, as the refusal messages do.
    QVariantList saveLineCall(qint64 plan, int no, const Line& l)
    {
        return c.call(disp::SavePromotionLine, {kAdmin, kCo, plan, no, l.ware, l.isClass ? 1 : 0, 0.0, l.retail, l.discount, l.buy,
                                                l.gift, l.spend, l.back, QString(), -9})
            .answer.args;
    }
    // The plan and its lines in one save group: the plan's id, or 0 when something was refused
    // (the group then undone).
    qint64 save(const Plan& p, const QList<Line>& lines, qint64 id = 0, QString* message = nullptr)
    {
        namespace P = args::SavePromotionPlan;
        // EXPECT, not ASSERT: the fatal macros return without a value and do not compile in a
        // function that returns one.
        EXPECT_EQ(c.result(disp::BeginSaveGroup, {kAdmin, kAdmin, -9}), 0);
        const QVariantList m = savePlanCall(c, p, id);
        // An empty answer would read as Result 0, but its NewPlanID reads as 0 too, so it still
        // counts as refused.
        qint64 plan = m.value(P::Result).toInt() == 0 ? m.value(P::NewPlanID).toLongLong() : 0;
        if (message)
            *message = m.value(P::Message).toString();
        // The loop ends at the first refusal, because that sets plan to 0. The message handed back
        // is therefore the one for the first refused line, and no later line is sent.
        for (int i = 0; plan > 0 && i < lines.size(); ++i) {
            const QVariantList r = saveLineCall(plan, i + 1, lines[i]);
            if (r.value(args::SavePromotionLine::Result).toInt() != 0) {
                if (message)
                    *message = r.value(args::SavePromotionLine::Message).toString();
                // Zero does three things: it stops the loop, makes EndSaveGroup undo the group,
                // and tells the caller that the save was refused.
                plan = 0;
            }
        }
        // Sent after a refusal as well, so that a group is never left open for the next save on
        // this connection. The third argument is 1 to keep the group's writes and 0 to undo them.
        EXPECT_EQ(c.result(disp::EndSaveGroup, {kAdmin, kAdmin, plan > 0 ? 1 : 0, -9}), 0);
        return plan;
    }
    // The raw look-up. For an S plan, q carries the amount spent and the ware is empty. The three
    // zeros and the empty text are places the server fills: Value1 to Value3 and the id of the
    // line that answered.
    QVariantList promo(const char* kind, const QString& ware, double q, const QString& store = QStringLiteral("K1"),
                       const QString& client = QStringLiteral("C1"))
    {
        return c.call(disp::QueryPromotion,
                      {kAdmin, kCo, QLatin1String(kind), store, ware, client, q, 0.0, 0.0, 0.0, QString(), -9})
            .answer.args;
    }
    // The retail price the look-up gives a ware, or -1 for none.
    double price(const QString& ware, const QString& store = QStringLiteral("K1"), const QString& client = QStringLiteral("C1"))
    {
        namespace A = args::QueryPromotion;
        // Value2 is the retail price. The -1 for "none" cannot be mistaken for a stored price,
        // since negative prices are refused on saving.
        const QVariantList r = promo("P", ware, 1, store, client);
        return r.value(A::Result).toInt() == 0 ? r.value(A::Value2).toDouble() : -1;
    }
    int count(const char* table) { return server.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(); }
    // AAAAAFL holds the lines and AAAAAFM the plans. Both are emptied, so no line is left pointing
    // at a plan that is gone.
    void clearPlans() { server.sql(QStringLiteral("DELETE FROM AAAAAFL; DELETE FROM AAAAAFM")); }

    // Must stay declared before the client: members are built in order of declaration and the
    // client needs the server's port. They are destroyed in reverse, so the client goes first.
    testkit::TestServer server;
    RawClient c{server.port()};
};

// The windows against the server's clock: dates and times relative to now, both ends included.
TEST_F(PromotionsTest, DateAndTimeWindowsIncludeBothEnds)
{
    // Not across a minute's turn: the times below are the current minute and its neighbours.
    if (QTime::currentTime().second() >= 55)
        QThread::sleep(6);
    // Read after the possible wait, so the case times belong to the minute in which the loop
    // starts. From second 55 the six seconds' sleep ends at about second 1 of the next minute.
    const QDate today = QDate::currentDate();
    const QDateTime now = QDateTime::currentDateTime();
    auto d = [&](int days) { return today.addDays(days).toString(QStringLiteral("yyyy-MM-dd")); };
    auto t = [&](int minutes) { return now.addSecs(60 * minutes).toString(QStringLiteral("hh:mm")); };
    // Times carry no date, so near midnight a window wraps. At 00:01, t(-2) is 23:59 and t(-1) is
    // 00:00, an end before its start, which the server refuses to save. Cases marked needsDay are
    // skipped in this band.
    const bool nearMidnight = now.time() >= QTime(23, 57) || now.time() <= QTime(0, 2);
    const struct
    {
        const char* what;
        QString bd, ed, bt, et;
        bool applies;
        bool needsDay = false; // times a minute apart only within one day
    } cases[] = {
        {"open", "", "", "", "", true},
        {"today only", d(0), d(0), "", "", true},
        {"ended yesterday", d(-7), d(-1), "", "", false},
        {"begins tomorrow", d(1), d(9), "", "", false},
        {"ends today", "", d(0), "", "", true},
        {"begins today", d(0), "", "", "", true},
        {"begins this minute", d(0), d(0), t(0), "", true, true},
        {"ends this minute", d(0), d(0), "", t(0), true, true},
        {"ended a minute ago", "", "", t(-2), t(-1), false, true},
        {"begins next minute", "", "", t(1), t(2), false, true},
        {"the whole day", "", "", "00:00", "23:59", true},
    };
    for (const auto& k : cases) {
        if (k.needsDay && nearMidnight)
            continue;
        // Without this a plan from an earlier case would still be there, and a case that expects
        // no price could be answered by it.
        clearPlans();
        Plan p;
        p.beginDate = k.bd;
        p.endDate = k.ed;
        p.beginTime = k.bt;
        p.endTime = k.et;
        ASSERT_GT(save(p, {Line{kTea, 6}}), 0) << k.what;
        EXPECT_EQ(price(kTea), k.applies ? 6 : -1) << k.what;
    }
}

// The same edges at fixed moments, through the look-up itself on the server's account set.
TEST_F(PromotionsTest, WindowEdgesAtFixedMoments)
{
    // Begin and end are set for both date and time, so each moment below tests one edge while the
    // other limits are met, or lies outside the dates at noon.
    Plan p;
    p.beginDate = QStringLiteral("2024-03-01");
    p.endDate = QStringLiteral("2024-03-31");
    p.beginTime = QStringLiteral("09:00");
    p.endTime = QStringLiteral("18:30");
    ASSERT_GT(save(p, {Line{kTea, 6}}), 0);
    // A second connection to the file the running server uses. The plan was saved through the
    // server first, so the engine reads what the server really stored.
    tarvo::Db db;
    db.open(server.databaseFile(), false);
    // SQL functions belong to a single SQLite connection; those the server registers on its own do
    // not exist on this one.
    tsql::installFunctions(db.handle());
    // The end time is a whole minute: with 18:30 as the end, 18:30:59 still applies and 18:31:00
    // does not. February 29 is the day before the begin date, 2024 being a leap year.
    const struct
    {
        const char* at;
        bool applies;
    } cases[] = {
        {"2024-03-01 09:00:00", true},  {"2024-03-01 08:59:59", false}, {"2024-03-31 18:30:59", true},
        {"2024-03-31 18:31:00", false}, {"2024-04-01 12:00:00", false}, {"2024-02-29 12:00:00", false},
        {"2024-03-15 12:00:00", true},
    };
    for (const auto& k : cases) {
        const QDateTime at = QDateTime::fromString(QLatin1String(k.at), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        // Passing the moment in takes the clock out of the test, so the seconds at each edge can
        // be checked exactly.
        const auto r = tarvo::engine::queryPromotion(db, QStringLiteral("P"), QStringLiteral("K1"), kTea, QStringLiteral("C1"), 1, at);
        EXPECT_EQ(r.code, k.applies ? 0 : -1) << k.at;
    }
}

TEST_F(PromotionsTest, StoreAndClientScope)
{
    Plan p;
    // Spaces and a trailing comma on purpose: the server trims the list and stores K1,K2.
    p.stores = QStringLiteral(" K1, K2 ,");
    p.client = QStringLiteral("C1");
    ASSERT_GT(save(p, {Line{kTea, 6}}), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT StoreIDs FROM AAAAAFM")).toString(), QStringLiteral("K1,K2"));
    // "K" shows that a store must match a whole entry of the list, not part of one. An empty store
    // or client does not fit a plan that names some.
    const struct
    {
        const char *store, *client;
        double expect;
    } cases[] = {
        {"K1", "C1", 6}, {"K2", "C1", 6}, {"K3", "C1", -1}, {"K1", "C2", -1}, {"K1", "", -1}, {"K", "C1", -1}, {"", "C1", -1},
    };
    for (const auto& k : cases)
        EXPECT_EQ(price(kTea, QLatin1String(k.store), QLatin1String(k.client)), k.expect) << k.store << "/" << k.client;
    // A plan for every store and client reaches them all.
    clearPlans();
    ASSERT_GT(save(Plan{}, {Line{kTea, 6}}), 0);
    // The same pairs again, now without their expect values: an unlimited plan also answers the
    // empty store, the empty client and the unknown store K.
    for (const auto& k : cases)
        EXPECT_EQ(price(kTea, QLatin1String(k.store), QLatin1String(k.client)), 6) << k.store << "/" << k.client;
}

// Tea's price follows the plans still in force: 6 from the newer plan, 5 once the class plan is
// added, 6 when that stops, 7 when the newer stops too, 5 when the class plan resumes, 7 after it
// is deleted.
TEST_F(PromotionsTest, TheLatestPlanWinsAndStoppedPlansAndTemplatesPriceNothing)
{
    const qint64 older = save(Plan{}, {Line{kTea, 7}, Line{kCoffee, 9}});
    const qint64 newer = save(Plan{}, {Line{kTea, 6}});
    ASSERT_GT(older, 0);
    ASSERT_GT(newer, older);
    EXPECT_EQ(price(kTea), 6);
    EXPECT_EQ(price(kCoffee), 9); // the newer plan does not cover coffee
    // A class line covers the class's wares; within the plan a ware's own line wins.
    Plan cls;
    // The eighth value marks the first line as a class line. Tea has no line of its own here and
    // takes the class's 5; coffee has one and takes 8.
    const qint64 byClass = save(cls, {Line{QStringLiteral("00001"), 5, 0, 0, 0, 0, 0, true}, Line{kCoffee, 8}});
    ASSERT_GT(byClass, 0);
    EXPECT_EQ(price(kTea), 5);
    EXPECT_EQ(price(kCoffee), 8);
    ASSERT_EQ(c.result(disp::SetPromotionPlanStop, {kAdmin, kCo, byClass, 1, -9}), 0);
    EXPECT_EQ(price(kTea), 6);
    ASSERT_EQ(c.result(disp::SetPromotionPlanStop, {kAdmin, kCo, newer, 1, -9}), 0);
    EXPECT_EQ(price(kTea), 7);
    ASSERT_EQ(c.result(disp::SetPromotionPlanStop, {kAdmin, kCo, byClass, 0, -9}), 0);
    EXPECT_EQ(price(kTea), 5);
    // The newer plan is still stopped, so tea falls back to the oldest plan's 7, not to 6.
    ASSERT_EQ(c.result(disp::DeletePromotionPlan, {kAdmin, kCo, byClass, -9}), 0);
    EXPECT_EQ(price(kTea), 7);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAFL WHERE PlanID = %1").arg(byClass)).toInt(), 0);
    // The plan is already gone; -3 is the answer for a plan id that does not exist, as for 999
    // below.
    EXPECT_EQ(c.result(disp::DeletePromotionPlan, {kAdmin, kCo, byClass, -9}), -3);
    EXPECT_EQ(c.result(disp::SetPromotionPlanStop, {kAdmin, kCo, 999, 1, -9}), -3);
    // A template is only a pattern.
    Plan tpl;
    // Saved last and priced at 1, so it would win as the latest plan if templates were read at
    // all.
    tpl.isTemplate = true;
    ASSERT_GT(save(tpl, {Line{kTea, 1}}), 0);
    EXPECT_EQ(price(kTea), 7);
}

TEST_F(PromotionsTest, GiftsAndSpendReturns)
{
    Plan g;
    g.kind = QStringLiteral("G");
    ASSERT_GT(save(g, {Line{kTea, 0, 0, 2, 1}}), 0);
    namespace A = args::QueryPromotion;
    // The gift is the number of full buy quantities times the gift quantity. For 5.5 bought at buy
    // 2, get 1, two full pairs give 2; for 1 there is no full pair and the look-up finds nothing,
    // shown as -1.
    const struct
    {
        double quantity, gift;
    } gifts[] = {{1, -1}, {2, 1}, {3, 1}, {4, 2}, {5.5, 2}};
    for (const auto& k : gifts) {
        const QVariantList r = promo("G", kTea, k.quantity);
        EXPECT_EQ(r.value(A::Result).toInt() == 0 ? r.value(A::Value1).toDouble() : -1, k.gift) << k.quantity;
    }
    Plan s;
    s.kind = QStringLiteral("S");
    // Lines of an S plan need no ware; they are steps by amount.
    ASSERT_GT(save(s, {Line{QString(), 0, 0, 0, 0, 100, 10}, Line{QString(), 0, 0, 0, 0, 200, 25}}), 0);
    // The highest step reached counts, its own amount included, and it is not multiplied: 199
    // returns 10, 200 returns 25 and 1000 still 25.
    const struct
    {
        double amount, back;
    } spends[] = {{99.99, -1}, {100, 10}, {199, 10}, {200, 25}, {1000, 25}};
    for (const auto& k : spends) {
        const QVariantList r = promo("S", QString(), k.amount);
        EXPECT_EQ(r.value(A::Result).toInt() == 0 ? r.value(A::Value1).toDouble() : -1, k.back) << k.amount;
    }
    // A discount plan answers the price look-up with its discount.
    Plan d;
    d.kind = QStringLiteral("D");
    ASSERT_GT(save(d, {Line{kCoffee, 0, 0.85}}), 0);
    const QVariantList r = promo("P", kCoffee, 1);
    EXPECT_EQ(r.value(A::Result).toInt(), 0);
    EXPECT_DOUBLE_EQ(r.value(A::Value3).toDouble(), 0.85);
    // The answer names the line that matched by its stored LineID, not by its number within the
    // plan.
    EXPECT_EQ(r.value(A::Line).toString(), server.scalar(QStringLiteral("SELECT LineID FROM AAAAAFL WHERE WareID = '%1'").arg(kCoffee)).toString());
}

TEST_F(PromotionsTest, BadInputIsRefusedAndStoresNothing)
{
    auto plan = [](const char* kind, const char* bd, const char* ed, const char* bt = "", const char* et = "", const char* name = "x") {
        Plan p;
        p.kind = QLatin1String(kind);
        p.beginDate = QLatin1String(bd);
        p.endDate = QLatin1String(ed);
        p.beginTime = QLatin1String(bt);
        p.endTime = QLatin1String(et);
        p.name = QString::fromUtf8(name);
        return p;
    };
    // Refusals of the plan itself come without a row number; those of a line start with its
    // number, counted from 1. The negative price stands on the second line, so a plan and a good
    // line already saved must be undone too.
    const struct
    {
        const char* what;
        Plan p;
        QList<Line> lines;
        const char* message;
    } cases[] = {
        {"ends before it starts", plan("P", "2024-03-02", "2024-03-01"), {Line{kTea, 5}}, "结束日期不能早于开始日期！"},
        {"ends before it starts in the day", plan("P", "", "", "10:00", "09:59"), {Line{kTea, 5}}, "结束时间不能早于开始时间！"},
        {"a date that is none", plan("P", "2024-02-30", ""), {Line{kTea, 5}}, "日期格式不正确！"},
        {"a time that is none", plan("P", "", "", "25:00", ""), {Line{kTea, 5}}, "时间格式不正确！"},
        {"no name", plan("P", "", "", "", "", " "), {Line{kTea, 5}}, "请输入促销方案名称！"},
        {"no such kind", plan("X", "", ""), {Line{kTea, 5}}, "促销方式不正确！"},
        {"a negative price", plan("P", "", ""), {Line{kTea, 5}, Line{kCoffee, -1}}, "第2行：价格、折扣、数量和金额不能为负数！"},
        {"no price", plan("P", "", ""), {Line{kTea, 0}}, "第1行：请输入促销价格！"},
        {"a discount above 1", plan("D", "", ""), {Line{kTea, 0, 1.5}}, "第1行：折扣不能大于1！"},
        {"a gift without a buy quantity", plan("G", "", ""), {Line{kTea, 0, 0, 0, 1}}, "第1行：买赠方案须输入购买数量！"},
        {"a buy without a gift", plan("G", "", ""), {Line{kTea, 0, 0, 2, 0}}, "第1行：买赠方案须输入赠送数量！"},
        {"a return above the spend", plan("S", "", ""), {Line{QString(), 0, 0, 0, 0, 10, 20}}, "第1行：返还金额不能大于消费金额！"},
        {"no ware", plan("P", "", ""), {Line{QString(), 5}}, "第1行：请选择商品！"},
        {"a ware that is none", plan("P", "", ""), {Line{QStringLiteral("nope"), 5}}, "第1行：商品不存在！"},
    };
    // Tables are not cleared between cases: each must leave them empty itself, and a leftover row
    // would also fail the counts of the cases after it.
    for (const auto& k : cases) {
        QString message;
        EXPECT_EQ(save(k.p, k.lines, 0, &message), 0) << k.what;
        EXPECT_EQ(message, QString::fromUtf8(k.message)) << k.what;
        EXPECT_EQ(count("AAAAAFM"), 0) << k.what;
        EXPECT_EQ(count("AAAAAFL"), 0) << k.what;
    }
    // An edited plan whose new line is refused keeps what it was.
    const qint64 id = save(Plan{}, {Line{kTea, 6}, Line{kCoffee, 8}});
    ASSERT_GT(id, 0);
    Plan renamed;
    renamed.name = QStringLiteral("renamed");
    // The new name and tea's new price of 4 are accepted before coffee's -4 is refused. Undoing
    // the group has to bring back the old name, both lines and tea's 6.
    EXPECT_EQ(save(renamed, {Line{kTea, 4}, Line{kCoffee, -4}}, id), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT PlanName FROM AAAAAFM")).toString(), QStringLiteral("plan"));
    EXPECT_EQ(count("AAAAAFL"), 2);
    EXPECT_EQ(price(kTea), 6);
    // Saving over a plan that is gone is refused.
    EXPECT_EQ(savePlanCall(c, renamed, 999).value(args::SavePromotionPlan::Result).toInt(), -3);
}

TEST_F(PromotionsTest, ListsAndRights)
{
    Plan tpl;
    tpl.name = QStringLiteral("买二送一");
    tpl.kind = QStringLiteral("G");
    tpl.isTemplate = true;
    ASSERT_GT(save(tpl, {Line{kTea, 0, 0, 2, 1}}), 0);
    Plan p;
    p.client = QStringLiteral("C1");
    const qint64 id = save(p, {Line{kTea, 6}, Line{kCoffee, 8}});
    ASSERT_GT(id, 0);
    // The third argument chooses the list: 0 for plans in use, 1 for templates. One of each is
    // stored, so each list must hold exactly one row.
    ASSERT_EQ(c.result(disp::ListPromotionPlans, {kAdmin, kCo, 0, -9}), 0);
    // The list call returns just a code; its rows wait on the session and are fetched through
    // QueryProvider afterwards.
    auto plans = testkit::rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    ASSERT_EQ(plans.size(), 1);
    EXPECT_EQ(plans[0].value(QStringLiteral("clientname")).toString(), QStringLiteral("member"));
    EXPECT_EQ(plans[0].value(QStringLiteral("linecount")).toInt(), 2);
    ASSERT_EQ(c.result(disp::ListPromotionPlans, {kAdmin, kCo, 1, -9}), 0);
    plans = testkit::rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    ASSERT_EQ(plans.size(), 1);
    EXPECT_EQ(plans[0].value(QStringLiteral("planname")).toString(), QStringLiteral("买二送一"));
    ASSERT_EQ(c.result(disp::ListPromotionLines, {kAdmin, kCo, id, -9}), 0);
    const auto lines = testkit::rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1].value(QStringLiteral("longname")).toString(), QStringLiteral("coffee"));
    EXPECT_DOUBLE_EQ(lines[1].value(QStringLiteral("retailprice")).toDouble(), 8);

    // A clerk without the plans' right is refused every call; with it, the same calls pass.
    const QString kClerk = QStringLiteral("00001");
    // The clerk without the right goes first, while the stored rows are still as saved above, so
    // the counts show that the refused calls wrote nothing.
    for (const bool holds : {false, true}) {
        auto clerk = testkit::loginWithRights(server, c, holds ? testkit::rightsHolding({{521, 1}}) : testkit::rightsHolding({}));
        const int want = holds ? 0 : -10;
        EXPECT_EQ(clerk->result(disp::ListPromotionPlans, {kClerk, kCo, 0, -9}), want);
        EXPECT_EQ(clerk->result(disp::ListPromotionLines, {kClerk, kCo, id, -9}), want);
        EXPECT_EQ(savePlanCall(*clerk, p, id, kClerk).value(args::SavePromotionPlan::Result).toInt(), want);
        EXPECT_EQ(clerk->result(disp::SavePromotionLine,
                                {kClerk, kCo, id, 1, kTea, 0, 0.0, 5.0, 0.0, 0.0, 0.0, 0.0, 0.0, QString(), -9}),
                  want);
        EXPECT_EQ(clerk->result(disp::SetPromotionPlanStop, {kClerk, kCo, id, 0, -9}), want);
        // Deleting is tried only without the right: with it the call would remove the plan that
        // the last price look-up needs. Two plans and three lines are the template with one line
        // and the plan with two.
        if (!holds) {
            EXPECT_EQ(clerk->result(disp::DeletePromotionPlan, {kClerk, kCo, id, -9}), -10);
            EXPECT_EQ(count("AAAAAFM"), 2);
            EXPECT_EQ(count("AAAAAFL"), 3);
        }
        // Client SQL cannot write the plans either.
        EXPECT_LT(clerk->result(disp::ExecSQL, {QStringLiteral("DELETE FROM AAAAAFL"), -9}), 0);
    }
    // Looking a price up stays open to every operator.
    auto plain = testkit::loginWithRights(server, c, testkit::rightsHolding({}));
    EXPECT_EQ(plain->call(disp::QueryPromotion, {kClerk, kCo, QStringLiteral("P"), QStringLiteral("K1"), kTea, QStringLiteral("C1"), 1.0,
                                                 0.0, 0.0, 0.0, QString(), -9})
                  .answer.args.value(args::QueryPromotion::Result)
                  .toInt(),
              0);
}

// An account set from before the plans kept its promotions as one table of lines: each line
// becomes a plan of one line once, and the look-up finds it.
TEST_F(PromotionsTest, OlderPromotionLinesBecomePlans)
{
    tarvo::Db db;
    db.open(server.databaseFile(), false);
    tsql::installFunctions(db.handle());
    // Puts the older shape back: tv_promotion is a view now and was a table then, so the view must
    // go before a table can take its name. Of the two lines one has a store and a text, the other
    // neither.
    db.exec(QStringLiteral("DROP VIEW tv_promotion;"
                           "CREATE TABLE tv_promotion (PromotionID INTEGER PRIMARY KEY, Kind TEXT NOT NULL DEFAULT 'P', "
                           "StoreID TEXT NOT NULL DEFAULT '', WareID TEXT NOT NULL DEFAULT '', ClientID TEXT NOT NULL DEFAULT '', "
                           "BeginDate TEXT NOT NULL DEFAULT '', EndDate TEXT NOT NULL DEFAULT '', SalePrice REAL NOT NULL DEFAULT 0, "
                           "RetailPrice REAL NOT NULL DEFAULT 0, Discount REAL NOT NULL DEFAULT 0, BuyQuantity REAL NOT NULL DEFAULT 0, "
                           "GiftQuantity REAL NOT NULL DEFAULT 0, SpendSumTo REAL NOT NULL DEFAULT 0, BackSumTo REAL NOT NULL DEFAULT 0, "
                           "Line TEXT NOT NULL DEFAULT '');"
                           "INSERT INTO tv_promotion (Kind, StoreID, WareID, RetailPrice, Line) VALUES ('P', 'K1', '0000100001', 4, 'old');"
                           "INSERT INTO tv_promotion (Kind, WareID, BuyQuantity, GiftQuantity) VALUES ('G', '0000100002', 3, 1)"));
    // Applying the schema finds the table, turns its lines into plans and puts the view back. The
    // second run must add nothing, so the count below stays 2.
    tarvo::schema::applyAccountSet(db, false);
    tarvo::schema::applyAccountSet(db, false);   // once only
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT type FROM sqlite_master WHERE name = 'tv_promotion'")).toString(), QStringLiteral("view"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAFM")).toInt(), 2);
    // The old line's text becomes the plan's name and its single store the plan's store list.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT PlanName || '/' || StoreIDs FROM AAAAAFM WHERE Kind = 'P'")).toString(), QStringLiteral("old/K1"));
    db.close();
    EXPECT_EQ(price(kTea), 4);
    EXPECT_EQ(price(kTea, QStringLiteral("K2")), -1);
    // Buy 3, get 1: six bought hold two full threes, so the gift is 2.
    EXPECT_DOUBLE_EQ(promo("G", kCoffee, 6).value(args::QueryPromotion::Value1).toDouble(), 2);
}

} // namespace
