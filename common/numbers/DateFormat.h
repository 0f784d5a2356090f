#pragma once
// Date texts by a Delphi-style format ("yyyy-mm-dd hh:nn:ss", "ddd", quoted literals...) and bill
// numbers made from a number format and a counter, one rule for the client and the server.
#include <QDateTime>
#include <QString>

// The date and time written by the format; an empty format writes "c" (date, and the time when
// it is not midnight).
QString FormatDateTimeText(const QString& format, const QDateTime& dt);

// A bill number: the format's date parts at the bill's date and the current time, and its first
// "[mask]" replaced by counter + 1 written by the mask (FormatFloat).
void FormatBillNo(int counter, const QString& pattern, QString& text, const QDateTime& billDate);
