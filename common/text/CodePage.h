#pragma once
// The Chinese code-page boundary. Inside, text is QString and files are UTF-8; bytes in the
// code page appear only where their form is fixed (receipts, terminal and settings files, the
// payment library's C texts, widths counted in bytes), converted there through iconv.
#include <QByteArray>
#include <QString>
#include <vector>

// GBK is the double-byte code page of the older program's files and byte widths; a character it
// lacks is written as '?'. GB18030 gives the same bytes for every GBK character and codes every
// other character as well, so nothing is lost on the way out.
enum class TCodePage { Gbk, Gb18030 };

// Bytes that are no character of the code page become `bad`, one for each such byte.
QString DecodeCodePage(const QByteArray& bytes, TCodePage page, QChar bad = QChar(QChar::ReplacementCharacter));
// A character the code page cannot hold becomes one '?'.
QByteArray EncodeCodePage(const QString& text, TCodePage page);
// UTF-8 when the bytes are valid UTF-8 (a leading byte-order mark is dropped), else the code page.
QString DecodeUtf8OrCodePage(const QByteArray& bytes, TCodePage page);

inline QString DecodeGbk(const QByteArray& bytes) { return DecodeCodePage(bytes, TCodePage::Gbk); }
inline QByteArray EncodeGbk(const QString& text) { return EncodeCodePage(text, TCodePage::Gbk); }
inline QString DecodeUtf8OrGbk(const QByteArray& bytes) { return DecodeUtf8OrCodePage(bytes, TCodePage::Gbk); }

// The two-byte GBK code (lead byte high) of every character of the basic plane, indexed by its
// UTF-16 unit; 0 where GBK has no two-byte code. Made once, for ordering texts as GBK bytes do.
const std::vector<quint16>& GbkDoubleByteCodes();
