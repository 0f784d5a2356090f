/*
 * Shows a prepared report one page at a time, and prints, saves, exports, opens and edits it.
 * m_report keeps the pages as stored bytes, while m_view has a separate working document into
 * which ShowPage loads one of them. ShowPages has to come first, as it sets the report and page
 * count that the page, print and file actions rely on. Changes made in the view reach the stored
 * pages only when SaveEdit or ApplyToAllPages writes bytes back. File names and the preview itself
 * are asked for through the modal seam.
 */
#include "LxPreviewForm.h"
#include "LxLxr.h"
#include "LxPageOptions.h"
#include "LxPrintDialog.h"
#include "LxPrinterWrapper.h"
#include "LxReport.h"
#include "LxReportCtrl.h"
#include "LxSettings.h"
#include "uSeams.h"
#include "uAsk.h"
#include "uShowMsg.h"
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

// Both hooks may be empty, so callers test them first. Without the first, page setup does nothing;
// the second, when set, takes over the whole Excel export, including the choice of a file.
std::function<bool(TLxReport&, bool)> LxPageOptionsProc;
std::function<void(TLxReport&)> LxExportExcelProc;

namespace {
// The order matters: it runs from large to small, so ZoomIn lowers the index and ZoomOut raises
// it, and index 2 has to stay "100%" for the constructor and recenter. The percent sign is needed
// too, as ZoomTo ignores a text without it.
const QStringList kZooms = {QStringLiteral("200%"), QStringLiteral("150%"), QStringLiteral("100%"),
                            QStringLiteral("75%"),  QStringLiteral("50%"),  QStringLiteral("25%")};

bool confirm(const QString& text)
{
    return AskYes(QStringLiteral("操作确认"), text, QString(), QStringLiteral("question"));
}

// Does nothing when no warning hook is set, so callers must not count on the user having seen the
// text.
void warn(const QString& text)
{
    if (LxShowWarningProc)
        LxShowWarningProc(QStringLiteral("警告"), text);
}

// The exports the save dialog offers after the prepared-report entry: description and extension.
struct ExportEntry
{
    QString description, extension;
};
// Lists just those formats for which an exporter is found, in a fixed order. SaveAs uses positions
// in this list as filter numbers, shifted by one for its own first entry.
std::vector<ExportEntry> registeredExports()
{
    std::vector<ExportEntry> out;
    const ExportEntry known[] = {{QStringLiteral("Excel文件(*.xls)"), QStringLiteral("xls")},
                                 {QStringLiteral("网页文件(*.html)"), QStringLiteral("html")}};
    for (const ExportEntry& e : known)
        if (LxFindExporter(e.extension))
            out.push_back(e);
    return out;
}

// A file name from the seam: a text (the entry is taken from its extension) or a map with
// "file" and the 0-based "filter" entry.
struct Chosen
{
    QString file;
    int filter = -1;
};
// Asks for a file name and, when known, the filter entry. A cancelled dialog gives an invalid
// QVariant, which turns into an empty file name, and callers stop on that. A plain text answer
// leaves filter at -1, which tells SaveAs to go by the extension.
Chosen chooseSaveFile(const QStringList& filters)
{
    seam::ModalRequest req{QStringLiteral("SaveFile"), QStringLiteral("另存为"), QString(), QString(), QString(),
                           {{QStringLiteral("filter"), filters.join(QStringLiteral(";;"))}}};
    const QVariant a = seam::askModal(req, [&]() -> QVariant {
        QString selected = filters.value(0);
        const QString f = QFileDialog::getSaveFileName(nullptr, QStringLiteral("另存为"), QString(),
                                                       filters.join(QStringLiteral(";;")), &selected);
        if (f.isEmpty())
            return QVariant();
        return QVariantMap{{QStringLiteral("file"), f}, {QStringLiteral("filter"), int(filters.indexOf(selected))}};
    });
    Chosen c;
    if (a.typeId() == QMetaType::QVariantMap) {
        c.file = a.toMap().value(QStringLiteral("file")).toString();
        c.filter = a.toMap().value(QStringLiteral("filter"), -1).toInt();
    } else {
        c.file = a.toString();
    }
    return c;
}
}

TLxPreviewForm::TLxPreviewForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("澄屿图策打印预览"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // Two rows of buttons: printing and pages, then zoom, page setup and files.
    auto* top = new QWidget(this);
    auto* rows = new QVBoxLayout(top);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    rows->addLayout(bar);
    // Captures bar by reference, so once bar is pointed at the second row below, the same lambda
    // adds its buttons there.
    auto button = [&](QToolButton*& b, const char* name, const QString& text) {
        b = new QToolButton(top);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(text);
        b->setAutoRaise(true);
        bar->addWidget(b);
    };
    button(PrintBtn, "PrintBtn", QStringLiteral("打印"));
    button(PrintThisCmd, "PrintThisCmd", QStringLiteral("打印本页"));
    button(CancelPrnCmd, "CancelPrnCmd", QStringLiteral("中止打印"));
    button(But1, "But1", QStringLiteral("第一页"));
    button(PrevPageBtn, "PrevPageBtn", QStringLiteral("上一页"));
    GotoEd = new QLineEdit(QStringLiteral("1"), top);
    GotoEd->setObjectName(QStringLiteral("GotoEd"));
    GotoEd->setToolTip(QStringLiteral("输入页码后按Enter键快速转到指定的页面"));
    GotoEd->setFixedWidth(48);
    GotoEd->setAlignment(Qt::AlignRight);
    bar->addWidget(GotoEd);
    button(NextPageBtn, "NextPageBtn", QStringLiteral("下一页"));
    button(But2, "But2", QStringLiteral("最后一页"));
    button(CloseBtn, "CloseBtn", QStringLiteral("关闭"));
    bar->addStretch(1);
    bar = new QHBoxLayout;
    bar->setSpacing(2);
    rows->addLayout(bar);
    button(ZoomInCmd, "ZoomInCmd", QStringLiteral("放大"));
    button(ZoomOutCmd, "ZoomOutCmd", QStringLiteral("缩小"));
    button(SpeedButton3, "SpeedButton3", QStringLiteral("最适合的宿放比例"));
    ScaleComboBox = new QComboBox(top);
    ScaleComboBox->setObjectName(QStringLiteral("ScaleComboBox"));
    ScaleComboBox->addItems(kZooms);
    // Set before the signal is connected further down, so this first choice does not run ZoomTo.
    ScaleComboBox->setCurrentIndex(2);
    bar->addWidget(ScaleComboBox);
    button(PgSetupBtn, "PgSetupBtn", QStringLiteral("页面设置"));
    button(SaveEditBtn, "SaveEditBtn", QStringLiteral("应用对本页面文字所做的修改"));
    button(SaveCmd, "SaveCmd", QStringLiteral("另存为..."));
    button(SpeedButton1, "SpeedButton1", QStringLiteral("打开文件"));
    button(ExpExcelCmd, "ExpExcelCmd", QStringLiteral("导出到Excel..."));
    bar->addStretch(1);
    // No page is loaded yet; ShowPage sets the page buttons again for each page it shows.
    PrevPageBtn->setEnabled(false);
    But1->setEnabled(false);
    CancelPrnCmd->setEnabled(false);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    ScrollBox1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_view = new TLxReportCtrl;
    m_view->setObjectName(QStringLiteral("ReportCtrlView"));
    m_view->SetPreviewMode(true);
    // The scroll area takes ownership of the view. As it is not set to resize its widget, the view
    // keeps its own size, which BestFit measures.
    ScrollBox1->setWidget(m_view);
    // Installed after GotoEd and ScrollBox1 exist, because eventFilter compares against both. A
    // filter added later runs earlier in Qt, so this one sees the wheel before the scroll area's
    // own handling.
    ScrollBox1->viewport()->installEventFilter(this);

    auto* bottom = new QWidget(this);
    auto* bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(6, 2, 6, 2);
    PageLabel = new QLabel(QStringLiteral("第0页/共0页"), bottom);
    prgBar = new QProgressBar(bottom);
    prgBar->hide();
    bl->addWidget(PageLabel);
    bl->addWidget(prgBar, 1);
    bl->addStretch(1);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(top);
    v->addWidget(ScrollBox1, 1);
    v->addWidget(bottom);

    // No bounds check is needed in these handlers: ShowPage ignores numbers below 1 or above the
    // page count.
    connect(NextPageBtn, &QToolButton::clicked, this, [this] { ShowPage(m_current + 1); });
    connect(PrevPageBtn, &QToolButton::clicked, this, [this] { ShowPage(m_current - 1); });
    connect(But1, &QToolButton::clicked, this, [this] { ShowPage(1); });
    connect(But2, &QToolButton::clicked, this, [this] { ShowPage(m_pageCount); });
    connect(CloseBtn, &QToolButton::clicked, this, &QDialog::close);
    connect(ZoomInCmd, &QToolButton::clicked, this, &TLxPreviewForm::ZoomIn);
    connect(ZoomOutCmd, &QToolButton::clicked, this, &TLxPreviewForm::ZoomOut);
    connect(SpeedButton3, &QToolButton::clicked, this, &TLxPreviewForm::BestFit);
    // m_zoomTag is set while recenter corrects the box to match the view; without the test that
    // correction would start another zoom.
    connect(ScaleComboBox, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        if (!m_zoomTag)
            ZoomTo(t);
    });
    connect(PrintBtn, &QToolButton::clicked, this, &TLxPreviewForm::PrintAll);
    connect(PrintThisCmd, &QToolButton::clicked, this, &TLxPreviewForm::PrintThisPage);
    // Only raises a flag on the report; the print buttons are switched back by the method that
    // started the printing, after it returns.
    connect(CancelPrnCmd, &QToolButton::clicked, this, [this] {
        if (m_report)
            m_report->CancelPrint = true;
    });
    connect(SaveCmd, &QToolButton::clicked, this, &TLxPreviewForm::SaveAs);
    connect(SpeedButton1, &QToolButton::clicked, this, &TLxPreviewForm::OpenFile);
    // Uses the hook if there is one, otherwise the exporter registered for "xls". A name without
    // an extension gets ".xls". The exception is caught here because it must not leave a slot and
    // pass through Qt's event loop.
    connect(ExpExcelCmd, &QToolButton::clicked, this, [this] {
        if (!m_report)
            return;
        if (LxExportExcelProc) {
            LxExportExcelProc(*m_report);
            return;
        }
        const TLxExportFn* fn = LxFindExporter(QStringLiteral("xls"));
        if (!fn)
            return;
        const Chosen c = chooseSaveFile({QStringLiteral("Excel文件(*.xls)")});
        if (c.file.isEmpty())
            return;
        const QString file = QFileInfo(c.file).suffix().isEmpty() ? c.file + QStringLiteral(".xls") : c.file;
        try {
            (*fn)(*m_report, file);
        } catch (const std::exception&) {
            warn(QStringLiteral("保存文件失败!"));
        }
    });
    connect(PgSetupBtn, &QToolButton::clicked, this, &TLxPreviewForm::PageSetup);
    connect(SaveEditBtn, &QToolButton::clicked, this, &TLxPreviewForm::SaveEdit);
    connect(GotoEd, &QLineEdit::returnPressed, this, &TLxPreviewForm::GotoPageTyped);
    GotoEd->installEventFilter(this);
    connect(m_view, &TLxReportCtrl::Resized, this, &TLxPreviewForm::recenter);
    // Each DocChanged is handled as a moved column edge: the change seen in the view is carried to
    // the stored pages.
    connect(m_view, &TLxReportCtrl::DocChanged, this, [this](const QString&) { ApplyToAllPages(true); });
    resize(1000, 720);
}

TLxPreviewForm::~TLxPreviewForm() = default;

// Starts the preview on a report, or starts it again after OpenFile replaced its pages. A null or
// empty report leaves everything as it was. The report is not copied, so it must outlive the form.
void TLxPreviewForm::ShowPages(TLxReport* report)
{
    if (!report || report->PageCount() == 0)
        return;
    m_report = report;
    TLxSheetController& s = m_view->Sheet();
    s.ReadOnly = !report->AllowPreviewEdit;
    s.GridReset = report->AllowPreviewGridResize;
    // The view has to take input when either text editing or moving grid lines is allowed; it is
    // disabled only if both are off.
    m_view->setEnabled(!s.ReadOnly || s.GridReset);
    SaveEditBtn->setEnabled(!s.ReadOnly);
    m_pageCount = report->PageCount();
    m_current = 0;
    ShowPage(1);
}

// Loads stored page n, counted from 1, into the view's document, replacing what was there. The
// stored lists count from 0, hence n - 1. m_current, the label and the buttons change only after
// the load succeeded.
void TLxPreviewForm::ShowPage(int n)
{
    if (!m_report || n < 1 || n > m_pageCount)
        return;
    TLxReport* doc = m_view->Report();
    const int zoom = doc->Zoom;
    // Only the sheet holds the page: holding back the whole window's updates would repaint the
    // tool bar, scroll bars and frame with every page.
    m_view->setUpdatesEnabled(false);
    // The open edit and the selection belong to the old page's cells, so both are ended before
    // LoadPage replaces the lines.
    m_view->Sheet().EndEdit();
    m_view->Sheet().ClearSelection();
    try {
        doc->ShareLists(m_report->DataSets(), m_report->Variants());
        m_report->LoadPage(n - 1, *doc);
        // The header and footer lists can be shorter than the page list, so each index is checked
        // separately.
        if (n - 1 < int(m_report->PageHeaders.size()))
            doc->PageHeader.Assign(*m_report->PageHeaders[size_t(n - 1)]);
        if (n - 1 < int(m_report->PageFooters.size()))
            doc->PageFooter.Assign(*m_report->PageFooters[size_t(n - 1)]);
    } catch (const std::exception& e) {
        // Updates must be switched on again on this way out too, or the view would stay unpainted.
        m_view->setUpdatesEnabled(true);
        warn(QString::fromUtf8(e.what()));
        return;
    }
    // The document's lines were replaced wholesale; the zoom stays the view's.
    doc->Zoom = zoom;
    m_view->Sheet().DocumentReplaced();
    m_view->setUpdatesEnabled(true);
    m_current = n;
    PageLabel->setText(QStringLiteral("第%1页/共%2页").arg(n).arg(m_pageCount));
    GotoEd->setText(QString::number(n));
    PrevPageBtn->setEnabled(n != 1);
    But1->setEnabled(n != 1);
    NextPageBtn->setEnabled(n != m_pageCount);
    But2->setEnabled(n != m_pageCount);
}

void TLxPreviewForm::SetPreviewMode(bool flag)
{
    m_view->SetPreviewMode(flag);
}

// Reads the text as a number and cuts off the fraction, so "3.7" goes to page 3. Text that is no
// number and pages out of range change nothing; the text is then selected so that the next typing
// replaces it.
void TLxPreviewForm::GotoPageTyped()
{
    bool ok = false;
    const int n = int(GotoEd->text().toDouble(&ok));
    if (ok && n <= m_pageCount)
        ShowPage(n);
    GotoEd->selectAll();
}

bool TLxPreviewForm::eventFilter(QObject* o, QEvent* e)
{
    if (o == GotoEd && (e->type() == QEvent::FocusIn || e->type() == QEvent::MouseButtonRelease)) {
        // Queued, so that it runs after the edit has handled the click itself, which would
        // otherwise clear the selection again.
        QMetaObject::invokeMethod(GotoEd, &QLineEdit::selectAll, Qt::QueuedConnection);
    } else if (o == ScrollBox1->viewport() && e->type() == QEvent::Wheel) {
        const auto* w = static_cast<QWheelEvent*>(e);
        QScrollBar* sb = ScrollBox1->verticalScrollBar();
        // Qt reports 120 for a usual wheel notch, and each notch moves 24 pixels: a delta of 240
        // lowers the value by 48. The integer division counts whole notches only.
        sb->setValue(sb->value() - w->angleDelta().y() / 120 * 24);
        // Consumes the event, so the scroll area does not scroll a second time.
        return true;
    } else if (o == ScrollBox1->viewport() && e->type() == QEvent::MouseButtonPress) {
        setWindowTitle(SysWords().PreviewCaption() + QStringLiteral("打印预览"));
    }
    return QDialog::eventFilter(o, e);
}

// ---------------------------------------------------------------------------------------------
void TLxPreviewForm::applyZoom(int percent)
{
    m_view->hide();
    m_view->SetZoom(percent);
    m_view->show();
    recenter();
}

// "150%" gives 150. A text without the percent sign is ignored, and one with the sign but no whole
// number before it, such as "x%", falls back to 100.
void TLxPreviewForm::ZoomTo(const QString& text)
{
    if (!text.endsWith(QLatin1Char('%')))
        return;
    bool ok = false;
    int z = text.chopped(1).toInt(&ok);
    if (!ok)
        z = 100;
    applyZoom(z);
}

// Only moves the combo box; its change signal runs ZoomTo. At index 0, the largest zoom, nothing
// happens.
void TLxPreviewForm::ZoomIn()
{
    if (ScaleComboBox->currentIndex() > 0)
        ScaleComboBox->setCurrentIndex(ScaleComboBox->currentIndex() - 1);
}

void TLxPreviewForm::ZoomOut()
{
    if (ScaleComboBox->currentIndex() < ScaleComboBox->count() - 1)
        ScaleComboBox->setCurrentIndex(ScaleComboBox->currentIndex() + 1);
}

// Fits the page's height into the visible box. A page that already fits at 100% or more is left
// alone. Otherwise the height at 100% is worked out first: a view 600 high at 50% means 1200, and
// a box of 900 then gives 75%. The result is at least 5 and goes straight to applyZoom, since it
// need not be one of the listed zooms.
void TLxPreviewForm::BestFit()
{
    const int boxH = ScrollBox1->viewport()->height();
    const int zoom = m_view->Zoom();
    if (m_view->height() < boxH && zoom >= 100)
        return;
    const double pageH = m_view->height() / (zoom / 100.0);
    applyZoom(std::max(5, int(boxH / pageH * 100)));
}

// Brings the combo box back to "100%" when the view reached that zoom by another way, such as
// BestFit. Other percentages are not matched. It runs after applyZoom and on the view's Resized
// signal.
void TLxPreviewForm::recenter()
{
    if (m_view->Zoom() == 100 && ScaleComboBox->currentText() != QStringLiteral("100%")) {
        m_zoomTag = true;
        ScaleComboBox->setCurrentIndex(2);
        m_zoomTag = false;
    }
}

// ---------------------------------------------------------------------------------------------
void TLxPreviewForm::printRange(int first, int last, int copies)
{
    CancelPrnCmd->setEnabled(true);
    PrintThisCmd->setEnabled(false);
    CloseBtn->setEnabled(false);
    try {
        m_report->PrintPages(first, last, copies);
    } catch (const std::exception& e) {
        warn(QString::fromUtf8(e.what()));
    }
    CancelPrnCmd->setEnabled(false);
    PrintThisCmd->setEnabled(true);
    CloseBtn->setEnabled(true);
}

void TLxPreviewForm::PrintAll()
{
    if (!m_report)
        return;
    CancelPrnCmd->setEnabled(true);
    PrintThisCmd->setEnabled(false);
    CloseBtn->setEnabled(false);
    LxPrintPreparedWithDialog(*m_report);
    CancelPrnCmd->setEnabled(false);
    PrintThisCmd->setEnabled(true);
    CloseBtn->setEnabled(true);
}

void TLxPreviewForm::PrintThisPage()
{
    if (!m_report || m_current < 1)
        return;
    // VirtualIndex 0 is taken to mean that no printer is installed, so the user is told before
    // being asked to confirm.
    if (LxPrinter().VirtualIndex == 0) {
        warn(QStringLiteral("未安装打印机"));
        return;
    }
    if (confirm(QStringLiteral("您确认要打印当前页吗？")))
        printRange(m_current - 1, m_current - 1, 1);
}

// ---------------------------------------------------------------------------------------------
void TLxPreviewForm::SaveAs()
{
    if (!m_report)
        return;
    const std::vector<ExportEntry> exports = registeredExports();
    // filters and exts run in parallel, entry 0 being the prepared-report format; the same index
    // is used for both below.
    QStringList filters{QStringLiteral("澄屿图策文档(*.lxr)")};
    QStringList exts{QStringLiteral("lxr")};
    for (const ExportEntry& e : exports) {
        filters << e.description;
        exts << e.extension;
    }
    const Chosen c = chooseSaveFile(filters);
    if (c.file.isEmpty())
        return;
    int entry = c.filter;
    const QString suffix = QFileInfo(c.file).suffix().toLower();
    // Without a usable entry the extension decides: with xls registered, "a.xls" picks entry 1. An
    // unknown extension gives -1, which max turns into 0, the prepared-report format.
    if (entry < 0 || entry >= exts.size())
        entry = std::max(0, int(exts.indexOf(suffix)));
    // A name without an extension takes the chosen entry's.
    const QString file = suffix.isEmpty() ? c.file + QLatin1Char('.') + exts[entry] : c.file;
    // The chosen entry decides the format; a typed extension of another format does not, and the
    // user is told which format the file holds.
    auto tellFormat = [&] {
        // Both arguments go into one arg call, so a percent sign with a digit in the file name is
        // not taken for a placeholder.
        if (!suffix.isEmpty() && suffix != exts[entry] && LxShowInfoProc)
            LxShowInfoProc(QStringLiteral("信息"), QStringLiteral("文件已按“%1”格式保存：\n%2").arg(filters[entry], QDir::toNativeSeparators(file)));
    };
    try {
        if (entry == 0) {
            if (!TLxLxrRW(m_report).SaveToFile(file))
                warn(QStringLiteral("保存文件失败!"));
            else
                tellFormat();
            return;
        }
        if (const TLxExportFn* fn = LxFindExporter(exts[entry])) {
            (*fn)(*m_report, file);
            tellFormat();
        }
    } catch (const std::exception&) {
        warn(QStringLiteral("保存文件失败!"));
    }
}

// Loads the file into m_report itself, replacing the report being previewed. A thrown exception
// and a false result end in the same warning. After a successful load ShowPages reads the flags
// and page count anew and goes to the first page.
void TLxPreviewForm::OpenFile()
{
    if (!m_report)
        return;
    const QString filter = QStringLiteral("报表文件(*.lxr);;所有文件 (*.*) (*)");
    seam::ModalRequest req{QStringLiteral("OpenFile"), QStringLiteral("打开澄屿图策报表文件"), QString(), QString(),
                           QString(), {{QStringLiteral("filter"), filter}}};
    const QString file = seam::askModal(req, [&] {
                             return QVariant(QFileDialog::getOpenFileName(this, req.title, QString(), filter));
                         }).toString();
    if (file.isEmpty())
        return;
    bool ok = false;
    try {
        ok = TLxLxrRW(m_report).LoadFromFile(file);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        warn(QStringLiteral("打开文件失败!"));
        return;
    }
    m_current = 0;
    ShowPages(m_report);
}

// The dialog works on the view's document, not on m_report. Paper choices apply while it is open,
// so the view's size is updated after a cancel as well; only OK carries the settings to the stored
// pages.
void TLxPreviewForm::PageSetup()
{
    if (!m_report || !LxPageOptionsProc)
        return;
    const bool ok = LxPageSetup(*m_view->Report(), true);
    m_view->Sheet().UpdateSize();
    if (ok)
        ApplyToAllPages(false);
}

// Stores the view's document as the bytes of the current page; other pages are not touched. The
// open edit is ended first, before the bytes are taken.
void TLxPreviewForm::SaveEdit()
{
    if (!m_report || m_view->Sheet().ReadOnly || m_current < 1)
        return;
    if (!confirm(QStringLiteral("确定要应用对当前页面所做的修改吗?")))
        return;
    m_view->Sheet().EndEdit();
    m_report->Pages[size_t(m_current - 1)]->SetBytes(m_view->Report()->SaveToBytes());
}

// Rewrites the stored pages to follow the view, then shows the current page again from its new
// bytes. With columnChange it carries over one moved column edge, otherwise paper and margins.
// Pages written before an exception keep their new bytes. With fewer than two pages it does
// nothing.
void TLxPreviewForm::ApplyToAllPages(bool columnChange)
{
    if (!m_report || m_pageCount < 2)
        return;
    TLxReport* view = m_view->Report();
    prgBar->setRange(0, m_pageCount);
    prgBar->setValue(0);
    prgBar->show();
    try {
        for (int i = 0; i < m_pageCount; ++i) {
            TLxReport page;
            page.ShareLists(m_report->DataSets(), m_report->Variants());
            m_report->LoadPage(i, page);
            if (columnChange) {
                int oldEdge = -1, newEdge = -1;
                const size_t nl = std::min(page.Lines.size(), view->Lines.size());
                // Looks for the first cell whose width differs from the view's. A cell at 100 with
                // width 50, now 70 in the view, gives edge 150 before and 170 after. Lines with
                // different cell counts are skipped, and a line is left as soon as a cell's left
                // side differs.
                for (size_t li = 0; li < nl && oldEdge < 0; ++li) {
                    const auto& a = page.Lines[li]->Cells;
                    const auto& b = view->Lines[li]->Cells;
                    if (a.size() != b.size())
                        continue;
                    for (size_t ci = 0; ci < a.size(); ++ci) {
                        if (a[ci]->Width != b[ci]->Width) {
                            oldEdge = a[ci]->Left + a[ci]->Width;
                            newEdge = b[ci]->Left + b[ci]->Width;
                            break;
                        }
                        if (a[ci]->Left != b[ci]->Left)
                            break;
                    }
                }
                if (oldEdge < 0)
                    break;   // this page's layout differs: the rest stay as they are
                // Moves every cell that ended on the old edge, also merged or wider ones: with
                // edges 150 and 170, a cell starting at 0 goes from width 150 to 170.
                for (TLxReportLine* l : page.Lines)
                    for (TLxReportCell* c : l->Cells)
                        if (c->Left + c->Width == oldEdge)
                            c->SetWidth(newEdge - c->Left);
                page.Relayout();
            } else {
                page.SetPaper(view->PaperCode, view->PaperWidth, view->Orientation, view->PaperBin, view->PaperHeight);
                page.SetMargins(view->Margins);
            }
            m_report->Pages[size_t(i)]->SetBytes(page.SaveToBytes());
            prgBar->setValue(i + 1);
        }
    } catch (const std::exception& e) {
        warn(QString::fromUtf8(e.what()));
    }
    const int cur = m_current;
    // With m_current at 0, a failed reload leaves no current page, and PrintThisPage and SaveEdit
    // then do nothing.
    m_current = 0;
    ShowPage(cur);
    prgBar->hide();
    prgBar->setValue(0);
}

// Returns true once the preview was offered, however it was closed, and false for a report without
// pages. The first page is loaded before the request is made, so whoever gets the form from it
// finds it filled.
bool LxPreviewPrepared(TLxReport& report, QWidget* parent)
{
    if (report.PageCount() == 0)
        return false;
    TLxPreviewForm f(parent);
    f.ShowPages(&report);
    seam::ModalRequest req{QStringLiteral("Preview"), f.windowTitle(), QString(), QString(), QString(),
                           {{QStringLiteral("form"), QVariant::fromValue<QObject*>(&f)},
                            {QStringLiteral("pages"), report.PageCount()}}};
    seam::askModal(req, [&] {
        f.setWindowState(Qt::WindowMaximized);
        return QVariant(f.exec());
    });
    return true;
}

// BeforePreview runs ahead of Prepare, so what it changes in the report is in place when the pages
// are made. If Prepare throws, the message is shown and no preview opens.
bool LxPreviewReport(TLxReport& report, QWidget* parent)
{
    if (report.BeforePreview)
        report.BeforePreview(&report);
    try {
        report.Prepare();
    } catch (const std::exception& e) {
        if (LxShowWarningProc)
            LxShowWarningProc(QStringLiteral("警告"), QString::fromUtf8(e.what()));
        return false;
    }
    return LxPreviewPrepared(report, parent);
}
