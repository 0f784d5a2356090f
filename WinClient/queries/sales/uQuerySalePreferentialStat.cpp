/*
 * Reports discounts granted on sales over a period, grouped by the kind of record the form was
 * opened for. ShowQuerySalePreferentialStat runs the condition and date dialogs before it builds a
 * form, then prepares the grid, sets the period, loads and fills. LoadData asks the server and
 * copies the rows into TSPInfos, and TryApplyFilter draws the grid from that list, so grid row n
 * stands for TSPInfos[n - 1]. Drill depends on that match when it opens the ledger for the current
 * row. A later query or refresh repeats the load and fill on the same form.
 */
#include "uQuerySalePreferentialStat.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBaseRecord.h"
#include "uDataModule.h"
#include "uQueryAreaSaleStat.h"
#include "uEntryProcs.h"
#include "uFieldText.h"
#include "uGridCol.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uQueryDrawBarCompare.h"
#include "uSeams.h"
#include "uSelectBasic.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uToolbarItems.h"
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// What depends on the kind of report: the form title and the letter that Drill hands to the ledger
// to choose its book.
struct KindInfo
{
    QString title;
    QChar book;
};

// Maps a kind to its title and book, for example 'K' to the store title and 'H'. An unknown kind
// gives an empty title, which ShowQuerySalePreferentialStat uses to refuse the request, so a new
// kind must be added here first.
KindInfo kindInfo(QChar Kind)
{
    switch (Kind.unicode()) {
    case 'B': return {QStringLiteral("单位销售优惠统计"), QLatin1Char('F')};
    case 'E': return {QStringLiteral("职员销售优惠统计"), QLatin1Char('M')};
    case 'K': return {QStringLiteral("仓库销售优惠统计"), QLatin1Char('H')};
    case 'D': return {QStringLiteral("部门销售优惠统计"), QLatin1Char('J')};
    default: return {};
    }
}

// Picks one record of the kind ('B' clients, 'E' staff, 'K' stores): its id and name; a cancelled
// picker leaves both empty.
void pick(QChar Kind, QString& ID, QString& Name)
{
    // Cleared before the picker opens, so that a cancel or an empty choice leaves no earlier id
    // behind.
    ID.clear();
    Name.clear();
    TBaseArray chosen;
    if (SelectBasic(Kind, QLatin1Char('0'), QString(), QStringLiteral("00000"), QString(), 0, 8, chosen) && !chosen.empty()) {
        // Just the first chosen record counts, since a condition holds a single id.
        ID = chosen.front().SelfID.trimmed();
        Name = chosen.front().LongName.trimmed();
    }
}

// Collects up to three restrictions into c. The row for the report's own kind is hidden, because
// that dimension is already spread over the result rows; its id and name then stay empty. Kind 'D'
// hides none of the three.
class TfrmFilterSalePreferentialCon : public QDialog
{
public:
    // Written directly by the row buttons through pointers to its members, so it must live as long
    // as the dialog.
    TSPConditions c;
    QLineEdit *edtClientInfo, *edtEType, *edtKType;

    explicit TfrmFilterSalePreferentialCon(QChar Kind)
    {
        setObjectName(QStringLiteral("frmFilterSalePreferentialCon"));
        setWindowTitle(QStringLiteral("条件选择"));
        auto* root = new QVBoxLayout(this);
        auto* gbCon = new QGroupBox(QStringLiteral("选择查询条件(默认为全部)"), this);
        auto* g = new QGridLayout(gbCon);
        // Builds one caption, field and button line and returns the field. id and name point into
        // c and receive what the picker returns.
        auto row = [&](int r, const QString& caption, QChar pickKind, QString* id, QString* name, bool hidden) {
            auto* l = new QLabel(caption, gbCon);
            auto* e = new QLineEdit(gbCon);
            // Read-only, so the name shown cannot drift from the id stored beside it; both change
            // only through the button.
            e->setReadOnly(true);
            auto* b = new QToolButton(gbCon);
            b->setText(QStringLiteral("…"));
            g->addWidget(l, r, 0);
            g->addWidget(e, r, 1);
            g->addWidget(b, r, 2);
            for (QWidget* w : QList<QWidget*>{l, e, b})
                w->setVisible(!hidden);
            // Captures by value because the parameters and locals of row are gone when the button
            // is clicked. The copied pointers stay valid, as they lead to the dialog's own member
            // and its child widget.
            connect(b, &QToolButton::clicked, this, [=] {
                pick(pickKind, *id, *name);
                // A cancelled picker clears the row: it no longer restricts the query.
                e->setText(*name);
                // Moves the focus on, so the conditions can be filled in one after another.
                focusNextChild();
            });
            return e;
        };
        edtClientInfo = row(0, QStringLiteral("单位："), QLatin1Char('B'), &c.ClientID, &c.ClientName, Kind == QLatin1Char('B'));
        edtEType = row(1, QStringLiteral("职员："), QLatin1Char('E'), &c.PersonID, &c.PersonName, Kind == QLatin1Char('E'));
        edtKType = row(2, QStringLiteral("仓库："), QLatin1Char('K'), &c.StockID, &c.StockName, Kind == QLatin1Char('K'));
        root->addWidget(gbCon);
        auto* buttons = new QHBoxLayout;
        auto* btnOK = new QPushButton(QStringLiteral("确定"), this);
        auto* btnCancel = new QPushButton(QStringLiteral("取消"), this);
        buttons->addWidget(btnOK);
        buttons->addWidget(btnCancel);
        root->addLayout(buttons);
        connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
        connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    }
};

} // namespace

// Returns false and leaves Conditions untouched when the answer is not "ok"; otherwise replaces
// all six values at once, so nothing from an earlier query is kept.
bool SelectSalePreferentialCon(QChar Kind, TSPConditions& Conditions)
{
    // A script answers {"ok", "client", "clientName", "staff", "staffName", "store", "storeName"}.
    seam::ModalRequest req{QStringLiteral("SelectSalePreferentialCon"), QStringLiteral("条件选择"), QString(), QString(), QString(),
                           {{QStringLiteral("kind"), QString(Kind)}}};
    // The dialog's result is packed into the same map that a script would supply, so both ways
    // share the reading code below. A key renamed here must be renamed there too.
    const QVariantMap a = seam::askModal(req, [Kind] {
                              TfrmFilterSalePreferentialCon d(Kind);
                              const bool ok = d.exec() == QDialog::Accepted;
                              return QVariant(QVariantMap{{QStringLiteral("ok"), ok},
                                                          {QStringLiteral("client"), d.c.ClientID},
                                                          {QStringLiteral("clientName"), d.c.ClientName},
                                                          {QStringLiteral("staff"), d.c.PersonID},
                                                          {QStringLiteral("staffName"), d.c.PersonName},
                                                          {QStringLiteral("store"), d.c.StockID},
                                                          {QStringLiteral("storeName"), d.c.StockName}});
                          }).toMap();
    if (!a.value(QStringLiteral("ok")).toBool())
        return false;
    // A key absent from the map reads as an empty string, which means no restriction.
    auto t = [&a](const char* k) { return a.value(QString::fromLatin1(k)).toString().trimmed(); };
    // Filled by position: the three ids first, then the three names, in the order TSPConditions
    // declares them. All six are strings, so reordering the struct would swap values without a
    // compile error.
    Conditions = {t("client"), t("staff"), t("store"), t("clientName"), t("staffName"), t("storeName")};
    return true;
}

// Sets up the widgets and handlers but loads nothing. The conditions, period and module are set
// afterwards by ShowQuerySalePreferentialStat, which turns Opened on at the end.
TfrmQuerySalePreferentialStat::TfrmQuerySalePreferentialStat(QChar AKind) : Kind(AKind)
{
    setObjectName(QStringLiteral("frmQuerySalePreferentialStat"));
    QueryOptions = 0;
    TreeMode = false;
    TreeView->setVisible(false);
    tbQuery->ShowAs(QStringLiteral("查询条件"));
    tbDetail->ShowAs(QStringLiteral("明细账"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    lblClientInfo = new QLabel(this);
    lblClientInfo->setObjectName(QStringLiteral("lblClientInfo"));
    lblEType = new QLabel(this);
    lblEType->setObjectName(QStringLiteral("lblEType"));
    lblKType = new QLabel(this);
    lblKType->setObjectName(QStringLiteral("lblKType"));
    // Each insertion at position 2 pushes the earlier labels to the right, so the list is given in
    // reverse of the order on screen.
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()))
        for (QWidget* w : QList<QWidget*>{lblKType, lblEType, lblClientInfo})   // shown 单位, 职员, 仓库
            tl->insertWidget(2, w);
    connect(tbQuery, &QAction::triggered, this, [this] { tbQueryClick(); });
    connect(tbDetail, &QAction::triggered, this, [this] { Drill(); });
    // Filling the company list at the end of the constructor can fire this signal too. Opened is
    // still false then, which prevents a refresh before there are any conditions.
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    MainGrid->OnDblClick = [this] { Drill(); };
    // Enter acts like a double click. The key is then cleared through the reference, so the caller
    // gets no character to process further.
    MainGrid->OnKeyPress = [this](QChar& Key) {
        if (Key == QLatin1Char('\r')) {
            Drill();
            Key = QChar();
        }
    };
    resize(900, 560);
    FormCreate();
    LoadCompanyList(QString());
}

// Must run before SetPeriod, for two reasons: it sets FormTitle, which SetPeriod builds on, and it
// resets the window title to the plain form without dates.
void TfrmQuerySalePreferentialStat::InitGrid()
{
    TfrmBaseQueryForm::InitGrid();
    FormTitle = kindInfo(Kind).title;
    lblCaption->setText(FormTitle);
    setWindowTitle(FormTitle);
    MainGrid->ClearData();
    // The column order is fixed here and relied on by number below and in TryApplyFilter: 0 to 2
    // are the row number, code and name, 3 to 5 the three amounts.
    MainGrid->InitColumns(6, {}, {QStringLiteral("行号"), QStringLiteral("编号"), QStringLiteral("全名"), QStringLiteral("金额|含税金额"),
                                  QStringLiteral("金额|优惠金额"), QStringLiteral("金额|应收金额")});
    FitTwoLineHeader(MainGrid);
    MainGrid->GridCols()->Items(0)->SetDataTypePro(dpOrderNo);
    for (int c = 3; c <= 5; ++c)
        MainGrid->GridCols()->Items(c)->SetControlType(ctCurrency);
    MainGrid->SetRowCount(28);
}

// Stores the period for the query and for printing. Only the first ten characters are kept, so
// "2024-03-01 08:30:00" becomes "2024-03-01". The dates go into the window title only when both
// are present.
void TfrmQuerySalePreferentialStat::SetPeriod(const QString& From, const QString& To)
{
    DateFrom = From.left(10);
    DateTo = To.left(10);
    PrintStartDate = DateFrom;
    PrintEndDate = DateTo;
    if (!DateFrom.isEmpty() && !DateTo.isEmpty())
        setWindowTitle(FormTitle + QStringLiteral("【日期:") + DateFrom + QStringLiteral("至") + DateTo + QStringLiteral("】"));
}

// Shows the names held in Conditions; an empty name reads as "(所有)". Call it after each change of
// Conditions, as nothing else updates the labels.
void TfrmQuerySalePreferentialStat::ShowConditionLabels()
{
    auto name = [](const QString& n) { return n.isEmpty() ? QStringLiteral("(所有)") : n; };
    lblClientInfo->setText(QStringLiteral("单  位：") + name(Conditions.ClientName));
    lblEType->setText(QStringLiteral("职  员：") + name(Conditions.PersonName));
    lblKType->setText(QStringLiteral("仓  库：") + name(Conditions.StockName));
}

// Fetches the rows into TSPInfos without drawing them; callers run TryApplyFilter after a true
// result. An empty result still counts as success.
bool TfrmQuerySalePreferentialStat::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    // Emptied before the call, so after a failed load Drill finds no record and does nothing.
    TSPInfos.clear();
    QString company;
    GetCompanyID(company);
    // Separates a refusal by the server from a failure to open the data, as only the refusal gets
    // the message below. The message waits until LoadWaiting has returned.
    bool refused = false;
    const bool ok = LoadWaiting([&] {
        QueryDataSet->Close();
        QueryDataSet->Params.Clear();
        // Starts as a failure value: only an explicit 0 from the server lets the load go on.
        int result = -1;
        if (!DataModule1->TryCall(disp::QuerySalePreferential, GetOperatorID(), company, QString(Kind), Conditions.ClientID, Conditions.PersonID,
                                  Conditions.StockID, DateFrom, DateTo, Var(result))
            || result != 0) {
            refused = true;
            return false;
        }
        QueryDataSet->RemoteServer = DataModule1->ComConnect;
        if (!DataModule1->TryOpen(QueryDataSet))
            return false;
        for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
            const QString id = FieldText(QueryDataSet, "SelfID").trimmed();
            // A bill's linked query lists its own record alone.
            if (!FilterValue.trimmed().isEmpty() && id != FilterValue.trimmed())
                continue;
            TSPInfos << TSPInfo{id, FieldText(QueryDataSet, "CodeName").trimmed(), FieldText(QueryDataSet, "LongName").trimmed(),
                                StrToFloatDef0(FieldText(QueryDataSet, "TaxAtion")), StrToFloatDef0(FieldText(QueryDataSet, "PreferentialSumTo")),
                                StrToFloatDef0(FieldText(QueryDataSet, "ReceiveSumTo"))};
        }
        // The rows are copied by now, so the drawing and Drill work from TSPInfos and need no open
        // data set.
        QueryDataSet->Close();
        return true;
    });
    if (refused)
        ShowMsg(QStringLiteral("错误"), QStringLiteral("查询销售优惠信息发生错误，请与开发商联系！"), QStringLiteral("myok"), QString(), QStringLiteral("error"));
    if (ok) {
        NoRows = TSPInfos.isEmpty();
        tbDetail->setEnabled(!NoRows);
    }
    return ok;
}

// Redraws the whole grid from TSPInfos. Records start at row 1, below the header in row 0.
bool TfrmQuerySalePreferentialStat::TryApplyFilter()
{
    MainGrid->ClearData();
    for (int i = 0; i < TSPInfos.size(); ++i) {
        const TSPInfo& s = TSPInfos[i];
        const int row = i + 1;
        // Grows the grid before writing, keeping one spare row: with 28 rows, record 27 raises the
        // count to 29.
        if (MainGrid->RowCount() <= row + 1)
            MainGrid->SetRowCount(row + 2);
        MainGrid->SetCellByColID(0, row, QString::number(row));
        MainGrid->SetCellByColID(1, row, s.CodeName);
        MainGrid->SetCellByColID(2, row, s.LongName);
        MainGrid->SetCellByColID(3, row, RoundToKindStr(3, s.TaxAtion));
        MainGrid->SetCellByColID(4, row, RoundToKindStr(3, s.PreferentialSumTo));
        MainGrid->SetCellByColID(5, row, RoundToKindStr(3, s.ReceiveSumTo));
        if (TStringExGridCore* link = MainGrid->LinkGrid())
            link->SetCellByColID(1, row, s.SelfID);
    }
    NoRows = TSPInfos.isEmpty();
    tbDetail->setEnabled(!NoRows);
    // Settles the final height: at least 28 rows, otherwise one per record plus the header, so 40
    // records give 41 rows.
    MainGrid->SetRowCount(std::max(28, int(TSPInfos.size()) + 1));
    WidenColumnsToText(MainGrid);
    return true;
}

// Opens the ledger with the form's conditions, with the id of the current row in place of the one
// for its own kind. For kind 'K' on row 3, store becomes TSPInfos[2].SelfID while client and staff
// keep their conditions.
void TfrmQuerySalePreferentialStat::Drill()
{
    const int row = MainGrid->Row();
    // The grid is padded with blank rows, so a row past the last record has to be ignored.
    if (row < 1 || row > TSPInfos.size())
        return;
    QString client = Conditions.ClientID, staff = Conditions.PersonID, store = Conditions.StockID, dept;
    const QString id = TSPInfos[row - 1].SelfID;
    switch (Kind.unicode()) {
    case 'B': client = id; break;
    case 'E': staff = id; break;
    case 'K': store = id; break;
    default: dept = id; break;
    }
    QString company;
    GetCompanyID(company);
    RunEntryProc(QStringLiteral("ShowQueryDetailAccountBook"),
                 {ModuleID, QString(kindInfo(Kind).book), 0, QString(), QString(), client, staff, store, dept, QString(), QString(), QString(), company},
                 QStringLiteral("明细账"));
}

void TfrmQuerySalePreferentialStat::tbQueryClick()
{
    // Works on copies, so cancelling either dialog leaves the form's conditions, period and rows
    // as they were. The dates start from the current period, while the conditions start empty.
    TSPConditions c;
    QString from = DateFrom, to = DateTo;
    if (!SelectSalePreferentialCon(Kind, c) || !SelectDateRange(QStringLiteral("请选择查询时间段"), from, to, false))
        return;
    Conditions = c;
    SetPeriod(from, to);
    ShowConditionLabels();
    if (LoadData())
        TryApplyFilter();
}

bool TfrmQuerySalePreferentialStat::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        // The grid is redrawn only after a successful load.
        if (LoadData())
            TryApplyFilter();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

TfrmQuerySalePreferentialStat* ShowQuerySalePreferentialStat(int Module, QChar Kind, const QString& FilterValue)
{
    if (kindInfo(Kind).title.isEmpty())
        return nullptr;
    TSPConditions c;
    QString from, to;
    // Both dialogs come before the form is created, so a cancel leaves nothing to clean up.
    if (!SelectSalePreferentialCon(Kind, c) || !SelectDateRange(QStringLiteral("请选择查询时间段"), from, to, false))
        return nullptr;
    auto* f = new TfrmQuerySalePreferentialStat(Kind);
    f->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TfrmQuerySalePreferentialStat> alive(f);
    f->ModuleID = Module;
    // Set before LoadData, which skips records whose id differs from a non-empty FilterValue.
    f->FilterField = QStringLiteral("SelfID");
    f->FilterValue = FilterValue.trimmed();
    f->Conditions = c;
    f->ShowConditionLabels();
    f->InitGrid();
    f->SetPeriod(from, to);
    // A saved layout can only be applied once InitGrid has created the columns.
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(f->MainGrid, QString());
    if (!f->LoadData()) {
        // The form was never shown; closing it also disposes of it, because WA_DeleteOnClose is
        // set.
        f->close();
        return nullptr;
    }
    f->TryApplyFilter();
    f->Opened = true;
    if (!alive)
        return nullptr;
    ShowMdiChild(f);
    return f;
}
