// The library as the host uses it: loaded by file name, a charge, unloaded, loaded again,
// a refund; GBK texts at the boundary; the result buffer; exactly the seven exports; the
// settings entry; and the runner's refusals.
#include "PayTestKit.h"

#include "MerxSecret.h"
#include "TbSettings.h"
#include "TbText.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstdint>
#include <dlfcn.h>

using namespace paytest;

namespace {

using CodeBarPayFn = const char* (*)(const char*, const char*, int32_t, int32_t);
using PayFn = const char* (*)(const char*, int32_t);
using CancelPayFn = int32_t (*)(const char*, int32_t);
using ShowCfgFn = int32_t (*)(int32_t, int32_t, int32_t, int32_t);
using ShowVersionFn = void (*)();

// Sets up what a host has on disk: a copy of the built library in the library folder, and settings
// that send its requests to a local relay. Plain HTTP is off by default, so AllowPlainHttp has to
// be switched on for that relay. The copy's result is not checked; if it fails, load() returns
// null and the test stops at its ASSERT.
struct Host {
    PayFolder folder;
    LoopServer relay{false};
    QString libFile;
    Host()
    {
        libFile = folder.libDir() + "/libTillbridge.so";
        QFile::copy(QStringLiteral(TB_LIBRARY_FILE), libFile);
        folder.set("Deployment", "RelayURL", relay.base());
        folder.set("Deployment", "AllowPlainHttp", "1");
        folder.set("Deployment", "DefaultPrivateKey", protectSecret("PRIV"));
        folder.set("Deployment", "DefaultAliPublicKey", "PUB");
        folder.set("OrderTitle", "测试商户");
    }
    // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a payment. RTLD_LOCAL
    // keeps the library's names out of the test program, so its exports are reached through dlsym.
    void* load() const { return dlopen(QFile::encodeName(libFile).constData(), RTLD_NOW | RTLD_LOCAL); }
};

TEST(Host, LoadPayUnloadLoadRefund)
{
    Host h;
    // The answer 10003 leaves the charge open, and alipayfinish.do then reports the success. An
    // answer of 10000, as in the next test, completes it at once.
    h.relay.script("/kovrel/alismq.do", {"{\"Result\":\"10003\",\"GoodID\":\"1234567890\"}"});
    h.relay.script("/kovrel/alipayfinish.do", {"{\"res\":\"success\",\"alibuyer\":\"b\",\"paymoney\":\"12.5\"}"});
    h.relay.script("/kovrel/alisrefundmq.do", {"{\"Result\":\"REFUND_SUCCESS\"}"});

    void* lib = h.load();
    ASSERT_NE(lib, nullptr) << dlerror();
    auto pay = reinterpret_cast<CodeBarPayFn>(dlsym(lib, "CodeBarPay"));
    ASSERT_NE(pay, nullptr);
    Script::get().answer(1, "280000000001");
    const QByteArray order = tb::toGbk(QStringLiteral("零售单001"));
    // fromGbk makes a text of its own from the returned pointer. That matters because the buffer
    // belongs to the library, which is closed before payId is used again.
    const QString payId = tb::fromGbk(pay(order.constData(), "AliPay", 1250, 0));
    EXPECT_EQ(payId, "A1234567890");
    ASSERT_EQ(h.relay.requests("/kovrel/alismq.do").size(), 1);
    // The order number crosses the boundary as GBK and has to reach the relay as the same
    // characters.
    EXPECT_EQ(h.relay.requests("/kovrel/alismq.do")[0].form[11].second, QStringLiteral("零售单001"));
    EXPECT_EQ(dlclose(lib), 0);

    lib = h.load();
    ASSERT_NE(lib, nullptr);
    auto cancel = reinterpret_cast<CancelPayFn>(dlsym(lib, "OCancelPay"));
    ASSERT_NE(cancel, nullptr);
    // The refund runs in a newly loaded library; nothing from the charge is handed over but the
    // pay id.
    EXPECT_EQ(cancel(payId.toLatin1().constData(), 1250), 1);
    EXPECT_EQ(h.relay.requests("/kovrel/alisrefundmq.do")[0].form[5].second, "1234567890");
    dlclose(lib);

    const QStringList log = h.folder.logLines();
    EXPECT_TRUE(log.contains(QStringLiteral(" 支付完成，金额:1250 支付宝单号:1234567890 时间:8 ,success")));
    EXPECT_TRUE(log.contains(QStringLiteral(" A1234567890-退单-1250,1234567890")));
    EXPECT_TRUE(log.contains(QStringLiteral(" 退款成功, 金额:1250 支付宝单号:1234567890")));
}

TEST(Host, ResultBufferAndWrappers)
{
    Host h;
    h.relay.script("/kovrel/alismq.do", {"{\"Result\":\"10000\",\"GoodID\":\"11\",\"paymoney\":\"1\"}"});
    h.relay.script("/kovrel/wxsmq.do", {"{\"Result\":\"10000\",\"GoodID\":\"22\"}"});
    void* lib = h.load();
    ASSERT_NE(lib, nullptr);
    auto opay = reinterpret_cast<PayFn>(dlsym(lib, "OPay"));
    auto wxpay = reinterpret_cast<PayFn>(dlsym(lib, "WeiXinPay"));
    Script::get().answer(1, "28111");
    const char* first = opay("B1", 100);
    // The answer's paymoney is added after the id, and the last part stays empty. The WeChat
    // answer below has no paymoney, so its result is plain W22. This check has to come before the
    // next charge, which overwrites the text.
    EXPECT_STREQ(first, "A11,1,");
    Script::get().answer(1, "13222");
    const char* second = wxpay("B2", 100);
    EXPECT_STREQ(second, "W22");
    EXPECT_EQ(first, second); // one buffer, overwritten by the next charge
    Script::get().answer(0);
    const char* none = opay("B3", 100);
    // An abandoned charge returns an empty string and not null, so a host can read the result
    // without testing the pointer.
    ASSERT_NE(none, nullptr);
    EXPECT_STREQ(none, "");
    EXPECT_EQ(Script::get().asked.last().prompt.section('\n', 2), QStringLiteral("支付方式：支付宝"));
    dlclose(lib);
}

TEST(Host, ACallDuringAWaitIsRefusedAndLeavesTheRunningCall)
{
    Host h;
    h.relay.script("/kovrel/alismq.do", {"{\"Result\":\"10003\",\"GoodID\":\"77\"}"});
    h.relay.script("/kovrel/alipayfinish.do", {"{\"res\":\"success\"}"});
    void* lib = h.load();
    ASSERT_NE(lib, nullptr);
    auto pay = reinterpret_cast<CodeBarPayFn>(dlsym(lib, "CodeBarPay"));
    auto cancel = reinterpret_cast<CancelPayFn>(dlsym(lib, "CancelPay"));
    // Neither starting value is what a refused call returns, so the checks below also prove that
    // the nested calls took place.
    QByteArray nested = "unset";
    int nestedCancel = -1;
    // While the charge waits (the wait window lets the host's messages through), the host
    // calls again.
    Script::get().onSleep = [&] {
        // Assigning to a QByteArray copies the text, so the outer charge can write its own result
        // without changing what is compared here.
        nested = pay("B2", "AliPay", 1, 0);
        nestedCancel = cancel("A77", 1);
    };
    Script::get().answer(1, "28111");
    const char* result = pay("B1", "AliPay", 1250, 0);
    EXPECT_EQ(nested, "");
    EXPECT_EQ(nestedCancel, 0);
    EXPECT_STREQ(result, "A77");
    EXPECT_EQ(Script::get().asked.size(), 1); // the nested call asked nothing
    // The refused refund must not have reached the relay either, since the charge for this id was
    // still running.
    EXPECT_TRUE(h.relay.requests("/kovrel/alisrefundmq.do").isEmpty());
    dlclose(lib);
}

TEST(Host, SettingsEntryAndVersion)
{
    Host h;
    void* lib = h.load();
    ASSERT_NE(lib, nullptr);
    auto cfg = reinterpret_cast<ShowCfgFn>(dlsym(lib, "ShowCfg"));
    Script::get().answer(1); // the settings dialog: save
    EXPECT_EQ(cfg(0, 0, 0, 0), -1);
    EXPECT_EQ(Script::get().asked.last().kind, "settings");
    // The test had not written this entry before, so finding it proves that the dialog's save went
    // to the file.
    EXPECT_EQ(tb::settingsFile(h.folder.ini()).ReadString("PDAGATE", "AliPay_Mod"), "0");
    reinterpret_cast<ShowVersionFn>(dlsym(lib, "ShowVersion"))();
    ASSERT_FALSE(Script::get().messages.isEmpty());
    EXPECT_TRUE(Script::get().messages.last().startsWith("Version|"));
    EXPECT_TRUE(Script::get().messages.last().contains("V1.0.0.0"));
    dlclose(lib);
}

TEST(Host, ExactlyTheSevenExports)
{
    QProcess nm;
    // Lists the dynamic symbols the library defines itself, without those it imports. One
    // additional visible symbol makes the test fail.
    nm.start("nm", {"-D", "--defined-only", "--format=just-symbols", QStringLiteral(TB_LIBRARY_FILE)});
    ASSERT_TRUE(nm.waitForFinished(30000));
    QStringList names = QString::fromLatin1(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Sorted because the expected list is alphabetical and nm's order should not matter.
    names.sort();
    EXPECT_EQ(names, QStringList({"CancelPay", "CodeBarPay", "OCancelPay", "OPay", "ShowCfg", "ShowVersion", "WeiXinPay"}));
}

// Exit code 1 stands for a library or entry that cannot be used, 2 for a call without arguments.
// One QProcess serves all three runs, so each has to finish before the next start.
TEST(Host, RunnerRefusesWhatItCannotCall)
{
    QProcess run;
    run.start(QStringLiteral(TB_RUNNER_FILE), {QStringLiteral(TB_LIBRARY_FILE), "NoSuchEntry"});
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(run.exitCode(), 1);
    EXPECT_TRUE(run.readAllStandardError().contains("no export NoSuchEntry"));
    run.start(QStringLiteral(TB_RUNNER_FILE), {"/nonexistent/libX.so", "ShowCfg"});
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(run.exitCode(), 1);
    run.start(QStringLiteral(TB_RUNNER_FILE), QStringList());
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(run.exitCode(), 2);
}

} // namespace
