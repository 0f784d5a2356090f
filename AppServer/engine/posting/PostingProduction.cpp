#include "PostingProduction.h"
#include "BillTypes.h"
#include "DraftCopies.h"
#include "PostingSteps.h"
#include "StockMoves.h"
#include <QDate>
#include <cmath>

namespace tarvo::engine {

using namespace posting;
using namespace postcode;

namespace {

// The accounts whose balances stand beside a record of their own (partners, goods, holdings):
// a difference booked there would part them, so it goes to the margin instead.
bool keptBesideRecords(const QString& account)
{
    static const QStringList kept{kReceivable, kPayable, kPreReceive, kPrePayable, kStockAccount, QStringLiteral("0000100006"),
                                  QStringLiteral("0000200002"), QStringLiteral("0000100008"), QStringLiteral("0000200003"),
                                  QStringLiteral("0000100009")};
    return kept.contains(account);
}

// The grid whose goods leave stock: the materials of an assembly and what a purchase exchange
// gives back (1001), what a sale exchange gives out (1002).
int outGrid(int billType) { return billType == 120 ? 1002 : 1001; }

} // namespace

bool isProductionType(int billType) { return billType == 119 || billType == 120 || billType == 135; }

PostOutcome postProduction(Db& db, const BillActor& who, const Master& m, const QString& marginAccount, bool bookCard)
{
    PostOutcome out;
    auto refuse = [&](int code) {
        out.code = code;
        return out;
    };
    const int leaving = outGrid(m.billType);
    QList<Row> goods, money;
    readRows(db, m.id, &goods, &money);
    // 4: every goods row checked before anything moves; a row of neither grid belongs to none.
    GoodsRowLookups seen;
    for (Row& r : goods) {
        if (r.orientation != 1001 && r.orientation != 1002)
            r.orientation = 1001;
        if (const int c = checkGoodsRow(db, m, r, false, out, seen))
            return refuse(c);
    }

    // The out-going grid first, so goods given out never wait on what comes in by the same bill.
    const QSet<qint64> serialRows = serialRowsOf(db, m.id);
    const bool negative = negativeStockAllowed(db);
    const bool zeroOut = zeroCostOutAllowed(db);
    for (const bool in : {false, true}) {
        for (Row& r : goods) {
            if ((r.orientation != leaving) != in)
                continue;
            Movement mv = movementOf(m, r, in, negative, zeroOut);
            if (in) {
                if (m.billType == 120) {
                    // Goods taken back come in at the store's average, else the last receipt.
                    r.sourceDetailId = 0;
                    if (const int c = returnCost(db, m, r)) {
                        out.out1 = r.ware;
                        return refuse(c);
                    }
                } else {
                    r.cost = roundAmount(std::fabs(m.billType == 119 ? r.taxSumTo : r.sumTo));
                    if (m.billType == 119)
                        mv.lot.supplier = m.client;
                }
                mv.sumTo = r.cost;
            }
            if (const int c = moveGoodsRow(db, m, r, mv, serialRows, out))
                return refuse(c);
        }
    }

    // The posted rows, each with its stock sign.
    const QString rowTable = postedRowTable(billtypes::BillTypeClassOf(m.billType).group);
    const QStringList cols = sharedColumnNames(db, QStringLiteral("AAAAAAR"), rowTable);
    double valueIn = 0, valueOut = 0, taxIn = 0, taxOut = 0;
    for (const Row& r : goods) {
        const bool in = r.orientation != leaving;
        writePostedGoodsRow(db, rowTable, cols, m, r, in ? 1 : -1, in && r.costingMode != 0);
        (in ? valueIn : valueOut) += r.cost;
        // What the partner is charged: the tax-inclusive amounts of the second grid less the first.
        (r.orientation == 1002 ? taxIn : taxOut) += std::fabs(r.taxSumTo);
    }
    const int period = monthOf(db, m.date);
    // An assembly settles no money: its money rows (none from the form) are not booked.
    if (m.billType == 135)
        money.clear();
    else
        bookEnteredMoney(db, {m.id, m.billType, m.date, m.client, m.person, m.branch, m.company});

    QList<Line> lines;
    for (const Row& r : goods) {
        const bool in = r.orientation != leaving;
        lines << Line{kStockAccount, QString(), r.ware, in ? r.cost : -r.cost};
        if (std::fabs(r.residue) > kEps) {
            lines << Line{kStockAccount, QString(), r.ware, -r.residue};
            lines << Line{kCostOfSales, QString(), r.ware, r.residue};
        }
    }
    double total = 0;
    if (m.billType == 135) {
        // Products in less materials out: the bill's own account when it is an ordinary leaf.
        const double diff = roundAmount(valueIn - valueOut);
        const QString account = !marginAccount.isEmpty() && !keptBesideRecords(marginAccount)
                && isLiveLeaf(db, QStringLiteral("AAAAAAC"), marginAccount)
            ? marginAccount
            : kMargin;
        lines << Line{account, QString(), QString(), -diff * billtypes::AccountDirection(account)};
        total = roundAmount(valueIn);
    } else {
        // The partner takes the difference of the grids less what the bill settled; the margin
        // balances the rest.
        double settled = 0;
        for (const Row& r : money)
            settled += r.sumTo;
        total = roundAmount(taxIn - taxOut);
        const QString partner = m.billType == 120 ? kReceivable : kPayable;
        lines << Line{partner, m.client, QString(), roundAmount(total - settled)};
        double booked = 0;
        for (const Line& l : lines)
            booked += billtypes::AccountDirection(l.account) * l.sumTo;
        for (const Row& r : money)
            booked += billtypes::EntrySide(m.billType, r.orientation) * r.sumTo;
        lines << Line{kMargin, QString(), QString(), roundAmount(booked)};
    }
    bookLines(db, m, period, lines);

    if (const int c = finishPost(db, who, m, total, bookCard))
        return refuse(c);
    return out;
}

int clientExchangeLimit(Db& db, const QString& company, const QString& client, const QString& date, int billType, double* limit)
{
    *limit = 0;
    const auto c = db.rows(QStringLiteral("SELECT ChangeDay, ChangeRate FROM AAAAABY WHERE SelfID = ? AND Deleted = 0 AND NodeSum = 0"),
                           {client});
    if (c.isEmpty())
        return -1;
    const int days = c[0].value(0).toInt();
    const double rate = c[0].value(1).toDouble();
    QDate to = QDate::fromString(date.left(10), Qt::ISODate);
    if (!to.isValid())
        to = QDate::currentDate();
    if (days <= 0 || rate <= 0)
        return 0;
    const QString from = to.addDays(1 - days).toString(Qt::ISODate), until = to.toString(Qt::ISODate);
    const bool sale = billType == 120;
    const QString rows = sale ? QStringLiteral("AAAAABB") : QStringLiteral("AAAAAAP");
    // Posted, unreversed bills of the client in the window: the copy and the original of a
    // reversal both carry OldAbolish 'T'.
    const QString sum = QStringLiteral("SELECT COALESCE(SUM(abs(d.TaxSumTo)), 0) FROM %1 d JOIN AAAAABG b ON b.BillID = d.BillID "
                                       "WHERE b.Draft = 2 AND b.OldAbolish <> 'T' AND b.ClientID = ? AND b.CompanyID = ? "
                                       "AND substr(b.Date, 1, 10) BETWEEN ? AND ? AND b.BillType = ? %2")
                            .arg(rows);
    const double trade = db.scalar(sum.arg(QString()), {client, company, from, until, sale ? 115 : 112}).toDouble();
    const double exchanged =
        db.scalar(sum.arg(QStringLiteral("AND d.Orientation = 1001")), {client, company, from, until, billType}).toDouble();
    *limit = roundAmount(trade * rate / 100.0 - exchanged);
    return 0;
}

} // namespace tarvo::engine
