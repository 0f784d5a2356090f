// The rights family: the rights other families' methods need of the session's operator (declared
// here, after every family registered), the master-data tables client SQL writes only with the
// right to change them in their list, and the methods of the right applications and the record
// rights. The operator is always the session's own.
#include "BasicTables.h"
#include "Dispatch.h"
#include "MasterData.h"
#include "args/MethodArgs.h"
#include "MethodRegistry.h"
#include "OperatorLimit.h"
#include "OperatorRights.h"

namespace tarvo {
namespace {

constexpr int kUserRights = 574;     // the user list and the rights editor
constexpr int kRecordRights = 575;   // the record rights of master data

bool sameId(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

// Tables a master-data list edits besides the kinds' own: further codes and units of the wares,
// the members of colour and size groups.
int editModuleOf(const QString& table)
{
    const QChar kind = billtypes::BasicKindOfTable(table);
    if (!kind.isNull())
        return engine::isListKind(kind) ? engine::writeModuleOf(kind) : 0;
    static const QHash<QString, QChar> owners{
        {QStringLiteral("aaaaafv"), QLatin1Char('P')},
        {QStringLiteral("aaaaafx"), QLatin1Char('P')},
        {QStringLiteral("aaaacdf"), QLatin1Char('P')},
        {QStringLiteral("aaaaaca"), QLatin1Char('1')},
        {QStringLiteral("aaaaaea"), QLatin1Char('2')},
    };
    const QChar owner = owners.value(table.toLower());
    return owner.isNull() ? 0 : engine::writeModuleOf(owner);
}

namespace A = args::SaveRightApplication;

// Who may store an application of each kind: a new one only for oneself; a change or deletion by
// the applicant or an auditor; an audit by an auditor (not of his own, which the rule refuses).
bool mayStoreRightApplication(MethodCall& c)
{
    Session& s = c.session;
    if (s.readOnly())
        return false;
    const QString kind = c.text(A::Kind).trimmed().toUpper();
    if (kind == QLatin1String("I")) {
        const QString applicant = c.text(A::ApplicantID).trimmed();
        return applicant.isEmpty() || sameId(applicant, s.operatorId());
    }
    if (kind == QLatin1String("A"))
        return s.hasRight(engine::kRightAuditModule, 1);
    if (kind == QLatin1String("U") || kind == QLatin1String("D")) {
        const QString applicant = engine::applicantOf(s.db(), c.integer(A::ApplyID));
        return applicant.isEmpty() || sameId(applicant, s.operatorId()) || s.hasRight(engine::kRightAuditModule, 1);
    }
    return true;   // an unknown kind is answered by the method
}

// SaveRightApplication (OperatorID, CompanyID, Kind, ApplyID, ApplyDate, ApplicantID, ApplyMemo,
// AuditDate, AuditorID, AuditSignID, AuditMemo, AuditPassed, RightsAdmin, Rights, var Result):
// 0 done; -1 bad input or no such application; -4 already audited; -5 one's own application.
void saveRightApplication(MethodCall& c)
{
    Session& s = c.session;
    Db& db = s.db();
    engine::RightApplication a;
    a.id = c.integer(A::ApplyID);
    a.company = s.companyId();
    a.applicant = s.operatorId();
    a.applyDate = c.text(A::ApplyDate);
    a.applyMemo = c.text(A::ApplyMemo);
    a.limit = c.text(A::Rights);
    a.auditor = s.operatorId();
    a.auditSign = c.text(A::AuditSignID).trimmed();
    a.auditDate = c.text(A::AuditDate);
    a.auditMemo = c.text(A::AuditMemo);
    a.passed = c.integer(A::AuditPassed) != 0;
    a.rightsAdmin = c.integer(A::RightsAdmin) != 0;
    const QString kind = c.text(A::Kind).trimmed().toUpper();
    int code = engine::kRaFailed;
    if (kind == QLatin1String("I"))
        code = engine::insertRightApplication(db, a);
    else if (kind == QLatin1String("U"))
        code = engine::updateRightApplication(db, a);
    else if (kind == QLatin1String("D"))
        code = engine::deleteRightApplication(db, a.id);
    else if (kind == QLatin1String("A"))
        // The signature is the auditor's own (the client confirmed his password).
        code = a.auditSign.isEmpty() || sameId(a.auditSign, a.auditor) ? engine::auditRightApplication(db, a) : engine::kRaFailed;
    c.setResult(code);
}

// OpenRightApplications (OperatorID, CompanyFilter, DateFrom, DateTo, var Result): the
// applications made in the dates (blank: no bound); an auditor sees those of the company filter
// (blank or "00000": every company), anyone else only his own. Result: the number of rows.
void openRightApplications(MethodCall& c)
{
    Session& s = c.session;
    QString sql = QStringLiteral(
        "SELECT A.IndexID, IFNULL(P.LongName, '') AS ApplyPerson, A.ApplyPersonID, A.ApplyDate, A.ApplyMemo, "
        "IFNULL(Q.LongName, '') AS AuditPerson, A.AuditPersonID, A.AuditDate, A.AuditMemo, "
        "CASE WHEN A.AuditPassed = 1 THEN '已审核' ELSE '未审核' END AS AuditStateCN, A.SysID, A.\"LIMIT\" AS \"Limit\" "
        "FROM tv_right_application A LEFT JOIN AAAAADG P ON P.SelfID = A.ApplyPersonID "
        "LEFT JOIN AAAAADG Q ON Q.SelfID = A.AuditPersonID WHERE 1");
    QVariantList binds;
    const QString from = c.text(2).trimmed().left(10), to = c.text(3).trimmed().left(10);
    if (!from.isEmpty()) {
        sql += QStringLiteral(" AND substr(A.ApplyDate, 1, 10) >= ?");
        binds << from;
    }
    if (!to.isEmpty()) {
        sql += QStringLiteral(" AND substr(A.ApplyDate, 1, 10) <= ?");
        binds << to;
    }
    if (s.hasRight(engine::kRightAuditModule, 1)) {
        const QString company = c.text(1).trimmed();
        if (!company.isEmpty() && company != kAdministrator) {
            sql += QStringLiteral(" AND A.CompanyID = ?");
            binds << company;
        }
    } else {
        sql += QStringLiteral(" AND A.ApplyPersonID = ?");
        binds << s.operatorId();
    }
    sql += QStringLiteral(" ORDER BY A.IndexID");
    int rows = 0;
    s.prepare(s.db().packet(sql, binds, &rows));
    c.setResult(rows);
}

namespace R = args::SetRecordRights;

// SetRecordRights (PersonID, TableName, NodeID, CanQuery, CanAdd, CanModify, CanDelete, CanData,
// var Result): the record rights of a person on a node and its subtree, in one statement per
// step whatever the size of the subtree; a blank TableName clears every record right. 0 or -1.
void setRecordRights(MethodCall& c)
{
    Db& db = c.session.db();
    if (c.session.readOnly()) {
        c.setResult(disp::kNoRight);
        return;
    }
    if (c.text(R::TableName).trimmed().isEmpty()) {
        c.setResult(engine::clearRecordRights(db));
        return;
    }
    engine::RecordRightFlags f;
    f.query = c.integer(R::CanQuery) != 0;
    f.add = c.integer(R::CanAdd) != 0;
    f.modify = c.integer(R::CanModify) != 0;
    f.remove = c.integer(R::CanDelete) != 0;
    f.data = c.integer(R::CanData) != 0;
    c.setResult(engine::setRecordRights(db, c.text(R::PersonID).trimmed(), c.text(R::TableName).trimmed(), c.text(R::NodeID).trimmed(), f));
}

} // namespace

void registerRightsMethods(MethodRegistry& r)
{
    setEditModuleOfTable(editModuleOf);
    r.add(disp::SaveRightApplication, NeedsDatabase | OperatorArg | Writes, saveRightApplication);
    r.add(disp::OpenRightApplications, NeedsDatabase | OperatorArg | FailsAsResult, openRightApplications);
    r.openToAll(disp::OpenRightApplications, "an operator sees his own applications; an auditor those of the company");
    r.add(disp::SetRecordRights, NeedsDatabase | Writes, setRecordRights);

    r.requireRight(disp::SaveRightApplication, MethodRight{-1, 1, mayStoreRightApplication});
    r.requireRight(disp::SetRecordRights, kRecordRights, 1);
    r.requireRight(disp::UserRightOperation, kUserRights, 1);
}

} // namespace tarvo
