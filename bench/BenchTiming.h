#pragma once
// What the benchmark programs share: best-of-N timing, the raw baseline of a SELECT stepped
// directly in SQLite (every cell read as the server's encoder reads it), and raw writes that end
// the program when they fail.
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>
#include <sqlite3.h>

namespace bench {

// The machine's load average (1, 5 and 15 minutes) to print beside a figure: other work on the
// machine moves the figures.
inline QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

// Milliseconds since t0.
inline double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The median and the 99th percentile of a run's times.
inline std::pair<double, double> medianAndP99(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, size_t(ms.size() * 0.99))]};
}

// The best of `reps` runs of f, in the unit of Period (std::milli, std::micro).
template<class Period, class F>
double bestOf(int reps, F&& f)
{
    double best = 1e18;
    for (int i = 0; i < reps; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double, Period>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// The median of `reps` runs of f, in milliseconds (the speed aims are judged on the median of
// five runs pinned to one core: `taskset -c N`).
template<class F>
double medianMs(int reps, F&& f)
{
    std::vector<double> t;
    for (int i = 0; i < reps; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(t.begin(), t.end());
    return t.empty() ? 0 : t[t.size() / 2];
}

template<class F>
double bestMs(int reps, F&& f)
{
    return bestOf<std::milli>(reps, f);
}

template<class F>
double bestUs(int reps, F&& f)
{
    return bestOf<std::micro>(reps, f);
}

// The best of `reps` runs of `inner` calls f(k), k counting on from run to run (each call its
// own input), in microseconds per call.
template<class F>
double bestUsPerCall(int reps, int inner, F&& f)
{
    int k = 0;
    return bestUs(reps, [&] {
        for (int i = 0; i < inner; ++i)
            f(k++);
    }) / inner;
}

// Steps a SELECT on a direct connection, reading every cell as the server's encoder does (their
// sizes and values summed into *sink, so nothing is optimised away); returns the rows.
inline int stepEveryCell(sqlite3* db, const QString& sql, const QStringList& binds, qint64* sink)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("baseline: ") + sqlite3_errmsg(db));
    for (int i = 0; i < binds.size(); ++i) {
        const QByteArray b = binds[i].toUtf8();
        sqlite3_bind_text(st, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            *sink += sqlite3_column_type(st, c) == SQLITE_TEXT ? sqlite3_column_bytes(st, c) : sqlite3_column_int64(st, c);
    }
    sqlite3_finalize(st);
    return rows;
}

// The same with the binds of a statement the engine built, each bound as its text.
inline int stepEveryCellOf(sqlite3* db, const QString& sql, const QVariantList& binds, qint64* sink)
{
    QStringList texts;
    for (const QVariant& v : binds)
        texts << v.toString();
    return stepEveryCell(db, sql, texts, sink);
}

// Writes on a direct connection for a baseline: a failed statement ends the program, since a
// baseline that fails measures nothing.
inline void execOrExit(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, err ? err : "?");
        sqlite3_free(err);
        std::exit(1);
    }
}

inline sqlite3_stmt* prepareOrExit(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
        std::exit(1);
    }
    return st;
}

// Steps a write to its end and resets it for the next binds.
inline void stepOrExit(sqlite3* db, sqlite3_stmt* st)
{
    if (sqlite3_step(st) != SQLITE_DONE) {
        std::fprintf(stderr, "step: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    sqlite3_reset(st);
}

// A call against its raw baseline (a SELECT stepped directly; empty: none), each run five times
// in turn so that a change of load touches both alike; the medians and both row counts.
struct Alternated
{
    int rows = 0, baselineRows = 0;
    double ms = 0, baselineMs = 0;
    QString load;
};
template<class F>
Alternated alternateWithBaseline(F&& call, sqlite3* direct, const QString& sql, const QVariantList& binds = {})
{
    Alternated a;
    qint64 sink = 0;
    call();
    a.load = loadAverage();
    std::vector<double> calls, directs;
    for (int i = 0; i < 5; ++i) {
        calls.push_back(medianMs(1, [&] { a.rows = call(); }));
        directs.push_back(sql.isEmpty() ? 0.0 : medianMs(1, [&] { a.baselineRows = stepEveryCellOf(direct, sql, binds, &sink); }));
    }
    std::sort(calls.begin(), calls.end());
    std::sort(directs.begin(), directs.end());
    a.ms = calls[2];
    a.baselineMs = directs[2];
    return a;
}
// A call against a baseline of several SELECTs stepped one after the other (what the call reads
// in its statements), each run five times in turn: the medians, the rows of each statement, and
// the lowest and highest ratio of a back-to-back pair.
struct AlternatedStatements
{
    int rows = 0;
    QList<int> statementRows;
    double ms = 0, baselineMs = 0, ratio = 0, ratioLow = 0, ratioHigh = 0;
    QString load;
};
template<class F>
AlternatedStatements alternateWithStatements(F&& call, sqlite3* direct, const QStringList& sqls, qint64* sink)
{
    AlternatedStatements a;
    a.rows = call();
    a.load = loadAverage();
    std::vector<double> calls, directs, ratios;
    for (int i = 0; i < 5; ++i) {
        calls.push_back(medianMs(1, [&] { a.rows = call(); }));
        directs.push_back(medianMs(1, [&] {
            a.statementRows.clear();
            for (const QString& q : sqls)
                a.statementRows << stepEveryCellOf(direct, q, {}, sink);
        }));
        ratios.push_back(calls.back() / std::max(directs.back(), 1e-6));
    }
    std::sort(calls.begin(), calls.end());
    std::sort(directs.begin(), directs.end());
    std::sort(ratios.begin(), ratios.end());
    a.ms = calls[2];
    a.baselineMs = directs[2];
    a.ratio = ratios[2];
    a.ratioLow = ratios.front();
    a.ratioHigh = ratios.back();
    return a;
}
// One line of a case: its figures, the baseline's, their ratio against the aim, and the load.
inline void printAlternated(const char* name, int width, const Alternated& a, const char* aim)
{
    std::printf("%-*s %7d rows %9.2f ms   direct SQLite %7d rows %9.2f ms   ratio %.2f (aim %s)   load %s\n", width, name, a.rows, a.ms,
                a.baselineRows, a.baselineMs, a.baselineMs > 0 ? a.ms / a.baselineMs : 0.0, aim, a.load.toUtf8().constData());
}

} // namespace bench
