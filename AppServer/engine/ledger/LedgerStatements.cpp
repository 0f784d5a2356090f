/*
 * Draws the account statements from opening balances and ledger lines, and keeps the settings they
 * depend on: the fiscal year, the period table, cash adjustments and account links. A statement
 * first resolves its days through the fiscal calendar, then loads sums per account id into sorted
 * maps, and finally gives each subject the total of the ids that begin with its own. Amounts
 * travel as whole ten-thousandths between loading and output. The functions that save check their
 * input before the first write, so a refusal leaves the tables as they were.
 */
#include "LedgerStatements.h"
#include "CompanyScope.h"
#include "FiscalCalendar.h"
#include "Packet.h"
#include <QDate>
#include <QHash>
#include <QMap>
#include <QStringList>
#include <array>
#include <cmath>
#include <sqlite3.h>

namespace tarvo::engine {
namespace {

const QString kOpeningWord = QStringLiteral("期初");
// Bounds both signs of a cash adjustment in saveCashAdjust.
constexpr double kAmountLimit = 99999999.9999;

QString setting(Db& db, const QString& name)
{
    return db.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = ?"), {name}).toString().trimmed();
}

bool isDay(const QString& text)
{
    // The fixed ten characters with leading zeros let the callers compare days as plain text and
    // still get calendar order.
    return text.size() == 10 && QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

// Serves as an exclusive upper bound: with Date < "2024-04-01", a line stored as "2024-03-31
// 18:20" still falls in March, which a comparison with "2024-03-31" would lose.
QString dayAfter(const QString& day) { return QDate::fromString(day, Qt::ISODate).addDays(1).toString(Qt::ISODate); }

// Amounts are summed as whole ten-thousandths, so a class is the exact sum of its subtree.
qint64 units(double v) { return std::llround(v * 10000.0); }
// The way back from units: 12.34567 is held as 123457 and comes out as 12.3457.
double amount(qint64 u) { return double(u) / 10000.0; }

QString utf8Column(sqlite3_stmt* st, int col)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)), sqlite3_column_bytes(st, col));
}

// Sums per account id of a grouped statement (the id first, then `n` amounts).
template<int N>
QMap<QString, std::array<qint64, N>> accountSums(Db& db, const QString& sql, const QVariantList& binds)
{
    QMap<QString, std::array<qint64, N>> out;
    Db::CachedStatement st = db.statement(sql, binds);
    while (st.step() == SQLITE_ROW) {
        // Ids that differ only in surrounding spaces share one entry, which starts at zero, so the
        // amounts below are added and not assigned.
        std::array<qint64, N>& a = out[utf8Column(st.get(), 0).trimmed()];
        for (int i = 0; i < N; ++i)
            a[i] += units(sqlite3_column_double(st.get(), i + 1));
    }
    return out;
}

// The sum over the ids that begin with `prefix` (the subject and its subtree).
template<int N>
std::array<qint64, N> subtreeSum(const QMap<QString, std::array<qint64, N>>& sums, const QString& prefix)
{
    std::array<qint64, N> total{};
    // The map is sorted, so ids with a common prefix stand together. For "00001" the walk takes in
    // "0000100005" and stops on reaching "00002".
    for (auto it = sums.lowerBound(prefix); it != sums.end() && it.key().startsWith(prefix); ++it)
        for (int i = 0; i < N; ++i)
            total[i] += it.value()[i];
    return total;
}

// The lines' sums per account under the roots, from the earlier of `start` and `yearStart` to
// `end`: [0] from `start` (the range), [1] from `yearStart` (the year to the range's end). The
// lines are stepped once in table order and summed here: grouped in SQL, they would be read in
// account order through the account index, one table lookup per line, several times slower on
// a large set.
QMap<QString, std::array<qint64, 2>> rangeSums(Db& db, const QStringList& roots, const QString& start, const QString& yearStart,
                                               const QString& end, const QString& company)
{
    // These four values answer ?1 to ?4. The plain placeholders after them are numbered in text
    // order, so the company's values must be appended before the roots' bounds, as the SQL places
    // them.
    QVariantList binds{start, yearStart, qMin(start, yearStart), dayAfter(end)};
    const QString where = companyCondition(QStringLiteral("CompanyID"), company, binds);
    // A root's subtree: the ids from the root up to the root with its last character raised.
    QStringList subtrees;
    for (const QString& r : roots) {
        QString next = r;
        // The raised id is an exclusive bound: root "00001" gives "00002", which covers
        // "0000100005" but not "00002" itself. A root must not be empty.
        next[next.size() - 1] = QChar(next.at(next.size() - 1).unicode() + 1);
        binds << r << next;
        subtrees << QStringLiteral("(AccountID >= ? AND AccountID < ?)");
    }
    // The two date comparisons come back as 0 or 1 and decide which sums a line joins. With a
    // range from 2024-03-01 and a year from 2024-01-01, a line of 2024-02-10 counts in the year's
    // sum but not in the range's.
    Db::CachedStatement st = db.statement(QStringLiteral("SELECT AccountID, Date >= ?1, Date >= ?2, SumTo FROM AAAAAAN NOT INDEXED WHERE "
                                                         "Date >= ?3 AND Date < ?4 AND type <> 2%1 AND (%2)")
                                              .arg(where, subtrees.join(QStringLiteral(" OR "))),
                                          binds);
    // Summed as SQL's SUM sums them, and rounded to ten-thousandths once per account.
    QHash<QByteArray, std::array<double, 2>> byText;
    while (st.step() == SQLITE_ROW) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
        const int bytes = sqlite3_column_bytes(st.get(), 0);
        // The lookup key borrows SQLite's buffer to save an allocation per line. The buffer is
        // valid only until the next step, so the insert below makes a copy of its own.
        auto it = byText.find(QByteArray::fromRawData(text, bytes));
        if (it == byText.end())
            it = byText.insert(QByteArray(text, bytes), {});
        const double v = sqlite3_column_double(st.get(), 3);
        (*it)[0] += sqlite3_column_int(st.get(), 1) ? v : 0.0;
        (*it)[1] += sqlite3_column_int(st.get(), 2) ? v : 0.0;
    }
    QMap<QString, std::array<qint64, 2>> out;
    for (auto it = byText.cbegin(); it != byText.cend(); ++it) {
        // Ids are trimmed here, after the raw texts were summed, so padded and unpadded forms of
        // one id are added together.
        std::array<qint64, 2>& a = out[QString::fromUtf8(it.key()).trimmed()];
        a[0] += units(it.value()[0]);
        a[1] += units(it.value()[1]);
    }
    return out;
}

QMap<QString, std::array<qint64, 1>> openingSums(Db& db, const QString& company)
{
    // Openings are read from the SumTo00 column and do not depend on the statement's dates. The
    // condition 1 = 1 lets the company restriction follow as a further AND.
    QVariantList binds;
    const QString where = companyCondition(QStringLiteral("CompanyID"), company.trimmed(), binds);
    return accountSums<1>(db, QStringLiteral("SELECT AccountID, SUM(SumTo00) FROM AAAAAAA WHERE 1 = 1%1 GROUP BY AccountID").arg(where),
                          binds);
}

// A date text of the statements: a day, "期初" for the year's first day; empty when it is none.
QString rangeDay(const QString& text, const QString& yearStart)
{
    const QString t = text.trimmed();
    if (t == kOpeningWord)
        return yearStart;
    const QString day = t.left(10);
    // A time may follow the day after a space or a T. "2024-03-05 10:00" gives "2024-03-05", while
    // "2024-03-051" is refused.
    if (!isDay(day) || (t.size() > 10 && t.at(10) != QLatin1Char(' ') && t.at(10) != QLatin1Char('T')))
        return {};
    return day;
}

QStringList rootsOfKind(const QString& kind)
{
    // Maps a statement kind to the top ids of the subtrees it lists. The roots of one kind do not
    // contain each other, and an empty list tells the caller that the kind is unknown.
    if (kind == QLatin1String("A") || kind == QLatin1String("B") || kind == QLatin1String("T") || kind == QLatin1String("Z"))
        return {QStringLiteral("00001"), QStringLiteral("00002"), QStringLiteral("00005")};
    if (kind == QLatin1String("C"))
        return {QStringLiteral("0000100003"), QStringLiteral("0000100004")};
    if (kind == QLatin1String("E"))
        return {QStringLiteral("0000400003")};
    if (kind == QLatin1String("G"))
        return {QStringLiteral("0000100002")};
    if (kind == QLatin1String("O"))
        return {QStringLiteral("0000300003")};
    if (kind == QLatin1String("S"))
        return {QStringLiteral("00003"), QStringLiteral("00004"), QStringLiteral("00006")};
    return {};
}

const QString kProfitAccount = QStringLiteral("0000500002");

} // namespace

// Takes the stored year if it is a positive number, then the first four characters of the stored
// start date, and as a last resort the year of the system clock.
int fiscalYear(Db& db)
{
    bool ok = false;
    const int year = setting(db, QStringLiteral("FiscalYear")).toInt(&ok);
    if (ok && year > 0)
        return year;
    const int started = setting(db, QStringLiteral("StartDate")).left(4).toInt(&ok);
    return ok && started > 0 ? started : QDate::currentDate().year();
}

void setFiscalYear(Db& db, int year)
{
    // Inserts the setting or overwrites it in one statement, so it works whether or not a year was
    // stored before.
    db.run(QStringLiteral("INSERT INTO AAAAAFH (Name, Value) VALUES ('FiscalYear', ?) ON CONFLICT (Name) DO UPDATE SET Value = excluded.Value"),
           {QString::number(year)});
}

// Moves the setting to the year after the closed one and gives that year twelve open periods,
// counted from firstDay.
void advanceFiscalYear(Db& db, int closedYear, const QString& firstDay)
{
    const int year = closedYear + 1;
    setFiscalYear(db, year);
    // A single open period already stored for the new year is enough to leave its table untouched.
    // The year setting has moved on by then.
    if (db.scalar(QStringLiteral("SELECT 1 FROM AAAAADF WHERE Closed = 0 AND FiscalYear = ?"), {QString::number(year)}).isValid())
        return;
    QDate start = QDate::fromString(firstDay.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
    if (!start.isValid())
        start = QDate(year, 1, 1);
    // Months are counted from the start day and not from the previous period, so a short month
    // does not shift the later ones. From 2024-01-31, period 2 starts on 2024-02-29 and period 3
    // on 2024-03-31 again. Each period ends the day before the next begins.
    for (int m = 1; m <= 12; ++m)
        db.run(QStringLiteral("INSERT INTO AAAAADF (FiscalYear, Period, StartDate, EndDate, Closed) VALUES (?, ?, ?, ?, 0)"),
               {QString::number(year), m, start.addMonths(m - 1).toString(Qt::ISODate), start.addMonths(m).addDays(-1).toString(Qt::ISODate)});
}

QString yearStartDay(Db& db, int year) { return yearPeriods(db, year)[0].first; }

int accountPeriod(Db& db, int period, const QString& startDate, const QString& endDate, const QString& action, QByteArray* packet)
{
    const QString year = QString::number(fiscalYear(db));
    const QString act = action.trimmed().toUpper();
    if (act == QLatin1String("S") && booksCountPeriods(db)) {
        // Opened books answer every period with the dates posting and the statements use for
        // it, so the client never makes calendar months of its own over them.
        if (period < 0 || period > 12)
            return kLedgerBad;
        const auto dates = yearPeriods(db, year.toInt());
        using wire::FieldType;
        wire::PacketWriter w({{QStringLiteral("Period"), FieldType::Integer, 0}, {QStringLiteral("StartDate"), FieldType::String, 10},
                              {QStringLiteral("EndDate"), FieldType::String, 10}});
        // Period 0 runs from 1 to 12, and another number runs once, for itself.
        for (int m = period == 0 ? 1 : period; m <= (period == 0 ? 12 : period); ++m) {
            w.integer(m);
            w.text(dates[m - 1].first);
            w.text(dates[m - 1].second);
        }
        *packet = w.finish();
        return period == 0 ? 12 : 1;
    }
    if (act == QLatin1String("S")) {
        // The generated numbers 1 to 12 give the client twelve rows even where nothing is stored,
        // with blank dates for the gaps. Grouping by number keeps a period stored twice from
        // adding a row.
        if (period == 0) {
            *packet = db.packet(QStringLiteral("WITH RECURSIVE p(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM p WHERE n < 12) "
                                               "SELECT p.n AS Period, COALESCE(D.StartDate, '') AS StartDate, COALESCE(D.EndDate, '') AS "
                                               "EndDate FROM p LEFT JOIN AAAAADF D ON D.Period = p.n AND D.Closed = 0 AND D.FiscalYear = ? "
                                               "GROUP BY p.n ORDER BY p.n"),
                                {year});
            // The packet has twelve rows whatever is stored, so the stored periods are counted
            // separately. With none, the result is kLedgerBad although the packet holds the blank
            // rows.
            const int n = db.scalar(QStringLiteral("SELECT COUNT(DISTINCT Period) FROM AAAAADF WHERE Closed = 0 AND FiscalYear = ? AND "
                                                   "Period BETWEEN 1 AND 12"),
                                    {year})
                              .toInt();
            return n > 0 ? n : kLedgerBad;
        }
        if (period < 1 || period > 12)
            return kLedgerBad;
        int rows = 0;
        *packet = db.packet(QStringLiteral("SELECT Period, StartDate, EndDate FROM AAAAADF WHERE Closed = 0 AND FiscalYear = ? AND Period = ? "
                                           "LIMIT 1"),
                            {year, period}, &rows);
        return rows > 0 ? 1 : kLedgerBad;
    }
    *packet = wire::emptyPacket();
    if ((act != QLatin1String("I") && act != QLatin1String("U")) || period < 1 || period > 12)
        return kLedgerBad;
    const QString start = startDate.trimmed(), end = endDate.trimmed();
    // Leaving both dates blank is allowed and stores a period without dates. With just one blank,
    // the day check below refuses the call.
    const bool dateless = start.isEmpty() && end.isEmpty();
    if (!dateless && (!isDay(start) || !isDay(end) || start > end))
        return kLedgerBad;
    const bool exists = db.scalar(QStringLiteral("SELECT 1 FROM AAAAADF WHERE Closed = 0 AND FiscalYear = ? AND Period = ?"), {year, period}).isValid();
    if (exists != (act == QLatin1String("U")))
        return kLedgerBad;
    // A closed month keeps its dates, and so does every month of a closed year.
    if (db.scalar(QStringLiteral("SELECT 1 FROM AAAAADF WHERE FiscalYear = ? AND ((Closed = 1 AND Period = ?) OR Closed = 2)"), {year, period})
            .isValid())
        return kLedgerBad;
    // A period lies inside the fiscal year: from the start of its first period (its own when it is
    // that one, else the fiscal calendar's) to the day before the same date a year on. A period
    // dated outside it would leave the dates of later postings in no period.
    if (!dateless) {
        // Period 1 defines the year's start, so it is measured against its own new date and not
        // the one it replaces. For the others, a year starting on 2024-04-01 allows days up to
        // 2025-03-31.
        const QDate yearStart = QDate::fromString(period == 1 ? start : yearStartDay(db, year.toInt()).left(10), QStringLiteral("yyyy-MM-dd"));
        const QString from = yearStart.toString(QStringLiteral("yyyy-MM-dd"));
        const QString to = yearStart.addYears(1).addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
        // The year must also start in the calendar year it is numbered by.
        if (yearStart.year() != year.toInt() || start < from || end > to)
            return kLedgerBad;
    }
    // Two ranges overlap when each begins no later than the other ends, which is why the new end
    // is bound before the new start. A new 2024-02-01 to 2024-02-29 collides with a stored
    // 2024-01-26 to 2024-02-25. The period itself and periods without dates are left out.
    if (!dateless
        && db.scalar(QStringLiteral("SELECT 1 FROM AAAAADF WHERE Closed = 0 AND FiscalYear = ? AND Period <> ? AND StartDate <> '' AND "
                                    "EndDate <> '' AND substr(StartDate, 1, 10) <= ? AND substr(EndDate, 1, 10) >= ?"),
                      {year, period, end, start})
               .isValid())
        return kLedgerBad;
    if (act == QLatin1String("I"))
        db.run(QStringLiteral("INSERT INTO AAAAADF (FiscalYear, Period, StartDate, EndDate, Closed) VALUES (?, ?, ?, ?, 0)"),
               {year, period, start, end});
    else
        db.run(QStringLiteral("UPDATE AAAAADF SET StartDate = ?, EndDate = ? WHERE Closed = 0 AND FiscalYear = ? AND Period = ?"),
               {start, end, year, period});
    return 0;
}

// Lists the closes of a year. A row with Closed = 2 is given period 13, which sorts it behind the
// twelve months, and closes of the same period follow by end date.
int monthCloseList(Db& db, int year, QByteArray* packet)
{
    int rows = 0;
    *packet = db.packet(QStringLiteral("SELECT MonthName AS MONTHNAME, StartDate, EndDate, CASE WHEN Closed = 2 THEN 13 ELSE Period END AS "
                                       "PERIOD FROM AAAAADF WHERE Closed <> 0 AND FiscalYear = ? ORDER BY PERIOD, substr(EndDate, 1, 10)"),
                        {QString::number(year)}, &rows);
    return rows > 0 ? rows : kLedgerBad;
}

// Counts, for each of the twelve periods, the posted bills and the rows behind them. A period
// without bills still gets its row, so the result is 12.
int monthBookInfo(Db& db, const QString& company, int year, QByteArray* packet)
{
    using wire::FieldType;
    wire::PacketWriter w({{QStringLiteral("MONTHNAME"), FieldType::String, 40}, {QStringLiteral("StartDate"), FieldType::String, 10},
                          {QStringLiteral("EndDate"), FieldType::String, 10}, {QStringLiteral("MasterCount"), FieldType::Integer, 0},
                          {QStringLiteral("DetailCount"), FieldType::Integer, 0}});
    // The bills' query names its company column through the alias G and the lines' query does not,
    // so each has its own condition and values. Both lists are reused in every pass, with the
    // period's dates put in front.
    QVariantList cb;
    const QString bills = companyCondition(QStringLiteral("G.CompanyID"), company.trimmed(), cb);
    QVariantList lb;
    const QString lines = companyCondition(QStringLiteral("CompanyID"), company.trimmed(), lb);
    for (int m = 1; m <= 12; ++m) {
        const auto [start, end] = periodDates(db, year, m);
        const QString next = dayAfter(end);
        QVariantList binds{start, next};
        binds += cb;
        // The same text serves the bill count and the subquery that picks the rows' bills, so both
        // see the same set and take the same binds.
        const QString posted = QStringLiteral(" FROM AAAAABG G WHERE G.Draft = 2 AND G.Date >= ? AND G.Date < ?%1").arg(bills);
        const qint64 masters = db.scalar(QStringLiteral("SELECT COUNT(*)") + posted, binds).toLongLong();
        qint64 details = 0;
        for (const char* table : {"AAAAABB", "AAAAAAP", "AAAAAAT"})
            details += db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 R WHERE R.BillID IN (SELECT G.BillID%2)").arg(QLatin1String(table), posted),
                                 binds)
                           .toLongLong();
        QVariantList nb{start, next};
        nb += lb;
        // Ledger lines are counted by their own date and company, without looking at the bill's
        // Draft state.
        details += db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAN WHERE Date >= ? AND Date < ?%1").arg(lines), nb).toLongLong();
        // The label is the period's number and not its calendar month: for books opened on 1
        // December, period 1 reads "1月" but covers December.
        w.text(QStringLiteral("%1月").arg(m));
        w.text(start);
        w.text(end);
        w.integer(masters);
        w.integer(details);
    }
    *packet = w.finish();
    return 12;
}

// Writes one row per subject with three figures: the opening, the movement within the range, and
// the movement from the year's start to the range's end. The last does not include the opening.
// Each figure is worked out from the account sums, so a row does not depend on the rows printed
// before it.
int accountSubjectStatement(Db& db, const SubjectStatementArgs& a, QByteArray* packet)
{
    *packet = wire::emptyPacket();
    const QString kind = a.kind.trimmed().toUpper();
    const QStringList roots = rootsOfKind(kind);
    if (roots.isEmpty() || a.level < 1)
        return kLedgerBad;
    bool ok = false;
    // A year that is blank, not a number or not positive falls back to the current fiscal year.
    int year = a.fiscalYear.trimmed().toInt(&ok);
    if (!ok || year <= 0)
        year = fiscalYear(db);
    const QString yearStart = yearStartDay(db, year);
    // With no periods and no dates given, the ledger lines are not read at all, and both movement
    // columns stay at zero.
    const bool openingsOnly = a.dateMode == 0 && a.startPeriod == 0 && a.endPeriod == 0 && a.startText.trimmed().isEmpty()
        && a.endText.trimmed().isEmpty();
    QString start, end;
    if (!openingsOnly) {
        if (a.dateMode == 0) {
            if (a.startPeriod < 1 || a.startPeriod > 12 || a.endPeriod < 1 || a.endPeriod > 12)
                return kLedgerBad;
            start = periodDates(db, year, a.startPeriod).first;
            end = periodDates(db, year, a.endPeriod).second;
        } else if (a.dateMode == 1) {
            // Either text may also be the opening word, which stands for the first day of the
            // chosen year.
            start = rangeDay(a.startText, yearStart);
            end = rangeDay(a.endText, yearStart);
            if (start.isEmpty() || end.isEmpty())
                return kLedgerBad;
        } else {
            return kLedgerBad;
        }
    }

    // Loaded for all accounts and not just the kind's roots, because the profit below also needs
    // the openings under 00003, 00004 and 00006.
    const auto openings = openingSums(db, a.company);
    // A, T and Z carry the profit, which the lines of the profit statement's roots give.
    const bool carriesProfit = kind == QLatin1String("A") || kind == QLatin1String("T") || kind == QLatin1String("Z");
    // Adding the roots of S brings in lines that get no rows of their own but feed the profit
    // figures.
    QMap<QString, std::array<qint64, 2>> moved;
    if (!openingsOnly)
        moved = rangeSums(db, carriesProfit ? roots + rootsOfKind(QStringLiteral("S")) : roots, start, yearStart, end, a.company.trimmed());

    QStringList conditions;
    for (const QString& r : roots)
        conditions << QStringLiteral("substr(SelfID, 1, %1) = '%2'").arg(r.size()).arg(r);
    const auto subjects = db.rows(QStringLiteral("SELECT SelfID, ParentID, CodeName, LongName, NodeIndex, NodeSum FROM AAAAAAC WHERE "
                                                 "Deleted = 0 AND (%1) ORDER BY SelfID")
                                      .arg(conditions.join(QStringLiteral(" OR "))));

    // The profit not yet carried over stands on the year's profit subject and its parents, so
    // that the assets equal liabilities and equity.
    std::array<qint64, 3> profit{};
    if (carriesProfit) {
        // Collects opening, range and year-to-end movement of one root, in the order that profit
        // and the row loop use.
        auto figures = [&](const QString& root) {
            const auto o = subtreeSum<1>(openings, root);
            const auto m = subtreeSum<2>(moved, root);
            return std::array<qint64, 3>{o[0], m[0], m[1]};
        };
        const auto income = figures(QStringLiteral("00003")), outlay = figures(QStringLiteral("00004")), cost = figures(QStringLiteral("00006"));
        // With 500 under 00003, 120 under 00004 and 300 under 00006, the profit is 80. This is
        // done separately for the opening and for both movements.
        for (int i = 0; i < 3; ++i)
            profit[i] = income[i] - outlay[i] - cost[i];
    }

    using wire::FieldType;
    wire::PacketWriter w({{QStringLiteral("SelfID"), FieldType::String, 25}, {QStringLiteral("ParentID"), FieldType::String, 25},
                          {QStringLiteral("CodeName"), FieldType::String, 40}, {QStringLiteral("LongName"), FieldType::String, 100},
                          {QStringLiteral("NodeIndex"), FieldType::Integer, 0}, {QStringLiteral("NodeSum"), FieldType::Integer, 0},
                          {QStringLiteral("SumTo00"), FieldType::Float, 0}, {QStringLiteral("NowSumTo"), FieldType::Float, 0},
                          {QStringLiteral("EndSumTo"), FieldType::Float, 0}});
    for (const QVariantList& s : subjects) {
        const int level = s.value(4).toInt();
        // A level above 5 means no limit. Skipping deeper subjects loses no money, since a
        // parent's figures already hold its whole subtree.
        if (a.level <= 5 && level > a.level)
            continue;
        const QString id = s.value(0).toString().trimmed();
        qint64 opening = subtreeSum<1>(openings, id)[0];
        const auto m = subtreeSum<2>(moved, id);
        qint64 now = m[0], toEnd = m[1];
        // True for "0000500002" and its parent "00005", but not for another account under that
        // parent, so the profit is shown once at each level.
        if (carriesProfit && kProfitAccount.startsWith(id)) {
            opening += profit[0];
            now += profit[1];
            toEnd += profit[2];
        }
        // The values must follow the order of the fields declared for the writer.
        w.text(id);
        w.text(s.value(1).toString());
        w.text(s.value(2).toString());
        w.text(s.value(3).toString());
        w.integer(level);
        w.integer(s.value(5).toInt());
        w.real(amount(opening));
        w.real(amount(now));
        w.real(amount(toEnd));
    }
    *packet = w.finish();
    return 0;
}

// Lists the direct children of one subject with their opening, the positive and negative movements
// before the range and up to its end, and the adjustments saved for it. Negative movements are
// reported as positive amounts.
int cashDayReport(Db& db, const QString& company, const QString& parent, const QString& start, const QString& end, const QString& red,
                  QByteArray* packet)
{
    *packet = wire::emptyPacket();
    const QString root = parent.trimmed();
    const QString from = start.trimmed().left(10), to = end.trimmed().left(10);
    const QString redMode = red.trimmed().toUpper();
    if (root.isEmpty() || !isDay(from) || !isDay(to) || from > to
        || (!redMode.isEmpty() && redMode != QLatin1String("F") && redMode != QLatin1String("T")))
        return kLedgerBad;
    if (!db.scalar(QStringLiteral("SELECT 1 FROM AAAAAAC WHERE SelfID = ? AND Deleted = 0"), {root}).isValid())
        return kLedgerBad;
    // The year start comes from the current fiscal year, whatever year the requested days lie in.
    const QString yearStart = yearStartDay(db, fiscalYear(db));
    const auto openings = openingSums(db, company);

    // Lines are read from the earlier of the range's start and the year's start, so that the
    // movements before the range can be summed as well. The company's values take the numbers
    // after ?4.
    QVariantList binds{from, qMin(from, yearStart), dayAfter(to), root};
    QString where = companyCondition(QStringLiteral("N.CompanyID"), company.trimmed(), binds);
    QString join;
    // Without a red mode the bills are not joined, so a line counts even if it has no bill. With
    // one, lines lacking a bill drop out.
    if (!redMode.isEmpty()) {
        join = QStringLiteral(" JOIN AAAAABG G ON G.BillID = N.BillID");
        where += redMode == QLatin1String("T") ? QStringLiteral(" AND G.OldAbolish = 'T'") : QStringLiteral(" AND G.OldAbolish <> 'T'");
    }
    // The first pair of sums stops before the range, while the second runs to its end and includes
    // the first. A line of 100 before the range and one of -30 inside it give 100, 0, 100 and 30.
    const auto moved = accountSums<4>(
        db,
        QStringLiteral("SELECT N.AccountID, SUM(CASE WHEN N.Date < ?1 AND N.SumTo > 0 THEN N.SumTo ELSE 0 END), SUM(CASE WHEN N.Date < ?1 "
                       "AND N.SumTo < 0 THEN -N.SumTo ELSE 0 END), SUM(CASE WHEN N.SumTo > 0 THEN N.SumTo ELSE 0 END), SUM(CASE WHEN "
                       "N.SumTo < 0 THEN -N.SumTo ELSE 0 END) FROM AAAAAAN N%1 WHERE N.Date >= ?2 AND N.Date < ?3 AND N.type <> 2 AND "
                       "substr(N.AccountID, 1, length(?4)) = ?4%2 GROUP BY N.AccountID")
            .arg(join, where),
        binds);
    // Adjustments match on both dates exactly: one saved for 1 to 31 March does not appear in a
    // report for 1 to 15 March.
    QVariantList ab{from, to};
    const QString adjustWhere = companyCondition(QStringLiteral("CompanyID"), company.trimmed(), ab);
    const auto adjust = accountSums<2>(db,
                                       QStringLiteral("SELECT AccountID, SUM(ReceiveSumTo), SUM(PayableSumTo) FROM tv_cash_adjust WHERE "
                                                      "StartDate = ? AND EndDate = ?%1 GROUP BY AccountID")
                                           .arg(adjustWhere),
                                       ab);

    using wire::FieldType;
    wire::PacketWriter w({{QStringLiteral("SelfID"), FieldType::String, 25}, {QStringLiteral("ParentID"), FieldType::String, 25},
                          {QStringLiteral("CodeName"), FieldType::String, 40}, {QStringLiteral("LongName"), FieldType::String, 100},
                          {QStringLiteral("NodeSum"), FieldType::Integer, 0}, {QStringLiteral("INISumTo"), FieldType::Float, 0},
                          {QStringLiteral("DEBITBEGIN"), FieldType::Float, 0}, {QStringLiteral("LENDBEGIN"), FieldType::Float, 0},
                          {QStringLiteral("DEBITEND"), FieldType::Float, 0}, {QStringLiteral("LENDEND"), FieldType::Float, 0},
                          {QStringLiteral("ReceiveSumTo"), FieldType::Float, 0}, {QStringLiteral("PayableSumTo"), FieldType::Float, 0}});
    // Comparing SelfID with ParentID keeps a subject that is its own parent from being listed as
    // its own child.
    for (const QVariantList& s : db.rows(QStringLiteral("SELECT SelfID, ParentID, CodeName, LongName, NodeSum FROM AAAAAAC WHERE ParentID = ? "
                                                        "AND Deleted = 0 AND SelfID <> ParentID ORDER BY SelfID"),
                                         {root})) {
        const QString id = s.value(0).toString().trimmed();
        const auto m = subtreeSum<4>(moved, id);
        // Unlike the movements, an adjustment is taken from the child's own id and not from its
        // subtree. A child without one gets zeros.
        const auto adj = adjust.value(id);
        w.text(id);
        w.text(s.value(1).toString());
        w.text(s.value(2).toString());
        w.text(s.value(3).toString());
        w.integer(s.value(4).toInt());
        w.real(amount(subtreeSum<1>(openings, id)[0]));
        for (qint64 v : m)
            w.real(amount(v));
        w.real(amount(adj[0]));
        w.real(amount(adj[1]));
    }
    *packet = w.finish();
    return 0;
}

int saveCashAdjust(Db& db, const QString& company, const QString& account, double receive, double payable, const QString& start,
                   const QString& end)
{
    const QString co = company.trimmed(), id = account.trimmed();
    const QString from = start.trimmed().left(10), to = end.trimmed().left(10);
    // The finite test is needed beside the limit, because a comparison with NaN is false and would
    // let it through. The company may not be blank, since an adjustment is stored for one company.
    if (co.isEmpty() || !isDay(from) || !isDay(to) || from > to || !std::isfinite(receive) || !std::isfinite(payable)
        || std::fabs(receive) > kAmountLimit || std::fabs(payable) > kAmountLimit)
        return kLedgerBad;
    if (!db.scalar(QStringLiteral("SELECT 1 FROM AAAAAAC WHERE SelfID = ? AND Deleted = 0 AND SelfID <> '00000'"), {id}).isValid())
        return kLedgerBad;
    // Saving again for the same company, account and dates replaces the amounts: 50 followed by 20
    // leaves 20. Values are first rounded to four decimals.
    db.run(QStringLiteral("INSERT INTO tv_cash_adjust (CompanyID, AccountID, StartDate, EndDate, ReceiveSumTo, PayableSumTo) VALUES "
                          "(?, ?, ?, ?, ?, ?) ON CONFLICT (CompanyID, AccountID, StartDate, EndDate) DO UPDATE SET ReceiveSumTo = "
                          "excluded.ReceiveSumTo, PayableSumTo = excluded.PayableSumTo"),
           {co, id, from, to, amount(units(receive)), amount(units(payable))});
    return 0;
}

// The left joins keep a link listed, with blank names, when its bill type or accounts are not
// found. Bill types are first reduced to one row each, so that a type with several entries does
// not repeat its links.
int accountLinks(Db& db, QByteArray* packet)
{
    int rows = 0;
    *packet = db.packet(QStringLiteral("SELECT E.BillType, E.AccountID, E.CWAccountID, COALESCE(T.LongName, '') AS LongName, "
                                       "COALESCE(A.LongName, '') AS AccountName, COALESCE(A.CodeName, '') AS AccountCodeName, "
                                       "COALESCE(W.LongName, '') AS CWAccountName, COALESCE(W.CodeName, '') AS CWAccountCodeName, E.Direction, "
                                       "E.IndexID FROM AAAAAAE E LEFT JOIN (SELECT BillType, MIN(LongName) AS LongName FROM AAAAABQ WHERE "
                                       "BillType > 0 GROUP BY BillType) T ON T.BillType = E.BillType LEFT JOIN AAAAAAC A ON A.SelfID = "
                                       "E.AccountID LEFT JOIN AAAAAGE W ON W.SelfID = E.CWAccountID ORDER BY E.BillType, E.AccountID, E.IndexID"),
                        {}, &rows);
    return rows;
}

// An indexId of 0 adds a link and a positive one changes that link. Either way the link's id is
// returned, or kLedgerBad when a check fails.
qint64 saveAccountLink(Db& db, qint64 indexId, const QString& billType, const QString& account, const QString& cwAccount, int direction)
{
    bool ok = false;
    const int type = billType.trimmed().toInt(&ok);
    const QString own = account.trimmed(), theirs = cwAccount.trimmed();
    if (!ok || type <= 0 || (direction != 0 && direction != 1) || indexId < 0)
        return kLedgerBad;
    // The bill type and both accounts must exist and not be deleted, and the id "00000" is not
    // accepted for either account.
    if (!db.scalar(QStringLiteral("SELECT 1 FROM AAAAABQ WHERE BillType = ? AND Deleted = 0"), {type}).isValid()
        || !db.scalar(QStringLiteral("SELECT 1 FROM AAAAAAC WHERE SelfID = ? AND Deleted = 0 AND SelfID <> '00000'"), {own}).isValid()
        || !db.scalar(QStringLiteral("SELECT 1 FROM AAAAAGE WHERE SelfID = ? AND Deleted = 0 AND SelfID <> '00000'"), {theirs}).isValid())
        return kLedgerBad;
    if (indexId > 0 && !db.scalar(QStringLiteral("SELECT 1 FROM AAAAAAE WHERE IndexID = ?"), {indexId}).isValid())
        return kLedgerBad;
    // A bill type and account pair may have one link. Leaving out the link's own IndexID lets an
    // update keep its pair while changing the other account or the direction.
    if (db.scalar(QStringLiteral("SELECT 1 FROM AAAAAAE WHERE BillType = ? AND AccountID = ? AND IndexID <> ?"), {type, own, indexId}).isValid())
        return kLedgerBad;
    if (indexId > 0) {
        db.run(QStringLiteral("UPDATE AAAAAAE SET BillType = ?, AccountID = ?, CWAccountID = ?, Direction = ? WHERE IndexID = ?"),
               {type, own, theirs, direction, indexId});
        return indexId;
    }
    db.run(QStringLiteral("INSERT INTO AAAAAAE (BillType, AccountID, CWAccountID, Direction) VALUES (?, ?, ?, ?)"),
           {type, own, theirs, direction});
    // Must directly follow the insert, because another insert on the same connection would change
    // the value.
    return db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
}

} // namespace tarvo::engine
