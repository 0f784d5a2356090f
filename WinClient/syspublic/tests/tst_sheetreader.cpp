// The sheet reader: the same workbook written as .xls and as .xlsx reads to the same texts
// (numbers without exponent or ".0", dates as YYYY-MM-DD, blank rows left out, the named sheet
// found among others); a missing sheet, a truncated file and a file that is no workbook each
// give a clear message and no rows.
#include "uSheetReader.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString fixture(const QString& name)
{
    return QString::fromLocal8Bit(qgetenv("MERX_SOURCE_DIR")) + QStringLiteral("/testkit/fixtures/sheets/") + name;
}

class SheetFormats : public ::testing::TestWithParam<const char*>
{
};

} // namespace

TEST_P(SheetFormats, ReadsCellsAsShownText)
{
    TSheet s;
    QString err;
    ASSERT_TRUE(ReadSheet(fixture(QStringLiteral("sheet.") + QLatin1String(GetParam())), QStringLiteral("Sheet1"), s, err))
        << err.toStdString();
    EXPECT_EQ(s.Captions, (QStringList{"名称", "数量", "价格", "电话", "日期", "小数", "空列"}));
    ASSERT_EQ(s.Rows.size(), 2u);
    EXPECT_EQ(s.Rows[0], (QStringList{"螺丝（M3）", "3", "12.5", "13800138000", "2024-03-05", "0.1", ""}));
    EXPECT_EQ(s.Rows[1], (QStringList{"第二行\n换行", "100000000000000000000", "-2", "1234567.891", "1999-12-31", "3", ""}));
    EXPECT_EQ(s.RowNumbers, (std::vector<int>{2, 4})) << "the blank row 3 is no record, and the rows keep their numbers";
    EXPECT_EQ(s.Cell(1, QStringLiteral("日期")), QStringLiteral("1999-12-31"));
    EXPECT_EQ(s.Cell(1, QStringLiteral("没有")), QString());
}

TEST_P(SheetFormats, RefusesMissingSheetAndDamagedFile)
{
    const QString ext = QLatin1String(GetParam());
    TSheet s;
    QString err;
    EXPECT_FALSE(ReadSheet(fixture(QStringLiteral("nosheet.") + ext), QStringLiteral("Sheet1"), s, err));
    EXPECT_TRUE(err.contains(QStringLiteral("Sheet1"))) << err.toStdString();
    EXPECT_TRUE(s.Rows.empty());

    QTemporaryDir dir;
    QFile in(fixture(QStringLiteral("sheet.") + ext));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray all = in.readAll();
    for (const qsizetype keep : {qsizetype(8), all.size() / 2, all.size() - 40}) {
        const QString cut = dir.filePath(QStringLiteral("cut.") + ext);
        QFile out(cut);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(all.left(keep));
        out.close();
        err.clear();
        EXPECT_FALSE(ReadSheet(cut, QStringLiteral("Sheet1"), s, err)) << keep;
        EXPECT_FALSE(err.isEmpty());
        EXPECT_TRUE(s.Rows.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Both, SheetFormats, ::testing::Values("xls", "xlsx"));

TEST(SheetReader, ForeignAndMissingFiles)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("a.xls"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("名称,数量\n甲,1\n");
    f.close();
    TSheet s;
    QString err;
    EXPECT_FALSE(ReadSheet(text, QStringLiteral("Sheet1"), s, err));
    EXPECT_TRUE(err.contains(QStringLiteral("不是Excel工作簿"))) << err.toStdString();
    EXPECT_FALSE(ReadSheet(dir.filePath(QStringLiteral("none.xlsx")), QStringLiteral("Sheet1"), s, err));
    EXPECT_TRUE(err.contains(QStringLiteral("无法打开"))) << err.toStdString();
}

TEST(SheetReader, NumberTexts)
{
    EXPECT_EQ(SheetNumberText(1.0), QStringLiteral("1"));
    EXPECT_EQ(SheetNumberText(0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(SheetNumberText(1e-7), QStringLiteral("0.0000001"));
    EXPECT_EQ(SheetNumberText(-0.0), QStringLiteral("0"));
    // Whole numbers and few-decimal figures are written without the general formatting: the same
    // texts, signs and all.
    const struct { double value; const char* text; } cases[] = {
        {-7, "-7"}, {123456789012345.0, "123456789012345"}, {1.5, "1.5"}, {-2.25, "-2.25"}, {0.000001, "0.000001"},
        {123456.789, "123456.789"}, {2.675, "2.675"}, {999999999.999999, "999999999.999999"}, {0.1 * 3, "0.3"},
        {1e15 + 2, "1000000000000000"}, {1234567.1234567, "1234567.1234567"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SheetNumberText(c.value), QString::fromLatin1(c.text)) << c.text;
}
