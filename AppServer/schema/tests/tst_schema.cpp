// The schema loader on real account-set files: the shared column blocks of the bill tables (on a
// new set, and added in place to a set made with narrower tables, its rows kept), the views made
// again from their files when a set holds another definition, the bill-type classes written from
// common/billtypes, and the table index against the table files.
#include "BasicTables.h"
#include "BillTypes.h"
#include "Schema.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TempHome.h"
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

const char* const kRowTables[] = {"AAAAAAR", "AAAAAAX", "AAAAABB", "AAAAAAP", "AAAAAAT"};
const char* const kMasterTables[] = {"AAAAABG", "AAAAABJ"};

// An account-set file in a temporary folder, opened as the server opens one.
struct AccountSet
{
    AccountSet() { reopen(true); }
    void reopen(bool seed = false)
    {
        db.close();
        db.open(dir.filePath(QStringLiteral("set.db")));
        tsql::installFunctions(db.handle());
        schema::applyAccountSet(db, seed);
    }
    // name|type|notnull|default|pk of each column, in order.
    QStringList columns(const QString& table)
    {
        QStringList out;
        for (const QVariantList& r : db.rows(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)"), {table})) {
            QStringList cells;
            for (const QVariant& v : r)
                cells << v.toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    QStringList columnNames(const QString& table)
    {
        QStringList out;
        for (const QVariantList& r : db.rows(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
            out << r.value(0).toString();
        return out;
    }
    QTemporaryDir dir;
    Db db;
};

} // namespace

TEST(Schema, BillTablesTakeTheirColumnBlocks)
{
    AccountSet set;
    const QStringList row = schema::blockColumns(QStringLiteral("BillRow"));
    const QStringList master = schema::blockColumns(QStringLiteral("BillMaster"));
    ASSERT_EQ(row.size(), 68);
    ASSERT_EQ(master.size(), 74);
    for (const char* t : kRowTables)
        EXPECT_EQ(set.columnNames(QLatin1String(t)).mid(0, row.size()), row) << t;
    for (const char* t : kMasterTables)
        EXPECT_EQ(set.columnNames(QLatin1String(t)).mid(0, master.size()), master) << t;
    // Each table's own columns follow its block.
    EXPECT_EQ(set.columnNames(QStringLiteral("AAAAAAX")).mid(row.size()),
              (QStringList{QStringLiteral("ToQuantity"), QStringLiteral("ToReferQuantity")}));
    EXPECT_EQ(set.columnNames(QStringLiteral("AAAAAAR")).size(), row.size());
    EXPECT_EQ(set.columnNames(QStringLiteral("AAAAABJ")).mid(master.size()), (QStringList{QStringLiteral("OrderOver"), QStringLiteral("UserOver"), QStringLiteral("LoseBillTag"), QStringLiteral("SpillBillTag")}));
    for (const QString& file : schema::tableFiles() + schema::viewFiles())
        EXPECT_FALSE(schema::expandedText(file).contains(QStringLiteral("@columns"))) << file.toStdString();

    // The columns are those the tables had when each spelled its own out: same order, types,
    // defaults, key; the master keeps its AUTOINCREMENT id sequence.
    set.db.exec(QStringLiteral(
        "CREATE TABLE spelled_rows (BillDetailID INTEGER PRIMARY KEY, BillID INTEGER NOT NULL DEFAULT 0,"
        " BillType INTEGER NOT NULL DEFAULT 0, WareID TEXT NOT NULL DEFAULT '' COLLATE TSQL,"
        " StockID TEXT NOT NULL DEFAULT '' COLLATE TSQL, UnitID TEXT NOT NULL DEFAULT '' COLLATE TSQL,"
        " CompanyID TEXT NOT NULL DEFAULT '' COLLATE TSQL, UnitRowNumber INTEGER NOT NULL DEFAULT 0,"
        " Quantity REAL NOT NULL DEFAULT 0, ReferQuantity REAL NOT NULL DEFAULT 0, Price REAL NOT NULL DEFAULT 0,"
        " SumTo REAL NOT NULL DEFAULT 0, TaxSumTo REAL NOT NULL DEFAULT 0, CostSumTo REAL NOT NULL DEFAULT 0,"
        " ToQuantity REAL NOT NULL DEFAULT 0);"
        "CREATE TABLE spelled_orders (BillID INTEGER PRIMARY KEY AUTOINCREMENT, BillType INTEGER NOT NULL DEFAULT 0,"
        " Number TEXT NOT NULL DEFAULT '' COLLATE TSQL, Date TEXT NOT NULL DEFAULT '' COLLATE TSQL,"
        " ClientID TEXT NOT NULL DEFAULT '' COLLATE TSQL, PersonID TEXT NOT NULL DEFAULT '' COLLATE TSQL,"
        " StockID TEXT NOT NULL DEFAULT '' COLLATE TSQL, CompanyID TEXT NOT NULL DEFAULT '' COLLATE TSQL,"
        " AuditingMan TEXT NOT NULL DEFAULT '' COLLATE TSQL, AuditingMan1 TEXT NOT NULL DEFAULT '' COLLATE TSQL,"
        " AuditingMan2 TEXT NOT NULL DEFAULT '' COLLATE TSQL, AuditingMan3 TEXT NOT NULL DEFAULT '' COLLATE TSQL,"
        " AuditingMan4 TEXT NOT NULL DEFAULT '' COLLATE TSQL, AuditingMan5 TEXT NOT NULL DEFAULT '' COLLATE TSQL,"
        " Draft INTEGER NOT NULL DEFAULT 0, cwFlag INTEGER NOT NULL DEFAULT 0, ABillID INTEGER NOT NULL DEFAULT 0,"
        " SumTo REAL NOT NULL DEFAULT 0, Abolish TEXT NOT NULL DEFAULT '' COLLATE TSQL,"
        " OldAbolish TEXT NOT NULL DEFAULT '' COLLATE TSQL, Memo TEXT NOT NULL DEFAULT '' COLLATE TSQL,"
        " OrderOver INTEGER NOT NULL DEFAULT 0, UserOver INTEGER NOT NULL DEFAULT 0)"));
    // (The blocks have grown since: the columns spelled out then still lead them unchanged.)
    const QStringList rows = set.columns(QStringLiteral("AAAAAAT")), spelledRows = set.columns(QStringLiteral("spelled_rows"));
    EXPECT_EQ(rows.mid(0, 14), spelledRows.mid(0, 14));
    EXPECT_EQ(rows.last(), spelledRows.last());
    const QStringList orders = set.columns(QStringLiteral("AAAAABJ")), spelledOrders = set.columns(QStringLiteral("spelled_orders"));
    EXPECT_EQ(orders.mid(0, 21), spelledOrders.mid(0, 21));
    EXPECT_EQ(orders.mid(master.size(), 2), spelledOrders.mid(spelledOrders.size() - 2));
    // The bill index leads with the same block; its own after-sale service columns follow.
    EXPECT_EQ(set.columns(QStringLiteral("AAAAABG")).mid(0, master.size()), set.columns(QStringLiteral("AAAAABJ")).mid(0, master.size()));
    EXPECT_TRUE(set.db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'AAAAABJ' AND sql LIKE '%AUTOINCREMENT%'")).isValid());
    // Text columns compare as the client's SQL expects (case and trailing blanks aside).
    set.db.exec(QStringLiteral("INSERT INTO AAAAAAP (BillID, WareID) VALUES (1, 'ab')"));
    EXPECT_EQ(set.db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAP WHERE WareID = 'AB  '")).toInt(), 1);
}

TEST(Schema, OlderSetGainsBlockColumnsInPlace)
{
    AccountSet set;
    // Tables as an older build made them: fewer columns, rows of their own; no class table.
    set.db.exec(QStringLiteral(
        "DROP TABLE AAAAAAT; DROP TABLE AAAAABG; DROP TABLE tv_billtype_class;"
        "CREATE TABLE AAAAAAT (BillDetailID INTEGER PRIMARY KEY, BillID INTEGER NOT NULL DEFAULT 0, WareID TEXT, Quantity REAL);"
        "INSERT INTO AAAAAAT VALUES (7, 3, '00001', -2.5), (8, 3, '00002', 4);"
        "CREATE TABLE AAAAABG (BillID INTEGER PRIMARY KEY AUTOINCREMENT, BillType INTEGER, Number TEXT, Memo TEXT);"
        "INSERT INTO AAAAABG VALUES (3, 136, 'DB-1', '调拨');"));
    set.reopen();

    const QStringList row = schema::blockColumns(QStringLiteral("BillRow"));
    const QStringList rowHave = set.columnNames(QStringLiteral("AAAAAAT"));
    for (const QString& c : row + QStringList{QStringLiteral("ToQuantity")})
        EXPECT_TRUE(rowHave.contains(c)) << c.toStdString();
    const QStringList masterHave = set.columnNames(QStringLiteral("AAAAABG"));
    for (const QString& c : schema::blockColumns(QStringLiteral("BillMaster")))
        EXPECT_TRUE(masterHave.contains(c)) << c.toStdString();

    // The rows stay, the added columns read as their defaults.
    EXPECT_EQ(set.db.rows(QStringLiteral("SELECT BillDetailID, BillID, WareID, Quantity, SumTo, StockID, ToQuantity FROM AAAAAAT ORDER BY 1")),
              (QList<QVariantList>{{7, 3, QStringLiteral("00001"), -2.5, 0.0, QString(), 0.0}, {8, 3, QStringLiteral("00002"), 4.0, 0.0, QString(), 0.0}}));
    EXPECT_EQ(set.db.rows(QStringLiteral("SELECT BillID, BillType, Number, Memo, Draft, AuditingMan5 FROM AAAAABG")),
              (QList<QVariantList>{{3, 136, QStringLiteral("DB-1"), QStringLiteral("调拨"), 0, QString()}}));
    EXPECT_EQ(set.db.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_billtype_class")).toInt(), billtypes::BillTypeClasses().size());
    EXPECT_EQ(set.db.scalar(QStringLiteral("SELECT SUM(Quantity) FROM AAAACAX")).toDouble(), 1.5);

    // Opening again changes nothing more.
    const QStringList after = set.columns(QStringLiteral("AAAAAAT"));
    set.reopen();
    EXPECT_EQ(set.columns(QStringLiteral("AAAAAAT")), after);
    EXPECT_EQ(set.db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAT")).toInt(), 2);
}

TEST(Schema, ViewsAreMadeAgainFromTheirFiles)
{
    AccountSet set;
    // The posted goods rows of all groups in one list, with the shared row columns.
    set.db.exec(QStringLiteral("INSERT INTO AAAAABB (BillID, WareID, Quantity) VALUES (1, 'A', -3);"
                               "INSERT INTO AAAAAAP (BillID, WareID, Quantity) VALUES (2, 'A', 10);"
                               "INSERT INTO AAAAAAT (BillID, WareID, Quantity, ToQuantity) VALUES (3, 'B', 1, 1);"));
    EXPECT_EQ(set.columnNames(QStringLiteral("AAAACAX")), schema::blockColumns(QStringLiteral("BillRow")));
    EXPECT_EQ(set.db.rows(QStringLiteral("SELECT BillID, Quantity FROM AAAACAX WHERE WareID = 'a' ORDER BY BillID")),
              (QList<QVariantList>{{1, -3.0}, {2, 10.0}}));

    // A set that holds an older definition, or lost the view, gets the current one back on open.
    for (const char* older : {"DROP VIEW AAAACAX; CREATE VIEW AAAACAX AS SELECT BillID FROM AAAAABB", "DROP VIEW AAAACAX"}) {
        set.db.exec(QString::fromLatin1(older));
        set.reopen();
        EXPECT_EQ(set.columnNames(QStringLiteral("AAAACAX")), schema::blockColumns(QStringLiteral("BillRow"))) << older;
        EXPECT_EQ(set.db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAACAX")).toInt(), 3) << older;
    }
    // A view that already matches its file is left as it is: the open changes no schema.
    const qint64 version = set.db.scalar(QStringLiteral("PRAGMA schema_version")).toLongLong();
    set.reopen();
    EXPECT_EQ(set.db.scalar(QStringLiteral("PRAGMA schema_version")).toLongLong(), version);
}

TEST(Schema, BillTypeClassesComeFromTheSharedTable)
{
    AccountSet set;
    const auto seeded = [&set] {
        QList<QVariantList> rows = set.db.rows(
            QStringLiteral("SELECT BillType, Form, BillGroup, Stock, Lots, Side, Counter FROM tv_billtype_class ORDER BY BillType"));
        QList<billtypes::BillTypeClass> out;
        for (const QVariantList& r : rows)
            out.append({r[0].toInt(), r[1].toString(), r[2].toString(), r[3].toString(), r[4].toString(), r[5].toString(),
                        r[6].toString()});
        return out;
    };
    EXPECT_EQ(seeded(), billtypes::BillTypeClasses());

    struct Case { int type; const char* form; const char* group; const char* side; };
    const Case cases[] = {
        {115, "SB", "SALE", "AR"}, {112, "SB", "BUY", "AP"}, {171, "M", "ACC", "AR"}, {136, "SC", "STOCK", ""}, {251, "RZ", "ALL", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(set.db.rows(QStringLiteral("SELECT Form, BillGroup, Side FROM tv_billtype_class WHERE BillType = ?"), {c.type}),
                  (QList<QVariantList>{{QLatin1String(c.form), QLatin1String(c.group), QLatin1String(c.side)}})) << c.type;
    EXPECT_EQ(set.db.scalar(QStringLiteral("SELECT Stock FROM tv_billtype_class WHERE BillType = 136")).toString(), QStringLiteral("BOTH"));

    // Rows that differ from the shared table (another build's, or changed by hand) are written anew.
    set.db.exec(QStringLiteral("UPDATE tv_billtype_class SET Side = 'AP' WHERE BillType = 115; DELETE FROM tv_billtype_class WHERE BillType = 300;"
                               "INSERT INTO tv_billtype_class (BillType, Form) VALUES (999, 'X')"));
    set.reopen();
    EXPECT_EQ(seeded(), billtypes::BillTypeClasses());
}

// TABLES.md names every table and view file once, each with its meaning and a methods family.
TEST(Schema, TableIndexMatchesTheFiles)
{
    QFile index(testkit::sourceDir() + QStringLiteral("/AppServer/schema/TABLES.md"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly)) << index.fileName().toStdString();
    static const QRegularExpression line(QStringLiteral("^\\|\\s*(\\w+)\\s*\\|\\s*([^|]*\\S)\\s*\\|\\s*(\\w+)\\s*\\|\\s*$"));
    const QSet<QString> families{"login", "settings", "masterdata", "bills", "stock", "ledger", "posting",
                                 "members", "rights", "admin", "exchange", "repair", "server", "service", "salary"};
    QHash<QString, QString> familyOf;
    for (const QString& text : QString::fromUtf8(index.readAll()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = line.match(text.trimmed());
        if (!m.hasMatch() || m.captured(1) == QLatin1String("Code"))
            continue;
        EXPECT_FALSE(familyOf.contains(m.captured(1))) << "listed twice: " << m.captured(1).toStdString();
        EXPECT_TRUE(families.contains(m.captured(3))) << text.toStdString();
        familyOf.insert(m.captured(1), m.captured(3));
    }
    QSet<QString> files;
    for (const QString& f : schema::tableFiles() + schema::viewFiles())
        files.insert(QFileInfo(f).completeBaseName());
    for (const QString& f : files)
        EXPECT_TRUE(familyOf.contains(f)) << "not in TABLES.md: " << f.toStdString();
    for (auto it = familyOf.cbegin(); it != familyOf.cend(); ++it)
        EXPECT_TRUE(files.contains(it.key())) << "no table file: " << it.key().toStdString();
    // The tables the client looks master data up in belong to the master-data family.
    for (const char kind : QByteArrayLiteral("1234ABCDEFGIKLMOPRSTUZ"))
        EXPECT_EQ(familyOf.value(billtypes::BasicTableOfKind(QLatin1Char(kind))), QStringLiteral("masterdata")) << kind;
}

// An account set made before: renamed columns keep their values under the new names, the further
// units of wares move from AAAAAFV (now the further codes) to AAAAAFX named after their unit
// records, and the bill store's tables, views and columns come in.
TEST(Schema, OlderSetKeepsRenamedColumnsAndMovedUnitRows)
{
    AccountSet set;
    set.db.exec(QStringLiteral(
        "DROP TABLE AAAAAAL; DROP TABLE AAAAAEY; DROP TABLE AAAAAFV; DROP TABLE AAAAAFX; DROP TABLE AAAACEH;"
        "DROP TABLE tv_counter; DROP VIEW v_draft;"
        "CREATE TABLE AAAAAAL (BillType INTEGER NOT NULL DEFAULT 0, AuditLevel INTEGER NOT NULL DEFAULT 0, PersonID TEXT NOT NULL,"
        " PRIMARY KEY (BillType, AuditLevel, PersonID));"
        "INSERT INTO AAAAAAL VALUES (112, 2, '00007');"
        "CREATE TABLE AAAAAEY (IndexID INTEGER PRIMARY KEY AUTOINCREMENT, WareID TEXT, BlockNo TEXT, ValidDate TEXT, Quantity REAL);"
        "INSERT INTO AAAAAEY VALUES (4, 'W1', 'B-7', '2025-01-31', 3);"
        "CREATE TABLE AAAAAFV (WareID TEXT NOT NULL, UnitRowNumber INTEGER NOT NULL DEFAULT 0, UnitID TEXT NOT NULL DEFAULT '',"
        " UnitName TEXT NOT NULL DEFAULT '', BarCode TEXT NOT NULL DEFAULT '', UnitRate REAL NOT NULL DEFAULT 1,"
        " PRIMARY KEY (WareID, UnitRowNumber));"
        "CREATE INDEX AAAAAFV_BarCode ON AAAAAFV (BarCode);"
        "INSERT INTO AAAAAFV VALUES ('W1', 1, 'U2', 'box', '6901', 12), ('W1', 2, 'U9', 'pallet', '', 144);"
        "INSERT INTO AAAAAFN (SelfID, ParentID, LongName) VALUES ('U2', '00000', '箱');"
        "CREATE TABLE AAAACEH (MachineNum TEXT NOT NULL DEFAULT '', BillType INTEGER NOT NULL DEFAULT 0,"
        " CountMax INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (MachineNum, BillType));"
        "INSERT INTO AAAACEH VALUES ('M1', 112, 41);"));
    set.reopen();
    EXPECT_EQ(set.db.rows(QStringLiteral("SELECT BillType, Auditing, PersonID FROM AAAAAAL")),
              (QList<QVariantList>{{112, 2, QStringLiteral("00007")}}));
    EXPECT_EQ(set.db.rows(QStringLiteral("SELECT IndexID, BlockNumber, OverdueDate, GermNumber, InspectNO, Quantity FROM AAAAAEY")),
              (QList<QVariantList>{{4, QStringLiteral("B-7"), QStringLiteral("2025-01-31"), QString(), QString(), 3.0}}));
    EXPECT_EQ(set.db.rows(QStringLiteral("SELECT WareID, UnitRowNumber, UnitID, UnitName, BarCode, UnitRate FROM AAAAAFX ORDER BY 2")),
              (QList<QVariantList>{{QStringLiteral("W1"), 1, QStringLiteral("U2"), QStringLiteral("箱"), QStringLiteral("6901"), 12.0},
                                   {QStringLiteral("W1"), 2, QStringLiteral("U9"), QStringLiteral("pallet"), QString(), 144.0}}));
    EXPECT_TRUE(set.columnNames(QStringLiteral("AAAAAFV")).contains(QStringLiteral("MultiMode")));
    EXPECT_EQ(set.db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAFV")).toInt(), 0);
    EXPECT_EQ(set.db.rows(QStringLiteral("SELECT MachineNum, BillType, CountMax, CountDate FROM AAAACEH")),
              (QList<QVariantList>{{QStringLiteral("M1"), 112, 41, QString()}}));
    // The costing's lot indexes come with the older lot table.
    for (const char* t : {"tv_counter", "tv_pending", "tv_replace_snapshot", "AAAAABN", "AAAAABP", "AAAAAAS", "AAAAAAN", "v_draft", "v_all",
                          "AAAAAEY_Costing", "AAAAAEY_CostingStore", "AAAAAEY_Below"})
        EXPECT_TRUE(set.db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = ?"), {QString::fromLatin1(t)}).isValid()) << t;
    // The older lots are in their costing pool's running totals.
    EXPECT_EQ(set.db.rows(QStringLiteral("SELECT WareID, Quantity, Cents, OddLots FROM tv_cost_pool")),
              (QList<QVariantList>{{QStringLiteral("W1"), 3.0, 0, 0}}));
    // Opening again moves and renames nothing more.
    set.reopen();
    EXPECT_EQ(set.db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAFX")).toInt(), 2);
}

// Every bill type of a new set has the number pattern the number-rule editor offers for an empty
// one, so bills are numbered from the first; an older set without any pattern gets them when it
// is opened, and a set where a pattern was chosen keeps every pattern as it is.
TEST(Schema, BillTypesHaveNumberPatterns)
{
    const QString purchase = QStringLiteral("\"JHRKD\"\r-\ryyyy\r-\rmm\r-\rdd\r-\r[0000]\r");
    AccountSet set;
    const QString pattern = QStringLiteral("SELECT SNFormat FROM AAAAABQ WHERE BillType = ?");
    EXPECT_EQ(set.db.scalar(pattern, {112}).toString(), purchase);
    EXPECT_EQ(set.db.scalar(pattern, {115}).toString(), QStringLiteral("\"XSCKD\"\r-\ryyyy\r-\rmm\r-\rdd\r-\r[0000]\r"));
    EXPECT_EQ(set.db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABQ WHERE BillType > 0 AND SNFormat = ''")).toInt(), 0);

    set.db.exec(QStringLiteral("UPDATE AAAAABQ SET SNFormat = ''"));
    set.reopen();
    EXPECT_EQ(set.db.scalar(pattern, {112}).toString(), purchase);

    set.db.exec(QStringLiteral("UPDATE AAAAABQ SET SNFormat = ''; UPDATE AAAAABQ SET SNFormat = 'X[00]' WHERE BillType = 115"));
    set.reopen();
    EXPECT_EQ(set.db.scalar(pattern, {112}).toString(), QString());
    EXPECT_EQ(set.db.scalar(pattern, {115}).toString(), QStringLiteral("X[00]"));
}

// A set made before the tool store gets its stock type once; one that has it keeps its own flag.
TEST(Schema, ToolStockTypeOnAnOlderSet)
{
    AccountSet set;
    const QString type = QStringLiteral("SELECT LongName || '/' || ParentID || '/' || NEGATIVE FROM AAAAADM WHERE SelfID = '00002'");
    EXPECT_EQ(set.db.scalar(type).toString(), QStringLiteral("工具/00000/0"));
    set.db.exec(QStringLiteral("DELETE FROM AAAAADM WHERE SelfID = '00002'; DELETE FROM tv_data_step WHERE Name = 'tool-stock-type'"));
    set.reopen();
    EXPECT_EQ(set.db.scalar(type).toString(), QStringLiteral("工具/00000/0"));
    set.db.exec(QStringLiteral("UPDATE AAAAADM SET NEGATIVE = 1 WHERE SelfID = '00002'"));
    set.reopen();
    EXPECT_EQ(set.db.scalar(type).toString(), QStringLiteral("工具/00000/1"));
}
