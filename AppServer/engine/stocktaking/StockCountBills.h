#pragma once
// The stocktaking domain: count rows and their serials, the count sheets and the count bills with
// the loss and overflow drafts made from them.
//
// A store's stock count from preparation to booking: the wares a stocktaking terminal is given,
// the counts it brings back, the copy of the store's lots a count is compared with, the count
// bills (type 300) and the loss (133) and overflow (134) drafts made from them, and the way back
// (a re-count takes a whole generation of drafts back).
#include "BillStore.h"
#include "TarvoDb.h"
#include <QString>

namespace tarvo::engine {

// The store's wares in stock for a terminal file, every field as text: BarCode, LongName,
// CodeName, Unit, IntoPrice, SellPrice, Stock, Client, Standard. Sets *rows.
QByteArray terminalWares(Db& db, const QString& company, const QString& store, int* rows);

// One line of a terminal's count file: the counted quantity of the ware of the barcode (its own,
// a unit's or a further code's) in the store named by name and code, stored as a count row of the
// operator with the mark as its tag, dated today, its book figures the store's current stock.
// 0 stored; -4 no such store; -6 no such barcode; -5 the ware already has count rows there.
int importStockCheckRow(Db& db, const QString& operatorId, const QString& company, const QString& storeName,
                        const QString& storeCode, const QString& barcode, double quantity, qint64 mark);

// A count file's lines (barcode, quantity), each as importStockCheckRow stores it, in one go, the
// lines of a barcode that comes more than once summed into its first line: the lines taken, or the first refusal's code with *refused its index (the lines before it stay
// written: the caller undoes them).
int importStockCheckRows(Db& db, const QString& operatorId, const QString& company, const QString& storeName,
                         const QString& storeCode, const QList<std::pair<QString, double>>& lines, qint64 mark, int* refused);

// Whether the store has count bills not yet turned into drafts.
bool hasOpenCountBills(Db& db, const QString& company, const QString& store);

// Mode "A" copies the store's own lots into its preparation (replacing an unused one), "D"
// clears the unused one. 0 done; -2 the store has open count bills; -1 an unknown store or mode.
int prepareStockCheck(Db& db, const QString& company, const QString& mode, const QString& date, const QString& store);

// The count bills of a company (store blank: all) dated up to `to` and from `from` (day 0 or
// blank: no lower bound); mode 0 only the open ones. operatorFilter "00000" lists every
// operator's, else only that operator's. Sets *rows.
QByteArray stockCheckBills(Db& db, const QString& company, const QString& from, const QString& to, const QString& store,
                           int mode, const QString& operatorFilter, int* rows);

// Per ware over the count bills of the range: book and counted quantities at cost, the
// difference, and the counted quantity at the retail price. Sets *rows.
QByteArray stockCheckStat(Db& db, const QString& company, const QString& from, const QString& to, const QString& store,
                          int* rows);

struct ProfitLossRequest
{
    QString prefix, shop, store, countDate;
    bool fullCount = false;
};

// Compares the counted quantities of the store's open count bills up to the count date with the
// store's preparation (configuration item 43: with the current lots) per ware, position and
// batch, and writes one loss and/or one overflow draft at the prepared unit cost; the count bills
// become processed with the drafts' ids. The drafts made (1 or 2); -1 no preparation; -2 no
// count bill or no difference (nothing written); -3 a draft refused by the bill store (the caller
// undoes what was written).
int createProfitLossBills(Db& db, const BillActor& who, const ProfitLossRequest& req);

// A processed count bill's whole generation back: its count bills open again with their tags
// cleared, its drafts deleted, the preparation unused again. 0 done; -104 a draft of it is no
// draft any more (posted, or gone); -1 no generation holds the bill.
int revertCountGeneration(Db& db, const BillActor& who, qint64 countBillId);

} // namespace tarvo::engine
