#pragma once
// Value records of report cells as the template stream holds them: fonts (the 60-byte logical
// font), borders and diagonals. Reserved bytes and the bytes behind a face name's terminator are
// kept as read, so a template read and written again is the same file.
#include "LxStream.h"
#include <QColor>
#include <QFont>
#include <array>

// Page pixels are screen pixels at this fixed logical resolution (a page at 100 % zoom).
constexpr int kLxDpi = 96;
// Tenths of a millimetre -> page pixels, as the document computes its paper and margins.
inline qint32 LxTenthsToPx(qint32 tenths) { return qint32(tenths * double(kLxDpi) / 254.0 + 0.5); }

struct TLxLogFont
{
    qint32 Height = -16, Width = 0, Escapement = 0, Orientation = 0, Weight = 0;
    quint8 Italic = 0, Underline = 0, StrikeOut = 0, CharSet = 1, OutPrecision = 0, ClipPrecision = 0,
           Quality = 0, PitchAndFamily = 0;
    std::array<char, 32> Face{};
    bool operator==(const TLxLogFont&) const = default;

    static TLxLogFont Default();   // 12 points of "宋体"
    QString FaceName() const;
    void SetFaceName(const QString& name);
    // The font to draw with at the fixed resolution; faces are mapped to the fonts installed here.
    QFont ToQFont() const;
    // Point size from the (negative) character height and back.
    int PointSize() const;
    void SetPointSize(int pt);
    void Read(TLxReader& r);
    void Write(TLxWriter& w) const;
};
// Maps a Windows face name to the family drawn here (宋体 -> Noto Serif CJK SC, 黑体 -> Noto Sans
// CJK SC, Arial/Tahoma -> Liberation Sans, ...).
QString LxMapFace(const QString& face);

// A Windows RGB value (0x00BBGGRR) to a colour and back.
inline QColor LxColor(qint32 rgb) { return QColor(rgb & 0xff, (rgb >> 8) & 0xff, (rgb >> 16) & 0xff); }
inline qint32 LxRgb(int r, int g, int b) { return qint32(r | (g << 8) | (b << 16)); }
constexpr qint32 kLxWhite = 0xFFFFFF;

// Line styles of borders and diagonals.
enum : quint8 { psSolid = 0, psDash = 1, psDot = 2, psDashDot = 3, psDashDotDot = 4, psClear = 5, psDouble = 6 };

class QPainter;
// Draws a border line in a line style: dashes and dots as patterns of 3-pixel steps (so they look
// the same whatever the pen width), a double line as two lines one pixel either side.
void LxDrawStyledLine(QPainter& p, int x0, int y0, int x1, int y1, quint8 style, int width, qint32 color);

struct TLxBorder
{
    quint8 Width = 1;
    quint8 Style = psSolid;   // 5: no line
    std::array<quint8, 2> Reserved{};
    qint32 Color = 0;
    bool HasLine() const { return Style != psClear; }
    bool operator==(const TLxBorder&) const = default;
};

struct TLxDiagonal
{
    qint32 Lines = 0;   // bits 1, 2, 4, 0x100, 0x200, 0x400
    qint32 Color = 0;
    quint8 Width = 1;
    quint8 Style = psSolid;
    std::array<quint8, 2> Reserved{};
    bool operator==(const TLxDiagonal&) const = default;
};

class QFontMetrics;
// Font metrics at the fixed 96-dpi resolution (what layout measures with).
QFontMetrics LxMetrics(const QFont& f);
