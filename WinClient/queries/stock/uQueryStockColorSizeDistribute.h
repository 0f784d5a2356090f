#pragma once
// `TfrmQueryStockColorSizeDistribute`: "商品库存分布表II", a row per ware, colour and size with its
// stock in each store and their total; no class tree, no levels.
#include "uQueryStockWareDistribute.h"

class TfrmQueryStockColorSizeDistribute : public TfrmDistributeBase
{
    Q_OBJECT
public:
    explicit TfrmQueryStockColorSizeDistribute(QChar Mode);

    QChar Mode;
    QString WareFilter;
    std::array<QString, 8> SearchTexts;
    QStringList StoreNames;

    // The opening steps; false when the form closed.
    bool Open(int Module, const QString& WareID);
    bool LoadData() override;
    bool FillGrid() override { return true; }
    // Enter and a double-click open the ledger of the row's ware.
    void TreeDown() override { tbDetailClick(); }
    void TreeUp() override {}

    void tbQueryClick();
};

// The fixed fields of a row before its stores, and the grid's fixed columns before them.
constexpr int kColorSizeFixedFields = 19;
enum { ccColor = 9, ccSize = 10, ccTotal = 11, ccFirstStore = 12 };

void ShowQueryStockColorSizeDistribute(int Module, QChar Mode, const QString& WareID);
