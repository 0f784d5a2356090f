#include "DemoShop.h"
#include "LedgerStatements.h"
#include "OpeningBooks.h"
#include "OperatorRights.h"
#include "TarvoDb.h"
#include <QDate>

namespace tarvo::engine {

namespace {

constexpr const char* kCompany = "00001";

struct Ware
{
    const char* code;
    const char* name;
    const char* shortName;
    const char* pinyin;
    const char* standard;
    const char* unit;      // base unit
    const char* barcode;
    double retail, wholesale, purchase;
    int costingMode;
    int strictSerial;
    int usefulLifeDays;
};

struct Edition
{
    const char* classes[4];
    const char* classPinyin[4];
    Ware wares[4];           // boxed, weighed, serial, batch: one under each class
    const char* boxUnit;
    double boxRate;
};

// The shop of the standard edition and the parts shop of the car-parts edition, each with one ware
// of every kind a shop meets on its first day.
const Edition kStandard{
    {"饮料", "散装食品", "小家电", "乳制品"},
    {"YL", "SZSP", "XJD", "RZP"},
    {{"YL001", "农夫矿泉水550ml", "矿泉水", "NFKQS", "550ml", "瓶", "6900000000017", 2.00, 1.50, 1.00, 0, 0, 0},
     {"20001", "东北大米", "大米", "DBDM", "散装", "千克", "", 6.00, 5.20, 4.00, 0, 0, 0},
     {"JD001", "电热水壶1.7L", "电水壶", "DRSH", "1.7L", "台", "6900000000024", 89.00, 75.00, 60.00, 0, 1, 0},
     {"RP001", "原味酸奶200g", "酸奶", "YWSN", "200g", "盒", "6900000000031", 5.50, 4.80, 3.50, 3, 0, 21}},
    "箱",
    24,
};
const Edition kCarParts{
    {"润滑油", "散装油液", "电器件", "制动件"},
    {"RHY", "SZYY", "DQJ", "ZDJ"},
    {{"YL001", "全合成机油5W-30 4L", "机油", "QHCJY", "4L", "瓶", "6900000001014", 268.00, 230.00, 180.00, 0, 0, 0},
     {"20001", "散装防冻液", "防冻液", "SZFDL", "散装", "升", "", 12.00, 10.00, 7.00, 0, 0, 0},
     {"JD001", "免维护蓄电池60Ah", "蓄电池", "MWHXDC", "60Ah", "个", "6900000001021", 460.00, 420.00, 330.00, 0, 1, 0},
     {"RP001", "前刹车片", "刹车片", "QSCP", "前轮", "套", "6900000001038", 180.00, 150.00, 110.00, 3, 0, 0}},
    "箱",
    4,
};

QString id5(int n) { return QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')); }

void mustOpen(int code, const char* step)
{
    if (code != 0)
        throw DbError(QStringLiteral("demo shop: %1 refused (%2)").arg(QLatin1String(step)).arg(code).toStdString());
}

// A rights string granting the operations of the modules.
QString rightsOf(std::initializer_list<std::pair<int, std::initializer_list<int>>> grants)
{
    QString limit(kLimitLength, QLatin1Char(' '));
    for (const auto& [module, operations] : grants)
        for (int op : operations)
            limit[module * 7 + op - 1] = QLatin1Char('1');
    return limit;
}

} // namespace

DemoShop fillDemoShop(Db& db, DemoEdition edition, const QString& openDate)
{
    const Edition& e = edition == DemoEdition::CarParts ? kCarParts : kStandard;
    const DemoShop shop;

    // Stores: the shop floor sells at the till, the back store takes deliveries.
    db.run(QStringLiteral("INSERT INTO AAAAAEO (SelfID, ParentID, NodeSum, NodeIndex, OrderNo, IndexID, CodeName, LongName, ShortName, "
                          "Bopomofo, ForRetail) VALUES (?, '00000', 0, 1, 1, 1, 'MD', '门店', '门店', 'MD', 1), "
                          "(?, '00000', 0, 1, 2, 2, 'HC', '后仓', '后仓', 'HC', 0)"),
           {shop.shopStore, shop.backStore});
    db.run(QStringLiteral("UPDATE AAAAAEO SET NodeSum = 2 WHERE SelfID = '00000'"));

    // Units, then the classes with one ware each.
    const QStringList units{QString::fromUtf8(e.wares[0].unit), QString::fromUtf8(e.boxUnit), QString::fromUtf8(e.wares[1].unit),
                            QString::fromUtf8(e.wares[2].unit), QString::fromUtf8(e.wares[3].unit)};
    for (int i = 0; i < units.size(); ++i)
        db.run(QStringLiteral("INSERT INTO AAAAAFN (SelfID, ParentID, NodeSum, NodeIndex, OrderNo, IndexID, CodeName, LongName, ShortName) "
                              "VALUES (?, '00000', 0, 1, ?, ?, ?, ?, ?)"),
               {id5(i + 1), i + 1, i + 1, QStringLiteral("D%1").arg(i + 1), units[i], units[i]});
    db.run(QStringLiteral("UPDATE AAAAAFN SET NodeSum = ? WHERE SelfID = '00000'"), {units.size()});
    const QString wareIds[4] = {shop.boxed, shop.weighed, shop.serial, shop.batch};
    const QString unitIds[4] = {id5(1), id5(3), id5(4), id5(5)};
    int index = 0;
    for (int c = 0; c < 4; ++c) {
        const QString cls = id5(c + 1);
        db.run(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, NodeIndex, OrderNo, IndexID, CodeName, LongName, "
                              "ShortName, Bopomofo) VALUES (?, '00000', 1, 1, ?, ?, ?, ?, ?, ?)"),
               {cls, c + 1, ++index, QStringLiteral("L%1").arg(c + 1), QString::fromUtf8(e.classes[c]), QString::fromUtf8(e.classes[c]),
                QString::fromUtf8(e.classPinyin[c])});
        const Ware& w = e.wares[c];
        db.run(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, NodeIndex, OrderNo, IndexID, CodeName, LongName, "
                              "ShortName, Bopomofo, Standard, BarCode, UnitID, UnitName0, CostingMode, StrictSerial, UsefulLifeDay, "
                              "PriceRetail, PrepPrice1, PrepPrice2, PrepPrice3, IntoPrice, StandardPrice, IntoPriceHis, "
                              "DefaultStockID, WarningDown) "
                              "VALUES (?, ?, 0, 2, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {wareIds[c], cls, ++index, QString::fromUtf8(w.code), QString::fromUtf8(w.name), QString::fromUtf8(w.shortName),
                QString::fromUtf8(w.pinyin), QString::fromUtf8(w.standard), QString::fromUtf8(w.barcode), unitIds[c],
                QString::fromUtf8(w.unit), w.costingMode, w.strictSerial, w.usefulLifeDays, w.retail, w.wholesale, w.wholesale,
                w.wholesale, w.purchase, w.purchase, w.purchase, shop.shopStore, c == 0 ? 24.0 : 0.0});
    }
    db.run(QStringLiteral("UPDATE AAAAAFT SET NodeSum = 4 WHERE SelfID = '00000'"));
    // The boxed ware's box: its own barcode and its prices for the box.
    const Ware& boxed = e.wares[0];
    db.run(QStringLiteral("INSERT INTO AAAAAFX (WareID, UnitRowNumber, UnitID, UnitName, BarCode, UnitRate, PriceRetail, PrepPrice1, "
                          "PrepPrice2, PrepPrice3, IntoPrice, StandardPrice) VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {shop.boxed, id5(2), QString::fromUtf8(e.boxUnit), QStringLiteral("1") + QString::fromUtf8(boxed.barcode).mid(1),
            e.boxRate, boxed.retail * e.boxRate, boxed.wholesale * e.boxRate, boxed.wholesale * e.boxRate,
            boxed.wholesale * e.boxRate, boxed.purchase * e.boxRate, boxed.purchase * e.boxRate});

    // Partners: the till's walk-in customer, a client who buys on account, a supplier.
    db.run(QStringLiteral("INSERT INTO AAAAABY (SelfID, ParentID, NodeSum, NodeIndex, OrderNo, IndexID, CodeName, LongName, ShortName, "
                          "Bopomofo, isClient, Linkman, Telephone) VALUES "
                          "(?, '00000', 0, 1, 1, 1, 'LS', '零售客户', '零售客户', 'LSKH', 1, '', ''), "
                          "(?, '00000', 0, 1, 2, 2, ?, '街坊便利店', '街坊便利', 'JFBLD', 1, '赵敏', '020-81234567'), "
                          "(?, '00000', 0, 1, 3, 3, ?, '城东食品批发部', '城东批发', 'CDSPPFB', 2, '钱进', '020-87654321')"),
           {shop.walkIn, shop.client, shop.clientCode, shop.supplier, shop.supplierCode});
    db.run(QStringLiteral("UPDATE AAAAABY SET NodeSum = 3 WHERE SelfID = '00000'"));

    // Staff: the cashier, who logs in at the till, and a salesman for the bills.
    db.run(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, NodeSum, NodeIndex, OrderNo, IndexID, CodeName, LongName, ShortName, "
                          "Bopomofo, CompanyID, WorkDate) VALUES "
                          "(?, '00000', 0, 1, 1, 1, ?, '王小丽', '小丽', 'WXL', ?, ?), "
                          "(?, '00000', 0, 1, 2, 2, 'YW01', '李明', '李明', 'LM', ?, ?)"),
           {shop.cashier, shop.cashierCode, kCompany, openDate, shop.salesman, kCompany, openDate});
    db.run(QStringLiteral("UPDATE AAAAADG SET NodeSum = 2 WHERE SelfID = '00000'"));
    // The cashier's rights: retail sales and returns (view, enter, post, print), posting, holding
    // a bill and the ware queries of the till's grid.
    db.run(QStringLiteral("INSERT INTO AAAAACV (PersonID, PASSWORD, \"LIMIT\", SysID) VALUES (?, '', ?, 0)"),
           {shop.cashier, rightsOf({{117, {1, 2, 3, 4, 5}}, {118, {1, 2, 3, 4, 5}}, {404, {1}}, {582, {1}}, {585, {1}}})});

    // What a shop expects when it sells: a sale takes the ware's price and shows the discount, the
    // ware picker shows the stock, and a bill row may be entered in boxes.
    db.run(QStringLiteral("UPDATE AAAAAFQ SET STATS = 1 WHERE \"Order\" IN (2, 9, 11, 29)"));
    db.run(QStringLiteral("INSERT OR REPLACE INTO AAAAAFH (Name, Value, Description) VALUES (?, ?, '软件版本')"),
           {QString::fromLatin1(kDemoEditionSetting),
            QString::fromLatin1(edition == DemoEdition::CarParts ? kEditionCarParts : kEditionStandard)});
    // Opening stock: a pallet of the boxed ware in the back store and two boxes on the shop floor,
    // a sack weighed out, three serial-numbered pieces and two batches.
    const QDate open = QDate::fromString(openDate, Qt::ISODate);
    auto stock = [&](const QString& ware, const QString& store, double q, double price, const QString& block = QString(),
                     int lifeDays = 0, const QString& serials = QString()) {
        OpeningStockRow row;
        row.company = QString::fromLatin1(kCompany);
        row.ware = ware;
        row.store = store;
        row.quantity = q;
        row.price = price;
        row.sumTo = q * price;
        row.blockNumber = block;
        if (lifeDays > 0) {
            row.produceDate = open.addDays(-2).toString(Qt::ISODate);
            row.overdueDate = open.addDays(lifeDays - 2).toString(Qt::ISODate);
        }
        row.serialText = serials;
        row.supplier = shop.supplier;
        if (saveOpeningStockRow(db, row) < 0)
            throw DbError("demo shop: an opening stock row was refused");
    };
    stock(shop.boxed, shop.backStore, 10 * e.boxRate, boxed.purchase);
    stock(shop.boxed, shop.shopStore, 2 * e.boxRate, boxed.purchase);
    stock(shop.weighed, shop.shopStore, 50, e.wares[1].purchase);
    QString serials;
    for (int i = 1; i <= 3; ++i)
        serials += QStringLiteral("SN%1%2\r\r").arg(QString::fromUtf8(e.wares[2].code)).arg(i, 4, 10, QLatin1Char('0'));
    stock(shop.serial, shop.shopStore, 3, e.wares[2].purchase, QString(), 0, serials);
    const int life = e.wares[3].usefulLifeDays;
    stock(shop.batch, shop.shopStore, 12, e.wares[3].purchase, open.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("A"), life);
    stock(shop.batch, shop.shopStore, 12, e.wares[3].purchase, open.addDays(-5).toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("B"),
          life);

    // The opening stock balances against paid-in capital, and the books are open for business.
    mustOpen(settleOpeningCapital(db, QString::fromLatin1(kCompany)), "settling the opening capital");
    mustOpen(openBooks(db, QString::fromLatin1(kCompany), openDate), "opening the books");
    setFiscalYear(db, open.year());
    return shop;
}

} // namespace tarvo::engine
