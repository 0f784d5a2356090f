/*
 * Builds the Qt dialogs that collect export options and the window that follows a running export,
 * and plugs them into the export code. InstallReportExportForms assigns four global hooks, through
 * which the exporters reach these windows. Each options dialog is filled from an options struct
 * and, once accepted, builds a new struct from its widgets. The progress window disables its owner
 * while it shows and shares a bool with the export, which its stop button sets. Init has to run
 * before the other progress calls, as they rely on the total and bar range it stores.
 */
#include "uExportForms.h"
#include "LxPreviewForm.h"

#include "LxReport.h"
#include "uExportInstall.h"
#include "uExportXls.h"
#include "uLxReportSource.h"
#include "uFileDialogs.h"
#include "uReportExportInstall.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

// The buttons and spin boxes are public because both dialogs read RB2, Ud1 and Ud2 directly when
// they check the range or build their options.
class TLxPageRangeBox : public QGroupBox {
 public:
  TLxPageRangeBox(int pageTotal, QWidget* parent) : QGroupBox(QStringLiteral("导出范围"), parent) {
    setObjectName(QStringLiteral("RangeGroup"));
    RB1 = new QRadioButton(QStringLiteral("所有页面"), this);
    RB1->setObjectName(QStringLiteral("RB1"));
    RB2 = new QRadioButton(QStringLiteral("选定页面 从"), this);
    RB2->setObjectName(QStringLiteral("RB2"));
    Ud1 = new QSpinBox(this);
    Ud1->setObjectName(QStringLiteral("Ud1"));
    Ud2 = new QSpinBox(this);
    Ud2->setObjectName(QStringLiteral("Ud2"));
    // Every prepared page can be chosen, however many there are.
    const int max = std::max(1, pageTotal);
    for (QSpinBox* s : {Ud1, Ud2}) {
      // The range goes first because a spin box clamps values to its current range. With a
      // pageTotal of 0, max is 1 and both boxes can only hold 1.
      s->setRange(1, max);
      s->setValue(1);
    }
    // The preset range spans the whole report: for 7 pages the boxes start at 1 and 7.
    Ud2->setValue(Ud2->maximum());
    auto* g = new QGridLayout(this);
    g->addWidget(RB1, 0, 0, 1, 5);
    g->addWidget(RB2, 1, 0);
    g->addWidget(Ud1, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("至"), this), 1, 2);
    g->addWidget(Ud2, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("页"), this), 1, 4);
    RB1->setChecked(true);
    // The connection is made only after RB1 is checked, so that first toggle reaches no slot and
    // the spin boxes have to be disabled by hand.
    Toggle();
    // Radio buttons with the same parent exclude each other, so RB1 toggles whenever RB2 does and
    // one connection covers both.
    connect(RB1, &QRadioButton::toggled, this, [this] { Toggle(); });
  }
  void Toggle() {
    Ud1->setEnabled(RB2->isChecked());
    Ud2->setEnabled(RB2->isChecked());
  }
  QRadioButton *RB1, *RB2;
  QSpinBox *Ud1, *Ud2;
};

namespace {
// The dialog becomes the Qt parent and so deletes the button; the object name lets code find it
// with findChild.
QPushButton* Button(QDialog* d, const char* name, const QString& text) {
  auto* b = new QPushButton(text, d);
  b->setObjectName(QLatin1String(name));
  return b;
}
QCheckBox* Check(QWidget* p, const char* name, const QString& text, bool on) {
  auto* c = new QCheckBox(text, p);
  c->setObjectName(QLatin1String(name));
  c->setChecked(on);
  return c;
}
// The "确定"/"取消" row at the foot of a dialog; Cancel closes it.
void AddOkCancel(QDialog* d, QVBoxLayout* v, QPushButton*& ok, QPushButton*& cancel) {
  // The two buttons go back through reference parameters. OK gets no connection here: each dialog
  // must connect it to its own check, or the button does nothing.
  auto* buttons = new QHBoxLayout;
  ok = Button(d, "BitBtn1", QStringLiteral("确定(&O)"));
  cancel = Button(d, "BitBtn2", QStringLiteral("取消(&C)"));
  ok->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  v->addLayout(buttons);
  QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
}
}  // namespace

// ---- native export dialog ----

TDlgLxExportXls::TDlgLxExportXls(const LxExportXlsOptions& o, QWidget* parent) : QDialog(parent), FPageTotal(o.PageTotal) {
  setObjectName(QStringLiteral("DlgLxExportXls"));
  setWindowTitle(QStringLiteral("报表导出为Excel文件"));
  auto* v = new QVBoxLayout(this);
  auto* fileRow = new QHBoxLayout;
  auto* l = new QLabel(QStringLiteral("文件"), this);
  l->setObjectName(QStringLiteral("Label1"));
  FileEd = new QLineEdit(o.FileName, this);
  FileEd->setObjectName(QStringLiteral("FileEd"));
  FileEd->setMinimumWidth(260);
  SpeedButton1 = Button(this, "SpeedButton1", QStringLiteral("..."));
  fileRow->addWidget(l);
  fileRow->addWidget(FileEd, 1);
  fileRow->addWidget(SpeedButton1);
  v->addLayout(fileRow);
  auto* opts = new QGroupBox(QStringLiteral("选项"), this);
  auto* ov = new QVBoxLayout(opts);
  // The group box, not the dialog, is the parent, so the check boxes sit inside its frame and
  // follow its enabled state.
  CBOpenExcel = Check(opts, "CBOpenExcel", QStringLiteral("完成后打开文件"), o.OpenAfter);
  CBMultSheet = Check(opts, "CBMultSheet", QStringLiteral("使用多工作表"), o.MultiSheet);
  ov->addWidget(CBOpenExcel);
  ov->addWidget(CBMultSheet);
  v->addWidget(opts);
  Range = new TLxPageRangeBox(o.PageTotal, this);
  v->addWidget(Range);
  AddOkCancel(this, v, BitBtn1, BitBtn2);
  // OK goes to the check instead of straight to accept, so bad input leaves the dialog open with
  // what was typed.
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
}

// FromPage and ToPage are filled even when all pages are chosen, so Range has to be looked at
// first. An untouched dialog for 7 pages gives Range false, FromPage 1 and ToPage 7.
LxExportXlsOptions TDlgLxExportXls::Options() const {
  LxExportXlsOptions o;
  o.FileName = FileEd->text();
  o.OpenAfter = CBOpenExcel->isChecked();
  o.MultiSheet = CBMultSheet->isChecked();
  o.Range = Range->RB2->isChecked();
  o.FromPage = Range->Ud1->value();
  o.ToPage = Range->Ud2->value();
  // No widget shows the total. It is carried over from the constructor, because the caller's
  // struct is replaced as a whole and would otherwise lose it.
  o.PageTotal = FPageTotal;
  return o;
}

// LxExportXlsCheck answers with a message, and an empty one means the options are acceptable.
void TDlgLxExportXls::BitBtn1Click() {
  const QString msg = LxExportXlsCheck(Options());
  if (!msg.isEmpty()) {
    LxShowWarning(msg);
    return;
  }
  accept();
}

void TDlgLxExportXls::SpeedButton1Click() {
  const QString f = AskSaveFileName(this, FileEd->text(), QStringLiteral("Exel文档(*.xls)|*.xls|Html文档(*.html)|*.html"));
  // An empty answer leaves the name already in the box as it was.
  if (!f.isEmpty()) FileEd->setText(f);
}

// ---- automation export dialog ----

TDlgLxExportExcel::TDlgLxExportExcel(const LxExportExcelOptions& o, QWidget* parent)
    : QDialog(parent), FPageTotal(o.PageTotal) {
  setObjectName(QStringLiteral("DlgLxExportExcel"));
  setWindowTitle(QStringLiteral("报表导出到Excel"));
  auto* v = new QVBoxLayout(this);
  // The six format boxes are children of this group, so disabling it greys them all out at once.
  FormatGroup = new QGroupBox(QStringLiteral("格式选项"), this);
  auto* fg = new QGridLayout(FormatGroup);
  CBFName = Check(FormatGroup, "CBFName", QStringLiteral("字体名称"), o.UseFontName);
  CBFColor = Check(FormatGroup, "CBFColor", QStringLiteral("字体颜色"), o.UseFontColor);
  CBFSize = Check(FormatGroup, "CBFSize", QStringLiteral("字体大小"), o.UseFontSize);
  CBFrame = Check(FormatGroup, "CBFrame", QStringLiteral("单元格边框"), o.UseFrame);
  CBAlign = Check(FormatGroup, "CBAlign", QStringLiteral("对齐方式"), o.UseAlign);
  CBFillColor = Check(FormatGroup, "CBFillColor", QStringLiteral("填充颜色"), o.UseFillColor);
  fg->addWidget(CBFName, 0, 0);
  fg->addWidget(CBFColor, 0, 1);
  fg->addWidget(CBFSize, 1, 0);
  fg->addWidget(CBFrame, 1, 1);
  fg->addWidget(CBAlign, 2, 0);
  fg->addWidget(CBFillColor, 2, 1);
  v->addWidget(FormatGroup);
  auto* eg = new QGroupBox(QStringLiteral("导出选项"), this);
  auto* ev = new QVBoxLayout(eg);
  CBOpenExcel = Check(eg, "CBOpenExcel", QStringLiteral("完成后打开Excel"), o.OpenExcel);
  CBDispExcel = Check(eg, "CBDispExcel", QStringLiteral("导出过程中打开Excel"), o.ShowExcel);
  CBOnlyData = Check(eg, "CBOnlyData", QStringLiteral("仅导出数据(最快)"), o.OnlyData);
  ev->addWidget(CBOpenExcel);
  ev->addWidget(CBDispExcel);
  ev->addWidget(CBOnlyData);
  v->addWidget(eg);
  Range = new TLxPageRangeBox(o.PageTotal, this);
  v->addWidget(Range);
  AddOkCancel(this, v, BitBtn1, BitBtn2);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(CBOnlyData, &QCheckBox::clicked, this, [this] { CBOnlyDataClick(); });
  // Setting a check box from code does not emit clicked, so a dialog opened with OnlyData on has
  // to apply it here. The call is skipped when it is off, because it would then tick all six
  // format boxes and overwrite the choices passed in o.
  if (o.OnlyData) CBOnlyDataClick();
}

LxExportExcelOptions TDlgLxExportExcel::Options() const {
  LxExportExcelOptions o;
  o.UseFontName = CBFName->isChecked();
  o.UseFontColor = CBFColor->isChecked();
  o.UseFontSize = CBFSize->isChecked();
  o.UseFrame = CBFrame->isChecked();
  o.UseAlign = CBAlign->isChecked();
  o.UseFillColor = CBFillColor->isChecked();
  o.OpenExcel = CBOpenExcel->isChecked();
  o.ShowExcel = CBDispExcel->isChecked();
  o.OnlyData = CBOnlyData->isChecked();
  o.Range = Range->RB2->isChecked();
  o.FromPage = Range->Ud1->value();
  o.ToPage = Range->Ud2->value();
  o.PageTotal = FPageTotal;
  return o;
}

void TDlgLxExportExcel::BitBtn1Click() {
  // Only a range that ends before it begins is refused: 5 to 3 gives the warning, while 4 to 4
  // passes as a single page. The boxes themselves already keep both values between 1 and the page
  // total.
  if (Range->RB2->isChecked() && Range->Ud2->value() < Range->Ud1->value()) {
    LxShowWarning(QStringLiteral("请正确输入选定页面"));
    return;
  }
  accept();
}

// Ticking the box clears and disables the format options. Unticking it ticks all six, whatever
// they were before, since earlier choices are not remembered.
void TDlgLxExportExcel::CBOnlyDataClick() {
  const bool only = CBOnlyData->isChecked();
  FormatGroup->setEnabled(!only);
  for (QCheckBox* c : {CBFName, CBFColor, CBFSize, CBFrame, CBAlign, CBFillColor}) c->setChecked(!only);
}

// ---- progress ----

TLxExportProgrForm::TLxExportProgrForm(QWidget* owner) : QDialog(nullptr), FOwner(owner) {
  // The owner is not passed on as Qt parent, so the holder of the unique_ptr from the factory
  // alone decides how long this window lives.
  setObjectName(QStringLiteral("LxExportProgrForm"));
  setWindowTitle(QStringLiteral("导出Lx Report 报表"));
  // setWindowFlags replaces the whole set, so the title bar and close button have to be named
  // along with the fixed size and stay-on-top hints.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  // Input to the rest of the program is not blocked by modality; Init disables the owner window
  // instead.
  setModal(false);
  auto* v = new QVBoxLayout(this);
  Label1 = new QLabel(QStringLiteral("正在处理0/0页"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  v->addWidget(Label1);
  auto* countRow = new QHBoxLayout;
  auto* l2 = new QLabel(QStringLiteral("处理对象数:"), this);
  l2->setObjectName(QStringLiteral("Label2"));
  CntLab = new QLabel(QStringLiteral("0    "), this);
  CntLab->setObjectName(QStringLiteral("CntLab"));
  countRow->addWidget(l2);
  countRow->addWidget(CntLab, 1);
  v->addLayout(countRow);
  auto* l4 = new QLabel(QStringLiteral("当前页进度"), this);
  l4->setObjectName(QStringLiteral("Label4"));
  v->addWidget(l4);
  PrgBarPg = new QProgressBar(this);
  PrgBarPg->setObjectName(QStringLiteral("PrgBarPg"));
  v->addWidget(PrgBarPg);
  auto* l5 = new QLabel(QStringLiteral("全部进度"), this);
  l5->setObjectName(QStringLiteral("Label5"));
  v->addWidget(l5);
  PrgBarAll = new QProgressBar(this);
  PrgBarAll->setObjectName(QStringLiteral("PrgBarAll"));
  v->addWidget(PrgBarAll);
  BitBtn1 = Button(this, "BitBtn1", QStringLiteral("中止"));
  auto* b = new QHBoxLayout;
  b->addStretch();
  b->addWidget(BitBtn1);
  b->addStretch();
  v->addLayout(b);
  setMinimumWidth(320);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

// Enables the owner again even if the window is destroyed without a close event, for example when
// an exception unwinds the export. FOwner is a QPointer and reads as null once the owner is gone.
TLxExportProgrForm::~TLxExportProgrForm() {
  if (FOwner) FOwner->setEnabled(true);
}

// Prepares the window for one export and shows it. The aborted pointer is kept, so the bool must
// stay alive as long as the stop button can be clicked; its present value is left alone.
void TLxExportProgrForm::Init(int pageTotal, bool* aborted, const QString& caption) {
  FAborted = aborted;
  FTotal = pageTotal;
  FCount = 0;
  if (!caption.isEmpty()) setWindowTitle(caption);
  // A negative total is raised to 0. A range of 0 to 0 makes Qt draw a busy bar without a
  // percentage.
  PrgBarAll->setRange(0, std::max(pageTotal, 0));
  PrgBarAll->setValue(0);
  CntLab->setText(QStringLiteral("0"));
  if (FOwner) FOwner->setEnabled(false);
  setEnabled(true);
  show();
  // Puts this window's centre over the owner's. With the owner's centre at (500, 400) and a window
  // of 320 by 200, rect().center() is (159, 99) and the top left corner lands at (341, 301).
  if (FOwner) move(FOwner->frameGeometry().center() - rect().center());
}

// Starts a page: the overall bar moves to n, and the page bar gets a new range of lines and
// returns to 0.
void TLxExportProgrForm::SetPage(int n, int lines) {
  Label1->setText(QStringLiteral("正在处理第%1/%2页").arg(n).arg(FTotal));
  // QProgressBar ignores a value outside its range, so a larger n is cut to the maximum to leave
  // the bar full instead of stuck.
  PrgBarAll->setValue(std::min(n, PrgBarAll->maximum()));
  PrgBarPg->setRange(0, std::max(lines, 0));
  PrgBarPg->setValue(0);
  // An export on the GUI thread keeps the event loop from running, so clicks on the stop button
  // are delivered during this call. Its handler may therefore close the window before SetPage
  // returns.
  QApplication::processEvents();
}

void TLxExportProgrForm::SetLine(int n) {
  PrgBarPg->setValue(std::min(n, PrgBarPg->maximum()));
  PrgBarPg->repaint();
  QApplication::processEvents();
}

// k is added to the running count, not shown as it is: 5 and then 3 display 8. Only the label is
// repainted; no events are processed here.
void TLxExportProgrForm::AddObjects(int k) {
  FCount += k;
  CntLab->setText(QString::number(FCount));
  CntLab->repaint();
}

void TLxExportProgrForm::Close() { close(); }

// The flag only asks for a stop; the export has to look at it after a progress call returns. The
// window closes at once.
void TLxExportProgrForm::BitBtn1Click() {
  if (FAborted) *FAborted = true;
  close();
}

// Close(), the stop button and the title bar's close button all pass through here, so the owner
// becomes usable again before the base class finishes the close.
void TLxExportProgrForm::closeEvent(QCloseEvent* e) {
  if (FOwner) FOwner->setEnabled(true);
  QDialog::closeEvent(e);
}

// ---- installer ----

void InstallReportExportForms() {
  // Runs before the hooks below are assigned, so the assignments here have the last word on them.
  InstallReportExport();
  // The options go in as the dialog's starting values and are overwritten only on OK. After a
  // cancel the result is false and the caller's struct is unchanged.
  LxExportXlsDialogProc = [](LxExportXlsOptions& o) {
    TDlgLxExportXls d(o, QApplication::activeWindow());
    if (d.exec() != QDialog::Accepted) return false;
    o = d.Options();
    return true;
  };
  LxExportExcelDialogProc = [](LxExportExcelOptions& o) {
    TDlgLxExportExcel d(o, QApplication::activeWindow());
    if (d.exec() != QDialog::Accepted) return false;
    o = d.Options();
    return true;
  };
  LxExportProgressFactory = []() -> std::unique_ptr<LxExportProgress> {
    // The window active at this moment becomes the owner. It may be null, which is why each use of
    // FOwner is guarded.
    return std::make_unique<TLxExportProgrForm>(QApplication::activeWindow());
  };
  // The preview's 导出到Excel: the native export with its own dialog, which asks for the file
  // (the user names it; nothing is written elsewhere) and says why a file could not be written.
  // The automation export stays in the export list of "另存为".
  LxExportExcelProc = [](TLxReport& prepared) {
    // The exporter receives the address of source, so source is declared first and is destroyed
    // after it.
    LxReportSource source(prepared);
    TLxExportXls xls(&source);
    xls.Execute(QString());
  };
}
