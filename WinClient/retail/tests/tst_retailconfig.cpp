// The retail configuration against a real account set: a fresh client file's defaults, the
// weighing field rules, the draft and store checks, the account that may not be empty, no
// display, every key round-tripping and found by the readers' spellings, items 119-130 sent back
// unchanged, permission passwords kept as salted hashes (old plain ones still check), reads that
// fail reported and nothing saved over them, writes that fail named; the peripheral settings
// dialog; the retail posting options.
#include "ClientLogin.h"
#include "helper_retail.h"
#include "MasterDataFixture.h"
#include "PosDriver.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uDataModule.h"
#include "uEditPosParamSet.h"
#include "uEditRetailConfigDlg.h"
#include "uFilterRetailCFG.h"
#include "uLocalSettings.h"
#include "uRetailConfigRules.h"
#include "uSeams.h"
#include "uSelectDialogs.h"
#include "uServerConfig.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include "uSysPublic_Business.h"
#include "uSystemConfig.h"

#include "uIniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test gets a new fixture object and with it a new home, so client files start empty. The
// server, its account set and the client's login are shared by the whole suite, so what one test
// writes to the server is still there for the next.
struct RetailConfig : ::testing::Test
{
    static testkit::TestServer* server;
    static testkit::MasterDataFixture* fx;
    testkit::TempHome home;

    static void SetUpTestSuite()
    {
        // The order matters: the fixture data is built on the running server, and the client
        // connects last, when the account set is ready.
        server = new testkit::TestServer;
        fx = new testkit::MasterDataFixture(testkit::buildMasterDataFixture(*server, 3));
        ASSERT_TRUE(testkit::connectClient(*server));
    }
    static void TearDownTestSuite()
    {
        // Taken down in the reverse order: the client lets go of the server before the data and
        // the server behind it are deleted.
        testkit::disconnectClient();
        delete fx;
        delete server;
    }
    void SetUp() override
    {
        // The client file lives under this directory, so it is set before anything is loaded.
        // LoadSystemConfig then refills SysConfigCache from the stored items.
        SetExeDir(home.path());
        LoadSystemConfig();
        seam::scriptModal(true);
    }
    void TearDown() override
    {
        seam::scriptModal(false);
        // A test may have put its own picker into this global. Clearing it here also covers a test
        // that an ASSERT ended early.
        SelectBasicProc = nullptr;
        FreePosDevices();
    }
    // Returns the texts shown since the last call and clears them, so each check sees only the
    // messages of the step just before it. Keep the result in a variable when it is needed twice.
    QStringList asked() { return retailtest::askedTexts(); }
    // Reads one server value as text, with an empty string as the default. The trailing underscore
    // keeps the name apart from the static member.
    QString server_(const QString& name)
    {
        QVariant v = QString();
        GetServerConfig(name, QString(), v);
        return v.toString();
    }
};
testkit::TestServer* RetailConfig::server = nullptr;
testkit::MasterDataFixture* RetailConfig::fx = nullptr;

} // namespace

TEST_F(RetailConfig, AFreshClientFileShowsTheDefaults)
{
    TfrmEditRetailConfigDlg d;
    d.LoadSettings();
    EXPECT_TRUE(d.Loaded);
    EXPECT_TRUE(asked().isEmpty());
    EXPECT_EQ(d.PageCtrl->currentIndex(), 1);
    EXPECT_EQ(d.cbxPosPrinterPort->currentText(), QStringLiteral("LPT1"));
    EXPECT_EQ(d.edtSumFullZero->text(), QStringLiteral("2"));
    EXPECT_EQ(d.edtPrintDeal->text(), QStringLiteral("1"));
    EXPECT_EQ(d.edtBarEle->text(), QStringLiteral("27"));
    // Three fields joined into one check: bar length 5, weight length 0, total length 5. The
    // weight takes no digits while the code carries an amount.
    EXPECT_EQ(d.edtBarLength->text() + d.edtWeightLength->text() + d.edtTotalLength->text(), QStringLiteral("505"));
    EXPECT_EQ(d.edtDecimals->text(), QStringLiteral("2"));
    EXPECT_EQ(d.edtCheck->text(), QStringLiteral("1"));
    EXPECT_EQ(d.cbxBarType->currentText(), QStringLiteral("取得金额"));
    EXPECT_TRUE(d.chkNoLed->isChecked());
    EXPECT_FALSE(d.cbxLedPort->isEnabled());
    EXPECT_EQ(d.DefaultAccountID, ACCOUNT_CASH_MONEY_ID);
    EXPECT_FALSE(d.EditA->text().isEmpty());
    EXPECT_EQ(d.rgpSearchMode->ItemIndex(), 3);
    EXPECT_EQ(d.cbxRasureDec->currentIndex(), 2);
    EXPECT_EQ(d.edtRasureHint->text(), QStringLiteral("1"));
    EXPECT_TRUE(d.edtPrice->text().isEmpty());
    EXPECT_EQ(d.edtPrice->echoMode(), QLineEdit::Password);
}

TEST_F(RetailConfig, FieldRulesDraftCheckStoreCheckAndTheRequiredAccount)
{
    TfrmEditRetailConfigDlg d;
    d.LoadSettings();
    // Three digits are too many: the rule shows its message and puts 27 back, while 12 below is
    // accepted as typed. setText does not leave the field, so the exit handler is called by hand.
    d.edtBarEle->setText(QStringLiteral("123"));
    // The answer has to be queued before the call that shows the message, because the message is
    // answered inside that call.
    seam::queueAnswer(QStringLiteral("myok"));
    d.CheckBarFieldsOnExit(d.edtBarEle);
    EXPECT_EQ(d.edtBarEle->text(), QStringLiteral("27"));
    EXPECT_EQ(asked(), QStringList{QStringLiteral("数量过大，请重新输入!")});
    d.edtBarEle->setText(QStringLiteral("12"));
    d.CheckBarFieldsOnExit(d.edtBarEle);
    EXPECT_EQ(d.edtBarEle->text(), QStringLiteral("12"));
    d.cbxBarType->setCurrentIndex(1);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is sent by hand. The five digits then move from the total to the weight and the
    // decimals go from 2 to 3: 5, 0 and 3 read as 503.
    emit d.cbxBarType->activated(1);
    EXPECT_EQ(d.edtWeightLength->text() + d.edtTotalLength->text() + d.edtDecimals->text(), QStringLiteral("503"));

    // Item 97 decides whether a retail bill may be saved as a draft. It is switched off in the
    // cache only and put back once the check is done.
    const bool was97 = SysConfigCache[97];
    SysConfigCache[97] = false;
    seam::queueAnswer(QStringLiteral("myok"));
    // A real click runs the check behind the button. The refused choice falls back to index 0.
    d.rgSaveoption->Buttons[2]->click();
    EXPECT_EQ(d.rgSaveoption->ItemIndex(), 0);
    EXPECT_EQ(asked(), QStringList{QStringLiteral("不允许零售单保存为草稿，请修改系统配置！")});
    SysConfigCache[97] = was97;

    // A store that is not a retail store is refused.
    SelectBasicProc = [](const TPickRequest& r, QList<TPickedRecord>& out) {
        // Stands in for the picker window: it hands back one record and reports a choice only for
        // kind K, the one the store field asks for.
        out = {{QStringLiteral("00001"), QStringLiteral("非零售仓")}};
        return r.Kind == QLatin1Char('K');
    };
    // There is no WHERE, so the picked store is not for retail whichever row it is. The refusal
    // must leave DefaultStockID empty, not just show a message.
    server->sql(QStringLiteral("UPDATE AAAAAEO SET ForRetail = 0"));
    seam::queueAnswer(QStringLiteral("myok"));
    QTest::keyClick(d.edtStock, Qt::Key_Return);
    EXPECT_EQ(asked(), QStringList{QStringLiteral("必须选择仓库资料中设置为零售可用的仓库!")});
    EXPECT_TRUE(d.DefaultStockID.isEmpty());
    // Enter in the receipt decimals opens no picker.
    QTest::keyClick(d.edtSumFullZero, Qt::Key_Return);
    EXPECT_TRUE(asked().isEmpty());

    // Delete empties the account; OK is then refused.
    QTest::keyClick(d.EditA, Qt::Key_Delete);
    EXPECT_TRUE(d.DefaultAccountID.isEmpty());
    seam::queueAnswer(QStringLiteral("myok"));
    d.OKBtnClick();
    EXPECT_EQ(asked(), QStringList{QStringLiteral("默认收款账户不能为空！")});
    EXPECT_NE(d.result(), QDialog::Accepted);
}

// On screen, Enter in a field of the POS外设 page saves what was typed through 确定: it never
// runs 高级, which threw the typed values away.
TEST_F(RetailConfig, EnterInAPeripheralFieldSavesThroughOk)
{
    {
        TfrmEditRetailConfigDlg d;
        d.LoadSettings();
        // QDialog passes Enter on to its default button only when that button is visible, so the
        // dialog must really be shown and its events processed before the key is sent.
        d.show();
        QCoreApplication::processEvents();
        d.PageCtrl->setCurrentIndex(3);
        // With no display chosen the display fields are disabled, and a disabled field could take
        // neither the focus nor the key.
        d.chkNoLed->setChecked(false);   // a customer display: its fields open
        d.edtLedBaud->setFocus();
        d.edtLedBaud->setText(QStringLiteral("4800"));
        QTest::keyClick(d.edtLedBaud, Qt::Key_Return);
        EXPECT_FALSE(d.AdvancedRequested);
        ASSERT_EQ(d.result(), QDialog::Accepted);
        EXPECT_TRUE(d.SaveSettings());   // what ShowRetailConfig does with an accepted dialog
    }
    // A second dialog reads the file again, so 4800 can only come from what was saved, not from
    // the first dialog's widgets.
    TfrmEditRetailConfigDlg again;
    again.LoadSettings();
    EXPECT_EQ(again.edtLedBaud->text(), QStringLiteral("4800"));
}

TEST_F(RetailConfig, EveryKeyRoundTripsAndTheReadersFindIt)
{
    // Gives items 119 to 130 a mixed pattern, with 120, 123, 126 and 129 on and the others off, so
    // that a save which cleared or set them all would be noticed.
    for (int i = 119; i <= 130; ++i)
        SysConfigCache[i] = (i % 3) == 0;
    // Indexed by item number minus 100, so item 119 is at 19 and item 130 at 30. Slot 0 stays
    // unused.
    bool before[31];
    for (int i = 101; i <= 130; ++i)
        before[i - 100] = SysConfigCache[i];

    TfrmEditRetailConfigDlg d;
    d.LoadSettings();
    // Row n of the list is item 101 + n, so rows 0 and 17 are the first and last items the dialog
    // edits, 101 and 118.
    d.clbCFG->item(0)->setCheckState(Qt::Checked);
    d.clbCFG->item(17)->setCheckState(Qt::Checked);
    d.DefaultClientID = fx->clients.value(0);
    d.DefaultBranchID = QStringLiteral("00001");
    d.rgSaveoption->SetItemIndex(1);
    d.rgpRasureMode->SetItemIndex(1);
    d.cbxRasureDec->setCurrentIndex(1);
    d.edtRasureHint->setText(QStringLiteral("2.5"));
    d.rgpSearchMode->SetItemIndex(1);
    // With printer type 2 the port box takes a printer name instead of a port, so a free text such
    // as POS58 is typed into it.
    d.rdgPrinterType->SetItemIndex(2);
    d.cbxPosPrinterPort->setEditText(QStringLiteral("POS58"));
    d.edtPrintDeal->setText(QStringLiteral("2"));
    d.edtBarEle->setText(QStringLiteral("21"));
    d.chkNoLed->setChecked(false);
    d.cbxLedType->setCurrentIndex(0);
    d.cbxLedPort->setCurrentIndex(1);
    d.edtLedBaud->setText(QStringLiteral("2400"));
    d.cbxLineParity->setCurrentIndex(2);
    d.cbxCashBoxPort->setCurrentIndex(1);
    d.edtPrice->setText(QStringLiteral("p-1234"));
    ASSERT_TRUE(d.SaveSettings()) << asked().join('|').toStdString();

    // The default client and account are kept in a section that carries the database name, since
    // their IDs belong to one account set. The printer settings below are in a section without it.
    const QString acc = QStringLiteral("Retail") + GetLoginDBName();
    EXPECT_EQ(ReadClientIni(QStringLiteral("RETAIL_Clientinfo_ID"), QString(), acc), fx->clients.value(0));
    EXPECT_EQ(ReadClientIni(QStringLiteral("RETAIL_Accountinfo_ID"), QString(), acc), ACCOUNT_CASH_MONEY_ID);
    EXPECT_EQ(ReadClientIni(QStringLiteral("RETAIL_PrinterType"), QString(), QStringLiteral("RetailConfig")), QStringLiteral("2"));
    EXPECT_EQ(ReadClientIni(QStringLiteral("retail_posprinterport_id"), QString(), QStringLiteral("RetailConfig")), QStringLiteral("POS58"));
    EXPECT_EQ(server_(QStringLiteral("RETAIL_RASURE_CHiAO_DEC")), QStringLiteral("1"));
    EXPECT_EQ(server_(QStringLiteral("RETAIL_RASURE_MAX_HINT")), QStringLiteral("2.5"));
    // The device settings are in sections of their own. Ports are stored as their text, so index 1
    // becomes Com2, while parity is stored as the index itself.
    const TIniFile dev(ClientIniFile());
    EXPECT_EQ(dev.ReadString(QStringLiteral("LineDisplay"), QStringLiteral("Port")), QStringLiteral("Com2"));
    EXPECT_EQ(dev.ReadString(QStringLiteral("LineDisplay"), QStringLiteral("Parity")), QStringLiteral("2"));
    EXPECT_EQ(dev.ReadString(QStringLiteral("LineDisplay"), QStringLiteral("NoLed")), QStringLiteral("0"));
    EXPECT_EQ(dev.ReadString(QStringLiteral("CashBox"), QStringLiteral("Port")), kDrawerByDisplay);
    EXPECT_EQ(dev.ReadString(QStringLiteral("Printer"), QStringLiteral("Port")), QStringLiteral("POS58"));
    // The password is kept as a salted hash, and checks.
    const QString stored = server_(QStringLiteral("RightCardForPricePassWord"));
    EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2:"))) << stored.toStdString();
    EXPECT_FALSE(stored.contains(QStringLiteral("p-1234")));
    // Kind 0 is the price password and kind 1 the discount password. A longer text that merely
    // begins with the right one must fail.
    EXPECT_TRUE(CheckRightCardPassword(0, QStringLiteral("p-1234")));
    EXPECT_FALSE(CheckRightCardPassword(0, QStringLiteral("p-12345")));
    EXPECT_FALSE(CheckRightCardPassword(1, QString())); // none set: nothing unlocks

    // Items 101..118 as checked, 119..130 as they were.
    LoadSystemConfig();
    // The cache was just reloaded, so these values come from the server and not from what the test
    // put there.
    EXPECT_TRUE(SysConfigCache[101]);
    EXPECT_TRUE(SysConfigCache[118]);
    for (int i = 119; i <= 130; ++i)
        EXPECT_EQ(SysConfigCache[i], before[i - 100]) << i;

    // The dialog shows it all back; the password stays hidden and unchanged when left empty.
    TfrmEditRetailConfigDlg again;
    again.LoadSettings();
    EXPECT_EQ(again.rgSaveoption->ItemIndex(), 1);
    EXPECT_EQ(again.lblRasureDec->text(), QStringLiteral("四舍五入小数"));
    EXPECT_EQ(again.Label5->text(), QStringLiteral("打印机名称"));
    EXPECT_EQ(again.cbxPosPrinterPort->currentText(), QStringLiteral("POS58"));
    EXPECT_EQ(again.edtBarEle->text(), QStringLiteral("21"));
    EXPECT_FALSE(again.chkNoLed->isChecked());
    EXPECT_EQ(again.cbxLedPort->currentText(), QStringLiteral("Com2"));
    EXPECT_EQ(again.DefaultClientID, fx->clients.value(0));
    EXPECT_TRUE(again.edtPrice->text().isEmpty());
    EXPECT_TRUE(again.lblDefaultPassword->text().contains(QStringLiteral("单价权限密码：已设置")));
    // Choosing no display empties the port but keeps its key, which is why ValueExists is checked
    // as well: ReadString alone gives an empty string for a missing key too. Parity becomes -1,
    // the index of a combo box with nothing selected.
    again.chkNoLed->setChecked(true);
    ASSERT_TRUE(again.SaveSettings());
    const TIniFile dev2(ClientIniFile());
    EXPECT_TRUE(dev2.ValueExists(QStringLiteral("LineDisplay"), QStringLiteral("Port")));
    EXPECT_EQ(dev2.ReadString(QStringLiteral("LineDisplay"), QStringLiteral("Port")), QString());
    EXPECT_EQ(dev2.ReadString(QStringLiteral("LineDisplay"), QStringLiteral("Parity")), QStringLiteral("-1"));
    // The second save ran with an empty password field, and the password set before it still
    // checks.
    EXPECT_TRUE(CheckRightCardPassword(0, QStringLiteral("p-1234")));

    // A password stored in the clear by an older version still checks.
    SetServerConfig(QStringLiteral("RightCardForDiscountPassWord"), QStringLiteral("old8888"), QString());
    EXPECT_TRUE(CheckRightCardPassword(1, QStringLiteral("old8888")));
    EXPECT_FALSE(CheckRightCardPassword(1, QStringLiteral("old888")));
}

TEST_F(RetailConfig, FailedReadsAreReportedAndFailedWritesNamed)
{
    // Kept so that the shared connection can be put back at the end; the tests that follow and the
    // suite's teardown work with it.
    TDataModule1* dm = DataModule1;
    DataModule1 = nullptr; // no server: every server read and write fails
    TfrmEditRetailConfigDlg d;
    seam::queueAnswer(QStringLiteral("myok"));
    d.LoadSettings();
    EXPECT_FALSE(d.Loaded);
    const QStringList shown = asked();
    // Every server read fails, yet the user sees a single message, which begins with the key
    // RETAIL_SearchMode_ID.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("零售配置读取失败：RETAIL_SearchMode_ID"))) << shown[0].toStdString();
    // Two answers, because a failed save shows two messages: a general one, then one that names
    // the keys not written.
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(d.SaveSettings());
    const QStringList errors = asked();
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0], QStringLiteral("保存配置数据失败(2)。"));
    EXPECT_TRUE(errors[1].contains(QStringLiteral("RETAIL_SAVE_OPTION"))) << errors[1].toStdString();
    DataModule1 = dm;
}

TEST_F(RetailConfig, PeripheralSettingsDialog)
{
    TfrmEditPosParamSet d;
    EXPECT_EQ(d.cmbCashBoxPort->count(), 4);
    EXPECT_EQ(d.edtLedBaud->text(), QStringLiteral("2400"));
    d.cmbLedPort->setCurrentText(QStringLiteral("LPT1"));
    // isHidden tells whether the field itself was hidden. isVisible would be false here in any
    // case, as the dialog is never shown.
    EXPECT_TRUE(d.edtLedBaud->isHidden());
    d.cmbLedPort->setCurrentText(QStringLiteral("Com1"));
    EXPECT_FALSE(d.edtLedBaud->isHidden());
    // Without a printer the drawer can no longer be opened through it: the list of four shrinks to
    // the display and the host card. Without a display as well, only the host card is left, at
    // index 0.
    d.chbNoPrinter->click();
    EXPECT_FALSE(d.cmbPrinterPort->isEnabled());
    QStringList kinds;
    for (int i = 0; i < d.cmbCashBoxPort->count(); ++i)
        kinds << d.cmbCashBoxPort->itemText(i);
    EXPECT_EQ(kinds, (QStringList{kDrawerByDisplay, kDrawerByHostCard}));
    d.chbNoLed->click();
    EXPECT_EQ(d.cmbCashBoxPort->count(), 1);
    d.cmbCashBoxPort->setCurrentIndex(0);
    ASSERT_TRUE(d.btOkClick());
    const TIniFile ini(ClientIniFile());
    for (const char* key : {"Type", "Port", "Baud", "Parity"}) {
        EXPECT_TRUE(ini.ValueExists(QStringLiteral("LineDisplay"), QLatin1String(key))) << key;
        // The default x would come back for a missing key, so an empty result proves that an empty
        // value was stored.
        EXPECT_EQ(ini.ReadString(QStringLiteral("LineDisplay"), QLatin1String(key), QStringLiteral("x")), QString()) << key;
    }
    EXPECT_EQ(ini.ReadString(QStringLiteral("CashBox"), QStringLiteral("Port")), kDrawerByHostCard);
    // The next display made from these settings cannot open and stays silent.
    TLineDisplay display;
    EXPECT_FALSE(display.ShowValue(QStringLiteral("1.00"), 2));
}

TEST_F(RetailConfig, PostingOptions)
{
    const bool was97 = SysConfigCache[97];
    SysConfigCache[97] = false;
    // Both stored values are unusable: mode 1 means draft, which item 97 now forbids, and x is not
    // a number. Each falls back to index 0.
    WriteClientIni(QStringLiteral("Retail_SaveMode"), QStringLiteral("1"), QStringLiteral("ClientConfig"));
    WriteClientIni(QStringLiteral("Retail_TransMode"), QStringLiteral("x"), QStringLiteral("ClientConfig"));
    {
        TfrmFilterRetailCFG d;
        EXPECT_EQ(d.rgSaveMode->ItemIndex(), 0);
        EXPECT_EQ(d.cbxTransMode->currentIndex(), 0);
        seam::queueAnswer(QStringLiteral("myok"));
        d.rgSaveMode->Buttons[1]->click();
        EXPECT_EQ(d.rgSaveMode->ItemIndex(), 0);
        EXPECT_EQ(asked(), QStringList{QStringLiteral("当前配置不允许零售单存为草稿！")});
        EXPECT_FALSE(d.cbxTransMode->isEnabled());
        EXPECT_FALSE(d.DatePicker->isEnabled());
        // A disabled combo box can still be set from code, so the value can be tested without
        // first changing the stock mode.
        d.cbxTransMode->setCurrentIndex(2);
        d.rgOperatorMode->Buttons[2]->click();
        d.DatePicker->setDate(QDate(2026, 5, 4));
        EXPECT_EQ(d.DateText(), QStringLiteral("2026-05-04"));
        // Closing with reject does not drop the choices: the client file holds them afterwards,
        // and the next dialog starts from them.
        d.reject();
    }
    EXPECT_EQ(ReadClientIni(QStringLiteral("Retail_ByOperator"), QString(), QStringLiteral("ClientConfig")), QStringLiteral("2"));
    EXPECT_EQ(ReadClientIni(QStringLiteral("Retail_TransMode"), QString(), QStringLiteral("ClientConfig")), QStringLiteral("2"));
    TfrmFilterRetailCFG again;
    EXPECT_EQ(again.rgOperatorMode->ItemIndex(), 2);
    // The second stock mode is what opens the transfer choice, which was disabled in the first
    // dialog.
    again.rgStockMode->Buttons[1]->click();
    EXPECT_TRUE(again.cbxTransMode->isEnabled());
    SysConfigCache[97] = was97;
}
