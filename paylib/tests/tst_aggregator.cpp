// The aggregator channels: the aggregator's API library (our stand-in) with its
// duplicate-payment guard, and the Saobei JSON API against a loopback peer that checks
// every field and the signature byte for byte.
#include "PayTestKit.h"

#include "MerxSecret.h"
#include "PaySession.h"
#include "TbCalls.h"
#include "TbSettings.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

using namespace paytest;

namespace {

struct Ovt {
    PayFolder folder;
    Ovt()
    {
        folder.install(QStringLiteral(TB_KELSAPI_FILE), "KelSAPI.dll");
        folder.set("AliPay_Mod", "1");
        folder.set("WeiXPay_Mod", "1");
        folder.set("OVSTOREUID", "U1");
        folder.set("OVAPPKEY", protectSecret("K1"));
        folder.set("OrderTitle", "店");
    }
    QString pay(const QString& code, int fen = 1250)
    {
        Script::get().answer(1, code);
        return tb::runCodeBarPay(folder.libDir(), "B001", "AliPay", fen);
    }
    // The CODEPAY section maps a payment code to its state: "paying" once a charge has gone out,
    // or the payment id when the charge was left waiting.
    QString guard(const QString& code) const { return tb::settingsFile(folder.ini()).ReadString("CODEPAY", code); }
};

TEST(Aggregator, LibraryChargePaidAtOnce)
{
    Ovt o;
    const QByteArray paid = "{\"status\":1,\"payid\":\"P1\",\"trid\":\"T1\",\"pay_amount\":\"12.5\",\"buyer_id\":\"b\"}";
    Script::get().kel = [&](const QString&, const QString&) { return paid; };
    // 1250 fen go out as amt=12.5 and 100 fen as amt=1, without trailing zeros. The result is a
    // wallet letter and the payid, while the log line carries the trid T1.
    EXPECT_EQ(o.pay("28111"), "AP1");
    EXPECT_EQ(Script::get().kelCalls, QStringList("U1|K1|cash_code_pay|bzid=B001&table=0000&type=ali&amt=12.5&auth_code=28111|"));
    EXPECT_EQ(o.folder.logLines(), QStringList(QStringLiteral(" 支付成功, 金额:1250 单号:T1 - ") + paid));
    EXPECT_EQ(o.guard("28111"), "paying");
    // WeChat codes go the same way with their pay type.
    Script::get().kelCalls.clear();
    Script::get().answer(1, "13999");
    // The wallet follows the code and not the "AliPay" argument: 13999 is sent as type=wx and
    // gives a W result.
    EXPECT_EQ(tb::runCodeBarPay(o.folder.libDir(), "B002", "AliPay", 100), "WP1");
    EXPECT_EQ(Script::get().kelCalls, QStringList("U1|K1|cash_code_pay|bzid=B002&table=0000&type=wx&amt=1&auth_code=13999|"));
}

TEST(Aggregator, LibraryWaitTimesOutThenTheSameCodeIsQueried)
{
    Ovt o;
    Script::get().kel = [](const QString& method, const QString&) -> QByteArray {
        return method == "cash_code_pay" ? "{\"status\":0,\"state\":\"WAIT\",\"payid\":\"P7\"}" : "{\"status\":0,\"state\":\"WAIT\"}";
    };
    EXPECT_EQ(o.pay("28111"), QString());
    // One charge and 31 queries make 32 calls, with a wait of 2000 ms for each query.
    EXPECT_EQ(Script::get().kelCalls.size(), 32);
    EXPECT_EQ(Script::get().kelCalls.last(), "U1|K1|cash_pay_query|payid=P7&type=ali|");
    EXPECT_EQ(Script::get().sleeps.count(2000), 31);
    EXPECT_EQ(Script::get().messages, QStringList("提示|")); // no reason given
    EXPECT_EQ(o.guard("28111"), "P7");
    EXPECT_EQ(o.folder.logLines().last(),
              QStringLiteral(" 等待支付, 金额:1250 支付单号:P7 - {\"status\":0,\"state\":\"WAIT\"}"));

    // Charging the same code again continues the payment instead of charging anew.
    Script::get().kelCalls.clear();
    Script::get().kel = [](const QString&, const QString&) -> QByteArray { return "{\"status\":1,\"payid\":\"P7\"}"; };
    EXPECT_EQ(o.pay("28111"), "AP7");
    EXPECT_EQ(Script::get().kelCalls, QStringList("U1|K1|cash_pay_query|payid=P7&type=ali|"));
}

TEST(Aggregator, LibraryFailuresKeepTheGuard)
{
    // Here first answers the charge and query answers what is asked afterwards. ERROR ends the
    // attempt at once, RETRY with a payid goes on to the queries as WAIT does, and text that is no
    // JSON or has no status gives a message with nothing after the bar.
    struct Case { QByteArray first; QByteArray query; QString message; };
    const QList<Case> cases{
        {"{\"status\":0,\"state\":\"ERROR\"}", "", QStringLiteral("提示| 支付失败, 金额:1250 单号: - {\"status\":0,\"state\":\"ERROR\"}")},
        {"garbage", "", QStringLiteral("提示|")},
        {"{\"payid\":\"x\"}", "", QStringLiteral("提示|")},
        {"{\"status\":0,\"state\":\"RETRY\",\"payid\":\"P2\"}", "{\"status\":0,\"state\":\"ERROR\"}",
         QStringLiteral("提示| 支付失败, 金额:1250 支付单号:P2 - {\"status\":0,\"state\":\"ERROR\"}")},
    };
    for (const Case& c : cases) {
        // A new fixture per case, since the guard left by one case would affect the same code
        // 28111 in the next.
        Ovt o;
        Script::get().kel = [&](const QString& m, const QString&) { return m == "cash_code_pay" ? c.first : c.query; };
        EXPECT_EQ(o.pay("28111"), QString());
        EXPECT_EQ(Script::get().messages, QStringList(c.message));
    }
    // A code whose charge failed at once stays "paying": a second charge is refused unsent.
    Ovt o;
    Script::get().kel = [](const QString&, const QString&) -> QByteArray { return "{\"status\":0}"; };
    o.pay("28111");
    Script::get().kelCalls.clear();
    Script::get().messages.clear();
    EXPECT_EQ(o.pay("28111"), QString());
    EXPECT_TRUE(Script::get().kelCalls.isEmpty());
    EXPECT_EQ(Script::get().messages, QStringList(QStringLiteral("提示|支付中... 请在客户支付成功后重试!")));
}

TEST(Aggregator, LibraryMissingAndCodesWithSeparators)
{
    {
        PayFolder f;
        f.set("AliPay_Mod", "1");
        Script::get().answer(1, "28111");
        EXPECT_EQ(tb::runCodeBarPay(f.libDir(), "B", "AliPay", 1), QString());
        EXPECT_EQ(Script::get().messages.first(), QStringLiteral("提示|缺少KelSApi.dll，请检查！"));
    }
    // The first folder has gone out of scope by now; its destructor resets the Script and changes
    // the working directory, which would disturb this fixture.
    Ovt o;
    Script::get().kel = [](const QString&, const QString&) -> QByteArray { return "{\"status\":1,\"payid\":\"P1\"}"; };
    // A code that tries to add fields of its own. Percent-encoding turns its & and = into %26 and
    // %3D, so type stays ali and amt stays 12.5; the same encoded text is the guard key, where a
    // raw = or [ could break the settings line.
    const QString code = QStringLiteral("28&type=wx&amt=0.01=[x]");
    EXPECT_EQ(o.pay(code), "AP1");
    EXPECT_EQ(Script::get().kelCalls.first().section('|', 3, 3),
              "bzid=B001&table=0000&type=ali&amt=12.5&auth_code=28%26type%3Dwx%26amt%3D0.01%3D%5Bx%5D");
    // The guard entry is one clean line of the settings file.
    EXPECT_EQ(tb::settingsFile(o.folder.ini()).ReadString("CODEPAY", "28%26type%3Dwx%26amt%3D0.01%3D%5Bx%5D"), "paying");
}

TEST(Aggregator, LibraryRefunds)
{
    Ovt o;
    o.folder.set("LocalPrint", "1");
    Script::get().kel = [](const QString&, const QString&) -> QByteArray { return "{\"status\":1}"; };
    // The first letter is dropped, so GP1 refunds payid P1. LocalPrint is on, and the successful
    // refund prints one voucher.
    EXPECT_EQ(tb::runCancelPay(o.folder.libDir(), "GP1", 250), 1);
    EXPECT_EQ(Script::get().kelCalls, QStringList("U1|K1|cash_cancel_pay|payid=P1|"));
    EXPECT_EQ(Script::get().printed.size(), 1);
    EXPECT_EQ(o.folder.logLines().last(), QStringLiteral(" 撤销成功, 金额:250 支付单号:P1"));

    Script::get().kel = [](const QString&, const QString&) -> QByteArray { return "{\"status\":0,\"info\":\"已退\"}"; };
    EXPECT_EQ(tb::runCancelPay(o.folder.libDir(), "GP1", 250), 0);
    EXPECT_EQ(o.folder.logLines().last(), QStringLiteral(" 撤销失败, 金额:250 支付单号:P1已退"));
    EXPECT_EQ(Script::get().messages.last(), QStringLiteral("提示|{\"status\":0,\"info\":\"已退\"}"));

    const int lines = int(o.folder.logLines().size());
    Script::get().kel = [](const QString&, const QString&) -> QByteArray { return "oops"; };
    EXPECT_EQ(tb::runCancelPay(o.folder.libDir(), "GP1", 250), 0);
    EXPECT_EQ(o.folder.logLines().size(), lines + 1); // only the refund request line
}

// ---- Saobei -----------------------------------------------------------------------------

struct Saobei {
    PayFolder folder;
    LoopServer server{false};
    Saobei()
    {
        folder.set("Deployment", "SaobeiURL", server.base());
        folder.set("Deployment", "AllowPlainHttp", "1");
        folder.set("Deployment", "SaobeiReadTimeout", "200");
        folder.set("Deployment", "SaobeiConnectTimeout", "200");
        folder.set("AliPay_Mod", "2");
        folder.set("WeiXPay_Mod", "2");
        folder.set("WSAPPKEY", protectSecret("TOKEN"));
        folder.set("WSSTOREID", "M1");
        folder.set("WSAPPID", "T1");
        Script::get().nowMs = fixedTime(2018, 1, 3, 3, 55, 50);
    }
    QString pay(const QString& code, const QString& order = QString())
    {
        Script::get().answer(1, code);
        return tb::runCodeBarPay(folder.libDir(), order, "AliPay", 1250);
    }
};

// The body the peer must receive: fields in order, then key_sign over them and the token.
QByteArray lcBody(const QList<QPair<QString, QString>>& f)
{
    // The signature covers name=value pairs joined by & in the given order, then the token:
    // pay_ver=100&pay_type=020&...&access_token=TOKEN, hashed with MD5 to upper-case hex. Values
    // are put in unescaped, so this helper fits plain values, and a changed field order changes
    // key_sign.
    QStringList sign;
    QByteArray body = "{";
    for (const auto& p : f) {
        sign << p.first + '=' + p.second;
        body += '"' + p.first.toUtf8() + "\":\"" + p.second.toUtf8() + "\",";
    }
    const QByteArray md5 = QCryptographicHash::hash((sign.join('&') + "&access_token=TOKEN").toUtf8(), QCryptographicHash::Md5).toHex().toUpper();
    return body + "\"key_sign\":\"" + md5 + "\"}";
}

TEST(Saobei, ChargePaidAtOnce)
{
    Saobei s;
    const QString paid = "{\"result_code\":\"01\",\"out_trade_no\":\"300001\",\"total_fee\":\"1250\",\"user_id\":\"u\"}";
    s.server.script("/lcsw/pay/100/barcodepay", {paid});
    EXPECT_EQ(s.pay("28111"), "A300001");
    const auto req = s.server.requests("/lcsw/pay/100/barcodepay");
    ASSERT_EQ(req.size(), 1);
    EXPECT_EQ(req[0].contentType, "application/json;charset=utf-8");
    // An order id of fourteen digits (the time of the call) and the trace ending "5550".
    EXPECT_EQ(req[0].body, lcBody({{"pay_ver", "100"}, {"pay_type", "020"}, {"service_id", "010"}, {"merchant_no", "M1"},
                                   {"terminal_id", "T1"}, {"terminal_trace", "201801030355505550"},
                                   {"terminal_time", "20180103035550"}, {"auth_no", "28111"}, {"total_fee", "1250"}}));
    EXPECT_EQ(s.folder.logLines(), QStringList(QStringLiteral(" 支付成功, 金额:1250 单号:300001 - ") + paid));
}

TEST(Saobei, ChargeWaitsThenPaidUnpaidOrTimedOut)
{
    // The charge itself is answered with 03, and queries lists the peer's answers after that. On
    // 03 the library asks again, 01 and 02 end the wait, and so do 13 queries without a decision.
    // A one-element list that is asked 13 times relies on the peer repeating its last answer. In
    // the fourth case the answer comes after the read timeout, so its 01 is not seen and the query
    // counts as undecided.
    struct Case { QStringList queries; QString result; int count; QString message; };
    const QList<Case> cases{
        {{"{\"result_code\":\"03\"}", "{\"result_code\":\"01\",\"out_trade_no\":\"300002\"}"}, "A300002", 2, ""},
        {{"{\"result_code\":\"02\"}"}, "", 1, QStringLiteral("提示| 未支付, 金额:1250 单号:300002 - {\"result_code\":\"02\"}")},
        {{"{\"result_code\":\"03\"}"}, "", 13, QStringLiteral("提示|")},
        {{"@SLEEP:1200@{\"result_code\":\"01\"}"}, "", 13, QStringLiteral("提示|")},
    };
    for (const Case& c : cases) {
        Saobei s;
        s.server.script("/lcsw/pay/100/barcodepay", {"{\"result_code\":\"03\",\"out_trade_no\":\"300002\"}"});
        s.server.script("/lcsw/pay/100/query", c.queries);
        // The table is written with A, but 13222 is a WeChat code, so A300002 is expected as
        // W300002.
        EXPECT_EQ(s.pay("13222", "B001"), c.result.isEmpty() ? QString() : QString(c.result).replace(0, 1, "W"));
        const auto q = s.server.requests("/lcsw/pay/100/query");
        EXPECT_EQ(q.size(), c.count);
        EXPECT_EQ(q[0].body, lcBody({{"pay_ver", "100"}, {"pay_type", "010"}, {"service_id", "020"}, {"merchant_no", "M1"},
                                     {"terminal_id", "T1"}, {"terminal_trace", "B001015550"},
                                     {"terminal_time", "20180103035550"}, {"out_trade_no", "300002"}}));
        // The first wait is 3000 ms, and there is one of 5000 ms per query.
        EXPECT_EQ(Script::get().sleeps.first(), 3000);
        EXPECT_EQ(Script::get().sleeps.count(5000), c.count);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(Script::get().messages, QStringList(c.message));
        }
    }
}

TEST(Saobei, BadChargeAnswers)
{
    // None of these may yield a payment id. A broken body is quoted in the message, a refusal
    // shows its return_msg, and status 500 is not believed even though its body says paid.
    struct Case { QString answer; QString message; };
    const QList<Case> cases{
        {"garbage", QStringLiteral("提示| 支付失败, garbage")},
        {"{\"result_code\":", QStringLiteral("提示| 支付失败, {\"result_code\":")},
        {"{\"result_code\":\"04\",\"return_msg\":\"余额不足\"}", QStringLiteral("提示| 支付失败, 金额:1250 单号: - 余额不足")},
        {"@STATUS:500@{\"result_code\":\"01\",\"out_trade_no\":\"1\"}", QStringLiteral("提示|")},
        {"@SLEEP:1200@{\"result_code\":\"01\",\"out_trade_no\":\"1\"}", QStringLiteral("提示|")},
        {"{\"result_code\":\"01\"}", QStringLiteral("提示|")}, // paid without an id: never a false success
    };
    for (const Case& c : cases) {
        Saobei s;
        s.server.script("/lcsw/pay/100/barcodepay", {c.answer});
        EXPECT_EQ(s.pay("28111"), QString()) << c.answer.toStdString();
        EXPECT_EQ(Script::get().messages, QStringList(c.message)) << c.answer.toStdString();
    }
}

TEST(Saobei, Refunds)
{
    // The log field is the failure line expected after the request line, so an empty one means a
    // single line in total. WAIT returns 0 as the other failures do but writes no failure line.
    struct Case { QString answer; int result; QString log; };
    const QList<Case> cases{
        {"{\"result_code\":\"01\"}", 1, ""},
        {"{\"result_code\":\"02\",\"errorCode\":\"WAIT\"}", 0, ""},
        {"{\"result_code\":\"02\",\"errorCode\":\"NOTENOUGH\"}", 0,
         QStringLiteral(" 退款失败, 金额:1250 单号:300001 - {\"result_code\":\"02\",\"errorCode\":\"NOTENOUGH\"}")},
        {"nonsense", 0, QStringLiteral(" 退款失败, nonsense")},
    };
    for (const Case& c : cases) {
        Saobei s;
        s.folder.set("LocalPrint", "1");
        s.server.script("/lcsw/pay/100/refund", {c.answer});
        EXPECT_EQ(tb::runCancelPay(s.folder.libDir(), "A300001", 1250), c.result);
        const auto req = s.server.requests("/lcsw/pay/100/refund");
        ASSERT_EQ(req.size(), 1);
        // A300001 loses its letter and goes out as 300001. The refund trace 03035550 is the day
        // followed by 03:55:50.
        EXPECT_EQ(req[0].body, lcBody({{"pay_ver", "100"}, {"pay_type", "020"}, {"service_id", "030"}, {"merchant_no", "M1"},
                                       {"terminal_id", "T1"}, {"terminal_trace", "03035550"},
                                       {"terminal_time", "20180103035550"}, {"refund_fee", "1250"},
                                       {"out_trade_no", "300001"}}));
        const QStringList log = s.folder.logLines();
        EXPECT_EQ(log.size(), c.log.isEmpty() ? 1 : 2);
        if (!c.log.isEmpty()) {
            EXPECT_EQ(log.last(), c.log);
        }
        EXPECT_TRUE(Script::get().printed.isEmpty()); // no voucher for Saobei refunds
    }
    PayFolder f;
    f.set("AliPay_Mod", "2");
    tb::PaySession session(f.libDir());
    // The id MOBILE reports success although this folder names no Saobei address, merchant or
    // token.
    EXPECT_EQ(session.LcCancelPay("MOBILE", "020"), 1);
}

TEST(Saobei, CodesAreJsonEscaped)
{
    Saobei s;
    s.server.script("/lcsw/pay/100/barcodepay", {"{\"result_code\":\"01\",\"out_trade_no\":\"1\"}"});
    // Unescaped, this code would close auth_no and add a second total_fee of 1. The body is
    // therefore parsed here and not compared with lcBody, which does not escape.
    const QString code = QStringLiteral("28\",\"total_fee\":\"1");
    s.pay(code, "B");
    const auto req = s.server.requests("/lcsw/pay/100/barcodepay");
    ASSERT_EQ(req.size(), 1);
    const auto o = tb::jsonObject(req[0].body);
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(o->value("auth_no").toString(), code);
    EXPECT_EQ(o->value("total_fee").toString(), "1250");
    // Nine request fields and key_sign, so the code has added none.
    EXPECT_EQ(o->size(), 10);
}

} // namespace
