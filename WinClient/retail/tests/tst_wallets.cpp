// Alipay and WeChat Pay against loopback HTTPS gateways that check every field and signature
// and sign their answers: success, the wallets' failure texts, amounts cut to fen, a scanned
// code that tries to add fields, USERPAYING with polls fired by the test, and everything that
// must never pass for a payment: garbage, truncated answers, HTTP 500, a bad answer signature,
// an unknown CA, a peer past the time-out. Both payment test buttons of the system configuration
// end to end. Settings live on a real TarvoServer.
#include "AliSign.h"
#include "ClientLogin.h"
#include "helper_retail.h"
#include "helper_wallets.h"
#include "CodePage.h"
#include "LoopHttp.h"
#include "MerxSecret.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uEditAliBaPay.h"
#include "uEditWeiXinPay.h"
#include "uLocalSettings.h"
#include "uRetailInstall.h"
#include "uSeams.h"
#include "uServerConfig.h"
#include "uSysConfigServices.h"
#include "uSysConfig.h"
#include "uSystemConfig.h"
#include "uSystemConfig_KT.h"
#include "uSysHelpers.h"
#include "uWalletHttp.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMutex>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

using wallettest::gbkForm;
using wallettest::pemOf;
using wallettest::rsaSign;

// Test fixture in which the program's side and the wallets' side run in one process. Each test
// gets its own home directory, gateway and two RSA key pairs, while the database server is shared
// by the suite. The gateway handlers note what is wrong with a request instead of asserting, and
// the test compares that list with an empty one at its end.
struct Wallets : ::testing::Test
{
    // Shared by the whole suite. Settings written to it by one test are still there for the next,
    // so a test that relies on a setting has to write it itself.
    static testkit::TestServer* server;
    testkit::TempHome home;
    testkit::LoopServer gateway{true};
    EVP_PKEY* merchant = nullptr;
    EVP_PKEY* alipay = nullptr;
    // The handlers and helpers below lock it around problems, seen and answers. It is an ordinary,
    // non-recursive QMutex, so a helper that locks it must not be called while it is already held.
    QMutex mutex;
    QStringList problems;                  // what the gateway found wrong in a request
    QList<QMap<QString, QString>> seen;    // checked requests' fields (Alipay: biz members too)
    // An empty list gives an empty text, and that makes both gateways answer with a signed
    // success. A text starting with "{" is sent as the Alipay answer object itself. A test fills
    // the list before the click or poll that uses it, one entry for each request.
    QStringList answers;                   // what the gateway answers next, in order ("@..." modes)
    // Used for both ends: SetUp hands it to the program's settings, and the WeChat gateway checks
    // requests and signs answers with it. A test that makes the program use another key must
    // change this member too, or its requests are reported as wrongly signed.
    QString wxKey = QStringLiteral("MixedCase-KeyXyZ");

    static void SetUpTestSuite()
    {
        server = new testkit::TestServer;
        ASSERT_TRUE(testkit::connectClient(*server));
    }
    // The client is disconnected while the server still exists; the other order would leave the
    // client connected to a deleted server.
    static void TearDownTestSuite()
    {
        testkit::disconnectClient();
        delete server;
    }
    void SetUp() override
    {
        SetExeDir(home.path());
        seam::scriptModal(true);
        // The clock stands still at 2026-05-04 09:08:07. The gateway's timestamp check, the expiry
        // time 09:38:07 and order numbers such as WX20260504090807 are all derived from this
        // moment, so changing it means changing those texts as well.
        seam::setNow([] { return QDateTime(QDate(2026, 5, 4), QTime(9, 8, 7)); });
        WalletNonceProc = nullptr;
        // 1024 bits give a signature of 128 bytes. SigningRulesOfBothWallets counts the characters
        // of such a signature, so another key size breaks that test.
        merchant = EVP_RSA_gen(1024);
        alipay = EVP_RSA_gen(1024);
        // The program gets the merchant's private key and Alipay's public key. The gateway works
        // with the other half of each pair: it verifies requests with merchant and signs its
        // answers with alipay.
        home.write(QStringLiteral("rsa_private_key.pem"), pemOf(merchant, true));
        home.write(QStringLiteral("alipay_public_key.pem"), pemOf(alipay, false));
        wallettest::aimWalletsAt(gateway.base(), gateway.caFile(), wxKey);
        // The handlers reach the fixture through this and read wxKey, the keys and the next answer
        // when a request arrives, so a test may still change them after SetUp has run.
        gateway.handle(QStringLiteral("/gateway.do"), [this](const testkit::Request& r, int& status, QByteArray& body) { aliGateway(r, status, body); });
        gateway.handle(QStringLiteral("/pay/micropay"), [this](const testkit::Request& r, int& status, QByteArray& body) { wxGateway(r, status, body, true); });
        gateway.handle(QStringLiteral("/pay/orderquery"), [this](const testkit::Request& r, int& status, QByteArray& body) { wxGateway(r, status, body, false); });
    }
    void TearDown() override
    {
        EVP_PKEY_free(merchant);
        EVP_PKEY_free(alipay);
        // The clock and the scripted message boxes are process-wide. Left in place, they would
        // also rule whatever test runs after this fixture.
        seam::setNow({});
        seam::scriptModal(false);
    }
    // Takes the next scripted answer off the list. With none left it returns an empty text, which
    // both gateways treat as an order to succeed.
    QString nextAnswer()
    {
        QMutexLocker lock(&mutex);
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    // Collects a fault instead of failing on the spot, so one request can report several and the
    // gateway still answers. A test notices them only by comparing takeProblems() with an empty
    // list.
    void problem(const QString& p)
    {
        QMutexLocker lock(&mutex);
        problems << p;
    }
    // Answers "@500", "@garbage", "@truncated", "@sleep" apply to both wallets.
    bool special(const QString& a, int& status, QByteArray& body, const QByteArray& good)
    {
        // The body is a complete, correctly signed success. Only the HTTP status speaks against
        // it, so a program that ignores the status would book a payment here.
        if (a == QLatin1String("@500")) {
            status = 500;
            body = good;
        } else if (a == QLatin1String("@garbage")) {
            body = "<html>proxy error</html>";
        } else if (a == QLatin1String("@truncated")) {
            // Half of a good answer: it begins like a success but has lost its end.
            body = good.left(good.size() / 2);
        } else if (a == QLatin1String("@sleep")) {
            // 1500 ms is well past the 400 ms time-out set by the test that uses this mode. The
            // success sent afterwards comes too late for the program to have seen it.
            QThread::msleep(1500);
            body = good;
        } else {
            // Not one of the shared modes, so body is untouched and the calling gateway sends its
            // own answer.
            return false;
        }
        return true;
    }

    // ---- Alipay ----
    void aliGateway(const testkit::Request& r, int& status, QByteArray& body)
    {
        const auto form = gbkForm(r.body);
        QStringList names;
        for (const auto& f : form)
            names << f.first;
        if (r.contentType != QLatin1String("application/x-www-form-urlencoded"))
            problem(QStringLiteral("content type: ") + r.contentType);
        // Compares names and order at once. Apart from the closing sign the names stand in
        // alphabetical order, and the signature check below relies on that when it joins the
        // fields as they arrived.
        if (names != QStringList{"app_id", "biz_content", "charset", "format", "method", "sign_type", "timestamp", "version", "sign"})
            problem(QStringLiteral("fields: ") + names.join(','));
        QMap<QString, QString> v;
        for (const auto& f : form)
            v.insert(f.first, f.second);
        // Rebuilds the signed text from the decoded fields: name=value pairs without sign, joined
        // by "&" and turned back into GBK bytes. Values must be the decoded ones, since the
        // signature is made before URL encoding.
        QStringList pairs;
        for (const auto& f : form)
            if (f.first != QLatin1String("sign"))
                pairs << f.first + '=' + f.second;
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        const QByteArray signed_ = EncodeGbk(pairs.join('&'));
        const QByteArray sig = QByteArray::fromBase64(v.value("sign").toLatin1());
        // RSA over SHA-1, checked with the merchant key pair whose private half the program signed
        // with. Both calls must return 1, because OpenSSL reports a wrong signature as 0 and other
        // errors with other values.
        const bool ok = EVP_DigestVerifyInit(ctx, nullptr, EVP_sha1(), nullptr, merchant) == 1
                        && EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(sig.constData()), size_t(sig.size()),
                                            reinterpret_cast<const unsigned char*>(signed_.constData()), size_t(signed_.size())) == 1;
        EVP_MD_CTX_free(ctx);
        if (!ok)
            problem(QStringLiteral("request signature"));
        if (v.value("app_id") != QLatin1String("2088App") || v.value("charset") != QLatin1String("gbk") || v.value("sign_type") != QLatin1String("RSA")
            || v.value("version") != QLatin1String("1.0") || v.value("format") != QLatin1String("json")
            || v.value("timestamp") != QLatin1String("2026-05-04 09:08:07"))
            problem(QStringLiteral("common fields"));
        const QJsonObject biz = QJsonDocument::fromJson(v.value("biz_content").toUtf8()).object();
        for (auto it = biz.begin(); it != biz.end(); ++it) {
            // Amounts and numbers have to travel as JSON strings such as "12.34"; a bare number is
            // reported here.
            if (!it.value().isString())
                problem(QStringLiteral("biz member not a string: ") + it.key());
            // The prefix keeps the members of biz_content apart from the form fields, so a member
            // can't overwrite a field of the same name. Tests read them as "biz.total_amount" and
            // so on.
            v.insert(QStringLiteral("biz.") + it.key(), it.value().toString());
        }
        {
            // The lock lives in its own block because nextAnswer() below locks the same mutex;
            // still holding it there would block this handler for good.
            QMutexLocker lock(&mutex);
            seen << v;
        }
        const QString method = v.value("method");
        // The answer's member is named after the method: alipay.trade.pay becomes
        // alipay_trade_pay_response.
        const QString name = QString(method).replace('.', '_') + QStringLiteral("_response");
        QString a = nextAnswer();
        QByteArray object;
        // A scripted object is sent as it stands. Otherwise a payment echoes the order number and
        // amount it was asked for, while a query reports a paid trade of 12.34 whatever the order
        // was.
        if (a.startsWith(QLatin1String("{")))
            object = EncodeGbk(a);
        else if (method == QLatin1String("alipay.trade.pay"))
            object = EncodeGbk(QStringLiteral("{\"code\":\"10000\",\"msg\":\"Success\",\"out_trade_no\":\"%1\",\"total_amount\":\"%2\"}")
                                   .arg(v.value("biz.out_trade_no"), v.value("biz.total_amount")));
        else
            object = "{\"code\":\"10000\",\"msg\":\"Success\",\"trade_status\":\"TRADE_SUCCESS\",\"total_amount\":\"12.34\"}";
        // The signature covers exactly the bytes of the inner object. For "@badsign" the
        // merchant's key signs instead, which gives a well-formed signature that Alipay's public
        // key doesn't confirm.
        QByteArray sign = rsaSign(alipay, object);
        if (a == QLatin1String("@badsign"))
            sign = rsaSign(merchant, object);
        // Joined as text rather than built with QJsonDocument, which sorts the members and would
        // change the bytes that were just signed.
        const QByteArray good = "{\"" + name.toLatin1() + "\":" + object + ",\"sign\":\"" + sign + "\"}";
        if (!special(a, status, body, good))
            body = good;
    }

    // ---- WeChat ----
    QByteArray wxXml(QList<QPair<QString, QString>> fields, bool sign = true, const QString& key = QString())
    {
        // The signature is worked out over the fields before sign itself is added. An empty key
        // stands for wxKey; "@badsign" passes another key and "@returnfail" asks for no signature.
        if (sign)
            fields << qMakePair(QStringLiteral("sign"), WeiXinSign(fields, key.isEmpty() ? wxKey : key));
        QByteArray out = "<xml>";
        for (const auto& f : fields)
            out += "<" + f.first.toUtf8() + "><![CDATA[" + f.second.toUtf8() + "]]></" + f.first.toUtf8() + ">";
        return out + "</xml>";
    }
    void wxGateway(const testkit::Request& r, int& status, QByteArray& body, bool micropay)
    {
        QMap<QString, QString> v;
        QString error;
        QStringList order;
        // ParseWeiXinXml returns a map, which has lost the order of the elements, so the names are
        // read separately here. Depth 1 is the enclosing xml element and depth 2 its fields;
        // anything deeper is not counted as a field.
        QXmlStreamReader x(r.body);
        int depth = 0;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && ++depth == 2)
                order << x.name().toString();
            if (x.isEndElement())
                --depth;
        }
        if (!ParseWeiXinXml(r.body, v, error))
            problem(QStringLiteral("xml: ") + error);
        const QStringList want = micropay ? QStringList{"appid", "mch_id", "device_info", "nonce_str", "body", "out_trade_no", "total_fee", "auth_code", "sign"}
                                          : QStringList{"appid", "mch_id", "nonce_str", "out_trade_no", "sign"};
        if (order != want)
            problem(QStringLiteral("fields: ") + order.join(','));
        // Checked with the program's own signing code. That code is compared with a hand-written
        // text and a plain MD5 in SigningRulesOfBothWallets, so the two tests belong together.
        if (!WeiXinAnswerSigned(v, wxKey))
            problem(QStringLiteral("request signature"));
        if (v.value("appid") != QLatin1String("wxApp") || v.value("mch_id") != QLatin1String("Mch01") || v.value("nonce_str").isEmpty()
            || v.value("nonce_str").size() > 32 || (micropay && (v.value("device_info") != QLatin1String("9999") || v.value("body") != QStringLiteral("销售单"))))
            problem(QStringLiteral("common fields"));
        // Looks at the raw bytes, which the parsed map can't show: the blank after the opening
        // tag, and for a payment the CDATA sections around sign and body. An order query is
        // checked for the opening only.
        if (!r.body.startsWith("<xml> ") || (micropay && !r.body.contains("<sign><![CDATA[")) || (micropay && !r.body.contains("<body><![CDATA[")))
            problem(QStringLiteral("body form"));
        {
            QMutexLocker lock(&mutex);
            // Added after the signature check because it is no field of the request; tests use it
            // to tell a payment from an order query.
            v.insert(QStringLiteral("path"), micropay ? QStringLiteral("micropay") : QStringLiteral("orderquery"));
            seen << v;
        }
        const QString a = nextAnswer();
        // An order query carries no total_fee, so its answer falls back to 1234 fen. That is where
        // the 12.34 of the polling and manual query tests comes from; a payment gets its own
        // amount back.
        const QList<QPair<QString, QString>> ok{{"return_code", "SUCCESS"}, {"result_code", "SUCCESS"}, {"appid", "wxApp"}, {"mch_id", "Mch01"},
                                                 {"nonce_str", "n1"},          {"trade_state", "SUCCESS"},  {"total_fee", v.value("total_fee", "1234")},
                                                 {"transaction_id", "4200001"}, {"out_trade_no", v.value("out_trade_no")}};
        QByteArray good = wxXml(ok);
        if (a == QLatin1String("@userpaying"))
            good = wxXml({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code", "USERPAYING"}, {"err_code_des", "需要用户输入支付密码"}});
        else if (a == QLatin1String("@querypaying"))
            good = wxXml({{"return_code", "SUCCESS"}, {"result_code", "SUCCESS"}, {"trade_state", "USERPAYING"}});
        else if (a == QLatin1String("@fail"))
            good = wxXml({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code", "AUTHCODEEXPIRE"}, {"err_code_des", "二维码已过期，请用户在微信上刷新后再试"}});
        else if (a == QLatin1String("@returnfail"))
            good = wxXml({{"return_code", "FAIL"}, {"return_msg", "签名错误"}}, false);
        else if (a == QLatin1String("@badsign"))
            good = wxXml(ok, true, QStringLiteral("another-key"));
        else if (a == QLatin1String("@amp"))
            good = wxXml({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code", "SYSTEMERROR"}, {"err_code_des", "A & B <系统>"}});
        if (!special(a, status, body, good))
            body = good;
    }

    QStringList asked() { return retailtest::askedTexts(); }
    // Hands over the collected faults and empties the list in one step, so a later check in the
    // same test starts from nothing.
    QStringList takeProblems()
    {
        QMutexLocker lock(&mutex);
        QStringList p;
        p.swap(problems);
        return p;
    }
    // With no request seen it returns an empty map, so a comparison fails on an empty text instead
    // of the test reading past an empty list.
    QMap<QString, QString> lastSeen()
    {
        QMutexLocker lock(&mutex);
        return seen.isEmpty() ? QMap<QString, QString>() : seen.last();
    }
};
testkit::TestServer* Wallets::server = nullptr;

// Sets up a dialog as the till would and then scans a code, without running it modally; the tests
// call its click handlers directly. total is the bill's limit, and fee, when given, is the amount
// typed. Without it the total is typed, so 12.5 becomes "12.5".
std::unique_ptr<TfrmEditAliBaPay> aliDialog(double total, const QString& fee = QString())
{
    auto d = std::make_unique<TfrmEditAliBaPay>();
    d->edtOrdNum->setText(QStringLiteral("LS-001"));
    d->BillTotal = total;
    d->edtTotalFee->setText(fee.isEmpty() ? QString::number(total, 'g', 15) : fee);
    d->FormShow();
    d->edtAuthCode->setText(QStringLiteral("280000000001"));
    return d;
}

// The WeChat twin of aliDialog, with its own order number and scanned code so that the two can't
// be confused in the gateway's records.
std::unique_ptr<TfrmEditWeiXinPay> wxDialog(double total, const QString& fee = QString())
{
    auto d = std::make_unique<TfrmEditWeiXinPay>();
    d->edtOrdNum->setText(QStringLiteral("WX-001"));
    d->BillTotal = total;
    d->edtTotalFee->setText(fee.isEmpty() ? QString::number(total, 'g', 15) : fee);
    d->FormShow();
    d->edtAuthCode->setText(QStringLiteral("130000000001"));
    return d;
}

} // namespace

TEST_F(Wallets, AlipayPaysOnlyOnASignedSuccessAndHandsBackTheCharge)
{
    // 12.345 is cut, not rounded, to 12.34. 0.29 is here because 0.29 * 100 is 28.999999999999996
    // in a double, so plain cutting would charge 0.28. 10.00 shows that trailing zeros are
    // dropped.
    const struct { const char* fee; const char* sent; double charged; } amounts[] = {{"12.345", "12.34", 12.34}, {"0.29", "0.29", 0.29}, {"10.00", "10", 10}};
    for (const auto& c : amounts) {
        auto d = aliDialog(20, QString::fromLatin1(c.fee));
        seam::queueAnswer(QStringLiteral("myok"));
        d->btnPayClick();
        EXPECT_EQ(d->result(), QDialog::Accepted) << c.fee;
        EXPECT_EQ(asked(), QStringList{QStringLiteral("订单支付成功")});
        const auto v = lastSeen();
        EXPECT_EQ(v.value("biz.total_amount"), QLatin1String(c.sent));
        EXPECT_DOUBLE_EQ(d->Charged, c.charged);
        // Thirty minutes after the fixed clock of SetUp.
        EXPECT_EQ(v.value("biz.time_expire"), QStringLiteral("2026-05-04 09:38:07"));
        EXPECT_EQ(v.value("biz.subject"), QStringLiteral("零售单"));
        EXPECT_EQ(v.value("biz.scene"), QStringLiteral("bar_code"));
    }
    EXPECT_EQ(takeProblems(), QStringList());
    // The key was sealed in place after its first use, and still signs.
    QFile key(home.file(QStringLiteral("rsa_private_key.pem")));
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    EXPECT_TRUE(key.readAll().startsWith("enc:v1:"));
    // Once rewritten, the key file must not be readable for the group or for others.
    EXPECT_EQ(key.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

TEST_F(Wallets, AlipayScannedCodeAddsNoFieldAndTheLimitHolds)
{
    auto d = aliDialog(12.5);
    // A scanned text that closes its JSON string, adds a second amount of 999 and then a form
    // field. It has to arrive unchanged as auth_code, with the amount still 12.5 and no extra
    // field reported by the gateway.
    d->edtAuthCode->setText(QStringLiteral("28\",\"total_amount\":\"999&sign=x"));
    seam::queueAnswer(QStringLiteral("myok"));
    d->btnPayClick();
    EXPECT_EQ(lastSeen().value("biz.auth_code"), QStringLiteral("28\",\"total_amount\":\"999&sign=x"));
    EXPECT_EQ(lastSeen().value("biz.total_amount"), QStringLiteral("12.5"));
    EXPECT_EQ(takeProblems(), QStringList());
    asked();
    // One fen above the bill's total of 12.5. The unchanged request count shows that the refusal
    // happens before anything is sent.
    auto over = aliDialog(12.5, QStringLiteral("12.51"));
    const int before = gateway.requests().size();
    seam::queueAnswer(QStringLiteral("myok"));
    over->btnPayClick();
    EXPECT_EQ(asked(), QStringList{QStringLiteral("支付金额大于单据总额！")});
    EXPECT_EQ(gateway.requests().size(), before);
}

TEST_F(Wallets, AlipayFailuresAreNeverAPayment)
{
    // A signed refusal settles the matter, so the wallet's own text is shown and the dialog may
    // close. The other answers prove neither success nor failure: they leave the payment undecided
    // and send the cashier to the manual query.
    const struct { const char* answer; const char* status; bool undecided; } cases[] = {
        {"{\"code\":\"40004\",\"msg\":\"Business Failed\",\"sub_code\":\"ACQ.PAYMENT_AUTH_CODE_INVALID\",\"sub_msg\":\"支付失败，获取顾客账户信息失败\"}",
         "支付失败，获取顾客账户信息失败", false},
        {"@garbage", "支付结果未确定，请手动查询订单", true},
        {"@truncated", "支付结果未确定，请手动查询订单", true},
        {"@500", "支付结果未确定，请手动查询订单", true},
        {"@badsign", "支付结果未确定，请手动查询订单", true},
    };
    for (const auto& c : cases) {
        answers = {QString::fromUtf8(c.answer)};
        auto d = aliDialog(5);
        seam::queueAnswer(QStringLiteral("myok"));
        d->btnPayClick();
        EXPECT_NE(d->result(), QDialog::Accepted) << c.answer;
        EXPECT_EQ(d->lbl_status->toPlainText(), QString::fromUtf8(c.status)) << c.answer;
        EXPECT_EQ(d->Undecided, c.undecided) << c.answer;
        EXPECT_TRUE(d->btnPay->isEnabled());
        asked();
        // An open payment asks before the dialog closes.
        if (c.undecided) {
            seam::queueAnswer(QStringLiteral("mycancel"));
            // The scripted answer to the question is cancel, so the dialog must stay open; its
            // result remains 0, the value it had before.
            d->reject();
            EXPECT_TRUE(asked().value(0).startsWith(QStringLiteral("订单支付结果未确定")));
            EXPECT_EQ(d->result(), 0);
        }
    }
    EXPECT_EQ(takeProblems(), QStringList());
}

TEST_F(Wallets, AlipayRefusesAnUnknownCaASlowPeerAndAMissingKey)
{
    testkit::TempHome stray;
    // The program now expects a CA that did not issue the gateway's certificate. The handshake
    // fails before the order is sent, hence a network error and not an undecided payment.
    WriteClientIni(QStringLiteral("PAY_CAFile"), testkit::makeStrayCa(stray.path()), QStringLiteral("ClientConfig"));
    auto d = aliDialog(5);
    seam::queueAnswer(QStringLiteral("myok"));
    d->btnPayClick();
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_TRUE(asked().value(0).startsWith(QStringLiteral("网络通讯失败")));
    EXPECT_FALSE(d->Undecided);

    WriteClientIni(QStringLiteral("PAY_CAFile"), gateway.caFile(), QStringLiteral("ClientConfig"));
    // 400 ms against the gateway's sleep of 1500 ms. This time the request did go out and the
    // customer may have been charged, so the result has to be undecided.
    WriteClientIni(QStringLiteral("PAY_TimeoutMs"), QStringLiteral("400"), QStringLiteral("ClientConfig"));
    answers = {QStringLiteral("@sleep")};
    auto slow = aliDialog(5);
    seam::queueAnswer(QStringLiteral("myok"));
    slow->btnPayClick();
    EXPECT_NE(slow->result(), QDialog::Accepted);
    EXPECT_TRUE(slow->Undecided);
    asked();

    // The first click finds Alipay's public key gone, the second finds it restored but the private
    // key spoiled. Both must be refused before a request is sent, which the count taken here
    // proves.
    QFile::remove(home.file(QStringLiteral("alipay_public_key.pem")));
    const int before = gateway.requests().size();
    auto nokey = aliDialog(5);
    seam::queueAnswer(QStringLiteral("myok"));
    nokey->btnPayClick();
    EXPECT_TRUE(asked().value(0).startsWith(QStringLiteral("支付宝公钥文件不存在")));
    home.write(QStringLiteral("alipay_public_key.pem"), pemOf(alipay, false));
    home.write(QStringLiteral("rsa_private_key.pem"), "not a key");
    seam::queueAnswer(QStringLiteral("myok"));
    nokey->btnPayClick();
    EXPECT_TRUE(asked().value(0).startsWith(QStringLiteral("支付宝密钥文件不是有效的私钥")));
    EXPECT_EQ(gateway.requests().size(), before);
}

TEST_F(Wallets, AlipayQueryConfirmsOnlyAPaidTrade)
{
    auto d = aliDialog(20);
    // The first query is told that the buyer has not paid yet: only the status line changes. The
    // list is then empty, so the second query gets the default answer, a paid trade of 12.34.
    answers = {QStringLiteral("{\"code\":\"10000\",\"msg\":\"Success\",\"trade_status\":\"WAIT_BUYER_PAY\",\"total_amount\":\"12.34\"}")};
    d->Button1Click();
    EXPECT_EQ(d->lbl_status->toPlainText(), QStringLiteral("订单尚未支付成功：WAIT_BUYER_PAY"));
    EXPECT_NE(d->result(), QDialog::Accepted);
    seam::queueAnswer(QStringLiteral("myok"));
    d->Button1Click();
    EXPECT_EQ(asked(), QStringList{QStringLiteral("该单据已经成功支付 12.34元，不需要重复支付！\r确定要重新带入已支付金额吗？")});
    EXPECT_EQ(d->result(), QDialog::Accepted);
    // The amount handed back is the one the gateway reports, not the 20 typed in the dialog.
    EXPECT_DOUBLE_EQ(d->Charged, 12.34);
    EXPECT_EQ(lastSeen().value("method"), QStringLiteral("alipay.trade.query"));
    EXPECT_EQ(lastSeen().value("biz_content"), QStringLiteral("{\"out_trade_no\":\"LS-001\"}"));
}

TEST_F(Wallets, WeChatPaysOnASignedSuccess)
{
    // WeChat counts in fen as whole numbers: 12.345 is cut to 1234, 0.29 must be 29 and not 28,
    // and 10.00 is 1000. The amount handed back is that number divided by 100, so 1234 gives
    // 12.34.
    const struct { const char* fee; const char* sent; } amounts[] = {{"12.345", "1234"}, {"0.29", "29"}, {"10.00", "1000"}};
    for (const auto& c : amounts) {
        auto d = wxDialog(20, QString::fromLatin1(c.fee));
        seam::queueAnswer(QStringLiteral("myok"));
        d->btnPayClick();
        EXPECT_EQ(d->result(), QDialog::Accepted) << c.fee;
        EXPECT_EQ(lastSeen().value("total_fee"), QLatin1String(c.sent));
        EXPECT_DOUBLE_EQ(d->Charged, QByteArray(c.sent).toInt() / 100.0);
        EXPECT_EQ(lastSeen().value("nonce_str").size(), 32);
        asked();
    }
    EXPECT_EQ(takeProblems(), QStringList());
}

TEST_F(Wallets, WeChatFailuresAndWhatIsNeverAPayment)
{
    // A signed or plainly stated refusal is final and leaves the pay button usable. The rest are
    // undecided, and apart from "@garbage" they also lock the button, so the cashier can't charge
    // twice before querying the order.
    const struct { const char* answer; const char* status; bool undecided; bool payEnabled; } cases[] = {
        {"@fail", "支付失败 : 二维码已过期，请用户在微信上刷新后再试", false, true},
        {"@returnfail", "支付失败 :签名错误", false, true},
        {"@amp", "支付失败 : A & B <系统>", false, true},
        {"@badsign", "支付结果未确定，请手动查询订单", true, false},
        {"@garbage", "支付失败 :解析的数据有异常！", true, true},
        {"@truncated", "正在支付中....", true, false},
        {"@500", "支付结果未确定，请手动查询订单", true, false},
    };
    for (const auto& c : cases) {
        answers = {QString::fromUtf8(c.answer)};
        auto d = wxDialog(5);
        seam::queueAnswer(QStringLiteral("myok"));
        d->btnPayClick();
        EXPECT_NE(d->result(), QDialog::Accepted) << c.answer;
        EXPECT_FALSE(d->Paid) << c.answer;
        EXPECT_EQ(d->lbl_status->toPlainText(), QString::fromUtf8(c.status)) << c.answer;
        EXPECT_EQ(d->Undecided, c.undecided) << c.answer;
        EXPECT_EQ(d->btnPay->isEnabled(), c.payEnabled) << c.answer;
        asked();
    }
    EXPECT_EQ(takeProblems(), QStringList());
}

TEST_F(Wallets, WeChatUserPayingPollsThenPaysOrStaysOpen)
{
    // A success on the second poll closes with OK.
    answers = {QStringLiteral("@userpaying"), QStringLiteral("@querypaying"), QString()};
    // The three answers above serve the payment, the first poll and the second poll, where the
    // empty text means success.
    auto d = wxDialog(20, QStringLiteral("12.345"));
    d->btnPayClick();
    EXPECT_TRUE(d->TmrGet->isActive());
    EXPECT_FALSE(d->btnPay->isEnabled());
    seam::queueAnswer(QStringLiteral("myok"));
    d->reject(); // refused while polling
    EXPECT_EQ(asked(), QStringList{QStringLiteral("正在支付中，请稍后...")});
    // The timer's handler is called directly, so the test doesn't wait for the interval. The first
    // poll is told that the customer is still paying and the timer has to keep running.
    d->TmrGetTimer();
    EXPECT_TRUE(d->TmrGet->isActive());
    seam::queueAnswer(QStringLiteral("myok"));
    d->TmrGetTimer();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(d->Charged, 12.34);
    EXPECT_EQ(asked(), QStringList{QStringLiteral("订单支付成功")});

    // Three times USERPAYING: open, not failed; closing asks first.
    answers = {QStringLiteral("@userpaying"), QStringLiteral("@querypaying"), QStringLiteral("@querypaying"), QStringLiteral("@querypaying")};
    // One answer for the payment and three for the polls. After the third the dialog gives up
    // polling, but it must call the payment undecided rather than failed.
    auto open = wxDialog(20);
    open->btnPayClick();
    open->TmrGetTimer();
    open->TmrGetTimer();
    seam::queueAnswer(QStringLiteral("myok"));
    open->TmrGetTimer();
    EXPECT_FALSE(open->TmrGet->isActive());
    EXPECT_TRUE(open->Undecided);
    EXPECT_FALSE(open->btnPay->isEnabled());
    EXPECT_EQ(open->lbl_status->toPlainText(), QStringLiteral("支付结果未确定: 订单支付状态查询超时，请手动查询订单"));
    asked();
    // The order is then found paid by hand: Yes closes with OK and the paid amount.
    seam::queueAnswer(QStringLiteral("myok"));
    // Two message boxes follow one another, the busy notice and the question about the paid
    // amount, so two answers are queued before the click.
    seam::queueAnswer(QStringLiteral("myok"));
    open->bbQueryBillClick();
    const QStringList shown = asked();
    // An assertion rather than an expectation, because the next lines index both entries.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], QStringLiteral("系统忙,请稍候再查询！"));
    EXPECT_EQ(shown[1], QStringLiteral("该单据已经成功支付 12.34元，不需要重复支付！\r确定要重新带入已支付金额吗？"));
    EXPECT_EQ(open->result(), QDialog::Accepted);
    EXPECT_EQ(takeProblems(), QStringList());
}

TEST_F(Wallets, OrderQueryAnswers)
{
    const auto signedXml = [this](QList<QPair<QString, QString>> f) { return wxXml(f); };
    // Parsed directly, without the gateway. Text that is no XML, an answer without the expected
    // fields and one that declares its own entity all end as XMLERROR; a paid order signed with
    // another key ends as SIGNERROR. In this table only USERPAYING counts as accepted.
    const struct { QByteArray answer; const char* code; bool accepted; } cases[] = {
        {"nonsense", "XMLERROR", false},
        {"<xml><a>1</a></xml>", "XMLERROR", false},
        {signedXml({{"return_code", "SUCCESS"}, {"result_code", "SUCCESS"}, {"trade_state", "PAYERROR"}}), "PAYERROR", false},
        {signedXml({{"return_code", "SUCCESS"}, {"result_code", "SUCCESS"}, {"trade_state", "NOTPAY"}}), "NOTPAY", false},
        {signedXml({{"return_code", "SUCCESS"}, {"result_code", "SUCCESS"}, {"trade_state", "USERPAYING"}}), "USERPAYING", true},
        {wxXml({{"return_code", "SUCCESS"}, {"result_code", "SUCCESS"}, {"trade_state", "SUCCESS"}}, true, QStringLiteral("x")), "SIGNERROR", false},
        {"<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e \"boom\">]><xml><return_code>&e;</return_code></xml>", "XMLERROR", false},
    };
    for (const auto& c : cases) {
        const TOrderQuery q = ParseOrderQueryAnswer(c.answer, wxKey);
        EXPECT_EQ(q.Code, QLatin1String(c.code)) << c.answer.toStdString();
        EXPECT_EQ(q.Accepted, c.accepted) << c.answer.toStdString();
    }
}

TEST_F(Wallets, SigningRulesOfBothWallets)
{
    // The expected value is built by hand: the fields sorted by name, the empty one left out, the
    // key appended, then an MD5 in upper-case hex. This ties the rule to a plain text instead of
    // to the program's own code.
    EXPECT_EQ(WeiXinSign({{"appid", "a"}, {"auth_code", "c"}, {"body", QStringLiteral("销售单")}, {"device_info", "9999"}, {"mch_id", "m"},
                          {"nonce_str", "n"}, {"out_trade_no", "o"}, {"total_fee", "1"}, {"empty", ""}},
                         QStringLiteral("k")),
              QString::fromLatin1(QCryptographicHash::hash(QStringLiteral("appid=a&auth_code=c&body=销售单&device_info=9999&mch_id=m&nonce_str=n&out_trade_no=o&total_fee=1&key=k").toUtf8(),
                                                           QCryptographicHash::Md5)
                                      .toHex()
                                      .toUpper()));
    // Two ways of escaping: an ordinary field gets entities, while body sits in CDATA, where a
    // "]]>" in the text has to be split over two sections.
    EXPECT_EQ(WeiXinXml({{"appid", "a<b"}, {"body", "x]]>y"}}), QByteArray("<xml> <appid>a&lt;b</appid><body><![CDATA[x]]]]><![CDATA[>y]]></body></xml>"));
    // A space becomes "+", while "*@._-$!'()" pass unencoded; the line break shows that control
    // characters are escaped as well.
    EXPECT_EQ(AliUrlEncode("a b+/=\r\n*@._-$!'()"), QByteArray("a+b%2B%2F%3D%0D%0A*@._-$!'()"));
    EXPECT_EQ(AliSigningText({{"version", "1.0"}, {"app_id", "x"}, {"sign", "s"}, {"biz_content", "{}"}}), QStringLiteral("app_id=x&biz_content={}&version=1.0"));
    // An amount that is no number counts as zero for both wallets.
    EXPECT_EQ(WeiXinTotalFee(QStringLiteral("abc")), 0);
    EXPECT_EQ(AliTotalAmount(QStringLiteral("abc")), QStringLiteral("0"));
    const QString sig = AliRsaSign(home.file(QStringLiteral("rsa_private_key.pem")), QStringLiteral("x"));
    EXPECT_EQ(sig.size(), 172 + 4); // 128 bytes: 172 Base64 characters, two line breaks
    // The text breaks after every 76 characters, 76 + 76 + 20 = 172, so the first line break
    // stands at positions 76 and 77.
    EXPECT_EQ(sig.mid(76, 2), QStringLiteral("\r\n"));
}

TEST_F(Wallets, BothTestButtonsOfTheSystemConfigurationEndToEnd)
{
    InstallRetail();
    LoadSystemConfig();
    std::unique_ptr<TfrmSystemConfig_KT> f(static_cast<TfrmSystemConfig_KT*>(ShowSystemConfig()));
    // The unique_ptr owns the form; deleting itself on close as well would free it twice.
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    // The modal payment dialog is driven as a cashier would: scan, then pay.
    auto drive = [] {
        // Started before the button is clicked, because the click doesn't return until the payment
        // dialog has closed. The timer fires inside that dialog's own event loop and finds it as
        // the active modal window.
        QTimer::singleShot(50, [] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w)
                return;
            w->findChild<QLineEdit*>(QStringLiteral("edtAuthCode"))->setText(QStringLiteral("130000000009"));
            w->findChild<QPushButton*>(QStringLiteral("btnPay"))->click();
        });
    };
    f->edtWeiXinAppID->setText(QStringLiteral("wxApp"));
    f->edtWeiXinMchID->setText(QStringLiteral("Mch01"));
    f->edtWeiXinKey->setText(QStringLiteral("Typed-Key-42"));
    // The gateway now expects the key just typed into the form, so a request signed with the key
    // saved in SetUp would be reported.
    wxKey = QStringLiteral("Typed-Key-42");
    seam::queueAnswer(QStringLiteral("myok"));
    drive();
    f->Button1Click();
    auto v = lastSeen();
    EXPECT_EQ(v.value("path"), QStringLiteral("micropay"));
    EXPECT_EQ(v.value("out_trade_no"), QStringLiteral("WX20260504090807"));
    // The test payment is one fen, which Alipay's button below sends as 0.01.
    EXPECT_EQ(v.value("total_fee"), QStringLiteral("1"));
    EXPECT_EQ(asked(), QStringList{QStringLiteral("订单支付成功")});
    // The stored key must carry the sealed mark; the first seven characters are enough to show
    // that it was not written in the clear.
    EXPECT_EQ(server->scalar(QStringLiteral("SELECT substr(Value, 1, 7) FROM AAAAAFH WHERE Name = 'PAY_WeiXinKeyID'")).toString(), QStringLiteral("enc:v1:"));

    f->edtAliBaAppID->setText(QStringLiteral("2088App"));
    f->edtAliBaKeyFile->setText(QStringLiteral("rsa_private_key.pem"));
    seam::queueAnswer(QStringLiteral("myok"));
    drive();
    f->Button2Click();
    v = lastSeen();
    EXPECT_EQ(v.value("biz.out_trade_no"), QStringLiteral("ALi20260504090807"));
    EXPECT_EQ(v.value("biz.total_amount"), QStringLiteral("0.01"));
    EXPECT_EQ(asked(), QStringList{QStringLiteral("订单支付成功")});
    EXPECT_EQ(takeProblems(), QStringList());
    // Both hooks are process-wide, so they are cleared to keep them from reaching into other
    // tests.
    ShowWeiXinPay = nullptr;
    ShowAliPay = nullptr;
}

TEST_F(Wallets, CancellingHandsBackTheEditedAmountWithoutAPayment)
{
    for (const bool wechat : {false, true}) {
        // Scheduled before the dialog opens, as the call further down blocks until it is closed.
        // It types another amount and then cancels.
        QTimer::singleShot(50, [] {
            QWidget* w = QApplication::activeModalWidget();
            ASSERT_NE(w, nullptr);
            w->findChild<QLineEdit*>(QStringLiteral("edtTotalFee"))->setText(QStringLiteral("3.5"));
            static_cast<QDialog*>(w)->reject();
        });
        // amount goes in as 8 and comes back as 3.5: the edited figure is handed back even though
        // the function reports that nothing was paid.
        double amount = 8;
        const bool paid = wechat ? ShowWeiXinPayDialog(QStringLiteral("WX1"), amount, 8) : ShowAliPayDialog(QStringLiteral("A1"), amount);
        EXPECT_FALSE(paid);
        EXPECT_DOUBLE_EQ(amount, 3.5);
    }
    EXPECT_TRUE(gateway.requests().isEmpty());
}
