/*
 * Decides, stores and changes operators' rights, and keeps the record rights of single tree nodes.
 * A rights string is checked by isValidLimit and brought to full length by limitToStore before it
 * reaches the users' table, either directly through storeUserLimit or when an application is
 * audited. An application can be changed or deleted until its audit, which copies its stored
 * rights to the applicant. Record rights are stored as restrictions: a record with no row is open
 * to the person.
 */
#include "OperatorRights.h"
#include "OperatorLimit.h"
#include "TarvoDb.h"
#include <QDateTime>
#include <sqlite3.h>

namespace tarvo::engine {
namespace {

// The result is empty both for an unknown person and for a user with no rights string, so callers
// that must tell these apart ask isUser first.
QString limitOf(Db& db, const QString& person)
{
    return db.scalar(QStringLiteral("SELECT \"LIMIT\" FROM AAAAACV WHERE PersonID = ?"), {person}).toString();
}

bool isUser(Db& db, const QString& person)
{
    return db.scalar(QStringLiteral("SELECT 1 FROM AAAAACV WHERE PersonID = ?"), {person}).isValid();
}

QString now() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

bool auditedApplication(Db& db, qint64 id)
{
    return db.scalar(QStringLiteral("SELECT AuditPassed FROM tv_right_application WHERE IndexID = ?"), {id}).toInt() != 0;
}

// Member type nodes share one number range with card ids: 1000000007 stands for member type 7,
// while 25 is the card with id 25.
constexpr qint64 kMemberTypeBase = 1000000000;
const QString kMemberCards = QStringLiteral("AAAAACW");

// The record rights dialog's tables.
const char* const kRecordRightTables[] = {"AAAAAFT", "AAAAAEO", "AAAAABY", "AAAAADG", "AAAAAAJ", "AAAAABS", "AAAAAAC",
                                          "AAAAACL", "AAAAACG", "AAAAADM", "AAAAAFF", "AAAAACD", "AAAAACW"};

} // namespace

bool operatorHasRight(Db& db, const QString& operatorId, int module, int operation)
{
    // These two cases do not depend on a stored string, so they are answered without reading the
    // users' table.
    if (operatorId == kAdministrator || module == -1)
        return limitGrants(operatorId, QString(), module, operation);
    return limitGrants(operatorId, limitOf(db, operatorId), module, operation);
}

bool isValidLimit(const QString& limit)
{
    // Shorter strings pass, even an empty one, because limitToStore pads them; a longer one would
    // not be cut by that padding.
    if (limit.size() > kLimitLength)
        return false;
    for (QChar c : limit)
        if (c != QLatin1Char('0') && c != QLatin1Char('1') && c != QLatin1Char(' '))
            return false;
    return true;
}

QString limitToStore(const QString& wanted, const QString& current, bool byAdministrator)
{
    // The padding makes index 4018 (position 4019 counted from one) exist, so the write below
    // cannot fall outside the string.
    QString out = wanted.leftJustified(kLimitLength, QLatin1Char(' '));
    if (!byAdministrator) {
        // A current string too short to reach the position counts as not holding the right, so a
        // blank is kept.
        const QChar kept = current.size() >= kRightsAdminPosition ? current.at(kRightsAdminPosition - 1) : QLatin1Char(' ');
        out[kRightsAdminPosition - 1] = kept;
    }
    return out;
}

int storeUserLimit(Db& db, const QString& byOperator, const QString& person, const QString& limit)
{
    if (!isValidLimit(limit))
        return -2;
    // The operator's own id is compared without regard to case, so another spelling of it is still
    // refused.
    if (!isUser(db, person) || person == kAdministrator || person.compare(byOperator, Qt::CaseInsensitive) == 0)
        return -1;
    const QString stored = limitToStore(limit, limitOf(db, person), byOperator == kAdministrator);
    db.run(QStringLiteral("UPDATE AAAAACV SET \"LIMIT\" = ? WHERE PersonID = ?"), {stored, person});
    return 0;
}

QString applicantOf(Db& db, qint64 id)
{
    return db.scalar(QStringLiteral("SELECT ApplyPersonID FROM tv_right_application WHERE IndexID = ?"), {id}).toString();
}

int insertRightApplication(Db& db, RightApplication& a)
{
    if (!isValidLimit(a.limit) || !isUser(db, a.applicant) || a.applicant == kAdministrator)
        return kRaFailed;
    db.run(QStringLiteral("INSERT INTO tv_right_application (CompanyID, ApplyPersonID, ApplyDate, ApplyMemo, \"LIMIT\") VALUES (?, ?, ?, ?, ?)"),
           {a.company, a.applicant, a.applyDate.trimmed().isEmpty() ? now() : a.applyDate, a.applyMemo, a.limit});
    // The row id belongs to the last insert on this connection, so it must be read before any
    // other insert runs.
    a.id = sqlite3_last_insert_rowid(db.handle());
    return kRaOk;
}

int updateRightApplication(Db& db, const RightApplication& a)
{
    // An empty applicant doubles as the sign that the application does not exist.
    if (!isValidLimit(a.limit) || applicantOf(db, a.id).isEmpty())
        return kRaFailed;
    if (auditedApplication(db, a.id))
        return kRaAudited;
    // The applicant and company stay as they were first stored, whatever the caller passes in
    // these two fields.
    db.run(QStringLiteral("UPDATE tv_right_application SET ApplyDate = ?, ApplyMemo = ?, \"LIMIT\" = ?, AuditPersonID = '', "
                          "AuditSignID = '', AuditDate = '1990-01-01', AuditMemo = '', AuditPassed = 0, RightsAdmin = 0 WHERE IndexID = ?"),
           {a.applyDate.trimmed().isEmpty() ? now() : a.applyDate, a.applyMemo, a.limit, a.id});
    return kRaOk;
}

int deleteRightApplication(Db& db, qint64 id)
{
    if (applicantOf(db, id).isEmpty())
        return kRaFailed;
    if (auditedApplication(db, id))
        return kRaAudited;
    db.run(QStringLiteral("DELETE FROM tv_right_application WHERE IndexID = ?"), {id});
    return kRaOk;
}

int auditRightApplication(Db& db, const RightApplication& a)
{
    const QString applicant = applicantOf(db, a.id);
    // Without a.passed nothing is written, so a refusal leaves the application open. The applicant
    // is looked up again because the user may have been removed since applying.
    if (applicant.isEmpty() || !a.passed || !isUser(db, applicant))
        return kRaFailed;
    if (applicant.compare(a.auditor, Qt::CaseInsensitive) == 0)
        return kRaOwnAudit;
    if (auditedApplication(db, a.id))
        return kRaAudited;
    // The rights granted are those stored with the application; a.limit from the auditor's call is
    // not used.
    const QString applied = db.scalar(QStringLiteral("SELECT \"LIMIT\" FROM tv_right_application WHERE IndexID = ?"), {a.id}).toString();
    const bool byAdministrator = a.auditor == kAdministrator;
    QString rights = limitToStore(applied, limitOf(db, applicant), byAdministrator);
    // For the administrator the flag decides position 4019, even against what was applied for. For
    // another auditor limitToStore has already kept the applicant's present character there.
    if (byAdministrator)
        rights[kRightsAdminPosition - 1] = a.rightsAdmin ? QLatin1Char('1') : QLatin1Char('0');
    db.run(QStringLiteral("UPDATE tv_right_application SET AuditPersonID = ?, AuditSignID = ?, AuditDate = ?, AuditMemo = ?, "
                          "AuditPassed = 1, RightsAdmin = ? WHERE IndexID = ?"),
           {a.auditor, a.auditSign, a.auditDate.trimmed().isEmpty() ? now() : a.auditDate, a.auditMemo, a.rightsAdmin ? 1 : 0, a.id});
    db.run(QStringLiteral("UPDATE AAAAACV SET \"LIMIT\" = ? WHERE PersonID = ?"), {rights, applicant});
    return kRaOk;
}

bool hasRecordRights(const QString& table)
{
    for (const char* t : kRecordRightTables)
        if (table.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

int setRecordRights(Db& db, const QString& person, const QString& tableName, const QString& node, const RecordRightFlags& f)
{
    // Table names cannot be bound as values, so the name put into the SQL below is the matching
    // constant from the list, not the caller's text.
    QString table;
    for (const char* t : kRecordRightTables)
        if (tableName.trimmed().compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
            table = QLatin1String(t);
    if (table.isEmpty() || node.isEmpty() || !db.scalar(QStringLiteral("SELECT 1 FROM AAAAADG WHERE SelfID = ?"), {person}).isValid())
        return -1;
    const bool cards = table == kMemberCards;
    // The node's scope among the person's rows, and the records of its subtree (SelfID as text).
    QString scope, records;
    QVariantList scopeBinds, recordBinds;
    if (cards) {
        bool ok = false;
        const qint64 id = node.toLongLong(&ok);
        if (!ok)
            return -1;
        // For a single card the type comes out negative: card 25 gives -999999975, which matches
        // no member type as long as types are not negative. The condition then takes that card
        // alone.
        const qint64 type = id - kMemberTypeBase;
        scope = QStringLiteral("(SelfID = ? OR SelfID IN (SELECT CAST(CardID AS TEXT) FROM AAAAACW WHERE MemberTypeID = ?))");
        scopeBinds = {node, type};
        records = QStringLiteral("SELECT CAST(CardID AS TEXT) AS SelfID FROM AAAAACW WHERE CardID = ? OR MemberTypeID = ?");
        recordBinds = {id, type};
    } else {
        if (!db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE SelfID = ?").arg(table), {node}).isValid())
            return -1;
        // The root takes every record, so it needs no prefix test and no bind. Other nodes take
        // the ids that begin with theirs: node 00001 covers 00001 itself and 0000100002.
        const bool root = node == QLatin1String("00000");
        scope = root ? QStringLiteral("1") : QStringLiteral("substr(SelfID, 1, %1) = ?").arg(node.size());
        if (!root)
            scopeBinds = {node};
        records = QStringLiteral("SELECT SelfID FROM %1").arg(table) + (root ? QString() : QStringLiteral(" WHERE substr(SelfID, 1, %1) = ?").arg(node.size()));
        if (!root)
            recordBinds = {node};
    }
    const QString mine = QStringLiteral("PersonID = ? AND TableName = ? AND ");
    const QVariantList who{person, table};
    const bool nodeHasRow = db.scalar(QStringLiteral("SELECT 1 FROM AAAAAAM WHERE PersonID = ? AND TableName = ? AND SelfID = ?"),
                                      {person, table, node}).isValid();
    const QVariantList flags{int(f.query), int(f.add), int(f.modify), int(f.remove), int(f.data)};
    // When all five rights are allowed the rows are deleted rather than set to 1, since a missing
    // row already means no restriction.
    if (nodeHasRow) {
        if (f.all())
            db.run(QStringLiteral("DELETE FROM AAAAAAM WHERE ") + mine + scope, who + scopeBinds);
        else
            db.run(QStringLiteral("UPDATE AAAAAAM SET CanQuery = ?, CanAdd = ?, CanModify = ?, CanDelete = ?, CanData = ? WHERE ") + mine + scope,
                   flags + who + scopeBinds);
        return 0;
    }
    if (f.all())
        return 0;
    // Rows deeper in the subtree may exist although the node has none; they are removed first so
    // that the insert does not leave two rows for one record.
    db.run(QStringLiteral("DELETE FROM AAAAAAM WHERE ") + mine + scope, who + scopeBinds);
    // The binds follow the text: person and table, the five flags, then the values of the inner
    // record query.
    db.run(QStringLiteral("INSERT INTO AAAAAAM (PersonID, TableName, SelfID, CanQuery, CanAdd, CanModify, CanDelete, CanData) "
                          "SELECT ?, ?, R.SelfID, ?, ?, ?, ?, ? FROM (") + records + QStringLiteral(") R"),
           who + flags + recordBinds);
    return 0;
}

int clearRecordRights(Db& db)
{
    db.run(QStringLiteral("DELETE FROM AAAAAAM"));
    return 0;
}

} // namespace tarvo::engine
