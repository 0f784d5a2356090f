// The relay server channel against a loopback relay: Alipay and WeChat Pay payments paid
// at once, after waiting, failed, timed out and answered badly; signed refunds; HTTPS
// with a test CA and the refusal of plain HTTP; payment codes that try to add fields.
#include "PayTestKit.h"

#include "MerxSecret.h"
#include "PaySession.h"
#include "TbCalls.h"
#include "TbText.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

using namespace paytest;

namespace {

// Each path is both the key under which a test scripts the relay's answers and the filter with
// which it reads back the requests received there.
const QString kAli = QStringLiteral("/kovrel/alismq.do");
const QString kAliStatus = QStringLiteral("/kovrel/alipayfinish.do");
const QString kAliRefund = QStringLiteral("/kovrel/alisrefundmq.do");
const QString kWx = QStringLiteral("/kovrel/wxsmq.do");
const QString kWxStatus = QStringLiteral("/kovrel/wxpayfinish.do");
const QString kWxRefund = QStringLiteral("/kovrel/wxsrefundmq.do");

// One shop folder whose settings point at a loopback relay of its own, so request counts and log
// lines start fresh with each Relay. The server must be running before its base address and CA
// file can be written into the settings.
struct Relay {
    PayFolder folder;
    LoopServer server;
    explicit Relay(bool https = true) : server(https)
    {
        folder.set("Deployment", "RelayURL", server.base());
        if (https)
            folder.set("Deployment", "CAFile", server.caFile());
        else
            folder.set("Deployment", "AllowPlainHttp", "1");
        // The read time-out of 400 ms has to stay well below the 1500 ms that a scripted late
        // answer sleeps.
        folder.set("Deployment", "RelayReadTimeout", "400");
        folder.set("Deployment", "RelayConnectTimeout", "400");
        folder.set("Deployment", "RefundSalt", "abcdefghi");
        // The key is stored in protected form, while the tests expect the Base64 of the plain text
        // in the request, so the payment code has to unprotect it on the way.
        folder.set("Deployment", "DefaultPrivateKey", protectSecret("PRIVATE-KEY-TEXT"));
        folder.set("Deployment", "DefaultAliPublicKey", "ALIPAY-PUBLIC");
        folder.set("OrderTitle", "测试商户");
        folder.set("LocalShopid", "S01");
        folder.set("AliShopID", "2088001");
        folder.set("AliAppID", "app-ali");
        folder.set("AliShopKey", "ali-shop-key");
        folder.set("WXShopID", "wx-shop");
        folder.set("WXShopKey", "wx-shop-key");
        folder.set("WXAPPID", "wx-app");
        // The clock is fixed because the goods' expiry times and the date inside the refund
        // signature are compared as exact text.
        Script::get().nowMs = fixedTime(2018, 1, 3, 3, 55, 50);
    }
    // Queues the code for the prompt and runs a whole payment. The pay way is passed as AliPay for
    // WeChat codes too: the tests below see 28... arrive at the Alipay path and 13... at the
    // WeChat path, so the code decides the channel here.
    QString pay(const QString& code, const QString& order = QStringLiteral("B001"), int fen = 1250)
    {
        Script::get().answer(1, code);
        return tb::runCodeBarPay(folder.libDir(), order, QStringLiteral("AliPay"), fen);
    }
};

// Gives the braced list a type that can be compared with a request's form. The call's parentheses
// also keep the list's commas from splitting the arguments of EXPECT_EQ. The comparison covers
// order and number of fields, not just their values.
QList<QPair<QString, QString>> fields(std::initializer_list<QPair<QString, QString>> l) { return l; }

TEST(Relay, AlipayPaidAtOnceSendsTheFieldsInOrder)
{
    Relay r;
    const QString answer = QStringLiteral("{\"Result\":\"10000\",\"GoodID\":\"1234567890\",\"paymoney\":\"12.5\",\"alibuyer\":\"bu***@x.com\"}");
    r.server.script(kAli, {answer});
    // The result is the channel letter, then GoodID, paymoney and alibuyer joined by commas. A
    // refund is later given this string and takes the order id out of it.
    EXPECT_EQ(r.pay("280000000001"), "A1234567890,12.5,bu***@x.com");

    const auto reqs = r.server.requests(kAli);
    // ASSERT stops the test here, since reqs[0] would be out of range if no request had come.
    ASSERT_EQ(reqs.size(), 1);
    EXPECT_EQ(reqs[0].method, "POST");
    EXPECT_EQ(reqs[0].contentType, "application/x-www-form-urlencoded;charset=utf-8");
    // 1250 fen become 12.5 yuan, without a trailing zero; the log lines keep the amount in fen.
    const QString goods = QStringLiteral("[{\"goods_id\":\"1001\",\"goods_name\":\"品项合计\",\"goods_category\":\"\",\"price\":\"12.5\",\"quantity\":\"1\"}]");
    EXPECT_EQ(reqs[0].form, fields({{"pushid", ""}, {"shopid", "2088001"}, {"shopkey", "ali-shop-key"}, {"storeid", "S01"},
                                    {"authcode", "280000000001"}, {"appid", "app-ali"},
                                    {"prikey", QByteArray("PRIVATE-KEY-TEXT").toBase64()},
                                    {"pubkey", QByteArray("ALIPAY-PUBLIC").toBase64()}, {"money", "12.5"},
                                    {"discountableamount", "12.5"}, {"deskname", ""}, {"xiaofid", "B001"},
                                    {"goodinfo", goods}, {"subject", QStringLiteral("测试商户")}}));
    EXPECT_EQ(r.folder.logLines(), QStringList({QLatin1Char(' ') + answer,
                                               QStringLiteral(" 支付完成，金额:1250 支付宝单号:1234567890,12.5,bu***@x.com ,") + answer}));
    // No secret reaches the log.
    for (const QString& l : r.folder.logLines())
        EXPECT_FALSE(l.contains("ali-shop-key") || l.contains(QByteArray("PRIVATE-KEY-TEXT").toBase64()));
}

TEST(Relay, AlipayWaitsThenSucceeds)
{
    Relay r;
    // Result 10003 with an order id means the customer still has to confirm, which starts the
    // status queries.
    r.server.script(kAli, {"{\"Result\":\"10003\",\"GoodID\":\"77\"}"});
    r.server.script(kAliStatus, {"{\"res\":\"waitpay\"}", "{\"res\":\"success\",\"alibuyer\":\"b1\",\"paymoney\":\"12.4\"}"});
    // Only the order id follows the letter here, although the status answer names a buyer and an
    // amount.
    EXPECT_EQ(r.pay("28111"), "A77");
    const auto st = r.server.requests(kAliStatus);
    ASSERT_EQ(st.size(), 2);
    EXPECT_EQ(st[0].method, "GET");
    EXPECT_EQ(st[0].query, "goodid=77");
    // Ten waits of 917 ms match the 时间:10 in the last log line. The number after the first status
    // answer is 8, so the queries fell on waits 8 and 10.
    EXPECT_EQ(Script::get().sleeps, QList<int>(10, 917));
    const QStringList log = r.folder.logLines();
    ASSERT_EQ(log.size(), 5);
    EXPECT_EQ(log[1], QStringLiteral(" 等待支付，金额:1250 支付宝单号:77"));
    EXPECT_EQ(log[2], QStringLiteral("{\"res\":\"waitpay\"}8"));
    EXPECT_EQ(log[4], QStringLiteral(" 支付完成，金额:1250 支付宝单号:77 时间:10 ,success"));
}

TEST(Relay, AlipayWaitEndsFailedOrTimedOut)
{
    struct Case { QStringList status; QString logMsg; int queries; };
    // An empty object, unreadable text and an HTTP error all count as no news, and polling goes on
    // to the end. Another state, such as closed, ends it at once. With queries at waits 8, 10 and
    // so on up to 70, the time-out comes after (70 - 8) / 2 + 1 = 32 queries.
    const QList<Case> cases{
        {{"{}"}, QStringLiteral(" 支付超时，金额:1250 支付宝单号:77 时间:70 ,"), 32},
        {{"garbage"}, QStringLiteral(" 支付超时，金额:1250 支付宝单号:77 时间:70 ,"), 32},
        {{"@STATUS:502@"}, QStringLiteral(" 支付超时，金额:1250 支付宝单号:77 时间:70 ,"), 32},
        {{"{\"res\":\"waitpay\"}", "{\"res\":\"closed\"}"}, QStringLiteral(" 支付失败，金额:1250 支付宝单号:77 时间:10 ,closed"), 2},
    };
    for (const Case& c : cases) {
        Relay r;
        r.server.script(kAli, {"{\"Result\":\"10003\",\"GoodID\":\"77\"}"});
        // The last scripted answer repeats, so one entry is enough for all 32 queries.
        r.server.script(kAliStatus, c.status);
        EXPECT_EQ(r.pay("28111"), QString());
        EXPECT_EQ(r.server.requests(kAliStatus).size(), c.queries);
        // The cashier sees the same text that ends the log, behind the title 提示.
        EXPECT_EQ(Script::get().messages, QStringList(QStringLiteral("提示|") + c.logMsg));
        EXPECT_EQ(r.folder.logLines().last(), c.logMsg);
    }
}

TEST(Relay, BadFirstAnswersFailWithTheBody)
{
    // The body is expected at the end of the failure text when the relay answered normally. It is
    // empty after an HTTP error or a time-out, even though the scripted text behind those two
    // would have meant a paid order.
    struct Case { QString answer; QString bodyInLog; };
    const QList<Case> cases{
        {"not json at all", "not json at all"},
        {"{\"Result\":\"100", "{\"Result\":\"100"},
        {"{\"Result\":\"40004\",\"GoodID\":\"1\"}", "{\"Result\":\"40004\",\"GoodID\":\"1\"}"},
        {"{\"Result\":\"10000\"}", "{\"Result\":\"10000\"}"}, // paid, but no order id to refund by
        {"[1,2]", "[1,2]"},
        {"@STATUS:500@{\"Result\":\"10000\",\"GoodID\":\"9\"}", ""},
        {"@SLEEP:1500@{\"Result\":\"10000\",\"GoodID\":\"9\"}", ""}, // past the read time-out
    };
    for (const Case& c : cases) {
        Relay r(false);
        r.server.script(kAli, {c.answer});
        EXPECT_EQ(r.pay("28111"), QString()) << c.answer.toStdString();
        const QString msg = QStringLiteral(" 支付失败，金额:1250") + c.bodyInLog;
        EXPECT_EQ(Script::get().messages, QStringList(QStringLiteral("提示|") + msg)) << c.answer.toStdString();
        EXPECT_EQ(r.folder.logLines().last(), msg);
        // A bad first answer ends the payment without a status query, even where it carried an
        // order id.
        EXPECT_TRUE(r.server.requests(kAliStatus).isEmpty());
    }
}

TEST(Relay, WeChatPaidAtOnceAndGoodsObject)
{
    Relay r;
    r.server.script(kWx, {"{\"Result\":\"10000\",\"GoodID\":\"W55\",\"wxbuyer\":\"ox1\"}"});
    // The first W is the channel letter, the second belongs to the order id W55.
    EXPECT_EQ(r.pay("1300000001"), "WW55");
    const auto req = r.server.requests(kWx);
    ASSERT_EQ(req.size(), 1);
    // Unlike the Alipay goods, this is a single object and not an array. The order may be paid for
    // 2 hours 24 minutes, a tenth of a day: 03:55:50 to 06:19:50.
    const QString goods = QStringLiteral("{\"id\":\"wx-shop\",\"name\":\"测试商户\",\"price\":\"12.5\","
                                         "\"expiry_date\":\"2018-01-03 03:55:50|2018-01-03 06:19:50\","
                                         "\"desc\":\"测试商户 消费:12.5元\"}");
    // The form has no money field of its own; the amount travels only inside goodinfo.
    EXPECT_EQ(req[0].form, fields({{"pushid", ""}, {"shopid", "wx-shop"}, {"shopkey", "wx-shop-key"}, {"storeid", "S01"},
                                   {"authcode", "1300000001"}, {"appid", "wx-app"}, {"deskname", ""},
                                   {"xiaofid", "B001"}, {"goodinfo", goods}}));
    EXPECT_EQ(r.folder.logLines(), QStringList(QStringLiteral(" 支付完成，金额:1250 微信支付单号:W55")));
}

TEST(Relay, WeChatWaitSucceedsFailsOrTimesOut)
{
    struct Case { QStringList status; QString result; QString lastLog; int queries; };
    // An answer without a state does not stop the polling: the first case goes from waitpay over
    // an empty object to success on query 3. When time runs out the log shows i:31, one past the
    // 30 queries made, whereas a refusal on the first query shows i:1.
    const QList<Case> cases{
        {{"{\"res\":\"waitpay\"}", "{}", "{\"res\":\"success\",\"wxbuyer\":\"o\"}"}, "WW9",
         QStringLiteral(" 支付完成，金额:1250 微信支付单号:W9 时间:3"), 3},
        {{"{\"res\":\"waitpay\"}"}, "", QStringLiteral(" 等待客人完成支付... 支付单号:W9 i:31 ,waitpay"), 30},
        {{"{\"res\":\"refused\"}"}, "", QStringLiteral(" 支付失败, {\"res\":\"refused\"} 支付单号:W9 i:1 ,refused"), 1},
    };
    for (const Case& c : cases) {
        Relay r;
        r.server.script(kWx, {"{\"Result\":\"10003\",\"GoodID\":\"W9\"}"});
        r.server.script(kWxStatus, c.status);
        EXPECT_EQ(r.pay("1311"), c.result);
        EXPECT_EQ(r.server.requests(kWxStatus).size(), c.queries);
        EXPECT_EQ(r.folder.logLines().last(), c.lastLog);
    }
    // Thirty "waitpay" answers: the failure text the cashier sees.
    Relay r;
    r.server.script(kWx, {"{\"Result\":\"10003\",\"GoodID\":\"W9\"}"});
    r.server.script(kWxStatus, {"{\"res\":\"waitpay\"}"});
    r.pay("1311");
    EXPECT_EQ(Script::get().messages, QStringList(QStringLiteral("提示| 等待客人完成支付...")));
    // One wait of 2000 ms goes with each of the 30 queries, 60 seconds in all. Only waits of this
    // length are counted.
    EXPECT_EQ(Script::get().sleeps.count(2000), 30);
}

TEST(Relay, RefundsAreSigned)
{
    Relay r;
    r.server.script(kAliRefund, {"{\"Result\":\"REFUND_SUCCESS\",\"alibuyer\":\"b\"}"});
    r.server.script(kWxRefund, {"{\"Result\":\"FAIL\",\"Error\":\"余额不足\"}"});
    // The order id is what stands between the channel letter and the first comma, so
    // A1234567890,12.5,b refunds 1234567890. The call returns 1 for a refund made and 0 for one
    // refused.
    EXPECT_EQ(tb::runCancelPay(r.folder.libDir(), "A1234567890,12.5,b", 1), 1);
    // The signed text is the salt, the date as yyyyMMdd and the amount in yuan, run together:
    // abcdefghi201801030.01. The sign is its MD5 in lowercase hex.
    const QString sign = QString::fromLatin1(QCryptographicHash::hash("abcdefghi20180103" "0.01", QCryptographicHash::Md5).toHex());
    ASSERT_EQ(r.server.requests(kAliRefund).size(), 1);
    EXPECT_EQ(r.server.requests(kAliRefund)[0].form,
              fields({{"shopid", "2088001"}, {"appid", "app-ali"}, {"prikey", QByteArray("PRIVATE-KEY-TEXT").toBase64()},
                      {"pubkey", QByteArray("ALIPAY-PUBLIC").toBase64()}, {"refundmoney", "0.01"},
                      {"goodid", "1234567890"}, {"sign", sign}}));

    EXPECT_EQ(tb::runCancelPay(r.folder.libDir(), "WW9", 1), 0);
    // The WeChat form leaves out the two key fields. Its sign equals the Alipay one because salt,
    // day and amount are the same.
    EXPECT_EQ(r.server.requests(kWxRefund)[0].form,
              fields({{"shopid", "wx-shop"}, {"appid", "wx-app"}, {"refundmoney", "0.01"}, {"goodid", "W9"}, {"sign", sign}}));
    // Only the refused refund shows a message, and that is the relay's own Error text; the
    // successful one is just logged.
    EXPECT_EQ(Script::get().messages, QStringList(QStringLiteral("提示|余额不足")));
    const QStringList log = r.folder.logLines();
    EXPECT_EQ(log, QStringList({QStringLiteral(" A1234567890,12.5,b-退单-1,1234567890"),
                                QStringLiteral(" {\"Result\":\"REFUND_SUCCESS\",\"alibuyer\":\"b\"}"),
                                QStringLiteral(" 退款成功, 金额:1 支付宝单号:1234567890"),
                                QStringLiteral(" WW9-退单-1,W9"),
                                QStringLiteral(" 退款失败, 金额:1 微信支付单号:W9余额不足")}));
}

TEST(Relay, PlainHttpOnlyWhenAllowedAndTlsVerified)
{
    {
        Relay r(false);
        r.folder.set("Deployment", "AllowPlainHttp", "0");
        // A good answer is scripted on purpose: if a request did go out, the payment would succeed
        // and both checks would fail.
        r.server.script(kAli, {"{\"Result\":\"10000\",\"GoodID\":\"1\"}"});
        EXPECT_EQ(r.pay("28111"), QString());
        EXPECT_TRUE(r.server.requests().isEmpty());
    }
    {
        // An HTTPS peer whose certificate is not trusted gets nothing.
        Relay r(true);
        // An empty CA file gives the client nothing to check the loopback certificate against, so
        // the connection must end before the form with the key is sent.
        r.folder.set("Deployment", "CAFile", "/dev/null");
        r.server.script(kAli, {"{\"Result\":\"10000\",\"GoodID\":\"1\"}"});
        EXPECT_EQ(r.pay("28111"), QString());
        EXPECT_TRUE(r.server.requests().isEmpty());
    }
}

TEST(Relay, CodesCannotAddFields)
{
    // The codes hold characters with a meaning in a form body (&, =, %, +, space) or in JSON
    // (quotes, braces, brackets). Each must arrive as the one value of authcode, character for
    // character.
    for (const QString& code : {QStringLiteral("28&shopid=evil&x="), QStringLiteral("28\"},{\"a\":\"b"), QStringLiteral("28]]%26[[+ ")}) {
        Relay r;
        r.server.script(kAli, {"{\"Result\":\"10000\",\"GoodID\":\"1\"}"});
        r.pay(code);
        const auto req = r.server.requests(kAli);
        ASSERT_EQ(req.size(), 1);
        // 14 is the length of the full Alipay form; a code that split its field would raise it or
        // shift the positions checked next.
        ASSERT_EQ(req[0].form.size(), 14);
        EXPECT_EQ(req[0].form[1], qMakePair(QStringLiteral("shopid"), QStringLiteral("2088001")));
        EXPECT_EQ(req[0].form[4], qMakePair(QStringLiteral("authcode"), code));
    }
}

TEST(Relay, NoMerchantKeyNoPayment)
{
    Relay r;
    // The fixture sets no key of the merchant's own, so emptying the default leaves none, and the
    // payment has to stop before anything is sent.
    r.folder.set("Deployment", "DefaultPrivateKey", "");
    r.server.script(kAli, {"{\"Result\":\"10000\",\"GoodID\":\"1\"}"});
    EXPECT_EQ(r.pay("28111"), QString());
    EXPECT_TRUE(r.server.requests().isEmpty());
    ASSERT_EQ(Script::get().messages.size(), 1);
    EXPECT_TRUE(Script::get().messages[0].contains(QStringLiteral("未配置商户私钥")));
    // A key of the merchant's own serves even when the default is asked for but absent.
    r.folder.set("AliPrivateKey", "OWN-KEY");
    r.folder.set("usedefaultrsa", "0");
    Script::get().messages.clear();
    // The same folder now pays, so settings are read again for each payment. The answer has
    // neither amount nor buyer, which leaves two empty parts after the id.
    EXPECT_EQ(r.pay("28111"), "A1,,");
    // Index 0 is this second payment, because the first sent no request. Field 6 is prikey.
    EXPECT_EQ(r.server.requests(kAli)[0].form[6].second, QString::fromLatin1(QByteArray("OWN-KEY").toBase64()));
}

TEST(Relay, DefaultKeyServesWhenOwnKeyEmpty)
{
    Relay r;
    // The setting turns the default key off, but with no key of the merchant's own the default is
    // still used.
    r.folder.set("usedefaultrsa", "0");
    r.server.script(kAli, {"{\"Result\":\"10000\",\"GoodID\":\"1\"}"});
    EXPECT_EQ(r.pay("28111"), "A1,,");
    EXPECT_EQ(r.server.requests(kAli)[0].form[6].second, QString::fromLatin1(QByteArray("PRIVATE-KEY-TEXT").toBase64()));
}

} // namespace
