#pragma once
// A stand-in `lp` first on PATH for the life of the object: every job is recorded (its
// arguments and the bytes it got on standard input) instead of going to a printer. failWith()
// makes the next jobs fail with that exit status and message, as lp does for an unknown printer.
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

namespace testkit {

struct LpJob
{
    QStringList args;
    QByteArray data;
};

class FakeLp
{
public:
    FakeLp();
    ~FakeLp();
    QList<LpJob> jobs() const;
    void failWith(int status, const QString& message);
    void succeed();
    void hang(bool on); // the job waits a minute before it ends

private:
    QTemporaryDir m_dir;
    QByteArray m_oldPath;
};

} // namespace testkit
