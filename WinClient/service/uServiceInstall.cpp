#include "uServiceInstall.h"
#include "uBaseBillForm.h"
#include "uBaseQueryForm.h"
#include "uBasicInfoCRMClient.h"
#include "uBill_ServiceCall.h"
#include "uBillDispatch.h"
#include "uEditSMSSendSmall.h"
#include "uEntryProcs.h"
#include "uIncomingConfig.h"
#include "uIncomingTelegramInfo.h"
#include "uIncomingTelegramStat.h"
#include "uPopupSystemMessage.h"
#include "uQueryBlackList.h"
#include "uQueryCallService.h"
#include "uQueryServiceComplexion.h"
#include "uSetHttpSmsCenter.h"
#include "uSmsSend.h"
#include "uStringExGrid.h"

void InstallService()
{
    // The on-site service bill, for the bill dispatchers and the service status query.
    OpenServiceCallBillProc = [](int Type, int ID, const TBillCallback& Callback) { OpenServiceCallBill(Type, ID, Callback); };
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
    // The after-sale record lists: (module, kind "C"/"B"/"S", client or sending unit id).
    SetEntryProc(QStringLiteral("ShowQueryCallService"), [](const QVariantList& a) {
        ShowQueryCallService(a.value(0).toInt(), a.value(1).toString().trimmed().toUpper(), a.value(2).toString());
        return QVariant();
    });
    // The client service status query: (mode, condition, client id, sale bill id).
    SetEntryProc(QStringLiteral("ShowQueryServiceComplexion"), [](const QVariantList& a) {
        const int mode = a.value(0).toInt();
        return QVariant(ShowQueryServiceComplexion(mode < 1 || mode > 3 ? 1 : mode, a.value(1).toString(), a.value(2).toString(),
                                                   a.value(3).toString())
                        != nullptr);
    });
    // The CRM client editor, for the master-data list and the picker's add button (kind 'C').
    SetBasicEditor(QLatin1Char('C'), [](TBasicEditorCall& Call) {
        return ShowBasicInfoCRMClient(Call.RecordID, Call.CopyFlag, Call.Mode, Call.Refresh, Call.ListPos, Call.NewID);
    });
    // The same editor by name: (record id, copy flag, mode letter, order value) -> the new id, or
    // nothing when the record was not stored.
    SetEntryProc(QStringLiteral("ShowBasicInfoCRMClient"), [](const QVariantList& a) {
        const QString mode = a.value(2).toString();
        QString newId;
        if (!ShowBasicInfoCRMClient(a.value(0).toString(), a.value(1).toInt(), mode.isEmpty() ? QLatin1Char('M') : mode.at(0),
                                    TRefreshRowProc(), a.value(3).toInt(), newId))
            return QVariant();
        return QVariant(newId);
    });
}
