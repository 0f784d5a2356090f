#pragma once
// What the rights tests share: the ids of the administrator and the clerk, rights strings, and
// operators logged in on connections of their own.
#include "RawClient.h"
#include "TestServer.h"
#include <QString>
#include <initializer_list>
#include <memory>
#include <utility>

inline const QString kAdmin = QStringLiteral("00000");
inline const QString kClerk = QStringLiteral("00001");

// A rights string of 9100 characters granting the listed (module, operation) pairs.
QString limitWith(std::initializer_list<std::pair<int, int>> rights);

// A second operator with a password and a rights string, logged in on a connection of its own.
std::unique_ptr<testkit::RawClient> operatorWith(testkit::TestServer& server, testkit::RawClient& admin, const QString& person,
                                                 const QString& limit);
