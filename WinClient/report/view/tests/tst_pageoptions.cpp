// The page options dialog: filled from the document, written back on OK, its options page only
// from the designer, margins rounded to 0.1 mm, bad numbers replaced, custom paper sizes.
#include "LxPageOptions.h"
#include "LxPrinterWrapper.h"
#include "LxReport.h"
#include "uReportInstall.h"
#include "uSeams.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {
struct PageOptions : ::testing::Test
{
    void SetUp() override
    {
        InstallReport();
        // Drops a printer system that another test may have installed, so the papers do not depend
        // on the order of the tests.
        LxSetPrinterSystem(nullptr);
        seam::scriptModal(true);
    }
    void TearDown() override
    {
        seam::onAsk(nullptr);
        seam::takeAsked();
        seam::scriptModal(false);
    }
    // Runs the dialog; `edit` works on the open form; `ok` is the answer.
    bool run(TLxReport& r, int mode, const std::function<void(TLxPgOptForm&)>& edit, bool ok)
    {
        // edit is captured by reference, which holds because Execute finishes before run returns.
        // A dialog opened outside run needs a handler of its own.
        seam::onAsk([&](const seam::ModalRequest& q) {
            if (q.kind == QStringLiteral("PageOptions"))
                edit(*qobject_cast<TLxPgOptForm*>(q.extra.value(QStringLiteral("form")).value<QObject*>()));
        });
        seam::queueAnswer(ok);
        TLxPgOptForm f;
        return f.Execute(r, mode);
    }
};
}

TEST_F(PageOptions, WritesBackOnOk)
{
    TLxReport r;
    r.SetPaper(9, 0, 0, -1, 0);
    const bool ok = run(r, 0, [](TLxPgOptForm& f) {
        // The form shows millimetres and the report keeps tenths: a margin of 200 reads 20.
        EXPECT_EQ(f.E3->text(), QStringLiteral("20"));
        EXPECT_FALSE(f.E1->isEnabled());
        EXPECT_TRUE(f.Pages->isTabEnabled(2));
        f.E3->setText(QStringLiteral("20.56"));
        f.E6->setText(QStringLiteral("5"));
        f.RB2->setChecked(true);
        f.ColsUD->setValue(3);
        f.CBModi->setChecked(true);
        f.CBGridReset->setChecked(false);
        f.PrnCB1->setChecked(true);
    }, true);
    ASSERT_TRUE(ok);
    // 20.56 mm is 205.6 tenths and rounds to 206.
    EXPECT_EQ(r.Margins[0], 206);
    EXPECT_EQ(r.Margins[3], 50);
    EXPECT_EQ(r.Orientation, 1);
    EXPECT_EQ(r.Columns, 3);
    EXPECT_TRUE(r.AllowPreviewEdit);
    EXPECT_FALSE(r.AllowPreviewGridResize);
    EXPECT_TRUE(r.UseDefaultPrinter);
    // The pixel margin is derived from the tenths, so writing Margins back without deriving it
    // again would leave the layout on the old value.
    EXPECT_EQ(r.LeftMarginPx, LxTenthsToPx(206));
    EXPECT_GT(r.PaperWidth, r.PaperHeight);   // landscape A4
}

TEST_F(PageOptions, CancelKeepsTheSettings)
{
    TLxReport r;
    r.SetPaper(9, 0, 0, -1, 0);
    // Mode 1 closes the third tab and its boxes, which mode 0 leaves open.
    EXPECT_FALSE(run(r, 1, [](TLxPgOptForm& f) {
        EXPECT_FALSE(f.Pages->isTabEnabled(2));
        EXPECT_FALSE(f.CBModi->isEnabled());
        f.E3->setText(QStringLiteral("40"));
        f.ColsUD->setValue(2);
    }, false));
    EXPECT_EQ(r.Margins[0], 200);
    EXPECT_EQ(r.Columns, 1);
}

TEST_F(PageOptions, BadNumbers)
{
    TLxReport r;
    ASSERT_TRUE(run(r, 0, [](TLxPgOptForm& f) {
        f.E4->setText(QStringLiteral("abc"));
        // Looks the custom paper up by name, while the second run uses its index directly. Both
        // work because the combo keeps the order of the printer's paper list.
        const int custom = f.ComB1->findText(LxPrinter().PaperNames.value(LxPrinter().PaperIndex(256)));
        f.ComB1->setCurrentIndex(custom);
        EXPECT_TRUE(f.E1->isEnabled());
        f.E1->setText(QStringLiteral("宽"));
    }, true));
    // All four margins drop to 10, that is 1 mm, though just one margin field was spoilt. The
    // unreadable width makes the paper fall back to code 9 instead of staying custom.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r.Margins[i], 10);
    EXPECT_EQ(r.PaperCode, 9);

    ASSERT_TRUE(run(r, 0, [](TLxPgOptForm& f) {
        f.ComB1->setCurrentIndex(LxPrinter().PaperIndex(256));
        f.E1->setText(QStringLiteral("100.04"));
        f.E2->setText(QStringLiteral("150"));
    }, true));
    EXPECT_EQ(r.PaperCode, 256);
    // 100.04 mm is 1000.4 tenths and rounds down to 1000.
    EXPECT_EQ(r.PaperWidth, 1000);
    EXPECT_EQ(r.PaperHeight, 1500);
}

TEST_F(PageOptions, ChoosingAPaperAppliesItAtOnce)
{
    TLxReport r;
    r.SetPaper(9, 0, 0, -1, 0);
    EXPECT_FALSE(run(r, 0, [&](TLxPgOptForm& f) {
        // The handler for the new choice fills the size in at once: E1 reads 148 mm and stays
        // locked, since the size can be typed for the custom paper but not for A5.
        f.ComB1->setCurrentIndex(LxPrinter().PaperIndex(11));   // A5
        EXPECT_EQ(f.E1->text(), QStringLiteral("148"));
        EXPECT_FALSE(f.E1->isEnabled());
        const QString out = qEnvironmentVariable("MERX_SHOT_DIR");
        if (!out.isEmpty())
            f.grab().save(QDir(out).filePath(QStringLiteral("pageoptions.png")));
    }, false));
    EXPECT_EQ(r.PaperCode, 11);   // a cancel keeps the paper the dialog applied
}
