// The bill-form contract, one row per form and bill type (see BillFormContract.h). A bill form
// joins by adding its rows here.
#include "BillFormContract.h"
#include "TestServer.h"
#include "uBaseRecord.h"
#include "uBill_AccountVoucher.h"
#include "uBill_SellBuy.h"
#include "uStringExGrid.h"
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

TfrmBaseBillForm* newVoucher(int BillType)
{
    return OpenAccountVoucher(BillType, 0, QLatin1Char('B'), QLatin1Char('E'), {});
}

int saveVoucher(TfrmBaseBillForm* Form, int Kind)
{
    if (!static_cast<TfrmBillAccountVoucher*>(Form)->SaveVoucher(Kind))
        return 0;
    return Kind == 0 ? 1 : 2;
}

// Freight paid in cash, the goods row's amount: Dr 000040000300005 / Cr 0000100003.
void fillVoucher(TfrmBaseBillForm* Form)
{
    auto* f = static_cast<TfrmBillAccountVoucher*>(Form);
    auto take = [f](int row, const char* id, const char* name, const char* debit, const char* credit) {
        TBaseRecord a;
        a.SelfID = QString::fromLatin1(id);
        a.LongName = QString::fromUtf8(name);
        f->TakeAccount(row, a, QStringLiteral("所选的科目不能在此使用!"));
        f->MainGrid->SetCellByColID(voucher::ColDebit, row, QString::fromLatin1(debit));
        f->MainGrid->SetCellByColID(voucher::ColCredit, row, QString::fromLatin1(credit));
    };
    f->MainGrid->SetCellByColID(voucher::ColSummary, 1, QStringLiteral("运费"));
    take(1, "000040000300005", "运杂费", "488.16", "");
    take(2, "0000100003", "现金", "", "488.16");
}

// Rows 1 and 2 as shown, amounts to the cent.
QString shownVoucher(TfrmBaseBillForm* Form)
{
    QStringList out;
    for (int r = 1; r <= 2; ++r)
        for (int c = voucher::ColSummary; c < voucher::ColCount; ++c) {
            const QString t = Form->MainGrid->GetCellByColID(c, r);
            out << (c >= voucher::ColDebit && !t.isEmpty() ? QString::number(t.toDouble(), 'f', 2) : t);
        }
    return out.join(QLatin1Char('|'));
}

QString storedVoucher(const testkit::TestServer& Server, qint64 ID)
{
    return Server
        .scalar(QStringLiteral("SELECT group_concat(AccountID || '=' || printf('%.2f', SumTo), ' ') FROM (SELECT AccountID, SumTo, "
                               "BillDetailID FROM AAAAAAR WHERE BillID = %1 AND Orientation = 1001 UNION ALL SELECT AccountID, SumTo, "
                               "BillDetailID FROM AAAAAAN WHERE BillID = %1 AND Orientation = 1001 ORDER BY BillDetailID)")
                    .arg(ID))
        .toString();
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
    // Transfers at a new price, out of the header's second store.
    {"TfrmBillSellBuy", 137, newSellBuy, saveSellBuy}, {"TfrmBillSellBuy", 223, newSellBuy, saveSellBuy},
    // Free ledger lines.
    {"TfrmBillAccountVoucher", 181, newVoucher, saveVoucher, fillVoucher, shownVoucher, storedVoucher},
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
