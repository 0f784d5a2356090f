#include "uSeams.h"
#include <QHostInfo>
#include <QNetworkInterface>
#include <QStorageInfo>
#include <QDebug>
#include <deque>
#include <sys/statvfs.h>

namespace seam {

namespace {
bool g_scripted = false;
std::deque<QVariant> g_answers;
QList<ModalRequest> g_asked;
std::function<QDateTime()> g_now;
std::function<void(const ModalRequest&)> g_onAsk;
std::function<MachineIdentity()> g_machine;
} // namespace

QVariant askModal(const ModalRequest& req, const std::function<QVariant()>& showReal)
{
    if (!g_scripted)
        return showReal ? showReal() : QVariant();
    g_asked.append(req);
    if (g_onAsk)
        g_onAsk(req);
    if (g_answers.empty()) {
        qWarning().noquote() << "modal question without a scripted answer:" << req.kind << req.title << req.text;
        return QVariant();
    }
    QVariant a = g_answers.front();
    g_answers.pop_front();
    return a;
}

void scriptModal(bool on)
{
    g_scripted = on;
    g_answers.clear();
    g_asked.clear();
    g_onAsk = nullptr;
}

bool modalScripted() { return g_scripted; }
void queueAnswer(const QVariant& a) { g_answers.push_back(a); }
void onAsk(const std::function<void(const ModalRequest&)>& fn) { g_onAsk = fn; }
int pendingAnswers() { return int(g_answers.size()); }

QList<ModalRequest> takeAsked()
{
    QList<ModalRequest> out;
    out.swap(g_asked);
    return out;
}

QDateTime now() { return g_now ? g_now() : QDateTime::currentDateTime(); }
void setNow(const std::function<QDateTime()>& fn) { g_now = fn; }

static MachineIdentity realMachine(bool WithAddress)
{
    MachineIdentity m;
    m.computerName = QHostInfo::localHostName().left(255);
    // The serial of the volume holding the program: the file system id, as an unsigned decimal.
    struct statvfs st{};
    if (::statvfs("/", &st) == 0)
        m.volumeSerial = QString::number(quint32(st.f_fsid));
    // The last address of the host's list, as the client has always reported. Listing the
    // interfaces asks the kernel each time: only a caller that reads the address pays for it.
    if (!WithAddress)
        return m;
    const QList<QHostAddress> all = QNetworkInterface::allAddresses();
    for (const QHostAddress& a : all)
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            m.localIP = a.toString();
    return m;
}

MachineIdentity machine(bool WithAddress) { return g_machine ? g_machine() : realMachine(WithAddress); }
void setMachine(const std::function<MachineIdentity()>& fn) { g_machine = fn; }

} // namespace seam
