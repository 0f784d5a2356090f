// The master-data list's writes on a real server: saves with their refusals (no parent, a leaf
// parent with stock or posted rows, duplicate code or barcode, overlong text, account rules), a
// limited operator's raw calls refused with nothing changed, delete codes from real use, a moved
// ware with posted rows, lots and serials leaving nothing on its old id, merge refusals and a
// merge joining lots, the save group (kept, undone, undone by a lost connection), and a seeded
// random walk of adds, classifies, moves, merges and deletes that keeps the tree sound.
#include "PaddedArgs.h"
#include "RawClient.h"
#include "helper_limited.h"
#include "TestServer.h"
#include <QCryptographicHash>
#include <QThread>
#include <gtest/gtest.h>
#include <random>

using testkit::RawClient;

namespace {

// This text is the administrator's id, the root's id and, given as a parent, the top of a table.
const QString kAdmin = QStringLiteral("00000");
// The save, move, merge and delete calls take the master table's name as an argument, so the same
// calls also serve clients, accounts and units below.
const QString kWares = QStringLiteral("AAAAAFT");

using testkit::padded;

// Each test has a fresh server and an administrator's session. Raw SQL through the server sets up
// states that the calls themselves would refuse or not reach.
class MasterWritesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The three wares of class 00001 differ in use, and the expected codes rest on that.
        // 0000100001 has stock of 10, a serial number and a posted row; 0000100002 has only a
        // draft row in AAAAAAR; 0000100003 is unused. 00002 has no children. Person 00001 starts
        // with an empty LIMIT, so the server grants him none of the writes.
        server.sql(QStringLiteral(R"(
INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, NodeIndex, CodeName, LongName) VALUES ('00001', '00000', 3, 1, 'YL', '饮料');
INSERT INTO AAAAAFT (SelfID, ParentID, NodeIndex, CodeName, LongName, BarCode) VALUES
  ('0000100001', '00001', 2, 'KL', '可乐', '690001'), ('0000100002', '00001', 2, 'XB', '雪碧', '690002'),
  ('0000100003', '00001', 2, 'SP', '散装', '');
INSERT INTO AAAAAFT (SelfID, ParentID, NodeIndex, CodeName, LongName) VALUES ('00002', '00000', 1, 'SN', '零食');
INSERT INTO AAAAAEY (CompanyID, WareID, StockID, Quantity, SumTo, Price) VALUES ('00001', '0000100001', '00001', 10, 30, 3);
INSERT INTO AAAAAEW (SerialNo, WareID, StockID, CompanyID) VALUES ('SN-1', '0000100001', '00001', '00001');
INSERT INTO AAAAABB (BillDetailID, BillID, BillType, WareID, StockID, Quantity) VALUES (1, 7, 112, '0000100001', '00001', 2);
INSERT INTO AAAAABP (BillID, WareID, SerialNo) VALUES (7, '0000100001', 'SN-1');
INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, WareID, Quantity) VALUES (5, 9, 112, '0000100002', 1);
INSERT INTO AAAAADG (SelfID, ParentID, NodeIndex, CodeName, LongName, CompanyID) VALUES ('00001', '00000', 1, 'W5', '王五', '00001');
INSERT INTO AAAAACV (PersonID, "LIMIT") VALUES ('00001', '');
)"));
        c = std::make_unique<RawClient>(server.port());
        c->openSet(server.accountSet());
    }
    // Needs the administrator's session c to set the password; each call opens one more connection
    // as person 00001.
    std::unique_ptr<RawClient> limited() { return limitedSession(server, *c, QStringLiteral("00001")); }
    // SaveWare in mode 0 under `parent`; the new id goes to *id.
    int addWare(RawClient& cl, const QString& op, const QString& parent, const QString& code, const QString& barcode = QString(),
                QString* id = nullptr, const QString& name = QStringLiteral("新品"))
    {
        // The keys count from 0: 8 is the code, 25 the barcode. Of the 43 values the answer
        // carries the new id in place 41 and the result in the last one.
        const wire::Message m = cl.call(disp::SaveWare, padded({op, kAdmin, QString(), 0, parent, kWares, name}, 43,
                                                              {{8, code}, {25, barcode}, {22, 0}}));
        // The id is copied whatever the result was, so callers read it only after checking that
        // the save answered 0.
        if (id)
            *id = m.answer.args.value(41).toString();
        return m.answer.args.last().toInt();
    }
    int scalarInt(const QString& sql) { return server.scalar(sql).toInt(); }
    testkit::TestServer server;
    std::unique_ptr<RawClient> c;
};

// Every table's rows, for "nothing changed".
QByteArray tablesDigest(testkit::TestServer& s)
{
    QByteArray all;
    // The eight tables hold the wares with their stock, serials, rows, codes and units. A change
    // in another table, such as a person's rights, does not alter the digest.
    for (const char* t : {"AAAAAFT", "AAAAAEY", "AAAAAEW", "AAAAABB", "AAAAABP", "AAAAAAR", "AAAAAFV", "AAAAAFX"}) {
        // Answers the column names joined by || '/' ||, so the code below can split them again and
        // wrap each one. The doubled quotes are one quote inside the SQL text.
        const QString cols = s.scalar(QStringLiteral("SELECT group_concat(name, ' || ''/'' || ') FROM pragma_table_info('%1')")
                                          .arg(QLatin1String(t))).toString();
        // Columns A and B become quote(A) || '/' || quote(B). Without quote() one NULL would make
        // the whole row NULL, and group_concat would skip that row unseen. ORDER BY 1 sorts the
        // rows by their text, so the same rows give the same digest wherever they are stored. A
        // table with no rows adds nothing.
        all += s.scalar(QStringLiteral("SELECT group_concat(r, '|') FROM (SELECT %1 AS r FROM %2 ORDER BY 1)")
                            .arg(QStringLiteral("quote(") + cols.split(QStringLiteral(" || '/' || ")).join(QStringLiteral(") || '/' || quote(")) + QLatin1Char(')'),
                                 QLatin1String(t)))
                   .toString()
                   .toUtf8();
    }
    // The hash only shortens the comparison of two states; it cannot tell which table differs.
    return QCryptographicHash::hash(all, QCryptographicHash::Sha1);
}

} // namespace

TEST_F(MasterWritesTest, SavesAndTheirRefusals)
{
    QString id;
    // A new id is the parent's id plus the next five digits: three wares exist below 00001, so
    // this one ends in 00004. The parent's NodeSum goes from 3 to 4, and the level is 2, the id's
    // ten digits divided by five.
    ASSERT_EQ(addWare(*c, kAdmin, QStringLiteral("00001"), QStringLiteral("MZ"), QStringLiteral("690009"), &id), 0);
    EXPECT_EQ(id, QStringLiteral("0000100004"));
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT NodeSum FROM AAAAAFT WHERE SelfID = '00001'")), 4);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT NodeIndex FROM AAAAAFT WHERE SelfID = '0000100004'")), 2);

    struct Case { const char* what; QString parent, code, barcode; int expect; };
    // Each row breaks one rule, and the codes A1 to A5 are unused, so no other refusal can answer
    // first. KL and 690002 belong to live wares of the seed. Using the posted ware as a parent
    // gives -8, the one with drafts -2; a malformed parent and an overlong text share -1.
    const Case cases[] = {
        {"no parent", QStringLiteral("00009"), QStringLiteral("A1"), QString(), -3},
        {"malformed parent", QStringLiteral("0001"), QStringLiteral("A2"), QString(), -1},
        {"leaf with posted rows", QStringLiteral("0000100001"), QStringLiteral("A3"), QString(), -8},
        {"leaf with drafts", QStringLiteral("0000100002"), QStringLiteral("A4"), QString(), -2},
        {"live duplicate code", QStringLiteral("00001"), QStringLiteral("KL"), QString(), -4},
        {"duplicate barcode", QStringLiteral("00001"), QStringLiteral("A5"), QStringLiteral("690002"), -5},
        {"overlong code", QStringLiteral("00001"), QString(300, QLatin1Char('x')), QString(), -1},
    };
    for (const Case& k : cases)
        EXPECT_EQ(addWare(*c, kAdmin, k.parent, k.code, k.barcode), k.expect) << k.what;
    // Five seeded records and the one saved above: no refused save left a row behind.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT WHERE SelfID <> '00000'")), 6);

    // An unused leaf takes its first child and becomes a class.
    EXPECT_EQ(c->result(disp::ClassifyBasicRecord, {kAdmin, kAdmin, QStringLiteral("P"), QStringLiteral("0000100003"), -9}), 0);
    // Posted rows stand in the way with the same -8 as adding a child below that ware.
    EXPECT_EQ(c->result(disp::ClassifyBasicRecord, {kAdmin, kAdmin, QStringLiteral("P"), QStringLiteral("0000100001"), -9}), -8);
    // Numbering starts anew below each parent, so the first child gets the parent's ten digits and
    // 00001, and the parent's NodeSum becomes 1.
    ASSERT_EQ(addWare(*c, kAdmin, QStringLiteral("0000100003"), QStringLiteral("SP1"), QString(), &id), 0);
    EXPECT_EQ(id, QStringLiteral("000010000300001"));
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT NodeSum FROM AAAAAFT WHERE SelfID = '0000100003'")), 1);

    // The ware's later calls: prices, then options; place 27 keeps the near-expiry days.
    ASSERT_EQ(c->result(disp::SaveWareExtra, padded({kAdmin, kAdmin, id}, 64, {{4, 4.5}, {21, 4.2}})), 0);
    ASSERT_EQ(c->result(disp::SaveWareOptions, padded({kAdmin, kAdmin, id}, 41, {{4, QStringLiteral("牌")}, {26, 15}})), 0);
    // The four values are read in one text to show which place went where: 4.5 and 4.2 from places
    // 4 and 21 of the first call, 牌 and 15 from places 4 and 26 of the second.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT PriceRetail || '/' || MemberPrice1 || '/' || BrandName || '/' || NearUsefulLifee FROM AAAAAFT "
                                           "WHERE SelfID = '%1'").arg(id)).toString(),
              QStringLiteral("4.5/4.2/牌/15"));

    // Accounts: nothing new at the top, codes extend the parent's by two, system leaves stay whole.
    auto account = [&](const QString& parent, const QString& code) {
        // Adds an account in mode 0 with an opening amount of 0. Only the parent and the code
        // vary, so these decide the result.
        return c->result(disp::SaveAccount, padded({kAdmin, kAdmin, QString(), 0, parent, QStringLiteral("AAAAAAC"), QStringLiteral("工行")},
                                                   18, {{8, code}, {10, 0.0}}));
    };
    // The code 1049 adds one digit to its parent's and gets -6, while 10401 adds two and is saved.
    // 10501 has the right length too, but its parent is a system leaf that takes no children,
    // hence -7.
    EXPECT_EQ(account(kAdmin, QStringLiteral("7")), -5);
    EXPECT_EQ(account(QStringLiteral("0000100004"), QStringLiteral("1049")), -6);
    EXPECT_EQ(account(QStringLiteral("0000100005"), QStringLiteral("10501")), -7);
    EXPECT_EQ(account(QStringLiteral("0000100004"), QStringLiteral("10401")), 0);

    // A client's opening receivable only before the books are opened; it is the company's opening
    // balance and the client's total.
    wire::Message m = c->call(disp::SaveClient, padded({kAdmin, kAdmin, QString(), 0, kAdmin, QStringLiteral("AAAAABY"), QStringLiteral("乙")},
                                                       46, {{8, QStringLiteral("C0")}, {19, 100.0}, {20, 0.0}}));
    ASSERT_EQ(m.answer.args.last().toInt(), 0);
    // Place 44 of the 46 holds the new client's id, just before the result.
    const QString client = m.answer.args.value(44).toString();
    // The opening amount is written twice per company, as the opening and as the running balance,
    // and once more as the client's own total checked next.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT SUM(InitReceiveSumTo) || '/' || SUM(ReceiveSumTo) FROM AAAAABW WHERE ClientID = ?"), {client})
                  .toString(), QStringLiteral("100.0/100.0"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT ReceiveSumTo FROM AAAAABY WHERE SelfID = ?"), {client}).toDouble(), 100.0);
    // With INIOVER at 1 the books count as opened. An opening amount of 100 is then refused with
    // -5, but the same client with 0 is still saved.
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER'"));
    EXPECT_EQ(c->result(disp::SaveClient, padded({kAdmin, kAdmin, QString(), 0, kAdmin, QStringLiteral("AAAAABY"), QStringLiteral("甲")},
                                                 46, {{8, QStringLiteral("C1")}, {19, 100.0}})), -5);
    EXPECT_EQ(c->result(disp::SaveClient, padded({kAdmin, kAdmin, QString(), 0, kAdmin, QStringLiteral("AAAAABY"), QStringLiteral("甲")},
                                                 46, {{8, QStringLiteral("C1")}, {19, 0.0}})), 0);
    // Memos: saved and listed for their author only when private.
    ASSERT_EQ(c->result(disp::SaveMemo, {kAdmin, kAdmin, 0, kAdmin, QStringLiteral("AAAAADA"), QStringLiteral("2026-01-02"),
                                         QStringLiteral("2026-01-03"), QString(), QString(), kAdmin, QStringLiteral("记得"), 1, 0, 1,
                                         QString(), -9}), 0);
    // The result of this query is the number of memos found, not a plain success code.
    EXPECT_EQ(c->result(disp::QueryMemos, {kAdmin, kAdmin, QString(), QString(), QStringLiteral("记"), 1, 0, -9}), 1);
    // The callers send a client id and a ware id (the caller-ID window its caller, a bill its
    // client and row's ware): only that client's and ware's memos; the text also finds names.
    ASSERT_EQ(c->result(disp::SaveMemo, {kAdmin, kAdmin, 0, kAdmin, QStringLiteral("AAAAADA"), QStringLiteral("2026-01-02"),
                                         QStringLiteral("2026-01-04"), client, QString(), kAdmin, QStringLiteral("回访"), 0, 0, 2,
                                         QString(), -9}), 0);
    const struct
    {
        QString client, ware, text;
        int rows;
    } memoCases[] = {
        {client, QString(), QString(), 1},
        {client, QStringLiteral("0000100003"), QString(), 0},
        {QStringLiteral("0000100009"), QString(), QString(), 0},
        {QString(), QString(), QStringLiteral("乙"), 1},
        {client, QString(), QStringLiteral("记"), 0},
        {QString(), QString(), QString(), 2},
    };
    for (const auto& m : memoCases)
        EXPECT_EQ(c->result(disp::QueryMemos, {kAdmin, kAdmin, m.client, m.ware, m.text, 1, 0, -9}), m.rows)
            << m.client.toStdString() << "/" << m.ware.toStdString() << "/" << m.text.toStdString();
    auto l = limited();
    // another operator sees the public memo only, never the private one
    EXPECT_EQ(l->result(disp::QueryMemos, {QStringLiteral("00001"), kAdmin, QString(), QString(), QString(), 1, 0, -9}), 1);
    // 记 is found only in the private memo of the administrator, so this operator gets 0 where the
    // administrator got 1.
    EXPECT_EQ(l->result(disp::QueryMemos, {QStringLiteral("00001"), kAdmin, QString(), QString(), QStringLiteral("记"), 1, 0, -9}), 0);
}

TEST_F(MasterWritesTest, LimitedOperatorIsRefusedAndNothingChanges)
{
    auto l = limited();
    const QString op = QStringLiteral("00001");
    // Taken after the limited session has been set up, so it covers just the refused calls below.
    const QByteArray before = tablesDigest(server);
    // The ware named in the calls below is unused and the code NEW is free, so neither use nor a
    // duplicate explains a refusal: each -10 comes from the operator's rights.
    EXPECT_EQ(addWare(*l, op, QStringLiteral("00001"), QStringLiteral("NEW")), -10);
    EXPECT_EQ(l->result(disp::DeleteBasicRecord, {op, kAdmin, QStringLiteral("0000100003"), kWares, -9}), -10);
    EXPECT_EQ(l->result(disp::MoveBasicRecord, {op, kAdmin, kWares, QStringLiteral("00002"), QStringLiteral("00001"), QStringLiteral("0000100003"), 1, -9}), -10);
    EXPECT_EQ(l->result(disp::MergeBasicRecord, {op, kAdmin, QStringLiteral("0000100003"), QStringLiteral("0000100002"), kWares, -9}), -10);
    EXPECT_EQ(l->result(disp::ClassifyBasicRecord, {op, kAdmin, QStringLiteral("P"), QStringLiteral("0000100003"), -9}), -10);
    EXPECT_EQ(tablesDigest(server), before);
    // Another operator's id in the first argument is no way round it.
    EXPECT_NE(l->result(disp::DeleteBasicRecord, {kAdmin, kAdmin, QStringLiteral("0000100003"), kWares, -9}), 0);
    EXPECT_EQ(tablesDigest(server), before);
    // With operation 3 of the wares' module (308) the same delete goes through.
    QString limit(308 * 7 + 7, QLatin1Char('0'));
    // LIMIT has seven characters per module, so module 308 starts at index 308 * 7 = 2156 and
    // operation 3, counted from 1, is index 2158. The text is 2163 long and ends with this module;
    // the 1 replaces a 0, leaving every other operation off.
    limit[308 * 7 + 3 - 1] = QLatin1Char('1');
    // The operator stays logged in: the delete at the end shows that a changed LIMIT works for a
    // session opened before it.
    server.sql(QStringLiteral("UPDATE AAAAACV SET \"LIMIT\" = '%1' WHERE PersonID = '00001'").arg(limit));
    // Record rights hold on the server too: with "删除" off on the ware, the operator does not delete it.
    server.sql(QStringLiteral("INSERT INTO AAAAAAM (PersonID, TableName, SelfID, CanDelete) VALUES ('00001', 'AAAAAFT', '0000100003', 0)"));
    // Both rights are needed. The operation is granted now, yet CanDelete 0 on this one record
    // still gives -10; once that row is removed the same call succeeds.
    EXPECT_EQ(l->result(disp::DeleteBasicRecord, {op, kAdmin, QStringLiteral("0000100003"), kWares, -9}), -10);
    server.sql(QStringLiteral("DELETE FROM AAAAAAM"));
    EXPECT_EQ(l->result(disp::DeleteBasicRecord, {op, kAdmin, QStringLiteral("0000100003"), kWares, -9}), 0);
}

TEST_F(MasterWritesTest, DeleteCodesFromRealUse)
{
    struct Case { const char* what; QString id; QString table; int expect; };
    // One code per kind of use: -4 for a record with children, -5 for posted rows, -7 for drafts,
    // -3 for a system account, and -1 for an unknown id or a table that holds no master data. The
    // seeded posted ware also has stock but answers -5. The unused ware is the only one that goes,
    // which the counts after the loop rely on.
    const Case cases[] = {
        {"a class", QStringLiteral("00001"), kWares, -4},
        {"posted", QStringLiteral("0000100001"), kWares, -5},
        {"drafts", QStringLiteral("0000100002"), kWares, -7},
        {"no such", QStringLiteral("0000100099"), kWares, -1},
        {"no master table", QStringLiteral("00001"), QStringLiteral("AAAAAFH"), -1},
        {"system account", QStringLiteral("0000100001"), QStringLiteral("AAAAAAC"), -3},
        {"unused", QStringLiteral("0000100003"), kWares, 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(c->result(disp::DeleteBasicRecord, {kAdmin, kAdmin, k.id, k.table, -9}), k.expect) << k.what;
    // Deleting marks the row and keeps it, unlike a move or a merge, after which the old id has no
    // row at all.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT Deleted FROM AAAAAFT WHERE SelfID = '0000100003'")), 1);
    // Down from 3 by the one delete that succeeded; the refused ones must not have counted.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT NodeSum FROM AAAAAFT WHERE SelfID = '00001'")), 2);
    // Stock without any posted row has its own code, -2.
    server.sql(QStringLiteral("INSERT INTO AAAAAEY (CompanyID, WareID, StockID, Quantity, SumTo) VALUES ('00001', '00002', '00001', 1, 1)"));
    EXPECT_EQ(c->result(disp::DeleteBasicRecord, {kAdmin, kAdmin, QStringLiteral("00002"), kWares, -9}), -2);
}

TEST_F(MasterWritesTest, MovedWareLeavesNothingOnItsOldId)
{
    const QString from = QStringLiteral("0000100001");
    // A leaf with posted rows never becomes a class.
    ASSERT_EQ(c->result(disp::MoveBasicRecord, {kAdmin, kAdmin, kWares, from, QStringLiteral("00001"), QStringLiteral("0000100003"), 2, -9}), -8);
    // Gives 00002 a first child, so the moved ware must take the next number, 0000200002, and not
    // simply keep its last five digits. Raw SQL does not count children, so NodeSum is set by hand
    // to match.
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, NodeIndex, NodeSum, CodeName, LongName) VALUES ('0000200001', '00002', 2, 0, 'Z', 'z');"
                              "UPDATE AAAAAFT SET NodeSum = 1 WHERE SelfID = '00002'"));
    ASSERT_EQ(c->result(disp::MoveBasicRecord, {kAdmin, kAdmin, kWares, QStringLiteral("00002"), QStringLiteral("00001"), from, 1, -9}), 0);
    const QString to = QStringLiteral("0000200002");
    // The seed put exactly one row of this ware in each of these tables. None may stay under the
    // old id, and the one row must be found under the new id, neither lost nor doubled.
    for (const char* t : {"AAAAAEY", "AAAAAEW", "AAAAABB", "AAAAABP"}) {
        EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE WareID = '%2'").arg(QLatin1String(t), from)), 0) << t;
        EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE WareID = '%2'").arg(QLatin1String(t), to)), 1) << t;
    }
    // Deleted rows count here too: the ware's own row has taken the new id and left no marked
    // copy.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT WHERE SelfID = '%1'").arg(from)), 0);
    // The parent and the level are rewritten with the id; ten digits make level 2.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT ParentID || '/' || NodeIndex FROM AAAAAFT WHERE SelfID = '%1'").arg(to)).toString(),
              QStringLiteral("00002/2"));
    // Both parents are recounted: 00001 goes from 3 to 2, and 00002 from the 1 set by hand to 2.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT NodeSum FROM AAAAAFT WHERE SelfID = '00001'")), 2);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT NodeSum FROM AAAAAFT WHERE SelfID = '00002'")), 2);

    struct Case { const char* what; QString id, target; int expect; };
    // A record with children does not move (-4), nor can a record become its own parent (-9). The
    // last target has 25 digits, which is level 5, so a child there would need a sixth level; it
    // gets the same -9.
    const Case refused[] = {
        {"a class", QStringLiteral("00001"), QStringLiteral("00002"), -4},
        {"into its own subtree", QStringLiteral("0000200001"), QStringLiteral("0000200001"), -9},
        {"below the lowest level", QStringLiteral("0000100003"), QStringLiteral("0000100001000010000100001"), -9},
    };
    // The root itself never moves; a save mode that is no number saves nothing.
    EXPECT_EQ(c->result(disp::MoveBasicRecord, {kAdmin, kAdmin, kWares, QStringLiteral("00002"), QString(), kAdmin, 1, -9}), -1);
    // The mode is the text x where a number is expected. It must not be read as 0, which would add
    // a new ware.
    EXPECT_EQ(c->result(disp::SaveWare, padded({kAdmin, kAdmin, QString(), QStringLiteral("x"), QStringLiteral("00002"), kWares,
                                                QStringLiteral("坏")}, 43)), -1);
    // The arguments run the other way round from the struct, target before id.
    for (const Case& k : refused)
        EXPECT_EQ(c->result(disp::MoveBasicRecord, {kAdmin, kAdmin, kWares, k.target, QString(), k.id, 1, -9}), k.expect) << k.what;
    // This ware has no rows or stock, so AllotRow alone causes the -6.
    server.sql(QStringLiteral("UPDATE AAAAAFT SET AllotRow = 1 WHERE SelfID = '0000100003'"));
    EXPECT_EQ(c->result(disp::MoveBasicRecord, {kAdmin, kAdmin, kWares, QStringLiteral("00002"), QString(), QStringLiteral("0000100003"), 1, -9}), -6);
}

TEST_F(MasterWritesTest, MergeRefusalsAndJoinedLots)
{
    // The source is the unused ware and the target the one with stock, a serial number and posted
    // rows. In the call the source comes first; it disappears and the target stays.
    const QString src = QStringLiteral("0000100003"), dst = QStringLiteral("0000100001");
    auto merge = [&] { return c->result(disp::MergeBasicRecord, {kAdmin, kAdmin, src, dst, kWares, -9}); };
    // Each step sets up one obstacle and clears the one before it, so the codes show up singly. A
    // leftover from an earlier step could answer in place of the one being tested.
    server.sql(QStringLiteral("UPDATE AAAAAFT SET ColorGroupID = '00001' WHERE SelfID = '0000100003'"));
    EXPECT_EQ(merge(), -9);
    // The group is cleared and the target's costing mode now differs from the source's, giving -8.
    server.sql(QStringLiteral("UPDATE AAAAAFT SET ColorGroupID = ''; UPDATE AAAAAFT SET CostingMode = 1 WHERE SelfID = '0000100001'"));
    EXPECT_EQ(merge(), -8);
    // The target is back at mode 0 and the source has mode 2, which answers -7 and not the -8 of
    // the step before.
    server.sql(QStringLiteral("UPDATE AAAAAFT SET CostingMode = 0 WHERE SelfID = '0000100001'; UPDATE AAAAAFT SET CostingMode = 2 WHERE SelfID = '0000100003'"));
    EXPECT_EQ(merge(), -7);
    // Both wares now have the serial number SN-1. Joined, the target would hold it twice, hence
    // -5.
    server.sql(QStringLiteral("UPDATE AAAAAFT SET CostingMode = 0 WHERE SelfID = '0000100003';"
                              "INSERT INTO AAAAAEW (SerialNo, WareID, StockID, CompanyID) VALUES ('SN-1', '0000100003', '00001', '00001')"));
    EXPECT_EQ(merge(), -5);
    // With the serial removed the source gets a lot of its own, 10 pieces for 50, in the same
    // company and store as the target's 10 for 30.
    server.sql(QStringLiteral("DELETE FROM AAAAAEW WHERE WareID = '0000100003';"
                              "INSERT INTO AAAAAEY (CompanyID, WareID, StockID, Quantity, SumTo, Price) VALUES ('00001', '0000100003', '00001', 10, 50, 5)"));
    // An unknown target is refused before the real merge, which needs the source still in place.
    EXPECT_EQ(c->result(disp::MergeBasicRecord, {kAdmin, kAdmin, src, QStringLiteral("0000100099"), kWares, -9}), -1);
    ASSERT_EQ(merge(), 0);
    // The two lots become one row: 10 + 10 = 20 pieces and 30 + 50 = 80 in amount. The price is
    // worked out again as 80 / 20 = 4 and not taken over from the 3 or the 5.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) || '/' || SUM(Quantity) || '/' || SUM(SumTo) || '/' || MAX(Price) FROM AAAAAEY "
                                           "WHERE WareID = '%1'").arg(dst)).toString(),
              QStringLiteral("1/20.0/80.0/4.0"));
    // The joined lot's costing pool holds it once; the merged ware's pool holds nothing.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(WareID || '=' || Quantity || '/' || Cents, ' ') FROM tv_cost_pool "
                                           "WHERE Quantity <> 0 OR Cents <> 0")).toString(),
              QStringLiteral("%1=20.0/8000").arg(dst));
    // The source's row is removed, not marked as deleted, and its class counts one child less.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT WHERE SelfID = '%1'").arg(src)), 0);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT NodeSum FROM AAAAAFT WHERE SelfID = '00001'")), 2);
}

TEST_F(MasterWritesTest, MergedClientsAndAccountsJoinTheirBalances)
{
    server.sql(QStringLiteral(R"(
INSERT INTO AAAAABY (SelfID, ParentID, NodeIndex, CodeName, LongName, ReceiveSumTo, PayableSumTo) VALUES
  ('00001', '00000', 1, 'A', '甲', 30, 5), ('00002', '00000', 1, 'B', '乙', 12, 0);
INSERT INTO AAAAABW (ClientID, CompanyID, ReceiveSumTo, PayableSumTo, InitReceiveSumTo) VALUES
  ('00001', '00001', 10, 5, 10), ('00001', '00002', 20, 0, 0), ('00002', '00001', 12, 0, 2);
INSERT INTO AAAAABB (BillDetailID, BillID, ClientID) VALUES (9, 9, '00001');
)"));
    // 00001 is joined into 00002. Both have a balance with company 00001, while only the source
    // has one with company 00002, so the merge must add in one case and take the row over in the
    // other.
    ASSERT_EQ(c->result(disp::MergeBasicRecord, {kAdmin, kAdmin, QStringLiteral("00001"), QStringLiteral("00002"), QStringLiteral("AAAAABY"), -9}), 0);
    // In company 00001 the balances add to 10 + 12 = 22 and the openings to 10 + 2 = 12. The
    // source's 20 in company 00002 moves over unchanged.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(CompanyID || ':' || ReceiveSumTo || '/' || InitReceiveSumTo, ' ') FROM "
                                           "(SELECT * FROM AAAAABW WHERE ClientID = '00002' ORDER BY CompanyID)")).toString(),
              QStringLiteral("00001:22.0/12.0 00002:20.0/0.0"));
    // The totals on the client's own record are added as well, 30 + 12 and 5 + 0, and still equal
    // the sum over the companies, 22 + 20.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT ReceiveSumTo || '/' || PayableSumTo FROM AAAAABY WHERE SelfID = '00002'")).toString(),
              QStringLiteral("42.0/5.0"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABW WHERE ClientID = '00001'")).toInt(), 0);
    // Bill rows must follow to the target, or they would name a client that no longer exists.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT ClientID FROM AAAAABB WHERE BillDetailID = 9")).toString(), QStringLiteral("00002"));
    // Two bank accounts: the amounts join in the target.
    server.sql(QStringLiteral("INSERT INTO AAAAAAC (SelfID, ParentID, NodeIndex, CodeName, SumTo, SumTo00) VALUES "
                              "('000010000400001', '0000100004', 3, '10401', 5, 1), ('000010000400002', '0000100004', 3, '10402', 7, 2);"
                              "UPDATE AAAAAAC SET NodeSum = 2 WHERE SelfID = '0000100004'"));
    ASSERT_EQ(c->result(disp::MergeBasicRecord, {kAdmin, kAdmin, QStringLiteral("000010000400001"), QStringLiteral("000010000400002"),
                                                 QStringLiteral("AAAAAAC"), -9}), 0);
    // SumTo adds to 5 + 7 = 12 and SumTo00 to 1 + 2 = 3; the parent's count then drops from 2 to
    // 1.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT SumTo || '/' || SumTo00 FROM AAAAAAC WHERE SelfID = '000010000400002'")).toString(),
              QStringLiteral("12.0/3.0"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT NodeSum FROM AAAAAAC WHERE SelfID = '0000100004'")).toInt(), 1);
}

TEST_F(MasterWritesTest, MergesAndOpeningsAddBalancesAsAmounts)
{
    // 0.1 + 0.2 and 0.7 + 0.1 carry binary noise as doubles (0.30000000000000004, 0.7999999999999999):
    // a merge and an opening change add through the same rounding as a post, so each balance is
    // the sum in cents; a company both accounts have keeps the source's balance too.
    server.sql(QStringLiteral(R"(
INSERT INTO AAAAABY (SelfID, ParentID, NodeIndex, CodeName, LongName, ReceiveSumTo, PayableSumTo) VALUES
  ('00001', '00000', 1, 'A', '甲', 0.1, 0.7), ('00002', '00000', 1, 'B', '乙', 0.2, 0.1), ('00003', '00000', 1, 'C', '丙', 0.1, 0);
INSERT INTO AAAAABW (ClientID, CompanyID, ReceiveSumTo, PayableSumTo, InitPayableSumTo) VALUES
  ('00001', '00001', 0.1, 0.7, 0.7), ('00002', '00001', 0.2, 0.1, 0.1),
  ('00003', COALESCE((SELECT SelfID FROM AAAAACD WHERE IsHeadQuarter = 1 ORDER BY SelfID), '00001'), 0.1, 0, 0);
INSERT INTO AAAAAAC (SelfID, ParentID, NodeIndex, CodeName, SumTo, SumTo00) VALUES
  ('000010000400001', '0000100004', 3, '10401', 0.1, 0.7), ('000010000400002', '0000100004', 3, '10402', 0.2, 0.1),
  ('000010000400003', '0000100004', 3, '10403', 0.1, 0);
UPDATE AAAAAAC SET NodeSum = 3 WHERE SelfID = '0000100004';
INSERT INTO AAAAAAA (CompanyID, AccountID, SumTo, SumTo00, SumTo03) VALUES
  ('00001', '000010000400001', 0.1, 0.7, 0.1), ('00001', '000010000400002', 0.2, 0.1, 0.2), ('00002', '000010000400001', 0.7, 0, 0.7);
)"));
    // Both merges go from the record ending in 1 to the one ending in 2. The records ending in 3
    // take no part and are kept for the opening changes below.
    ASSERT_EQ(c->result(disp::MergeBasicRecord, {kAdmin, kAdmin, QStringLiteral("00001"), QStringLiteral("00002"), QStringLiteral("AAAAABY"), -9}), 0);
    ASSERT_EQ(c->result(disp::MergeBasicRecord, {kAdmin, kAdmin, QStringLiteral("000010000400001"), QStringLiteral("000010000400002"),
                                                 QStringLiteral("AAAAAAC"), -9}), 0);
    // The opening changes: 0 -> 0.2 on a balance of 0.1.
    ASSERT_EQ(c->result(disp::SaveClient, padded({kAdmin, kAdmin, QString(), 1, QStringLiteral("00003"), QStringLiteral("AAAAABY"),
                                                  QStringLiteral("丙")}, 46, {{8, QStringLiteral("C")}, {19, 0.2}})), 0);
    // In mode 1 the fifth value is the record's own id, where mode 0 has the parent. The new
    // opening of 0.2 replaces 0, and the difference is added to the balance of 0.1, giving 0.3.
    ASSERT_EQ(c->result(disp::SaveAccount, padded({kAdmin, kAdmin, QString(), 1, QStringLiteral("000010000400003"), QStringLiteral("AAAAAAC"),
                                                   QStringLiteral("工行")}, 18, {{8, QStringLiteral("10403")}, {10, 0.2}})), 0);

    struct Case { const char* sql; double expected; };
    // 0.3 is 0.1 + 0.2 and 0.8 is 0.7 + 0.1. The 0.7 in company 00002 had no row on the target's
    // side and is taken over as it is. The count of 0 shows that the source's company rows are
    // gone, so nothing is counted twice.
    const Case cases[] = {
        {"SELECT ReceiveSumTo FROM AAAAABW WHERE ClientID = '00002' AND CompanyID = '00001'", 0.3},
        {"SELECT PayableSumTo FROM AAAAABW WHERE ClientID = '00002' AND CompanyID = '00001'", 0.8},
        {"SELECT InitPayableSumTo FROM AAAAABW WHERE ClientID = '00002' AND CompanyID = '00001'", 0.8},
        {"SELECT ReceiveSumTo FROM AAAAABY WHERE SelfID = '00002'", 0.3},
        {"SELECT PayableSumTo FROM AAAAABY WHERE SelfID = '00002'", 0.8},
        {"SELECT SumTo FROM AAAAAAC WHERE SelfID = '000010000400002'", 0.3},
        {"SELECT SumTo00 FROM AAAAAAC WHERE SelfID = '000010000400002'", 0.8},
        {"SELECT SumTo FROM AAAAAAA WHERE AccountID = '000010000400002' AND CompanyID = '00001'", 0.3},
        {"SELECT SumTo00 FROM AAAAAAA WHERE AccountID = '000010000400002' AND CompanyID = '00001'", 0.8},
        {"SELECT SumTo03 FROM AAAAAAA WHERE AccountID = '000010000400002' AND CompanyID = '00001'", 0.3},
        {"SELECT SumTo FROM AAAAAAA WHERE AccountID = '000010000400002' AND CompanyID = '00002'", 0.7},
        {"SELECT COUNT(*) FROM AAAAAAA WHERE AccountID = '000010000400001'", 0},
        {"SELECT SUM(ReceiveSumTo) FROM AAAAABW WHERE ClientID = '00003'", 0.3},
        {"SELECT SUM(InitReceiveSumTo) FROM AAAAABW WHERE ClientID = '00003'", 0.2},
        {"SELECT ReceiveSumTo FROM AAAAABY WHERE SelfID = '00003'", 0.3},
        {"SELECT SumTo FROM AAAAAAC WHERE SelfID = '000010000400003'", 0.3},
        {"SELECT SumTo00 FROM AAAAAAC WHERE SelfID = '000010000400003'", 0.2},
    };
    // EXPECT_EQ compares doubles exactly, which is the point here: 0.30000000000000004 would pass
    // EXPECT_DOUBLE_EQ but fails this check.
    for (const Case& k : cases)
        EXPECT_EQ(server.scalar(QLatin1String(k.sql)).toDouble(), k.expected) << k.sql;
}

TEST_F(MasterWritesTest, SimpleKindsDeleteAndMerge)
{
    // Ware 0000100001 has unit 00001 as its base and 00002 as a further unit of 10; ware
    // 0000100002 has only 00003. The merge results below turn on which units meet in one ware.
    server.sql(QStringLiteral(R"(
INSERT INTO AAAAAFN (SelfID, ParentID, NodeIndex, CodeName, LongName) VALUES ('00001', '00000', 1, 'G', '个'), ('00002', '00000', 1, 'H', '盒'),
  ('00003', '00000', 1, 'X', '箱');
UPDATE AAAAAFT SET UnitID = '00001' WHERE SelfID = '0000100001';
UPDATE AAAAAFT SET UnitID = '00003' WHERE SelfID = '0000100002';
INSERT INTO AAAAAFX (WareID, UnitRowNumber, UnitID, UnitRate) VALUES ('0000100001', 1, '00002', 10);
)"));
    const QString units = QStringLiteral("AAAAAFN");
    EXPECT_EQ(c->result(disp::DeleteBasicRecord, {kAdmin, kAdmin, QStringLiteral("00001"), units, -9}), -2);
    // Ware 0000100001 uses both units, so joining them would give it the same unit twice, once as
    // base and once at rate 10. No ware has both 00003 and 00002, so the next merge goes through.
    EXPECT_EQ(c->result(disp::MergeBasicRecord, {kAdmin, kAdmin, QStringLiteral("00002"), QStringLiteral("00001"), units, -9}), -4);
    ASSERT_EQ(c->result(disp::MergeBasicRecord, {kAdmin, kAdmin, QStringLiteral("00003"), QStringLiteral("00002"), units, -9}), 0);
    // The ware's reference follows the merge to the remaining unit.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT UnitID FROM AAAAAFT WHERE SelfID = '0000100002'")).toString(), QStringLiteral("00002"));
    EXPECT_EQ(c->result(disp::DeleteBasicRecord, {kAdmin, kAdmin, QStringLiteral("00003"), units, -9}), -1);   // merged away
    // The head office is found by its flag, not by a fixed id, and the check below keeps an empty
    // id from reaching the delete.
    const QString head = server.scalar(QStringLiteral("SELECT SelfID FROM AAAAACD WHERE IsHeadQuarter = 1")).toString();
    ASSERT_FALSE(head.isEmpty());
    EXPECT_EQ(c->result(disp::DeleteBasicRecord, {kAdmin, kAdmin, head, QStringLiteral("AAAAACD"), -9}), -3);
    // The area list of the statistics: kind Z, every class by "%".
    server.sql(QStringLiteral("INSERT INTO AAAAAAJ (SelfID, ParentID, NodeIndex, CodeName, LongName) VALUES ('00007', '00000', 1, 'BJ', '北京')"));
    // The percent sign is accepted as a class for this kind, although it is not an id.
    EXPECT_EQ(c->result(disp::OpenBasicTable, {kAdmin, kAdmin, QStringLiteral("Z"), QStringLiteral("%"), QString(), -9}), 0);
}

TEST_F(MasterWritesTest, SaveGroupKeepsOrUndoesARecordsCalls)
{
    ASSERT_EQ(c->result(disp::BeginSaveGroup, {kAdmin, kAdmin, -9}), 0);
    // Groups do not nest: a second begin on the same session is refused and the first group stays
    // open.
    EXPECT_EQ(c->result(disp::BeginSaveGroup, {kAdmin, kAdmin, -9}), -1);
    QString id;
    ASSERT_EQ(addWare(*c, kAdmin, QStringLiteral("00002"), QStringLiteral("G1"), QString(), &id), 0);
    EXPECT_EQ(addWare(*c, kAdmin, QStringLiteral("00002"), QStringLiteral("KL")), -4);   // refused inside the group: only it is undone
    // This save still works after the refused one, and belongs to the same group as the ware it
    // prices.
    ASSERT_EQ(c->result(disp::SaveWareExtra, padded({kAdmin, kAdmin, id}, 64, {{4, 9.0}})), 0);
    // The third value decides: 0 undoes every call since the begin, 1 keeps them. The ware was
    // saved with 0 as its answer, yet it is gone afterwards.
    ASSERT_EQ(c->result(disp::EndSaveGroup, {kAdmin, kAdmin, 0, -9}), 0);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT WHERE CodeName = 'G1'")), 0);
    // The group is already closed, so there is nothing left to end.
    EXPECT_EQ(c->result(disp::EndSaveGroup, {kAdmin, kAdmin, 1, -9}), -1);

    ASSERT_EQ(c->result(disp::BeginSaveGroup, {kAdmin, kAdmin, -9}), 0);
    ASSERT_EQ(addWare(*c, kAdmin, QStringLiteral("00002"), QStringLiteral("G2"), QString(), &id), 0);
    ASSERT_EQ(c->result(disp::SaveWareExtra, padded({kAdmin, kAdmin, id}, 64, {{4, 9.0}})), 0);
    ASSERT_EQ(c->result(disp::EndSaveGroup, {kAdmin, kAdmin, 1, -9}), 0);
    // The ware and the price from its second call were kept together.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT PriceRetail FROM AAAAAFT WHERE CodeName = 'G2'")), 9);

    // A connection lost inside a group undoes it; the account set stays writable.
    {
        // The destructor at the end of this block drops the connection while the group is still
        // open; no EndSaveGroup is sent.
        RawClient other(server.port());
        other.openSet(server.accountSet());
        ASSERT_EQ(other.result(disp::BeginSaveGroup, {kAdmin, kAdmin, -9}), 0);
        ASSERT_EQ(addWare(other, kAdmin, QStringLiteral("00002"), QStringLiteral("G3")), 0);
    }
    // Starts at a value other than 0, so the loop runs at least once.
    int added = -99;
    // The server may need a moment to notice the lost connection and undo its group, and a save
    // can fail until then. The loop tries up to 50 times with 50 ms between, about 2.5 seconds of
    // waiting, and stops at the first success so that G4 is added once.
    for (int i = 0; i < 50 && added != 0; ++i) {
        added = addWare(*c, kAdmin, QStringLiteral("00002"), QStringLiteral("G4"));
        if (added != 0)
            QThread::msleep(50);
    }
    EXPECT_EQ(added, 0);
    // The ware saved on the lost connection must be gone, although its save had answered 0.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT WHERE CodeName = 'G3'")), 0);
}

TEST_F(MasterWritesTest, SeededRandomWalkKeepsTheTreeSound)
{
    // Each run takes a new seed, and a failure prints it; putting that number here repeats the
    // walk.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    // The calls of the walk only re-home or join stock, so this total must hold after each step.
    const double stockBefore = server.scalar(QStringLiteral("SELECT SUM(Quantity) FROM AAAAAEY")).toDouble();
    // Draws one id from the query's rows, or an empty text when there are none. The queries sort
    // by SelfID, so the same seed picks the same records; without the order the walk could not be
    // repeated.
    auto pick = [&](const QString& sql) {
        QStringList ids = server.scalar(QStringLiteral("SELECT group_concat(SelfID) FROM (") + sql + QLatin1Char(')')).toString()
                              .split(QLatin1Char(','), Qt::SkipEmptyParts);
        return ids.isEmpty() ? QString() : ids.at(int(rng() % ids.size()));
    };
    // A leaf is any live record with no children, so this also covers a top class that is still
    // empty.
    const QString leaves = QStringLiteral("SELECT SelfID FROM AAAAAFT WHERE Deleted = 0 AND NodeSum = 0 AND SelfID <> '00000' ORDER BY SelfID");
    // Despite the name this takes leaves too, so an add or move can hit a ware in use and be
    // refused. Ids shorter than 20 digits are levels 1 to 3, which leaves room for a child below
    // each.
    const QString classes = QStringLiteral("SELECT SelfID FROM AAAAAFT WHERE Deleted = 0 AND SelfID <> '00000' AND length(SelfID) < 20 ORDER BY SelfID");
    int code = 0;
    for (int step = 0; step < 80; ++step) {
        const int op = int(rng() % 5);
        const QString a = pick(leaves), b = pick(op == 2 ? classes : leaves);
        // The results are mostly not looked at: a ware merged into itself or one with posted rows
        // being deleted is refused, and the checks below must hold after a refusal just as after a
        // success.
        switch (op) {
        // The counter gives every new ware a code of its own, so an add never fails over a
        // duplicate.
        case 0: addWare(*c, kAdmin, pick(classes), QStringLiteral("R%1").arg(++code)); break;
        case 1:
            // The child is added only when the leaf could be classified, so a posted ware gets no
            // child here.
            if (!a.isEmpty() && c->result(disp::ClassifyBasicRecord, {kAdmin, kAdmin, QStringLiteral("P"), a, -9}) == 0)
                addWare(*c, kAdmin, a, QStringLiteral("R%1").arg(++code));
            break;
        case 2: c->result(disp::MoveBasicRecord, {kAdmin, kAdmin, kWares, b, QString(), a, 1, -9}); break;
        case 3: c->result(disp::MergeBasicRecord, {kAdmin, kAdmin, a, b, kWares, -9}); break;
        case 4: c->result(disp::DeleteBasicRecord, {kAdmin, kAdmin, a, kWares, -9}); break;
        }
        SCOPED_TRACE(testing::Message() << "step " << step << " op " << op);
        // Ids follow the tree, levels follow the ids, classes count their live children.
        ASSERT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT WHERE SelfID <> '00000' AND (NodeIndex <> length(SelfID) / 5 "
                                           "OR ParentID <> CASE WHEN length(SelfID) = 5 THEN '00000' ELSE substr(SelfID, 1, length(SelfID) - 5) END)")), 0);
        // A call that adds, moves, merges or deletes a record without recounting its parent shows
        // up here at once.
        ASSERT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT P WHERE P.Deleted = 0 AND P.SelfID <> '00000' AND P.NodeSum <> "
                                           "(SELECT COUNT(*) FROM AAAAAFT C WHERE C.ParentID = P.SelfID AND C.Deleted = 0)")), 0);
        // No live record may hang below a parent that is deleted or gone; records directly below
        // the root are left out.
        ASSERT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT C WHERE C.Deleted = 0 AND C.SelfID <> '00000' AND C.ParentID <> '00000' AND NOT EXISTS "
                                           "(SELECT 1 FROM AAAAAFT P WHERE P.SelfID = C.ParentID AND P.Deleted = 0)")), 0);
        // Nothing refers to a ware that is gone; stock is neither made nor lost.
        for (const char* t : {"AAAAAEY", "AAAAAEW", "AAAAABB", "AAAAABP", "AAAAAAR"})
            ASSERT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM %1 X WHERE NOT EXISTS (SELECT 1 FROM AAAAAFT W WHERE W.SelfID = X.WareID)")
                                    .arg(QLatin1String(t))), 0) << t;
        // Compared with a small tolerance because the sum is made of doubles.
        ASSERT_NEAR(server.scalar(QStringLiteral("SELECT SUM(Quantity) FROM AAAAAEY")).toDouble(), stockBefore, 1e-6);
        // A lot with no pieces left must not keep an amount.
        ASSERT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM AAAAAEY WHERE Quantity = 0 AND SumTo <> 0")), 0);
    }
}
