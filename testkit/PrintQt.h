#pragma once
// Readable Qt values in test failure messages.
#include <QString>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(QChar c, std::ostream* os) { *os << "'" << QString(c).toStdString() << "' (" << int(c.unicode()) << ")"; }
