/*
 * Converts the stored font record to and from point sizes, face names, stream bytes and a QFont.
 * The record keeps its height in pixels at kLxDpi, negative when set from a point size, and its
 * face name as GBK bytes in a fixed array. Drawing replaces common Windows faces by Noto and
 * Liberation ones, while the record keeps the original name, so saving does not alter it.
 */
#include "LxTypes.h"
#include "CodePage.h"
#include <QFontDatabase>
#include <cstring>

TLxLogFont TLxLogFont::Default()
{
    TLxLogFont f;
    // 120 is in tenths of a point, so this is the height SetPointSize(12) gives.
    f.Height = -qint32(kLxDpi * 120 / 720.0 + 0.5);
    f.SetFaceName(QStringLiteral("宋体"));
    return f;
}

QString TLxLogFont::FaceName() const
{
    // strnlen stops at the array's end, so a name read from a file without a closing zero is still
    // bounded.
    const size_t n = strnlen(Face.data(), Face.size());
    return DecodeGbk(QByteArray(Face.data(), qsizetype(n)));
}

void TLxLogFont::SetFaceName(const QString& name)
{
    // Clears the rest of an older, longer name, because Write() puts out the whole array. The
    // limit of 31 bytes below leaves room for the closing zero.
    Face.fill(0);
    const QByteArray b = EncodeGbk(name).left(31);
    std::memcpy(Face.data(), b.constData(), size_t(b.size()));
}

int TLxLogFont::PointSize() const
{
    // The sign is dropped and the result rounded, since the height itself was rounded to whole
    // pixels.
    return int(std::abs(Height) * 72.0 / kLxDpi + 0.5);
}

void TLxLogFont::SetPointSize(int pt)
{
    Height = -qint32(kLxDpi * pt * 10 / 720.0 + 0.5);
}

QString LxMapFace(const QString& face)
{
    static const QHash<QString, QString> map = {
        {QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC")},
        {QStringLiteral("新宋体"), QStringLiteral("Noto Serif CJK SC")},
        {QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC")},
        {QStringLiteral("仿宋_GB2312"), QStringLiteral("Noto Serif CJK SC")},
        {QStringLiteral("楷体_GB2312"), QStringLiteral("Noto Serif CJK SC")},
        {QStringLiteral("黑体"), QStringLiteral("Noto Sans CJK SC")},
        {QStringLiteral("SimHei"), QStringLiteral("Noto Sans CJK SC")},
        {QStringLiteral("微软雅黑"), QStringLiteral("Noto Sans CJK SC")},
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")},
    };
    // The lookup is exact, including case. An unlisted face passes through unchanged, and an empty
    // one gets the serif font.
    auto it = map.constFind(face);
    if (it != map.constEnd())
        return it.value();
    return face.isEmpty() ? QStringLiteral("Noto Serif CJK SC") : face;
}

QFont TLxLogFont::ToQFont() const
{
    QFont f(LxMapFace(FaceName()));
    // Qt needs a pixel size above zero, so a height of 0 becomes 1.
    f.setPixelSize(std::max(1, int(std::abs(Height))));
    if (Weight >= 600)
        f.setBold(true);
    f.setItalic(Italic != 0);
    f.setUnderline(Underline != 0);
    f.setStrikeOut(StrikeOut != 0);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void TLxLogFont::Read(TLxReader& r)
{
    // The order and widths must match Write(): five Int32, eight bytes and 32 face bytes, 60 in
    // total. A read that fails midway leaves the earlier fields already changed.
    Height = r.ReadInt32();
    Width = r.ReadInt32();
    Escapement = r.ReadInt32();
    Orientation = r.ReadInt32();
    Weight = r.ReadInt32();
    Italic = r.ReadByte();
    Underline = r.ReadByte();
    StrikeOut = r.ReadByte();
    CharSet = r.ReadByte();
    OutPrecision = r.ReadByte();
    ClipPrecision = r.ReadByte();
    Quality = r.ReadByte();
    PitchAndFamily = r.ReadByte();
    // Takes the full 32 bytes, including those after the closing zero, so an unedited record is
    // written back the same.
    const QByteArray face = r.ReadBytes(32);
    std::memcpy(Face.data(), face.constData(), 32);
}

void TLxLogFont::Write(TLxWriter& w) const
{
    w.WriteInt32(Height);
    w.WriteInt32(Width);
    w.WriteInt32(Escapement);
    w.WriteInt32(Orientation);
    w.WriteInt32(Weight);
    for (quint8 b : {Italic, Underline, StrikeOut, CharSet, OutPrecision, ClipPrecision, Quality, PitchAndFamily})
        w.WriteByte(b);
    w.WriteBytes(QByteArray(Face.data(), 32));
}
