// The bank channel (messages built and logged, no transport: every payment and refund
// fails) and the cash-register SDK through our stand-in library.
#include "PayTestKit.h"

#include "MerxSecret.h"
#include "PaySession.h"
#include "TbCalls.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace paytest;

namespace {

// Unwraps a logged request in two steps. The " ABCREQ:" prefix is cut off by its length, without
// checking that it is there, and the rest is parsed as JSON. The text under reqString is then
// parsed as a second JSON document. If either parse fails the result is an empty object, so a
// malformed line shows up as failed field checks in the calling test.
QJsonObject bankMessage(const QString& logLine)
{
    const auto req = tb::jsonObject(logLine.mid(int(QStringLiteral(" ABCREQ:").size())).toUtf8());
    if (!req)
        return {};
    return tb::jsonObject(req->value("reqString").toString().toUtf8()).value_or(QJsonObject());
}

TEST(Bank, PaymentFailsAndLogsTheOrderRequest)
{
    PayFolder f;
    f.set("AliPay_Mod", "3");
    f.set("ABCSTOREID", "ST1");
    f.set("ABCCKEY", protectSecret("ck"));
    // Queues the answer of the payment-code dialog: 1 is its OK button, the text is the scanned
    // code. It has to be queued before the call that opens the dialog.
    Script::get().answer(1, "28111");
    EXPECT_EQ(tb::runCodeBarPay(f.libDir(), "B001", "AliPay", 1250), QString());
    const QStringList log = f.logLines();
    // An ASSERT, because the lines below index into the list and must not run on a shorter one.
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].startsWith(" ABCREQ:"));
    const QJsonObject m = bankMessage(log[0]);
    EXPECT_EQ(m.value("payType").toString(), "02");
    EXPECT_EQ(m.value("TrCode").toString(), "0001");
    EXPECT_EQ(m.value("TermId").toString(), "ST1");
    EXPECT_EQ(m.value("MerchantId").toString(), "ST1");
    const QJsonObject pm = m.value("privateMsg").toObject();
    // The amount goes in as 1250 fen and reaches the bank as "12.5" yuan, while the failure line
    // in the log keeps the 1250.
    EXPECT_EQ(pm.value("totalprice").toString(), "12.5");
    EXPECT_EQ(pm.value("pos_pin_code").toString(), "ST1");
    EXPECT_EQ(pm.value("type").toInt(), 2);
    EXPECT_EQ(pm.value("channel_type").toString(), "M");
    EXPECT_EQ(pm.value("product_id").toString(), "B001");
    EXPECT_EQ(log[1], QStringLiteral("订单失败, 金额:1250 "));
    // Searches the whole raw line, not just the parsed fields, so the key is caught wherever it
    // might be written.
    EXPECT_FALSE(log[0].contains("ck"));
    EXPECT_EQ(Script::get().messages, QStringList("提示|"));
}

TEST(Bank, RefundFails)
{
    PayFolder f;
    f.set("WeiXPay_Mod", "3");
    f.set("ABCSTOREID", "ST1");
    // The leading W selects WeChat and with it WeiXPay_Mod; the remaining 8801 is sent as orderno.
    EXPECT_EQ(tb::runCancelPay(f.libDir(), "W8801", 100), 0);
    const QStringList log = f.logLines();
    ASSERT_EQ(log.size(), 3);
    // A refund logs a line of its own first, so the request is at index 1 here and not at 0 as for
    // a charge.
    const QJsonObject m = bankMessage(log[1]);
    EXPECT_EQ(m.value("TrCode").toString(), "0006");
    EXPECT_EQ(m.value("payType").toString(), "01");
    EXPECT_EQ(m.value("privateMsg").toObject().value("orderno").toString(), "8801");
    EXPECT_EQ(log[2], QStringLiteral("退款失败：8801 RET:"));
}

TEST(Bank, ModeOutsideTheTableLeavesTheWalletWithoutChannel)
{
    PayFolder f;
    f.set("AliPay_Mod", "7");
    Script::get().answer(1, "2812345678901234");
    EXPECT_EQ(tb::runCodeBarPay(f.libDir(), "B", "AliPay", 1), QString());
    // Only the first eight characters of the code are shown: 2812345678901234 appears as 28123456.
    EXPECT_EQ(Script::get().messages, QStringList(QStringLiteral("提示|没有设置支付通道，请检查调用！28123456")));
    EXPECT_EQ(tb::runCancelPay(f.libDir(), "A1", 1), 0);
    EXPECT_EQ(Script::get().messages.last(), QStringLiteral("提示|退款类型错误，请检查调用！"));
}

// Prepares a folder in which the SDK can start. It has to exist before a PaySession is built on
// it, since the session starts the SDK while it is constructed. The five settings come back,
// joined by "&", at the head of the expected charge call; WSAPPKEY is stored protected but has to
// appear there as plain KEY1.
struct Sdk {
    PayFolder folder;
    Sdk()
    {
        folder.install(QStringLiteral(TB_CASHBAR_FILE), "CashBar_RTM.dll");
        folder.set("WSSTOREID", "WS1");
        folder.set("WSAPPID", "APP1");
        folder.set("WSAPPKEY", protectSecret("KEY1"));
        folder.set("OrderTitle", "店");
        folder.set("LocalShopid", "S01");
    }
};

TEST(CashRegisterSdk, StartPayStop)
{
    Sdk sdk;
    Script::get().cashbar = [](const QString& entry, const QString&) -> QByteArray {
        return entry == "call" ? "pay.1234567&ALIPAY&ok" : "";
    };
    {
        // The session lives in its own block because its end sends "quit" and "clean"; the list of
        // calls is compared after that.
        tb::PaySession s(sdk.folder.libDir());
        EXPECT_TRUE(s.sdkStarted());
        s.PayWay = "WOS";
        s.PayAmt = 1250;
        s.xiaofid = "B001";
        QString msg;
        EXPECT_TRUE(s.CodePay("28111", msg));
        // The id is the text between "pay." and the first "&", with S put in front. That S later
        // routes a refund back to the SDK.
        EXPECT_EQ(msg, "S1234567");
    }
    EXPECT_EQ(Script::get().cashbarCalls,
              QStringList({"boot|", "setNeedUI|0", QStringLiteral("call|create sign:WS1&APP1&KEY1&店&S01&admin&B001&ALIPAY&1250&28111"),
                           "quit|", "clean|"}));
    EXPECT_EQ(Script::get().sleeps, QList<int>({100, 100, 1000}));
}

TEST(CashRegisterSdk, AnswersThatFail)
{
    // The first answer carries an id but reports a failure, the second has no "&" at all. Both
    // have to fail the charge and show the answer unchanged.
    for (const QByteArray& answer : {QByteArray("pay.123&Failure"), QByteArray("nothing to split")}) {
        Sdk sdk;
        Script::get().cashbar = [&](const QString& e, const QString&) { return e == "call" ? answer : QByteArray(); };
        tb::PaySession s(sdk.folder.libDir());
        s.PayWay = "WOS";
        QString msg;
        EXPECT_FALSE(s.CodePay("28111", msg));
        EXPECT_EQ(Script::get().messages, QStringList(QStringLiteral("提示|") + QString::fromUtf8(answer)));
    }
}

TEST(CashRegisterSdk, Refunds)
{
    Sdk sdk;
    Script::get().cashbar = [](const QString& e, const QString&) -> QByteArray { return e == "call" ? "Refund Success" : ""; };
    EXPECT_EQ(tb::runCancelPay(sdk.folder.libDir(), "S1234567", 250), 1);
    // Looks for one call instead of comparing the list, which also holds the SDK's start and stop.
    EXPECT_TRUE(Script::get().cashbarCalls.contains("call|refund sign:WS1&APP1&KEY1&1234567&ALIPAY&250"));
    Script::get().cashbar = [](const QString& e, const QString&) -> QByteArray { return e == "call" ? "Refund Failed" : ""; };
    // The refused answer also begins with "Refund", so that word alone must not count as success.
    EXPECT_EQ(tb::runCancelPay(sdk.folder.libDir(), "S1234567", 250), 0);

    // Without the SDK's file nothing of it is loaded: "S" refunds and SDK charges fail.
    PayFolder bare;
    // Emptied so that the last check sees only what the bare folder causes.
    Script::get().cashbarCalls.clear();
    EXPECT_EQ(tb::runCancelPay(bare.libDir(), "S1234567", 250), 0);
    tb::PaySession s(bare.libDir());
    EXPECT_FALSE(s.sdkStarted());
    s.PayWay = "WOS";
    QString msg;
    EXPECT_FALSE(s.CodePay("28111", msg));
    EXPECT_TRUE(Script::get().cashbarCalls.isEmpty());
}

} // namespace
