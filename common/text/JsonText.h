#pragma once
// JSON string literals written by hand where the bytes matter: the payment library's channel
// requests (UTF-8) and the supervision platform's upload parameter (ASCII only, every other
// character as a \u escape, which QJsonDocument does not offer).
#include <QByteArray>
#include <QString>

// The value as a JSON string literal, quotes included. With AsciiOnly every UTF-16 unit outside
// printable ASCII is written as \uXXXX; otherwise only control characters are, the rest as UTF-8.
QByteArray JsonQuoted(const QString& Value, bool AsciiOnly = false);
