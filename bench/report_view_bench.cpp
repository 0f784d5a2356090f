// The preview and the designer: switching pages in the preview of a 250-page report beside the
// engine painting the same page into a QImage (same run); opening the designer on a 300-cell
// template; a 50-row form from template to the preview showing its first page.
#include "BenchTiming.h"
#include "LxDesigner.h"
#include "LxPreviewForm.h"
#include "LxReportCtrl.h"
#include "LxStyles.h"
#include "uSeams.h"
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

namespace {
// The caller owns the data set and the reports only get its pointer, so it must outlive them.
// First() puts the cursor back at the start after the rows have been added.
std::unique_ptr<TClientDataSet> dataSet(int rows)
{
    auto ds = std::make_unique<TClientDataSet>(nullptr, QStringLiteral("明细"));
    ds->AddFieldDef(QStringLiteral("编号"), TFieldType::Integer);
    ds->AddFieldDef(QStringLiteral("名称"), TFieldType::String, 40);
    ds->AddFieldDef(QStringLiteral("金额"), TFieldType::Float);
    ds->CreateDataSet();
    for (int i = 1; i <= rows; ++i)
        ds->AppendRecord({i, QStringLiteral("商品名称%1").arg(i), (i % 97) * 3.25});
    ds->First();
    return ds;
}

// The texts go in first and one Relayout follows for all lines. The style then refers to the lines
// by their position in rows: 0 title, 1 page head, 2 the detail line repeated for the records, 3
// page foot.
void listTemplate(TLxReport& r)
{
    const QStringList rows[] = {{QStringLiteral("商品清单"), QString(), QString()},
                                {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("金额")},
                                {QStringLiteral("'明细.编号"), QStringLiteral("'明细.名称"), QStringLiteral("'明细.金额")},
                                {QStringLiteral("第&[页码]页"), QString(), QString()}};
    for (const QStringList& t : rows) {
        TLxReportLine* l = r.AddLine(3, 680);
        for (int i = 0; i < 3; ++i)
            l->Cells[size_t(i)]->Text = t[i];
    }
    r.Relayout();
    auto s = std::make_unique<TLxStylerList>(&r);
    s->RptHead = 0;
    s->PageHead = 1;
    s->RptDt = 2;
    s->PageFoot = 3;
    s->DataListDt = QStringLiteral("明细");
    r.SetStyle(std::move(s));
}
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Set before any window is made, so that no modal question can stop the unattended run.
    seam::scriptModal(true);

    // About 250 pages (33 records a page).
    auto ds = dataSet(250 * 33);
    TLxReport r;
    r.DataSets()->AddDataSet(QStringLiteral("明细"), ds.get());
    listTemplate(r);
    r.Prepare();
    std::printf("preview of %d pages\n", r.PageCount());
    TLxPreviewForm f;
    f.resize(1000, 800);
    // The form works on the report it is pointed at. r is declared before f, so the form is
    // destroyed first.
    f.ShowPages(&r);
    f.show();
    QApplication::processEvents();
    const int pages = r.PageCount();
    // One pass over the pages measured first, so both sides find the glyphs cached.
    for (int i = 0; i < 15; ++i) {
        // Steps of 37 make successive switches land on distant pages instead of neighbours. The
        // preview counts pages from 1, hence the 1 added after the remainder: with 250 pages, i =
        // 7 gives 259 % 250 = 9 and so page 10.
        f.ShowPage(1 + (i * 37) % pages);
        f.View()->repaint();
    }
    int k = 0;
    const double switchMs = bench::bestMs(15, [&] {
        f.ShowPage(1 + (k++ * 37) % pages);
        f.View()->repaint();
    });
    // k goes back to 0 before each measurement that switches pages, so all of them walk through
    // the same pages.
    k = 0;
    const double loadOnlyMs = bench::bestMs(15, [&] { f.ShowPage(1 + (k++ * 37) % pages); });
    // The page stays the same here, so this shows what the repaint costs without a switch.
    const double paintOnlyMs = bench::bestMs(15, [&] { f.View()->repaint(); });
    std::printf("  (switch alone %.2f ms, repaint alone %.2f ms)\n", loadOnlyMs, paintOnlyMs);
    // The image has the view's size, so the engine paints as many pixels as the preview does.
    QImage img(f.View()->size(), QImage::Format_ARGB32_Premultiplied);
    k = 0;
    const double paintMs = bench::bestMs(15, [&] {
        QPainter p(&img);
        // PaintPage counts from 0, unlike ShowPage, so the remainder is used as it is and both
        // sides paint the same page.
        r.PaintPage((k++ * 37) % pages, p, QRectF(QPointF(0, 0), QSizeF(img.size())));
    });
    std::printf("  page switch in the preview %7.2f ms   engine page into a QImage %7.2f ms   ratio %.2fx"
                "   (aim <= 1.5x, < 50 ms)\n",
                switchMs, paintMs, switchMs / paintMs);
    f.hide();

    // The designer on a 300-cell template (30 rows of 10).
    TLxReport big;
    for (int i = 0; i < 30; ++i) {
        TLxReportLine* l = big.AddLine(10, 680);
        for (int j = 0; j < 10; ++j)
            l->Cells[size_t(j)]->Text = QStringLiteral("格%1-%2").arg(i).arg(j);
    }
    big.Relayout();
    // The template is saved once, outside the timing, and each run loads its own report from these
    // bytes.
    const QByteArray bytes = big.SaveToBytes();
    const double designMs = bench::bestMs(5, [&] {
        TLxReport doc;
        doc.LoadFromBytes(bytes);
        TfrmDesignel d;
        d.OpenReport(&doc);
        d.show();
        QApplication::processEvents();
        d.Sheet()->repaint();
        d.hide();
        // Takes the document away from the designer while both still exist; at the end of the
        // lambda the designer is destroyed first, then the document.
        d.OpenReport(nullptr);
    });
    std::printf("designer on a 300-cell template, shown and painted: %.1f ms (aim < 300 ms)\n", designMs);

    // A 50-row form: template to the preview showing page 1.
    auto bill = dataSet(50);
    TLxReport tpl;
    listTemplate(tpl);
    const QByteArray tplBytes = tpl.SaveToBytes();
    // Everything from reading the template to the painted window is made anew in each run and
    // destroyed inside it, so the time includes freeing the report and the form. The 50 rows are
    // built once, outside.
    const double formMs = bench::bestMs(5, [&] {
        TLxReport b;
        b.DataSets()->AddDataSet(QStringLiteral("明细"), bill.get());
        b.LoadFromBytes(tplBytes);
        b.Prepare();
        TLxPreviewForm pf;
        pf.ShowPages(&b);
        pf.show();
        QApplication::processEvents();
        pf.View()->repaint();
        pf.hide();
    });
    std::printf("50-row form, template to preview page 1 painted: %.1f ms (aim < 300 ms)\n", formMs);
    return 0;
}
