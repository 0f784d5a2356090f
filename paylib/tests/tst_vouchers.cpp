// Payment and refund vouchers, byte for byte through the capturing route: the three
// layouts, the discount line, the cut command, the routes, and a failed print that
// leaves the payment standing.
#include "PayTestKit.h"

#include "MerxSecret.h"
#include "PaySession.h"
#include "TbCalls.h"
#include "TbText.h"

#include <gtest/gtest.h>

using namespace paytest;

namespace {

// A shop folder with voucher printing switched on and a fixed clock, since the vouchers print the
// time to the second. It has no relay address; tests that pay or refund add their own.
struct Vouchers {
    PayFolder folder;
    Vouchers()
    {
        folder.set("LocalPrint", "1");
        folder.set("OrderTitle", "测试商户");
        Script::get().nowMs = fixedTime(2018, 1, 3, 3, 55, 50);
    }
};

// The expected text goes through the same conversion as the printed one, so these tests check the
// layout and not the GBK mapping itself.
QByteArray gbk(const QString& s) { return tb::toGbk(s); }

// Builds the expected voucher for order P100, account buyer and an order amount fixed at 12.5, so
// callers must print with 1250 fen. The way argument brings its own line end; an empty one drops
// the whole line rather than leaving a blank one.
QByteArray aliVoucher(const QString& way, const QString& paid, const QString& discount)
{
    return gbk(QStringLiteral("                  付 款 单\r\n\r\n\r\n"
                              "   商户名称 ：  测试商户\r\n\r\n"
                              "   买家账号 :   buyer\r\n\r\n"
                              "   商户单号 :   P100\r\n\r\n")
               + way
               + QStringLiteral("\r\n   订单金额 :   12.5\r\n\r\n"
                                "   付款金额 :   ") + paid
               + QStringLiteral("\r\n\r\n   优惠金额 :   ") + discount
               + QStringLiteral("\r\n\r\n   时    间 :   2018-01-03 03:55:50\r\n")
               + QStringLiteral("\r\n").repeated(7));
}

TEST(Vouchers, PaymentVoucherLayoutAndDiscount)
{
    struct Case { QString payWay, paid, discount, wayLine; };
    // The discount is the order amount less the paid amount, to at most four decimals: 12.5 - 12.4
    // = 0.1, and 12.5 - 12.38765 = 0.11235 prints as 0.1124. An empty paid amount counts as 0, so
    // the whole 12.5 appears as discount. A pay way without a name of its own, like WOS, prints no
    // type line.
    const QList<Case> cases{
        {"AliPay", "12.5", "0", QStringLiteral("   交易类型 :   支付宝条码\r\n")},
        {"AliPay", "12.4", "0.1", QStringLiteral("   交易类型 :   支付宝条码\r\n")},
        {"WeiXinPay", "", "12.5", QStringLiteral("   交易类型 :   微信支付\r\n")},
        {"WeiXinPay", "12.38765", "0.1124", QStringLiteral("   交易类型 :   微信支付\r\n")},
        {"WOS", "12.5", "0", QString()},
    };
    for (const Case& c : cases) {
        Vouchers v;
        tb::PaySession s(v.folder.libDir());
        // Amount and pay way are read from the session and are not arguments of the print call, so
        // they must be set first.
        s.PayAmt = 1250;
        s.PayWay = c.payWay;
        s.PrintAliBill("P100", "buyer", c.paid);
        ASSERT_EQ(Script::get().printed.size(), 1);
        EXPECT_EQ(Script::get().printed[0].first, 1); // default route: the spooler queue
        // Both sides are turned back from GBK so that a mismatch shows as readable text.
        EXPECT_EQ(tb::fromGbk(Script::get().printed[0].second).toStdString(), tb::fromGbk(aliVoucher(c.wayLine, c.paid, c.discount)).toStdString());
    }
}

TEST(Vouchers, SaobeiVoucherWithBothCutCommands)
{
    Vouchers v;
    v.folder.set("front", "cut", "YES");
    v.folder.set("front", "output", "4");
    v.folder.set("BillPrn", "Printer", "POS58");
    tb::PaySession s(v.folder.libDir());
    s.PayAmt = 1250;
    s.PayWay = "WeiXinPay";
    // The paid amount is given in fen here and printed as 12.5, whereas PrintAliBill takes it in
    // yuan.
    s.PrintLCBill("300001", "u1", "1250");
    ASSERT_EQ(Script::get().printed.size(), 1);
    EXPECT_EQ(Script::get().printed[0].first, 4);
    EXPECT_EQ(Script::get().printers, QStringList("POS58"));
    // The cut bytes are appended raw after the converted text. The explicit length of 10 covers
    // two commands of four bytes and the line end between them.
    EXPECT_EQ(Script::get().printed[0].second,
              gbk(QStringLiteral("            付 款 单\r\n\r\n"
                                 "商户名称 ：  测试商户\r\n"
                                 "买家账号 :   u1\r\n"
                                 "商户单号 :   300001\r\n"
                                 "交易类型 :   微信支付\r\n"
                                 "付款金额 :   12.5\r\n\r\n"
                                 "     时    间 :   2018-01-03 03:55:50\r\n"
                                 "\r\n")) + QByteArray("\x1D\x56\x42\x01\r\n\x1D\x56\x42\x0E", 10));
}

TEST(Vouchers, RefundVoucherThroughTheRelay)
{
    Vouchers v;
    LoopServer relay(false);
    v.folder.set("Deployment", "RelayURL", relay.base());
    v.folder.set("Deployment", "AllowPlainHttp", "1");
    // The buyer on the voucher can only come from this answer, as the refund call passes just the
    // order id and the amount.
    relay.script("/kovrel/wxsrefundmq.do", {"{\"Result\":\"REFUND_SUCCESS\",\"wxbuyer\":\"ox9\"}"});
    // 99 fen print as 0.99, and W4200 loses its channel letter, on paper as well.
    EXPECT_EQ(tb::runCancelPay(v.folder.libDir(), "W4200", 99), 1);
    ASSERT_EQ(Script::get().printed.size(), 1);
    EXPECT_EQ(Script::get().printed[0].second,
              gbk(QStringLiteral("                 退 款 单\r\n\r\n\r\n"
                                 "     商户名称 ：  测试商户\r\n\r\n"
                                 "     买家账号 :   ox9\r\n\r\n"
                                 "     单    号 :   4200\r\n\r\n"
                                 "     退款金额 :   0.99\r\n\r\n"
                                 "     时    间 :   2018-01-03 03:55:50\r\n")
                  + QStringLiteral("\r\n").repeated(8)));
}

TEST(Vouchers, WeChatRelayPaymentPrintsOrderAmountAsPaid)
{
    Vouchers v;
    LoopServer relay(false);
    v.folder.set("Deployment", "RelayURL", relay.base());
    v.folder.set("Deployment", "AllowPlainHttp", "1");
    // The answer names no paid amount. Printing it as empty would give a discount of 12.5, as in
    // the table above, so the order amount has to be passed on as paid, which makes the discount
    // 0.
    relay.script("/kovrel/wxsmq.do", {"{\"Result\":\"10000\",\"GoodID\":\"P100\",\"wxbuyer\":\"buyer\"}"});
    Script::get().answer(1, "1300001");
    EXPECT_EQ(tb::runCodeBarPay(v.folder.libDir(), "B1", "WeiXinPay", 1250), "WP100");
    ASSERT_EQ(Script::get().printed.size(), 1);
    EXPECT_EQ(Script::get().printed[0].second, aliVoucher(QStringLiteral("   交易类型 :   微信支付\r\n"), "12.5", "0"));
}

TEST(Vouchers, RoutesAndFailures)
{
    {
        Vouchers v; // route 3 prints nothing and says nothing
        v.folder.set("front", "output", "3");
        tb::PaySession s(v.folder.libDir());
        s.PrintRefundBill("1", "");
        EXPECT_TRUE(Script::get().printed.isEmpty());
        EXPECT_TRUE(Script::get().messages.isEmpty());
    }
    {
        Vouchers v; // route 5 previews in a message box
        v.folder.set("front", "output", "5");
        tb::PaySession s(v.folder.libDir());
        s.PayAmt = 1;
        s.PrintRefundBill("1", "");
        EXPECT_TRUE(Script::get().printed.isEmpty());
        // The preview takes the place of the print: one message with the voucher's title in it,
        // and nothing sent to a printer.
        ASSERT_EQ(Script::get().messages.size(), 1);
        EXPECT_TRUE(Script::get().messages[0].contains(QStringLiteral("退 款 单")));
    }
    {
        Vouchers v; // vouchers off
        v.folder.set("LocalPrint", "0");
        tb::PaySession s(v.folder.libDir());
        // With LocalPrint at 0 the print call returns without output, whatever route is set.
        s.PrintAliBill("1", "", "");
        EXPECT_TRUE(Script::get().printed.isEmpty());
    }
    {
        // The printer port cannot be written: the payment stands, the cashier is told.
        Vouchers v;
        v.folder.set("front", "output", "0");
        LoopServer relay(false);
        v.folder.set("Deployment", "RelayURL", relay.base());
        v.folder.set("Deployment", "AllowPlainHttp", "1");
        relay.script("/kovrel/wxsmq.do", {"{\"Result\":\"10000\",\"GoodID\":\"P1\"}"});
        // Makes the simulated printer refuse the voucher; the relay's answer stays good, so only
        // the print fails.
        Script::get().printAccept = false;
        Script::get().answer(1, "1300001");
        // The order id is still returned, because a caller who got an empty result would take the
        // paid order for a failed one. The failed print shows up only as the single message naming
        // the port.
        EXPECT_EQ(tb::runCodeBarPay(v.folder.libDir(), "B1", "", 100), "WP1");
        ASSERT_EQ(Script::get().messages.size(), 1);
        EXPECT_TRUE(Script::get().messages[0].startsWith(QStringLiteral("提示|LPT1")));
    }
}

} // namespace
