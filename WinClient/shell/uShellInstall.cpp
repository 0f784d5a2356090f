#include "uShellInstall.h"
#include "MainWindow.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uLogin.h"
#include "uSysConfigServices.h"

void InstallShell()
{
    ShowLoginDialogProc = ShowLoginDialog;
    ReloginProc = ShowReloginDialog;
    SetOnlineStateProc = [](bool online) {
        if (TfrmMainWindow* w = frmMainWindow)
            QMetaObject::invokeMethod(w, [w, online]() { w->SetOnlineState(online); }, Qt::QueuedConnection);
    };
    OnlineModeProc = []() { return !frmMainWindow || IsOnline; };
    ShowMdiChildProc = [](QWidget* Form) {
        if (frmMainWindow)
            frmMainWindow->AddMdiChild(Form);
        else
            Form->show();
    };
    // After a save the menus are rebuilt once the dialog's own handler has finished.
    SystemConfigSavedProc = []() {
        if (TfrmMainWindow* w = frmMainWindow)
            QMetaObject::invokeMethod(w, [w]() { w->SetupIndustryMenus(); }, Qt::QueuedConnection);
    };
    // The rights editor's view of the menus and the account set it saves its choices under.
    SetEntryProc(QStringLiteral("RightMenuList"), [](const QVariantList& a) {
        QStringList names, captions;
        if (TfrmMainWindow* w = frmMainWindow)
            w->Model().RightMenuList(a.value(0).toInt() != 0, names, captions);
        return QVariant(QVariantList{names, captions});
    });
    SetEntryProc(QStringLiteral("GetLoginDBCaption"), [](const QVariantList&) { return QVariant(GetLoginDBCaption()); });
    SetEntryProc(QStringLiteral("TfrmAbout"), [](const QVariantList&) {
        ShowAboutBox(frmMainWindow);
        return QVariant();
    });
}
