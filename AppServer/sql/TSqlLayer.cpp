#include "TSqlLayer.h"
#include "TarvoDb.h"
#include <sqlite3.h>

// Until the dialect translation is in place, texts run as SQLite SQL, one statement at a time.
namespace tsql {

void installFunctions(sqlite3*) {}

QString translate(const QString& text, QString*) { return text; }

Outcome run(sqlite3* db, const QString& text, const Context& ctx)
{
    Outcome out;
    sqlite3_stmt* st = nullptr;
    const QByteArray u = text.toUtf8();
    if (sqlite3_prepare_v2(db, u.constData(), int(u.size()), &st, nullptr) != SQLITE_OK || !st) {
        out.code = -2;
        out.error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
        return out;
    }
    if (ctx.readOnly && !sqlite3_stmt_readonly(st)) {
        sqlite3_finalize(st);
        out.code = -2;
        out.error = QStringLiteral("this session may only read");
        return out;
    }
    try {
        if (sqlite3_column_count(st) > 0) {
            out.packet = tarvo::encodeRows(st, &out.rowCount);
            out.hasRows = true;
            out.code = out.rowCount > 0 ? 0 : -1;
        } else {
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE)
                throw tarvo::DbError(sqlite3_errmsg(db));
            out.changes = sqlite3_changes64(db);
        }
    } catch (const std::exception& e) {
        out.code = -2;
        out.error = QString::fromUtf8(e.what());
        out.hasRows = false;
        out.packet.clear();
    }
    sqlite3_finalize(st);
    return out;
}

} // namespace tsql
