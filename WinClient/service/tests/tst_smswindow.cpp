// The SMS send window: member-card texts for events 1-7 as a case table (stored suffix with and
// without "##", the default suffix, gifts); "##" removed before sending; the phone column and the
// answer's row colours of a list send; stored texts keeping their line breaks. On a real server
// and a loopback gateway: item 159 off gives nothing; a card event opens the window with its
// text and sends it; a failed send says so and closes the window, single or list; an empty
// number is refused; a list send colours the rows the modem refused; an internal message reaches
// its recipient. List mode opens with message mode 0's stored text whatever mode is
// remembered, and 手机短信 shows the client and phone fields again; a card event outside 1-7
// opens on the window key "会员卡短信". A bill form's 短信 lists the bill's header fields and adds the chosen one to the
// text.
#include "ClientLogin.h"
#include "LoopHttp.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uDataModule.h"
#include "uEditSMSSendSmall.h"
#include "uEditSMSSendSmallRules.h"
#include "uLocalSettings.h"
#include "uSeams.h"
#include "uSelectDialogs.h"
#include "uSmsSend.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include "uBill_SellBuy.h"
#include "uServiceInstall.h"
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// The time is passed in rather than read from the clock, so whole texts can be compared.
const QString kTime = QStringLiteral("2024-03-01 08:00:00");

} // namespace

TEST(SmsWindowRules, MemberCardTexts)
{
    // In order: card number, phone, holder, balance, points of this bill and points left. The
    // values differ from each other, so a mixed-up field shows in the text.
    const TMemberCardRow card{QStringLiteral("VIP001"), QStringLiteral("13800000000"), QStringLiteral("张三"), QStringLiteral("88.5"),
                              QStringLiteral("12"), QStringLiteral("300")};
    // Events 1, 2, 3, 6 and 7 share this opening, which stops at the bracket where the event name
    // goes in.
    const QString head = QStringLiteral("尊敬的[张三]：您的卡号为[VIP001]的会员卡于[2024-03-01 08:00:00]发生[");
    struct Case
    {
        int cardMode, event;
        bool gift;
        QString suffix, expect;
    };
    // Mode 2 speaks of money and mode 1 of points, so event 1 names 10.00 in one and 5.00 in the
    // other. A suffix is used from its first "##" on: "电话##甲店" loses 电话, while "谢谢" has no mark
    // and is added whole. The gift appears for event 2 but not for 4, and event 9 leaves just the
    // suffix.
    const Case cases[] = {
        {2, 1, false, QStringLiteral("##公司名称"),
         head + QStringLiteral("储值消费]，发生额为[10.00],余额为[88.5]，谢谢您的光临。##公司名称")},
        {1, 1, false, QStringLiteral("谢谢"),
         head + QStringLiteral("积分消费]，发生额为[5.00],本单积分[12],剩余积分为[300]，谢谢您的光临。谢谢")},
        {2, 2, true, QStringLiteral("电话##甲店"),
         head + QStringLiteral("充值]，发生额为[10.00],赠送金额为[2.00],余额为[88.5]，谢谢您的光临。##甲店")},
        {2, 3, false, QString(), head + QStringLiteral("取款]，发生额为[10.00],余额为[88.5]，谢谢您的光临。")},
        {2, 4, true, QStringLiteral("##x"),
         QStringLiteral("尊敬的[张三]会员，欢迎您成为我公司尊贵的VIP客户，您的卡号是[VIP001]，本次充值金额为[10.00],卡上余额为[88.5],祝您用卡愉快！##x")},
        {2, 5, false, QStringLiteral("##x"), QStringLiteral("尊敬的[张三]会员，您的卡号为[VIP001]的VIP卡已经回收，谢谢！##x")},
        {1, 6, false, QString(), head + QStringLiteral("积分增加]，发生额为[10.00],剩余积分为[300]，谢谢您的光临。")},
        {1, 7, false, QString(), head + QStringLiteral("积分减少]，发生额为[10.00],剩余积分为[300]，谢谢您的光临。")},
        {1, 9, false, QStringLiteral("##x"), QStringLiteral("##x")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComposeMemberCardText(c.cardMode, c.event, card, kTime, QStringLiteral("5.00"), QStringLiteral("10.00"),
                                        QStringLiteral("2.00"), c.gift, c.suffix),
                  c.expect)
            << c.event;
    EXPECT_EQ(MemberCardEventName(1, 9), QString());
    EXPECT_EQ(StripSmsMarks(QStringLiteral("a##b####c")), QStringLiteral("abc"));
}

TEST(SmsWindowRules, ListsColoursAndStoredTexts)
{
    // A column headed plainly 电话 is not taken as the phone column; when nothing better exists the
    // result is -1.
    EXPECT_EQ(PhoneColumnOf({QStringLiteral("电话"), QStringLiteral("名称"), QStringLiteral("移动电话"), QStringLiteral("单位电话")}), 3);
    EXPECT_EQ(PhoneColumnOf({QStringLiteral("电话"), QStringLiteral("名称")}), -1);
    // Each number carries its grid row. Row 2 is left out here, so a position in the list and a
    // row in the grid are not the same thing.
    const QList<TListNumber> numbers{{1, QStringLiteral("138")}, {3, QStringLiteral("139")}, {4, QStringLiteral("137")}};
    // Every number ends with CR LF, the last one included.
    EXPECT_EQ(NumberListText(numbers), QStringLiteral("138\r\n139\r\n137\r\n"));
    const auto colours = AnswerRowColours(numbers, QStringLiteral("1\r\nx"));
    ASSERT_EQ(colours.size(), 2); // the row without an answer line keeps its colour
    EXPECT_EQ(colours[0], qMakePair(1, QColor(Qt::white)));
    EXPECT_EQ(colours[1], qMakePair(3, QColor(0xFC, 0xA0, 0xAA)));
    // An empty answer colours nothing, which suits a gateway send, where SendSmsToList leaves the
    // answer empty.
    EXPECT_TRUE(AnswerRowColours(numbers, QString()).isEmpty());
    // The samples hold real line breaks and also a typed backslash with n. To tell them apart
    // after decoding, the encoding must escape the backslash itself.
    for (const QString& t : {QStringLiteral("一\r\n二\n三\\n"), QStringLiteral("\\\\"), QString()})
        EXPECT_EQ(DecodeStoredSmsText(EncodeStoredSmsText(t)), t);
    // An INI value is a single line, so a raw line break would cut the stored text short.
    EXPECT_FALSE(EncodeStoredSmsText(QStringLiteral("a\r\nb")).contains(QLatin1Char('\n')));
}

namespace {

// The window tests need both ends: the server for cards, clients and internal messages, and the
// gateway for the SMS itself. Hook, configuration item and message record are shared by the
// process, so TearDown resets them.
struct SmsWindow : ::testing::Test
{
    testkit::TempHome home;
    testkit::TestServer server;
    testkit::LoopServer gateway;

    void SetUp() override
    {
        SetExeDir(home.path());
        ASSERT_TRUE(testkit::connectClient(server));
        seam::scriptModal(true);
        // Card 7 is the one the tests pass to ComposeMemberCardSms. Its phone and its balance of
        // 50 come back in the window's fields and text.
        server.sql(QStringLiteral("INSERT INTO AAAAACW (CardID, CardNo, HolderName, HolderTel, BalanceMoney, IntegralSumTo, IntegralFirst, "
                                  "IntegralIncSumTo, IntegralDecSumTo) VALUES (7, 'VIP7', '李四', '13700000000', 50, 3, 10, 5, -2)"));
        gateway.script(QStringLiteral("/sms"), {QStringLiteral("ok")});
        WriteClientIni(QStringLiteral("HTTP_SMS_URL"), gateway.base() + QStringLiteral("/sms"), QStringLiteral("ClientConfig"));
        LoadSmsSettings();
        // Without a signature a request body ends its content with the window's own text.
        SmsSettings().Signature.clear();
    }
    void TearDown() override
    {
        // The hook holds references to the local variables of the finished test, so a later window
        // must not be able to call it.
        SmsWindowShownProc = nullptr;
        SysConfigCache[159] = false;
        seam::scriptModal(false);
        seam::takeAsked();
        testkit::disconnectClient();
    }
};

} // namespace

TEST_F(SmsWindow, ACardEventOpensTheWindowAndSendsOnlyOnRequest)
{
    // With item 159 off the call returns before any window is made, which the hook proves by never
    // running.
    SysConfigCache[159] = false;
    bool shown = false;
    SmsWindowShownProc = [&](TfrmEditSMSSendSmall*) { shown = true; };
    EXPECT_FALSE(ComposeMemberCardSms(2, 7, 2, 0, 20, 0));
    EXPECT_FALSE(shown);

    SysConfigCache[159] = true;
    QString text;
    // The hook runs once the window is up and plays the user. ComposeMemberCardSms returns after
    // the window has closed, so the results can be checked below it.
    SmsWindowShownProc = [&](TfrmEditSMSSendSmall* f) {
        shown = true;
        text = f->mMessage->toPlainText();
        EXPECT_EQ(f->edtMovePhone->text(), QStringLiteral("13700000000"));
        EXPECT_FALSE(f->edtClient->isEnabled());
        // The key is built around the event name, here 充值 for event 2, so each kind of event has a
        // key of its own.
        EXPECT_EQ(f->WindowKey, QStringLiteral("会员卡充值短信"));
        // A failed send says so, and the window has done its work: it closes.
        gateway.script(QStringLiteral("/sms"), {QStringLiteral("@STATUS:500@x")});
        // The answer must be queued before the click, because the message box opens inside
        // bbSendClick.
        seam::queueAnswer(0);
        f->bbSendClick();
        EXPECT_EQ(f->result(), QDialog::Accepted);
    };
    ComposeMemberCardSms(2, 7, 2, 0, 20, 0);
    EXPECT_TRUE(shown);
    SmsWindowShownProc = [&](TfrmEditSMSSendSmall* f) {
        text = f->mMessage->toPlainText();   // composed again (its time is the time of now)
        gateway.script(QStringLiteral("/sms"), {QStringLiteral("ok")});
        seam::queueAnswer(0);
        f->bbSendClick();
        EXPECT_TRUE(f->Sent);
        EXPECT_EQ(f->result(), QDialog::Accepted);
    };
    // The result is True because a message went out, not merely because the window closed; the
    // failed send closed it as well.
    EXPECT_TRUE(ComposeMemberCardSms(2, 7, 2, 0, 20, 0));
    EXPECT_TRUE(text.startsWith(QStringLiteral("尊敬的[李四]：您的卡号为[VIP7]")));
    // No suffix is stored in this fresh home, so the default one with its marks is used. The
    // window still shows the marks; they go when the text is sent. The time in the middle is the
    // current one, so just the start and the end are compared.
    EXPECT_TRUE(text.endsWith(QStringLiteral("余额为[50]，谢谢您的光临。##公司名称"))) << text.toStdString();
    const QList<seam::ModalRequest> asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].icon, QStringLiteral("error"));
    EXPECT_EQ(asked[1].text, QStringLiteral("发送短信成功！"));
    const QList<testkit::Request> got = gateway.requests(QStringLiteral("/sms"));
    // The refused attempt also reached the gateway, so the successful body is the second one.
    ASSERT_EQ(got.size(), 2);
    // The marks are gone, the text after them stays.
    EXPECT_TRUE(got[1].body.contains("%B9%AB%CB%BE%C3%FB%B3%C6&mobile=13700000000"));
    EXPECT_FALSE(got[1].body.contains("%23%23"));

    // A card that cannot be read: the message and nothing else.
    shown = false;
    // Card 99 does not exist, and the box that says so needs its answer, although no window will
    // open.
    seam::queueAnswer(0);
    EXPECT_FALSE(ComposeMemberCardSms(2, 99, 2, 0, 20, 0));
    EXPECT_FALSE(shown);
}

TEST_F(SmsWindow, SingleModeRefusesAnEmptyNumberAndSendsInternalMessages)
{
    TStringExGrid grid;
    grid.InitColumns(3, {QStringLiteral("No"), QStringLiteral("Name"), QStringLiteral("Tel")},
                     {QStringLiteral("行号"), QStringLiteral("名称"), QStringLiteral("电话")});
    // The window title becomes the prefix of the INI keys, as the check on 客户列表_rgMsgMode below
    // shows.
    grid.setWindowTitle(QStringLiteral("客户列表"));
    SmsWindowShownProc = [&](TfrmEditSMSSendSmall* f) {
        EXPECT_EQ(f->cbxColumn[0]->count(), 2);
        // The phone field is still empty, so the send stops at an error box before anything is
        // posted, and the window stays open for the next steps.
        f->mMessage->setPlainText(QStringLiteral("hello"));
        seam::queueAnswer(0);
        f->bbSendClick();
        EXPECT_FALSE(f->Sent);
        EXPECT_TRUE(gateway.requests().isEmpty());
        // Stored texts keep their line breaks.
        f->mMessage->setPlainText(QStringLiteral("一\n二"));
        f->bbSaveClick();
        // The edit is cleared between saving and loading, so the text that returns can only come
        // from the store.
        f->mMessage->clear();
        f->LoadStoredText();
        EXPECT_EQ(f->mMessage->toPlainText(), QStringLiteral("一\n二"));
        // An internal message to the operator himself.
        f->SetMsgMode(1);
        EXPECT_FALSE(f->edtMovePhone->isVisibleTo(f));
        // An internal message is addressed by user ID instead of a phone number. Sending it to the
        // operator himself spares the test a second user.
        f->RecipientID = GetOperatorID();
        f->mMessage->setPlainText(QStringLiteral("##请回电"));
        seam::queueAnswer(0);
        f->bbSendClick();
        EXPECT_TRUE(f->Sent);
    };
    EXPECT_TRUE(ShowSmsSendForBill(nullptr, &grid, QString()));
    // The marks are stripped from internal messages too: "##请回电" is stored without them.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT TEXT_1 FROM AAAACGE")).toString(), QStringLiteral("请回电"));
    EXPECT_EQ(ReadClientIni(QStringLiteral("客户列表_rgMsgMode"), QString(), QStringLiteral("SMSConfig")), QStringLiteral("1"));
    const QList<seam::ModalRequest> asked = seam::takeAsked();
    // One box for the refused number and one for the success. Saving the text between them asks
    // nothing, or the count would be three.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].icon, QStringLiteral("error"));
    EXPECT_TRUE(asked[1].text.startsWith(QStringLiteral("发送成功")));
}

TEST_F(SmsWindow, AListSendGoesToTheMarkedRowsPhones)
{
    TStringExGrid grid;
    grid.InitColumns(3, {QStringLiteral("No"), QStringLiteral("Name"), QStringLiteral("Tel")},
                     {QStringLiteral("行号"), QStringLiteral("名称"), QStringLiteral("移动电话")});
    // Row 0 holds the headings, so four rows mean three data rows, and the middle one has no
    // phone.
    grid.SetRowCount(4);
    grid.SetCells(2, 1, QStringLiteral("13800000001"));
    grid.SetCells(2, 2, QString());
    grid.SetCells(2, 3, QStringLiteral("13800000003"));
    SmsWindowShownProc = [&](TfrmEditSMSSendSmall* f) {
        EXPECT_FALSE(f->edtMovePhone->isVisibleTo(f));
        EXPECT_TRUE(f->cbxSendCount->isVisibleTo(f));
        f->mMessage->setPlainText(QStringLiteral("sale"));
        seam::queueAnswer(0);
        // The first choice of cbxSendCount takes the marked rows, and none is marked, so there is
        // nothing to send.
        f->bbSendClick(); // no row marked
        EXPECT_FALSE(f->Sent);
        EXPECT_NE(f->result(), QDialog::Accepted);   // refused before sending: the window stays
        // The second choice takes rows without a mark, so the same click now finds two numbers.
        f->cbxSendCount->setCurrentIndex(1);
        seam::queueAnswer(0);
        f->bbSendClick();
        EXPECT_TRUE(f->Sent);
    };
    EXPECT_TRUE(ShowSmsSendForGrid(&grid));
    const QList<testkit::Request> got = gateway.requests(QStringLiteral("/sms"));
    ASSERT_EQ(got.size(), 1);
    // The row without a phone is left out before the list is built, so one comma separates the two
    // numbers. SendSmsToList itself would have kept an empty item.
    EXPECT_TRUE(got[0].body.contains("&mobile=13800000001%2C13800000003&"));
    const QList<seam::ModalRequest> asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].text, QStringLiteral("没选中正确的行，或者没有手机号可发送！"));
    // The gateway's answer is shown with the success.
    EXPECT_TRUE(asked[1].text.endsWith(QStringLiteral("\nok")));

    // A list send the gateway refuses says so and closes the window as well.
    gateway.script(QStringLiteral("/sms"), {QStringLiteral("@STATUS:500@x")});
    bool closed = false;
    SmsWindowShownProc = [&](TfrmEditSMSSendSmall* f) {
        f->mMessage->setPlainText(QStringLiteral("sale"));
        f->cbxSendCount->setCurrentIndex(1);
        seam::queueAnswer(0);
        f->bbSendClick();
        closed = f->result() == QDialog::Accepted;
    };
    // The hook was replaced, so this call opens a new window on the same grid; the first one has
    // already closed as sent.
    ShowSmsSendForGrid(&grid);
    EXPECT_TRUE(closed);
    const QList<seam::ModalRequest> failed = seam::takeAsked();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0].text.startsWith(QStringLiteral("发送短信失败，请检查短信设备是否准备成功！")));
    EXPECT_EQ(failed[0].icon, QStringLiteral("error"));
}

TEST_F(SmsWindow, ABillFormsHeaderFieldsGoIntoTheText)
{
    InstallService();
    // The phone is stored with the client and not in the bill, so the window has to find it
    // through the client.
    server.sql(QStringLiteral("INSERT INTO AAAAABY (SelfID, ParentID, LongName, MovePhone) VALUES ('C1', '00000', '客户C', '13600000000')"));
    TfrmBillSellBuy bill;
    bill.ShowBill(115, 0, QLatin1Char('E'), QLatin1Char('B'));
    // The ID is set next to the visible name because the phone is looked up by it; the text in the
    // edit is just what the header list shows.
    bill.ClientID = QStringLiteral("C1");
    bill.Client_Edit->setText(QStringLiteral("客户C"));
    bill.Memo_Edit->setText(QStringLiteral("周五送货"));
    bill.show();
    QStringList fields;
    QString text;
    // The fields are gathered while the window is open and compared afterwards, when trigger has
    // returned.
    SmsWindowShownProc = [&](TfrmEditSMSSendSmall* f) {
        EXPECT_TRUE(f->cbxGetBillMaster->isVisibleTo(f));
        EXPECT_EQ(f->edtMovePhone->text(), QStringLiteral("13600000000"));
        for (int i = 0; i < f->cbxGetBillMaster->count(); ++i)
            fields << f->cbxGetBillMaster->itemText(i);
        f->mMessage->setPlainText(QStringLiteral("您好"));
        // The index is looked up by the label's text, so the test does not depend on the order of
        // the header fields.
        f->AddBillMasterField(int(fields.indexOf(bill.Memo_Label->text().trimmed())));
        f->AddBillMasterField(int(fields.indexOf(QStringLiteral("操作员"))));
        text = f->mMessage->toPlainText();
    };
    bill.tbSmall->trigger();
    EXPECT_TRUE(fields.contains(bill.Client_Label->text().trimmed())) << fields.join(QLatin1Char(',')).toStdString();
    // The operator is no edit of the bill; it is added after the header fields and so comes last.
    EXPECT_EQ(fields.value(fields.size() - 1), QStringLiteral("操作员"));
    QString op;
    GetOperatorName(op);
    // Each field is appended as a space, its label, a colon and its value, so two calls after 您好
    // give two such parts on one line.
    EXPECT_EQ(text, QStringLiteral("您好 ") + bill.Memo_Label->text().trimmed() + QStringLiteral(":周五送货 操作员:") + op);

    // Without a bill form there is no header list.
    TStringExGrid grid;
    grid.InitColumns(2, {QStringLiteral("No"), QStringLiteral("Name")}, {QStringLiteral("行号"), QStringLiteral("名称")});
    SmsWindowShownProc = [&](TfrmEditSMSSendSmall* f) {
        EXPECT_FALSE(f->cbxGetBillMaster->isVisibleTo(f));
        EXPECT_EQ(f->cbxGetBillMaster->count(), 0);
    };
    // Nothing was sent, so the result is False even though the window did open.
    EXPECT_FALSE(ShowSmsSendForBill(nullptr, &grid, QString()));
}

TEST_F(SmsWindow, ListModeAndCardEdgeCases)
{
    TStringExGrid grid;
    grid.InitColumns(2, {QStringLiteral("No"), QStringLiteral("Tel")}, {QStringLiteral("行号"), QStringLiteral("移动电话")});
    grid.setWindowTitle(QStringLiteral("会员列表"));
    WriteClientIni(QStringLiteral("会员列表_rgMsgMode"), QStringLiteral("1"), QStringLiteral("SMSConfig"));
    // Texts are stored under the title, the message mode and a number: 会员列表0_1 belongs to mode 0
    // and 会员列表1_1 to mode 1. The two differ, so the test can tell which one was loaded.
    WriteClientIni(QStringLiteral("会员列表0_1"), EncodeStoredSmsText(QStringLiteral("短信\r\n第二行")), QStringLiteral("SMSConfig"));
    WriteClientIni(QStringLiteral("会员列表1_1"), QStringLiteral("内网"), QStringLiteral("SMSConfig"));
    SmsWindowShownProc = [&](TfrmEditSMSSendSmall* f) {
        // The remembered mode 1 is restored, yet the text shown is the one stored for mode 0.
        EXPECT_EQ(f->MsgMode(), 1);
        // The stored CR LF comes back as a single LF, the form in which the edit returns its text.
        EXPECT_EQ(f->mMessage->toPlainText(), QStringLiteral("短信\n第二行"));
        EXPECT_FALSE(f->edtMovePhone->isVisibleTo(f));
        // The click switches to message mode 0, which brings back fields that list mode had
        // hidden.
        f->rbSms->click();
        EXPECT_TRUE(f->edtMovePhone->isVisibleTo(f));
        EXPECT_TRUE(f->edtClient->isVisibleTo(f));
    };
    EXPECT_FALSE(ShowSmsSendForGrid(&grid));
    // The click alone saves the new mode; no send was needed for it.
    EXPECT_EQ(ReadClientIni(QStringLiteral("会员列表_rgMsgMode"), QString(), QStringLiteral("SMSConfig")), QStringLiteral("0"));

    SysConfigCache[159] = true;
    SmsWindowShownProc = [&](TfrmEditSMSSendSmall* f) {
        // Event 9 has no name, so nothing stands between 会员卡 and 短信 in the key.
        EXPECT_EQ(f->WindowKey, QStringLiteral("会员卡短信"));
        // Without an event text just the default suffix is left, as with event 9 in the case
        // table.
        EXPECT_EQ(f->mMessage->toPlainText(), QStringLiteral("##公司名称"));
    };
    EXPECT_FALSE(ComposeMemberCardSms(2, 7, 9, 0, 20, 0));
}
