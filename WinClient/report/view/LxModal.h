#pragma once
// Runs one of the report tool's dialogs modally through the modal seam: the request has the
// given kind, the dialog's title and the dialog itself in "form" (a script can work the form
// before it answers). True on OK.
#include <QString>

class QDialog;

bool LxRunDialog(QDialog* dialog, const QString& kind);
