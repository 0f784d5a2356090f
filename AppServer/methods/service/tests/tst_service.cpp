// Customer contact on a real server: call records stored, listed newest first with their names
// and counted per client and per day; the caller-ID options one row per company; blacklist
// entries added, changed and removed; internal messages popping up for their recipient only; and
// SMS through a scripted GSM modem on a pseudo-terminal (answers in order, a silent modem, numbers
// that must never reach it). Every refusal leaves the tables as they were.
#include "PtyPair.h"
#include "RawClient.h"
#include "ServerConfig.h"
#include "TestServer.h"
#include <QCryptographicHash>
#include <atomic>
#include <mutex>
#include <gtest/gtest.h>
#include <thread>

using testkit::RawClient;
using testkit::cellOf;

namespace {

// The operator and company that most calls pass as their first two values. The row of person 00000
// in AAAAADG is not among the inserts of SetUp, so tests that need its name read it from the
// table.
const QString kAdmin = QStringLiteral("00000");
const QString kCompany = QStringLiteral("00001");

int rowCount(const wire::PacketData& d) { return d.rowCount; }

class ServiceTest : public ::testing::Test
{
protected:
    // Each row is here for a case: 00001 is live with an empty LIMIT, which the rights test fills
    // later; 00002 and B9 are marked deleted, so they exist and must still be refused; B1 is a
    // client of type 1 and C1 one of type 2, each in its own table, so either id paired with the
    // other type must not be found.
    void SetUp() override
    {
        server.sql(QStringLiteral(
            "INSERT INTO AAAAADG (SelfID, ParentID, NodeIndex, CodeName, LongName) VALUES ('00001', '00000', 1, 'W5', '王五');"
            "INSERT INTO AAAAADG (SelfID, ParentID, NodeIndex, CodeName, LongName, Deleted) VALUES ('00002', '00000', 2, 'X', '离职', 1);"
            "INSERT INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('00001', '');"
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName, Telephone) VALUES ('B1', '00000', '甲公司', '010-5551234');"
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName, Deleted) VALUES ('B9', '00000', '已删', 1);"
            "INSERT INTO AAAAACG (SelfID, ParentID, LongName, MovePhone) VALUES ('C1', '00000', '乙潜在', '13900000000');"));
    }
    // A call record: mode, id, time, number, client, client type.
    int saveCall(RawClient& c, const QString& mode, qint64 id, const QString& time, const QString& number,
                 const QString& client, int type, const QString& remark = QString())
    {
        // The closing -9 fills the result slot. None of the numbers the tests expect is -9, so a
        // slot that came back untouched would not pass for an answer. The line, contact name and
        // subject are fixed, because no test varies them.
        return c.result(disp::SaveIncomingCall, {kAdmin, kCompany, mode, id, time, number, QStringLiteral("线路1"), client,
                                                 QStringLiteral("张三"), QStringLiteral("客户询价"), remark, QString(), type, -9});
    }
    // A fingerprint of the tables, taken before a refused call and compared after it. For four
    // tables it covers the ids, the companies and the row count, so an added or removed row shows
    // up. quote() writes NULL as a word, so a row with a NULL company still leaves its mark in the
    // list.
    QByteArray tablesHash()
    {
        QCryptographicHash h(QCryptographicHash::Sha256);
        for (const char* t : {"AAAAACO", "AAAAABR", "AAAACGE", "tv_incoming_config"})
            h.addData(server.scalar(QStringLiteral("SELECT group_concat(quote(IndexID) || '|' || quote(CompanyID), ';') FROM %1")
                                        .arg(QLatin1String(t)))
                          .toString()
                          .toUtf8()
                      + server.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))).toByteArray());
        // Ids and counts would miss a change made inside an existing row, so the text of the call
        // records and of the blacklist remarks goes into the hash as well.
        h.addData(server.scalar(QStringLiteral("SELECT group_concat(Remark || DateTimes || ClientID, ';') FROM AAAAACO")).toString().toUtf8());
        h.addData(server.scalar(QStringLiteral("SELECT group_concat(Remark, ';') FROM AAAAABR")).toString().toUtf8());
        return h.result();
    }

    // gtest builds a new fixture object for each test, so each has its own server. The tests count
    // on this when they expect the first stored ids to be 1, 2 and so on.
    testkit::TestServer server;
};

} // namespace

TEST_F(ServiceTest, CallsAreStoredListedNewestFirstAndCounted)
{
    // In these tests openSet leaves the client acting as the administrator; tests for another
    // person use checkSet and then login instead.
    RawClient c(server.port());
    c.openSet(server.accountSet());
    // Adding answers the id of the new record, which is why the four answers run from 1 to 4. The
    // later steps name records by these ids.
    EXPECT_EQ(saveCall(c, "A", 0, "2024-03-01 09:00:00", "010-5551234", "B1", 1), 1);
    // A time without seconds is accepted too, and so is the form with a T between date and time on
    // the next call.
    EXPECT_EQ(saveCall(c, "A", 0, "2024-03-01 10:30", "13900000000", "C1", 2), 2);
    // Type 0 is a caller without a client. The id given with it must be dropped, not looked up,
    // and the quote in the number must survive storing as plain data.
    EXPECT_EQ(saveCall(c, "A", 0, "2024-03-02T08:00:00", "0755'1", "ignored", 0), 3);
    EXPECT_EQ(saveCall(c, "A", 0, "2024-03-03 08:00:00", "010-5551234", "B1", 1), 4);
    // A change keeps the line and shows the saved time.
    EXPECT_EQ(saveCall(c, "M", 1, "2024-03-01 09:05:00", "010-5551234", "B1", 1, QStringLiteral("回电")), 0);

    // The period takes in its start and stops before its end. Calls 1 and 2 of 1 March and call 3
    // of 2 March fall inside; call 4, at 08:00 on 3 March, does not.
    ASSERT_EQ(c.result(disp::QueryIncomingCalls, {kAdmin, kCompany, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-03"), -9}), 0);
    // A query answers only a status; its rows are collected by a fetch afterwards. The order
    // matters, since the next query uses the same provider name.
    wire::PacketData d = c.fetch(QStringLiteral("QueryProvider"));
    ASSERT_EQ(rowCount(d), 3); // the end is not included
    // Newest first gives call 3 (2 March, 08:00), then call 2 (1 March, 10:30), then call 1, whose
    // time the change moved from 09:00 to 09:05.
    EXPECT_EQ(cellOf(d, 0, "TelePhone").toString(), QStringLiteral("0755'1"));
    EXPECT_EQ(cellOf(d, 0, "ClientID").toString(), QString()); // an unknown caller names no client
    // The name is looked up in the table of the client's type: C1 with type 2 in one, B1 with type
    // 1 in the other.
    EXPECT_EQ(cellOf(d, 1, "ClientName").toString(), QStringLiteral("乙潜在"));
    EXPECT_EQ(cellOf(d, 2, "ClientName").toString(), QStringLiteral("甲公司"));
    EXPECT_EQ(cellOf(d, 2, "DateTimes").toString(), QStringLiteral("2024-03-01 09:05:00"));
    EXPECT_EQ(cellOf(d, 2, "Line").toString(), QStringLiteral("线路1"));
    EXPECT_EQ(cellOf(d, 2, "Remark").toString(), QStringLiteral("回电"));
    EXPECT_EQ(cellOf(d, 2, "PersonName").toString(), server.scalar(QStringLiteral("SELECT LongName FROM AAAAADG WHERE SelfID = '00000'")).toString());

    // Kind C groups by client. The end is now 4 March, so all four calls count: B1 has calls 1 and
    // 4, C1 has call 2 and the unknown caller has call 3. That makes three rows, with B1 and its
    // count of 2 expected first.
    ASSERT_EQ(c.result(disp::QueryIncomingCallStat, {kAdmin, kCompany, QStringLiteral("C"), QStringLiteral("2024-03-01"), QStringLiteral("2024-03-04"), -9}), 0);
    d = c.fetch(QStringLiteral("QueryProvider"));
    ASSERT_EQ(rowCount(d), 3);
    EXPECT_EQ(cellOf(d, 0, "ClientName").toString(), QStringLiteral("甲公司"));
    EXPECT_EQ(cellOf(d, 0, "ClientType").toString(), QStringLiteral("正式客户"));
    EXPECT_EQ(cellOf(d, 0, "IncomingCount").toInt(), 2);
    // Kind D groups the same four calls by day: two on 1 March, one on 2 March and one on 3 March,
    // so three rows again. The day comes back without a time.
    ASSERT_EQ(c.result(disp::QueryIncomingCallStat, {kAdmin, kCompany, QStringLiteral("D"), QStringLiteral("2024-03-01"), QStringLiteral("2024-03-04"), -9}), 0);
    d = c.fetch(QStringLiteral("QueryProvider"));
    ASSERT_EQ(rowCount(d), 3);
    EXPECT_EQ(cellOf(d, 0, "DateTimes").toString(), QStringLiteral("2024-03-01"));
    EXPECT_EQ(cellOf(d, 0, "IncomingCount").toInt(), 2);

    // Deleting needs only the mode and the id, so the other values may be empty. It answers 0, as
    // a change does, and leaves three of the four records.
    EXPECT_EQ(saveCall(c, "D", 3, QString(), QString(), QString(), 0), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAACO")).toInt(), 3);
}

TEST_F(ServiceTest, OptionsAreOneRowPerCompanyAndTheBlacklistKeepsEachClientOnce)
{
    RawClient c(server.port());
    c.openSet(server.accountSet());
    // A company that has not saved options yet gets -1 and not an empty row set.
    EXPECT_EQ(c.result(disp::QueryIncomingConfig, {kAdmin, kCompany, -9}), -1);
    // Id 0 stands for the company's own row. The first save creates it; the second, also with id
    // 0, must overwrite it, which the single row with id 1 proves further down.
    EXPECT_EQ(c.result(disp::SaveIncomingConfig, {kAdmin, kCompany, 0, 0, 1, 1, QString(), -9}), 0);
    EXPECT_EQ(c.result(disp::SaveIncomingConfig, {kAdmin, kCompany, 0, 5, 0, 1, QString(), -9}), 0);
    ASSERT_EQ(c.result(disp::QueryIncomingConfig, {kAdmin, kCompany, -9}), 0);
    wire::PacketData d = c.fetch(QStringLiteral("QueryProvider"));
    ASSERT_EQ(rowCount(d), 1);
    EXPECT_EQ(cellOf(d, 0, "IncomingConfigID").toInt(), 1);
    // These two values are the ones the second save gave, so the overwrite reached the columns and
    // did not merely avoid a second row.
    EXPECT_EQ(cellOf(d, 0, "AutoRecord").toInt(), 0);
    EXPECT_EQ(cellOf(d, 0, "AAAAABR").toInt(), 1);
    // Company 00002 has saved nothing, so the row of company 00001 must not be shown to it.
    EXPECT_EQ(c.result(disp::QueryIncomingConfig, {kAdmin, QStringLiteral("00002"), -9}), -1);

    // Here the id comes before the mode, the other way round from a call record. The mode and
    // client are read as Latin-1, which is enough for the plain ASCII ids used here.
    const auto save = [&](qint64 id, const char* mode, int type, const char* client, const QString& remark) {
        return c.result(disp::SaveBlackList, {kAdmin, kCompany, id, QString::fromLatin1(mode), type, QString::fromLatin1(client), remark, -9});
    };
    // Adding a blacklist entry answers 0 and not the new id. The entries still number from 1, and
    // the change and the delete below rely on that.
    EXPECT_EQ(save(0, "A", 1, "B1", QStringLiteral("骚扰")), 0);
    EXPECT_EQ(save(0, "A", 2, "C1", QString()), 0);
    // The same client of the same type a second time answers -4, which sets a duplicate apart from
    // the -1 of other refusals.
    EXPECT_EQ(save(0, "A", 1, "B1", QString()), -4);
    // A change takes only the remark. Type 0 and the empty client would be refused when adding,
    // yet entry 2 must keep its type and client, as the rows read below show.
    EXPECT_EQ(save(2, "M", 0, "", QStringLiteral("推销")), 0);
    ASSERT_EQ(c.result(disp::QueryBlackList, {kAdmin, kCompany, -9}), 0);
    d = c.fetch(QStringLiteral("QueryProvider"));
    ASSERT_EQ(rowCount(d), 2);
    EXPECT_EQ(cellOf(d, 0, "TypeName").toString(), QStringLiteral("正式客户"));
    EXPECT_EQ(cellOf(d, 0, "ClientName").toString(), QStringLiteral("甲公司"));
    EXPECT_EQ(cellOf(d, 1, "TypeName").toString(), QStringLiteral("分类客户"));
    EXPECT_EQ(cellOf(d, 1, "ClientName").toString(), QStringLiteral("乙潜在"));
    EXPECT_EQ(cellOf(d, 1, "Remark").toString(), QStringLiteral("推销"));
    // Entry 1 is removed by its id alone, so one of the two entries remains.
    EXPECT_EQ(save(1, "D", 0, "", QString()), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABR")).toInt(), 1);
}

// Every refusal: the answer, and the tables as they were.
TEST_F(ServiceTest, RefusalsChangeNothing)
{
    RawClient c(server.port());
    c.openSet(server.accountSet());
    // One call record and one blacklist entry exist before the fingerprint is taken. They give the
    // duplicate case something to collide with and give a wrong change or delete something to
    // damage.
    ASSERT_EQ(saveCall(c, "A", 0, "2024-03-01 09:00:00", "1", "B1", 1), 1);
    ASSERT_EQ(c.result(disp::SaveBlackList, {kAdmin, kCompany, 0, QStringLiteral("A"), 1, QStringLiteral("B1"), QString(), -9}), 0);
    const QByteArray before = tablesHash();
    const QString longText(501, QLatin1Char('x'));
    // A message call has 20 values: nine leading ones, ten texts and the result slot. Position 2
    // is the sender, 3 the recipient and 4 the time. Positions 9 to 13 are the labels and 14 to 18
    // the texts, so position 14 is TEXT_1. This list is acceptable as it stands.
    QVariantList message{kAdmin, kCompany, kAdmin, QStringLiteral("00001"), QStringLiteral("2024-03-01 08:00:00"), 0, QString(), 0, 0};
    for (int i = 0; i < 10; ++i)
        message << QString();
    message << -9;
    // Copies the acceptable message and replaces one position, so that a refusal can only come
    // from that value. The base list itself stays unchanged for the next case.
    const auto messageWith = [&](int at, const QVariant& v) {
        QVariantList m = message;
        m[at] = v;
        return m;
    };
    // One call that must be refused: what is printed when it fails, the method number, its
    // arguments and the expected answer.
    struct Refusal
    {
        const char* what;
        int disp;
        QVariantList args;
        int expect;
    };
    // Hands the list back as it got it. Calling it turns the braces into a QVariantList before
    // they enter the table row.
    const auto call = [&](QVariantList head) { return head; };
    // The cases lean on the rows of SetUp: B1 exists, but not as type 2; B9 and person 00002
    // exist, but are deleted; 30 February has the right shape and is no date. Ids 77, 99 and 9
    // belong to no row. Only the repeated blacklist client answers -4.
    const Refusal cases[] = {
        {"call: bad mode", disp::SaveIncomingCall, call({kAdmin, kCompany, "X", 0, "2024-03-01", "1", "", "", "", "", "", "", 0, -9}), -1},
        {"call: bad type", disp::SaveIncomingCall, call({kAdmin, kCompany, "A", 0, "2024-03-01", "1", "", "B1", "", "", "", "", 3, -9}), -1},
        {"call: client not in its type's table", disp::SaveIncomingCall,
         call({kAdmin, kCompany, "A", 0, "2024-03-01", "1", "", "B1", "", "", "", "", 2, -9}), -1},
        {"call: deleted client", disp::SaveIncomingCall, call({kAdmin, kCompany, "A", 0, "2024-03-01", "1", "", "B9", "", "", "", "", 1, -9}), -1},
        {"call: malformed time", disp::SaveIncomingCall, call({kAdmin, kCompany, "A", 0, "2024-02-30 10:00", "1", "", "", "", "", "", "", 0, -9}), -1},
        {"call: overlong remark", disp::SaveIncomingCall, call({kAdmin, kCompany, "A", 0, "2024-03-01", "1", "", "", "", "", longText, "", 0, -9}), -1},
        {"call: unknown id", disp::SaveIncomingCall, call({kAdmin, kCompany, "M", 99, "2024-03-01", "1", "", "", "", "", "", "", 0, -9}), -1},
        {"call: delete unknown id", disp::SaveIncomingCall, call({kAdmin, kCompany, "D", 99, "", "", "", "", "", "", "", "", 0, -9}), -1},
        {"calls: malformed period", disp::QueryIncomingCalls, {kAdmin, kCompany, QStringLiteral("yesterday"), QStringLiteral("2024-03-02"), -9}, -1},
        {"stat: bad kind", disp::QueryIncomingCallStat, {kAdmin, kCompany, QStringLiteral("X"), QStringLiteral("2024-03-01"), QStringLiteral("2024-03-02"), -9}, -1},
        {"options: another company's row", disp::SaveIncomingConfig, {kAdmin, kCompany, 77, 1, 0, 0, QString(), -9}, -1},
        {"blacklist: bad mode", disp::SaveBlackList, {kAdmin, kCompany, 0, QStringLiteral("Q"), 1, QStringLiteral("B1"), QString(), -9}, -1},
        {"blacklist: bad type", disp::SaveBlackList, {kAdmin, kCompany, 0, QStringLiteral("A"), 0, QStringLiteral("B1"), QString(), -9}, -1},
        {"blacklist: absent client", disp::SaveBlackList, {kAdmin, kCompany, 0, QStringLiteral("A"), 2, QStringLiteral("B1"), QString(), -9}, -1},
        {"blacklist: twice", disp::SaveBlackList, {kAdmin, kCompany, 0, QStringLiteral("A"), 1, QStringLiteral("B1"), QString(), -9}, -4},
        {"blacklist: unknown id", disp::SaveBlackList, {kAdmin, kCompany, 9, QStringLiteral("M"), 0, QString(), QString(), -9}, -1},
        {"blacklist: overlong remark", disp::SaveBlackList, {kAdmin, kCompany, 1, QStringLiteral("M"), 0, QString(), longText, -9}, -1},
        {"message: deleted recipient", disp::SendInternalMessage, messageWith(3, QStringLiteral("00002")), -1},
        {"message: unknown recipient", disp::SendInternalMessage, messageWith(3, QStringLiteral("77777")), -1},
        {"message: another sender", disp::SendInternalMessage, messageWith(2, QStringLiteral("00001")), -1},
        {"message: malformed time", disp::SendInternalMessage, messageWith(4, QStringLiteral("soon")), -1},
        {"message: overlong text", disp::SendInternalMessage, messageWith(14, QString(2001, QLatin1Char('y'))), -1},
    };
    // The tables are compared after each call and not once at the end, so a failure names the case
    // that caused the change. EXPECT lets the remaining cases run after a failure.
    for (const Refusal& r : cases) {
        EXPECT_EQ(c.result(r.disp, r.args), r.expect) << r.what;
        EXPECT_EQ(tablesHash(), before) << r.what;
    }
    // A wrong count or kind of argument is a fault.
    EXPECT_EQ(c.result(disp::SaveBlackList, {kAdmin, kCompany, 0, -9}), std::numeric_limits<int>::min());
    // The count is right here, but the id is a text that is no number. This too is a fault and not
    // the -1 of a refused value.
    EXPECT_EQ(c.result(disp::SaveBlackList, {kAdmin, kCompany, QStringLiteral("x"), QStringLiteral("A"), 1, QStringLiteral("B1"), QString(), -9}),
              std::numeric_limits<int>::min());
    EXPECT_EQ(tablesHash(), before);
}

TEST_F(ServiceTest, WithoutTheViewRightNothingIsReadOrWritten)
{
    // Person 00001 logs in with an empty password. The calls below name this person as operator,
    // so they are refused for the missing right and not for a foreign id.
    RawClient c(server.port());
    c.checkSet(server.accountSet());
    ASSERT_EQ(c.login(QStringLiteral("00001"), QString()), 0);
    const QString me = QStringLiteral("00001");
    EXPECT_EQ(c.result(disp::QueryIncomingCalls, {me, kCompany, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-02"), -9}), disp::kNoRight);
    EXPECT_EQ(c.result(disp::QueryIncomingCallStat, {me, kCompany, QStringLiteral("C"), QStringLiteral("2024-03-01"), QStringLiteral("2024-03-02"), -9}), disp::kNoRight);
    EXPECT_EQ(c.result(disp::SaveIncomingConfig, {me, kCompany, 0, 1, 0, 0, QString(), -9}), disp::kNoRight);
    EXPECT_EQ(c.result(disp::QueryBlackList, {me, kCompany, -9}), disp::kNoRight);
    EXPECT_EQ(c.result(disp::SaveBlackList, {me, kCompany, 0, QStringLiteral("A"), 1, QStringLiteral("B1"), QString(), -9}), disp::kNoRight);
    // The blacklist's view right (module 489) opens it.
    QString limit(490 * 7, QLatin1Char('0'));
    limit[489 * 7] = QLatin1Char('1');
    server.sql(QStringLiteral("UPDATE AAAAACV SET \"LIMIT\" = '%1' WHERE PersonID = '00001'").arg(limit));
    // The session is still the one that was refused above, so the new right counts without another
    // login. The values are the same as in the refused call, and the entry is accepted as a first
    // one, so the refusal had stored nothing.
    EXPECT_EQ(c.result(disp::SaveBlackList, {me, kCompany, 0, QStringLiteral("A"), 1, QStringLiteral("B1"), QString(), -9}), 0);
}

TEST_F(ServiceTest, AnInternalMessagePopsUpForItsRecipientOnly)
{
    RawClient admin(server.port());
    admin.openSet(server.accountSet());
    // Position 5 is the bill type and position 7 the bill id; they come back below as 112 and 42.
    // Position 10 is the second label and position 14 the first text.
    QVariantList m{kAdmin, kCompany, kAdmin, QStringLiteral("00001"), QStringLiteral("2024-03-01 08:00:00"), 112, QString(), 42, 0,
                   QStringLiteral("消息内容"), QStringLiteral("门店"), QString(), QString(), QString(),
                   QStringLiteral("第一行\r\n第二行"), QStringLiteral("总店"), QString(), QString(), QString(), -9};
    // Sending answers the id of the stored message. Only the text at position 14 differs between
    // the two.
    EXPECT_EQ(admin.result(disp::SendInternalMessage, m), 1);
    m[14] = QStringLiteral("second");
    EXPECT_EQ(admin.result(disp::SendInternalMessage, m), 2);
    // The administrator asking for another person's messages gets none.
    EXPECT_EQ(admin.result(disp::QueryPopupMessage, {kAdmin, kCompany, QStringLiteral("00001"), -1}), -1);

    RawClient w(server.port());
    w.checkSet(server.accountSet());
    ASSERT_EQ(w.login(QStringLiteral("00001"), QString()), 0);
    // The answer is 2, matching the two messages stored, while the packet holds a single row: the
    // one sent first, with id 1.
    ASSERT_EQ(w.result(disp::QueryPopupMessage, {QStringLiteral("00001"), kCompany, QStringLiteral("00001"), -1}), 2);
    const wire::PacketData d = w.fetch(QStringLiteral("QueryProvider"));
    ASSERT_EQ(rowCount(d), 1);
    EXPECT_EQ(cellOf(d, 0, "IndexID").toInt(), 1);
    EXPECT_EQ(cellOf(d, 0, "BillType").toInt(), 112);
    EXPECT_EQ(cellOf(d, 0, "BillID").toInt(), 42);
    EXPECT_EQ(cellOf(d, 0, "SoPersonName").toString(),
              server.scalar(QStringLiteral("SELECT LongName FROM AAAAADG WHERE SelfID = '00000'")).toString());
    // The line break must arrive as the same two characters, CR and LF, that were sent.
    EXPECT_EQ(cellOf(d, 0, "TEXT_1").toString(), QStringLiteral("第一行\r\n第二行"));
    EXPECT_EQ(cellOf(d, 0, "Label_2").toString(), QStringLiteral("门店"));
    // The rule holds in the other direction as well: an ordinary person cannot ask for the
    // administrator's messages.
    EXPECT_EQ(w.result(disp::QueryPopupMessage, {QStringLiteral("00001"), kCompany, kAdmin, -1}), -1);
}

namespace {

// A GSM modem on the master side of a pseudo-terminal: answers every command "OK", prompts for
// the text of each message and answers it "+CMGS" (or "ERROR" for the number it refuses, given
// in UCS2 hex). Silent: answers nothing. Everything it received is kept.
class ScriptedModem
{
public:
    // The thread starts inside the constructor, so the modem answers as soon as the object exists.
    // The terminal is held by reference and must outlive it. With an empty refused number no
    // message is turned down.
    ScriptedModem(testkit::PtyPair& pty, QByteArray refusedUcs2 = {}, bool silent = false)
        : m_pty(pty), m_refused(std::move(refusedUcs2)), m_silent(silent), m_thread([this] { run(); })
    {
    }
    // The flag must be set before the join, or run() would not end. Without the join, destroying a
    // running std::thread would terminate the program.
    ~ScriptedModem()
    {
        m_stop = true;
        m_thread.join();
    }
    // Returns a copy taken under the lock, because the modem's thread may be appending at that
    // moment.
    QByteArray received()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_got;
    }

private:
    // Collects bytes in pending and cuts off one complete command or message text at a time. Input
    // may arrive in pieces, so an unfinished piece stays in pending until the next read completes
    // it.
    void run()
    {
        QByteArray pending;
        int ref = 0;
        while (!m_stop) {
            // The read gives up after a short wait, so the loop comes back to look at the stop
            // flag even when nothing is sent.
            const QByteArray in = m_pty.read(1, 50);
            if (in.isEmpty())
                continue;
            {
                // The lock covers the append only and is not held while the modem writes its
                // answers.
                std::lock_guard<std::mutex> g(m_lock);
                m_got += in;
            }
            pending += in;
            // A silent modem still records what it was sent; it only leaves out the answers.
            if (m_silent)
                continue;
            for (;;) {
                // This test must come before the one for plain AT, since a send command also
                // starts with AT and would otherwise get OK in place of the prompt.
                if (pending.startsWith("AT+CMGS=")) {
                    const int cr = pending.indexOf('\r');
                    if (cr < 0)
                        break;
                    const QByteArray cmd = pending.left(cr);
                    pending.remove(0, cr + 1);
                    // A refused number gets ERROR and no prompt, so no text is expected after it.
                    // The comparison looks for the UCS2 hex digits of the number anywhere in the
                    // command.
                    m_pty.write(!m_refused.isEmpty() && cmd.contains(m_refused) ? QByteArrayLiteral("\r\nERROR\r\n") : QByteArrayLiteral("\r\n> "));
                } else if (pending.startsWith("AT")) {
                    const int cr = pending.indexOf('\r');
                    if (cr < 0)
                        break;
                    pending.remove(0, cr + 1);
                    m_pty.write(QByteArrayLiteral("\r\nOK\r\n"));
                } else {
                    // What does not start with AT is taken as message text, which ends with Ctrl-Z
                    // and not with CR. Text in UCS2 hex cannot be mistaken for a command, because
                    // T is no hex digit. An empty buffer also lands here, finds no Ctrl-Z and
                    // leaves the loop.
                    const int z = pending.indexOf('\x1A');
                    if (z < 0)
                        break;
                    pending.remove(0, z + 1);
                    m_pty.write("\r\n+CMGS: " + QByteArray::number(++ref) + "\r\n\r\nOK\r\n");
                }
            }
        }
    }
    testkit::PtyPair& m_pty;
    QByteArray m_refused;
    bool m_silent;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    QByteArray m_got;
    // Must stay the last member. Members are built in the order of declaration, and the thread
    // uses the flag, the lock and the buffer as soon as it starts.
    std::thread m_thread;
};

} // namespace

TEST_F(ServiceTest, TheModemSendsEachNumberAndAnswersInOrder)
{
    testkit::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    // The device and the timeout are set before the restart, and the client connects after it, so
    // its session runs on the server that has the modem.
    server.config().smsModemDevice = pty.slavePath();
    server.config().smsModemTimeoutMs = 400;
    server.stop();
    ASSERT_TRUE(server.start());
    RawClient c(server.port());
    c.openSet(server.accountSet());
    QByteArray got;
    {
        // 13900000002 in UCS2 is refused by the modem.
        ScriptedModem modem(pty, QByteArrayLiteral("00310033003900300030003000300030003000300032"));
        // Six lines go in: a good number, the refused one, a blank line, a short number, an AT
        // command and a number with a leading plus.
        const wire::Message a = c.call(disp::SendSmsListByServer,
                                       {QStringLiteral("13900000001\r\n13900000002\r\n\r\n138\r\nAT+CMGD=1\r\n+8613900000003"),
                                        QStringLiteral("您好 A"), QString()});
        ASSERT_EQ(a.kind, wire::Kind::Answer);
        EXPECT_TRUE(a.answer.ret.value_or(QVariant()).toBool());
        // One answer per line, in the same order: 1, 0, 0, 1, 0, 1. The blank line keeps its place
        // with a 0, so each answer still lines up with its number. The call as a whole is true
        // although three lines failed.
        EXPECT_EQ(a.answer.args[2].toString(), QStringLiteral("1\r\n0\r\n0\r\n1\r\n0\r\n1"));
        // This method takes its numbers separated by commas and has only one answer for them, so a
        // single refused number, as in the next call, makes it false.
        const wire::Message one = c.call(disp::SendSmsByServer, {QStringLiteral("13900000001,13900000004"), QStringLiteral("x")});
        EXPECT_TRUE(one.answer.ret.value_or(QVariant()).toBool());
        const wire::Message bad = c.call(disp::SendSmsByServer, {QStringLiteral("13900000001,13900000002"), QStringLiteral("x")});
        EXPECT_FALSE(bad.answer.ret.value_or(QVariant()).toBool());
        // A line break is no separator here, so the whole text counts as one bad number and the
        // call fails.
        const wire::Message injected = c.call(disp::SendSmsByServer, {QStringLiteral("13800000000\r\nAT+CMGD=1"), QStringLiteral("x")});
        EXPECT_FALSE(injected.answer.ret.value_or(QVariant()).toBool());
        // Copied while the modem still exists; the checks below run after it has been destroyed.
        got = modem.received();
    }
    // Text mode and the UCS2 character set are chosen by these two commands. Without the second,
    // the hex digits would be sent as ordinary characters.
    EXPECT_TRUE(got.contains("AT+CMGF=1\r"));
    EXPECT_TRUE(got.contains("AT+CSCS=\"UCS2\"\r"));
    // "您好 A" in UCS2, ended by Ctrl-Z.
    EXPECT_TRUE(got.contains("60A8597D00200041\x1A"));
    // Nothing but a plain number is dialled; an AT command in the list never reaches the modem.
    EXPECT_FALSE(got.contains("CMGD"));

    {
        // The first modem has ended its thread by now, so two threads do not read the same
        // terminal.
        ScriptedModem silent(pty, {}, true);
        RawClient other(server.port());
        other.openSet(server.accountSet());
        std::atomic<bool> done{false};
        wire::Message a;
        // The blocking call runs in its own thread and on its own client, so the two sessions do
        // not share a connection. Only EXPECT is used before the join: an ASSERT could return
        // early and destroy a thread that is still running.
        std::thread sender([&] {
            a = c.call(disp::SendSmsByServer, {QStringLiteral("13900000001"), QStringLiteral("x")});
            done = true;
        });
        // Another session is served while the modem keeps silent.
        EXPECT_EQ(other.result(disp::QueryBlackList, {kAdmin, kCompany, -9}), 0);
        // After the join the answer can be read without a lock, since the thread that wrote it has
        // ended. The call ends with false once the modem has failed to answer in time.
        sender.join();
        EXPECT_TRUE(done);
        EXPECT_FALSE(a.answer.ret.value_or(QVariant()).toBool());
    }
}

TEST_F(ServiceTest, WithoutAModemSendingFailsAtOnce)
{
    RawClient c(server.port());
    c.openSet(server.accountSet());
    // The server is used as it started, with no modem device set by the test. The call must still
    // be answered, not faulted, and the list of answers per number stays empty.
    const wire::Message a = c.call(disp::SendSmsListByServer, {QStringLiteral("13900000001"), QStringLiteral("x"), QString()});
    ASSERT_EQ(a.kind, wire::Kind::Answer);
    EXPECT_FALSE(a.answer.ret.value_or(QVariant()).toBool());
    EXPECT_EQ(a.answer.args[2].toString(), QString());
    EXPECT_FALSE(c.call(disp::SendSmsByServer, {QStringLiteral("13900000001"), QStringLiteral("x")}).answer.ret.value_or(QVariant()).toBool());
}
