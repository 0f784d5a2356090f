#include "StockFigures.h"
#include "BillTypes.h"
#include "CompanyScope.h"
#include "MasterData.h"

namespace tarvo::engine {

namespace {

// Quantities of open orders of one type for the ware and store: ordered less already filled.
double openOrderQty(Db& db, int orderType, const QString& ware, const QString& storeCond, const QVariantList& storeBinds)
{
    QVariantList binds{orderType, ware};
    binds += storeBinds;
    return db.scalar(QStringLiteral("SELECT COALESCE(SUM(R.Quantity - R.ToQuantity), 0) FROM AAAAAAX R "
                                    "JOIN AAAAABJ B ON B.BillID = R.BillID WHERE B.BillType = ? AND B.Draft = 0 "
                                    "AND B.OrderOver = 0 AND B.UserOver = 0 AND R.WareID = ?")
                         + storeCond,
                     binds)
        .toDouble();
}

} // namespace

WareStockFigures wareStockFigures(Db& db, const QString& company, const QString& ware, const QString& store,
                                  const QString& position)
{
    auto storeCondition = [&](const QString& column, QVariantList& binds) {
        if (store.isEmpty() || store == kRoot)
            return QString();
        binds << store << store;
        return QStringLiteral(" AND substr(%1, 1, length(?)) = ?").arg(column);
    };
    QVariantList lotBinds{ware};
    QString lotCond = storeCondition(QStringLiteral("StockID"), lotBinds);
    if (!position.isEmpty()) {
        lotCond += QStringLiteral(" AND PositionID = ?");
        lotBinds << position;
    }
    lotCond += companyCondition(QStringLiteral("CompanyID"), company, lotBinds);
    const auto lot = db.rows(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0), COALESCE(SUM(ReferQuantity), 0), "
                                            "COALESCE(SUM(SumTo), 0) FROM AAAAAEY WHERE WareID = ? AND StockType = 0")
                                 + lotCond,
                             lotBinds).first();

    QVariantList draftBinds{ware};
    QString draftCond = storeCondition(QStringLiteral("R.StockID"), draftBinds);
    draftCond += companyCondition(QStringLiteral("B.CompanyID"), company, draftBinds);
    double draft = 0;
    for (const QVariantList& r : db.rows(QStringLiteral("SELECT B.BillType, SUM(R.Quantity) FROM AAAAAAR R JOIN AAAAABG B "
                                                        "ON B.BillID = R.BillID WHERE B.Draft = 1 AND R.WareID = ?")
                                             + draftCond + QStringLiteral(" GROUP BY B.BillType"),
                                         draftBinds)) {
        const int dir = billtypes::GetBillStockDirection(r.value(0).toInt());
        if (dir == billtypes::DirIn)
            draft += r.value(1).toDouble();
        else if (dir == billtypes::DirOut)
            draft -= r.value(1).toDouble();
    }
    QVariantList orderBinds;
    const QString orderCond = storeCondition(QStringLiteral("R.StockID"), orderBinds);
    WareStockFigures f;
    f.quantity = lot.value(0).toDouble();
    f.referQuantity = lot.value(1).toDouble();
    f.sumTo = lot.value(2).toDouble();
    f.draftQuantity = draft;
    f.jExistQuantity = openOrderQty(db, 111, ware, orderCond, orderBinds);
    f.xExistQuantity = openOrderQty(db, 114, ware, orderCond, orderBinds);
    return f;
}

SqlText stockFiguresSql(const StockScope& scope, StockGroup by, const QString& ware)
{
    const QString key = by == StockGroup::Ware ? QStringLiteral("WareID") : by == StockGroup::Store ? QStringLiteral("StockID")
                                                                                                   : QStringLiteral("PositionID");
    auto all = [](const QString& id) {
        const QString v = id.trimmed();
        return v.isEmpty() || v == QLatin1String("%") || v == kRoot;
    };
    // The same condition on the lots and on the log.
    QString cond = QStringLiteral("StockType = ?");
    QVariantList binds{scope.stockType};
    if (!ware.isEmpty()) {
        cond += QStringLiteral(" AND WareID = ?");
        binds << ware;
    }
    if (!all(scope.store)) {
        cond += QStringLiteral(" AND substr(StockID, 1, length(?)) = ?");
        binds << scope.store.trimmed() << scope.store.trimmed();
    }
    if (!all(scope.position)) {
        cond += QStringLiteral(" AND PositionID = ?");
        binds << scope.position.trimmed();
    }
    const SqlText hiddenStores = hiddenRecordsSql(scope.dataOperator, QStringLiteral("AAAAAEO"), QStringLiteral("StockID"));
    cond += hiddenStores.text;
    binds << hiddenStores.binds;
    cond += companyCondition(QStringLiteral("CompanyID"), scope.company.trimmed(), binds);
    const QString lots = scope.opening ? QStringLiteral("AAAAAFB") : QStringLiteral("AAAAAEY");
    SqlText s;
    if (scope.atDate.isEmpty() || scope.opening) {
        s.text = QStringLiteral("SELECT %1 AS SelfID, SUM(Quantity) AS Quantity, SUM(ReferQuantity) AS ReferQuantity, "
                                "SUM(SumTo) AS SumTo FROM %2 WHERE %3 GROUP BY %1")
                     .arg(key, lots, cond);
        s.binds = binds;
        return s;
    }
    // Stock at the end of a day: what is on hand now less what moved after it.
    s.text = QStringLiteral("SELECT %1 AS SelfID, SUM(Quantity) AS Quantity, SUM(ReferQuantity) AS ReferQuantity, SUM(SumTo) AS SumTo "
                            "FROM (SELECT %1, Quantity, ReferQuantity, SumTo FROM %2 WHERE %3 UNION ALL "
                            "SELECT %1, -Quantity, -ReferQuantity, -SumTo FROM tv_stock_move WHERE %3 AND substr(Date, 1, 10) > ?) "
                            "GROUP BY %1")
                 .arg(key, lots, cond);
    s.binds = binds + binds;
    s.binds << scope.atDate.trimmed();
    return s;
}

int setSameCostingMode(Db& db, qint64 mode)
{
    if (mode < -1 || mode > 3)
        return -1;
    if (mode >= 0) {
        const bool conflict = db.scalar(QStringLiteral("SELECT 1 FROM AAAAAEY Y JOIN AAAAAFT W ON W.SelfID = Y.WareID "
                                                       "WHERE Y.Quantity <> 0 AND W.CostingMode <> ? LIMIT 1"),
                                        {mode})
                                  .isValid();
        if (conflict)
            return -1;
        db.run(QStringLiteral("UPDATE AAAAAFT SET CostingMode = ? WHERE SelfID <> '00000'"), {mode});
    }
    db.run(QStringLiteral("INSERT INTO AAAAAFH (Name, Value, Description) VALUES ('SameCostingMode', ?, '是否使用同一成本算法') "
                          "ON CONFLICT(Name) DO UPDATE SET Value = excluded.Value"),
           {QString::number(mode)});
    return 0;
}

} // namespace tarvo::engine
