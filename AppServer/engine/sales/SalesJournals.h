#pragma once
// The trade and money journals (one row per posted bill row or money row), the sales spread over
// the stores, the sales below cost, and the invoicing batches a session gathers sale bills in.
// Every list reads the posted lines of engine/sales/SalesLines; a reversed bill and its red copy are
// kept only where the caller asks for them.
#include "MasterData.h"
#include "TarvoDb.h"
#include <QList>
#include <QString>
#include <memory>

namespace tarvo::engine {

struct TradeJournalQuery
{
    bool sale = true;          // the sales journal (its cost, profit and commissions), else purchases
    QString company;
    QString from, to;          // "YYYY-MM-DD", both days included
    QString client, staff, store, department;
    int billType = 0;          // 0: every type of the journal
    int fareType = 0;          // > 0: only wares of that business mode
    bool withReversed = true;  // false: reversed bills and their copies left out
    QString operatorFilter;    // blank or "00000": every operator's bills, else that operator's
    bool seesCost = true;      // false: the masked figures go out as 0
};

// The journal's types: the sale or purchase side's.
QList<int> tradeJournalTypes(bool sale);

// The rows by date, bill and row: the bill's and row's names and figures (quantities and amounts
// signed so that a sale or purchase counts + and its return -), OldAbolish, BillID, BillType,
// SelfID (the ware); sales: CostSumTo, Profit, ProfitRate, ProfitSumBounty, SaleSumBounty and
// ReceiveSumTo; purchases: PayableSumTo (the bill's open part spread over its rows by amount).
SqlText tradeJournalSql(const TradeJournalQuery& q);
std::unique_ptr<RowStream> tradeJournal(Db& db, const TradeJournalQuery& q);

struct MoneyJournalQuery
{
    bool receipts = true;      // money that came in ('S'), else money that went out ('F')
    QString company, from, to, client, staff, store, department;
    bool withReversed = true;
};
// The money rows (Orientation 1010) of posted bills, by date: Number, Date, BillTypeName,
// ClientName, StockName, PersonName, BranchName, CodeName and LongName of the account, SumTo (the
// amount that came in or went out), OldAbolish, BillID, BillType.
SqlText moneyJournalSql(const MoneyJournalQuery& q);

// The stores a spread lists: every live leaf store in SelfID order (the caller keeps those the operator may see).
QStringList spreadStores(Db& db);
// Per ware sold in [from, to]: IndexID, jzxQuantity / jzxReferQuantity (lent goods sold, 166),
// wdQuantity / wdReferQuantity (consignments settled, 152), then per store of `stores` the net
// quantity and reference quantity the other sale types sold from it (Quantity1, ReferQuantity1,
// …). `count` the number of rows.
std::unique_ptr<RowStream> salesByStock(Db& db, const QString& company, const QString& from, const QString& to,
                                        const QStringList& stores, int* count);

struct DeficientSalesQuery
{
    QString company, node = QStringLiteral("00000"), client, staff, department, store, from, to;
    bool seesCost = true;       // false: amounts and costs go out as 0
    QString recordOperator;
    int quantityDecimals = 4, amountDecimals = 2;
};
// The children of the class node that sold in the period, classes summed: Quantity,
// ReferQuantity, SumTo, TaxAtion, TaxSumTo, CostSumTo, with STANDARD, WareTYPE, ProducingArea,
// UNITname, UNIT2, UNITRATE1.
std::unique_ptr<RowStream> deficientSales(Db& db, const DeficientSalesQuery& q, int* count);

// Invoicing batches: a number issued to a session, the sale bills it gathered, gone with it.
// The types a batch takes: posted sale-side bills settled bill by bill.
QList<int> invoiceBatchTypes();
// A new batch number for the session (never one another live session holds).
int newInvoiceBatch(Db& db, const QString& session, const QString& instance);
// Adds a posted, unreversed bill of those types in the company to the session's batch: 0; -1 for
// a batch that is not the session's, a bill that is no such bill or one already in the batch.
int addBillToInvoiceBatch(Db& db, const QString& session, const QString& company, int batch, qint64 billId);
// Per ware of the batch's bills: LongName, Standard, WareType, Quantity, DiscountSumTo, TaxAtion,
// TaxSumTo (a return counting -). Null for a batch that is not the session's.
std::unique_ptr<RowStream> invoiceBatchWares(Db& db, const QString& session, int batch);
// The session's batches go (its end), or every batch of another run of the server (its start).
void dropInvoiceBatches(Db& db, const QString& session);
void dropInvoiceBatchesOfOtherRuns(Db& db, const QString& instance);

} // namespace tarvo::engine
