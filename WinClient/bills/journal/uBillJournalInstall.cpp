/*
 * Registers named entry procedures that open the bill lists, and fills the hooks through which the
 * bill framework calls this subsystem. Callers reach an entry by its name with a positional
 * argument list, which the lambda unpacks before it calls the matching Show function. The result
 * is a boolean variant saying whether a window came back. The hooks are plain assignments, so this
 * has to run before an entry or hook is used.
 */
#include "uBillJournalInstall.h"
#include "uBaseBillForm.h"
#include "uBillLinkedQuery.h"
#include "uChosenBills.h"
#include "uEntryProcs.h"
#include "uJournalRules.h"
#include "uQueryBillAuditingSet.h"
#include "uQueryEditDraftBillPrice.h"
#include "uQueryDraftBill.h"
#include "uQueryFareCourse.h"
#include "uSysIdentity.h"

namespace {
// An absent argument arrives as an invalid variant, whose text is empty, so it yields the default
// too.
QChar letter(const QVariant& v, QChar def)
{
    const QString s = v.toString();
    return s.isEmpty() ? def : s.at(0);
}
} // namespace

void InstallBillJournal()
{
    // (module, kind letter, filter record, filter value, dates given)
    SetEntryProc(QStringLiteral("ShowBillJournal"), [](const QVariantList& a) {
        if (!CheckRight(a.value(0).toInt(), 1, true))
            return QVariant(false);
        // With no second argument the kind is 'O'.
        return QVariant(ShowBillJournal(a.value(0).toInt(), letter(a.value(1), QLatin1Char('O')), TFilterRecord::FromVariant(a.value(2)),
                                        a.value(3).toString(), a.value(4).toBool())
                        != nullptr);
    });
    // (module, mode, filter record, text, filter cleared)
    SetEntryProc(QStringLiteral("ShowDraftBills"), [](const QVariantList& a) {
        if (!CheckRight(a.value(0).toInt(), 1, true))
            return QVariant(false);
        // The text and the flag change places here: argument 4 is passed before argument 3.
        return QVariant(ShowDraftBills(a.value(0).toInt(), a.value(1).toInt(), TFilterRecord::FromVariant(a.value(2)), a.value(4).toBool(),
                                       a.value(3).toString())
                        != nullptr);
    });
    SetEntryProc(QStringLiteral("ShowBillAuditingSet"), [](const QVariantList&) {
        // The && keeps the window from opening when the right is refused.
        return QVariant(CheckRight(537, 1, true) && ShowBillAuditingSet() != nullptr);
    });
    SetEntryProc(QStringLiteral("ShowDraftPriceEdit"), [](const QVariantList& a) {
        // An empty list means module 416; a list given must start with the module.
        const int module = a.isEmpty() ? 416 : a.value(0).toInt();
        return QVariant(CheckRight(module, 1, true) && ShowDraftPriceEdit(module, a.value(1).toString()) != nullptr);
    });
    SetEntryProc(QStringLiteral("ShowChosenBillStat"), [](const QVariantList& a) {
        return QVariant(ShowChosenBillStat(a.value(0).toInt(), a.value(1).toString(), a.value(2).toString(), a.value(3).toString()) != nullptr);
    });
    BillFormServices.PrepareLinkedMenus = [](TfrmBaseBillForm* Form) { PrepareLinkedMenus(Form); };
    SelectPostedBillProc = [](int Module, QChar Kind, int BillType, int& ChosenType, int& ChosenID) {
        // The filter carries just the bill type; the two references hand the choice back to the
        // caller.
        TFilterRecord f;
        f.BillType = BillType;
        return SelectPostedBill(Module, Kind, f, ChosenType, ChosenID, false);
    };
    ShowBillWareContrastProc = [](QChar Kind1, QChar Kind2, int ID1, int Type1, int ID2, int Type2) {
        ShowBillWareContrast(Kind1, Kind2, ID1, Type1, ID2, Type2);
    };
}
