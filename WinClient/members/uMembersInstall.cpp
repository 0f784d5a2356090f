/*
 * Connects the member-card functions to the rest of the client by filling callback slots.
 * InstallMembers sets the card services on BillFormServices, two separate hooks, and named entries
 * whose arguments arrive as a QVariantList. Entries read arguments by position with a.value(i),
 * which gives an invalid QVariant when the list is too short, so a missing number becomes 0 and a
 * missing text empty. Where an entry opens a window, the pointer is reduced to a yes or no before
 * it goes back to the caller. The lambdas capture nothing, so they stay valid after InstallMembers
 * has returned.
 */
#include "uMembersInstall.h"
#include "uBaseBillForm.h"
#include "uBillDispatch.h"
#include "uShowMsg.h"
#include "ClientDataSet.h"
#include "uStringExGrid.h"
#include "uEntryProcs.h"
#include "uMemberBill.h"
#include "uMemberCards.h"
#include "uMemberDialogs.h"
#include "uMemberStatistics.h"
#include "uQueryFareCourse.h"
#include "uTimePromotion.h"

namespace {

// Only the first character counts, in upper case: "s" and "stat" both give 'S'. An empty or
// missing argument gives def unchanged.
QChar modeOf(const QVariant& v, QChar def)
{
    const QString s = v.toString();
    return s.isEmpty() ? def : s.at(0).toUpper();
}

} // namespace

void InstallMembers()
{
    BillFormServices.UseMemberCard = [](TfrmBaseBillForm* Form, int Kind) { MemberCardClick(Form, Kind); };
    BillFormServices.ClearMemberCard = [](TfrmBaseBillForm* Form) { ClearMemberCard(Form); };
    BillFormServices.IsIcCardInUse = [] { return IsIcCardInUse(false); };
    // The old block is searched by object name among the form's direct children only. On the first
    // print nothing is found, and deleting null does nothing.
    BillFormServices.MemberPrintData = [](TfrmBaseBillForm* Form) -> TClientDataSet* {
        // One block per print: the last one goes.
        delete Form->findChild<TClientDataSet*>(QStringLiteral("会员信息"), Qt::FindDirectChildrenOnly);
        const bool saving = Form->SubMode != QLatin1Char('D');
        // The card sum is passed only when the bill's card state marks a stored-value card; for
        // other cards it is 0.
        return QueryMemberPrintData(saving, Form->BillID, Form->VipCardID, Form->MainGrid, Form->MainGrid->RowCount() - 1,
                                    BillCardState(Form)->StoredValueCard ? Form->VipCardSumTo : 0, Form);
    };
    BillFormServices.RegradeMemberCard = [](TfrmBaseBillForm* Form) { RegradeMemberCard(Form); };
    BillFormServices.LoadBillMemberCard = [](TfrmBaseBillForm* Form, int CardID, bool StoredValue, double CardSumTo, int Discount) {
        LoadBillMemberCard(Form, CardID, StoredValue, CardSumTo, Discount);
    };
    BillFormServices.SharedCardReader = [](bool Open) {
        if (Open)
            OpenMemberCardReaderGlobal();
        else
            CloseMemberCardReaderGlobal();
    };
    BillFormServices.StoredValuePost = [](TfrmBaseBillForm* Form, int BillID, int Stage) { return StoredValuePost(Form, BillID, Stage); };
    ChangeCardThroughServerProc = [](const QString& CardNo, const std::function<bool()>& Change) { return ChangeCardThroughServer(CardNo, Change); };

    // Until the money bills have their form, a card's receipt opens in its own read-only view.
    if (!OpenMoneyBillProc)
        OpenMoneyBillProc = [](int Type, int ID, QChar, QChar, const TBillCallback&) {
            // This handler is set only while the slot is empty, so one installed earlier stays. A
            // type other than 171, or a receipt that ShowCardReceipt reports as not shown, falls
            // through to the message below.
            if (Type == 171 && ShowCardReceipt(ID))
                return;
            ShowMsg(QStringLiteral("提示"), NotAvailableMessage(DispatchBillTypeName(Type)), QStringLiteral("myok"), QString(),
                    QStringLiteral("info"));
        };
    SetEntryProc(QStringLiteral("ShowVIPCardEdit"), [](const QVariantList& a) {
        return QVariant(ShowVIPCardEdit(a.value(0).toString(), a.value(1).toInt(), modeOf(a.value(2), QLatin1Char('M')), nullptr));
    });
    SetEntryProc(QStringLiteral("ShowVIPBaseInfo"), [](const QVariantList& a) {
        const QChar mode = modeOf(a.value(1), QLatin1Char('C'));
        // 'S', 'O' and 'B' lead to the statistics windows, every other letter to the card list. A
        // missing mode counts as 'C' and so opens the list.
        if (mode == QLatin1Char('S') || mode == QLatin1Char('O') || mode == QLatin1Char('B'))
            return QVariant(ShowVIPCardStatistics(a.value(0).toInt(), mode) != nullptr);
        return QVariant(ShowVIPBaseInfo(a.value(0).toInt(), mode) != nullptr);
    });
    SetEntryProc(QStringLiteral("ShowStoredValueCardLog"),
                 [](const QVariantList& a) { return QVariant(ShowStoredValueCardLog(a.value(0).toString()) != nullptr); });
    SetEntryProc(QStringLiteral("ShowMemberIntegralLog"),
                 [](const QVariantList& a) { return QVariant(ShowMemberIntegralLog(a.value(0).toString()) != nullptr); });
    SetEntryProc(QStringLiteral("ShowMemberIntegralStat"),
                 [](const QVariantList& a) { return QVariant(ShowMemberIntegralStat(a.value(0).toInt()) != nullptr); });
    // This entry answers 1 or 0 as a number, where its neighbours answer a bool.
    SetEntryProc(QStringLiteral("ShowQuerySendCarStat"),
                 [](const QVariantList& a) { return QVariant(ShowQuerySendCarStat(a.value(0).toInt()) != nullptr ? 1 : 0); });
    SetEntryProc(QStringLiteral("ShowMemberFreeWareQuery"), [](const QVariantList& a) {
        return QVariant(ShowMemberFreeWareQuery(a.value(0).toInt(), modeOf(a.value(1), QLatin1Char('L'))) != nullptr);
    });
    SetEntryProc(QStringLiteral("ShowTimePromotionList"), [](const QVariantList& a) {
        return QVariant(ShowTimePromotionList(a.value(0).toInt(), a.value(1).toInt()) != nullptr);
    });
    SetEntryProc(QStringLiteral("ShowCardAddMoney"), [](const QVariantList& a) {
        // Only 2 passes as 2; a missing argument or any other number becomes 1.
        ShowCardAddMoney(a.value(0).toInt() == 2 ? 2 : 1);
        // An invalid QVariant: the entry has no result to report.
        return QVariant();
    });
    SetEntryProc(QStringLiteral("ShowIntegralDispose"), [](const QVariantList& a) {
        ShowIntegralDispose(a.value(0).toInt(), a.value(1).toString());
        return QVariant();
    });
    SetEntryProc(QStringLiteral("ShowIntegralSet"), [](const QVariantList&) { return QVariant(ShowIntegralSet()); });
    SetEntryProc(QStringLiteral("ShowAlterMemberCardPassword"), [](const QVariantList&) {
        ShowAlterMemberCardPassword();
        return QVariant();
    });
    SetEntryProc(QStringLiteral("ShowMemberFreeWareEdit"), [](const QVariantList& a) {
        ShowMemberFreeWareEdit(a.value(0).toString(), modeOf(a.value(1), QLatin1Char('A')));
        return QVariant();
    });
    SetEntryProc(QStringLiteral("ShowCardHardwareSetup"), [](const QVariantList&) {
        ShowCardHardwareSetup();
        return QVariant();
    });
    SetEntryProc(QStringLiteral("ShowCardPasswordSetup"), [](const QVariantList&) {
        ShowCardPasswordSetup();
        return QVariant();
    });
}
