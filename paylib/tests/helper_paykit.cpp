#include "PayTestKit.h"

#include "MerxSecret.h"
#include "TbSettings.h"
#include "TbSeam.h"
#include "TbText.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include <httplib.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstring>
#include <map>
#include <thread>

namespace paytest {

Script& Script::get()
{
    static Script s;
    return s;
}

void Script::reset() { *this = Script(); }

namespace {

// Takes the answers in the order they were queued. With none left it returns 0 and leaves the
// answer buffer untouched; otherwise the UTF-8 text is cut to size - 1 bytes and terminated, so
// size must be at least 1.
int seamAsk(const char* kind, const char* caption, const char* prompt, char* answer, int size)
{
    Script& s = Script::get();
    s.asked.append({QString::fromUtf8(kind), QString::fromUtf8(caption), QString::fromUtf8(prompt)});
    if (s.answers.empty())
        return 0;
    const auto a = s.answers.front();
    s.answers.pop_front();
    const QByteArray b = a.second.toUtf8();
    std::strncpy(answer, b.constData(), size_t(size - 1));
    answer[size - 1] = 0;
    return a.first;
}

void seamMessage(const char* caption, const char* text)
{
    Script::get().messages << QString::fromUtf8(caption) + QLatin1Char('|') + QString::fromUtf8(text);
}

void seamSleep(int ms)
{
    // The wait is recorded and not slept, so a polling loop of 31 waits of 2000 ms takes no real
    // time.
    Script::get().sleeps << ms;
    if (auto hook = Script::get().onSleep) {
        // Cleared before the call so that the hook can install a successor, and a wait inside it
        // does not run it again.
        Script::get().onSleep = nullptr; // once
        hook();
    }
}

long long seamNow() { return Script::get().nowMs; }

int seamPrint(int route, const char* printer, const char* bytes, int len)
{
    if (!Script::get().printAccept)
        return 0;
    Script::get().printed << qMakePair(route, QByteArray(bytes, len));
    Script::get().printers << QString::fromUtf8(printer);
    return 1;
}

const TillbridgeSeam g_seam{1, seamAsk, seamMessage, seamSleep, seamNow, seamPrint};

} // namespace

} // namespace paytest

// Resolved by the payment library (linked in or loaded) and by the stand-ins.
extern "C" const TillbridgeSeam* merx_tillbridge_seam() { return &paytest::g_seam; }

extern "C" const char* kelsapi_standin_call(const char* uid, const char* key, const char* method, const char* params,
                                            const char* extra)
{
    auto& s = paytest::Script::get();
    const QString m = tb::fromGbk(method), p = tb::fromGbk(params);
    s.kelCalls << tb::fromGbk(uid) + '|' + tb::fromGbk(key) + '|' + m + '|' + p + '|' + tb::fromGbk(extra);
    // Kept in the Script because the caller gets a bare pointer, which stays valid until the next
    // call or a reset.
    s.kelAnswer = s.kel ? tb::toGbk(QString::fromUtf8(s.kel(m, p))).toStdString() : std::string();
    return s.kelAnswer.c_str();
}

extern "C" const char* cashbar_standin_call(const char* entry, const char* arg)
{
    auto& s = paytest::Script::get();
    const QString e = QString::fromUtf8(entry), a = QString::fromUtf8(arg);
    s.cashbarCalls << e + '|' + a;
    s.cashbarAnswer = s.cashbar ? s.cashbar(e, a).toStdString() : std::string();
    return s.cashbarAnswer.c_str();
}

namespace paytest {

PayFolder::PayFolder()
{
    qputenv("MERXDESK_HOME", QFile::encodeName(m_host.path()));
    setSecretKeyFile(QString());
    qputenv("MERX_SECRET_KEY_FILE", QFile::encodeName(m_host.file("secret/key")));
    Script::get().reset();
}

PayFolder::~PayFolder()
{
    QDir::setCurrent(QDir::tempPath()); // the library moved into its folder
    Script::get().reset();
}

void PayFolder::set(const QString& section, const QString& key, const QString& value) const
{
    TIniFile ini = tb::settingsFile(this->ini());
    ini.WriteString(section, key, value);
}

void PayFolder::install(const QString& builtFile, const QString& dllName) const
{
    QString base = dllName;
    // Drops ".dll", so "KelSAPI.dll" is installed as "libKelSAPI.so".
    base.chop(4);
    const QString target = m_lib.file(QStringLiteral("lib") + base + QStringLiteral(".so"));
    // QFile::copy does not overwrite, so an older copy has to go first.
    QFile::remove(target);
    QFile::copy(builtFile, target);
}

QStringList PayFolder::logLines(const QDateTime& month) const
{
    const QDateTime t = month.isValid() ? month
        : Script::get().nowMs ? QDateTime::fromMSecsSinceEpoch(Script::get().nowMs, Qt::UTC).toLocalTime()
                              : QDateTime::currentDateTime();
    QFile f(m_host.file(QStringLiteral("Log/") + t.toString(QStringLiteral("yyyyMM")) + QStringLiteral("/UlmPay.log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    // Nineteen characters cover the date and time; the space after them stays, which is why
    // expected lines start with one.
    for (const QString& line : tb::fromGbk(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        out << line.mid(19); // "yyyy-MM-dd HH:mm:ss"
    return out;
}

QString PayFolder::rawSettings() const
{
    QFile f(ini());
    return f.open(QIODevice::ReadOnly) ? tb::fromGbk(f.readAll()) : QString();
}

qint64 fixedTime(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s)).toMSecsSinceEpoch();
}

} // namespace paytest
