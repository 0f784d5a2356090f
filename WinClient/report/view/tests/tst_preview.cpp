// The print preview on a prepared report: navigation, zoom, printing the current page, saving
// and opening prepared reports and exports, page edits written back, column drags carried to
// every page.
#include "LxLxr.h"
#include "LxPreviewForm.h"
#include "LxPrinterWrapper.h"
#include "LxReportCtrl.h"
#include "uReportInstall.h"
#include "uSeams.h"
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include "helper_printers.h"
#include <gtest/gtest.h>

namespace {
using lxtest::g_printed;
using lxtest::OnePrinter;

// A report of `pages` pages, two lines of two cells a page.
void makePrepared(TLxReport& r, int pages)
{
    for (int i = 0; i < pages * 2; ++i) {
        TLxReportLine* l = r.AddLine(2, 300);
        l->Cells[0]->Text = QStringLiteral("行%1").arg(i);
        l->Cells[1]->Text = QString::number(i * 10);
        // The height is what limits a page to two lines; the page counts in the tests rest on it.
        // It must be set before Relayout, as Prepare splits the pages from the laid-out heights.
        l->Cells[0]->MinHeight = 400;
    }
    r.Relayout();
    r.Prepare();
}

// Printing goes to OnePrinter and dialogs to the script. TearDown does not clear the onAsk
// handler, so a test that sets one has to clear it itself before its captured locals go out of
// scope.
struct Preview : ::testing::Test
{
    void SetUp() override
    {
        InstallReport();
        LxSetPrinterSystem(std::make_unique<OnePrinter>());
        seam::scriptModal(true);
    }
    void TearDown() override
    {
        seam::takeAsked();
        seam::scriptModal(false);
        LxSetPrinterSystem(nullptr);
    }
};
}

TEST_F(Preview, NavigationAndPageBox)
{
    TLxReport r;
    makePrepared(r, 5);
    ASSERT_EQ(r.PageCount(), 5);
    TLxPreviewForm f;
    f.ShowPages(&r);
    EXPECT_EQ(f.CurrentPage(), 1);
    EXPECT_EQ(f.PageLabel->text(), QStringLiteral("第1页/共5页"));
    EXPECT_FALSE(f.PrevPageBtn->isEnabled());
    EXPECT_FALSE(f.But1->isEnabled());
    EXPECT_TRUE(f.NextPageBtn->isEnabled());
    EXPECT_EQ(f.View()->Report()->GetCell(0, 0)->GetDisplayText(), QStringLiteral("行0"));
    f.NextPageBtn->click();
    EXPECT_EQ(f.View()->Report()->GetCell(0, 0)->GetDisplayText(), QStringLiteral("行2"));
    f.But2->click();
    EXPECT_EQ(f.CurrentPage(), 5);
    EXPECT_FALSE(f.NextPageBtn->isEnabled());
    EXPECT_FALSE(f.But2->isEnabled());
    // The rows build on each other: 3 is reached first, then 0, 9 and x are refused and leave the
    // preview on 3. A fraction is cut off, so 2.7 goes to 2 and not to 3.
    for (const auto& [typed, page] : std::vector<std::pair<QString, int>>{{"3", 3}, {"0", 3}, {"9", 3}, {"x", 3}, {"2.7", 2}}) {
        f.GotoEd->setText(typed);
        f.GotoPageTyped();
        EXPECT_EQ(f.CurrentPage(), page) << typed.toStdString();
    }
    f.close();
}

TEST_F(Preview, OnePageDisablesEveryMove)
{
    TLxReport r;
    makePrepared(r, 1);
    TLxPreviewForm f;
    f.ShowPages(&r);
    // The one page is first and last at once, so both pairs of buttons must be off.
    for (QToolButton* b : {f.PrevPageBtn, f.NextPageBtn, f.But1, f.But2})
        EXPECT_FALSE(b->isEnabled());
    f.close();
}

TEST_F(Preview, ZoomSteps)
{
    TLxReport r;
    makePrepared(r, 2);
    TLxPreviewForm f;
    f.ShowPages(&r);
    // The width at 100 % is kept to check later that falling back to 100 resizes the view and not
    // just the number.
    const int w100 = f.View()->width();
    f.ZoomIn();
    EXPECT_EQ(f.View()->Zoom(), 150);
    f.ZoomIn();
    f.ZoomIn();   // from 200 % nothing
    EXPECT_EQ(f.View()->Zoom(), 200);
    // The page is scaled by 2 and rounded to the nearest pixel by adding 0.5 before the cut to
    // int.
    EXPECT_EQ(f.View()->width(), int(f.View()->Sheet().PageSize().width() * 2 + 0.5));
    // More steps than there are below 200 %, so the extra ones must stop at 25.
    for (int i = 0; i < 8; ++i)
        f.ZoomOut();
    EXPECT_EQ(f.View()->Zoom(), 25);
    f.ZoomTo(QStringLiteral("abc%"));   // not a number: 100
    EXPECT_EQ(f.View()->Zoom(), 100);
    EXPECT_EQ(f.View()->width(), w100);
    f.NextPageBtn->click();   // the zoom stays over a page switch
    f.ZoomTo(QStringLiteral("50%"));
    f.PrevPageBtn->click();
    EXPECT_EQ(f.View()->Zoom(), 50);
    f.close();
}

TEST_F(Preview, PrintThisPageAsksFirst)
{
    TLxReport r;
    makePrepared(r, 3);
    TLxPreviewForm f;
    f.ShowPages(&r);
    f.NextPageBtn->click();
    // g_printed is global and may still hold the pages of an earlier test, which would spoil the
    // check after the cancel.
    g_printed.clear();
    seam::queueAnswer(QStringLiteral("mycancel"));
    f.PrintThisCmd->click();
    EXPECT_TRUE(g_printed.empty());
    seam::queueAnswer(QStringLiteral("myok"));
    f.PrintThisCmd->click();
    // The preview counts pages from 1 and the device from 0: the second page on screen is recorded
    // as 1.
    EXPECT_EQ(g_printed, std::vector<int>{1});
    EXPECT_TRUE(f.CloseBtn->isEnabled());
    EXPECT_FALSE(f.CancelPrnCmd->isEnabled());
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].text, QStringLiteral("您确认要打印当前页吗？"));

    seam::queueAnswer(QVariantMap{{QStringLiteral("from"), 2}, {QStringLiteral("to"), 3}, {QStringLiteral("copies"), 1}});
    f.PrintBtn->click();
    // The typed range 2 to 3 is recorded as 1 and 2. The device replaces the list at the end of a
    // job, so the page printed before does not show up again.
    EXPECT_EQ(g_printed, (std::vector<int>{1, 2}));
    f.close();
}

TEST_F(Preview, SaveOpenAndExport)
{
    QTemporaryDir dir;
    QStringList exported;
    // Writes no file and just notes the name and page count, which is enough to see that the whole
    // report reached the exporter.
    LxRegisterExporter(QStringLiteral("html"), [&](TLxReport& prepared, const QString& file) {
        exported << QStringLiteral("%1:%2").arg(QFileInfo(file).fileName()).arg(prepared.PageCount());
    });
    TLxReport r;
    makePrepared(r, 3);
    TLxPreviewForm f;
    f.ShowPages(&r);
    // A name without an extension under the first entry is a prepared report.
    seam::queueAnswer(QVariantMap{{QStringLiteral("file"), dir.filePath(QStringLiteral("报表"))}, {QStringLiteral("filter"), 0}});
    f.SaveCmd->click();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("报表.lxr"))));
    // A bare path without a filter entry: here the .html extension picks the exporter.
    seam::queueAnswer(dir.filePath(QStringLiteral("网页.html")));
    f.SaveCmd->click();
    EXPECT_EQ(exported, QStringList{QStringLiteral("网页.html:3")});
    auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].extra.value(QStringLiteral("filter")).toString().startsWith(QStringLiteral("澄屿图策文档(*.lxr)")));
    EXPECT_TRUE(asked[0].extra.value(QStringLiteral("filter")).toString().contains(QStringLiteral("(*.html)")));
    // The prepared-report entry with a typed ".xls": a prepared report under that name, and the
    // user is told which format it holds.
    seam::queueAnswer(QVariantMap{{QStringLiteral("file"), dir.filePath(QStringLiteral("x.xls"))}, {QStringLiteral("filter"), 0}});
    seam::queueAnswer(QStringLiteral("myok"));
    f.SaveCmd->click();
    {
        QFile x(dir.filePath(QStringLiteral("x.xls")));
        ASSERT_TRUE(x.open(QIODevice::ReadOnly));
        // The first two bytes show that a prepared report was written, whatever the extension
        // says.
        EXPECT_EQ(x.read(2), QByteArray("\xF8\xF8", 2));
    }
    asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[1].text.contains(QStringLiteral("澄屿图策文档(*.lxr)"))) << asked[1].text.toStdString();
    EXPECT_TRUE(asked[1].text.contains(QStringLiteral("x.xls")));

    // Open it into another preview.
    TLxReport other;
    makePrepared(other, 1);
    TLxPreviewForm g;
    g.ShowPages(&other);
    seam::queueAnswer(dir.filePath(QStringLiteral("报表.lxr")));
    g.SpeedButton1->click();
    EXPECT_EQ(g.PageCount(), 3);
    EXPECT_EQ(g.PageLabel->text(), QStringLiteral("第1页/共3页"));

    // A damaged file: a message, and the pages shown stay.
    QFile bad(dir.filePath(QStringLiteral("坏.lxr")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    QByteArray bytes;
    {
        QFile good(dir.filePath(QStringLiteral("报表.lxr")));
        ASSERT_TRUE(good.open(QIODevice::ReadOnly));
        // The first 100 bytes keep the start of a real prepared report, so the load begins
        // normally and fails when the data runs out.
        bytes = good.readAll().left(100);
    }
    bad.write(bytes);
    bad.close();
    seam::queueAnswer(dir.filePath(QStringLiteral("坏.lxr")));
    seam::queueAnswer(QStringLiteral("myok"));
    g.SpeedButton1->click();
    asked = seam::takeAsked();
    // The log was last emptied before the good file was opened: entry 0 is that open dialog, entry
    // 1 the one for the damaged file and entry 2 the message.
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0].extra.value(QStringLiteral("filter")).toString(), QStringLiteral("报表文件(*.lxr);;所有文件 (*.*) (*)"));
    EXPECT_EQ(asked[2].text, QStringLiteral("打开文件失败!"));
    EXPECT_EQ(g.PageCount(), 3);
    // The opened pages went into the report the preview was given, so other now has 3 pages as
    // well and keeps them after the failed load.
    EXPECT_EQ(other.PageCount(), 3);
    f.close();
    g.close();
}

TEST_F(Preview, PageEditsAndColumnDrags)
{
    TLxReport r;
    makePrepared(r, 3);
    // Editing is a setting of the report and is switched on before the preview takes it over.
    r.AllowPreviewEdit = true;
    TLxPreviewForm f;
    f.ShowPages(&r);
    f.NextPageBtn->click();
    TLxSheetController& s = f.View()->Sheet();
    s.BeginEdit(f.View()->Report()->GetCell(0, 1));
    s.EditTextChanged(QStringLiteral("改过"));
    seam::queueAnswer(QStringLiteral("myok"));
    f.SaveEditBtn->click();
    // Leaving the page and coming back loads it again, so the new text must have reached the
    // report and not just the sheet on screen.
    f.But1->click();
    f.NextPageBtn->click();
    EXPECT_EQ(f.View()->Report()->GetCell(0, 1)->GetDisplayText(), QStringLiteral("改过"));

    // A drag of the first column's edge goes to every page.
    TLxReportCell* c = f.View()->Report()->GetCell(0, 0);
    // The press lands one pixel inside the edge to catch it, and the column ends where the pointer
    // is let go. The cells share 300, so the first goes from 150 to 150 + 30 = 180.
    const int edge = c->CellRect.Right, y = (c->CellRect.Top + c->CellRect.Bottom) / 2;
    s.MousePress({edge - 1, y}, false);
    s.MouseMove({edge + 30, y}, false);
    s.MouseRelease({edge + 30, y});
    for (int i = 0; i < 3; ++i) {
        TLxReport page;
        // Pages are read from the report and not from the view, which shows just one of them.
        r.LoadPage(i, page);
        EXPECT_EQ(page.GetCell(0, 0)->Width, 180) << i;
    }
    f.close();
}

TEST_F(Preview, LooksRight)
{
    TLxReport r;
    makePrepared(r, 2);
    TLxPreviewForm f;
    f.ShowPages(&r);
    f.resize(1000, 700);
    f.show();
    f.ZoomTo(QStringLiteral("75%"));
    // Lets the pending layout and paint events run, so the button widths measured below are final.
    QApplication::processEvents();
    const QString out = qEnvironmentVariable("MERX_SHOT_DIR");
    if (!out.isEmpty())
        f.grab().save(QDir(out).filePath(QStringLiteral("preview.png")));
    for (QToolButton* b : f.findChildren<QToolButton*>())
        EXPECT_GE(b->width(), b->sizeHint().width() - 1) << b->objectName().toStdString();
    f.close();
}

TEST_F(Preview, PageSetupGoesToEveryPage)
{
    TLxReport r;
    makePrepared(r, 3);
    TLxPreviewForm f;
    f.ShowPages(&r);
    seam::onAsk([](const seam::ModalRequest& q) {
        if (q.kind != QStringLiteral("PageOptions"))
            return;
        auto* form = q.extra.value(QStringLiteral("form")).value<QObject*>();
        form->findChild<QTabWidget*>()->setCurrentIndex(1);
        auto edits = form->findChildren<QLineEdit*>();
        // The margin fields are found by their text, 20 mm by default. On the second opening they
        // read 30, so the handler, still in place, changes nothing there.
        for (QLineEdit* e : edits)
            if (e->text() == QStringLiteral("20"))
                e->setText(QStringLiteral("30"));
    });
    seam::queueAnswer(true);
    f.PgSetupBtn->click();
    seam::queueAnswer(false);   // a cancel without a printer change keeps what was applied
    f.PgSetupBtn->click();
    seam::onAsk(nullptr);
    for (int i = 0; i < 3; ++i) {
        TLxReport page;
        r.LoadPage(i, page);
        // 30 mm is 300 tenths, and it has to be in each stored page, not just in the one on
        // screen.
        EXPECT_EQ(page.Margins[0], 300) << i;
        EXPECT_EQ(page.Margins[3], 300) << i;
    }
    f.close();
}

TEST_F(Preview, PreviewReportPreparesAndShowsModally)
{
    // The report is laid out but not prepared, as LxPreviewReport does that step itself. Four
    // lines at two a page give the 2 pages in the label.
    TLxReport r;
    for (int i = 0; i < 4; ++i) {
        TLxReportLine* l = r.AddLine(1, 200);
        l->Cells[0]->Text = QString::number(i);
        l->Cells[0]->MinHeight = 400;
    }
    r.Relayout();
    QString label;
    seam::onAsk([&](const seam::ModalRequest& q) {
        auto* f = qobject_cast<TLxPreviewForm*>(q.extra.value(QStringLiteral("form")).value<QObject*>());
        ASSERT_TRUE(f);
        f->But2->click();
        label = f->PageLabel->text();
    });
    seam::queueAnswer(0);
    // Returns true although the dialog was answered with 0: the result says that the preview was
    // shown, not how it was closed.
    EXPECT_TRUE(LxPreviewReport(r));
    seam::onAsk(nullptr);
    EXPECT_EQ(label, QStringLiteral("第2页/共2页"));
    TLxReport empty;
    // A report without prepared pages has nothing to show and must be turned down; no answer is
    // queued for a dialog here.
    EXPECT_FALSE(LxPreviewPrepared(empty));
}
