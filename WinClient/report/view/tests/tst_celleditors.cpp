// The cell kinds' own dialogs: picture, sub-report, rich text with an expression, and the OLE
// window that edits nothing.
#include "LxCellEditors.h"
#include "LxCells.h"
#include "LxRichForm.h"
#include "LxSheetController.h"
#include "uReportInstall.h"
#include "uSeams.h"
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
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
        seam::onAsk(nullptr);
        seam::takeAsked();
        seam::scriptModal(false);
    }
    TLxReportCell* kind(int index, const char* className)
    {
        return r.ChangeCellClass(index, 0, QLatin1String(className));
    }
};
}

TEST_F(Editors, PlainCellsHaveNone)
{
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
    seam::onAsk([](const seam::ModalRequest& q) {
        if (q.kind == QStringLiteral("PictureEditor"))
            q.extra.value(QStringLiteral("form")).value<QObject*>()->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    });
    seam::queueAnswer(file);   // its open dialog, asked while the editor is up
    seam::queueAnswer(true);   // the editor: OK
    EXPECT_TRUE(LxEditCell(pic));
    EXPECT_EQ(pic->PictureKind, QStringLiteral("png"));
    EXPECT_EQ(pic->Image.size(), QSize(20, 10));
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
    LxExpressionEditorProc = [](const QString&, TLxReport*, QWidget*) { return QStringLiteral("d.金额"); };
    seam::onAsk([](const seam::ModalRequest& q) {
        auto* f = qobject_cast<TLxRichForm*>(q.extra.value(QStringLiteral("form")).value<QObject*>());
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
    EXPECT_FALSE(LxEditCell(ole));
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, QStringLiteral("OLE 对象"));
    EXPECT_EQ(ole->Storage, QByteArray("object"));

    // A double click on such a cell opens its editor instead of editing text in place.
    TLxSheetController s;
    s.SetReport(&r);
    s.OnEditCell = [](TLxReportCell* c) { return LxCellHasEditor(c) && (LxEditCell(c), true); };
    seam::queueAnswer(true);
    const TLxRect rc = ole->CellRect;
    s.DoubleClick({(rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2});
    EXPECT_FALSE(s.Editing());
    EXPECT_EQ(seam::takeAsked().size(), 1);
}
