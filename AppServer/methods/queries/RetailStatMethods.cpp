// The retail statistics: the goods rows of a company's sealed retail records (stored, merged and
// the copies of sales posted at the till) in a date range, by ware class, by department, by day,
// and before a closing per ware and store beside the stock it would draw on.
//
// Figures: SellQuantity / ReturnQuantity the base quantities of sales (117) and returns (118);
// SellSumTo / ReturnSumTo their amounts before discount (SumTo); SumTo the income, sales less
// returns after discount (TaxSumTo); PerferSumTo what the customers were let off: the amounts
// before discount less the income, with the rounding-off the till gave.
#include "OperatorRights.h"
#include "Packet.h"
#include "QueryShared.h"
#include "QueryTree.h"
#include "CompanyScope.h"
#include "args/MethodArgs.h"

namespace tarvo {
namespace {

// The goods rows counted (alias Z, master M), with their binds: company, first day, last day.
QString countedRows(const QString& drafts)
{
    return QStringLiteral("FROM AAAAAAZ Z JOIN AAAAABK M ON M.BillID = Z.BillID WHERE M.Draft IN (%1) AND M.BillType IN (117, 118) "
                          "AND M.CompanyID = ? AND substr(M.Date, 1, 10) BETWEEN ? AND ? AND Z.Orientation = %2")
        .arg(drafts);
}
const QString kSealed = QStringLiteral("3, 2, -100");

const QString kFigures = QStringLiteral(
    "SUM(CASE WHEN M.BillType = 117 THEN Z.Quantity ELSE 0 END) AS SellQuantity, "
    "SUM(CASE WHEN M.BillType = 117 THEN Z.SumTo ELSE 0 END) AS SellSumTo, "
    "SUM(CASE WHEN M.BillType = 118 THEN Z.Quantity ELSE 0 END) AS ReturnQuantity, "
    "SUM(CASE WHEN M.BillType = 118 THEN Z.SumTo ELSE 0 END) AS ReturnSumTo, "
    "SUM(CASE WHEN M.BillType = 117 THEN Z.TaxSumTo ELSE -Z.TaxSumTo END) AS SumTo, "
    "SUM(CASE WHEN M.BillType = 117 THEN Z.SumTo - Z.TaxSumTo ELSE Z.TaxSumTo - Z.SumTo END) AS PerferSumTo");
const QStringList kFigureNames{QStringLiteral("SellQuantity"), QStringLiteral("SellSumTo"),   QStringLiteral("ReturnQuantity"),
                               QStringLiteral("ReturnSumTo"),  QStringLiteral("SumTo"),       QStringLiteral("PerferSumTo")};

QString day(const QString& t) { return t.trimmed().left(10); }

// QueryRetailStat (OperatorID, CompanyID, Mode, Filter1-4, DateFrom, DateTo, var Result). The
// company is the operator's. 'P' the children of class Filter1 ("00000" the top; empty every ware
// in one list), classes summed; 'D' per department; 'S' per day; 'Y' per ware and store over the
// records not merged yet, with the store's stock and the shortage.
void queryRetailStat(MethodCall& c)
{
    namespace A = args::QueryRetailStat;
    Db& db = c.session.db();
    const QString mode = c.text(A::Mode).trimmed().toUpper();
    const QString from = day(c.text(A::DateFrom)), to = day(c.text(A::DateTo));
    const QString node = c.text(A::Filter1).trimmed();
    for (int f = A::Filter1; f <= A::Filter4; ++f)
        if (!queries::isIdOrAll(c.text(f)))
            return queries::refuse(c);
    if (!queries::isDateText(from) || !queries::isDateText(to) || mode.size() != 1 || !QStringLiteral("PDSY").contains(mode))
        return queries::refuse(c);
    const QString company = c.session.verified() && !c.session.companyId().trimmed().isEmpty() ? c.session.companyId().trimmed()
                                                                                               : c.text(A::CompanyID).trimmed();
    const QVariantList binds{company, from, to};
    const queries::FigureDecimals d = queries::figureDecimals(db);
    const QString op = actingOperator(c);
    if (mode == QLatin1String("P") || mode == QLatin1String("D")) {
        const bool wares = mode == QLatin1String("P");
        const QString id = wares ? QStringLiteral("Z.WareID") : QStringLiteral("M.projectid");
        engine::QueryTreeSpec spec;
        spec.table = wares ? QStringLiteral("AAAAAFT") : QStringLiteral("AAAAABS");
        spec.leafFigures = {QStringLiteral("SELECT %1 AS SelfID, %2 %3 GROUP BY 1").arg(id, kFigures, countedRows(kSealed).arg(1001)),
                            binds};
        // The records that sold or took back the ware (department): a look-up per record, which
        // stops at the first counted row, rather than a second pass over every row.
        spec.matches = {QStringLiteral("SELECT R.SelfID FROM %1 R WHERE EXISTS (SELECT 1 %2 AND %3 = R.SelfID)")
                            .arg(wares ? QStringLiteral("AAAAAFT") : QStringLiteral("AAAAABS"), countedRows(kSealed).arg(1001), id),
                        binds};
        spec.figureColumns = kFigureNames;
        for (const QString& n : kFigureNames)
            spec.figureDecimals << (n.endsWith(QLatin1String("Quantity")) ? d.quantity : d.amount);
        if (wares) {
            spec.node = node.isEmpty() ? engine::kRoot : node;
            spec.rows = node.isEmpty() ? engine::TreeRows::AllLeaves : engine::TreeRows::Children;
            spec.columns = QStringLiteral("T.LongName AS WareName, T.Standard AS standard, T.WareType, T.ProducingArea, "
                                          "T.UnitName0 AS UnitName");
        } else {
            spec.rows = engine::TreeRows::AllLeaves;
            spec.columns = QStringLiteral("T.LongName AS BranchName");
        }
        spec.recordOperator = op;
        queries::prepareRows(c, engine::streamQueryTree(db, spec));
        return c.setResult(0);
    }
    int rows = 0;
    if (mode == QLatin1String("S")) {
        // The rounding-off (1011 rows) is the bill's, not a ware's: it joins the day's figures.
        const QString sql = QStringLiteral(
            "SELECT Date, round(SUM(SellQuantity), %1) AS SellQuantity, round(SUM(SellSumTo), %2) AS SellSumTo, "
            "round(SUM(ReturnQuantity), %1) AS ReturnQuantity, round(SUM(ReturnSumTo), %2) AS ReturnSumTo, "
            "round(SUM(SumTo), %2) AS SumTo, round(SUM(PerferSumTo), %2) AS PerferSumTo FROM ("
            "SELECT substr(M.Date, 1, 10) AS Date, %3 %4 GROUP BY 1 UNION ALL "
            "SELECT substr(M.Date, 1, 10), 0, 0, 0, 0, 0, SUM(CASE WHEN M.BillType = 117 THEN Z.SumTo ELSE -Z.SumTo END) %5 GROUP BY 1"
            ") GROUP BY Date ORDER BY Date")
                                .arg(d.quantity)
                                .arg(d.amount)
                                .arg(kFigures, countedRows(kSealed).arg(1001), countedRows(kSealed).arg(1011));
        c.session.prepare(db.packet(sql, binds + binds, &rows));
        return c.setResult(0);
    }
    // 'Y': what a closing would take from each store, against what the store holds.
    const bool seesCost = engine::operatorHasRight(db, op, 529, 1);
    const QString sql = QStringLiteral(
        "SELECT T.SelfID, 0 AS NodeSum, T.CodeName, T.LongName AS WareName, T.Standard AS standard, T.WareType, T.ProducingArea, "
        "T.UnitName0 AS UnitName, X.StockID, COALESCE(K.LongName, '') AS StockName, round(X.SellQuantity, %1) AS SellQuantity, "
        "round(X.SellSumTo, %2) AS SellSumTo, round(X.ReturnQuantity, %1) AS ReturnQuantity, round(X.ReturnSumTo, %2) AS ReturnSumTo, "
        "round(COALESCE(L.Quantity, 0), %1) AS StockQuantity, %3 AS StockSumTo, "
        "round(max(0, X.SellQuantity - X.ReturnQuantity - COALESCE(L.Quantity, 0)), %1) AS Scarcity FROM ("
        "SELECT Z.WareID, M.StockID, %4 %5 GROUP BY Z.WareID, M.StockID) X JOIN AAAAAFT T ON T.SelfID = X.WareID "
        "LEFT JOIN AAAAAEO K ON K.SelfID = X.StockID "
        "LEFT JOIN (SELECT WareID, StockID, SUM(Quantity) AS Quantity, SUM(SumTo) AS SumTo FROM AAAAAEY WHERE CompanyID = ? "
        "AND StockType = 0 GROUP BY WareID, StockID) L ON L.WareID = X.WareID AND L.StockID = X.StockID "
        "ORDER BY T.CodeName, T.SelfID, X.StockID")
                            .arg(d.quantity)
                            .arg(d.amount)
                            .arg(seesCost ? QStringLiteral("round(COALESCE(L.SumTo, 0), %1)").arg(d.amount) : QStringLiteral("0"),
                                 kFigures, countedRows(QStringLiteral("3")).arg(1001));
    c.session.prepare(db.packet(sql, binds + QVariantList{company}, &rows));
    c.setResult(0);
}

} // namespace

void registerRetailStatMethods(MethodRegistry& r)
{
    r.add(disp::QueryRetailStat, NeedsDatabase | OperatorArg | FailsAsResult, queryRetailStat);
    r.companyArgument(disp::QueryRetailStat, 1, CompanyUse::Read);
    r.requireRight(disp::QueryRetailStat, 543, 1);
}

} // namespace tarvo
