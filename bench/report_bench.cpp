// The report engine: 10,000 records in a list-style, two-pass template with pages held in files,
// prepared and printed to the PDF-file printer, beside plain QPainter writing the same texts at
// the same places into a QPdfWriter (same pages, same run); the ratio, the Prepare time and the
// memory growth are printed. Then a 50-row bill from its template file to page 1 painted.
#include "LxPrinter.h"
#include "LxSettings.h"
#include "LxStyles.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Takes the number from a line such as "VmRSS:   12345 kB": the label's six characters are cut,
// the blanks trimmed and the first word read, giving 12345. Returns 0 where the file or the line
// is missing, as on systems without /proc, and the memory growth then says nothing.
long rssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The name 明细 ties three things together: the cell texts, DataListDt in the style and the name
// given to AddDataSet. The values repeat in short cycles; row 100 has quantity 100 % 17 + 1 = 16
// and amount 3 * 3.25 = 9.75. First() takes the cursor back from the last row appended.
std::unique_ptr<TClientDataSet> dataSet(int rows)
{
    auto ds = std::make_unique<TClientDataSet>(nullptr, QStringLiteral("明细"));
    ds->setObjectName(QStringLiteral("明细"));
    ds->AddFieldDef(QStringLiteral("编号"), TFieldType::Integer);
    ds->AddFieldDef(QStringLiteral("名称"), TFieldType::String, 40);
    ds->AddFieldDef(QStringLiteral("数量"), TFieldType::Float);
    ds->AddFieldDef(QStringLiteral("金额"), TFieldType::Float);
    ds->CreateDataSet();
    for (int i = 1; i <= rows; ++i)
        ds->AppendRecord({i, QStringLiteral("商品名称%1").arg(i), i % 17 + 1.0, (i % 97) * 3.25});
    ds->First();
    return ds;
}

// The order matters: the texts are set before the cells' heights are worked out, and the heights
// before Relayout places the lines.
void line(TLxReport& r, const QStringList& texts)
{
    TLxReportLine* l = r.AddLine(int(texts.size()), 680);
    for (int i = 0; i < texts.size(); ++i)
        l->Cells[size_t(i)]->Text = texts[i];
    r.CalculateAll();
    for (TLxReportCell* c : l->Cells)
        c->CalcHeight();
    r.Relayout();
}

void listTemplate(TLxReport& r, bool twoPass)
{
    line(r, {QStringLiteral("商品销售清单")});
    line(r, {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("数量"), QStringLiteral("金额")});
    line(r, {QStringLiteral("'明细.编号"), QStringLiteral("'明细.名称"), QStringLiteral("'明细.数量"), QStringLiteral("'明细.金额")});
    line(r, {QStringLiteral("本页小计"), QStringLiteral("=sum(明细, 明细.金额)"), QStringLiteral("=页码#"), QStringLiteral("=总页数#")});
    line(r, {QStringLiteral("合计"), QStringLiteral("=count(明细)")});
    auto s = std::make_unique<TLxStylerList>(&r);
    // These are line numbers in the order the lines were added above, from 0 for the title to 4
    // for the totals. Inserting or moving a line means changing them.
    s->RptHead = 0; s->PageHead = 1; s->RptDt = 2; s->PageFoot = 3; s->RptFoot = 4;
    s->DataListDt = QStringLiteral("明细");
    r.SetStyle(std::move(s));
    r.TwoPass = twoPass;
}

// One drawText call of the baseline with all it needs, so that the timed loop draws without asking
// the report for anything.
struct Text
{
    QRect rect;
    QFont font;
    int flags;
    QString text;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    LxSetProgramFolder(dir.path());
    QFile ini(dir.filePath(QStringLiteral("LxReport.ini")));
    ini.open(QIODevice::WriteOnly);
    // The settings file is written and closed before the reload, and the reload comes before
    // Prepare, so that the pages are already kept in files when the first one is made.
    ini.write("[Prepare]\r\nStore=file\r\n");
    ini.close();
    LxReloadSettings();

    auto ds = dataSet(10000);
    TLxReport r;
    listTemplate(r, true);
    // The report gets a plain pointer and main keeps ownership; ds is declared before r and so is
    // destroyed after it.
    r.DataSets()->AddDataSet(QStringLiteral("明细"), ds.get());
    const long rss0 = rssKb();
    QElapsedTimer t;
    t.start();
    r.Prepare();
    const double prepareMs = t.nsecsElapsed() / 1e6;
    // Read before printing starts, so the growth shown is that of Prepare alone.
    const long rss1 = rssKb();
    t.restart();
    TLxPdfFilePrinter pdf(dir.path());
    pdf.NextFileName = QStringLiteral("engine.pdf");
    LxPrintPages(r, pdf, 0, r.PageCount() - 1, 1);
    const double printMs = t.nsecsElapsed() / 1e6;

    // The same texts at the same places, gathered from the pages before timing.
    std::vector<std::vector<Text>> pages;
    // Each page is loaded into a report of its own and copied out as plain values, which outlive
    // that report. This loop runs between the two timings and counts for neither.
    for (int i = 0; i < r.PageCount(); ++i) {
        TLxReport page;
        r.LoadPage(i, page);
        std::vector<Text> texts;
        for (const TLxReportLine* l : page.Lines)
            for (const TLxReportCell* c : l->Cells)
                texts.push_back({QRect(c->TextRect.Left, c->TextRect.Top, c->TextRect.Right - c->TextRect.Left,
                                       c->TextRect.Bottom - c->TextRect.Top),
                                 c->LogFont.ToQFont(), Qt::TextWordWrap, c->GetDisplayText()});
        pages.push_back(std::move(texts));
    }
    t.restart();
    {
        // The block ends the painter and then the writer before the clock is read, so finishing
        // the PDF is part of the baseline's time.
        QPdfWriter w(dir.filePath(QStringLiteral("baseline.pdf")));
        w.setResolution(300);
        w.setPageSize(QPageSize(QPageSize::A4));
        w.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&w);
        // The rectangles are in units of kLxDpi and the writer works at 300 dots per inch. The
        // scale is set anew inside save and restore on each page; without that pair it would
        // multiply from page to page.
        const double s = 300.0 / kLxDpi;
        for (size_t i = 0; i < pages.size(); ++i) {
            // The writer starts with a page already open, so only the second and later pages ask
            // for a new one.
            if (i)
                w.newPage();
            p.save();
            p.scale(s, s);
            for (const Text& x : pages[i]) {
                p.setFont(x.font);
                p.drawText(x.rect, x.flags, x.text);
            }
            p.restore();
        }
    }
    const double baseMs = t.nsecsElapsed() / 1e6;
    std::printf("10000 records, list style, two passes, pages in files: %d pages\n", r.PageCount());
    std::printf("  Prepare            %9.1f ms   (aim < 2000 ms)\n", prepareMs);
    std::printf("  print to PDF file  %9.1f ms\n", printMs);
    std::printf("  plain QPdfWriter   %9.1f ms\n", baseMs);
    std::printf("  ratio print/plain  %9.2fx   (prepare+print)/plain %.2fx   (aim within 3x)\n", printMs / baseMs,
                (prepareMs + printMs) / baseMs);
    std::printf("  memory growth      %9.1f MB  (aim < 50 MB)\n", (rss1 - rss0) / 1024.0);
    r.ClearPages();

    // A 50-row bill: template file to page 1 painted.
    auto bill = dataSet(50);
    {
        TLxReport tmpl;
        listTemplate(tmpl, false);
        tmpl.SaveAs(dir.filePath(QStringLiteral("bill.apt")));
    }
    LxSetProgramFolder(dir.path() + QStringLiteral("/none"));
    double best = 1e9;
    // The best of five runs is kept. Each run loads, prepares and paints with a new report, so
    // nothing prepared in one report is reused by the next; only the 50 rows are shared.
    for (int run = 0; run < 5; ++run) {
        t.restart();
        TLxReport b;
        b.LoadFromFile(dir.filePath(QStringLiteral("bill.apt")));
        b.DataSets()->AddDataSet(QStringLiteral("明细"), bill.get());
        b.Prepare();
        QImage img(b.PageWidthPx, b.PageHeightPx, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        b.PaintPage(0, p, QRectF(0, 0, img.width(), img.height()));
        p.end();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    std::printf("50-row bill, template file to page 1 painted: %.1f ms (aim < 300 ms)\n", best);
    return 0;
}
