// The INI class: case-insensitive sections and keys, order kept, booleans as
// "True"/"False", written as UTF-8 and read back from UTF-8 or GBK files; and the
// shared-settings style: GB18030 with CR LF, values as written, 1/0 booleans,
// hexadecimal integers, the file read again at every access.
#include "uIniFile.h"

#include <QFile>
#include <gtest/gtest.h>

#include "TempHome.h"

namespace {

// Returns the raw bytes, so that tests see the encoding and line breaks, which reading through
// TIniFile would hide.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

TEST(IniFile, RoundTripCaseInsensitiveAndOrdered)
{
    testkit::TempHome home;
    const QString path = home.file("Merxdesk.dat");
    {
        // This object ends with the block; the checks further down use a new one, so they read
        // what reached the disk.
        TIniFile ini(path);
        EXPECT_EQ(ini.ReadString("ClientConfig", "MachineNumber", ""), "");
        EXPECT_TRUE(ini.WriteString("ClientConfig", "MachineNumber", "07"));
        EXPECT_TRUE(ini.WriteBool("ClientConfig", "GridUseZebra", true));
        EXPECT_TRUE(ini.WriteString("RetailConfig", "POS_BillNumberMax", "0"));
        // The section is found despite its case, so the key joins [ClientConfig] and no second
        // section appears. The key keeps the spelling it was first written with.
        EXPECT_TRUE(ini.WriteString("CLIENTCONFIG", "skinfile", "蓝色.skn"));
        EXPECT_TRUE(ini.WriteInteger("ClientConfig", "ToolShowMode", 2));
    }
    EXPECT_EQ(QString::fromUtf8(readAll(path)),
              "[ClientConfig]\nMachineNumber=07\nGridUseZebra=True\nskinfile=蓝色.skn\nToolShowMode=2\n"
              "[RetailConfig]\nPOS_BillNumberMax=0\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("clientconfig", "MACHINENUMBER", "x"), "07");
    EXPECT_TRUE(ini.ReadBool("ClientConfig", "GridUseZebra", false));
    EXPECT_EQ(ini.ReadString("ClientConfig", "SkinFile", ""), "蓝色.skn");
    EXPECT_EQ(ini.ReadInteger("ClientConfig", "ToolShowMode", 0), 2);
    // A missing key gives the caller's default.
    EXPECT_EQ(ini.ReadInteger("ClientConfig", "Missing", 9), 9);
    EXPECT_EQ(ini.ReadSections(), QStringList({"ClientConfig", "RetailConfig"}));
    EXPECT_EQ(ini.ReadSection("CLIENTconfig"),
              QStringList({"MachineNumber", "GridUseZebra", "skinfile", "ToolShowMode"}));
    EXPECT_TRUE(ini.DeleteKey("clientconfig", "gridusezebra"));
    EXPECT_TRUE(ini.EraseSection("retailconfig"));
    // A fresh object reads the file, which shows that both deletions were saved without a call to
    // UpdateFile().
    EXPECT_EQ(TIniFile(path).toText(), "[ClientConfig]\nMachineNumber=07\nskinfile=蓝色.skn\nToolShowMode=2\n");
}

TEST(IniFile, ReadsGbkFilesAndKeepsComments)
{
    testkit::TempHome home;
    const QString text = "; 客户端设置\r\n[ClientConfig]\r\nSERVERNAME=本地计算机\r\nSoftTitle = 汽配 \r\n\r\n[帮助连接]\r\n单据=bill\r\n";
    const QByteArray gbk = EncodeGbk(text);
    ASSERT_NE(gbk, text.toUtf8()); // really a GBK file
    const QString path = home.write("old.dat", gbk);
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("clientconfig", "servername", ""), "本地计算机");
    // This style trims the spaces around the equals sign and at the end of the value.
    EXPECT_EQ(ini.ReadString("ClientConfig", "SoftTitle", ""), "汽配");
    EXPECT_EQ(ini.ReadString("帮助连接", "单据", ""), "bill");
    // Saving converts the file to UTF-8 and keeps comments and order.
    EXPECT_TRUE(ini.WriteString("ClientConfig", "MachineNumber", "3"));
    // The new key goes before the blank line that closes the section. The SoftTitle line is
    // rebuilt from key and value, so its spaces are gone, and CR LF has become LF.
    EXPECT_EQ(QString::fromUtf8(readAll(path)),
              "; 客户端设置\n[ClientConfig]\nSERVERNAME=本地计算机\nSoftTitle=汽配\nMachineNumber=3\n\n"
              "[帮助连接]\n单据=bill\n");
}

TEST(IniFile, BooleansAndOddInput)
{
    TIniFile ini(QString{});
    // There is no file name to save to, so the writes below must stay in memory.
    ini.setAutoSave(false);
    // "=novalue" and "noequals" have no usable key and are kept as plain lines; "k=v=w" splits at
    // its first equals sign.
    ini.loadFromText("[A]\nb1=True\nb2=false\nb3=1\nb4=yes\n=novalue\nnoequals\nk=v=w\nk=last\n");
    EXPECT_TRUE(ini.ReadBool("a", "b1", false));
    EXPECT_FALSE(ini.ReadBool("a", "b2", true));
    EXPECT_TRUE(ini.ReadBool("a", "b3", false));
    EXPECT_TRUE(ini.ReadBool("a", "b4", true)); // not a boolean: the default
    EXPECT_FALSE(ini.ReadBool("a", "b4", false));
    EXPECT_EQ(ini.ReadString("a", "k", ""), "v=w"); // the first of a repeated key
    // The header [a] joins [A]: z is added there, while the repeated x=4 is kept as a line that
    // lookups pass over.
    ini.loadFromText("[A]\nx=1\n[B]\ny=2\n[a]\nz=3\nx=4\n");
    EXPECT_EQ(ini.ReadSections(), QStringList({"A", "B"}));
    EXPECT_EQ(ini.ReadString("A", "z", ""), "3");
    EXPECT_EQ(ini.ReadString("A", "x", ""), "1");
    EXPECT_EQ(ini.toText(), "[A]\nx=1\nz=3\nx=4\n[B]\ny=2\n"); // nothing lost
    EXPECT_TRUE(ini.WriteString("a", "multi", "one\ntwo"));
    // The line break became a space, so the value still fits on one line.
    EXPECT_EQ(ini.ReadString("a", "multi", ""), "one two");
}

TEST(IniFile, WriteFailureIsReported)
{
    testkit::TempHome home;
    TIniFile ini(home.file("no/such/folder/x.dat"));
    // Saving does not create missing folders, so the file cannot be opened for writing.
    EXPECT_FALSE(ini.WriteString("S", "K", "V"));
    EXPECT_FALSE(ini.lastError().isEmpty());
}

TEST(IniFile, ProfileStyleWritesTheWindowsForm)
{
    testkit::TempHome home;
    const QString path = home.write("wxzvq.ini", EncodeCodePage("; 说明\r\n[PDAGATE]\r\nOrderTitle= 测试商户 \r\nMode=0x1A\r\n", TCodePage::Gb18030));
    TIniFile ini(path, TIniStyle::Profile());
    EXPECT_EQ(ini.ReadString("pdagate", "ordertitle"), " 测试商户 "); // as written
    // 0x1A is 1 * 16 + 10 = 26.
    EXPECT_EQ(ini.ReadInteger("PDAGATE", "Mode", 0), 26);
    // Booleans are read as integers in this style, so 26 counts as true.
    EXPECT_TRUE(ini.ReadBool("PDAGATE", "Mode", false));
    EXPECT_TRUE(ini.WriteBool("PDAGATE", "LocalPrint", true));
    EXPECT_TRUE(ini.WriteString("Deployment", "Note", "一\r\n二"));
    EXPECT_TRUE(ini.WriteBool("Deployment", "AllowPlainHttp", false));
    // The first write dropped the comment line, each section is closed by one blank line, and CR
    // LF inside the note was removed with nothing in its place.
    EXPECT_EQ(readAll(path), EncodeCodePage("[PDAGATE]\r\nOrderTitle= 测试商户 \r\nMode=0x1A\r\nLocalPrint=1\r\n\r\n"
                                            "[Deployment]\r\nNote=一二\r\nAllowPlainHttp=0\r\n\r\n",
                                            TCodePage::Gb18030));
    // "True" is no number: the default, where the program's style reads true.
    ini.WriteString("PDAGATE", "Flag", "True");
    EXPECT_FALSE(ini.ReadBool("PDAGATE", "Flag", false));
    EXPECT_TRUE(TIniFile(path).ReadBool("PDAGATE", "Flag", false));
    // The program's style does not read hexadecimal, so "0x1A" is no number and the default comes
    // back.
    EXPECT_EQ(TIniFile(path).ReadInteger("PDAGATE", "Mode", 0), 0);
}

TEST(IniFile, ProfileStyleSharesTheFileLive)
{
    testkit::TempHome home;
    const QString path = home.file("shared.ini");
    // Both objects load the file at each access, so neither works from an old copy.
    TIniFile a(path, TIniStyle::Profile()), b(path, TIniStyle::Profile());
    const TIniFile once(path); // the program's style reads the file when made
    EXPECT_TRUE(a.WriteString("CODEPAY", "k1", "paying"));
    EXPECT_EQ(b.ReadString("CODEPAY", "k1"), "paying");
    EXPECT_TRUE(b.WriteString("CODEPAY", "k2", "done"));
    // The write loads the file before it changes k1, so k2 survives. An empty value does not
    // remove the key, as the key list below shows.
    EXPECT_TRUE(a.WriteString("CODEPAY", "k1", "")); // keeps what b wrote meanwhile
    EXPECT_EQ(TIniFile(path, TIniStyle::Profile()).ReadSection("codepay"), QStringList({"k1", "k2"}));
    EXPECT_EQ(b.ReadString("CODEPAY", "k2"), "done");
    // It was made before the file existed and does not look again.
    EXPECT_FALSE(once.SectionExists("CODEPAY"));
    // The UTF-8 form of a hand-edited file reads too.
    home.write("shared.ini", QString("[S]\nName=中文\n").toUtf8());
    // Valid UTF-8 is tried before the code page, whatever encoding the style writes.
    EXPECT_EQ(a.ReadString("s", "name"), "中文");
}

} // namespace
