/*
 * Answers questions about the colour and size groups of wares with one set of SQL helpers, each
 * driven by a Side that names the tables and columns; the exported functions only choose kColor or
 * kSize. The helpers that return plain values share DataModule1's QueryDataSet2: they copy the
 * results out and close it, so no caller may keep rows of its own open there across a call.
 * openMembers uses that dataset only to find the group, then opens a separate one that passes to
 * its caller.
 */
#include "uSysPublic_ColorSize.h"
#include "ClientDataSet.h"
#include "uDataModule.h"
#include "uServiceCalls.h"

using services::Lit;

namespace {

// The tables and columns of one side: colours or sizes.
struct Side
{
    const char* groupColumn;   // in AAAAAFT
    const char* members;       // group members
    const char* memberColumn;  // the member's id in the members table
    const char* records;       // colours or sizes
};
// These names are pasted into the SQL text unquoted, so they must stay fixed identifiers; ids that
// come from callers go through Lit instead.
constexpr Side kColor{"ColorGroupID", "AAAAACA", "ColorID", "AAAAACC"};
constexpr Side kSize{"SizeGroupID", "AAAAAEA", "SizeID", "AAAAAEC"};

// False is returned only for the result -2. Another negative result, or a ware that is not found,
// returns true with an empty group and a count of 0, so callers must look at groupId too.
bool wareGroup(const Side& s, const QString& wareId, QString& groupId, int& count)
{
    groupId.clear();
    count = 0;
    TClientDataSet* ds = DataModule1->QueryDataSet2;
    // The left join keeps the ware's row even when its group has no members. COUNT(A.GroupID)
    // skips nulls, so such a group counts 0 and not 1.
    const QString sql = QStringLiteral("SELECT W.%1 AS GroupID, COUNT(A.GroupID) AS MemberCount FROM AAAAAFT W LEFT JOIN %2 A "
                                       "ON A.GroupID = W.%1 WHERE W.SelfID = %3 GROUP BY W.%1")
                            .arg(QLatin1String(s.groupColumn), QLatin1String(s.members), Lit(wareId));
    const int r = services::ExecSQLInto(ds, sql);
    if (r == -2) {
        ds->Close();
        return false;
    }
    if (r >= 0 && !ds->IsEmpty()) {
        groupId = ds->FieldByName(QStringLiteral("GroupID"))->AsString();
        count = groupId.isEmpty() ? 0 : ds->FieldByName(QStringLiteral("MemberCount"))->AsInteger();
    }
    ds->Close();
    return true;
}

std::unique_ptr<TClientDataSet> openMembers(const Side& s, const QString& wareId, const QString& filter)
{
    QString group;
    int count = 0;
    if (!wareGroup(s, wareId, group, count))
        return nullptr;
    // The comparison is exact: an empty filter matches only a ware without a group.
    if (filter != QLatin1String("99999") && filter != group)
        return nullptr;
    auto ds = std::make_unique<TClientDataSet>();
    ds->RemoteServer = DataModule1->ComConnect;
    ds->ProviderName = QStringLiteral("QueryProvider2");
    // The condition on B.SelfID also drops members that have no record in the second table, since
    // their joined columns are null.
    const QString sql = QStringLiteral("SELECT A.GroupID, B.SelfID, B.LongName FROM %1 A LEFT JOIN %2 B ON A.%3 = B.SelfID "
                                       "WHERE B.SelfID <> '00000' AND B.NodeSum = 0 AND A.GroupID = %4 ORDER BY A.ColOrder")
                            .arg(QLatin1String(s.members), QLatin1String(s.records), QLatin1String(s.memberColumn), Lit(group));
    if (services::ExecSQLOnly(sql) == -2)
        return nullptr;
    // A failure to open becomes an empty pointer, as the other failures do, and ds is freed on the
    // way out.
    try {
        ds->Open();
    } catch (const std::exception&) {
        return nullptr;
    }
    ds->First();
    return ds;
}

// Groups of 3, 5 and 2 members give 5. An empty table gives 0 through ISNULL, while a failed query
// gives 1.
int maxCount(const Side& s)
{
    TClientDataSet* ds = DataModule1->QueryDataSet2;
    const int r = services::ExecSQLInto(ds, QStringLiteral("SELECT ISNULL(MAX(N), 0) AS MaxCount FROM (SELECT COUNT(*) AS N FROM %1 "
                                                           "GROUP BY GroupID) T").arg(QLatin1String(s.members)));
    const int n = r >= 0 && !ds->IsEmpty() ? ds->Fields(0)->AsInteger() : 1;
    ds->Close();
    return n;
}

// The id and name are cleared first and filled only when exactly one row comes back, so both are
// empty whenever the result is false.
bool single(const Side& s, const QString& groupId, QString& id, QString& name)
{
    id.clear();
    name.clear();
    TClientDataSet* ds = DataModule1->QueryDataSet2;
    const QString sql = QStringLiteral("SELECT B.SelfID, B.LongName FROM %1 A INNER JOIN %2 B ON A.%3 = B.SelfID WHERE A.GroupID = %4")
                            .arg(QLatin1String(s.members), QLatin1String(s.records), QLatin1String(s.memberColumn), Lit(groupId));
    bool one = false;
    if (services::ExecSQLInto(ds, sql) >= 0 && ds->RecordCount() == 1) {
        id = ds->Fields(0)->AsString();
        name = ds->Fields(1)->AsString();
        one = true;
    }
    ds->Close();
    return one;
}

} // namespace

bool GetWareColorGroup(const QString& wareId, QString& groupId, int& count) { return wareGroup(kColor, wareId, groupId, count); }
bool GetWareSizeGroup(const QString& wareId, QString& groupId, int& count) { return wareGroup(kSize, wareId, groupId, count); }
std::unique_ptr<TClientDataSet> OpenWareColorDataSet(const QString& wareId, const QString& filter) { return openMembers(kColor, wareId, filter); }
std::unique_ptr<TClientDataSet> OpenWareSizeDataSet(const QString& wareId, const QString& filter) { return openMembers(kSize, wareId, filter); }
int GetMaxColorCount() { return maxCount(kColor); }
int GetMaxSizeCount() { return maxCount(kSize); }
bool GetSingleColor(const QString& groupId, QString& id, QString& name) { return single(kColor, groupId, id, name); }
bool GetSingleSize(const QString& groupId, QString& id, QString& name) { return single(kSize, groupId, id, name); }
