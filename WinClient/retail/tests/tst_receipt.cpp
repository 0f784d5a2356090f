// Receipts from text templates into a file, byte for byte: cells padded to their width in GBK
// bytes (Chinese values included), tags in any letter case, commands in place of their lines,
// copies, unmarked lines dropped, CR LF endings; raw jobs one per copy; the missing-template and
// empty-dataset messages; two receipts at once come out whole and in order; a device that takes
// nothing brings up the retry box within the time-out.
#include "ClientDataSet.h"
#include "FakeLp.h"
#include "PosDriver.h"
#include "PtyPair.h"
#include "TempHome.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uPosPrinter.h"
#include "uSeams.h"
#include "uSysHelpers.h"

#include "CodePage.h"
#include "uIniFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Gives each receipt test a temporary program folder, scripted message boxes and an open, empty
// data set with the two fields the detail tags refer to.
struct Fixture
{
    testkit::TempHome home;
    TClientDataSet ds;
    Fixture()
    {
        SetExeDir(home.path());
        seam::scriptModal(true);
        ds.AddFieldDef(QStringLiteral("LineNO"), wire::FieldType::String, 10);
        ds.AddFieldDef(QStringLiteral("LongName"), wire::FieldType::String, 40);
        ds.CreateDataSet();
    }
    ~Fixture() { seam::scriptModal(false); }
    // Writes the template in GBK, the encoding the cell widths are counted in. The default name is
    // the one Print() uses when it is given none.
    QString tmpl(const QString& text, const QString& name = QStringLiteral("Report/POSMODAL.TXT"))
    {
        return home.write(name, EncodeGbk(text));
    }
    // A file that cannot be opened comes back as no bytes, so a receipt that was not written fails
    // the comparison.
    QByteArray file(const QString& name)
    {
        QFile f(home.file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

// The cell is the tag plus its trailing blanks: 12 + 10 = 22 bytes, so "LS00001" (7) gets 15
// spaces. The line without a # mark and the blank line vanish, while the command takes the place
// of its tag and keeps the CR LF.
TEST(Receipt, HeaderPaddedToTheCellAndTheDrawerCommand)
{
    Fixture f;
    f.tmpl(QStringLiteral("#H[BillNumber]          \r\nnote line\r\n\r\n#F[OPENBOX]\r\n"));
    f.ds.AppendRecord({QStringLiteral("1"), QStringLiteral("x")});
    TPosPrinter p;
    p.SetDataSet(&f.ds);
    // A header tag is "tag;value", with the value given literally; a detail tag names a data set
    // field after the semicolon instead.
    p.HeaderTags << QStringLiteral("[BillNumber];LS00001");
    p.SetPrintPort(QStringLiteral("out.txt"));
    p.Print();
    // Print hands the receipt to a queue, so the file is complete only once the queues are idle.
    ASSERT_TRUE(WaitPrintQueuesIdle(5000));
    EXPECT_EQ(f.file(QStringLiteral("out.txt")), QByteArray("LS00001               \r\n") + DrawerCommand() + "\r\n");
    p.SetDataSet(nullptr);
}

TEST(Receipt, DetailCellsTagCaseChineseWidthsLongValuesAndCopies)
{
    Fixture f;
    // The name cell is 12 bytes wide; "可乐" is 4 GBK bytes, so 8 spaces follow it.
    f.tmpl(QStringLiteral("#H[billnumber] ;店\r\n#D[LineNO] ;[LongName]  \r\n#F[CUTTING]\r\n"));
    f.ds.AppendRecord({QStringLiteral("1"), QStringLiteral("可乐")});
    // 19 bytes in a 12-byte cell: the value is printed whole, followed by the two blanks that
    // stood after the tag.
    f.ds.AppendRecord({QStringLiteral("2"), QStringLiteral("Mineral water 550ml")});
    TPosPrinter p;
    p.SetDataSet(&f.ds);
    p.HeaderTags << QStringLiteral("[BillNumber];A");
    // The third part of a detail tag has no effect on the output.
    p.DetailTags << QStringLiteral("[LineNO];LineNO") << QStringLiteral("[LongName];LongName;ignored");
    p.Copies = 2;
    p.SetPrintPort(QStringLiteral("out.txt"));
    p.Print();
    ASSERT_TRUE(WaitPrintQueuesIdle(5000));
    const QByteArray one = QByteArray("A            ") + EncodeGbk(QStringLiteral("店")) + "\r\n"
                           + "1        " + EncodeGbk(QStringLiteral("可乐")) + "        \r\n"
                           + "2        Mineral water 550ml  \r\n" + CutCommand() + "\r\n";
    const QByteArray got = f.file(QStringLiteral("out.txt"));
    // Both copies go into the same file back to back. The hex dump is for a failure, where GBK
    // bytes and spaces are hard to tell apart as text.
    EXPECT_EQ(got, one + one) << got.toHex(' ').toStdString() << "\n" << (one + one).toHex(' ').toStdString();
    p.SetDataSet(nullptr);
}

// The template is stored as report/Shop.txt and asked for as REPORT\shop.TXT, so both the
// backslash and the letter case have to be resolved.
TEST(Receipt, RawJobsOnePerCopyAndTemplatesFoundInAnyCase)
{
    Fixture f;
    testkit::FakeLp lp;
    f.tmpl(QStringLiteral("#H[N]\n#D[LongName]\n#F[OPENBOX]\n"), QStringLiteral("report/Shop.txt"));
    f.ds.AppendRecord({QStringLiteral("1"), QStringLiteral("茶")});
    TPosPrinter p;
    p.SetDataSet(&f.ds);
    p.HeaderTags << QStringLiteral("[N];7");
    p.DetailTags << QStringLiteral("[LongName];LongName");
    // In this mode the print port is a printer name, and each copy becomes a job of its own
    // instead of being appended to one stream.
    p.PrintMode = 1;
    p.Copies = 2;
    p.SetPrintPort(QStringLiteral("POS58"));
    p.Print(QStringLiteral("REPORT\\shop.TXT"));
    ASSERT_TRUE(WaitPrintQueuesIdle(5000));
    const auto jobs = lp.jobs();
    ASSERT_EQ(jobs.size(), 2);
    for (const auto& j : jobs) {
        // A raw job separates its lines with a bare LF and ends right after the last one, unlike
        // the CR LF written to a port or file. The 10-byte name cell holds a 2-byte character and
        // 8 spaces.
        EXPECT_EQ(j.data, QByteArray("7  \n") + EncodeGbk(QStringLiteral("茶")) + "        \n" + DrawerCommand());
        EXPECT_EQ(j.args, (QStringList{"-d", "POS58", "-o", "raw", "-t", QStringLiteral("零售单打印")}));
    }
    p.SetDataSet(nullptr);
}

// On the first call the data set is empty and there is no template either; the message is about
// the data, so that check comes first. The record added afterwards lets the second call get as far
// as the template.
TEST(Receipt, MissingTemplateAndEmptyDataSetPrintNothing)
{
    Fixture f;
    TPosPrinter p;
    p.SetDataSet(&f.ds);
    p.SetPrintPort(QStringLiteral("out.txt"));
    seam::queueAnswer(QStringLiteral("myok"));
    p.Print();
    f.ds.AppendRecord({QStringLiteral("1"), QStringLiteral("x")});
    seam::queueAnswer(QStringLiteral("myok"));
    p.Print(QStringLiteral("Report/none.txt"));
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].text, QStringLiteral("零售单没有明细数据,不能打印！"));
    EXPECT_TRUE(asked[1].text.startsWith(QStringLiteral("Pos打印模板不存在,请检查:"))) << asked[1].text.toStdString();
    // Neither call gets as far as creating the output file.
    EXPECT_FALSE(QFile::exists(f.home.file(QStringLiteral("out.txt"))));
    p.SetDataSet(nullptr);
}

TEST(Receipt, TwoReceiptsAtOnceComeOutWholeAndInOrder)
{
    Fixture f;
    testkit::PtyPair pty;
    TIniFile(ClientIniFile()).WriteString(QStringLiteral("PortMap"), QStringLiteral("LPT1"), pty.slavePath());
    // The tag's 10 bytes and 32 blanks make a 42-byte cell.
    const QString cell = QStringLiteral("[LongName]") + QString(32, QLatin1Char(' '));
    QString body;
    // Each template line repeats for the single record, so one receipt has 40 equal detail lines,
    // long enough for mixed output to show.
    for (int i = 0; i < 40; ++i)
        body += QStringLiteral("#D") + cell + QLatin1Char('\n');
    f.tmpl(QStringLiteral("#H[N]\n") + body + QStringLiteral("#F[CUTTING]\n"));
    f.ds.AppendRecord({QStringLiteral("1"), QStringLiteral("line")});
    // Each printer is destroyed at the end of its round, possibly while its receipt is still being
    // written, so a queued receipt must not depend on the printer or on the data set it was taken
    // from.
    for (const char* n : {"first", "second"}) {
        TPosPrinter p;
        p.SetDataSet(&f.ds);
        p.HeaderTags << QStringLiteral("[N];") + QLatin1String(n);
        p.DetailTags << QStringLiteral("[LongName];LongName");
        p.SetPrintPort(QStringLiteral("LPT1"));
        p.Print();
        p.SetDataSet(nullptr);
        // Makes sure the second round starts from an open data set.
        f.ds.Open();
    }
    QByteArray got;
    QElapsedTimer t;
    t.start();
    // Reads while the receipts are being written, so a full terminal buffer cannot hold up the
    // writer. Each receipt has one cut command, so two of them mark the end; the 5 seconds keep a
    // failure from hanging.
    while (got.count(CutCommand()) < 2 && t.elapsed() < 5000)
        got += pty.read(1 << 16, 100);
    ASSERT_TRUE(WaitPrintQueuesIdle(5000));
    const QByteArray line = "line" + QByteArray(38, ' ') + "\r\n"; // the cell's 42 bytes
    QByteArray want;
    for (const char* n : {"first", "second"})
        want += QByteArray(n) + "\r\n" + line.repeated(40) + CutCommand() + "\r\n";
    // Checked before the contents, so that lost or extra bytes show up as a plain count.
    EXPECT_EQ(got.size(), want.size());
    EXPECT_EQ(got, want);
}

// Nobody reads the other end of the terminal, so its buffer fills and the write stalls. The 300 ms
// limit then brings up the box; "retry" stalls once more and "abort" ends it, which gives two
// boxes.
TEST(Receipt, ADeviceThatTakesNothingAsksToRetryWithinTheTimeOut)
{
    Fixture f;
    testkit::PtyPair pty;
    TIniFile ini(ClientIniFile());
    ini.WriteString(QStringLiteral("PortMap"), QStringLiteral("LPT2"), pty.slavePath());
    ini.WriteString(QStringLiteral("ClientConfig"), QStringLiteral("PosWriteTimeoutMs"), QStringLiteral("300"));
    QString body;
    // 200 lines of 400 characters make about 80,000 bytes, well beyond what a terminal buffers.
    for (int i = 0; i < 200; ++i)
        body += QStringLiteral("#D") + QString(400, QLatin1Char('x')) + QLatin1Char('\n');
    f.tmpl(body);
    f.ds.AppendRecord({QStringLiteral("1"), QStringLiteral("x")});
    seam::queueAnswer(QStringLiteral("myretry"));
    seam::queueAnswer(QStringLiteral("myabort"));
    TPosPrinter p;
    p.SetDataSet(&f.ds);
    p.SetPrintPort(QStringLiteral("LPT2"));
    QElapsedTimer t;
    t.start();
    p.Print();
    ASSERT_TRUE(WaitPrintQueuesIdle(5000));
    // Two time-outs of 300 ms fit easily; a write that ignored the setting would run past this.
    EXPECT_LT(t.elapsed(), 3000);
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].text, QStringLiteral("打印收银条时出现错误"));
    EXPECT_EQ(asked[0].buttons, QStringLiteral("myabortretryignore"));
    p.SetDataSet(nullptr);
}

// The first argument is a minimum number of places: 3.1 becomes 3.10, but 12.345 keeps its third
// place. With 0 the result follows RoundToKindStr for kind 3, and 1e20 is written out in digits
// without an exponent.
TEST(Receipt, FormatDecimals)
{
    // The kind's decimals are shared state, so they are put back to their defaults before
    // comparing.
    ResetKindDecimals();
    EXPECT_EQ(FormatDecimals(2, 3.1), QStringLiteral("3.10"));
    EXPECT_EQ(FormatDecimals(2, 5), QStringLiteral("5.00"));
    EXPECT_EQ(FormatDecimals(2, 12.345), QStringLiteral("12.345"));
    EXPECT_EQ(FormatDecimals(0, 3.1), RoundToKindStr(3, 3.1));
    EXPECT_EQ(FormatDecimals(2, 1e20), QStringLiteral("100000000000000000000.00"));
}

// Padding is right only if the counted width equals the bytes written: "可乐 550ml" is 4 + 1 + 5 =
// 10. The emoji has no GBK code, so its width must follow whatever the encoder writes for it.
TEST(Receipt, WidthsCountAsTheGbkBytesWritten)
{
    for (const QString& s : {QStringLiteral("abc"), QStringLiteral("可乐 550ml"), QStringLiteral("€·—"), QStringLiteral("😀x"), QString()})
        EXPECT_EQ(GbkWidth(s), EncodeGbk(s).size()) << s.toStdString();
}

TEST(Receipt, RawJobsThatFailSayWhyOncePerJobAndEditingOpensTheTemplate)
{
    Fixture f;
    testkit::FakeLp lp;
    lp.failWith(1, QStringLiteral("lp: Unsupported document-format"));
    f.tmpl(QStringLiteral("#D[LongName]\n"));
    f.ds.AppendRecord({QStringLiteral("1"), QStringLiteral("x")});
    TPosPrinter p;
    p.SetDataSet(&f.ds);
    p.DetailTags << QStringLiteral("[LongName];LongName");
    p.PrintMode = 1;
    p.Copies = 2;
    p.SetPrintPort(QStringLiteral("POS58"));
    // One answer per copy, because each failed job raises its own message.
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    p.Print();
    ASSERT_TRUE(WaitPrintQueuesIdle(5000));
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].text, QStringLiteral("API打印出错，错误代码:1 lp: Unsupported document-format"));
    // The first failure does not stop the second copy from being sent.
    EXPECT_EQ(lp.jobs().size(), 2);

    QStringList opened;
    // Replaces the shell call, so nothing is launched and the target is recorded. The lambda
    // refers to the local list, so it has to be taken out again before the test ends.
    ShellOpenProc = [&](const QString& target, const QStringList&) {
        opened << target;
        return true;
    };
    p.EditTemplate();
    ShellOpenProc = nullptr;
    // With no template named, editing opens the same default file that Print() uses, as a full
    // path.
    EXPECT_EQ(opened, QStringList{f.home.file(QStringLiteral("Report/POSMODAL.TXT"))});
    p.SetDataSet(nullptr);
}
