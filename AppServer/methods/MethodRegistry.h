#pragma once
// Server methods by dispatch number and by name: what each takes and the function that runs it.
#include "Session.h"
#include <QVariantList>
#include <optional>
#include <stdexcept>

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

    // Typed access to argument i (0-based); a value of the wrong kind is a fault.
    QString text(int i) const;
    qint64 integer(int i) const;
    double real(int i) const;
    bool boolean(int i) const;
    void set(int i, const QVariant& v) { args[i] = v; }
    // The last argument is the result code by convention.
    void setResult(int code) { args.last() = code; }
};

using MethodFn = void (*)(MethodCall&);

enum MethodFlag : unsigned {
    PreLogin = 1,    // may be called before the session's password is verified
    NeedsDatabase = 2, // needs an open account set
    PreLoginRead = 4,  // before the password is verified, runs reading only what the login needs
    OperatorArg = 8,   // the first argument names the acting operator: it must be the session's
                       // own, or "00000" for a look-up, which then runs read-only
};

struct MethodInfo
{
    int disp = 0;
    QString name;
    int argc = 0;      // exact number of arguments
    unsigned flags = 0;
    MethodFn fn = nullptr;
};

class MethodRegistry
{
public:
    static MethodRegistry& instance();
    void add(int disp, int argc, unsigned flags, MethodFn fn);   // name from the dispatch list
    void addByName(const QString& name, int argc, unsigned flags, MethodFn fn);
    const MethodInfo* find(int disp) const;
    const MethodInfo* find(const QString& name) const;

private:
    MethodRegistry();
    QHash<int, MethodInfo> m_byDisp;
    QHash<QString, MethodInfo> m_byName;
};

// Registration of every method family (AllMethods.cpp calls each).
void registerCoreMethods(MethodRegistry& r);
void registerLookupMethods(MethodRegistry& r);
void registerLoginMethods(MethodRegistry& r);
void registerAccountSetMethods(MethodRegistry& r);
void registerConfigMethods(MethodRegistry& r);

} // namespace tarvo
