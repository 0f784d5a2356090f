/*
 * Lists serial numbers in three modes (stock, tracking, supervision codes) and exports or uploads
 * supervision codes as XML. The condition dialog fills a TConditionInfo, LoadData turns it into
 * the sixteen arguments of the server query and opens the data set, and TryApplyFilter copies the
 * rows into the grid. Record and bill ids go into the link grid beside it, and viewing, deleting,
 * exporting and uploading read them back from there by row number. The functions at the end do the
 * query and upload for a single bill without the form. Uploading needs the two function hooks
 * below to be set.
 */
#include "uQuerySerialNo.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBillDispatch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uLocalSettings.h"
#include "uSeams.h"
#include "uSelectDialogs.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include "uSysPublic_BillTypes.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QTreeWidget>
#include <QVBoxLayout>

// Both hooks are empty until some other code sets them. The two upload paths test them before
// calling uploadDocument, which calls them without a test; an empty std::function throws when
// called.
std::function<bool(QString& Error)> LoadSuperviseLibraryProc;
std::function<bool(const QString& Method, const QByteArray& Params, int Size, QString& Answer)> CallSuperviseServiceProc;

using namespace serialno;

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kPathKey = QStringLiteral("QuerySerialNo_XML_PATH");
const QString kPathSection = QStringLiteral("XML_PATH");
const QString kUploadMethod = QStringLiteral("uploadInOutBillInfo");
constexpr int kAnswerSize = 20480;
const QString kNoCodes = QStringLiteral("读取单据出错或该单据没有监管码可上传,请检查后重新上传监管服务器!");

// The condition crosses the modal seam as a variant map. The keys must match those in fromMap, or
// a value silently stays as it was.
QVariantMap toMap(const TConditionInfo& c)
{
    return {{QStringLiteral("StockID"), c.StockID},     {QStringLiteral("StockName"), c.StockName},
            {QStringLiteral("WareID"), c.WareID},       {QStringLiteral("WareName"), c.WareName},
            {QStringLiteral("ClientID"), c.ClientID},   {QStringLiteral("ClientName"), c.ClientName},
            {QStringLiteral("StaffID"), c.StaffID},     {QStringLiteral("StaffName"), c.StaffName},
            {QStringLiteral("SerialNo"), c.SerialNo},   {QStringLiteral("StartDate"), c.StartDate},
            {QStringLiteral("EndDate"), c.EndDate},     {QStringLiteral("WithOpening"), c.WithOpening},
            {QStringLiteral("WithRed"), c.WithRed},     {QStringLiteral("WithIn"), c.WithIn},
            {QStringLiteral("WithOut"), c.WithOut},     {QStringLiteral("Confirmed"), c.Confirmed}};
}

// A scripted answer names only what it sets; the rest stays as the record held it.
TConditionInfo fromMap(const QVariantMap& m, TConditionInfo c)
{
    auto text = [&m](const char* k, QString& v) {
        if (m.contains(QLatin1String(k)))
            v = m.value(QLatin1String(k)).toString();
    };
    auto number = [&m](const char* k, int& v) {
        if (m.contains(QLatin1String(k)))
            v = m.value(QLatin1String(k)).toInt();
    };
    text("StockID", c.StockID);
    text("StockName", c.StockName);
    text("WareID", c.WareID);
    text("WareName", c.WareName);
    text("ClientID", c.ClientID);
    text("ClientName", c.ClientName);
    text("StaffID", c.StaffID);
    text("StaffName", c.StaffName);
    text("SerialNo", c.SerialNo);
    text("StartDate", c.StartDate);
    text("EndDate", c.EndDate);
    number("WithOpening", c.WithOpening);
    number("WithRed", c.WithRed);
    number("WithIn", c.WithIn);
    number("WithOut", c.WithOut);
    // Unlike the other fields, a missing Confirmed is read as false, so an answer that does not
    // say it was confirmed counts as cancelled.
    c.Confirmed = m.value(QStringLiteral("Confirmed")).toBool();
    return c;
}

// A field the data set does not have and a null field both come back as an empty string, so a
// caller cannot tell them apart.
QString fieldText(TClientDataSet* d, const char* name)
{
    TField* f = d->FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

// Goes through the text, so blank, missing or non-numeric content gives 0.
int fieldInt(TClientDataSet* d, const char* name)
{
    return fieldText(d, name).toInt();
}

// Runs one of the few client writes these lists make (export counts, upload marks, the
// tracking delete); false when the server refused it or could not be reached.
bool execSql(const QString& sql)
{
    // Starts at -1 so that a call which leaves the result untouched counts as a failure.
    int result = -1;
    return DataModule1 && DataModule1->TryCall(disp::ExecSQL, sql, Var(result)) && result >= 0;
}

// Gives an empty string when the user cancels, which the caller has to test.
QString askFolder(const QString& title, const QString& start)
{
    const QVariant v = seam::askModal({QStringLiteral("SelectFolder"), title, start, QString(), QString(), {}}, [&] {
        return QVariant(QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, start));
    });
    return v.toString();
}

void tell(const QString& title, const QString& text, const QString& icon = QStringLiteral("info"))
{
    ShowMsg(title, text, QStringLiteral("myok"), QString(), icon);
}

// Sends a document to the platform through the supervision library.
TSuperviseAnswer uploadDocument(const QString& xml)
{
    // The library is loaded first and the service called after; a load failure is returned as a
    // refused answer with its reason, or a general text when none was given. The hooks must have
    // been tested by the caller.
    QString error;
    if (!LoadSuperviseLibraryProc(error))
        return {false, QStringLiteral("上传失败：") + (error.isEmpty() ? QStringLiteral("监管客户端库不能加载") : error)};
    QString answer;
    const bool ok = CallSuperviseServiceProc(kUploadMethod, SuperviseUploadParam(xml), kAnswerSize, answer);
    return ReadSuperviseAnswer(ok, answer);
}

} // namespace

// In each pair the first string is the caption and the second the object name. Root must already
// be set on its widget, because that widget becomes the parent of the buttons. The buttons come
// back through the two reference parameters unconnected; the caller wires them.
void AddDialogButtons(QVBoxLayout* Root, const std::pair<QString, QString>& Ok, const std::pair<QString, QString>& Cancel, QPushButton*& OkButton,
                      QPushButton*& CancelButton)
{
    QWidget* owner = Root->parentWidget();
    auto* buttons = new QHBoxLayout;
    OkButton = new QPushButton(Ok.first, owner);
    OkButton->setObjectName(Ok.second);
    CancelButton = new QPushButton(Cancel.first, owner);
    CancelButton->setObjectName(Cancel.second);
    // Enter moves between the fields; no button takes it by being the first one.
    OkButton->setAutoDefault(false);
    // A QPushButton in a dialog is auto-default unless told otherwise, so this has to be switched
    // off on both.
    CancelButton->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    Root->addLayout(buttons);
}

// Returns whether the call went through; what the server answered is in Result and has to be
// examined separately. The size test comes first because the sixteen values are taken out by fixed
// index.
bool CallQuerySerialNumbers(const QVariantList& a, int& Result)
{
    if (!DataModule1 || a.size() != 16)
        return false;
    return DataModule1->TryCall(disp::QuerySerialNumbers, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12],
                                a[13], a[14], a[15], Var(Result));
}

// Opens the bill behind the current row, using the ids stored in the link grid at the same row.
// The caller names the two columns, so it works for any grid that keeps them.
void ViewLinkedBill(TStringExGrid* Grid, int BillIDCol, int BillTypeCol)
{
    TStringExGridCore* l = Grid->LinkGrid();
    const int row = Grid->Row();
    if (!l)
        return;
    // Rows that belong to no bill have these cells empty, and nothing happens on them.
    const QString bill = l->GetCellByColID(BillIDCol, row).trimmed(), type = l->GetCellByColID(BillTypeCol, row).trimmed();
    if (bill.isEmpty() || type.isEmpty())
        return;
    if (!OpenBillProc) {
        ShowNotAvailable(QStringLiteral("查看单据"));
        return;
    }
    OpenBillProc(nullptr, type.toInt(), bill.toInt(), QLatin1Char(' '), QLatin1Char('I'), 0, TBillCallback());
}

// ---- the condition dialog ----------------------------------------------------------------------

TfrmEditConditionInput::TfrmEditConditionInput(int AMode, const TConditionInfo& ACondition, QWidget* Parent)
    : TfrmBaseForm(Parent), Mode(AMode), Condition(ACondition)
{
    // The dialog has two faces: stock mode shows the store and the ware only, the other two modes
    // add counterpart, staff, serial, period and movement kinds. Fields start from the condition
    // passed in, so the last choice is offered again.
    setObjectName(QStringLiteral("frmEditConditionInput"));
    setWindowTitle(QStringLiteral("查询条件"));
    auto* root = new QVBoxLayout(this);
    gbCondition = new QGroupBox(this);
    auto* grid = new QGridLayout(gbCondition);
    root->addWidget(gbCondition);
    // Makes a pick edit and ties it in three ways: its picker calls Pick, the event filter gives
    // Enter its meaning, and leaving it runs LeaveEdit, so the text cannot drift away from the
    // chosen record.
    auto edit = [this](const char* name) {
        auto* e = new TPickEdit(gbCondition);
        e->setObjectName(QString::fromLatin1(name));
        e->OnPick = [this, e] { Pick(e); };
        e->installEventFilter(this);
        connect(e, &QLineEdit::editingFinished, this, [this, e] { LeaveEdit(e); });
        return e;
    };
    // Cleared before either branch runs: kindOf compares against edits of both faces, so the ones
    // not built must be null.
    tx_Stock = tx_ware = tx_StockT = tx_WareT = tx_ClientT = tx_OperatorT = nullptr;
    tx_SerialNoT = nullptr;
    lblSerialNo = nullptr;
    DT_Start = DT_End = nullptr;
    CLB_BillType = nullptr;
    if (Mode == mdStock) {
        tx_Stock = edit("tx_Stock");
        tx_ware = edit("tx_ware");
        grid->addWidget(new QLabel(QStringLiteral("仓库"), gbCondition), 0, 0);
        grid->addWidget(tx_Stock, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("商品"), gbCondition), 1, 0);
        grid->addWidget(tx_ware, 1, 1);
        tx_Stock->setText(Condition.StockName);
        tx_ware->setText(Condition.WareName);
        setFixedSize(228, 166);
    } else {
        tx_StockT = edit("tx_StockT");
        tx_WareT = edit("tx_WareT");
        tx_ClientT = edit("tx_ClientT");
        tx_OperatorT = edit("tx_OperatorT");
        tx_SerialNoT = new QLineEdit(gbCondition);
        tx_SerialNoT->setObjectName(QStringLiteral("tx_SerialNoT"));
        tx_SerialNoT->installEventFilter(this);
        lblSerialNo = new QLabel(Mode == mdSupervise ? QStringLiteral("监管码") : QStringLiteral("序列号"), gbCondition);
        const QDate today = seam::now().date();
        DT_Start = new QDateEdit(gbCondition);
        DT_Start->setObjectName(QStringLiteral("DT_Start"));
        DT_Start->setDisplayFormat(kDateFormat);
        DT_Start->setCalendarPopup(true);
        const QDate kept = QDate::fromString(Condition.StartDate, kDateFormat);
        // A date kept from the last query wins. Without one, tracking looks back 31 days, so on 31
        // January it starts at 31 December, while supervision starts with today alone.
        DT_Start->setDate(kept.isValid() ? kept : Mode == mdTrack ? today.addDays(-31) : today);
        DT_End = new QDateEdit(gbCondition);
        DT_End->setObjectName(QStringLiteral("DT_End"));
        DT_End->setDisplayFormat(kDateFormat);
        DT_End->setCalendarPopup(true);
        const QDate end = QDate::fromString(Condition.EndDate, kDateFormat);
        DT_End->setDate(end.isValid() ? end : today);
        for (QWidget* w : {static_cast<QWidget*>(DT_Start), static_cast<QWidget*>(DT_End)})
            w->installEventFilter(this);
        CLB_BillType = new QListWidget(gbCondition);
        CLB_BillType->setObjectName(QStringLiteral("CLB_BillType"));
        CLB_BillType->setFlow(QListView::LeftToRight);
        CLB_BillType->setFixedHeight(28);
        // btnOKClick reads these boxes by position: 0 in, 1 out, 2 opening, 3 red. The last two
        // exist in tracking mode only, so new entries belong after them or the numbers there must
        // change too.
        QList<std::pair<QString, int>> items{{QStringLiteral("入库"), Condition.WithIn}, {QStringLiteral("出库"), Condition.WithOut}};
        if (Mode == mdTrack)
            items << std::pair{QStringLiteral("期初"), Condition.WithOpening} << std::pair{QStringLiteral("红冲"), Condition.WithRed};
        for (const auto& [text, on] : items) {
            auto* it = new QListWidgetItem(text, CLB_BillType);
            // Without the selectable flag the entries act as plain check boxes.
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            it->setCheckState(on == 1 ? Qt::Checked : Qt::Unchecked);
            it->setSizeHint(QSize(70, 22));
        }
        // The empty caption marks the serial row, whose label is lblSerialNo because its wording
        // depends on the mode.
        const QList<std::pair<QString, QWidget*>> rows{
            {QStringLiteral("存货仓库"), tx_StockT}, {QStringLiteral("库存商品"), tx_WareT},  {QStringLiteral("往来单位"), tx_ClientT},
            {QStringLiteral("经手人"), tx_OperatorT}, {QString(), tx_SerialNoT},            {QStringLiteral("开始日期"), DT_Start},
            {QStringLiteral("结束日期"), DT_End}};
        int r = 0;
        for (const auto& [caption, w] : rows) {
            grid->addWidget(caption.isEmpty() ? static_cast<QWidget*>(lblSerialNo) : new QLabel(caption, gbCondition), r, 0);
            grid->addWidget(w, r++, 1);
        }
        grid->addWidget(CLB_BillType, r, 0, 1, 2);
        tx_StockT->setText(Condition.StockName);
        tx_WareT->setText(Condition.WareName);
        tx_ClientT->setText(Condition.ClientName);
        tx_OperatorT->setText(Condition.StaffName);
        tx_SerialNoT->setText(Condition.SerialNo);
        setFixedSize(346, 316);
    }
    AddDialogButtons(root, {QStringLiteral("确定(&S)"), QStringLiteral("btnOK")}, {QStringLiteral("退出(&X)"), QStringLiteral("btnExit")},
                     btnOK, btnExit);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

// Maps an edit to the record kind the picker expects: K for a store, P for a ware, B for a
// counterpart. An edit that matches none of these is taken as staff, E, so a further pick edit
// needs a test of its own here.
QChar TfrmEditConditionInput::kindOf(TPickEdit* e) const
{
    if (e == tx_Stock || e == tx_StockT)
        return QLatin1Char('K');
    if (e == tx_ware || e == tx_WareT)
        return QLatin1Char('P');
    if (e == tx_ClientT)
        return QLatin1Char('B');
    return QLatin1Char('E');
}

// Points into Condition, so a write through the pointer takes effect at once, before OK is
// pressed. idOf and nameOf must cover the same kinds, since Pick and LeaveEdit use them as a pair.
QString* TfrmEditConditionInput::idOf(TPickEdit* e)
{
    switch (kindOf(e).unicode()) {
    case 'K': return &Condition.StockID;
    case 'P': return &Condition.WareID;
    case 'B': return &Condition.ClientID;
    default: return &Condition.StaffID;
    }
}

QString* TfrmEditConditionInput::nameOf(TPickEdit* e)
{
    switch (kindOf(e).unicode()) {
    case 'K': return &Condition.StockName;
    case 'P': return &Condition.WareName;
    case 'B': return &Condition.ClientName;
    default: return &Condition.StaffName;
    }
}

// Offers the basic-data picker with the typed text as the filter and takes the first record
// returned. When the picker is cancelled or returns nothing, the earlier choice stays.
void TfrmEditConditionInput::Pick(TPickEdit* e)
{
    if (!SelectBasicProc) {
        ShowNotAvailable(QStringLiteral("基本信息选择"));
        return;
    }
    TPickRequest r;
    r.Kind = kindOf(e);
    r.Mode = QLatin1Char(' ');
    r.RootID = QStringLiteral("00000");
    // In stock mode the text goes to the picker as typed; in the other modes the spaces around it
    // are cut.
    r.Filter = Mode == mdStock ? e->text() : e->text().trimmed();
    QList<TPickedRecord> picked;
    if (!SelectBasicProc(r, picked) || picked.isEmpty())
        return;
    *idOf(e) = picked.front().SelfID.trimmed();
    *nameOf(e) = picked.front().LongName;
    // Shows the very name just stored, so LeaveEdit finds them equal and leaves the text alone.
    e->setText(picked.front().LongName);
}

// Emptying the field drops the restriction, id and name together. Any other text that differs from
// the stored name is put back: with "A" chosen and "AB" typed, leaving gives "A" again, and with
// nothing chosen it gives an empty field. Typed text alone therefore never becomes a condition.
void TfrmEditConditionInput::LeaveEdit(TPickEdit* e)
{
    if (e->text().trimmed().isEmpty()) {
        idOf(e)->clear();
        nameOf(e)->clear();
        e->clear();
    } else if (e->text() != *nameOf(e)) {
        e->setText(*nameOf(e));
    }
}

// Ctrl+Enter confirms from any filtered field. Plain Enter moves to the next one, and on a pick
// edit opens the picker first.
bool TfrmEditConditionInput::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (static_cast<QKeyEvent*>(e)->modifiers() & Qt::ControlModifier) {
                btnOKClick();
                return true;
            }
            // The picker must come before the focus moves: leaving the edit would reset the typed
            // text that serves as its filter.
            if (auto* p = qobject_cast<TPickEdit*>(o))
                Pick(p);
            focusNextChild();
            // The key is swallowed here, so neither the edit nor the dialog acts on it a second
            // time.
            return true;
        }
    }
    return TfrmBaseForm::eventFilter(o, e);
}

// The picked records are already in Condition, so what is gathered here are the plain fields:
// serial, dates and check boxes. Stock mode has none of them and just confirms.
void TfrmEditConditionInput::btnOKClick()
{
    if (Mode != mdStock) {
        auto checked = [this](int row) {
            // A position without an entry counts as not checked.
            return CLB_BillType->item(row) && CLB_BillType->item(row)->checkState() == Qt::Checked ? 1 : 0;
        };
        Condition.SerialNo = Mode == mdTrack ? tx_SerialNoT->text().trimmed() : tx_SerialNoT->text();
        Condition.WithIn = checked(0);
        Condition.WithOut = checked(1);
        // In supervision mode these two flags keep the values the condition came with, as the
        // dialog has no box for them.
        if (Mode == mdTrack) {
            Condition.WithOpening = checked(2);
            Condition.WithRed = checked(3);
        }
        Condition.StartDate = DT_Start->date().toString(kDateFormat);
        Condition.EndDate = DT_End->date().toString(kDateFormat);
    }
    Condition.Confirmed = true;
    accept();
}

// Runs the dialog on a copy and writes the answer back into Condition. Picks made before a cancel
// may come back as well, so the caller must look at Confirmed before using the rest.
void ShowConditionInput(int Mode, TConditionInfo& Condition)
{
    TConditionInfo copy = Condition;
    copy.Confirmed = false;
    const QVariant v = seam::askModal({QStringLiteral("ConditionInput"), QStringLiteral("查询条件"), QString(), QString(), QString(),
                                       {{QStringLiteral("mode"), Mode}, {QStringLiteral("condition"), toMap(copy)}}},
                                      [&] {
                                          TfrmEditConditionInput f(Mode, copy, QApplication::activeWindow());
                                          f.exec();
                                          return QVariant(toMap(f.Condition));
                                      });
    // An answer that is no map leaves the condition as it was, with Confirmed false.
    Condition = v.typeId() == QMetaType::QVariantMap ? fromMap(v.toMap(), copy) : copy;
}

// ---- the list ----------------------------------------------------------------------------------

TfrmQuerySerialNo::TfrmQuerySerialNo(int AMode) : Mode(AMode)
{
    // One form serves the three modes; the mode decides which toolbar buttons appear, which
    // conditions show and whether the status line with the export folder is visible. The query
    // itself waits for Open.
    setObjectName(QStringLiteral("frmQuerySerialNo"));
    FormTitle = ListCaption(Mode);
    QueryOptions = qoLoadOnShow;
    TreeView->setVisible(false);
    tbQuery->ShowAs(QStringLiteral("查询"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    // Stock rows carry no bill, so viewing one is offered in the other two modes only.
    if (Mode != mdStock)
        tbEdit->ShowAs(QStringLiteral("查看单据"));
    if (Mode == mdTrack)
        tbDel->ShowAs(QStringLiteral("删除"));
    if (Mode == mdSupervise) {
        tbAll->ShowAs(QStringLiteral("全部"));
        tbClear->ShowAs(QStringLiteral("全清"));
        tbConversion->ShowAs(QStringLiteral("导出XML"));
        tbTaxExport->ShowAs(QStringLiteral("上传单据"));
    }
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    lblStock = label("lblStock");
    lblWare = label("lblWare");
    lblClient = label("lblClient");
    lblStaff = label("lblStaff");
    lblPeriod = label("lblPeriod");
    lblUploadState = label("lblUploadState");
    lblUploadState->setText(QStringLiteral("上传状态"));
    cbxUpload = new QComboBox(this);
    cbxUpload->setObjectName(QStringLiteral("cbxUpload"));
    // The index goes straight to the query as the upload state: 0 not uploaded, 1 uploaded, 2 all.
    // The order must not change on its own.
    cbxUpload->addItems({QStringLiteral("未传单据"), QStringLiteral("已传单据"), QStringLiteral("全部单据")});
    cbxUpload->setCurrentIndex(0);
    // The conditions in a line of their own under the title; the upload state beside the company.
    auto* conditions = new QFrame(this);
    conditions->setObjectName(QStringLiteral("pnlCondition"));
    auto* cl = new QHBoxLayout(conditions);
    cl->setContentsMargins(8, 2, 8, 2);
    cl->setSpacing(24);
    for (QLabel* l : {lblStock, lblWare, lblClient, lblStaff, lblPeriod})
        cl->addWidget(l);
    cl->addStretch();
    if (auto* root = qobject_cast<QVBoxLayout*>(layout()))
        root->insertWidget(root->indexOf(pnlTitle) + 1, conditions);
    // Each widget goes in front of the last item, and the count grows in between: with 3 items the
    // label lands at 2, the box at 3, and the old last item moves to 4.
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()); tl && Mode == mdSupervise)
        for (QWidget* w : {static_cast<QWidget*>(lblUploadState), static_cast<QWidget*>(cbxUpload)})
            tl->insertWidget(tl->count() - 1, w);
    // These stay hidden until ShowConditionLabels shows the ones the mode uses.
    for (QWidget* w : {static_cast<QWidget*>(lblClient), static_cast<QWidget*>(lblStaff), static_cast<QWidget*>(lblPeriod),
                       static_cast<QWidget*>(lblUploadState), static_cast<QWidget*>(cbxUpload)})
        w->setVisible(false);
    lblPath = new QLabel(pnlStatus);
    lblPath->setObjectName(QStringLiteral("lblPath"));
    lblPath->setTextFormat(Qt::RichText);
    if (auto* sl = pnlStatus->layout())
        sl->addWidget(lblPath);
    pnlStatus->setVisible(Mode == mdSupervise);
    connect(lblPath, &QLabel::linkActivated, this, [this] { OpenExportFolder(); });
    // The folder of the last session; closeEvent writes it back under the same key and section.
    ExportFolder = ReadClientIni(kPathKey, QString(), kPathSection);
    showPath();
    ShowDataSet = QueryDataSet;
    // The operator's own company is chosen at first: a branch's clerk lists his own serials,
    // not the head office's that head the list.
    LoadCompanyList(::GetCompanyID());
    // Asking again for conditions and reloading are one step, so the query button goes through the
    // dialog every time.
    connect(tbQuery, &QAction::triggered, this, [this] { ConditionStep(); });
    connect(tbEdit, &QAction::triggered, this, [this] { tbEditClick(); });
    connect(tbDel, &QAction::triggered, this, [this] { tbDelClick(); });
    connect(tbAll, &QAction::triggered, this, [this] { tbAllClick(); });
    connect(tbClear, &QAction::triggered, this, [this] { tbClearClick(); });
    connect(tbConversion, &QAction::triggered, this, [this] { tbConversionClick(); });
    connect(tbTaxExport, &QAction::triggered, this, [this] { tbTaxExportClick(); });
    // Opened stays false until the first condition has been confirmed, so changing the box before
    // that does not start a query.
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    connect(cbxUpload, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    resize(1100, 600);
}

void TfrmQuerySerialNo::showPath()
{
    // The label is rich text, so a folder name holding & or < must be escaped to show as it is.
    // The link target is a fixed word that the handler ignores; it opens ExportFolder.
    lblPath->setText(QStringLiteral("导出路径：<a href=\"folder\">%1</a>").arg(ExportFolder.toHtmlEscaped()));
}

void TfrmQuerySerialNo::OpenExportFolder()
{
    // An empty path is not handed to the shell; the user gets the same message as for a folder
    // that cannot be opened.
    if (ExportFolder.trimmed().isEmpty() || !ShellOpen(ExportFolder))
        tell(QStringLiteral("错误"), QStringLiteral("打开备份目录出错!"), QStringLiteral("stop"));
}

// Sets up the columns for the mode, then the widths, and last the saved layout, which therefore
// overrides the widths. Columns are addressed by id and turned into a position through
// IndexOfColID.
void TfrmQuerySerialNo::InitGrid()
{
    TfrmBaseQueryForm::InitGrid();
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    MainGrid->ClearData();
    const QStringList captions = ListColumns(Mode);
    MainGrid->InitColumns(int(captions.size()), {}, captions);
    MainGrid->SetCells(0, 0, captions[0]);
    if (Mode == mdSupervise)
        MainGrid->GridCols()->Items(MainGrid->IndexOfColID(scTick))->SetControlType(ctCheck);
    // Wide enough for a whole serial or supervision code and a date.
    const int serial = Mode == mdStock ? 6 : Mode == mdTrack ? 7 : scSerial, date = Mode == mdTrack ? 10 : scDate;
    MainGrid->SetColWidths(MainGrid->IndexOfColID(serial), 170);
    if (Mode != mdStock)
        MainGrid->SetColWidths(MainGrid->IndexOfColID(date), 84);
    // The link grid holds the record id, the bill id and the bill type; supervision adds the
    // included mark and the retail flag.
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(Mode == mdSupervise ? 5 : 3);
    MainGrid->SetRowCount(GridRowsFor(0));
    // A saved layout wins; without one the widths above stand (not fitted to an empty grid).
    MainGrid->AutoColWidth = false;
    // The mode is part of the key, so the three lists keep separate layouts.
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, GetCaptionKey() + QString::number(Mode));
}

void TfrmQuerySerialNo::ShowConditionLabels()
{
    // An empty name means no restriction, and the label says so in words.
    auto orAll = [](const QString& name, const char* all) { return name.isEmpty() ? QString::fromUtf8(all) : name; };
    lblStock->setText(QStringLiteral("存货仓库：") + orAll(Condition.StockName, "全部仓库"));
    lblWare->setText(QStringLiteral("商品：") + orAll(Condition.WareName, "全部商品"));
    lblClient->setText(QStringLiteral("往来单位：") + orAll(Condition.ClientName, "全部单位"));
    lblStaff->setText(QStringLiteral("经手人：") + orAll(Condition.StaffName, "全部职员"));
    lblPeriod->setText(QStringLiteral("查询时间：%1 至 %2").arg(Condition.StartDate, Condition.EndDate));
    const bool more = Mode != mdStock;
    for (QLabel* l : {lblClient, lblStaff, lblPeriod})
        l->setVisible(more);
    lblUploadState->setVisible(Mode == mdSupervise);
    cbxUpload->setVisible(Mode == mdSupervise);
}

// Asks for the conditions and loads the list. False means the user cancelled, and the rows on
// screen stay; a query that finds nothing still gives true, as the result of LoadData is not
// passed on.
bool TfrmQuerySerialNo::ConditionStep()
{
    Condition.Confirmed = false;
    ShowConditionInput(Mode, Condition);
    if (!Condition.Confirmed)
        return false;
    ShowConditionLabels();
    LoadData();
    return true;
}

// The filter on the ware must be set before ConditionStep, because that already loads the list.
// False tells the caller that the first condition was cancelled.
bool TfrmQuerySerialNo::Open(int Module, const QString& WareID)
{
    ModuleID = Module;
    FilterField = QStringLiteral("WareID");
    FilterValue = WareID.trimmed();
    InitGrid();
    ShowConditionLabels();
    if (!ConditionStep())
        return false;
    // From here on the company and upload boxes refresh the list.
    Opened = true;
    return true;
}

// Empties the list before asking the server, so a failure on the way leaves no rows of an earlier
// query that could be ticked or deleted. The order then matters: the query call first, the opening
// of the data set after it.
bool TfrmQuerySerialNo::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    LoadedRows = 0;
    MainGrid->SetRowCount(GridRowsFor(0));
    QueryDataSet->Close();
    QueryDataSet->Params.Clear();
    if (!DataModule1)
        return false;
    QString company;
    // This is the company the list is set to; the global ::GetCompanyID() gives the operator's
    // own, and the two may differ.
    GetCompanyID(company);
    const QVariantList a = ListQueryArgs(Mode, Condition, GetOperatorID(), company, cbxUpload->currentIndex());
    // The result is not examined: a refusal leaves no rows.
    int result = 0;
    if (!CallQuerySerialNumbers(a, result))
        return false;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet))
        return false;
    return TryApplyFilter();
}

// Fills the grid from the open data set and closes it afterwards. Returns whether any rows are
// shown.
bool TfrmQuerySerialNo::TryApplyFilter()
{
    // The data set has been closed since the last fill, so a further call leaves the grid alone
    // and only reports whether it holds rows.
    if (!QueryDataSet->Active())
        return LoadedRows > 0;
    TfrmBaseQueryForm::TryApplyFilter();
    MainGrid->ClearData();
    TStringExGridCore* link = MainGrid->LinkGrid();
    int n = 0;
    // The first pass only counts, so that the grid gets its size once before the cells are
    // written.
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next())
        ++n;
    MainGrid->BeginUpdate();
    MainGrid->SetRowCount(GridRowsFor(n));
    int row = 0;
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
        ++row;
        auto t = [this](const char* f) { return fieldText(QueryDataSet, f); };
        QStringList cells;
        // The position in cells is the column id, so each list must follow the order of
        // ListColumns for its mode. The second cell in supervision mode is the tick, and every row
        // starts ticked.
        if (Mode == mdStock) {
            cells = {QString::number(row), t("StockName"), t("CodeName"), t("WareName"), t("Standard"), t("WareType"), t("SerialNo"), t("Memo")};
        } else if (Mode == mdTrack) {
            cells = {QString::number(row), t("StockName"), t("ClientName"), t("CodeName"), t("WareName"), t("Standard"), t("WareType"),
                     t("SerialNo"), t("Memo"), t("Status"), t("BillDate"), t("BillNumber"), t("PersonName")};
        } else {
            const int type = fieldInt(QueryDataSet, "BillType");
            QString typeName;
            GetBillTypeName(type, typeName);
            cells = {QString::number(row), QStringLiteral("1"),
                     fieldInt(QueryDataSet, "IsUpload") == 1 ? QStringLiteral("已上传") : QStringLiteral("未上传"), t("BillNumber"),
                     t("BillDate"), SuperviseTypeText(fieldInt(QueryDataSet, "IsRetailBill"), type, typeName), t("PersonName"),
                     t("StockName"), t("ClientName"), t("FromCorpID"), t("CodeName"), t("WareName"), t("UnitName"), t("SerialNo"),
                     t("Status"), t("ExportCount")};
        }
        for (int c = 0; c < cells.size(); ++c)
            MainGrid->SetCellByColID(c, row, cells[c]);
        if (link && Mode != mdStock) {
            // A movement of the opening belongs to no bill: nothing to open.
            const bool bill = fieldInt(QueryDataSet, "BillID") != 0;
            link->SetCellByColID(lnID, row, t("ID"));
            link->SetCellByColID(lnBillID, row, bill ? t("BillID") : QString());
            link->SetCellByColID(lnBillType, row, bill ? t("BillType") : QString());
            if (Mode == mdSupervise) {
                // Not yet part of a document; BuildSelectedSuperviseXml sets this to 1.
                link->SetCellByColID(lnIncluded, row, QStringLiteral("0"));
                link->SetCellByColID(lnRetail, row, t("IsRetailBill"));
            }
        }
    }
    // Later loops run to LoadedRows and not to the grid's row count, since the grid's size comes
    // from GridRowsFor and it can hold blank rows.
    LoadedRows = row;
    MainGrid->EndUpdate();
    QueryDataSet->Close();
    return row > 0;
}

// A posted refresh ends up here and reloads with the conditions already given, without asking
// again.
bool TfrmQuerySerialNo::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        LoadData();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

// Acts on the current row by mode: supervision flips its tick, tracking opens its bill, and stock
// mode does nothing. The range test keeps a tick from being set on a blank row.
void TfrmQuerySerialNo::TreeDown()
{
    const int row = MainGrid->Row();
    if (Mode == mdSupervise) {
        if (row >= 1 && row <= LoadedRows)
            MainGrid->SetCellByColID(scTick, row,
                                     MainGrid->GetCellByColID(scTick, row) == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1"));
    } else if (Mode == mdTrack) {
        tbEditClick();
    }
}

void TfrmQuerySerialNo::tbEditClick()
{
    TfrmBaseQueryForm::tbEditClick();
    // TreeDown calls this too, so the button's visibility is tested here and not left to the
    // toolbar.
    if (tbEdit->isVisible())
        ViewLinkedBill(MainGrid, lnBillID, lnBillType);
}

// Deletes one tracking record after four hurdles in turn: the mode, the right to change the chosen
// company's rows, a row with a usable id, and a date before the current year. The question to the
// user comes last, so it is not asked in vain.
void TfrmQuerySerialNo::tbDelClick()
{
    TfrmBaseQueryForm::tbDelClick();
    if (Mode != mdTrack)
        return;
    QString company;
    GetCompanyID(company);
    if (!MayChangeCompanyRows(GetOperatorID(), company, ::GetCompanyID())) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("不可以操作其他公司资料，请选择本公司再试！"), QStringLiteral("myok"));
        return;
    }
    const int row = MainGrid->Row();
    TStringExGridCore* l = MainGrid->LinkGrid();
    bool ok = false;
    // ok stays false without a link grid and for an empty or non-numeric cell, and the next test
    // then ends the method.
    const qint64 id = l ? l->GetCellByColID(lnID, row).trimmed().toLongLong(&ok) : 0;
    if (!ok || row < 1 || row > LoadedRows)
        return;
    // Column 10 holds the bill date in tracking mode. In 2024, for instance, a record dated 2023
    // is meant to qualify and one from 2024 is met with the message.
    if (!MayDeleteTrackRow(MainGrid->GetCellByColID(10, row), seam::now().date().year())) {
        ShowMsg(QStringLiteral("系统信息"), QStringLiteral("只能删除本年度以前的跟踪记录！"), QStringLiteral("myok"), QString(),
                QStringLiteral("info"));
        return;
    }
    const QString question = QStringLiteral("确定要删除序列号“%1”在单据“%2”中的跟踪记录吗？")
                                 .arg(MainGrid->GetCellByColID(7, row), MainGrid->GetCellByColID(11, row));
    // The yes button of this box also reports "myok"; any other answer keeps the record.
    if (ShowMsg(QStringLiteral("提示信息"), question, QStringLiteral("myyesno"), QString(), QStringLiteral("question")) !=
        QLatin1String("myok"))
        return;
    // The id was parsed to a number above, so nothing but digits or a sign reaches the statement.
    if (!execSql(QStringLiteral("Delete From AAAAABP Where [ID]=%1").arg(id))) {
        tell(QStringLiteral("错误"), QStringLiteral("删除跟踪记录失败！"), QStringLiteral("stop"));
        return;
    }
    LoadData();
}

void TfrmQuerySerialNo::tbAllClick()
{
    for (int r = 1; r <= LoadedRows; ++r)
        MainGrid->SetCellByColID(scTick, r, QStringLiteral("1"));
}

void TfrmQuerySerialNo::tbClearClick()
{
    for (int r = 1; r <= LoadedRows; ++r)
        MainGrid->SetCellByColID(scTick, r, QStringLiteral("0"));
}

// Collects the ticked rows, ids from the link grid and the visible values from the main grid.
// GridRows, when given, receives the row numbers in the same order, so entry i of both lists
// belongs together. Without a link grid the result is empty.
QList<TSuperviseRow> TfrmQuerySerialNo::tickedRows(QList<int>* GridRows) const
{
    QList<TSuperviseRow> out;
    TStringExGridCore* l = MainGrid->LinkGrid();
    for (int r = 1; r <= LoadedRows && l; ++r) {
        if (MainGrid->GetCellByColID(scTick, r) != QLatin1String("1"))
            continue;
        TSuperviseRow s;
        s.ID = l->GetCellByColID(lnID, r).trimmed();
        s.BillID = l->GetCellByColID(lnBillID, r).trimmed().toLongLong();
        s.BillType = l->GetCellByColID(lnBillType, r).trimmed().toInt();
        s.IsRetailBill = l->GetCellByColID(lnRetail, r).trimmed().toInt();
        s.Number = MainGrid->GetCellByColID(scNumber, r);
        s.Date = MainGrid->GetCellByColID(scDate, r);
        s.Actor = MainGrid->GetCellByColID(scActor, r);
        s.CorpID = MainGrid->GetCellByColID(scCorpID, r);
        s.Code = MainGrid->GetCellByColID(scSerial, r);
        s.Status = MainGrid->GetCellByColID(scStatus, r);
        out << s;
        if (GridRows)
            *GridRows << r;
    }
    return out;
}

// Writes one XML file per grouped event into a chosen folder. A file that fails does not stop the
// others; the names of the failed ones are gathered and shown at the end.
void TfrmQuerySerialNo::tbConversionClick()
{
    if (Mode != mdSupervise)
        return;
    const QString folder = askFolder(QStringLiteral("选择[XML文件]保存路径"), ExportFolder);
    if (folder.trimmed().isEmpty())
        return;
    // Kept at once, so the path in the status line and the next folder dialog use it even if files
    // fail below.
    ExportFolder = folder;
    showPath();
    QStringList failed;
    for (const TSuperviseEvent& e : GroupSuperviseRows(tickedRows())) {
        const QString name = SuperviseFileName(folder, e);
        // QSaveFile writes to a temporary file and puts it in place on commit, so a broken write
        // leaves an existing file of that name untouched. The export count is raised after the
        // commit for that reason.
        QSaveFile f(name);
        const QByteArray bytes = SuperviseXml({e}).toUtf8();
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
            failed << name;
            continue;
        }
        // Counted once the file is there whole.
        for (const QString& id : e.RowIDs)
            if (bool ok = false; id.toLongLong(&ok), ok)
                execSql(QStringLiteral("UPDATE AAAAABP SET ExportCount=ExportCount+1 WHERE [ID]= %1").arg(id));
    }
    if (!failed.isEmpty())
        tell(QStringLiteral("错误"), QStringLiteral("下列文件没有写成：\r\n") + failed.join(QStringLiteral("\r\n")), QStringLiteral("stop"));
    // Reads the list again to show the raised counts. The reload also ticks every row anew.
    LoadData();
}

// Builds one document from all ticked rows and marks those rows as included, so that the upload
// can later tell which rows the document really held.
bool TfrmQuerySerialNo::BuildSelectedSuperviseXml(QString& Xml)
{
    QList<int> rows;
    const QList<TSuperviseEvent> events = GroupSuperviseRows(tickedRows(&rows));
    if (TStringExGridCore* l = MainGrid->LinkGrid())
        for (int r : rows)
            l->SetCellByColID(lnIncluded, r, QStringLiteral("1"));
    Xml = SuperviseXml(events);
    return true;
}

// Uploads the ticked rows as one document and marks them uploaded once the platform has accepted
// it. After a refusal no row is marked, so the same selection can be sent again.
void TfrmQuerySerialNo::tbTaxExportClick()
{
    if (Mode != mdSupervise)
        return;
    if (!LoadSuperviseLibraryProc || !CallSuperviseServiceProc) {
        ShowNotAvailable(QStringLiteral("上传单据"));
        return;
    }
    // Tested before the document is built, as an empty selection would still yield one.
    if (tickedRows().isEmpty()) {
        tell(QStringLiteral("提示"), QStringLiteral("没有选中要上传的单据！"));
        return;
    }
    QString xml;
    BuildSelectedSuperviseXml(xml);
    const TSuperviseAnswer a = uploadDocument(xml);
    if (!a.Accepted) {
        ShowMsg(QStringLiteral("错误"), a.Message, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return;
    }
    TStringExGridCore* l = MainGrid->LinkGrid();
    for (int r = 1; r <= LoadedRows && l; ++r) {
        // A row is marked only if it is ticked now and was in the document; one ticked after the
        // document was built still carries "0" and is passed over.
        if (MainGrid->GetCellByColID(scTick, r) != QLatin1String("1") || l->GetCellByColID(lnIncluded, r) == QLatin1String("0"))
            continue;
        bool ok = false;
        const qint64 id = l->GetCellByColID(lnID, r).trimmed().toLongLong(&ok);
        // The grid follows the server: the text changes and the included mark is taken back only
        // when the update went through.
        if (ok && execSql(QStringLiteral("UPDATE AAAAABP SET IsUpload=1 WHERE [ID]= %1").arg(id))) {
            l->SetCellByColID(lnIncluded, r, QStringLiteral("0"));
            MainGrid->SetCellByColID(scUpload, r, QStringLiteral("已传"));
        }
    }
    tell(QStringLiteral("提示"), QStringLiteral("所有选择的单据已成功上传成功!"));
    LoadData();
}

void TfrmQuerySerialNo::closeEvent(QCloseEvent* e)
{
    // The base class decides first, and the folder is saved only if the form really closes.
    TfrmBaseQueryForm::closeEvent(e);
    if (e->isAccepted() && Mode == mdSupervise)
        WriteClientIni(kPathKey, ExportFolder, kPathSection);
}

// Opens the list as a child window that deletes itself on closing. A mode other than the three
// known ones is ignored.
void ShowSerialNoQuery(int Module, int Mode, const QString& WareID)
{
    if (Mode != mdStock && Mode != mdTrack && Mode != mdSupervise)
        return;
    auto* f = new TfrmQuerySerialNo(Mode);
    f->setAttribute(Qt::WA_DeleteOnClose);
    ShowMdiChild(f);
    // Open waits on a modal dialog, and the form may be closed and deleted meanwhile. The guarded
    // pointer turns null in that case, so close is not called on a deleted form.
    QPointer<TfrmQuerySerialNo> alive(f);
    if (!f->Open(Module, WareID) && alive)
        f->close();
}

// ---- one bill --------------------------------------------------------------------------------

bool BuildBillSuperviseXml(TClientDataSet* DataSet, int BillID, int BillType, QString& Xml)
{
    // Queries the codes of one bill through the caller's data set and turns them into a document.
    // On failure Xml is left untouched.
    if (!DataSet || !DataModule1)
        return false;
    DataSet->Close();
    // The data set belongs to the caller and may still carry a filter or parameters from other
    // work; a filter left on could hide rows of this bill.
    DataSet->SetFilter(QString());
    DataSet->SetFiltered(false);
    DataSet->Params.Clear();
    int result = -1;
    // Here, unlike in LoadData, a negative result counts as failure, so a refused query cannot
    // pass for a document.
    if (!CallQuerySerialNumbers(BillCodesQueryArgs(GetOperatorID(), GetCompanyID(), BillType, BillID), result) || result < 0)
        return false;
    DataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(DataSet))
        return false;
    QList<TSuperviseRow> rows;
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
        // The record id is not read: the upload marks a whole bill by type and number, not row by
        // row.
        TSuperviseRow r;
        r.BillID = fieldText(DataSet, "BillID").toLongLong();
        r.BillType = fieldInt(DataSet, "BillType");
        r.IsRetailBill = fieldInt(DataSet, "IsRetailBill");
        r.Number = fieldText(DataSet, "BillNumber");
        r.Date = fieldText(DataSet, "BillDate");
        r.Actor = fieldText(DataSet, "PersonName");
        r.CorpID = fieldText(DataSet, "FromCorpID");
        r.Status = fieldText(DataSet, "Status");
        r.Code = fieldText(DataSet, "SerialNo");
        rows << r;
    }
    DataSet->Close();
    // A bill without codes gives false and no empty document; UploadBillSuperviseCodes then
    // reports its preset message.
    if (rows.isEmpty())
        return false;
    Xml = SuperviseXml(GroupSuperviseRows(rows));
    return true;
}

// Uploads the codes of one bill. Returns 1 when the platform accepted them and -1 otherwise, with
// the text for the user in Message either way.
int UploadBillSuperviseCodes(TClientDataSet* DataSet, int BillID, int BillType, QString& Message)
{
    // Preset so that a failure while building the document needs no text of its own.
    Message = kNoCodes;
    QString xml;
    if (!BuildBillSuperviseXml(DataSet, BillID, BillType, xml))
        return -1;
    // Comes after the document is built, so a bill without codes is reported as such even where
    // uploading is not available.
    if (!LoadSuperviseLibraryProc || !CallSuperviseServiceProc) {
        Message = NotAvailableMessage(QStringLiteral("上传监管码"));
        return -1;
    }
    const TSuperviseAnswer a = uploadDocument(xml);
    if (!a.Accepted) {
        Message = a.Message;
        return -1;
    }
    // Marks go in after acceptance, by bill type and bill id together, as the id is not used alone
    // to name a bill.
    execSql(QStringLiteral("UPDATE AAAAABG SET IsUpload=1 WHERE [BillType]=%1 And [BillID]=%2").arg(BillType).arg(BillID));
    execSql(QStringLiteral("UPDATE AAAAABP SET IsUpload=1 WHERE [BillType]=%1 And [BillID]=%2").arg(BillType).arg(BillID));
    Message = QStringLiteral("成功:当前选择的单据上传成功!");
    return 1;
}
