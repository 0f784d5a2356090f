// The login as a client goes through it on a real server: the account-set list (hidden sets by
// their shortcut), the user list without passwords, password checks, and what a session may do
// before and after its password is verified.
#include "AccountSets.h"
#include "RawClient.h"
#include "ServerConfig.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <QSet>
#include <gtest/gtest.h>

using testkit::RawClient;
using testkit::cellOf;

namespace {

// Id of the administrator, sent both as the calling operator and as the person acted on. The tests
// log him in with an empty password, which holds until a test changes it.
const QString kAdmin = QStringLiteral("00000");

// The value of a named column in row `row`.
class LoginTest : public ::testing::Test
{
protected:
    // Runs before each test on a newly built fixture, so every test starts from these rows. A user
    // needs a row in two tables: AAAAADG holds the person and his names, AAAAACV makes him a user
    // with rights. "LIMIT" is quoted because it is an SQL keyword.
    void SetUp() override
    {
        // A limited user "00001" (王五) next to the administrator, and a table the wizard never needs.
        server.sql(QStringLiteral(
            "INSERT INTO AAAAADG (SelfID, ParentID, NodeIndex, CodeName, LongName, CompanyID) VALUES ('00001', '00000', 1, 'W5', '王五', '00001');"
            "UPDATE AAAAADG SET NodeSum = 1 WHERE SelfID = '00000';"
            "INSERT INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('00001', '0101');"
            "CREATE TABLE Secret (V TEXT); INSERT INTO Secret VALUES ('s');"));
    }
    // Sets a user's password as the administrator does it.
    void setPassword(const QString& person, const QString& password)
    {
        // Uses a connection of its own, so the sessions a test already holds are not touched.
        // openSet, unlike checkSet, leaves the connection logged in as the administrator, which
        // the call below needs.
        RawClient admin(server.port());
        admin.openSet(server.accountSet());
        // Operation 2 sets the password of the person in the fourth argument, with the new
        // password in the sixth. The trailing -9 is the slot the result comes back in: a slot left
        // as sent could not pass for 0. A failed ASSERT here ends only this helper, and the
        // calling test runs on.
        ASSERT_EQ(admin.result(disp::UserRightOperation, {kAdmin, QStringLiteral("00001"), 2, person, QString(), password, -9}), 0);
    }
    // Built with each fixture before SetUp runs. Its port, account set, configuration and data
    // directory are what the clients and the direct database checks work from.
    testkit::TestServer server;
};

// Follows one connection through the steps before login, in the order version, database, set list,
// choice of set, user list. No password is sent anywhere in this test.
TEST_F(LoginTest, WizardSequenceListsSetsAndUsersWithoutPasswords)
{
    RawClient c(server.port());
    // The verdict on the version is the call's return value, not one of its arguments: 0 for "MV"
    // here, 1 for "QN" with the same number below.
    const wire::Message v = c.call(disp::CheckServerVersion, {QStringLiteral("MV"), QStringLiteral("9.23"), QStringLiteral("2026-01-01"), 0});
    ASSERT_EQ(v.kind, wire::Kind::Answer);
    EXPECT_EQ(v.answer.ret->toInt(), 0);
    EXPECT_EQ(c.call(disp::CheckServerVersion, {QStringLiteral("QN"), QStringLiteral("9.23"), QString(), 0}).answer.ret->toInt(), 1);
    EXPECT_EQ(c.call(disp::GetMobileAccountSet, {0, QString()}).answer.args[0].toInt(), 0);
    EXPECT_EQ(c.call(disp::CheckPhoneLogin, {QString(), 0, QString(), QString()}).answer.args[1].toInt(), 0);
    ASSERT_EQ(c.call(disp::CheckDatabase, {QStringLiteral("Master"), 0, QStringLiteral("MV9.23")}).answer.args[1].toInt(), 0);

    // A second, hidden account set reached by its shortcut.
    tarvo::accountsets::create(server.config(), QStringLiteral("hidden1"), QStringLiteral("隐藏账套"));
    {
        // The block closes this direct handle to the registry before the client's queries run.
        tarvo::Db master;
        tarvo::accountsets::openMaster(server.config(), master);
        // SetHide = 1 keeps hidden1 out of the first query below, and ShortcutKey lets the second
        // one find it. CompanyKey gets a value so that the later null check has something that
        // could show up.
        master.run(QStringLiteral("UPDATE TarvoDataBaseMV SET SetHide = 1, ShortcutKey = 'Ctrl+B', CompanyKey = 'k' WHERE DBName = 'hidden1'"));
    }
    // Continues a condition, so each query must put one between reg and tail. The two-argument
    // isNull and the bracketed [ID] are SQL Server spellings that the server has to accept as
    // sent.
    const QString tail = QStringLiteral(" And (isNull(VirtualDir,'') = '' Or isNull(VirtualDir,'')='') Order By [ID]");
    const QString reg = QStringLiteral("TarvoDataBaseMV Where ");
    // isNull(SetHide,0) counts a set without the flag as visible; a bare NULL <> 1 would drop the
    // row. With hidden1 filtered out, only "test" remains.
    EXPECT_EQ(c.result(disp::OpenMasterQuery, {reg + QStringLiteral("isNull(SetHide,0) <> 1") + tail, -9}), 0);
    // A query call returns just a status, and its rows are fetched afterwards under a provider
    // name: QueryProvider here, QueryProvider2 after ExecSQL, BasicProvider after OpenBasicQuery.
    wire::PacketData d = c.fetch(QStringLiteral("QueryProvider"));
    ASSERT_EQ(d.rowCount, 1);
    EXPECT_EQ(cellOf(d, 0, "DBName").toString(), QStringLiteral("test"));
    // This condition does not mention SetHide, so the shortcut alone brings up the hidden set.
    EXPECT_EQ(c.result(disp::OpenMasterQuery, {reg + QStringLiteral("ShortcutKey = 'Ctrl+B'") + tail, -9}), 0);
    d = c.fetch(QStringLiteral("QueryProvider"));
    ASSERT_EQ(d.rowCount, 1);
    EXPECT_EQ(cellOf(d, 0, "DBCaption").toString(), QStringLiteral("隐藏账套"));
    EXPECT_EQ(cellOf(d, 0, "DBName").toString(), QStringLiteral("hidden1"));
    // The list shows no more of the registry than the list needs.
    EXPECT_TRUE(cellOf(d, 0, "CompanyKey").isNull());
    // The registry query changes nothing.
    for (const char* text : {"TarvoDataBaseMV; DELETE FROM TarvoDataBaseMV", "TarvoDataBaseMV; ATTACH DATABASE 'x.db' AS X",
                             "TarvoDataBaseMV; UPDATE TarvoDataBaseMV SET SetHide = 0"})
        c.result(disp::OpenMasterQuery, {QString::fromUtf8(text), -9});
    // One query settles two of the texts above: either the DELETE or the SetHide = 0 would leave
    // no row with SetHide = 1. Their own results are ignored, because only the effect counts.
    EXPECT_EQ(c.result(disp::OpenMasterQuery, {reg + QStringLiteral("SetHide = 1") + tail, -9}), 0);
    EXPECT_EQ(c.fetch(QStringLiteral("QueryProvider")).rowCount, 1);
    // Attaching x.db could have left a new database file in the data directory.
    EXPECT_FALSE(QFile::exists(server.dataDir() + QStringLiteral("/x.db")));

    // Chooses the account set without logging in, so the user list below is read by a session that
    // has no operator yet.
    c.checkSet(server.accountSet());
    EXPECT_EQ(c.result(disp::OpenLoginUsers, {-9}), 0);
    d = c.fetch(QStringLiteral("QueryProvider"));
    // The administrator and the user added in SetUp.
    ASSERT_EQ(d.rowCount, 2);
    QStringList names;
    for (const auto& f : d.fields)
        names << f.name;
    // Comparing the whole list, in order, means that an added column such as the password fails
    // the test. The cell numbers below also rely on there being six columns.
    EXPECT_EQ(names, (QStringList{"PersonID", "eCodeName", "eLongName", "RetailPriceMode", "SalePriceMode", "LIMIT"}));
    EXPECT_EQ(d.cell(2).toString(), QStringLiteral("系统管理员"));
    // cell counts straight through the rows: row 1, column 2 is 1 * 6 + 2 = 8, the eLongName of
    // the second user.
    EXPECT_EQ(d.cell(6 + 2).toString(), QStringLiteral("王五"));
    // The wizard's read of item 141 works before login.
    EXPECT_EQ(c.result(disp::ExecSQL, {QStringLiteral("SELECT STATS FROM AAAAAFQ WHERE ([Order] = 141)"), -9}), 0);
    EXPECT_EQ(c.fetch(QStringLiteral("QueryProvider2")).rowCount, 1);
    EXPECT_FALSE(c.call(disp::GetServerTime, {QString()}).answer.args[0].toString().isEmpty());
}

// Uses one connection before and after login, so the only thing that changes between a refusal and
// a success is the verified password.
TEST_F(LoginTest, BeforeLoginOnlyTheWizardsReadsRun)
{
    RawClient c(server.port());
    c.checkSet(server.accountSet());
    // Refused outright.
    for (int disp : {disp::SetConfigValue, disp::GetConfigValue, disp::OpenBasicQuery, disp::GetConstant, disp::OpenOperators}) {
        // The loop variable hides the namespace of the same name, yet disp::SetConfigValue still
        // compiles, because a name before :: is looked up only among namespaces and types.
        QVariantList args;
        // Each call gets as many arguments as it takes, for example five for GetConstant, so that
        // the refusal is not put down to a wrong argument count.
        const int argc = disp == disp::SetConfigValue ? 4 : disp == disp::GetConfigValue ? 2 : disp == disp::OpenBasicQuery ? 4
                       : disp == disp::GetConstant ? 5 : 3;
        for (int i = 0; i < argc; ++i)
            args << QString();
        // A call that needs a login is answered with a Fault, whereas refused SQL below gets an
        // ordinary answer with a negative result.
        EXPECT_EQ(c.call(disp, args).kind, wire::Kind::Fault) << disp;
    }
    // Client SQL reads only the configuration items and writes nothing.
    const char* refused[] = {
        "SELECT * FROM Secret",
        "SELECT * FROM AAAAACV",
        "SELECT * FROM AAAAAFQ, AAAAAFH",
        "SELECT * FROM Master.TarvoDataBaseMV",
        "UPDATE AAAAAFQ SET STATS = 1",
        "DELETE FROM Secret",
        "ATTACH DATABASE 'x.db' AS X",
        "CREATE TABLE Y (A INT)",
    };
    // The list covers other tables, a permitted table joined with another one, the registry under
    // its Master prefix, and statements that write, including one on the permitted table itself.
    for (const char* sql : refused)
        EXPECT_LT(c.result(disp::ExecSQL, {QString::fromUtf8(sql), -9}), 0) << sql;
    // The row from SetUp is still there, so the DELETE did not run despite being sent.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM Secret")).toInt(), 1);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT SUM(STATS) FROM AAAAAFQ")).toInt(),
              server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAFQ WHERE STATS = 1")).toInt());
    // The configuration table stays readable after all the refusals, and the connection is still
    // usable.
    EXPECT_EQ(c.result(disp::ExecSQL, {QStringLiteral("SELECT COUNT(*) FROM AAAAAFQ"), -9}), 0);

    // After login the same connection reads everything.
    ASSERT_EQ(c.login(kAdmin, QString()), 0);
    // The same statement was refused above on this connection; only the login lies between.
    EXPECT_EQ(c.result(disp::ExecSQL, {QStringLiteral("SELECT * FROM Secret"), -9}), 0);
    // Never an ATTACH, whoever asks; of the registry only a row's descriptive columns change.
    EXPECT_LT(c.result(disp::ExecSQL, {QStringLiteral("ATTACH DATABASE 'Credentials.db' AS C"), -9}), 0);
    // Any result from zero up counts as success here. The client's three-part name
    // Master.dbo.TarvoDataBaseMV must reach the registry, and the value is read back through the
    // same name.
    EXPECT_GE(c.result(disp::ExecSQL, {QStringLiteral("UPDATE Master.dbo.TarvoDataBaseMV SET CompanyKey = 'K1' WHERE [DBName]= 'test'"), -9}), 0);
    EXPECT_EQ(c.result(disp::ExecSQL, {QStringLiteral("SELECT CompanyKey FROM Master.dbo.TarvoDataBaseMV WHERE [DBName]= 'test'"), -9}), 0);
    EXPECT_EQ(c.fetch(QStringLiteral("QueryProvider2")).cell(0).toString(), QStringLiteral("K1"));
    for (const char* sql : {"UPDATE Master.dbo.TarvoDataBaseMV SET DBName = 'other'", "DELETE FROM Master.dbo.TarvoDataBaseMV",
                            "INSERT INTO Master.dbo.TarvoDataBaseMV (DBName, DBFile) VALUES ('x', '../x.db')"})
        EXPECT_LT(c.result(disp::ExecSQL, {QString::fromUtf8(sql), -9}), 0) << sql;
    // The set is looked up by its name, so a renamed or deleted registry row would show here.
    EXPECT_TRUE(tarvo::accountsets::exists(server.config(), server.accountSet()));
}

TEST_F(LoginTest, PasswordsAreCheckedAndTheSessionKeepsItsOperator)
{
    // The password mixes Chinese characters, a space and a quote, so it also tests the text
    // encoding and the quoting on the way to the server.
    setPassword(QStringLiteral("00001"), QStringLiteral("秘密 pass'1"));
    // Nothing of the password is stored in the account set or the registry.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAACV WHERE PASSWORD <> ''")).toInt(), 0);

    RawClient c(server.port());
    c.checkSet(server.accountSet());
    // One login attempt and the result it must give.
    struct Case
    {
        const char* person;
        const char* password;
        int expected;
    };
    // The order matters: the successful login comes last, which shows that the failures before it
    // do not block the user, and leaves c logged in as 00001 for the rest of the test. An unknown
    // or empty person gives the same -1 as a wrong password, and "PASS" differs from "pass".
    const Case cases[] = {
        {"00001", "", -1},           {"00001", "秘密 pass'2", -1}, {"00001", "秘密 PASS'1", -1},
        {"99999", "", -1},           {"", "", -1},                 {"00001", "秘密 pass'1", 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(c.login(QString::fromUtf8(k.person), QString::fromUtf8(k.password)), k.expected) << k.person << k.password;

    // Bound to 00001: calls naming another operator are refused, the administrator's id only reads.
    EXPECT_EQ(c.result(disp::GetConstant, {QStringLiteral("00001"), QStringLiteral("00001"), QStringLiteral("ACCOUNT_CASH_BANK_ID"), QString(), -9}), 0);
    // The first argument names the operator. It differs from the session's 00001, so the call ends
    // in a Fault instead of a result code.
    EXPECT_EQ(c.call(disp::GetConstant, {QStringLiteral("00002"), QStringLiteral("00001"), QStringLiteral("ACCOUNT_CASH_BANK_ID"), QString(), -9}).kind,
              wire::Kind::Fault);
    // The client sends the administrator's id for general reads, so that id is let through here
    // although the session belongs to 00001.
    EXPECT_EQ(c.result(disp::OpenBasicQuery, {kAdmin, QStringLiteral("00001"), QStringLiteral("AAAAACD Where IsHeadQuarter = 1"), -9}), 0);
    EXPECT_EQ(c.fetch(QStringLiteral("BasicProvider")).rowCount, 1);
    EXPECT_LT(c.result(disp::OpenBasicQuery, {kAdmin, QStringLiteral("00001"), QStringLiteral("Secret; DELETE FROM Secret"), -9}), 0);
    // The administrator's id does not lend his rights: a session of 00001 cannot set the
    // administrator's password with it. args[6] is the last of the seven arguments, the result
    // slot.
    EXPECT_EQ(c.call(disp::UserRightOperation, {kAdmin, QStringLiteral("00001"), 2, kAdmin, QString(), QStringLiteral("x"), -9}).answer.args[6].toInt(), disp::kNoRight);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM Secret")).toInt(), 1);

    // The work log records the session's operator whatever the call says.
    const QVariantList log{kAdmin, QStringLiteral("00001"), QStringLiteral("I"), QString(), QString(), QString(), QStringLiteral("系统"),
                           QStringLiteral("登录"), QStringLiteral("x"), QString(), QString(), -9};
    // Names the administrator as operator from a session of 00001. The answer is not looked at,
    // because the log's content below decides.
    c.call(disp::SaveWorkLog, log);
    QVariantList own = log;
    own[0] = QStringLiteral("00001");
    EXPECT_EQ(c.call(disp::SaveWorkLog, own).answer.args[11].toInt(), 0);
    // A lone "00001" means that just one entry was written. Two entries would read as a list, such
    // as "00001,00001".
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(Operator) FROM tv_worklog")).toString(), QStringLiteral("00001"));

    // A limited user cannot administer users.
    EXPECT_EQ(c.result(disp::UserRightOperation, {QStringLiteral("00001"), QStringLiteral("00001"), 3, QStringLiteral("00001"), QStringLiteral("1111"), QString(), -9}), disp::kNoRight);
}

// Goes through several connections, since a session that is already logged in would not show
// whether a password or token still works: c changes the password, d logs in with it, e resumes
// with d's token and f finds that token withdrawn.
TEST_F(LoginTest, OwnPasswordChangeAndResumeAfterReconnect)
{
    RawClient c(server.port());
    c.openSet(server.accountSet());
    // The codes tell the refusals apart: -1 for a wrong old password, -2 for a new one of 26
    // characters, -3 for a person other than the session's operator. None of them may change the
    // password, since the fourth call still gives the empty one as the old.
    EXPECT_EQ(c.result(disp::ChangeOwnPassword, {kAdmin, QStringLiteral("wrong"), QStringLiteral("new"), -9}), -1);
    EXPECT_EQ(c.result(disp::ChangeOwnPassword, {kAdmin, QString(), QString(26, QLatin1Char('x')), -9}), -2);
    EXPECT_EQ(c.result(disp::ChangeOwnPassword, {QStringLiteral("00001"), QString(), QStringLiteral("n"), -9}), -3);
    EXPECT_EQ(c.result(disp::ChangeOwnPassword, {kAdmin, QString(), QStringLiteral("新密码"), -9}), 0);

    RawClient d(server.port());
    d.checkSet(server.accountSet());
    // The old empty password no longer works once it has been replaced.
    EXPECT_EQ(d.login(kAdmin, QString()), -1);
    // Sent as a raw call because the test needs the token from args[2] as well as the result in
    // args[3].
    const wire::Message ok = d.call(disp::VerifyPassword, {kAdmin, QStringLiteral("新密码"), QString(), -1});
    ASSERT_EQ(ok.answer.args[3].toInt(), 0);
    const QString token = ok.answer.args[2].toString();
    ASSERT_FALSE(token.isEmpty());

    // A reconnecting client takes its identity up again with the token, on the same set only.
    RawClient e(server.port());
    e.checkSet(server.accountSet());
    EXPECT_EQ(e.result(disp::ResumeSession, {QStringLiteral("guess"), -9}), -1);
    // A failed resume leaves the session without an operator, so calls that need a login still end
    // in a Fault.
    EXPECT_EQ(e.call(disp::GetConstant, {kAdmin, kAdmin, QStringLiteral("ACCOUNT_ROOT_COST_ID"), QString(), -9}).kind, wire::Kind::Fault);
    EXPECT_EQ(e.result(disp::ResumeSession, {token, -9}), 0);
    // The token alone gave e the administrator's identity; no password was sent on this
    // connection.
    const wire::Message k = e.call(disp::GetConstant, {kAdmin, kAdmin, QStringLiteral("ACCOUNT_ROOT_COST_ID"), QString(), -9});
    EXPECT_EQ(k.answer.args[3].toString(), QStringLiteral("00006"));
    // Logging out withdraws the token.
    e.call(disp::Logout, {QStringLiteral("key")});
    RawClient f(server.port());
    f.checkSet(server.accountSet());
    EXPECT_EQ(f.result(disp::ResumeSession, {token, -9}), -1);
}

// Tracks two tokens, the administrator's and the user's, through the same events, so that each
// refusal can be set against a token that still works.
TEST_F(LoginTest, ResumeTokensOutliveARestartAndEndByExpiryOrANewPassword)
{
    // Logs in on a short-lived connection and returns its resume token, or an empty string if the
    // login is refused. The client is gone when the lambda returns, so the token has to outlast
    // the connection it came from.
    auto tokenOf = [&](const QString& person, const QString& password) {
        RawClient c(server.port());
        c.checkSet(server.accountSet());
        const wire::Message m = c.call(disp::VerifyPassword, {person, password, QString(), -1});
        return m.answer.args[3].toInt() == 0 ? m.answer.args[2].toString() : QString();
    };
    // Each try uses a new connection with no login, so success can come only from the token.
    // Resuming does not use the token up: the administrator's is accepted again further down.
    auto resumes = [&](const QString& token) {
        RawClient c(server.port());
        c.checkSet(server.accountSet());
        return c.result(disp::ResumeSession, {token, -9}) == 0;
    };
    setPassword(QStringLiteral("00001"), QStringLiteral("pw"));
    const QString admin = tokenOf(kAdmin, QString());
    const QString user = tokenOf(QStringLiteral("00001"), QStringLiteral("pw"));
    ASSERT_FALSE(admin.isEmpty());
    ASSERT_FALSE(user.isEmpty());
    // The store keeps a hash, never the token itself.
    {
        tarvo::Db store;
        store.open(server.dataDir() + QStringLiteral("/Credentials.db"));
        for (const QVariantList& r : store.rows(QStringLiteral("SELECT TokenHash FROM tv_resume_tokens")))
            EXPECT_NE(r[0].toByteArray().toHex(), admin.toLatin1());
    }

    // A restarted server still knows both.
    server.stop();
    // The lambdas ask for server.port() on each call, so they reach the restarted server even if
    // its port has changed.
    ASSERT_TRUE(server.start());
    EXPECT_TRUE(resumes(admin));
    EXPECT_TRUE(resumes(user));

    // A new password for the user withdraws his token, and only his.
    setPassword(QStringLiteral("00001"), QStringLiteral("pw2"));
    EXPECT_FALSE(resumes(user));
    // The administrator's token survives although it was his session that set the user's password.
    EXPECT_TRUE(resumes(admin));

    // Another account set does not take the token.
    {
        tarvo::accountsets::create(server.config(), QStringLiteral("other"), QStringLiteral("其他"));
        RawClient c(server.port());
        c.checkSet(QStringLiteral("other"));
        // The same token was accepted on its own set a moment ago, so the different set is what
        // makes it fail.
        EXPECT_EQ(c.result(disp::ResumeSession, {admin, -9}), -1);
    }

    // Expired tokens are refused.
    server.stop();
    // The lifetime is changed while the server is stopped, so the new value is in place when it
    // starts again.
    server.config().resumeTokenLifetime = 0;
    ASSERT_TRUE(server.start());
    const QString shortLived = tokenOf(kAdmin, QString());
    // With a lifetime of 0 the login still hands out a token; it is refused when it is used.
    ASSERT_FALSE(shortLived.isEmpty());
    EXPECT_FALSE(resumes(shortLived));
}

TEST_F(LoginTest, ConstantsCoverTheThirtyAccountsAndTheirRecords)
{
    RawClient c(server.port());
    c.openSet(server.accountSet());
    const char* names[] = {
        "ACCOUNT_ROOT_CAPITAL_ID", "ACCOUNT_ROOT_DEBT_ID", "ACCOUNT_ROOT_INCOME_ID", "ACCOUNT_ROOT_OUTLAY_ID", "ACCOUNT_ROOT_POWER_ID",
        "ACCOUNT_ROOT_COST_ID", "ACCOUNT_STOCK_GOODS_ID", "ACCOUNT_FIXED_ASSET_ID", "ACCOUNT_CASH_MONEY_ID", "ACCOUNT_CASH_BANK_ID",
        "ACCOUNT_SHOULD_RECEIVE_ID", "ACCOUNT_LENDOUT_GOODS_ID", "ACCOUNT_WAIT_EXPENSE_ID", "ACCOUNT_ENTRUST_OUT_ID",
        "ACCOUNT_SENDOUT_GOODS_ID", "ACCOUNT_PREPARE_PAYOUT_ID", "ACCOUNT_PAYOUT_ARREAR_ID", "ACCOUNT_BORROWIN_GOODS_ID",
        "ACCOUNT_ENTRUST_IN_ID", "ACCOUNT_SHOULD_WAGE_ID", "ACCOUNT_PREPARE_RECEIVE_ID", "ACCOUNT_SELL_INCOME_ID",
        "ACCOUNT_OTHER_INCOME_ID", "ACCOUNT_SERVER_INCOME_ID", "ACCOUNT_MAINTAIN_INCOME_ID", "ACCOUNT_SELL_COST_ID",
        "ACCOUNT_EXPENSE_SUM_ID", "ACCOUNT_CONVEY_CHARGE_ID", "ACCOUNT_PREFERENTIAL_ID", "ACCOUNT_GAIN_MARGIN_ID"};
    QSet<QString> ids;
    for (const char* n : names) {
        // "unset" fills the value slot, args[3], and the result comes back in args[4]. A constant
        // that was not filled in would fail the record check below, as "unset" would be looked up
        // as an id.
        const wire::Message m = c.call(disp::GetConstant, {kAdmin, kAdmin, QString::fromLatin1(n), QStringLiteral("unset"), -9});
        ASSERT_EQ(m.answer.args[4].toInt(), 0) << n;
        const QString id = m.answer.args[3].toString();
        ids << id;
        EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAC WHERE SelfID = '%1'").arg(id)).toInt(), 1) << n;
    }
    // The set drops duplicates, so 30 ids from 30 names means that no two constants share an
    // account.
    EXPECT_EQ(ids.size(), 30);
    const wire::Message unknown = c.call(disp::GetConstant, {kAdmin, kAdmin, QStringLiteral("NO_SUCH"), QStringLiteral("keep"), -9});
    // An unknown name leaves the caller's value as it was and reports -1, so a default sent along
    // survives.
    EXPECT_EQ(unknown.answer.args[3].toString(), QStringLiteral("keep"));
    EXPECT_EQ(unknown.answer.args[4].toInt(), -1);

    // The company identity the client loads after login: the head office, the operator's company.
    EXPECT_EQ(c.result(disp::OpenBasicQuery, {kAdmin, kAdmin, QStringLiteral(" AAAAAMT('00000') Where IsHeadQuarter = 1"), -9}), 0);
    wire::PacketData d = c.fetch(QStringLiteral("BasicProvider"));
    ASSERT_EQ(d.rowCount, 1);
    EXPECT_EQ(cellOf(d, 0, "LongName").toString(), QStringLiteral("总公司"));
    // The condition holds a subquery on a second table, which finds the administrator's company
    // from his own staff row.
    EXPECT_EQ(c.result(disp::OpenBasicQuery, {kAdmin, kAdmin,
                                             QStringLiteral(" AAAAAMT('00000') Where SelfID = (SELECT CompanyID FROM AAAAADG WHERE SelfID ='00000')"), -9}),
              0);
    d = c.fetch(QStringLiteral("BasicProvider"));
    ASSERT_EQ(d.rowCount, 1);
    EXPECT_EQ(cellOf(d, 0, "SelfID").toString(), QStringLiteral("00001"));
    EXPECT_EQ(c.result(disp::OpenBasicQuery, {kAdmin, kAdmin, QStringLiteral(" AAAAAMT('00000') Where (SelfID <> '00000') And (Deleted = 0)"), -9}), 0);
    EXPECT_EQ(c.fetch(QStringLiteral("BasicProvider")).rowCount, 1);
}

TEST_F(LoginTest, UsersAndTheirRightsAreAdministeredOnTheServer)
{
    // Adds 00002 as staff only, without a row in AAAAACV, so that operation 1 below has someone to
    // make a user.
    server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, NodeIndex, CodeName, LongName) VALUES ('00002', '00000', 1, 'L6', '李六')"));
    RawClient c(server.port());
    c.openSet(server.accountSet());
    // Sends one administration call as the administrator. t1 and t2 are the two text arguments,
    // left empty by operations that do not need them.
    auto op = [&](int operation, const QString& person, const QString& t1 = QString(), const QString& t2 = QString()) {
        return c.result(disp::UserRightOperation, {kAdmin, QStringLiteral("00001"), operation, person, t1, t2, -9});
    };
    struct Case
    {
        int operation;
        const char* person;
        const char* text1;
        int expected;
    };
    // The cases run in order and build on each other: 00002 is added, given rights, made
    // supervisor and then removed, so the second removal finds nobody and gives -1. Operation 9
    // does not exist and gives -4, distinct from a refused one.
    const Case cases[] = {
        {1, "00002", "", 0},   {1, "00002", "", -1},  {1, "99999", "", -1},       // add: once, staff only
        {3, "00002", "0110", 0}, {3, "00000", "0", -1},                          // rights: not for the administrator
        {5, "00002", "", 0},   {5, "00001", "", 0},   {5, "00000", "", -1},       // one accounting supervisor
        {4, "00000", "", -1},  {4, "00002", "", 0},   {4, "00002", "", -1},       // the administrator stays
        {9, "00001", "", -4},
    };
    for (const Case& k : cases)
        EXPECT_EQ(op(k.operation, QString::fromLatin1(k.person), QString::fromLatin1(k.text1)), k.expected) << k.operation << k.person;
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(PersonID) FROM AAAAACV WHERE IsSupervisor = 1")).toString(), QStringLiteral("00001"));
    EXPECT_EQ(c.result(disp::OpenOperators, {kAdmin, QStringLiteral("00001"), -9}), 0);
    const wire::PacketData users = c.fetch(QStringLiteral("QueryProvider"));
    // 00002 was removed by operation 4, which leaves the administrator and 00001.
    EXPECT_EQ(users.rowCount, 2);
    for (const auto& f : users.fields)
        EXPECT_NE(f.name.compare(QLatin1String("PASSWORD"), Qt::CaseInsensitive), 0);
    EXPECT_EQ(c.result(disp::QueryPopupMessage, {kAdmin, QStringLiteral("00001"), kAdmin, -1}), -1);
    EXPECT_EQ(c.call(disp::BeginAppSynchro, {7}).answer.args[0].toInt(), 0);
}

TEST_F(LoginTest, OpeningAnotherSetEndsTheLogin)
{
    tarvo::accountsets::create(server.config(), QStringLiteral("other"), QStringLiteral("另一个"));
    RawClient c(server.port());
    c.openSet(server.accountSet());
    // Serves as a probe for the login: GetConstant gives an Answer while the session has an
    // operator and a Fault when it has none.
    const QVariantList constant{kAdmin, kAdmin, QStringLiteral("ACCOUNT_ROOT_COST_ID"), QString(), -9};
    EXPECT_EQ(c.call(disp::GetConstant, constant).kind, wire::Kind::Answer);
    c.checkSet(server.accountSet());   // the same set again keeps it
    EXPECT_EQ(c.call(disp::GetConstant, constant).kind, wire::Kind::Answer);
    c.checkSet(QStringLiteral("other"));
    EXPECT_EQ(c.call(disp::GetConstant, constant).kind, wire::Kind::Fault);
    // The connection itself stays usable after the switch. The new set has an administrator of its
    // own, who logs in with an empty password.
    EXPECT_EQ(c.login(kAdmin, QString()), 0);
    EXPECT_EQ(c.call(disp::GetConstant, constant).kind, wire::Kind::Answer);
}

} // namespace
