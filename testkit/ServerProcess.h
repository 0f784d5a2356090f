#pragma once
// The TarvoServer program in a process of its own on a data folder, for tests that kill it and
// start it again: on the given port (0: a free one), with extra arguments and environment.
// port is 0 when the server did not come up.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <csignal>

namespace testkit {

class ServerProcess
{
public:
    ServerProcess(const QString& program, const QString& dataDir, quint16 listenPort = 0, const QStringList& extra = {},
                  const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
    {
        m_p.setProcessEnvironment(env);
        m_p.start(program, QStringList{QStringLiteral("--data"), dataDir, QStringLiteral("--port"), QString::number(listenPort)} + extra);
        QByteArray out;
        while (m_p.waitForStarted(10000) && !out.contains('\n') && m_p.waitForReadyRead(20000))
            out += m_p.readAllStandardOutput();
        const qsizetype at = out.indexOf("port ");
        port = at < 0 ? 0 : quint16(out.mid(at + 5).split(',').first().toUInt());
        m_firstLine = out;
    }
    ~ServerProcess() { kill(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Ends the process at once (SIGKILL), as a crash or a power cut would.
    void kill()
    {
        if (m_p.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_p.processId()), SIGKILL);
            m_p.waitForFinished(10000);
        }
    }
    // Waits until the process ended on its own.
    bool waitDead() { return m_p.state() == QProcess::NotRunning || m_p.waitForFinished(20000); }
    // What the server printed first (for a failure message).
    QByteArray firstLine() const { return m_firstLine; }

    quint16 port = 0;

private:
    QProcess m_p;
    QByteArray m_firstLine;
};

} // namespace testkit
