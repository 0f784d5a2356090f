#pragma once
// Number helpers of the money-aware controls and the ledger look of money columns
// (`TMoneyStyle`): an amount painted one digit per cell under 元角分 place names.
#include <QColor>
#include <QFont>
#include <QObject>
#include <QRect>
#include <QString>
#include <functional>

class QPainter;
class QRect;

// The whole text as a float (optional sign and exponent, '.' as decimal point); Default when it is none.
double TextToFloatDef(const QString& Text, double Default);

// "0." followed by Decimals characters, '0' each when ZeroPad, else '#'.
QString MakeFloatMask(bool ZeroPad, int Decimals);

enum TTextLayout { tlTop, tlCenter, tlBottom };

// The typed value of a money-aware edit.
enum TEditType { etString, etInteger, etFloat, etTime, etDate };

class TMoneyStyle
{
public:
    TMoneyStyle();

    // Fired with every change; the owning grid hooks it to repaint.
    std::function<void()> OnChange;

    const QFont& CurrencyFont() const { return m_currencyFont; }
    void SetCurrencyFont(const QFont& Font);
    const QFont& HeadFont() const { return m_headFont; }
    void SetHeadFont(const QFont& Font);
    QString CurrencySymbol() const { return m_symbol; }
    void SetCurrencySymbol(const QString& Value);
    QColor CompartColor() const { return m_compart; }
    void SetCompartColor(const QColor& Value);
    QColor KilobitColor() const { return m_kilobit; }
    void SetKilobitColor(const QColor& Value);
    QColor RadixColor() const { return m_radix; }
    void SetRadixColor(const QColor& Value);
    QColor MinusColor() const { return m_minus; }
    void SetMinusColor(const QColor& Value);
    bool ShowMinus() const { return m_showMinus; }
    void SetShowMinus(bool Value);
    bool ShowZero() const { return m_showZero; }
    void SetShowZero(bool Value);
    TTextLayout Layout() const { return m_layout; }
    void SetLayout(TTextLayout Value);
    QColor HeaderColor() const { return m_headerColor; }
    void SetHeaderColor(const QColor& Value);
    bool ShowHeader() const { return m_showHeader; }
    void SetShowHeader(bool Value);
    int Digits() const { return m_digits; }
    void SetDigits(int Value); // only 1..4; other values are ignored
    bool DrawCurrency() const { return m_drawCurrency; }
    void SetDrawCurrency(bool Value);

    int CHNWidth() const { return m_chnWidth; }  // width of one digit cell
    int ENGWidth() const { return m_engWidth; }
    int CHNHeight() const { return m_chnHeight; }
    int ENGHeight() const { return m_engHeight; }

    void Assign(const TMoneyStyle& Source);
    void MeasureCells();

    // The place names over the digit cells, ending in 元角分 for two decimals.
    QString HeaderCaption() const;
    // The characters drawn in the digit cells for a cell text (no decimal point; "-" takes a cell).
    QString CellDigits(const QString& Text) const;

    void DrawHeader(QPainter& Canvas, const QRect& Rect);
    void DrawCell(QPainter& Canvas, const QString& Text, bool Selected, const QRect& Rect);

private:
    void Changed();
    QFont placeFont() const;
    // The ink box of the place names in placeFont(), relative to the baseline.
    QRect placeInk() const;
    void drawSeparators(QPainter& Canvas, const QRect& Rect, bool cellEdge);

    QFont m_currencyFont;
    QFont m_headFont;
    QString m_symbol;
    QColor m_compart{0xC0, 0xC0, 0xC0};
    QColor m_kilobit{0x00, 0x80, 0x00};
    QColor m_radix{0xFF, 0x00, 0x00};
    QColor m_minus{0xFF, 0x00, 0x00};
    bool m_showMinus = true;
    bool m_showZero = false;
    TTextLayout m_layout = tlCenter;
    int m_chnWidth = 0, m_engWidth = 0, m_chnHeight = 0, m_engHeight = 0;
    int m_placePixels = 12, m_placeStretch = 100;
    QColor m_headerColor{Qt::white};
    bool m_showHeader = false;
    int m_digits = 2;
    bool m_drawCurrency = true;
};
