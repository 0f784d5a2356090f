/*
 * Implements the cell kinds of a report beyond plain text: numbers, dates, rich text, pictures,
 * barcodes, charts, money columns, sub-reports and OLE objects. Cells are loaded by ReadData and
 * saved by WriteData, which must agree field by field because the stream carries no field names.
 * During a calculation, Calculate fills a cell from the report's parser and data sets, and
 * DrawContent later paints what was stored. Decoded forms such as a picture's Image are derived
 * from the stored bytes and rebuilt by decode(). LxRegisterCellKinds makes the classes available
 * by name with their captions and factories.
 */
#include "LxCells.h"
#include "LxBarcode.h"
#include "LxMetafile.h"
#include "LxStyle.h"
#include "Rounding.h"
#include "uMathPublic.h"
#include <QBuffer>
#include <QtEndian>
#include <QSvgRenderer>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <cmath>

QString LxFormatFloat(const QString& format, double v)
{
    return FormatFloat(format, v);
}

QString LxFormatDateTime(const QString& format, const QDateTime& dt)
{
    return FormatDateTime(format, dt);
}

// ---------------------------------------------------------------------------------------------
// Numbers and dates

void TLxNumeric::setNumber(double x)
{
    // A change smaller than 1e-6 counts as no change and skips the height calculation: 2.0000004
    // set over 2 leaves 2.
    if (std::fabs(x - Value) < 1e-6)
        return;
    Value = x;
    CalcHeight();
}

// Null and blank text both become 0, so an empty field never reaches the number conversion.
void TLxNumeric::SetValue(const QVariant& v)
{
    if (lxvar::IsNull(v) || (lxvar::IsText(v) && v.toString().trimmed().isEmpty())) {
        setNumber(0);
        return;
    }
    setNumber(lxvar::ToFloat(v));
}

void TLxNumeric::SetAsFloat(double x)
{
    setNumber(x);
}

void TLxNumeric::SetText(const QString& text)
{
    // Setting the text the cell already has must not parse it again or recalculate the height.
    if (text == GetText())
        return;
    if (text.trimmed().isEmpty()) {
        setNumber(0);
        return;
    }
    double d;
    // The text is parsed in full before setNumber runs, so a rejected text leaves the old value in
    // place.
    if (!lxvar::TryStrToFloat(text, d))
        throw ELxExprError(QStringLiteral("\"%1\" 不是有效的数值").arg(text));
    setNumber(d);
}

QString TLxNumeric::GetDisplayText() const
{
    if (!FormatText.isEmpty())
        return LxFormatFloat(FormatText, Value);
    // Without a format a zero is shown as an empty cell; with one, zero goes through the format
    // like any other number.
    return Value == 0 ? QString() : lxvar::FloatToStr(Value);
}

void TLxNumeric::Assign(const TLxReportCell& src, bool copyContent, bool insertAtSource, bool styleOnly)
{
    TLxReportCell::Assign(src, copyContent, insertAtSource, styleOnly);
    // Value is copied directly and not through setNumber, so this step triggers no CalcHeight and
    // keeps differences below 1e-6.
    if (copyContent)
        if (const auto* s = dynamic_cast<const TLxNumeric*>(&src))
            Value = s->Value;
}

// Tries the accepted layouts from the most detailed down: date with seconds, date with minutes,
// date alone at midnight, and time alone. The first that parses wins and is stored as a
// floating-point date; if none does, the cell keeps its value and an error is raised.
void TLxDateTime::SetText(const QString& text)
{
    // The text of the number already held counts as no change. Any other bare number matches none
    // of the layouts below and raises the error.
    if (text == lxvar::FloatToStr(Value))
        return;
    if (text.trimmed().isEmpty()) {
        setNumber(0);
        return;
    }
    const QString t = text.trimmed();
    QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    if (!dt.isValid()) {
        const QTime tm = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
        // A time without a date is put on 1899-12-30, day zero of the Delphi and OLE date count,
        // so that it amounts to a fraction of a day.
        if (tm.isValid())
            dt = QDateTime(QDate(1899, 12, 30), tm);
    }
    if (!dt.isValid())
        throw ELxExprError(QStringLiteral("\"%1\" 不是有效的日期时间").arg(text));
    setNumber(lxvar::DateTimeToFloat(dt));
}

QString TLxDateTime::GetText() const
{
    // Zero stands for "no date" here and in GetDisplayText, so it gives an empty text and not the
    // date 1899-12-30.
    return Value == 0 ? QString() : lxvar::ToText(lxvar::FloatToDateTime(Value));
}

QString TLxDateTime::GetDisplayText() const
{
    if (Value == 0)
        return QString();
    const QDateTime dt = lxvar::FloatToDateTime(Value);
    return FormatText.isEmpty() ? lxvar::ToText(dt) : LxFormatDateTime(FormatText, dt);
}

// ---------------------------------------------------------------------------------------------
// Rich text

void TLxRichText::ReadData(TLxReader& r, int)
{
    // The layout is a flag byte, the absolute stream position where the data ends, then the RTF
    // bytes if the flag is set.
    const bool has = r.ReadByte() != 0;
    const qint64 at = r.Pos();
    const qint32 end = r.ReadInt32();
    // The end is a position and not a length, so it must lie at or after the current one and
    // inside the stream. With the end field at 101 to 104 the RTF starts at 105, and an end of 305
    // means 200 bytes.
    if (end < r.Pos() || end > r.Size())
        throw ELxStreamError(QStringLiteral("Rich文本的结束位置错误: %1").arg(end), at);
    Rich.Clear();
    if (has) {
        const qint64 start = r.Pos();
        try {
            Rich.SetRtf(r.ReadBytes(end - start));
        } catch (const ELxStreamError& e) {
            // The RTF reader counts offsets from the start of its own bytes; adding start turns
            // them into positions in the report stream.
            throw ELxStreamError(e.Text, start + e.Offset);
        }
    }
    // Runs for a cleared flag too, so whatever the block holds is skipped and the next field is
    // read from the right place.
    r.Seek(end);
}

void TLxRichText::WriteData(TLxWriter& w) const
{
    const bool has = !Rich.IsEmpty();
    w.WriteByte(has ? 1 : 0);
    const qint64 p = w.Pos();
    // Reserves the end position, which is known only after the RTF has been written; PatchInt32
    // then fills it in.
    w.WriteInt32(0);
    if (has)
        w.WriteBytes(Rich.Rtf());
    w.PatchInt32(p, qint32(w.Pos()));
}

void TLxRichText::DrawContent(const TLxRect& rc, QPainter& p)
{
    Rich.Draw(p, QRectF(rc.Left + 1, rc.Top + 1, rc.Right - rc.Left - 2, rc.Bottom - rc.Top - 2));
}

void TLxRichText::Clear()
{
    TLxReportCell::Clear();
    Rich.Clear();
}

// Replaces each &[expression] in the document with its calculated text, keeping the surrounding
// formatting. For "A &[1+2] B" open is 2 and close is 7, the expression is "1+2", and the scan
// resumes at 3, just behind the inserted "3".
void TLxRichText::Calculate()
{
    QTextDocument* doc = Rich.Document();
    TLxReport* rep = Report();
    if (!rep || !doc)
        return;
    int from = 0;
    bool changed = false;
    while (true) {
        // Read again on every round, since each replacement shifts the positions of everything
        // after it.
        const QString plain = doc->toPlainText();
        const int open = plain.indexOf(QStringLiteral("&["), from);
        if (open < 0)
            break;
        // An expression ends at the first ']' after its opening; an opening without one ends the
        // scan and stays as it is.
        const int close = plain.indexOf(']', open + 2);
        if (close < 0)
            break;
        const QString expr = plain.mid(open + 2, close - open - 2);
        QString value;
        try {
            value = lxvar::ToText(rep->Parser.Calc(expr));
        } catch (const std::exception&) {
            from = close + 1;   // a failing placeholder stays; the scan goes on after it
            continue;
        }
        QTextCursor c(doc);
        c.setPosition(open);
        c.setPosition(close + 1, QTextCursor::KeepAnchor);
        // With the selection ending behind the ']', charFormat() gives the format of that bracket,
        // and the value is inserted in it.
        const QTextCharFormat fmt = c.charFormat();
        c.insertText(value, fmt);
        from = open + int(value.size());   // continue after the value, never inside it
        changed = true;
    }
    // Edited() is called only when something was replaced, so a text without placeholders stays as
    // it was loaded.
    if (changed)
        Rich.Edited();
}

void TLxRichText::Assign(const TLxReportCell& src, bool copyContent, bool insertAtSource, bool styleOnly)
{
    TLxReportCell::Assign(src, copyContent, insertAtSource, styleOnly);
    if (const auto* s = dynamic_cast<const TLxRichText*>(&src))
        Rich.Assign(s->Rich);
}

// ---------------------------------------------------------------------------------------------
// Pictures

static qint64 icoLength(TLxReader& r)
{
    // An icon is stored without a count: its length is the end of its last image.
    const qint64 start = r.Pos();
    // The fixed icon header takes 6 bytes; checking first keeps the indexing of head within
    // bounds.
    if (r.Left() < 6)
        r.Fail(QStringLiteral("图标数据不完整"));
    const QByteArray head = r.Data().mid(start, 6);
    // The header holds the type in bytes 2 and 3 and the image count in bytes 4 and 5, low byte
    // first. Type 1 is an icon.
    const int count = quint8(head[4]) | (quint8(head[5]) << 8);
    if (quint8(head[2]) != 1 || count == 0 || r.Left() < 6 + 16 * count)
        r.Fail(QStringLiteral("图标数据格式错误"));
    // The smallest possible length is the header plus one 16-byte directory entry per image. One
    // image makes this 22, and if it has 744 bytes at offset 22 the icon is 766 bytes long.
    qint64 end = 6 + 16 * count;
    for (int i = 0; i < count; ++i) {
        const QByteArray e = r.Data().mid(start + 6 + 16 * i, 16);
        auto u32 = [&](int o) { return quint32(quint8(e[o])) | (quint32(quint8(e[o + 1])) << 8) |
                                       (quint32(quint8(e[o + 2])) << 16) | (quint32(quint8(e[o + 3])) << 24); };
        // A directory entry has the image size at byte 8 and its offset at byte 12. The images
        // need not be stored in directory order, so the largest end counts; adding in 64 bits
        // keeps two large values from wrapping past the check below.
        end = std::max<qint64>(end, qint64(u32(8)) + qint64(u32(12)));
    }
    if (end > r.Left())
        r.Fail(QStringLiteral("图标数据超出文件"));
    return end;
}

// Reads the display options, then an optional graphic as a length-prefixed class name followed by
// data whose framing depends on that class, and finally decodes it. An unknown class must raise,
// because without its framing the start of the next field can't be found.
void TLxPicture::ReadData(TLxReader& r, int version)
{
    Stretch = r.ReadBool();
    PictureKind = r.ReadString();
    GraphicClass.clear();
    GraphicData.clear();
    if (r.ReadByte() != 0) {
        const int n = r.ReadByte();
        if (n > 63)
            r.Fail(QStringLiteral("图像类型名太长"));
        GraphicClass = QString::fromLatin1(r.ReadBytes(n));
        if (GraphicClass == QLatin1String("TIcon")) {
            // Icon data has no length field, so the length is worked out from the icon's own
            // directory.
            GraphicData = r.ReadBytes(icoLength(r));
        } else if (GraphicClass == QLatin1String("TBitmap") || GraphicClass == QLatin1String("TJPEGImage") ||
                   GraphicClass == QLatin1String("TMetafile")) {
            const qint64 at = r.Pos();
            const qint32 count = r.ReadInt32();
            const bool meta = GraphicClass == QLatin1String("TMetafile");
            // A metafile's count includes its own four bytes: 104 means 100 bytes of data, and 4
            // or less means an empty metafile. The other classes store the plain data length.
            const qint64 len = meta ? (count <= 4 ? 0 : count - 4) : count;
            if (len < 0 || len > r.Left())
                throw ELxStreamError(QStringLiteral("图像数据长度错误: %1").arg(count), at);
            GraphicData = r.ReadBytes(len);
            if (meta && count <= 4)
                GraphicData = QByteArray(std::max(0, count), 0).left(0);
            // Kept so that WriteData can give an empty metafile back its small count, which can't
            // be derived from empty data.
            if (meta)
                m_metaCount = count;
        } else {
            r.Fail(QStringLiteral("未知的图像类型 %1").arg(GraphicClass));
        }
    }
    // Streams up to version 5 have no such flag; reading one would take a byte of the next field.
    Proportional = version > 5 ? r.ReadBool() : false;
    decode();
}

void TLxPicture::WriteData(TLxWriter& w) const
{
    w.WriteBool(Stretch);
    w.WriteString(PictureKind);
    if (GraphicClass.isEmpty()) {
        w.WriteByte(0);
    } else {
        w.WriteByte(1);
        const QByteArray name = GraphicClass.toLatin1();
        w.WriteByte(quint8(name.size()));
        w.WriteBytes(name);
        if (GraphicClass == QLatin1String("TIcon")) {
            w.WriteBytes(GraphicData);
        } else if (GraphicClass == QLatin1String("TMetafile")) {
            // The counterpart of the count in ReadData: 100 bytes are written as 104. An empty
            // metafile repeats the count it was read with, capped at 4 so that it can't announce
            // data that doesn't follow.
            w.WriteInt32(GraphicData.isEmpty() ? std::min<qint32>(m_metaCount, 4) : qint32(GraphicData.size() + 4));
            w.WriteBytes(GraphicData);
        } else {
            w.WriteInt32(qint32(GraphicData.size()));
            w.WriteBytes(GraphicData);
        }
    }
    w.WriteBool(Proportional);
}

// Rebuilds the drawable form from GraphicData: a metafile goes to m_svg, everything else to Image.
// It raises nothing; data that can't be decoded leaves both empty, and a caller that cares has to
// check.
void TLxPicture::decode()
{
    Image = QImage();
    m_svg.clear();
    m_svgSize = QSize();
    if (GraphicData.isEmpty())
        return;
    if (GraphicClass == QLatin1String("TMetafile")) {
        m_svg = LxMetafileToSvg(GraphicData);
        if (!m_svg.isEmpty()) {
            QSvgRenderer r(m_svg);
            m_svgSize = r.defaultSize();
            // An SVG the renderer can't load is dropped here, so that a non-empty m_svg means it
            // can be drawn.
            if (!r.isValid())
                m_svg.clear();
        }
        return;
    }
    // No format is passed, so Qt detects it from the bytes and the class name need not match the
    // real format.
    Image.loadFromData(GraphicData);
}

// Picks the stored class from the kind, in practice a file suffix in any letter case. Kinds
// outside bmp, ico, wmf and emf, an empty one included, go under TJPEGImage.
void TLxPicture::LoadFromBytes(const QByteArray& bytes, const QString& kind)
{
    const QString k = kind.toLower();
    if (k == QLatin1String("bmp"))
        GraphicClass = QStringLiteral("TBitmap");
    else if (k == QLatin1String("ico"))
        GraphicClass = QStringLiteral("TIcon");
    else if (k == QLatin1String("wmf") || k == QLatin1String("emf"))
        GraphicClass = QStringLiteral("TMetafile");
    else
        GraphicClass = QStringLiteral("TJPEGImage");
    GraphicData = bytes;
    decode();
    // A metafile is judged by m_svg, since its Image stays null until the first paint. By now the
    // class and bytes are already replaced, so after a throw the cell holds the rejected data.
    if (GraphicClass == QLatin1String("TMetafile") ? m_svg.isEmpty() : Image.isNull())
        throw ELxStreamError(QStringLiteral("图像数据不是%1格式").arg(kind), 0);
}

// Returns false only when the file can't be opened; a readable file with unusable contents raises
// ELxStreamError from LoadFromBytes.
bool TLxPicture::LoadFromFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    LoadFromBytes(f.readAll(), QFileInfo(fileName).suffix());
    PictureKind = QFileInfo(fileName).suffix();
    // This marker text tells Calculate that the picture is embedded and must not be looked up.
    Text = QStringLiteral("picture");
    return true;
}

void TLxPicture::Clear()
{
    TLxReportCell::Clear();
    GraphicClass.clear();
    GraphicData.clear();
    Image = QImage();
}

// Resolves the cell text to a picture. An empty text or the marker "picture" keeps the embedded
// image; otherwise the text is tried as a blob field, and failing that the calculated ValueText is
// taken as a file name.
void TLxPicture::Calculate()
{
    QString t = Text.trimmed();
    if (t.isEmpty() || t == QLatin1String("picture"))
        return;
    bool fromBlob = false;
    if (TLxReport* rep = Report()) {
        QString ref = t;
        // One leading quote or equals sign is removed so that '=Table.Photo' style references can
        // match a field name.
        if (ref.startsWith('\'') || ref.startsWith('='))
            ref.remove(0, 1);
        if (TField* f = rep->DataSets()->FindField(ref); f && f->IsBlob()) {
            fromBlob = true;
            // A null blob empties the cell, so the picture of the previous record doesn't remain.
            if (f->IsNull()) {
                GraphicClass.clear();
                GraphicData.clear();
                Image = QImage();
            } else {
                LoadFromBytes(f->Value().toByteArray(), PictureKind);
            }
        }
    }
    // Must run before ValueText is read below.
    TLxReportCell::Calculate();
    if (!fromBlob) {
        if (!ValueText.isEmpty() && QFile::exists(ValueText)) {
            try {
                LoadFromFile(ValueText);
                // LoadFromFile has just set Text to "picture"; without putting the reference back,
                // the next calculation would stop at the marker and keep this image.
                Text = t;
            } catch (const ELxStreamError&) {
                Image = QImage();
            }
        } else {
            // Neither a blob nor an existing file: the old picture is removed instead of being
            // shown for the wrong data.
            GraphicClass.clear();
            GraphicData.clear();
            Image = QImage();
        }
    }
}

void TLxPicture::DrawContent(const TLxRect& rc, QPainter& p)
{
    // The first paint renders the SVG into Image at its default size and later paints reuse that
    // bitmap, until decode() resets it.
    if (Image.isNull() && !m_svg.isEmpty()) {
        // a metafile: drawn as vectors in the same places a bitmap of its size would take
        Image = QImage(m_svgSize.isValid() ? m_svgSize : QSize(1, 1), QImage::Format_ARGB32);
        Image.fill(Qt::transparent);
        QPainter ip(&Image);
        QSvgRenderer(m_svg).render(&ip);
    }
    if (Image.isNull())
        return;
    QRectF target;
    if (!Stretch) {
        target = QRectF(rc.Left, rc.Top, Image.width(), Image.height());
    } else if (!Proportional) {
        target = QRectF(rc.Left, rc.Top, rc.Right - rc.Left, rc.Bottom - rc.Top);
    } else {
        // Proportional scaling only shrinks, as the factor starts at 1. A 200 by 100 image in a
        // cell of 100 by 30 pixels gets 0.5 from the width, but 50 rows are still too many, so the
        // height sets 0.3 and the result is 60 by 30.
        double s = 1;
        if (rc.Right - rc.Left + 1 < Image.width())
            s = double(rc.Right - rc.Left + 1) / Image.width();
        if (rc.Bottom - rc.Top + 1 < Image.height() * s)
            s = double(rc.Bottom - rc.Top + 1) / Image.height();
        target = QRectF(rc.Left, rc.Top, int(Image.width() * s), int(Image.height() * s));
    }
    p.save();
    // An unstretched picture may be larger than the cell. Right and Bottom belong to the cell,
    // hence the + 1, and intersecting keeps a clip the caller has set.
    p.setClipRect(QRect(rc.Left, rc.Top, rc.Right - rc.Left + 1, rc.Bottom - rc.Top + 1), Qt::IntersectClip);
    p.drawImage(target, Image);
    p.restore();
}

void TLxPicture::Assign(const TLxReportCell& src, bool copyContent, bool insertAtSource, bool styleOnly)
{
    TLxReportCell::Assign(src, copyContent, insertAtSource, styleOnly);
    if (const auto* s = dynamic_cast<const TLxPicture*>(&src)) {
        Stretch = s->Stretch;
        Proportional = s->Proportional;
        PictureKind = s->PictureKind;
        if (copyContent) {
            GraphicClass = s->GraphicClass;
            GraphicData = s->GraphicData;
            Image = s->Image;
            m_metaCount = s->m_metaCount;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Barcodes, charts, money, sub-reports, OLE: stream data

void TLxBarC::ReadData(TLxReader& r, int version)
{
    const qint32 t = r.ReadInt32();
    // Only the low byte selects the symbology. The rest is kept in TypeHigh and written back
    // unchanged: 0x10E splits into type 14 and 0x100.
    BarcodeType = quint8(t & 0xff);
    TypeHigh = t & ~0xff;
    ShowText = r.ReadBool();
    CheckSum = r.ReadBool();
    // Older streams end here; LockWidth and Angle then keep the values the cell already has.
    if (version > 7) {
        LockWidth = r.ReadBool();
        Angle = r.ReadDouble();
    }
}

// Writes LockWidth and Angle unconditionally, which is the layout ReadData expects for versions
// above 7.
void TLxBarC::WriteData(TLxWriter& w) const
{
    w.WriteInt32(TypeHigh | BarcodeType);
    w.WriteBool(ShowText);
    w.WriteBool(CheckSum);
    w.WriteBool(LockWidth);
    w.WriteDouble(Angle);
}

void TLxBarC::Assign(const TLxReportCell& src, bool copyContent, bool insertAtSource, bool styleOnly)
{
    TLxReportCell::Assign(src, copyContent, insertAtSource, styleOnly);
    if (const auto* s = dynamic_cast<const TLxBarC*>(&src)) {
        BarcodeType = s->BarcodeType; ShowText = s->ShowText; CheckSum = s->CheckSum; LockWidth = s->LockWidth;
        Angle = s->Angle; TypeHigh = s->TypeHigh;
    }
}

void TLxChart::ReadData(TLxReader& r, int)
{
    ChartPicture.clear();
    if (r.ReadByte() != 0) {
        const qint64 at = r.Pos();
        const qint32 n = r.ReadInt32();
        // Checked before reading, so that a damaged length is reported at the position of the
        // length field.
        if (n < 0 || n > r.Left())
            throw ELxStreamError(QStringLiteral("图表数据长度错误: %1").arg(n), at);
        ChartPicture = r.ReadBytes(n);
    }
    Options = r.ReadBytes(48);
    TableName = r.ReadString();
    LabelExpr = r.ReadString();
    ValueExpr = r.ReadString();
    OtherLabel = r.ReadString();
}

void TLxChart::WriteData(TLxWriter& w) const
{
    w.WriteByte(ChartPicture.isEmpty() ? 0 : 1);
    if (!ChartPicture.isEmpty()) {
        w.WriteInt32(qint32(ChartPicture.size()));
        w.WriteBytes(ChartPicture);
    }
    // Pads or cuts the options to exactly the 48 bytes that ReadData takes; any other size would
    // shift the strings after them.
    w.WriteBytes(Options.leftJustified(48, '\0', true));
    w.WriteString(TableName);
    w.WriteString(LabelExpr);
    w.WriteString(ValueExpr);
    w.WriteString(OtherLabel);
}

// The hook that turns chart data into an image. While it is unset, BuildChart returns false and a
// stored ChartPicture is still painted.
TLxChartRenderer LxChartRenderer;

QByteArray TLxChart::defaultOptions()
{
    QByteArray o(48, 0);
    // Bytes 8 to 11 stay zero, so TopCount() starts at 0 and no points are folded together.
    o[1] = 1; o[2] = 1; o[3] = 1; o[5] = 1; o[6] = 1;
    return o;
}

qint32 TLxChart::TopCount() const
{
    // The count is a little-endian 32-bit number at byte 8 of the options, whatever the byte order
    // of the machine. Options must therefore hold at least 12 bytes, here and in SetTopCount.
    return qFromLittleEndian<qint32>(Options.constData() + 8);
}

void TLxChart::SetTopCount(qint32 n)
{
    qToLittleEndian(n, Options.data() + 8);
}

// Reads a number out of formatted text by cutting everything before the first and after the last
// digit and dropping the thousands commas. "¥-1,234.50元" gives -1234.5; a text that still doesn't
// parse gives 0.
double TLxChart::ParseNumber(const QString& text)
{
    QString t = text.trimmed();
    // The sign has to be found before the loop below removes it along with the other leading
    // characters.
    const bool negative = [&] {
        const int firstDigit = int(std::find_if(t.begin(), t.end(), [](QChar c) { return c.isDigit(); }) - t.begin());
        return t.left(firstDigit).contains('-');
    }();
    while (!t.isEmpty() && !t.front().isDigit())
        t.remove(0, 1);
    while (!t.isEmpty() && !t.back().isDigit())
        t.chop(1);
    t.remove(',');
    double d = 0;
    if (!lxvar::TryStrToFloat(t, d))
        return 0;
    return negative ? -d : d;
}

// Keeps the n largest points and sums the others under otherLabel. With A, B, C, D at 5, 9, 1, 2
// and n = 2 the result is B 9, A 5 and the other label with 3. With an empty otherLabel the
// remaining points are left out. The lists are rewritten in descending order, and n must not be
// negative.
void TLxChart::ReduceTopN(QStringList& labels, QStringList& values, int n, const QString& otherLabel)
{
    struct Entry { double value; QString valueText, label; };
    std::vector<Entry> entries;
    for (int i = 0; i < labels.size() && i < values.size(); ++i) {
        const Entry e{ParseNumber(values[i]), values[i], labels[i]};
        // A point with the same value and the same label, ignoring case, is taken once; equal
        // labels with different values stay separate.
        const bool dup = std::any_of(entries.begin(), entries.end(), [&](const Entry& x) {
            return x.value == e.value && x.label.compare(e.label, Qt::CaseInsensitive) == 0;
        });
        if (!dup)
            entries.push_back(e);
    }
    // The stable sort keeps points of equal value in their data order, so the choice at the cut
    // doesn't vary between runs.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.value > b.value; });
    labels.clear();
    values.clear();
    double rest = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (int(i) < n) {
            labels << entries[i].label;
            values << entries[i].valueText;
        } else {
            rest += entries[i].value;
        }
    }
    // Compared with the entries left after removing duplicates, so no empty rest is added when
    // those already fit into n.
    if (!otherLabel.isEmpty() && entries.size() > size_t(n)) {
        labels << otherLabel;
        values << lxvar::FloatToStr(rest);
    }
}

// Walks the named data set, evaluates the label and value expressions on each record and builds
// the chart from the result. Without a complete definition, a matching data set or any records it
// returns early and leaves the former data and picture alone.
void TLxChart::Calculate()
{
    TLxReport* rep = Report();
    if (TableName.isEmpty() || LabelExpr.isEmpty() || ValueExpr.isEmpty() || !rep || !rep->DataSets())
        return;
    TLxDataItem* item = nullptr;
    for (int i = 0; i < rep->DataSets()->Count(); ++i) {
        TLxDataItem* it = rep->DataSets()->Items(i);
        if (it->DataSet() && it->DispName().compare(TableName, Qt::CaseInsensitive) == 0) {
            item = it;
            break;
        }
    }
    if (!item || item->DataSet()->IsEmpty())
        return;
    TClientDataSet* ds = item->DataSet();
    // The loop moves the data set's own cursor, which other parts of the report may rely on, so
    // both exits restore it.
    const int mark = ds->GetBookmark();
    DataLines.clear();
    try {
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const QString label = lxvar::ToText(rep->Parser.Calc(LabelExpr));
            const QString value = lxvar::ToText(rep->Parser.Calc(ValueExpr));
            if (DataLines.size() == 2) {
                DataLines[0] += label + ';';
                DataLines[1] += value + ';';
            } else {
                DataLines = QStringList{label + ';', value + ';'};
            }
        }
    } catch (...) {
        // When an expression fails, the cursor is restored and the chart is built from the rows
        // read so far before the error goes on to the caller.
        ds->GotoBookmark(mark);
        BuildChart();
        throw;
    }
    ds->GotoBookmark(mark);
    BuildChart();
}

// Turns DataLines into ChartPicture through the renderer hook. A chart with neither data nor
// expressions counts as done and returns true; each false return leaves the former ChartPicture
// untouched.
bool TLxChart::BuildChart()
{
    if (DataLines.isEmpty() && LabelExpr.isEmpty() && ValueExpr.isEmpty())
        return true;
    if (!LxChartRenderer)
        return false;
    // Splits a line into its items. The closing ';' is added when absent and the empty piece
    // behind it removed, so "A;B" and "A;B;" both give two items and an empty line gives none.
    auto items = [](QString line) {
        if (!line.isEmpty() && !line.endsWith(';'))
            line += ';';
        QStringList l = line.split(';');
        l.removeLast();
        return l;
    };
    QStringList labels = items(DataLines.value(0)), values = items(DataLines.value(1));
    if (labels.isEmpty() || values.isEmpty())
        return false;
    QList<QStringList> series;
    QStringList names;
    if (SingleSeries()) {
        // Labels and values are paired by index, so unequal counts can't be charted.
        if (labels.size() != values.size())
            return false;
        if (TopCount() > 0 && TopCount() < labels.size())
            ReduceTopN(labels, values, TopCount(), OtherLabel);
        series << values;
    } else {
        // With several series the first line holds their names and each further line the values of
        // one series. Three names therefore need four lines, and there are no point labels.
        names = labels;
        if (DataLines.size() != names.size() + 1)
            return false;
        labels.clear();
        for (int i = 1; i < DataLines.size(); ++i)
            series << items(DataLines[i]);
    }
    // At least 10 by 10, so the renderer gets a usable size even for a collapsed cell.
    const QSize size(std::max(10, CellRect.Right - CellRect.Left), std::max(10, CellRect.Bottom - CellRect.Top));
    const QImage img = LxChartRenderer(*this, labels, series, names, size);
    if (img.isNull())
        return false;
    // Stored as a metafile, the form that WriteData saves and DrawContent paints, so a loaded
    // report shows its chart without the renderer.
    ChartPicture = LxImageToPlaceableWmf(img);
    return true;
}

void TLxChart::DrawContent(const TLxRect& rc, QPainter& p)
{
    if (!ChartPicture.isEmpty())
        LxDrawMetafile(ChartPicture, p, QRectF(rc.Left, rc.Top, rc.Right - rc.Left, rc.Bottom - rc.Top));
}

void TLxChart::Assign(const TLxReportCell& src, bool copyContent, bool insertAtSource, bool styleOnly)
{
    TLxReportCell::Assign(src, copyContent, insertAtSource, styleOnly);
    if (const auto* s = dynamic_cast<const TLxChart*>(&src)) {
        ChartPicture = s->ChartPicture; Options = s->Options; TableName = s->TableName; LabelExpr = s->LabelExpr;
        ValueExpr = s->ValueExpr; OtherLabel = s->OtherLabel; DataLines = s->DataLines;
    }
}

// The order must match WriteData. GridLineWidth and GridColor aren't in the stream; between cells
// they are carried by Assign.
void TLxMoney::ReadData(TLxReader& r, int)
{
    CurrencySymbol = r.ReadString();
    Decimals = r.ReadInt32();
    DecimalColor = r.ReadInt32();
    Columns = r.ReadInt32();
    ShowHeader = r.ReadByte();
    KilobitColor = r.ReadInt32();
}

void TLxMoney::WriteData(TLxWriter& w) const
{
    w.WriteString(CurrencySymbol);
    w.WriteInt32(Decimals);
    w.WriteInt32(DecimalColor);
    w.WriteInt32(Columns);
    w.WriteByte(ShowHeader);
    w.WriteInt32(KilobitColor);
}

void TLxMoney::Assign(const TLxReportCell& src, bool copyContent, bool insertAtSource, bool styleOnly)
{
    TLxReportCell::Assign(src, copyContent, insertAtSource, styleOnly);
    if (const auto* s = dynamic_cast<const TLxMoney*>(&src)) {
        CurrencySymbol = s->CurrencySymbol; Decimals = s->Decimals; DecimalColor = s->DecimalColor;
        Columns = s->Columns; ShowHeader = s->ShowHeader; KilobitColor = s->KilobitColor;
        GridLineWidth = s->GridLineWidth; GridColor = s->GridColor;
    }
}

void TLxMoney::DrawContent(const TLxRect& rc, QPainter& p)
{
    TLxMoneyObject m;
    m.Text = GetText();
    m.Symbol = CurrencySymbol;
    m.Decimals = Decimals;
    m.DecimalColor = DecimalColor;
    m.Columns = Columns;
    // Only the value 1 selects the header row with unit names; any other value draws digits.
    m.HeaderMode = ShowHeader == 1;
    m.KilobitColor = KilobitColor;
    m.LineWidth = GridLineWidth;
    m.GridColor = GridColor;
    m.Font = LogFont.ToQFont();
    // The save also covers the font, which the drawing methods set on the painter without
    // restoring it.
    p.save();
    p.setPen(LxColor(TextColor));
    m.Draw(p, rc);
    p.restore();
}

void TLxMoneyObject::Draw(QPainter& p, const TLxRect& rc)
{
    if (HeaderMode)
        DrawHeader(&p, rc);
    else if (!Text.trimmed().isEmpty())
        DrawDigits(&p, Text.trimmed(), rc);
    // The lines come last so that they lie over the digits; they are drawn for a blank text too,
    // which leaves an empty ruled row.
    DrawGridLines(p, rc);
}

void TLxMoneyObject::DrawGridLines(QPainter& p, const TLxRect& rc)
{
    const int n = std::max(1, Columns), d = Decimals, lw = std::max(1, LineWidth);
    const int w = rc.Right - rc.Left + 1;
    // n columns share the width left after n - 1 separators, and the indivisible rest becomes a
    // margin at the left. A width of 100 with 3 columns and 1-pixel lines gives columns of 32 and
    // a remainder of 2.
    ColumnWidth = (w - (n - 1) * lw) / n;
    Remainder = w - (n - 1) * lw - ColumnWidth * n;
    p.save();
    for (int i = 1; i <= n - 1; ++i) {
        const int k = n - d - i;
        const qint32 color = k == 0 ? DecimalColor : (k % 3 == 0 ? KilobitColor : GridColor);
        if (color == NoColor)
            continue;
        const int x = rc.Left + Remainder + i * (ColumnWidth + lw) - lw;
        p.fillRect(QRect(x, rc.Top, lw, rc.Bottom - rc.Top + 1), LxColor(color));
    }
    p.restore();
}

// Lays the digits out right-aligned, one per column and without the decimal point, and returns the
// text of each column. A null painter is allowed and gives the layout without drawing.
QStringList TLxMoneyObject::DrawDigits(QPainter* p, const QString& input, const TLxRect& rc)
{
    const int n = std::max(1, Columns), d = std::max(0, Decimals), lw = std::max(1, LineWidth);
    QString text = input.trimmed();
    if (d == 0) {
        double x = 0;
        // the number the text begins with, cut toward zero
        QString lead;
        // Collects a sign, digits and points up to the first other character, so "12.9元" gives 12
        // and "-3.7" gives -3. If nothing parses, the text is used as it is.
        for (QChar c : text) {
            if (c.isDigit() || c == '.' || (lead.isEmpty() && (c == '-' || c == '+')))
                lead += c;
            else
                break;
        }
        if (lxvar::TryStrToFloat(lead, x))
            text = QString::number(qint64(std::trunc(x)));
    }
    const int dot = int(text.indexOf('.'));
    // Surplus decimals are cut, not rounded: with 2 decimals "1.239" becomes "1.23". Missing ones
    // are filled below, so "1.5" becomes "1.50" and the digits line up with the decimal line.
    if (dot >= 0)
        text = text.left(dot + 1 + d);
    if (d > 0) {
        if (dot < 0)
            text += '.' + QString(d, '0');
        else
            while (text.size() - text.indexOf('.') - 1 < d)
                text += '0';
    } else if (text.endsWith('.')) {
        text.chop(1);
    }
    QString chars = text;
    chars.remove('.');
    int m = int(chars.size());
    // The currency symbol takes up a column of its own in front of the digits.
    const int need = Symbol.isEmpty() ? m : m + 1;
    // An amount that doesn't fit is replaced by stars, since dropping digits would show a wrong
    // sum. With 5 columns and 2 decimals, "12345.67" needs 7 and becomes "*****", or the symbol
    // and four stars.
    if (need > n) {
        const int stars = Symbol.isEmpty() ? n - d : n - d - 1;
        chars = QString(std::max(0, stars), '*') + QString(d, '*');
        m = int(chars.size());
    }
    const int w = rc.Right - rc.Left;
    ColumnWidth = (w - (n - 1) * lw) / n;
    Remainder = w - (n - 1) * lw - ColumnWidth * n;
    auto col = [&](int j) { return rc.Left + Remainder + j * (ColumnWidth + lw); };
    QStringList cells;
    for (int j = 0; j < n; ++j)
        cells << QString();
    // The column just before the first digit. Eight columns and the five digits of "123.45" give s
    // = 2, so the symbol goes to column 2 and the digits to 3 through 7. When the digits fill the
    // row, s is -1.
    const int s = n - m - 1;
    const QFontMetrics fm = LxMetrics(Font);
    if (p)
        p->setFont(Font);
    if (!Symbol.isEmpty() && s >= 0) {
        cells[s] = Symbol;
        if (p) {
            const int sx = (ColumnWidth - fm.horizontalAdvance(Symbol)) / 2;
            const int sy = ((rc.Bottom - rc.Top) - fm.height()) / 2 + 1;
            p->save();
            p->setClipRect(QRect(QPoint(col(s) + sx - lw, rc.Top + sy), QPoint(col(s) + ColumnWidth, rc.Bottom - sy)));
            p->drawText(QPoint(col(s) + sx, rc.Top + sy + fm.ascent()), Symbol);
            p->restore();
        }
    }
    // Centred by the width of '0' for every digit, so the offset in the column is the same
    // whichever digit is drawn.
    const int dx = (ColumnWidth - fm.horizontalAdvance(QChar('0'))) / 2;
    const int dy = ((rc.Bottom - rc.Top) - fm.height()) / 2 + 1;
    for (int i = 1; i <= m; ++i) {
        const int j = s + i;
        if (j < 0 || j >= n)
            continue;
        cells[j] = chars[i - 1];
        if (p)
            p->drawText(QPoint(col(j) + dx, rc.Top + dy + fm.ascent()), QString(chars[i - 1]));
    }
    return cells;
}

// Writes the unit name above each column, counted outward from the decimal line. Five columns with
// two decimals read 百, 十, 元, 角, 分. As in DrawDigits, a null painter only returns the texts.
QStringList TLxMoneyObject::DrawHeader(QPainter* p, const TLxRect& rc)
{
    static const char* const integerUnits[15] = {"元", "十", "百", "千", "万", "十", "百", "千", "亿", "十", "百", "千", "万", "兆", "十"};
    static const char* const fractionUnits[5] = {"角", "分", "厘", "毫", "微"};
    const int n = Columns, d = Decimals, lw = std::max(1, LineWidth);
    QStringList cells;
    // Five decimals is the size of fractionUnits, so this check also keeps its index in range.
    // Outside the limits nothing is drawn and the list is empty.
    if (n > 19 || d > 5 || n <= 0 || d < 0)
        return cells;
    const int k = n - d;
    const int w = rc.Right - rc.Left;
    ColumnWidth = (w - (n - 1) * lw) / n;
    Remainder = w - (n - 1) * lw - ColumnWidth * n;
    const QFontMetrics fm = LxMetrics(Font);
    const QString yuan = QStringLiteral("元");
    const int hx = (ColumnWidth - fm.horizontalAdvance(yuan)) / 2;
    const int hy = ((rc.Bottom - rc.Top) - fm.height()) / 2 + 1;
    if (p)
        p->setFont(Font);
    for (int j = 0; j < n; ++j) {
        QString t;
        // Integer columns beyond the fifteen named units get an empty heading.
        if (j < k)
            t = k - 1 - j < 15 ? QString::fromUtf8(integerUnits[k - 1 - j]) : QString();
        else
            t = QString::fromUtf8(fractionUnits[j - k]);
        cells << t;
        if (p && !t.isEmpty())
            p->drawText(QPoint(rc.Left + Remainder + j * (ColumnWidth + lw) + hx, rc.Top + hy + fm.ascent()), t);
    }
    return cells;
}

void TLxSubReport::Assign(const TLxReportCell& src, bool copyContent, bool insertAtSource, bool styleOnly)
{
    TLxReportCell::Assign(src, copyContent, insertAtSource, styleOnly);
    if (const auto* s = dynamic_cast<const TLxSubReport*>(&src))
        SubReportName = s->SubReportName;
}

void TLxOLE::ReadData(TLxReader& r, int)
{
    HasObject = r.ReadByte() != 0;
    Storage.clear();
    // No further fields follow a cleared flag; reading on would consume the next cell's data.
    if (!HasObject)
        return;
    SizeMode = r.ReadByte();
    PrintType = r.ReadByte();
    const qint64 at = r.Pos();
    // The same constant WriteData puts here. A mismatch means the stream isn't positioned on an
    // object block, and it is reported at the position of the constant.
    if (r.ReadInt32() != 0x434F4442)
        throw ELxStreamError(QStringLiteral("Invalid stream format"), at);
    DrawAspect = r.ReadInt32();
    const qint64 nAt = r.Pos();
    const qint32 n = r.ReadInt32();
    if (n < 0 || n > r.Left())
        throw ELxStreamError(QStringLiteral("OLE对象数据长度错误: %1").arg(n), nAt);
    Storage = r.ReadBytes(n);
}

void TLxOLE::WriteData(TLxWriter& w) const
{
    w.WriteByte(HasObject ? 1 : 0);
    // The flag alone is the whole record of an empty object, matching the early return in
    // ReadData.
    if (!HasObject)
        return;
    w.WriteByte(SizeMode);
    w.WriteByte(PrintType);
    w.WriteInt32(0x434F4442);
    w.WriteInt32(DrawAspect);
    w.WriteInt32(qint32(Storage.size()));
    w.WriteBytes(Storage);
}

void TLxOLE::Assign(const TLxReportCell& src, bool copyContent, bool insertAtSource, bool styleOnly)
{
    TLxReportCell::Assign(src, copyContent, insertAtSource, styleOnly);
    if (const auto* s = dynamic_cast<const TLxOLE*>(&src)) {
        HasObject = s->HasObject; SizeMode = s->SizeMode; PrintType = s->PrintType; DrawAspect = s->DrawAspect;
        Storage = s->Storage;
    }
}

// ---------------------------------------------------------------------------------------------

void LxRegisterCellKinds()
{
    // Class names are plain Latin text, while captions and explanations hold Chinese and are
    // decoded as UTF-8. Each factory creates a new cell on every call.
    auto reg = [](const char* cls, const char* caption, std::function<TLxReportCell*()> make,
                  QStringList formats = {}, const char* expla = "") {
        LxRegisterCellKind({QString::fromLatin1(cls), QString::fromUtf8(caption), QString::fromUtf8(expla),
                            formats, std::move(make)});
    };
    reg("TLxReportCell", "常规", [] { return new TLxReportCell; });
    // A format entry has the pattern before the '|' and a sample of its output after it.
    reg("TLxNumeric", "数值", [] { return new TLxNumeric; },
        {QStringLiteral("0.00|12.10/总是固定两位小数点，有利于对齐。"), QStringLiteral(",0.00|-1,233.03/自动分节"),
         QStringLiteral(",0.000|23.320"), QStringLiteral("#.##|23.2"),
         QStringLiteral(",#.##|23/自动分节，最多保留2位小数"), QStringLiteral(",0.##|0.32/至少保留一个整数位")});
    reg("TLxDateTime", "日期/时间", [] { return new TLxDateTime; },
        {QStringLiteral("YYYY-MM-DD|2003-07-18/只显示日期部分(标准格式)。"),
         QStringLiteral("YYYY-MM-DD HH:MM:SS|2003-07-18 12:01:00 /日期时间完全格式"),
         QStringLiteral("YY-M-D HH:MM|03-7-18 12:01/日期时间简单格式"), QStringLiteral("YYYY/MM/DD| 2003/07/19")});
    reg("TLxRichText", "Rich文本", [] { return new TLxRichText; });
    reg("TLxPicture", "图像", [] { return new TLxPicture; });
    reg("TLxBarC", "条形码", [] { return new TLxBarC; });
    reg("TLxChart", "图表对象", [] { return new TLxChart; });
    reg("TLxMoney", "中式帐薄", [] { return new TLxMoney; });
    reg("TLxSubReport", "子报表", [] { return new TLxSubReport; });
    reg("TLxOLE", "OLE对象", [] { return new TLxOLE; }, {}, "在这个单元格插入一个OLE对象");
}

// Expands a sub-report while the report is being prepared: the named report is found in the source
// template, prepared with this report's data, and its lines are inserted in front of the row that
// holds this cell.
void TLxSubReport::Calculate()
{
    TLxReport* rep = Report();
    if (!rep || !(rep->ModeFlags & TLxReport::mfPreparing) || !rep->SourceTemplate)
        return;
    TLxReport* tmpl = rep->SourceTemplate;
    const QString style = QString::fromLatin1(tmpl->Style()->ClassName());
    // Sub-reports are expanded under these two styles only; under any other the cell stays an
    // ordinary one.
    if (style != QLatin1String("TLxStylerList") && style != QLatin1String("TLxStyleLabel"))
        return;
    TLxReport* sub = tmpl->FindSubReport(SubReportName);
    // A row already marked Replaced has been expanded, so a second sub-report cell in the same row
    // adds nothing.
    if (!sub || Line->Replaced)
        return;
    // Must come before Prepare, so that the sub-report calculates with the data sets and variables
    // of this report.
    sub->ShareLists(rep->DataSets(), rep->Variants());
    sub->Prepare();
    int at = rep->IndexOfLine(Line);
    for (int i = 0; i < sub->PageCount(); ++i) {
        TLxReport scratch;
        sub->LoadPage(i, scratch);
        // The lines are taken out of scratch before it goes out of scope at the end of the round,
        // then handed on to the report.
        std::vector<TLxReportLine*> lines = scratch.TakeLines(0, int(scratch.Lines.size()) - 1);
        const int n = int(lines.size());
        rep->InsertLines(at, std::move(lines));
        // Moving the insertion point keeps the pages in order. From row 7, pages of 10 and 5 lines
        // go in at 7 and 17, and the row of this cell ends up at 22.
        at += n;
    }
    // The lines now belong to the report, so the prepared pages of the sub-report are no longer
    // needed.
    sub->ClearPages();
    Line->Replaced = true;   // the document removes this row when its calculation ends
}

// Only ELxBarcodeError becomes a message in the cell; any other exception goes on to the caller.
void TLxBarC::DrawContent(const TLxRect& rc, QPainter& p)
{
    try {
        LxDrawBarcode(*this, rc, p);
    } catch (const ELxBarcodeError& e) {
        // a text the symbology cannot carry: the reason in the cell instead of wrong bars
        p.save();
        p.setPen(Qt::red);
        p.setFont(LogFont.ToQFont());
        p.drawText(QRect(rc.Left, rc.Top, rc.Right - rc.Left, rc.Bottom - rc.Top), Qt::TextWordWrap, e.Text);
        p.restore();
    }
}
