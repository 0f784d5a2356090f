/*
 * Turns a report's prepared pages into one byte array or file and reads them back. The layout is
 * the magic word, a 32-bit page count, then for each page a 32-bit length, the page bytes, its
 * header and its footer, so reader and writer must keep the same field order. The file methods
 * wrap the byte methods, and loading puts the file name in front of a stream error.
 */
#include "LxLxr.h"
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSaveFile>

bool TLxLxrRW::SaveToBytes(QByteArray& out) const
{
    const TLxReport& r = *m_report;
    if (r.Pages.empty())
        return false;
    TLxWriter w(out);
    w.WriteWord(Magic);
    w.WriteInt32(qint32(r.Pages.size()));
    for (size_t i = 0; i < r.Pages.size(); ++i) {
        const QByteArray page = r.Pages[i]->Bytes();
        w.WriteInt32(qint32(page.size()));
        w.WriteBytes(page);
        // The header and footer lists may be shorter than the page list. A blank one is written in
        // the gap, because the loader reads two of them after each page.
        TLxPgHeadFoot empty;
        (i < r.PageHeaders.size() ? *r.PageHeaders[i] : empty).SaveToStream(w);
        (i < r.PageFooters.size() ? *r.PageFooters[i] : empty).SaveToStream(w);
    }
    return true;
}

bool TLxLxrRW::SaveToFile(const QString& fileName) const
{
    QByteArray bytes;
    if (!SaveToBytes(bytes))
        return false;
    const QFileInfo fi(fileName);
    QDir().mkdir(fi.absolutePath());
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw ELxStreamError(QStringLiteral("保存文件失败: %1 %2").arg(fileName, f.errorString()), 0);
    return true;
}

bool TLxLxrRW::LoadFromBytes(const QByteArray& bytes)
{
    TLxReader r(bytes);
    if (r.Left() < 2 || r.ReadWord() != Magic)
        return false;
    if (r.Left() < 4)
        return false;
    const qint32 n = r.ReadInt32();
    if (n <= 0)
        return false;
    // Each page needs at least its 4-byte length, so 1000 pages need 4000 bytes left. The 64-bit
    // product cannot overflow, and offset 2 is where the count starts, after the magic.
    if (qint64(n) * 4 > r.Left())
        throw ELxStreamError(QStringLiteral("页数错误: %1").arg(n), 2);
    std::vector<std::unique_ptr<TLxPageStream>> pages;
    std::vector<std::unique_ptr<TLxPgHeadFoot>> headers, footers;
    for (qint32 i = 0; i < n; ++i) {
        const qint64 at = r.Pos();
        const qint32 len = r.ReadInt32();
        if (len < 2 || len > r.Left())
            throw ELxStreamError(QStringLiteral("第%1页的长度错误: %2").arg(i + 1).arg(len), at);
        const QByteArray page = r.ReadBytes(len);
        {
            TLxReport check;   // every page must be a readable document
            try {
                check.LoadFromBytes(page);
            } catch (const ELxStreamError& e) {
                // The inner offset counts from the page's first byte, which lies 4 bytes past its
                // length field: a length at 6 and an inner offset of 10 give 20 in the whole
                // stream.
                throw ELxStreamError(QStringLiteral("第%1页: ").arg(i + 1) + e.Text, at + 4 + e.Offset);
            }
        }
        auto s = TLxPageStream::InMemory();
        s->SetBytes(page);
        pages.push_back(std::move(s));
        for (auto* list : {&headers, &footers}) {
            auto hf = std::make_unique<TLxPgHeadFoot>();
            hf->Report = m_report;
            hf->LoadFromStream(r);
            list->push_back(std::move(hf));
        }
    }
    m_report->ClearPages();
    m_report->Pages = std::move(pages);
    m_report->PageHeaders = std::move(headers);
    m_report->PageFooters = std::move(footers);
    return true;
}

bool TLxLxrRW::LoadFromFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.exists()) {
        LxShowWarning(QStringLiteral("文件不存在"));
        return false;
    }
    if (!f.open(QIODevice::ReadOnly))
        throw ELxStreamError(QStringLiteral("无法打开文件 %1: %2").arg(fileName, f.errorString()), 0);
    try {
        return LoadFromBytes(f.readAll());
    } catch (const ELxStreamError& e) {
        throw ELxStreamError(fileName + QStringLiteral(": ") + e.Text, e.Offset);
    }
}
