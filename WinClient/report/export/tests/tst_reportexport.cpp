// The exports over a real report document: a list-style template prepared over a local dataset
// into pages, exported natively to an .xls (read back by xlrd: texts, page breaks, merged title)
// and to HTML pages; the registry's entries in the preview's order, and an entry's export created
// over the report and run through its dialog.
#include "LxStyles.h"
#include "PrintQt.h"
#include "TempHome.h"
#include "helper_biff.h"
#include "uExportInstall.h"
#include "uExportXls.h"
#include "uLxReportSource.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Builds one template line with a cell per text. Each cell gets its text first, is then calculated
// and measured, and Relayout runs last, once the whole line has its heights.
TLxReportLine* addLine(TLxReport& r, const QStringList& texts, int width) {
  TLxReportLine* l = r.AddLine(int(texts.size()), width);
  for (int i = 0; i < texts.size(); ++i) l->Cells[size_t(i)]->Text = texts[i];
  for (TLxReportCell* c : l->Cells) c->Calculate(), c->CalcHeight();
  r.Relayout();
  return l;
}

// The report keeps a bare pointer to the dataset. Members are destroyed in reverse order, so
// declaring ds before r keeps the dataset alive until the report is gone.
struct Prepared {
  std::unique_ptr<TClientDataSet> ds;
  TLxReport r;
  explicit Prepared(int rows) {
    ds = std::make_unique<TClientDataSet>(nullptr, QStringLiteral("明细"));
    ds->AddFieldDef(QStringLiteral("编号"), TFieldType::Integer);
    ds->AddFieldDef(QStringLiteral("名称"), TFieldType::String, 40);
    ds->CreateDataSet();
    for (int i = 1; i <= rows; ++i) ds->AppendRecord({i, QStringLiteral("商品%1").arg(i)});
    ds->First();
    addLine(r, {QStringLiteral("销售清单")}, 600);
    addLine(r, {QStringLiteral("编号"), QStringLiteral("名称")}, 600);
    // A leading apostrophe marks a cell filled from dataset.field; the tests find 商品1 in its place
    // after Prepare.
    addLine(r, {QStringLiteral("'明细.编号"), QStringLiteral("'明细.名称")}, 600);
    auto style = std::make_unique<TLxStylerList>(&r);
    // These numbers are the positions of the three lines just added: 0 the title, 1 the headings,
    // 2 the line repeated per record.
    style->RptHead = 0;
    style->PageHead = 1;
    style->RptDt = 2;
    style->DataListDt = QStringLiteral("明细");
    // Ten records go on a page, so 25 records make pages of 10, 10 and 5, and 5 records make one.
    style->DtCount = 10;
    r.SetStyle(std::move(style));
    r.DataSets()->AddDataSet(QStringLiteral("明细"), ds.get());
    // Set before Prepare, so an expression or data error during paging fails the test instead of
    // passing unseen.
    r.OnError = [](const QString& e) { ADD_FAILURE() << e.toStdString(); };
    r.Prepare();
  }
};

}  // namespace

TEST(ReportExport, SourceShowsThePreparedPages) {
  Prepared p(25);
  ASSERT_EQ(p.r.PageCount(), 3);
  LxReportSource src(p.r);
  EXPECT_EQ(src.PageCount(), 3);
  EXPECT_EQ(src.StyleClassName(), QStringLiteral("TLxStylerList"));
  // OwnPage gives the template itself, hence exactly the three lines of the fixture, while
  // LoadPage gives prepared pages.
  const LxExportPage own = src.OwnPage();
  ASSERT_EQ(own.Lines.size(), 3u);
  const LxExportPage first = src.LoadPage(0);
  ASSERT_GE(first.Lines.size(), 3u);
  EXPECT_EQ(first.Lines[0].Cells[0].Text, QStringLiteral("销售清单"));
  EXPECT_GT(first.Lines[0].Cells[0].TextWidth, 0);
  EXPECT_EQ(first.Lines[2].Cells[1].Text, QStringLiteral("商品1"));
  EXPECT_EQ(first.Lines[2].Cells[0].Font.Name, QStringLiteral("宋体"));
}

TEST(ReportExport, NativeExportOfAPreparedReport) {
  testkit::TempHome home;
  Prepared p(25);
  LxExportReportFile(p.r, home.file("list.xls"));
  LxExportReportFile(p.r, home.file("list.html"));
  EXPECT_TRUE(QFile::exists(home.file("list_files/Sheet0.htm")));
  QFile html(home.file("list_files/Sheet0.htm"));
  ASSERT_TRUE(html.open(QIODevice::ReadOnly));
  // The literal is split because a hex escape takes in all hex digits after it: \xb7 followed
  // directly by 25 would be read as one escape. Finding the last record in Sheet0 also shows that
  // the pages share one sheet.
  EXPECT_TRUE(html.readAll().contains(QByteArray("\xc9\xcc\xc6\xb7" "25")));  // 商品25 in GBK
  // The folder "none" does not exist and the writer does not create it, so opening the target
  // fails.
  EXPECT_THROW(LxExportReportFile(p.r, home.file("none/list.xls")), TkevWriteError);
  // The same export found by extension, as lxr-render and the preview's callers find it.
  LxRegisterExports();
  ASSERT_TRUE(LxFindExporter(QStringLiteral("xls")));
  (*LxFindExporter(QStringLiteral("xls")))(p.r, home.file("byext.xls"));
  EXPECT_TRUE(QFile::exists(home.file("byext.xls")));
  // Skipping this late keeps the checks above in force on machines without xlrd.
  if (!biff::HasXlrd()) GTEST_SKIP() << "python3-xlrd is not installed";
  int code = 0;
  // xlrd fills horizontal_page_breaks only with formatting_info=True. The names are read from the
  // last column, whatever its number.
  const QString out = biff::Python(
      QStringLiteral("import sys,json,xlrd\nb=xlrd.open_workbook(sys.argv[1],formatting_info=True)\ns=b.sheet_by_index(0)\n"
                     "print(json.dumps({'col':[s.cell_value(r,s.ncols-1) for r in range(s.nrows)],"
                     "'breaks':[x[0] for x in s.horizontal_page_breaks],'title':s.cell_value(0,0)},ensure_ascii=False))"),
      {home.file("list.xls")}, &code);
  ASSERT_EQ(code, 0) << out.toStdString();
  const QJsonObject o = QJsonDocument::fromJson(out.toUtf8()).object();
  const QJsonArray col = o["col"].toArray();
  EXPECT_TRUE(col.contains(QStringLiteral("商品1")));
  EXPECT_TRUE(col.contains(QStringLiteral("商品25")));
  EXPECT_EQ(o["title"].toString(), QStringLiteral("销售清单"));
  // One break per page, the last page included: 3 pages, 3 breaks.
  EXPECT_EQ(o["breaks"].toArray().size(), 3);
}

TEST(ReportExport, LxrRenderWritesWorkbookAndPages) {
  const QString tool = QStringLiteral(MERX_BINARY_DIR "/bin/lxr-render");
  if (!QFile::exists(tool)) GTEST_SKIP() << "lxr-render is not built";
  testkit::TempHome home;
  {
    Prepared p(3);
    // The tool prepares the template over its own data, so the pages made from the fixture's
    // records are dropped before saving.
    p.r.ClearPages();
    p.r.SaveAs(home.file("list.APT"));
  }
  QFile data(home.file("data.json"));
  ASSERT_TRUE(data.open(QIODevice::WriteOnly));
  // List and field names must match those in the template's cells and DataListDt, or the detail
  // line finds no data.
  data.write(R"({"lists": {"明细": {"fields": [{"name": "编号", "type": "integer"}, {"name": "名称", "type": "string"}],
                 "rows": [[1, "甲"], [2, "乙"], [3, "丙"]]}}})");
  // Closing flushes the data to disk before the other process reads it.
  data.close();
  for (const char* out : {"out.xls", "out.html"}) {
    QProcess pr;
    pr.start(tool, {home.file("list.APT"), home.file("data.json"), home.file(out)});
    ASSERT_TRUE(pr.waitForFinished(60000));
    EXPECT_EQ(pr.exitCode(), 0) << pr.readAllStandardError().toStdString();
  }
  EXPECT_TRUE(QFile::exists(home.file("out_files/Sheet0.htm")));
  if (!biff::HasXlrd()) GTEST_SKIP() << "python3-xlrd is not installed";
  int code = 0;
  const QString out = biff::Python(QStringLiteral("import sys,xlrd\nb=xlrd.open_workbook(sys.argv[1])\ns=b.sheet_by_index(0)\n"
                                                  "print(','.join(str(s.cell_value(r,s.ncols-1)) for r in range(s.nrows)))"),
                                   {home.file("out.xls")}, &code);
  ASSERT_EQ(code, 0) << out.toStdString();
  // Three records fit on one page, so no repeated title or heading comes between the names.
  EXPECT_TRUE(out.contains(QStringLiteral("甲,乙,丙"))) << out.toStdString();
}

TEST(ReportExport, RegistryEntriesRunOverTheReport) {
  InstallReportExport();
  TLxExportManager& m = ExportManager();
  ASSERT_EQ(m.Count(), 2);
  EXPECT_EQ(m.Items(0).Expla, QStringLiteral("Excel文档(OLE方式)(*.xls)"));
  EXPECT_EQ(m.Items(1).Expla, QStringLiteral("Excel文件(*.xls;*.html)"));
  EXPECT_EQ(m.Items(1).ExtName, QStringLiteral("*.xls; *.html"));
  testkit::TempHome home;
  Prepared p(5);
  // Takes the place of the dialog: returning true accepts the options. It captures locals by
  // reference, so it is reset below before they go out of scope.
  LxExportXlsDialogProc = [&](LxExportXlsOptions& o) {
    EXPECT_EQ(o.FileName, home.file("reg.xls"));
    return true;
  };
  // Index 1 is the second entry checked above.
  std::unique_ptr<TLxExport> e = LxCreateExport(1, p.r);
  ASSERT_TRUE(e);
  e->Execute(home.file("reg.xls"));
  LxExportXlsDialogProc = nullptr;
  EXPECT_TRUE(QFile::exists(home.file("reg.xls")));
  EXPECT_EQ(e->PagesDone, 1);
}
