#pragma once
// `TfrmSelectAccountMonth` ("月结存信息选择"): a fiscal year and a start and an end period among
// its closed months. Choosing in the left grid moves the right one along, so a single month needs
// the left choice only.
#include "uBaseForm.h"

class QComboBox;
class TStringExGrid;
class TClientDataSet;

class TfrmSelectAccountMonth : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmSelectAccountMonth(QWidget* Parent = nullptr);

    QComboBox* cbxFiscalYear;
    TStringExGrid *MainGrid1, *MainGrid2;
    TClientDataSet* SubDataSet;
    QList<int> Periods; // PERIOD of each listed row (row 1 = index 0)

    // Lists the closed months of the chosen year (the server's "FiscalYear" when none is chosen).
    void LoadMonths();
    // The periods of the current rows; each unchanged where its grid has no listed row.
    void ChosenPeriods(int& StartPeriod, int& EndPeriod) const;
};

// Shows the dialog; true when confirmed, the periods and the year then set (the year empty when
// none was chosen).
bool SelectAccountMonth(QString& FiscalYear, int& StartPeriod, int& EndPeriod);
