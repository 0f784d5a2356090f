#pragma once
// What the bill statistics list, the journals, the sales below cost, the invoicing statistics and
// the user reports share: a named title label, the busy cursor of a load, and the fetch of the
// rows a server call prepared.
#include <QString>

class QLabel;
class QWidget;
class TfrmBaseQueryForm;

namespace salesparts {

QLabel* TitleLabel(QWidget* Parent, const char* Name, const QString& Text, bool Visible = true);

// The wait cursor while it lives.
struct BusyCursor
{
    BusyCursor();
    ~BusyCursor();
};

// Closes the form's QueryDataSet and clears its parameters; false without a server connection.
bool PrepareQuery(TfrmBaseQueryForm* Form);
// Fetches the rows the call prepared into the form's QueryDataSet: true when the call went out,
// answered exactly `Expected` (or any code >= 0 with Expected < 0) and the rows came; otherwise
// the dataset stays closed.
bool FetchPrepared(TfrmBaseQueryForm* Form, bool Called, int Result, int Expected = 0);

// Asks a date range (no times) from FromDate..ToDate; confirmed, the dates (days) are kept, copied
// to the print dates and shown in the caption "<title>【日期:from至to】". False when cancelled.
bool AskPeriod(TfrmBaseQueryForm* Form, const QString& Caption, QString& FromDate, QString& ToDate);

} // namespace salesparts
