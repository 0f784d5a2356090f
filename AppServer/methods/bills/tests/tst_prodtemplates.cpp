// The production templates' method (QueryProduceTemplates) on a real server: a template added
// with its rows in a save group, listed, read by id with its rows' stock, rewritten with its row
// ids kept, and deleted; every refusal (missing, class or deleted ware, negative quantity, a name
// in use, an unknown action or kind, another company's template, a row with no head of the
// session's own) answers its code and changes nothing; two sessions adding templates at once
// each keep their own rows; the rights: changes need 580, reads 523 or 580.
#include "Dispatch.h"
#include "PaddedArgs.h"
#include "Packet.h"
#include "RawClient.h"
#include "TestServer.h"
#include "args/MethodArgs.h"
#include <gtest/gtest.h>

using testkit::RawClient;
namespace A = args::QueryProduceTemplates;

namespace {

// The administrator's operator id. The same text is also sent as a company filter in
// ReadsStayInTheCompany.
const QString kAdmin = QStringLiteral("00000");

// The arguments of one call, with defaults that let a test name only the action, the kind and the
// fields it is about.
struct Call
{
    QString action, kind;
    // A variant because the tests send the id both as a number, when writing, and as text, when
    // deleting a head.
    QVariant id = 0;
    QString ware;
    QString name;
    // Carries two meanings: the amount of a row, and on a read of kind Master the id text of the
    // one head wanted. Left at 0, that read gives the list.
    QVariant quantity = 0;
    QVariant templateId = 0;
    QString stock, stock2;
    double make = 0;
    QString memo;
    QString company = QStringLiteral("00001");
    QString op = kAdmin;
};

// Puts the fields into their slots by the named indexes. The sizes, colour and custom texts are
// the same for each call, and the read test relies on them, for instance on the width of 2.5.
QVariantList argsOf(const Call& c)
{
    // Creates the full number of slots as null values, so the list has the right length whatever
    // is filled in below.
    QVariantList a(A::Count);
    a[A::OperatorID] = c.op;
    a[A::CompanyID] = c.company;
    a[A::Action] = c.action;
    a[A::Kind] = c.kind;
    a[A::ID] = c.id;
    a[A::WareID] = c.ware;
    a[A::Name] = c.name;
    a[A::Quantity] = c.quantity;
    a[A::TemplateID] = c.templateId;
    a[A::StockID] = c.stock;
    a[A::StockID2] = c.stock2;
    a[A::MakeQuantity] = c.make;
    a[A::Length] = 1.5;
    a[A::Width] = 2.5;
    a[A::Height] = 3.5;
    a[A::Color] = QStringLiteral("红");
    a[A::Custom1] = QStringLiteral("c1");
    a[A::Custom2] = QStringLiteral("c2");
    a[A::Memo] = c.memo;
    // A value that no test expects back, so a 0 in this slot has come from the server.
    a[A::Result] = -9;
    return a;
}

// An add of a head that is valid as it stands: product P1, K1 as the out store, K2 as the second
// store, 3 to make. The refusal cases spoil one part of it.
Call head(const QString& name, const QString& ware = QStringLiteral("P1"))
{
    Call c{QStringLiteral("A"), QStringLiteral("Master")};
    c.ware = ware;
    c.name = name;
    c.stock = QStringLiteral("K1");
    c.stock2 = QStringLiteral("K2");
    c.make = 3;
    return c;
}

// An add of a row carries no template id. The server puts it under the last head that the same
// session added, so a head has to be sent first on the same connection.
Call row(const QString& ware, double q, const QString& memo = {})
{
    Call c{QStringLiteral("A"), QStringLiteral("Detail")};
    c.ware = ware;
    c.quantity = q;
    c.memo = memo;
    return c;
}

// Each test runs against its own server, with the administrator logged on and the account set
// open. The helpers wrap the one method under test: one gives the bare code, the others also fetch
// the rows.
class ProdTemplates : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // M1 has 10 in K1 and 99 in K2, so the stock read back tells which store was counted. WC
        // is a class by its NodeSum and WD is deleted, for the refusals. The clerk 00001 belongs
        // to company 00001, which the rights tests build on.
        server.sql(QStringLiteral(
            "INSERT INTO AAAAADG (SelfID, ParentID, NodeIndex, CodeName, LongName, CompanyID) VALUES ('00001', '00000', 1, 'C1', '店员', '00001');"
            "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', '原料库'), ('K2', '00000', '成品库');"
            "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, UnitName0, Standard, CostingMode) VALUES "
            "('P1', '00000', 'P1', '成品', '台', 'S-1', 0), ('M1', '00000', 'M1', '材料一', '个', '', 0), "
            "('M2', '00000', 'M2', '材料二', '米', '', 1);"
            "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, NodeSum) VALUES ('WC', '00000', 'WC', '类', 1);"
            "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, Deleted) VALUES ('WD', '00000', 'WD', '停', 1);"
            "INSERT INTO AAAAAEY (IndexID, CompanyID, WareID, StockID, Quantity, StockType) VALUES "
            "(1, '00001', 'M1', 'K1', 10, 0), (2, '00001', 'M1', 'K2', 99, 0), (3, '00001', 'M2', 'K1', 8, 0)"));
        admin.openSet(server.accountSet());
    }
    int call(RawClient& c, const Call& x) { return c.result(disp::QueryProduceTemplates, argsOf(x)); }
    // The call has to come first, since it produces the rows that are then fetched. The code is
    // handed out only when the caller passes a place for it.
    QList<QVariantMap> read(RawClient& c, const Call& x, int* r = nullptr)
    {
        const int code = call(c, x);
        if (r)
            *r = code;
        return testkit::rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    }
    // Quantity stays 0, which asks for the heads under the company filter instead of a single one.
    QList<QVariantMap> list(RawClient& c, const QString& company = QStringLiteral("00001"))
    {
        Call x{QStringLiteral("R"), QStringLiteral("Master")};
        x.company = company;
        return read(c, x);
    }
    QList<QVariantMap> rows(RawClient& c, qint64 id)
    {
        Call x{QStringLiteral("R"), QStringLiteral("Detail")};
        // The read finds the rows by TemplateID, sent as text; the ID slot is not used for this.
        x.templateId = QString::number(id);
        return read(c, x);
    }
    // A template with its rows in one save group, as the editor stores it; its id.
    qint64 addTemplate(RawClient& c, const QString& name, QList<Call> items)
    {
        // These are EXPECT checks because gtest's ASSERT may only stand in a function that returns
        // void.
        EXPECT_EQ(c.result(disp::BeginSaveGroup, {kAdmin, kAdmin, -9}), 0);
        // The head goes before its rows, which would otherwise have no template to join.
        EXPECT_EQ(call(c, head(name)), 0);
        for (const Call& i : items)
            EXPECT_EQ(call(c, i), 0);
        // The 1 keeps what the group wrote; a 0 in this place undoes it.
        EXPECT_EQ(c.result(disp::EndSaveGroup, {kAdmin, kAdmin, 1, -9}), 0);
        // The calls return only a code, so the new id is looked up by name. The name must be
        // unique in the test's data, and a missing template gives 0.
        return server.scalar(QStringLiteral("SELECT ID FROM tv_prod_template WHERE Name = ?"), {name}).toLongLong();
    }
    testkit::TestServer server;
    // Declared after the server because it needs the port.
    RawClient admin{server.port()};
};

} // namespace

TEST_F(ProdTemplates, AddListReadRewriteAndDelete)
{
    const qint64 id = addTemplate(admin, QStringLiteral("桌子"), {row(QStringLiteral("M1"), 2, QStringLiteral("m")), row(QStringLiteral("M2"), 1)});
    ASSERT_GT(id, 0);

    const QList<QVariantMap> heads = list(admin);
    ASSERT_EQ(heads.size(), 1);
    // The name is the template's own, while the code, standard and unit that follow are those of
    // the product P1.
    EXPECT_EQ(heads[0].value(QStringLiteral("plongname")).toString(), QStringLiteral("桌子"));
    EXPECT_EQ(heads[0].value(QStringLiteral("codename")).toString(), QStringLiteral("P1"));
    EXPECT_EQ(heads[0].value(QStringLiteral("standard")).toString(), QStringLiteral("S-1"));
    EXPECT_EQ(heads[0].value(QStringLiteral("unit")).toString(), QStringLiteral("台"));
    EXPECT_EQ(heads[0].value(QStringLiteral("id")).toLongLong(), id);
    EXPECT_EQ(heads[0].value(QStringLiteral("wareid")).toString(), QStringLiteral("P1"));
    // A filter for a company without templates gives an empty list, and an empty filter leaves the
    // administrator's list unrestricted.
    EXPECT_TRUE(list(admin, QStringLiteral("00002")).isEmpty());
    EXPECT_EQ(list(admin, QString()).size(), 1);

    // One head by its id text, with the stores' names.
    Call one{QStringLiteral("R"), QStringLiteral("Master")};
    // No template belongs to 00009, yet the head is found: for the administrator a read by id does
    // not depend on the filter.
    one.company = QStringLiteral("00009");
    one.quantity = QString::number(id);
    int r = -9;
    const QList<QVariantMap> h = read(admin, one, &r);
    EXPECT_EQ(r, 0);
    ASSERT_EQ(h.size(), 1);
    EXPECT_EQ(h[0].value(QStringLiteral("slongname")).toString(), QStringLiteral("原料库"));
    EXPECT_EQ(h[0].value(QStringLiteral("s2longname")).toString(), QStringLiteral("成品库"));
    EXPECT_DOUBLE_EQ(h[0].value(QStringLiteral("makequantity")).toDouble(), 3);

    // The rows in order, with the stock in the out store only.
    QList<QVariantMap> rs = rows(admin, id);
    ASSERT_EQ(rs.size(), 2);
    EXPECT_EQ(rs[0].value(QStringLiteral("wareid")).toString(), QStringLiteral("M1"));
    EXPECT_DOUBLE_EQ(rs[0].value(QStringLiteral("quantity")).toDouble(), 2);
    // The out store is K1, so 10 is expected and not 109, the sum over both stores.
    EXPECT_DOUBLE_EQ(rs[0].value(QStringLiteral("stockqty")).toDouble(), 10);
    EXPECT_DOUBLE_EQ(rs[0].value(QStringLiteral("figurewidth")).toDouble(), 2.5);
    EXPECT_EQ(rs[0].value(QStringLiteral("figurecolor")).toString(), QStringLiteral("红"));
    EXPECT_EQ(rs[0].value(QStringLiteral("memo")).toString(), QStringLiteral("m"));
    // The second row is M2, the ware stored with CostingMode 1 and with 8 in K1.
    EXPECT_EQ(rs[1].value(QStringLiteral("costingmode")).toInt(), 1);
    EXPECT_DOUBLE_EQ(rs[1].value(QStringLiteral("stockqty")).toDouble(), 8);
    // Kept now because the rows are about to be removed, and the id has to be sent back with the
    // rewritten row.
    const qint64 row1 = rs[0].value(QStringLiteral("id")).toLongLong();

    // Rewritten as the editor does: head, rows removed, rows written with their ids.
    Call w{QStringLiteral("W"), QStringLiteral("Master")};
    w.id = id;
    w.ware = QStringLiteral("P1");
    w.name = QStringLiteral("桌子二");
    // Moves the out store from K1 to K2, so the row's stock must change from 10 to 99 without any
    // change to the stock itself.
    w.stock = QStringLiteral("K2");
    w.make = 5;
    EXPECT_EQ(call(admin, w), 0);
    Call d{QStringLiteral("D"), QStringLiteral("Detail")};
    // With only the template id given, the delete takes away the rows of that template and leaves
    // its head.
    d.templateId = id;
    EXPECT_EQ(call(admin, d), 0);
    Call wr{QStringLiteral("W"), QStringLiteral("Detail")};
    // This row no longer exists at this point, so the write has to create it again under the id it
    // is given.
    wr.id = row1;
    wr.ware = QStringLiteral("M1");
    wr.quantity = 4;
    wr.templateId = id;
    EXPECT_EQ(call(admin, wr), 0);
    rs = rows(admin, id);
    // Only M1 was written back, so M2 is gone for good.
    ASSERT_EQ(rs.size(), 1);
    EXPECT_EQ(rs[0].value(QStringLiteral("id")).toLongLong(), row1);
    EXPECT_DOUBLE_EQ(rs[0].value(QStringLiteral("stockqty")).toDouble(), 99);   // now K2 is the out store
    EXPECT_EQ(list(admin)[0].value(QStringLiteral("plongname")).toString(), QStringLiteral("桌子二"));

    // Deleted with its rows, by id text under the list's company filter.
    Call del{QStringLiteral("D"), QStringLiteral("Master")};
    del.id = QString::number(id);
    EXPECT_EQ(call(admin, del), 0);
    EXPECT_TRUE(list(admin).isEmpty());
    // Counts the whole table, which works because the test has just one template.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_prod_template_row")).toInt(), 0);
}

TEST_F(ProdTemplates, EveryRefusalAnswersItsCodeAndChangesNothing)
{
    const qint64 id = addTemplate(admin, QStringLiteral("桌子"), {row(QStringLiteral("M1"), 2)});
    // The second template has two uses: its name serves the rename clash, and as this session's
    // last head it lets the bad rows fail for their own fault and not for want of a head.
    addTemplate(admin, QStringLiteral("椅子"), {row(QStringLiteral("M2"), 1)});
    server.sql(QStringLiteral("INSERT INTO tv_prod_template (ID, CompanyID, Name, WareID) VALUES (900, '00002', '别家', 'P1')"));
    // This session's last head is 椅子; a new session has none.
    auto bad = [](Call c, auto change) { change(c); return c; };
    // A valid rewrite as it stands, since a template may keep its own name. Each case copies it
    // and changes one field.
    Call w{QStringLiteral("W"), QStringLiteral("Master")};
    w.id = id;
    w.ware = QStringLiteral("P1");
    w.name = QStringLiteral("桌子");
    Call wr{QStringLiteral("W"), QStringLiteral("Detail")};
    wr.ware = QStringLiteral("M1");
    wr.templateId = id;
    // A name already in use answers -1001; the other refusals in the table answer -1.
    const struct
    {
        const char* what;
        Call call;
        int expect;
        bool fresh = false;   // from a session that added no head
    } cases[] = {
        {"name in use", head(QStringLiteral("桌子")), -1001},
        {"blank name", head(QStringLiteral("  ")), -1},
        {"name over 100", head(QString(101, QLatin1Char('x'))), -1},
        {"missing product", head(QStringLiteral("新"), QStringLiteral("ZZ")), -1},
        {"class product", head(QStringLiteral("新"), QStringLiteral("WC")), -1},
        {"deleted product", head(QStringLiteral("新"), QStringLiteral("WD")), -1},
        {"unknown store", bad(head(QStringLiteral("新")), [](Call& c) { c.stock = QStringLiteral("K9"); }), -1},
        {"negative make quantity", bad(head(QStringLiteral("新")), [](Call& c) { c.make = -1; }), -1},
        {"row of a missing ware", row(QStringLiteral("ZZ"), 1), -1},
        {"row of a class", row(QStringLiteral("WC"), 1), -1},
        {"row of a deleted ware", row(QStringLiteral("WD"), 1), -1},
        {"negative row quantity", row(QStringLiteral("M1"), -2), -1},
        {"row with no head of the session", row(QStringLiteral("M1"), 1), -1, true},
        {"write of a missing head", bad(w, [](Call& c) { c.id = 777; }), -1},
        {"write to another template's name", bad(w, [](Call& c) { c.name = QStringLiteral("椅子"); }), -1001},
        {"write of a deleted product", bad(w, [](Call& c) { c.ware = QStringLiteral("WD"); }), -1},
        {"row write to a missing head", bad(wr, [](Call& c) { c.templateId = 777; }), -1},
        {"row write with a negative quantity", bad(wr, [](Call& c) { c.quantity = -1; }), -1},
        {"delete of a missing id", bad(Call{QStringLiteral("D"), QStringLiteral("Master")}, [](Call& c) { c.id = QStringLiteral("777"); }), -1},
        {"delete outside the list's company", bad(Call{QStringLiteral("D"), QStringLiteral("Master")}, [](Call& c) { c.id = QStringLiteral("900"); }), -1},
        {"unknown action", bad(head(QStringLiteral("新")), [](Call& c) { c.action = QStringLiteral("X"); }), -1},
        {"unknown kind", bad(head(QStringLiteral("新")), [](Call& c) { c.kind = QStringLiteral("Row"); }), -1},
        {"read of an unknown kind", bad(Call{QStringLiteral("R"), QStringLiteral("Heads")}, [](Call&) {}), -1},
    };
    // One digest serves the whole table, as no case may change a row. A case that did would make
    // the later ones fail too, so the first failure is the one to look at.
    const QByteArray before = server.rowsDigest();
    for (const auto& c : cases) {
        // Built anew in each round, but the account set is opened on it only for the case that
        // needs a session without a head.
        RawClient fresh(server.port());
        if (c.fresh)
            fresh.openSet(server.accountSet());
        EXPECT_EQ(call(c.fresh ? fresh : admin, c.call), c.expect) << c.what;
        EXPECT_EQ(server.rowsDigest(), before) << c.what;
    }
}

TEST_F(ProdTemplates, TwoSessionsAddingAtOnceKeepTheirOwnRows)
{
    // The same operator on a second connection, so only the session can tell the two apart.
    RawClient other(server.port());
    other.openSet(server.accountSet());
    // Interleaved: A's head, B's head, then A's rows, then B's rows.
    ASSERT_EQ(call(admin, head(QStringLiteral("甲"))), 0);
    // Sent before the first session has added its rows. If the last head were shared between
    // sessions, the rows of 甲 would land under 乙.
    ASSERT_EQ(call(other, head(QStringLiteral("乙"))), 0);
    ASSERT_EQ(call(admin, row(QStringLiteral("M1"), 1)), 0);
    ASSERT_EQ(call(admin, row(QStringLiteral("M2"), 2)), 0);
    ASSERT_EQ(call(other, row(QStringLiteral("M2"), 7)), 0);
    // Writes a template's rows as one text, ware and quantity joined by a star. The quantities are
    // real numbers, so 1 shows as 1.0 and the first template reads M1*1.0,M2*2.0.
    auto wares = [&](const char* name) {
        return server.scalar(QStringLiteral("SELECT group_concat(R.WareID || '*' || R.Quantity, ',') FROM tv_prod_template_row R "
                                            "JOIN tv_prod_template T ON T.ID = R.TemplateID WHERE T.Name = ? ORDER BY R.ID"),
                             {QString::fromUtf8(name)})
            .toString();
    };
    EXPECT_EQ(wares("甲"), QStringLiteral("M1*1.0,M2*2.0"));
    EXPECT_EQ(wares("乙"), QStringLiteral("M2*7.0"));
    // A refused head leaves no head to add rows to.
    ASSERT_EQ(call(other, head(QStringLiteral("甲"))), -1001);
    // 乙 was added by this session and still exists, but the row must not fall back to it after the
    // refused head.
    EXPECT_EQ(call(other, row(QStringLiteral("M1"), 1)), -1);
    // A head undone with its group leaves none either.
    ASSERT_EQ(other.result(disp::BeginSaveGroup, {kAdmin, kAdmin, -9}), 0);
    ASSERT_EQ(call(other, head(QStringLiteral("丙"))), 0);
    // Here the third value is 0, so the head just added is undone although its own call answered
    // 0.
    ASSERT_EQ(other.result(disp::EndSaveGroup, {kAdmin, kAdmin, 0, -9}), 0);
    EXPECT_EQ(call(other, row(QStringLiteral("M1"), 1)), -1);
    // Neither of the two refused rows has ended up under the older head.
    EXPECT_EQ(wares("乙"), QStringLiteral("M2*7.0"));
}

TEST_F(ProdTemplates, ChangesNeedTheTemplateRightAndStayInTheCompany)
{
    const qint64 id = addTemplate(admin, QStringLiteral("桌子"), {row(QStringLiteral("M1"), 2)});
    server.sql(QStringLiteral("INSERT INTO tv_prod_template (ID, CompanyID, Name, WareID) VALUES (900, '00002', '别家', 'P1')"));
    Call del{QStringLiteral("D"), QStringLiteral("Master")};
    // The clerk and the company happen to have the same id text, so one value fills both fields.
    del.op = del.company = QStringLiteral("00001");
    Call rd{QStringLiteral("R"), QStringLiteral("Master")};
    rd.op = QStringLiteral("00001");
    {
        // The list's right reads, and changes nothing.
        auto lister = testkit::loginWithRights(server, admin, testkit::rightsHolding({{523, 1}}));
        int r = -9;
        // Two templates are stored, but only the one of the clerk's company is listed.
        EXPECT_EQ(read(*lister, rd, &r).size(), 1);
        EXPECT_EQ(r, 0);
        Call add = head(QStringLiteral("新"));
        add.op = QStringLiteral("00001");
        // The clerk's own company's template, so the missing right is the only ground for refusing
        // the delete.
        del.id = QString::number(id);
        EXPECT_EQ(call(*lister, add), disp::kNoRight);
        EXPECT_EQ(call(*lister, del), disp::kNoRight);
    }
    {
        // Holds a right that is neither 523 nor 580, so even reading is refused.
        auto nobody = testkit::loginWithRights(server, admin, testkit::rightsHolding({{1, 1}}));
        EXPECT_EQ(call(*nobody, rd), disp::kNoRight);
    }
    auto maker = testkit::loginWithRights(server, admin, testkit::rightsHolding({{580, 1}}));
    // Another company's template is out of reach, even under a filter that names it.
    del.id = QStringLiteral("900");
    del.company = QStringLiteral("00002");
    // Answers -1, the same code as for an id that does not exist, and not the code for a missing
    // right.
    EXPECT_EQ(call(*maker, del), -1);
    Call w{QStringLiteral("W"), QStringLiteral("Master")};
    w.op = QStringLiteral("00001");
    w.id = 900;
    w.ware = QStringLiteral("P1");
    w.name = QStringLiteral("改");
    EXPECT_EQ(call(*maker, w), -1);
    // Its own company's template it may delete; a head it adds belongs to its company.
    del.id = QString::number(id);
    del.company = QStringLiteral("00001");
    // The 0 also shows that the template outlived the refused delete above.
    EXPECT_EQ(call(*maker, del), 0);
    Call add = head(QStringLiteral("新"));
    add.op = QStringLiteral("00001");
    // Names a company that is not the clerk's. The head is added all the same, but under 00001, as
    // the check below reads.
    add.company = QStringLiteral("00002");
    EXPECT_EQ(call(*maker, add), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT CompanyID FROM tv_prod_template WHERE Name = '新'")).toString(), QStringLiteral("00001"));
}

TEST_F(ProdTemplates, ReadsStayInTheCompany)
{
    const qint64 own = addTemplate(admin, QStringLiteral("桌子"), {row(QStringLiteral("M1"), 2)});
    // The other company's template gets a row too, so that a read reaching it would have something
    // to return.
    server.sql(QStringLiteral("INSERT INTO tv_prod_template (ID, CompanyID, Name, WareID) VALUES (900, '00002', '别家', 'P1');"
                              "INSERT INTO tv_prod_template_row (TemplateID, WareID, Quantity) VALUES (900, 'M2', 4)"));
    auto lister = testkit::loginWithRights(server, admin, testkit::rightsHolding({{523, 1}}));
    Call byId{QStringLiteral("R"), QStringLiteral("Master")};
    byId.op = QStringLiteral("00001");
    Call rowsOf{QStringLiteral("R"), QStringLiteral("Detail")};
    rowsOf.op = QStringLiteral("00001");
    // The company's own template by id and its rows; another company's neither, by id, by its
    // rows or under a list filter that names that company.
    struct Case
    {
        // The counts expected for the read by id and for the read of its rows. Template 900 is
        // tried under the clerk's own company, under its real owner and under the administrator's
        // id, and stays hidden each time.
        qint64 id;
        QString filter;
        int heads, rows;
    } cases[] = {{own, QStringLiteral("00001"), 1, 1},
                 {900, QStringLiteral("00001"), 0, 0},
                 {900, QStringLiteral("00002"), 0, 0},
                 {900, kAdmin, 0, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.id);
        // The head is asked for through Quantity and its rows through TemplateID, so both ways to
        // a template are tried with the same id.
        byId.quantity = QString::number(k.id);
        byId.company = k.filter;
        rowsOf.templateId = QString::number(k.id);
        rowsOf.company = k.filter;
        int r = -9;
        EXPECT_EQ(read(*lister, byId, &r).size(), k.heads);
        // A template out of reach is no error when reading: the code is 0 and the result is empty,
        // unlike a change, which answers -1.
        EXPECT_EQ(r, 0);
        EXPECT_EQ(read(*lister, rowsOf, &r).size(), k.rows);
        EXPECT_EQ(r, 0);
    }
    Call filtered{QStringLiteral("R"), QStringLiteral("Master")};
    filtered.op = QStringLiteral("00001");
    // Another company, the administrator's id and no filter at all. How many heads come back is
    // left open, but each must belong to 00001.
    for (const QString& filter : {QStringLiteral("00002"), kAdmin, QString()}) {
        filtered.company = filter;
        const auto heads = read(*lister, filtered);
        for (const QVariantMap& h : heads)
            EXPECT_EQ(h.value(QStringLiteral("companyid")).toString(), QStringLiteral("00001")) << filter.toStdString();
    }
    // The administrator reads any company's.
    byId.op = kAdmin;
    // The filter still holds the administrator's id from the last case, so this is the read that
    // gave the clerk nothing, now with the administrator as operator.
    byId.quantity = QStringLiteral("900");
    EXPECT_EQ(read(admin, byId).size(), 1);
    rowsOf.op = kAdmin;
    rowsOf.templateId = QStringLiteral("900");
    EXPECT_EQ(read(admin, rowsOf).size(), 1);
}
