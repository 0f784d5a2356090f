// The bill-form contract, one row per form and bill type (see BillFormContract.h). A bill form
// joins by adding its rows here.
#include "BillFormContract.h"
#include "uBill_SellBuy.h"
#include <gtest/gtest.h>

namespace {

TfrmBaseBillForm* newSellBuy(int BillType)
{
    return OpenSellBuyBill(BillType, 0, QLatin1Char('B'), QLatin1Char('E'), QString(), {}, QString());
}

const testkit::TBillFormCase kCases[] = {
    {"TfrmBillSellBuy", 112, newSellBuy}, {"TfrmBillSellBuy", 113, newSellBuy}, {"TfrmBillSellBuy", 115, newSellBuy},
    {"TfrmBillSellBuy", 116, newSellBuy}, {"TfrmBillSellBuy", 121, newSellBuy}, {"TfrmBillSellBuy", 122, newSellBuy},
    {"TfrmBillSellBuy", 224, newSellBuy}, {"TfrmBillSellBuy", 225, newSellBuy}, {"TfrmBillSellBuy", 226, newSellBuy},
    {"TfrmBillSellBuy", 227, newSellBuy},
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

} // namespace
