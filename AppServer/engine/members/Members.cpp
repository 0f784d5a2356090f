/*
 * Keeps member cards and card types, and books what bills do to a card: stored value, points,
 * accumulated sum and free uses. Balance and points each have one method that changes them,
 * changeStoredValue and changePoints; both check first, then update the card and append a log row
 * with the new total. Posting a bill goes through bookCard, while reversal and its undoing read
 * the log rows of the original bill and book the opposite. That works only if each entry made for
 * a bill carries its BillID. Several steps write more than one table, so a caller has to treat a
 * call as one unit of work.
 */
#include "Members.h"
#include "BillTypes.h"
#include "BillNumbers.h"
#include "BillIds.h"
#include "Credentials.h"
#include "FiscalCalendar.h"
#include "LedgerBalances.h"
#include "StockMoves.h"
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace tarvo::engine {
namespace {

// Tolerance for comparing doubles, so that a sum meant to equal a limit isn't refused for a
// rounding remainder.
constexpr double kEps = 1e-6;
const QString kCash = QStringLiteral("0000100003");
const QString kPreReceive = QStringLiteral("0000200007");
// The count is written into each stored hash and read back from there on checking. Changing it
// affects new passwords and leaves old ones usable.
constexpr int kHashRounds = 4000;

// Days and stamps are written largest unit first, so comparing them as text is comparing them in
// time.
QString day(const QDateTime& now) { return now.date().toString(QStringLiteral("yyyy-MM-dd")); }
QString stamp(const QDateTime& now) { return now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

bool finite(double v) { return std::isfinite(v); }

// An empty table gives 1. Nothing is reserved, so the row must be inserted before the next id for
// the same table is drawn. Table and column go into the SQL text itself and must be fixed names
// from the code.
qint64 nextId(Db& db, const QString& table, const QString& col)
{
    return db.scalar(QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2").arg(col, table)).toLongLong();
}

// The columns the clients read of a card (the password only as a flag).
const QString kCardColumns = QStringLiteral(
    "C.CardID, C.CardNo AS CardNO, C.MemberTypeID, COALESCE(T.MemberTypeName, '') AS MemberTypeName, C.ClientID, "
    "C.HolderName, C.HolderTel, C.HolderBirth, C.HolderAdd, C.BeginDate, C.EndDate, C.SendDate, C.CardState, "
    "CASE WHEN C.Discount > 0 THEN C.Discount ELSE COALESCE(T.Discount, 0) END AS Discount, "
    "COALESCE(T.AutoDiscount, 0) AS AutoDiscount, COALESCE(T.IsSaveCard, 0) AS isSaveCard, C.BalanceMoney, "
    "C.LimitOverdrawMoney, C.IntegralLastSumTo, C.IntegralSumValue, COALESCE(T.SetPerMoney, 0) AS SetPerMoney, "
    "COALESCE(T.SetIntegral, 0) AS SetIntegral, COALESCE(T.SetBaseMoney, 0) AS SetBaseMoney, C.LastCount, C.UseCount, "
    "C.NowSumTo, C.CarID, C.Memo, CASE WHEN C.Password = '' THEN 0 ELSE 1 END AS HasPassword");

// Tells whether a time of day lies in a card type's hours of use. If either end is blank or
// unreadable there is no restriction.
bool hoursOk(const QString& begin, const QString& end, const QTime& t)
{
    const QTime b = QTime::fromString(begin.trimmed().left(5), QStringLiteral("HH:mm"));
    const QTime e = QTime::fromString(end.trimmed().left(5), QStringLiteral("HH:mm"));
    if (!b.isValid() || !e.isValid())
        return true;
    // Dropping the seconds makes the last minute count in full: with an end of 22:00, 22:00:40
    // still passes. For 20:00 to 02:00 the second form applies, so 01:30 passes and 12:00 doesn't.
    const QTime now(t.hour(), t.minute());
    return b <= e ? (now >= b && now <= e) : (now >= b || now <= e); // a span over midnight
}

// What the card's posted bills of three types come to on one day. A bill not yet posted isn't
// included, so a caller checking a new bill must add its amount.
double spentOn(Db& db, qint64 cardId, const QString& date)
{
    return db.scalar(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAABG WHERE VipCardID = ? AND Draft = 2 "
                                    "AND substr(Date, 1, 10) = ? AND BillType IN (115, 161, 241)"),
                     {cardId, date})
        .toDouble();
}

// An allow-list, because memberWarePrice puts the name into its SELECT as a column, where it can't
// be a bound value. Empty is accepted and means the type sets no price column.
bool validPriceField(const QString& f)
{
    static const QRegularExpression re(QStringLiteral("^(MemberPrice[1-5]|PriceRetail|PrepPrice[1-6])$"));
    return f.isEmpty() || re.match(f).hasMatch();
}

// The receipt 171 a top-up or withdrawal posts: cash in (or out) against the holder's advance
// receipts, booked and balanced at once.
void postCardReceipt(Db& db, const QString& operatorId, const QString& company, qint64 cardId, const QString& client,
                     double amount, const QDateTime& now)
{
    // The amount keeps its sign throughout: a withdrawal of 50 arrives as -50 and is stored as -50
    // on the bill and on both lines. There is no separate bill type for it.
    const qint64 id = nextBillId(db);
    const QString date = day(now);
    const FiscalPeriod fiscal = fiscalPeriodOf(db, date);
    const int month = fiscal.period;
    const QString cardNo = db.scalar(QStringLiteral("SELECT CardNo FROM AAAAACW WHERE CardID = ?"), {cardId}).toString();
    // Numbered in the receipts' own series; a series without a format gets a dated one.
    const QString number = takeBillNumber(db, QString(), 171, now.date(), QStringLiteral("yyyymmdd[0000]"));
    db.run(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, CompanyID, VipCardID, VipCardSumTo, "
                          "SumTo, Memo, AuditingMan, FiscalYear, Period) VALUES (?, 171, 2, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {id, date, number, client, company, cardId, amount, amount,
            (amount >= 0 ? QStringLiteral("会员卡充值：") : QStringLiteral("会员卡取款：")) + cardNo, operatorId,
            fiscal.year, month});
    // Both lines carry the same signed amount. Only the advance-receipt line names the client; the
    // cash line has an empty partner.
    for (const auto& [account, partner] : {std::pair{kCash, QString()}, std::pair{kPreReceive, client}}) {
        const qint64 line = nextDetailId(db);
        db.run(QStringLiteral("INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, Date, Period, AccountID, ClientID, SumTo, "
                              "Orientation, CompanyID) VALUES (?, ?, 171, ?, ?, ?, ?, ?, 0, ?)"),
               {line, id, date, month, account, partner, amount, company});
        // The bill is inserted with Draft 2, already posted, so the account balances have to be
        // moved here together with each line.
        applyLineBalance(db, company, month, account, partner, amount);
    }
}

} // namespace

// Tests a card for a purchase of the given amount and reports the first rule it breaks, in the
// order state, dates, daily limit, uses left, hours. It changes nothing. The discount is filled in
// before the tests, so a refused card reports it too.
CardCheck checkMemberCard(Db& db, qint64 cardId, double amount, const QDateTime& now)
{
    CardCheck out;
    const auto r = db.rows(QStringLiteral("SELECT C.CardState, C.BeginDate, C.EndDate, C.Discount, C.LastCount, "
                                          "COALESCE(T.LimitSumTo, 0), COALESCE(T.LimitCount, 0), COALESCE(T.LimitUserBegin, ''), "
                                          "COALESCE(T.LimitUserEnd, ''), COALESCE(T.Discount, 0) FROM AAAAACW C "
                                          "LEFT JOIN AAAAACZ T ON T.MemberTypeID = C.MemberTypeID WHERE C.CardID = ?"),
                           {cardId});
    if (cardId <= 0 || r.isEmpty()) {
        out.code = cardcheck::kNoCard;
        return out;
    }
    const QVariantList& c = r[0];
    // The card's own discount wins when it is above 0; otherwise the type's is used.
    out.discount = c.value(3).toInt() > 0 ? c.value(3).toInt() : c.value(9).toInt();
    const QString today = day(now);
    // A blank date leaves that end open. Both days are included: a card ending 2025-03-31 still
    // works on that day.
    const QString begin = c.value(1).toString().trimmed().left(10), end = c.value(2).toString().trimmed().left(10);
    if (c.value(0).toInt() != 0)
        out.code = cardcheck::kLost;
    else if ((!begin.isEmpty() && today < begin) || (!end.isEmpty() && today > end))
        out.code = cardcheck::kExpired;
    else if (const double limit = c.value(5).toDouble(); limit > kEps && spentOn(db, cardId, today) + amount > limit + kEps) {
        out.code = cardcheck::kOverLimit;
        out.limit = limit;
    } else if (c.value(6).toInt() > 0 && c.value(4).toInt() <= 0)
        out.code = cardcheck::kNoUses;
    else if (!hoursOk(c.value(7).toString(), c.value(8).toString(), now.time()))
        out.code = cardcheck::kOutsideHours;
    return out;
}

// Finds a card by id or by number and returns it with the columns of kCardColumns. The flag
// chooses between two fixed conditions, while the key is bound. An id that isn't a number turns
// into 0.
QByteArray memberCardRow(Db& db, const QString& key, bool byId, int* rows)
{
    const QString where = byId ? QStringLiteral("C.CardID = ?") : QStringLiteral("C.CardNo = ?");
    const QVariant k = byId ? QVariant(key.trimmed().toLongLong()) : QVariant(key.trimmed());
    const QString sql = QStringLiteral("SELECT %1 FROM AAAAACW C LEFT JOIN AAAAACZ T ON T.MemberTypeID = C.MemberTypeID "
                                       "WHERE %2")
                            .arg(kCardColumns, where);
    *rows = db.rows(sql, {k}).size();
    return db.packet(sql, {k});
}

// Produces the text kept in the Password column. An empty password is stored as empty text, which
// is how the rest of the code recognises a card without one.
QString cardPasswordHash(const QString& password)
{
    if (password.isEmpty())
        return {};
    // A fresh random salt for each call, so the same password set twice gives two different texts.
    QByteArray salt(16, Qt::Uninitialized);
    for (char& b : salt)
        b = char(QRandomGenerator::system()->bounded(256));
    // Layout is p2, rounds, salt and hash with $ between them, for example p2$4000$ and then the
    // two Base64 parts. Base64 has no $ character, so splitting at it gives four parts again.
    return QStringLiteral("p2$%1$%2$%3")
        .arg(kHashRounds)
        .arg(QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(credentials::hashPassword(password, salt, kHashRounds).toBase64()));
}

namespace {
bool passwordMatches(const QString& stored, const QString& password)
{
    // A card without a password accepts only an empty entry.
    if (stored.isEmpty())
        return password.isEmpty();
    const QStringList p = stored.split(QLatin1Char('$'));
    // Text in another layout counts as a mismatch, not as a missing password.
    if (p.size() != 4 || p[0] != QLatin1String("p2"))
        return false;
    const QByteArray salt = QByteArray::fromBase64(p[2].toLatin1());
    const QByteArray want = QByteArray::fromBase64(p[3].toLatin1());
    // Hashes the entry with the salt and the rounds taken from the stored text, since both must be
    // the same as when it was set.
    const QByteArray got = credentials::hashPassword(password, salt, p[1].toInt());
    if (got.size() != want.size())
        return false;
    // Differences are gathered over all bytes with no early exit, so the time taken doesn't show
    // where the first one is.
    unsigned diff = 0;
    for (qsizetype i = 0; i < got.size(); ++i)
        diff |= unsigned(quint8(got[i]) ^ quint8(want[i]));
    return diff == 0;
}
} // namespace

// Returns 0 on a match, -1 otherwise. An unknown card also gives -1, even with an empty password,
// because a missing row is told apart from an empty stored text.
int verifyCardPassword(Db& db, qint64 cardId, const QString& password)
{
    const QVariant stored = db.scalar(QStringLiteral("SELECT Password FROM AAAAACW WHERE CardID = ?"), {cardId});
    return stored.isValid() && passwordMatches(stored.toString(), password) ? 0 : -1;
}

// The old password must match first; for a card that has none, that means passing an empty one. An
// empty new password removes the protection.
int changeCardPassword(Db& db, qint64 cardId, const QString& oldPassword, const QString& newPassword)
{
    if (verifyCardPassword(db, cardId, oldPassword) != 0)
        return -1;
    db.run(QStringLiteral("UPDATE AAAAACW SET Password = ? WHERE CardID = ?"), {cardPasswordHash(newPassword), cardId});
    return 0;
}

// Accepts states 0 to 2 and existing cards, otherwise -1. State 0 is in use and 1 is lost; new
// business is refused in each state other than 0.
int setCardState(Db& db, qint64 cardId, int state)
{
    if (state < 0 || state > 2 || !db.scalar(QStringLiteral("SELECT 1 FROM AAAAACW WHERE CardID = ?"), {cardId}).isValid())
        return -1;
    db.run(QStringLiteral("UPDATE AAAAACW SET CardState = ? WHERE CardID = ?"), {state, cardId});
    return 0;
}

// Creates a card (A), edits one (M) or replaces a lost one (F), and returns the card id or a
// cardsave code. All three modes pass the same checks of number, type and client before anything
// is written. An edit doesn't touch balance, points or remaining uses; those change through their
// own methods.
qint64 saveMemberCard(Db& db, const MemberCardData& d)
{

    const QString mode = d.mode.trimmed().toUpper();
    const QString number = d.cardNo.trimmed();
    // The finite test is needed beside the range test, since a NaN compares false with everything
    // and would pass "< 0".
    if ((mode != QLatin1String("A") && mode != QLatin1String("M") && mode != QLatin1String("F")) || number.isEmpty()
        || d.discount < 0 || d.discount > 100 || !finite(d.overdraft) || d.overdraft < 0 || d.state < 0 || d.state > 2)
        return cardsave::kBad;
    const auto type = db.rows(QStringLiteral("SELECT LimitCount, IsSaveCard FROM AAAAACZ WHERE MemberTypeID = ?"), {d.typeId});
    if (type.isEmpty())
        return cardsave::kBad;
    if (!d.clientId.trimmed().isEmpty()
        && !db.scalar(QStringLiteral("SELECT 1 FROM AAAAABY WHERE SelfID = ?"), {d.clientId.trimmed()}).isValid())
        return cardsave::kBad;
    // Card ids start at 1, so 0 excludes no card and a new card's number must be unused. When
    // editing, the card's own row is left out, so keeping its number is no conflict.
    const qint64 self = mode == QLatin1String("A") ? 0 : d.cardId;
    if (db.scalar(QStringLiteral("SELECT 1 FROM AAAAACW WHERE CardNo = ? AND CardID <> ?"), {number, self}).isValid())
        return cardsave::kNumberTaken;
    if (mode == QLatin1String("A")) {
        // The new card starts with the use count its type sets. Balance and points aren't in the
        // insert and start from the table's defaults.
        const qint64 id = nextId(db, QStringLiteral("AAAAACW"), QStringLiteral("CardID"));
        db.run(QStringLiteral("INSERT INTO AAAAACW (CardID, CardNo, MemberTypeID, ClientID, HolderName, HolderTel, HolderBirth, "
                              "HolderAdd, BeginDate, EndDate, Password, Discount, LimitOverdrawMoney, CardState, CarID, Memo, "
                              "LastCount, SendDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {id, number, d.typeId, d.clientId.trimmed(), d.holderName, d.holderTel, d.holderBirth, d.holderAdd, d.beginDate,
                d.endDate, cardPasswordHash(d.password), d.discount, d.overdraft, d.state, d.carId, d.memo,
                type[0].value(0).toInt(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))});
        return id;
    }
    const auto card = db.rows(QStringLiteral("SELECT CardState FROM AAAAACW WHERE CardID = ?"), {d.cardId});
    if (d.cardId <= 0 || card.isEmpty())
        return cardsave::kMissing;
    if (mode == QLatin1String("F")) {
        // A lost stored-value card comes back under its new number with all it held.
        if (card[0].value(0).toInt() != 1 || type[0].value(1).toInt() != 1)
            return cardsave::kMissing;
        // The CardID stays the same. Balance, points, log rows and free uses are all tied to that
        // id, so they follow without being copied.
        db.run(QStringLiteral("UPDATE AAAAACW SET CardNo = ?, CardState = 0 WHERE CardID = ?"), {number, d.cardId});
        return d.cardId;
    }
    // The password changes through its own method; an empty one here keeps it.
    db.run(QStringLiteral("UPDATE AAAAACW SET CardNo = ?, MemberTypeID = ?, ClientID = ?, HolderName = ?, HolderTel = ?, "
                          "HolderBirth = ?, HolderAdd = ?, BeginDate = ?, EndDate = ?, Discount = ?, LimitOverdrawMoney = ?, "
                          "CardState = ?, CarID = ?, Memo = ? WHERE CardID = ?"),
           {number, d.typeId, d.clientId.trimmed(), d.holderName, d.holderTel, d.holderBirth, d.holderAdd, d.beginDate, d.endDate,
            d.discount, d.overdraft, d.state, d.carId, d.memo, d.cardId});
    if (!d.password.isEmpty())
        db.run(QStringLiteral("UPDATE AAAAACW SET Password = ? WHERE CardID = ?"), {cardPasswordHash(d.password), d.cardId});
    return d.cardId;
}

// Creates, edits or deletes a card type with its discount bands and free-use grants. Returns the
// type id, -1 for bad input, -2 for a type that is missing or, on deletion, still used by a card,
// and -3 for overlapping bands. Each refusal comes before the first write.
qint64 saveMemberType(Db& db, const MemberTypeData& d)
{
    const QString mode = d.mode.trimmed().toUpper();
    if (mode == QLatin1String("D")) {
        if (!db.scalar(QStringLiteral("SELECT 1 FROM AAAAACZ WHERE MemberTypeID = ?"), {d.typeId}).isValid()
            || db.scalar(QStringLiteral("SELECT 1 FROM AAAAACW WHERE MemberTypeID = ?"), {d.typeId}).isValid())
            return -2;
        // The bands and grants belong to the type and have to go with it, or they would stay
        // behind under an id that has no type.
        db.run(QStringLiteral("DELETE FROM AAAAACY WHERE MemberTypeID = ?"), {d.typeId});
        db.run(QStringLiteral("DELETE FROM AAAACFF WHERE CardTypeID = ?"), {d.typeId});
        db.run(QStringLiteral("DELETE FROM AAAAACZ WHERE MemberTypeID = ?"), {d.typeId});
        return d.typeId;
    }
    if ((mode != QLatin1String("A") && mode != QLatin1String("M")) || d.name.trimmed().isEmpty() || d.discount < 0
        || d.discount > 100 || d.limitCount < 0 || !validPriceField(d.priceField.trimmed()))
        return -1;
    // Zero is allowed in these amounts; for the daily limit and the points settings it means the
    // rule is off.
    for (double v : {d.limitSumTo, d.setPerMoney, d.setIntegral, d.setBaseMoney})
        if (!finite(v) || v < 0)
            return -1;
    // The bands: "begin,end,rate;…", each begin ≤ end, rate 0..100, no two overlapping.
    struct Band { double b, e; int r; };
    QList<Band> bands;
    // Skipping empty parts lets the list end with a semicolon or be empty altogether.
    for (const QString& part : d.bands.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList f = part.split(QLatin1Char(','));
        bool ok1 = false, ok2 = false, ok3 = false;
        if (f.size() != 3)
            return -1;
        const Band b{f[0].trimmed().toDouble(&ok1), f[1].trimmed().toDouble(&ok2), f[2].trimmed().toInt(&ok3)};
        if (!ok1 || !ok2 || !ok3 || !finite(b.b) || !finite(b.e) || b.b > b.e || b.r < 0 || b.r > 100)
            return -1;
        bands << b;
    }
    // Once sorted by begin, an overlap anywhere shows up between two neighbours, so the loop below
    // needs one pass. The order in the input doesn't matter.
    std::sort(bands.begin(), bands.end(), [](const Band& a, const Band& b) { return a.b < b.b; });
    // Both ends of a band belong to it, so touching counts as overlap: 0 to 100 and 100 to 200
    // gives -3, while 0 to 99.99 and 100 to 200 passes.
    for (qsizetype i = 1; i < bands.size(); ++i)
        if (bands[i].b <= bands[i - 1].e)
            return -3;
    // The free uses a card of the type starts with: "ware,count;…", each a ware (not a class) once.
    QList<std::pair<QString, int>> grants;
    QSet<QString> seen;
    for (const QString& part : d.freeWares.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList f = part.split(QLatin1Char(','));
        bool ok = false;
        const QString ware = f.value(0).trimmed();
        // With other than two fields ok stays false, and the test below refuses the entry. A count
        // of 0 is refused too; a ware without free uses is simply left out.
        const int count = f.size() == 2 ? f[1].trimmed().toInt(&ok) : 0;
        if (!ok || count < 1 || ware.isEmpty() || seen.contains(ware)
            || !db.scalar(QStringLiteral("SELECT 1 FROM AAAAAFT WHERE SelfID = ? AND NodeSum = 0"), {ware}).isValid())
            return -1;
        seen.insert(ware);
        grants.append({ware, count});
    }
    qint64 id = d.typeId;
    // One list in one order serves both statements below. INSERT puts the id in front of it and
    // UPDATE puts the id behind it for the WHERE, so a new column has to be added at the same
    // position in all three places.
    const QVariantList values{d.name.trimmed(), d.discount, d.autoDiscount ? 1 : 0, d.isSaveCard ? 1 : 0, d.limitSumTo,
                              d.limitCount, d.hourBegin.trimmed(), d.hourEnd.trimmed(), d.setPerMoney, d.setIntegral,
                              d.setBaseMoney, d.priceField.trimmed(), d.keepBillPrice ? 1 : 0};
    if (mode == QLatin1String("A")) {
        id = nextId(db, QStringLiteral("AAAAACZ"), QStringLiteral("MemberTypeID"));
        db.run(QStringLiteral("INSERT INTO AAAAACZ (MemberTypeID, MemberTypeName, Discount, AutoDiscount, IsSaveCard, LimitSumTo, "
                              "LimitCount, LimitUserBegin, LimitUserEnd, SetPerMoney, SetIntegral, SetBaseMoney, PriceField, "
                              "KeepBillPrice) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               QVariantList{id} + values);
    } else {
        if (!db.scalar(QStringLiteral("SELECT 1 FROM AAAAACZ WHERE MemberTypeID = ?"), {id}).isValid())
            return -2;
        db.run(QStringLiteral("UPDATE AAAAACZ SET MemberTypeName = ?, Discount = ?, AutoDiscount = ?, IsSaveCard = ?, "
                              "LimitSumTo = ?, LimitCount = ?, LimitUserBegin = ?, LimitUserEnd = ?, SetPerMoney = ?, "
                              "SetIntegral = ?, SetBaseMoney = ?, PriceField = ?, KeepBillPrice = ? WHERE MemberTypeID = ?"),
               values + QVariantList{id});
    }
    // The bands are replaced as a whole, so an empty list clears them.
    db.run(QStringLiteral("DELETE FROM AAAAACY WHERE MemberTypeID = ?"), {id});
    for (const Band& b : bands)
        db.run(QStringLiteral("INSERT INTO AAAAACY (MemberTypeID, DiscountBegin, DiscountEnd, DiscountRate) VALUES (?, ?, ?, ?)"),
               {id, b.b, b.e, b.r});
    // Cards keep what they were given or used (their own rows); the grant is the start of the rest.
    db.run(QStringLiteral("DELETE FROM AAAACFF WHERE CardTypeID = ?"), {id});
    // Grants are replaced in the same way. An empty list leaves the type with no free uses to hand
    // out.
    for (const auto& [ware, count] : grants)
        db.run(QStringLiteral("INSERT INTO AAAACFF (CardTypeID, WareID, FreeCount) VALUES (?, ?, ?)"), {id, ware, count});
    return id;
}

namespace {
// The advance-receipt amount a return bill stored (a till's retail record or a bill of the
// books, draft or posted).
double returnCreditRoom(Db& db, qint64 billId)
{
    // The most that a return bill may credit to cards. A till's return is looked up first, then a
    // return in the books, where two line tables are added together. A missing bill, or one that
    // isn't a return, gives 0 and so allows no credit.
    if (billId <= 0)
        return 0;
    const QString account = QStringLiteral("0000200007");
    double sum = 0;
    if (db.scalar(QStringLiteral("SELECT 1 FROM AAAAABK WHERE BillID = ? AND BillType = 118"), {billId}).isValid())
        sum += db.scalar(QStringLiteral("SELECT COALESCE(SUM(ABS(SumTo)), 0) FROM AAAAAAZ WHERE BillID = ? AND Orientation = 1010 AND AccountID = ?"),
                         {billId, account})
                   .toDouble();
    else if (db.scalar(QStringLiteral("SELECT 1 FROM AAAAABG WHERE BillID = ? AND BillType IN (116, 118)"), {billId}).isValid())
        sum += db.scalar(QStringLiteral("SELECT COALESCE(SUM(ABS(SumTo)), 0) FROM AAAAAAR WHERE BillID = ? AND Orientation = 1010 AND AccountID = ?"),
                         {billId, account})
                   .toDouble() +
               db.scalar(QStringLiteral("SELECT COALESCE(SUM(ABS(SumTo)), 0) FROM AAAAAAN WHERE BillID = ? AND Orientation = 1010 AND AccountID = ?"),
                         {billId, account})
                   .toDouble();
    return roundAmount(sum);
}
} // namespace

// The one place that moves a card's balance. It checks everything first, then writes the balance,
// the use counters for spending, the log row and, for a top-up or withdrawal, the receipt. The
// amount is signed: positive adds, negative takes. Codes are -1 for a request that doesn't fit, -2
// for a card not in use or not a stored-value card, and -3 when the balance doesn't reach.
ValueChange changeStoredValue(Db& db, const QString& operatorId, const QString& company, qint64 cardId, double amount,
                              int kind, qint64 billId, const QDateTime& now, const QString& saleKey)
{
    using namespace valuekind;
    ValueChange out;
    // Rounded before any test, so that the checks, the balance, the log and the receipt all work
    // with the same figure.
    amount = roundAmount(amount);
    const bool keyed = !saleKey.isEmpty() && (kind == kSpend || kind == kReturnCredit);
    // Only spending and return credits can be sent again under a key. For other kinds the key is
    // ignored and an empty one is logged.
    if (keyed) {
        // A repeated request finds its first entry and gets that entry's id and balance back
        // without a second booking. The balance is the one just after that entry, which may no
        // longer be the present one.
        const auto first = db.rows(QStringLiteral("SELECT LogID, Balance, SumTo FROM AAAAACR WHERE SaleKey = ? AND SaleKey <> '' AND "
                                                  "CardID = ? AND BillID = ? AND Kind = ?"),
                                   {saleKey, cardId, billId, kind});
        if (!first.isEmpty()) {
            if (std::fabs(first[0].value(2).toDouble() - amount) > 0.005)
                out.code = -1;   // the key names another change
            out.logId = first[0].value(0).toLongLong();
            out.balance = first[0].value(1).toDouble();
            return out;
        }
    }
    // A reversal gives back what its bill took or takes back what it credited, and its undoing
    // the other way round: those two go either way.
    const bool credit = kind == kTopUp || kind == kRefund || kind == kReturnCredit;
    // Spending is tied to its bill; the chip's correction names its entry in the bill slot.
    const bool debit = kind == kWithdraw || kind == kSpend;
    // Fixes the direction of each kind: a top-up of -20 and a spending of 20 are both refused.
    // Amounts that round to nothing are refused too, so no empty entry reaches the log.
    if (!finite(amount) || std::fabs(amount) < 0.005 || kind < kTopUp || kind > kReturnCredit || (credit && amount < 0)
        || (debit && amount > 0)) {
        out.code = -1;
        return out;
    }
    const auto r = db.rows(QStringLiteral("SELECT C.BalanceMoney, C.LimitOverdrawMoney, C.CardState, COALESCE(T.IsSaveCard, 0), "
                                          "C.ClientID, COALESCE(T.LimitCount, 0) FROM AAAAACW C LEFT JOIN AAAAACZ T "
                                          "ON T.MemberTypeID = C.MemberTypeID WHERE C.CardID = ?"),
                           {cardId});
    if (cardId <= 0 || r.isEmpty()) {
        out.code = -1;
        return out;
    }
    // A refund gives back at most what the bill took net; a correction undoes exactly one entry,
    // once (BillID names the entry), so neither can make money out of nothing.
    QString memo;
    bool correctsReceipt = false;
    if (kind == kRefund) {
        // The net covers everything logged for this bill and card. If 100 was spent and 30 already
        // refunded, the net is -70 and at most 70 can still go back.
        const double net = db.scalar(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAACR WHERE BillID = ? AND CardID = ?"),
                                     {billId, cardId})
                               .toDouble();
        // Without a bill there is nothing to measure a refund against, so it is refused.
        if (billId <= 0 || amount > -net + 0.005) {
            out.code = -1;
            return out;
        }
    } else if (kind == kReturnCredit) {
        // A return credits the card at most what the return bill stored on the advance-receipt
        // account, less what the card has been credited for it already.
        const double stored = returnCreditRoom(db, billId);
        // Credits are summed for the bill over all cards, so its room is shared: with 80 stored
        // and 50 credited, 30 is left whichever card asks.
        const double credited =
            db.scalar(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAACR WHERE BillID = ? AND Kind = ?"), {billId, kReturnCredit})
                .toDouble();
        if (billId <= 0 || amount > stored - credited + 0.005) {
            out.code = -1;
            return out;
        }
    } else if (kind == kCorrection) {
        const auto e = db.rows(QStringLiteral("SELECT CardID, SumTo, BillID, Kind FROM AAAAACR WHERE LogID = ?"), {billId});
        // The memo, for example "#42", marks entry 42 as corrected. The search for the same memo
        // below is what stops a second correction, and giveBackBillCardValue looks for it too, so
        // its form must not change.
        memo = QStringLiteral("#%1").arg(billId);
        // The entry must belong to this card, the amount must cancel it, and it must not be a
        // correction itself.
        if (e.isEmpty() || e[0].value(0).toLongLong() != cardId || std::fabs(e[0].value(1).toDouble() + amount) > 0.005
            || e[0].value(3).toInt() == kCorrection
            || db.scalar(QStringLiteral("SELECT 1 FROM AAAAACR WHERE Kind = ? AND Memo = ?"), {kCorrection, memo}).isValid()) {
            out.code = -1;
            return out;
        }
        // A top-up or withdrawal has posted a receipt, so undoing it needs an opposite receipt as
        // well.
        correctsReceipt = e[0].value(3).toInt() == kTopUp || e[0].value(3).toInt() == kWithdraw;
        // From here on billId is the bill of the corrected entry, no longer the entry's id. The
        // correction then counts in that bill's net, which refunds and reversals rely on.
        billId = e[0].value(2).toLongLong();
    }
    const double balance = r[0].value(0).toDouble(), overdraft = r[0].value(1).toDouble();
    // Undoing (refund, correction, reversal) works on any card; new business on cards in use only.
    const bool undo = kind == kRefund || kind == kCorrection || kind == kReversal || kind == kReversalUndo;
    // The card must be in state 0 and its type must be a stored-value type.
    if (!undo && (r[0].value(2).toInt() != 0 || r[0].value(3).toInt() != 1)) {
        out.code = -2;
        return out;
    }
    const double after = roundAmount(balance + amount);
    // A reversal takes money when it undoes a return's credit, and undoing a reversal takes money
    // when the original was a sale. Both then have the same floor as spending.
    const bool reversalDebit = (kind == kReversal || kind == kReversalUndo) && amount < 0;
    // With a balance of 20 and an overdraft of 50, spending 70 ends at -50 and passes, while 71
    // gives -3. A withdrawal can't use the overdraft, so 20 is the most. Corrections have no floor
    // here.
    if (((kind == kSpend || reversalDebit) && after < -overdraft - kEps) || (kind == kWithdraw && after < -kEps)) {
        out.code = -3;
        // On -3 the caller gets the present balance, to show what the card holds.
        out.balance = balance;
        return out;
    }
    db.run(QStringLiteral("UPDATE AAAAACW SET BalanceMoney = ? WHERE CardID = ?"), {after, cardId});
    // Each spending counts as one use. Remaining uses go down only when the type limits them, and
    // stop at 0.
    if (kind == kSpend) {
        db.run(QStringLiteral("UPDATE AAAAACW SET UseCount = UseCount + 1 WHERE CardID = ?"), {cardId});
        if (r[0].value(5).toInt() > 0)
            db.run(QStringLiteral("UPDATE AAAAACW SET LastCount = LastCount - 1 WHERE CardID = ? AND LastCount > 0"), {cardId});
    }
    // The entry names its bill's type: a bill of the books or a till's retail record.
    qint64 billType = 0;
    if (billId > 0 && kind != kCorrection) {
        // The books are searched before the till's records; a bill found in neither is logged with
        // type 0.
        QVariant t = db.scalar(QStringLiteral("SELECT BillType FROM AAAAABG WHERE BillID = ?"), {billId});
        if (!t.isValid())
            t = db.scalar(QStringLiteral("SELECT BillType FROM AAAAABK WHERE BillID = ?"), {billId});
        billType = t.toLongLong();
    } else if (billId > 0) {
        billType = db.scalar(QStringLiteral("SELECT BillType FROM AAAAABG WHERE BillID = ?"), {billId}).toLongLong();
    }
    // The row stores the balance after the change, so the log can be read as a running account and
    // a keyed repeat can be answered from it.
    out.logId = nextId(db, QStringLiteral("AAAAACR"), QStringLiteral("LogID"));
    db.run(QStringLiteral("INSERT INTO AAAAACR (LogID, CardID, Date, Kind, SumTo, Balance, BillID, BillType, OperatorID, Memo, SaleKey) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {out.logId, cardId, stamp(now), kind, amount, after, billId, billType, operatorId, memo, keyed ? saleKey : QString()});
    // The receipt takes the signed amount: correcting a top-up of 100 posts one of -100.
    if (kind == kTopUp || kind == kWithdraw || correctsReceipt)
        postCardReceipt(db, operatorId, company, cardId, r[0].value(4).toString(), amount, now);
    out.balance = after;
    return out;
}

// Adds signed points to a card and logs them. Returns -1 for a bad kind or an unknown card and -3
// when the total would fall below zero, in both cases without writing. The log row has no bill
// yet; a caller that books for a bill sets it afterwards.
int changePoints(Db& db, const QString& operatorId, qint64 cardId, double points, int kind, const QString& memo,
                 double* total, const QDateTime& now)
{
    if (!finite(points) || kind < 1 || kind > 7) // 7: a reversal undone
        return -1;
    const QVariant have = db.scalar(QStringLiteral("SELECT IntegralSumValue FROM AAAAACW WHERE CardID = ?"), {cardId});
    if (!have.isValid())
        return -1;
    const double after = roundAmount(have.toDouble() + points);
    if (after < -kEps)
        return -3;
    // Gains and losses also run up in separate columns: 30 points add 30 to the first, and -20
    // adds 20 to the second. Both sums therefore only grow.
    db.run(QStringLiteral("UPDATE AAAAACW SET IntegralSumValue = ?, IntegralIncSumTo = IntegralIncSumTo + ?, "
                          "IntegralDecSumTo = IntegralDecSumTo + ? WHERE CardID = ?"),
           {after, std::max(points, 0.0), std::max(-points, 0.0), cardId});
    db.run(QStringLiteral("INSERT INTO AAAAACQ (LogID, CardID, Date, Kind, Points, Total, OperatorID, Memo) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
           {nextId(db, QStringLiteral("AAAAACQ"), QStringLiteral("LogID")), cardId, stamp(now), kind, points, after, operatorId, memo});
    if (total)
        *total = after;
    return 0;
}

// Changes the free uses a card has left for one ware and reports the new count. Returns -1 for an
// unknown card or ware, and -3 when fewer are left than asked for; *count is then left as it was.
int changeFreeUses(Db& db, qint64 cardId, const QString& ware, int delta, int* count)
{
    const auto type = db.rows(QStringLiteral("SELECT MemberTypeID FROM AAAAACW WHERE CardID = ?"), {cardId});
    if (type.isEmpty() || ware.trimmed().isEmpty()
        || !db.scalar(QStringLiteral("SELECT 1 FROM AAAAAFT WHERE SelfID = ? AND NodeSum = 0"), {ware.trimmed()}).isValid())
        return -1;
    // Until the card's own row exists, it holds what its type grants.
    const QVariant own = db.scalar(QStringLiteral("SELECT FreeCount FROM AAAACFG WHERE VipCardID = ? AND WareID = ?"), {cardId, ware});
    const int have = own.isValid() ? own.toInt()
                                   : db.scalar(QStringLiteral("SELECT COALESCE(MAX(FreeCount), 0) FROM AAAACFF WHERE CardTypeID = ? "
                                                              "AND WareID = ?"),
                                               {type[0].value(0), ware})
                                         .toInt();
    // A delta of 0 is a valid way to read the count, but it also creates the card's own row if
    // there was none.
    const int after = have + delta;
    if (after < 0)
        return -3;
    if (own.isValid())
        db.run(QStringLiteral("UPDATE AAAACFG SET FreeCount = ? WHERE VipCardID = ? AND WareID = ?"), {after, cardId, ware});
    else
        db.run(QStringLiteral("INSERT INTO AAAACFG (VipCardID, WareID, FreeCount) VALUES (?, ?, ?)"), {cardId, ware, after});
    if (count)
        *count = after;
    return 0;
}

// Compares what is already posted today with the type's daily limit. Unlike checkMemberCard it
// adds no pending amount. Returns -1 when over the limit, 0 when within it or when no limit is
// set, and -2 for a card that is missing or not in use, leaving both outputs untouched.
int cardSpendLimit(Db& db, qint64 cardId, const QDateTime& now, double* limit, double* spent)
{
    const QVariant l = db.scalar(QStringLiteral("SELECT COALESCE(T.LimitSumTo, 0) FROM AAAAACW C LEFT JOIN AAAAACZ T "
                                                "ON T.MemberTypeID = C.MemberTypeID WHERE C.CardID = ? AND C.CardState = 0"),
                                 {cardId});
    if (!l.isValid())
        return -2;
    *limit = l.toDouble();
    *spent = spentOn(db, cardId, day(now));
    return *limit > kEps && *spent > *limit + kEps ? -1 : 0;
}

// Gives a member's unit price for a ware (mode 0) or the discount rate (other modes). Without a
// card or ware the result is 0. If the card or its type isn't found, or the type keeps the bill's
// price, the caller's own value comes back.
double memberWarePrice(Db& db, qint64 cardId, const QString& ware, const QString& unit, double def, int mode)
{
    if (cardId <= 0 || ware.trimmed().isEmpty())
        return 0;
    const auto t = db.rows(QStringLiteral("SELECT T.PriceField, T.KeepBillPrice, T.Discount, C.Discount FROM AAAAACW C "
                                          "JOIN AAAAACZ T ON T.MemberTypeID = C.MemberTypeID WHERE C.CardID = ?"),
                           {cardId});
    if (t.isEmpty() || t[0].value(1).toInt() == 1)
        return def;
    const QString field = t[0].value(0).toString().trimmed();
    if (mode == 0) {
        // The name is checked again when read, since it goes into the SELECT below as a column.
        if (field.isEmpty() || !validPriceField(field))
            return def;
        // A unit of the ware other than the base gives the price per that unit.
        double rate = 1;
        // With a base price of 2.5 and a unit of 12 pieces the result is 30. A unit without a
        // usable rate is priced like the base unit.
        if (!unit.trimmed().isEmpty())
            if (const QVariant r = db.scalar(QStringLiteral("SELECT UnitRate FROM AAAAAFX WHERE WareID = ? AND UnitID = ?"),
                                             {ware.trimmed(), unit.trimmed()});
                r.isValid() && r.toDouble() > kEps)
                rate = r.toDouble();
        const double p = db.scalar(QStringLiteral("SELECT %1 FROM AAAAAFT WHERE SelfID = ?").arg(field), {ware.trimmed()}).toDouble();
        // A price of 0 means none was entered for that level, so the caller's value stands.
        return p > kEps ? p * rate : def;
    }
    // Mode 1: the ware's own member discount of the type's price level, else the card's or type's.
    static const QRegularExpression level(QStringLiteral("MemberPrice([1-5])"));
    // The digit of the price column also picks the discount column: MemberPrice3 leads to
    // VipMemberDis3. Types priced by another column skip the ware's own discount.
    const auto m = level.match(field);
    if (m.hasMatch()) {
        const double own = db.scalar(QStringLiteral("SELECT VipMemberDis%1 FROM AAAAAFT WHERE SelfID = ?").arg(m.captured(1)),
                                     {ware.trimmed()})
                               .toDouble();
        // Both 0 and 100 count as no discount of the ware's own, so the card's or type's rate
        // applies then.
        if (own > kEps && std::fabs(own - 100) > kEps)
            return own;
    }
    const int card = t[0].value(3).toInt();
    const int type = t[0].value(2).toInt();
    // The card's own rate beats the type's; with neither set, the caller's value is returned.
    const int d = card > 0 ? card : type;
    return d > 0 ? d : def;
}

// Turns a sale into points and carries over the money that didn't fill a step. With 30 carried, a
// sale of 95, and 2 points per 50, the total is 125: two steps give 4 points and 25 is carried on.
double pointsFor(double amount, double carried, double perMoney, double points, double baseMoney, double* remainder)
{
    *remainder = carried;
    // The minimum is tested against this sale alone, not the carry. A sale below it earns nothing
    // and adds nothing to the carry, which stays as it was.
    if (perMoney <= kEps || points <= kEps || amount <= kEps || amount + kEps < baseMoney)
        return 0;
    const double total = carried + amount;
    // The tolerance keeps a total that is a hair under a full step from losing that step.
    const double steps = std::floor((total + kEps) / perMoney);
    *remainder = roundAmount(total - steps * perMoney);
    return steps * points;
}

namespace {

// The free uses of the bill's free-ware rows: taken (sign 1) or given back (-1). The form offers
// only the uses left; one spent elsewhere meanwhile leaves the card at 0.
// Where a bill's goods rows are: posted lines, or a till's record (whose free rows carry their
// count of uses as 10000000 + the count).
struct CardBillRows
{
    // Table with the bill headers. All three fields are pasted into SQL text, so they must be
    // constants of the code.
    const char* master;
    const char* rows;
    // Condition that picks the rows paid with free uses.
    const char* freeRow;
};
constexpr CardBillRows kPostedRows{"AAAAABG", "AAAACAX", "IsCardFreeWare = 1"};
// A till's free rows hold a number above 1 in the flag, so the test is "> 0", where posted lines
// use exactly 1.
constexpr CardBillRows kTillRows{"AAAAABK", "AAAAAAZ", "IsCardFreeWare > 0 AND Orientation = 1001"};

void useFreeWares(Db& db, qint64 card, qint64 billId, int sign, const CardBillRows& t = kPostedRows)
{
    for (const QVariantList& r : db.rows(QStringLiteral("SELECT WareID, SUM(abs(Quantity)) FROM %1 WHERE BillID = ? "
                                                        "AND %2 AND WareID <> '' GROUP BY WareID")
                                             .arg(QLatin1String(t.rows), QLatin1String(t.freeRow)),
                                         {billId})) {
        // A part of a use counts as a whole one: a quantity of 1.5 takes 2. The tolerance keeps
        // 2.0000000001 from becoming 3.
        const int uses = int(std::ceil(r.value(1).toDouble() - kEps));
        int left = 0;
        // With 2 left and 3 needed, the first call gives -3 and changes nothing. The second reads
        // the 2 through a delta of 0, and the third takes them. The read is needed because a
        // refused call doesn't report the count.
        if (changeFreeUses(db, card, r.value(0).toString(), -sign * uses, &left) == -3
            && changeFreeUses(db, card, r.value(0).toString(), 0, &left) == 0)
            changeFreeUses(db, card, r.value(0).toString(), -left, &left);
    }
}

// Money bills carry no card in VipCardID: a wage bill keeps its year there.
bool isMoneyBill(int billType) { return billtypes::BillTypeClassOf(billType).form == QLatin1String("M"); }

// The goods total without a sign; callers multiply by 1 for a sale or -1 for a return. Rows with
// an empty ware are left out.
double billGoods(Db& db, qint64 billId, const CardBillRows& t = kPostedRows)
{
    return roundAmount(db.scalar(QStringLiteral("SELECT COALESCE(SUM(abs(TaxSumTo)), 0) FROM %1 WHERE BillID = ? AND WareID <> ''")
                                     .arg(QLatin1String(t.rows)),
                                 {billId})
                           .toDouble());
}

// Declared ahead because the two entry points below stand before its definition.
int bookCard(Db& db, const QString& operatorId, qint64 billId, const QDateTime& now, const CardBillRows& t);

} // namespace

int bookCardOnPost(Db& db, const QString& operatorId, qint64 billId, const QDateTime& now)
{
    return bookCard(db, operatorId, billId, now, kPostedRows);
}

int bookCardOnTillRecord(Db& db, const QString& operatorId, qint64 billId, const QDateTime& now)
{
    return bookCard(db, operatorId, billId, now, kTillRows);
}

namespace {

// Books a bill on its card: accumulated sum, points with their carry, then free uses. Stored value
// isn't touched here. Bills without a card, and money bills, return 0 with nothing done. A code
// from changePoints comes back after the sum and the carry have been written.
int bookCard(Db& db, const QString& operatorId, qint64 billId, const QDateTime& now, const CardBillRows& t)
{
    const auto m = db.rows(QStringLiteral("SELECT VipCardID, BillType FROM %1 WHERE BillID = ?").arg(QLatin1String(t.master)), {billId});
    if (m.isEmpty() || m[0].value(0).toLongLong() <= 0 || isMoneyBill(m[0].value(1).toInt()))
        return 0;
    const qint64 card = m[0].value(0).toLongLong();
    const int billType = m[0].value(1).toInt();
    const auto c = db.rows(QStringLiteral("SELECT C.IntegralLastSumTo, COALESCE(T.SetPerMoney, 0), COALESCE(T.SetIntegral, 0), "
                                          "COALESCE(T.SetBaseMoney, 0) FROM AAAAACW C LEFT JOIN AAAAACZ T "
                                          "ON T.MemberTypeID = C.MemberTypeID WHERE C.CardID = ?"),
                           {card});
    if (c.isEmpty())
        return 0; // a card deleted since the bill was entered earns nothing
    // The bill's goods amount: sales earn, returns give back.
    const int sign = billType == 116 || billType == 118 ? -1 : 1;
    const double amount = billGoods(db, billId, t);
    // A return lowers the accumulated sum by its goods amount.
    db.run(QStringLiteral("UPDATE AAAAACW SET NowSumTo = NowSumTo + ? WHERE CardID = ?"), {sign * amount, card});
    double remainder = 0;
    double earned = 0;
    if (sign > 0)
        earned = pointsFor(amount, c[0].value(0).toDouble(), c[0].value(1).toDouble(), c[0].value(2).toDouble(),
                           c[0].value(3).toDouble(), &remainder);
    else if (c[0].value(1).toDouble() > kEps) {
        // A return takes back the points its amount earned, never below zero.
        earned = -std::floor((amount + kEps) / c[0].value(1).toDouble()) * c[0].value(2).toDouble();
        // A return of 120 at 2 points per 50 takes two full steps, so 4 points; a card holding 3
        // gives up just those 3. The carry isn't changed by a return.
        const double have = db.scalar(QStringLiteral("SELECT IntegralSumValue FROM AAAAACW WHERE CardID = ?"), {card}).toDouble();
        earned = std::max(earned, -have);
        remainder = c[0].value(0).toDouble();
    } else
        remainder = c[0].value(0).toDouble();
    db.run(QStringLiteral("UPDATE AAAAACW SET IntegralLastSumTo = ? WHERE CardID = ?"), {remainder, card});
    // No points means no log row.
    if (std::fabs(earned) > kEps) {
        double total = 0;
        if (const int r = changePoints(db, operatorId, card, earned, 3, QString(), &total, now))
            return r;
        // changePoints has just inserted the row with the highest LogID, so this finds it as long
        // as no other points entry comes between. The link is needed because a reversal sums the
        // points by BillID.
        db.run(QStringLiteral("UPDATE AAAAACQ SET BillID = ? WHERE LogID = (SELECT MAX(LogID) FROM AAAAACQ)"), {billId});
    }
    // Free uses: each free-ware row uses its quantity (a return gives them back).
    useFreeWares(db, card, billId, sign, t);
    return 0;
}

// The card a bill was entered with (0: none, or deleted since); *sign -1 for a return.
qint64 cardOfBill(Db& db, qint64 billId, int* sign)
{
    // Looks at bills of the books, not till records. When the result is 0, *sign keeps the
    // caller's value.
    const auto m = db.rows(QStringLiteral("SELECT VipCardID, BillType FROM AAAAABG WHERE BillID = ?"), {billId});
    if (m.isEmpty() || m[0].value(0).toLongLong() <= 0 || isMoneyBill(m[0].value(1).toInt()))
        return 0;
    const qint64 card = m[0].value(0).toLongLong();
    if (!db.scalar(QStringLiteral("SELECT 1 FROM AAAAACW WHERE CardID = ?"), {card}).isValid())
        return 0;
    *sign = m[0].value(1).toInt() == 116 ? -1 : 1;
    return card;
}

// Books the opposite of `points` on the card against the bill, never below zero (points spent
// since stay spent).
int takeBillPoints(Db& db, qint64 card, qint64 billId, double points, int kind, const QDateTime& now)
{
    const double have = db.scalar(QStringLiteral("SELECT IntegralSumValue FROM AAAAACW WHERE CardID = ?"), {card}).toDouble();
    // If the bill earned 40 and the card holds 25, the change is -25. If a return took 10 points,
    // the change is +10.
    const double delta = std::max(-points, -have);
    if (std::fabs(delta) <= kEps)
        return 0;
    double total = 0;
    if (const int r = changePoints(db, QString(), card, delta, kind, QString(), &total, now))
        return r;
    // Linking the entry to the bill brings the bill's net points toward zero, so a later call sees
    // what has been undone.
    db.run(QStringLiteral("UPDATE AAAAACQ SET BillID = ? WHERE LogID = (SELECT MAX(LogID) FROM AAAAACQ)"), {billId});
    return 0;
}

// A change the server made with no card on any reader is owed to the chip: the next read of
// the card at any till writes it and clears the mark (57300). A till that writes it at once
// clears the mark the same way, so a till that dies in between leaves the debt marked.
void oweToChip(Db& db, const ValueChange& v)
{
    // A refused change has nothing to write to the chip, so it gets no mark.
    if (v.code == 0 && v.logId > 0)
        db.run(QStringLiteral("UPDATE AAAAACR SET ChipOwed = 1 WHERE LogID = ?"), {v.logId});
}

} // namespace

// Returns to the cards the stored value that a bill moved, card by card, by the net of its log
// rows. Each change made here is marked as owed to the chip. Failed changes aren't reported to the
// caller.
void giveBackBillCardValue(Db& db, qint64 billId)
{
    if (billId <= 0)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    auto owed = [&](const ValueChange& v) { oweToChip(db, v); };
    for (const QVariantList& c : db.rows(QStringLiteral("SELECT CardID, COALESCE(SUM(SumTo), 0) FROM AAAAACR WHERE BillID = ? GROUP BY CardID"),
                                         {billId})) {
        const qint64 card = c.value(0).toLongLong();
        const double net = roundAmount(c.value(1).toDouble());
        // A net of -70 means the card paid 70, which goes back as one refund. changeStoredValue
        // allows exactly that much.
        if (net < -0.005) {
            owed(changeStoredValue(db, QString(), QString(), card, -net, valuekind::kRefund, billId, now));
            continue;
        }
        // A return's credits, each taken back under a correction of its own entry.
        for (const QVariantList& e : db.rows(QStringLiteral("SELECT LogID, SumTo FROM AAAAACR E WHERE BillID = ? AND CardID = ? AND Kind = ? "
                                                            "AND NOT EXISTS (SELECT 1 FROM AAAAACR K WHERE K.Kind = ? AND K.Memo = '#' || E.LogID)"),
                                             {billId, card, valuekind::kReturnCredit, valuekind::kCorrection}))
            owed(changeStoredValue(db, QString(), QString(), card, -e.value(1).toDouble(), valuekind::kCorrection, e.value(0).toLongLong(), now));
    }
}

// Clears the mark after a till has written the chip. The entry must belong to the card and still
// be owed, so a second report of the same entry gives -1.
int markCardChipWritten(Db& db, qint64 cardId, qint64 logId)
{
    if (!db.scalar(QStringLiteral("SELECT 1 FROM AAAAACR WHERE LogID = ? AND CardID = ? AND ChipOwed = 1"), {logId, cardId}).isValid())
        return -1;
    db.run(QStringLiteral("UPDATE AAAAACR SET ChipOwed = 0 WHERE LogID = ?"), {logId});
    return 0;
}

// Undoes a bill's effect on its card: stored value, points, accumulated sum and free uses, in that
// order. Stored value comes first because it can be refused: when a return's credit has since been
// spent past the overdraft, the code is passed on before anything else changes.
int creditCardOnReversal(Db& db, qint64 originalId, qint64 copyId)
{
    // Entries are booked against the original bill, because the nets below are taken from its log
    // rows.
    Q_UNUSED(copyId);
    const QDateTime now = QDateTime::currentDateTime();
    int sign = 1;
    const qint64 card = cardOfBill(db, originalId, &sign);
    if (card <= 0)
        return 0;
    // Stored value: the net of the bill's log rows goes back (a sale's spending returns to the
    // card, a return's credit leaves it), so a second reversal finds nothing.
    const double net = roundAmount(db.scalar(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAACR WHERE BillID = ? AND CardID = ?"),
                                             {originalId, card})
                                       .toDouble());
    // A sale that took 80 has a net of -80, so 80 goes back and the net is then 0.
    if (std::fabs(net) > 0.005) {
        const ValueChange v = changeStoredValue(db, QString(), QString(), card, -net, valuekind::kReversal, originalId, now);
        if (v.code < 0)
            return v.code;
        oweToChip(db, v);
    }
    const double points = db.scalar(QStringLiteral("SELECT COALESCE(SUM(Points), 0) FROM AAAAACQ WHERE BillID = ? AND CardID = ?"),
                                     {originalId, card})
                              .toDouble();
    // Kind 6 marks the points entry as a reversal; retakeCardOnReversalUndo finds it by that
    // number.
    if (const int r = takeBillPoints(db, card, originalId, points, 6, now))
        return r;
    // The accumulated sum and free uses: a reversal and its undoing alternate, so each gives back
    // or takes again the bill's whole share.
    db.run(QStringLiteral("UPDATE AAAAACW SET NowSumTo = NowSumTo - ? WHERE CardID = ?"), {sign * billGoods(db, originalId), card});
    // The opposite sign gives back the uses a sale took, or takes again those a return gave back.
    useFreeWares(db, card, originalId, -sign);
    return 0;
}

// Puts a reversed bill back on its card, mirroring creditCardOnReversal step by step. It can be
// refused with -3 when the card no longer holds what the reversal returned.
int retakeCardOnReversalUndo(Db& db, qint64 originalId, qint64 copyId)
{
    Q_UNUSED(copyId);
    const QDateTime now = QDateTime::currentDateTime();
    int sign = 1;
    const qint64 card = cardOfBill(db, originalId, &sign);
    if (card <= 0)
        return 0;
    // What the reversals gave back net of earlier undoings: exactly that is taken again.
    const double given = roundAmount(db.scalar(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAACR WHERE BillID = ? "
                                                              "AND CardID = ? AND Kind IN (?, ?)"),
                                               {originalId, card, valuekind::kReversal, valuekind::kReversalUndo})
                                         .toDouble());
    // After a reversal gave back 80 the sum is 80, so -80 is booked. The sum is then 0, and a
    // repeated call moves no stored value.
    if (std::fabs(given) > 0.005) {
        const ValueChange v = changeStoredValue(db, QString(), QString(), card, -given, valuekind::kReversalUndo, originalId, now);
        if (v.code < 0)
            return v.code;
        oweToChip(db, v);
    }
    // Only reversal and undo entries are summed. If the reversal took 40 points the sum is -40,
    // and 40 are booked again under kind 7; the bill's original points must stay out, or they
    // would cancel the figure.
    const double points = db.scalar(QStringLiteral("SELECT COALESCE(SUM(Points), 0) FROM AAAAACQ WHERE BillID = ? AND CardID = ? "
                                                   "AND Kind IN (6, 7)"),
                                    {originalId, card})
                              .toDouble();
    if (const int r = takeBillPoints(db, card, originalId, points, 7, now))
        return r;
    db.run(QStringLiteral("UPDATE AAAAACW SET NowSumTo = NowSumTo + ? WHERE CardID = ?"), {sign * billGoods(db, originalId), card});
    // Uses the bill's own sign again, so a sale takes its free uses once more.
    useFreeWares(db, card, originalId, sign);
    return 0;
}

} // namespace tarvo::engine
