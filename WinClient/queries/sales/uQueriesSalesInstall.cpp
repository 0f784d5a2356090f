#include "uQueriesSalesInstall.h"
#include "uEntryProcs.h"
#include "uQueryWareSaleStatList.h"

namespace {
QString text(const QVariantList& a, int i)
{
    return a.value(i).isNull() ? QString() : a.value(i).toString().trimmed();
}
} // namespace

void InstallQueriesSales()
{
    // (module, kind letter, ware or partner id of a bill row or none).
    SetEntryProc(QStringLiteral("ShowQueryWareSaleStatList"), [](const QVariantList& a) {
        const QString kind = text(a, 1);
        ShowQueryWareSaleStatList(a.value(0, 431).toInt(), kind.isEmpty() ? QLatin1Char('S') : kind.at(0).toUpper(), text(a, 2));
        return QVariant();
    });
}
