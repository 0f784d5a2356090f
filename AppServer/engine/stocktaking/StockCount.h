#pragma once
// Stocktaking: the count rows a staff member keeps for a store (AAAAAEH) with their serial
// numbers (AAAAAEJ), the stock lists a count sheet is filled from, and the change of the book
// stock after a count date, so the sheet compares what was counted with the books of that day.
#include "TarvoDb.h"
#include <QString>

namespace tarvo::engine {

// One count row as a save sends it. The key is (company, person, store, position, ware, ware
// order, block number, produce date); a save of the same key rewrites the row.
struct StockCountRow
{
    QString company, person, store, position, ware;
    double counted = 0, countedRefer = 0;
    qint64 wareOrder = 0, costingMode = 0;
    QString date;
    double book = 0, bookRefer = 0, bookSum = 0;
    qint64 tag = 0;
    QString blockNumber, produceDate, overdueDate, text1, text2;
    // Lines in groups of three (serial, memo, status), each ended by a carriage return.
    QString serials;
};

// Writes or rewrites the row under its tag and replaces its serial numbers. The row's id (>= 1),
// or -1 for an unknown ware, a class of wares or an unknown store.
qint64 saveStockCountRow(Db& db, const StockCountRow& row);

// Saves rows one after another as saveStockCountRow does, remembering across them what one call
// of rows cannot change: the store found, and whether any serial number is kept at all (a sheet
// without serials then removes none row by row). Lives no longer than one call.
class StockCountWriter
{
public:
    explicit StockCountWriter(Db& db);
    // False for a row refused (an unknown ware or store, a class of wares). *rowId, when asked
    // for, gets the row's id.
    bool save(const StockCountRow& row, qint64* rowId = nullptr);

private:
    bool storeKnown(const QString& store);
    bool serialsMayExist();
    Db& m_db;
    QString m_knownStore;
    int m_serialsMayExist = -1;   // -1 not asked yet
};

// A sheet's rows in one go, each as saveStockCountRow saves it. The rows saved, or -1 with
// *refused the index of the first row refused (the rows before it stay written: the caller
// undoes them).
int saveStockCountRows(Db& db, const QList<StockCountRow>& rows, int* refused);

// Removes the count rows of the company whose person and store match the LIKE patterns and whose
// tag differs from keep (keep 0: all of them), with their serial numbers. The operator needs
// operation 2 of module 424, and operation 1 of module 558 when the person pattern is not the
// operator's own id. The rows removed, or -10 (nothing removed) for a missing right.
int clearStockCount(Db& db, const QString& operatorId, const QString& company, const QString& personPattern,
                    const QString& storePattern, qint64 keep);

// The saved count rows of a person in a store (position blank: every position) with the ware's
// data, as the count sheet reads them. Sets *rows to their number.
QByteArray stockCountRows(Db& db, const QString& company, const QString& person, const QString& store,
                          const QString& position, int* rows);

// The stock of the store (position blank: every position) now, one row per ware, position and,
// for a batch-costed ware, batch; CheckedNumber and CheckedReferNumber repeat the book figures.
// uncheckedOnly leaves out wares with count rows of any person in that store and position.
QByteArray stockCountWares(Db& db, const QString& company, const QString& store, const QString& position, bool uncheckedOnly,
                           int* rows);

// The stock rows of one ware in the store (its lots of that position and, above 0, batch order);
// a ware without stock there gives one row of zero figures. Empty for an unknown ware or a class.
QByteArray stockCountWareRows(Db& db, const QString& company, const QString& store, const QString& position,
                              const QString& ware, qint64 wareOrder, int* rows);

// The SQL of the movement of the book stock after a date: Σ quantity, reference quantity and
// value of the moves of stock type 0 dated after ?4, for company ?1, store ?2 and ware ?3 (''
// every ware) and the ware order ?5 (0 or less: every batch), grouped by ware, position and order
// (a ware costed on average counts as order 0); the columns Quantity, ReferQuantity, SumTo,
// WareID, WareOrder, PositionID. A key with no lot now is a lot that was there at the date.
QString stockAfterDateSql();

} // namespace tarvo::engine
