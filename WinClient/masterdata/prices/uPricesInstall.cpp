/*
 * Registers the price forms under entry names, so that other modules can open them with a plain
 * argument list. Each entry unpacks its list by position, the module number first, and falls back
 * to a default where an argument is absent.
 */
#include "uPricesInstall.h"
#include "uEntryProcs.h"
#include "uQueryBillMultiNumberManage.h"
#include "uQueryWareCustomerPrice.h"
#include "uQueryWarePriceManage.h"
#include "uQueryWarePricepopple.h"

namespace {
// A ware id from a bill's linked menu; the menus without one pass nothing.
QString text(const QVariantList& a, int i)
{
    return a.value(i).isNull() ? QString() : a.value(i).toString();
}
// Takes the first letter in upper case, so " b" gives 'B'; blank or missing text gives the
// fallback.
QChar letter(const QVariantList& a, int i, char fallback)
{
    const QString t = text(a, i).trimmed();
    return t.isEmpty() ? QLatin1Char(fallback) : t.at(0).toUpper();
}
} // namespace

void InstallPrices()
{
    // The default module number applies only when the list has no first element; a null one
    // converts to 0.
    SetEntryProc(QStringLiteral("ShowWarePriceManage"), [](const QVariantList& a) {
        ShowWarePriceManage(a.value(0, 521).toInt(), text(a, 1));
        return QVariant();
    });
    SetEntryProc(QStringLiteral("ShowWareCustomerPrice"), [](const QVariantList& a) {
        ShowWareCustomerPrice(a.value(0, 522).toInt(), text(a, 1), QString());
        return QVariant();
    });
    SetEntryProc(QStringLiteral("ShowWarePriceFluctuation"), [](const QVariantList& a) {
        ShowWarePriceFluctuation(a.value(0, 461).toInt(), letter(a, 1, 'B'), text(a, 2));
        return QVariant();
    });
    SetEntryProc(QStringLiteral("ShowWareMultiNumber"), [](const QVariantList& a) {
        ShowWareMultiNumber(a.value(0, 409).toInt(), text(a, 1));
        return QVariant();
    });
    SetEntryProc(QStringLiteral("ShowWareMultiNumberList"), [](const QVariantList& a) {
        ShowWareMultiNumberList(a.value(0, 409).toInt(), text(a, 1), text(a, 2), text(a, 3));
        return QVariant();
    });
}
