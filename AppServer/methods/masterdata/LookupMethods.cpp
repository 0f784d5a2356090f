// Look-ups of master data for the client's helpers and pickers: names along the tree, one record
// by code, name or barcode, ware units, combos and pictures, class trees. Every table name a
// client sends is checked against the master-data tables; every value travels as a bound
// parameter.
#include "BasicTables.h"
#include "BillTypes.h"
#include "CompanyScope.h"
#include "Dispatch.h"
#include "LookupShared.h"
#include "Packet.h"
#include "args/MethodArgs.h"
#include <QSet>
#include <functional>

namespace tarvo {

namespace {

using engine::kRoot;

// Result codes of a direct look-up that found the ware through a serial or a batch number.
constexpr int kFoundBySerial = 999999979;
constexpr int kFoundByBatch = 999999956;
// Several wares carry the scanned barcode: no single answer.
constexpr int kAmbiguous = -3;

// A master-data table the client named, in its canonical spelling; empty when it is none.
QString checkedTable(const QString& name)
{
    const QChar kind = billtypes::BasicKindOfTable(name);
    return kind.isNull() ? QString() : billtypes::BasicTableOfKind(kind);
}

void prepareEmpty(MethodCall& c) { c.session.prepare(wire::emptyPacket()); }

// ---- wares -------------------------------------------------------------------------------

// The columns of a ware row as the client's records read them, with the unit U (AAAAAFX, may be
// absent: the base unit) in place of the base unit.
QString buildWareColumns()
{
    QString prices;
    for (const char* p : {"PriceRetail", "PrepPrice1", "PrepPrice2", "PrepPrice3", "PrepPrice4", "PrepPrice5",
                          "PrepPrice6", "ShopPrice", "AllotPrice", "IntoPrice", "StandardPrice"})
        prices += QStringLiteral(", CASE WHEN U.%1 <> 0 THEN U.%1 ELSE W.%1 * COALESCE(U.UnitRate, 1.0) END AS %1")
                      .arg(QLatin1String(p));
    return QStringLiteral("W.SelfID, W.IndexID, W.ParentID, W.NodeSum, W.CodeName, W.LongName, W.ShortName, W.Standard, "
                          "W.WareType, W.BrandName, W.ProducingArea, W.Manufacture, "
                          "COALESCE(NULLIF(U.BarCode, ''), W.BarCode) AS BarCode, "
                          "COALESCE(U.UnitID, W.UnitID) AS UnitID, COALESCE(U.UnitName, W.UnitName0) AS UnitName, "
                          "COALESCE(U.UnitRate, 1.0) AS UnitRate, COALESCE(U.UnitRowNumber, 0) AS UnitRowNumber, "
                          "W.CostingMode, W.StrictSerial, W.StrictReferQty, W.SpecialPrice, W.IsServiceWare, W.IsComboWare, "
                          "W.UsefulLifeDay, W.BuyDiscount, W.SaleDiscount, W.ReferQtyRate, W.OutTaxRate, W.ComeTaxRate, "
                          "W.ColorGroupID, W.SizeGroupID")
        + prices;
}

// The list is the same on every call: built once, as a scanned barcode's look-up reads it each time.
const QString& wareColumns()
{
    static const QString columns = buildWareColumns();
    return columns;
}

// One ware row in unit `unitRow` for the next fetch.
void prepareWare(MethodCall& c, const QString& wareId, int unitRow)
{
    static const QString sql = QStringLiteral("SELECT ") + wareColumns()
        + QStringLiteral(" FROM AAAAAFT W LEFT JOIN AAAAAFX U ON U.WareID = W.SelfID AND U.UnitRowNumber = ? "
                         "WHERE W.SelfID = ?");
    c.session.prepare(c.session.db().packet(sql, {unitRow, wareId}));
}

struct WareHit
{
    QString wareId;
    int unitRow = 0;
};

// The ware id and unit row of each ware (alias T) whose base or further unit carries the
// barcode (two '?'), leaf wares in use only; `lead` goes before the columns, `restriction` after
// each condition (its binds are due after each '?').
QString barcodeWaresSql(const QString& lead = QString(), const QString& restriction = QString())
{
    return QStringLiteral("SELECT %1T.SelfID, 0 FROM AAAAAFT T WHERE T.BarCode = ? AND T.BarCode <> '' AND T.NodeSum = 0 "
                          "AND T.isStop = 0 AND T.Deleted = 0%2 UNION ALL SELECT %1U.WareID, U.UnitRowNumber FROM AAAAAFX U "
                          "JOIN AAAAAFT T ON T.SelfID = U.WareID WHERE U.BarCode = ? AND U.BarCode <> '' AND T.NodeSum = 0 "
                          "AND T.isStop = 0 AND T.Deleted = 0%2")
        .arg(lead, restriction);
}

// Wares whose base or further unit carries the barcode (leaf wares in use only).
QList<WareHit> waresByBarcode(Db& db, const QString& text)
{
    QList<WareHit> hits;
    for (const QVariantList& r : db.rows(barcodeWaresSql(), {text, text}))
        hits.append({r.value(0).toString(), r.value(1).toInt()});
    return hits;
}

// The one ware a serial number in stock belongs to, else empty.
QString wareBySerial(Db& db, const QString& text, const QString& company)
{
    QVariantList binds{text};
    const QString cond = engine::companyCondition(QStringLiteral("CompanyID"), company, binds);
    const auto rows = db.rows(QStringLiteral("SELECT DISTINCT WareID FROM AAAAAEW WHERE SerialNo = ?") + cond, binds);
    return rows.size() == 1 ? rows.first().value(0).toString() : QString();
}

// The one ware a batch number in stock belongs to, else empty.
QString wareByBatch(Db& db, const QString& text, const QString& company)
{
    QVariantList binds{text};
    const QString cond = engine::companyCondition(QStringLiteral("CompanyID"), company, binds);
    const auto rows = db.rows(QStringLiteral("SELECT DISTINCT WareID FROM AAAAAEY WHERE BlockNumber = ? AND BlockNumber <> '' "
                                             "AND Quantity <> 0") + cond, binds);
    return rows.size() == 1 ? rows.first().value(0).toString() : QString();
}

// A typed or scanned text: barcode, then serial, then batch number. Prepares the row and returns
// the result code (1, the serial or batch code, kAmbiguous, or -1). `allowed` (when given)
// leaves out wares the operator may not see.
// `barcodeHits` (when given) are the barcode's wares already read and filtered by the caller.
int findWareByText(MethodCall& c, const QString& text, const QString& company,
                   const std::function<bool(const QString&)>& allowed = {},
                   const QList<WareHit>* barcodeHits = nullptr)
{
    Db& db = c.session.db();
    QList<WareHit> hits = barcodeHits ? *barcodeHits : waresByBarcode(db, text);
    if (allowed && !barcodeHits)
        hits.removeIf([&](const WareHit& h) { return !allowed(h.wareId); });
    if (hits.size() == 1) {
        prepareWare(c, hits.first().wareId, hits.first().unitRow);
        return 1;
    }
    if (hits.size() > 1) {
        prepareEmpty(c);
        return kAmbiguous;
    }
    QString ware = wareBySerial(db, text, company);
    if (!ware.isEmpty() && (!allowed || allowed(ware))) {
        prepareWare(c, ware, 0);
        return kFoundBySerial;
    }
    ware = wareByBatch(db, text, company);
    if (!ware.isEmpty() && (!allowed || allowed(ware))) {
        prepareWare(c, ware, 0);
        return kFoundByBatch;
    }
    prepareEmpty(c);
    return -1;
}

// FindWare (OperatorID, CompanyID, EditionCode, Mode, WareID, Barcode, var Result)
void findWare(MethodCall& c)
{
    const QString wareId = c.text(4).trimmed();
    const QString text = c.text(5).trimmed();
    if (!wareId.isEmpty()) {
        const bool found = c.session.db()
                               .scalar(QStringLiteral("SELECT 1 FROM AAAAAFT WHERE SelfID = ? AND NodeSum = 0"), {wareId})
                               .isValid();
        if (found)
            prepareWare(c, wareId, 0);
        else
            prepareEmpty(c);
        c.setResult(found ? 1 : -1);
        return;
    }
    if (text.isEmpty()) {
        prepareEmpty(c);
        c.setResult(-1);
        return;
    }
    c.setResult(findWareByText(c, text, c.text(1)));
}

// FindBasicRecord (OperatorID, CompanyID, Table, Mode, Text, SubMode, ContextID, var Result):
// the leaf records whose code ('1'), full name ('2'), pinyin code ('3'), specification, model or
// producing area of a ware ('4'-'6') equal the text; '9' the record with that id; in any other
// mode ('8') code or full name. Result = the number found (1 = exactly one), -1 none. For wares
// a text that names no ware by code or name ('8') is tried as barcode, serial and batch number.
// Records the operator's restrictions keep out are not found.
void findBasicRecord(MethodCall& c)
{
    Db& db = c.session.db();
    // A scanned barcode runs several statements; one read lock serves them all.
    const ReadTransaction reading(db);
    namespace A = args::FindBasicRecord;
    const QString table = pickerTableOf(c.text(A::Table));
    const QString mode = c.text(A::Mode).trimmed();
    const QString text = c.text(A::Text).trimmed();
    if (table.isEmpty() || text.isEmpty()) {
        prepareEmpty(c);
        c.setResult(-1);
        return;
    }
    const bool wares = table == QLatin1String("AAAAAFT");
    // The ware table has every column asked for below in every account set (its columns are
    // added when a set opens); other tables are asked what they have.
    const QSet<QString> cols = wares ? QSet<QString>() : columnsOf(db, table);
    auto has = [&](const QString& column) { return wares || cols.contains(column.toLower()); };
    const bool byId = mode == QLatin1String("9");
    QStringList fields;
    if (mode == QLatin1String("1"))
        fields << QStringLiteral("CodeName");
    else if (mode == QLatin1String("2"))
        fields << QStringLiteral("LongName");
    else if (mode == QLatin1String("3"))
        fields << QStringLiteral("Bopomofo");
    else if (mode == QLatin1String("4") || mode == QLatin1String("5") || mode == QLatin1String("6")) {
        if (wares)
            fields << (mode == QLatin1String("4") ? QStringLiteral("Standard")
                       : mode == QLatin1String("5") ? QStringLiteral("WareType") : QStringLiteral("ProducingArea"));
    } else if (byId)
        fields << QStringLiteral("SelfID");
    else
        fields << QStringLiteral("CodeName") << QStringLiteral("LongName");
    QStringList ors;
    QVariantList binds;
    for (const QString& f : fields)
        if (has(f)) {
            ors << QStringLiteral("T.%1 = ?").arg(f);
            binds << text;
        }
    if (ors.isEmpty()) {
        prepareEmpty(c);
        c.setResult(-1);
        return;
    }
    QString where = QStringLiteral("(") + ors.join(QStringLiteral(" OR ")) + QStringLiteral(") AND T.SelfID <> '00000'");
    if (!byId && has(QStringLiteral("NodeSum")))
        where += QStringLiteral(" AND T.NodeSum = 0");
    if (has(QStringLiteral("isStop")))
        where += QStringLiteral(" AND T.isStop = 0");
    if (has(QStringLiteral("Deleted")))
        where += QStringLiteral(" AND T.Deleted = 0");
    QVariantList restrictBinds;
    const QString restriction = pickerRestriction(c, table, QStringLiteral("T"), restrictBinds);
    where += restriction;
    binds += restrictBinds;

    if (wares) {
        // A typed text that names no ware by code or name is tried as a barcode next: both are
        // read in one statement, the barcode's wares under the same restriction as the rest.
        const bool byText = mode.isEmpty() || !QStringLiteral("1234569").contains(mode);
        QString sql = QStringLiteral("SELECT 0, T.SelfID, 0 FROM AAAAAFT T WHERE ") + where;
        QVariantList all = binds;
        if (byText) {
            sql += QStringLiteral(" UNION ALL ") + barcodeWaresSql(QStringLiteral("1, "), restriction);
            all << text;
            all += restrictBinds;
            all << text;
            all += restrictBinds;
        }
        QList<QVariantList> ids;
        QList<WareHit> barcodeHits;
        for (const QVariantList& r : db.rows(sql, all)) {
            if (r.value(0).toInt() == 0)
                ids.append({r.value(1)});
            else
                barcodeHits.append({r.value(1).toString(), r.value(2).toInt()});
        }
        if (ids.size() == 1) {
            prepareWare(c, ids.first().value(0).toString(), 0);
            c.setResult(1);
        } else if (ids.size() > 1) {
            c.session.prepare(db.packet(QStringLiteral("SELECT ") + wareColumns()
                                            + QStringLiteral(" FROM AAAAAFT W LEFT JOIN AAAAAFX U ON 0 WHERE W.SelfID IN "
                                                             "(SELECT T.SelfID FROM AAAAAFT T WHERE ")
                                            + where + QStringLiteral(") ORDER BY W.SelfID"),
                                        binds));
            c.setResult(int(ids.size()));
        } else if (byText) {
            std::function<bool(const QString&)> allowed;
            if (!restriction.isEmpty())
                allowed = [&](const QString& id) {
                    QVariantList b{id};
                    b += restrictBinds;
                    return db.scalar(QStringLiteral("SELECT 1 FROM AAAAAFT T WHERE T.SelfID = ?") + restriction, b).isValid();
                };
            const int r = findWareByText(c, text, c.text(A::CompanyID), allowed, &barcodeHits);
            c.setResult(r == kAmbiguous ? 2 : r);
        } else {
            prepareEmpty(c);
            c.setResult(-1);
        }
        return;
    }
    int rows = 0;
    const QString indexId = table == QLatin1String("AAAAABQ") ? QStringLiteral(", T.BillType AS IndexID") : QString();
    const QByteArray p = db.packet(QStringLiteral("SELECT T.*%1 FROM %2 T WHERE ").arg(indexId, table) + where
                                       + QStringLiteral(" ORDER BY T.SelfID"),
                                   binds, &rows);
    c.session.prepare(p);
    c.setResult(rows > 0 ? rows : -1);
}

// The names of each level above a record (the root left out) and of the record itself.
QStringList namePath(Db& db, const QString& table, const QString& id)
{
    QStringList names;
    for (int len = 5; len <= id.size(); len += 5) {
        const QVariant v = db.scalar(QStringLiteral("SELECT LongName FROM %1 WHERE SelfID = ?").arg(table), {id.left(len)});
        if (v.isValid())
            names << v.toString();
    }
    return names;
}

// GetBasicInfoText (OperatorID, CompanyID, Kind, Part, ID, var Text, var Result): Part "F" gives
// the full name, the names from the first level down joined by "-"; any other part the full name
// of the record alone. -1 when there is no such record.
void getBasicInfoText(MethodCall& c)
{
    Db& db = c.session.db();
    const QString table = billtypes::BasicTableOfKind(kindOf(c.text(2)));
    const QString id = c.text(4).trimmed();
    if (table.isEmpty() || id.isEmpty()) {
        c.setResult(-1);
        return;
    }
    const QVariant own = db.scalar(QStringLiteral("SELECT LongName FROM %1 WHERE SelfID = ?").arg(table), {id});
    if (!own.isValid()) {
        c.setResult(-1);
        return;
    }
    if (c.text(3).trimmed().compare(QLatin1String("F"), Qt::CaseInsensitive) == 0) {
        QStringList path = namePath(db, table, id);
        if (path.isEmpty())
            path << own.toString();
        c.set(5, path.join(QLatin1Char('-')));
    } else {
        c.set(5, own.toString());
    }
    c.setResult(0);
}

// GetTreeNames (OperatorID, CompanyID, A, P, B, E, D, K, var Result): one row with the full
// name and the node count of an account, a ware, a client, a staff member, a department and a
// store (and the ware's code). A blank id or "%%" stands for none: empty name, 0.
void getTreeNames(MethodCall& c)
{
    Db& db = c.session.db();
    static const char kinds[] = {'A', 'P', 'B', 'E', 'D', 'K'};
    QStringList cols;
    QVariantList values;
    for (int i = 0; i < 6; ++i) {
        const QChar k = QLatin1Char(kinds[i]);
        const QString id = c.text(args::GetTreeNames::Account + i).trimmed();
        QVariantList r;
        if (!id.isEmpty() && id != QLatin1String("%%")) {
            const auto rows = db.rows(QStringLiteral("SELECT LongName, NodeSum, CodeName FROM %1 WHERE SelfID = ?")
                                          .arg(billtypes::BasicTableOfKind(k)),
                                      {id});
            if (!rows.isEmpty())
                r = rows.first();
        }
        cols << QStringLiteral("CAST(? AS TEXT) AS %1LongName").arg(k) << QStringLiteral("CAST(? AS INTEGER) AS %1NodeSum").arg(k);
        values << (r.isEmpty() ? QString() : r.value(0).toString()) << (r.isEmpty() ? 0 : r.value(1).toInt());
        if (k == QLatin1Char('P')) {
            cols << QStringLiteral("CAST(? AS TEXT) AS PCodeName");
            values << (r.isEmpty() ? QString() : r.value(2).toString());
        }
    }
    c.session.prepare(db.packet(QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")), values));
    c.setResult(0);
}

// OpenBasicList (OperatorID, CompanyID, Table, var Result): the table's highest IndexID.
void openBasicList(MethodCall& c)
{
    Db& db = c.session.db();
    const QString table = checkedTable(c.text(2));
    prepareEmpty(c);
    if (table.isEmpty() || !hasColumn(db, table, QStringLiteral("IndexID"))) {
        c.setResult(-1);
        return;
    }
    c.setResult(db.scalar(QStringLiteral("SELECT COALESCE(MAX(IndexID), 0) FROM %1").arg(table)).toInt());
}

// OpenClassTree (OperatorID, CompanyID, RootID, Kind, var Result): the classes of a kind's tree
// under RootID (the whole tree for "00000" or blank), parents before children. -1: no class.
// The bill-type tree (kind 'I') lists the types themselves under their groups: its nodes are
// keyed by BillType, and a deleted type is left out.
void openClassTree(MethodCall& c)
{
    Db& db = c.session.db();
    const QChar kind = kindOf(c.text(3));
    const QString table = billtypes::BasicTableOfKind(kind);
    QString root = c.text(2).trimmed();
    if (table.isEmpty() || !hasColumn(db, table, QStringLiteral("NodeSum"))) {
        prepareEmpty(c);
        c.setResult(-1);
        return;
    }
    if (root.isEmpty())
        root = kRoot;
    const QString under = root == kRoot ? QString() : root;
    const bool billTypes = kind == QLatin1Char('I');
    QStringList cols{QStringLiteral("SelfID"), QStringLiteral("ParentID"), QStringLiteral("CodeName"),
                     QStringLiteral("LongName"), QStringLiteral("NodeSum")};
    for (const char* col : {"NodeIndex", "IndexID", "OrderNo", "BillType"})
        if (hasColumn(db, table, QString::fromLatin1(col)))
            cols << QString::fromLatin1(col);
    const QString nodes = billTypes ? QStringLiteral("Deleted = 0") : QStringLiteral("NodeSum <> 0");
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND (SelfID = ? OR substr(SelfID, 1, length(?)) = ?) "
                                       "ORDER BY length(SelfID), ParentID, OrderNo, SelfID")
                            .arg(cols.join(QStringLiteral(", ")), table, nodes);
    const int classes = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 AND SelfID <> '00000' "
                                                 "AND substr(SelfID, 1, length(?)) = ?").arg(table, nodes),
                                  {under, under})
                            .toInt();
    c.session.prepare(db.packet(sql, {root, under, under}));
    c.setResult(classes > 0 ? 0 : -1);
}

// ---- units -------------------------------------------------------------------------------

struct Unit
{
    int row = 0;
    QString id, name, barcode;
    double rate = 1;
};

// The base unit and the further units of a ware; empty when there is no such ware.
QList<Unit> unitsOf(Db& db, const QString& wareId)
{
    QList<Unit> units;
    const auto base = db.rows(QStringLiteral("SELECT UnitID, UnitName0, BarCode FROM AAAAAFT WHERE SelfID = ?"), {wareId});
    if (base.isEmpty())
        return units;
    units.append({0, base.first().value(0).toString(), base.first().value(1).toString(), base.first().value(2).toString(), 1.0});
    for (const QVariantList& r : db.rows(QStringLiteral("SELECT UnitRowNumber, UnitID, UnitName, BarCode, UnitRate FROM AAAAAFX "
                                                        "WHERE WareID = ? AND UnitRowNumber BETWEEN 1 AND 3 ORDER BY UnitRowNumber"),
                                         {wareId}))
        units.append({r.value(0).toInt(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(), r.value(4).toDouble()});
    return units;
}

// OpenWareUnits (OperatorID, CompanyID, WareID, var Result): one row with UnitID0…3,
// UnitName0…3, BarCode0…3 and UnitRate1…3 (0 and empty for a unit the ware lacks).
void openWareUnits(MethodCall& c)
{
    Db& db = c.session.db();
    const QList<Unit> units = unitsOf(db, c.text(2).trimmed());
    if (units.isEmpty()) {
        prepareEmpty(c);
        c.setResult(-1);
        return;
    }
    QStringList cols;
    QVariantList values;
    for (int n = 0; n <= 3; ++n) {
        const Unit* u = nullptr;
        for (const Unit& x : units)
            if (x.row == n)
                u = &x;
        cols << QStringLiteral("CAST(? AS TEXT) AS UnitID%1").arg(n) << QStringLiteral("CAST(? AS TEXT) AS UnitName%1").arg(n)
             << QStringLiteral("CAST(? AS TEXT) AS BarCode%1").arg(n);
        values << (u ? u->id : QString()) << (u ? u->name : QString()) << (u ? u->barcode : QString());
        if (n > 0) {
            cols << QStringLiteral("CAST(? AS REAL) AS UnitRate%1").arg(n);
            values << (u ? u->rate : 0.0);
        }
    }
    c.session.prepare(db.packet(QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")), values));
    c.setResult(0);
}

// FormatMultiUnitQty (OperatorID, CompanyID, WareID, UnitRowNumber, Qty, var Text, var Result):
// a quantity in the given unit written in the ware's units from the largest down ("1箱2盒3个");
// the base unit takes what is left, with decimals.
void formatMultiUnitQty(MethodCall& c)
{
    Db& db = c.session.db();
    const QList<Unit> units = unitsOf(db, c.text(2).trimmed());
    if (units.isEmpty()) {
        c.setResult(-1);
        return;
    }
    const int row = int(c.integer(3));
    double rate = 1;
    for (const Unit& u : units)
        if (u.row == row && u.rate > 0)
            rate = u.rate;
    QList<units::TRowUnit> further;
    QString baseName;
    for (const Unit& u : units) {
        if (u.rate <= 0 || u.name.trimmed().isEmpty())
            continue;
        if (u.row == 0)
            baseName = u.name;
        else
            further.append(units::MakeRowUnit(u.name, u.rate));
    }
    c.set(5, units::SplitUnitQuantity(c.real(4) * rate, units::UnitsByRate(baseName, further), 0, kServerUnitText));
    c.setResult(0);
}

// GetWareUnits (OperatorID, CompanyID, BillType, WareID, PersonID, StockID, ClientID, var Result):
// the ware's units with barcode, rate and prices; the first row is the unit the ware uses on
// bills of that side (its purchase unit on purchase-side types, else its sale unit).
void getWareUnits(MethodCall& c)
{
    Db& db = c.session.db();
    namespace A = args::GetWareUnits;
    const QString wareId = c.text(A::WareID).trimmed();
    const auto ware = db.rows(QStringLiteral("SELECT BuyUnitNo, SaleUnitNo FROM AAAAAFT WHERE SelfID = ?"), {wareId});
    if (ware.isEmpty()) {
        prepareEmpty(c);
        c.setResult(-1);
        return;
    }
    const int preferred = billtypes::IsBuyBillType(int(c.integer(A::BillType))) ? ware.first().value(0).toInt() : ware.first().value(1).toInt();
    QString prices;
    for (const char* p : {"PriceRetail", "PrepPrice1", "PrepPrice2", "PrepPrice3", "PrepPrice4", "PrepPrice5",
                          "PrepPrice6", "IntoPrice", "AllotPrice", "StandardPrice"})
        prices += QStringLiteral(", %1").arg(QLatin1String(p));
    const QString sql =
        QStringLiteral("SELECT * FROM (SELECT 0 AS UnitNo, UnitID, UnitName0 AS UnitName, BarCode, 1.0 AS UnitRate, "
                       "0 AS UnitRowNumber") + prices + QStringLiteral(" FROM AAAAAFT WHERE SelfID = ?1 "
                       "UNION ALL SELECT UnitRowNumber, UnitID, UnitName, BarCode, UnitRate, UnitRowNumber") + prices
        + QStringLiteral(" FROM AAAAAFX WHERE WareID = ?1 AND UnitRowNumber BETWEEN 1 AND 3 AND UnitName <> '') "
                         "ORDER BY UnitRowNumber <> ?2, UnitRowNumber");
    c.session.prepare(db.packet(sql, {wareId, preferred}));
    c.setResult(0);
}

// OpenWareCombo (OperatorID, CompanyID, WareID, var Result): the parts of a combo ware, each
// a ware row with the part's Quantity, Price, SumTo and line Memo, in line order. -1 when it has none.
void openWareCombo(MethodCall& c)
{
    Db& db = c.session.db();
    int rows = 0;
    const QByteArray p = db.packet(QStringLiteral("SELECT ") + wareColumns()
                                       + QStringLiteral(", K.Quantity AS Quantity, K.Price AS Price, K.SumTo AS SumTo, K.Memo AS Memo, "
                                                        "W.CodeName AS PCodeName, W.LongName AS PLongName, K.ComboID AS ComboID, "
                                                        "K.OrderNo AS LineNo FROM tv_ware_combo K "
                                                        "JOIN AAAAAFT W ON W.SelfID = K.WareID LEFT JOIN AAAAAFX U ON 0 "
                                                        "WHERE K.ComboID = ? ORDER BY K.OrderNo, K.WareID"),
                                   {c.text(2).trimmed()}, &rows);
    c.session.prepare(p);
    c.setResult(rows > 0 ? 0 : -1);
}

// ---- records ----------------------------------------------------------------------

// OpenRecordPicture (OperatorID, CompanyID, Kind, SelfID, var Result): the whole record of any
// kind with its stored picture as UserImage (a staff member's own photo column when no picture
// is kept beside the record); a client also with its area's name.
void openRecordPicture(MethodCall& c)
{
    Db& db = c.session.db();
    const QChar kind = kindOf(c.text(2));
    const QString table = billtypes::BasicTableOfKind(kind);
    if (table.isEmpty()) {
        prepareEmpty(c);
        c.setResult(-1);
        return;
    }
    QStringList cols;
    bool ownImage = false;
    for (const QVariantList& r : db.rows(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table})) {
        const QString name = r.value(0).toString();
        if (name.compare(QLatin1String("UserImage"), Qt::CaseInsensitive) == 0)
            ownImage = true;
        else
            cols << QStringLiteral("T.\"%1\"").arg(name);
    }
    QString extra;
    if (table == QLatin1String("AAAAABY"))
        extra = QStringLiteral(", (SELECT A.LongName FROM AAAAAAJ A WHERE A.SelfID = T.AreaID) AS AreaName");
    const QString image = ownImage ? QStringLiteral("COALESCE(P.Picture, T.UserImage)") : QStringLiteral("P.Picture");
    int rows = 0;
    const QByteArray p = db.packet(QStringLiteral("SELECT %1%2, %3 AS UserImage FROM %4 T LEFT JOIN tv_record_picture P "
                                                  "ON P.Kind = ? AND P.SelfID = T.SelfID WHERE T.SelfID = ?")
                                       .arg(cols.join(QStringLiteral(", ")), extra, image, table),
                                   {QString(kind), c.text(3).trimmed()}, &rows);
    c.session.prepare(p);
    c.setResult(rows > 0 ? 0 : -1);
}

} // namespace

void registerLookupMethods(MethodRegistry& r)
{
    const unsigned f = NeedsDatabase | OperatorArg;
    r.add(disp::GetBasicInfoText, f, getBasicInfoText);
    r.openToAll(disp::GetBasicInfoText, "a master-data record's name for a form that shows it; record rights apply");
    r.add(disp::FindBasicRecord, f, findBasicRecord);
    r.openToAll(disp::FindBasicRecord, "finds a master-data record for a form's picker; record rights apply");
    r.add(disp::GetTreeNames, f, getTreeNames);
    r.openToAll(disp::GetTreeNames, "the names along a class path a picker shows");
    r.add(disp::OpenRecordPicture, f, openRecordPicture);
    r.openToAll(disp::OpenRecordPicture, "a master-data record's picture a form shows");
    r.add(disp::OpenBasicList, f, openBasicList);
    r.openToAll(disp::OpenBasicList, "a master-data list a picker shows; record rights apply");
    r.add(disp::FindWare, f, findWare);
    r.openToAll(disp::FindWare, "finds a ware for the bill row being entered; record rights apply");
    r.add(disp::FormatMultiUnitQty, f, formatMultiUnitQty);
    r.openToAll(disp::FormatMultiUnitQty, "formats a quantity in a ware's units");
    r.add(disp::OpenWareCombo, f, openWareCombo);
    r.openToAll(disp::OpenWareCombo, "a combo ware's lines for the bill row being entered");
    r.add(disp::OpenWareUnits, f, openWareUnits);
    r.openToAll(disp::OpenWareUnits, "a ware's units for the bill row being entered");
    r.add(disp::GetWareUnits, f, getWareUnits);
    r.openToAll(disp::GetWareUnits, "a ware's units for the bill row being entered");
    r.add(disp::OpenClassTree, f, openClassTree);
    r.openToAll(disp::OpenClassTree, "a master-data class tree a picker shows; record rights apply");
}

} // namespace tarvo
