#pragma once
// The till processes that the kill tests run as their children (the tests in the main window).
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uLocalSettings.h"
#include "uSeams.h"
#include "uStartup.h"
#include "uSubsystems.h"
#include "uSysHelpers.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

namespace retailtest {

// The start of a till process that a kill test runs as its child: the parent's program folder,
// identity and server (MERX_TILL_HOME, _EDITION, _SET) on Port, connected as the administrator of
// Company, every subsystem installed, modal questions scripted. False when it could not connect.
inline bool startTillChild(TDataModule1& Dm, const QByteArray& Port, const QString& Company)
{
    SetExeDir(QString::fromLocal8Bit(qgetenv("MERX_TILL_HOME")));
    InitBranding();
    ApplyProgramIdentity({QStringLiteral("Merxdesk")});
    EditionCode = QString::fromLocal8Bit(qgetenv("MERX_TILL_EDITION"));
    ServerHost = QStringLiteral("127.0.0.1");
    ServerPort = Port.toInt();
    LoginDBName = OfflineDBName = QString::fromLocal8Bit(qgetenv("MERX_TILL_SET"));
    ConnectFailCount = 0;
    SessionResumeToken.clear();
    DataModule1 = &Dm;
    if (!Dm.Connect(false))
        return false;
    Dm.OperatorID = QStringLiteral("00000");
    Dm.OperatorName = QStringLiteral("系统管理员");
    Dm.CompanyID = Company;
    ClearEntryProcs();
    InstallSubsystems();
    seam::scriptModal(true);
    return true;
}

// The parent's side: this test program run again as a till child (its tests Filter names) on
// the server at Port with the parent's program folder and account set, killed at Fault (empty:
// not at all), with the further variables Extra. Whether it ended within two minutes; Crashed
// tells how.
inline bool runTillChild(int Port, const QString& AccountSet, const QString& Edition, const QString& Company, const QString& Fault,
                         const QString& Filter, bool& Crashed, const QList<std::pair<QString, QString>>& Extra = {})
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MERX_TILL_PORT"), QString::number(Port));
    env.insert(QStringLiteral("MERX_TILL_HOME"), GetExeDir());
    env.insert(QStringLiteral("MERX_TILL_SET"), AccountSet);
    env.insert(QStringLiteral("MERX_TILL_EDITION"), Edition);
    env.insert(QStringLiteral("MERX_TILL_COMPANY"), Company);
    env.insert(QStringLiteral("MERX_FAULT"), Fault);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const auto& [name, value] : Extra)
        env.insert(name, value);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + Filter});
    const bool ended = child.waitForFinished(120000);
    Crashed = child.exitStatus() == QProcess::CrashExit;
    return ended;
}

} // namespace retailtest
