/*
 * Records which open items a receipt or payment pays off, as rows of tv_settle, and lists what is
 * still open. A save call loads the money bill, holds the item (and the goods line) to its open
 * amount, holds the bill to its own total, and then inserts one row. To replace a stored set, a
 * caller first saves with settled id 0, which deletes the rows of that mode, and then sends the
 * new rows one by one. recheckSettlement repeats the tests on the stored rows once the bill is
 * posted. Checks and inserts are separate statements and no transaction is opened here.
 */
#include "Settlement.h"
#include "BillTypes.h"
#include "CompanyScope.h"
#include "Rounding.h"
#include <QStringList>
#include <cmath>
#include <optional>

namespace tarvo::engine {

namespace {

using namespace settlecode;

// Half a cent absorbs binary noise between rounded amounts without letting a real cent through:
// against an open 100.00, a total of 100.00 passes and 100.01 is refused.
constexpr double kEps = 0.005; // amounts are kept to the cent

// tv_settle keeps a line's BillDetailID without its table, so the look-ups below rely on an id
// occurring in just one of these three.
const QString kPostedRowTables[] = {QStringLiteral("AAAAABB"), QStringLiteral("AAAAAAP"), QStringLiteral("AAAAAAT")};

double amount(double v) { return RoundToDecimals(2, v); }

// The money types that settle a side.
QString moneyTypesOf(int side) { return side > 0 ? QStringLiteral("171,180,229") : QStringLiteral("172,228"); }

// The bill types whose bills a side's money bills settle: the types that book the side's
// balance, money bills excepted.
QString settledTypesOf(int side)
{
    // The static results below are built on the first call and kept, so the type table is walked
    // once per side.
    static const auto build = [](const QString& want) {
        QStringList l;
        for (const billtypes::BillTypeClass& c : billtypes::BillTypeClasses())
            if (c.side == want && c.form != QLatin1String("M"))
                l << QString::number(c.billType);
        // An empty list becomes 0 because the callers paste the result between the brackets of IN
        // (...).
        return l.isEmpty() ? QStringLiteral("0") : l.join(QLatin1Char(','));
    };
    static const QString ar = build(QStringLiteral("AR")), ap = build(QStringLiteral("AP"));
    // Any side that is not positive gets the payable list, 0 included, so a query for a type that
    // settles nothing has to be emptied by its caller through emptyWhen.
    return side > 0 ? ar : ap;
}

// A bill's own effect on its party's net receivable (bill alias G): what its lines booked on the
// receivable less the payable.
const QString kOwnEffect = QStringLiteral(
    "(SELECT COALESCE(SUM(CASE WHEN N.AccountID = '0000100005' THEN N.SumTo ELSE -N.SumTo END), 0) FROM AAAAAAN N "
    "WHERE N.BillID = G.BillID AND N.AccountID IN ('0000100005', '0000200001') AND N.ClientID = G.ClientID)");

// The Effect of the settlements of bill G stored by posted, unreversed money bills.
const QString kSettledEffect = QStringLiteral(
    "(SELECT COALESCE(SUM(S.Effect), 0) FROM tv_settle S JOIN AAAAABG M ON M.BillID = S.BillID "
    "WHERE S.SettleBillID = G.BillID AND M.Draft = 2 AND M.OldAbolish <> 'T')");

// The same for goods line R: the quantity and the Effect settled on it.
const QString kLineSettled = QStringLiteral(
    "(SELECT COALESCE(SUM(S.%1), 0) FROM tv_settle S JOIN AAAAABG M ON M.BillID = S.BillID "
    "WHERE S.SettleBillID = R.BillID AND S.SettleDetailID = R.BillDetailID AND S.Mode = 1 AND M.Draft = 2 AND M.OldAbolish <> 'T')");

// A goods line's sign for the side: a sale (goods out) counts on the receivable, its return
// against it; a purchase (goods in) on the payable, its return against it.
QString lineSign(int side)
{
    // Must agree with the sign in goodsLine, or the grid would offer amounts that the save
    // refuses. A sale line of -4 gives +1 on the receivable side, its return of +4 gives -1. A
    // quantity of 0 takes the ELSE branch on both sides, there as here.
    return side > 0 ? QStringLiteral("(CASE WHEN R.Quantity < 0 THEN 1 ELSE -1 END)")
                    : QStringLiteral("(CASE WHEN R.Quantity > 0 THEN 1 ELSE -1 END)");
}

// Returns conditions that start with AND and appends their values to `binds`, so it must be called
// when the binds of all earlier placeholders are already in. Year-first dates compare correctly as
// text.
QString dateRange(const QString& column, const OpenItemFilter& f, QVariantList& binds)
{
    QString sql;
    if (!f.from.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND substr(%1, 1, 10) >= ?").arg(column);
        binds << f.from.trimmed().left(10);
    }
    if (!f.to.trimmed().isEmpty()) {
        // Cutting the column to ten characters keeps bills of the last day that carry a time:
        // compared whole, such a value would sort after the bound and drop out.
        sql += QStringLiteral(" AND substr(%1, 1, 10) <= ?").arg(column);
        binds << f.to.trimmed().left(10);
    }
    return sql;
}

// Whether the settled total keeps within an item's own open amount (both for the side): from 0
// up to the amount, a negative item from 0 down to it.
bool withinItem(double settled, double own)
{
    // With an own amount of -50, totals of -50 and -20 pass while +10 and -60 are refused. An own
    // amount of 0 admits no more than half a cent either way.
    return own >= 0 ? settled >= -kEps && settled <= own + kEps : settled <= kEps && settled >= own - kEps;
}

// What the checks need to know of a money bill. From moneyBill the side is +1 or -1, never 0;
// queryUnsettledBills fills in side, client and company alone, since it has no bill yet.
struct MoneyBill
{
    int type = 0;
    int side = 0;
    QString client, company;
    double total = 0;
};

// The settling money bill `billId`: stored (a draft or posted), not reversed, of a settling type.
std::optional<MoneyBill> moneyBill(Db& db, qint64 billId)
{
    const auto r = db.rows(QStringLiteral("SELECT BillType, Draft, ClientID, CompanyID, SumTo, OldAbolish, Abolish FROM AAAAABG "
                                          "WHERE BillID = ?"),
                           {billId});
    if (billId <= 0 || r.isEmpty())
        return std::nullopt;
    MoneyBill b;
    b.type = r[0].value(0).toInt();
    b.side = settleSideOf(b.type);
    // Draft 1 and 3 are let in beside the posted 2 because a settlement is stored with an unposted
    // bill too. The sums over other bills count 2 alone.
    const int draft = r[0].value(1).toInt();
    if (b.side == 0 || (draft != 1 && draft != 2 && draft != 3) || r[0].value(5).toString() == QLatin1String("T")
        || r[0].value(6).toString() == QLatin1String("T"))
        return std::nullopt;
    b.client = r[0].value(2).toString().trimmed();
    b.company = r[0].value(3).toString().trimmed();
    b.total = amount(r[0].value(4).toDouble());
    return b;
}

// The money bill of a save call, checked against the party and the save kind.
std::optional<MoneyBill> settlingBill(Db& db, qint64 billId, const QString& client, int saveKind)
{
    std::optional<MoneyBill> b = moneyBill(db, billId);
    // The save kind has to match the bill's own type: 1 goes with side +1 and 2 with side -1.
    // Otherwise the sign applied to the amount sent would be the wrong one.
    if (!b || b->client != client.trimmed() || saveKind != (b->side > 0 ? 1 : 2))
        return std::nullopt;
    return b;
}

// An item's own open amount for the side: a posted, unreversed bill of the party and the side,
// or the party's opening balance of the side.
std::optional<double> itemOwn(Db& db, qint64 settledId, const MoneyBill& b)
{
    // The opening balance is a sum and so always yields a value: a party without a row has 0, and
    // settling against it ends in kOverOpen, not kBad. The column is already kept per side, so the
    // side factor used for bills below is not applied.
    if (settledId == kOpeningItem) {
        QVariantList binds{b.client};
        const QString cond = companyCondition(QStringLiteral("CompanyID"), b.company, binds);
        return amount(db.scalar(QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM AAAAABW WHERE ClientID = ?")
                                    .arg(b.side > 0 ? QStringLiteral("InitReceiveSumTo") : QStringLiteral("InitPayableSumTo"))
                                    + cond,
                                binds)
                          .toDouble());
    }
    // The WHERE is the eligibility test: a bill that is unposted, reversed, another party's or of
    // a type outside the side's list gives no row, which the callers turn into kBad.
    const auto r = db.rows(QStringLiteral("SELECT %1 FROM AAAAABG G WHERE G.BillID = ? AND G.Draft = 2 AND G.OldAbolish <> 'T' "
                                          "AND G.Abolish <> 'T' AND G.ClientID = ? AND G.BillType IN (%2)")
                               .arg(kOwnEffect, settledTypesOf(b.side)),
                           {settledId, b.client});
    if (settledId <= 0 || r.isEmpty())
        return std::nullopt;
    // A purchase return books +50 net; for a payment that becomes -50, the negative item that
    // withinItem lets run from 0 down to -50.
    return amount(b.side * r[0].value(0).toDouble());
}

// What the posted, unreversed money bills other than `billId` settled of an item, for the side.
double settledByOthers(Db& db, qint64 settledId, qint64 billId, const MoneyBill& b)
{
    // Excluding `billId` lets the callers add that bill's own rows separately, draft or posted,
    // without counting them twice. Passing 0 excludes nothing.
    QString sql = QStringLiteral("SELECT COALESCE(SUM(S.Effect), 0) FROM tv_settle S JOIN AAAAABG M ON M.BillID = S.BillID "
                                 "WHERE S.SettleBillID = ? AND S.BillID <> ? AND M.Draft = 2 AND M.OldAbolish <> 'T'");
    QVariantList binds{settledId, billId};
    if (settledId == kOpeningItem) {
        // Every party's opening item has the same settled id, on both sides, so the party and the
        // side's money types are needed to pick out the right rows. A real bill id needs neither.
        sql += QStringLiteral(" AND S.ClientID = ? AND M.BillType IN (%1)").arg(moneyTypesOf(b.side));
        binds << b.client;
    }
    // Effect runs against the item: a receipt of 100 stores -100, a payment of 200 stores +200.
    // Multiplying by the negated side makes both positive.
    return -b.side * db.scalar(sql, binds).toDouble();
}

// What bill `billId` itself stores, for the side: of one item (settledId), or in all (0).
double settledByBill(Db& db, qint64 billId, qint64 settledId, const MoneyBill& b)
{
    // The bill's Draft is not looked at, so a draft's own rows count in its own checks. By-bill
    // and by-ware rows are summed together, which holds an item settled both ways to one total.
    if (settledId == 0)
        return -b.side * db.scalar(QStringLiteral("SELECT COALESCE(SUM(Effect), 0) FROM tv_settle WHERE BillID = ?"), {billId}).toDouble();
    return -b.side
        * db.scalar(QStringLiteral("SELECT COALESCE(SUM(Effect), 0) FROM tv_settle WHERE BillID = ? AND SettleBillID = ?"),
                    {billId, settledId})
              .toDouble();
}

// A goods line of a posted bill: its bill, ware, and its own quantity and amount for the side.
struct Line
{
    qint64 billId = 0;
    QString ware;
    double quantity = 0, sumTo = 0;
};
// Finds the line in whichever table holds it and signs it by its quantity, not by the sign of the
// stored amount. It does not test whether the line's bill is posted; the callers have checkItem do
// that for the bill before they reach checkLine.
std::optional<Line> goodsLine(Db& db, qint64 detailId, int side)
{
    for (const QString& t : kPostedRowTables) {
        const auto r = db.rows(QStringLiteral("SELECT BillID, WareID, Quantity, TaxSumTo FROM %1 WHERE BillDetailID = ?").arg(t), {detailId});
        if (r.isEmpty())
            continue;
        const double q = r[0].value(2).toDouble();
        // For a receipt, a sale line of quantity -4 and amount 400 becomes 4 and 400; a returned
        // line of quantity 1 and amount 50 becomes -1 and -50.
        const int sign = side > 0 ? (q < 0 ? 1 : -1) : (q > 0 ? 1 : -1);
        return Line{r[0].value(0).toLongLong(), r[0].value(1).toString().trimmed(), sign * std::fabs(q),
                    amount(sign * std::fabs(r[0].value(3).toDouble()))};
    }
    return std::nullopt;
}

// The quantity and amount (for the side) settled on a line: by the posted, unreversed money bills
// other than `billId`, and by `billId` itself.
struct Settled
{
    double quantity = 0, sumTo = 0;
};
Settled lineSettled(Db& db, qint64 detailId, qint64 billId, const MoneyBill& b)
{
    // One statement covers both groups: other bills under the posted and unreversed test, this
    // bill in whatever state it is. An aggregate without GROUP BY returns a row even when nothing
    // matches, which reading o[0] relies on.
    const auto o = db.rows(QStringLiteral("SELECT COALESCE(SUM(S.Quantity), 0), COALESCE(SUM(S.Effect), 0) FROM tv_settle S "
                                          "JOIN AAAAABG M ON M.BillID = S.BillID WHERE S.SettleDetailID = ? AND S.Mode = 1 "
                                          "AND ((S.BillID <> ? AND M.Draft = 2 AND M.OldAbolish <> 'T') OR S.BillID = ?)"),
                           {detailId, billId, billId});
    // Quantity is stored for the side already and is taken as it is; Effect is in net-receivable
    // terms and has to be turned.
    return Settled{o[0].value(0).toDouble(), -b.side * o[0].value(1).toDouble()};
}

// Whether what the bill stores (plus `adding`) keeps within its rows plus discount.
bool withinBill(Db& db, qint64 billId, const MoneyBill& b, double adding)
{
    // Negative items make room: on a bill of 500, a stored return of -50 lets 550 of sales be
    // settled, since -50 + 550 is 500.
    return settledByBill(db, billId, 0, b) + adding <= b.total + kEps;
}

// Whether an item with `adding` more from `billId` keeps within its open amount.
int checkItem(Db& db, qint64 settledId, qint64 billId, const MoneyBill& b, double adding)
{
    const std::optional<double> own = itemOwn(db, settledId, b);
    if (!own)
        return kBad;
    // All three parts are for the side. With an own amount of 400, 150 settled by others and 100
    // stored here, adding 150 reaches 400 and passes, while 151 gives kOverOpen. Adding 0 tests
    // what is already stored.
    const double settled = settledByOthers(db, settledId, billId, b) + settledByBill(db, billId, settledId, b) + adding;
    return withinItem(amount(settled), *own) ? 0 : kOverOpen;
}

// Amount and quantity must both fit, and either one failing gives kOverOpen. The caller runs
// checkItem as well, because by-bill rows on the same bill do not show up in a line's sums.
int checkLine(Db& db, qint64 detailId, qint64 billId, const MoneyBill& b, double addQuantity, double addSumTo)
{
    const std::optional<Line> l = goodsLine(db, detailId, b.side);
    if (!l)
        return kBad;
    const Settled s = lineSettled(db, detailId, billId, b);
    if (!withinItem(amount(s.sumTo + addSumTo), l->sumTo))
        return kOverOpen;
    // Quantities compare to the thousandth, as the grid shows them.
    const double q = s.quantity + addQuantity;
    // On a line of 4 with 3 settled, adding 1 passes and adding 1.001 is refused. A return line
    // has a negative quantity and runs from 0 downwards.
    const bool quantityOk = l->quantity >= 0 ? q >= -0.0005 && q <= l->quantity + 0.0005 : q <= 0.0005 && q >= l->quantity - 0.0005;
    return quantityOk ? 0 : kOverOpen;
}

// Amounts are rounded to the cent here, the quantity is stored as it comes. JieSumTo is what the
// lists reload and Effect is what the open sums count; the two have opposite signs for a by-ware
// receipt.
void insertRow(Db& db, qint64 billId, qint64 settledId, int settledType, qint64 detailId, const QString& ware, const MoneyBill& b,
               int mode, double quantity, double jieSumTo, double effect)
{
    db.run(QStringLiteral("INSERT INTO tv_settle (BillID, SettleBillID, SettleType, SettleDetailID, WareID, ClientID, CompanyID, Mode, "
                          "Quantity, JieSumTo, Effect) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {billId, settledId, settledType, detailId, ware, b.client, b.company, mode, quantity, amount(jieSumTo), amount(effect)});
}

// Empties a query while its text, columns and placeholders stay the same, so the binds still fit.
QString emptyWhen(bool none) { return none ? QStringLiteral(" AND 0") : QString(); }

} // namespace

// The receipt and payment types are also spelled out as SQL lists in moneyTypesOf; a new type has
// to be added in both, or its settlements of an opening balance would not be counted.
int settleSideOf(int moneyType)
{
    switch (moneyType) {
    case 171:
    case 180:
    case 229: return 1;
    case 172:
    case 228: return -1;
    default: return 0;
    }
}

QByteArray queryUnsettledBills(Db& db, const OpenItemFilter& f, int* rows)
{
    const int side = settleSideOf(f.moneyType);
    const bool none = side == 0 || f.prepay;
    const QString client = f.client.trimmed();
    // The opening item first: the side's opening balance less what posted money bills settled of it.
    double openingOwn = 0, openingOpen = 0;
    // A stand-alone MoneyBill with just side, party and company is enough for the opening item.
    // Bill id 0 leaves no money bill out, so the figure is what posted bills have left open.
    if (!none) {
        MoneyBill b;
        b.side = side;
        b.client = client;
        b.company = f.company;
        openingOwn = itemOwn(db, kOpeningItem, b).value_or(0);
        openingOpen = amount(openingOwn - settledByOthers(db, kOpeningItem, 0, b));
    }
    // Values follow the placeholders of the text below: two amounts and the switch of the opening
    // row, the side twice, the party. Company and date values are appended after them because
    // `where` comes after the ClientID test.
    QVariantList binds{openingOwn, openingOpen, std::fabs(openingOpen) > 0.000001 && !none ? 1 : 0, side, side, client};
    QString where = companyCondition(QStringLiteral("G.CompanyID"), f.company, binds);
    where += dateRange(QStringLiteral("G.Date"), f, binds);
    // UNION ALL matches columns by position, so both halves must keep the same order. The opening
    // row's empty date sorts it first. A sale of 400 with Effect -150 is open at 250; a purchase
    // of -200 with Effect +80 is open at -1 * -120 = 120. The outer SELECT lets the filter use the
    // computed balance by name.
    const QString sql = QStringLiteral(
        "SELECT '' AS Date, '期初余额' AS Number, '' AS fLongName, '' AS Summary, ? AS VchSumTo, 0.0 AS ConveySumTo, "
        "? AS BalanceSumTo, -100 AS BillID, 100 AS BillType WHERE ? = 1 "
        "UNION ALL SELECT * FROM (SELECT G.Date AS Date, G.Number AS Number, COALESCE(F.LongName, '') AS fLongName, "
        "G.Summary AS Summary, ROUND(CASE WHEN ? * %1 < 0 THEN -ABS(G.SumTo) ELSE ABS(G.SumTo) END, 2) AS VchSumTo, "
        "0.0 AS ConveySumTo, ROUND(? * (%1 + %2), 2) AS BalanceSumTo, G.BillID AS BillID, G.BillType AS BillType "
        "FROM AAAAABG G LEFT JOIN AAAAACL F ON F.SelfID = G.FreightID WHERE G.ClientID = ? AND G.Draft = 2 "
        "AND G.OldAbolish <> 'T' AND G.Abolish <> 'T' AND G.BillType IN (%3)%4%5) WHERE ABS(BalanceSumTo) > 0.000001 "
        "ORDER BY Date, BillID")
                            .arg(kOwnEffect, kSettledEffect, settledTypesOf(side), where, emptyWhen(none));
    return db.packet(sql, binds, rows);
}

QByteArray queryMoneyLinkWares(Db& db, const OpenItemFilter& f, qint64 billId, int* rows)
{
    int type = f.moneyType;
    // With a stored bill whose filter names no settling type, the side is taken from the bill
    // itself.
    if (billId != 0 && settleSideOf(type) == 0)
        type = db.scalar(QStringLiteral("SELECT BillType FROM AAAAABG WHERE BillID = ?"), {billId}).toInt();
    const int side = settleSideOf(type);
    const bool none = side == 0 || f.prepay;
    const QString sign = lineSign(side);
    const QString qSettled = kLineSettled.arg(QStringLiteral("Quantity"));
    const QString eSettled = kLineSettled.arg(QStringLiteral("Effect"));
    QStringList parts;
    QVariantList binds;
    for (const QString& t : kPostedRowTables) {
        // NotSumTo adds side * Effect to the line's signed amount: a sale line of 400 with -150
        // leaves 250, a purchase line of 200 with +80 leaves 200 - 80 = 120. The settled quantity
        // is stored for the side, so it is simply subtracted. The CASE gives a line without
        // quantity a price of 0 in place of a division by zero.
        const QString cols = QStringLiteral(
            "G.Date AS Date, G.Number AS Number, COALESCE(W.CodeName, '') AS WareCode, COALESCE(W.LongName, '') AS WareName, "
            "COALESCE(W.Standard, '') AS Standard, COALESCE(W.WareType, '') AS WareType, R.Memo AS DetailMemo, "
            "%1 * ABS(R.Quantity) AS VchQuantity, CASE WHEN ABS(R.Quantity) > 0 THEN ROUND(ABS(R.TaxSumTo) / ABS(R.Quantity), 4) "
            "ELSE 0.0 END AS VchPrice, ROUND(%1 * ABS(R.TaxSumTo), 2) AS VchSumTo, %2 AS JieQuantity, %3 AS JieSumTo, "
            "%1 * ABS(R.Quantity) - %4 AS NotQuantity, ROUND(%1 * ABS(R.TaxSumTo) + %6 * %5, 2) AS NotSumTo, G.BillID AS BillID, "
            "R.BillDetailID AS BillDetailID, G.BillType AS BillType, R.WareID AS WareID")
                                 .arg(sign, billId == 0 ? QStringLiteral("0.0") : QStringLiteral("T.Quantity"),
                                      billId == 0 ? QStringLiteral("0.0") : QStringLiteral("T.JieSumTo"), qSettled, eSettled,
                                      QString::number(side));
        // Each of the three UNION ALL branches has its own placeholders, so the values are
        // appended again on every pass, in the order of that branch's text.
        if (billId == 0) {
            binds << f.client.trimmed();
            QString where = companyCondition(QStringLiteral("G.CompanyID"), f.company, binds);
            where += dateRange(QStringLiteral("G.Date"), f, binds);
            // The last condition looks at the whole bill: once it is settled in full by bill, its
            // lines disappear although nothing was settled on the lines themselves.
            parts << QStringLiteral("SELECT %1 FROM AAAAABG G JOIN %2 R ON R.BillID = G.BillID LEFT JOIN AAAAAFT W ON W.SelfID = R.WareID "
                                    "WHERE G.ClientID = ? AND G.Draft = 2 AND G.OldAbolish <> 'T' AND G.Abolish <> 'T' "
                                    "AND G.BillType IN (%3) AND R.WareID <> ''%4%5 AND ABS(%6 + %7) > 0.000001")
                         .arg(cols, t, settledTypesOf(side), where, emptyWhen(none), kOwnEffect, kSettledEffect);
        } else {
            binds << billId;
            // A stored settlement is shown whatever `prepay` says; only a type without a side
            // empties it.
            parts << QStringLiteral("SELECT %1 FROM tv_settle T JOIN %2 R ON R.BillDetailID = T.SettleDetailID JOIN AAAAABG G "
                                    "ON G.BillID = R.BillID LEFT JOIN AAAAAFT W ON W.SelfID = R.WareID WHERE T.BillID = ? AND T.Mode = 1%3")
                         .arg(cols, t, emptyWhen(side == 0));
        }
    }
    // Lines with nothing left are dropped from the open list but kept for a stored bill, whose own
    // settlement may be what brought them to 0.
    const QString filter = billId == 0 ? QStringLiteral(" WHERE ABS(NotSumTo) > 0.000001") : QString();
    return db.packet(QStringLiteral("SELECT * FROM (%1)%2 ORDER BY Date, BillID, BillDetailID").arg(parts.join(QStringLiteral(" UNION ALL ")), filter),
                     binds, rows);
}

QByteArray openBillSettlement(Db& db, qint64 billId, int* rows)
{
    const int side = settleSideOf(db.scalar(QStringLiteral("SELECT BillType FROM AAAAABG WHERE BillID = ?"), {billId}).toInt());
    // The test for a positive id sits in the join, not in the WHERE, so a settled opening item
    // keeps its row: its bill columns are NULL and become the label, blanks and 0. JieSumTo comes
    // back with its stored sign, the opposite of the amount sent.
    return db.packet(QStringLiteral("SELECT COALESCE(G.Date, '') AS Date, COALESCE(G.Number, '期初余额') AS Number, "
                                    "COALESCE(F.LongName, '') AS fLongName, COALESCE(G.Summary, '') AS Summary, "
                                    "ROUND(CASE WHEN G.BillID IS NULL THEN 0 WHEN ? * %1 < 0 THEN -ABS(G.SumTo) ELSE ABS(G.SumTo) END, 2) "
                                    "AS VchSumTo, 0.0 AS ConveySumTo, ROUND(S.JieSumTo, 2) AS JieSumTo, S.SettleBillID AS BillID, "
                                    "S.SettleType AS BillType FROM tv_settle S LEFT JOIN AAAAABG G ON G.BillID = S.SettleBillID "
                                    "AND S.SettleBillID > 0 LEFT JOIN AAAAACL F ON F.SelfID = G.FreightID "
                                    "WHERE S.BillID = ? AND S.Mode = 0 ORDER BY S.SettleID")
                         .arg(kOwnEffect),
                     {side, billId}, rows);
}

int saveBillSettlement(Db& db, const QString& client, qint64 settledId, qint64 billId, double amountSent, int saveKind)
{
    if (settledId == 0) {
        if (!moneyBill(db, billId))
            return kBad;
        // By-ware rows of the same bill stay and go on counting in checkItem and withinBill;
        // saveWareSettlement removes those.
        db.run(QStringLiteral("DELETE FROM tv_settle WHERE BillID = ? AND Mode = 0"), {billId});
        return 0;
    }
    const std::optional<MoneyBill> b = settlingBill(db, billId, client, saveKind);
    if (!b)
        return kBad;
    const double sent = amount(amountSent);
    // The grid's amount for the side: a payment's comes negated.
    const double g = b->side > 0 ? sent : -sent;
    // Tested before the zero amount is skipped, so an unknown item gives kBad even with nothing to
    // settle.
    if (const int c = checkItem(db, settledId, billId, *b, g))
        return c;
    if (std::fabs(sent) < kEps)
        return 0; // nothing settled: a row of 0 stores nothing, and binds no bill to this one
    // A negative row is not tested, as it lowers the bill's total. The order of the calls matters:
    // on a bill of 500, a return of -50 has to be stored before a sale of 550, which would
    // otherwise give kOverBill.
    if (g > 0 && !withinBill(db, billId, *b, g))
        return kOverBill;
    // The opening item has no row in the bill index to read a type from.
    const int settledType = settledId == kOpeningItem
        ? kOpeningType
        : db.scalar(QStringLiteral("SELECT BillType FROM AAAAABG WHERE BillID = ?"), {settledId}).toInt();
    // A receipt of 100 stores -100. A payment of 200 arrives as -200 and stores +200, which brings
    // the purchase's -200 to 0.
    insertRow(db, billId, settledId, settledType, 0, QString(), *b, 0, 0, -sent, -sent);
    return 0;
}

int saveWareSettlement(Db& db, const WareSettleRow& r)
{
    if (r.settledId == 0) {
        if (!moneyBill(db, r.billId))
            return kBad;
        db.run(QStringLiteral("DELETE FROM tv_settle WHERE BillID = ? AND Mode = 1"), {r.billId});
        return 0;
    }
    const std::optional<MoneyBill> b = settlingBill(db, r.billId, r.client, r.saveKind);
    if (!b)
        return kBad;
    const std::optional<Line> l = goodsLine(db, r.detailId, b->side);
    // Without this match, checkItem could pass on one bill while the row used up a line of
    // another. It also turns away the opening item, which has no lines.
    if (!l || l->billId != r.settledId || l->ware != r.ware.trimmed())
        return kBad;
    const double g = amount(r.amount);
    // The item and the line are both tested: a line open at 100 on a bill with only 30 left takes
    // no more than 30.
    if (const int c = checkItem(db, r.settledId, r.billId, *b, g))
        return c;
    if (const int c = checkLine(db, r.detailId, r.billId, *b, r.quantity, g))
        return c;
    // Both must be nil to skip the row, since a quantity can be settled without an amount.
    if (std::fabs(g) < kEps && std::fabs(r.quantity) < 0.0005)
        return 0;
    if (g > 0 && !withinBill(db, r.billId, *b, g))
        return kOverBill;
    const int settledType = db.scalar(QStringLiteral("SELECT BillType FROM AAAAABG WHERE BillID = ?"), {r.settledId}).toInt();
    // JieSumTo keeps the amount for the side, Effect is turned: a receipt of 150 stores 150 and
    // -150, a payment of 80 stores 80 and +80.
    insertRow(db, r.billId, r.settledId, settledType, r.detailId, l->ware, *b, 1, r.quantity, g, -b->side * g);
    return 0;
}

int recheckSettlement(Db& db, qint64 billId)
{
    const auto items = db.rows(QStringLiteral("SELECT DISTINCT SettleBillID FROM tv_settle WHERE BillID = ?"), {billId});
    // This comes before moneyBill, which refuses every type that settles nothing; a bill without
    // stored rows passes whatever its type.
    if (items.isEmpty())
        return 0;
    const std::optional<MoneyBill> b = moneyBill(db, billId);
    if (!b)
        return kBad;
    // Two drafts can each store 400 against the same sale of 400, as neither counts for the other.
    // The first one posted passes here; the second finds 400 settled by others plus its own 400
    // and gets kOverOpen.
    for (const QVariantList& i : items)
        if (const int c = checkItem(db, i.value(0).toLongLong(), billId, *b, 0))
            return c;
    for (const QVariantList& d : db.rows(QStringLiteral("SELECT DISTINCT SettleDetailID FROM tv_settle WHERE BillID = ? AND Mode = 1"), {billId}))
        if (const int c = checkLine(db, d.value(0).toLongLong(), billId, *b, 0, 0))
            return c;
    // Covers the negative rows that the save calls let through without this test.
    return withinBill(db, billId, *b, 0) ? 0 : kOverBill;
}

// Contains no placeholders, so pasting it into a statement does not shift the binds.
QString itemOpenSql() { return QStringLiteral("(%1 + %2)").arg(kOwnEffect, kSettledEffect); }

QString settledTypesSql(int side) { return settledTypesOf(side); }

double itemOpenAmount(Db& db, qint64 billId)
{
    // The result is not turned for the side: a purchase with 200 still to pay gives -200.
    const auto r = db.rows(QStringLiteral("SELECT %1 FROM AAAAABG G WHERE G.BillID = ?").arg(itemOpenSql()), {billId});
    return r.isEmpty() ? 0 : amount(r[0].value(0).toDouble());
}

} // namespace tarvo::engine
