#pragma once
// The login as a user does it: the real login wizard with the account set chosen, the user picked
// by name and the password typed, Next pressed on each page.
#include <QString>

// True when the wizard accepted the login.
bool LogInThroughWizard(const QString& AccountSet, const QString& User, const QString& Password);
