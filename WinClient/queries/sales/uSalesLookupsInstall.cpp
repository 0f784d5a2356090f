#include "uSalesLookupsInstall.h"
#include "uChartProcs.h"
#include "uEntryProcs.h"
#include "uQueryDrawBarCompare.h"
#include "uQueryGoodsSaleStat.h"
#include "uQuerySalePreferentialStat.h"
#include "uQuerySingleWareClient.h"
#include "uQueryUnsaleList.h"
#include "uQueryWareWorkingDayReport.h"
#include "uSelectLeastPriceList.h"

namespace {
QString text(const QVariantList& a, int i)
{
    return a.value(i).isNull() ? QString() : a.value(i).toString().trimmed();
}
QChar letter(const QVariantList& a, int i)
{
    const QString t = text(a, i);
    return t.isEmpty() ? QChar() : t.at(0).toUpper();
}
} // namespace

void InstallSalesLookups()
{
    // (kind, account subject, ware, company, store, staff member, client).
    SetEntryProc(QStringLiteral("ShowDrawBarCompare"), [](const QVariantList& a) {
        ShowDrawBarCompare(letter(a, 0), text(a, 1), text(a, 2), text(a, 3), text(a, 4), text(a, 5), text(a, 6));
        return QVariant();
    });
    ShowDrawBarCompareProc = [](QChar Kind, const QString& AccountID, const QString& WareID, const QString& CompanyID, const QString& StoreID,
                                const QString& StaffID, const QString& ClientID) {
        ShowDrawBarCompare(Kind, AccountID, WareID, CompanyID, StoreID, StaffID, ClientID);
    };
    // (kind 'B', 'J', 'S' or 'M'; ware; the statistics period; company).
    SetEntryProc(QStringLiteral("ShowLeastPriceList"), [](const QVariantList& a) {
        return QVariant(QueryAndShowLeastPrices(letter(a, 0), text(a, 1), text(a, 2), text(a, 3), text(a, 4)));
    });
    // (module, kind 'Y', 'M' or 'D', a bill row's ware or none).
    SetEntryProc(QStringLiteral("ShowQueryGoodsSaleStat"), [](const QVariantList& a) {
        ShowQueryGoodsSaleStat(a.value(0, 445).toInt(), letter(a, 1), text(a, 2));
        return QVariant();
    });
    // (module, kind 'U' slow or 'F' best sellers, ware or none).
    SetEntryProc(QStringLiteral("ShowQueryUnsaleList"), [](const QVariantList& a) {
        ShowQueryUnsaleList(a.value(0, 431).toInt(), letter(a, 1), text(a, 2));
        return QVariant();
    });
    // (module, kind 'B', 'E', 'K' or 'D', a bill's client, staff member or department or none).
    SetEntryProc(QStringLiteral("ShowQuerySalePreferentialStat"), [](const QVariantList& a) {
        ShowQuerySalePreferentialStat(a.value(0, 462).toInt(), letter(a, 1), text(a, 2));
        return QVariant();
    });
    // (module, mode 'P' ware or 'B' partner).
    SetEntryProc(QStringLiteral("ShowQuerySingleWareClient"), [](const QVariantList& a) {
        ShowQuerySingleWareClient(a.value(0, 453).toInt(), letter(a, 1));
        return QVariant();
    });
    // (module, a bill row's ware or none).
    SetEntryProc(QStringLiteral("ShowQueryWareWorkingDayReport"), [](const QVariantList& a) {
        ShowQueryWareWorkingDayReport(a.value(0, 443).toInt(), text(a, 1));
        return QVariant();
    });
}
