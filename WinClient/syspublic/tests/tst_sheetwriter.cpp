// A grid exported into a named sheet of the user's workbook: the workbook's other sheets keep
// their cells, the named sheet is replaced (or added), the file is read back by an independent
// reader (python's xlrd); a file that is no workbook is left as it was, with a message.
#include "uGridExport.h"
#include "uSeams.h"
#include "uSheetWriter.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"
#include "uSysPublicInstall.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The path is built from the environment variable MERX_SOURCE_DIR, which must be set before the
// tests run.
QString fixture(const QString& name)
{
    return QString::fromLocal8Bit(qgetenv("MERX_SOURCE_DIR")) + QStringLiteral("/testkit/fixtures/sheets/") + name;
}

// Cells are addressed column first, then row. Captions belong to the columns, so the data begins
// in row 1.
std::unique_ptr<TStringExGridCore> salesGrid()
{
    auto g = std::make_unique<TStringExGridCore>();
    g->SetColCount(3);
    g->SetRowCount(3);
    const QStringList caps{"编号", "名称", "数量"};
    for (int c = 0; c < 3; ++c)
        g->GridCols()->Items(c)->SetCaption(caps[c]);
    // Only this column is typed as a quantity: its cells are read back as the numbers 2.5 and 7.0,
    // while the codes 0012 and 0013 stay text and keep their leading zeros.
    g->GridCols()->Items(2)->SetDataTypePro(dpQuantity);
    g->SetCells(0, 1, "0012");
    g->SetCells(1, 1, "螺丝");
    g->SetCells(2, 1, "2.5");
    g->SetCells(0, 2, "0013");
    g->SetCells(1, 2, "垫圈");
    g->SetCells(2, 2, "7");
    return g;
}

// Every sheet as xlrd reads it: {"names": [...], "sheets": {name: [[value, ...], ...]}}.
QJsonObject readBack(const QString& file)
{
    // json.dumps writes non-ASCII characters as escapes, so Chinese names pass through the pipe
    // whatever the locale.
    const char* script = R"PY(
import json, sys, xlrd
b = xlrd.open_workbook(sys.argv[1])
out = {'names': b.sheet_names(), 'sheets': {}}
for s in b.sheets():
    out['sheets'][s.name] = [[c.value for c in s.row(r)] for r in range(s.nrows)]
print(json.dumps(out))
)PY";
    QProcess p;
    p.start("/usr/bin/python3", {"-c", script, file});
    // The exit code and the output are complete only after the process has ended, so the wait
    // comes first.
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Row 0 is the caption row. The row must exist in the sheet, as the array is indexed directly.
QVariantList rowOf(const QJsonObject& book, const QString& sheet, int row)
{
    return book["sheets"].toObject()[sheet].toArray()[row].toArray().toVariantList();
}

// Stands in for the desktop while a test runs: it notes each file that would be opened and reports
// success. The hook captures this object, so the destructor clears it before the object is gone.
struct ShellStub
{
    QStringList opened;
    ShellStub()
    {
        ShellOpenProc = [this](const QString& t, const QStringList&) {
            opened << t;
            return true;
        };
    }
    ~ShellStub() { ShellOpenProc = nullptr; }
};

// The parameter is the file extension, used for both the fixture and its copy.
class IntoWorkbook : public ::testing::TestWithParam<const char*>
{
};

} // namespace

TEST_P(IntoWorkbook, ReplacesOrAddsTheNamedSheetAndKeepsTheOthers)
{
    InstallSysPublic();
    ShellStub shell;
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("报表.") + QLatin1String(GetParam()));
    // The export rewrites the workbook in place, so it works on a copy and the fixture stays as it
    // is for other tests.
    ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("sheet.") + QLatin1String(GetParam())), book));
    auto g = salesGrid();

    // An existing sheet is replaced where it stands.
    ASSERT_EQ(ExportToExcel(*g, book, QStringLiteral("Sheet1")), book);
    // The finished workbook is handed to the shell exactly once.
    EXPECT_EQ(shell.opened, QStringList{book});
    QJsonObject read = readBack(book);
    EXPECT_EQ(read["names"].toArray().toVariantList(), (QVariantList{"Other", "Sheet1"}));
    EXPECT_EQ(rowOf(read, "Other", 0), (QVariantList{"x"}));
    // xlrd returns numbers as floating point, so a whole 1 is compared as 1.0.
    EXPECT_EQ(rowOf(read, "Other", 1), (QVariantList{1.0}));
    // One caption row and two records. The fixture's Sheet1 had data down to row 4, so exactly 3
    // rows shows that nothing of the old sheet is left below the new one.
    ASSERT_EQ(read["sheets"].toObject()["Sheet1"].toArray().size(), 3);
    EXPECT_EQ(rowOf(read, "Sheet1", 0), (QVariantList{"编号", "名称", "数量"}));
    EXPECT_EQ(rowOf(read, "Sheet1", 1), (QVariantList{"0012", "螺丝", 2.5}));
    EXPECT_EQ(rowOf(read, "Sheet1", 2), (QVariantList{"0013", "垫圈", 7.0}));

    // A sheet the workbook lacks is added after the others; the replaced one stays as written.
    g->SetCells(2, 2, "9");
    ASSERT_EQ(ExportToExcel(*g, book, QStringLiteral("销售")), book);
    read = readBack(book);
    EXPECT_EQ(read["names"].toArray().toVariantList(), (QVariantList{"Other", "Sheet1", "销售"}));
    // The quantity was changed from 7 to 9 between the exports: 7.0 here and 9.0 in 销售 tell the
    // earlier sheet from the added one.
    EXPECT_EQ(rowOf(read, "Sheet1", 1), (QVariantList{"0012", "螺丝", 2.5}));
    EXPECT_EQ(rowOf(read, "Sheet1", 2), (QVariantList{"0013", "垫圈", 7.0}));
    EXPECT_EQ(rowOf(read, "销售", 2), (QVariantList{"0013", "垫圈", 9.0}));
    EXPECT_EQ(rowOf(read, "Other", 1), (QVariantList{1.0}));
}

INSTANTIATE_TEST_SUITE_P(Formats, IntoWorkbook, ::testing::Values("xls", "xlsx"));

// A failed export shows itself in four ways: an empty result, one message, no file opened and the
// bytes on disk unchanged.
TEST(IntoWorkbook, KeepsAFileThatIsNoWorkbookAndSaysSo)
{
    InstallSysPublic();
    ShellStub shell;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("notes.xls"));
    {
        // The inner block closes the file, so its text is on disk before the export reads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
    }
    auto g = salesGrid();
    seam::scriptModal(true);
    // The answer is queued before the export, because the message is asked and answered inside
    // that call.
    seam::queueAnswer("myok");
    EXPECT_TRUE(ExportToExcel(*g, file, QStringLiteral("销售")).isEmpty());
    const auto asked = seam::takeAsked();
    seam::scriptModal(false);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("不是Excel工作簿"))) << asked[0].text.toStdString();
    EXPECT_TRUE(shell.opened.isEmpty());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("not a workbook"));
}
