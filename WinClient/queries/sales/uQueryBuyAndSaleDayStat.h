#pragma once
// `TfrmQueryBuyAndSaleDayStat` ("进销存日统计表"): for one day, per ware, the purchases, the sales
// with their cost and gross profit, and the stock at the day's end; a row filter the server
// applies.
#include "uBaseQueryForm.h"

class QComboBox;
class QLabel;

class TfrmQueryBuyAndSaleDayStat : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryBuyAndSaleDayStat();

    QString Day;
    QLabel* lblFilter;
    QComboBox* cbFilter;

    void AddIndustryColumns() override;
    bool CanShow() override;
    bool LoadData() override;
    void tbDateClick();
};

void ShowQueryBuyAndSaleDayStat(int Module, const QString& FilterValue);
