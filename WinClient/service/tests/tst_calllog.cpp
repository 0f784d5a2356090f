// The call log on a real server: without the driver a plain call log (no polling); with the
// stand-in driver in the program folder an incoming call is stored and shown on top with its
// line's name and offered in a popup whose answer takes the line; a driver lacking an entry
// keeps the window shut.
#include "ClientLogin.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uDataModule.h"
#include "uIncomingTelegramInfo.h"
#include "uLocalSettings.h"
#include "uMessageForm.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs the call log window, its popup and the statistics form against a real server, with a full
// driver library, a partial one or none in the program folder. The driver is steered through files
// in a temporary folder: "state" describes the channels, "events" supplies calls, and "log"
// collects the driver functions that were called. A test that needs the driver copies it in before
// opening the window, because the window loads it while opening. The other tests that open this
// window queue an answer for the load failure message and work on calls inserted by SQL.
struct CallLog : ::testing::Test
{
    testkit::TempHome home;
    testkit::TestServer server;
    QTemporaryDir box;

    void SetUp() override
    {
        SetExeDir(home.path());
        InstallFormServices();
        // The variables belong to the process, not to the fixture, so each SetUp points them at
        // its own folder before a window can load the driver.
        qputenv("MERX_VOICEBOX_STATE", box.filePath(QStringLiteral("state")).toLocal8Bit());
        qputenv("MERX_VOICEBOX_EVENTS", box.filePath(QStringLiteral("events")).toLocal8Bit());
        qputenv("MERX_VOICEBOX_LOG", box.filePath(QStringLiteral("log")).toLocal8Bit());
        write(QStringLiteral("state"), "channels 1\nserial 0 1A2B\n");
        // A fixed identity keeps the tests independent of the computer they run on.
        seam::setMachine([] { return seam::MachineIdentity{QStringLiteral("PC"), QStringLiteral("1"), QStringLiteral("127.0.0.1")}; });
        WriteClientIni(QStringLiteral("POST_COUNT_0000000001"), QStringLiteral("1"), QStringLiteral("EquipmentConfig"));
        // The settings hold the serial number padded with zeros to ten characters: "1A2B" in the
        // state file is "0000001A2B" here. The two must match for the line to get its name, 前台.
        WriteClientIni(QStringLiteral("SerialNo_0_0000000001"), QStringLiteral("0000001A2B"), QStringLiteral("EquipmentConfig"));
        WriteClientIni(QStringLiteral("Tel_0_0000000001"), QStringLiteral("前台"), QStringLiteral("EquipmentConfig"));
        server.sql(QStringLiteral("INSERT INTO AAAAABY (SelfID, ParentID, LongName, Linkman, Telephone) VALUES ('B1', '00000', '甲公司', '王', '010-5551234')"));
        ASSERT_TRUE(testkit::connectClient(server));
        seam::scriptModal(true);
    }
    void TearDown() override
    {
        seam::scriptModal(false);
        seam::takeAsked();
        // The machine hook is process-wide, like the modal script, so both are put back for the
        // tests that follow.
        seam::setMachine(nullptr);
        testkit::disconnectClient();
    }
    // Opening with WriteOnly truncates, so each call replaces the file's whole content. The data
    // is flushed when the QFile goes out of scope, before the caller polls. A failed ASSERT leaves
    // only this helper; the calling test goes on.
    void write(const QString& name, const QByteArray& text)
    {
        QFile f(box.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Call this before ShowIncomingTelegramInfo. QFile::copy refuses to overwrite, so a test can
    // put only one driver into its home folder.
    void putDriver(const char* folder)
    {
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(folder) + QStringLiteral("/libTmA4DrvM.so"), home.file(QStringLiteral("libTmA4DrvM.so"))));
    }
};

} // namespace

TEST_F(CallLog, WithoutTheDriverAPlainCallLog)
{
    // The answer must be queued first, because the load failure is reported while the window is
    // still opening.
    seam::queueAnswer(QStringLiteral("myok"));
    TfrmIncomingTelegramInfoForm* f = ShowIncomingTelegramInfo(486);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("加载动态连接库失败！"));
    EXPECT_FALSE(f->VoiceBoxEnabled);
    EXPECT_FALSE(f->GetEventTimer->isActive());
    EXPECT_FALSE(f->miCallBack->isEnabled());
    server.sql(QStringLiteral("INSERT INTO AAAAACO (CompanyID, DateTimes, Telephone, Line) VALUES ('00001', '2024-03-01 08:00:00', '021-1', '前台')"));
    // 查询 asks for the period; the list then holds its calls.
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("start"), QStringLiteral("2024-03-01")},
                                  {QStringLiteral("end"), QStringLiteral("2024-03-01")}});
    // The trigger runs the whole query, including the scripted period dialog, before it returns,
    // so the grid can be read at once.
    f->tbQuery->trigger();
    EXPECT_EQ(f->MainGrid->GetCellByColID(TfrmIncomingTelegramInfoForm::cNumber, 1), QStringLiteral("021-1"));
    // The title shows the day after the chosen end: 2024-03-01 to 2024-03-01 reads as
    // 2024-03-01至2024-03-02. The statistics window shows the end day as chosen.
    EXPECT_EQ(f->windowTitle(), QStringLiteral("来电管理【日期:2024-03-01至2024-03-02】"));
    delete f;
}

TEST_F(CallLog, ACallIsStoredShownOnTopAndOfferedInAPopup)
{
    putDriver(MERX_VOICEBOX_FOLDER);
    TfrmIncomingTelegramInfoForm* f = ShowIncomingTelegramInfo(486);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->VoiceBoxEnabled);
    EXPECT_TRUE(f->GetEventTimer->isActive());
    EXPECT_EQ(f->GetEventTimer->interval(), 200);
    // The event line begins with the channel, 0, and ends with the caller's number. That number is
    // B1's telephone, which is how the grid gets 甲公司. The test polls by hand with PollStep instead
    // of waiting for the 200 ms timer.
    write(QStringLiteral("events"), "0 30 0 010-5551234\n");
    f->PollStep();
    EXPECT_EQ(f->MainGrid->GetCellByColID(TfrmIncomingTelegramInfoForm::cNumber, 1), QStringLiteral("010-5551234"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(TfrmIncomingTelegramInfoForm::cLine, 1), QStringLiteral("前台"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(TfrmIncomingTelegramInfoForm::cClient, 1), QStringLiteral("甲公司"));
    // Popups are keyed by the channel, counted from 0, while the popup's title counts lines from
    // 1: channel 0 is 线路：1. A missing key yields null, so the ASSERT guards the uses below.
    ASSERT_TRUE(f->Popups.value(0));
    TfrmClueOnMsg* p = f->Popups.value(0);
    EXPECT_EQ(p->windowTitle(), QStringLiteral("来电提示【线路：1】"));
    EXPECT_EQ(p->lbClientType->text(), QStringLiteral("正式单位"));
    // Dropping the log of opening and polling makes the first line of the new one the result of
    // the click.
    QFile::remove(box.filePath(QStringLiteral("log")));
    p->AgreeBt->click();
    QFile log(box.filePath(QStringLiteral("log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().startsWith("TV_OffHookCtrl 0\n"));
    // The same QFile is opened again below, and open() fails on a file that is already open.
    log.close();

    // Calling back dials the selected call's number on the free line.
    f->MainGrid->SetRow(1);
    // The pauses of the dialling sequence are replaced with nothing, so the test doesn't wait in
    // real time.
    f->Monitor.Wait = [](int) {};
    QFile::remove(box.filePath(QStringLiteral("log")));
    f->CallBackClick();
    f->HangUpClick();
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The comparison covers the whole log, so both the order and the absence of other driver calls
    // matter: pick up, dial, open the line, then hang up, all on channel 0.
    EXPECT_EQ(log.readAll(), QByteArray("TV_OffHookCtrl 0\nTV_StartDial 0 010-5551234 1\nTV_OpenLinePlay 0\nTV_HangUpCtrl 0\n"));
    delete f;
}

TEST_F(CallLog, ADriverLackingAnEntryKeepsTheWindowShut)
{
    putDriver(MERX_VOICEBOX_PARTIAL_FOLDER);
    seam::queueAnswer(QStringLiteral("myok"));
    // An incomplete driver is treated differently from a missing one: without a library the window
    // opens as a plain log, here no window is returned and the message is another one.
    EXPECT_EQ(ShowIncomingTelegramInfo(486), nullptr);
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("设备初始化失败！"));
}

#include "uIncomingTelegramStat.h"

// The statistics: calls per client and per day of the chosen period, at least 28 rows.
TEST_F(CallLog, StatisticsPerClientAndPerDay)
{
    // Within March 1 to 2 there are two calls of B1 and one of the unknown 021-1; the call of
    // March 5 lies outside and must not be counted.
    server.sql(QStringLiteral("INSERT INTO AAAAACO (CompanyID, DateTimes, Telephone, ClientID, ClientType) VALUES "
                              "('00001', '2024-03-01 08:00:00', '010-5551234', 'B1', 1), ('00001', '2024-03-02 09:00:00', '010-5551234', 'B1', 1),"
                              "('00001', '2024-03-02 10:00:00', '021-1', '', 0), ('00001', '2024-03-05 10:00:00', '021-1', '', 0)"));
    TfrmIncomingTelegramStat f;
    ASSERT_TRUE(f.LoadPeriod(QDate(2024, 3, 1), QDate(2024, 3, 2)));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("来电查询【日期:2024-03-01至2024-03-02】"));
    EXPECT_EQ(f.MainGrid->Cells(2, 1), QStringLiteral("甲公司"));
    EXPECT_EQ(f.MainGrid->Cells(3, 1), QStringLiteral("2"));
    // A caller without a client is listed under the telephone number. Row 3 is empty, as the grid
    // is only filled up to 28 rows.
    EXPECT_EQ(f.MainGrid->Cells(2, 2), QStringLiteral("021-1"));
    EXPECT_EQ(f.MainGrid->Cells(2, 3), QString());
    EXPECT_EQ(f.DateStatGrid->Cells(1, 2), QStringLiteral("2024-03-02"));
    // March 2 counts 2: B1 at 09:00 and 021-1 at 10:00, so the end day belongs to the period.
    EXPECT_EQ(f.DateStatGrid->Cells(2, 2), QStringLiteral("2"));
    EXPECT_EQ(f.MainGrid->RowCount(), 28);

    // From the menu: cancelling the period opens nothing; a chosen period opens the loaded window.
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), false}});
    EXPECT_EQ(ShowIncomingTelegramStat(487), nullptr);
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("start"), QStringLiteral("2024-03-05")},
                                  {QStringLiteral("end"), QStringLiteral("2024-03-05")}});
    TfrmIncomingTelegramStat* shown = ShowIncomingTelegramStat(487);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->DateStatGrid->Cells(1, 1), QStringLiteral("2024-03-05"));
    EXPECT_EQ(shown->MainGrid->Cells(2, 1), QStringLiteral("021-1"));
    delete shown;
}

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include "uSelectDialogs.h"

// The edit panel: a row loads into it; 保存 without a client is refused; a change is stored and
// then shown; 删除 removes the call; 模拟来电 stores nothing.
TEST_F(CallLog, TheSelectedCallIsChangedOrDeleted)
{
    server.sql(QStringLiteral("INSERT INTO AAAAACO (CompanyID, DateTimes, Telephone, Line) VALUES ('00001', '2024-03-01 08:00:00', '010-5551234', '前台')"));
    seam::queueAnswer(QStringLiteral("myok"));
    TfrmIncomingTelegramInfoForm* f = ShowIncomingTelegramInfo(486);
    ASSERT_NE(f, nullptr);
    // Drains the load failure message, so that value(0) below is the question of the next action.
    seam::takeAsked();
    ASSERT_TRUE(f->QueryPeriod(QDate(2024, 3, 1), QDate(2024, 3, 1)));
    f->SelectRow(1);
    EXPECT_EQ(f->RecordID, 1);
    EXPECT_EQ(f->edtTelephone->text(), QStringLiteral("010-5551234"));
    seam::queueAnswer(QStringLiteral("myok"));
    // The call was inserted without a client, so the save is refused before anything else is
    // asked.
    f->UpdateBtClick();
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("请选择单位名称！"));

    SelectBasicProc = [](const TPickRequest&, QList<TPickedRecord>& out) {
        out = {{QStringLiteral("B1"), QStringLiteral("甲公司")}};
        return true;
    };
    f->edtClientName->OnPick();
    // This fixture's TearDown doesn't reset the picker hook, so it is cleared as soon as the pick
    // is done.
    SelectBasicProc = nullptr;
    f->edtIntend->setEditText(QStringLiteral("客户定货"));
    f->edtRemark->setText(QStringLiteral("回电"));
    seam::queueAnswer(QStringLiteral("myok"));
    f->UpdateBtClick();
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("修改数据信息成功！"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(TfrmIncomingTelegramInfoForm::cClient, 1), QStringLiteral("甲公司"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(TfrmIncomingTelegramInfoForm::cIntend, 1), QStringLiteral("客户定货"));
    // The panel's save must leave the columns it doesn't change, such as the line name, as they
    // were.
    EXPECT_EQ(f->MainGrid->GetCellByColID(TfrmIncomingTelegramInfoForm::cLine, 1), QStringLiteral("前台"));

    f->SimulateCall();
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAACO")).toInt(), 1);
    seam::queueAnswer(QStringLiteral("myok"));
    f->DeleteBtClick();
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("删除数据信息成功！"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAACO")).toInt(), 0);
    // The grid follows the deletion: the only call is gone, so row 1 is blank.
    EXPECT_EQ(f->MainGrid->GetCellByColID(TfrmIncomingTelegramInfoForm::cNumber, 1), QString());
    delete f;
}

#include "uEntryProcs.h"
#include <QGroupBox>
#include <QPlainTextEdit>

// The caller's client on the two pages: a client with its kind, area and service area, a CRM
// contact, and an unknown caller clearing them; the business buttons for formal clients only,
// each opening its function for the client (or saying it is not available).
TEST_F(CallLog, TheCallersClientDataAndBusiness)
{
    // The UPDATE extends the B1 row that SetUp inserted; isClient 2 is the value the page shows as
    // 供应商. Area and service area are stored as ids, A1 and R1, and must appear as their names.
    server.sql(QStringLiteral(
        "INSERT INTO AAAAAAJ (SelfID, ParentID, LongName) VALUES ('A1', '00000', '华东');"
        "INSERT INTO AAAAADR (SelfID, ParentID, LongName) VALUES ('R1', '00000', '城区');"
        "UPDATE AAAAABY SET isClient = 2, Faxes = '010-9', AreaID = 'A1', ServiceID = 'R1', TaxNumber = 'T9', Memo = '老客户' WHERE SelfID = 'B1';"
        "INSERT INTO AAAAACG (SelfID, ParentID, LongName, Linkman, MovePhone) VALUES ('C1', '00000', '乙潜在', '赵', '13700000001');"
        "INSERT INTO AAAAACO (CompanyID, DateTimes, Telephone, ClientID, ClientType) VALUES "
        "('00001', '2024-03-01 08:00:00', '021-1', '', 0), ('00001', '2024-03-01 09:00:00', '137', 'C1', 2),"
        "('00001', '2024-03-01 10:00:00', '010-5551234', 'B1', 1)"));
    seam::queueAnswer(QStringLiteral("myok"));
    TfrmIncomingTelegramInfoForm* f = ShowIncomingTelegramInfo(486);
    ASSERT_NE(f, nullptr);
    seam::takeAsked();
    ASSERT_TRUE(f->QueryPeriod(QDate(2024, 3, 1), QDate(2024, 3, 1)));
    ASSERT_EQ(f->ClientPages->count(), 2);
    EXPECT_EQ(f->ClientPages->tabText(0), QStringLiteral("基本信息"));

    // The list puts the latest call first, the reverse of the insert order: row 1 is B1 at 10:00,
    // row 2 is C1 at 09:00 and row 3 is the unknown caller at 08:00.
    f->SelectRow(1);
    EXPECT_EQ(f->LongNameEdit->text(), QStringLiteral("甲公司"));
    EXPECT_EQ(f->ClientTypeEdit->text(), QStringLiteral("供应商"));
    EXPECT_EQ(f->TelephoneEdit->text(), QStringLiteral("010-5551234"));
    EXPECT_EQ(f->FaxEdit->text(), QStringLiteral("010-9"));
    EXPECT_EQ(f->AreaEdit->text(), QStringLiteral("华东"));
    EXPECT_EQ(f->TaxEdit->text(), QStringLiteral("T9"));
    EXPECT_EQ(f->ServerAreaEdit->text(), QStringLiteral("城区"));
    EXPECT_EQ(f->RemarkMemo->toPlainText(), QStringLiteral("老客户"));
    EXPECT_TRUE(f->OtherOperate->isEnabled());

    // The buttons open their function for the client; one not built says so.
    QVariantList got;
    // The procedure keeps a reference to the local variable got, so it must be unregistered before
    // the test ends; ClearEntryProcs below does that.
    SetEntryProc(QStringLiteral("OpenSellBuyBill"), [&](const QVariantList& a) {
        got = a;
        return QVariant(true);
    });
    // The captions are collected in the order of OtherButtons, so an index found by caption is
    // also the button's index and the test doesn't depend on the layout.
    const QStringList captions = [&] {
        QStringList c;
        for (QPushButton* b : f->OtherButtons)
            c << b->text();
        return c;
    }();
    ASSERT_EQ(captions.size(), 12);
    f->OtherButtons.at(captions.indexOf(QStringLiteral("销售出库")))->click();
    EXPECT_EQ(got, (QVariantList{115, 0, QStringLiteral("B"), QStringLiteral("E"), QStringLiteral("B1")}));
    // Both buttons go through the same entry procedure and differ in the first argument: 115 for
    // 销售出库, 112 for 进货入库.
    f->OtherButtons.at(captions.indexOf(QStringLiteral("进货入库")))->click();
    EXPECT_EQ(got.value(0).toInt(), 112);
    // No procedure is registered for 往来对账, so the click must end in a message, which needs an
    // answer.
    seam::queueAnswer(QStringLiteral("myok"));
    f->OtherButtons.at(captions.indexOf(QStringLiteral("往来对账")))->click();
    EXPECT_EQ(seam::takeAsked().value(0).text, NotAvailableMessage(QStringLiteral("往来对账")));
    ClearEntryProcs();

    // A CRM contact: its own data, no business buttons.
    f->SelectRow(2);
    EXPECT_TRUE(f->rbContact->isChecked());
    EXPECT_EQ(f->LongNameEdit->text(), QStringLiteral("乙潜在"));
    EXPECT_EQ(f->MovePhone->text(), QStringLiteral("13700000001"));
    // Row 1 had filled this field with 供应商; it must be emptied, not left over from the previous
    // client.
    EXPECT_EQ(f->ClientTypeEdit->text(), QString());
    EXPECT_FALSE(f->OtherOperate->isEnabled());

    // An unknown caller clears the pages.
    f->SelectRow(3);
    EXPECT_EQ(f->LongNameEdit->text(), QString());
    EXPECT_EQ(f->AreaEdit->text(), QString());
    delete f;
}
