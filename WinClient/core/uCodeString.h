#pragma once
// Codes that users type: common prefixes, trailing numbers and the next code,
// and the check of Chinese resident identity-card numbers (GB 11643, check
// character by ISO 7064 MOD 11-2).
#include <QChar>
#include <QString>

QString GetCommonPrefix(const QString& a, const QString& b);
QString RightChars(const QString& text, int count);
// Decimal digits at the end of text, at most 8.
int CountTrailingDigits(const QString& text);
// The next code: the trailing number plus one, same width, wrapping past it.
// result is left untouched when text does not end in a digit.
void IncTrailingNumber(const QString& text, QString& result);
// The check character of an 18-character number from its first 17 digits;
// a null QChar when those are not 17 digits.
QChar GetIDCardCheckDigit(const QString& id);
// Empty when the number is valid, else the message of the first broken rule.
QString CheckIDCardNo(const QString& id);
