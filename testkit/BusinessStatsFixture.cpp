/*
 * Extends the finance fixture in two ways: plain SQL updates for master data, and real money bills
 * sent through the posting engine so that their bookings arise as in production. The finance
 * fixture must be built first, since the updates and bills refer to its sale, partners, staff and
 * company.
 */
#include "BusinessStatsFixture.h"
#include "BillStore.h"
#include "Posting.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <stdexcept>

namespace testkit {

qint64 postFinanceMoney(const QString& databaseFile, const FinanceFixture& fx, int type, const QString& date, const QString& number,
                        const QString& client, const QList<MoneyRow>& rows)
{
    tarvo::Db db;
    db.open(databaseFile, false);
    tsql::installFunctions(db.handle());
    // Ids, header, rows and posting share one transaction, committed only after posting returned
    // 0; a refusal throws before the commit.
    tarvo::Transaction tx(db);
    const qint64 id = tarvo::engine::nextBillId(db);
    double total = 0;
    // Only the 1001 rows make up the bill's total. Adding the 1010 money rows would count the
    // amount twice: QT-1 has 20 on each side and a total of 20.
    for (const MoneyRow& r : rows)
        total += r.orientation == 1001 ? r.amount : 0;
    db.run(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, PersonID, CompanyID, SumTo, Summary) "
                          "VALUES (?, ?, 3, ?, ?, ?, ?, ?, ?, ?)"),
           {id, type, date, number, client, fx.staff, fx.company, total, number});
    for (const MoneyRow& r : rows)
        db.run(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, AccountID, SumTo, Orientation) VALUES (?, ?, ?, ?, ?, ?)"),
               {tarvo::engine::nextDetailId(db), id, type, r.account, r.amount, r.orientation});
    const tarvo::engine::BillActor who{QStringLiteral("00000"), fx.company, QStringLiteral("fixture:money")};
    const int code = tarvo::engine::postBill(db, who, id, 0).code;
    if (code != 0)
        throw std::runtime_error("business fixture: posting refused " + number.toStdString() + ", code " + std::to_string(code));
    tx.commit();
    return id;
}

BusinessStatsFixture buildBusinessStatsFixture(const TestServer& server)
{
    BusinessStatsFixture fx;
    // Fills just the inherited part; income and expense stay 0 until their bills are posted.
    static_cast<FinanceFixture&>(fx) = buildFinanceFixture(server);
    // The cast turns a text id into its number, so 00001 gets index 1.
    server.sql(QStringLiteral(
        "UPDATE AAAAABY SET IndexID = CAST(SelfID AS INTEGER); UPDATE AAAAADG SET IndexID = CAST(SelfID AS INTEGER); "
        "UPDATE AAAAADG SET SaleBounty = 5 WHERE SelfID = '00001'; "
        "INSERT INTO AAAAACL (SelfID, ParentID, NodeSum, CodeName, LongName) VALUES ('00001', '00000', 0, 'F1', '顺路快运');"));
    server.sql(QStringLiteral("UPDATE AAAAABG SET MemoOne = '张三,李四', FreightID = '00001', AuditingMan = '00001' WHERE BillID = %1")
                   .arg(fx.sale));
    const QString day = QStringLiteral("2024-03-04");
    fx.income = postFinanceMoney(server.databaseFile(), fx, 175, day, QStringLiteral("QT-1"), fx.c1,
                                 {{QStringLiteral("000030000300003"), 20, 1001}, {QStringLiteral("0000100003"), 20, 1010}});
    fx.expense = postFinanceMoney(server.databaseFile(), fx, 174, day, QStringLiteral("FY-1"), fx.s1,
                                  {{QStringLiteral("000040000300005"), 30, 1001}, {QStringLiteral("0000100003"), 30, 1010}});
    return fx;
}

} // namespace testkit
