/*
 * Keeps stock count rows in AAAAAEH with their serials in AAAAAEJ, and builds from the book stock
 * in AAAAAEY the lists a count sheet is filled from. The single and the bulk save both go through
 * StockCountWriter, which checks the store, rewrites or inserts the row, and then brings its
 * serials into line. The list functions share the same column and join texts, so a ware shows the
 * same fields in each of them. No function here begins a transaction, so a save refused part way
 * leaves the earlier writes for the caller to undo.
 */
#include "StockCount.h"
#include "OperatorRights.h"
#include <QStringList>
#include <sqlite3.h>

namespace tarvo::engine {
namespace {

// What every list shows of a ware: its texts, units and the auto-parts fields.
const QString kWareColumns = QStringLiteral(
    "T.CodeName, T.LongName, T.BarCode, T.ProducingArea, T.UnitName0, T.StrictSerial, T.PriceRetail, "
    "1.0 AS UnitRate0, "
    "COALESCE(U1.UnitName, '') AS UnitName1, COALESCE(U1.UnitRate, 0) AS UnitRate1, "
    "COALESCE(U2.UnitName, '') AS UnitName2, COALESCE(U2.UnitRate, 0) AS UnitRate2, "
    "COALESCE(U3.UnitName, '') AS UnitName3, COALESCE(U3.UnitRate, 0) AS UnitRate3, "
    "T.OCodeName AS oCodeName, T.TrueCode, T.FactoryName, T.CarTypeName, T.PartTypeName, T.WareSourceCode, T.CurrencyCode, "
    "T.CurrencyCarType");

// Each join asks for one unit row number, and being a LEFT JOIN it keeps wares with fewer units;
// kWareColumns then turns the missing names into '' and the missing rates into 0.
const QString kUnitJoins = QStringLiteral(
    " LEFT JOIN AAAAAFX U1 ON U1.WareID = T.SelfID AND U1.UnitRowNumber = 1"
    " LEFT JOIN AAAAAFX U2 ON U2.WareID = T.SelfID AND U2.UnitRowNumber = 2"
    " LEFT JOIN AAAAAFX U3 ON U3.WareID = T.SelfID AND U3.UnitRowNumber = 3");

// A ware that stock can be counted of: it exists and is no class of wares.
bool isCountableWare(Db& db, const QString& ware)
{
    const QVariant sum = db.scalar(QStringLiteral("SELECT NodeSum FROM AAAAAFT WHERE SelfID = ?"), {ware});
    // A missing ware and a NULL NodeSum are both refused, just as the COALESCE to 1 does in
    // kCountableWare. The two tests must stay in agreement, or a ware could be listed and then
    // refused on saving.
    return sum.isValid() && !sum.isNull() && sum.toInt() <= 0;
}

// Triples of (serial, memo, status) out of the sheet's serial text; blank serials are dropped.
struct CountSerial
{
    QString serial, memo;
    int status = 0;
};

// Splits the text into lines and reads them in threes. "A", "m", "1", each ended by a carriage
// return, split into four pieces; the empty fourth starts a group with a blank serial and is
// dropped.
QList<CountSerial> parseSerials(const QString& text)
{
    QString t = text;
    // The pair has to become one carriage return before lone line feeds are converted. In the
    // other order each pair would give two breaks, and the extra empty line would shift every
    // later group of three.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    t.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    const QStringList lines = t.split(QLatin1Char('\r'));
    QList<CountSerial> out;
    for (int i = 0; i < lines.size(); i += 3) {
        CountSerial s;
        // value() gives an empty string past the end, so a cut-off last group still yields a
        // serial, with an empty memo and status 0. The memo is kept untrimmed.
        s.serial = lines.value(i).trimmed();
        s.memo = lines.value(i + 1);
        s.status = lines.value(i + 2).trimmed().toInt();
        if (!s.serial.isEmpty())
            out.append(s);
    }
    return out;
}

} // namespace

namespace {

// A ware that stock can be counted of, as an SQL test of the ware's id in ?1: it exists and is no
// class of wares. The rewrite and the first write of a row ask it the same way.
const QString kCountableWare = QStringLiteral("COALESCE((SELECT NodeSum FROM AAAAAFT WHERE SelfID = ?1), 1) <= 0");

// A row rewritten under its key, when it exists and its ware is still countable: one statement
// for the common case of a sheet saved again.
const QString kRewriteRow = QStringLiteral(
    "UPDATE AAAAAEH SET CostingMode = ?9, OverdueDate = ?10, Text1 = ?11, Text2 = ?12, [Date] = ?13, Quantity = ?14, "
    "ReferQuantity = ?15, SumTo = ?16, CheckedNumber = ?17, CheckedReferNumber = ?18, UpdateTag = ?19 "
    "WHERE CompanyID = ?2 AND PersonID = ?3 AND StockID = ?4 AND PositionID = ?5 AND WareID = ?1 AND WareOrder = ?6 "
    "AND BlockNumber = ?7 AND ProduceDate = ?8 AND ") + kCountableWare;

// Numbers its parameters as kRewriteRow does, so one list of values serves both statements: ?1 to
// ?8 are the key, ?9 to ?19 the rest. A new column must be added to both statements and to the
// list in save.
const QString kInsertRow = QStringLiteral(
    "INSERT INTO AAAAAEH (WareID, CompanyID, PersonID, StockID, PositionID, WareOrder, BlockNumber, ProduceDate, CostingMode, "
    "OverdueDate, Text1, Text2, [Date], Quantity, ReferQuantity, SumTo, CheckedNumber, CheckedReferNumber, UpdateTag) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19)");

} // namespace

// Holds the Db by reference, so the Db has to outlive the writer.
StockCountWriter::StockCountWriter(Db& db) : m_db(db) {}

bool StockCountWriter::storeKnown(const QString& store)
{
    // Qt treats a null string as equal to an empty one, so isNull is what tells "nothing looked up
    // yet" from a match.
    if (!m_knownStore.isNull() && m_knownStore == store)
        return true;
    if (!m_db.scalar(QStringLiteral("SELECT 1 FROM AAAAAEO WHERE SelfID = ?"), {store}).isValid())
        return false;
    // Only the last store found is remembered. An unknown store is asked for again each time, and
    // rows alternating between two stores cost a query each.
    m_knownStore = store;
    return true;
}

// Answers for the whole table, not for one row. Once 1, the answer stays 1 even if the last serial
// is deleted later, which costs only a needless query.
bool StockCountWriter::serialsMayExist()
{
    // Until a serial number is kept anywhere, a row has none to compare or remove.
    if (m_serialsMayExist < 0)
        m_serialsMayExist = m_db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM AAAAAEJ)")).toInt() == 1 ? 1 : 0;
    return m_serialsMayExist == 1;
}

// Tries the rewrite first and inserts only when no row was changed, then compares the serials and
// writes them only if they differ. Refusals come before any write of this row.
bool StockCountWriter::save(const StockCountRow& r, qint64* rowId)
{
    const QString ware = r.ware.trimmed(), store = r.store.trimmed(), company = r.company.trimmed();
    if (ware.isEmpty() || store.isEmpty() || !storeKnown(store))
        return false;
    // The order must match ?1 to ?19 in the two statements. The first eight are the row's key,
    // which the id look-up below takes with mid(0, 8).
    const QVariantList values{ware,          company,       r.person.trimmed(), store,  r.position.trimmed(), r.wareOrder,
                              r.blockNumber, r.produceDate, r.costingMode,      r.overdueDate, r.text1,   r.text2,
                              r.date.trimmed(), r.book,     r.bookRefer,        r.bookSum,     r.counted, r.countedRefer,
                              r.tag};
    const QList<CountSerial> serials = parseSerials(r.serials);
    const bool rewritten = m_db.run(kRewriteRow, values) == 1;
    // Stays 0 when a rewritten row has no serials, no caller wants the id and no serial is kept
    // anywhere; nothing below uses it then.
    qint64 id = 0;
    if (!rewritten) {
        // No row rewritten can mean a new key or a ware that can't be counted. This test separates
        // the two, since the insert itself doesn't check the ware.
        if (!m_db.scalar(QStringLiteral("SELECT ") + kCountableWare, {ware}).toBool())
            return false;
        m_db.run(kInsertRow, values);
        // Has to be read straight after the insert: the serial inserts further down use the same
        // connection and would replace the value.
        id = sqlite3_last_insert_rowid(m_db.handle());
    } else if (rowId || !serials.isEmpty() || serialsMayExist()) {
        // Its id only when something asks for it: a sheet saved again without serials needs none.
        id = m_db.scalar(QStringLiteral("SELECT GoodIndexID FROM AAAAAEH WHERE WareID = ?1 AND CompanyID = ?2 AND PersonID = ?3 "
                                        "AND StockID = ?4 AND PositionID = ?5 AND WareOrder = ?6 AND BlockNumber = ?7 AND ProduceDate = ?8"),
                         values.mid(0, 8))
                 .toLongLong();
    }
    if (rowId)
        *rowId = id;
    // The serials are the row's own: the text sent replaces what was kept.
    if (serials.isEmpty()) {
        // A row without serials keeps none (a new row has none to remove).
        if (rewritten && serialsMayExist())
            m_db.run(QStringLiteral("DELETE FROM AAAAAEJ WHERE CheckedID = ?"), {id});
        return true;
    }
    // Read in rowid order, the order of insertion, so the comparison below goes position by
    // position. Kept A, B against sent B, A counts as a change and is written anew.
    QList<QVariantList> kept;
    if (serialsMayExist())
        kept = m_db.rows(QStringLiteral("SELECT SerialNo, Memo, Status FROM AAAAAEJ WHERE CheckedID = ? ORDER BY rowid"), {id});
    bool same = kept.size() == serials.size();
    for (int i = 0; same && i < serials.size(); ++i)
        same = kept[i].value(0).toString() == serials[i].serial && kept[i].value(1).toString() == serials[i].memo
            && kept[i].value(2).toInt() == serials[i].status;
    // Unchanged serials cause no write at all, which keeps saving the same sheet again cheap.
    if (!same) {
        if (!kept.isEmpty())
            m_db.run(QStringLiteral("DELETE FROM AAAAAEJ WHERE CheckedID = ?"), {id});
        for (const CountSerial& s : serials)
            m_db.run(QStringLiteral("INSERT INTO AAAAAEJ (CheckedID, CompanyID, SerialNo, Memo, Status) VALUES (?, ?, ?, ?, ?)"),
                     {id, company, s.serial, s.memo, s.status});
        // Corrects a remembered 0. Without it, a later row of the same key in this writer would
        // skip reading and deleting, and its serials would be added to those just written.
        m_serialsMayExist = 1;
    }
    return true;
}

// Passes &id, so the id is looked up even for a plain rewrite. The writer lives for this one call
// and carries nothing over to the next.
qint64 saveStockCountRow(Db& db, const StockCountRow& r)
{
    qint64 id = 0;
    return StockCountWriter(db).save(r, &id) ? id : -1;
}

// One writer serves all rows, so the store and the serial test are normally queried once. Saving
// stops at the first refusal; an empty list gives 0, and *refused is left untouched on success.
int saveStockCountRows(Db& db, const QList<StockCountRow>& rows, int* refused)
{
    StockCountWriter writer(db);
    for (int i = 0; i < rows.size(); ++i) {
        if (!writer.save(rows[i])) {
            if (refused)
                *refused = i;
            return -1;
        }
    }
    return int(rows.size());
}

int clearStockCount(Db& db, const QString& operatorId, const QString& company, const QString& personPattern,
                    const QString& storePattern, qint64 keep)
{
    const QString op = operatorId.trimmed();
    if (!operatorHasRight(db, op, 424, 2))
        return -10;
    // The pattern is compared as plain text with the operator's id, so '%' needs the wider right
    // even if it would match only the operator's own rows.
    if (personPattern.trimmed() != op && !operatorHasRight(db, op, 558, 1))
        return -10;
    // A pattern without wildcards names one value: the equality beside it lets the store's index
    // find the rows instead of every row being matched. Under the column's collation it holds
    // for every text the LIKE matches (and for a few more, which the LIKE still leaves out).
    const QString person = personPattern.trimmed(), store = storePattern.trimmed();
    auto exact = [](const QString& pattern) {
        return !pattern.contains(QLatin1Char('%')) && !pattern.contains(QLatin1Char('_')) && !pattern.contains(QLatin1Char('['));
    };
    // With person '%' and store '00001', only the equality on StockID is added. With keep 7, rows
    // tagged 7 stay, and so do rows whose UpdateTag is NULL, because the comparison with NULL
    // isn't true.
    const QString where = QStringLiteral("CompanyID = ?1 AND PersonID LIKE ?2 AND StockID LIKE ?3 AND (?4 = 0 OR UpdateTag <> ?4)")
        + (exact(person) ? QStringLiteral(" AND PersonID = ?2") : QString()) + (exact(store) ? QStringLiteral(" AND StockID = ?3") : QString());
    const QVariantList binds{company.trimmed(), person, store, keep};
    // The serials go first: they are found through their count rows, and once those were deleted
    // the subquery would match nothing.
    db.run(QStringLiteral("DELETE FROM AAAAAEJ WHERE CheckedID IN (SELECT GoodIndexID FROM AAAAAEH WHERE ") + where + QLatin1Char(')'),
           binds);
    // The count returned is of count rows alone, without the serials removed above.
    return int(db.run(QStringLiteral("DELETE FROM AAAAAEH WHERE ") + where, binds));
}

QByteArray stockCountRows(Db& db, const QString& company, const QString& person, const QString& store, const QString& position,
                          int* rows)
{
    // The price is derived, 50 over 5 giving 10, and a zero quantity gives 0 instead of a division
    // by zero. The inner join on AAAAAFT leaves out rows whose ware no longer exists.
    const QString sql = QStringLiteral(
        "SELECT H.WareID AS SelfID, H.StockID AS 仓库编号, "
        "CASE WHEN H.Quantity <> 0 THEN H.SumTo / H.Quantity ELSE 0 END AS 单价, "
        "H.Quantity AS 库存量, H.ReferQuantity AS 参考库存量, H.SumTo AS 金额, H.CheckedNumber AS 盘点数量, "
        "H.CheckedReferNumber AS 参考盘点数量, T.Standard AS standard, T.WareType, H.WareOrder AS 批次, H.GoodIndexID, "
        "H.CostingMode AS 成本算法, H.[Date] AS 日期, H.BlockNumber AS 批号, H.ProduceDate AS 出厂日期, H.OverdueDate AS 保质日期, "
        "H.PositionID AS 货位编号, COALESCE(P.LongName, '') AS 货位名称, ")
        + kWareColumns
        + QStringLiteral(" FROM AAAAAEH H JOIN AAAAAFT T ON T.SelfID = H.WareID LEFT JOIN AAAAADI P ON P.SelfID = H.PositionID AND H.PositionID <> ''")
        + kUnitJoins
        + QStringLiteral(" WHERE H.CompanyID = ? AND H.PersonID = ? AND H.StockID = ? AND (? = '' OR H.PositionID = ?) ORDER BY H.GoodIndexID");
    // Position "00000" means every position, as a blank one does. It is bound twice because the
    // plain question marks each take their own value.
    const QString pos = position.trimmed() == QLatin1String("00000") ? QString() : position.trimmed();
    return db.packet(sql, {company.trimmed(), person.trimmed(), store.trimmed(), pos, pos}, rows);
}

namespace {

// A lot's batch as the count sheet keys it: a ware costed on average is one row per position.
const QString kLotOrder = QStringLiteral("CASE WHEN T.CostingMode = 0 THEN 0 ELSE L.WareOrder END");
// Both %1 marks are filled with the same column name. Lots merged into one row show the greatest
// text among them, while a ware costed on average shows none.
const QString kLotText = QStringLiteral("CASE WHEN T.CostingMode = 0 THEN '' ELSE MAX(L.%1) END AS %1");

QString lotTexts()
{
    return kLotText.arg(QStringLiteral("BlockNumber")) + QStringLiteral(", ") + kLotText.arg(QStringLiteral("ProduceDate"))
        + QStringLiteral(", ") + kLotText.arg(QStringLiteral("OverdueDate"));
}

} // namespace

QByteArray stockCountWares(Db& db, const QString& company, const QString& store, const QString& position, bool uncheckedOnly,
                           int* rows)
{
    const QString pos = position.trimmed() == QLatin1String("00000") ? QString() : position.trimmed();
    // The price is weighted by quantity: lots of 10 worth 50 and 30 worth 90 give 140 / 40 = 3.5,
    // not the mean of 5 and 3.
    QString sql = QStringLiteral(
        "SELECT L.WareID AS SelfID, CASE WHEN SUM(L.Quantity) <> 0 THEN SUM(L.SumTo) / SUM(L.Quantity) ELSE 0 END AS Price, "
        "SUM(L.Quantity) AS Quantity, SUM(L.ReferQuantity) AS ReferQuantity, SUM(L.SumTo) AS SumTo, "
        "SUM(L.Quantity) AS CheckedNumber, SUM(L.ReferQuantity) AS CheckedReferNumber, T.Standard, T.WareType, ")
        + kLotOrder + QStringLiteral(" AS WareOrder, ") + lotTexts()
        + QStringLiteral(", T.CostingMode, L.PositionID, COALESCE(P.LongName, '') AS PositionName, ") + kWareColumns
        + QStringLiteral(" FROM AAAAAEY L JOIN AAAAAFT T ON T.SelfID = L.WareID LEFT JOIN AAAAADI P ON P.SelfID = L.PositionID AND L.PositionID <> ''")
        + kUnitJoins
        + QStringLiteral(" WHERE L.CompanyID = ? AND L.StockID = ? AND L.StockType = 0 AND (? = '' OR L.PositionID = ?)");
    // The test is per ware, not per batch: one counted batch hides all of them. With a blank
    // position, a count at one position hides the ware at every position of the store.
    if (uncheckedOnly)
        sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM AAAAAEH H WHERE H.CompanyID = L.CompanyID AND H.StockID = L.StockID "
                              "AND H.WareID = L.WareID AND (? = '' OR H.PositionID = ?))");
    // Grouping repeats the batch expression, so lots of orders 3 and 5 make one row for a ware
    // costed on average and two rows otherwise.
    sql += QStringLiteral(" GROUP BY L.WareID, L.PositionID, ") + kLotOrder + QStringLiteral(" ORDER BY T.CodeName, L.WareID, L.PositionID, MIN(L.WareOrder)");
    QVariantList binds{company.trimmed(), store.trimmed(), pos, pos};
    // These two values belong to the NOT EXISTS text, which comes last among the parameters, so
    // they must be appended after the other four.
    if (uncheckedOnly)
        binds << pos << pos;
    return db.packet(sql, binds, rows);
}

QByteArray stockCountWareRows(Db& db, const QString& company, const QString& store, const QString& position, const QString& ware,
                              qint64 wareOrder, int* rows)
{
    if (!isCountableWare(db, ware.trimmed())) {
        if (rows)
            *rows = 0;
        return {};
    }
    const QString pos = position.trimmed() == QLatin1String("00000") ? QString() : position.trimmed();
    // Both queries below fill this one head, so the caller reads the same columns whether or not
    // the books hold the ware. The marks stand for batch, lot texts, position and the three
    // figures.
    const QString head = QStringLiteral(
        "SELECT T.SelfID, %1 AS WareOrder, %2, %3 AS PositionID, T.PriceRetail AS 零售价, %4 AS 库存量, %5 AS 参考库存量, %6 AS 金额, "
        "T.Standard AS 规格, T.WareType AS 型号, T.CostingMode, COALESCE(P.LongName, '') AS PositionName, ");
    const QString lotSql = head.arg(kLotOrder, lotTexts(), QStringLiteral("L.PositionID"), QStringLiteral("SUM(L.Quantity)"),
                                    QStringLiteral("SUM(L.ReferQuantity)"), QStringLiteral("SUM(L.SumTo)"))
        + kWareColumns
        + QStringLiteral(" FROM AAAAAEY L JOIN AAAAAFT T ON T.SelfID = L.WareID LEFT JOIN AAAAADI P ON P.SelfID = L.PositionID AND L.PositionID <> ''")
        + kUnitJoins
        + QStringLiteral(" WHERE L.CompanyID = ? AND L.StockID = ? AND L.WareID = ? AND L.StockType = 0 AND (? = '' OR L.PositionID = ?) "
                         "AND (? <= 0 OR T.CostingMode = 0 OR L.WareOrder = ?) GROUP BY L.PositionID, ")
        + kLotOrder + QStringLiteral(" ORDER BY L.PositionID, 2");
    // Counted locally because rows may be null, while the number also decides whether the zero row
    // is needed.
    int n = 0;
    QByteArray p = db.packet(lotSql, {company.trimmed(), store.trimmed(), ware.trimmed(), pos, pos, wareOrder, wareOrder}, &n);
    if (n == 0) {
        // Nothing in the books: the ware is counted against a book stock of zero.
        const QString zeroSql = head.arg(QStringLiteral("CASE WHEN T.CostingMode = 0 THEN 0 ELSE ? END"),
                                         QStringLiteral("'' AS BlockNumber, '' AS ProduceDate, '' AS OverdueDate"), QStringLiteral("?"),
                                         QStringLiteral("0.0"), QStringLiteral("0.0"), QStringLiteral("0.0"))
            + kWareColumns + QStringLiteral(" FROM AAAAAFT T LEFT JOIN AAAAADI P ON P.SelfID = ? AND ? <> ''") + kUnitJoins
            + QStringLiteral(" WHERE T.SelfID = ?");
        // Bound in the order of the text: batch, position, the two in the position join, then the
        // ware. An order of -1 becomes 0, while order 7 without a lot gives a zero row under 7 if
        // the ware is costed by batch.
        p = db.packet(zeroSql, {qMax<qint64>(wareOrder, 0), pos, pos, pos, ware.trimmed()}, &n);
    }
    if (rows)
        *rows = n;
    return p;
}

// The parameters are numbered, so the caller binds five values although the batch expression
// appears twice and several numbers recur.
QString stockAfterDateSql()
{
    // For a single ware with no order asked, all batches fold into 0, giving one row per position.
    // Otherwise the order comes from the present lot, then from the gone lot, and is 0 if neither
    // is found.
    const QString order = QStringLiteral(
        "CASE WHEN T.CostingMode = 0 OR (?3 <> '' AND ?5 <= 0) THEN 0 ELSE COALESCE(L.WareOrder, G.WareOrder, 0) END");
    // The outer SELECT filters on the computed order, so a ware costed on average gives no row
    // when ?5 is above 0. Cutting the date to ten characters keeps out moves made on the count day
    // itself, which with a time appended would compare as later.
    return QStringLiteral(
        "SELECT Quantity, ReferQuantity, SumTo, WareID, WareOrder, PositionID FROM ("
        "SELECT SUM(M.Quantity) AS Quantity, SUM(M.ReferQuantity) AS ReferQuantity, SUM(M.SumTo) AS SumTo, M.WareID AS WareID, ")
        + order + QStringLiteral(" AS WareOrder, M.PositionID AS PositionID "
        "FROM tv_stock_move M JOIN AAAAAFT T ON T.SelfID = M.WareID "
        "LEFT JOIN AAAAAEY L ON L.IndexID = M.IndexID LEFT JOIN tv_lot_gone G ON G.IndexID = M.IndexID "
        "WHERE M.CompanyID = ?1 AND M.StockID = ?2 AND (?3 = '' OR M.WareID = ?3) AND M.StockType = 0 AND substr(M.Date, 1, 10) > ?4 "
        "GROUP BY M.WareID, M.PositionID, ") + order + QStringLiteral(") WHERE ?5 <= 0 OR WareOrder = ?5 ORDER BY WareID, PositionID, WareOrder");
}

} // namespace tarvo::engine
