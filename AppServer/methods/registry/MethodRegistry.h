#pragma once
// Server methods by dispatch number and by name: what each takes and the function that runs it.
// Each method family registers its own (see AllMethods); the argument count of each comes from
// the dispatch list, the one place both sides read it from.
#include "Dispatch.h"
#include "Session.h"
#include <QVariantList>
#include <any>
#include <optional>
#include <stdexcept>
#include <initializer_list>

namespace tarvo {

// Raised by a method (or its argument accessors) for a call the server refuses as a whole; the
// client receives it as a fault. Business failures are result codes instead.
struct MethodFault : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

class MethodCall
{
public:
    MethodCall(Session& s, QVariantList& args) : session(s), args(args) {}
    Session& session;
    QVariantList& args;
    std::optional<QVariant> ret;
    // What the method's prepare step (MethodInfo::prepare) made for it, else empty.
    std::any prepared;

    // Typed access to argument i (0-based); a value of the wrong kind is a fault.
    QString text(int i) const;
    qint64 integer(int i) const;
    double real(int i) const;
    bool boolean(int i) const;
    void set(int i, const QVariant& v) { args[i] = v; }
    // The last argument is the result code by convention.
    void setResult(int code) { args[resultIndex()] = code; }
    int result() const { return args.value(resultIndex()).toInt(); }
    // Where the result code sits when out-values follow it (from the registration).
    int resultPos = -1;
    int resultIndex() const { return resultPos >= 0 ? resultPos : int(args.size()) - 1; }
};

// The operator a call acts for, whose restrictions apply: the session's verified operator, else
// the operator argument (the first).
QString actingOperator(const MethodCall& c);
// Whether the call's operator may write the figures of `company`: the administrator and an operator
// of every company may write any company's, any other operator only its own company's.
bool mayWriteCompany(const MethodCall& c, const QString& company);
// Whether the call's operator may read the figures of `company`: the administrator, an operator
// of every company and one of the head office any company's; an operator of a branch those of his
// company and the companies under it (a declared company argument meaning every company, blank or
// "00000", is read as his company by the registry).
bool mayReadCompany(const MethodCall& c, const QString& company);
// Whether the session's operator may see costs, purchase prices and what is worked from them
// (right 529). Without it the registry sends every cost figure of a result as NULL or 0.
bool seesCosts(const MethodCall& c);

using MethodFn = void (*)(MethodCall&);

enum MethodFlag : unsigned {
    PreLogin = 1,    // may be called before the session's password is verified
    NeedsDatabase = 2, // needs an open account set
    PreLoginRead = 4,  // before the password is verified, runs reading only what the login needs
    OperatorArg = 8,   // the first argument names the acting operator: it must be the session's
                       // own, or "00000" for a look-up, which then runs read-only
    FailsAsResult = 16, // a database failure answers -2 with nothing to fetch, not a fault
    Writes = 32 | FailsAsResult, // changes the session's account set: the call runs in one
                       // transaction, kept when its result is >= 0 and undone when it is negative,
                       // the method throws or the database fails
};

// What the session's operator must hold before a method runs: operation `operation` of right
// module `module` (module -1, the default, is open to every logged-in operator; module 0 to the
// administrator alone), or, when `rule` is set, whatever the rule answers for the call. The
// operator is always the session's, never an argument. A call refused here runs nothing and
// answers disp::kNoRight.
struct MethodRight
{
    int module = -1;
    int operation = 1;
    bool (*rule)(MethodCall&) = nullptr;
};

// Whether a method's company argument names the company whose figures it reads or the one it
// writes (see MethodRegistry::companyArgument).
enum class CompanyUse { Read, Write };

struct CompanyArg
{
    int index = -1;   // the argument naming the company; -1 none
    CompanyUse use = CompanyUse::Read;
};

struct MethodInfo
{
    int disp = 0;
    QString name;
    int argc = 0;      // exact number of arguments
    unsigned flags = 0;
    MethodFn fn = nullptr;
    int resultPos = -1; // the result code's position when out-values follow it; -1 the last
    MethodRight right;
    // Slow work of a Writes method that needs no lock of the books (a password's hash): runs
    // after the right check and before the write gate is taken, and leaves its outcome in
    // MethodCall::prepared, so the account set's other writers never wait for it.
    MethodFn prepare = nullptr;
    // Whether the method's guard was declared (a right, a rule or open with a reason); the server
    // does not start while a registered method has none.
    bool guardDeclared = false;
    QString openReason;   // declared open to every logged-in operator (or before the login): why
    CompanyArg company;
    // Cost figures of this method beyond the common list (costfigures::isCostColumn): result
    // columns by lower-case name, and out-value positions. Sent as NULL (columns) or 0 (values)
    // to an operator who may not see costs.
    QList<QByteArray> costColumns;
    // Columns of the common list this method masks itself, because some of its kinds show them to
    // everyone (lower-case names).
    QList<QByteArray> ownCostColumns;
    QList<int> costValues;
    // When set, decides for the call whether the declared cost out-values are costs (a method
    // whose kind argument picks what the values hold).
    bool (*costValuesFor)(const MethodCall&) = nullptr;
    // Runs the client's own SQL: its costs are read as NULL where its statements read them (the
    // client-SQL authorizer), not by the names of its result columns.
    bool clientSql = false;
    // The guard as the registry test lists it.
    QString guardText() const;
};

class MethodRegistry
{
public:
    static MethodRegistry& instance();
    // Registers a method of the dispatch list; its name and argument count come from the list.
    void add(int disp, unsigned flags, MethodFn fn);
    // A method whose result code is followed by out-values.
    void add(int disp, unsigned flags, MethodFn fn, int resultPos);
    // Declares the right a registered method needs. Every registered method declares its guard
    // (this, a rule, or openToAll); the server refuses to start while one has none.
    void requireRight(int disp, MethodRight right);
    void requireRight(int disp, int module, int operation) { requireRight(disp, MethodRight{module, operation, nullptr}); }
    // Declares a method open to every logged-in operator (for a PreLogin method: to every
    // connection before the login), with the reason it needs no right.
    void openToAll(int disp, const char* reason);
    // Declares argument `index` the company whose figures the method reads or writes: before
    // the method runs the registry refuses (disp::kNoRight, nothing run) a company the operator
    // may not write (mayWriteCompany) or read (mayReadCompany); a read of every company by an
    // operator of a branch reads his company.
    void companyArgument(int disp, int index, CompanyUse use);
    // Declares result columns (by name, any case) and out-value positions that carry costs,
    // beyond the common list of cost figures; `when`, if given, decides per call whether the
    // out-values are costs.
    void costColumns(int disp, std::initializer_list<const char*> columns);
    void costValues(int disp, std::initializer_list<int> positions, bool (*when)(const MethodCall&) = nullptr);
    // Declares columns of the common list that the method masks itself by its kinds
    // (MethodInfo::ownCostColumns).
    void masksItself(int disp, std::initializer_list<const char*> columns);
    // Declares a method that runs the client's own SQL (MethodInfo::clientSql).
    void runsClientSql(int disp);
    // The registered methods with no declared guard, as "name (number)".
    QStringList undeclared() const;
    // Gives a registered method its prepare step (MethodInfo::prepare).
    void prepareWith(int disp, MethodFn prepare);
    const MethodInfo* find(int disp) const;
    const MethodInfo* find(const QString& name) const;
    // Every registration in the order made, repeats included (for the registration test).
    const QList<MethodInfo>& registrations() const { return m_added; }

private:
    MethodRegistry();
    QHash<int, MethodInfo> m_byDisp;
    QHash<QString, MethodInfo> m_byName;
    QList<MethodInfo> m_added;
};

// Whether the session's operator may run the method (its MethodRight). A server that serves
// without a login checks nobody it has not verified.
bool mayRun(const MethodInfo& m, MethodCall& c);

// Runs a method the way its flags ask, after mayRun (a refused call runs nothing and answers
// disp::kNoRight): a write inside one transaction on the session's account
// set, a database failure of a write or of a FailsAsResult method as result -2. Other exceptions
// pass to the caller (after a write's transaction is undone).
void invoke(const MethodInfo& m, MethodCall& c);

} // namespace tarvo
