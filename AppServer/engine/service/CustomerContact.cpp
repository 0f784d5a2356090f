/*
 * Keeps internal messages, telephone calls, caller-ID options and the blacklist as rows reached
 * through Db. The writers check their arguments first and run the one changing statement last, so
 * a refusal leaves the tables as they were. Times pass through normalisedTime, which gives them
 * one width and lets the range queries compare them as plain text. For calls and blacklist
 * entries, companyCondition supplies the closing part of the WHERE clause and receives the bind
 * list, so the values of earlier placeholders must already be in that list. The client type picks
 * the table for both the existence check and the displayed name.
 */
#include "CustomerContact.h"
#include "CompanyScope.h"
#include "TarvoDb.h"
#include <QDateTime>
#include <QRegularExpression>

namespace tarvo::engine {
namespace {

// Longest texts the columns take.
constexpr int kShortText = 50;   // telephone, line, link man, staff and client ids
constexpr int kMidText = 100;    // purpose of a call, message labels
constexpr int kLongText = 500;   // remarks
constexpr int kMessageText = 2000;

// QString::size counts UTF-16 units, so a character outside the basic plane counts as two. A text
// of exactly max units passes.
bool tooLong(const QString& s, int max) { return s.size() > max; }

// The table a client type's clients are kept in; empty for a type without one.
QString clientTable(qint64 type)
{
    // Any other type, 0 included, gives an empty name, which clientExists takes as a refusal.
    return type == 1 ? QStringLiteral("AAAAABY") : type == 2 ? QStringLiteral("AAAAACG") : QString();
}

bool clientExists(Db& db, qint64 type, const QString& id)
{
    // A table name cannot be a bound parameter, so it goes in with arg and comes from
    // clientTable's two constants; the id is bound.
    const QString table = clientTable(type);
    // The two empty checks come first, so no query is built without a table name. A client marked
    // deleted fails here, while the name lookup below does not filter on Deleted and still names
    // it in old rows.
    return !table.isEmpty() && !id.isEmpty()
        && db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE SelfID = ? AND Deleted = 0").arg(table), {id}).isValid();
}

// The name of a call's or entry's client, by its type.
const char* kClientNameSql =
    "COALESCE(CASE %1.ClientType WHEN 1 THEN (SELECT LongName FROM AAAAABY WHERE SelfID = %1.ClientID) "
    "WHEN 2 THEN (SELECT LongName FROM AAAAACG WHERE SelfID = %1.ClientID) END, '')";

// arg fills every %1, so alias "A" gives A.ClientType and A.ClientID. The text holds no
// placeholders, so it can stand anywhere in a query without shifting the binds. Type 0 and a
// client without a row both give an empty name.
QString clientNameOf(const char* alias) { return QString::fromLatin1(kClientNameSql).arg(QLatin1String(alias)); }

} // namespace

QString normalisedTime(const QString& text)
{
    // Fixes the width of every part, which is what lets the length alone tell the three forms
    // apart further down.
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}([ T]\\d{2}:\\d{2}(:\\d{2})?)?$"));
    QString t = text.trimmed();
    if (!shape.match(t).hasMatch())
        return {};
    t.replace(QLatin1Char('T'), QLatin1Char(' '));
    // "2024-03-05" has 10 characters and becomes "2024-03-05 00:00:00"; "2024-03-05 14:20" has 16
    // and gets ":00"; the full form has 19 and stays.
    if (t.size() == 10)
        t += QStringLiteral(" 00:00:00");
    else if (t.size() == 16)
        t += QStringLiteral(":00");
    // The pattern lets impossible values such as "2024-02-30" or hour 25 through; parsing turns
    // them down.
    const QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return dt.isValid() ? t : QString();
}

int sendInternalMessage(Db& db, const InternalMessage& m)
{
    const QString when = normalisedTime(m.sendDate);
    // The INSERT has a fixed 18 placeholders: eight single values, five labels and five texts.
    // Lists of another length would not fit them.
    if (when.isEmpty() || m.labels.size() != 5 || m.texts.size() != 5 || tooLong(m.clientId, kShortText))
        return -1;
    for (int i = 0; i < 5; ++i)
        if (tooLong(m.labels[i], kMidText) || tooLong(m.texts[i], kMessageText))
            return -1;
    // The recipient must be a staff row that is not deleted, checked before anything is written.
    if (m.recipient.isEmpty()
        || !db.scalar(QStringLiteral("SELECT 1 FROM AAAAADG WHERE SelfID = ? AND Deleted = 0"), {m.recipient}).isValid())
        return -1;
    // The order of the values must follow the column list of the INSERT.
    QVariantList v{m.company, m.sender, m.recipient, when, m.billType, m.clientId, m.billId, m.kind};
    for (const QString& s : m.labels)
        v << s;
    for (const QString& s : m.texts)
        v << s;
    // IsRead is not named, so a new message starts with that column's default; oldestUnreadMessage
    // looks for 0.
    db.run(QStringLiteral("INSERT INTO AAAACGE (CompanyID, SoPersonID, ToPersonID, SendDate, BillType, ClientID, BillID, MsgKind, "
                          "Label_1, Label_2, Label_3, Label_4, Label_5, TEXT_1, TEXT_2, TEXT_3, TEXT_4, TEXT_5) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           v);
    // Gives the id of the latest insert on this connection, so no other insert may come between
    // the two statements.
    return db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toInt();
}

QByteArray oldestUnreadMessage(Db& db, const QString& person, int* unread)
{
    *unread = db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAACGE WHERE ToPersonID = ? AND IsRead = 0"), {person}).toInt();
    // Age is judged by IndexID, not by SendDate. Reading does not set IsRead, so a repeated call
    // gives the same message until that column is changed elsewhere. The LEFT JOIN keeps a message
    // whose sender has no staff row, with an empty name.
    return db.packet(QStringLiteral("SELECT M.IndexID, M.BillID, M.BillType, COALESCE(E.LongName, '') AS SoPersonName, M.SendDate, "
                                    "M.Label_1, M.Label_2, M.Label_3, M.Label_4, M.Label_5, M.TEXT_1, M.TEXT_2, M.TEXT_3, M.TEXT_4, M.TEXT_5 "
                                    "FROM AAAACGE M LEFT JOIN AAAAADG E ON E.SelfID = M.SoPersonID "
                                    "WHERE M.ToPersonID = ? AND M.IsRead = 0 ORDER BY M.IndexID LIMIT 1"),
                     {person});
}

int saveIncomingCall(Db& db, const CallRecord& r)
{
    const QString mode = r.mode.trimmed().toUpper();
    // A call is named by its id within the company and the companies under it.
    if (mode == QLatin1String("D")) {
        QVariantList binds{r.id};
        const QString where = companyCondition(QStringLiteral("CompanyID"), r.company, binds);
        // A count other than 1 means that the id names no row or one outside the company's reach;
        // both give -1.
        return db.run(QStringLiteral("DELETE FROM AAAAACO WHERE IndexID = ?") + where, binds) == 1 ? 0 : -1;
    }
    if (mode != QLatin1String("A") && mode != QLatin1String("M"))
        return -1;
    const QString when = normalisedTime(r.time);
    if (when.isEmpty() || r.clientType < 0 || r.clientType > 2)
        return -1;
    for (const QString* s : {&r.telephone, &r.line, &r.clientId, &r.linkMan, &r.personId})
        if (tooLong(*s, kShortText))
            return -1;
    if (tooLong(r.intend, kMidText) || tooLong(r.remark, kLongText))
        return -1;
    // An unknown caller names no client.
    const QString clientId = r.clientType == 0 ? QString() : r.clientId.trimmed();
    // This holds for a change too: a call cannot be saved again with a client that has been
    // deleted since.
    if (r.clientType != 0 && !clientExists(db, r.clientType, clientId))
        return -1;
    // Unlike a message's recipient, the staff member needs just a row; one marked deleted is still
    // accepted.
    if (!r.personId.isEmpty()
        && !db.scalar(QStringLiteral("SELECT 1 FROM AAAAADG WHERE SelfID = ?"), {r.personId}).isValid())
        return -1;
    if (mode == QLatin1String("A")) {
        db.run(QStringLiteral("INSERT INTO AAAAACO (CompanyID, DateTimes, Telephone, Line, ClientID, ClientType, LinkMan, Intend, Remark, PersonID) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {r.company, when, r.telephone.trimmed(), r.line, clientId, r.clientType, r.linkMan, r.intend, r.remark, r.personId});
        return db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toInt();
    }
    // A change keeps the line the call came in on.
    QVariantList binds{when, r.telephone.trimmed(), clientId, r.clientType, r.linkMan, r.intend, r.remark, r.personId, r.id};
    // Nine values are bound by now, eight for the SET list and one for IndexID; the company's part
    // follows them in both text and list.
    const QString where = companyCondition(QStringLiteral("CompanyID"), r.company, binds);
    const qint64 n = db.run(QStringLiteral("UPDATE AAAAACO SET DateTimes = ?, Telephone = ?, ClientID = ?, ClientType = ?, LinkMan = ?, "
                                           "Intend = ?, Remark = ?, PersonID = ? WHERE IndexID = ?")
                                + where,
                            binds);
    return n == 1 ? 0 : -1;
}

QByteArray incomingCalls(Db& db, const QString& company, const QString& start, const QString& end, int* code)
{
    // The end is exclusive: all calls of 5 March need start "2024-03-05" and end "2024-03-06",
    // both read as midnight.
    const QString from = normalisedTime(start), to = normalisedTime(end);
    if (from.isEmpty() || to.isEmpty()) {
        *code = -1;
        return {};
    }
    QVariantList binds{from, to};
    const QString where = companyCondition(QStringLiteral("A.CompanyID"), company, binds);
    *code = 0;
    // IndexID settles the order of calls with the same time, so the list comes out the same on
    // each reading.
    return db.packet(QStringLiteral("SELECT A.IndexID, A.DateTimes, A.Telephone AS TelePhone, A.Line, A.LinkMan, A.Intend, ")
                         + clientNameOf("A")
                         + QStringLiteral(" AS ClientName, A.ClientID, A.ClientType, A.Remark, COALESCE(E.LongName, '') AS PersonName, A.PersonID "
                                          "FROM AAAAACO A LEFT JOIN AAAAADG E ON E.SelfID = A.PersonID "
                                          "WHERE A.DateTimes >= ? AND A.DateTimes < ?")
                         + where + QStringLiteral(" ORDER BY A.DateTimes DESC, A.IndexID DESC"),
                     binds);
}

// Kind "C" groups known clients by type and id, so two clients with the same name stay apart.
// Three calls from one unknown number make one row with a count of 3.
QByteArray incomingCallStat(Db& db, const QString& company, const QString& kind, const QString& start,
                            const QString& end, int* code)
{
    const QString from = normalisedTime(start), to = normalisedTime(end);
    const QString k = kind.trimmed().toUpper();
    if (from.isEmpty() || to.isEmpty() || (k != QLatin1String("C") && k != QLatin1String("D"))) {
        *code = -1;
        return {};
    }
    QVariantList binds{from, to};
    const QString where = QStringLiteral(" WHERE A.DateTimes >= ? AND A.DateTimes < ?")
        + companyCondition(QStringLiteral("A.CompanyID"), company, binds);
    *code = 0;
    // The first ten characters of a stored time are its day: "2024-03-05 14:20:00" counts under
    // "2024-03-05". A day without calls has no row.
    if (k == QLatin1String("D"))
        return db.packet(QStringLiteral("SELECT substr(A.DateTimes, 1, 10) AS DateTimes, COUNT(*) AS IncomingCount FROM AAAAACO A")
                             + where + QStringLiteral(" GROUP BY substr(A.DateTimes, 1, 10) ORDER BY 1"),
                         binds);
    // Unknown callers count per number, named by it.
    return db.packet(QStringLiteral("SELECT CASE A.ClientType WHEN 1 THEN '正式客户' WHEN 2 THEN '分类客户' ELSE '' END AS ClientType, "
                                    "CASE WHEN A.ClientType IN (1, 2) THEN ")
                         + clientNameOf("A")
                         + QStringLiteral(" ELSE A.Telephone END AS ClientName, COUNT(*) AS IncomingCount FROM AAAAACO A")
                         + where
                         + QStringLiteral(" GROUP BY A.ClientType, CASE WHEN A.ClientType IN (1, 2) THEN A.ClientID ELSE A.Telephone END "
                                          "ORDER BY IncomingCount DESC, ClientName"),
                     binds);
}

QByteArray incomingConfig(Db& db, const QString& company, int* rows)
{
    // Matches the company exactly, without companyCondition: options belong to one company and are
    // not shared with those under it.
    return db.packet(QStringLiteral("SELECT IndexID, IncomingConfigID, AutoRecord, AAAAABR FROM tv_incoming_config WHERE CompanyID = ?"),
                     {company}, rows);
}

int saveIncomingConfig(Db& db, const QString& company, qint64 indexId, qint64 configId, qint64 autoRecord,
                       qint64 blacklist)
{
    const QVariant own = db.scalar(QStringLiteral("SELECT IndexID FROM tv_incoming_config WHERE CompanyID = ?"), {company});
    // IndexID 0 skips the check. If the company's row is 7, then 0 and 7 are accepted and 8 is
    // refused; with no row yet, any id but 0 is refused.
    if (indexId != 0 && (!own.isValid() || own.toLongLong() != indexId))
        return -1;
    // Any non-zero option is stored as 1. The company comes last because it is the WHERE value of
    // the UPDATE and the last column of the INSERT, so one list serves both.
    const QVariantList v{configId != 0 ? 1 : 0, autoRecord != 0 ? 1 : 0, blacklist != 0 ? 1 : 0, company};
    if (own.isValid())
        db.run(QStringLiteral("UPDATE tv_incoming_config SET IncomingConfigID = ?, AutoRecord = ?, AAAAABR = ? WHERE CompanyID = ?"), v);
    else
        db.run(QStringLiteral("INSERT INTO tv_incoming_config (IncomingConfigID, AutoRecord, AAAAABR, CompanyID) VALUES (?, ?, ?, ?)"), v);
    return 0;
}

QByteArray blackList(Db& db, const QString& company, int* rows)
{
    QVariantList binds;
    const QString where = companyCondition(QStringLiteral("B.CompanyID"), company, binds);
    // WHERE 1 = 1 gives the company condition something to attach to. The ELSE label stands for
    // type 2, as saveBlackList adds entries of types 1 and 2 alone.
    return db.packet(QStringLiteral("SELECT B.IndexID, CASE B.ClientType WHEN 1 THEN '正式客户' ELSE '分类客户' END AS TypeName, "
                                    "B.ClientType, ")
                         + clientNameOf("B")
                         + QStringLiteral(" AS ClientName, B.ClientID, B.Remark FROM AAAAABR B WHERE 1 = 1") + where
                         + QStringLiteral(" ORDER BY B.IndexID"),
                     binds, rows);
}

int saveBlackList(Db& db, const QString& company, qint64 indexId, const QString& mode, qint64 clientType,
                  const QString& clientId, const QString& remark)
{
    const QString m = mode.trimmed().toUpper();
    // An entry is named by its id within the company and the companies under it.
    if (m == QLatin1String("D")) {
        QVariantList binds{indexId};
        const QString where = companyCondition(QStringLiteral("CompanyID"), company, binds);
        return db.run(QStringLiteral("DELETE FROM AAAAABR WHERE IndexID = ?") + where, binds) == 1 ? 0 : -1;
    }
    // Placed after the delete branch, so a delete ignores the remark.
    if (tooLong(remark, kLongText))
        return -1;
    if (m == QLatin1String("M")) {
        // The client of an entry stays; only its remark changes.
        QVariantList binds{remark, indexId};
        // The remark and the id are bound first because their placeholders stand before the
        // company's part.
        const QString where = companyCondition(QStringLiteral("CompanyID"), company, binds);
        return db.run(QStringLiteral("UPDATE AAAAABR SET Remark = ? WHERE IndexID = ?") + where, binds) == 1 ? 0 : -1;
    }
    if (m != QLatin1String("A"))
        return -1;
    const QString id = clientId.trimmed();
    // Also refuses client types other than 1 and 2, for which clientExists finds no table.
    if (!clientExists(db, clientType, id))
        return -1;
    // Looks at this very company, so a company above or below it may list the same client as well.
    if (db.scalar(QStringLiteral("SELECT 1 FROM AAAAABR WHERE CompanyID = ? AND ClientType = ? AND ClientID = ?"), {company, clientType, id}).isValid())
        return -4;
    db.run(QStringLiteral("INSERT INTO AAAAABR (CompanyID, ClientType, ClientID, Remark) VALUES (?, ?, ?, ?)"),
           {company, clientType, id, remark});
    return 0;
}

} // namespace tarvo::engine
