/*
 * Adds up clients' sales by area, turns profits into percentage shares and writes the SQL and
 * filter text of the department statistics. SumOfArea and ClientsOf match trimmed area ids
 * exactly, so a sum and the drill-down beneath it start from the same clients. Nothing is kept
 * between calls, and DepartmentSql only returns text for a caller to run.
 */
#include "uAreaSaleStatRules.h"
#include "uMathPublic.h"

namespace areasale {

namespace {

QString lit(const QString& text)
{
    return QLatin1Char('\'') + QuotedSqlText(text) + QLatin1Char('\'');
}

} // namespace

Figures& Figures::operator+=(const Figures& o)
{
    quantity += o.quantity;
    referQuantity += o.referQuantity;
    sumTo += o.sumTo;
    taxAtion += o.taxAtion;
    taxSumTo += o.taxSumTo;
    cost += o.cost;
    profit += o.profit;
    return *this;
}

Figures SumOfArea(const QList<ClientSale>& Sales, const QString& AreaID)
{
    Figures f;
    const QString area = AreaID.trimmed();
    for (const ClientSale& s : Sales)
        if (s.areaID.trimmed() == area)
            f += s.figures;
    return f;
}

QList<ClientSale> ClientsOf(const QList<ClientSale>& Sales, QChar Kind, const QString& AreaID, bool NonZeroOnly)
{
    QList<ClientSale> out;
    // Kind 'O' ignores the area id given and looks for blank ones; with another kind a blank id
    // finds the same clients.
    const QString area = Kind == QLatin1Char('O') ? QString() : AreaID.trimmed();
    for (const ClientSale& s : Sales) {
        if (s.areaID.trimmed() != area)
            continue;
        if (NonZeroOnly && s.figures.quantity == 0 && s.figures.sumTo == 0)
            continue;
        out << s;
    }
    return out;
}

QStringList ProfitShares(const QList<double>& Profits)
{
    double total = 0;
    for (double p : Profits)
        total += p;
    QStringList out;
    // Profits 150 and -50 total 100 and give 150.00% and -50.00%; -50 and -150 total -200 and give
    // 25.00% and 75.00%. A total of 0 cannot be divided by, so it leaves blanks.
    for (double p : Profits)
        out << (total == 0 ? QString() : FormatFloat(QStringLiteral("0.00"), p / total * 100) + QLatin1Char('%'));
    return out;
}

QString DepartmentSql(const QString& OperatorID, const QString& Company, const QString& From, const QString& To)
{
    // The company and those under it; no company (or the root) is every company.
    QString prefix = Company.trimmed();
    if (prefix.isEmpty() || prefix == QLatin1String("00000"))
        prefix += QLatin1Char('%');
    const QString bills = QStringLiteral(
                              "FROM AAAAABB A JOIN AAAAABG B ON B.BillID = A.BillID WHERE B.CompanyID LIKE %1 "
                              "AND B.BillType IN (115, 121, 116, 152, 166, 226, 227, 120) AND B.OldAbolish = 'F'")
                              .arg(lit(prefix + QLatin1Char('%')));
    // Dates may carry a time: the whole last day counts.
    const QString from = lit(From.trimmed()), to = lit(To.trimmed() + QStringLiteral(" 23:59:59"));
    // The sums are negated, so rows stored as -5 and -3 show as 8, and isnull turns the missing
    // sum of a department without sales into 0.
    const QString sums = QStringLiteral(
        "isnull(-sum(R.Quantity), 0) AS Quantity, isnull(-sum(R.ReferQuantity), 0) AS ReferQuantity, "
        "isnull(-sum(R.DiscountSumTo), 0) AS SumTo, isnull(-sum(R.TaxAtion), 0) AS TaxAtion, "
        "isnull(-sum(R.TaxSumTo), 0) AS TaxSumTo, isnull(-sum(R.costSumTo), 0) AS costSumTo");
    const QString rows = QStringLiteral("SELECT A.BranchID, A.date, A.Quantity, A.ReferQuantity, A.DiscountSumTo, A.TaxAtion, A.TaxSumTo, "
                                        "A.costSumTo ");
    // The dates stand in the join's ON, since in the WHERE they would drop the departments without
    // sales. The bills text ends inside its WHERE, so the second SELECT can add its own AND
    // conditions. The multi-argument arg fills the places in one pass, so a percent sign inside an
    // id is not taken for a place.
    return QStringLiteral("SELECT * FROM (SELECT D.CodeName, D.SelfID, D.LongName, %1 FROM AAAAAMQ(%2) D LEFT JOIN (%3%4) R "
                          "ON R.BranchID = D.SelfID AND R.date >= %5 AND R.date <= %6 "
                          "WHERE D.deleted = 0 AND D.SelfID <> '00000' GROUP BY D.SelfID, D.LongName, D.CodeName "
                          "UNION SELECT '000' AS CodeName, '000' AS SelfID, '其他' AS LongName, %1 FROM (%3%4 "
                          "AND len(isnull(A.BranchID, '')) = 0 AND A.date >= %5 AND A.date <= %6) R) X "
                          "ORDER BY CASE WHEN SelfID = '000' THEN 1 ELSE 0 END, CodeName")
        .arg(sums, lit(OperatorID.trimmed()), rows, bills, from, to);
}

QString DepartmentFilter(int Item)
{
    switch (Item) {
    case 1: return QStringLiteral("SumTo<>0");
    case 2: return QStringLiteral("SumTo=0");
    default: return QString();
    }
}

} // namespace areasale
