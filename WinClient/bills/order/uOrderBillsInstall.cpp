#include "uOrderBillsInstall.h"
#include "uBillDispatch.h"
#include "uBill_AccountVoucher.h"
#include "uBill_MoneyExes.h"
#include "uBill_OrderForm.h"
#include "uEntryProcs.h"
#include "uQueryConsultBillStat.h"
#include "uQueryOrderSee.h"
#include "uSelectOrderSee_Mode.h"

void InstallOrderBills()
{
    // Each form of this library sets its opener here as it is built.
    OpenAccountVoucherProc = [](int BillType, int BillID, QChar Mode, QChar SubMode, const TBillCallback& Callback) {
        OpenAccountVoucher(BillType, BillID, SubMode, Mode, Callback);
    };
    OpenMoneyBillProc = [](int Type, int ID, QChar Mode, QChar Sub, const TBillCallback& Callback) { OpenMoneyBill(Type, ID, Sub, Mode, Callback); };
    OpenOrderBillProc = [](int BillType, int BillID, QChar Mode, QChar SubMode, const TBillCallback& Callback) {
        OpenOrderBill(BillType, BillID, Mode, SubMode, Callback);
    };
    // The order tracking window: (module, mode letter, bill type, text, 0, drill id, kind) and the
    // statistics list with its period (module, mode letter, type, text, 0, end, begin, drill id, kind).
    const auto letter = [](const QVariant& v) {
        const QString t = v.toString().remove(QLatin1Char('\'')).trimmed();
        return t.isEmpty() ? QLatin1Char('Q') : t.at(0).toUpper();
    };
    SetEntryProc(QStringLiteral("ShowOrderSee"), [letter](const QVariantList& a) {
        return QVariant(ShowOrderSee(a.value(0).toInt(), letter(a.value(1)), a.value(2).toInt(), a.value(5).toString(), a.value(6).toInt()));
    });
    SetEntryProc(QStringLiteral("OpenOrderSeeList"), [letter](const QVariantList& a) {
        return QVariant(OpenOrderSeeList(a.value(0).toInt(), letter(a.value(1)), a.value(2).toInt(), a.value(5).toString(),
                                         a.value(6).toString(), a.value(7).toString(), a.value(8).toInt()));
    });
    // The price-inquiry comparison (right module, text).
    SetEntryProc(QStringLiteral("ShowConsultBillStat"), [](const QVariantList& a) {
        return QVariant(ShowConsultBillStat(a.value(0).toInt(), a.value(1).toString()));
    });
    // (kind letter, var first date, var last date, var kind text): the results as texts.
    SetEntryProc(QStringLiteral("SelectOrderSeeMode"), [letter](const QVariantList& a) {
        QString first, last, kind;
        SelectOrderSeeMode(letter(a.value(0)), first, last, kind);
        return QVariant(QStringList{first, last, kind});
    });
}
