// The rich text editor and the page header and footer editor: formats, indents, files, and
// nothing changed before OK.
#include "LxReport.h"
#include "LxRichForm.h"
#include "uReportInstall.h"
#include "uSeams.h"
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
// Runs the real editor forms without a user: onForm installs a handler that works on the open
// form, the queued answer then closes it as OK or cancel, and TearDown removes the handler so that
// it cannot run in a later test.
struct Rich : ::testing::Test
{
    void SetUp() override
    {
        InstallReport();
        seam::scriptModal(true);
    }
    void TearDown() override
    {
        seam::onAsk(nullptr);
        seam::takeAsked();
        seam::scriptModal(false);
    }
    template<class Form>
    void onForm(const std::function<void(Form&)>& fn)
    {
        // fn is copied into the handler, which outlives this call; a request for a form of another
        // type fails the cast and is passed over.
        seam::onAsk([fn](const seam::ModalRequest& q) {
            if (auto* f = qobject_cast<Form*>(q.extra.value(QStringLiteral("form")).value<QObject*>()))
                fn(*f);
        });
    }
};
}

TEST_F(Rich, BoldWithoutSelectionAffectsWhatIsTypedNext)
{
    TLxRichDoc doc;
    doc.SetPlainText(QStringLiteral("旧文字"));
    onForm<TLxRichForm>([](TLxRichForm& f) {
        QTextCursor c = f.RichEdit1->textCursor();
        c.movePosition(QTextCursor::End);
        // textCursor returns a copy, so moving it has no effect on the editor until it is set
        // back.
        f.RichEdit1->setTextCursor(c);
        f.BoldButton->click();
        f.RichEdit1->insertPlainText(QStringLiteral("新"));
    });
    seam::queueAnswer(true);
    ASSERT_TRUE(LxEditRichText(doc));
    EXPECT_EQ(doc.PlainText(), QStringLiteral("旧文字新"));
    QTextCursor c(doc.Document());
    // charFormat describes the character before the cursor: position 1 reads the first old
    // character, the end reads the new one.
    c.setPosition(1);
    EXPECT_LT(c.charFormat().fontWeight(), int(QFont::Bold));
    c.movePosition(QTextCursor::End);
    EXPECT_GE(c.charFormat().fontWeight(), int(QFont::Bold));
}

TEST_F(Rich, IndentsAndFiles)
{
    TLxRichForm f;
    f.RichEdit1->setPlainText(QStringLiteral("段落"));
    f.SetIndents(20, 10, 5);
    double first = 0, left = 0, right = 0;
    f.Indents(first, left, right);
    EXPECT_NEAR(first, 20, 0.01);
    EXPECT_NEAR(left, 10, 0.01);
    EXPECT_NEAR(right, 5, 0.01);
    QTemporaryDir dir;
    const QString txt = dir.filePath(QStringLiteral("a.txt"));
    ASSERT_TRUE(f.SaveFile(txt));   // rich text whatever the name
    QFile file(txt);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("{\\rtf"));
    // Empties the editor, so the text found afterwards can only have come from the file.
    f.RichEdit1->clear();
    ASSERT_TRUE(f.OpenFile(txt));
    EXPECT_EQ(f.RichEdit1->toPlainText(), QStringLiteral("段落"));
}

TEST_F(Rich, HeaderFooterEditorCancelAndOk)
{
    TLxPgHeadFoot header, footer;
    header.Rich.SetPlainText(QStringLiteral("页眉"));
    footer.Rich.SetPlainText(QStringLiteral("页脚"));
    const QByteArray headerRtf = header.Rich.Rtf();
    onForm<TLxpgHeadEdForm>([](TLxpgHeadEdForm& f) {
        f.RichEdit1->insertPlainText(QStringLiteral("甲"));
        f.PageControl1->setCurrentIndex(1);
        // One editor serves both tabs: after the switch to index 1 the same RichEdit1 holds the
        // footer text.
        f.RichEdit1->insertPlainText(QStringLiteral("乙"));
        f.CBF3->setChecked(true);
    });
    seam::queueAnswer(false);
    EXPECT_FALSE(LxEditHeadFoot(header, footer));
    EXPECT_EQ(header.Rich.PlainText(), QStringLiteral("页眉"));
    EXPECT_EQ(footer.Rich.PlainText(), QStringLiteral("页脚"));
    EXPECT_FALSE(footer.RuleLine);

    // OK after editing only the footer keeps the header as it was read.
    onForm<TLxpgHeadEdForm>([](TLxpgHeadEdForm& f) {
        f.PageControl1->setCurrentIndex(1);
        QTextCursor c = f.RichEdit1->textCursor();
        c.movePosition(QTextCursor::End);
        f.RichEdit1->setTextCursor(c);
        f.PageNoBtn->click();
        f.CBF3->setChecked(true);
        // A header option changes while its text does not, so OK has to store the option and still
        // leave the rich text byte for byte the same.
        f.CBH1->setChecked(true);
        const QString out = qEnvironmentVariable("MERX_SHOT_DIR");
        if (!out.isEmpty()) {
            f.show();
            f.grab().save(QDir(out).filePath(QStringLiteral("headfoot.png")));
        }
    });
    seam::queueAnswer(true);
    EXPECT_TRUE(LxEditHeadFoot(header, footer));
    EXPECT_EQ(header.Rich.Rtf(), headerRtf);
    // The button inserts a placeholder as plain text at the cursor, which is why the cursor was
    // moved to the end.
    EXPECT_EQ(footer.Rich.PlainText(), QStringLiteral("页脚&[页码]"));
    EXPECT_TRUE(footer.RuleLine);
    EXPECT_TRUE(header.NotOnFirstPage);
}
