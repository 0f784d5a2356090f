/*
 * Turns an accounting period number into start and end texts through two shared arrays indexed
 * from 1, PeriodStartDates and PeriodEndDates. An empty start in slot 1 means "not loaded".
 * GetAccountPeriodDates loads on a miss, has the server's periods created if the wanted one is
 * still blank, and loads again. The rows of an "S" call wait on the provider, so FetchPeriods has
 * to come right after the call whose rows it reads.
 */
#include "uSelectAccountPeriod.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uAccountPeriodCache.h"
#include "uDataModule.h"
#include "uFieldText.h"
#include "uInputDialogs.h"
#include "uServerConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include <QDate>
#include <memory>

namespace {

bool CacheComplete()
{
    for (int i = 1; i <= 12; ++i)
        if (PeriodStartDates[i].isEmpty())
            return false;
    return true;
}

// An incomplete cache is reloaded as a whole.
void DropIncompleteCache()
{
    // Clearing slot 1 is enough: LoadAccountPeriods takes it as the sign to load and then
    // overwrites the slots from 1 on.
    if (!CacheComplete())
        PeriodStartDates[1].clear();
}

// AccountPeriod for the operator's company; the rows wait on "QueryProvider". Throws when the
// call fails.
int CallAccountPeriod(int Period, const QString& StartDate, const QString& EndDate, const QString& Action)
{
    int result = -1;
    DataModule1->Call(disp::AccountPeriod, GetOperatorID(), GetCompanyID(), Period, StartDate, EndDate, Action, Var(result));
    return result;
}

std::unique_ptr<TClientDataSet> FetchPeriods()
{
    auto ds = std::make_unique<TClientDataSet>(nullptr);
    ds->ProviderName = QStringLiteral("QueryProvider");
    ds->RemoteServer = DataModule1->ComConnect;
    ds->Open();
    return ds;
}

} // namespace

void DefaultPeriodDates(int Year, int Month, QString& StartDate, QString& EndDate)
{
    const QDate first(Year, Month, 1);
    StartDate = first.toString(QStringLiteral("yyyy-MM-dd"));
    // The month length comes from the date itself: for February 2024, 28 days are added to the
    // 1st, giving 2024-02-29.
    EndDate = first.addDays(first.daysInMonth() - 1).toString(QStringLiteral("yyyy-MM-dd"));
}

void LoadAccountPeriods()
{
    DropIncompleteCache();
    if (!PeriodStartDates[1].isEmpty() || !DataModule1)
        return;
    // Only a positive answer has rows: 0 counts as nothing.
    if (CallAccountPeriod(0, QString(), QString(), QStringLiteral("S")) <= 0)
        return;
    const auto ds = FetchPeriods();
    int j = 0;
    for (ds->First(); !ds->Eof() && j < 12; ds->Next()) {
        ++j;
        PeriodStartDates[j] = FieldText(ds.get(), "StartDate").trimmed();
        PeriodEndDates[j] = FieldText(ds.get(), "EndDate").trimmed();
        // Slot 13 takes the day after the last period, so an end of 2025-12-31 gives 2026-01-01.
        // left(10) drops a time part; an unreadable end leaves the slot empty.
        if (j == 12) {
            const QDate end = QDate::fromString(PeriodEndDates[12].left(10), QStringLiteral("yyyy-MM-dd"));
            PeriodStartDates[13] = end.isValid() ? end.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) : QString();
        }
    }
}

void CreateDefaultAccountPeriods()
{
    if (!DataModule1)
        return;
    const int year = GetLoginDate().date().year();
    QString start, end;
    // A negative answer for period 0 means there are no periods at all, so twelve dated ones are
    // inserted without asking month by month.
    if (CallAccountPeriod(0, QString(), QString(), QStringLiteral("S")) < 0) {
        for (int m = 1; m <= 12; ++m) {
            DefaultPeriodDates(year, m, start, end);
            CallAccountPeriod(m, start, end, QStringLiteral("I"));
        }
        ClearAccountPeriodCache();
        return;
    }
    for (int m = 1; m <= 12; ++m) {
        // A period inserted here has no dates yet. The second "S" puts its row on the provider for
        // FetchPeriods, and the "U" below then writes the dates.
        if (CallAccountPeriod(m, QString(), QString(), QStringLiteral("S")) < 0) {
            CallAccountPeriod(m, QString(), QString(), QStringLiteral("I"));
            if (CallAccountPeriod(m, QString(), QString(), QStringLiteral("S")) < 0)
                continue;
        }
        const auto ds = FetchPeriods();
        const QString stored = ds->Eof() ? QString() : FieldText(ds.get(), "StartDate").trimmed();
        // A usable start already stored is kept; only a blank or invalid one is replaced by the
        // calendar month.
        if (!stored.isEmpty() && !IsInvalidDateStr(stored))
            continue;
        DefaultPeriodDates(year, m, start, end);
        CallAccountPeriod(m, start, end, QStringLiteral("U"));
    }
    ClearAccountPeriodCache();
}

bool GetAccountPeriodDates(int& Period, QString& StartDate, QString& EndDate)
{
    StartDate.clear();
    EndDate.clear();
    try {
        QVariant v;
        GetServerConfig(QStringLiteral("period"), QString(), v);
        const int opening = v.toString().trimmed().toInt();
        if (Period < 1 || Period > 12)
            return false;
        DropIncompleteCache();
        if (PeriodStartDates[1].isEmpty()) {
            LoadAccountPeriods();
            if (PeriodStartDates[Period].isEmpty()) {
                CreateDefaultAccountPeriods();
                LoadAccountPeriods();
            }
        }
        int p = Period;
        // With Period 5 lacking either date and an opening period of 3, the caller gets the dates
        // of 3 and Period changed to 3.
        if (PeriodStartDates[p].trimmed().isEmpty() || PeriodEndDates[p].trimmed().isEmpty())
            p = opening;
        if (p < 1 || p > 12)
            return false;
        Period = p;
        StartDate = PeriodStartDates[p];
        EndDate = PeriodEndDates[p];
        return true;
    } catch (...) {
        StartDate.clear();
        EndDate.clear();
        return false;
    }
}
