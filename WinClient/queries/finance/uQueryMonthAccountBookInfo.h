#pragma once
// `TfrmQueryMonthAccountBookInfo` ("本年每月账本信息"): every month of a fiscal year with its dates
// and the number of bills and detail-book rows booked in it (QueryMonthBookInfo).
#include "uBaseQueryForm.h"

class QComboBox;

class TfrmQueryMonthAccountBookInfo : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryMonthAccountBookInfo();
    QComboBox* cbxFiscalYear;
    // Clears the grid and fills it for the chosen year and company; false when the call failed.
    bool Load();

protected:
    bool event(QEvent* e) override;
};

void ShowQueryMonthAccountBookInfo();
