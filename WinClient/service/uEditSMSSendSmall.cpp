/*
 * Lets the user write a text message and send it to one mobile number, to the numbers in a grid's
 * rows, or as an internal message to a staff member. The three opening functions at the end build
 * the window on the stack, set WindowMode, WindowKey and the controls to show, and pass it to
 * showWindow, which returns Sent. WindowKey prefixes the ini entries for the stored texts and the
 * remembered message mode, so it must be set before the window is shown or a text is loaded.
 * bbSendClick chooses the route by message mode first, and sendSms then goes by WindowMode.
 */
#include "uEditSMSSendSmall.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uEditSMSSendSmallRules.h"
#include "uFormPrint.h"
#include "uGridCol.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uSeams.h"
#include "uSelectDialogs.h"
#include "uServiceCalls.h"
#include "uSmsSend.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// When set, this replaces the modal exec in showWindow. The window is a local of the opening
// function, so the pointer must not be kept after the call returns, and whatever Sent holds by
// then is the result.
std::function<void(TfrmEditSMSSendSmall*)> SmsWindowShownProc;

namespace {

// Section of the client ini shared by the remembered mode and the stored texts; reader and writer
// must name the same one.
const QString kSmsConfig = QStringLiteral("SMSConfig");

// A plain message box titled "错误"; only the icon tells success from failure.
void boxMessage(const QString& Text, bool Success)
{
    seam::ModalRequest req;
    req.kind = QStringLiteral("MessageBox");
    req.title = QStringLiteral("错误");
    req.text = Text;
    req.icon = Success ? QStringLiteral("information") : QStringLiteral("error");
    // The lambda holds req and Text by reference, so it must not outlive this call.
    seam::askModal(req, [&]() -> QVariant {
        QMessageBox::StandardButton b = Success ? QMessageBox::information(nullptr, req.title, Text)
                                                : QMessageBox::critical(nullptr, req.title, Text);
        return int(b);
    });
}

// The caption of the window around the grid becomes WindowKey, so stored texts belong to a
// caption: after a change of title they are looked for under another key.
QString gridFormCaption(TStringExGrid* Grid)
{
    const QWidget* w = Grid ? Grid->window() : nullptr;
    return w ? w->windowTitle() : QString();
}

QStringList gridCaptions(TStringExGrid* Grid)
{
    QStringList out;
    if (!Grid)
        return out;
    // Yields one entry per column, from the column object where there is one and from header row 0
    // otherwise. The position in the list is therefore the grid column number, which
    // LoadGridColumns and sendSms use.
    for (int c = 0; c < Grid->ColCount(); ++c)
        out << (c < Grid->GridCols()->Count() ? Grid->GridCols()->Items(c)->GetCaptionText(QString()) : Grid->Cells(c, 0));
    return out;
}

bool showWindow(TfrmEditSMSSendSmall& f)
{
    // Needs WindowKey, and comes before showing so that the window opens with the fields of the
    // remembered mode.
    f.ApplyRememberedMode();
    if (SmsWindowShownProc)
        SmsWindowShownProc(&f);
    else
        f.exec();
    return f.Sent;
}

} // namespace

// Builds the controls first and connects them afterwards, so filling the lists here triggers none
// of the handlers. FormCreate comes last, when every control and both pick handlers exist.
TfrmEditSMSSendSmall::TfrmEditSMSSendSmall(QWidget* Parent) : TfrmBaseEditForm(Parent)
{
    setWindowTitle(QStringLiteral("手机短信发送窗口"));
    auto* grid = new QGridLayout(this);
    Label_Person = new QLabel(QStringLiteral("内部职员"), this);
    edtPerson = new TPickEdit(this);
    Label_Client = new QLabel(QStringLiteral("往来单位"), this);
    edtClient = new TPickEdit(this);
    Label_MovePhone = new QLabel(QStringLiteral("手机号码"), this);
    edtMovePhone = new QLineEdit(this);
    grid->addWidget(Label_Person, 0, 0);
    grid->addWidget(edtPerson, 0, 1);
    grid->addWidget(Label_Client, 1, 0);
    grid->addWidget(edtClient, 1, 1);
    grid->addWidget(Label_MovePhone, 2, 0);
    grid->addWidget(edtMovePhone, 2, 1);
    GroupBox1 = new QGroupBox(QStringLiteral("短信息内容"), this);
    auto* gl = new QVBoxLayout(GroupBox1);
    mMessage = new QPlainTextEdit(GroupBox1);
    gl->addWidget(mMessage);
    grid->addWidget(GroupBox1, 3, 0, 1, 2);
    cbxGetBillMaster = new QComboBox(this);
    grid->addWidget(cbxGetBillMaster, 4, 0, 1, 2);
    Label2 = new QLabel(QStringLiteral("生成短信表格列"), this);
    auto* cols = new QHBoxLayout;
    cols->addWidget(Label2);
    for (auto& c : cbxColumn) {
        c = new QComboBox(this);
        cols->addWidget(c);
    }
    // Stays hidden until ArrangeListMode shows it. The order of the two items matters: sendSms
    // takes index 1 as all rows and anything else as the selected ones.
    cbxSendCount = new QComboBox(this);
    cbxSendCount->addItems({QStringLiteral("群发选中行"), QStringLiteral("群发所有行")});
    cbxSendCount->hide();
    cols->addWidget(cbxSendCount);
    grid->addLayout(cols, 5, 0, 1, 2);
    lblVipHint = new QLabel(QStringLiteral("提示:##后面可定制信息,如公司和电话,发送后##不会显示!"), this);
    lblVipHint->hide();
    grid->addWidget(lblVipHint, 6, 0, 1, 2);

    auto* side = new QVBoxLayout;
    rgMsgMode = new QGroupBox(this);
    auto* rl = new QVBoxLayout(rgMsgMode);
    rbSms = new QRadioButton(QStringLiteral("手机短信"), rgMsgMode);
    rbInternal = new QRadioButton(QStringLiteral("内网消息"), rgMsgMode);
    rbSms->setChecked(true);
    rl->addWidget(rbSms);
    rl->addWidget(rbInternal);
    side->addWidget(rgMsgMode);
    bbSend = new QPushButton(QStringLiteral("发送"), this);
    bbCancel = new QPushButton(QStringLiteral("取消"), this);
    cbxNumber = new QComboBox(this);
    // Editable, so a text can be stored under a number or word beyond the ten offered; whatever is
    // typed becomes part of the ini key.
    cbxNumber->setEditable(true);
    for (int i = 1; i <= 10; ++i)
        cbxNumber->addItem(QString::number(i));
    cbxNumber->setCurrentIndex(0);
    bbSave = new QPushButton(QStringLiteral("保存"), this);
    side->addWidget(bbSend);
    side->addWidget(bbCancel);
    side->addSpacing(10);
    side->addWidget(cbxNumber);
    side->addWidget(bbSave);
    side->addStretch();
    grid->addLayout(side, 0, 2, 7, 1);
    grid->setColumnStretch(1, 1);
    resize(560, 380);

    // clicked is emitted for the user's click but not by setChecked, so SetMsgMode can set the
    // buttons without calling itself again.
    connect(rbSms, &QRadioButton::clicked, this, [this] { SetMsgMode(0); });
    connect(rbInternal, &QRadioButton::clicked, this, [this] { SetMsgMode(1); });
    // activated reports only a choice made by the user; the index resets in LoadGridColumns
    // therefore do not overwrite the message.
    for (QComboBox* c : cbxColumn)
        connect(c, &QComboBox::activated, this, [this] { ComposeFromGrid(); });
    connect(cbxGetBillMaster, &QComboBox::activated, this, [this](int i) { AddBillMasterField(i); });
    // Fires on every typed character as well as on a choice, and LoadStoredText then replaces the
    // message, including text that has not been saved.
    connect(cbxNumber, &QComboBox::currentTextChanged, this, [this] { LoadStoredText(); });
    connect(bbSave, &QPushButton::clicked, this, [this] { bbSaveClick(); });
    connect(bbSend, &QPushButton::clicked, this, [this] { bbSendClick(); });
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    edtClient->OnPick = [this] { pickClient(); };
    edtPerson->OnPick = [this] { pickPerson(); };
    FormCreate();
}

TfrmEditSMSSendSmall::~TfrmEditSMSSendSmall() = default;

void TfrmEditSMSSendSmall::LoadBillMaster(QWidget* BillForm)
{
    cbxGetBillMaster->clear();
    // The list is emptied along with the record because its items hold positions in that record;
    // one without the other would point at wrong fields.
    BillMaster.reset();
    if (!BillForm)
        return;
    // The same header record the form's printing uses: captioned header controls and the operator.
    QString op;
    GetOperatorName(op);
    BillMaster = FormMainData(BillForm, op);
    // Two controls of one caption give two fields of one name; the list tells them apart by a
    // number and takes the value by position.
    QHash<QString, int> seen;
    for (int i = 0; i < BillMaster->FieldCount(); ++i) {
        const QString name = BillMaster->Fields(i)->FieldName();
        const int n = ++seen[name];
        // A second control captioned "备注" is listed as "备注(2)", with its field position as item
        // data for AddBillMasterField.
        cbxGetBillMaster->addItem(n == 1 ? name : name + QStringLiteral("(%1)").arg(n), i);
    }
    cbxGetBillMaster->setCurrentIndex(-1);
}

void TfrmEditSMSSendSmall::AddBillMasterField(int Index)
{
    if (!BillMaster || Index < 0 || Index >= cbxGetBillMaster->count())
        return;
    TField* f = BillMaster->Fields(cbxGetBillMaster->itemData(Index).toInt());
    QString text = mMessage->toPlainText();
    // Appends the field's own name, not the list's text: choosing "备注(2)" adds " 备注:" and the
    // second control's value.
    text += QStringLiteral(" ") + f->FieldName() + QStringLiteral(":") + f->AsString();
    mMessage->setPlainText(text);
}

int TfrmEditSMSSendSmall::MsgMode() const { return rbInternal->isChecked() ? 1 : 0; }

// Switches the buttons, remembers the choice under WindowKey and shows the client and mobile
// fields for text messages only. The message itself is left alone, but the next load or save uses
// the key of the new mode.
void TfrmEditSMSSendSmall::SetMsgMode(int Mode)
{
    (Mode == 1 ? rbInternal : rbSms)->setChecked(true);
    WriteClientIni(WindowKey + QStringLiteral("_rgMsgMode"), QString::number(Mode), kSmsConfig);
    const bool sms = Mode == 0;
    for (QWidget* w : {static_cast<QWidget*>(edtClient), static_cast<QWidget*>(Label_Client), static_cast<QWidget*>(edtMovePhone),
                       static_cast<QWidget*>(Label_MovePhone)})
        w->setVisible(sms);
}

void TfrmEditSMSSendSmall::ApplyRememberedMode()
{
    // A missing entry reads as "0", and one that is not a number is taken as 0, so the window
    // falls back to text messages.
    bool ok = false;
    int mode = ReadClientIni(WindowKey + QStringLiteral("_rgMsgMode"), QStringLiteral("0"), kSmsConfig).trimmed().toInt(&ok);
    if (!ok)
        mode = 0;
    // Skipping an unchanged mode also avoids writing the ini entry on each opening.
    if (mode != MsgMode())
        SetMsgMode(mode);
}

void TfrmEditSMSSendSmall::ArrangeListMode()
{
    for (QWidget* w : {static_cast<QWidget*>(edtClient), static_cast<QWidget*>(edtPerson), static_cast<QWidget*>(edtMovePhone),
                       static_cast<QWidget*>(Label_Client), static_cast<QWidget*>(Label_Person),
                       static_cast<QWidget*>(Label_MovePhone)})
        w->hide();
    for (QComboBox* c : cbxColumn)
        c->hide();
    // The label that headed the column choice is reused for the choice between selected and all
    // rows, so this arrangement is not meant to be undone on the same window.
    Label2->setText(QStringLiteral("选择发送数据量"));
    cbxSendCount->show();
    cbxSendCount->setCurrentIndex(0);
}

void TfrmEditSMSSendSmall::LoadGridColumns()
{
    const QStringList captions = gridCaptions(Grid);
    for (QComboBox* c : cbxColumn) {
        c->clear();
        // Column 0 is left out, so list index 0 stands for grid column 1; ComposeFromGrid adds the
        // 1 back.
        c->addItems(captions.mid(1));
        c->setCurrentIndex(-1);
    }
}

// Rebuilds the whole message from the operator's name and the chosen columns of the current row,
// so anything typed before is replaced.
void TfrmEditSMSSendSmall::ComposeFromGrid()
{
    if (!Grid)
        return;
    QString op;
    GetOperatorName(op);
    QString text = op + QStringLiteral("发来信息") + QStringLiteral("\r\n");
    for (int i = 0; i < 4; ++i) {
        // No choice is index -1 and gives 0, which is skipped; index 2 gives grid column 3.
        const int col = cbxColumn[i]->currentIndex() + 1;
        if (col <= 0)
            continue;
        text += Grid->Cells(col, 0) + QStringLiteral(":") + Grid->Cells(col, Grid->Row());
        // Only the first three places end with a line break, so a text that uses the fourth does
        // not end in an empty line.
        if (i < 3)
            text += QStringLiteral("\r\n");
    }
    mMessage->setPlainText(text);
}

void TfrmEditSMSSendSmall::LoadStoredText()
{
    // With WindowKey "K", mode 0 and number 3 the key is "K0_3". bbSaveClick must build it the
    // same way, and the opening functions read "0_1" directly, which is text 1 of mode 0.
    const QString key = WindowKey + QString::number(MsgMode()) + QStringLiteral("_") + cbxNumber->currentText();
    const QString stored = ReadClientIni(key, QString(), kSmsConfig);
    mMessage->setPlainText(stored.isEmpty() ? DefaultText : DecodeStoredSmsText(stored));
}

void TfrmEditSMSSendSmall::bbSaveClick()
{
    const QString key = WindowKey + QString::number(MsgMode()) + QStringLiteral("_") + cbxNumber->currentText();
    // Stored in encoded form; LoadStoredText decodes it, so the two conversions must stay a
    // matching pair.
    WriteClientIni(key, EncodeStoredSmsText(mMessage->toPlainText()), kSmsConfig);
}

// The picker for a kind; the chosen record's id, name and mobile number (from its table).
static bool pickWithPhone(QChar Kind, const QString& Table, TPickedRecord& Picked, QString& Phone)
{
    QList<TPickedRecord> picked;
    TPickRequest r;
    r.Kind = Kind;
    r.Mode = QLatin1Char('0');
    r.Options = 17;
    if (!SelectBasicProc || !SelectBasicProc(r, picked) || picked.isEmpty())
        return false;
    Picked = picked.first();
    // The result of this look-up is not checked: a pick without a mobile number still counts as a
    // pick, and both callers pass in an empty Phone.
    GetFieldBySelfID(Table, Picked.SelfID, QStringLiteral("MovePhone"), Phone);
    return true;
}

void TfrmEditSMSSendSmall::pickClient()
{
    TPickedRecord picked;
    QString phone;
    // A cancelled pick leaves both fields as they were.
    if (!pickWithPhone(QLatin1Char('B'), QStringLiteral("AAAAABY"), picked, phone))
        return;
    edtClient->setText(picked.LongName);
    edtMovePhone->setText(phone);
}

void TfrmEditSMSSendSmall::pickPerson()
{
    TPickedRecord picked;
    QString phone;
    if (!pickWithPhone(QLatin1Char('E'), QStringLiteral("AAAAADG"), picked, phone))
        return;
    edtPerson->setText(picked.LongName);
    // The internal message goes to this id; edtPerson only shows the name, so text typed there
    // does not change the recipient. The mobile number is filled as well, so the same pick also
    // serves a text message.
    RecipientID = picked.SelfID;
    edtMovePhone->setText(phone);
}

void TfrmEditSMSSendSmall::bbSendClick()
{
    // Stripped before the test, so a message that is blank once its marks are gone is refused, and
    // both routes get the stripped text.
    const QString text = StripSmsMarks(mMessage->toPlainText());
    if (text.trimmed().isEmpty()) {
        boxMessage(QStringLiteral("发送内容不能为空，请重新填写！"), false);
        return;
    }
    if (MsgMode() == 1)
        sendInternal(text);
    else
        sendSms(text);
}

void TfrmEditSMSSendSmall::sendSms(const QString& Text)
{
    if (WindowMode == 1) {
        const QString number = edtMovePhone->text().trimmed();
        // Returns without closing, so the user can add the number and send again.
        if (number.isEmpty()) {
            boxMessage(QStringLiteral("请输入手机号码！"), false);
            return;
        }
        QString reason;
        // Sent or not, the window has done its send and closes; the message says which.
        if (!SendSms(number, Text, &reason))
            boxMessage(QStringLiteral("发送短信失败！") + (reason.isEmpty() ? QString() : QStringLiteral("\n") + reason), false);
        else
            boxMessage(QStringLiteral("发送短信成功！"), true);
        Sent = true;
        accept();
        return;
    }
    if (WindowMode != 2) {
        Sent = true;
        accept();
        return;
    }
    // The captions are listed by grid column, so the index found can be used in Cells directly.
    const int phoneCol = PhoneColumnOf(gridCaptions(Grid));
    if (phoneCol < 0) {
        boxMessage(QStringLiteral("在表格中没找到移动电话列，不能批量发送！"), false);
        return;
    }
    QList<TListNumber> numbers;
    const bool all = cbxSendCount->currentIndex() == 1;
    // Row 0 holds the captions, so the numbers start at row 1.
    for (int row = 1; row < Grid->RowCount(); ++row) {
        if (!all && !Grid->GetRowSelected(row))
            continue;
        const QString n = Grid->Cells(phoneCol, row).trimmed();
        // The row is kept beside its number, since the answer is later turned back into row
        // colours; rows without a number are left out.
        if (!n.isEmpty())
            numbers.append({row, n});
    }
    const QString list = NumberListText(numbers);
    // Two characters are cut from the end before sending, so the limit of 11 leaves at least nine
    // for the numbers. The window stays open for another selection.
    if (list.size() < 11) {
        boxMessage(QStringLiteral("没选中正确的行，或者没有手机号可发送！"), false);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString answer, reason, reply;
    const bool ok = SendSmsToList(list.left(list.size() - 2), Text, answer, &reason, &reply);
    // Each setOverrideCursor needs its restore; done here, it covers success and failure and comes
    // before any message box.
    QApplication::restoreOverrideCursor();
    if (!ok) {
        boxMessage(QStringLiteral("发送短信失败，请检查短信设备是否准备成功！") + (reason.isEmpty() ? QString() : QStringLiteral("\n") + reason), false);
    } else {
        // Colours are applied only when the call succeeded, as they are derived from its answer.
        for (const auto& [row, colour] : AnswerRowColours(numbers, answer))
            Grid->SetRowColor(row, colour);
        // The gateway's own answer is shown, as it is the only word on what it did.
        boxMessage(QStringLiteral("发送短信成功，表格中红色的行未发送成功！") + (reply.isEmpty() ? QString() : QStringLiteral("\n") + reply), true);
    }
    // Set after a failed send too: for the opening function Sent means that a send was attempted,
    // not that it arrived.
    Sent = true;
    accept();
}

void TfrmEditSMSSendSmall::sendInternal(const QString& Text)
{
    QString clientId;
    GetStaffClientID(RecipientID, clientId);
    // Starting at -1 lets the test below treat a result that was never filled in like a refusal by
    // the server.
    QVariant result = -1;
    const bool called = DataModule1->TryCall(disp::SendInternalMessage, GetOperatorID(), GetCompanyID(), GetOperatorID(), RecipientID,
                                             GetServerDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), 0, clientId, 0, 0,
                                             QStringLiteral("消息内容"), QString(), QString(), QString(), QString(), Text, QString(),
                                             QString(), QString(), QString(), Var(result));
    if (!called || result.toInt() < 0)
        boxMessage(QStringLiteral("发送失败，请检查该职员是否已经删除！"), false);
    else
        boxMessage(QStringLiteral("发送成功，消息也成功发送到职员[") + edtPerson->text() + QStringLiteral("]!"), true);
    Sent = true;
    accept();
}

// Opens the window for one recipient, filled in from the client when an id is given. Grid has to
// be set before LoadGridColumns, and WindowKey before showWindow.
bool ShowSmsSendForBill(QWidget* BillForm, TStringExGrid* Grid, const QString& ClientID)
{
    TfrmEditSMSSendSmall f;
    f.WindowMode = 1;
    f.Grid = Grid;
    if (!ClientID.isEmpty()) {
        QString name, phone;
        GetLongName(QStringLiteral("AAAAABY"), ClientID, name);
        GetFieldBySelfID(QStringLiteral("AAAAABY"), ClientID, QStringLiteral("MovePhone"), phone);
        f.edtClient->setText(name);
        f.edtMovePhone->setText(phone);
    }
    f.WindowKey = gridFormCaption(Grid);
    f.LoadGridColumns();
    f.LoadBillMaster(BillForm);
    // Without a bill there are no header fields to insert, so their list is hidden.
    f.cbxGetBillMaster->setVisible(BillForm != nullptr);
    // The bill window starts with an empty message; a stored text comes in only when the user
    // changes the number.
    f.mMessage->clear();
    return showWindow(f);
}

bool ShowSmsSendForGrid(TStringExGrid* Grid)
{
    TfrmEditSMSSendSmall f;
    f.WindowMode = 2;
    // sendSms reads the mobile numbers from this grid and colours its rows, so the grid must
    // outlive the window.
    f.Grid = Grid;
    f.WindowKey = gridFormCaption(Grid);
    f.ArrangeListMode();
    // The stored text number 1 of message mode 0, whatever mode is remembered.
    const QString stored = ReadClientIni(f.WindowKey + QStringLiteral("0_1"), QString(), kSmsConfig);
    f.mMessage->setPlainText(stored.isEmpty() ? f.DefaultText : DecodeStoredSmsText(stored));
    return showWindow(f);
}

// Opens the window with a finished text about a member card event. Returns false without opening
// it when the setting is off or the card cannot be read; otherwise the result is showWindow's.
bool ComposeMemberCardSms(int CardMode, int CardID, int Event, double PointsAmount, double Amount, double GiftAmount)
{
    // Switched off, the function ends silently, with no message and no query.
    if (!GetSysConfig(159))
        return false;
    TClientDataSet* ds = DataModule1->QueryDataSet2;
    const int r = services::ExecSQLInto(
        ds, QStringLiteral("SELECT CardNo, HolderTel, HolderName, BalanceMoney, IntegralSumTo, (IntegralFirst + IntegralIncSumTo + "
                           "IntegralDecSumTo) As IntegralSumValue FROM AAAAACW WHERE CardID = ")
                + QString::number(CardID));
    if (r < 0 || !ds->Active() || ds->RecordCount() == 0) {
        boxMessage(QStringLiteral("读取会员卡信息出错，请检查该客户的会员卡资料！"), false);
        return false;
    }
    TMemberCardRow card;
    card.CardNo = ds->FieldByName(QStringLiteral("CardNo"))->AsString();
    card.HolderTel = ds->FieldByName(QStringLiteral("HolderTel"))->AsString();
    card.HolderName = ds->FieldByName(QStringLiteral("HolderName"))->AsString();
    card.BalanceMoney = ds->FieldByName(QStringLiteral("BalanceMoney"))->AsString();
    card.IntegralSumTo = ds->FieldByName(QStringLiteral("IntegralSumTo"))->AsString();
    card.IntegralSumValue = ds->FieldByName(QStringLiteral("IntegralSumValue"))->AsString();
    // The row has been copied into card by now, so QueryDataSet2 is free again before the calls
    // below and the window's own look-ups.
    ds->Close();
    const QString event = MemberCardEventName(CardMode, Event);
    const QString key = QStringLiteral("会员卡") + event + QStringLiteral("短信");
    // The ending is stored per kind of event; until one is saved, the default "##公司名称" goes
    // through the same decoding.
    const QString suffix = DecodeStoredSmsText(ReadClientIni(key + QStringLiteral("0_1"), QStringLiteral("##公司名称"), kSmsConfig));
    const QString text = ComposeMemberCardText(CardMode, Event, card,
                                               GetServerDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                                               RoundToKindStr(3, PointsAmount), RoundToKindStr(3, Amount),
                                               RoundToKindStr(3, GiftAmount), GiftAmount > 0, suffix);
    TfrmEditSMSSendSmall f;
    f.WindowKey = key;
    // Choosing a number with no stored text brings this composed message back instead of an empty
    // one.
    f.DefaultText = text;
    for (QWidget* w : {static_cast<QWidget*>(f.edtPerson), static_cast<QWidget*>(f.Label_Person), static_cast<QWidget*>(f.Label2)})
        w->hide();
    for (QComboBox* c : f.cbxColumn)
        c->hide();
    f.lblVipHint->show();
    f.WindowMode = 1;
    // The card decides the client, so the field is locked, while the mobile number can still be
    // corrected before sending.
    f.edtClient->setEnabled(false);
    f.edtClient->setText(card.HolderName);
    f.edtMovePhone->setText(card.HolderTel);
    f.mMessage->setPlainText(text);
    return showWindow(f);
}
