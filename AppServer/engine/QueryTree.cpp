#include "QueryTree.h"
#include "CompanyScope.h"
#include <QSet>

namespace tarvo::engine {

namespace {

// Ids are five characters a level; the deepest class id has 20.
constexpr int kLevelWidth = 5;
constexpr int kDeepestClass = 20;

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

} // namespace

std::unique_ptr<RowStream> streamQueryTree(Db& db, const QueryTreeSpec& spec, int* count)
{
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
                           "DROP TABLE IF EXISTS temp.qt_node;"));
    if (hasMatches) {
        db.exec(QStringLiteral("CREATE TEMP TABLE qt_match (SelfID TEXT PRIMARY KEY COLLATE TSQL);"));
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
    if (!figs.isEmpty()) {
        db.exec(QStringLiteral("CREATE TEMP TABLE qt_leaf (%1); CREATE TEMP TABLE qt_node (%1);").arg(figureDefs(figs)));
        QStringList values;
        for (int i = 0; i < figs.size(); ++i)
            values << (spec.figureExpressions.value(i).isEmpty() ? QStringLiteral("X.") + figs.at(i) : spec.figureExpressions.at(i));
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
        for (const QString& v : values)
            sums << QStringLiteral("SUM(%1)").arg(v);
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
            db.run(QStringLiteral("INSERT INTO temp.qt_node (SelfID, %1) SELECT X.SelfID, %2%3")
                       .arg(sumsOf(figs, QString()), values.join(QStringLiteral(", ")), from),
                   fromBinds);
            break;
        case TreeRows::Subtree:
            db.run(QStringLiteral("INSERT INTO temp.qt_leaf (SelfID, %1) SELECT X.SelfID, %2%3")
                       .arg(sumsOf(figs, QString()), values.join(QStringLiteral(", ")), from),
                   fromBinds);
            db.run(QStringLiteral("INSERT INTO temp.qt_node SELECT * FROM temp.qt_leaf"));
            // Each class level at once: the leaves under a class share its id as their prefix.
            for (int len = kLevelWidth; len <= kDeepestClass; len += kLevelWidth)
                db.run(QStringLiteral("INSERT OR REPLACE INTO temp.qt_node SELECT substr(SelfID, 1, %1), %2 FROM temp.qt_leaf "
                                      "WHERE length(SelfID) > %1 GROUP BY substr(SelfID, 1, %1)")
                           .arg(QString::number(len), sumsOf(figs, QStringLiteral("SUM"))));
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

    if (count)
        *count = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 T WHERE %2").arg(t, where), binds).toInt();

    auto col = [&](const char* name, const QString& expr) {
        return cols.contains(QString::fromLatin1(name).toLower()) ? expr : QStringLiteral("0");
    };
    QString select = QStringLiteral("SELECT T.SelfID, T.ParentID, T.NodeSum, length(T.SelfID) / %1 AS NodeIndex, %2 AS IndexID, "
                                    "COALESCE((SELECT %3 FROM %4 P WHERE P.SelfID = T.ParentID), 0) AS ParentIndexID, "
                                    "row_number() OVER (ORDER BY T.SelfID) AS RecNo, T.CodeName, T.LongName")
                         .arg(kLevelWidth)
                         .arg(col("IndexID", QStringLiteral("T.IndexID")), col("IndexID", QStringLiteral("P.IndexID")), t);
    for (const QString& f : figs)
        select += QStringLiteral(", COALESCE(N.%1, 0) AS %1").arg(f);
    if (!spec.columns.isEmpty())
        select += QStringLiteral(", ") + spec.columns;
    select += QStringLiteral(" FROM %1 T").arg(t);
    if (!figs.isEmpty())
        select += QStringLiteral(" LEFT JOIN temp.qt_node N ON N.SelfID = T.SelfID");
    else if (spec.columns.contains(QStringLiteral("N.")))
        select += QStringLiteral(" LEFT JOIN (SELECT NULL AS SelfID) N ON 0");
    if (!spec.joins.isEmpty())
        select += QLatin1Char(' ') + spec.joins;
    select += QStringLiteral(" WHERE ") + where + QStringLiteral(" ORDER BY T.SelfID");
    return std::make_unique<RowStream>(db.statement(select, binds));
}

} // namespace tarvo::engine
