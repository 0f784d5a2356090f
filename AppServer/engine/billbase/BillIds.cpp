/*
 * Hands out bill and row ids and holds the tables that tie each position of a save call to a
 * column and a value kind. Both id sequences run through nextId, which looks at the stored counter
 * and at the ids present in the tables, then records the id it gives. The position lists are built
 * once and shared by reference, and blankSaveValues uses such a list to make an argument list with
 * a neutral value in every place.
 */
#include "BillIds.h"

namespace tarvo::engine {

namespace {

using K = ValueKind;

// Gives one more than the highest id known and stores it as the new counter. With the counter at
// 40 and the largest stored ids at 37 and 52, the answer is 53 and the counter becomes 53. An id
// that was given but never used in a row is still passed over next time, because the counter
// remembers it.
qint64 nextId(Db& db, const QString& counter, const QString& column, const QStringList& tables)
{
    // One statement: the larger of the last id given and the largest id stored in each table the
    // set has (rows written past the store, by client SQL or an older build, count too). Which
    // tables the set has is read again only when its schema changes.
    const QString key = QStringLiteral("nextId:") + counter;
    // Builds only the query text; the ids themselves are read afresh on each call. The key carries
    // the counter's name, so the bill and row sequences keep separate texts.
    auto build = [&](Db& d) {
        // The names are quoted as text because they are compared with the name column of
        // sqlite_master.
        QStringList quoted;
        for (const QString& t : tables)
            quoted << sqlQuote(t);
        // The counter's name is the only bound value, so the finished query takes one bind however
        // many tables are found. COALESCE turns a missing counter or an empty table into 0;
        // without it one NULL would make the whole MAX NULL. A new set therefore starts at id 1.
        QStringList parts{QStringLiteral("COALESCE((SELECT Value FROM tv_counter WHERE Name = ?), 0)")};
        for (const QVariantList& r : d.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name IN (%1)")
                                                .arg(quoted.join(QLatin1Char(',')))))
            parts << QStringLiteral("COALESCE((SELECT MAX(%1) FROM %2), 0)").arg(column, r.value(0).toString());
        return QStringLiteral("SELECT MAX(%1) + 1").arg(parts.join(QLatin1Char(',')));
    };
    const qint64 next = db.scalar(db.fromSchema(key, build), {counter}).toLongLong();
    // The first id of a sequence inserts the counter row, later ones overwrite it.
    db.run(QStringLiteral("INSERT INTO tv_counter (Name, Value) VALUES (?, ?) ON CONFLICT (Name) DO UPDATE SET Value = excluded.Value"),
           {counter, next});
    return next;
}

} // namespace

// The count must reach the highest position listed, since each position is written without a range
// check.
QVariantList blankSaveValues(const QList<SavePosition>& positions, int count)
{
    QVariantList v(count, 0);
    // Positions count from 1 and the list from 0, so master position 4, the date, lands at index
    // 3. Places that no entry names, such as master positions 1 to 3 and 54, keep the 0 they were
    // filled with.
    for (const SavePosition& p : positions)
        v[p.position - 1] = p.kind == ValueKind::Text ? QVariant(QString()) : QVariant(0);
    return v;
}

// Covers positions 4 to 53 of the 54 arguments without a gap. The static list is built on the
// first call and lives until the program ends, so callers may keep the reference.
const QList<SavePosition>& masterPositions()
{
    static const QList<SavePosition> all{
        {4, "Date", K::Text},           {5, "Number", K::Text},         {6, "BakBillID", K::Integer},
        {7, "BillType", K::Integer},    {8, "Summary", K::Text},        {9, "Memo", K::Text},
        {10, "ClientID", K::Text},      {11, "PersonID", K::Text},      {12, "StockID", K::Text},
        {13, "StockID2", K::Text},      {14, "ifcheck", K::Text},       {15, "Extra15", K::Text},
        {16, "Extra16", K::Integer},    {17, "Extra17", K::Text},       {18, "AuditingMan", K::Text},
        {19, "Draft", K::Integer},      {20, "BillKind", K::Text},      {21, "Extra21", K::Integer},
        {22, "Extra22", K::Integer},    {23, "ToDate", K::Text},        {24, "BalanceGridMode", K::Integer},
        {25, "projectid", K::Text},     {26, "VipCardID", K::Integer},  {27, "VipDiscFlag", K::Flag},
        {28, "VipSaveFlag", K::Flag},   {29, "VIPDisCount", K::Integer}, {30, "VipCardSumTo", K::Real},
        {31, "AuditingMan1", K::Text},  {32, "InvoiceNo", K::Text},     {33, "InvoiceDate", K::Text},
        {34, "InvoiceSumTo", K::Real},  {35, "SumTo", K::Real},         {36, "FreightID", K::Text},
        {37, "ServiceRate", K::Real},   {38, "ServeTerm", K::Text},     {39, "ServeCount", K::Integer},
        {40, "ServeDone", K::Integer}, {41, "ChangeDiff", K::Real},    {42, "IsRetailBill", K::Integer},
        {43, "Extra43", K::Integer},    {44, "ChangeType", K::Integer}, {45, "IsPrepareBill", K::Integer},
        {46, "DefDiscount", K::Real},   {47, "DefTaxRate", K::Real},    {48, "MemoOne", K::Text},
        {49, "Extra49", K::Text},       {50, "Extra50", K::Integer},    {51, "ShopID", K::Text},
        {52, "NumberPrefix", K::Text},  {53, "NetPayNumber", K::Text},
    };
    return all;
}

// Covers positions 4 to 66 of the 68 arguments except 36, which fills no column here. The position
// number in each entry decides the place, not the entry's index in the list, so a gap does not
// shift the entries after it.
const QList<SavePosition>& rowPositions()
{
    static const QList<SavePosition> all{
        {4, "AccountID", K::Text},        {5, "ClientID", K::Text},          {6, "PersonID", K::Text},
        {7, "StockID", K::Text},          {8, "StockID2", K::Text},          {9, "WareID", K::Text},
        {10, "PositionID", K::Text},      {11, "PositionID2", K::Text},      {12, "Quantity", K::Real},
        {13, "ReferUnitRate", K::Real},   {14, "ReferQuantity", K::Real},    {15, "Discount", K::Real},
        {16, "DiscountPrice", K::Real},   {17, "CostSumTo", K::Real},        {18, "CostPrice", K::Real},
        {19, "BlockNumber", K::Text},     {20, "WareNumber", K::Integer},    {21, "Price", K::Real},
        {22, "SumTo", K::Real},           {23, "ProduceDate", K::Text},      {24, "OverdueDate", K::Text},
        {25, "GermNumber", K::Text},      {26, "InspectNO", K::Text},        {27, "TaxPrice", K::Real},
        {28, "TaxAtion", K::Real},        {29, "Memo", K::Text},             {30, "Date", K::Text},
        {31, "Orientation", K::Integer},  {32, "Extra32", K::Integer},       {33, "TaxSumTo", K::Real},
        {34, "Tax", K::Real},             {35, "DiscountSumTo", K::Real},    {37, "RowState", K::Integer},
        {38, "BillType", K::Integer},     {39, "CostingMode", K::Integer},   {40, "UnitNo", K::Integer},
        {41, "UnitID", K::Text},          {42, "UnitRate", K::Real},         {43, "OrderBillType", K::Integer},
        {44, "OrderMasterID", K::Integer}, {45, "OrderDetailID", K::Integer}, {46, "SourceBillType", K::Integer},
        {47, "SourceMasterID", K::Integer}, {48, "SourceDetailID", K::Integer}, {49, "Extra49", K::Real},
        {50, "TicketQuantity", K::Real},  {51, "TicketPrice", K::Real},      {52, "TicketSumTo", K::Real},
        {53, "FigureLength", K::Real},    {54, "FigureWidth", K::Real},      {55, "FigureHeight", K::Real},
        {56, "FigureColor", K::Text},     {57, "FigureCustom1", K::Text},    {58, "FigureCustom2", K::Text},
        {59, "BranchID", K::Text},        {60, "Extra60", K::Real},          {61, "IsGift", K::Integer},
        {62, "VipCardID", K::Integer},    {63, "IsCardFreeWare", K::Integer}, {64, "OldWareNumber", K::Integer},
        {65, "ZeroCostConfirmed", K::Integer}, {66, "Extra66", K::Integer},
    };
    return all;
}

// A further master table would have to be listed here, or ids written to it by other means would
// not be counted.
qint64 nextBillId(Db& db)
{
    return nextId(db, QStringLiteral("BillID"), QStringLiteral("BillID"),
                  {QStringLiteral("AAAAABG"), QStringLiteral("AAAAABJ"), QStringLiteral("AAAAABK")});
}

// All seven row tables share this sequence; one that the set lacks is left out of the query by
// nextId.
qint64 nextDetailId(Db& db)
{
    return nextId(db, QStringLiteral("BillDetailID"), QStringLiteral("BillDetailID"),
                  {QStringLiteral("AAAAAAR"), QStringLiteral("AAAAAAX"), QStringLiteral("AAAAABB"), QStringLiteral("AAAAAAP"),
                   QStringLiteral("AAAAAAT"), QStringLiteral("AAAAAAN"), QStringLiteral("AAAAAAZ")});
}

void dropBillSnapshots(Db& db, qint64 billId)
{
    // The bill id is the sole condition, so the snapshots of every session go. A bill without
    // snapshots is no error.
    db.run(QStringLiteral("DELETE FROM tv_replace_snapshot WHERE BillID = ?"), {billId});
}

} // namespace tarvo::engine
