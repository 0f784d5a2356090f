/*
 * Works out what partners owe from the stored balances in AAAAABW, correcting them for a bill or a
 * date instead of adding up the whole ledger. clientReceivables places one bill before or after
 * the current balance and looks up the last sale with the money and returns since.
 * partnerBalanceAt starts from today's balance and takes back the ledger lines of later days.
 * monthWage is a separate sum over the salary rows. All of them only read.
 */
#include "PartnerBalances.h"
#include "CompanyScope.h"
#include "Rounding.h"
#include <QDate>
#include <QStringList>
#include <iterator>
#include <limits>

namespace tarvo::engine {

namespace {

// The three lists decide which bills count as the last sale, as money received and as returns. No
// type stands in two lists, so no bill is counted twice.
constexpr int kSaleTypes[] = {115, 121, 226};
constexpr int kReceiptTypes[] = {171, 180, 229};
constexpr int kReturnTypes[] = {116, 227};

// Joins the numbers for an SQL IN list, for example "115,121,226". An empty range would give an
// empty text.
QString typeList(const int* begin, const int* end)
{
    QStringList l;
    for (const int* p = begin; p != end; ++p)
        l << QString::number(*p);
    return l.join(QLatin1Char(','));
}

} // namespace

ClientReceivables clientReceivables(Db& db, const QString& company, qint64 billId, const QString& client,
                                    double billReceivable)
{
    // companyCondition adds its own values to this list, so the client has to be in it first to
    // match the order of the placeholders.
    QVariantList binds{client};
    const QString cond = companyCondition(QStringLiteral("CompanyID"), company, binds);
    const double current = db.scalar(QStringLiteral("SELECT COALESCE(SUM(ReceiveSumTo - PayableSumTo), 0) FROM AAAAABW "
                                                    "WHERE ClientID = ?") + cond, binds)
                               .toDouble();
    // Draft 2 marks a posted bill. An id of 0 or less is an unsaved bill and skips the query.
    const bool posted = billId > 0
        && db.scalar(QStringLiteral("SELECT 1 FROM AAAAABG WHERE BillID = ? AND Draft = 2"), {billId}).isValid();
    // Amounts add as amounts: each sum is rounded to the cent by the shared rule.
    const auto amount = [](double v) { return RoundToDecimals(2, v); };
    ClientReceivables r;
    // With a balance of 500 and a bill of 200, a posted bill gives 300 before and 500 in total;
    // one not yet posted gives 500 before and 700 in total.
    r.before = amount(posted ? current - billReceivable : current);
    r.total = amount(r.before + billReceivable);

    // A saved bill looks only at bills with a lower id, which also leaves out itself. An unsaved
    // bill has no id yet, so the largest possible number lets every existing bill qualify.
    QVariantList lastBinds{client, billId > 0 ? billId : std::numeric_limits<qint64>::max()};
    const auto last = db.rows(QStringLiteral("SELECT BillID, SumTo, Date FROM AAAAABG WHERE ClientID = ? AND Draft = 2 "
                                             "AND BillID < ? AND Abolish <> 'T' AND OldAbolish <> 'T' "
                                             "AND BillType IN (%1) ORDER BY Date DESC, BillID DESC LIMIT 1")
                                  .arg(typeList(std::begin(kSaleTypes), std::end(kSaleTypes))),
                              lastBinds);
    // Without an earlier sale the three figures about it keep their default of 0.
    if (!last.isEmpty()) {
        r.lastBill = last.first().value(1).toDouble();
        const QVariantList since{client, last.first().value(0), last.first().value(2)};
        // Counts from the day of the last sale on, that day included, and leaves out the sale
        // itself. ABS makes the sums positive whichever sign the bills store.
        auto sumOf = [&](const int* b, const int* e) {
            return db.scalar(QStringLiteral("SELECT COALESCE(SUM(ABS(SumTo)), 0) FROM AAAAABG WHERE ClientID = ? AND Draft = 2 "
                                            "AND BillID <> ? AND Date >= ? AND Abolish <> 'T' AND OldAbolish <> 'T' "
                                            "AND BillType IN (%1)")
                                 .arg(typeList(b, e)),
                             since)
                .toDouble();
        };
        r.lastPaid = amount(sumOf(std::begin(kReceiptTypes), std::end(kReceiptTypes)));
        r.lastReturned = amount(sumOf(std::begin(kReturnTypes), std::end(kReturnTypes)));
    }
    return r;
}

// Goes backwards from the current balance, so it relies on AAAAABW agreeing with the ledger lines
// of the four accounts.
PartnerBalanceAt partnerBalanceAt(Db& db, const QString& company, const QString& client, const QString& endDate)
{
    QVariantList binds{client};
    const QString cond = companyCondition(QStringLiteral("CompanyID"), company, binds);
    const auto now = db.rows(QStringLiteral("SELECT COALESCE(SUM(ReceiveSumTo - PayableSumTo), 0), "
                                            "COALESCE(SUM(PreReceiveSumTo - PrePayableSumTo), 0) FROM AAAAABW WHERE ClientID = ?")
                                 + cond,
                             binds);
    PartnerBalanceAt b;
    // The query has no GROUP BY and so returns exactly one row, even for a partner without
    // balances; that is why the first row is read without a check.
    double receivable = now[0].value(0).toDouble(), advance = now[0].value(1).toDouble();
    const QDate end = QDate::fromString(endDate.trimmed().left(10), Qt::ISODate);
    // A blank or unreadable date skips the correction, and the current balances are returned.
    if (end.isValid()) {
        // The lines of the days after, on the four partner accounts.
        QVariantList lb{end.addDays(1).toString(Qt::ISODate), client};
        const QString lc = companyCondition(QStringLiteral("CompanyID"), company, lb);
        for (const QVariantList& l : db.rows(QStringLiteral("SELECT AccountID, SUM(SumTo) FROM AAAAAAN WHERE AccountID IN ('0000100005', "
                                                            "'0000200001', '0000200007', '0000100011') AND Date >= ? AND ClientID = ?")
                                                 + lc + QStringLiteral(" GROUP BY AccountID"),
                                             lb)) {
            const QString account = l.value(0).toString();
            const double v = l.value(1).toDouble();
            // Receivable is net of payable, so undoing a later payable line raises it. From 1000,
            // later lines of 300 on 0000100005 and 100 on 0000200001 give 1000 - 300 + 100 = 800.
            // The advance works the same way. The last branch can only be 0000100011, because the
            // query admits just these four accounts; a fifth would need its own branch.
            if (account == QLatin1String("0000100005"))
                receivable -= v;
            else if (account == QLatin1String("0000200001"))
                receivable += v;
            else if (account == QLatin1String("0000200007"))
                advance -= v;
            else
                advance += v;
        }
    }
    // Rounded once at the end, so the steps above do not add up rounding differences.
    b.receivable = RoundToDecimals(2, receivable);
    b.advance = RoundToDecimals(2, advance);
    return b;
}

double monthWage(Db& db, const QString& year, const QString& month)
{
    // Without this test the query would fail on a database that lacks the table or the column.
    if (!hasColumn(db, QStringLiteral("AAAAADQ"), QStringLiteral("ActualSalary")))
        return 0;
    // SalaryMonth is compared as two digits, so "3" becomes "03"; "11" stays as it is.
    const QString mm = month.trimmed().rightJustified(2, QLatin1Char('0'));
    return RoundToDecimals(2, db.scalar(QStringLiteral("SELECT COALESCE(SUM(ActualSalary), 0) FROM AAAAADQ WHERE SalaryYear = ? "
                                                       "AND SalaryMonth = ?"),
                                        {year.trimmed(), mm})
                                  .toDouble());
}

} // namespace tarvo::engine
