#pragma once
// What the query methods share: the checks of the ids a client sends and how a refusal answers.
#include "MethodRegistry.h"
#include "TarvoDb.h"

namespace tarvo::engine {
struct QueryTreeSpec;
}

namespace tarvo::queries {

// "%", "00000" or blank: every record (of a store, a position …).
bool meansAll(const QString& id);
// A blank text, "%", "00000" or a well-formed record id; anything else ("'", a pattern) is refused.
bool isIdOrAll(const QString& id);
// Dates travel as "YYYY-MM-DD" text and are compared as text, so a day past a month's end still
// orders where it reads; any other form is refused.
bool isDateText(const QString& text);
// A period's day: "YYYY-MM-DD" of a real day in the years 1900 to 9999, perhaps followed by a
// time (which a day's bills ignore): the day, or empty for anything else.
QString dayOf(const QString& text);
// Refuses the call: nothing to fetch but an empty result, and `code`.
void refuse(MethodCall& c, int code = -1);
// Streams the rows for the next fetch.
void prepareRows(MethodCall& c, std::unique_ptr<RowStream> rows);
// Whether the session's operator may see the store's stock: the store and its classes are not
// hidden from him by record rights (viewing or its stock).
bool storeVisible(Db& db, const QString& op, const QString& store);
// The decimals the account set keeps quantities to (its setting; 4 when unset); amounts are kept
// to the cent, as posting keeps them.
struct FigureDecimals
{
    int quantity = 4, amount = 2;
};
FigureDecimals figureDecimals(Db& db);
// The three stock figures' decimals (Quantity, ReferQuantity, SumTo).
QList<int> stockFigureDecimals(const FigureDecimals& d);
// Lets the connection read the file's pages in place (mapped) for a query that reads most of a
// table; a look-up whose connection may not change settings reads them as before.
void mapWholeTables(Db& db);
// The eight search texts from position `first` on; empty when all are blank.
QStringList searchTexts(const MethodCall& c, int first);
// A ware tree's rows carry the ware's three further units (joined as U1, U2, U3) and are only the
// wares the eight search texts from `first` on find (every ware when none is given).
void wareUnitsAndSearch(Db& db, const MethodCall& c, int first, const QString& op, engine::QueryTreeSpec& spec);

} // namespace tarvo::queries
