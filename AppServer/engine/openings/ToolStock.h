#pragma once
// The tool store: off-book stock rows (AAAAAEQ) of the tools stock type, each for a ware and a
// client with its batch texts, and the journal of what was done to them (tv_tool_journal). The
// rows change only through OffBookStock, one tv_offbook_move each, and only once the books are
// opened. Runs in the caller's transaction.
#include "MasterData.h"
#include "PartnerStock.h"
#include "TarvoDb.h"
#include <QString>

namespace tarvo::engine {

inline const QString kToolStockType = QStringLiteral("00002");

enum ToolStockCode : int {
    kToolNotAllowed = -1,   // no such row, or a quantity below 0 the stock type forbids
    kToolBadArguments = -100,
    kToolBooksNotOpen = -101,
    kToolReferQty = -130,   // reference quantities only on a moving-average ware, item 24 on
    kToolNoWare = -132,
    kToolNoClient = -133,
};

// A row of the tool store: the company, client, ware, stock type and the five batch texts.
using ToolKey = OffBookStock::Key;

// The rows of the stock type for the company (blank or "00000": every company), with the names
// the list shows: 单位名称, 商品名称, 商品编号, 生产日期, 批号, 库存类型, 参考数量, 数量, BID (the
// row's id), PID (the ware's code), RID (the stock type's code), B_ID, P_ID, R_ID (client, ware
// and stock type ids) and negative (the type's negative-quantity flag).
SqlText toolStockRows(const QString& company, const QString& stockType);
// Whether the stock type is a kind-T record (a leaf or the root alike).
bool isStockType(Db& db, const QString& stockType);
// Whether the stock type lets its rows go below zero (its NEGATIVE flag not 0).
bool stockTypeAllowsNegative(Db& db, const QString& stockType);
// Whether the ware and the client are leaf records not deleted.
bool offBookWareExists(Db& db, const QString& ware);
bool offBookClientExists(Db& db, const QString& client);
// Reference quantities are kept for a moving-average ware, and only while item 24 is on.
bool wareTakesReferQuantity(Db& db, const QString& ware);

// Adds the quantities to the row of the key (opened when missing). 0 or a code above.
int addToolStock(Db& db, const ToolKey& k, double quantity, double referQuantity, const QString& date);
// Empties the row and removes it. 0, or kToolNotAllowed when there is none.
int deleteToolStock(Db& db, const ToolKey& k, const QString& date);
// Sets the row's quantity; its reference quantity follows in proportion. 0 or a code above.
int setToolStockQuantity(Db& db, const ToolKey& k, double quantity, const QString& date);

struct ToolJournalEntry
{
    int operation = 0; // 1 add, 2 delete, 3 scrap, 4 loss
    QString company, date, ware, staff;
    double quantity = 0, referQuantity = 0;
    QString blockNumber, produceDate, overdueDate, germNumber, inspectNo, memo, stockType;
};
// Writes one journal entry. 0 or a code above (kToolBadArguments: an operation other than 1-4).
int saveToolJournal(Db& db, const ToolJournalEntry& e);

} // namespace tarvo::engine
