/*
 * Turns a chosen day, tree node, store or state into date bounds, dataset filters and captions.
 * The functions keep no state; only the fallback for an unreadable day looks outside the
 * arguments, at the current date. LevelFilter and LevelUp both rely on a child's id beginning with
 * its parent's id, so a change of the id scheme touches both.
 */
#include "uSalesBreakdownRules.h"
#include "uSeams.h"
#include <QDate>

namespace breakdown {

namespace {

QDate dayOrToday(const QString& Day)
{
    // Only the first ten characters are parsed, so a time after the date does no harm.
    const QDate d = QDate::fromString(Day.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d : seam::now().date();
}

QString text(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QString quoted(const QString& id)
{
    QString v = id.trimmed();
    v.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

} // namespace

Days WeekOf(const QString& Day)
{
    const QDate d = dayOrToday(Day);
    // dayOfWeek: Monday 1 ... Sunday 7; the week here starts on Sunday.
    const int w = d.dayOfWeek() % 7 + 1;   // Sunday 1 ... Saturday 7
    // Wednesday 2024-05-15 has w = 4: three days back is Sunday the 12th, three days on is
    // Saturday the 18th.
    return {text(d.addDays(-(w - 1))), text(d.addDays(7 - w))};
}

Days MonthOf(const QString& Day)
{
    const QString month = text(dayOrToday(Day)).left(7);
    return {month + QStringLiteral("-01"), month + QStringLiteral("-31")};
}

QString LevelFilter(bool ListMode, const QString& Node)
{
    const QString node = Node.trimmed();
    if (ListMode) {
        if (node.isEmpty() || node == QLatin1String("00000"))
            return QStringLiteral("NodeSum = 0");
        QString like = node;
        like.replace(QLatin1Char('\''), QStringLiteral("''"));
        // The prefix match reaches leaves at any depth below the node, where the tree mode's
        // ParentID= finds direct children only.
        return QStringLiteral("ParentID Like '") + like + QStringLiteral("%' And NodeSum = 0");
    }
    return QStringLiteral("ParentID=") + quoted(node.isEmpty() ? QStringLiteral("00000") : node);
}

QString LevelUp(const QString& FirstRowID)
{
    const QString id = FirstRowID.trimmed();
    if (id.size() <= 5)
        return QString();
    if (id.size() <= 10)
        return QStringLiteral("00000");
    // Each level adds five characters. Dropping five from a row's id gives the node shown,
    // dropping ten gives that node's parent: a 15-character id leads to its first 5.
    return id.left(id.size() - 10);
}

QString TransferTypeCaption(int BillType)
{
    return BillType == 137 ? QStringLiteral("单据类型：变价调拔单") : QStringLiteral("单据类型：同价调拔单");
}

QString StoreCaption(const QString& StoreID, const QString& StoreName)
{
    const QString id = StoreID.trimmed();
    if (id.isEmpty() || id == QLatin1String("00000"))
        return QStringLiteral("仓库: 所有仓库");
    return QStringLiteral("仓库:") + StoreName;
}

QString InvoicedField(bool TicketFields)
{
    return TicketFields ? QStringLiteral("TicketSumTo") : QStringLiteral("InvoiceSumTo");
}

QString RemainingField(bool TicketFields)
{
    return TicketFields ? QStringLiteral("UnTicketSumTo") : QStringLiteral("UnInvoiceSumTo");
}

QString RemainingCaption(bool TicketFields)
{
    return TicketFields ? QStringLiteral("开票差额") : QStringLiteral("未开票金额");
}

QString InvoiceStateFilter(int State, bool TicketFields)
{
    // State 0 and unknown states give an empty text, which means no restriction.
    switch (State) {
    case 1: return RemainingField(TicketFields) + QStringLiteral(" <> 0");
    case 2: return RemainingField(TicketFields) + QStringLiteral(" = 0");
    default: return QString();
    }
}

} // namespace breakdown
