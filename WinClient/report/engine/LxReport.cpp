/*
 * Keeps the report document together: its grid of lines, sub-report pages, paper and printer
 * settings, prepared pages and the lookups its expressions need. Names and codes resolve through
 * process-wide registries of cell kinds, functions and exporters, which must be filled before a
 * lookup can succeed. Expressions reach the document through two parser callbacks, one for values
 * and one for functions. For printing, the document is prepared, printer and paper are applied, a
 * device is opened and the stored pages are sent to it. The paper view at the end holds no values
 * of its own and writes every change back through the document's margin and paper setters.
 */
#include "LxReport.h"
#include "LxPrinter.h"
#include "LxPrinterWrapper.h"
#include "LxStyle.h"
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

std::function<void(const QString&, const QString&)> LxShowWarningProc;
std::function<void(const QString&, const QString&)> LxShowInfoProc;

void LxShowWarning(const QString& text)
{
    // With no handler set the text is dropped silently, so callers must not rely on the user
    // having seen it.
    if (LxShowWarningProc)
        LxShowWarningProc(QStringLiteral("提示"), text);
}

void LxShowInfo(const QString& text)
{
    if (LxShowInfoProc)
        LxShowInfoProc(QStringLiteral("信息"), text);
}

// ---------------------------------------------------------------------------------------------
// Class codes and registries

quint16 LxClassNameCode(const char* className)
{
    // Adds up the bytes and keeps the low 16 bits: "AB" gives 65 + 66 = 131. The order of letters
    // does not count, so "BA" gives 131 too, and a new class name must not share its sum with an
    // existing one.
    quint32 sum = 0;
    for (const char* p = className; *p; ++p)
        sum += quint8(*p);
    return quint16(sum & 0xffff);
}

qint32 LxStyleClassCode(const char* className)
{
    // The same byte sum as for cell kinds, but not cut to 16 bits.
    qint32 sum = 0;
    for (const char* p = className; *p; ++p)
        sum += quint8(*p);
    return sum;
}

// The bare list, without the built-in registration that LxCellKinds triggers. Registering goes
// through this one, so adding a kind never starts that registration itself.
static std::vector<TLxCellKind>& cellKinds()
{
    static std::vector<TLxCellKind> kinds;
    return kinds;
}

const std::vector<TLxCellKind>& LxCellKinds()
{
    LxRegisterBuiltins();
    return cellKinds();
}

void LxRegisterCellKind(TLxCellKind kind)
{
    // The first registration of a class name stays; a later one with the same name is ignored.
    for (const TLxCellKind& k : cellKinds())
        if (k.ClassName == kind.ClassName)
            return;
    kind.Code = LxClassNameCode(kind.ClassName.toLatin1().constData());
    cellKinds().push_back(std::move(kind));
}

const TLxCellKind* LxFindCellKind(quint16 code)
{
    for (const TLxCellKind& k : LxCellKinds())
        if (k.Code == code)
            return &k;
    return nullptr;
}

// Looks up by caption, not by class name. The pointer leads into the registry's vector, so it must
// not be kept across a further registration, which may move the entries.
const TLxCellKind* LxFindCellKindByName(const QString& caption)
{
    for (const TLxCellKind& k : LxCellKinds())
        if (k.Caption.compare(caption, Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

namespace {
// Named entries (report functions by upper-case name, exports by lower-case extension).
template <class Fn>
class TLxNamed
{
public:
    explicit TLxNamed(bool upper) : m_upper(upper) {}
    // Inserting under an existing key replaces the entry, so here the last registration wins,
    // unlike with cell kinds.
    void Add(const QString& name, Fn fn) { m_items.insert(key(name), std::move(fn)); }
    // Returns a pointer into the hash, or null for an unknown name. Use it before anything else is
    // added.
    const Fn* Find(const QString& name) const
    {
        auto it = m_items.constFind(key(name));
        return it == m_items.constEnd() ? nullptr : &it.value();
    }

private:
    QString key(const QString& n) const { return m_upper ? n.toUpper() : n.toLower(); }
    bool m_upper;
    QHash<QString, Fn> m_items;
};

// Created on first use, so other units can register during their own static initialisation,
// whatever the order.
TLxNamed<TLxFunction>& functions()
{
    static TLxNamed<TLxFunction> f(true);
    return f;
}

TLxNamed<TLxExportFn>& exporters()
{
    static TLxNamed<TLxExportFn> e(false);
    return e;
}
} // namespace

void LxRegisterFunction(const QString& name, TLxFunction fn)
{
    functions().Add(name, std::move(fn));
}

const TLxFunction* LxFindFunction(const QString& upperName)
{
    LxRegisterBuiltins();
    return functions().Find(upperName);
}

// ---------------------------------------------------------------------------------------------
// Page streams

std::unique_ptr<TLxPageStream> TLxPageStream::InMemory()
{
    return std::unique_ptr<TLxPageStream>(new TLxPageStream);
}

std::unique_ptr<TLxPageStream> TLxPageStream::InFile(const QString& path)
{
    // Only records the path; the file is neither opened nor created before Bytes or SetBytes. An
    // empty path would make this a memory stream, because the path is what tells the two apart.
    auto s = std::unique_ptr<TLxPageStream>(new TLxPageStream);
    s->m_path = path;
    return s;
}

QByteArray TLxPageStream::Bytes() const
{
    if (m_path.isEmpty())
        return m_bytes;
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        throw ELxStreamError(QStringLiteral("无法读取页面文件 %1").arg(m_path), 0);
    return f.readAll();
}

void TLxPageStream::SetBytes(const QByteArray& b)
{
    m_size = b.size();
    if (m_path.isEmpty()) {
        m_bytes = b;
        return;
    }
    QFile f(m_path);
    // A short write or a failed flush counts as a failure just like a failed open, so a full disk
    // is reported here and not when the page is read back.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(b) != b.size() || !f.flush())
        throw ELxStreamError(QStringLiteral("无法写入页面文件 %1").arg(m_path), 0);
}

qint64 TLxPageStream::Size() const
{
    // For a page file this is the length last passed to SetBytes, not the size on disk; it is 0
    // for a file this object has not written.
    return m_path.isEmpty() ? m_bytes.size() : m_size;
}

// ---------------------------------------------------------------------------------------------
// The document

TLxReport::TLxReport()
{
    LxRegisterBuiltins();
    m_ownDataSets = std::make_unique<TLxDataList>();
    m_ownVariants = std::make_unique<TLxVariants>();
    // The working pointers start at the document's own lists. ShareLists may point them at another
    // document's lists, which must then outlive their use here; passing null there goes back to
    // the own ones.
    m_dataSets = m_ownDataSets.get();
    m_variants = m_ownVariants.get();
    PageHeader.Report = this;
    PageFooter.Report = this;
    wire();
    m_style = LxCreateStyleByName(QStringLiteral("TLxStyleLabel"), this);
    UpdatePixelSizes();
}

void TLxReport::wire()
{
    // Both callbacks capture this document's address, which holds because a report can be neither
    // copied nor assigned with the operator.
    Parser.OnGetValue = [this](const QString& name, QVariant& v) { GetVariable(name, v); };
    Parser.OnFunction = [this](const QString& n, const QString& a1, const QString& a2, const QString& a3,
                               QVariant& v) { CallFunction(n, a1, a2, a3, v); };
}

TLxReport::~TLxReport()
{
    Clear();
    if (ParentReport)
        ParentReport->RemoveSubReport(this);
}

void TLxReport::ShareLists(TLxDataList* ds, TLxVariants* vars)
{
    m_dataSets = ds ? ds : m_ownDataSets.get();
    m_variants = vars ? vars : m_ownVariants.get();
}

void TLxReport::SetStyle(std::unique_ptr<TLxStyle> s)
{
    m_style = std::move(s);
    // A null style is accepted; StorePage then keeps its pages in memory.
    if (m_style)
        m_style->SetReport(this);
}

// Empties the content but leaves paper, margins, page name, data lists and event handlers as they
// are. The style is replaced by a fresh label style, so pointers to the old one end here.
void TLxReport::Clear()
{
    ClearPages();
    // the whole grid goes: merge links first, so no cell reaches a freed one
    for (TLxReportLine* l : Lines)
        for (TLxReportCell* c : l->Cells) {
            c->MergeOwner = nullptr;
            c->MergedCells.clear();
        }
    for (TLxReportLine* l : Lines)
        delete l;
    Lines.clear();
    m_style = LxCreateStyleByName(QStringLiteral("TLxStyleLabel"), this);
    Columns = 1;
    PageHeader.Rich.Clear();
    PageFooter.Rich.Clear();
    std::vector<TLxReport*> subs;
    // The list is emptied and each parent link cut before the delete; otherwise the sub-report's
    // destructor would call RemoveSubReport and change the list during the loop.
    subs.swap(SubReports);
    for (TLxReport* s : subs) {
        s->ParentReport = nullptr;
        delete s;
    }
}

void TLxReport::Assign(const TLxReport& other)
{
    if (&other == this)
        return;
    // Copies by writing the other document to the template stream and reading it back, so only
    // what that stream carries comes across.
    LoadFromBytes(other.SaveToBytes());
}

TLxReport* TLxReport::SubReport(int index) const
{
    if (index < 0 || index >= SubReportCount())
        throw ELxDataError(QStringLiteral("子报表下标超出范围!(下标:%1，上限:%2)").arg(index).arg(SubReportCount() - 1));
    return SubReports[size_t(index)];
}

// Takes ownership. The page must not still be in another report's list, since both would delete
// it, and its name is not checked against its new siblings.
void TLxReport::AddSubReport(TLxReport* page)
{
    SubReports.push_back(page);
    page->ParentReport = this;
}

// Only unlinks the page: it is not freed, ownership passes to the caller, and its ParentReport is
// left unchanged.
void TLxReport::RemoveSubReport(TLxReport* page)
{
    auto it = std::find(SubReports.begin(), SubReports.end(), page);
    if (it != SubReports.end())
        SubReports.erase(it);
}

TLxReport* TLxReport::FindSubReport(const QString& name) const
{
    for (TLxReport* s : SubReports)
        if (s->PageName.compare(name, Qt::CaseInsensitive) == 0)
            return s;
    return nullptr;
}

void TLxReport::CollectReports(std::vector<TLxReport*>& list)
{
    // Appends to the list without clearing it: this report first, then each sub-report followed by
    // its own sub-reports.
    list.push_back(this);
    for (TLxReport* s : SubReports)
        s->CollectReports(list);
}

bool TLxReport::SetPageName(const QString& name)
{
    // Names must be unique only among siblings, ignoring case; a report without a parent takes any
    // name.
    if (ParentReport) {
        for (TLxReport* s : ParentReport->SubReports)
            if (s != this && s->PageName.compare(name, Qt::CaseInsensitive) == 0) {
                LxShowWarning(QStringLiteral("已经存在一个名称为%1的页面!").arg(name));
                return false;
            }
    }
    PageName = name;
    return true;
}

void TLxReport::SetModeFlags(quint8 flags)
{
    // Returning early also skips the sub-reports, so a page added after the flags were set
    // receives them only at the next change of value.
    if (flags == ModeFlags)
        return;
    ModeFlags = flags;
    for (TLxReport* s : SubReports)
        s->SetModeFlags(flags);
}

int TLxReport::LinesHeight(const TLxReportLine* first, const TLxReportLine* last) const
{
    if (!first || !last)
        return 0;
    // Both edges belong to the lines, hence the + 1: a top of 10 and a bottom of 29 give 20
    // pixels.
    return last->LineRect.Bottom - first->LineRect.Top + 1;
}

TLxReportCell* TLxReport::GetCell(int line, int cell) const
{
    if (line < 0 || line >= int(Lines.size()))
        return nullptr;
    const TLxReportLine* l = Lines[size_t(line)];
    if (cell < 0 || cell >= int(l->Cells.size()))
        return nullptr;
    return l->Cells[size_t(cell)];
}

int TLxReport::IndexOfLine(const TLxReportLine* l) const
{
    auto it = std::find(Lines.begin(), Lines.end(), l);
    return it == Lines.end() ? -1 : int(it - Lines.begin());
}

void TLxReport::CalculateLines(int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, int(Lines.size()) - 1);
    if (first > last)
        return;
    // Works on a copy of the pointers because calculating a line may put other rows into Lines.
    // Rows added that way are not in the copy and are not calculated by this loop.
    const std::vector<TLxReportLine*> lines(Lines.begin() + first, Lines.begin() + last + 1);
    for (TLxReportLine* l : lines) {
        l->Calculate();
        if (l->Replaced) {
            const int at = IndexOfLine(l);
            if (at >= 0)
                Lines.erase(Lines.begin() + at);
            delete l;
            Relayout(std::max(0, at - 1), int(Lines.size()) - 1);
        }
    }
}

TLxReportLine* TLxReport::AddLine(int cells, int totalWidth)
{
    auto* l = new TLxReportLine;
    l->Report = this;
    Lines.push_back(l);
    l->AddCells(LeftMarginPx, cells, totalWidth);
    Relayout(int(Lines.size()) - 1, int(Lines.size()) - 1);
    return l;
}

// Order is left, top, right, bottom, in 0.1 mm. The argument may be the Margins array itself, as
// UpdatePixelSizes passes it to refresh the pixel values.
void TLxReport::SetMargins(const qint32 m[4])
{
    for (int i = 0; i < 4; ++i)
        Margins[i] = m[i];
    LeftMarginPx = LxTenthsToPx(m[0]);
    TopMarginPx = LxTenthsToPx(m[1]);
    RightMarginPx = LxTenthsToPx(m[2]);
    BottomMarginPx = LxTenthsToPx(m[3]);
}

void TLxReport::SetPaper(qint32 code, qint32 width, quint8 orientation, qint32 bin, qint32 height)
{
    TLxPrinter& pr = LxPrinter();
    try {
        pr.SetPaper(qint16(code), width, true, orientation == 1, qint16(bin), height);
        pr.GetPrinterMetrics(PrinterMetrics);
    } catch (const std::exception&) {
        // a paper the printer refuses: a user-defined paper of the same size
        pr.SetPaper(256, width, false, orientation == 1, -1, height);
        // If this second attempt fails too, the exception reaches the caller and the paper fields
        // below keep their old values.
        pr.GetPrinterMetrics(PrinterMetrics);
    }
    // the printer's size is that of the sheet as it lies (landscape: the long side across)
    PaperCode = code;
    // Only code 256 keeps the size asked for; with other codes the printer's size replaces it. The
    // requested code is kept even when the fallback was used.
    PaperWidth = code == 256 ? width : pr.PaperWidth;
    PaperHeight = code == 256 ? height : pr.PaperHeight;
    Orientation = orientation;
    // A bin of -1 is stored as 65535, which ApplyPrinterSettings turns back into -1.
    PaperBin = bin == -1 ? 0xFFFF : quint16(pr.Bin);
    UpdatePixelSizes();
}

bool TLxReport::SelectPrinter(int oldIndex, int newIndex)
{
    TLxPrinter& pr = LxPrinter();
    try {
        pr.SetPrinterIndex(newIndex);
        PrinterName = pr.PrinterNames.value(newIndex);
        return true;
    } catch (const std::exception&) {
        LxShowWarning(QStringLiteral("打印机设置错误!"));
        try {
            // Goes back to the former printer; if that fails as well, the error is swallowed and
            // the result is still false.
            pr.SetPrinterIndex(oldIndex);
        } catch (const std::exception&) {
        }
        PrinterName = pr.PrinterNames.value(oldIndex);
        return false;
    }
}

void TLxReport::ApplyPrinterSettings()
{
    TLxPrinter& pr = LxPrinter();
    int index = int(pr.PrinterNames.indexOf(PrinterName));
    // Index 0 for the virtual printer means no installed printer stands before it. Otherwise, a
    // wish for the default printer or an unknown name keeps the printer currently selected.
    if (pr.VirtualIndex == 0)
        index = pr.VirtualIndex;
    else if (UseDefaultPrinter || index < 0)
        index = pr.PrinterIndex;
    if (index != pr.PrinterIndex)
        SelectPrinter(pr.PrinterIndex, index);
    // Comes after the printer choice, because paper and metrics are asked of whichever printer is
    // then selected.
    SetPaper(PaperCode, PaperWidth, Orientation, PaperBin == 0xFFFF ? -1 : PaperBin, PaperHeight);
}

void TLxReport::Print()
{
    if (LxPrinter().VirtualIndex == 0) {
        if (LxShowWarningProc)
            LxShowWarningProc(QStringLiteral("警告"), QStringLiteral("未安装打印机"));
        return;
    }
    Prepare();
    PrintPages(0, PageCount() - 1, 1);
}

void TLxReport::PrintPages(int first, int last, int copies)
{
    if (Pages.empty())
        return;
    ApplyPrinterSettings();
    std::unique_ptr<TLxPrintDevice> device = LxPrinter().OpenDevice();
    LxPrinter().Printing = true;
    // Resets the flag on every way out, including an exception while printing.
    struct Done { ~Done() { LxPrinter().Printing = false; } } done;
    LxPrintPages(*this, *device, first, last, copies);
    if (auto* pdf = dynamic_cast<TLxPdfFilePrinter*>(device.get()); pdf && !pdf->LastFile.isEmpty() && LxPdfWrittenProc)
        LxPdfWrittenProc(pdf->LastFile);
}

void TLxReport::UpdatePixelSizes()
{
    PageWidthPx = LxTenthsToPx(PaperWidth);
    PageHeightPx = LxTenthsToPx(PaperHeight);
    SetMargins(Margins);
}

void TLxReport::FitPaperHeight()
{
    if (!AutoPaperHeight || Lines.empty())
        return;
    // Height needed is the last line's bottom plus the bottom margin and 10 spare pixels. The
    // paper is only ever shortened: 400 + 70 + 10 = 480 pixels is 5 inches, set as 1270 tenths of
    // a millimetre.
    const int h = Lines.back()->LineRect.Bottom + BottomMarginPx + 10;
    if (h < PageHeightPx)
        SetPaper(256, PaperWidth, Orientation, PaperBin, qint32(h / double(kLxDpi) * 254 + 0.5));
}

// Tries a data field first, then the variables, then the system values. "Orders.Amount$" splits at
// the first dot into list "Orders" and field "Amount", and the trailing $ asks for the formatted
// text instead of the raw value.
void TLxReport::GetVariable(const QString& name, QVariant& value)
{
    const int dot = name.indexOf('.');
    if (dot >= 0 && m_dataSets) {
        const QString listName = name.left(dot);
        QString fieldName = name.mid(dot + 1).left(255);
        const bool display = fieldName.endsWith('$');
        if (display)
            fieldName.chop(1);
        for (int i = 0; i < m_dataSets->Count(); ++i) {
            TLxDataItem* it = m_dataSets->Items(i);
            if (!it->DataSet() || it->DispName().compare(listName, Qt::CaseInsensitive) != 0)
                continue;
            TClientDataSet* ds = it->DataSet();
            for (int f = 0; f < ds->FieldCount(); ++f) {
                TField* fld = ds->Fields(f);
                if (fld->DisplayLabel().compare(fieldName, Qt::CaseInsensitive) != 0 &&
                    fld->FieldName().compare(fieldName, Qt::CaseInsensitive) != 0)
                    continue;
                if (display) {
                    value = fld->DisplayText();
                } else if (fld->IsBlob()) {
                    value = QString();
                } else if (fld->IsNull()) {
                    // A null field becomes an empty string or 0 according to its type, so an
                    // expression gets a usable value.
                    value = fld->DataType() == TFieldType::String ? QVariant(QString()) : QVariant(0);
                } else {
                    value = fld->Value();
                }
                return;
            }
            // Only the first open list of that name is searched. If it lacks the field, the full
            // dotted name is still tried as a variable and as a system value.
            break;
        }
    }
    if (m_variants)
        if (const TLxVarItem* v = m_variants->FindByName(name)) {
            value = v->Value;
            return;
        }
    SystemVariants().GetSystemValue(name, value);
}

void TLxReport::CallFunction(const QString& name, const QString& a1, const QString& a2, const QString& a3,
                             QVariant& value)
{
    const TLxFunction* fn = LxFindFunction(name.toUpper());
    // An unknown function gives an invalid QVariant, not an error.
    value = fn ? (*fn)(*this, a1, a2, a3) : QVariant();
}

void TLxReport::NewPage()
{
    // The number is one above the stored pages, so 4 after three pages. The handler gets it by
    // reference and may change it; only a top-level report publishes the result as the global page
    // number.
    int no = PageCount() + 1;
    if (OnNewPage)
        OnNewPage(this, no);
    if (!ParentReport)
        GlobalVar().PageNo = no;
}

void TLxReport::ClearPages()
{
    Pages.clear();
    PageHeaders.clear();
    PageFooters.clear();
    for (const QString& f : TempFiles)
        QFile::remove(f);
    TempFiles.clear();
}

void TLxReport::StorePage(const TLxReport& page)
{
    std::unique_ptr<TLxPageStream> s = m_style ? m_style->NewPageStream() : TLxPageStream::InMemory();
    s->SetBytes(page.SaveToBytes());
    // Added only after the write succeeded, so a failed write leaves the page list unchanged.
    Pages.push_back(std::move(s));
}

void TLxReport::LoadPage(int index, TLxReport& into) const
{
    if (index < 0 || index >= PageCount())
        throw ELxStreamError(QStringLiteral("页码超出范围"), 0);
    into.LoadFromBytes(Pages[size_t(index)]->Bytes());
}

void LxRegisterExporter(const QString& extension, TLxExportFn fn)
{
    exporters().Add(extension, std::move(fn));
}

const TLxExportFn* LxFindExporter(const QString& extension)
{
    // Unlike the function lookup, this does not trigger the built-in registration. Case is ignored
    // but a dot is not: ".xls" will not find "xls".
    return exporters().Find(extension);
}

// ---------------------------------------------------------------------------------------------
// The paper view

TLxPaperInfo::Values TLxPaperInfo::read() const
{
    const TLxReport& r = *m_report;
    Values v{r.PaperCode, r.PaperWidth, r.PaperHeight, {r.Margins[0], r.Margins[1], r.Margins[2], r.Margins[3]},
             r.Orientation};
    return v;
}

void TLxPaperInfo::apply(const Values& v)
{
    m_report->SetMargins(v.margins);
    // Passes -1 as the source, so any change made through this view drops a chosen paper bin.
    m_report->SetPaper(v.code, v.width, quint8(v.orient), -1, v.height);
}

TLxPaperSize TLxPaperInfo::PaperSize() const
{
    const qint32 c = read().code;
    // Codes 1 to 26 map straight to the enum, zero and below mean default, and everything else
    // reads as custom: 9 stays 9, while 30 and 256 are both custom.
    return c <= 0 ? lxDefault : c > 255 ? lxCustom : c <= 26 ? TLxPaperSize(c) : lxCustom;
}

void TLxPaperInfo::SetPaperSize(TLxPaperSize size)
{
    Values v = read();
    v.code = size == lxCustom ? 256 : int(size);
    apply(v);
}

qint32 TLxPaperInfo::PaperWidth() const { return read().width; }
qint32 TLxPaperInfo::PaperHeight() const { return read().height; }
int TLxPaperInfo::Orient() const { return read().orient; }
qint32 TLxPaperInfo::Margin(int i) const { return i >= 0 && i < 4 ? read().margins[i] : 0; }

// Sure to stick only with paper code 256; for other codes SetPaper stores the width the printer
// reports. The same goes for the height.
void TLxPaperInfo::SetPaperWidth(qint32 w)
{
    Values v = read();
    v.width = w;
    apply(v);
}

void TLxPaperInfo::SetPaperHeight(qint32 h)
{
    Values v = read();
    v.height = h;
    apply(v);
}

void TLxPaperInfo::SetOrient(int o)
{
    Values v = read();
    v.orient = o;
    apply(v);
}

void TLxPaperInfo::SetMargin(int i, qint32 m)
{
    if (i < 0 || i > 3)
        return;
    Values v = read();
    v.margins[i] = m;
    apply(v);
}

void TLxPaperInfo::Assign(const TLxPaperInfo& other)
{
    // Takes over paper, size, orientation and margins, but not the other document's paper bin.
    apply(other.read());
}
