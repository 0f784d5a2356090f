/*
 * Checks the ids and dates a client sends and sets up what the next fetch reads: refuse leaves an
 * empty packet and a code, prepareRows a stream of rows. A method checks its arguments first, then
 * queries, then calls one of the two. dayOf reports a bad date as empty text, so callers test for
 * that before querying.
 */
#include "QueryShared.h"
#include "QueryTree.h"
#include "CompanyScope.h"
#include "MasterData.h"
#include "Packet.h"
#include <QDate>
#include <QRegularExpression>

namespace tarvo::queries {

bool meansAll(const QString& id)
{
    const QString v = id.trimmed();
    return v.isEmpty() || v == QLatin1String("%") || v == engine::kRoot;
}

bool isIdOrAll(const QString& id)
{
    return meansAll(id) || engine::isRecordId(id.trimmed());
}

bool isDateText(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    return re.match(text).hasMatch();
}

QString dayOf(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})( \\d{2}:\\d{2}(:\\d{2})?)?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return QString();
    // The pattern alone would pass "2024-02-30 12:00"; the calendar check turns it into an empty
    // answer, while "2024-02-29 23:59" gives "2024-02-29".
    const QDate d = QDate::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() && d.year() >= 1900 && d.year() <= 9999 ? m.captured(1) : QString();
}

void refuse(MethodCall& c, int code)
{
    c.session.prepare(wire::emptyPacket());
    c.setResult(code);
}

void prepareRows(MethodCall& c, std::unique_ptr<RowStream> rows)
{
    // Takes over the stream but sets no result: the caller still sets 0 or its row count.
    c.session.prepareStream(std::shared_ptr<RowStream>(std::move(rows)));
}

bool storeVisible(Db& db, const QString& op, const QString& store)
{
    // For "all" no store is looked up; querySalesByStock therefore asks store by store.
    return meansAll(store) || engine::recordVisible(db, op, QStringLiteral("AAAAAEO"), store);
}

void mapWholeTables(Db& db)
{
    try {
        db.exec(QStringLiteral("PRAGMA mmap_size = 4294967296"));
    } catch (const DbError&) {
    }
}

QStringList searchTexts(const MethodCall& c, int first)
{
    QStringList texts;
    bool any = false;
    for (int i = first; i < first + 8; ++i) {
        // Blank texts keep their place, so the list has eight entries or none.
        texts << c.text(i).trimmed();
        any = any || !texts.last().isEmpty();
    }
    return any ? texts : QStringList();
}

void wareUnitsAndSearch(Db& db, const MethodCall& c, int first, const QString& op, engine::QueryTreeSpec& spec)
{
    spec.joins = engine::kWareUnitJoins;
    const QStringList texts = searchTexts(c, first);
    if (texts.isEmpty())
        return;
    const engine::SqlText m = engine::searchBasicIds(db, QLatin1Char('P'), texts, op, op);
    spec.matches = {QStringLiteral("SELECT S.SelfID FROM (%1) S").arg(m.text), m.binds};
}

FigureDecimals figureDecimals(Db& db)
{
    FigureDecimals d;
    bool ok = false;
    const int v = db.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'Qty_CustomDecimal'")).toString().trimmed().toInt(&ok);
    // A blank, non-numeric or out-of-range setting, such as 9, leaves the default of 4.
    if (ok && v >= 0 && v <= 8)
        d.quantity = v;
    return d;
}

QList<int> stockFigureDecimals(const FigureDecimals& d)
{
    return {d.quantity, d.quantity, d.amount};
}

} // namespace tarvo::queries
