#pragma once
// The application object of a test program. The default is a plain QApplication; a test program
// that must run under another one (the client's, whose notify guards the event loop) defines this
// function itself, and its definition takes the place of the default.
#include <QApplication>

QApplication* MakeTestApplication(int& argc, char** argv);
