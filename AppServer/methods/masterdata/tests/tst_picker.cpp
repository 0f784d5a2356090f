// The picker's server methods on a real server with a few thousand wares: class levels, filter
// searches (texts bound, % and ' taken literally), the stock lists of wares, stores and
// positions, colours and sizes of a ware, bill types, the operator's accounts and the cash and
// bank list through the SQL layer, operator restrictions, the record right check and the
// direct look-up in each mode. Bad kinds and tables answer -1 and the connection goes on.
#include "AccountSets.h"
#include "MasterDataFixture.h"
#include "RawClient.h"
#include "helper_limited.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <gtest/gtest.h>

using testkit::RawClient;

namespace {

// One text in several parts: the administrator's operator id, the root record of the trees, and,
// passed as the store of the ware stock list, every store together. The helpers also pass it as
// the second argument, where WareStockList passes 00002 to ask for another company.
const QString kAdmin = QStringLiteral("00000");
const QString kBasic = QStringLiteral("BasicProvider");
// Several expected numbers derive from this size: 3001 leaf wares (these plus the one
// SetUpTestSuite adds) and kWares / 10 = 300 rows in AAAAAFX. The fixture and the expectations
// have to change together.
constexpr int kWares = 3000;

// The return value of a call next to the rows it left behind. The two are checked separately,
// because a refused or failed call must give a negative number and also leave no rows of an
// earlier call.
struct Rows
{
    int result = 0;
    wire::PacketData p;
    // Compares without regard to case and gives -1 for a column the packet lacks, so a test can
    // assert that a column exists with EXPECT_GE(..., 0).
    int field(const QString& name) const
    {
        for (int f = 0; f < p.fields.size(); ++f)
            if (p.fields[f].name.compare(name, Qt::CaseInsensitive) == 0)
                return f;
        return -1;
    }
    QVariant at(int row, const QString& name) const
    {
        // Cells lie row after row in one flat sequence: with 40 columns, row 2 and column 3 is
        // cell 2 * 40 + 3 = 83. A column that is not there gives an invalid QVariant, which
        // converts to 0 or an empty text, so presence is asserted through field(). The row itself
        // is not range checked here.
        const int f = field(name);
        return f < 0 ? QVariant() : p.cell(size_t(row) * size_t(p.fields.size()) + size_t(f));
    }
    // Keeps the order of the packet, so comparing this list with an expected one checks the
    // sorting as well as the content.
    QStringList ids() const
    {
        QStringList l;
        for (int r = 0; r < p.rowCount; ++r)
            l << at(r, QStringLiteral("SelfID")).toString();
        return l;
    }
    // Gives the first row with this id, or -1. The colour and size lists repeat an id over several
    // rows, so there the tests address rows by number instead.
    int rowOf(const QString& id) const { return int(ids().indexOf(id)); }
};

// One server and one database serve the whole suite, while each test gets its own connection. Rows
// a test writes therefore outlive it: whoever inserts rights, wares or accounts has to delete them
// at the end, or the counts in other tests shift.
class PickerMethodsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = new testkit::TestServer;
        fx = new testkit::MasterDataFixture(testkit::buildMasterDataFixture(*server, kWares));
        // The deleted class 00009 and the stopped class 00008 are there to be left out of the
        // level lists. The colour group puts 00002 before 00001 on purpose: sorting by id instead
        // of ColOrder would then show up in ColoursAndSizesOfAWare. Operator 00001 is the one
        // limited() signs in as.
        server->sql(QStringLiteral(R"(
INSERT INTO AAAAADG (SelfID, ParentID, NodeIndex, CodeName, LongName, CompanyID) VALUES ('00001', '00000', 1, 'W5', '王五', '00001');
UPDATE AAAAADG SET NodeSum = 1 WHERE SelfID = '00000';
INSERT INTO AAAAACV (PersonID, "LIMIT") VALUES ('00001', '0101');
INSERT INTO AAAAAFT (SelfID, ParentID, NodeIndex, OrderNo, CodeName, LongName, Deleted) VALUES ('00009', '00000', 1, 90, 'DEL', '已删类', 1);
INSERT INTO AAAAAFT (SelfID, ParentID, NodeIndex, OrderNo, CodeName, LongName, isStop) VALUES ('00008', '00000', 1, 80, 'STOP', '停用类', 1);
INSERT INTO AAAAACB (SelfID, ParentID, CodeName, LongName) VALUES ('00001', '00000', 'CG', '颜色组');
INSERT INTO AAAAAEB (SelfID, ParentID, CodeName, LongName) VALUES ('00001', '00000', 'SG', '尺码组');
INSERT INTO AAAAACC (SelfID, ParentID, NodeIndex, IndexID, CodeName, LongName) VALUES ('00001', '00000', 1, 1, 'R', '红'), ('00002', '00000', 1, 2, 'B', '蓝');
INSERT INTO AAAAAEC (SelfID, ParentID, NodeIndex, IndexID, CodeName, LongName) VALUES ('00001', '00000', 1, 1, 'S', '小'), ('00002', '00000', 1, 2, 'M', '中'), ('00003', '00000', 1, 3, 'L', '大');
INSERT INTO AAAAACA (GroupID, ColorID, ColOrder) VALUES ('00001', '00002', 1), ('00001', '00001', 2);
INSERT INTO AAAAAEA (GroupID, SizeID, ColOrder) VALUES ('00001', '00001', 1), ('00001', '00002', 2), ('00001', '00003', 3);
)"));
        // Gives the fixture's ware its colour and size groups and adds a ware whose code is X'Y
        // and whose name holds a percent sign, as targets for the quoting and wildcard searches.
        // NodeSum of the parent goes up with it, otherwise FixtureTreeIsConsistent fails; this is
        // also the + 1 beside waresOfClass.size() in the tests.
        server->sql(QStringLiteral("UPDATE AAAAAFT SET ColorGroupID = '00001', SizeGroupID = '00001' WHERE SelfID = '%1';"
                                   "INSERT INTO AAAAAFT (SelfID, ParentID, NodeIndex, OrderNo, CodeName, LongName, Bopomofo) "
                                   "VALUES ('%2', '%3', 4, 999, 'X''Y', '50%折扣', 'ZK');"
                                   "UPDATE AAAAAFT SET NodeSum = NodeSum + 1 WHERE SelfID = '%3'")
                        .arg(fx->ware, fx->someClass + QStringLiteral("99999"), fx->someClass));
    }
    static void TearDownTestSuite()
    {
        delete fx;
        delete server;
    }
    // Runs before each test, so a session left in an odd state cannot reach the next one. The
    // account set must be open before the first method call, and limited() builds on this
    // connection too.
    void SetUp() override
    {
        c = std::make_unique<RawClient>(server->port());
        c->openSet(server->accountSet());
    }
    // The method call comes first and prepares the rows on the server; the fetch on the same
    // connection then collects them. It fetches after a negative result as well, which lets the
    // tests see that nothing old is handed out.
    Rows call(RawClient& cl, int disp, QVariantList args)
    {
        Rows r;
        r.result = cl.result(disp, std::move(args));
        r.p = cl.fetch(kBasic);
        return r;
    }
    // The list of the children of one record: cls is the parent, and an empty one means the root.
    // The empty texts and zeros behind it are the store, ware and similar filters, which tests
    // needing them pass through call() directly.
    Rows level(const QString& kind, const QString& cls, const QString& op = kAdmin)
    {
        return call(*c, disp::QuerySelectBasic, {op, kAdmin, kind, cls, 0, QString(), QString(), QString(), 0, 0, -9});
    }
    // Quick, code, full name, third … sixth: slot 0 … 6.
    Rows search(const QString& table, int slot, const QString& text)
    {
        // Exactly one of the seven text slots is filled and the others stay empty. Slot 0 lands at
        // argument 2 and slot 6 at argument 8, followed by the table name at 9.
        QVariantList a{kAdmin, kAdmin};
        for (int i = 0; i < 7; ++i)
            a << (i == slot ? text : QString());
        a << table << 0 << QString() << QString() << QString() << 0 << -9;
        return call(*c, disp::SearchSelectBasic, a);
    }
    Rows stock(const QString& kind, const QString& cls, const QString& store, int slot, const QString& text, int searchFlag,
               int subMode = 0, const QString& context1 = QString(), const QString& extra = QString())
    {
        // The seven texts start at argument 6, after the lot in extra, so slot n is argument 6 +
        // n: the ware in slot 5 is a[11]. Calls written out by hand below rely on this count.
        QVariantList a{kAdmin, kAdmin, kind, cls, store, extra};
        for (int i = 0; i < 7; ++i)
            a << (i == slot ? text : QString());
        a << 0 << searchFlag << subMode << context1 << 0 << -9;
        return call(*c, disp::QuerySelectStock, a);
    }
    // Asks the database directly, past the picker's methods, so expected numbers do not come from
    // the code under test.
    int count(const QString& sql) { return server->scalar(sql).toInt(); }
    // A second session as the limited operator "00001".
    std::unique_ptr<RawClient> limited() { return limitedSession(*server, *c, QStringLiteral("00001")); }

    // Static because GoogleTest sets up the suite once but creates a new fixture object for each
    // test.
    static testkit::TestServer* server;
    static testkit::MasterDataFixture* fx;
    std::unique_ptr<RawClient> c;
};

testkit::TestServer* PickerMethodsTest::server = nullptr;
testkit::MasterDataFixture* PickerMethodsTest::fx = nullptr;

} // namespace

TEST_F(PickerMethodsTest, FixtureTreeIsConsistent)
{
    // The wares sit at level 4, below three levels of classes. The number is the 3000 of the
    // fixture plus the ware X'Y.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT WHERE NodeSum = 0 AND NodeIndex = 4")), kWares + 1);
    // Every record's NodeSum is its number of children, and its parent is one level up.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT P WHERE P.Deleted = 0 AND P.isStop = 0 AND P.SelfID <> '00000' AND "
                                   "P.NodeSum <> (SELECT COUNT(*) FROM AAAAAFT C WHERE C.ParentID = P.SelfID)")),
              0);
    // Ids grow by five characters a level, so a ware at level 4 has 20. The subtree queries in
    // this suite compare id prefixes and depend on this fixed width: with uneven widths one
    // class's id could be the start of another's.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT C JOIN AAAAAFT P ON P.SelfID = C.ParentID "
                                   "WHERE C.NodeIndex <> P.NodeIndex + 1 OR length(C.SelfID) <> 5 * C.NodeIndex")),
              0);
}

TEST_F(PickerMethodsTest, LevelsOfEveryKind)
{
    struct Case
    {
        const char* kind;
        QString cls;
        int rows;
    };
    // Counted rather than written down, so a new bill type in the database does not break this
    // test.
    const int billTypes = count(QStringLiteral("SELECT COUNT(*) FROM AAAAABQ WHERE ParentID = '00000'"));
    // W is empty here because the finance accounts hold no record below the root until
    // DirectLookupModes inserts one, and that test removes it again. Were it left behind, this row
    // would depend on the order in which the tests run.
    const Case cases[] = {
        {"P", QString(), 5},                   // the top classes; deleted and stopped classes left out
        {"P", kAdmin, 5},
        {"P", fx->someClass, int(fx->waresOfClass.size()) + 1},
        {"P", fx->ware, 0},                    // a ware has no children
        {"B", QString(), 2},
        {"B", QStringLiteral("00001"), 10},
        {"K", QString(), 3},
        {"O", QString(), 9},
        {"I", kAdmin, billTypes},
        {"W", QString(), 0},
        {"A", QStringLiteral("00001"), 10},
    };
    for (const Case& k : cases) {
        const Rows r = level(QLatin1String(k.kind), k.cls);
        EXPECT_EQ(r.result, k.rows) << k.kind << " " << k.cls.toStdString();
        EXPECT_EQ(r.p.rowCount, k.rows) << k.kind;
        // The root record must not turn up in its own list of children, whichever kind is asked
        // for.
        EXPECT_EQ(r.rowOf(kAdmin), -1) << k.kind;
    }
    const Rows top = level(QStringLiteral("P"), QString());
    // Compares whole lists, so the order of the top classes counts too.
    EXPECT_EQ(top.ids(), fx->topClasses);
    for (int i = 0; i < top.p.rowCount; ++i) {
        EXPECT_EQ(top.at(i, QStringLiteral("NodeSum")).toInt(), 5);
        EXPECT_EQ(top.at(i, QStringLiteral("NodeIndex")).toInt(), 1);
        EXPECT_EQ(top.at(i, QStringLiteral("ParentID")).toString(), kAdmin);
    }
    // The ware rows carry every column the picker reads.
    const Rows wares = level(QStringLiteral("P"), fx->someClass);
    for (const char* col : {"SelfID", "ParentID", "NodeIndex", "NodeSum", "IndexID", "CodeName", "LongName", "ShortName",
                            "Standard", "WareType", "BrandName", "ProducingArea", "BarCode", "UnitID", "UnitName", "UnitRate",
                            "UnitRowNumber", "CostingMode", "IntoPrice", "StandardPrice", "ComeTaxRate", "OutTaxRate",
                            "PriceRetail", "PrepPrice1", "PrepPrice6", "ShopPrice", "AllotPrice", "BuyDiscount", "SaleDiscount",
                            "StrictSerial", "StrictReferQty", "SpecialPrice", "IsServiceWare", "IsComboWare", "ReferQtyRate",
                            "UsefulLifeDay", "Memo", "CarTypeName"})
        EXPECT_GE(wares.field(QLatin1String(col)), 0) << col;
    const int first = wares.rowOf(fx->ware);
    // Stops the test when the ware is absent, since rowOf would give -1 and at() does not check
    // the row.
    ASSERT_GE(first, 0);
    EXPECT_EQ(wares.at(first, QStringLiteral("BarCode")).toString(), fx->wareBarcode);
    // A ware listed by class comes with its basic unit, rate 1. Found by the barcode of its larger
    // unit it comes with rate 12 instead, as DirectLookupModes shows.
    EXPECT_EQ(wares.at(first, QStringLiteral("UnitRate")).toDouble(), 1.0);
    EXPECT_EQ(wares.at(first, QStringLiteral("UnitName")).toString(), QStringLiteral("瓶"));
    const Rows clients = level(QStringLiteral("B"), QStringLiteral("00001"));
    for (const char* col : {"Address", "Linkman", "Telephone", "MovePhone", "ApplyPriceMode", "SelBalanceMode", "ReceiveSumTo",
                            "PayableSumTo", "PreReceiveSumTo", "PrePayableSumTo"})
        EXPECT_GE(clients.field(QLatin1String(col)), 0) << col;
    EXPECT_EQ(clients.at(0, QStringLiteral("ReceiveSumTo")).toDouble(), 1.0);
    const Rows bills = level(QStringLiteral("I"), kAdmin);
    // Bill types carry their type number in both columns; the sales delivery bill, for instance,
    // has 115 in each.
    EXPECT_EQ(bills.at(0, QStringLiteral("IndexID")).toInt(), bills.at(0, QStringLiteral("BillType")).toInt());
}

TEST_F(PickerMethodsTest, SearchesMatchBoundTexts)
{
    const QString ware = QStringLiteral("AAAAAFT");
    struct Case
    {
        QString table;
        int slot;
        QString text;
        int rows;   // -2: as many as the direct count below
        QString directWhere;
    };
    // In '%%1%' the first percent sign stays and %1 is filled in, so code and name are expected to
    // match anywhere; '%1%' for Bopomofo leaves only the trailing wildcard, a match at the start.
    // Standard and ProducingArea are expected to match whole. The padded code is counted with the
    // bare one, so blanks around a text must not matter. Table names are accepted in lower case.
    // 联系人1 finds 11 contacts: itself and 联系人10 to 联系人19.
    const Case cases[] = {
        {ware, 0, fx->warePinyin.left(2), -2, QStringLiteral("Bopomofo LIKE '%1%'").arg(fx->warePinyin.left(2))},
        {ware, 0, fx->wareBarcode, 1, QString()},
        {ware, 0, QStringLiteral("  ") + fx->wareCode + QStringLiteral(" "), -2,
         QStringLiteral("CodeName LIKE '%%1%'").arg(fx->wareCode)},
        {ware, 1, QStringLiteral("W00000"), 9, QString()},
        {ware, 2, fx->wareName, -2, QStringLiteral("LongName LIKE '%%1%'").arg(fx->wareName)},
        {ware, 3, fx->wareName.left(2), -2, QStringLiteral("ShortName LIKE '%%1%'").arg(fx->wareName.left(2))},
        {ware, 4, QStringLiteral("500ml"), -2, QStringLiteral("Standard = '500ml'")},
        {ware, 6, QStringLiteral("浙江"), -2, QStringLiteral("ProducingArea = '浙江'")},
        {ware, 0, QStringLiteral("50%"), 1, QString()},           // the % is a character, not a wildcard
        {ware, 0, QStringLiteral("%"), 1, QString()},
        {ware, 0, QStringLiteral("_"), 0, QString()},
        {ware, 1, QStringLiteral("X'Y"), 1, QString()},
        {ware, 0, QStringLiteral("'; DROP TABLE AAAAAFT; --"), 0, QString()},
        {QStringLiteral("aaaaaby"), 3, fx->clientPhone, 1, QString()},
        {QStringLiteral("AAAAABY"), 4, QStringLiteral("联系人1"), 11, QString()},
        {QStringLiteral("AAAAABY"), 5, QStringLiteral("x"), 0, QString()},   // clients have no fifth filter
        {QStringLiteral("AAAAAEO"), 2, QStringLiteral("仓库"), 3, QString()},
        {QStringLiteral("BillType"), 2, QStringLiteral("销售出库单"), 1, QString()},
    };
    for (const Case& k : cases) {
        const Rows r = search(k.table, k.slot, k.text);
        // The two-argument arg() fills both places in one pass, so percent signs inside
        // directWhere are not taken for place markers. The condition does not ask for NodeSum = 0,
        // because a search returns matching classes along with the leaves.
        const int want = k.rows == -2 ? count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SelfID <> '00000' AND Deleted = 0 AND isStop = 0 AND %2")
                                                  .arg(k.table, k.directWhere))
                                      : k.rows;
        EXPECT_EQ(r.result, want) << k.table.toStdString() << " " << k.slot << " " << k.text.toStdString();
        EXPECT_EQ(r.p.rowCount, want) << k.text.toStdString();
        // A counted expectation must be above zero, or the two checks above would agree on an
        // empty result and prove nothing. For the numbers given in the table the bound is -1,
        // which lets an expected 0 through.
        EXPECT_GT(want, k.rows == -2 ? 0 : -1) << k.text.toStdString();
    }
    const Rows barcode = search(ware, 0, fx->wareBarcode);
    EXPECT_EQ(barcode.ids(), QStringList{fx->ware});
    // Sorted by parent, order and id; classes come with the leaves.
    const Rows classes = search(ware, 2, QStringLiteral("类别1-1"));
    // One class of this name and the eight below it whose names start the same way. Sorting by
    // parent puts the one directly under 00001 first.
    EXPECT_EQ(classes.result, 1 + 8);
    EXPECT_EQ(classes.at(0, QStringLiteral("ParentID")).toString(), QStringLiteral("00001"));
    // The short list of bill types without a text.
    const Rows shortList = search(QStringLiteral("BillType"), 0, QString());
    // An empty text on the bill types does not mean no filter: it yields a selection, from which
    // type 105 is absent.
    EXPECT_GT(shortList.result, 20);
    EXPECT_EQ(shortList.rowOf(QStringLiteral("00001")), -1);   // 105 is not on it
}

TEST_F(PickerMethodsTest, BadKindsAndTablesAreRefusedAndTheConnectionServes)
{
    // -1 stands for a request that is refused. A request that is accepted but that the database
    // cannot carry out gives -2, as further down in this test.
    EXPECT_EQ(level(QStringLiteral("Q"), QString()).result, -1);
    EXPECT_EQ(level(QString(), QString()).result, -1);
    // The table argument must be one of the known names as a whole; extra text behind a valid name
    // makes it unknown rather than being cut off.
    EXPECT_EQ(search(QStringLiteral("AAAAAFT; DROP TABLE AAAAAFV"), 0, QStringLiteral("x")).result, -1);
    EXPECT_EQ(search(QStringLiteral("AAAAAFH"), 0, QStringLiteral("x")).result, -1);   // settings are no master data
    EXPECT_EQ(search(QStringLiteral("AAAACEW('1'); DELETE FROM AAAAAAC"), 0, QString()).result, -1);
    EXPECT_EQ(stock(QStringLiteral("B"), QString(), QString(), 0, QString(), 0).result, -1);
    // For an unknown kind in the stock list only the absence of rows is asserted, not the number
    // returned.
    const Rows empty = stock(QStringLiteral("Z"), QString(), QString(), 0, QString(), 0);
    EXPECT_EQ(empty.p.rowCount, 0);
    // The right check answers an unknown table with 0, not allowed, even for the administrator; it
    // does not use -1 as the list methods do.
    EXPECT_EQ(c->result(disp::CheckBasicRight, {kAdmin, kAdmin, QStringLiteral("Nope"), fx->ware, 1, -9}), 0);
    // A wrong argument count is a fault of that call only.
    EXPECT_EQ(c->call(disp::QuerySelectBasic, {kAdmin, kAdmin, QStringLiteral("P"), -9}).kind, wire::Kind::Fault);
    EXPECT_EQ(level(QStringLiteral("P"), QString()).result, 5);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AAAAAFX")), kWares / 10);
    // A list the database cannot answer: -2 and no rows of an earlier call; the next call works.
    server->sql(QStringLiteral("ALTER TABLE AAAAACA RENAME TO AAAAACA_away"));
    const Rows failed = call(*c, disp::QuerySelectBasic, {kAdmin, kAdmin, QStringLiteral("L"), QString(), 0, QString(), QString(),
                                                          fx->ware, 0, 0, -9});
    server->sql(QStringLiteral("ALTER TABLE AAAAACA_away RENAME TO AAAAACA"));
    EXPECT_EQ(failed.result, -2);
    EXPECT_EQ(failed.p.rowCount, 0);
    EXPECT_EQ(level(QStringLiteral("K"), QString()).result, 3);
}

TEST_F(PickerMethodsTest, WareStockList)
{
    const QString store1 = fx->stores[0];
    Rows r = stock(QStringLiteral("P"), fx->someClass, store1, 0, QString(), 0);
    ASSERT_EQ(r.result, int(fx->waresOfClass.size()) + 1);
    for (const char* col : {"Quantity", "UnitQuantity", "ReferQuantity", "BarCode", "UnitRate"})
        EXPECT_GE(r.field(QLatin1String(col)), 0) << col;
    int row = r.rowOf(fx->ware);
    ASSERT_GE(row, 0);
    EXPECT_EQ(r.at(row, QStringLiteral("Quantity")).toDouble(), fx->wareStock);
    EXPECT_EQ(r.at(row, QStringLiteral("UnitQuantity")).toString(), QStringLiteral("11瓶"));
    // Adding stock figures must neither drop wares without stock nor change the order, so the list
    // is compared with the plain level list of the same class.
    EXPECT_EQ(r.ids(), level(QStringLiteral("P"), fx->someClass).ids());   // the same rows in the same order

    // Every store: store 1 and store 2.
    r = stock(QStringLiteral("P"), fx->someClass, kAdmin, 0, QString(), 0);
    row = r.rowOf(fx->ware);
    EXPECT_EQ(r.at(row, QStringLiteral("Quantity")).toDouble(), fx->wareStock + 5);
    EXPECT_EQ(r.at(row, QStringLiteral("UnitQuantity")).toString(), QStringLiteral("1箱4瓶"));
    // A class sums the wares under it.
    r = stock(QStringLiteral("P"), QString(), store1, 0, QString(), 0);
    // Adds up the stock rows by id prefix, which covers the wares at any depth below the class.
    const double inClass = server->scalar(QStringLiteral("SELECT SUM(Quantity) FROM AAAAAEY WHERE WareID LIKE '%1%' AND StockID = '%2'")
                                              .arg(fx->topClasses[0], store1))
                               .toDouble();
    // Makes sure there is stock to add up, since 0 on both sides would pass without testing the
    // sum.
    EXPECT_GT(inClass, 0);
    EXPECT_EQ(r.at(0, QStringLiteral("Quantity")).toDouble(), inClass);
    // Search flag 1 and no text: every leaf ware under the class.
    r = stock(QStringLiteral("P"), fx->topClasses[0], store1, 0, QString(), 1);
    // The underscore asks for at least one more character after the class id, which leaves the
    // class itself out of the count.
    EXPECT_EQ(r.result, count(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT WHERE NodeSum = 0 AND SelfID LIKE '%1_%'").arg(fx->topClasses[0])));
    // A search by barcode over every class.
    r = stock(QStringLiteral("P"), QString(), store1, 0, fx->wareBarcode, 1);
    ASSERT_EQ(r.ids(), QStringList{fx->ware});
    EXPECT_EQ(r.at(0, QStringLiteral("Quantity")).toDouble(), fx->wareStock);
    // Stock of another company is not counted.
    QVariantList other{kAdmin, QStringLiteral("00002"), QStringLiteral("P"), QString(), store1, QString(), fx->wareBarcode, QString(),
                       QString(), QString(), QString(), QString(), QString(), 0, 1, 0, QString(), 0, -9};
    EXPECT_EQ(call(*c, disp::QuerySelectStock, other).at(0, QStringLiteral("Quantity")).toDouble(), 0.0);
    // Borrowed stock (sub-mode 1) is another kind of stock: none here.
    r = stock(QStringLiteral("P"), QString(), store1, 0, fx->wareBarcode, 1, 1);
    EXPECT_EQ(r.at(0, QStringLiteral("Quantity")).toDouble(), 0.0);
}

TEST_F(PickerMethodsTest, StoreAndPositionStockOfAWare)
{
    // For stores the ware travels in slot 5, as an id and not as a text to search for. Stores
    // without any of it stay in the list with quantity 0, as the third one shows.
    Rows r = stock(QStringLiteral("K"), QString(), QString(), 5, fx->ware, 0);
    ASSERT_EQ(r.ids(), fx->stores);
    for (const char* col : {"Quantity", "Price", "BlockNumber", "ProduceDate"})
        EXPECT_GE(r.field(QLatin1String(col)), 0) << col;
    EXPECT_EQ(r.at(0, QStringLiteral("Quantity")).toDouble(), fx->wareStock);
    EXPECT_EQ(r.at(0, QStringLiteral("BlockNumber")).toString(), QStringLiteral("B1"));
    EXPECT_EQ(r.at(0, QStringLiteral("ProduceDate")).toString(), QStringLiteral("2026-01-01"));
    EXPECT_EQ(r.at(0, QStringLiteral("Price")).toDouble(), 2.0);
    EXPECT_EQ(r.at(1, QStringLiteral("Quantity")).toDouble(), 5.0);
    EXPECT_EQ(r.at(2, QStringLiteral("Quantity")).toDouble(), 0.0);
    // Searching stores by name keeps the ware in the fifth slot.
    QVariantList a{kAdmin, kAdmin, QStringLiteral("K"), QString(), QString(), QString(), QString(), QString(), QStringLiteral("仓库2"),
                   QString(), QString(), fx->ware, QString(), 0, 1, 0, QString(), 0, -9};
    r = call(*c, disp::QuerySelectStock, a);
    ASSERT_EQ(r.ids(), QStringList{fx->stores[1]});
    EXPECT_EQ(r.at(0, QStringLiteral("Quantity")).toDouble(), 5.0);
    a[12] = QStringLiteral("context");   // the sixth slot carries no filter for stores either
    EXPECT_EQ(call(*c, disp::QuerySelectStock, a).ids(), QStringList{fx->stores[1]});

    // Positions of store 1: those holding the ware, or every one with sub-mode 1.
    r = stock(QStringLiteral("O"), QString(), fx->stores[0], 5, QString(), 0, 0, fx->ware);
    ASSERT_EQ(r.ids(), QStringList{fx->positions[0]});
    EXPECT_EQ(r.at(0, QStringLiteral("Quantity")).toDouble(), fx->wareStock);
    EXPECT_GE(r.field(QStringLiteral("ReferQuantity")), 0);
    r = stock(QStringLiteral("O"), QString(), fx->stores[0], 5, QString(), 0, 1, fx->ware);
    EXPECT_EQ(r.ids(), fx->positions.mid(0, 3));
    r = stock(QStringLiteral("O"), QString(), fx->stores[1], 5, QString(), 0, 0, fx->ware);
    EXPECT_EQ(r.ids(), QStringList{fx->positions[3]});
    // A row's chosen lot: the positions holding that lot, with its stock; a lot the ware has not, none.
    const QString lot = server->scalar(QStringLiteral("SELECT WareOrder FROM AAAAAEY WHERE WareID = ? AND PositionID = ?"),
                                       {fx->ware, fx->positions[0]})
                            .toString();
    r = stock(QStringLiteral("O"), QString(), fx->stores[0], 5, QString(), 0, 0, fx->ware, lot);
    ASSERT_EQ(r.ids(), QStringList{fx->positions[0]});
    EXPECT_EQ(r.at(0, QStringLiteral("Quantity")).toDouble(), fx->wareStock);
    EXPECT_TRUE(stock(QStringLiteral("O"), QString(), fx->stores[0], 5, QString(), 0, 0, fx->ware, lot + QLatin1Char('9')).ids().isEmpty());
    // A search among the positions of store 1 by name, every position.
    r = stock(QStringLiteral("O"), QString(), fx->stores[0], 2, QStringLiteral("货位1-2"), 1, 1, fx->ware);
    ASSERT_EQ(r.ids(), QStringList{fx->positions[1]});
    EXPECT_EQ(r.at(0, QStringLiteral("Quantity")).toDouble(), 0.0);
    // The plain position lists of a store.
    EXPECT_EQ(call(*c, disp::QuerySelectBasic, {kAdmin, kAdmin, QStringLiteral("O"), QString(), 0, fx->stores[1], QString(), QString(),
                                                0, 0, -9}).ids(),
              fx->positions.mid(3, 3));
    EXPECT_EQ(call(*c, disp::SearchSelectBasic, {kAdmin, kAdmin, QStringLiteral("货位"), QString(), QString(), QString(), QString(),
                                                 QString(), QString(), QStringLiteral("AAAAADI"), 0, fx->stores[2], QString(),
                                                 QString(), 0, -9}).ids(),
              fx->positions.mid(6, 3));
    // Without a ware: the positions alone.
    EXPECT_EQ(stock(QStringLiteral("O"), QString(), fx->stores[0], 5, QString(), 0).ids(), fx->positions.mid(0, 3));
}

TEST_F(PickerMethodsTest, ColoursAndSizesOfAWare)
{
    // With a ware given, the list is each colour of its group combined with each size of its
    // group: 2 colours times 3 sizes are 6 rows.
    Rows r = call(*c, disp::QuerySelectBasic, {kAdmin, kAdmin, QStringLiteral("L"), QString(), 0, QString(), QString(), fx->ware, 0, 0, -9});
    ASSERT_EQ(r.result, 6);
    // Blue (order 1) before red (order 2); within a colour the sizes in their order.
    const QStringList want{"00002", "00002", "00002", "00001", "00001", "00001"};
    EXPECT_EQ(r.ids(), want);
    // The orders come back counted from 0 within the ware's group: ColOrder 1 in the group table
    // is reported as 0. Rows 0 to 2 are the first colour and row 3 starts the second.
    EXPECT_EQ(r.at(0, QStringLiteral("ColorOrder")).toInt(), 0);
    EXPECT_EQ(r.at(3, QStringLiteral("ColorOrder")).toInt(), 1);
    EXPECT_EQ(r.at(2, QStringLiteral("SizeOrder")).toInt(), 2);
    EXPECT_EQ(r.at(0, QStringLiteral("Quantity")).toDouble(), 0.0);
    // Kind S turns the nesting round: the rows go by size first, so rows 0 and 1 are one size in
    // the first and second colour, and SelfID holds the size.
    r = call(*c, disp::QuerySelectBasic, {kAdmin, kAdmin, QStringLiteral("S"), QString(), 0, QString(), QString(), fx->ware, 0, 0, -9});
    ASSERT_EQ(r.result, 6);
    EXPECT_EQ(r.at(0, QStringLiteral("SelfID")).toString(), QStringLiteral("00001"));
    EXPECT_EQ(r.at(1, QStringLiteral("SelfID")).toString(), QStringLiteral("00001"));
    EXPECT_EQ(r.at(1, QStringLiteral("ColorOrder")).toInt(), 1);
    // Without a ware: the plain colours.
    EXPECT_EQ(level(QStringLiteral("L"), QString()).result, 2);
}

TEST_F(PickerMethodsTest, AccountsOfTheOperatorAndTheCashBankList)
{
    // Sends a whole query text in the picker's own SQL dialect. Brackets, left() and len() have to
    // be translated by the SQL layer before SQLite can run it.
    auto open = [&](RawClient& cl, const QString& op, const QString& text) {
        return call(cl, disp::OpenBasicQuery, {op, kAdmin, text, -9});
    };
    const int all = count(QStringLiteral("SELECT COUNT(*) FROM AAAAAAC"));
    Rows r = open(*c, kAdmin, QStringLiteral("AAAACEW('00000') Order By [ParentID],[OrderNo]"));
    EXPECT_EQ(r.p.rowCount, all);
    // %1 is the operator and %2 the name filter; '%%2%' becomes a match anywhere in the name. The
    // two prefixes keep the list to the branches 0000100003 and 0000100004, and NodeSum=0 to the
    // accounts without children.
    const QString cashBank = QStringLiteral(
        "AAAACEW('%1') where [deleted]<>1 and NodeSum=0 and SelfID<>'00000' and "
        "(left(SelfID,len('0000100003'))='0000100003' or left(SelfID,len('0000100004'))='0000100004') and LongName like '%%2%' "
        "Order By [ParentID],[OrderNo]");
    r = open(*c, kAdmin, cashBank.arg(kAdmin, QStringLiteral("银行")));
    EXPECT_EQ(r.ids(), QStringList{QStringLiteral("0000100004")});
    r = open(*c, kAdmin, cashBank.arg(kAdmin, QStringLiteral("O''Neil")));
    EXPECT_EQ(r.result, -1);   // no row, and the doubled quote is no error

    // The operator "00001" may not see the bank account (a row allowing everything changes nothing).
    server->sql(QStringLiteral("INSERT INTO AAAAAAM (PersonID, TableName, SelfID, CanQuery, CanAdd, CanModify, CanDelete) VALUES "
                               "('00001', 'AAAAAAC', '0000100004', 0, 0, 0, 0), ('00001', 'AAAAAAC', '0000100003', 1, 1, 1, 1)"));
    auto l = limited();
    r = open(*l, QStringLiteral("00001"), QStringLiteral("AAAACEW('00001') Order By [ParentID],[OrderNo]"));
    EXPECT_EQ(r.p.rowCount, all - 1);
    EXPECT_FALSE(r.ids().contains(QStringLiteral("0000100004")));
    // Another operator's id in the text does not lift the restriction.
    r = open(*l, QStringLiteral("00001"), QStringLiteral("AAAACEW('00000') Order By [ParentID],[OrderNo]"));
    EXPECT_EQ(r.p.rowCount, all - 1);
    // An empty name filter becomes '%%' and matches each name, so only the restriction decides: of
    // the two accounts, 0000100003 is left.
    r = open(*l, QStringLiteral("00001"), cashBank.arg(QStringLiteral("00001"), QString()));
    EXPECT_EQ(r.ids(), QStringList{QStringLiteral("0000100003")});
    // The administrator may look at the operator's accounts.
    r = open(*c, kAdmin, QStringLiteral("AAAACEW('00001') Order By [ParentID],[OrderNo]"));
    EXPECT_EQ(r.p.rowCount, all - 1);
    // The level list of kind A follows the same restriction.
    r = call(*l, disp::QuerySelectBasic, {QStringLiteral("00001"), kAdmin, QStringLiteral("A"), QStringLiteral("00001"), 0, QString(),
                                          QString(), QString(), 0, 0, -9});
    EXPECT_TRUE(r.ids().contains(QStringLiteral("0000100003")));
    EXPECT_FALSE(r.ids().contains(QStringLiteral("0000100004")));
    // Rights left here would hide an account from operator 00001 in other tests, as the database
    // is shared.
    server->sql(QStringLiteral("DELETE FROM AAAAAAM"));
}

TEST_F(PickerMethodsTest, RestrictionsAndTheRecordRight)
{
    // "查看" off on the first class of wares (a row per record of its subtree, as the record rights
    // dialog writes them), on the fixture's ware and on store 1; the rest has no rows.
    const QString op = QStringLiteral("00001");
    const QString hiddenClass = fx->topClasses[0];
    // Rights do not pass down from a class: the table of rights below expects a child without a
    // row of its own to be allowed. Hiding a subtree therefore takes one row for each record in
    // it. The first arg() fills %1 with the prefix length, and the second fills %2 and %3
    // together.
    server->sql(QStringLiteral("INSERT INTO AAAAAAM (PersonID, TableName, SelfID, CanQuery, CanAdd, CanModify, CanDelete, CanData) "
                               "SELECT '00001', 'AAAAAFT', SelfID, 0, 0, 0, 0, 0 FROM AAAAAFT WHERE substr(SelfID, 1, %1) = '%2' OR SelfID = '%3';"
                               "INSERT INTO AAAAAAM (PersonID, TableName, SelfID, CanQuery, CanAdd, CanModify, CanDelete, CanData) "
                               "VALUES ('00001', 'AAAAAEO', '00001', 0, 0, 0, 0, 0)")
                    .arg(hiddenClass.size()).arg(hiddenClass, fx->ware));
    auto l = limited();
    // The key is a parameter because the operator a call names can differ from the one the session
    // signed in as; both cases are tested on the limited session.
    auto basic = [&](const QString& key, const QString& kind, const QString& cls) {
        return call(*l, disp::QuerySelectBasic, {key, kAdmin, kind, cls, 0, QString(), QString(), QString(), 0, 0, -9});
    };
    const QStringList visibleClasses = fx->topClasses.mid(1);
    EXPECT_EQ(basic(op, QStringLiteral("P"), QString()).ids(), visibleClasses);
    EXPECT_EQ(basic(op, QStringLiteral("P"), hiddenClass).result, 0);
    EXPECT_FALSE(basic(op, QStringLiteral("K"), QString()).ids().contains(QStringLiteral("00001")));
    // The store list with the administrator's key lists every store; the ware list does not open up.
    EXPECT_EQ(basic(kAdmin, QStringLiteral("K"), QString()).result, 3);
    EXPECT_EQ(basic(kAdmin, QStringLiteral("P"), QString()).result, int(visibleClasses.size()));
    // A search finds only what the operator may see.
    QVariantList a{op, kAdmin, QString(), QStringLiteral("W001"), QString(), QString(), QString(), QString(), QString(),
                   QStringLiteral("AAAAAFT"), 0, QString(), QString(), QString(), 0, -9};
    const Rows found = call(*l, disp::SearchSelectBasic, a);
    // Without a hit the loop below would check nothing, so the search must find something first.
    EXPECT_GT(found.result, 0);
    for (const QString& id : found.ids())
        EXPECT_FALSE(id.startsWith(hiddenClass) || id == fx->ware) << id.toStdString();
    // Direct look-ups: the hidden ware is not found, by code nor by barcode.
    auto find = [&](RawClient& cl, const QString& key, const QString& mode, const QString& text) {
        return call(cl, disp::FindBasicRecord, {key, kAdmin, QStringLiteral("AAAAAFT"), mode, text, 0, QString(), -9}).result;
    };
    EXPECT_EQ(find(*l, op, QStringLiteral("1"), fx->wareCode), -1);
    EXPECT_EQ(find(*l, op, QStringLiteral("8"), fx->wareBarcode), -1);
    EXPECT_EQ(find(*c, kAdmin, QStringLiteral("8"), fx->wareBarcode), 1);
    // A ware the operator may see, used further down to show that the direct look-up still works
    // on this session and that the -1 answers come from the restriction.
    const QString inside = server->scalar(QStringLiteral("SELECT CodeName FROM AAAAAFT WHERE NodeSum = 0 AND SelfID LIKE '%1%' AND SelfID <> '%2' LIMIT 1")
                                              .arg(visibleClasses.value(0), fx->ware)).toString();
    // A unit barcode of a hidden ware is not found either.
    const QString hiddenUnit = server->scalar(QStringLiteral("SELECT U.BarCode FROM AAAAAFX U JOIN AAAAAFT W ON W.SelfID = U.WareID "
                                                             "WHERE U.BarCode <> '' AND W.NodeSum = 0 AND substr(W.SelfID, 1, %1) = '%2' LIMIT 1")
                                                  .arg(hiddenClass.size()).arg(hiddenClass)).toString();
    // An empty barcode would give -1 for a reason other than the restriction, so the test needs a
    // real one. The administrator's look-up below confirms that this barcode leads to a ware.
    ASSERT_FALSE(hiddenUnit.isEmpty());
    EXPECT_EQ(find(*l, op, QStringLiteral("8"), hiddenUnit), -1);
    EXPECT_EQ(find(*c, kAdmin, QStringLiteral("8"), hiddenUnit), 1);
    EXPECT_EQ(find(*l, op, QStringLiteral("1"), inside), 1);

    // The record right: operation 1 adding under a record, 2 changing it, 3 deleting it.
    server->sql(QStringLiteral("INSERT INTO AAAAAAM (PersonID, TableName, SelfID, CanQuery, CanAdd, CanModify, CanDelete) "
                               "VALUES ('00001', 'AAAAAFT', '%1', 1, 0, 1, 0)").arg(visibleClasses.value(0)));
    struct Right
    {
        QString table, id;
        int operation, expected;
    };
    // A record without a row is allowed and one with a row follows its flags. The fourth entry is
    // a child of the class with the mixed row and is allowed, although adding to its parent is
    // not. The table name is again accepted in lower case.
    const Right rights[] = {
        {QStringLiteral("AAAAAFT"), visibleClasses.value(0), 1, 0},
        {QStringLiteral("aaaaaft"), visibleClasses.value(0), 2, 1},
        {QStringLiteral("AAAAAFT"), visibleClasses.value(0), 3, 0},
        {QStringLiteral("AAAAAFT"), visibleClasses.value(0) + QStringLiteral("00001"), 1, 1},   // no row: allowed
        {QStringLiteral("AAAAAFT"), fx->ware, 2, 0},
        {QStringLiteral("AAAAAFT"), kAdmin, 1, 1},
        {QStringLiteral("AAAAABY"), fx->clients[0], 1, 1},   // no rows on clients
        {QStringLiteral("AAAAAEO"), QStringLiteral("00001"), 1, 0},
    };
    for (const Right& k : rights)
        EXPECT_EQ(l->result(disp::CheckBasicRight, {op, kAdmin, k.table, k.id, k.operation, -9}), k.expected) << k.id.toStdString() << k.operation;
    EXPECT_EQ(c->result(disp::CheckBasicRight, {kAdmin, kAdmin, QStringLiteral("AAAAAFT"), fx->ware, 1, -9}), 1);
    // The limited operator cannot pass the administrator's key to escape: the restriction stays.
    EXPECT_EQ(l->result(disp::CheckBasicRight, {kAdmin, kAdmin, QStringLiteral("AAAAAFT"), fx->ware, 1, -9}), 0);

    // "查看库存" off on store 2: the store is listed, its stock is not, in either stock list.
    server->sql(QStringLiteral("DELETE FROM AAAAAAM;"
                               "INSERT INTO AAAAAAM (PersonID, TableName, SelfID, CanQuery, CanAdd, CanModify, CanDelete, CanData) "
                               "VALUES ('00001', 'AAAAAEO', '%1', 1, 1, 1, 1, 0)").arg(fx->stores[1]));
    // Builds the same argument list as stock(), but with a free choice of session and operator key
    // and with the search flag fixed at 1.
    auto stockAs = [&](RawClient& cl, const QString& key, const QString& kind, const QString& store, int slot, const QString& text) {
        QVariantList a{key, kAdmin, kind, QString(), store, QString()};
        for (int i = 0; i < 7; ++i)
            a << (i == slot ? text : QString());
        a << 0 << 1 << 0 << QString() << 0 << -9;
        return call(cl, disp::QuerySelectStock, a);
    };
    Rows places = stockAs(*l, op, QStringLiteral("K"), QString(), 5, fx->ware);
    // The store has to be in the list before its quantity is read; rowOf would otherwise give -1
    // and the 0 below would mean nothing.
    ASSERT_TRUE(places.ids().contains(fx->stores[1]));
    EXPECT_EQ(places.at(places.rowOf(fx->stores[1]), QStringLiteral("Quantity")).toDouble(), 0.0);
    EXPECT_EQ(places.at(places.rowOf(fx->stores[0]), QStringLiteral("Quantity")).toDouble(), fx->wareStock);
    EXPECT_EQ(stockAs(*l, op, QStringLiteral("P"), fx->stores[1], 0, fx->wareBarcode).at(0, QStringLiteral("Quantity")).toDouble(), 0.0);
    // The administrator still sees the 5 pieces, so the 0 above is the restriction and not an
    // empty store.
    places = stockAs(*c, kAdmin, QStringLiteral("K"), QString(), 5, fx->ware);
    EXPECT_EQ(places.at(places.rowOf(fx->stores[1]), QStringLiteral("Quantity")).toDouble(), 5.0);
    server->sql(QStringLiteral("DELETE FROM AAAAAAM"));
}

TEST_F(PickerMethodsTest, DirectLookupModes)
{
    // Two wares of one name, and a finance account.
    server->sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, NodeIndex, OrderNo, CodeName, LongName) VALUES "
                               "('%1', '%2', 4, 997, 'SAME1', '同名'), ('%3', '%2', 4, 998, 'SAME2', '同名');"
                               "INSERT OR IGNORE INTO AAAAAGE (SelfID, ParentID, NodeIndex, OrderNo, CodeName, LongName) VALUES "
                               "('00001', '00000', 1, 1, '1001', '库存现金')")
                    .arg(fx->someClass + QStringLiteral("99997"), fx->someClass, fx->someClass + QStringLiteral("99998")));
    // Counted after the inserts above. Pinyin and specification can be shared by several wares, so
    // the number depends on the data the fixture makes.
    auto count3 = count(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT WHERE NodeSum = 0 AND Bopomofo = '%1'").arg(fx->warePinyin));
    auto count4 = count(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT WHERE NodeSum = 0 AND Standard = '500ml'"));
    struct Case
    {
        QString table, mode, text;
        int result;
    };
    // The result is the number of matches, or -1 when there is none. Mode 8 accepts a code, a
    // barcode, a unit's barcode or a name, while mode 1 takes the code alone, so the barcode fails
    // there. Mode 9 goes by id and also finds classes. The unit barcode is 79 followed by 1 padded
    // to eleven digits: 7900000000001.
    const Case cases[] = {
        {QStringLiteral("AAAAAFT"), QStringLiteral("1"), fx->wareCode, 1},
        {QStringLiteral("AAAAAFT"), QStringLiteral("2"), fx->wareName, 1},
        {QStringLiteral("AAAAAFT"), QStringLiteral("3"), fx->warePinyin, count3 > 1 ? count3 : 1},
        {QStringLiteral("AAAAAFT"), QStringLiteral("4"), QStringLiteral("500ml"), count4},
        {QStringLiteral("AAAAAFT"), QStringLiteral("6"), QStringLiteral("火星"), -1},
        {QStringLiteral("AAAAAFT"), QStringLiteral("8"), fx->wareCode, 1},
        {QStringLiteral("AAAAAFT"), QStringLiteral("8"), fx->wareBarcode, 1},
        {QStringLiteral("AAAAAFT"), QStringLiteral("8"), QStringLiteral("79%1").arg(1, 11, 10, QLatin1Char('0')), 1},   // a unit's barcode
        {QStringLiteral("AAAAAFT"), QStringLiteral("1"), fx->wareBarcode, -1},
        {QStringLiteral("AAAAAFT"), QStringLiteral("9"), fx->ware, 1},
        {QStringLiteral("AAAAAFT"), QStringLiteral("9"), fx->someClass, 1},
        {QStringLiteral("AAAAAFT"), QStringLiteral("9"), QStringLiteral("nope"), -1},
        {QStringLiteral("AAAAAFT"), QStringLiteral("1"), QStringLiteral("nope"), -1},
        {QStringLiteral("AAAAABY"), QStringLiteral("4"), QStringLiteral("联系人1"), -1},   // modes 4-6 are for wares
        {QStringLiteral("AAAAABY"), QStringLiteral("8"), QStringLiteral("客户1"), 1},
        {QStringLiteral("AAAAABY"), QStringLiteral("9"), fx->clients[1], 1},
        {QStringLiteral("BillType"), QStringLiteral("2"), QStringLiteral("销售出库单"), 1},
        {QStringLiteral("AAAAAFT"), QStringLiteral("2"), QStringLiteral("同名"), 2},
        {QStringLiteral("AAAAAFT"), QStringLiteral("8"), QStringLiteral("同名"), 2},
        {QStringLiteral("AAAAAFT"), QStringLiteral("1"), QStringLiteral("SAME2"), 1},
        {QStringLiteral("AAAAAGE"), QStringLiteral("1"), QStringLiteral("1001"), 1},
        {QStringLiteral("AAAAAGE"), QStringLiteral("1"), QStringLiteral("1002"), -1},
        {QStringLiteral("AAAAAFH"), QStringLiteral("1"), QStringLiteral("x"), -1},
        {QStringLiteral("AAAAAFT' OR '1'='1"), QStringLiteral("1"), QStringLiteral("x"), -1},
    };
    for (const Case& k : cases) {
        const Rows r = call(*c, disp::FindBasicRecord, {kAdmin, kAdmin, k.table, k.mode, k.text, 0, QString(), -9});
        EXPECT_EQ(r.result, k.result) << k.table.toStdString() << " " << k.mode.toStdString() << " " << k.text.toStdString();
        // A single match must come with its row ready to fetch. The row count for several matches
        // is checked separately below.
        if (k.result == 1) {
            EXPECT_EQ(r.p.rowCount, 1) << k.text.toStdString();
        }
    }
    const Rows bill = call(*c, disp::FindBasicRecord, {kAdmin, kAdmin, QStringLiteral("BillType"), QStringLiteral("2"),
                                                       QStringLiteral("销售出库单"), 0, QString(), -9});
    EXPECT_EQ(bill.at(0, QStringLiteral("BillType")).toInt(), 115);
    EXPECT_EQ(bill.at(0, QStringLiteral("IndexID")).toInt(), 115);
    const Rows w = call(*c, disp::FindBasicRecord, {kAdmin, kAdmin, QStringLiteral("AAAAAFT"), QStringLiteral("8"),
                                                    QStringLiteral("79%1").arg(1, 11, 10, QLatin1Char('0')), 0, QString(), -9});
    // The row carries the unit whose barcode was given, with 12 basic units to one, and not the
    // basic unit with rate 1.
    EXPECT_EQ(w.at(0, QStringLiteral("UnitRate")).toDouble(), 12.0);
    // Several: every one of them is prepared.
    const Rows same = call(*c, disp::FindBasicRecord, {kAdmin, kAdmin, QStringLiteral("AAAAAFT"), QStringLiteral("2"),
                                                       QStringLiteral("同名"), 0, QString(), -9});
    EXPECT_EQ(same.p.rowCount, 2);
    // The finance accounts list and search like the other kinds.
    EXPECT_EQ(level(QStringLiteral("W"), QString()).ids(), QStringList{QStringLiteral("00001")});
    EXPECT_EQ(search(QStringLiteral("AAAAAGE"), 0, QStringLiteral("现金")).result, 1);
    server->sql(QStringLiteral("DELETE FROM AAAAAGE WHERE SelfID <> '00000'; DELETE FROM AAAAAFT WHERE LongName = '同名'"));
}

TEST_F(PickerMethodsTest, IndexesServeTheLookupsDespiteTheCollation)
{
    // Opens the database file itself, since query plans cannot be asked for through the picker's
    // methods. SQLite keeps registered functions per connection, so they have to be installed on
    // this one too, before the first query.
    tarvo::Db db;
    db.open(tarvo::accountsets::filePath(server->config(), server->accountSet()), false);
    tsql::installFunctions(db.handle());
    struct Case
    {
        const char* where;
        const char* index;
    };
    // Each condition has the shape of a look-up by parent, code, name, barcode, id range or right.
    // The id ranges stand for subtrees. sqlite_autoindex_AAAAAFT_1 is the index SQLite creates by
    // itself for a key constraint of the table.
    const Case cases[] = {
        {"FROM AAAAAFT T WHERE T.ParentID = ? ORDER BY T.OrderNo, T.SelfID", "AAAAAFT_Parent"},
        {"FROM AAAAAFT T WHERE T.CodeName = ?", "AAAAAFT_CodeName"},
        {"FROM AAAAAFT T WHERE T.LongName = ?", "AAAAAFT_LongName"},
        {"FROM AAAAAFT T WHERE T.Bopomofo = ?", "AAAAAFT_Bopomofo"},
        {"FROM AAAAAFT T WHERE T.BarCode = ?", "AAAAAFT_BarCode"},
        {"FROM AAAAAFT T WHERE T.SelfID > ? AND T.SelfID < ?", "sqlite_autoindex_AAAAAFT_1"},
        {"FROM AAAAAEY Y WHERE Y.WareID >= ? AND Y.WareID < ?", "AAAAAEY_Ware"},
        {"FROM AAAAAAM WHERE PersonID = ? AND TableName = ?", "AAAAAAM_Record"},
    };
    for (const Case& k : cases) {
        QString plan;
        // EXPLAIN QUERY PLAN describes the query without running it, so the two empty texts are
        // mere fillers. Column 3 of its rows is the readable detail, such as SEARCH T USING INDEX
        // AAAAAFT_CodeName (CodeName=?).
        for (const QVariantList& r : db.rows(QStringLiteral("EXPLAIN QUERY PLAN SELECT * ") + QLatin1String(k.where), {QString(), QString()}))
            plan += r.value(3).toString() + QLatin1Char(';');
        // Looks just for the index name, because the wording around it differs between SQLite
        // releases. A full scan of the table would not name the index, and the whole plan is
        // printed to show what was chosen instead.
        EXPECT_TRUE(plan.contains(QLatin1String(k.index))) << k.where << ": " << plan.toStdString();
    }
}
