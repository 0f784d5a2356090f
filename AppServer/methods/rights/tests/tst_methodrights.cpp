// The server's own right checks on a real server: a method's declared right is checked against
// the session's operator before it runs (the administrator holds all, module 0 is his alone, a
// refused call answers the one no-right code and changes nothing), a right given or withdrawn
// while the operator is connected counts from his next call, and client SQL writes master data
// only with the right to change it in its list, and never the rights tables. Then the methods of
// users and rights: rights strings stored as checked, others' rights shown only to user
// administrators, the password confirmed without switching the operator, right applications
// (applied for oneself, approved by another auditor, the rights applied) and record rights set
// for a whole subtree in one call.
#include "Dispatch.h"
#include "helper_rights.h"
#include "args/MethodArgs.h"
#include "OperatorLimit.h"
#include "RawClient.h"
#include "TestServer.h"
#include <QMap>
#include <array>
#include <gtest/gtest.h>

using testkit::RawClient;

namespace {

class MethodRightsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.sql(QStringLiteral(
            "INSERT INTO AAAAADG (SelfID, ParentID, NodeIndex, CodeName, LongName, CompanyID) VALUES ('00001', '00000', 1, 'C1', '店员', '00001');"
            "INSERT INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('00001', '');"
            "INSERT INTO AAAAAFT (SelfID, ParentID, NodeIndex, CodeName, LongName) VALUES ('00001', '00000', 1, 'W1', '商品一');"));
        admin = std::make_unique<RawClient>(server.port());
        admin->openSet(server.accountSet());
        ASSERT_EQ(userOp(*admin, kAdmin, 2, kClerk, QString(), QStringLiteral("pw")), 0);
        clerk = std::make_unique<RawClient>(server.port());
        clerk->checkSet(server.accountSet());
        ASSERT_EQ(clerk->login(kClerk, QStringLiteral("pw")), 0);
    }
    static int userOp(RawClient& c, const QString& op, int operation, const QString& person, const QString& t1, const QString& t2)
    {
        return c.result(disp::UserRightOperation, {op, op, operation, person, t1, t2, -9});
    }
    int setClerkRights(const QString& limit) { return userOp(*admin, kAdmin, 3, kClerk, limit, QString()); }
    QString clerkLimit() const { return server.scalar(QStringLiteral("SELECT \"LIMIT\" FROM AAAAACV WHERE PersonID = '00001'")).toString(); }
    int clerkSql(const QString& sql) { return clerk->result(disp::ExecSQL, {sql, -9}); }

    testkit::TestServer server;
    std::unique_ptr<RawClient> admin, clerk;
};

TEST(LimitGrants, ReadsTheRightsStringAsTheChecksDo)
{
    const QString limit = limitWith({{302, 1}, {574, 1}});
    struct Case
    {
        const char* op;
        QString limit;
        int module, operation;
        bool granted;
    } cases[] = {
        {"00000", QString(), 0, 1, true},          // the administrator holds all, module 0 too
        {"00000", QString(), 999, 3, true},
        {"00001", limit, -1, 1, true},             // module -1 is open
        {"00001", limit, 0, 1, false},             // module 0 is the administrator's
        {"00001", limit, 302, 1, true},            // character 2115
        {"00001", limit, 302, 2, false},
        {"00001", limit.left(2114), 302, 1, false}, // a shorter string denies
        {"00001", QString(4200, QLatin1Char(' ')), 594, 1, true},  // the blank at 4159
        {"00001", QString(4200, QLatin1Char('0')), 594, 1, false},
        {"00001", QString(4200, QLatin1Char(' ')), 594, 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tarvo::limitGrants(QLatin1String(c.op), c.limit, c.module, c.operation), c.granted) << c.module << "," << c.operation;
}

TEST_F(MethodRightsTest, DeclaredRightIsCheckedBeforeTheMethodRunsAndFollowsChanges)
{
    // Without the user administration right the clerk's call runs nothing.
    EXPECT_EQ(userOp(*clerk, kClerk, 3, kClerk, limitWith({{574, 1}}), QString()), disp::kNoRight);
    EXPECT_EQ(userOp(*clerk, kClerk, 2, kAdmin, QString(), QStringLiteral("x")), disp::kNoRight);
    EXPECT_EQ(clerkLimit(), QString());

    // Given while he is connected, the right counts from his next call ...
    ASSERT_EQ(setClerkRights(limitWith({{574, 1}})), 0);
    EXPECT_EQ(clerk->result(disp::OpenOperators, {kClerk, kClerk, -9}), 0);
    EXPECT_EQ(userOp(*clerk, kClerk, 5, kClerk, QString(), QString()), 0);
    // ... and so does its withdrawal.
    ASSERT_EQ(setClerkRights(limitWith({})), 0);
    EXPECT_EQ(userOp(*clerk, kClerk, 5, kClerk, QString(), QString()), disp::kNoRight);
    // The administrator holds every right.
    EXPECT_EQ(userOp(*admin, kAdmin, 5, kClerk, QString(), QString()), 0);
}

TEST_F(MethodRightsTest, ClientSqlChangesMasterDataOnlyWithTheListsRight)
{
    const QString rename = QStringLiteral("UPDATE AAAAAFT SET LongName = '改' WHERE SelfID = '00001'");
    EXPECT_EQ(clerkSql(QStringLiteral("SELECT LongName FROM AAAAAFT")), 0);
    EXPECT_LT(clerkSql(rename), 0);
    EXPECT_LT(clerkSql(QStringLiteral("INSERT INTO AAAAAFX (WareID) VALUES ('00001')")), 0);
    EXPECT_LT(clerkSql(QStringLiteral("DELETE FROM AAAAAFT")), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT LongName FROM AAAAAFT WHERE SelfID = '00001'")).toString(), QStringLiteral("商品一"));
    // The rights tables stay out of reach whatever he holds.
    ASSERT_EQ(setClerkRights(limitWith({{308, 3}, {574, 1}})), 0);
    EXPECT_GE(clerkSql(rename), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT LongName FROM AAAAAFT WHERE SelfID = '00001'")).toString(), QStringLiteral("改"));
    EXPECT_LT(clerkSql(QStringLiteral("UPDATE AAAAACV SET \"LIMIT\" = '1'")), 0);
    EXPECT_LT(clerkSql(QStringLiteral("DELETE FROM AAAAAAM")), 0);
    EXPECT_LT(clerkSql(QStringLiteral("INSERT INTO AAAAAAM (PersonID, TableName, SelfID) VALUES ('00001', 'AAAAAFT', '00001')")), 0);
    EXPECT_EQ(clerkLimit(), limitWith({{308, 3}, {574, 1}}));
    // Withdrawn, the change is refused again at once.
    ASSERT_EQ(setClerkRights(limitWith({})), 0);
    EXPECT_LT(clerkSql(QStringLiteral("UPDATE AAAAAFT SET LongName = 'x'")), 0);
    // The administrator changes master data with client SQL as before.
    EXPECT_GE(admin->result(disp::ExecSQL, {QStringLiteral("UPDATE AAAAAFT SET LongName = '商品一' WHERE SelfID = '00001'"), -9}), 0);
}


TEST_F(MethodRightsTest, RightsStringsAreStoredAsChecked)
{
    ASSERT_EQ(setClerkRights(limitWith({{574, 1}})), 0);
    server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, NodeIndex, CodeName, LongName) VALUES ('00002', '00000', 1, 'C2', '二');"
                              "INSERT INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('00002', '')"));
    const QString other = QStringLiteral("00002");
    auto limitOf = [&](const QString& p) {
        return server.scalar(QStringLiteral("SELECT \"LIMIT\" FROM AAAAACV WHERE PersonID = ?"), {p}).toString();
    };
    // Only '0', '1' and blanks, at most 9100 of them.
    EXPECT_EQ(userOp(*clerk, kClerk, 3, other, QStringLiteral("01x"), QString()), -2);
    EXPECT_EQ(userOp(*clerk, kClerk, 3, other, QString(9101, QLatin1Char('1')), QString()), -2);
    // Nobody but the administrator changes his own rights.
    EXPECT_EQ(userOp(*clerk, kClerk, 3, kClerk, limitWith({{574, 1}, {308, 3}}), QString()), -1);
    // Stored at full length; the user administration right itself only by the administrator.
    ASSERT_EQ(userOp(*clerk, kClerk, 3, other, limitWith({{574, 1}, {302, 1}}).left(3000), QString()), 0);
    QString stored = limitOf(other);
    EXPECT_EQ(stored.size(), 9100);
    EXPECT_EQ(stored.mid(302 * 7, 1), QStringLiteral("1"));
    EXPECT_EQ(stored.mid(574 * 7, 1), QStringLiteral(" "));
    ASSERT_EQ(userOp(*admin, kAdmin, 3, other, limitWith({{574, 1}}), QString()), 0);
    EXPECT_EQ(limitOf(other).mid(574 * 7, 1), QStringLiteral("1"));

    // Others' rights strings are shown to user administrators only.
    auto limitsSeen = [&](RawClient& c, const QString& op) {
        EXPECT_EQ(c.result(disp::OpenOperators, {op, op, -9}), 0);
        const wire::PacketData d = c.fetch(QStringLiteral("QueryProvider"));
        int limitCol = -1, personCol = -1;
        for (int i = 0; i < d.fields.size(); ++i) {
            if (d.fields[i].name == QLatin1String("LIMIT"))
                limitCol = i;
            if (d.fields[i].name == QLatin1String("PersonID"))
                personCol = i;
        }
        QMap<QString, QString> out;
        for (int r = 0; r < d.rowCount; ++r)
            out[d.cell(size_t(r) * d.fields.size() + personCol).toString()] = d.cell(size_t(r) * d.fields.size() + limitCol).toString();
        return out;
    };
    EXPECT_FALSE(limitsSeen(*clerk, kClerk).value(other).isEmpty());
    ASSERT_EQ(setClerkRights(limitWith({{302, 1}})), 0);
    const auto seen = limitsSeen(*clerk, kClerk);
    EXPECT_TRUE(seen.value(other).isEmpty());
    EXPECT_EQ(seen.value(kClerk), limitWith({{302, 1}}).leftJustified(9100, QLatin1Char(' ')));
}

TEST_F(MethodRightsTest, VerifyOnlyConfirmsTheOwnPasswordAndSwitchesNothing)
{
    auto verify = [&](RawClient& c, const QString& person, const QString& pw) {
        return c.result(disp::VerifyPassword, {person, pw, QString::fromLatin1(disp::kVerifyOnly), -9});
    };
    EXPECT_EQ(verify(*clerk, kClerk, QStringLiteral("pw")), 0);
    EXPECT_EQ(verify(*clerk, kClerk, QStringLiteral("bad")), -1);
    EXPECT_EQ(verify(*clerk, kAdmin, QString()), -1);   // another user's password, though right
    // The clerk is still the clerk: the administrator's rights did not come with it.
    EXPECT_EQ(userOp(*clerk, kClerk, 5, kClerk, QString(), QString()), disp::kNoRight);
    RawClient anonymous(server.port());
    anonymous.checkSet(server.accountSet());
    EXPECT_EQ(verify(anonymous, kClerk, QStringLiteral("pw")), -1);
}

namespace A = args::SaveRightApplication;

TEST_F(MethodRightsTest, ApplicationsAreApprovedByAnotherAuditorAndApplyTheRights)
{
    server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, NodeIndex, CodeName, LongName) VALUES ('00002', '00000', 1, 'A2', '审核员');"
                              "INSERT INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('00002', '')"));
    const QString auditorId = QStringLiteral("00002");
    ASSERT_EQ(userOp(*admin, kAdmin, 2, auditorId, QString(), QStringLiteral("pa")), 0);
    ASSERT_EQ(userOp(*admin, kAdmin, 3, auditorId, limitWith({{589, 1}}), QString()), 0);
    RawClient auditor(server.port());
    auditor.checkSet(server.accountSet());
    ASSERT_EQ(auditor.login(auditorId, QStringLiteral("pa")), 0);

    auto store = [&](RawClient& c, const QString& op, const char* kind, qint64 id, const QString& applicant, const QString& rights,
                     int passed = 0, int admin = 0) {
        QVariantList a(A::Count);
        a[A::OperatorID] = op;
        a[A::CompanyID] = op;
        a[A::Kind] = QLatin1String(kind);
        a[A::ApplyID] = QString::number(id);
        a[A::ApplyDate] = QStringLiteral("2026-03-01 09:00:00");
        a[A::ApplicantID] = applicant;
        a[A::ApplyMemo] = QStringLiteral("需要部门资料");
        a[A::AuditDate] = QString();
        a[A::AuditorID] = op;
        a[A::AuditSignID] = op;
        a[A::AuditMemo] = QStringLiteral("同意");
        a[A::AuditPassed] = passed;
        a[A::RightsAdmin] = admin;
        a[A::Rights] = rights;
        a[A::Result] = -9;
        return c.result(disp::SaveRightApplication, a);
    };
    const QString wanted = limitWith({{302, 1}, {302, 2}, {574, 1}});
    // One applies only for oneself.
    EXPECT_EQ(store(*clerk, kClerk, "I", 0, auditorId, wanted), disp::kNoRight);
    ASSERT_EQ(store(*clerk, kClerk, "I", 0, kClerk, wanted), 0);
    const qint64 id = server.scalar(QStringLiteral("SELECT MAX(IndexID) FROM tv_right_application")).toLongLong();
    EXPECT_EQ(store(*clerk, kClerk, "U", id, kClerk, wanted), 0);
    // Nobody approves his own application, and without the audit right nobody approves at all.
    EXPECT_EQ(store(*clerk, kClerk, "A", id, kClerk, wanted, 1), disp::kNoRight);
    EXPECT_EQ(clerkLimit(), QString());
    ASSERT_EQ(setClerkRights(limitWith({{589, 1}})), 0);
    EXPECT_EQ(store(*clerk, kClerk, "A", id, kClerk, wanted, 1), -5);
    // The auditor sees it and approves it: the rights apply, but not the user administration
    // right, which only the administrator passes on.
    EXPECT_EQ(auditor.result(disp::OpenRightApplications, {auditorId, QString(), QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31"), -9}), 1);
    ASSERT_EQ(store(auditor, auditorId, "A", id, kClerk, QString(), 1, 1), 0);
    const QString applied = clerkLimit();
    EXPECT_EQ(applied.mid(302 * 7, 2), QStringLiteral("11"));
    EXPECT_EQ(applied.mid(574 * 7, 1), QStringLiteral("0"));
    EXPECT_EQ(applied.mid(589 * 7, 1), QStringLiteral("0"));   // the applied string is the whole of his rights
    // Audited: neither changed, deleted nor audited again.
    EXPECT_EQ(store(*clerk, kClerk, "U", id, kClerk, wanted), -4);
    EXPECT_EQ(store(*clerk, kClerk, "D", id, kClerk, QString()), -4);
    EXPECT_EQ(store(auditor, auditorId, "A", id, kClerk, QString(), 1), -4);
    // The list: the auditor sees the company's, the applicant without the audit right his own.
    ASSERT_EQ(store(auditor, auditorId, "I", 0, auditorId, limitWith({{301, 1}})), 0);
    EXPECT_EQ(auditor.result(disp::OpenRightApplications, {auditorId, QString(), QString(), QString(), -9}), 2);
    ASSERT_EQ(setClerkRights(limitWith({})), 0);
    EXPECT_EQ(clerk->result(disp::OpenRightApplications, {kClerk, QString(), QString(), QString(), -9}), 1);
    const wire::PacketData rows = clerk->fetch(QStringLiteral("QueryProvider"));
    ASSERT_EQ(rows.rowCount, 1);
    // The clerk deletes nobody else's application.
    const qint64 other = server.scalar(QStringLiteral("SELECT MAX(IndexID) FROM tv_right_application")).toLongLong();
    EXPECT_EQ(store(*clerk, kClerk, "D", other, kClerk, QString()), disp::kNoRight);
    EXPECT_EQ(store(auditor, auditorId, "D", other, auditorId, QString()), 0);
}

TEST_F(MethodRightsTest, RecordRightsAreSetForAWholeSubtreeInOneCall)
{
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, NodeIndex, CodeName, LongName) VALUES "
                              "('00002', '00000', 1, 'C', '类'), ('0000200001', '00002', 2, 'W2', '二'), ('0000200002', '00002', 2, 'W3', '三');"
                              "INSERT INTO AAAAACZ (MemberTypeID, MemberTypeName) VALUES (3, '金卡');"
                              "INSERT INTO AAAAACW (CardID, CardNo, MemberTypeID) VALUES (7, 'N7', 3), (8, 'N8', 3), (9, 'N9', 4)"));
    auto set = [&](RawClient& c, const QString& table, const QString& node, std::array<int, 5> f) {
        return c.result(disp::SetRecordRights, {kClerk, table, node, f[0], f[1], f[2], f[3], f[4], -9});
    };
    auto rows = [&](const QString& where) {
        return server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAM WHERE ") + where).toInt();
    };
    const QString wares = QStringLiteral("AAAAAFT");
    // The right to set them.
    EXPECT_EQ(set(*clerk, wares, kAdmin, {1, 0, 1, 1, 1}), disp::kNoRight);
    EXPECT_EQ(rows(QStringLiteral("1")), 0);
    ASSERT_EQ(setClerkRights(limitWith({{575, 1}})), 0);
    // "增加" off on the root: one row per ware, the other four allowed.
    ASSERT_EQ(set(*clerk, wares, kAdmin, {1, 0, 1, 1, 1}), 0);
    const int wareCount = server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT")).toInt();
    EXPECT_EQ(rows(QStringLiteral("TableName = 'AAAAAFT' AND CanAdd = 0 AND CanQuery = 1 AND CanModify = 1 AND CanDelete = 1")), wareCount);
    // A node with a row: its subtree's rows get the flags; all five allowed removes them.
    ASSERT_EQ(set(*clerk, wares, QStringLiteral("00002"), {0, 0, 0, 0, 1}), 0);
    EXPECT_EQ(rows(QStringLiteral("CanQuery = 0")), 3);
    ASSERT_EQ(set(*clerk, wares, QStringLiteral("00002"), {1, 1, 1, 1, 1}), 0);
    EXPECT_EQ(rows(QStringLiteral("1")), wareCount - 3);
    // A member type node scopes its cards; the rows belong to the cards.
    ASSERT_EQ(set(*clerk, QStringLiteral("AAAAACW"), QStringLiteral("1000000003"), {0, 1, 1, 1, 1}), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(SelfID) FROM (SELECT SelfID FROM AAAAAAM WHERE TableName = 'AAAAACW' ORDER BY SelfID)")).toString(),
              QStringLiteral("7,8"));
    // Unknown tables, people and nodes change nothing.
    EXPECT_EQ(set(*clerk, QStringLiteral("AAAAACV"), kAdmin, {0, 0, 0, 0, 0}), -1);
    EXPECT_EQ(clerk->result(disp::SetRecordRights, {QStringLiteral("99999"), wares, kAdmin, 0, 0, 0, 0, 0, -9}), -1);
    EXPECT_EQ(set(*clerk, wares, QStringLiteral("00099"), {0, 0, 0, 0, 0}), -1);
    // "恢复默认": every record unrestricted again.
    ASSERT_EQ(clerk->result(disp::SetRecordRights, {QString(), QString(), QString(), 1, 1, 1, 1, 1, -9}), 0);
    EXPECT_EQ(rows(QStringLiteral("1")), 0);
}

} // namespace
