/*
 * Seeds a test server and signs a client data module in to it, so that each test drives real
 * client code against real tables. Bills enter as rows written straight into the database, and
 * posting then goes through the client's server call. The fixture also resets process-wide state,
 * namely the module pointer, the configuration cache and the scripted dialogs, which would
 * otherwise carry over from one test to the next.
 */
#pragma once
// A real TarvoServer with a store, a partner and three wares, a data module logged in to it as the
// administrator, every configuration item off and the modal seam scripted; posted() stores and
// posts a bill of one goods row through the server, draft() stores a draft.
#include "ClientLogin.h"
#include "Dispatch.h"
#include "TestServer.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uSeams.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

class JournalSessionTest : public ::testing::Test
{
protected:
    // A failed ASSERT leaves this method at once and the test body is skipped, but TearDown still
    // runs.
    void SetUp() override
    {
        ASSERT_TRUE(server.serveWithoutLogin());
        server.sql(QStringLiteral(
            "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', 'partner');"
            "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', 'store one');"
            "INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', 'clerk');"
            "INSERT INTO AAAAAFT (SelfID, ParentID, LongName, CodeName, CostingMode, StrictSerial, IntoPrice) VALUES "
            "('W0', '00000', 'average', 'A0', 0, 0, 10), ('W1', '00000', 'fifo', 'A1', 1, 0, 10), ('WS', '00000', 'serial', 'AS', 0, 1, 0);"));
        dm = std::make_unique<TDataModule1>();
        DataModule1 = dm.get();
        ASSERT_TRUE(testkit::logInClient(*dm, server));
        // Cleared after the login, so no value the login may have left in the cache decides how a
        // test runs.
        std::fill(std::begin(SysConfigCache), std::end(SysConfigCache), false);
        seam::scriptModal(true);
        seam::takeAsked();
    }
    void TearDown() override
    {
        seam::scriptModal(false);
        // Uses up answers a test queued but never needed; a leftover would answer the first
        // question of the next test.
        while (seam::pendingAnswers() > 0)
            seam::askModal({}, [] { return QVariant(); });
        std::fill(std::begin(SysConfigCache), std::end(SysConfigCache), false);
        DataModule1 = nullptr;
    }
    // Taking the questions empties the record, so a second call returns only what was asked since;
    // tests also call it just to discard earlier ones.
    static QStringList askedTexts()
    {
        QStringList t;
        for (const auto& r : seam::takeAsked())
            t << r.text;
        return t;
    }
    // A draft of one goods row (and a cash row when given), number "N<id>".
    qint64 draft(int type, const char* ware, double q, double amount, double price = 0, const QString& date = QStringLiteral("2024-03-05"))
    {
        // Ids go up in steps of 100 (100, 200, ...), leaving room for the goods row at id + 1 and
        // for bills a test inserts itself in between.
        const qint64 id = ++nextId * 100;
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, StockID, CompanyID, AuditingMan) "
                                  "VALUES (%1, %2, 1, '%3', 'N%1', 'C1', 'K1', '00001', '00000')")
                       .arg(id)
                       .arg(type)
                       .arg(date));
        // Without a positive price the unit price is amount / q, so 4 pieces for 40 give 10; a
        // zero quantity gives 0 instead of dividing.
        server.sql(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, PRICE, TaxSumTo, SumTo, Orientation, StockID) "
                                  "VALUES (%1, %2, '%3', %4, %5, %6, %6, 1001, 'K1')")
                       .arg(id + 1)
                       .arg(id)
                       .arg(QLatin1String(ware))
                       .arg(q)
                       .arg(price > 0 ? price : (q != 0 ? amount / q : 0))
                       .arg(amount));
        return id;
    }
    qint64 posted(int type, const char* ware, double q, double amount)
    {
        const qint64 id = draft(type, ware, q, amount);
        // Starts at -9 so that a call which never sets the result fails the check for 0.
        QVariant result = -9, o1, o2, o3, o4;
        EXPECT_TRUE(DataModule1->TryCall(disp::PostSavedBill, GetOperatorID(), QStringLiteral("00001"), EditionCode, id, type, 0, 0,
                                         Var(result), Var(o1), Var(o2), Var(o3), Var(o4)));
        EXPECT_EQ(result.toInt(), 0);
        return id;
    }
    QString text(const QString& sql) const { return server.scalar(sql).toString(); }
    double num(const QString& sql) const { return server.scalar(sql).toDouble(); }

    // Declared before dm, so the data module is destroyed first, while its server still exists.
    testkit::TestServer server;
    std::unique_ptr<TDataModule1> dm;
    int nextId = 0;
};
