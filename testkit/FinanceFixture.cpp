#include "FinanceFixture.h"
#include "BillStore.h"
#include "Posting.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <stdexcept>

namespace testkit {

qint64 postFinanceBill(const QString& databaseFile, const FinanceFixture& fx, int type, const QString& date, const QString& number,
                       const QString& client, const QList<PostedGoods>& goods, double paid, double discount, bool prepay)
{
    tarvo::Db db;
    db.open(databaseFile, false);
    tsql::installFunctions(db.handle());
    tarvo::Transaction tx(db);
    const qint64 id = tarvo::engine::nextBillId(db);
    double total = 0;
    for (const PostedGoods& g : goods)
        total += g.amount;
    db.run(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, PersonID, StockID, CompanyID, "
                          "IsPrepareBill, SumTo, Summary) VALUES (?, ?, 3, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {id, type, date, number, client, fx.staff, goods.isEmpty() ? QString() : fx.store, fx.company, prepay ? 1 : 0,
            goods.isEmpty() ? paid : total, number});
    for (const PostedGoods& g : goods)
        db.run(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, WareID, StockID, Quantity, Price, TaxPrice, SumTo, "
                              "TaxSumTo, Orientation) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1001)"),
               {tarvo::engine::nextDetailId(db), id, type, fx.ware, fx.store, g.quantity, g.amount / g.quantity, g.amount / g.quantity,
                g.amount, g.amount});
    // A goods bill's money comes in its payment row (1010); a receipt's or payment's is its own
    // account row.
    if (paid != 0)
        db.run(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, AccountID, SumTo, Orientation) VALUES "
                              "(?, ?, ?, '0000100003', ?, ?)"),
               {tarvo::engine::nextDetailId(db), id, type, paid, goods.isEmpty() ? 1001 : 1010});
    if (discount != 0)
        db.run(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, AccountID, SumTo, Orientation) VALUES "
                              "(?, ?, ?, '000040000300006', ?, 1011)"),
               {tarvo::engine::nextDetailId(db), id, type, discount});
    const tarvo::engine::BillActor who{QStringLiteral("00000"), fx.company, QStringLiteral("fixture:1")};
    const int code = tarvo::engine::postBill(db, who, id, 0).code;
    if (code != 0)
        throw std::runtime_error("finance fixture: posting refused a bill, code " + std::to_string(code));
    tx.commit();
    return id;
}

FinanceFixture buildFinanceFixture(const QString& databaseFile)
{
    FinanceFixture fx;
    {
        tarvo::Db db;
        db.open(databaseFile, false);
        tsql::installFunctions(db.handle());
        db.exec(QStringLiteral(
            "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
            "INSERT INTO AAAAABY (SelfID, ParentID, NodeSum, CodeName, LongName) VALUES ('00001', '00000', 0, 'C1', '甲客户'), "
            "('00002', '00000', 0, 'S1', '乙供应商');"
            "INSERT INTO AAAAAEO (SelfID, ParentID, NodeSum, CodeName, LongName) VALUES ('00001', '00000', 0, 'K1', '总仓');"
            "INSERT INTO AAAAADG (SelfID, ParentID, NodeSum, CodeName, LongName) VALUES ('00001', '00000', 0, 'E1', '张三');"
            "INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, CodeName, LongName, CostingMode, UnitName0, Standard) VALUES "
            "('00001', '00000', 0, 'P-01', '钢笔', 0, '支', '黑色');"));
    }
    fx.purchase = postFinanceBill(databaseFile, fx, 112, QStringLiteral("2024-03-01"), QStringLiteral("JH-1"), fx.s1, {{10, 500}}, 100, 0);
    fx.sale = postFinanceBill(databaseFile, fx, 115, QStringLiteral("2024-03-05"), QStringLiteral("XS-1"), fx.c1, {{3, 300}}, 100, 10);
    fx.saleReturn = postFinanceBill(databaseFile, fx, 116, QStringLiteral("2024-03-06"), QStringLiteral("XT-1"), fx.c1, {{1, 100}}, 0, 0);
    fx.receipt = postFinanceBill(databaseFile, fx, 171, QStringLiteral("2024-03-07"), QStringLiteral("SK-1"), fx.c1, {}, 50, 0);
    fx.prepay = postFinanceBill(databaseFile, fx, 171, QStringLiteral("2024-03-08"), QStringLiteral("SK-2"), fx.c1, {}, 30, 0, true);
    return fx;
}

FinanceFixture buildFinanceFixture(const TestServer& server) { return buildFinanceFixture(server.databaseFile()); }

} // namespace testkit
