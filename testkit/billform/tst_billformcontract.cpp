// The bill-form contract, one row per form and bill type (see BillFormContract.h). A bill form
// joins by adding its rows here.
#include "BillFormContract.h"
#include "uBill_MoneyExes.h"
#include "uBill_SellBuy.h"
#include "uBaseRecord.h"
#include "uMathPublic.h"
#include "uStringExGrid.h"
#include "TestServer.h"
#include <QDate>
#include <QLineEdit>
#include <QSpinBox>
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

TfrmBaseBillForm* newMoney(int BillType)
{
    return OpenMoneyBill(BillType, 0, QLatin1Char('B'), QLatin1Char('E'), {});
}

int saveMoney(TfrmBaseBillForm* Form, int Kind)
{
    return static_cast<TfrmBillMoneyExes*>(Form)->SaveBill(Kind);
}

// A money bill's party, rows (account, amount typed), paying account and discount, entered as a
// user enters them.
void fillMoney(TfrmBaseBillForm* Form, const QString& Party, const QList<std::pair<QString, QString>>& Rows, const QString& Paying,
               double Paid, double Discount)
{
    auto* f = static_cast<TfrmBillMoneyExes*>(Form);
    if (!Party.isEmpty()) {
        f->ClientID = Party;
        f->object_edit->setText(Party);
    }
    if (!Paying.isEmpty()) {
        f->AccountID = Paying;
        f->account_edit->setText(Paying);
        f->money_edit->setText(QString::number(Paid));
    }
    int row = 1;
    for (const auto& [account, typed] : Rows) {
        TBaseRecord a;
        a.SelfID = account;
        a.CodeName = account.right(3);
        a.LongName = account;
        f->SetRowWare(a, row);
        f->CurRow = row;
        f->CurCol = 3;
        f->OldCellText = QString();
        f->MainGrid->SetCellByColID(3, row, typed);
        f->CalcRow(f->MainGrid, f->Rows, 3);
        ++row;
    }
    if (Discount != 0)
        f->Preferential_Edit->setText(QString::number(Discount));
}

// The rows as the form shows them: "account=amount" per row, then the paid amount and the discount.
QString shownMoney(TfrmBaseBillForm* Form)
{
    auto* f = static_cast<TfrmBillMoneyExes*>(Form);
    QStringList parts;
    for (int r = 1; r < f->MainGrid->RowCount() && !f->Rows[size_t(r)].AccountID.isEmpty(); ++r)
        parts << f->Rows[size_t(r)].AccountID + QLatin1Char('=') + QString::number(StrToFloatDef0(f->MainGrid->GetCellByColID(3, r)));
    parts << QString::number(StrToFloatDef0(f->money_edit->text())) << QString::number(StrToFloatDef0(f->Preferential_Edit->text()));
    return parts.join(QLatin1Char('|'));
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
    // Money bills: a receipt with a discount (the client's receivable down by money and discount),
    // a payment, a general expense paid in part (the rest owed to the supplier), the month's wages.
    {"TfrmBillMoneyExes", 171, newMoney, saveMoney,
     [](TfrmBaseBillForm* f, const testkit::TestServer&) { fillMoney(f, QStringLiteral("C1"), {{QStringLiteral("0000100003"), QStringLiteral("290+5")}}, {}, 0, 5); },
     300, shownMoney},
    {"TfrmBillMoneyExes", 172, newMoney, saveMoney,
     [](TfrmBaseBillForm* f, const testkit::TestServer&) { fillMoney(f, QStringLiteral("S1"), {{QStringLiteral("0000100004"), QStringLiteral("190")}}, {}, 0, 10); },
     200, shownMoney},
    {"TfrmBillMoneyExes", 174, newMoney, saveMoney,
     [](TfrmBaseBillForm* f, const testkit::TestServer&) {
         fillMoney(f, QStringLiteral("S1"), {{QStringLiteral("000040000300005"), QStringLiteral("100")}}, QStringLiteral("0000100003"), 30, 0);
     },
     70, shownMoney},
    {"TfrmBillMoneyExes", 193, newMoney, saveMoney,
     [](TfrmBaseBillForm* f, const testkit::TestServer& server) {
         const QDate day = static_cast<TfrmBillMoneyExes*>(f)->SpinEditYear->value() > 0
                               ? QDate(static_cast<TfrmBillMoneyExes*>(f)->SpinEditYear->value(), static_cast<TfrmBillMoneyExes*>(f)->SpinEditMonth->value(), 1)
                               : QDate::currentDate();
         server.sql(QStringLiteral("CREATE TABLE IF NOT EXISTS AAAAADQ (SalaryYear TEXT, SalaryMonth TEXT, ActualSalary REAL);"
                                   "DELETE FROM AAAAADQ; INSERT INTO AAAAADQ (SalaryYear, SalaryMonth, ActualSalary) VALUES ('%1', '%2', 5000)")
                        .arg(day.year())
                        .arg(day.month(), 2, 10, QLatin1Char('0')));
         auto* m = static_cast<TfrmBillMoneyExes*>(f);
         EXPECT_DOUBLE_EQ(m->LoadMonthWage(day.year(), day.month()), 5000);
         fillMoney(f, {}, {}, QStringLiteral("0000100004"), 5000, 0);
     },
     0, shownMoney},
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
