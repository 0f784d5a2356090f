#pragma once
// The steps a goods post is made of, shared by the one-way goods bills (Posting.cpp) and the
// two-grid production and exchange bills (PostingProduction.cpp): reading the stored rows,
// checking a goods row, building its movement, its serials, the posted row, the entered money
// rows and the generated lines with every balance they change. Internal to the engine.
#include "FiscalCalendar.h"
#include "Posting.h"
#include "StockMoves.h"
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace tarvo::engine::posting {

inline constexpr double kEps = 1e-9;

inline const QString kStockAccount = QStringLiteral("0000100001");
inline const QString kCash = QStringLiteral("0000100003");
inline const QString kReceivable = QStringLiteral("0000100005");
inline const QString kPrePayable = QStringLiteral("0000100011");
inline const QString kPayable = QStringLiteral("0000200001");
inline const QString kPreReceive = QStringLiteral("0000200007");
inline const QString kIncome = QStringLiteral("0000300001");
inline const QString kCostOfSales = QStringLiteral("0000400001");
inline const QString kDiscount = QStringLiteral("000040000300006");
inline const QString kMargin = QStringLiteral("0000500002");

struct Master
{
    qint64 id = 0;
    int billType = 0;
    int draft = 0;
    QString date, number, client, person, store, branch, company;
};

struct Row
{
    qint64 detailId = 0;
    int orientation = 0;
    QString ware, store, position, account, client;
    double quantity = 0, referQuantity = 0, sumTo = 0, taxSumTo = 0, costPrice = 0, price = 0, taxPrice = 0;
    qint64 wareNumber = 0, sourceDetailId = 0, orderDetailId = 0;
    bool zeroCostConfirmed = false;
    QString block, produce, overdue, germ, inspect, supplier;
    // Filled by the checks and the movement.
    int costingMode = 0;
    bool strictSerial = false;
    double cost = 0;     // booked cost, positive
    double residue = 0;  // value emptied lots left
    qint64 indexId = 0;
};

struct Line
{
    QString account, client, ware;
    double sumTo = 0;
    qint64 detailId = 0;
};

// The accounting period of a day, as the fiscal calendar counts it.
int monthOf(Db& db, const QString& date);
QString postedRowTable(const QString& group);

// The stored rows of the bill in id order: goods rows (a ware named) and entered money rows
// (1010, 1011).
void readRows(Db& db, qint64 billId, QList<Row>* goods, QList<Row>* money);
// The checks of a goods row before anything moves: the ware (-132), its store, the header's when
// it names none (-135), the quantity (-3), a reference quantity off moving average (-130).
// storeOptional: a store need not be named (settlements move no stock).
// seen: what the checks of the bill's earlier rows read of each ware and store (the checks write
// nothing, so a ware or store many rows name is read once).
struct GoodsRowLookups
{
    struct Ware
    {
        bool goods = false;
        int costingMode = 0;
        bool strictSerial = false;
    };
    QHash<QString, Ware> wares;
    QHash<QString, bool> stores;
};
int checkGoodsRow(Db& db, const Master& m, Row& r, bool storeOptional, PostOutcome& out, GoodsRowLookups& seen);
// The movement of a goods row into (in) or out of its store; receipts take their value after.
Movement movementOf(const Master& m, const Row& r, bool in, bool allowNegative, bool zeroCostOut);
// The bill's rows that name serials.
QSet<qint64> serialRowsOf(Db& db, qint64 billId);
// Books the row's movement (in when its quantity is positive) and its serials: an issue's cost,
// the residue of emptied lots and the lot reached go to the row. 0, or the refusal with the ware
// (and for a shortage the store) in out.
int moveGoodsRow(Db& db, const Master& m, Row& r, const Movement& mv, const QSet<qint64>& serialRows, PostOutcome& out);
// Serials of a goods row: checked, moved in or out of stock, logged in AAAAABP.
int moveSerials(Db& db, const Master& m, const Row& r, bool in, PostOutcome& out);
// What goods taken back come in at: the linked sale row's cost, else the store's average, else
// the ware's last receipt in the company. -55 when the ware was never received.
int returnCost(Db& db, const Master& m, Row& r);
// The stored row as posted into rowTable: quantities and amounts carry sign, CostSumTo the cost
// signed alike, the bill's department where the row names none; setWareNumber: the lot it went to.
void writePostedGoodsRow(Db& db, const QString& rowTable, const QStringList& cols, const Master& m, const Row& r, int sign,
                         bool setWareNumber);
// The generated lines (a ware's lines of one account as one line; zero lines dropped) under one
// block of ids, then every line of the bill moves the balances.
void bookLines(Db& db, const Master& m, int period, const QList<Line>& lines);
// What every post ends with: the number, the free texts and serials along, the draft rows gone,
// the bill posted with its total, the member card booked. 0, or the card's refusal.
int finishPost(Db& db, const BillActor& who, const Master& m, double total, bool bookCard);

} // namespace tarvo::engine::posting

namespace tarvo::engine {

// Posts a production or exchange bill (119, 120, 135) whose header postBill has checked.
PostOutcome postProduction(Db& db, const BillActor& who, const posting::Master& m, const QString& marginAccount, bool bookCard);
bool isProductionType(int billType);

} // namespace tarvo::engine
