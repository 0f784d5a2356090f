#pragma once
// The opening off-book stock: what clients hold of ours or we of theirs outside the books when
// the account set starts, per company, client, ware, stock type and batch texts
// (tv_offbook_opening, entered while the books are not opened). A client's grid is sent row by
// row under a mark and staged for the session that sent it (tv_offbook_opening_stage) until its
// commit replaces the client's rows at once; staged rows die with their session. Opening the
// books copies the rows into the off-book stock (AAAAAEQ), one "opening" move each. Runs in the
// caller's transaction.
#include "MasterData.h"
#include "PartnerStock.h"
#include "TarvoDb.h"
#include <QString>

namespace tarvo::engine {

enum OffBookOpeningCode : int {
    kOpeningRowRefused = -1, // no such row or mark, an unknown stock type, a quantity 0 or below 0 the type forbids
    kOpeningRowBooksOpen = -100,
    kOpeningRowReferQty = -130,
    kOpeningRowNoWare = -132,
    kOpeningRowNoClient = -133,
    // Back at the opening, an opening row lowered below what the tool store already took from it
    // (scrapped, lost, lowered) while the books were opened: opening them again would leave the
    // off-book row below 0 where its stock type forbids it.
    kOpeningRowBelowToolChanges = -135,
};

// The company's opening rows (blank or "00000": every company), of one client or (blank) all,
// as the status form and the grid read them: 单位名称, 商品名称, 商品规格, 商品型号, 商品编号,
// 生产日期, 批号, 库存类型, 参考数量, 数量, B_ID, P_ID, R_ID and negative.
SqlText offBookOpeningRows(const QString& company, const QString& client);

using OffBookOpeningKey = OffBookStock::Key;

// Removes the row of the key: how many went (0 or 1), or kOpeningRowBooksOpen.
int deleteOffBookOpeningRow(Db& db, const OffBookOpeningKey& k);
// Stores a row under `owner`: a client id adds it to that client's rows at once (the quantities
// join a row of the same key); any other text stages it for `session` under that mark. 0 or a
// code above. k.client is ignored.
int saveOffBookOpeningRow(Db& db, const OffBookOpeningKey& k, const QString& owner, const QString& session, double quantity,
                          double referQuantity);
// The client's rows in the company become the rows the session staged under the mark: 0, or
// kOpeningRowRefused when nothing is staged under it.
int commitOffBookOpeningRows(Db& db, const QString& company, const QString& client, const QString& session, const QString& mark);

// A session's staged rows (at its end), and those of sessions of another server run (at start).
void dropOffBookStage(Db& db, const QString& session);
void dropOffBookStageOfOtherRuns(Db& db, const QString& instance);

// Whether the opening rows of the client in the company (only the key's row with `k`) still
// cover what the tool store took from their off-book rows: 0, or kOpeningRowBelowToolChanges.
// Back at the opening an off-book row holds only the tool store's own changes (the opening and
// the bills' moves left it), and opening the books adds its opening row to it again; a row the
// tool store deleted leaves its opening out (keepOffBookRowDeleted).
int checkOffBookOpeningCoversTools(Db& db, const QString& company, const QString& client, const OffBookOpeningKey* k = nullptr);

// Opening the books: each opening row becomes (or joins) its off-book row, company blank taking
// `company`, with one "opening" move dated `date`; the rows the tool store deleted since an
// earlier opening stay out.
void openOffBookStock(Db& db, const QString& company, const QString& date);
// Before the tool store deletes the row of the key: a row holding an opening stays deleted, so
// opening the books again (after going back to the opening, or in a rebuild) leaves its opening
// out. A row that came after the opening leaves nothing behind.
void keepOffBookRowDeleted(Db& db, const OffBookOpeningKey& k);
// Back to the opening: what the opening and posted bills moved leaves the off-book rows (the
// tool store's own changes stay); rows without a move left go.
void clearOffBookOpeningAndBills(Db& db);
// A year end: the off-book rows become the opening rows, each now one "opening" move.
void carryOffBookIntoOpening(Db& db);

} // namespace tarvo::engine
