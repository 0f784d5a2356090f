#include "uPartnerBalanceInstall.h"
#include "uEntryProcs.h"
#include "uQueryClientReceivePay.h"
#include "uQueryReceivePayDateSect.h"

namespace {
QString text(const QVariantList& a, int i) { return a.value(i).isNull() ? QString() : a.value(i).toString(); }
} // namespace

void InstallPartnerBalanceForms()
{
    // (Module, Kind, PartnerID): the menus pass 438 'B', 407 'I', 470 'R' and 471 'P'; a bill's
    // linked query and the caller-ID window 438 'B' and their partner.
    SetEntryProc(QStringLiteral("ShowQueryClientReceivePay"), [](const QVariantList& a) {
        const QString kind = text(a, 1).remove(QLatin1Char('\'')).trimmed().toUpper();
        ShowQueryClientReceivePay(a.value(0, 438).toInt(), kind.isEmpty() ? QLatin1Char('B') : kind.at(0), text(a, 2));
        return QVariant();
    });
    // (Module, FilterValue): the menu passes 438 and no partner.
    SetEntryProc(QStringLiteral("ShowQueryReceivePayDateSect"), [](const QVariantList& a) {
        ShowQueryReceivePayDateSect(a.value(0, 438).toInt(), text(a, 1));
        return QVariant();
    });
}
