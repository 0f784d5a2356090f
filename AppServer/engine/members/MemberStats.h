#pragma once
// The read-only views of member cards: the stored-value and points logs, points, cards issued,
// card consumption, the stored-value overview, birthdays and the counted free items. Each is
// computed from the card tables, their logs and the posted bills, never from a client's figures.
#include <QByteArray>
#include <QChar>
#include <QDate>
#include <QString>

namespace tarvo {
class Db;
}

namespace tarvo::engine {

// Kinds: 'C' stored-value log, 'I' points log, 'P' points by card, 'N' cards issued by type,
// 'S' consumption by card, 'O' stored-value overview by card, 'B' birthdays in the next Days days,
// 'L' free items used by ware, 'D' free items used, row by row.
struct MemberStatQuery
{
    QChar kind;
    QString cardNo;     // empty: every card
    QString startDate;  // yyyy-MM-dd, both ends inclusive
    QString endDate;
    int days = 7;
};

// The rows as a data packet; *code 0, or -1 for a bad kind, date range or day count.
QByteArray memberStatistics(Db& db, const MemberStatQuery& q, const QDate& today, int* rows, int* code);

// The right module whose read right a kind needs; 0 for an unknown kind.
int memberStatRight(QChar kind);

} // namespace tarvo::engine
