#pragma once
// What the administration tests share: a clerk logged in with a rights string, and a one-row bill
// stored and posted through the server.
#include "RawClient.h"
#include "TestServer.h"
#include "args/MethodArgs.h"
#include <memory>

namespace admintest {

inline const QString kAdmin = QStringLiteral("00000");
inline const QString kCompany = QStringLiteral("00001");
inline const QString kClerk = QStringLiteral("00001");

// A rights string of `length` characters holding operation 1 of each module in `modules`.
inline QString rightsWith(std::initializer_list<int> modules, int length = 4200)
{
    QString limit(length, QLatin1Char('0'));
    for (int m : modules)
        limit[m * 7] = QLatin1Char('1');
    return limit;
}

// Adds the clerk with the rights string and logs him in on a connection of his own.
inline std::unique_ptr<testkit::RawClient> clerkWith(testkit::TestServer& server, const QString& limit)
{
    server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('%1', '00000', 'clerk one');"
                              "INSERT INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('%1', '%2')")
                   .arg(kClerk, limit));
    auto clerk = std::make_unique<testkit::RawClient>(server.port());
    clerk->checkSet(server.accountSet());
    EXPECT_EQ(clerk->login(kClerk, QString()), 0);
    return clerk;
}

// Stores bill `id` of the type with one row of ware W0 in store K1 for client C1 (amount ten per
// unit) and posts it: the post's result.
inline int postOne(testkit::TestServer& server, testkit::RawClient& c, qint64 id, int type, double quantity, const QString& date)
{
    server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, PersonID, StockID, CompanyID) "
                              "VALUES (%1, %2, 1, '%3', 'C1', 'E1', 'K1', '00001');"
                              "INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, WareID, Quantity, TaxSumTo, SumTo, Orientation) "
                              "VALUES (%4, %1, %2, 'W0', %5, %6, %6, 1001)")
                   .arg(id)
                   .arg(type)
                   .arg(date)
                   .arg(id + 1)
                   .arg(quantity)
                   .arg(quantity * 10));
    return c.call(disp::PostSavedBill, {kAdmin, kCompany, QStringLiteral("MV"), id, type, 0, 0, -9, QString(), QString(), QString(),
                                        QString()})
        .answer.args.value(args::PostSavedBill::Result)
        .toInt();
}

} // namespace admintest
