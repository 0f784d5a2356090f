#include "LxBarcode.h"
#include "LxCells.h"
#include <QPainter>
#include <QPainterPath>
#include <cstring>
#include <cmath>

namespace {

const char* const kCode39Chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
const char* const kCode39[44] = {
    "nnnwwnwnn", "wnnwnnnnw", "nnwwnnnnw", "wnwwnnnnn", "nnnwwnnnw", "wnnwwnnnn", "nnwwwnnnn", "nnnwnnwnw",
    "wnnwnnwnn", "nnwwnnwnn", "wnnnnwnnw", "nnwnnwnnw", "wnwnnwnnn", "nnnnwwnnw", "wnnnwwnnn", "nnwnwwnnn",
    "nnnnnwwnw", "wnnnnwwnn", "nnwnnwwnn", "nnnnwwwnn", "wnnnnnnww", "nnwnnnnww", "wnwnnnnwn", "nnnnwnnww",
    "wnnnwnnwn", "nnwnwnnwn", "nnnnnnwww", "wnnnnnwwn", "nnwnnnwwn", "nnnnwnwwn", "wwnnnnnnw", "nwwnnnnnw",
    "wwwnnnnnn", "nwnnwnnnw", "wwnnwnnnn", "nwwnwnnnn", "nwnnnnwnw", "wwnnnnwnn", "nwwnnnwnn", "nwnwnwnnn",
    "nwnwnnnwn", "nwnnnwnwn", "nnnwnwnwn", "nwnnwnwnn"};

const char* const kCode128[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

const char* const kEanL[10] = {"3211", "2221", "2122", "1411", "1132", "1231", "1114", "1312", "1213", "3112"};
const char* const kEanG[10] = {"1123", "1222", "2212", "1141", "2311", "1321", "4111", "2131", "3121", "2113"};
const char* const kEanParity[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG", "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
const char* const k2of5[10] = {"nnwwn", "wnnnw", "nwnnw", "wwnnn", "nnwnw", "wnwnn", "nwwnn", "nnnww", "wnnwn", "nwnwn"};

// Module widths "1".."4" -> element codes, starting with a bar or a space.
QString widths(const char* w, bool barFirst)
{
    QString out;
    bool bar = barFirst;
    for (const char* p = w; *p; ++p) {
        out += QChar((bar ? '5' : '0') + (*p - '1'));
        bar = !bar;
    }
    return out;
}

QString wideNarrow(const char* w, bool barFirst)
{
    QString out;
    bool bar = barFirst;
    for (const char* p = w; *p; ++p) {
        out += QChar((bar ? '5' : '0') + (*p == 'w' ? 1 : 0));
        bar = !bar;
    }
    return out;
}

} // namespace

QStringList TLxBarcode::TypeNames()
{
    return {"2_5_interleaved", "2_5_industrial", "2_5_matrix", "Code39", "Code39 Extended", "Code128A", "Code128B",
            "Code128C", "Code93", "Code93 Extended", "MSI", "PostNet", "Codebar", "EAN8", "EAN13", "UPC_A", "UPC_E0",
            "UPC_E1", "UPC Supp2", "UPC Supp5", "EAN128A", "EAN128B", "EAN128C"};
}

bool TLxBarcode::NumericOnly(quint8 t)
{
    switch (t) {
    case bcCode_2_5_interleaved: case bcCode_2_5_industrial: case bcCode_2_5_matrix: case bcCodeMSI:
    case bcCodePostNet: case bcCodeEAN8: case bcCodeEAN13: case bcCodeUPC_A: case bcCodeUPC_E0: case bcCodeUPC_E1:
    case bcCodeUPC_Supp2: case bcCodeUPC_Supp5: case bcCodeEAN128C:
        return true;
    default:
        return false;
    }
}

QString TLxBarcode::AddCheckDigit(const QString& digits)
{
    int sum = 0;
    for (int i = int(digits.size()) - 1, w = 3; i >= 0; --i, w = 4 - w)
        sum += digits[i].digitValue() * w;
    const int c = (10 - sum % 10) % 10;
    return digits + QChar('0' + c);
}

QString TLxBarcode::code39(const QString& text)
{
    QString out;
    int sum = 0;
    auto put = [&](int idx) {
        out += wideNarrow(kCode39[idx], true);
        out += '0';   // a narrow space after each character
    };
    put(43);
    for (QChar c : text) {
        const char* at = c.unicode() < 128 ? std::strchr(kCode39Chars, char(c.unicode())) : nullptr;
        if (!at || *at == '*' || c.unicode() == 0)
            throw ELxBarcodeError(QStringLiteral("Code39 不能编码字符 \"%1\"").arg(c));
        const int idx = int(at - kCode39Chars);
        sum += idx;
        put(idx);
    }
    if (Checksum)
        put(sum % 43);
    put(43);
    out.chop(1);
    return out;
}

QString TLxBarcode::code128(const QString& input)
{
    const bool gs1 = Typ >= bcCodeEAN128A;
    const int subset = Typ == bcCode128A || Typ == bcCodeEAN128A ? 0 : Typ == bcCode128B || Typ == bcCodeEAN128B ? 1 : 2;
    QString text = input;
    static const QString fnc1 = QStringLiteral("&FNC1;");
    if (gs1 && Checksum) {
        QString plain = text;
        plain.remove(fnc1);
        bool digits = !plain.isEmpty();
        for (QChar c : plain)
            digits &= c.isDigit();
        if (digits)
            text = Text = text + AddCheckDigit(plain).right(1);
    }
    std::vector<int> values;
    values.push_back(103 + subset);
    if (gs1)
        values.push_back(102);
    if (subset == 2) {
        QString digits = text;
        digits.remove(fnc1);
        if (digits.size() % 2) {
            Text = QChar('0') + Text;
            text = QChar('0') + text;
        }
        for (int i = 0; i < text.size();) {
            if (text.mid(i, fnc1.size()) == fnc1) {
                values.push_back(102);
                i += int(fnc1.size());
                continue;
            }
            const QString pair = text.mid(i, 2);
            if (pair.size() != 2 || !pair[0].isDigit() || !pair[1].isDigit())
                throw ELxBarcodeError(QStringLiteral("Code128C 只能编码成对的数字"));
            values.push_back(pair.toInt());
            i += 2;
        }
    } else {
        for (int i = 0; i < text.size();) {
            if (text.mid(i, fnc1.size()) == fnc1) {
                values.push_back(102);
                i += int(fnc1.size());
                continue;
            }
            const ushort u = text[i].unicode();
            int v = -1;
            if (subset == 0 && u < 96)
                v = u >= 32 ? u - 32 : u + 64;
            else if (subset == 1 && u >= 32 && u < 128)
                v = u - 32;
            if (v < 0)
                throw ELxBarcodeError(QStringLiteral("Code128%1 不能编码字符 \"%2\"").arg(QChar('A' + subset)).arg(text[i]));
            values.push_back(v);
            ++i;
        }
    }
    int sum = values[0];
    for (size_t i = 1; i < values.size(); ++i)
        sum += values[i] * int(i);
    values.push_back(sum % 103);
    values.push_back(106);
    QString out;
    for (int v : values)
        out += widths(kCode128[v], true);
    return out;
}

QString TLxBarcode::ean(int n)
{
    const QString t = Text;
    auto pad = [](const QString& s, int k) { return s.size() >= k ? s : QString(k - s.size(), '0') + s; };
    if (n == 8) {
        if (t.size() == 8)
            Text = t;   // eight digits are drawn as given, their last one being their check digit
        else
            Text = Checksum ? AddCheckDigit(pad(t, 7).right(7)) : pad(t, 8);
        if (Text.size() != 8)
            throw ELxBarcodeError(QStringLiteral("Invalid Text len (EAN8)"));
    } else if (n == 13) {
        if (t.size() != 13) {
            Text = pad(t, 13);
            if (Checksum)
                Text = AddCheckDigit(Text.mid(1, 12));
        }
        if (Text.size() != 13)
            throw ELxBarcodeError(QStringLiteral("Invalid Text len (EAN13)"));
    } else {   // UPC-A
        Text = pad(t, 12);
        if (Checksum)
            Text = AddCheckDigit(Text.left(11));
        if (Text.size() != 12)
            throw ELxBarcodeError(QStringLiteral("Invalid Text len (UPC_A)"));
    }
    const QString d = n == 12 ? QChar('0') + Text.left(12) : Text;
    QString out = QStringLiteral("505");
    const int half = n == 8 ? 4 : 6;
    const int first = n == 8 ? 0 : 1;
    const char* parity = n == 8 ? "LLLL" : kEanParity[d[0].digitValue()];
    for (int i = 0; i < half; ++i) {
        const int v = d[first + i].digitValue();
        out += widths(parity[i] == 'G' ? kEanG[v] : kEanL[v], false);
    }
    out += QStringLiteral("05050");
    for (int i = 0; i < half; ++i)
        out += widths(kEanL[d[first + half + i].digitValue()], true);
    out += QStringLiteral("505");
    return out;
}

QString TLxBarcode::i2of5()
{
    if (Checksum && Text.size() % 2 == 1)
        Text = AddCheckDigit(Text);
    if (Text.size() % 2 == 1)
        Text = QChar('0') + Text;   // pairs only: a leading 0 keeps every digit in the bars
    QString out = QStringLiteral("5050");
    for (int i = 0; i + 1 < Text.size(); i += 2) {
        const char* a = k2of5[Text[i].digitValue()];
        const char* b = k2of5[Text[i + 1].digitValue()];
        for (int k = 0; k < 5; ++k) {
            out += QChar('5' + (a[k] == 'w'));
            out += QChar('0' + (b[k] == 'w'));
        }
    }
    out += QStringLiteral("605");
    return out;
}

QString TLxBarcode::GetPattern()
{
    if (Typ == bcCode_2_5_matrix)
        Ratio = std::clamp(Ratio, 2.25, 3.0);
    else if (!(Typ == bcCode128A || Typ == bcCode128B || Typ == bcCode128C || Typ == bcCode93 ||
               Typ == bcCode93Extended || Typ == bcCodeMSI || Typ == bcCodePostNet || Typ >= bcCodeEAN128A))
        Ratio = std::clamp(Ratio, 2.0, 3.0);
    m[0] = Modul;
    m[1] = int(std::lround(Modul * Ratio));
    m[2] = m[1] * 3 / 2;
    m[3] = 2 * m[1];
    if (Typ > bcCodeEAN128C)
        throw ELxBarcodeError(QStringLiteral("TLxBarcode: wrong BarcodeType"));
    if (NumericOnly(Typ)) {
        Text = Text.trimmed();
        QString check = Text;
        if (Typ == bcCodeEAN128C)
            check.remove(QStringLiteral("&FNC1;"));
        for (QChar c : check)
            if (!(c >= '0' && c <= '9'))
                throw ELxBarcodeError(QStringLiteral("Barcode must be numeric"));
    }
    // Element widths here are counted in modules of one unit (Ratio 2 gives 1..4 modules).
    switch (Typ) {
    case bcCode_2_5_interleaved: return i2of5();
    case bcCode39: Text = Text.toUpper(); return code39(Text);
    case bcCode128A: case bcCode128B: case bcCode128C:
    case bcCodeEAN128A: case bcCodeEAN128B: case bcCodeEAN128C: return code128(Text);
    case bcCodeEAN8: return ean(8);
    case bcCodeEAN13: return ean(13);
    case bcCodeUPC_A: return ean(12);
    default:
        throw ELxBarcodeError(QStringLiteral("条形码类型%1在这个版本中不能绘制").arg(TypeNames().value(Typ)));
    }
}

static int elementWidth(QChar c, const int m[4])
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '3') return m[u - '0'];
    if (u >= '5' && u <= '8') return m[u - '5'];
    if (u >= 'A' && u <= 'D') return m[u - 'A'];
    throw ELxBarcodeError(QStringLiteral("TLxBarcode: internal Error"));
}

int TLxBarcode::Width()
{
    const QString pattern = GetPattern();
    int w = 0;
    // Symbologies counted in modules use 1..4 modules for codes 0..3 whatever the ratio.
    const bool modules = Typ >= bcCode128A && Typ <= bcCode128C ? true : (Typ == bcCodeEAN8 || Typ == bcCodeEAN13 ||
                                                                          Typ == bcCodeUPC_A || Typ >= bcCodeEAN128A);
    const int mm[4] = {Modul, 2 * Modul, 3 * Modul, 4 * Modul};
    for (QChar c : pattern)
        w += elementWidth(c, modules ? mm : m);
    return w;
}

QString TLxBarcode::ShownText() const
{
    QString t = Text;
    t.remove(QStringLiteral("&FNC1;"));
    return t;
}

void TLxBarcode::DrawBarcode(QPainter& p, const QRectF& rect, bool showText)
{
    const QString pattern = GetPattern();
    const bool modules = (Typ >= bcCode128A && Typ <= bcCode128C) || Typ == bcCodeEAN8 || Typ == bcCodeEAN13 ||
                         Typ == bcCodeUPC_A || Typ >= bcCodeEAN128A;
    const int mm[4] = {Modul, 2 * Modul, 3 * Modul, 4 * Modul};
    const int* widthsOf = modules ? mm : m;
    int W = 0;
    for (QChar c : pattern)
        W += elementWidth(c, widthsOf);
    if (W <= 0)
        return;
    const int angle = int(std::lround(Angle)) % 360;
    const bool horizontal = angle == 0 || angle == 180;
    const double scale = (horizontal ? rect.width() : rect.height()) / W;
    if (scale <= 0)
        return;
    Height = int(std::lround((horizontal ? rect.height() : rect.width()) / scale));
    const QFontMetrics fm(Font);
    const int T = 2 + fm.height();
    const bool ean = Typ == bcCodeEAN8 || Typ == bcCodeEAN13 || Typ == bcCodeUPC_A;
    const int barH = showText ? Height - (ean ? T / 2 : T + 2) : Height;
    p.save();
    p.translate(rect.center());
    p.rotate(-angle);   // counter-clockwise as the angle counts
    p.scale(scale, scale);
    p.translate(-W / 2.0, -Height / 2.0);
    p.fillRect(QRectF(0, 0, W, Height), Color);
    int x = 0;
    for (QChar c : pattern) {
        const int w = elementWidth(c, widthsOf);
        const ushort u = c.unicode();
        if (u >= '5' && u <= '8')
            p.fillRect(QRectF(x, 0, w, barH), ColorBar);
        else if (u >= 'A' && u <= 'D')
            p.fillRect(QRectF(x, barH - barH * 2 / 5, w, barH * 2 / 5), ColorBar);
        x += w;
    }
    if (showText) {
        p.setFont(Font);
        p.setPen(ColorBar);
        const QString shown = ShownText();
        const int y = Height - T + fm.ascent();
        auto piece = [&](const QString& s, int x1, int x2) {
            p.fillRect(QRectF(x1, barH, x2 - x1, Height - barH), Color);
            p.drawText(QPointF(x1 + (x2 - x1 - fm.horizontalAdvance(s)) / 2.0, y), s);
        };
        if (Typ == bcCodeEAN13 && shown.size() == 13) {
            piece(shown.mid(1, 6), 3, 44);
            piece(shown.mid(7, 6), 49, W - 4);
            p.drawText(QPointF(-fm.horizontalAdvance(shown.left(1)) - 1, y), shown.left(1));
        } else if (Typ == bcCodeEAN8 && shown.size() == 8) {
            piece(shown.left(4), 3, 30);
            piece(shown.mid(4, 4), 35, W - 4);
        } else {
            p.fillRect(QRectF(0, barH, W, Height - barH), Color);
            p.drawText(QPointF((W - fm.horizontalAdvance(shown)) / 2.0, y), shown);
        }
    }
    p.restore();
}

void LxDrawBarcode(TLxBarC& cell, const TLxRect& rc, QPainter& p)
{
    if (cell.Text.isEmpty())
        return;
    const QString text = lxvar::ToText(cell.GetValue());
    if (text.isEmpty())
        return;
    TLxBarcode bc;
    bc.Typ = cell.BarcodeType;
    bc.Text = text;
    bc.Checksum = cell.CheckSum;
    bc.Angle = cell.Angle;
    bc.ColorBar = LxColor(cell.TextColor);
    const int w = bc.Width();
    const int angle = int(std::lround(cell.Angle)) % 360;
    QRectF r(rc.Left, rc.Top, rc.Right - rc.Left, rc.Bottom - rc.Top);
    p.fillRect(r, Qt::white);
    if (cell.LockWidth) {
        if (angle != 0 && angle != 180)
            r.setHeight(w);
        else
            r.setWidth(w);
    }
    bc.DrawBarcode(p, r, cell.ShowText);
}
