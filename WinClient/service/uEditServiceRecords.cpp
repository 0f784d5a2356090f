/*
 * Builds and runs three modal editors, for complaint feedback, product problems and after-sale
 * repairs, and sends their contents to the server. The entry functions at the end go through
 * runEditor, which creates the form, sets its mode and dataset, lets it fill itself and returns
 * whether it was saved. The first two editors share a base that owns the common fields and the
 * server call, while the repair editor stands alone. Picked records are held twice, as shown text
 * and as an id member, and it is the id that is saved. Look-ups within a form reuse its one
 * SQLDataSet, so their values must be read before the next look-up starts.
 */
#include "uEditServiceRecords.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "args/MethodArgs.h"
#include "uAppServer.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uFieldGrid.h"
#include "uMathPublic.h"
#include "uPrintTypes.h"
#include "uQueryCallService.h"
#include "uSeams.h"
#include "uSelectDialogs.h"
#include "uServiceCalls.h"
#include "uServiceRecordRules.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uToolbarItems.h"
#include "uEnterMovesFocus.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTextCursor>
#include <QVBoxLayout>
#include <optional>

namespace sr = servicerecords;

namespace {

constexpr int kMemoLength = 256;
// The server's answer for a repair number another record holds.
constexpr int kNumberTaken = -4;

// A MaxLength of 0 means that no limit is set here and Qt's default for line edits stays in force.
QLineEdit* lineEdit(QWidget* Parent, const char* Name, int MaxLength = 0)
{
    auto* e = new QLineEdit(Parent);
    e->setObjectName(QString::fromLatin1(Name));
    if (MaxLength > 0)
        e->setMaxLength(MaxLength);
    return e;
}

TPickEdit* pickEdit(QWidget* Parent, const char* Name, int MaxLength = 66)
{
    auto* e = new TPickEdit(Parent);
    e->setObjectName(QString::fromLatin1(Name));
    e->setMaxLength(MaxLength);
    return e;
}

// A memo that keeps at most 256 characters.
QPlainTextEdit* memo(QWidget* Parent, const char* Name)
{
    auto* m = new QPlainTextEdit(Parent);
    m->setObjectName(QString::fromLatin1(Name));
    m->setFixedHeight(54);
    // QPlainTextEdit has no length limit of its own, so longer text is cut after the change.
    // Setting the cut text fires textChanged again, but then the size is within the limit and the
    // handler stops. setPlainText puts the cursor at the start, so it is moved back to the end for
    // further typing.
    QObject::connect(m, &QPlainTextEdit::textChanged, m, [m] {
        const QString t = m->toPlainText();
        if (t.size() > kMemoLength) {
            m->setPlainText(t.left(kMemoLength));
            m->moveCursor(QTextCursor::End);
        }
    });
    return m;
}

QPushButton* button(QWidget* Parent, const char* Name, const QString& Caption)
{
    auto* b = new QPushButton(Caption, Parent);
    b->setObjectName(QString::fromLatin1(Name));
    return b;
}

// The master-data picker started with the edit's own text; false when nothing was chosen.
bool pick(QChar Kind, QChar Letter, const QString& Text, TPickedRecord& Out)
{
    // The picker is a hook that may be unset; the user is then told and the call counts as nothing
    // chosen.
    if (!SelectBasicProc) {
        ShowNotAvailable(QStringLiteral("选择基本信息"));
        return false;
    }
    TPickRequest r;
    r.Kind = Kind;
    r.Mode = Letter;
    r.Filter = Text;
    r.RootID = QStringLiteral("00000");
    r.Options = 1;
    QList<TPickedRecord> picked;
    // Out is written only on success, so callers that return on false keep their earlier text and
    // id together. When several records come back, the first is used.
    if (!SelectBasicProc(r, picked) || picked.isEmpty())
        return false;
    Out = picked.first();
    return true;
}

// A null dataset, a missing field and a null value all read as empty text. The load methods rely
// on this: an absent id field turns into 0 through toLongLong instead of failing.
QString fieldOf(TClientDataSet* ds, const char* Name)
{
    if (!ds)
        return {};
    TField* f = ds->FindField(QString::fromLatin1(Name));
    return f && !f->IsNull() ? f->AsString() : QString();
}

// Runs a look-up into an editor's own dataset on the session's connection.
int runSql(TClientDataSet* ds, const QString& sql)
{
    // The connection is assigned at each look-up, not when the dataset is created. Callers take a
    // negative result as failure and also test Active and IsEmpty before reading a field.
    ds->RemoteServer = DataModule1 ? DataModule1->ComConnect : nullptr;
    return services::ExecSQLInto(ds, sql);
}

QPushButton* printButton(QWidget* Form, TPrintPopupMenu*& Menu)
{
    QPushButton* b = NewInfoPrintButton(Form, QStringLiteral("打印"), Menu);
    b->setObjectName(QStringLiteral("PrintButton"));
    return b;
}

QHBoxLayout* buttonRow(QPushButton* Print, QPushButton* Ok, QPushButton* Cancel)
{
    // The row has no parent yet; it gets its owner when the calling constructor adds it to the
    // form's layout. The stretch keeps printing on the left, apart from save and cancel.
    auto* row = new QHBoxLayout;
    row->addWidget(Print);
    row->addStretch();
    row->addWidget(Ok);
    row->addWidget(Cancel);
    return row;
}

} // namespace

// ------------------------------------------------------------------ TCheckDateEdit

TCheckDateEdit::TCheckDateEdit(const QString& Name, QWidget* Parent) : QWidget(Parent)
{
    setObjectName(Name);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    Check = new QCheckBox(this);
    Check->setObjectName(Name + QStringLiteral("Check"));
    Edit = new QDateEdit(this);
    Edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Edit->setCalendarPopup(true);
    l->addWidget(Check);
    l->addWidget(Edit, 1);
    // The date can be edited only while the box is ticked. toggled fires on a change and not for
    // the initial state, so the editor is also disabled by hand below to match the unticked box.
    connect(Check, &QCheckBox::toggled, Edit, &QWidget::setEnabled);
    Edit->setEnabled(false);
}

bool TCheckDateEdit::Checked() const { return Check->isChecked(); }
void TCheckDateEdit::SetChecked(bool On) { Check->setChecked(On); }
// Returns the editor's date even while the box is unticked, so a caller must ask Checked() as
// well, as send does.
QDate TCheckDateEdit::Date() const { return Edit->date(); }
// Setting a date does not tick the box. Code that loads a stored time has to call SetChecked too.
void TCheckDateEdit::SetDate(const QDate& D) { Edit->setDate(D); }

// ------------------------------------------------------------------ source bill

bool SelectServiceCallBill(TStringExGrid* Grid, TServiceCallBill& Bill)
{
    // The chosen bill comes back as a map from a separately registered entry. Anything that does
    // not convert to a filled map counts as no choice, and Bill is then left as it was.
    const QVariant v = RunEntryProc(QStringLiteral("SelectSourceBills"),
                                    {QStringLiteral("SMFW"), 405, GetCompanyID(), QVariant::fromValue<QObject*>(Grid)},
                                    QStringLiteral("原服务单"));
    const QVariantMap m = v.toMap();
    if (m.isEmpty())
        return false;
    bool ok = false;
    // Text that is no whole number, such as an empty one, gives 0, the value ServerBillID also
    // takes when the bill edit is emptied.
    Bill.BillID = m.value(QStringLiteral("BillID")).toString().trimmed().toLongLong(&ok);
    if (!ok)
        Bill.BillID = 0;
    Bill.ClientID = m.value(QStringLiteral("ClientID")).toString();
    Bill.ClientName = m.value(QStringLiteral("ClientName")).toString();
    Bill.PersonID = m.value(QStringLiteral("PersonID")).toString();
    Bill.PersonName = m.value(QStringLiteral("PersonName")).toString();
    Bill.ServeRequire = m.value(QStringLiteral("ServeRequire")).toString();
    Bill.ServeMethod = m.value(QStringLiteral("ServeMethod")).toString();
    Bill.CustomerIdea = m.value(QStringLiteral("CustomerIdea")).toString();
    Bill.ServeMemo = m.value(QStringLiteral("ServeMemo")).toString();
    return true;
}

// ------------------------------------------------------------------ complaint and problem base

TfrmEditServiceBase::TfrmEditServiceBase(const QString& AKind, QWidget* Parent) : TfrmBaseEditForm(Parent), Kind(AKind)
{
    // The shared fields are created here but not laid out. Each derived constructor puts the ones
    // it shows into its own grid and adds the grid, StringExGrid1 and the button row to its
    // layout. All of them are children of the form, which deletes them.
    edtServiceBillID = pickEdit(this, "edtServiceBillID", 40);
    edtWareName = pickEdit(this, "edtWareName");
    edtServiceName = pickEdit(this, "edtServiceName");
    memTrouble = memo(this, "memTrouble");
    memResolvent = memo(this, "memResolvent");
    memMemo = memo(this, "memMemo");
    AnswerDate1 = new TCheckDateEdit(QStringLiteral("AnswerDate1"), this);
    OverDate1 = new TCheckDateEdit(QStringLiteral("OverDate1"), this);
    AnswerTime1 = new QTimeEdit(this);
    AnswerTime1->setObjectName(QStringLiteral("AnswerTime1"));
    OverTime1 = new QTimeEdit(this);
    OverTime1->setObjectName(QStringLiteral("OverTime1"));
    for (QTimeEdit* t : {AnswerTime1, OverTime1})
        t->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    // Unchecked pickers wait on the business date and the current time.
    const QDate login = GetLoginDate().date();
    const QTime now = seam::now().time();
    // Without a valid login date the clock's date is used. SetDate leaves the boxes unticked, so
    // these are just starting values for a user who ticks one.
    for (TCheckDateEdit* d : {AnswerDate1, OverDate1})
        d->SetDate(login.isValid() ? login : seam::now().date());
    AnswerTime1->setTime(now);
    OverTime1->setTime(now);
    // This grid stays hidden; it exists to be handed to SelectServiceCallBill, which takes a grid
    // as an argument.
    StringExGrid1 = new TStringExGrid(this);
    StringExGrid1->setObjectName(QStringLiteral("StringExGrid1"));
    StringExGrid1->setVisible(false);
    PrintButton = printButton(this, PrintPopupMenu);
    Ok_Button = button(this, "Ok_Button", QStringLiteral("保存(&S)"));
    Cancel_Button = button(this, "Cancel_Button", QStringLiteral("取消"));
    SQLDataSet = new TClientDataSet(this, QStringLiteral("SQLDataSet"));
    SQLDataSet->ProviderName = QStringLiteral("QueryProvider2");
    connect(Ok_Button, &QPushButton::clicked, this, [this] { Save(); });
    connect(Cancel_Button, &QPushButton::clicked, this, [this] { reject(); });
    wirePick(edtServiceName, &ServiceRenID, [this](QChar l) { PickStaff(l); });
    wirePick(edtWareName, &WareID, [this](QChar l) { PickWare(l); });
    edtServiceBillID->OnPick = [this] { PickServiceBill(); };
    connect(edtServiceBillID, &QLineEdit::returnPressed, this, [this] { PickServiceBill(); });
    // The bill's id is tied to the picker and not to the typed text. Emptying the edit resets the
    // id to 0, while other typing leaves the chosen bill in place.
    connect(edtServiceBillID, &QLineEdit::editingFinished, this, [this] {
        if (edtServiceBillID->text().trimmed().isEmpty())
            ServerBillID = 0;
    });
}

void TfrmEditServiceBase::wirePick(TPickEdit* Edit, QString* ID, const std::function<void(QChar)>& Pick)
{
    // Pick is captured by value because the parameter is a reference to a temporary that is gone
    // once the constructor moves on. ID is a pointer to a member of the form and stays valid as
    // long as the connections do. The edit's own pick action passes letter '0' and the Enter key
    // '2', which pick hands on as the request's mode.
    Edit->OnPick = [Pick] { Pick(QLatin1Char('0')); };
    connect(Edit, &QLineEdit::returnPressed, this, [Pick] { Pick(QLatin1Char('2')); });
    // Typing without choosing keeps the chosen id; only an emptied edit lets it go.
    connect(Edit, &QLineEdit::editingFinished, this, [Edit, ID] {
        if (Edit->text().trimmed().isEmpty())
            ID->clear();
    });
}

QString TfrmEditServiceBase::field(const char* Name) const { return fieldOf(DataSet, Name); }

void TfrmEditServiceBase::PickStaff(QChar Letter)
{
    // Text and id change together or not at all, because a cancelled pick returns before either is
    // touched. The text already in the edit serves as the picker's filter.
    TPickedRecord r;
    if (!pick(QLatin1Char('E'), Letter, edtServiceName->text(), r))
        return;
    edtServiceName->setText(r.LongName);
    ServiceRenID = r.SelfID;
}

void TfrmEditServiceBase::PickWare(QChar Letter)
{
    TPickedRecord r;
    if (!pick(QLatin1Char('P'), Letter, edtWareName->text(), r))
        return;
    edtWareName->setText(r.LongName);
    WareID = r.SelfID;
    // StandardEdit and TypeEdit exist only in the complaint editor, so the problem editor skips
    // the extra query.
    if (auto* c = qobject_cast<TfrmEditCallService*>(this)) {
        // The picker hands back id and name; the specification and model come from the ware.
        if (runSql(SQLDataSet, QStringLiteral("Select Standard, WareType From AAAAAFT where [SelfID]= ")
                                                  + services::Lit(r.SelfID))
                >= 0
            && SQLDataSet->Active() && !SQLDataSet->IsEmpty()) {
            c->StandardEdit->setText(fieldOf(SQLDataSet, "Standard"));
            c->TypeEdit->setText(fieldOf(SQLDataSet, "WareType"));
        }
        SQLDataSet->Close();
    }
}

bool TfrmEditServiceBase::takeServiceBill(TServiceCallBill& Bill)
{
    // A cancelled choice changes nothing. A chosen bill replaces the staff member and all three
    // memos, including text typed before. The caller gets the whole bill back, so that a derived
    // form can take further fields from it.
    if (!SelectServiceCallBill(StringExGrid1, Bill))
        return false;
    ServiceRenID = Bill.PersonID;
    edtServiceName->setText(Bill.PersonName);
    ServerBillID = Bill.BillID;
    // The picked bill carries its id but not its number, so the number to show is read by id. If
    // that read fails, the rest of the bill is still taken over and the result stays true.
    if (runSql(SQLDataSet, QStringLiteral("Select Number From AAAAABG where [BillID]= ") + QString::number(Bill.BillID)) >= 0
        && SQLDataSet->Active() && !SQLDataSet->IsEmpty())
        edtServiceBillID->setText(fieldOf(SQLDataSet, "Number"));
    SQLDataSet->Close();
    memTrouble->setPlainText(Bill.ServeRequire);
    memResolvent->setPlainText(Bill.ServeMethod);
    memMemo->setPlainText(Bill.ServeMemo);
    return true;
}

void TfrmEditServiceBase::PickServiceBill()
{
    // Here the shared part is enough and the rest of the bill is dropped. The complaint editor has
    // its own variant, which also takes the client and the client's opinion.
    TServiceCallBill bill;
    takeServiceBill(bill);
}

void TfrmEditServiceBase::loadTimes()
{
    // A tick stands for a time present in the record. An empty stamp leaves the box unticked and
    // the constructor's starting values in place, so opening and saving such a record does not
    // turn them into a recorded time by ticking the box.
    const QString answer = field("AnswerTime").trimmed();
    if (!answer.isEmpty()) {
        AnswerDate1->SetDate(sr::DateOfStamp(answer));
        AnswerDate1->SetChecked(true);
        AnswerTime1->setTime(sr::TimeOfStamp(answer));
    }
    const QString over = field("OverTime").trimmed();
    if (!over.isEmpty()) {
        OverDate1->SetDate(sr::DateOfStamp(over));
        OverDate1->SetChecked(true);
        OverTime1->setTime(sr::TimeOfStamp(over));
    }
}

void TfrmEditServiceBase::LoadRecord()
{
    // Reads the current row of the caller's DataSet. IndexID tells the server which record is
    // meant, and the ids are loaded beside the names because saving sends ids. A field left out
    // here would keep its starting value and be written back by the next save.
    IndexID = field("IndexID").toLongLong();
    WareID = field("WareID");
    ServiceRenID = field("ServiceRenID");
    edtServiceName->setText(field("ServiceName"));
    ServerBillID = field("ServerBillID").toLongLong();
    edtServiceBillID->setText(field("ServerBillNumber"));
    loadTimes();
    edtWareName->setText(field("WareName"));
    memTrouble->setPlainText(field("Trouble"));
    memResolvent->setPlainText(field("Resolvent"));
    memMemo->setPlainText(field("Memo"));
}

// Judges the id and not the visible text, so a name that was typed but never picked is refused. On
// refusal the user is warned and the focus goes to the edit to fill, and the caller has only to
// return.
bool TfrmEditServiceBase::require(const QString& ID, const QString& Text, QWidget* Focus)
{
    if (sr::Chosen(ID))
        return true;
    warn(Text);
    Focus->setFocus();
    return false;
}

void TfrmEditServiceBase::warn(const QString& Text) { ShowMsg(QStringLiteral("提示"), Text, QStringLiteral("myok"), QString(), QStringLiteral("warning")); }

// One server method stores both kinds of record, told apart by Kind: "C" from the complaint
// editor, "B" from the problem editor. Arguments are passed by position, so their order here must
// stay that of the server method. The parameters are the values that only the complaint editor
// has; everything else comes from members of the base.
bool TfrmEditServiceBase::send(const QString& CodeName, const QString& Client, double Qty, const QString& WareDate,
                               const QString& Serial, const QString& Opinion, const QString& Approve)
{
    // The recording time is the clock at the moment of saving, not the login date that the pickers
    // start from.
    const QString recorded = seam::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QString answer = sr::TimeStamp(AnswerDate1->Checked(), AnswerDate1->Date(), AnswerTime1->time());
    const QString over = sr::TimeStamp(OverDate1->Checked(), OverDate1->Date(), OverTime1->time());
    // Starting at -1 makes a call that comes back without setting a result count as a failure.
    QVariant result = -1;
    const bool called = DataModule1->TryCall(disp::SaveServiceRecord, GetOperatorID(), GetCompanyID(), Mode, ServerBillID, IndexID,
                                             CodeName, recorded, answer, over, Client, WareID, Qty, WareDate, Serial,
                                             memTrouble->toPlainText(), memResolvent->toPlainText(), Opinion, Approve,
                                             memMemo->toPlainText(), ServiceRenID, GetOperatorID(), Kind, Var(result));
    // On failure the form stays open with all input, so the user can correct it and save again.
    if (!called || result.toInt() < 0) {
        warn(QStringLiteral("保存数据出错，请检查是否录入完整！"));
        return false;
    }
    // Has to be set before the dialog ends, since runEditor reads Saved after exec() returns and
    // ignores the dialog's own result code.
    Saved = true;
    accept();
    return true;
}

// ------------------------------------------------------------------ complaint and feedback

TfrmEditCallService::TfrmEditCallService(QWidget* Parent) : TfrmEditServiceBase(QStringLiteral("C"), Parent)
{
    setObjectName(QStringLiteral("frmEditCallService"));
    setWindowTitle(QStringLiteral("投诉反馈记录"));
    edtBillNumber = lineEdit(this, "edtBillNumber", 40);
    edtClientName = pickEdit(this, "edtClientName");
    AddressEdit = lineEdit(this, "AddressEdit");
    LinkManEdit = lineEdit(this, "LinkManEdit");
    TelEdit = lineEdit(this, "TelEdit");
    StandardEdit = lineEdit(this, "StandardEdit");
    TypeEdit = lineEdit(this, "TypeEdit");
    // These five are filled by the program from the picked client or ware, or from the loaded
    // record, so typing in them is blocked. They are not among the values that Save sends.
    for (QLineEdit* e : {AddressEdit, LinkManEdit, TelEdit, StandardEdit, TypeEdit})
        e->setEnabled(false);
    Qty_Edit = lineEdit(this, "Qty_Edit");
    Qty_Edit->setText(QStringLiteral("0"));
    edtWareDate = lineEdit(this, "edtWareDate");
    edtWareSerial = lineEdit(this, "edtWareSerial");
    memOpinion = memo(this, "memOpinion");
    cbxApprove = new QComboBox(this);
    cbxApprove->setObjectName(QStringLiteral("cbxApprove"));
    // Being editable, the box accepts wording outside the three entries. LoadRecord needs this
    // too: setCurrentText can then show a stored value that is not in the list.
    cbxApprove->setEditable(true);
    cbxApprove->addItems({QStringLiteral("满　意"), QStringLiteral("一　般"), QStringLiteral("不满意")});
    cbxApprove->setCurrentText(QStringLiteral("满　意"));
    // The client is wired here and not in the base because ClientID and its edit belong to this
    // form alone.
    wirePick(edtClientName, &ClientID, [this](QChar l) { PickClient(l); });

    TFieldGrid g(this);
    g.row(QStringLiteral("编号"), edtBillNumber, QStringLiteral("原服务单"), edtServiceBillID);
    g.row(QStringLiteral("单位全名"), edtClientName, QStringLiteral("单位电话"), TelEdit);
    g.row(QStringLiteral("联 系 人"), LinkManEdit, QStringLiteral("单位地址"), AddressEdit);
    g.row(QStringLiteral("商品全名"), edtWareName, QStringLiteral("商品规格"), StandardEdit);
    g.row(QStringLiteral("商品型号"), TypeEdit, QStringLiteral("商品数量"), Qty_Edit);
    g.row(QStringLiteral("购买日期"), edtWareDate, QStringLiteral("序 列 号"), edtWareSerial);
    g.row(QStringLiteral("客户问题"), memTrouble, QStringLiteral("解决方法"), memResolvent);
    g.row(QStringLiteral("客户意见"), memOpinion, QStringLiteral("备　　注"), memMemo);
    g.row(QStringLiteral("完成情况"), cbxApprove, QStringLiteral("服务人员"), edtServiceName);
    g.timeRow(QStringLiteral("开始时间"), AnswerDate1, AnswerTime1, QStringLiteral("完成时间"), OverDate1, OverTime1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(g.grid);
    v->addWidget(StringExGrid1);
    v->addLayout(buttonRow(PrintButton, Ok_Button, Cancel_Button));
    // Both calls come after all widgets have been created and laid out. A widget added below them
    // would not yet exist when they run.
    FormCreate();
    SetEnterMovesFocus(this);
}

void TfrmEditCallService::PickServiceBill()
{
    TServiceCallBill bill;
    if (!takeServiceBill(bill))
        return;
    // ClientID must be set before LookUpClient, which builds its query from it. The look-up adds
    // phone, contact and address, which the bill does not carry.
    ClientID = bill.ClientID;
    edtClientName->setText(bill.ClientName);
    memOpinion->setPlainText(bill.CustomerIdea);
    LookUpClient();
}

void TfrmEditCallService::PickClient(QChar Letter)
{
    TPickedRecord r;
    if (!pick(QLatin1Char('B'), Letter, edtClientName->text(), r))
        return;
    // The same order as after a source bill: name and id first, then the look-up that depends on
    // the id.
    edtClientName->setText(r.LongName);
    ClientID = r.SelfID;
    LookUpClient();
}

void TfrmEditCallService::LookUpClient()
{
    // Reads the client through a source that takes the operator's id as its argument, so the
    // result is asked for on behalf of the current operator. ClientID must already hold the new
    // client.
    const QString sql = QStringLiteral("Select * From AAAAAMR(") + services::Lit(GetOperatorID()) + QStringLiteral(") where [SelfID]= ")
        + services::Lit(ClientID);
    if (runSql(SQLDataSet, sql) >= 0 && SQLDataSet->Active() && !SQLDataSet->IsEmpty()) {
        TelEdit->setText(fieldOf(SQLDataSet, "Telephone"));
        LinkManEdit->setText(fieldOf(SQLDataSet, "LinkMan"));
        AddressEdit->setText(fieldOf(SQLDataSet, "Address"));
    }
    SQLDataSet->Close();
}

void TfrmEditCallService::LoadRecord()
{
    // The base loads the shared fields and the ids. The client's phone, contact and address and
    // the ware's specification and model come from columns of the same row here, so opening a
    // record needs none of the look-ups that picking does.
    TfrmEditServiceBase::LoadRecord();
    ClientID = field("ClientID");
    edtBillNumber->setText(field("CodeName"));
    edtClientName->setText(field("ClientName"));
    cbxApprove->setCurrentText(field("Approve"));
    TelEdit->setText(field("CTelephone"));
    LinkManEdit->setText(field("CLinkMan"));
    AddressEdit->setText(field("CAddress"));
    edtWareSerial->setText(field("WareSerial"));
    StandardEdit->setText(field("WStandard"));
    TypeEdit->setText(field("WWareType"));
    Qty_Edit->setText(field("WareQty"));
    edtWareDate->setText(field("WareDate"));
    memOpinion->setPlainText(field("Opinion"));
}

void TfrmEditCallService::Save()
{
    // The checks run one after the other and the first gap ends the save, so the user sees one
    // message at a time with the focus on the matching edit.
    if (!require(ServiceRenID, QStringLiteral("必须选择服务人员！"), edtServiceName))
        return;
    if (!require(ClientID, QStringLiteral("必须选择客户名称！"), edtClientName))
        return;
    if (!require(WareID, QStringLiteral("必须选择产品名称！"), edtWareName))
        return;
    // The result is not needed: send shows its own warning on failure and closes the form on
    // success.
    send(edtBillNumber->text(), ClientID, StrToFloatDef0(Qty_Edit->text().trimmed()), edtWareDate->text(), edtWareSerial->text(),
         memOpinion->toPlainText(), cbxApprove->currentText());
}

// ------------------------------------------------------------------ product problem

TfrmEditTestBug::TfrmEditTestBug(QWidget* Parent) : TfrmEditServiceBase(QStringLiteral("B"), Parent)
{
    setObjectName(QStringLiteral("frmEditTestBug"));
    setWindowTitle(QStringLiteral("产品问题记录"));
    // The label only shows the operator's name. What goes to the server is the id that send
    // fetches with GetOperatorID, so changing the text has no effect on the saved record.
    lblTestMan = new QLabel(this);
    lblTestMan->setObjectName(QStringLiteral("lblTestMan"));
    QString name;
    GetOperatorName(name);
    lblTestMan->setText(name);
    TFieldGrid g(this);
    g.row(QStringLiteral("产品名称"), edtWareName, QStringLiteral("原服务单"), edtServiceBillID);
    g.row(QStringLiteral("产品问题"), memTrouble, QStringLiteral("解决方法"), memResolvent);
    g.row(QStringLiteral("备　　注"), memMemo, QStringLiteral("负责人员"), edtServiceName);
    g.timeRow(QStringLiteral("记录时间"), AnswerDate1, AnswerTime1, QStringLiteral("修改时间"), OverDate1, OverTime1);
    g.row(QStringLiteral("记录人员"), lblTestMan);
    auto* v = new QVBoxLayout(this);
    v->addLayout(g.grid);
    v->addWidget(StringExGrid1);
    v->addLayout(buttonRow(PrintButton, Ok_Button, Cancel_Button));
    FormCreate();
    SetEnterMovesFocus(this);
}

void TfrmEditTestBug::Save()
{
    if (!require(ServiceRenID, QStringLiteral("必须选择服务人员！"), edtServiceName))
        return;
    if (!require(WareID, QStringLiteral("必须选择产品名称！"), edtWareName))
        return;
    // Here AnswerDate1 is the recording time and is required, unlike in the complaint editor,
    // where the start time may stay unticked. The date shown beside an unticked box does not
    // count.
    if (!AnswerDate1->Checked()) {
        warn(QStringLiteral("必须选择记录时间！"));
        return;
    }
    // A problem record has no number, client, quantity, purchase date, serial, opinion or rating,
    // so the places the shared server method has for them are filled with empty texts and 0.
    send(QString(), QString(), 0, QString(), QString(), QString(), QString());
}

// ------------------------------------------------------------------ after-sale repair

TfrmEditAfterSaleService::TfrmEditAfterSaleService(QWidget* Parent) : TfrmBaseEditForm(Parent)
{
    // This form does not derive from the service base, so it creates its own pickers, buttons and
    // look-up dataset and repeats the base's wiring. A change to picking or clearing there does
    // not reach this form.
    setObjectName(QStringLiteral("frmEditAfterSaleService"));
    setWindowTitle(QStringLiteral("售后服务记录单"));
    edtNumber = lineEdit(this, "edtNumber", 40);
    cbxMachineStatus = new QComboBox(this);
    cbxMachineStatus->setObjectName(QStringLiteral("cbxMachineStatus"));
    // Editable, so a status outside these five can be typed and saved. Prepare later offers the
    // values found in saved records as further entries, and the same goes for cbxGetMethod.
    cbxMachineStatus->setEditable(true);
    cbxMachineStatus->addItems({QStringLiteral("维修中"), QStringLiteral("已报价"), QStringLiteral("维修完毕"), QStringLiteral("已取走"),
                                QStringLiteral("未修退回")});
    cbxGetMethod = new QComboBox(this);
    cbxGetMethod->setObjectName(QStringLiteral("cbxGetMethod"));
    cbxGetMethod->setEditable(true);
    cbxGetMethod->addItems({QStringLiteral("客户自己取走"), QStringLiteral("送货上门")});
    edtSender = pickEdit(this, "edtSender");
    edtWare = pickEdit(this, "edtWare");
    edtOwner = pickEdit(this, "edtOwner");
    edtReceiver = pickEdit(this, "edtReceiver");
    edtRepairer = pickEdit(this, "edtRepairer");
    edtUser3 = pickEdit(this, "edtUser3");
    edtUser4 = pickEdit(this, "edtUser4");
    edtSenderTel = lineEdit(this, "edtSenderTel", 50);
    edtClientName = lineEdit(this, "edtClientName", 50);
    edtClientTel = lineEdit(this, "edtClientTel", 50);
    edtWareType = lineEdit(this, "edtWareType", 120);
    edtSerialNo = lineEdit(this, "edtSerialNo", 120);
    edtTroubleDescribe = lineEdit(this, "edtTroubleDescribe", 120);
    edtReparieDevice = lineEdit(this, "edtReparieDevice", 120);
    edtAddDescribe = lineEdit(this, "edtAddDescribe", 120);
    edtOwnerTel = lineEdit(this, "edtOwnerTel", 50);
    edtCheckResult = lineEdit(this, "edtCheckResult", 120);
    edtNewSerialNo = lineEdit(this, "edtNewSerialNo", 120);
    edtRepaireList = lineEdit(this, "edtRepaireList", 120);
    edtChangeDevice = lineEdit(this, "edtChangeDevice", 120);
    edtMaterialMoney = lineEdit(this, "edtMaterialMoney");
    edtManuallyMoney = lineEdit(this, "edtManuallyMoney");
    edtSumTo = lineEdit(this, "edtSumTo");
    edtMemo1 = lineEdit(this, "edtMemo1", 120);
    edtGetRemark = lineEdit(this, "edtGetRemark", 120);
    edtMemo2 = lineEdit(this, "edtMemo2", 120);
    edtGetMoney = lineEdit(this, "edtGetMoney", 120);
    // The four dates start at the clock's date and have no tick box, unlike the pickers of the
    // other two editors. Save therefore sends a date for each of them.
    auto date = [this](const char* name) {
        auto* d = new QDateEdit(seam::now().date(), this);
        d->setObjectName(QString::fromLatin1(name));
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        return d;
    };
    dtpSendDate = date("dtpSendDate");
    dtpBuyDate = date("dtpBuyDate");
    dtpRepairDate = date("dtpRepairDate");
    dtpGetDate = date("dtpGetDate");
    auto check = [this](const char* name, const QString& caption) {
        auto* c = new QCheckBox(caption, this);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    cbxServiceType1 = check("cbxServiceType1", QStringLiteral("检测"));
    cbxServiceType2 = check("cbxServiceType2", QStringLiteral("保换"));
    cbxServiceType3 = check("cbxServiceType3", QStringLiteral("保修"));
    cbxServiceType4 = check("cbxServiceType4", QStringLiteral("非保"));
    // Stays empty for a new record; LoadRecord fills it with the hint about the machine's serial.
    lbl_Comment = new QLabel(this);
    lbl_Comment->setObjectName(QStringLiteral("lbl_Comment"));
    PrintButton = printButton(this, PrintPopupMenu);
    Ok_Button = button(this, "Ok_Button", QStringLiteral("保存(&S)"));
    Cancel_Button = button(this, "Cancel_Button", QStringLiteral("取消"));
    SQLDataSet = new TClientDataSet(this, QStringLiteral("SQLDataSet"));
    SQLDataSet->ProviderName = QStringLiteral("QueryProvider2");

    // Ties an edit to the member that receives its id and to the kind of record to pick: 'P' for
    // the ware, 'B' for the owner, 'E' for the four staff edits.
    struct TPick
    {
        TPickEdit* Edit;
        QString* ID;
        QChar Kind;
    };
    const TPick picks[] = {{edtWare, &WareID, QLatin1Char('P')},         {edtOwner, &OwnerID, QLatin1Char('B')},
                           {edtReceiver, &ReceiverID, QLatin1Char('E')}, {edtRepairer, &RepairerID, QLatin1Char('E')},
                           {edtUser3, &User3ID, QLatin1Char('E')},       {edtUser4, &User4ID, QLatin1Char('E')}};
    for (const TPick& p : picks) {
        // p is captured by value, since the loop variable is gone when the user picks. The
        // pointers inside it lead to members of the form and stay valid. A cancelled pick leaves
        // text and id alone.
        auto run = [p](QChar letter) {
            TPickedRecord r;
            if (!pick(p.Kind, letter, p.Edit->text(), r))
                return;
            p.Edit->setText(r.LongName);
            *p.ID = r.SelfID;
        };
        p.Edit->OnPick = [run] { run(QLatin1Char('0')); };
        connect(p.Edit, &QLineEdit::returnPressed, this, [run] { run(QLatin1Char('2')); });
    }
    // The sender is kept out of the table because picking one also fetches the telephone number.
    edtSender->OnPick = [this] { PickSender(QLatin1Char('0')); };
    connect(edtSender, &QLineEdit::returnPressed, this, [this] { PickSender(QLatin1Char('2')); });
    // Unlike the table above, this list includes the sender: emptying any of these seven edits
    // must drop its id, or the record would be saved with a person or ware no longer shown. A new
    // pick edit needs an entry in both lists, or its own pick handler and an entry here.
    const std::pair<TPickEdit*, QString*> ids[] = {{edtSender, &SenderID},     {edtWare, &WareID},       {edtOwner, &OwnerID},
                                                   {edtReceiver, &ReceiverID}, {edtRepairer, &RepairerID}, {edtUser3, &User3ID},
                                                   {edtUser4, &User4ID}};
    // The captures are written as edit = edit and id = id because before C++20 a structured
    // binding cannot be captured by its plain name.
    for (const auto& [edit, id] : ids)
        connect(edit, &QLineEdit::editingFinished, this, [edit = edit, id = id] {
            if (edit->text().trimmed().isEmpty())
                id->clear();
        });
    // The total has no handler of its own. A sum typed by hand stays until editing of one of the
    // two fees finishes, which computes it anew.
    for (QLineEdit* e : {edtMaterialMoney, edtManuallyMoney})
        connect(e, &QLineEdit::editingFinished, this, [this] { FeesChanged(); });
    connect(Ok_Button, &QPushButton::clicked, this, [this] { Save(); });
    connect(Cancel_Button, &QPushButton::clicked, this, [this] { reject(); });

    auto* g = new QGridLayout;
    int r = 0;
    // A heading takes a grid row of its own and spans six columns, the width of three caption and
    // field pairs. Both lambdas share the row counter r, so the order of the calls below is the
    // order on screen.
    auto head = [&](const QString& caption) {
        auto* l = new QLabel(caption, this);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        g->addWidget(l, r++, 0, 1, 6);
    };
    // Each pair takes two columns, so the third pair of a row lands in columns 4 and 5. r moves on
    // only after the whole row is placed.
    auto row = [&](std::initializer_list<std::pair<QString, QWidget*>> cells) {
        int c = 0;
        for (const auto& [caption, w] : cells) {
            // The caption names its field (the printed form takes the field's name from it).
            auto* l = new QLabel(caption, this);
            l->setObjectName(QStringLiteral("lbl_") + w->objectName());
            l->setBuddy(w);
            g->addWidget(l, r, c++);
            g->addWidget(w, r, c++);
        }
        ++r;
    };
    head(QStringLiteral("●返机记录"));
    row({{QStringLiteral("单据编号"), edtNumber}, {QStringLiteral("机器状态"), cbxMachineStatus}, {QStringLiteral("送修日期"), dtpSendDate}});
    row({{QStringLiteral("送修单位"), edtSender}, {QStringLiteral("送修人电话"), edtSenderTel}, {QStringLiteral("购买日期"), dtpBuyDate}});
    row({{QStringLiteral("客户名称"), edtClientName}, {QStringLiteral("联系电话"), edtClientTel}, {QStringLiteral("商品名称"), edtWare}});
    row({{QStringLiteral("机器型号"), edtWareType}, {QStringLiteral("序列号"), edtSerialNo}, {QStringLiteral("故障描述"), edtTroubleDescribe}});
    // The four check boxes share one grid cell, so they are wrapped in a widget that row can place
    // like a single field.
    auto* types = new QWidget(this);
    auto* tl = new QHBoxLayout(types);
    tl->setContentsMargins(0, 0, 0, 0);
    for (QCheckBox* c : {cbxServiceType1, cbxServiceType2, cbxServiceType3, cbxServiceType4})
        tl->addWidget(c);
    row({{QStringLiteral("服务类别"), types}, {QStringLiteral("维修设备"), edtReparieDevice}, {QStringLiteral("附件说明"), edtAddDescribe}});
    row({{QStringLiteral("所属单位"), edtOwner}, {QStringLiteral("所属电话"), edtOwnerTel}, {QStringLiteral("接待人"), edtReceiver}});
    head(QStringLiteral("●维修记录"));
    row({{QStringLiteral("检测结果"), edtCheckResult}, {QStringLiteral("新序列号"), edtNewSerialNo}, {QStringLiteral("维修记录"), edtRepaireList}});
    row({{QStringLiteral("维修人"), edtRepairer}, {QStringLiteral("更换配件"), edtChangeDevice}, {QStringLiteral("维修日期"), dtpRepairDate}});
    head(QStringLiteral("●费用记录"));
    row({{QStringLiteral("材料费"), edtMaterialMoney}, {QStringLiteral("人工费"), edtManuallyMoney}, {QStringLiteral("合　计"), edtSumTo}});
    row({{QStringLiteral("经手人3"), edtUser3}, {QStringLiteral("备　注"), edtMemo1}});
    head(QStringLiteral("●取用记录"));
    row({{QStringLiteral("取机方式"), cbxGetMethod}, {QStringLiteral("取机日期"), dtpGetDate}, {QStringLiteral("取机签字"), edtGetRemark}});
    row({{QStringLiteral("经手人4"), edtUser4}, {QStringLiteral("备注　二"), edtMemo2}, {QStringLiteral("收款金额"), edtGetMoney}});
    auto* v = new QVBoxLayout(this);
    v->addLayout(g);
    v->addWidget(lbl_Comment);
    v->addLayout(buttonRow(PrintButton, Ok_Button, Cancel_Button));
    FormCreate();
    SetEnterMovesFocus(this);
}

void TfrmEditAfterSaleService::ProposeNumber()
{
    // One blank row more, so that an empty table still answers with rows (and proposes WX000001).
    if (runSql(SQLDataSet, QStringLiteral("SELECT Number From AAAAADL WHERE Number LIKE 'WX%' UNION ALL SELECT '' AS Number")) < 0
        || !SQLDataSet->Active())
        return;
    // The blank row of the query is collected as well and handed on, so NextRepairNumber has to
    // cope with an empty entry.
    QStringList numbers;
    for (SQLDataSet->First(); !SQLDataSet->Eof(); SQLDataSet->Next())
        numbers << fieldOf(SQLDataSet, "Number");
    SQLDataSet->Close();
    // Replaces whatever stands in the edit. When the query fails, the method has already returned
    // and the edit keeps its text.
    edtNumber->setText(sr::NextRepairNumber(numbers));
}

void TfrmEditAfterSaleService::Prepare()
{
    // Reads Mode and, through LoadRecord, DataSet, so both must be set before the call, as
    // runEditor does. Mode 1 gets a proposed number and mode 2 the existing record.
    if (Mode == 1)
        ProposeNumber();
    if (runSql(SQLDataSet, QStringLiteral("SELECT Distinct MachineStatus, GetMethod From AAAAADL")) >= 0 && SQLDataSet->Active()) {
        // DISTINCT works on pairs, so one status can appear in several rows. With rows (已报价, 送货上门)
        // and (已报价, 快递), the status is in the list already and only 快递 is added. The findText
        // tests prevent double entries, also against the fixed ones from the constructor.
        for (SQLDataSet->First(); !SQLDataSet->Eof(); SQLDataSet->Next()) {
            const QString status = fieldOf(SQLDataSet, "MachineStatus"), method = fieldOf(SQLDataSet, "GetMethod");
            if (!status.isEmpty() && cbxMachineStatus->findText(status) < 0)
                cbxMachineStatus->addItem(status);
            if (!method.isEmpty() && cbxGetMethod->findText(method) < 0)
                cbxGetMethod->addItem(method);
        }
    }
    SQLDataSet->Close();
    // Comes after the look-up has been closed, because LoadRecord runs its own query on the same
    // dataset.
    if (Mode == 2)
        LoadRecord();
}

void TfrmEditAfterSaleService::LoadRecord()
{
    auto f = [this](const char* n) { return fieldOf(DataSet, n); };
    // Only the first ten characters count: "2024-05-06 10:20:30" gives 6 May 2024. Empty or
    // differently written text gives an invalid date, which the loop below skips.
    auto day = [](const QString& t) { return QDate::fromString(t.trimmed().left(10), QStringLiteral("yyyy-MM-dd")); };
    IndexID = f("IndexID").toLongLong();
    edtNumber->setText(f("Number"));
    cbxMachineStatus->setCurrentText(f("MachineStatus"));
    SenderID = f("SenderID");
    edtSender->setText(f("SenderName"));
    edtSenderTel->setText(f("SenderTel"));
    // A date that is missing or unreadable leaves the edit at today's date from the constructor.
    for (const auto& [edit, name] : {std::pair{dtpSendDate, "SendDate"}, {dtpBuyDate, "BuyDate"}, {dtpRepairDate, "RepairDate"},
                                     {dtpGetDate, "GetDate"}})
        if (day(f(name)).isValid())
            edit->setDate(day(f(name)));
    edtClientName->setText(f("ClientName"));
    edtClientTel->setText(f("ClientTel"));
    WareID = f("WareID");
    edtWare->setText(f("WareName"));
    edtWareType->setText(f("WareType"));
    edtSerialNo->setText(f("SerialNo"));
    // Accepts a truth value in either text form: "True", "TRUE" and "1" tick the box, while "0"
    // and an empty text leave it unticked.
    const auto isTrue = [](const QString& t) { return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1"); };
    cbxServiceType1->setChecked(isTrue(f("ServiceType1")));
    cbxServiceType2->setChecked(isTrue(f("ServiceType2")));
    cbxServiceType3->setChecked(isTrue(f("ServiceType3")));
    cbxServiceType4->setChecked(isTrue(f("ServiceType4")));
    edtTroubleDescribe->setText(f("TroubleDescribe"));
    edtReparieDevice->setText(f("ReparieDevice"));
    edtAddDescribe->setText(f("AddDescribe"));
    OwnerID = f("OwnerID");
    edtOwner->setText(f("OwnerName"));
    edtOwnerTel->setText(f("OwnerTel"));
    ReceiverID = f("ReceiverID");
    edtReceiver->setText(f("ReceiverName"));
    edtCheckResult->setText(f("CheckResult"));
    edtNewSerialNo->setText(f("NewSerialNo"));
    edtRepaireList->setText(f("RepaireList"));
    RepairerID = f("RepairerID");
    edtRepairer->setText(f("RepairerName"));
    edtChangeDevice->setText(f("ChangeDevice"));
    edtMaterialMoney->setText(f("MaterialMoney"));
    edtManuallyMoney->setText(f("ManuallyMoney"));
    // The stored total is shown as saved and not worked out from the two fees, so a total entered
    // by hand survives reopening.
    edtSumTo->setText(f("SumTo"));
    User3ID = f("User3ID");
    edtUser3->setText(f("User3Name"));
    edtMemo1->setText(f("Memo1"));
    cbxGetMethod->setCurrentText(f("GetMethod"));
    edtGetRemark->setText(f("GetRemark"));
    User4ID = f("User4ID");
    edtUser4->setText(f("User4Name"));
    edtMemo2->setText(f("Memo2"));
    edtGetMoney->setText(f("GetMoney"));
    // How often the same machine came in; a machine without a serial is not counted.
    const QString serial = edtSerialNo->text();
    // Stays 0 when the serial is blank or the query fails. The hint is then still built, from the
    // serial and 0.
    int count = 0;
    if (!serial.trimmed().isEmpty() && runSql(SQLDataSet, sr::SerialCountSql(serial)) >= 0 && SQLDataSet->Active()
        && !SQLDataSet->IsEmpty())
        count = fieldOf(SQLDataSet, "Number").toInt();
    SQLDataSet->Close();
    lbl_Comment->setText(sr::RepairHint(serial, count));
}

void TfrmEditAfterSaleService::PickSender(QChar Letter)
{
    TPickedRecord r;
    if (!pick(QLatin1Char('B'), Letter, edtSender->text(), r))
        return;
    edtSender->setText(r.LongName);
    SenderID = r.SelfID;
    // The id has just been set, and the query uses it to fetch the sender's telephone, on behalf
    // of the current operator. If nothing is found, the telephone edit is not touched.
    const QString sql = QStringLiteral("Select * From AAAAAMR(") + services::Lit(GetOperatorID()) + QStringLiteral(") where [SelfID]= ")
        + services::Lit(SenderID);
    if (runSql(SQLDataSet, sql) >= 0 && SQLDataSet->Active() && !SQLDataSet->IsEmpty())
        edtSenderTel->setText(fieldOf(SQLDataSet, "Telephone"));
    SQLDataSet->Close();
}

void TfrmEditAfterSaleService::FeesChanged()
{
    // Both texts are read before either edit is rewritten, so the sum is formed from what was
    // typed and not from the reformatted fees. setText does not emit editingFinished, so the
    // handler does not call itself.
    const QString material = edtMaterialMoney->text(), manual = edtManuallyMoney->text();
    edtMaterialMoney->setText(sr::FeeText(material));
    edtManuallyMoney->setText(sr::FeeText(manual));
    edtSumTo->setText(sr::FeeSum(material, manual));
}

void TfrmEditAfterSaleService::Save()
{
    namespace A = args::SaveAfterSaleRecord;
    // Slots are filled by name through the A:: indexes, which fix the position of each argument. A
    // slot that is not assigned would go out as an invalid QVariant, so a new argument needs a
    // line here as well.
    QVariantList a(A::Count);
    // Dates travel as text in the form that LoadRecord's own day helper reads back.
    auto day = [](const QDateEdit* d) { return d->date().toString(QStringLiteral("yyyy-MM-dd")); };
    a[A::OperatorID] = GetOperatorID();
    a[A::CompanyID] = GetCompanyID();
    a[A::Mode] = Mode;
    a[A::IndexID] = IndexID;
    a[A::Number] = edtNumber->text();
    a[A::MachineStatus] = cbxMachineStatus->currentText();
    a[A::SenderID] = SenderID;
    a[A::SenderTel] = edtSenderTel->text();
    a[A::SendDate] = day(dtpSendDate);
    a[A::ClientName] = edtClientName->text();
    a[A::ClientTel] = edtClientTel->text();
    a[A::BuyDate] = day(dtpBuyDate);
    a[A::WareID] = WareID;
    a[A::WareType] = edtWareType->text();
    a[A::SerialNo] = edtSerialNo->text();
    a[A::ServiceType1] = cbxServiceType1->isChecked();
    a[A::ServiceType2] = cbxServiceType2->isChecked();
    a[A::ServiceType3] = cbxServiceType3->isChecked();
    a[A::ServiceType4] = cbxServiceType4->isChecked();
    a[A::TroubleDescribe] = edtTroubleDescribe->text();
    a[A::ReparieDevice] = edtReparieDevice->text();
    a[A::AddDescribe] = edtAddDescribe->text();
    a[A::OwnerID] = OwnerID;
    a[A::OwnerTel] = edtOwnerTel->text();
    a[A::ReceiverID] = ReceiverID;
    a[A::CheckResult] = edtCheckResult->text();
    a[A::NewSerialNo] = edtNewSerialNo->text();
    a[A::RepaireList] = edtRepaireList->text();
    a[A::RepairerID] = RepairerID;
    a[A::ChangeDevice] = edtChangeDevice->text();
    a[A::RepairDate] = day(dtpRepairDate);
    // The fees and the total are sent as numbers and not as the text shown. The total is what its
    // edit holds at this moment and is not added up again.
    a[A::MaterialMoney] = StrToFloatDef0(edtMaterialMoney->text().trimmed());
    a[A::ManuallyMoney] = StrToFloatDef0(edtManuallyMoney->text().trimmed());
    a[A::SumTo] = StrToFloatDef0(edtSumTo->text().trimmed());
    a[A::User3ID] = User3ID;
    a[A::Memo1] = edtMemo1->text();
    a[A::GetMethod] = cbxGetMethod->currentText();
    a[A::GetDate] = day(dtpGetDate);
    a[A::GetRemark] = edtGetRemark->text();
    a[A::User4ID] = User4ID;
    a[A::Memo2] = edtMemo2->text();
    // An amount, as the fees: "12.5" stays 12.5.
    a[A::GetMoney] = StrToFloatDef0(edtGetMoney->text().trimmed());
    a[A::Result] = -1;
    // -2 stands for no usable answer from the call. It is set beforehand, for an empty reply and
    // in the catch, so every such path ends in the general error message.
    int result = -2;
    try {
        std::optional<QVariant> ret;
        const QVariantList out = DataModule1->ComConnect->Call(disp::SaveAfterSaleRecord, QString(), a, &ret);
        // The reply is the argument list, and the server's result is read from its last element.
        // Result must therefore remain the last argument.
        result = out.isEmpty() ? -2 : out.last().toInt();
    } catch (const EServerError&) {
        result = -2;
    }
    const bool called = result != -2;
    // Has to be tested before the general check below, because -4 is negative too and would end in
    // the plain error message. The form stays open, and the record is stored only when the user
    // saves again with the new number.
    if (result == kNumberTaken) {
        // Another record took the proposed number meanwhile: propose the next free one.
        ProposeNumber();
        ShowMsg(QStringLiteral("提示"), QStringLiteral("单据编号已被使用，已重新生成编号，请再保存！"), QStringLiteral("myok"), QString(),
                QStringLiteral("warning"));
        return;
    }
    if (!called || result < 0) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("保存数据出错，请检查是否录入完整！"), QStringLiteral("myok"), QString(),
                QStringLiteral("warning"));
        return;
    }
    // As in the other editors, Saved is set before accept() ends the dialog, since it is what
    // runEditor returns.
    Saved = true;
    accept();
}

// ------------------------------------------------------------------ entries

namespace {

// The form lives on the stack inside the function given to askModal, so it and its widgets are
// gone when the call returns. Mode and DataSet are set before Prepare because the filling step
// reads them. DataSet stays the caller's and must outlive the call. The answer is Saved, so
// closing or cancelling the form gives false.
template <class Form>
bool runEditor(const QString& Caption, int Mode, TClientDataSet* DataSet, const std::function<void(Form&)>& Prepare)
{
    seam::ModalRequest req{QStringLiteral("EditServiceRecord"), Caption, QString(), QString::number(Mode), QString(), {}};
    return seam::askModal(req, [&] {
               Form f;
               f.Mode = Mode;
               f.DataSet = DataSet;
               Prepare(f);
               f.exec();
               return QVariant(f.Saved);
           })
        .toBool();
}

} // namespace

bool ShowEditCallService(int Mode, TClientDataSet* DataSet)
{
    // Only mode 2 reads the record from DataSet; otherwise the form opens with its constructor's
    // starting values.
    return runEditor<TfrmEditCallService>(QStringLiteral("投诉反馈记录"), Mode, DataSet, [Mode](TfrmEditCallService& f) {
        if (Mode == 2)
            f.LoadRecord();
    });
}

bool ShowEditTestBug(int Mode, TClientDataSet* DataSet)
{
    // Mode 2 again fills the form from DataSet, here with the base's LoadRecord, as the problem
    // editor adds no fields of its own to load.
    return runEditor<TfrmEditTestBug>(QStringLiteral("产品问题记录"), Mode, DataSet, [Mode](TfrmEditTestBug& f) {
        if (Mode == 2)
            f.LoadRecord();
    });
}

bool ShowEditAfterSaleService(int Mode, TClientDataSet* DataSet)
{
    // Mode is not examined here: Prepare has work in every mode, the extra list entries, and
    // decides itself between proposing a number and loading the record.
    return runEditor<TfrmEditAfterSaleService>(QStringLiteral("售后服务记录单"), Mode, DataSet,
                                                [](TfrmEditAfterSaleService& f) { f.Prepare(); });
}
