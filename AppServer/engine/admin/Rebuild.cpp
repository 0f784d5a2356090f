#include "Rebuild.h"
#include "OpeningBooks.h"

namespace tarvo::engine {
namespace {

bool hasTable(Db& db, const char* table)
{
    return db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), {QString::fromLatin1(table)}).isValid();
}

void clearTables(Db& db, std::initializer_list<const char*> tables)
{
    for (const char* t : tables)
        if (hasTable(db, t))
            db.run(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
}

// Rows of the given tables that belong to bills of the index with the Draft condition.
void clearBillRows(Db& db, std::initializer_list<const char*> tables, const QString& draftCondition)
{
    for (const char* t : tables)
        if (hasTable(db, t))
            db.run(QStringLiteral("DELETE FROM %1 WHERE BillID IN (SELECT BillID FROM AAAAABG WHERE %2)")
                       .arg(QString::fromLatin1(t), draftCondition));
}

QString settingValue(Db& db, const char* name)
{
    return db.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = ?"), {QString::fromLatin1(name)}).toString().trimmed();
}

} // namespace

int systemRebuild(Db& db, const QString& company, const RebuildOptions& options)
{
    const bool wasOpen = settingValue(db, "INIOVER") == QLatin1String("1");
    const QString start = options.startDate.isEmpty() ? settingValue(db, "StartDate").left(10) : options.startDate;

    // Posted bills with everything posting wrote for them.
    clearTables(db, {"AAAAABB", "AAAAAAP", "AAAAAAT", "AAAAAAN", "AAAAABC", "AAAAAAQ", "AAAAAAU", "AAAAABP", "tv_settle",
                     "AAAACDV", "AAAACDT"});
    db.run(QStringLiteral("DELETE FROM AAAAABG WHERE Draft = 2"));
    db.run(QStringLiteral("DELETE FROM AAAAADF WHERE Closed <> 0"));
    db.run(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'PERIOD'"));
    // What orders had delivered was delivered by posted bills; a year end carries it, as the
    // goods those bills moved are carried in the opening stock.
    if (!options.keepDeliveries) {
        db.run(QStringLiteral("UPDATE AAAAAAX SET ToQuantity = 0, ToReferQuantity = 0"));
        db.run(QStringLiteral("UPDATE AAAAABJ SET OrderOver = 0"));
    }

    if (options.clearDrafts) {
        clearBillRows(db, {"AAAAAAR", "AAAAAAS", "AAAAABN"}, QStringLiteral("Draft <> 2"));
        db.run(QStringLiteral("DELETE FROM AAAAABG"));
        clearTables(db, {"tv_pending"});
    }
    if (options.clearOrders)
        clearTables(db, {"AAAAAAX", "AAAAAAY", "AAAAABO", "AAAAABJ"});
    if (options.clearMemberCards)
        clearTables(db, {"AAAACFG", "AAAAACW"});
    if (options.clearOpening) {
        clearTables(db, {"AAAAAFB", "AAAAAEX", "AAAACDU", "AAAACDW", "tv_opening_consign", "tv_offbook_opening",
                         "tv_offbook_gone"});
        db.run(QStringLiteral("UPDATE AAAAAAC SET SumTo00 = 0"));
        db.run(QStringLiteral("UPDATE AAAAAAA SET SumTo00 = 0"));
        db.run(QStringLiteral("UPDATE AAAAABW SET InitReceiveSumTo = 0, InitPayableSumTo = 0, InitPreReceiveSumTo = 0, "
                              "InitPrePayableSumTo = 0"));
    }

    // The current figures from the openings: opening the books copies them; a set that stays in
    // its opening phase closes the books again at once.
    const int back = reopenOpening(db);
    if (back < 0)
        return back;
    const int opened = openBooks(db, company, start);
    if (wasOpen && !options.clearOpening)
        return opened;
    if (opened == 0)
        reopenOpening(db);
    return 0;
}

} // namespace tarvo::engine
