/*
 * Paints amounts the way a ledger does, one digit to a cell, and holds the number helpers this
 * needs. A text goes through TextToFloatDef, is formatted and loses its point in CellDigits, and
 * DrawCell then places the characters from the right edge in steps of m_chnWidth. DrawHeader lays
 * out the place names from the right edge with the same step, so the two line up when their
 * rectangles share that edge. MeasureCells derives the step and the header height from the two
 * fonts, so it has to run after a font changes and before anything is painted.
 */
#include "uExCurrency.h"

#include "uMathPublic.h"
#include "Rounding.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <cmath>

double TextToFloatDef(const QString& Text, double Default)
{
    // A short plain number is read directly: the general conversion costs as much as painting
    // the cell. Anything else goes the general way, which decides.
    double plain = 0;
    if (ReadPlainNumber(QStringView(Text).trimmed(), &plain))
        return plain;
    bool ok = false;
    const double v = Text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return Default;
    return v;
}

// (true, 2) gives "0.00" and (false, 4) gives "0.####"; a negative count is taken as zero.
QString MakeFloatMask(bool ZeroPad, int Decimals)
{
    return QStringLiteral("0.") + QString(qMax(0, Decimals), ZeroPad ? u'0' : u'#');
}

namespace {
QFont cjkFont(const QStringList& families, int pixels)
{
    QFont f;
    f.setFamilies(families);
    f.setPixelSize(pixels);
    return f;
}
} // namespace

TMoneyStyle::TMoneyStyle()
    : m_currencyFont(cjkFont({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                              QStringLiteral("Noto Sans CJK SC")}, 12))
    , m_headFont(cjkFont({QStringLiteral("黑体"), QStringLiteral("SimHei"), QStringLiteral("Noto Sans CJK SC")}, 16))
{
    // Every grid starts with these two fonts, and measuring the place names' ink is a good part
    // of making a grid: they are measured once, for the first grid.
    static struct
    {
        // Stays false until the first constructor has measured. The cache holds what MeasureCells
        // sets for the two default fonts, so a measure added there must be stored and copied back
        // here too.
        bool Done = false;
        int EngWidth, EngHeight, ChnWidth, ChnHeight, PlacePixels, PlaceStretch;
    } first;
    if (first.Done) {
        m_engWidth = first.EngWidth;
        m_engHeight = first.EngHeight;
        m_chnWidth = first.ChnWidth;
        m_chnHeight = first.ChnHeight;
        m_placePixels = first.PlacePixels;
        m_placeStretch = first.PlaceStretch;
        return;
    }
    MeasureCells();
    first = {true, m_engWidth, m_engHeight, m_chnWidth, m_chnHeight, m_placePixels, m_placeStretch};
}

void TMoneyStyle::Changed()
{
    if (OnChange)
        OnChange();
}

// An equal value returns before Changed(), so setting a property to what it already is asks for no
// repaint.
#define MONEY_SETTER(Name, member, Type)                                                                               \
    void TMoneyStyle::Set##Name(Type Value)                                                                            \
    {                                                                                                                  \
        if (member == Value)                                                                                           \
            return;                                                                                                    \
        member = Value;                                                                                                \
        Changed();                                                                                                     \
    }
MONEY_SETTER(CurrencySymbol, m_symbol, const QString&)
MONEY_SETTER(CompartColor, m_compart, const QColor&)
MONEY_SETTER(KilobitColor, m_kilobit, const QColor&)
MONEY_SETTER(RadixColor, m_radix, const QColor&)
MONEY_SETTER(MinusColor, m_minus, const QColor&)
MONEY_SETTER(ShowMinus, m_showMinus, bool)
MONEY_SETTER(ShowZero, m_showZero, bool)
MONEY_SETTER(Layout, m_layout, TTextLayout)
MONEY_SETTER(HeaderColor, m_headerColor, const QColor&)
MONEY_SETTER(ShowHeader, m_showHeader, bool)
MONEY_SETTER(DrawCurrency, m_drawCurrency, bool)
#undef MONEY_SETTER

void TMoneyStyle::SetDigits(int Value)
{
    if (Value < 1 || Value > 4 || Value == m_digits)
        return;
    m_digits = Value;
    Changed();
}

void TMoneyStyle::SetCurrencyFont(const QFont& Font)
{
    m_currencyFont = Font;
    // Bold, italic and underline are dropped whatever the caller passes. The cells are measured
    // before Changed(), so the hook already sees the new widths.
    m_currencyFont.setBold(false);
    m_currencyFont.setItalic(false);
    m_currencyFont.setUnderline(false);
    MeasureCells();
    Changed();
}

void TMoneyStyle::SetHeadFont(const QFont& Font)
{
    m_headFont = Font;
    MeasureCells();
    Changed();
}

void TMoneyStyle::Assign(const TMoneyStyle& Source)
{
    m_currencyFont = Source.m_currencyFont;
    m_headFont = Source.m_headFont;
    m_symbol = Source.m_symbol;
    m_compart = Source.m_compart;
    m_kilobit = Source.m_kilobit;
    m_radix = Source.m_radix;
    m_showMinus = Source.m_showMinus;
    m_minus = Source.m_minus;
    m_layout = Source.m_layout;
    m_showHeader = Source.m_showHeader;
    m_drawCurrency = Source.m_drawCurrency;
    // The measures follow from the two copied fonts and are computed again rather than copied.
    // OnChange is not assigned, so the hook fired next is the target's own.
    MeasureCells();
    Changed();
}

QFont TMoneyStyle::placeFont() const
{
    // As tall as the header font's "分", narrowed so that one place name fills one digit cell.
    QFont f = m_headFont;
    f.setPixelSize(qMax(1, m_placePixels));
    f.setStretch(qBound(1, m_placeStretch, 4000));
    return f;
}

void TMoneyStyle::MeasureCells()
{
    const QFontMetrics em(m_currencyFont);
    m_engWidth = em.horizontalAdvance(u'0');
    m_engHeight = em.height();
    // The place names are as large as the header font's characters (its pixel size, not its
    // line height: a CJK font's line carries a lot of leading above and below the glyphs).
    const int h = qMax(1, QFontInfo(m_headFont).pixelSize());
    // The cell is about one and a half digits wide: a digit of 6 pixels gives avg = 9 / 2 = 4 and
    // a cell of 8.
    const int avg = (m_engWidth + m_engWidth / 2) / 2;
    m_chnWidth = qMax(4, 2 * avg);
    QFont f = m_headFont;
    f.setPixelSize(h);
    const int natural = QFontMetrics(f).horizontalAdvance(QStringLiteral("分"));
    m_placePixels = h;
    // Aims a pixel below the cell width: a natural width of 16 in a cell of 8 gives 100 * 7 / 16 =
    // 43 percent. A glyph that already fits is not widened. Both place fields must be set before
    // placeInk(), which builds its font from them.
    m_placeStretch = natural > 0 ? qMin(100, 100 * (m_chnWidth - 1) / natural) : 100;
    // The strip: the top line, a pixel of air, the place names' ink and a pixel below, so the
    // column caption above it keeps the rest of the header cell.
    m_chnHeight = placeInk().height() + 3;
}

QRect TMoneyStyle::placeInk() const
{
    return QFontMetrics(placeFont()).tightBoundingRect(QStringLiteral("千百十万亿元角分毫厘"));
}

QString TMoneyStyle::HeaderCaption() const
{
    const int digits = (m_digits < 1 || m_digits > 4) ? 2 : m_digits;
    QString text;
    for (int i = 0; i < 4; ++i)
        text += QStringLiteral("千百十万千百十亿");
    // Forty whole-number places come before the decimals. DrawHeader reads the text backwards from
    // its end, so places that find no room in a narrow column are simply not reached.
    text += QStringLiteral("千百十万千百十元");
    const QString decimals = QStringLiteral("角分毫厘");
    text += decimals.left(digits);
    return text;
}

QString TMoneyStyle::CellDigits(const QString& Text) const
{
    const int digits = (m_digits < 1 || m_digits > 4) ? 2 : m_digits;
    // Counted in ten-thousandths, so sign and zero are decided on an integer. With two digits
    // "-12.5" becomes -125000, is formatted as 12.50, gets its minus and ends as "-1250". A text
    // that rounds to zero here, such as "0.00001", gives an empty string unless m_showZero is set.
    const qint64 v = qint64(std::llround(TextToFloatDef(Text, 0) * 10000.0));
    QString s = FormatFloat(MakeFloatMask(true, digits), double(v < 0 ? -v : v) / 10000.0);
    if (v == 0 && !m_showZero)
        s.clear();
    else if (v < 0 && m_showMinus)
        s.prepend(u'-');
    s.remove(u'.');
    return s;
}

void TMoneyStyle::drawSeparators(QPainter& Canvas, const QRect& Rect, bool cellEdge)
{
    const int cw = qMax(1, m_chnWidth);
    const int right = Rect.left() + Rect.width(); // the pixel after the rectangle
    int i = 0;
    for (int x = right - 1; x > Rect.left(); x -= cw, ++i) {
        if (x - Rect.left() < cw / 2)
            continue;
        QColor c;
        if (cellEdge && i == 0)
            c = QColor(0x80, 0x00, 0x80);
        else if (i == m_digits)
            c = m_radix;
        else if ((i - m_digits) % 3 != 0)
            c = m_compart;
        else
            c = m_kilobit;
        Canvas.setPen(c);
        // In the header the line starts a pixel lower and spares the top line that DrawHeader has
        // just drawn.
        Canvas.drawLine(x, Rect.top() + (cellEdge ? 0 : 1), x, Rect.bottom());
    }
}

void TMoneyStyle::DrawHeader(QPainter& Canvas, const QRect& Rect)
{
    if (!m_showHeader)
        return;
    if (m_digits < 1 || m_digits > 4)
        m_digits = 2;
    Canvas.save();
    Canvas.fillRect(Rect, m_headerColor);
    Canvas.setFont(placeFont());
    Canvas.setPen(Qt::black);
    const QString caption = HeaderCaption();
    const int cw = qMax(1, m_chnWidth);
    const int right = Rect.left() + Rect.width();
    // Each place name centred over its digit cell, its ink standing on the strip's bottom pixel.
    const QFontMetrics fm(Canvas.font());
    // placeInk() is relative to the baseline, so subtracting its bottom fixes where the ink ends,
    // whatever descent the font has.
    const int baseline = Rect.bottom() - 1 - (placeInk().bottom());
    for (int i = 1; i <= caption.size(); ++i) {
        const int x = right - i * cw;
        if (x < Rect.left())
            break;
        const QChar ch = caption.at(caption.size() - i);
        Canvas.drawText(QPoint(x + (cw - fm.horizontalAdvance(ch)) / 2, baseline), QString(ch));
    }
    Canvas.drawLine(Rect.left(), Rect.top(), Rect.right(), Rect.top());
    drawSeparators(Canvas, Rect, false);
    Canvas.restore();
}

void TMoneyStyle::DrawCell(QPainter& Canvas, const QString& Text, bool Selected, const QRect& Rect)
{
    if (m_digits < 1 || m_digits > 4)
        m_digits = 2;
    Canvas.save();
    // The painter's brush is the background and its pen the normal text colour, so the caller must
    // set both before the call.
    Canvas.fillRect(Rect, Canvas.brush());
    const QString s = CellDigits(Text);
    const bool negative = TextToFloatDef(Text, 0) < 0;
    if (!s.isEmpty()) {
        Canvas.setFont(m_currencyFont);
        QColor color = Canvas.pen().color();
        if (negative)
            color = m_minus;
        // Selection comes last and outranks the minus colour.
        if (Selected)
            color = QColor(Qt::white);
        Canvas.setPen(color);
        const QFontMetrics fm(m_currencyFont);
        const int cx = fm.horizontalAdvance(u'0');
        const int cw = m_chnWidth;
        const int right = Rect.left() + Rect.width();
        Canvas.setClipRect(Rect);
        const QRect line(Rect.left(), Rect.top(), Rect.width(), Rect.height());
        if (!m_symbol.isEmpty()) {
            // One cell to the left of the leading character, which may be the minus sign.
            const int x = int(std::lround(right - (s.size() + 1) * cw + (cw - cx - 4) / 2.0));
            Canvas.drawText(QRect(x, line.top(), cw + 4, line.height()), Qt::AlignLeft | Qt::AlignVCenter, m_symbol);
        }
        for (int i = 1; i <= s.size(); ++i) {
            // Character i from the right is centred in its cell: with right = 100, cw = 8 and cx =
            // 6 the last digit starts at 100 - 8 + 1 + 1 = 94. Characters that would start left of
            // the rectangle are skipped.
            const int x = int(std::lround(right - i * cw + (cw - cx) / 2.0)) + 1;
            if (x < Rect.left())
                continue;
            Canvas.drawText(QRect(x, line.top(), cx + 2, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                            s.at(s.size() - i));
        }
        // The separators are drawn without this clip; restore() then brings back the one the
        // caller had.
        Canvas.setClipping(false);
    }
    drawSeparators(Canvas, Rect, true);
    Canvas.restore();
}
