// The stock of every ware side by side over the stores: one quantity column per store, named after
// the store, and the ware's totals. The client sums the classes itself.
#include "CompanyScope.h"
#include "MasterData.h"
#include "QueryShared.h"
#include "QueryTree.h"
#include "args/MethodArgs.h"
#include <QRegularExpression>
#include <QSet>

namespace tarvo {
namespace {

// The total columns after the stores, in their order.
const QStringList kTotals{QStringLiteral("合计数量"), QStringLiteral("成本均价"), QStringLiteral("合计金额"),
                          QStringLiteral("合计参考数量")};

QString quotedName(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

struct StoreColumn
{
    QString id, name;
};

// The leaf stores the session's operator may see, in the stores' list order, each under its name;
// a name another store or a fixed column already has gets the store's code after it.
QList<StoreColumn> storeColumns(Db& db, const QString& op, const QStringList& fixed)
{
    const engine::SqlText hidden = engine::recordQuerySql(op, QStringLiteral("AAAAAEO"), QStringLiteral("T"));
    QList<StoreColumn> out;
    QSet<QString> taken;
    for (const QString& t : fixed)
        taken << t.toLower();
    for (const QVariantList& r : db.rows(QStringLiteral("SELECT T.SelfID, T.LongName, T.CodeName FROM AAAAAEO T WHERE T.SelfID <> '00000' "
                                                        "AND T.Deleted = 0 AND NOT EXISTS (SELECT 1 FROM AAAAAEO C WHERE C.ParentID = T.SelfID "
                                                        "AND C.SelfID <> T.SelfID)")
                                             + hidden.text + QStringLiteral(" ORDER BY T.OrderNo, T.SelfID"),
                                         hidden.binds)) {
        const QString id = r.value(0).toString().trimmed();
        if (!queries::storeVisible(db, op, id))
            continue;
        QString name = r.value(1).toString().trimmed();
        if (name.isEmpty() || taken.contains(name.toLower()))
            name = (name + QLatin1Char(' ') + r.value(2).toString().trimmed()).trimmed();
        for (int n = 2; name.isEmpty() || taken.contains(name.toLower()); ++n)
            name = r.value(1).toString().trimmed() + QLatin1Char(' ') + r.value(2).toString().trimmed() + QLatin1Char('#')
                   + QString::number(n);
        taken << name.toLower();
        out << StoreColumn{id, name};
    }
    return out;
}

// QueryStockDistribution (QueryID, CompanyID, TableText, "", var Result): a row per ware (service
// wares left out) in id order with IndexID, ParentIndexID and its stock in each leaf store; table
// text "AAAACGL('<id>')" adds the totals 合计数量 成本均价 合计金额 合计参考数量, "AAAAAEY" gives the
// stores alone. The query id ("00000" or an operator's) only names the table: the session's
// operator's record rights hide wares and stores. 0; -1 for another table text.
void queryStockDistribution(MethodCall& c)
{
    namespace A = args::QueryStockDistribution;
    Db& db = c.session.db();
    static const QRegularExpression withTotals(QStringLiteral("^AAAACGL\\('(\\d{0,40})'\\)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QString table = c.text(A::TableText).trimmed();
    const bool totals = withTotals.match(table).hasMatch();
    if (!totals && table.compare(QLatin1String("AAAAAEY"), Qt::CaseInsensitive) != 0)
        return queries::refuse(c);
    const QString op = actingOperator(c);
    const QList<StoreColumn> stores = storeColumns(db, op, QStringList{QStringLiteral("IndexID"), QStringLiteral("ParentIndexID")} + kTotals);
    const queries::FigureDecimals decimals = queries::figureDecimals(db);
    engine::installRounding(db);

    // Each ware reads its own lots through the lots' ware index; only the visible leaf stores count.
    QString storeList;
    QVariantList selectBinds, lotValues;
    for (const StoreColumn& s : stores) {
        storeList += storeList.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        selectBinds << s.id;
        lotValues << s.id;
    }
    QString select = QStringLiteral("SELECT W.IndexID, COALESCE(P.IndexID, 0) AS ParentIndexID");
    // A store's figure is its lot of the ware (one per store for most wares), as posting rounded it.
    for (int i = 0; i < stores.size(); ++i)
        select += QStringLiteral(", COALESCE(SUM(CASE WHEN L.StockID = ? THEN L.Quantity END), 0) AS %1").arg(quotedName(stores.at(i).name));
    if (totals && !stores.isEmpty())
        select += QStringLiteral(", tv_round(COALESCE(SUM(L.Quantity), 0), %1) AS %3, "
                                 "CASE WHEN COALESCE(SUM(L.Quantity), 0) <> 0 THEN tv_round(SUM(L.SumTo) / SUM(L.Quantity), %2) ELSE 0 END AS %4, "
                                 "tv_round(COALESCE(SUM(L.SumTo), 0), %2) AS %5, tv_round(COALESCE(SUM(L.ReferQuantity), 0), %1) AS %6")
                      .arg(decimals.quantity)
                      .arg(std::max(decimals.quantity, decimals.amount))
                      .arg(quotedName(kTotals[0]), quotedName(kTotals[1]), quotedName(kTotals[2]), quotedName(kTotals[3]));
    const engine::SqlText hiddenWares = engine::recordQuerySql(op, QStringLiteral("AAAAAFT"), QStringLiteral("W"));
    // The store list filters each ware's lots, read by one seek of the ware index: as an index
    // term ("L.StockID IN") it would cost a seek per ware and store.
    QString lotCond = stores.isEmpty() ? QStringLiteral(" AND 0") : QStringLiteral(" AND +L.StockID IN (%1)").arg(storeList);
    if (stores.isEmpty())
        lotValues.clear();
    lotCond += engine::companyCondition(QStringLiteral("L.CompanyID"), c.text(A::CompanyID).trimmed(), lotValues);
    select += QStringLiteral(" FROM AAAAAFT W LEFT JOIN AAAAAFT P ON P.SelfID = W.ParentID "
                             "LEFT JOIN AAAAAEY L ON L.WareID = W.SelfID AND L.StockType = 0%1 "
                             "WHERE W.SelfID <> '00000' AND W.NodeSum = 0 AND W.Deleted = 0 AND W.IsServiceWare = 0%2 "
                             "GROUP BY W.SelfID ORDER BY W.SelfID")
                  .arg(lotCond, hiddenWares.text);
    // Every ware's lots are read: mapped, in place (as the class trees read them).
    queries::mapWholeTables(db);
    queries::prepareRows(c, std::make_unique<RowStream>(db.statement(select, selectBinds + lotValues + hiddenWares.binds)));
    c.setResult(0);
}


// The fixed fields of a colour-size row, before its stores.
const QStringList kColorSizeFields{QStringLiteral("CodeName"), QStringLiteral("LongName"), QStringLiteral("standard"),
                                   QStringLiteral("WareType"), QStringLiteral("ProducingArea"), QStringLiteral("BarCode"),
                                   QStringLiteral("PriceRetail"), QStringLiteral("IntoPrice"), QStringLiteral("颜色名称"),
                                   QStringLiteral("尺码名称"), QStringLiteral("SelfID"), QStringLiteral("ParentID"),
                                   QStringLiteral("IndexID"), QStringLiteral("ColorID"), QStringLiteral("SizeID"),
                                   QStringLiteral("UnitName"), QStringLiteral("NodeSum"), QStringLiteral("CostingMode"),
                                   QStringLiteral("RecNo")};

// The stock a colour-size row counts: the opening lots (no colour, no size) and every movement
// since, under the colour and size of the posted row it came from.
const QString kColorSizeMoves = QStringLiteral(
    "SELECT WareID, StockID, '' AS ColorID, '' AS SizeID, Quantity FROM AAAAAFB WHERE StockType = 0%1 "
    "UNION ALL SELECT M.WareID, M.StockID, COALESCE(R.ColorID, ''), COALESCE(R.SizeID, ''), M.Quantity FROM tv_stock_move M "
    "LEFT JOIN (SELECT BillID, BillDetailID, ColorID, SizeID FROM AAAAAAP UNION ALL SELECT BillID, BillDetailID, ColorID, SizeID "
    "FROM AAAAABB UNION ALL SELECT BillID, BillDetailID, ColorID, SizeID FROM AAAAAAT) R "
    "ON R.BillID = M.BillID AND R.BillDetailID = M.BillDetailID WHERE M.StockType = 0%2");

// QueryStockColorSize (QueryID, CompanyID, "AAAAANR('<id>',2)", "", eight search texts, FilterID,
// var Result): a row per ware, colour and size with stock in a store the session's operator may
// see: CodeName LongName standard WareType ProducingArea BarCode PriceRetail IntoPrice 颜色名称
// 尺码名称 SelfID ParentID IndexID ColorID SizeID UnitName NodeSum CostingMode RecNo, then a
// quantity per leaf store. 0; -1 for another table text or a filter that is no id.
void queryStockColorSize(MethodCall& c)
{
    namespace A = args::QueryStockColorSize;
    Db& db = c.session.db();
    static const QRegularExpression table(QStringLiteral("^AAAAANR\\('(\\d{0,40})',\\s*2\\)$"), QRegularExpression::CaseInsensitiveOption);
    const QString filter = c.text(A::FilterID).trimmed();
    if (!table.match(c.text(A::TableText).trimmed()).hasMatch() || (!filter.isEmpty() && !engine::isRecordId(filter)))
        return queries::refuse(c);
    const QString op = actingOperator(c);
    const QList<StoreColumn> stores = storeColumns(db, op, kColorSizeFields);
    const queries::FigureDecimals decimals = queries::figureDecimals(db);
    engine::installRounding(db);

    QVariantList binds;
    QString storeList = QStringLiteral("''");
    for (const StoreColumn& s : stores) {
        storeList += QStringLiteral(", ?");
        binds << s.id;
    }
    QVariantList lotBinds, moveBinds;
    const QString company = c.text(A::CompanyID).trimmed();
    const QString lotCond = QStringLiteral(" AND StockID IN (%1)").arg(storeList) + engine::companyCondition(QStringLiteral("CompanyID"), company, lotBinds);
    const QString moveCond = QStringLiteral(" AND M.StockID IN (%1)").arg(storeList) + engine::companyCondition(QStringLiteral("M.CompanyID"), company, moveBinds);
    const QString moves = kColorSizeMoves.arg(lotCond, moveCond);

    QString select = QStringLiteral(
        "SELECT W.CodeName, W.LongName, W.Standard AS standard, W.WareType, W.ProducingArea, W.BarCode, W.PriceRetail, W.IntoPrice, "
        "COALESCE((SELECT X.LongName FROM AAAAACC X WHERE X.SelfID = G.ColorID), '') AS 颜色名称, "
        "COALESCE((SELECT X.LongName FROM AAAAAEC X WHERE X.SelfID = G.SizeID), '') AS 尺码名称, "
        "W.SelfID, W.ParentID, W.IndexID, G.ColorID, G.SizeID, W.UnitName0 AS UnitName, W.NodeSum, W.CostingMode, "
        "row_number() OVER (ORDER BY W.SelfID, G.ColorID, G.SizeID) AS RecNo");
    for (int i = 0; i < stores.size(); ++i)
        select += QStringLiteral(", tv_round(G.q%1, %2) AS %3").arg(i).arg(decimals.quantity).arg(quotedName(stores.at(i).name));
    QString sums;
    QString anyStock = QStringLiteral("0");
    for (int i = 0; i < stores.size(); ++i) {
        sums += QStringLiteral(", SUM(CASE WHEN StockID = ? THEN Quantity ELSE 0 END) AS q%1").arg(i);
        anyStock += QStringLiteral(" OR tv_round(q%1, %2) <> 0").arg(i).arg(decimals.quantity);
    }
    const engine::SqlText hidden = engine::recordQuerySql(op, QStringLiteral("AAAAAFT"), QStringLiteral("W"));
    QString where = QStringLiteral("W.SelfID <> '00000' AND W.NodeSum = 0 AND W.Deleted = 0 AND W.IsServiceWare = 0") + hidden.text;
    QVariantList whereBinds = hidden.binds;
    const QStringList texts = queries::searchTexts(c, A::AnyText);
    if (!texts.isEmpty()) {
        const engine::SqlText m = engine::searchBasicIds(db, QLatin1Char('P'), texts, op, op);
        where += QStringLiteral(" AND W.SelfID IN (SELECT S.SelfID FROM (%1) S)").arg(m.text);
        whereBinds += m.binds;
    }
    if (!filter.isEmpty()) {
        where += QStringLiteral(" AND W.SelfID = ?");
        whereBinds << filter;
    }
    select += QStringLiteral(" FROM (SELECT WareID, ColorID, SizeID%1 FROM (%2) GROUP BY WareID, ColorID, SizeID) G "
                             "JOIN AAAAAFT W ON W.SelfID = G.WareID WHERE (%3) AND %4 ORDER BY W.SelfID, G.ColorID, G.SizeID")
                  .arg(sums, moves, anyStock, where);
    QVariantList all = binds + lotBinds + binds + moveBinds;
    QVariantList sumBinds;
    for (const StoreColumn& s : stores)
        sumBinds << s.id;
    queries::prepareRows(c, std::make_unique<RowStream>(db.statement(select, sumBinds + all + whereBinds)));
    c.setResult(0);
}

} // namespace

void registerStockDistributionMethods(MethodRegistry& r)
{
    // The distribution (435) and the virtual stock's spread (444) both read it: no one module.
    r.add(disp::QueryStockDistribution, NeedsDatabase | OperatorArg | FailsAsResult, queryStockDistribution);
    r.companyArgument(disp::QueryStockDistribution, 1, CompanyUse::Read);
    r.openToAll(disp::QueryStockDistribution, "the stock per store a query shows; record rights apply, costs masked");
    // The totals' average and amount are at cost.
    r.costColumns(disp::QueryStockDistribution, {"成本均价", "合计金额"});
    r.add(disp::QueryStockColorSize, NeedsDatabase | OperatorArg | FailsAsResult, queryStockColorSize);
    r.companyArgument(disp::QueryStockColorSize, 1, CompanyUse::Read);
    r.openToAll(disp::QueryStockColorSize, "the stock by colour and size a query shows; record rights apply");
}

} // namespace tarvo
