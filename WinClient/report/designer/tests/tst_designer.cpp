// The report designer: undo and redo of twelve steps, files and their results, pages, the
// close question (asked only after a change), the cells of a read template drawn with their
// texts, and the designer and preview given to form printing.
#include "LxDesigner.h"
#include "LxReportCtrl.h"
#include "LxSheetController.h"
#include "uPrintProcs.h"
#include "uReportDesignerInstall.h"
#include "uReportInstall.h"
#include "uSeams.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Gives each test a fresh report opened in a real designer window, with modal dialogs scripted
// through `seam`: a test queues the answers, runs a command by name and reads back what was asked.
// `doc` is declared before `f`, so it also outlives the window when the fixture is destroyed.
struct Designer : ::testing::Test
{
    TLxReport doc;
    std::unique_ptr<TfrmDesignel> f;
    void SetUp() override
    {
        InstallReport();
        seam::scriptModal(true);
        f = std::make_unique<TfrmDesignel>();
        f->OpenReport(&doc);
    }
    // The window lets go of `doc` before it is destroyed. The seam's callback, recorded requests
    // and scripted mode are shared by the whole test program, so they are put back here; otherwise
    // a later test would count this one's requests.
    void TearDown() override
    {
        f->OpenReport(nullptr);
        f.reset();
        seam::onAsk(nullptr);
        seam::takeAsked();
        seam::scriptModal(false);
    }
    TLxSheetController& sheet() { return f->Sheet()->Sheet(); }
    // SelectCell adds to what is already selected, so the old selection is cleared first to leave
    // exactly one cell.
    void select(int line, int cell)
    {
        sheet().ClearSelection();
        sheet().SelectCell(doc.GetCell(line, cell));
    }
};
}

// An empty report comes out of SetUp with a table of 6 lines of 8 cells, and no undo is offered
// because no command has run yet.
TEST_F(Designer, OpensWithADefaultTable)
{
    EXPECT_EQ(doc.Lines.size(), 6u);
    EXPECT_EQ(doc.Lines[0]->Cells.size(), 8u);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("报表样式设计器报表编辑器-[无标题]"));
    EXPECT_FALSE(f->Command(QStringLiteral("NUndo"))->isEnabled());
    EXPECT_FALSE(f->Command(QStringLiteral("N62"))->isEnabled());
}

// The undo stack holds 12 steps, so the 13th command pushes the oldest one out. `before[k]` is the
// saved document just ahead of command k, which lets undo and redo be compared byte for byte.
TEST_F(Designer, ThirteenCommandsLeaveTwelveUndos)
{
    const QStringList commands = {"InsertLine", "AddLine",      "AddCell", "InsertCell", "BClear",
                                  "N30",        "N26",          "BBold",   "BCenter",    "BVCenter",
                                  "BAllBorders", "BFrameBorders", "DeleteLine"};
    std::vector<QByteArray> before;
    for (const QString& c : commands) {
        // The selection is made anew by position for every command, since the commands insert,
        // clear and delete cells. One that finds nothing selected may record no step, and the
        // count below would be short.
        select(1, 1);
        before.push_back(doc.SaveToBytes());
        f->Run(c);
    }
    EXPECT_EQ(f->Core().UndoCount(), 12);
    EXPECT_EQ(f->Command(QStringLiteral("NUndo"))->text(), QStringLiteral("撤消-删除行"));
    const QByteArray last = doc.SaveToBytes();
    f->Run(QStringLiteral("NUndo"));
    // `before.back()` was taken ahead of DeleteLine, the last command, so one undo must land
    // exactly there.
    EXPECT_EQ(doc.SaveToBytes(), before.back());
    EXPECT_EQ(f->Core().RedoCount(), 1);
    f->Run(QStringLiteral("NRedo"));
    EXPECT_EQ(doc.SaveToBytes(), last);
    EXPECT_EQ(f->Core().RedoCount(), 0);
    // The redo above brought the stack back to 12 steps. Undoing all of them goes from the state
    // after command 13 back to the state after command 1, which is `before[1]`.
    for (int i = 0; i < 12; ++i)
        f->Run(QStringLiteral("NUndo"));
    EXPECT_EQ(doc.SaveToBytes(), before[1]);   // the first command can no longer be undone
    EXPECT_FALSE(f->Command(QStringLiteral("NUndo"))->isEnabled());
    EXPECT_EQ(f->Core().RedoCount(), 12);
    select(0, 0);
    f->Run(QStringLiteral("InsertLine"));   // a new command empties the redo stack
    EXPECT_EQ(f->Core().RedoCount(), 0);
}

// Commands that need a selection must leave both the table and the undo stack alone when there is
// none; an empty step would cost the user one of the 12 places.
TEST_F(Designer, CommandsWithoutSelectionRecordNothing)
{
    sheet().ClearSelection();
    f->Run(QStringLiteral("DeleteLine"));
    f->Run(QStringLiteral("CombineCells"));
    f->Run(QStringLiteral("N30"));
    EXPECT_EQ(f->Core().UndoCount(), 0);
    EXPECT_EQ(doc.Lines.size(), 6u);
    EXPECT_EQ(doc.Lines[0]->Cells.size(), 8u);
}

TEST_F(Designer, FormulaBarWritesWhenComplete)
{
    select(0, 0);
    f->TextEd->setText(QStringLiteral("=1+"));
    // QLineEdit sends textEdited for the user's typing and not for setText, so the test emits it
    // by hand. An unfinished formula such as "=1+" must stay in the bar and out of the cell.
    emit f->TextEd->textEdited(f->TextEd->text());
    EXPECT_EQ(doc.GetCell(0, 0)->Text, QString());
    f->TextEd->setText(QStringLiteral("=1+1"));
    // Finishing the edit is what writes a complete formula into the cell.
    emit f->TextEd->editingFinished();
    EXPECT_EQ(doc.GetCell(0, 0)->Text, QStringLiteral("=1+1"));
    select(0, 1);
    f->TextEd->setText(QStringLiteral("名称"));
    // Plain text has no incomplete state, so it reaches the cell while it is still being typed.
    emit f->TextEd->textEdited(f->TextEd->text());
    EXPECT_EQ(doc.GetCell(0, 1)->Text, QStringLiteral("名称"));
}

// Goes through a save under a new name, a save that fails, and the three answers to the close
// question while saving keeps failing.
TEST_F(Designer, SavesAndShowsTheResult)
{
    QTemporaryDir dir;
    // The queued name has no extension; the document is expected to end up as 样式.apt, with the
    // extension added.
    seam::queueAnswer(dir.filePath(QStringLiteral("样式")));
    f->Run(QStringLiteral("N27"));
    EXPECT_EQ(doc.FileName, dir.filePath(QStringLiteral("样式.apt")));
    EXPECT_TRUE(QFile::exists(doc.FileName));
    EXPECT_TRUE(f->windowTitle().endsWith(QStringLiteral("样式.apt]")));

    // A save that fails says so and keeps the window open on close.
    select(1, 1);
    // The document has just been saved, so it needs a change before closing has anything to ask.
    f->Run(QStringLiteral("InsertLine"));
    // The folder 没有 does not exist inside the temporary directory, so writing to this path fails.
    doc.FileName = dir.filePath(QStringLiteral("没有/样式.apt"));
    // Drops what the first save recorded, so that the single request counted below belongs to the
    // failing one.
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    f->Run(QStringLiteral("FileSave"));
    auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].text.startsWith(QStringLiteral("保存文件失败!")));
    // Two answers are used up: yes to saving, then the acknowledgement of the failure message. The
    // change is still unsaved, so the window must stay open.
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(f->Core().QueryClose());
    seam::queueAnswer(QStringLiteral("mycancel"));
    EXPECT_FALSE(f->Core().QueryClose());
    // Ignoring the question gives up the changes, and this is the one answer of the three that
    // lets the window close here.
    seam::queueAnswer(QStringLiteral("myignore"));
    EXPECT_TRUE(f->Core().QueryClose());
}

TEST_F(Designer, AsksToSaveOnlyAfterAChange)
{
    QTemporaryDir dir;
    f->resize(1100, 760);
    f->show();   // drawing lays the rows out; that is no change of the user's
    // Lets the pending paint run now, so that the row layout it does has happened before
    // QueryClose looks for changes.
    QApplication::processEvents();
    seam::takeAsked();
    EXPECT_TRUE(f->Core().QueryClose());   // opened and left alone
    EXPECT_TRUE(seam::takeAsked().isEmpty());

    // A command changes the document: closing asks, and cancelling keeps the window.
    select(1, 1);
    f->Run(QStringLiteral("InsertLine"));
    seam::queueAnswer(QStringLiteral("mycancel"));
    EXPECT_FALSE(f->Core().QueryClose());
    auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, QStringLiteral("退出前保存当前的报表文档吗?"));

    // Saved: nothing left to ask.
    seam::queueAnswer(dir.filePath(QStringLiteral("样式")));
    f->Run(QStringLiteral("N27"));
    seam::takeAsked();
    EXPECT_TRUE(f->Core().QueryClose());
    EXPECT_TRUE(seam::takeAsked().isEmpty());

    // Text typed into a cell is a change as well; saved again with Ctrl+S, no question.
    select(0, 1);
    f->TextEd->setText(QStringLiteral("名称"));
    emit f->TextEd->textEdited(f->TextEd->text());
    seam::queueAnswer(QStringLiteral("mycancel"));
    EXPECT_FALSE(f->Core().QueryClose());
    EXPECT_EQ(seam::takeAsked().size(), 1);
    // The document already has its file name from the earlier save, so no answer is queued for
    // this one.
    f->Run(QStringLiteral("FileSave"));
    seam::takeAsked();
    EXPECT_TRUE(f->Core().QueryClose());
    EXPECT_TRUE(seam::takeAsked().isEmpty());
    f->hide();
}

TEST_F(Designer, DrawsTheCellsOfAReadTemplateWithTheirTexts)
{
    // A template as form printing writes it: captions, fields and expressions. Read back, the
    // cells have no computed value; the design sheet still shows each cell's text.
    TLxReport written;
    written.UpdatePixelSizes();
    written.NewTable(3, 2);
    const QStringList texts{QStringLiteral("单据编号"), QStringLiteral("=主项数据.单据编号"), QStringLiteral("'明细数据'.商品名称")};
    for (int i = 0; i < texts.size(); ++i) {
        written.GetCell(0, i)->Text = texts[i];
        written.GetCell(1, i)->Text = QString();
    }
    TLxReport read;
    read.LoadFromBytes(written.SaveToBytes());
    f->OpenReport(&read);
    f->resize(1100, 760);
    f->show();
    QApplication::processEvents();
    const QImage shot = f->Sheet()->grab().toImage();
    // Counts the dark pixels inside a cell of the screenshot. The rectangle is drawn in by 2
    // pixels on each side to keep the cell's border lines out of the count, and `valid` skips
    // points outside the image.
    auto inked = [&](const TLxReportCell* c) {
        const QRect r = QRect(QPoint(c->CellRect.Left, c->CellRect.Top), QPoint(c->CellRect.Right, c->CellRect.Bottom)).adjusted(2, 2, -2, -2);
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (shot.valid(x, y) && QColor(shot.pixel(x, y)).lightness() < 110)
                    ++n;
        return n;
    };
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_GT(inked(read.GetCell(0, i)), 10) << texts[i].toStdString() << " is drawn blank";
    // This also proves the measurement: if border lines were counted, the empty cell would not
    // give 0.
    EXPECT_EQ(inked(read.GetCell(1, 0)), 0);   // an empty cell stays empty
    const QString out = qEnvironmentVariable("MERX_SHOT_DIR");
    if (!out.isEmpty())
        f->grab().save(QDir(out).filePath(QStringLiteral("designer-template.png")));
    f->hide();
    // `read` is local to the test and is destroyed before TearDown runs, so the window has to be
    // moved back to `doc` first.
    f->OpenReport(&doc);
}

TEST_F(Designer, Pages)
{
    // The first argument is the index of the parent page; 0 is the main page, as the status text
    // below confirms.
    TLxReport* page = f->Core().NewPage(0, f->Core().ProposePageName());
    EXPECT_EQ(page->PageName, QStringLiteral("子表1"));
    EXPECT_EQ(page->Lines.size(), 5u);
    EXPECT_EQ(f->TabPages->count(), 2);
    EXPECT_EQ(f->TabPages->currentIndex(), 1);
    EXPECT_EQ(f->Core().PageStatus(), QStringLiteral("当前页从属于:主页面"));
    // With 子表1 taken, the proposal moves on to the next free number.
    EXPECT_EQ(f->Core().ProposePageName(), QStringLiteral("子表2"));

    // The main page cannot be deleted, so this answer goes to the refusal message. The same answer
    // further down confirms a real deletion.
    seam::queueAnswer(QStringLiteral("myok"));
    f->Core().DeletePage(0);
    auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, QStringLiteral("主页面不能删除!"));

    seam::queueAnswer(QStringLiteral("myok"));
    f->Core().DeletePage(1);
    EXPECT_EQ(doc.SubReportCount(), 0);
    EXPECT_EQ(f->TabPages->count(), 1);
    // Deleting the page on show must bring the sheet back to the main report, or it would go on
    // pointing at a deleted page.
    EXPECT_EQ(f->Sheet()->Report(), &doc);
}

// Checks no values: it makes the window paint once with a selection, and saves the picture when
// MERX_SHOT_DIR is set.
TEST_F(Designer, LooksRight)
{
    select(1, 1);
    f->resize(1100, 760);
    f->show();
    QApplication::processEvents();
    const QString out = qEnvironmentVariable("MERX_SHOT_DIR");
    if (!out.isEmpty())
        f->grab().save(QDir(out).filePath(QStringLiteral("designer.png")));
    f->hide();
}

// Runs without the fixture, so it switches scripted mode on and off itself. It calls the two procs
// as form printing would and checks the result through the file on disk.
TEST(DesignerInstall, FormPrintingGetsPreviewAndDesigner)
{
    InstallReport();
    InstallReportDesigner();
    ASSERT_TRUE(PreviewReportProc);
    ASSERT_TRUE(DesignReportProc);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("单据.apt"));
    seam::scriptModal(true);
    // The callback runs while the designer's modal request is open and plays the user: select the
    // first cell, type a title, save. Requests of other kinds pass through untouched.
    seam::onAsk([](const seam::ModalRequest& q) {
        if (q.kind != QStringLiteral("Designer"))
            return;
        auto* d = qobject_cast<TfrmDesignel*>(q.extra.value(QStringLiteral("form")).value<QObject*>());
        d->Sheet()->Sheet().SelectCell(d->Core().MainReport()->GetCell(0, 0));
        d->TextEd->setText(QStringLiteral("标题"));
        emit d->TextEd->editingFinished();
        d->Run(QStringLiteral("FileSave"));
    });
    // Ends the scripted modal run; the saving was already done in the callback.
    seam::queueAnswer(0);
    EXPECT_TRUE(DesignReportProc(file, nullptr, nullptr));
    seam::onAsk(nullptr);
    TLxReport saved;
    saved.LoadFromFile(file);
    EXPECT_EQ(saved.GetCell(0, 0)->Text, QStringLiteral("标题"));

    seam::queueAnswer(0);
    EXPECT_TRUE(PreviewReportProc(saved, nullptr));
    const auto asked = seam::takeAsked();
    seam::scriptModal(false);
    ASSERT_FALSE(asked.isEmpty());
    // The list also holds the designer's request from above, so the preview is looked for at the
    // end.
    EXPECT_EQ(asked.back().kind, QStringLiteral("Preview"));
}
