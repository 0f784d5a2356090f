#pragma once
// File dialogs through the modal seam, so tests can answer them.
#include <QString>

class QWidget;

// Filter in the program's notation: "Name (*.a,*.b)|*.a;*.b|Other|*.c". Answers the chosen
// file, empty when the user cancelled.
QString AskSaveFileName(QWidget* Parent, const QString& InitialName, const QString& Filter);
// "Name (*.a,*.b)|*.a;*.b" -> "Name (*.a,*.b) (*.a *.b)" for the Qt dialog.
QString QtFileFilter(const QString& Filter);
