#pragma once
// What the bill tests share: save-call argument lists with a distinct value in every position,
// rows of a fetched packet by field name, and a digest of every table of an account set.
#include "BillStore.h"
#include "Packet.h"
#include "RawClient.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include "args/MethodArgs.h"
#include <QCryptographicHash>
#include <QHash>
#include <QThread>
#include <QVariantMap>
#include <functional>

namespace billtest {

inline const QString kAdmin = QStringLiteral("00000");

// The value a save position carries in test n (texts and numbers that differ per position and n).
inline QVariant valueFor(const tarvo::engine::SavePosition& p, int n)
{
    switch (p.kind) {
    case tarvo::engine::ValueKind::Text: return QStringLiteral("t%1-%2").arg(p.position).arg(n);
    case tarvo::engine::ValueKind::Integer: return qint64(p.position * 10 + n);
    case tarvo::engine::ValueKind::Real: return p.position + n / 8.0 + 0.001;
    case tarvo::engine::ValueKind::Flag: return (p.position + n) % 2 == 1;
    }
    return {};
}

// A master save of type billType: every position distinct, the date a real date.
inline QVariantList masterArgs(int billType, qint64 replaceId = 0, int draft = 1, int n = 1)
{
    QVariantList a(tarvo::engine::kMasterArgs);
    for (const auto& p : tarvo::engine::masterPositions())
        a[p.position - 1] = valueFor(p, n);
    a[0] = kAdmin;
    a[1] = QStringLiteral("00001");
    a[2] = replaceId;
    a[3] = QStringLiteral("2024-03-%1").arg(10 + n % 18);
    a[6] = billType;
    a[18] = draft;
    a[19] = QStringLiteral("D");
    a[53] = -9;
    return a;
}

// A row save for bill id, row n: a goods row of ware (or a money row of orientation when ware is
// empty), serial pairs as text.
inline QVariantList rowArgs(qint64 billId, int n, const QString& ware, int orientation = 1001, const QString& serials = {})
{
    QVariantList a(tarvo::engine::kRowArgs);
    for (const auto& p : tarvo::engine::rowPositions())
        a[p.position - 1] = valueFor(p, n);
    a[0] = kAdmin;
    a[1] = QStringLiteral("00001");
    a[2] = billId;
    a[8] = ware;
    a[30] = orientation;
    a[35] = serials;
    a[66] = -9;
    a[67] = -9;
    return a;
}

// Whether done() holds within about three seconds (what a server does after a connection drops).
inline bool eventually(const std::function<bool()>& done)
{
    for (int i = 0; i < 300; ++i) {
        if (done())
            return true;
        QThread::msleep(10);
    }
    return done();
}

// PostSavedBill of a stored bill as the forms call it; the answer's arguments (Result, Out1-4).
inline QVariantList postSaved(testkit::RawClient& c, qint64 id, int type, int flag590 = 0)
{
    return c.call(disp::PostSavedBill, {kAdmin, QStringLiteral("00001"), QStringLiteral("MV"), id, type, flag590, 0, -9, QString(),
                                        QString(), QString(), QString()})
        .answer.args;
}

using testkit::rowsOf;

// Rows of a stored bill of the test server: goods rows (orientation, ware, quantity, amount as
// SumTo and TaxSumTo, more columns as ", Col = value") and money rows (orientation, account,
// amount), their detail ids counting on from the bill's id.
struct StoredGoods
{
    int orientation;
    const char* ware;
    double quantity, amount;
    const char* extra = "";
};
struct StoredMoney
{
    int orientation;
    const char* account;
    double amount;
};
inline void storeRows(const testkit::TestServer& server, qint64 id, int type, const QList<StoredGoods>& goods,
                      const QList<StoredMoney>& money)
{
    qint64 d = id;
    for (const StoredGoods& g : goods) {
        server.sql(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, WareID, Quantity, TaxSumTo, SumTo, "
                                  "Orientation) VALUES (%1, %2, %3, '%4', %5, %6, %6, %7)")
                       .arg(++d)
                       .arg(id)
                       .arg(type)
                       .arg(QLatin1String(g.ware))
                       .arg(g.quantity)
                       .arg(g.amount)
                       .arg(g.orientation));
        if (*g.extra)
            server.sql(QStringLiteral("UPDATE AAAAAAR SET %1 WHERE BillDetailID = %2").arg(QLatin1String(g.extra).mid(2)).arg(d));
    }
    for (const StoredMoney& m : money)
        server.sql(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, AccountID, SumTo, Orientation) "
                                  "VALUES (%1, %2, %3, '%4', %5, %6)")
                       .arg(++d)
                       .arg(id)
                       .arg(type)
                       .arg(QLatin1String(m.account))
                       .arg(m.amount)
                       .arg(m.orientation));
}

// Sum of dir x SumTo over the lines that `where` selects (0 for balanced bills).
inline double ledgerImbalance(const testkit::TestServer& server, const QString& where)
{
    return server
        .scalar(QStringLiteral("SELECT COALESCE(SUM(CASE WHEN substr(AccountID, 1, 5) IN ('00001', '00004', '00006') THEN SumTo "
                               "ELSE -SumTo END), 0) FROM AAAAAAN WHERE %1")
                    .arg(where))
        .toDouble();
}

// A bill's lines as "orientation:account=SumTo" in id order.
inline QString billLines(const testkit::TestServer& server, qint64 id)
{
    return server
        .scalar(QStringLiteral("SELECT group_concat(x, ' ') FROM (SELECT Orientation || ':' || AccountID || '=' || "
                               "printf('%.2f', SumTo) AS x FROM AAAAAAN WHERE BillID = %1 ORDER BY BillDetailID)")
                    .arg(id))
        .toString();
}

// A digest of every row of every table of the test server's account set, read on a connection of
// its own.
inline QByteArray tableHash(const testkit::TestServer& server)
{
    tarvo::Db db;
    db.open(server.databaseFile(), false);
    tsql::installFunctions(db.handle());
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const QVariantList& t : db.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                                                        "ORDER BY name"))) {
        const QString table = t.value(0).toString();
        h.addData(table.toUtf8());
        // A table without rowids (the trigram index keeps two) is read in its key order.
        const bool keyed =
            db.scalar(QStringLiteral("SELECT wr FROM pragma_table_list WHERE schema = 'main' AND name = ?"), {table}).toInt() == 1;
        for (const QVariantList& r : db.rows(QStringLiteral("SELECT * FROM \"%1\"%2").arg(table, keyed ? QString() : QStringLiteral(" ORDER BY rowid"))))
            for (const QVariant& v : r)
                h.addData((v.toString() + QLatin1Char('\x1f')).toUtf8());
    }
    return h.result();
}

} // namespace billtest
