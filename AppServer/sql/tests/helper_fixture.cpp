/*
 * Builds the in-memory database the T-SQL tests run against, passes texts to the layer and turns
 * what comes back into plain strings a test can compare. Constructing a Fixture registers the
 * table functions, opens a connection, installs the layer's functions and only then creates the
 * tables. Results arrive as an encoded packet, which is decoded and flattened to text. The check
 * for refused texts reads the same tables before and after the failure.
 */
#include "helper_fixture.h"
#include "Packet.h"
#include <sqlite3.h>

namespace tsqltest {

namespace {

// Table functions of the kind the server's master-data family registers: each gives its table's
// rows whatever the argument.
void registerListFunctions()
{
    // A static's initialiser runs once per process, however many fixtures the tests construct.
    static const bool once = [] {
        static const char* const defs[][2] = {
            {"AAAAAMT", "AAAAACD"}, {"AAAAAMR", "AAAAABY"}, {"AAAAANV", "AAAAAFT"}, {"AAAAANN", "AAAAAEO"}, {"AAAAAND", "AAAAADG"},
        };
        // The body holds no $1 placeholder, which is why an argument has no effect:
        // AAAAAMT('00001') reads SELECT * FROM AAAAACD.
        for (const auto& d : defs)
            tsql::registerTableFunction(QLatin1String(d[0]), QStringLiteral("SELECT * FROM %1").arg(QLatin1String(d[1])),
                                        {QLatin1String(d[1])});
        return true;
    }();
    Q_UNUSED(once);
}

} // namespace

Fixture::Fixture()
{
    registerListFunctions();
    // Each :memory: connection is a database of its own, so no test sees another's writes.
    m_db.open(QStringLiteral(":memory:"));
    tsql::installFunctions(m_db.handle());
    // The columns use a collation named TSQL, which SQLite does not have by itself, so it must
    // exist on the connection before this script builds its key indexes. Corpus expectations rest
    // on these rows, such as the trailing blank in 'Shop b ' and the NULL LinkMan of 00003.
    m_db.exec(QStringLiteral(R"(
CREATE TABLE AAAAABY (SelfID TEXT COLLATE TSQL PRIMARY KEY, ParentID TEXT COLLATE TSQL, LongName TEXT COLLATE TSQL,
  StockID TEXT COLLATE TSQL, Telephone TEXT COLLATE TSQL, LinkMan TEXT COLLATE TSQL, NodeSum INTEGER DEFAULT 0,
  Deleted INTEGER DEFAULT 0, SumTo REAL);
INSERT INTO AAAAABY VALUES ('00001','00000','客户A','001','13800001111','张三',1,0,10.5),
  ('00002','00000','Shop b ','002','0571-888','李四',0,0,0),
  ('00003','00001','sub','001','',NULL,0,1,NULL);
CREATE TABLE AAAAAEO (SelfID TEXT COLLATE TSQL PRIMARY KEY, ParentID TEXT COLLATE TSQL DEFAULT '',
  LongName varchar(40) COLLATE TSQL DEFAULT '', NodeSum INTEGER DEFAULT 0);
INSERT INTO AAAAAEO VALUES ('001','00000','Main',5), ('002','00000','Second',5), ('00101','001','Sub',0);
CREATE TABLE AAAAABG (BillID INTEGER PRIMARY KEY AUTOINCREMENT, BillType INTEGER, Number TEXT COLLATE TSQL,
  Date DATETIME COLLATE TSQL, ClientID TEXT COLLATE TSQL, Draft INTEGER, IsUpload INTEGER DEFAULT 0,
  PrintCount INTEGER DEFAULT 0, FiscalYear INTEGER);
INSERT INTO AAAAABG VALUES (1,115,'S001','2024-03-01 00:00:00','00001',2,0,0,2024),
  (2,115,'S002','2024-03-05 14:07:09','00002',2,1,0,2024), (3,112,'B001','2024-02-10 08:00:00','00002',1,0,0,2024);
CREATE TABLE AAAAABB (BillDetailID INTEGER PRIMARY KEY, BillID INTEGER, WareID TEXT COLLATE TSQL, Quantity REAL, SumTo REAL);
INSERT INTO AAAAABB VALUES (1,1,'W1',2,20), (2,1,'W2',3,45), (3,2,'W1',1,10);
CREATE TABLE AAAAAFT (SelfID TEXT COLLATE TSQL PRIMARY KEY, LongName TEXT COLLATE TSQL, Bopomofo TEXT COLLATE TSQL,
  CodeName TEXT COLLATE TSQL, IntoPrice REAL);
INSERT INTO AAAAAFT VALUES ('W1','螺丝','LS\','C1' || char(13),1.5), ('W2','Nut','NUT','C2',2);
CREATE TABLE AAAAACD (SelfID TEXT COLLATE TSQL PRIMARY KEY, LongName TEXT COLLATE TSQL, IsHeadQuarter INTEGER DEFAULT 0,
  Deleted INTEGER DEFAULT 0);
INSERT INTO AAAAACD VALUES ('00000','root',0,0), ('00001','HQ',1,0), ('00002','Branch',0,0), ('00003','Closed',0,1);
CREATE TABLE AAAAACV (PersonID TEXT COLLATE TSQL, SysID INTEGER, "Limit" TEXT COLLATE TSQL);
INSERT INTO AAAAACV VALUES ('00001', 1, 'ALL');
CREATE VIEW v_sale AS SELECT D.*, M.BillType, M.Date FROM AAAAABB D JOIN AAAAABG M ON M.BillID = D.BillID WHERE M.Draft = 2;
CREATE TABLE Pay (StaffID varchar(10) COLLATE TSQL, PayYear int, PayMonth int, Amount money, Rate decimal(9,4),
  Hours float, Bonus int, Note varchar(20) COLLATE TSQL);
INSERT INTO Pay VALUES ('00001', 2024, 1, 1000.10, 0.0125, 0.1, NULL, NULL), ('00001', 2024, 2, 2000.20, 0.025, 0.2, 5, 'n'),
  ('00002', 2023, 2, 500.00, 0.01, 0.3, NULL, NULL);
ATTACH ':memory:' AS Master;
CREATE TABLE Master.UploadAppServer ("DataBase" TEXT COLLATE TSQL, Flag INTEGER);
INSERT INTO Master.UploadAppServer VALUES ('acct', 1), ('other', 2);
)"));
}

tsql::Outcome Fixture::run(const QString& text, const tsql::Context& ctx)
{
    return tsql::run(m_db.handle(), text, ctx);
}

static QString cell(const QVariant& v)
{
    // Tested first, because toString would make a null look like an empty text.
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    // Ten digits hide binary noise: 0.1 + 0.2 shows as 0.3, and 13.0 as 13.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 10);
    if (v.typeId() == QMetaType::QByteArray)
        return QStringLiteral("0x") + QString::fromLatin1(v.toByteArray().toHex().toUpper());
    return v.toString();
}

// The rows as "a|b;c|d", each cell shown by show(value, column).
template<typename Show>
static QString rowsText(const tsql::Outcome& o, Show show)
{
    // A statement without a result set and a query that found no rows both end as an empty string.
    if (!o.hasRows)
        return QString();
    const wire::PacketData p = wire::decodePacket(o.packet);
    QStringList out;
    const int n = int(p.fields.size());
    for (int r = 0; r < p.rowCount; ++r) {
        QStringList cells;
        // Cells lie row after row: with 3 columns, row 1 column 2 is at 1 * 3 + 2 = 5.
        for (int c = 0; c < n; ++c)
            cells << show(p.cell(size_t(r) * n + c), c);
        out << cells.join(QLatin1Char('|'));
    }
    return out.join(QLatin1Char(';'));
}

QString Fixture::rows(const tsql::Outcome& o)
{
    return rowsText(o, [](const QVariant& v, int) { return cell(v); });
}

QStringList Fixture::columns(const tsql::Outcome& o)
{
    QStringList out;
    if (!o.hasRows)
        return out;
    // The temporary packet lives through the loop because the range binds to its data member; an
    // accessor returning a reference would not extend it before C++23.
    for (const auto& f : wire::decodePacket(o.packet).fields)
        out << f.name;
    return out;
}

QString Fixture::typedRows(const tsql::Outcome& o)
{
    return rowsText(o, [&o](const QVariant& v, int c) { return tsql::displayText(v, o.types.value(c)); });
}

QString Fixture::query(const QString& text, const tsql::Context& ctx)
{
    const tsql::Outcome o = run(text, ctx);
    // Only -2 is a failure; the -1 of an empty result goes on to rows.
    if (o.code == -2)
        return QStringLiteral("ERROR: ") + o.error;
    return rows(o);
}

void expectFailsLeavingNothing(const ErrorCase& c)
{
    Fixture f;
    // The third part changes when a LinkMan does: group_concat skips the NULL of 00003 until
    // something is written there.
    const QString state = QStringLiteral("SELECT (SELECT COUNT(*) FROM AAAAAEO), (SELECT COUNT(*) FROM Pay), (SELECT group_concat(SelfID || LinkMan) FROM AAAAABY)");
    const QString before = f.query(state);
    const tsql::Outcome o = f.run(QString::fromUtf8(c.sql));
    EXPECT_EQ(o.code, -2) << c.sql << "\n" << tsql::translate(QString::fromUtf8(c.sql)).toStdString();
    EXPECT_TRUE(o.error.contains(QString::fromUtf8(c.error))) << o.error.toStdString();
    EXPECT_EQ(f.query(state), before);
}

std::string errorCaseName(const ::testing::TestParamInfo<ErrorCase>& info)
{
    // The index keeps names distinct within a group, as in subquery_0.
    return std::string(info.param.group) + "_" + std::to_string(info.index);
}

} // namespace tsqltest
