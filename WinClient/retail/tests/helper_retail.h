#pragma once
// Shared pieces of the retail tests: a program folder of their own with scripted modal questions.
#include "TempHome.h"
#include "uSeams.h"
#include "uSysHelpers.h"

#include <QStringList>

namespace retailtest {

// The texts of the modal questions asked since the last call.
inline QStringList askedTexts()
{
    QStringList out;
    for (const auto& a : seam::takeAsked())
        out << a.text;
    return out;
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
