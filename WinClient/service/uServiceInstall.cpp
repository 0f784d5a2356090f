#include "uServiceInstall.h"
#include "uBaseBillForm.h"
#include "uBaseQueryForm.h"
#include "uEditSMSSendSmall.h"
#include "uEntryProcs.h"
#include "uIncomingConfig.h"
#include "uIncomingTelegramInfo.h"
#include "uIncomingTelegramStat.h"
#include "uPopupSystemMessage.h"
#include "uQueryBlackList.h"
#include "uSetHttpSmsCenter.h"
#include "uSmsSend.h"
#include "uStringExGrid.h"

void InstallService()
{
    SetEntryProc(QStringLiteral("LoadSmsSettings"), [](const QVariantList&) {
        LoadSmsSettings();
        return QVariant(true);
    });
    SetEntryProc(QStringLiteral("ShowPopupSystemMessage"), [](const QVariantList& a) {
        ShowPopupSystemMessage(a.value(0).toString());
        return QVariant();
    });
    BillFormServices.SendSms = [](TfrmBaseBillForm* Form) { ShowSmsSendForBill(Form, Form->MainGrid, Form->ClientID); };
    ShowSmsSendForQueryProc = [](TStringExGrid* Grid) { return ShowSmsSendForBill(nullptr, Grid, QString()); };
    // The master-data list's 短信群发: the numbers of its marked rows.
    SetEntryProc(QStringLiteral("ShowSmsSendForGrid"), [](const QVariantList& a) {
        auto* grid = qobject_cast<TStringExGrid*>(a.value(0).value<QObject*>());
        return QVariant(grid && ShowSmsSendForGrid(grid));
    });
    SetEntryProc(QStringLiteral("ComposeMemberCardSms"), [](const QVariantList& a) {
        return QVariant(ComposeMemberCardSms(a.value(0).toInt(), a.value(1).toInt(), a.value(2).toInt(), a.value(3).toDouble(),
                                             a.value(4).toDouble(), a.value(5).toDouble()));
    });
    SetEntryProc(QStringLiteral("ShowQueryBlackList"), [](const QVariantList& a) {
        ShowQueryBlackList(a.value(0).toInt());
        return QVariant();
    });
    SetEntryProc(QStringLiteral("ShowIncomingConfig"), [](const QVariantList&) {
        ShowIncomingConfig();
        return QVariant();
    });
    SetEntryProc(QStringLiteral("ShowIncomingTelegramInfo"), [](const QVariantList& a) {
        return QVariant(ShowIncomingTelegramInfo(a.value(0).toInt()) != nullptr);
    });
    SetEntryProc(QStringLiteral("ShowIncomingTelegramStat"), [](const QVariantList& a) {
        return QVariant(ShowIncomingTelegramStat(a.value(0).toInt()) != nullptr);
    });
    SetEntryProc(QStringLiteral("ShowSmsCenterSetup"), [](const QVariantList&) { return QVariant(ShowSmsCenterSetup()); });
}
