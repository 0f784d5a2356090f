#pragma once
// Start-up of the program: the build's identity, the mode letter of the command line, the splash.
#include <QString>
#include <QStringList>

// The arguments without the program's own options (--home, --server, --database and values).
QStringList StripProgramOptions(const QStringList& Args);
// Edition "MV", version "MV9.23", the product title, and with two or more arguments the
// restart code (first argument "-xy…") and the mode letter (second argument "-x…").
void ApplyProgramIdentity(const QStringList& Args);
extern QString RestartCode;
// The account set the login selects first (--database).
extern QString PreferredDatabase;
// TfrmLoginFace: the borderless splash, freed by the main window's first showing.
void ShowSplash();
QString SplashVersionText();
