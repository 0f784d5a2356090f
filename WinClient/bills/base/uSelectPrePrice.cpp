/*
 * Runs one dialog in two modes: mode 1 lists the prices of a ware's unit, one per row, and mode 2
 * lists the ware's units with their prices in columns. The functions at the end create the form,
 * load its list, run it through runList and read the result from the current row. Both loads call
 * GetWareUnitPrices and read the answer from the shared QueryDataSet2, which they close before the
 * dialog opens. Rows are 0-based outside the grids, whichever grid is in use. Custom price names
 * are kept in the client settings by list position.
 */
#include "uSelectPrePrice.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBillToolRules.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uLoginGlobals.h"
#include "uMathPublic.h"
#include "uSeams.h"
#include "uServiceCalls.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uStringExGrid.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace billtools;

namespace {

const QString kNames = QStringLiteral("PriceGridConfig");
constexpr int kUnitColumns = 25;

// Price columns start at 3 and skip price row 16: column 3 takes the caption of row 1, column 17
// that of row 15, and column 18 already that of row 17.
QString unitColumnCaption(int c)
{
    switch (c) {
    case 0: return QString();
    case 1: return QStringLiteral("单位");
    case 2: return QStringLiteral("换算率");
    default: return PriceRowCaption(c <= 17 ? c - 2 : c - 1);
    }
}

// Items start read-only; AllowRename gives the editable flag back to the name column alone.
QTableWidgetItem* cell(const QString& Text)
{
    auto* it = new QTableWidgetItem(Text);
    it->setFlags(it->flags() & ~Qt::ItemIsEditable);
    return it;
}

// The figure a field of the current record shows; 最近售价 shows the preset 1 figure.
double figureOf(TClientDataSet* ds, const QString& Field)
{
    const QString f = Field.isEmpty() ? QStringLiteral("PrepPrice1") : Field;
    const TField* fld = ds->FindField(f);
    // A field the record lacks counts as 0 instead of failing.
    return fld ? fld->AsFloat() : 0;
}

} // namespace

TfrmSelectPrePrice::TfrmSelectPrePrice(int M, QWidget* Parent) : TfrmBaseForm(Parent), Mode(M)
{
    setObjectName(QStringLiteral("frmSelectPrePrice"));
    SetCaption(QStringLiteral("请选择预设售价"));
    auto* root = new QVBoxLayout(this);
    QWidget* grid = nullptr;
    if (Mode == 1) {
        MainGrid = new QTableWidget(this);
        MainGrid->setObjectName(QStringLiteral("MainGrid"));
        MainGrid->verticalHeader()->hide();
        MainGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
        MainGrid->setSelectionMode(QAbstractItemView::SingleSelection);
        MainGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        connect(MainGrid, &QTableWidget::cellDoubleClicked, this, [this](int, int) {
            // While names are being edited a double click has to open the cell editor, so it must
            // not close the dialog.
            if (MainGrid->editTriggers() == QAbstractItemView::NoEditTriggers)
                accept();
        });
        grid = MainGrid;
    } else {
        UnitGrid = new TStringExGrid(this);
        UnitGrid->setObjectName(QStringLiteral("MainGrid"));
        UnitGrid->SetCreateLinkGrid(true);
        QStringList captions;
        for (int c = 0; c < kUnitColumns; ++c)
            captions << unitColumnCaption(c);
        UnitGrid->InitColumns(kUnitColumns, {}, captions);
        UnitGrid->SetOptions((UnitGrid->Options() | goRowSelect) & ~TGridOptions(goEditing));
        UnitGrid->SetColWidths(0, 5);
        // Link columns 1 to 3 carry the unit number, unit id and barcode that SelectWareUnit reads
        // back.
        if (UnitGrid->LinkGrid())
            UnitGrid->LinkGrid()->SetColCount(4);
        UnitGrid->OnDblClick = [this] { accept(); };
        // The grid moves on Enter and takes digits itself: the list's keys come first.
        UnitGrid->installEventFilter(this);
        grid = UnitGrid;
    }
    root->addWidget(grid);
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    if (Mode == 2) {
        bbCalcPrice = new QPushButton(QStringLiteral("计算单价"), this);
        bbCalcPrice->setObjectName(QStringLiteral("bbCalcPrice"));
        bar->addWidget(bbCalcPrice);
        connect(bbCalcPrice, &QPushButton::clicked, this, [this] {
            // Set before accept, so the caller finds it once the dialog has closed and works out
            // the price instead of reading a price column.
            Calc = true;
            accept();
        });
    }
    bbOK = new QPushButton(QStringLiteral("确定"), this);
    bbOK->setObjectName(QStringLiteral("bbOK"));
    bbCancel = new QPushButton(QStringLiteral("取消"), this);
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    bar->addWidget(bbOK);
    bar->addWidget(bbCancel);
    root->addLayout(bar);
    connect(bbOK, &QPushButton::clicked, this, [this] { accept(); });
    connect(bbCancel, &QPushButton::clicked, this, [this] { reject(); });
    auto* popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("pmPriceGrid"));
    QAction* editNames = popup->addAction(QStringLiteral("编辑售价名称"));
    editNames->setObjectName(QStringLiteral("nEditPriceNames"));
    QAction* restore = popup->addAction(QStringLiteral("恢复默认名称"));
    restore->setObjectName(QStringLiteral("nRestorePriceNames"));
    connect(editNames, &QAction::triggered, this, [this] { EditNamesClick(); });
    connect(restore, &QAction::triggered, this, [this] { RestoreNamesClick(); });
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [grid, popup](const QPoint& p) { popup->popup(grid->mapToGlobal(p)); });
    if (Mode == 1) {
        resize(235, 480);
        MainGrid->setColumnCount(3);
        MainGrid->setHorizontalHeaderLabels({QStringLiteral("行号"), QStringLiteral("价格类型"), QStringLiteral("单价")});
    } else {
        resize(800, 198);
    }
    FormCreate();
}

// The unit grid counts its heading as row 0 and the price table does not. The offset of one here
// and in the accessors below lets callers use the same 0-based rows for both.
int TfrmSelectPrePrice::RowCount() const { return MainGrid ? MainGrid->rowCount() : UnitGrid->RowCount() - 1; }

int TfrmSelectPrePrice::CurrentRow() const { return MainGrid ? MainGrid->currentRow() : UnitGrid->Row() - 1; }

QString TfrmSelectPrePrice::CellText(int Row, int Column) const
{
    if (MainGrid) {
        const QTableWidgetItem* it = MainGrid->item(Row, Column);
        return it ? it->text() : QString();
    }
    // Addressed by column id, not position, so a column the user has moved still gives the right
    // value.
    return UnitGrid->GetCellByColID(Column, Row + 1);
}

QString TfrmSelectPrePrice::LinkText(int Row, int Column) const
{
    const TStringExGridCore* link = UnitGrid ? UnitGrid->LinkGrid() : nullptr;
    return link ? link->Cells(Column, Row + 1) : QString();
}

void TfrmSelectPrePrice::EditNamesClick()
{
    if (Mode != 1) {
        // The unit list's columns are customised as any grid's.
        UnitGrid->ShowColCustomDialog();
        return;
    }
    // Opens a second dialog on the same ware. Its price is dropped, as only the saved names
    // matter, and the list is loaded again to show them with the same row selected.
    double price = 0;
    EditPresetPriceNames(WareID, StoreID, UnitID, MainGrid->currentRow(), price);
    LoadPriceList(WareID, StoreID, UnitID, MainGrid->currentRow());
}

void TfrmSelectPrePrice::RestoreNamesClick()
{
    // An empty stored name means the default caption, so clearing each key restores the defaults.
    for (int n = 1; n <= kPriceRows; ++n)
        WriteClientIni(QStringLiteral("PriceGrid%1").arg(n), QString(), kNames);
    if (Mode == 1)
        LoadPriceList(WareID, StoreID, UnitID, MainGrid->currentRow());
}

void TfrmSelectPrePrice::LoadPriceList(const QString& Ware, const QString& Store, const QString& Unit, int InitialRow)
{
    WareID = Ware;
    StoreID = Store;
    UnitID = Unit;
    // Without right 529 the figures in purchase price rows are passed on for masking; other rows
    // are not affected.
    const bool masked = !CheckRight(529, 1, false);
    // Used when the call fails, so the captions can still be listed and renamed; a successful load
    // replaces it according to setting 50.
    ShownRows = ShownPriceRows(true);
    // One element more than there are rows, so that prices can be indexed by the 1-based price
    // row.
    QList<double> prices(kPriceRows + 1, 0.0);
    bool loaded = false;
    int result = -1;
    TClientDataSet* ds = DataModule1 ? DataModule1->QueryDataSet2 : nullptr;
    // The steps depend on each other: the data set is opened only after the call has succeeded
    // with a result of 0 or more. An empty record set counts as not loaded.
    if (ds && DataModule1->TryCall(disp::GetWareUnitPrices, services::OperatorID(), services::CompanyID(), 1, WareID, UnitID, StoreID,
                                   Var(result))
        && result >= 0 && DataModule1->TryOpen(ds) && !ds->IsEmpty()) {
        ds->First();
        for (int r = 1; r <= kPriceRows; ++r)
            prices[r] = figureOf(ds, PriceRowField(r));
        loaded = true;
    }
    if (ds)
        ds->Close();
    if (loaded)
        ShownRows = ShownPriceRows(GetSysConfig(50));
    MainGrid->setRowCount(int(ShownRows.size()));
    for (int i = 0; i < int(ShownRows.size()); ++i) {
        const int r = ShownRows[i];
        // The key counts shown rows, not price rows: if price row 6 is fifth in the list, its name
        // is under PriceGrid5. SaveNames must number the keys the same way.
        QString caption = ReadClientIni(QStringLiteral("PriceGrid%1").arg(i + 1), QString(), kNames);
        if (caption.isEmpty())
            caption = PriceRowCaption(r);
        MainGrid->setItem(i, 0, cell(QString::number(r)));
        MainGrid->setItem(i, 1, cell(caption));
        double figure = prices[r];
        if (r == 16)
            figure = RoundToKind(2, figure);
        // After a failed load the price cells stay empty, so a missing figure cannot be taken for
        // a price of 0.
        MainGrid->setItem(i, 2, cell(loaded ? PriceCellText(figure, masked && IsPurchasePriceRow(r)) : QString()));
    }
    if (InitialRow > 0 && InitialRow < MainGrid->rowCount())
        SelectRow(InitialRow);
    else
        SelectRow(0);
}

void TfrmSelectPrePrice::LoadUnitList(const QString& WareID, int UnitNo)
{
    const bool masked = !CheckRight(529, 1, false);
    // The user's column layout, under the form's caption as it is shown.
    if (UnitGrid->LayoutKey.isEmpty())
        UnitGrid->LoadColLayout(QStringLiteral("Unit"));
    TStringExGridCore* link = UnitGrid->LinkGrid();
    UnitGrid->ClearData();
    if (link)
        link->ClearData();
    int rows = 0;
    int result = -1;
    TClientDataSet* ds = DataModule1 ? DataModule1->QueryDataSet2 : nullptr;
    if (ds && DataModule1->TryCall(disp::GetWareUnitPrices, services::OperatorID(), services::CompanyID(), 2, WareID, QString(),
                                   QString(), Var(result))
        && result >= 0 && DataModule1->TryOpen(ds)) {
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const int number = ds->FieldByName(QStringLiteral("UnitRowNumber"))->AsInteger();
            // Only unit numbers 0 to 3 have a place in the list; other records are skipped.
            if (number < 0 || number > 3)
                continue;
            // The row comes from the unit number, not from the record order. Units 0 and 2 fill
            // grid rows 1 and 3, and row 2 stays blank, which SelectRow refuses.
            const int row = number + 1;
            rows = std::max(rows, row);
            if (UnitGrid->RowCount() < row + 1)
                UnitGrid->SetRowCount(row + 1);
            UnitGrid->SetCellByColID(1, row, ds->FieldByName(QStringLiteral("UnitName"))->AsString());
            UnitGrid->SetCellByColID(2, row, RoundToKindStr(1, ds->FieldByName(QStringLiteral("UnitRate"))->AsFloat()));
            for (int c = 3; c < kUnitColumns; ++c)
                UnitGrid->SetCellByColID(c, row, PriceCellText(figureOf(ds, UnitListField(c)), masked && IsPurchasePriceColumn(c)));
            if (link) {
                if (link->RowCount() < row + 1)
                    link->SetRowCount(row + 1);
                link->SetCells(1, row, QString::number(number));
                link->SetCells(2, row, ds->FieldByName(QStringLiteral("UnitID"))->AsString());
                link->SetCells(3, row, ds->FieldByName(QStringLiteral("BarCode"))->AsString());
            }
        }
    }
    if (ds)
        ds->Close();
    // Cuts the grid to the heading plus the highest filled row; without units only the heading
    // remains.
    UnitGrid->SetRowCount(rows + 1);
    // The list gives column ids while HideColumn takes a position, so each id is looked up in the
    // current layout first.
    for (int c : HiddenUnitListColumns(GetSysConfig(50)))
        if (const int at = UnitGrid->IndexOfColID(c); at >= 0)
            UnitGrid->HideColumn(at);
    // A unit number equals its 0-based row, so the bill's present unit can be selected directly.
    if (UnitNo > 0 && UnitNo < RowCount())
        SelectRow(UnitNo);
    else
        SelectRow(0);
}

// Call it after LoadPriceList, which creates the items as read-only; a later load would make them
// read-only again. The edit triggers set here also tell listKey and the double click that names
// are being edited.
void TfrmSelectPrePrice::AllowRename()
{
    SetCaption(QStringLiteral("编辑表格列名称"));
    MainGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    MainGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    for (int i = 0; i < MainGrid->rowCount(); ++i)
        if (QTableWidgetItem* it = MainGrid->item(i, 1))
            it->setFlags(it->flags() | Qt::ItemIsEditable);
}

void TfrmSelectPrePrice::SaveNames()
{
    for (int i = 0; i < MainGrid->rowCount(); ++i) {
        const QString text = MainGrid->item(i, 1) ? MainGrid->item(i, 1)->text().trimmed() : QString();
        const int r = ShownRows.value(i);
        // A name equal to the default caption is stored as empty, so the row goes on following the
        // default. Clearing a name has the same effect.
        WriteClientIni(QStringLiteral("PriceGrid%1").arg(i + 1), text == PriceRowCaption(r) ? QString() : text, kNames);
    }
}

bool TfrmSelectPrePrice::SelectRow(int Row)
{
    // Blank rows are refused along with rows out of range, so the selection stays where it was and
    // the caller learns of it from the result.
    if (Row < 0 || Row >= RowCount() || CellText(Row, 1).isEmpty())
        return false;
    if (MainGrid) {
        MainGrid->setCurrentCell(Row, Mode == 1 ? 2 : 1);
    } else {
        UnitGrid->SetRow(Row + 1);
        UnitGrid->SetColByID(1);
    }
    return true;
}

// Fits the price list only: column 2 is the price there, but the conversion rate in the unit list.
double TfrmSelectPrePrice::ChosenPrice() const { return PriceOfCell(CellText(CurrentRow(), 2)); }

// Keys 1 to 9 choose a row and close the dialog, so 3 takes row index 2. A digit without a
// matching row is still reported as handled and goes no further. During renaming digits are left
// to the cell editor.
bool TfrmSelectPrePrice::listKey(int Key)
{
    const bool renaming = MainGrid && MainGrid->editTriggers() != QAbstractItemView::NoEditTriggers;
    if (!renaming && Key >= Qt::Key_1 && Key <= Qt::Key_9) {
        if (SelectRow(Key - Qt::Key_1))
            accept();
        return true;
    }
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        accept();
        return true;
    }
    return false;
}

void TfrmSelectPrePrice::keyPressEvent(QKeyEvent* e)
{
    if (!listKey(e->key()))
        TfrmBaseForm::keyPressEvent(e);
}

bool TfrmSelectPrePrice::eventFilter(QObject* Watched, QEvent* Event)
{
    // Only plain keys are taken from the grid. Qt marks keypad keys with a modifier of their own,
    // so those go to the grid as usual.
    if (Watched == UnitGrid && Event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(Event)->modifiers() == Qt::NoModifier
        && listKey(static_cast<QKeyEvent*>(Event)->key()))
        return true;
    return TfrmBaseForm::eventFilter(Watched, Event);
}

namespace {

// Runs the list: a scripted answer is the 0-based row to choose ({"row": n, "calc": true} for
// 计算单价), false or nothing cancels.
bool runList(TfrmSelectPrePrice& f, const QString& Kind)
{
    seam::ModalRequest req{Kind, f.windowTitle(), QString(), QString(), QString(), {{QStringLiteral("rows"), f.RowCount()}}};
    const QVariant a = seam::askModal(req, [&] { return QVariant(f.exec() == QDialog::Accepted); });
    if (a.typeId() == QMetaType::QVariantMap) {
        const QVariantMap m = a.toMap();
        // An answer naming a row that is blank or out of range counts as cancelled. A map without
        // "row" chooses row 0.
        if (!f.SelectRow(m.value(QStringLiteral("row")).toInt()))
            return false;
        f.Calc = m.value(QStringLiteral("calc")).toBool();
        return true;
    }
    return a.toBool();
}

bool priceList(bool Rename, const QString& WareID, const QString& StoreID, const QString& UnitID, int InitialRow, double& Price)
{
    if (WareID.isEmpty())
        return false;
    TfrmSelectPrePrice f(1, QApplication::activeWindow());
    f.SetCaption(QStringLiteral("请选择商品的售价"));
    f.LoadPriceList(WareID, StoreID, UnitID, InitialRow);
    // Has to follow the load, since it changes the flags of items the load has created.
    if (Rename)
        f.AllowRename();
    if (!runList(f, Rename ? QStringLiteral("EditPresetPriceNames") : QStringLiteral("SelectPresetPrice")))
        return false;
    // Names are written only after the dialog was accepted; cancelling leaves the stored ones as
    // they were.
    if (Rename)
        f.SaveNames();
    Price = f.ChosenPrice();
    return true;
}

} // namespace

bool SelectPresetPrice(const QString& WareID, const QString& StoreID, const QString& UnitID, int InitialRow, double& Price)
{
    return priceList(false, WareID, StoreID, UnitID, InitialRow, Price);
}

bool EditPresetPriceNames(const QString& WareID, const QString& StoreID, const QString& UnitID, int InitialRow, double& Price)
{
    return priceList(true, WareID, StoreID, UnitID, InitialRow, Price);
}

// Price is both input and output: 计算单价 multiplies the value passed in, and the other path replaces
// it. The arguments keep their values when the dialog is cancelled.
bool SelectWareUnit(int BillType, const QString& WareID, const QString& ClientID, int& UnitNo, QString& UnitID,
                    QString& UnitName, double& UnitRate, double& Price, double& RetailPrice, QString& Barcode)
{
    if (WareID.isEmpty())
        return false;
    TfrmSelectPrePrice f(2, QApplication::activeWindow());
    f.SetCaption(QStringLiteral("请选择商品的计量单位"));
    f.LoadUnitList(WareID, UnitNo);
    if (!runList(f, QStringLiteral("SelectWareUnit")))
        return false;
    const int row = f.CurrentRow();
    if (f.CellText(row, 1).isEmpty())
        return false;
    auto text = [&](int c) { return f.CellText(row, c); };
    UnitNo = f.LinkText(row, 1).toInt();
    UnitID = f.LinkText(row, 2);
    Barcode = f.LinkText(row, 3);
    UnitName = text(1);
    // Read from the cell text, so the rate has the rounding shown in the list.
    UnitRate = PriceOfCell(text(2));
    RetailPrice = PriceOfCell(text(3));
    if (f.Calc) {
        // The incoming price is taken as the price of one base unit: 2.50 with a rate of 12 gives
        // 30.00. The price columns and the client's price are not consulted.
        Price = Price * UnitRate;
        return true;
    }
    // The client's own price mode is looked up only when setting 2 is on and a client is given;
    // otherwise, or if the query finds nothing, it stays 0.
    int apply = 0;
    if (GetSysConfig(2) && DataModule1 && !ClientID.isEmpty()) {
        TClientDataSet* ds = DataModule1->QueryDataSet2;
        if (services::ExecSQLInto(ds, QStringLiteral("SELECT ApplyPriceMode FROM AAAAABY WHERE SelfID = %1").arg(services::Lit(ClientID))) >= 0
            && ds->Active() && !ds->IsEmpty()) {
            ds->First();
            apply = ds->FieldByName(QStringLiteral("ApplyPriceMode"))->AsInteger();
        }
        ds->Close();
    }
    // The column follows from the bill type, setting 2, the client's mode and the two global price
    // modes, and its figure is taken from the chosen row.
    Price = PriceOfCell(text(UnitListPriceColumn(BillType, GetSysConfig(2), apply, RetailPriceMode, SalePriceMode)));
    if (GetSysConfig(8) && AsksClientPriceAfterUnitChoice(BillType) && !ClientID.isEmpty() && DataModule1) {
        double p[4] = {0, 0, 0, 0};
        // UnitID already holds the unit chosen above, so the client's price is asked for that unit
        // and not for the bill's previous one.
        if (DataModule1->TryCall(disp::GetWarePrices, services::OperatorID(), services::CompanyID(), WareID, ClientID, UnitID, Var(p[0]),
                                 Var(p[1]), Var(p[2]), Var(p[3]))) {
            const double figure = TakesSecondPriceFigure(BillType) ? p[1] : p[0];
            // A figure of practically zero means no client price, and the one from the list
            // stands.
            if (std::fabs(figure) > 0.00001)
                Price = figure;
        }
    }
    return true;
}
