/*
 * Validates opening rows, keeps them in one table and moves them in and out of the live off-book
 * stock. A save goes through checkRow and lands either in the client's opening rows or on a stage,
 * from which a commit swaps in the client's whole set and tests it against the live rows. Opening
 * the books feeds the stored rows to OffBookStock as moves; clearing subtracts those moves again,
 * and the year end turns live rows back into opening rows. These steps share the key columns and
 * the move source 'opening', and several statements must run in the written order because each
 * reads what the next removes.
 */
#include "OffBookOpening.h"
#include "CompanyScope.h"
#include "OpeningBooks.h"
#include "ToolStock.h"
#include <cmath>

namespace tarvo::engine {

namespace {

// Quantities closer to 0 than this count as 0, which absorbs floating-point residue: three takings
// of 0.1 against an opening of 0.3 sum to about -5.6e-17, and that is no shortfall. The year-end
// SQL spells the same limit out as 1e-9, so change both together.
constexpr double kEps = 1e-9;
// The SQL below writes this word as a literal where it looks for or inserts opening moves. A
// different value here would leave the moves made by openOffBookStock unseen by the clearing and
// by keepOffBookRowDeleted.
const QString kOpeningSource = QStringLiteral("opening");

// ClientID is left out because a staged row has no client until its commit. keyBinds must give its
// values in exactly this order, since the inserts pair them by position.
const QString kKeyColumns =
    QStringLiteral("CompanyID, WareID, StockType, BlockNumber, ProduceDate, OverdueDate, GermNumber, InspectNO");

// What a row needs whoever owns it: a ware, a stock type, a quantity the type allows, and a
// reference quantity only where the ware keeps one (a moving-average ware, item 24 on). One
// statement reads all of it, and whether the owner is a client: a grid save sends a row at a time.
int checkRow(Db& db, const OffBookOpeningKey& k, const QString& owner, double quantity, double referQuantity, bool* ownerIsClient)
{
    // Each sub-select yields NULL when nothing matches, so one row comes back even for an unknown
    // ware, type or owner, and the tests below tell the cases apart by null.
    const QList<QVariantList> r = db.rows(
        QStringLiteral("SELECT (SELECT Value FROM AAAAAFH WHERE Name = 'INIOVER'), (SELECT NEGATIVE FROM AAAAADM WHERE SelfID = ?1 AND "
                       "SelfID <> '00000'), (SELECT CostingMode FROM AAAAAFT WHERE SelfID = ?2 AND NodeSum = 0 AND Deleted = 0), "
                       "(SELECT 1 FROM AAAAABY WHERE SelfID = ?3 AND NodeSum = 0 AND Deleted = 0), "
                       "(SELECT STATS FROM AAAAAFQ WHERE \"Order\" = 24)"),
        {k.stockType, k.ware, owner});
    // value(0) returns a copy, which the const reference keeps alive. Were there no row, the list
    // would be empty and the stock type test would refuse.
    const QVariantList& v = r.value(0);
    *ownerIsClient = !owner.isEmpty() && v.value(3).isValid() && !v.value(3).isNull();
    // Tested ahead of the row itself, so with the books open even a faulty row answers
    // kOpeningRowBooksOpen.
    if (v.value(0).toString().trimmed() == QLatin1String("1"))
        return kOpeningRowBooksOpen;
    // A type whose NEGATIVE is null counts as unknown too, so the sign test further down has a
    // real flag to read.
    const bool isType = !k.stockType.isEmpty() && v.value(1).isValid() && !v.value(1).isNull();
    // The finite test comes before the comparisons because a NaN makes every one of them false and
    // would slip through as a valid quantity.
    if (!std::isfinite(quantity) || !std::isfinite(referQuantity) || std::fabs(quantity) < kEps || !isType)
        return kOpeningRowRefused;
    if (k.ware.isEmpty() || !v.value(2).isValid() || v.value(2).isNull())
        return kOpeningRowNoWare;
    // A reference quantity passes only with CostingMode 0 and item 24 set to 1. With CostingMode
    // 1, a reference of 2 is refused while a reference of 0 is fine.
    if (std::fabs(referQuantity) > kEps && !(v.value(2).toInt() == 0 && v.value(4).toInt() == 1))
        return kOpeningRowReferQty;
    // With NEGATIVE 0 a quantity of -5 is refused; with NEGATIVE 1 it is stored as it is.
    if (quantity < 0 && v.value(1).toInt() == 0)
        return kOpeningRowRefused;
    return 0;
}

// Leaves k.client out: callers append the client, or the session and mark, after these eight
// values to match their own statement.
QVariantList keyBinds(const OffBookOpeningKey& k)
{
    return {k.company, k.ware, k.stockType, k.blockNumber, k.produceDate, k.overdueDate, k.germNumber, k.inspectNo};
}

} // namespace

// The left joins keep an opening row whose client, ware or type record is missing, with empty
// names. Binds are positional, so each condition must add its text and its value together, the
// company before the client.
SqlText offBookOpeningRows(const QString& company, const QString& client)
{
    SqlText out;
    out.text = QStringLiteral(
        "SELECT COALESCE(B.LongName, '') AS 单位名称, COALESCE(P.LongName, '') AS 商品名称, COALESCE(P.Standard, '') AS 商品规格, "
        "COALESCE(P.WareType, '') AS 商品型号, COALESCE(P.CodeName, '') AS 商品编号, S.ProduceDate AS 生产日期, S.BlockNumber AS 批号, "
        "COALESCE(T.LongName, '') AS 库存类型, S.ReferQuantity AS 参考数量, S.Quantity AS 数量, S.ClientID AS B_ID, S.WareID AS P_ID, "
        "S.StockType AS R_ID, CAST(COALESCE(T.NEGATIVE, 0) AS TEXT) AS negative "
        "FROM tv_offbook_opening S LEFT JOIN AAAAABY B ON B.SelfID = S.ClientID LEFT JOIN AAAAAFT P ON P.SelfID = S.WareID "
        "LEFT JOIN AAAAADM T ON T.SelfID = S.StockType WHERE 1 = 1");
    out.text += companyCondition(QStringLiteral("S.CompanyID"), company, out.binds);
    if (!client.isEmpty()) {
        out.text += QStringLiteral(" AND S.ClientID = ?");
        out.binds << client;
    }
    out.text += QStringLiteral(" ORDER BY S.OpeningID");
    return out;
}

// Looks for one live row that would fall below 0 once its opening is added. If the tools took 3,
// the live row stands at -3: an opening of 2 gives -1 and is refused, an opening of 3 gives 0 and
// passes. Types that allow negatives are left out by the join, and opening rows with a blank
// company count too, as opening the books may assign them to this company.
int checkOffBookOpeningCoversTools(Db& db, const QString& company, const QString& client, const OffBookOpeningKey* k)
{
    QString text = QStringLiteral(
        "SELECT 1 FROM AAAAAEQ S JOIN AAAAADM T ON T.SelfID = S.StockType AND T.NEGATIVE = 0 WHERE S.CompanyID = ? AND "
        "S.ClientID = ?");
    // Company and client come from the arguments even when k is given; k only narrows the search
    // by ware, type and batch texts.
    QVariantList binds{company, client};
    if (k) {
        text += QStringLiteral(" AND S.WareID = ? AND S.StockType = ? AND S.BlockNumber = ? AND S.ProduceDate = ? AND S.OverdueDate = ? "
                               "AND S.GermNumber = ? AND S.InspectNO = ?");
        binds << k->ware << k->stockType << k->blockNumber << k->produceDate << k->overdueDate << k->germNumber << k->inspectNo;
    }
    text += QStringLiteral(
        " AND NOT EXISTS (SELECT 1 FROM tv_offbook_gone G WHERE G.CompanyID = S.CompanyID AND G.ClientID = S.ClientID AND "
        "G.WareID = S.WareID AND G.StockType = S.StockType AND G.BlockNumber = S.BlockNumber AND G.ProduceDate = S.ProduceDate AND "
        "G.OverdueDate = S.OverdueDate AND G.GermNumber = S.GermNumber AND G.InspectNO = S.InspectNO) AND S.Quantity + "
        "COALESCE((SELECT SUM(O.Quantity) FROM tv_offbook_opening O WHERE O.CompanyID IN (S.CompanyID, '') AND O.ClientID = "
        "S.ClientID AND O.WareID = S.WareID AND O.StockType = S.StockType AND O.BlockNumber = S.BlockNumber AND O.ProduceDate = "
        "S.ProduceDate AND O.OverdueDate = S.OverdueDate AND O.GermNumber = S.GermNumber AND O.InspectNO = S.InspectNO), 0) < ? "
        "LIMIT 1");
    // Bound last because its placeholder stands at the end of the text, after the optional key
    // conditions.
    binds << -kEps;
    // A valid scalar means a row in shortfall was found; no row means all are covered.
    return db.scalar(text, binds).isValid() ? kOpeningRowBelowToolChanges : 0;
}

int deleteOffBookOpeningRow(Db& db, const OffBookOpeningKey& k)
{
    if (!openingEditable(db))
        return kOpeningRowBooksOpen;
    QVariantList binds = keyBinds(k);
    // The client comes last, as ClientID does in the WHERE.
    binds << k.client;
    return int(db.run(QStringLiteral("DELETE FROM tv_offbook_opening WHERE CompanyID = ? AND WareID = ? AND StockType = ? AND "
                                 "BlockNumber = ? AND ProduceDate = ? AND OverdueDate = ? AND GermNumber = ? AND InspectNO = ? AND "
                                 "ClientID = ?"),
                      binds));
}

// The owner text decides the path: if it is the id of a live client without children the row is
// stored, otherwise it is taken as a mark and staged. A mistyped client id is therefore staged,
// not refused.
int saveOffBookOpeningRow(Db& db, const OffBookOpeningKey& k, const QString& owner, const QString& session, double quantity,
                          double referQuantity)
{
    bool toClient = false;
    if (const int c = checkRow(db, k, owner, quantity, referQuantity, &toClient))
        return c;
    // Comes after checkRow, so a row that is faulty and ownerless answers with the row's own code.
    if (owner.isEmpty())
        return kOpeningRowNoClient;
    QVariantList binds = keyBinds(k);
    if (toClient) {
        // These nine values serve the look-up and then, with the two quantities appended, the
        // insert, so their order must suit both.
        binds << owner;
        const QVariant id = db.scalar(QStringLiteral("SELECT OpeningID FROM tv_offbook_opening WHERE CompanyID = ? AND WareID = ? AND "
                                                     "StockType = ? AND BlockNumber = ? AND ProduceDate = ? AND OverdueDate = ? AND "
                                                     "GermNumber = ? AND InspectNO = ? AND ClientID = ?"),
                                      binds);
        if (id.isValid()) {
            // Adds to the stored row instead of replacing it: 5 sent after 3 gives 8. Where the
            // type allows negatives, 3 and then -3 leave a row of 0 in place.
            db.run(QStringLiteral("UPDATE tv_offbook_opening SET Quantity = Quantity + ?, ReferQuantity = ReferQuantity + ? WHERE "
                                  "OpeningID = ?"),
                   {quantity, referQuantity, id});
            return 0;
        }
        binds << quantity << referQuantity;
        db.run(QStringLiteral("INSERT INTO tv_offbook_opening (%1, ClientID, Quantity, ReferQuantity) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                              "?, ?, ?)")
                   .arg(kKeyColumns),
               binds);
        return 0;
    }
    // Staged rows are not merged here; the commit sums those of one key. The order follows
    // Session, Mark, Quantity, ReferQuantity after the key columns.
    binds << session << owner << quantity << referQuantity;
    db.run(QStringLiteral("INSERT INTO tv_offbook_opening_stage (%1, Session, Mark, Quantity, ReferQuantity) VALUES (?, ?, ?, ?, ?, "
                          "?, ?, ?, ?, ?, ?, ?)")
               .arg(kKeyColumns),
           binds);
    return 0;
}

// Replaces the client's rows in this company as a whole, so a row missing from the stage
// disappears. A merged key takes the place of its earliest staged row. A code from the final check
// comes after the tables have changed, so the caller must roll back on it.
int commitOffBookOpeningRows(Db& db, const QString& company, const QString& client, const QString& session, const QString& mark)
{
    if (!openingEditable(db))
        return kOpeningRowBooksOpen;
    if (!offBookClientExists(db, client))
        return kOpeningRowNoClient;
    // Must precede the delete: a wrong mark, or one staged for another company, would otherwise
    // empty the client's rows and put nothing back.
    if (mark.isEmpty()
        || !db.scalar(QStringLiteral("SELECT 1 FROM tv_offbook_opening_stage WHERE Session = ? AND Mark = ? AND CompanyID = ? LIMIT 1"),
                      {session, mark, company})
                .isValid())
        return kOpeningRowRefused;
    // Matches the company exactly, so the client's rows under other companies, or under a blank
    // one, stay.
    db.run(QStringLiteral("DELETE FROM tv_offbook_opening WHERE CompanyID = ? AND ClientID = ?"), {company, client});
    // Rows of one key sent twice become one row of their sum.
    db.run(QStringLiteral("INSERT INTO tv_offbook_opening (%1, ClientID, Quantity, ReferQuantity) SELECT %1, ?, SUM(Quantity), "
                          "SUM(ReferQuantity) FROM tv_offbook_opening_stage WHERE Session = ? AND Mark = ? AND CompanyID = ? GROUP BY "
                          "%1 ORDER BY MIN(StageID)")
               .arg(kKeyColumns),
           {client, session, mark, company});
    // Has no company condition: the mark is used up whole, along with anything staged under it for
    // another company.
    db.run(QStringLiteral("DELETE FROM tv_offbook_opening_stage WHERE Session = ? AND Mark = ?"), {session, mark});
    // The client's rows now stand whole: the caller's transaction undoes them on a refusal.
    return checkOffBookOpeningCoversTools(db, company, client);
}

void dropOffBookStage(Db& db, const QString& session)
{
    // Probing first spares a write when the session staged nothing.
    if (db.scalar(QStringLiteral("SELECT 1 FROM tv_offbook_opening_stage WHERE Session = ? LIMIT 1"), {session}).isValid())
        db.run(QStringLiteral("DELETE FROM tv_offbook_opening_stage WHERE Session = ?"), {session});
}

// Relies on session texts that start with the instance and a colon. For instance "a1", "a1:7"
// stays while "b2:7" and "a12:7" go; the colon keeps "a12" from passing as "a1". The instance is
// part of a LIKE pattern, so % or _ in it would act as a wildcard.
void dropOffBookStageOfOtherRuns(Db& db, const QString& instance)
{
    if (db.scalar(QStringLiteral("SELECT 1 FROM tv_offbook_opening_stage WHERE Session NOT LIKE ? || ':%' LIMIT 1"), {instance}).isValid())
        db.run(QStringLiteral("DELETE FROM tv_offbook_opening_stage WHERE Session NOT LIKE ? || ':%'"), {instance});
}

// The blank company is resolved inside the query, before the tv_offbook_gone test, because that
// table holds the company of the live row. A blank row opened for company "00001" is thus held
// back by a deletion noted under "00001".
void openOffBookStock(Db& db, const QString& company, const QString& date)
{
    OffBookStock stock(db);
    LogSource src;
    src.date = date.left(10);
    // A row the tool store deleted after an earlier opening stays deleted.
    for (const QVariantList& r : db.rows(QStringLiteral("SELECT O.Company, O.ClientID, O.WareID, O.StockType, O.BlockNumber, O.ProduceDate, "
                                                        "O.OverdueDate, O.GermNumber, O.InspectNO, O.Quantity, O.ReferQuantity FROM "
                                                        "(SELECT CASE WHEN CompanyID = '' THEN ?1 ELSE CompanyID END AS Company, * FROM "
                                                        "tv_offbook_opening) O WHERE NOT EXISTS (SELECT 1 FROM tv_offbook_gone G WHERE "
                                                        "G.CompanyID = O.Company AND G.ClientID = O.ClientID AND G.WareID = O.WareID AND "
                                                        "G.StockType = O.StockType AND G.BlockNumber = O.BlockNumber AND G.ProduceDate = "
                                                        "O.ProduceDate AND G.OverdueDate = O.OverdueDate AND G.GermNumber = O.GermNumber "
                                                        "AND G.InspectNO = O.InspectNO) ORDER BY O.OpeningID"),
                                         {company})) {
        // Columns 0 to 8 are the key in the order the Key is filled, 9 and 10 the quantities; a
        // change to the select list must be carried over here.
        const OffBookStock::Key k{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                                  r.value(4).toString(), r.value(5).toString(), r.value(6).toString(), r.value(7).toString(),
                                  r.value(8).toString()};
        // The opening was checked against its stock type when it was entered.
        stock.add(k, r.value(9).toDouble(), r.value(10).toDouble(), kOpeningSource, src, true);
    }
}

// Copies the key from the live row itself and looks for its opening move, so it has to run while
// both still exist. OR IGNORE lets a key noted earlier be noted again without an error.
void keepOffBookRowDeleted(Db& db, const OffBookOpeningKey& k)
{
    db.run(QStringLiteral("INSERT OR IGNORE INTO tv_offbook_gone (CompanyID, ClientID, WareID, StockType, BlockNumber, ProduceDate, "
                          "OverdueDate, GermNumber, InspectNO) SELECT CompanyID, ClientID, WareID, StockType, BlockNumber, ProduceDate, "
                          "OverdueDate, GermNumber, InspectNO FROM AAAAAEQ S WHERE CompanyID = ? AND ClientID = ? AND WareID = ? AND "
                          "StockType = ? AND BlockNumber = ? AND ProduceDate = ? AND OverdueDate = ? AND GermNumber = ? AND InspectNO = ? "
                          "AND EXISTS (SELECT 1 FROM tv_offbook_move M WHERE M.IndexID = S.IndexID AND M.Source = 'opening')"),
           {k.company, k.client, k.ware, k.stockType, k.blockNumber, k.produceDate, k.overdueDate, k.germNumber, k.inspectNo});
}

// Works back from the moves. With an opening of 10, a bill of -4 and a tool change of -1, the row
// stands at 5; taking off 6 leaves -1, which is the tool change alone, and the row stays because
// that move does.
void clearOffBookOpeningAndBills(Db& db)
{
    const QString gone = QStringLiteral("Source IN ('opening', 'bill')");
    // With no such moves nothing is touched, not even rows that have no move at all.
    if (!db.scalar(QStringLiteral("SELECT 1 FROM tv_offbook_move WHERE ") + gone + QStringLiteral(" LIMIT 1")).isValid())
        return;
    // Must run before the moves are deleted, since they are what it subtracts. COALESCE gives 0
    // for a row without such moves; a NULL sum would wipe its quantity.
    db.run(QStringLiteral("UPDATE AAAAAEQ SET Quantity = Quantity - (SELECT COALESCE(SUM(M.Quantity), 0) FROM tv_offbook_move M WHERE "
                          "M.IndexID = AAAAAEQ.IndexID AND M.%1), ReferQuantity = ReferQuantity - (SELECT COALESCE(SUM(M.ReferQuantity), "
                          "0) FROM tv_offbook_move M WHERE M.IndexID = AAAAAEQ.IndexID AND M.%1)")
               .arg(gone));
    db.run(QStringLiteral("DELETE FROM tv_offbook_move WHERE ") + gone);
    // Depends on the deletion just above: a row that had only opening and bill moves has none left
    // by now and goes.
    db.run(QStringLiteral("DELETE FROM AAAAAEQ WHERE NOT EXISTS (SELECT 1 FROM tv_offbook_move M WHERE M.IndexID = AAAAAEQ.IndexID)"));
}

// Afterwards each live row has one move equal to its quantity and one opening row to match, so
// going back to the opening removes it exactly and opening the books restores it.
void carryOffBookIntoOpening(Db& db)
{
    db.run(QStringLiteral("DELETE FROM tv_offbook_opening"));
    // Old deletions applied to the old opening. Left in place, they would hold back a new opening
    // row of the same key.
    db.run(QStringLiteral("DELETE FROM tv_offbook_gone"));
    // Runs before the copy so that empty rows get neither an opening row nor a move. Both
    // quantities must be 0: a row of quantity 0 with a reference quantity of 2 is carried over.
    db.run(QStringLiteral("DELETE FROM AAAAAEQ WHERE abs(Quantity) < 1e-9 AND abs(ReferQuantity) < 1e-9"));
    db.run(QStringLiteral("INSERT INTO tv_offbook_opening (CompanyID, ClientID, WareID, StockType, BlockNumber, ProduceDate, OverdueDate, "
                          "GermNumber, InspectNO, Quantity, ReferQuantity) SELECT CompanyID, ClientID, WareID, StockType, BlockNumber, "
                          "ProduceDate, OverdueDate, GermNumber, InspectNO, Quantity, ReferQuantity FROM AAAAAEQ ORDER BY IndexID"));
    // Each row's history is now its opening.
    const QString day = db.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'StartDate'")).toString().left(10);
    // The old moves must go before the new ones are written; kept, they would count the same stock
    // twice when the clearing subtracts them. The day is StartDate as it stands at this call, so a
    // new start date has to be stored beforehand.
    db.run(QStringLiteral("DELETE FROM tv_offbook_move"));
    db.run(QStringLiteral("INSERT INTO tv_offbook_move (IndexID, Source, Date, Quantity, ReferQuantity) SELECT IndexID, 'opening', ?, "
                          "Quantity, ReferQuantity FROM AAAAAEQ ORDER BY IndexID"),
           {day});
}

} // namespace tarvo::engine
