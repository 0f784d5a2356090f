#include "uQueriesStockInstall.h"
#include "uEntryProcs.h"
#include "uPickerServices.h"
#include "uQueryOrderStockRep.h"
#include "uQueryStockColorSizeDistribute.h"
#include "uQueryStockWare.h"
#include "uQueryStockWareDistribute.h"
#include "uQueryWareBlockTrack.h"
#include "uQueryWareInfoPositionEquip.h"
#include "uQueryWareSelAndBuyChangeList.h"
#include "uQueryWareStockBlock.h"
#include "uQueryWareStockBorrow.h"
#include "uQueryConsignmentStock.h"
#include "uQueryStockReplace.h"
#include "uQueryStockWarning.h"
#include "uQueryUnWarnDetail.h"
#include "uQueryWarningBookList.h"
#include "uQueryWareGoodMassDate.h"
#include "uQueryWareNumberWarnSetup.h"
#include "uSysPublic_Business.h"

namespace {
QString text(const QVariantList& a, int i)
{
    return a.value(i).isNull() ? QString() : a.value(i).toString();
}
} // namespace

void InstallQueriesStock()
{
    // (module, kind 1, 4 or 5, ware or partner id of a bill row or none).
    SetEntryProc(QStringLiteral("ShowQueryConsignmentStock"), [](const QVariantList& a) {
        return QVariant(ShowQueryConsignmentStock(a.value(0, 449).toInt(), a.value(1, 1).toInt(), text(a, 2)));
    });
    SetEntryProc(QStringLiteral("ShowQueryEntrustSelClient"), [](const QVariantList& a) {
        return QVariant(ShowQueryEntrustSelClient(a.value(0, 449).toInt(), a.value(1, 1).toInt(), text(a, 2)));
    });
    // (module, kind code "REPLACE" or "EASY_USE").
    SetEntryProc(QStringLiteral("ShowQueryStockReplace"), [](const QVariantList& a) {
        return QVariant(ShowQueryStockReplace(a.value(0, 448).toInt(), text(a, 1)));
    });
    // (module, lent/borrowed code, opening 1 or current 0, ware id of a bill row or none).
    SetEntryProc(QStringLiteral("ShowQueryWareStockBorrow"), [](const QVariantList& a) {
        ShowQueryWareStockBorrow(a.value(0, 427).toInt(), text(a, 1), a.value(2).toInt() != 0, text(a, 3));
        return QVariant();
    });
    // (module, all stores, mode 'K' or 'H', ware id, code text, name text).
    SetEntryProc(QStringLiteral("ShowQueryStockWare"), [](const QVariantList& a) {
        const QString mode = text(a, 2).trimmed();
        ShowQueryStockWare(a.value(0, 421).toInt(), a.value(1, 1).toInt() != 0, mode.isEmpty() ? QLatin1Char('K') : mode.at(0).toUpper(),
                           text(a, 3), text(a, 4), text(a, 5));
        return QVariant();
    });
    ShowWarePositionDistribution = ShowWarePositionSpread;
    ShowWareStockDistributionProc = ShowWareStockDistribution;
    FillWareStockDistributionGridProc = FillWareStockDistributionGrid;
    SelectWareStockBlockProc = SelectWareStockBlock;
    // (module, mode 'P', ware id): the menu passes no ware, a bill row its own.
    SetEntryProc(QStringLiteral("ShowQueryStockWareDistribute"), [](const QVariantList& a) {
        const QString mode = text(a, 1).trimmed();
        ShowQueryStockWareDistribute(a.value(0, 435).toInt(), mode.isEmpty() ? QLatin1Char('P') : mode.at(0).toUpper(), text(a, 2));
        return QVariant();
    });
    SetEntryProc(QStringLiteral("ShowQueryStockColorSizeDistribute"), [](const QVariantList& a) {
        const QString mode = text(a, 1).trimmed();
        ShowQueryStockColorSizeDistribute(a.value(0, 435).toInt(), mode.isEmpty() ? QLatin1Char('P') : mode.at(0).toUpper(), text(a, 2));
        return QVariant();
    });
    // (module, ware id as the filter value).
    SetEntryProc(QStringLiteral("ShowQueryWareBlockTrack"), [](const QVariantList& a) {
        ShowQueryWareBlockTrack(a.value(0, 440).toInt(), text(a, 1));
        return QVariant();
    });
    // (module, ware id of a bill row or none).
    SetEntryProc(QStringLiteral("ShowQueryWareSelAndBuyChangeList"), [](const QVariantList& a) {
        ShowQueryWareSelAndBuyChangeList(a.value(0, 435).toInt(), text(a, 1));
        return QVariant();
    });
    // (module, ware id of a bill row or none); callers hold right (444, 1) or (446, 1).
    SetEntryProc(QStringLiteral("ShowVirtualStock"), [](const QVariantList& a) {
        ShowVirtualStock(a.value(0, 444).toInt(), text(a, 1));
        return QVariant();
    });
    const TEntryProc discount = [](const QVariantList& a) {
        ShowWareDiscountStatistics(a.value(0, 446).toInt(), text(a, 1));
        return QVariant();
    };
    SetEntryProc(QStringLiteral("ShowWareDiscountStatistics"), discount);
    // The menu's name for it.
    SetEntryProc(QStringLiteral("ShowVirtualStockByPeriod"), discount);

    // The warning book: (module, show the "no data" message 1 or 0); the menu passes 1, the
    // session start 0. Answers whether the book opened.
    SetEntryProc(QStringLiteral("ShowWarningBook"), [](const QVariantList& a) {
        return QVariant(ShowWarningBook(a.value(0, 541).toInt(), a.value(1, 1).toInt() != 0, text(a, 2)));
    });
    // The postpone dialog: (base day "YYYY-MM-DD", the business day when blank); the postponed
    // day, or nothing when cancelled.
    SetEntryProc(QStringLiteral("TfrmEditSetDelayDate"), [](const QVariantList& a) {
        QString base = text(a, 0).trimmed();
        if (base.isEmpty())
            base = GetLoginDate().date().toString(QStringLiteral("yyyy-MM-dd"));
        QString until;
        return AskDelayDate(nullptr, base, until) ? QVariant(until) : QVariant();
    });
    // (kind, caption, company id).
    SetEntryProc(QStringLiteral("ShowQueryUnWarnDetail"), [](const QVariantList& a) {
        ShowQueryUnWarnDetail(a.value(0, 5).toInt(), text(a, 1), text(a, 2));
        return QVariant();
    });
    // (module, mode 'A' all stores or 'C' pick one, kind 0 upper / 1 lower, ware id of a bill row).
    SetEntryProc(QStringLiteral("ShowQueryStockWarning"), [](const QVariantList& a) {
        const QString mode = text(a, 1).trimmed().remove(QLatin1Char('\'')).remove(QLatin1Char('"'));
        ShowQueryStockWarning(a.value(0, 422).toInt(), mode.isEmpty() ? QLatin1Char('C') : mode.at(0).toUpper(), a.value(2, 0).toInt(),
                              text(a, 3));
        return QVariant();
    });
    // (module, filter value).
    SetEntryProc(QStringLiteral("ShowQueryWareNumberWarnSetup"), [](const QVariantList& a) {
        ShowQueryWareNumberWarnSetup(a.value(0, 422).toInt(), text(a, 1));
        return QVariant();
    });
    // (module, ware id of a bill row or none, mode).
    SetEntryProc(QStringLiteral("ShowQueryWareGoodMassDate"), [](const QVariantList& a) {
        ShowQueryWareGoodMassDate(a.value(0, 423).toInt(), text(a, 1), a.value(2, 1).toInt());
        return QVariant();
    });
}
