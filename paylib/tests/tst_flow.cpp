// The call flow and the settings: the payment-code dialog's answers, the wallet chosen by
// the code, refund pay ids, the settings file with protected secrets, the settings
// dialog's channel boxes and test buttons, the monthly log, and the text helpers.
#include "PayTestKit.h"

#include "MerxSecret.h"
#include "PaySession.h"
#include "TbCalls.h"
#include "TbSettings.h"
#include "TbLog.h"
#include "TbText.h"
#include "frmCashMainUnit.h"
#include "frmInputPayIDUnit.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace paytest;

namespace {

// Pins the text forms that go out to the channels. Trailing zeros are dropped but inner ones stay:
// 1250 fen gives 12.5 and 1205 gives 12.05.
TEST(Text, AmountsAndPayIds)
{
    const QList<QPair<qint64, QString>> yuan{{1250, "12.5"}, {1, "0.01"}, {100, "1"}, {0, "0"}, {1205, "12.05"}, {-1250, "-12.5"}};
    for (const auto& [fen, text] : yuan)
        EXPECT_EQ(tb::yuanText(fen), text);
    EXPECT_EQ(tb::shortDecimal(12.5 - 12.5, 4), "0");
    // In binary, 0.1 - 0.3 is slightly off -0.2, so the result has to be rounded to the four
    // places before the zeros are trimmed.
    EXPECT_EQ(tb::shortDecimal(0.1 - 0.3, 4), "-0.2");
    // The first character is dropped whatever it is, and the rest is cut at a comma. The position
    // matters: "A12,12.5,b" is cut to 12, but a comma that is already the third character, as in
    // "A1,xx", is kept. An empty pay id gives an empty result.
    const QList<QPair<QString, QString>> ids{{"A1234567890", "1234567890"}, {"A12,12.5,b", "12"}, {"A1,xx", "1,xx"},
                                             {",abc", "abc"}, {"A", ""}, {"", ""}, {"AMOBILE", "MOBILE"}};
    for (const auto& [payId, id] : ids)
        EXPECT_EQ(tb::channelIdOf(payId), id) << payId.toStdString();
}

// Runs through the ways the dialog can end without a charge. Each gives an empty pay id, and they
// differ in the message shown and in whether the settings dialog follows.
TEST(Flow, PayCodeDialogAnswers)
{
    // ret and code are what the dialog answers; messages holds caption and text joined by a bar;
    // settingsAsked tells whether a second dialog is expected.
    struct Case { int ret; QString code; QString payWay; QStringList messages; bool settingsAsked; };
    const QList<Case> cases{
        {0, "", "AliPay", {}, false},                   // closed with the window's button
        {1, "", "AliPay", {}, false},                   // OK without a code
        {2, "", "AliPay", {}, true},                    // picture double-clicked: the settings
        {1, "1234", "AliPay", {QStringLiteral("UlmPayDLL|支付码不正确！1234")}, false},
        {1, "99887766554433", "AliPay", {QStringLiteral("UlmPayDLL|支付码不正确！99887766")}, false},
    };
    for (const Case& c : cases) {
        PayFolder f;
        Script::get().answer(c.ret, c.code);
        Script::get().answer(0); // the settings dialog, when asked, is cancelled
        EXPECT_EQ(tb::runCodeBarPay(f.libDir(), "B", c.payWay, 1250), QString());
        // A refused code is shown with at most eight characters: 1234 in full, 99887766554433 as
        // 99887766.
        EXPECT_EQ(Script::get().messages, c.messages);
        EXPECT_EQ(Script::get().asked.size(), c.settingsAsked ? 2 : 1);
        EXPECT_EQ(Script::get().asked[0].kind, "paycode");
        // These cases end before a channel is called, and the log has to stay empty.
        EXPECT_TRUE(f.logLines().isEmpty());
    }
}

TEST(Flow, DialogLinesOrderIdAndWalletByCode)
{
    PayFolder f;
    f.set("OrderTitle", "测试商户");
    f.set("AliPay_Mod", "1");
    f.install(QStringLiteral(TB_KELSAPI_FILE), "KelSAPI.dll");
    // The clock is fixed because the order id is made from it: 2018-01-03 03:55:50 becomes
    // 20180103035550.
    Script::get().nowMs = fixedTime(2018, 1, 3, 3, 55, 50);
    Script::get().kel = [](const QString&, const QString&) -> QByteArray { return "{\"status\":1,\"payid\":\"P1\"}"; };
    Script::get().answer(1, "28111");
    // Pay way "WeiXinPay" with an Alipay code: charged as Alipay; an empty order id is the time.
    EXPECT_EQ(tb::runCodeBarPay(f.libDir(), "", "WeiXinPay", 1250), "AP1");
    // The dialog text is built before the code is known, so it still names WeChat although the
    // charge then goes to Alipay.
    EXPECT_EQ(Script::get().asked[0].prompt, QStringLiteral("支付金额：12.5\n商品标题：测试商户\n支付方式：微信支付"));
    EXPECT_TRUE(Script::get().kelCalls[0].contains("|bzid=20180103035550&table=0000&type=ali&"));
    // An empty pay way is shown as automatic, while one without a display name, such as WOS,
    // leaves the line blank. The list of dialogs is cleared on each turn so that index 0 is the
    // one just opened.
    for (const auto& [way, line] : QList<QPair<QString, QString>>{{"", "自动"}, {"AliPay", "支付宝"}, {"WOS", ""}}) {
        Script::get().asked.clear();
        Script::get().answer(0);
        tb::runCodeBarPay(f.libDir(), "B", way, 1);
        EXPECT_TRUE(Script::get().asked[0].prompt.endsWith(QStringLiteral("支付方式：") + line));
    }
}

TEST(Flow, RefundRoutesAndMobile)
{
    PayFolder f;
    f.install(QStringLiteral(TB_KELSAPI_FILE), "KelSAPI.dll");
    f.set("AliPay_Mod", "1");
    f.set("WeiXPay_Mod", "1");
    Script::get().kel = [](const QString&, const QString&) -> QByteArray { return "{\"status\":1}"; };
    // The id MOBILE counts as refunded without a channel call; the log line is its only trace.
    EXPECT_EQ(tb::runCancelPay(f.libDir(), "AMOBILE", 100), 1);
    EXPECT_TRUE(Script::get().kelCalls.isEmpty());
    EXPECT_EQ(f.logLines(), QStringList(QStringLiteral(" AMOBILE-退单-100,MOBILE")));
    // These pay ids all reduce to channel id 12, the first by losing everything from its comma on.
    // X and G have to reach the same refund call as A and W.
    for (const QString& id : {QStringLiteral("A12,3.5,b"), QStringLiteral("W12"), QStringLiteral("X12"), QStringLiteral("G12")}) {
        Script::get().kelCalls.clear();
        EXPECT_EQ(tb::runCancelPay(f.libDir(), id, 1), 1);
        EXPECT_EQ(Script::get().kelCalls, QStringList("||cash_cancel_pay|payid=12|"));
    }
}

// Pins what a session falls back to when no settings have been written: both wallets direct, the
// default key in use and plain HTTP refused.
TEST(Settings, DefaultsWithoutAFile)
{
    PayFolder f;
    tb::PaySession s(f.libDir());
    EXPECT_EQ(s.Ali_Mod, tb::amAliPay);
    EXPECT_EQ(s.WeiX_Mod, tb::wmWeiXin);
    EXPECT_FALSE(s.cfg.LocalPrint);
    EXPECT_TRUE(s.cfg.usedefaultrsa);
    EXPECT_TRUE(s.cfg.RelayURL.startsWith("https://"));
    EXPECT_FALSE(s.cfg.AllowPlainHttp);
    EXPECT_TRUE(s.AliPriKey.isEmpty()); // no key pair is built in
    TfrmCashMain form(s);
    form.show();
    auto* tabs = form.findChild<QTabWidget*>("PageControl1");
    EXPECT_FALSE(tabs->isTabVisible(4)); // bank tab hidden
    EXPECT_EQ(form.findChild<QLabel*>("lbPayMod")->text(), QStringLiteral("支付宝通道: 直通      微信通道: 直通"));
}

// Follows secrets through a whole cycle: read, edited, saved, read again. The file is inspected
// after the first session has gone, and a second session then proves that the protected values can
// still be opened.
TEST(Settings, SecretsAreSavedProtectedAndReadBack)
{
    PayFolder f;
    f.set("WXShopKey", "plain-old-key"); // a plain value from an older file
    // With three arguments the first one is the section, here Deployment. This plain value also
    // has to be gone from the file after saving.
    f.set("Deployment", "DefaultPrivateKey", "deployed-private-key");
    {
        tb::PaySession s(f.libDir());
        EXPECT_EQ(s.cfg.WXShopKey, "plain-old-key");
        TfrmCashMain form(s);
        // The ASSERT leaves only this lambda, not the test, so a missing field is reported by its
        // name and the remaining ones are still filled in.
        auto setEdit = [&](const char* name, const QString& v) {
            auto* e = form.findChild<QLineEdit*>(name);
            ASSERT_NE(e, nullptr) << name;
            e->setText(v);
        };
        setEdit("edtWosAppKey", "token-1");
        setEdit("edtovtApiKey", "api-1");
        setEdit("edtAbcCkey", "ck-1");
        setEdit("edtAbcCkey16", "ck16-1");
        setEdit("edtOrderTitle", QStringLiteral("测试商户"));
        // These two are set in the session's settings instead of through an edit field. Saving has
        // to write them along with the values taken from the form.
        s.cfg.AliPrivateKey = "MIIpriv";
        s.cfg.AliShopKey = "shop-1";
        form.btSaveClick();
    }
    const QString raw = f.rawSettings();
    for (const char* secret : {"plain-old-key", "deployed-private-key", "token-1", "api-1", "ck-1", "ck16-1", "MIIpriv", "shop-1"})
        EXPECT_FALSE(raw.contains(QLatin1String(secret))) << secret;
    // Only secrets are protected; an ordinary setting has to stay readable in the file.
    EXPECT_TRUE(raw.contains(QStringLiteral("OrderTitle=测试商户")));
    const TIniFile ini = tb::settingsFile(f.ini());
    // ReadString returns the stored text without decrypting it, so the marker is visible.
    // WXShopKey is in the list although nothing edited it: saving alone turns an old plain value
    // into a protected one.
    for (const char* key : {"WSAPPKEY", "OVAPPKEY", "ABCCKEY", "ABCCKEY16", "AliPrivateKey", "AliShopKey", "WXShopKey"})
        EXPECT_TRUE(ini.ReadString("PDAGATE", key).startsWith("enc:v1:")) << key;
    // GBK on disk.
    QFile file(f.ini());
    file.open(QIODevice::ReadOnly);
    EXPECT_TRUE(file.readAll().contains(tb::toGbk(QStringLiteral("测试商户"))));

    tb::PaySession again(f.libDir());
    EXPECT_EQ(again.cfg.WSAPPKEY, "token-1");
    EXPECT_EQ(again.cfg.WXShopKey, "plain-old-key");
    EXPECT_EQ(again.cfg.AliPrivateKey, "MIIpriv");
    // The session keeps the SDK key in a field of its own, which has to be filled from the
    // decrypted WSAPPKEY.
    EXPECT_EQ(again.sdkKey, "token-1");
    EXPECT_EQ(again.cfg.DefaultPrivateKey, "deployed-private-key");
}

TEST(Settings, UnreadableSecretIsLoggedByNameOnly)
{
    PayFolder f;
    // Protected with the key in force at this point; the next line switches to another key file,
    // so the session cannot decrypt it.
    f.set("WXShopKey", protectSecret("secret-x"));
    setSecretKeyFile(f.hostDir() + "/other.key"); // another user's key
    {
        tb::PaySession s(f.libDir());
        EXPECT_TRUE(s.cfg.WXShopKey.isEmpty());
    }
    // The key file is set outside the session and outlives it, so it is put back before later
    // tests read secrets.
    setSecretKeyFile(QString());
    // The log gives the name of the setting but neither its value nor the stored text, and the
    // setting itself reads as empty.
    EXPECT_EQ(f.logLines(), QStringList(QStringLiteral(" 设置项无法解密: WXShopKey")));
}

TEST(Settings, ChannelBoxesAndSaveWarning)
{
    PayFolder f;
    tb::PaySession s(f.libDir());
    TfrmCashMain form(s);
    form.show();
    // Ticking a channel box has to untick the wallet's previous one; the label and the count below
    // check this from two sides.
    form.findChild<QCheckBox*>("cbLcAli")->click();
    form.findChild<QCheckBox*>("cbovtWeiXin")->click();
    EXPECT_EQ(form.findChild<QLabel*>("lbPayMod")->text(), QStringLiteral("支付宝通道: 扫呗      微信通道: rw52"));
    int ticked = 0;
    // Leaves out the two boxes that are not channels. Exactly one box per wallet should remain
    // ticked, hence 2.
    for (auto* b : form.findChildren<QCheckBox*>())
        if (b->objectName() != "cbLocalPrint" && b->objectName() != "cbUseDefautRSA" && b->isChecked())
            ++ticked;
    EXPECT_EQ(ticked, 2);
    // Clicking the ticked box of the current channel leaves it ticked.
    form.findChild<QCheckBox*>("cbLcAli")->click();
    EXPECT_TRUE(form.findChild<QCheckBox*>("cbLcAli")->isChecked());

    form.findChild<QCheckBox*>("cbAliPay")->click();
    form.btSaveClick(); // relay channel without an order title: warned, saved all the same
    EXPECT_EQ(Script::get().messages, QStringList(QStringLiteral("提示|订单名称不能为空！")));
    const TIniFile ini = tb::settingsFile(f.ini());
    // The default of -1 tells a missing entry from a stored 0, which is a real mode.
    EXPECT_EQ(ini.ReadInteger("PDAGATE", "AliPay_Mod", -1), 0);
    EXPECT_EQ(ini.ReadInteger("PDAGATE", "WeiXPay_Mod", -1), 1);

    // The default-key box swaps the key memo and the public-key lines.
    auto* rsa = form.findChild<QCheckBox*>("cbUseDefautRSA");
    // The box starts ticked, since the default key is on without a settings file, so one click
    // turns it off.
    rsa->click();
    EXPECT_FALSE(rsa->isChecked());
    EXPECT_TRUE(form.findChild<QWidget*>("mPrivatekey")->isVisibleTo(&form));
    EXPECT_FALSE(form.findChild<QWidget*>("Button7")->isVisibleTo(&form));
}

TEST(Settings, TestButtons)
{
    PayFolder f;
    f.install(QStringLiteral(TB_KELSAPI_FILE), "KelSAPI.dll");
    f.set("AliPay_Mod", "1");
    Script::get().kel = [](const QString&, const QString&) -> QByteArray { return "{\"status\":1}"; };
    tb::PaySession s(f.libDir());
    TfrmCashMain form(s);
    // The settings dialog's test charge applies the same check of the code's first digits: 99
    // belongs to no wallet, so nothing may reach the channel.
    Script::get().answer(1, "9912345678");
    form.findChild<QPushButton*>("btTestPay")->click();
    EXPECT_EQ(Script::get().messages, QStringList(QStringLiteral("UlmPayDLL|请输入正确的支付码！99123456")));
    EXPECT_TRUE(Script::get().kelCalls.isEmpty());

    Script::get().messages.clear();
    // For the refund button the dialog's text is a pay id, not a payment code. It loses its first
    // letter and is passed on as text, so the leading zero of 0123456789 survives.
    Script::get().answer(1, "W0123456789");
    form.findChild<QPushButton*>("btCancelAli")->click();
    EXPECT_EQ(Script::get().kelCalls, QStringList("||cash_cancel_pay|payid=0123456789|"));
    // The button itself sets wallet and amount, and PayWay stays AliPay although the id entered
    // begins with W. The amount of 1 is one fen, the 0.01 yuan of the test charge.
    EXPECT_EQ(s.PayWay, "AliPay");
    EXPECT_EQ(s.PayAmt, 1);
    EXPECT_EQ(Script::get().messages, QStringList(QStringLiteral("提示|退款成功：")));

    Script::get().kelCalls.clear();
    // A charge needs a payid in the answer, which the refund's answer above did not have; T9 comes
    // back as AT9.
    Script::get().kel = [](const QString&, const QString&) -> QByteArray { return "{\"status\":1,\"payid\":\"T9\"}"; };
    Script::get().answer(1, "28000");
    form.findChild<QPushButton*>("btTestPay")->click();
    EXPECT_EQ(Script::get().asked.last().caption, QStringLiteral("AliPay支付测试0.01元"));
    EXPECT_EQ(Script::get().messages.last(), QStringLiteral("提示|测试成功：AT9"));
    EXPECT_TRUE(Script::get().kelCalls[0].contains("amt=0.01"));
}

TEST(Log, MonthlyFileInTheHostFolder)
{
    PayFolder f;
    Script::get().nowMs = fixedTime(2018, 1, 3, 12, 0, 0);
    // An empty text returns 0 and writes nothing; the file compared below holds only the two lines
    // that follow.
    EXPECT_EQ(tb::WriteLog("UlmPay.log", QString()), 0);
    EXPECT_EQ(tb::WriteLog("UlmPay.log", QStringLiteral("一行")), 1);
    EXPECT_EQ(tb::WriteLog("UlmPay.log", QStringLiteral("二行")), 1);
    // The folder is year and month of the fixed clock, 201801. Lines are appended, each ending in
    // CRLF, and stored as GBK bytes.
    QFile file(f.hostDir() + "/Log/201801/UlmPay.log");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), tb::toGbk(QStringLiteral("一行\r\n二行\r\n")));
    // A log that cannot be written changes nothing for the caller.
    qputenv("MERXDESK_HOME", "/proc/nonexistent");
    EXPECT_EQ(tb::WriteLog("UlmPay.log", "x"), 0);
}

TEST(Dialogs, PayCodeDialogTakesTheScannerEnter)
{
    TfrmInputPayID dlg;
    dlg.setLabels("支付金额：12.5", "商品标题：店", "支付方式：支付宝");
    dlg.show();
    auto* edit = dlg.findChild<QLineEdit*>("Edit1");
    // A scanner types like a keyboard and ends with Enter, so Return alone has to accept the
    // dialog and fill PayCode.
    QTest::keyClicks(edit, "28123456");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.PayCode, "28123456");
    EXPECT_TRUE(dlg.findChild<QLabel*>("Label5")->text().startsWith(QStringLiteral("支付日期：")));

    TfrmInputPayID other;
    other.show();
    // A double-click on the picture closes the dialog as rejected, just like a cancel; only bSetup
    // tells the caller to open the settings.
    QTest::mouseDClick(other.findChild<QLabel*>("Image1"), Qt::LeftButton);
    EXPECT_TRUE(other.bSetup);
    EXPECT_EQ(other.result(), QDialog::Rejected);
    // Runs only when the variable names a folder. The folder has to exist already, as saving a
    // picture does not create it, and the results of saving are not checked.
    if (qEnvironmentVariableIsSet("TB_SCREENSHOTS")) {
        dlg.grab().save(qEnvironmentVariable("TB_SCREENSHOTS") + "/paycode.png");
        PayFolder f;
        tb::PaySession s(f.libDir());
        TfrmCashMain form(s);
        form.show();
        form.grab().save(qEnvironmentVariable("TB_SCREENSHOTS") + "/settings.png");
    }
}

} // namespace
