/*
 * Reads and writes the little-endian values that report files are made of. The reader moves a
 * position through bytes owned by the caller, which must outlive it, and tests the remaining
 * length before taking a value. The writer appends to the caller's array and can later overwrite a
 * number already written. Text travels as a byte count followed by GBK bytes, so both sides must
 * keep the same order of calls.
 */
#include "LxStream.h"
#include "CodePage.h"
#include <QtEndian>
#include <cstring>

QString ELxStreamError::Describe(const QString& fileName) const
{
    const QString where = QStringLiteral("(位置 %1)").arg(Offset);
    return fileName.isEmpty() ? Text + where : fileName + QStringLiteral(": ") + Text + where;
}

void TLxReader::need(qint64 n)
{
    // Comparing with Left() avoids the overflow that m_pos + n could give for a huge n. The throw
    // comes before the position moves.
    if (n < 0 || n > Left())
        throw ELxStreamError(QStringLiteral("文件数据不完整"), m_pos);
}

void TLxReader::Seek(qint64 pos)
{
    // A position equal to the size is allowed: it is the end, with nothing left to read.
    if (pos < 0 || pos > m_d.size())
        throw ELxStreamError(QStringLiteral("文件中的位置超出范围"), m_pos);
    m_pos = pos;
}

qint16 TLxReader::ReadInt16()
{
    need(2);
    const qint16 v = qFromLittleEndian<qint16>(m_d.constData() + m_pos);
    m_pos += 2;
    return v;
}

qint32 TLxReader::ReadInt32()
{
    need(4);
    const qint32 v = qFromLittleEndian<qint32>(m_d.constData() + m_pos);
    m_pos += 4;
    return v;
}

double TLxReader::ReadDouble()
{
    need(8);
    const quint64 bits = qFromLittleEndian<quint64>(m_d.constData() + m_pos);
    m_pos += 8;
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

quint8 TLxReader::ReadByte()
{
    need(1);
    return quint8(m_d.at(m_pos++));
}

QByteArray TLxReader::ReadBytes(qint64 n)
{
    need(n);
    QByteArray b = m_d.mid(m_pos, n);
    m_pos += n;
    return b;
}

QString TLxReader::ReadString()
{
    const qint32 n = ReadInt32();
    if (n <= 0)
        return QString();
    // The length is already consumed here, so m_pos - 4 reports where it stands in the file.
    if (n > Left())
        throw ELxStreamError(QStringLiteral("文本长度超出文件"), m_pos - 4);
    return DecodeGbk(ReadBytes(n));
}

qint32 TLxReader::ReadCount(qint32 max, qint64 bytesEach, const char* what)
{
    const qint64 at = m_pos;
    const qint32 n = ReadInt32();
    // The product is taken in 64 bits. With 32 bytes an entry, a count of 1000 needs 32000 bytes
    // left, so a damaged count fails before the caller allocates for it.
    if (n < 0 || n > max || qint64(n) * bytesEach > Left())
        throw ELxStreamError(QStringLiteral("%1数目错误: %2").arg(QString::fromUtf8(what)).arg(n), at);
    return n;
}

void TLxWriter::WriteInt16(qint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    m_d.append(b, 2);
}

void TLxWriter::WriteInt32(qint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    m_d.append(b, 4);
}

void TLxWriter::WriteDouble(double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    char b[8];
    qToLittleEndian(bits, b);
    m_d.append(b, 8);
}

void TLxWriter::WriteString(const QString& s)
{
    const QByteArray b = EncodeGbk(s);
    // The length counts GBK bytes, not characters: two Chinese characters give 4.
    WriteInt32(qint32(b.size()));
    m_d.append(b);
}

void TLxWriter::PatchInt32(qint64 pos, qint32 v)
{
    // The four bytes from pos must already have been written, since this does not extend the
    // array.
    qToLittleEndian(v, m_d.data() + pos);
}

TLxRect ReadRect(TLxReader& r)
{
    TLxRect rc;
    rc.Left = r.ReadInt32();
    rc.Top = r.ReadInt32();
    rc.Right = r.ReadInt32();
    rc.Bottom = r.ReadInt32();
    return rc;
}

void WriteRect(TLxWriter& w, const TLxRect& rc)
{
    w.WriteInt32(rc.Left);
    w.WriteInt32(rc.Top);
    w.WriteInt32(rc.Right);
    w.WriteInt32(rc.Bottom);
}
