// The master-data picker's lists: one class level, a filter search, the stock lists of wares,
// stores and storage positions, colours and sizes of a ware, and the record-level right check.
// Every table name a client sends is checked against the master-data tables; every value
// travels as a bound parameter; row restrictions follow the session's operator.
#include "BasicTables.h"
#include "CompanyScope.h"
#include "Dispatch.h"
#include "LookupShared.h"
#include "MasterData.h"
#include "MasterSearch.h"
#include "Packet.h"
#include "MultiUnit.h"
#include "UnitText.h"
#include "args/MethodArgs.h"
#include <QRegularExpression>
#include <QSet>
#include <sqlite3.h>

namespace tarvo {
namespace {

using engine::kRoot;
// One past every character a record id holds, for id-prefix ranges the indexes serve.
const QString kIdEnd = QStringLiteral("~");

// Bill types a store or franchise lists (the bill-type picker's short list).
constexpr int kShortBillTypes[] = {112, 113, 115, 116, 121, 122, 131, 132, 133, 134, 135, 136, 137, 138, 141, 142, 143,
                                   144, 145, 146, 147, 148, 149, 161, 162, 164, 165, 167, 168, 169, 170, 195, 222,
                                   223, 224, 225, 226, 227};

// ---- tables and kinds ------------------------------------------------------------------------

QString tableOfKind(QChar kind)
{
    if (kind == QLatin1Char('W'))
        return QStringLiteral("AAAAAGE");
    return billtypes::BasicTableOfKind(kind);
}

// The kind of a table name a client sent: a master-data table, "BillType" (the bill types),
// the finance accounts, or the operator's accounts "AAAACEW('…')". A null QChar for anything else.
QChar kindOfTable(const QString& name)
{
    const QString t = name.trimmed();
    if (t.compare(QLatin1String("BillType"), Qt::CaseInsensitive) == 0)
        return QLatin1Char('I');
    if (t.compare(QLatin1String("AAAAAGE"), Qt::CaseInsensitive) == 0)
        return QLatin1Char('W');
    static const QRegularExpression accounts(QStringLiteral("^AAAACEW\\s*\\(\\s*'[0-9A-Za-z]*'\\s*\\)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    // The pattern is tried only on names that can match it: every scanned barcode asks for wares.
    if (t.startsWith(QLatin1String("AAAACEW"), Qt::CaseInsensitive) && accounts.match(t).hasMatch())
        return QLatin1Char('A');
    return billtypes::BasicKindOfTable(t);
}

// An integer argument; a blank text or null counts as 0.
qint64 intArg(const MethodCall& c, int i)
{
    const QVariant& v = c.args.at(i);
    if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
        return 0;
    return c.integer(i);
}

bool isRoot(const QString& id) { return id.isEmpty() || id == kRoot; }

// A LIKE pattern that finds the text anywhere (or, with `prefix`, at the start), the user's
// wildcards taken literally (ESCAPE '\').
QString likePattern(const QString& text, bool prefix = false) { return engine::literalLike(text, prefix); }

// A piece of SQL with the values of its placeholders in order.
struct Sql
{
    QString text;
    QVariantList binds;
    Sql& add(const QString& t, const QVariantList& b = {})
    {
        text += t;
        binds += b;
        return *this;
    }
    Sql& add(const Sql& o) { return add(o.text, o.binds); }
};

// ---- operator restrictions ---------------------------------------------------------------------

// " AND NOT EXISTS (…)" hiding the records the operator's record rights keep from his view.
Sql restrictionCondition(const QString& op, const QString& table, const QString& alias)
{
    const engine::SqlText r = engine::recordQuerySql(op, table, alias);
    return Sql{r.text, r.binds};
}

// " AND …" leaving out the stock lots of the stores whose stock the operator may not see
// (CanData 0); a store without a row shows its stock.
Sql stockDataCondition(const QString& op, const QString& alias)
{
    if (op.trimmed().isEmpty() || op.trimmed() == QLatin1String("00000"))
        return {};
    return Sql{QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM AAAAAAM RD WHERE RD.PersonID = ? AND RD.TableName = 'AAAAAEO' "
                              "AND RD.SelfID = %1.StockID AND RD.CanData = 0)")
                   .arg(alias),
               {op.trimmed()}};
}

// ---- columns -----------------------------------------------------------------------------------

struct Extra
{
    const char* name;
    bool number;
};

// The kind-specific columns every list of the kind carries (a column the table lacks reads as
// '' or 0).
QList<Extra> extrasOf(QChar kind)
{
    switch (kind.unicode()) {
    case 'B':
    case 'C':
        return {{"ShortName", false}, {"Address", false}, {"Linkman", false}, {"Telephone", false}, {"MovePhone", false},
                {"ApplyPriceMode", true}, {"SelBalanceMode", true}, {"ReceiveSumTo", true}, {"PayableSumTo", true},
                {"PreReceiveSumTo", true}, {"PrePayableSumTo", true}};
    case 'F':
        return {{"ShortName", false}, {"Address", false}, {"Linkman", false}, {"Telephone", false}, {"MovePhone", false}};
    case 'G': return {{"LinkMan", false}, {"Address", false}};
    case 'E': return {{"Telephone", false}};
    case 'I': return {{"BillType", true}, {"Memo", false}};
    default: return {};
    }
}

QString wareListColumns()
{
    QString s = QStringLiteral("T.ShortName, T.Standard, T.WareType, T.BrandName, T.ProducingArea, T.BarCode, T.UnitID, "
                               "T.UnitName0 AS UnitName, 1.0 AS UnitRate, 0 AS UnitRowNumber, T.CostingMode, T.IntoPrice, "
                               "T.StandardPrice, T.ComeTaxRate, T.OutTaxRate, T.PriceRetail");
    for (int i = 1; i <= 6; ++i)
        s += QStringLiteral(", T.PrepPrice%1").arg(i);
    s += QStringLiteral(", T.ShopPrice, T.AllotPrice, T.BuyDiscount, T.SaleDiscount, T.StrictSerial, T.StrictReferQty, "
                        "T.SpecialPrice, T.IsServiceWare, T.IsComboWare, T.ReferQtyRate, T.UsefulLifeDay, T.Memo, "
                        "'' AS CarTypeName");
    return s;
}

// The select list of a kind's rows from table alias T.
QString listColumns(QChar kind, const QSet<QString>& cols)
{
    auto col = [&](const char* name, bool number) {
        const QString n = QLatin1String(name);
        if (cols.contains(n.toLower()))
            return number ? QStringLiteral("COALESCE(T.%1, 0) AS %1").arg(n) : QStringLiteral("T.%1 AS %1").arg(n);
        return number ? QStringLiteral("0 AS %1").arg(n) : QStringLiteral("'' AS %1").arg(n);
    };
    QStringList parts{QStringLiteral("T.SelfID"), QStringLiteral("T.ParentID"), col("NodeIndex", true), col("NodeSum", true),
                      kind == QLatin1Char('I') ? QStringLiteral("T.BillType AS IndexID") : col("IndexID", true),
                      col("CodeName", false), col("LongName", false)};
    if (kind == QLatin1Char('P'))
        parts << wareListColumns();
    for (const Extra& e : extrasOf(kind))
        parts << col(e.name, e.number);
    return parts.join(QStringLiteral(", "));
}

// ---- the common WHERE ----------------------------------------------------------------------

// Not the root, not deleted, not stopped.
QString liveCondition(const QSet<QString>& cols)
{
    QString w = QStringLiteral("T.SelfID <> '00000'");
    if (cols.contains(QStringLiteral("deleted")))
        w += QStringLiteral(" AND T.Deleted = 0");
    if (cols.contains(QStringLiteral("isstop")))
        w += QStringLiteral(" AND T.isStop = 0");
    return w;
}

// The filter texts of a search: quick, code, full name, third … sixth type.
struct Filters
{
    QString t[7];
    bool blank() const
    {
        for (const QString& s : t)
            if (!s.isEmpty())
                return false;
        return true;
    }
};

Filters filtersFrom(const MethodCall& c, int first)
{
    Filters f;
    for (int i = 0; i < 7; ++i)
        f.t[i] = c.text(first + i).trimmed();
    return f;
}

// The column a filter type (3 … 6) matches for a kind; empty when the kind has none.
QString typedColumn(QChar kind, int type)
{
    const bool partner = kind == QLatin1Char('B') || kind == QLatin1Char('C') || kind == QLatin1Char('F');
    switch (type) {
    case 3:
        if (kind == QLatin1Char('P'))
            return QStringLiteral("ShortName");
        return partner || kind == QLatin1Char('E') ? QStringLiteral("Telephone") : QString();
    case 4:
        if (kind == QLatin1Char('P'))
            return QStringLiteral("Standard");
        return partner ? QStringLiteral("Linkman") : QString();
    case 5: return kind == QLatin1Char('P') ? QStringLiteral("WareType") : QString();
    case 6: return kind == QLatin1Char('P') ? QStringLiteral("ProducingArea") : QString();
    default: return {};
    }
}

// " AND …" for every non-blank filter text, each read through the table's search indexes. Slots
// from `skipFrom` on are left out (a store or position list carries its ware and context there).
Sql filterCondition(Db& db, const QString& table, QChar kind, const Filters& f, int skipFrom = 7)
{
    Sql s;
    auto match = [&](const engine::TextMatch& m) {
        const engine::SqlText t = engine::textMatchSql(db, table, QStringLiteral("T"), m);
        s.add(QStringLiteral(" AND ") + t.text, t.binds);
    };
    const bool ware = kind == QLatin1Char('P');
    if (!f.t[0].isEmpty()) {
        engine::TextMatch quick{f.t[0], {QStringLiteral("CodeName"), QStringLiteral("LongName")}, {QStringLiteral("Bopomofo")}, {}};
        if (ware) {
            quick.contains << QStringLiteral("ShortName");
            quick.equal << QStringLiteral("BarCode");
        }
        match(quick);
    }
    for (int type = 1; type <= 6; ++type) {
        if (type >= skipFrom || f.t[type].isEmpty())
            continue;
        const QString column = type == 1 ? QStringLiteral("CodeName") : type == 2 ? QStringLiteral("LongName") : typedColumn(kind, type);
        if (column.isEmpty()) {
            s.add(QStringLiteral(" AND 0"));
            continue;
        }
        match(engine::TextMatch{f.t[type], {column}, {}, {}});
    }
    return s;
}

// Rows directly under a class ("" or "00000": the root level).
Sql levelCondition(const QString& classId)
{
    return Sql{QStringLiteral(" AND T.ParentID = ?"), {isRoot(classId) ? kRoot : classId}};
}

// Rows anywhere under a class (not the class itself); nothing for the root.
Sql subtreeCondition(const QString& classId)
{
    if (isRoot(classId))
        return {};
    return Sql{QStringLiteral(" AND T.SelfID > ? AND T.SelfID < ?"), {classId, classId + kIdEnd}};
}

// Storage positions of one store (a store class: of the stores under it); class rows stay.
Sql positionsOfStore(const QString& store)
{
    if (isRoot(store))
        return {};
    return Sql{QStringLiteral(" AND (T.NodeSum > 0 OR (T.StockID >= ? AND T.StockID < ?))"), {store, store + kIdEnd}};
}

const QString kLevelOrder = QStringLiteral(" ORDER BY T.OrderNo, T.SelfID");
const QString kSearchOrder = QStringLiteral(" ORDER BY T.ParentID, T.OrderNo, T.SelfID");

// Prepares the rows of a query and sets the result to their number.
void prepareRows(MethodCall& c, const Sql& q)
{
    int rows = 0;
    c.session.prepare(c.session.db().packet(q.text, q.binds, &rows));
    c.setResult(rows);
}

void refuse(MethodCall& c, int code = -1)
{
    c.session.prepare(wire::emptyPacket());
    c.setResult(code);
}

// ---- stock -----------------------------------------------------------------------------------

// " AND …" of the store (a store or a class of stores; blank or the root: every store) and the
// company on a stock-lot alias.
Sql lotScope(const QString& alias, const QString& store, const QString& company)
{
    Sql s;
    if (!isRoot(store.trimmed()))
        s.add(QStringLiteral(" AND %1.StockID >= ? AND %1.StockID < ?").arg(alias), {store.trimmed(), store.trimmed() + kIdEnd});
    if (!isRoot(company.trimmed()))
        s.add(QStringLiteral(" AND %1.CompanyID LIKE ? ESCAPE '\\'").arg(alias), {likePattern(company.trimmed(), true)});
    return s;
}

// The stock kind a picker's sub-mode lists: borrowed in (1), lent out (2), consigned out (3) and
// in (4), off-book (5), repair (7) and waiting for repair (8); anything else stock on hand (0).
int stockTypeOf(qint64 subMode)
{
    switch (subMode) {
    case 1: case 2: case 3: case 4: case 5: case 7: case 8: return int(subMode);
    default: return 0;
    }
}

// ---- the lists -------------------------------------------------------------------------------

struct ListQuery
{
    QChar kind;
    QString table;
    QSet<QString> cols;
    Sql where;   // after "WHERE <live>"
    QString order;
};

// The table, columns and live condition of a kind, with the operator's restrictions; false for
// a kind without a table.
bool beginList(MethodCall& c, QChar kind, ListQuery& q, bool restrict = true)
{
    q.kind = kind;
    q.table = tableOfKind(kind);
    if (q.table.isEmpty())
        return false;
    Db& db = c.session.db();
    q.cols = columnsOf(db, q.table);
    if (q.cols.isEmpty())
        return false;
    if (restrict)
        q.where.add(restrictionCondition(actingOperator(c), q.table, QStringLiteral("T")));
    return true;
}

// The store list with the administrator's key lists every store.
bool restrictsKind(const MethodCall& c, QChar kind)
{
    return !(kind == QLatin1Char('K') && c.text(0).trimmed() == kRoot);
}

Sql plainSelect(const ListQuery& q)
{
    Sql s;
    s.add(QStringLiteral("SELECT ") + listColumns(q.kind, q.cols) + QStringLiteral(" FROM %1 T WHERE ").arg(q.table) + liveCondition(q.cols));
    s.add(q.where);
    s.add(q.order);
    return s;
}

// Colours (L) or sizes (S) of a ware, one row per colour x size with the order of each within
// the ware's groups; one colour's (size's) rows follow each other.
Sql colourSizeRows(QChar kind, const QString& ware)
{
    const bool colours = kind == QLatin1Char('L');
    const QString rank = QStringLiteral(
        "(SELECT COUNT(*) FROM %1 X WHERE X.GroupID = %2.GroupID AND (X.ColOrder < %2.ColOrder "
        "OR (X.ColOrder = %2.ColOrder AND X.%3 < %2.%3)))");
    const QString colourOrder = rank.arg(QStringLiteral("AAAAACA"), QStringLiteral("CA"), QStringLiteral("ColorID"));
    const QString sizeOrder = rank.arg(QStringLiteral("AAAAAEA"), QStringLiteral("SA"), QStringLiteral("SizeID"));
    const QString main = colours ? QStringLiteral("C") : QStringLiteral("S");
    Sql s;
    s.add(QStringLiteral("SELECT %1.SelfID, %1.ParentID, %1.NodeIndex, %1.NodeSum, %1.IndexID, %1.CodeName, %1.LongName, "
                         "0.0 AS Quantity, COALESCE(%2, -1) AS SizeOrder, COALESCE(%3, -1) AS ColorOrder, "
                         "COALESCE(C.SelfID, '') AS ColorID, COALESCE(S.SelfID, '') AS SizeID FROM AAAAAFT W ")
              .arg(main, sizeOrder, colourOrder));
    if (colours)
        s.add(QStringLiteral("JOIN AAAAACA CA ON CA.GroupID = W.ColorGroupID JOIN AAAAACC C ON C.SelfID = CA.ColorID "
                             "LEFT JOIN AAAAAEA SA ON SA.GroupID = W.SizeGroupID LEFT JOIN AAAAAEC S ON S.SelfID = SA.SizeID "
                             "WHERE W.SelfID = ? AND C.Deleted = 0 ORDER BY CA.ColOrder, C.SelfID, SA.ColOrder, S.SelfID"),
              {ware});
    else
        s.add(QStringLiteral("JOIN AAAAAEA SA ON SA.GroupID = W.SizeGroupID JOIN AAAAAEC S ON S.SelfID = SA.SizeID "
                             "LEFT JOIN AAAAACA CA ON CA.GroupID = W.ColorGroupID LEFT JOIN AAAAACC C ON C.SelfID = CA.ColorID "
                             "WHERE W.SelfID = ? AND S.Deleted = 0 ORDER BY SA.ColOrder, S.SelfID, CA.ColOrder, C.SelfID"),
              {ware});
    return s;
}

// QuerySelectBasic (OperatorKey, CompanyID, Kind, ClassID, SubMode, ContextID, Context1,
// Context2, BillType, 0, var Result): the rows of one class level; colours and sizes of the
// ware Context2 for L and S; positions of the store ContextID for O.
void querySelectBasic(MethodCall& c)
{
    namespace A = args::QuerySelectBasic;
    const QChar kind = kindOf(c.text(A::Kind));
    const QString classId = c.text(A::ClassID).trimmed();
    const QString ware = c.text(A::Context2).trimmed();
    if ((kind == QLatin1Char('L') || kind == QLatin1Char('S')) && !ware.isEmpty()) {
        prepareRows(c, colourSizeRows(kind, ware));
        return;
    }
    ListQuery q;
    if (!beginList(c, kind, q, restrictsKind(c, kind))) {
        refuse(c);
        return;
    }
    if (kind == QLatin1Char('O'))
        q.where.add(positionsOfStore(c.text(A::ContextID).trimmed()));
    q.where.add(levelCondition(classId));
    q.order = kLevelOrder;
    prepareRows(c, plainSelect(q));
}

// SearchSelectBasic (OperatorKey, CompanyID, Quick, Code, FullName, Third, Fourth, Fifth,
// Sixth, Table, SubMode, ContextID, Context1, Context2, 0, var Result): the rows anywhere in
// the table that match every non-blank text (positions: of the store ContextID). The bill types
// without a text: the short list.
void searchSelectBasic(MethodCall& c)
{
    namespace A = args::SearchSelectBasic;
    const QChar kind = kindOfTable(c.text(A::Table));
    ListQuery q;
    if (kind.isNull() || !beginList(c, kind, q, restrictsKind(c, kind))) {
        refuse(c);
        return;
    }
    const Filters f = filtersFrom(c, A::Quick);
    if (kind == QLatin1Char('I') && f.blank()) {
        QStringList types;
        for (int t : kShortBillTypes)
            types << QString::number(t);
        q.where.add(QStringLiteral(" AND T.BillType IN (%1)").arg(types.join(QLatin1Char(','))));
    }
    if (kind == QLatin1Char('O'))
        q.where.add(positionsOfStore(c.text(A::ContextID).trimmed()));
    q.where.add(filterCondition(c.session.db(), q.table, kind, f));
    q.order = kSearchOrder;
    prepareRows(c, plainSelect(q));
}

// Wares with their stock in a store: Quantity and ReferQuantity summed over the ware's lots
// (a class: over the lots of every ware under it), UnitQuantity in the ware's units.
void wareStockList(MethodCall& c, const QString& classId, const QString& store, const Filters& f, bool search, int stockType)
{
    ListQuery q;
    if (!beginList(c, QLatin1Char('P'), q)) {
        refuse(c);
        return;
    }
    engine::installUnitQuantityText(c.session.db());
    Sql scope = lotScope(QStringLiteral("Y"), store, c.text(args::QuerySelectStock::CompanyID));
    scope.add(stockDataCondition(actingOperator(c), QStringLiteral("Y")));
    auto sum = [&](const char* column) {
        Sql s;
        s.add(QStringLiteral("COALESCE((SELECT SUM(Y.%1) FROM AAAAAEY Y WHERE Y.WareID >= T.SelfID AND Y.WareID < T.SelfID || '~' "
                             "AND Y.StockType = ?").arg(QLatin1String(column)),
              {stockType});
        s.add(scope).add(QStringLiteral("), 0)"));
        return s;
    };
    Sql sel;
    sel.add(QStringLiteral("SELECT P.*, tv_unit_qty(P.Quantity, P.UnitName, U1.UnitRate, U1.UnitName, U2.UnitRate, U2.UnitName, "
                           "U3.UnitRate, U3.UnitName) AS UnitQuantity FROM (SELECT ")
            + listColumns(q.kind, q.cols) + QStringLiteral(", T.OrderNo AS OrderNo, "));
    sel.add(sum("Quantity")).add(QStringLiteral(" AS Quantity, ")).add(sum("ReferQuantity")).add(QStringLiteral(" AS ReferQuantity"));
    sel.add(QStringLiteral(" FROM AAAAAFT T WHERE ") + liveCondition(q.cols));
    sel.add(q.where);
    if (!search)
        sel.add(levelCondition(classId));
    else if (f.blank())
        sel.add(subtreeCondition(classId)).add(QStringLiteral(" AND T.NodeSum = 0"));
    else
        sel.add(subtreeCondition(classId)).add(filterCondition(c.session.db(), q.table, q.kind, f));
    sel.add(QStringLiteral(") P LEFT JOIN AAAAAFX U1 ON U1.WareID = P.SelfID AND U1.UnitRowNumber = 1 "
                           "LEFT JOIN AAAAAFX U2 ON U2.WareID = P.SelfID AND U2.UnitRowNumber = 2 "
                           "LEFT JOIN AAAAAFX U3 ON U3.WareID = P.SelfID AND U3.UnitRowNumber = 3"));
    sel.add(QString(search ? kSearchOrder : kLevelOrder).replace(QStringLiteral("T."), QStringLiteral("P.")));
    prepareRows(c, sel);
}

// Stores (K) or storage positions (O) with the stock of one ware, one row per place and batch.
// Positions: only those holding the ware unless `every`; with `lot` > 0 the stock of that lot
// (WareOrder) only.
void placeStockList(MethodCall& c, QChar kind, const QString& classId, const QString& store, const QString& ware,
                    const Filters& f, bool search, bool every, qint64 lot = 0)
{
    ListQuery q;
    if (!beginList(c, kind, q, restrictsKind(c, kind))) {
        refuse(c);
        return;
    }
    const bool positions = kind == QLatin1Char('O');
    Sql sel;
    sel.add(QStringLiteral("SELECT ") + listColumns(kind, q.cols)
            + QStringLiteral(", COALESCE(SUM(L.Quantity), 0.0) AS Quantity, COALESCE(SUM(L.ReferQuantity), 0.0) AS ReferQuantity, "
                             "CASE WHEN COALESCE(SUM(L.Quantity), 0) <> 0 THEN SUM(L.SumTo) / SUM(L.Quantity) ELSE 0.0 END AS Price, "
                             "COALESCE(L.BlockNumber, '') AS BlockNumber, COALESCE(L.ProduceDate, '') AS ProduceDate FROM %1 T "
                             "LEFT JOIN AAAAAEY L ON L.WareID = ? AND L.StockType = 0 AND L.Quantity <> 0 AND ")
                  .arg(q.table),
            {ware});
    if (positions)
        sel.add(QStringLiteral("substr(L.PositionID, 1, length(T.SelfID)) = T.SelfID"));
    else
        sel.add(QStringLiteral("substr(L.StockID, 1, length(T.SelfID)) = T.SelfID"));
    sel.add(lotScope(QStringLiteral("L"), positions ? store : QString(), c.text(args::QuerySelectStock::CompanyID)));
    if (lot > 0)
        sel.add(QStringLiteral(" AND L.WareOrder = ?"), {lot});
    sel.add(stockDataCondition(actingOperator(c), QStringLiteral("L")));
    sel.add(QStringLiteral(" WHERE ") + liveCondition(q.cols));
    sel.add(q.where);
    if (positions)
        sel.add(positionsOfStore(store));
    if (search)
        sel.add(subtreeCondition(classId)).add(filterCondition(c.session.db(), q.table, kind, f, 5));
    else
        sel.add(levelCondition(classId));
    sel.add(QStringLiteral(" GROUP BY T.SelfID, L.BlockNumber, L.ProduceDate"));
    if (positions && !every && !ware.isEmpty())
        sel.add(QStringLiteral(" HAVING COALESCE(SUM(L.Quantity), 0) <> 0"));
    sel.add(search ? kSearchOrder : kLevelOrder);
    sel.add(QStringLiteral(", BlockNumber, ProduceDate"));
    prepareRows(c, sel);
}

// QuerySelectStock (OperatorKey, CompanyID, Kind, ClassID, ContextID, ExtraText, Quick, Code,
// FullName, Third, Fourth, Fifth, Sixth, BillType, SearchFlag, SubMode, Context1, 0, var Result):
// P wares with their stock in store ContextID; K stores with the stock of the ware in Fifth;
// O positions of store ContextID with the stock of the ware Context1 (SubMode 1: every position;
// ExtraText a lot's number: its stock only).
void querySelectStock(MethodCall& c)
{
    namespace A = args::QuerySelectStock;
    const QChar kind = kindOf(c.text(A::Kind));
    const QString classId = c.text(A::ClassID).trimmed();
    const QString store = c.text(A::ContextID).trimmed();
    const Filters f = filtersFrom(c, A::Quick);
    const bool search = intArg(c, A::SearchFlag) == 1;
    const qint64 subMode = intArg(c, A::SubMode);
    switch (kind.unicode()) {
    case 'P': wareStockList(c, classId, store, f, search, stockTypeOf(subMode)); return;
    case 'K': placeStockList(c, kind, classId, QString(), f.t[5], f, search, true); return;
    case 'O': {
        QString ware = c.text(A::Context1).trimmed();
        if (ware.isEmpty())
            ware = f.t[5];
        placeStockList(c, kind, classId, store, ware, f, search, subMode == 1, c.text(A::ExtraText).trimmed().toLongLong());
        return;
    }
    default: refuse(c);
    }
}

// CheckBasicRight (OperatorKey, CompanyID, Table, SelfID, Operation, var Result): 1 when the
// operator's record rights allow the operation on SelfID (1 adding under it, 2 changing it,
// 3 deleting it; a record without a row allows all), 0 when they refuse it (or the table is no
// master-data table).
void checkBasicRight(MethodCall& c)
{
    const QChar kind = kindOfTable(c.text(2));
    const QString table = kind.isNull() ? QString() : tableOfKind(kind);
    if (table.isEmpty()) {
        c.setResult(0);
        return;
    }
    const qint64 operation = c.integer(4);
    const engine::RecordRight right = operation == 2 ? engine::RecordRight::Modify
                                      : operation == 3 ? engine::RecordRight::Delete
                                                       : engine::RecordRight::Add;
    c.setResult(engine::recordAllows(c.session.db(), actingOperator(c), table, c.text(3).trimmed(), right) ? 1 : 0);
}

} // namespace

QChar kindOf(const QString& text)
{
    const QString t = text.trimmed().toUpper();
    return t.isEmpty() ? QChar() : t.front();
}

QString pickerTableOf(const QString& name)
{
    const QChar kind = kindOfTable(name);
    return kind.isNull() ? QString() : tableOfKind(kind);
}

QString pickerRestriction(MethodCall& c, const QString& table, const QString& alias, QVariantList& binds)
{
    const Sql s = restrictionCondition(actingOperator(c), table, alias);
    binds += s.binds;
    return s.text;
}

void registerPickerMethods(MethodRegistry& r)
{
    const unsigned f = NeedsDatabase | OperatorArg;
    // A list that fails in the database answers -2 with an empty packet, so the next fetch never
    // shows the rows of an earlier call.
    r.add(disp::QuerySelectStock, f | FailsAsResult, querySelectStock);
    r.openToAll(disp::QuerySelectStock, "the stores a picker offers; record rights apply");
    r.add(disp::SearchSelectBasic, f | FailsAsResult, searchSelectBasic);
    r.openToAll(disp::SearchSelectBasic, "a picker's search; record rights apply");
    r.add(disp::QuerySelectBasic, f | FailsAsResult, querySelectBasic);
    r.openToAll(disp::QuerySelectBasic, "a picker's list; record rights apply");
    r.add(disp::CheckBasicRight, f, checkBasicRight);
    r.openToAll(disp::CheckBasicRight, "answers the operator's own record right");
}

} // namespace tarvo
