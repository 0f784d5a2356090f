/*
 * Lets the user edit the SMS settings and try the gateway from the same dialog. The constructor
 * fills the controls from the shared record returned by SmsSettings, and bbYesClick writes them to
 * the client's settings file first and to that record afterwards. The send mode goes its own way:
 * cbxSMSModeChange stores it as soon as it is picked. The two test buttons post what is in the
 * edits directly through PostSmsForm, so they need no saving beforehand, and both report through
 * showAnswer.
 */
#include "uSetHttpSmsCenter.h"
#include "uLocalSettings.h"
#include "uShowMsg.h"
#include "uSmsSend.h"
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
const QString kConfig = QStringLiteral("ClientConfig");
}

// Builds the controls, fills them from the session's settings and connects the signals last, so
// that filling them does not run the handlers.
TfrmSetHttpSmsCenter::TfrmSetHttpSmsCenter(QWidget* Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("短信平台参数设置"));
    auto* grid = new QGridLayout(this);
    int row = 0;
    // The lambda shares the counter row by reference, so each call takes the next grid line; the
    // control spans two of the three columns.
    const auto addRow = [&](const QString& caption, QWidget* w) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(w, row++, 1, 1, 2);
    };
    cbxSMSMode = new QComboBox(this);
    cbxSMSMode->addItems({QStringLiteral("短信平台"), QStringLiteral("短信猫")});
    addRow(QStringLiteral("发送短信模式"), cbxSMSMode);
    edtSmsURL = new QComboBox(this);
    // The presets are suggestions: the box is editable, so another address can be typed.
    edtSmsURL->setEditable(true);
    edtSmsURL->addItems(SmsGatewayPresets());
    addRow(QStringLiteral("短信平台"), edtSmsURL);
    edtUserAccount = new QLineEdit(this);
    addRow(QStringLiteral("用户帐号"), edtUserAccount);
    edtUserPwd = new QLineEdit(this);
    edtUserPwd->setEchoMode(QLineEdit::Password);
    addRow(QStringLiteral("用户密码"), edtUserPwd);
    edtUserID = new QLineEdit(this);
    addRow(QStringLiteral("用户ID"), edtUserID);
    edtUserSign = new QLineEdit(this);
    addRow(QStringLiteral("短信后缀"), edtUserSign);
    auto* buttons = new QHBoxLayout;
    bbYes = new QPushButton(QStringLiteral("确定"), this);
    bbYes->setDefault(true);
    bbCancel = new QPushButton(QStringLiteral("取消"), this);
    buttons->addStretch();
    buttons->addWidget(bbYes);
    buttons->addWidget(bbCancel);
    grid->addLayout(buttons, row++, 0, 1, 3);

    auto* test = new QGroupBox(this);
    auto* tg = new QGridLayout(test);
    Edit1 = new QLineEdit(QStringLiteral("输入手机号码"), test);
    Memo1 = new QPlainTextEdit(test);
    Memo1->setFixedHeight(60);
    bbQueryTotal = new QPushButton(QStringLiteral("查询余额"), test);
    bbSendMessage = new QPushButton(QStringLiteral("发送短信"), test);
    edtReturnError = new QLineEdit(test);
    edtReturnError->setReadOnly(true);
    tg->addWidget(new QLabel(QStringLiteral("手机号码："), test), 0, 0);
    tg->addWidget(Edit1, 0, 1);
    tg->addWidget(new QLabel(QStringLiteral("短信内容："), test), 1, 0, Qt::AlignTop);
    tg->addWidget(Memo1, 1, 1);
    auto* tb = new QHBoxLayout;
    tb->addStretch();
    tb->addWidget(bbQueryTotal);
    tb->addWidget(bbSendMessage);
    tg->addLayout(tb, 2, 0, 1, 2);
    tg->addWidget(new QLabel(QStringLiteral("返回信息："), test), 3, 0);
    tg->addWidget(edtReturnError, 3, 1);
    grid->addWidget(test, row++, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    resize(460, sizeHint().height());

    const TSmsSettings& s = SmsSettings();
    // Any mode other than 0 sends through the server's modem, so all of them show as the second
    // entry. The stored value itself stays as it is until the user picks an entry.
    cbxSMSMode->setCurrentIndex(s.SendMode == 0 ? 0 : 1);
    // The address is set as text and not by index, because it need not be one of the presets.
    edtSmsURL->setEditText(s.Url);
    edtUserAccount->setText(s.Account);
    edtUserPwd->setText(s.Password);
    edtUserID->setText(s.UserId);
    edtUserSign->setText(s.Signature);
    // From here on a change of the mode box counts as the user's choice and is stored.
    m_loading = false;

    connect(cbxSMSMode, &QComboBox::currentIndexChanged, this, [this] { cbxSMSModeChange(); });
    connect(bbYes, &QPushButton::clicked, this, [this] { bbYesClick(); });
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bbQueryTotal, &QPushButton::clicked, this, [this] { bbQueryTotalClick(); });
    connect(bbSendMessage, &QPushButton::clicked, this, [this] { bbSendMessageClick(); });
}

// The mode takes effect at once, whether or not the dialog is saved.
void TfrmSetHttpSmsCenter::cbxSMSModeChange()
{
    if (m_loading)
        return;
    // The order of the two entries matters: the index is stored as the mode, 0 for the gateway and
    // 1 for the modem.
    const int mode = cbxSMSMode->currentIndex();
    WriteClientIni(QStringLiteral("SMS_SEND_MODE"), QString::number(mode), kConfig);
    SmsSettings().SendMode = mode;
}

// Saves the address, account, password and signature but not the mode. The dialog stays open after
// a save, so that the test buttons can be used; it is left with the cancel button.
void TfrmSetHttpSmsCenter::bbYesClick()
{
    TSmsSettings& s = SmsSettings();
    const QString url = edtSmsURL->currentText().trimmed();
    // The writes run in this order and stop at the first that fails. The session's record is
    // changed after all five have succeeded.
    const bool ok = WriteClientIni(QStringLiteral("HTTP_SMS_URL"), url, kConfig)
        && WriteClientIni(QStringLiteral("HTTP_SMS_UID"), edtUserID->text(), kConfig)
        && WriteClientIni(QStringLiteral("HTTP_SMS_USER"), edtUserAccount->text(), kConfig)
        && WriteClientIni(QStringLiteral("HTTP_SMS_PWD"), edtUserPwd->text(), kConfig)
        && WriteClientIni(QStringLiteral("HTTP_SMS_SIGN"), edtUserSign->text(), kConfig);
    if (!ok) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("保存失败！"), QStringLiteral("myok"));
        return;
    }
    // SendSms and SendSmsToList read this record, so the new values hold for the next message
    // without a new log-in.
    s.Url = url;
    s.UserId = edtUserID->text();
    s.Account = edtUserAccount->text();
    s.Password = edtUserPwd->text();
    s.Signature = edtUserSign->text();
    // Stays set for the life of the dialog: leaving with the cancel button, or a later failed
    // save, does not take it back.
    m_saved = true;
    ShowMsg(QStringLiteral("提示"), QStringLiteral("保存成功，若不测试请点取消退出！"), QStringLiteral("myok"));
}

// A good answer goes as raw text into the read-only line, and a failure is shown as a message. The
// line then keeps the answer of the previous test.
void TfrmSetHttpSmsCenter::showAnswer(bool Ok, const QString& Answer, const QString& Reason)
{
    if (Ok)
        edtReturnError->setText(Answer);
    else
        ShowMsg(QStringLiteral("错误"), Reason, QStringLiteral("myok"));
}

// Asks the gateway for the balance with the action "overage". The gateway is asked whichever send
// mode is selected.
void TfrmSetHttpSmsCenter::bbQueryTotalClick()
{
    QString answer, reason;
    const bool ok = PostSmsForm(edtSmsURL->currentText(),
                                {{QStringLiteral("userid"), edtUserID->text()},
                                 {QStringLiteral("account"), edtUserAccount->text()},
                                 {QStringLiteral("password"), edtUserPwd->text()},
                                 {QStringLiteral("action"), QStringLiteral("overage")}},
                                answer, reason);
    showAnswer(ok, answer, reason);
}

// A test message carries no signature.
void TfrmSetHttpSmsCenter::bbSendMessageClick()
{
    QString answer, reason;
    // The post goes straight to PostSmsForm, not to PostSmsToGateway, because that one uses the
    // stored settings and appends the signature. A character that GBK lacks is refused before
    // anything is sent.
    const bool ok = PostSmsForm(edtSmsURL->currentText(),
                                {{QStringLiteral("userid"), edtUserID->text()},
                                 {QStringLiteral("account"), edtUserAccount->text()},
                                 {QStringLiteral("password"), edtUserPwd->text()},
                                 {QStringLiteral("content"), Memo1->toPlainText()},
                                 {QStringLiteral("mobile"), Edit1->text()},
                                 {QStringLiteral("action"), QStringLiteral("send")}},
                                answer, reason);
    showAnswer(ok, answer, reason);
}

// The dialog lives on the stack, and the result is read from it after exec returns, whichever way
// it was closed.
bool ShowSmsCenterSetup()
{
    TfrmSetHttpSmsCenter f;
    f.exec();
    return f.Saved();
}
