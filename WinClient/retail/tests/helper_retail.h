#pragma once
// Shared pieces of the retail tests: a program folder of their own with scripted modal questions.
#include "TempHome.h"
#include "uSeams.h"
#include "uSysHelpers.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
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
