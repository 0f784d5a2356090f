/*
 * Keeps the registry of style kinds and the bands that divide a template's lines. A band ties a
 * name to a line pointer and to a start index stored elsewhere; the pointer finds the line again
 * after rows move, and the index is then rewritten. Bands are defined on demand when the list is
 * empty. A band ends where the next one starts, so their order in the list matters.
 */
#include "LxStyle.h"
#include "LxSettings.h"
#include <QPainter>

static std::vector<TLxStyleKind>& styleKinds()
{
    static std::vector<TLxStyleKind> k;
    return k;
}

void LxRegisterStyle(TLxStyleKind kind)
{
    // The first registration of a class name wins, which makes repeated registration harmless.
    for (const TLxStyleKind& k : styleKinds())
        if (k.ClassName == kind.ClassName)
            return;
    styleKinds().push_back(std::move(kind));
}

const std::vector<TLxStyleKind>& LxStyleKinds()
{
    // Registration goes through styleKinds() directly, so LxRegisterStyle() does not come back
    // into this function.
    LxRegisterBuiltins();
    return styleKinds();
}

std::unique_ptr<TLxStyle> LxCreateStyleByName(const QString& className, TLxReport* report)
{
    for (const TLxStyleKind& k : LxStyleKinds())
        if (k.ClassName == className)
            return k.Create(report);
    return nullptr;
}

std::unique_ptr<TLxStyle> LxCreateStyle(qint32 code, TLxReport* report)
{
    for (const TLxStyleKind& k : LxStyleKinds())
        if (LxStyleClassCode(k.ClassName.toLatin1().constData()) == code)
            return k.Create(report);
    // An unknown code becomes a label style; the result is null only if no style of that name can
    // be created.
    return LxCreateStyleByName(QStringLiteral("TLxStyleLabel"), report);
}

bool TLxStyle::AddBand(const QString& name, qint32* start)
{
    // The start must already index a line of the report, because the band remembers that line's
    // pointer. An optional band with start -1 is simply not added.
    if (!m_report || !start || *start < 0 || *start >= int(m_report->Lines.size()))
        return false;
    m_bands.push_back({name, m_report->Lines[size_t(*start)], start});
    return true;
}

void TLxStyle::UpdateBands()
{
    if (m_bands.empty())
        DefineBands();
    // Runs backwards so that erasing a band does not shift those still to be visited. A band whose
    // line is gone gets start -1 before it is dropped.
    for (int i = int(m_bands.size()) - 1; i >= 0; --i) {
        Band& b = m_bands[size_t(i)];
        const int idx = m_report ? m_report->IndexOfLine(b.Line) : -1;
        if (idx >= 0) {
            *b.Start = idx;
        } else {
            *b.Start = -1;
            m_bands.erase(m_bands.begin() + i);
        }
    }
}

bool TLxStyle::CheckBands()
{
    ClearBands();
    DefineBands();
    if (m_bands.empty())
        return false;
    int prev = -1;
    for (const Band& b : m_bands) {
        // Starts must rise strictly: 0, 2, 5 passes, while 0, 2, 2 fails because the second band
        // would have no lines.
        if (*b.Start < 0 || *b.Start >= int(m_report->Lines.size()) || *b.Start <= prev)
            return false;
        prev = *b.Start;
    }
    return true;
}

bool TLxStyle::FindBand(const QString& name, int& start, int& end)
{
    if (m_bands.empty())
        DefineBands();
    for (size_t i = 0; i < m_bands.size(); ++i) {
        if (m_bands[i].Name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        start = *m_bands[i].Start;
        // With starts 0, 2, 5 and nine lines, the second band covers 2 to 4 and the last one 5 to
        // 8.
        end = i + 1 < m_bands.size() ? *m_bands[i + 1].Start - 1 : int(m_report->Lines.size()) - 1;
        return true;
    }
    return false;
}

bool TLxStyle::GetBandLines(const QString& name, TLxReportLine*& first, TLxReportLine*& last)
{
    first = last = nullptr;
    int s = -1, e = -1;
    if (!FindBand(name, s, e) || s < 0 || e < s || e >= int(m_report->Lines.size()))
        return false;
    first = m_report->Lines[size_t(s)];
    last = m_report->Lines[size_t(e)];
    return true;
}

void TLxStyle::PaintBands(QPainter& p)
{
    if (m_bands.empty())
        DefineBands();
    if (m_bands.empty())
        return;
    QFont f(LxMapFace(QStringLiteral("黑体")));
    f.setPixelSize(int(11 * kLxDpi / 72.0 + 0.5));
    p.save();
    // drawText takes the baseline, so the ascent is added below to put the top of the name at the
    // top of the line.
    p.setFont(f);
    p.setPen(LxColor(13224393));
    for (const Band& b : m_bands)
        if (*b.Start >= 0 && *b.Start < int(m_report->Lines.size()))
            p.drawText(6, m_report->Lines[size_t(*b.Start)]->LineRect.Top + LxMetrics(f).ascent(), b.Name);
    p.restore();
}

std::unique_ptr<TLxPageStream> TLxStyle::NewPageStream()
{
    if (!SysWords().StoreInFiles())
        return TLxPageStream::InMemory();
    const QString path = LxNewTempPageFile();
    // The path is recorded before the stream is opened, so the report knows of the file even if
    // opening it fails.
    if (m_report)
        m_report->TempFiles << path;
    return TLxPageStream::InFile(path);
}
