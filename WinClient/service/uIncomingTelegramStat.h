#pragma once
// The call statistics ("来电查询"): calls per client and per day in a period.
#include "uBaseForm.h"

class TStringExGrid;
class TClientDataSet;

class TfrmIncomingTelegramStat : public TfrmBaseForm
{
    Q_OBJECT
public:
    TfrmIncomingTelegramStat();
    TStringExGrid* MainGrid;      // 行号, 客户类型, 公司名称, 次数
    TStringExGrid* DateStatGrid;  // 行号, 日期, 次数
    QString PeriodStart, PeriodEnd;

    // Loads both statistics for [start date, the day after the end date); false when a load fails.
    bool LoadPeriod(const QDate& Start, const QDate& End);
    // 查询: the period dialog, then the load.
    void QueryClick();

private:
    bool fill(TStringExGrid* Grid, const QString& Kind, const QStringList& Fields);
    TClientDataSet* m_data;
};

// Asks for a period and opens the statistics; nullptr when cancelled or a load failed.
TfrmIncomingTelegramStat* ShowIncomingTelegramStat(int RightModule);
