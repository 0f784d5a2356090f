// A raw client logged in as a clerk without rights tries what the menus would deny him: storing
// his own rights, approving an application, setting record rights, writing the rights tables and
// master data with client SQL, saving and deleting a ware. Each is refused and every table of the
// account set is as it was. A right given while he is connected serves his next call; withdrawn,
// it stops the next one.
// Then the findings of the second review from outside, one table row each: the books, posted
// bills, lots and registry out of client SQL's reach, costs read as NULL without the right to see
// them, a save group that holds the write lock only while its client keeps calling, backups that
// keep the server's locks on the live set, and logins that follow their person on a move or merge.
#include "PaddedArgs.h"
#include "AccountSets.h"
#include "Credentials.h"
#include "Dispatch.h"
#include "ServerConfig.h"
#include "helper_rights.h"
#include "RawClient.h"
#include "TestServer.h"
#include "args/MethodArgs.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

using testkit::RawClient;

TEST(RawClerk, EveryDeniedCallIsRefusedAndChangesNothing)
{
    testkit::TestServer server;
    server.sql(QStringLiteral(
        "INSERT INTO AAAAADG (SelfID, ParentID, NodeIndex, CodeName, LongName, CompanyID) VALUES ('00001', '00000', 1, 'C1', '店员', '00001');"
        "INSERT INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('00001', '');"
        "INSERT INTO AAAAAFT (SelfID, ParentID, NodeIndex, CodeName, LongName) VALUES ('00001', '00000', 1, 'W1', '商品一');"
        "INSERT INTO tv_right_application (IndexID, CompanyID, ApplyPersonID, ApplyDate, \"LIMIT\") VALUES (1, '00001', '00001', '2026-03-01', '1111');"
        "INSERT INTO AAAAAAM (PersonID, TableName, SelfID, CanAdd) VALUES ('00001', 'AAAAAFT', '00001', 0)"));
    RawClient admin(server.port());
    admin.openSet(server.accountSet());
    ASSERT_EQ(admin.result(disp::UserRightOperation, {kAdmin, kAdmin, 2, kClerk, QString(), QStringLiteral("pw"), -9}), 0);
    RawClient clerk(server.port());
    clerk.checkSet(server.accountSet());
    ASSERT_EQ(clerk.login(kClerk, QStringLiteral("pw")), 0);

    namespace A = args::SaveRightApplication;
    QVariantList audit(A::Count);
    audit[A::OperatorID] = kClerk;
    audit[A::CompanyID] = kClerk;
    audit[A::Kind] = QStringLiteral("A");
    audit[A::ApplyID] = 1;
    audit[A::AuditorID] = kClerk;
    audit[A::AuditSignID] = kClerk;
    audit[A::AuditPassed] = 1;
    audit[A::RightsAdmin] = 1;
    audit[A::Result] = -9;
    QVariantList saveWare{kClerk, kClerk, QString(), 0, kAdmin, QStringLiteral("AAAAAFT"), QStringLiteral("新")};
    while (saveWare.size() < disp::argcOf(disp::SaveWare))
        saveWare << 0;
    saveWare.last() = -9;
    struct Attempt
    {
        const char* what;
        int disp;
        QVariantList args;
    };
    const Attempt attempts[] = {
        {"own rights", disp::UserRightOperation, {kClerk, kClerk, 3, kClerk, limitWith({{574, 1}}), QString(), -9}},
        {"audit", disp::SaveRightApplication, audit},
        {"record rights", disp::SetRecordRights, {kClerk, QStringLiteral("AAAAAFT"), kAdmin, 1, 1, 1, 1, 1, -9}},
        {"restore default", disp::SetRecordRights, {QString(), QString(), QString(), 1, 1, 1, 1, 1, -9}},
        {"SQL users", disp::ExecSQL, {QStringLiteral("UPDATE AAAAACV SET \"LIMIT\" = '1111111111' WHERE PersonID = '00001'"), -9}},
        {"SQL record rights", disp::ExecSQL, {QStringLiteral("DELETE FROM AAAAAAM"), -9}},
        {"SQL wares", disp::ExecSQL, {QStringLiteral("UPDATE AAAAAFT SET LongName = 'x'"), -9}},
        {"SaveWare", disp::SaveWare, saveWare},
        {"DeleteBasicRecord", disp::DeleteBasicRecord, {kClerk, kClerk, QStringLiteral("00001"), QStringLiteral("AAAAAFT"), -9}},
    };
    const QByteArray before = server.rowsDigest();
    for (const Attempt& a : attempts) {
        const wire::Message m = clerk.call(a.disp, a.args);
        ASSERT_EQ(m.kind, wire::Kind::Answer) << a.what;
        EXPECT_LT(m.answer.args.last().toInt(), 0) << a.what;
        EXPECT_EQ(server.rowsDigest(), before) << a.what;
    }

    // Given while he is connected, the right serves his next call; withdrawn, it stops the next.
    ASSERT_EQ(admin.result(disp::UserRightOperation, {kAdmin, kAdmin, 3, kClerk, limitWith({{575, 1}, {308, 2}}), QString(), -9}), 0);
    EXPECT_EQ(clerk.result(disp::SetRecordRights, {kClerk, QStringLiteral("AAAAAFT"), kAdmin, 1, 1, 1, 1, 1, -9}), 0);
    EXPECT_EQ(clerk.result(disp::SaveWare, saveWare), 0);   // the root has no row of his now
    ASSERT_EQ(admin.result(disp::UserRightOperation, {kAdmin, kAdmin, 3, kClerk, limitWith({}), QString(), -9}), 0);
    const QByteArray withdrawn = server.rowsDigest();
    EXPECT_EQ(clerk.result(disp::SetRecordRights, {kClerk, QStringLiteral("AAAAAFT"), kAdmin, 1, 0, 1, 1, 1, -9}), disp::kNoRight);
    EXPECT_LT(clerk.result(disp::SaveWare, saveWare), 0);
    EXPECT_EQ(server.rowsDigest(), withdrawn);
}

namespace {

const QString kMV = QStringLiteral("MV");
const QString kWare = QStringLiteral("00001");

using testkit::padded;

// SaveWareExtra's 64 values: every price 0 but the retail price.
QVariantList wareExtra(const QString& op, double retail)
{
    QVariantList v(64, 0.0);
    v[0] = op;
    v[1] = kAdmin;
    v[2] = kWare;
    v[3] = 0;
    v[4] = retail;
    for (int i = 26; i < 50; ++i)
        v[i] = 0;
    v[62] = QString();
    v[63] = -9;
    return v;
}

class RawClerkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        admin = std::make_unique<RawClient>(server.port());
        admin->openSet(server.accountSet());
        // A ware with a purchase price, a lot of it, a posted sale with its row, line and
        // balance, a draft, and an emptied lot.
        server.sql(QStringLiteral(
            "INSERT INTO AAAAAFT (SelfID, ParentID, LongName, IntoPrice, IntoPriceHis, PriceRetail) VALUES ('00001', '00000', '螺丝', 5, 4, 9);"
            "INSERT INTO AAAAAEY (CompanyID, WareID, StockID, Quantity, SumTo, Price) VALUES ('00000', '00001', '00001', 10, 50, 5);"
            "INSERT INTO AAAAAEY (CompanyID, WareID, StockID, Quantity, SumTo, Price) VALUES ('00000', '00001', '00002', 0, 0, 5);"
            "INSERT INTO AAAAABG (BillID, BillType, Draft, ClientID, Number) VALUES (1, 115, 2, '00001', 'XS-1');"
            "INSERT INTO AAAAABG (BillID, BillType, Draft, ClientID, Number) VALUES (2, 115, 1, '00001', 'CG-2');"
            "INSERT INTO AAAAABB (BillID, BillType, WareID, StockID, Quantity, TaxPrice, TaxSumTo, CostSumTo, CostPrice) "
            "VALUES (1, 115, '00001', '00001', -1, 10, 10, 5, 5);"
            "INSERT INTO AAAAAAN (BillID, BillType, AccountID, SumTo) VALUES (1, 115, '0000100001', 10);"
            "INSERT INTO AAAAAAA (CompanyID, AccountID, SumTo) VALUES ('00000', '0000100001', 10);"
            "INSERT INTO tv_partner_stock (CompanyID, Code, ClientID, WareID, Quantity, SumTo) VALUES "
            "('00000', '9999900002', '00001', '00001', 2, 9);"));
    }

    // Every table of the set and the registry.
    QByteArray digest()
    {
        return server.rowsDigest()
               + server.masterScalar(QStringLiteral("SELECT group_concat(DBName || '|' || DBCaption || '|' || SetHide || '|' || CompanyKey, ';') "
                                                    "FROM TarvoDataBaseMV"))
                     .toString()
                     .toUtf8();
    }

    testkit::TestServer server;
    std::unique_ptr<RawClient> admin;
};

// Each finding of the outside review as it was tried: refused, and nothing anywhere changed.
TEST_F(RawClerkTest, EachFindingIsRefusedAndNoTableChanges)
{
    // A clerk with no rights at all, one who may add wares (and their prices) but change none,
    // and one who may change wares but whose record right on this ware forbids changing it.
    auto bare = operatorWith(server, *admin, QStringLiteral("00011"), QString());
    auto adder = operatorWith(server, *admin, QStringLiteral("00012"), testkit::rightsHolding({{308, 1}, {308, 2}, {521, 1}, {521, 3}}));
    auto changer = operatorWith(server, *admin, QStringLiteral("00013"),
                                testkit::rightsHolding({{308, 1}, {308, 2}, {308, 3}, {521, 1}, {521, 3}}));
    server.sql(QStringLiteral("INSERT INTO AAAAAAM (PersonID, TableName, SelfID, CanQuery, CanAdd, CanModify, CanDelete) "
                              "VALUES ('00013', 'AAAAAFT', '00001', 1, 1, 0, 1)"));
    const auto sql = [](const char* text) { return QVariantList{QString::fromUtf8(text), -9}; };
    struct Row
    {
        const char* finding;
        RawClient* who;
        int disp;
        QVariantList args;
        int expected;   // 0: any negative answer
    };
    const QString a = QStringLiteral("00012"), m = QStringLiteral("00013"), b = QStringLiteral("00011");
    const std::vector<Row> rows = {
        {"a lot's stock and value rewritten", bare.get(), disp::ExecSQL, sql("UPDATE AAAAAEY SET Quantity = 999, SumTo = 1"), 0},
        {"a lot with stock cleared", bare.get(), disp::ExecSQL, sql("DELETE FROM AAAAAEY WHERE StockID = '00001'"), 0},
        {"a lot planted", bare.get(), disp::ExecSQL, sql("INSERT INTO AAAAAEY (WareID, Quantity, SumTo) VALUES ('00001', 5, 1)"), 0},
        {"an account balance rewritten", bare.get(), disp::ExecSQL, sql("UPDATE AAAAAAA SET SumTo = 1"), 0},
        {"a posted bill's client rewritten", bare.get(), disp::ExecSQL, sql("UPDATE AAAAABG SET ClientID = '00002' WHERE BillID = 1"), 0},
        {"a posted bill deleted", bare.get(), disp::ExecSQL, sql("DELETE FROM AAAAABG WHERE BillID = 1"), 0},
        {"a posted bill planted", bare.get(), disp::ExecSQL, sql("INSERT INTO AAAAABG (BillID, BillType, Draft) VALUES (9, 115, 2)"), 0},
        {"a draft made posted", bare.get(), disp::ExecSQL, sql("UPDATE AAAAABG SET Draft = 2 WHERE BillID = 2"), 0},
        {"a posted row's price rewritten", bare.get(), disp::ExecSQL, sql("UPDATE AAAAABB SET TaxPrice = 1"), 0},
        {"a posted line deleted", bare.get(), disp::ExecSQL, sql("DELETE FROM AAAAAAN"), 0},
        {"a trigger under the name of the schema's own", bare.get(), disp::ExecSQL,
         sql("CREATE TEMP TRIGGER tv_cost_pool_insert AFTER INSERT ON AAAAAFT BEGIN SELECT 1; END"), 0},
        {"the account set renamed", bare.get(), disp::ExecSQL, sql("UPDATE Master.dbo.TarvoDataBaseMV SET DBCaption = 'mine' WHERE DBName = 'test'"), 0},
        {"the account set hidden", bare.get(), disp::ExecSQL, sql("UPDATE Master.dbo.TarvoDataBaseMV SET SetHide = 1 WHERE DBName = 'test'"), 0},
        {"a ware's brand under the add right", adder.get(), disp::SaveWareOptions, padded({a, kAdmin, kWare}, 41, {{4, QStringLiteral("牌")}, {6, 0.5}}), disp::kNoRight},
        {"a ware's car facts under the add right", adder.get(), disp::SaveWareCarInfo,
         {a, kAdmin, kWare, QStringLiteral("博世"), QStringLiteral("BS"), QStringLiteral("桑塔纳"), QString(), QString(), QString(), QString(), QString(), QString(), -9},
         disp::kNoRight},
        {"a ware's set lines removed under the add right", adder.get(), disp::SaveWareComboLine,
         {a, kAdmin, QStringLiteral("D"), kWare, QString(), 0, 0, 0, QString(), 0, -9}, disp::kNoRight},
        {"a ware's brand against its record right", changer.get(), disp::SaveWareOptions, padded({m, kAdmin, kWare}, 41, {{4, QStringLiteral("牌")}}), disp::kNoRight},
        {"a ware's retail price against its record right", changer.get(), disp::SaveWareExtra, wareExtra(m, 0.02), disp::kNoRight},
        {"the call log read", bare.get(), disp::QueryIncomingCalls, {b, kAdmin, QStringLiteral("2024-01-01"), QStringLiteral("2030-01-01"), -9}, disp::kNoRight},
        {"the blacklist written", bare.get(), disp::SaveBlackList, {b, kAdmin, 0, QStringLiteral("A"), 1, QStringLiteral("13800000000"), QString(), -9}, disp::kNoRight},
        {"the work log emptied", bare.get(), disp::SaveWorkLog, padded({b, kAdmin, QStringLiteral("D")}, 12), disp::kNoRight},
    };
    for (const Row& r : rows) {
        const QByteArray before = digest();
        const int got = r.who->result(r.disp, r.args);
        if (r.expected)
            EXPECT_EQ(got, r.expected) << r.finding;
        else
            EXPECT_LT(got, 0) << r.finding;
        EXPECT_EQ(digest(), before) << r.finding;
    }
}

// What the Parts' own client SQL writes still goes through, for the clerk too: a posted bill's
// index columns, emptied lots, a draft's number and link, the set's own company link.
TEST_F(RawClerkTest, TheFormsOwnClientWritesStillWork)
{
    auto clerk = operatorWith(server, *admin, QStringLiteral("00011"), QString());
    const char* allowed[] = {
        "UPDATE AAAAABG SET PrintCount = 3 WHERE BillID = 1 AND BillType = 115",
        "UPDATE AAAAABG SET summary = '已核' WHERE BillID = 1 AND BillType = 115",
        "UPDATE AAAAABG SET IsUpAppData = 1 WHERE BillID = 1 AND BillType = 115",
        "UPDATE AAAAABG SET NetPayNumber = '', Memo = '备注' WHERE BillID = 1 AND BillType = 115",
        "Update AAAAABG Set Number = 'CG-3' where BillID = 2",
        "Update AAAAABG Set BakBillID = 7 where BillID = 2",
        "DELETE FROM AAAAAEY WHERE Quantity = 0",
        "UPDATE Master.dbo.TarvoDataBaseMV SET CompanyKey = 'K1', CompanyCDB = 'C1', AutoSynchro = 1 WHERE DBName = 'test'",
    };
    for (const char* text : allowed)
        EXPECT_GE(clerk->result(disp::ExecSQL, {QString::fromUtf8(text), -9}), 0) << text;
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT PrintCount || summary || IsUpAppData || Memo FROM AAAAABG WHERE BillID = 1")).toString(),
              QStringLiteral("3已核1备注"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Number || BakBillID FROM AAAAABG WHERE BillID = 2")).toString(), QStringLiteral("CG-37"));
    // Only the emptied lot went.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(StockID) FROM AAAAAEY")).toString(), QStringLiteral("00001"));
    EXPECT_EQ(server.masterScalar(QStringLiteral("SELECT CompanyKey || CompanyCDB || AutoSynchro FROM TarvoDataBaseMV WHERE DBName = 'test'")).toString(),
              QStringLiteral("K1C11"));
}

// Without right 529 every cost reads as NULL, however the statement reaches it; quantities stay
// readable, and the price checks are answered without the price.
TEST_F(RawClerkTest, CostsReadAsNullWithoutTheRightToSeeThem)
{
    auto clerk = operatorWith(server, *admin, QStringLiteral("00011"), QString());
    auto costs = operatorWith(server, *admin, QStringLiteral("00012"), testkit::rightsHolding({{529, 1}}));
    struct Read
    {
        const char* sql;
        const char* column;
        QVariant hidden;   // what the clerk without 529 reads
        QVariant seen;     // what one with it reads
    };
    const Read reads[] = {
        {"SELECT IntoPrice, IntoPriceHis FROM AAAAAFT WHERE SelfID = '00001'", "IntoPrice", QVariant(), 5.0},
        {"SELECT IntoPrice, IntoPriceHis FROM AAAAAFT WHERE SelfID = '00001'", "IntoPriceHis", QVariant(), 4.0},
        {"SELECT W.LongName, L.SumTo * 2 AS Doubled FROM AAAAAFT W JOIN AAAAAEY L ON L.WareID = W.SelfID WHERE L.StockID = '00001'", "Doubled",
         QVariant(), 100.0},
        {"SELECT ISNULL(SUM(CostSumTo), -1) AS Cost FROM AAAAABB", "Cost", -1.0, 5.0},
        {"SELECT * FROM AAAAAEY WHERE StockID = '00001'", "Price", QVariant(), 5.0},
        {"SELECT Quantity FROM AAAAAEY WHERE StockID = '00001'", "Quantity", 10.0, 10.0},
        {"SELECT Cents FROM tv_cost_pool WHERE StockID = '00001'", "Cents", QVariant(), 5000.0},
        {"SELECT Quantity FROM tv_cost_pool WHERE StockID = '00001'", "Quantity", 10.0, 10.0},
        {"SELECT SumTo / Quantity AS Average FROM tv_partner_stock", "Average", QVariant(), 4.5},
        {"SELECT Quantity FROM tv_partner_stock", "Quantity", 2.0, 2.0},
        {"SELECT PriceRetail FROM AAAAAFT WHERE SelfID = '00001'", "PriceRetail", 9.0, 9.0},
    };
    for (const Read& r : reads) {
        for (RawClient* who : {clerk.get(), costs.get()}) {
            ASSERT_EQ(who->result(disp::ExecSQL, {QString::fromUtf8(r.sql), -9}), 0) << r.sql;
            const QVariant v = testkit::cellOf(who->fetch(QStringLiteral("QueryProvider")), 0, r.column);
            const QVariant want = who == clerk.get() ? r.hidden : r.seen;
            if (want.isNull())
                EXPECT_TRUE(v.isNull()) << r.sql << " " << r.column << " gave " << v.toString().toStdString();
            else
                EXPECT_DOUBLE_EQ(v.toDouble(), want.toDouble()) << r.sql << " " << r.column;
        }
    }
    // The sale and purchase checks against the purchase price (5): 1 fires, 0 does not.
    const QString op = QStringLiteral("00011");
    struct Check
    {
        double price;
        int mode;
        int fires;
    };
    for (const Check& k : {Check{4.99, 0, 1}, Check{5.0, 0, 0}, Check{7, 0, 0}, Check{6.5, 1, 1}, Check{3.5, 1, 1}, Check{5.5, 1, 0}})
        EXPECT_EQ(clerk->result(disp::CompareWareIntoPrice, {op, kAdmin, kWare, QString(), k.price, k.mode, -9}), k.fires)
            << k.price << " mode " << k.mode;
    EXPECT_EQ(clerk->result(disp::CompareWareIntoPrice, {op, kAdmin, QStringLiteral("99999"), QString(), 1.0, 0, -9}), -1);
    // A ware with no purchase price yet is held to what one unit in the store cost.
    server.sql(QStringLiteral("UPDATE AAAAAFT SET IntoPrice = 0"));
    EXPECT_EQ(clerk->result(disp::CompareWareIntoPrice, {op, kAdmin, kWare, QStringLiteral("00001"), 4.0, 0, -9}), 1);
    EXPECT_EQ(clerk->result(disp::CompareWareIntoPrice, {op, kAdmin, kWare, QString(), 4.0, 0, -9}), 0);
}

// A save group holds the write lock only from its first admitted write and only while its
// client keeps calling: a clerk's open group neither holds up the administrator for long nor
// makes his write fail.
TEST_F(RawClerkTest, AClerksOpenSaveGroupDoesNotHoldUpTheAdministrator)
{
    server.config().saveGroupIdleMs = 1500;
    server.config().saveGroupMaxMs = 4000;
    server.stop();
    ASSERT_TRUE(server.start());
    admin = std::make_unique<RawClient>(server.port());
    admin->openSet(server.accountSet());
    auto bare = operatorWith(server, *admin, QStringLiteral("00011"), QString());
    auto clerk = operatorWith(server, *admin, QStringLiteral("00012"), testkit::rightsHolding({{308, 1}, {308, 2}, {308, 3}}));
    const auto adminWrite = [&](const QString& name) {
        QElapsedTimer t;
        t.start();
        const int r = admin->result(disp::SetConfigValue, {name, QStringLiteral("1"), QString(), -9});
        return std::make_pair(r, t.elapsed());
    };
    const auto saveWare = [](RawClient& c, const QString& op, const QString& name) {
        return c.call(disp::SaveWare, padded({op, kAdmin, QString(), 0, QStringLiteral("00000"), QStringLiteral("AAAAAFT"), name}, 43, {{22, 0}}))
            .answer.args.value(42, -99)
            .toInt();
    };

    // A group of refused calls holds nothing.
    ASSERT_EQ(bare->result(disp::BeginSaveGroup, {QStringLiteral("00011"), kAdmin, -9}), 0);
    EXPECT_EQ(saveWare(*bare, QStringLiteral("00011"), QStringLiteral("不许")), disp::kNoRight);
    auto [r0, ms0] = adminWrite(QStringLiteral("WhileRefusedGroup"));
    EXPECT_EQ(r0, 0);
    EXPECT_LT(ms0, 1000);
    EXPECT_EQ(bare->result(disp::EndSaveGroup, {QStringLiteral("00011"), kAdmin, 1, -9}), 0);

    // A group that holds the lock and then falls silent is undone after its idle limit: the
    // administrator's write waits at most that long and goes through.
    ASSERT_EQ(clerk->result(disp::BeginSaveGroup, {QStringLiteral("00012"), kAdmin, -9}), 0);
    ASSERT_EQ(saveWare(*clerk, QStringLiteral("00012"), QStringLiteral("搁着")), 0);
    auto [r1, ms1] = adminWrite(QStringLiteral("WhileSilentGroup"));
    EXPECT_EQ(r1, 0);
    EXPECT_LT(ms1, 1500 + 1500);
    // The clerk's next call is told, the group's end says nothing was kept.
    const wire::Message late = clerk->call(disp::SaveWare, padded({QStringLiteral("00012"), kAdmin, QString(), 0, QStringLiteral("00000"),
                                                                   QStringLiteral("AAAAAFT"), QStringLiteral("晚了")}, 43, {{22, 0}}));
    ASSERT_EQ(late.kind, wire::Kind::Fault);
    EXPECT_TRUE(late.fault.text.contains(QStringLiteral("save group"))) << late.fault.text.toStdString();
    EXPECT_EQ(clerk->result(disp::EndSaveGroup, {QStringLiteral("00012"), kAdmin, 1, -9}), -2);
    EXPECT_FALSE(server.scalar(QStringLiteral("SELECT 1 FROM AAAAAFT WHERE LongName IN ('搁着', '晚了')")).isValid());

    // A group that keeps calling is undone at its overall limit all the same.
    ASSERT_EQ(clerk->result(disp::BeginSaveGroup, {QStringLiteral("00012"), kAdmin, -9}), 0);
    ASSERT_EQ(saveWare(*clerk, QStringLiteral("00012"), QStringLiteral("拖着")), 0);
    QElapsedTimer held;
    held.start();
    bool refused = false;
    while (held.elapsed() < 6000 && !refused) {
        QThread::msleep(500);
        refused = clerk->call(disp::CheckWareInUse, {QStringLiteral("00012"), kAdmin, kWare, -9}).kind == wire::Kind::Fault;
    }
    EXPECT_TRUE(refused);
    EXPECT_LT(held.elapsed(), 5000);
    EXPECT_EQ(clerk->result(disp::EndSaveGroup, {QStringLiteral("00012"), kAdmin, 1, -9}), -2);
    auto [r2, ms2] = adminWrite(QStringLiteral("AfterLongGroup"));
    EXPECT_EQ(r2, 0);
    EXPECT_LT(ms2, 1000);

    // A group that ends in time keeps what it did.
    ASSERT_EQ(clerk->result(disp::BeginSaveGroup, {QStringLiteral("00012"), kAdmin, -9}), 0);
    ASSERT_EQ(saveWare(*clerk, QStringLiteral("00012"), QStringLiteral("及时")), 0);
    EXPECT_EQ(clerk->result(disp::EndSaveGroup, {QStringLiteral("00012"), kAdmin, 1, -9}), 0);
    EXPECT_TRUE(server.scalar(QStringLiteral("SELECT 1 FROM AAAAAFT WHERE LongName = '及时'")).isValid());
}

QString tarvoSqlTool()
{
#ifdef TARVO_SQL_BIN
    return QStringLiteral(TARVO_SQL_BIN);
#else
    return {};
#endif
}

// A backup keeps the server's locks on the live set: another program that opens and closes the
// set afterwards leaves its log alone, the next backup succeeds, and every committed write
// survives a restart.
TEST_F(RawClerkTest, ABackupKeepsTheServersLocksOnTheLiveSet)
{
    const QString tool = tarvoSqlTool();
    ASSERT_TRUE(QFile::exists(tool)) << "tarvo-sql is not built";
    const QString file = tarvo::accountsets::filePath(server.config(), server.accountSet());
    ASSERT_EQ(admin->result(disp::SetConfigValue, {QStringLiteral("WrittenBefore"), QStringLiteral("1"), QString(), -9}), 0);
    ASSERT_EQ(admin->result(disp::BackupDatabase, {kMV, server.accountSet(), QStringLiteral("one.DB"), QStringLiteral("Backup"), -9}), 0);
    // Another program opens the set, writes and closes it.
    QProcess outside;
    outside.start(tool, {file, QStringLiteral("INSERT INTO AAAAAFH (Name, Value) VALUES ('WrittenOutside', '1')")});
    ASSERT_TRUE(outside.waitForFinished(30000));
    ASSERT_EQ(outside.exitCode(), 0) << outside.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(file + QStringLiteral("-wal")));
    EXPECT_EQ(admin->result(disp::BackupDatabase, {kMV, server.accountSet(), QStringLiteral("two.DB"), QStringLiteral("Backup"), -9}), 0);
    ASSERT_EQ(admin->result(disp::SetConfigValue, {QStringLiteral("WrittenAfter"), QStringLiteral("1"), QString(), -9}), 0);
    admin.reset();
    server.stop();
    ASSERT_TRUE(server.start());
    RawClient again(server.port());
    again.openSet(server.accountSet());
    ASSERT_EQ(again.result(disp::ExecSQL, {QStringLiteral("SELECT COUNT(*) AS N FROM AAAAAFH WHERE Name IN ('WrittenBefore', 'WrittenOutside', 'WrittenAfter')"), -9}), 0);
    EXPECT_EQ(testkit::cellOf(again.fetch(QStringLiteral("QueryProvider")), 0, "N").toInt(), 3);
    // Should anything in the process open and close the live file after all, the next backup
    // says the locks are gone instead of passing for sound.
    ASSERT_EQ(again.result(disp::BackupDatabase, {kMV, server.accountSet(), QStringLiteral("three.DB"), QStringLiteral("Backup"), -9}), 0);
    {
        QFile stray(file);
        ASSERT_TRUE(stray.open(QIODevice::ReadOnly));
    }
    EXPECT_EQ(again.result(disp::BackupDatabase, {kMV, server.accountSet(), QStringLiteral("four.DB"), QStringLiteral("Backup"), -9}), -9);
}

// Moving or merging a person who is a user carries the login with the id: the user logs in
// under the new id with his own password only; the old id no longer logs in; two users are never
// merged; a password left under an id that is no user is forgotten at the next start.
TEST_F(RawClerkTest, LoginsFollowTheirPersonOnMoveAndMerge)
{
    const QString staff = QStringLiteral("AAAAADG");
    operatorWith(server, *admin, QStringLiteral("00011"), QString());
    operatorWith(server, *admin, QStringLiteral("00012"), QString());
    operatorWith(server, *admin, QStringLiteral("00013"), QString());
    server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('00021', '00000', '班组');"
                              "INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('00022', '00000', '李四')"));
    const auto login = [&](const QString& person, const QString& password) {
        RawClient c(server.port());
        c.checkSet(server.accountSet());
        return c.login(person, password);
    };
    // Moved under a class: a new id.
    ASSERT_EQ(admin->result(disp::MoveBasicRecord, {kAdmin, kAdmin, staff, QStringLiteral("00021"), QStringLiteral("00000"), QStringLiteral("00011"), 1, -9}), 0);
    const QString moved = server.scalar(QStringLiteral("SELECT SelfID FROM AAAAADG WHERE LongName = '职员00011'")).toString();
    ASSERT_NE(moved, QStringLiteral("00011"));
    EXPECT_EQ(login(moved, QStringLiteral("pw00011")), 0);
    EXPECT_EQ(login(moved, QString()), -1);
    EXPECT_EQ(login(QStringLiteral("00011"), QStringLiteral("pw00011")), -1);
    EXPECT_EQ(login(QStringLiteral("00011"), QString()), -1);
    // Merged into a person who is no user: the person logs in with the user's password only.
    ASSERT_EQ(admin->result(disp::MergeBasicRecord, {kAdmin, kAdmin, QStringLiteral("00012"), QStringLiteral("00022"), staff, -9}), 0);
    EXPECT_EQ(login(QStringLiteral("00022"), QStringLiteral("pw00012")), 0);
    EXPECT_EQ(login(QStringLiteral("00022"), QString()), -1);
    EXPECT_EQ(login(QStringLiteral("00012"), QStringLiteral("pw00012")), -1);
    // Two users are not made one.
    const QByteArray before = server.rowsDigest();
    EXPECT_LT(admin->result(disp::MergeBasicRecord, {kAdmin, kAdmin, QStringLiteral("00013"), QStringLiteral("00022"), staff, -9}), 0);
    EXPECT_EQ(server.rowsDigest(), before);
    EXPECT_EQ(login(QStringLiteral("00013"), QStringLiteral("pw00013")), 0);
    EXPECT_EQ(login(QStringLiteral("00022"), QStringLiteral("pw00012")), 0);
    // A password a crash left under an id that is no user is gone once the restarted server
    // opens the set.
    tarvo::credentials::set(server.config(), server.accountSet(), QStringLiteral("00099"), QStringLiteral("left"));
    admin.reset();
    server.stop();
    ASSERT_TRUE(server.start());
    EXPECT_EQ(login(moved, QStringLiteral("pw00011")), 0);
    bool left = false;
    for (const tarvo::credentials::Entry& e : tarvo::credentials::entries(server.config(), server.accountSet()))
        left = left || e.user == QStringLiteral("00099");
    EXPECT_FALSE(left);
}

} // namespace
