#pragma once
// `TfrmQueryReceivePayDateSect` ("单位往来查询"): the trading partners level by level with their
// receivables and payables of a period: as opened, the net before the period, the period's
// increase and decrease, at its end, the advances, the credit limit and what stands above it.
#include "uPartnerLevelQuery.h"
#include "uPartnerBalanceRules.h"

class TfrmQueryReceivePayDateSect : public TfrmPartnerLevelQuery
{
    Q_OBJECT
public:
    TfrmQueryReceivePayDateSect();
    QString DateFrom, DateTo;
    enum { cColumns = 18, cPriorReceive = 8, cPriorPayable = 9, cOverLimit = 17 };
    void PrepareGrid() override;
    bool FetchRows() override;
    void WriteRow(int Row) override;
    int GridRows(int Rows) const override { return partnerbalance::DateSectGridRows(Rows); }
    // 日期: the period asked again and the rows loaded for it.
    void tbDateClick();
};

void ShowQueryReceivePayDateSect(int Module, const QString& FilterValue);
