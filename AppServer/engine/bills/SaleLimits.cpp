#include "SaleLimits.h"

namespace tarvo::engine {
namespace {

constexpr double kEps = 1e-6;

bool over(double limit, double quantity) { return limit > kEps && quantity > limit + kEps; }

// What the client took of the ware on `day` by the bills of the ask's kind (one buyer's, when
// `buyer` is given): posted deliveries to the shop, or the till's sealed sales (stored, merged by
// the closing, or the copy of a posted sale, whose sale bill is not counted again). A reversed
// delivery and its red copy both count for nothing.
double takenOn(Db& db, const SaleLimitAsk& a, const QString& day, const QString* buyer)
{
    QString sql = a.kind == salelimit::kRetail
                      ? QStringLiteral("SELECT COALESCE(SUM(R.Quantity), 0) FROM AAAAAAZ R JOIN AAAAABK M ON M.BillID = R.BillID "
                                       "LEFT JOIN AAAAABA T ON T.BillDetailID = R.BillDetailID "
                                       "WHERE M.BillType = 117 AND M.Draft IN (3, 2, -100) AND R.Orientation = 1001 "
                                       "AND M.ClientID = ? AND M.CompanyID = ? AND substr(M.Date, 1, 10) = ? AND R.WareID = ?")
                      : QStringLiteral("SELECT COALESCE(SUM(R.Quantity), 0) FROM AAAAAAT R JOIN AAAAABG M ON M.BillID = R.BillID "
                                       "LEFT JOIN AAAAAAU T ON T.BillDetailID = R.BillDetailID "
                                       "WHERE M.BillType = 222 AND M.Draft = 2 AND M.OldAbolish <> 'T' AND M.Abolish <> 'T' "
                                       "AND M.ClientID = ? AND M.CompanyID = ? AND substr(M.Date, 1, 10) = ? AND R.WareID = ?");
    QVariantList binds{a.client, a.company, day, a.ware};
    if (buyer) {
        sql += QStringLiteral(" AND trim(COALESCE(T.MemoField2, '')) = ?");
        binds << *buyer;
    }
    return db.scalar(sql, binds).toDouble();
}

} // namespace

int checkSaleLimit(Db& db, const SaleLimitAsk& a, const QDate& today)
{
    if (a.kind != salelimit::kDelivery && a.kind != salelimit::kRetail)
        return salelimit::kNotCounted;
    const auto limits = db.rows(QStringLiteral("SELECT PerBill, PerDay, PerBuyerDay, SpecialPrice FROM tv_sale_limit WHERE WareID = ?"),
                                {a.ware.trimmed()});
    if (limits.isEmpty())
        return 0;
    const double perBill = limits[0].value(0).toDouble(), perDay = limits[0].value(1).toDouble();
    const double perBuyer = limits[0].value(2).toDouble(), special = limits[0].value(3).toDouble();
    const QString day = today.toString(QStringLiteral("yyyy-MM-dd"));
    if (over(perBill, a.quantity))
        return salelimit::kOverBill;
    if (perDay > kEps && over(perDay, takenOn(db, a, day, nullptr) + a.quantity))
        return salelimit::kOverDay;
    const QString buyer = a.buyer.trimmed();
    if (perBuyer > kEps && over(perBuyer, takenOn(db, a, day, &buyer) + a.quantity))
        return salelimit::kOverBuyer;
    // Stored rows keep no special-price mark, so the special-price limit counts this bill alone.
    if (a.special && over(special, a.quantity))
        return salelimit::kOverSpecial;
    return 0;
}

} // namespace tarvo::engine
