#pragma once
// What a client owes: the net receivable around a bill and the client's previous sale.
#include "TarvoDb.h"
#include <QString>

namespace tarvo::engine {

struct ClientReceivables
{
    double before = 0;       // the net receivable before the bill
    double total = 0;        // the net receivable with the bill
    double lastBill = 0;     // the amount of the client's previous posted sale
    double lastPaid = 0;     // received since that sale
    double lastReturned = 0; // returned since that sale
};

// The receivables of a client (of a company and those under it; blank or "00000": every
// company) around the bill `billId` (0 or less: a bill not saved yet) of `billReceivable`. A
// posted bill is already in the balance; a bill being entered is still to come.
ClientReceivables clientReceivables(Db& db, const QString& company, qint64 billId, const QString& client,
                                    double billReceivable);

} // namespace tarvo::engine
