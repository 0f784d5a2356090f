// Cells and lines: values, evaluation, geometry, layout and drawing; the document's line
// operations and page painting.
#include "LxReport.h"
#include "LxStyle.h"
#include <QDate>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {
// Text is measured on a 96-dpi image, so layout does not depend on the screen.
const QPaintDevice* measureDevice()
{
    // Built once, on the first call. 96 / 0.0254 + 0.5 truncates to 3780 dots per metre, which Qt
    // reads back as 96 dpi.
    static QImage img = [] {
        QImage i(4, 4, QImage::Format_ARGB32);
        i.setDotsPerMeterX(int(kLxDpi / 0.0254 + 0.5));
        i.setDotsPerMeterY(int(kLxDpi / 0.0254 + 0.5));
        return i;
    }();
    return &img;
}

// Right and Bottom are edges, not last pixels: Left 10 and Right 30 give a QRect 20 wide whose own
// right() is 29.
QRect qrect(const TLxRect& r)
{
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

// Pairs go first. If lone carriage returns were replaced before them, each CRLF would turn into
// two line breaks.
QString drawnText(QString s)
{
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace('\r', '\n');
    return s;
}

void drawLine(QPainter& p, QPoint a, QPoint b, quint8 style, int width, qint32 color)
{
    LxDrawStyledLine(p, a.x(), a.y(), b.x(), b.y(), style, width, color);
}
} // namespace

void LxDrawStyledLine(QPainter& p, int x0, int y0, int x1, int y1, quint8 style, int width, qint32 color)
{
    if (style == psClear || style > psDouble)
        return;
    QPen pen(LxColor(color));
    pen.setWidth(std::max(1, width));
    // A flat cap ends the stroke exactly at its end point. A square cap would lengthen each dash
    // by half the pen width at both ends and eat into the gaps.
    pen.setCapStyle(Qt::FlatCap);
    if (p.pen() != pen)
        p.setPen(pen);   // the caller keeps the painter's state
    if (style == psSolid) {
        p.drawLine(x0, y0, x1, y1);
    } else if (style == psDouble) {
        // Two strokes, one pixel to either side of the true line, so at width 1 a gap of one pixel
        // stays between them. A slanted double line is drawn as a single stroke.
        if (x0 == x1) {
            p.drawLine(x0 + 1, y0, x1 + 1, y1);
            p.drawLine(x0 - 1, y0, x1 - 1, y1);
        } else if (y0 == y1) {
            p.drawLine(x0, y0 + 1, x1, y1 + 1);
            p.drawLine(x0, y0 - 1, x1, y1 - 1);
        } else {
            p.drawLine(x0, y0, x1, y1);
        }
    } else {
        // Indexed by style. Each character stands for three pixels, drawn for 1 and skipped for 0,
        // and the pattern repeats after ten: 1111111000 gives 21 pixels of line and 9 of gap.
        static const char* const patterns[5] = {"", "1111111000", "1010101010", "1111100100", "1111101010"};
        const char* pattern = patterns[style];
        if (x0 > x1) std::swap(x0, x1);
        if (y0 > y1) std::swap(y0, y1);
        int index = 0;
        // Takes one pattern character per call, also for a gap, so the rhythm holds along the
        // line. The end is capped at x1 and y1: on a horizontal line from 0 to 10 the last step
        // starts at 9 and stops at 10, not 12.
        auto step = [&](int ax, int ay, int bx, int by) {
            if (index >= 10)
                index = 0;
            if (pattern[index] == '1')
                p.drawLine(ax, ay, std::min(bx, x1), std::min(by, y1));
            ++index;
        };
        if (y0 == y1) {
            for (int x = x0; x <= x1; x += 3)
                step(x, y0, x + 3, y0);
        } else if (x0 == x1) {
            for (int y = y0; y <= y1; y += 3)
                step(x0, y, x0, y + 3);
        } else {
            const double k = double(y1 - y0) / (x1 - x0);
            double y = y0;
            for (int x = x0; x <= x1; x += 3, y += 3 * k)
                step(x, int(y), x + 3, int(y) + int(3 * k));
        }
    }
}

QFontMetrics LxMetrics(const QFont& f)
{
    return QFontMetrics(f, measureDevice());
}

// ---------------------------------------------------------------------------------------------

TLxReportCell::TLxReportCell() = default;

// Unhooks the cell from both ends of a merge, since lines may be destroyed in any order and the
// cells of a merge can sit on different ones. The merged cells themselves are not deleted here;
// they belong to their lines.
TLxReportCell::~TLxReportCell()
{
    if (MergeOwner) {
        auto& v = MergeOwner->MergedCells;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    for (TLxReportCell* c : MergedCells)
        c->MergeOwner = nullptr;
}

TLxReport* TLxReportCell::Report() const
{
    return Line ? Line->Report : nullptr;
}

int TLxReportCell::Height() const
{
    return Line ? Line->GetHeight() : 0;
}

TLxRect TLxReportCell::InnerRect() const
{
    // Borders are indexed 0 left, 1 top, 2 right, 3 bottom. Neighbour, SetBorder, CalcHeight and
    // PaintCell rely on the same order.
    TLxRect r = CellRect;
    r.Left += Borders[0].Width;
    r.Top += Borders[1].Width;
    r.Right -= Borders[2].Width;
    r.Bottom -= Borders[3].Width;
    return r;
}

// Left and right come from the position in the line. Above and below need a cell with exactly the
// same Left and Width in the adjacent line: a cell 100 wide has no neighbour above if that line is
// split there into two of 50. Returns null at the edges of the document and for a cell without a
// line.
TLxReportCell* TLxReportCell::Neighbour(int side) const
{
    if (!Line)
        return nullptr;
    const auto& cells = Line->Cells;
    const int i = int(std::find(cells.begin(), cells.end(), this) - cells.begin());
    if (side == 0)
        return i > 0 ? cells[size_t(i - 1)] : nullptr;
    if (side == 2)
        return i + 1 < int(cells.size()) ? cells[size_t(i + 1)] : nullptr;
    TLxReport* rep = Report();
    if (!rep)
        return nullptr;
    const int li = rep->IndexOfLine(Line) + (side == 1 ? -1 : 1);
    if (li < 0 || li >= int(rep->Lines.size()))
        return nullptr;
    for (TLxReportCell* c : rep->Lines[size_t(li)]->Cells)
        if (c->Left == Left && c->Width == Width)
            return c;
    return nullptr;
}

// Makes this cell the owner of another: its text is appended here and emptied there. Null, the
// cell itself and a cell already in the list are ignored.
void TLxReportCell::AddMerged(TLxReportCell* cell)
{
    if (!cell || cell == this || std::find(MergedCells.begin(), MergedCells.end(), cell) != MergedCells.end())
        return;
    cell->MergeOwner = this;
    Text += cell->Text;
    cell->SetSourceText(QString());
    MergedCells.push_back(cell);
    // A cell that owned a merge hands its members over, so merges stay one level deep and
    // PaintCell and CalcRects need not follow chains. The list is swapped out first, which leaves
    // the absorbed cell with no members of its own.
    std::vector<TLxReportCell*> inner;
    inner.swap(cell->MergedCells);
    for (TLxReportCell* c : inner) {
        c->MergeOwner = this;
        MergedCells.push_back(c);
    }
    changed();
}

void TLxReportCell::Unmerge()
{
    // The list is emptied before anything is measured, because CalcHeight treats a cell with
    // members or an owner differently. The joined text stays with this cell, and no line is laid
    // out here, so a Relayout of the document has to follow.
    std::vector<TLxReportCell*> cells;
    cells.swap(MergedCells);
    for (TLxReportCell* c : cells) {
        c->MergeOwner = nullptr;
        c->CalcHeight();
    }
    changed();
}

void TLxReportCell::changed()
{
    // Height first: CalcRects places the text rectangle from NeedHeight or MergedTextHeight, which
    // CalcHeight sets.
    CalcHeight();
    CalcRects();
}

void TLxReportCell::SetIndent(int v)
{
    // A value outside 0 to 30 is ignored, not clamped.
    if (v < 0 || v > 30 || v == Indent)
        return;
    Indent = v;
    changed();
}

// Moves the left edge while the right edge stays put, and the cell before takes up or gives the
// difference. With Left 100 and Width 50, SetLeft(90) makes this cell 60 wide, and a previous cell
// at 40 shrinks from 60 to 50.
void TLxReportCell::SetLeft(int x)
{
    if (x == Left)
        return;
    Width += Left - x;
    Left = x;
    CalcRects();
    if (TLxReportCell* prev = Neighbour(0)) {
        prev->Width = x - prev->Left;
        prev->changed();
    }
}

// Moves the right edge at the next cell's expense, so the line keeps its total width. Going from
// 100 to 130 shifts the next cell 30 to the right and makes it 30 narrower.
void TLxReportCell::SetWidth(int w)
{
    if (w == Width)
        return;
    // Clamped before delta is taken, so the neighbour moves by the real change: asking a 40 wide
    // cell for 5 gives 10 and a delta of -30.
    w = std::max(w, 10);
    const int delta = w - Width;
    Width = w;
    changed();
    if (TLxReportCell* next = Neighbour(2)) {
        next->Left += delta;
        next->Width -= delta;
        next->CalcRects();
    }
}

void TLxReportCell::SetSourceText(const QString& text)
{
    if (text == Text)
        return;
    // Calculate can throw for a formula that fails, and the new text is already stored by then.
    Text = text;
    CalcHeight();
    Calculate();
}

void TLxReportCell::SetFormatText(const QString& text)
{
    if (text == FormatText)
        return;
    FormatText = text;
    changed();
}

void TLxReportCell::SetWrapMode(quint8 m)
{
    if (m == WrapMode)
        return;
    WrapMode = m;
    changed();
}

void TLxReportCell::SetLogFont(const TLxLogFont& f)
{
    LogFont = f;
    changed();
}

void TLxReportCell::SetBorder(int side, const TLxBorder& b)
{
    if (side < 0 || side > 3 || Borders[size_t(side)] == b)
        return;
    // Cells that share an edge hold the same border on their facing sides. The map pairs left with
    // right and top with bottom. The neighbour's field is written directly, and both cells are
    // measured again because border widths are part of the height.
    Borders[size_t(side)] = b;
    static const int opposite[4] = {2, 3, 0, 1};
    if (TLxReportCell* n = Neighbour(side)) {
        if (!(n->Borders[size_t(opposite[side])] == b)) {
            n->Borders[size_t(opposite[side])] = b;
            n->changed();
        }
    }
    changed();
}

// Bit n selects side n, so sides = 5 sets left and right, and 15 sets the whole frame.
void TLxReportCell::SetBorders(unsigned sides, const TLxBorder& b)
{
    for (int s = 0; s < 4; ++s)
        if (sides & (1u << s))
            SetBorder(s, b);
}

void TLxReportCell::Clear()
{
    ValueText.clear();
    FormatText.clear();
    Text.clear();
}

void TLxReportCell::SetValue(const QVariant& v)
{
    // Null and a numeric zero show as blank, while the text "0" is kept. The cell is measured
    // again only when the resulting text differs.
    QString t = lxvar::IsNull(v) ? QString() : lxvar::ToText(v);
    if (!lxvar::IsText(v) && t == QLatin1String("0"))
        t.clear();
    if (t != ValueText) {
        ValueText = t;
        CalcHeight();
    }
}

// Unlike SetValue, this stores the text without measuring the cell.
void TLxReportCell::SetText(const QString& text)
{
    if (text != ValueText)
        ValueText = text;
}

// Turns the stored Text into the value shown. Plain text is taken over as it is, while a formula
// or field reference goes through the report's parser. An evaluation error is thrown on to the
// caller; a failure while storing the result only marks the cell Invalid, and PaintCell then
// leaves its content out.
void TLxReportCell::Calculate()
{
    const QString s = Text.trimmed();
    if (s.isEmpty()) {
        SetText(QString());
        return;
    }
    const int dot = s.indexOf('.');
    // A field reference starts with a quote and has something after its first dot, as in
    // 'Orders.Qty. Without a dot, or with it at the end, the text is literal. So is anything under
    // three characters, such as =1.
    const bool fieldRef = s.startsWith('\'') && dot >= 0 && dot != s.size() - 1;
    if (s.size() < 3 || (!s.startsWith('=') && !fieldRef)) {
        try {
            SetText(Text);
            Invalid = false;
        } catch (const std::exception&) {
            Invalid = true;
        }
        return;
    }
    // Drops the leading = or quote, neither of which belongs to the expression.
    const QString expr = s.mid(1);
    TLxReport* rep = Report();
    // Without a report there is no parser, so the cell keeps the value it had.
    if (!rep)
        return;
    QVariant v;
    try {
        v = rep->Parser.Calc(expr);
    } catch (const std::exception& e) {
        // The message gets the position, counted from 1, and the expression, so the user can find
        // the cell. Line cannot be null here, because Report() was reached through it.
        const QString msg = dynamic_cast<const ELxExprError*>(&e) ? static_cast<const ELxExprError&>(e).Text
                                                                    : QString::fromUtf8(e.what());
        const int li = rep->IndexOfLine(Line);
        const int ci = int(std::find(Line->Cells.begin(), Line->Cells.end(), this) - Line->Cells.begin());
        throw ELxExprError(msg + QStringLiteral("\r\n单元格[%1行,%2格] 表达式: ").arg(li + 1).arg(ci + 1) + expr);
    }
    try {
        SetValue(v);
        Invalid = false;
    } catch (const std::exception&) {
        Invalid = true;
    }
    // While a report is being prepared the result replaces the formula in Text. Expressions that
    // name the page number or page count keep their formula until mfPageNumbers is set, so that
    // they can be calculated again then.
    if (rep->ModeFlags & TLxReport::mfPreparing) {
        const bool pageNames = s.contains(QStringLiteral("页码#"), Qt::CaseInsensitive) ||
                               s.contains(QStringLiteral("总页数#"), Qt::CaseInsensitive);
        if (!pageNames || (rep->ModeFlags & TLxReport::mfPageNumbers))
            Text = GetText();
    }
}

// Copies look and, by flag, content, geometry and merge membership. styleOnly leaves position,
// widths, heights and merges of this cell alone; copyContent decides on its own about text and
// value.
void TLxReportCell::Assign(const TLxReportCell& src, bool copyContent, bool insertAtSource, bool styleOnly)
{
    Indent = src.Indent;
    if (!styleOnly) {
        Index = src.Index;
        Left = src.Left;
        Width = src.Width;
        MinHeight = src.MinHeight;
        NeedHeight = src.NeedHeight;
        CellRect = TLxRect();
    }
    Borders = src.Borders;
    TextRect = src.TextRect;
    Diagonal = src.Diagonal;
    TextColor = src.TextColor;
    BackColor = src.BackColor;
    HAlign = src.HAlign;
    VAlign = src.VAlign;
    FormatText = src.FormatText;
    WrapMode = src.WrapMode;
    LogFont = src.LogFont;
    if (copyContent) {
        Text = src.Text;
        ValueText = lxvar::ToText(src.GetValue());
    }
    if (!styleOnly && src.MergeOwner) {
        TLxReportCell* owner = src.MergeOwner;
        // Puts the copy right before its source in the owner's list and leaves the texts
        // untouched. The other branch goes through AddMerged, which moves the copy's text into the
        // owner.
        if (insertAtSource) {
            auto it = std::find(owner->MergedCells.begin(), owner->MergedCells.end(), &src);
            owner->MergedCells.insert(it, this);
            MergeOwner = owner;
        } else {
            owner->AddMerged(this);
        }
    }
    // A cell that is not on a line yet has no height or top to be placed with, so it is not
    // measured here.
    if (Line)
        changed();
}

// ---------------------------------------------------------------------------------------------
// Geometry

void TLxReportCell::CalcHeight()
{
    // Computes NeedHeight, the height this cell asks of its line, in one of three ways: a plain
    // cell from its text, a merged member from what its owner's text still lacks, and an owner as
    // a bare minimum with the text height kept in MergedTextHeight.
    const int T = Borders[1].Width, B = Borders[3].Width;
    // The indents leave no width for text, for example Indent 25 in a cell of 50, so the minimum
    // is used and nothing is measured.
    if (2 * Indent >= Width) {
        NeedHeight = T + B + 5;
        return;
    }
    if (MergeOwner) {
        NeedHeight = T + B + 5;
        TLxReportCell* owner = MergeOwner;
        int S = 0;
        TLxReportCell* lowest = nullptr;
        // Sets the members back to the minimum and lays out their lines before adding up.
        // Otherwise height granted in an earlier pass would be counted again and the block could
        // not shrink.
        for (TLxReportCell* m : owner->MergedCells) {
            m->NeedHeight = m->Borders[1].Width + m->Borders[3].Width + 5;
            if (m->Line) {
                m->Line->Relayout();
                S += m->Line->GetHeight();
                if (!lowest || (lowest->Line && m->Line->Top > lowest->Line->Top))
                    lowest = m;
            }
        }
        // Only the lowest member takes the missing height, so the block grows at its bottom. With
        // a text of 100, an owner line of 20 and two member lines of 20, S + H is 60 and the
        // lowest member asks for 20 + 100 - 60 = 60.
        if (lowest == this && owner->Line) {
            const int H = owner->Line->GetHeight();
            const int M = owner->MergedTextHeight;
            if (S + H < M)
                NeedHeight = (Line ? Line->GetHeight() : 0) + M - S - H;
        }
        return;
    }
    QString text = GetDisplayText();
    // An empty cell is measured with one character, so a blank row keeps the height of a line of
    // its font.
    if (text.isEmpty())
        text = QStringLiteral("汉");
    // metrics of the few fonts a report uses, kept by their logical font
    static QHash<QByteArray, QFontMetrics> metrics;
    // The raw bytes of the logical font are the key, so two fonts share an entry only if they
    // agree in every byte.
    const QByteArray key(reinterpret_cast<const char*>(&LogFont), sizeof(TLxLogFont));
    auto found = metrics.constFind(key);
    if (found == metrics.constEnd())
        found = metrics.insert(key, LxMetrics(LogFont.ToQFont()));
    const QFontMetrics& fm = found.value();
    int flags = 0;
    // Only mode 0 lets wrapped lines add height. In the other modes the text gets a line for each
    // line break it contains.
    if (WrapMode == 0)
        flags |= Qt::TextWordWrap;
    if (HAlign == 1)
        flags |= Qt::AlignHCenter;
    else if (HAlign == 2)
        flags |= Qt::AlignRight;
    // The width the text is drawn in (the text rect keeps a pixel from each margin): measured in
    // a wider one, a text that wraps when drawn would be given too few lines.
    const int w = std::max(1, Width - 2 * Indent - 2);
    int h = fm.boundingRect(QRect(0, 0, w, 65535), flags, drawnText(text)).height();
    // The empty line after a final line break gets room too.
    if (text.size() > 1 && text.endsWith(QStringLiteral("\r\n")))
        h += fm.height();
    if (h <= 0)
        h = 3;
    if (MergedCells.empty()) {
        // The 2 are the pixels CalcRects keeps free above and below the text. Borders of 1 and a
        // text of 16 need 20, and the text rectangle is then 16 high again.
        NeedHeight = T + h + B + 2;
        return;
    }
    MergedTextHeight = T + h + B + 2;
    NeedHeight = T + B + 5;
    // The owner's line must have its new height before the members are measured, as they subtract
    // it from MergedTextHeight.
    if (Line)
        Line->Relayout();
    for (TLxReportCell* m : MergedCells)
        m->CalcHeight();
}

// Derives the cell and text rectangles from the line's top and height. It measures nothing, so
// heights have to be current; for an owner that includes the lines of its members.
void TLxReportCell::CalcRects()
{
    const int top = Line ? Line->Top : 0;
    const int L = Left, R = Left + Width;
    const int Ht = Height();
    const int T = Borders[1].Width, B = Borders[3].Width;
    if (MergedCells.empty()) {
        CellRect = {L, top, R, top + Ht};
        TextRect = {L + Indent + 1, top + T + 1, R - Indent - 1, top + NeedHeight - B - 1};
        // Vertical alignment shifts the text rectangle by the spare height. In a line of 50 with a
        // need of 20, centring moves it down 15 and bottom alignment 30.
        int d = 0;
        if (VAlign == 1)
            d = int((Ht - NeedHeight) / 2.0 + 0.5);
        else if (VAlign == 2)
            d = Ht - NeedHeight;
        TextRect.Top += d;
        TextRect.Bottom += d;
        return;
    }
    // An owner's rectangle spans its own line and those of its members, and its text is aligned
    // within that whole block, using MergedTextHeight in place of NeedHeight.
    int Hs = Ht;
    for (const TLxReportCell* m : MergedCells)
        Hs += m->Height();
    CellRect = {L, top, R, top + Hs};
    TextRect = {L + Indent + 1, top + T + 1, R - Indent, top + MergedTextHeight - B - 1};
    int d = 0;
    if (VAlign == 1)
        d = int((Hs - MergedTextHeight) / 2.0 + 0.5);
    else if (VAlign == 2)
        d = Hs - MergedTextHeight;
    TextRect.Top += d;
    TextRect.Bottom += d;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void TLxReportCell::PaintCell(QPainter& p, int mode)
{
    // The owner paints the whole merged block; a member drawn as well would cover it.
    if (MergeOwner)
        return;
    PaintMode = quint8(mode);
    p.save();
    const TLxRect& r = CellRect;
    // White is not filled, so whatever lies beneath the cell stays visible.
    if (BackColor != kLxWhite)
        p.fillRect(qrect(r), LxColor(BackColor));
    if (Selected && mode != 1)
        p.fillRect(qrect(r), QColor(205, 215, 226, 120));
    const QPoint tl(r.Left, r.Top), tr(r.Right, r.Top), bl(r.Left, r.Bottom), br(r.Right, r.Bottom);
    const QPoint ends[4][2] = {{tl, bl}, {tl, tr}, {tr, br}, {bl, br}};
    for (int s = 0; s < 4; ++s) {
        const TLxBorder& b = Borders[size_t(s)];
        // A side without a line gets a light grey guide, except in mode 1, which PaintSelf uses
        // for finished pages. The selection tint is left out there as well.
        if (b.HasLine())
            drawLine(p, ends[s][0], ends[s][1], b.Style, b.Width, b.Color);
        else if (mode != 1)
            drawLine(p, ends[s][0], ends[s][1], psSolid, 1, 0xD5D5D5);
    }
    // Lines is a bit set and its bits combine. 1, 2 and 4 start at the top left corner, 0x100,
    // 0x200 and 0x400 at the top right, running to the far corner, the middle of the opposite side
    // and the middle of the bottom. The ends keep a pixel off the cell's edges.
    if (Diagonal.Lines) {
        const int midY = (r.Top + r.Bottom) / 2, midX = (r.Left + r.Right) / 2;
        struct D { int bit; QPoint a, b; };
        const D ds[] = {
            {1, {r.Left + 1, r.Top + 1}, {r.Right - 1, r.Bottom - 1}},
            {2, {r.Left + 1, r.Top + 1}, {r.Right - 1, midY}},
            {4, {r.Left + 1, r.Top + 1}, {midX, r.Bottom - 1}},
            {0x100, {r.Right - 1, r.Top + 1}, {r.Left + 1, r.Bottom - 1}},
            {0x200, {r.Right - 1, r.Top + 1}, {r.Left + 1, midY}},
            {0x400, {r.Right - 1, r.Top + 1}, {midX, r.Bottom - 1}},
        };
        p.setRenderHint(QPainter::Antialiasing, true);
        for (const D& d : ds)
            if (Diagonal.Lines & d.bit)
                drawLine(p, d.a, d.b, Diagonal.Style, Diagonal.Width, Diagonal.Color);
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    if (!Invalid)
        Paint(p);
    p.restore();
}

void TLxReportCell::Paint(QPainter& p)
{
    DrawContent(TextRect, p);
}

void TLxReportCell::DrawContent(const TLxRect& rc, QPainter& p)
{
    // On the design sheet a cell shows its text as stored: an expression or a field has no value
    // there, and a cell read from a file has none computed yet.
    const QString text = PaintMode == 0 && !Text.isEmpty() ? Text : GetDisplayText();
    if (text.isEmpty())
        return;
    QFont font = LogFont.ToQFont();
    const QString shown = drawnText(text);
    if (WrapMode == 1) {
        // shrink one point at a time until the widest line fits
        int px = font.pixelSize();
        // Relies on a font sized in pixels: for one sized in points pixelSize() is -1 and the loop
        // would not run.
        while (px > 1) {
            const QFontMetrics fm = LxMetrics(font);
            int widest = 0;
            for (const QString& l : shown.split('\n'))
                widest = std::max(widest, fm.horizontalAdvance(l));
            if (widest <= rc.Right - rc.Left + 1)
                break;
            // At 96 dpi the step is int(1.33 + 0.5) = 1 pixel. The size stops at 1, which also
            // ends the loop when the text cannot fit.
            px = std::max(1, px - std::max(1, int(kLxDpi / 72.0 + 0.5)));
            font.setPixelSize(px);
        }
    }
    p.setFont(font);
    p.setPen(LxColor(TextColor));
    const QRect r = qrect(rc);
    // Mode 3 draws just the first line, neither wrapped nor clipped, so long text runs past the
    // cell. drawText with a point expects the baseline, hence the ascent. With Left 10, Right 110
    // and a text of 40, x is 40 when centred and 70 at the right.
    if (WrapMode == 3) {
        const QFontMetrics fm = LxMetrics(font);
        const QString line = shown.section('\n', 0, 0);
        const int w = fm.horizontalAdvance(line);
        const int x = HAlign == 1 ? (rc.Left + rc.Right - w) / 2 : HAlign == 2 ? rc.Right - w : rc.Left;
        p.drawText(QPoint(x, rc.Top + fm.ascent()), line);
        return;
    }
    int flags = Qt::AlignTop;
    if (WrapMode == 0 || WrapMode == 1)
        flags |= Qt::TextWordWrap;
    flags |= HAlign == 1 ? Qt::AlignHCenter : HAlign == 2 ? Qt::AlignRight : Qt::AlignLeft;
    if (!shown.contains('\n')) {
        // one line that fits needs neither wrapping nor clipping
        const QFontMetrics fm = LxMetrics(font);
        if (fm.horizontalAdvance(shown) <= r.width() && fm.height() <= r.height() + 1) {
            p.drawText(QRect(r.left(), r.top(), std::max(1, r.width()), fm.height()), flags & ~Qt::TextWordWrap, shown);
            return;
        }
    }
    // The layout rectangle is practically endless downwards and the clip does the cutting, so a
    // last line that fits in part is still shown in part. IntersectClip keeps a clip the caller
    // has set, and restore() removes this one.
    p.save();
    p.setClipRect(r.adjusted(0, 0, 1, 1), Qt::IntersectClip);
    p.drawText(QRect(r.left(), r.top(), std::max(1, r.width()), 65535), flags, shown);
    p.restore();
}

// ---------------------------------------------------------------------------------------------
// Lines

TLxReportLine::~TLxReportLine()
{
    // The line owns its cells. Their destructors undo merges with cells of other lines, so those
    // lines can live on.
    for (TLxReportCell* c : Cells)
        delete c;
}

void TLxReportLine::SetTop(int y)
{
    if (y == Top)
        return;
    Top = y;
    for (TLxReportCell* c : Cells)
        c->CalcRects();
}

TLxRect TLxReportLine::GetRect()
{
    // More than a getter: it renumbers the cells, recalculates their rectangles and stores
    // LineRect.
    int w = 0;
    for (size_t i = 0; i < Cells.size(); ++i) {
        Cells[i]->Index = qint32(i);
        Cells[i]->CalcRects();
        w += Cells[i]->Width;
    }
    const int left = Cells.empty() ? 0 : Cells.front()->Left;
    LineRect = {left, Top, left + w, Top + GetHeight()};
    return LineRect;
}

// Sets the line's height to the largest MinHeight or NeedHeight among its cells and packs them
// from the left margin without gaps. It trusts NeedHeight as it stands and does not move the lines
// below; TLxReport::Relayout does that.
void TLxReportLine::Relayout()
{
    int h = 0;
    for (const TLxReportCell* c : Cells)
        h = std::max(h, std::max(c->MinHeight, c->NeedHeight));
    ContentHeight = h;
    const int left = Report ? Report->LeftMarginPx : 0;
    for (size_t i = 0; i < Cells.size(); ++i) {
        TLxReportCell* c = Cells[i];
        c->Index = qint32(i);
        c->Left = i == 0 ? left : Cells[i - 1]->Left + Cells[i - 1]->Width;
        // Comes after ContentHeight and Left are set, as the rectangles are built from them.
        c->CalcRects();
    }
}

void TLxReportLine::Calculate()
{
    // Runs from the last cell to the first and checks Replaced before each one, so no further cell
    // is calculated once it is set. An exception from a cell leaves those to its left
    // uncalculated.
    for (int i = int(Cells.size()) - 1; i >= 0 && !Replaced; --i)
        Cells[size_t(i)]->Calculate();
}

void TLxReportLine::ClearCells()
{
    for (TLxReportCell* c : Cells) {
        c->Text.clear();
        c->Clear();
    }
}

void TLxReportLine::AddCells(int left, int count, int totalWidth)
{
    if (count <= 0)
        return;
    // Cells get equal rounded widths, so their sum can differ slightly from totalWidth: three
    // cells in 100 are 33 wide each and end at 99.
    const int w = int(totalWidth / double(count) + 0.5);
    for (int i = 0; i < count; ++i) {
        auto* c = new TLxReportCell;
        c->Line = this;
        c->Width = std::max(10, w);
        c->Left = left + w * i;
        c->Index = qint32(Cells.size());
        Cells.push_back(c);
        c->CalcHeight();
    }
}

void TLxReportLine::CopyFrom(const TLxReportLine& src, bool cloneKinds, bool copyContent, bool insertAtSource)
{
    Height = src.Height;
    ContentHeight = src.ContentHeight;
    Report = src.Report;
    for (const TLxReportCell* s : src.Cells) {
        TLxReportCell* c = cloneKinds ? s->NewOfSameKind() : new TLxReportCell;
        // Line is set before Assign, because Assign measures only a cell that is on a line. Cells
        // already in this line stay in front of the copies.
        c->Line = this;
        Cells.push_back(c);
        c->Assign(*s, copyContent, insertAtSource, false);
    }
}

// ---------------------------------------------------------------------------------------------
// The document's layout and line operations

void TLxReport::Relayout(int first, int last)
{
    last = std::min(last, int(Lines.size()) - 1);
    first = std::max(first, 0);
    if (first > last)
        return;
    // The order of the passes matters. Merge owners go first, as they hand missing height to their
    // lowest member; then the lines take their heights from the cells; only then can the tops be
    // added up.
    for (int i = first; i <= last; ++i)
        for (TLxReportCell* c : Lines[size_t(i)]->Cells)
            if (!c->MergedCells.empty())
                c->CalcHeight();
    for (int i = first; i <= last; ++i)
        Lines[size_t(i)]->Relayout();
    for (int i = first; i <= last; ++i) {
        TLxReportLine* l = Lines[size_t(i)];
        l->Index = i;
        if (i == 0)
            l->SetTop(TopMarginPx);
        else
            l->SetTop(Lines[size_t(i - 1)]->Top + Lines[size_t(i - 1)]->GetHeight());
        l->GetRect();
    }
    // A change of heights moves every later line.
    for (int i = last + 1; i < int(Lines.size()); ++i) {
        TLxReportLine* l = Lines[size_t(i)];
        const int top = Lines[size_t(i - 1)]->Top + Lines[size_t(i - 1)]->GetHeight();
        // A line that already has the right top and index ends the walk, on the understanding that
        // the lines after it were consistent with it before.
        if (l->Top == top && l->Index == i)
            break;
        l->Index = i;
        l->SetTop(top);
        l->GetRect();
    }
    // Bands are not updated while a report is being prepared.
    if (!(ModeFlags & mfPreparing) && m_style)
        m_style->UpdateBands();
}

void TLxReport::DeleteLines(int first, int last)
{
    // Goes through TakeLines so that merges across the cut are undone first. The remaining lines
    // keep their old tops until Relayout.
    for (TLxReportLine* l : TakeLines(first, last))
        delete l;
}

// Removes the lines from the document and hands them to the caller, who must delete or reinsert
// them. The range is clamped, and an empty one returns an empty list. Nothing is laid out or
// renumbered.
std::vector<TLxReportLine*> TLxReport::TakeLines(int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, int(Lines.size()) - 1);
    if (first > last)
        return {};
    std::vector<TLxReportLine*> out(Lines.begin() + first, Lines.begin() + last + 1);
    Lines.erase(Lines.begin() + first, Lines.begin() + last + 1);
    // Merges that cross the cut are broken on both sides.
    for (TLxReportLine* l : out)
        for (TLxReportCell* c : l->Cells) {
            if (c->MergeOwner && std::find(out.begin(), out.end(), c->MergeOwner->Line) == out.end()) {
                auto& v = c->MergeOwner->MergedCells;
                v.erase(std::remove(v.begin(), v.end(), c), v.end());
                c->MergeOwner = nullptr;
            }
            // The reverse case: a taken owner lets go of members that stay in the document.
            for (auto it = c->MergedCells.begin(); it != c->MergedCells.end();) {
                if (std::find(out.begin(), out.end(), (*it)->Line) == out.end()) {
                    (*it)->MergeOwner = nullptr;
                    it = c->MergedCells.erase(it);
                } else {
                    ++it;
                }
            }
        }
    return out;
}

// Takes over the lines. A position past the end appends, and a negative one inserts at the top.
// Indexes and tops are stale until Relayout is called.
void TLxReport::InsertLines(int before, std::vector<TLxReportLine*> lines)
{
    before = std::clamp(before, 0, int(Lines.size()));
    for (TLxReportLine* l : lines)
        l->Report = this;
    Lines.insert(Lines.begin() + before, lines.begin(), lines.end());
}

void TLxReport::AppendColumns(TLxReport& other)
{
    // Lines are joined pairwise by index. If one document is longer, its extra lines are left as
    // they are.
    for (size_t i = 0; i < Lines.size() && i < other.Lines.size(); ++i) {
        TLxReportLine* dst = Lines[i];
        TLxReportLine* src = other.Lines[i];
        int left = dst->Cells.empty() ? LeftMarginPx : dst->Cells.back()->Left + dst->Cells.back()->Width;
        for (TLxReportCell* c : src->Cells) {
            c->Line = dst;
            c->Left = left;
            left += c->Width;
            dst->Cells.push_back(c);
        }
        // The cells now belong to dst; left in this list they would be deleted twice.
        src->Cells.clear();
    }
    // Merges inside the appended cells follow them; the other document keeps no cell.
    Relayout();
}

// ---------------------------------------------------------------------------------------------
// Painting pages

void TLxReport::PaintSelf(QPainter& p, const TLxPgHeadFoot* header, const TLxPgHeadFoot* footer) const
{
    // Finished pages are painted in mode 1, without guides or selection.
    for (TLxReportLine* l : Lines)
        for (TLxReportCell* c : l->Cells)
            if (!c->MergeOwner)
                c->PaintCell(p, 1);
    if (header)
        header->Draw(true, p, {LeftMarginPx, TopMarginPx / 4, PageWidthPx - RightMarginPx, BottomMarginPx});
    if (footer) {
        // The footer begins at seven eighths of the bottom margin above the page end: a margin of
        // 80 on a page of 1000 gives 930 to 1000.
        const int t = int(BottomMarginPx * 7 / 8.0 + 0.5);
        footer->Draw(false, p, {LeftMarginPx, PageHeightPx - t, PageWidthPx - RightMarginPx, PageHeightPx});
    }
}

void TLxReport::PaintPage(int index, QPainter& p, const QRectF& deviceRect) const
{
    // The page is loaded into a temporary document that shares this one's datasets and variables,
    // so painting leaves the document's own lines alone.
    TLxReport page;
    page.ShareLists(m_dataSets, m_variants);
    LoadPage(index, page);
    p.save();
    const double sx = deviceRect.width() / std::max(1, page.PageWidthPx);
    const double sy = deviceRect.height() / std::max(1, page.PageHeightPx);
    // The smaller factor keeps the proportions. A page of 800 by 1100 in a target of 400 by 500 is
    // scaled by about 0.45, not 0.5, and sits at the top left, not centred.
    const double s = std::min(sx, sy);
    p.translate(deviceRect.topLeft());
    p.scale(s, s);
    const TLxPgHeadFoot* h = index < int(PageHeaders.size()) ? PageHeaders[size_t(index)].get() : nullptr;
    const TLxPgHeadFoot* f = index < int(PageFooters.size()) ? PageFooters[size_t(index)].get() : nullptr;
    page.PaintSelf(p, h, f);
    p.restore();
}

// ---------------------------------------------------------------------------------------------
// Header and footer

void TLxPgHeadFoot::Assign(const TLxPgHeadFoot& o)
{
    Shown = o.Shown;
    NotOnFirstPage = o.NotOnFirstPage;
    NotOnLastPage = o.NotOnLastPage;
    RuleLine = o.RuleLine;
    Rich.Assign(o.Rich);
}

// Replaces the marks in place, so a filled text cannot be filled again with other numbers. A
// number of zero or less leaves its mark standing, which lets the page number go in first and the
// total later. The date is filled along with the total.
void TLxPgHeadFoot::FillPlaceholders(int pageNo, int pageCount)
{
    if (pageNo > 0)
        Rich.ReplaceAll(QStringLiteral("&[页码]"), QString::number(pageNo));
    if (pageCount > 0) {
        Rich.ReplaceAll(QStringLiteral("&[总页数]"), QString::number(pageCount));
        Rich.ReplaceAll(QStringLiteral("&[日期]"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    }
}

void TLxPgHeadFoot::Draw(bool isHeader, QPainter& p, const TLxRect& rc) const
{
    if (!Shown)
        return;
    TLxRect text = rc;
    // The rule goes on the side facing the page body, at the bottom of a header and the top of a
    // footer, and the text gives up two pixels for it.
    if (RuleLine) {
        p.save();
        p.setPen(QPen(Qt::black, 1));
        if (isHeader) {
            p.drawLine(rc.Left, rc.Bottom - 1, rc.Right, rc.Bottom - 1);
            text.Bottom -= 2;
        } else {
            p.drawLine(rc.Left, rc.Top + 1, rc.Right, rc.Top + 1);
            text.Top += 2;
        }
        p.restore();
    }
    if (!Rich.IsEmpty())
        Rich.Draw(p, QRectF(text.Left, text.Top, text.Right - text.Left, text.Bottom - text.Top));
}
