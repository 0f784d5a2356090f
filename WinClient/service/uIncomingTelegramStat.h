#pragma once
// The call statistics ("来电查询"): calls per client (the main grid) and per day (a second grid
// beside it) in a period, both asked of the server with the form's chosen company.
#include "uBaseQueryForm.h"
#include <QDate>

class TStringExGrid;
class TClientDataSet;

class TfrmIncomingTelegramStat : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    enum { cClientType = 1, cClientName, cCount, cColumns };
    TfrmIncomingTelegramStat();
    TStringExGrid* DateStatGrid;  // 行号, 日期, 次数
    QString PeriodStart, PeriodEnd;

    // Loads both statistics for [start date, the day after the end date) and fills both grids;
    // false when a load fails.
    bool LoadPeriod(const QDate& Start, const QDate& End);
    // The period and the caption, without loading.
    void SetPeriod(const QDate& Start, const QDate& End);
    bool LastLoadOk = false;
    // 查询: the period dialog, then the load.
    void QueryClick();

    bool LoadData() override;
    void AfterFillGrid() override;

private:
    bool load(TClientDataSet* DataSet, const QString& Kind);
    TClientDataSet* m_days;
};

// Asks for a period and opens the statistics; nullptr when cancelled or a load failed.
TfrmIncomingTelegramStat* ShowIncomingTelegramStat(int RightModule);
