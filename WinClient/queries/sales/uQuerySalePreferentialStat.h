#pragma once
// `TfrmQuerySalePreferentialStat` ("销售优惠统计"): the discounts granted on sales in a period, one
// row per client, staff member, store or department, and the discount book of a row; the
// condition dialog `TfrmFilterSalePreferentialCon` ("条件选择") narrows it to one client, staff
// member and store.
#include "uBaseQueryForm.h"

class QLabel;

struct TSPConditions
{
    QString ClientID, PersonID, StockID, ClientName, PersonName, StockName;
};

struct TSPInfo
{
    QString SelfID, CodeName, LongName;
    double TaxAtion = 0, PreferentialSumTo = 0, ReceiveSumTo = 0;
};

class TfrmQuerySalePreferentialStat : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    explicit TfrmQuerySalePreferentialStat(QChar Kind);
    QChar Kind;
    TSPConditions Conditions;
    QString DateFrom, DateTo;
    QList<TSPInfo> TSPInfos;
    bool NoRows = true;
    QLabel *lblClientInfo, *lblEType, *lblKType;

    void InitGrid() override;
    void SetPeriod(const QString& From, const QString& To);
    void ShowConditionLabels();
    bool LoadData() override;
    bool TryApplyFilter() override;
    void Drill();
    void tbQueryClick();

protected:
    bool event(QEvent* e) override;
};

bool SelectSalePreferentialCon(QChar Kind, TSPConditions& Conditions);
TfrmQuerySalePreferentialStat* ShowQuerySalePreferentialStat(int Module, QChar Kind, const QString& FilterValue);
