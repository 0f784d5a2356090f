/*
 * Makes the books' current figures the opening figures of a new year and has the old bills
 * cleared. yearEndClose drives it: it reads the closing date and the closed year first, then
 * carries the figures over, then hands the bills to systemRebuild with the new start date.
 * Finished orders and the fiscal year follow only when that rebuild returns 0. Everything is
 * written through the caller's Db, and nothing here rolls back.
 */
#include "YearEnd.h"
#include "LedgerStatements.h"
#include "OffBookOpening.h"
#include "Rebuild.h"
#include <QDate>
#include <QSet>
#include <QStringList>

namespace tarvo::engine {
namespace {

// Replaces the rows of `to` with those of `from`, column for column where both have the column.
void copyTable(Db& db, const QString& from, const QString& to, const QString& where = QString())
{
    // Names are compared in lower case, so columns spelt differently in the two tables still
    // match.
    QSet<QString> target;
    for (const QVariantList& r : db.rows(QStringLiteral("SELECT lower(name) FROM pragma_table_info(?)"), {to}))
        target.insert(r.value(0).toString());
    QStringList cols;
    for (const QVariantList& r : db.rows(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {from}))
        if (target.contains(r.value(0).toString().toLower()))
            cols << QStringLiteral("\"%1\"").arg(r.value(0).toString());
    // The target is emptied even when no column matches; the filter in where applies to the source
    // only.
    db.run(QStringLiteral("DELETE FROM %1").arg(to));
    if (!cols.isEmpty())
        db.run(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 %4").arg(to, cols.join(QLatin1Char(',')), from, where));
}

// "2026-12-31" gives "2027-01-01"; empty text or text that is no date gives an empty string.
QString dayAfter(const QString& day)
{
    const QDate d = QDate::fromString(day.left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.addDays(1).toString(Qt::ISODate) : QString();
}

} // namespace

void carryIntoOpenings(Db& db)
{
    // The closing figures become the openings: lots holding stock (each priced at its
    // value per unit, as an opening lot is), serials, balances.
    copyTable(db, QStringLiteral("AAAAAEY"), QStringLiteral("AAAAAFB"),
              QStringLiteral("WHERE ROUND(Quantity, 6) <> 0 OR ROUND(SumTo, 6) <> 0 OR ROUND(ReferQuantity, 6) <> 0"));
    // A lot of 10 worth 30 gets price 3. Lots whose quantity rounds to zero keep the copied price,
    // which avoids dividing by zero.
    db.run(QStringLiteral("UPDATE AAAAAFB SET Price = SumTo / Quantity WHERE ROUND(Quantity, 6) <> 0"));
    copyTable(db, QStringLiteral("AAAAAEW"), QStringLiteral("AAAAAEX"));
    copyTable(db, QStringLiteral("AAAACDV"), QStringLiteral("AAAACDW"));
    copyTable(db, QStringLiteral("AAAACDT"), QStringLiteral("AAAACDU"));
    // What partners hold becomes their opening records (a customer's repair goods already stand in
    // the opening lots).
    db.run(QStringLiteral("DELETE FROM tv_partner_stock_init"));
    // Rows of one partner and ware are merged: 6 worth 60 and 4 worth 50 become 10 worth 110 at
    // price 11. A group with value but no quantity stays, at price 0.
    db.run(QStringLiteral("INSERT INTO tv_partner_stock_init (CompanyID, Code, ClientID, WareID, Quantity, ReferQuantity, SumTo, Price) "
                          "SELECT CompanyID, Code, ClientID, WareID, SUM(Quantity), SUM(ReferQuantity), SUM(SumTo), CASE WHEN "
                          "ROUND(SUM(Quantity), 6) <> 0 THEN SUM(SumTo) / SUM(Quantity) ELSE 0 END FROM tv_partner_stock GROUP BY "
                          "CompanyID, Code, ClientID, WareID HAVING ROUND(SUM(Quantity), 6) <> 0 OR ROUND(SUM(SumTo), 6) <> 0 OR "
                          "ROUND(SUM(ReferQuantity), 6) <> 0"));
    carryOffBookIntoOpening(db);
    // The opening consignment rows are in those records now.
    db.run(QStringLiteral("DELETE FROM tv_opening_consign"));
    db.run(QStringLiteral("UPDATE AAAAAAC SET SumTo00 = SumTo"));
    db.run(QStringLiteral("UPDATE AAAAAAA SET SumTo00 = SumTo"));
    db.run(QStringLiteral("UPDATE AAAAABW SET InitReceiveSumTo = ReceiveSumTo, InitPayableSumTo = PayableSumTo, "
                          "InitPreReceiveSumTo = PreReceiveSumTo, InitPrePayableSumTo = PrePayableSumTo"));
}

void clearFinishedOrders(Db& db)
{
    const QString done = QStringLiteral("BillID IN (SELECT BillID FROM AAAAABJ WHERE Draft = 0 AND OrderOver = 1)");
    // Rows go before their masters, because the condition finds them through AAAAABJ.
    for (const char* t : {"AAAAAAX", "AAAAAAY", "AAAAABO"})
        db.run(QStringLiteral("DELETE FROM %1 WHERE %2").arg(QString::fromLatin1(t), done));
    db.run(QStringLiteral("DELETE FROM AAAAABJ WHERE Draft = 0 AND OrderOver = 1"));
}

int yearEndClose(Db& db, const QString& company, bool clearDrafts)
{
    if (db.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'INIOVER'")).toString().trimmed() != QLatin1String("1"))
        return kBooksNotOpen;
    // The later of the last closed period's end and the last posted bill's date; ISO text sorts as
    // dates do. A period closed to 2026-11-30 and a bill of 2026-12-05 make the books start on
    // 2026-12-06.
    const QString yearEnd = db.scalar(QStringLiteral("SELECT MAX(d) FROM (SELECT substr(EndDate, 1, 10) AS d FROM AAAAADF WHERE Closed "
                                                     "<> 0 UNION ALL SELECT substr(Date, 1, 10) FROM AAAAABG WHERE Draft = 2)"))
                                  .toString();

    const int closedYear = fiscalYear(db);
    carryIntoOpenings(db);

    RebuildOptions o;
    o.clearDrafts = clearDrafts;
    o.keepDeliveries = true;
    o.startDate = dayAfter(yearEnd);
    // The openings are already overwritten here, so on a non-zero code the caller's transaction
    // has to undo them.
    const int code = systemRebuild(db, company, o);
    if (code == 0 && clearDrafts)
        clearFinishedOrders(db);
    if (code == 0)
        advanceFiscalYear(db, closedYear, o.startDate);
    return code;
}

} // namespace tarvo::engine
