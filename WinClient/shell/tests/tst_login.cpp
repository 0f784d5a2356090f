// The login wizard's further paths: hidden account sets reached by their shortcut, the server's
// business date, the offline login to a local server, the cloud member server over verified
// HTTPS (a loopback server with a certificate made here), and the closing prompt.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <httplib.h>

#include "MainWindow.h"
#include "TcpProxy.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uLocalSettings.h"
#include "uLogin.h"
#include "uSeams.h"
#include "uStartup.h"
#include "uSysHelpers.h"
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <thread>

namespace {

// Each test here has a program folder and a server of its own. SetUp points the client ini at that
// server, so a wizard built later in the test connects to it. Questions are answered by script and
// recorded, and asked() reads the record.
class Login : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The program folder comes first: the client ini written at the end of SetUp belongs to
        // it, and so do the files a test puts there for the wizard.
        SetExeDir(home.path());
        InitBranding();
        ApplyProgramIdentity({"Merxdesk"});
        if (!DataModule1)
            DataModule1 = new TDataModule1(qApp);
        seam::scriptModal(true);
        // Reading the record also empties it, so questions left by an earlier test can't be
        // counted in this one.
        seam::takeAsked();
        WriteClientIni(QStringLiteral("SERVERNAME"), QStringLiteral("127.0.0.1:") + QString::number(server.port()), QStringLiteral("ClientConfig"));
    }
    void TearDown() override
    {
        // DataModule1 is global and outlives the test, while the server is a member of the
        // fixture. Closing the connection makes the next test connect to its own server.
        seam::scriptModal(false);
        DataModule1->ComConnect->Close();
    }
    // Joins the recorded questions with '|' and empties the record, so a call gives only what was
    // asked since the call before. The same question asked twice comes back as "text|text".
    QString asked()
    {
        QStringList l;
        for (const auto& r : seam::takeAsked())
            l << r.text;
        return l.join(QLatin1Char('|'));
    }
    testkit::TempHome home;
    testkit::TestServer server;
};

TEST_F(Login, HiddenAccountSetsOnlyByTheirShortcut)
{
    // SetHide 1 keeps the row out of the normal list. ShortcutKey holds the key as text, so the
    // key event has to be turned into the same spelling, "Ctrl+B", to find it.
    server.masterSql(QStringLiteral("INSERT INTO TarvoDataBaseMV (DBName, DBFile, DBCaption, Edition, SetHide, ShortcutKey) "
                                    "VALUES ('secret', 'secret.db', '内部账套', 'MV', 1, 'Ctrl+B')"));
    TfrmLogin f;
    f.btnNextClick();
    ASSERT_EQ(f.Page(), 1);
    EXPECT_FALSE(f.SelectAccountSet(QStringLiteral("secret")));
    EXPECT_GE(f.MainGrid->rowCount(), 6);   // at least six data rows, the empty ones blank
    QKeyEvent ctrlB(QEvent::KeyPress, Qt::Key_B, Qt::ControlModifier);
    QApplication::sendEvent(&f, &ctrlB);
    EXPECT_TRUE(f.SelectAccountSet(QStringLiteral("secret")));
    // The shortcut replaces the list instead of adding to it: the normal account set can't be
    // chosen any more.
    EXPECT_FALSE(f.SelectAccountSet(server.accountSet()));
    // A digit shortcut works the same way.
    server.masterSql(QStringLiteral("INSERT INTO TarvoDataBaseMV (DBName, DBFile, DBCaption, Edition, SetHide, ShortcutKey) "
                                    "VALUES ('seven', 'seven.db', '七号账套', 'MV', 1, 'Alt+7')"));
    QKeyEvent alt7(QEvent::KeyPress, Qt::Key_7, Qt::AltModifier);
    QApplication::sendEvent(&f, &alt7);
    EXPECT_TRUE(f.SelectAccountSet(QStringLiteral("seven")));
    EXPECT_FALSE(f.SelectAccountSet(QStringLiteral("secret")));
    // Next on an empty row does nothing.
    f.MainGrid->setCurrentCell(4, 1);
    // After Alt+7 the list holds the one set "seven", so row 4 is a blank row and there is no
    // account set to go on with.
    f.btnNextClick();
    EXPECT_EQ(f.Page(), 1);
}

TEST_F(Login, ServerThatStopsAnsweringGivesTheConnectionMessageNotAnEmptyList)
{
    // The connection drops while the account sets are read.
    testkit::TcpProxy proxy(server.port());
    WriteClientIni(QStringLiteral("SERVERNAME"), QStringLiteral("127.0.0.1:") + QString::number(proxy.port()), QStringLiteral("ClientConfig"));
    // The cut waits for this piece of the account set query. The connection itself therefore
    // succeeds, and the failure falls into the reading of the list.
    proxy.cutWhenSent("SetHide,0");
    TfrmLogin f;
    f.btnNextClick();
    // Shows that the query did pass through the proxy. Without this check, page 0 could also mean
    // that the connection was never made.
    EXPECT_TRUE(proxy.hasCut());
    EXPECT_EQ(f.Page(), 0);
    EXPECT_TRUE(asked().contains(QStringLiteral("服务器连接失败")));
}

TEST_F(Login, AccountSetNamedByTheServer)
{
    server.setMobileAccountSet(server.accountSet());
    // The server is started again so that it runs with the new setting. The client ini still holds
    // the port from SetUp, so the server has to come back on the same port.
    server.stop();
    ASSERT_TRUE(server.start());
    TfrmLogin f;
    f.btnNextClick();
    // One press of Next goes from page 0 to page 2. The list on page 1 is skipped, so there is
    // nothing to go back to and the back button is off.
    EXPECT_EQ(f.Page(), 2);
    EXPECT_FALSE(f.btnPrior->isEnabled());
    EXPECT_EQ(LoginDBName, server.accountSet());
    EXPECT_GT(f.cbxUserList->count(), 0);
}

TEST_F(Login, ServerDateWhenConfigured)
{
    // The column name Order is an SQL keyword and needs the quotes. The row is in place before the
    // wizard connects.
    server.sql(QStringLiteral("INSERT OR REPLACE INTO AAAAAFQ (\"Order\", STATS) VALUES (141, 1)"));
    TfrmLogin f;
    f.btnNextClick();
    ASSERT_TRUE(f.SelectAccountSet(server.accountSet()));
    f.btnNextClick();
    ASSERT_EQ(f.Page(), 2);
    EXPECT_FALSE(f.DateTimePicker1->isEnabled());
    // The server runs on this machine, so its date and the local date come from the same clock.
    EXPECT_EQ(f.DateTimePicker1->date(), QDate::currentDate());
}

TEST_F(Login, OfflineLogin)
{
    TfrmLogin f;
    f.sbLoginOfflineClick();   // never logged in online: nothing to go offline with
    EXPECT_TRUE(asked().contains(QStringLiteral("请先正常登录一次服务器再使用离线模式！")));
    // The local server (already running here) holds the offline copy.
    WriteClientIni(QStringLiteral("LoginOnlineDB"), QStringLiteral("demo"), QStringLiteral("ClientConfig"));
    WriteClientIni(QStringLiteral("LoginOfflineDB"), server.accountSet(), QStringLiteral("ClientConfig"));
    WriteClientIni(QStringLiteral("OfflineServerPort"), QString::number(server.port()), QStringLiteral("ClientConfig"));
    // The wizard is the same one that refused above. The button must read the three ini values at
    // the click and not keep what it saw when the wizard was built.
    f.sbLoginOfflineClick();
    EXPECT_EQ(f.Page(), 2);
    EXPECT_FALSE(f.btnPrior->isEnabled());
    EXPECT_GT(f.cbxUserList->count(), 0);
}

TEST_F(Login, ClosingWithAnOpenWindowAsks)
{
    TfrmMainWindow_RZ w;
    // A login that returns false at once, so that no real wizard can open if the shown window asks
    // for one.
    ShowLoginDialogProc = [] { return false; };
    w.show();
    LoginAborted = false;
    auto* form = new QWidget;
    form->setWindowTitle(QStringLiteral("单据"));
    w.AddMdiChild(form);
    // The cancel answers the question about open windows. The window then refuses the close event,
    // and close() returns false.
    seam::queueAnswer(QStringLiteral("mycancel"));
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(asked().contains(QStringLiteral("你有窗口还未关闭，是否强制退出系统？")));
    LoginAborted = true;
    ShowLoginDialogProc = nullptr;
}

// ---- the member server ------------------------------------------------------------------------------

struct SelfSigned
{
    QByteArray certPem, keyPem;
};

// Makes a 2048-bit RSA key and a certificate signed with that same key. The certificate serves the
// loopback server and is also the authority the client checks it against. The caller gets PEM
// copies, and the OpenSSL objects are freed here.
SelfSigned makeCertificate()
{
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* x = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    // Valid from now on for 3600 seconds, that is one hour.
    X509_gmtime_adj(X509_getm_notBefore(x), 0);
    X509_gmtime_adj(X509_getm_notAfter(x), 3600);
    X509_set_pubkey(x, key);
    // The name belongs to the certificate and is not freed here. Using it as the issuer too makes
    // the certificate self-signed.
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    X509_set_issuer_name(x, name);
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    // X509_add_ext stores a copy, so the extension made here still has to be freed.
    X509_add_ext(x, san, -1);
    X509_EXTENSION_free(san);
    // Marks the certificate as an authority, because the client is given this same certificate as
    // its trusted root.
    X509_EXTENSION* bc = X509V3_EXT_conf_nid(nullptr, &ctx, NID_basic_constraints, "critical,CA:TRUE");
    X509_add_ext(x, bc, -1);
    X509_EXTENSION_free(bc);
    // Signed last: the signature covers the names, dates and extensions, and a field changed
    // afterwards would make it invalid.
    X509_sign(x, key, EVP_sha256());
    SelfSigned out;
    BIO* b = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(b, x);
    char* d = nullptr;
    long n = BIO_get_mem_data(b, &d);
    // The pointer leads into the BIO's own memory and the text has no closing zero. It is copied
    // by its length before the BIO is freed.
    out.certPem = QByteArray(d, n);
    BIO_free(b);
    b = BIO_new(BIO_s_mem());
    // Written without a cipher, so the server can load the key file without a passphrase.
    PEM_write_bio_PrivateKey(b, key, nullptr, nullptr, 0, nullptr, nullptr);
    n = BIO_get_mem_data(b, &d);
    out.keyPem = QByteArray(d, n);
    BIO_free(b);
    X509_free(x);
    EVP_PKEY_free(key);
    return out;
}

TEST(MemberServer, PostsOverVerifiedHttps)
{
    testkit::TempHome home;
    const SelfSigned c = makeCertificate();
    const QString cert = home.write(QStringLiteral("cert.pem"), c.certPem);
    const QString key = home.write(QStringLiteral("key.pem"), c.keyPem);
    httplib::SSLServer srv(cert.toUtf8().constData(), key.toUtf8().constData());
    srv.Post("/mfc_login/getInfo.htm", [](const httplib::Request& req, httplib::Response& res) {
        if (req.get_param_value("phone") == "13800000000" && req.get_param_value("password") == "pw")
            res.set_content("{\"result\":\"ok\"}", "application/json");
        else
            res.set_content("{\"result\":\"error\",\"message\":\"密码错误\"}", "application/json");
    });
    // The system picks a free port. Binding before the thread starts makes the number known for
    // the address below.
    const int port = srv.bind_to_any_port("127.0.0.1");
    std::thread t([&] { srv.listen_after_bind(); });
    while (!srv.is_running())
        std::this_thread::yield();
    const QString url = QStringLiteral("https://127.0.0.1:%1/mfc_login/getInfo.htm").arg(port);
    QString reason;
    // The handler accepts only the bare number, so PostMemberLogin must drop the part from '@' on
    // before it posts.
    EXPECT_TRUE(PostMemberLogin(url, QStringLiteral("13800000000@x"), QStringLiteral("pw"), reason, cert));
    EXPECT_FALSE(PostMemberLogin(url, QStringLiteral("13800000000"), QStringLiteral("bad"), reason, cert));
    EXPECT_EQ(reason, QStringLiteral("密码错误"));
    // Without the certificate's authority the connection is refused.
    EXPECT_FALSE(PostMemberLogin(url, QStringLiteral("13800000000"), QStringLiteral("pw"), reason, home.write("empty.pem", "")));
    // A different reason shows that the failure came before the handler could answer, and that the
    // old reason was overwritten.
    EXPECT_NE(reason, QStringLiteral("密码错误"));
    // Stopping the server lets listen_after_bind return. The thread must be joined before it is
    // destroyed, or the program ends.
    srv.stop();
    t.join();
}

TEST(Upgrade, DownloadedClientRunsOnlyWhenItsSignatureVerifies)
{
    testkit::TempHome home;
    SetExeDir(home.path());
    EVP_PKEY* key = EVP_RSA_gen(2048);
    BIO* b = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(b, key);
    char* d = nullptr;
    const long n = BIO_get_mem_data(b, &d);
    const QByteArray pem(d, n);
    BIO_free(b);
    const std::string package = "#!/bin/sh\necho new client\n";
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    size_t sl = 0;
    EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, key);
    // The first call has no buffer and only gives the needed size; the second one signs. The
    // signature is made over the SHA-256 digest of the untouched package.
    EVP_DigestSign(ctx, nullptr, &sl, reinterpret_cast<const unsigned char*>(package.data()), package.size());
    std::string sig(sl, '\0');
    EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &sl, reinterpret_cast<const unsigned char*>(package.data()),
                   package.size());
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);

    // The handlers hold this by reference, so the test can change what is served between two
    // upgrades while the signature stays the same.
    std::string served = package;
    httplib::Server srv;
    srv.Get("/AutoUpdateTarvo/UpdateMV.inf", [](const httplib::Request&, httplib::Response& r) {
        // Both names are given without a folder; the client looks for them beside the information
        // file.
        r.set_content("Package=Merxdesk-new\nSignature=Merxdesk-new.sig\n", "text/plain");
    });
    srv.Get("/AutoUpdateTarvo/Merxdesk-new", [&](const httplib::Request&, httplib::Response& r) { r.set_content(served, "application/octet-stream"); });
    srv.Get("/AutoUpdateTarvo/Merxdesk-new.sig", [&](const httplib::Request&, httplib::Response& r) { r.set_content(sig, "application/octet-stream"); });
    const int port = srv.bind_to_any_port("127.0.0.1");
    std::thread t([&] { srv.listen_after_bind(); });
    while (!srv.is_running())
        std::this_thread::yield();
    const QString info = QStringLiteral("http://127.0.0.1:%1/AutoUpdateTarvo/UpdateMV.inf").arg(port);
    QString started, reason;
    QStringList startedArgs;
    // Stands in for starting a process: it records the program and its arguments, so an empty
    // "started" means that nothing was run.
    auto start = [&](const QString& p, const QStringList& a) {
        started = p;
        startedArgs = a;
        return true;
    };
    EXPECT_FALSE(RunClientUpgrade(info, QByteArray(), {}, reason, start));   // no key: no upgrade
    EXPECT_TRUE(reason.contains(QStringLiteral("自动升级不可用")));
    EXPECT_TRUE(started.isEmpty());
    // The signature still belongs to the shorter package. The download succeeds, but the check
    // must fail before start is called.
    served = package + "tampered";
    EXPECT_FALSE(RunClientUpgrade(info, pem, {}, reason, start));
    EXPECT_TRUE(started.isEmpty());
    served = package;
    EXPECT_TRUE(RunClientUpgrade(info, pem, {QStringLiteral("-AB"), QStringLiteral("-w")}, reason, start)) << reason.toStdString();
    EXPECT_TRUE(started.endsWith(QStringLiteral("Upgrade/Merxdesk-new")));
    EXPECT_EQ(startedArgs, (QStringList{QStringLiteral("-AB"), QStringLiteral("-w")}));
    srv.stop();
    t.join();
}

} // namespace

TEST_F(Login, CodeEditNamesTheUserAndEnterMovesToThePassword)
{
    TfrmLogin f;
    f.btnNextClick();
    ASSERT_TRUE(f.SelectAccountSet(server.accountSet()));
    f.btnNextClick();
    ASSERT_EQ(f.Page(), 2);
    f.show();
    // The wizard may open with the user list instead of the code edit; the mode button swaps the
    // two.
    if (f.edtPersonID->isHidden())
        f.sbModeChangeClick();
    ASSERT_TRUE(f.edtPersonID->isVisible());

    // An unknown code: the warning, no name, the code edit again.
    f.edtPersonID->setText(QStringLiteral("nobody"));
    // An old name is put in so that its clearing can be seen.
    f.edtPersonName->setText(QStringLiteral("old"));
    f.edtPersonIDExit();
    EXPECT_EQ(asked(), QStringLiteral("没用此编号,请重新输入！"));
    EXPECT_TRUE(f.edtPersonName->text().isEmpty());

    // The administrator's code gives his name, with no question.
    f.edtPersonID->setText(QStringLiteral("00000"));
    f.edtPersonIDExit();
    EXPECT_TRUE(asked().isEmpty());
    EXPECT_FALSE(f.edtPersonName->text().isEmpty());

    // Enter in the code edit moves on to the password, without finishing the wizard.
    f.activateWindow();
    f.edtPersonID->setFocus();
    QApplication::processEvents();
    // Focus is given only in an active window. If the edit does not have it, the key test below
    // would prove nothing.
    ASSERT_EQ(QApplication::focusWidget(), f.edtPersonID);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // In a dialog, Enter could press the default button and finish the wizard. The checks on page
    // and visibility show that the edit keeps the key for itself.
    QApplication::sendEvent(f.edtPersonID, &enter);
    EXPECT_EQ(QApplication::focusWidget(), f.edtPassword);
    EXPECT_EQ(f.Page(), 2);
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(asked().isEmpty());
    f.hide();
}

TEST_F(Login, RecentTelephonesAreKeptAndCleared)
{
    {
        // This wizard ends with its block, so the second one can know the numbers only from the
        // ini. Four calls leave two entries: the repeated number and the empty one are not added.
        TfrmLogin f;
        f.AddRecentPhone(QStringLiteral("13800138000"));
        f.AddRecentPhone(QStringLiteral("13800138000"));
        f.AddRecentPhone(QString());
        f.AddRecentPhone(QStringLiteral("13900139000"));
    }
    EXPECT_EQ(ReadClientIni(QStringLiteral("LoginTelePhoneCount"), QString(), QStringLiteral("LoginTelePhoneLog")), QStringLiteral("2"));
    TfrmLogin f;
    ASSERT_EQ(f.edtTelePhone->count(), 2);
    EXPECT_EQ(f.edtTelePhone->itemText(1), QStringLiteral("13900139000"));
    seam::queueAnswer(QStringLiteral("mycancel"));
    f.ClearRecentPhones();
    EXPECT_EQ(f.edtTelePhone->count(), 2);
    seam::queueAnswer(QStringLiteral("myok"));
    f.ClearRecentPhones();
    EXPECT_EQ(asked(), QStringLiteral("你确定要清除所有登陆用户记录吗？|你确定要清除所有登陆用户记录吗？"));
    EXPECT_EQ(f.edtTelePhone->count(), 0);
    EXPECT_EQ(ReadClientIni(QStringLiteral("LoginTelePhoneCount"), QString(), QStringLiteral("LoginTelePhoneLog")), QStringLiteral("0"));
    // Clearing removes the stored names too, not just the count.
    EXPECT_TRUE(ReadClientIni(QStringLiteral("LoginTelePhoneName0"), QString(), QStringLiteral("LoginTelePhoneLog")).isEmpty());
}

TEST_F(Login, LoginPictureWhenTheProgramFolderHasOne)
{
    QString name = GraphicsName;
    name.replace(QStringLiteral("Graphics"), QStringLiteral("Login"));
    QImage img(200, 40, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    // The file name is made of GraphicsName with "Login" put in, the edition code and ".Jpg". The
    // picture has to be there before the wizard is built.
    ASSERT_TRUE(img.save(QDir(GetExeDir()).filePath(name + EditionCode + QStringLiteral(".Jpg")), "JPG"));
    TfrmLogin f;
    const auto* banner = f.findChild<QLabel*>(QStringLiteral("imgLoginAll"));
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->pixmap().isNull());
}
