#pragma once
// Shared pieces of the retail tests: a program folder of their own with scripted modal questions.
#include "TempHome.h"
#include "uQueryLoadRetailBill.h"
#include "uSeams.h"
#include "uSysHelpers.h"

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace retailtest {

// The texts of the modal questions asked since the last call.
inline QStringList askedTexts()
{
    QStringList out;
    for (const auto& a : seam::takeAsked())
        out << a.text;
    return out;
}

// A 12-byte frame of the serial scale: STX, sign and six digits, the decimals, two spare bytes, ETX.
inline QByteArray scaleFrame(const char* Weight7, char Decimals) { return QByteArray("\x02") + Weight7 + Decimals + "xx\x03"; }

// Runs the event loop until Done holds or Ms passed; whether it holds.
inline bool waitFor(const std::function<bool()>& Done, int Ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!Done() && t.elapsed() < Ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return Done();
}

// Picks the first listed bill in the hung-up bill picker that the next modal run shows.
inline void pickFirstListed(bool& shown)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, &shown] {
        auto* picker = qobject_cast<TfrmQueryLoadRetailBill*>(QApplication::activeModalWidget());
        if (!picker)
            return;
        poll->stop();
        poll->deleteLater();
        shown = picker->CurrentBillID() > 0;
        picker->tbSelect->trigger();
    });
    poll->start();
}

struct Home
{
    testkit::TempHome home;
    Home()
    {
        SetExeDir(home.path());
        seam::scriptModal(true);
    }
    ~Home() { seam::scriptModal(false); }
    QStringList shown() { return askedTexts(); }
};

} // namespace retailtest
