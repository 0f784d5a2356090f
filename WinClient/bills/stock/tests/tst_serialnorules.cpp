// The serial-number lists and the supervision documents without a display: what each list asks
// the server, the grid's row count, the delete rule's years, the bill codes by type, retail flag
// and direction, how ticked rows become documents (grouped by bill and direction), the
// document's text against golden files, the upload parameter's escapes and the platform's answers.
#include "uSerialNoRules.h"
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace serialno;

namespace {

// Hands back the stored bytes as they are: without text mode, line endings and any byte order mark
// take part in the comparison. A file that can't be opened records a failure and yields an empty
// array, so the test goes on.
QByteArray golden(const char* name)
{
    // With MERX_SOURCE_DIR unset the path starts at /WinClient, so the open below normally fails
    // and reports the file's name.
    QFile f(qEnvironmentVariable("MERX_SOURCE_DIR") + QStringLiteral("/WinClient/bills/stock/tests/golden/") + QLatin1String(name));
    // EXPECT, because gtest's ASSERT macros return without a value and would not compile in a
    // function that returns QByteArray.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// Date, actor and corporation follow from whether the bill is 100, so rows of one bill agree on
// them as rows of a real document would. Bills other than 100 share the second set.
TSuperviseRow row(const char* id, qint64 bill, int type, const char* number, const char* status, const QString& code, int retail = 0)
{
    TSuperviseRow r;
    r.ID = QLatin1String(id);
    r.BillID = bill;
    r.BillType = type;
    r.IsRetailBill = retail;
    r.Number = QLatin1String(number);
    // The direction is a Chinese literal and has to be decoded as UTF-8. Read as Latin-1, each
    // byte would become a character and the text would no longer equal 入库 or 出库.
    r.Status = QString::fromUtf8(status);
    r.Code = code;
    r.Date = bill == 100 ? QStringLiteral("2024-03-01") : QStringLiteral("2024-03-05");
    r.Actor = bill == 100 ? QStringLiteral("张三") : QStringLiteral("李四");
    r.CorpID = bill == 100 ? QStringLiteral("D-1") : QStringLiteral("D-2");
    return r;
}

// Holds the characters that XML reserves (ampersand, angle brackets, both quotes) beside plain
// ones. As the third code of bill 100 it puts the document's escaping under the golden comparison.
const QString kOdd = QStringLiteral("X50%_'Q&<>\"");

} // namespace

// Every condition is filled in, so one that a list should leave out shows up as a non-empty
// argument instead of passing unnoticed.
TEST(SerialNoRules, WhatEachListAsksTheServer)
{
    TConditionInfo c;
    c.StockID = QStringLiteral("K1");
    c.WareID = QStringLiteral("W1");
    c.ClientID = QStringLiteral("C1");
    c.StaffID = QStringLiteral("E1");
    c.SerialNo = QStringLiteral("SN");
    c.StartDate = QStringLiteral("2024-03-01");
    c.EndDate = QStringLiteral("2024-03-31");
    c.WithIn = 1;
    c.WithOut = 1;
    c.WithOpening = 1;
    c.WithRed = 1;
    const QString op = QStringLiteral("00001"), co = QStringLiteral("00002");
    const QString e;
    struct Case
    {
        const char* name;
        QVariantList got, expect;
    };
    // Proves that the four flags are really read from the condition: with ones alone, constants in
    // the argument list would pass too.
    TConditionInfo cleared = c;
    cleared.WithIn = cleared.WithOut = cleared.WithOpening = cleared.WithRed = 0;
    // The quote in the serial number must arrive unchanged as argument 8, and the trailing 2
    // becomes argument 11.
    TWareSerialCondition w{QStringLiteral("S'1"), QStringLiteral("C1"), QStringLiteral("K1"), QStringLiteral("E1"), 2};
    // The list kind is argument 3 and decides what the later places mean. Opening and red are 12
    // and 13, in and out 14 and 15, for lists 2 and 5; for one bill, 11 and 12 carry its type and
    // ID instead (136 and 77). The upload state 2 is passed to lists 1 and 2 as well, yet just
    // list 5 sends it on as argument 16.
    const QList<Case> cases{
        {"status: store and ware only", ListQueryArgs(1, c, op, co, 2), {op, co, 1, QStringLiteral("K1"), QStringLiteral("W1"), e, e, e, e, e, 0, 0, 0, 0, 0, 0}},
        {"tracking: every condition and the four flags",
         ListQueryArgs(2, c, op, co, 2),
         {op, co, 2, QStringLiteral("K1"), QStringLiteral("W1"), QStringLiteral("C1"), QStringLiteral("E1"), QStringLiteral("SN"),
          QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"), -1, 1, 1, 1, 1, 0}},
        {"tracking with the four flags cleared sends 0",
         ListQueryArgs(2, cleared, op, co, 0),
         {op, co, 2, QStringLiteral("K1"), QStringLiteral("W1"), QStringLiteral("C1"), QStringLiteral("E1"), QStringLiteral("SN"),
          QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"), -1, 0, 0, 0, 0, 0}},
        {"supervision: no opening, no red, the upload state",
         ListQueryArgs(5, c, op, co, 2),
         {op, co, 5, QStringLiteral("K1"), QStringLiteral("W1"), QStringLiteral("C1"), QStringLiteral("E1"), QStringLiteral("SN"),
          QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"), -1, 0, 0, 1, 1, 2}},
        {"ware serial query: no ware, no dates, the flow kind",
         WareFlowQueryArgs(w, op, co),
         {op, co, 3, QStringLiteral("K1"), e, QStringLiteral("C1"), QStringLiteral("E1"), QStringLiteral("S'1"), e, e, 2, 0, 0, 0, 0, 0}},
        {"one bill", BillCodesQueryArgs(op, co, 136, 77), {op, co, 6, e, e, e, e, e, e, e, 136, qint64(77), 0, 0, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Stops here on a wrong length, since the loop below indexes all 16 places.
        ASSERT_EQ(k.got.size(), 16);
        // Compares as text, so an int and a qint64 of the same value match, and a null string
        // matches an empty one.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(k.got[i].toString(), k.expect[i].toString()) << "argument " << i + 1;
    }
}

TEST(SerialNoRules, GridRowsAndMovementTexts)
{
    // Two more than the data rows, but at least 28: 26 rows still give 28, 27 give 29.
    for (const auto& [rows, grid] : QList<std::pair<int, int>>{{0, 28}, {5, 28}, {26, 28}, {27, 29}, {40, 42}})
        EXPECT_EQ(GridRowsFor(rows), grid) << rows;
    for (const auto& [tag, text] : QList<std::pair<int, QString>>{{2, QStringLiteral("入库")}, {3, QStringLiteral("出库")},
                                                                   {0, QStringLiteral("其它")}, {4, QStringLiteral("其它")}})
        EXPECT_EQ(MovementText(tag), text) << tag;
    EXPECT_EQ(ListColumns(2).size(), 13);
    EXPECT_EQ(ListColumns(5).size(), 16);
    // The tracking list's 13 columns end at index 12, so index 13 is the first place that the
    // supervision list adds.
    EXPECT_EQ(ListColumns(5)[13], QStringLiteral("电子监管码"));
    EXPECT_EQ(WareSerialColumns()[8], QStringLiteral("出入库"));
}

// The current year is an argument, which keeps the result independent of the clock. The boundary
// lies between 2025-12-31 and 2026-01-01; a blank date counts as deletable, spaces around a date
// are ignored, and a future year is refused.
TEST(SerialNoRules, OnlyMovementsOfEarlierYearsMayBeDeleted)
{
    const QList<std::pair<QString, bool>> cases{
        {QStringLiteral("2025-12-31"), true},  {QStringLiteral("2026-01-01"), false}, {QStringLiteral("2026-12-19"), false},
        {QString(), true},                     {QStringLiteral("   "), true},          {QStringLiteral(" 2025-06-01 "), true},
        {QStringLiteral("2027-01-01"), false},
    };
    for (const auto& [date, may] : cases)
        EXPECT_EQ(MayDeleteTrackRow(date, 2026), may) << date.toStdString();
}

// The middle argument is the company being shown, empty for all companies. An ordinary operator is
// refused there even though own rows may be among those listed.
TEST(SerialNoRules, OnlyTheAdministratorDeletesAnotherCompanysRows)
{
    const QString own = QStringLiteral("00001"), other = QStringLiteral("00002"), all;
    EXPECT_TRUE(MayChangeCompanyRows(QStringLiteral("00000"), all, own));
    EXPECT_TRUE(MayChangeCompanyRows(QStringLiteral("00000"), other, own));
    EXPECT_TRUE(MayChangeCompanyRows(QStringLiteral("00003"), own, own));
    EXPECT_FALSE(MayChangeCompanyRows(QStringLiteral("00003"), all, own)) << "全部公司";
    EXPECT_FALSE(MayChangeCompanyRows(QStringLiteral("00003"), other, own));
}

TEST(SerialNoRules, BillCodesByTypeRetailFlagAndDirection)
{
    const QString in = QStringLiteral("入库"), out = QStringLiteral("出库");
    struct Case
    {
        int type, retail;
        QString status, code;
    };
    // Retail changes the code of the same type and direction: 115 out is 209, or 321 when retail.
    // For 135 and 136 the direction decides. A type, direction or retail combination without a
    // code gives an empty string.
    const QList<Case> cases{
        {115, 1, out, QStringLiteral("321")}, {116, 1, in, QStringLiteral("322")}, {112, 0, in, QStringLiteral("102")},
        {113, 0, out, QStringLiteral("103")}, {115, 0, out, QStringLiteral("209")}, {116, 0, in, QStringLiteral("210")},
        {136, 0, in, QStringLiteral("104")},  {136, 0, out, QStringLiteral("203")}, {135, 0, in, QStringLiteral("101")},
        {135, 0, out, QStringLiteral("208")}, {141, 0, out, QStringLiteral("323")}, {164, 0, out, QString()},
        {136, 0, QStringLiteral("其它"), QString()}, {117, 1, out, QString()},
    };
    for (const Case& k : cases)
        EXPECT_EQ(SuperviseBillCode(k.type, k.retail, k.status), k.code) << k.type << " " << k.retail << " " << k.status.toStdString();
    // Retail replaces the given type name for 115 and 116; a non-retail bill keeps the name passed
    // in.
    EXPECT_EQ(SuperviseTypeText(1, 115, QStringLiteral("销售出库单")), QStringLiteral("零售(POS)单"));
    EXPECT_EQ(SuperviseTypeText(1, 116, QStringLiteral("销售退货单")), QStringLiteral("零售退货单"));
    EXPECT_EQ(SuperviseTypeText(0, 136, QStringLiteral("调拨单")), QStringLiteral("调拨单"));
}

TEST(SerialNoRules, TickedRowsMakeOneEventPerBillAndDirection)
{
    // a1 is used in both bills, so a grouping that merged or dropped rows by code would fail.
    const QString a1 = QStringLiteral("81234567890123456701"), a2 = QStringLiteral("81234567890123456702"),
                  b3 = QStringLiteral("81234567890123456703");
    // Three rows of bill A, then two of B: two events, two files, one list document.
    const QList<TSuperviseRow> rows{row("1", 100, 112, "JH-0001", "入库", a1), row("2", 100, 112, "JH-0001", "入库", a2),
                                    row("3", 100, 112, "JH-0001", "入库", kOdd), row("4", 200, 115, "XS-0002", "出库", a1),
                                    row("5", 200, 115, "XS-0002", "出库", b3)};
    const QList<TSuperviseEvent> events = GroupSuperviseRows(rows);
    ASSERT_EQ(events.size(), 2);
    // The row IDs stay with their event in ticked order, which links a document back to the rows
    // it came from.
    EXPECT_EQ(events[0].RowIDs, QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(SuperviseXml({events[0]}).toUtf8(), golden("supervise-bill-a.xml"));
    EXPECT_EQ(SuperviseXml({events[1]}).toUtf8(), golden("supervise-bill-b.xml"));
    // The same function writes one event or several; the list document is not a joining of the two
    // single files.
    EXPECT_EQ(SuperviseXml(events).toUtf8(), golden("supervise-list.xml"));
    // The folder's trailing slash is not doubled; a folder given without one, as in the file name
    // test below, gets it added.
    EXPECT_EQ(SuperviseFileName(QStringLiteral("/tmp/out/"), events[0]), QStringLiteral("/tmp/out/102_JH-0001.xml"));

    // A bill met again after another joins its first event; a transfer's out and in are two.
    const QList<TSuperviseEvent> mixed = GroupSuperviseRows({row("1", 100, 112, "JH-0001", "入库", a1), row("4", 200, 115, "XS-0002", "出库", b3),
                                                             row("2", 100, 112, "JH-0001", "入库", a2), row("7", 300, 136, "DB-3", "出库", a1),
                                                             row("8", 300, 136, "DB-3", "入库", a1)});
    // Five rows make four events in the order first met: bill 100 takes rows 1 and 4 apart, bill
    // 200 one, bill 300 one for out and one for in.
    ASSERT_EQ(mixed.size(), 4);
    EXPECT_EQ(mixed[0].Codes, QStringList({a1, a2}));
    EXPECT_EQ(mixed[2].Name, QStringLiteral("203"));
    EXPECT_EQ(mixed[3].Name, QStringLiteral("104"));
    // A retail return carries its own code.
    EXPECT_EQ(GroupSuperviseRows({row("9", 400, 116, "LS-4", "入库", a1, 1)})[0].Name, QStringLiteral("322"));
}

TEST(SerialNoRules, AFileNameStaysInItsFolder)
{
    TSuperviseEvent e;
    e.Name = QStringLiteral("102");
    // Separators and reserved characters each become one underscore, while dots and Chinese
    // letters stay. Without a slash left, the leading dots in the first number cannot climb out of
    // the folder.
    for (const auto& [number, file] : QList<std::pair<QString, QString>>{
             {QStringLiteral("../../etc/x"), QStringLiteral("/f/102_.._.._etc_x.xml")},
             {QStringLiteral("a\\b:c*?\"<>|"), QStringLiteral("/f/102_a_b_c______.xml")},
             {QStringLiteral("进货-1"), QStringLiteral("/f/102_进货-1.xml")}}) {
        e.Number = number;
        EXPECT_EQ(SuperviseFileName(QStringLiteral("/f"), e), file) << number.toStdString();
    }
}

TEST(SerialNoRules, TheUploadParameterIsAsciiAndReadsBackAsTheDocument)
{
    const QString xml = QStringLiteral("<a b=\"张三\">\r\n\t\\x/ 😀\u0001</a>");
    const QByteArray p = SuperviseUploadParam(xml);
    EXPECT_EQ(p, QByteArray("{\"fileContent\":\"<a b=\\\"\\u5f20\\u4e09\\\">\\r\\n\\t\\\\x/ \\ud83d\\ude00\\u0001</a>\"}"));
    // The cast matters where char is signed: a byte above 0x7F would be negative and pass the
    // comparison.
    for (const char ch : p)
        EXPECT_LT(static_cast<unsigned char>(ch), 0x80);
    // Reads the text back with Qt's own parser, so the escapes are checked as JSON and not just
    // against the expected bytes.
    EXPECT_EQ(QJsonDocument::fromJson(p).object().value(QStringLiteral("fileContent")).toString(), xml);
}

TEST(SerialNoRules, ThePlatformsAnswers)
{
    struct Case
    {
        const char* name;
        bool callOk;
        QString answer;
        bool accepted;
        QString message;
    };
    // Acceptance takes a successful call and a retCode of 100, as number or text. A refusal shows
    // the platform's own words. For a failed call the leading 失败: is replaced by 上传失败：, so the
    // word does not appear twice; an empty answer gets a fixed text, and one that isn't JSON is
    // quoted whole.
    const QList<Case> cases{
        {"accepted", true, QStringLiteral("{\"retCode\":100,\"retMessage\":\"ok\"}"), true, QString()},
        {"accepted as text", true, QStringLiteral("{\"retCode\":\"100\"}"), true, QString()},
        {"refused with its text", true, QStringLiteral("{\"retCode\":101,\"retMessage\":\"单据重复\"}"), false, QStringLiteral("单据重复")},
        {"the library failed", false, QStringLiteral("失败:连接监管平台超时"), false, QStringLiteral("上传失败：连接监管平台超时")},
        {"the library said nothing", false, QString(), false, QStringLiteral("上传失败：监管客户端没有回答")},
        {"no JSON", true, QStringLiteral("<html>"), false, QStringLiteral("上传失败：<html>")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const TSuperviseAnswer a = ReadSuperviseAnswer(k.callOk, k.answer);
        EXPECT_EQ(a.Accepted, k.accepted);
        EXPECT_EQ(a.Message, k.message);
    }
}
