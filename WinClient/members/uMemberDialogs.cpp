/*
 * Builds the member-card windows in code: card editor, top-up and withdrawal, points, card types,
 * password, free uses, reader set-up, card key, card list and receipt. The Show functions check
 * what their window needs, fill in what is known and run the dialog. A dialog's OK button runs its
 * Save, which checks the input, has the change made and turns known result codes into messages;
 * the dialog closes when Save returns true. The list window opens the editors and reads its rows
 * again after a successful save, while the receipt only displays a booked bill. Queries and direct
 * server calls share the connection held by DataModule1.
 */
#include "uMemberDialogs.h"
#include "ClientDataSet.h"
#include "uCardReader.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uMemberCards.h"
#include "uServerConfig.h"
#include "uServiceCalls.h"
#include "uAsk.h"
#include "uShowMsg.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include "Dispatch.h"
#include "args/MethodArgs.h"
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

namespace {

// The form's addRow makes the caption a label of its own, which is why code that hides a field
// later also has to hide labelForField. The object name lets the field be found by findChild.
QLineEdit* line(QFormLayout* f, const char* name, const QString& caption, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    f->addRow(caption, e);
    return e;
}

// The items carry no data of their own. Where a caller stores currentIndex, the order of the items
// is therefore the stored value and must not be changed.
QComboBox* combo(QFormLayout* f, const char* name, const QString& caption, const QStringList& items, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    f->addRow(caption, c);
    return c;
}

// The OK and cancel buttons under a form; OK runs save and closes on success.
void buttons(QDialog* d, QVBoxLayout* lay, QPushButton*& ok, QPushButton*& cancel, const std::function<bool()>& save)
{
    auto* row = new QHBoxLayout;
    // The buttons are handed back through the references, so the dialog's own members point at
    // them once this returns. The dialog is their parent and frees them.
    ok = new QPushButton(QStringLiteral("确定"), d);
    ok->setObjectName(QStringLiteral("bbSave"));
    cancel = new QPushButton(QStringLiteral("取消"), d);
    cancel->setObjectName(QStringLiteral("bbCancel"));
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    lay->addLayout(row);
    // The lambda holds its own copy of save, because the connection lives on after this function
    // has returned. When save answers false nothing is closed, and the user can correct what was
    // typed.
    QObject::connect(ok, &QPushButton::clicked, d, [d, save] {
        if (save())
            d->accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
}

// The data set has no parent, so the caller owns it; the callers here put it into a unique_ptr at
// once. It must have its connection and provider before a query is opened on it.
TClientDataSet* ownDataSet()
{
    auto* ds = new TClientDataSet;
    ds->RemoteServer = DataModule1->ComConnect;
    ds->ProviderName = QStringLiteral("QueryProvider2");
    return ds;
}

QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

void say(const QString& text) { ShowMsg(QStringLiteral("提示"), text, QStringLiteral("myok")); }

// A result code of a card method as the user reads it.
bool resultOk(bool called, int result, const QString& what)
{
    // Zero and above count as success, because some methods answer with the id of the saved
    // record. Callers test the negative codes that have a message of their own before they come
    // here; the rest end in the general text with the number.
    if (called && result >= 0)
        return true;
    // Whether the call went through is tested before the code is looked at: without an answer,
    // result still holds a value set on the client and says nothing about the server.
    if (!called)
        say(what + QStringLiteral("失败：不能连接服务器。"));
    else if (result == disp::kNoRight)
        say(QStringLiteral("你没有") + what + QStringLiteral("的权限,请与管理员联系！"));
    else
        say(what + QStringLiteral("失败(%1)。").arg(result));
    return false;
}

// A call of many arguments as a list: its result code, called false when the call failed.
int callList(int Disp, const QVariantList& Args, bool& Called)
{
    // Stays false until an answer has arrived, so an exception on the way leaves the caller with a
    // clear "not called".
    Called = false;
    try {
        TAppServerIntf intf;
        DataModule1->GetAppServerIntf(intf);
        std::optional<QVariant> ret;
        // Call answers with the argument list, output values included. The result code is taken
        // from its last entry, so this helper suits methods whose Result is the last argument.
        const QVariantList out = intf.Connection->Call(Disp, QString(), Args, &ret);
        Called = !out.isEmpty();
        // The -2 for an empty answer is a client-side filler, yet the server can answer -2 as
        // well: DeleteCurrent reads it as a type in use. Callers must look at Called before they
        // compare the code.
        return out.isEmpty() ? -2 : out.last().toInt();
    } catch (const EServerError&) {
        return -2;
    }
}

// Asked with messages on, so the user has been told the reason and the callers simply return.
bool cardsUsable() { return IsMemberCardUsable(true); }

// Asked before the windows that change cards, stored value, points and free uses. The windows for
// the password, the points rule and the reader open without it.
bool booksOpened()
{
    if (IsBeforeOpening()) {
        say(QStringLiteral("系统还没有开账，不能进行此操作！"));
        return false;
    }
    return true;
}

// A card number from the reader when one is in use.
void readInto(QLineEdit* e)
{
    // The reader is asked silently. If none is in use or the read fails, the field keeps its text
    // and the number can be typed.
    QString no;
    if (IsIcCardInUse(false) && ReadCardNoFromReader(no))
        e->setText(no);
}

} // namespace

// ---- card editor ------------------------------------------------------------------------------

TfrmEditBasicVIPCard::TfrmEditBasicVIPCard(QChar M, QWidget* Parent) : QDialog(Parent), Mode(M)
{
    // One form serves four uses, chosen by Mode: A issues a card, F takes one back against a new
    // number, R only shows, and other values edit. Fields are hidden or locked below to match.
    setObjectName(QStringLiteral("TfrmEditBasicVIPCard"));
    setWindowTitle(Mode == QLatin1Char('A')   ? QStringLiteral("会员卡发卡")
                   : Mode == QLatin1Char('F') ? QStringLiteral("储值卡回收")
                   : Mode == QLatin1Char('R') ? QStringLiteral("会员卡资料")
                                              : QStringLiteral("会员卡修改"));
    auto* lay = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    lay->addLayout(f);
    edtCardNo = line(f, "edtCardNo", QStringLiteral("卡号"), this);
    edtNewCardNo = line(f, "edtNewCardNo", QStringLiteral("新卡号"), this);
    cbxType = combo(f, "cbxType", QStringLiteral("卡类型"), {}, this);
    edtClientID = line(f, "edtClientID", QStringLiteral("往来单位编号"), this);
    edtHolderName = line(f, "edtHolderName", QStringLiteral("持卡人"), this);
    edtHolderTel = line(f, "edtHolderTel", QStringLiteral("电话"), this);
    edtHolderBirth = line(f, "edtHolderBirth", QStringLiteral("生日"), this);
    edtHolderAdd = line(f, "edtHolderAdd", QStringLiteral("地址"), this);
    edtBeginDate = line(f, "edtBeginDate", QStringLiteral("开始日期"), this);
    edtEndDate = line(f, "edtEndDate", QStringLiteral("结束日期"), this);
    edtPassword = line(f, "edtPassword", QStringLiteral("密码"), this);
    edtPassword->setEchoMode(QLineEdit::Password);
    edtDiscount = line(f, "edtDiscount", QStringLiteral("折扣(%)"), this);
    edtOverdraft = line(f, "edtOverdraft", QStringLiteral("透支额度"), this);
    cbxState = combo(f, "cbxState", QStringLiteral("状态"), {QStringLiteral("使用"), QStringLiteral("挂失"), QStringLiteral("停用")}, this);
    edtMemo = line(f, "edtMemo", QStringLiteral("备注"), this);
    buttons(this, lay, bbSave, bbCancel, [this] { return Save(); });
    // Each type's id is stored as item data, so neither LoadCard nor Save depends on the position
    // of a type in the list.
    std::unique_ptr<TClientDataSet> ds(ownDataSet());
    if (OpenQueryToDataSet(ds.get(), QStringLiteral("SELECT MemberTypeID, MemberTypeName FROM AAAAACZ ORDER BY MemberTypeID")))
        for (ds->First(); !ds->Eof(); ds->Next())
            cbxType->addItem(ds->Fields(1)->AsString(), ds->Fields(0)->AsInteger());
    // A new card: today to three years on, in use.
    edtHolderBirth->setText(today());
    // These starting values matter for mode A; in the other modes LoadCard replaces them before
    // the dialog is shown.
    edtBeginDate->setText(today());
    // 1096 days are three years including one leap day: from 2024-01-01 this gives 2027-01-01. A
    // span without a leap day ends one day later, so 2025-01-01 gives 2028-01-02.
    edtEndDate->setText(QDate::currentDate().addDays(1096).toString(QStringLiteral("yyyy-MM-dd")));
    edtDiscount->setText(QStringLiteral("0"));
    edtOverdraft->setText(QStringLiteral("0"));
    edtNewCardNo->setVisible(Mode == QLatin1Char('F'));
    // The caption is a separate widget and would stay behind on an otherwise empty row if only the
    // field were hidden.
    f->labelForField(edtNewCardNo)->setVisible(Mode == QLatin1Char('F'));
    // A password can be given here only while a card is issued, and Save sends it only in that
    // mode. Later changes go through TfrmAlterMemberCardPassword, which asks for the old one.
    edtPassword->setEnabled(Mode == QLatin1Char('A'));
    // Locks every line edit of the form at once. The new number is left out because mode F needs
    // it typed; in mode R that field is hidden anyway.
    if (Mode == QLatin1Char('R') || Mode == QLatin1Char('F'))
        for (QLineEdit* e : findChildren<QLineEdit*>())
            if (e != edtNewCardNo)
                e->setReadOnly(true);
    // A combo box has no read-only state, so the two are disabled instead.
    if (Mode == QLatin1Char('R') || Mode == QLatin1Char('F')) {
        cbxType->setEnabled(false);
        cbxState->setEnabled(false);
    }
    bbSave->setVisible(Mode != QLatin1Char('R'));
}

// Fills the form from the card's row and answers false, after a message, when the card cannot be
// opened. It has to run before the dialog is shown in modes other than A, or the form would show
// the values of a new card.
bool TfrmEditBasicVIPCard::LoadCard(const QString& CardNo)
{
    std::unique_ptr<TClientDataSet> ds(ownDataSet());
    if (!OpenMemberCardRow(ds.get(), CardNo)) {
        say(QStringLiteral("无此会员卡,请核实！"));
        return false;
    }
    auto text = [&](const char* n) { return ds->FieldByName(QLatin1String(n))->AsString(); };
    // The id is what ties a later Save to this card: in mode M the number itself may be edited,
    // and in mode F a different number is sent.
    CardID = ds->FieldByName(QStringLiteral("CardID"))->AsInteger();
    edtCardNo->setText(text("CardNO"));
    // findData gives -1 when the card's type is not in the list. Nothing is selected then, and
    // Save refuses until a type is chosen.
    cbxType->setCurrentIndex(cbxType->findData(ds->FieldByName(QStringLiteral("MemberTypeID"))->AsInteger()));
    edtClientID->setText(text("ClientID"));
    edtHolderName->setText(text("HolderName"));
    edtHolderTel->setText(text("HolderTel"));
    edtHolderBirth->setText(text("HolderBirth"));
    edtHolderAdd->setText(text("HolderAdd"));
    edtBeginDate->setText(text("BeginDate"));
    edtEndDate->setText(text("EndDate"));
    edtDiscount->setText(text("Discount"));
    edtOverdraft->setText(text("LimitOverdrawMoney"));
    // The stored state is used directly as the position in the list: 0 in use, 1 reported lost, 2
    // stopped. Save writes the position back the same way.
    cbxState->setCurrentIndex(ds->FieldByName(QStringLiteral("CardState"))->AsInteger());
    edtMemo->setText(text("Memo"));
    // Mode M keeps the number open for editing; F and R lock it.
    if (Mode != QLatin1Char('A'))
        edtCardNo->setReadOnly(Mode != QLatin1Char('M'));
    return true;
}

bool TfrmEditBasicVIPCard::Save()
{
    namespace A = args::SaveMemberCard;
    // Showing a card changes nothing, so there is no call to make. The OK button is hidden in this
    // mode as well.
    if (Mode == QLatin1Char('R'))
        return true;
    // In mode F the number sent is the new card's, while CardID still names the card being taken
    // back.
    const QString number = (Mode == QLatin1Char('F') ? edtNewCardNo : edtCardNo)->text().trimmed();
    if (number.isEmpty()) {
        say(QStringLiteral("请输入卡号！"));
        return false;
    }
    if (cbxType->currentIndex() < 0) {
        say(QStringLiteral("请选择会员卡类型！"));
        return false;
    }
    // Both flags are needed because a failed conversion gives 0, which would pass as a valid
    // value. An empty field is refused, and so is a discount of "12.5", since toInt takes whole
    // numbers only.
    bool okDisc = false, okOver = false;
    const int discount = edtDiscount->text().trimmed().toInt(&okDisc);
    const double overdraft = edtOverdraft->text().trimmed().toDouble(&okOver);
    if (!okDisc || discount < 0 || discount > 100 || !okOver || overdraft < 0) {
        say(QStringLiteral("折扣应在0到100之间，透支额度不能小于0！"));
        return false;
    }
    // The list gets its full length first, so each slot can be set by its name in any order and
    // text slots that are not set go out as empty strings.
    QVariantList a(A::Count, QString());
    a[A::OperatorID] = GetOperatorID();
    a[A::CompanyID] = GetCompanyID();
    a[A::Mode] = QString(Mode);
    a[A::CardID] = CardID;
    a[A::CardNo] = number;
    a[A::MemberTypeID] = cbxType->currentData().toInt();
    a[A::ClientID] = edtClientID->text().trimmed();
    a[A::HolderName] = edtHolderName->text().trimmed();
    a[A::HolderTel] = edtHolderTel->text().trimmed();
    a[A::HolderBirth] = edtHolderBirth->text().trimmed();
    a[A::HolderAdd] = edtHolderAdd->text().trimmed();
    a[A::BeginDate] = edtBeginDate->text().trimmed();
    a[A::EndDate] = edtEndDate->text().trimmed();
    // Outside mode A an empty password is sent, whatever the disabled field holds.
    a[A::Password] = Mode == QLatin1Char('A') ? edtPassword->text() : QString();
    a[A::Discount] = discount;
    a[A::LimitOverdrawMoney] = overdraft;
    // The position in the list is the stored state, the reverse of what LoadCard does.
    a[A::CardState] = cbxState->currentIndex();
    a[A::CarID] = 0;
    a[A::Memo] = edtMemo->text();
    // Holds the place of the output value. The code that counts is the one callList takes from the
    // answer.
    a[A::Result] = -9;
    bool called = false;
    const int result = callList(disp::SaveMemberCard, a, called);
    // The number already in use is tested first to give it its own message; resultOk would show
    // just the code. The dialog stays open for another number.
    if (called && result == -4) {
        say(QStringLiteral("此卡号已经存在,请换一个卡号！"));
        return false;
    }
    if (!resultOk(called, result, QStringLiteral("保存会员卡")))
        return false;
    // On success the answer is the card's id, which for a new card is known only now.
    CardID = result;
    return true;
}

// Answers true only when OK was pressed and Save succeeded, which the card list uses to decide
// whether to read its rows again. Mode A starts with an empty form; the others need an existing
// card first.
bool ShowVIPCardEdit(const QString& CardNo, int, QChar Mode, TClientDataSet*)
{
    if (!booksOpened() || !cardsUsable())
        return false;
    TfrmEditBasicVIPCard f(Mode, QApplication::activeWindow());
    if (Mode != QLatin1Char('A')) {
        // The number is looked for in three places in turn: the argument, the reader when one is
        // in use, and the input box. Each is tried only while the number is still empty, and
        // cancelling the box ends the whole operation.
        QString number = CardNo.trimmed();
        if (number.isEmpty() && IsIcCardInUse(false))
            ReadCardNoFromReader(number);
        if (number.isEmpty()
            && !InputMemberCardNo(4, 0, QStringLiteral("会员卡号录入"),
                                  Mode == QLatin1Char('F') ? QStringLiteral("请输入要回收的储值卡号：") : QStringLiteral("请输入会员卡号："),
                                  number))
            return false;
        // LoadCard has shown its message by now, so a wrong number ends here without opening the
        // form.
        if (!f.LoadCard(number))
            return false;
    }
    return f.exec() == QDialog::Accepted;
}

// ---- top-up and withdrawal -------------------------------------------------------------------------

TfrmEditCardAddMoney::TfrmEditCardAddMoney(int M, QWidget* Parent) : QDialog(Parent), Mode(M)
{
    // Mode 1 is a top-up and any other value a withdrawal. The mode settles the captions here, and
    // the sign, the operation and the password check in Save.
    setObjectName(QStringLiteral("TfrmEditCardAddMoney"));
    setWindowTitle(Mode == 1 ? QStringLiteral("VIP卡充值") : QStringLiteral("VIP卡取款"));
    auto* lay = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    lay->addLayout(f);
    edtCardNo = line(f, "edtCardNo", QStringLiteral("卡号"), this);
    // Display only: Save puts the balance from the books here after the amount has been booked.
    edtBalance = line(f, "edtBalance", QStringLiteral("余额"), this);
    edtBalance->setReadOnly(true);
    edtAmount = line(f, "edtAmount", Mode == 1 ? QStringLiteral("充值金额") : QStringLiteral("取款金额"), this);
    bbRead = new QPushButton(QStringLiteral("读卡"), this);
    bbRead->setObjectName(QStringLiteral("bbRead"));
    f->addRow(QString(), bbRead);
    connect(bbRead, &QPushButton::clicked, this, [this] { readInto(edtCardNo); });
    buttons(this, lay, bbSave, bbCancel, [this] { return Save(); });
}

bool TfrmEditCardAddMoney::Save()
{
    bool ok = false;
    const double amount = edtAmount->text().trimmed().toDouble(&ok);
    // The amount is typed without a sign in both modes, so zero and negative input is refused;
    // 0.01 is the smallest amount accepted. Save adds the sign itself.
    if (!ok || amount < 0.01) {
        say(QStringLiteral("请输入正确的金额！"));
        return false;
    }
    // The direction goes out twice, as operation and as sign: topping up 50 is operation 1 with
    // 50, withdrawing 50 is operation 2 with -50. The bill id is 0 because no bill is involved.
    // ApplyCardStoredValue reports its own failures, so a false is passed on without another
    // message.
    QString holder;
    int log = 0;
    // A withdrawal needs the card's password; a top-up does not.
    if (!ApplyCardStoredValue(edtCardNo->text(), Mode == 1 ? 1 : 2, Mode == 1 ? amount : -amount, 0, holder, log, Mode != 1))
        return false;
    // The row is read afresh to show the balance as the books now have it. The money has been
    // booked already, so a failure of this read does not turn the save into a failure.
    std::unique_ptr<TClientDataSet> ds(ownDataSet());
    if (OpenMemberCardRow(ds.get(), edtCardNo->text()))
        edtBalance->setText(ds->FieldByName(QStringLiteral("BalanceMoney"))->AsString());
    // Written after the booking succeeded, so an operation that was refused leaves no entry in the
    // work log. The amount is logged without its sign; the text names the direction.
    WriteWorkLog(QStringLiteral("会员卡"), Mode == 1 ? QStringLiteral("储值卡充值") : QStringLiteral("储值卡取款"),
                 edtCardNo->text().trimmed() + QLatin1Char(' ') + QString::number(amount, 'f', 2));
    return true;
}

void ShowCardAddMoney(int Mode)
{
    if (!booksOpened() || !cardsUsable())
        return;
    TfrmEditCardAddMoney f(Mode, QApplication::activeWindow());
    // Only a convenience: without a reader the field stays empty and the number is typed, or read
    // later with the button.
    readInto(f.edtCardNo);
    f.exec();
}

// ---- points --------------------------------------------------------------------------------------

TfrmEditIntegralDispose::TfrmEditIntegralDispose(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("TfrmEditIntegralDispose"));
    setWindowTitle(QStringLiteral("积分处理"));
    auto* lay = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    lay->addLayout(f);
    edtCardNo = line(f, "edtCardNo", QStringLiteral("卡号"), this);
    // Save takes position 1 as redeeming and anything else as adding, so the order of the two
    // items matters.
    cbxKind = combo(f, "cbxKind", QStringLiteral("处理方式"), {QStringLiteral("增加积分"), QStringLiteral("兑换积分")}, this);
    edtPoints = line(f, "edtPoints", QStringLiteral("积分"), this);
    edtMemo = line(f, "edtMemo", QStringLiteral("说明"), this);
    edtTotal = line(f, "edtTotal", QStringLiteral("现有积分"), this);
    edtTotal->setReadOnly(true);
    buttons(this, lay, bbSave, bbCancel, [this] { return Save(); });
}

bool TfrmEditIntegralDispose::Save()
{
    bool ok = false;
    const double points = edtPoints->text().trimmed().toDouble(&ok);
    // Points are entered as a positive number for both kinds; the sign is set from the chosen kind
    // further down.
    if (!ok || points <= 0) {
        say(QStringLiteral("请输入正确的积分！"));
        return false;
    }
    // The check also opens the card's row in this data set, and the card's id is read from it
    // afterwards. It must therefore succeed before the id is used.
    std::unique_ptr<TClientDataSet> ds(ownDataSet());
    if (!CheckMemberCardActive(ds.get(), edtCardNo->text())) {
        say(QStringLiteral("无此会员卡,请核实！"));
        return false;
    }
    const int id = ds->FieldByName(QStringLiteral("CardID"))->AsInteger();
    const bool redeem = cbxKind->currentIndex() == 1;
    // Both are output values of the call, handed over through Var. They mean something only when
    // the call went through.
    QVariant total = 0.0;
    int result = -9;
    // Sign and kind must agree: adding 100 sends 100 with kind 1, redeeming 100 sends -100 with
    // kind 2.
    const bool called = DataModule1->TryCall(disp::ChangePoints, GetOperatorID(), GetCompanyID(), id, redeem ? -points : points,
                                              redeem ? 2 : 1, edtMemo->text(), Var(total), Var(result));
    // The server decides whether the card has enough points, so no balance is compared here
    // beforehand.
    if (called && result == -3) {
        say(QStringLiteral("积分不足，不能兑换！"));
        return false;
    }
    if (!resultOk(called, result, QStringLiteral("积分处理")))
        return false;
    edtTotal->setText(QString::number(total.toDouble()));
    return true;
}

void ShowIntegralDispose(int, const QString& CardNo)
{
    if (!booksOpened() || !cardsUsable())
        return;
    TfrmEditIntegralDispose f(QApplication::activeWindow());
    // A number given by the caller has priority; the reader is asked only when there is none.
    f.edtCardNo->setText(CardNo);
    if (CardNo.isEmpty())
        readInto(f.edtCardNo);
    f.exec();
}

// ---- card types and the points rule ------------------------------------------------------------------

TfrmEditMemberType::TfrmEditMemberType(int ID, bool PointsOnly, QWidget* Parent) : QDialog(Parent), TypeID(ID)
{
    // The same form edits a whole card type or, with PointsOnly, just its points rule. In both
    // cases Save sends every field.
    setObjectName(QStringLiteral("TfrmEditMemberType"));
    setWindowTitle(PointsOnly ? QStringLiteral("积分设置") : QStringLiteral("会员卡类型"));
    auto* lay = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    lay->addLayout(f);
    cbxType = combo(f, "cbxType", QStringLiteral("卡类型"), {}, this);
    edtName = line(f, "edtName", QStringLiteral("类型名称"), this);
    edtDiscount = line(f, "edtDiscount", QStringLiteral("折扣(%)"), this);
    cbxAutoDiscount = combo(f, "cbxAutoDiscount", QStringLiteral("自动折扣"), {QStringLiteral("否"), QStringLiteral("是")}, this);
    cbxSaveCard = combo(f, "cbxSaveCard", QStringLiteral("储值卡"), {QStringLiteral("否"), QStringLiteral("是")}, this);
    edtLimitSumTo = line(f, "edtLimitSumTo", QStringLiteral("每日消费限额"), this);
    edtLimitCount = line(f, "edtLimitCount", QStringLiteral("使用次数"), this);
    edtHourBegin = line(f, "edtHourBegin", QStringLiteral("允许使用开始时间"), this);
    edtHourEnd = line(f, "edtHourEnd", QStringLiteral("允许使用结束时间"), this);
    // The text of the chosen item is what is stored and what LoadType looks up again, so these
    // names must stay exactly as the stored ones. The blank first entry stands for no price field.
    cbxPriceField = combo(f, "cbxPriceField", QStringLiteral("会员价"),
                          {QString(), QStringLiteral("MemberPrice1"), QStringLiteral("MemberPrice2"), QStringLiteral("MemberPrice3"),
                           QStringLiteral("MemberPrice4"), QStringLiteral("MemberPrice5")},
                          this);
    cbxKeepBillPrice = combo(f, "cbxKeepBillPrice", QStringLiteral("保持单据价格"), {QStringLiteral("否"), QStringLiteral("是")}, this);
    edtPerMoney = line(f, "edtPerMoney", QStringLiteral("每消费金额"), this);
    edtIntegral = line(f, "edtIntegral", QStringLiteral("积分"), this);
    edtBaseMoney = line(f, "edtBaseMoney", QStringLiteral("起点金额"), this);
    edtBands = line(f, "edtBands", QStringLiteral("折扣分段(起,止,折扣;…)"), this);
    edtFreeWares = line(f, "edtFreeWares", QStringLiteral("计次商品(商品编号,次数;…)"), this);
    buttons(this, lay, bbSave, bbCancel, [this] { return Save(); });
    // The list is filled before its change signal is connected. Adding the first item makes it
    // current, which would otherwise start LoadType in the middle of the set-up.
    std::unique_ptr<TClientDataSet> ds(ownDataSet());
    if (OpenQueryToDataSet(ds.get(), QStringLiteral("SELECT MemberTypeID, MemberTypeName FROM AAAAACZ ORDER BY MemberTypeID")))
        for (ds->First(); !ds->Eof(); ds->Next())
            cbxType->addItem(ds->Fields(1)->AsString(), ds->Fields(0)->AsInteger());
    cbxType->setVisible(PointsOnly);
    f->labelForField(cbxType)->setVisible(PointsOnly);
    // The other fields are hidden, not left out: LoadType still fills them and Save sends them
    // back, so changing the points rule keeps the rest of the type as it was stored.
    if (PointsOnly) {
        for (QWidget* w : std::initializer_list<QWidget*>{edtName, edtDiscount, cbxAutoDiscount, cbxSaveCard, edtLimitSumTo, edtLimitCount,
                                                          edtHourBegin, edtHourEnd, cbxPriceField, cbxKeepBillPrice, edtBands,
                                                          edtFreeWares}) {
            w->setVisible(false);
            f->labelForField(w)->setVisible(false);
        }
        connect(cbxType, &QComboBox::currentIndexChanged, this, [this] { LoadType(cbxType->currentData().toInt()); });
        // With no type given the first one is taken. TypeID must name an existing type here,
        // because Save treats 0 as a new type.
        if (TypeID <= 0 && cbxType->count() > 0)
            TypeID = cbxType->itemData(0).toInt();
        // This emits the change signal only if the index really changes. For the first type it is
        // already 0 and nothing is loaded, which is one reason for the LoadType call at the end.
        cbxType->setCurrentIndex(cbxType->findData(TypeID));
    }
    // Starting values for a new type. They also overwrite anything the signal above has just
    // loaded, so the final LoadType has to come after them.
    edtDiscount->setText(QStringLiteral("100"));
    for (QLineEdit* e : {edtLimitSumTo, edtLimitCount, edtPerMoney, edtIntegral, edtBaseMoney})
        e->setText(QStringLiteral("0"));
    if (TypeID > 0)
        LoadType(TypeID);
}

// Loads one type with its discount bands and free wares into the form. It runs at opening and, in
// the points form, each time another type is picked.
void TfrmEditMemberType::LoadType(int ID)
{
    // Save writes to the type in TypeID, so picking another type in the points form also changes
    // which one is saved.
    TypeID = ID;
    std::unique_ptr<TClientDataSet> ds(ownDataSet());
    if (!OpenQueryToDataSet(ds.get(), QStringLiteral("SELECT MemberTypeName, Discount, AutoDiscount, IsSaveCard, LimitSumTo, LimitCount, "
                                                     "LimitUserBegin, LimitUserEnd, PriceField, KeepBillPrice, SetPerMoney, SetIntegral, "
                                                     "SetBaseMoney FROM AAAAACZ WHERE MemberTypeID = %1")
                                          .arg(ID))
        || ds->IsEmpty())
        return;
    // The fields are read by position: a column added to the SELECT or moved within it shifts
    // every index below.
    edtName->setText(ds->Fields(0)->AsString());
    edtDiscount->setText(ds->Fields(1)->AsString());
    cbxAutoDiscount->setCurrentIndex(ds->Fields(2)->AsInteger() == 1 ? 1 : 0);
    cbxSaveCard->setCurrentIndex(ds->Fields(3)->AsInteger() == 1 ? 1 : 0);
    edtLimitSumTo->setText(ds->Fields(4)->AsString());
    edtLimitCount->setText(ds->Fields(5)->AsString());
    edtHourBegin->setText(ds->Fields(6)->AsString());
    edtHourEnd->setText(ds->Fields(7)->AsString());
    // The item is found by its text; an empty stored name selects the blank first entry.
    cbxPriceField->setCurrentText(ds->Fields(8)->AsString());
    cbxKeepBillPrice->setCurrentIndex(ds->Fields(9)->AsInteger() == 1 ? 1 : 0);
    edtPerMoney->setText(ds->Fields(10)->AsString());
    edtIntegral->setText(ds->Fields(11)->AsString());
    edtBaseMoney->setText(ds->Fields(12)->AsString());
    // The bands become one line of text, three values each and semicolons between them. Rows 0-100
    // at 95 and 100-500 at 90 read "0,100,95;100,500,90", the form in which Save sends them back.
    QStringList bands;
    // The data set is used again for this query, so the type's own fields had to be copied into
    // the form first.
    if (OpenQueryToDataSet(ds.get(), QStringLiteral("SELECT DiscountBegin, DiscountEnd, DiscountRate FROM AAAAACY WHERE MemberTypeID = %1 "
                                                    "ORDER BY DiscountBegin")
                                         .arg(ID)))
        for (ds->First(); !ds->Eof(); ds->Next())
            bands << QStringLiteral("%1,%2,%3").arg(ds->Fields(0)->AsString(), ds->Fields(1)->AsString(), ds->Fields(2)->AsString());
    edtBands->setText(bands.join(QLatin1Char(';')));
    // Written like the bands but with two values each: three uses of ware W01 and five of W02 read
    // "W01,3;W02,5". The ware number is trimmed so that padding from the database does not get
    // into the text.
    QStringList free;
    if (OpenQueryToDataSet(ds.get(), QStringLiteral("SELECT WareID, FreeCount FROM AAAACFF WHERE CardTypeID = %1 ORDER BY WareID").arg(ID)))
        for (ds->First(); !ds->Eof(); ds->Next())
            free << QStringLiteral("%1,%2").arg(ds->Fields(0)->AsString().trimmed(), ds->Fields(1)->AsString());
    edtFreeWares->setText(free.join(QLatin1Char(';')));
}

bool TfrmEditMemberType::Save()
{
    namespace A = args::SaveMemberType;
    if (edtName->text().trimmed().isEmpty()) {
        say(QStringLiteral("请输入类型名称！"));
        return false;
    }
    QVariantList a(A::Count, QString());
    a[A::OperatorID] = GetOperatorID();
    a[A::CompanyID] = GetCompanyID();
    // A positive TypeID changes that type; otherwise a new one is added.
    a[A::Mode] = TypeID > 0 ? QStringLiteral("M") : QStringLiteral("A");
    a[A::MemberTypeID] = TypeID;
    a[A::MemberTypeName] = edtName->text().trimmed();
    a[A::Discount] = edtDiscount->text().trimmed().toInt();
    a[A::AutoDiscount] = cbxAutoDiscount->currentIndex() == 1;
    a[A::IsSaveCard] = cbxSaveCard->currentIndex() == 1;
    a[A::LimitSumTo] = edtLimitSumTo->text().trimmed().toDouble();
    a[A::LimitCount] = edtLimitCount->text().trimmed().toInt();
    a[A::HourBegin] = edtHourBegin->text().trimmed();
    a[A::HourEnd] = edtHourEnd->text().trimmed();
    a[A::SetPerMoney] = edtPerMoney->text().trimmed().toDouble();
    a[A::SetIntegral] = edtIntegral->text().trimmed().toDouble();
    a[A::SetBaseMoney] = edtBaseMoney->text().trimmed().toDouble();
    a[A::PriceField] = cbxPriceField->currentText();
    a[A::KeepBillPrice] = cbxKeepBillPrice->currentIndex() == 1;
    // Bands and free wares go out as typed. The server judges them and answers with the codes
    // handled below.
    a[A::Bands] = edtBands->text().trimmed();
    a[A::FreeWares] = edtFreeWares->text().trimmed();
    a[A::Result] = -9;
    bool called = false;
    const int result = callList(disp::SaveMemberType, a, called);
    // Bands that overlap: the text in the form is kept, so the user can correct it and press OK
    // again.
    if (called && result == -3) {
        say(QStringLiteral("折扣分段有重叠，请修改！"));
        return false;
    }
    // -1 is put down to the free wares only when some were entered. With that field empty the code
    // falls through to the general message.
    if (called && result == -1 && !edtFreeWares->text().trimmed().isEmpty()) {
        say(QStringLiteral("计次商品有误(商品须存在且不是类别、不能重复、次数至少为1)，请修改！"));
        return false;
    }
    if (!resultOk(called, result, QStringLiteral("保存会员卡类型")))
        return false;
    // The answer is the type's id. Once it is kept, saving the same form again would change this
    // type and not add a second one.
    TypeID = result;
    return true;
}

// Opens the type form for the points rule alone, with 0 so that the first type is shown. Answers 1
// after a successful save and 0 in all other cases.
int ShowIntegralSet()
{
    if (!cardsUsable())
        return 0;
    TfrmEditMemberType f(0, true, QApplication::activeWindow());
    return f.exec() == QDialog::Accepted ? 1 : 0;
}

// ---- password ------------------------------------------------------------------------------------

TfrmAlterMemberCardPassword::TfrmAlterMemberCardPassword(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("TfrmAlterMemberCardPassword"));
    setWindowTitle(QStringLiteral("会员卡密码修改"));
    auto* lay = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    lay->addLayout(f);
    edtCardNo = line(f, "edtCardNo", QStringLiteral("卡号"), this);
    edtOld = line(f, "edtOld", QStringLiteral("原密码"), this);
    edtNew = line(f, "edtNew", QStringLiteral("新密码"), this);
    edtAgain = line(f, "edtAgain", QStringLiteral("确认新密码"), this);
    for (QLineEdit* e : {edtOld, edtNew, edtAgain})
        e->setEchoMode(QLineEdit::Password);
    buttons(this, lay, bbSave, bbCancel, [this] { return Save(); });
}

bool TfrmAlterMemberCardPassword::Save()
{
    // The two entries are compared here because the server receives the new password just once and
    // could not notice a slip in typing.
    if (edtNew->text() != edtAgain->text()) {
        say(QStringLiteral("两次输入的新密码不一致！"));
        return false;
    }
    std::unique_ptr<TClientDataSet> ds(ownDataSet());
    // Needed for the card's id, which the change is sent with; the number typed in the form is not
    // part of that call.
    if (!CheckMemberCardActive(ds.get(), edtCardNo->text())) {
        say(QStringLiteral("无此会员卡,请核实！"));
        return false;
    }
    int result = -9;
    const bool called = DataModule1->TryCall(disp::ChangeCardPassword, GetOperatorID(), GetCompanyID(),
                                              ds->FieldByName(QStringLiteral("CardID"))->AsInteger(), edtOld->text(), edtNew->text(),
                                              Var(result));
    // The old password is checked by the server as part of the change, so there is no separate
    // verification before the call.
    if (called && result == -1) {
        say(QStringLiteral("原密码不正确！"));
        return false;
    }
    return resultOk(called, result, QStringLiteral("修改会员卡密码"));
}

void ShowAlterMemberCardPassword()
{
    if (!cardsUsable())
        return;
    TfrmAlterMemberCardPassword f(QApplication::activeWindow());
    readInto(f.edtCardNo);
    f.exec();
}

// ---- free uses -----------------------------------------------------------------------------------

TfrmEditMemberFreeWareItem::TfrmEditMemberFreeWareItem(QChar M, QWidget* Parent) : QDialog(Parent), Mode(M)
{
    // Mode A adds uses and any other mode takes them away. Besides the title, the mode decides
    // only the sign of the count in Save.
    setObjectName(QStringLiteral("TfrmEditMemberFreeWareItem"));
    setWindowTitle(Mode == QLatin1Char('A') ? QStringLiteral("免费项目次数增加") : QStringLiteral("免费项目次数减少"));
    auto* lay = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    lay->addLayout(f);
    edtCardNo = line(f, "edtCardNo", QStringLiteral("卡号"), this);
    edtWareID = line(f, "edtWareID", QStringLiteral("商品编号"), this);
    edtCount = line(f, "edtCount", QStringLiteral("次数"), this);
    edtLeft = line(f, "edtLeft", QStringLiteral("剩余次数"), this);
    edtLeft->setReadOnly(true);
    buttons(this, lay, bbSave, bbCancel, [this] { return Save(); });
}

bool TfrmEditMemberFreeWareItem::Save()
{
    bool ok = false;
    const int count = edtCount->text().trimmed().toInt(&ok);
    // Only whole numbers above zero are taken, because the mode supplies the sign. Empty text
    // fails the conversion and is refused too.
    if (!ok || count <= 0) {
        say(QStringLiteral("请输入正确的次数！"));
        return false;
    }
    std::unique_ptr<TClientDataSet> ds(ownDataSet());
    if (!CheckMemberCardActive(ds.get(), edtCardNo->text())) {
        say(QStringLiteral("无此会员卡,请核实！"));
        return false;
    }
    QVariant left = 0;
    int result = -9;
    // The count goes out signed: 3 is sent as 3 in mode A and as -3 otherwise. The uses that
    // remain come back in left.
    const bool called = DataModule1->TryCall(disp::ChangeFreeUses, GetOperatorID(), GetCompanyID(),
                                              ds->FieldByName(QStringLiteral("CardID"))->AsInteger(), edtWareID->text().trimmed(),
                                              Mode == QLatin1Char('A') ? count : -count, Var(left), Var(result));
    // Taking away more uses than the card has left is refused by the server, so the form makes no
    // comparison of its own.
    if (called && result == -3) {
        say(QStringLiteral("剩余次数不足！"));
        return false;
    }
    // In this call -1 is reported as an unknown ware; in the password call the same code means a
    // wrong old password. The codes belong to each method and cannot be shared between the forms.
    if (called && result == -1) {
        say(QStringLiteral("无此商品,请核实！"));
        return false;
    }
    if (!resultOk(called, result, QStringLiteral("修改免费项目次数")))
        return false;
    edtLeft->setText(QString::number(left.toInt()));
    return true;
}

void ShowMemberFreeWareEdit(const QString& CardNo, QChar Mode)
{
    if (!booksOpened() || !cardsUsable())
        return;
    TfrmEditMemberFreeWareItem f(Mode, QApplication::activeWindow());
    // This window does not ask the reader. The card is the one the caller names, or one typed into
    // the field.
    f.edtCardNo->setText(CardNo);
    f.exec();
}

// ---- reader and card key -------------------------------------------------------------------------

TfrmSetupCardHardware::TfrmSetupCardHardware(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("TfrmSetupCardHardware"));
    setWindowTitle(QStringLiteral("设置读卡器参数"));
    auto* lay = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    lay->addLayout(f);
    // The position is stored as CardKind, so the order must stay 0 typed numbers, 1 magnetic, 2
    // IC, 3 RF.
    cbxCardKind = combo(f, "cbxCardKind", QStringLiteral("会员卡类型"),
                        {QStringLiteral("手工输入卡号"), QStringLiteral("磁卡"), QStringLiteral("IC卡"), QStringLiteral("射频卡")}, this);
    cbxLibrary = combo(f, "cbxLibrary", QStringLiteral("读卡器驱动"), cardreader::ReaderLibraryNames(), this);
    edtPort = line(f, "edtPort", QStringLiteral("端口"), this);
    bbTest = new QPushButton(QStringLiteral("测试读卡"), this);
    bbTest->setObjectName(QStringLiteral("bbTest"));
    f->addRow(QString(), bbTest);
    connect(bbTest, &QPushButton::clicked, this, [this] { TestReader(); });
    buttons(this, lay, bbSave, bbCancel, [this] { return Save(); });
    const TCardReaderSetup s = ReadCardReaderSetup();
    cbxCardKind->setCurrentIndex(s.CardKind);
    // Without a stored library the first name in the list stays selected.
    if (!s.Library.isEmpty())
        cbxLibrary->setCurrentText(s.Library);
    edtPort->setText(QString::number(s.Port));
}

bool TfrmSetupCardHardware::Save()
{
    bool ok = false;
    const int port = edtPort->text().trimmed().toInt(&ok);
    // Port 0 is accepted; text that is not a number is refused, since its conversion to 0 would
    // otherwise look like a real port.
    if (!ok || port < 0) {
        say(QStringLiteral("请输入正确的端口号！"));
        return false;
    }
    // The values are matched to the fields of TCardReaderSetup by position: card kind, library,
    // port. A field added in between would shift them.
    WriteCardReaderSetup({cbxCardKind->currentIndex(), cbxLibrary->currentText(), port});
    return true;
}

// Tries the reader with the library and port now in the form, so a set-up can be tested before it
// is saved. It uses a reader object of its own and leaves the stored settings alone.
bool TfrmSetupCardHardware::TestReader()
{
    cardreader::TCardReader r;
    // An empty MemberCardReaderFolder means the program's own folder, so it is replaced before the
    // library is looked for.
    if (!r.Open(MemberCardReaderFolder.isEmpty() ? GetExeDir() : MemberCardReaderFolder, cbxLibrary->currentText(),
                edtPort->text().trimmed().toInt())) {
        say(r.LastError());
        return false;
    }
    QString no;
    if (!r.ReadCardNo(no)) {
        say(r.LastError());
        return false;
    }
    say(QStringLiteral("读卡成功，卡号：") + no);
    return true;
}

void ShowCardHardwareSetup()
{
    TfrmSetupCardHardware f(QApplication::activeWindow());
    f.exec();
}

TfrmSetupCardPassword::TfrmSetupCardPassword(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("TfrmSetupCardPassword"));
    setWindowTitle(QStringLiteral("初始化储值卡参数(只允许管理员操作)"));
    auto* lay = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    lay->addLayout(f);
    edtKey = line(f, "edtKey", QStringLiteral("储值卡密钥"), this);
    edtAgain = line(f, "edtAgain", QStringLiteral("确认密钥"), this);
    edtKey->setEchoMode(QLineEdit::Password);
    edtAgain->setEchoMode(QLineEdit::Password);
    buttons(this, lay, bbSave, bbCancel, [this] { return Save(); });
}

bool TfrmSetupCardPassword::Save()
{
    // ShowCardPasswordSetup asks for the same right before opening the window. It is asked again
    // here because Save is what changes the key, however the dialog was opened.
    if (!CheckRight(0, 1, true))
        return false;
    // The key is taken exactly as typed, without trimming, so blanks count towards the six
    // characters and must match in both fields. One message covers both conditions.
    if (edtKey->text().size() < 6 || edtKey->text() != edtAgain->text()) {
        say(QStringLiteral("密钥至少6位，两次输入应一致！"));
        return false;
    }
    // The key is kept sealed by the server and shown nowhere.
    if (SetServerConfig(QStringLiteral("MemberCardKey"), edtKey->text(), QStringLiteral("储值卡密钥")) < 0) {
        say(QStringLiteral("保存储值卡密钥失败！"));
        return false;
    }
    return true;
}

void ShowCardPasswordSetup()
{
    if (!CheckRight(0, 1, true))
        return;
    TfrmSetupCardPassword f(QApplication::activeWindow());
    f.exec();
}

// ---- the card list -------------------------------------------------------------------------------

TfrmQueryVIPBaseInfo::TfrmQueryVIPBaseInfo(int Right, QChar M, QWidget* Parent) : QWidget(Parent), RightID(Right), Mode(M)
{
    // Mode T lists the card types, R the discount bands of the types, and other values the cards
    // themselves.
    setObjectName(QStringLiteral("TfrmQueryVIPBaseInfo"));
    setWindowTitle(Mode == QLatin1Char('T')   ? QStringLiteral("会员卡类型")
                   : Mode == QLatin1Char('R') ? QStringLiteral("会员卡折扣")
                                              : QStringLiteral("通用会员卡基础信息"));
    auto* lay = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    bbAdd = new QPushButton(QStringLiteral("新增"), this);
    bbEdit = new QPushButton(QStringLiteral("修改"), this);
    bbDelete = new QPushButton(QStringLiteral("删除"), this);
    bbRefresh = new QPushButton(QStringLiteral("刷新"), this);
    for (QPushButton* b : {bbAdd, bbEdit, bbDelete, bbRefresh})
        bar->addWidget(b);
    bar->addStretch();
    lay->addLayout(bar);
    Grid = new QTableWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    lay->addWidget(Grid);
    // Only types can be deleted from this window, and DeleteCurrent tests the mode again for
    // itself.
    bbDelete->setVisible(Mode == QLatin1Char('T'));
    connect(bbAdd, &QPushButton::clicked, this, [this] { EditCurrent(true); });
    connect(bbEdit, &QPushButton::clicked, this, [this] { EditCurrent(false); });
    connect(bbDelete, &QPushButton::clicked, this, [this] { DeleteCurrent(); });
    connect(bbRefresh, &QPushButton::clicked, this, [this] { Refresh(); });
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this] { EditCurrent(false); });
    Refresh();
}

// Chooses query and captions by mode and then fills the grid with one common loop. The captions
// must match the selected columns in number and order, and the first column must stay the key that
// EditCurrent and DeleteCurrent read.
void TfrmQueryVIPBaseInfo::Refresh()
{
    QString sql;
    QStringList captions;
    if (Mode == QLatin1Char('T')) {
        sql = QStringLiteral("SELECT MemberTypeID, MemberTypeName, Discount, CASE WHEN AutoDiscount = 1 THEN '是' ELSE '否' END, "
                             "CASE WHEN IsSaveCard = 1 THEN '是' ELSE '否' END, SetPerMoney, SetIntegral, SetBaseMoney FROM AAAAACZ "
                             "ORDER BY MemberTypeID");
        captions = {QStringLiteral("编号"), QStringLiteral("类型名称"), QStringLiteral("折扣"), QStringLiteral("自动折扣"), QStringLiteral("储值卡"),
                    QStringLiteral("每消费金额"), QStringLiteral("积分"), QStringLiteral("起点金额")};
    } else if (Mode == QLatin1Char('R')) {
        // One row per band: a type with three bands appears three times, and a type without bands
        // does not appear at all.
        sql = QStringLiteral("SELECT T.MemberTypeID, T.MemberTypeName, Y.DiscountBegin, Y.DiscountEnd, Y.DiscountRate FROM AAAAACY Y "
                             "JOIN AAAAACZ T ON T.MemberTypeID = Y.MemberTypeID ORDER BY T.MemberTypeID, Y.DiscountBegin");
        captions = {QStringLiteral("编号"), QStringLiteral("类型名称"), QStringLiteral("金额从"), QStringLiteral("金额到"), QStringLiteral("折扣")};
    } else {
        // The left join keeps cards whose type is not found and shows them with an empty type
        // name. States other than 0 and 1 are shown as stopped.
        sql = QStringLiteral("SELECT C.CardNo, COALESCE(T.MemberTypeName, ''), C.HolderName, C.HolderTel, C.BalanceMoney, "
                             "C.LimitOverdrawMoney, C.IntegralSumValue, C.LastCount, CASE C.CardState WHEN 0 THEN '使用' WHEN 1 THEN "
                             "'挂失' ELSE '停用' END, C.BeginDate, C.EndDate FROM AAAAACW C LEFT JOIN AAAAACZ T ON "
                             "T.MemberTypeID = C.MemberTypeID ORDER BY C.CardNo");
        captions = {QStringLiteral("卡号"), QStringLiteral("卡类型"), QStringLiteral("持卡人"), QStringLiteral("电话"), QStringLiteral("余额"),
                    QStringLiteral("透支额度"), QStringLiteral("积分"), QStringLiteral("余次"), QStringLiteral("状态"),
                    QStringLiteral("开始日期"), QStringLiteral("结束日期")};
    }
    // clear also removes the header texts, so the captions are set again after it. It keeps the
    // number of rows, which is why that is set to 0 separately.
    Grid->clear();
    Grid->setColumnCount(int(captions.size()));
    Grid->setHorizontalHeaderLabels(captions);
    Grid->setRowCount(0);
    std::unique_ptr<TClientDataSet> ds(ownDataSet());
    // If the query fails, the grid stays empty under its new captions; the old rows are already
    // gone.
    if (!OpenQueryToDataSet(ds.get(), sql))
        return;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const int r = Grid->rowCount();
        Grid->insertRow(r);
        for (int c = 0; c < int(captions.size()); ++c)
            Grid->setItem(r, c, new QTableWidgetItem(ds->Fields(c)->AsString()));
    }
}

void TfrmQueryVIPBaseInfo::EditCurrent(bool New)
{
    const int row = Grid->currentRow();
    // The key is the text of the first column: a card number in the card list, a type id in the
    // other two. It stays empty for a new record, so the selected row plays no part then.
    const QString key = !New && row >= 0 && Grid->item(row, 0) ? Grid->item(row, 0)->text() : QString();
    if (!New && key.isEmpty())
        return;
    bool saved = false;
    if (Mode == QLatin1Char('C')) {
        // Either right is enough to edit: 323 or the right this window was opened with. Without
        // both, an existing card opens in mode R and can only be looked at.
        const bool mayEdit = CheckRight(323, 2, false) || CheckRight(RightID, 2, false);
        saved = ShowVIPCardEdit(key, 1, New ? QLatin1Char('A') : (mayEdit ? QLatin1Char('M') : QLatin1Char('R')), nullptr);
    } else {
        // The list of bands is edited through its type as well, since its first column is the
        // type's id. An id of 0 makes the form add a type.
        TfrmEditMemberType f(New ? 0 : key.toInt(), false, this);
        saved = f.exec() == QDialog::Accepted;
    }
    if (saved)
        Refresh();
}

void TfrmQueryVIPBaseInfo::DeleteCurrent()
{
    namespace A = args::SaveMemberType;
    const int row = Grid->currentRow();
    // The mode and the selected row are tested here too, so a call that does not come from the
    // button cannot delete anything by mistake.
    if (Mode != QLatin1Char('T') || row < 0 || !Grid->item(row, 0))
        return;
    if (!AskYes(QStringLiteral("提示"), QStringLiteral("确定要删除此会员卡类型吗？")))
        return;
    QVariantList a(A::Count, QString());
    a[A::OperatorID] = GetOperatorID();
    a[A::CompanyID] = GetCompanyID();
    a[A::Mode] = QStringLiteral("D");
    a[A::MemberTypeID] = Grid->item(row, 0)->text().toInt();
    // Numbers and flags get values of their own kind in place of the empty strings the list was
    // filled with. For a deletion only the mode and the type's id carry information.
    for (int i : {int(A::Discount), int(A::LimitCount)})
        a[i] = 0;
    for (int i : {int(A::AutoDiscount), int(A::IsSaveCard), int(A::KeepBillPrice)})
        a[i] = false;
    for (int i : {int(A::LimitSumTo), int(A::SetPerMoney), int(A::SetIntegral), int(A::SetBaseMoney)})
        a[i] = 0.0;
    a[A::Result] = -9;
    bool called = false;
    const int result = callList(disp::SaveMemberType, a, called);
    // A type that is in use. Testing called matters here, because callList also gives -2 when
    // there was no answer, and that must be reported as a lost connection.
    if (called && result == -2) {
        say(QStringLiteral("此会员卡类型已经使用,不能删除！"));
        return;
    }
    if (resultOk(called, result, QStringLiteral("删除会员卡类型")))
        Refresh();
}

// Opens the list in a window of its own and returns it, or null when the right is missing or the
// mode is not one of C, T and R.
TfrmQueryVIPBaseInfo* ShowVIPBaseInfo(int RightID, QChar Mode)
{
    if (!CheckRight(RightID, 1, true))
        return nullptr;
    // The statistics modes (S, O, B) have their own window: ShowVIPCardStatistics.
    if (Mode != QLatin1Char('C') && Mode != QLatin1Char('T') && Mode != QLatin1Char('R')) {
        say(QStringLiteral("此功能还不可用。"));
        return nullptr;
    }
    auto* f = new TfrmQueryVIPBaseInfo(RightID, Mode);
    // The window frees itself when it is closed, so the returned pointer must not be used after
    // that.
    f->setAttribute(Qt::WA_DeleteOnClose);
    // With a main window that takes child windows the hook places it there; without the hook it
    // opens as a separate window.
    if (ShowMdiChildProc)
        ShowMdiChildProc(f);
    else
        f->show();
    return f;
}

// ---- the card receipt ----------------------------------------------------------------------------

TfrmCardReceipt::TfrmCardReceipt(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("TfrmCardReceipt"));
    setWindowTitle(QStringLiteral("收 款 单"));
    auto* lay = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    lay->addLayout(f);
    edtNumber = line(f, "edtNumber", QStringLiteral("单据编号"), this);
    edtDate = line(f, "edtDate", QStringLiteral("日期"), this);
    edtKind = line(f, "edtKind", QStringLiteral("业务"), this);
    edtCardNo = line(f, "edtCardNo", QStringLiteral("卡号"), this);
    edtHolder = line(f, "edtHolder", QStringLiteral("持卡人"), this);
    edtClient = line(f, "edtClient", QStringLiteral("单位"), this);
    edtAmount = line(f, "edtAmount", QStringLiteral("金额"), this);
    edtMemo = line(f, "edtMemo", QStringLiteral("摘要"), this);
    // The receipt shows a bill that has been booked, so every field is locked.
    for (QLineEdit* e : {edtNumber, edtDate, edtKind, edtCardNo, edtHolder, edtClient, edtAmount, edtMemo})
        e->setReadOnly(true);
    Lines = new QTableWidget(0, 3, this);
    Lines->setObjectName(QStringLiteral("Lines"));
    Lines->setHorizontalHeaderLabels({QStringLiteral("科目编号"), QStringLiteral("科目名称"), QStringLiteral("金额")});
    Lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lay->addWidget(Lines, 1);
}

bool TfrmCardReceipt::LoadReceipt(int BillID)
{
    std::unique_ptr<TClientDataSet> ds(ownDataSet());
    // Ids of 0 and below are refused without asking the server. The other conditions let through
    // only a bill of type 171 that has a card and Draft 2. The left joins still show the receipt,
    // with empty texts, when the card or the client is not found.
    if (BillID <= 0
        || !OpenQueryToDataSet(ds.get(), QStringLiteral("SELECT M.Number, M.Date, M.SumTo, M.Memo, COALESCE(C.CardNo, ''), "
                                                        "COALESCE(C.HolderName, ''), COALESCE(B.LongName, '') FROM AAAAABG M "
                                                        "LEFT JOIN AAAAACW C ON C.CardID = M.VipCardID LEFT JOIN AAAAABY B ON "
                                                        "B.SelfID = M.ClientID WHERE M.BillID = %1 AND M.BillType = 171 AND "
                                                        "M.VipCardID > 0 AND M.Draft = 2")
                                             .arg(BillID))
        || ds->IsEmpty())
        return false;
    // The sign of the total tells the kind: -50 is shown as a withdrawal of 50.00, while 50 and
    // also 0 count as a top-up.
    const double amount = ds->Fields(2)->AsFloat();
    edtNumber->setText(ds->Fields(0)->AsString().trimmed());
    // Ten characters hold a date written as yyyy-MM-dd, so a time of day after it is cut off.
    edtDate->setText(ds->Fields(1)->AsString().left(10));
    edtKind->setText(amount >= 0 ? QStringLiteral("会员卡充值") : QStringLiteral("会员卡取款"));
    edtAmount->setText(QString::number(std::abs(amount), 'f', 2));
    edtMemo->setText(ds->Fields(3)->AsString());
    edtCardNo->setText(ds->Fields(4)->AsString().trimmed());
    edtHolder->setText(ds->Fields(5)->AsString());
    edtClient->setText(ds->Fields(6)->AsString());
    setWindowTitle(QStringLiteral("收 款 单【") + edtNumber->text() + QStringLiteral("】"));
    // Rows from an earlier load are removed first, or a second receipt would be added below them.
    Lines->setRowCount(0);
    // This query takes over the data set, so every field of the bill has to be in the form by now.
    // If it fails, the receipt still opens, with no account lines.
    if (OpenQueryToDataSet(ds.get(), QStringLiteral("SELECT L.AccountID, COALESCE(A.LongName, ''), L.SumTo FROM AAAAAAN L LEFT JOIN "
                                                    "AAAAAAC A ON A.SelfID = L.AccountID WHERE L.BillID = %1 ORDER BY L.BillDetailID")
                                         .arg(BillID)))
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const int r = Lines->rowCount();
            Lines->insertRow(r);
            Lines->setItem(r, 0, new QTableWidgetItem(ds->Fields(0)->AsString().trimmed()));
            Lines->setItem(r, 1, new QTableWidgetItem(ds->Fields(1)->AsString()));
            // Unlike the amount at the top, each line keeps its sign.
            Lines->setItem(r, 2, new QTableWidgetItem(QString::number(ds->Fields(2)->AsFloat(), 'f', 2)));
        }
    return true;
}

// Loads before showing: when the bill is not a card receipt the window is deleted unseen and null
// is returned, without a message. The caller has to test for null.
TfrmCardReceipt* ShowCardReceipt(int BillID)
{
    auto* f = new TfrmCardReceipt;
    if (!f->LoadReceipt(BillID)) {
        delete f;
        return nullptr;
    }
    f->setAttribute(Qt::WA_DeleteOnClose);
    if (ShowMdiChildProc)
        ShowMdiChildProc(f);
    else
        f->show();
    return f;
}
