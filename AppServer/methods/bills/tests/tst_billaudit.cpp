// Multi-level audit through a real server: the set-up of a bill type stored and read back with
// SetBillAuditors (three levels, their names and auditors), marks set and cleared with
// BillAuditInfo as the session's operator (-102 for no right, -101 for another operator's mark),
// the marks carried to another bill (mode 5); and a bill's attachment folder moved, removed, and
// removed with the bill.
#include "helper_bills.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace billtest;
using testkit::RawClient;

namespace {

QVariantList auditors(int type, int level, const QStringList& slotTexts, const QString& mode)
{
    QVariantList a{kAdmin, kAdmin, type, level};
    for (int i = 0; i < 6; ++i)
        a << slotTexts.value(i);
    a << mode << -9;
    return a;
}

QVariantList auditInfo(const QString& op, int mode, int type, qint64 id, const QVariant& out1 = 0, const QVariant& out2 = QString())
{
    return {op, kAdmin, mode, type, id, out1, out2, QString(), QString(), QString(), QString(), -9};
}

// Logs a session in as a user without a password.
void logInAs(testkit::TestServer& server, RawClient& c, const QString& person)
{
    c.checkSet(server.accountSet());
    ASSERT_EQ(c.login(person, QString()), 0) << person.toStdString();
}

} // namespace

TEST(BillAudit, ThreeLevelsSetUpMarkedAndCarried)
{
    testkit::TestServer server;
    server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('00007', '00000', '张审核'), ('00008', '00000', '李复核');"
                              "INSERT INTO AAAAACV (PersonID) VALUES ('00007'), ('00008')"));
    RawClient admin(server.port());
    admin.openSet(server.accountSet());

    // The set-up: three levels with names, two auditors of level 2, one of level 3.
    EXPECT_EQ(admin.result(disp::SetBillAuditors, auditors(112, 3, {"制单", "复核", "审批", "", "", "E"}, QStringLiteral("VU"))), 1);
    EXPECT_EQ(admin.result(disp::SetBillAuditors, auditors(112, 0, {}, QStringLiteral("ID"))), 0);
    EXPECT_EQ(admin.result(disp::SetBillAuditors, auditors(112, 2, {"00007"}, QStringLiteral("II"))), 0);
    EXPECT_EQ(admin.result(disp::SetBillAuditors, auditors(112, 2, {" 00008\r\n"}, QStringLiteral("II"))), 0);
    EXPECT_EQ(admin.result(disp::SetBillAuditors, auditors(112, 3, {"00008"}, QStringLiteral("II"))), 0);
    EXPECT_EQ(admin.result(disp::SetBillAuditors, auditors(112, 3, {"1", "2", "3", "4", "5", "E"}, QStringLiteral("VS"))), 0);
    const auto setup = rowsOf(admin.fetch(QStringLiteral("QueryProvider")));
    ASSERT_EQ(setup.size(), 1);
    EXPECT_EQ(setup[0].value(QStringLiteral("auditingid")).toInt(), 3);
    EXPECT_EQ(setup[0].value(QStringLiteral("auditingname2")).toString(), QStringLiteral("复核"));
    EXPECT_EQ(admin.result(disp::SetBillAuditors, auditors(112, 0, {}, QStringLiteral("IS"))), 0);
    QStringList who;
    for (const QVariantMap& r : rowsOf(admin.fetch(QStringLiteral("QueryProvider"))))
        who << r.value(QStringLiteral("auditing")).toString() + QLatin1Char(':') + r.value(QStringLiteral("personid")).toString();
    EXPECT_EQ(who, (QStringList{"2:00007", "2:00008", "3:00008"}));
    EXPECT_EQ(admin.result(disp::SetBillAuditors, auditors(112, 0, {}, QStringLiteral("op"))), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT AuditLevels FROM AAAAABQ WHERE BillType = 112")).toInt(), 0);
    EXPECT_EQ(admin.result(disp::SetBillAuditors, auditors(112, 3, {"制单", "复核", "审批", "", "", "E"}, QStringLiteral("VU"))), 1);

    // Levels and names as the bill forms read them.
    const wire::Message levels = admin.call(disp::BillAuditInfo, auditInfo(kAdmin, 1, 112, 0));
    ASSERT_EQ(levels.kind, wire::Kind::Answer);
    EXPECT_EQ(levels.answer.args[5].toInt(), 3);
    EXPECT_EQ(levels.answer.args[7].toString(), QStringLiteral("复核"));

    // A draft: the maker audits level 1; 00007 level 2; 00008 may not take 00007's mark back.
    const qint64 id = admin.call(disp::SaveBillMaster, masterArgs(112)).answer.args.last().toLongLong();
    ASSERT_GT(id, 0);
    EXPECT_EQ(admin.result(disp::BillAuditInfo, auditInfo(kAdmin, 4, 112, id, 1, kAdmin)), 0);
    RawClient first(server.port()), second(server.port());
    logInAs(server, first, QStringLiteral("00007"));
    logInAs(server, second, QStringLiteral("00008"));
    EXPECT_EQ(first.result(disp::BillAuditInfo, auditInfo(QStringLiteral("00007"), 4, 112, id, 3, QStringLiteral("00007"))), -102);
    EXPECT_EQ(first.result(disp::BillAuditInfo, auditInfo(QStringLiteral("00007"), 4, 112, id, 2, QStringLiteral("00007"))), 0);
    // Naming another operator in Out2 changes nothing: the session's own operator is the auditor.
    EXPECT_EQ(second.result(disp::BillAuditInfo, auditInfo(QStringLiteral("00008"), 3, 112, id, 2, QStringLiteral("00007"))), -101);
    EXPECT_EQ(second.result(disp::BillAuditInfo, auditInfo(QStringLiteral("00008"), 4, 112, id, 3, QStringLiteral("00007"))), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT AuditingMan3 FROM AAAAABG WHERE BillID = ?"), {id}).toString(), QStringLiteral("00008"));
    const wire::Message marks = admin.call(disp::BillAuditInfo, auditInfo(kAdmin, 2, 112, id));
    EXPECT_EQ(marks.answer.args[7].toString(), QStringLiteral("张审核"));
    EXPECT_EQ(marks.answer.args[8].toString(), QStringLiteral("李复核"));
    EXPECT_EQ(first.result(disp::BillAuditInfo, auditInfo(QStringLiteral("00007"), 3, 112, id, 2)), 0);
    EXPECT_EQ(first.result(disp::BillAuditInfo, auditInfo(QStringLiteral("00007"), 4, 112, id, 2)), 0);

    // Mode 5 carries the marks to the bill a post stored; the posted bill's marks then stay.
    server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft) VALUES (500, 112, 2)"));
    EXPECT_EQ(admin.result(disp::BillAuditInfo, auditInfo(kAdmin, 5, 112, id, 500)), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT AuditingMan1 || AuditingMan2 || AuditingMan3 FROM AAAAABG WHERE BillID = 500")).toString(),
              QStringLiteral("000000000700008"));
    EXPECT_EQ(admin.result(disp::BillAuditInfo, auditInfo(kAdmin, 3, 112, 500, 2)), -104);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT AuditingMan2 FROM AAAAABG WHERE BillID = 500")).toString(), QStringLiteral("00007"));
}

TEST(BillAttachments, FoldersMoveAndGoWithTheirBill)
{
    testkit::TestServer server;
    RawClient c(server.port());
    c.openSet(server.accountSet());
    const QString root = server.dataDir() + QStringLiteral("/Attach/") + server.accountSet();
    auto attach = [&](const char* command, const QString& from, const QString& to = {}) {
        return c.result(disp::BillAttachment, {QStringLiteral("MV"), QString::fromLatin1(command), from, to, QVariant(), -9});
    };
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/#MV_PC_12345678")));
    QFile f(root + QStringLiteral("/#MV_PC_12345678/a.doc"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    const qint64 id = c.call(disp::SaveBillMaster, masterArgs(112)).answer.args.last().toLongLong();
    const QString key = QStringLiteral("@MV_PC__112_%1").arg(id);
    // Stored bills' folders are kept by type and id, whichever machine names them.
    const QString folder = QStringLiteral("@112_%1").arg(id);
    EXPECT_EQ(attach("[REND]", QStringLiteral("\\#MV_PC_12345678"), QStringLiteral("\\") + key), 0);
    EXPECT_TRUE(QFile::exists(root + QLatin1Char('/') + folder + QStringLiteral("/a.doc")));
    // Paths that leave the bill folders are refused and touch nothing.
    for (const QString& bad : {QStringLiteral("\\..\\x"), QStringLiteral("\\@a\\..\\..\\x"), QStringLiteral("/etc"),
                               QStringLiteral("C:\\@x"), QStringLiteral("\\\\server\\@x"), QStringLiteral("Backup")})
        EXPECT_EQ(attach("[REND]", QStringLiteral("\\") + key, bad), -1) << bad.toStdString();
    EXPECT_EQ(attach("[DELD]", QStringLiteral("\\") + key + QStringLiteral("\\..")), -1);
    EXPECT_TRUE(QFile::exists(root + QLatin1Char('/') + folder + QStringLiteral("/a.doc")));
    // Deleting the bill removes its folder, whichever machine named it.
    EXPECT_EQ(c.result(disp::DeleteDraftBill, {kAdmin, kAdmin, QStringLiteral("MV_OTHER_"), 112, id, -9}), 0);
    EXPECT_FALSE(QDir(root + QLatin1Char('/') + folder).exists());
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/@115_1")));
    EXPECT_EQ(attach("[DELD]", QStringLiteral("\\@K__115_1")), 0);
    EXPECT_FALSE(QDir(root + QStringLiteral("/@115_1")).exists());
}
