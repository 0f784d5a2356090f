#include "QueryTree.h"
#include "CompanyScope.h"
#include "Rounding.h"
#include <QSet>
#include <cmath>
#include <sqlite3.h>

namespace tarvo::engine {

namespace {

// Ids are five characters a level; the deepest class id has 20.
constexpr int kLevelWidth = 5;
constexpr int kDeepestClass = 20;
// How much of an account set's file a query may map (address space, not memory).
constexpr qint64 kMappedBytes = qint64(1) << 32;

QString figureDefs(const QStringList& figures)
{
    QString s = QStringLiteral("SelfID TEXT PRIMARY KEY COLLATE TSQL");
    for (const QString& f : figures)
        s += QStringLiteral(", %1 REAL").arg(f);
    return s;
}

QString sumsOf(const QStringList& figures, const QString& fn)
{
    QStringList out;
    for (const QString& f : figures)
        out << (fn.isEmpty() ? f : QStringLiteral("%1(%2)").arg(fn, f));
    return out.join(QStringLiteral(", "));
}

// tv_round(x, decimals): far from a half, the scaled value's nearest integer is the rounding and
// is found without the decimal text; near one, the shared rule decides.
void roundFunction(sqlite3_context* ctx, int, sqlite3_value** v)
{
    if (sqlite3_value_type(v[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const double x = sqlite3_value_double(v[0]);
    const int d = sqlite3_value_int(v[1]);
    static const double p10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    if (d >= 0 && d <= 8) {
        const double scaled = x * p10[d];
        if (std::fabs(scaled) < 1e9) {
            const double n = std::nearbyint(scaled);
            if (std::fabs(std::fabs(scaled - std::trunc(scaled)) - 0.5) > 1e-6) {
                sqlite3_result_double(ctx, n / p10[d]);
                return;
            }
        }
    }
    sqlite3_result_double(ctx, RoundToDecimals(d, x));
}

// The figure's value as it is kept: rounded to its decimals when it has any.
QString rounded(const QString& expr, int decimals)
{
    return decimals < 0 ? expr : QStringLiteral("tv_round(%1, %2)").arg(expr).arg(decimals);
}

// The names of the columns a select gives, in order.
QStringList resultColumns(Db& db, const QString& sql)
{
    QStringList names;
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &st, nullptr) == SQLITE_OK)
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            names << QString::fromUtf8(sqlite3_column_name(st, i));
    sqlite3_finalize(st);
    return names;
}

// Whether the table has rowids (it is not declared WITHOUT ROWID).
bool hasRowid(Db& db, const QString& table)
{
    const QString sql = db.scalar(QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE"), {table})
                            .toString();
    return !sql.isEmpty() && !sql.contains(QStringLiteral("WITHOUT ROWID"), Qt::CaseInsensitive);
}

} // namespace

void installRounding(Db& db)
{
    sqlite3_create_function(db.handle(), "tv_round", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, roundFunction, nullptr, nullptr);
}

std::unique_ptr<RowStream> streamQueryTree(Db& db, const QueryTreeSpec& spec, int* count)
{
    installRounding(db);
    // A tree's figures read most of the stock's pages: mapped, they are read in place instead of
    // copied through the connection's small page cache one system call at a time.
    db.exec(QStringLiteral("PRAGMA mmap_size = %1").arg(kMappedBytes));
    const QString t = spec.table;
    const QSet<QString> cols = columnsOf(db, t);
    const bool hasMatches = !spec.matches.text.isEmpty();
    const QString node = spec.node.trimmed().isEmpty() || spec.node == kAllList ? kRoot : spec.node.trimmed();

    // What a visible record is: not deleted, not the root, not hidden by record rights.
    QString visible = QStringLiteral("T.SelfID <> '00000'");
    QVariantList visibleBinds;
    if (cols.contains(QStringLiteral("deleted")))
        visible += QStringLiteral(" AND T.Deleted = 0");
    if (!spec.serviceWares && cols.contains(QStringLiteral("isserviceware")))
        visible += QStringLiteral(" AND T.IsServiceWare = 0");
    const SqlText rights = recordQuerySql(spec.recordOperator, t, QStringLiteral("T"));
    visible += rights.text;
    visibleBinds += rights.binds;

    db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.qt_match; DROP TABLE IF EXISTS temp.qt_leaf; "
                           "DROP TABLE IF EXISTS temp.qt_node; DROP TABLE IF EXISTS temp.qt_order; DROP TABLE IF EXISTS temp.qt_x; "
                           "DROP TABLE IF EXISTS temp.qt_parent;"));
    if (hasMatches) {
        // The ids alone, kept in the one b-tree of their key.
        db.exec(QStringLiteral("CREATE TEMP TABLE qt_match (SelfID TEXT PRIMARY KEY COLLATE TSQL) WITHOUT ROWID;"));
        db.run(QStringLiteral("INSERT OR IGNORE INTO temp.qt_match SELECT M.SelfID FROM (%1) M JOIN %2 T ON T.SelfID = M.SelfID "
                              "WHERE T.NodeSum = 0 AND %3")
                   .arg(spec.matches.text, t, visible),
               spec.matches.binds + visibleBinds);
        for (int len = kLevelWidth; len <= kDeepestClass; len += kLevelWidth)
            db.run(QStringLiteral("INSERT OR IGNORE INTO temp.qt_match SELECT DISTINCT substr(SelfID, 1, %1) FROM temp.qt_match "
                                  "WHERE length(SelfID) > %1")
                       .arg(len));
    }

    const QStringList& figs = spec.figureColumns;
    QStringList values;   // a leaf's values as its row shows them, over its figures X and record T
    if (!figs.isEmpty()) {
        db.exec(QStringLiteral("CREATE TEMP TABLE qt_leaf (%1); CREATE TEMP TABLE qt_node (%1);").arg(figureDefs(figs)));
        // Every value a row shows is rounded to its figure's decimals. A leaf's value as a class
        // sums it: a worked-out value at its decimals; one read from the leaf figures as it is,
        // its sum is rounded.
        QStringList terms;
        for (int i = 0; i < figs.size(); ++i) {
            const QString expr = spec.figureExpressions.value(i);
            const int d = spec.figureDecimals.value(i, -1);
            terms << (expr.isEmpty() ? QStringLiteral("X.") + figs.at(i) : rounded(expr, d));
            values << (expr.isEmpty() ? rounded(terms.last(), d) : terms.last());
        }
        QString from = QStringLiteral(" FROM (%1) X JOIN %2 T ON T.SelfID = X.SelfID WHERE T.NodeSum = 0 AND %3")
                           .arg(spec.leafFigures.text, t, visible);
        QVariantList fromBinds = spec.leafFigures.binds + visibleBinds;
        if (hasMatches)
            from += QStringLiteral(" AND X.SelfID IN (SELECT SelfID FROM temp.qt_match)");
        if (spec.rows != TreeRows::Subtree && node != kRoot) {
            from += QStringLiteral(" AND substr(X.SelfID, 1, length(?)) = ?");
            fromBinds << node << node;
        }
        QStringList sums;
        for (int i = 0; i < terms.size(); ++i)
            sums << rounded(QStringLiteral("SUM(%1)").arg(terms.at(i)), spec.figureDecimals.value(i, -1));
        switch (spec.rows) {
        case TreeRows::Children: {
            // One level: each child's own figures or the sums of the leaves under it, grouped by
            // the child's part of their ids.
            const int len = (node == kRoot ? 0 : int(node.size())) + kLevelWidth;
            db.run(QStringLiteral("INSERT INTO temp.qt_node (SelfID, %1) SELECT substr(X.SelfID, 1, %2), %3%4 GROUP BY substr(X.SelfID, 1, %2)")
                       .arg(sumsOf(figs, QString()))
                       .arg(len)
                       .arg(sums.join(QStringLiteral(", ")), from),
                   fromBinds);
            break;
        }
        case TreeRows::AllLeaves:
            // Every row is a leaf: its figures are worked out as the rows are numbered, below.
            break;
        case TreeRows::Subtree:
            db.run(QStringLiteral("INSERT INTO temp.qt_leaf (SelfID, %1) SELECT X.SelfID, %2%3")
                       .arg(sumsOf(figs, QString()), values.join(QStringLiteral(", ")), from),
                   fromBinds);
            db.run(QStringLiteral("INSERT INTO temp.qt_node SELECT * FROM temp.qt_leaf"));
            // Each class level at once: the leaves under a class share its id as their prefix.
            QStringList leafSums;
            for (int i = 0; i < figs.size(); ++i)
                leafSums << rounded(QStringLiteral("SUM(%1)").arg(figs.at(i)), spec.figureDecimals.value(i, -1));
            for (int len = kLevelWidth; len <= kDeepestClass; len += kLevelWidth)
                db.run(QStringLiteral("INSERT OR REPLACE INTO temp.qt_node SELECT substr(SelfID, 1, %1), %2 FROM temp.qt_leaf "
                                      "WHERE length(SelfID) > %1 GROUP BY substr(SelfID, 1, %1)")
                           .arg(QString::number(len), leafSums.join(QStringLiteral(", "))));
            break;
        }
    }

    QString where = visible;
    QVariantList binds = visibleBinds;
    switch (spec.rows) {
    case TreeRows::Children:
        where += QStringLiteral(" AND T.ParentID = ?");
        binds << node;
        break;
    case TreeRows::AllLeaves:
        where += QStringLiteral(" AND T.NodeSum = 0");
        [[fallthrough]];
    case TreeRows::Subtree:
        if (node != kRoot) {
            where += QStringLiteral(" AND length(T.SelfID) > length(?) AND substr(T.SelfID, 1, length(?)) = ?");
            binds << node << node << node;
        }
        break;
    }
    if (hasMatches)
        where += QStringLiteral(" AND T.SelfID IN (SELECT SelfID FROM temp.qt_match)");
    if (spec.figuredRowsOnly && !figs.isEmpty()) {
        QStringList any;
        for (const QString& f : figs)
            any << QStringLiteral("COALESCE(%1.%2, 0) <> 0").arg(spec.rows == TreeRows::AllLeaves ? QStringLiteral("X") : QStringLiteral("N"), f);
        where += QStringLiteral(" AND (%1)").arg(any.join(QStringLiteral(" OR ")));
    }

    // The rows' ids in their order, numbered, with their figures: the rows' select then reads
    // them in that order, without sorting the wide rows, and the count is the number written.
    // A list of leaves takes each leaf's figures here, in the same pass over the records.
    // Each row also keeps its record's rowid, so the rows' select reads the record directly
    // instead of looking its id up again, and its parent's id.
    const bool rowids = hasRowid(db, t);
    const bool parents = cols.contains(QStringLiteral("parentid"));
    QString orderDefs = QStringLiteral("RecNo INTEGER PRIMARY KEY, SelfID TEXT NOT NULL COLLATE TSQL");
    QString keyList = QStringLiteral("SelfID"), keyValues = QStringLiteral("T.SelfID");
    if (rowids) {
        orderDefs += QStringLiteral(", TRow INTEGER");
        keyList += QStringLiteral(", TRow");
        keyValues += QStringLiteral(", T.rowid");
    }
    if (parents) {
        orderDefs += QStringLiteral(", ParentID TEXT COLLATE TSQL");
        keyList += QStringLiteral(", ParentID");
        keyValues += QStringLiteral(", T.ParentID");
    }
    for (const QString& f : figs)
        orderDefs += QStringLiteral(", %1 REAL").arg(f);
    db.exec(QStringLiteral("CREATE TEMP TABLE qt_order (%1);").arg(orderDefs));
    QString figureList, figureValues, figureFrom;
    if (!figs.isEmpty()) {
        figureList = QStringLiteral(", ") + figs.join(QStringLiteral(", "));
        if (spec.rows == TreeRows::AllLeaves) {
            // The leaf figures kept by id (one row per id: the figures are grouped by it), so each
            // record finds its own in one look-up of one b-tree.
            QStringList defs;
            for (const QString& c : resultColumns(db, spec.leafFigures.text))
                defs << (c.compare(QLatin1String("SelfID"), Qt::CaseInsensitive) == 0 ? QStringLiteral("SelfID TEXT PRIMARY KEY COLLATE TSQL")
                                                                                        : QStringLiteral("\"%1\"").arg(c));
            db.exec(QStringLiteral("CREATE TEMP TABLE qt_x (%1) WITHOUT ROWID;").arg(defs.join(QStringLiteral(", "))));
            db.run(QStringLiteral("INSERT INTO temp.qt_x SELECT * FROM (%1)").arg(spec.leafFigures.text), spec.leafFigures.binds);
            figureValues = QStringLiteral(", ") + values.join(QStringLiteral(", "));
            figureFrom = QStringLiteral(" LEFT JOIN temp.qt_x X ON X.SelfID COLLATE TSQL = T.SelfID");
        } else {
            for (const QString& f : figs)
                figureValues += QStringLiteral(", N.") + f;
            figureFrom = QStringLiteral(" LEFT JOIN temp.qt_node N ON N.SelfID = T.SelfID");
        }
    }
    const qint64 written = db.run(QStringLiteral("INSERT INTO temp.qt_order (%1%2) SELECT %3%4 FROM %5 T%6 WHERE %7 "
                                                 "ORDER BY T.SelfID")
                                      .arg(keyList, figureList, keyValues, figureValues, t, figureFrom, where),
                                  binds);
    if (count)
        *count = int(written);
    // The parents' own ids are few: their index ids are looked up in a table of them alone.
    const bool parentIndex = parents && cols.contains(QStringLiteral("indexid"));
    if (parentIndex) {
        db.exec(QStringLiteral("CREATE TEMP TABLE qt_parent (SelfID TEXT PRIMARY KEY COLLATE TSQL, IndexID) WITHOUT ROWID;"));
        db.run(QStringLiteral("INSERT INTO temp.qt_parent SELECT P.SelfID, P.IndexID FROM %1 P WHERE P.SelfID IN (SELECT ParentID FROM "
                              "temp.qt_order)")
                   .arg(t));
    }

    auto col = [&](const char* name, const QString& expr) {
        return cols.contains(QString::fromLatin1(name).toLower()) ? expr : QStringLiteral("0");
    };
    // The numbered rows carry the figures; the further columns name them N.
    const QString o = figs.isEmpty() ? QStringLiteral("O") : QStringLiteral("N");
    const QString parentIndexOf = parentIndex ? QStringLiteral("(SELECT P.IndexID FROM temp.qt_parent P WHERE P.SelfID = T.ParentID)")
                                              : QStringLiteral("(SELECT %1 FROM %2 P WHERE P.SelfID = T.ParentID)")
                                                    .arg(col("IndexID", QStringLiteral("P.IndexID")), t);
    QString select = QStringLiteral("SELECT T.SelfID, T.ParentID, T.NodeSum, length(T.SelfID) / %1 AS NodeIndex, %2 AS IndexID, "
                                    "COALESCE(%3, 0) AS ParentIndexID, %4.RecNo AS RecNo, T.CodeName, T.LongName")
                         .arg(kLevelWidth)
                         .arg(col("IndexID", QStringLiteral("T.IndexID")), parentIndexOf, o);
    for (const QString& f : figs)
        select += QStringLiteral(", COALESCE(N.%1, 0) AS %1").arg(f);
    if (!spec.columns.isEmpty())
        select += QStringLiteral(", ") + spec.columns;
    select += rowids ? QStringLiteral(" FROM temp.qt_order %1 CROSS JOIN %2 T ON T.rowid = %1.TRow").arg(o, t)
                     : QStringLiteral(" FROM temp.qt_order %1 CROSS JOIN %2 T ON T.SelfID = %1.SelfID").arg(o, t);
    if (figs.isEmpty() && spec.columns.contains(QStringLiteral("N.")))
        select += QStringLiteral(" LEFT JOIN (SELECT NULL AS SelfID) N ON 0");
    if (!spec.joins.isEmpty())
        select += QLatin1Char(' ') + spec.joins;
    select += QStringLiteral(" ORDER BY %1.RecNo").arg(o);
    if (!spec.outerColumns.isEmpty() || !spec.outerOrder.isEmpty())
        select = QStringLiteral("SELECT %1 FROM (%2) R ORDER BY %3")
                     .arg(spec.outerColumns.isEmpty() ? QStringLiteral("*") : spec.outerColumns, select,
                          spec.outerOrder.isEmpty() ? QStringLiteral("R.RecNo") : spec.outerOrder);
    return std::make_unique<RowStream>(db.statement(select));
}

} // namespace tarvo::engine
