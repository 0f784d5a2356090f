// The administration dialogs against a real server: account sets created and deleted with the
// server administrator's credential (bad password, digit first, name taken); a backup made,
// listed, refused a second time by name, restored under a new name and deleted; the demo set
// restored from the server's Demo folder; the automatic backup deleting only old ".DB" files
// and noting the server's date; month closes through the dialog with the thirteenth refused and
// an undo; the rebuild offering the safety backup; the factory reset's repairs telling what
// they changed; the SQL console showing and sorting rows and running a writing text only once
// confirmed; the work log listed and emptied; the year ends that keep the bills and that go to a
// date, the recalculation refusing a ware on another costing method; the upgrade of an older set
// through the dialog, a missing package named; the offline copy cleared on the local server. And
// the installed entries.
#include "ClientLogin.h"
#include "TestServer.h"
#include "uAccountSetForms.h"
#include "uAdminInstall.h"
#include "uDataBackup.h"
#include "uDataBaseUpdate.h"
#include "uProgressThread.h"
#include "uLocalSettings.h"
#include "RawClient.h"
#include "uDataModule.h"
#include "uDatabaseAutoBackup.h"
#include "uEntryProcs.h"
#include "uFactorySetup.h"
#include "uPeriodEnd.h"
#include "uQueryExeSQLDebug.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include "uSystemWorkLog.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextCursor>
#include <gtest/gtest.h>

namespace {

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// Every modal question is answered from a queue; what was asked is read back.
struct Script
{
    // Scripted mode lasts as long as the object. A failed ASSERT returns from the test early, and
    // the destructor then still switches it off for the tests that follow.
    Script() { seam::scriptModal(true); }
    ~Script() { seam::scriptModal(false); }
    // Answers are queued in the order the dialogs will ask, one for each expected question or
    // message, so a list of two means a confirmation and then a result text.
    void answer(std::initializer_list<const char*> a)
    {
        for (const char* x : a)
            seam::queueAnswer(u(x));
    }
    // Reading also empties the record: each call gives just what was asked since the call before.
    // A bare s.texts() in a test is there to drop texts it does not check, so that later positions
    // count from zero again.
    QStringList texts()
    {
        QStringList out;
        for (const seam::ModalRequest& r : seam::takeAsked())
            out << r.text;
        return out;
    }
};

// The client's server helpers (folders, work log) as the program installs them, and the
// administrator logged in.
bool connectAdmin(const testkit::TestServer& server)
{
    InstallServerHelpers();
    return testkit::connectClient(server);
}

// Gives 0 when no set of that name is registered, because an invalid QVariant converts to 0. The
// tests therefore read 0 as "not there" and anything above it as the set's ID.
int registeredId(const testkit::TestServer& server, const QString& name)
{
    return server.masterScalar(QStringLiteral("SELECT ID FROM TarvoDataBaseMV WHERE DBName = ?"), {name}).toInt();
}

} // namespace

TEST(AdminForms, EntriesAreInstalled)
{
    // Emptied first, so that the entries found below can only have come from InstallAdmin and not
    // from another test in the same process.
    ClearEntryProcs();
    InstallAdmin();
    for (const char* e : {"ShowCreateDataBase", "ShowDeleteDataBase", "ShowDataBackup", "RunAutoBackup", "RunScheduledAutoBackup", "ShowMonthClose",
                          "ShowSystemYearRebuild", "ShowSystemReBuild", "ShowFactorySetup", "CreateQueryExeSQLDebug", "ShowSystemWorkLog",
                          "ShowDataBaseUpdate", "ShowSystemAverageRebuild"})
        EXPECT_TRUE(HasEntryProc(u(e))) << e;
}

TEST(AdminForms, CreatesAndDeletesAccountSets)
{
    testkit::TestServer server;
    // This is the credential the server will compare with. The password typed into each dialog
    // below is checked against "secret", which is why "wrong" is refused and the same form
    // succeeds once the field is corrected.
    server.setAdminCredential(u("sa"), u("secret"));
    ASSERT_TRUE(connectAdmin(server));
    Script s;
    {
        TfrmCreateDataBase f;
        f.ztname_Edit->setText(u("shop"));
        // The digit rule is about the database name alone; the set's title "shop" is acceptable.
        // The zero from registeredId shows that the refusal left nothing registered.
        f.dbname_edit->setText(u("9shop"));
        s.answer({"myok"});
        f.bbYes->click();
        EXPECT_EQ(s.texts(), QStringList{u("数据库名称不能使用以数字开头的字符串，请重新输入！")});
        EXPECT_EQ(registeredId(server, u("9shop")), 0);
        // An empty database name takes the set's name.
        f.dbname_edit->clear();
        // One attempt checks two things: the empty database name is filled in from the title even
        // though the creation then fails on the password, and the form stays usable for the next
        // try.
        f.Pass_Edit->setText(u("wrong"));
        s.answer({"myok"});
        f.bbYes->click();
        EXPECT_EQ(f.dbname_edit->text(), u("shop"));
        EXPECT_EQ(s.texts(), QStringList{u("用户名或密码不正确,创建账套失败!")});
        f.Pass_Edit->setText(u("secret"));
        f.SetPass_Edit->setText(u("setpw"));
        s.answer({"myok"});
        f.bbYes->click();
        EXPECT_EQ(s.texts(), QStringList{u("创建账套成功!")});
        EXPECT_EQ(f.result(), QDialog::Accepted);
    }
    // Looked up by name because the delete dialog is given both the ID and the name.
    const int id = registeredId(server, u("shop"));
    ASSERT_GT(id, 0);
    {
        // A fresh form with the database name left empty, so the name that collides is the one
        // taken from the title. The credential is right here, which leaves the taken name as the
        // reason for the refusal.
        TfrmCreateDataBase f;
        f.ztname_Edit->setText(u("shop"));
        f.Pass_Edit->setText(u("secret"));
        f.SetPass_Edit->setText(u("setpw"));
        s.answer({"myok"});
        f.bbYes->click();
        EXPECT_EQ(s.texts(), QStringList{u("数据库中可能已经存在名为[shop]的账套,请重新命名后再试一次!")});
    }
    {
        TfrmDeleteDataBase f(id, u("shop"));
        // With a wrong password the row must keep the same ID, not merely some row of that name:
        // the set is neither deleted nor registered anew.
        f.Pass_Edit->setText(u("wrong"));
        s.answer({"myok"});
        f.BitBtn1->click();
        EXPECT_EQ(s.texts(), QStringList{u("管理员密码不对,删除账套失败!")});
        EXPECT_EQ(registeredId(server, u("shop")), id);
        f.Pass_Edit->setText(u("secret"));
        s.answer({"myok"});
        f.BitBtn1->click();
        EXPECT_EQ(s.texts(), QStringList{u("删除账套成功!")});
    }
    EXPECT_EQ(registeredId(server, u("shop")), 0);
    // The server kept its safety copy of the deleted set.
    EXPECT_FALSE(QDir(server.dataDir() + u("/Backup")).entryList({u("DEL_shop_*")}, QDir::Files).isEmpty());
    testkit::disconnectClient();
}

TEST(AdminForms, BacksUpListsRestoresAndDeletes)
{
    testkit::TestServer server;
    ASSERT_TRUE(connectAdmin(server));
    server.sql(u("INSERT INTO AAAAAFH (Name, Value) VALUES ('Marker', 'kept')"));
    Script s;
    // The letter picks the mode: "B" offers both the backup and the restore page, while "DEMO",
    // used in the next test, hides the first page and the delete button.
    TfrmDataBackup f(u("B"));
    ASSERT_TRUE(f.LoadBackupList());
    f.ShowModePage();
    EXPECT_EQ(f.bbYes->text(), u("备份"));
    // The suggested name ends with the current day, for example 20260310.DB. The day comes from
    // seam::now(), so the expectation reads the same clock as the form.
    EXPECT_TRUE(f.edtBackupFile->text().endsWith(seam::now().date().toString(u("yyyyMMdd")) + u(".DB")));
    // A name that starts with a letter and is not in the list yet, so it passes the checks made
    // before the server is asked.
    f.edtBackupFile->setText(u("first.DB"));
    s.answer({"myok"});
    f.bbYesClick();
    EXPECT_EQ(s.texts(), QStringList{u("数据库备份成功！")});
    EXPECT_EQ(f.Succeeded(), 1);
    // Cells takes the column first and then the row, and files start at row 1. The list has been
    // refilled after the backup without a further call from the test.
    ASSERT_EQ(f.MainGrid->Cells(0, 1), u("first.DB"));
    // The grid is padded: a single file still gives 7 rows, the same minimum that BackupGridRows
    // gives for three files.
    EXPECT_EQ(f.MainGrid->RowCount(), 7);
    // The same name again is refused before the server is asked.
    s.answer({"myok"});
    f.bbYesClick();
    EXPECT_EQ(s.texts(), QStringList{u("录入的备份文件名称重复，请重新输入！")});
    // Succeeded tells about the latest attempt only. The refused second try puts it back to 0
    // although the first backup is still there.
    EXPECT_EQ(f.Succeeded(), 0);

    // Turning the page changes what the shared button does: the same bbYesClick now restores, and
    // its caption follows.
    f.PageControl1->setCurrentWidget(f.TabSheet2);
    EXPECT_EQ(f.bbYes->text(), u("恢复"));
    f.MainGrid->SetRow(1);
    // The click handler copies the selected row into the restore fields, so SetRow has to come
    // first. The extension is dropped on the way: "first.DB" becomes "first".
    f.MainGridClick();
    EXPECT_EQ(f.edtRestoreZT->text(), u("first"));
    EXPECT_EQ(f.edtDataRestoreDB->text(), u("first"));
    f.edtDataRestoreDB->setText(u("copyone"));
    // Two modals are expected, the confirmation and the closing message, so two answers are
    // queued.
    s.answer({"myok", "myok"});
    f.bbYesClick();
    EXPECT_EQ(s.texts(), (QStringList{u("请确定是否要恢复数据？"), u("数据恢复成功，请确定退出！")}));
    ASSERT_GT(registeredId(server, u("copyone")), 0);
    // The same name again: taken.
    s.answer({"myok", "myok"});
    f.bbYesClick();
    // Position 0 is the confirmation question and position 1 the outcome. QStringList::value gives
    // an empty string when there is no second text, so a missing message fails the comparison
    // instead of reading past the end.
    EXPECT_EQ(s.texts().value(1), u("恢复数据库名已存在，请重新录入！"));

    // Deleting: asked first, then gone from the list.
    f.MainGrid->SetRow(1);
    s.answer({"mycancel"});
    f.bbDeleteClick();
    EXPECT_EQ(f.MainGrid->Cells(0, 1), u("first.DB"));
    // Drops the cancelled question. Without this the success text below would no longer stand at
    // position 1.
    s.texts();
    s.answer({"myok", "myok"});
    f.bbDeleteClick();
    EXPECT_EQ(s.texts().value(1), u("删除备份文件成功！"));
    // The deleted file was the only one, so the first row is now one of the empty padding rows.
    EXPECT_EQ(f.MainGrid->Cells(0, 1), QString());
    testkit::disconnectClient();
}

TEST(AdminForms, RestoresTheDemoSetBeforeLogin)
{
    testkit::TestServer server;
    ASSERT_TRUE(QDir().mkpath(server.dataDir() + u("/Demo")));
    // The server's own database file serves as the demo backup, so the restore works on a real set
    // and not on a dummy file.
    ASSERT_TRUE(QFile::copy(server.databaseFile(), server.dataDir() + u("/Demo/demo.DB")));
    InstallServerHelpers();
    testkit::aimClientAt(server);
    // connectAdmin is not used here: the demo set is restored before anybody logs in, so the test
    // aims the client, makes the data module and connects it by itself.
    DataModule1 = new TDataModule1;
    ASSERT_TRUE(DataModule1->Connect(false));
    Script s;
    TfrmDataBackup f(u("DEMO"));
    EXPECT_EQ(f.windowTitle(), u("恢复演示账套"));
    ASSERT_TRUE(f.LoadBackupList());
    f.ShowModePage();
    EXPECT_FALSE(f.PageControl1->isTabVisible(0));
    // isVisibleTo asks whether the button would show if the form did. The form is never shown in
    // this test, so isVisible would be false for every widget and prove nothing.
    EXPECT_FALSE(f.bbDelete->isVisibleTo(&f));
    ASSERT_EQ(f.MainGrid->Cells(0, 1), u("demo.DB"));
    f.MainGrid->SetRow(1);
    f.MainGridClick();
    s.answer({"myok", "myok"});
    f.bbYesClick();
    EXPECT_EQ(s.texts().value(1), u("数据恢复成功，请确定退出！"));
    // The new set's name came from the clicked row: "demo.DB" without its extension.
    EXPECT_GT(registeredId(server, u("demo")), 0);
    testkit::disconnectClient();
}

TEST(AdminForms, AutomaticBackupDeletesOnlyOldDbFilesAndNotesTheDay)
{
    testkit::TestServer server;
    ASSERT_TRUE(connectAdmin(server));
    // Backups may be five days old. The files below are dated ten days back or left at the
    // present, well clear of the limit on both sides.
    server.sql(u("INSERT OR REPLACE INTO AAAAAFH (Name, Value) VALUES ('AutoDelBackupDay', '5')"));
    const QString folder = server.dataDir() + u("/Backup/") + server.accountSet();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QDateTime old = QDateTime::currentDateTime().addDays(-10);
    // Three files, one for each outcome: old with the extension is deleted, old without it stays,
    // and new with the extension stays.
    for (const char* name : {"old.DB", "DEL_test_20200101", "young.DB"}) {
        QFile file(folder + u("/") + u(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        // The byte has to reach the disk before the time is set. Left in the buffer, it would be
        // written when the file closes, and that write would move the modification time back to
        // now.
        file.flush();
        if (QLatin1String(name) != QLatin1String("young.DB"))
            file.setFileTime(old, QFileDevice::FileModificationTime);
    }
    Script s;
    ASSERT_TRUE(RunAutoBackup());
    const QStringList left = QDir(folder).entryList(QDir::Files);
    EXPECT_FALSE(left.contains(u("old.DB")));
    EXPECT_TRUE(left.contains(u("DEL_test_20200101")));
    EXPECT_TRUE(left.contains(u("young.DB")));
    // The backup just made is recognised by its twelve digits of year, month, day, hour and minute
    // before ".DB", as in 202603100805.DB. The listing is printed when the count is wrong.
    EXPECT_EQ(left.filter(QRegularExpression(u("\\d{12}\\.DB$"))).size(), 1) << left.join(u(",")).toStdString();
    // The key is spelt "LastBakupDate" in the set, and every query here has to use that spelling.
    EXPECT_EQ(server.scalar(u("SELECT Value FROM AAAAAFH WHERE Name = 'LastBakupDate'")).toString(),
              QDate::currentDate().toString(u("yyyy-MM-dd")));
    // The schedule: seven days, the last one six days ago: nothing now.
    server.sql(u("INSERT OR REPLACE INTO AAAAAFH (Name, Value) VALUES ('AutoBackupDay', '7');"
                 "UPDATE AAAAAFH SET Value = date('now', '-6 days') WHERE Name = 'LastBakupDate'"));
    EXPECT_FALSE(RunScheduledAutoBackup());
    // Now exactly seven days ago, which the interval of 7 counts as due.
    server.sql(u("UPDATE AAAAAFH SET Value = date('now', '-7 days') WHERE Name = 'LastBakupDate'"));
    // Within the same minute the file name is taken: the second backup says so.
    const bool again = RunScheduledAutoBackup();
    if (!again)
        EXPECT_EQ(s.texts().value(0), u("服务器上存在同名的备份文件！\n\r请更换备份文件名称或者在数据恢复功能中删除该备份文件！"));
    testkit::disconnectClient();
}

TEST(AdminForms, MonthClosesThroughTheDialog)
{
    testkit::TestServer server;
    // Period 1 begins at StartDate, so the twelve closes below run from January to December 2024
    // and the thirteenth would begin in 2025.
    server.sql(u("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
                 "INSERT OR REPLACE INTO AAAAAFH (Name, Value) VALUES ('StartDate', '2024-01-01')"));
    ASSERT_TRUE(connectAdmin(server));
    Script s;
    // Each close uses a new dialog, because Prepare works out the period to close. False means
    // either that Prepare failed or that the close itself was not done.
    auto closeOn = [&](const QDate& end) {
        TfrmEditmonth_close f;
        if (!f.Prepare())
            return false;
        f.DateTimePicker1->setDate(end);
        return f.MonthCloseAllFile();
    };
    // The first close not at the end of January asks; cancelling sends nothing.
    s.answer({"mycancel"});
    // 31 March would put three months into the first close, which is what the warning is about.
    // The loop can still begin with January afterwards, so the cancelled attempt changed nothing.
    EXPECT_FALSE(closeOn(QDate(2024, 3, 31)));
    EXPECT_TRUE(s.texts().value(0).startsWith(u("你这是第一次做月结存")));
    for (int m = 1; m <= 12; ++m) {
        // The last day of month m, found by going to the first of the next month and one day back:
        // for m = 2 that is 1 March 2024 less a day, 29 February in that leap year.
        const QDate end = QDate(2024, m, 1).addMonths(1).addDays(-1);
        // The confirmation, then the done message; the twelfth asks about the last month and
        // opens the year end instead.
        if (m == 12)
            s.answer({"myok", "myok", "closed"});
        else
            s.answer({"myok", "myok"});
        ASSERT_TRUE(closeOn(end)) << m;
        // The requests themselves are taken, not just their texts, because the check below needs
        // the kind: opening the year-end form is recorded like a message, with the form's class
        // name as its kind.
        const QList<seam::ModalRequest> asked = seam::takeAsked();
        ASSERT_EQ(asked.size(), m == 12 ? 3 : 2) << m;
        EXPECT_EQ(asked.last().kind, m == 12 ? u("TfrmEditSystemYearRebuild") : u("ShowMsg"));
    }
    {
        TfrmEditmonth_close f;
        ASSERT_TRUE(f.Prepare());
        // The day after the last close, 31 December 2024.
        EXPECT_EQ(f.StartDate(), u("2025-01-01"));
        f.DateTimePicker1->setDate(QDate(2025, 1, 31));
        s.answer({"myok", "myok"});
        EXPECT_FALSE(f.MonthCloseAllFile());
        // The dialog had no objection of its own: the confirmation comes first and then the
        // refusal, with the reason that MonthCloseReason gives for -21.
        EXPECT_EQ(s.texts().value(1), u("月结存时发现错误，不能继续进行。\r原因：一年只能结存12次！"));
        s.answer({"myok", "myok"});
        // The undo runs from the same dialog that was just refused, so a refusal must leave it
        // usable.
        f.bbUnStartClick();
        EXPECT_EQ(s.texts().value(1), u("反结存成功, 请确认退出!"));
    }
    // Twelve months were closed and one was undone, so the current period is December's again,
    // number 12.
    EXPECT_EQ(server.scalar(u("SELECT Value FROM AAAAAFH WHERE Name = 'PERIOD'")).toString(), u("12"));
    testkit::disconnectClient();
}

TEST(AdminForms, RebuildOffersTheSafetyBackup)
{
    testkit::TestServer server;
    ASSERT_TRUE(connectAdmin(server));
    // A bill to rebuild from, so that the set is not empty.
    server.sql(u("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, PersonID, StockID, CompanyID) VALUES (7, 11, 0, '2024-01-02', 'C1', 'E1', 'K1', '00001')"));
    Script s;
    TfrmEditSystemReBuild f;
    // Cancelled at the first question: nothing sent.
    s.answer({"mycancel"});
    EXPECT_FALSE(f.RunRebuild());
    s.texts();
    // The answers are for the question about the rebuild, the offer of a backup and the closing
    // message. The closing text stands at position 2, so a backup that succeeds adds no message of
    // its own.
    s.answer({"myok", "myok", "myok"});
    ASSERT_TRUE(f.RunRebuild());
    EXPECT_EQ(s.texts().value(2), u("系统重建已正确完成, 确认退出!"));
    const QString folder = server.dataDir() + u("/Backup/") + server.accountSet();
    // Accepting the offer left exactly one file in the set's backup folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
    // A second backup of the day finds its file: the rebuild does not run.
    server.sql(u("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, PersonID, StockID, CompanyID) VALUES (8, 11, 0, '2024-01-02', 'C1', 'E1', 'K1', '00001')"));
    // Counted after bill 8 is added and compared again at the end, to show that the refused
    // rebuild left the bills alone.
    const int bills = server.scalar(u("SELECT COUNT(*) FROM AAAAABG")).toInt();
    // Four answers this time: the two questions, then the name collision and the notice that the
    // backup failed. A safety backup's name carries the day but not the time, so a second one on
    // the same day meets the first.
    s.answer({"myok", "myok", "myok", "myok"});
    EXPECT_FALSE(f.RunRebuild());
    EXPECT_EQ(s.texts().mid(2), (QStringList{u("服务器上存在同名的备份文件！\n\r请对原备份文件更名或删除该备份文件！"), u("自动备份不成功，请确定退出自动备份！")}));
    EXPECT_EQ(server.scalar(u("SELECT COUNT(*) FROM AAAAABG")).toInt(), bills);
    testkit::disconnectClient();
}

TEST(AdminForms, YearEndsAndRecalculationThroughTheDialogs)
{
    testkit::TestServer server;
    // The ware W1 has costing mode 1, which the recalculation refuses. It is put in at the start
    // so that the first attempt below stops on it.
    server.sql(u("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
                 "INSERT OR REPLACE INTO AAAAAFH (Name, Value) VALUES ('StartDate', '2024-01-01');"
                 "INSERT INTO AAAAAFT (SelfID, ParentID, LongName, CostingMode) VALUES ('W1', '00000', 'fifo', 1)"));
    ASSERT_TRUE(connectAdmin(server));
    Script s;
    {
        TfrmEditSystemAverageRebuild f;
        // Asked twice (no backup), then told the ware's costing method stops it.
        s.answer({"myok", "mycancel", "myok"});
        EXPECT_FALSE(f.RunRecalculation());
        EXPECT_EQ(s.texts().value(2), u("系统中有成本算法不是加权平均法的商品，不能执行此操作！"));
        // The button has to be enabled again after a refusal, or the user could not retry once the
        // ware is corrected.
        EXPECT_TRUE(f.Ok_Button->isEnabled());
        // The first obstacle is removed and another put in its place: bill 90 refers to bill 77,
        // which this test never inserts, so it has no partner.
        server.sql(u("UPDATE AAAAAFT SET CostingMode = 0;"
                     "INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Abolish, RedOfBillID) VALUES (90, 115, 2, '2024-02-01', 'T', 77)"));
        s.answer({"myok", "mycancel", "myok"});
        EXPECT_FALSE(f.RunRecalculation());
        EXPECT_EQ(s.texts().value(2), u("账套中有不能重新记账的单据（带库存的其他类型单据，或不成对的红冲单据），不能执行此操作！"));
        // With bill 90 gone nothing stands in the way, and the same form that was refused twice
        // now runs to the end.
        server.sql(u("DELETE FROM AAAAABG WHERE BillID = 90"));
        s.answer({"myok", "mycancel", "myok"});
        EXPECT_TRUE(f.RunRecalculation());
        EXPECT_EQ(s.texts().value(2), u("系统重算已正确完成, 确认退出!"));
    }
    {
        TfrmEditSystemYearRebuild f;
        // This attempt goes through the OK button and so meets the question and the backup offer
        // before the server's answer. The calls further down go straight to the year-end methods.
        f.SelectType(2);
        // No month closed yet: the server refuses and the dialog says so, and closes.
        s.answer({"myok", "mycancel", "myok"});
        f.Ok_ButtonClick();
        EXPECT_EQ(s.texts().value(2), u("年结存出错，请检查是否正确做完月结存, 确认退出!"));
        // Accepted does not mean that the year end succeeded: the dialog closes with the same
        // result after the server's refusal.
        EXPECT_EQ(f.result(), int(QDialog::Accepted));
    }
    // One closed month, written directly into the table, is enough for the year end that was
    // refused a moment ago.
    server.sql(u("INSERT INTO AAAAADF (Period, StartDate, EndDate, Closed) VALUES (1, '2024-01-01', '2024-01-31', 1)"));
    {
        TfrmEditSystemYearRebuild f;
        // A single answer will do: RunYearEndType2 is called directly, past the question and the
        // backup offer that belong to the OK button, so the result message is the only modal.
        s.answer({"myok"});
        EXPECT_TRUE(f.RunYearEndType2());
        EXPECT_EQ(s.texts(), QStringList{u("年结存已正确完成, 确认退出!")});
        // The year end keeps the closed month and raises its mark from 1 to 2.
        EXPECT_EQ(server.scalar(u("SELECT Closed FROM AAAAADF WHERE Closed <> 0")).toInt(), 2);
        // Earlier than the start date of 2024-01-01, so the dialog must refuse it; the next date,
        // 2024-03-01, lies after it.
        f.dtpDate->setDate(QDate(2023, 3, 1));
        s.answer({"myok"});
        EXPECT_FALSE(f.RunYearEndType3());
        EXPECT_EQ(s.texts(), QStringList{u("年结存日期必须在开账日期之后！")});
        f.dtpDate->setDate(QDate(2024, 3, 1));
        s.answer({"myok"});
        EXPECT_TRUE(f.RunYearEndType3());
        // An accepted year end to a date moves the set's start date to the day chosen.
        EXPECT_EQ(server.scalar(u("SELECT Value FROM AAAAAFH WHERE Name = 'StartDate'")).toString(), u("2024-03-01"));
    }
    testkit::disconnectClient();
}

TEST(AdminForms, UpgradesAnOlderSetThroughTheDialog)
{
    testkit::TestServer server;
    ASSERT_TRUE(connectAdmin(server));
    // The client version is a global that the other tests share, so it is kept here and put back
    // at the end.
    const QString keepVersion = ClientVersion;
    // The client becomes 9.23 and the set below is marked 9.22, so there is exactly one step to
    // upgrade, whatever versions the program and the test set really have.
    ClientVersion = EditionCode + u("9.23");
    server.sql(u("UPDATE AAAAAFH SET Value = 'mv9.22' WHERE Name IN ('TabVersion', 'ProVersion')"));
    const QString rz = server.dataDir() + u("/Data/UpgradeTabRZ.ZIP");
    // The package is moved aside, not deleted, so that the second attempt can have it back.
    ASSERT_TRUE(QFile::rename(rz, rz + u(".keep")));
    Script s;
    TfrmDataBaseUpdate f;
    // No backup; yes to the upgrade; the missing package is named and nothing further runs.
    s.answer({"mycancel", "myok", "myok"});
    f.bbUpgradeClick();
    EXPECT_FALSE(f.Success);
    // The first text, the backup offer, is skipped. Just two more follow, which shows that the
    // upgrade stopped at the missing package.
    EXPECT_EQ(s.texts().mid(1), (QStringList{u("您确定要升级数据库吗？"), u("升级的SQL文件UpgradeTabRZ.ZIP不存在！")}));
    EXPECT_EQ(server.scalar(u("SELECT Value FROM AAAAAFH WHERE Name = 'TabVersion'")).toString(), u("mv9.22"));
    ASSERT_TRUE(QFile::rename(rz + u(".keep"), rz));
    // The same form is used again: a failed attempt must not stop it from succeeding once the
    // package is there.
    s.answer({"mycancel", "myok", "myok"});
    f.bbUpgradeClick();
    EXPECT_TRUE(f.Success);
    EXPECT_EQ(s.texts().mid(2), QStringList{u("恭喜！数据库升级成功！")});
    // Both version keys are joined into one string, so a single read proves that both moved:
    // "MV9.23" for the tables followed by "MV9.23" for the procedures.
    EXPECT_EQ(server.scalar(u("SELECT Value || ProVersion FROM AAAAAFH, (SELECT Value AS ProVersion FROM AAAAAFH WHERE Name = "
                              "'ProVersion') WHERE Name = 'TabVersion'"))
                  .toString(),
              u("MV9.23MV9.23"));
    // The progress thread belongs to the form and must be resting once the click handler has
    // returned.
    EXPECT_TRUE(f.Thread->Paused());
    ClientVersion = keepVersion;
    testkit::disconnectClient();
}

TEST(AdminForms, ClearsTheOfflineCopyOnTheLocalServer)
{
    testkit::TestServer server;
    server.setAdminCredential(u("sa"), u("secret"));
    ASSERT_TRUE(connectAdmin(server));
    testkit::RawClient admin(server.port());
    // The offline set is created by a direct call to the server, without a dialog. The result 0
    // means it was made, and without it the first press below would have nothing to clear.
    ASSERT_EQ(admin.result(disp::CreateAccountSetWithPassword,
                           {u("MV"), u("sa"), u("secret"), u("shopOffline"), u("shop"), u("MV"), u("pw"), -9}),
              0);
    const QString keepName = OfflineDBName;
    // The repair finds the set by this global name, which is therefore pointed at the set just
    // made and put back afterwards.
    OfflineDBName = u("shopOffline");
    // The local connection is aimed at the test server's port, so one server plays both the main
    // and the local one.
    DataModule1->LocalConnect->Port = server.port();
    Script s;
    TfrmFactorySetup f;
    s.answer({"myok"});
    f.bbDelOfflineDataClick();
    EXPECT_EQ(s.texts(), QStringList{u("已成功清除离线数据缓存！")});
    // Asks for the row itself: an invalid value means that no row was found, so the set is no
    // longer registered.
    EXPECT_FALSE(server.masterScalar(u("SELECT 1 FROM TarvoDataBaseMV WHERE DBName = 'shopOffline'")).isValid());
    // Pressing again is harmless: the form notices that there is nothing to clear and says so in a
    // different text.
    s.answer({"myok"});
    f.bbDelOfflineDataClick();
    EXPECT_EQ(s.texts(), QStringList{u("没有找到清除离线数据缓存,不需要清除！")});
    OfflineDBName = keepName;
    testkit::disconnectClient();
}

TEST(AdminForms, FactoryRepairsTellWhatTheyChanged)
{
    testkit::TestServer server;
    ASSERT_TRUE(connectAdmin(server));
    // W1 claims five children, but no ware here names it as its parent. The class repair below has
    // to bring the count down to 0.
    server.sql(u("INSERT INTO AAAAAFT (SelfID, ParentID, LongName, NodeSum) VALUES ('W1', '00000', 'class', 5)"));
    const QString before = GetExeDir();
    const QString dir = server.dataDir() + u("/client");
    QDir().mkpath(dir);
    // The program folder is moved into the server's temporary one, because the grid repair deletes
    // WinGrid.Dat from it and must not reach a real installation's file. It is a global, so it is
    // put back at the end.
    SetExeDir(dir);
    QFile grid(dir + u("/WinGrid.Dat"));
    ASSERT_TRUE(grid.open(QIODevice::WriteOnly));
    // The file may stay empty, since only its existence is checked. It has to be closed, though,
    // because Windows does not normally let an open file be deleted.
    grid.close();
    Script s;
    TfrmFactorySetup f;
    // Cancelling must leave the file where it is; the same call with consent removes it below.
    s.answer({"mycancel"});
    f.bbFactoryGridClick();
    EXPECT_TRUE(QFile::exists(dir + u("/WinGrid.Dat")));
    s.texts();
    s.answer({"myok", "myok"});
    f.bbFactoryGridClick();
    EXPECT_FALSE(QFile::exists(dir + u("/WinGrid.Dat")));
    EXPECT_EQ(s.texts().value(1), u("已成功恢复所有表格列配置到默认配置！"));
    s.answer({"myok"});
    f.bbBasicClassCheckClick();
    const QString told = s.texts().value(0);
    // Only the beginning is compared, because what follows reports how much was processed.
    EXPECT_TRUE(told.startsWith(u("已成功修复基本信息分类错误！共处理"))) << told.toStdString();
    EXPECT_EQ(server.scalar(u("SELECT NodeSum FROM AAAAAFT WHERE SelfID = 'W1'")).toInt(), 0);
    s.answer({"myok"});
    f.bbClearLogClick();
    EXPECT_EQ(s.texts(), QStringList{u("已成功清除SQLServer数据库日志！")});
    SetExeDir(before);
    testkit::disconnectClient();
}

TEST(AdminForms, ConsoleShowsRowsAndWritesOnlyOnceConfirmed)
{
    testkit::TestServer server;
    ASSERT_TRUE(connectAdmin(server));
    // The values run against the names: ordered by name the first value is "b", ordered by value
    // it is "a". The sort below therefore has to move the rows to pass.
    server.sql(u("INSERT INTO AAAAAFH (Name, Value) VALUES ('zz1', 'b'), ('zz2', 'a')"));
    Script s;
    auto* f = new TfrmQueryExeSQLDebug;
    f->Memo1->setPlainText(u("SELECT Name, Value FROM AAAAAFH WHERE Name LIKE 'zz%' ORDER BY Name"));
    f->acRunExecute();
    ASSERT_TRUE(f->DBGrid1->isVisibleTo(f));
    ASSERT_EQ(f->DBGrid1->rowCount(), 2);
    EXPECT_EQ(f->DBGrid1->item(0, 1)->text(), u("b"));
    // Columns count from 0, so 1 is Value. The rows already in the grid are put in order; the
    // statement is not changed.
    f->SortByColumn(1);
    EXPECT_EQ(f->DBGrid1->item(0, 1)->text(), u("a"));
    // A writing text asks; refused, nothing runs.
    f->Memo1->setPlainText(u("UPDATE AAAAAFH SET Value = 'c' WHERE Name = 'zz1'"));
    s.answer({"mycancel"});
    f->acRunExecute();
    EXPECT_EQ(server.scalar(u("SELECT Value FROM AAAAAFH WHERE Name = 'zz1'")).toString(), u("b"));
    // A refused statement also leaves the earlier result on view.
    EXPECT_TRUE(f->DBGrid1->isVisibleTo(f));
    s.answer({"myok"});
    f->acRunExecute();
    EXPECT_EQ(server.scalar(u("SELECT Value FROM AAAAAFH WHERE Name = 'zz1'")).toString(), u("c"));
    EXPECT_EQ(f->StatusDone->text(), u("命令执行成功"));
    // A confirmed write has no rows to show, so the grid disappears and the status text reports
    // the outcome instead.
    EXPECT_FALSE(f->DBGrid1->isVisibleTo(f));
    // A selection runs alone.
    f->Memo1->setPlainText(u("garbage\nSELECT 1 AS one"));
    QTextCursor c = f->Memo1->textCursor();
    // "garbage" and the line break are eight characters, so position 8 is the S of SELECT. Keeping
    // the anchor there and moving to the end selects just the second line; the whole text would
    // not be valid SQL.
    c.setPosition(8);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    f->Memo1->setTextCursor(c);
    f->acRunExecute();
    ASSERT_EQ(f->DBGrid1->rowCount(), 1);
    EXPECT_EQ(f->DBGrid1->item(0, 0)->text(), u("1"));
    // Find and replace, one match per press.
    f->Memo1->setPlainText(u("a x a x"));
    EXPECT_TRUE(f->ReplaceNext(u("x"), u("y")));
    // The first press changes the first x and leaves the second for the next press. The third
    // press finds none left, returns false and says so.
    EXPECT_EQ(f->Memo1->toPlainText(), u("a y a x"));
    // Drops whatever was asked so far, so that the comparison below sees the "not found" text
    // alone.
    s.texts();
    EXPECT_TRUE(f->ReplaceNext(u("x"), u("y")));
    s.answer({"ok"});
    EXPECT_FALSE(f->ReplaceNext(u("x"), u("y")));
    EXPECT_EQ(s.texts(), QStringList{u("没有找到相匹配的字符串。")});
    delete f;
    testkit::disconnectClient();
}

TEST(AdminForms, WorkLogListsAndEmpties)
{
    testkit::TestServer server;
    ASSERT_TRUE(connectAdmin(server));
    const QString today = QDate::currentDate().toString(u("yyyy-MM-dd"));
    for (int i = 0; i < 3; ++i)
        server.sql(u("INSERT INTO tv_worklog (Operator, ModuleName, WorkContent) VALUES ('00000', '系统', 'entry %1')").arg(i));
    Script s;
    // The query form expects a set of values, not a button name: whether it was accepted and the
    // first and last day. It must be queued before ShowQuery, which asks for it straight away.
    seam::queueAnswer(QVariantMap{{u("ok"), true}, {u("start"), today}, {u("end"), today}});
    auto* f = new TfrmSystemWorkLog;
    f->ShowQuery(568, QString(), QString(), QString());
    // At least three, not exactly three, because the log may hold other entries beside those
    // inserted here.
    ASSERT_GE(f->FilledRows, 3);
    EXPECT_EQ(f->MainGrid->RowCount(), 28);
    EXPECT_EQ(f->MainGrid->Cells(0, 1), u("1"));
    QStringList contents;
    // Entries fill rows 1 to FilledRows, and the rest of the 28 rows are padding. Column 9 holds
    // the content; the search goes through all of them, so the order of the listing does not
    // matter.
    for (int r = 1; r <= f->FilledRows; ++r)
        contents << f->MainGrid->Cells(9, r);
    EXPECT_TRUE(contents.contains(u("entry 2"))) << contents.join(u("|")).toStdString();
    s.texts();
    // Called directly, so no confirmation is queued. The table must be completely empty
    // afterwards, without even an entry about the emptying.
    ASSERT_TRUE(f->DeleteAllLogs());
    EXPECT_EQ(server.scalar(u("SELECT COUNT(*) FROM tv_worklog")).toInt(), 0);
    s.answer({"myok"});
    // With nothing left the refresh ends in a message, not in an empty list.
    f->RefreshMessage();
    EXPECT_EQ(s.texts(), QStringList{u("对不起，找不到符合条件的日志！")});
    delete f;
    testkit::disconnectClient();
}
