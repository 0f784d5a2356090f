/*
 * Compares the prices suppliers quoted for each ware and turns the chosen quotes into plan or
 * order bills. A server call reports how many suppliers there are, and the dataset then brings one
 * record per ware. The records go first into the linked grid, which holds the raw values, ids and
 * the choice made for each row, and the visible grid is filled from it. SupplierCount fixes the
 * column layout of both grids, so loading must come before InitGrid, and InitGrid before
 * TryApplyFilter. Row r means the same ware in both grids.
 */
#include "uQueryConsultBillStat.h"
#include "ClientDataSet.h"
#include "DateFormat.h"
#include "Dispatch.h"
#include "uAsk.h"
#include "uBillSave.h"
#include "uDataModule.h"
#include "uGridCol.h"
#include "uEntryProcs.h"
#include "uFilterSelectConsultBill.h"
#include "uMathPublic.h"
#include "uQueryConsultBillStatRules.h"
#include "uResultCode.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include "uSysPublic_BillTypes.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QTreeWidget>

using namespace consultrules;

namespace {

const QString kTitle = QStringLiteral("询价单比价");

// A column the dataset lacks and a null both read as empty text, which TryApplyFilter later takes
// as "not quoted" when it is a supplier's id.
QString fieldText(TClientDataSet* ds, const QString& name)
{
    TField* f = ds->FindField(name);
    return (!f || f->IsNull()) ? QString() : f->AsString().trimmed();
}

// Eight decimals, finer than the rounded prices on screen, because these texts are parsed back
// into numbers when bills are generated.
QString numberText(double v) { return RoundToDecimalsStr(8, v); }

// Each supplier owns four linked columns: name, price, id, quantity. Supplier 1 starts at 18 and
// supplier 2 at 22. The last block ends at 4n + 17, so column 4n + 18 is free for the index of the
// chosen supplier.
int supplierNameLink(int k) { return 4 * k + 14; }

} // namespace

TfrmQueryConsultBillStat::TfrmQueryConsultBillStat()
{
    setObjectName(QStringLiteral("frmQueryConsultBillStat"));
    FormTitle = kTitle;
    QueryOptions = 0;
    TreeView->setVisible(false);
    ShowDataSet = QueryDataSet;
    tbQuery->setText(QStringLiteral("统计条件"));
    tbJob->setText(QStringLiteral("生成计划单"));
    tbCheck->setText(QStringLiteral("生成订货单"));
    for (TTBItem* t : {tbQuery, tbRefresh, tbJob, tbCheck, tbExit})
        t->setVisible(true);
    sb_xb_Setup->setVisible(false);
    auto label = [this](const QString& text, const char* name) {
        auto* l = new QLabel(text, pnlTitle);
        if (name)
            l->setObjectName(QLatin1String(name));
        return l;
    };
    BName_Label = label(QStringLiteral("全部供应商"), "BName_Label");
    Pname_Label = label(QStringLiteral("全部商品"), "Pname_Label");
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        // Inserts before the layout's last item; the index moves on with each widget, so the four
        // labels keep the order of the list.
        int at = tl->count() - 1;
        for (QWidget* w : QList<QWidget*>{label(QStringLiteral("供应商："), nullptr), BName_Label, label(QStringLiteral("商  品："), nullptr),
                                          Pname_Label})
            tl->insertWidget(at++, w);
    }
    MainGrid->OnDblClick = [this] { MainGridDblClick(); };
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers Shift) {
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Space) {
            Key = 0;
            MainGridDblClick();
            return;
        }
        MainGridKeyDown(Key, Shift);
    };
    MainGrid->OnDrawCell = [this](int c, int r, const QRect& rect, TGridDrawState state) { drawCell(c, r, rect, state); };
    connect(tbQuery, &QAction::triggered, this, [this] { tbQueryClick(); });
    connect(tbJob, &QAction::triggered, this, [this] { tbJobClick(tbJob); });
    connect(tbCheck, &QAction::triggered, this, [this] { tbJobClick(tbCheck); });
    resize(1000, 560);
}

// Without a linked grid this gives empty text, so an index read through it becomes 0.
QString TfrmQueryConsultBillStat::link(int Col, int Row) const
{
    return MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCells(Col, Row).trimmed() : QString();
}

void TfrmQueryConsultBillStat::setLink(int Col, int Row, const QString& Text)
{
    if (TStringExGridCore* l = MainGrid->LinkGrid())
        l->SetCells(Col, Row, Text);
}

bool TfrmQueryConsultBillStat::OpenQuery()
{
    // Lays out the bare fixed columns first, so an orderly empty grid stands behind the condition
    // dialog. Cancelling returns false, on which ShowConsultBillStat closes the window.
    SupplierCount = 0;
    InitGrid();
    if (!SelectConsultFilter(FirstDate, LastDate, ClientID, WareID, Number))
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool loaded = LoadData();
    if (loaded) {
        // The second layout is needed because LoadData has just set SupplierCount, and the
        // supplier columns depend on it.
        InitGrid();
        TryApplyFilter();
        QApplication::processEvents();
    }
    QApplication::restoreOverrideCursor();
    Opened = loaded;
    return loaded;
}

// Builds both grids for the current SupplierCount. The visible one has 11 fixed columns, 0 to 10,
// then a name and a price per supplier: supplier k stands at 2k + 9 and 2k + 10, so supplier 1 has
// 11 and 12. With three suppliers that makes 17 columns.
void TfrmQueryConsultBillStat::InitGrid()
{
    TfrmBaseQueryForm::InitGrid();
    const int n = SupplierCount;
    QStringList caps{QStringLiteral("行号"), QStringLiteral("选择"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("规格"),
                     QStringLiteral("型号"), QStringLiteral("产地"), QStringLiteral("基本单位"), QStringLiteral("数量"), QStringLiteral("最近供应商"),
                     QStringLiteral("最近进价")};
    for (int k = 1; k <= n; ++k)
        caps << QStringLiteral("供应商%1").arg(k) << QStringLiteral("价格%1").arg(k);
    MainGrid->ClearData();
    MainGrid->InitColumns(int(caps.size()), {}, caps);
    MainGrid->SetOptions((MainGrid->Options() | goVertLine | goHorzLine | goRangeSelect | goColSizing)
                         & ~TGridOptions(goEditing | goRowSelect));
    // Choices, marks and ids are looked up in the linked grid by the visible row's number, so
    // reordering one grid alone would attach them to the wrong wares.
    MainGrid->SortOptions.CanSort = false;
    // Quantities and prices stand to the right, as figures do.
    for (int c = cQuantity; c < int(caps.size()); ++c)
        if (c == cQuantity || c == cRecentPrice || (c > cRecentPrice && c % 2 == 0))
            if (TGridCol* g = MainGrid->GridCols()->Items(MainGrid->IndexOfColID(c)))
                g->SetDataTypePro(c == cQuantity ? dpQuantity : dpPrice);
    MainGrid->SetCanHeaderMenu(false);
    if (TStringExGridCore* l = MainGrid->LinkGrid()) {
        l->ClearData();
        // Columns 0 to 4n + 21, which covers the supplier blocks and the choice index at 4n + 18.
        // For two suppliers that is 30 columns, with the index at 26.
        l->SetColCount(4 * n + 22);
    }
    MainGrid->SetRowCount(28);
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, QString());
    lblCaption->setText(windowTitle().isEmpty() ? kTitle : windowTitle());
}

// Fetches the comparison for the current condition and returns true only when there is something
// to show. After the server call, each failing path sets SupplierCount to 0, so the next layout
// has no supplier columns. The grids are not touched here; the callers lay out and fill them.
bool TfrmQueryConsultBillStat::LoadData()
{
    // 1.
    if (!FirstDate.isEmpty() && !LastDate.isEmpty())
        setWindowTitle(kTitle + QStringLiteral("【日期:") + FirstDate + QStringLiteral("至") + LastDate + QStringLiteral("】"));
    else
        setWindowTitle(kTitle);
    lblCaption->setText(windowTitle());
    // 2.
    if (!TfrmBaseQueryForm::LoadData() || !DataModule1)
        return false;
    // 3.
    QString company;
    GetCompanyID(company);
    QueryDataSet->Close();
    // The call writes its answer here: a positive number is the count of suppliers, 0 means
    // nothing matched, and a negative number is a result code.
    QVariant n = 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool called = DataModule1->TryCall(disp::QueryConsultCompare, GetOperatorID(), company, WareID, ClientID, FirstDate, LastDate,
                                             Number, Var(n));
    bool fetched = false;
    // The dataset is opened only after the call has reported suppliers, and over the same
    // connection.
    if (called && n.toInt() > 0) {
        QueryDataSet->RemoteServer = DataModule1->ComConnect;
        fetched = DataModule1->TryOpen(QueryDataSet);
    }
    QApplication::restoreOverrideCursor();
    if (!called || n.toInt() < 0 || (n.toInt() > 0 && !fetched)) {
        // A refusal is no empty answer: the user is told it failed and why.
        const QString why = called ? ResultCodeMessage(n.toInt()) : QString();
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("读取询价单比价失败！") + why, QStringLiteral("myok"));
        SupplierCount = 0;
        return false;
    }
    // 5.
    if (n.toInt() == 0) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("数据库未能查询到符合条件的记录！"), QStringLiteral("myok"));
        SupplierCount = 0;
        return false;
    }
    // 4.
    SupplierCount = n.toInt();
    QString name;
    if (!ClientID.isEmpty())
        GetLongName(QStringLiteral("AAAAABY"), ClientID, name);
    BName_Label->setText(ClientID.isEmpty() || name.isEmpty() ? QStringLiteral("全部供应商") : name);
    // Emptied so that the supplier's name cannot turn up on the ware label if the second lookup
    // sets nothing.
    name.clear();
    if (!WareID.isEmpty())
        GetLongName(QStringLiteral("AAAAAFT"), WareID, name);
    Pname_Label->setText(WareID.isEmpty() || name.isEmpty() ? QStringLiteral("全部商品") : name);
    PrintStartDate = FirstDate;
    PrintEndDate = LastDate;
    return true;
}

// Fills the linked grid from the dataset, then the visible grid from the linked one. Any filter is
// lifted first, so that the record count used for sizing covers the whole answer.
bool TfrmQueryConsultBillStat::TryApplyFilter()
{
    const int n = SupplierCount;
    QueryDataSet->SetFiltered(false);
    MainGrid->BeginUpdate();
    int rows = 0;
    if (QueryDataSet->Active()) {
        rows = QueryDataSet->RecordCount();
        // One row more than the records, for the header, and at least 28 so a short answer still
        // fills the window: 5 records give 28 rows, 30 give 31. The filler rows keep an empty
        // number cell, which the drawing and the bill generation use to pass over them.
        MainGrid->SetRowCount(std::max(28, rows + 1));
        if (TStringExGridCore* l = MainGrid->LinkGrid(); l && l->RowCount() < rows + 1)
            l->SetRowCount(rows + 1);
        static const char* const fixed[] = {"Checked",   "CodeName",    "WareName",   "Standard", "WareType",
                                            "ProducingArea", "UnitName0", "AccordCount", "IntoClient", "IntoPrice"};
        int r = 0;
        for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
            ++r;
            auto f = [this](const QString& name) { return fieldText(QueryDataSet, name); };
            for (int i = 0; i < 10; ++i)
                setLink(lChecked + i, r, f(QString::fromLatin1(fixed[i])));
            const QString self = f(QStringLiteral("SelfID"));
            setLink(lSelfID, r, self);
            setLink(lWareID, r, self);
            setLink(lRecentID, r, f(QStringLiteral("IntoClientID")));
            setLink(lMark, r, QString());
            for (int k = 1; k <= n; ++k) {
                const QString p = QStringLiteral("C%1").arg(k);
                setLink(supplierNameLink(k), r, f(p + QStringLiteral("ClientName")));
                setLink(supplierNameLink(k) + 1, r, f(p + QStringLiteral("Price")));
                setLink(supplierNameLink(k) + 2, r, f(p + QStringLiteral("ClientID")));
                setLink(supplierNameLink(k) + 3, r, f(p + QStringLiteral("Quantity")));
            }
            setLink(4 * n + 18, r, QStringLiteral("0"));
            // Must follow the writes above, because the automatic choice reads the recent price
            // and the quotes back from the linked row.
            ApplySupplierChoice(0, r, true);
        }
        // 3. The visible grid from the linked one.
        for (r = 1; r <= rows; ++r) {
            MainGrid->SetCellByColID(cNo, r, QString::number(r));
            for (int c = 1; c <= 10; ++c)
                MainGrid->SetCellByColID(c, r, link(lChecked + c - 1, r));
            // Replaces the raw text the loop has just copied into this column with the price
            // rounded for display.
            MainGrid->SetCellByColID(cRecentPrice, r, RoundToKindStr(vkPrice, StrToFloatDef0(link(lRecentPrice, r))));
            for (int k = 1; k <= n; ++k) {
                // A supplier who quoted nothing for the ware leaves its cells empty.
                const bool quoted = !link(supplierNameLink(k) + 2, r).isEmpty();
                MainGrid->SetCellByColID(2 * k + 9, r, quoted ? link(supplierNameLink(k), r) : QString());
                MainGrid->SetCellByColID(2 * k + 10, r, quoted ? RoundToKindStr(vkPrice, StrToFloatDef0(link(supplierNameLink(k) + 1, r))) : QString());
            }
        }
    }
    MainGrid->EndUpdate();
    WidenColumnsToText(MainGrid);
    MainGrid->SetTopRow(1);
    MainGrid->SetRow(1);
    return true;
}

// 0 stands for the most recent supplier, 1 to SupplierCount for a quoting supplier. An empty cell
// also reads as 0.
int TfrmQueryConsultBillStat::ChosenIndex(int Row) const { return link(4 * SupplierCount + 18, Row).toInt(); }

void TfrmQueryConsultBillStat::FindCheapestSupplier(int Row) { ApplySupplierChoice(0, Row, true); }

// Settles which supplier a row buys from and stores that supplier's id, price and quantity in the
// linked grid, where tbJobClick picks them up. With Automatic set, the Index passed in is ignored
// and worked out from the prices. The visible grid gets only the new quantity; the red marking
// follows from the stored index when the cells are next drawn.
void TfrmQueryConsultBillStat::ApplySupplierChoice(int Index, int Row, bool Automatic)
{
    QList<TQuote> quotes;
    QList<double> prices;
    for (int k = 1; k <= SupplierCount; ++k) {
        TQuote q;
        q.Name = link(supplierNameLink(k), Row);
        q.Price = StrToFloatDef0(link(supplierNameLink(k) + 1, Row));
        q.ID = link(supplierNameLink(k) + 2, Row);
        q.Quantity = StrToFloatDef0(link(supplierNameLink(k) + 3, Row));
        quotes << q;
        prices << q.Price;
    }
    const double recent = StrToFloatDef0(link(lRecentPrice, Row));
    if (Automatic)
        Index = consultrules::FindCheapestSupplier(recent, prices);
    const TChoice c = SupplierChoice(Index, link(lRecentID, Row), recent, quotes);
    const QString qty = numberText(c.Quantity);
    setLink(lQuantity, Row, qty);
    MainGrid->SetCellByColID(cQuantity, Row, qty);
    setLink(lChosenID, Row, c.SupplierID);
    setLink(lChosenPrice, Row, numberText(c.Price));
    setLink(lChosenQty, Row, qty);
    // Stores the index SupplierChoice returned rather than the one requested, so the marking
    // agrees with the id and price stored above.
    setLink(4 * SupplierCount + 18, Row, QString::number(c.Index));
}

// Gives the column ids of the name and price to mark. Index 0 is the recent supplier's pair; index
// 2 gives 13 and 14.
QPair<int, int> TfrmQueryConsultBillStat::RedColumns(int Row) const
{
    const int i = ChosenIndex(Row);
    return i == 0 ? qMakePair(int(cRecent), int(cRecentPrice)) : qMakePair(2 * i + 9, 2 * i + 10);
}

void TfrmQueryConsultBillStat::drawCell(int Col, int Row, const QRect& Rect, TGridDrawState State)
{
    QPainter* p = MainGrid->Canvas();
    // Col is a position in the grid, while the red pair is given as column ids, so the position is
    // translated before comparing.
    const int col = Col >= 0 && Col < MainGrid->GridCols()->Count() ? MainGrid->GridCols()->Items(Col)->ColIndex : Col;
    if (!p || Row < 1 || col < cRecent || MainGrid->GetCellByColID(cNo, Row).isEmpty())
        return;
    const QPair<int, int> red = RedColumns(Row);
    if (col != red.first && col != red.second)
        return;
    // The chosen supplier's name and price again in red, on the background the grid gave the cell:
    // names at the cell's left edge, prices ending at its right edge, both 2 pixels down.
    const TGridOptions o = MainGrid->Options();
    const bool highlighted = ((State & gdSelected) && (!(State & gdFocused) || (o & (goDrawFocusSelected | goRowSelect)))
                              && (o & goDrawFocusSelected))
                             || MainGrid->GetRowSelected(Row);
    const QColor bg = highlighted ? QColor(0x00, 0x78, 0xD7)
                                  : MainGrid->DrawZebra() && Row % 2 == 0 ? MainGrid->ZebraColor() : MainGrid->Color();
    p->save();
    // Covers the text already in the cell before writing it again; the one-pixel inset spares the
    // cell's border.
    p->fillRect(Rect.adjusted(1, 1, -1, -1), bg);
    p->setPen(highlighted ? QColor(0xFF, 0x60, 0x60) : QColor(Qt::red));
    const bool price = col == red.second;
    p->drawText(Rect.adjusted(2, 2, -2, 0), Qt::AlignTop | (price ? Qt::AlignRight : Qt::AlignLeft), MainGrid->GetCellByColID(col, Row));
    p->restore();
}

void TfrmQueryConsultBillStat::MainGridDblClick()
{
    TfrmBaseQueryForm::MainGridDblClick();
    const int row = MainGrid->Row();
    if (row < 1 || row >= MainGrid->RowCount())
        return;
    const int col = MainGrid->GetCurColID();
    if (col >= 9) {
        // Both columns of a pair give the same index: 9 and 10 give 0, the recent supplier, 11 and
        // 12 give 1, and 13 and 14 give 2. ClickedSupplier sees the pair's texts and can refuse
        // with a negative result, which leaves the choice as it was.
        const int i = (col - 9) / 2;
        if (ClickedSupplier(col, MainGrid->GetCellByColID(2 * i + 9, row), MainGrid->GetCellByColID(2 * i + 10, row)) >= 0)
            ApplySupplierChoice(i, row, false);
    } else if (col == cChecked && !MainGrid->GetCellByColID(cNo, row).isEmpty()) {
        // Anything other than "1" counts as unticked. Both grids must be written: this toggle
        // reads the linked cell, but tbJobClick reads the visible one.
        const QString t = link(lChecked, row) == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1");
        setLink(lChecked, row, t);
        MainGrid->SetCellByColID(cChecked, row, t);
    }
    // The red marking is worked out while drawing, so a changed choice shows only after a repaint.
    MainGrid->viewport()->update();
}

bool TfrmQueryConsultBillStat::reload()
{
    // LoadData sets the wait cursor as well. Override cursors stack, so each set needs its own
    // restore.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool loaded = LoadData();
    if (loaded) {
        InitGrid();
        TryApplyFilter();
    } else {
        // Takes away the rows of the previous condition, which would otherwise stand under the new
        // title.
        MainGrid->ClearData();
    }
    QApplication::restoreOverrideCursor();
    return loaded;
}

void TfrmQueryConsultBillStat::tbQueryClick()
{
    // Works on copies, so cancelling leaves the loaded condition intact for the next refresh. The
    // dates are offered again; supplier, ware and number start empty.
    QString first = FirstDate, last = LastDate, client, ware, number;
    if (!SelectConsultFilter(first, last, client, ware, number))
        return;
    FirstDate = first;
    LastDate = last;
    ClientID = client;
    WareID = ware;
    Number = number;
    reload();
}

// The refresh (tbRefresh) loads with the current condition, then lays out and fills.
bool TfrmQueryConsultBillStat::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        reload();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

// Generates one bill per group of rows: type 106 from the plan button, 111 otherwise. Each bill is
// stored in its own save group, so a failure stops the run but keeps the bills stored before it.
void TfrmQueryConsultBillStat::tbJobClick(QObject* Sender)
{
    // 1.
    const bool plan = Sender == tbJob || IsMirrorOfToolItem(Sender, tbJob);
    TGenBill b;
    b.BillType = plan ? 106 : 111;
    const QString title = GenerationTitle(b.BillType);
    b.OperatorID = GetOperatorID();
    b.CompanyID = ::GetCompanyID();
    b.BillDate = GetLoginDate().date().toString(QStringLiteral("yyyy-MM-dd"));
    b.PersonID = GenerationPerson(b.OperatorID);
    GetShopID(b.ShopID);
    b.StockGoodsAccount = ACCOUNT_STOCK_GOODS_ID;
    b.Period = services::ServerConfig(QStringLiteral("period"), 0).toInt();
    // 3. The bills in grid order.
    QList<TGenRow> rows;
    // Header row 0 is left out, so index i in this list is grid row i + 1; the loops below add the
    // 1 back.
    const int last = MainGrid->RowCount() - 1;
    for (int r = 1; r <= last; ++r)
        rows << TGenRow{!MainGrid->GetCellByColID(cNo, r).isEmpty(), MainGrid->GetCellByColID(cChecked, r) == QLatin1String("1"),
                        link(lChosenID, r)};
    const QList<QList<int>> bills = GroupBills(rows);
    // The same rows generated again would store the same bills a second time.
    bool again = false;
    for (const QList<int>& bill : bills)
        for (int i : bill)
            again = again || link(lMark, i + 1) == QLatin1String("1");
    if (again && !AskYes(QStringLiteral("提示"), QStringLiteral("已经生成过，是否再次生成？"), QString(), QStringLiteral("question")))
        return;
    // 2.
    for (int r = 1; r <= last; ++r)
        setLink(lMark, r, QString());
    const bool item13 = GetSysConfig(13);
    const bool takesNumber = TakesCounterNumber(item13, services::ServerConfig(QStringLiteral("BillNumberNewBill"), 0).toInt(),
                                                services::ServerConfig(QStringLiteral("BillNumberEffect"), 0).toInt());
    const int effect = services::ServerConfig(QStringLiteral("BillNumberEffect"), 0).toInt();
    QString prefix, pattern;
    GetBillNumberPrefix(prefix);
    GetBillSNFormat(b.BillType, pattern);
    int stored = 0;
    for (const QList<int>& bill : bills) {
        // The group's first row supplies the supplier for the whole bill, so the rows of a group
        // must share one.
        b.SupplierID = link(lChosenID, bill.first() + 1);
        // The lambda notes here where and why it stopped, and the message is built from these once
        // the group has ended.
        enum { None, Master, Row, Group } failed = None;
        int failedRow = 0, code = 0;
        bool ran = false;
        // The bill and its number are one save group: a refusal leaves nothing of it. No message
        // is shown until the group has ended.
        const bool kept = RunInSaveGroup([&] {
            // Tells a group that was begun from one that never started; only in the first case
            // does the message say this bill was not saved.
            ran = true;
            bool took = false;
            // The same structure serves each bill in turn, so the number of the previous one must
            // not carry over.
            b.Number.clear();
            if (takesNumber) {
                QVariant counter;
                // A failed call does not stop the bill: its number stays empty, and took stays
                // false for the later decision about advancing the counter.
                if (DataModule1->TryCall(disp::GetNewBillNumber, b.OperatorID, b.CompanyID, prefix, 2, b.BillType, QString(), QString(),
                                         Var(counter))) {
                    FormatBillNo(counter.toString().trimmed().toInt(), pattern, b.Number, GetLoginDate());
                    took = true;
                }
            }
            const int id = CallBillSaveMethod(disp::SaveBillMaster, MasterArgs(b));
            // A positive result is the new bill's id, which the detail rows need; 0 counts as a
            // failure too.
            if (id <= 0) {
                failed = Master;
                code = id;
                return false;
            }
            for (int i : bill) {
                const int r = i + 1;
                int detail = 0;
                const int result = SaveBillDetailRow(
                    RowArgs(b, id, link(lWareID, r), StrToFloatDef0(link(lChosenPrice, r)), StrToFloatDef0(link(lChosenQty, r))), detail);
                if (result < 0) {
                    failed = Row;
                    failedRow = r;
                    code = result;
                    return false;
                }
            }
            // Done inside the group, so if the counter cannot be advanced the bill is given up
            // with it.
            if (AdvancesCounter(item13, effect, took)) {
                QVariant next;
                if (!DataModule1->TryCall(disp::GetNewBillNumber, b.OperatorID, b.CompanyID, prefix, 4, b.BillType, QString(), QString(),
                                          Var(next))) {
                    failed = Group;
                    return false;
                }
            }
            return true;
        });
        if (!kept) {
            const QString before = QStringLiteral("此前已生成%1张单据，这张单据没有保存。").arg(stored);
            // A reason is added only for a negative code that has a text; a master id of 0 gives
            // none.
            const QString why = code < 0 && !ResultCodeMessage(code).isEmpty() ? QStringLiteral("（") + ResultCodeMessage(code) + QStringLiteral("）")
                                                                               : QString();
            QString text;
            if (failed == Master)
                text = QStringLiteral("生成单据索引失败，请检查网络是否正确连接。") + why + QLatin1Char('\n') + before;
            else if (failed == Row)
                text = QStringLiteral("生成单据明细失败，请检查网络是否正确连接。") + why + QLatin1Char('\n')
                       + QStringLiteral("第%1行【%2 %3】没有保存，").arg(failedRow).arg(MainGrid->GetCellByColID(cCode, failedRow),
                                                                     MainGrid->GetCellByColID(cName, failedRow))
                       + before;
            else
                text = QStringLiteral("数据库操作失败！") + QLatin1Char('\n') + (ran ? before : QStringLiteral("此前已生成%1张单据。").arg(stored));
            ShowMsg(QStringLiteral("错误"), text, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
            return;
        }
        // Marked bill by bill: if the third bill fails, the rows of the first two are already
        // marked, and running again asks before storing them twice.
        for (int i : bill)
            setLink(lMark, i + 1, QStringLiteral("1"));
        ++stored;
    }
    // 4.
    ShowMsg(QStringLiteral("生成成功"), title + QStringLiteral("成功！"), QStringLiteral("myok"), QString(), QStringLiteral("info"));
}

int ShowConsultBillStat(int Module, const QString&)
{
    auto* f = new TfrmQueryConsultBillStat;
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->ModuleID = Module;
    ShowMdiChild(f);
    // The form deletes itself on close, and OpenQuery runs a dialog and handles events during
    // which it may be closed; the guarded pointer prevents a close on a deleted form.
    QPointer<TfrmQueryConsultBillStat> alive(f);
    if (!f->OpenQuery() && alive)
        f->close();
    return 0;
}
