/*
 * Carries the client side of a stock count: backing up a store's stock before counting, listing
 * the count bills, turning them into loss and overflow bills, and summarising the differences. The
 * dialogs and lists gather a store and dates, pass them to the server through
 * DataModule1->TryCall, and pick a message from the numeric result. The two list forms take their
 * range in CanShow, keep it in StockID, StartDate and EndDate, and send it in LoadData, so
 * SetRange has to run before a load. For the lists, the server call comes first and pullRows then
 * opens the dataset. The backup has to precede the generation, which the server refuses with -1
 * for a store without one.
 */
#include "uStockCheckProfitLoss.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uAsk.h"
#include "uBaseRecord.h"
#include "uBillDispatch.h"
#include "uDataModule.h"
#include "uDateLunar.h"
#include "uSeams.h"
#include "uSelectBasic.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_BillTypes.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The wait cursor while a list loads, restored in every case.
struct WaitCursor
{
    // Qt keeps override cursors on a stack, so this push needs exactly one pop; tying the pair to
    // a scope covers early returns from a load as well.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The start date sent for the unprocessed list, where the user picks none: day 0 of the Delphi
// date count, early enough to leave the range open at its start.
const QString kDayZero = QStringLiteral("1899-12-30");

void tell(const QString& text) { ShowMsg(QStringLiteral("提示"), text, QStringLiteral("myok")); }

// A read-only store field that opens the picker (double-click, Enter).
QLineEdit* storeEdit(QWidget* parent, QObject* filter)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("stock_edit"));
    // The text is only a display name; the ID sent to the server lives in the owner's StockID.
    // Typing here would let the two drift apart.
    e->setReadOnly(true);
    e->installEventFilter(filter);
    return e;
}

// Writes the ID and the name together, from the first store chosen. On a cancel or an empty choice
// it returns false and leaves both as they were.
bool pickStore(QLineEdit* edit, QString& id)
{
    TBaseArray chosen;
    if (!SelectBasic(QLatin1Char('K'), QLatin1Char('0'), QString(), QStringLiteral("00000"), QString(), 0, 0, chosen) || chosen.empty())
        return false;
    id = chosen.front().SelfID.trimmed();
    edit->setText(chosen.front().LongName);
    return true;
}

// Double-click or Enter in the store field.
bool wantsPicker(QObject* o, QEvent* e, QLineEdit* edit)
{
    if (o != edit)
        return false;
    if (e->type() == QEvent::MouseButtonDblClick)
        return true;
    if (e->type() == QEvent::KeyPress) {
        // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, so both have
        // to be tested.
        const int k = static_cast<QKeyEvent*>(e)->key();
        return k == Qt::Key_Return || k == Qt::Key_Enter;
    }
    return false;
}

// Puts a caption and its field on one line of the given layout; stretch 1 gives the field the
// spare width.
QHBoxLayout* row(QWidget* parent, QBoxLayout* into, const QString& caption, QWidget* field)
{
    auto* l = new QHBoxLayout;
    l->addWidget(new QLabel(caption, parent));
    l->addWidget(field, 1);
    // Joining the outer layout also moves the field under that layout's widget. This is how
    // stock_edit, created as a child of the dialog, ends up inside the filter's group box.
    into->addLayout(l);
    return l;
}

// Looks up a store's display name. An empty ID yields an empty name without a lookup, which
// callers rely on to mean that no store is set.
QString storeName(const QString& id)
{
    QString name;
    if (!id.isEmpty())
        GetLongName(QStringLiteral("AAAAAEO"), id, name);
    return name;
}

// True only for the OK button; any other way of leaving the question counts as a refusal.
bool askOk(const QString& title, const QString& text)
{
    return ShowMsg(title, text, QStringLiteral("myokcancel"), QString(), QStringLiteral("question")) == QLatin1String("myok");
}

} // namespace

// ---- the store dialogs -----------------------------------------------------------------------------

TStoreDialog::TStoreDialog(QWidget* Parent) : TfrmBaseForm(Parent)
{
    // The dialog is both the parent and the event filter of the field. The field is created here
    // but not laid out, so each derived constructor has to place it with row().
    stock_edit = storeEdit(this, this);
}

void TStoreDialog::PickStore() { pickStore(stock_edit, StockID); }

bool TStoreDialog::eventFilter(QObject* o, QEvent* e)
{
    // Returning true swallows the event. Otherwise Enter would travel on to the dialog and press
    // its default button while the user only wanted to pick a store.
    if (wantsPicker(o, e, stock_edit)) {
        PickStore();
        return true;
    }
    return TfrmBaseForm::eventFilter(o, e);
}

// Lays the buttons out right-aligned and returns them in the order of Captions, so callers index
// them by position. Captions must not be empty, because the first button is made the default.
QList<QPushButton*> TStoreDialog::AddButtons(QBoxLayout* Into, const QStringList& Captions)
{
    auto* b = new QHBoxLayout;
    b->addStretch();
    QList<QPushButton*> out;
    for (const QString& c : Captions) {
        out << new QPushButton(c, this);
        // Push buttons in a dialog are auto-default by nature and would take over Enter as soon as
        // they get the focus; this switches that off.
        out.back()->setAutoDefault(false);
        b->addWidget(out.back());
    }
    // Enter presses only the dialog's own OK button.
    out.front()->setDefault(true);
    Into->addLayout(b);
    return out;
}

// ---- preparation -----------------------------------------------------------------------------------

TfrmFilterStockCheckPrepare::TfrmFilterStockCheckPrepare(QWidget* Parent) : TStoreDialog(Parent)
{
    setObjectName(QStringLiteral("frmFilterStockCheckPrepare"));
    SetCaption(QStringLiteral("开始盘点准备"));
    auto* top = new QVBoxLayout(this);
    for (const char* note : {"本模块将对当前库存数据进行备份，以备后期盘点使用。", "系统将自动使用当前日期作为此仓库的备份日期。",
                             "盘点期间，最好不要录入任何涉及库存变化的物流单据，", "避免盘点结束，导致库存不准！"})
        top->addWidget(new QLabel(QString::fromUtf8(note), this));
    row(this, top, QStringLiteral("盘点仓库"), stock_edit);
    const auto buttons = AddButtons(top, {QStringLiteral("确定(&Y)"), QStringLiteral("清空"), QStringLiteral("取消(&C)")});
    bbYes = buttons[0];
    bbClear = buttons[1];
    bbCancel = buttons[2];
    // Only a result of 0 closes the dialog; after a refusal it stays open so that another store
    // can be chosen.
    connect(bbYes, &QPushButton::clicked, this, [this] {
        if (Prepare(QStringLiteral("A")) == 0)
            accept();
    });
    // Clearing leaves the dialog open whatever the result, so a fresh backup can follow at once.
    connect(bbClear, &QPushButton::clicked, this, [this] { Prepare(QStringLiteral("D")); });
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Mode "A" backs up the store's stock, "D" clears that backup. Returns 0 on success, 1 when it
// stops before the server is asked (no store, or the question declined), -9 when the call does not
// get through, and otherwise the server's own code.
int TfrmFilterStockCheckPrepare::Prepare(const QString& Mode)
{
    if (StockID.isEmpty()) {
        tell(QStringLiteral("盘点仓库必须录入！"));
        return 1;
    }
    const bool backup = Mode == QLatin1String("A");
    if (!AskYes(QStringLiteral("提示"), backup ? QStringLiteral("确定从今天开始做盘点数据备份吗？") : QStringLiteral("确定清空当前仓库的盘点数据准备吗？"),
                QString(), QStringLiteral("Question")))
        return 1;
    QString date;
    GetLoginDateText(date);
    // Starts at a failure code, so that a result the server never filled in cannot be read as 0,
    // which means success.
    QVariant result = -9;
    if (!DataModule1->TryCall(disp::PrepareStockCheck, GetOperatorID(), ::GetCompanyID(), Mode, date, StockID, Var(result))) {
        tell(QStringLiteral("与服务器的连接中断，盘点数据准备未完成！"));
        return -9;
    }
    const int r = result.toInt();
    if (r == 0)
        tell(backup ? QStringLiteral("盘点数据备份成功，可以开始录入盘点单据了！") : QStringLiteral("清空盘点数据准备成功，可以重新启用盘点准备了！"));
    else if (r == -2)
        tell(QStringLiteral("此仓库已录入盘点单据，录入盘点单后不允许再重新准备！"));
    else if (r == -1 && backup)
        tell(QStringLiteral("盘点数据备份失败，请断开所有客户端再重试！"));
    else if (r == disp::kNoRight)
        tell(QStringLiteral("您没有使用此项功能的权限！"));
    else
        tell(QStringLiteral("盘点数据准备未完成（错误代码%1）！").arg(r));
    return r;
}

void ShowStockCheckPrepare()
{
    // The dialog object is needed for a scripted answer too, because Prepare reads the store from
    // its StockID.
    TfrmFilterStockCheckPrepare f(QApplication::activeWindow());
    seam::ModalRequest req{QStringLiteral("StockCheckPrepare"), QStringLiteral("开始盘点准备"), QString(), QString(), QString(), {}};
    // A scripted answer names the store and the button: {StockID, StockName, Mode "A"/"D"}.
    const QVariant a = seam::askModal(req, [&f] { return QVariant(f.exec()); });
    // After a real dialog the answer is the integer from exec() and the buttons have already done
    // the work. Only a scripted answer is a map, and only then is Prepare called here.
    if (a.typeId() == QMetaType::QVariantMap) {
        const QVariantMap m = a.toMap();
        f.StockID = m.value(QStringLiteral("StockID")).toString();
        f.stock_edit->setText(m.value(QStringLiteral("StockName")).toString());
        f.Prepare(m.value(QStringLiteral("Mode"), QStringLiteral("A")).toString());
    }
}

// ---- the filter ------------------------------------------------------------------------------------

TfrmFilterAutoCheckProfitLoss::TfrmFilterAutoCheckProfitLoss(int AMode, QWidget* Parent) : TStoreDialog(Parent), Mode(AMode)
{
    setObjectName(QStringLiteral("frmFilterAutoCheckProfitLoss"));
    SetCaption(QStringLiteral("盘点查询条件"));
    auto* top = new QVBoxLayout(this);
    auto* g = new QGroupBox(QStringLiteral("查询条件"), this);
    auto* gl = new QVBoxLayout(g);
    row(g, gl, QStringLiteral("盘点仓库："), stock_edit);
    dtpStartDate = new QDateEdit(g);
    dtpStartDate->setCalendarPopup(true);
    dtpStartDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // left(10) cuts off a time after the yyyy-MM-dd part. When the setting is missing or
    // unreadable, the range starts on 1 January of the current year.
    const QDate start = QDate::fromString(services::ServerConfig(QStringLiteral("StartDate")).toString().left(10), Qt::ISODate);
    dtpStartDate->setDate(start.isValid() ? start : QDate(QDate::currentDate().year(), 1, 1));
    lblStart = new QLabel(QStringLiteral("开始日期："), g);
    auto* sl = new QHBoxLayout;
    sl->addWidget(lblStart);
    sl->addWidget(dtpStartDate, 1);
    gl->addLayout(sl);
    dtpEndDate = new QDateEdit(g);
    dtpEndDate->setCalendarPopup(true);
    dtpEndDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpEndDate->setDate(GetLoginDate().date());
    lblEnd = new QLabel(QStringLiteral("结束日期："), g);
    auto* el = new QHBoxLayout;
    el->addWidget(lblEnd);
    el->addWidget(dtpEndDate, 1);
    gl->addLayout(el);
    top->addWidget(g);
    // Mode 0 works with a single date, so the start is hidden and the end date is relabelled as
    // the count date. The start field still exists, because SelectStockCheckRange reads it in both
    // modes.
    if (Mode == 0) {
        lblStart->setVisible(false);
        dtpStartDate->setVisible(false);
        lblEnd->setText(QStringLiteral("盘点日期："));
    }
    const auto buttons = AddButtons(top, {QStringLiteral("确定(&Y)"), QStringLiteral("取消(&C)")});
    bbYes = buttons[0];
    bbCancel = buttons[1];
    connect(bbYes, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmFilterAutoCheckProfitLoss::Confirm()
{
    // With setting 43 on, counts are compared with the current stock, so one store has to be
    // named. With it off, an empty store is allowed and stands for all stores.
    if (GetSysConfig(43) && StockID.isEmpty()) {
        tell(QStringLiteral("系统配置[盘点时总是以当前库存为参照]时,盘点仓库不能为空！"));
        return;
    }
    Confirmed = true;
    accept();
}

// Returns the chosen store and dates. Callers must test Confirmed first, since a cancel hands back
// the range without filling it in.
TStockCheckRange SelectStockCheckRange(int Mode)
{
    TfrmFilterAutoCheckProfitLoss f(Mode, QApplication::activeWindow());
    seam::ModalRequest req{QStringLiteral("StockCheckRange"), QStringLiteral("盘点查询条件"), QString(), QString(), QString(), {}};
    // A scripted answer: {StockID, StartDate, EndDate}, or nothing for a cancel.
    const QVariant a = seam::askModal(req, [&f]() -> QVariant {
        // An empty answer becomes an empty map below, which is how a cancel is told from a
        // confirmed range with no store.
        if (f.exec() != QDialog::Accepted || !f.Confirmed)
            return QVariant();
        return QVariantMap{{QStringLiteral("StockID"), f.StockID},
                           {QStringLiteral("StartDate"), f.dtpStartDate->date().toString(Qt::ISODate)},
                           {QStringLiteral("EndDate"), f.dtpEndDate->date().toString(Qt::ISODate)}};
    });
    TStockCheckRange r;
    const QVariantMap m = a.toMap();
    if (m.isEmpty())
        return r;
    r.StockID = m.value(QStringLiteral("StockID")).toString();
    // The same rule as in Confirm(), repeated because a scripted answer never passes through that
    // button.
    if (GetSysConfig(43) && r.StockID.isEmpty())
        return r;
    // In mode 0 the hidden start field still holds a date; it is replaced here so that it cannot
    // narrow the query.
    r.StartDate = Mode == 0 ? kDayZero : m.value(QStringLiteral("StartDate")).toString();
    r.EndDate = m.value(QStringLiteral("EndDate")).toString();
    r.Confirmed = true;
    return r;
}

// ---- the generation --------------------------------------------------------------------------------

TfrmCreateProfitLossOption::TfrmCreateProfitLossOption(QWidget* Parent) : TStoreDialog(Parent)
{
    setObjectName(QStringLiteral("frmCreateProfitLossOption"));
    SetCaption(QStringLiteral("生成报损报溢单"));
    auto* top = new QVBoxLayout(this);
    dtpCheckDate = new QDateEdit(this);
    dtpCheckDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The date is fixed by the caller: the bills are generated for the count date of the list the
    // user is looking at.
    dtpCheckDate->setReadOnly(true);
    row(this, top, QStringLiteral("盘点日期："), dtpCheckDate);
    row(this, top, QStringLiteral("盘点仓库："), stock_edit);
    auto* g = new QGroupBox(this);
    auto* gl = new QHBoxLayout(g);
    rbPartial = new QRadioButton(QStringLiteral("部份盘点"), g);
    rbFull = new QRadioButton(QStringLiteral("全部盘点"), g);
    rbPartial->setChecked(true);
    gl->addWidget(rbPartial);
    gl->addWidget(rbFull);
    top->addWidget(g);
    const auto buttons = AddButtons(top, {QStringLiteral("生成单据"), QStringLiteral("取消(&C)")});
    bbCreateBill = buttons[0];
    bbCancel = buttons[1];
    connect(bbCreateBill, &QPushButton::clicked, this, [this] { CreateClick(); });
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Closes the dialog only when bills were made. After -2 (count equals stock) the user can
// therefore switch to the full count and press the button again. The choice is sent as 0 for
// partial and 1 for full.
void TfrmCreateProfitLossOption::CreateClick()
{
    if (CreateProfitLossBills(StockID, stock_edit->text(), dtpCheckDate->date().toString(Qt::ISODate), rbFull->isChecked() ? 1 : 0)) {
        Created = true;
        accept();
    }
}

// Gives the next AdjunctCount for a bill type: with a highest value of 7 it returns 8, and with no
// bills yet isnull turns the null maximum into 0 and the result is 1. A return of 0 means the
// number could not be read.
int GetNextBillTag(int BillType)
{
    TClientDataSet* ds = DataModule1 ? DataModule1->QueryDataSet2 : nullptr;
    if (!ds)
        return 0;
    const int r = services::ExecSQLInto(ds, QStringLiteral("select 1+isnull(max(AdjunctCount),0) as MaxBillTag from AAAAABG where BillType=%1").arg(BillType));
    if (r < 0 || ds->Eof())
        return 0;
    return ds->FieldByName(QStringLiteral("MaxBillTag"))->AsString().toInt();
}

// Does the generation for both the dialog and a scripted answer, and shows the outcome itself.
// Callers need only the returned flag, which is true when bills were created.
bool CreateProfitLossBills(const QString& StockID, const QString& StockName, const QString& CountDate, int Kind)
{
    // The name is not sent to the server; it appears in the -1 message. A store whose name lookup
    // came back empty is refused here too.
    if (StockID.isEmpty() || StockName.isEmpty()) {
        tell(QStringLiteral("盘点仓库不能为空！"));
        return false;
    }
    // 133 is the loss bill and 134 the overflow bill. The call below takes the tag of 133 first,
    // the reverse of the order here.
    const int tag134 = GetNextBillTag(134), tag133 = GetNextBillTag(133);
    QString prefix, shop;
    GetBillNumberPrefix(prefix);
    GetShopID(shop);
    QVariant result = -9;
    if (!DataModule1->TryCall(disp::CreateProfitLossBills, GetOperatorID(), ::GetCompanyID(), prefix, 1, shop, StockID, CountDate, Kind, tag133, tag134,
                              Var(result))) {
        tell(QStringLiteral("与服务器的连接中断，没有生成报损报溢单！"));
        return false;
    }
    const int r = result.toInt();
    // Zero and every positive result count as success; the negative codes below all leave the
    // count unprocessed.
    if (r >= 0) {
        tell(QStringLiteral("恭喜，盘点单生成报损报溢单成功，并清空了旧的盘点准备库存！"));
        return true;
    }
    if (r == -1)
        tell(QStringLiteral("仓库：[") + StockName + QStringLiteral("]没有做盘点准备(库存备份)，不能生成报损报溢单，请先做盘点准备！"));
    else if (r == -2)
        tell(QStringLiteral("盘点数和库存数相同，没有生成报损报溢单，可选择全部盘点重新生成！"));
    else if (r == disp::kNoRight)
        tell(QStringLiteral("您没有使用此项功能的权限！"));
    else
        tell(QStringLiteral("报损报溢单未能生成（错误代码%1），盘点单未处理。").arg(r));
    return false;
}

bool ShowCreateProfitLossBills(const QString& StockID, const QString& CountDate)
{
    TfrmCreateProfitLossOption f(QApplication::activeWindow());
    f.StockID = StockID;
    // Turns the date text into a number of days and adds it to day 0, 30 December 1899: a count of
    // 2 gives 1 January 1900.
    f.dtpCheckDate->setDate(QDate(1899, 12, 30).addDays(DateStrToDays(CountDate, true)));
    f.stock_edit->setText(storeName(StockID));
    seam::ModalRequest req{QStringLiteral("CreateProfitLossBills"), QStringLiteral("生成报损报溢单"), QString(), QString(), QString(), {}};
    // A scripted answer is the count kind chosen before "生成单据" (0 or 1), or nothing for a cancel.
    const QVariant a = seam::askModal(req, [&f] { return QVariant(f.exec() == QDialog::Accepted ? -1 : -2); });
    if (a.isNull() || a.toInt() == -2)
        return false;
    // The dialog's own button has already generated the bills, so only its flag is passed on;
    // calling the generation again would run it a second time.
    if (a.toInt() == -1)
        return f.Created;
    return CreateProfitLossBills(f.StockID, f.stock_edit->text(), f.dtpCheckDate->date().toString(Qt::ISODate), a.toInt());
}

// ---- the count-bill list ---------------------------------------------------------------------------

namespace {

// Creates the store caption and value label and appends them, then the labels in `more` in their
// given order, to the title row. The first two are handed back through the references because the
// forms fill them later in SetRange.
void titleLabels(TfrmBaseQueryForm* f, QLabel*& lblStock, QLabel*& edtStock, QList<QLabel*> more)
{
    lblStock = new QLabel(QStringLiteral("仓库："), f->pnlTitle);
    edtStock = new QLabel(f->pnlTitle);
    edtStock->setObjectName(QStringLiteral("edtStock"));
    if (auto* l = qobject_cast<QHBoxLayout*>(f->pnlTitle->layout())) {
        l->addWidget(lblStock);
        l->addWidget(edtStock);
        for (QLabel* m : more)
            l->addWidget(m);
    }
}

// Pulls the prepared rows into the form's dataset; a failure shows its message and leaves the
// dataset empty.
bool pullRows(TfrmBaseQueryForm* f, bool called, int result)
{
    // `called` tells whether the server was reached at all and `result` is its code. The message
    // reports an unreached server as -2.
    TClientDataSet* ds = f->QueryDataSet;
    if (!called || result < 0) {
        ds->Close();
        tell(result == disp::kNoRight ? QStringLiteral("您没有查看其他操作员单据的权限！")
                                      : QStringLiteral("盘点单据查询失败（错误代码%1）！").arg(called ? result : -2));
        return false;
    }
    // The preceding server call has set up the query; opening through QueryProvider on the same
    // connection brings the rows over, so this has to come after that call succeeded.
    ds->RemoteServer = DataModule1->ComConnect;
    ds->ProviderName = QStringLiteral("QueryProvider");
    if (!DataModule1->TryOpen(ds)) {
        ds->Close();
        tell(QStringLiteral("盘点单据查询失败！"));
        return false;
    }
    return true;
}

} // namespace

// Wraps the out-parameter form of GetCompanyID so that the ID can be written directly into an
// argument list.
QString TfrmAutoCheckProfitLoss::formCompany() const
{
    QString id;
    GetCompanyID(id);
    return id;
}

TfrmAutoCheckProfitLoss::TfrmAutoCheckProfitLoss(int AMode, QWidget* Parent) : TfrmBaseQueryForm(Parent), Mode(AMode)
{
    setObjectName(QStringLiteral("frmAutoCheckProfitLoss"));
    QueryOptions = qoLoadOnShow;
    lblStartDate = new QLabel(QStringLiteral("开始日期："), pnlTitle);
    edtStartDate = new QLabel(pnlTitle);
    lblEndDate = new QLabel(QStringLiteral("结束日期："), pnlTitle);
    edtEndDate = new QLabel(pnlTitle);
    titleLabels(this, lblStock, edtStock, {lblStartDate, edtStartDate, lblEndDate, edtEndDate});
    tbQuery->setVisible(true);
    tbRefresh->setVisible(true);
    connect(tbQuery, &QAction::triggered, this, [this] { QueryClick(); });
    connect(tbAdd, &QAction::triggered, this, [this] { AddClick(); });
    connect(tbEdit, &QAction::triggered, this, [this] { EditClick(); });
    connect(tbDel, &QAction::triggered, this, [this] { DeleteClick(); });
    connect(tbDraft, &QAction::triggered, this, [this] { DraftClick(); });
    // These base toolbar buttons are reused under other captions: tbNoCheck shows the loss bill
    // (133), tbCheck the overflow bill (134) and tbCommit starts a recount. AddIndustryColumns
    // sets the captions.
    connect(tbNoCheck, &QAction::triggered, this, [this] { ViewDraft(133); });
    connect(tbCheck, &QAction::triggered, this, [this] { ViewDraft(134); });
    connect(tbCommit, &QAction::triggered, this, [this] { RecountClick(); });
    resize(1000, 560);
}

// Sets title, buttons and columns for the mode: 1 is the history, anything else the list of
// unprocessed counts. The base method is called last, once the column arrays it inherits are
// filled.
void TfrmAutoCheckProfitLoss::AddIndustryColumns()
{
    FormTitle = Mode == 1 ? QStringLiteral("盘盈盘亏历史查询") : QStringLiteral("自动盘盈盘亏查询");
    SetCaption(FormTitle);
    lblCaption->setText(FormTitle);
    const bool history = Mode == 1;
    tbAdd->ShowAs(QStringLiteral("新增"));
    tbDel->ShowAs(QStringLiteral("删除"));
    tbDraft->ShowAs(QStringLiteral("处理盘点单"));
    tbEdit->ShowAs(history ? QStringLiteral("查看单据") : QStringLiteral("修改"));
    tbCommit->ShowAs(QStringLiteral("重盘"));
    tbNoCheck->ShowAs(QStringLiteral("查看报损单"));
    tbCheck->ShowAs(QStringLiteral("查看报溢单"));
    // The two button sets exclude each other: adding, deleting and generating belong to
    // unprocessed counts, while recounting and viewing the generated bills belong to the history.
    for (TTBItem* t : {tbAdd, tbDel, tbDraft})
        t->setVisible(!history);
    for (TTBItem* t : {tbCommit, tbNoCheck, tbCheck})
        t->setVisible(history);
    tbEdit->setVisible(true);
    lblStartDate->setVisible(history);
    edtStartDate->setVisible(history);
    lblEndDate->setText(history ? QStringLiteral("结束日期：") : QStringLiteral("盘点日期"));
    static const char* captions[] = {"单据编号", "仓库名称", "部门名称", "制单日期", "盘点日期", "经手人", "盘点状态", "摘要", "说明"};
    static const char* fields[] = {"Number", "kLongName", "mLongName", "Date", "TODATE", "eLongName", "CheckState", "SUMMARY", "Memo"};
    // Nine columns but a count of 10, because slot 0 is not filled here: i = 0 goes to slot 1 and
    // i = 8 to slot 9.
    ColumnCount = 10;
    for (int i = 0; i < 9; ++i) {
        ColCaptions[size_t(i + 1)] = QString::fromUtf8(captions[i]);
        ColFieldNames[size_t(i + 1)] = QString::fromLatin1(fields[i]);
        ColDataTypes[size_t(i + 1)] = dpString;
    }
    // Covers slots 0 to 22. Slots 19 to 22 carry the IDs that LinkValue reads for the selected
    // row, so these numbers must match the ones used in the click handlers.
    LinkColumnCount = 23;
    for (QString& f : LinkFieldNames)
        f.clear();
    LinkFieldNames[19] = QStringLiteral("BillID");
    LinkFieldNames[20] = QStringLiteral("BillType");
    LinkFieldNames[21] = QStringLiteral("LoseBillTag");
    LinkFieldNames[22] = QStringLiteral("SpillBillTag");
    TfrmBaseQueryForm::AddIndustryColumns();
}

// Stores the range for LoadData and shows it in the title; an empty store ID is shown as all
// stores.
void TfrmAutoCheckProfitLoss::SetRange(const TStockCheckRange& R)
{
    StockID = R.StockID;
    StartDate = R.StartDate;
    EndDate = R.EndDate;
    edtStock->setText(StockID.isEmpty() ? QStringLiteral("全部仓库") : storeName(StockID));
    edtStartDate->setText(StartDate);
    edtEndDate->setText(EndDate);
}

// Asks for the range. A cancel returns before SetRange, so a list that is already open keeps its
// range and its rows.
bool TfrmAutoCheckProfitLoss::CanShow()
{
    const TStockCheckRange r = SelectStockCheckRange(Mode);
    if (!r.Confirmed)
        return false;
    SetRange(r);
    return true;
}

void TfrmAutoCheckProfitLoss::QueryClick()
{
    if (CanShow())
        PostRefresh();
}

bool TfrmAutoCheckProfitLoss::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    WaitCursor wait;
    // Closed before the call, so that rows of an earlier range cannot remain under the new title
    // if the query fails.
    QueryDataSet->Close();
    // With right 558 the filter "00000" asks for the bills of all operators; without it the
    // operator's own ID limits the list to their own.
    const QString filter = CheckRight(558, 1, false) ? QStringLiteral("00000") : GetOperatorID();
    QVariant result = -9;
    const bool called = DataModule1->TryCall(disp::QueryStockCheckBills, GetOperatorID(), formCompany(), StartDate, EndDate, StockID, Mode, filter,
                                             Var(result));
    return pullRows(this, called, result.toInt());
}

// Reads a hidden value from the link grid at the main grid's current row. With no link grid the
// text is empty and toInt() gives 0, which the callers' ID checks turn into doing nothing or a
// message.
QString TfrmAutoCheckProfitLoss::LinkValue(int Col) const
{
    return MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCellByColID(Col, MainGrid->Row()).trimmed() : QString();
}

// Reloads the list only when the bill window reports Choice 1; other outcomes leave the rows and
// the selection alone.
void TfrmAutoCheckProfitLoss::RefreshOnBillResult(int Choice)
{
    if (Choice == 1)
        PostRefresh();
}

void TfrmAutoCheckProfitLoss::OpenDetail()
{
    TfrmBaseQueryForm::OpenDetail();
    EditClick();
}

void TfrmAutoCheckProfitLoss::AddClick()
{
    tbAddClick();
    // The list deletes itself on close and may be gone before the bill window reports back.
    // QPointer then reads as null and the callback does nothing.
    QPointer<TfrmAutoCheckProfitLoss> self(this);
    OpenBill(nullptr, 300, 0, QLatin1Char('B'), QLatin1Char('E'), 0, [self](QObject*, int, int Choice, int) {
        if (self)
            self->RefreshOnBillResult(Choice);
    });
}

// Opens the selected count bill with the type stored in its row. The history passes 'I', where the
// button reads as viewing, and the unprocessed list passes 'E', where it reads as editing.
void TfrmAutoCheckProfitLoss::EditClick()
{
    tbEditClick();
    const int id = LinkValue(19).toInt(), type = LinkValue(20).toInt();
    if (id <= 0)
        return;
    QPointer<TfrmAutoCheckProfitLoss> self(this);
    OpenBill(nullptr, type, id, QLatin1Char('O'), Mode == 1 ? QLatin1Char('I') : QLatin1Char('E'), 0, [self](QObject*, int, int Choice, int) {
        if (self)
            self->RefreshOnBillResult(Choice);
    });
}

void TfrmAutoCheckProfitLoss::DeleteClick()
{
    tbDelClick();
    const int id = LinkValue(19).toInt();
    // The ID is tested first, so the question does not appear when no bill is selected.
    if (id <= 0 || !askOk(QStringLiteral("询问"), QStringLiteral("选中盘点单删除后将不能被恢复，确定要删除吗？")))
        return;
    QVariant result = -9;
    if (!DataModule1->TryCall(disp::DeleteOrderBill, GetOperatorID(), formCompany(), id, Var(result)) || result.toInt() != 0) {
        tell(QStringLiteral("盘点单删除失败（错误代码%1）！").arg(result.toInt()));
        return;
    }
    PostRefresh();
}

// Uses the list's own store and its end date, which in mode 0 is the count date. If the list
// covers all stores, the dialog opens with an empty store and generates nothing until one is
// picked.
void TfrmAutoCheckProfitLoss::DraftClick()
{
    if (ShowCreateProfitLossBills(StockID, EndDate))
        PostRefresh();
}

void TfrmAutoCheckProfitLoss::ViewDraft(int BillType)
{
    // Slot 21 holds the ID of the loss bill and slot 22 that of the overflow bill; a value below 1
    // means the count produced none of that kind.
    const int id = LinkValue(BillType == 133 ? 21 : 22).toInt();
    if (id < 1) {
        tell(BillType == 133 ? QStringLiteral("该盘点单没有生成相应的报损单！") : QStringLiteral("该盘点单没有生成相应的报溢单！"));
        return;
    }
    // The loss and overflow bills are drafts until posted: the dispatcher finds them there.
    OpenBill(nullptr, BillType, id, QLatin1Char('B'), QLatin1Char('I'), 0, TBillCallback());
}

// Puts a processed count bill back among the unprocessed ones. On success the history is reloaded.
void TfrmAutoCheckProfitLoss::RecountClick()
{
    const int id = LinkValue(19).toInt();
    if (id <= 0 || !askOk(QStringLiteral("询问"), QStringLiteral("确定要把选中盘点单恢复到未处理状态吗？")))
        return;
    QVariant result = -9;
    const bool called = DataModule1->TryCall(disp::SetBillOverState, GetOperatorID(), formCompany(), id, 0, -1, Var(result));
    if (called && result.toInt() == 0) {
        PostRefresh();
        return;
    }
    // -104 is the one refusal with its own text: the loss and overflow bills made from this count
    // are already posted, which rules out a recount.
    tell(result.toInt() == -104 ? QStringLiteral("此盘点单生成的报损报溢单已过账，不能重盘！")
                                : QStringLiteral("盘点单未能恢复到未处理状态（错误代码%1）！").arg(called ? result.toInt() : -2));
}

void ShowAutoCheckProfitLoss(int RightModule, const QString& Preset, int Mode)
{
    auto* f = new TfrmAutoCheckProfitLoss(Mode);
    // Frees the form when the user closes it. A form that never became visible gets no such close,
    // which is why it is deleted explicitly below.
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->ShowQuery(RightModule, Preset, QStringLiteral("SelfID"), QStringLiteral("00000"));
    if (!f->isVisible())
        f->deleteLater();   // the filter was cancelled: nothing opens
}

// ---- the summary -----------------------------------------------------------------------------------

QString TfrmCheckProfitLossStat::formCompany() const
{
    QString id;
    GetCompanyID(id);
    return id;
}

TfrmCheckProfitLossStat::TfrmCheckProfitLossStat(QWidget* Parent) : TfrmBaseQueryForm(Parent)
{
    setObjectName(QStringLiteral("frmCheckProfitLossStat"));
    QueryOptions = qoLoadOnShow;
    edtStartDate = new QLabel(pnlTitle);
    edtEndDate = new QLabel(pnlTitle);
    titleLabels(this, lblStock, edtStock, {new QLabel(QStringLiteral("开始日期："), pnlTitle), edtStartDate,
                                           new QLabel(QStringLiteral("结束日期："), pnlTitle), edtEndDate});
    // The summary offers no bill actions, so the inherited toolbar is reduced to query and exit.
    for (QAction* a : TBToolbar1->actions())
        if (auto* t = qobject_cast<TTBItem*>(a); t && t != tbQuery && t != tbExit)
            t->setVisible(false);
    tbQuery->setVisible(true);
    connect(tbQuery, &QAction::triggered, this, [this] {
        if (CanShow())
            PostRefresh();
    });
    resize(1000, 560);
}

void TfrmCheckProfitLossStat::AddIndustryColumns()
{
    FormTitle = QStringLiteral("盘点汇总统计分析");
    SetCaption(FormTitle);
    lblCaption->setText(FormTitle);
    struct Col
    {
        const char* Caption;
        const char* Field;
        int Type;
    };
    static const Col cols[] = {{"商品编号", "CodeName", dpString},       {"商品名称", "LongName", dpString},
                               {"商品条码", "BarCode", dpString},        {"基本单位", "UnitName", dpString},
                               {"成本单价", "CostPrice", dpPrice},       {"原库数量", "StockQuantity", dpQuantity},
                               {"成本金额", "StockTotal", dpCurrency},   {"实盘数量", "CheckQuantity", dpQuantity},
                               {"实盘金额", "CheckTotal", dpCurrency},   {"盈亏数量", "YinKuiQty", dpQuantity},
                               {"盈亏金额", "YinKuiTotal", dpCurrency},  {"零售单价", "PriceRetail", dpPrice},
                               {"零售金额", "RetailSumTo", dpCurrency}};
    // Thirteen columns in slots 1 to 13, with slot 0 not filled here.
    ColumnCount = 14;
    const bool seeCost = CheckRight(529, 1, false);
    for (int i = 0; i < 13; ++i) {
        ColCaptions[size_t(i + 1)] = QString::fromUtf8(cols[i].Caption);
        ColFieldNames[size_t(i + 1)] = QString::fromLatin1(cols[i].Field);
        ColDataTypes[size_t(i + 1)] = cols[i].Type;
        // Without right 529 the cost price (slot 5, i = 4) and the cost amount (slot 7, i = 6) are
        // masked. Inserting or moving a column in the table shifts these numbers.
        ColMasked[size_t(i + 1)] = !seeCost && (i + 1 == 5 || i + 1 == 7);
    }
    LinkColumnCount = 19;
    for (QString& f : LinkFieldNames)
        f.clear();
    // Slot 18 carries the ware's ID; the link count of 19 is needed to include it.
    LinkFieldNames[18] = QStringLiteral("WareID");
    TfrmBaseQueryForm::AddIndustryColumns();
}

void TfrmCheckProfitLossStat::SetRange(const TStockCheckRange& R)
{
    StockID = R.StockID;
    StartDate = R.StartDate;
    EndDate = R.EndDate;
    edtStock->setText(StockID.isEmpty() ? QStringLiteral("全部仓库") : storeName(StockID));
    edtStartDate->setText(StartDate);
    edtEndDate->setText(EndDate);
}

bool TfrmCheckProfitLossStat::CanShow()
{
    // Asks in mode 1, so both dates can be chosen and the start date is not replaced by day 0.
    const TStockCheckRange r = SelectStockCheckRange(1);
    if (!r.Confirmed)
        return false;
    SetRange(r);
    return true;
}

// Follows the bill list's order: close the old rows, let the server run the query for the stored
// range, then fetch through pullRows. GridMode is sent along from the base form.
bool TfrmCheckProfitLossStat::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    WaitCursor wait;
    QueryDataSet->Close();
    QVariant result = -9;
    const bool called = DataModule1->TryCall(disp::QueryStockCheckStat, GetOperatorID(), formCompany(), GridMode, QStringLiteral("A"), StartDate,
                                             EndDate, StockID, Var(result));
    return pullRows(this, called, result.toInt());
}

void ShowCheckProfitLossStat(int RightModule, const QString& Preset)
{
    auto* f = new TfrmCheckProfitLossStat();
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->ShowQuery(RightModule, Preset, QStringLiteral("SelfID"), QStringLiteral("00000"));
    // Still hidden means the range was cancelled, so the form is released here instead of on
    // close.
    if (!f->isVisible())
        f->deleteLater();
}
