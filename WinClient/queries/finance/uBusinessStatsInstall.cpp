/*
 * Registers the statistics windows under entry names, so that a caller can open one with a name
 * and a loose list of values. Each lambda unpacks its list by position through the helpers below,
 * calls the matching typed function and returns an empty QVariant. The entries are registered only
 * once InstallBusinessStats has run.
 */
#include "uBusinessStatsInstall.h"
#include "uEntryProcs.h"
#include "uQueryComeClientReceiveAnalyse.h"
#include "uQueryMoneyLinkWare.h"
#include "uQueryPersonnelCharge.h"
#include "uQueryPersonnelReceiveCashStat.h"
#include "uQueryUnitFareInstanceVorn.h"
#include <QVariantList>

namespace {
// An index past the end yields an invalid QVariant, which counts as null, so a missing argument
// reads as empty text.
QString text(const QVariantList& a, int i) { return a.value(i).isNull() ? QString() : a.value(i).toString(); }
// Only the first character after trimming counts: " edit" gives 'E', blank text the fallback.
QChar letter(const QVariantList& a, int i, QChar fallback)
{
    const QString t = text(a, i).trimmed().toUpper();
    return t.isEmpty() ? fallback : t.at(0);
}
// The type test keeps a numeric list mode from passing as an id; "00000" qualifies, the text "1"
// does not.
bool isNodeId(const QVariant& v) { return v.typeId() == QMetaType::QString && v.toString().trimmed().size() >= 5; }
} // namespace

void InstallBusinessStats()
{
    // (Module, Kind 'B'/'E'/'M', FilterID, ListMode, ParentID); the linked queries send the parent
    // before the list mode, so whichever of the two is an id is the parent.
    SetEntryProc(QStringLiteral("ShowQueryUnitFareInstance"), [](const QVariantList& a) {
        // With "00001", 1 in these two places the parent is the fourth value and the mode the
        // fifth; with 1, "00001" they swap. If both look like ids, the fourth wins. If both are
        // missing, the mode is 0 and the parent becomes "00000".
        const bool parentFourth = isNodeId(a.value(3));
        const QString parent = text(a, parentFourth ? 3 : 4);
        const int list = a.value(parentFourth ? 4 : 3).toInt();
        // The default module number applies only when the argument is absent; one that is present
        // but not numeric converts to 0.
        ShowQueryUnitFareInstance(a.value(0, 433).toInt(), letter(a, 1, QLatin1Char('B')), text(a, 2), list != 0,
                                  parent.trimmed().isEmpty() ? QStringLiteral("00000") : parent);
        return QVariant();
    });
    // (Module, Kind 'B'/'E', FilterID).
    SetEntryProc(QStringLiteral("ShowQueryComeClientReceiveAnalyse"), [](const QVariantList& a) {
        ShowQueryComeClientReceiveAnalyse(a.value(0, 433).toInt(), letter(a, 1, QLatin1Char('B')), text(a, 2));
        return QVariant();
    });
    // (Module, FilterID).
    SetEntryProc(QStringLiteral("ShowQueryPersonnelPanAndReceive"), [](const QVariantList& a) {
        ShowQueryPersonnelPanAndReceive(a.value(0, 433).toInt(), text(a, 1));
        return QVariant();
    });
    // (Module, Mode 'R'/'S'/'X', FilterValue).
    SetEntryProc(QStringLiteral("ShowQueryPersonnelReceiveCashStat"), [](const QVariantList& a) {
        // The fallback letter here is 'S', not 'B'; a letter outside the listed modes is passed on
        // as it is.
        ShowQueryPersonnelReceiveCashStat(a.value(0, 433).toInt(), letter(a, 1, QLatin1Char('S')), text(a, 2));
        return QVariant();
    });
    // (Module, FilterValue): the staff expenses (428) and the yearly expenses (441).
    SetEntryProc(QStringLiteral("ShowQueryPersonnelCharge"), [](const QVariantList& a) {
        ShowQueryPersonnelCharge(a.value(0, 428).toInt(), text(a, 1));
        return QVariant();
    });
    // This entry has the same default module as the one above, so the entry name alone decides
    // which function runs.
    SetEntryProc(QStringLiteral("ShowQueryPersonnelChargeByType"), [](const QVariantList& a) {
        ShowQueryPersonnelChargeByType(a.value(0, 428).toInt(), text(a, 1));
        return QVariant();
    });
    SetEntryProc(QStringLiteral("ShowQueryYearChargeStat"), [](const QVariantList& a) {
        ShowQueryYearChargeStat(a.value(0, 441).toInt(), text(a, 1));
        return QVariant();
    });
    // (Module, FilterValue): settlement by ware (539) and cash on delivery (563).
    SetEntryProc(QStringLiteral("ShowQueryMoneyLinkWare"), [](const QVariantList& a) {
        ShowQueryMoneyLinkWare(a.value(0, 539).toInt(), text(a, 1));
        return QVariant();
    });
    SetEntryProc(QStringLiteral("ShowQueryReplaceReceive"), [](const QVariantList& a) {
        ShowQueryReplaceReceive(a.value(0, 563).toInt(), text(a, 1));
        return QVariant();
    });
}
