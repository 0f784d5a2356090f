// The automatic print server on a real server with a stand-in bill opener that prints by raising
// the bill's print count the way the bill base does: exactly today's unprinted bills of the
// chosen types and states are handed over, each once; a bill the opener fails on is left alone
// for the session and listed; cancel keeps the saved settings; without the bill types (the
// connection cut while they are read) the dialog opens not and the chosen types stay stored.
#include "ClientLogin.h"
#include "TcpProxy.h"
#include "TempHome.h"
#include "uAppServer.h"
#include "LxSettings.h"
#include "uBillDispatch.h"
#include "uDataModule.h"
#include "uFormPrintInstall.h"
#include "uPrintTypes.h"
#include "uReportInstall.h"
#include "uLocalSettings.h"
#include "uPrintServer.h"
#include "uSeams.h"
#include "uSysHelpers.h"
#include "uSysPublic_Business.h"
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class PrintServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetExeDir(home.path());
        today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
        server.sql(QStringLiteral(
            "INSERT INTO AAAAABG (BillID, BillType, Date, Draft, OldAbolish, PrintCount, IsMobileBill) VALUES "
            "(101, 112, '%1', 2, 'F', 0, 0), (102, 112, '%1', 1, 'F', 0, 0), (103, 112, '%2', 2, 'F', 0, 0), "
            "(104, 112, '%1', 2, 'T', 0, 0), (105, 112, '%1', 2, 'F', 3, 0), (106, 111, '%1', 2, 'F', 0, 0), "
            "(107, 112, '%1', 2, 'F', 0, 1);"
            "INSERT INTO AAAAABJ (BillID, BillType, Date, Draft, OldAbolish, PrintCount, IsMobileBill) VALUES "
            "(201, 112, '%1', 0, 'F', 0, 0);").arg(today, yesterday));
        ASSERT_TRUE(testkit::connectClient(server));
        OpenBillProc = [this](QWidget*, int type, int id, QChar lib, QChar mode, int, const TBillCallback&) {
            opened << QStringLiteral("%1:%2:%3%4").arg(type).arg(id).arg(lib).arg(mode);
            if (id == failing)
                return false;
            raisePrintCount(lib, id);
            return true;
        };
    }
    // What the bill base does after a print: the bill's print count goes up by ExecSQL.
    static void raisePrintCount(QChar lib, int id)
    {
        int result = -1;
        const QString table = lib == QLatin1Char('O') ? QStringLiteral("AAAAABJ") : QStringLiteral("AAAAABG");
        DataModule1->Call(disp::ExecSQL, QStringLiteral("UPDATE %1 SET PrintCount = PrintCount + 1 WHERE BillID = %2").arg(table).arg(id),
                          Var(result));
    }
    void TearDown() override
    {
        OpenBillProc = nullptr;
        testkit::disconnectClient();
    }
    void choose(TfrmEditPrintServerSet& d, int billType)
    {
        for (int i = 0; i < d.clbBillTypeList->count(); ++i)
            if (d.clbBillTypeList->item(i)->data(Qt::UserRole).toInt() == billType)
                d.clbBillTypeList->item(i)->setCheckState(Qt::Checked);
    }
    testkit::TempHome home;
    testkit::TestServer server;
    QString today;
    QStringList opened;
    int failing = -1;
};

} // namespace

TEST_F(PrintServer, PrintsTodaysUnprintedBillsOfTheChosenTypesOnce)
{
    TfrmEditPrintServerSet d;
    ASSERT_GT(d.clbBillTypeList->count(), 0);
    if (!qEnvironmentVariable("MERX_SHOT_DIR").isEmpty()) {
        d.show();
        d.grab().save(QDir(qEnvironmentVariable("MERX_SHOT_DIR")).filePath(QStringLiteral("printserver.png")));
        d.hide();
    }
    choose(d, 112);
    d.TimerAutoPrintTimer();
    opened.sort();
    EXPECT_EQ(opened, (QStringList{"112:101:DP", "112:102:BP", "112:107:DP", "112:201:OP"}));
    opened.clear();
    d.TimerAutoPrintTimer();   // all printed now
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(d.TimerAutoPrint->isActive());   // the start box is off
}

TEST_F(PrintServer, StateAndOriginChoicesNarrowTheBills)
{
    TfrmEditPrintServerSet d;
    choose(d, 112);
    d.rgpDraftBill->button(1)->setChecked(true);   // posted bills: no draft, no order
    d.rgpPhoneBill->button(1)->setChecked(true);   // entered on computers
    d.TimerAutoPrintTimer();
    EXPECT_EQ(opened, (QStringList{"112:101:DP"}));
}

TEST_F(PrintServer, AFailingBillIsLeftAloneAndListed)
{
    TfrmEditPrintServerSet d;
    choose(d, 111);
    failing = 106;
    d.TimerAutoPrintTimer();
    d.TimerAutoPrintTimer();
    EXPECT_EQ(opened, (QStringList{"111:106:DP"}));   // tried once only
    EXPECT_TRUE(d.Skipped().contains({111, 106}));
    EXPECT_TRUE(d.lblSkipped->text().contains(QStringLiteral("单据号106")));
}

TEST_F(PrintServer, OkSavesAndRunsCancelRestoresTheSavedSettings)
{
    TfrmEditPrintServerSet d;
    choose(d, 112);
    d.cbxStartPrintServer->setChecked(true);
    d.rgpDraftBill->button(2)->setChecked(true);
    d.SaveSettings();
    EXPECT_TRUE(d.TimerAutoPrint->isActive());
    EXPECT_EQ(ReadClientIni(QStringLiteral("StartPrintServer"), QString(), QStringLiteral("PrintServerSetup")), QStringLiteral("True"));
    EXPECT_EQ(ReadClientIni(QStringLiteral("PrintDraftBill"), QString(), QStringLiteral("PrintServerSetup")), QStringLiteral("2"));
    // The user unticks the box and cancels: nothing changes.
    d.cbxStartPrintServer->setChecked(false);
    d.reject();
    d.LoadSettings();
    EXPECT_TRUE(d.cbxStartPrintServer->isChecked());
    EXPECT_EQ(d.rgpDraftBill->checkedId(), 2);
    TfrmEditPrintServerSet again;
    EXPECT_TRUE(again.TimerAutoPrint->isActive());
    EXPECT_EQ(again.rgpDraftBill->checkedId(), 2);
}

TEST_F(PrintServer, BillsPrintThroughTheirPrintMenuOntoThePdfPrinterOnce)
{
    // The opener the bill base will be: the bill's form prints through its own print menu and,
    // when a job finished, raises the bill's print count.
    LxSetProgramFolder(home.path());
    LxReloadSettings();
    InstallReport();
    InstallFormPrint();
    OpenBillProc = [this](QWidget*, int type, int id, QChar lib, QChar mode, int, const TBillCallback&) {
        opened << QStringLiteral("%1:%2:%3%4").arg(type).arg(id).arg(lib).arg(mode);
        QWidget bill;
        bill.setWindowTitle(QStringLiteral("销售单"));
        auto* label = new QLabel(QStringLiteral("单据号"), &bill);
        label->setObjectName(QStringLiteral("lblBillID"));
        label->setGeometry(10, 10, 50, 20);
        auto* number = new QLineEdit(QString::number(id), &bill);
        number->setObjectName(QStringLiteral("edtBillID"));
        number->setGeometry(62, 10, 100, 20);
        bill.show();
        std::unique_ptr<TPrintPopupMenu> menu(CreatePrintMenuProc(&bill, fmBill));
        bool printed = false;
        menu->OnAfterPrint = [&](TPrintPopupMenu*, bool finished) { printed = finished; };
        menu->MenuClick(nullptr);
        if (!printed)
            return false;
        raisePrintCount(lib, id);
        return true;
    };
    TfrmEditPrintServerSet d;
    choose(d, 112);
    d.TimerAutoPrintTimer();
    d.TimerAutoPrintTimer();
    opened.sort();
    EXPECT_EQ(opened, (QStringList{"112:101:DP", "112:102:BP", "112:107:DP", "112:201:OP"}));
    EXPECT_EQ(QDir(home.file(QStringLiteral("pdf"))).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 4);
    EXPECT_TRUE(d.Skipped().isEmpty());
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT GROUP_CONCAT(BillID || '=' || PrintCount) FROM (SELECT BillID, PrintCount FROM AAAAABG "
                                           "UNION ALL SELECT BillID, PrintCount FROM AAAAABJ ORDER BY BillID)")).toString(),
              QStringLiteral("101=1,102=1,103=0,104=0,105=3,106=0,107=1,201=1"));
    CreatePrintMenuProc = nullptr;
    LxSetProgramFolder(QString());
    LxReloadSettings();
}

TEST_F(PrintServer, BillTypesThatFailedToLoadAreNeitherShownNorSavedOver)
{
    delete PrintServerDialog();
    {
        TfrmEditPrintServerSet d;
        choose(d, 112);
        d.SaveSettings();
    }
    auto stored = [] { return ReadClientIni(QStringLiteral("PrintBillType"), QString(), QStringLiteral("PrintServerSetup")); };
    const QString before = stored();
    ASSERT_TRUE(before.contains(QLatin1Char('1')));

    testkit::TcpProxy proxy(server.port());
    ASSERT_TRUE(testkit::logInThrough(*DataModule1, proxy.port()));
    seam::scriptModal(true);
    seam::takeAsked();
    proxy.cutWhenSent("AAAAABQ WHERE NodeSum");
    ASSERT_EQ(ShowPrintServerSet(false), -1);   // the session's dialog, made while the list cannot be read
    ASSERT_TRUE(proxy.hasCut());
    EXPECT_EQ(PrintServerDialog()->clbBillTypeList->count(), 0);
    PrintServerDialog()->SaveSettings();        // the hidden dialog saves: the stored choice stays
    EXPECT_EQ(stored(), before);
    // Asked to show it while the list still cannot be read: a message, no dialog.
    proxy.cutWhenSent("AAAAABQ WHERE NodeSum");
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_EQ(ShowPrintServerSet(true), -1);
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("数据库查询数据失败，请再试一次！"));
    EXPECT_EQ(stored(), before);
    // Once the list can be read the dialog shows the stored choice.
    seam::queueAnswer(QVariant(int(QDialog::Rejected)));
    EXPECT_EQ(ShowPrintServerSet(true), -1);
    EXPECT_GT(PrintServerDialog()->clbBillTypeList->count(), 0);
    EXPECT_EQ(stored(), before);
    seam::scriptModal(false);
    delete PrintServerDialog();
    DataModule1->ComConnect->Close();
    testkit::aimClientAt(server);
}
