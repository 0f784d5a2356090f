#pragma once
// The socket connection to the application server and late-bound calls by dispatch number.
#include "Dispatch.h"
#include "Packet.h"
#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>
#include <deque>
#include <optional>
#include <stdexcept>
#include <vector>

namespace wire { class Socket; struct Fetch; struct Message; }

// A call that did not complete: the connection failed, or the server refused the call.
struct EServerError : std::runtime_error
{
    EServerError(const QString& text, bool transport) : std::runtime_error(text.toStdString()), Text(text), Transport(transport) {}
    QString Text;
    bool Transport;   // true: the connection is gone; false: the server answered with a fault
};

class TSocketConnection : public QObject
{
    Q_OBJECT
public:
    explicit TSocketConnection(QObject* parent = nullptr, const QString& name = QString());
    ~TSocketConnection() override;

    QString ServerName;
    QString ServerGUID;
    QString Host = QStringLiteral("localhost");
    QString Address;          // a numeric address wins over Host when set
    int Port = 211;
    int Tag = 0;
    int ConnectTimeoutMs = 5000;
    int CallTimeoutMs = 600000;

    // Opens the socket and exchanges the hello; throws EServerError.
    void Open();
    void Close();
    bool Connected() const;
    // Open, but closed by the server since the last call (a restart, a dropped link).
    bool PeerClosed() const;

    // One call; returns the arguments as the server left them, and the function result.
    // refs: the positions of the by-reference arguments the caller reads back (the answer's
    // other places are then null); without them every argument comes back.
    QVariantList Call(int disp, const QString& name, const QVariantList& args, std::optional<QVariant>* ret = nullptr,
                      const QList<int>* refs = nullptr);
    // One answer of CallEach: the by-reference arguments (as Call returns them) and the function
    // result, or the text of the fault the server answered instead.
    struct Answer
    {
        QVariantList args;
        QVariant ret;
        std::optional<QString> fault;
    };
    // Calls of one method, one for each argument list, in order, as many Calls would make them,
    // except that each is sent without waiting for the answer of the one before (a few at most
    // unanswered, so neither side's buffers fill): the server answers them in turn, so the run
    // costs about one round trip instead of one per call. Every call sent is answered before this
    // returns; a fault answers its own call alone. Throws EServerError when the connection fails.
    std::vector<Answer> CallEach(int disp, const QList<QVariantList>& calls, const QList<int>& refs);
    // The rows prepared for a provider on this connection: all of them, or with maxRows > 0 at
    // most that many, from the first or (next) after the last fetched; *more says whether rows
    // remain.
    wire::PacketData FetchPacket(const QString& provider, int maxRows = 0, bool next = false, bool* more = nullptr);
    // The next call, when it is one of method disp, carries right behind its own frame the fetch
    // that FetchPacket(provider, maxRows) would send after its answer: the server answers the two
    // in turn, so the rows a query prepares come back without a round trip of their own. That
    // FetchPacket, if it is the next thing asked of the connection, takes them as they came (rows
    // or fault); any other call or fetch, or a close, throws them away. Nothing on the wire
    // changes but the order in which the two frames are sent.
    void FetchBehindNextCall(int disp, const QString& provider, int maxRows);
    // A read-only call (method aheadDisp, its arguments, refs as Call's) sent right behind the
    // next call when that is one of method disp (and behind that call's own fetch), with the fetch
    // of provider's rows behind it: the server answers them all in turn, so a look-up the caller
    // will make anyway costs no round trip of its own. The same call made later takes the answer
    // and the rows as they came, provided only the fetch behind the first call (or an earlier
    // call answered ahead) was asked between; any other call or fetch throws the answers away,
    // and the call is then asked again. Several may be asked; they are taken in the order asked.
    void CallAheadBehindNextCall(int disp, int aheadDisp, const QVariantList& args, const QList<int>& refs, const QString& provider,
                                 int maxRows);
    // Drops requests not yet sent and rows fetched behind a call and not taken. Calls already
    // answered ahead stay: they are taken only by the same call, asked in their turn.
    void ForgetFetchBehind();

private:
    struct BehindFetch
    {
        int disp = 0;
        QString provider;
        int maxRows = 0;
    };
    struct FetchedBehind
    {
        QString provider;
        int maxRows = 0;
        wire::PacketData rows;
        bool more = false;
        QString fault;
    };
    // A fetch's frame and the reading of its answer (every part of it); the fault it answers is
    // thrown as EServerError.
    wire::Fetch fetchOf(const QString& provider, int maxRows, bool next);
    wire::PacketData readFetchAnswer(const wire::Fetch& f, bool* more);
    void send(const QByteArray& frame);
    void sendEach(const QByteArray* frames, qsizetype count);
    // Reads the next answer into body and decodes it; a garbled one closes the connection.
    wire::Message readMessage(QByteArray& body);
    // Reads the next frame behind the first `keep` bytes of body (all of it when keep is 0).
    void readAnswer(QByteArray& body, qsizetype keep);
    std::unique_ptr<wire::Socket> m_socket;
    qint64 m_nextId = 1;
    struct AheadCall
    {
        int disp = 0;
        QVariantList args;
        QList<int> refs;
        BehindFetch fetch;
    };
    struct AnsweredAhead
    {
        AheadCall call;
        QVariantList args;
        std::optional<QVariant> ret;
        QString fault;
        FetchedBehind rows;
    };
    std::optional<BehindFetch> m_behind;
    std::optional<FetchedBehind> m_fetchedBehind;
    int m_aheadDisp = 0;
    std::vector<AheadCall> m_ahead;
    std::deque<AnsweredAhead> m_answeredAhead;
};

// By-reference arguments of a late-bound call: Intf.Invoke(disp::ExecSQL, sql, Var(result)).
template<class T>
struct VarRef
{
    T* p;
};
template<class T>
VarRef<T> Var(T& x)
{
    return {&x};
}

namespace appserver_detail {
template<class T>
void store(T& target, const QVariant& v)
{
    if constexpr (std::is_same_v<T, QVariant>)
        target = v;
    else if constexpr (std::is_same_v<T, QString>)
        target = v.isNull() ? QString() : v.toString();
    else if constexpr (std::is_same_v<T, bool>)
        target = v.toBool();
    else if constexpr (std::is_integral_v<T>)
        target = T(v.toLongLong());
    else if constexpr (std::is_floating_point_v<T>)
        target = T(v.toDouble());
    else
        target = v.value<T>();
}
template<class A>
void pack(QVariantList& out, const A& a)
{
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, QVariant>)
        out.append(a);
    else if constexpr (std::is_same_v<D, const char*> || std::is_array_v<std::remove_reference_t<A>>)
        out.append(QString::fromUtf8(a));
    else
        out.append(QVariant::fromValue(a));
}
template<class T>
void pack(QVariantList& out, const VarRef<T>& r)
{
    out.append(QVariant::fromValue(*r.p));
}
template<class A>
struct IsRef : std::false_type
{
};
template<class T>
struct IsRef<VarRef<T>> : std::true_type
{
};
template<class A>
void unpack(const QVariantList&, int&, const A&)
{
}
template<class T>
void unpack(const QVariantList& in, int& i, const VarRef<T>& r)
{
    if (i < in.size())
        store(*r.p, in[i]);
}
} // namespace appserver_detail

// The application server's dispatch interface for one call (see TDataModule1::GetAppServerIntf).
class TAppServerIntf
{
public:
    TSocketConnection* Connection = nullptr;

    // Calls by dispatch number; by-reference arguments are wrapped in Var(). Throws EServerError.
    // A call whose argument count differs from the dispatch list's, or whose number the list does
    // not know, is refused here and nothing is sent: the server would refuse it anyway, and a
    // refusal before sending leaves the connection as it was.
    template<class... A>
    QVariant Invoke(int disp, const A&... a)
    {
        checkArgumentCount(disp, int(sizeof...(A)));
        return invoke(disp, QString(), a...);
    }
    // Calls of one method for each argument list, pipelined (TSocketConnection::CallEach), each
    // checked as Invoke checks a call before anything is sent; refs as Call's.
    std::vector<TSocketConnection::Answer> InvokeEach(int disp, const QList<QVariantList>& calls, const QList<int>& refs);
    // Calls by method name (the local and head-office servers are called that way).
    template<class... A>
    QVariant InvokeByName(const QString& name, const A&... a)
    {
        return invoke(0, name, a...);
    }

private:
    static void checkArgumentCount(int disp, int argc);
    template<class... A>
    QVariant invoke(int disp, const QString& name, const A&... a)
    {
        if (!Connection)
            throw EServerError(QStringLiteral("no server interface"), true);
        QVariantList args;
        (appserver_detail::pack(args, a), ...);
        // Only the Var() arguments are read back, so only they come back.
        QList<int> refs;
        {
            int i = 0;
            ((appserver_detail::IsRef<std::decay_t<A>>::value ? refs.append(i++) : void(++i)), ...);
        }
        std::optional<QVariant> ret;
        const QVariantList out = Connection->Call(disp, name, args, &ret, &refs);
        int i = 0;
        ((appserver_detail::unpack(out, i, a), ++i), ...);
        return ret.value_or(QVariant());
    }
};
