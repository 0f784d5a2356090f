#pragma once
// The retail closing: the sealed retail records of a company and a date range (AAAAABK, Draft 3)
// become sale bills (115 from the sales 117, 116 from the returns 118) that are posted or kept as
// drafts. The records are grouped by the closing's options; each group is one new bill, written
// and posted in one transaction of the caller's, so a group is merged whole or not at all. A
// merged record is Draft 2 and names its bill in BakBillID; a group that fails leaves its records
// sealed with the failure's text in ErrorMess. Open, hung-up and copy records (−100, of sales
// posted at the till) are never merged.
#include "BillIds.h"
#include "Posting.h"
#include "TarvoDb.h"
#include <QByteArray>
#include <QList>
#include <QString>

namespace tarvo::engine {

namespace retailclose {
inline constexpr int kNoRetailStock = -56; // stock mode 1: no store for retail holds the ware (Out1)
} // namespace retailclose

struct RetailClosingOptions
{
    QString company;         // whose records
    QString from, to;        // "YYYY-MM-DD", both included
    int dateMode = 0;        // 0 each bill the records' date, 1 setDate
    QString setDate;
    int stockMode = 0;       // 0 the records' store, 1 sales drawn from the stores for retail
    int drawMode = 0;        // stock mode 1: 0 cheapest lots first, 1 oldest first, 2 newest first
    int mergeMode = 0;       // 0 each record alone, 1 per operator, 2 per handler
    int saveMode = 0;        // 0 post, 1 keep as drafts (Draft 1)
    int flag590 = 0;         // the purchase-price write-back flag the posting takes
};

// The records one new bill takes, in id order.
struct RetailGroup
{
    int recordType = 117;
    QList<qint64> records;
};

// The groups of the sealed records the options choose, in the order of their first record. Read
// outside the groups' transactions: each group checks its records again when it is merged.
QList<RetailGroup> retailClosingGroups(Db& db, const RetailClosingOptions& o);

struct RetailMergeOutcome
{
    PostOutcome post;      // code 0, or the refusal (the caller rolls the group back)
    qint64 billId = 0;     // the new bill; 0 when none of the records was still sealed
    int merged = 0;        // records merged
};

// Merges one group in the caller's transaction: the records of it still sealed become one bill.
RetailMergeOutcome mergeRetailGroup(Db& db, const BillActor& who, const RetailClosingOptions& o, const RetailGroup& g);

// The text a group's records keep of a failed merge.
QString retailMergeErrorText(Db& db, const PostOutcome& failure);
// Writes that text into the group's records still sealed (in a transaction of its own, after the
// group's was rolled back).
void markRetailGroupFailed(Db& db, const RetailGroup& g, const QString& text);

// The closing's list: the company's records of the range (company empty: every company's) of
// the handler (empty or "00000": every handler), sealed ones, with the merged (2) and the copies
// (−100) when withPosted.
QByteArray queryRetailClosingBills(Db& db, const QString& company, const QString& from, const QString& to, const QString& handler,
                                   bool withPosted, int* rows);

} // namespace tarvo::engine
