#pragma once
// The on-site service bill (type 179) beyond its materials: the four service texts, the links to
// the sale bills whose free services a visit uses up, and what its post books besides the stock
// (the money received, the service income, the client's receivable, the sale bills' counts).
#include "TarvoDb.h"
#include <QString>

namespace tarvo::engine {

struct BillActor;

inline constexpr int kServiceCallType = 179;

// SaveServiceCallInfo: the request, method, client's opinion and remark onto an unposted service
// bill of the actor's company. 0, or -1 for any other bill.
int saveServiceCallInfo(Db& db, const BillActor& who, qint64 billId, const QString& require, const QString& method,
                        const QString& idea, const QString& memo);

// OpenServiceRows: mode "D" clears the bill's links, "I" adds one to the sale bill with the free
// services allowed and used. -1 when the bill is no unposted service bill of the actor's company,
// or ("I") the sale bill is not a posted, unreversed sale (115) of the bill's client and company.
int openServiceRows(Db& db, const BillActor& who, const QString& mode, qint64 billId, qint64 sellId, qint64 allowed, qint64 used);

// Posting: the entered rows go to the lines as sent, keeping their orientation (1001 money
// received, debit; 1013 service income, credit); the 1010 zero line of a bill without money is
// not booked; what the income exceeds the money received by is owed by the client. Returns the
// bill's amount (its income).
struct ServiceCallBill
{
    qint64 id = 0;
    QString date, client, person, branch, company;
};
double bookServiceCallEntries(Db& db, const ServiceCallBill& b);

// The visit counted on each linked sale bill (Sign +1, a post) or taken back (-1, a reversal):
// every visit adds to the total; it uses a free service while any is left, else it is charged.
// Taken back, a charged visit goes first.
void countServiceCallVisits(Db& db, qint64 billId, int Sign);

} // namespace tarvo::engine
