/*
 * Lists the silenced warnings of one kind, cancelled or postponed, and lets the user restore,
 * postpone or cancel them. ShowQueryUnWarnDetail sets kind and company, SetupColumns builds the
 * columns for that kind, and LoadSilencedWarnings fills the grid, with each entry's id in the link
 * grid. The three buttons pass the rows from markedRows one by one to SetWarningStateCall and
 * adjust the grid by its answer, without reading the list again. CurrentKind decides the server
 * query, the fields and the link column of the id, so it must be set first.
 */
#include "uQueryUnWarnDetail.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uAsk.h"
#include "uBillDispatch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uQueryStockShared.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uToolbarItems.h"
#include "uWarningRules.h"
#include <QApplication>
#include <QTreeWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const QString kAffectsAll = QStringLiteral("当前操作将影响所有选择的条目，您确信要继续吗？");

// The login date, not the computer's clock, in the text form that the server calls and the delay
// rules receive.
QString businessDay() { return GetLoginDate().date().toString(QStringLiteral("yyyy-MM-dd")); }
} // namespace

// ---- the postpone dialog ------------------------------------------------------------------------

TfrmEditSetDelayDate::TfrmEditSetDelayDate(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmEditSetDelayDate"));
    setWindowTitle(QStringLiteral("延期设定"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    rbDelay = new QRadioButton(QStringLiteral("延期(&D)"), this);
    rbDelay->setObjectName(QStringLiteral("rbDelay"));
    edtDayNum = new QLineEdit(QStringLiteral("0"), this);
    edtDayNum->setObjectName(QStringLiteral("edtDayNum"));
    // The validator still lets the field be empty while typing, which is why RadioButtonClick
    // locks the OK button on a blank day count.
    edtDayNum->setValidator(new QIntValidator(0, 36500, edtDayNum));
    rbDelayTo = new QRadioButton(QStringLiteral("延期到(&T)"), this);
    rbDelayTo->setObjectName(QStringLiteral("rbDelayTo"));
    dtpDelayTo = new QDateEdit(seam::now().date(), this);
    dtpDelayTo->setObjectName(QStringLiteral("dtpDelayTo"));
    dtpDelayTo->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpDelayTo->setCalendarPopup(true);
    grid->addWidget(rbDelay, 0, 0);
    grid->addWidget(edtDayNum, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("天"), this), 0, 2);
    grid->addWidget(rbDelayTo, 1, 0);
    grid->addWidget(dtpDelayTo, 1, 1, 1, 2);
    root->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);
    rbDelay->setChecked(true);
    connect(rbDelay, &QRadioButton::clicked, this, [this] { RadioButtonClick(rbDelay); });
    connect(rbDelayTo, &QRadioButton::clicked, this, [this] { RadioButtonClick(rbDelayTo); });
    connect(edtDayNum, &QLineEdit::textChanged, this, [this] { RadioButtonClick(edtDayNum); });
    connect(btnOK, &QPushButton::clicked, this, [this] {
        DialogCancelled = 0;
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        DialogCancelled = 1;
        reject();
    });
    // No sender: this first call only sets what is enabled and leaves the focus alone.
    RadioButtonClick(nullptr);
}

// Enabling comes before focusing because a disabled field cannot take the focus. A text change in
// edtDayNum also comes here, but moves no focus and only rechecks the OK button: in day mode a
// blank field disables it, in date mode it is always enabled.
void TfrmEditSetDelayDate::RadioButtonClick(QObject* Sender)
{
    const bool byDays = rbDelay->isChecked();
    edtDayNum->setEnabled(byDays);
    dtpDelayTo->setEnabled(!byDays);
    btnOK->setEnabled(!(byDays && edtDayNum->text().trimmed().isEmpty()));
    if (Sender == rbDelay) {
        edtDayNum->setFocus();
        edtDayNum->selectAll();
    } else if (Sender == rbDelayTo) {
        dtpDelayTo->setFocus();
    }
}

void TfrmEditSetDelayDate::GetDelayDate(const QString& BaseDate, QString& DelayDate) const
{
    DelayDate = warnrules::GetDelayDate(BaseDate, rbDelay->isChecked(), edtDayNum->text().trimmed().toInt(), dtpDelayTo->date());
}

// The answer is a map with a single key, "days" or "date", and the key itself tells the mode. So 0
// days is a valid answer, while a cancelled dialog gives an empty map, returns false and leaves
// DelayDate untouched.
bool AskDelayDate(QWidget* Owner, const QString& BaseDate, QString& DelayDate)
{
    seam::ModalRequest req{QStringLiteral("EditSetDelayDate"), QStringLiteral("延期设定"), QString(), QString(), QString(), {}};
    const QVariant v = seam::askModal(req, [Owner] {
        TfrmEditSetDelayDate f(Owner ? Owner : QApplication::activeWindow());
        f.exec();
        if (f.DialogCancelled != 0)
            return QVariant();
        if (f.rbDelay->isChecked())
            return QVariant(QVariantMap{{QStringLiteral("days"), f.edtDayNum->text().trimmed().toInt()}});
        return QVariant(QVariantMap{{QStringLiteral("date"), f.dtpDelayTo->date()}});
    });
    const QVariantMap m = v.toMap();
    if (m.isEmpty())
        return false;
    const bool byDays = m.contains(QStringLiteral("days"));
    // In day mode the date key is absent, and an invalid QDate is passed along with byDays true.
    // In date mode the text is cut to 10 characters, which keeps yyyy-MM-dd and drops a time part.
    DelayDate = warnrules::GetDelayDate(BaseDate, byDays, m.value(QStringLiteral("days")).toInt(),
                                        QDate::fromString(m.value(QStringLiteral("date")).toString().left(10), QStringLiteral("yyyy-MM-dd")));
    return true;
}

// The buttons below use three combinations: Action 2 with Mode 1 restores a warning, Action 1 with
// Mode 1 cancels it without a date, and Action 1 with Mode 2 postpones it until DelayDate. True
// means the call went through and the server answered with 0 or more.
bool SetWarningStateCall(const QString& CompanyID, int Action, int DelayID, int Kind, const QString& RecordID, int Mode,
                         const QString& DelayDate)
{
    // Starts negative so that a call that leaves it unset counts as refused.
    int result = -9;
    return DataModule1
           && DataModule1->TryCall(disp::SetWarningState, GetOperatorID(), CompanyID, Action, DelayID, Kind, RecordID, Mode, DelayDate,
                                   Var(result))
           && result >= 0;
}

void TellRefusedWarnings(int Refused)
{
    if (Refused > 0)
        ShowMsg(QStringLiteral("提示"), QStringLiteral("有%1条报警未能保存，已保留在列表中！").arg(Refused), QStringLiteral("myok"), QString(),
                QStringLiteral("stop"));
}

// ---- the silenced list --------------------------------------------------------------------------

TfrmQueryUnWarnDetail::TfrmQueryUnWarnDetail()
{
    setObjectName(QStringLiteral("frmQueryUnWarnDetail"));
    FormTitle = QStringLiteral("未报警列表");
    TreeView->setVisible(false);
    tbAdd->ShowAs(QStringLiteral("恢复报警"));
    tbEdit->ShowAs(QStringLiteral("延期报警"));
    tbDel->ShowAs(QStringLiteral("取消报警"));
    lblBalanceMode = new QLabel(QStringLiteral("结算模式"), this);
    lblBalanceMode->setObjectName(QStringLiteral("lblBalanceMode"));
    cbxBalanceMode = new QComboBox(this);
    cbxBalanceMode->setObjectName(QStringLiteral("cbxBalanceMode"));
    cbxBalanceMode->addItems({QStringLiteral("按单结算"), QStringLiteral("按商品结算")});
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        tl->insertWidget(tl->count() - 1, lblBalanceMode);
        tl->insertWidget(tl->count() - 1, cbxBalanceMode);
    }
    lblBalanceMode->setVisible(false);
    cbxBalanceMode->setVisible(false);
    MainGrid->SetOptions(MainGrid->Options() | goRowSelect | goMoreRowSelect);
    connect(tbAdd, &QAction::triggered, this, [this] { tbAddClick(); });
    connect(tbEdit, &QAction::triggered, this, [this] { tbEditClick(); });
    connect(tbDel, &QAction::triggered, this, [this] { tbDelClick(); });
    resize(1000, 560);
}

// Three fixed columns come first, then those of the warning kind. Their order has to match the
// field lists in LoadSilencedWarnings, which writes field i into column 3 + i. A kind without a
// silenced list keeps the three columns only.
void TfrmQueryUnWarnDetail::SetupColumns()
{
    QStringList captions{QStringLiteral("行号"), QStringLiteral("原因"), QStringLiteral("延迟到")};
    if (const warnrules::TWarningKind* k = warnrules::FindWarningKind(CurrentKind); k && warnrules::HasSilencedList(CurrentKind))
        captions += k->Columns;
    MainGrid->ClearData();
    MainGrid->InitColumns(int(captions.size()), {}, captions);
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(4);
    // Only the overdue bill kinds have a settlement mode; the index of the box goes into their
    // query.
    const bool settle = CurrentKind == 5 || CurrentKind == 6;
    lblBalanceMode->setVisible(settle);
    cbxBalanceMode->setVisible(settle);
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, QString());
}

// Each group of kinds has its own server call and field list, and the kind is turned into that
// call's own code: 5 and 6 become S and B, 7 and 8 become 0 and 1, 9 to 11 become 0 to 2. Any
// other kind makes no call and adds no rows.
void TfrmQueryUnWarnDetail::LoadSilencedWarnings()
{
    QueryDataSet->Close();
    QueryDataSet->Params.Clear();
    const QString day = businessDay();
    int result = 0;
    bool called = false;
    QStringList fields;
    int minimum = 28;
    if (!DataModule1)
        return;
    switch (CurrentKind) {
    case 5:
    case 6:
        called = DataModule1->TryCall(disp::QueryOverdueBills, GetOperatorID(), CompanyID,
                                      CurrentKind == 5 ? QStringLiteral("S") : QStringLiteral("B"), cbxBalanceMode->currentIndex(), 1,
                                      day, QString(), Var(result));
        fields = {"Number", "LongName", "SumTo", "GatheringDate", "ReceiveSumTo"};
        minimum = 18;
        break;
    case 7:
    case 8:
        called = DataModule1->TryCall(disp::QueryCreditLimitWarning, GetOperatorID(), CompanyID, 1, CurrentKind == 7 ? 0 : 1, day,
                                      Var(result));
        fields = CurrentKind == 7 ? QStringList{"CodeName", "LongName", "ReceiveSumTo", "ReceiveLimit"}
                                  : QStringList{"CodeName", "LongName", "PayableSumTo", "PayableLimit"};
        break;
    case 9:
    case 10:
    case 11:
        called = DataModule1->TryCall(disp::QueryDueOrders, GetOperatorID(), CompanyID, 1, CurrentKind - 9, day, Var(result));
        fields = {"Date", "Number", "CodeName", "BName", "ToDate", "EName", "Summary"};
        break;
    default:
        break;
    }
    int row = 0;
    MainGrid->BeginUpdate();
    if (called) {
        QueryDataSet->RemoteServer = DataModule1->ComConnect;
        if (DataModule1->TryOpen(QueryDataSet)) {
            auto text = [this](const QString& f) {
                TField* x = QueryDataSet->FindField(f);
                return x && !x->IsNull() ? x->AsString().trimmed() : QString();
            };
            for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
                ++row;
                if (MainGrid->RowCount() <= row + 1)
                    MainGrid->SetRowCount(row + 2);
                MainGrid->SetCells(0, row, QString::number(row));
                MainGrid->SetCells(1, row, text(QStringLiteral("DelayMode")));
                MainGrid->SetCells(2, row, text(QStringLiteral("DelayDate")));
                for (int i = 0; i < fields.size(); ++i)
                    MainGrid->SetCells(3 + i, row, text(fields[i]));
                if (TStringExGridCore* l = MainGrid->LinkGrid()) {
                    // Kinds from 9 up are orders and need the bill id and type for
                    // MainGridDblClick, so their delay id has a link column of its own. entryOf
                    // has to make the same distinction.
                    if (CurrentKind >= 9) {
                        l->SetCells(lBillID, row, text(QStringLiteral("BillID")));
                        l->SetCells(lBillType, row, text(QStringLiteral("BillType")));
                        l->SetCells(lOrderDelayID, row, text(QStringLiteral("DelayID")));
                    } else {
                        l->SetCells(lDelayID, row, text(QStringLiteral("DelayID")));
                    }
                }
            }
            QueryDataSet->Close();
        }
    }
    // Title line plus entries, with a lower bound: 3 overdue bills give 18 lines, 40 give 41.
    MainGrid->SetRowCount(std::max(minimum, row + 1));
    MainGrid->EndUpdate();
    UpdateButtons();
}

// A line counts as filled when its number in column 0 is not blank; markedRows and
// MainGridDblClick use the same test.
void TfrmQueryUnWarnDetail::UpdateButtons()
{
    bool any = false;
    for (int r = 1; r < MainGrid->RowCount() && !any; ++r)
        any = !MainGrid->GetCells(0, r).trimmed().isEmpty();
    for (TTBItem* t : {tbAdd, tbEdit, tbDel})
        t->setEnabled(any);
}

// Gives -1 for a blank, unreadable or non-positive id, so that markedRows can test for an id with
// > 0.
int TfrmQueryUnWarnDetail::entryOf(int Row) const
{
    TStringExGridCore* l = MainGrid->LinkGrid();
    const QString t = l ? l->GetCells(CurrentKind >= 9 ? lOrderDelayID : lDelayID, Row).trimmed() : QString();
    bool ok = false;
    const int id = t.toInt(&ok);
    return ok && id > 0 ? id : -1;
}

QList<int> TfrmQueryUnWarnDetail::markedRows() const
{
    QList<warnrules::TGridRow> rows;
    for (int r = 1; r < MainGrid->RowCount(); ++r)
        if (!MainGrid->GetCells(0, r).trimmed().isEmpty())
            rows << warnrules::TGridRow{r, MainGrid->GetRowSelected(r), entryOf(r) > 0 ? QString::number(entryOf(r)) : QString()};
    return warnrules::RowsToTreat(rows, MainGrid->Row(), false);
}

void TfrmQueryUnWarnDetail::removeRow(int Row)
{
    int data = 0;
    for (int r = 1; r < MainGrid->RowCount(); ++r)
        if (!MainGrid->GetCells(0, r).trimmed().isEmpty())
            ++data;
    // Leaves the title and at least one line standing: 2 lines are first made 3, and the deletion
    // brings them back to 2.
    if (MainGrid->RowCount() <= 2)
        MainGrid->SetRowCount(3);
    MainGrid->DeleteRow(Row);
    Q_UNUSED(data);
}

// A restored warning no longer belongs in this list, so its line goes. Each line is a server call
// of its own: one refusal does not stop the rest, and refused lines stay visible.
void TfrmQueryUnWarnDetail::tbAddClick()
{
    TfrmBaseQueryForm::tbAddClick();
    if (!AskYes(QStringLiteral("注意"), kAffectsAll, QString(), QStringLiteral("question")))
        return;
    int refused = 0;
    for (int r : markedRows()) {
        if (SetWarningStateCall(CompanyID, 2, entryOf(r), CurrentKind, QString(), 1, QString()))
            removeRow(r);
        else
            ++refused;
    }
    UpdateButtons();
    TellRefusedWarnings(refused);
}

// The date is asked once and used for all treated lines, with day counts starting from the login
// date. A line changes only after the server has accepted it.
void TfrmQueryUnWarnDetail::tbEditClick()
{
    TfrmBaseQueryForm::tbEditClick();
    QString until;
    if (!AskDelayDate(this, businessDay(), until))
        return;
    if (!AskYes(QStringLiteral("注意"), kAffectsAll, QString(), QStringLiteral("question")))
        return;
    int refused = 0;
    for (int r : markedRows()) {
        if (!SetWarningStateCall(CompanyID, 1, entryOf(r), CurrentKind, QString(), 2, until)) {
            ++refused;
            continue;
        }
        MainGrid->SetCells(1, r, QStringLiteral("延期报警"));
        MainGrid->SetCells(2, r, until);
        // Postponed to a day already past: the warning is active again.
        if (!warnrules::SilencedOn(businessDay(), until))
            removeRow(r);
    }
    UpdateButtons();
    TellRefusedWarnings(refused);
}

// A cancelled warning stays silenced and so stays listed; only reason and date change in the grid.
// As no line is removed, the buttons need no update.
void TfrmQueryUnWarnDetail::tbDelClick()
{
    TfrmBaseQueryForm::tbDelClick();
    if (!AskYes(QStringLiteral("注意"), kAffectsAll, QString(), QStringLiteral("question")))
        return;
    int refused = 0;
    for (int r : markedRows()) {
        if (!SetWarningStateCall(CompanyID, 1, entryOf(r), CurrentKind, QString(), 1, QString())) {
            ++refused;
            continue;
        }
        MainGrid->SetCells(1, r, QStringLiteral("取消报警"));
        MainGrid->SetCells(2, r, QString());
    }
    TellRefusedWarnings(refused);
}

// Only the order kinds carry a bill to open. Both bill id and type must be readable numbers, or
// the double-click does nothing.
void TfrmQueryUnWarnDetail::MainGridDblClick()
{
    const int row = MainGrid->Row();
    if (CurrentKind < 9 || MainGrid->GetCells(0, row).trimmed().isEmpty() || !MainGrid->LinkGrid())
        return;
    bool ok1 = false, ok2 = false;
    const int bill = MainGrid->LinkGrid()->GetCells(lBillID, row).trimmed().toInt(&ok1);
    const int type = MainGrid->LinkGrid()->GetCells(lBillType, row).trimmed().toInt(&ok2);
    if (!ok1 || !ok2)
        return;
    if (!OpenBillProc) {
        ShowNotAvailable(QStringLiteral("查看"));
        return;
    }
    OpenBillProc(nullptr, type, bill, QLatin1Char(' '), QLatin1Char('I'), 0, TBillCallback());
}

// The refresh event repeats the query with the settlement mode chosen at that moment.
bool TfrmQueryUnWarnDetail::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        LoadSilencedWarnings();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

void ShowQueryUnWarnDetail(int Kind, const QString& Caption, const QString& CompanyID)
{
    auto* f = new TfrmQueryUnWarnDetail;
    f->CurrentKind = Kind;
    f->CompanyID = CompanyID;
    // The order inside matters: columns before rows, since LoadSilencedWarnings writes its cells
    // by position. The callback returns true in each case, so an empty list is not reported as a
    // failure.
    ShowOpenedQueryForm(f, [f, Caption] {
        f->setWindowTitle(f->FormTitle);
        f->lblCaption->setText(Caption);
        f->Opened = true;
        f->SetupColumns();
        f->LoadSilencedWarnings();
        f->MainGrid->OnDblClick = [f] { f->MainGridDblClick(); };
        return true;
    });
}
