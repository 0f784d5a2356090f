// CRM clients (kind 'C') saved through SaveCRMClient on a real server: the owner is the operator
// who added the record and stays when another changes it, a change answers the record's own id,
// and once the account set is opened the two off-account amounts can no longer change.
#include "RawClient.h"
#include "TestServer.h"
#include <gtest/gtest.h>

using testkit::RawClient;

namespace {

const QString kAdmin = QStringLiteral("00000");

// SaveCRMClient's 28 values: change flag, id, long name, amounts, owner.
QVariantList crm(int change, const QString& id, const QString& name, double receive, double payable, const QString& owner)
{
    QVariantList a(28, QString());
    a[0] = kAdmin;
    a[1] = QStringLiteral("00001");
    a[2] = change;
    a[3] = id;
    a[4] = QStringLiteral("AAAAACG");
    a[5] = name;
    a[6] = name.left(4);
    a[18] = receive;
    a[19] = payable;
    a[24] = 0;
    a[25] = owner;
    a[26] = QString();
    a[27] = -9;
    return a;
}

} // namespace

TEST(CRMClient, OwnerOnAddChangeAnswersItsIdAmountsFixedOnceOpened)
{
    testkit::TestServer server;
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER'"));
    RawClient c(server.port());
    c.openSet(server.accountSet());
    wire::Message m = c.call(disp::SaveCRMClient, crm(0, QStringLiteral("00000"), QStringLiteral("联系客户甲"), 100, 0, QStringLiteral("00000")));
    ASSERT_EQ(m.answer.args.last().toInt(), 0);
    const QString id = m.answer.args.at(26).toString();
    ASSERT_EQ(id.size(), 5);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT UserID FROM AAAAACG WHERE SelfID = '%1'").arg(id)).toString(), kAdmin);

    m = c.call(disp::SaveCRMClient, crm(1, id, QStringLiteral("联系客户乙"), 100, 0, QStringLiteral("00009")));
    EXPECT_EQ(m.answer.args.last().toInt(), 0);
    EXPECT_EQ(m.answer.args.at(26).toString(), id);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT UserID FROM AAAAACG WHERE SelfID = '%1'").arg(id)).toString(), kAdmin);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT LongName FROM AAAAACG WHERE SelfID = '%1'").arg(id)).toString(), QStringLiteral("联系客户乙"));

    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER'"));
    EXPECT_EQ(c.result(disp::SaveCRMClient, crm(1, id, QStringLiteral("联系客户丙"), 50, 0, kAdmin)), -5);
    EXPECT_EQ(c.result(disp::SaveCRMClient, crm(0, QStringLiteral("00000"), QStringLiteral("新客户"), 0, 7, kAdmin)), -5);
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT ReceiveSumTo FROM AAAAACG WHERE SelfID = '%1'").arg(id)).toDouble(), 100);
    // The same amounts still save the rest.
    EXPECT_EQ(c.result(disp::SaveCRMClient, crm(1, id, QStringLiteral("联系客户丙"), 100, 0, kAdmin)), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAACG WHERE Deleted = 0 AND SelfID <> '00000'")).toInt(), 1);
}
