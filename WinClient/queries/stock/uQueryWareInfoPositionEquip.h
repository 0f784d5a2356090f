#pragma once
// `TfrmQueryWareInfoPositionEquip`: one ware's stock over the storage positions of a store
// ("库存商品" + the position word + "分布表"); the walking of the levels is the spreads' base.
#include "uQueryStockWareInfoEquip.h"

class TfrmQueryWareInfoPositionEquip : public TfrmWareSpreadBase
{
    Q_OBJECT
public:
    explicit TfrmQueryWareInfoPositionEquip(QWidget* Parent = nullptr);
    bool Load(const QString& StoreID, const QString& WareID);
    void SetupColumns() override;

protected:
    void FillRow(int Row) override;
    void MaskColumns() override;
};
