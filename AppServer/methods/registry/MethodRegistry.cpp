/*
 * Holds the table of server methods and runs each call through the same checks. A registration
 * lands in a list and in two hash indexes; later declarations (right, company, costs, prepare
 * step) amend the indexed copies only, so a method must be added before anything is declared for
 * it. A call enters invoke, which settles the right, then the company argument, then the cost
 * mask, and after that runs the method plainly, inside a save group's transaction or in one of its
 * own. The argument accessors turn loosely typed client values into C++ ones or throw MethodFault.
 */
#include "MethodRegistry.h"
#include "CallFault.h"
#include "CostFigures.h"
#include "OperatorLimit.h"
#include <optional>
#include <atomic>
#include "Dispatch.h"
#include "Packet.h"
#include "Wire.h"
#include <QDebug>
#include <sqlite3.h>

namespace tarvo {

static QString kindName(const QVariant& v) { return QString::fromLatin1(v.typeName() ? v.typeName() : "null"); }

// Null gives a null string, and numbers and booleans pass as their text, so callers see a fault
// only for other kinds such as lists. The index is not checked here; the fault text counts
// arguments from 1.
QString MethodCall::text(int i) const
{
    const QVariant& v = args.at(i);
    switch (v.typeId()) {
    case QMetaType::QString: return v.toString();
    case QMetaType::UnknownType:
    case QMetaType::Nullptr: return QString();
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
    case QMetaType::Bool: return v.toString();
    default: throw MethodFault(QStringLiteral("argument %1: text expected, got %2").arg(i + 1).arg(kindName(v)).toStdString());
    }
}

// Null counts as 0, but empty or non-numeric text is a fault, because toLongLong clears ok for it.
qint64 MethodCall::integer(int i) const
{
    const QVariant& v = args.at(i);
    bool ok = true;
    qint64 n = 0;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int: n = wire::integerOf(v); break;
    case QMetaType::Bool: n = v.toBool() ? 1 : 0; break;
    case QMetaType::Double: {
        const double d = v.toDouble();
        // A double passes only when it is whole: 2.0 survives the round trip through qint64, while
        // 2.5 comes back as 2 and is refused.
        ok = d == double(qint64(d));
        n = qint64(d);
        break;
    }
    case QMetaType::QString: n = v.toString().trimmed().toLongLong(&ok); break;
    case QMetaType::UnknownType:
    case QMetaType::Nullptr: n = 0; break;
    default: ok = false;
    }
    if (!ok)
        throw MethodFault(QStringLiteral("argument %1: integer expected").arg(i + 1).toStdString());
    return n;
}

// Follows integer(): null reads as 0, and empty or unparsable text is a fault.
double MethodCall::real(int i) const
{
    const QVariant& v = args.at(i);
    bool ok = true;
    double d = 0;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double: d = wire::realOf(v); break;
    case QMetaType::Bool: d = v.toDouble(); break;
    case QMetaType::QString: d = v.toString().trimmed().toDouble(&ok); break;
    case QMetaType::UnknownType:
    case QMetaType::Nullptr: break;
    default: ok = false;
    }
    if (!ok)
        throw MethodFault(QStringLiteral("argument %1: number expected").arg(i + 1).toStdString());
    return d;
}

// Blank text is false here though integer() would refuse it. Other text must be a whole number:
// "1" is true, "0" false, "yes" a fault.
bool MethodCall::boolean(int i) const
{
    const QVariant& v = args.at(i);
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        if (s == QLatin1String("true"))
            return true;
        if (s == QLatin1String("false") || s.isEmpty())
            return false;
    }
    return integer(i) != 0;
}

MethodRegistry& MethodRegistry::instance()
{
    static MethodRegistry r;
    return r;
}

MethodRegistry::MethodRegistry() = default;

void MethodRegistry::add(int disp, unsigned flags, MethodFn fn)
{
    add(disp, flags, fn, -1);
}

// Both indexes get their own copy of the entry. Registering a number again replaces the indexed
// copies, so whatever was declared for the first registration has to be declared again.
void MethodRegistry::add(int disp, unsigned flags, MethodFn fn, int resultPos)
{
    MethodInfo m{disp, disp::nameOf(disp), disp::argcOf(disp), flags, fn, resultPos};
    // Appended before the name is checked, so the list also shows repeats and numbers the dispatch
    // list lacks.
    m_added.append(m);
    if (m.name.isEmpty()) {
        qWarning("method %d is not in the dispatch list", disp);
        return;
    }
    m_byDisp.insert(disp, m);
    m_byName.insert(m.name.toLower(), m);
}

namespace {
// Changes a registered method in both indexes; warns of one not registered.
template <typename Change>
void amend(QHash<int, MethodInfo>& byDisp, QHash<QString, MethodInfo>& byName, int disp, const char* what, Change change)
{
    // The change runs twice, once on each index's copy, so it must give the same outcome both
    // times and not use up what it captured. The copy in m_added stays as it was at registration.
    auto it = byDisp.find(disp);
    if (it == byDisp.end()) {
        qWarning("%s method %d, which is not registered", what, disp);
        return;
    }
    change(*it);
    change(byName[it->name.toLower()]);
}
} // namespace

void MethodRegistry::requireRight(int disp, MethodRight right)
{
    amend(m_byDisp, m_byName, disp, "a right declared for", [&](MethodInfo& m) {
        m.right = right;
        m.guardDeclared = true;
    });
}

// A blank reason leaves the guard undeclared, even if a right had been declared before, so
// undeclared() reports the method.
void MethodRegistry::openToAll(int disp, const char* reason)
{
    amend(m_byDisp, m_byName, disp, "openness declared for", [&](MethodInfo& m) {
        m.right = MethodRight{};
        m.openReason = QString::fromUtf8(reason);
        m.guardDeclared = !m.openReason.trimmed().isEmpty();
    });
}

// An index outside 0 to argc - 1 ends the process through qFatal, whereas an unregistered method
// only draws a warning.
void MethodRegistry::companyArgument(int disp, int index, CompanyUse use)
{
    amend(m_byDisp, m_byName, disp, "a company argument declared for", [&](MethodInfo& m) {
        if (index < 0 || index >= m.argc)
            qFatal("method %d: company argument %d out of its %d arguments", disp, index, m.argc);
        m.company = CompanyArg{index, use};
    });
}

void MethodRegistry::costColumns(int disp, std::initializer_list<const char*> columns)
{
    amend(m_byDisp, m_byName, disp, "cost columns declared for", [&](MethodInfo& m) {
        for (const char* c : columns)
            m.costColumns.append(QByteArray(c).toLower());
    });
}

// Positions add up over repeated calls, but `when` is replaced, so the last one given decides for
// all positions of the method.
void MethodRegistry::costValues(int disp, std::initializer_list<int> positions, bool (*when)(const MethodCall&))
{
    amend(m_byDisp, m_byName, disp, "cost values declared for", [&](MethodInfo& m) {
        for (int p : positions) {
            if (p < 0 || p >= m.argc)
                qFatal("method %d: cost value %d out of its %d arguments", disp, p, m.argc);
            m.costValues.append(p);
        }
        m.costValuesFor = when;
    });
}

void MethodRegistry::masksItself(int disp, std::initializer_list<const char*> columns)
{
    amend(m_byDisp, m_byName, disp, "own cost columns declared for", [&](MethodInfo& m) {
        for (const char* c : columns)
            m.ownCostColumns.append(QByteArray(c).toLower());
    });
}

// With this set, invoke builds no column mask and zeroes no out-values for the method.
void MethodRegistry::runsClientSql(int disp)
{
    amend(m_byDisp, m_byName, disp, "client SQL declared for", [](MethodInfo& m) { m.clientSql = true; });
}

// Walks m_added for its order but asks the indexed copy, since declarations reach only that one. A
// method registered twice without a guard is listed twice.
QStringList MethodRegistry::undeclared() const
{
    QStringList out;
    for (const MethodInfo& m : m_added) {
        const MethodInfo* kept = find(m.disp);
        if (kept && !kept->guardDeclared)
            out << QStringLiteral("%1 (%2)").arg(kept->name).arg(kept->disp);
    }
    return out;
}

// The rule is tested before the module because a rule may leave the module at its default -1,
// which would otherwise read as open.
QString MethodInfo::guardText() const
{
    QString g;
    if (!guardDeclared)
        g = QStringLiteral("UNDECLARED");
    else if (right.rule)
        g = right.module > 0 ? QStringLiteral("rule (right %1.%2)").arg(right.module).arg(right.operation) : QStringLiteral("rule");
    else if (right.module == 0)
        g = QStringLiteral("administrator");
    else if (right.module > 0)
        g = QStringLiteral("right %1.%2").arg(right.module).arg(right.operation);
    else
        g = ((flags & PreLogin) ? QStringLiteral("open before the login: ") : QStringLiteral("open to every logged-in operator: ")) + openReason;
    if (company.index >= 0)
        g += QStringLiteral("; company argument %1 (%2)").arg(company.index).arg(company.use == CompanyUse::Write ? "write" : "read");
    if (clientSql)
        g += QStringLiteral("; client SQL, its costs read as NULL by the authorizer");
    if (!ownCostColumns.isEmpty())
        g += QStringLiteral("; masks %1 itself").arg(QString::fromLatin1(QByteArrayList(ownCostColumns).join(',')));
    if (!costColumns.isEmpty() || !costValues.isEmpty())
        g += QStringLiteral("; cost columns %1 values %2")
                 .arg(QString::fromLatin1(costColumns.isEmpty() ? QByteArray("-") : QByteArrayList(costColumns).join(',')))
                 .arg(costValues.isEmpty() ? QStringLiteral("-") : [&] {
                     QStringList v;
                     for (int p : costValues)
                         v << QString::number(p);
                     return v.join(QLatin1Char(','));
                 }());
    return g;
}

// The step runs only for methods flagged FailsAsResult (Writes includes it); invoke takes the
// plain path for others before reaching it.
void MethodRegistry::prepareWith(int disp, MethodFn prepare)
{
    amend(m_byDisp, m_byName, disp, "a prepare step given to", [&](MethodInfo& m) { m.prepare = prepare; });
}

// The pointer leads into the index, so it should not be kept across a later add, which may move
// the entries.
const MethodInfo* MethodRegistry::find(int disp) const
{
    auto it = m_byDisp.constFind(disp);
    return it == m_byDisp.constEnd() ? nullptr : &it.value();
}

const MethodInfo* MethodRegistry::find(const QString& name) const
{
    QString n = name.trimmed().toLower();
    // Compared after lowering the case; the prefix is 17 characters long, so
    // "DataModuleServer.Foo" is looked up as "foo".
    if (n.startsWith(QLatin1String("datamoduleserver.")))
        n = n.mid(17);
    auto it = m_byName.constFind(n);
    return it == m_byName.constEnd() ? nullptr : &it.value();
}

// For an unverified session argument 0 must exist and be readable as text.
QString actingOperator(const MethodCall& c)
{
    return c.session.verified() ? c.session.operatorId() : c.text(0).trimmed();
}

// Writing needs an exact match after trimming, unlike reading: an operator of "001" may write
// "001" but not "00102", and a blank company is refused him.
bool mayWriteCompany(const MethodCall& c, const QString& company)
{
    const QString all = QStringLiteral("00000");
    if (!c.session.verified() || c.session.operatorId() == all)
        return true;
    const QString own = c.session.companyId().trimmed();
    return own.isEmpty() || own == all || company.trimmed() == own;
}

namespace {
// The company whose figures alone an operator reads: empty for one who reads every company's (the
// administrator, an operator of every company or of the head office).
QString readScope(const MethodCall& c)
{
    const QString all = QStringLiteral("00000");
    if (!c.session.verified() || c.session.operatorId() == all)
        return QString();
    const QString own = c.session.companyId().trimmed();
    if (own.isEmpty() || own == all || !c.session.db().isOpen())
        return QString();
    // Asked of the account set on each call, so a change of the head office flag counts at once; a
    // value other than 1 makes the operator a branch's.
    const bool head = c.session.db().scalar(QStringLiteral("SELECT IsHeadQuarter FROM AAAAACD WHERE SelfID = ?"), {own}).toInt() == 1;
    return head ? QString() : own;
}

bool meansEveryCompany(const QString& company) { return company.trimmed().isEmpty() || company.trimmed() == QLatin1String("00000"); }
} // namespace

// Answers true for "every company" even to a branch operator, because invoke has by then put his
// own company in a declared argument. A method calling this on an undeclared argument must narrow
// the figures itself. For an operator of "001", "00102" passes and "002" does not.
bool mayReadCompany(const MethodCall& c, const QString& company)
{
    const QString own = readScope(c);
    // A company covers the companies under it (their ids start with its own).
    return own.isEmpty() || meansEveryCompany(company) || company.trimmed().startsWith(own, Qt::CaseInsensitive);
}

bool seesCosts(const MethodCall& c)
{
    Session& s = c.session;
    if (s.verified())
        return s.operatorId() == QLatin1String("00000") || s.heldRight(costfigures::kCostRight, 1);
    if (s.config().requireLogin)
        return true;   // before the login: the methods that run then hold no figures
    // A server serving without a login restricts the operator the call names.
    const QString op = c.args.isEmpty() ? QString() : c.args.first().toString().trimmed();
    // Read with toString rather than text(), since the first argument need not be an operator and
    // a list there must not become a fault.
    if (op.isEmpty() || op == QLatin1String("00000") || !s.db().isOpen())
        return true;
    // LIMIT is an SQL keyword, so the column name has to stay quoted.
    const QString limit = s.db().scalar(QStringLiteral("SELECT \"LIMIT\" FROM AAAAACV WHERE PersonID = ?"), {op}).toString();
    return limitGrants(op, limit, costfigures::kCostRight, 1);
}

// Before verification, a server requiring a login lets through only methods with neither a rule
// nor a module other than -1. After it, a rule takes precedence over module and operation.
bool mayRun(const MethodInfo& m, MethodCall& c)
{
    Session& s = c.session;
    if (!s.verified())
        return !s.config().requireLogin || (!m.right.rule && m.right.module == -1);
    s.rightsString();   // fresh for this call, its rules and the statements of its client SQL
    if (m.right.rule)
        return m.right.rule(c);
    return s.hasRight(m.right.module, m.right.operation);
}

namespace callfault {
namespace {
// One switch for the whole process, atomic so that one thread may set it while others serve calls.
std::atomic<bool> g_everyCall{false};
}
void setEveryCall(bool on) { g_everyCall = on; }
bool everyCall() { return g_everyCall; }
} // namespace callfault

namespace {
bool connectionCall(int disp)
{
    return disp == disp::CheckServerEdition || disp == disp::CheckDatabase || disp == disp::VerifyPassword
           || disp == disp::ResumeSession || disp == disp::Logout;
}
} // namespace

// The deliberate fault is thrown ahead of everything else, so it reaches the caller as a fault
// even for methods that answer database failures with -2.
void invoke(const MethodInfo& m, MethodCall& c)
{
    if (callfault::everyCall() && !connectionCall(m.disp))
        throw MethodFault("the server failed this call on purpose");
    // Set before the checks because a refusal also writes a result code: with five arguments,
    // position 2 puts it in args[2], and -1 in args[4].
    c.resultPos = m.resultPos;
    auto failedInDatabase = [&](const DbError& e) {
        qWarning().noquote() << m.name << "failed in the database:" << e.what();
        // Nothing of an earlier call is left for the next fetch.
        c.session.prepare(wire::emptyPacket());
        c.setResult(-2);
    };
    bool allowed = false;
    try {
        allowed = mayRun(m, c);
    } catch (const DbError& e) {
        // A right decided by what the books hold (an order delivered) fails like the call would.
        if (!(m.flags & FailsAsResult))
            throw;
        failedInDatabase(e);
        return;
    }
    // The company the method names must be one the operator may read or write.
    if (allowed && m.company.index >= 0) {
        // Runs only once the right is granted; a company argument of the wrong kind is a fault,
        // not a refusal.
        const QString company = c.text(m.company.index);
        if (m.company.use == CompanyUse::Write) {
            allowed = mayWriteCompany(c, company);
        } else if (const QString own = readScope(c); !own.isEmpty()) {
            // "Every company" read by an operator of one branch is his own company's figures.
            if (meansEveryCompany(company))
                c.set(m.company.index, own);
            else
                allowed = company.trimmed().startsWith(own, Qt::CaseInsensitive);
        }
    }
    // The emptied packet keeps a client that fetches after a refusal from receiving rows of an
    // earlier call.
    if (!allowed) {
        c.session.prepare(wire::emptyPacket());
        c.setResult(disp::kNoRight);
        return;
    }
    // Costs go out as NULL (result columns) or 0 (out-values) to an operator who may not see them.
    std::optional<ColumnMaskScope> masked;
    // Lives until invoke returns, so the mask is in place while the method builds its result.
    if (!m.clientSql && !seesCosts(c))
        masked.emplace(costfigures::maskFor(m.costColumns, m.ownCostColumns));
    // Must follow the method, which fills the out-values. The costValuesFor test therefore sees
    // the arguments as the method left them, not as the client sent them.
    const auto maskValues = [&] {
        if (masked && !m.costValues.isEmpty() && (!m.costValuesFor || m.costValuesFor(c)))
            for (int p : m.costValues)
                c.set(p, 0);
    };
    // Without the flag there is no transaction and a database error goes to the caller as an
    // exception.
    if (!(m.flags & FailsAsResult)) {
        m.fn(c);
        maskValues();
        return;
    }
    try {
        // Inside the try, so a database error in the prepare step also becomes -2.
        if (m.prepare)
            m.prepare(c);
        // A save group's write lock is taken by its first write that passed its right check.
        if ((m.flags & Writes) == Writes && c.session.saveGroup() == Session::GroupState::Open)
            c.session.lockSaveGroup();
        // Compared with == because Writes is 48 (32 + 16): a read flagged FailsAsResult alone
        // gives 16, which is nonzero but no write. SQLite reports autocommit off while a
        // transaction is open.
        if ((m.flags & Writes) == Writes && !sqlite3_get_autocommit(c.session.db().handle())) {
            // Inside a save group (one transaction over a record's calls): the call keeps or
            // undoes only its own changes; the group's end keeps or undoes them all.
            Db& db = c.session.db();
            // Prepared once per connection: every row save of a group opens and releases one.
            db.run(QStringLiteral("SAVEPOINT tarvo_call"));
            // Marks how much earlier calls of the group have queued, so undoing this call leaves
            // their entries: with 3 queued before and 2 added, the queue goes back to 3.
            const qsizetype pending = c.session.pendingAfterCommit(), checks = c.session.pendingCommitChecks();
            auto undo = [&] {
                // ROLLBACK TO undoes the changes but leaves the savepoint open, hence the RELEASE
                // after it. Plain sqlite3_exec returns codes and does not throw, so the exception
                // being handled is not replaced.
                sqlite3_exec(db.handle(), "ROLLBACK TO tarvo_call", nullptr, nullptr, nullptr);
                sqlite3_exec(db.handle(), "RELEASE tarvo_call", nullptr, nullptr, nullptr);
                c.session.dropAfterCommit(pending);
                c.session.dropCommitChecks(checks);
            };
            try {
                m.fn(c);
            } catch (...) {
                undo();
                throw;
            }
            // Releasing merges the changes into the group's transaction without committing them;
            // the queued checks and after-commit work stay for the group's end.
            if (c.result() >= 0)
                db.run(QStringLiteral("RELEASE tarvo_call"));
            else
                undo();
        } else if ((m.flags & Writes) == Writes) {
            // Starts with empty queues so that nothing left by an earlier call runs with this one.
            c.session.dropAfterCommit();
            c.session.dropCommitChecks();
            bool kept = false;
            // The writers of the account set take their turns in the server's write gate, in
            // the order they came, before SQLite's lock is asked for; when they queue, the one
            // ahead may run this transaction for this call (Session::runInWriteTurn).
            try {
                // The closure refers to this call's arguments and `kept` by reference, so it must
                // have finished when runInWriteTurn returns, whichever caller ran it.
                c.session.runInWriteTurn([&] {
                    Transaction tx(c.session.db());
                    m.fn(c);
                    // The call is its own transaction: what must hold when it is kept holds now.
                    if (c.result() >= 0)
                        if (const int refused = c.session.runCommitChecks(); refused < 0)
                            c.setResult(refused);
                    // The checks ran before the commit, where a refusal can still undo the
                    // changes: if one answers -7, that becomes the result and the commit below is
                    // skipped.
                    c.session.dropCommitChecks();
                    if (c.result() >= 0) {
                        tx.commit();
                        // Set only after commit returns, so a commit that throws never leads to
                        // the after-commit work.
                        kept = true;
                    }
                });
            } catch (...) {
                c.session.dropAfterCommit();
                c.session.dropCommitChecks();
                throw;
            }
            // Runs outside the closure, when the transaction is already closed.
            if (kept)
                c.session.runAfterCommit();
            else
                c.session.dropAfterCommit();
        } else {
            m.fn(c);
        }
    } catch (const DbError& e) {
        failedInDatabase(e);
    }
    maskValues();
}

} // namespace tarvo
