#pragma once
// The program's start as the shell tests need it, and the login as a user does it: the real login wizard with the account set chosen, the user picked
// by name and the password typed, Next pressed on each page.
#include <QString>
#include <Qt>

class TStringExGrid;
class QWidget;

// True when the wizard accepted the login.
bool LogInThroughWizard(const QString& AccountSet, const QString& User, const QString& Password);

class TfrmMainWindow;
// The main window shown at 1280 x 800 and logged in by its own login step as the administrator
// through the wizard, then made the active window; false when the login was aborted.
bool ShowMainWindowLoggedIn(TfrmMainWindow& Window, const QString& AccountSet);

// The program started as Merxdesk with its program folder in Home, every subsystem installed, the
// modal seam scripted and the client set to reach a server on this machine at Port.
void PrepareProgramStart(const QString& Home, int Port);
// After such a test: no login procedure, the modal seam unscripted with no answer left waiting,
// the connection closed.
void EndProgramTest();

// Keys and clicks as a user gives them: keys go where the focus is (the grid when nothing has it),
// a cell is clicked in its middle after the grid takes the focus.
QWidget* FocusOr(QWidget* Fallback);
void TypeText(TStringExGrid* Grid, const QString& Text);
void PressKey(TStringExGrid* Grid, Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier);
// False when the grid has no such column.
bool ClickCell(TStringExGrid* Grid, int ColID, int Row);
