#pragma once
// The till processes that the kill tests run as their children (the tests in the main window).
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uLocalSettings.h"
#include "uSeams.h"
#include "uStartup.h"
#include "uSubsystems.h"
#include "uSysHelpers.h"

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

} // namespace retailtest
