// After-sale records on a real server: complaint (C) and product problem (B) records stored,
// listed per kind with their names joined, changed and deleted; repair records (S) with their
// typed service kinds, their fees kept to the cent and their numbers held by one record only; the
// view right of each kind's menu guarding its methods; every refusal leaving the tables as they were.
#include "RawClient.h"
#include "TestServer.h"
#include "args/MethodArgs.h"
#include <QCryptographicHash>
#include <gtest/gtest.h>

using testkit::RawClient;
using testkit::cellOf;

namespace {

const QString kAdmin = QStringLiteral("00000");
const QString kCompany = QStringLiteral("00001");

// Finds the type of a column by name, ignoring case. A missing column is recorded as a failure and
// String is returned, so the test goes on and its other checks still report.
wire::FieldType typeOf(const wire::PacketData& d, const char* name)
{
    for (const auto& f : d.fields)
        if (f.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return f.type;
    ADD_FAILURE() << "no column " << name;
    return wire::FieldType::String;
}

// A complaint (C) or product problem (B) save call with its 23 values.
QVariantList record(const QString& kind, int mode = 1, qint64 id = 0)
{
    namespace A = args::SaveServiceRecord;
    // The positions come from the shared argument names, so the list follows the method's own
    // order. Tests take this acceptable list and replace single values.
    QVariantList a(A::Count);
    a[A::OperatorID] = kAdmin;
    a[A::CompanyID] = kCompany;
    // Mode 1 adds and mode 2 changes. Adding goes with id 0; a change needs the id of an existing
    // record.
    a[A::Mode] = mode;
    // 0 means that the record has no source bill. Any other number must be a bill that passes the
    // server's checks.
    a[A::ServerBillID] = 0;
    a[A::IndexID] = id;
    // A complaint carries a code, a client and a quantity; a product problem leaves them empty or
    // zero. Both forms must be accepted.
    a[A::CodeName] = kind == QLatin1String("C") ? QStringLiteral("TS-1") : QString();
    a[A::RecordTime] = QStringLiteral("2024-05-01 09:00:00");
    a[A::AnswerTime] = QStringLiteral("2024-05-01 09:30:00");
    a[A::OverTime] = QString();
    a[A::ClientID] = kind == QLatin1String("C") ? QStringLiteral("B1") : QString();
    a[A::WareID] = QStringLiteral("P1");
    a[A::WareQty] = kind == QLatin1String("C") ? 2.5 : 0.0;
    a[A::WareDate] = QStringLiteral("2024-01-02");
    // The quote must come back from the table as it was sent, which shows that values are handled
    // as data and not as part of a statement.
    a[A::WareSerial] = QStringLiteral("SN'1");
    a[A::Trouble] = QStringLiteral("不开机");
    a[A::Resolvent] = QStringLiteral("换电源");
    a[A::Opinion] = QString();
    a[A::Approve] = QStringLiteral("满　意");
    a[A::Memo] = QString();
    a[A::ServiceRenID] = QStringLiteral("00001");
    // No person 00009 is inserted by SetUp. The save is accepted all the same, and the listing
    // shows the name of the logged-in operator.
    a[A::Recorder] = QStringLiteral("00009");
    a[A::Kind] = kind;
    a[A::Result] = -9;
    return a;
}

QVariantList repair(int mode = 1, qint64 id = 0, const QString& number = QStringLiteral("WX000001"))
{
    namespace A = args::SaveAfterSaleRecord;
    QVariantList a(A::Count);
    // Fills the positions from the number up to the result with empty texts, so that what is not
    // set below is empty and not null. This has to come first, since it would overwrite the values
    // that follow.
    for (int i = A::Number; i < A::Result; ++i)
        a[i] = QString();
    a[A::OperatorID] = kAdmin;
    a[A::CompanyID] = kCompany;
    a[A::Mode] = mode;
    a[A::IndexID] = id;
    a[A::Number] = number;
    a[A::MachineStatus] = QStringLiteral("维修中");
    a[A::SenderID] = QStringLiteral("B1");
    a[A::SendDate] = QStringLiteral("2024-05-02");
    a[A::BuyDate] = QStringLiteral("2023-12-30");
    a[A::RepairDate] = QStringLiteral("2024-05-03");
    a[A::GetDate] = QStringLiteral("2024-05-04");
    a[A::WareID] = QStringLiteral("P1");
    a[A::SerialNo] = QStringLiteral("M-1");
    // The four service kinds are passed as booleans, two set and two not, so that a mix-up between
    // neighbours can show in the listing.
    a[A::ServiceType1] = true;
    a[A::ServiceType2] = false;
    a[A::ServiceType3] = true;
    a[A::ServiceType4] = false;
    a[A::RepairerID] = QStringLiteral("00001");
    // The fees add up: 12.5 + 3.0 = 15.5. The half checks that no column rounds to whole units.
    a[A::MaterialMoney] = 12.5;
    a[A::ManuallyMoney] = 3.0;
    a[A::SumTo] = 15.5;
    // The amount received is passed as a text, unlike the other fees, and must still come back as
    // the number 12.5.
    a[A::GetMoney] = QStringLiteral("12.5");
    a[A::Result] = -9;
    return a;
}

class ServiceRecordsTest : public ::testing::Test
{
protected:
    // The three bills each serve one check. 501 is an acceptable source; 502 differs from it in
    // Draft, 1 in place of 2; 503 differs in its type, 115 in place of 179. Person 00001 has an
    // empty LIMIT, so the rights test starts without rights.
    void SetUp() override
    {
        server.sql(QStringLiteral(
            "INSERT INTO AAAAADG (SelfID, ParentID, NodeIndex, CodeName, LongName) VALUES ('00001', '00000', 1, 'W5', '王五');"
            "INSERT INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('00001', '');"
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName, Telephone, Linkman, Address) VALUES ('B1', '00000', '甲公司', '010-1', '张三', '北京');"
            "INSERT INTO AAAAAFT (SelfID, ParentID, LongName, Standard, WareType) VALUES ('P1', '00000', '打印机', 'A4', 'LX-1');"
            "INSERT INTO AAAAABG (BillID, BillType, Draft, Number, ClientID, CompanyID) VALUES (501, 179, 2, 'SMFW-1', 'B1', '00001');"
            "INSERT INTO AAAAABG (BillID, BillType, Draft, Number, ClientID, CompanyID) VALUES (502, 179, 1, 'SMFW-2', 'B1', '00001');"
            "INSERT INTO AAAAABG (BillID, BillType, Draft, Number, ClientID, CompanyID) VALUES (503, 115, 2, 'XS-1', 'B1', '00001');"));
    }
    // A fingerprint of both record tables for comparing before and after a refused call. Counts
    // and ids show added or removed rows, and the chosen columns show a change inside a row. On an
    // empty table group_concat gives NULL, so that part adds nothing to the hash.
    QByteArray tablesHash()
    {
        QCryptographicHash h(QCryptographicHash::Sha256);
        for (const char* t : {"tv_service_record", "AAAAADL"})
            h.addData(server.scalar(QStringLiteral("SELECT COUNT(*) || group_concat(quote(IndexID) || quote(CompanyID), ';') FROM %1")
                                        .arg(QLatin1String(t)))
                          .toString()
                          .toUtf8());
        h.addData(server.scalar(QStringLiteral("SELECT group_concat(Trouble || AnswerTime || OverTime || ClientID || Kind, ';') FROM tv_service_record"))
                      .toString()
                      .toUtf8());
        h.addData(server.scalar(QStringLiteral("SELECT group_concat(Number || MaterialMoney || GetMoney || SendDate, ';') FROM AAAAADL"))
                      .toString()
                      .toUtf8());
        return h.result();
    }
    // Each test gets its own fixture and with it its own server, so the ids expected below start
    // at 1.
    testkit::TestServer server;
};

} // namespace

TEST_F(ServiceRecordsTest, ComplaintsAndProblemsAreStoredListedPerKindChangedAndDeleted)
{
    RawClient c(server.port());
    c.openSet(server.accountSet());
    QVariantList a = record(QStringLiteral("C"));
    // Bill 501 is named as the source, so the listing can be checked for its number, SMFW-1.
    a[args::SaveServiceRecord::ServerBillID] = 501;
    // Both kinds lie in one table and share one run of ids: the complaint gets 1 and the product
    // problem 2. The checks with a wrong kind depend on this.
    EXPECT_EQ(c.result(disp::SaveServiceRecord, a), 1);
    EXPECT_EQ(c.result(disp::SaveServiceRecord, record(QStringLiteral("B"))), 2);

    // The query answers 0, and the rows are then fetched separately. Of the two records only the
    // complaint may appear.
    ASSERT_EQ(c.result(disp::QueryServiceRecords, {kAdmin, kCompany, QStringLiteral("C"), -9}), 0);
    wire::PacketData d = c.fetch(QStringLiteral("QueryProvider"));
    ASSERT_EQ(d.rowCount, 1);
    EXPECT_EQ(cellOf(d, 0, "IndexID").toInt(), 1);
    EXPECT_EQ(cellOf(d, 0, "CodeName").toString(), QStringLiteral("TS-1"));
    // The record was saved with ids only. The bill number, the client's name, contact and address,
    // and the names of the goods and the staff member are joined in from their own tables.
    EXPECT_EQ(cellOf(d, 0, "ServerBillNumber").toString(), QStringLiteral("SMFW-1"));
    EXPECT_EQ(cellOf(d, 0, "ClientName").toString(), QStringLiteral("甲公司"));
    EXPECT_EQ(cellOf(d, 0, "CLinkMan").toString(), QStringLiteral("张三"));
    EXPECT_EQ(cellOf(d, 0, "CAddress").toString(), QStringLiteral("北京"));
    EXPECT_EQ(cellOf(d, 0, "WareName").toString(), QStringLiteral("打印机"));
    EXPECT_EQ(cellOf(d, 0, "WWareType").toString(), QStringLiteral("LX-1"));
    EXPECT_DOUBLE_EQ(cellOf(d, 0, "WareQty").toDouble(), 2.5);
    EXPECT_EQ(cellOf(d, 0, "WareSerial").toString(), QStringLiteral("SN'1"));
    EXPECT_EQ(cellOf(d, 0, "ServiceName").toString(), QStringLiteral("王五"));
    // The recording operator is the session's, not the one the call names.
    EXPECT_EQ(cellOf(d, 0, "OperationName").toString(),
              server.scalar(QStringLiteral("SELECT LongName FROM AAAAADG WHERE SelfID = '00000'")).toString());
    EXPECT_EQ(cellOf(d, 0, "AnswerTime").toString(), QStringLiteral("2024-05-01 09:30:00"));
    // A complaint that is not finished has an empty finish time, and it must come back empty and
    // not as some default date.
    EXPECT_EQ(cellOf(d, 0, "OverTime").toString(), QString());

    // A change answers the record's id; a change naming the other kind's record is refused.
    a = record(QStringLiteral("C"), 2, 1);
    // Only the finish time differs from the first save. The value is then read from the table
    // directly, so the check does not depend on the listing.
    a[args::SaveServiceRecord::OverTime] = QStringLiteral("2024-05-02 10:00:00");
    EXPECT_EQ(c.result(disp::SaveServiceRecord, a), 1);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT OverTime FROM tv_service_record WHERE IndexID = 1")).toString(),
              QStringLiteral("2024-05-02 10:00:00"));
    // Id 2 exists but is a product problem, so a change sent as a complaint must not find it.
    EXPECT_EQ(c.result(disp::SaveServiceRecord, record(QStringLiteral("C"), 2, 2)), -1);

    ASSERT_EQ(c.result(disp::QueryServiceRecords, {kAdmin, kCompany, QStringLiteral("B"), -9}), 0);
    d = c.fetch(QStringLiteral("QueryProvider"));
    ASSERT_EQ(d.rowCount, 1);
    EXPECT_EQ(cellOf(d, 0, "IndexID").toInt(), 2);

    // Deleting needs the record's own kind.
    EXPECT_EQ(c.result(disp::DeleteServiceRecord, {kAdmin, kCompany, QStringLiteral("C"), 2, -9}), -1);
    EXPECT_EQ(c.result(disp::DeleteServiceRecord, {kAdmin, kCompany, QStringLiteral("B"), 2, -9}), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_service_record")).toInt(), 1);
    // An unknown kind answers -1 and not an empty list.
    EXPECT_EQ(c.result(disp::QueryServiceRecords, {kAdmin, kCompany, QStringLiteral("X"), -9}), -1);
}

TEST_F(ServiceRecordsTest, RepairRecordsKeepTheirFeesTypesAndOneNumberEach)
{
    RawClient c(server.port());
    c.openSet(server.accountSet());
    EXPECT_EQ(c.result(disp::SaveAfterSaleRecord, repair()), 1);
    // Kind S goes through the same query method as the other two kinds, but its records lie in
    // AAAAADL.
    ASSERT_EQ(c.result(disp::QueryServiceRecords, {kAdmin, kCompany, QStringLiteral("S"), -9}), 0);
    wire::PacketData d = c.fetch(QStringLiteral("QueryProvider"));
    ASSERT_EQ(d.rowCount, 1);
    EXPECT_EQ(cellOf(d, 0, "Number").toString(), QStringLiteral("WX000001"));
    EXPECT_EQ(cellOf(d, 0, "SenderName").toString(), QStringLiteral("甲公司"));
    EXPECT_EQ(cellOf(d, 0, "RepairerName").toString(), QStringLiteral("王五"));
    EXPECT_EQ(cellOf(d, 0, "WareName").toString(), QStringLiteral("打印机"));
    EXPECT_DOUBLE_EQ(cellOf(d, 0, "MaterialMoney").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(cellOf(d, 0, "ManuallyMoney").toDouble(), 3.0);
    EXPECT_DOUBLE_EQ(cellOf(d, 0, "SumTo").toDouble(), 15.5);
    // The amount received keeps its cents.
    EXPECT_DOUBLE_EQ(cellOf(d, 0, "GetMoney").toDouble(), 12.5);
    // The column must be declared as boolean in the packet. A text or number that merely converts
    // to true would pass the value check alone.
    EXPECT_EQ(typeOf(d, "ServiceType1"), wire::FieldType::Boolean);
    EXPECT_EQ(cellOf(d, 0, "ServiceType1").toBool(), true);
    EXPECT_EQ(cellOf(d, 0, "ServiceType2").toBool(), false);
    // The dates of a repair have no time part and come back as they were sent.
    EXPECT_EQ(cellOf(d, 0, "SendDate").toString(), QStringLiteral("2024-05-02"));

    // A number another record holds is refused; the record's own number stays its own.
    EXPECT_EQ(c.result(disp::SaveAfterSaleRecord, repair()), -4);
    // The id is 2 although an attempt was refused in between, so the refusal used up no id.
    EXPECT_EQ(c.result(disp::SaveAfterSaleRecord, repair(1, 0, QStringLiteral("WX000002"))), 2);
    // A change that keeps its number must not collide with itself. Giving record 1 the number of
    // record 2, as on the next line, is a collision and answers -4.
    EXPECT_EQ(c.result(disp::SaveAfterSaleRecord, repair(2, 1)), 1);
    EXPECT_EQ(c.result(disp::SaveAfterSaleRecord, repair(2, 1, QStringLiteral("WX000002"))), -4);
    EXPECT_EQ(c.result(disp::DeleteServiceRecord, {kAdmin, kCompany, QStringLiteral("S"), 2, -9}), 0);
    // The record is gone after the first delete, so the same call now answers -1.
    EXPECT_EQ(c.result(disp::DeleteServiceRecord, {kAdmin, kCompany, QStringLiteral("S"), 2, -9}), -1);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAADL")).toInt(), 1);
}

TEST_F(ServiceRecordsTest, EveryRefusalLeavesTheTablesAsTheyWere)
{
    RawClient c(server.port());
    c.openSet(server.accountSet());
    // One complaint and one repair record, each with id 1, exist before the fingerprint is taken.
    // Several cases need them: the change under the wrong kind, the taken number and the delete
    // for another company.
    ASSERT_EQ(c.result(disp::SaveServiceRecord, record(QStringLiteral("C"))), 1);
    ASSERT_EQ(c.result(disp::SaveAfterSaleRecord, repair()), 1);
    const QByteArray before = tablesHash();
    namespace R = args::SaveServiceRecord;
    namespace S = args::SaveAfterSaleRecord;
    // One refused call with the label printed on failure, the method, its arguments and the
    // expected answer.
    struct Case
    {
        const char* what;
        int disp;
        QVariantList args;
        int expect;
    };
    // Starts from an acceptable record and replaces one position, so the refusal can only come
    // from that value.
    auto rec = [](int pos, const QVariant& v, const QString& kind = QStringLiteral("C")) {
        QVariantList a = record(kind);
        a[pos] = v;
        return a;
    };
    // Uses a number that no record holds. With the default WX000001 each case would be refused as
    // a duplicate, and the value under test would not be what was checked.
    auto rep = [](int pos, const QVariant& v) {
        QVariantList a = repair(1, 0, QStringLiteral("WX000009"));
        a[pos] = v;
        return a;
    };
    // 257 characters, one more than the 256 that the case labels give as the limit.
    const QString longMemo(257, QLatin1Char('m'));
    // Some values look right until they are checked fully: month 13, 30 February, and a client id
    // with quotes that must be compared as a plain text. Others exist but do not fit, such as
    // bills 502 and 503. Only the taken repair number answers -4.
    const std::vector<Case> cases{
        {"kind S through the complaint save", disp::SaveServiceRecord, rec(R::Kind, QStringLiteral("S")), -1},
        {"unknown kind", disp::SaveServiceRecord, rec(R::Kind, QStringLiteral("Z")), -1},
        {"mode 3", disp::SaveServiceRecord, rec(R::Mode, 3), -1},
        {"change of an unknown id", disp::SaveServiceRecord, record(QStringLiteral("C"), 2, 99), -1},
        {"change naming the C record as B", disp::SaveServiceRecord, record(QStringLiteral("B"), 2, 1), -1},
        {"unknown client", disp::SaveServiceRecord, rec(R::ClientID, QStringLiteral("B1' OR '1'='1")), -1},
        {"unknown ware", disp::SaveServiceRecord, rec(R::WareID, QStringLiteral("P9")), -1},
        {"unknown staff", disp::SaveServiceRecord, rec(R::ServiceRenID, QStringLiteral("00077")), -1},
        {"source bill a draft", disp::SaveServiceRecord, rec(R::ServerBillID, 502), -1},
        {"source bill a sale bill", disp::SaveServiceRecord, rec(R::ServerBillID, 503), -1},
        {"source bill unknown", disp::SaveServiceRecord, rec(R::ServerBillID, 999), -1},
        {"malformed start time", disp::SaveServiceRecord, rec(R::AnswerTime, QStringLiteral("2024-13-01 09:00")), -1},
        {"malformed finish time", disp::SaveServiceRecord, rec(R::OverTime, QStringLiteral("gestern")), -1},
        {"no record time", disp::SaveServiceRecord, rec(R::RecordTime, QString()), -1},
        {"memo over 256", disp::SaveServiceRecord, rec(R::Memo, longMemo), -1},
        {"problem over 256", disp::SaveServiceRecord, rec(R::Trouble, longMemo), -1},
        {"code over 40", disp::SaveServiceRecord, rec(R::CodeName, QString(41, QLatin1Char('c'))), -1},
        {"quantity not a number", disp::SaveServiceRecord, rec(R::WareQty, QStringLiteral("zwei")), -1},
        {"repair mode 0", disp::SaveAfterSaleRecord, rep(S::Mode, 0), -1},
        {"repair change of an unknown id", disp::SaveAfterSaleRecord, repair(2, 99, QStringLiteral("WX000009")), -1},
        {"repair taken number", disp::SaveAfterSaleRecord, rep(S::Number, QStringLiteral("WX000001")), -4},
        {"repair unknown sender", disp::SaveAfterSaleRecord, rep(S::SenderID, QStringLiteral("B9")), -1},
        {"repair unknown owner", disp::SaveAfterSaleRecord, rep(S::OwnerID, QStringLiteral("B9")), -1},
        {"repair unknown ware", disp::SaveAfterSaleRecord, rep(S::WareID, QStringLiteral("P9")), -1},
        {"repair unknown receiver", disp::SaveAfterSaleRecord, rep(S::ReceiverID, QStringLiteral("00077")), -1},
        {"repair malformed date", disp::SaveAfterSaleRecord, rep(S::SendDate, QStringLiteral("2024-02-30")), -1},
        {"repair number over 40", disp::SaveAfterSaleRecord, rep(S::Number, QString(41, QLatin1Char('9'))), -1},
        {"repair memo over 256", disp::SaveAfterSaleRecord, rep(S::Memo1, longMemo), -1},
        {"repair fee not a number", disp::SaveAfterSaleRecord, rep(S::MaterialMoney, QStringLiteral("12,5x")), -1},
        {"delete unknown kind", disp::DeleteServiceRecord, {kAdmin, kCompany, QStringLiteral("Q"), 1, -9}, -1},
        {"delete unknown id", disp::DeleteServiceRecord, {kAdmin, kCompany, QStringLiteral("C"), 42, -9}, -1},
        {"delete of another company", disp::DeleteServiceRecord, {kAdmin, QStringLiteral("00002"), QStringLiteral("C"), 1, -9}, -1},
    };
    // The comparison after each call ties a changed table to the case that caused it, and EXPECT
    // lets the other cases still run.
    for (const Case& k : cases) {
        EXPECT_EQ(c.result(k.disp, k.args), k.expect) << k.what;
        EXPECT_EQ(tablesHash(), before) << k.what;
    }
    // A wrong count of arguments is a fault.
    EXPECT_EQ(c.result(disp::SaveServiceRecord, {kAdmin, kCompany, 1, -9}), std::numeric_limits<int>::min());
    EXPECT_EQ(c.result(disp::QueryServiceRecords, {kAdmin, kCompany, -9}), std::numeric_limits<int>::min());
    EXPECT_EQ(tablesHash(), before);
}

TEST_F(ServiceRecordsTest, EachKindNeedsTheViewRightOfItsMenu)
{
    // checkSet and login are used here so that the session belongs to person 00001, who has no
    // rights yet.
    RawClient c(server.port());
    c.checkSet(server.accountSet());
    ASSERT_EQ(c.login(QStringLiteral("00001"), QString()), 0);
    const QString me = QStringLiteral("00001");
    QVariantList a = record(QStringLiteral("C"));
    // Position 0 is the operator. It must name the person logged in, so that the missing right is
    // what the call is refused for.
    a[0] = me;
    EXPECT_EQ(c.result(disp::SaveServiceRecord, a), disp::kNoRight);
    EXPECT_EQ(c.result(disp::QueryServiceRecords, {me, kCompany, QStringLiteral("C"), -9}), disp::kNoRight);
    QVariantList s = repair();
    s[0] = me;
    EXPECT_EQ(c.result(disp::SaveAfterSaleRecord, s), disp::kNoRight);
    // The complaint list's right (465) opens complaints, not product problems.
    QString limit(470 * 7, QLatin1Char('0'));
    limit[465 * 7] = QLatin1Char('1');
    server.sql(QStringLiteral("UPDATE AAAAACV SET \"LIMIT\" = '%1' WHERE PersonID = '00001'").arg(limit));
    // The list that was refused before is now accepted in the same session, without a new login.
    // Its id is 1, so the refused attempt had stored nothing.
    EXPECT_EQ(c.result(disp::SaveServiceRecord, a), 1);
    EXPECT_EQ(c.result(disp::QueryServiceRecords, {me, kCompany, QStringLiteral("C"), -9}), 0);
    EXPECT_EQ(c.result(disp::QueryServiceRecords, {me, kCompany, QStringLiteral("B"), -9}), disp::kNoRight);
    // Record 1 is a complaint, and with the right in place a wrong kind would answer -1. The
    // answer here is the missing right, so that is checked before the record is looked up.
    EXPECT_EQ(c.result(disp::DeleteServiceRecord, {me, kCompany, QStringLiteral("B"), 1, -9}), disp::kNoRight);
    // Repair records have a menu of their own, so the right to complaints does not open them
    // either.
    EXPECT_EQ(c.result(disp::SaveAfterSaleRecord, s), disp::kNoRight);
}
