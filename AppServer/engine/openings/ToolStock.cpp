/*
 * Lists and changes off-book stock rows by stock type, and writes the tool journal. The functions
 * that write refuse to run while the opening is still editable, then check their input and return
 * a code. Row changes go through OffBookStock, which receives quantity differences, a source name,
 * a dated log entry and whether the stock type may go negative. The journal is written separately:
 * saving an entry moves no stock, and changing stock writes no entry.
 */
#include "ToolStock.h"
#include "CompanyScope.h"
#include "MasterData.h"
#include "OffBookOpening.h"
#include "OpeningBooks.h"
#include "Rounding.h"
#include <cmath>

namespace tarvo::engine {

namespace {

// Quantities are doubles, so anything within this distance of zero counts as zero.
constexpr double kEps = 1e-9;
const QString kSource = QStringLiteral("tools");

// Only the day is set, the other fields keep their defaults: "2024-03-05 10:20:00" is logged as
// "2024-03-05".
LogSource logOn(const QString& date)
{
    LogSource src;
    src.date = date.left(10);
    return src;
}

} // namespace

// Requires a leaf that is not deleted; an empty id is refused without a query.
bool offBookWareExists(Db& db, const QString& ware)
{
    return !ware.isEmpty()
        && db.scalar(QStringLiteral("SELECT 1 FROM AAAAAFT WHERE SelfID = ? AND NodeSum = 0 AND Deleted = 0"), {ware}).isValid();
}

bool offBookClientExists(Db& db, const QString& client)
{
    return !client.isEmpty()
        && db.scalar(QStringLiteral("SELECT 1 FROM AAAAABY WHERE SelfID = ? AND NodeSum = 0 AND Deleted = 0"), {client}).isValid();
}

// An unknown ware reads as CostingMode 0 and would pass the first test, so callers check that the
// ware exists beforehand, as addToolStock does.
bool wareTakesReferQuantity(Db& db, const QString& ware)
{
    return db.scalar(QStringLiteral("SELECT CostingMode FROM AAAAAFT WHERE SelfID = ?"), {ware}).toInt() == 0
        && db.scalar(QStringLiteral("SELECT STATS FROM AAAAAFQ WHERE \"Order\" = 24")).toInt() == 1;
}

// The left joins keep a stock row in the list even when its client, ware or type record is
// missing; the names are then empty.
SqlText toolStockRows(const QString& company, const QString& stockType)
{
    SqlText out;
    out.text = QStringLiteral(
        "SELECT COALESCE(B.LongName, '') AS 单位名称, COALESCE(P.LongName, '') AS 商品名称, COALESCE(P.CodeName, '') AS 商品编号, "
        "S.ProduceDate AS 生产日期, S.BlockNumber AS 批号, COALESCE(T.LongName, '') AS 库存类型, S.ReferQuantity AS 参考数量, "
        "S.Quantity AS 数量, S.IndexID AS BID, COALESCE(P.CodeName, '') AS PID, COALESCE(T.CodeName, '') AS RID, "
        "S.ClientID AS B_ID, S.WareID AS P_ID, S.StockType AS R_ID, CAST(COALESCE(T.NEGATIVE, 0) AS TEXT) AS negative "
        "FROM AAAAAEQ S LEFT JOIN AAAAABY B ON B.SelfID = S.ClientID LEFT JOIN AAAAAFT P ON P.SelfID = S.WareID "
        "LEFT JOIN AAAAADM T ON T.SelfID = S.StockType WHERE S.StockType = ?");
    out.binds << stockType;
    out.text += companyCondition(QStringLiteral("S.CompanyID"), company, out.binds);
    out.text += QStringLiteral(" ORDER BY S.IndexID");
    return out;
}

bool isStockType(Db& db, const QString& stockType)
{
    return !stockType.isEmpty() && db.scalar(QStringLiteral("SELECT 1 FROM AAAAADM WHERE SelfID = ?"), {stockType}).isValid();
}

// An unknown stock type reads as 0, which means negative quantities are not allowed.
bool stockTypeAllowsNegative(Db& db, const QString& stockType)
{
    return db.scalar(QStringLiteral("SELECT NEGATIVE FROM AAAAADM WHERE SelfID = ?"), {stockType}).toInt() != 0;
}

// Adds to a row but does not reduce one, unless the stock type allows negatives. The checks run
// from the arguments to the records, so the first failing one gives the code.
int addToolStock(Db& db, const ToolKey& k, double quantity, double referQuantity, const QString& date)
{
    if (openingEditable(db))
        return kToolBooksNotOpen;
    // The finite tests are needed because NaN would slip through the size comparison. A quantity
    // of zero is refused even when a reference quantity comes with it.
    if (!isStockType(db, k.stockType) || !std::isfinite(quantity) || !std::isfinite(referQuantity) || std::fabs(quantity) < kEps)
        return kToolBadArguments;
    if (!offBookWareExists(db, k.ware))
        return kToolNoWare;
    if (!offBookClientExists(db, k.client))
        return kToolNoClient;
    if (std::fabs(referQuantity) > kEps && !wareTakesReferQuantity(db, k.ware))
        return kToolReferQty;
    const bool negative = stockTypeAllowsNegative(db, k.stockType);
    // This looks at the added quantity, not the resulting one: adding -3 to a row of 10 is refused
    // although 7 would remain. Such a reduction goes through setToolStockQuantity.
    if (quantity < 0 && !negative)
        return kToolNotAllowed;
    return OffBookStock(db).add(k, quantity, referQuantity, kSource, logOn(date), negative) ? 0 : kToolNotAllowed;
}

int deleteToolStock(Db& db, const ToolKey& k, const QString& date)
{
    if (openingEditable(db))
        return kToolBooksNotOpen;
    // Called before remove, while the row can still be read.
    keepOffBookRowDeleted(db, k);
    return OffBookStock(db).remove(k, kSource, logOn(date)) ? 0 : kToolNotAllowed;
}

// Reads the row, works out the differences to the wanted figures and adds those. It does not open
// a missing row, unlike addToolStock.
int setToolStockQuantity(Db& db, const ToolKey& k, double quantity, const QString& date)
{
    if (openingEditable(db))
        return kToolBooksNotOpen;
    if (!std::isfinite(quantity))
        return kToolBadArguments;
    bool exists = false;
    const HoldingFigures row = OffBookStock(db).of(k, &exists);
    if (!exists)
        return kToolNotAllowed;
    const double have = row.quantity, haveRefer = row.referQuantity;
    const bool negative = stockTypeAllowsNegative(db, k.stockType);
    // Tests the wanted quantity, with a tolerance so that a tiny negative rounding rest still
    // counts as zero.
    if (quantity < -kEps && !negative)
        return kToolNotAllowed;
    // The reference quantity goes with the quantity in proportion; a row of no quantity keeps its own.
    const double refer = std::fabs(have) > kEps ? RoundToDecimals(8, haveRefer * quantity / have) : haveRefer;
    // OffBookStock adds, so differences are passed. For a row of 10 with reference 4 set to 5, the
    // new reference is 4 * 5 / 10 = 2, and -5 and -2 are added.
    return OffBookStock(db).add(k, quantity - have, refer - haveRefer, kSource, logOn(date), negative) ? 0 : kToolNotAllowed;
}

// Records what was done without touching the stock row, so a caller that wants both must also make
// the stock change.
int saveToolJournal(Db& db, const ToolJournalEntry& e)
{
    if (openingEditable(db))
        return kToolBooksNotOpen;
    if (e.operation < 1 || e.operation > 4 || !isStockType(db, e.stockType) || !std::isfinite(e.quantity)
        || !std::isfinite(e.referQuantity))
        return kToolBadArguments;
    // Only an empty ware is refused. The id is not looked up, so an entry can name a ware that is
    // deleted or unknown.
    if (e.ware.isEmpty())
        return kToolNoWare;
    db.run(QStringLiteral("INSERT INTO tv_tool_journal (Operation, CompanyID, Date, WareID, PersonID, Quantity, ReferQuantity, "
                          "BlockNumber, ProduceDate, OverdueDate, GermNumber, InspectNO, Memo, StockType) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {e.operation, e.company, e.date, e.ware, e.staff, e.quantity, e.referQuantity, e.blockNumber, e.produceDate, e.overdueDate,
            e.germNumber, e.inspectNo, e.memo, e.stockType});
    return 0;
}

} // namespace tarvo::engine
