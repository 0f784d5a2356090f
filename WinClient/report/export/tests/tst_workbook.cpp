// The workbook model (sheet names, ranges replacing what they overlap, the used area, values),
// the formula compiler's token bytes and messages, and the HTML writer's files and lines.
#include "TempHome.h"
#include "uExcelFormula.h"
#include "uHtmlWriter.h"
#include "uWorkbook.h"

#include "CodePage.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
// The spaces only group the bytes for the reader and are removed before decoding.
QByteArray H(const char* hex) { return QByteArray::fromHex(QByteArray(hex).replace(' ', "")); }
}  // namespace

TEST(Workbook, SheetNamesAndTitleAreCut) {
  TkevXLSWorkbook wb;
  EXPECT_EQ(wb.AddSheet()->Name(), QStringLiteral("Sheet1"));
  TkevXLSWorksheet* second = wb.AddSheet();
  EXPECT_EQ(second->Name(), QStringLiteral("Sheet2"));
  second->SetName(QStringLiteral("sheet3"));
  EXPECT_EQ(wb.AddSheet()->Name(), QStringLiteral("Sheet4"));  // "Sheet3" is taken, whatever the case
  // The name has 41 characters. A cut at Excel's limit of 31 would end in the space, which is
  // dropped as well, leaving the 30 letters.
  second->SetName(QString(30, QLatin1Char('a')) + QStringLiteral(" bcdefghij"));
  EXPECT_EQ(second->Name(), QString(30, QLatin1Char('a')));
  EXPECT_EQ(wb.IndexOfSheet(QString(30, QLatin1Char('a'))), 1);
  // Lookup by name respects case, unlike the check for a free default name above: "Sheet1" exists,
  // "sheet1" is not found.
  EXPECT_EQ(wb.IndexOfSheet(QStringLiteral("sheet1")), -1);
  wb.SetTitle(QString(70, QLatin1Char('t')));
  EXPECT_EQ(wb.Title().size(), 66);
  EXPECT_EQ(second->Index(), 1);
}

TEST(Workbook, RangesReplaceWhatTheyOverlap) {
  TkevXLSWorkbook wb;
  TkevXLSWorksheet* sh = wb.AddSheet();
  TkevXLSRange* a = sh->AddRange(1, 1, 2, 3);
  // The arguments are left, top, right, bottom. Asking for the same rectangle again returns the
  // existing range, so pointers to it stay valid and its content is kept.
  EXPECT_EQ(sh->AddRange(1, 1, 2, 3), a);
  EXPECT_EQ(sh->Ranges.size(), 1u);
  // Rows 1 to 3 make a span of 3.
  EXPECT_EQ(sh->MaxRowSpan, 3);
  sh->AddRange(0, 0, 0, 0);
  sh->AddRange(5, 2, 5, 2);
  ASSERT_EQ(sh->Ranges.size(), 3u);
  EXPECT_EQ(sh->Ranges[0]->Top, 0);  // ordered by top row
  EXPECT_EQ(sh->Ranges[2]->Top, 2);
  // A rectangle over the corner (2, 3) of the first range removes it.
  sh->AddRange(2, 3, 4, 4);
  // Three ranges, minus the overlapped one, plus the new one. A pointer to the removed range, such
  // as a, must not be used from here on.
  ASSERT_EQ(sh->Ranges.size(), 3u);
  for (const auto& r : sh->Ranges) EXPECT_FALSE(r->Left == 1 && r->Top == 1);
  // The span is worked out again after the removal: the tallest range left covers rows 3 to 4.
  EXPECT_EQ(sh->MaxRowSpan, 2);
  // The used area runs from the single cell at (0, 0) to column 5 of the second cell and row 4 of
  // the last range.
  EXPECT_EQ(sh->FirstCol, 0);
  EXPECT_EQ(sh->LastCol, 5);
  EXPECT_EQ(sh->FirstRow, 0);
  EXPECT_EQ(sh->LastRow, 4);
}

TEST(Workbook, ColumnsRowsBreaksAndValues) {
  TkevXLSWorkbook wb;
  TkevXLSWorksheet* sh = wb.AddSheet();
  // Col creates a missing column and widens the used columns, but leaves the rows at -1, the mark
  // for "none used". FindCol and FindRow only look up and return null for a missing entry.
  sh->Col(5);
  EXPECT_EQ(sh->FirstCol, 5);
  EXPECT_EQ(sh->LastCol, 5);
  EXPECT_EQ(sh->FirstRow, -1);
  EXPECT_EQ(sh->Col(5), sh->FindCol(5));
  // Widths count 1/256 of a character: 2304 is 9 characters.
  EXPECT_EQ(sh->Col(5)->Width, 2304);
  EXPECT_EQ(sh->FindRow(0), nullptr);
  sh->Row(2)->SetHeightPixels(40);
  // Heights are in twips, 15 to a pixel: 40 pixels give 600, and the default of 19 pixels below
  // corresponds to 285.
  EXPECT_EQ(sh->Row(2)->Height, 600);
  EXPECT_EQ(sh->Row(2)->HeightPixels(), 40);
  sh->AddPageBreak(10);
  sh->AddPageBreak(10);
  sh->AddPageBreak(3);
  // A repeated break is dropped, and the rest stay in the order they were added, not sorted.
  EXPECT_EQ(sh->PageBreaks, (std::vector<int>{10, 3}));
  EXPECT_EQ(TkevXLSWorksheet::DefaultRowHeightPixels(), 19);

  TkevXLSRange* r = sh->AddRange(0, 0, 0, 0);
  // Line ends inside a cell become a single LF.
  r->SetValue(QStringLiteral("a\r\nb"));
  EXPECT_EQ(r->Value.toString(), QStringLiteral("a\nb"));
  EXPECT_EQ(r->CellType(), TkevCellType::Text);
  // A date is stored as text in ISO form, not as a serial number.
  r->SetValue(QDate(2026, 12, 17));
  EXPECT_EQ(r->CellType(), TkevCellType::Text);
  EXPECT_EQ(r->ValueText(), QStringLiteral("2026-12-17"));
  r->SetValue(12.5);
  EXPECT_EQ(r->CellType(), TkevCellType::Number);
  r->SetValue(7);
  EXPECT_EQ(r->CellType(), TkevCellType::Number);
  // A formula decides the cell type even though the value 7 is still set.
  r->Formula = QStringLiteral("A2");
  EXPECT_EQ(r->CellType(), TkevCellType::Formula);
}

TEST(FormulaCompiler, TokensOfTheListedFormulas) {
  // Tokens come out in postfix order, operands before their operator: in A1+B1*2 the
  // multiplication is emitted ahead of the addition. The spacing groups the bytes of a token.
  struct Case {
    const char* Formula;
    const char* Tokens;
  } cases[] = {
      {"A1+B1*2", "44 0000 00c0 44 0000 01c0 1e 0200 05 03"},
      {"Sum(A1:B2;5)", "25 0000 0100 00c0 01c0 1e 0500 42 02 0400"},
      {"Now()", "42 00 4a00"},
      {"(1+2)", "1e 0100 1e 0200 03 15"},
      {"2*-3", "1e 0200 1e 0300 13 05"},
      {"-3", "1e 0300 13"},
      {"$B$2", "44 0100 0100"},
      {"AB1", "44 0000 1bc0"},
      {"Sheet2!C3", "5a 0000 0200 02c0"},
      {"Sum(Now();2)", "42 00 4a00 1e 0200 42 02 0400"},
      {"If(A1>=1;\"ab\";)", "44 0000 00c0 1e 0100 0c 17 02 01 6100 6200 16 42 03 0100"},
      {"50%", "1e 3200 14"},
      {"70000", "1f 0000000000 17f1 40"},
  };
  // Each formula gets a new compiler, because a sheet reference is encoded as an index into the
  // compiler's own list; Sheet2!C3 expects index 0.
  for (const Case& c : cases) {
    TkevExcelFormulaCompiler comp;
    // Comparing hex text instead of raw bytes makes a mismatch readable in the test output.
    EXPECT_EQ(comp.Compile(QString::fromLatin1(c.Formula)).toHex(' ').toStdString(), H(c.Tokens).toHex(' ').toStdString())
        << c.Formula;
  }
  TkevExcelFormulaCompiler comp;
  comp.Compile(QStringLiteral("Sheet2!C3+'My'!A1:B2+Sheet2!A1"));
  // Three references name two sheets: Sheet2 is listed once although used twice, and 'My' loses
  // its quotes. The order is that of first use.
  ASSERT_EQ(comp.Refs.Refs.size(), 2u);
  EXPECT_EQ(comp.Refs.Refs[1].Name, QStringLiteral("My"));
  EXPECT_EQ(ExcelFunctionCount(), 340);
  // Names are found whatever their case.
  EXPECT_EQ(ExcelFunctionNumber(QStringLiteral("vlookup")), 102);
  // A number may exceed the count of 340, so numbers are not positions in the list and must not be
  // used as such.
  EXPECT_EQ(ExcelFunctionNumber(QStringLiteral("SaveDialog")), 356);
  EXPECT_EQ(ExcelFunctionNumber(QStringLiteral("Concatenate")), 336);
}

TEST(FormulaCompiler, ErrorsNameTheOffendingText) {
  struct Case {
    const char* Formula;
    const char* Message;
  } cases[] = {
      {"1;2", "Parameter without function"},
      {"Foo(1)", "Unknown function [Foo]"},
      {"(1+2", "Invalid brackets"},
      {"1+2)", "Invalid brackets"},
      {"\"abc", "Invalid string"},
      {"1.2.3", "Invalid number [1.2.3]"},
      {"1#2", "Invalid symbol [#]"},
      {"1=>2", "Unknown operator [=>]"},
      {"A1:Q", "Invalid range reference [A1:Q]"},
      {"Total", "Invalid cell reference [Total]"},
      {"!A1", "Invalid symbol [!]"},
      {"'S!A1", "Invalid range reference ['S!A1]"},
  };
  for (const Case& c : cases) {
    TkevExcelFormulaCompiler comp;
    try {
      // Compile has to throw; getting past it means a malformed formula was accepted. An exception
      // of another type is not caught and fails the test as well.
      comp.Compile(QString::fromLatin1(c.Formula));
      ADD_FAILURE() << c.Formula << " compiled";
    } catch (const TkevFormulaError& e) {
      // The whole message is compared, including the offending text in brackets.
      EXPECT_EQ(e.Message.toStdString(), c.Message) << c.Formula;
    }
  }
}

TEST(HtmlWriter, EscapesAndStyles) {
  // The first space of a run stays plain and the next becomes &nbsp;, since HTML would fold them
  // into one. A space at the start is converted too, as the third case shows, and CR LF gives one
  // <BR>, not two.
  EXPECT_EQ(TkevHTMLWriter::Escape(QStringLiteral("a  b")), QStringLiteral("a &nbsp;b"));
  EXPECT_EQ(TkevHTMLWriter::Escape(QStringLiteral("<x>")), QStringLiteral("&lt;x&gt;"));
  EXPECT_EQ(TkevHTMLWriter::Escape(QStringLiteral(" a\r\nb\nc\"&")), QStringLiteral("&nbsp;a<BR>b<BR>c&quot;&amp;"));
  TkevXLSWorkbook wb;
  TkevXLSRange* r = wb.AddSheet()->AddRange(0, 0, 0, 0);
  // Border indexes used here are 2 bottom, 3 left, 4 right, 5 top. Four equal borders are
  // shortened to a single "border".
  for (int i : {2, 3, 4, 5}) r->Borders[i].LineStyle = 1;
  EXPECT_EQ(TkevHTMLWriter::CellStyle(*r), QStringLiteral("border:.5pt solid #000000;  vertical-align:text-bottom; "));
  r->Borders[5].LineStyle = 0;
  // Colours are held as 0x00BBGGRR, so 0x0000FF is red and comes out as #ff0000, and 0x00FFFF is
  // yellow, #ffff00.
  r->Borders[2].Color = 0x0000FF;
  r->FillPattern = fpSolid;
  r->FillColor = 0x00FFFF;
  r->HAlign = 2;
  EXPECT_EQ(TkevHTMLWriter::CellStyle(*r),
            QStringLiteral("border-bottom: .5pt solid #ff0000;border-left: .5pt solid #000000;border-right: .5pt solid #000000; "
                           "background-color:#ffff00; vertical-align:text-bottom; text-align:center;"));
  r->Font.Bold = true;
  r->Font.Underline = true;
  r->Font.StrikeOut = true;
  // Underline and strikeout must share one text-decoration, because a second declaration would
  // override the first.
  EXPECT_EQ(TkevHTMLWriter::FontStyle(r->Font),
            QStringLiteral("font-family : 'Arial'; font-size : 10pt; font-weight : bold; font-style : normal;  "
                           "text-decoration : underline line-through  ; color : #000000"));
}

TEST(HtmlWriter, MergedRangeGetsSpansAndTheWidthRow) {
  TkevXLSWorkbook wb;
  TkevXLSWorksheet* sh = wb.AddSheet();
  // Covers columns 1 to 2 and rows 1 to 2. The table still starts at column 0 and row 0, hence
  // three of each in the expected size.
  TkevXLSRange* r = sh->AddRange(1, 1, 2, 2);
  r->SetValue(QStringLiteral("合计 <1>"));
  const int w = TkevXLSWorksheet::DefaultColWidthPixels(), h = TkevXLSWorksheet::DefaultRowHeightPixels();
  const QStringList lines = TkevHTMLWriter::SheetPage(*sh, QStringLiteral("/x/Sheet0.htm"), false);
  QStringList expected{
      "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\">", "<HTML>", "<HEAD>",
      " <META http-equiv=\"Content-Type\" content=\"text/html; charset=GBK\">", " <TITLE>", "  Sheet1", " </TITLE>",
      "  <STYLE>", ".c0 { border-collapse:collapse } ",
      ".c1 { font-family : 'Arial'; font-size : 10pt; font-weight : normal; font-style : normal;  text-decoration : none ; "
      "color : #000000 } ",
      ".c2 {   vertical-align:text-bottom;  } ", "  </STYLE>", "</HEAD>", "<BODY>", "<FORM>",
      QStringLiteral("<TABLE style=\"width:%1px;height:%2px\" class=c0 >").arg(3 * w).arg(3 * h),
      " <TR style=\"height:0px\" >"};
  // A first row of zero height carries the column widths, so later cells need none of their own,
  // even when they span columns.
  for (int k = 0; k < 3; ++k) expected << QStringLiteral("  <TD style=\"width:%1px\">").arg(w) << "  </TD>";
  expected << " </TR>";
  for (int j = 0; j < 3; ++j) {
    expected << QStringLiteral(" <TR style=\"height:%1px\" >").arg(h);
    for (int k = 0; k < 3; ++k) {
      // The merged cell is written once, at its top left corner. The positions it covers, (1,2),
      // (2,1) and (2,2), get no TD at all, or the row would grow too wide.
      if (j == 1 && k == 1) {
        expected << "  <TD rowspan=2 colspan=2 CLASS=c2>" << "  <SPAN CLASS=c1>合计 &lt;1&gt;</SPAN>" << "  </TD>";
      } else if (!(j == 2 && k >= 1) && !(j == 1 && k == 2)) {
        expected << "  <TD>" << "  </TD>";
      }
    }
    expected << " </TR>";
  }
  expected << " </TABLE>" << "</FORM>" << "</BODY>" << "</HTML>";
  EXPECT_EQ(lines.join('\n').toStdString(), expected.join('\n').toStdString());
}

TEST(HtmlWriter, SavesFramesetTabBarSheetsAndPictures) {
  testkit::TempHome home;
  TkevXLSWorkbook wb;
  TkevXLSWorksheet* sh = wb.AddSheet();
  sh->AddRange(0, 0, 0, 0)->SetValue(QStringLiteral("品名"));
  QImage pic(20, 10, QImage::Format_RGB32);
  pic.fill(Qt::red);
  sh->AddImage(1, 0, 2, 1, pic, true);
  wb.AddSheet();
  const QString file = home.file("r/a.html");
  // Only the parent folder is made here; SaveToHTML creates a_files itself.
  QDir().mkpath(home.file("r"));
  wb.SaveToHTML(file);
  // A file that cannot be opened reads as empty text, so its comparison fails.
  auto read = [](const QString& f) {
    QFile x(f);
    x.open(QIODevice::ReadOnly);
    return DecodeGbk(x.readAll());
  };
  // The frameset's title is the full path without its extension.
  const QString base = home.file("r/a");
  EXPECT_EQ(read(file),
            QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\">\r\n<HTML>\r\n<HEAD>\r\n"
                           " <META http-equiv=\"Content-Type\" content=\"text/html; charset=GBK\">\r\n <TITLE>\r\n  %1\r\n"
                           " </TITLE>\r\n</HEAD>\r\n <FRAMESET rows=\"39,*\" border=0 width=0 frameborder=no framespacing=0>\r\n"
                           "  <FRAME name=\"header\" src=\"a_files/header.htm\" marginwidth=0 marginheight=0>\r\n"
                           "  <FRAME name=\"sheet\" src=\"a_files/Sheet0.htm\">\r\n </FRAMESET>\r\n</HTML>\r\n")
                .arg(base));
  const QString header = read(home.file("r/a_files/header.htm"));
  // File names count from 0 and sheet names from 1, so the tab "Sheet2" links to Sheet1.htm.
  EXPECT_TRUE(header.contains(QStringLiteral("<A href=\"Sheet1.htm\" target=sheet><font face=\"Arial\">Sheet2</FONT>")));
  EXPECT_TRUE(header.contains(QStringLiteral(" <!--\r\nA { text-decoration:none;")));
  const QString sheet0 = read(home.file("r/a_files/Sheet0.htm"));
  EXPECT_TRUE(sheet0.contains(QStringLiteral("<SPAN CLASS=c1>品名</SPAN>")));
  // The source has no folder, as page and picture lie side by side. The picture is stored at its
  // own 20 by 10 pixels and stretched by the style.
  EXPECT_TRUE(sheet0.contains(QStringLiteral("<IMG src=\"Sheet0_p0.bmp\" style=\"width:100%;height:100%;border: #ffffff .5pt solid\">")));
  QImage back(home.file("r/a_files/Sheet0_p0.bmp"));
  EXPECT_EQ(back.size(), QSize(20, 10));
  // An empty sheet gets a page too, because the tab bar links to it.
  EXPECT_TRUE(QFile::exists(home.file("r/a_files/Sheet1.htm")));
  // An empty sheet: a table without rows.
  EXPECT_TRUE(read(home.file("r/a_files/Sheet1.htm")).contains(QStringLiteral("<TABLE style=\"width:0px;height:0px\" class=c0 >\r\n </TABLE>")));
}
