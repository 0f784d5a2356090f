// One batch of a ware followed through the purchase and sale bills of a period, and the ware's
// stock per store beside it.
#include "BillTypeQueries.h"
#include "BillTypes.h"
#include "CompanyScope.h"
#include "MasterData.h"
#include "QueryShared.h"
#include "StockFigures.h"
#include "args/MethodArgs.h"
#include <QDate>

namespace tarvo {
namespace {

bool isDate(const QString& text)
{
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

// The bill types whose posted rows the tracking lists, as a SQL list.
QString trackedTypes()
{
    QStringList out;
    for (int t = 100; t < 300; ++t)
        if (billtypes::BatchTrackGroup(t) != 0)
            out << QString::number(t);
    return out.join(QStringLiteral(", "));
}

// The signed quantity of a row: into stock positive, out of it negative.
QString signedQuantity()
{
    QStringList in, out;
    for (int t = 100; t < 300; ++t) {
        if (billtypes::BatchTrackGroup(t) == 0)
            continue;
        (billtypes::GetBillStockDirection(t) == billtypes::DirOut ? out : in) << QString::number(t);
    }
    return QStringLiteral("CASE WHEN R.BillType IN (%1) THEN -ABS(R.Quantity) ELSE ABS(R.Quantity) END").arg(out.join(QStringLiteral(", ")));
}

// Condition hiding the stores whose stock the operator may not see.
QString visibleStores(const QString& column, const QString& op, QVariantList& binds)
{
    if (op.isEmpty() || op == engine::kRoot)
        return QString();
    binds << op;
    return QStringLiteral(" AND %1 NOT IN (SELECT SelfID FROM AAAAAAM WHERE PersonID = ? AND TableName = 'AAAAAEO' "
                          "AND (CanQuery = 0 OR CanData = 0))")
        .arg(column);
}

// QueryWareBatchTrack (OperatorID, CompanyID, WareID, "", BlockNumber, GermNumber, InspectNO,
// BeginDate, EndDate, var Result): the posted purchase, purchase-return, sale and sale-return rows
// of the ware with those batch texts (blank: any) dated in the period, by date and bill: Date
// Number DetailSummary eLongName bLongName Quantity (into stock positive) SumTo Manufacture
// ProduceDate BlockNumber OverdueDate GermNumber InspectNO kLongName Standard WareType UnitName
// Linkman Unit1 BillID BillType StockID. The number of rows; -1 for a ware that is no id or hidden,
// a date that is none.
void queryWareBatchTrack(MethodCall& c)
{
    namespace A = args::QueryWareBatchTrack;
    Db& db = c.session.db();
    const QString op = actingOperator(c);
    const QString ware = c.text(A::WareID).trimmed();
    const QString from = c.text(A::BeginDate).trimmed(), to = c.text(A::EndDate).trimmed();
    if (!engine::isRecordId(ware) || !isDate(from) || !isDate(to))
        return queries::refuse(c);
    const engine::SqlText hidden = engine::recordQuerySql(op, QStringLiteral("AAAAAFT"), QStringLiteral("T"));
    if (!db.scalar(QStringLiteral("SELECT 1 FROM AAAAAFT T WHERE T.SelfID = ? AND T.NodeSum = 0") + hidden.text,
                   QVariantList{ware} + hidden.binds)
             .isValid())
        return queries::refuse(c);

    QVariantList binds{ware, from, to};
    QString cond;
    const std::pair<int, const char*> texts[] = {{A::BlockNumber, "BlockNumber"}, {A::GermNumber, "GermNumber"}, {A::InspectNO, "InspectNO"}};
    for (const auto& [arg, column] : texts) {
        const QString v = c.text(arg).trimmed();
        if (v.isEmpty())
            continue;
        cond += QStringLiteral(" AND R.%1 = ?").arg(QLatin1String(column));
        binds << v;
    }
    cond += engine::companyCondition(QStringLiteral("R.CompanyID"), c.text(A::CompanyID).trimmed(), binds);
    cond += visibleStores(QStringLiteral("R.StockID"), op, binds);
    // A purchase row's amount is what the goods cost: NULL to an operator who may not see costs.
    const QString rows = QStringLiteral(
        "SELECT R.* FROM (SELECT BillDetailID, BillID, BillType, WareID, StockID, CompanyID, Quantity, %1 AS SumTo, BlockNumber, ProduceDate, "
        "OverdueDate, GermNumber, InspectNO FROM AAAAAAP UNION ALL SELECT BillDetailID, BillID, BillType, WareID, StockID, CompanyID, "
        "Quantity, SumTo, BlockNumber, ProduceDate, OverdueDate, GermNumber, InspectNO FROM AAAAABB) R")
                             .arg(seesCosts(c) ? QStringLiteral("SumTo") : QStringLiteral("NULL"));
    const QString select = QStringLiteral(
        "SELECT substr(B.Date, 1, 10) AS Date, B.Number, COALESCE(Q.LongName, '') AS DetailSummary, "
        "COALESCE(E.LongName, '') AS eLongName, COALESCE(K.LongName, '') AS bLongName, %1 AS Quantity, "
        "CASE WHEN %1 < 0 THEN -ABS(R.SumTo) ELSE ABS(R.SumTo) END AS SumTo, W.Manufacture, R.ProduceDate, R.BlockNumber, "
        "R.OverdueDate, R.GermNumber, R.InspectNO, COALESCE(S.LongName, '') AS kLongName, W.Standard, W.WareType, W.UnitName0 AS UnitName, "
        "COALESCE(K.Linkman, '') AS Linkman, W.UnitName0 AS Unit1, R.BillID, R.BillType, R.StockID "
        "FROM (%2) R JOIN AAAAABG B ON B.BillID = R.BillID AND B.Draft = 2 JOIN AAAAAFT W ON W.SelfID = R.WareID "
        "LEFT JOIN (SELECT BillType, MIN(LongName) AS LongName FROM AAAAABQ WHERE BillType <> 0 GROUP BY BillType) Q ON Q.BillType = R.BillType LEFT JOIN AAAAADG E ON E.SelfID = B.PersonID "
        "LEFT JOIN AAAAABY K ON K.SelfID = B.ClientID LEFT JOIN AAAAAEO S ON S.SelfID = R.StockID "
        "WHERE R.WareID = ? AND substr(B.Date, 1, 10) BETWEEN ? AND ? AND R.BillType IN (%3)%4 "
        "ORDER BY substr(B.Date, 1, 10), R.BillID, R.BillDetailID")
                               .arg(signedQuantity(), rows, trackedTypes(), cond);
    const int count = db.scalar(QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(select), binds).toInt();
    queries::prepareRows(c, std::make_unique<RowStream>(db.statement(select, binds)));
    c.setResult(count);
}

// QueryWareBatchStock (OperatorID, CompanyID, GridMode, WareID, var Result): the ware's stock in
// each store the operator may see (StockID, Quantity) and their total under an empty StockID.
// 0; -1 for a ware that is no id.
void queryWareBatchStock(MethodCall& c)
{
    namespace A = args::QueryWareBatchStock;
    Db& db = c.session.db();
    const QString ware = c.text(A::WareID).trimmed();
    c.integer(A::GridMode);
    if (!engine::isRecordId(ware))
        return queries::refuse(c);
    engine::StockScope scope;
    scope.company = c.text(A::CompanyID);
    scope.dataOperator = actingOperator(c);
    const engine::SqlText s = engine::stockFiguresSql(scope, engine::StockGroup::Store, ware);
    const QString select = QStringLiteral("SELECT SelfID AS StockID, Quantity FROM (%1) UNION ALL SELECT '', COALESCE(SUM(Quantity), 0) "
                                          "FROM (%1) ORDER BY 1")
                               .arg(s.text);
    queries::prepareRows(c, std::make_unique<RowStream>(db.statement(select, s.binds + s.binds)));
    c.setResult(0);
}

} // namespace

void registerBatchTrackMethods(MethodRegistry& r)
{
    const unsigned f = NeedsDatabase | OperatorArg | FailsAsResult;
    r.add(disp::QueryWareBatchTrack, f, queryWareBatchTrack);
    r.companyArgument(disp::QueryWareBatchTrack, 1, CompanyUse::Read);
    r.add(disp::QueryWareBatchStock, f, queryWareBatchStock);
    r.companyArgument(disp::QueryWareBatchStock, 1, CompanyUse::Read);
    // Only the batch tracking (module 440) asks them.
    r.requireRight(disp::QueryWareBatchTrack, 440, 1);
    r.requireRight(disp::QueryWareBatchStock, 440, 1);
    // A batch's stock is valued at cost (its movements' purchase amounts are masked by the track).
    r.costColumns(disp::QueryWareBatchStock, {"SumTo", "Price"});
}

} // namespace tarvo
