// The salary methods on a real server: the item list's refusals (the thirty-first item, a name
// taken, a fixed or used item changed, a position among the fixed ones) leaving the list as it
// was; the formula check's codes and the stored formula's SQL computed by the server's own
// ExecSQL; a month saved, reopened, copied and summed by staff member and by department; base
// salaries; the staff structure's shares; and who may call what and read the monthly rows.
#include "Dispatch.h"
#include "Packet.h"
#include "RawClient.h"
#include "TestServer.h"
#include "args/MethodArgs.h"
#include <gtest/gtest.h>

using testkit::RawClient;

namespace {

// Goes into both leading arguments, OperatorID and CompanyID, and into the operator argument of
// AddSalaryItem. The tests below that need a lesser operator send "00001" instead.
const QString kAdmin = QStringLiteral("00000");

QString u(const char* s) { return QString::fromUtf8(s); }

// GoogleTest builds a new fixture object per TEST_F, so each test has its own server and admin
// connection. The item positions and Sal fields a test expects therefore follow only from its own
// calls.
class SalaryTest : public ::testing::Test
{
protected:
    // The salary methods are registered with NeedsDatabase, so the account set has to be open on
    // this connection before the first call of a test.
    void SetUp() override { admin.openSet(server.accountSet()); }

    // The handler picks the name, the addition flag (1 addition, 0 deduction) and the date by
    // index. The other values keep the argument list in its expected shape.
    int addItem(const QString& name, int addition) { return call(disp::AddSalaryItem, {name, addition, 0, kAdmin, QStringLiteral("2026-03-01"), 1}); }
    // Puts the two ids in front of the method's own arguments and a place for the var Result
    // behind them. The -9 there equals none of the numeric codes the tests expect.
    int call(int d, QVariantList middle)
    {
        QVariantList a{kAdmin, kAdmin};
        a += middle;
        a << -9;
        return admin.result(d, a);
    }
    // A handler leaves its packet in the session and returns only a code, so the call must come
    // first and the fetch second, on the same connection. A handler's refusal prepares an empty
    // packet; pass result to tell that from a list that is merely empty.
    QList<QVariantMap> rows(int d, QVariantList middle, int* result = nullptr)
    {
        const int r = call(d, std::move(middle));
        if (result)
            *result = r;
        return testkit::rowsOf(admin.fetch(QStringLiteral("QueryProvider")));
    }
    // Gives each item as position and name, such as "5:津贴", so one list comparison checks the
    // positions, the names and the order of the rows.
    QStringList itemNames()
    {
        QStringList out;
        for (const QVariantMap& r : rows(disp::OpenSalaryItems, {1}))
            out << r.value(QStringLiteral("labelid")).toString() + QLatin1Char(':') + r.value(QStringLiteral("itemname")).toString();
        return out;
    }
    // Matches the stored name exactly. An unknown name gives an empty map, whose values read as 0
    // or as an empty string.
    QVariantMap item(const QString& name)
    {
        for (const QVariantMap& r : rows(disp::OpenSalaryItems, {1}))
            if (r.value(QStringLiteral("itemname")).toString() == name)
                return r;
        return {};
    }
    // The payroll of the example: 津贴, 绩效 additions, 社保, 个税, 事假 deductions with their formulas.
    void payroll()
    {
        // The order of these calls fixes the fields: 津贴 gets Sal01, 绩效 Sal02, 社保 Sal03, 个税 Sal04
        // and 事假 Sal05. The value lists given to saveRow rely on it. All items also come before
        // the formulas, because a formula naming an unknown item is refused with -2.
        ASSERT_EQ(addItem(u("津贴"), 1), 0);
        ASSERT_EQ(addItem(u("绩效"), 1), 0);
        ASSERT_EQ(addItem(u("社保"), 0), 0);
        ASSERT_EQ(addItem(u("个税"), 0), 0);
        ASSERT_EQ(addItem(u("事假"), 0), 0);
        // The formulas build on each other. With a base of 4000 and 津贴 500, 绩效 is 4000*0.2+500 =
        // 1300 and the gross 5800; 社保 is then 5800*0.08 = 464 and 个税 (5800-464-5000)*0.03 = 10.08.
        // One text has line breaks and runs of blanks, another stands on one line, and both must
        // be accepted.
        const std::pair<const char*, const char*> formulas[] = {
            {"绩效", "[基本工资]*0.2+[津贴]"},
            {"社保", "开始\r\n如果     [应发合计]>5000 则\r\n[应发合计]*0.08\r\n否则\r\n300\r\n结束\r\n"},
            {"个税", "开始 如果 [应发合计]-[社保]>5000 则 ([应发合计]-[社保]-5000)*0.03 结束"},
        };
        for (const auto& [item, text] : formulas) {
            // Two steps: the first makes the item a formula item with no text yet, the second
            // stores the text. Saving to an item that skipped the first step answers -5.
            ASSERT_EQ(call(disp::AddSalaryFormula, {u(item), QString(), 1}), 0) << item;
            ASSERT_EQ(call(disp::SaveSalaryFormula, {u(item), u(text)}), 0) << item;
        }
    }
    // Writes the staff record straight into the table, past the methods under test. IndexID is one
    // above the largest so far, starting at 1, which lets the tests address the returned rows in
    // the order they were inserted. A left of 1 marks a departed member.
    void staff(const char* id, const char* name, double base, const char* branch = "", const char* learning = "", int left = 0)
    {
        // The two-string arg() fills its markers in one pass, and each later call takes the lowest
        // ones still open: id and name go to %1 and %2, the base to %3, branch and learning to %4
        // and %5, left to %6.
        server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, CodeName, LongName, BasicWage, BranchID, Learning, Abdicate, IndexID) "
                                  "VALUES ('%1', '00000', '%1', '%2', %3, '%4', '%5', %6, (SELECT COALESCE(MAX(IndexID), 0) + 1 FROM AAAAADG))")
                       .arg(QString::fromUtf8(id), QString::fromUtf8(name))
                       .arg(base)
                       .arg(QString::fromUtf8(branch), QString::fromUtf8(learning))
                       .arg(left));
    }
    // SaveSalaryRow with the thirty slots: values at their slot, the rest empty.
    int saveRow(const QString& year, const QString& month, const QString& id, const QVariantList& values, RawClient* who = nullptr)
    {
        // The three zeros stand where Gross, Deduction and Net belong. They are wrong on purpose
        // for most rows, so correct totals in a reply can only come from the server.
        QVariantList a{kAdmin, kAdmin, year, month, id, 0.0, 0.0, 0.0};
        // All thirty slots are sent even when few are used, since the handler takes a fixed run of
        // values and the result place must come after it. An invalid QVariant means no value,
        // which is not the same as 0.
        for (int i = 0; i < 30; ++i)
            a << (i < values.size() ? values[i] : QVariant());
        a << -9;
        // A client other than the admin must send its own id; the rights test logs its clients in
        // for this one.
        if (who)
            a[0] = a[1] = QStringLiteral("00001");
        return (who ? *who : admin).result(disp::SaveSalaryRow, a);
    }
    // Without ty and tm the range ends in its starting month. The handler parses the end only for
    // modes 3 and 4, and "All" is the one filter it accepts.
    QList<QVariantMap> salary(int mode, const QString& y, const QString& m, const QString& ty = QString(), const QString& tm = QString(),
                              int* result = nullptr)
    {
        return rows(disp::QuerySalary, {y, m, ty.isEmpty() ? y : ty, tm.isEmpty() ? m : tm, mode, QStringLiteral("All")}, result);
    }

    // Must stay declared before admin: members are built in this order and admin needs the port,
    // and they are destroyed in reverse, so the client goes before its server.
    testkit::TestServer server;
    RawClient admin{server.port()};
};

} // namespace

TEST_F(SalaryTest, TheItemListRefusesWhatWouldBreakItAndChangesNothingThen)
{
    // A fresh set holds the four fixed items.
    EXPECT_EQ(itemNames(), (QStringList{u("1:基本工资"), u("2:应发合计"), u("3:应扣合计"), u("4:实发合计")}));
    ASSERT_EQ(addItem(u("津贴"), 1), 0);
    // Sent with blanks around the name, yet found by the bare name on the next line: names are
    // trimmed before they are stored. As the second user item it takes the second field.
    ASSERT_EQ(addItem(u(" 事假 "), 0), 0);
    EXPECT_EQ(item(u("事假")).value(QStringLiteral("othersalary")).toString(), QStringLiteral("Sal02"));
    // 事假 holds a stored value, so it is in use.
    staff("E1", "甲", 1000);
    // The first slot is left empty and the second holds 50, so 事假 is in use while 津贴 is not. The
    // cases below and the later delete of 津贴 depend on that difference.
    ASSERT_EQ(saveRow(QStringLiteral("2026"), QStringLiteral("03"), QStringLiteral("E1"), {QVariant(), 50.0}), 0);
    // Taken after the setup and compared once after the loop, so one refused call that still wrote
    // something would fail the test.
    const QByteArray before = server.rowsDigest();
    struct Case
    {
        const char* what;
        int disp;
        QVariantList middle;
        int expect;
    };
    const QString d = QStringLiteral("2026-03-02");
    // The codes are -2 for an unusable name, -3 for a name already taken and -1 for other
    // refusals. 津贴 stands at 5 and 事假 at 6, so position 4 lies among the fixed items and 7 past
    // the end. The renames and retypes send the item's present position, which leaves the name or
    // the type as the only reason to refuse.
    const Case cases[] = {
        {"blank name", disp::AddSalaryItem, {QStringLiteral("  "), 1, 0, kAdmin, d, 1}, -2},
        {"a bracket", disp::AddSalaryItem, {u("奖[金"), 1, 0, kAdmin, d, 1}, -2},
        {"21 characters", disp::AddSalaryItem, {QString(21, QLatin1Char('x')), 1, 0, kAdmin, d, 1}, -2},
        {"duplicate", disp::AddSalaryItem, {u("津贴 "), 1, 0, kAdmin, d, 1}, -3},
        {"duplicate of a fixed one", disp::AddSalaryItem, {u("实发合计"), 0, 0, kAdmin, d, 1}, -3},
        {"rename onto another", disp::SaveSalaryItem, {u("津贴"), u("事假"), 1, d, 5}, -3},
        {"rename a fixed one", disp::SaveSalaryItem, {u("基本工资"), u("底薪"), 1, d, 1}, -1},
        {"move a fixed one", disp::SaveSalaryItem, {u("基本工资"), u("基本工资"), 0, d, 2}, -1},
        {"move the first user item up", disp::SaveSalaryItem, {u("津贴"), u("津贴"), 1, d, 4}, -1},
        {"move past the last", disp::SaveSalaryItem, {u("津贴"), u("津贴"), 1, d, 7}, -1},
        {"rename one in use", disp::SaveSalaryItem, {u("事假"), u("病假"), 0, d, 6}, -1},
        {"retype one in use", disp::SaveSalaryItem, {u("事假"), u("事假"), 1, d, 6}, -1},
        {"unknown item", disp::SaveSalaryItem, {u("无此项"), u("无此项"), 1, d, 5}, -1},
        {"delete one in use", disp::DeleteSalaryItem, {u("事假")}, -1},
        {"delete a fixed one", disp::DeleteSalaryItem, {u("应发合计")}, -1},
        {"formula for a fixed item", disp::AddSalaryFormula, {u("应发合计"), QString(), 1}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(call(c.disp, c.middle), c.expect) << c.what;
    EXPECT_EQ(server.rowsDigest(), before);

    // The own name with another type is accepted; a move is two saves swapping positions.
    EXPECT_EQ(call(disp::SaveSalaryItem, {u("津贴"), u("津贴"), 0, d, 5}), 0);
    EXPECT_EQ(item(u("津贴")).value(QStringLiteral("computeflag")).toInt(), 0);
    // Position 6 is held by 事假 at this moment, so a taken position must not be a reason to refuse,
    // or two items could never be swapped. 事假 may move although it is in use, because its name and
    // type stay the same.
    EXPECT_EQ(call(disp::SaveSalaryItem, {u("津贴"), u("津贴"), 0, d, 6}), 0);
    EXPECT_EQ(call(disp::SaveSalaryItem, {u("事假"), u("事假"), 0, d, 5}), 0);
    EXPECT_EQ(itemNames().mid(4), (QStringList{u("5:事假"), u("6:津贴")}));

    // Thirty user items at most; the freed field of a deleted one is taken again, positions close up.
    for (int i = 3; i <= 30; ++i)
        ASSERT_EQ(addItem(QStringLiteral("项%1").arg(i), 1), 0) << i;
    const QByteArray full = server.rowsDigest();
    EXPECT_EQ(addItem(u("第三十一项"), 1), -1);
    EXPECT_EQ(server.rowsDigest(), full);
    EXPECT_EQ(call(disp::DeleteSalaryItem, {u("津贴")}), 0);
    // 津贴 stood at 6 and 项3 at 7; after the delete 项3 moves up to 6 (index 5 in the list) and 33
    // rows remain.
    EXPECT_EQ(itemNames().value(5), u("6:项3"));
    EXPECT_EQ(itemNames().size(), 33);
    ASSERT_EQ(addItem(u("第三十一项"), 1), 0);
    // The field and the position are chosen separately: the new item reuses Sal01, which 津贴 gave
    // up, but goes to the end of the list at 34.
    EXPECT_EQ(item(u("第三十一项")).value(QStringLiteral("othersalary")).toString(), QStringLiteral("Sal01"));
    EXPECT_EQ(item(u("第三十一项")).value(QStringLiteral("labelid")).toInt(), 34);
}

TEST_F(SalaryTest, TheCheckAnswersItsCodesAndNeverStoresAFailingFormula)
{
    payroll();
    ASSERT_EQ(addItem(u("甲项"), 1), 0);
    ASSERT_EQ(addItem(u("乙项"), 1), 0);
    // Both need a formula entry first, or the check of 乙项 below would answer -5 and never reach
    // the question of a circle.
    ASSERT_EQ(call(disp::AddSalaryFormula, {u("甲项"), QString(), 1}), 0);
    ASSERT_EQ(call(disp::AddSalaryFormula, {u("乙项"), QString(), 1}), 0);
    // One half of a circle. It makes "[甲项]*2" for 乙项 fail below, and it also counts as a use of
    // 乙项, which the end of the test looks at.
    ASSERT_EQ(call(disp::SaveSalaryFormula, {u("甲项"), u("[乙项]+1")}), 0);
    EXPECT_EQ(call(disp::AddSalaryFormula, {u("甲项"), QString(), 1}), -3);
    EXPECT_EQ(call(disp::AddSalaryFormula, {u("无此项"), QString(), 1}), -1);
    struct Case
    {
        const char* item;
        const char* text;
        int code;
    };
    // The codes tell the causes apart: -1 a formula that leads back to itself, -2 a name that may
    // not be used, -3 text that does not parse, -4 a comparison where a value is needed, -5 an
    // item without a formula entry. 绩效 from the gross is a circle because 绩效 is itself an addition
    // within the gross.
    const Case cases[] = {
        {"绩效", "[基本工资]*0.3", 0},
        {"绩效", "[应发合计]*0.1", -1},        // the gross is made of the additions
        {"乙项", "[甲项]*2", -1},               // two formulas naming each other
        {"社保", "[应扣合计]", -1},            // the deduction total is made of the deductions
        {"个税", "[实发合计]*0.1", -2},
        {"个税", "[无此项]", -2},
        {"个税", "开始\r\n如果     [应发合计]>1 则\r\n...\r\n结束\r\n", -3},
        {"个税", "如果 [应发合计]>1 则 1", -3},
        {"个税", "[基本工资]>3000", -4},
        {"津贴", "[基本工资]", -5},            // not a formula item
    };
    for (const Case& c : cases) {
        // The check takes the text first and the item second, the reverse of SaveSalaryFormula.
        // The blank added to the item name must not change the answer.
        EXPECT_EQ(call(disp::CheckSalaryFormula, {u(c.text), u(c.item) + QLatin1Char(' ')}), c.code) << c.item << " " << c.text;
        // Saving an accepted text would change the stored rows, so only the failing ones go on to
        // the comparison.
        if (c.code == 0)
            continue;
        const QByteArray before = server.rowsDigest();
        EXPECT_EQ(call(disp::SaveSalaryFormula, {u(c.item), u(c.text)}), c.code) << c.item << " " << c.text;
        EXPECT_EQ(server.rowsDigest(), before) << c.item << " " << c.text;
    }
    // An empty text clears the formula, and the item has none to fetch then.
    EXPECT_EQ(item(u("乙项")).value(QStringLiteral("usedflag")).toInt(), 1);
    EXPECT_EQ(call(disp::SaveSalaryFormula, {u("甲项"), QStringLiteral("  ")}), 0);
    EXPECT_EQ(item(u("甲项")).value(QStringLiteral("haveformula")).toInt(), 0);
    EXPECT_EQ(item(u("乙项")).value(QStringLiteral("usedflag")).toInt(), 0);
    EXPECT_EQ(call(disp::GetSalaryFormulaSQL, {item(u("甲项")).value(QStringLiteral("othersalary"))}), -1);
    // Clearing emptied the text but left the entry, so it can still be deleted. Of five formula
    // items 绩效, 社保, 个税 and 乙项 remain, and "0" asks for all of them.
    EXPECT_EQ(call(disp::DeleteSalaryFormula, {u("甲项")}), 0);
    EXPECT_EQ(rows(disp::OpenSalaryFormulas, {QStringLiteral("0")}).size(), 4);
}

// The stored formulas turned into SQL by the server, the row's values put in as the entry puts
// them, and computed by the server's ExecSQL.
TEST_F(SalaryTest, AFormulasSqlComputesItsValueThroughExecSql)
{
    payroll();
    // Maps the item name to its field name. GetSalaryFormulaSQL is asked by field, and the SQL it
    // returns refers to fields too.
    QHash<QString, QString> field;
    for (const QVariantMap& r : rows(disp::OpenSalaryItems, {1}))
        field.insert(r.value(QStringLiteral("itemname")).toString(), r.value(QStringLiteral("othersalary")).toString());
    struct Case
    {
        const char* item;
        QHash<QString, QString> values;   // item name -> value put in
        QString expect;
    };
    // The rows with a gross of 3600 take the other branches: 社保 falls to its fixed 300, and 个税 has
    // no 否则 part, so 3600-300 = 3300, not above 5000, must give 0 and not null or an error.
    const Case cases[] = {
        {"绩效", {{u("基本工资"), QStringLiteral("4000")}, {u("津贴"), QStringLiteral("500")}}, QStringLiteral("1300")},
        {"社保", {{u("应发合计"), QStringLiteral("5800")}}, QStringLiteral("464")},
        {"社保", {{u("应发合计"), QStringLiteral("3600")}}, QStringLiteral("300")},
        {"个税", {{u("应发合计"), QStringLiteral("5800")}, {u("社保"), QStringLiteral("464")}}, QStringLiteral("10.08")},
        {"个税", {{u("应发合计"), QStringLiteral("3600")}, {u("社保"), QStringLiteral("300")}}, QStringLiteral("0")},
    };
    for (const Case& c : cases) {
        int r = -9;
        const QList<QVariantMap> got = rows(disp::GetSalaryFormulaSQL, {field.value(u(c.item))}, &r);
        ASSERT_EQ(r, 0) << c.item;
        ASSERT_EQ(got.size(), 1);
        QString sql = got[0].value(QStringLiteral("formulasql")).toString();
        // Items the case does not list count as 0. The test for an empty field name matters
        // because replacing an empty string would insert the value between all the characters.
        for (auto it = field.cbegin(); it != field.cend(); ++it)
            if (!it.value().isEmpty())
                sql.replace(it.value(), c.values.value(it.key(), QStringLiteral("0")));
        // The returned SQL is a bare expression, hence the select in front. ExecSQL leaves its
        // rows under SQLProvider, not under the QueryProvider that rows() reads.
        ASSERT_EQ(admin.result(disp::ExecSQL, {QStringLiteral("select ") + sql, -9}), 0) << sql.toStdString();
        const wire::PacketData d = admin.fetch(QStringLiteral("SQLProvider"));
        ASSERT_EQ(d.rowCount, 1);
        EXPECT_DOUBLE_EQ(d.cell(0).toDouble(), c.expect.toDouble()) << c.item << " " << sql.toStdString();
    }
}

TEST_F(SalaryTest, AMonthIsSavedWithItsTotalsReopenedCopiedAndSummed)
{
    payroll();
    server.sql(u("INSERT INTO AAAAABS (SelfID, ParentID, LongName) VALUES ('D1', '00000', '销售部')"));
    staff("E1", "X", 4000, "D1");
    staff("E2", "Y", 3000, "D1");
    staff("E3", "Z", 2000);
    staff("E4", "走了", 2500, "D1", "", 1);
    // Slots: 津贴 绩效 | 社保 个税 事假. The totals sent are ignored: the server makes them again.
    ASSERT_EQ(saveRow(QStringLiteral("2026"), QStringLiteral("3"), QStringLiteral("E1"), {500.0, 1300.0, 464.0, 10.08, 100.0}), 0);
    // The empty first slot has to come back as null. The net is 3000+600-300 = 3300.
    ASSERT_EQ(saveRow(QStringLiteral("2026"), QStringLiteral("03"), QStringLiteral("E2"), {QVariant(), 600.0, 300.0, 0.0}), 0);
    EXPECT_EQ(saveRow(QStringLiteral("2026"), QStringLiteral("03"), QStringLiteral("E4"), {1.0}), -1);        // departed
    EXPECT_EQ(saveRow(QStringLiteral("2026"), QStringLiteral("13"), QStringLiteral("E1"), {1.0}), -1);        // no such month
    EXPECT_EQ(saveRow(QStringLiteral("2026"), QStringLiteral("03"), QStringLiteral("E1"), {1e9}), -1);        // out of range
    // There are five user items, so index 5 is the first slot without one. The value there is 1,
    // as opposed to the zeros before it.
    QVariantList past(6, 0.0);
    past[5] = 1.0;
    EXPECT_EQ(saveRow(QStringLiteral("2026"), QStringLiteral("03"), QStringLiteral("E1"), past), -1);        // a slot past the items
    EXPECT_EQ(saveRow(QStringLiteral("2026"), QStringLiteral("03"), QStringLiteral("E1"), {QStringLiteral("1);DELETE")}), -1);

    // The entry's rows: every active staff member, the base from the record, values in column order.
    int r = -9;
    QList<QVariantMap> entry = salary(1, QStringLiteral("2026"), QStringLiteral("03"), {}, {}, &r);
    ASSERT_EQ(r, 0);
    ASSERT_EQ(entry.size(), 3);
    const QVariantMap x = entry[0];
    EXPECT_EQ(x.value(QStringLiteral("selfid")).toString(), QStringLiteral("E1"));
    EXPECT_EQ(x.value(QStringLiteral("branchname")).toString(), u("销售部"));
    EXPECT_DOUBLE_EQ(x.value(QStringLiteral("shouldsalary")).toDouble(), 5800);
    EXPECT_DOUBLE_EQ(x.value(QStringLiteral("shoulddeduct")).toDouble(), 574.08);
    EXPECT_DOUBLE_EQ(x.value(QStringLiteral("actualsalary")).toDouble(), 5225.92);
    EXPECT_DOUBLE_EQ(entry[1].value(QStringLiteral("actualsalary")).toDouble(), 3300);
    EXPECT_TRUE(entry[1].value(QStringLiteral("sal01")).isNull());
    EXPECT_TRUE(entry[2].value(QStringLiteral("shouldsalary")).isNull());   // Z has no row yet
    // Reads the packet itself because the maps used elsewhere are sorted by key and lose the
    // column order. Additions stand before ShouldSalary, deductions between it and ShouldDeduct.
    const wire::PacketData raw = [&] {
        call(disp::QuerySalary, {QStringLiteral("2026"), QStringLiteral("03"), QStringLiteral("2026"), QStringLiteral("03"), 1, QStringLiteral("All")});
        return admin.fetch(QStringLiteral("QueryProvider"));
    }();
    QStringList names;
    for (const auto& f : raw.fields)
        names << f.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("IndexID"), QStringLiteral("BasicWage"), QStringLiteral("SelfID"), QStringLiteral("CodeName"),
                                  QStringLiteral("LongName"), QStringLiteral("BranchName"), QStringLiteral("WageAccount"),
                                  QStringLiteral("SalaryYear"), QStringLiteral("SalaryMonth"), QStringLiteral("Sal01"), QStringLiteral("Sal02"),
                                  QStringLiteral("ShouldSalary"), QStringLiteral("Sal03"), QStringLiteral("Sal04"), QStringLiteral("Sal05"),
                                  QStringLiteral("ShouldDeduct"), QStringLiteral("ActualSalary"), QStringLiteral("SaveTime")}));

    // The next month copied: a row per active member, last month's values, the current base.
    server.sql(QStringLiteral("UPDATE AAAAADG SET BasicWage = 4100 WHERE SelfID = 'E1'"));
    // Three rows, since E3 gets one although it had none in March. A second copy is refused
    // because April now has rows, and they must not be overwritten or doubled.
    EXPECT_EQ(call(disp::CopySalaryMonth, {QStringLiteral("2026"), QStringLiteral("04")}), 3);
    EXPECT_EQ(call(disp::CopySalaryMonth, {QStringLiteral("2026"), QStringLiteral("04")}), -1);
    const QList<QVariantMap> april = salary(2, QStringLiteral("2026"), QStringLiteral("04"));
    ASSERT_EQ(april.size(), 3);
    EXPECT_DOUBLE_EQ(april[0].value(QStringLiteral("basicwage")).toDouble(), 4100);
    // The March net of 5225.92 plus the raise of 100: the copy makes the totals again from the new
    // base instead of carrying them over.
    EXPECT_DOUBLE_EQ(april[0].value(QStringLiteral("actualsalary")).toDouble(), 5325.92);
    // January's previous month is December of the year before.
    ASSERT_EQ(saveRow(QStringLiteral("2025"), QStringLiteral("12"), QStringLiteral("E3"), {7.0}), 0);
    // Only E3 has a December row, yet the two others get January rows as well. The value 7 shows
    // that the copy looked into 2025.
    EXPECT_EQ(call(disp::CopySalaryMonth, {QStringLiteral("2026"), QStringLiteral("1")}), 3);
    const QList<QVariantMap> january = salary(2, QStringLiteral("2026"), QStringLiteral("01"));
    ASSERT_EQ(january.size(), 3);
    EXPECT_DOUBLE_EQ(january[2].value(QStringLiteral("sal01")).toDouble(), 7);

    // The slips carry the stored base; the payout table sums two months per member; the summary
    // sums per department, staff without one last.
    const QList<QVariantMap> slips = salary(2, QStringLiteral("2026"), QStringLiteral("03"));
    // Mode 2 lists stored rows only, so E3 is missing here, while mode 1 above listed all active
    // staff. The base is still 4000 after the raise.
    ASSERT_EQ(slips.size(), 2);
    EXPECT_DOUBLE_EQ(slips[0].value(QStringLiteral("basicwage")).toDouble(), 4000);
    const QList<QVariantMap> payout = salary(3, QStringLiteral("2026"), QStringLiteral("03"), QStringLiteral("2026"), QStringLiteral("04"));
    ASSERT_EQ(payout.size(), 3);
    EXPECT_EQ(payout[0].value(QStringLiteral("monthcount")).toInt(), 2);
    // 4000 for March plus 4100 for April; the net below is likewise 5225.92+5325.92 = 10551.84. E3
    // makes the third row through its copied April month.
    EXPECT_DOUBLE_EQ(payout[0].value(QStringLiteral("basicwage")).toDouble(), 8100);
    EXPECT_DOUBLE_EQ(payout[0].value(QStringLiteral("actualsalary")).toDouble(), 10551.84);
    EXPECT_EQ(payout[0].value(QStringLiteral("frommonth")).toString(), QStringLiteral("2026-03"));
    EXPECT_EQ(payout[0].value(QStringLiteral("tomonth")).toString(), QStringLiteral("2026-04"));
    const QList<QVariantMap> summary = salary(4, QStringLiteral("2026"), QStringLiteral("03"), QStringLiteral("2026"), QStringLiteral("04"));
    ASSERT_EQ(summary.size(), 2);
    EXPECT_EQ(summary[0].value(QStringLiteral("branchname")).toString(), u("销售部"));
    EXPECT_DOUBLE_EQ(summary[0].value(QStringLiteral("actualsalary")).toDouble(), 5225.92 + 3300 + 5325.92 + 3300);
    EXPECT_EQ(summary[1].value(QStringLiteral("branchname")).toString(), u("未分部门"));

    // Bad months, ranges and filters.
    struct Bad
    {
        QVariantList middle;
    };
    // In order: a two-digit year, month 0, a range that ends before it starts, an end that is no
    // month, a filter other than "All", and a mode that does not exist.
    const Bad bad[] = {
        {{QStringLiteral("26"), QStringLiteral("03"), QStringLiteral("2026"), QStringLiteral("03"), 1, QStringLiteral("All")}},
        {{QStringLiteral("2026"), QStringLiteral("0"), QStringLiteral("2026"), QStringLiteral("03"), 2, QStringLiteral("All")}},
        {{QStringLiteral("2026"), QStringLiteral("04"), QStringLiteral("2026"), QStringLiteral("03"), 3, QStringLiteral("All")}},
        {{QStringLiteral("2026"), QStringLiteral("03"), QStringLiteral("2026"), QStringLiteral("x"), 4, QStringLiteral("All")}},
        {{QStringLiteral("2026"), QStringLiteral("03"), QStringLiteral("2026"), QStringLiteral("03"), 1, QStringLiteral("E1")}},
        {{QStringLiteral("2026"), QStringLiteral("03"), QStringLiteral("2026"), QStringLiteral("03"), 5, QStringLiteral("All")}},
    };
    for (const Bad& b : bad)
        EXPECT_EQ(call(disp::QuerySalary, b.middle), -1) << b.middle.value(4).toInt();
    // An item with stored values is in use now.
    EXPECT_EQ(item(u("事假")).value(QStringLiteral("usedflag")).toInt(), 1);
}

TEST_F(SalaryTest, BaseSalariesAndTheStaffStructure)
{
    staff("E1", "甲", 0, "", "本科");
    staff("E2", "乙", 0, "", "大专");
    staff("E3", "丙", 0, "", "");
    staff("E4", "丁", 0, "", "本科", 1);
    struct Case
    {
        QVariant value;
        int expect;
    };
    // Zero and 99999999.9999 are still accepted, 100000000 is not. The accepted 3500.5 must stay
    // last, because the stored value is read back after the loop.
    const Case cases[] = {{0.0, 0}, {99999999.9999, 0}, {-5.0, -1}, {100000000.0, -1}, {QStringLiteral("abc"), -1}, {3500.5, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(call(disp::SaveBaseSalary, {QStringLiteral("E1"), c.value}), c.expect) << c.value.toString().toStdString();
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT BasicWage FROM AAAAADG WHERE SelfID = 'E1'")).toDouble(), 3500.5);
    EXPECT_EQ(call(disp::SaveBaseSalary, {QStringLiteral("NOONE"), 1.0}), -1);

    // Three levels of one each: the shares sum to 100, the odd hundredth to the first row.
    const QList<QVariantMap> s = rows(disp::QueryStaffStructure, {});
    ASSERT_EQ(s.size(), 3);
    double sum = 0;
    QStringList seen;
    for (const QVariantMap& r : s) {
        sum += r.value(QStringLiteral("personscale")).toDouble();
        seen << r.value(QStringLiteral("learning")).toString();
        EXPECT_EQ(r.value(QStringLiteral("personcount")).toInt(), 1);
    }
    // Each third rounds to 33.33, which makes 99.99, and the missing 0.01 is added to the first
    // row. E4 has left and is not counted, otherwise 本科 would show two people.
    EXPECT_DOUBLE_EQ(s[0].value(QStringLiteral("personscale")).toDouble(), 33.34);
    EXPECT_DOUBLE_EQ(s[1].value(QStringLiteral("personscale")).toDouble(), 33.33);
    EXPECT_NEAR(sum, 100, 1e-9);
    // A member with an empty learning field is counted under this label and not dropped.
    EXPECT_TRUE(seen.contains(u("未填写")));
}

TEST_F(SalaryTest, RightsAreCheckedOnTheServerAndTheMonthsAreReadOnlyUnderThem)
{
    payroll();
    staff("E1", "甲", 1000);
    ASSERT_EQ(saveRow(QStringLiteral("2026"), QStringLiteral("03"), QStringLiteral("E1"), {1.0}), 0);
    const QString op = QStringLiteral("00001");
    // Logs in a client that holds just the given pairs of module and right.
    auto with = [&](std::initializer_list<std::pair<int, int>> held) { return testkit::loginWithRights(server, admin, testkit::rightsHolding(held)); };
    // Reads the monthly rows by plain SQL, past the salary methods. A negative result means that
    // the server refused the statement.
    auto month = [&](RawClient& c) { return c.result(disp::ExecSQL, {QStringLiteral("Select EemployeeID From AAAAADQ where rtrim(SalaryYear)=2026"), -9}); };
    {
        // Holds a right that none of the salary methods ask for, so whatever succeeds here is open
        // to every operator.
        auto nobody = with({{1, 1}});
        EXPECT_EQ(saveRow(QStringLiteral("2026"), QStringLiteral("03"), QStringLiteral("E1"), {2.0}, nobody.get()), disp::kNoRight);
        EXPECT_EQ(nobody->result(disp::SaveBaseSalary, {op, op, QStringLiteral("E1"), 1.0, -9}), disp::kNoRight);
        EXPECT_EQ(nobody->result(disp::AddSalaryItem, {op, op, u("新项"), 1, 0, op, QStringLiteral("2026-01-01"), 1, -9}), disp::kNoRight);
        EXPECT_EQ(nobody->result(disp::QuerySalary, {op, op, QStringLiteral("2026"), QStringLiteral("03"), QStringLiteral("2026"),
                                                     QStringLiteral("03"), 2, QStringLiteral("All"), -9}),
                  disp::kNoRight);
        EXPECT_EQ(nobody->result(disp::QueryStaffStructure, {op, op, -9}), disp::kNoRight);
        EXPECT_EQ(nobody->result(disp::OpenSalaryItems, {op, op, 1, -9}), 0);
        EXPECT_LT(month(*nobody), 0);
    }
    {
        // The tables' right covers mode 2 but not mode 1, because mayQuerySalary chooses the right
        // by the mode asked for. Either right is enough to read the rows by SQL.
        auto tables = with({{468, 1}});
        EXPECT_EQ(tables->result(disp::QuerySalary, {op, op, QStringLiteral("2026"), QStringLiteral("03"), QStringLiteral("2026"),
                                                     QStringLiteral("03"), 2, QStringLiteral("All"), -9}),
                  0);
        EXPECT_EQ(tables->result(disp::QuerySalary, {op, op, QStringLiteral("2026"), QStringLiteral("03"), QStringLiteral("2026"),
                                                     QStringLiteral("03"), 1, QStringLiteral("All"), -9}),
                  disp::kNoRight);
        EXPECT_GE(month(*tables), 0);
    }
    auto clerk = with({{555, 1}});
    // The same save that was refused for the first client now succeeds under the entry's right.
    EXPECT_EQ(saveRow(QStringLiteral("2026"), QStringLiteral("03"), QStringLiteral("E1"), {2.0}, clerk.get()), 0);
    EXPECT_GE(month(*clerk), 0);
    // Client SQL never writes the months, whatever its rights.
    EXPECT_LT(clerk->result(disp::ExecSQL, {QStringLiteral("DELETE FROM AAAAADQ"), -9}), 0);
    EXPECT_LT(admin.result(disp::ExecSQL, {QStringLiteral("UPDATE AAAAADQ SET ActualSalary = 0"), -9}), 0);
    EXPECT_LT(admin.result(disp::ExecSQL, {QStringLiteral("UPDATE AAAAADP SET CanModify = 1"), -9}), 0);
    // The base of 1000 plus the clerk's 津贴 of 2. The row is neither deleted nor set to 0 by the
    // statements above.
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT ActualSalary FROM AAAAADQ WHERE EemployeeID = 'E1'")).toDouble(), 1002);
}
