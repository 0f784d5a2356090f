#pragma once
// A real TarvoServer with a ware class of two wares, a supplier and a client, a data module logged
// in as the administrator and the modal seam scripted; buy() and sell() store and post a bill of
// one goods row through the server, so costs, purchase prices, tracking and fluctuation come from
// real postings. pick() answers the master-data picker.
#include "ClientLogin.h"
#include "Dispatch.h"
#include "TestServer.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uSeams.h"
#include "uSelectDialogs.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

class PriceFormsTest : public ::testing::Test
{
protected:
    static inline const QString W1 = QStringLiteral("0000100001");
    static inline const QString W2 = QStringLiteral("0000100002");

    void SetUp() override
    {
        server.sql(QStringLiteral(
            "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
            "INSERT INTO AAAAABY (SelfID, ParentID, CodeName, LongName, Telephone) VALUES ('00001', '00000', 'GY', '供应商甲', '555'),"
            " ('00002', '00000', 'KH', '客户乙', '666');"
            "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', 'store one');"
            "INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, CodeName, LongName) VALUES ('00001', '00000', 2, 'YL', '饮料');"
            "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, WareType, Standard, UnitName0, PriceRetail, PrepPrice1, CostingMode) VALUES "
            " ('0000100001', '00001', 'KL01', '可乐', 'A型', '330ml', '瓶', 20, 12, 0),"
            " ('0000100002', '00001', 'KL02', '雪碧', 'B型', '500ml', '瓶', 6, 0, 0);"));
        dm = std::make_unique<TDataModule1>();
        DataModule1 = dm.get();
        ASSERT_TRUE(testkit::logInClient(*dm, server));
        std::fill(std::begin(SysConfigCache), std::end(SysConfigCache), false);
        SysConfigCache[50] = true;
        seam::scriptModal(true);
        seam::takeAsked();
    }
    void TearDown() override
    {
        seam::onAsk({});
        seam::scriptModal(false);
        while (seam::pendingAnswers() > 0)
            seam::askModal({}, [] { return QVariant(); });
        SelectBasicProc = nullptr;
        clientRights.reset();
        DataModule1 = nullptr;
    }
    // Stores and posts a bill of one goods row; the bill's id.
    qint64 post(int type, const QString& ware, const QString& client, double q, double price, const QString& date)
    {
        const qint64 id = ++nextId * 100;
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, StockID, CompanyID, AuditingMan) "
                                  "VALUES (%1, %2, 1, '%3', 'N%1', '%4', 'K1', '00001', '00000');"
                                  "INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, PRICE, TaxPrice, TaxSumTo, SumTo, Orientation, StockID) "
                                  "VALUES (%5, %1, '%6', %7, %8, %8, %9, %9, 1001, 'K1')")
                       .arg(id).arg(type).arg(date, client).arg(id + 1).arg(ware).arg(q).arg(price).arg(q * price));
        QVariant result = -9, o1, o2, o3, o4;
        // Flag 590: a purchase writes its price back to the ware.
        EXPECT_TRUE(DataModule1->TryCall(disp::PostSavedBill, GetOperatorID(), QStringLiteral("00001"), EditionCode, id, type, 1, 0,
                                         Var(result), Var(o1), Var(o2), Var(o3), Var(o4)));
        EXPECT_EQ(result.toInt(), 0) << "posting bill " << id;
        return id;
    }
    qint64 buy(const QString& ware, double q, double price, const QString& date = QStringLiteral("2024-03-05"))
    {
        return post(112, ware, QStringLiteral("00001"), q, price, date);
    }
    qint64 sell(const QString& ware, double q, double price, const QString& date = QStringLiteral("2024-03-06"))
    {
        return post(115, ware, QStringLiteral("00002"), q, price, date);
    }
    // The picker answers this record (kind -> id, name).
    static void pick(const QHash<QChar, std::pair<QString, QString>>& answers)
    {
        SelectBasicProc = [answers](const TPickRequest& r, QList<TPickedRecord>& out) {
            if (!answers.contains(r.Kind))
                return false;
            out = {{answers.value(r.Kind).first, answers.value(r.Kind).second}};
            return true;
        };
    }
    // From now on the session acts for operator 00001 holding exactly these rights (module,
    // operation), on the server and on the client's side.
    void limitTo(const QList<std::pair<int, int>>& held)
    {
        QString s(600 * 7, QLatin1Char('0'));
        for (auto [m, op] : held)
            s[m * 7 + op - 1] = QLatin1Char('1');
        server.sql(QStringLiteral("INSERT OR IGNORE INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('00001', '00000', '王五');"
                                  "INSERT OR REPLACE INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('00001', '%1')")
                       .arg(s));
        int result = -9;
        ASSERT_TRUE(DataModule1->TryCall(disp::UserRightOperation, QStringLiteral("00000"), QStringLiteral("00001"), 2, QStringLiteral("00001"),
                                         QString(), QStringLiteral("pw"), Var(result)));
        ASSERT_EQ(result, 0);
        ASSERT_TRUE(testkit::verifyOperator(*dm, QStringLiteral("00001"), QStringLiteral("pw")));
        clientRights = std::make_unique<testkit::OperatorRights>(held);
    }
    static QStringList askedTexts()
    {
        QStringList t;
        for (const auto& r : seam::takeAsked())
            t << r.text;
        return t;
    }
    static void settle() { QCoreApplication::processEvents(); }
    QVariant one(const QString& sql) const { return server.scalar(sql); }

    testkit::TestServer server;
    std::unique_ptr<TDataModule1> dm;
    std::unique_ptr<testkit::OperatorRights> clientRights;
    int nextId = 0;
};
