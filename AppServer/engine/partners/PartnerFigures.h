#pragma once
// The partners domain: what the finance queries show of a trading partner: balances along the tree,
// periods, limits, open bills and their age.
//
// What the finance queries show of a trading partner: its business and account figures of a
// period, its balances along the partner tree, its limits, the purchase and sale bills it still
// owes on (or is owed on) with what settled each, and the age of what stands open.
//
// Every figure covers a company and the companies under it (blank or "00000": every company),
// and is worked from the ledger lines the posting engine writes (AAAAAAN) and the balances it
// keeps (AAAAABW): the current balance less the lines dated after a day is the balance at the end
// of that day. A reversed bill's copy carries negated lines, so the pair counts nothing.
#include "TarvoDb.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace tarvo::engine {

// The trading-partner analysis of [from, to] ("YYYY-MM-DD", both days included): one row per
// leaf partner, in SelfID order, with SelfID, CodeName, LongName, ShortName, BankAcount,
// Telephone, Linkman, Address, Memo and the 22 figures (InitReceiveSumToD … PayableLimit, Sell,
// SumTo). On each side opening + business + other − paid − discounts + adjustments = closing.
// False (no rows) for a date that is no day.
bool partnerAnalysis(Db& db, const QString& company, const QString& from, const QString& to, QByteArray* packet, int* rows);

// The partner figures' refusal codes.
namespace figurecode {
inline constexpr int kBad = -1;
} // namespace figurecode

// Stores a partner's two limits for a company (AAAAABW, the row made when missing). -1 and
// nothing written for a partner that is missing, a class or the root, a company blank or
// "00000", or a limit below 0 or above 99,999,999.9999. 0 when stored.
int savePartnerLimits(Db& db, const QString& company, const QString& client, double receiveLimit, double payableLimit);

// The partner tree with every partner's four balances and their opening twins in the company;
// each class the sums of the partners under it; depth-first in SelfID order.
std::unique_ptr<RowStream> clientBalances(Db& db, const QString& company, int* rows);

// The purchase and sale bills settled bill by bill (the 14 types of the settlement list).
bool isSettlementListType(int billType);
// +1 for the types that book the receivable, -1 for those that book the payable; 0 for the rest.
int settlementSideOf(int billType);
// -1 for the returns (113, 116, 225, 227), whose amounts the list shows negated; +1 otherwise.
int settlementShowSignOf(int billType);

struct SettlementFilter
{
    QString company;
    QString client, staff; // blank or "00000": everyone; a class covers the partners under it
    QString from, to;      // "YYYY-MM-DD"; blank: no bound
    QList<int> types;      // none: every type of the list
};
// The posted, unreversed bills of those types, by date, with BillID, BillType, BillName, Number,
// Date, ClientName, AuditingManName, PersonName, Summary, Memo and, with σ the type's side:
// VchSumTo σ × total, IgnoreSumTo the discount, GatheringSumTo σ × (paid now + settled) +
// discount, BalanceSumTo σ × (total − paid now − settled − discount), ConveySumTo 0, IsFinished
// (1 at balance 0) and SubCount (the rows of billReceipts). The balance is the bill's open amount
// of the settlement (engine/ledger/Settlement), shown for the type.
QByteArray settlementBills(Db& db, const SettlementFilter& f, int* rows);
// Their SELECT, with its bind values.
QString settlementBillsSql(Db& db, const SettlementFilter& f, QVariantList& binds);

// What settled bill `billId`, by date: first its own paid-now amount under its own type, then
// each settlement row of a posted, unreversed money bill. Fields GatheringBillID, BillType,
// BillName, Number, Date, ClientName, AuditingManName, PersonName, Summary, Memo,
// GatheringSumTo (the part that settled the bill, unsigned) and SumTo (the settling bill's total).
QByteArray billReceipts(Db& db, qint64 billId, int* rows);

// The same rows with the bill's own data for the collection history: bLongName, VchDate,
// VchNumber, Summary, VchSumTo, GatheringNumber, GatheringDate, GatheringSumTo, CurrSumTo,
// GatheringType, BillID, GatheringBillID. 0, or -1 (no rows) when `billId` is no posted bill.
int billCollections(Db& db, qint64 billId, QByteArray* packet, int* rows);

// The ageing brackets of a company (tv_ageing). Key "S" the brackets in order (Title, Day) into
// `packet`, answering their count; "D" deletes them all and answers 1; "A" appends one. -1 for
// another key, days outside 1 … 2,147,483,647, a ninth bracket, or a title over 40 characters.
inline constexpr int kMaxAgeingBrackets = 8;
inline constexpr int kMaxAgeingTitle = 40;
int ageingSettings(Db& db, const QString& company, const QString& title, qint64 days, const QString& key, QByteArray* packet);

// One row per listed partner IndexID, in list order (CodeName, LongName, SumTo): what stands
// open on the side's account (receivable 0000100005, payable 0000200001) of every posted bill
// dated after `start` up to `end` (by the bill's date): the bill's lines on that account for the
// partner, plus what receipts or payments settled of it, less what it settled itself; both dates
// empty: its opening balance of the side less what settled it. Over brackets that reach back to
// the first bill, with the opening, the amounts add up to the partner's balance on the side's
// account (settlements counted as they stand now). -1 for a list not of digits and commas, or a date that is no day.
int ageingAmounts(Db& db, const QString& company, const QString& start, const QString& end, const QString& indexIds, bool receivable,
                  QByteArray* packet);

} // namespace tarvo::engine
