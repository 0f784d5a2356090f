#pragma once
#include "CodePage.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Text helpers of the payment library: the GBK boundary, amounts and time texts.
namespace tb {

// GBK bytes (the system code page of the library's callers and files) to text and back.
// GB18030 is used for the conversion: it is byte-identical to GBK for every GBK character
// and never drops a character that GBK lacks. A byte that is no character reads as '?'.
inline QString fromGbk(const QByteArray& bytes) { return DecodeCodePage(bytes, TCodePage::Gb18030, QLatin1Char('?')); }
inline QByteArray toGbk(const QString& text) { return EncodeCodePage(text, TCodePage::Gb18030); }

// Amount in fen as yuan, shortest decimal text: 1250 -> "12.5", 1 -> "0.01", 100 -> "1".
QString yuanText(qint64 fen);
// A decimal number as its shortest text with at most `decimals` decimals ("-0" is "0").
QString shortDecimal(double value, int decimals);

// Date and time texts: the log and vouchers use the short date and long time formats.
QString stampText(const QDateTime& t); // "yyyy-MM-dd HH:mm:ss"
QString compactStamp(const QDateTime& t); // "yyyyMMddHHmmss"

// First n characters (all of a shorter text).
inline QString leftChars(const QString& s, int n) { return s.left(n); }

// JSON string literal of a value, escaped ("\"...\"").
QByteArray jsonString(const QString& value);
// Percent-encoding of a value for "name=value&..." texts and URL queries.
QByteArray urlValue(const QString& value);

// MD5 of the bytes as hexadecimal text.
QString md5Hex(const QByteArray& bytes, bool upper);

} // namespace tb
