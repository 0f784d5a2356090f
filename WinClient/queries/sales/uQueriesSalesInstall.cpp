#include "uQueriesSalesInstall.h"
#include "uChartProcs.h"
#include "uEntryProcs.h"
#include "uSalesLookupsInstall.h"
#include "uQueryAnalyseSellAndBuy.h"
#include "uQueryAreaSaleStat.h"
#include "uQueryBuyAndSaleDayStat.h"
#include "uQuerySaleInquiryAnalyse.h"
#include "uQuerySalsInvoiceStat.h"
#include "uQueryDepSaleStat.h"
#include "uQueryInvoice.h"
#include "uQuerySalsCostList.h"
#include "uQuerySalsOrderList.h"
#include "uQuerySalsYearMonthDayAnalyse.h"
#include "uQuerySingleWareAnaly.h"
#include "uQueryWarePriceManage.h"
#include "uQueryWareSaleStatList.h"

namespace {
QString text(const QVariantList& a, int i)
{
    return a.value(i).isNull() ? QString() : a.value(i).toString().trimmed();
}
} // namespace

void InstallSalesReports();

void InstallQueriesSales()
{
    InstallSalesReports();
    // (module, kind letter, ware or partner id of a bill row or none).
    SetEntryProc(QStringLiteral("ShowQueryWareSaleStatList"), [](const QVariantList& a) {
        const QString kind = text(a, 1);
        ShowQueryWareSaleStatList(a.value(0, 431).toInt(), kind.isEmpty() ? QLatin1Char('S') : kind.at(0).toUpper(), text(a, 2));
        return QVariant();
    });
    // (module, kind character, ware, client, staff member or store id or none).
    auto kindOf = [](const QVariantList& a) {
        const QString kind = text(a, 1);
        return kind.isEmpty() ? QChar() : kind.at(0).toUpper();
    };
    SetEntryProc(QStringLiteral("OpenSellBuyAnalysis"), [kindOf](const QVariantList& a) {
        OpenSellBuyAnalysis(a.value(0).toInt(), kindOf(a), text(a, 2));
        return QVariant();
    });
    // (module, area or department id or none).
    SetEntryProc(QStringLiteral("ShowQueryAreaSaleStat"), [](const QVariantList& a) {
        ShowQueryAreaSaleStat(a.value(0, 431).toInt(), text(a, 1));
        return QVariant();
    });
    SetEntryProc(QStringLiteral("ShowQueryDepSaleStat"), [](const QVariantList& a) {
        ShowQueryDepSaleStat(a.value(0, 431).toInt(), text(a, 1));
        return QVariant();
    });
    // (module, ware id or none, company id); the other queries' analysis buttons call it directly.
    SetEntryProc(QStringLiteral("ShowQuerySingleWareAnaly"), [](const QVariantList& a) {
        ShowQuerySingleWareAnaly(a.value(0, 439).toInt(), text(a, 1), text(a, 2));
        return QVariant();
    });
    ShowQuerySingleWareAnalyProc = ShowQuerySingleWareAnaly;
    // (module, ware filter value or none).
    SetEntryProc(QStringLiteral("ShowQuerySaleInquiryAnalyse"), [](const QVariantList& a) {
        ShowQuerySaleInquiryAnalyse(a.value(0, 431).toInt(), text(a, 1));
        return QVariant();
    });
    // (module, mode: 1 sales, 2 purchases).
    SetEntryProc(QStringLiteral("ShowQuerySalsInvoiceStat"), [](const QVariantList& a) {
        ShowQuerySalsInvoiceStat(a.value(0, 438).toInt(), a.value(1, 1).toInt());
        return QVariant();
    });
    SetEntryProc(QStringLiteral("ShowQueryBuyAndSaleDayStat"), [](const QVariantList& a) {
        ShowQueryBuyAndSaleDayStat(a.value(0, 457).toInt(), text(a, 1));
        return QVariant();
    });
    // The sales reports: (module, kind letter, filter id or none); (module, mode 1 out or 2 in).
    auto letter = [](const QVariantList& a, char fallback) {
        const QString k = text(a, 1).remove(QLatin1Char('\''));
        return k.isEmpty() ? QChar::fromLatin1(fallback) : k.at(0).toUpper();
    };
    SetEntryProc(QStringLiteral("ShowQuerySalsOrderList"), [letter](const QVariantList& a) {
        ShowQuerySalsOrderList(a.value(0, 494).toInt(), letter(a, 'P'), text(a, 2));
        return QVariant();
    });
    SetEntryProc(QStringLiteral("ShowQueryInvoice"), [](const QVariantList& a) {
        return QVariant(ShowQueryInvoice(a.value(0, 449).toInt(), a.value(1, 1).toInt()));
    });
    SetEntryProc(QStringLiteral("ShowQuerySalsCostList"), [](const QVariantList& a) {
        ShowQuerySalsCostList(a.value(0, 431).toInt(), text(a, 1));
        return QVariant();
    });
    SetEntryProc(QStringLiteral("ShowQuerySalsYearMonthDayAnalyse"), [letter](const QVariantList& a) {
        ShowQuerySalsYearMonthDayAnalyse(a.value(0, 469).toInt(), letter(a, 'Y'), text(a, 2));
        return QVariant();
    });
    // (module, kind, from, to, store, ware, staff, client, client name, staff name, store name, ware name).
    SetEntryProc(QStringLiteral("OpenSellBuyAnalysisDetail"), [kindOf](const QVariantList& a) {
        OpenSellBuyAnalysisDetail(a.value(0).toInt(), kindOf(a), text(a, 2), text(a, 3), text(a, 4), text(a, 5), text(a, 6), text(a, 7),
                                  text(a, 8), text(a, 9), text(a, 10), text(a, 11));
        return QVariant();
    });
    InstallSalesLookups();
}
