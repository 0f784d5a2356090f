#pragma once
// The program's start as the shell tests need it, and the login as a user does it: the real login wizard with the account set chosen, the user picked
// by name and the password typed, Next pressed on each page.
#include <QString>

// True when the wizard accepted the login.
bool LogInThroughWizard(const QString& AccountSet, const QString& User, const QString& Password);

// The program started as Merxdesk with its program folder in Home, every subsystem installed, the
// modal seam scripted and the client set to reach a server on this machine at Port.
void PrepareProgramStart(const QString& Home, int Port);
