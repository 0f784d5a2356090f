/*
 * Answers the member-card reports with SELECT statements and writes nothing. memberStatistics
 * checks the kind letter, the dates and the day count, chooses the SQL text for that kind and
 * hands it to db.packet with its bound values. The SQL helpers above it return pieces of text, not
 * results, so they depend on the aliases the final query gives its tables: L for a log row, M for
 * a bill, C for the card, T for its type. Each piece that contains a ? adds to the list of bound
 * values, and that list must follow the order of the marks in the finished text.
 */
#include "MemberStats.h"
#include "BillTypes.h"
#include "TarvoDb.h"
#include <QList>
#include <QPair>

namespace tarvo::engine {
namespace {

// Accepts a real calendar day in the ten-character form, so "2025-02-30" fails. The form matters
// beyond validity: the range test here and the BETWEEN in the SQL compare days as text, which
// matches calendar order only when year, month and day have a fixed width.
bool isDay(const QString& s)
{
    return QDate::fromString(s, QStringLiteral("yyyy-MM-dd")).isValid();
}

// A log row's day within the range; the log's Date holds the time after the day.
const QString kInRange = QStringLiteral("substr(L.Date, 1, 10) BETWEEN ? AND ?");

// SQL expression that turns the Kind of a stored-value log row into its display name. A kind
// outside 1 to 8 gives an empty name, not NULL. A new kind in the log needs a branch here to be
// shown with a name.
QString valueKindName()
{
    return QStringLiteral("CASE L.Kind WHEN 1 THEN '充值' WHEN 2 THEN '取款' WHEN 3 THEN '消费' WHEN 4 THEN '退款' "
                          "WHEN 5 THEN '更正' WHEN 6 THEN '冲红退回' WHEN 7 THEN '撤销冲红' WHEN 8 THEN '退货退款' ELSE '' END");
}

// The points log has its own numbering, so the two name lists can't be shared. Kind 1 covers
// manual changes both ways and is named by the sign: -50 is shown as a deduction, 50 as an
// addition.
QString pointsKindName()
{
    return QStringLiteral("CASE L.Kind WHEN 1 THEN CASE WHEN L.Points < 0 THEN '手工扣减' ELSE '手工增加' END "
                          "WHEN 2 THEN '积分兑换' WHEN 3 THEN '消费积分' WHEN 6 THEN '冲红扣回' WHEN 7 THEN '撤销冲红' ELSE '' END");
}

const QString kCardColumns = QStringLiteral("C.CardID, C.CardNo, C.HolderName, COALESCE(T.MemberTypeName, '') AS MemberTypeName");
// The LEFT JOIN keeps a card whose type row is gone; the COALESCE in kCardColumns then gives it an
// empty type name.
const QString kCardJoin = QStringLiteral("FROM AAAAACW C LEFT JOIN AAAAACZ T ON T.MemberTypeID = C.MemberTypeID");

// The sign each posted bill type with a card gives its goods in the consumption: a sale counts,
// its return takes back; money bills (a wage bill keeps a year in VipCardID) count nothing.
QString consumptionSign(Db& db)
{
    QString cases;
    // Asks which bill types occur on posted bills with a card, so the CASE holds a branch for just
    // those types.
    for (const QVariantList& r : db.rows(QStringLiteral("SELECT DISTINCT BillType FROM AAAAABG WHERE VipCardID > 0 AND Draft = 2"))) {
        const int type = r.value(0).toInt();
        // A skipped type falls to ELSE 0, and the consumption query drops bills with sign 0, so
        // they change neither the sum nor the bill count.
        if (billtypes::BillTypeClassOf(type).form == QLatin1String("M"))
            continue;
        // Goods coming into stock on a bill with a card mean the customer brought them back, hence
        // -1.
        const bool back = billtypes::GetBillStockDirection(type) == billtypes::DirIn;
        cases += QStringLiteral(" WHEN %1 THEN %2").arg(type).arg(back ? -1 : 1);
    }
    // A CASE needs at least one WHEN, so with no types found the expression is the plain number 0.
    return cases.isEmpty() ? QStringLiteral("0") : QStringLiteral("CASE M.BillType") + cases + QStringLiteral(" ELSE 0 END");
}

// The till's records with a card, as the bills of the consumption count them: a sale (117) counts,
// a return (118) takes back. Stored and merged records count; a merged record's sale bill carries
// no card, and the copy of a sale posted at once is counted by that sale bill.
QString tillConsumption()
{
    // The row amounts are taken with abs, so the sign comes from the bill type alone. N counts
    // returns as well: a sale of 100 and a return of 30 give N 2 and Amount 70. The text holds two
    // ? marks, the start and end day.
    return QStringLiteral("SELECT M.VipCardID AS CardID, COUNT(*) AS N, SUM(CASE M.BillType WHEN 118 THEN -1 ELSE 1 END * (SELECT "
                          "COALESCE(SUM(abs(R.TaxSumTo)), 0) FROM AAAAAAZ R WHERE R.BillID = M.BillID AND R.Orientation = 1001 AND "
                          "R.WareID <> '')) AS Amount FROM AAAAABK M WHERE M.VipCardID > 0 AND M.Draft IN (3, 2) AND M.BillType IN "
                          "(117, 118) AND substr(M.Date, 1, 10) BETWEEN ? AND ? GROUP BY M.VipCardID");
}

// The month-days of the coming Days days with their distance from today. A birthday on 29
// February is kept on the 28th in a year without one.
QList<QPair<QString, int>> comingDays(const QDate& today, int days)
{
    // Both ends count, so days = 0 still yields today. From 2025-02-27 with days = 2 the list is
    // 02-27 at 0, 02-28 at 1, 02-29 at 1 and 03-01 at 2. In a leap year 02-29 comes from the
    // calendar itself and isn't added a second time.
    QList<QPair<QString, int>> out;
    for (int i = 0; i <= days; ++i) {
        const QDate d = today.addDays(i);
        out.append({d.toString(QStringLiteral("MM-dd")), i});
        if (d.month() == 2 && d.day() == 28 && !QDate::isLeapYear(d.year()))
            out.append({QStringLiteral("02-29"), i});
    }
    return out;
}

} // namespace

// The result 0 has a second use: memberStatistics refuses a kind that has no right here. A new
// kind must therefore be added to this switch as well as to the query switch.
int memberStatRight(QChar kind)
{
    switch (kind.unicode()) {
    case 'C': return 320;
    case 'I': case 'N': case 'B': return 321;
    case 'P': return 325;
    case 'S': case 'O': case 'L': case 'D': return 322;
    default: return 0;
    }
}

// A refused query returns an empty array with *code -1 and *rows 0, both set before the first
// check. *code turns 0 only after a query text has been built.
QByteArray memberStatistics(Db& db, const MemberStatQuery& q, const QDate& today, int* rows, int* code)
{
    *code = -1;
    *rows = 0;
    const QChar k = q.kind;
    // Kinds that need a date range. 'P' and 'B' ignore the dates, so blank ones are accepted
    // there.
    const bool ranged = QStringLiteral("CINSOLD").contains(k);
    // The text comparison of the two days is reached only after isDay has accepted both, which
    // makes it a true date comparison. Equal days are a valid range of one day.
    if (memberStatRight(k) == 0 || (ranged && (!isDay(q.startDate) || !isDay(q.endDate) || q.startDate > q.endDate))
        || (k == QLatin1Char('B') && (q.days < 0 || q.days > 366)))
        return {};
    const QString card = q.cardNo.trimmed();
    // One text serves both cases: an empty card number makes the first test true for each row,
    // otherwise the second test picks the card. It has two ? marks, so the card number is bound
    // twice.
    const QString cardFilter = QStringLiteral(" AND (? = '' OR C.CardNo = ?)");
    QString sql;
    QVariantList b;
    switch (k.unicode()) {
    // A log entry's bill can be in either of two bill tables, so both are joined and the first
    // number found is used. Entries without a bill stay in the list with an empty number.
    case 'C':
        sql = QStringLiteral("SELECT L.LogID, L.Date, C.CardNo, C.HolderName, L.Kind, %1 AS KindName, L.SumTo, L.Balance, L.BillID, "
                             "L.BillType, COALESCE(M.Number, K.Number, '') AS Number, L.OperatorID, L.Memo FROM AAAAACR L JOIN AAAAACW C ON "
                             "C.CardID = L.CardID LEFT JOIN AAAAABG M ON M.BillID = L.BillID AND L.BillID > 0 LEFT JOIN AAAAABK K ON "
                             "K.BillID = L.BillID AND L.BillID > 0 WHERE ")
                  .arg(valueKindName())
              + kInRange + cardFilter + QStringLiteral(" ORDER BY L.LogID");
        b = {q.startDate, q.endDate, card, card};
        break;
    case 'I':
        // The bill type is read here from whichever bill table matched, with 0 when neither did.
        sql = QStringLiteral("SELECT L.LogID, L.Date, C.CardNo, C.HolderName, L.Kind, %1 AS KindName, L.Points, L.Total, L.BillID, "
                             "COALESCE(M.BillType, K.BillType, 0) AS BillType, COALESCE(M.Number, K.Number, '') AS Number, L.OperatorID, "
                             "L.Memo FROM AAAAACQ L JOIN AAAAACW C ON C.CardID = L.CardID LEFT JOIN AAAAABG M ON M.BillID = L.BillID AND "
                             "L.BillID > 0 LEFT JOIN AAAAABK K ON K.BillID = L.BillID AND L.BillID > 0 WHERE ")
                  .arg(pointsKindName())
              + kInRange + cardFilter + QStringLiteral(" ORDER BY L.LogID");
        b = {q.startDate, q.endDate, card, card};
        break;
    case 'P':
        // WHERE 1 = 1 is there because the card filter begins with AND. The figures are the card's
        // running totals, so no dates are bound.
        sql = QStringLiteral("SELECT ") + kCardColumns
              + QStringLiteral(", C.IntegralIncSumTo, C.IntegralDecSumTo, C.IntegralSumValue, C.CardState ") + kCardJoin
              + QStringLiteral(" WHERE 1 = 1") + cardFilter + QStringLiteral(" ORDER BY C.CardNo");
        b = {card, card};
        break;
    case 'N':
        // The range selects cards by the day they were issued, but the balances and points summed
        // are those held now. The card number of the query isn't used for this kind.
        sql = QStringLiteral("SELECT C.MemberTypeID, COALESCE(T.MemberTypeName, '') AS MemberTypeName, COUNT(*) AS CardCount, "
                             "SUM(CASE WHEN C.CardState = 0 THEN 1 ELSE 0 END) AS InUseCount, SUM(C.BalanceMoney) AS BalanceMoney, "
                             "SUM(C.IntegralSumValue) AS IntegralSumValue ")
              + kCardJoin
              + QStringLiteral(" WHERE substr(C.SendDate, 1, 10) BETWEEN ? AND ? GROUP BY C.MemberTypeID ORDER BY C.MemberTypeID");
        b = {q.startDate, q.endDate};
        break;
    case 'S': {
        const QString sign = consumptionSign(db);
        // B collects bills and till records, V the net stored value paid, P the net points; a card
        // is listed if it appears in at least one. The log holds spending as a negative sum, so V
        // flips the sign: -100 spent and 30 given back show as 70 paid. UNION ALL can leave a card
        // with two rows in B, so the outer query groups B again; two posted bills of 300 together
        // and one till record of 50 become one line with 3 and 350.
        sql = QStringLiteral("WITH B AS (SELECT M.VipCardID AS CardID, COUNT(*) AS N, SUM(%1 * (SELECT COALESCE(SUM(abs(R.TaxSumTo)), 0) "
                             "FROM AAAACAX R WHERE R.BillID = M.BillID AND R.WareID <> '')) AS Amount FROM AAAAABG M WHERE "
                             "M.VipCardID > 0 AND M.Draft = 2 AND M.OldAbolish = 'F' AND %1 <> 0 AND substr(M.Date, 1, 10) BETWEEN ? "
                             "AND ? GROUP BY M.VipCardID UNION ALL %2), V AS (SELECT L.CardID, -SUM(L.SumTo) AS Paid FROM AAAAACR L "
                             "WHERE L.Kind IN (3, 4, 6, 7, 8) AND ")
                  .arg(sign, tillConsumption())
              + kInRange
              + QStringLiteral(" GROUP BY L.CardID), P AS (SELECT L.CardID, SUM(L.Points) AS Points FROM AAAAACQ L WHERE L.Kind IN "
                               "(3, 6, 7) AND ")
              + kInRange + QStringLiteral(" GROUP BY L.CardID) SELECT ") + kCardColumns
              + QStringLiteral(", COALESCE(B.N, 0) AS BillCount, round(COALESCE(B.Amount, 0), 2) AS SaleSumTo, round(COALESCE(V.Paid, 0), 2) "
                               "AS ValuePaid, COALESCE(P.Points, 0) AS Points ")
              + kCardJoin
              + QStringLiteral(" LEFT JOIN (SELECT CardID, SUM(N) AS N, SUM(Amount) AS Amount FROM B GROUP BY CardID) B ON B.CardID = "
                               "C.CardID LEFT JOIN V ON V.CardID = C.CardID LEFT JOIN P ON P.CardID = "
                               "C.CardID WHERE (B.CardID IS NOT NULL OR V.CardID IS NOT NULL OR P.CardID IS NOT NULL)")
              + cardFilter + QStringLiteral(" ORDER BY C.CardNo");
        // Four day pairs, in text order: posted bills, till records, value log, points log. The
        // card filter comes last.
        b = {q.startDate, q.endDate, q.startDate, q.endDate, q.startDate, q.endDate, q.startDate, q.endDate, card, card};
        break;
    }
    case 'O': {
        // Each use of this piece brings one ? for the start day. The end day isn't tested here
        // because the outer WHERE already cuts off later entries.
        auto sum = [](const QString& kinds) {
            return QStringLiteral("round(COALESCE(SUM(CASE WHEN substr(L.Date, 1, 10) >= ? AND L.Kind IN (%1) THEN L.SumTo END), 0), 2)")
                .arg(kinds);
        };
        // Withdrawals and spending are stored negative and shown positive through the leading
        // minus. The kinds 1 to 8 each fall in exactly one column, so opening + TopUp - Withdrawal
        // - Spending + Refund equals closing: 100 + 50 - 0 - 30 + 0 = 120. BalanceMoney is the
        // card's present balance and isn't cut off at the end day.
        sql = QStringLiteral("SELECT ") + kCardColumns
              + QStringLiteral(", round(COALESCE(SUM(CASE WHEN substr(L.Date, 1, 10) < ? THEN L.SumTo END), 0), 2) AS OpeningBalance, ")
              + sum(QStringLiteral("1")) + QStringLiteral(" AS TopUp, -") + sum(QStringLiteral("2")) + QStringLiteral(" AS Withdrawal, -")
              + sum(QStringLiteral("3, 7")) + QStringLiteral(" AS Spending, ") + sum(QStringLiteral("4, 5, 6, 8"))
              + QStringLiteral(" AS Refund, round(SUM(L.SumTo), 2) AS ClosingBalance, C.BalanceMoney ") + kCardJoin
              + QStringLiteral(" JOIN AAAAACR L ON L.CardID = C.CardID WHERE substr(L.Date, 1, 10) <= ?") + cardFilter
              + QStringLiteral(" GROUP BY C.CardID ORDER BY C.CardNo");
        // Five start days: one for the opening balance and one for each of the four sums. The end
        // day follows.
        b = {q.startDate, q.startDate, q.startDate, q.startDate, q.startDate, q.endDate, card, card};
        break;
    }
    case 'B': {
        // The range check admits no negative day count, so the list has at least today and VALUES
        // is never empty. Its bindings go first because W stands at the head of the text.
        const auto days = comingDays(today, q.days);
        QStringList values;
        for (const auto& d : days) {
            values << QStringLiteral("(?, ?)");
            b << d.first << d.second;
        }
        // A window near a full year can hold the same month-day twice, at its start and its end.
        // MIN with the grouping by card keeps one row with the nearer distance. Only cards in
        // state 0 whose birthday text starts with a full date are matched.
        sql = QStringLiteral("WITH W (MonthDay, Days) AS (VALUES %1) SELECT ").arg(values.join(QLatin1Char(',')))
              + kCardColumns + QStringLiteral(", C.HolderTel, C.HolderBirth, MIN(W.Days) AS Days ") + kCardJoin
              + QStringLiteral(" JOIN W ON W.MonthDay = substr(C.HolderBirth, 6, 5) WHERE C.CardState = 0 AND C.HolderBirth GLOB "
                               "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'")
              + cardFilter + QStringLiteral(" GROUP BY C.CardID ORDER BY Days, C.CardNo");
        b << card << card;
        break;
    }
    case 'L':
    case 'D': {
        // Shared by both kinds so that the summary and the row list select the same bills and
        // rows. It ends inside the WHERE clause, so the card filter can follow directly.
        const QString from = QStringLiteral(" FROM AAAACAX R JOIN AAAAABG M ON M.BillID = R.BillID JOIN AAAAACW C ON C.CardID = "
                                            "M.VipCardID LEFT JOIN AAAAAFT W ON W.SelfID = R.WareID WHERE R.IsCardFreeWare = 1 AND "
                                            "R.WareID <> '' AND M.Draft = 2 AND M.OldAbolish = 'F' AND substr(M.Date, 1, 10) BETWEEN ? "
                                            "AND ?");
        if (k == QLatin1Char('L'))
            sql = QStringLiteral("SELECT R.WareID, COALESCE(W.CodeName, '') AS CodeName, COALESCE(W.LongName, '') AS LongName, "
                                 "SUM(abs(R.Quantity)) AS Quantity, COUNT(DISTINCT M.VipCardID) AS CardCount, COUNT(DISTINCT M.BillID) "
                                 "AS BillCount")
                  + from + cardFilter + QStringLiteral(" GROUP BY R.WareID ORDER BY R.WareID");
        else
            sql = QStringLiteral("SELECT M.BillID, M.BillType, M.Date, M.Number, C.CardNo, C.HolderName, R.WareID, COALESCE(W.CodeName, '') "
                                 "AS CodeName, COALESCE(W.LongName, '') AS LongName, abs(R.Quantity) AS Quantity")
                  + from + cardFilter + QStringLiteral(" ORDER BY M.Date, M.BillID, R.WareID");
        b = {q.startDate, q.endDate, card, card};
        break;
    }
    // A kind that has a right but no query ends here, still with *code -1.
    default:
        return {};
    }
    *code = 0;
    return db.packet(sql, b, rows);
}

} // namespace tarvo::engine
