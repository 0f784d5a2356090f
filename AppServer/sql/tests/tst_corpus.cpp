// T-SQL texts of the kinds the client sends, with the rows they must give on the fixture database.
#include "helper_fixture.h"
#include <gtest/gtest.h>
#include <sqlite3.h>

using tsqltest::Fixture;

namespace {

// One text and the result it must give. The members point at string literals of the table below,
// so nothing is owned or freed. The text is read as UTF-8, because several cases hold Chinese
// characters and one an emoji.
struct Case
{
    // Becomes part of the test's name, where googletest accepts only letters, digits and
    // underscores.
    const char* group;
    // May hold several statements; a case that writes usually ends with a SELECT that shows the
    // effect.
    const char* sql;
    // An empty string also makes the test expect code -1 instead of 0. A single cell holding ''
    // would print the same way although it is a row, so such a result does not suit this table.
    const char* rows;   // "a|b;c|d"; "" for a query without rows
};

const Case kCases[] = {
    // ISNULL becomes IFNULL: SQLite reads ISNULL as an operator
    {"isnull", "Select ISNULL(C.LinkMan, '') AS L, isnull(SumTo, 0) FROM AAAAABY C WHERE SelfID='00003'", "|0"},
    {"isnull", "Select isnull(sum(isnull(Quantity,0)),0) as Quantity from AAAAABB where BillID = 99", "0"},
    {"isnull", "SELECT A.SelfID FROM AAAAABY A WHERE isNull(A.Deleted,0) <> 1 ORDER BY 1", "00001;00002"},
    {"isnull", "SELECT A.StockID, IsNull(B.NodeSum,'') as NodeSum FROM AAAAABY A LEFT JOIN AAAAAEO B ON A.StockID = B.SelfID WHERE A.SelfID = '00002'", "002|5"},
    // strings
    {"string", "SELECT LEN('ab  '), LEN(''), LEN(NULL), LEN(N'螺丝')", "2|0|NULL|2"},
    {"string", "SELECT LEFT('abcdef', 3), RIGHT('abcdef', 2), RIGHT('ab', 0), SUBSTRING('abcdef', 2, 3), SUBSTRING('abc', 0, 2), SUBSTRING('abc', 3, 5)", "abc|ef||bcd|a|c"},
    {"string", "SELECT CharIndex('c', 'abcabc'), CharIndex('C', 'abcabc', 4), CharIndex('z', 'abc'), CHARINDEX('丝', N'螺丝')", "3|6|0|2"},
    {"string", "SELECT CharIndex('-1', N'螺丝-1'), CharIndex('1', N'😀1'), CharIndex('23', '123'), CharIndex('+8', 'x'), CharIndex('1', ''), CharIndex('1', 21)", "3|3|2|0|0|2"},
    {"string", "SELECT REPLACE('aXbx', 'x', '-'), LTRIM('  a '), RTRIM(' a  '), UPPER('ab'), LOWER('AB')", "a-b-|a | a|AB|ab"},
    {"string", "SELECT TOP 1 SelfID, LinkMan, LongName AS ClientName FROM AAAAABY WHERE CharIndex('888', Telephone)>0 OR CharIndex('888', LinkMan)>0", "00002|李四|Shop b "},
    {"string", "UPDATE AAAAAFT SET Bopomofo = LEFT(Bopomofo, LEN(Bopomofo) - 1) WHERE (RIGHT(Bopomofo, 1) = '\\') SELECT Bopomofo FROM AAAAAFT ORDER BY SelfID", "LS;NUT"},
    {"string", "update AAAAAFT SET CodeName = REPLACE(CodeName, CHAR(13), '') select CodeName, LEN(CodeName) from AAAAAFT where SelfID='W1'", "C1|2"},
    {"string", "SELECT N'中文' + N'字', 'it''s' + ' ok', SPACE(2) + 'x', REPLICATE('ab', 3)", "中文字|it's ok|  x|ababab"},
    // + decides between text and numbers
    {"plus", "SELECT 'a' + 'b', SelfID + '-' + LongName FROM AAAAABY WHERE SelfID = '00001'", "ab|00001-客户A"},
    {"plus", "SELECT C.SelfID + C.StockID, C.NodeSum + C.Deleted, C.NodeSum + 1, '1' + 1 FROM AAAAABY C WHERE SelfID = '00001'", "00001001|1|2|2"},
    {"plus", "SELECT NULL + 'a', LinkMan + 'x' FROM AAAAABY WHERE SelfID = '00003'", "NULL|NULL"},
    {"plus", "SELECT SelfID FROM AAAAAEO WHERE SelfID LIKE (SELECT StockID + '%' FROM AAAAABY WHERE SelfID = '00001') ORDER BY SelfID", "001;00101"},
    // numbers
    {"arith", "SELECT 7/2, 7.0/2, -7/2, 7%3, 2+3*4, (2+3)*4, 10-2-3", "3|3.5|-3|1|14|20|5"},
    {"arith", "SELECT SUM(ISNULL(SumTo, 0)) / (CASE SUM(ISNULL(Quantity, 0)) WHEN 0 THEN 1 ELSE SUM(ISNULL(Quantity, 0)) END) CostPrice FROM AAAAABB WHERE BillID = 1", "13"},
    {"arith", "SELECT -D.Quantity as Quantity, -d.SumTo as S FROM AAAAABB D WHERE BillDetailID = 2", "-3|-45"},
    {"arith", "SELECT ABS(-2.5), ROUND(2.345, 2), ROUND(2.5, 0), ROUND(-2.5, 0), ROUND(1234, -2), ROUND(2.359, 2, 1)", "2.5|2.35|3|-3|1200|2.35"},
    {"arith", "SELECT CONVERT(bigint, DATEDIFF([SECOND], '1970-01-01', '1970-01-01 00:00:10') - 8)*1000 AS ms", "2000"},
    // CONVERT and CAST
    {"convert", "SELECT CONVERT(varchar(10), '2024-03-05 14:07:09', 120), CONVERT(varchar(19), '2024-03-05 14:07:09', 120), CONVERT(varchar, '2024-03-05 14:07:09', 112), CONVERT(varchar(10), '2024-03-05', 102), CONVERT(varchar(8), '2024-03-05 14:07:09', 108), CONVERT(varchar(10), '2024-03-05 14:07:09', 23)",
     "2024-03-05|2024-03-05 14:07:09|20240305|2024.03.05|14:07:09|2024-03-05"},
    {"convert", "SELECT CONVERT(int, '12'), CONVERT(int, 12.7), CAST('3.5' AS float), CONVERT(numeric(18,2), 2.345), CAST(12 AS varchar(10)) + 'x', CONVERT(money, 1.23456), CONVERT(int, '')", "12|12|3.5|2.35|12x|1.2346|0"},
    {"convert", "SELECT CONVERT(datetime, '20240305'), CAST('2024-03-05' AS datetime), CONVERT(char(4), 'ab') + '|', CONVERT(varchar(3), 'abcdef'), CAST(NULL AS int)", "2024-03-05 00:00:00|2024-03-05 00:00:00|ab  ||abc|NULL"},
    {"convert", "SELECT Number FROM AAAAABG WHERE CONVERT(varchar(10), [Date], 120) = '2024-03-05'", "S002"},
    // dates
    {"date", "SELECT DATEDIFF(day, '2024-01-31 23:00', '2024-02-01 01:00'), DATEDIFF(month, '2024-01-31', '2024-02-01'), DATEDIFF(year, '2023-12-31', '2024-01-01'), DATEDIFF(hour, '2024-01-01 10:59', '2024-01-01 11:00'), DateDiff(dd, '2024-03-01', '2024-02-28')",
     "1|1|1|1|-2"},
    {"date", "SELECT DATEADD(day, 1, '2024-02-28'), DATEADD(month, 1, '2024-01-31'), DATEADD(year, -1, '2024-02-29'), DATEADD(hour, 25, '2024-01-01 00:00:00'), DATEADD(dd, -1, '2024-03-01')",
     "2024-02-29 00:00:00|2024-02-29 00:00:00|2023-02-28 00:00:00|2024-01-02 01:00:00|2024-02-29 00:00:00"},
    {"date", "SELECT [Date] + 1, 2 + [Date] FROM AAAAABG WHERE BillID = 1", "2024-03-02 00:00:00|2024-03-03 00:00:00"},
    {"date", "SELECT YEAR('2024-03-05'), MONTH('2024-03-05'), DAY('2024-03-05 10:00:00'), DATEPART(weekday, '2024-03-03'), DATEPART(quarter, '2024-08-01')", "2024|3|5|1|3"},
    {"date", "SELECT CASE WHEN DATEDIFF(second, GETDATE(), GETDATE()) = 0 AND LEN(CONVERT(varchar(19), GETDATE(), 120)) = 19 THEN 1 ELSE 0 END", "1"},
    {"date", "SELECT Number FROM AAAAABG WHERE [Date] = '2024-03-01' ORDER BY BillID", "S001"},
    {"date", "select min([date]) as date1,max([date]) as date2 from AAAAABG Where FiscalYear = 2024", "2024-02-10 08:00:00|2024-03-05 14:07:09"},
    {"date", "SELECT COUNT(*) FROM AAAAABG WHERE [Date] >= '2024-03-01' AND [Date] < DATEADD(day, 1, '2024-03-05')", "2"},
    // TOP
    {"top", "SELECT TOP 2 SelfID FROM AAAAABY ORDER BY SelfID DESC", "00003;00002"},
    {"top", "SELECT TOP (1) SelfID FROM AAAAABY ORDER BY SelfID", "00001"},
    {"top", "SELECT SelfID FROM AAAAABY WHERE SelfID IN (SELECT TOP 1 ClientID FROM AAAAABG ORDER BY BillID DESC)", "00002"},
    {"top", "Select Max(BillID) as BillID from AAAAABG where BillType=115", "2"},
    // alias = expression
    {"alias", "SElect li_count=count(*) from AAAAABB where BillID=1", "2"},
    {"alias", "SELECT [Name] = LongName, 'Code' = SelfID FROM AAAAAEO WHERE SelfID = '002'", "Second|002"},
    // CASE
    {"case", " SELECT BillID, BillType, CASE WHEN Draft = 2 THEN 'D' ELSE 'B' END AS BillLib FROM AAAAABG WHERE 1 = 1 ORDER BY BillID", "1|115|D;2|115|D;3|112|B"},
    {"case", "SELECT CASE (NodeSum - 1) WHEN 0 THEN 'zero' ELSE 'other' END, CASE WHEN ISNULL(LinkMan, '') = '' THEN 'none' END FROM AAAAABY ORDER BY SelfID", "zero|NULL;other|NULL;other|none"},
    // names
    {"names", "SELECT COUNT(*) FROM [dbo].[AAAAABY]", "3"},
    {"names", "SELECT COUNT(*) FROM [acct].[dbo].[AAAAABY] A, acct..AAAAAEO B WHERE A.StockID = B.SelfID", "3"},
    {"names", "SELECT dbo.AAAAABY.SelfID FROM dbo.AAAAABY WHERE dbo.AAAAABY.SelfID = '00002'", "00002"},
    {"names", "SELECT Flag FROM Master.dbo.UploadAppServer WHERE [DataBase] = 'ACCT'", "1"},
    {"names", "DELETE FROM Master.dbo.UploadAppServer WHERE [DataBase] = 'acct' SELECT COUNT(*) FROM Master..UploadAppServer", "1"},
    {"names", "select [PersonID],[SysID],[Limit], Limit, \"Limit\" from AAAAACV", "00001|1|ALL|ALL|ALL"},
    {"names", "SELECT [Order] = 1, x.[Limit] FROM AAAAACV x", "1|ALL"},
    // temporary tables
    {"temp", "SELECT SelfID, LongName INTO #c FROM AAAAABY WHERE StockID = '001' SELECT COUNT(*) FROM #c", "2"},
    {"temp", "CREATE TABLE #t (ID int IDENTITY(1,1), Name varchar(10) NOT NULL) INSERT INTO #t (Name) VALUES ('a') INSERT #t (Name) VALUES ('b') SELECT ID, Name FROM #t WHERE Name = 'B'", "2|b"},
    {"temp", "SELECT * INTO #s FROM <BILL_SALE> WHERE BillID = 1\nSELECT COUNT(*), SUM(SumTo) FROM #s\nDROP TABLE #s", "2|65"},
    // UPDATE … FROM
    {"update", "UPDATE AAAAABG SET AAAAABG.PrintCount = D.Quantity FROM AAAAABB D WHERE D.BillID = AAAAABG.BillID AND D.BillDetailID = 2 SELECT BillID, PrintCount FROM AAAAABG ORDER BY BillID", "1|3;2|0;3|0"},
    {"update", "UPDATE M SET M.PrintCount = M.PrintCount + 5 FROM AAAAABG M INNER JOIN AAAAABY C ON M.ClientID = C.SelfID WHERE C.LongName = 'shop B' SELECT BillID, PrintCount FROM AAAAABG ORDER BY BillID", "1|0;2|5;3|5"},
    {"update", "UPDATE AAAAAEO SET AAAAAEO.NodeSum = b.nCount FROM (SELECT a.selfID, IsNull(COUNT(C.SelfID), 0) nCount FROM AAAAAEO a LEFT JOIN AAAAAEO c ON a.SelfID = C.ParentID GROUP BY a.SelfID) b WHERE AAAAAEO.SelfID = b.SelfID SELECT SelfID, NodeSum FROM AAAAAEO ORDER BY SelfID",
     "001|1;00101|0;002|0"},
    {"update", "UPDATE AAAAAEO SET AAAAAEO.[NodeSum]=IsNull( (SELECT isNull(COUNT(B.SelfID),0) AS SubCount FROM AAAAAEO A LEFT OUTER JOIN AAAAAEO B ON A.SelfID = B.ParentID WHERE A.SelfID = AAAAAEO.SelfID GROUP BY A.SelfID),0) SELECT SUM(NodeSum) FROM AAAAAEO",
     "1"},
    {"update", "UPDATE AAAAABG SET PrintCount = D.Quantity, Number = Number + 'x' FROM AAAAABG JOIN AAAAABB D ON D.BillID = AAAAABG.BillID WHERE D.BillDetailID = 3 SELECT BillID, PrintCount, Number FROM AAAAABG ORDER BY BillID",
     "1|0|S001;2|1|S002x;3|0|B001"},
    {"update", "UPDATE AAAAABY SET NodeSum = NodeSum + 1, LinkMan = 'L' + SelfID WHERE SelfID = '00003' SELECT NodeSum, LinkMan FROM AAAAABY WHERE SelfID = '00003'", "1|L00003"},
    // DELETE forms and TRUNCATE
    {"delete", "DELETE AAAAABG WHERE IsUpload=1 \r\nDELETE AAAAABB WHERE BillID Not in (SELECT BILLID FROM AAAAABG) \r\nSELECT COUNT(*) FROM AAAAABB", "2"},
    {"delete", "DELETE FROM AAAAABB FROM AAAAABB JOIN AAAAABG M ON M.BillID = AAAAABB.BillID WHERE M.ClientID = '00002' SELECT COUNT(*) FROM AAAAABB", "2"},
    {"delete", "DELETE D FROM AAAAABB D INNER JOIN AAAAABG M ON M.BillID = D.BillID WHERE M.Number = 's001' SELECT BillDetailID FROM AAAAABB", "3"},
    {"delete", "TRUNCATE TABLE [AAAAABB] SELECT COUNT(*) FROM AAAAABB", "0"},
    // IF [NOT] EXISTS, BEGIN … END, ELSE
    {"if", "IF EXISTS (SELECT 1 FROM AAAAABY WHERE SelfID = '00001') SELECT 'yes' ELSE SELECT 'no'", "yes"},
    {"if", "IF EXISTS (SELECT 1 FROM AAAAABY WHERE SelfID = 'none') SELECT 'yes' ELSE SELECT 'no'", "no"},
    {"if", "IF NOT EXISTS (SELECT 1 FROM AAAAAEO WHERE SelfID = '009') BEGIN INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('009', '00000', 'new') UPDATE AAAAAEO SET NodeSum = NodeSum + 1 WHERE SelfID = '009' END\nIF EXISTS (SELECT 1 FROM AAAAAEO WHERE SelfID = '009') UPDATE AAAAAEO SET LongName = 'again' WHERE SelfID = '009'\nSELECT LongName, NodeSum FROM AAAAAEO WHERE SelfID='009'",
     "again|1"},
    {"if", "IF OBJECTPROPERTY(OBJECT_ID('AAAAABG'),'TableHasIdentity')=1 SET IDENTITY_INSERT [AAAAABG] ON \r\n INSERT INTO [AAAAABG] ([BillID],[Number]) SELECT 10,'X10' UNION ALL SELECT 11,'X11'\r\n IF OBJECTPROPERTY(OBJECT_ID('AAAAABG'),'TableHasIdentity')=1 SET IDENTITY_INSERT [AAAAABG] OFF SELECT COUNT(*) FROM AAAAABG WHERE BillID >= 10",
     "2"},
    {"if", "IF (SELECT COUNT(*) FROM AAAAABB) > 2 BEGIN IF 1 = 0 SELECT 'a' ELSE BEGIN SELECT 'b' END END ELSE SELECT 'c'", "b"},
    // batches, GO and SET
    {"batch", "SET NOCOUNT ON\nINSERT INTO AAAAAEO (SelfID) VALUES ('x1')\nGO\nINSERT INTO AAAAAEO (SelfID) VALUES ('x2');\ngo\nSELECT COUNT(*) FROM AAAAAEO WHERE SelfID LIKE 'x%'", "2"},
    {"batch", "SELECT 1 -- a comment\n/* a /* nested */ block */ + 1", "2"},
    {"batch", "DUMP TRANSACTION [acct] WITH NO_LOG\nDBCC SHRINKDATABASE ([acct])\nSELECT 1", "1"},
    {"batch", "SELECT COUNT(*) FROM AAAAABY A (NOLOCK) JOIN AAAAAEO B WITH (NOLOCK) ON B.SelfID = A.StockID", "3"},
    {"batch", "BEGIN TRAN UPDATE AAAAAEO SET NodeSum = 7 WHERE SelfID = '001' COMMIT TRAN SELECT NodeSum FROM AAAAAEO WHERE SelfID = '001'", "7"},
    // schema questions
    {"sys", "select Name from dbo.sysobjects where id = object_id(N'[AAAAABY]') and OBJECTPROPERTY(id, 'IsTable') = 1", "AAAAABY"},
    {"sys", "select Name from dbo.sysobjects where id = object_id(N'[NoSuchTable]') and OBJECTPROPERTY(id, 'IsTable') = 1", ""},
    {"sys", "Select Name,AutoVal From SysColumns where ID in (Select ID from SysObjects where Name ='AAAAABG') and colid <= 2 ORDER BY colid", "BillID|1;BillType|NULL"},
    {"sys", "Select Name,Length,xType From SysColumns where ID in (Select ID from SysObjects where Name ='AAAAAEO') and Name = 'LongName'", "LongName|40|167"},
    {"sys", "SELECT OBJECTPROPERTY(OBJECT_ID('v_sale'), 'IsTable'), OBJECTPROPERTY(OBJECT_ID('AAAAACV'), 'TableHasIdentity')", "0|0"},
    // table functions
    {"tablefn", "SELECT SelfID, LongName FROM AAAAAMT('00001') Where (SelfID <> '00000') And (Deleted = 0) ORDER BY SelfID", "00001|HQ;00002|Branch"},
    {"tablefn", "Select * From  AAAAAMT('00001') Where IsHeadQuarter = 1", "00001|HQ|1|0"},
    {"tablefn", "select SelfID from AAAAAMR('00001') where SelfID = '00002'", "00002"},
    {"tablefn", "select d.SelfID, e.LongName from AAAAAMR('x') d, AAAAAEO e where d.StockID = e.SelfID ORDER BY d.SelfID", "00001|Main;00002|Second;00003|Main"},
    {"tablefn", "Select CodeName,LongName from AAAAANV('00001') where SelfID = 'W2'", "C2|Nut"},
    {"tablefn", "SELECT COUNT(*) FROM AAAAABY WHERE StockID IN (SELECT SelfID FROM AAAAANN('00001'))", "3"},
    // bill-table tags
    {"tags", "SELECT COUNT(*), SUM(SumTo) FROM <BILL_SALE> WHERE BillType = 115", "3|75"},
    {"tags", "SELECT M.Number, D.WareID FROM AAAAABG M JOIN <bill_sale> D ON D.BillID = M.BillID WHERE D.BillDetailID = 3", "S002|W1"},
    // text compares as SQL Server's default collation
    {"collation", "SELECT COUNT(*) FROM AAAAABY WHERE LongName = 'SHOP B'", "1"},
    {"collation", "SELECT COUNT(*) FROM AAAAABY WHERE LongName IN ('shop b', 'x')", "1"},
    {"collation", "SELECT COUNT(*) FROM AAAAABY WHERE LongName LIKE 'shop%'", "1"},
    {"collation", "SELECT CASE WHEN 'abc' = 'ABC  ' THEN 1 ELSE 0 END, CASE WHEN 'abc' = 'abd' THEN 1 ELSE 0 END", "1|0"},
    {"collation", "Select SelfID From AAAAABY where rtrim(LongName)= 'SHOP B'", "00002"},
    {"collation", "Select SelfID From AAAAABY where LEFT(LongName, 4) IN ('SHOP', 'x') AND UPPER(LongName) NOT IN ('abc')", "00002"},
    {"collation", "SELECT SelfID FROM AAAAAEO WHERE SelfID = '001 '", "001"},
    {"collation", "SELECT A.SelfID, V.PersonID FROM AAAAABY A, AAAAACV V WHERE A.LongName = 'SHOP B' AND V.[Limit] = 'all'", "00002|00001"},
    // misc constructs from the client's texts
    {"misc", "Select A.*,isnull(C.Longname,'') as ClientName from AAAAABG A left join AAAAABY C on A.ClientID=C.SelfID where BillID=1", "1|115|S001|2024-03-01 00:00:00|00001|2|0|0|2024|客户A"},
    {"misc", "SELECT SelfID FROM AAAAAEO WHERE SelfID = LEFT((SELECT SelfID FROM AAAAAEO WHERE SelfID LIKE (SELECT StockID FROM AAAAABY WHERE SelfID = '00001')), 3)", "001"},
    {"misc", "SELECT LENGTH(0x0102FF), COUNT(DISTINCT StockID) FROM AAAAABY", "3|2"},
    {"misc", "SELECT * FROM (SELECT SerialNo = SelfID, 0 AS Status FROM AAAAAEO WHERE NodeSum = 0 UNION SELECT 'z', 1) T ORDER BY 1", "00101|0;z|1"},
    // CREATE TABLE: an identity that is also the primary key, varbinary(max) and nvarchar(max)
    {"ddl", "CREATE TABLE #k (ID int IDENTITY(1,1) PRIMARY KEY, Pic varbinary(max), Name nvarchar(max) NULL)\nINSERT INTO #k (Pic, Name) VALUES (0x0102, N'a')\nINSERT INTO #k (Pic, Name) VALUES (NULL, 'b')\nSELECT ID, DATALENGTH(Pic), Name FROM #k ORDER BY ID",
     "1|2|a;2|NULL|b"},
    {"ddl", "CREATE TABLE #p (Code varchar(10) NOT NULL PRIMARY KEY CLUSTERED, N int DEFAULT (0))\nINSERT INTO #p (Code) VALUES ('a')\nSELECT Code, N FROM #p WHERE Code = 'A '", "a|0"},
    // statements on their own lines, no semicolons: the SELECT after CREATE TABLE is a statement of its own
    {"ddl", "CREATE TABLE #n (a int, b varchar(5))\nSELECT COUNT(*) FROM #n", "0"},
    // TRUNCATE TABLE starts the identity at its seed again; DELETE does not
    {"reseed", "CREATE TABLE #r (ID int IDENTITY(1,1), N int)\nINSERT INTO #r (N) VALUES (1)\nINSERT INTO #r (N) VALUES (2)\nDELETE FROM #r\nINSERT INTO #r (N) VALUES (3)\nSELECT ID FROM #r", "3"},
    {"reseed", "CREATE TABLE #r (ID int IDENTITY(1,1), N int)\nINSERT INTO #r (N) VALUES (1)\nINSERT INTO #r (N) VALUES (2)\nTRUNCATE TABLE #r\nINSERT INTO #r (N) VALUES (3)\nSELECT ID FROM #r", "1"},
    {"reseed", "INSERT INTO AAAAABG (Number) VALUES ('n1')\nTRUNCATE TABLE AAAAABG\nINSERT INTO AAAAABG (Number) VALUES ('n2')\nSELECT BillID, Number FROM AAAAABG", "1|n2"},
    {"reseed", "DELETE AAAAABG\nINSERT INTO AAAAABG (Number) VALUES ('n2')\nSELECT BillID FROM AAAAABG", "4"},
    // LIKE: character classes, ranges, negation, bracketed wildcards, ESCAPE; case-insensitive;
    // the value's trailing blanks do not count, the pattern's do
    {"like", "SELECT SelfID FROM AAAAAEO WHERE SelfID LIKE '[0-9][0-9][0-9]' ORDER BY SelfID", "001;002"},
    {"like", "SELECT SelfID FROM AAAAAEO WHERE SelfID LIKE '00[^2]%' ORDER BY SelfID", "001;00101"},
    {"like", "SELECT TOP 1 SelfID FROM AAAAABY WHERE Telephone LIKE '%[-]888' OR LinkMan LIKE '%888%'", "00002"},
    {"like", "SELECT CASE WHEN 'a%b' LIKE 'a[%]b' THEN 1 ELSE 0 END, CASE WHEN 'axb' LIKE 'a[%]b' THEN 1 ELSE 0 END, CASE WHEN 'a_b' LIKE 'a[_]b' THEN 1 ELSE 0 END, CASE WHEN 'axb' LIKE 'a[_]b' THEN 1 ELSE 0 END, CASE WHEN 'B' LIKE '[a-c]' THEN 1 ELSE 0 END, CASE WHEN 'x' LIKE '[^x]' THEN 1 ELSE 0 END",
     "1|0|1|0|1|0"},
    {"like", "SELECT CASE WHEN 'ABC' LIKE 'a%' THEN 1 ELSE 0 END, CASE WHEN 'abc  ' LIKE 'abc' THEN 1 ELSE 0 END, CASE WHEN 'abc' LIKE 'abc ' THEN 1 ELSE 0 END, CASE WHEN '10%' LIKE '10!%' ESCAPE '!' THEN 1 ELSE 0 END, CASE WHEN '螺丝钉' LIKE N'螺_钉' THEN 1 ELSE 0 END, CASE WHEN 'ab' NOT LIKE '[a]_' THEN 1 ELSE 0 END",
     "1|1|0|1|1|0"},
    // a sub-query as a value: one row gives its value, none gives NULL (more than one is an error below)
    {"subquery", "SELECT (SELECT LongName FROM AAAAAEO WHERE SelfID = '002'), (SELECT LongName FROM AAAAAEO WHERE SelfID = 'none')", "Second|NULL"},
    {"subquery", "SELECT SelfID FROM AAAAABY WHERE StockID IN (SELECT SelfID FROM AAAAAEO WHERE NodeSum = 5) AND EXISTS (SELECT SelfID FROM AAAAAEO) ORDER BY SelfID", "00001;00002;00003"},
    // UNION removes duplicates as the collation compares: case and trailing blanks do not count
    {"union", "SELECT COUNT(*) FROM (SELECT 'abc' AS k UNION SELECT 'ABC ') x", "1"},
    {"union", "SELECT COUNT(*) FROM (SELECT LongName FROM AAAAAEO UNION SELECT 'MAIN ') x", "3"},
    {"union", "SELECT COUNT(*) FROM (SELECT LEFT(LongName, 4) + 'x' AS n FROM AAAAAEO UNION SELECT 'MAINX') x", "3"},
    {"union", "SELECT COUNT(*) FROM (SELECT 'abc' AS k UNION ALL SELECT 'ABC ') x", "2"},
};

// Texts SQL Server refuses at run time: the error, and the connection stays usable with nothing
// of the failed batch left behind.
const tsqltest::ErrorCase kErrors[] = {
    {"subquery", "INSERT INTO AAAAAEO (SelfID) VALUES ('e1') SELECT (SELECT SelfID FROM AAAAAEO)", "Subquery returned more than 1 value"},
    {"subquery", "INSERT INTO AAAAAEO (SelfID) VALUES ('e1') SELECT SelfID FROM AAAAABY WHERE StockID = (SELECT SelfID FROM AAAAAEO WHERE NodeSum = 5)", "Subquery returned more than 1 value"},
    {"subquery", "INSERT INTO AAAAAEO (SelfID) VALUES ('e1') UPDATE AAAAABY SET LinkMan = (SELECT LongName FROM AAAAAEO WHERE NodeSum = 5 UNION SELECT 'x')", "Subquery returned more than 1 value"},
};

// A suite apart from Corpus because passing means the opposite here: the text must fail. It has no
// members, since the checking function makes its own database for each case.
class Errors : public ::testing::TestWithParam<tsqltest::ErrorCase>
{
};

// Each case first inserts 'e1' into AAAAAEO, which succeeds, and then runs a sub-query that finds
// too many rows. The first one sees 4 rows (the fixture's 3 and the new one), the second sees 001
// and 002 with NodeSum 5, the third sees Main, Second and x. The insert must be gone afterwards,
// so the cases test the undoing of earlier statements as well as the message.
TEST_P(Errors, FailAndLeaveNothing)
{
    tsqltest::expectFailsLeavingNothing(GetParam());
}

// Without this line the cases would not run, since TEST_P only defines the pattern. The names come
// out as TSql/Errors.FailAndLeaveNothing/subquery_0 and so on.
INSTANTIATE_TEST_SUITE_P(TSql, Errors, ::testing::ValuesIn(kErrors), tsqltest::errorCaseName);

// Serves the table-driven test only. The plain TEST(Corpus, …) tests below derive from
// ::testing::Test and form the suite Corpus, while the instantiated one is TSql/Corpus, so the two
// base classes do not meet in one suite, which googletest would reject.
class Corpus : public ::testing::TestWithParam<Case>
{
};

// Runs one entry of kCases and compares the rows as text, then the outcome's code. A failure
// prints the T-SQL together with its translation, so one can tell a wrong translation from a wrong
// function or comparison.
TEST_P(Corpus, GivesTheRows)
{
    const Case& c = GetParam();
    // Made anew for each case, because many of them update, delete or truncate the tables that
    // others count.
    Fixture f;
    // fromUtf8 keeps a character such as 丝 as one QChar; reading the bytes as Latin-1 would give
    // three and upset the expected lengths and positions.
    const tsql::Outcome o = f.run(QString::fromUtf8(c.sql));
    // An ASSERT, since a failed text has no rows worth comparing and its error message says more.
    // The streamed parts, including the second translation, are evaluated only when the check
    // fails.
    ASSERT_NE(o.code, -2) << c.sql << "\n" << o.error.toStdString() << "\n" << tsql::translate(QString::fromUtf8(c.sql)).toStdString();
    // Compared as std::string, so a mismatch prints both sides as plain text. Row order counts,
    // which is why cases with several rows mostly sort them in the query.
    EXPECT_EQ(Fixture::rows(o).toStdString(), std::string(c.rows)) << c.sql << "\n" << tsql::translate(QString::fromUtf8(c.sql)).toStdString();
    // Looks at the first character of the expected text: "" starts with the terminator, so the
    // code must be -1, while "0" starts with the digit and needs code 0. The look-up of
    // NoSuchTable in sysobjects is a case that expects -1.
    EXPECT_EQ(o.code, *c.rows ? 0 : -1);
}

// Builds the last part of a test's name from the group and the position in kCases. The four isnull
// cases become isnull_0 to isnull_3 and the first string case is string_4.
std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    // The index counts through the whole table, not within the group, so adding a case in the
    // middle renames those after it. The group alone would not do, as googletest refuses duplicate
    // names.
    return std::string(info.param.group) + "_" + std::to_string(info.index);
}

// ValuesIn makes a test of each element, so a new line in kCases needs no other change. A whole
// group can be picked by a filter on its name, such as *isnull_*.
INSTANTIATE_TEST_SUITE_P(TSql, Corpus, ::testing::ValuesIn(kCases), caseName);

// The table compares cell values and would not notice a wrong heading, so the names are tested
// here.
TEST(Corpus, ColumnNamesFollowTheText)
{
    Fixture f;
    // Five ways to name a column: an alias before the equals sign bare, in brackets and in quotes,
    // a plain column, and AS with a blank inside the brackets. SQLite permits the bare SelfID
    // beside count(*), and the WHERE leaves one row, so its value is not in doubt.
    const tsql::Outcome o = f.run(QStringLiteral("SElect li_count=count(*), [Name] = 1, 'Code' = 2, SelfID, A.LongName AS [Long Name] from AAAAABY A WHERE SelfID = '00001'"));
    // Stops here on failure, because the packet would hold no names to compare.
    ASSERT_EQ(o.code, 0) << o.error.toStdString();
    // The extra parentheses keep the commas of the braced list from being taken as further macro
    // arguments. Spelling counts too: li_count stays in lower case and the brackets are gone.
    EXPECT_EQ(Fixture::columns(o), (QStringList{"li_count", "Name", "Code", "SelfID", "Long Name"}));
}

// SQLite by default refuses a compound SELECT of more than 500 terms, which T-SQL texts may
// exceed. The test covers a long query, a long INSERT … SELECT and a compound that mixes UNION
// with UNION ALL, where terms cannot be regrouped freely.
TEST(Corpus, CompoundBeyondSqliteTermLimit)
{
    Fixture f;
    // Both texts grow in the same loop: sel only reads, while ins has a target and column list
    // before its first term.
    QString sel, ins = QStringLiteral("INSERT INTO [AAAAAEO] ([SelfID],[LongName]) ");
    // 1200 terms are more than twice the default limit, so cutting the text into two halves would
    // still leave each half too long.
    for (int i = 1; i <= 1200; ++i) {
        // Only the first term names the column, as a compound takes its names from there. For i =
        // 3 this appends UNION ALL SELECT 3.
        sel += (i > 1 ? QStringLiteral(" UNION ALL SELECT %1").arg(i) : QStringLiteral("SELECT 1 AS n"));
        // The number makes each key distinct, k1 to k1200, as SelfID is the primary key and a
        // repeated one would fail. The terms are on lines of their own here and on a single line
        // in sel.
        ins += (i > 1 ? QStringLiteral("\nUNION ALL SELECT 'k%1','n'").arg(i) : QStringLiteral("SELECT 'k1','n'"));
    }
    const tsql::Outcome a = f.run(sel);
    ASSERT_EQ(a.code, 0) << a.error.toStdString();
    // UNION ALL drops nothing, so each term must give its row; a lower count would mean that part
    // of the compound was lost.
    EXPECT_EQ(a.rowCount, 1200);
    const tsql::Outcome b = f.run(ins);
    // The INSERT ends with code 0 although it gives no rows; the table above expects -1 only for a
    // query that finds none.
    ASSERT_EQ(b.code, 0) << b.error.toStdString();
    // The fixture's own keys start with 0, so the pattern counts the new rows alone.
    EXPECT_EQ(f.query(QStringLiteral("SELECT COUNT(*) FROM AAAAAEO WHERE SelfID LIKE 'k%'")), QStringLiteral("1200"));
    // a mixed compound keeps its left-to-right meaning
    QString mixed = QStringLiteral("SELECT 1");
    // Even steps append UNION ALL SELECT 2 and odd ones UNION SELECT 1. From the row 1, step 0
    // gives 1, 2; step 1 adds a 1 and removes duplicates, giving 1, 2 again; step 2 gives 1, 2, 2
    // and step 3 brings it back. Step 599 is odd, so the loop ends on a UNION with two rows left.
    for (int i = 0; i < 600; ++i)
        mixed += (i % 2) ? QStringLiteral(" UNION SELECT 1") : QStringLiteral(" UNION ALL SELECT 2");
    // Comes after the last UNION, so this row is added without another removal of duplicates. The
    // whole has 1 + 600 + 1 = 602 terms, again beyond the limit.
    mixed += QStringLiteral(" UNION ALL SELECT 3");
    // Expects the rows 1, 2 and 3. Treating each operator as UNION ALL would count 602, and a
    // group of terms evaluated out of order could leave extra 2s. The compound stands inside FROM,
    // so a long one must work as a sub-query too.
    EXPECT_EQ(f.query(QStringLiteral("SELECT COUNT(*) FROM (") + mixed + QStringLiteral(") x")), QStringLiteral("3"));
}

// Registers two procedures, then calls them in the forms a text may use. One returns what it was
// given, which shows how arguments and context arrive; the other writes and may then fail, which
// shows what happens to its changes.
TEST(Corpus, ProceduresAreDispatchedThroughTheRegistry)
{
    // Registration takes no connection, so it can come before the fixture exists; the connection
    // is handed to the procedure on each call.
    tsql::registerProcedure(QStringLiteral("P_TestEcho"), [](sqlite3* db, const QVariantList& args, const tsql::Context& ctx) {
        sqlite3_stmt* st = nullptr;
        // The -1 tells SQLite to read the text up to its terminating zero. The numbered parameters
        // match the bind positions below, which start at 1, while args starts at 0.
        sqlite3_prepare_v2(db, "SELECT ?1 AS a, ?2 AS b, ?3 AS op", -1, &st, nullptr);
        // value gives an invalid QVariant when an argument is absent, where indexing past the end
        // would not be allowed.
        tarvo::bindValue(st, 1, args.value(0));
        tarvo::bindValue(st, 2, args.value(1));
        // Puts the caller's context into the row, so the test can see that it reached the
        // procedure.
        tarvo::bindValue(st, 3, ctx.operatorId);
        tsql::Outcome o;
        // Must come before the statement is finalized, as the rows are read from it; the row count
        // is filled in on the way.
        o.packet = tarvo::encodeRows(st, &o.rowCount);
        // Without this flag the fixture's rows function returns an empty string and does not look
        // at the packet.
        o.hasRows = true;
        // The procedure prepared the statement and so has to release it; one left open would keep
        // sqlite3_close from closing the connection.
        sqlite3_finalize(st);
        return o;
    });
    // Writes first and decides afterwards whether to fail, so that a refusal always has a change
    // to undo.
    tsql::registerProcedure(QStringLiteral("P_TestWrite"), [](sqlite3* db, const QVariantList& args, const tsql::Context&) {
        tsql::Outcome o;
        // Goes straight to SQLite, past the translator, so undoing it depends on what the layer
        // does around the call.
        sqlite3_exec(db, "INSERT INTO AAAAAEO (SelfID) VALUES ('proc')", nullptr, nullptr, nullptr);
        // Argument 1 turns the finished insert into a failure; with 0 the outcome is returned as
        // constructed, and its code is expected to be 0.
        if (args.value(0).toInt() == 1) {
            o.code = -2;
            o.error = QStringLiteral("refused");
        }
        return o;
    });
    Fixture f;
    tsql::Context ctx;
    // The operator travels with each call, not with the connection, so calls below that pass no
    // ctx run without it.
    ctx.operatorId = QStringLiteral("00007");
    EXPECT_EQ(f.query(QStringLiteral("EXEC P_TestEcho 'a', 2"), ctx), QStringLiteral("a|2|00007"));
    // The same call without EXEC, and with expressions as arguments: they are worked out first,
    // giving xy and 3.
    EXPECT_EQ(f.query(QStringLiteral("P_TestEcho 'x' + 'y', 1 + 2"), ctx), QStringLiteral("xy|3|00007"));
    // The name is found in spite of its lower case and the dbo prefix. A registration holds no
    // parameter names, so @A and @B are in effect passed in the order written.
    EXPECT_EQ(f.query(QStringLiteral("Exec dbo.p_testecho @A = N'b', @B = 5"), ctx), QStringLiteral("b|5|00007"));
    // The insert has been made by the time the procedure answers -2.
    const tsql::Outcome bad = f.run(QStringLiteral("EXEC P_TestWrite 1"));
    EXPECT_EQ(bad.code, -2);
    // The procedure's own message must reach the caller unchanged, hence the comparison for
    // equality.
    EXPECT_EQ(bad.error, QStringLiteral("refused"));
    // No row 'proc' remains, although the procedure itself rolled nothing back.
    EXPECT_EQ(f.query(QStringLiteral("SELECT COUNT(*) FROM AAAAAEO WHERE SelfID = 'proc'")), QStringLiteral("0"));
    EXPECT_EQ(f.run(QStringLiteral("EXEC P_TestWrite 0")).code, 0);
    // The counterpart of the refused call: the same insert stays when the procedure succeeds, so
    // the 0 above came from undoing it and not from an insert that never worked.
    EXPECT_EQ(f.query(QStringLiteral("SELECT COUNT(*) FROM AAAAAEO WHERE SelfID = 'proc'")), QStringLiteral("1"));
    // A name that is not registered must give an error that mentions it, not pass as a statement
    // without effect.
    const tsql::Outcome unknown = f.run(QStringLiteral("EXEC P_NoSuchProcedure 'a'"));
    EXPECT_EQ(unknown.code, -2);
    EXPECT_TRUE(unknown.error.contains(QLatin1String("P_NoSuchProcedure"))) << unknown.error.toStdString();
}

// Unlike the fixture's table functions, this one uses its arguments and reads the operator from
// the context.
TEST(Corpus, TableFunctionsCanBeRegistered)
{
    // $1 stands for the first argument and $2 for the second, and they may appear anywhere in the
    // body: here one is a result column and the other a condition. The list at the end names the
    // table that the body reads.
    tsql::registerTableFunction(QStringLiteral("TST_FN"), QStringLiteral("SELECT SelfID, $1 AS arg, tsql_operator() AS op FROM AAAAAEO WHERE SelfID = $2"),
                                {QStringLiteral("AAAAAEO")});
    // Opened after the registration, so the function is expected to work on a connection that did
    // not exist then.
    Fixture f;
    tsql::Context ctx;
    ctx.operatorId = QStringLiteral("00009");
    // 'a' comes back as the column arg, '002' selects the row, and tsql_operator() gives the
    // operator set in ctx, hence 002|a|00009.
    EXPECT_EQ(f.query(QStringLiteral("SELECT * FROM TST_FN('a', '002')"), ctx), QStringLiteral("002|a|00009"));
    // With one argument nothing fills $2, and the call must fail instead of giving no rows. Only
    // the prefix that query puts before an error is compared, so the wording of the message stays
    // free.
    EXPECT_TRUE(f.query(QStringLiteral("SELECT * FROM TST_FN('a')")).startsWith(QLatin1String("ERROR:")));
}

} // namespace
