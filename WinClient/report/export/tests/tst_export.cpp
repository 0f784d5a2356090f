// The export framework and the native export: which pages, lines and cells the walk hands on
// (page ranges past 255, merged cells, stop), the progress window's figures, the registry, the
// sheet's columns from the cell edges, rows, page breaks, merges, pictures and formats of the
// native export, its choice of writer by extension, and a write failure told to the user with an
// earlier file left untouched; the workbook read back by xlrd.
#include "PrintQt.h"
#include "TempHome.h"
#include "helper_biff.h"
#include "helper_fakereport.h"
#include "uExportXls.h"
#include "uSysHelpers.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Records the operations a run calls.
class Recorder : public TLxExport {
 public:
  using TLxExport::TLxExport;
  // One list for all the operations, so a test compares their order as well as their arguments.
  QStringList Log;

 protected:
  void BeginExport() override { Log << "begin"; }
  void EndExport() override { Log << "end"; }
  // PagesDone already includes the current page when BeginPage is called, so the first page logs
  // as 1, and EndPage logs the same number.
  void BeginPage(const LxExportPage& p) override { Log << QStringLiteral("page %1 lines %2").arg(PagesDone).arg(p.Lines.size()); }
  void EndPage(const LxExportPage&) override { Log << QStringLiteral("endpage %1").arg(PagesDone); }
  void ExportCell(int line, const LxExportCell& c) override { Log << QStringLiteral("cell %1 %2").arg(line).arg(c.Text); }
  void ExportText(const LxExportRect&, int x, int y, const QString& text, const LxExportCell&) override {
    Log << QStringLiteral("text %1 %2 %3").arg(x).arg(y).arg(text);
  }
};

// A progress window that keeps its figures and presses stop at a chosen line.
struct Progress : LxExportProgress {
  // Static because the exporter gets its window from the factory and the test has no handle on
  // that object. The figures thus carry over between runs unless ProgressScope resets them.
  static inline QStringList Log;
  static inline int StopAtLine = -1;
  // Points at the exporter's own stop flag, received in Init; SetLine writes through it to ask for
  // a stop.
  bool* Aborted = nullptr;
  void Init(int total, bool* aborted, const QString& caption) override {
    Aborted = aborted;
    Log << QStringLiteral("init %1 %2").arg(total).arg(caption);
  }
  void SetPage(int n, int lines) override { Log << QStringLiteral("page %1/%2").arg(n).arg(lines); }
  void SetLine(int n) override {
    Log << QStringLiteral("line %1").arg(n);
    if (n == StopAtLine) *Aborted = true;
  }
  void AddObjects(int k) override { Log << QStringLiteral("obj %1").arg(k); }
  void Close() override { Log << "close"; }
};

// Installs the recording window for the life of a test. The destructor takes the factory away
// again even when a failed ASSERT leaves the test early, so later tests are not affected.
struct ProgressScope {
  ProgressScope() {
    Progress::Log.clear();
    Progress::StopAtLine = -1;
    LxExportProgressFactory = [] { return std::make_unique<Progress>(); };
  }
  ~ProgressScope() { LxExportProgressFactory = nullptr; }
};

}  // namespace

TEST(ExportFramework, NoPagesRunsBeginAndEndOnly) {
  ProgressScope scope;
  fake::Report rep;
  Recorder r(&rep);
  r.Caption = QStringLiteral("导出");
  r.Run(QStringLiteral("x.xls"));
  // An empty report still gets its begin and end calls, and the window is opened with a total of 0
  // and closed again, so an exporter can rely on the pair.
  EXPECT_EQ(r.Log, QStringList({"begin", "end"}));
  EXPECT_EQ(Progress::Log, QStringList({"init 0 导出", "close"}));
  EXPECT_EQ(r.FileName, QStringLiteral("x.xls"));
}

TEST(ExportFramework, PageRanges) {
  fake::Report rep;
  // 300 pages, so that a page number held in one byte would wrap and fail the 250 to 300 case.
  for (int i = 0; i < 300; ++i) rep.Pages.push_back(fake::Page(i + 1, 1));
  struct Case {
    int From, To;
    int Pages;
    const char* First;
  } cases[] = {{3, 2, 0, ""}, {2, 3, 2, "cell 0 p2l0"}, {250, 300, 51, "cell 0 p250l0"}, {-1, -1, 300, "cell 0 p1l0"}};
  for (const Case& c : cases) {
    Recorder r(&rep);
    r.FromPage = c.From;
    r.ToPage = c.To;
    r.Run(QString());
    EXPECT_EQ(r.PagesDone, c.Pages) << c.From << ".." << c.To;
    // Entries 0 and 1 are "begin" and the page line, so the first cell is at 2. The guard is
    // needed because an empty run logs just two entries, and at(2) would be out of range.
    if (c.Pages) EXPECT_EQ(r.Log.at(2), QLatin1String(c.First));
  }
  Recorder all(&rep);
  // PageCount is asked without a run, so it has to work the number out from the range and the
  // report.
  EXPECT_EQ(all.PageCount(), 300);
  all.FromPage = 250;
  all.ToPage = 300;
  EXPECT_EQ(all.PageCount(), 51);
}

TEST(ExportFramework, MergedCellsGetNoCallsButCountAndTextIsPlaced) {
  ProgressScope scope;
  fake::Report rep;
  LxExportPage p;
  LxExportCell owner = fake::Cell(40, 100, "owner");
  // The owner covers one more line. The cell below it is flagged Merged and its text "hidden" must
  // not show up in the log.
  owner.MergedCount = 1;
  LxExportCell centred = fake::Cell(100, 200, "ab");
  centred.HAlign = 1;
  LxExportCell right = fake::Cell(200, 300, "abc");
  right.HAlign = 2;
  p.Lines.push_back(fake::Line({owner, centred, right}));
  LxExportCell merged = fake::Cell(40, 100, "hidden");
  merged.Merged = true;
  p.Lines.push_back(fake::Line({merged}));
  rep.Pages.push_back(p);
  Recorder r(&rep);
  r.Run(QString());
  // Text is handed on already placed. Left-aligned text starts 2 to the right of the cell's edge,
  // 40 + 2 = 42, while centred and right-aligned text is shifted by its measured width; the y
  // position is 2 for the three of them.
  EXPECT_EQ(r.Log, QStringList({"begin", "page 1 lines 2", "cell 0 owner", "text 42 2 owner", "cell 0 ab",
                                "text 144 2 ab", "cell 0 abc", "text 283 2 abc", "endpage 1", "end"}));
  // Four objects against three ExportCell calls: the merged cell is counted too, so that the
  // progress figures add up to the cells on the page.
  EXPECT_EQ(Progress::Log.count(QStringLiteral("obj 1")), 4);
  EXPECT_EQ(r.LinesDone, 2);
}

TEST(ExportFramework, StopEndsThePageAfterItsLineAndStillEnds) {
  ProgressScope scope;
  // Has to follow the scope's construction, which sets StopAtLine back to -1.
  Progress::StopAtLine = 2;
  fake::Report rep;
  rep.Pages = {fake::Page(1, 4), fake::Page(2, 4)};
  Recorder r(&rep);
  r.Run(QString());
  // Stop is pressed when the line figure reaches 2. Line p1l1 is still completed, then p1l2, p1l3
  // and the second page are dropped. EndPage, EndExport and the window's Close still run, so an
  // exporter can finish what it has begun.
  EXPECT_EQ(r.Log, QStringList({"begin", "page 1 lines 4", "cell 0 p1l0", "text 42 2 p1l0", "cell 1 p1l1", "text 42 2 p1l1",
                                "endpage 1", "end"}));
  EXPECT_EQ(r.LinesDone, 2);
  EXPECT_TRUE(Progress::Log.contains(QStringLiteral("page 1/4")));
  EXPECT_EQ(Progress::Log.last(), QStringLiteral("close"));
}

TEST(ExportFramework, RegistryFindsByMaskAndResolves) {
  TLxExportManager m;
  // The null factory does no harm here, as this entry is looked up but never asked to create an
  // exporter.
  m.RegisterExport(QStringLiteral("Excel文档(OLE方式)(*.xls)"), QStringLiteral("*.xls"), nullptr);
  m.RegisterExport(QStringLiteral("Excel文件(*.xls;*.html)"), QStringLiteral("*.xls; *.html"),
                   [](LxExportSource* s) { return std::make_unique<TLxExportXls>(s); });
  ASSERT_EQ(m.Count(), 2);
  // The mask is compared as a whole and without regard to case. "*.XLS; *.HTML" therefore finds
  // the second entry, although the first also deals with *.xls.
  EXPECT_EQ(m.FindByExtName(QStringLiteral("*.XLS; *.HTML")), &m.Items(1));
  EXPECT_EQ(m.Items(0).Expla, QStringLiteral("Excel文档(OLE方式)(*.xls)"));
  EXPECT_EQ(m.FindByExtName(QStringLiteral("*.pdf")), nullptr);
  try {
    // FindByExtName answers an unknown mask with null, GetByExtName with an exception. FAIL is
    // reached only if nothing was thrown.
    m.GetByExtName(QStringLiteral("*.pdf"));
    FAIL();
  } catch (const ELxExportError& e) {
    EXPECT_EQ(e.Message, QStringLiteral("数据列表参数错误！"));
  }
  fake::Report rep;
  EXPECT_EQ(m.Items(1).ExportClass(&rep)->GetDefaultExt(), QStringLiteral(".xls"));
  EXPECT_EQ(m.Items(1).GetDisplayName(), QStringLiteral("*.xls; *.html"));
}

TEST(ExportXls, ColumnsFromTheUnionOfCellEdges) {
  LxExportPage layout;
  layout.Lines.push_back(fake::Line({fake::Cell(40, 100, "a"), fake::Cell(100, 200, "b")}));
  layout.Lines.push_back(fake::Line({fake::Cell(40, 150, "c"), fake::Cell(150, 200, "d")}));
  // The edges of both lines are pooled and sorted: 40, 100, 150, 200. Neighbouring edges then form
  // the columns, so a border in one line splits a wider cell in another.
  const auto edges = TLxExportXls::FindColumnEdges(layout, 40);
  EXPECT_EQ(edges, (std::vector<std::pair<int, int>>{{40, 100}, {100, 150}, {150, 200}}));
  // The result is the first column and the number of columns, not a first and last. A cell from 40
  // to 200 covers three columns from 0; one from 100 to 200 covers two from 1.
  EXPECT_EQ(TLxExportXls::CellColumns(edges, {40, 0, 200, 20}), (std::pair<int, int>{0, 3}));
  EXPECT_EQ(TLxExportXls::CellColumns(edges, {100, 0, 200, 20}), (std::pair<int, int>{1, 2}));
  // 76 / 96 is 0.7917, which agrees with 0.79 at two decimals. The comparison is exact, so the
  // rounding is part of what is tested.
  EXPECT_EQ(TLxExportXls::MarginInches(76), 0.79);
  EXPECT_EQ(TLxExportXls::MarginInches(0), 0.0);
}

TEST(ExportXls, PagesBecomeRowsWithBreaksHeightsMergesAndFormats) {
  fake::Report rep;
  rep.Own = fake::Page(0, 1);
  rep.Paper = 256;
  rep.Orient = 1;
  LxExportPage first = fake::Page(1, 10);
  LxExportCell merged = fake::Cell(40, 200, "三行");
  merged.MergedCount = 2;
  merged.BackColor = 0x00FFFF;
  merged.Borders[0] = {0, 1, 0x0000FF};
  merged.Borders[3] = {1, 2, 0};
  merged.HAlign = 2;
  merged.VAlign = 0;
  merged.Font.Name = QStringLiteral("黑体");
  merged.Font.Bold = true;
  merged.TextColor = 0x0000FF;
  first.Lines[0].Cells[0] = merged;
  for (int j : {1, 2}) first.Lines[size_t(j)].Cells[0].Merged = true;
  LxExportCell empty = fake::Cell(40, 200, "");
  first.Lines[3].Cells[0] = empty;
  LxExportCell number = fake::Cell(40, 200, "12.50");
  number.FormatText = QStringLiteral("0.00");
  first.Lines[4].Cells[0] = number;
  LxExportCell pic = fake::Cell(40, 200, "");
  pic.Kind = LxExportKind::Barcode;
  // This value stands for no background, as the fpNone check further down shows; the range must
  // not be given a fill.
  pic.BackColor = 0x1FFFFFFF;
  pic.Borders[1] = {0, 1, 0};
  pic.Draw = [](QPainter& p, const QRect& rc) { p.fillRect(rc, Qt::black); };
  first.Lines[5].Cells[0] = pic;
  rep.Pages = {first, fake::Page(2, 3)};

  TLxExportXls x(&rep);
  x.Run(QString());
  ASSERT_EQ(x.Workbook.SheetCount(), 1);
  TkevXLSWorksheet* sh = x.Workbook.Sheets(0);
  // Breaks are running row totals, 10 and then 10 + 3 = 13, so the native export also sets one
  // after the last page.
  EXPECT_EQ(sh->PageBreaks, (std::vector<int>{10, 13}));
  // Rows keep the heights of their report lines, which grow by one down a fake page. Row 10 is the
  // first line of page 2 with 20, row 12 its third with 22, and row 9 the tenth line of page 1
  // with 29.
  EXPECT_EQ(sh->FindRow(10)->HeightPixels(), 20);
  EXPECT_EQ(sh->FindRow(12)->HeightPixels(), 22);
  EXPECT_EQ(sh->FindRow(9)->HeightPixels(), 29);
  EXPECT_EQ(sh->PageSetup.PaperSize, 9);
  EXPECT_TRUE(sh->PageSetup.Landscape);
  EXPECT_EQ(sh->PageSetup.LeftMargin, TLxExportXls::MarginInches(40));
  ASSERT_EQ(sh->Cols.size(), 1u);
  // The width spans from the left edge before the column (1 for the first): 0.535 x (200 - 1).
  EXPECT_EQ(sh->Cols[0]->Width, kev::MulDiv(106, 256, kev::CharWidth()));
  // Searching by top row is enough because this layout has a single column. A merged range is
  // found by its first row; null means no range starts there.
  auto at = [&](int row) -> TkevXLSRange* {
    for (const auto& r : sh->Ranges)
      if (r->Top == row) return r.get();
    return nullptr;
  };
  TkevXLSRange* m = at(0);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->Bottom, 2);
  EXPECT_EQ(m->Value.toString(), QStringLiteral("三行"));
  EXPECT_EQ(m->FillPattern, fpSolid);
  EXPECT_EQ(m->FillColor, 0x00FFFF);
  // Horizontal alignment is renumbered for the sheet, the report's 2 becoming 3, while the
  // vertical value 0 is kept.
  EXPECT_EQ(m->HAlign, 3);
  EXPECT_EQ(m->VAlign, 0);
  EXPECT_EQ(m->Font.Name, QStringLiteral("黑体"));
  EXPECT_TRUE(m->Font.Bold);
  EXPECT_EQ(m->Font.Color, 0x0000FF);
  EXPECT_EQ(m->Borders[TkevXLSBorders::Left].LineStyle, 1);
  EXPECT_EQ(m->Borders[TkevXLSBorders::Left].Color, 0x0000FF);
  // Border styles are renumbered too: the report's style 0 with width 1 becomes line style 1 on
  // the left, and style 1 becomes 3 here. The width goes into Weight, and a border that was not
  // set stays at line style 0.
  EXPECT_EQ(m->Borders[TkevXLSBorders::Bottom].LineStyle, 3);
  EXPECT_EQ(m->Borders[TkevXLSBorders::Bottom].Weight, 2);
  EXPECT_EQ(m->Borders[TkevXLSBorders::Top].LineStyle, 0);
  // Empty text is written as one blank, so the range still holds a value. The picture cell below
  // has none at all.
  EXPECT_EQ(at(3)->Value.toString(), QStringLiteral(" "));
  EXPECT_EQ(at(4)->Value.toString(), QStringLiteral("12.50"));
  EXPECT_EQ(at(4)->Format, QStringLiteral("0.00"));
  // The number stays text together with its format, so "12.50" keeps its trailing zero.
  EXPECT_EQ(at(4)->CellType(), TkevCellType::Text);
  TkevXLSRange* p = at(5);
  EXPECT_FALSE(p->Value.isValid());
  EXPECT_EQ(p->FillPattern, fpNone);
  EXPECT_EQ(p->Borders[TkevXLSBorders::Top].LineStyle, 1);
  ASSERT_EQ(sh->Images.size(), 1u);
  EXPECT_EQ(sh->Images[0]->TopRow, 5);
  // The bottom row and right column are exclusive: the picture occupies row 5 and column 0 alone.
  EXPECT_EQ(sh->Images[0]->BottomRow, 6);
  EXPECT_EQ(sh->Images[0]->RightCol, 1);
  // The picture is one pixel narrower than its cell: 200 - 40 - 1 = 159.
  EXPECT_EQ(sh->Images[0]->Picture.size(), QSize(159, 19));
  EXPECT_EQ(at(11)->Value.toString(), QStringLiteral("p2l1"));
}

TEST(ExportXls, MultiSheetGivesEachPageItsSheetFromRowZero) {
  fake::Report rep;
  rep.Own = fake::Page(0, 1);
  rep.Pages = {fake::Page(1, 2), fake::Page(2, 3)};
  TLxExportXls x(&rep);
  x.MultiSheet = true;
  x.Run(QString());
  ASSERT_EQ(x.Workbook.SheetCount(), 2);
  EXPECT_EQ(x.Workbook.Sheets(1)->Name(), QStringLiteral("Sheet2"));
  // Row numbers start again for the second page. Its break and last row are counted within the
  // sheet as well: 3 lines give a break at 3 and a last row of 2.
  EXPECT_EQ(x.Workbook.Sheets(1)->Ranges.front()->Top, 0);
  EXPECT_EQ(x.Workbook.Sheets(1)->PageBreaks, (std::vector<int>{3}));
  EXPECT_EQ(x.Workbook.Sheets(1)->LastRow, 2);
}

TEST(ExportXls, ExtensionChoosesTheWriterAndFailuresAreTold) {
  testkit::TempHome home;
  fake::Report rep;
  rep.Own = fake::Page(0, 1);
  rep.Pages = {fake::Page(1, 2)};
  QStringList told;
  // Both hooks refer to lists local to this test, so they are set back to null at its end.
  LxExportWarningProc = [&](const QString& t) { told << t; };
  QStringList opened;
  ShellOpenProc = [&](const QString& f, const QStringList&) {
    opened << f;
    return true;
  };
  // The capital extension checks that case is ignored. A name ending in .txt is not refused but
  // gets the same kind of page folder as .html.
  for (const char* name : {"a.XLS", "b.html", "c.txt"}) {
    TLxExportXls x(&rep);
    x.OpenAfter = true;
    x.Run(home.file(name));
  }
  QFile xls(home.file("a.XLS"));
  ASSERT_TRUE(xls.open(QIODevice::ReadOnly));
  // These eight bytes are the signature of an OLE compound file, the container of a binary .xls.
  EXPECT_EQ(xls.read(8), QByteArray::fromHex("d0cf11e0a1b11ae1"));
  EXPECT_TRUE(QFile::exists(home.file("b_files/Sheet0.htm")));
  EXPECT_TRUE(QFile::exists(home.file("c_files/header.htm")));
  EXPECT_EQ(opened, QStringList({home.file("a.XLS"), home.file("b.html"), home.file("c.txt")}));
  EXPECT_TRUE(told.isEmpty());

  opened.clear();
  TLxExportXls bad(&rep);
  bad.OpenAfter = true;
  bad.Run(home.file("missing/d.xls"));
  ASSERT_EQ(told.size(), 1);
  EXPECT_TRUE(told[0].startsWith(QStringLiteral("导出文件失败!"))) << told[0].toStdString();
  // OpenAfter is set, yet a file that could not be written must not be opened. The list was
  // emptied above so that the three earlier files do not count.
  EXPECT_TRUE(opened.isEmpty());
  LxExportWarningProc = nullptr;
  ShellOpenProc = nullptr;
}

TEST(ExportXls, PictureCellInHtmlCarriesImageAndRange) {
  testkit::TempHome home;
  fake::Report rep;
  LxExportPage page;
  LxExportCell bar = fake::Cell(40, 200, "");
  bar.Kind = LxExportKind::Barcode;
  bar.MergedCount = 1;
  // Paints the left half alone, so the pixel checks at the end can tell a drawn picture from a
  // blank or a fully black one.
  bar.Draw = [](QPainter& p, const QRect& rc) { p.fillRect(rc.adjusted(0, 0, -rc.width() / 2, 0), Qt::black); };
  page.Lines.push_back(fake::Line({bar}));
  LxExportCell under = fake::Cell(40, 200, "");
  under.Merged = true;
  page.Lines.push_back(fake::Line({under}));
  rep.Own = page;
  rep.Pages = {page};
  TLxExportXls x(&rep);
  x.Run(home.file("pic.html"));
  QFile f(home.file("pic_files/Sheet0.htm"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
  // Whole lines are compared, spacing and repeated attributes included, so a change in the HTML
  // writer's output shows up here. MergedCount 1 gives a rowspan of 2.
  EXPECT_TRUE(lines.contains(QStringLiteral("  <TD rowspan=2 CLASS=c2 rowspan=2 CLASS=c2>"))) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("  <IMG src=\"Sheet0_p0.bmp\" style=\"width:100%;height:100%;border: #ffffff .5pt solid\">")));
  EXPECT_TRUE(lines.contains(QStringLiteral("  <SPAN CLASS=c1></SPAN>")));
  const QImage bmp(home.file("pic_files/Sheet0_p0.bmp"));
  ASSERT_FALSE(bmp.isNull());
  // One pixel near each side is enough: black on the left comes from Draw, white on the right is
  // the ground it was painted on.
  EXPECT_EQ(bmp.pixelColor(2, 2), QColor(Qt::black));
  EXPECT_EQ(bmp.pixelColor(bmp.width() - 2, 2), QColor(Qt::white));
}

TEST(ExportXls, DialogChoosesFileRangeAndSheets) {
  testkit::TempHome home;
  fake::Report rep;
  rep.Own = fake::Page(0, 1);
  rep.Pages = {fake::Page(1, 1), fake::Page(2, 1), fake::Page(3, 1)};
  LxExportXlsOptions asked;
  LxExportXlsDialogProc = [&](LxExportXlsOptions& o) {
    // Copied before the edits, so it keeps what the dialog was offered: three pages in total and a
    // range reaching to the last one.
    asked = o;
    o.FileName = home.file("d.xls");
    o.MultiSheet = true;
    o.Range = true;
    o.FromPage = 2;
    o.ToPage = 3;
    return true;
  };
  TLxExportXls x(&rep);
  x.Execute(QString());
  EXPECT_EQ(asked.PageTotal, 3);
  EXPECT_EQ(asked.ToPage, 3);
  // Pages 2 and 3 were chosen with a sheet for each, so two sheets also prove that the range and
  // the multi-sheet choice reached the run.
  EXPECT_EQ(x.Workbook.SheetCount(), 2);
  EXPECT_TRUE(QFile::exists(home.file("d.xls")));
  LxExportXlsDialogProc = [&](LxExportXlsOptions&) { return false; };
  TLxExportXls cancelled(&rep);
  // A file name is given this time, so the missing file is due to the cancelled dialog and not to
  // an empty name.
  cancelled.Execute(home.file("e.xls"));
  EXPECT_FALSE(QFile::exists(home.file("e.xls")));
  LxExportXlsDialogProc = nullptr;
  // The check returns the message to show, or an empty string when the options are in order. A
  // name made up of blanks counts as missing.
  EXPECT_EQ(LxExportXlsCheck({QStringLiteral(" ")}), QStringLiteral("请输入文件名!"));
  LxExportXlsOptions o;
  o.FileName = QStringLiteral("a.xls");
  o.Range = true;
  o.FromPage = 3;
  o.ToPage = 2;
  EXPECT_EQ(LxExportXlsCheck(o), QStringLiteral("请正确输入选定页面"));
  // A range of one page, 3 to 3, is valid; 3 to 2 above was not.
  o.ToPage = 3;
  EXPECT_TRUE(LxExportXlsCheck(o).isEmpty());
}

TEST(ExportXls, XlrdReadsTheExportedReport) {
  if (!biff::HasXlrd()) GTEST_SKIP() << "python3-xlrd is not installed";
  testkit::TempHome home;
  fake::Report rep;
  LxExportPage page;
  LxExportCell title = fake::Cell(40, 200, "销售单");
  title.MergedCount = 1;
  page.Lines.push_back(fake::Line({title}));
  LxExportCell under = fake::Cell(40, 200, "");
  under.Merged = true;
  page.Lines.push_back(fake::Line({under}));
  // This line fixes the columns at 40 to 100 and 100 to 200, so the title over it has to be merged
  // across two columns.
  page.Lines.push_back(fake::Line({fake::Cell(40, 100, "品名"), fake::Cell(100, 200, "数量")}));
  rep.Own = page;
  rep.Pages = {page};
  TLxExportXls x(&rep);
  x.Run(home.file("r.xls"));
  int code = 0;
  const QString out = biff::Python(
      QStringLiteral("import sys,json,xlrd\nb=xlrd.open_workbook(sys.argv[1],formatting_info=True)\ns=b.sheet_by_index(0)\n"
                     "print(json.dumps({'v':[[s.cell_value(r,c) for c in range(s.ncols)] for r in range(s.nrows)],"
                     "'m':sorted(s.merged_cells)},ensure_ascii=False))"),
      {home.file("r.xls")}, &code);
  ASSERT_EQ(code, 0) << out.toStdString();
  const QJsonObject o = QJsonDocument::fromJson(out.toUtf8()).object();
  // A merged area keeps its text in the top left cell and the cells it covers read as empty
  // strings. The merge below is again given with exclusive ends: rows 0 to 1, columns 0 to 1.
  EXPECT_EQ(o["v"].toArray(), QJsonArray({QJsonArray{"销售单", ""}, QJsonArray{"", ""}, QJsonArray{"品名", "数量"}}));
  EXPECT_EQ(o["m"].toArray(), QJsonArray({QJsonArray{0, 2, 0, 2}}));
}
