// Off-account stock: goods consigned out or in (the partner holdings of codes 9999900002 and
// 9999900003), goods kept off the books by collect-and-pay type (AAAAAEQ), and goods lent,
// borrowed or held for repair (the other partner codes) with their opening records. Every figure
// is read from the holdings and their logs (tv_partner_move, tv_offbook_move) that posting writes,
// and from the posted rows for the amounts at the sent price.
#include "QueryShared.h"
#include "QueryTree.h"
#include "CompanyScope.h"
#include "MasterData.h"
#include "OpeningBooks.h"
#include "OperatorRights.h"
#include "PartnerStock.h"
#include "StockMoves.h"
#include "Rounding.h"
#include <QDate>
#include <QSet>
#include <cmath>

namespace tarvo {
namespace {

namespace H = engine::holding;

constexpr int kBadArgument = -100;
constexpr int kUnknown = -1;
constexpr int kNotPositive = -3;
constexpr int kSerialTaken = -52;
constexpr int kSerialCount = -53;
constexpr int kNoReferQuantity = -130;
constexpr int kOtherCompany = -10;
const QString kConsumables = QStringLiteral("9999999995");

// The bill types of a consignment kind: sent, back, settled, repriced; the holding's code.
struct ConsignKind
{
    int send = 0, back = 0, settle = 0, reprice = 0;
    QString code, special;
    bool valid() const { return send != 0; }
};

ConsignKind consignKind(qint64 kind)
{
    if (kind == 1)
        return {151, 153, 152, 154, H::kConsignedOut, QStringLiteral("9999900002")};
    if (kind == 5)
        return {155, 157, 156, 158, H::kConsignedIn, QStringLiteral("9999900003")};
    return {}; // kind 4 (sale delivery) has no bill type of its own here
}

bool isLendCode(const QString& code)
{
    return code == H::kLent || code == H::kBorrowed || code == H::kRepairIn || code == H::kAtMaker;
}

// The moves of a kind's holdings with their row (R) and bill (G), filtered by company and client;
// the caller adds its conditions (on M.Date, S.WareID).
QString consignMovesFrom(const ConsignKind& k, const QString& company, const QString& client, QVariantList& binds)
{
    QString sql = QStringLiteral(" FROM tv_partner_move M JOIN tv_partner_stock S ON S.HoldingID = M.HoldingID "
                                 "LEFT JOIN AAAAAAT R ON R.BillID = M.BillID AND R.BillDetailID = M.BillDetailID AND M.BillID > 0 "
                                 "WHERE S.Code = ?");
    binds << k.code;
    sql += engine::companyCondition(QStringLiteral("S.CompanyID"), company, binds);
    if (!client.isEmpty()) {
        sql += QStringLiteral(" AND S.ClientID = ?");
        binds << client;
    }
    return sql;
}

// The settled rows post to the sale (152) or purchase (156) rows: their amounts join from there.
QString settledRowJoin(const ConsignKind& k)
{
    return QStringLiteral(" LEFT JOIN %1 RS ON RS.BillID = M.BillID AND RS.BillDetailID = M.BillDetailID AND M.BillID > 0")
        .arg(k.settle == 152 ? QStringLiteral("AAAAABB") : QStringLiteral("AAAAAAP"));
}

QString movePriceWithSettled(const ConsignKind& k)
{
    return QStringLiteral("CASE WHEN M.BillType = %1 THEN M.SumTo ELSE sign(M.Quantity) * abs(COALESCE(R.TaxSumTo, RS.TaxSumTo, 0)) END")
        .arg(k.reprice);
}

// A ware row's four units, which the forms' unit switch reads.
const QString kUnitColumns = QStringLiteral(
    "T.UnitName0, 1.0 AS UnitRate0, COALESCE(U1.UnitName, '') AS UnitName1, COALESCE(U1.UnitRate, 0) AS UnitRate1, "
    "COALESCE(U2.UnitName, '') AS UnitName2, COALESCE(U2.UnitRate, 0) AS UnitRate2, COALESCE(U3.UnitName, '') AS UnitName3, "
    "COALESCE(U3.UnitRate, 0) AS UnitRate3");

// Costs, and the amounts that reveal them, reach only an operator with the cost right: for
// anyone else they leave as 0.
bool seesCosts(MethodCall& c) { return engine::operatorHasRight(c.session.db(), actingOperator(c), 529, 1); }

bool validClient(const QString& client) { return client.isEmpty() || engine::isRecordId(client); }

bool isDate(const QString& d) { return QDate::fromString(d.left(10), QStringLiteral("yyyy-MM-dd")).isValid(); }

// "<id>%" or "%": the ware prefix of a ledger or a count sheet (a class or a ware); empty when it
// is anything else.
bool warePrefix(const QString& text, QString* prefix)
{
    QString t = text.trimmed();
    if (!t.endsWith(QLatin1Char('%')))
        return false;
    t.chop(1);
    if (!t.isEmpty() && !engine::isRecordId(t))
        return false;
    *prefix = t;
    return true;
}

QString prefixCondition(const QString& column, const QString& prefix, QVariantList& binds)
{
    if (prefix.isEmpty())
        return {};
    binds << prefix << prefix;
    return QStringLiteral(" AND substr(%1, 1, length(?)) = ?").arg(column);
}

// ---- consignment ------------------------------------------------------------------------------

// Per ware, what the kind's holdings keep out (for the client, or all; under the prefix): SelfID,
// Quantity, ReferQuantity, Settle (the quantity at the average amount each holding was sent at,
// its opening at the opening bill's amount) and Cost (the holdings' value).
QString outstandingPerWare(const ConsignKind& k, const QString& company, const QString& client, const QString& prefix, QVariantList& b)
{
    // One pass over the holdings and their moves: per holding what it keeps and what was sent.
    QString holdings = QStringLiteral(
        "SELECT S.WareID AS W, S.Quantity AS HQ, S.ReferQuantity AS HR, S.SumTo AS HS, "
        "SUM(CASE WHEN M.BillType = ? OR M.BillID = 0 THEN M.Quantity ELSE 0 END) AS Q, "
        "SUM(CASE WHEN M.BillType = ? AND M.BillID > 0 THEN sign(M.Quantity) * abs(COALESCE(R.TaxSumTo, 0)) "
        "WHEN M.BillID = 0 THEN COALESCE((SELECT SUM(O.TaxSumTo) FROM tv_opening_consign O WHERE O.BillID > 0 "
        "AND O.ClientID = S.ClientID AND O.WareID = S.WareID AND O.Kind = ?), M.SumTo) ELSE 0 END) AS T "
        "FROM tv_partner_stock S LEFT JOIN tv_partner_move M ON M.HoldingID = S.HoldingID "
        "LEFT JOIN AAAAAAT R ON R.BillID = M.BillID AND R.BillDetailID = M.BillDetailID AND M.BillID > 0 WHERE S.Code = ?");
    b << k.send << k.send << (k.send == 151 ? 1 : 5) << k.code;
    holdings += engine::companyCondition(QStringLiteral("S.CompanyID"), company, b);
    holdings += prefixCondition(QStringLiteral("S.WareID"), prefix, b);
    if (!client.isEmpty()) {
        holdings += QStringLiteral(" AND S.ClientID = ?");
        b << client;
    }
    holdings += QStringLiteral(" GROUP BY S.HoldingID");
    return QStringLiteral("SELECT W AS SelfID, SUM(HQ) AS Quantity, SUM(HR) AS ReferQuantity, SUM(CASE WHEN Q > 0 THEN HQ * T / Q ELSE 0 END) "
                          "AS Settle, SUM(HS) AS Cost FROM (%1) GROUP BY W")
        .arg(holdings);
}


// QueryConsignmentStockStatus (OperatorID, CompanyID, Kind, ClientID, var Result): every ware and
// class (all levels at once) with what is still out with the partners (or held for them):
// quantity, reference quantity, its amount at the average sent price and its value at cost. The
// result is the number of rows.
void queryConsignmentStockStatus(MethodCall& c)
{
    Db& db = c.session.db();
    const ConsignKind k = consignKind(c.integer(2));
    const QString client = c.text(3).trimmed();
    if (!validClient(client))
        return queries::refuse(c, kBadArgument);
    engine::QueryTreeSpec spec;
    spec.table = QStringLiteral("AAAAAFT");
    spec.rows = engine::TreeRows::Subtree;
    spec.figureColumns = {QStringLiteral("数量"), QStringLiteral("参考数量"), QStringLiteral("结算金额"), QStringLiteral("成本金额")};
    const queries::FigureDecimals d = queries::figureDecimals(db);
    spec.figureDecimals = {d.quantity, d.quantity, d.amount, d.amount};
    if (k.valid()) {
        QVariantList b;
        const bool costs = seesCosts(c);
        spec.leafFigures.text = QStringLiteral("SELECT SelfID, Quantity AS 数量, ReferQuantity AS 参考数量, %2 AS 结算金额, %3 AS 成本金额 "
                                               "FROM (%1)")
                                    .arg(outstandingPerWare(k, c.text(1), client, QString(), b), costs ? QStringLiteral("Settle") : QStringLiteral("0"),
                                         costs ? QStringLiteral("Cost") : QStringLiteral("0"));
        spec.leafFigures.binds = b;
    } else {
        spec.leafFigures.text = QStringLiteral("SELECT '' AS SelfID, 0 AS 数量, 0 AS 参考数量, 0 AS 结算金额, 0 AS 成本金额 WHERE 0");
    }
    spec.columns = QStringLiteral("COALESCE((SELECT LongName FROM AAAAABY WHERE SelfID = '%1'), '') AS ClientName, T.Standard, T.WareType, "
                                  "T.ProducingArea, T.UnitName0 AS UnitName, ")
                       .arg(QString(client).replace(QLatin1Char('\''), QString()))
        + kUnitColumns;
    spec.joins = engine::kWareUnitJoins;
    spec.recordOperator = actingOperator(c);
    spec.serviceWares = false;
    int rows = 0;
    queries::prepareRows(c, engine::streamQueryTree(db, spec, &rows));
    c.setResult(rows);
}

// QueryConsignmentClients (OperatorID, CompanyID, Kind, var Result): every partner and partner
// class with the opening, sent, settled, returned and repriced amounts, what is unsettled
// (opening + sent - settled - returned + repriced) and the costs of each.
void queryConsignmentClients(MethodCall& c)
{
    Db& db = c.session.db();
    const ConsignKind k = consignKind(c.integer(2));
    engine::QueryTreeSpec spec;
    spec.table = QStringLiteral("AAAAABY");
    spec.rows = engine::TreeRows::Subtree;
    spec.figureColumns = {QStringLiteral("InitTaxSumTo"), QStringLiteral("SendTaxSumTo"), QStringLiteral("CheckSumTo"),
                          QStringLiteral("QuitSumTo"), QStringLiteral("AdjustSumTo"), QStringLiteral("NotCheckOutSumTo"),
                          QStringLiteral("InitCostSumTo"), QStringLiteral("SendCostSumTo"), QStringLiteral("QuitCostSumTo"),
                          QStringLiteral("CheckOutCostSumTo"), QStringLiteral("NotCheckOutCostSumTo")};
    const queries::FigureDecimals d = queries::figureDecimals(db);
    for (int i = 0; i < spec.figureColumns.size(); ++i)
        spec.figureDecimals << d.amount;
    if (k.valid()) {
        QVariantList b;
        const QString price = movePriceWithSettled(k);
        QString moves = QStringLiteral(
                            "SELECT S.ClientID AS C, "
                            "SUM(CASE WHEN M.BillType = %1 AND M.BillID > 0 THEN %5 ELSE 0 END) AS Send, "
                            "-SUM(CASE WHEN M.BillType = %3 THEN %5 ELSE 0 END) AS Checked, "
                            "-SUM(CASE WHEN M.BillType = %2 THEN %5 ELSE 0 END) AS Quit, "
                            "SUM(CASE WHEN M.BillType = %4 THEN M.SumTo ELSE 0 END) AS Adjust, "
                            "SUM(CASE WHEN M.BillID = 0 THEN M.SumTo ELSE 0 END) AS InitCost, "
                            "SUM(CASE WHEN M.BillType = %1 AND M.BillID > 0 THEN M.SumTo ELSE 0 END) AS SendCost, "
                            "-SUM(CASE WHEN M.BillType = %2 THEN M.SumTo ELSE 0 END) AS QuitCost, "
                            "-SUM(CASE WHEN M.BillType = %3 THEN M.SumTo ELSE 0 END) AS CheckCost, "
                            "SUM(M.SumTo) AS Held")
                            .arg(k.send)
                            .arg(k.back)
                            .arg(k.settle)
                            .arg(k.reprice)
                            .arg(price);
        moves += consignMovesFrom(k, c.text(1), QString(), b);
        moves.replace(QStringLiteral(" WHERE S.Code = ?"), settledRowJoin(k) + QStringLiteral(" WHERE S.Code = ?"));
        moves += QStringLiteral(" GROUP BY S.ClientID");
        // The openings: the rows of the opening consignment bills at their amounts.
        QString init = QStringLiteral("SELECT G.ClientID AS C, SUM(R.TaxSumTo) AS InitTax FROM AAAAAAT R JOIN AAAAABG G ON G.BillID = R.BillID "
                                      "WHERE R.BillID IN (SELECT BillID FROM tv_opening_consign WHERE Kind = ?)");
        b << (k.send == 151 ? 1 : 5);
        init += engine::companyCondition(QStringLiteral("G.CompanyID"), c.text(1), b) + QStringLiteral(" GROUP BY G.ClientID");
        spec.leafFigures.text = QStringLiteral(
                                    "SELECT P.C AS SelfID, COALESCE(I.InitTax, 0) AS InitTaxSumTo, P.Send AS SendTaxSumTo, P.Checked AS CheckSumTo, "
                                    "P.Quit AS QuitSumTo, P.Adjust AS AdjustSumTo, "
                                    "COALESCE(I.InitTax, 0) + P.Send - P.Checked - P.Quit + P.Adjust AS NotCheckOutSumTo, "
                                    "%3 FROM (%1) P LEFT JOIN (%2) I ON I.C = P.C")
                                    .arg(moves, init,
                                         seesCosts(c) ? QStringLiteral("P.InitCost AS InitCostSumTo, P.SendCost AS SendCostSumTo, "
                                                                       "P.QuitCost AS QuitCostSumTo, P.CheckCost AS CheckOutCostSumTo, "
                                                                       "P.Held AS NotCheckOutCostSumTo")
                                                      : QStringLiteral("0 AS InitCostSumTo, 0 AS SendCostSumTo, 0 AS QuitCostSumTo, "
                                                                       "0 AS CheckOutCostSumTo, 0 AS NotCheckOutCostSumTo"));
        spec.leafFigures.binds = b;
    } else {
        QStringList none{QStringLiteral("'' AS SelfID")};
        for (const QString& f : spec.figureColumns)
            none << QStringLiteral("0 AS ") + f;
        spec.leafFigures.text = QStringLiteral("SELECT %1 WHERE 0").arg(none.join(QStringLiteral(", ")));
    }
    spec.recordOperator = actingOperator(c);
    int rows = 0;
    queries::prepareRows(c, engine::streamQueryTree(db, spec, &rows));
    c.setResult(rows);
}

// QueryConsignmentStock (OperatorID, CompanyID, Kind, WareID%, ClientID, SpecialCode, BeginDate,
// EndDate, var Result): every move of the kind's holdings of the ware (or the class's wares) in
// the range, by date: + into the holding, - out of it, at the bill's amount and at cost.
void queryConsignmentStock(MethodCall& c)
{
    Db& db = c.session.db();
    const ConsignKind k = consignKind(c.integer(2));
    QString prefix;
    const QString client = c.text(4).trimmed();
    const QString from = c.text(6).trimmed(), to = c.text(7).trimmed();
    if (!warePrefix(c.text(3), &prefix) || !validClient(client) || !isDate(from) || !isDate(to))
        return queries::refuse(c, kBadArgument);
    if (!k.valid() || c.text(5).trimmed() != k.special)
        return queries::refuse(c, kUnknown);
    QVariantList b;
    QString sql = QStringLiteral(
                      "SELECT W.CodeName, W.LongName AS PName, COALESCE(P.LongName, '') AS BName, COALESCE(G.Number, '期初') AS Number, "
                      "M.Quantity, M.ReferQuantity, %1 AS SumTo, %2 AS CostSumTo, S.WareID AS WareId, S.ClientID, "
                      "COALESCE(G.StockID, '') AS StockID, M.BillType, M.BillID, COALESCE(G.Abolish, 'F') AS Abolish, "
                      "COALESCE(G.OldAbolish, 'F') AS OldAbolish, substr(M.Date, 1, 10) AS Date")
                      .arg(movePriceWithSettled(k), seesCosts(c) ? QStringLiteral("M.SumTo") : QStringLiteral("0"));
    QString movesFrom = consignMovesFrom(k, c.text(1), client, b);
    movesFrom.replace(QStringLiteral(" WHERE S.Code = ?"),
                      settledRowJoin(k)
                          + QStringLiteral(" LEFT JOIN AAAAABG G ON G.BillID = M.BillID AND M.BillID > 0 JOIN AAAAAFT W ON W.SelfID = "
                                           "S.WareID LEFT JOIN AAAAABY P ON P.SelfID = S.ClientID WHERE S.Code = ?"));
    sql += movesFrom + prefixCondition(QStringLiteral("S.WareID"), prefix, b)
        + QStringLiteral(" AND substr(M.Date, 1, 10) BETWEEN ? AND ? AND (M.Quantity <> 0 OR M.SumTo <> 0) "
                         "ORDER BY substr(M.Date, 1, 10), M.MoveID");
    b << from.left(10) << to.left(10);
    auto stream = std::make_unique<RowStream>(db.statement(sql, b));
    const qint64 n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM (") + sql + QStringLiteral(")"), b).toLongLong();
    queries::prepareRows(c, std::move(stream));
    c.setResult(n > 0 ? int(n) : kUnknown);
}

// GetConsignmentBalance (OperatorID, CompanyID, GridMode, WareID, ClientID, StockID, EndDate,
// Kind, var Quantity, var CostAmount, var Amount, var Result): the holdings of the ware (a prefix:
// a class counts all its wares) with the client (empty: all) at the end of EndDate, over every
// store.
void getConsignmentBalance(MethodCall& c)
{
    Db& db = c.session.db();
    const ConsignKind k = consignKind(c.integer(7));
    const QString ware = c.text(3).trimmed(), client = c.text(4).trimmed(), end = c.text(6).trimmed();
    c.set(8, 0.0);
    c.set(9, 0.0);
    c.set(10, 0.0);
    if ((!ware.isEmpty() && !engine::isRecordId(ware)) || !validClient(client) || !isDate(end))
        return c.setResult(kBadArgument);
    if (!k.valid())
        return c.setResult(kUnknown);
    QVariantList b;
    QString sql = QStringLiteral("SELECT SUM(M.Quantity), SUM(M.SumTo), SUM(%1)").arg(movePriceWithSettled(k));
    QString movesFrom = consignMovesFrom(k, c.text(1), client, b);
    movesFrom.replace(QStringLiteral(" WHERE S.Code = ?"), settledRowJoin(k) + QStringLiteral(" WHERE S.Code = ?"));
    sql += movesFrom + prefixCondition(QStringLiteral("S.WareID"), ware, b) + QStringLiteral(" AND substr(M.Date, 1, 10) <= ?");
    b << end.left(10);
    const auto r = db.rows(sql, b);
    const QVariantList v = r.value(0);
    const queries::FigureDecimals d = queries::figureDecimals(db);
    auto q = [&](double x) { return RoundToDecimals(d.quantity, x); };
    c.set(8, q(v.value(0).toDouble()));
    c.set(9, seesCosts(c) ? engine::roundAmount(v.value(1).toDouble()) : 0.0);
    c.set(10, engine::roundAmount(v.value(2).toDouble()));
    c.setResult(0);
}

// QueryConsignmentCheckSheet (OperatorID, CompanyID, WareID%, ClientID, Kind, var Result): the
// wares under the prefix still out with the partners, to count.
void queryConsignmentCheckSheet(MethodCall& c)
{
    Db& db = c.session.db();
    const ConsignKind k = consignKind(c.integer(4));
    QString prefix;
    const QString client = c.text(3).trimmed();
    if (!warePrefix(c.text(2), &prefix) || !validClient(client))
        return queries::refuse(c, kBadArgument);
    if (!k.valid())
        return queries::refuse(c, kUnknown);
    QVariantList b;
    const QString sql = QStringLiteral("SELECT W.CodeName, W.LongName, W.Standard, W.WareType, W.ProducingArea, W.UnitName0 AS Unit1, "
                                       "round(X.Quantity, 6) AS Quantity, X.ReferQuantity, round(X.Settle, 2) AS TaxAtion, "
                                       "%2 AS CostSumTo, W.SelfID FROM (%1) X JOIN AAAAAFT W ON W.SelfID = X.SelfID "
                                       "WHERE abs(X.Quantity) > 1e-9 ORDER BY W.SelfID")
                            .arg(outstandingPerWare(k, c.text(1), client, prefix, b),
                                 seesCosts(c) ? QStringLiteral("round(X.Cost, 2)") : QStringLiteral("0.0"));
    const auto rows = db.rows(QStringLiteral("SELECT COUNT(*) FROM (") + sql + QStringLiteral(")"), b);
    const int n = rows.value(0).value(0).toInt();
    queries::prepareRows(c, std::make_unique<RowStream>(db.statement(sql, b)));
    c.setResult(n > 0 ? n : kUnknown);
}

// ---- collect and pay, consumables ---------------------------------------------------------------

// A collect-and-pay type (a record of AAAAADM) or the consumables' type.
bool isOffBookType(Db& db, const QString& type)
{
    return type == kConsumables
        || (engine::isRecordId(type) && db.scalar(QStringLiteral("SELECT 1 FROM AAAAADM WHERE SelfID = ? AND Deleted = 0"), {type}).isValid());
}

QString offBookScope(const QString& company, const QString& client, const QString& type, QVariantList& b)
{
    QString w;
    if (type.isEmpty()) {
        w += QStringLiteral(" AND Q.StockType IN (SELECT SelfID FROM AAAAADM WHERE SelfID <> '00000')");
    } else {
        w += QStringLiteral(" AND Q.StockType = ?");
        b << type;
    }
    w += engine::companyCondition(QStringLiteral("Q.CompanyID"), company, b);
    if (!client.isEmpty()) {
        w += QStringLiteral(" AND Q.ClientID = ?");
        b << client;
    }
    return w;
}

// QueryReplaceStockStatus (OperatorID, CompanyID, GridMode, ClientID, TypeID, var Result): every
// ware and class (all levels) with what is held of the type (for the client, or all).
void queryReplaceStockStatus(MethodCall& c)
{
    Db& db = c.session.db();
    const QString client = c.text(3).trimmed(), type = c.text(4).trimmed();
    if (!validClient(client))
        return queries::refuse(c, kBadArgument);
    if (!isOffBookType(db, type))
        return queries::refuse(c, kUnknown);
    engine::QueryTreeSpec spec;
    spec.table = QStringLiteral("AAAAAFT");
    spec.rows = engine::TreeRows::Subtree;
    spec.figureColumns = {QStringLiteral("数量"), QStringLiteral("参考数量")};
    const queries::FigureDecimals d = queries::figureDecimals(db);
    spec.figureDecimals = {d.quantity, d.quantity};
    QVariantList b;
    spec.leafFigures.text = QStringLiteral("SELECT Q.WareID AS SelfID, SUM(Q.Quantity) AS 数量, SUM(Q.ReferQuantity) AS 参考数量 FROM AAAAAEQ Q "
                                           "WHERE 1")
        + offBookScope(c.text(1), client, type, b) + QStringLiteral(" GROUP BY Q.WareID");
    spec.leafFigures.binds = b;
    spec.columns = QStringLiteral("T.Standard, T.WareType, T.ProducingArea, T.UnitName0 AS UnitName");
    spec.recordOperator = actingOperator(c);
    spec.serviceWares = false;
    int rows = 0;
    queries::prepareRows(c, engine::streamQueryTree(db, spec, &rows));
    c.setResult(rows);
}

// QueryReplaceWareLedger (OperatorID, CompanyID, WareID%, TypeID, ClientID, BeginDate, EndDate,
// KindCode, var OpeningQuantity, var OpeningReferQuantity, var Result): the moves of the off-book
// rows of the ware (or class) in the range, receipts positive, issues negative; the holding before
// BeginDate in the two out-values.
void queryReplaceWareLedger(MethodCall& c)
{
    Db& db = c.session.db();
    QString prefix;
    QString type = c.text(3).trimmed();
    const QString client = c.text(4).trimmed(), from = c.text(5).trimmed(), to = c.text(6).trimmed(), kindCode = c.text(7).trimmed();
    c.set(8, 0.0);
    c.set(9, 0.0);
    if (!warePrefix(c.text(2), &prefix) || !validClient(client) || !isDate(from) || !isDate(to)
        || (kindCode != QLatin1String("REPLACE") && kindCode != QLatin1String("EASY_USE")))
        return queries::refuse(c, kBadArgument);
    if (kindCode == QLatin1String("EASY_USE"))
        type = kConsumables;
    if (!type.isEmpty() && !isOffBookType(db, type))
        return queries::refuse(c, kUnknown);
    QVariantList ob;
    const QString scope = offBookScope(c.text(1), client, type, ob);
    QVariantList bb = ob;
    const QString pre = prefixCondition(QStringLiteral("Q.WareID"), prefix, bb);
    bb << from.left(10);
    const auto before = db.rows(QStringLiteral("SELECT SUM(O.Quantity), SUM(O.ReferQuantity) FROM tv_offbook_move O JOIN AAAAAEQ Q "
                                               "ON Q.IndexID = O.IndexID WHERE 1")
                                    + scope + pre + QStringLiteral(" AND substr(O.Date, 1, 10) < ?"),
                                bb);
    const queries::FigureDecimals d = queries::figureDecimals(db);
    c.set(8, RoundToDecimals(d.quantity, before.value(0).value(0).toDouble()));
    c.set(9, RoundToDecimals(d.quantity, before.value(0).value(1).toDouble()));
    QVariantList b = ob;
    // A move under no bill (the tool store, the opening) reads as a receipt or an issue by its sign.
    QString sql = QStringLiteral("SELECT W.CodeName, W.LongName AS pName, COALESCE(P.LongName, '') AS bName, COALESCE(G.Number, '') AS Number, "
                                 "O.Quantity, O.ReferQuantity, CASE WHEN O.BillID > 0 THEN O.BillType WHEN O.Quantity >= 0 THEN 232 "
                                 "ELSE 231 END AS BillType, Q.WareID AS WareId, Q.ClientID, Q.StockType AS StockID, O.BillID, "
                                 "substr(O.Date, 1, 10) AS Date FROM tv_offbook_move O JOIN AAAAAEQ Q ON Q.IndexID = O.IndexID "
                                 "JOIN AAAAAFT W ON W.SelfID = Q.WareID LEFT JOIN AAAAABY P ON P.SelfID = Q.ClientID "
                                 "LEFT JOIN AAAAABG G ON G.BillID = O.BillID AND O.BillID > 0 WHERE 1")
        + scope + prefixCondition(QStringLiteral("Q.WareID"), prefix, b)
        + QStringLiteral(" AND substr(O.Date, 1, 10) BETWEEN ? AND ? AND (O.Quantity <> 0 OR O.ReferQuantity <> 0) "
                         "ORDER BY substr(O.Date, 1, 10), O.MoveID");
    b << from.left(10) << to.left(10);
    const int n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM (") + sql + QStringLiteral(")"), b).toInt();
    queries::prepareRows(c, std::make_unique<RowStream>(db.statement(sql, b)));
    c.setResult(n > 0 ? n : kUnknown);
}

// QueryReplaceCheckSheet (OperatorID, CompanyID, WareID%, ClientID, TypeID, var Result): the wares
// under the prefix held of the type (empty: every collect-and-pay type), to count.
void queryReplaceCheckSheet(MethodCall& c)
{
    Db& db = c.session.db();
    QString prefix;
    const QString client = c.text(3).trimmed(), type = c.text(4).trimmed();
    if (!warePrefix(c.text(2), &prefix) || !validClient(client))
        return queries::refuse(c, kBadArgument);
    if (!type.isEmpty() && !isOffBookType(db, type))
        return queries::refuse(c, kUnknown);
    QVariantList b;
    // The binds follow the text's order: each condition is appended in its own statement.
    QString sql = QStringLiteral("SELECT W.CodeName, W.LongName, W.Standard, W.WareType, W.ProducingArea, W.UnitName0 AS Unit1, "
                                 "SUM(Q.Quantity) AS Quantity, SUM(Q.ReferQuantity) AS ReferQuantity, 0.0 AS TaxAtion, 0.0 AS CostSumTo, "
                                 "W.SelfID FROM AAAAAEQ Q JOIN AAAAAFT W ON W.SelfID = Q.WareID WHERE 1");
    sql += offBookScope(c.text(1), client, type, b);
    sql += prefixCondition(QStringLiteral("Q.WareID"), prefix, b);
    sql += QStringLiteral(" GROUP BY W.SelfID HAVING abs(SUM(Q.Quantity)) > 1e-9 ORDER BY W.SelfID");
    const int n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM (") + sql + QStringLiteral(")"), b).toInt();
    queries::prepareRows(c, std::make_unique<RowStream>(db.statement(sql, b)));
    c.setResult(n > 0 ? n : kUnknown);
}

// ---- lent and borrowed -------------------------------------------------------------------------

bool beforeOpening(Db& db)
{
    return db.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'INIOVER'")).toString().trimmed() != QLatin1String("1");
}

// The rows a batch key stages for this session alone (a TEMP table dies with the connection, the
// session's own): what the commit puts in place of the partner's records.
void ensureStage(Db& db)
{
    db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS tv_partner_stock_stage (BatchKey TEXT NOT NULL, CompanyID TEXT NOT NULL, "
                           "ClientID TEXT NOT NULL, WareID TEXT NOT NULL, Quantity REAL, ReferQuantity REAL, SumTo REAL, Price REAL, "
                           "Serials TEXT NOT NULL DEFAULT '');"));
}

// The serial numbers of a record as the forms send them: each followed by a carriage return, its
// memo and a carriage return. False when one repeats.
using Serials = QList<QPair<QString, QString>>;
bool serialsOf(const QString& text, Serials* out) { return engine::parseOpeningSerials(text, out); }

QString recordCompany(MethodCall& c, const QString& company) { return engine::companyOfWrite(c.session.db(), company); }

// The serials are repeated, or held elsewhere: lent or borrowed now, by another opening record
// than the one (company, client, ware, code) they replace (code empty: any of the client's
// records of the ware), or, for goods out of the shop (lent, at a manufacturer), in a store's
// opening or current stock. Borrowed goods and a customer's goods in for repair stand in a store:
// their serials only carry the partner's mark.
bool serialsTaken(Db& db, const Serials& serials, const QString& company, const QString& client, const QString& ware, const QString& code)
{
    for (const auto& [s, memo] : serials) {
        if (db.scalar(QStringLiteral("SELECT 1 WHERE (?6 AND (EXISTS (SELECT 1 FROM AAAAAEX WHERE SerialNo = ?1 AND WareID = ?2) "
                                     "OR EXISTS (SELECT 1 FROM AAAAAEW WHERE SerialNo = ?1 AND WareID = ?2))) "
                                     "OR EXISTS (SELECT 1 FROM AAAACDT WHERE SerialNo = ?1 AND WareID = ?2) "
                                     "OR EXISTS (SELECT 1 FROM AAAACDU WHERE SerialNo = ?1 AND WareID = ?2 AND NOT (CompanyID = ?3 "
                                     "AND ClientID = ?4 AND (?5 = '' OR StockID = ?5)))"),
                      {s, ware, company, client, code, code == H::kLent || code == H::kAtMaker})
                .isValid())
            return true;
    }
    return false;
}

void writeRecord(Db& db, const QString& company, const QString& code, const QString& client, const QString& ware, double q, double rq,
                 double amount, double price, const Serials& serials)
{
    db.run(QStringLiteral("INSERT INTO tv_partner_stock_init (CompanyID, Code, ClientID, WareID, Quantity, ReferQuantity, SumTo, Price) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
           {company, code, client, ware, q, rq, amount, price});
    for (const auto& [s, memo] : serials)
        db.run(QStringLiteral("INSERT INTO AAAACDU (SerialNo, WareID, StockID, CompanyID, ClientID, Memo) VALUES (?, ?, ?, ?, ?, ?)"),
               {s, ware, code, company, client, memo});
}

void dropRecords(Db& db, const QString& company, const QString& code, const QString& client, const QString& ware)
{
    const QString w = QStringLiteral(" WHERE CompanyID = ? AND ClientID = ? AND (? = '' OR WareID = ?) AND %1 = ?");
    db.run(QStringLiteral("DELETE FROM tv_partner_stock_init") + w.arg(QStringLiteral("Code")), {company, client, ware, ware, code});
    db.run(QStringLiteral("DELETE FROM AAAACDU") + w.arg(QStringLiteral("StockID")), {company, client, ware, ware, code});
}

bool knownLeaf(Db& db, const QString& table, const QString& id)
{
    return engine::isRecordId(id)
        && db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE SelfID = ? AND NodeSum = 0 AND Deleted = 0").arg(table), {id}).isValid();
}

// QueryLendBorrowStock (OperatorID, CompanyID, GridMode, Code, 'B' or 'E', var Result): the
// opening records ('B') or the current holdings ('E') of the code, one row per partner and ware.
void queryLendBorrowStock(MethodCall& c)
{
    Db& db = c.session.db();
    const QString code = c.text(3).trimmed(), mode = c.text(4).trimmed();
    if (!isLendCode(code) || (mode != QLatin1String("B") && mode != QLatin1String("E")))
        return queries::refuse(c, kBadArgument);
    QVariantList b{code};
    // The opening records are entered at cost and changed from this list (right 407): their
    // amounts go to those who keep them; the holdings' values only with the cost right.
    const bool opening = mode == QLatin1String("B");
    const QString table = opening ? QStringLiteral("tv_partner_stock_init") : QStringLiteral("tv_partner_stock");
    QString sql = QStringLiteral("SELECT ROW_NUMBER() OVER (ORDER BY H.ClientID, H.WareID) AS RecNo, H.WareID AS SelfID, "
                                 "COALESCE(P.LongName, '') AS 单位名称, W.LongName AS 商品名称, W.Standard AS 商品规格, W.WareType AS 商品型号, "
                                 "W.CodeName AS 商品编号, SUM(H.Quantity) AS 数量, SUM(H.ReferQuantity) AS 参考数量, %2 AS 金额, "
                                 "H.ClientID AS B_ID, H.WareID AS P_ID FROM %1 H JOIN AAAAAFT W ON W.SelfID = H.WareID "
                                 "LEFT JOIN AAAAABY P ON P.SelfID = H.ClientID WHERE H.Code = ?")
                      .arg(table, opening || seesCosts(c) ? QStringLiteral("round(SUM(H.SumTo), 2)") : QStringLiteral("0.0"));
    sql += engine::companyCondition(QStringLiteral("H.CompanyID"), c.text(1), b);
    sql += QStringLiteral(" GROUP BY H.ClientID, H.WareID HAVING abs(SUM(H.Quantity)) > 1e-9 OR abs(SUM(H.SumTo)) >= 0.005 "
                          "ORDER BY H.ClientID, H.WareID");
    const int n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM (") + sql + QStringLiteral(")"), b).toInt();
    queries::prepareRows(c, std::make_unique<RowStream>(db.statement(sql, b)));
    c.setResult(n > 0 ? n : kUnknown);
}

// QueryLendBorrowOpening (OperatorID, CompanyID, PartnerID, Code, var Result): the partner's
// opening records of the code, for its entry window.
void queryLendBorrowOpening(MethodCall& c)
{
    Db& db = c.session.db();
    const QString client = c.text(2).trimmed(), code = c.text(3).trimmed();
    if (!isLendCode(code) || !engine::isRecordId(client))
        return queries::refuse(c, kBadArgument);
    QVariantList b{code, client};
    QString sql = QStringLiteral("SELECT H.ClientID, H.WareID, COALESCE(P.LongName, '') AS ClientName, W.LongName AS WareName, "
                                 "H.Quantity, H.ReferQuantity, W.Standard, W.WareType, H.Price, H.SumTo, W.CodeName AS WareCode, "
                                 "CAST(W.StrictSerial AS TEXT) AS StrictSerial FROM tv_partner_stock_init H JOIN AAAAAFT W ON W.SelfID = H.WareID "
                                 "LEFT JOIN AAAAABY P ON P.SelfID = H.ClientID WHERE H.Code = ? AND H.ClientID = ?");
    sql += engine::companyCondition(QStringLiteral("H.CompanyID"), c.text(1), b) + QStringLiteral(" ORDER BY H.InitID");
    const int n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM (") + sql + QStringLiteral(")"), b).toInt();
    queries::prepareRows(c, std::make_unique<RowStream>(db.statement(sql, b)));
    c.setResult(n > 0 ? n : kUnknown);
}

// DeleteLendBorrowRecord (OperatorID, CompanyID, PartnerID, WareID, Code, var Result): removes
// one opening record and its serials.
void deleteLendBorrowRecord(MethodCall& c)
{
    Db& db = c.session.db();
    const QString client = c.text(2).trimmed(), ware = c.text(3).trimmed(), code = c.text(4).trimmed();
    if (!isLendCode(code) || !beforeOpening(db))
        return c.setResult(kBadArgument);
    if (!mayWriteCompany(c, c.text(1)))
        return c.setResult(kOtherCompany);
    const QString company = recordCompany(c, c.text(1));
    if (!engine::isRecordId(client) || !engine::isRecordId(ware)
        || !db.scalar(QStringLiteral("SELECT 1 FROM tv_partner_stock_init WHERE CompanyID = ? AND Code = ? AND ClientID = ? AND WareID = ?"),
                      {company, code, client, ware})
                .isValid())
        return c.setResult(kUnknown);
    dropRecords(db, company, code, client, ware);
    engine::followPartnerOpenings(db, company);
    c.setResult(0);
}

// SaveLendBorrowRecord (OperatorID, CompanyID, PartnerID, WareID, Quantity, ReferQuantity, Amount,
// Key, UnitCost, SerialNumbers, var Result): Key a lent/borrowed code replaces the partner's
// record of the ware under that code; any other key stages the row for this session until
// CommitLendBorrowBatch.
void saveLendBorrowRecord(MethodCall& c)
{
    Db& db = c.session.db();
    const QString client = c.text(2).trimmed(), ware = c.text(3).trimmed(), key = c.text(7).trimmed();
    const double q = c.real(4), rq = c.real(5);
    const double amount = c.text(6).trimmed().toDouble(), price = c.text(8).trimmed().toDouble();
    if (!beforeOpening(db) || key.isEmpty() || key.size() > 25)
        return c.setResult(kBadArgument);
    if (!mayWriteCompany(c, c.text(1)))
        return c.setResult(kOtherCompany);
    if (!knownLeaf(db, QStringLiteral("AAAAABY"), client) || !knownLeaf(db, QStringLiteral("AAAAAFT"), ware))
        return c.setResult(kUnknown);
    if (!std::isfinite(q) || !std::isfinite(rq) || !std::isfinite(amount) || q < 1e-5 || amount < 0.005 || rq < 0)
        return c.setResult(kNotPositive);
    const auto w = db.rows(QStringLiteral("SELECT CostingMode, StrictSerial FROM AAAAAFT WHERE SelfID = ?"), {ware}).value(0);
    if (std::fabs(rq) > 1e-9 && w.value(0).toInt() != 0)
        return c.setResult(kNoReferQuantity);
    Serials serials;
    const QString company = recordCompany(c, c.text(1));
    const bool direct = isLendCode(key);
    if (!serialsOf(c.text(9), &serials) || serialsTaken(db, serials, company, client, ware, direct ? key : QString()))
        return c.setResult(kSerialTaken);
    if ((w.value(1).toInt() != 0 || !serials.isEmpty()) && std::fabs(serials.size() - q) > 1e-9)
        return c.setResult(kSerialCount);
    const double cost = engine::roundAmount(amount);
    if (direct) {
        dropRecords(db, company, key, client, ware);
        writeRecord(db, company, key, client, ware, q, rq, cost, price, serials);
        engine::followPartnerOpenings(db, company);
        return c.setResult(0);
    }
    ensureStage(db);
    db.run(QStringLiteral("DELETE FROM temp.tv_partner_stock_stage WHERE BatchKey = ? AND CompanyID = ? AND ClientID = ? AND WareID = ?"),
           {key, company, client, ware});
    db.run(QStringLiteral("INSERT INTO temp.tv_partner_stock_stage (BatchKey, CompanyID, ClientID, WareID, Quantity, ReferQuantity, SumTo, "
                          "Price, Serials) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {key, company, client, ware, q, rq, cost, price, c.text(9)});
    c.setResult(0);
}

// CommitLendBorrowBatch (OperatorID, CompanyID, PartnerID, Code, BatchKey, var Result): the rows
// this session staged under the key become the partner's opening records of the code, in place
// of all its records of the code, at once.
void commitLendBorrowBatch(MethodCall& c)
{
    Db& db = c.session.db();
    const QString client = c.text(2).trimmed(), code = c.text(3).trimmed(), key = c.text(4).trimmed();
    if (!isLendCode(code) || !beforeOpening(db))
        return c.setResult(kBadArgument);
    if (!mayWriteCompany(c, c.text(1)))
        return c.setResult(kOtherCompany);
    const QString company = recordCompany(c, c.text(1));
    if (!knownLeaf(db, QStringLiteral("AAAAABY"), client))
        return c.setResult(kUnknown);
    ensureStage(db);
    const auto staged = db.rows(QStringLiteral("SELECT WareID, Quantity, ReferQuantity, SumTo, Price, Serials FROM temp.tv_partner_stock_stage "
                                               "WHERE BatchKey = ? AND CompanyID = ? AND ClientID = ? ORDER BY rowid"),
                                {key, company, client});
    if (staged.isEmpty())
        return c.setResult(kUnknown);
    dropRecords(db, company, code, client, QString());
    for (const QVariantList& r : staged) {
        Serials serials;
        serialsOf(r.value(5).toString(), &serials);
        if (serialsTaken(db, serials, company, client, r.value(0).toString(), code))
            return c.setResult(kSerialTaken); // the whole commit is undone
        writeRecord(db, company, code, client, r.value(0).toString(), r.value(1).toDouble(), r.value(2).toDouble(), r.value(3).toDouble(),
                    r.value(4).toDouble(), serials);
    }
    db.run(QStringLiteral("DELETE FROM temp.tv_partner_stock_stage WHERE BatchKey = ? AND CompanyID = ? AND ClientID = ?"),
           {key, company, client});
    engine::followPartnerOpenings(db, company);
    c.setResult(0);
}

// ---- who may read ---------------------------------------------------------------------------------

bool holds(MethodCall& c, int module, int operation)
{
    return engine::operatorHasRight(c.session.db(), actingOperator(c), module, operation);
}

int consignModule(qint64 kind) { return kind == 5 ? 450 : 449; }

bool mayReadConsignStatus(MethodCall& c) { return holds(c, consignModule(c.integer(2)), 1); }
bool mayReadConsignSheet(MethodCall& c) { return holds(c, consignModule(c.integer(4)), 1); }
bool mayReadConsignBalance(MethodCall& c) { return holds(c, consignModule(c.integer(7)), 1); }
bool mayReadLendBorrow(MethodCall& c)
{
    const QString code = c.text(3).trimmed();
    if (c.text(4).trimmed() == QLatin1String("B"))
        return holds(c, 407, 1);
    return holds(c, code == H::kRepairIn || code == H::kAtMaker ? 463 : 427, 1);
}

} // namespace

void registerOffAccountStockMethods(MethodRegistry& r)
{
    const unsigned read = NeedsDatabase | OperatorArg | FailsAsResult;
    const unsigned write = NeedsDatabase | OperatorArg | Writes;
    r.add(disp::QueryConsignmentStockStatus, read, queryConsignmentStockStatus);
    r.add(disp::QueryConsignmentClients, read, queryConsignmentClients);
    r.add(disp::QueryConsignmentStock, read, queryConsignmentStock);
    r.add(disp::GetConsignmentBalance, read, getConsignmentBalance, 11);
    r.add(disp::QueryReplaceStockStatus, read, queryReplaceStockStatus);
    r.add(disp::QueryReplaceWareLedger, read, queryReplaceWareLedger, 10);
    r.add(disp::QueryConsignmentCheckSheet, read, queryConsignmentCheckSheet);
    r.add(disp::QueryReplaceCheckSheet, read, queryReplaceCheckSheet);
    r.add(disp::QueryLendBorrowStock, read, queryLendBorrowStock);
    r.add(disp::QueryLendBorrowOpening, read, queryLendBorrowOpening);
    r.add(disp::DeleteLendBorrowRecord, write, deleteLendBorrowRecord);
    r.add(disp::SaveLendBorrowRecord, write, saveLendBorrowRecord);
    r.add(disp::CommitLendBorrowBatch, write, commitLendBorrowBatch);
    r.requireRight(disp::QueryConsignmentStockStatus, MethodRight{-1, 1, mayReadConsignStatus});
    r.requireRight(disp::QueryConsignmentClients, MethodRight{-1, 1, mayReadConsignStatus});
    r.requireRight(disp::QueryConsignmentStock, MethodRight{-1, 1, mayReadConsignStatus});
    r.requireRight(disp::GetConsignmentBalance, MethodRight{-1, 1, mayReadConsignBalance});
    r.requireRight(disp::QueryConsignmentCheckSheet, MethodRight{-1, 1, mayReadConsignSheet});
    r.requireRight(disp::QueryReplaceStockStatus, 448, 1);
    r.requireRight(disp::QueryReplaceWareLedger, 448, 1);
    r.requireRight(disp::QueryReplaceCheckSheet, 448, 1);
    r.requireRight(disp::QueryLendBorrowStock, MethodRight{-1, 1, mayReadLendBorrow});
    r.requireRight(disp::QueryLendBorrowOpening, 407, 1);
    r.requireRight(disp::SaveLendBorrowRecord, 407, 2);
    r.requireRight(disp::CommitLendBorrowBatch, 407, 2);
    r.requireRight(disp::DeleteLendBorrowRecord, 407, 3);
}

} // namespace tarvo
