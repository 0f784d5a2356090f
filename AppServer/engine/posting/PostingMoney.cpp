#include "PostingMoney.h"
#include "BillTypes.h"
#include "DraftCopies.h"
#include "FiscalCalendar.h"
#include "Rounding.h"
#include "StockMoves.h"
#include <QDate>
#include <QHash>
#include <QSet>
#include <optional>
#include <cmath>

namespace tarvo::engine {

namespace {

using namespace postcode;

constexpr double kEps = 0.005; // amounts are kept to the cent

const QString kCash = QStringLiteral("0000100003");
const QString kReceivable = QStringLiteral("0000100005");
const QString kPrePayable = QStringLiteral("0000100011");
const QString kPayable = QStringLiteral("0000200001");
const QString kPreReceive = QStringLiteral("0000200007");
const QString kDiscount = QStringLiteral("000040000300006");

// The partner accounts: a row may name only the advance of its bill's side.
const QStringList kPartnerAccounts{kReceivable, kPayable, kPreReceive, kPrePayable};
// The accounts of goods, which only goods bills move: stock, lent, borrowed, consigned out and
// in, sent out.
const QStringList kGoodsAccounts{QStringLiteral("0000100001"), QStringLiteral("0000100006"), QStringLiteral("0000200002"),
                                 QStringLiteral("0000100008"), QStringLiteral("0000200003"), QStringLiteral("0000100009")};

// What a voucher may not move: the goods accounts whose balances must equal the holdings, and the
// margin that the year-end carries.
const QStringList kNotVoucherAccounts{QStringLiteral("0000100001"), QStringLiteral("0000100006"), QStringLiteral("0000200002"),
                                      QStringLiteral("0000500002"), QStringLiteral("0000100008"), QStringLiteral("0000200003")};

bool under(const QString& account, const QStringList& roots)
{
    for (const QString& r : roots)
        if (account.startsWith(r))
            return true;
    return false;
}

// The types that cannot post without a party.
bool needsParty(int t)
{
    static const QSet<int> types{171, 172, 177, 178, 180, 187, 188, 189, 190, 228, 229};
    return types.contains(t);
}

// The types that book the prepayment flag (position 45) on the advance account.
bool takesPrepay(int t) { return t == 171 || t == 172 || t == 180 || t == 228 || t == 229; }

// The types whose rows must equal the paid row: nothing else balances them. 174, 175, 182 and
// 183 join them when they name no party.
bool mustEqualPaid(int t, bool hasParty)
{
    static const QSet<int> always{173, 176, 191, 192, 193, 194};
    static const QSet<int> withoutParty{174, 175, 182, 183};
    return always.contains(t) || (!hasParty && withoutParty.contains(t));
}

struct MoneyRow
{
    qint64 detailId = 0;
    int orientation = 0;
    int side = 0;
    QString account;
    double amount = 0;
};


// Why a row's account may not be booked: 0 when it may.
int accountRefusal(Db& db, const QString& account, const QString& advance)
{
    if (under(account, kGoodsAccounts) || (under(account, kPartnerAccounts) && (advance.isEmpty() || account != advance)))
        return kBadAccount;
    return leafRefusal(db, account);
}

// The master of a bill to post; the session's company where the bill names none.
struct PostHead
{
    int type;
    QString date, number, client, person, branch, company;
    int prepay;
};
std::optional<PostHead> readHead(Db& db, const BillActor& who, qint64 billId)
{
    const auto mr = db.rows(QStringLiteral("SELECT BillType, Date, Number, ClientID, PersonID, projectid, CompanyID, IsPrepareBill "
                                           "FROM AAAAABG WHERE BillID = ?"),
                            {billId});
    if (mr.isEmpty())
        return std::nullopt;
    const QVariantList& m = mr[0];
    const QString company = m.value(6).toString().trimmed();
    return PostHead{m.value(0).toInt(), m.value(1).toString().trimmed(), m.value(2).toString(), m.value(3).toString().trimmed(),
                    m.value(4).toString().trimmed(), m.value(5).toString().trimmed(), company.isEmpty() ? who.companyId : company,
                    m.value(7).toInt()};
}

// The balances every line of the bill moves, one change per account and client.
void applyBillLines(Db& db, const QString& company, int period, qint64 billId)
{
    for (const QVariantList& l : db.rows(QStringLiteral("SELECT AccountID, ClientID, SUM(SumTo) FROM AAAAAAN WHERE BillID = ? "
                                                        "GROUP BY AccountID, ClientID"),
                                         {billId}))
        applyLineBalance(db, company, period, l.value(0).toString(), l.value(1).toString(), l.value(2).toDouble());
}

} // namespace

bool isVoucherAccount(const QString& account)
{
    return billtypes::AccountRootDirection(account) != 0 && !under(account, kNotVoucherAccounts);
}

bool isMoneyPostType(int billType) { return billtypes::BillTypeClassOf(billType).form == QLatin1String("M") && billType != 181; }

PostOutcome postMoneyBill(Db& db, const BillActor& who, qint64 billId)
{
    PostOutcome out;
    auto refuse = [&](int code) {
        out.code = code;
        return out;
    };
    const std::optional<PostHead> head = readHead(db, who, billId);
    if (!head)
        return refuse(kPosted);
    const auto& [type, date, number, client, person, branch, company, prepayFlag] = *head;
    const bool prepay = takesPrepay(type) && prepayFlag == 1;
    const QString side = billtypes::BillTypeClassOf(type).side;

    if (const int c = checkBooksAndDate(db, date))
        return refuse(c);
    if ((client.isEmpty() && needsParty(type)) || (!client.isEmpty() && !isLiveLeaf(db, QStringLiteral("AAAAABY"), client))) {
        out.out2 = client;
        return refuse(kBadClient);
    }
    if (const int c = checkStaffAndDepartment(db, person, branch))
        return refuse(c);

    // The entered rows, each account checked before anything is booked.
    const QString advance = client.isEmpty() ? QString() : side == QLatin1String("AR") ? kPreReceive
        : side == QLatin1String("AP")                                                    ? kPrePayable
                                                                                         : QString();
    QList<MoneyRow> rows;
    double entered = 0, paid = 0, net = 0;
    bool anyAmount = false;
    for (const QVariantList& v : db.rows(QStringLiteral("SELECT BillDetailID, Orientation, AccountID, SumTo FROM AAAAAAR "
                                                        "WHERE BillID = ? ORDER BY BillDetailID"),
                                         {billId})) {
        MoneyRow r;
        r.detailId = v.value(0).toLongLong();
        r.orientation = v.value(1).toInt();
        r.account = v.value(2).toString().trimmed();
        r.amount = roundAmount(v.value(3).toDouble());
        r.side = billtypes::EntrySide(type, r.orientation);
        if (r.account.isEmpty() && r.orientation == 1011)
            r.account = kDiscount;
        if (r.side == 0) {
            // A row the type does not enter (a goods row, a paid row on a type without one): no
            // side to book it on.
            if (std::fabs(r.amount) < kEps)
                continue;
            out.out3 = r.account;
            return refuse(kUnequalMoney);
        }
        if (const int c = accountRefusal(db, r.account, advance)) {
            out.out3 = r.account;
            return refuse(c);
        }
        if (r.orientation == 1001)
            entered += r.amount;
        else if (r.orientation == 1010)
            paid += r.amount;
        net += r.amount * r.side;
        anyAmount = anyAmount || std::fabs(r.amount) >= kEps;
        rows << r;
    }
    if (!anyAmount || (mustEqualPaid(type, !client.isEmpty()) && std::fabs(roundAmount(entered - paid)) >= kEps))
        return refuse(kUnequalMoney);

    // The entered rows are lines under their ids.
    const FiscalPeriod fiscal = fiscalPeriodOf(db, date);
    const int period = fiscal.period;
    const QString cols = sharedColumnNames(db, QStringLiteral("AAAAAAR"), QStringLiteral("AAAAAAN")).join(QStringLiteral(", "));
    for (const MoneyRow& r : rows) {
        db.run(QStringLiteral("INSERT INTO AAAAAAN (%1) SELECT %1 FROM AAAAAAR WHERE BillDetailID = ?").arg(cols), {r.detailId});
        db.run(QStringLiteral("UPDATE AAAAAAN SET BillType = ?, Date = ?, CompanyID = ?, Period = ?, AccountID = ?, SumTo = ?, "
                              "ClientID = CASE WHEN ClientID = '' THEN ? ELSE ClientID END, PersonID = ?, BranchID = ? "
                              "WHERE BillDetailID = ?"),
               {type, date, company, period, r.account, roundAmount(r.amount * r.side * billtypes::AccountDirection(r.account)),
                client, person, branch, r.detailId});
    }
    // What the rows leave unbalanced goes to the partner of the type's side, or to its counter.
    net = roundAmount(net);
    if (std::fabs(net) >= kEps) {
        QString counter;
        QString partner;
        if (side == QLatin1String("AR")) {
            counter = prepay ? kPreReceive : kReceivable;
            partner = client;
        } else if (side == QLatin1String("AP")) {
            counter = prepay ? kPrePayable : kPayable;
            partner = client;
        } else {
            counter = billtypes::BillTypeClassOf(type).counter;
        }
        if (counter.isEmpty() || counter.startsWith(QLatin1String("HDR")))
            return refuse(kUnequalMoney);
        db.run(QStringLiteral("INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, Date, Period, AccountID, ClientID, PersonID, "
                              "BranchID, WareID, SumTo, Orientation, CompanyID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?, 0, ?)"),
               {nextDetailId(db), billId, type, date, period, counter, partner, person, branch,
                roundAmount(-net * billtypes::AccountDirection(counter)), company});
    }
    applyBillLines(db, company, period, billId);

    closePostedBill(db, billId, type, date, number);
    db.run(QStringLiteral("UPDATE AAAAABG SET Draft = 2, FiscalYear = ?, Period = ? WHERE BillID = ?"),
           {fiscal.year, period, billId});
    return out;
}


PostOutcome postVoucherBill(Db& db, const BillActor& who, qint64 billId)
{
    PostOutcome out;
    auto refuse = [&](int code) {
        out.code = code;
        return out;
    };
    const std::optional<PostHead> head = readHead(db, who, billId);
    if (!head)
        return refuse(kPosted);
    const auto& [type, date, number, client, person, branch, company, prepayFlag] = *head;
    if (const int c = checkBooksAndDate(db, date))
        return refuse(c);
    if (const int c = checkStaffAndDepartment(db, person, branch))
        return refuse(c);

    // Every line checked before anything is booked; the lines must balance by themselves.
    struct Line
    {
        qint64 detailId;
        QString account, client;
        double amount, raw;
        bool trimmed;
    };
    QList<Line> lines;
    double net = 0;
    // A voucher's lines use a few accounts many times: each is looked up once.
    QHash<QString, int> leafRefusals;
    for (const QVariantList& v : db.rows(QStringLiteral("SELECT BillDetailID, Orientation, AccountID, ClientID, SumTo FROM AAAAAAR "
                                                        "WHERE BillID = ? ORDER BY BillDetailID"),
                                         {billId})) {
        Line l{v.value(0).toLongLong(), v.value(2).toString().trimmed(), v.value(3).toString().trimmed(),
               roundAmount(v.value(4).toDouble()), v.value(4).toDouble(), false};
        l.trimmed = l.account != v.value(2).toString() || l.client != v.value(3).toString();
        // A voucher enters account lines only: anything else cannot balance it.
        if (v.value(1).toInt() != 1001)
            return refuse(kUnbalancedVoucher);
        out.out3 = l.account;
        if (!isVoucherAccount(l.account))
            return refuse(kBadAccount);
        auto known = leafRefusals.constFind(l.account);
        if (known == leafRefusals.constEnd())
            known = leafRefusals.insert(l.account, leafRefusal(db, l.account));
        if (*known)
            return refuse(*known);
        if (under(l.account, kPartnerAccounts)) {
            if (l.client.isEmpty())
                return refuse(kLineWithoutPartner);
            if (!isLiveLeaf(db, QStringLiteral("AAAAABY"), l.client)) {
                out.out2 = l.client;
                return refuse(kBadClient);
            }
        }
        out.out3.clear();
        if (std::fabs(l.amount) < kEps)
            return refuse(kZeroLine);
        net += l.amount * billtypes::AccountRootDirection(l.account);
        lines << l;
    }
    if (lines.isEmpty() || std::fabs(roundAmount(net)) >= kEps)
        return refuse(kUnbalancedVoucher);

    // The rows become the lines under their ids, all at once, each written once with the bill's
    // type, date, company, period, maker and department; a line whose stored values need trimming
    // or rounding is set right after.
    const FiscalPeriod fiscal = fiscalPeriodOf(db, date);
    const int period = fiscal.period;
    const QList<QPair<QString, QVariant>> fromBill{{QStringLiteral("BillType"), type},   {QStringLiteral("Date"), date},
                                                   {QStringLiteral("CompanyID"), company}, {QStringLiteral("Period"), period},
                                                   {QStringLiteral("PersonID"), person},  {QStringLiteral("BranchID"), branch}};
    QStringList cols, values;
    QVariantList binds{billId};
    QList<bool> taken(fromBill.size(), false);
    auto bound = [&](qsizetype i) {
        taken[i] = true;
        binds << fromBill[i].second;
        return QStringLiteral("?%1").arg(binds.size());
    };
    for (const QString& c : sharedColumnNames(db, QStringLiteral("AAAAAAR"), QStringLiteral("AAAAAAN"))) {
        qsizetype i = 0;
        while (i < fromBill.size() && fromBill[i].first.compare(c, Qt::CaseInsensitive) != 0)
            ++i;
        cols << c;
        values << (i < fromBill.size() ? bound(i) : c);
    }
    for (qsizetype i = 0; i < fromBill.size(); ++i)
        if (!taken[i]) {
            cols << fromBill[i].first;
            values << bound(i);
        }
    db.run(QStringLiteral("INSERT INTO AAAAAAN (%1) SELECT %2 FROM AAAAAAR WHERE BillID = ?1")
               .arg(cols.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))),
           binds);
    double debit = 0;
    for (const Line& l : lines) {
        if (l.raw != l.amount || l.trimmed)
            db.run(QStringLiteral("UPDATE AAAAAAN SET AccountID = ?, ClientID = ?, SumTo = ? WHERE BillDetailID = ?"),
                   {l.account, l.client, l.amount, l.detailId});
        if (l.amount * billtypes::AccountRootDirection(l.account) > 0)
            debit += l.amount * billtypes::AccountRootDirection(l.account);
    }
    applyBillLines(db, company, period, billId);
    closePostedBill(db, billId, type, date, number);
    db.run(QStringLiteral("UPDATE AAAAABG SET Draft = 2, SumTo = ?, FiscalYear = ?, Period = ? WHERE BillID = ?"),
           {roundAmount(debit), fiscal.year, period, billId});
    return out;
}

int leafRefusal(Db& db, const QString& account)
{
    const auto a = db.rows(QStringLiteral("SELECT NodeSum, Deleted FROM AAAAAAC WHERE SelfID = ?"), {account});
    if (a.isEmpty())
        return kBadAccount;
    if (a[0].value(1).toInt() != 0)
        return kAccountDeleted;
    if (a[0].value(0).toInt() != 0)
        return kAccountClass;
    return 0;
}

} // namespace tarvo::engine
