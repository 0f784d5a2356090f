#pragma once
// Small pieces the bill lists and their dialogs share: a dialog's row of buttons, and opening the
// rows a server call prepared.
#include <QList>
#include <QPair>
#include <QString>

class QBoxLayout;
class QPushButton;
class QWidget;
class TClientDataSet;

// A right-aligned row of buttons (object name, caption) added to Root; the buttons in order.
QList<QPushButton*> AddButtonRow(QWidget* Owner, QBoxLayout* Root, const QList<QPair<QString, QString>>& Buttons);
// Opens DataSet on the rows the last call prepared, when the call went through with a result of at
// least 0; false otherwise.
bool OpenPreparedRows(TClientDataSet* DataSet, bool Called, int Result);
