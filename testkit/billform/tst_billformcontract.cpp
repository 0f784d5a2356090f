// The bill-form contract, one row per form and bill type (see BillFormContract.h). A bill form
// joins by adding its rows here.
#include "BillFormContract.h"
#include "OrderFormContract.h"
#include "uBill_OrderForm.h"
#include "uBill_SellBuy.h"
#include <gtest/gtest.h>

namespace {

TfrmBaseBillForm* newSellBuy(int BillType)
{
    return OpenSellBuyBill(BillType, 0, QLatin1Char('B'), QLatin1Char('E'), QString(), {}, QString());
}

int saveSellBuy(TfrmBaseBillForm* Form, int Kind)
{
    return static_cast<TfrmBillSellBuy*>(Form)->SaveBill(Kind);
}

// One row per form and bill type.
const testkit::TBillFormCase kCases[] = {
    {"TfrmBillSellBuy", 112, newSellBuy, saveSellBuy}, {"TfrmBillSellBuy", 113, newSellBuy, saveSellBuy},
    {"TfrmBillSellBuy", 115, newSellBuy, saveSellBuy}, {"TfrmBillSellBuy", 116, newSellBuy, saveSellBuy},
    {"TfrmBillSellBuy", 121, newSellBuy, saveSellBuy}, {"TfrmBillSellBuy", 122, newSellBuy, saveSellBuy},
    {"TfrmBillSellBuy", 224, newSellBuy, saveSellBuy}, {"TfrmBillSellBuy", 225, newSellBuy, saveSellBuy},
    {"TfrmBillSellBuy", 226, newSellBuy, saveSellBuy}, {"TfrmBillSellBuy", 227, newSellBuy, saveSellBuy},
    // Consignment out, settled and back; consigned in, settled and returned; borrowed goods
    // bought and lent goods sold: each after the bill that puts the goods with or from the partner.
    {"TfrmBillSellBuy", 151, newSellBuy, saveSellBuy}, {"TfrmBillSellBuy", 152, newSellBuy, saveSellBuy},
    {"TfrmBillSellBuy", 153, newSellBuy, saveSellBuy}, {"TfrmBillSellBuy", 155, newSellBuy, saveSellBuy},
    {"TfrmBillSellBuy", 156, newSellBuy, saveSellBuy}, {"TfrmBillSellBuy", 157, newSellBuy, saveSellBuy},
    {"TfrmBillSellBuy", 163, newSellBuy, saveSellBuy}, {"TfrmBillSellBuy", 166, newSellBuy, saveSellBuy},
    // Value only: a cost adjustment, an expense allocation.
    {"TfrmBillSellBuy", 138, newSellBuy, saveSellBuy}, {"TfrmBillSellBuy", 150, newSellBuy, saveSellBuy},
};

class BillFormContract : public ::testing::TestWithParam<testkit::TBillFormCase>
{
};

TEST_P(BillFormContract, DraftReopenPostReverseUndoBatchAndPreview)
{
    testkit::RunBillFormContract(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Forms, BillFormContract, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<testkit::TBillFormCase>& i) {
                             return std::string(i.param.Form) + "_" + std::to_string(i.param.BillType);
                         });

// One row per order type: save, reopen, re-save, template, delete.
TfrmBaseBillForm* newOrder(int BillType)
{
    return OpenOrderBill(BillType, 0, QLatin1Char('E'), QLatin1Char('B'), {});
}

int saveOrder(TfrmBaseBillForm* Form, int Kind)
{
    return static_cast<TfrmBillOrderForm*>(Form)->SaveBill(Kind);
}

const testkit::TOrderFormCase kOrderCases[] = {
    {"TfrmBillOrderForm", 105, newOrder, saveOrder}, {"TfrmBillOrderForm", 106, newOrder, saveOrder},
    {"TfrmBillOrderForm", 107, newOrder, saveOrder}, {"TfrmBillOrderForm", 111, newOrder, saveOrder},
    {"TfrmBillOrderForm", 114, newOrder, saveOrder}, {"TfrmBillOrderForm", 220, newOrder, saveOrder},
    {"TfrmBillOrderForm", 221, newOrder, saveOrder}, {"TfrmBillOrderForm", 300, newOrder, saveOrder},
};

class OrderFormContract : public ::testing::TestWithParam<testkit::TOrderFormCase>
{
};

TEST_P(OrderFormContract, SaveReopenReSaveTemplateAndDelete)
{
    testkit::RunOrderFormContract(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Forms, OrderFormContract, ::testing::ValuesIn(kOrderCases),
                         [](const ::testing::TestParamInfo<testkit::TOrderFormCase>& i) {
                             return std::string(i.param.Form) + "_" + std::to_string(i.param.BillType);
                         });

} // namespace
