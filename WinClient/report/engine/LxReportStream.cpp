// The template stream: the document record, header/footer records, line and cell records, and
// the file and BLOB operations.
#include "LxReport.h"
#include "LxStyle.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
// The index is the format version, so version 4 is 0xAA8B and version 8 is 0xAA8F. Slot 0 is a
// filler that stands for no version.
const quint16 kVersionCodes[9] = {0, 0xAA88, 0xAA89, 0xAA8A, 0xAA8B, 0xAA8C, 0xAA8D, 0xAA8E, 0xAA8F};
// Sub-report pages nest; a file deeper than this is refused rather than read recursively.
constexpr int kMaxDepth = 64;
constexpr qint32 kMaxCells = 4096;
// Counts the readBody calls now running. It is per thread, so loads running on different threads
// do not add to each other's depth.
thread_local int g_depth = 0;
}

quint16 TLxReport::VersionCode(int version)
{
    return version >= 1 && version <= 8 ? kVersionCodes[version] : 0;
}

// The search starts at 1, so a stored code of 0 does not match the filler slot. A result of 0
// means the code is unknown, and both callers here turn that into a stream error.
int TLxReport::GetVersionIndex(quint16 code)
{
    for (int i = 1; i <= 8; ++i)
        if (kVersionCodes[i] == code)
            return i;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Header and footer

void TLxPgHeadFoot::SaveToStream(TLxWriter& w) const
{
    w.WriteBool(Shown);
    w.WriteBool(NotOnFirstPage);
    w.WriteBool(NotOnLastPage);
    w.WriteBool(RuleLine);
    const bool hasText = !Rich.IsEmpty();
    w.WriteBool(hasText);
    // The end position is not known until the text is written, so a zero holds its place and is
    // patched afterwards. It is an absolute position in the writer: with the slot at 100 and 30
    // bytes of RTF, the text fills 104 to 133 and the slot receives 134. The slot is written even
    // without text, because the loader expects it.
    const qint64 p = w.Pos();
    w.WriteInt32(0);
    if (hasText)
        w.WriteBytes(Rich.Rtf());
    w.PatchInt32(p, qint32(w.Pos()));
}

// Reads the flags, then the absolute end position, and takes everything up to that end as RTF. The
// RTF has no length of its own, so the end position must be checked before it is used.
void TLxPgHeadFoot::LoadFromStream(TLxReader& r)
{
    Shown = r.ReadBool();
    NotOnFirstPage = r.ReadBool();
    NotOnLastPage = r.ReadBool();
    RuleLine = r.ReadBool();
    const bool hasText = r.ReadBool();
    const qint64 at = r.Pos();
    const qint32 end = r.ReadInt32();
    // The end may equal the current position, which means no bytes follow. A smaller value would
    // give a negative length, and a larger one would run past the data.
    if (end < r.Pos() || end > r.Size())
        throw ELxStreamError(QStringLiteral("页眉页脚的结束位置错误: %1").arg(end), at);
    Rich.Clear();
    if (hasText) {
        const qint64 start = r.Pos();
        const QByteArray rtf = r.ReadBytes(end - start);
        try {
            Rich.SetRtf(rtf);
        } catch (const ELxStreamError& e) {
            // The RTF reader counts offsets from the start of its own bytes. Adding start turns
            // them into stream offsets: an error at RTF byte 20 in text that starts at 500 is
            // reported at 520.
            throw ELxStreamError(e.Text, start + e.Offset);
        }
    }
    // Reading resumes at the recorded end even when hasText is false, so bytes between the slot
    // and that end are stepped over.
    r.Seek(end);
}

// ---------------------------------------------------------------------------------------------
// Lines and cells

void TLxReportLine::SaveToStream(TLxWriter& w) const
{
    w.WriteInt32(Index);
    w.WriteInt32(ContentHeight);
    w.WriteInt32(Height);
    w.WriteInt32(Top);
    WriteRect(w, LineRect);
}

void TLxReportLine::LoadFromStream(TLxReader& r)
{
    Index = r.ReadInt32();
    ContentHeight = r.ReadInt32();
    Height = r.ReadInt32();
    Top = r.ReadInt32();
    LineRect = ReadRect(r);
}

// Tells whether a cell's ValueText has to be stored separately. For other text the loader can
// restore it from Text, so saving and loading must both use this one test.
static bool valueTextStored(const QString& text)
{
    return text.isEmpty() || text.startsWith('\'') || text.startsWith('=');
}

void TLxReportCell::SaveToStream(TLxWriter& w) const
{
    w.WriteInt32(Indent);
    w.WriteInt32(Index);
    w.WriteInt32(Left);
    w.WriteInt32(Width);
    WriteRect(w, CellRect);
    WriteRect(w, TextRect);
    w.WriteInt32(MinHeight);
    w.WriteInt32(NeedHeight);
    w.WriteInt32(MergedTextHeight);
    for (const TLxBorder& b : Borders) {
        w.WriteByte(b.Width);
        w.WriteByte(b.Style);
        w.WriteByte(b.Reserved[0]);
        w.WriteByte(b.Reserved[1]);
        w.WriteInt32(b.Color);
    }
    w.WriteInt32(Diagonal.Lines);
    w.WriteInt32(Diagonal.Color);
    w.WriteByte(Diagonal.Width);
    w.WriteByte(Diagonal.Style);
    w.WriteByte(Diagonal.Reserved[0]);
    w.WriteByte(Diagonal.Reserved[1]);
    w.WriteInt32(TextColor);
    w.WriteInt32(BackColor);
    w.WriteByte(HAlign);
    w.WriteByte(VAlign);
    w.WriteString(Text);
    // A cell with Text "abc" stores an empty ValueText and gets "abc" back on load. A cell whose
    // Text starts with an equals sign or an apostrophe stores its real ValueText.
    w.WriteString(valueTextStored(Text) ? ValueText : QString());
    w.WriteString(FormatText);
    w.WriteBool(Invalid);
    w.WriteByte(WrapMode);
    LogFont.Write(w);
    TLxReport* rep = Report();
    // Cells are linked by pointer in memory and by line index and cell index in the stream. A null
    // cell, a cell without a line, or a line that is not in this report is written as -1, -1,
    // which the loader treats as no link.
    auto ref = [&](const TLxReportCell* c) {
        const int li = c && c->Line && rep ? rep->IndexOfLine(c->Line) : -1;
        const int ci = li >= 0 ? int(std::find(c->Line->Cells.begin(), c->Line->Cells.end(), c) - c->Line->Cells.begin()) : -1;
        w.WriteInt32(li < 0 ? -1 : li);
        w.WriteInt32(li < 0 ? -1 : ci);
    };
    ref(MergeOwner);
    w.WriteInt32(qint32(MergedCells.size()));
    for (const TLxReportCell* c : MergedCells)
        ref(c);
    WriteData(w);
}

void TLxReportCell::LoadFromStream(TLxReader& r, int v)
{
    Indent = r.ReadInt32();
    Index = r.ReadInt32();
    Left = r.ReadInt32();
    Width = r.ReadInt32();
    CellRect = ReadRect(r);
    TextRect = ReadRect(r);
    MinHeight = r.ReadInt32();
    NeedHeight = r.ReadInt32();
    MergedTextHeight = r.ReadInt32();
    // Version 4 packed the border fields into bytes: a border takes 8 bytes here and 16 in the
    // older layout below. Reading with the wrong branch would shift everything that follows.
    if (v >= 4) {
        for (TLxBorder& b : Borders) {
            b.Width = r.ReadByte();
            b.Style = r.ReadByte();
            b.Reserved[0] = r.ReadByte();
            b.Reserved[1] = r.ReadByte();
            b.Color = r.ReadInt32();
        }
        Diagonal.Lines = r.ReadInt32();
        Diagonal.Color = r.ReadInt32();
        Diagonal.Width = r.ReadByte();
        Diagonal.Style = r.ReadByte();
        Diagonal.Reserved[0] = r.ReadByte();
        Diagonal.Reserved[1] = r.ReadByte();
    } else {
        for (TLxBorder& b : Borders) {
            const qint32 shown = r.ReadInt32();
            b.Width = quint8(r.ReadInt32());
            b.Style = quint8(r.ReadInt32());
            b.Color = r.ReadInt32();
            b.Reserved = {};
            // The older layout has a separate visibility value, of which the low byte counts. A
            // hidden border is expressed through the psClear style, since the current layout has
            // no such flag.
            if ((shown & 0xff) == 0)
                b.Style = psClear;
        }
        Diagonal.Lines = r.ReadInt32();
        Diagonal.Color = r.ReadInt32();
        Diagonal.Width = quint8(r.ReadInt32());
        Diagonal.Style = quint8(r.ReadInt32());
        Diagonal.Reserved = {};
    }
    TextColor = r.ReadInt32();
    BackColor = r.ReadInt32();
    if (v >= 4) {
        HAlign = r.ReadByte();
        VAlign = r.ReadByte();
    } else {
        HAlign = quint8(r.ReadInt32());
        VAlign = quint8(r.ReadInt32());
    }
    Text = r.ReadString();
    ValueText = r.ReadString();
    // Undoes the saving rule. An empty ValueText next to text such as "=x" stays empty, because
    // there it is the real stored value.
    if (ValueText.isEmpty() && !valueTextStored(Text))
        ValueText = Text;
    FormatText = r.ReadString();
    Invalid = r.ReadBool();
    WrapMode = r.ReadByte();
    LogFont.Read(r);
    // The references stay as index pairs for now. Cells on later lines have not read their data
    // yet, so readBody turns the pairs into pointers once all lines are loaded.
    m_ownerRef[0] = r.ReadInt32();
    m_ownerRef[1] = r.ReadInt32();
    // The 8 is the size of one index pair in the stream, two 32-bit numbers.
    const qint32 m = r.ReadCount(kMaxCells * 64, 8, "合并单元格");
    m_mergedRefs.clear();
    m_mergedRefs.reserve(size_t(m));
    for (qint32 i = 0; i < m; ++i) {
        const qint32 li = r.ReadInt32();
        const qint32 ci = r.ReadInt32();
        m_mergedRefs.emplace_back(li, ci);
    }
    ReadData(r, v);
}

// ---------------------------------------------------------------------------------------------
// The document record

void TLxReport::SaveToStream(TLxWriter& w) const
{
    // Records are written in the newest layout whatever version was loaded, so a change to the
    // field order here needs a new version code and a matching branch in readBody.
    w.WriteWord(VersionCode(8));
    // This is the slot that the loader reads into Zoom. Saved documents carry 100 and not the
    // current zoom.
    w.WriteInt32(100);
    w.WriteInt32(PageWidthPx);
    w.WriteInt32(PageHeightPx);
    w.WriteString(PrinterName);
    w.WriteBool(UseDefaultPrinter);
    w.WriteBool(AllowPreviewEdit);
    w.WriteInt32(PaperCode);
    w.WriteInt32(PaperWidth);
    w.WriteInt32(PaperHeight);
    w.WriteByte(Orientation);
    w.WriteBool(AutoPaperHeight);
    w.WriteInt32(LeftMarginPx);
    w.WriteInt32(TopMarginPx);
    w.WriteInt32(RightMarginPx);
    w.WriteInt32(BottomMarginPx);
    for (qint32 m : Margins)
        w.WriteInt32(m);
    w.WriteInt32(Columns);
    w.WriteBool(TwoPass);
    w.WriteBool(AllowPreviewGridResize);
    w.WriteInt32(LxStyleClassCode(m_style->ClassName()));
    m_style->SaveToStream(w);
    PageHeader.SaveToStream(w);
    PageFooter.SaveToStream(w);
    w.WriteInt32(qint32(Lines.size()));
    // The cell classes of all lines come first and the cell data follows in a second pass. The
    // loader can then create every line and cell before it reads their contents.
    for (const TLxReportLine* l : Lines) {
        w.WriteInt32(qint32(l->Cells.size()));
        for (const TLxReportCell* c : l->Cells)
            w.WriteWord(LxClassNameCode(c->ClassName()));
    }
    for (const TLxReportLine* l : Lines) {
        l->SaveToStream(w);
        for (const TLxReportCell* c : l->Cells)
            c->SaveToStream(w);
    }
    w.WriteString(PageName);
    w.WriteInt32(qint32(SubReports.size()));
    for (const TLxReport* s : SubReports)
        s->SaveToStream(w);
}

// The writer starts on an empty array, so the absolute positions stored by the header and footer
// records count from the first byte, as they do for a reader opened on the same bytes.
QByteArray TLxReport::SaveToBytes() const
{
    QByteArray out;
    TLxWriter w(out);
    SaveToStream(w);
    return out;
}

void TLxReport::LoadFromBytes(const QByteArray& bytes)
{
    TLxReader r(bytes);
    LoadFromStream(r);
}

void TLxReport::LoadFromStream(TLxReader& r)
{
    const qint64 start = r.Pos();
    const quint16 code = r.ReadWord();
    const int v = GetVersionIndex(code);
    if (v == 0) {
        throw ELxStreamError(QStringLiteral("打开文档错误, 要打开的文档是不可识别的格式!(版本码 0x%1)")
                                 .arg(code, 4, 16, QChar('0')), start);
    }
    // Read into a fresh document; this one changes only when the whole record was read.
    TLxReport fresh;
    // The shared lists are handed over before reading, because readBody passes them on to the
    // sub-reports it creates.
    fresh.ShareLists(m_dataSets, m_variants);
    fresh.Version = quint8(v);
    fresh.readBody(r);

    Clear();
    // The loaded content is now held in the current form, whatever version it came from.
    Version = 8;
    Zoom = fresh.Zoom;
    PrinterName = fresh.PrinterName;
    UseDefaultPrinter = fresh.UseDefaultPrinter;
    AllowPreviewEdit = fresh.AllowPreviewEdit;
    PaperCode = fresh.PaperCode;
    PaperWidth = fresh.PaperWidth;
    PaperHeight = fresh.PaperHeight;
    Orientation = fresh.Orientation;
    AutoPaperHeight = fresh.AutoPaperHeight;
    for (int i = 0; i < 4; ++i)
        Margins[i] = fresh.Margins[i];
    Columns = fresh.Columns;
    TwoPass = fresh.TwoPass;
    AllowPreviewGridResize = fresh.AllowPreviewGridResize;
    PageHeader.Assign(fresh.PageHeader);
    PageFooter.Assign(fresh.PageFooter);
    // The lines still point to fresh, which is destroyed when this method returns, so their Report
    // must be redirected.
    Lines.swap(fresh.Lines);
    for (TLxReportLine* l : Lines)
        l->Report = this;
    // The sub-reports are taken out of fresh first, so its destruction cannot reach them. They are
    // detached from it before AddSubReport attaches them to this report.
    std::vector<TLxReport*> subs;
    subs.swap(fresh.SubReports);
    for (TLxReport* s : subs)
        s->ParentReport = nullptr;
    for (TLxReport* s : subs) {
        s->ShareLists(m_dataSets, m_variants);
        AddSubReport(s);
    }
    PageName = fresh.PageName;
    SetStyle(std::move(fresh.m_style));
    // The loaded style has moved to this report. A plain label style takes its place so that fresh
    // still has a style while it is destroyed.
    fresh.m_style = LxCreateStyleByName(QStringLiteral("TLxStyleLabel"), &fresh);
    // The mode flags are not part of the record. The report's own flags are applied again through
    // SetModeFlags, now that the lines and sub-reports are new.
    const quint8 flags = ModeFlags;
    ModeFlags = 0xff;
    SetModeFlags(flags);
    // The pixel sizes in the record were read into fresh and not copied. This call has to follow
    // the paper and margin assignments above, and the style bands are updated last.
    UpdatePixelSizes();
    m_style->UpdateBands();
}

// Reads everything after the version word, which the caller must already have checked and stored
// in Version. It fills the report in place and can throw halfway, so it is meant for a new, empty
// report.
void TLxReport::readBody(TLxReader& r)
{
    const int v = Version;
    struct DepthGuard {
        // A constructor that throws gets no destructor call, so the count is taken back by hand
        // before failing. The outermost document counts as level 1, and level 65 is refused.
        DepthGuard(TLxReader& r) { if (++g_depth > kMaxDepth) { --g_depth; r.Fail(QStringLiteral("子报表嵌套过深")); } }
        ~DepthGuard() { --g_depth; }
    } guard(r);
    Zoom = r.ReadInt32();
    PageWidthPx = r.ReadInt32();
    PageHeightPx = r.ReadInt32();
    PrinterName = r.ReadString();
    UseDefaultPrinter = r.ReadBool();
    AllowPreviewEdit = r.ReadBool();
    PaperCode = r.ReadInt32();
    PaperWidth = r.ReadInt32();
    PaperHeight = r.ReadInt32();
    Orientation = r.ReadByte();
    AutoPaperHeight = v > 4 ? r.ReadBool() : false;
    LeftMarginPx = r.ReadInt32();
    TopMarginPx = r.ReadInt32();
    RightMarginPx = r.ReadInt32();
    BottomMarginPx = r.ReadInt32();
    for (qint32& m : Margins)
        m = r.ReadInt32();
    // Fields that an older version lacks get a fixed default and consume no bytes, here a single
    // column for version 1.
    Columns = v > 1 ? r.ReadInt32() : 1;
    if (v > 6) {
        TwoPass = r.ReadBool();
        AllowPreviewGridResize = r.ReadBool();
    } else {
        TwoPass = false;
        AllowPreviewGridResize = true;
    }
    const qint32 styleCode = r.ReadInt32();
    m_style = LxCreateStyle(styleCode, this);
    m_style->LoadFromStream(r, v);
    PageHeader.LoadFromStream(r);
    PageFooter.LoadFromStream(r);

    const qint32 n = r.ReadCount(1 << 20, 4, "行");
    Lines.reserve(size_t(n));
    for (qint32 i = 0; i < n; ++i) {
        auto* line = new TLxReportLine;
        line->Report = this;
        // The line joins Lines before its cells are read, so an exception further on does not
        // leave it known to a local pointer alone. The same goes for the cells below.
        Lines.push_back(line);
        const qint32 k = r.ReadCount(kMaxCells, 2, "单元格");
        line->Cells.reserve(size_t(k));
        for (qint32 j = 0; j < k; ++j) {
            const quint16 code = r.ReadWord();
            // The code selects the class to create. For an unknown one the length of its data
            // cannot be known, so loading stops, and the offset is moved back 2 bytes to the code
            // itself.
            const TLxCellKind* kind = LxFindCellKind(code);
            if (!kind)
                throw ELxStreamError(QStringLiteral("未知的单元格类型代码 %1").arg(code), r.Pos() - 2);
            TLxReportCell* c = kind->Create();
            c->Line = line;
            line->Cells.push_back(c);
        }
    }
    for (TLxReportLine* line : Lines) {
        line->LoadFromStream(r);
        for (TLxReportCell* c : line->Cells)
            c->LoadFromStream(r, v);
    }
    // Merge references: a region is an owner above cells of the same left edge and width below it.
    for (int li = 0; li < int(Lines.size()); ++li) {
        for (TLxReportCell* c : Lines[size_t(li)]->Cells) {
            auto at = [&](qint32 l, qint32 ci) -> TLxReportCell* {
                TLxReportCell* t = GetCell(l, ci);
                if (!t)
                    r.Fail(QStringLiteral("合并单元格指向不存在的单元格(第%1行,第%2格)").arg(l + 1).arg(ci + 1));
                return t;
            };
            if (c->m_ownerRef[0] >= 0) {
                TLxReportCell* o = at(c->m_ownerRef[0], c->m_ownerRef[1]);
                if (o == c || c->m_ownerRef[0] >= li)
                    r.Fail(QStringLiteral("合并单元格的主单元格不在其上方(第%1行)").arg(li + 1));
                c->MergeOwner = o;
            }
            for (const auto& [l, ci] : c->m_mergedRefs) {
                // A pair of -1 was written for a cell that could not be located, so it is passed
                // over.
                if (l < 0)
                    continue;
                TLxReportCell* m = at(l, ci);
                if (m == c || l <= li)
                    r.Fail(QStringLiteral("合并单元格不在主单元格下方(第%1行)").arg(li + 1));
                c->MergedCells.push_back(m);
            }
            c->m_mergedRefs.clear();
        }
    }
    // An owner must itself be merged into nothing, and every merged cell names it back.
    for (TLxReportLine* line : Lines)
        for (TLxReportCell* c : line->Cells) {
            if (!c->MergedCells.empty() && c->MergeOwner)
                r.Fail(QStringLiteral("合并单元格成环"));
            for (TLxReportCell* m : c->MergedCells)
                if (m->MergeOwner != c || !m->MergedCells.empty())
                    r.Fail(QStringLiteral("合并单元格的引用不一致"));
        }
    if (v > 5) {
        PageName = r.ReadString();
        const qint32 s = r.ReadCount(1 << 16, 2, "子报表");
        for (qint32 i = 0; i < s; ++i) {
            const qint64 at = r.Pos();
            // Every sub-report has its own version word, so its layout is chosen independently of
            // the parent's.
            const int sv = GetVersionIndex(r.ReadWord());
            if (sv == 0)
                throw ELxStreamError(QStringLiteral("子报表的版本码不可识别"), at);
            auto* sub = new TLxReport;
            // Attached before it is read, so that a failure inside leaves it in the tree of the
            // document being built.
            AddSubReport(sub);
            sub->ShareLists(m_dataSets, m_variants);
            sub->Version = quint8(sv);
            sub->readBody(r);
            // Version is raised after readBody, which uses it to choose the layout.
            sub->Version = 8;
            sub->UpdatePixelSizes();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Files and BLOBs

void TLxReport::SaveAs(const QString& fileName)
{
    const QByteArray bytes = SaveToBytes();
    QSaveFile f(fileName);
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed save
    // leaves an existing file as it was. FileName changes after success.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw ELxStreamError(QStringLiteral("无法保存文件 %1: %2").arg(fileName, f.errorString()), 0);
    FileName = fileName;
}

void TLxReport::LoadFromFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw ELxStreamError(QStringLiteral("无法打开文件 %1: %2").arg(fileName, f.errorString()), 0);
    const QByteArray bytes = f.readAll();
    try {
        LoadFromBytes(bytes);
    } catch (const ELxStreamError& e) {
        // Adds the file name to the message and keeps the byte offset. The report keeps its
        // earlier content and FileName when reading fails.
        throw ELxStreamError(fileName + QStringLiteral(": ") + e.Text, e.Offset);
    }
    FileName = fileName;
}

// A missing or null field leaves the current report untouched; it does not clear it.
void TLxReport::LoadFromBlob(TField* field)
{
    if (!field || field->IsNull())
        return;
    LoadFromBytes(field->Value().toByteArray());
}

// The field must not be null here, unlike in LoadFromBlob.
void TLxReport::SaveToBlob(TField* field) const
{
    field->SetValue(SaveToBytes());
}
