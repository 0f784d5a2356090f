#pragma once
// Shared pieces of the retail tests: a program folder of their own with scripted modal questions.
#include "TempHome.h"
#include "uBill_Retail.h"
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

// Runs Open, which shows a till modally; Body runs inside that till's modal run once it is the
// active modal window (a till other than Outer). Whether it ran.
inline bool insideTill(const std::function<void()>& Open, const std::function<void(TfrmBillRetail*)>& Body, TfrmBillRetail* Outer = nullptr)
{
    bool ran = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TfrmBillRetail* f = BillRetailForm;
        if (ran || !f || f == Outer || !f->isVisible() || QApplication::activeModalWidget() != f)
            return;
        ran = true;
        poll.stop();
        f->activateWindow();
        QApplication::processEvents();
        Body(f);
    });
    poll.start();
    Open();
    poll.stop();
    return ran;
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
