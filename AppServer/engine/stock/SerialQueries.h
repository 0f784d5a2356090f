#pragma once
// The serial-number lists: serials in stock, their movements, one ware's flow, the supervision
// codes of posted bills and one bill's codes. Every condition is bound; an id is the record or,
// for a class, the records under it; a serial text is a substring taken literally.
#include "MasterData.h"
#include "TarvoDb.h"

namespace tarvo::engine {

struct SerialQuery
{
    int mode = 0;            // 1 in stock, 2 movements, 3 a ware's flow, 5 supervision list, 6 one bill
    QString company;         // prefix; blank, "%" or "00000": every company
    QString store, ware, client, staff;   // blank, "%" or "00000": any
    QString serial;          // substring; blank: any
    QString startDate, endDate;           // "YYYY-MM-DD", inclusive; blank: open
    qint64 arg11 = 0;        // mode 3 flow kind (0 all, 1 in, 2 out); mode 6 bill type
    qint64 arg12 = 0;        // mode 2 with opening; mode 6 bill id
    qint64 withRed = 0, withIn = 0, withOut = 0;   // modes 2 and 5 (red: mode 2 only)
    qint64 uploadState = 0;  // mode 5: 0 not uploaded, 1 uploaded, 2 all
};

// The SELECT of a query, or an empty text when the query is malformed (an unknown mode, a date
// that is none). `viewer` is the operator whose store rights hide rows (blank: none).
SqlText serialQuerySql(Db& db, const SerialQuery& q, const QString& viewer);

} // namespace tarvo::engine
