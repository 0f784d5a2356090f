/*
 * Shows stored retail bills in a grid and hands the picked bill's id to the caller.
 * LoadRetailDraft sets mode, dates and bill type, has FillList query the server, then runs the
 * dialog. The id travels in a hidden grid column, so choosing and deleting both work from the
 * current row. Choosing just sets Chosen and closes; the id is read from the grid after exec
 * returns. Changing the type or deleting a bill runs FillList again.
 */
#include "uQueryLoadRetailBill.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uAsk.h"
#include "uDataModule.h"
#include "uFieldText.h"
#include "uInputDialogs.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uSysHelpers.h"
#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Column 0 holds the running number and 1 to 7 the visible fields. The grid is made one column
// wider than this index so that column 8 exists.
constexpr int kIdColumn = 8;   // the linked column: the bill's id
}

TfrmQueryLoadRetailBill::TfrmQueryLoadRetailBill(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmQueryLoadRetailBill"));
    setWindowTitle(QStringLiteral("零售提单"));
    auto* v = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    auto act = [&](const char* name, const QString& caption, const QKeySequence& key) {
        QAction* a = bar->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        return a;
    };
    tbSelect = act("tbSelect", QStringLiteral("选择"), QKeySequence(Qt::ALT | Qt::Key_S));
    tbDel = act("tbDel", QStringLiteral("删除"), QKeySequence(Qt::ALT | Qt::Key_D));
    tbExit = act("tbExit", QStringLiteral("退出"), QKeySequence(Qt::CTRL | Qt::Key_X));
    v->addWidget(bar);
    auto* head = new QHBoxLayout;
    lblCaption = new QLabel(QStringLiteral("零售提单"), this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblBillType = new QLabel(QStringLiteral("单据类型"), this);
    lblBillType->setObjectName(QStringLiteral("lblBillType"));
    lblBillType->hide();
    cbxBillType = new QComboBox(this);
    cbxBillType->setObjectName(QStringLiteral("cbxBillType"));
    cbxBillType->addItems({QStringLiteral("零售单"), QStringLiteral("零售退货单")});
    head->addWidget(lblCaption);
    head->addStretch();
    head->addWidget(lblBillType);
    head->addWidget(cbxBillType);
    v->addLayout(head);
    MainGrid = new TStringExGrid(this);
    MainGrid->setObjectName(QStringLiteral("MainGrid"));
    MainGrid->SetColCount(kIdColumn + 1);
    MainGrid->SetRowCount(18);
    MainGrid->SetOptions(MainGrid->Options() | goRowSelect);
    MainGrid->SetReadOnly(true);
    const QStringList captions{QStringLiteral("行号"), QStringLiteral("零售单号"), QStringLiteral("单据名称"), QStringLiteral("购买单位"),
                               QStringLiteral("发货仓库"), QStringLiteral("经手人"), QStringLiteral("日期"), QStringLiteral("备注")};
    for (int c = 0; c < captions.size(); ++c)
        MainGrid->SetCells(c, 0, captions[c]);
    // Zero width keeps the id out of sight while CurrentBillID can still read it from the cell.
    MainGrid->SetColWidths(kIdColumn, 0);
    v->addWidget(MainGrid, 1);
    resize(760, 460);

    connect(tbSelect, &QAction::triggered, this, [this] { choose(); });
    connect(tbExit, &QAction::triggered, this, &QDialog::reject);
    connect(tbDel, &QAction::triggered, this, [this] { deleteCurrent(); });
    // The activated signal comes from the user's choice and not from setCurrentIndex, so
    // presetting the combo in LoadRetailDraft starts no query. Item 0 lists type 117, item 1 type
    // 118.
    connect(cbxBillType, &QComboBox::activated, this, [this](int i) {
        ListBillType = i != 0 ? 118 : 117;
        FillList();
    });
    // Row 0 holds the captions, so a double click with no bill row current does nothing.
    MainGrid->OnDblClick = [this] {
        if (MainGrid->Row() >= 1)
            choose();
    };
    // Queued, so that CurrentBillID reads the row after the grid has finished handling the
    // selection, not in the middle of it.
    MainGrid->OnSelectCell = [this](int, int, bool&) { QMetaObject::invokeMethod(this, [this] { updateDelete(); }, Qt::QueuedConnection); };
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers) {
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            Key = 0;
            // In mode "D" the Delete key is left unhandled here and stays with the grid.
            choose();
        } else if (Key == Qt::Key_Delete && ListMode != QLatin1String("D")) {
            Key = 0;
            deleteCurrent();
        }
    };
}

// A caption row, a blank cell and a text that is not a number all give 0, so callers need to test
// just for a positive id.
int TfrmQueryLoadRetailBill::CurrentBillID() const
{
    const int r = MainGrid->Row();
    return r >= 1 ? MainGrid->Cells(kIdColumn, r).trimmed().toInt() : 0;
}

void TfrmQueryLoadRetailBill::updateDelete() { tbDel->setEnabled(CurrentBillID() > 0); }

// Does not test for an id: on a blank row the dialog still closes as chosen, and LoadRetailDraft
// returns 0.
void TfrmQueryLoadRetailBill::choose()
{
    Chosen = true;
    accept();
}

void TfrmQueryLoadRetailBill::FillList()
{
    // Cleared before the query, so a failed call leaves an empty list instead of the bills of the
    // previous type.
    for (int r = 1; r < MainGrid->RowCount(); ++r)
        for (int c = 0; c <= kIdColumn; ++c)
            MainGrid->SetCells(c, r, QString());
    const QString handler = ListMode == QLatin1String("D") ? QStringLiteral("%") : GetOperatorID();
    QVariant result = -1;
    auto ds = std::make_unique<TClientDataSet>(nullptr, QStringLiteral("QueryDataSet"));
    ds->ProviderName = QStringLiteral("QueryProvider");
    if (DataModule1)
        ds->RemoteServer = DataModule1->ComConnect;
    int n = 0;
    QList<QStringList> rows;
    // The order matters: the data set is opened after the server has accepted the query with a
    // result of 0 or more. If a step fails, rows stays empty.
    if (DataModule1 && DataModule1->TryCall(disp::QueryRetailBillList, GetOperatorID(), GetCompanyID(), handler,
                                            ListMode == QLatin1String("D") ? 0 : 4, ListBillType, ListDateFrom, ListDateTo, Var(result)) &&
        result.toInt() >= 0 && DataModule1->TryOpen(ds.get())) {
        // The field order is the column order less one: Number, entry 0, goes to column 1, and
        // BillID, entry 7, to the hidden column 8.
        for (ds->First(); !ds->Eof(); ds->Next())
            rows.append({FieldText(ds.get(), "Number"), FieldText(ds.get(), "BillName"), FieldText(ds.get(), "bLongName"),
                         FieldText(ds.get(), "kLongName"), FieldText(ds.get(), "eLongName"), FieldText(ds.get(), "Date"),
                         FieldText(ds.get(), "Summary"), FieldText(ds.get(), "BillID")});
        ds->Close();
    }
    // One row more than the bills for the captions, and at least 18: 5 bills give 18 rows, 30
    // bills give 31.
    MainGrid->SetRowCount(std::max(18, int(rows.size()) + 1));
    for (const QStringList& r : rows) {
        ++n;
        MainGrid->SetCells(0, n, QString::number(n));
        for (int c = 0; c < r.size(); ++c)
            MainGrid->SetCells(c + 1, n, r[c]);
    }
    MainGrid->SetRow(1);
    // The refill can change the id in row 1 without the current row moving, so the button is
    // updated directly.
    updateDelete();
}

// True just for a result of exactly 0. Starting from -1 makes a result the call left untouched
// count as failure.
bool TfrmQueryLoadRetailBill::DeleteListedBill(int BillID)
{
    QVariant result = -1;
    return DataModule1 && DataModule1->TryCall(disp::DeleteRetailBill, GetOperatorID(), GetCompanyID(), BillID, Var(result)) &&
           result.toInt() == 0;
}

void TfrmQueryLoadRetailBill::deleteCurrent()
{
    if (ListMode == QLatin1String("D"))
        return;
    QString who;
    GetOperatorName(who);
    // Logged before the row and the answer are checked, so the log also holds attempts that
    // deleted nothing.
    WriteWorkLog(windowTitle(), QStringLiteral("删除"), who + QStringLiteral("删除"));
    const int id = CurrentBillID();
    if (id <= 0)
        return;
    if (Ask(QStringLiteral("Delete"), QStringLiteral("您是否确定要删除该张挂起的零售单？"), QStringLiteral("myyesno"), QString(),
            QStringLiteral("question")) != TAnswer::Yes)
        return;
    DeleteListedBill(id);
    FillList();
}

// Mode "D" asks for the date range, and cancelling there returns 0 before the dialog is built.
// Other modes take everything from the fixed start date to the login date without asking.
int LoadRetailDraft(const QString& Mode, int BillType)
{
    QString from = QStringLiteral("1999-01-01"), to;
    if (Mode != QLatin1String("D")) {
        GetLoginDateText(to);
    } else if (!SelectDateRange(QStringLiteral("请选择查询日期范围"), from, to, false)) {
        return 0;
    }
    TfrmQueryLoadRetailBill f(QApplication::activeWindow());
    f.ListMode = Mode;
    f.tbDel->setVisible(Mode != QLatin1String("D"));
    f.ListDateFrom = from;
    f.ListDateTo = to;
    // Mode "D" starts on sales whatever type was passed: "G" with 118 gives item 1 and type 118,
    // "D" with 118 gives item 0 and type 117.
    const int item = BillType == 118 && Mode != QLatin1String("D") ? 1 : 0;
    f.cbxBillType->setCurrentIndex(item);
    f.ListBillType = item != 0 ? 118 : 117;
    f.FillList();
    f.MainGrid->LoadColLayout();
    f.exec();
    // Chosen has to be tested because a bill row is normally current even when the operator leaves
    // with tbExit. The dialog object still exists here, so its grid can be read.
    return f.Chosen ? f.CurrentBillID() : 0;
}
