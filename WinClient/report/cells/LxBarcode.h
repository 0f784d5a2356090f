#pragma once
// The barcode painter: a text turned into the bars of a linear symbology and painted, with the
// human-readable text, rotated and stretched into a rectangle. Bars always match the printed
// text: Code 39 is upper-cased, a character outside a symbology's set is an error, an odd
// Interleaved 2 of 5 gets a leading 0, and an EAN-8 of eight digits is drawn as given.
#include "LxTypes.h"
#include <QColor>
#include <QFont>
#include <stdexcept>

class TLxBarC;
class QPainter;

struct ELxBarcodeError : std::runtime_error
{
    explicit ELxBarcodeError(const QString& t) : std::runtime_error(t.toStdString()), Text(t) {}
    QString Text;
};

enum TLxBarcodeType : quint8 {
    bcCode_2_5_interleaved, bcCode_2_5_industrial, bcCode_2_5_matrix, bcCode39, bcCode39Extended,
    bcCode128A, bcCode128B, bcCode128C, bcCode93, bcCode93Extended, bcCodeMSI, bcCodePostNet,
    bcCodeCodabar, bcCodeEAN8, bcCodeEAN13, bcCodeUPC_A, bcCodeUPC_E0, bcCodeUPC_E1, bcCodeUPC_Supp2,
    bcCodeUPC_Supp5, bcCodeEAN128A, bcCodeEAN128B, bcCodeEAN128C
};

class TLxBarcode
{
public:
    QString Text;
    int Modul = 1;
    double Ratio = 2.0;
    quint8 Typ = bcCodeEAN13;
    bool Checksum = false;
    double Angle = 0;
    int Height = 0;
    QColor Color = Qt::white, ColorBar = Qt::black;
    QFont Font = QFont(LxMapFace(QStringLiteral("Arial")));

    TLxBarcode() { Font.setPixelSize(12); }
    static QStringList TypeNames();
    static bool NumericOnly(quint8 typ);
    // Element codes, one per bar or space: "0".."3" spaces, "5".."8" bars, "A".."D" short bars.
    // Raises ELxBarcodeError; may rewrite Text (padding, check digits) and Ratio.
    QString GetPattern();
    int Width();
    // The text shown under the bars.
    QString ShownText() const;
    void DrawBarcode(QPainter& p, const QRectF& rect, bool showText);
    static QString AddCheckDigit(const QString& digits);   // modulo 10, weights 3 and 1 from the right

private:
    int m[4] = {1, 2, 3, 4};
    QString code39(const QString& text);
    QString code128(const QString& text);
    QString ean(int digits);
    QString i2of5();
};

void LxDrawBarcode(TLxBarC& cell, const TLxRect& rc, QPainter& p);
