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

// A partner's balances at the end of the day `endDate` ("YYYY-MM-DD"; empty: now) for a company
// (and those under it; blank or "00000": every company): the current balances less the lines
// booked after that day.
struct PartnerBalanceAt
{
    double receivable = 0; // net receivable: receivable less payable
    double advance = 0;    // net advance received: received in advance less paid in advance
};
PartnerBalanceAt partnerBalanceAt(Db& db, const QString& company, const QString& client, const QString& endDate);

// The wage total of a month: the actual salaries of the salary rows of that year and month
// ("YYYY", "MM"); 0 while the salary table does not exist.
double monthWage(Db& db, const QString& year, const QString& month);

} // namespace tarvo::engine
