/*
 * Builds one SQL statement that yields ten figures per partner and hands it to streamQueryTree,
 * which sets them into the partner tree. Balance rows, limits and ledger lines are brought to the
 * same fourteen columns, joined by UNION ALL and added up in one GROUP BY. The bind values are
 * positional, so they are appended in the order their question marks stand in the finished text:
 * balances first, then lines.
 */
#include "PartnerPeriod.h"
#include "CompanyScope.h"
#include "MasterData.h"
#include "QueryTree.h"
#include <QDate>
#include <QRegularExpression>

namespace tarvo::engine {

namespace {

// Cuts the text to ten characters, so a time after the day is ignored. The pattern insists on
// padded digits and the conversion rejects a day such as 2023-02-30; both failures come back as an
// invalid date.
QDate dayOf(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QString t = text.trimmed().left(10);
    return re.match(t).hasMatch() ? QDate::fromString(t, Qt::ISODate) : QDate();
}

} // namespace

std::unique_ptr<RowStream> partnerPeriodBalances(Db& db, const QString& company, const QString& from, const QString& to, int* rows)
{
    const QDate first = dayOf(from), last = dayOf(to);
    if (!first.isValid() || !last.isValid() || last < first)
        return nullptr;
    // The upper bound is the day after the period, compared as text: for a period ending
    // 2024-01-31 it is 2024-02-01, so a line stamped "2024-01-31 10:00" still counts inside.
    const QString since = first.toString(Qt::ISODate), after = last.addDays(1).toString(Qt::ISODate);
    const bool all = company.trimmed().isEmpty() || company.trimmed() == kRoot;
    QVariantList binds;
    // Per partner, one grouped pass over three kinds of rows of one shape: its balance rows (the
    // openings, the balances now and, for one company, its limit), its record (the limit, for
    // every company), and its partner-subject lines from the first day of the period on.
    QString balances = QStringLiteral(
        "SELECT ClientID AS C, InitReceiveSumTo AS IR, InitPayableSumTo AS IP, ReceiveSumTo AS R, PayableSumTo AS P, "
        "PreReceiveSumTo AS PR, PrePayableSumTo AS PP, %1 AS L, 0 AS RA, 0 AS PA, 0 AS PRA, 0 AS PPA, 0 AS Inc, 0 AS Dec FROM AAAAABW "
        "WHERE 1")
                           .arg(all ? QStringLiteral("0") : QStringLiteral("CASE WHEN CompanyID = ? THEN ReceiveLimit ELSE 0 END"));
    if (!all)
        binds << company.trimmed();
    // The scope may take in companies under the named one, but the CASE above reads the limit from
    // the named company's own row alone. Its bind therefore comes before those of the condition.
    balances += companyCondition(QStringLiteral("CompanyID"), company, binds);
    const QString limits = all ? QStringLiteral(" UNION ALL SELECT SelfID, 0, 0, 0, 0, 0, 0, ReceiveLimit, 0, 0, 0, 0, 0, 0 FROM AAAAABY "
                                                "WHERE NodeSum = 0 AND ReceiveLimit <> 0")
                               : QString();
    // E: the line's effect on the net receivable; A: 1 when dated after the period.
    QString lines = QStringLiteral(
        "SELECT C, 0, 0, 0, 0, 0, 0, 0, CASE WHEN A = 1 AND K = '0000100005' THEN V ELSE 0 END, "
        "CASE WHEN A = 1 AND K = '0000200001' THEN V ELSE 0 END, CASE WHEN A = 1 AND K = '0000200007' THEN V ELSE 0 END, "
        "CASE WHEN A = 1 AND K = '0000100011' THEN V ELSE 0 END, CASE WHEN A = 0 AND E > 0 THEN E ELSE 0 END, "
        "CASE WHEN A = 0 AND E < 0 THEN -E ELSE 0 END FROM (SELECT ClientID AS C, AccountID AS K, SumTo AS V, "
        "CASE WHEN Date >= ? THEN 1 ELSE 0 END AS A, CASE WHEN AccountID = '0000100005' COLLATE BINARY THEN SumTo "
        "WHEN AccountID = '0000200001' COLLATE BINARY THEN -SumTo ELSE 0 END AS E FROM AAAAAAN WHERE Date >= ? AND ClientID <> '' "
        "AND AccountID IN ('0000100005', '0000200001', '0000200007', '0000100011')");
    // The day after the period belongs to the CASE in the select list, which stands before the
    // WHERE that takes the first day; swapping them would misplace the lines.
    binds << after << since;
    lines += companyCondition(QStringLiteral("CompanyID"), company, binds);
    lines += QLatin1Char(')');
    // With a receivable of 1000 now and 200 booked after the period, 800 stood at its end; a limit
    // of 500 gives an excess of 300, and a limit of 900 gives -100.
    const QString sql = QStringLiteral(
        "SELECT C AS SelfID, SUM(IR) AS InitReceiveSumTo, SUM(IP) AS InitPayableSumTo, SUM(R) - SUM(RA) AS ReceiveSumTo, "
        "SUM(P) - SUM(PA) AS PayableSumTo, SUM(Inc) AS BillReceiveSumTo, SUM(Dec) AS BillPayableSumTo, "
        "SUM(PR) - SUM(PRA) AS PreReceiveSumTo, SUM(PP) - SUM(PPA) AS PrePayableSumTo, SUM(L) AS ReceiveLimit, "
        "CASE WHEN SUM(L) > 0 THEN SUM(R) - SUM(RA) - SUM(L) ELSE 0 END AS OverReceiveSumTo FROM (%1%2 UNION ALL %3) "
        "GROUP BY C COLLATE BINARY")
                            .arg(balances, limits, lines);
    QueryTreeSpec spec;
    spec.table = QStringLiteral("AAAAABY");
    spec.rows = TreeRows::Subtree;
    spec.figureColumns = {QStringLiteral("InitReceiveSumTo"), QStringLiteral("InitPayableSumTo"), QStringLiteral("ReceiveSumTo"),
                          QStringLiteral("PayableSumTo"),     QStringLiteral("BillReceiveSumTo"), QStringLiteral("BillPayableSumTo"),
                          QStringLiteral("PreReceiveSumTo"),  QStringLiteral("PrePayableSumTo"),  QStringLiteral("ReceiveLimit"),
                          QStringLiteral("OverReceiveSumTo")};
    spec.leafFigures = SqlText{sql, binds};
    for (int i = 0; i < spec.figureColumns.size(); ++i)
        spec.figureDecimals << 2;
    spec.columns = QStringLiteral("T.Telephone AS Telephone, T.MovePhone AS MovePhone, T.Address AS Address, T.AreaID AS AreaID");
    return streamQueryTree(db, spec, rows);
}

} // namespace tarvo::engine
