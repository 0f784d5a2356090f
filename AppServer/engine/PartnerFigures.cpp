/*
 * Builds partner analyses, balance lists, settlement lists and ageing amounts as large SQL
 * statements, and stores partner limits and ageing brackets. Amounts of settlement bills are held
 * in net-receivable terms, where a claim on the partner is positive and a debt to him negative;
 * listBillsSql derives them, and the settlement and ageing functions turn them into the signs they
 * return. Statements are put together from text pieces with positional binds, so values must be
 * appended in the order in which their question marks stand in the finished text. Functions whose
 * SQL uses tv_round call installRounding first.
 */
#include "PartnerFigures.h"
#include "AccountBooks.h"
#include "CompanyScope.h"
#include "MasterData.h"
#include "QueryTree.h"
#include "Settlement.h"
#include <QDate>
#include <QRegularExpression>

namespace tarvo::engine {

namespace {

// The kinds of business a ledger line belongs to, by its bill's type.
const QString kSaleTypes = QStringLiteral("115,116,120,121,152,166,226,227"); // sales and their returns, exchanges
// The types of kSaleTypes without 116, 120 and 227. It feeds SaleSum and the bill count of
// partnerAnalysis, while Sell takes the full list.
const QString kSalesOnly = QStringLiteral("115,121,152,166,226");             // what counts as a sale bill
// The sale, income, receipt, buy, expense and payment lists share no type. partnerAnalysis relies
// on that: a type standing in two of them would be counted in two columns, and one in none falls
// to ReceiveAdd or PayoutAdd.
const QString kOtherIncomeTypes = QStringLiteral("175,179,183");
const QString kReceiptTypes = QStringLiteral("171,180,229");
const QString kBuyTypes = QStringLiteral("112,113,119,122,156,163,224,225");
const QString kExpenseTypes = QStringLiteral("150,174,182");
const QString kPaymentTypes = QStringLiteral("172,228");

// The settlement list's types and the receipts' signs of the form that shows them.
const QString kListTypes = QStringLiteral("112,113,115,116,121,122,152,156,163,166,224,225,226,227");
// Must name the same types as the case list in settlementSideOf, since SQL and C++ each decide the
// side for themselves.
const QString kListReceivable = QStringLiteral("115,116,121,152,166,226,227");

// A money row's (1010 paid now, 1011 discount) effect on the partner's net receivable: the
// opposite of its own line, read by its account's nature.
const QString kMoneyEffect = QStringLiteral(
    "(CASE WHEN Orientation IN (1010, 1011) THEN -SumTo * (CASE WHEN substr(AccountID, 1, 5) IN ('00001', '00004', '00006') "
    "THEN 1 ELSE -1 END) ELSE 0 END)");

QDate dayOf(const QString& text)
{
    // The pattern insists on padded digits and the parse then rejects days that do not exist, such
    // as 30 February. A time after the first ten characters is ignored.
    static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QString t = text.trimmed().left(10);
    return re.match(t).hasMatch() ? QDate::fromString(t, Qt::ISODate) : QDate();
}

bool meansEveryone(const QString& id) { return id.trimmed().isEmpty() || id.trimmed() == kRoot || id.trimmed() == QLatin1String("%"); }

// A bill's pieces in net-receivable terms (bill alias G): E its lines on the partner's receivable
// less payable, Pay and Disc its paid-now and discount rows, Settled what posted, unreversed money
// bills settled of it, Subs how many of them did.
QString billPiecesSql()
{
    // These are correlated subqueries, so they work only inside a statement that calls the bill
    // table G. Pay and Disc turn the sign of the money row: 30 on an account under 00001 gives
    // -30, as money received lowers what the partner owes.
    return QStringLiteral(
        "(SELECT COALESCE(SUM(CASE WHEN N.AccountID = '0000100005' THEN N.SumTo ELSE -N.SumTo END), 0) FROM AAAAAAN N "
        "WHERE N.BillID = G.BillID AND N.AccountID IN ('0000100005', '0000200001') AND N.ClientID = G.ClientID) AS E, "
        "(SELECT COALESCE(SUM(-N.SumTo * (CASE WHEN substr(N.AccountID, 1, 5) IN ('00001', '00004', '00006') THEN 1 ELSE -1 END)), 0) "
        "FROM AAAAAAN N WHERE N.BillID = G.BillID AND N.Orientation = 1010) AS Pay, "
        "(SELECT COALESCE(SUM(-N.SumTo * (CASE WHEN substr(N.AccountID, 1, 5) IN ('00001', '00004', '00006') THEN 1 ELSE -1 END)), 0) "
        "FROM AAAAAAN N WHERE N.BillID = G.BillID AND N.Orientation = 1011) AS Disc, "
        "(SELECT COALESCE(SUM(S.Effect), 0) FROM tv_settle S JOIN AAAAABG M ON M.BillID = S.BillID "
        "WHERE S.SettleBillID = G.BillID AND M.Draft = 2 AND M.OldAbolish <> 'T') AS Settled, "
        "(SELECT COUNT(*) FROM tv_settle S JOIN AAAAABG M ON M.BillID = S.BillID "
        "WHERE S.SettleBillID = G.BillID AND M.Draft = 2 AND M.OldAbolish <> 'T') AS Subs");
}

// σ and the list's sign of a type as SQL over column `type`.
QString sideSql(const QString& type) { return QStringLiteral("(CASE WHEN %1 IN (%2) THEN 1 ELSE -1 END)").arg(type, kListReceivable); }
// These four types count against their side: with σ 1, type 116 gets ε -1, so an E of -40 becomes
// a Total of 40.
QString showSignSql(const QString& type) { return QStringLiteral("(CASE WHEN %1 IN (113, 116, 225, 227) THEN -1 ELSE 1 END)").arg(type); }

// A partner or staff condition: the id and everything under it.
QString underCondition(const QString& column, const QString& id, QVariantList& binds)
{
    if (meansEveryone(id))
        return {};
    // The bind is added only together with its condition, which keeps the question marks and the
    // values in step.
    binds << QString(id.trimmed() + QLatin1Char('%'));
    return QStringLiteral(" AND %1 LIKE ?").arg(column);
}

// The posted, unreversed bills of the settlement list with their pieces and magnitudes (ε the
// bill's effect sign σ × its list sign): Total, Paid, Discount, SettledAmt, all unsigned for the
// usual bill, and Open its open amount in net-receivable terms.
QString listBillsSql(const QString& where)
{
    // Take a bill of type 115 (σ 1, ε 1) with E 70, a paid-now row giving Pay -30, and a later
    // settlement with effect -50. Total is 70 + 30 = 100, Paid 30, SettledAmt 50 and Open 70 - 50
    // = 20, which equals Total less Paid, Discount and SettledAmt. For type 112 (σ -1, ε -1) an E
    // of -200 gives a Total of 200, while Open stays at -200 until something settles it.
    return QStringLiteral(
               "SELECT X.*, X.Eps * (X.E - X.Pay - X.Disc) AS Total, -X.Eps * X.Pay AS Paid, -X.Eps * X.Disc AS Discount, "
               "-X.Eps * X.Settled AS SettledAmt, X.E + X.Settled AS Open FROM (SELECT G.BillID, G.BillType, G.Number, G.Date, G.ClientID, "
               "G.PersonID, G.AuditingMan, G.Summary, G.Memo, G.CompanyID, %1 AS Sigma, %1 * %2 AS Eps, %3 FROM AAAAABG G "
               "WHERE G.Draft = 2 AND G.OldAbolish <> 'T' AND G.Abolish <> 'T' AND G.BillType IN (%4)%5) X")
        .arg(sideSql(QStringLiteral("G.BillType")), showSignSql(QStringLiteral("G.BillType")), billPiecesSql(), kListTypes, where);
}

// The names a bill row shows.
const QString kNames = QStringLiteral(
    "COALESCE((SELECT MIN(Q.LongName) FROM AAAAABQ Q WHERE Q.BillType = %1.BillType), '') AS BillName, "
    "COALESCE((SELECT B.LongName FROM AAAAABY B WHERE B.SelfID = %1.ClientID), '') AS ClientName, "
    "COALESCE((SELECT A.LongName FROM AAAAADG A WHERE A.SelfID = %1.AuditingMan), '') AS AuditingManName, "
    "COALESCE((SELECT E.LongName FROM AAAAADG E WHERE E.SelfID = %1.PersonID), '') AS PersonName");

// The rows that settled a bill: its own paid-now amount, then every settlement of a posted,
// unreversed money bill, by date. Columns: the settling bill (M), the part (Part, unsigned), the
// settling bill's total (Whole).
QString settlingRowsSql()
{
    // The bill filter is embedded twice, once in each half of the union, so callers bind the bill
    // id twice. K puts the bill's own payment ahead of the money bills whatever their dates, and
    // the tiny threshold leaves that row out when nothing was paid at once. Part uses the same
    // sign rule as SettledAmt, so the parts add up to Paid plus SettledAmt.
    return QStringLiteral(
               "SELECT * FROM (SELECT 0 AS K, G.BillID AS GatheringBillID, G.BillType, G.Number, G.Date, G.ClientID, G.PersonID, "
               "G.AuditingMan, G.Summary, G.Memo, Y.Paid AS Part, Y.Paid AS Whole FROM (%1) Y JOIN AAAAABG G ON G.BillID = Y.BillID "
               "WHERE ABS(Y.Paid) > 0.000001 "
               "UNION ALL SELECT 1 AS K, M.BillID, M.BillType, M.Number, M.Date, M.ClientID, M.PersonID, M.AuditingMan, M.Summary, "
               "M.Memo, -Y.Eps * S.Effect AS Part, M.SumTo AS Whole FROM (%1) Y JOIN tv_settle S ON S.SettleBillID = Y.BillID "
               "JOIN AAAAABG M ON M.BillID = S.BillID WHERE M.Draft = 2 AND M.OldAbolish <> 'T') R ORDER BY R.K, R.Date, "
               "R.GatheringBillID")
        .arg(listBillsSql(QStringLiteral(" AND G.BillID = ?")));
}

} // namespace

// Gives one row for each partner that is a leaf, not deleted and not "00000", with the business of
// the period and the balances around it. A date that cannot be read returns false and leaves the
// packet untouched.
bool partnerAnalysis(Db& db, const QString& company, const QString& from, const QString& to, QByteArray* packet, int* rows)
{
    const QDate first = dayOf(from), last = dayOf(to);
    if (!first.isValid() || !last.isValid())
        return false;
    installRounding(db);
    // The end is exclusive, the day after the last one, so entries carrying a time on the last day
    // still count. For 1 to 31 March the bounds are 1 March and 1 April; lines in between get P =
    // 1, later ones P = 0.
    const QString since = first.toString(Qt::ISODate), after = last.addDays(1).toString(Qt::ISODate);
    // The later bound comes first because its question mark stands in the select list, ahead of
    // the WHERE. After these two follow the company of the lines, the company of the balances, the
    // two days and company of the sale count, and last the company of the limits.
    QVariantList binds{after, since};
    // The partners' lines from the first day on: enough for the period's business and, taken from
    // the current balance, for the balances at its start and at its end.
    QString lines = QStringLiteral(
                        "SELECT ClientID AS C, BillType AS T, AccountID AS A, Orientation AS O, SumTo AS V, "
                        "CASE WHEN Date < ? THEN 1 ELSE 0 END AS P, %1 AS M FROM AAAAAAN WHERE Date >= ? AND ClientID <> '' AND "
                        "(AccountID IN ('0000100005', '0000200001', '0000200007', '0000100011') OR Orientation IN (1010, 1011))")
                        .arg(kMoneyEffect);
    lines += companyCondition(QStringLiteral("CompanyID"), company, binds);
    // Balances are worked back from today's. With a current receivable of 500, lines of 200 since
    // the first day (RecSince) and 50 of them after the last (RecAfter), the opening balance is
    // 500 - 200 = 300 and the closing one 500 - 50 = 450.
    const QString ar = QStringLiteral("A = '0000100005'"), ap = QStringLiteral("A = '0000200001'");
    auto in = [](const QString& types) { return QStringLiteral("T IN (%1)").arg(types); };
    // The order of the WHEN branches matters: lines after the period drop out first, then the
    // partner account is taken before the money rows. A sale with 70 on the receivable and 30 paid
    // now gives Sell 70 + 30 = 100 and SellReceive 30. A receipt that lowers the receivable by 50
    // and holds a discount row of 5 on an account under 00004 gives SellReceive 50 - 5 = 45 and
    // SellPref 5. The buying columns mirror this with the opposite sign of M.
    const QString sums = QStringLiteral(
        "SUM(CASE WHEN %1 THEN V ELSE 0 END) AS RecSince, SUM(CASE WHEN %1 AND P = 0 THEN V ELSE 0 END) AS RecAfter, "
        "SUM(CASE WHEN %2 THEN V ELSE 0 END) AS PaySince, SUM(CASE WHEN %2 AND P = 0 THEN V ELSE 0 END) AS PayAfter, "
        "SUM(CASE WHEN A = '0000200007' THEN V ELSE 0 END) AS PreRecSince, SUM(CASE WHEN A = '0000200007' AND P = 0 THEN V ELSE 0 END) "
        "AS PreRecAfter, SUM(CASE WHEN A = '0000100011' THEN V ELSE 0 END) AS PrePaySince, "
        "SUM(CASE WHEN A = '0000100011' AND P = 0 THEN V ELSE 0 END) AS PrePayAfter, "
        "SUM(CASE WHEN P = 0 THEN 0 WHEN %3 AND %1 THEN V WHEN %3 THEN -M ELSE 0 END) AS Sell, "
        "SUM(CASE WHEN P = 0 THEN 0 WHEN %4 AND %1 THEN V WHEN %4 THEN -M ELSE 0 END) AS SaleSum, "
        "SUM(CASE WHEN P = 1 AND %5 AND %1 THEN V ELSE 0 END) AS OtherIncome, "
        "SUM(CASE WHEN P = 0 THEN 0 WHEN %3 AND O = 1010 THEN -M WHEN %6 AND %1 THEN -V WHEN %6 AND O = 1011 THEN M ELSE 0 END) "
        "AS SellReceive, SUM(CASE WHEN P = 1 AND (%3 OR %6) AND O = 1011 THEN -M ELSE 0 END) AS SellPref, "
        "SUM(CASE WHEN P = 1 AND %1 AND NOT (%3 OR %5 OR %6) THEN V ELSE 0 END) AS ReceiveAdd, "
        "SUM(CASE WHEN P = 1 AND A = '0000200007' THEN V ELSE 0 END) AS SellPreReceive, "
        "SUM(CASE WHEN P = 0 THEN 0 WHEN %7 AND %2 THEN V WHEN %7 THEN M ELSE 0 END) AS Buy, "
        "SUM(CASE WHEN P = 1 AND %8 AND %2 THEN V ELSE 0 END) AS Expense, "
        "SUM(CASE WHEN P = 0 THEN 0 WHEN %7 AND O = 1010 THEN M WHEN %9 AND %2 THEN -V WHEN %9 AND O = 1011 THEN -M ELSE 0 END) "
        "AS BuyPayout, SUM(CASE WHEN P = 1 AND (%7 OR %9) AND O = 1011 THEN M ELSE 0 END) AS BuyPref, "
        "SUM(CASE WHEN P = 1 AND %2 AND NOT (%7 OR %8 OR %9) THEN V ELSE 0 END) AS PayoutAdd, "
        "SUM(CASE WHEN P = 1 AND A = '0000100011' THEN V ELSE 0 END) AS BuyPrePayable")
                             .arg(ar, ap, in(kSaleTypes), in(kSalesOnly), in(kOtherIncomeTypes), in(kReceiptTypes), in(kBuyTypes),
                                  in(kExpenseTypes), in(kPaymentTypes));
    // WHERE 1 gives the company condition, which begins with AND, something to follow, and leaves
    // valid SQL when that condition is empty.
    QString balances = QStringLiteral("SELECT ClientID AS C, SUM(ReceiveSumTo) AS R, SUM(PayableSumTo) AS P, SUM(PreReceiveSumTo) AS PR, "
                                      "SUM(PrePayableSumTo) AS PP FROM AAAAABW WHERE 1");
    balances += companyCondition(QStringLiteral("CompanyID"), company, binds);
    balances += QStringLiteral(" GROUP BY ClientID");
    QString sales = QStringLiteral("SELECT ClientID AS C, COUNT(*) AS N FROM AAAAABG WHERE Draft = 2 AND OldAbolish <> 'T' AND "
                                   "Abolish <> 'T' AND BillType IN (%1) AND Date >= ? AND Date < ?")
                        .arg(kSalesOnly);
    binds << since << after;
    sales += companyCondition(QStringLiteral("CompanyID"), company, binds);
    sales += QStringLiteral(" GROUP BY ClientID");
    // The limits are a company's own (what the setup dialog stores); for every company the sums'.
    const bool all = meansEveryone(company);
    const QString limits = all ? QStringLiteral("T.ReceiveLimit AS RL, T.PayableLimit AS PL")
                               : QStringLiteral("COALESCE(K.ReceiveLimit, 0) AS RL, COALESCE(K.PayableLimit, 0) AS PL");
    // Unlike the sums, which take in companies by prefix, the limits are joined on the exact
    // company. ClientID and CompanyID together are unique in AAAAABW, as the upsert in
    // savePartnerLimits requires, so this join cannot double a partner's row.
    const QString limitJoin =
        all ? QString() : QStringLiteral(" LEFT JOIN AAAAABW K ON K.ClientID = T.SelfID AND K.CompanyID = ?");
    if (!all)
        binds << company.trimmed();
    // The left joins keep partners without lines, balances or sales in the list, and COALESCE
    // turns their missing sums into 0. Rounding comes last, on the finished figures, so the parts
    // are added unrounded.
    const QString sql = QStringLiteral(
        "WITH L AS MATERIALIZED (SELECT C, %1 FROM (%2) GROUP BY C), W AS MATERIALIZED (%3), S AS MATERIALIZED (%4), "
        "F AS (SELECT T.SelfID, T.CodeName, T.LongName, T.ShortName, T.BankACount AS BankAcount, T.Telephone, T.Linkman, T.Address, "
        "T.Memo, COALESCE(W.R, 0) AS R, COALESCE(W.P, 0) AS Pa, COALESCE(W.PR, 0) AS PR, COALESCE(W.PP, 0) AS PP, L.*, "
        "COALESCE(S.N, 0) AS SellCount, %5 FROM AAAAABY T LEFT JOIN L ON L.C = T.SelfID LEFT JOIN W ON W.C = T.SelfID "
        "LEFT JOIN S ON S.C = T.SelfID%6 WHERE T.NodeSum = 0 AND T.Deleted = 0 AND T.SelfID <> '00000') "
        "SELECT SelfID, CodeName, LongName, ShortName, BankAcount, Telephone, Linkman, Address, Memo, "
        "tv_round(R - COALESCE(RecSince, 0), 2) AS InitReceiveSumToD, tv_round(Pa - COALESCE(PaySince, 0), 2) AS InitPayableSumToD, "
        "tv_round(COALESCE(Sell, 0), 2) AS SellSumTo, tv_round(COALESCE(OtherIncome, 0), 2) AS OtherIncomeSumTo, "
        "tv_round(COALESCE(SellReceive, 0), 2) AS SellReceiveSumTo, tv_round(COALESCE(SellPref, 0), 2) AS SellPreferentialSumTo, "
        "tv_round(COALESCE(ReceiveAdd, 0), 2) AS ReceiveAddSumTo, tv_round(COALESCE(SellPreReceive, 0), 2) AS SellPreReceiveSumTo, "
        "tv_round(COALESCE(Buy, 0), 2) AS BuySumTo, tv_round(COALESCE(Expense, 0), 2) AS ExpenseSumTo, "
        "tv_round(COALESCE(BuyPayout, 0), 2) AS BuyPayoutSumTo, tv_round(COALESCE(BuyPref, 0), 2) AS BuyPreferentialSumTo, "
        "tv_round(COALESCE(PayoutAdd, 0), 2) AS PayoutAddSumTo, tv_round(COALESCE(BuyPrePayable, 0), 2) AS BuyPrePayableSumTo, "
        "tv_round(R - COALESCE(RecAfter, 0), 2) AS ReceiveSumTo, tv_round(Pa - COALESCE(PayAfter, 0), 2) AS PayableSumTo, "
        "tv_round(PR - COALESCE(PreRecAfter, 0), 2) AS PreReceiveSumTo, tv_round(PP - COALESCE(PrePayAfter, 0), 2) AS PrePayableSumTo, "
        "tv_round(RL, 2) AS ReceiveLimit, tv_round(PL, 2) AS PayableLimit, SellCount AS Sell, tv_round(COALESCE(SaleSum, 0), 2) AS SumTo "
        "FROM F ORDER BY SelfID")
                            .arg(sums, lines, balances, sales, limits, limitJoin);
    *packet = db.packet(sql, binds, rows);
    return true;
}

// Limits belong to one definite company and one leaf partner that is not deleted; a blank company,
// kRoot or "%" is refused, as is a limit below 0 or above kMax.
int savePartnerLimits(Db& db, const QString& company, const QString& client, double receiveLimit, double payableLimit)
{
    const QString co = company.trimmed(), id = client.trimmed();
    constexpr double kMax = 99999999.9999;
    auto within = [](double v) { return v >= 0 && v <= kMax; };
    if (meansEveryone(co) || !isRecordId(co) || !isRecordId(id) || id == kRoot || !within(receiveLimit) || !within(payableLimit))
        return figurecode::kBad;
    if (!db.scalar(QStringLiteral("SELECT 1 FROM AAAAABY WHERE SelfID = ? AND NodeSum = 0 AND Deleted = 0"), {id}).isValid())
        return figurecode::kBad;
    // The row also carries the partner's balances, so an existing one has just its two limits
    // changed; replacing the whole row would lose the sums.
    db.run(QStringLiteral("INSERT INTO AAAAABW (ClientID, CompanyID, ReceiveLimit, PayableLimit) VALUES (?, ?, ?, ?) "
                          "ON CONFLICT (ClientID, CompanyID) DO UPDATE SET ReceiveLimit = excluded.ReceiveLimit, "
                          "PayableLimit = excluded.PayableLimit"),
           {id, co, receiveLimit, payableLimit});
    return 0;
}

// The tree comes from the partner table AAAAABY and its figures from AAAAABW, summed per partner
// over the companies the filter admits. The statement and its binds travel together in
// leafFigures.
std::unique_ptr<RowStream> clientBalances(Db& db, const QString& company, int* rows)
{
    QueryTreeSpec spec;
    spec.table = QStringLiteral("AAAAABY");
    spec.rows = TreeRows::Subtree;
    spec.figureColumns = {QStringLiteral("ReceiveSumTo"),     QStringLiteral("PayableSumTo"),     QStringLiteral("PreReceiveSumTo"),
                          QStringLiteral("PrePayableSumTo"),  QStringLiteral("InitReceiveSumTo"), QStringLiteral("InitPayableSumTo"),
                          QStringLiteral("InitPreReceiveSumTo"), QStringLiteral("InitPrePayableSumTo")};
    QVariantList binds;
    QStringList sums;
    // Each sum keeps the name of its column, so the query delivers the very names listed in
    // figureColumns, and in that order.
    for (const QString& f : spec.figureColumns)
        sums << QStringLiteral("SUM(%1) AS %1").arg(f);
    QString sql = QStringLiteral("SELECT ClientID AS SelfID, %1 FROM AAAAABW WHERE 1").arg(sums.join(QStringLiteral(", ")));
    sql += companyCondition(QStringLiteral("CompanyID"), company, binds);
    sql += QStringLiteral(" GROUP BY ClientID");
    spec.leafFigures = SqlText{sql, binds};
    for (int i = 0; i < spec.figureColumns.size(); ++i)
        spec.figureDecimals << 2;
    spec.columns = QStringLiteral("T.Telephone AS Telephone, T.MovePhone AS MovePhone, T.Address AS Address, T.BankACount AS BankACount, "
                                  "T.AreaID AS AreaID");
    return streamQueryTree(db, spec, rows);
}

bool isSettlementListType(int billType)
{
    switch (billType) {
    case 112: case 113: case 115: case 116: case 121: case 122: case 152:
    case 156: case 163: case 166: case 224: case 225: case 226: case 227: return true;
    default: return false;
    }
}

int settlementSideOf(int billType)
{
    // This check must come first, since the default below would otherwise put types outside the
    // list on the payable side.
    if (!isSettlementListType(billType))
        return 0;
    switch (billType) {
    case 115: case 116: case 121: case 152: case 166: case 226: case 227: return 1;
    default: return -1;
    }
}

int settlementShowSignOf(int billType)
{
    // Has to match the type list in showSignSql.
    return billType == 113 || billType == 116 || billType == 225 || billType == 227 ? -1 : 1;
}

QByteArray settlementBills(Db& db, const SettlementFilter& f, int* rows)
{
    installRounding(db);
    QVariantList binds;
    QString where = companyCondition(QStringLiteral("G.CompanyID"), f.company, binds);
    where += underCondition(QStringLiteral("G.ClientID"), f.client, binds);
    where += underCondition(QStringLiteral("G.PersonID"), f.staff, binds);
    // A blank or unreadable day leaves this end of the range open instead of failing the call.
    if (const QDate d = dayOf(f.from); d.isValid()) {
        where += QStringLiteral(" AND G.Date >= ?");
        binds << d.toString(Qt::ISODate);
    }
    if (const QDate d = dayOf(f.to); d.isValid()) {
        where += QStringLiteral(" AND G.Date < ?");
        binds << d.addDays(1).toString(Qt::ISODate);
    }
    // The amounts are multiplied by σ, so the payable side comes out negative: a purchase with
    // Total 200 has VchSumTo -200. A sale of 100 with 30 paid at once and 50 settled later shows
    // GatheringSumTo 80 and BalanceSumTo 20. SubCount is the number of rows billReceipts returns
    // for the bill, as both use the same threshold and the same conditions on the money bills.
    const QString sql =
        QStringLiteral("SELECT Y.BillID, Y.BillType, %1, Y.Number, Y.Date, Y.Summary, Y.Memo, tv_round(Y.Sigma * Y.Total, 2) AS VchSumTo, "
                       "tv_round(Y.Discount, 2) AS IgnoreSumTo, tv_round(Y.Sigma * (Y.Paid + Y.SettledAmt) + Y.Discount, 2) "
                       "AS GatheringSumTo, tv_round(Y.Sigma * (Y.Total - Y.Paid - Y.SettledAmt - Y.Discount), 2) AS BalanceSumTo, "
                       "0.0 AS ConveySumTo, CASE WHEN ABS(tv_round(Y.Open, 2)) < 0.005 THEN 1 ELSE 0 END AS IsFinished, "
                       "Y.Subs + CASE WHEN ABS(Y.Paid) > 0.000001 THEN 1 ELSE 0 END AS SubCount FROM (%2) Y ORDER BY Y.Date, Y.BillID")
            .arg(kNames.arg(QStringLiteral("Y")), listBillsSql(where));
    return db.packet(sql, binds, rows);
}

QByteArray billReceipts(Db& db, qint64 billId, int* rows)
{
    installRounding(db);
    const QString sql = QStringLiteral("SELECT R.GatheringBillID, R.BillType, %1, R.Number, R.Date, R.Summary, R.Memo, "
                                       "tv_round(R.Part, 2) AS GatheringSumTo, tv_round(R.Whole, 2) AS SumTo FROM (%2) R")
                            .arg(kNames.arg(QStringLiteral("R")), settlingRowsSql());
    // Bound twice because settlingRowsSql filters on the bill in both halves of its union.
    return db.packet(sql, {billId, billId}, rows);
}

int billCollections(Db& db, qint64 billId, QByteArray* packet, int* rows)
{
    installRounding(db);
    const auto bill = db.rows(QStringLiteral("SELECT Y.Date, Y.Number, Y.Summary, Y.Total, COALESCE(B.LongName, '') FROM (%1) Y "
                                             "LEFT JOIN AAAAABY B ON B.SelfID = Y.ClientID")
                                  .arg(listBillsSql(QStringLiteral(" AND G.BillID = ?"))),
                              {billId});
    // A bill that is not posted, is reversed or has no settlement list type ends here too, as
    // listBillsSql leaves it out. The caller still gets a valid packet without rows.
    if (bill.isEmpty()) {
        *packet = db.packet(QStringLiteral("SELECT '' AS bLongName WHERE 0"));
        if (rows)
            *rows = 0;
        return figurecode::kBad;
    }
    const QVariantList& b = bill[0];
    // The bill's own data is bound as constants and repeated on every settling row. The binds are
    // the five header values, the BillID column and the two ids of settlingRowsSql. A bill that
    // nothing has settled gives 0 and no rows.
    const QString sql = QStringLiteral("SELECT ? AS bLongName, ? AS VchDate, ? AS VchNumber, ? AS Summary, tv_round(?, 2) AS VchSumTo, "
                                       "R.Number AS GatheringNumber, R.Date AS GatheringDate, tv_round(R.Whole, 2) AS GatheringSumTo, "
                                       "tv_round(R.Part, 2) AS CurrSumTo, R.BillType AS GatheringType, ? AS BillID, "
                                       "R.GatheringBillID AS GatheringBillID FROM (%1) R")
                            .arg(settlingRowsSql());
    *packet = db.packet(sql, {b.value(4), b.value(0), b.value(1), b.value(2), b.value(3), billId, billId, billId}, rows);
    return 0;
}

// The key picks the action, and so does the meaning of the result: "S" lists the brackets and
// returns their number, "D" removes those of the company and returns 1, "A" appends one and
// returns 0. Title and days matter for "A" alone.
int ageingSettings(Db& db, const QString& company, const QString& title, qint64 days, const QString& key, QByteArray* packet)
{
    const QString co = companyOfWrite(db, company);
    const QString k = key.trimmed().toUpper();
    if (k == QLatin1String("S")) {
        int n = 0;
        *packet = db.packet(QStringLiteral("SELECT Title, Days AS Day FROM tv_ageing WHERE CompanyID = ? ORDER BY OrderNo"), {co}, &n);
        return n;
    }
    if (k == QLatin1String("D")) {
        db.run(QStringLiteral("DELETE FROM tv_ageing WHERE CompanyID = ?"), {co});
        return 1;
    }
    if (k != QLatin1String("A") || days < 1 || days > 2147483647LL || title.size() > kMaxAgeingTitle)
        return figurecode::kBad;
    // An aggregate without GROUP BY always yields one row, so r[0] exists even for a company
    // without brackets, whose first one gets number 1. With 1 to 3 stored, the next is 4.
    const auto r = db.rows(QStringLiteral("SELECT COUNT(*), COALESCE(MAX(OrderNo), 0) FROM tv_ageing WHERE CompanyID = ?"), {co});
    if (r[0].value(0).toInt() >= kMaxAgeingBrackets)
        return figurecode::kBad;
    db.run(QStringLiteral("INSERT INTO tv_ageing (CompanyID, OrderNo, Title, Days) VALUES (?, ?, ?, ?)"),
           {co, r[0].value(1).toInt() + 1, title, days});
    return 0;
}

int ageingAmounts(Db& db, const QString& company, const QString& start, const QString& end, const QString& indexIds, bool receivable,
                  QByteArray* packet)
{
    static const QRegularExpression digits(QStringLiteral("^\\s*\\d+(\\s*,\\s*\\d+)*\\s*,?\\s*$"));
    // Both days blank ask for the opening balances; with just one of them blank the check below
    // refuses the call.
    const bool opening = start.trimmed().isEmpty() && end.trimmed().isEmpty();
    const QDate from = dayOf(start), to = dayOf(end);
    if (!digits.match(indexIds).hasMatch() || (!opening && (!from.isValid() || !to.isValid())))
        return figurecode::kBad;
    installRounding(db);
    // The listed partners in list order (one may stand twice).
    QStringList picks;
    // Going through a number drops leading zeros and spaces, which JSON would not accept or need:
    // "007, 12," becomes [7,12].
    for (const QString& part : indexIds.split(QLatin1Char(','), Qt::SkipEmptyParts))
        picks << QString::number(part.trimmed().toLongLong());
    // The list is bound first because json_each stands ahead of the joined amounts in the final
    // statement.
    QVariantList binds{QString(QLatin1Char('[') + picks.join(QLatin1Char(',')) + QLatin1Char(']'))};
    const int side = receivable ? 1 : -1;
    // Each partner's amount, grouped once over the bills (or the opening rows) of every partner.
    QString grouped;
    if (opening) {
        // The side's opening balance less what the side's money bills settled of it.
        QString w = QStringLiteral("SELECT ClientID AS C, %1 AS V FROM AAAAABW WHERE 1")
                        .arg(receivable ? QStringLiteral("InitReceiveSumTo") : QStringLiteral("InitPayableSumTo"));
        w += companyCondition(QStringLiteral("CompanyID"), company, binds);
        // Settlements against bill id -100 count towards the opening balance. Effects are in
        // net-receivable terms, so the side turns them: 300 receivable with a receipt of effect
        // -100 leaves 200, and 300 payable with a payment of effect 100 also leaves 200.
        QString s = QStringLiteral("SELECT S.ClientID AS C, %1 * S.Effect AS V FROM tv_settle S JOIN AAAAABG M ON M.BillID = S.BillID "
                                   "WHERE S.SettleBillID = -100 AND M.Draft = 2 AND M.OldAbolish <> 'T' AND M.BillType IN (%2)")
                        .arg(side)
                        .arg(receivable ? QStringLiteral("171,180,229") : QStringLiteral("172,228"));
        s += companyCondition(QStringLiteral("M.CompanyID"), company, binds);
        grouped = QStringLiteral("SELECT C, SUM(V) AS V FROM (%1 UNION ALL %2) GROUP BY C").arg(w, s);
    } else {
        // Bills dated after the start day up to the end day: no day counted in two brackets.
        QString where = QStringLiteral(" AND G.Date >= ? AND G.Date < ? AND %1 = %2").arg(sideSql(QStringLiteral("G.BillType"))).arg(side);
        // With start 1 March and end 31 March the bounds are 2 March and, exclusive, 1 April. A
        // neighbouring bracket that ends on 1 March thus takes that day alone. The two days are
        // bound ahead of the company, as in the text.
        binds << from.addDays(1).toString(Qt::ISODate) << to.addDays(1).toString(Qt::ISODate);
        where += companyCondition(QStringLiteral("G.CompanyID"), company, binds);
        // Multiplying by the side makes an open debt positive when payables are asked for: an Open
        // of -200 counts as 200.
        grouped = QStringLiteral("SELECT Y.ClientID AS C, SUM(%1 * Y.Open) AS V FROM (%2) Y GROUP BY Y.ClientID").arg(side).arg(listBillsSql(where));
    }
    // The position in the list is the sort key, so a partner named twice appears twice, in the
    // places asked for. An id without a partner drops out at the inner join, while a partner
    // without an amount shows 0.
    const QString sql = QStringLiteral("SELECT T.CodeName, T.LongName, tv_round(COALESCE(A.V, 0), 2) AS SumTo FROM (SELECT key AS Pos, value AS "
                                       "IndexID FROM json_each(?)) I JOIN AAAAABY T ON T.IndexID = I.IndexID LEFT JOIN (%1) A ON "
                                       "A.C = T.SelfID ORDER BY I.Pos")
                            .arg(grouped);
    *packet = db.packet(sql, binds);
    return 0;
}

} // namespace tarvo::engine
