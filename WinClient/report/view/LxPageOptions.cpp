/*
 * Edits a document's printer, paper, margins and options in a three-page dialog. Execute stores
 * the report pointer, LoadOptions fills the controls, the dialog runs, and SaveOptions writes back
 * on OK. While the dialog is open, printerChosen and paperChosen already change the report, so
 * LxPageSetup wraps the dialog and puts printer and paper back when it is cancelled after a
 * printer change. m_loading keeps those two slots quiet while the controls are being filled.
 */
#include "LxPageOptions.h"
#include "LxModal.h"
#include "LxPreviewForm.h"
#include "LxPrinterWrapper.h"
#include "LxReport.h"
#include "uSeams.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {
// Lengths are held in tenths of a millimetre and shown in millimetres: 2100 gives "210", 2159
// gives "215.9". SaveOptions multiplies by 10 to get back.
QString mm(qint32 tenths) { return QString::number(tenths / 10.0); }
}

TLxPgOptForm::TLxPgOptForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("报表页面设置"));
    Pages = new QTabWidget(this);

    auto* paper = new QWidget;
    auto* pl = new QGridLayout(paper);
    auto* orient = new QGroupBox(QStringLiteral("方向"));
    auto* ol = new QHBoxLayout(orient);
    RB1 = new QRadioButton(QStringLiteral("纵向"));
    RB2 = new QRadioButton(QStringLiteral("横向"));
    imgPortrait = new QLabel(QStringLiteral("▯"));
    imgLandScape = new QLabel(QStringLiteral("▭"));
    for (QLabel* l : {imgPortrait, imgLandScape}) {
        QFont f = l->font();
        f.setPointSize(28);
        l->setFont(f);
        l->setFixedWidth(40);
    }
    auto* radios = new QVBoxLayout;
    radios->addWidget(RB1);
    radios->addWidget(RB2);
    ol->addLayout(radios);
    ol->addWidget(imgPortrait);
    ol->addWidget(imgLandScape);
    auto* size = new QGroupBox(QStringLiteral("纸张大小"));
    auto* sl = new QFormLayout(size);
    ComB1 = new QComboBox;
    E1 = new QLineEdit;
    E2 = new QLineEdit;
    AutoPgHeightCBX = new QCheckBox(QStringLiteral("自动调整纸高,即打即停"));
    sl->addRow(ComB1);
    sl->addRow(QStringLiteral("宽度, mm"), E1);
    sl->addRow(QStringLiteral("高度, mm"), E2);
    sl->addRow(AutoPgHeightCBX);
    auto* prn = new QGroupBox(QStringLiteral("打印机"));
    auto* prl = new QVBoxLayout(prn);
    PrnCB1 = new QCheckBox(QStringLiteral("默认的打印机"));
    LB1 = new QListWidget;
    LB1->setMinimumHeight(80);
    prl->addWidget(PrnCB1);
    prl->addWidget(LB1);
    auto* bin = new QGroupBox(QStringLiteral("来源"));
    auto* bl = new QVBoxLayout(bin);
    BinList = new QComboBox;
    bl->addWidget(BinList);
    pl->addWidget(orient, 0, 0);
    pl->addWidget(size, 1, 0);
    pl->addWidget(prn, 0, 1);
    pl->addWidget(bin, 1, 1, Qt::AlignTop);
    Pages->addTab(paper, QStringLiteral("纸张"));

    auto* margins = new QWidget;
    auto* ml = new QVBoxLayout(margins);
    auto* mg = new QGroupBox(QStringLiteral("页边距设置"));
    auto* mf = new QFormLayout(mg);
    E3 = new QLineEdit;
    E4 = new QLineEdit;
    E5 = new QLineEdit;
    E6 = new QLineEdit;
    mf->addRow(QStringLiteral("左边距, mm"), E3);
    mf->addRow(QStringLiteral("上边距, mm"), E4);
    mf->addRow(QStringLiteral("右边距, mm"), E5);
    mf->addRow(QStringLiteral("下边距, mm"), E6);
    ml->addWidget(mg);
    ml->addStretch(1);
    Pages->addTab(margins, QStringLiteral("页边距"));

    auto* options = new QWidget;
    auto* opl = new QVBoxLayout(options);
    auto* cols = new QGroupBox(QStringLiteral("报表多栏设置"));
    auto* cl = new QFormLayout(cols);
    ColsUD = new QSpinBox;
    ColsUD->setRange(1, 20);
    cl->addRow(QStringLiteral("栏数"), ColsUD);
    CBModi = new QCheckBox(QStringLiteral("允许预览时编辑报表内容"));
    CBGridReset = new QCheckBox(QStringLiteral("允许预览时调整表格线"));
    CBTwice = new QCheckBox(QStringLiteral("两遍报表"));
    opl->addWidget(cols);
    opl->addWidget(CBModi);
    opl->addWidget(CBGridReset);
    opl->addWidget(CBTwice);
    opl->addStretch(1);
    Pages->addTab(options, QStringLiteral("选项"));

    auto* buttons = new QDialogButtonBox;
    auto* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("Button2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Pages);
    v->addWidget(buttons);

    // One handler is enough, because the two radio buttons share a parent and exclude each other.
    // It only swaps the pictures; the report gets the new orientation with the next paper choice
    // or in SaveOptions.
    connect(RB1, &QRadioButton::toggled, this, [this](bool portrait) {
        imgPortrait->setVisible(portrait);
        imgLandScape->setVisible(!portrait);
    });
    connect(LB1, &QListWidget::currentRowChanged, this, &TLxPgOptForm::printerChosen);
    connect(ComB1, &QComboBox::currentIndexChanged, this, &TLxPgOptForm::paperChosen);
}

// Refills the paper and source lists from the current printer and selects the report's own codes
// in them. Clearing and filling ComB1 emits currentIndexChanged, so m_loading is set to stop
// paperChosen from writing to the report. The previous value is put back instead of false, because
// LoadOptions calls this while it is still loading.
void TLxPgOptForm::fillPapers()
{
    const bool was = m_loading;
    m_loading = true;
    TLxPrinter& pr = LxPrinter();
    ComB1->clear();
    ComB1->addItems(pr.PaperNames);
    ComB1->setCurrentIndex(pr.PaperIndex(qint16(m_report->PaperCode)));
    BinList->clear();
    BinList->addItems(pr.BinNames);
    BinList->setCurrentIndex(pr.BinIndex(qint16(m_report->PaperBin)));
    m_loading = was;
}

void TLxPgOptForm::LoadOptions()
{
    m_loading = true;
    TLxReport& r = *m_report;
    PrnCB1->setChecked(r.UseDefaultPrinter);
    CBModi->setChecked(r.AllowPreviewEdit);
    CBGridReset->setChecked(r.AllowPreviewGridResize);
    CBTwice->setChecked(r.TwoPass);
    AutoPgHeightCBX->setChecked(r.AutoPaperHeight);
    // Runs before the printer's names, index and papers are read, so the lists show the printer as
    // it stands once the report's settings are applied.
    r.ApplyPrinterSettings();
    TLxPrinter& pr = LxPrinter();
    LB1->clear();
    LB1->addItems(pr.PrinterNames);
    // indexOf gives -1 for a printer name that is not in the list; the current printer's row is
    // selected then.
    const int named = int(pr.PrinterNames.indexOf(r.PrinterName));
    LB1->setCurrentRow(named >= 0 ? named : pr.PrinterIndex);
    m_printer = pr.PrinterIndex;
    (r.Orientation == 1 ? RB2 : RB1)->setChecked(true);
    imgPortrait->setVisible(r.Orientation != 1);
    imgLandScape->setVisible(r.Orientation == 1);
    fillPapers();
    // Code 256 is the paper whose size is typed by the user; for other codes the two edits only
    // display the size.
    E1->setEnabled(r.PaperCode == 256);
    E2->setEnabled(r.PaperCode == 256);
    E1->setText(mm(r.PaperWidth));
    E2->setText(mm(r.PaperHeight));
    E3->setText(mm(r.Margins[0]));
    E4->setText(mm(r.Margins[1]));
    E5->setText(mm(r.Margins[2]));
    E6->setText(mm(r.Margins[3]));
    ColsUD->setValue(r.Columns);
    m_loading = false;
}

// Row -1 arrives when the list is cleared and is ignored. m_printer holds the index selected
// before, which SelectPrinter needs as its first argument; it is read back from the printer
// afterwards instead of being set to row. The paper list belongs to the printer, so it is refilled
// before paperChosen reads the selection.
void TLxPgOptForm::printerChosen(int row)
{
    if (m_loading || row < 0 || !m_report)
        return;
    m_report->SelectPrinter(m_printer, row);
    m_printer = LxPrinter().PrinterIndex;
    fillPapers();
    paperChosen();
}

void TLxPgOptForm::paperChosen()
{
    if (m_loading || !m_report)
        return;
    const int i = ComB1->currentIndex();
    const auto& codes = LxPrinter().PaperCodes;
    if (i < 0 || i >= int(codes.size()))
        return;
    const qint16 code = codes[size_t(i)];
    E1->setEnabled(code == 256);
    E2->setEnabled(code == 256);
    if (code == 256)
        return;
    // Width and height are passed as 0; the edits are then filled from the size the report holds
    // after the call.
    m_report->SetPaper(code, 0, RB1->isChecked() ? 0 : 1, m_report->PaperBin, 0);
    E1->setText(mm(m_report->PaperWidth));
    E2->setText(mm(m_report->PaperHeight));
}

// Writes the controls to the report. Paper and source rows are turned into codes through the
// printer's code lists, and a row outside them leaves the report's own code in use. Width and
// height come from the printer, except for code 256, where they come from the edits.
void TLxPgOptForm::SaveOptions()
{
    TLxReport& r = *m_report;
    TLxPrinter& pr = LxPrinter();
    r.UseDefaultPrinter = PrnCB1->isChecked();
    r.AllowPreviewEdit = CBModi->isChecked();
    r.AllowPreviewGridResize = CBGridReset->isChecked();
    r.TwoPass = CBTwice->isChecked();
    r.AutoPaperHeight = AutoPgHeightCBX->isChecked();
    const quint8 orientation = RB1->isChecked() ? 0 : 1;
    const int pi = ComB1->currentIndex();
    qint32 code = pi >= 0 && pi < int(pr.PaperCodes.size()) ? pr.PaperCodes[size_t(pi)] : r.PaperCode;
    qint32 w = pr.PaperWidth, h = pr.PaperHeight;
    if (code == 256) {
        bool ok1 = false, ok2 = false;
        const double ew = E1->text().toDouble(&ok1), eh = E2->text().toDouble(&ok2);
        if (ok1 && ok2) {
            // Adding 0.5 before the cast rounds to the nearest tenth: 209.97 becomes 2099.7, then
            // 2100.2, and is stored as 2100.
            w = qint32(ew * 10 + 0.5);
            h = qint32(eh * 10 + 0.5);
        } else {
            // If either typed size is not a number, code 9 is used with the printer's width and
            // height.
            code = 9;
        }
    }
    qint32 m[4];
    bool allOk = true;
    const QLineEdit* edits[4] = {E3, E4, E5, E6};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const double v = edits[i]->text().toDouble(&ok);
        allOk = allOk && ok;
        m[i] = qint32(std::lround(v * 10));
    }
    // One margin that is not a number sets all four to 10, which is 1 mm.
    if (!allOk)
        std::fill(std::begin(m), std::end(m), 10);
    r.SetMargins(m);
    r.Columns = ColsUD->value();
    const int bi = BinList->currentIndex();
    const qint32 bin = bi >= 0 && bi < int(pr.BinCodes.size()) ? pr.BinCodes[size_t(bi)] : r.PaperBin;
    r.SetPaper(code, w, orientation, bin, h);
}

// m_report must be set before LoadOptions, which dereferences it without a check. The report has
// to outlive the dialog, as the slots write to it while the dialog runs.
bool TLxPgOptForm::Execute(TLxReport& report, int mode)
{
    m_report = &report;
    LoadOptions();
    QWidget* options = Pages->widget(2);
    Pages->setTabEnabled(2, mode == 0);
    for (QWidget* w : std::initializer_list<QWidget*>{CBGridReset, CBModi, CBTwice, ColsUD})
        w->setEnabled(mode == 0);
    options->setEnabled(mode == 0);
    Pages->setCurrentIndex(0);
    const bool ok = LxRunDialog(this, QStringLiteral("PageOptions"));
    if (ok)
        SaveOptions();
    return ok;
}

bool LxExecutePageOptions(TLxReport& report, bool previewMode)
{
    TLxPgOptForm f;
    return f.Execute(report, previewMode ? 1 : 0);
}

// Remembers the printer index and the paper before the dialog, since both can change while it is
// open. Without LxPageOptionsProc nothing is shown and the result is false.
bool LxPageSetup(TLxReport& page, bool previewMode)
{
    TLxPrinter& pr = LxPrinter();
    const int index = pr.PrinterIndex;
    const qint32 code = page.PaperCode, w = page.PaperWidth, h = page.PaperHeight;
    if (LxPageOptionsProc && LxPageOptionsProc(page, previewMode))
        return true;
    // pr refers to the live printer, so this compares the index after the dialog with the one
    // saved before it. The pixel sizes are updated last, when paper and printer are both back.
    if (pr.PrinterIndex != index) {
        page.PaperCode = code;
        page.PaperWidth = w;
        page.PaperHeight = h;
        page.SelectPrinter(pr.PrinterIndex, index);
        page.UpdatePixelSizes();
    }
    return false;
}
