#pragma once
// The replenishment plan's purchase receipt draft, without widgets: which plan rows it takes, the
// company rule, and the values of the bill's master save and of each row save.
#include <QList>
#include <QString>
#include <QVariantList>

namespace sellbuy {

constexpr int kDraftBillType = 112;

// One plan row as the grid shows it: the ware and its store from the link columns, the price
// from the plan, the planned quantity and amount.
struct DraftRow
{
    QString wareId, stockId;
    double quantity = 0, price = 0, amount = 0;
};

struct Draft
{
    QString operatorId, companyId, date, number, stockId;
    QString stockGoodsAccount;
    QList<DraftRow> rows;
};

// A plan row from the grid's texts: the link columns 0 (ware), 1 (price) and 3 (store), the
// cells 计划补货量 and 预计资金; false for a row without a ware.
bool ReadDraftRow(const QString& WareID, const QString& PriceText, const QString& StockID, const QString& QuantityText,
                  const QString& AmountText, DraftRow& Row);
// The draft's total: the planned amounts summed, rounded as an amount.
double DraftTotal(const QList<DraftRow>& Rows);
// Whether the operator may make a draft in the company the window shows: the administrator
// always, anyone else only in the own company.
bool MayDraftIn(const QString& OperatorID, const QString& OperatorCompany, const QString& WindowCompany);

// SaveBillMaster's values: type 112, Draft 1, the plan's store, the total as SumTo.
QVariantList DraftMasterArgs(const Draft& D);
// SaveBillDetail's values of one plan row of the bill.
QVariantList DraftRowArgs(const Draft& D, qint64 BillID, const DraftRow& Row);

} // namespace sellbuy
