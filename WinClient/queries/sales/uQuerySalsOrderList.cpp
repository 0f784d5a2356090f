/*
 * Ranks sales along one dimension per window, chosen by a kind letter, with cost, profit and
 * shares, and opens a second window with the wares of one supplier. The RankKind description
 * supplies columns, tree, buttons and dialog texts; the constructor, InitGrid, FillGrid and
 * QueryStep all read it, so they stay in step. QueryStep sets the ids and the period, LoadData
 * sends them and fetches one level, and FillGrid filters, writes and totals the rows, in that
 * order. Moving through the tree changes the kind's own id and repeats the last two steps. The
 * link grid ties each visible row to its record, its id and its number of children.
 */
#include "uQuerySalsOrderList.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uFieldText.h"
#include "uGridCol.h"
#include "uGridRights.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uResultCode.h"
#include "uSalesReportRules.h"
#include "uSalesReportWidgets.h"
#include "uSelectDialogs.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTreeWidget>

namespace {



// Link grid columns: the record number in the dataset, the row's id and its number of children.
// Zero children makes a row a leaf for TreeDown.
enum Link { lRecNo = 0, lSelf = 1, lNodes = 2 };

// The figure columns from the kind's first one.
enum Figure { fQuantity, fSumTo, fTaxSumTo, fCost, fTax, fSalesShare, fProfit, fProfitShare };


// Rounding kind 3 serves the amounts throughout this code; quantities use kind 1 and unit prices
// kind 2.
QString money(TFieldReader& f, const char* field)
{
    return RoundToKindStr(3, f.Real(field));
}

} // namespace

// The kind must be a known one: the description is used without a null test, and
// ShowQuerySalsOrderList turns unknown kinds away before it constructs the form.
TfrmQuerySalsOrderList::TfrmQuerySalsOrderList(QChar AKind) : Kind(AKind)
{
    setObjectName(QStringLiteral("frmQuerySalsOrderList"));
    const salesreport::RankKind* k = salesreport::RankKindOf(Kind);
    FormTitle = k->title;
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    // The dataset holds just the level asked for, so a move in the tree has to reload.
    QueryOptions = qoTree | qoReloadOnMove;
    ShowDataSet = QueryDataSet;
    tbQuery->ShowAs(QStringLiteral("查询条件"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    tbList->ShowAs(QStringLiteral("列表"));
    tbDetail->setText(QStringLiteral("明细账"));
    // Stays hidden until QueryStep has been confirmed, which shows it for the kinds that list this
    // button.
    tbDetail->setVisible(false);
    tbPicture->setVisible(k->buttons.contains(QStringLiteral("tbPicture")));
    // Second names for two buttons of the base form, not new ones: text and visibility set through
    // them change tbJob and tbBalance.
    tbSellDetail = tbJob;
    tbPayDetail = tbBalance;
    tbSellDetail->setText(QStringLiteral("销售明细"));
    tbPayDetail->setText(QStringLiteral("付款明细"));
    tbSellDetail->setVisible(k->buttons.contains(QStringLiteral("tbSellDetail")));
    tbPayDetail->setVisible(k->buttons.contains(QStringLiteral("tbPayDetail")));
    tbList->setVisible(!k->treeKind.isNull());

    Label_Ware = salesreport::NamedLabel(this, "Label_Ware", QStringLiteral("商品："));
    WareInfo_Label = salesreport::NamedLabel(this, "WareInfo_Label");
    Label_Client = salesreport::NamedLabel(this, "Label_Client", QStringLiteral("单位："));
    ClientInfo_Label = salesreport::NamedLabel(this, "ClientInfo_Label");
    Label_Etype = salesreport::NamedLabel(this, "Label_Etype", QStringLiteral("职员："));
    Etype_Label = salesreport::NamedLabel(this, "Etype_Label");
    Label_Dtype = salesreport::NamedLabel(this, "Label_Dtype", QStringLiteral("部门："));
    Dtype_Label = salesreport::NamedLabel(this, "Dtype_Label");
    Label_Ktype = salesreport::NamedLabel(this, "Label_Ktype", QStringLiteral("仓库："));
    Ktype_Label = salesreport::NamedLabel(this, "Ktype_Label");
    Label_TC = salesreport::NamedLabel(this, "Label_TC", QStringLiteral("提成方式："));
    cbxTcPrice = salesreport::NamedCombo(this, "cbxTcPrice",
                       {QStringLiteral("0.实际售价"), QStringLiteral("1.预设售价1"), QStringLiteral("2.预设售价2"), QStringLiteral("3.预设售价3"),
                        QStringLiteral("4.零售价"), QStringLiteral("5.预设售价4"), QStringLiteral("6.预设售价5")});
    cbx_hs = salesreport::NamedCombo(this, "cbx_hs", {QStringLiteral("所有销售"), QStringLiteral("含税销售"), QStringLiteral("不含税销售")});
    cbx_gl = salesreport::NamedCombo(this, "cbx_gl",
                   {QStringLiteral("显示所有"), QStringLiteral("显示 <> 0"), QStringLiteral("显示  >  0"), QStringLiteral("显示  <  0"),
                    QStringLiteral("显示  =  0")});
    // The price basis is offered for kind 'E' alone. LoadData sends its index for every kind, and
    // QueryStep resets it to 0, so the other kinds send 0.
    const bool staff = Kind == QLatin1Char('E');
    Label_TC->setVisible(staff);
    cbxTcPrice->setVisible(staff);
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        // The counter goes up with each insert, so the label pairs keep this order behind the
        // first two title items.
        int at = 2;
        for (QWidget* w : std::initializer_list<QWidget*>{Label_Ware, WareInfo_Label, Label_Client, ClientInfo_Label, Label_Etype, Etype_Label,
                                                          Label_Dtype, Dtype_Label, Label_Ktype, Ktype_Label})
            tl->insertWidget(at++, w);
        for (QWidget* w : std::initializer_list<QWidget*>{Label_TC, cbxTcPrice, cbx_hs, cbx_gl})
            tl->addWidget(w);
    }
    // The kind's own dimension is the level shown: its label is hidden.
    const struct
    {
        const char* kinds;
        QLabel *caption, *value;
    } own[] = {{"PG", Label_Ware, WareInfo_Label}, {"B", Label_Client, ClientInfo_Label}, {"E", Label_Etype, Etype_Label},
               {"E", Label_Dtype, Dtype_Label}, {"K", Label_Ktype, Ktype_Label}};
    // The loop runs through the whole table instead of stopping at a match: 'E' occurs twice and
    // hides both the staff and the department pair, 'G' is part of "PG" and hides the ware pair,
    // and 'C' matches nothing.
    for (const auto& o : own)
        if (QString::fromLatin1(o.kinds).contains(Kind)) {
            o.caption->setVisible(false);
            o.value->setVisible(false);
        }
    if (Kind == QLatin1Char('S') || Kind == QLatin1Char('T'))
        Label_Client->setText(QStringLiteral("供应商："));

    connect(tbQuery, &QAction::triggered, this, [this] {
        if (QueryStep() && LoadData())
            FillGrid();
    });
    connect(tbDetail, &QAction::triggered, this, [this] { tbDetailClick(); });
    connect(tbSellDetail, &QAction::triggered, this, [this] { tbSellDetailClick(); });
    connect(tbPayDetail, &QAction::triggered, this, [this] { tbPayDetailClick(); });
    // The tax choice is a parameter of the server call, so a change needs a new fetch. The price
    // basis below works the same way.
    connect(cbx_hs, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened && LoadData())
            FillGrid();
    });
    connect(cbxTcPrice, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened && LoadData())
            FillGrid();
    });
    // The quantity filter works on the rows fetched: no server call.
    connect(cbx_gl, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            FillGrid();
    });
    LoadCompanyList(QString());
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    if (k->treeKind.isNull())
        TreeView->setVisible(false);
    else
        LoadClassTree(QStringLiteral("00000"), k->treeKind, QString());
    resize(1200, 640);
}

// Returns a reference, so LoadData and moveTo can write the level straight into the id that is
// sent. Kinds without a case of their own, 'G' and 'B' among them, carry their level in ClientID.
QString& TfrmQuerySalsOrderList::DimensionID()
{
    switch (Kind.unicode()) {
    case 'P': return WareID;
    case 'E': return StaffID;
    case 'K': return StoreID;
    default: return ClientID;
    }
}

// Lays the columns out as row number, the kind's own columns, the figures from firstFigure on,
// then the extras. FillGrid computes its column ids by the same scheme.
void TfrmQuerySalsOrderList::InitGrid()
{
    TfrmBaseQueryForm::InitGrid();
    const salesreport::RankKind* k = salesreport::RankKindOf(Kind);
    QStringList captions{QStringLiteral("行号")};
    for (const auto& c : k->columns)
        captions << c.caption;
    // Pads up to firstFigure, so the figures start at the same id however many columns the kind
    // has. With 4 own columns and a firstFigure of 7, the list holds 5 captions and gets 2 blanks.
    while (captions.size() < k->firstFigure)
        captions << QString();
    captions << salesreport::RankFigureCaptions();
    for (const auto& c : k->extras)
        captions << c.caption;
    MainGrid->ClearData();
    MainGrid->InitColumns(k->columnCount, {}, captions);
    salesreport::TwoLineHeader(MainGrid);
    salesreport::SetColumnType(MainGrid, 0, dpOrderNo, ctDefault);
    // Figure values are offsets from this column: with a firstFigure of 5, the profit (6) lies in
    // column 11.
    const int f = k->firstFigure;
    salesreport::SetColumnType(MainGrid, f + fQuantity, dpQuantity, ctDefault);
    for (int c : {fSumTo, fTaxSumTo, fCost, fProfit})
        salesreport::SetColumnType(MainGrid, f + c, dpCurrency, ctCurrency);
    salesreport::SetColumnType(MainGrid, f + fTax, dpPrice, ctDefault);
    // The eight figures take offsets 0 to 7, so 8 is the first extra column. For 'B' FillGrid
    // writes an amount there.
    if (Kind == QLatin1Char('B'))
        salesreport::SetColumnType(MainGrid, f + 8, dpCurrency, ctCurrency);
    if (TStringExGridCore* link = MainGrid->LinkGrid())
        link->SetColCount(3);
    lblCaption->setText(FormTitle);
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, QString());
    MainGrid->SetRowCount(28);
}

// Builds the whole filter itself and does not call the base method. Either condition may be
// missing; with neither, filtering is switched off.
void TfrmQuerySalsOrderList::ApplyFilter()
{
    // The quantity filter and the list filter of a bill's linked query; the server gives the level.
    QString f = salesreport::RankQuantityFilter(cbx_gl->currentIndex());
    if (!FilterField.isEmpty() && !FilterValue.trimmed().isEmpty()) {
        if (!f.isEmpty())
            f += QStringLiteral(" AND ");
        // A quote inside the value is doubled so that it cannot end the literal early: A'1 becomes
        // 'A''1'.
        f += FilterField + QStringLiteral("='") + QString(FilterValue.trimmed()).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    }
    ShowDataSet->SetFilter(f);
    ShowDataSet->SetFiltered(!f.isEmpty());
}

// Grid and dataset are emptied first, so a refused call leaves no rows of the previous level
// behind. True means that a dataset is open for FillGrid.
bool TfrmQuerySalsOrderList::LoadData()
{
    MainGrid->ClearData();
    QueryDataSet->Close();
    QueryDataSet->Params.Clear();
    if (!DataModule1)
        return false;
    // For kinds with a tree, the selected node is the level to fetch. The others keep the id
    // chosen in the filter dialog.
    if (!salesreport::RankKindOf(Kind)->treeKind.isNull())
        DimensionID() = CurrentNodeID;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Puts the cursor back on each way out of the method, the early return after a refused call
    // included.
    struct Restore
    {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    QString company;
    GetCompanyID(company);
    int result = -1;
    ++LoadCount;
    // All five ids go along, so the filters from QueryStep stay in force while the kind's own id
    // walks through the levels. The 0 or 1 after the tax choice tells tree from list mode.
    if (!DataModule1->TryCall(disp::QuerySaleRanking, GetOperatorID(), company, GridMode, QString(Kind), WareID, ClientID, StaffID, DeptID,
                              StoreID, DateFrom, DateTo, cbx_hs->currentIndex(), TreeMode ? 0 : 1, cbxTcPrice->currentIndex(), Var(result))
        || !CheckResultCode(result))
        return false;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(QueryDataSet);
}

// Needs two passes, because a share can be worked out only when the totals over all rows are
// known. It fills the grid even if the filter could not be applied, and returns whether it was.
bool TfrmQuerySalsOrderList::FillGrid()
{
    const bool filtered = TryApplyFilter();
    const salesreport::RankKind* k = salesreport::RankKindOf(Kind);
    const int first = k->firstFigure;
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    // The totals start again on each fill and take in the filtered rows only, so the shares relate
    // to what is shown.
    TotalAmount = TotalProfit = 0;
    int r = 0;
    if (QueryDataSet->Active()) {
        TStringExGridCore* link = MainGrid->LinkGrid();
        TFieldReader f(QueryDataSet);
        for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
            ++r;
            if (MainGrid->RowCount() <= r + 1)
                MainGrid->SetRowCount(r + 2);
            const bool card = Kind == QLatin1Char('C');
            // Kind 'C' has no levels: its rows read neither NodeSum nor SelfID and get 0 children
            // and the id "0".
            const int nodes = card ? 0 : int(f.Real("NodeSum"));
            if (link) {
                link->SetCells(lRecNo, r, QString::number(QueryDataSet->RecNo()));
                link->SetCells(lSelf, r, card ? QStringLiteral("0") : f.Text("SelfID"));
                link->SetCells(lNodes, r, QString::number(nodes));
            }
            // Each filled row has text in column 0, and the other methods rely on that: a blank
            // cell there means an unused row. The arrow marks a row that can be opened.
            MainGrid->SetCellByColID(0, r, QString::number(r) + (nodes > 0 ? QStringLiteral(" ↓") : QString()));
            for (int c = 0; c < k->columns.size(); ++c) {
                // The kind's own names, read by name (the reader keys on literals).
                const QString& field = k->columns[c].field;
                QString text = FieldText(QueryDataSet, field);
                // Any code other than 0 and 1, a blank one included, reads as 挂失.
                if (field == QLatin1String("CardState"))
                    text = text == QLatin1String("0") ? QStringLiteral("使用") : text == QLatin1String("1") ? QStringLiteral("停用") : QStringLiteral("挂失");
                MainGrid->SetCellByColID(c + 1, r, text);
            }
            // Profit is not a field from the server but the untaxed sum less the cost: 120.00 sold
            // at a cost of 90.00 gives 30.00.
            const double sum = f.Real("SumTo"), cost = f.Real("COSTSumTo");
            MainGrid->SetCellByColID(first + fQuantity, r, RoundToKindStr(1, f.Real("Quantity")));
            MainGrid->SetCellByColID(first + fSumTo, r, RoundToKindStr(3, sum));
            MainGrid->SetCellByColID(first + fTaxSumTo, r, money(f, "TaxSumTo"));
            MainGrid->SetCellByColID(first + fCost, r, RoundToKindStr(3, cost));
            MainGrid->SetCellByColID(first + fTax, r, money(f, "TaxAtion"));
            MainGrid->SetCellByColID(first + fProfit, r, RoundToKindStr(3, sum - cost));
            // The first column after the eight figures; what goes there and beyond depends on the
            // kind and has to follow the order of its extra captions.
            const int x = first + 8;
            switch (Kind.unicode()) {
            case 'B': MainGrid->SetCellByColID(x, r, money(f, "LevyRateSumTo")); break;
            case 'E':
                MainGrid->SetCellByColID(x, r, f.Text("ProfitBounty"));
                MainGrid->SetCellByColID(x + 1, r, f.Text("SaleBounty"));
                break;
            // The last of the four columns is what is still unpaid: 500 to pay with 200 paid
            // leaves 300.
            case 'T':
                MainGrid->SetCellByColID(x, r, money(f, "DeductSumTo"));
                MainGrid->SetCellByColID(x + 1, r, money(f, "AllPaySumTo"));
                MainGrid->SetCellByColID(x + 2, r, money(f, "PaySumTo"));
                MainGrid->SetCellByColID(x + 3, r, RoundToKindStr(3, f.Real("AllPaySumTo") - f.Real("PaySumTo")));
                break;
            // What is owed is the cost less DisSumTo, and the last column takes off the payments:
            // a cost of 1000 with 100 deducted shows 900, and after 600 paid 300 remain.
            case 'S': {
                const double owed = cost - f.Real("DisSumTo");
                MainGrid->SetCellByColID(x, r, money(f, "DisSumTo"));
                MainGrid->SetCellByColID(x + 1, r, RoundToKindStr(3, owed));
                MainGrid->SetCellByColID(x + 2, r, money(f, "PaySumTo"));
                MainGrid->SetCellByColID(x + 3, r, RoundToKindStr(3, owed - f.Real("PaySumTo")));
                break;
            }
            default: break;
            }
            // Rounded after each row, so that binary fractions do not pile up over a long list.
            TotalAmount = RoundToKind(3, TotalAmount + sum);
            TotalProfit = RoundToKind(3, TotalProfit + sum - cost);
        }
    }
    m_rows = r;
    // r is the last filled row here: 40 rows give 42, with the header and one blank row at the
    // end.
    MainGrid->SetRowCount(std::max(28, r + 2));
    // The shares, from the cells as they show.
    for (int row = 1; row <= r && !MainGrid->GetCellByColID(0, row).trimmed().isEmpty(); ++row) {
        // Parsing the cells makes the shares agree with the rounded amounts on screen. It has to
        // happen before the masking below, which covers the profit column read here.
        const double amount = StrToFloatDef0(MainGrid->GetCellByColID(first + fSumTo, row));
        const double profit = StrToFloatDef0(MainGrid->GetCellByColID(first + fProfit, row));
        MainGrid->SetCellByColID(first + fSalesShare, row, salesreport::SalesShareText(amount, TotalAmount));
        MainGrid->SetCellByColID(first + fProfitShare, row, salesreport::ProfitShareText(profit, TotalProfit));
    }
    // Without right 529 the cost and both profit columns are masked, while the sums and the sales
    // share stay readable.
    if (!CheckRight(529, 1, false))
        for (int c : {fCost, fProfit, fProfitShare})
            MaskGridColumn(*MainGrid, first + c, 1);
    MainGrid->SetRow(1);
    MainGrid->EndUpdate();
    WidenColumnsToText(MainGrid);
    return filtered;
}

// The id of the current row, or a blank string when there is no link grid.
QString TfrmQuerySalsOrderList::rowID() const
{
    TStringExGridCore* link = MainGrid->LinkGrid();
    return link ? link->GetCells(lSelf, MainGrid->Row()).trimmed() : QString();
}

// Makes Node the level shown. The tree selection follows whether or not the load succeeded, and
// stays as it is if the node is not found.
void TfrmQuerySalsOrderList::moveTo(const QString& Node)
{
    CurrentNodeID = Node;
    DimensionID() = Node;
    if (LoadData())
        FillGrid();
    if (QTreeWidgetItem* n = FindTreeNode(Node, QStringLiteral("SelfID")))
        TreeView->setCurrentItem(n);
}

// A row with children becomes the new level; a leaf opens its detail ledger instead. Kind 'C' and
// unused rows do nothing.
void TfrmQuerySalsOrderList::TreeDown()
{
    if (Kind == QLatin1Char('C') || MainGrid->GetCellByColID(0, MainGrid->Row()).trimmed().isEmpty())
        return;
    TStringExGridCore* link = MainGrid->LinkGrid();
    if (!link)
        return;
    const int row = MainGrid->Row();
    // Puts the dataset back on the record behind this row, using the number FillGrid stored.
    QueryDataSet->SetRecNo(link->GetCells(lRecNo, row).toInt());
    const QString id = link->GetCells(lSelf, row).trimmed();
    // Remembers the position for TreeUp. There is one pair per window, written before the leaf
    // test, so opening a detail ledger overwrites it as well.
    setProperty("RankTop", MainGrid->TopRow());
    setProperty("RankRow", row);
    if (link->GetCells(lNodes, row).toInt() == 0) {
        tbDetailClick();
        return;
    }
    moveTo(id);
}

// The parent is worked out from the id of the first row shown, not from a stored path. Kind 'C'
// has no levels, so going up closes the window.
void TfrmQuerySalsOrderList::TreeUp()
{
    if (Kind == QLatin1Char('C')) {
        QueryDataSet->Close();
        close();
        return;
    }
    MainGrid->SetRow(1);
    // An empty level has no row whose id could lead to the parent, so nothing moves.
    if (MainGrid->GetCellByColID(2, 1).trimmed().isEmpty())
        return;
    TStringExGridCore* link = MainGrid->LinkGrid();
    // No value means there is no level above this one.
    const std::optional<QString> up = salesreport::RankLevelUp(link ? link->GetCells(lSelf, 1) : QString());
    if (!up)
        return;
    moveTo(*up);
    // An unset property converts to 0 and fails the lower bound, and a position beyond the
    // refilled grid fails the upper one; the selection then stays on row 1.
    const int row = property("RankRow").toInt(), top = property("RankTop").toInt();
    if (row >= 1 && row < MainGrid->RowCount())
        MainGrid->SetRow(row);
    if (top >= 1 && top < MainGrid->RowCount())
        MainGrid->SetTopRow(top);
}

// The lookup turns its arguments from ids into names, so copies go in and the members remain ids.
// A blank id or "00000" shows the wording for all instead of the looked-up name.
void TfrmQuerySalsOrderList::showNames()
{
    QString account = QStringLiteral("00000"), ware = WareID, client = ClientID, staff = StaffID, dept = DeptID, store = StoreID;
    GetBasicLongNames(account, ware, client, staff, dept, store, QLatin1Char('N'));
    const auto all = [](const QString& id) { return id.trimmed().isEmpty() || id.trimmed() == QLatin1String("00000"); };
    WareInfo_Label->setText(all(WareID) ? QStringLiteral("全部商品") : ware);
    ClientInfo_Label->setText(all(ClientID) ? QStringLiteral("全部单位") : client);
    Etype_Label->setText(all(StaffID) ? QStringLiteral("全部职员") : staff);
    Dtype_Label->setText(all(DeptID) ? QStringLiteral("全部部门") : dept);
    Ktype_Label->setText(all(StoreID) ? QStringLiteral("全部仓库") : store);
}

// Asks for the filter first and the period second. The ids and dates are stored only after both
// are confirmed, so a cancel leaves those of the last query in place.
bool TfrmQuerySalsOrderList::QueryStep()
{
    const salesreport::RankKind* k = salesreport::RankKindOf(Kind);
    {
        // Signals are blocked because each reset could start a fill of its own through the
        // handlers; the caller loads once after a confirmed step.
        const QSignalBlocker a(cbxTcPrice), b(cbx_hs), c(cbx_gl);
        cbxTcPrice->setCurrentIndex(0);
        cbx_hs->setCurrentIndex(0);
        cbx_gl->setCurrentIndex(0);
    }
    // Every query starts from "00000" in all five dimensions, so an earlier filter is not carried
    // over. The sixth value merely fills the parameter and is not read.
    QString ware = QStringLiteral("00000"), client = ware, staff = ware, dept = ware, store = ware, sixth;
    if (!SelectFilterType(Kind, QLatin1Char('B'), ware, client, staff, dept, store, sixth, k->filterPage))
        return false;
    QString from = DateFrom, to = DateTo;
    if (!SelectDateRange(k->datePrompt, from, to, false))
        return false;
    WareID = ware;
    ClientID = client;
    StaffID = staff;
    DeptID = dept;
    StoreID = store;
    DateFrom = from;
    DateTo = to;
    PrintStartDate = from;
    PrintEndDate = to;
    showNames();
    setWindowTitle(lblCaption->text() + QStringLiteral("【日期:") + DateFrom + QStringLiteral("至") + DateTo + QStringLiteral("】"));
    // The kind's own dimension starts at the top of its tree; the settlements keep the supplier.
    if (!k->treeKind.isNull()) {
        DimensionID() = QStringLiteral("00000");
        CurrentNodeID = QStringLiteral("00000");
    }
    tbDetail->setVisible(k->buttons.contains(QStringLiteral("tbDetail")));
    return true;
}

// Opens the ledger for the current row: its id replaces the window's filter in the kind's own
// dimension, and the other filters pass through. With 'P' under a staff filter, the ledger shows
// that ware for that staff member.
void TfrmQuerySalsOrderList::tbDetailClick()
{
    if (MainGrid->GetCellByColID(0, MainGrid->Row()).trimmed().isEmpty())
        return;
    const QString id = rowID();
    QString company;
    GetCompanyID(company);
    // The settlements lead to the supplier's ware list instead; 431 is both the right checked and
    // the module number handed on.
    if (Kind == QLatin1Char('S') || Kind == QLatin1Char('T')) {
        if (CheckRight(431, 1, true))
            ShowQueryProvideClientSell(431, id, WareID);
        return;
    }
    QString ware = WareID, client = ClientID, staff = StaffID, store = StoreID, supplier;
    switch (Kind.unicode()) {
    case 'P': ware = id; break;
    case 'B': client = id; break;
    case 'E': staff = id; break;
    case 'G':
        // The supplier is the level shown, not a client.
        supplier = id;
        client = QStringLiteral("00000");
        break;
    // Kinds without a case, such as 'K' and 'C', open no ledger from here.
    default: return;
    }
    // The thirteen arguments go by position. The client stands sixth and the supplier twelfth,
    // here as in the two methods below.
    RunEntryProc(QStringLiteral("ShowQueryDetailAccountBook"),
                 {ModuleID, QStringLiteral("S"), 0, ACCOUNT_SELL_INCOME_ID, ware, client, staff, store, QStringLiteral("00000"),
                  QStringLiteral("00000"), QStringLiteral("00000"), supplier, company},
                 QStringLiteral("明细账"));
}

// The row's id goes into the supplier's place and the client is set to "00000". The staff and
// store filters stay in force; the ware filter is not passed on.
void TfrmQuerySalsOrderList::tbSellDetailClick()
{
    if (MainGrid->GetCellByColID(0, MainGrid->Row()).trimmed().isEmpty())
        return;
    QString company;
    GetCompanyID(company);
    RunEntryProc(QStringLiteral("ShowQueryDetailAccountBook"),
                 {ModuleID, QStringLiteral("S"), 0, ACCOUNT_SELL_INCOME_ID, QString(), QStringLiteral("00000"), StaffID, StoreID,
                  QStringLiteral("00000"), QStringLiteral("00000"), QStringLiteral("00000"), rowID(), company},
                 QStringLiteral("销售明细"));
}

// Here the row's id stands in the client's place, and the choice made in the dialog decides which
// account is opened.
void TfrmQuerySalsOrderList::tbPayDetailClick()
{
    if (MainGrid->GetCellByColID(0, MainGrid->Row()).trimmed().isEmpty())
        return;
    const QString name = MainGrid->GetCellByColID(2, MainGrid->Row()).trimmed();
    const int choice = SelectListOption(1, name);
    // The empty first entry lets a choice of 1 to 4 serve as the index directly: 2 picks
    // ACCOUNT_PAYOUT_ARREAR_ID. Pointers are kept so that the ids are read at the moment of use,
    // not copied on the first call.
    static const QString* const accounts[] = {nullptr, &ACCOUNT_SHOULD_RECEIVE_ID, &ACCOUNT_PAYOUT_ARREAR_ID, &ACCOUNT_PREPARE_RECEIVE_ID,
                                              &ACCOUNT_PREPARE_PAYOUT_ID};
    // Must come before the table is read, since entry 0 is null and nothing lies beyond 4.
    if (choice < 1 || choice > 4)
        return;
    QString company;
    GetCompanyID(company);
    RunEntryProc(QStringLiteral("ShowQueryDetailAccountBook"),
                 {ModuleID, QStringLiteral("B"), 0, *accounts[choice], QString(), rowID(), QString(), QString(), QString(), QString(), QString(),
                  QString(), company},
                 QStringLiteral("付款明细"));
}

// Unknown kinds stop here, because the constructor and the other methods use the description
// without a test.
void ShowQuerySalsOrderList(int Module, QChar Kind, const QString& FilterValue)
{
    if (!salesreport::RankKindOf(Kind))
        return;
    auto* f = new TfrmQuerySalsOrderList(Kind);
    f->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TfrmQuerySalsOrderList> alive(f);
    f->ModuleID = Module;
    // ApplyFilter narrows the list to this id; a blank FilterValue adds no condition.
    f->FilterField = QStringLiteral("SelfID");
    f->FilterValue = FilterValue.trimmed();
    f->InitGrid();
    // Has to be set before LoadData, which sends it as tree or list mode.
    f->TreeMode = true;
    f->UpdateListButton();
    // The cards and the settlements have no tree to show.
    if (salesreport::RankKindOf(Kind)->treeKind.isNull())
        f->TreeView->setVisible(false);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The form can be gone after the event loop has run, so it is tested first. The order matters
    // too: LoadData needs the ids and dates that QueryStep stores.
    if (!alive || !f->QueryStep() || !f->LoadData()) {
        if (alive)
            f->close();
        return;
    }
    f->FillGrid();
    // Set after the first fill, so the combo handlers act only once there is a query to repeat.
    f->Opened = true;
    f->TreeReady = true;
    ShowMdiChild(f);
    f->MainGrid->setFocus();
}

// ---------------------------------------------------------------- a supplier's wares

namespace {
// Column ids of the supplier's ware list. pCode to pUnit2 are filled in one loop over a list of
// field names, and pPrice to pTaxSumTo are masked as a range, so neither run may be split or
// reordered.
enum PCol { pNo, pCode, pName, pStandard, pType, pArea, pUnit1, pUnit2, pRate, pDeduct, pQuantity, pRefer, pPrice, pSumTo, pTax, pTaxPrice,
            pTaxSumTo, pProfit, pCount };
}

TfrmQueryProvideClientSell::TfrmQueryProvideClientSell(const QString& ASupplier) : SupplierID(ASupplier)
{
    setObjectName(QStringLiteral("frmQueryProvideClientSell"));
    salesreport::PlainQueryForm(this, QStringLiteral("供应商商品销售统计表"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    cbxFilter = salesreport::NamedCombo(this, "cbxFilter", {QStringLiteral("全部显示"), QStringLiteral("数量为0"), QStringLiteral("数量不为0")});
    // Wares without sales are hidden at first. The index is set before the signal is connected, so
    // no fill starts here.
    cbxFilter->setCurrentIndex(2);
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()))
        tl->addWidget(cbxFilter);
    connect(cbxFilter, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            FillGrid();
    });
    resize(1100, 600);
}

// The eight captions with a "|" share the heading before it, and TwoLineHeader prepares the header
// for them.
void TfrmQueryProvideClientSell::InitGrid()
{
    MainGrid->ClearData();
    MainGrid->InitColumns(pCount, {},
                          {QStringLiteral("行号"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("商品规格"),
                           QStringLiteral("商品型号"), QStringLiteral("商品产地"), QStringLiteral("商品单位"), QStringLiteral("辅助单位"),
                           QStringLiteral("单位关系"), QStringLiteral("倒扣率(%)"), QStringLiteral("销售数据|销售数量"),
                           QStringLiteral("销售数据|参考销售数量"), QStringLiteral("销售数据|销售均价"), QStringLiteral("销售数据|销售金额"),
                           QStringLiteral("销售数据|税额"), QStringLiteral("销售数据|含税单价"), QStringLiteral("销售数据|价税合计"),
                           QStringLiteral("销售数据|销售利润")});
    salesreport::TwoLineHeader(MainGrid);
    salesreport::SetColumnType(MainGrid, pQuantity, dpQuantity, ctDefault);
    salesreport::SetColumnType(MainGrid, pRefer, dpQuantity, ctDefault);
    for (int c : {int(pPrice), int(pTaxPrice)})
        salesreport::SetColumnType(MainGrid, c, dpPrice, ctDefault);
    for (int c : {int(pSumTo), int(pTax), int(pTaxSumTo), int(pProfit)})
        salesreport::SetColumnType(MainGrid, c, dpCurrency, ctCurrency);
    // Without switch 24 the reference quantity is hidden but keeps its id, so FillGrid can write
    // to it without a case of its own.
    if (!GetSysConfig(24)) {
        const int pos = MainGrid->IndexOfColID(pRefer);
        MainGrid->GridCols()->Items(pos)->IsSystemID = true;
        MainGrid->HideColumn(pos);
    }
    if (TStringExGridCore* link = MainGrid->LinkGrid())
        link->SetColCount(3);
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, QString());
    MainGrid->SetRowCount(28);
}

// Fetches all wares of the supplier for the period. The quantity choice is not sent, so changing
// it needs only FillGrid.
bool TfrmQueryProvideClientSell::LoadData()
{
    MainGrid->ClearData();
    QueryDataSet->Close();
    QueryDataSet->Params.Clear();
    if (!DataModule1)
        return false;
    QString company;
    GetCompanyID(company);
    int result = -1;
    if (!DataModule1->TryCall(disp::QuerySupplierWareSales, GetOperatorID(), company, GridMode, SupplierID, DateFrom, DateTo, Var(result))
        || !CheckResultCode(result))
        return false;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(QueryDataSet);
}

// Picks the rows while walking the dataset instead of setting a dataset filter. Skipped records do
// not raise r, so the row numbers run without gaps.
bool TfrmQueryProvideClientSell::FillGrid()
{
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    int r = 0;
    const int filter = cbxFilter->currentIndex();
    if (QueryDataSet->Active()) {
        TStringExGridCore* link = MainGrid->LinkGrid();
        TFieldReader f(QueryDataSet);
        for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
            const double q = f.Real("Quantity");
            // Choice 1 keeps only the zero quantities, choice 2 only the others, and choice 0
            // keeps everything.
            if ((filter == 1 && q != 0) || (filter == 2 && q == 0))
                continue;
            ++r;
            if (MainGrid->RowCount() <= r + 1)
                MainGrid->SetRowCount(r + 2);
            const int nodes = int(f.Real("NodeSum"));
            if (link) {
                link->SetCells(0, r, QString::number(QueryDataSet->RecNo()));
                link->SetCells(1, r, f.Text("SelfID"));
                link->SetCells(2, r, QString::number(nodes));
            }
            MainGrid->SetCellByColID(pNo, r, QString::number(r) + (nodes >= 1 ? QStringLiteral(" ↓") : QString()));
            const char* fields[] = {"CodeName", "LongName", "STANDARD", "WareTYPE", "ProducingArea", "UNIT1", "UNIT2"};
            for (int c = 0; c < 7; ++c)
                MainGrid->SetCellByColID(pCode + c, r, f.Text(fields[c]));
            const QString u1 = f.Text("UNIT1"), u2 = f.Text("UNIT2");
            // Only rows without children that have both units get a relation: with UNIT1 个, UNIT2
            // 箱 and a rate of 12 the cell reads 1箱=12个.
            if (nodes == 0 && !u1.isEmpty() && !u2.isEmpty())
                MainGrid->SetCellByColID(pRate, r, QStringLiteral("1") + u2 + QLatin1Char('=') + f.Text("UNITRATE1") + u1);
            const double sum = f.Real("SumTo"), taxSum = f.Real("TaxSumTo"), rate = f.Real("DeductRate");
            MainGrid->SetCellByColID(pDeduct, r, RoundToKindStr(1, rate));
            MainGrid->SetCellByColID(pQuantity, r, RoundToKindStr(1, q));
            MainGrid->SetCellByColID(pRefer, r, RoundToKindStr(1, f.Real("ReferQuantity")));
            // The average price is the sum over the quantity, so 250 for 20 pieces gives 12.5. A
            // quantity of zero cannot divide, and the sum itself is shown.
            MainGrid->SetCellByColID(pPrice, r, RoundToKindStr(2, q != 0 ? sum / q : sum));
            MainGrid->SetCellByColID(pSumTo, r, RoundToKindStr(3, sum));
            MainGrid->SetCellByColID(pTax, r, RoundToKindStr(3, f.Real("TaxAtion")));
            MainGrid->SetCellByColID(pTaxPrice, r, RoundToKindStr(2, q != 0 ? taxSum / q : taxSum));
            MainGrid->SetCellByColID(pTaxSumTo, r, RoundToKindStr(3, taxSum));
            // Profit here is the deduction rate applied to the untaxed sum: 1000 at 15 percent
            // gives 150.
            MainGrid->SetCellByColID(pProfit, r, RoundToKindStr(3, sum * rate / 100));
        }
    }
    MainGrid->SetRowCount(std::max(28, r + 2));
    if (!CheckRight(529, 1, false))
        for (int c = pPrice; c <= pTaxSumTo; ++c)
            MaskGridColumn(*MainGrid, c, 1);
    MainGrid->SetRow(1);
    MainGrid->EndUpdate();
    WidenColumnsToText(MainGrid);
    return true;
}

// Opens the ledger of the ware in this row, whose id FillGrid put into link column 1. Unused rows
// have no row number and stop at the test.
void TfrmQueryProvideClientSell::TreeDown()
{
    if (MainGrid->GetCellByColID(0, MainGrid->Row()).trimmed().isEmpty() || !MainGrid->LinkGrid())
        return;
    QString company;
    GetCompanyID(company);
    RunEntryProc(QStringLiteral("ShowQueryDetailAccountBook"),
                 {ModuleID, QStringLiteral("S"), 0, ACCOUNT_SELL_INCOME_ID, MainGrid->LinkGrid()->GetCells(1, MainGrid->Row()).trimmed(),
                  QStringLiteral("00000"), QStringLiteral("00000"), QString(), QString(), QString(), QString(), QString(), company},
                 QStringLiteral("明细账"));
}

// The period is asked for before the form exists, so a cancel leaves nothing to close. The dates
// must be in the form before LoadData sends them.
void ShowQueryProvideClientSell(int Module, const QString& SupplierID, const QString& FilterValue)
{
    QString from, to;
    if (!SelectDateRange(QStringLiteral("请输入统计时间段"), from, to, false))
        return;
    auto* f = new TfrmQueryProvideClientSell(SupplierID);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->ModuleID = Module;
    f->FilterField = QStringLiteral("SelfID");
    f->FilterValue = FilterValue;
    f->DateFrom = from;
    f->DateTo = to;
    f->PrintStartDate = from;
    f->PrintEndDate = to;
    f->setWindowTitle(f->FormTitle + QStringLiteral("【日期:") + from + QStringLiteral("至") + to + QStringLiteral("】"));
    f->InitGrid();
    // The window has not been shown yet; close() also deletes it because of WA_DeleteOnClose.
    if (!f->LoadData()) {
        f->close();
        return;
    }
    f->FillGrid();
    f->Opened = true;
    ShowMdiChild(f);
}
