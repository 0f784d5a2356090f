#include "uQueriesFinanceInstall.h"
#include "uEntryProcs.h"
#include "uQuerySelBillOverDateReceive.h"

void InstallFinanceQueries()
{
    // (module 451 or 493, mode "S" receivables or "B" payables, filter value).
    SetEntryProc(QStringLiteral("ShowQuerySelBillOverDateReceive"), [](const QVariantList& a) {
        const QString mode = a.value(1).toString().trimmed().toUpper();
        ShowQuerySelBillOverDateReceive(a.value(0, 451).toInt(), mode == QLatin1String("B") ? mode : QStringLiteral("S"),
                                        a.value(2).isNull() ? QString() : a.value(2).toString());
        return QVariant();
    });
}
