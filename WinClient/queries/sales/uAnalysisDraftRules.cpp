#include "uAnalysisDraftRules.h"
#include "args/MethodArgs.h"
#include "uBillSaveArgs.h"
#include "uMathPublic.h"

namespace sellbuy {

namespace {

// Numbers as the grid shows them, group separators included.
double gridNumber(QString Text)
{
    return StrToFloatDef0(Text.remove(QLatin1Char(',')).trimmed());
}

} // namespace

bool ReadDraftRow(const QString& WareID, const QString& PriceText, const QString& StockID, const QString& QuantityText,
                  const QString& AmountText, DraftRow& Row)
{
    if (WareID.trimmed().isEmpty())
        return false;
    Row.wareId = WareID.trimmed();
    Row.stockId = StockID.trimmed();
    Row.price = gridNumber(PriceText);
    Row.quantity = gridNumber(QuantityText);
    Row.amount = gridNumber(AmountText);
    return true;
}

double DraftTotal(const QList<DraftRow>& Rows)
{
    double sum = 0;
    // Each amount as it is stored, added through the shared rounding.
    for (const DraftRow& r : Rows)
        sum = RoundToKind(3, sum + RoundToKind(3, r.amount));
    return sum;
}

bool MayDraftIn(const QString& OperatorID, const QString& OperatorCompany, const QString& WindowCompany)
{
    return OperatorID == QLatin1String("00000") || WindowCompany == OperatorCompany;
}

QVariantList DraftMasterArgs(const Draft& D)
{
    QVariantList a = BillMasterArgs();
    a[args::SaveBillMaster::OperatorID] = D.operatorId;
    a[args::SaveBillMaster::CompanyID] = D.companyId;
    a[args::SaveBillMaster::ReplaceID] = 0;
    a[args::SaveBillMaster::Date] = D.date;
    a[args::SaveBillMaster::Number] = D.number;
    a[args::SaveBillMaster::BillType] = kDraftBillType;
    a[7] = QStringLiteral("从【】购进【】等:");   // the summary
    a[11] = D.stockId;                            // the store
    a[17] = D.operatorId;                         // the maker
    a[args::SaveBillMaster::Draft] = 1;
    a[34] = DraftTotal(D.rows);                   // SumTo
    a[args::SaveBillMaster::Result] = -9;
    return a;
}

QVariantList DraftRowArgs(const Draft& D, qint64 BillID, const DraftRow& Row)
{
    QVariantList a = BillRowArgs();
    // 1-based positions, as the row save lists them.
    auto at = [&a](int Position, const QVariant& Value) { a[Position - 1] = Value; };
    at(1, D.operatorId);
    at(2, D.companyId);
    at(3, QString::number(BillID));
    at(4, D.stockGoodsAccount);
    // Each row keeps the store of its plan row, which need not be the window's (all stores).
    at(7, Row.stockId);
    at(9, Row.wareId);
    at(12, Row.quantity);
    at(15, 1);
    for (int p : {16, 18, 21, 27, 51})
        at(p, Row.price);
    for (int p : {17, 22, 33, 35, 52})
        at(p, Row.amount);
    at(30, D.date);
    at(31, 1001);
    at(37, 1);
    at(38, kDraftBillType);
    at(40, 1);
    at(50, Row.quantity);
    at(66, 1);
    a[args::SaveBillDetail::Result] = -9;
    return a;
}

} // namespace sellbuy
