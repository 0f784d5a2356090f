#include "Recalculate.h"
#include "BillTypes.h"
#include "DraftCopies.h"
#include "LedgerStatements.h"
#include "OpeningBooks.h"
#include "Posting.h"
#include "RedReverse.h"
#include "SourceRows.h"
#include "YearEnd.h"
#include <QDate>
#include <QMultiHash>
#include <QStringList>
#include <tuple>

namespace tarvo::engine {
namespace {

// What the recalculation does with a posted bill (tv_recalc.Kind).
enum Kind { kPostAgain = 0, kReversalCopy = 1, kKeepBooked = 2 };
// The bills that go back to their stored form and post again.
const QString kInReplay = QStringLiteral("BillID IN (SELECT BillID FROM temp.tv_recalc WHERE Kind = 0)");
// Every bill of the recalculation.
const QString kInRecalc = QStringLiteral("BillID IN (SELECT BillID FROM temp.tv_recalc)");
const char* const kPostedGoods[] = {"AAAAABB", "AAAAAAP", "AAAAAAT"};
const char* const kPostedMemos[] = {"AAAAABC", "AAAAAAQ", "AAAAAAU"};

QString setting(Db& db, const QString& name)
{
    return db.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = ?"), {name}).toString().trimmed();
}

void setSetting(Db& db, const QString& name, const QString& value)
{
    db.run(QStringLiteral("INSERT INTO AAAAAFH (Name, Value) VALUES (?, ?) ON CONFLICT (Name) DO UPDATE SET Value = excluded.Value"),
           {name, value});
}

QString quoted(const QStringList& cols)
{
    QStringList q;
    for (const QString& c : cols)
        q << QLatin1Char('"') + c + QLatin1Char('"');
    return q.join(QLatin1Char(','));
}

// Moves the rows of the bills being recalculated from one table to another, column for column.
void moveRows(Db& db, const QString& from, const QString& to, const QString& extra = QString(), const QString& verb = QStringLiteral("INSERT"))
{
    const QString cols = quoted(sharedColumnNames(db, from, to));
    db.run(QStringLiteral("%1 INTO %2 (%3) SELECT %3 FROM %4 WHERE %5 %6").arg(verb, to, cols, from, kInReplay, extra));
    db.run(QStringLiteral("DELETE FROM %1 WHERE %2 %3").arg(from, kInReplay, extra));
}

// The side each entered money row of the types the engine posts was booked on, as an SQL factor
// over Orientation and BillType: a row booked on the credit side was stored negated.
QString entrySideFactor()
{
    QStringList when;
    for (const int orientation : {1010, 1011}) {
        QStringList credit;
        for (const billtypes::BillTypeClass& c : billtypes::BillTypeClasses())
            if (isPostableType(c.billType) && billtypes::EntrySide(c.billType, orientation) < 0)
                credit << QString::number(c.billType);
        if (!credit.isEmpty())
            when << QStringLiteral("WHEN Orientation = %1 AND BillType IN (%2) THEN -1").arg(orientation).arg(credit.join(QLatin1Char(',')));
    }
    return when.isEmpty() ? QStringLiteral("1") : QStringLiteral("(CASE %1 ELSE 1 END)").arg(when.join(QLatin1Char(' ')));
}

// The posted bills of the recalculation back in their stored form (Draft 3): goods rows unsigned
// as entered, entered money rows at their entered amounts, serials and row texts with them; the
// lines and serial movements they wrote gone, and what they delivered on orders taken back.
void unpost(Db& db)
{
    // Deliveries go back with the bills that made them, and come again with a reversal copy's
    // original.
    for (const QVariantList& r : db.rows(QStringLiteral("SELECT BillID, Kind, Original FROM temp.tv_recalc WHERE Kind <> 2")))
        if (r.value(1).toInt() == kPostAgain)
            fulfilSources(db, r.value(0).toLongLong(), -1);
        else
            fulfilSources(db, r.value(2).toLongLong(), 1);
    // A reversal copy keeps its master and rows; what it booked is booked again from its original.
    for (const char* t : {"AAAAAAN", "AAAAABP"})
        db.run(QStringLiteral("DELETE FROM %1 WHERE BillID IN (SELECT BillID FROM temp.tv_recalc WHERE Kind = 1)").arg(QLatin1String(t)));
    // What a deleted reversed pair left uncancelled belongs to no bill; posting afresh leaves none.
    db.run(QStringLiteral("DELETE FROM AAAAAAN WHERE BillID = 0"));
    for (const char* t : kPostedGoods)
        moveRows(db, QString::fromLatin1(t), QStringLiteral("AAAAAAR"));
    db.run(QStringLiteral("UPDATE AAAAAAR SET Quantity = abs(Quantity), ReferQuantity = abs(ReferQuantity), SumTo = abs(SumTo), "
                          "TaxSumTo = abs(TaxSumTo), DiscountSumTo = abs(DiscountSumTo), CostSumTo = 0 WHERE %1")
               .arg(kInReplay));
    const QString moneyCols = quoted(sharedColumnNames(db, QStringLiteral("AAAAAAN"), QStringLiteral("AAAAAAR")));
    db.run(QStringLiteral("INSERT INTO AAAAAAR (%1) SELECT %1 FROM AAAAAAN WHERE Orientation IN (1010, 1011) AND %2").arg(moneyCols, kInReplay));
    // Posting booked an entered money row on its side and by the nature of its account.
    db.run(QStringLiteral("UPDATE AAAAAAR SET SumTo = SumTo * %1 * (CASE WHEN substr(AccountID, 1, 5) IN ('00001', '00004', "
                          "'00006') THEN 1 ELSE -1 END) WHERE Orientation IN (1010, 1011) AND %2")
               .arg(entrySideFactor(), kInReplay));
    db.run(QStringLiteral("DELETE FROM AAAAAAN WHERE %1").arg(kInReplay));
    db.run(QStringLiteral("INSERT INTO AAAAABN (BillID, LineNumber, SerialNo, Memo) SELECT BillID, LineNumber, SerialNo, MIN(Memo) "
                          "FROM AAAAABP WHERE %1 GROUP BY BillID, LineNumber, SerialNo ORDER BY MIN(ID)")
               .arg(kInReplay));
    db.run(QStringLiteral("DELETE FROM AAAAABP WHERE %1").arg(kInReplay));
    for (const char* t : kPostedMemos)
        moveRows(db, QString::fromLatin1(t), QStringLiteral("AAAAAAS"), QString(), QStringLiteral("INSERT OR REPLACE"));
    db.run(QStringLiteral("UPDATE AAAAABG SET Draft = 3 WHERE %1").arg(kInReplay));
}

// The bills already posted again go with everything they wrote; the figures they made are the
// openings by now.
void dropPostedBefore(Db& db, const QString& cutoff)
{
    db.run(QStringLiteral("DELETE FROM temp.tv_recalc WHERE Day >= ?"), {cutoff});
    for (const char* t : kPostedGoods)
        db.run(QStringLiteral("DELETE FROM %1 WHERE %2").arg(QString::fromLatin1(t), kInRecalc));
    for (const char* t : kPostedMemos)
        db.run(QStringLiteral("DELETE FROM %1 WHERE %2").arg(QString::fromLatin1(t), kInRecalc));
    for (const char* t : {"AAAAAAN", "AAAAABP", "tv_stock_move", "AAAAABG"})
        db.run(QStringLiteral("DELETE FROM %1 WHERE %2").arg(QString::fromLatin1(t), kInRecalc));
    db.run(QStringLiteral("DELETE FROM tv_stock_move"));
    db.run(QStringLiteral("DELETE FROM tv_lot_gone"));
    db.run(QStringLiteral("UPDATE AAAAAAA SET SumTo01 = 0, SumTo02 = 0, SumTo03 = 0, SumTo04 = 0, SumTo05 = 0, SumTo06 = 0, "
                          "SumTo07 = 0, SumTo08 = 0, SumTo09 = 0, SumTo10 = 0, SumTo11 = 0, SumTo12 = 0"));
}

// Drafts with their rows, and the orders delivered in full.
void clearDraftsAndFinishedOrders(Db& db)
{
    const QString drafts = QStringLiteral("BillID IN (SELECT BillID FROM AAAAABG WHERE Draft = 1)");
    for (const char* t : {"AAAAAAR", "AAAAAAS", "AAAAABN"})
        db.run(QStringLiteral("DELETE FROM %1 WHERE %2").arg(QString::fromLatin1(t), drafts));
    db.run(QStringLiteral("DELETE FROM AAAAABG WHERE Draft = 1"));
    clearFinishedOrders(db);
}

} // namespace

int recalculateCosts(Db& db, const BillActor& who, const QString& company, const QString& cutoffText, bool clearDrafts)
{
    if (setting(db, QStringLiteral("INIOVER")) != QLatin1String("1"))
        return kBooksNotOpen;
    if (db.scalar(QStringLiteral("SELECT 1 FROM AAAAAFT WHERE CostingMode <> 0 LIMIT 1")).isValid())
        return recalccode::kNotAverage;
    const QString start = setting(db, QStringLiteral("StartDate")).left(10);
    const QString cutoff = cutoffText.trimmed().left(10);
    if (!cutoff.isEmpty() && (!QDate::fromString(cutoff, QStringLiteral("yyyy-MM-dd")).isValid() || cutoff <= start))
        return recalccode::kBadDate;
    QStringList postable;
    for (const billtypes::BillTypeClass& c : billtypes::BillTypeClasses())
        if (isPostableType(c.billType))
            postable << QString::number(c.billType);
    db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.tv_recalc; DROP TABLE IF EXISTS temp.tv_recalc_marks;"
                           "CREATE TEMP TABLE tv_recalc (BillID INTEGER PRIMARY KEY, Day TEXT NOT NULL, Kind INTEGER NOT NULL, "
                           "Original INTEGER NOT NULL);"
                           "CREATE TEMP TABLE tv_recalc_marks AS SELECT * FROM AAAAADF WHERE Closed <> 0;"));
    // Bills of the types posting handles post again; a reversal copy is booked again from its
    // original; other bills (card receipts) booked lines only, which stay as they are.
    db.run(QStringLiteral("INSERT INTO temp.tv_recalc SELECT BillID, substr(Date, 1, 10), CASE WHEN BillType NOT IN (%1) THEN 2 "
                          "WHEN Abolish = 'T' THEN 1 ELSE 0 END, CASE WHEN Abolish = 'T' THEN RedOfBillID ELSE 0 END FROM AAAAABG "
                          "WHERE Draft = 2 AND BillID NOT IN (SELECT BillID FROM tv_opening_consign)")
               .arg(postable.join(QLatin1Char(','))));
    // Refused: a bill kept as booked that moved stock (its type is not posted here, so its
    // movements cannot be made again), a copy without its reversed original, an original marked
    // reversed without its copy.
    QStringList refusals;
    for (const char* t : {"AAAAABB", "AAAAAAP", "AAAAAAT", "tv_stock_move", "AAAAABP"})
        refusals << QStringLiteral("SELECT 1 FROM temp.tv_recalc R JOIN %1 X ON X.BillID = R.BillID WHERE R.Kind = 2").arg(QLatin1String(t));
    refusals << QStringLiteral("SELECT 1 FROM temp.tv_recalc R LEFT JOIN temp.tv_recalc O ON O.BillID = R.Original AND O.Kind = 0 "
                               "LEFT JOIN AAAAABG B ON B.BillID = R.Original AND B.OldAbolish = 'T' AND B.RedBillID = R.BillID "
                               "WHERE R.Kind = 1 AND (O.BillID IS NULL OR B.BillID IS NULL)");
    refusals << QStringLiteral("SELECT 1 FROM temp.tv_recalc R JOIN AAAAABG B ON B.BillID = R.BillID LEFT JOIN temp.tv_recalc C ON "
                               "C.BillID = B.RedBillID AND C.Kind = 1 AND C.Original = R.BillID WHERE R.Kind = 0 AND B.OldAbolish = 'T' "
                               "AND C.BillID IS NULL");
    for (const QString& q : refusals)
        if (db.scalar(q + QStringLiteral(" LIMIT 1")).isValid()) {
            db.exec(QStringLiteral("DROP TABLE temp.tv_recalc; DROP TABLE temp.tv_recalc_marks;"));
            return recalccode::kNotReplayable;
        }
    // Date order; a reversal copy right after its original, whatever its own id.
    QList<std::tuple<qint64, QString, int>> order;
    QMultiHash<qint64, qint64> copiesOf;
    for (const QVariantList& r : db.rows(QStringLiteral("SELECT BillID, Original FROM temp.tv_recalc WHERE Kind = 1 ORDER BY BillID")))
        copiesOf.insert(r.value(1).toLongLong(), r.value(0).toLongLong());
    for (const QVariantList& r : db.rows(QStringLiteral("SELECT BillID, Day, Kind FROM temp.tv_recalc WHERE Kind <> 1 ORDER BY Day, BillID"))) {
        const qint64 id = r.value(0).toLongLong();
        order.append({id, r.value(1).toString(), r.value(2).toInt()});
        for (const qint64 c : copiesOf.values(id))
            order.append({c, r.value(1).toString(), int(kReversalCopy)});
    }

    unpost(db);
    // The closed months refuse posting into them; the marks stand aside while the bills post again.
    db.run(QStringLiteral("DELETE FROM AAAAADF WHERE Closed <> 0"));
    clearCurrentStock(db);
    if (const int c = openBooks(db, company, start))
        return c;

    bool carried = false;
    auto carry = [&] {
        carryIntoOpenings(db);
        dropPostedBefore(db, cutoff);
        setSetting(db, QStringLiteral("StartDate"), cutoff);
        carried = true;
    };
    for (const auto& [id, day, kind] : order) {
        if (!cutoff.isEmpty() && !carried && day >= cutoff)
            carry();
        if (kind == kPostAgain) {
            const PostOutcome o = postBill(db, who, id, 0, false);
            if (o.code != 0)
                return o.code;
        } else if (kind == kReversalCopy) {
            const ReverseOutcome o = replayReversal(db, id);
            if (o.code != 0)
                return o.code;
        } else {
            const int month = QDate::fromString(day, Qt::ISODate).month();
            for (const QVariantList& l : db.rows(QStringLiteral("SELECT CompanyID, Period, AccountID, ClientID, SUM(SumTo) FROM AAAAAAN "
                                                                "WHERE BillID = ? GROUP BY CompanyID, Period, AccountID, ClientID"),
                                                 {id}))
                applyLineBalance(db, l.value(0).toString(), l.value(1).toInt() > 0 ? l.value(1).toInt() : month, l.value(2).toString(),
                                 l.value(3).toString(), l.value(4).toDouble());
        }
    }
    if (!cutoff.isEmpty() && !carried)
        carry();

    // The marks back; a cut-off takes those before it with the bills.
    QString keep = QStringLiteral("1");
    if (!cutoff.isEmpty())
        keep = QStringLiteral("substr(EndDate, 1, 10) >= '%1'").arg(cutoff);
    db.run(QStringLiteral("INSERT INTO AAAAADF SELECT * FROM temp.tv_recalc_marks WHERE %1").arg(keep));
    if (!cutoff.isEmpty()) {
        const int months = db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAADF WHERE Closed = 1")).toInt();
        setSetting(db, QStringLiteral("PERIOD"), QString::number(months + 1));
        if (clearDrafts)
            clearDraftsAndFinishedOrders(db);
    }
    db.exec(QStringLiteral("DROP TABLE temp.tv_recalc; DROP TABLE temp.tv_recalc_marks;"));
    return 0;
}

int yearEndKeepBills(Db& db)
{
    if (setting(db, QStringLiteral("INIOVER")) != QLatin1String("1"))
        return kBooksNotOpen;
    const auto marks = db.rows(QStringLiteral("SELECT MIN(substr(StartDate, 1, 10)), MAX(substr(EndDate, 1, 10)) FROM AAAAADF WHERE Closed = 1"));
    const QString yearEnd = marks.value(0).value(1).toString();
    if (yearEnd.isEmpty())
        return kNoMonthClosed;
    const QString year = yearEnd.left(4);
    const int closedYear = fiscalYear(db);
    db.run(QStringLiteral("DELETE FROM tv_year_balance WHERE FiscalYear = ?"), {year});
    db.run(QStringLiteral("INSERT INTO tv_year_balance (FiscalYear, CompanyID, AccountID, SumTo) SELECT ?, CompanyID, AccountID, SumTo "
                          "FROM AAAAAAA"),
           {year});
    for (const auto& [account, column] : {std::pair{"0000100005", "ReceiveSumTo"}, std::pair{"0000200001", "PayableSumTo"},
                                          std::pair{"0000200007", "PreReceiveSumTo"}, std::pair{"0000100011", "PrePayableSumTo"}})
        db.run(QStringLiteral("INSERT INTO tv_year_balance (FiscalYear, CompanyID, AccountID, ClientID, SumTo) SELECT ?, CompanyID, ?, "
                              "ClientID, %1 FROM AAAAABW WHERE ROUND(%1, 6) <> 0")
                   .arg(QLatin1String(column)),
               {year, QLatin1String(account)});
    // One mark for the closed year in place of its months: posting stays refused up to its end,
    // and the new year counts its months from 1.
    db.run(QStringLiteral("DELETE FROM AAAAADF WHERE Closed = 1"));
    db.run(QStringLiteral("INSERT INTO AAAAADF (FiscalYear, Period, StartDate, EndDate, Closed, MonthName) VALUES (?, 0, ?, ?, 2, ?)"),
           {year, marks.value(0).value(0).toString(), yearEnd, year + QStringLiteral("年")});
    setSetting(db, QStringLiteral("PERIOD"), QStringLiteral("1"));
    advanceFiscalYear(db, closedYear, QDate::fromString(yearEnd, Qt::ISODate).addDays(1).toString(Qt::ISODate));
    return 0;
}

} // namespace tarvo::engine
