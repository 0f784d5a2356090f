/*
 * Builds the statistics reports over ledger lines, bills and settlement records, each as one
 * packet: figures by client, staff member or delivery bill, money received, receivables, cashier
 * takings, outlays by subject or month, goods rows with what was settled, and cash on delivery. An
 * entry point checks its arguments, puts together one SQL text with its values, and passes them to
 * answer(), or for the two outlay reports to streamQueryTree. Placeholders are positional, so
 * values must be appended in the order their marks stand in the finished text. The CASE texts
 * below are shared by the reports and expect the ledger under alias N, while kPosted expects the
 * bill under alias G. Bad arguments give kBad before anything is queried for the report.
 */
#include "BusinessStats.h"
#include "FiscalCalendar.h"
#include "CompanyScope.h"
#include "MasterData.h"
#include "QueryTree.h"
#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <array>
#include <sqlite3.h>

namespace tarvo::engine {

namespace {

using bizcode::kBad;

// The bill types each figure reads (SERVER-CORE §2).
const QString kSaleSide = QStringLiteral("115,116,120,121,152,166,226,227"); // sales, their returns, exchanges
// This is kSaleSide without 116, 120 and 227. The cash-on-delivery list reads it, so those three
// types never appear there.
const QString kSalesOnly = QStringLiteral("115,121,152,166,226");            // the bills that deliver goods sold
const QString kReceipts = QStringLiteral("171,180,229");

// What each figure sums of a ledger line (alias N), signed by its account's nature.
const QString kSell = QStringLiteral("CASE WHEN N.BillType IN (%1) AND N.AccountID = '0000300001' COLLATE BINARY THEN N.SumTo ELSE 0 END")
                          .arg(kSaleSide);
// COLLATE BINARY makes the comparison byte for byte, whatever collation the column was declared
// with.
const QString kCost = QStringLiteral("CASE WHEN N.BillType IN (%1) AND N.AccountID = '0000400001' COLLATE BINARY THEN N.SumTo ELSE 0 END")
                          .arg(kSaleSide);
// The five-character prefix takes in every account under 00003, including 0000300001. Types 175
// and 183 are not in kSaleSide, so no line counts both here and in kSell.
const QString kOther = QStringLiteral(
    "CASE WHEN N.BillType IN (175, 183) AND substr(N.AccountID, 1, 5) = '00003' COLLATE BINARY THEN N.SumTo ELSE 0 END");
// No bill type is asked for: a line of any bill counts when its account is 0000400003 or lies
// under it. The cost account 0000400001 has another ten-character prefix and stays out.
const QString kExpense = QStringLiteral("CASE WHEN substr(N.AccountID, 1, 10) = '0000400003' COLLATE BINARY THEN N.SumTo ELSE 0 END");
// Money received: what a sale-side bill was paid with (its 1010 rows) and the money rows of the
// receipts; both lines are on money accounts, whose increase is the money taken in.
const QString kMoney = QStringLiteral(
                           "CASE WHEN N.Orientation = 1010 AND N.BillType IN (%1) THEN N.SumTo "
                           "WHEN N.Orientation = 1001 AND N.BillType IN (%2) THEN N.SumTo ELSE 0 END")
                           .arg(kSaleSide, kReceipts);
// The lines any of them reads: the rest would only add zeros.
const QString kFigureLines = QStringLiteral(
    "(N.AccountID COLLATE BINARY IN ('0000300001', '0000400001') OR substr(N.AccountID, 1, 10) = '0000400003' COLLATE BINARY "
    "OR substr(N.AccountID, 1, 5) = '00003' COLLATE BINARY OR N.Orientation IN (1001, 1010))");
// The condition needs the bill table under alias G. A NULL in either flag would make the
// comparison NULL and drop the bill as well.
const QString kPosted = QStringLiteral("G.Draft = 2 AND G.OldAbolish <> 'T' AND G.Abolish <> 'T'");

// Gives an invalid date for anything that is not a real day. The pattern settles the layout and
// fromString the calendar: 2023-02-30 matches the pattern but still comes back invalid, so callers
// need only test isValid().
QDate dayOf(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QString t = text.trimmed();
    return re.match(t).hasMatch() ? QDate::fromString(t, Qt::ISODate) : QDate();
}

// Three spellings mean no restriction: blank, the root id and a percent sign. They must be
// recognised before an id is checked or used as a prefix.
bool meansAll(const QString& id) { return id.trimmed().isEmpty() || id.trimmed() == kRoot || id.trimmed() == QLatin1String("%"); }

// A company that is blank, every company or a record id.
bool companyOk(const QString& company) { return meansAll(company) || isRecordId(company.trimmed()); }

// " AND <column> >= ? AND <column> < ?" (the day after the last) and the company condition; false
// for a range whose ends are no days.
bool rangeCondition(const StatRange& r, const QString& dateColumn, const QString& companyColumn, QString* sql, QVariantList& binds,
                    bool scan = false)
{
    // Both ends are parsed before sql or binds is touched, so a refusal leaves the caller's text
    // and values as they were. A first day later than the last is not refused; it simply matches
    // no line.
    const QDate first = dayOf(r.from), last = dayOf(r.to);
    if (!first.isValid() || !last.isValid() || !companyOk(r.company))
        return false;
    *sql += QStringLiteral(" AND %1 >= ? AND %1 < ?").arg(dateColumn);
    // The upper end is exclusive so that a date carrying a time on the last day still counts. For
    // a range ending 2024-01-31 the bound value is 2024-02-01, and a line stamped 2024-01-31 18:00
    // sorts below it. The two days go in ahead of whatever the company condition binds.
    binds << first.toString(Qt::ISODate) << last.addDays(1).toString(Qt::ISODate);
    *sql += scan ? companyScanCondition(companyColumn, r.company.trimmed(), binds) : companyCondition(companyColumn, r.company.trimmed(), binds);
    // scan picks the other form of the company condition; unitFareStat asks for it only for kind
    // B, whose lines are read without an index.
    return true;
}

// tv_round is not built into SQLite. answer() calls installRounding before it runs a text, so a
// text holding tv_round should go through answer().
QString round2(const QString& e) { return QStringLiteral("tv_round(%1, 2)").arg(e); }

// The commissions at rate R (per cent) of the figures X.Sell, X.xscb, X.hkSumTo.
QString commissions(const QString& rate, bool seesCost)
{
    // The unrounded figures of X are used and only the result is rounded. With rate 2, Sell 1000,
    // xscb 600 and hkSumTo 500 the three columns are 8, 20 and 10. Without the right to see cost
    // the first is a plain 0, because the cost could be worked back from it; the column itself
    // stays, so the layout is the same for everyone.
    return QStringLiteral("%1 AS ProfitSumBounty, %2 AS SaleSumBounty, %3 AS HkSumBounty")
        .arg(seesCost ? round2(QStringLiteral("%1 * (X.Sell - X.xscb) / 100.0").arg(rate)) : QStringLiteral("0"),
             round2(QStringLiteral("%1 * X.Sell / 100.0").arg(rate)), round2(QStringLiteral("%1 * X.hkSumTo / 100.0").arg(rate)));
}

// The aliases given here are the names figureColumns and commissions read from X, and the columns
// of temp.tv_fare_sums repeat them. Renaming one means changing all of these together.
QString figureSums()
{
    return QStringLiteral("SUM(%1) AS Sell, SUM(%2) AS xscb, SUM(%3) AS qtsr, SUM(%4) AS fyhj, SUM(%5) AS hkSumTo")
        .arg(kSell, kCost, kOther, kExpense, kMoney);
}

// Rounding is left to this outer select, so the sums underneath keep their full precision for the
// commissions. The cost becomes 0, not a missing column, when it may not be seen.
QString figureColumns(bool seesCost)
{
    return QStringLiteral("%1 AS Sell, %2 AS xscb, %3 AS qtsr, %4 AS fyhj, %5 AS hkSumTo")
        .arg(round2(QStringLiteral("X.Sell")), seesCost ? round2(QStringLiteral("X.xscb")) : QStringLiteral("0"),
             round2(QStringLiteral("X.qtsr")), round2(QStringLiteral("X.fyhj")), round2(QStringLiteral("X.hkSumTo")));
}

// Kind 'B' (clients, by the line's ClientID) or 'E' (staff, by its PersonID): the line column and
// the record table.
bool partyOfKind(const QString& kind, QString* column, QString* table)
{
    // The letter is compared as it stands after trimming, so a lower-case b or e is refused. On
    // false neither output is written.
    if (kind.trimmed() == QLatin1String("B")) {
        *column = QStringLiteral("ClientID");
        *table = QStringLiteral("AAAAABY");
        return true;
    }
    if (kind.trimmed() == QLatin1String("E")) {
        *column = QStringLiteral("PersonID");
        *table = QStringLiteral("AAAAADG");
        return true;
    }
    return false;
}

// Runs a finished text and stores its result in packet. rows is optional, for callers that need to
// tell an empty result from a filled one.
void answer(Db& db, const QString& sql, const QVariantList& binds, QByteArray* packet, int* rows = nullptr)
{
    installRounding(db);
    int n = 0;
    *packet = db.packet(sql, binds, &n);
    if (rows)
        *rows = n;
}

// One grouped pass over the lines of the range by party: X.K the party id, then `sums`. Every
// line carries the bill's staff member; the lines posting generates carry the partner only on
// the partner's own accounts, so a bill's business is its partner's by the bill (kind 'B' below).
QString partyLines(const QString& column, const QString& sums, const QString& where, const QString& range)
{
    // where and range must each be empty or begin with AND, since they are joined straight onto
    // the first condition. Lines with a blank party are left out. All four pieces go in through
    // one arg call, so a percent sign inside one of them is not taken for a place marker.
    return QStringLiteral("SELECT N.%1 AS K, %2 FROM AAAAAAN N WHERE N.%1 <> ''%3%4 GROUP BY N.%1 COLLATE BINARY")
        .arg(column, sums, where, range);
}

// Kind 'B': each figure line's five parts (kSell … kMoney, read by SQL as the other kinds read
// them) summed per bill, and the bills' sums per partner on the bill, into temp.tv_fare_sums (K
// and the five figures). The lines are read once in storage order: grouping them by bill in SQL
// walks the bill index with a look-up of every line. Each sum adds its values in the order SQL's
// SUM did (a bill's lines by row id, a partner's bills by id), so every figure is the same double.
void keepClientFigures(Db& db, const QString& range, const QVariantList& binds)
{
    using Five = std::array<double, 5>;
    // Holds a running total for each bill that has at least one figure line in the range; the
    // second read below uses it to tell which bills matter.
    QHash<qint64, Five> byBill;
    {
        // The text has no placeholders but those of the range, so binds must hold the range's
        // values and nothing else.
        Db::CachedStatement st = db.statement(QStringLiteral("SELECT N.BillID, %1, %2, %3, %4, %5 FROM AAAAAAN N NOT INDEXED WHERE %6%7")
                                                  .arg(kSell, kCost, kOther, kExpense, kMoney, kFigureLines, range),
                                              binds);
        int rc;
        // Any result other than a row ends the loop, an error included, which is why rc is looked
        // at again afterwards.
        while ((rc = st.step()) == SQLITE_ROW) {
            // A bill met for the first time gets five zeros, because the hash value-initialises
            // the array it inserts.
            Five& f = byBill[sqlite3_column_int64(st.get(), 0)];
            // Column 0 is the bill id, so figure i is read from column i + 1. A NULL is skipped,
            // as SQL's SUM would do.
            for (int i = 0; i < 5; ++i)
                if (sqlite3_column_type(st.get(), i + 1) != SQLITE_NULL)
                    f[size_t(i)] += sqlite3_column_double(st.get(), i + 1);
        }
        // Sums cut short by an error must not reach the temp table, where they would look like
        // complete figures.
        if (rc != SQLITE_DONE)
            throw DbError(db.lastError().toStdString());
    }
    // The bills with figures, by id, with their partner's id as bytes.
    QList<std::pair<qint64, QByteArray>> bills;
    {
        // The whole bill table is read here without a date condition. The test against byBill
        // keeps just the bills that had figure lines in the range, and a bill with a blank client
        // falls out, so its figures belong to nobody.
        Db::CachedStatement st = db.statement(QStringLiteral("SELECT G.BillID, G.ClientID FROM AAAAABG G WHERE G.ClientID <> ''"));
        int rc;
        while ((rc = st.step()) == SQLITE_ROW) {
            const qint64 id = sqlite3_column_int64(st.get(), 0);
            if (byBill.contains(id))
                bills.append({id, QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1)), sqlite3_column_bytes(st.get(), 1))});
        }
        if (rc != SQLITE_DONE)
            throw DbError(db.lastError().toStdString());
    }
    // Floating-point addition depends on its order, and rows arrive here in whatever order SQLite
    // reads them. Sorting by id fixes the order for the sums below.
    std::sort(bills.begin(), bills.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QHash<QByteArray, Five> byClient;
    for (const auto& [id, client] : bills) {
        Five& c = byClient[client];
        // value() returns a copy, which the const reference keeps alive to the end of the loop
        // body.
        const Five& f = byBill.value(id);
        for (size_t i = 0; i < 5; ++i)
            c[i] += f[i];
    }
    // The temp table belongs to this connection and outlives the call, so it is dropped and made
    // anew each time; otherwise the previous range's clients would remain. K as primary key holds
    // because byClient has one entry per client.
    db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.tv_fare_sums; CREATE TEMP TABLE tv_fare_sums (K TEXT PRIMARY KEY, Sell REAL, xscb REAL, "
                           "qtsr REAL, fyhj REAL, hkSumTo REAL) WITHOUT ROWID;"));
    // The insert can be prepared only now, because SQLite resolves the table name while preparing.
    Db::CachedStatement insert = db.statement(QStringLiteral("INSERT INTO temp.tv_fare_sums VALUES (?, ?, ?, ?, ?, ?)"));
    for (auto it = byClient.cbegin(); it != byClient.cend(); ++it) {
        sqlite3_stmt* st = insert.get();
        // SQLITE_STATIC makes SQLite use the key's bytes in place without copying them. They stay
        // valid through the step because byClient is not changed during this loop.
        sqlite3_bind_text(st, 1, it.key().constData(), int(it.key().size()), SQLITE_STATIC);
        for (int i = 0; i < 5; ++i)
            sqlite3_bind_double(st, i + 2, it.value()[size_t(i)]);
        // The result is kept before the reset, and the reset must come before the next round:
        // SQLite refuses to bind new values to a statement that has been stepped and not reset.
        const int rc = insert.step();
        sqlite3_reset(st);
        if (rc != SQLITE_DONE)
            throw DbError(db.lastError().toStdString());
    }
}

} // namespace

// Kinds B and E give one row per client or staff member, M and N one row per delivery bill;
// anything else is kBad. Staff and delivery rows also carry commissions, client rows do not.
int unitFareStat(Db& db, const StatRange& r, const QString& kind, bool seesCost, QByteArray* packet)
{
    const QString k = kind.trimmed();
    QString column, table;
    QVariantList binds;
    QString range;
    // k is already trimmed and is compared again below to choose between the two ways of summing.
    // Both ways deliver K and the same five columns, so the outer select does not depend on which
    // one ran.
    if (partyOfKind(k, &column, &table)) {
        if (!rangeCondition(r, QStringLiteral("N.Date"), QStringLiteral("N.CompanyID"), &range, binds, k == QLatin1String("B")))
            return kBad;
        const bool staff = k == QLatin1String("E");
        // One snapshot for every read (kind B reads three), the sums kept in one write of the temp table.
        const ReadTransaction reading(db);
        QString figures;
        if (staff) {
            // kFigureLines only narrows the lines read; each of the five sums still applies its
            // own condition to every line left.
            figures = partyLines(column, figureSums(), QStringLiteral(" AND ") + kFigureLines, range);
        } else {
            keepClientFigures(db, range, binds);
            // The range was used up while the temp table was filled. The select that follows has
            // no placeholders, so leftover values would not fit it.
            binds.clear();
            figures = QStringLiteral("SELECT K, Sell, xscb, qtsr, fyhj, hkSumTo FROM temp.tv_fare_sums");
        }
        // The inner join drops a party id that has no record in the table. SaleBounty comes from
        // the staff record, so the commission columns are added for staff alone.
        const QString sql = QStringLiteral("SELECT T.IndexID, T.SelfID, %1%2 FROM (%3) X JOIN %4 T ON T.SelfID = X.K ORDER BY T.SelfID")
                                .arg(figureColumns(seesCost),
                                     staff ? QStringLiteral(", ") + commissions(QStringLiteral("T.SaleBounty"), seesCost) : QString(), figures,
                                     table);
        answer(db, sql, binds, packet);
        return 0;
    }
    if (k != QLatin1String("M") && k != QLatin1String("N"))
        return kBad;
    // The delivery bills: every posted sale-side bill that names its delivery persons.
    if (!rangeCondition(r, QStringLiteral("G.Date"), QStringLiteral("G.CompanyID"), &range, binds))
        return kBad;
    // M and N read the same bills with the same figures. N adds the fields that identify the bill.
    const QString billFields = k == QLatin1String("N") ? QStringLiteral(", X.BillID, X.BillType, substr(X.Date, 1, 10) AS Date, X.Number")
                                                       : QString();
    // Grouping by bill turns its ledger lines into one row, and a bill without ledger lines does
    // not appear. The staff record is joined loosely: a bill whose PersonID has no record stays in
    // the list with rate 0, so its commissions are 0.
    const QString sql = QStringLiteral(
                            "SELECT X.MemoOne, %1, %2%3 FROM (SELECT G.BillID, G.BillType, G.Date, G.Number, G.MemoOne, G.PersonID, %4 "
                            "FROM AAAAABG G JOIN AAAAAAN N ON N.BillID = G.BillID WHERE %5 AND G.BillType IN (%6) AND "
                            "trim(G.MemoOne) <> ''%7 GROUP BY G.BillID) X LEFT JOIN AAAAADG E ON E.SelfID = X.PersonID "
                            "ORDER BY X.Date, X.BillID")
                            .arg(figureColumns(seesCost), commissions(QStringLiteral("COALESCE(E.SaleBounty, 0)"), seesCost), billFields,
                                 figureSums(), kPosted, kSaleSide, range);
    answer(db, sql, binds, packet);
    return 0;
}

// Kind B groups by the client written on the ledger line itself, whereas unitFareStat takes the
// client from the bill, so the two reports can credit the same money differently.
int receiveStat(Db& db, const StatRange& r, const QString& kind, QByteArray* packet)
{
    QString column, table, range;
    QVariantList binds;
    // The kind is checked first because the column and table it yields are needed for the text.
    // The range then supplies the only values bound.
    if (!partyOfKind(kind, &column, &table) || !rangeCondition(r, QStringLiteral("N.Date"), QStringLiteral("N.CompanyID"), &range, binds))
        return kBad;
    // The threshold drops parties whose amounts cancel out; adding doubles can leave a tiny
    // remainder where the true sum is zero.
    const QString sql = QStringLiteral("SELECT T.IndexID, T.SelfID, tv_round(X.S, 2) AS SumTo FROM (%1) X JOIN %2 T ON T.SelfID = X.K "
                                       "WHERE abs(X.S) > 0.000001 ORDER BY T.SelfID")
                            .arg(partyLines(column, QStringLiteral("SUM(%1) AS S").arg(kMoney), QStringLiteral(" AND N.Orientation IN (1001, 1010)"),
                                            range),
                                 table);
    answer(db, sql, binds, packet);
    return 0;
}

namespace {

// The clients of one staff member's lines with one figure (`sum` over N) as `name`.
int staffClients(Db& db, const StatRange& r, const QString& staff, const QString& sum, const QString& lines, const QString& columns,
                 QByteArray* packet, int* rows)
{
    QString range;
    // The staff id is bound first because its placeholder stands ahead of the range's in the inner
    // select.
    QVariantList binds{staff.trimmed()};
    if (!isRecordId(staff.trimmed()) || !rangeCondition(r, QStringLiteral("N.Date"), QStringLiteral("N.CompanyID"), &range, binds))
        return kBad;
    // lines narrows the rows that are read, while sum decides what each of them adds. columns is
    // placed after the three client fields and may use both T and X.
    const QString sql = QStringLiteral(
                            "SELECT T.SelfID, T.CodeName, T.LongName, %1 FROM (SELECT N.ClientID AS K, SUM(%2) AS S FROM AAAAAAN N "
                            "WHERE N.PersonID = ? AND N.ClientID <> '' AND %3%4 GROUP BY N.ClientID COLLATE BINARY) X "
                            "JOIN AAAAABY T ON T.SelfID = X.K WHERE abs(X.S) > 0.000001 ORDER BY T.SelfID")
                            .arg(columns, sum, lines, range);
    answer(db, sql, binds, packet, rows);
    return 0;
}

// The account is matched whole, so a line on a sub-account of 0000100005 adds nothing.
const QString kReceivable = QStringLiteral("CASE WHEN N.AccountID = '0000100005' COLLATE BINARY THEN N.SumTo ELSE 0 END");

} // namespace

// An empty list is a normal answer here and returns 0, unlike staffReceivableDetail.
int staffCollectionDetail(Db& db, const StatRange& r, const QString& staff, QByteArray* packet)
{
    int rows = 0;
    return staffClients(db, r, staff, kMoney, QStringLiteral("N.Orientation IN (1001, 1010)"), QStringLiteral("tv_round(X.S, 2) AS s"),
                        packet, &rows);
}

// Sums the signed receivable lines per staff member, so amounts owed and amounts settled offset
// each other. Lines of 500 and -500 in the range sum to 0, and that person is not listed.
int staffReceivableStat(Db& db, const StatRange& r, QByteArray* packet)
{
    QString range;
    QVariantList binds;
    if (!rangeCondition(r, QStringLiteral("N.Date"), QStringLiteral("N.CompanyID"), &range, binds))
        return kBad;
    const QString sql = QStringLiteral("SELECT T.IndexID, T.SelfID, tv_round(X.S, 2) AS SumTo FROM (%1) X JOIN AAAAADG T ON "
                                       "T.SelfID = X.K WHERE abs(X.S) > 0.000001 ORDER BY T.SelfID")
                            .arg(partyLines(QStringLiteral("PersonID"), QStringLiteral("SUM(%1) AS S").arg(kReceivable),
                                            QStringLiteral(" AND N.AccountID = '0000100005' COLLATE BINARY"), range));
    answer(db, sql, binds, packet);
    return 0;
}

// Returns kBad also when no client has a balance left. By then packet already holds the empty
// result, so the return code is what tells the two cases apart.
int staffReceivableDetail(Db& db, const StatRange& r, const QString& staff, QByteArray* packet)
{
    int rows = 0;
    const int code = staffClients(db, r, staff, kReceivable, QStringLiteral("N.AccountID = '0000100005' COLLATE BINARY"),
                                  QStringLiteral("T.Address, tv_round(X.S, 2) AS SumTo"), packet, &rows);
    return code < 0 || rows == 0 ? kBad : 0;
}

namespace {

// The money rows the cashier figures read, as X(BillID, Maker, AccountID, Orientation, V) with the
// bill's master beside them for the detail: M the master, Z its money rows.
struct CashierSource
{
    QString table;   // the bills' table (alias M)
    QString where;   // their condition, binds appended
    QString rows;    // the money rows of bill M.BillID (alias Z): table and condition
    QString value;   // the row's amount as money taken in
};

// Turns the filter into the pieces both cashier reports build their text from. Values are appended
// in the order of where: first the cashier, when one is named, then the range. After false the
// pieces may be half filled and must not be used.
bool cashierSource(const CashierFilter& f, CashierSource* s, QVariantList& binds)
{
    const QString mode = f.mode.trimmed().toUpper();
    QString range;
    if (mode == QLatin1String("R")) {
        // Saved records are 3; merged ones 2 here, -100 on the wire; the copies of sales posted at
        // the till (-100) were settled by that sale.
        QString drafts;
        // 0 stands for no choice and takes all three draft states. An unknown value is refused and
        // not read as everything.
        switch (f.settled) {
        case 0: drafts = QStringLiteral("3, 2, -100"); break;
        case kCashierSaved: drafts = QStringLiteral("3"); break;
        case kCashierMerged: drafts = QStringLiteral("2, -100"); break;
        default: return false;
        }
        s->table = QStringLiteral("AAAAABK");
        s->where = QStringLiteral("M.BillType IN (117, 118) AND M.Draft IN (%1)").arg(drafts);
        s->rows = QStringLiteral("AAAAAAZ");
        // Type 118 counts against the takings: a 117 of 300 and a 118 of 100 for the same cashier
        // come to 200.
        s->value = QStringLiteral("(CASE WHEN M.BillType = 118 THEN -Z.SumTo ELSE Z.SumTo END)");
    } else if (mode == QLatin1String("S") || mode == QLatin1String("X")) {
        // Car repair bills are not posted yet: the layout stands, with no rows.
        s->table = QStringLiteral("AAAAABG");
        // The same posted test as kPosted, written out because the bill has alias M here.
        s->where = QStringLiteral("M.Draft = 2 AND M.OldAbolish <> 'T' AND M.Abolish <> 'T' AND M.BillType IN (%1)")
                         .arg(mode == QLatin1String("S") ? kSaleSide : QStringLiteral("0"));
        s->rows = QStringLiteral("AAAAAAN");
        s->value = QStringLiteral("Z.SumTo");
    } else {
        return false;
    }
    const QString cashier = f.cashier.trimmed();
    if (!cashier.isEmpty()) {
        // The cashier must be a record id and is matched exactly; a class of staff does not cover
        // its members here.
        if (!isRecordId(cashier))
            return false;
        s->where += QStringLiteral(" AND M.AuditingMan = ?");
        binds << cashier;
    }
    if (!rangeCondition(f.range, QStringLiteral("M.Date"), QStringLiteral("M.CompanyID"), &range, binds))
        return false;
    s->where += range;
    return true;
}

// A unique field name for each receiving account.
QStringList uniqueNames(const QList<QVariantList>& accounts)
{
    // The names become column aliases, so two equal ones would be ambiguous to the reader of the
    // packet. If two accounts are both called Cash, the first keeps the name and the second
    // becomes Cash followed by its id in brackets. A blank name becomes just the bracketed id, and
    // 次数 is kept free for the count column.
    QStringList names;
    for (const QVariantList& a : accounts) {
        QString n = a.value(1).toString().trimmed();
        if (n.isEmpty() || names.contains(n) || n == QLatin1String("次数"))
            n += QLatin1Char('(') + a.value(0).toString().trimmed() + QLatin1Char(')');
        names << n;
    }
    return names;
}

// A column alias cannot be bound as a value, so the account name goes into the text itself.
// Doubling an inner quotation mark is SQL's way of keeping it part of the name.
QString quoted(QString name) { return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); }

} // namespace

// Gives one row per cashier with one column per receiving account, so the layout of the packet
// follows the chart of accounts.
int cashierReceiptStat(Db& db, const CashierFilter& f, QByteArray* packet)
{
    CashierSource s;
    QVariantList sourceBinds;
    if (!cashierSource(f, &s, sourceBinds))
        return kBad;
    // The receiving accounts: the leaves of cash and bank.
    const auto accounts = db.rows(QStringLiteral(
        "SELECT SelfID, LongName FROM AAAAAAC WHERE NodeSum = 0 AND Deleted = 0 AND (SelfID = '0000100003' OR "
        "substr(SelfID, 1, 10) IN ('0000100003', '0000100004')) ORDER BY SelfID"));
    // names runs parallel to accounts; the loop below uses one index for both.
    const QStringList names = uniqueNames(accounts);
    QStringList columns;
    // The account ids get a list of their own because their marks stand in the select list, ahead
    // of those in the inner WHERE. The source's values are added after the loop.
    QVariantList binds;
    for (int i = 0; i < accounts.size(); ++i) {
        columns << QStringLiteral("tv_round(SUM(CASE WHEN X.AccountID = ? THEN X.V ELSE 0 END), 2) AS %1").arg(quoted(names[i]));
        binds << accounts[i].value(0).toString();
    }
    // A bill paid partly in cash and partly by bank yields two money rows, so the bills are
    // counted as distinct ids; such a bill counts once.
    columns << QStringLiteral("COUNT(DISTINCT X.BillID) AS %1").arg(quoted(QStringLiteral("次数")));
    binds += sourceBinds;
    // A cashier without a staff record is kept and shown by id. The join to the money rows leaves
    // out bills that have no 1010 row.
    const QString sql = QStringLiteral(
                            "SELECT COALESCE(D.CodeName, X.Maker) AS CodeName, COALESCE(D.LongName, '') AS LongName, X.Maker AS SelfID, %1 "
                            "FROM (SELECT M.BillID, M.AuditingMan AS Maker, Z.AccountID, %2 AS V FROM %3 M JOIN %4 Z ON Z.BillID = "
                            "M.BillID AND Z.Orientation = 1010 WHERE %5) X "
                            "LEFT JOIN AAAAADG D ON D.SelfID = X.Maker GROUP BY X.Maker ORDER BY CodeName, X.Maker")
                            .arg(columns.join(QStringLiteral(", ")), s.value, s.table, s.rows, s.where);
    answer(db, sql, binds, packet);
    return 0;
}

// Lists the bills behind the cashier totals, one row each. The money rows are summed in subqueries
// and not joined, so a bill with several of them is not repeated and one with none still appears.
int cashierReceiptDetail(Db& db, const CashierFilter& f, QByteArray* packet)
{
    CashierSource s;
    QVariantList binds;
    if (!cashierSource(f, &s, binds))
        return kBad;
    // Builds the sum of one bill's money rows that meet cond. The COALESCE is needed because SUM
    // over no rows is NULL. s.value may refer to M, which the subquery sees from the outer select.
    auto sumOf = [&](const QString& cond) {
        return QStringLiteral("tv_round(COALESCE((SELECT SUM(CASE WHEN %1 THEN %2 ELSE 0 END) FROM %3 Z WHERE Z.BillID = M.BillID), 0), 2)")
            .arg(cond, s.value, s.rows);
    };
    // Note how the people are mapped: the field ShroffMan is the name for M.AuditingMan, and the
    // field AuditingMan is the name for M.PersonID. No placeholder stands before the final WHERE,
    // so binds can be passed on as cashierSource left it.
    const QString sql =
        QStringLiteral(
            "SELECT M.BillID, M.BillType, COALESCE((SELECT MIN(Q.LongName) FROM AAAAABQ Q WHERE Q.BillType = M.BillType), '') AS "
            "BillTypeName, substr(M.Date, 1, 10) AS Date, M.DateTimes, M.Number, tv_round(M.SumTo, 2) AS BillTotal, %1 AS SumTo, "
            "%2 AS CashSumTo, %3 AS DepositSumTo, %4 AS PreferSumTo, tv_round(M.VipCardSumTo, 2) AS BankCarSumTo, "
            "CASE WHEN M.VipCardID > 0 THEN CAST(M.VipCardID AS TEXT) ELSE '' END AS CardNo, "
            "COALESCE((SELECT C.LongName FROM AAAAABY C WHERE C.SelfID = M.ClientID), '') AS ClientName, "
            "COALESCE((SELECT E.LongName FROM AAAAADG E WHERE E.SelfID = M.AuditingMan), '') AS ShroffMan, "
            "COALESCE((SELECT E.LongName FROM AAAAADG E WHERE E.SelfID = M.PersonID), '') AS AuditingMan, "
            "COALESCE((SELECT K.LongName FROM AAAAAEO K WHERE K.SelfID = M.StockID), '') AS Stock, M.Summary, "
            "CASE WHEN M.Draft = 2 AND M.BillType IN (117, 118) THEN -100 ELSE M.Draft END AS Draft FROM %5 M WHERE %6 "
            "ORDER BY M.Date, M.BillID")
            .arg(sumOf(QStringLiteral("Z.Orientation = 1010")),
                 sumOf(QStringLiteral("Z.Orientation = 1010 AND substr(Z.AccountID, 1, 10) = '0000100003'")),
                 sumOf(QStringLiteral("Z.Orientation = 1010 AND substr(Z.AccountID, 1, 10) = '0000100004'")),
                 sumOf(QStringLiteral("Z.Orientation = 1011")), s.table, s.where);
    answer(db, sql, binds, packet);
    return 0;
}

namespace {

// Ids grow by five characters per level, so comparing the first five takes in the root and
// everything below it.
const QString kOutlayRoot = QStringLiteral("00004");

// A subject at or under the outlay root.
bool underOutlay(const QString& id) { return id.size() >= 5 && id.left(5) == kOutlayRoot && isRecordId(id); }

// A list of IndexIDs: digits separated by commas, each bound.
bool indexList(const QString& text, QStringList* marks, QVariantList& binds)
{
    // Empty text is accepted and adds no marks, which the caller reads as no filter. 12,7 gives
    // two marks and binds 12 and 7; 12, with nothing after the comma is refused before anything is
    // added.
    static const QRegularExpression re(QStringLiteral("^\\d+(,\\d+)*$"));
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    if (!re.match(t).hasMatch())
        return false;
    for (const QString& p : t.split(QLatin1Char(','))) {
        *marks << QStringLiteral("?");
        binds << p.toLongLong();
    }
    return true;
}

} // namespace

// Sums outlay lines by staff member (EMP) or by subject (FEE) and lets the query tree lay them
// out. The meaning of the arguments depends on the mode: for EMP node is a staff node and first
// and second are the days of the range; for FEE node is a subject and first is a list of staff
// IndexIDs.
int staffExpense(Db& db, const QString& company, const QString& mode, const QString& node, const QString& first,
                 const QString& second, const QString& subject, const QString& view, QByteArray* packet)
{
    const QString m = mode.trimmed().toUpper(), v = view.trimmed().toUpper(), sub = subject.trimmed();
    if ((m != QLatin1String("EMP") && m != QLatin1String("FEE")) || (v != QLatin1String("TREE") && v != QLatin1String("FLAT"))
        || !companyOk(company) || (!sub.isEmpty() && !underOutlay(sub)))
        return kBad;
    const QString under = sub.isEmpty() ? kOutlayRoot : sub;
    // The prefix length is bound along with the prefix, so any level works: 5 with 00004 for all
    // outlays, 10 with 0000400003 for one subject and what lies under it.
    QVariantList binds{under.size(), under};
    QString lines = QStringLiteral("FROM AAAAAAN N WHERE substr(N.AccountID, 1, ?) = ?");
    QueryTreeSpec spec;
    spec.rows = v == QLatin1String("TREE") ? TreeRows::Children : TreeRows::AllLeaves;
    // The text for the tree is not rounded in SQL; the decimals are handed over here, one entry
    // per figure column.
    spec.figureColumns = {QStringLiteral("FYSumTo")};
    spec.figureDecimals = {2};
    if (m == QLatin1String("EMP")) {
        const QDate from = dayOf(first), to = dayOf(second);
        // A blank node means the top of the tree being shown: the root id for staff, 00004 for
        // subjects.
        const QString n = node.trimmed().isEmpty() ? kRoot : node.trimmed();
        if (!from.isValid() || !to.isValid() || !isRecordId(n))
            return kBad;
        lines += QStringLiteral(" AND N.Date >= ? AND N.Date < ?");
        binds << from.toString(Qt::ISODate) << to.addDays(1).toString(Qt::ISODate);
        spec.table = QStringLiteral("AAAAADG");
        spec.node = n;
        // Only the opening of the select differs between the modes. The shared FROM and WHERE text
        // is appended after the branches, once all conditions are in it.
        spec.leafFigures.text = QStringLiteral("SELECT N.PersonID AS SelfID, SUM(N.SumTo) AS FYSumTo ");
        spec.columns = QStringLiteral("COALESCE((SELECT B.LongName FROM AAAAABS B WHERE B.SelfID = T.BranchID), '') AS BranchName");
    } else {
        const QString n = node.trimmed().isEmpty() ? kOutlayRoot : node.trimmed();
        QStringList marks;
        // The list's values are collected apart and join binds together with the condition that
        // holds their marks.
        QVariantList staff;
        if (!underOutlay(n) || !indexList(first, &marks, staff))
            return kBad;
        // A chosen class covers the staff members under it.
        if (!marks.isEmpty()) {
            // The prefix join finds the chosen record itself and everyone below it. IN keeps a
            // line from being counted twice when a class and one of its members are both chosen.
            lines += QStringLiteral(" AND N.PersonID IN (SELECT S.SelfID FROM AAAAADG S JOIN AAAAADG P ON substr(S.SelfID, 1, "
                                    "length(P.SelfID)) = P.SelfID WHERE P.IndexID IN (%1))")
                         .arg(marks.join(QLatin1Char(',')));
            binds += staff;
        }
        spec.table = QStringLiteral("AAAAAAC");
        spec.node = n;
        spec.leafFigures.text = QStringLiteral("SELECT N.AccountID AS SelfID, SUM(N.SumTo) AS FYSumTo ");
        spec.columns = QStringLiteral("'' AS BranchName");
    }
    // The company comes last in the text, so its values must be appended after those of both
    // branches.
    lines += companyCondition(QStringLiteral("N.CompanyID"), company.trimmed(), binds);
    // The arg call applies to this last literal alone, so lines is added untouched. Lines with a
    // blank party are dropped, and GROUP BY 1 groups by the first selected column, the SelfID.
    spec.leafFigures.text += lines + QStringLiteral(" AND N.%1 <> '' GROUP BY 1").arg(m == QLatin1String("EMP") ? QStringLiteral("PersonID") : QStringLiteral("AccountID"));
    spec.leafFigures.binds = binds;
    spec.outerColumns = QStringLiteral("R.CodeName, R.LongName, R.BranchName, R.FYSumTo, R.SelfID, R.ParentID, R.NodeIndex, R.NodeSum, "
                                       "R.IndexID");
    auto stream = streamQueryTree(db, spec);
    stream->stepTo(-1);
    *packet = stream->packet(0, stream->rows());
    return 0;
}

// Gives the subtree of outlay subjects with twelve amounts, one per fiscal period, for a single
// year.
int yearExpense(Db& db, const QString& company, const QString& mode, int year, QByteArray* packet)
{
    if (mode.trimmed().toUpper() != QLatin1String("YEAR") || year < 1900 || year > 9999 || !companyOk(company))
        return kBad;
    // The months are the fiscal year's periods, as posting and the statements count them.
    QList<QPair<QString, QString>> months;
    // A period ends on its last day inclusive; the end is moved one day on so that the months can
    // be compared as half-open ranges, like the other reports.
    for (const PeriodRange& p : yearPeriods(db, year))
        months << qMakePair(p.first, QDate::fromString(p.second, Qt::ISODate).addDays(1).toString(Qt::ISODate));
    QStringList sums, names;
    QVariantList binds;
    // The loop takes the first twelve periods, so yearPeriods has to return at least that many.
    // Each round binds two days, 24 values in all, ahead of everything in the WHERE.
    for (int mth = 1; mth <= 12; ++mth) {
        // The number is padded to two digits: month 3 gives SumTo03.
        const QString name = QStringLiteral("SumTo%1").arg(mth, 2, 10, QLatin1Char('0'));
        sums << QStringLiteral("SUM(CASE WHEN N.Date >= ? AND N.Date < ? THEN N.SumTo ELSE 0 END) AS %1").arg(name);
        binds << months[mth - 1].first << months[mth - 1].second;
        names << name;
    }
    QString sql = QStringLiteral("SELECT N.AccountID AS SelfID, %1 FROM AAAAAAN N WHERE substr(N.AccountID, 1, 5) = '00004' COLLATE BINARY "
                                 "AND N.Date >= ? AND N.Date < ?")
                      .arg(sums.join(QStringLiteral(", ")));
    // Finds the outer limits of the whole year so that lines of other years are not read. All
    // periods are compared, so their order does not matter, and ISO dates compare correctly as
    // text.
    QString lo = months.first().first, hi = months.first().second;
    for (const auto& mm : months) {
        lo = qMin(lo, mm.first);
        hi = qMax(hi, mm.second);
    }
    // These two follow the 24 month values because their marks stand in the WHERE, after the
    // select list.
    binds << lo << hi;
    sql += companyCondition(QStringLiteral("N.CompanyID"), company.trimmed(), binds);
    sql += QStringLiteral(" GROUP BY N.AccountID");
    QueryTreeSpec spec;
    spec.table = QStringLiteral("AAAAAAC");
    spec.node = kOutlayRoot;
    spec.rows = TreeRows::Subtree;
    spec.leafFigures = SqlText{sql, binds};
    spec.figureColumns = names;
    // One entry for each name in figureColumns; the two lists must stay the same length.
    for (int i = 0; i < 12; ++i)
        spec.figureDecimals << 2;
    // The separator carries the alias: joining SumTo01 and SumTo02 this way, after the leading R.,
    // gives R.SumTo01, R.SumTo02.
    spec.outerColumns = QStringLiteral("R.CodeName, R.LongName, R.NodeIndex, R.NodeSum, R.SelfID, ") + QStringLiteral("R.") + names.join(QStringLiteral(", R."));
    auto stream = streamQueryTree(db, spec);
    stream->stepTo(-1);
    *packet = stream->packet(0, stream->rows());
    return 0;
}

// Lists goods rows with the settled and the open part of each. Mode 0 shows rows with something
// settled, mode 1 rows with something still open, mode 2 all of them.
int wareSettlementRows(Db& db, const StatRange& r, const QString& kind, int mode, bool seesCost, QByteArray* packet)
{
    const QString k = kind.trimmed();
    if (mode < 0 || mode > 2)
        return kBad;
    // The goods rows of the settlement list's bills: the sale side's in AAAAABB, the purchase
    // side's in AAAAAAP. σ signs a line for its side: a sale (goods out) and a purchase (goods in)
    // count positive, their returns negative.
    struct Side
    {
        // sign is an SQL text worked out for every row, while sigma is fixed for the side and only
        // turns the settled amount.
        QString table, types, sign;
        int sigma;
    };
    QList<Side> sides;
    // Goods sold leave with a negative quantity, so a row of -10 is shown as 10 and a return of 3
    // as -3.
    const Side sell{QStringLiteral("AAAAABB"), QStringLiteral("115,116,121,152,166,226,227"),
                    QStringLiteral("(CASE WHEN R.Quantity < 0 THEN 1 ELSE -1 END)"), 1};
    // The reverse of the sale side: goods bought come in with a positive quantity and count as
    // positive.
    const Side buy{QStringLiteral("AAAAAAP"), QStringLiteral("112,113,122,156,163,224,225"),
                   QStringLiteral("(CASE WHEN R.Quantity > 0 THEN 1 ELSE -1 END)"), -1};
    if (k == QLatin1String("Sell"))
        sides << sell;
    else if (k == QLatin1String("Buy"))
        sides << buy;
    else if (k == QLatin1String("%"))
        sides << buy << sell;
    else
        return kBad;
    QStringList parts;
    QVariantList binds;
    // Each side appends its own copy of the range values, in the order in which the parts are
    // later joined by UNION ALL.
    for (const Side& s : sides) {
        QString range;
        if (!rangeCondition(r, QStringLiteral("G.Date"), QStringLiteral("G.CompanyID"), &range, binds))
            return kBad;
        // What the posted, unreversed money bills settled of the line by ware.
        const QString settled = QStringLiteral("(SELECT COALESCE(SUM(S.%1), 0) FROM tv_settle S JOIN AAAAABG M ON M.BillID = S.BillID "
                                               "WHERE S.SettleBillID = R.BillID AND S.SettleDetailID = R.BillDetailID AND S.Mode = 1 AND "
                                               "M.Draft = 2 AND M.OldAbolish <> 'T')");
        // Picks one field of the latest settling bill, the higher id winning on the same day.
        // Number and date are fetched separately but with the same order, so both describe the
        // same bill.
        const QString latest = QStringLiteral("(SELECT M.%1 FROM tv_settle S JOIN AAAAABG M ON M.BillID = S.BillID WHERE "
                                              "S.SettleBillID = R.BillID AND S.SettleDetailID = R.BillDetailID AND S.Mode = 1 AND "
                                              "M.Draft = 2 AND M.OldAbolish <> 'T' ORDER BY M.Date DESC, M.BillID DESC LIMIT 1)");
        // Effect is turned by -sigma, so a sale settled with an effect of -40 shows 40. Ten pieces
        // are filled in at once, and %10 is read as the tenth, not as the first followed by a
        // zero.
        parts << QStringLiteral(
                     "SELECT G.BillID, G.BillType, G.Number, substr(G.Date, 1, 10) AS Date, G.ClientID, G.PersonID, R.WareID, "
                     "%1 * abs(R.Quantity) AS Q, abs(R.TaxPrice) AS Price, %1 * abs(R.TaxSumTo) AS A, %1 * abs(R.CostSumTo) AS C, "
                     "%2 AS JQ, %3 * %4 AS JA, COALESCE(%5, '') AS JSNumber, COALESCE(substr(%6, 1, 10), '') AS JSDate "
                     "FROM %7 R JOIN AAAAABG G ON G.BillID = R.BillID WHERE %8 AND G.BillType IN (%9)%10")
                     .arg(s.sign, settled.arg(QStringLiteral("Quantity")), QString::number(-s.sigma), settled.arg(QStringLiteral("Effect")),
                          latest.arg(QStringLiteral("Number")), latest.arg(QStringLiteral("Date")), s.table, kPosted, s.types, range);
    }
    // The tolerances keep remainders of floating-point sums from counting as settled or open. Mode
    // 2 leaves the filter empty.
    QString filter;
    if (mode == 0)
        filter = QStringLiteral(" WHERE abs(Y.JQ) > 0.0000001 OR abs(Y.JA) > 0.001");
    else if (mode == 1)
        filter = QStringLiteral(" WHERE abs(Y.Q - Y.JQ) > 0.0000001 OR abs(Y.A - Y.JA) > 0.001");
    // The settled part of the quantity splits cost and gain. For 10 sold at 100 with a cost of 70
    // and 4 settled, the share is 0.4: settled cost 28 and gain 12, open cost 42 and gain 18. A
    // row with quantity 0 gets share 0, so all of it falls on the open side.
    const QString share = QStringLiteral("(CASE WHEN Y.Q = 0 THEN 0 ELSE Y.JQ / Y.Q END)");
    const QString cost1 = seesCost ? QStringLiteral("tv_round(Y.C * %1, 2)").arg(share) : QStringLiteral("0");
    const QString gain1 = seesCost ? QStringLiteral("tv_round((Y.A - Y.C) * %1, 2)").arg(share) : QStringLiteral("0");
    // The open cost and gain are the rounded total less the rounded settled part. The two columns
    // therefore add up to the row's total, which rounding each on its own could miss by a cent.
    const QString sql =
        QStringLiteral(
            "SELECT Y.Number, Y.Date, Y.JSNumber, Y.JSDate, COALESCE(C.LongName, '') AS ClientName, COALESCE(E.LongName, '') AS "
            "PersonName, COALESCE(W.CodeName, '') AS WareCode, COALESCE(W.LongName, '') AS WareName, Y.Q AS VchQuantity, "
            "Y.Price AS VchPrice, tv_round(Y.A, 2) AS VchSumTo, Y.Q - Y.JQ AS NotQuantity, tv_round(Y.A - Y.JA, 2) AS NotSumTo, "
            "Y.JQ AS JieQuantity, tv_round(Y.JA, 2) AS JieSumTo, %1 AS CostSumTo1, %2 AS GainSumTo1, %3 AS CostSumTo2, %4 AS GainSumTo2, "
            "Y.BillID, Y.BillType, Y.WareID, Y.WareID AS SelfID FROM (%5) Y LEFT JOIN AAAAABY C ON C.SelfID = Y.ClientID "
            "LEFT JOIN AAAAADG E ON E.SelfID = Y.PersonID LEFT JOIN AAAAAFT W ON W.SelfID = Y.WareID%6 ORDER BY Y.Date, Y.BillID, Y.WareID")
            .arg(cost1, gain1, seesCost ? QStringLiteral("tv_round(Y.C, 2) - %1").arg(cost1) : QStringLiteral("0"),
                 seesCost ? QStringLiteral("tv_round(Y.A - Y.C, 2) - %1").arg(gain1) : QStringLiteral("0"),
                 parts.join(QStringLiteral(" UNION ALL ")), filter);
    answer(db, sql, binds, packet);
    return 0;
}

// Lists posted sales that name a carrier, with what is to be collected and what has come in. A
// bill of 500 with receipts whose effect is -200 shows 200 collected and 300 open.
int cashOnDelivery(Db& db, const StatRange& r, const QString& client, const QString& carrier, QByteArray* packet)
{
    QString range;
    QVariantList binds;
    if (!rangeCondition(r, QStringLiteral("G.Date"), QStringLiteral("G.CompanyID"), &range, binds))
        return kBad;
    // Both ids are checked before any condition is added. Blank, the root id or a percent sign is
    // accepted as no restriction.
    for (const QString& id : {client.trimmed(), carrier.trimmed()})
        if (!meansAll(id) && !isRecordId(id))
            return kBad;
    // where starts as the range, whose values are already in binds; each further condition adds
    // its text and its values together, which keeps the two in step.
    QString where = range;
    // A class chosen covers the partners under it.
    auto under = [&](const QString& column, const QString& id) {
        if (meansAll(id))
            return;
        where += QStringLiteral(" AND substr(%1, 1, ?) = ?").arg(column);
        // The length is bound before the id, as substr takes it first. The prefix matches the
        // chosen partner as well as those below it.
        binds << id.trimmed().size() << id.trimmed();
    };
    under(QStringLiteral("G.ClientID"), client);
    under(QStringLiteral("G.FreightID"), carrier);
    // The table name comes from listTableOf and is put into the text, since a table cannot be
    // bound. It is joined loosely, so a bill whose carrier has no record there still appears with
    // blank names.
    const QString carriers = listTableOf(QLatin1Char('F'));
    // To collect: the bill's own effect on the client's receivable (its total less what was paid
    // with it and the discount); collected: what posted, unreversed receipts settled of it.
    const QString sql =
        QStringLiteral(
            "SELECT Y.BillID, Y.BillType AS BILLTYPE, COALESCE(C.CodeName, '') AS ClientCode, COALESCE(C.LongName, '') AS ClientName, "
            "COALESCE(F.CodeName, '') AS FreightCode, COALESCE(F.LongName, '') AS FreightName, Y.Date AS FreightDate, Y.Number AS "
            "BillNumber, tv_round(Y.E, 2) AS ReplaceSumTo, 0 AS Carriage, tv_round(Y.E, 2) AS SumTo, tv_round(Y.Got, 2) AS Gathering, "
            "tv_round(Y.E, 2) - tv_round(Y.Got, 2) AS NotGathering, Y.ClientID AS SelfID FROM (SELECT G.BillID, G.BillType, G.ClientID, "
            "G.FreightID, substr(G.Date, 1, 10) AS Date, G.Number, "
            "(SELECT COALESCE(SUM(N.SumTo), 0) FROM AAAAAAN N WHERE N.BillID = G.BillID AND N.AccountID = '0000100005' AND "
            "N.ClientID = G.ClientID) AS E, "
            "-(SELECT COALESCE(SUM(S.Effect), 0) FROM tv_settle S JOIN AAAAABG M ON M.BillID = S.BillID WHERE S.SettleBillID = G.BillID "
            "AND M.Draft = 2 AND M.OldAbolish <> 'T') AS Got FROM AAAAABG G WHERE %1 AND G.BillType IN (%2) AND G.FreightID <> ''%3) Y "
            "LEFT JOIN AAAAABY C ON C.SelfID = Y.ClientID LEFT JOIN %4 F ON F.SelfID = Y.FreightID ORDER BY Y.Date, Y.BillID")
            .arg(kPosted, kSalesOnly, where, carriers);
    answer(db, sql, binds, packet);
    return 0;
}

} // namespace tarvo::engine
