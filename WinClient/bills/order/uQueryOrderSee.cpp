/*
 * Shows orders in one window with two modes: 'Q' lists single orders to edit, delete or finish,
 * and 'S' shows order statistics by ware, client or handler. openWindow sets the mode, type, drill
 * id and period, then OpenQuery lays out the grid, asks for a period if needed and runs
 * TryApplyFilter, which brings the order states up to date, queries into SQLDataSet and writes the
 * rows. The ids behind a row sit in the grid's linked cells, and the row actions read them from
 * there. Filter, date and save events come back to TryApplyFilter through a refresh.
 */
#include "uQueryOrderSee.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uAsk.h"
#include "uBillDispatch.h"
#include "uDataModule.h"
#include "uDateLunar.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uInputDialogs.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uQueryOrderSeeRules.h"
#include "uResultCode.h"
#include "uSelectDialogs.h"
#include "uSelectOrderSee_Mode.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTreeWidget>

using namespace orderseerules;

namespace {

QString fieldText(TClientDataSet* ds, const char* name)
{
    // A field the query does not deliver and a null one both give empty text, so list and
    // statistics rows can ask for names without checking first.
    TField* f = ds->FindField(QString::fromLatin1(name));
    return (!f || f->IsNull()) ? QString() : f->AsString().trimmed();
}

// A stored date as "YYYY-MM-DD"; an unreadable one as today.
QString dayText(const QString& v)
{
    // The first ten characters drop a time of day: "2024-03-05 00:00:00" passes as "2024-03-05".
    const QString t = v.trimmed().left(10);
    if (QDate::fromString(t, Qt::ISODate).isValid())
        return t;
    // The day count starts at 1899-12-30, so a count of 2 comes out as 1900-01-01.
    return QDate(1899, 12, 30).addDays(DateStrToDays(t, true)).toString(Qt::ISODate);
}

// The administrator sees every order in the list and passes CompanyGuard for any company.
bool isAdmin() { return GetOperatorID() == QLatin1String("00000"); }

// Why the server refused a delete, in the words of its result code.
QString refusalText(int Code)
{
    const QString m = ResultCodeMessage(Code);
    // A code without a text of its own is shown as a number, so the user still has something to
    // report.
    return m.isEmpty() ? QStringLiteral("错误代码 %1").arg(Code) : m;
}

} // namespace

// Builds the controls for both modes; InitGrid later decides which of them show. The combos are
// filled before their signals are connected, so filling them starts no query.
TfrmQueryOrderSee::TfrmQueryOrderSee()
{
    setObjectName(QStringLiteral("frmQueryOrderSee"));
    QueryOptions = 0;
    TreeView->setVisible(false);
    ShowDataSet = SQLDataSet;
    tbAdd->setText(QStringLiteral("模版开单"));
    tbEdit->setText(QStringLiteral("修改"));
    tbDel->setText(QStringLiteral("删除"));
    tbCommit->setText(QStringLiteral("完成"));
    tbRed->setText(QStringLiteral("反完成"));
    tbList->setText(QStringLiteral("列表"));
    tbQuery->setText(QStringLiteral("查询方式"));
    tbDate->ShowAs(QStringLiteral("日期"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    auto combo = [this](const char* name, const QStringList& items) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->addItems(items);
        return c;
    };
    lblFiltrate = new QLabel(QStringLiteral("过滤条件："), this);
    cbxFiltrate = combo("cbxFiltrate", {QStringLiteral("未完订单"), QStringLiteral("全部订单")});
    lblBillType = new QLabel(QStringLiteral("单据类型："), this);
    // Position 0 stands for all types and position e for ComboBillType(e). cbxFiltrateChange hands
    // the bare position to ClientFilter, so an entry may be blanked but not removed, or the later
    // ones would select the wrong type.
    QStringList types{QStringLiteral("全部订单")};
    for (int e = 1; e < 8; ++e)
        types << BillTypeName(ComboBillType(e));
    // The look variants of the brand editions keep the inquiry, plan and quote positions empty.
    if (BrandMode >= 2 && BrandMode <= 4)
        for (int e : {1, 2, 4})
            types[e].clear();
    cbxBillType = combo("cbxBillType", types);
    lblIsTemplate = new QLabel(QStringLiteral("是否模版："), this);
    cbxIsTemplate = combo("cbxIsTemplate", {QStringLiteral("标准单据"), QStringLiteral("模版单据")});
    lblBillType->setVisible(false);
    cbxBillType->setVisible(false);
    // The count is read again for each widget, so every one lands just before the layout's last
    // item and they keep the order of this list.
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()))
        for (QWidget* w : QList<QWidget*>{lblFiltrate, cbxFiltrate, lblBillType, cbxBillType, lblIsTemplate, cbxIsTemplate})
            tl->insertWidget(tl->count() - 1, w);
    LoadCompanyList(QString());
    MainGrid->OnDblClick = [this] { MainGridDblClick(); };
    // Enter edits and Delete deletes whatever the mode; in statistics both end early because
    // tbEditClick and tbDelClick return when their buttons are hidden.
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers Shift) {
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            Key = 0;
            tbEditClick();
        } else if (Key == Qt::Key_Delete) {
            Key = 0;
            tbDelClick();
        } else {
            MainGridKeyDown(Key, Shift);
        }
    };
    MainGrid->OnSelectCell = [this](int, int Row, bool&) { UpdateButtons(Row); };
    connect(tbAdd, &QAction::triggered, this, [this] { tbAddClick(); });
    connect(tbEdit, &QAction::triggered, this, [this] { tbEditClick(); });
    connect(tbDel, &QAction::triggered, this, [this] { tbDelClick(); });
    connect(tbCommit, &QAction::triggered, this, [this] { tbCommitClick(); });
    connect(tbRed, &QAction::triggered, this, [this] { tbRedClick(); });
    connect(tbDate, &QAction::triggered, this, [this] { tbDateClick(); });
    connect(tbQuery, &QAction::triggered, this, [this] { tbQueryClick(); });
    connect(tbList, &QAction::triggered, this, [this] { tbListClick(); });
    // These two combos change the client-side filter text, which must be rebuilt before the
    // refresh. Template and company below go into the query itself, so a refresh is enough. Opened
    // holds back changes made before OpenQuery has laid out the grid.
    for (QComboBox* c : {cbxFiltrate, cbxBillType})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            if (Opened)
                cbxFiltrateChange();
        });
    for (QComboBox* c : {cbxIsTemplate, cbxCompany})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            if (Opened)
                PostRefresh();
        });
    resize(1000, 560);
}

// Returns false only when the user declines the period question, and openWindow then closes the
// window. A failed query still returns true and leaves an empty grid.
bool TfrmQueryOrderSee::OpenQuery()
{
    // With signals blocked, going back to the first entries cannot start a refresh in a window
    // that is already open.
    cbxFiltrate->blockSignals(true);
    cbxBillType->blockSignals(true);
    cbxFiltrate->setCurrentIndex(0);
    cbxBillType->setCurrentIndex(0);
    cbxFiltrate->blockSignals(false);
    cbxBillType->blockSignals(false);
    InitGrid();
    // Only a top-level statistics window without a period asks; one opened with a drill id or a
    // period goes straight to the query.
    if (Mode == QLatin1Char('S') && DrillID.isEmpty() && PeriodBegin.isEmpty()) {
        QString from, to;
        if (!SelectDateRange(QStringLiteral("请输入统计时间段"), from, to, false))
            return false;
        PeriodBegin = from;
        PeriodEnd = to;
    }
    // Must follow InitGrid, which clears the delivery range: a list starts with no print dates, a
    // statistics window with its period.
    PrintStartDate = Mode == QLatin1Char('S') ? PeriodBegin : DeliveryFrom;
    PrintEndDate = Mode == QLatin1Char('S') ? PeriodEnd : DeliveryTo;
    Opened = true;
    TryApplyFilter();
    return true;
}

// Lays out the window for Mode and resets the list's filters. It hides the mode-dependent buttons
// first and then shows those of the current mode, so it can run again on an open window.
void TfrmQueryOrderSee::InitGrid()
{
    TfrmBaseQueryForm::InitGrid();
    DeliveryFrom.clear();
    DeliveryTo.clear();
    ClientFilterText.clear();
    for (TTBItem* t : {tbAdd, tbEdit, tbDel, tbSelect, tbQuery, tbList, tbCommit, tbRed})
        t->setVisible(false);
    lblFiltrate->setVisible(false);
    cbxFiltrate->setVisible(false);
    MainGrid->ClearData();
    if (Mode == QLatin1Char('Q')) {
        for (TTBItem* t : {tbAdd, tbEdit, tbDel, tbCommit, tbRed})
            t->setVisible(true);
        lblFiltrate->setVisible(true);
        cbxFiltrate->setVisible(true);
        lblIsTemplate->setVisible(true);
        cbxIsTemplate->setVisible(true);
        // Matches the first entry of cbxFiltrate, unfinished orders. It is set here because
        // OpenQuery resets that combo silently and cbxFiltrateChange does not run.
        ClientFilterText = QStringLiteral(" OrderOver = 0 And UserOver = 0 ");
        const QString caption = ListCaption(BillType);
        setWindowTitle(caption);
        // A window for type 220 or 221 holds that one type, so choosing a type is offered only in
        // the others.
        const bool allTypes = BillType != 220 && BillType != 221;
        lblBillType->setVisible(allTypes);
        cbxBillType->setVisible(allTypes);
        MainGrid->InitColumns(cColumns, {},
                              {QStringLiteral("行号"), QStringLiteral("日期"), QStringLiteral("订单编号"), QStringLiteral("单位名称"),
                               QStringLiteral("经手人"), QStringLiteral("交货日期"), QStringLiteral("是否完成"), QStringLiteral("备注"),
                               QStringLiteral("单据类型")});
    } else {
        lblIsTemplate->setVisible(false);
        cbxIsTemplate->setVisible(false);
        // Rows by handler (kind 2) carry no linked id, so there is nothing for the list button to
        // open. A drilled window offers neither listing further nor another kind.
        tbList->setVisible(DrillID.isEmpty() && StatKind != 2);
        tbQuery->setVisible(DrillID.isEmpty());
        setWindowTitle(StatCaption(BillType));
        SetStatColumns(StatKind);
    }
    // Three linked cells per row: bill id, bill type and shop id in the list; statistics rows use
    // only the first, for a ware or client id.
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(3);
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, QString(Mode));
    lblCaption->setText(windowTitle());
}

// Sets the columns of one statistics kind: 0 by ware, 1 by client, 2 by handler, 3 wares with
// clients, any other clients with wares. fillStatRow writes its cells in this same order, so a
// column added or moved here must be changed there too.
void TfrmQueryOrderSee::SetStatColumns(int Kind)
{
    // The sales side speaks of goods sent out, the purchase side of goods arrived; only the
    // captions differ.
    const bool sales = IsSalesSide(BillType);
    const QString to = sales ? QStringLiteral("发货") : QStringLiteral("到货");
    const QString d = QStringLiteral("订货数据|");
    const QStringList quantities{d + QStringLiteral("订货进价"), d + QStringLiteral("订货数量"), d + QStringLiteral("参考订货数量"),
                                 d + to + QStringLiteral("数量"), d + QStringLiteral("参考") + to + QStringLiteral("数量"),
                                 d + QStringLiteral("未") + to + QStringLiteral("数量"), d + QStringLiteral("参考未") + to + QStringLiteral("数量")};
    const QStringList amounts{d + QStringLiteral("订货金额"), d + to + QStringLiteral("金额"), d + QStringLiteral("未") + to + QStringLiteral("金额")};
    QStringList cols{QStringLiteral("行号")};
    switch (Kind) {
    case 0: cols << QStringLiteral("商品编号") << QStringLiteral("商品名称") << QStringLiteral("单位") << quantities << amounts; break;
    case 1: cols << QStringLiteral("单位编号") << QStringLiteral("单位全名") << amounts; break;
    case 2: cols << QStringLiteral("经手人编号") << QStringLiteral("经手人全名") << amounts; break;
    case 3:
        cols << QStringLiteral("商品编号") << QStringLiteral("商品名称") << QStringLiteral("单位编号") << QStringLiteral("单位全名")
             << QStringLiteral("单位") << quantities << amounts;
        break;
    default:
        cols << QStringLiteral("单位编号") << QStringLiteral("单位全名") << QStringLiteral("商品编号") << QStringLiteral("商品名称") << amounts;
        break;
    }
    MainGrid->ClearData();
    MainGrid->InitColumns(int(cols.size()), {}, cols);
    // The figures sit under "订货数据": the header takes both lines in full.
    const QFontMetrics fm(MainGrid->font());
    MainGrid->SetHeaderHeight(std::max(MainGrid->HeaderHeight(), 2 * fm.height() + 6));
    // The column where the quantity block begins, or -1 for kinds showing amounts alone. Kind 0
    // has four columns before it (0 to 3), kind 3 has six.
    const int first = Kind == 0 ? 4 : Kind == 3 ? 6 : -1;
    for (int c = 1; c < cols.size(); ++c) {
        TGridCol* g = MainGrid->GridCols()->Items(MainGrid->IndexOfColID(c));
        if (!g)
            continue;
        // Position within the block: 0 is the price, 1 to 6 are quantities, and the even ones 2, 4
        // and 6 are the reference quantities. For kind 0 that makes column 4 the price and hides
        // columns 6, 8 and 10 without item 24.
        const int rel = first < 0 ? -1 : c - first;
        if (rel == 0)
            g->SetDataTypePro(dpPrice);
        else if (rel >= 1 && rel <= 6)
            g->SetDataTypePro(dpQuantity);
        // The amounts are the last three columns in every kind: 11 to 13 of the 14 columns of kind
        // 0.
        if (c >= int(cols.size()) - 3)
            g->SetControlType(ctCurrency);
        // Without reference quantities (configuration item 24) their columns are hidden.
        if (first >= 0 && (rel == 2 || rel == 4 || rel == 6) && !GetSysConfig(24))
            MainGrid->HideColumn(MainGrid->IndexOfColID(c));
    }
}

void TfrmQueryOrderSee::RefreshOrderStates(int Type, const QString& CompanyFilter)
{
    if (!DataModule1)
        return;
    // The server brings the finished states up to date; what it answers changes nothing here.
    for (int t : Type == 0 ? QList<int>{111, 114, 221} : QList<int>{Type}) {
        QVariant result = -9;
        DataModule1->TryCall(disp::QueryOrderState, GetOperatorID(), CompanyFilter, 0, t, Var(result));
    }
}

// Builds the SQL for the mode from the window's fields and loads it into SQLDataSet. Any negative
// result becomes -2, the one value TryApplyFilter tests for.
int TfrmQueryOrderSee::RunOrderQuery()
{
    QString company;
    GetCompanyID(company);
    QString sql;
    if (Mode == QLatin1Char('Q')) {
        TOrderListQuery q;
        q.OperatorID = GetOperatorID();
        q.CompanyFilter = company;
        q.Templates = cbxIsTemplate->currentIndex() == 1;
        q.DeliveryFrom = DeliveryFrom;
        q.DeliveryTo = DeliveryTo;
        // The administrator is tested first, so the right is looked up only for other operators,
        // and without a message of its own.
        q.SeesEveryOrder = isAdmin() || CheckRight(544, 1, false);
        q.BillType = BillType;
        sql = OrderListSql(q);
    } else {
        TOrderStatQuery q;
        q.OperatorID = GetOperatorID();
        q.CompanyFilter = company;
        q.BillType = BillType;
        q.Kind = StatKind;
        q.DrillID = DrillID;
        q.DateFrom = PeriodBegin;
        q.DateTo = PeriodEnd;
        sql = OrderStatSql(q);
    }
    const int r = services::ExecSQLInto(SQLDataSet, sql);
    return r < 0 ? -2 : r;
}

// Refills the whole grid from the server. The base class's result is only passed back at the end;
// it does not stop the query.
bool TfrmQueryOrderSee::TryApplyFilter()
{
    const bool ok = TfrmBaseQueryForm::TryApplyFilter();
    QString company;
    GetCompanyID(company);
    // Has to come before the query, which would otherwise read the finished states from before the
    // update.
    RefreshOrderStates(BillType, company);
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->ClearData();
    int row = 0;
    if (RunOrderQuery() != -2) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (Mode == QLatin1Char('Q') && !ClientFilterText.trimmed().isEmpty()) {
            SQLDataSet->SetFilter(ClientFilterText);
            SQLDataSet->SetFiltered(true);
        }
        for (SQLDataSet->First(); !SQLDataSet->Eof(); SQLDataSet->Next()) {
            ++row;
            // Row 0 is the header, so data starts at 1. The grid grows ahead of the data and keeps
            // one row spare: writing row 27 of a 28-row grid makes it 29.
            if (MainGrid->RowCount() <= row + 1)
                MainGrid->SetRowCount(row + 2);
            if (Mode == QLatin1Char('Q'))
                fillListRow(row);
            else
                fillStatRow(row);
        }
        // From here on the rows exist only in the grid and its linked cells; IsOrderExecuted loads
        // its count into the same dataset.
        SQLDataSet->Close();
        QApplication::restoreOverrideCursor();
    }
    // Cuts off the spare row but keeps at least 28: 40 orders leave 41 rows with the header, 5
    // orders leave 28 with blank rows at the end.
    MainGrid->SetRowCount(std::max(28, row + 1));
    MainGrid->EndUpdate();
    WidenColumnsToText(MainGrid);
    MainGrid->SetTopRow(1);
    MainGrid->SetRow(1);
    // Called directly so the buttons fit the new content even when row 1 was the current row
    // before.
    UpdateButtons(1);
    return ok;
}

// Writes one order. The row number in the first cell also marks a row as holding data:
// UpdateButtons and MarkedRows take a row without it as blank.
void TfrmQueryOrderSee::fillListRow(int row)
{
    auto f = [this](const char* n) { return fieldText(SQLDataSet, n); };
    const QString toDate = f("ToDate");
    // The order must follow the captions InitGrid gives the columns. A missing delivery date stays
    // blank, because dayText would turn it into today.
    const QString cells[cColumns] = {QString::number(row), dayText(f("date")),   f("Number"),
                                     f("BName"),           f("EName"),           toDate.isEmpty() ? QString() : dayText(toDate),
                                     FinishedText(f("OrderOver"), f("UserOver")), f("Memo"), BillTypeName(f("BillType").toInt())};
    for (int c = 0; c < cColumns; ++c)
        MainGrid->SetCellByColID(c, row, cells[c]);
    if (TStringExGridCore* l = MainGrid->LinkGrid()) {
        l->SetCells(lBillID, row, f("BillID"));
        l->SetCells(lBillType, row, f("BillType"));
        l->SetCells(lShopID, row, f("ShopID"));
    }
}

// Writes one statistics row in the column order of SetStatColumns. Amounts are rounded here, while
// the price and quantities are shown as the text the server delivered.
void TfrmQueryOrderSee::fillStatRow(int row)
{
    auto f = [this](const char* n) { return fieldText(SQLDataSet, n); };
    auto money = [this](const char* n) { return RoundToKindStr(3, FieldFloatOf(n)); };
    QStringList cells{QString::number(row)};
    const QStringList quantities{f("jinjia"), f("Quantity1"), f("ReferQuantity1"), f("Quantity2"), f("ReferQuantity2"), f("Quantity3"),
                                 f("ReferQuantity3")};
    const QStringList amounts{money("SumTo1"), money("SumTo2"), money("SumTo3")};
    // The id a double click or the list button drills into: the ware for kinds 0 and 3, the client
    // for kind 1. The other kinds leave it empty, which turns drilling off.
    QString link;
    switch (StatKind) {
    case 0: cells << f("CodeName") << f("LongName") << f("Unit1") << quantities << amounts; link = f("WareId"); break;
    case 1: cells << f("CodeName") << f("LongName") << amounts; link = f("ClientID"); break;
    case 2: cells << f("CodeName") << f("LongName") << amounts; break;
    case 3:
        cells << f("CodeName") << f("LongName") << f("bCodeName") << f("bLongName") << f("Unit1") << quantities << amounts;
        link = f("WareId");
        break;
    default: cells << f("CodeName") << f("LongName") << f("pCodeName") << f("pLongName") << amounts; break;
    }
    for (int c = 0; c < cells.size(); ++c)
        MainGrid->SetCellByColID(c, row, cells[c]);
    if (TStringExGridCore* l = MainGrid->LinkGrid())
        l->SetCells(lBillID, row, link);
}

double TfrmQueryOrderSee::FieldFloatOf(const char* Name) const
{
    TField* f = SQLDataSet->FindField(QString::fromLatin1(Name));
    // A missing or null amount counts as 0, so it cannot be told from a real zero in the grid.
    return (!f || f->IsNull()) ? 0.0 : f->AsFloat();
}

QString TfrmQueryOrderSee::linkCell(int Col, int Row) const
{
    // Empty text means there is no id, whether the linked grid is absent or the row is blank;
    // callers treat both alike.
    return MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCells(Col, Row).trimmed() : QString();
}

// The rows setFinished works on: all marked rows with data, or the current row when none is
// marked. Blank rows and the header never get in, so the result can be empty.
QList<int> TfrmQueryOrderSee::MarkedRows() const
{
    QList<int> rows;
    for (int r = 1; r < MainGrid->RowCount(); ++r)
        if (MainGrid->GetRowSelected(r) && !MainGrid->GetCellByColID(cNo, r).trimmed().isEmpty())
            rows << r;
    const int cur = MainGrid->Row();
    if (rows.isEmpty() && cur > 0 && !MainGrid->GetCellByColID(cNo, cur).trimmed().isEmpty())
        rows << cur;
    return rows;
}

void TfrmQueryOrderSee::UpdateButtons(int Row)
{
    // The blank rows that fill the grid up to 28 count as no data, so selecting one disables the
    // row buttons.
    const bool data = Row > 0 && Row < MainGrid->RowCount() && !MainGrid->GetCellByColID(cNo, Row).trimmed().isEmpty();
    for (TTBItem* t : {tbEdit, tbDel, tbSelect, tbCommit})
        t->setEnabled(data);
}

// Tells whether goods have already moved on the order, that is, whether any of its rows has a
// ToQuantity above 0. Whenever this cannot be found out (no id, a malformed id, a failed query) it
// answers true, so tbEditClick only shows the order and tbDelClick demands the extra right.
bool TfrmQueryOrderSee::IsOrderExecuted(int Row)
{
    const QString id = linkCell(lBillID, Row);
    if (id.isEmpty())
        return true;
    bool number = false;
    // The id is joined into the SQL text below, so only text that reads as a whole number gets
    // that far.
    id.toLongLong(&number);
    if (!number) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("检查指定的单据错误！"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return true;
    }
    if (services::ExecSQLInto(SQLDataSet, QStringLiteral("SELECT Count(0) AS RecCnt FROM AAAAAAX WHERE [BillID] = ") + id
                                              + QStringLiteral(" AND [ToQuantity] > 0"))
        < 0)
        return true;
    const bool executed = fieldText(SQLDataSet, "RecCnt").toInt() > 0;
    SQLDataSet->Close();
    return executed;
}

// Stops changes to another company's orders: the company chosen in the window must be the
// operator's own, unless the administrator is working. It shows the message itself, so callers
// just return on false.
bool TfrmQueryOrderSee::CompanyGuard()
{
    QString chosen;
    // The member function reads the window's choice; the global one with the :: gives the
    // operator's own company.
    GetCompanyID(chosen);
    if (!isAdmin() && chosen != ::GetCompanyID()) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("不可以操作其他公司资料，请选择本公司再试！"), QStringLiteral("myok"));
        return false;
    }
    return true;
}

void TfrmQueryOrderSee::openRow(QChar OpenMode)
{
    const int row = MainGrid->Row();
    const QString id = linkCell(lBillID, row);
    const int type = linkCell(lBillType, row).toInt();
    // Text that is no number converts to 0, so it is turned away here together with blank rows.
    if (id.isEmpty() || id.toLongLong() == 0)
        return;
    if (!OpenBillProc) {
        ShowNotAvailable(QStringLiteral("订单"));
        return;
    }
    // The bill window can outlive this one, which deletes itself on closing. The guarded pointer
    // turns a later save into a no-op instead of a call on a destroyed window.
    QPointer<TfrmQueryOrderSee> self(this);
    OpenBillProc(nullptr, type, int(id.toLongLong()), QLatin1Char(' '), OpenMode, 0, [self](QObject* Form, int Type, int Kind, int ID) {
        if (self)
            self->BillSaved(Form, Type, Kind, ID);
    });
}

void TfrmQueryOrderSee::tbEditClick()
{
    TfrmBaseQueryForm::tbEditClick();
    // The button shows only in list mode. Enter and double clicks arrive here in statistics as
    // well, and this test is what ends them there.
    if (!tbEdit->isVisible() || !CompanyGuard())
        return;
    const int row = MainGrid->Row();
    const int type = linkCell(lBillType, row).toInt();
    const QChar run = RunMode;
    // 'I' only shows the order and 'E' edits it. Types 220 and 221 are editable only under run
    // mode 'j' or 'm'; the check below can still reduce 'E' to 'I'.
    QChar mode = (type == 220 || type == 221) && run != QLatin1Char('j') && run != QLatin1Char('m') ? QLatin1Char('I') : QLatin1Char('E');
    // The cell is tested first, which saves the server query for orders already shown as finished.
    if (MainGrid->GetCellByColID(cDone, row) == QLatin1String("是") || IsOrderExecuted(row)) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("订单不存在或订单已经执行，您不能修改，只能查看订单。"), QStringLiteral("myok"));
        mode = QLatin1Char('I');
    }
    openRow(mode);
}

void TfrmQueryOrderSee::tbAddClick()
{
    TfrmBaseQueryForm::tbAddClick();
    // InitGrid shows and hides tbAdd and tbEdit together, so the visibility of either tells
    // whether this is the list.
    if (!tbEdit->isVisible() || !CompanyGuard())
        return;
    // Mode 'C' opens the current row's order as the model. Whether that order is executed does not
    // matter here, so no such check is made.
    openRow(QLatin1Char('C'));
}

// Deletes the current order. One that is finished or executed needs right 574 and an extra
// confirmation; after that the general question still follows, so such an order is confirmed
// twice.
void TfrmQueryOrderSee::tbDelClick()
{
    TfrmBaseQueryForm::tbDelClick();
    if (!tbDel->isVisible() || !CompanyGuard())
        return;
    const int row = MainGrid->Row();
    const QString id = linkCell(lBillID, row);
    if (id.isEmpty() || id.toLongLong() == 0)
        return;
    if (MainGrid->GetCellByColID(cDone, row) == QLatin1String("是") || IsOrderExecuted(row)) {
        if (!CheckRight(574, 1, true)) {
            ShowMsg(QStringLiteral("错误"), QStringLiteral("订单已被执行，只有管理员才能删除！"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
            return;
        }
        if (Ask(QStringLiteral("提示"), QStringLiteral("订单已被执行，删除后不能查询，您确定要继续吗？"), QStringLiteral("myokcancel"), QString(),
                QStringLiteral("question"))
            != TAnswer::Yes)
            return;
    }
    if (Ask(QStringLiteral("询问"), QStringLiteral("订单删除后将不能被恢复，确定要删除吗？"), QStringLiteral("myokcancel"), QString(),
            QStringLiteral("question"))
        != TAnswer::Yes)
        return;
    QString company;
    GetCompanyID(company);
    // Starts at -9 so that a result nobody filled in is not taken for 0, the code for success.
    QVariant result = -9;
    const bool called = DataModule1 && DataModule1->TryCall(disp::DeleteOrderBill, GetOperatorID(), company, id.toLongLong(), Var(result));
    if (called && result.toInt() == 0) {
        PostRefresh();
        return;
    }
    // A refused delete says why instead of leaving the row as if nothing was asked.
    const int code = called ? result.toInt() : -2;
    ShowMsg(QStringLiteral("错误"), QStringLiteral("删除失败：") + refusalText(code), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
}

// Marks the chosen orders finished or unfinished one by one. A row that fails does not stop the
// rest; it is merely left out of the count.
void TfrmQueryOrderSee::setFinished(bool Finished)
{
    if (!CompanyGuard())
        return;
    const QList<int> rows = MarkedRows();
    if (rows.isEmpty())
        return;
    const QString prompt = Finished ? QStringLiteral("强制完成后不可再恢复，是否将选中的单据中的订单全部设为完成状态？")
                                    : QStringLiteral("些功能是将手工设为完成的订单反设成非完成状态，因到货数量满足自动完成的不变动？");
    if (!AskYes(QStringLiteral("提示"), prompt, QString(), QStringLiteral("question")))
        return;
    QString company;
    GetCompanyID(company);
    const QString skip = Finished ? QStringLiteral("是") : QStringLiteral("否");
    int count = 0;
    for (int r : rows) {
        const qint64 id = linkCell(lBillID, r).toLongLong();
        // Rows already in the wanted state are passed over and not counted: of five marked rows,
        // two already finished and one refused, the message reports 2.
        if (id == 0 || MainGrid->GetCellByColID(cDone, r) == skip)
            continue;
        QVariant result = -9;
        if (DataModule1 && DataModule1->TryCall(disp::SetBillOverState, GetOperatorID(), company, id, -1, Finished ? 1 : 0, Var(result))
            && result.toInt() == 0) {
            // Only the cell changes and the list is not queried again, so an order just finished
            // stays visible until the next refresh.
            MainGrid->SetCellByColID(cDone, r, Finished ? QStringLiteral("是") : QStringLiteral("否"));
            ++count;
        }
    }
    ShowMsg(QStringLiteral("提示"),
            QStringLiteral("选中的单据中，有[") + QString::number(count)
                + (Finished ? QStringLiteral("]张单据完成成功，请确认！") : QStringLiteral("]张单据设为非完成成功，请确认！")),
            QStringLiteral("myok"), QString(), QStringLiteral("info"));
}

void TfrmQueryOrderSee::tbCommitClick() { setFinished(true); }

void TfrmQueryOrderSee::tbRedClick() { setFinished(false); }

// Changes the statistics period in mode 'S' and the delivery range in the list. Working on copies
// keeps the old range when the dialog is cancelled, and the print dates follow the new one.
void TfrmQueryOrderSee::tbDateClick()
{
    const bool stat = Mode == QLatin1Char('S');
    QString from = stat ? PeriodBegin : DeliveryFrom, to = stat ? PeriodEnd : DeliveryTo;
    if (!SelectDateRange(stat ? QStringLiteral("请输入统计时间段") : QStringLiteral("请输入交货日期段。"), from, to, false))
        return;
    (stat ? PeriodBegin : DeliveryFrom) = from;
    (stat ? PeriodEnd : DeliveryTo) = to;
    PrintStartDate = from;
    PrintEndDate = to;
    if (!from.isEmpty() && !to.isEmpty())
        PostRefresh();
}

void TfrmQueryOrderSee::tbQueryClick()
{
    QString first, last, kind;
    if (!SelectOrderSeeMode(QLatin1Char('M'), first, last, kind))
        return;
    // Kinds 3 and 4 are left out here: tbListClick opens those in a window of their own, for one
    // ware or client.
    StatKind = std::clamp(kind.toInt(), 0, 2);
    tbList->setVisible(StatKind != 2);
    // The columns must fit StatKind before the refresh, because fillStatRow picks its cells by
    // that kind.
    SetStatColumns(StatKind);
    PostRefresh();
}

// Opens a second window for the ware or client of the current row, with the same period. It works
// only in a top-level statistics window of kind 0 or 1, the kinds whose rows have an id to pass
// on.
void TfrmQueryOrderSee::tbListClick()
{
    if (Mode != QLatin1Char('S') || !DrillID.isEmpty())
        return;
    const int row = MainGrid->Row();
    const QString id = linkCell(lBillID, row);
    // The answer is 0 for cancel, 1 for the full list and 2 for the partial one.
    const int choice = SelectListOptionText(2, QStringLiteral("请选择排行列表方式"), QStringLiteral("全部列表"),
                                            QStringLiteral("部分列表【") + MainGrid->GetCellByColID(2, row) + QStringLiteral("】"), QString());
    if (choice == 0 || id.isEmpty() || (StatKind != 0 && StatKind != 1))
        return;
    // "全部列表" shows the row's ware by client (kind 3) or the row's client by ware (kind 4);
    // "部分列表" the ware's clients (kind 1) or the client's wares (kind 0).
    const int kind = choice == 1 ? (StatKind == 0 ? 3 : 4) : (StatKind == 0 ? 1 : 0);
    // The end of the period goes before its beginning, as OpenOrderSeeList declares them. Both are
    // strings, so the compiler would not notice a swap.
    OpenOrderSeeList(ModuleID, QLatin1Char('S'), BillType, PeriodEnd, PeriodBegin, id, kind);
}

void TfrmQueryOrderSee::MainGridDblClick()
{
    const QString id = linkCell(lBillID, MainGrid->Row());
    // Goes one level down: a ware row opens that ware by client (kind 1), a client row that client
    // by ware (kind 0). The new window has a drill id, so a double click there falls through to
    // tbEditClick, which does nothing in statistics.
    if (Mode == QLatin1Char('S') && DrillID.isEmpty() && !id.isEmpty() && (StatKind == 0 || StatKind == 1)) {
        ShowOrderSee(405, QLatin1Char('S'), BillType, id, StatKind == 0 ? 1 : 0);
        return;
    }
    tbEditClick();
}

// Only prepares the filter text from the two positions; TryApplyFilter sets it on the dataset once
// the new rows are loaded.
void TfrmQueryOrderSee::cbxFiltrateChange()
{
    ClientFilterText = ClientFilter(cbxFiltrate->currentIndex(), cbxBillType->currentIndex());
    PostRefresh();
}

void TfrmQueryOrderSee::BillSaved(QObject*, int, int SaveKind, int)
{
    // Other kinds of save leave the grid as it is and need no new query.
    if (SaveKind == 1)
        PostRefresh();
}

// Runs the refresh on QueryRefreshEvent and returns true to mark it as handled; every other event
// goes to the base class.
bool TfrmQueryOrderSee::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        TryApplyFilter();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

namespace {

// Creates and shows one window, which owns itself and is deleted on closing. The fields must be
// set before OpenQuery, since InitGrid and the query read them. It returns 0 even when the user
// declines the period question and the window closes again.
int openWindow(int Module, QChar Mode, int BillType, const QString& DrillID, int Kind, const QString& Begin, const QString& End)
{
    auto* f = new TfrmQueryOrderSee;
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->ModuleID = Module;
    // Any mode other than 'S' opens the list.
    f->Mode = Mode == QLatin1Char('S') ? QLatin1Char('S') : QLatin1Char('Q');
    f->BillType = BillType;
    f->DrillID = DrillID.trimmed();
    f->StatKind = std::clamp(Kind, 0, 4);
    f->PeriodBegin = Begin;
    f->PeriodEnd = End;
    ShowMdiChild(f);
    // The window may have been closed and deleted by the time OpenQuery returns, so it is closed
    // here only if it still exists.
    QPointer<TfrmQueryOrderSee> alive(f);
    if (!f->OpenQuery() && alive)
        f->close();
    return 0;
}

} // namespace

// Passes no period, so a statistics window without a drill id asks the user for one.
int ShowOrderSee(int Module, QChar Mode, int BillType, const QString& DrillID, int Kind)
{
    return openWindow(Module, Mode, BillType, DrillID, Kind, QString(), QString());
}

int OpenOrderSeeList(int Module, QChar Mode, int BillType, const QString& PeriodEnd, const QString& PeriodBegin, const QString& DrillID,
                     int Kind)
{
    // Puts the beginning before the end again for openWindow, the reverse of this function's own
    // parameters.
    return openWindow(Module, Mode, BillType, DrillID, Kind, PeriodBegin, PeriodEnd);
}
