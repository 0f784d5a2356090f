// The export dialogs and the progress window: what OK refuses, what the options read, the
// data-only switch, the progress figures, the stop button and the owner window disabled while an
// export runs; screenshots of each for a look (written when MERX_SHOTS names a folder).
#include "LxReport.h"
#include "PrintQt.h"
#include "uExportForms.h"
#include "uReportExportInstall.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// Drives the export dialogs and the progress window without an event loop: the tests set the
// widgets, call the click handlers directly and read back the result code, the options and the
// label texts. Messages that would open a box are collected in this list through the global
// LxShowWarningProc hook, which WarnScope sets for the length of a test. The last test runs the
// installer and checks the global hooks and the export registry it fills.
QStringList warnings;

// Empties the list on entry, so a test sees only its own messages, and clears the hook on exit. It
// sets the hook to null and does not restore an earlier one, so scopes must not be nested.
struct WarnScope {
  WarnScope() {
    warnings.clear();
    LxShowWarningProc = [](const QString&, const QString& t) { warnings << t; };
  }
  ~WarnScope() { LxShowWarningProc = nullptr; }
};

void shot(QWidget& w, const char* name) {
  const QByteArray dir = qgetenv("MERX_SHOTS");
  if (dir.isEmpty()) return;
  w.adjustSize();
  w.grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

}  // namespace

TEST(ExportForms, XlsDialogRefusesEmptyNameAndBackwardRange) {
  WarnScope w;
  LxExportXlsOptions o;
  o.PageTotal = 12;
  TDlgLxExportXls d(o);
  shot(d, "export_xls");
  EXPECT_EQ(d.windowTitle(), QStringLiteral("报表导出为Excel文件"));
  auto* rb2 = d.findChild<QRadioButton*>(QStringLiteral("RB2"));
  auto* ud1 = d.findChild<QSpinBox*>(QStringLiteral("Ud1"));
  auto* ud2 = d.findChild<QSpinBox*>(QStringLiteral("Ud2"));
  ASSERT_TRUE(rb2 && ud1 && ud2);
  EXPECT_FALSE(ud1->isEnabled());
  EXPECT_EQ(ud2->value(), 12);
  // The file name is still empty, so OK must warn and leave the dialog open, without an Accepted
  // result.
  d.BitBtn1Click();
  EXPECT_EQ(warnings, QStringList({"请输入文件名!"}));
  EXPECT_NE(d.result(), QDialog::Accepted);
  d.FileEd->setText(QStringLiteral("/tmp/a.xls"));
  rb2->setChecked(true);
  EXPECT_TRUE(ud1->isEnabled());
  // 5 to 3 runs backwards and is refused. Raising the end to 7 is enough for the next click to be
  // accepted, so a refusal leaves the other entries as they were.
  ud1->setValue(5);
  ud2->setValue(3);
  d.BitBtn1Click();
  EXPECT_EQ(warnings.last(), QStringLiteral("请正确输入选定页面"));
  ud2->setValue(7);
  d.CBMultSheet->setChecked(true);
  d.BitBtn1Click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  const LxExportXlsOptions got = d.Options();
  EXPECT_EQ(got.FileName, QStringLiteral("/tmp/a.xls"));
  EXPECT_TRUE(got.Range);
  EXPECT_EQ(got.FromPage, 5);
  EXPECT_EQ(got.ToPage, 7);
  EXPECT_TRUE(got.MultiSheet);
  EXPECT_FALSE(got.OpenAfter);
}

TEST(ExportForms, EveryPageOfALongReportCanBeChosen) {
  LxExportXlsOptions o;
  o.PageTotal = 20000;
  TDlgLxExportXls d(o);
  auto* ud2 = d.findChild<QSpinBox*>(QStringLiteral("Ud2"));
  ASSERT_TRUE(ud2);
  // A QSpinBox stops at 99 by default and clamps larger values, so the dialog has to raise the
  // maximum before it sets the last page.
  EXPECT_EQ(ud2->maximum(), 20000);
  EXPECT_EQ(ud2->value(), 20000);
}

TEST(ExportForms, ExcelDialogDataOnlyClearsAndRestoresFormats) {
  WarnScope w;
  LxExportExcelOptions o;
  o.PageTotal = 3;
  TDlgLxExportExcel d(o);
  shot(d, "export_excel");
  EXPECT_TRUE(d.CBOpenExcel->isChecked());
  EXPECT_FALSE(d.CBDispExcel->isChecked());
  d.CBOnlyData->setChecked(true);
  // setChecked does not emit clicked, so the handler is called by hand after each change of the
  // box.
  d.CBOnlyDataClick();
  EXPECT_FALSE(d.FormatGroup->isEnabled());
  EXPECT_FALSE(d.CBFName->isChecked());
  // The options must follow the cleared boxes, not merely the greyed-out group.
  EXPECT_FALSE(d.Options().UseFrame);
  d.CBOnlyData->setChecked(false);
  d.CBOnlyDataClick();
  EXPECT_TRUE(d.FormatGroup->isEnabled());
  EXPECT_TRUE(d.CBFillColor->isChecked());
  d.BitBtn1Click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_TRUE(warnings.isEmpty());
}

TEST(ExportForms, ProgressFiguresStopAndOwner) {
  QWidget owner;
  owner.show();
  bool aborted = false;
  {
    TLxExportProgrForm f(&owner);
    // Init takes the address of the abort flag, so the flag has to outlive the form. It also shows
    // the window and disables the owner.
    f.Init(3, &aborted, QStringLiteral("导出Lx Report 报表为Excel文档"));
    EXPECT_FALSE(owner.isEnabled());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("导出Lx Report 报表为Excel文档"));
    f.SetPage(2, 40);
    f.SetLine(10);
    // AddObjects adds to a running count, 1 + 1 = 2, whereas SetPage and SetLine set absolute
    // positions.
    f.AddObjects(1);
    f.AddObjects(1);
    EXPECT_EQ(f.Label1->text(), QStringLiteral("正在处理第2/3页"));
    EXPECT_EQ(f.PrgBarAll->value(), 2);
    EXPECT_EQ(f.PrgBarPg->maximum(), 40);
    EXPECT_EQ(f.PrgBarPg->value(), 10);
    EXPECT_EQ(f.CntLab->text(), QStringLiteral("2"));
    shot(f, "export_progress");
    // Stopping sets the caller's flag, hides the window and enables the owner at once, while the
    // form object still exists.
    f.BitBtn1Click();
    EXPECT_TRUE(aborted);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(owner.isEnabled());
  }
}

TEST(ExportForms, InstallerSetsTheDialogsAndTheRegistry) {
  InstallReportExportForms();
  EXPECT_TRUE(bool(LxExportXlsDialogProc));
  EXPECT_TRUE(bool(LxExportExcelDialogProc));
  EXPECT_TRUE(bool(LxExportProgressFactory));
  EXPECT_EQ(ExportManager().Count(), 2);
  // The factory is global; clearing it keeps later code in this process from opening progress
  // windows. The two dialog hooks stay set.
  LxExportProgressFactory = nullptr;
}
