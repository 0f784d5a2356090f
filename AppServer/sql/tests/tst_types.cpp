// SQL Server's types through the layer: each expression's type from declared column types,
// literals and function rules; decimal precision and scale, money, int arithmetic and its
// overflow, AVG of int, exact sums, implicit conversion in comparisons and ISNULL, the types of
// #temp tables and SELECT … INTO, text length on INSERT and UPDATE. Each expected value names the
// rule that gives it.
#include "helper_fixture.h"
#include "TSqlFunctions.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstring>

using tsqltest::Fixture;

namespace {

struct Case
{
    const char* group;
    const char* sql;
    const char* types;   // the columns' types, "|"-separated ("" where the layer gives none)
    const char* rows;    // as SQL Server's client shows them
};

const Case kCases[] = {
    // 12.50 is decimal(4,2); decimal(4,2) * int -> decimal(4+10+1, 2+0); decimal(2,1) / int ->
    // scale max(6, 1+10+1) = 12, precision 2-1+0+12 = 13; decimal(1,1) + decimal(1,1) -> decimal(2,1)
    // with no binary residue; int / int is int; decimal(2,1) * decimal(2,1) -> decimal(5,2)
    {"decimal", "SELECT 12.50, 12.50 * 3, 1.0 / 3, 0.1 + 0.2, 7 / 2, 2.5 * 2.5",
     "decimal(4,2)|decimal(15,2)|decimal(13,12)|decimal(2,1)|int|decimal(5,2)", "12.50|37.50|0.333333333333|0.3|3|6.25"},
    // a #temp table's columns take their declared types: decimal(9,2) * int -> decimal(20,2);
    // decimal(9,2) / int -> scale max(6, 2+10+1) = 13, precision 9-2+0+13 = 20; + decimal(3,3) -> decimal(11,3)
    {"decimal", "CREATE TABLE #d (a decimal(9,2), b int)\nINSERT INTO #d VALUES (10.25, 4)\nSELECT a * b, a / b, a + 0.005 FROM #d",
     "decimal(20,2)|decimal(20,13)|decimal(11,3)", "41.00|2.5625000000000|10.255"},
    // ROUND keeps its input's type and scale
    {"decimal", "SELECT ROUND(Rate, 2), ROUND(12.345, 1) FROM Pay WHERE PayMonth = 1", "decimal(9,4)|decimal(5,3)", "0.0100|12.300"},
    // SUM of money is money, AVG of money is money; money as text has two decimals (style 0) or
    // four (style 2); decimal as text has its scale's digits
    {"money", "SELECT SUM(Amount), AVG(Amount), CONVERT(varchar(20), SUM(Amount)), CONVERT(varchar(20), SUM(Amount), 1) FROM Pay WHERE StaffID = '00001'",
     "money|money|varchar(20)|varchar(20)", "3000.3000|1500.1500|3000.30|3,000.30"},
    {"money", "SELECT CONVERT(varchar(10), Rate), CAST(Amount AS varchar(20)), CONVERT(varchar(20), Amount, 2), CONVERT(money, 1.23456) FROM Pay WHERE PayMonth = 1",
     "varchar(10)|varchar(20)|varchar(20)|money", "0.0125|1000.10|1000.1000|1.2346"},
    // money * int stays money; a SELECT … INTO table's columns keep the types of their sources
    {"money", "SELECT StaffID, SUM(Amount) AS Total INTO #s FROM Pay GROUP BY StaffID\nSELECT Total, Total * 2 FROM #s ORDER BY StaffID",
     "money|money", "3000.3000|6000.6000;500.0000|1000.0000"},
    // MIN and MAX keep their argument's type
    {"money", "SELECT MAX(Amount), MIN(Rate) FROM Pay", "money|decimal(9,4)", "2000.2000|0.0100"},
    // AVG of int is int (5 / 3 = 1); AVG of decimal(13,1) is decimal(38,6); SUM of int is int
    {"avg", "SELECT AVG(PayMonth), AVG(PayMonth * 1.0), SUM(PayMonth), COUNT(*) FROM Pay", "int|decimal(38,6)|int|int", "1|1.666667|5|3"},
    // a CASE of int literals averages as int, whatever its declared source
    {"avg", "SELECT AVG(CASE WHEN StaffID = '00001' THEN 1 ELSE 0 END) FROM Pay", "int", "0"},
    // a float total is summed at the values' own digits: 0.1 + 0.2 + 0.3 is 0.6, not 0.6000000000000001
    {"exact", "SELECT CASE WHEN SUM(Hours) = 0.6 THEN 1 ELSE 0 END, SUM(Hours) FROM Pay", "int|float", "1|0.6"},
    {"exact", "SELECT CASE WHEN SUM(SumTo) = 75 THEN 1 ELSE 0 END FROM AAAAABB", "int", "1"},
    // CASE and UNION take the highest of their branches' types: int beside decimal(2,1) is
    // decimal(11,1); a NULL branch takes the others' type
    {"case", "SELECT CASE WHEN PayMonth = 1 THEN 1.5 ELSE 2 END, CASE WHEN PayMonth = 1 THEN NULL ELSE Amount END FROM Pay ORDER BY PayYear, PayMonth",
     "decimal(11,1)|money", "2.0|500.0000;1.5|NULL;2.0|2000.2000"},
    {"union", "SELECT 1 AS n UNION ALL SELECT 2.5 UNION ALL SELECT NULL", "decimal(11,1)", "1.0;2.5;NULL"},
    // text against int: the text is converted to int ('00002' = 2, '2023' = 2023)
    {"compare", "SELECT StaffID FROM Pay WHERE StaffID = 2 AND PayYear = '2023'", "varchar(10)", "00002"},
    // a text before IN a list of ints is converted to int
    {"compare", "SELECT StaffID FROM Pay WHERE StaffID IN (1, 3) AND PayMonth IN (1, 5)", "varchar(10)", "00001"},
    // a text against a bit converts as bit ('true' is 1)
    {"compare", "CREATE TABLE #b (Flag bit)\nINSERT INTO #b VALUES (1)\nSELECT COUNT(*) FROM #b WHERE Flag = 'true'", "int", "1"},
    // salary year and month as one int against a text of digits
    {"compare", "SELECT COUNT(*) FROM Pay WHERE PayYear * 100 + PayMonth >= '202402'", "int", "1"},
    // ISNULL has its first argument's type: '' as int is 0, 0 as varchar is '0'
    {"isnull", "SELECT ISNULL(Bonus, ''), ISNULL(Note, 0), ISNULL(Amount, 0) FROM Pay WHERE PayMonth = 1", "int|varchar(20)|money", "0|0|1000.1000"},
    // a value stored into a money or decimal column takes the column's scale (1.23456 -> 1.2346,
    // 2.345 -> 2.35, 2.35 / 3 -> 0.78)
    {"store", "CREATE TABLE #m (Amt money, Pr decimal(9,2), N int)\nINSERT INTO #m (Amt, Pr, N) VALUES (1.23456, 2.345, 1), (NULL, 1, 2)\nUPDATE #m SET Pr = Pr / 3, Amt = Amt * 1.5 WHERE N = 1\nSELECT Amt, Pr FROM #m ORDER BY N",
     "money|decimal(9,2)", "1.8519|0.78;NULL|1.00"},
    // char(n) holds its text padded to n blanks (LEN does not count them, + and DATALENGTH do);
    // varchar keeps what it was given
    {"char", "CREATE TABLE #p (Code char(4), Name varchar(4))\nINSERT INTO #p VALUES ('ab', 'ab')\nINSERT INTO #p VALUES (NULL, 'x')\nUPDATE #p SET Code = 'c' WHERE Name = 'x'\nSELECT Code + '|', LEN(Code), DATALENGTH(Code), Name + '|' FROM #p ORDER BY Name",
     "varchar(5)|int|int|varchar(5)", "ab  ||2|4|ab|;c   ||1|4|x|"},
    // ISNULL of a column of no declared SQL Server type stays untyped: its sum is not an int sum
    {"isnull", "SELECT SUM(ISNULL(q, 0)) FROM (SELECT 2.5 * 1e0 AS q UNION ALL SELECT NULL) x", "", "2.5"},
    // COALESCE takes the highest of its arguments' types: '' beside an int is the int 0
    {"isnull", "SELECT COALESCE(Bonus, '', 7), COALESCE(Note, StaffID) FROM Pay WHERE PayMonth = 1", "int|varchar(20)", "0|00001"},
    // a text stored into an int, decimal or money column is converted to the column's type
    // ('012' is the int 12, '3.456' as decimal(9,2) is 3.46, ' 7' as money is 7.0000), on INSERT and UPDATE
    {"store", "CREATE TABLE #n (N int, D decimal(9,2), M money)\nINSERT INTO #n VALUES ('012', '3.456', ' 7')\nSELECT N, D, M FROM #n",
     "int|decimal(9,2)|money", "12|3.46|7.0000"},
    {"store", "INSERT INTO Pay (StaffID, PayYear, PayMonth, Amount) VALUES ('00003', '2025', ' 3', '12.5')\nUPDATE Pay SET Bonus = '040' WHERE StaffID = '00003'\nSELECT PayYear, PayMonth, Amount, Bonus FROM Pay WHERE StaffID = '00003'",
     "int|int|money|int", "2025|3|12.5000|40"},
    // the rows of INSERT … SELECT convert the same way, a UNION's terms each by itself
    {"store", "INSERT INTO Pay (StaffID, PayYear, PayMonth) SELECT '00004', '2026', 3 UNION ALL SELECT '00005', ' 2027', 4\nSELECT PayYear, PayMonth FROM Pay WHERE PayMonth > 2 ORDER BY PayYear",
     "int|int", "2026|3;2027|4"},
    // the rows of INSERT … SELECT take the scale of their decimal and money columns as VALUES do:
    // decimal(9,4) * decimal(6,5) 0.041666625 -> money 0.0417; money * decimal(4,3) 1005.1005 ->
    // decimal(9,2) 1005.10; 1.23456 -> 1.2346, 0.00005 -> 0.0001 (half away from zero), 2.345 ->
    // 2.35; a UNION's '2.345' is first decimal(4,3) by precedence, then the column's 2.35; the
    // stored values are the rounded ones, not only their print (money * int is money, decimal(9,2)
    // * int decimal(20,2))
    {"store", "CREATE TABLE #r (Amt money, Pr decimal(9,2), N int)\nINSERT INTO #r (Amt, Pr, N) SELECT Rate * 3.33333, Amount * 1.005, PayMonth FROM Pay WHERE PayMonth = 1\nINSERT INTO #r (Amt, Pr, N) SELECT 1.23456, 2.345, 2 UNION ALL SELECT 0.00005, '2.345', 3\nSELECT Amt, Pr, Amt * 10000, Pr * 1000 FROM #r ORDER BY N",
     "money|decimal(9,2)|money|decimal(20,2)", "0.0417|1005.10|417.0000|1005100.00;1.2346|2.35|12346.0000|2350.00;0.0001|2.35|1.0000|2350.00"},
    // ISNULL's result has its first argument's type: a longer replacement is cut to varchar(20),
    // and to char(4), where a shorter one is padded to 4
    {"isnull", "SELECT ISNULL(Note, 'a replacement longer than twenty') FROM Pay WHERE PayMonth = 1", "varchar(20)", "a replacement longer"},
    {"isnull", "CREATE TABLE #k (Code char(4))\nINSERT INTO #k VALUES (NULL)\nSELECT ISNULL(Code, 'abcdef') + '|', ISNULL(Code, 'x') + '|' FROM #k",
     "varchar(5)|varchar(5)", "abcd||x   |"},
    // UNION converts by type precedence: int is above varchar, so '12' and '3' become ints and the
    // '3' is a duplicate of 3; a varchar(10) column beside an int column is int ('00001' is 1)
    {"union", "SELECT '12' AS n UNION SELECT 3 UNION SELECT '3' ORDER BY n", "int", "3;12"},
    {"union", "SELECT StaffID FROM Pay WHERE PayMonth = 1 UNION ALL SELECT PayYear FROM Pay WHERE PayMonth = 1", "int", "1;2024"},
    // SUM adds each value at its own decimal digits: mixed scales and signs cancel exactly
    // (0.1 + 0.2 - 0.3 is 0, not a binary residue), NULLs are skipped, all NULL is NULL
    {"sum", "CREATE TABLE #f (x float, g int)\nINSERT INTO #f VALUES (0.1, 1), (0.2, 1), (-0.3, 1), (NULL, 1), (1.5, 2), (0.25, 2), (-3, 2), (0.125, 2), (NULL, 3)\n"
            "SELECT g, SUM(x), CASE WHEN SUM(x) = 0 THEN 1 ELSE 0 END FROM #f GROUP BY g ORDER BY g",
     "int|float|int", "1|0|1;2|-1.125|0;3|NULL|0"},
    // money and decimal sums keep their scale across rows of fewer digits
    {"sum", "CREATE TABLE #d (m money, d decimal(12,4))\nINSERT INTO #d VALUES (1.1, 0.0001), (-2.25, 3), (1000000.005, -0.5)\nSELECT SUM(m), SUM(d) FROM #d",
     "money|decimal(38,4)", "999998.8550|2.5001"},
    // numbers held as text add as numbers, blanks around them allowed
    {"sum", "CREATE TABLE #t (v varchar(10))\nINSERT INTO #t VALUES ('1.5'), (' 2'), ('-0.25'), (NULL)\nSELECT SUM(CONVERT(float, v)), SUM(CONVERT(int, CONVERT(float, v))) FROM #t",
     "float|int", "3.25|3"},
    // beyond what 128 bits hold at the values' scale (1e30 at 10 decimals; 1e20 rescaled to 24
    // decimals) the sum falls back to floating point instead of wrapping around
    {"sum", "CREATE TABLE #o (x float, g int)\nINSERT INTO #o VALUES (1e30, 1), (1e-10, 1), (1e30, 1), (1e20, 2), (1e-24, 2), (1, 2)\nSELECT g, SUM(x) FROM #o GROUP BY g ORDER BY g",
     "int|float", "1|2e+30;2|1e+20"},
    // a decimal or money quotient keeps its fraction where the values are stored whole:
    // decimal(18,0) / decimal(18,0) -> scale max(6, 0+18+1) = 19, precision 18+19 = 37; money / int
    // stays money; money (as decimal(19,4)) * decimal(4,2) -> decimal(24,6)
    {"divide", "SELECT CONVERT(decimal(18,0), 30) / CONVERT(decimal(18,0), 4), CONVERT(money, 30) / 4, CONVERT(money, 2.5) * CONVERT(decimal(4,2), 1.5)",
     "decimal(37,19)|money|decimal(24,6)", "7.5000000000000000000|7.5000|3.750000"},
    // over sums: SUM(money) is money, SUM(decimal(10,2)) decimal(38,2); their quotient's integral
    // part 19-4+2 = 17 digits leaves a scale of 38-17 = 21 (the precision is capped at 38)
    {"divide", "CREATE TABLE #k (SumTo money, Quantity decimal(10,2))\nINSERT INTO #k VALUES (10, 1), (20, 3)\nSELECT SUM(K.SumTo) / SUM(K.Quantity), SUM(K.SumTo) / COUNT(*) FROM #k K",
     "decimal(38,21)|money", "7.500000000000000000000|15.0000"},
    // money converted to a whole number is rounded half away from zero; decimal and float are truncated
    {"convert", "SELECT CONVERT(int, CONVERT(money, 2.6)), CAST(CONVERT(money, -2.5) AS int), CONVERT(bigint, CONVERT(money, 1.4999)), CONVERT(int, CONVERT(decimal(5,1), 2.6)), CONVERT(int, 2.6e0)",
     "int|int|bigint|int|int", "3|-3|1|2|2"},
    // LIKE over a Unicode value keeps its trailing pad significant; over char it does not
    {"like", "SELECT CASE WHEN CONVERT(nchar(5), N'ab') LIKE N'ab' THEN 1 ELSE 0 END, CASE WHEN CONVERT(char(5), 'ab') LIKE 'ab' THEN 1 ELSE 0 END, "
             "CASE WHEN CONVERT(nchar(5), N'ab') LIKE N'ab%' THEN 1 ELSE 0 END, CASE WHEN CONVERT(nchar(5), N'ab') NOT LIKE N'ab' THEN 1 ELSE 0 END",
     "int|int|int|int", "0|1|1|1"},
    // epoch milliseconds need bigint: CONVERT(bigint, …) * int is bigint
    {"bigint", "SELECT CONVERT(bigint, DATEDIFF(second, '1970-01-01', '2024-01-01')) * 1000", "bigint", "1704067200000"},
};

class Typed : public ::testing::TestWithParam<Case>
{
};

TEST_P(Typed, GivesTypesAndValues)
{
    const Case& c = GetParam();
    Fixture f;
    const tsql::Outcome o = f.run(QString::fromUtf8(c.sql));
    ASSERT_EQ(o.code, 0) << c.sql << "\n" << o.error.toStdString() << "\n" << tsql::translate(QString::fromUtf8(c.sql)).toStdString();
    EXPECT_EQ(o.types.join(QLatin1Char('|')).toStdString(), std::string(c.types)) << c.sql;
    EXPECT_EQ(Fixture::typedRows(o).toStdString(), std::string(c.rows)) << c.sql;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return std::string(info.param.group) + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(TSql, Typed, ::testing::ValuesIn(kCases), caseName);

const tsqltest::ErrorCase kErrors[] = {
    // int + int is int: beyond 2147483647 is the overflow error
    {"overflow", "INSERT INTO AAAAAEO (SelfID) VALUES ('e1') SELECT 2147483647 + 1", "Arithmetic overflow error converting expression to data type int"},
    // DATEDIFF gives int: epoch milliseconds without bigint overflow
    {"overflow", "SELECT DATEDIFF(second, '1970-01-01', '2024-01-01') * 1000", "Arithmetic overflow"},
    {"overflow", "SELECT SUM(PayYear * 1000000) FROM Pay", "Arithmetic overflow"},
    // SUM of int is int
    {"overflow", "SELECT SUM(PayYear) * 1000000 FROM Pay", "Arithmetic overflow"},
    // a text that is no number, compared with an int, is the conversion error, not a silent false
    {"convert", "INSERT INTO AAAAAEO (SelfID) VALUES ('e1') SELECT SelfID FROM AAAAABY WHERE LinkMan = 1", "Conversion failed"},
    {"convert", "SELECT ISNULL(Bonus, 'x') FROM Pay", "Conversion failed"},
    {"convert", "SELECT COUNT(*) FROM AAAAABY WHERE LinkMan IN (1, 2)", "Conversion failed"},
    // a text result beside an int result is converted to int
    {"convert", "SELECT CASE WHEN StaffID = '00001' THEN 'x' ELSE 0 END FROM Pay", "Conversion failed"},
    // a text stored into an int column converts to int, and one that is no number is the error
    {"convert", "INSERT INTO Pay (StaffID, PayYear) VALUES ('00009', 'abc')", "Conversion failed when converting the varchar value 'abc' to data type int."},
    {"convert", "INSERT INTO AAAAAEO (SelfID) VALUES ('e1')\nUPDATE Pay SET Bonus = 'x1' WHERE StaffID = '00001'", "Conversion failed when converting the varchar value 'x1' to data type int."},
    {"convert", "INSERT INTO Pay (StaffID, PayYear) SELECT StaffID, Note FROM Pay WHERE PayMonth = 2 AND Note IS NOT NULL", "Conversion failed when converting the varchar value 'n' to data type int."},
    // a UNION column that is int in one term converts the other term's text to int
    {"convert", "INSERT INTO AAAAAEO (SelfID) VALUES ('e1')\nSELECT 'abc' UNION ALL SELECT 1", "Conversion failed when converting the varchar value 'abc' to data type int."},
    // a text longer than its column is refused (ANSI_WARNINGS on); trailing blanks do not count
    {"truncate", "CREATE TABLE #c (Code varchar(3))\nINSERT INTO #c VALUES ('abc   ')\nINSERT INTO #c VALUES ('abcd')", "String or binary data would be truncated"},
    {"truncate", "INSERT INTO AAAAAEO (SelfID) VALUES ('e1')\nCREATE TABLE #c (Code nvarchar(3))\nINSERT INTO #c VALUES (N'螺丝')\nUPDATE #c SET Code = Code + N'钉子'", "String or binary data would be truncated"},
};

class TypedErrors : public ::testing::TestWithParam<tsqltest::ErrorCase>
{
};

TEST_P(TypedErrors, FailAndLeaveNothing)
{
    tsqltest::expectFailsLeavingNothing(GetParam());
}

INSTANTIATE_TEST_SUITE_P(TSql, TypedErrors, ::testing::ValuesIn(kErrors), tsqltest::errorCaseName);

// A text's translation is kept per database schema: the same text typed by another schema's
// columns is translated again.
TEST(Typed, TranslationFollowsTheSchema)
{
    Fixture a, b;
    b.run(QStringLiteral("DROP TABLE Pay"));
    b.raw().exec(QStringLiteral("CREATE TABLE Pay (StaffID TEXT COLLATE TSQL, PayYear TEXT COLLATE TSQL)"));
    b.raw().exec(QStringLiteral("INSERT INTO Pay VALUES ('x', 'y')"));
    const QString text = QStringLiteral("SELECT COUNT(*) FROM Pay WHERE PayYear = 2024");
    EXPECT_EQ(a.query(text), QStringLiteral("2"));
    // PayYear is text there: 'y' does not convert to int
    EXPECT_TRUE(b.query(text).contains(QLatin1String("Conversion failed"))) << b.query(text).toStdString();
    EXPECT_EQ(a.query(text), QStringLiteral("2"));
}

// A table created by one connection is typed in another connection's next text: the other
// catalogue follows the schema's version ('00002' = 2 only when Code is known to be a varchar).
TEST(Typed, AnotherConnectionsTableIsTyped)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("two.db"));
    tarvo::Db a, b;
    a.open(path);
    b.open(path);
    tsql::installFunctions(a.handle());
    tsql::installFunctions(b.handle());
    ASSERT_EQ(tsql::run(b.handle(), QStringLiteral("SELECT 1"), {}).code, 0);   // b's catalogue, before the table
    ASSERT_EQ(tsql::run(a.handle(), QStringLiteral("CREATE TABLE Stock (Code varchar(10), Qty int)\nINSERT INTO Stock VALUES ('00002', 5)"), {}).code, 0);
    const tsql::Outcome o = tsql::run(b.handle(), QStringLiteral("SELECT Code, Qty FROM Stock WHERE Code = 2"), {});
    ASSERT_EQ(o.code, 0) << o.error.toStdString();
    EXPECT_EQ(o.types.join(QLatin1Char('|')), QStringLiteral("varchar(10)|int"));
    EXPECT_EQ(Fixture::typedRows(o), QStringLiteral("00002|5"));
    // a column added there is typed here too
    ASSERT_EQ(tsql::run(a.handle(), QStringLiteral("ALTER TABLE Stock ADD Price money"), {}).code, 0);
    const tsql::Outcome p = tsql::run(b.handle(), QStringLiteral("SELECT Price FROM Stock"), {});
    EXPECT_EQ(p.types.join(QLatin1Char('|')), QStringLiteral("money"));
}

// A writer and a batch see another connection's new table too, and a reader inside an explicit
// transaction sees the table its own transaction just created outside the layer.
TEST(Typed, WritersAndTransactionsFollowTheSchema)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("two.db"));
    tarvo::Db a, b;
    a.open(path);
    b.open(path);
    tsql::installFunctions(a.handle());
    tsql::installFunctions(b.handle());
    ASSERT_EQ(tsql::run(b.handle(), QStringLiteral("SELECT 1"), {}).code, 0);
    ASSERT_EQ(tsql::run(a.handle(), QStringLiteral("CREATE TABLE Stock (Code varchar(10), Qty int)\nINSERT INTO Stock VALUES ('00002', 5)"), {}).code, 0);
    // '00002' = 2 holds only when Code is known to be a varchar
    const tsql::Outcome u = tsql::run(b.handle(), QStringLiteral("UPDATE Stock SET Qty = 7 WHERE Code = 2"), {});
    ASSERT_EQ(u.code, 0) << u.error.toStdString();
    EXPECT_EQ(u.changes, 1);
    ASSERT_EQ(tsql::run(a.handle(), QStringLiteral("CREATE TABLE Shelf (Code varchar(10), Qty int)\nINSERT INTO Shelf VALUES ('00003', 1)"), {}).code, 0);
    const tsql::Outcome batch = tsql::run(b.handle(), QStringLiteral("UPDATE Shelf SET Qty = 2 WHERE Code = 3\nSELECT Qty FROM Shelf WHERE Code = 3"), {});
    ASSERT_EQ(batch.code, 0) << batch.error.toStdString();
    EXPECT_EQ(Fixture::typedRows(batch), QStringLiteral("2"));

    b.exec(QStringLiteral("BEGIN"));
    b.exec(QStringLiteral("CREATE TABLE Bin (Code varchar(10))"));
    b.exec(QStringLiteral("INSERT INTO Bin VALUES ('00004')"));
    const tsql::Outcome r = tsql::run(b.handle(), QStringLiteral("SELECT Code FROM Bin WHERE Code = 4"), {});
    b.exec(QStringLiteral("COMMIT"));
    ASSERT_EQ(r.code, 0) << r.error.toStdString();
    EXPECT_EQ(Fixture::typedRows(r), QStringLiteral("00004"));
}

} // namespace

// The text collation every server column uses: ASCII letters alike in either case, trailing
// blanks ignored, bytes otherwise compared as unsigned, a date equal to the same day at midnight.
// The cases put the first difference before, on and past the eight-byte steps the comparison
// takes over equal runs.
TEST(Collation, ComparesTextAsTheServerDoes)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"", "", 0},
        {"a", "A", 0},
        {"abc", "abd", -1},
        {"ABCDEFG", "abcdefg", 0},                      // shorter than a step
        {"ABCDEFGH", "abcdefgh", 0},                    // one step, every byte a case away
        {"0000100003", "0000100003", 0},                // equal past one step
        {"000040000300005", "000040000300006", -1},     // last byte differs
        {"000040000300006", "000040000300005", 1},
        {"00004000X", "00004000x", 0},                  // the case difference just past the step
        {"0000400Xa", "0000400xB", -1},                 // case on byte 7, the order decided on byte 8
        {"ABCDEFGHIJKLMNOPq", "abcdefghijklmnopQ", 0},  // two whole steps and a tail
        {"ABCDEFGHIJKLMNOPq", "abcdefghijklmnopR", -1},
        {"12345678", "123456789", -1},                  // a prefix sorts first
        {"123456789", "12345678", 1},
        {"12345678  ", "12345678", 0},                  // trailing blanks
        {"1234567 ", "1234567", 0},
        {"12345678 9", "12345678", 1},                  // an inner blank counts
        {"[", "a", 1},                                  // '[' lies between 'Z' and 'a': above every letter folded
        {"_", "a", 1},                                  // '_' (0x5F) above 'A' (0x41), the fold of 'a'
        {"\xE5\x95\x86\xE5\x93\x81", "\xE5\x95\x86\xE5\x93\x81", 0},  // the same Chinese text
        {"\xE5\x95\x86\xE5\x93\x81", "\xE5\x95\x86\xE5\x93\x82", -1}, // bytes compared unsigned
        {"\xE5\x95\x86", "abc", 1},
        {"2024-01-05", "2024-01-05 00:00:00", 0},       // a day is its midnight
        {"2024-01-05 00:00:00.000", "2024-01-05", 0},
        {"2024-01-05", "2024-01-05 00:00:01", -1},
        {"2024-01-05 10:00:00", "2024-01-05 09:00:00", 1},
    };
    for (const Case& c : cases) {
        const int got = tsql::compareText(c.a, int(std::strlen(c.a)), c.b, int(std::strlen(c.b)));
        EXPECT_EQ((got > 0) - (got < 0), c.expected) << "'" << c.a << "' against '" << c.b << "'";
        const int back = tsql::compareText(c.b, int(std::strlen(c.b)), c.a, int(std::strlen(c.a)));
        EXPECT_EQ((back > 0) - (back < 0), -c.expected) << "'" << c.b << "' against '" << c.a << "'";
    }
}
