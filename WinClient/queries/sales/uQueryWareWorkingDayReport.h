#pragma once
// `TfrmQueryWareWorkingDayReport` ("商品经营日统计"): the purchases and sales of every ware in a
// period, then those of the wares the operator watches (a list kept on the server, added to and
// removed from here).
#include "uBaseQueryForm.h"

class QLabel;

class TfrmQueryWareWorkingDayReport : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryWareWorkingDayReport();
    QString DateFrom, DateTo;
    QLabel* Time_Label;

    void InitGrid() override;
    // One step for load (Operation ' '), add ('A') and delete ('D').
    bool Work(QChar Operation);
    void tbDateClick();
    void WriteTime();

protected:
    bool event(QEvent* e) override;
};

TfrmQueryWareWorkingDayReport* ShowQueryWareWorkingDayReport(int Module, const QString& FilterValue);
