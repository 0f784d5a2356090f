// The master-data list's methods: the rows of a class or a search, one record's row, a record's
// class path. Adapters over the engine's master-data rules; a kind letter outside the list's
// kinds or a malformed id answers -1 with nothing to fetch.
#include "Dispatch.h"
#include "LookupShared.h"
#include "MasterData.h"
#include "Packet.h"
#include "args/MethodArgs.h"

namespace tarvo {
namespace {


void prepareEmpty(MethodCall& c) { c.session.prepare(wire::emptyPacket()); }

// Prepares the rows of `s` for the next fetch; 0 with rows, -1 without (the client's
// CheckResultCode treats -1 as "nothing found").
int prepareRows(MethodCall& c, const engine::SqlText& s)
{
    int rows = 0;
    c.session.prepare(c.session.db().packet(s.text, s.binds, &rows));
    return rows > 0 ? 0 : -1;
}

// The same for a list that can run to every record of a large table: the rows are stepped and
// sent a part at a time as the client fetches them, so a long list is never built whole in one
// buffer (fresh pages for each call), and the client reads the first part while the server
// steps the next.
int prepareList(MethodCall& c, const engine::SqlText& s)
{
    auto rows = std::make_shared<RowStream>(c.session.db().statement(s.text, s.binds));
    const bool any = rows->hasRows();
    c.session.prepareStream(std::move(rows));
    return any ? 0 : -1;
}

// The operator whose record restrictions a list applies: none when the caller sends an empty
// filter and may see every operator's records (right 553, 1), else the acting operator.
QString restrictionFor(MethodCall& c, const QString& filter)
{
    const QString op = actingOperator(c);
    if (filter.isEmpty() && engine::operatorHasRight(c.session.db(), op, 553, 1))
        return QString();
    return op;
}

// OpenBasicTable (OperatorID, CompanyID, Kind, ClassID, OperatorFilter, var Result): the records
// of a class (an empty class or "%": the records of every class) for the list.
void openBasicTable(MethodCall& c)
{
    const QChar kind = kindOf(c.text(2));
    QString classId = c.text(3).trimmed();
    if (classId == QLatin1String("%"))
        classId.clear();
    if (!engine::isListKind(kind) || (!classId.isEmpty() && !engine::isRecordId(classId))) {
        prepareEmpty(c);
        c.setResult(-1);
        return;
    }
    const QString viewer = actingOperator(c);
    // An empty class (a new account set, a class without records yet) is a list with no rows,
    // not a failure: the window shows it empty, ready for the first record.
    prepareList(c, engine::basicTableRows(c.session.db(), kind, classId, restrictionFor(c, c.text(4).trimmed()), viewer));
    c.setResult(0);
}

// SearchBasicTable (OperatorID, CompanyID, Kind, eight search texts, Extra, var Result).
void searchBasicTable(MethodCall& c)
{
    namespace A = args::SearchBasicTable;
    const QChar kind = kindOf(c.text(A::Kind));
    if (!engine::isListKind(kind)) {
        prepareEmpty(c);
        c.setResult(-1);
        return;
    }
    QStringList texts;
    for (int i = A::AnyText; i <= A::MemoText; ++i)
        texts << c.text(i);
    const QString viewer = actingOperator(c);
    c.setResult(prepareList(c, engine::searchBasicRows(c.session.db(), kind, texts, restrictionFor(c, QString()), viewer)));
}

// OpenBasicData (OperatorID, CompanyID, Kind, SelfID, Filter, Extra, var Result): one record's
// full row for an editor; -1 when there is none (or it is another operator's private memo).
void openBasicData(MethodCall& c)
{
    const QChar kind = kindOf(c.text(2));
    const QString id = c.text(3).trimmed();
    if (!engine::isListKind(kind) || !engine::isRecordId(id)) {
        prepareEmpty(c);
        c.setResult(-1);
        return;
    }
    c.setResult(prepareRows(c, engine::basicRecordRow(c.session.db(), kind, id, actingOperator(c))));
}

// GetClassPath (OperatorID, CompanyID, Kind, SelfID, var Path, var Result).
void getClassPath(MethodCall& c)
{
    QString path;
    const bool ok = engine::classPathOf(c.session.db(), kindOf(c.text(2)), c.text(3).trimmed(), &path);
    c.set(4, path);
    c.setResult(ok ? 0 : -1);
}

} // namespace

void registerMasterDataListMethods(MethodRegistry& r)
{
    const unsigned f = NeedsDatabase | OperatorArg;
    r.add(disp::OpenBasicTable, f | FailsAsResult, openBasicTable);
    r.openToAll(disp::OpenBasicTable, "a master-data table a list shows; record rights apply");
    r.add(disp::SearchBasicTable, f | FailsAsResult, searchBasicTable);
    r.openToAll(disp::SearchBasicTable, "searches a master-data table a list shows; record rights apply");
    r.add(disp::OpenBasicData, f | FailsAsResult, openBasicData);
    r.openToAll(disp::OpenBasicData, "a master-data record a form shows; record rights apply");
    r.add(disp::GetClassPath, f, getClassPath);
    r.openToAll(disp::GetClassPath, "the class path of a record a form shows");
}

} // namespace tarvo
