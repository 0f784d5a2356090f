#pragma once
// Goods held with or for partners (tv_partner_stock) and goods kept off the books (AAAAAEQ).
// Each holding is the sum of its log (tv_partner_move, tv_offbook_move), the opening included,
// and only these classes write either: every change adds one log row and the same amounts to the
// holding, in the caller's transaction.
#include "TarvoDb.h"
#include <QString>
#include <functional>

namespace tarvo::engine {

// The codes of the holdings a partner keeps.
namespace holding {
inline const QString kLent = QStringLiteral("9999999999");         // our goods lent to the client
inline const QString kBorrowed = QStringLiteral("9999999998");     // the client's goods borrowed by us
inline const QString kAtMaker = QStringLiteral("9999999997");      // repair goods at a manufacturer
inline const QString kRepairIn = QStringLiteral("9999999996");     // a customer's goods in for repair
inline const QString kConsignedOut = QStringLiteral("9999900002"); // our goods consigned out
inline const QString kConsignedIn = QStringLiteral("9999900003");  // goods consigned to us
} // namespace holding

// Who holds what of a ware, as a change to it is logged.
struct HoldingFigures
{
    double quantity = 0, referQuantity = 0, sumTo = 0;
};

struct LogSource
{
    qint64 billId = 0, detailId = 0; // 0, 0: the opening
    int billType = 0;
    QString date;
};

class PartnerStock
{
public:
    struct Key
    {
        QString company, code, client, ware;
    };

    explicit PartnerStock(Db& db) : m_db(db) {}

    // What the partner holds of the ware as of the end of `date` (yyyy-MM-dd...; empty: now, read
    // from the holding, which is its whole log): the opening and the log up to that day. Posting
    // reads a holding through it, and the off-account queries read their outstanding figures and
    // a ledger's balance before its first day through holdingsAsOf.
    HoldingFigures asOf(const Key& k, const QString& date) const;
    HoldingFigures of(const Key& k) const { return asOf(k, QString()); }
    struct Held
    {
        Key key;
        HoldingFigures figures;
    };
    // Every holding as of the end of `date` (empty: now) whose key matches the non-empty parts of
    // `filter`, in company, code, client and ware order; holdings that were never moved by then
    // are left out.
    QList<Held> holdingsAsOf(const Key& filter, const QString& date) const;
    // The value of `quantity` units at the holding's average (the whole value when it is all of
    // them), to the cent; 0 when the holding is empty.
    double valueOf(const Key& k, double quantity) const;
    // Adds the signed amounts to the holding and logs them. Refuses (false, nothing written) when
    // the quantity would go below zero unless allowNegative.
    bool add(const Key& k, const HoldingFigures& change, const LogSource& src, bool allowNegative = false);
    // Books the opposite of what one bill logged, under another bill (the reversal copy, or the
    // original when a reversal is undone). False (the caller rolls back) when a holding would go
    // below zero.
    // targetDetail maps the source's row ids to the target's; *ware names the ware of a refusal.
    bool replayBackwards(qint64 sourceBill, const LogSource& target, const std::function<qint64(qint64)>& targetDetail,
                         QString* ware);

private:
    // The holdings of one key (exact) or of a filter's matches, as of the end of date.
    QList<Held> heldAsOf(const Key& k, const QString& date, bool exact) const;
    Db& m_db;
};

class OffBookStock
{
public:
    struct Key
    {
        QString company, client, ware, stockType;
        QString blockNumber, produceDate, overdueDate, germNumber, inspectNo;
    };

    explicit OffBookStock(Db& db) : m_db(db) {}

    // The row of the key (nothing when there is none; *exists tells).
    HoldingFigures of(const Key& k, bool* exists = nullptr) const;
    // Adds the signed quantities to the row of the key (opened when missing) and logs them under
    // `source` ("bill", "tools" or "opening"). Refuses (false, nothing written) when the quantity
    // would go below zero unless allowNegative.
    bool add(const Key& k, double quantity, double referQuantity, const QString& source, const LogSource& src,
             bool allowNegative = false);
    // Logs the row's whole remainder out under `source` and removes the row. False when there is
    // no row of the key.
    bool remove(const Key& k, const QString& source, const LogSource& src);

private:
    // IndexID, Quantity and ReferQuantity of the key's row (none or one).
    QList<QVariantList> rowOf(const Key& k) const;
    void log(qint64 indexId, double quantity, double referQuantity, const QString& source, const LogSource& src);
    Db& m_db;
};

} // namespace tarvo::engine
