/*
 * Finds the promotion that applies to a sale, and maintains the plans and lines behind it. A query
 * binds kind, store, client, day and time to one shared condition and takes the single best row of
 * tv_promotion, while saving, deleting and listing work on AAAAAFM for plans and AAAAAFL for their
 * lines. A plan has to be saved before its lines, because a line is checked against the kind
 * stored with its plan. No transaction is opened here, so a plan and its lines change as one only
 * inside the caller's.
 */
#include "Promotions.h"
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <sqlite3.h>

namespace tarvo::engine {
namespace {

// Slack for quantities and amounts held as doubles: a quantity that arrives as 2.9999999 still
// fills a buy quantity of 3.
constexpr double kEps = 1e-6;
constexpr int kLevel = 5; // a ware id is a tree code of five characters per level

// The ware's id and the ids of the classes above it: the lines that can cover it.
QVariantList wareAndClasses(const QString& ware)
{
    QVariantList out;
    // Cuts one level off the end per round, so an id of 15 characters gives its prefixes of 15, 10
    // and 5. An empty id gives an empty list.
    for (qsizetype n = ware.size(); n > 0; n -= kLevel)
        out << ware.left(n);
    return out;
}

// What a line must match besides its ware: kind, store, client, the day and the time of day.
const QString kMatch = QStringLiteral("Kind = ? AND (StoreIDs = '' OR instr(',' || StoreIDs || ',', ',' || ? || ',') > 0) "
                                      "AND (ClientID = '' OR ClientID = ?) "
                                      "AND (BeginDate = '' OR BeginDate <= ?) AND (EndDate = '' OR EndDate >= ?) "
                                      "AND (BeginTime = '' OR BeginTime <= ?) AND (EndTime = '' OR EndTime >= ?)");

} // namespace

// The values must be bound in the order of the text: the seven of the shared condition, then `ids`
// prefixes, then the full ware id once more. That last one lets a line not marked as a class count
// for exactly its own ware, never for wares below it.
QString promotionWareSql(qsizetype ids)
{
    QStringList q;
    for (qsizetype i = 0; i < ids; ++i)
        q << QStringLiteral("?");
    // The highest PlanID wins first, and only within that plan the longest, that is nearest, ware
    // id. A class line of a newer plan therefore beats the ware's own line in an older one.
    return QStringLiteral("SELECT SalePrice, RetailPrice, Discount, BuyQuantity, GiftQuantity, Line FROM tv_promotion "
                          "WHERE %1 AND WareID IN (%2) AND (IsClass = 1 OR WareID = ?) "
                          "ORDER BY PlanID DESC, length(WareID) DESC, PromotionID DESC LIMIT 1")
        .arg(kMatch, q.join(QStringLiteral(", ")));
}

namespace {

// The statement of a ware id of `ids` levels, made once for the usual depths: a bill row asks
// for every ware it enters.
const QString& wareStatement(qsizetype ids)
{
    // The index is the number of levels, 0 to 8. The list is built once on first use and only read
    // afterwards, so threads can share it.
    static const QStringList made = [] {
        QStringList l;
        for (qsizetype n = 0; n <= 8; ++n)
            l << promotionWareSql(n);
        return l;
    }();
    if (ids < made.size())
        return made[ids];
    // The reference returned must outlive the call, so the text is kept per thread. It holds until
    // the same thread asks for another deep id.
    thread_local QString deeper;
    deeper = promotionWareSql(ids);
    return deeper;
}

// Empty means no limit on that side. The fixed, zero-padded form matters because dates and times
// are compared as text, both in SQL and when a plan is saved.
bool isDate(const QString& s) { return s.isEmpty() || QDate::fromString(s, QStringLiteral("yyyy-MM-dd")).isValid(); }
bool isTime(const QString& s) { return s.isEmpty() || QTime::fromString(s, QStringLiteral("hh:mm")).isValid(); }

// Trims the ids and drops blanks and repeats: " 1,2,,1" becomes "1,2". The match looks for the id
// between commas, so spaces would hide a store, while store 1 is not found in 12.
QString storeList(const QString& s)
{
    QStringList out;
    for (const QString& p : s.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!p.trimmed().isEmpty() && !out.contains(p.trimmed()))
            out << p.trimmed();
    return out.join(QLatin1Char(','));
}

// Lets a check report its text and return the code in one statement; a caller that wants no text
// passes null.
int refuse(QString* message, const QString& text)
{
    if (message)
        *message = text;
    return promotion::kRefused;
}

} // namespace

// Returns the answer with its default code when the kind is not P, G or S, the quantity is not
// finite, or nothing matches. For kind S the quantity is the amount spent and the ware is ignored.
PromotionAnswer queryPromotion(Db& db, const QString& kind, const QString& store, const QString& ware, const QString& client,
                               double quantity, const QDateTime& now)
{
    PromotionAnswer out;
    const QString k = kind.trimmed().toUpper();
    const QString day = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString time = now.time().toString(QStringLiteral("hh:mm"));
    if (!std::isfinite(quantity) || (k != QLatin1String("P") && k != QLatin1String("G") && k != QLatin1String("S")))
        return out;
    // Day and time appear twice, once for the begin and once for the end. Both ends are inclusive,
    // and as seconds are dropped, an end time of 18:00 still matches at 18:00:59.
    const QVariantList binds{k, store.trimmed(), client.trimmed(), day, day, time, time};
    if (k == QLatin1String("S")) {
        QVariantList b = binds;
        b << quantity;
        // Within the newest matching plan the highest threshold reached wins: with lines at 100
        // and 200, spending 250 takes the line at 200.
        static const QString spend = QStringLiteral("SELECT BackSumTo, SpendSumTo, Line FROM tv_promotion WHERE %1 AND SpendSumTo > 0 "
                                                    "AND SpendSumTo <= ? ORDER BY PlanID DESC, SpendSumTo DESC LIMIT 1")
                                         .arg(kMatch);
        const auto r = db.rows(spend, b);
        if (r.isEmpty())
            return out;
        out.code = 0;
        out.v1 = r[0].value(0).toDouble();
        out.v2 = r[0].value(1).toDouble();
        out.line = r[0].value(2).toString();
        return out;
    }
    const QString w = ware.trimmed();
    if (w.isEmpty())
        return out;
    const QVariantList ids = wareAndClasses(w);
    QVariantList b = binds;
    b << ids << w;
    const auto r = db.rows(wareStatement(ids.size()), b);
    if (r.isEmpty())
        return out;
    // Set before the quantity is looked at, so a buy-and-gift line is named even when too little
    // was bought to earn the gift.
    out.line = r[0].value(5).toString();
    if (k == QLatin1String("P")) {
        out.code = 0;
        out.v1 = r[0].value(0).toDouble();
        out.v2 = r[0].value(1).toDouble();
        out.v3 = r[0].value(2).toDouble();
        return out;
    }
    const double buy = r[0].value(3).toDouble();
    // Also keeps a zero buy quantity out of the division below.
    if (buy <= kEps || quantity + kEps < buy)
        return out;
    out.code = 0;
    // Only full multiples earn the gift: with buy 3 and gift 1, a quantity of 7 gives floor(7 / 3)
    // * 1 = 2.
    out.v1 = std::floor((quantity + kEps) / buy) * r[0].value(4).toDouble();
    return out;
}

qint64 savePromotionPlan(Db& db, const QString& operatorId, const PromotionPlanData& p, const QDateTime& now, QString* message)
{
    const QString kind = p.kind.trimmed().toUpper();
    const QString name = p.name.trimmed();
    const QString bd = p.beginDate.trimmed(), ed = p.endDate.trimmed(), bt = p.beginTime.trimmed(), et = p.endTime.trimmed();
    if (name.isEmpty())
        return refuse(message, QStringLiteral("请输入促销方案名称！"));
    // The size test is needed because contains() alone would also accept an empty kind or "PD".
    if (kind.size() != 1 || !QStringLiteral("PDGS").contains(kind))
        return refuse(message, QStringLiteral("促销方式不正确！"));
    if (!isDate(bd) || !isDate(ed))
        return refuse(message, QStringLiteral("日期格式不正确！"));
    if (!isTime(bt) || !isTime(et))
        return refuse(message, QStringLiteral("时间格式不正确！"));
    if (!bd.isEmpty() && !ed.isEmpty() && ed < bd)
        return refuse(message, QStringLiteral("结束日期不能早于开始日期！"));
    // A time window cannot run past midnight: 22:00 to 02:00 is refused here.
    if (!bt.isEmpty() && !et.isEmpty() && et < bt)
        return refuse(message, QStringLiteral("结束时间不能早于开始时间！"));
    const QVariantList values{name, kind, storeList(p.storeIds), p.clientId.trimmed(), bd, ed, bt, et, p.stop ? 1 : 0,
                              p.isTemplate ? 1 : 0, p.memo, operatorId, now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))};
    if (p.planId > 0) {
        QVariantList b = values;
        b << p.planId;
        // SQLite counts the rows matched, not the values altered, so saving a plan without changes
        // still gives 1 and is not taken for a missing plan.
        if (db.run(QStringLiteral("UPDATE AAAAAFM SET PlanName = ?, Kind = ?, StoreIDs = ?, ClientID = ?, BeginDate = ?, EndDate = ?, "
                                  "BeginTime = ?, EndTime = ?, IsStop = ?, IsTemplate = ?, Memo = ?, OperatorID = ?, SaveTime = ? "
                                  "WHERE PlanID = ?"),
                   b)
            != 1)
            return promotion::kNoPlan;
        // An update replaces the whole plan: its old lines go, and the caller has to add the full
        // set again through savePromotionLine.
        db.run(QStringLiteral("DELETE FROM AAAAAFL WHERE PlanID = ?"), {p.planId});
        return p.planId;
    }
    db.run(QStringLiteral("INSERT INTO AAAAAFM (PlanName, Kind, StoreIDs, ClientID, BeginDate, EndDate, BeginTime, EndTime, IsStop, "
                          "IsTemplate, Memo, OperatorID, SaveTime) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           values);
    // Must directly follow the insert, since another insert on this connection would replace the
    // id.
    return sqlite3_last_insert_rowid(db.handle());
}

int savePromotionLine(Db& db, qint64 planId, int lineNo, const PromotionLineData& l, QString* message)
{
    // The stored kind decides which fields the line needs, so the caller cannot check it against a
    // different one.
    const QVariant kindV = db.scalar(QStringLiteral("SELECT Kind FROM AAAAAFM WHERE PlanID = ?"), {planId});
    if (!kindV.isValid())
        return promotion::kNoPlan;
    const QString kind = kindV.toString();
    const QString ware = l.wareId.trimmed();
    // NaN is not below zero, so it needs the separate finiteness test.
    for (double v : {l.salePrice, l.retailPrice, l.discount, l.buy, l.gift, l.spend, l.back})
        if (!std::isfinite(v) || v < 0)
            return refuse(message, QStringLiteral("第%1行：价格、折扣、数量和金额不能为负数！").arg(lineNo));
    // The discount is a fraction here, 0.9 for ninety percent of the price, so 90 is refused.
    if (l.discount > 1 + kEps)
        return refuse(message, QStringLiteral("第%1行：折扣不能大于1！").arg(lineNo));
    if (kind != QLatin1String("S")) {
        if (ware.isEmpty())
            return refuse(message, QStringLiteral("第%1行：请选择商品！").arg(lineNo));
        if (!db.scalar(QStringLiteral("SELECT 1 FROM AAAAAFT WHERE SelfID = ?"), {ware}).isValid())
            return refuse(message, QStringLiteral("第%1行：商品不存在！").arg(lineNo));
    }
    // One of the two prices is enough; the other may stay 0.
    if (kind == QLatin1String("P") && l.salePrice <= kEps && l.retailPrice <= kEps)
        return refuse(message, QStringLiteral("第%1行：请输入促销价格！").arg(lineNo));
    if (kind == QLatin1String("D") && l.discount <= kEps)
        return refuse(message, QStringLiteral("第%1行：折扣须大于0！").arg(lineNo));
    if (kind == QLatin1String("G") && l.buy <= kEps)
        return refuse(message, QStringLiteral("第%1行：买赠方案须输入购买数量！").arg(lineNo));
    if (kind == QLatin1String("G") && l.gift <= kEps)
        return refuse(message, QStringLiteral("第%1行：买赠方案须输入赠送数量！").arg(lineNo));
    if (kind == QLatin1String("S") && (l.spend <= kEps || l.back <= kEps))
        return refuse(message, QStringLiteral("第%1行：请输入消费金额和返还金额！").arg(lineNo));
    if (kind == QLatin1String("S") && l.back > l.spend + kEps)
        return refuse(message, QStringLiteral("第%1行：返还金额不能大于消费金额！").arg(lineNo));
    // A spending line applies to the whole amount, so it is stored without a ware or class flag
    // whatever the caller sent.
    db.run(QStringLiteral("INSERT INTO AAAAAFL (PlanID, LineNo, WareID, IsClass, SalePrice, RetailPrice, Discount, BuyQuantity, "
                          "GiftQuantity, SpendSumTo, BackSumTo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {planId, lineNo, kind == QLatin1String("S") ? QString() : ware, l.isClass && kind != QLatin1String("S") ? 1 : 0,
            l.salePrice, l.retailPrice, l.discount, l.buy, l.gift, l.spend, l.back});
    return promotion::kOk;
}

int deletePromotionPlan(Db& db, qint64 planId)
{
    // The lines go first, and the result depends on the plan row alone, so a plan without lines
    // still deletes as kOk.
    db.run(QStringLiteral("DELETE FROM AAAAAFL WHERE PlanID = ?"), {planId});
    return db.run(QStringLiteral("DELETE FROM AAAAAFM WHERE PlanID = ?"), {planId}) == 1 ? promotion::kOk : promotion::kNoPlan;
}

int setPromotionPlanStop(Db& db, qint64 planId, bool stop)
{
    return db.run(QStringLiteral("UPDATE AAAAAFM SET IsStop = ? WHERE PlanID = ?"), {stop ? 1 : 0, planId}) == 1 ? promotion::kOk
                                                                                                           : promotion::kNoPlan;
}

// Lists either the templates or the ordinary plans, never both, each with its number of lines.
QByteArray promotionPlans(Db& db, bool templates, int* rows)
{
    return db.packet(QStringLiteral("SELECT M.PlanID, M.PlanName, M.Kind, M.StoreIDs, M.ClientID, "
                                    "COALESCE((SELECT C.LongName FROM AAAAABY C WHERE C.SelfID = M.ClientID AND M.ClientID <> ''), '') "
                                    "AS ClientName, M.BeginDate, M.EndDate, M.BeginTime, M.EndTime, M.IsStop, M.IsTemplate, M.Memo, "
                                    "M.OperatorID, M.SaveTime, (SELECT COUNT(*) FROM AAAAAFL L WHERE L.PlanID = M.PlanID) AS LineCount "
                                    "FROM AAAAAFM M WHERE M.IsTemplate = ? ORDER BY M.PlanID"),
                     {templates ? 1 : 0}, rows);
}

// The left join keeps lines that have no ware, as those of kind S, with empty names. An unknown
// plan gives no rows rather than a code.
QByteArray promotionLines(Db& db, qint64 planId, int* rows)
{
    return db.packet(QStringLiteral("SELECT L.LineNo, L.WareID, L.IsClass, COALESCE(W.CodeName, '') AS CodeName, "
                                    "COALESCE(W.LongName, '') AS LongName, L.SalePrice, L.RetailPrice, L.Discount, L.BuyQuantity, "
                                    "L.GiftQuantity, L.SpendSumTo, L.BackSumTo FROM AAAAAFL L LEFT JOIN AAAAAFT W ON W.SelfID = L.WareID "
                                    "WHERE L.PlanID = ? ORDER BY L.LineNo, L.LineID"),
                     {planId}, rows);
}

} // namespace tarvo::engine
