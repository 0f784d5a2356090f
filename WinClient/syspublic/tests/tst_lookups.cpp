// Master-data look-ups against a real server: single values (quotes in values stay values), the
// tree names, direct look-ups found / not found / ambiguous, the ware look-up by barcode, unit
// barcode, serial and batch number, stock figures from lots, drafts and open orders, unit
// chains, balances, size columns and the tree with summed figures.
#include "ClientDataSet.h"
#include "LookupFixture.h"
#include "GridProbe.h"
#include "uSysPublic_Lookups.h"

using LookupTest = LookupFixture;

// Ware 0000100002 has a quote in its name and in its code, so one record covers both directions:
// reading such a value and searching by it.
TEST_F(LookupTest, SingleValues)
{
    QString v;
    GetLongName(QStringLiteral("AAAAAFT"), QStringLiteral("0000100002"), v);
    EXPECT_EQ(v, QStringLiteral("O'Brien 茶"));
    GetCodeName(QStringLiteral("AAAAAFT"), QStringLiteral("0000100001"), v);
    EXPECT_EQ(v, QStringLiteral("KL01"));
    // A quote in the value is part of the value, never of the statement.
    GetSelfIDByLongName(QStringLiteral("AAAAAFT"), QStringLiteral("O'Brien 茶"), v);
    EXPECT_EQ(v, QStringLiteral("0000100002"));
    GetSelfIDByCodeName(QStringLiteral("AAAAAFT"), QStringLiteral("CH'01"), v);
    EXPECT_EQ(v, QStringLiteral("0000100002"));
    // Read as SQL this condition would match every row and return some id. As a plain value it
    // matches no name, and the id left in v by the previous call is blanked.
    GetSelfIDByLongName(QStringLiteral("AAAAAFT"), QStringLiteral("x' OR '1'='1"), v);
    EXPECT_EQ(v, QString());
    GetWareFieldValue(QStringLiteral("0000100001"), QStringLiteral("BarCode"), v);
    EXPECT_EQ(v, QStringLiteral("6900001"));
    GetLongName(QStringLiteral("AAAAAFT"), QStringLiteral("none"), v);
    EXPECT_EQ(v, QString());
    EXPECT_EQ(GetIndexID(QStringLiteral("AAAAAFT"), QStringLiteral("0000100001")), 2);
    // -1 means not found, for an unknown id as well as for an empty one.
    EXPECT_EQ(GetIndexID(QStringLiteral("AAAAAFT"), QStringLiteral("nope")), -1);
    server.stop();   // an empty id answers without asking the server
    EXPECT_EQ(GetIndexID(QStringLiteral("AAAAAFT"), QString()), -1);
    EXPECT_FALSE(IsRetailStore(QString()));
    // The fixture's server has to be running again before the test ends; ASSERT makes a failed
    // restart visible here instead of in a later step.
    ASSERT_TRUE(server.start());
}

TEST_F(LookupTest, StoresGroupsAndBaseUnit)
{
    EXPECT_TRUE(IsRetailStore(QStringLiteral("00002")));
    EXPECT_FALSE(IsRetailStore(QStringLiteral("00001")));
    QString g;
    // The letter selects the group: C gives the colour group and S the size group of the same
    // ware.
    GetWareColorSizeGroup(QLatin1Char('C'), QStringLiteral("0000100001"), g);
    EXPECT_EQ(g, QStringLiteral("CG1"));
    GetWareColorSizeGroup(QLatin1Char('S'), QStringLiteral("0000100001"), g);
    EXPECT_EQ(g, QStringLiteral("SG1"));
    // Starts at -1 because the expected row is 0, which would otherwise look the same as a
    // variable that was never set. The base unit is the one with rate 1, to which the other units'
    // rates relate.
    int row = -1;
    QString id, name;
    double rate = 0;
    ASSERT_TRUE(GetWareBaseUnit(QStringLiteral("0000100001"), row, id, rate, name));
    EXPECT_EQ(row, 0);
    EXPECT_EQ(id, QStringLiteral("U1"));
    EXPECT_EQ(name, QStringLiteral("瓶"));
    EXPECT_EQ(rate, 1.0);
    EXPECT_FALSE(GetWareBaseUnit(QStringLiteral("none"), row, id, rate, name));
}

TEST_F(LookupTest, TreeNamesAndFullName)
{
    // The arguments are input and output at once: an id goes in and its name comes back in the
    // same variable. The ones left blank must stay blank under N, in contrast to X below. The
    // variable code is only filled, with the code of the ware in p.
    QString a, p = QStringLiteral("0000100001"), b = QStringLiteral("00001"), e, d = QStringLiteral("0000100001"), k, code;
    GetBasicLongNamesEx(a, p, b, e, d, k, code, QLatin1Char('N'));
    EXPECT_EQ(p, QStringLiteral("可乐"));
    EXPECT_EQ(b, QStringLiteral("张三's 商行"));
    EXPECT_EQ(d, QStringLiteral("销售部"));
    EXPECT_EQ(code, QStringLiteral("KL01"));
    EXPECT_EQ(a, QString());
    // All blank: every id becomes "%%" on the way and nothing is named.
    QString a2, p2, b2, e2, d2, k2;
    GetBasicLongNames(a2, p2, b2, e2, d2, k2, QLatin1Char('X'));
    EXPECT_EQ(QStringList({a2, p2, b2, e2, d2, k2}), QStringList(6, QStringLiteral("%%")));
    // Under S the ware's slot, the second argument, returns a count in place of a name: class
    // 00001 goes in and "1" comes out. The variables are therefore passed in a different order
    // from their numbers.
    QString s1 = QStringLiteral("00001"), s2, s3, s4, s5, s6 = QStringLiteral("00001");
    GetBasicLongNames(s2, s1, s3, s4, s5, s6, QLatin1Char('S'));
    EXPECT_EQ(s1, QStringLiteral("1"));   // the ware class has a node count
    QString full;
    // The full name joins the names from the top level down with "-", so the parent comes before
    // the department itself.
    GetBasicFullName(QLatin1Char('D'), QStringLiteral("0000100001"), full);
    EXPECT_EQ(full, QStringLiteral("总部-销售部"));
    // An unknown id clears the text, so the name from the call before does not linger.
    GetBasicFullName(QLatin1Char('D'), QStringLiteral("99"), full);
    EXPECT_EQ(full, QString());
}

// A search succeeds only if exactly one record fits. No hit, several hits, a class and a table
// outside the master data all give the same false, so a caller cannot tell them apart by the
// result.
TEST_F(LookupTest, FindBasicByText)
{
    struct Case { const char* table; const char* text; char mode; bool found; const char* id; };
    // Mode 1 compares the code and mode 2 the name, while mode 0 accepts either: it finds CH'01 by
    // code and the client by name.
    const Case cases[] = {
        {"AAAAAFT", "KL01", '1', true, "0000100001"},
        {"AAAAAFT", "可乐", '2', true, "0000100001"},
        {"AAAAAFT", "CH'01", '0', true, "0000100002"},
        {"AAAAAFT", "汽水", '2', false, ""},          // two wares of that name
        {"AAAAAFT", "饮料", '2', false, ""},          // a class is not a record to pick
        {"AAAAAFT", "nothing", '0', false, ""},
        {"AAAAAEO", "门店", '2', true, "00002"},
        {"AAAAABY", "张三's 商行", '0', true, "00001"},
        {"sqlite_master", "x", '0', false, ""},       // only master-data tables
    };
    for (const Case& c : cases) {
        QString id;
        EXPECT_EQ(FindBasicByText(QString::fromUtf8(c.table), QString::fromUtf8(c.text), QLatin1Char(c.mode), id), c.found) << c.text;
        // The id is compared only after a hit; what it holds after a miss is not fixed by this
        // test.
        if (c.found)
            EXPECT_EQ(id, QString::fromUtf8(c.id)) << c.text;
    }
}

TEST_F(LookupTest, FindWareRecords)
{
    // Both items must be on, or the stock figures checked at the end would not be delivered;
    // WareStockQty shows the cases where they are off.
    SysConfigCache[9] = true;
    SysConfigCache[172] = true;
    struct Case { const char* id; const char* text; bool found; const char* ware; const char* unit; double rate; const char* serial; const char* batch; };
    // One text may hit a ware barcode, a unit barcode, a serial number or a batch number. The row
    // tells which: a unit barcode sets the unit and its rate, while a serial or batch hit fills
    // the matching field and keeps the base unit. With an id given, the text may be empty.
    const Case cases[] = {
        {"", "6900001", true, "0000100001", "瓶", 1, "", ""},
        {"", "6900012", true, "0000100001", "箱", 12, "", ""},
        {"", "SN123", true, "0000100001", "瓶", 1, "SN123", ""},
        {"", "B2024", true, "0000100002", "包", 1, "", "B2024"},
        {"0000100002", "", true, "0000100002", "包", 1, "", ""},
        {"", "6900009", false, "", "", 0, "", ""},   // two wares share the barcode
        {"", "0000", false, "", "", 0, "", ""},
        {"00001", "", false, "", "", 0, "", ""},     // a class
    };
    for (const Case& c : cases) {
        TBaseArray rows;
        const bool found = FindWareRecords(QString::fromUtf8(c.id), QString::fromUtf8(c.text), QStringLiteral("00001"), 0, rows);
        EXPECT_EQ(found, c.found) << c.text << c.id;
        if (!found)
            continue;
        // ASSERT, not EXPECT, because rows[0] is read next and must exist.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].SelfID, QString::fromUtf8(c.ware));
        EXPECT_EQ(rows[0].UnitName, QString::fromUtf8(c.unit));
        EXPECT_EQ(rows[0].UnitRate, c.rate);
        EXPECT_EQ(rows[0].MatchedSerialNo, QString::fromUtf8(c.serial));
        EXPECT_EQ(rows[0].MatchedBlockNumber, QString::fromUtf8(c.batch));
    }
    TBaseArray rows;
    ASSERT_TRUE(FindWareRecords(QString(), QStringLiteral("6900012"), QStringLiteral("00001"), 0, rows));
    EXPECT_EQ(rows[0].PriceRetail, 36.0);           // the case price follows the unit's rate
    // The store holds 30 base units and a case has 12, so the row shows 2.5 cases: quantities are
    // divided by the rate of the matched unit.
    EXPECT_DOUBLE_EQ(rows[0].StockQty, 30.0 / 12);
    // Virtual stock starts from the 30 in store and applies -4, +7 and -5 from drafts and orders.
    // That makes 28 base units, or about 2.33 cases; WareStockQty expects the same 28 undivided.
    EXPECT_DOUBLE_EQ(rows[0].VirtualQty, (30.0 - 4 + 7 - 5) / 12);
    EXPECT_EQ(rows[0].StrictSerial, 1);
    // After a hit on a unit barcode the row carries that barcode, not the ware's own 6900001.
    EXPECT_EQ(rows[0].Barcode, QStringLiteral("6900012"));
    ASSERT_TRUE(FindWareRecords(QString(), QStringLiteral("SN123"), QStringLiteral("00001"), 0, rows));
    EXPECT_EQ(rows[0].Barcode, QStringLiteral("6900001"));   // the ware's own barcode
}

TEST_F(LookupTest, WareStockQty)
{
    // Starting at -1 shows that the call sets both figures to 0 even when it returns false, so a
    // caller never sees old values.
    double stock = -1, virt = -1;
    // Items 9 and 172 both off (or one of them): no figures.
    EXPECT_FALSE(GetWareStockQty(QStringLiteral("0000100001"), QStringLiteral("00001"), QString(), 0, 1, stock, virt));
    EXPECT_EQ(stock, 0.0);
    EXPECT_EQ(virt, 0.0);
    SysConfigCache[9] = true;
    // Item 9 alone is not enough; the figures come only once item 172 is on too.
    EXPECT_FALSE(GetWareStockQty(QStringLiteral("0000100001"), QStringLiteral("00001"), QString(), 0, 1, stock, virt));
    SysConfigCache[172] = true;
    ASSERT_TRUE(GetWareStockQty(QStringLiteral("0000100001"), QStringLiteral("00001"), QString(), 0, 0, stock, virt));
    EXPECT_EQ(stock, 30.0);
    EXPECT_EQ(virt, 28.0);
    // 00000 is the parent of the top-level records, so here it asks for all stores together. The
    // total of 36 is 6 more than store 00001 holds alone.
    ASSERT_TRUE(GetWareStockQty(QStringLiteral("0000100001"), QStringLiteral("00000"), QString(), 0, 1, stock, virt));
    EXPECT_EQ(stock, 36.0);
}

TEST_F(LookupTest, UnitsAndQuantities)
{
    QString text;
    GetWareUnitChain(QStringLiteral("0000100001"), text);
    // The chain runs from the largest unit to the base unit, and each number says how many make up
    // one of the largest: 12 cases of 12 bottles are 144 bottles.
    EXPECT_EQ(text, QStringLiteral("1托=12箱=144瓶"));
    GetWareUnitChain(QStringLiteral("0000100002"), text);
    EXPECT_EQ(text, QStringLiteral("1包"));
    // The quantity is split from the largest unit down: 170 - 144 leaves 26, two cases of 12 take
    // 24, and 2 bottles remain.
    GetMultiUnitQtyText(QStringLiteral("0000100001"), 0, text, 170);
    EXPECT_EQ(text, QStringLiteral("1托2箱2瓶"));
    // The second argument says in which unit the quantity is counted. Two of unit 1 are two cases,
    // or 24 bottles, and units with a zero share are left out of the text.
    GetMultiUnitQtyText(QStringLiteral("0000100001"), 1, text, 2);
    EXPECT_EQ(text, QStringLiteral("2箱"));
    GetMultiUnitQtyText(QStringLiteral("none"), 0, text, 1);
    EXPECT_EQ(text, QString());
    EXPECT_TRUE(IsWareUnitUsed(QStringLiteral("0000100001"), QStringLiteral("U1")));
    EXPECT_FALSE(IsWareUnitUsed(QStringLiteral("0000100001"), QStringLiteral("U2")));
}

TEST_F(LookupTest, ClientBalanceByCompany)
{
    double r = 0, pre = 0;
    ASSERT_TRUE(GetClientBalance(QStringLiteral("00001"), r, pre));
    EXPECT_EQ(r, 350.0);
    EXPECT_EQ(pre, 15.0);
    // The company is taken from the session and not from an argument, so the same client now shows
    // 100 and 0 where it had 350 and 15.
    dm->CompanyID = QStringLiteral("00002");
    ASSERT_TRUE(GetClientBalance(QStringLiteral("00001"), r, pre));
    EXPECT_EQ(r, 100.0);
    EXPECT_EQ(pre, 0.0);
    // A client without a balance is not an error: the call returns true and sets the figure to 0,
    // replacing the 100 from before.
    ASSERT_TRUE(GetClientBalance(QStringLiteral("x'y"), r, pre));
    EXPECT_EQ(r, 0.0);
}

// The party's salesman with its name, through the party's balance row in the session's company.
// The party id is a value whatever it holds: one written like SQL finds no one else's salesman.
TEST_F(LookupTest, PartySalesmanReadsTheIdAsAValue)
{
    // Quotes are doubled only for this script; the stored ids are C'1, x' OR '1'='1 and x'; DELETE
    // FROM AAAAADG; --. The last two are real parties with a balance row but no salesman. Pasted
    // into a statement, the first could bring up another party's salesman and the second could
    // empty the table.
    sql(QStringLiteral(R"(
INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E5', '00000', '业务员五'), ('E6', '00000', '业务员六');
UPDATE AAAAABY SET EmployeeID = 'E6' WHERE SelfID = '00001';
INSERT INTO AAAAABY (SelfID, ParentID, LongName, EmployeeID) VALUES ('C''1', '00000', '奥布莱恩', 'E5'),
  ('x'' OR ''1''=''1', '00000', '像SQL的客户', ''), ('x''; DELETE FROM AAAAADG; --', '00000', '注入', ''),
  ('C2', '00000', '无此公司', 'E5'), ('C3', '00000', '无业务员', '  ');
INSERT INTO AAAAABW (ClientID, CompanyID) VALUES ('C''1', '00001'), ('x'' OR ''1''=''1', '00001'),
  ('x''; DELETE FROM AAAAADG; --', '00001'), ('C2', '00002'), ('C3', '00001');
)"));
    dm->CompanyID = QStringLiteral("00001");
    struct Case
    {
        QString party;
        bool found;
        const char* id;
        const char* name;
    };
    const QList<Case> cases = {
        {QStringLiteral("00001"), true, "E6", "业务员六"},
        {QStringLiteral("C'1"), true, "E5", "业务员五"},
        {QStringLiteral("x' OR '1'='1"), false, "", ""},
        {QStringLiteral("x'; DELETE FROM AAAAADG; --"), false, "", ""},
        {QStringLiteral("C2"), false, "", ""},   // a salesman, but no balance row in this company
        {QStringLiteral("C3"), false, "", ""},   // a blank salesman is none
        {QStringLiteral("none"), false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.party.toStdString());
        // On a miss both arguments must stay as they were, unlike GetLongName, which blanks its
        // result. The marker text makes any change visible.
        QString id = QStringLiteral("kept"), name = QStringLiteral("kept");
        EXPECT_EQ(ReadPartySalesman(c.party, id, name), c.found);
        EXPECT_EQ(id, c.found ? QString::fromLatin1(c.id) : QStringLiteral("kept"));
        EXPECT_EQ(name, c.found ? QString::fromUtf8(c.name) : QStringLiteral("kept"));
    }
    // Counted directly in the server's database: both salesmen are still there, so the DELETE
    // inside a party id was never run.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAADG WHERE SelfID IN ('E5', 'E6')")).toInt(), 2);
    // C2 was not found under company 00001. Changing only the company finds E5, so the earlier
    // miss was due to the balance row and not to the party.
    dm->CompanyID = QStringLiteral("00002");
    QString id, name;
    EXPECT_TRUE(ReadPartySalesman(QStringLiteral("C2"), id, name)) << "the company's own balance row";
    EXPECT_EQ(id, QStringLiteral("E5"));
}

TEST_F(LookupTest, PricesAndAccounts)
{
    TBaseRecord rec;
    rec.PriceRetail = 10;
    rec.PrepPrice1 = 1;
    rec.PrepPrice6 = 6;
    QString f;
    RetailPriceMode = 0;
    // The two settings number their modes differently. Sale mode 7 gives 10 here, the retail
    // price, while retail mode 7 below means PrepPrice6. A mode must therefore not be carried over
    // from one setting to the other.
    SalePriceMode = 7;
    EXPECT_EQ(GetRetailPrice(rec), 10.0);
    EXPECT_EQ(GetSalePrice(rec), 10.0);
    RetailPriceMode = 7;
    GetRetailPriceField(f);
    EXPECT_EQ(f, QStringLiteral("PrepPrice6"));
    SalePriceMode = 1;
    GetSalePriceField(f);
    EXPECT_EQ(f, QStringLiteral("PrepPrice1"));
    // Both modes are global, so they go back to 0 for the tests that follow.
    RetailPriceMode = SalePriceMode = 0;
    EXPECT_FALSE(IsOrdinaryAccount(QStringLiteral("0000100001")));
    // Ids grow by five characters a level, so this is an account below 0000200011. The same goes
    // for 000010000400002 further down, below 0000100004: both checks must give the right answer
    // for sub-accounts too.
    EXPECT_FALSE(IsOrdinaryAccount(QStringLiteral("000020001199999")));
    EXPECT_TRUE(IsOrdinaryAccount(QStringLiteral("0000100003")));
    EXPECT_TRUE(IsMoneyAccount(QStringLiteral("0000100003")));
    EXPECT_TRUE(IsMoneyAccount(QStringLiteral("000010000400002")));
    EXPECT_FALSE(IsMoneyAccount(QStringLiteral("0000100005")));
    EXPECT_FALSE(HasBasicRightLimit(QStringLiteral("00000"), QLatin1Char('P')));
    EXPECT_FALSE(HasBasicRightLimit(QStringLiteral("00007"), QLatin1Char('P')));
    // A single row for this person and table turns the answer to true, so the letter P stands for
    // the table AAAAAFT here. Without such a row a person has no limit.
    sql(QStringLiteral("INSERT INTO AAAAAAM (PersonID, TableName, SelfID) VALUES ('00007', 'AAAAAFT', '00001')"));
    EXPECT_TRUE(HasBasicRightLimit(QStringLiteral("00007"), QLatin1Char('P')));
    QString t;
    // An unknown letter gives an empty table name, so a caller has to check for that before
    // building a statement with it.
    GetBasicTableName(QLatin1Char('Q'), t);
    EXPECT_EQ(t, QString());
    GetBasicTableName(QLatin1Char('L'), t);
    EXPECT_EQ(t, QStringLiteral("AAAAACC"));
}

TEST_F(LookupTest, SizeAndColorColumns)
{
    auto grid = probe::NewGrid();
    // The sizes start at column 3 and take one column each, so two sizes make 3 + 2 = 5 columns.
    SetSizeColumns(grid.get(), QStringLiteral("0000100001"), 3);
    ASSERT_EQ(probe::ColCount(grid.get()), 5);
    EXPECT_EQ(probe::Caption(grid.get(), 3), QStringLiteral("S"));
    EXPECT_EQ(probe::UpperCaption(grid.get(), 3), QStringLiteral("尺码"));
    EXPECT_EQ(probe::Caption(grid.get(), 4), QStringLiteral("M"));
    EXPECT_EQ(probe::ColWidth(grid.get(), 4), 26);
    // The same grid is used again with a start at column 1. It shrinks from 5 columns to 1 + 2 =
    // 3, so everything from the start column on is replaced and the size columns do not remain.
    SetColorColumns(grid.get(), QStringLiteral("0000100001"), 1);
    ASSERT_EQ(probe::ColCount(grid.get()), 3);
    EXPECT_EQ(probe::Caption(grid.get(), 2), QStringLiteral("蓝"));
}

TEST_F(LookupTest, FillTreeSumGrid)
{
    // The server table and the local tree below describe the same three records, with matching
    // ids, index numbers and Abdicate flags; change them together.
    sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, NodeSum, IndexID, LongName, Abdicate) VALUES "
                       "('00001', '00000', 1, 1, '销售组', 0), ('0000100001', '00001', 0, 2, '王五', 0), "
                       "('0000100002', '00001', 0, 3, '赵六', 1)"));
    TClientDataSet tree, data;
    // Both sets get the same fields, but the rows of data fill only IndexID and SumTo: they are
    // tied to the tree by the index number, not by SelfID.
    for (TClientDataSet* ds : {&tree, &data}) {
        ds->AddFieldDef(QStringLiteral("IndexID"), wire::FieldType::Integer);
        ds->AddFieldDef(QStringLiteral("ParentIndexID"), wire::FieldType::Integer);
        ds->AddFieldDef(QStringLiteral("SelfID"), wire::FieldType::String, 25);
        ds->AddFieldDef(QStringLiteral("LongName"), wire::FieldType::String, 40);
        ds->AddFieldDef(QStringLiteral("Abdicate"), wire::FieldType::Integer);
        ds->AddFieldDef(QStringLiteral("SumTo"), wire::FieldType::Float);
        ds->CreateDataSet();
    }
    tree.AppendRecord({1, 0, QStringLiteral("00001"), QStringLiteral("销售组"), 0, 0});
    tree.AppendRecord({2, 1, QStringLiteral("0000100001"), QStringLiteral("王五"), 0, 0});
    tree.AppendRecord({3, 1, QStringLiteral("0000100002"), QStringLiteral("赵六"), 1, 0});
    // IndexID 2 appears twice, with 12.5 and 0.25, to show that figures for one record are added
    // up and the last does not simply win.
    data.AppendRecord({2, 0, QString(), QString(), 0, 12.5});
    data.AppendRecord({3, 0, QString(), QString(), 0, 100});   // left: no row, no sums
    data.AppendRecord({2, 0, QString(), QString(), 0, 0.25});
    auto grid = probe::NewGrid();
    FillTreeSumGrid(QLatin1Char('E'), &tree, &data, grid.get(), 1, {QStringLiteral("SumTo")}, 1, false);
    EXPECT_EQ(probe::ColCount(grid.get()), 21);
    EXPECT_EQ(probe::Cell(grid.get(), 2, 1), QStringLiteral("销售组"));
    EXPECT_EQ(probe::Cell(grid.get(), 2, 2), QStringLiteral("王五"));
    // The record with Abdicate 1 gets no row, so the grid ends after the group and its one
    // remaining member.
    EXPECT_EQ(probe::Cell(grid.get(), 2, 3), QString());
    EXPECT_EQ(probe::Cell(grid.get(), 18, 2), QStringLiteral("12.75"));
    // The parent has no figure of its own and shows the sum of its visible members. Had the 100 of
    // the dropped record been counted, this would be 112.75.
    EXPECT_EQ(probe::Cell(grid.get(), 18, 1), QStringLiteral("12.75"));
}
