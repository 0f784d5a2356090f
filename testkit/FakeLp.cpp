/*
 * Puts a shell script named lp into a temporary directory and that directory at the front of PATH,
 * so a print command started by name from this process runs the script. Class and script share
 * only the files in that directory: the script stores the jobs that jobs() reads back, while fail,
 * failstatus and hang steer how the next job ends.
 */
#include "FakeLp.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace testkit {

namespace {
// Each job goes to jobs/NNNN.args (one argument a line) and jobs/NNNN.data.
const char* const script = R"SH(#!/bin/sh
d="$(dirname "$0")"
mkdir -p "$d/jobs"
n=$(ls "$d/jobs" | grep -c '\.data$')
f="$d/jobs/$(printf %04d "$n")"
for a in "$@"; do printf '%s\n' "$a"; done > "$f.args.tmp"
cat > "$f.data.tmp"
mv "$f.args.tmp" "$f.args"; mv "$f.data.tmp" "$f.data"
if [ -f "$d/hang" ]; then sleep 60; fi
if [ -f "$d/fail" ]; then cat "$d/fail" >&2; exit $(cat "$d/failstatus"); fi
echo "request id is stand-in-$n (1 file(s))"
)SH";
} // namespace

FakeLp::FakeLp()
{
    QFile f(m_dir.filePath(QStringLiteral("lp")));
    f.open(QIODevice::WriteOnly);
    f.write(script);
    f.close();
    // Without the execute bit a PATH search would not run the script.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_oldPath);
}

// Restores the value saved at construction, so nested objects must end in reverse order.
FakeLp::~FakeLp() { qputenv("PATH", m_oldPath); }

QList<LpJob> FakeLp::jobs() const
{
    QList<LpJob> out;
    QDir jobs(m_dir.filePath(QStringLiteral("jobs")));
    // Zero-padded names sort in arrival order up to 9999. The script renames .data last, so a
    // listed job already has its complete .args.
    QStringList names = jobs.entryList({QStringLiteral("*.data")}, QDir::Files, QDir::Name);
    for (const QString& n : names) {
        LpJob j;
        QFile data(jobs.filePath(n));
        if (data.open(QIODevice::ReadOnly))
            j.data = data.readAll();
        QFile args(jobs.filePath(n.chopped(5) + QStringLiteral(".args")));
        if (args.open(QIODevice::ReadOnly))
            j.args = QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts);
        out << j;
    }
    return out;
}

// The job is still recorded, because the script looks for this file only after storing it.
void FakeLp::failWith(int status, const QString& message)
{
    QFile f(m_dir.filePath(QStringLiteral("fail")));
    f.open(QIODevice::WriteOnly);
    f.write(message.toUtf8());
    QFile s(m_dir.filePath(QStringLiteral("failstatus")));
    s.open(QIODevice::WriteOnly);
    s.write(QByteArray::number(status));
}

// The script tests only fail, so a leftover failstatus has no effect.
void FakeLp::succeed() { QFile::remove(m_dir.filePath(QStringLiteral("fail"))); }

void FakeLp::hang(bool on)
{
    if (on) {
        QFile f(m_dir.filePath(QStringLiteral("hang")));
        f.open(QIODevice::WriteOnly);
    } else {
        QFile::remove(m_dir.filePath(QStringLiteral("hang")));
    }
}

} // namespace testkit
