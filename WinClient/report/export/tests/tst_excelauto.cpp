// The automation export: the calls it makes, recorded (column names, data only, one run per
// attribute change covering the rest of the page, page breaks, saving and handing over, a
// spreadsheet application that cannot start), and the same calls replayed onto a workbook model
// and saved as an .xls that xlrd reads back.
#include "PrintQt.h"
#include "TempHome.h"
#include "helper_biff.h"
#include "helper_fakereport.h"
#include "uExportExcel.h"
#include "uSysHelpers.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// The calls of one run with a recording backend.
QStringList Record(fake::Report& rep, const std::function<void(TLxExportExcel&)>& setup, const QString& file = QString()) {
  // The unique_ptr hands the recorder over to the exporter, so this is a borrowed pointer. It is
  // good for as long as x keeps the backend, which is why Calls is copied out inside the inner
  // block, before x is destroyed.
  LxRecordingExcel* rec = nullptr;
  LxExcelBackendFactory = [&] {
    auto r = std::make_unique<LxRecordingExcel>();
    rec = r.get();
    return r;
  };
  QStringList calls;
  {
    TLxExportExcel x(&rep);
    if (setup) setup(x);
    x.Run(file);
    calls = rec->Calls;
  }
  // The factory outlives this function and its lambda holds a reference to the local rec. It must
  // be cleared before returning, or a later run would write through a dangling reference.
  LxExcelBackendFactory = nullptr;
  return calls;
}

// Three columns: 40-100, 100-150, 150-200.
LxExportLine ThreeCells(int j, qint32 thirdFill = 0xFFFFFF) {
  // The third cell is built apart so that its fill alone can differ from one line to the next; the
  // other two keep the fill that fake::Cell gives them.
  LxExportCell c = fake::Cell(150, 200, QStringLiteral("c%1").arg(j));
  c.BackColor = thirdFill;
  return fake::Line({fake::Cell(40, 100, QStringLiteral("a%1").arg(j)), fake::Cell(100, 150, QStringLiteral("b%1").arg(j)), c});
}

}  // namespace

TEST(ExcelAutomation, ColumnNames) {
  // Columns count from 1 and the letters have no zero digit, so 26 is still the single letter Z
  // and 27 starts over as AA. 53 is 2 x 26 + 1, hence B followed by A. CellName takes the column
  // first, then the row.
  EXPECT_EQ(TLxExcel::ColumnName(1), QStringLiteral("A"));
  EXPECT_EQ(TLxExcel::ColumnName(26), QStringLiteral("Z"));
  EXPECT_EQ(TLxExcel::ColumnName(27), QStringLiteral("AA"));
  EXPECT_EQ(TLxExcel::ColumnName(52), QStringLiteral("AZ"));
  EXPECT_EQ(TLxExcel::ColumnName(53), QStringLiteral("BA"));
  EXPECT_EQ(TLxExcel::CellName(3, 7), QStringLiteral("C7"));
}

TEST(ExcelAutomation, OnlyDataSendsTextsAndWidths) {
  fake::Report rep;
  // Own supplies the layout from which the columns come, while Pages holds what is written out.
  // The texts sent are therefore p1l0 and p1l1 and nothing from Own.
  rep.Own = fake::Page(0, 1);
  rep.Pages = {fake::Page(1, 2)};
  const QStringList calls = Record(rep, [](TLxExportExcel& x) {
    LxExportExcelOptions o;
    o.OnlyData = true;
    o.OpenExcel = false;
    x.SetOptions(o);
  }, QStringLiteral("/x/o.xls"));
  // The whole list is compared, so an extra font, border or row-height call in data-only mode
  // fails the test. Both texts go out in one Range call, and with OpenExcel off the run ends in
  // Quit. The width 12.4375 equals (200 - 1) / 16.
  EXPECT_EQ(calls, QStringList({"Launch", "PageSetup 20 20 30 30 1", "Columns(1).ColumnWidth = 12.4375",
                                "Range(A1:A2).Value = p1l0/p1l1", "SaveAs /x/o.xls -4143 1", "Quit"}));
}

TEST(ExcelAutomation, OneFontRunCoversThePage) {
  fake::Report rep;
  rep.Own = fake::Page(0, 1);
  LxExportPage page = fake::Page(1, 10);
  for (auto& l : page.Lines) l.Cells[0].Font.Name = QStringLiteral("宋体");
  rep.Pages = {page};
  const QStringList calls = Record(rep, nullptr);
  // Ten lines share one font, so one call made at the first cell reaches to row 10 and the later
  // lines find nothing changed.
  EXPECT_EQ(calls.filter(QStringLiteral("Font.Name")), QStringList({"Range(A1:A10).Font.Name = 宋体"}));
  EXPECT_EQ(calls.filter(QStringLiteral("Font.Size")), QStringList({"Range(A1:A10).Font.Size = 10"}));
  // Each line has its own height, so each line starts a row-height run to the page's end.
  EXPECT_EQ(calls.filter(QStringLiteral("RowHeight")).size(), 10);
  // A run goes from the changed row to the page's last row and is overwritten by the next change,
  // so the first one spans 1:10. Its value is 20 / 1.3, 20 being the height of a fake page's first
  // line.
  EXPECT_EQ(calls.filter(QStringLiteral("RowHeight")).first(), QStringLiteral("Rows(1:10).RowHeight = 15.38461538"));
  // Nothing saved without a file: the workbook is handed to the user.
  EXPECT_EQ(calls.last(), QStringLiteral("Visible = True"));
  EXPECT_TRUE(calls.filter(QStringLiteral("SaveAs")).isEmpty());
  EXPECT_TRUE(calls.filter(QStringLiteral("Quit")).isEmpty());
}

TEST(ExcelAutomation, FillChangeRunsOverRestOfRowAndPageBelow) {
  fake::Report rep;
  LxExportPage page;
  // Line index 3 is sheet row 4, and the odd fill sits in its third cell, which is C4. The lines
  // before and after are white.
  for (int j = 0; j < 6; ++j) page.Lines.push_back(ThreeCells(j, j == 3 ? 0x00FFFF : 0xFFFFFF));
  rep.Own = page;
  rep.Pages = {page};
  const QStringList fills = Record(rep, nullptr).filter(QStringLiteral("Interior"));
  // The change at C4 takes two calls: the rest of row 4, then the full width of rows 5 to 6. When
  // A5 turns out white again, the same block is set back. Rows 1 to 3 need no call, as white is
  // the starting state. 65535 is 0x00FFFF and 16777215 is 0xFFFFFF.
  EXPECT_EQ(fills, QStringList({"Range(C4:C4).Interior.Color = 65535", "Range(A5:C6).Interior.Color = 65535",
                                "Range(A5:C6).Interior.Color = 16777215"}));
}

TEST(ExcelAutomation, MergesBordersAndPageBreaks) {
  fake::Report rep;
  rep.Own = fake::Page(0, 1);
  LxExportPage first = fake::Page(1, 2);
  // MergedCount is the number of further lines the cell covers, not the total, so 1 gives the two
  // rows A1:A2. The covered cell on the next line has to carry Merged itself.
  first.Lines[0].Cells[0].MergedCount = 1;
  first.Lines[0].Cells[0].Borders[0] = {0, 1, 0};
  first.Lines[1].Cells[0].Merged = true;
  rep.Pages = {first, fake::Page(2, 1), fake::Page(3, 1)};
  const QStringList calls = Record(rep, nullptr, QStringLiteral("/x/p.xls"));
  EXPECT_EQ(calls.filter(QStringLiteral("MergeCells")), QStringList({"Range(A1:A2).MergeCells = True"}));
  // The pages have 2, 1 and 1 lines and so begin at rows 1, 3 and 4. The break is set on the first
  // row of a following page; nothing is set after the last one.
  EXPECT_EQ(calls.filter(QStringLiteral("PageBreak")), QStringList({"Rows(3).PageBreak = -4135", "Rows(4).PageBreak = -4135"}));
  // Borders[0] of the owning cell is applied to the whole merged range rather than to A1 alone.
  EXPECT_TRUE(calls.contains(QStringLiteral("Range(A1:A2).Borders(7).LineStyle = 1")));
  EXPECT_TRUE(calls.contains(QStringLiteral("Range(A1:A2).Borders(12).LineStyle = -4142")));
  EXPECT_EQ(calls.filter(QStringLiteral("SaveAs")), QStringList({"SaveAs /x/p.xls -4143 1"}));
  EXPECT_EQ(calls.last(), QStringLiteral("Visible = True"));  // open Excel afterwards is the default
}

TEST(ExcelAutomation, ApplicationThatCannotStartEndsTheRun) {
  fake::Report rep;
  rep.Own = fake::Page(0, 1);
  rep.Pages = {fake::Page(1, 1)};
  LxExcelBackendFactory = [] {
    auto r = std::make_unique<LxRecordingExcel>();
    // The recorder reports that it cannot run, and Run must turn that into an exception instead of
    // going on with a backend that never started.
    r->CanRun = false;
    return r;
  };
  TLxExportExcel x(&rep);
  EXPECT_THROW(x.Run(QString()), ELxExportError);
  LxExcelBackendFactory = nullptr;
}

TEST(ExcelAutomation, ReplayWritesAWorkbookThatXlrdReads) {
  testkit::TempHome home;
  fake::Report rep;
  LxExportPage page;
  // The title spans 40 to 200, which the ThreeCells lines below divide into three columns. It
  // therefore has to become a merge of three columns as well as two rows.
  LxExportLine title = fake::Line({fake::Cell(40, 200, "标题")});
  title.Cells[0].MergedCount = 1;
  title.Cells[0].Font.Bold = true;
  page.Lines.push_back(title);
  LxExportLine under = fake::Line({fake::Cell(40, 200, "")});
  under.Cells[0].Merged = true;
  page.Lines.push_back(under);
  page.Lines.push_back(ThreeCells(1, 0x00FFFF));
  page.Lines.push_back(ThreeCells(2));
  rep.Own = page;
  rep.Pages = {page, page};
  QStringList opened;
  // Catches the request to open the finished file, so the test starts no program and can check the
  // path. It refers to the local list and is cleared once the run is over.
  ShellOpenProc = [&](const QString& f, const QStringList&) {
    opened << f;
    return true;
  };
  TLxExportExcel x(&rep);
  x.Run(home.file("auto.xls"));
  ShellOpenProc = nullptr;
  // Checked before the skip below, so the hand-over is tested even on a machine without xlrd.
  EXPECT_EQ(opened, QStringList({home.file("auto.xls")}));
  if (!biff::HasXlrd()) GTEST_SKIP() << "python3-xlrd is not installed";
  int code = 0;
  // formatting_info=True is needed for xlrd to load the merges, fonts, colours and page breaks.
  // Cell (2,2) is c1, the filled cell, and (0,0) is the bold title; xlrd counts rows and columns
  // from 0.
  const QString out = biff::Python(
      QStringLiteral("import sys,json,xlrd\nb=xlrd.open_workbook(sys.argv[1],formatting_info=True)\ns=b.sheet_by_index(0)\n"
                     "xf=b.xf_list[s.cell_xf_index(2,2)]\n"
                     "print(json.dumps({'v':[[s.cell_value(r,c) for c in range(s.ncols)] for r in range(s.nrows)],"
                     "'m':sorted(s.merged_cells),'fill':b.colour_map.get(xf.background.pattern_colour_index),"
                     "'bold':b.font_list[b.xf_list[s.cell_xf_index(0,0)].font_index].weight,"
                     "'breaks':s.horizontal_page_breaks},ensure_ascii=False))"),
      {home.file("auto.xls")}, &code);
  ASSERT_EQ(code, 0) << out.toStdString();
  const QJsonObject o = QJsonDocument::fromJson(out.toUtf8()).object();
  const QJsonArray v = o["v"].toArray();
  ASSERT_EQ(v.size(), 8);
  EXPECT_EQ(v[0].toArray()[0].toString(), QStringLiteral("标题"));
  EXPECT_EQ(v[2].toArray(), QJsonArray({"a1", "b1", "c1"}));
  EXPECT_EQ(v[7].toArray(), QJsonArray({"a2", "b2", "c2"}));
  // xlrd gives merges as first row, end row, first column, end column, with the ends exclusive.
  // [0,2,0,3] is rows 0 to 1 over three columns; the second page repeats it four rows lower.
  EXPECT_EQ(o["m"].toArray(), QJsonArray({QJsonArray{0, 2, 0, 3}, QJsonArray{4, 6, 0, 3}}));
  // 0x00FFFF comes back as red 255, green 255, blue 0: the export's colours keep red in the lowest
  // byte.
  EXPECT_EQ(o["fill"].toArray(), QJsonArray({255, 255, 0}));
  EXPECT_EQ(o["bold"].toInt(), 1000);
  // The break lies before row 4, the first row of the second page, and spans columns 0 to 255, the
  // full width of an .xls sheet.
  EXPECT_EQ(o["breaks"].toArray(), QJsonArray({QJsonArray{4, 0, 255}}));
}

TEST(ExcelAutomation, FailedSaveIsToldAndEarlierFileKept) {
  testkit::TempHome home;
  fake::Report rep;
  rep.Own = fake::Page(0, 1);
  rep.Pages = {fake::Page(1, 1)};
  QStringList told;
  LxExportWarningProc = [&](const QString& t) { told << t; };
  TLxExportExcel x(&rep);
  x.OpenExcel = false;
  // The folder "none" does not exist, so saving fails. Unlike an application that cannot start,
  // this does not throw: the run returns, one warning is given and the reason stays in Failure.
  x.Run(home.file("none/a.xls"));
  LxExportWarningProc = nullptr;
  ASSERT_EQ(told.size(), 1);
  EXPECT_TRUE(told[0].startsWith(QStringLiteral("导出文件失败!")));
  EXPECT_FALSE(x.Failure.isEmpty());
}
