/*
 * Supplies the figures that go with the rows of a bill, and stores the pictures attached to one.
 * Unit and price lists are built as SQL text from one table of price fields, with a select for the
 * ware's base unit and another for its further units, so both yield the same columns. Unit rates,
 * in base units per unit, tie the rest together: they scale ware prices, stock cost and a client's
 * own prices to the unit asked for. Lookups that fail on an unknown ware or unit still fill the
 * packet, with no rows.
 */
#include "BillRowData.h"
#include "StockFigures.h"
#include <cmath>

namespace tarvo::engine {

namespace {

// Own reads the unit row's own column, WareScaled multiplies the ware's figure by the unit's rate
// (2.5 at rate 12 gives 30), and Zero gives 0.0 for the base unit too.
enum class Source { Own, WareScaled, Zero };

struct PriceField
{
    const char* name;
    Source aux;       // where a further unit's figure comes from (the base unit's is the ware's)
    bool purchase;    // masked without right 529
};

// The order here is the column order of both selects. UNION ALL matches columns by position, so
// the two stay aligned because they share this table. Each name serves as the source column and as
// the alias in the result.
constexpr PriceField kPrices[] = {
    {"PriceRetail", Source::Own, false},   {"PrepPrice1", Source::Own, false},     {"PrepPrice2", Source::Own, false},
    {"PrepPrice3", Source::Own, false},    {"PrepPrice4", Source::Own, false},     {"PrepPrice5", Source::Own, false},
    {"PrepPrice6", Source::Own, false},    {"IntoPrice", Source::Own, true},       {"IntoPrice1", Source::WareScaled, true},
    {"IntoPrice2", Source::WareScaled, true}, {"IntoPrice3", Source::WareScaled, true}, {"InLimitPrice", Source::Zero, false},
    {"minPrice", Source::WareScaled, false}, {"StandardPrice", Source::Own, true}, {"MemberPrice1", Source::WareScaled, false},
    {"MemberPrice2", Source::WareScaled, false}, {"MemberPrice3", Source::WareScaled, false},
    {"MemberPrice4", Source::WareScaled, false}, {"MemberPrice5", Source::WareScaled, false},
    {"ShopPrice", Source::Own, false},     {"AllotPrice", Source::Own, false},
};

// The price columns of a select over the ware W (base) or its unit row X (aux).
QString priceColumns(bool aux, bool seesPurchase)
{
    QString s;
    for (const PriceField& f : kPrices) {
        const QString name = QString::fromLatin1(f.name);
        // The purchase mask is tested first and so overrides the source. A masked price is sent as
        // 0.0 rather than left out, which keeps the columns the same for every caller.
        QString expr;
        if (f.purchase && !seesPurchase)
            expr = QStringLiteral("0.0");
        else if (f.aux == Source::Zero)
            expr = QStringLiteral("0.0");
        else if (!aux)
            expr = QStringLiteral("W.") + name;
        else if (f.aux == Source::Own)
            expr = QStringLiteral("X.") + name;
        else
            expr = QStringLiteral("W.%1 * X.UnitRate").arg(name);
        s += QStringLiteral(", %1 AS %2").arg(expr, name);
    }
    return s;
}

// Ends in an open WHERE clause, so callers can append " AND 0" for an empty result with the same
// columns. The extra text must begin with its own comma, and the ware is always ?1.
QString baseSelect(bool seesPurchase, const QString& extra = {})
{
    return QStringLiteral("SELECT 0 AS UnitRowNumber, W.UnitName0 AS UnitName, 1.0 AS UnitRate, W.UnitID AS UnitID, "
                          "W.BarCode AS BarCode") + priceColumns(false, seesPurchase) + extra
           + QStringLiteral(" FROM AAAAAFT W WHERE W.SelfID = ?1");
}

// Its leading columns mirror baseSelect, which the UNION ALL in wareUnitPrices depends on. Rows
// without a unit name are left out.
QString auxSelect(bool seesPurchase, const QString& extra = {})
{
    return QStringLiteral("SELECT X.UnitRowNumber AS UnitRowNumber, X.UnitName AS UnitName, X.UnitRate AS UnitRate, "
                          "X.UnitID AS UnitID, X.BarCode AS BarCode") + priceColumns(true, seesPurchase) + extra
           + QStringLiteral(" FROM AAAAAFX X JOIN AAAAAFT W ON W.SelfID = X.WareID WHERE X.WareID = ?1 "
                            "AND X.UnitRowNumber BETWEEN 1 AND 3 AND X.UnitName <> ''");
}

bool wareExists(Db& db, const QString& ware)
{
    return !ware.isEmpty() && db.scalar(QStringLiteral("SELECT 1 FROM AAAAAFT WHERE SelfID = ?"), {ware}).isValid();
}

// Base units per unit of the ware: 1 for its base unit (or no unit), 0 for a unit it does not have.
double unitRate(Db& db, const QString& ware, const QString& unit)
{
    const QVariant base = db.scalar(QStringLiteral("SELECT UnitID FROM AAAAAFT WHERE SelfID = ?"), {ware});
    // An unknown ware gives 0, the same answer as an unknown unit, so callers need just one test
    // for a rate above 0.
    if (!base.isValid())
        return 0;
    if (unit.isEmpty() || unit.compare(base.toString(), Qt::CaseInsensitive) == 0)
        return 1;
    const QVariant rate = db.scalar(QStringLiteral("SELECT UnitRate FROM AAAAAFX WHERE WareID = ? AND UnitID = ? "
                                                   "AND UnitRowNumber BETWEEN 1 AND 3 ORDER BY UnitRowNumber LIMIT 1"),
                                    {ware, unit});
    return rate.isValid() ? rate.toDouble() : 0;
}

} // namespace

int wareUnitList(Db& db, const QString& ware, QByteArray* packet)
{
    // The added condition "AND 0" matches nothing, so the caller gets the usual columns and no
    // rows along with the -1.
    if (!wareExists(db, ware)) {
        *packet = db.packet(auxSelect(true) + QStringLiteral(" AND 0"), {ware});
        return -1;
    }
    *packet = db.packet(auxSelect(true) + QStringLiteral(" ORDER BY X.UnitRowNumber"), {ware});
    return 0;
}

// Kind 1 answers one row for the given unit, with a cost price; kind 2 answers the base unit and
// the further units together, sorted by row number so that the base unit (0) comes first. Any
// other kind gives -1 and an empty packet.
int wareUnitPrices(Db& db, int kind, const QString& company, const QString& ware, const QString& unit,
                   const QString& store, bool seesPurchase, QByteArray* packet)
{
    // For kind 2 the rate is merely a sign that the ware exists; the unit is not looked at.
    const double rate = kind == 1 ? unitRate(db, ware, unit) : (wareExists(db, ware) ? 1 : 0);
    const bool ok = (kind == 1 || kind == 2) && rate > 0;
    if (kind == 1) {
        double cost = 0;
        if (ok && seesPurchase) {
            const WareStockFigures f = wareStockFigures(db, company, ware, store, QString());
            // Average cost per base unit times the rate: a sumTo of 100 over a quantity of 20 is
            // 5, or 60 for a unit of 12. With a quantity of zero or below there is no average to
            // take and the cost stays 0.
            if (f.quantity > 0)
                cost = f.sumTo / f.quantity * rate;
        }
        // Numbered parameters let this column use ?2 although it stands before the ?1 of the WHERE
        // clause in the text.
        const QString costColumn = QStringLiteral(", CAST(?2 AS REAL) AS CostPrice");
        if (!ok) {
            *packet = db.packet(baseSelect(seesPurchase, costColumn) + QStringLiteral(" AND 0"), {ware, 0.0});
            return -1;
        }
        // The base unit, or the further unit that the id names.
        const bool base = rate == 1 && db.scalar(QStringLiteral("SELECT 1 FROM AAAAAFT WHERE SelfID = ? AND (? = '' OR UnitID = ?)"),
                                                 {ware, unit, unit}).isValid();
        // A rate of 1 does not settle it alone, since a further unit may also have that rate; the
        // query above compares the unit id as well.
        if (base)
            *packet = db.packet(baseSelect(seesPurchase, costColumn), {ware, cost});
        else
            *packet = db.packet(auxSelect(seesPurchase, costColumn) + QStringLiteral(" AND X.UnitID = ?3 ORDER BY X.UnitRowNumber LIMIT 1"),
                                {ware, cost, unit});
        return 0;
    }
    if (!ok) {
        *packet = db.packet(baseSelect(seesPurchase) + QStringLiteral(" AND 0"), {ware});
        return -1;
    }
    *packet = db.packet(baseSelect(seesPurchase) + QStringLiteral(" UNION ALL ") + auxSelect(seesPurchase)
                            + QStringLiteral(" ORDER BY 1"),
                        {ware});
    return 0;
}

WarePriceFigures warePrices(Db& db, const QString& ware, const QString& client, const QString& unit)
{
    WarePriceFigures f;
    const double rate = unitRate(db, ware, unit);
    // Without a usable unit or a client the result goes back as it was constructed.
    if (rate <= 0 || client.isEmpty())
        return f;
    // An empty unit means the base unit, whose real id is needed for the sort below to put its row
    // first.
    const QString unitId = unit.isEmpty() ? db.scalar(QStringLiteral("SELECT UnitID FROM AAAAAFT WHERE SelfID = ?"), {ware}).toString() : unit;
    // The unit asked for first; else the figures of another unit, converted.
    const QList<QVariantList> rows = db.rows(QStringLiteral("SELECT UnitID, BuyPrice, SellPrice, BuyDiscount, SellDiscount "
                                                            "FROM tv_client_ware_price WHERE WareID = ? AND ClientID = ? "
                                                            "ORDER BY UnitID <> ?, UnitID"),
                                             {ware, client, unitId});
    for (const QVariantList& r : rows) {
        const double own = unitRate(db, ware, r.value(0).toString());
        // A row for a unit the ware does not have is passed over; this also keeps the division
        // below from dividing by zero.
        if (own <= 0)
            continue;
        // Asked for a unit of 12 when the stored price is 2.5 per base unit, k is 12 and the price
        // 30; the other way round k is 1/12.
        const double k = rate / own;
        f.p1 = r.value(1).toDouble() * k;
        f.p2 = r.value(2).toDouble() * k;
        // The prices scale with the unit, the discounts are taken over unchanged.
        f.p3 = r.value(3).toDouble();
        f.p4 = r.value(4).toDouble();
        // The first usable row supplies all four figures; rows are never mixed.
        break;
    }
    return f;
}

int loadBillPictures(Db& db, qint64 billId, int billType, QByteArray* packet)
{
    int rows = 0;
    *packet = db.packet(QStringLiteral("SELECT PicCaption1, PicCaption2, PicCaption3, PicCaption4, PicCaption5, BillPicture1, "
                                       "BillPicture2, BillPicture3, BillPicture4, BillPicture5 FROM tv_bill_picture "
                                       "WHERE BillID = ? AND BillType = ?"),
                        {billId, billType}, &rows);
    // A bill without a picture row answers -1, though the packet has been filled by then.
    return rows > 0 ? 0 : -1;
}

int saveBillPictures(Db& db, qint64 billId, int billType, const QStringList& captions, const QVariantList& pictures,
                     qint64 maxPictureBytes)
{
    // The values are bound by position, so exactly five of each are needed to fill the twelve
    // placeholders with the id and type.
    if (captions.size() != 5 || pictures.size() != 5)
        return -1;
    // The bill may be in either table, but id and type must both match. ?1 and ?2 are reused, so
    // two values serve both halves.
    if (!db.scalar(QStringLiteral("SELECT 1 FROM AAAAABG WHERE BillID = ?1 AND BillType = ?2 "
                                  "UNION ALL SELECT 1 FROM AAAAABJ WHERE BillID = ?1 AND BillType = ?2"),
                   {billId, billType})
             .isValid())
        return -1;
    QVariantList binds{billId, billType};
    // Longer captions are cut to 100 characters without an error.
    for (const QString& c : captions)
        binds << c.left(100);
    for (const QVariant& p : pictures) {
        if (p.isNull() || !p.isValid()) {
            binds << QVariant();
            continue;
        }
        // Each picture is checked before the statement runs, so one of the wrong type or over the
        // size limit leaves the stored pictures as they were.
        if (p.typeId() != QMetaType::QByteArray)
            return -1;
        const QByteArray bytes = p.toByteArray();
        if (bytes.size() > maxPictureBytes)
            return -4;
        // An empty picture is stored as NULL, just like one that was not given.
        binds << (bytes.isEmpty() ? QVariant() : QVariant(bytes));
    }
    db.run(QStringLiteral("INSERT OR REPLACE INTO tv_bill_picture (BillID, BillType, PicCaption1, PicCaption2, PicCaption3, "
                          "PicCaption4, PicCaption5, BillPicture1, BillPicture2, BillPicture3, BillPicture4, BillPicture5) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           binds);
    return 0;
}

} // namespace tarvo::engine
