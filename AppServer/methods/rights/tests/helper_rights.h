#pragma once
// What the rights tests share: the ids of the administrator and the clerk, and rights strings.
#include <QString>
#include <initializer_list>
#include <utility>

inline const QString kAdmin = QStringLiteral("00000");
inline const QString kClerk = QStringLiteral("00001");

// A rights string of 9100 characters granting the listed (module, operation) pairs.
QString limitWith(std::initializer_list<std::pair<int, int>> rights);
