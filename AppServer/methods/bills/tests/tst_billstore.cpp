// The bill store through a real server: a 50-row draft with serials, memos, batch texts, links
// and money rows comes back from OpenBillMaster/OpenBillDetail position for position; the serial
// query of the forms finds its serials in line order and SQL over the group tags runs; re-saving
// keeps the id and the audit marks, and a failed re-save undone by DeleteDraftBill restores the
// draft exactly; orders and templates live apart; every refusal code leaves every table as it
// was; calls with a wrong argument count or kind are faults.
#include "helper_bills.h"
#include <gtest/gtest.h>

using namespace billtest;
using testkit::RawClient;

namespace {

class BillStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.sql(QStringLiteral(
            "INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, CodeName, LongName, BarCode, Standard, StrictSerial, UnitName0) VALUES "
            "('00001', '00000', 2, 'C', 'a class', '', '', 0, ''), ('0000100001', '00001', 0, 'W1', 'ware one', '690001', 'std', 1, 'pc'),"
            "('0000100002', '00001', 0, 'W2', 'ware two', '', '', 0, 'kg');"
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('00001', '00000', 'client one');"
            "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('00001', '00000', 'store one');"));
        c.openSet(server.accountSet());
    }
    qint64 saveMaster(const QVariantList& a)
    {
        const wire::Message m = c.call(disp::SaveBillMaster, a);
        EXPECT_EQ(m.kind, wire::Kind::Answer);
        return m.kind == wire::Kind::Answer ? m.answer.args.last().toLongLong() : INT_MIN;
    }
    // The row's id, or the failure code.
    qint64 saveRow(const QVariantList& a)
    {
        const wire::Message m = c.call(disp::SaveBillDetail, a);
        EXPECT_EQ(m.kind, wire::Kind::Answer);
        if (m.kind != wire::Kind::Answer)
            return INT_MIN;
        return m.answer.args.last().toInt() < 0 ? m.answer.args.last().toLongLong() : m.answer.args[66].toLongLong();
    }
    QList<QVariantMap> openMaster(qint64 id)
    {
        if (c.result(disp::OpenBillMaster, {kAdmin, kAdmin, id, -9}) != 0)
            return {};
        return rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    }
    QList<QVariantMap> openDetail(const QString& tag, qint64 id)
    {
        EXPECT_EQ(c.result(disp::OpenBillDetail, {kAdmin, kAdmin, tag, id, -9}), 0);
        return rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    }
    // Everything stored of one bill: its master, rows, serials and row texts.
    QString billDigest(qint64 id)
    {
        QString out;
        for (const char* t : {"AAAAABG", "AAAAABJ", "AAAAAAR", "AAAAAAX", "AAAAABN", "AAAAABO", "AAAAAAS", "AAAAAAY"}) {
            const QString cols = server.scalar(QStringLiteral("SELECT group_concat('quote(\"' || name || '\")', ' || ''|'' || ') "
                                                              "FROM pragma_table_info(?)"), {QString::fromLatin1(t)}).toString();
            out += QString::fromLatin1(t) + QLatin1Char(':')
                + server.scalar(QStringLiteral("SELECT group_concat(x, char(10)) FROM (SELECT %1 AS x FROM %2 WHERE BillID = ? ORDER BY rowid)")
                                    .arg(cols, QString::fromLatin1(t)), {id}).toString()
                + QLatin1Char('\n');
        }
        return out;
    }
    testkit::TestServer server;
    RawClient c{server.port()};
};

// Compares a loaded row with the values a save call sent, position by position.
void expectPositions(const QVariantMap& row, const QList<tarvo::engine::SavePosition>& positions, const QVariantList& sent,
                     const QSet<int>& skip, const std::string& what)
{
    for (const auto& p : positions) {
        if (skip.contains(p.position))
            continue;
        const QVariant got = row.value(QString::fromLatin1(p.column).toLower());
        const QVariant want = sent[p.position - 1];
        ASSERT_TRUE(got.isValid()) << what << ": no field " << p.column;
        switch (p.kind) {
        case tarvo::engine::ValueKind::Text: EXPECT_EQ(got.toString(), want.toString()) << what << " position " << p.position; break;
        case tarvo::engine::ValueKind::Real: EXPECT_DOUBLE_EQ(got.toDouble(), want.toDouble()) << what << " position " << p.position; break;
        default: EXPECT_EQ(got.toLongLong(), want.toLongLong()) << what << " position " << p.position;
        }
    }
}

} // namespace

TEST_F(BillStoreTest, AFiftyRowDraftComesBackPositionForPosition)
{
    const QVariantList master = masterArgs(115);
    const qint64 id = saveMaster(master);
    ASSERT_GT(id, 0);
    QList<QVariantList> sent;
    QList<qint64> ids;
    for (int n = 1; n <= 50; ++n) {
        const bool serial = n % 5 == 0;
        QVariantList row = rowArgs(id, n, serial ? QStringLiteral("0000100001") : QStringLiteral("0000100002"), 1001,
                                   serial ? QStringLiteral("SN%1A\rfirst\rSN%1B\r\r").arg(n) : QString());
        if (n == 49) {
            row = rowArgs(id, n, QString(), 1010);
            row[3] = QStringLiteral("0000100003");
        } else if (n == 50) {
            row = rowArgs(id, n, QString(), 1011);
        }
        const qint64 detail = saveRow(row);
        ASSERT_GT(detail, 0) << "row " << n;
        ids << detail;
        sent << row;
        QVariantList memos{kAdmin, kAdmin, id, detail, 115};
        for (int i = 1; i <= 10; ++i)
            memos << QStringLiteral("m%1-%2").arg(n).arg(i);
        memos << -9;
        ASSERT_EQ(c.result(disp::SaveRowMemos, memos), 0);
    }
    // The master: every position under its name; the maker is the session's operator, 31 the
    // invoice type of a sale.
    const auto m = openMaster(id);
    ASSERT_EQ(m.size(), 1);
    expectPositions(m[0], tarvo::engine::masterPositions(), master, {18, 19, 31}, "master");
    EXPECT_EQ(m[0].value(QStringLiteral("invoicetype")).toString(), master[30].toString());
    EXPECT_EQ(m[0].value(QStringLiteral("auditingman")).toString(), kAdmin);
    EXPECT_EQ(m[0].value(QStringLiteral("draft")).toInt(), 1);
    EXPECT_EQ(m[0].value(QStringLiteral("clientname")).toString(), QString());
    EXPECT_EQ(m[0].value(QStringLiteral("caneditgrid")).toInt(), 1);

    // The rows, in row-id order, from the draft tag's one table.
    const auto rows = openDetail(QStringLiteral("<BILL_DRAFT>"), id);
    ASSERT_EQ(rows.size(), 50);
    for (int n = 0; n < 50; ++n) {
        EXPECT_EQ(rows[n].value(QStringLiteral("billdetailid")).toLongLong(), ids[n]);
        expectPositions(rows[n], tarvo::engine::rowPositions(), sent[n], {}, "row " + std::to_string(n + 1));
        EXPECT_EQ(rows[n].value(QStringLiteral("memofield10")).toString(), QStringLiteral("m%1-10").arg(n + 1));
    }
    EXPECT_EQ(rows[4].value(QStringLiteral("pcodename")).toString(), QStringLiteral("W1"));
    EXPECT_EQ(rows[4].value(QStringLiteral("strictserial")).toInt(), 1);
    EXPECT_EQ(rows[4].value(QStringLiteral("pbarcode")).toString(), QStringLiteral("690001"));

    // The serial query of the forms, in line order.
    ASSERT_EQ(c.result(disp::ExecSQL, {QStringLiteral("Select LineNumber,SerialNo,Memo from AAAAABN where BillID = %1 and Tag=0  "
                                                      "Order by LineNumber,ID").arg(id), -9}), 0);
    const auto serials = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    ASSERT_EQ(serials.size(), 18);
    EXPECT_EQ(serials[0].value(QStringLiteral("linenumber")).toLongLong(), ids[4]);
    EXPECT_EQ(serials[0].value(QStringLiteral("serialno")).toString(), QStringLiteral("SN5A"));
    EXPECT_EQ(serials[0].value(QStringLiteral("memo")).toString(), QStringLiteral("first"));
    EXPECT_EQ(serials[1].value(QStringLiteral("serialno")).toString(), QStringLiteral("SN5B"));
    EXPECT_EQ(serials[17].value(QStringLiteral("linenumber")).toLongLong(), ids[44]);

    // Client SQL over every tag runs.
    for (const char* tag : {"<BILL_DRAFT>", "<BILL_ORDER>", "<BILL_SALE>", "<BILL_BUY>", "<BILL_STOCK>", "<BILL_ACC>", "<BILL_ALL>"})
        EXPECT_GE(c.result(disp::ExecSQL, {QStringLiteral("SELECT COUNT(*) AS N, SUM(Quantity) AS Q FROM %1 WHERE BillID = %2")
                                               .arg(QLatin1String(tag)).arg(id), -9}), 0) << tag;
    EXPECT_EQ(c.result(disp::ExecSQL, {QStringLiteral("SELECT BillDetailID FROM <BILL_DRAFT> WHERE BillID = %1").arg(id), -9}), 0);
    EXPECT_EQ(rowsOf(c.fetch(QStringLiteral("QueryProvider"))).size(), 50);
}

TEST_F(BillStoreTest, ReSavingKeepsTheIdAndMarksAndAFailedReSaveIsUndone)
{
    const qint64 id = saveMaster(masterArgs(112));
    ASSERT_GT(id, 0);
    ASSERT_GT(saveRow(rowArgs(id, 1, QStringLiteral("0000100001"), 1001, QStringLiteral("S1\rm\r"))), 0);
    ASSERT_GT(saveRow(rowArgs(id, 2, QStringLiteral("0000100002"))), 0);
    server.sql(QStringLiteral("UPDATE AAAAABG SET AuditingMan2 = '00007', AuditingMan1 = '00000' WHERE BillID = %1").arg(id));
    const QString before = billDigest(id);

    // A re-save keeps the id, the maker and the marks and replaces the rows.
    QVariantList again = masterArgs(112, id, 1, 2);
    EXPECT_EQ(saveMaster(again), id);
    ASSERT_GT(saveRow(rowArgs(id, 3, QStringLiteral("0000100002"))), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT AuditingMan2 || '/' || AuditingMan1 || '/' || Number FROM AAAAABG WHERE BillID = ?"), {id})
                  .toString(),
              QStringLiteral("00007/00000/") + again[4].toString());
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAR WHERE BillID = ?"), {id}).toInt(), 1);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABN WHERE BillID = ?"), {id}).toInt(), 0);

    // Its row fails (a class as ware); the form undoes the save with DeleteDraftBill: the draft is
    // back as it was before the re-save.
    EXPECT_EQ(saveRow(rowArgs(id, 4, QStringLiteral("00001"))), -132);
    EXPECT_EQ(c.result(disp::DeleteDraftBill, {kAdmin, kAdmin, QStringLiteral("MV_PC_"), 112, id, -9}), 0);
    EXPECT_EQ(billDigest(id), before);

    // Once the session has read the bill again, deleting it from a list deletes it.
    ASSERT_EQ(openMaster(id).size(), 1);
    EXPECT_EQ(c.result(disp::DeleteDraftBill, {kAdmin, kAdmin, QStringLiteral("MV_PC_"), 112, id, -9}), 0);
    EXPECT_EQ(billDigest(id), QStringLiteral("AAAAABG:\nAAAAABJ:\nAAAAAAR:\nAAAAAAX:\nAAAAABN:\nAAAAABO:\nAAAAAAS:\nAAAAAAY:\n"));
    EXPECT_TRUE(openMaster(id).isEmpty());
}

TEST_F(BillStoreTest, OrdersAndTemplatesLiveApartAndShareTheIds)
{
    const qint64 draft = saveMaster(masterArgs(115));
    QVariantList order = masterArgs(114, 0, 0);
    order[19] = QStringLiteral("F");
    const qint64 orderId = saveMaster(order);
    QVariantList tmpl = masterArgs(114, 0, 8);
    tmpl[19] = QStringLiteral("O");
    const qint64 templateId = saveMaster(tmpl);
    EXPECT_EQ(orderId, draft + 1);
    EXPECT_EQ(templateId, draft + 2);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(BillID || ':' || Draft) FROM AAAAABJ")).toString(),
              QStringLiteral("%1:0,%2:8").arg(orderId).arg(templateId));
    // Order bills carry the auditor in position 31.
    const auto m = openMaster(-orderId);
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0].value(QStringLiteral("auditingman1")).toString(), order[30].toString());
    EXPECT_EQ(m[0].value(QStringLiteral("orderover")).toInt(), 0);
    EXPECT_FALSE(openMaster(orderId).isEmpty());   // a positive id finds it too
    EXPECT_EQ(openMaster(draft)[0].value(QStringLiteral("userover")).toInt(), 0);
    ASSERT_GT(saveRow(rowArgs(orderId, 1, QStringLiteral("0000100002"))), 0);
    EXPECT_EQ(openDetail(QStringLiteral("<BILL_ORDER>"), orderId).size(), 1);
    // The order save: rows removed, the master stored again under its id.
    EXPECT_EQ(c.result(disp::DeleteBillRows, {kAdmin, kAdmin, QStringLiteral("AAAAAAX"), orderId, -9}), 0);
    order[2] = orderId;
    EXPECT_EQ(saveMaster(order), orderId);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAX")).toInt(), 0);
    EXPECT_EQ(c.result(disp::DeleteOrderBill, {kAdmin, kAdmin, templateId, -9}), 0);
    EXPECT_FALSE(server.scalar(QStringLiteral("SELECT 1 FROM AAAAABJ WHERE BillID = ?"), {templateId}).isValid());
    // A later bill still takes a fresh id above all of them.
    EXPECT_EQ(saveMaster(masterArgs(112)), templateId + 1);
}

TEST_F(BillStoreTest, EveryRefusalLeavesEveryTableAsItWas)
{
    const qint64 draft = saveMaster(masterArgs(112));
    ASSERT_GT(saveRow(rowArgs(draft, 1, QStringLiteral("0000100002"))), 0);
    const qint64 other = saveMaster(masterArgs(115));
    server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft) VALUES (900, 115, 2), (901, 112, 1), (104, 112, 1);"
                              "INSERT INTO AAAAABJ (BillID, BillType, Draft) VALUES (132, 114, 0);"
                              "UPDATE AAAAABG SET cwFlag = 1 WHERE BillID = 901;"
                              "INSERT INTO AAAAABB (BillDetailID, BillID, WareID) VALUES (9000, 900, '0000100002')"));
    const qint64 rowOfOther = server.scalar(QStringLiteral("SELECT BillDetailID FROM AAAAAAR WHERE BillID = ?"), {draft}).toLongLong();
    struct Case
    {
        const char* what;
        int disp;
        QVariantList args;
        int code;
    };
    QVariantList memos{kAdmin, kAdmin, other, rowOfOther, 115};
    for (int i = 0; i < 10; ++i)
        memos << QString();
    memos << -9;
    const Case cases[] = {
        {"a type without a class", disp::SaveBillMaster, masterArgs(123), -1},
        {"a type without a form", disp::SaveBillMaster, masterArgs(241), -1},
        {"replacing a posted bill", disp::SaveBillMaster, masterArgs(115, 900), -104},
        {"replacing a missing bill", disp::SaveBillMaster, masterArgs(115, 5555), -104},
        {"replacing a draft as an order", disp::SaveBillMaster, masterArgs(114, draft, 0), -104},
        {"a row of a missing bill", disp::SaveBillDetail, rowArgs(5555, 1, QStringLiteral("0000100002")), -1},
        {"a row under a failure code", disp::SaveBillDetail, rowArgs(-104, 1, QStringLiteral("0000100002")), -1},
        {"a row of a posted bill", disp::SaveBillDetail, rowArgs(900, 1, QStringLiteral("0000100002")), -1},
        {"a missing ware", disp::SaveBillDetail, rowArgs(draft, 1, QStringLiteral("0000199999")), -132},
        {"a ware class", disp::SaveBillDetail, rowArgs(draft, 1, QStringLiteral("00001")), -132},
        {"deleting rows of another table", disp::DeleteBillRows, {kAdmin, kAdmin, QStringLiteral("AAAAABB"), 900, -9}, -100},
        {"deleting rows of a posted bill", disp::DeleteBillRows, {kAdmin, kAdmin, QStringLiteral("AAAAAAR"), 900, -9}, -104},
        {"deleting a bill with a voucher", disp::DeleteDraftBill, {kAdmin, kAdmin, QStringLiteral("K_"), 112, 901, -9}, -2},
        {"deleting a missing draft", disp::DeleteDraftBill, {kAdmin, kAdmin, QStringLiteral("K_"), 112, 5555, -9}, -1},
        {"deleting a posted bill", disp::DeleteDraftBill, {kAdmin, kAdmin, QStringLiteral("K_"), 115, 900, -9}, -1},
        {"deleting a missing order", disp::DeleteOrderBill, {kAdmin, kAdmin, 5555, -9}, -1},
        // Undoing a failed save sends the failure code as the id: it names no bill.
        {"undoing a save that returned -104", disp::DeleteDraftBill, {kAdmin, kAdmin, QStringLiteral("K_"), 112, -104, -9}, -1},
        {"undoing an order save that returned -132", disp::DeleteOrderBill, {kAdmin, kAdmin, -132, -9}, -1},
        {"opening a missing bill", disp::OpenBillMaster, {kAdmin, kAdmin, 5555, -9}, -1},
        {"an unknown tag", disp::OpenBillDetail, {kAdmin, kAdmin, QStringLiteral("<BILL_NONE>"), draft, -9}, -1},
        {"memos of a row of another bill", disp::SaveRowMemos, memos, -1},
        {"auditing a posted bill", disp::BillAuditInfo, {kAdmin, kAdmin, 4, 115, 900, 1, kAdmin, 0, 0, 0, 0, -9}, -104},
        {"un-auditing a posted bill", disp::BillAuditInfo, {kAdmin, kAdmin, 3, 115, 900, 1, kAdmin, 0, 0, 0, 0, -9}, -104},
        {"an unknown audit set-up mode", disp::SetBillAuditors, {kAdmin, kAdmin, 112, 1, "", "", "", "", "", "", "XX", -9}, -1},
        {"an attachment path with ..", disp::BillAttachment, {QStringLiteral("MV"), QStringLiteral("[DELD]"), QStringLiteral("\\@a\\..\\.."), QString(), QVariant(), -9}, -1},
        {"an absolute attachment path", disp::BillAttachment, {QStringLiteral("MV"), QStringLiteral("[DELD]"), QStringLiteral("/tmp"), QString(), QVariant(), -9}, -1},
        {"a drive-letter attachment path", disp::BillAttachment, {QStringLiteral("MV"), QStringLiteral("[REND]"), QStringLiteral("\\@a"), QStringLiteral("C:\\@b"), QVariant(), -9}, -1},
        {"another edition", disp::BillAttachment, {QStringLiteral("QN"), QStringLiteral("[DELD]"), QStringLiteral("\\@a"), QString(), QVariant(), -9}, -201},
    };
    for (const Case& k : cases) {
        const QByteArray before = tableHash(server);
        EXPECT_EQ(c.result(k.disp, k.args), k.code) << k.what;
        EXPECT_EQ(tableHash(server), before) << k.what;
    }

    // A posted bill's row keeps its texts beside the posted rows.
    QVariantList postedMemos{kAdmin, kAdmin, 900, 9000, 115, QStringLiteral("posted text")};
    for (int i = 1; i < 10; ++i)
        postedMemos << QString();
    postedMemos << -9;
    EXPECT_EQ(c.result(disp::SaveRowMemos, postedMemos), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT MemoField1 FROM AAAAABC WHERE BillDetailID = 9000")).toString(), QStringLiteral("posted text"));
    EXPECT_EQ(openDetail(QStringLiteral("<BILL_SALE>"), 900).value(0).value(QStringLiteral("memofield1")).toString(), QStringLiteral("posted text"));

    // A wrong argument count or kind is a fault, and changes nothing.
    const QByteArray before = tableHash(server);
    QVariantList shortList = masterArgs(112);
    shortList.removeLast();
    EXPECT_EQ(c.call(disp::SaveBillMaster, shortList).kind, wire::Kind::Fault);
    QVariantList badKind = masterArgs(112);
    badKind[6] = QStringLiteral("a sale");
    EXPECT_EQ(c.call(disp::SaveBillMaster, badKind).kind, wire::Kind::Fault);
    QVariantList badRow = rowArgs(draft, 1, QStringLiteral("0000100002"));
    badRow[11] = QStringLiteral("three");
    EXPECT_EQ(c.call(disp::SaveBillDetail, badRow).kind, wire::Kind::Fault);
    EXPECT_EQ(c.call(disp::OpenBillMaster, {kAdmin, kAdmin, -9}).kind, wire::Kind::Fault);
    EXPECT_EQ(tableHash(server), before);
}

TEST_F(BillStoreTest, AClientReadAfterAReSaveEndsTheUndo)
{
    const qint64 id = saveMaster(masterArgs(112));
    ASSERT_GT(id, 0);
    ASSERT_GT(saveRow(rowArgs(id, 1, QStringLiteral("0000100002"))), 0);
    ASSERT_EQ(saveMaster(masterArgs(112, id, 1, 2)), id);
    ASSERT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_replace_snapshot")).toInt() > 0, true);

    // A SELECT of the client's own ends the replacing save's safety copy; a later delete from a
    // list removes the bill instead of bringing the old one back.
    EXPECT_GE(c.result(disp::ExecSQL, {QStringLiteral("SELECT BillID FROM AAAAABG WHERE BillID = %1").arg(id), -9}), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_replace_snapshot")).toInt(), 0);
    EXPECT_EQ(c.result(disp::DeleteDraftBill, {kAdmin, kAdmin, QStringLiteral("MV_PC_"), 112, id, -9}), 0);
    EXPECT_TRUE(openMaster(id).isEmpty());
}

// A row's id is never one a stored row has, whoever stored that row and whenever: rows put in by
// client SQL in the middle of a save group (the same connection), by another connection between
// two row saves, rows of a group that was undone, rows whose bill was deleted, and a server
// started again over the set.
TEST_F(BillStoreTest, RowIdsNeverCollideWhoeverWroteBetweenTheSaves)
{
    RawClient other{server.port()};
    other.openSet(server.accountSet());
    const qint64 bill = saveMaster(masterArgs(115));
    QSet<qint64> given;
    // Saves a row on the connection; its id must be above every id stored and new.
    auto rowAbove = [&](RawClient& on, const char* when) {
        const qint64 highest = server.scalar(QStringLiteral("SELECT MAX(m) FROM (SELECT MAX(BillDetailID) m FROM AAAAAAR UNION ALL "
                                                            "SELECT MAX(BillDetailID) FROM AAAAAAN UNION ALL SELECT Value FROM tv_counter "
                                                            "WHERE Name = 'BillDetailID')"))
                                   .toLongLong();
        const wire::Message m = on.call(disp::SaveBillDetail, rowArgs(bill, 1, QStringLiteral("0000100002")));
        const qint64 id = m.kind == wire::Kind::Answer ? m.answer.args[66].toLongLong() : 0;
        EXPECT_GT(id, highest) << when;
        EXPECT_FALSE(given.contains(id)) << when;
        given.insert(id);
        return id;
    };
    auto clientInsert = [&](RawClient& on, const QString& table, qint64 id) {
        EXPECT_GE(on.result(disp::ExecSQL, {QStringLiteral("INSERT INTO %1 (BillDetailID, BillID, WareID) VALUES (%2, %3, '0000100002')")
                                                 .arg(table).arg(id).arg(table == QLatin1String("AAAAAAR") ? bill : 0),
                                             -9}),
                  0);
    };
    const struct
    {
        const char* when;
        std::function<void(qint64 last)> between;
    } cases[] = {
        {"nothing between", [](qint64) {}},
        {"client SQL of the same connection in its group", [&](qint64 last) { clientInsert(c, QStringLiteral("AAAAAAR"), last + 50); }},
        {"another connection's row", [&](qint64 last) {
             ASSERT_EQ(c.result(disp::EndSaveGroup, {kAdmin, kAdmin, 1, -9}), 0);
             rowAbove(other, "the other connection");
             clientInsert(other, QStringLiteral("AAAAAAR"), last + 400);
             ASSERT_EQ(c.result(disp::BeginSaveGroup, {kAdmin, kAdmin, -9}), 0);
         }},
        {"a posted line written past the counter", [&](qint64 last) {
             ASSERT_EQ(c.result(disp::EndSaveGroup, {kAdmin, kAdmin, 1, -9}), 0);
             server.sql(QStringLiteral("INSERT INTO AAAAAAN (BillDetailID, BillID) VALUES (%1, 0)").arg(last + 900));
             ASSERT_EQ(c.result(disp::BeginSaveGroup, {kAdmin, kAdmin, -9}), 0);
         }},
        {"an undone group", [&](qint64) {
             rowAbove(c, "in the group undone");
             ASSERT_EQ(c.result(disp::EndSaveGroup, {kAdmin, kAdmin, 0, -9}), 0);
             ASSERT_EQ(c.result(disp::BeginSaveGroup, {kAdmin, kAdmin, -9}), 0);
         }},
        {"the rows deleted", [&](qint64) {
             ASSERT_EQ(c.result(disp::DeleteBillRows, {kAdmin, kAdmin, QStringLiteral("AAAAAAR"), bill, -9}), 0);
         }},
    };
    ASSERT_EQ(c.result(disp::BeginSaveGroup, {kAdmin, kAdmin, -9}), 0);
    for (const auto& k : cases) {
        const qint64 last = rowAbove(c, k.when);
        k.between(last);
        rowAbove(c, k.when);
        rowAbove(c, k.when);
    }
    ASSERT_EQ(c.result(disp::EndSaveGroup, {kAdmin, kAdmin, 1, -9}), 0);
    // Started again over the same set, the server goes on above every id it gave.
    const qint64 counter = server.scalar(QStringLiteral("SELECT Value FROM tv_counter WHERE Name = 'BillDetailID'")).toLongLong();
    server.stop();
    ASSERT_TRUE(server.start());
    RawClient again{server.port()};
    again.openSet(server.accountSet());
    ASSERT_EQ(again.result(disp::DeleteBillRows, {kAdmin, kAdmin, QStringLiteral("AAAAAAR"), bill, -9}), 0);
    EXPECT_GT(rowAbove(again, "after a restart"), counter);
}

// The rows of one bill saved one after another in a group: each is still checked as the first
// was (its ware), and a bill deleted or replaced between two of them takes no further row.
TEST_F(BillStoreTest, EachRowOfAGroupIsCheckedWhateverCameBefore)
{
    ASSERT_EQ(c.result(disp::BeginSaveGroup, {kAdmin, kAdmin, -9}), 0);
    const qint64 bill = saveMaster(masterArgs(115));
    ASSERT_GT(saveRow(rowArgs(bill, 1, QStringLiteral("0000100002"))), 0);
    EXPECT_EQ(saveRow(rowArgs(bill, 2, QStringLiteral("00001"))), tarvo::engine::kBadWare);
    ASSERT_GT(saveRow(rowArgs(bill, 3, QStringLiteral("0000100002"))), 0);
    EXPECT_EQ(c.result(disp::DeleteDraftBill, {kAdmin, kAdmin, QStringLiteral("MV_PC_"), 115, bill, -9}), 0);
    EXPECT_EQ(saveRow(rowArgs(bill, 4, QStringLiteral("0000100002"))), tarvo::engine::kMissing);
    const qint64 next = saveMaster(masterArgs(115));
    ASSERT_GT(saveRow(rowArgs(next, 1, QStringLiteral("0000100002"))), 0);
    ASSERT_EQ(c.result(disp::EndSaveGroup, {kAdmin, kAdmin, 1, -9}), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAR WHERE BillID = ?"), {bill}).toInt(), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAR WHERE BillID = ?"), {next}).toInt(), 1);
}
