#include "SalesFixture.h"
#include "RawClient.h"
#include "SaleArgs.h"
#include "TestServer.h"
#include "args/MethodArgs.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"

namespace testkit {

namespace {

// A logged-in administrator's session on the server's account set.
std::unique_ptr<RawClient> adminSession(const TestServer& server)
{
    auto c = std::make_unique<RawClient>(server.port());
    c->openSet(server.accountSet());
    return c;
}

QString companyOf(const TestServer& server)
{
    return server.scalar(QString::fromUtf8(kAdminCompanySql)).toString();
}

} // namespace

qint64 postSalesBill(const TestServer& server, int type, const QString& date, const QString& client, const QList<SalesFixtureRow>& rows,
                     double cash, double discount)
{
    auto c = adminSession(server);
    const QString company = companyOf(server);
    const auto& mp = tarvo::engine::masterPositions();
    const auto& rp = tarvo::engine::rowPositions();
    QVariantList master = saleMaster(company);
    master[3] = date;
    master[6] = type;
    setColumn(master, mp, "ClientID", client);
    setColumn(master, mp, "PersonID", QStringLiteral("00001"));
    setColumn(master, mp, "StockID", QStringLiteral("00001"));
    if (c->result(disp::BeginSaveGroup, {master[0], master[1], -9}) != 0)
        return 0;
    const int id = c->result(disp::SaveBillMaster, master);
    if (id <= 0)
        return 0;
    auto save = [&](QVariantList row) { return c->result(disp::SaveBillDetail, row) >= 0; };
    for (const SalesFixtureRow& r : rows) {
        QVariantList row = saleRow(id, company);
        const double amount = r.quantity * r.price;
        setColumn(row, rp, "WareID", r.ware);
        setColumn(row, rp, "StockID", QStringLiteral("00001"));
        setColumn(row, rp, "Quantity", r.quantity);
        setColumn(row, rp, "Price", r.price);
        setColumn(row, rp, "DiscountPrice", r.price);
        setColumn(row, rp, "TaxPrice", r.price);
        setColumn(row, rp, "SumTo", amount);
        setColumn(row, rp, "DiscountSumTo", amount);
        setColumn(row, rp, "TaxSumTo", amount);
        if (!save(row))
            return 0;
    }
    const std::pair<int, double> money[] = {{1010, cash}, {1011, discount}};
    for (const auto& [orientation, sum] : money) {
        if (sum == 0)
            continue;
        QVariantList row = saleRow(id, company);
        setColumn(row, rp, "WareID", QString());
        setColumn(row, rp, "Quantity", 0.0);
        setColumn(row, rp, "AccountID", orientation == 1010 ? QStringLiteral("0000100003") : QString());
        setColumn(row, rp, "SumTo", sum);
        setColumn(row, rp, "TaxSumTo", 0.0);
        setColumn(row, rp, "Orientation", orientation);
        if (!save(row))
            return 0;
    }
    QVariantList post = postSale(master, id);
    post[args::PostSavedBill::BillType] = type;
    const wire::Message m = c->call(disp::PostSavedBill, post);
    if (m.kind != wire::Kind::Answer || m.answer.args.value(args::PostSavedBill::Result).toInt() != 0)
        return 0;
    if (c->result(disp::EndSaveGroup, {master[0], master[1], 1, -9}) != 0)
        return 0;
    return id;
}

int reverseSalesBill(const TestServer& server, qint64 billId)
{
    auto c = adminSession(server);
    return c->result(disp::RedReverseBill, {QStringLiteral("00000"), companyOf(server), billId, 0, 0, 0, 0, -9});
}

SalesFixture buildSalesFixture(const TestServer& server)
{
    SalesFixture fx;
    fx.company = companyOf(server);
    server.sql(QStringLiteral(
        "INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, CodeName, LongName, PriceRetail, CostingMode) VALUES "
        "('00001', '00000', 1, 'C1', '饮料', 0, 0), ('00002', '00000', 1, 'C2', '零食', 0, 0), "
        "('0000100001', '00001', 0, 'W1', '可乐', 18, 0), ('0000100002', '00001', 0, 'W2', '雪碧', 12, 0), "
        "('0000200001', '00002', 0, 'W3', '薯片', 35, 0);"
        "INSERT INTO AAAAABY (SelfID, ParentID, CodeName, LongName) VALUES ('00001', '00000', 'A', '甲客户'), "
        "('00002', '00000', 'B', '乙客户'), ('00003', '00000', 'P', '丙供应商');"
        "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('00001', '00000', '总仓');"
        "INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('00001', '00000', '王五');"));
    auto c = adminSession(server);
    if (c->result(disp::OpenBooks, {QStringLiteral("00000"), fx.company, 2025, QStringLiteral("2025-01-01"), 1, -9}) != 0)
        return fx;
    fx.p1 = postSalesBill(server, 112, QStringLiteral("2025-03-02"), fx.p,
                          {{fx.w1, 10, 8}, {fx.w2, 10, 5}, {fx.w3, 5, 20}});
    fx.s1 = postSalesBill(server, 115, QStringLiteral("2025-03-05"), fx.a, {{fx.w1, 4, 15}, {fx.w2, 2, 10}}, 50, 5);
    fx.s2 = postSalesBill(server, 115, QStringLiteral("2025-07-10"), fx.b, {{fx.w1, 2, 16}, {fx.w3, 1, 30}});
    fx.r1 = postSalesBill(server, 116, QStringLiteral("2025-07-12"), fx.a, {{fx.w1, 1, 15}});
    fx.s3 = postSalesBill(server, 115, QStringLiteral("2025-07-15"), fx.b, {{fx.w2, 1, 10}});
    if (fx.s3 > 0 && reverseSalesBill(server, fx.s3) != 0)
        fx.s3 = -fx.s3;
    return fx;
}

void buildSalesBench(const QString& databaseFile, int wares, int classes, int rows)
{
    tarvo::Db db;
    db.open(databaseFile, false);
    tsql::installFunctions(db.handle());
    db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    db.run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                          "INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, CodeName, LongName) "
                          "SELECT printf('%05d', i), '00000', 1, 'K' || i, '类' || i FROM n"),
           {classes});
    db.run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
                          "INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, CodeName, LongName, PriceRetail, UnitName0) "
                          "SELECT printf('%05d%05d', i % ? + 1, i / ? + 1), printf('%05d', i % ? + 1), 0, 'W' || i, '商品' || i, "
                          "12 + i % 7, '个' FROM n"),
           {wares, classes, classes, classes});
    db.run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                          "INSERT INTO AAAAABY (SelfID, ParentID, CodeName, LongName) SELECT printf('%05d', i), '00000', 'C' || i, "
                          "'客户' || i FROM n"));
    db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.bench_ware; CREATE TEMP TABLE bench_ware (k INTEGER PRIMARY KEY, SelfID TEXT);"));
    db.run(QStringLiteral("INSERT INTO temp.bench_ware (k, SelfID) SELECT row_number() OVER (ORDER BY SelfID) - 1, SelfID FROM AAAAAFT "
                          "WHERE NodeSum = 0 AND SelfID <> '00000'"));
    const int bills = std::max(1, rows / 10);
    db.run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                          "INSERT INTO AAAAABG (BillID, BillType, Draft, Number, Date, ClientID, CompanyID, StockID, AuditingMan, "
                          "OldAbolish, Abolish, FiscalYear, Period) "
                          "SELECT i, CASE WHEN i % 20 = 0 THEN 116 ELSE 115 END, 2, 'XS-' || i, d, printf('%05d', i % 1000 + 1), '00001', "
                          "'00001', '00000', CASE WHEN i % 50 = 0 THEN 'T' ELSE 'F' END, 'F', 2025, CAST(substr(d, 6, 2) AS INTEGER) "
                          "FROM (SELECT i, date('2025-01-01', '+' || (i % 365) || ' days') AS d FROM n)"),
           {bills});
    db.run(QStringLiteral("WITH RECURSIVE n(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM n WHERE j < ? - 1) "
                          "INSERT INTO AAAAABB (BillDetailID, BillID, BillType, WareID, StockID, CompanyID, Date, Quantity, ReferQuantity, "
                          "Price, SumTo, DiscountSumTo, TaxSumTo, TaxAtion, CostSumTo, Orientation) "
                          "SELECT j + 1, B.BillID, B.BillType, w.SelfID, '00001', '00001', B.Date, s * q, 0, 10, s * q * 10, s * q * 10, "
                          "s * q * 10, 0, s * q * 6, 1001 FROM (SELECT j, 1 + j % 5 AS q, j / 10 + 1 AS bill, "
                          "(j * 2654435761) % ? AS k FROM n) x JOIN AAAAABG B ON B.BillID = x.bill "
                          "JOIN temp.bench_ware w ON w.k = x.k "
                          "JOIN (SELECT 115 AS t, -1 AS s UNION ALL SELECT 116, 1) S ON S.t = B.BillType"),
           {rows, wares});
    db.exec(QStringLiteral("COMMIT"));
    db.exec(QStringLiteral("ANALYZE"));
}

} // namespace testkit
