// The virtual stock (what is on hand, what drafts would move, what open orders will bring and
// take) and the discount statistics of the sales, each per ware in one set-based statement.
#include "BillTypes.h"
#include "CompanyScope.h"
#include "MasterData.h"
#include "OperatorRights.h"
#include "QueryShared.h"
#include "QueryTree.h"
#include "args/MethodArgs.h"

namespace tarvo {
namespace {

namespace A = args::QueryOrderStockReport;

const QString kVirtualKind = QStringLiteral("AAAAAEO");
const QString kDiscountKind = QStringLiteral("AGIO");

QString kindOf(const MethodCall& c)
{
    return c.text(A::Kind).trimmed().toUpper();
}

// The draft types whose rows move goods in and those whose rows move them out, as SQL lists.
std::pair<QString, QString> draftDirections()
{
    QStringList in, out;
    for (int t = 1; t < 1000; ++t) {
        const int dir = billtypes::GetBillStockDirection(t);
        if (dir == billtypes::DirIn)
            in << QString::number(t);
        else if (dir == billtypes::DirOut)
            out << QString::number(t);
    }
    return {in.isEmpty() ? QStringLiteral("NULL") : in.join(QStringLiteral(", ")),
            out.isEmpty() ? QStringLiteral("NULL") : out.join(QStringLiteral(", "))};
}

// " AND substr(column, 1, length(?)) = ?" for an id and its subtree; nothing for blank, "%" or "00000".
QString subtree(const QString& column, const QString& id, QVariantList& binds)
{
    if (queries::meansAll(id))
        return QString();
    binds << id.trimmed() << id.trimmed();
    return QStringLiteral(" AND substr(%1, 1, length(?)) = ?").arg(column);
}

// Kind "AAAAAEO": per ware (service wares and classes left out) the stock on hand, the signed
// quantity of the drafts and the open quantities of purchase (111) and sale (114) orders, each
// with its reference twin, counted as OpenWareStockQty (30038) counts them for one ware. ShowAll
// 0 keeps the wares with a draft or an order figure.
void virtualStock(MethodCall& c, Db& db, const QString& op)
{
    const QString company = c.text(A::CompanyID).trimmed();
    QVariantList lotBinds, draftBinds;
    const QString lotCond = engine::companyCondition(QStringLiteral("CompanyID"), company, lotBinds);
    const QString draftCond = engine::companyCondition(QStringLiteral("B.CompanyID"), company, draftBinds);
    const auto [in, out] = draftDirections();
    const engine::SqlText hidden = engine::recordQuerySql(op, QStringLiteral("AAAAAFT"), QStringLiteral("W"));
    const bool all = c.integer(A::ShowAll) == 1;
    const QString select =
        QStringLiteral(
            "WITH L AS (SELECT WareID, SUM(Quantity) AS q, SUM(ReferQuantity) AS rq FROM AAAAAEY WHERE StockType = 0%1 GROUP BY WareID), "
            "D AS (SELECT R.WareID, SUM(CASE WHEN B.BillType IN (%2) THEN R.Quantity WHEN B.BillType IN (%3) THEN -R.Quantity ELSE 0 END) AS q, "
            "SUM(CASE WHEN B.BillType IN (%2) THEN R.ReferQuantity WHEN B.BillType IN (%3) THEN -R.ReferQuantity ELSE 0 END) AS rq "
            "FROM AAAAAAR R JOIN AAAAABG B ON B.BillID = R.BillID WHERE B.Draft = 1%4 GROUP BY R.WareID), "
            "O AS (SELECT R.WareID, SUM(CASE WHEN B.BillType = 111 THEN R.Quantity - R.ToQuantity ELSE 0 END) AS jq, "
            "SUM(CASE WHEN B.BillType = 111 THEN R.ReferQuantity - R.ToReferQuantity ELSE 0 END) AS jrq, "
            "SUM(CASE WHEN B.BillType = 114 THEN R.Quantity - R.ToQuantity ELSE 0 END) AS xq, "
            "SUM(CASE WHEN B.BillType = 114 THEN R.ReferQuantity - R.ToReferQuantity ELSE 0 END) AS xrq "
            "FROM AAAAAAX R JOIN AAAAABJ B ON B.BillID = R.BillID WHERE B.BillType IN (111, 114) AND B.Draft = 0 AND B.OrderOver = 0 "
            "AND B.UserOver = 0 GROUP BY R.WareID) "
            "SELECT W.SelfID, W.IndexID, W.CodeName, W.LongName, W.Standard, W.WareType, tv_round(COALESCE(L.q, 0), %7) AS Quantity, "
            "tv_round(COALESCE(L.rq, 0), %7) AS ReferQuantity, tv_round(COALESCE(D.q, 0), %7) AS DraftQuantity, "
            "tv_round(COALESCE(D.rq, 0), %7) AS DraftReferQuantity, tv_round(COALESCE(O.jq, 0), %7) AS JExistQuantity, "
            "tv_round(COALESCE(O.jrq, 0), %7) AS JExistReferQuantity, tv_round(COALESCE(O.xq, 0), %7) AS XExistQuantity, "
            "tv_round(COALESCE(O.xrq, 0), %7) AS XExistReferQuantity FROM AAAAAFT W LEFT JOIN L ON L.WareID = W.SelfID "
            "LEFT JOIN D ON D.WareID = W.SelfID LEFT JOIN O ON O.WareID = W.SelfID "
            "WHERE W.SelfID <> '00000' AND W.NodeSum = 0 AND W.Deleted = 0 AND W.IsServiceWare = 0%5%6 ORDER BY W.SelfID")
            .arg(lotCond, in, out, draftCond, hidden.text,
                 all ? QString() : QStringLiteral(" AND (COALESCE(D.q, 0) <> 0 OR COALESCE(O.jq, 0) <> 0 OR COALESCE(O.xq, 0) <> 0)"),
                 QString::number(queries::figureDecimals(db).quantity));
    engine::installRounding(db);
    queries::prepareRows(c, std::make_unique<RowStream>(db.statement(select, lotBinds + draftBinds + hidden.binds)));
    c.setResult(0);
}

// Kind "AGIO": per ware the net sales of the posted bills of the sale group dated in the period
// (a return and a reversal count against them), of the client, staff, department and store
// chosen (each with its subtree): quantity, reference quantity, amount before and after the
// discount, tax, amount with tax and cost, all positive for a sale. An operator without the
// cost right (529) gets 0 for the cost.
void discountStatistics(MethodCall& c, Db& db, const QString& op)
{
    const QString from = c.text(A::BeginDate).trimmed(), to = c.text(A::EndDate).trimmed();
    const QString client = c.text(A::ClientID), staff = c.text(A::StaffID), dept = c.text(A::DeptID), store = c.text(A::StoreID);
    if (!queries::isDateText(from) || !queries::isDateText(to) || !queries::isIdOrAll(client) || !queries::isIdOrAll(staff)
        || !queries::isIdOrAll(dept) || !queries::isIdOrAll(store))
        return queries::refuse(c);
    QVariantList binds{from, to};
    QString cond = subtree(QStringLiteral("B.ClientID"), client, binds);
    cond += subtree(QStringLiteral("B.PersonID"), staff, binds);
    cond += subtree(QStringLiteral("R.BranchID"), dept, binds);
    cond += subtree(QStringLiteral("R.StockID"), store, binds);
    cond += engine::companyCondition(QStringLiteral("R.CompanyID"), c.text(A::CompanyID).trimmed(), binds);
    if (!op.isEmpty() && op != engine::kRoot) {
        cond += QStringLiteral(" AND R.StockID NOT IN (SELECT SelfID FROM AAAAAAM WHERE PersonID = ? AND TableName = 'AAAAAEO' "
                               "AND (CanQuery = 0 OR CanData = 0))");
        binds << op;
    }
    const engine::SqlText hidden = engine::recordQuerySql(op, QStringLiteral("AAAAAFT"), QStringLiteral("W"));
    const bool seesCost = engine::operatorHasRight(db, op, 529, 1);
    // Sums of money are rounded as posting rounds them; quantities to the account set's decimals.
    const queries::FigureDecimals decimals = queries::figureDecimals(db);
    // Posting signs a sale's figures negative (goods out), a return's positive.
    const QString select =
        QStringLiteral(
            "SELECT W.SelfID, W.CodeName, W.LongName, W.Standard, W.WareType, W.ProducingArea, W.UnitName0 AS UnitName, "
            "tv_round(-S.q, %4) AS Quantity, tv_round(-S.rq, %4) AS ReferQuantity, tv_round(-S.s, %5) AS SumTo, "
            "tv_round(-S.ds, %5) AS DiscountSumTo, tv_round(-S.t, %5) AS TaxAtion, tv_round(-S.ts, %5) AS TaxSumTo, "
            "tv_round(%1, %5) AS CostSumTo FROM (SELECT R.WareID, SUM(R.Quantity) AS q, SUM(R.ReferQuantity) AS rq, SUM(R.SumTo) AS s, "
            "SUM(R.DiscountSumTo) AS ds, SUM(R.TaxAtion) AS t, SUM(R.TaxSumTo) AS ts, SUM(R.CostSumTo) AS cs FROM AAAAABB R "
            "JOIN AAAAABG B ON B.BillID = R.BillID AND B.Draft = 2 WHERE substr(B.Date, 1, 10) BETWEEN ? AND ?%2 GROUP BY R.WareID) S "
            "JOIN AAAAAFT W ON W.SelfID = S.WareID WHERE 1%3 ORDER BY W.SelfID")
            .arg(seesCost ? QStringLiteral("-S.cs") : QStringLiteral("0"), cond, hidden.text, QString::number(decimals.quantity),
                 QString::number(decimals.amount));
    engine::installRounding(db);
    queries::prepareRows(c, std::make_unique<RowStream>(db.statement(select, binds + hidden.binds)));
    c.setResult(0);
}

// QueryOrderStockReport (OperatorID, CompanyID, GridMode, BeginDate, EndDate, Kind, ClientID,
// StaffID, DeptID, StoreID, ShowAll, var Result): the rows of the kind; 0, or -1 (nothing to
// fetch) for another kind, a date that is not "YYYY-MM-DD" or an id that is none.
void queryOrderStockReport(MethodCall& c)
{
    Db& db = c.session.db();
    c.integer(A::GridMode);
    const QString kind = kindOf(c);
    const QString op = actingOperator(c);
    if (kind == kVirtualKind)
        return virtualStock(c, db, op);
    if (kind == kDiscountKind)
        return discountStatistics(c, db, op);
    queries::refuse(c);
}

// The virtual stock takes its window's right (444), the statistics theirs (446).
bool mayQueryOrderStock(MethodCall& c)
{
    const QString kind = kindOf(c);
    if (kind == kVirtualKind)
        return c.session.hasRight(444, 1);
    if (kind == kDiscountKind)
        return c.session.hasRight(446, 1);
    return true;   // answered -1 by the method
}

} // namespace

void registerOrderStockMethods(MethodRegistry& r)
{
    r.add(disp::QueryOrderStockReport, NeedsDatabase | OperatorArg | FailsAsResult, queryOrderStockReport);
    r.companyArgument(disp::QueryOrderStockReport, 1, CompanyUse::Read);
    r.requireRight(disp::QueryOrderStockReport, MethodRight{-1, 1, mayQueryOrderStock});
}

} // namespace tarvo
