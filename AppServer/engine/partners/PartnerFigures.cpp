#include "PartnerFigures.h"
#include "AccountBooks.h"
#include "CompanyScope.h"
#include "MasterData.h"
#include "QueryTree.h"
#include "Settlement.h"
#include "TSqlFunctions.h"
#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <sqlite3.h>
#include <string>

namespace tarvo::engine {

namespace {

// The kinds of business a ledger line belongs to, by its bill's type.
const QString kSalesOnly = QStringLiteral("115,121,152,166,226"); // what counts as a sale bill

// The settlement list's types and the receipts' signs of the form that shows them.
const QString kListTypes = QStringLiteral("112,113,115,116,121,122,152,156,163,166,224,225,226,227");
const QString kListReceivable = QStringLiteral("115,116,121,152,166,226,227");


QDate dayOf(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QString t = text.trimmed().left(10);
    return re.match(t).hasMatch() ? QDate::fromString(t, Qt::ISODate) : QDate();
}

bool meansEveryone(const QString& id) { return id.trimmed().isEmpty() || id.trimmed() == kRoot || id.trimmed() == QLatin1String("%"); }

// σ and the list's sign of a type as SQL over column `type`.
QString sideSql(const QString& type) { return QStringLiteral("(CASE WHEN %1 IN (%2) THEN 1 ELSE -1 END)").arg(type, kListReceivable); }
QString showSignSql(const QString& type) { return QStringLiteral("(CASE WHEN %1 IN (113, 116, 225, 227) THEN -1 ELSE 1 END)").arg(type); }

// A partner or staff condition: the id and everything under it.
QString underCondition(const QString& column, const QString& id, QVariantList& binds)
{
    if (meansEveryone(id))
        return {};
    binds << QString(id.trimmed() + QLatin1Char('%'));
    return QStringLiteral(" AND %1 LIKE ?").arg(column);
}

// The posted, unreversed bills of the settlement list with their pieces and magnitudes (ε the
// bill's effect sign σ × its list sign): Total, Paid, Discount, SettledAmt, all unsigned for the
// usual bill, and Open its open amount in net-receivable terms.
// `everyBill`: the condition keeps most posted bills, which are then read in storage order
// rather than through an index and a look-up of each.
QString listBillsSql(const QString& where, bool everyBill = false)
{
    // The bill's lines in one pass by its index (E, Pay, Disc), what settled it from the
    // settlement rows of posted, unreversed money bills grouped by the bill settled.
    return QStringLiteral(
               "SELECT X.*, X.Eps * (X.E - X.Pay - X.Disc) AS Total, -X.Eps * X.Pay AS Paid, -X.Eps * X.Disc AS Discount, "
               "-X.Eps * X.Settled AS SettledAmt, X.E + X.Settled AS Open FROM (SELECT G.BillID, G.BillType, G.Number, G.Date, G.ClientID, "
               "G.PersonID, G.AuditingMan, G.Summary, G.Memo, G.CompanyID, %1 AS Sigma, %1 * %2 AS Eps, "
               "COALESCE(SUM(CASE WHEN N.ClientID <> G.ClientID THEN 0 WHEN N.AccountID = '0000100005' THEN N.SumTo "
               "WHEN N.AccountID = '0000200001' THEN -N.SumTo ELSE 0 END), 0) AS E, "
               "COALESCE(SUM(CASE WHEN N.Orientation = 1010 THEN -N.SumTo * (CASE WHEN substr(N.AccountID, 1, 5) IN ('00001', '00004', "
               "'00006') THEN 1 ELSE -1 END) ELSE 0 END), 0) AS Pay, "
               "COALESCE(SUM(CASE WHEN N.Orientation = 1011 THEN -N.SumTo * (CASE WHEN substr(N.AccountID, 1, 5) IN ('00001', '00004', "
               "'00006') THEN 1 ELSE -1 END) ELSE 0 END), 0) AS Disc, "
               "COALESCE((SELECT SUM(S.Effect) FROM tv_settle S JOIN AAAAABG M ON M.BillID = S.BillID WHERE S.SettleBillID = G.BillID AND "
               "M.Draft = 2 AND M.OldAbolish <> 'T'), 0) AS Settled, "
               "(SELECT COUNT(*) FROM tv_settle S JOIN AAAAABG M ON M.BillID = S.BillID WHERE S.SettleBillID = G.BillID AND M.Draft = 2 "
               "AND M.OldAbolish <> 'T') AS Subs FROM AAAAABG G%5 LEFT JOIN AAAAAAN N ON N.BillID = G.BillID "
               "WHERE G.Draft = 2 AND G.OldAbolish <> 'T' AND G.Abolish <> 'T' AND G.BillType IN (%3)%4 GROUP BY G.BillID) X")
        .arg(sideSql(QStringLiteral("G.BillType")), showSignSql(QStringLiteral("G.BillType")), kListTypes, where,
             everyBill ? QStringLiteral(" NOT INDEXED") : QString());
}

// Whether a period from `since` (blank: no start) takes in every posted bill's day.
bool fromFirstBill(Db& db, const QString& since)
{
    if (since.isEmpty())
        return true;
    const QVariant first = db.scalar(QStringLiteral("SELECT MIN(Date) FROM AAAAABG WHERE Draft = 2"));
    const QByteArray start = since.toUtf8(), firstBill = first.toString().toUtf8();
    return !first.isValid() || first.isNull()
           || tsql::compareText(start.constData(), int(start.size()), firstBill.constData(), int(firstBill.size())) <= 0;
}

// The names a bill row shows.
const QString kNames = QStringLiteral(
    "COALESCE((SELECT MIN(Q.LongName) FROM AAAAABQ Q WHERE Q.BillType = %1.BillType), '') AS BillName, "
    "COALESCE((SELECT B.LongName FROM AAAAABY B WHERE B.SelfID = %1.ClientID), '') AS ClientName, "
    "COALESCE((SELECT A.LongName FROM AAAAADG A WHERE A.SelfID = %1.AuditingMan), '') AS AuditingManName, "
    "COALESCE((SELECT E.LongName FROM AAAAADG E WHERE E.SelfID = %1.PersonID), '') AS PersonName");

// The rows that settled a bill: its own paid-now amount, then every settlement of a posted,
// unreversed money bill, by date. Columns: the settling bill (M), the part (Part, unsigned), the
// settling bill's total (Whole).
QString settlingRowsSql()
{
    return QStringLiteral(
               "SELECT * FROM (SELECT 0 AS K, G.BillID AS GatheringBillID, G.BillType, G.Number, G.Date, G.ClientID, G.PersonID, "
               "G.AuditingMan, G.Summary, G.Memo, Y.Paid AS Part, Y.Paid AS Whole FROM (%1) Y JOIN AAAAABG G ON G.BillID = Y.BillID "
               "WHERE ABS(Y.Paid) > 0.000001 "
               "UNION ALL SELECT 1 AS K, M.BillID, M.BillType, M.Number, M.Date, M.ClientID, M.PersonID, M.AuditingMan, M.Summary, "
               "M.Memo, -Y.Eps * S.Effect AS Part, M.SumTo AS Whole FROM (%1) Y JOIN tv_settle S ON S.SettleBillID = Y.BillID "
               "JOIN AAAAABG M ON M.BillID = S.BillID WHERE M.Draft = 2 AND M.OldAbolish <> 'T') R ORDER BY R.K, R.Date, "
               "R.GatheringBillID")
        .arg(listBillsSql(QStringLiteral(" AND G.BillID = ?")));
}


// The figures the analysis sums of a partner's ledger lines, in the order of lineFigure's array.
QStringList lineFigureNames()
{
    return {QStringLiteral("RecSince"),   QStringLiteral("RecAfter"),    QStringLiteral("PaySince"),     QStringLiteral("PayAfter"),
            QStringLiteral("PreRecAfter"), QStringLiteral("PrePayAfter"), QStringLiteral("Sell"),        QStringLiteral("SaleSum"),
            QStringLiteral("OtherIncome"), QStringLiteral("SellReceive"), QStringLiteral("SellPref"),    QStringLiteral("ReceiveAdd"),
            QStringLiteral("SellPreReceive"), QStringLiteral("Buy"),     QStringLiteral("Expense"),     QStringLiteral("BuyPayout"),
            QStringLiteral("BuyPref"),     QStringLiteral("PayoutAdd"),   QStringLiteral("BuyPrePayable")};
}

bool typeIn(int type, std::initializer_list<int> types) { return std::find(types.begin(), types.end(), type) != types.end(); }

// One line's part of each figure, in ten-thousandths (the amounts' four decimals, summed exactly).
// `inPeriod` is false for a line dated after the period; the line is from its first day on.
struct LineKinds
{
    bool sale, sales, other, receipt, buy, expense, payment;
};
LineKinds kindsOf(int type)
{
    return {typeIn(type, {115, 116, 120, 121, 152, 166, 226, 227}), typeIn(type, {115, 121, 152, 166, 226}), typeIn(type, {175, 179, 183}),
            typeIn(type, {171, 180, 229}), typeIn(type, {112, 113, 119, 122, 156, 163, 224, 225}), typeIn(type, {150, 174, 182}),
            typeIn(type, {172, 228})};
}
// Every line asks for its type's kinds: those of the types below 256 are worked out once.
const LineKinds& kindsOfType(int type)
{
    static const std::array<LineKinds, 256> known = [] {
        std::array<LineKinds, 256> k{};
        for (int t = 0; t < 256; ++t)
            k[size_t(t)] = kindsOf(t);
        return k;
    }();
    static const LineKinds none = kindsOf(-1);
    return type >= 0 && type < 256 ? known[size_t(type)] : none;
}
void addLine(std::array<qint64, 19>& f, int type, const char* account, int orientation, qint64 v, bool inPeriod)
{
    const LineKinds& k = kindsOfType(type);
    const bool ar = std::strcmp(account, "0000100005") == 0, ap = std::strcmp(account, "0000200001") == 0;
    const bool preReceive = std::strcmp(account, "0000200007") == 0, prePay = std::strcmp(account, "0000100011") == 0;
    // A money row's (1010 paid now, 1011 discount) effect on the net receivable: the opposite of
    // its own line, read by its account's nature.
    const bool debitSide = std::strncmp(account, "00001", 5) == 0 || std::strncmp(account, "00004", 5) == 0
                           || std::strncmp(account, "00006", 5) == 0;
    const qint64 m = (orientation == 1010 || orientation == 1011) ? (debitSide ? -v : v) : 0;
    const bool p = inPeriod;
    if (ar) f[0] += v;
    if (ar && !p) f[1] += v;
    if (ap) f[2] += v;
    if (ap && !p) f[3] += v;
    if (preReceive && !p) f[4] += v;
    if (prePay && !p) f[5] += v;
    if (!p)
        return;
    if (k.sale) f[6] += ar ? v : -m;
    if (k.sales) f[7] += ar ? v : -m;
    if (k.other && ar) f[8] += v;
    if (k.sale && orientation == 1010) f[9] += -m;
    else if (k.receipt && ar) f[9] += -v;
    else if (k.receipt && orientation == 1011) f[9] += m;
    if ((k.sale || k.receipt) && orientation == 1011) f[10] += -m;
    if (ar && !(k.sale || k.other || k.receipt)) f[11] += v;
    if (preReceive) f[12] += v;
    if (k.buy) f[13] += ap ? v : m;
    if (k.expense && ap) f[14] += v;
    if (k.buy && orientation == 1010) f[15] += m;
    else if (k.payment && ap) f[15] += -v;
    else if (k.payment && orientation == 1011) f[15] += -m;
    if ((k.buy || k.payment) && orientation == 1011) f[16] += m;
    if (ap && !(k.buy || k.expense || k.payment)) f[17] += v;
    if (prePay) f[18] += v;
}

// What the analysis sums per partner: its line figures (lineFigureNames, in ten-thousandths), its
// four current balances, and the count of its sale bills of the period.
struct PartnerSums
{
    std::array<qint64, 19> lines{};
    std::array<double, 4> balances{};
    qint64 saleBills = 0;
};
using PartnerSumsById = QHash<QByteArray, PartnerSums>;

// The partner's entry by its id's bytes (looked up without copying them).
PartnerSums& sumsOf(PartnerSumsById& byId, const unsigned char* id, int bytes)
{
    const char* p = id ? reinterpret_cast<const char*>(id) : "";
    auto it = byId.find(QByteArray::fromRawData(p, bytes));
    if (it == byId.end())
        it = byId.insert(QByteArray(p, bytes), PartnerSums{});
    return *it;
}

// Steps a statement to its end, handing each row to `row`.
template<class F>
void eachRow(Db& db, const QString& sql, const QVariantList& binds, F&& row)
{
    Db::CachedStatement st = db.statement(sql, binds);
    int rc;
    while ((rc = st.step()) == SQLITE_ROW)
        row(st.get());
    if (rc != SQLITE_DONE)
        throw DbError(db.lastError().toStdString());
}

// Every partner's sums for the period [since, after): its lines from the first day on (a line
// dated from `after` on lies after the period), its balances, its sale bills. Each source is read
// once in the order it is stored and summed here, keyed by the partner's id as bytes: grouping
// the rows in SQL sorts them and asks the text collation at every comparison.
PartnerSumsById sumPartners(Db& db, const QString& company, const QString& since, const QString& after)
{
    PartnerSumsById byId;
    // A period that starts before the first posted bill reads every line: the table in storage
    // order is then read faster than through an index and a look-up of each line.
    const bool everyLine = fromFirstBill(db, since);
    QVariantList binds{after, since};
    // Read by the index, the lines of the four accounts and the money rows are the ones looked up;
    // read in storage order, every line is tested here, without the IN list's look-up per line.
    QString lines = QStringLiteral("SELECT ClientID, BillType, AccountID, Orientation, SumTo, CASE WHEN Date < ? THEN 1 ELSE 0 END FROM "
                                   "AAAAAAN%1 WHERE Date >= ? AND ClientID <> ''%2")
                        .arg(everyLine ? QStringLiteral(" NOT INDEXED") : QString(),
                             everyLine ? QString()
                                       : QStringLiteral(" AND (AccountID IN ('0000100005', '0000200001', '0000200007', '0000100011') OR "
                                                        "Orientation IN (1010, 1011))"));
    lines += companyScanCondition(QStringLiteral("CompanyID"), company, binds);
    eachRow(db, lines, binds, [&](sqlite3_stmt* st) {
        const char* account = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        if (!account)
            account = "";
        // Only these lines add to a figure (the accounts as addLine tells them, byte for byte).
        const bool money = sqlite3_column_type(st, 3) == SQLITE_INTEGER && (sqlite3_column_int(st, 3) == 1010 || sqlite3_column_int(st, 3) == 1011);
        if (!money && std::strcmp(account, "0000100005") != 0 && std::strcmp(account, "0000200001") != 0
            && std::strcmp(account, "0000200007") != 0 && std::strcmp(account, "0000100011") != 0)
            return;
        PartnerSums& s = sumsOf(byId, sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0));
        addLine(s.lines, sqlite3_column_int(st, 1), account, sqlite3_column_int(st, 3),
                qint64(std::llround(sqlite3_column_double(st, 4) * 10000.0)), sqlite3_column_int(st, 5) == 1);
    });
    binds.clear();
    QString balances = QStringLiteral("SELECT ClientID, ReceiveSumTo, PayableSumTo, PreReceiveSumTo, PrePayableSumTo FROM AAAAABW WHERE 1");
    balances += companyScanCondition(QStringLiteral("CompanyID"), company, binds);
    eachRow(db, balances, binds, [&](sqlite3_stmt* st) {
        PartnerSums& s = sumsOf(byId, sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0));
        for (int i = 0; i < 4; ++i)
            s.balances[size_t(i)] += sqlite3_column_double(st, i + 1);
    });
    binds = {since, after};
    QString bills = QStringLiteral("SELECT ClientID FROM AAAAABG WHERE Draft = 2 AND OldAbolish <> 'T' AND Abolish <> 'T' AND BillType IN "
                                   "(%1) AND Date >= ? AND Date < ?")
                        .arg(kSalesOnly);
    if (everyLine)
        bills.replace(QStringLiteral("FROM AAAAABG"), QStringLiteral("FROM AAAAABG NOT INDEXED"));
    bills += companyScanCondition(QStringLiteral("CompanyID"), company, binds);
    eachRow(db, bills, binds, [&](sqlite3_stmt* st) { ++sumsOf(byId, sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0)).saleBills; });
    return byId;
}

// The sums into temp.tv_partner_lines: C, the line figures by their names, the balances R, Pa,
// PR, PP and the sale bills N.
void keepPartnerSums(Db& db, const PartnerSumsById& byId)
{
    const QStringList names = lineFigureNames();
    QStringList columns;
    for (const QString& n : names)
        columns << n + QStringLiteral(" REAL");
    db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.tv_partner_lines; CREATE TEMP TABLE tv_partner_lines (C TEXT PRIMARY KEY, %1, "
                           "R REAL, Pa REAL, PR REAL, PP REAL, N INTEGER) WITHOUT ROWID;")
                .arg(columns.join(QStringLiteral(", "))));
    QStringList marks;
    for (int i = 0; i < 1 + names.size() + 5; ++i)
        marks << QStringLiteral("?");
    Db::CachedStatement insert = db.statement(QStringLiteral("INSERT INTO temp.tv_partner_lines VALUES (%1)").arg(marks.join(QLatin1Char(','))));
    sqlite3_stmt* st = insert.get();
    for (auto it = byId.cbegin(); it != byId.cend(); ++it) {
        const PartnerSums& s = it.value();
        sqlite3_bind_text(st, 1, it.key().constData(), int(it.key().size()), SQLITE_STATIC);
        int col = 2;
        for (qint64 v : s.lines)
            sqlite3_bind_double(st, col++, double(v) / 10000.0);
        for (double v : s.balances)
            sqlite3_bind_double(st, col++, v);
        sqlite3_bind_int64(st, col, s.saleBills);
        const int rc = insert.step();
        sqlite3_reset(st);
        if (rc != SQLITE_DONE)
            throw DbError(db.lastError().toStdString());
    }
}

} // namespace

bool partnerAnalysis(Db& db, const QString& company, const QString& from, const QString& to, QByteArray* packet, int* rows)
{
    const QDate first = dayOf(from), last = dayOf(to);
    if (!first.isValid() || !last.isValid())
        return false;
    installRounding(db);
    // Every source read from one snapshot (and the sums kept in one write of the temp table).
    const ReadTransaction reading(db);
    const QString since = first.toString(Qt::ISODate), after = last.addDays(1).toString(Qt::ISODate);
    // Every source summed per partner once (its lines from the first day on give the period's
    // business and, taken from the current balance, the balances at its start and at its end);
    // then one row per leaf partner with its sums beside it.
    keepPartnerSums(db, sumPartners(db, company, since, after));
    QStringList figures;
    for (const QString& f : lineFigureNames())
        figures << QStringLiteral("COALESCE(L.%1, 0) AS %1").arg(f);
    QVariantList binds;
    const bool all = meansEveryone(company);
    // The limits are a company's own (what the setup dialog stores); for every company the sums'.
    QString partners = QStringLiteral("SELECT T.SelfID AS C, T.CodeName AS CodeName, T.LongName AS LongName, T.ShortName AS ShortName, "
                                      "T.BankACount AS BankAcount, T.Telephone AS Telephone, T.Linkman AS Linkman, T.Address AS Address, "
                                      "T.Memo AS Memo, %1, COALESCE(L.R, 0) AS R, COALESCE(L.Pa, 0) AS Pa, COALESCE(L.PR, 0) AS PR, "
                                      "COALESCE(L.PP, 0) AS PP, COALESCE(L.N, 0) AS N, %2 FROM AAAAABY T")
                           .arg(all ? QStringLiteral("T.ReceiveLimit AS RL, T.PayableLimit AS PL")
                                    : QStringLiteral("COALESCE(K.ReceiveLimit, 0) AS RL, COALESCE(K.PayableLimit, 0) AS PL"),
                                figures.join(QStringLiteral(", ")));
    if (!all) {
        partners += QStringLiteral(" LEFT JOIN AAAAABW K ON K.ClientID = T.SelfID AND K.CompanyID = ?");
        binds << company.trimmed();
    }
    // Matched by the id's bytes, as the sums were kept.
    partners += QStringLiteral(" LEFT JOIN temp.tv_partner_lines L ON L.C = T.SelfID WHERE T.NodeSum = 0 AND T.Deleted = 0 AND "
                               "T.SelfID <> '00000'");
    const QString sql = QStringLiteral(
        "SELECT C AS SelfID, CodeName, LongName, ShortName, BankAcount, Telephone, Linkman, Address, Memo, "
        "tv_round(R - RecSince, 2) AS InitReceiveSumToD, tv_round(Pa - PaySince, 2) AS InitPayableSumToD, "
        "tv_round(Sell, 2) AS SellSumTo, tv_round(OtherIncome, 2) AS OtherIncomeSumTo, tv_round(SellReceive, 2) AS SellReceiveSumTo, "
        "tv_round(SellPref, 2) AS SellPreferentialSumTo, tv_round(ReceiveAdd, 2) AS ReceiveAddSumTo, "
        "tv_round(SellPreReceive, 2) AS SellPreReceiveSumTo, tv_round(Buy, 2) AS BuySumTo, tv_round(Expense, 2) AS ExpenseSumTo, "
        "tv_round(BuyPayout, 2) AS BuyPayoutSumTo, tv_round(BuyPref, 2) AS BuyPreferentialSumTo, tv_round(PayoutAdd, 2) AS PayoutAddSumTo, "
        "tv_round(BuyPrePayable, 2) AS BuyPrePayableSumTo, tv_round(R - RecAfter, 2) AS ReceiveSumTo, "
        "tv_round(Pa - PayAfter, 2) AS PayableSumTo, tv_round(PR - PreRecAfter, 2) AS PreReceiveSumTo, "
        "tv_round(PP - PrePayAfter, 2) AS PrePayableSumTo, tv_round(RL, 2) AS ReceiveLimit, tv_round(PL, 2) AS PayableLimit, "
        "N AS Sell, tv_round(SaleSum, 2) AS SumTo FROM (%1) ORDER BY SelfID COLLATE BINARY")
                            .arg(partners);
    *packet = db.packet(sql, binds, rows);
    return true;
}

int savePartnerLimits(Db& db, const QString& company, const QString& client, double receiveLimit, double payableLimit)
{
    const QString co = company.trimmed(), id = client.trimmed();
    constexpr double kMax = 99999999.9999;
    auto within = [](double v) { return v >= 0 && v <= kMax; };
    if (meansEveryone(co) || !isRecordId(co) || !isRecordId(id) || id == kRoot || !within(receiveLimit) || !within(payableLimit))
        return figurecode::kBad;
    if (!db.scalar(QStringLiteral("SELECT 1 FROM AAAAABY WHERE SelfID = ? AND NodeSum = 0 AND Deleted = 0"), {id}).isValid())
        return figurecode::kBad;
    db.run(QStringLiteral("INSERT INTO AAAAABW (ClientID, CompanyID, ReceiveLimit, PayableLimit) VALUES (?, ?, ?, ?) "
                          "ON CONFLICT (ClientID, CompanyID) DO UPDATE SET ReceiveLimit = excluded.ReceiveLimit, "
                          "PayableLimit = excluded.PayableLimit"),
           {id, co, receiveLimit, payableLimit});
    return 0;
}

namespace {

// How many partners have balance rows in scope (the condition over alias W), and how many of them
// more than one: in the key's order a partner's rows stand side by side, so one pass over the key
// alone compares each id with the one before, as the key's collation does.
struct BalanceRowCounts
{
    int partners = 0, several = 0;
};
BalanceRowCounts balanceRowCounts(Db& db, const QString& scope, const QVariantList& binds)
{
    Db::CachedStatement st = db.statement(QStringLiteral("SELECT W.ClientID FROM AAAAABW W WHERE 1%1 ORDER BY W.ClientID").arg(scope), binds);
    BalanceRowCounts c;
    std::string before;
    int run = 0;
    while (st.step() == SQLITE_ROW) {
        const char* id = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
        const int n = sqlite3_column_bytes(st.get(), 0);
        if (run > 0 && tsql::compareText(before.data(), int(before.size()), id, n) == 0) {
            if (++run == 2)
                ++c.several;
            continue;
        }
        ++c.partners;
        run = 1;
        before.assign(id, size_t(n));
    }
    return c;
}

} // namespace

std::unique_ptr<RowStream> clientBalances(Db& db, const QString& company, int* rows)
{
    QueryTreeSpec spec;
    spec.table = QStringLiteral("AAAAABY");
    spec.rows = TreeRows::Subtree;
    spec.figureColumns = {QStringLiteral("ReceiveSumTo"),     QStringLiteral("PayableSumTo"),     QStringLiteral("PreReceiveSumTo"),
                          QStringLiteral("PrePayableSumTo"),  QStringLiteral("InitReceiveSumTo"), QStringLiteral("InitPayableSumTo"),
                          QStringLiteral("InitPreReceiveSumTo"), QStringLiteral("InitPrePayableSumTo")};
    // A partner's figures are the sums of its balance rows of the companies in scope. Most partners
    // have one such row, and a sum of one row is that row: the leaves read their rows by key as
    // they are joined to their records, with nothing grouped. Partners with several rows (several
    // companies) are summed first, by the same SUM in the same key order as ever, and their first
    // row carries the sums; when they are many, one grouped pass over every row costs less.
    QVariantList scopeBinds;
    const QString scope = companyScanCondition(QStringLiteral("W.CompanyID"), company, scopeBinds);
    const BalanceRowCounts counts = balanceRowCounts(db, scope, scopeBinds);
    QStringList values, sums;
    for (const QString& f : spec.figureColumns)
        sums << QStringLiteral("SUM(W.%1)").arg(f);
    QString leaves;
    if (counts.several * 4 > counts.partners) {
        for (int i = 0; i < spec.figureColumns.size(); ++i)
            values << QStringLiteral("%1 AS %2").arg(sums.at(i), spec.figureColumns.at(i));
        leaves = QStringLiteral("SELECT W.ClientID AS SelfID, %1 FROM AAAAABW W WHERE 1%2 GROUP BY W.ClientID").arg(values.join(QStringLiteral(", ")), scope);
    } else if (counts.several > 0) {
        QStringList defs;
        for (const QString& f : spec.figureColumns) {
            defs << QStringLiteral("%1 REAL").arg(f);
            values << QStringLiteral("COALESCE(S.%1, W.%1) AS %1").arg(f);
        }
        db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.pf_balances; CREATE TEMP TABLE pf_balances (SelfID TEXT PRIMARY KEY COLLATE TSQL, "
                               "FirstRow INTEGER, %1) WITHOUT ROWID;")
                    .arg(defs.join(QStringLiteral(", "))));
        const QString several = QStringLiteral("SELECT W.ClientID FROM AAAAABW W WHERE 1%1 GROUP BY W.ClientID HAVING COUNT(*) > 1").arg(scope);
        db.run(QStringLiteral("INSERT INTO temp.pf_balances SELECT W.ClientID, MIN(W.rowid), %1 FROM AAAAABW W WHERE W.ClientID IN (%2)%3 "
                              "GROUP BY W.ClientID")
                   .arg(sums.join(QStringLiteral(", ")), several, scope),
               scopeBinds + scopeBinds);
        leaves = QStringLiteral("SELECT W.ClientID AS SelfID, %1 FROM AAAAABW W LEFT JOIN temp.pf_balances S ON S.SelfID = W.ClientID "
                                "WHERE (S.SelfID IS NULL OR S.FirstRow = W.rowid)%2")
                     .arg(values.join(QStringLiteral(", ")), scope);
    } else {
        for (const QString& f : spec.figureColumns)
            values << QStringLiteral("W.%1 AS %1").arg(f);
        leaves = QStringLiteral("SELECT W.ClientID AS SelfID, %1 FROM AAAAABW W WHERE 1%2").arg(values.join(QStringLiteral(", ")), scope);
        // One row per partner, found by its key: read as the tree's rows are.
        spec.leafFiguresByKey = true;
    }
    spec.leafFigures = SqlText{leaves, scopeBinds};
    for (int i = 0; i < spec.figureColumns.size(); ++i)
        spec.figureDecimals << 2;
    spec.columns = QStringLiteral("T.Telephone AS Telephone, T.MovePhone AS MovePhone, T.Address AS Address, T.BankACount AS BankACount, "
                                  "T.AreaID AS AreaID");
    return streamQueryTree(db, spec, rows);
}

bool isSettlementListType(int billType)
{
    switch (billType) {
    case 112: case 113: case 115: case 116: case 121: case 122: case 152:
    case 156: case 163: case 166: case 224: case 225: case 226: case 227: return true;
    default: return false;
    }
}

int settlementSideOf(int billType)
{
    if (!isSettlementListType(billType))
        return 0;
    switch (billType) {
    case 115: case 116: case 121: case 152: case 166: case 226: case 227: return 1;
    default: return -1;
    }
}

int settlementShowSignOf(int billType)
{
    return billType == 113 || billType == 116 || billType == 225 || billType == 227 ? -1 : 1;
}

QByteArray settlementBills(Db& db, const SettlementFilter& f, int* rows)
{
    QVariantList binds;
    const QString sql = settlementBillsSql(db, f, binds);
    return db.packet(sql, binds, rows);
}

QString settlementBillsSql(Db& db, const SettlementFilter& f, QVariantList& binds)
{
    installRounding(db);
    QString where = companyScanCondition(QStringLiteral("G.CompanyID"), f.company, binds);
    where += underCondition(QStringLiteral("G.ClientID"), f.client, binds);
    where += underCondition(QStringLiteral("G.PersonID"), f.staff, binds);
    QString since;
    if (const QDate d = dayOf(f.from); d.isValid()) {
        since = d.toString(Qt::ISODate);
        where += QStringLiteral(" AND G.Date >= ?");
        binds << since;
    }
    if (const QDate d = dayOf(f.to); d.isValid()) {
        where += QStringLiteral(" AND G.Date < ?");
        binds << d.addDays(1).toString(Qt::ISODate);
    }
    if (!f.types.isEmpty()) {
        QStringList t;
        for (int v : f.types)
            t << QString::number(v);
        where += QStringLiteral(" AND G.BillType IN (%1)").arg(t.join(QLatin1Char(',')));
    }
    const QString sql =
        QStringLiteral("SELECT Y.BillID, Y.BillType, %1, Y.Number, Y.Date, Y.Summary, Y.Memo, tv_round(Y.Sigma * Y.Total, 2) AS VchSumTo, "
                       "tv_round(Y.Discount, 2) AS IgnoreSumTo, tv_round(Y.Sigma * (Y.Paid + Y.SettledAmt) + Y.Discount, 2) "
                       "AS GatheringSumTo, tv_round(Y.Sigma * (Y.Total - Y.Paid - Y.SettledAmt - Y.Discount), 2) AS BalanceSumTo, "
                       "0.0 AS ConveySumTo, CASE WHEN ABS(tv_round(Y.Open, 2)) < 0.005 THEN 1 ELSE 0 END AS IsFinished, "
                       "Y.Subs + CASE WHEN ABS(Y.Paid) > 0.000001 THEN 1 ELSE 0 END AS SubCount FROM (%2) Y ORDER BY Y.Date, Y.BillID")
            .arg(kNames.arg(QStringLiteral("Y")), listBillsSql(where, fromFirstBill(db, since)));
    return sql;
}

QByteArray billReceipts(Db& db, qint64 billId, int* rows)
{
    installRounding(db);
    const QString sql = QStringLiteral("SELECT R.GatheringBillID, R.BillType, %1, R.Number, R.Date, R.Summary, R.Memo, "
                                       "tv_round(R.Part, 2) AS GatheringSumTo, tv_round(R.Whole, 2) AS SumTo FROM (%2) R")
                            .arg(kNames.arg(QStringLiteral("R")), settlingRowsSql());
    return db.packet(sql, {billId, billId}, rows);
}

int billCollections(Db& db, qint64 billId, QByteArray* packet, int* rows)
{
    installRounding(db);
    const auto bill = db.rows(QStringLiteral("SELECT Y.Date, Y.Number, Y.Summary, Y.Total, COALESCE(B.LongName, '') FROM (%1) Y "
                                             "LEFT JOIN AAAAABY B ON B.SelfID = Y.ClientID")
                                  .arg(listBillsSql(QStringLiteral(" AND G.BillID = ?"))),
                              {billId});
    if (bill.isEmpty()) {
        *packet = db.packet(QStringLiteral("SELECT '' AS bLongName WHERE 0"));
        if (rows)
            *rows = 0;
        return figurecode::kBad;
    }
    const QVariantList& b = bill[0];
    const QString sql = QStringLiteral("SELECT ? AS bLongName, ? AS VchDate, ? AS VchNumber, ? AS Summary, tv_round(?, 2) AS VchSumTo, "
                                       "R.Number AS GatheringNumber, R.Date AS GatheringDate, tv_round(R.Whole, 2) AS GatheringSumTo, "
                                       "tv_round(R.Part, 2) AS CurrSumTo, R.BillType AS GatheringType, ? AS BillID, "
                                       "R.GatheringBillID AS GatheringBillID FROM (%1) R")
                            .arg(settlingRowsSql());
    *packet = db.packet(sql, {b.value(4), b.value(0), b.value(1), b.value(2), b.value(3), billId, billId, billId}, rows);
    return 0;
}

int ageingSettings(Db& db, const QString& company, const QString& title, qint64 days, const QString& key, QByteArray* packet)
{
    const QString co = companyOfWrite(db, company);
    const QString k = key.trimmed().toUpper();
    if (k == QLatin1String("S")) {
        int n = 0;
        *packet = db.packet(QStringLiteral("SELECT Title, Days AS Day FROM tv_ageing WHERE CompanyID = ? ORDER BY OrderNo"), {co}, &n);
        return n;
    }
    if (k == QLatin1String("D")) {
        db.run(QStringLiteral("DELETE FROM tv_ageing WHERE CompanyID = ?"), {co});
        return 1;
    }
    if (k != QLatin1String("A") || days < 1 || days > 2147483647LL || title.size() > kMaxAgeingTitle)
        return figurecode::kBad;
    const auto r = db.rows(QStringLiteral("SELECT COUNT(*), COALESCE(MAX(OrderNo), 0) FROM tv_ageing WHERE CompanyID = ?"), {co});
    if (r[0].value(0).toInt() >= kMaxAgeingBrackets)
        return figurecode::kBad;
    db.run(QStringLiteral("INSERT INTO tv_ageing (CompanyID, OrderNo, Title, Days) VALUES (?, ?, ?, ?)"),
           {co, r[0].value(1).toInt() + 1, title, days});
    return 0;
}

int ageingAmounts(Db& db, const QString& company, const QString& start, const QString& end, const QString& indexIds, bool receivable,
                  QByteArray* packet)
{
    static const QRegularExpression digits(QStringLiteral("^\\s*\\d+(\\s*,\\s*\\d+)*\\s*,?\\s*$"));
    const bool opening = start.trimmed().isEmpty() && end.trimmed().isEmpty();
    const QDate from = dayOf(start), to = dayOf(end);
    if (!digits.match(indexIds).hasMatch() || (!opening && (!from.isValid() || !to.isValid())))
        return figurecode::kBad;
    installRounding(db);
    // The listed partners in list order (one may stand twice).
    QStringList picks;
    for (const QString& part : indexIds.split(QLatin1Char(','), Qt::SkipEmptyParts))
        picks << QString::number(part.trimmed().toLongLong());
    QVariantList binds{QString(QLatin1Char('[') + picks.join(QLatin1Char(',')) + QLatin1Char(']'))};
    const int side = receivable ? 1 : -1;
    // Each partner's amount, grouped once over the bills (or the opening rows) of every partner.
    QString grouped;
    if (opening) {
        // The side's opening balance less what the side's money bills settled of it.
        QString w = QStringLiteral("SELECT ClientID AS C, %1 AS V FROM AAAAABW WHERE 1")
                        .arg(receivable ? QStringLiteral("InitReceiveSumTo") : QStringLiteral("InitPayableSumTo"));
        w += companyCondition(QStringLiteral("CompanyID"), company, binds);
        QString s = QStringLiteral("SELECT S.ClientID AS C, %1 * S.Effect AS V FROM tv_settle S JOIN AAAAABG M ON M.BillID = S.BillID "
                                   "WHERE S.SettleBillID = -100 AND M.Draft = 2 AND M.OldAbolish <> 'T' AND M.BillType IN (%2)")
                        .arg(side)
                        .arg(receivable ? QStringLiteral("171,180,229") : QStringLiteral("172,228"));
        s += companyCondition(QStringLiteral("M.CompanyID"), company, binds);
        grouped = QStringLiteral("SELECT C, SUM(V) AS V FROM (%1 UNION ALL %2) GROUP BY C").arg(w, s);
    } else {
        // Every posted bill's open rest on the side's account, dated after the start day up to
        // the end day (no day counted in two brackets): its own lines on the account, for the
        // partner each line names (goods bills, money on account, vouchers, adjustments alike),
        // plus what money bills settled of it, less what it settled as a money bill. A
        // settlement moves an amount from the money bill to the item it settles, so with the
        // opening column the brackets add up to the partner's balance on the side's account.
        // A bill ages from its own date.
        const QString account = receivable ? QStringLiteral("0000100005") : QStringLiteral("0000200001");
        const QString moneyTypes = receivable ? QStringLiteral("171,180,229") : QStringLiteral("172,228");
        const QString lo = from.addDays(1).toString(Qt::ISODate), hi = to.addDays(1).toString(Qt::ISODate);
        // Lines are signed by the account's nature; a settlement's Effect by the net receivable.
        QString lines = QStringLiteral("SELECT N.ClientID AS C, N.SumTo AS V FROM AAAAAAN N JOIN AAAAABG G ON G.BillID = N.BillID "
                                       "WHERE N.AccountID = ? AND G.Draft = 2 AND G.OldAbolish <> 'T' AND G.Date >= ? AND G.Date < ?");
        binds << account << lo << hi;
        lines += companyCondition(QStringLiteral("N.CompanyID"), company, binds);
        QString settled = QStringLiteral("SELECT S.ClientID AS C, %1 * S.Effect AS V FROM tv_settle S JOIN AAAAABG M ON M.BillID = S.BillID "
                                         "JOIN AAAAABG G ON G.BillID = S.SettleBillID WHERE M.Draft = 2 AND M.OldAbolish <> 'T' AND "
                                         "M.BillType IN (%2) AND G.Date >= ? AND G.Date < ?")
                              .arg(side)
                              .arg(moneyTypes);
        binds << lo << hi;
        settled += companyCondition(QStringLiteral("G.CompanyID"), company, binds);
        QString settling = QStringLiteral("SELECT S.ClientID AS C, %1 * S.Effect AS V FROM tv_settle S JOIN AAAAABG M ON M.BillID = S.BillID "
                                          "WHERE M.Draft = 2 AND M.OldAbolish <> 'T' AND M.BillType IN (%2) AND M.Date >= ? AND M.Date < ?")
                               .arg(-side)
                               .arg(moneyTypes);
        binds << lo << hi;
        settling += companyCondition(QStringLiteral("M.CompanyID"), company, binds);
        grouped = QStringLiteral("SELECT C, SUM(V) AS V FROM (%1 UNION ALL %2 UNION ALL %3) GROUP BY C").arg(lines, settled, settling);
    }
    const QString sql = QStringLiteral("SELECT T.CodeName, T.LongName, tv_round(COALESCE(A.V, 0), 2) AS SumTo FROM (SELECT key AS Pos, value AS "
                                       "IndexID FROM json_each(?)) I JOIN AAAAABY T ON T.IndexID = I.IndexID LEFT JOIN (%1) A ON "
                                       "A.C = T.SelfID ORDER BY I.Pos")
                            .arg(grouped);
    *packet = db.packet(sql, binds);
    return 0;
}

} // namespace tarvo::engine
