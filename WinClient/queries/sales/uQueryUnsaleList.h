#pragma once
// `TfrmQueryUnsaleList` ("滞销商品统计表" / "畅销商品统计表"): one store's wares whose sales in a
// period are small (kind 'U') or large ('F') beside a base quantity; `EditUnSaleConfig`
// ("配置窗口") edits the base and the two thresholds, kept as settings of the account set.
#include "uBaseQueryForm.h"

class QLabel;

class TfrmQueryUnsaleList : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    explicit TfrmQueryUnsaleList(QChar Kind);
    QChar Kind;
    QChar Base = QLatin1Char('E');
    double Percent = 1, Discount = 0;
    QString StoreID, DateFrom, DateTo;
    QLabel* Ktype_Label;
    // The grid's columns: caption and what fills it.
    QList<QPair<QString, QString>> Columns;

    void ReadSettings();
    void InitGrid() override;
    bool LoadData() override;
    bool FillGrid() override;
    bool ChooseStore();
    void tbQueryClick();
    void tbStockClick();

protected:
    bool event(QEvent* e) override;
};

bool EditUnSaleConfig(QChar Kind, QChar& Base, double& Percent, double& Discount);
TfrmQueryUnsaleList* ShowQueryUnsaleList(int Module, QChar Kind, const QString& FilterValue);
