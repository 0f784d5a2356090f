/*
 * Keeps the running counters for bill numbers and answers questions about numbers and dates
 * already used. billNumberAnswer picks its work by mode: 1 and 3 only read posted bills, 2 and 4
 * work on the counter row of a prefix and type. takeBillNumber steps the counter through mode 4
 * and then formats the result as a finished number.
 */
#include "BillNumbers.h"
#include "DateFormat.h"

namespace tarvo::engine {

namespace {

// A missing or non-numeric setting reads as 0, which means a series per type, a yearly restart and
// immediate effect.
int setting(Db& db, const QString& name)
{
    return db.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = ?"), {name}).toString().trimmed().toInt();
}

// Whether the counter last stepped on `last` starts again on `today`.
bool startsAgain(const QString& last, const QDate& today, int increase)
{
    // A counter without a readable date carries on instead of starting again.
    const QDate d = QDate::fromString(last.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return false;
    switch (increase) {
    // The year is compared too, so December 2025 and December 2026 count as different months.
    case 1: return d.year() != today.year() || d.month() != today.month();
    case 2: return d != today;
    default: return d.year() != today.year();
    }
}

} // namespace

QString billNumberAnswer(Db& db, const QString& prefix, int mode, int billType, const QString& text, const QDate& today)
{
    const QString typeCondition = billType > 0 ? QStringLiteral(" AND BillType = ?") : QString();
    QVariantList binds;
    switch (mode) {
    case 1: {
        binds << text.trimmed();
        if (billType > 0)
            binds << billType;
        // Posted bills: the bill index, and the till's own masters.
        const bool used = !text.trimmed().isEmpty()
            && (db.scalar(QStringLiteral("SELECT 1 FROM AAAAABG WHERE Draft = 2 AND Number = ?") + typeCondition + QStringLiteral(" LIMIT 1"),
                          binds).isValid()
                || db.scalar(QStringLiteral("SELECT 1 FROM AAAAABK WHERE Draft = 2 AND Number = ?") + typeCondition + QStringLiteral(" LIMIT 1"),
                             binds).isValid());
        return used ? QStringLiteral("yes") : QStringLiteral("no");
    }
    case 3:
        if (billType > 0)
            binds << billType;
        // The type condition stands in both halves of the union, so its bind is passed twice.
        return db.scalar(QStringLiteral("SELECT COALESCE(MAX(Date), '') FROM (SELECT Date FROM AAAAABG WHERE Draft = 2%1 "
                                        "UNION ALL SELECT Date FROM AAAAABK WHERE Draft = 2%1)").arg(typeCondition),
                         binds + binds).toString();
    case 2:
    case 4: break;
    default: return {};
    }
    // Type 0 is the shared row of a prefix when all types count in one series.
    const int type = setting(db, QStringLiteral("BillNumberSeries")) == 1 ? 0 : billType;
    const auto row = db.rows(QStringLiteral("SELECT CountMax, CountDate FROM AAAACEH WHERE MachineNum = ? AND BillType = ?"), {prefix, type});
    qint64 count = row.isEmpty() ? 0 : row[0].value(0).toLongLong();
    if (!row.isEmpty() && startsAgain(row[0].value(1).toString(), today, setting(db, QStringLiteral("BillNumberIncrease"))))
        count = 0;
    const bool advance = mode == 4 || setting(db, QStringLiteral("BillNumberEffect")) == 0;
    if (advance)
        db.run(QStringLiteral("INSERT INTO AAAACEH (MachineNum, BillType, CountMax, CountDate) VALUES (?, ?, ?, ?) "
                              "ON CONFLICT (MachineNum, BillType) DO UPDATE SET CountMax = excluded.CountMax, CountDate = excluded.CountDate"),
               {prefix, type, count + 1, today.toString(QStringLiteral("yyyy-MM-dd"))});
    // With 7 stored and no restart due, mode 4 stores and answers 8. Mode 2 answers 7, and stores
    // 8 only under effect 0.
    return QString::number(mode == 4 ? count + 1 : count);
}

} // namespace tarvo::engine

namespace tarvo::engine {

QString takeBillNumber(Db& db, const QString& prefix, int billType, const QDate& billDate, const QString& fallback)
{
    // The counter restarts by today's date; the bill's own date is used only in formatting.
    const int counter = billNumberAnswer(db, prefix, 4, billType, QString(), QDate::currentDate()).toInt();
    QString pattern = db.scalar(QStringLiteral("SELECT SNFormat FROM AAAAABQ WHERE BillType = ?"), {billType}).toString();
    if (pattern.trimmed().isEmpty())
        pattern = fallback;
    QString number;
    // Mode 4 answers the stepped counter, so one is taken off to pass the value mode 2 would have
    // given.
    FormatBillNo(counter - 1, QLatin1Char('"') + prefix + QLatin1Char('"') + pattern, number, QDateTime(billDate, QTime(0, 0)));
    return number;
}

} // namespace tarvo::engine
