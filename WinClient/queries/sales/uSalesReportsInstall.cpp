// The entries of the bill statistics list, the trade and money journals and the sales below cost.
#include "uEntryProcs.h"
#include "uQueryBillStatisticsList.h"
#include "uQueryDeficientCost.h"
#include "uQuerySalsDistrbutStat.h"
#include "uQuerySellBillStat.h"
#include "uQuerySellWasteBook.h"
#include "uQueryUserSelfDesign.h"

namespace {
QString text(const QVariantList& a, int i)
{
    return a.value(i).isNull() ? QString() : a.value(i).toString().trimmed();
}
} // namespace

void InstallSalesReports()
{
    // (module, bill type, filter value or none).
    SetEntryProc(QStringLiteral("ShowQueryBillStatisticsList"), [](const QVariantList& a) {
        ShowQueryBillStatisticsList(a.value(0, 434).toInt(), a.value(1).toInt(), text(a, 2));
        return QVariant();
    });
    // (module, journal kind 1 sales or 2 purchases, filter value or none).
    SetEntryProc(QStringLiteral("ShowQuerySellWasteBook"), [](const QVariantList& a) {
        ShowQuerySellWasteBook(a.value(0, 431).toInt(), a.value(1, 1).toInt(), text(a, 2));
        return QVariant();
    });
    // (module, 'S' receipts or 'F' payments, filter value or none).
    SetEntryProc(QStringLiteral("ShowQueryAccountWasteBook"), [](const QVariantList& a) {
        const QString kind = text(a, 1).remove(QLatin1Char('\''));
        ShowQueryAccountWasteBook(a.value(0, 429).toInt(), kind.isEmpty() ? QLatin1Char('S') : kind.at(0).toUpper(), text(a, 2));
        return QVariant();
    });
    // (module, filter value or none).
    SetEntryProc(QStringLiteral("ShowQueryDeficientCost"), [](const QVariantList& a) {
        ShowQueryDeficientCost(a.value(0, 484).toInt(), text(a, 1));
        return QVariant();
    });
    // (module, filter value or none).
    SetEntryProc(QStringLiteral("ShowQuerySalsDistrbutStat"), [](const QVariantList& a) {
        ShowQuerySalsDistrbutStat(a.value(0, 495).toInt(), text(a, 1));
        return QVariant();
    });
    // (module, filter value or none).
    SetEntryProc(QStringLiteral("ShowQuerySellBillStat"), [](const QVariantList& a) {
        return QVariant(ShowQuerySellBillStat(a.value(0, 483).toInt(), text(a, 1)));
    });
    // (module, report name, report file).
    SetEntryProc(QStringLiteral("ShowQueryUserSelfDesign"), [](const QVariantList& a) {
        ShowQueryUserSelfDesign(a.value(0).toInt(), text(a, 1), text(a, 2));
        return QVariant();
    });
}
