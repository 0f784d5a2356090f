#pragma once
// A second session as a limited operator: the administrator's session `admin` gives the staff
// member `person` (already a user, as the test's SQL made him) the password "pw", then a new
// connection opens the test server's account set and logs in as him.
#include "RawClient.h"
#include "TestServer.h"
#include <memory>

std::unique_ptr<testkit::RawClient> limitedSession(testkit::TestServer& server, testkit::RawClient& admin, const QString& person);
