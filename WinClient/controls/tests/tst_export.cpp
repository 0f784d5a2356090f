// Grid exports: the rows taken (every filled row, blank runs between them included), the
// column letters, the .xlsx read back by an independent reader (python's zipfile and XML
// parser) with the same cells, the .docx table, the HTML lines, and the messages when
// nothing opens the file.
#include "PrintQt.h"
#include "TempHome.h"
#include "uGridExport.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Rows 0..5; Filled lists the filled data rows.
std::unique_ptr<TStringExGridCore> gridWith(const QList<int>& Filled, int Rows = 6)
{
    auto g = std::make_unique<TStringExGridCore>();
    g->SetColCount(3);
    g->SetRowCount(Rows);
    // The part before the bar is the shared upper caption. The exports are expected to print just
    // the part after it, such as 编号.
    const QStringList caps{"单位|编号", "单位|名称", "数量"};
    for (int c = 0; c < 3; ++c)
        g->GridCols()->Items(c)->SetCaption(caps[c]);
    // The quantity type is what makes the third column come back from the workbook as numbers,
    // while the codes stay text.
    g->GridCols()->Items(2)->SetDataTypePro(dpQuantity);
    // Row 1 becomes "001", "货品 1 & <b>" and 2.5, row 4 ends in 10. The leading zeros show whether
    // codes are kept as text, and the ampersand and brackets whether the XML and HTML writers
    // escape them.
    for (int r : Filled) {
        g->SetCells(0, r, QString("00%1").arg(r));
        g->SetCells(1, r, QString("货品 %1 & <b>").arg(r));
        g->SetCells(2, r, QString::number(r * 2.5));
    }
    return g;
}

// The sheet's cells as python reads them: rows of [text-or-number] in JSON.
QJsonArray readXlsx(const QString& file)
{
    // Python's own zip and XML modules do the reading, so a mistake in the writer cannot be hidden
    // by a matching one in a reader of ours. Inline strings come back as text and other cells as
    // floats; a cell with neither raises an error, which shows up as a nonzero exit code.
    const char* script = R"PY(
import json, sys, zipfile, xml.etree.ElementTree as ET
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
z = zipfile.ZipFile(sys.argv[1])
wb = ET.fromstring(z.read('xl/workbook.xml'))
assert wb.find('m:sheets/m:sheet', ns) is not None
sheet = ET.fromstring(z.read('xl/worksheets/sheet1.xml'))
rows = []
for row in sheet.find('m:sheetData', ns).findall('m:row', ns):
    cells = []
    for c in row.findall('m:c', ns):
        if c.get('t') == 'inlineStr':
            cells.append(''.join(t.text or '' for t in c.iter('{%s}t' % ns['m'])))
        else:
            cells.append(float(c.find('m:v', ns).text))
    rows.append(cells)
print(json.dumps(rows))
)PY";
    QProcess p;
    p.start("python3", {"-c", script, file});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

// Stands in for the system's file opener and records each file handed to it. It has to exist
// before an export runs, or the real opener would be called.
struct ShellStub
{
    QStringList opened;
    // Set to false, it plays a machine on which no program opens the file.
    bool ok = true;
    ShellStub()
    {
        ShellOpenProc = [this](const QString& t, const QStringList&) {
            opened << t;
            return ok;
        };
    }
    // The global hook captures this object, so it must be cleared before the object goes away.
    ~ShellStub() { ShellOpenProc = nullptr; }
};

} // namespace

TEST(GridExport, ColumnLetters)
{
    // The letters count from 1 and have no zero digit: 26 is Z, 27 starts again at AA, 53 is 2 *
    // 26 + 1 and so BA, and 702 is 26 * 26 + 26, the last two-letter name ZZ. The cases sit on
    // both sides of these steps.
    const std::pair<int, const char*> cases[] = {{1, "A"}, {3, "C"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"}};
    for (auto [n, letters] : cases)
        EXPECT_EQ(ExcelColumnLetters(n), letters) << n;
}

TEST(GridExport, EveryFilledRowIsExported)
{
    struct Case { QList<int> filled; int rows; };
    // The count includes caption row 0 and runs to the last filled row. With rows 1 and 2 filled
    // out of six it is 3, so the blank tail is dropped; with row 5 filled it is 6, and the gap
    // before it is kept.
    const Case cases[] = {
        {{1, 2}, 3},          // A1:C3
        {{1, 2, 4}, 5},       // rows 0..4
        {{1, 2, 5}, 6},       // a blank run before the last row: row 5 too
        {{}, 1},              // the header alone
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExportRowCount(*gridWith(c.filled)), c.rows);
}

TEST(GridExport, WorkbookReopensWithTheSameCells)
{
    ShellStub shell;
    // Rows 2 and 4 are gaps and row 6 is a blank tail, so six rows, 0 to 5, are expected in the
    // sheet.
    auto g = gridWith({1, 3, 5}, 7);
    // A line break inside a cell must survive, but it reads back as a single line feed: the
    // expected text below has no carriage return.
    g->SetCells(1, 3, "两行\r\n文字");
    // The name passed ends in .xls while the file made ends in .xlsx, so the returned name is the
    // one to read, compare and delete.
    const QString file = ExportToExcel(*g, "/nowhere/报表.xls", "销售");
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(file.endsWith(".xlsx"));
    ASSERT_EQ(shell.opened, QStringList{file});
    const QJsonArray rows = readXlsx(file);
    ASSERT_EQ(rows.size(), 6); // rows 0..5; row 6 is blank
    EXPECT_EQ(rows[0].toArray().toVariantList(), (QVariantList{"编号", "名称", "数量"}));
    EXPECT_EQ(rows[1].toArray().toVariantList(), (QVariantList{"001", "货品 1 & <b>", 2.5}));
    // A blank row gives three empty strings, the quantity included: an empty number cell must not
    // turn into 0.
    EXPECT_EQ(rows[2].toArray().toVariantList(), (QVariantList{"", "", ""}));
    EXPECT_EQ(rows[3].toArray().toVariantList(), (QVariantList{"003", "两行\n文字", 7.5}));
    EXPECT_EQ(rows[5].toArray().toVariantList(), (QVariantList{"005", "货品 5 & <b>", 12.5}));
    QFile::remove(file);
}

TEST(GridExport, NothingToOpenTheFileIsReported)
{
    ShellStub shell;
    shell.ok = false;
    auto g = gridWith({1});
    seam::scriptModal(true);
    // One answer is queued for each message, before the exports run, because each export asks from
    // inside its own call.
    seam::queueAnswer("myok");
    seam::queueAnswer("myok");
    EXPECT_TRUE(ExportToExcel(*g, QString(), QString()).isEmpty());
    EXPECT_TRUE(ExportToWord(*g).isEmpty());
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].text, "没有找到Excel，请确认是否正确安装Excel！");
    EXPECT_EQ(asked[1].text, "Word OLE server not found");
    seam::scriptModal(false);
    // Both exports return an empty name on failure although the file was already made and offered
    // to the opener. The recorded names are therefore the only way to find the files and remove
    // them.
    for (const QString& f : shell.opened)
        QFile::remove(f);
}

TEST(GridExport, DocumentHoldsTheTable)
{
    ShellStub shell;
    auto g = gridWith({1, 4});
    // Right alignment is counted in the document: the table has rows 0 to 4, so five paragraphs
    // must carry it, the caption and the blank rows among them.
    g->GridCols()->Items(2)->Alignment = taRightJustify;
    const QString file = ExportToWord(*g);
    ASSERT_TRUE(file.endsWith(".docx"));
    QProcess p;
    // The script prints two lines, the table's text with commas between cells and bars between
    // rows, then the number of right-aligned paragraphs. The sample texts hold no line breaks, so
    // splitting the output by line is enough.
    p.start("python3", {"-c",
                        "import sys,zipfile,xml.etree.ElementTree as ET\n"
                        "W='{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'\n"
                        "d=ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('word/document.xml'))\n"
                        "rows=d.iter(W+'tr')\n"
                        "print('|'.join(','.join(''.join(t.text or '' for t in c.iter(W+'t')) for c in r.iter(W+'tc')) for r in rows))\n"
                        "print(len([j for j in d.iter(W+'jc') if j.get(W+'val')=='right']))",
                        file});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QStringList out = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split('\n');
    ASSERT_EQ(out.size(), 2) << p.readAllStandardError().toStdString();
    EXPECT_EQ(out[0], "编号,名称,数量|001,货品 1 & <b>,2.5|,,|,,|004,货品 4 & <b>,10");
    EXPECT_EQ(out[1], "5");
    QFile::remove(file);
}

TEST(GridExport, HtmlLines)
{
    testkit::TempHome home;
    ShellStub shell;
    auto g = gridWith({1}, 2);
    const QString file = home.file("out.htm");
    EXPECT_EQ(ExportToHTML(*g, file), file);
    EXPECT_EQ(shell.opened, QStringList{file});
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // A byte order mark, if there is one, would stick to the first tag and spoil the comparison,
    // so it is cut off.
    const QStringList lines = text.mid(text.startsWith(QChar(0xFEFF)) ? 1 : 0).split('\n');
    // The list is compared line by line, so a change to a tag or its spacing in the writer has to
    // be made here too. The empty last entry comes from the line break after the closing tag.
    const QStringList expected{
        "<HTML>", "<HEAD>", "<B><FONT SIZE=5><P>标题：导出表格数据</P></B></FONT>", "</HEAD>", "<BODY>",
        "<TABLE CELLSPACING=0 BORDER=1 CELLPADDING=1 WIDTH= 100%", "<TR>", "<FONT><FONT FACE=\"宋体\" SIZE=3>",
        "<TD VALIGN=\"TOP\" height=\"23\" bgcolor=\"#CCCCFF\" ><B><P>编号</P></B></TD>",
        "<TD VALIGN=\"TOP\" height=\"23\" bgcolor=\"#CCCCFF\" ><B><P>名称</P></B></TD>",
        "<TD VALIGN=\"TOP\" height=\"23\" bgcolor=\"#CCCCFF\" ><B><P>数量</P></B></TD>", "</TR>", "<TR>",
        "<TD VALIGN=\"TOP\">", "<P>001</TD>", "<TD VALIGN=\"TOP\">", "<P>货品 1 &amp; &lt;b&gt;</TD>",
        "<TD VALIGN=\"TOP\">", "<P>2.5</TD>", "</TR>", "</FONT>", "</TABLE>", "</BODY>", "</HTML>", ""};
    EXPECT_EQ(lines, expected);
    // Without fixed rows the first table row is empty.
    g->SetFixedRows(0);
    // The same file is written again with no caption row: the row opened for the captions is
    // closed at once, so "</TR>" directly follows the font line.
    ExportToHTML(*g, file);
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines2 = QString::fromUtf8(f.readAll()).split('\n');
    EXPECT_EQ(lines2[7], "<FONT><FONT FACE=\"宋体\" SIZE=3>");
    EXPECT_EQ(lines2[8], "</TR>");
    // A file that cannot be made.
    seam::scriptModal(true);
    // The target directory does not exist, so the file cannot be created; the message names the
    // full path and the result is empty.
    seam::queueAnswer("myok");
    EXPECT_TRUE(ExportToHTML(*g, home.file("no/such/dir/x.htm")).isEmpty());
    EXPECT_EQ(seam::takeAsked().value(0).text, "不能建立文件" + home.file("no/such/dir/x.htm"));
    seam::scriptModal(false);
}

TEST(GridExport, HeaderMenuAsksForTheHtmlFileAndOpensIt)
{
    testkit::TempHome home;
    ShellStub shell;
    QWidget form;
    form.setWindowTitle("报表");
    auto* grid = new TStringExGrid(&form);
    grid->SetColCount(2);
    grid->SetCells(1, 1, "x");
    // The menu entries are looked up by object name, so renaming them breaks this test.
    QAction* html = grid->HeaderMenu()->findChild<QAction*>("HMenuItem5");
    ASSERT_NE(html, nullptr);
    const QString file = home.file("grid.htm");
    seam::scriptModal(true);
    // The queued answer is the path the save dialog would have returned.
    seam::queueAnswer(file);
    html->trigger();
    const auto asked = seam::takeAsked();
    seam::scriptModal(false);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, "SaveDialog");
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(shell.opened, QStringList{file});
    // The spreadsheet entry writes a workbook named after the form and opens it.
    grid->HeaderMenu()->findChild<QAction*>("HMenuItem3")->trigger();
    // The list still holds the HTML file from the first entry, so the workbook is the second one.
    ASSERT_EQ(shell.opened.size(), 2);
    EXPECT_TRUE(shell.opened[1].endsWith("报表.xlsx") || shell.opened[1].contains("报表("));
    QFile::remove(shell.opened[1]);
}
