// A raw client logged in as a clerk without rights tries what the menus would deny him: storing
// his own rights, approving an application, setting record rights, writing the rights tables and
// master data with client SQL, saving and deleting a ware. Each is refused and every table of the
// account set is as it was. A right given while he is connected serves his next call; withdrawn,
// it stops the next one.
#include "Dispatch.h"
#include "helper_rights.h"
#include "RawClient.h"
#include "TestServer.h"
#include "args/MethodArgs.h"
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
