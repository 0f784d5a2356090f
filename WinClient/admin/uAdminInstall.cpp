#include "uAdminInstall.h"
#include "uEditModifyPassWord.h"
#include "uEntryProcs.h"

void InstallAdmin()
{
    SetEntryProc(QStringLiteral("TfrmEditModifyPassWord"), [](const QVariantList&) { return QVariant(ShowModifyPassword()); });
    SetEntryProc(QStringLiteral("ShowModifyPassword"), [](const QVariantList&) { return QVariant(ShowModifyPassword()); });
}
