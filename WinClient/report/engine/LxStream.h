#pragma once
// Typed little-endian stream primitives of report templates, prepared pages and ".lxr" files.
// The reader works on bytes held in memory and checks every count and length against the bytes
// left, so a damaged file ends in an ELxStreamError naming the offset instead of a wild read.
#include <QByteArray>
#include <QString>
#include <stdexcept>

struct ELxStreamError : std::runtime_error
{
    ELxStreamError(const QString& text, qint64 offset)
        : std::runtime_error(text.toStdString()), Text(text), Offset(offset) {}
    QString Text;
    qint64 Offset;
    // "text (offset n)", with the file name in front when given.
    QString Describe(const QString& fileName = QString()) const;
};

class TLxReader
{
public:
    explicit TLxReader(const QByteArray& bytes, qint64 pos = 0) : m_d(bytes), m_pos(pos) {}
    qint64 Pos() const { return m_pos; }
    void Seek(qint64 pos);
    qint64 Size() const { return m_d.size(); }
    qint64 Left() const { return m_d.size() - m_pos; }
    const QByteArray& Data() const { return m_d; }

    qint16 ReadInt16();
    quint16 ReadWord() { return quint16(ReadInt16()); }
    qint32 ReadInt32();
    double ReadDouble();
    quint8 ReadByte();
    bool ReadBool() { return ReadByte() != 0; }
    QString ReadString();              // Int32 length, then GBK bytes
    QByteArray ReadBytes(qint64 n);
    // A count that must be between 0 and max (and, at `bytesEach` bytes an entry, fit in what is left).
    qint32 ReadCount(qint32 max, qint64 bytesEach, const char* what);
    [[noreturn]] void Fail(const QString& text) const { throw ELxStreamError(text, m_pos); }

private:
    void need(qint64 n);
    const QByteArray& m_d;
    qint64 m_pos = 0;
};

class TLxWriter
{
public:
    explicit TLxWriter(QByteArray& out) : m_d(out) {}
    qint64 Pos() const { return m_d.size(); }
    QByteArray& Data() { return m_d; }
    void WriteInt16(qint16 v);
    void WriteWord(quint16 v) { WriteInt16(qint16(v)); }
    void WriteInt32(qint32 v);
    void WriteDouble(double v);
    void WriteByte(quint8 v) { m_d.append(char(v)); }
    void WriteBool(bool v) { WriteByte(v ? 1 : 0); }
    void WriteString(const QString& s);
    void WriteBytes(const QByteArray& b) { m_d.append(b); }
    // Overwrites an Int32 written earlier at `pos` (end positions of nested records).
    void PatchInt32(qint64 pos, qint32 v);

private:
    QByteArray& m_d;
};

struct TLxRect
{
    qint32 Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TLxRect&) const = default;
};
TLxRect ReadRect(TLxReader& r);
void WriteRect(TLxWriter& w, const TLxRect& rc);
