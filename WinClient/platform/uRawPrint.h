#pragma once
// One raw print job to a printer of the print system: `lp -d NAME -o raw -t TITLE`, the bytes
// on its standard input, bounded by a time-out. False with lp's exit status and message (or the
// reason it did not run) in Error.
#include <QByteArray>
#include <QString>

bool RawPrintJob(const QString& PrinterName, const QString& Title, const QByteArray& Data, int TimeoutMs, QString& Error);
