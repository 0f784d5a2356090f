#pragma once
// `TfrmQueryWareSaleQtyLimit` ("商品销售限量设置"): the wares with sales quantity limits and their
// four limits (per bill, per day, per named buyer a day, per special-price sale; 0 none), which the
// till and the delivery to an own shop keep to. A ware is added through the ware picker, its limits
// changed or removed; the server checks the right to set them (532) on every call.
#include "uBaseQueryForm.h"
#include <array>

// The four limits of one ware, asked in a small dialog; false when cancelled. Limits is changed
// only when the dialog answers true.
bool EditSaleQtyLimits(const QString& WareName, std::array<double, 4>& Limits);

class TfrmQueryWareSaleQtyLimit : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    enum { ColCode = 1, ColName, ColStandard, ColUnit, ColPerBill, ColPerDay, ColPerBuyer, ColSpecial, ColCount };
    static constexpr int LinkWareID = 19;

    TfrmQueryWareSaleQtyLimit();
    void AddIndustryColumns() override;
    bool LoadData() override;

    void AddLimit();      // 增加: a ware from the picker
    void EditLimit();     // 修改: the current row's
    void DeleteLimit();   // 删除
    QString CurrentWareID() const;
    // Stores the limits of a ware (all 0 removes them); false, said why, when refused.
    bool StoreLimits(const QString& WareID, const std::array<double, 4>& Limits);
};

void ShowWareSaleQtyLimit(int RightID, const QString& Caption);
