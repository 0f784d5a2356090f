// The payment library binding: a charge and a refund through the real libTillbridge against a
// loopback relay peer; a stand-in library for the 7-to-11 rule (the part before a comma),
// refund answers 1, 0 and 2, a missing file or export, the working folder given back; the fen
// conversion from the decimal amount, halves to even, and the amounts refused before loading.
#include "LoopHttp.h"
#include "helper_retail.h"
#include "MerxSecret.h"
#include "TbSeam.h"
#include "TempHome.h"
#include "uPayBinding.h"
#include "uSeams.h"
#include "uSysHelpers.h"

#include "CodePage.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
// The payment code seamAsk hands out. It sits at file scope because the seam holds plain function
// pointers, which cannot capture anything.
QString g_payCode = QStringLiteral("280000000001");
// Answers only the "paycode" question and returns 0 for other kinds. The copy is cut to the
// caller's buffer and terminated, so at most size - 1 characters arrive.
int seamAsk(const char* kind, const char*, const char*, char* answer, int size)
{
    if (QByteArray(kind) != "paycode")
        return 0;
    qstrncpy(answer, g_payCode.toLatin1().constData(), size_t(size));
    return 1;
}
void seamMessage(const char*, const char*) {}
// Returns at once, and seamNow below stands still, so a wait made through the seam costs the test
// no real time.
void seamSleep(int) {}
long long seamNow() { return 0; }
int seamPrint(int, const char*, const char*, int) { return 1; }
// Has static storage because the function below hands out its address.
const TillbridgeSeam g_seam{1, seamAsk, seamMessage, seamSleep, seamNow, seamPrint};

struct Home : retailtest::Home
{
    void standIn() { QFile::copy(QStringLiteral(MERX_FAKEPAY_LIBRARY), home.file(QStringLiteral("libTillbridge.so"))); }
};
} // namespace

// C linkage keeps the name unmangled, so it can be found by its plain name.
extern "C" const TillbridgeSeam* merx_tillbridge_seam() { return &g_seam; }

// Halves go to the even fen: 0.125 is 12.5 fen and gives 12, 0.135 is 13.5 and gives 14, 1.015 is
// 101.5 and gives 102. The last one needs the decimal value, since 1.015 * 100 in binary falls
// just below 101.5 and would round to 101. 21474836.47 is the largest amount an int32_t holds in
// fen.
TEST(PayBinding, FenFromTheDecimalAmountHalvesToEven)
{
    const struct { double yuan; int32_t fen; } cases[] = {{12.5, 1250}, {0.01, 1}, {0.125, 12}, {1.015, 102}, {0.135, 14}, {21474836.47, 2147483647}};
    for (const auto& c : cases) {
        // Starts at a value no case expects, so a conversion that leaves it unwritten shows up.
        int32_t fen = -1;
        EXPECT_TRUE(AmountToFen(c.yuan, fen)) << c.yuan;
        EXPECT_EQ(fen, c.fen) << c.yuan;
    }
    int32_t fen = 0;
    // Zero and negative amounts are refused, 21474836.48 is one fen above the int32_t maximum, and
    // 0.004 rounds to 0 fen.
    for (double bad : {0.0, -1.0, 21474836.48, 0.004})
        EXPECT_FALSE(AmountToFen(bad, fen)) << bad;
}

TEST(PayBinding, ChargeAndRefundThroughTheRealLibrary)
{
    Home h;
    testkit::LoopServer relay(false);
    // Replies are scripted by path: the charge answers 10003 with a GoodID, and the finish query
    // then reports success. The payment number is "A" plus that GoodID, 11 bytes, just inside the
    // length limit.
    relay.script("/kovrel/alismq.do", {"{\"Result\":\"10003\",\"GoodID\":\"1234567890\"}"});
    relay.script("/kovrel/alipayfinish.do", {"{\"res\":\"success\",\"alibuyer\":\"b\",\"paymoney\":\"12.5\"}"});
    relay.script("/kovrel/alisrefundmq.do", {"{\"Result\":\"REFUND_SUCCESS\"}"});
    ASSERT_TRUE(QFile::copy(QStringLiteral(TB_LIBRARY_FILE), h.home.file(QStringLiteral("libTillbridge.so"))));
    const QString ini = QStringLiteral("[Deployment]\r\nRelayURL=%1\r\nAllowPlainHttp=1\r\nDefaultPrivateKey=%2\r\nDefaultAliPublicKey=PUB\r\n"
                                       "[PDAGATE]\r\nOrderTitle=测试商户\r\n")
                            .arg(relay.base(), protectSecret(QStringLiteral("PRIV")));
    // The settings hold Chinese text and are written in GBK; they must be in place before the
    // library is first called.
    h.home.write(QStringLiteral("wxzvq.ini"), EncodeGbk(ini));
    const QString cwd = QDir::currentPath();

    seam::queueAnswer(QStringLiteral("myok"));
    QString payId;
    ASSERT_TRUE(CallCodeBarPay(QStringLiteral("零售单001"), payId, 12.5)) << PayBindingError().toStdString();
    EXPECT_EQ(payId, QStringLiteral("A1234567890"));
    EXPECT_EQ(h.shown(), QStringList{QStringLiteral("订单支付成功:A1234567890")});
    ASSERT_EQ(relay.requests("/kovrel/alismq.do").size(), 1);

    seam::queueAnswer(QStringLiteral("myok"));
    // Refunds with the number the charge returned, so the two calls are checked as a chain.
    EXPECT_TRUE(CallCancelPay(payId, 12.5));
    EXPECT_EQ(h.shown(), QStringList{QStringLiteral("支付单号:A1234567890 退款成功！")});
    EXPECT_EQ(relay.requests("/kovrel/alisrefundmq.do").size(), 1);
    EXPECT_EQ(QDir::currentPath(), cwd);
}

// Only the bytes before the first comma count: "A123456" has 7 and passes, "A12345" has 6 and
// fails, "A12345678901" has 12 and fails. "A1234567890,12.50,buyer@x" passes on its first 11 bytes
// although the whole is longer.
TEST(PayBinding, SevenToElevenBytesBeforeTheFirstComma)
{
    Home h;
    h.standIn();
    const QString log = h.home.file(QStringLiteral("calls.log"));
    qputenv("MERX_FAKEPAY_LOG", QFile::encodeName(log));
    const QString cwd = QDir::currentPath();
    const struct { const char* returned; bool made; } cases[] = {
        {"A1234567890", true}, {"A12345678901", false}, {"A12345", false}, {"A123456", true}, {"", false},
        {"A2024000011122233,12.50,buyer@x", false}, {"A1234567890,12.50,buyer@x", true},
    };
    for (const auto& c : cases) {
        qputenv("MERX_FAKEPAY_RESULT", c.returned);
        seam::queueAnswer(QStringLiteral("myok"));
        // A marker that must survive a refused charge; an accepted one replaces it with the whole
        // answer, including what follows the comma.
        QString payId = QStringLiteral("unchanged");
        EXPECT_EQ(CallCodeBarPay(QStringLiteral("B1"), payId, 0.01), c.made) << c.returned;
        EXPECT_EQ(payId, c.made ? QString::fromLatin1(c.returned) : QStringLiteral("unchanged"));
        const QStringList shown = h.shown();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0], (c.made ? QStringLiteral("订单支付成功:") : QStringLiteral("订单支付失败,错误信息:")) + QLatin1String(c.returned));
        EXPECT_EQ(QDir::currentPath(), cwd);
    }
    // Only the answer 1 is a successful refund; 2 is as much a failure as 0.
    for (const char* refund : {"1", "0", "2"}) {
        qputenv("MERX_FAKEPAY_REFUND", refund);
        seam::queueAnswer(QStringLiteral("myok"));
        EXPECT_EQ(CallCancelPay(QStringLiteral("A1234567890"), 1.015), QByteArray(refund) == "1");
        EXPECT_EQ(h.shown()[0], QStringLiteral("支付单号:A1234567890 ") + (QByteArray(refund) == "1" ? QStringLiteral("退款成功！") : QStringLiteral("退款失败！")));
    }
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The refund of 1.015 arrives as 102 fen, so refunds round the same way as AmountToFen. The
    // log also holds the charges, hence the search instead of a full comparison.
    EXPECT_TRUE(f.readAll().contains("CancelPay|A1234567890|102\n"));
    // Amounts refused before anything is loaded.
    QString payId;
    EXPECT_FALSE(CallCodeBarPay(QStringLiteral("B1"), payId, 0));
    EXPECT_FALSE(CallCancelPay(QStringLiteral("A1"), -3));
    EXPECT_FALSE(PayBindingError().isEmpty());
    // A refused amount leaves its reason in PayBindingError and shows no message.
    EXPECT_TRUE(h.shown().isEmpty());
}

TEST(PayBinding, MissingLibraryOrExportIsASilentFalseWithAReason)
{
    Home h;
    QString payId;
    // The home folder has no library yet, so the load itself fails.
    EXPECT_FALSE(CallCodeBarPay(QStringLiteral("B1"), payId, 1));
    EXPECT_TRUE(PayBindingError().startsWith(QStringLiteral("支付库无法加载"))) << PayBindingError().toStdString();
    // A library without the exports.
    QFile::copy(QStringLiteral(MERX_CARD_LIBRARY), h.home.file(QStringLiteral("libTillbridge.so")));
    // This library loads but lacks the export. The different reason also shows that the failed
    // load before it is not remembered.
    EXPECT_FALSE(CallCancelPay(QStringLiteral("A1"), 1));
    EXPECT_EQ(PayBindingError(), QStringLiteral("支付库缺少入口: CancelPay"));
    EXPECT_TRUE(h.shown().isEmpty());
}
