#pragma once
// The account books: the rows behind a total (one book per kind character), the balances of a
// kind at a date that the books step their running balance back from, and the trading-partner
// statement's lines with what the statement keeps per bill row (tv_collate).
#include "TarvoDb.h"
#include <QString>
#include <QVariantList>

namespace tarvo::engine {

// The partner, stock and order accounts the books read.
namespace books {
inline const QString kReceivable = QStringLiteral("0000100005");
inline const QString kPayable = QStringLiteral("0000200001");
inline const QString kPreReceive = QStringLiteral("0000200007");
inline const QString kPrePay = QStringLiteral("0000100011");
inline const QString kStockGoods = QStringLiteral("0000100001");
inline const QString kSendGoods = QStringLiteral("0000100009");
inline const QString kConsignedOut = QStringLiteral("0000100008");
inline const QString kConsignedIn = QStringLiteral("0000200003");
// The store codes of borrowed and lent goods, and the account of a staff member's collections.
inline const QString kBorrowedStore = QStringLiteral("9999999998");
inline const QString kLentStore = QStringLiteral("9999999999");
inline const QString kCollections = QStringLiteral("9999999999");
} // namespace books

// A SELECT with its values, streamed to the client as it is fetched.
struct BookQuery
{
    QString sql;
    QVariantList binds;
};

// What one book lists: ids blank, "%" or "00000" restrict nothing, a class covers its subtree.
struct BookFilter
{
    QString company, kind;
    int mode = 0;
    QString account, ware, client, staff, store, position, dept;
    QString from, to; // "YYYY-MM-DD", both days included
    // False for an operator who may not see costs: the values of stock and partner-held
    // movements (and the posted row's price beside them) then read as NULL, as they do for his
    // own SQL.
    bool seesCosts = true;
};

// The book kinds there are (one character each).
bool isBookKind(const QString& kind);
// The rows of a book in reading order (date, bill, row). False for a kind or mode there is no
// book of (the query is then empty).
bool detailBookQuery(Db& db, const BookFilter& f, BookQuery* q);

// The balances of one kind at the end of a day (GetClientAccountBalance).
struct BalanceFilter
{
    QString company, kind, account, ware, client, staff, store, position;
    QString endDate; // "YYYY-MM-DD"; empty: now
};
struct Balances
{
    double v1 = 0, v2 = 0, v3 = 0;
};
// False for a kind there is no balance of.
bool balanceAt(Db& db, const BalanceFilter& f, Balances* out);

// The statement's lines of a partner ("00000" or "%": every partner) from `from` to `to`, ware
// lines and money lines, with what tv_collate keeps of each. `filter`: "DoNotCare", "0" or "1" on
// the mark, "3" the lines not fully invoiced. False for an unknown filter.
bool statementQuery(const QString& company, const QString& client, const QString& from, const QString& to, const QString& filter,
                    BookQuery* q);

// The bill types whose goods lines are invoiced (the list of bills not fully invoiced, the
// invoicing statistics), as a SQL list.
QString invoiceableTypes();

// The row tables the statement lists lines of, in lower case as it names them.
bool isStatementTable(const QString& table);
// Stores a bill row's group and memo; -1 when the row is not a line of `table` or its bill is
// red-reversed (the original or the reversing copy).
int saveCollateGroupNo(Db& db, qint64 detailId, qint64 group, const QString& memo, const QString& table);
// Stores a bill row's invoiced amount, memo and mark; -1 when the row is not one of that bill
// and type, the amount is negative or above the line's, or the bill is red-reversed.
int saveCollateRow(Db& db, int billType, qint64 billId, qint64 detailId, double invoiced, const QString& memo, int mark);

} // namespace tarvo::engine
