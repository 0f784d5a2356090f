// Bill numbers and bill types on the client: number patterns with and without a counter mask,
// the number prefix by machine number or address, type names and formats from the server, and
// the multi-level audit check against marks stored on the server; a type's name and pattern kept
// for the session until this client writes the type table.
#include "LookupFixture.h"
#include "uIniFile.h"
#include "uServerConfig.h"
#include "uServiceCalls.h"
#include "uSysHelpers.h"
#include "uSysPublic_BillTypes.h"
#include <QTemporaryDir>

using BillNoTest = LookupFixture;

TEST(BillNo, FormatBillNo)
{
    const QDateTime day(QDate(2024, 3, 5), QTime(0, 0));
    struct Case { int counter; const char* pattern; const char* expect; };
    const Case cases[] = {
        {41, "\"025\"yyyymmdd[0000]", "025202403050042"},
        {41, "yyyymmdd", "20240305"},                  // no brackets: the counter is ignored
        {9, "\"XS-\"yyyy-mm-dd[000]\r", "XS-2024-03-05010"},
        {12345, "yymm[00]", "240312346"},
        {0, "[0]yyyy", "12024"},
    };
    for (const Case& c : cases) {
        QString text;
        FormatBillNo(c.counter, QString::fromUtf8(c.pattern), text, day);
        EXPECT_EQ(text, QString::fromUtf8(c.expect)) << c.pattern;
    }
}

TEST_F(BillNoTest, TypeNameFormatAndPrefix)
{
    sql(QStringLiteral("UPDATE AAAAABQ SET LongName = '销售单', SNFormat = 'yyyymmdd[0000]' WHERE BillType = 115"));
    QString name, format, prefix;
    GetBillTypeName(115, name);
    EXPECT_EQ(name, QStringLiteral("销售单"));
    GetBillTypeName(299, name);
    EXPECT_EQ(name, QString());
    GetBillSNFormat(115, format);
    EXPECT_EQ(format, QStringLiteral("\"\"yyyymmdd[0000]"));
    // The prefix rule is written as the numbering dialog writes it: the session reads it afresh.
    ASSERT_EQ(SetServerConfig(QStringLiteral("BillNumberFrontNum"), QStringLiteral("2"), QString()), 0);
    auto ipIs = [](const QString& ip) {
        seam::setMachine([ip] {
            seam::MachineIdentity m;
            m.localIP = ip;
            return m;
        });
    };
    ipIs(QStringLiteral("192.168.1.25"));
    GetBillNumberPrefix(prefix);
    EXPECT_EQ(prefix, QStringLiteral("025"));
    ipIs(QString());   // no address: the prefix is "000"
    GetBillNumberPrefix(prefix);
    seam::setMachine({});
    EXPECT_EQ(prefix, QStringLiteral("000"));
    QTemporaryDir home;
    SetExeDir(home.path());
    ASSERT_EQ(SetServerConfig(QStringLiteral("BillNumberFrontNum"), QStringLiteral("1"), QString()), 0);
    WriteClientIni(QStringLiteral("MachineNumber"), QStringLiteral("M7"), QStringLiteral("ClientConfig"));
    GetBillNumberPrefix(prefix);
    EXPECT_EQ(prefix, QStringLiteral("M7"));
    SetExeDir(QString());
}

// A type's name and pattern are read once a session; the numbering dialog's SQL that writes the
// pattern drops them, a read of the table or a change by another client does not.
TEST_F(BillNoTest, TypeTextsKeptUntilThisClientWritesTheTypeTable)
{
    sql(QStringLiteral("UPDATE AAAAABQ SET LongName = '销售单', SNFormat = 'yymm[00]' WHERE BillType = 115"));
    QString name, format;
    GetBillSNFormat(115, format);
    EXPECT_EQ(format, QStringLiteral("\"\"yymm[00]"));
    sql(QStringLiteral("UPDATE AAAAABQ SET LongName = '别处改名', SNFormat = 'yyyy[0]' WHERE BillType = 115"));
    GetBillTypeName(115, name);
    EXPECT_EQ(name, QStringLiteral("销售单")) << "kept for the session";
    ASSERT_GE(services::ExecSQLOnly(QStringLiteral("Select SNFormat from AAAAABQ where BillType=115")), 0);
    GetBillSNFormat(115, format);
    EXPECT_EQ(format, QStringLiteral("\"\"yymm[00]")) << "a read drops nothing";
    ASSERT_GE(services::ExecSQLOnly(QStringLiteral("Update AAAAABQ Set SNFormat ='yyyymmdd[000]' where BillType=115")), 0);
    GetBillSNFormat(115, format);
    EXPECT_EQ(format, QStringLiteral("\"\"yyyymmdd[000]"));
    GetBillTypeName(115, name);
    EXPECT_EQ(name, QStringLiteral("别处改名"));
}

TEST_F(BillNoTest, MultiLevelAudit)
{
    sql(QStringLiteral("UPDATE AAAAABQ SET AuditLevels = 5 WHERE BillType = 112;"
                       "INSERT INTO AAAAABG (BillID, BillType, Draft, AuditingMan1, AuditingMan2, AuditingMan3, AuditingMan4) "
                       "VALUES (7, 112, 1, '00000', '00000', '00000', '00000');"));
    // Item 40 off: every bill passes.
    EXPECT_TRUE(CheckMultiLevelAudit(QStringLiteral("00000"), 112, 7, QStringLiteral("JH-1")));
    SysConfigCache[40] = true;
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(CheckMultiLevelAudit(QStringLiteral("00000"), 112, 7, QStringLiteral("JH-1")));
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, QStringLiteral("错误"));
    EXPECT_EQ(asked[0].text, QStringLiteral("编号为:[JH-1]的单据启用了多级审核，该张单据未审核完成！"));
    EXPECT_EQ(asked[0].icon, QStringLiteral("stop"));
    sql(QStringLiteral("UPDATE AAAAABG SET AuditingMan5 = '00000' WHERE BillID = 7"));
    EXPECT_TRUE(CheckMultiLevelAudit(QStringLiteral("00000"), 112, 7, QStringLiteral("JH-1")));
    // Level counts outside 1..5 count as complete.
    for (int n : {0, 6}) {
        sql(QStringLiteral("UPDATE AAAAABQ SET AuditLevels = %1 WHERE BillType = 112; UPDATE AAAAABG SET AuditingMan1 = '' WHERE BillID = 7").arg(n));
        EXPECT_TRUE(CheckMultiLevelAudit(QStringLiteral("00000"), 112, 7, QStringLiteral("JH-1"))) << n;
    }
    EXPECT_TRUE(seam::takeAsked().isEmpty());
}

TEST_F(BillNoTest, AuditMarksOnTheServer)
{
    sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft) VALUES (8, 112, 1), (9, 112, 1);"
                       "INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('00007', '00000', '审核员');"
                       "INSERT INTO AAAAAAL (BillType, Auditing, PersonID) VALUES (112, 1, '00007');"));
    QVariant o[6];
    int r = 0;
    auto call = [&](int mode, int id, const QVariant& a, const QVariant& b) {
        o[0] = a;
        o[1] = b;
        for (int i = 2; i < 6; ++i)
            o[i] = QString();
        EXPECT_TRUE(dm->TryCall(disp::BillAuditInfo, QStringLiteral("00000"), QStringLiteral("00000"), mode, 112, id,
                                Var(o[0]), Var(o[1]), Var(o[2]), Var(o[3]), Var(o[4]), Var(o[5]), Var(r)));
        return r;
    };
    EXPECT_EQ(call(4, 8, 1, QStringLiteral("00008")), -102);   // not an auditor of level 1
    EXPECT_EQ(call(4, 8, 1, QStringLiteral("00007")), 0);
    EXPECT_EQ(call(2, 8, QString(), QString()), 0);
    EXPECT_EQ(o[1].toString(), QStringLiteral("审核员"));
    EXPECT_EQ(call(5, 8, 9, QString()), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT AuditingMan1 FROM AAAAABG WHERE BillID = 9")).toString(), QStringLiteral("00007"));
    EXPECT_EQ(call(3, 8, 1, QString()), 0);   // the administrator may clear any mark
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT AuditingMan1 FROM AAAAABG WHERE BillID = 8")).toString(), QString());
    EXPECT_EQ(call(2, 404, QString(), QString()), -1);
}
