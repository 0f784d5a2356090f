#pragma once
// `TfrmQueryStockWarning` ("库存报警"): the wares of one store or all stores above their upper or
// below their lower stock limit with a proposed adjustment each, which the user edits
// (`TfrmEditModiQuantity`) and turns into a draft purchase or allot bill in one step (the type
// asked by `TfrmFilterBillType`).
#include "uBaseQueryForm.h"
#include "uWarningRules.h"

class QLabel;

// The adjustment dialog; true with Quantity set when confirmed with an acceptable quantity.
bool EditModiQuantity(double& Quantity);
// The draft type dialog ("UP": only 调拨单); true with Choice 1 (进货单) or 2 (调拨单).
bool SelectDraftBillType(const QString& KindCode, int& Choice);

class TfrmQueryStockWarning : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryStockWarning();

    enum { cNo = 0, cCode, cName, cQuantity, cUpper, cLower, cAdjust, cStandard, cType, cArea, cColumns };
    enum { lWareID = 1 };
    int AlarmKind = 0;
    QString StoreID;
    QLabel* lblStock;

    void InitGrid() override;
    bool LoadAlarms(const QString& Store, int Kind);
    void FillAlarmGrid(int Kind);
    void ClearAlarmRows();
    void tbEditClick();  // 修改数量
    void tbStockClick();
    void tbDraftClick(); // 生成草稿
    void tbAnalyseClick(); // 单品分析
    void UpdateAnalyse();
    // The grid's rows as the draft reads them.
    QList<warnrules::TDraftRow> GridRows() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

void ShowQueryStockWarning(int Module, QChar Mode, int Kind, const QString& FilterValue);
