#pragma once
// The rights domain: an operator's rights as the users' table holds them, the record rights of
// master data, and which companies a figure covers.
//
// An operator's rights as the rights string of the users' table holds them (seven operations per
// module, "1" for a right held), the rules that change rights strings (storing one, applying for
// one and approving the application) and the record rights of master data.
#include <QString>

namespace tarvo {
class Db;
}

namespace tarvo::engine {

// Right `operation` (1 view …) of module `module` for an operator, by the rules of limitGrants
// (OperatorLimit.h): the administrator holds every right, module -1 is open, module 0 is his alone.
bool operatorHasRight(Db& db, const QString& operatorId, int module, int operation);

// The length every stored rights string has at least (modules up to 1299).
constexpr int kLimitLength = 9100;
// Module 574 operation 1: the user administration right, character 4019.
constexpr int kRightsAdminPosition = 574 * 7 + 1;

// Whether a rights string may be stored: only '0', '1' and blanks, at most kLimitLength characters.
bool isValidLimit(const QString& limit);
// The string to store for a user: `wanted` padded with blanks to kLimitLength, its character
// 4019 taken from `current` unless `byAdministrator`.
QString limitToStore(const QString& wanted, const QString& current, bool byAdministrator);

// Stores a user's rights string as `byOperator` changes it: 0; -1 no such user, the
// administrator or the operator himself (only the administrator changes his own, and he needs
// none); -2 a string that is not a rights string.
int storeUserLimit(Db& db, const QString& byOperator, const QString& person, const QString& limit);

// Right applications (table tv_right_application).
constexpr int kRightAuditModule = 589;
enum RightApplicationCode : int {
    kRaOk = 0,
    kRaFailed = -1,       // bad input, no such application or applicant
    kRaAudited = -4,      // audited applications are neither changed, deleted nor audited again
    kRaOwnAudit = -5,     // nobody approves his own application
};
struct RightApplication
{
    qint64 id = 0;
    QString company, applicant, applyDate, applyMemo, limit;
    QString auditor, auditSign, auditDate, auditMemo;
    bool passed = false, rightsAdmin = false;
};
// The applicant of a stored application, empty when there is none.
QString applicantOf(Db& db, qint64 id);
// "I": a new application; its id is written back.
int insertRightApplication(Db& db, RightApplication& a);
// "U": the applicant's text, date and rights change; the audit fields are cleared.
int updateRightApplication(Db& db, const RightApplication& a);
// "D".
int deleteRightApplication(Db& db, qint64 id);
// "A": the audit of application a.id by a.auditor (who must not be the applicant): recorded and
// the applied rights become the applicant's (character 4019 only when the administrator audits,
// set from rightsAdmin). Needs a.passed.
int auditRightApplication(Db& db, const RightApplication& a);

// Record rights (table AAAAAAM) of a person on a node of one of the tables record rights apply to:
// the node and its subtree (member cards: a member type node, 1000000000 + its type, or one
// card). Set-based: a node with a row has its scope's rows updated (or removed when all five are
// allowed); a node without one, unless all five are allowed, gets one row per record of its
// subtree. 0, or -1 for an unknown table, person or node.
struct RecordRightFlags
{
    bool query = true, add = true, modify = true, remove = true, data = true;
    bool all() const { return query && add && modify && remove && data; }
};
int setRecordRights(Db& db, const QString& person, const QString& table, const QString& node, const RecordRightFlags& flags);
// Every record right of everyone removed: all records unrestricted again.
int clearRecordRights(Db& db);
// Whether record rights apply to the table (the thirteen tables of the record rights dialog).
bool hasRecordRights(const QString& table);

} // namespace tarvo::engine
