// The sheet import without a server: the client, staff and ware fixtures (each as .xls and
// .xlsx) map to the save calls' values as the import defines them (unit type and price column
// words, the exact "离职", costing and commission words carried from the row before, line breaks
// removed from ware names, the maker's code, near-expiry days sent again in place 27); a sheet
// without its name column is refused whole; a row whose parent code is unknown is refused before
// anything is sent; every refused row is listed with the count stored; a ware row whose second
// call fails is rolled back whole.
#include "Dispatch.h"
#include "uBasicInfoImport.h"
#include <gtest/gtest.h>

using namespace basicinfo;

namespace {

QString fixture(const QString& name)
{
    return QString::fromLocal8Bit(qgetenv("MERX_SOURCE_DIR")) + QStringLiteral("/testkit/fixtures/sheets/") + name;
}

TImportEnv env()
{
    TImportEnv e;
    e.OperatorID = QStringLiteral("00000");
    e.CompanyID = QStringLiteral("00001");
    e.EditionCode = QStringLiteral("MV");
    e.ParentID = QStringLiteral("00003");
    e.IdByLongName = [](const QString& t, const QString& n) { return t + QLatin1Char(':') + n; };
    e.IdByCodeName = [](const QString&, const QString& c) { return c == QLatin1String("NOPE") ? QString() : QStringLiteral("00009"); };
    return e;
}

TSheet read(const QString& name)
{
    TSheet s;
    QString err;
    EXPECT_TRUE(ReadSheet(fixture(name), QStringLiteral("Sheet1"), s, err)) << err.toStdString();
    return s;
}

class ImportFormats : public ::testing::TestWithParam<const char*>
{
protected:
    QString ext() const { return QLatin1String(GetParam()); }
};

} // namespace

TEST_P(ImportFormats, ClientsMapToSaveClient)
{
    const TSheet s = read(QStringLiteral("clients.") + ext());
    ASSERT_EQ(CheckImportSheet(QLatin1Char('B'), s, QStringLiteral("货位")), QString());
    const auto rows = BuildImportRows(QLatin1Char('B'), s, env());
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(rows[0].Calls.size(), 1u);
    const QVariantList& a = rows[0].Calls[0].Args;
    EXPECT_EQ(rows[0].Calls[0].Disp, disp::SaveClient);
    EXPECT_EQ(a.size(), 44);
    EXPECT_EQ(a[4].toString(), QStringLiteral("00003"));
    EXPECT_EQ(a[5].toString(), QStringLiteral("AAAAABY"));
    EXPECT_EQ(a[6].toString(), QStringLiteral("华东机电"));
    EXPECT_EQ(a[9].toString(), QStringLiteral("13800138000"));
    EXPECT_EQ(a[24].toString(), QStringLiteral("HDJD"));
    EXPECT_EQ(a[25].toInt(), 1);
    EXPECT_EQ(a[27].toString(), QString());   // no area cell: no lookup
    EXPECT_EQ(a[35].toInt(), 1);
    EXPECT_EQ(a[43].toString(), QStringLiteral("机电批发"));
    // A parent code that matches nothing: refused before anything is sent.
    EXPECT_TRUE(rows[1].Calls.empty());
    EXPECT_TRUE(rows[1].Refused.contains(QStringLiteral("NOPE"))) << rows[1].Refused.toStdString();
    EXPECT_EQ(rows[2].Calls[0].Args[25].toInt(), 0);   // "其它"
    EXPECT_EQ(rows[2].Calls[0].Args[35].toInt(), 0);   // "零售价" without the blanks
}

TEST_P(ImportFormats, StaffMapToSavePerson)
{
    const auto rows = BuildImportRows(QLatin1Char('E'), read(QStringLiteral("staff.") + ext()), env());
    ASSERT_EQ(rows.size(), 2u);
    const QVariantList& a = rows[0].Calls[0].Args;
    EXPECT_EQ(a.size(), 41);
    EXPECT_EQ(a[13].toString(), QStringLiteral("1990-05-06"));
    EXPECT_DOUBLE_EQ(a[23].toDouble(), 3000);
    EXPECT_TRUE(a[25].toBool());
    EXPECT_FALSE(a[22].isValid());
    const QVariantList& b = rows[1].Calls[0].Args;
    EXPECT_DOUBLE_EQ(b[23].toDouble(), 0);   // "abc"
    EXPECT_FALSE(b[25].toBool());            // "是" is not "离职"
}

TEST_P(ImportFormats, WaresMapToThreeCalls)
{
    const auto rows = BuildImportRows(QLatin1Char('P'), read(QStringLiteral("wares.") + ext()), env());
    ASSERT_EQ(rows.size(), 3u);
    const auto& w = rows[0].Calls;
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0].Disp, disp::SaveWare);
    EXPECT_EQ(w[0].Args.size(), 41);
    EXPECT_EQ(w[1].Args.size(), 63);
    EXPECT_EQ(w[2].Args.size(), 40);
    EXPECT_EQ(w[0].Args[6].toString(), QStringLiteral("钢笔黑色"));
    EXPECT_EQ(w[0].Args[20].toInt(), 365);
    EXPECT_EQ(w[0].Args[21].toInt(), 30);
    EXPECT_EQ(w[0].Args[22].toInt(), 1);
    EXPECT_EQ(w[0].Args[25].toString(), QStringLiteral("6971234500011"));
    EXPECT_DOUBLE_EQ(w[1].Args[4].toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(w[1].Args[20].toDouble(), 5);   // 定额: the amount
    EXPECT_EQ(w[2].Args[3].toString(), QStringLiteral("OEM-1"));
    EXPECT_DOUBLE_EQ(w[2].Args[12].toDouble(), 0.9);
    EXPECT_EQ(w[2].Args[17].toInt(), 1);   // no "是否积分" column: earns points
    EXPECT_EQ(w[2].Args[20].toInt(), 1);
    EXPECT_EQ(w[2].Args[26].toInt(), 30);  // near-expiry days again
    // Row 2: an unknown costing word keeps the row before's; 定率 takes the rate.
    EXPECT_EQ(rows[1].Calls[0].Args[22].toInt(), 1);
    EXPECT_DOUBLE_EQ(rows[1].Calls[1].Args[20].toDouble(), 0.1);
    EXPECT_EQ(rows[2].Calls[0].Args[22].toInt(), 3);
    EXPECT_DOUBLE_EQ(rows[2].Calls[1].Args[20].toDouble(), 0);
}

INSTANTIATE_TEST_SUITE_P(Both, ImportFormats, ::testing::Values("xls", "xlsx"));

TEST(Import, SheetWithoutNameColumnIsRefusedWhole)
{
    TSheet s;
    s.Captions = {QStringLiteral("名称")};
    s.Rows = {{QStringLiteral("甲")}};
    EXPECT_TRUE(CheckImportSheet(QLatin1Char('B'), s, QString()).contains(QStringLiteral("单位全名")));
    EXPECT_FALSE(CheckImportSheet(QLatin1Char('K'), s, QString()).isEmpty());
}

TEST(Import, RefusedRowsListedAndWareRowsWholeOrNothing)
{
    const auto rows = BuildImportRows(QLatin1Char('P'), read(QStringLiteral("wares.xlsx")), env());
    // The server: the third ware's barcode repeats the first's; the second ware's prices fail.
    int groupsOpen = 0, commits = 0, rollbacks = 0;
    QStringList stored;
    QStringList pending;
    TImportServer server;
    server.BeginGroup = [&] {
        ++groupsOpen;
        pending.clear();
        return true;
    };
    server.EndGroup = [&](bool commit) {
        --groupsOpen;
        if (commit) {
            ++commits;
            stored += pending;
        } else
            ++rollbacks;
        return true;
    };
    server.Call = [&](const TImportCall& c, QString& id) {
        EXPECT_EQ(groupsOpen, 1);
        if (c.Disp == disp::SaveWare) {
            if (c.Args[25].toString() == QLatin1String("6971234500011") && stored.contains(QStringLiteral("6971234500011")))
                return -5;
            pending.append(c.Args[25].toString());
            id = QStringLiteral("0000%1").arg(pending.size());
            return 0;
        }
        EXPECT_FALSE(c.Args[2].toString().isEmpty());
        return c.Disp == disp::SaveWareExtra && pending.contains(QStringLiteral("6971234500028")) ? -1 : 0;
    };
    const TImportOutcome out = RunImport(rows, server);
    EXPECT_EQ(out.Stored, 1);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(rollbacks, 2);
    ASSERT_EQ(out.Refused.size(), 2);
    EXPECT_TRUE(out.Refused[0].contains(QStringLiteral("第3行"))) << out.Refused[0].toStdString();
    EXPECT_TRUE(out.Refused[1].contains(QStringLiteral("商品条码相同"))) << out.Refused[1].toStdString();
    EXPECT_TRUE(out.Report().contains(QStringLiteral("成功导入1条记录")));
}
