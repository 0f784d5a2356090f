// The configuration dialog against a real server: every page saved and read back as stored
// (mixed-case keys too, the WeChat Pay key sealed on the server), the checks before saving, a
// refused costing method leaving the items unstored, item dependencies, run modes, offline,
// payment defaults, backup choices, the car-repair page with its pickers, and a connection cut
// during the load (the dialog does not open, so nothing can be saved over the stored values); the
// settings bill forms keep for the session take what the dialog saved.
#include "ClientLogin.h"
#include "Dispatch.h"
#include "ClientDataSet.h"
#include "TcpProxy.h"
#include "TempHome.h"
#include "uEntryProcs.h"
#include "uExComboBox.h"
#include "uMathPublic.h"
#include "uLocalSettings.h"
#include "uLoginGlobals.h"
#include "uSeams.h"
#include "uSelectDialogs.h"
#include "uServerConfig.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysConfigRules.h"
#include "uDataModule.h"
#include "uSysConfigServices.h"
#include "uSystemConfig_KT.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Googletest builds a new fixture object for each test, so each one starts with its own server and
// seeded rows. SetUp connects the client and fixes the globals the dialog reads. TearDown clears
// the hooks and disconnects before the server member is destroyed.
class SysConfigDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The four items start with STATS 0, so one toggle turns them on. NUMBER decides the page
        // whose grid lists them: 1 is the input page, 2 the query page, 3 the other page, as the
        // toggles in the first test rely on. The two accounts, the repair items 12 and 13 and the
        // unit 0000100009 are looked up by id in later tests.
        server.sql(QStringLiteral(
            "INSERT INTO AAAAAFQ (\"Order\", STATS, NUMBER, ShortName) VALUES (105, 0, 1, '项目105'), (195, 0, 2, '项目195'), "
            "(250, 0, 3, '项目250'), (296, 0, 3, '项目296');"
            "INSERT OR IGNORE INTO AAAAAAC (SelfID, ParentID, NodeSum, NodeIndex, OrderNo, CodeName, LongName) VALUES "
            "('000010000400501', '0000100004', 0, 3, 90, '10401', '支付宝账户'), ('000010000400502', '0000100004', 0, 3, 91, '10402', '微信账户');"
            "INSERT INTO AAAACAI (IndexID, CodeName, LongName) VALUES (12, 'XC', '普通洗车'), (13, 'BY', '常规保养');"
            "INSERT INTO AAAAABY (SelfID, ParentID, CodeName, LongName) VALUES ('0000100009', '00001', 'CZ', '默认车主甲')"));
        // A fatal failure here skips the rest of SetUp and the test body, but TearDown still runs,
        // so its steps have to cope with a client that did not connect.
        ASSERT_TRUE(testkit::connectClient(server));
        // Run mode and login date are process globals. Tests that need another mode set it before
        // they open the dialog, and the fixed date is what the backup date is later compared with.
        RunMode = QLatin1Char('a');
        LoginDate = QDateTime(QDate(2026, 5, 4), QTime(0, 0));
        LoadSystemConfig();
        // From here on messages are recorded instead of shown. The call after it drops what
        // connecting and loading may have recorded, so a test counts only its own messages.
        seam::scriptModal(true);
        seam::takeAsked();
    }
    void TearDown() override
    {
        // The hooks are globals that outlive the test. Some tests store lambdas that refer to
        // their local variables, so a hook left set would be called with dead references by the
        // next test.
        seam::scriptModal(false);
        SelectBasicProc = nullptr;
        SelectBasic_RZ = nullptr;
        OnlineModeProc = nullptr;
        RunMode = QChar();
        testkit::disconnectClient();
    }
    // Turns off delete-on-close because the callers own the form through a unique_ptr: OK or
    // Escape then only hides it, and it can still be examined. With the attribute on, closing
    // would delete it and the unique_ptr would delete it again. The result is used unchecked, so
    // this helper suits only tests whose load succeeds.
    TfrmSystemConfig_KT* open()
    {
        auto* f = static_cast<TfrmSystemConfig_KT*>(ShowSystemConfig());
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        return f;
    }
    // Reads through the client's own call, so the value comes as the program sees it, with a
    // sealed key opened again. Compare with raw(), which shows what is in the table.
    QString setting(const QString& name)
    {
        QVariant v = QString();
        GetServerConfig(name, QString(), v);
        return v.toString();
    }
    // Reads the table directly, past the client. A null result turns into an empty string, and Qt
    // treats null and empty strings as equal, so a comparison with QString() does not tell NULL
    // from blank.
    QString raw(const QString& name)
    {
        return server.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = '%1'").arg(name)).toString();
    }
    bool itemOn(int n) { return server.scalar(QStringLiteral("SELECT STATS FROM AAAAAFQ WHERE \"Order\" = %1").arg(n)).toInt() == 1; }
    // Toggles the item shown in row Row of a page's grid.
    void toggle(TfrmSystemConfig* f, QWidget* page, TStringExGrid* grid, const QString& caption)
    {
        // The double-click handler is given no grid and is shared by the three item pages, so the
        // page has to be current before it is called.
        f->PageControl->setCurrentWidget(page);
        // Column id 1 holds the item's name and row 0 the headings, so a usable row is above 0.
        // The assertion ends only this helper; the calling test goes on after the failure is
        // reported.
        const int row = grid->LocateRow(1, caption);
        ASSERT_GT(row, 0) << caption.toStdString();
        grid->SetRow(row);
        f->Input_GridDblClick();
    }
    // Taking the recorded messages also empties the record, so a second call returns only what was
    // asked since the first.
    QStringList askedTexts()
    {
        QStringList out;
        for (const seam::ModalRequest& r : seam::takeAsked())
            out << r.text;
        return out;
    }
    testkit::TestServer server;
};

TEST_F(SysConfigDialogTest, EveryPageIsSavedAndReadBackAsStored)
{
    // One dialog is filled in and saved with OK, the rows are checked in the tables, and a second
    // dialog then shows the same values. The two halves separate a fault in saving from one in
    // loading.
    std::unique_ptr<TfrmSystemConfig_KT> f(open());
    EXPECT_EQ(f->PageControl->currentWidget(), f->tsSystem);
    qobject_cast<QLineEdit*>(f->ControlOf("CO_TaxNumber"))->setText(QStringLiteral("Tax-AbC123x"));
    qobject_cast<QLineEdit*>(f->ControlOf("CO_ShortName"))->setText(QStringLiteral("汽修ABC"));
    f->edtBillRowCount->setText(QStringLiteral("30"));
    // Leading zeros go in on purpose: the number settings are stored as numbers, so 007 is
    // expected back as 7, and 03 in the next field as 3.
    f->edtNetworkID->setText(QStringLiteral("007"));
    f->edtBarCutRight->setText(QStringLiteral("03"));
    f->edtPosName->setText(QStringLiteral("CangWei"));
    f->edtBuyTaxRate->setText(QStringLiteral("13"));
    f->cbxBillMasterInvoice->setCurrentIndex(1);
    f->cbxAutoDelBackup->setEditText(QStringLiteral("3"));
    f->cbxAutoBackup->setCurrentIndex(3);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand to run the dialog's handler. Pending events are then processed
    // before the text is read: entry 3 has become the plain day count 7.
    emit f->cbxAutoBackup->activated(3);
    QApplication::processEvents();
    EXPECT_EQ(f->cbxAutoBackup->currentText(), QStringLiteral("7"));
    // The decimal edits are ordered quantity, price, sum, discount, tax rate. Index 0 therefore
    // ends up in QtyDecimals as 3, and index 4 in TaxDecimals as 0.
    f->edtDecimal[0]->setText(QStringLiteral("3"));
    f->edtDecimal[4]->setText(QStringLiteral("0"));
    f->cbFixQty->setChecked(true);
    f->rgpRasureMode->SetItemIndex(1);
    f->edtWeiXinKey->setText(QStringLiteral("MixedCase-KeyXyZ"));
    f->edtWeiXinAppID->setText(QStringLiteral("wxAbCdEf"));
    f->edtAliBaAppID->setText(QStringLiteral("2088AbC"));
    f->edtBuyOrderWarnDay->setText(QStringLiteral("5"));
    f->edtPlanMaintain->setText(QStringLiteral("7"));
    f->Edit_RowCount_RZ->setText(QStringLiteral("25"));
    f->cbxRepairAllotMode->setCurrentIndex(1);
    f->cbxDefaultRegister->SetProgramText(QStringLiteral("粤Bx"));
    toggle(f.get(), f->tsInput, f->Input_Grid, QStringLiteral("项目105"));
    toggle(f.get(), f->tsQuery, f->Query_Grid, QStringLiteral("项目195"));
    toggle(f.get(), f->tsOther, f->Other_Grid, QStringLiteral("项目250"));
    toggle(f.get(), f->tsOther, f->Other_Grid, QStringLiteral("项目296"));
    toggle(f.get(), f->tsInput, f->Input_Grid, QStringLiteral("单据显示税额"));   // item 12
    f->OK_ButtonClick();
    // Comparing with an empty list, rather than asking whether it is empty, prints the text of an
    // unexpected message when this fails.
    EXPECT_EQ(askedTexts(), QStringList());
    EXPECT_TRUE(f->isHidden());

    for (int n : {12, 105, 195, 250, 296})
        EXPECT_TRUE(itemOn(n)) << n;
    EXPECT_TRUE(GetSysConfig(195));   // reloaded
    EXPECT_EQ(raw("CO_TaxNumber"), QStringLiteral("Tax-AbC123x"));
    EXPECT_EQ(raw("NetworkID"), QStringLiteral("7"));
    EXPECT_EQ(raw("BarCutRight"), QStringLiteral("3"));
    EXPECT_EQ(raw("AutoBackupDay"), QStringLiteral("7"));
    EXPECT_EQ(raw("AutoDelBackupDay"), QStringLiteral("3"));
    EXPECT_EQ(raw("Fix_Qty_Decimal"), QStringLiteral("True"));
    EXPECT_EQ(raw("BillRasureMode"), QStringLiteral("1"));
    // The test enters no such date. It equals the LoginDate that SetUp fixed, not the date of the
    // machine.
    EXPECT_EQ(raw("LastBakupDate"), QStringLiteral("2026-05-04"));
    EXPECT_EQ(raw("RZ_Default_Register_ID"), QStringLiteral("粤Bx"));
    EXPECT_EQ(raw("Repair_Sum_Allot_Mode"), QStringLiteral("1"));
    EXPECT_EQ(raw("UseVocation"), QStringLiteral("0"));   // the hidden page carries its value
    // The key is sealed on the server and read back through it.
    EXPECT_TRUE(raw("PAY_WeiXinKeyID").startsWith(QLatin1String("enc:v1:")));
    EXPECT_EQ(setting("PAY_WeiXinKeyID"), QStringLiteral("MixedCase-KeyXyZ"));
    // The client's global decimal counts follow the save as well, so forms opened later use the
    // new values without another login.
    EXPECT_EQ(QtyDecimals, 3);
    EXPECT_EQ(TaxDecimals, 0);

    std::unique_ptr<TfrmSystemConfig_KT> g(open());
    EXPECT_EQ(qobject_cast<QLineEdit*>(g->ControlOf("CO_TaxNumber"))->text(), QStringLiteral("Tax-AbC123x"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(g->ControlOf("CO_ShortName"))->text(), QStringLiteral("汽修ABC"));
    EXPECT_EQ(g->edtBillRowCount->text(), QStringLiteral("30"));
    EXPECT_EQ(g->edtNetworkID->text(), QStringLiteral("7"));
    EXPECT_EQ(g->edtPosName->text(), QStringLiteral("CangWei"));
    EXPECT_EQ(g->edtBuyTaxRate->text(), QStringLiteral("13"));
    EXPECT_EQ(g->cbxBillMasterInvoice->currentIndex(), 1);
    EXPECT_EQ(g->cbxAutoBackup->currentText(), QStringLiteral("7"));
    EXPECT_EQ(g->edtDecimal[0]->text(), QStringLiteral("3"));
    EXPECT_TRUE(g->cbFixQty->isChecked());
    // This box was not touched in the first dialog, so it shows that saving one pad-with-zeros box
    // does not set the other.
    EXPECT_FALSE(g->cbFixPrice->isChecked());
    EXPECT_EQ(g->rgpRasureMode->ItemIndex(), 1);
    EXPECT_EQ(g->edtWeiXinKey->text(), QStringLiteral("MixedCase-KeyXyZ"));
    EXPECT_EQ(g->edtWeiXinKey->echoMode(), QLineEdit::Password);
    EXPECT_EQ(g->edtWeiXinAppID->text(), QStringLiteral("wxAbCdEf"));
    EXPECT_EQ(g->edtAliBaAppID->text(), QStringLiteral("2088AbC"));
    EXPECT_EQ(g->edtBuyOrderWarnDay->text(), QStringLiteral("5"));
    EXPECT_EQ(g->edtPlanMaintain->text(), QStringLiteral("7"));
    EXPECT_EQ(g->Edit_RowCount_RZ->text(), QStringLiteral("25"));
    EXPECT_EQ(g->cbxRepairAllotMode->currentIndex(), 1);
    EXPECT_EQ(g->cbxDefaultRegister->text(), QStringLiteral("粤Bx"));
    // Column id 2 is the allowed column. It holds the text True for an item that is on and an
    // empty string for one that is off.
    EXPECT_EQ(g->Input_Grid->GetCellByColID(2, g->Input_Grid->LocateRow(1, QStringLiteral("项目105"))), QStringLiteral("True"));
    EXPECT_EQ(g->Query_Grid->GetCellByColID(2, g->Query_Grid->LocateRow(1, QStringLiteral("项目195"))), QStringLiteral("True"));
    EXPECT_EQ(g->Other_Grid->GetCellByColID(2, g->Other_Grid->LocateRow(1, QStringLiteral("项目250"))), QStringLiteral("True"));
    EXPECT_EQ(g->Other_Grid->GetCellByColID(2, g->Other_Grid->LocateRow(1, QStringLiteral("项目296"))), QStringLiteral("True"));
}

// Bill forms keep their settings for the session (row count, position use, number rules): what
// the dialog saves is what the next form reads, without logging in again.
TEST_F(SysConfigDialogTest, SettingsKeptForTheSessionFollowTheDialog)
{
    // Reads a setting the way bill forms do, from the copy kept for the session. The default is
    // returned when there is no stored value.
    auto kept = [](const char* name, const char* def) {
        QVariant v;
        GetSessionServerConfig(QString::fromLatin1(name), QString::fromLatin1(def), v);
        return v.toString();
    };
    // These first reads put the old values into the session copy. Without them the later checks
    // would also pass if saving left an already kept value stale.
    EXPECT_EQ(kept("BillRowCount", "50"), QStringLiteral("50"));
    EXPECT_EQ(kept("PosName", ""), QStringLiteral("货位"));
    std::unique_ptr<TfrmSystemConfig_KT> f(open());
    f->edtBillRowCount->setText(QStringLiteral("30"));
    f->edtPosName->setText(QStringLiteral("CangWei"));
    // Googletest evaluates the streamed part only on failure, so the recorded messages are taken,
    // and shown, only when the save was refused.
    ASSERT_TRUE(f->SaveSettings()) << askedTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(kept("BillRowCount", "50"), QStringLiteral("30"));
    EXPECT_EQ(kept("PosName", ""), QStringLiteral("CangWei"));
}

// The pad-with-zeros boxes read "true" in any case; the position boxes only the exact "True".
TEST_F(SysConfigDialogTest, BooleanSettingsAndOpenedAccountSet)
{
    // Each value tests one reading rule: TRUE ticks a padding box and yes does not, while the
    // position boxes take True but not true. Costing mode 2 is shown at list index 3, because
    // index 0 stands for no common mode and the stored modes follow it.
    server.sql(QStringLiteral("INSERT INTO AAAAAFH (Name, Value) VALUES ('Fix_Qty_Decimal', 'TRUE'), ('Fix_Pri_Decimal', 'yes'), "
                              "('UsePos', 'true'), ('PosSimpleMode', 'True'), ('SameCostingMode', '2')"));
    {
        std::unique_ptr<TfrmSystemConfig_KT> f(open());
        EXPECT_TRUE(f->cbFixQty->isChecked());
        EXPECT_FALSE(f->cbFixPrice->isChecked());
        EXPECT_FALSE(f->cbUsePos->isChecked());
        EXPECT_TRUE(f->cbPosSimpleMode->isChecked());
        // While positions are not in use the controls that depend on them are disabled, even
        // though the simple-mode box is ticked by its stored value.
        EXPECT_FALSE(f->PosMode_Box->isEnabled());
        EXPECT_FALSE(f->edtPosName->isEnabled());
        EXPECT_FALSE(f->cbPosSimpleMode->isEnabled());
        EXPECT_EQ(f->CostMode_Box->currentIndex(), 3);
        EXPECT_TRUE(f->CostMode_Box->isEnabled());
        // click() is used because it emits clicked as a user's click does, so the handler that
        // enables the dependent controls runs.
        f->cbUsePos->click();
        EXPECT_TRUE(f->PosMode_Box->isEnabled());
        f->rgpVocation->Buttons[2]->click();
        EXPECT_EQ(f->pnlMemos->currentWidget()->objectName(), QStringLiteral("pnlMemo2"));
        // Choosing a position mode also fills in the position name, here with the word for
        // supplier. The handler hangs on activated, so the signal is emitted after the index is
        // set.
        f->PosMode_Box->setCurrentIndex(1);
        emit f->PosMode_Box->activated(1);
        EXPECT_EQ(f->edtPosName->text(), QStringLiteral("供应商"));
        // Choosing the weighted average warns that stock will be merged.
        f->CostMode_Box->setCurrentIndex(1);
        emit f->CostMode_Box->activated(1);
        EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("如果您选择了加权平均算法，我们将在保存数据时为您自动的合并\n"
                                                           "库存商品，如果您不想合并，请不要统一的使用加权平均算法！")});
    }
    // INIOVER at 1 marks the account set as opened. The choices that existing bookings depend on,
    // such as costing, positions and the allotment mode, are then locked, so a new dialog is
    // opened to see the state taken at load.
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER'"));
    std::unique_ptr<TfrmSystemConfig_KT> f(open());
    for (QWidget* w : std::initializer_list<QWidget*>{f->CostMode_Box, f->rgpVocation, f->edtCenter, f->cbUsePos, f->cbPosSimpleMode,
                                                      f->PosMode_Box, f->edtPosName, f->cbxRepairAllotMode})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
}

// A costing mode that is no number means none; a stored value longer than its edit, an index
// without a button or item, are shown as far as they can be and written back as stored.
TEST_F(SysConfigDialogTest, StoredValuesOutsideTheControls)
{
    {
        std::unique_ptr<TfrmSystemConfig_KT> f(open());
        // The lengths limit what a user can type. The second half of the test stores values beyond
        // some of them, for example 60 characters for a name limited to 50.
        const std::pair<const char*, int> lengths[] = {
            {"CO_ShortName", 50},     {"CO_Address", 100},   {"CO_QualifyAttach", 300}, {"BillRowCount", 3},
            {"NetworkID", 3},         {"BarCutRight", 2},    {"ClientReceivableUp", 2}, {"Qty_CustomDecimal", 1},
            {"PAY_WeiXinKeyID", 50},  {"PAY_AliBaAppID", 50}};
        for (const auto& [setting, length] : lengths)
            EXPECT_EQ(qobject_cast<QLineEdit*>(f->ControlOf(setting))->maxLength(), length) << setting;
    }
    // The list index is the stored mode plus one: 0 gives 1 and 3 gives 4. Text, blank, and
    // numbers outside the list, such as 9 and -1, fall back to index 0.
    const std::pair<const char*, int> modes[] = {{"abc", 0}, {"", 0}, {"9", 0}, {"-1", 0}, {"0", 1}, {"3", 4}};
    for (const auto& [mode, index] : modes) {
        // The first pass inserts the row and later passes hit the conflict branch, which
        // overwrites the value. The statement therefore works whether or not the setting is
        // already there.
        server.sql(QStringLiteral("INSERT INTO AAAAAFH (Name, Value) VALUES ('SameCostingMode', '%1') "
                                  "ON CONFLICT(Name) DO UPDATE SET Value = excluded.Value")
                       .arg(QLatin1String(mode)));
        std::unique_ptr<TfrmSystemConfig_KT> f(open());
        EXPECT_EQ(f->CostMode_Box->currentIndex(), index) << mode;
    }
    // Removes the last mode tried, so the save further down runs without a common costing method
    // and is not stopped by the costing check.
    server.sql(QStringLiteral("DELETE FROM AAAAAFH WHERE Name = 'SameCostingMode'"));

    const QString longName = QString(60, QLatin1Char('N'));
    // Each value lies outside its control: a name of 60 characters for 50, 5000 in a two-character
    // edit, and indexes past the last button or entry.
    const std::pair<const char*, QString> kept[] = {
        {"CO_ShortName", longName},        {"ClientReceivableUp", QStringLiteral("5000")}, {"UseVocation", QStringLiteral("5")},
        {"BillRasureMode", QStringLiteral("7")}, {"Repair_Sum_Allot_Mode", QStringLiteral("4")},
        {"DeliveryManMode", QStringLiteral("3")}, {"CO_CorpType", QStringLiteral("12")}};
    for (const auto& [name, value] : kept)
        server.sql(QStringLiteral("INSERT INTO AAAAAFH (Name, Value) VALUES ('%1', '%2') ON CONFLICT(Name) DO UPDATE SET Value = excluded.Value")
                       .arg(QLatin1String(name), value));
    std::unique_ptr<TfrmSystemConfig_KT> f(open());
    // QLineEdit cuts text to its maximum length, so the full 60 characters appear only if loading
    // makes room for them. A cut text would be written back shortened.
    EXPECT_EQ(qobject_cast<QLineEdit*>(f->ControlOf("CO_ShortName"))->text(), longName);
    EXPECT_EQ(f->edtReceivableUp->text(), QStringLiteral("5000"));
    // Nothing is edited before this save, so each value has to come back exactly as it was stored.
    // An index the control cannot show must not be replaced by the control's own.
    ASSERT_TRUE(f->SaveSettings());
    for (const auto& [name, value] : kept)
        EXPECT_EQ(raw(QLatin1String(name)), value) << name;
}

TEST_F(SysConfigDialogTest, ChecksBeforeSavingRefuseAndWriteNothing)
{
    struct Case
    {
        // The label names the case in failure output, since one loop runs them all.
        const char* what;
        std::function<void(TfrmSystemConfig*)> set;
        const char16_t* message;   // nullptr: passes
    };
    // Cases sit on both sides of the limits: 1 row is refused while 2 and 999 pass, and 9 decimals
    // are refused for each of the five kinds. A network id of 0 is refused but a blank one passes.
    const Case cases[] = {
        {"rows 1", [](TfrmSystemConfig* f) { f->edtBillRowCount->setText("1"); }, u"主表格录入行数必须在2-999之间"},
        {"rows 2", [](TfrmSystemConfig* f) { f->edtBillRowCount->setText("2"); }, nullptr},
        {"rows 999", [](TfrmSystemConfig* f) { f->edtBillRowCount->setText("999"); }, nullptr},
        {"qty 9", [](TfrmSystemConfig* f) { f->edtDecimal[0]->setText("9"); }, u"数量自定义小数位数0-8之间"},
        {"price 9", [](TfrmSystemConfig* f) { f->edtDecimal[1]->setText("9"); }, u"单价自定义小数位数0-8之间"},
        {"sum 9", [](TfrmSystemConfig* f) { f->edtDecimal[2]->setText("9"); }, u"金额自定义小数位数0-8之间"},
        {"dis 9", [](TfrmSystemConfig* f) { f->edtDecimal[3]->setText("9"); }, u"折扣自定义小数位数0-8之间"},
        {"tax 9", [](TfrmSystemConfig* f) { f->edtDecimal[4]->setText("9"); }, u"税率自定义小数位数0-8之间"},
        {"tax 0", [](TfrmSystemConfig* f) { f->edtDecimal[4]->setText("0"); }, nullptr},
        {"network 0", [](TfrmSystemConfig* f) { f->edtNetworkID->setText("0"); }, u"网点ID数必须是在1-999之间"},
        {"network blank", [](TfrmSystemConfig* f) { f->edtNetworkID->setText(" "); }, nullptr},
        {"barcut 11", [](TfrmSystemConfig* f) { f->edtBarCutRight->setText("11"); }, u"条码扫描去尾数必须在0-10之间"},
    };
    for (const Case& k : cases) {
        // A known value goes in before each case, so a save that wrote anything shows up as a
        // change from before to after. Earlier passing cases have left the value at after, hence
        // the reset on every round.
        server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = 'before' WHERE Name = 'PosName'"));
        std::unique_ptr<TfrmSystemConfig_KT> f(open());
        f->edtPosName->setText(QStringLiteral("after"));
        // This key belongs to the car-repair page. Changing it too shows that a refusal by the
        // general checks also stops the keys that page adds.
        f->edtPlanMaintain->setText(QStringLiteral("9"));
        k.set(f.get());
        const bool saved = f->SaveSettings();
        // The messages are taken before any assertion, so a failed case does not pass its messages
        // on to the next.
        const QList<seam::ModalRequest> asked = seam::takeAsked();
        if (k.message) {
            EXPECT_FALSE(saved) << k.what;
            // Fatal, because the next lines index the first element, which an empty list does not
            // have.
            ASSERT_EQ(asked.size(), 1) << k.what;
            EXPECT_EQ(asked[0].title, QStringLiteral("警告"));
            EXPECT_EQ(asked[0].text, QString::fromUtf16(k.message)) << k.what;
            EXPECT_EQ(raw("PosName"), QStringLiteral("before")) << k.what;
            EXPECT_NE(raw("PlanMaintain_RemindDay"), QStringLiteral("9")) << k.what;   // nor the car-repair keys
        } else {
            EXPECT_TRUE(saved) << k.what;
            EXPECT_TRUE(asked.isEmpty()) << k.what;
            EXPECT_EQ(raw("PosName"), QStringLiteral("after")) << k.what;
            EXPECT_EQ(raw("PlanMaintain_RemindDay"), QStringLiteral("9")) << k.what;
            // A passing case has stored 9 here. If the row stayed, the next refused case would
            // find 9 and fail although it wrote nothing: rows 999 passes, for instance, and qty 9
            // follows it.
            server.sql(QStringLiteral("DELETE FROM AAAAAFH WHERE Name = 'PlanMaintain_RemindDay'"));
        }
    }
    // The last case that passed was the blank network id. The refused bar-code case after it wrote
    // nothing, so the blank is still what is stored.
    EXPECT_EQ(raw("NetworkID"), QString());   // blank passes and is stored blank
    // The edit takes three characters; the rule itself refuses 1000.
    TSettingEntries e{QStringLiteral("1000"), {"1", "1", "1", "1", "1"}, QString(), QStringLiteral("0")};
    // The entries are built by hand and all but the 1000 are acceptable, so the message can only
    // come from the row count. This reaches the rule without the edit's three-character limit in
    // the way.
    EXPECT_EQ(CheckSettingEntries(e).Message, QStringLiteral("主表格录入行数必须在2-999之间"));
}

TEST_F(SysConfigDialogTest, RefusedCostingMethodLeavesItemsUnstored)
{
    // One ware costed by mode 0, the average, with a stock of 5 worth 10. Stock on hand is what
    // makes a change of costing method refusable.
    server.sql(QStringLiteral(
        "INSERT INTO AAAAAFT (SelfID, ParentID, IndexID, CodeName, LongName, CostingMode) VALUES ('0000100001', '00000', 7, 'KL', '可乐', 0);"
        "INSERT INTO AAAAAEY (CompanyID, WareID, StockID, Quantity, SumTo) VALUES ('00001', '0000100001', '00001', 5, 10)"));
    std::unique_ptr<TfrmSystemConfig_KT> f(open());
    f->CostMode_Box->setCurrentIndex(2);   // FIFO while a ware with stock is costed by average
    // The item is switched in the same dialog, so its stored state tells whether the save went on
    // past the refused costing method.
    toggle(f.get(), f->tsInput, f->Input_Grid, QStringLiteral("项目105"));
    EXPECT_FALSE(f->SaveSettings());
    EXPECT_EQ(seam::takeAsked().size(), 1);   // the result code's message
    EXPECT_FALSE(itemOn(105));

    // An account set without items refuses the first block: said, and the save stops there.
    f->CostMode_Box->setCurrentIndex(0);
    // With the costing choice back at index 0 that check no longer stands in the way, and the
    // emptied item table is what stops the save.
    server.sql(QStringLiteral("DELETE FROM AAAAAFQ"));
    EXPECT_FALSE(f->SaveSettings());
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("数据库中无记录！")});
}

TEST_F(SysConfigDialogTest, ItemHundredTurnsNineAndTwentySixOff)
{
    // Both items are turned on first, since otherwise finding them off after the save would prove
    // nothing. The row toggled below is item 100, known in the grid by its caption.
    server.sql(QStringLiteral("UPDATE AAAAAFQ SET STATS = 1 WHERE \"Order\" IN (9, 26)"));
    std::unique_ptr<TfrmSystemConfig_KT> f(open());
    toggle(f.get(), f->tsOther, f->Other_Grid, QStringLiteral("基本信息选择显示简要列"));
    ASSERT_TRUE(f->SaveSettings());
    EXPECT_TRUE(itemOn(100));
    EXPECT_FALSE(itemOn(9));
    EXPECT_FALSE(itemOn(26));
}

TEST_F(SysConfigDialogTest, StoreRunModeHidesHeadOfficeAndLeavesItsIdsAlone)
{
    server.sql(QStringLiteral("INSERT INTO AAAAAFH (Name, Value) VALUES ('CenterID', 'C1'), ('ShopID', 'S1')"));
    // The mode has to be set before the dialog is opened, because SetUp has already chosen the
    // head-office one.
    RunMode = QLatin1Char('m');
    std::unique_ptr<TfrmSystemConfig_KT> f(open());
    // A child of a hidden window reports itself invisible, so without showing the dialog the two
    // checks below would pass in any run mode.
    f->show();
    EXPECT_FALSE(f->edtCenter->isVisible());
    EXPECT_FALSE(f->LabelOf(f->edtCenter)->isVisible());
    // The id is set directly, past the picker, to see what saving does with it. In the store mode
    // X is dropped and C1 and S1 stay; in the other mode the same X is stored.
    f->FCenterID = QStringLiteral("X");
    ASSERT_TRUE(f->SaveSettings());
    EXPECT_EQ(raw("CenterID"), QStringLiteral("C1"));
    EXPECT_EQ(raw("ShopID"), QStringLiteral("S1"));
    RunMode = QLatin1Char('a');
    std::unique_ptr<TfrmSystemConfig_KT> g(open());
    g->FCenterID = QStringLiteral("X");
    ASSERT_TRUE(g->SaveSettings());
    EXPECT_EQ(raw("ShopID"), QStringLiteral("X"));
}

TEST_F(SysConfigDialogTest, OfflineDisablesOkButNotThePaymentTests)
{
    // Set before opening, so that the dialog already finds the client offline when it arranges its
    // buttons. TearDown removes it.
    OnlineModeProc = [] { return false; };
    std::unique_ptr<TfrmSystemConfig_KT> f(open());
    EXPECT_FALSE(f->OK_Button->isEnabled());
    EXPECT_TRUE(f->Button1->isEnabled());
    EXPECT_TRUE(f->Button2->isEnabled());
    // Without the payment dialog the button says so; the settings are stored at once.
    f->edtWeiXinMchID->setText(QStringLiteral("Mch01"));
    // The payment test stores the settings first, whether or not a payment dialog is there. The
    // merchant id is therefore in the table although OK is disabled and was not pressed.
    f->Button1Click();
    EXPECT_EQ(askedTexts(), QStringList{NotAvailableMessage(QStringLiteral("微信支付"))});
    EXPECT_EQ(raw("PAY_WeiXinMchID"), QStringLiteral("Mch01"));

    // With the payment dialogs: a test order of 0.01 numbered by the time.
    seam::setNow([] { return QDateTime(QDate(2026, 5, 4), QTime(9, 8, 7)); });
    QStringList orders;
    // These two hooks note their arguments instead of paying. They refer to the local list and
    // TearDown does not clear them, so they are reset in this test as soon as both buttons have
    // been tried.
    ShowWeiXinPay = [&](const QString& order, double& amount, double total) {
        orders << order + QStringLiteral(" %1 %2").arg(amount).arg(total);
        return true;
    };
    ShowAliPay = [&](const QString& order, double& amount) {
        orders << order + QStringLiteral(" %1").arg(amount);
        return true;
    };
    f->edtAliBaAppID->setText(QStringLiteral("2088Ab"));
    f->Button1Click();
    f->Button2Click();
    ShowWeiXinPay = nullptr;
    ShowAliPay = nullptr;
    seam::setNow({});
    EXPECT_EQ(orders, (QStringList{QStringLiteral("WX20260504090807 0.01 0.01"), QStringLiteral("ALi20260504090807 0.01")}));
    EXPECT_EQ(raw("PAY_AliBaAppID"), QStringLiteral("2088Ab"));
    // The test enters no key file, so the stored name is the one the dialog itself supplies.
    EXPECT_EQ(raw("PAY_AliBaKeyFile"), QStringLiteral("rsa_private_key.pem"));
}

TEST_F(SysConfigDialogTest, EmptyAlipayAccountTakesTheBankDefault)
{
    std::unique_ptr<TfrmSystemConfig_KT> f(open());
    // No account is stored in the settings, so the dialog falls back to the bank accounts with
    // these ids. Saving then makes the fallback a stored setting.
    EXPECT_EQ(f->FAliBaAccountID, QStringLiteral("000010000400501"));
    EXPECT_EQ(f->edtAliBaAccount->text(), QStringLiteral("支付宝账户"));
    EXPECT_EQ(f->edtWeiXinAccount->text(), QStringLiteral("微信账户"));
    ASSERT_TRUE(f->SaveSettings());
    EXPECT_EQ(raw("PAY_AliBaAccountID"), QStringLiteral("000010000400501"));
}

TEST_F(SysConfigDialogTest, BackupChoicesAndTime)
{
    // The first argument selects the list: 0 for making backups, 1 for deleting old ones. Known
    // phrases become day counts, with -1 for no automatic backup; other text is read as a number,
    // and abc gives 0.
    EXPECT_EQ(BackupChoiceToDays(0, QStringLiteral("一周自动备份一次")), QStringLiteral("7"));
    EXPECT_EQ(BackupChoiceToDays(0, QStringLiteral("不使用系统自动备份")), QStringLiteral("-1"));
    EXPECT_EQ(BackupChoiceToDays(0, QStringLiteral("3")), QStringLiteral("3"));
    EXPECT_EQ(BackupChoiceToDays(0, QStringLiteral("abc")), QStringLiteral("0"));
    EXPECT_EQ(BackupChoiceToDays(1, QStringLiteral("自动删除一月前的备份")), QStringLiteral("30"));
    std::unique_ptr<TfrmSystemConfig_KT> f(open());
    // setText alone does not run the check, so the exit handler is called directly. It returns
    // false and gives one message for a bad time, and returns true silently for 17:00.
    f->edtBackupTime->setText(QStringLiteral("25:99"));
    EXPECT_FALSE(f->edtBackupTimeExit());
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("你所输入的时间格式不正确，请重新输入，正确的格式如[17:00]！")});
    f->edtBackupTime->setText(QStringLiteral("17:00"));
    EXPECT_TRUE(f->edtBackupTimeExit());
    EXPECT_TRUE(seam::takeAsked().isEmpty());
}

TEST_F(SysConfigDialogTest, CarRepairPage)
{
    // The rows cover a number that cannot be read, a repair item that exists (12), one that does
    // not (99), a known car owner, and an opened account set, which locks the allotment mode.
    server.sql(QStringLiteral("INSERT INTO AAAAAFH (Name, Value) VALUES ('PlanMaintain_RemindDay', 'abc'), ('REPAIR_DEFAULT_ID', '12'), "
                              "('REPAIR_WASH_ID', '99'), ('RZ_Default_CarMaster_ID', '0000100009'), ('Repair_Sum_Allot_Mode', '1');"
                              "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER'"));
    std::unique_ptr<TfrmSystemConfig_KT> f(open());
    EXPECT_EQ(f->PageControl->tabText(f->PageControl->indexOf(f->tsRepair)), QStringLiteral("汽修"));
    EXPECT_EQ(f->PageControl->indexOf(f->tsRepair), f->PageControl->indexOf(f->tsSystem) + 1);
    EXPECT_EQ(f->edtPlanMaintain->text(), QStringLiteral("0"));
    EXPECT_EQ(f->edtRepairDefault->text(), QStringLiteral("普通洗车"));
    EXPECT_EQ(f->edtRepairWash->text(), QString());   // not found: empty, id kept
    EXPECT_EQ(f->FRepairWashID, QStringLiteral("99"));
    EXPECT_EQ(f->edtDefaultCarMaster->text(), QStringLiteral("默认车主甲"));
    EXPECT_FALSE(f->cbxRepairAllotMode->isEnabled());
    EXPECT_FALSE(f->edtServeRate->isEnabled());
    EXPECT_FALSE(f->MenKtypeEdit->isEnabled());

    // Without the car-repair picker the button says so and changes nothing.
    f->RZ_AllButtonClick(f->edtPlanYearMaintain);
    EXPECT_EQ(askedTexts(), QStringList{NotAvailableMessage(QStringLiteral("汽修项目选择"))});
    EXPECT_EQ(f->FPlanYearMaintainID, QString());
    // Plays the repair picker and checks how it is called: kind J, option 1. It returns a numeric
    // id, which the form keeps as text, so 13 comes back as the string 13.
    SelectBasic_RZ = [](QChar kind, TBasicFilter*, int options, TBaseArray_RZ& out, const QString&) {
        EXPECT_EQ(kind, QLatin1Char('J'));
        EXPECT_EQ(options, 1);
        TBaseRecord_RZ r;
        r.IndexID = 13;
        r.LongName = QStringLiteral("常规保养");
        out = {r};
        return true;
    };
    f->RZ_AllButtonClick(f->edtPlanYearMaintain);
    EXPECT_EQ(f->edtPlanYearMaintain->text(), QStringLiteral("常规保养"));
    EXPECT_EQ(f->FPlanYearMaintainID, QStringLiteral("13"));
    // The car owner comes from the general picker, not the repair one, and is known by a
    // hierarchical text id instead of a number.
    SelectBasicProc = [](const TPickRequest& r, QList<TPickedRecord>& out) {
        EXPECT_EQ(r.Kind, QLatin1Char('B'));
        EXPECT_EQ(r.RootID, QStringLiteral("00000"));
        out = {{QStringLiteral("0000100010"), QStringLiteral("车主乙")}};
        return true;
    };
    f->RZ_AllButtonClick(f->edtDefaultCarMaster);
    EXPECT_EQ(f->FDefaultCarMasterID, QStringLiteral("0000100010"));

    // Typing over a picker edit and leaving it puts the chosen name back; emptying it clears the id.
    auto enterLeave = [](QWidget* w, const QString& typed) {
        QFocusEvent in(QEvent::FocusIn);
        QCoreApplication::sendEvent(w, &in);
        qobject_cast<QLineEdit*>(w)->setText(typed);
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(w, &out);
    };
    enterLeave(f->edtRepairDefault, QStringLiteral("乱打"));
    EXPECT_EQ(f->edtRepairDefault->text(), QStringLiteral("普通洗车"));
    EXPECT_EQ(f->FRepairDefaultID, QStringLiteral("12"));
    // An emptied edit is taken as a wish to have no item, so the id goes too. Text that was merely
    // typed over is undone, as the step before shows.
    enterLeave(f->edtRepairDefault, QString());
    EXPECT_EQ(f->FRepairDefaultID, QString());

    ASSERT_TRUE(f->SaveSettings());
    EXPECT_EQ(raw("PlanMaintain_RemindDay"), QStringLiteral("0"));
    EXPECT_EQ(raw("REPAIR_DEFAULT_ID"), QString());
    // The unknown id 99 survives the save although its edit was empty, because the form saves the
    // id it keeps and not the shown name.
    EXPECT_EQ(raw("REPAIR_WASH_ID"), QStringLiteral("99"));
    EXPECT_EQ(raw("PlanYear_Maintain_ID"), QStringLiteral("13"));
    EXPECT_EQ(raw("Repair_Sum_Allot_Mode"), QStringLiteral("1"));   // disabled, written back unchanged
    EXPECT_EQ(raw("RZ_Default_CarMaster_ID"), QStringLiteral("0000100010"));
    EXPECT_EQ(raw("ServeRate"), QStringLiteral("20"));
}

TEST_F(SysConfigDialogTest, RepairItemLookupTextAndPaymentLibrarySettings)
{
    std::unique_ptr<TfrmSystemConfig_KT> f(open());
    // A statement is built only for an id that is a number, spaces around it being ignored.
    // Anything else gives an empty text, so 12 or 1=1 does not get into the SQL.
    const std::pair<const char*, const char*> lookups[] = {
        {"12", "Select LongName from AAAACAI where IndexID =12"}, {" 12", "Select LongName from AAAACAI where IndexID =12"},
        {"", ""}, {"12 or 1=1", ""}, {"abc", ""}};
    for (const auto& [id, sql] : lookups)
        EXPECT_EQ(RepairItemNameSQL(QString::fromLatin1(id)), QString::fromLatin1(sql)) << id;
    ASSERT_TRUE(f->OpenSQL(RepairItemNameSQL(QStringLiteral("12")), f->SQLDataSet, true));
    EXPECT_EQ(f->SQLDataSet->FieldByName(QStringLiteral("LongName"))->AsString(), QStringLiteral("普通洗车"));
    EXPECT_FALSE(f->OpenSQL(QStringLiteral("Select LongName from NoSuchTable"), f->SQLDataSet, true));   // no message
    EXPECT_TRUE(seam::takeAsked().isEmpty());

    QString program;
    QStringList args;
    // Records the command instead of starting it. The hook refers to local variables and is
    // cleared below, which also sets up the check of the message given without it.
    PaySetupProc = [&](const QString& p, const QStringList& a) {
        program = p;
        args = a;
        return true;
    };
    f->bbZvqPaySetupClick();
    // Only the ends of the paths are compared, because the folder depends on where the program and
    // the payment library lie.
    EXPECT_TRUE(program.endsWith(QLatin1String("tillbridge-run")));
    ASSERT_EQ(args.size(), 2);
    EXPECT_TRUE(args[0].endsWith(QLatin1String("libTillbridge.so")));
    EXPECT_EQ(args[1], QStringLiteral("ShowCfg"));
    PaySetupProc = nullptr;
    f->bbZvqPaySetupClick();
    EXPECT_EQ(askedTexts(), QStringList{NotAvailableMessage(QStringLiteral("联盟支付参数配置"))});
}

TEST_F(SysConfigDialogTest, RendersEveryPage)
{
    std::unique_ptr<TfrmSystemConfig_KT> f(open());
    f->show();
    // Every column of the item grids and of the hidden index carries its caption.
    const std::pair<TStringExGrid*, QStringList> captions[] = {
        {f->Input_Grid, {QStringLiteral("行号"), QStringLiteral("配置类名"), QStringLiteral("允许")}},
        {f->Other_Grid, {QStringLiteral("行号"), QStringLiteral("配置类名"), QStringLiteral("允许")}},
        {f->SetupIDGrid, {QStringLiteral("对应ORDER号"), QStringLiteral("对应的页号"), QStringLiteral("对应的行号"), QStringLiteral("对应状态")}}};
    for (const auto& [grid, expected] : captions)
        for (int id = 0; id < expected.size(); ++id)
            EXPECT_EQ(grid->GridCols()->Items(grid->IndexOfColID(id))->Caption(), expected[id]) << grid->Name.toStdString() << id;
    const QString dir = QDir::temp().filePath(QStringLiteral("merx-sysconfig-render"));
    QDir().mkpath(dir);
    for (int i = 0; i < f->PageControl->count(); ++i) {
        // Hidden pages have no tab a user could reach, so they are not drawn.
        if (!f->PageControl->isTabVisible(i))
            continue;
        f->PageControl->setCurrentIndex(i);
        // Lets the newly selected page lay itself out before it is captured. The pictures stay in
        // the temp folder, and a later run overwrites those with the same name.
        QApplication::processEvents();
        EXPECT_TRUE(f->grab().save(QDir(dir).filePath(QStringLiteral("page%1.png").arg(i))));
    }
}

} // namespace

namespace {

TEST_F(SysConfigDialogTest, HeadOfficeMustHaveAStore)
{
    // The two units differ in StockID: the first has a stock, the second a blank one and so cannot
    // become head office.
    server.sql(QStringLiteral("INSERT INTO AAAAABY (SelfID, ParentID, CodeName, LongName, StockID) VALUES "
                              "('0000100011', '00001', 'ZB', '总部甲', '00001'), ('0000100012', '00001', 'WK', '无库单位', '')"));
    std::unique_ptr<TfrmSystemConfig_KT> f(open());
    QString pick = QStringLiteral("0000100012");
    // Reads pick by reference, so the same hook returns the refused unit first and the accepted
    // one after the variable changes.
    SelectBasicProc = [&](const TPickRequest& r, QList<TPickedRecord>& out) {
        EXPECT_EQ(r.Kind, QLatin1Char('B'));
        out = {{pick, pick == QLatin1String("0000100012") ? QStringLiteral("无库单位") : QStringLiteral("总部甲")}};
        return true;
    };
    f->edtCenterButtonClick();
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("往来单位[无库单位]没有选择对应仓库，不能设置为总部仓库！")});
    // The refusal comes before the choice is taken over, so the form still holds no head office.
    EXPECT_EQ(f->FCenterID, QString());
    pick = QStringLiteral("0000100011");
    f->edtCenterButtonClick();
    EXPECT_EQ(f->FCenterID, QStringLiteral("0000100011"));
    EXPECT_EQ(f->edtCenter->text(), QStringLiteral("总部甲"));
    ASSERT_TRUE(f->SaveSettings());
    EXPECT_EQ(raw("CenterID"), QStringLiteral("0000100011"));
    // One choice feeds two settings: the head-office id is stored as the shop id as well.
    EXPECT_EQ(raw("ShopID"), QStringLiteral("0000100011"));
    // Without a picker the button says so and keeps the choice.
    SelectBasicProc = nullptr;
    f->edtCenterButtonClick();
    EXPECT_EQ(askedTexts(), QStringList{NotAvailableMessage(QStringLiteral("基本信息选择"))});
    EXPECT_EQ(f->FCenterID, QStringLiteral("0000100011"));
}

} // namespace

namespace {

// As the main window shows it: an MDI child that closing removes, window and all.
TEST_F(SysConfigDialogTest, ClosingRemovesItsMdiWindow)
{
    // Uses ShowSystemConfig directly instead of open(), because deletion on close is the behaviour
    // under test here. The QPointer becomes null when the form is destroyed, so it can be asked
    // afterwards.
    QMdiArea area;
    area.show();
    QPointer<TfrmSystemConfig> form = ShowSystemConfig([&](QWidget* f) {
        QMdiSubWindow* w = area.addSubWindow(f);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
    });
    ASSERT_EQ(area.subWindowList().size(), 1);
    // Resized behind another window, it comes to the front.
    QMdiSubWindow* other = area.addSubWindow(new QWidget);
    other->show();
    other->raise();
    ASSERT_EQ(area.subWindowList(QMdiArea::StackingOrder).last(), other);
    // In stacking order the last window of the list is the topmost, so this resize has to move the
    // form from behind the other window to the end of the list.
    form->FormWindow()->resize(form->FormWindow()->size() + QSize(20, 10));
    EXPECT_EQ(area.subWindowList(QMdiArea::StackingOrder).last(), form->FormWindow());
    other->close();
    // Deleted at once, so the list checked at the end can hold nothing but the dialog's own
    // window.
    delete other;
    form->Close_ButtonClick();
    // Delete-on-close only posts a deferred deletion, and no event loop runs here to carry it out,
    // so those events are delivered by hand before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(area.subWindowList().isEmpty());
    EXPECT_TRUE(form.isNull());
}

} // namespace

namespace {

TEST_F(SysConfigDialogTest, UpDownsEnterAndEscape)
{
    std::unique_ptr<TfrmSystemConfig_KT> f(open());
    f->show();
    EXPECT_EQ(f->edtDecimal[0]->text(), QStringLiteral("4"));
    EXPECT_EQ(f->UpDown[0]->value(), 4);
    // The spin box and its edit are tied together: stepping from 4 to 5 changes the text without
    // the edit being touched.
    f->UpDown[0]->stepUp();
    EXPECT_EQ(f->edtDecimal[0]->text(), QStringLiteral("5"));
    EXPECT_EQ(f->CostMode_Box->currentIndex(), 0);   // no costing setting: each ware its own

    // Enter in an edit outside the item grids moves on to the next control.
    QApplication::setActiveWindow(f.get());
    f->PageControl->setCurrentWidget(f->tsSystem);
    f->edtBillRowCount->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), f->edtBillRowCount);
    QKeyEvent enterKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(f->edtBillRowCount, &enterKey);
    EXPECT_NE(QApplication::focusWidget(), f->edtBillRowCount);
    // Enter has moved the focus and nothing more; it must not act as OK and close the dialog.
    EXPECT_TRUE(f->isVisible());
    // A typed day count is no new choice of the list.
    for (QComboBox* c : {f->cbxAutoBackup, f->cbxAutoDelBackup, f->cbxPictureQuality}) {
        const int items = c->count();
        c->setFocus();
        c->setEditText(QStringLiteral("3"));
        QCoreApplication::sendEvent(c->lineEdit(), &enterKey);
        EXPECT_EQ(c->count(), items) << c->objectName().toStdString();
        EXPECT_EQ(c->currentText(), QStringLiteral("3"));
        EXPECT_NE(QApplication::focusWidget(), c->lineEdit()) << c->objectName().toStdString();
    }

    // Enter in a car-repair picker edit opens the picker.
    SelectBasic_RZ = [](QChar, TBasicFilter*, int, TBaseArray_RZ& out, const QString&) {
        TBaseRecord_RZ r;
        r.IndexID = 12;
        r.LongName = QStringLiteral("普通洗车");
        out = {r};
        return true;
    };
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(f->edtRepairWash, &enter);
    EXPECT_EQ(f->FRepairWashID, QStringLiteral("12"));
    EXPECT_EQ(f->edtRepairWash->text(), QStringLiteral("普通洗车"));

    // Enter in an item grid toggles the row; Escape there closes the dialog.
    f->PageControl->setCurrentWidget(f->tsInput);
    f->Input_Grid->SetRow(1);
    // The starting state of row 1 is not assumed; the test only requires that Enter changes it.
    const QString before = f->Input_Grid->GetCellByColID(2, 1);
    QCoreApplication::sendEvent(f->Input_Grid, &enter);
    EXPECT_NE(f->Input_Grid->GetCellByColID(2, 1), before);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(f->Input_Grid, &escape);
    EXPECT_TRUE(f->isHidden());
}

} // namespace

namespace {

// The plate-prefix combo lists what the car-repair look-up "RegisterInfo" gives.
TEST_F(SysConfigDialogTest, PlatePrefixListComesFromTheRepairLookup)
{
    std::unique_ptr<TfrmSystemConfig_KT> f(open());
    // With no look-up hook the list has no data set, and loading it must simply do nothing.
    f->cbxDefaultRegister->LoadDropData();   // no look-up yet: an empty list, nothing else
    EXPECT_EQ(f->cbxDefaultRegister->DataSet(), nullptr);

    TClientDataSet list;
    list.AddFieldDef(QStringLiteral("车牌前缀名称"), wire::FieldType::String, 20);
    list.AddFieldDef(QStringLiteral("车牌前缀代码"), wire::FieldType::String, 10);
    list.CreateDataSet();
    list.AppendRecord({QStringLiteral("广东深圳"), QStringLiteral("粤B")});
    list.AppendRecord({QStringLiteral("北京"), QStringLiteral("京A")});
    QString asked;
    QChar mode;
    // Returns the local list and notes the name and mode asked for. It refers to local variables,
    // so it is cleared right after the load.
    OpenRepairLookup = [&](const QString& name, QChar m) {
        asked = name;
        mode = m;
        return &list;
    };
    f->cbxDefaultRegister->LoadDropData();
    OpenRepairLookup = nullptr;
    EXPECT_EQ(asked, QStringLiteral("RegisterInfo"));
    EXPECT_EQ(mode, QLatin1Char('C'));
    // Row 0 holds the headings, so row 2 is the second record. The value taken into the edit is
    // the code column, which gives 京A and not the name of the place.
    EXPECT_EQ(f->cbxDefaultRegister->DropGrid()->GetCells(0, 2), QStringLiteral("北京"));
    EXPECT_EQ(f->cbxDefaultRegister->ColValue(), QStringLiteral("车牌前缀代码"));
    EXPECT_EQ(f->cbxDefaultRegister->DropWidth(), 300);
    EXPECT_EQ(f->cbxDefaultRegister->DropHeight(), 173);
}

} // namespace

namespace {

// A window taking the focus (the picker, a message box) is no exit from a picker edit.
TEST_F(SysConfigDialogTest, WindowSwitchIsNoExit)
{
    server.sql(QStringLiteral("INSERT INTO AAAAAFH (Name, Value) VALUES ('REPAIR_DEFAULT_ID', '12')"));
    std::unique_ptr<TfrmSystemConfig_KT> f(open());
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(f->edtRepairDefault, &in);
    // The edit is emptied first because an ordinary exit would now clear the id. That the id is
    // still 12 shows the window switch was not taken as one.
    f->edtRepairDefault->clear();
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(f->edtRepairDefault, &away);
    EXPECT_EQ(f->FRepairDefaultID, QStringLiteral("12"));
    f->edtBackupTime->setText(QStringLiteral("99:99"));
    QCoreApplication::sendEvent(f->edtBackupTime, &away);
    EXPECT_TRUE(seam::takeAsked().isEmpty());
    // The same wrong time left with Tab is a real exit, so now the check runs and gives its one
    // message.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(f->edtBackupTime, &out);
    EXPECT_EQ(seam::takeAsked().size(), 1);
}

} // namespace

namespace {

// The library runner and the payment library: in the program folder, else where the build puts
// them (its "paylib" folder beside "bin").
TEST_F(SysConfigDialogTest, ConnectionCutDuringTheLoadOpensNothingAndChangesNothing)
{
    // Joins all settings and item states into one text to compare before and after. The inner
    // ORDER BY keeps the order steady. ifnull is needed because joining NULL gives NULL, which
    // group_concat skips, so such a row would drop out of the comparison.
    auto stored = [&]() {
        return server.scalar(QStringLiteral("SELECT group_concat(Name || '=' || ifnull(Value, ''), '|') FROM (SELECT * FROM AAAAAFH ORDER BY Name)")).toString()
            + server.scalar(QStringLiteral("SELECT group_concat(\"Order\" || '=' || STATS, '|') FROM (SELECT * FROM AAAAAFQ ORDER BY \"Order\")")).toString();
    };
    // Cut where the settings are read, and where the items are read after the settings.
    for (const QByteArray& where : {QByteArray("AAAAAFH"), QByteArray("AAAAAFQ Order By")}) {
        SCOPED_TRACE(where.constData());
        // The client logs in through the proxy so that its traffic can be cut at a chosen text.
        // Each round has its own proxy, because a cut is spent once it has happened.
        testkit::TcpProxy proxy(server.port());
        ASSERT_TRUE(testkit::logInThrough(*DataModule1, proxy.port()));
        // Taken after the login, so anything the login itself writes is not mistaken for a change
        // made by the dialog.
        const QString before = stored();
        seam::takeAsked();
        // The cut is armed only after the login, which would otherwise be open to it, and the
        // answer is queued for the message the failed load will bring up.
        proxy.cutWhenSent(where);
        seam::queueAnswer(QStringLiteral("myok"));
        QPointer<TfrmSystemConfig> form = ShowSystemConfig();
        // Makes sure the connection really was cut. Without this, a dialog that failed to open for
        // another reason would pass.
        EXPECT_TRUE(proxy.hasCut());
        EXPECT_TRUE(form.isNull());
        EXPECT_TRUE(askedTexts().contains(QStringLiteral("数据库查询数据失败，请再试一次！")));
        EXPECT_EQ(stored(), before);
        // The next call reconnects through the proxy and carries on as the same operator.
        QString value;
        EXPECT_TRUE(DataModule1->TryCall(disp::GetConfigValue, QStringLiteral("INIOVER"), Var(value)));
        // Closed while the proxy still exists, because the proxy is destroyed at the end of each
        // round.
        DataModule1->ComConnect->Close();
    }
    // Puts the connection globals back to the real server, because the proxy whose port was used
    // is gone, and forgets the session gained through it.
    ServerPort = server.port();
    SessionResumeToken.clear();
}

// A plain test without the fixture: the command is worked out from folders alone, so neither
// server nor dialog is needed.
TEST(PaySetupCommandTest, ProgramFolderThenTheBuildsPaylibFolder)
{
    testkit::TempHome home;
    QDir(home.path()).mkpath(QStringLiteral("bin"));
    QDir(home.path()).mkpath(QStringLiteral("paylib"));
    auto touch = [&](const QString& rel) {
        QFile f(QDir(home.path()).filePath(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    touch(QStringLiteral("paylib/tillbridge-run"));
    touch(QStringLiteral("paylib/libTillbridge.so"));
    const QString bin = QDir(home.path()).filePath(QStringLiteral("bin"));
    QString program;
    QStringList args;
    // The program folder is still empty, so both paths have to come from the paylib folder beside
    // it.
    PaySetupCommand(bin, program, args);
    EXPECT_EQ(program, QDir(home.path()).filePath(QStringLiteral("paylib/tillbridge-run")));
    EXPECT_EQ(args, (QStringList{QDir(home.path()).filePath(QStringLiteral("paylib/libTillbridge.so")), QStringLiteral("ShowCfg")}));
    touch(QStringLiteral("bin/tillbridge-run"));
    touch(QStringLiteral("bin/libTillbridge.so"));
    // Now both folders hold the two files, and the program folder wins.
    PaySetupCommand(bin, program, args);
    EXPECT_EQ(program, QDir(bin).filePath(QStringLiteral("tillbridge-run")));
    EXPECT_EQ(args.value(0), QDir(bin).filePath(QStringLiteral("libTillbridge.so")));
}

} // namespace

namespace {

// A double click on an item row flips it, as the mouse does it.
TEST_F(SysConfigDialogTest, DoubleClickFlipsAnItem)
{
    std::unique_ptr<TfrmSystemConfig_KT> f(open());
    f->show();
    f->PageControl->setCurrentWidget(f->tsInput);
    QApplication::processEvents();
    const int row = 2;
    const QString caption = f->Input_Grid->GetCellByColID(1, row);
    // The item is found by the caption the grid shows, so the test does not depend on which item
    // stands in row 2.
    const QString order = QStringLiteral("SELECT STATS FROM AAAAAFQ WHERE ShortName = '%1'").arg(caption);
    const int before = server.scalar(order).toInt();
    const QPointF at = f->Input_Grid->CellRect(1, row).center();
    // Qt delivers a double click as press, release, double click, release. The first press selects
    // the row, as the check below expects, and the double click flips it. A release is sent with
    // no button held, as the real event has it.
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, at, f->Input_Grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                      t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(f->Input_Grid->viewport(), &e);
    }
    EXPECT_EQ(f->Input_Grid->Row(), row);
    // The expectation depends on the state read before the click, so the test holds whether the
    // item began on or off: 1 becomes an empty cell and 0 after saving, and 0 becomes True and 1.
    EXPECT_EQ(f->Input_Grid->GetCellByColID(2, row), before == 1 ? QString() : QStringLiteral("True"));
    ASSERT_TRUE(f->SaveSettings());
    EXPECT_EQ(server.scalar(order).toInt(), before == 1 ? 0 : 1);
}

} // namespace
