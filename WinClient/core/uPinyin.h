#pragma once
// Pinyin search codes: the initial letters of the Mandarin readings of a
// name's characters (U+4E00 … U+9FA5), with the alternatives of characters
// that have several readings.
#include <QChar>
#include <QString>
#include <QStringList>

// The initials-table letter of a CJK character; any other character itself.
QChar TableInitial(QChar ch);
// The initials string of a polyphonic character (first = usual reading).
bool FindPolyphone(QChar ch, QString& readings);
bool GetPolyphoneReadings(QChar ch, QString& readings);
bool GetPolyphoneFirst(QChar ch, QChar& initial);
// A non-CJK character itself; a polyphonic one its usual initial; else the table letter.
QString GetCharInitial(QChar ch);
// GetCharInitial of every character; blank text gives "".
QString GetPinYinInitials(const QString& text);
// The code stored and matched for names: initials, ASCII upper-cased, blanks removed.
QString GetPinYinCode(const QString& text);
// The table code first, then one line per polyphone substitution (cumulative).
QStringList BuildPinYinCodes(const QString& text);
// BuildPinYinCodes one per line, each ended by a line break; blank text gives "".
QString GetPinYinCodeList(const QString& text);
