// Local settings: the client INI and "Dovrasen.Dat" in the program folder,
// protected passwords, "SetupOption.ini", the start-up identity, the window
// title and the version comparison with the server's tables.
#include "uIniFile.h"
#include "uLocalSettings.h"
#include "uSysHelpers.h"

#include "../../common/secret/MerxSecret.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <gtest/gtest.h>

#include "TempHome.h"

namespace {

// Gives every test its own temporary program folder and puts the identity globals into a known
// state, since globals outlive a single test.
class Settings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetExeDir(home.path());
        setSecretKeyFile(home.file("secret.key"));
        InitBranding();
        // Edition and version belong together: the version becomes "MV9.23", from which the tests
        // below expect the build text "Build 9.23" and the comparison with the server's versions.
        EditionCode = "MV";
        ClientVersion = EditionCode + "9.23";
        RunMode = QChar();
    }
    // Runs while home still exists, so neither the program folder nor the key path is left
    // pointing into a removed directory.
    void TearDown() override
    {
        SetExeDir(QString());
        setSecretKeyFile(QString());
    }
    // Reads the stored bytes directly, past the INI readers, so a test sees what is really on
    // disk. A file that cannot be opened gives an empty array.
    QByteArray fileBytes(const QString& name)
    {
        QFile f(home.file(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    testkit::TempHome home;
};

// The INI name follows the running executable, so the expected value is computed from the
// application path and not written out.
TEST_F(Settings, IdentityGlobals)
{
    EXPECT_EQ(BrandMode, 2);
    EXPECT_EQ(MakerCode, "Tarvo");
    EXPECT_EQ(GraphicsName, "TarvoGraphics");
    EXPECT_EQ(ServerAppName, "TarvoServer");
    EXPECT_EQ(OemName, "VornOem");
    EXPECT_TRUE(ClientIniName.endsWith(".dat"));
    EXPECT_EQ(ClientIniName, QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + ".dat");
    EXPECT_EQ(GetExeDir(), home.path() + "/");
    EXPECT_EQ(ClientIniFile(), home.path() + "/" + ClientIniName);
}

// The first two reads run before anything is written and must give back the caller's default.
// Section and key are found in any letter case, while the file keeps the spelling and the order in
// which they were written.
TEST_F(Settings, ClientIniDefaultsAndRoundTrip)
{
    EXPECT_EQ(ReadClientIni("MachineNumber", "", "ClientConfig"), "");
    EXPECT_EQ(ReadClientIni("SERVERNAME", "本地计算机", "ClientConfig"), "本地计算机");
    EXPECT_TRUE(WriteClientIni("MachineNumber", "12", "ClientConfig"));
    EXPECT_TRUE(WriteClientIni("StartPrintServer", "True", "PrintServerSetup"));
    EXPECT_EQ(ReadClientIni("machinenumber", "", "clientconfig"), "12");
    EXPECT_EQ(ReadClientIni("StartPrintServer", "False", "PrintServerSetup"), "True");
    EXPECT_EQ(QString::fromUtf8(fileBytes(ClientIniName)),
              "[ClientConfig]\nMachineNumber=12\n[PrintServerSetup]\nStartPrintServer=True\n");
}

// Protection depends on the key: the passwords here are sealed in the file, while MachineNumber in
// the test above is stored as plain text. Callers of ReadClientIni get clear text either way.
TEST_F(Settings, PasswordsAreStoredProtected)
{
    ASSERT_TRUE(WriteClientIni("SHOP_HomePass", "s3cret", "ClientConfig"));
    const QByteArray raw = fileBytes(ClientIniName);
    EXPECT_FALSE(raw.contains("s3cret"));
    EXPECT_TRUE(raw.contains("SHOP_HomePass=enc:v1:"));
    EXPECT_EQ(ReadClientIni("SHOP_HomePass", "", "ClientConfig"), "s3cret");

    // A password left in the clear by an older version is read, then sealed.
    home.write(ClientIniName, "[ClientConfig]\nHTTP_SMS_PWD=plainpw\n");
    // This read has a side effect: it returns the clear text and rewrites the file with the sealed
    // form. The second read then shows that the sealed form opens to the same password.
    EXPECT_EQ(ReadClientIni("HTTP_SMS_PWD", "", "ClientConfig"), "plainpw");
    EXPECT_FALSE(fileBytes(ClientIniName).contains("plainpw"));
    EXPECT_EQ(ReadClientIni("HTTP_SMS_PWD", "", "ClientConfig"), "plainpw");
}

TEST_F(Settings, DovrasenAndSetupOption)
{
    EXPECT_EQ(ReadDovrasenIni("SoftTitle", "", "ClientConfig"), "");
    EXPECT_TRUE(WriteDovrasenIni("SoftTitle", "汽配", "ClientConfig"));
    EXPECT_EQ(ReadDovrasenIni("softtitle", "", "CLIENTCONFIG"), "汽配");
    EXPECT_TRUE(QFile::exists(home.file("Dovrasen.Dat")));
    // Written as GBK with CRLF line ends, and the reader must still return the right text. The
    // first-use test in tst_sysconfig.cpp writes the same file as UTF-8, so both encodings have to
    // stay readable.
    home.write("SetupOption.ini", EncodeGbk("[Setup]\r\nSelectVocation=汽配维修\r\n"));
    EXPECT_EQ(ReadSetupOptionIni("SelectVocation", "", "Setup"), "汽配维修");
}

// The title is the product name, the optional SoftTitle inside the same brackets, then the word
// for the run mode and the build. The first title is read before SoftTitle is written and so shows
// the form without it.
TEST_F(Settings, WindowTitle)
{
    EXPECT_EQ(GetBuildText(), "Build 9.23");
    RunMode = u'w';
    EXPECT_EQ(GetSoftTitle(), "《" + ProductTitle + "》网络版(Build 9.23)");
    WriteDovrasenIni("SoftTitle", "汽配", "ClientConfig");
    RunMode = u'p';
    EXPECT_EQ(GetSoftTitle(), "《" + ProductTitle + "汽配》POS零售版(Build 9.23)");
    // A letter without a mode, such as x, gives an empty word and not some default mode.
    struct Case { char mode; const char* word; } cases[] = {
        {'d', "单机版"}, {'w', "网络版"}, {'o', "远程版"}, {'e', "WEB版"}, {'c', "查询版"}, {'m', "门店版"},
        {'j', "加盟版"}, {'b', "批发版"}, {'p', "POS零售版"}, {'l', "离线专用"}, {'x', ""},
    };
    for (const auto& c : cases) {
        RunMode = QLatin1Char(c.mode);
        EXPECT_EQ(GetRunModeName(), QString::fromUtf8(c.word)) << c.mode;
    }
    RunMode = u'y';
    EXPECT_FALSE(GetRunModeName().isEmpty());
}

TEST_F(Settings, IsNewerVersion)
{
    // The client is MV9.23. Major and minor are compared as whole numbers: 10.1 is newer because
    // 10 > 9, and 9.3 is older because 3 < 23. A major that is no number counts as not newer. The
    // edition letters do not decide, so QN9.30 is newer.
    struct Case { const char* server; bool newer; } cases[] = {
        {"MV9.24", true}, {"MV9.23", false}, {"MV10.1", true}, {"MV8.99", false}, {"MV8.5", false},
        {"MV9.3", false}, {"MVx.30", false}, {"QN9.30", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNewerVersion(c.server), c.newer) << c.server;
}

TEST_F(Settings, ClientIcon)
{
    EXPECT_EQ(ClientIconFile(), home.path() + "/TarvoClientMV.ico");
    // Without an icon file the call reports false, yet the window must still have an icon.
    EXPECT_FALSE(LoadClientIcon());
    EXPECT_FALSE(QGuiApplication::windowIcon().isNull());   // the built-in one
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::red);
    // Qt may lack a writer for ICO, so PNG data under the same file name serves as the second
    // choice.
    ASSERT_TRUE(img.save(home.file("TarvoClientMV.ico"), "ICO") || img.save(home.file("TarvoClientMV.ico"), "PNG"));
    EXPECT_TRUE(LoadClientIcon());
    EXPECT_FALSE(QGuiApplication::windowIcon().isNull());
}

} // namespace
