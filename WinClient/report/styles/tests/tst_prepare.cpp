// Preparation of list-style templates over a local dataset: rows per page, page totals, empty
// fill, the page-number pass; the prepared pages in a ".lxr" file; printing through the virtual
// and the PDF-file printer (checked with pdfinfo and pdftotext when they are installed).
#include "LxCells.h"
#include "LxLxr.h"
#include "LxPrinter.h"
#include "LxSettings.h"
#include "LxStyles.h"
#include "LxToolUtils.h"
#include "helper_report.h"
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Counts record lines by their second cell, whose value begins with 商品. The size check comes first
// because it guards the cell indexes, and lines with another number of cells are passed over.
int detailRows(const TLxReport& page)
{
    int n = 0;
    for (const TLxReportLine* l : page.Lines)
        if (l->Cells.size() == 3 && l->Cells[0]->Text.startsWith(QStringLiteral("商品")) == false &&
            l->Cells[1]->ValueText.startsWith(QStringLiteral("商品")))
            ++n;
    return n;
}

// A filler row is a three-cell line whose first two values are empty; the third cell is not looked
// at.
int emptyRows(const TLxReport& page)
{
    int n = 0;
    for (const TLxReportLine* l : page.Lines)
        if (l->Cells.size() == 3 && l->Cells[1]->ValueText.isEmpty() && l->Cells[0]->ValueText.isEmpty())
            ++n;
    return n;
}

struct Prepared
{
    // Declared before the report so that it is destroyed after it: the report is handed only a raw
    // pointer to this data set.
    std::unique_ptr<TClientDataSet> ds;
    TLxReport r;
    explicit Prepared(int rows)
    {
        ds = lxtest::makeDataSet(QStringLiteral("明细"), rows);
        lxtest::makeListReport(r, QStringLiteral("明细"));
        r.DataSets()->AddDataSet(QStringLiteral("明细"), ds.get());
        // Turns an error reported during preparation into a test failure. A test that expects
        // errors has to replace this handler.
        r.OnError = [](const QString& e) { ADD_FAILURE() << e.toStdString(); };
    }
    // The cast is unchecked and relies on makeListReport having given the report a TLxStylerList.
    TLxStylerList& style() { return *static_cast<TLxStylerList*>(r.Style()); }
};

} // namespace

TEST(Prepare, DtCountCutsPagesAndFillsTheLast)
{
    // 25 records at 10 per page make pages of 10, 10 and 5 whether or not filling is on; filling
    // must add rows without adding a page.
    for (bool fill : {false, true}) {
        Prepared p(25);
        p.style().DtCount = 10;
        p.style().AutoFillEmpty = fill;
        p.r.Prepare();
        ASSERT_EQ(p.r.PageCount(), 3) << fill;
        const int expect[3] = {10, 10, 5};
        for (int i = 0; i < 3; ++i) {
            TLxReport page;
            p.r.LoadPage(i, page);
            EXPECT_EQ(detailRows(page), expect[i]) << "page " << i;
            // Setting LXDUMP prints the template text and the value of each cell; it does not
            // affect the result.
            if (qEnvironmentVariableIsSet("LXDUMP"))
                for (const TLxReportLine* l : page.Lines) {
                    QString s;
                    for (const TLxReportCell* c : l->Cells) s += c->Text + '/' + c->ValueText + " | ";
                    qDebug() << s;
                }
            // Only the last page runs short, so it alone can need blank rows: 10 - 5 = 5.
            if (i == 2)
                EXPECT_EQ(emptyRows(page), fill ? 5 : 0);
        }
        // the page foot totals its own page; the report foot the whole list
        TLxReport last;
        p.r.LoadPage(2, last);
        EXPECT_EQ(last.Lines.back()->Cells[1]->ValueText, QStringLiteral("487.5"));   // 1.5 * (1+..+25)
    }
}

TEST(Prepare, PagesByHeightKeepOrderAndTheHeadRepeats)
{
    // DtCount stays at 0 here, so the cuts come from the page height.
    Prepared p(100);
    p.r.Prepare();
    ASSERT_GT(p.r.PageCount(), 1);
    int seen = 0;
    for (int i = 0; i < p.r.PageCount(); ++i) {
        TLxReport page;
        p.r.LoadPage(i, page);
        EXPECT_EQ(page.Lines[i == 0 ? 1 : 0]->Cells[0]->ValueText, QStringLiteral("编号")) << i;
        // The counter runs on across pages, so a record that is lost, doubled or out of order
        // breaks the sequence at once.
        for (const TLxReportLine* l : page.Lines)
            if (l->Cells.size() == 3 && l->Cells[1]->ValueText.startsWith(QStringLiteral("商品")))
                EXPECT_EQ(l->Cells[1]->ValueText, QStringLiteral("商品%1").arg(++seen));
        EXPECT_LT(page.Lines.back()->LineRect.Bottom, page.AvailableHeight());
    }
    EXPECT_EQ(seen, 100);
}

TEST(Prepare, EmptyDataSetGivesOnePageWithHeadsAndFeet)
{
    Prepared p(0);
    p.r.Prepare();
    ASSERT_EQ(p.r.PageCount(), 1);
    TLxReport page;
    p.r.LoadPage(0, page);
    // The four lines are report head, page head, page foot and report foot; with no records the
    // detail line does not appear.
    EXPECT_EQ(page.Lines.size(), 4u);
}

TEST(Prepare, PageNumberPassAndLxrFile)
{
    Prepared p(25);
    p.style().DtCount = 10;
    // The total number of pages is known only once all of them are laid out, so filling in 总页数
    // takes a second pass.
    p.r.TwoPass = true;
    // The new line comes after the start of the report foot and prints with it, which makes it the
    // last line of the last page.
    lxtest::addLine(p.r, {QStringLiteral("=页码#"), QStringLiteral("=总页数#")}, 200);
    p.r.PageHeader.Shown = true;
    p.r.PageHeader.RuleLine = true;
    p.r.PageHeader.Rich.SetPlainText(QStringLiteral("第&[页码]页 共&[总页数]页"));
    p.r.Prepare();
    ASSERT_EQ(p.r.PageCount(), 3);
    TLxReport last;
    p.r.LoadPage(2, last);
    EXPECT_EQ(last.Lines.back()->Cells[0]->ValueText, "3");
    EXPECT_EQ(last.Lines.back()->Cells[1]->ValueText, "3");
    // Headers are kept per page with the placeholders already replaced, so index 1 reads as page 2
    // of 3.
    EXPECT_EQ(p.r.PageHeaders[1]->Rich.PlainText(), QStringLiteral("第2页 共3页"));
    // With LXR_SHOT set to a file name, the second page is painted to that image for viewing. 794
    // x 1123 pixels is A4 at 96 per inch.
    if (!qEnvironmentVariableIsEmpty("LXR_SHOT")) {
        QImage img(794, 1123, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter painter(&img);
        p.r.PaintPage(1, painter, QRectF(0, 0, 794, 1123));
        // The painter must let go of the image before it is saved.
        painter.end();
        img.save(qEnvironmentVariable("LXR_SHOT"));
    }

    QByteArray lxr;
    ASSERT_TRUE(TLxLxrRW(&p.r).SaveToBytes(lxr));
    // The length is given because the literal contains zero bytes, at which a plain C string would
    // end.
    EXPECT_EQ(lxr.left(6), QByteArray("\xF8\xF8\x03\x00\x00\x00", 6));
    TLxReport viewer;
    ASSERT_TRUE(TLxLxrRW(&viewer).LoadFromBytes(lxr));
    ASSERT_EQ(viewer.PageCount(), 3);
    // The stored bytes must come back identical, not merely pages that look the same.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(viewer.Pages[size_t(i)]->Bytes(), p.r.Pages[size_t(i)]->Bytes());
    EXPECT_EQ(viewer.PageHeaders[2]->Rich.PlainText(), QStringLiteral("第3页 共3页"));
    // refused and damaged files leave the pages
    EXPECT_FALSE(TLxLxrRW(&viewer).LoadFromBytes(QByteArray("\xF8\xF8\x00\x00\x00\x00", 6)));
    // A shortened file has to throw, whereas the altered header above only returns false. The cuts
    // start right after the six header bytes and go on in steps of 97, which samples the file
    // without trying every length.
    for (int cut = 6; cut < lxr.size(); cut += 97)
        EXPECT_THROW(TLxLxrRW(&viewer).LoadFromBytes(lxr.left(cut)), ELxStreamError) << cut;
    EXPECT_EQ(viewer.PageCount(), 3);
    // seeded damage: refused or read whole, never a crash, the viewer's pages whole either way
    quint32 seed = 777;
    // A fixed seed gives the same 500 damaged files on every run, so a failure can be repeated.
    // The unsigned arithmetic wraps by definition, and the shift discards the low bits, which
    // repeat soonest in this kind of generator.
    auto rnd = [&] { seed = seed * 1103515245u + 12345u; return seed >> 8; };
    for (int i = 0; i < 500; ++i) {
        // Each round damages a new copy of the good file, so errors do not pile up from one round
        // to the next.
        QByteArray b = lxr;
        for (int k = 0; k < 3; ++k)
            b[qsizetype(rnd() % quint32(b.size()))] = char(rnd());
        // Only ELxStreamError counts as a refusal; another exception leaves the block and fails
        // the test.
        try {
            TLxLxrRW(&viewer).LoadFromBytes(b);
        } catch (const ELxStreamError&) {
        }
        // A damaged file may still be accepted and bring another number of pages, so the count is
        // not fixed at 3. Whatever the viewer holds then must load page by page.
        ASSERT_GE(viewer.PageCount(), 1);
        for (int pg = 0; pg < viewer.PageCount(); ++pg) {
            TLxReport check;
            viewer.LoadPage(pg, check);
        }
    }
    QTemporaryDir dir;
    // The folder "new" does not exist in the fresh temporary directory, so saving has to create
    // it.
    ASSERT_TRUE(TLxLxrRW(&p.r).SaveToFile(dir.filePath(QStringLiteral("new/a.lxr"))));
    TLxReport again;
    ASSERT_TRUE(TLxLxrRW(&again).LoadFromFile(dir.filePath(QStringLiteral("new/a.lxr"))));
    EXPECT_EQ(again.PageCount(), 3);
}

TEST(Prepare, FileStoreUsesOwnFolderAndCleansUp)
{
    QTemporaryDir dir;
    // The program folder decides where the ini file and lxtmp are looked for, so it is set before
    // the settings are reloaded.
    LxSetProgramFolder(dir.path());
    QFile ini(dir.filePath(QStringLiteral("LxReport.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The ini file holds just an unrelated section, and storing pages in files must be in effect
    // all the same.
    ini.write("[Other]\r\nx=1\r\n");
    // Closing writes out the buffered text, which the reload then reads.
    ini.close();
    LxReloadSettings();
    EXPECT_TRUE(SysWords().StoreInFiles());
    {
        Prepared p(25);
        p.style().DtCount = 10;
        p.r.Prepare();
        // One temporary file is expected per page: 25 records at 10 per page make 3.
        ASSERT_EQ(p.r.TempFiles.size(), 3);
        for (const QString& f : p.r.TempFiles)
            EXPECT_TRUE(QFile::exists(f));
        // The names are copied first, so the check does not depend on what ClearPages leaves in
        // TempFiles.
        const QStringList files = p.r.TempFiles;
        p.r.ClearPages();
        for (const QString& f : files)
            EXPECT_FALSE(QFile::exists(f));
    }
    // Sets up a page file in a folder this report did not use, and a text file beside that folder.
    // The cleanup must take the first and leave the second.
    QDir().mkpath(dir.filePath(QStringLiteral("lxtmp/p999999999")));
    QFile left(dir.filePath(QStringLiteral("lxtmp/p999999999/lxrpt0.pg_")));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();
    QFile text(dir.filePath(QStringLiteral("lxtmp/keep.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.close();
    LxClearTempPages();
    EXPECT_FALSE(left.exists());
    EXPECT_TRUE(text.exists());
    QFile::remove(ini.fileName());
    // The program folder outlives this test, so it is reset before the temporary directory
    // disappears.
    LxSetProgramFolder(QString());
}

TEST(Print, CopiesAndPdf)
{
    Prepared p(25);
    p.style().DtCount = 10;
    p.r.Prepare();
    TLxVirtualPrinter v;
    // Pages are given as 0-based first and last, followed by the copies. Three copies of pages 1
    // to 2 come out collated as 1, 2, 1, 2, 1, 2: six sheets in a single job.
    LxPrintPages(p.r, v, 1, 2, 3);
    EXPECT_EQ(v.Printed, (std::vector<int>{1, 2, 1, 2, 1, 2}));
    EXPECT_EQ(v.Jobs, 1);
    EXPECT_EQ(v.SheetCount, 6);

    QTemporaryDir dir;
    TLxPdfFilePrinter pdf(dir.path());
    pdf.NextFileName = QStringLiteral("list.pdf");
    LxPrintPages(p.r, pdf, 0, 2, 1);
    ASSERT_TRUE(QFile::exists(pdf.LastFile));
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    // Skipping leaves the test here, after the checks that need no outside tool have already run.
    if (pdfinfo.isEmpty())
        GTEST_SKIP() << "pdfinfo is not installed";
    QProcess info;
    info.start(pdfinfo, {pdf.LastFile});
    ASSERT_TRUE(info.waitForFinished());
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("Pages:\\s+3")))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("595 x 842"))) << out.toStdString();   // A4 in points
    QProcess text;
    // The "-" sends the extracted text to standard output instead of a file.
    text.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")), {pdf.LastFile, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished());
    const QString t = QString::fromUtf8(text.readAllStandardOutput());
    // The last record stands on the third page, so finding it shows that the text of that page was
    // written too.
    EXPECT_TRUE(t.contains(QStringLiteral("商品25"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("销售清单")));
    // the words stand where the cells put them: page pixels at 96 per inch are 0.75 points
    QProcess bbox;
    // This mode prints each word with its box; the range 1 to 1 keeps to the first page, which is
    // the one loaded for comparison below.
    bbox.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
               {QStringLiteral("-bbox-layout"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                QStringLiteral("1"), pdf.LastFile, QStringLiteral("-")});
    ASSERT_TRUE(bbox.waitForFinished());
    const QString html = QString::fromUtf8(bbox.readAllStandardOutput());
    // The closing tag right after 商品1 keeps the pattern from matching 商品10.
    const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>商品1</word>"));
    const QRegularExpressionMatch m = word.match(html);
    ASSERT_TRUE(m.hasMatch()) << html.left(2000).toStdString();
    TLxReport page;
    p.r.LoadPage(0, page);
    const TLxReportCell* cell = nullptr;
    for (const TLxReportLine* l : page.Lines)
        if (l->Cells.size() == 3 && l->Cells[1]->ValueText == QStringLiteral("商品1"))
            cell = l->Cells[1];
    ASSERT_TRUE(cell);
    // 72 points over 96 pixels per inch is 0.75, so a cell starting at pixel 100 is expected near
    // point 75, give or take 2.
    EXPECT_NEAR(m.captured(1).toDouble(), cell->TextRect.Left * 0.75, 2.0);
    EXPECT_NEAR(m.captured(2).toDouble(), cell->TextRect.Top * 0.75, 3.0);
}

TEST(ToolUtils, CapitalMoney)
{
    // The cases cover the zero rules: 1005 has two zeros but a single 零, 100.05 puts 零 in place of
    // the missing 角, and 0.5 drops the 元 part altogether. 整 closes amounts that end at 元 or 角, and
    // 1.2345 runs down to 厘 and 毫.
    const std::pair<double, const char*> cases[] = {
        {1005, "壹仟零伍元整"}, {10, "壹拾元整"}, {10000, "壹万元整"}, {10.5, "壹拾元零伍角整"}, {100.05, "壹佰元零伍分"},
        {0.5, "伍角整"}, {0, "零元整"}, {-5, "负伍元整"}, {1.2345, "壹元贰角叁分肆厘伍毫"}};
    for (const auto& [v, t] : cases)
        EXPECT_EQ(CapitalMoneyText(v), QString::fromUtf8(t)) << v;
    // An amount with 14 digits before the point is refused with an exception, not cut short.
    EXPECT_THROW(CapitalMoneyText(12345678901234.0), ELxExprError);
    // Each digit is followed by the separator, the last one included, hence the space at the end.
    // An amount of 0 has no digits to show.
    EXPECT_EQ(CapitalMoneyDigits(12.34, QStringLiteral(" ")), QStringLiteral("壹 贰 叁 肆 "));
    EXPECT_EQ(CapitalMoneyDigits(0, QStringLiteral(" ")), QString());
}

TEST(Functions, EdgeCases)
{
    TLxReport r;
    auto ds = lxtest::makeDataSet(QStringLiteral("d"), 3);
    r.DataSets()->AddDataSet(QStringLiteral("d"), ds.get());
    auto calc = [&](const char* e) { return lxvar::ToText(r.Parser.Calc(QString::fromUtf8(e))); };
    // The amounts are 1.5 times 1, 2 and 3, so they add up to 9.
    EXPECT_EQ(calc("sum(d, d.金额)"), "9");
    EXPECT_EQ(calc("count(d)"), "3");
    EXPECT_EQ(calc("countIf(d, d.编号>1)"), "2");
    // The inner sum is 9 for each of the three records: 9 + 3 * 9 = 36. A running total shared by
    // both levels would give another figure.
    EXPECT_EQ(calc("sum(d, d.金额 + sum(d, d.金额))"), "36");   // the inner sum has its own total
    // Halves go up here; rounding half to even would give 2.
    EXPECT_EQ(calc("RoundCN(2.5)"), "3");
    EXPECT_EQ(calc("RoundCN(-2.7)"), "-3");
    EXPECT_EQ(calc("RoundTo(2.345, 1)"), "2.3");
    // The second argument is the number of decimals kept, so 1.29 is cut to 1.2.
    EXPECT_EQ(calc("floor(1.29, 1)"), "1.2");
    // Both positions count from 1 and both ends are included, so 2 to 4 takes three characters.
    EXPECT_EQ(calc("SubStrByIndex('abcdef', 2, 4)"), "bcd");
    EXPECT_EQ(calc("Pos('c', 'abc')"), "3");
    EXPECT_EQ(calc("FormatDate('yyyy年mm月dd日', StrToDate('2024-03-05'))"), QStringLiteral("2024年03月05日"));
    EXPECT_EQ(calc("HZStrToFloat('12.5公斤')"), "12.5");
    // Only a number at the start of the text is read; a leading word gives 0.
    EXPECT_EQ(calc("HZStrToFloat('约12')"), "0");
    EXPECT_EQ(calc("MonthDiff(StrToDate('2023-12-01'), StrToDate('2024-01-01'))"), "1");
    // An unknown data set gives an empty result and does not throw.
    EXPECT_EQ(calc("sum(NoSuchTable, x)"), "");
    EXPECT_EQ(calc("GetCMoney(1005)"), QStringLiteral("壹仟零伍元整"));
    // Read after the sums and counts, this also shows that they leave the data set on its first
    // record.
    EXPECT_EQ(calc("d.名称"), QStringLiteral("商品1"));
}

TEST(Prepare, MasterDetailEachMasterOnItsPages)
{
    auto masters = std::make_unique<TClientDataSet>(nullptr, QStringLiteral("主表"));
    masters->AddFieldDef(QStringLiteral("单号"), TFieldType::String, 20);
    masters->CreateDataSet();
    // The quote inside A'1 checks that a key value survives being used to select its details. B2
    // has no details at all.
    for (const char* no : {"A'1", "B2", "C3"})
        masters->AppendRecord({QString::fromUtf8(no)});
    auto details = std::make_unique<TClientDataSet>(nullptr, QStringLiteral("细表"));
    details->AddFieldDef(QStringLiteral("单号"), TFieldType::String, 20);
    details->AddFieldDef(QStringLiteral("行"), TFieldType::Integer);
    details->CreateDataSet();
    for (int i = 1; i <= 2; ++i)
        details->AppendRecord({QStringLiteral("A'1"), i});
    // 30 rows at 40 pixels or more need at least 1200 pixels, which carries C3 over to a second
    // page: 1 + 1 + 2 = 4 pages.
    for (int i = 1; i <= 30; ++i)
        details->AppendRecord({QStringLiteral("C3"), i});
    TLxReport r;
    r.DataSets()->AddDataSet(QStringLiteral("主表"), masters.get());
    r.DataSets()->AddDataSet(QStringLiteral("细表"), details.get());
    r.OnError = [](const QString& e) { ADD_FAILURE() << e.toStdString(); };
    // The numbers at the line ends are the indexes that the band starts below refer to.
    lxtest::addLine(r, {QStringLiteral("报表头")}, 400);                                           // 0
    lxtest::addLine(r, {QStringLiteral("页头")}, 400);                                             // 1
    lxtest::addLine(r, {QStringLiteral("'主表.单号")}, 400);                                       // 2 master
    TLxReportLine* d = lxtest::addLine(r, {QStringLiteral("'细表.单号"), QStringLiteral("'细表.行")}, 400);   // 3 detail
    for (TLxReportCell* c : d->Cells)
        c->MinHeight = 40;
    lxtest::addLine(r, {QStringLiteral("细项合计"), QStringLiteral("=count(细表)")}, 400);          // 4
    lxtest::addLine(r, {QStringLiteral("页尾")}, 400);                                             // 5
    lxtest::addLine(r, {QStringLiteral("表尾")}, 400);                                             // 6
    r.Relayout();
    auto s = std::make_unique<TLxStylerMD>(&r);
    s->RptHead = 0; s->PageHead = 1; s->RptMaster = 2; s->RptDetail = 3; s->DetailFoot = 4; s->PageFoot = 5; s->RptFoot = 6;
    s->DataListMaster = QStringLiteral("主表");
    s->DataListDt = QStringLiteral("细表");
    s->MasterKey = s->DetailKey = QStringLiteral("单号");
    // The report takes over the style, and s is empty afterwards, so the fields have to be set
    // before this.
    r.SetStyle(std::move(s));
    r.Prepare();
    ASSERT_EQ(r.PageCount(), 4);
    // Turns a page into one string per line: the first value, then '|' and the second value where
    // there is a second cell.
    auto texts = [&](int i) {
        TLxReport page;
        r.LoadPage(i, page);
        QStringList t;
        for (const TLxReportLine* l : page.Lines)
            t << l->Cells[0]->ValueText + (l->Cells.size() > 1 ? '|' + l->Cells[1]->ValueText : QString());
        return t;
    };
    // The report head stands only on the first page, and the report foot is still absent here.
    EXPECT_EQ(texts(0), QStringList({"报表头", "页头", "A'1", "A'1|1", "A'1|2", "细项合计|2", "页尾"}));
    EXPECT_EQ(texts(1), QStringList({"页头", "B2", "细项合计|", "页尾"}));   // a count of 0 shows empty
    const QStringList p3 = texts(2), p4 = texts(3);
    EXPECT_EQ(p3.value(1), "C3");
    // A master row is not repeated where its details continue. The test is for a whole entry, so
    // detail rows such as "C3|20" do not match.
    EXPECT_FALSE(p4.contains("C3"));
    EXPECT_EQ(p4.first(), "页头");
    EXPECT_EQ(p4.mid(p4.size() - 3), QStringList({"细项合计|30", "页尾", "表尾"}));
    // The '|' leaves out the master row, so the 30 detail rows are counted across both pages.
    EXPECT_EQ(p3.filter("C3|").size() + p4.filter("C3|").size(), 30);
    // Preparation must leave the detail set without a filter, as it found it.
    EXPECT_FALSE(details->Filtered());
}

TEST(Prepare, GroupsInKeyOrderWithTheirTotals)
{
    auto ds = std::make_unique<TClientDataSet>(nullptr, QStringLiteral("d"));
    ds->AddFieldDef(QStringLiteral("组"), TFieldType::String, 10);
    ds->AddFieldDef(QStringLiteral("号"), TFieldType::Integer);
    ds->AddFieldDef(QStringLiteral("额"), TFieldType::Float);
    ds->CreateDataSet();
    // Records arrive out of key order, and the amounts are powers of two, so a total tells which
    // records went into it: 5 can only be 1 + 4, the two of group B.
    ds->AppendRecord({QStringLiteral("B"), 1, 1.0});
    ds->AppendRecord({QStringLiteral("A"), 2, 2.0});
    ds->AppendRecord({QStringLiteral("B"), 3, 4.0});
    ds->AppendRecord({QStringLiteral("C"), 4, 8.0});
    TLxReport r;
    r.DataSets()->AddDataSet(QStringLiteral("d"), ds.get());
    r.OnError = [](const QString& e) { ADD_FAILURE() << e.toStdString(); };
    lxtest::addLine(r, {QStringLiteral("表头")}, 400);                                         // 0
    lxtest::addLine(r, {QStringLiteral("组"), QStringLiteral("'d.组")}, 400);                  // 1 group head
    lxtest::addLine(r, {QStringLiteral("'d.号"), QStringLiteral("'d.额")}, 400);               // 2 detail
    lxtest::addLine(r, {QStringLiteral("小计"), QStringLiteral("=sum(d, d.额)")}, 400);        // 3 group foot
    lxtest::addLine(r, {QStringLiteral("页计"), QStringLiteral("=sum(d, d.额)")}, 400);        // 4 page foot
    lxtest::addLine(r, {QStringLiteral("总计"), QStringLiteral("=sum(d, d.额)")}, 400);        // 5 report foot
    auto s = std::make_unique<TLxStyleGroup>(&r);
    // Starts[1] stays at -1, so this template has no page head.
    s->Starts[0] = 0; s->Starts[2] = 1; s->Starts[3] = 2; s->Starts[4] = 3; s->Starts[5] = 4; s->Starts[6] = 5;
    s->DataListDt = QStringLiteral("d");
    s->GroupField = QStringLiteral("组");
    r.SetStyle(std::move(s));
    r.Prepare();
    ASSERT_EQ(r.PageCount(), 1);
    TLxReport page;
    r.LoadPage(0, page);
    QStringList rows;
    for (const TLxReportLine* l : page.Lines)
        rows << l->Cells[0]->ValueText + '|' + (l->Cells.size() > 1 ? l->Cells[1]->ValueText : QString());
    // Groups come out in key order while records keep their own order inside a group, 1 before 3
    // in B. The same sum expression covers the group, the page or the whole list, depending on the
    // band it stands in.
    EXPECT_EQ(rows, QStringList({"表头|", "组|A", "2|2", "小计|2", "组|B", "1|1", "3|4", "小计|5", "组|C", "4|8",
                                 "小计|8", "页计|15", "总计|15"}));
}

TEST(Prepare, LongGroupContinuesWithItsHeadAgain)
{
    // Run once without and once with the group head repeated on continuation pages.
    for (int again : {0, 1}) {
        auto ds = std::make_unique<TClientDataSet>(nullptr, QStringLiteral("d"));
        ds->AddFieldDef(QStringLiteral("组"), TFieldType::Integer);
        ds->AddFieldDef(QStringLiteral("号"), TFieldType::Integer);
        ds->CreateDataSet();
        // Records 1 to 50 get key 10 and the last ten get key 9, so sorting by value moves 51 to
        // the front. As text, "10" would come before "9".
        for (int i = 1; i <= 60; ++i)
            ds->AppendRecord({i <= 50 ? 10 : 9, i});
        TLxReport r;
        r.DataSets()->AddDataSet(QStringLiteral("d"), ds.get());
        r.OnError = [](const QString& e) { ADD_FAILURE() << e.toStdString(); };
        lxtest::addLine(r, {QStringLiteral("组头"), QStringLiteral("'d.组")}, 400);   // 0
        TLxReportLine* d = lxtest::addLine(r, {QStringLiteral("'d.号")}, 400);        // 1
        // 50 rows of at least 40 pixels take 2000 pixels, more than one page holds, so the group
        // with key 10 has to be split.
        d->Cells[0]->MinHeight = 40;
        lxtest::addLine(r, {QStringLiteral("组尾"), QStringLiteral("=count(d)")}, 400);  // 2
        auto s = std::make_unique<TLxStyleGroup>(&r);
        s->Starts[2] = 0; s->Starts[3] = 1; s->Starts[4] = 2;
        s->DataListDt = QStringLiteral("d");
        s->GroupField = QStringLiteral("组");
        s->GroupHeadOnNewPage = quint8(again);
        s->EachGroupNewPage = 1;
        r.SetStyle(std::move(s));
        r.Prepare();
        ASSERT_GE(r.PageCount(), 3);
        QStringList all;
        int heads = 0, feet = 0;
        for (int i = 0; i < r.PageCount(); ++i) {
            TLxReport page;
            r.LoadPage(i, page);
            for (const TLxReportLine* l : page.Lines) {
                const QString t = l->Cells[0]->ValueText;
                // A comparison counts as 1 or 0, so these lines tally the heads and feet.
                heads += t == QStringLiteral("组头");
                feet += t == QStringLiteral("组尾");
                if (t != QStringLiteral("组头") && t != QStringLiteral("组尾"))
                    all << t;
            }
            EXPECT_LT(page.Lines.back()->LineRect.Bottom, page.AvailableHeight());
        }
        EXPECT_EQ(all.size(), 60);
        EXPECT_EQ(all.first(), "51");   // 9 sorts before 10: values, not texts
        // A group gets one foot, at its real end, however many pages it runs over.
        EXPECT_EQ(feet, 2);
        // The number of repeated heads depends on the page height, so only a lower limit is
        // checked; without repeating there is exactly one per group.
        if (again)
            EXPECT_GT(heads, 2);
        else
            EXPECT_EQ(heads, 2);
    }
}

TEST(Prepare, CrossTabRepeatsCrossCellsPerColumnRecord)
{
    auto months = std::make_unique<TClientDataSet>(nullptr, QStringLiteral("月"));
    months->AddFieldDef(QStringLiteral("月份"), TFieldType::Integer);
    months->CreateDataSet();
    for (int m = 1; m <= 12; ++m)
        months->AppendRecord({m});
    auto sales = std::make_unique<TClientDataSet>(nullptr, QStringLiteral("销"));
    sales->AddFieldDef(QStringLiteral("商品"), TFieldType::String, 10);
    sales->AddFieldDef(QStringLiteral("月份"), TFieldType::Integer);
    sales->AddFieldDef(QStringLiteral("数量"), TFieldType::Float);
    sales->CreateDataSet();
    // Good number i is sold only in month i % 12 + 1, so each row has one cell to fill.
    for (int i = 0; i < 40; ++i)
        sales->AppendRecord({QStringLiteral("货%1").arg(i), i % 12 + 1, double(i)});
    TLxReport r;
    r.DataSets()->AddDataSet(QStringLiteral("月"), months.get());
    r.DataSets()->AddDataSet(QStringLiteral("销"), sales.get());
    r.OnError = [](const QString& e) { ADD_FAILURE() << e.toStdString(); };
    lxtest::addLine(r, {QStringLiteral("商品"), QStringLiteral("'月.月份")}, 200);               // 0 page head
    // Compares the current records of both data sets, so the expression must be evaluated once per
    // month for each good.
    lxtest::addLine(r, {QStringLiteral("'销.商品"), QStringLiteral("=IF(销.月份=月.月份, 销.数量, 0)")}, 200);   // 1 detail
    // 40 rows at 40 pixels take at least 1600 pixels, which forces a second page and so tests the
    // repeated head.
    r.GetCell(1, 0)->MinHeight = 40;
    auto s = std::make_unique<TLxStyleCross>(&r);
    s->Starts[1] = 0;
    s->Starts[2] = 1;
    s->DataListRow = QStringLiteral("销");
    s->DataListCol = QStringLiteral("月");
    // Marks the second cell of both lines, so caption and quantity are repeated together for the
    // months.
    s->CrossArea = QStringLiteral("1:2,2:2");
    r.SetStyle(std::move(s));
    r.Prepare();
    ASSERT_GE(r.PageCount(), 2);
    QStringList goods;
    for (int i = 0; i < r.PageCount(); ++i) {
        TLxReport page;
        r.LoadPage(i, page);
        // One fixed cell and twelve month cells make 13.
        ASSERT_EQ(page.Lines[0]->Cells.size(), 13u);
        EXPECT_EQ(page.Lines[0]->Cells[1]->ValueText, "1");
        EXPECT_EQ(page.Lines[0]->Cells[12]->ValueText, "12");
        for (size_t l = 1; l < page.Lines.size(); ++l) {
            const auto& cells = page.Lines[l]->Cells;
            ASSERT_EQ(cells.size(), 13u);
            goods << cells[0]->ValueText;
            const int n = goods.size() - 1;
            // Cell 0 holds the name, so month m stands in cell m: good 14 has its 14 in cell 14 %
            // 12 + 1 = 3. Good 0 has quantity 0, which shows as empty.
            EXPECT_EQ(cells[size_t(n % 12 + 1)]->ValueText, n == 0 ? QString() : QString::number(n)) << n;
        }
        EXPECT_LT(page.Lines.back()->LineRect.Bottom, page.AvailableHeight());
    }
    EXPECT_EQ(goods.size(), 40);
    EXPECT_EQ(goods.last(), QStringLiteral("货39"));
}

TEST(Prepare, LabelStyleCutsByHeight)
{
    TLxReport r;
    r.OnError = [](const QString& e) { ADD_FAILURE() << e.toStdString(); };
    // Line i evaluates to i + 1, so the printed values number the lines from 1. No style is set,
    // so the report's default one is at work.
    for (int i = 0; i < 100; ++i)
        lxtest::addLine(r, {QStringLiteral("=%1+1").arg(i)}, 200);
    r.Prepare();
    ASSERT_GE(r.PageCount(), 2);
    int rows = 0;
    for (int i = 0; i < r.PageCount(); ++i) {
        TLxReport page;
        r.LoadPage(i, page);
        // The first line of each page must carry on directly from the count of the pages before
        // it.
        EXPECT_EQ(page.Lines.front()->Cells[0]->ValueText, QString::number(rows + 1));
        rows += int(page.Lines.size());
        EXPECT_LT(page.Lines.back()->LineRect.Bottom, page.AvailableHeight());
    }
    EXPECT_EQ(rows, 100);
    TLxReport one;
    lxtest::addLine(one, {QStringLiteral("a")}, 200);
    one.Prepare();
    EXPECT_EQ(one.PageCount(), 1);
}

TEST(Prepare, ColumnsAndAutoPaperHeight)
{
    Prepared p(45);
    // 45 records at 10 per page make five logical pages; two columns put them side by side on
    // three sheets.
    p.style().DtCount = 10;
    p.r.Columns = 2;
    p.r.Prepare();
    ASSERT_EQ(p.r.PageCount(), 3);   // five pages, two by two
    TLxReport third;
    p.r.LoadPage(2, third);
    EXPECT_EQ(third.Lines[1]->Cells.size(), 3u);   // the fifth page alone
    TLxReport first;
    p.r.LoadPage(0, first);
    EXPECT_EQ(first.Lines[1]->Cells.size(), 6u);
    // The second column begins exactly where the third cell of the first one ends.
    EXPECT_EQ(first.Lines[1]->Cells[3]->Left, first.Lines[1]->Cells[2]->Left + first.Lines[1]->Cells[2]->Width);

    Prepared q(3);
    q.r.AutoPaperHeight = true;
    q.r.Prepare();
    ASSERT_EQ(q.r.PageCount(), 1);
    TLxReport page;
    q.r.LoadPage(0, page);
    EXPECT_EQ(page.PaperCode, 256);
    // The paper shrinks to the few lines present, yet it must still hold the last line and the
    // bottom margin.
    EXPECT_LT(page.PageHeightPx, 400);
    EXPECT_GE(page.PageHeightPx, page.Lines.back()->LineRect.Bottom + page.BottomMarginPx + 9);
}

TEST(Prepare, SubReportRowsTakeTheCellsPlace)
{
    auto ds = lxtest::makeDataSet(QStringLiteral("明细"), 3);
    TLxReport r;
    r.DataSets()->AddDataSet(QStringLiteral("明细"), ds.get());
    r.OnError = [](const QString& e) { ADD_FAILURE() << e.toStdString(); };
    lxtest::addLine(r, {QStringLiteral("上")}, 300);
    TLxReportLine* holder = lxtest::addLine(r, {QStringLiteral("被替换"), QString()}, 300);
    auto* sub = new TLxSubReport;
    // This cell is not created by addLine, so its line and width are set by hand. The width comes
    // from the old cell and must be read before that cell is deleted.
    sub->Line = holder;
    sub->Width = holder->Cells[1]->Width;
    sub->Text = QStringLiteral("x");
    // The link to the embedded page is by name and must equal its PageName below.
    sub->SubReportName = QStringLiteral("子页");
    delete holder->Cells[1];
    holder->Cells[1] = sub;
    lxtest::addLine(r, {QStringLiteral("下")}, 300);
    // The line was altered after it was added, so the layout is computed again.
    r.Relayout();
    auto* page = new TLxReport;
    page->PageName = QStringLiteral("子页");
    r.AddSubReport(page);
    lxtest::addLine(*page, {QStringLiteral("'明细.名称")}, 300);
    auto ps = std::make_unique<TLxStylerList>(page);
    // Only the detail band is set, so the page yields one line for each of the three records.
    ps->RptDt = 0;
    ps->DataListDt = QStringLiteral("明细");
    page->SetStyle(std::move(ps));
    auto* loose = new TLxReport;   // a page no cell embeds: its pages follow
    loose->PageName = QStringLiteral("附页");
    r.AddSubReport(loose);
    lxtest::addLine(*loose, {QStringLiteral("附")}, 300);
    r.Prepare();
    ASSERT_EQ(r.PageCount(), 2);
    TLxReport p0;
    r.LoadPage(0, p0);
    QStringList texts;
    for (const TLxReportLine* l : p0.Lines)
        texts << l->Cells[0]->ValueText;
    // The rows replace the whole holder line: the text of its first cell is gone too, and the
    // lines above and below stay in place.
    EXPECT_EQ(texts, QStringList({"上", "商品1", "商品2", "商品3", "下"}));
    TLxReport p1;
    r.LoadPage(1, p1);
    EXPECT_EQ(p1.Lines[0]->Cells[0]->ValueText, QStringLiteral("附"));
}

TEST(Print, ShrunkLastPageIsAJobOfItsOwn)
{
    Prepared p(25);
    p.style().DtCount = 10;
    p.r.AutoPaperHeight = true;
    p.r.Prepare();
    ASSERT_EQ(p.r.PageCount(), 3);
    TLxVirtualPrinter v;
    // Keeps the printed sheets, so that their heights can be compared.
    v.KeepSheets = true;
    LxPrintPages(p.r, v, 0, 2, 1);
    EXPECT_EQ(v.Printed, (std::vector<int>{0, 1, 2}));
    // Pages 0 and 1 share a paper size and a job; the shortened last page needs a second one.
    EXPECT_EQ(v.Jobs, 2);
    ASSERT_EQ(v.Sheets.size(), 3);
    EXPECT_LT(v.Sheets[2].height(), v.Sheets[0].height());
    // a one-page report prints only in that job
    Prepared q(3);
    q.r.AutoPaperHeight = true;
    q.r.Prepare();
    TLxVirtualPrinter w;
    LxPrintPages(q.r, w, 0, 0, 1);
    // One sheet is printed although two jobs are involved, since the other one ends as aborted.
    EXPECT_EQ(w.SheetCount, 1);
    EXPECT_EQ(w.Aborted, 1);
}

// A line that cannot fit an empty page goes on a page of its own (clipped there) instead of
// being carried forward for ever: a page head, a record or a report foot taller than the page,
// and a paper so short that nothing fits, each prepare to a bounded page list that still holds
// every record once.
TEST(Prepare, LinesTallerThanThePageEndOnPagesOfTheirOwn)
{
    enum Tall { DetailRow, PageHead, ReportFoot, TinyPaper };
    for (Tall tall : {DetailRow, PageHead, ReportFoot, TinyPaper}) {
        constexpr int rows = 5;
        Prepared p(rows);
        // A line too tall for the page may be reported as an error, which is not a failure in this
        // test.
        p.r.OnError = nullptr;
        if (tall == TinyPaper) {
            p.r.SetPaper(256, 2100, 0, -1, 80);   // 8 mm: less than the margins and one row
        } else {
            // Line indexes in the template built by makeListReport: 2 is the detail, 1 the page
            // head and 4 the report foot.
            const int line = tall == DetailRow ? 2 : tall == PageHead ? 1 : 4;
            p.r.Lines[size_t(line)]->Height = p.r.PageHeightPx * 2;
        }
        p.r.Relayout();
        // A run away preparation is stopped, so that the test fails instead of hanging.
        p.r.OnNewPage = [&](TLxReport* r, int& no) {
            if (no > 200)
                r->CancelPrepare = true;
        };
        p.r.Prepare();
        SCOPED_TRACE(int(tall));
        // Still false means that the stop at 200 pages was never reached and the preparation ended
        // by itself.
        EXPECT_FALSE(p.r.CancelPrepare);
        ASSERT_GE(p.r.PageCount(), 1);
        // The limit allows each record a page of its own and three more, 5 + 3 = 8.
        EXPECT_LE(p.r.PageCount(), rows + 3);
        QStringList seen;
        for (int i = 0; i < p.r.PageCount(); ++i) {
            TLxReport page;
            p.r.LoadPage(i, page);
            for (const TLxReportLine* l : page.Lines)
                if (l->Cells.size() == 3 && l->Cells[1]->ValueText.startsWith(QStringLiteral("商品")))
                    seen << l->Cells[1]->ValueText;
        }
        // Comparing the whole list catches a record that is skipped as well as one that is printed
        // again after being carried over.
        EXPECT_EQ(seen, QStringList({"商品1", "商品2", "商品3", "商品4", "商品5"}));
    }
}
