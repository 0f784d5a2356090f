#pragma once
// The stocktaking terminal's two text files, without forms: the ware file the export writes (a
// marker line, the store line, one line per ware in the separator or the fixed-width layout) and
// the count file the import reads back (barcode and counted quantity per line). Every text is
// GBK bytes and every line ends with CR LF; widths count bytes, a Chinese character two.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace terminal {

// The nine export fields in the order they stand in a line: the field name of the ware rows,
// the width setting and the width grid's column id. Place 0 (the barcode) is always written.
struct TField
{
    const char* Field;
    const char* Setting;
    int ColID;
    const char* Caption;
};
const std::array<TField, 9>& Fields();

inline const char* kWareFileName = "盘点机用库存商品信息.TXT";
inline const char* kNoBarcodeFileName = "没条码的库存商品信息.TXT";

// A GBK lead byte: a cut after an odd number of them went through a character.
bool IsLeadByte(unsigned char b);

// One field of a ware line. Separator layout (Width < 0): the text and the separator. Fixed
// width: the text cut or padded with spaces to exactly Width bytes, never ending in the first
// half of a character (that byte becomes a space).
QByteArray FormatField(const QString& Text, int Width, const QByteArray& Separator);

// A width setting's text: its whole number (> 0), or -1 when it is none.
int WidthOf(const QString& Text);

// A ware row of the terminal list has a usable barcode: trimmed, neither empty nor "0".
bool HasBarcode(const QString& BarCode);

// What a width cell may hold: "" when fine, else the message that refuses it.
QString CheckWidthText(const QString& Text);

// One line of a count file split into barcode and quantity text. Separator layout: the text
// before the first separator and the text after the last one (false without a separator).
// Fixed width (Width >= 0): the first Width bytes and the rest, both trimmed.
bool SplitLine(const QByteArray& Line, const QByteArray& Separator, int Width, QString& BarCode, QString& Quantity);

// A count file's lines (CR LF, LF or CR ended; an empty last line dropped).
QList<QByteArray> FileLines(const QByteArray& Bytes);

// The messages of the server's refusals of a count line.
QString RefusalMessage(int Result, const QString& BarCode, const QString& StoreName, const QString& StoreCode);

} // namespace terminal
