#pragma once
// Small steps the stock query forms share.
#include <QChar>
#include <QString>
#include <functional>

struct TPickedRecord;
class QDialog;
class QPushButton;
class QVBoxLayout;
class TClientDataSet;
class TfrmBaseQueryForm;

// One record from the master-data picker (browse mode, root "00000", `Context` as the picker's
// context id, e.g. the store of a position); false when nothing was chosen or picking is not
// available (which the user is told).
bool PickOneRecord(QChar Kind, int Options, const QString& Context, TPickedRecord& Picked);

// The serial numbers of a ware in every store, after the view right of module 587.
void ShowWareSerialNumbers(const QString& WareID, const QString& CompanyID);
// The memo picker for a ware.
void ShowWareMemo(const QString& WareID);

// Runs a new query window's opening steps (its dialogs and first load): shown in the main
// window when they succeed, closed (and freed) when they fail or the window closed itself.
void ShowOpenedQueryForm(TfrmBaseQueryForm* Form, const std::function<bool()>& Open);

// A field of the current record: its text (trimmed) or number; blank or 0 when the field is
// missing or null.
QString FieldText(TClientDataSet* DataSet, const char* Name);
double FieldFloat(TClientDataSet* DataSet, const char* Name);

// A dialog's closing row: "确定" (the only default button, answered by the caller) and "取消"
// (rejects). Returns "确定".
QPushButton* AddOkCancelRow(QDialog* Dialog, QVBoxLayout* Root);
