// The master-data list's methods on a real server: a class's rows and the list of every class
// (only what the operator may see; others' private memos never), the eight-text search (codes by
// prefix, names by fragment, barcodes also among a ware's extra codes), one record's row, class
// paths, and bad input (unknown kind, malformed id) answered -1 with nothing to fetch.
#include "RawClient.h"
#include "helper_limited.h"
#include "TestServer.h"
#include <gtest/gtest.h>

using testkit::RawClient;

namespace {

// Besides the operator's id this is the root's id, passed as the class to list the records
// directly below the top.
const QString kAdmin = QStringLiteral("00000");

class MasterListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 饮料 holds the class 碳酸 and the ware KL99; 碳酸 holds XB02 and KL01, whose OrderNo values
        // run against their ids so that display order shows. XB02 has the extra barcode 777888.
        // For person 00001 the last row switches off CanQuery on KL99, and his LIMIT is empty.
        server.sql(QStringLiteral(R"(
INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, NodeIndex, CodeName, LongName) VALUES ('00001', '00000', 2, 2, 'YL', '饮料'),
  ('0000100001', '00001', 1, 3, 'TS', '碳酸');
INSERT INTO AAAAAFT (SelfID, ParentID, NodeIndex, OrderNo, CodeName, LongName, BarCode, Standard, ClientID, PositionID)
  VALUES ('000010000100001', '0000100001', 4, 2, 'KL01', '可乐', '690001', '330ml', '00001', '00001'),
         ('000010000100002', '0000100001', 4, 1, 'XB02', '雪碧', '690002', '500ml', '', ''),
         ('0000100002', '00001', 3, 0, 'KL99', '矿泉水', '', '', '', '');
INSERT INTO AAAAAFT (SelfID, ParentID, NodeIndex, CodeName, LongName, Deleted) VALUES ('0000100003', '00001', 3, 'OLD', '旧', 1);
INSERT INTO AAAAAFV (MultiMode, WareID, UnitID, ClientID, CodeName, BarCode) VALUES (2, '000010000100002', '', '', '', '777888');
INSERT INTO AAAAABY (SelfID, ParentID, NodeIndex, CodeName, LongName) VALUES ('00001', '00000', 2, 'GY', '供应商甲');
INSERT INTO AAAAADI (SelfID, ParentID, NodeIndex, CodeName, LongName) VALUES ('00001', '00000', 2, 'A1', '一号位');
INSERT INTO AAAAADG (SelfID, ParentID, NodeIndex, CodeName, LongName, CompanyID) VALUES ('00001', '00000', 2, 'W5', '王五', '00001');
INSERT INTO AAAAACV (PersonID, "LIMIT") VALUES ('00001', '');
INSERT INTO AAAAADA (SelfID, ParentID, NodeIndex, Content, PersonID, Private) VALUES ('00001', '00000', 2, '公开', '00000', 0),
  ('00002', '00000', 2, '私事', '00000', 1), ('00003', '00000', 2, '我的私事', '00001', 1);
INSERT INTO AAAAAAM (PersonID, TableName, SelfID, CanQuery, CanAdd, CanModify, CanDelete) VALUES ('00001', 'AAAAAFT', '0000100002', 0, 0, 0, 0);
)"));
        c = std::make_unique<RawClient>(server.port());
        c->openSet(server.accountSet());
    }
    // Logs in as person 00001, 王五 in the seed. It needs the administrator's session c, which sets
    // his password first.
    std::unique_ptr<RawClient> limited() { return limitedSession(server, *c, QStringLiteral("00001")); }
    // One field of all rows, in the order they arrived. An unknown field leaves f at -1, so the
    // loop does not run and the list is empty.
    static QStringList column(const wire::PacketData& p, const QString& field)
    {
        QStringList out;
        int f = -1;
        for (int i = 0; i < p.fields.size(); ++i)
            if (p.fields[i].name.compare(field, Qt::CaseInsensitive) == 0)
                f = i;
        for (int r = 0; f >= 0 && r < p.rowCount; ++r)
            out << p.cell(size_t(r) * size_t(p.fields.size()) + size_t(f)).toString();
        return out;
    }
    QStringList list(RawClient& cl, const QString& op, const QString& kind, const QString& cls, const QString& filter, const QString& field)
    {
        if (cl.result(disp::OpenBasicTable, {op, kAdmin, kind, cls, filter, -9}) < 0)
            return {QStringLiteral("<none>")};
        return column(cl.fetch(QStringLiteral("BasicProvider")), field);
    }
    QStringList search(const QStringList& texts)
    {
        // The call takes eight texts in fixed places. Missing ones are sent empty and set no
        // condition, so a list of an empty text and KL searches by the second text alone.
        QVariantList a{kAdmin, kAdmin, QStringLiteral("P")};
        for (int i = 0; i < 8; ++i)
            a << (i < texts.size() ? texts[i] : QString());
        a << QString() << -9;
        if (c->result(disp::SearchBasicTable, a) < 0)
            return {QStringLiteral("<none>")};
        return column(c->fetch(QStringLiteral("BasicProvider")), QStringLiteral("CodeName"));
    }
    testkit::TestServer server;
    std::unique_ptr<RawClient> c;
};

} // namespace

TEST_F(MasterListTest, ClassRowsAndListOfEveryClass)
{
    // XB02 has OrderNo 1 and KL01 has 2, so the higher id comes first.
    EXPECT_EQ(list(*c, kAdmin, QStringLiteral("P"), QStringLiteral("0000100001"), QString(), QStringLiteral("CodeName")),
              (QStringList{QStringLiteral("XB02"), QStringLiteral("KL01")}));   // display order
    // The class shows its subclass and its ware. The 1 is the NodeSum as seeded for 碳酸, not a
    // count of the two wares below it.
    EXPECT_EQ(list(*c, kAdmin, QStringLiteral("P"), QStringLiteral("00001"), QString(), QStringLiteral("NodeSum")),
              (QStringList{QStringLiteral("1"), QStringLiteral("0")}));          // the deleted ware never comes back
    // An empty class lists the wares of all classes and leaves the classes themselves out. The
    // kind may be given in lower case.
    EXPECT_EQ(list(*c, kAdmin, QStringLiteral("p"), QString(), QString(), QStringLiteral("CodeName")),
              (QStringList{QStringLiteral("KL99"), QStringLiteral("XB02"), QStringLiteral("KL01")}));
    // Only the ClientID is stored with the ware; the name comes from the client's record. KL01, in
    // row 1, is the one ware that has a client.
    const auto names = list(*c, kAdmin, QStringLiteral("P"), QStringLiteral("0000100001"), QString(), QStringLiteral("ClientName"));
    EXPECT_EQ(names.value(1), QStringLiteral("供应商甲"));
    EXPECT_EQ(list(*c, kAdmin, QStringLiteral("P"), QStringLiteral("0000100001"), QString(), QStringLiteral("PositionName")).value(1),
              QStringLiteral("一号位"));
    EXPECT_EQ(list(*c, kAdmin, QStringLiteral("E"), kAdmin, QString(), QStringLiteral("LongName")), QStringList{QStringLiteral("王五")});

    // The limited operator: the ware he may not see stays out whatever filter he sends; memos: his own private ones only.
    auto l = limited();
    // KL99 is missing here, though the administrator gets it above, because of the operator's
    // CanQuery of 0.
    EXPECT_EQ(list(*l, QStringLiteral("00001"), QStringLiteral("P"), QString(), QString(), QStringLiteral("CodeName")),
              (QStringList{QStringLiteral("XB02"), QStringLiteral("KL01")}));
    // The administrator's private memo 私事 stays out; the public one and the operator's own private
    // one remain.
    EXPECT_EQ(list(*l, QStringLiteral("00001"), QStringLiteral("M"), kAdmin, QStringLiteral("00001"), QStringLiteral("Content")),
              (QStringList{QStringLiteral("公开"), QStringLiteral("我的私事")}));
    // The administrator gets all three, the other person's private memo included.
    EXPECT_EQ(list(*c, kAdmin, QStringLiteral("M"), kAdmin, QString(), QStringLiteral("Content")).size(), 3);
    // CRM clients: his own and nobody's; one handed over to someone else is out of his list.
    server.sql(QStringLiteral("INSERT INTO AAAAACG (SelfID, ParentID, NodeIndex, CodeName, UserID) VALUES ('00001', '00000', 1, 'MINE', '00001'), "
                              "('00002', '00000', 1, 'FREE', ''), ('00003', '00000', 1, 'GONE', '00009')"));
    // The record with an empty UserID belongs to nobody and is shown; the one owned by 00009 is
    // not.
    EXPECT_EQ(list(*l, QStringLiteral("00001"), QStringLiteral("C"), kAdmin, QStringLiteral("00001"), QStringLiteral("CodeName")),
              (QStringList{QStringLiteral("MINE"), QStringLiteral("FREE")}));
    EXPECT_EQ(list(*c, kAdmin, QStringLiteral("C"), kAdmin, QString(), QStringLiteral("CodeName")).size(), 3);
}

TEST_F(MasterListTest, AnEmptyClassIsAnEmptyListNotAFailure)
{
    // A new account set's lists open empty, ready for their first record.
    EXPECT_EQ(c->result(disp::OpenBasicTable, {kAdmin, kAdmin, QStringLiteral("P"), QStringLiteral("0009900099"), QString(), -9}), 0);
    EXPECT_TRUE(column(c->fetch(QStringLiteral("BasicProvider")), QStringLiteral("CodeName")).isEmpty());
}

TEST_F(MasterListTest, SearchByEightTexts)
{
    // The first text looks in several fields: here it finds a name by one character, and further
    // down the extra barcode 777888.
    EXPECT_EQ(search({QStringLiteral("可")}), QStringList{QStringLiteral("KL01")});
    // Both codes start with KL, and the rows come in OrderNo, 0 before 2. L0 in the next search
    // stands inside KL01 but not at its start, so it finds nothing.
    EXPECT_EQ(search({QString(), QStringLiteral("KL")}), (QStringList{QStringLiteral("KL99"), QStringLiteral("KL01")}));
    EXPECT_EQ(search({QString(), QStringLiteral("L0")}), QStringList{QStringLiteral("<none>")});   // codes by prefix
    EXPECT_EQ(search({QString(), QString(), QStringLiteral("碧")}), QStringList{QStringLiteral("XB02")});
    // No ware has this in its own BarCode; it is found through the extra code of XB02.
    EXPECT_EQ(search({QString(), QString(), QString(), QStringLiteral("777")}), QStringList{QStringLiteral("XB02")});
    EXPECT_EQ(search({QStringLiteral("777888")}), QStringList{QStringLiteral("XB02")});
    EXPECT_EQ(search({QString(), QString(), QString(), QString(), QStringLiteral("330")}), QStringList{QStringLiteral("KL01")});
    // KL01 is the only ware with 00001 as its ClientID and PositionID.
    EXPECT_EQ(search({QString(), QString(), QString(), QString(), QString(), QString(), QStringLiteral("00001")}),
              QStringList{QStringLiteral("KL01")});
    // Taken as a pattern, the sign would match every ware.
    EXPECT_EQ(search({QStringLiteral("%")}), QStringList{QStringLiteral("<none>")});   // wildcards taken literally
    // Another kind: the ware's own fields put no condition on it.
    ASSERT_EQ(c->result(disp::SearchBasicTable, {kAdmin, kAdmin, QStringLiteral("B"), QString(), QString(), QStringLiteral("供应"),
                                                 QStringLiteral("690"), QStringLiteral("330"), QString(), QString(), QString(), QString(), -9}), 0);
    EXPECT_EQ(column(c->fetch(QStringLiteral("BasicProvider")), QStringLiteral("CodeName")), QStringList{QStringLiteral("GY")});
}

TEST_F(MasterListTest, OneRecordAndClassPath)
{
    ASSERT_EQ(c->result(disp::OpenBasicData, {kAdmin, kAdmin, QStringLiteral("P"), QStringLiteral("000010000100001"), QString(), QString(), -9}), 0);
    EXPECT_EQ(column(c->fetch(QStringLiteral("BasicProvider")), QStringLiteral("Standard")), QStringList{QStringLiteral("330ml")});
    // A deleted ware keeps its row but cannot be opened by its id.
    EXPECT_EQ(c->result(disp::OpenBasicData, {kAdmin, kAdmin, QStringLiteral("P"), QStringLiteral("0000100003"), QString(), QString(), -9}), -1);

    wire::Message m = c->call(disp::GetClassPath, {kAdmin, kAdmin, QStringLiteral("P"), QStringLiteral("000010000100001"), QString(), -9});
    ASSERT_EQ(m.answer.args.value(5).toInt(), 0);
    // The path names the classes above the record and leaves out the record itself. A record
    // directly below the root therefore has the bare backslash, as in the next call.
    EXPECT_EQ(m.answer.args.value(4).toString(), QStringLiteral("\\饮料\\碳酸"));
    m = c->call(disp::GetClassPath, {kAdmin, kAdmin, QStringLiteral("P"), QStringLiteral("00001"), QString(), -9});
    EXPECT_EQ(m.answer.args.value(4).toString(), QStringLiteral("\\"));
    m = c->call(disp::GetClassPath, {kAdmin, kAdmin, QStringLiteral("P"), QStringLiteral("99999"), QString(), -9});
    EXPECT_EQ(m.answer.args.value(5).toInt(), -1);
}

TEST_F(MasterListTest, BadInputAnswersMinusOne)
{
    struct Case { int disp; QVariantList args; };
    // Each case has one bad value: an unknown kind, a kind with no list here, a class id carrying
    // SQL, an id of three digits where ids are built from groups of five, and an empty kind.
    const Case cases[] = {
        {disp::OpenBasicTable, {kAdmin, kAdmin, QStringLiteral("X"), QString(), QString(), -9}},
        {disp::OpenBasicTable, {kAdmin, kAdmin, QStringLiteral("I"), QString(), QString(), -9}},   // bill types are no master data here
        {disp::OpenBasicTable, {kAdmin, kAdmin, QStringLiteral("P"), QStringLiteral("0001' OR 1=1"), QString(), -9}},
        {disp::OpenBasicData, {kAdmin, kAdmin, QStringLiteral("P"), QStringLiteral("123"), QString(), QString(), -9}},
        {disp::OpenBasicData, {kAdmin, kAdmin, QString(), QStringLiteral("00001"), QString(), QString(), -9}},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(c->result(k.disp, k.args), -1) << k.args.value(2).toString().toStdString();
        // A refused call must leave no rows waiting under the provider's name.
        EXPECT_EQ(c->fetch(QStringLiteral("BasicProvider")).rowCount, 0);
    }
    // Wrong arguments are a fault, not a result.
    EXPECT_EQ(c->call(disp::OpenBasicTable, {kAdmin, kAdmin, QStringLiteral("P"), QString(), -9}).kind, wire::Kind::Fault);
}
