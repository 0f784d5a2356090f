#pragma once
// Shared pieces of the payment-library tests: the scripted seam, the stand-in vendor
// libraries' answers, a library folder with its settings, and loopback HTTP(S) peers.
#include "LoopHttp.h"
#include "TempHome.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace paytest {

struct Asked {
    QString kind, caption, prompt;
};

// What the library asked and showed, and the answers it will get.
struct Script {
    static Script& get();
    void reset();

    std::deque<QPair<int, QString>> answers; // (return value, answer text) per question
    QList<Asked> asked;
    QStringList messages;  // "caption|text"
    QList<int> sleeps;
    std::function<void()> onSleep; // runs inside the library's waits
    qint64 nowMs = 0;      // 0: the real clock
    QList<QPair<int, QByteArray>> printed; // (route, bytes)
    QStringList printers;
    bool printAccept = true; // false: the library prints by its real route

    // Stand-in aggregator library: method, params -> answer; calls recorded as
    // "uid|key|method|params|extra".
    std::function<QByteArray(const QString& method, const QString& params)> kel;
    QStringList kelCalls;
    std::string kelAnswer;
    // Stand-in SDK: entry, argument -> answer; calls recorded as "entry|arg".
    std::function<QByteArray(const QString& entry, const QString& arg)> cashbar;
    QStringList cashbarCalls;
    std::string cashbarAnswer;

    void answer(int result, const QString& text = QString()) { answers.push_back({result, text}); }
};

// A library folder with a settings file, a host program folder (log) and a key file.
class PayFolder
{
public:
    PayFolder();
    ~PayFolder();
    QString libDir() const { return m_lib.path(); }
    QString hostDir() const { return m_host.path(); }
    QString ini() const { return m_lib.file("wxzvq.ini"); }
    void set(const QString& section, const QString& key, const QString& value) const;
    void set(const QString& key, const QString& value) const { set(QStringLiteral("PDAGATE"), key, value); }
    // Copies a built stand-in library into the folder under its platform name.
    void install(const QString& builtFile, const QString& dllName) const;
    // Lines of this month's payment log (GBK decoded), date and time cut off.
    QStringList logLines(const QDateTime& month = QDateTime()) const;
    QString rawSettings() const;

private:
    testkit::TempHome m_lib;
    testkit::TempHome m_host;
};

// A fixed local time for requests, logs and vouchers.
qint64 fixedTime(int y, int mo, int d, int h, int mi, int s);

// The loopback peers live in the testkit.
using testkit::LoopServer;
using testkit::Request;
using testkit::splitForm;

} // namespace paytest
