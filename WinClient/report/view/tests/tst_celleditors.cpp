// The cell kinds' own dialogs: picture, sub-report, rich text with an expression, and the OLE
// window that edits nothing.
#include "LxCellEditors.h"
#include "LxChartForm.h"
#include "LxDataList.h"
#include "LxCells.h"
#include "LxRichForm.h"
#include "LxSheetController.h"
#include "uReportInstall.h"
#include "uSeams.h"
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
// One line of four cells, so each test can turn a cell of its own into the kind it needs. Dialogs
// are scripted: queueAnswer lines up the results in the order the dialogs will take them, and a
// handler given to onAsk works on the form while its request is pending.
struct Editors : ::testing::Test
{
    TLxReport r;
    void SetUp() override
    {
        InstallReport();
        LxRegisterCellKinds();
        seam::scriptModal(true);
        r.AddLine(4, 400);
        r.Relayout();
    }
    void TearDown() override
    {
        // The handler belongs to the seam and outlives the test body, and some handlers capture
        // locals by reference. It goes first, then the request log, so the next test starts
        // without either.
        seam::onAsk(nullptr);
        seam::takeAsked();
        seam::scriptModal(false);
    }
    // The column comes first in ChangeCellClass and the line second, the reverse of GetCell. The
    // class is chosen by a string, so callers cast the result and assert on it before they use it.
    TLxReportCell* kind(int index, const char* className)
    {
        return r.ChangeCellClass(index, 0, QLatin1String(className));
    }
};
}

TEST_F(Editors, PlainCellsHaveNone)
{
    // A kind without an editor must return false without asking anything; the empty log shows that
    // no dialog was tried.
    EXPECT_FALSE(LxCellHasEditor(r.GetCell(0, 0)));
    EXPECT_FALSE(LxEditCell(r.GetCell(0, 0)));
    EXPECT_TRUE(seam::takeAsked().isEmpty());
}

TEST_F(Editors, PictureLoadsAFileOnOk)
{
    QTemporaryDir dir;
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString file = dir.filePath(QStringLiteral("红.png"));
    ASSERT_TRUE(img.save(file));
    auto* pic = dynamic_cast<TLxPicture*>(kind(0, "TLxPicture"));
    ASSERT_TRUE(pic);
    // The click raises the file dialog from inside the editor's request, so that dialog takes the
    // first queued answer and the editor the second. The handler is called for the nested request
    // too, hence the test on kind.
    seam::onAsk([](const seam::ModalRequest& q) {
        if (q.kind == QStringLiteral("PictureEditor"))
            q.extra.value(QStringLiteral("form")).value<QObject*>()->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    });
    seam::queueAnswer(file);   // its open dialog, asked while the editor is up
    seam::queueAnswer(true);   // the editor: OK
    EXPECT_TRUE(LxEditCell(pic));
    EXPECT_EQ(pic->PictureKind, QStringLiteral("png"));
    EXPECT_EQ(pic->Image.size(), QSize(20, 10));
    // Without this the handler would click again, and the file dialog would use up the false that
    // is meant for the editor.
    seam::onAsk(nullptr);
    seam::queueAnswer(false);   // cancel leaves it
    EXPECT_FALSE(LxEditCell(pic));
    EXPECT_FALSE(pic->Image.isNull());
}

TEST_F(Editors, SubReportNameFromThePages)
{
    auto* a = new TLxReport;
    a->PageName = QStringLiteral("子表1");
    r.AddSubReport(a);
    auto* b = new TLxReport;
    b->PageName = QStringLiteral("子表2");
    r.AddSubReport(b);
    auto* sub = dynamic_cast<TLxSubReport*>(kind(1, "TLxSubReport"));
    ASSERT_TRUE(sub);
    // The combo offers the two added pages in the order they were added and leaves out r itself,
    // so index 1 is 子表2.
    seam::onAsk([](const seam::ModalRequest& q) {
        auto* combo = q.extra.value(QStringLiteral("form")).value<QObject*>()->findChild<QComboBox*>();
        EXPECT_EQ(combo->count(), 2);
        combo->setCurrentIndex(1);
    });
    seam::queueAnswer(true);
    EXPECT_TRUE(LxEditCell(sub));
    EXPECT_EQ(sub->SubReportName, QStringLiteral("子表2"));
}

TEST_F(Editors, RichTextExpressionIsBracketed)
{
    auto* rich = dynamic_cast<TLxRichText*>(kind(2, "TLxRichText"));
    ASSERT_TRUE(rich);
    // Stands in for the expression builder and returns the bare expression; the form adds the &[ ]
    // around it. The hook is global, so it is reset after the edit.
    LxExpressionEditorProc = [](const QString&, TLxReport*, QWidget*) { return QStringLiteral("d.金额"); };
    seam::onAsk([](const seam::ModalRequest& q) {
        auto* f = qobject_cast<TLxRichForm*>(q.extra.value(QStringLiteral("form")).value<QObject*>());
        // isVisibleTo asks whether the button would show if the form did, so the check does not
        // depend on the form being on screen.
        EXPECT_TRUE(f->ExprBtn->isVisibleTo(f));
        f->ExprBtn->click();
    });
    seam::queueAnswer(true);
    EXPECT_TRUE(LxEditCell(rich));
    LxExpressionEditorProc = nullptr;
    EXPECT_EQ(rich->Rich.PlainText(), QStringLiteral("&[d.金额]"));
}

TEST_F(Editors, OleWindowSaysSoAndChangesNothing)
{
    auto* ole = dynamic_cast<TLxOLE*>(kind(3, "TLxOLE"));
    ASSERT_TRUE(ole);
    ole->Storage = QByteArray("object");
    ole->HasObject = true;
    seam::queueAnswer(true);
    // The dialog is answered with OK and the result is still false, because there is nothing to
    // take over. The caller must not read false as a cancel.
    EXPECT_FALSE(LxEditCell(ole));
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, QStringLiteral("OLE 对象"));
    EXPECT_EQ(ole->Storage, QByteArray("object"));

    // A double click on such a cell opens its editor instead of editing text in place.
    TLxSheetController s;
    s.SetReport(&r);
    // The comma expression drops the result of LxEditCell and returns true for a cell that has an
    // editor. For an OLE cell LxEditCell returns false, and passing that on would tell the
    // controller that the double click was not handled.
    s.OnEditCell = [](TLxReportCell* c) { return LxCellHasEditor(c) && (LxEditCell(c), true); };
    seam::queueAnswer(true);
    const TLxRect rc = ole->CellRect;
    s.DoubleClick({(rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2});
    EXPECT_FALSE(s.Editing());
    EXPECT_EQ(seam::takeAsked().size(), 1);
}

TEST_F(Editors, ChartSettingsAreReadBackAndTheDataCollectedOnOk)
{
    auto ds = std::make_unique<TClientDataSet>(nullptr, QStringLiteral("销售"));
    ds->AddFieldDef(QStringLiteral("月"), TFieldType::String, 10);
    ds->AddFieldDef(QStringLiteral("额"), TFieldType::Float);
    ds->CreateDataSet();
    ds->AppendRecord({QStringLiteral("一月"), 10.0});
    ds->AppendRecord({QStringLiteral("二月"), 30.0});
    ds->AppendRecord({QStringLiteral("三月"), 20.0});
    // One data set under two names gives the picker two entries to list, while row 0 stays the one
    // the expressions refer to.
    r.DataSets()->AddDataSet(QStringLiteral("销售"), ds.get());
    r.DataSets()->AddDataSet(QStringLiteral("其它"), ds.get());
    auto* chart = dynamic_cast<TLxChart*>(kind(1, "TLxChart"));
    ASSERT_TRUE(chart && LxCellHasEditor(chart));
    // Set before the dialog opens, so the OK run can check that E1 is filled from the cell.
    chart->LabelExpr = QStringLiteral("销售.月");
    const QByteArray before = chart->Options;

    // Cancel: nothing changes, whatever was touched.
    seam::onAsk([](const seam::ModalRequest& q) {
        if (q.kind != QStringLiteral("ChartEditor"))
            return;
        auto* f = static_cast<TLxChartForm*>(q.extra.value(QStringLiteral("form")).value<QObject*>());
        f->SB[5]->click();
        f->E5->setText(QStringLiteral("销售"));
    });
    seam::queueAnswer(0);
    EXPECT_FALSE(LxEditCell(chart));
    EXPECT_EQ(chart->Options, before);
    EXPECT_TRUE(chart->TableName.isEmpty());

    // OK: the dialog showed the cell, the list comes from the picker, the value expression from
    // the expression builder, and the data is collected into the chart.
    LxExpressionEditorProc = [](const QString& text, TLxReport*, QWidget*) {
        // Answers just for an empty starting text. ValueExpr therefore ends up filled only if the
        // builder was opened on the empty value field and not on the label's 销售.月.
        return text.isEmpty() ? QStringLiteral("销售.额") : QString();
    };
    QStringList seen;
    seam::onAsk([&](const seam::ModalRequest& q) {
        if (q.kind == QStringLiteral("DataListPicker")) {
            auto* list = q.extra.value(QStringLiteral("form")).value<QObject*>()->findChild<QListWidget*>(QStringLiteral("DataLists"));
            for (int i = 0; i < list->count(); ++i)
                seen << list->item(i)->text();
            list->setCurrentRow(0);
            return;
        }
        if (q.kind != QStringLiteral("ChartEditor"))
            return;
        auto* f = static_cast<TLxChartForm*>(q.extra.value(QStringLiteral("form")).value<QObject*>());
        EXPECT_EQ(f->Pages->currentIndex(), 0);
        EXPECT_TRUE(f->SB[0]->isChecked());
        EXPECT_TRUE(f->cb3D->isChecked() && f->cbSingle->isChecked() && !f->cbAxis->isChecked());
        EXPECT_EQ(f->E1->text(), QStringLiteral("销售.月"));
        f->SB[3]->click();
        f->MarkGroup->button(2)->click();
        f->cbLegend->setChecked(false);
        // BtnE5 asks for the data list through the seam and so takes a queued answer. BtnE2 goes
        // through LxExpressionEditorProc and takes none.
        f->BtnE5->click();
        f->BtnE2->click();
        f->E3->setText(QStringLiteral("2"));
        f->E4->setText(QStringLiteral("其余"));
        const QString out = qEnvironmentVariable("MERX_SHOT_DIR");
        if (!out.isEmpty()) {
            f->show();
            for (int i = 0; i < f->Pages->count(); ++i) {
                f->Pages->setCurrentIndex(i);
                f->grab().save(QDir(out).filePath(QStringLiteral("chartform%1.png").arg(i)));
            }
            f->hide();
        }
    });
    // Two answers for two requests: the picker opened by BtnE5 takes the first, the chart editor
    // the second.
    seam::queueAnswer(1);
    seam::queueAnswer(1);
    EXPECT_TRUE(LxEditCell(chart));
    LxExpressionEditorProc = nullptr;
    EXPECT_EQ(seen, (QStringList{QStringLiteral("销售"), QStringLiteral("其它")}));
    EXPECT_EQ(chart->ChartType(), 3);
    EXPECT_EQ(chart->MarkStyle(), 2);
    EXPECT_FALSE(chart->ShowLegend());
    EXPECT_EQ(chart->TopCount(), 2);
    EXPECT_EQ(chart->OtherLabel, QStringLiteral("其余"));
    EXPECT_EQ(chart->TableName, QStringLiteral("销售"));
    EXPECT_EQ(chart->ValueExpr, QStringLiteral("销售.额"));
    // Labels, then values, each item closed by a semicolon and in record order. The count of 2
    // does not shorten them: all three records are kept here.
    EXPECT_EQ(chart->DataLines, QStringList({"一月;二月;三月;", "10;30;20;"}));
    EXPECT_FALSE(chart->ChartPicture.isEmpty());

    // A count that is no whole number: OK is refused and nothing is taken over.
    const QByteArray options = chart->Options;
    seam::onAsk([](const seam::ModalRequest& q) {
        if (q.kind != QStringLiteral("ChartEditor"))
            return;
        auto* f = static_cast<TLxChartForm*>(q.extra.value(QStringLiteral("form")).value<QObject*>());
        // The chart is of type 3 by now. Choosing type 0 next to the bad count makes a partial
        // take-over show up as a change in Options.
        f->SB[0]->click();
        f->E3->setText(QStringLiteral("abc"));
        EXPECT_FALSE(f->TopCountValid());
        f->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        EXPECT_EQ(f->Pages->currentIndex(), 1);   // kept open on the count
        EXPECT_NE(f->result(), QDialog::Accepted);
    });
    // Empties the log of the earlier runs, so that entry 0 is the editor and entry 1 the message
    // about the count.
    seam::takeAsked();
    // The message comes up while the editor is open, so its answer is queued first. The editor
    // itself is then answered with an accept, and LxEditCell must still refuse.
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(1);
    EXPECT_FALSE(LxEditCell(chart));
    EXPECT_EQ(chart->Options, options);
    EXPECT_TRUE(seam::takeAsked().value(1).text.contains(QStringLiteral("不是有效的整数")));
}
