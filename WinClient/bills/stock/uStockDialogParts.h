#pragma once
// The pieces the stock store's small input dialogs share: a caption and its edit at a fixed
// place, a picker button beside a read-only edit, a pick into an edit, and Enter, which opens a
// picker edit's picker and otherwise moves to the next box.
#include <QChar>
#include <QString>
#include <functional>

class QEvent;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QToolButton;
class QWidget;

namespace stockdlg {

// Tag below 4 marks a picker edit (see EnterKey).
QLineEdit* PlacedEdit(QWidget* Parent, const char* Name, const QString& Caption, int Y, QLabel** Label, int Tag);
QToolButton* PickButton(QWidget* Parent, QLineEdit* Edit, const char* Name);
// "确认" and "取消" side by side at height Y; Enter moves between the boxes, so neither is the
// default button (only a click, or Space on it, presses one).
void OkCancelButtons(QWidget* Parent, int Y, QPushButton** Ok, QPushButton** Cancel);
// The picker of Kind (of the company when given): the chosen record's id into ID and its name
// into the edit; false when nothing was chosen.
bool Pick(QChar Kind, QString& ID, QLineEdit* Edit, const QString& CompanyID = QString());
// A double-click on a picker edit or Enter in one opens its picker (Pick); Enter elsewhere
// moves on. True when the event was used.
bool EnterKey(QObject* Watched, QEvent* Event, const std::function<void(QObject*)>& Pick);

// A stock type's negative-quantity flag ("0": no quantity below 0) as the company's record of it
// reads; empty when it could not be read.
QString StockTypeNegativeFlag(const QString& CompanyID, const QString& StockType);

} // namespace stockdlg
