// The bill form's further commands: inserting a row, stock figures in the grid, the multi-unit
// quantity, the row fields, attachments, the bill's pictures, the default header and the
// devices of other subsystems (scale, cash drawer, camera), each through its service.
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBaseBillForm.h"
#include "uBillAnnexDocFile.h"
#include "uBillCellPickers.h"
#include "uBillSummary.h"
#include "uBillToolRules.h"
#include "uDataModule.h"
#include "uEditBillDefaultConfig.h"
#include "uEditBillDetailMemo.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uMoreUnitQtyInput.h"
#include "uSeams.h"
#include "uSelectBasic.h"
#include "uSelectPrePrice.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_BillTypes.h"
#include "uSysPublic_Lookups.h"
#include <QApplication>
#include <QCursor>
#include <algorithm>
#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QRandomGenerator>
#include <QTabWidget>

using namespace billtools;

namespace {

// The transfer and delivery types that move goods between two stores. For these a row's stock is
// looked up in the bill's second store, StockID2.
bool isTwoStore(int Type)
{
    return Type == 136 || Type == 137 || Type == 222 || Type == 223;
}

// Maps the tab index 0 to 4 to its label. Any other index gives null, which SetBillPicture relies
// on as its range check once the panel exists.
QLabel* imageOf(TfrmBaseBillForm* f, int Tab)
{
    QLabel* images[] = {f->imgBillImage1, f->imgBillImage2, f->imgBillImage3, f->imgBillImage4, f->imgBillImage5};
    return Tab >= 0 && Tab < 5 ? images[Tab] : nullptr;
}

// A JPEG (first byte $FF) or a bitmap; anything else is no bill picture.
bool decodePicture(const QByteArray& Bytes, QImage& Image)
{
    if (Bytes.isEmpty())
        return false;
    // The cast matters: where char is signed, the byte 0xFF reads as -1 and would never equal
    // 0xFF, so a JPEG would be taken for a bitmap.
    const char* format = static_cast<unsigned char>(Bytes.at(0)) == 0xFF ? "JPG" : "BMP";
    return Image.loadFromData(Bytes, format);
}

} // namespace

// Connects the commands and creates the menu entries that the designed form does not have. It must
// run once per form, after the widgets and datasets exist: a second run would add the entries
// again and make each click act twice.
void TfrmBaseBillForm::wireToolCommands()
{
    // All four datasets are reused for different queries, so each close wipes the settings that
    // the last query left behind.
    for (TClientDataSet* ds : {VchDataSet, QueryDataSet, SQLDataSet, ExcelQuery})
        ds->AfterClose = SQLDataSetAfterClose;
    MainGrid->OnEnter = [this] { MainGridEnter(); };
    // A row is typed from the keyboard: Enter and Tab go to the next column that takes input,
    // after the row's last one to the next row, and never out of the grid (Shift+Tab goes back
    // through the grid's own cells).
    MainGrid->AutoNext = true;
    MainGrid->SetOptions(MainGrid->Options() | goTabs);
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers Shift) {
        // Only a plain Tab is taken over. With Shift, Alt or Ctrl held the key is left as it was,
        // which is how Shift+Tab keeps the grid's own backward movement.
        if (Key != Qt::Key_Tab || (Shift & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier)))
            return;
        MoveToNextEntryCell();
        Key = 0;
    };
    connect(nMenuInsertRow, &QAction::triggered, this, [this] { nMenuInsertRowClick(); });
    connect(tbQuantityCol, &QAction::triggered, this, [this] { tbQuantityColClick(); });
    connect(nMoreUnitQtyInput, &QAction::triggered, this, [this] { nMoreUnitQtyInputClick(); });
    connect(nBillMemoField, &QAction::triggered, this, [this] { nBillMemoFieldClick(); });
    connect(tbAnnexFile, &QAction::triggered, this, [this] { tbAnnexFileClick(); });
    connect(nMenuWarePicture, &QAction::triggered, this, [this] { nMenuWarePictureClick(); });
    connect(tbCashBox, &QAction::triggered, this, [this] { tbCashBoxClick(); });
    connect(tbSetElectronicScale, &QAction::triggered, this, [this] {
        // The pattern for device commands: call the service when a subsystem has set it, otherwise
        // tell the user under the command's own caption.
        if (BillFormServices.ShowScaleSetup)
            BillFormServices.ShowScaleSetup();
        else
            notAvailable(tbSetElectronicScale->text());
    });
    tbElectronicScale1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_W));
    tbElectronicScale2->setShortcut(QKeySequence(Qt::ALT | Qt::Key_E));
    tbElectronicScale3->setShortcut(QKeySequence(Qt::ALT | Qt::Key_D));
    connect(tbElectronicScale1, &QAction::triggered, this, [this] { tbElectronicScaleClick(1); });
    connect(tbElectronicScale2, &QAction::triggered, this, [this] { tbElectronicScaleClick(2); });
    connect(tbElectronicScale3, &QAction::triggered, this, [this] { tbElectronicScaleClick(3); });
    // The grid header's export items need right 6 of the bill type, its column set-up right 7.
    MainGrid->OnClickMenuEvent = [this](QObject* Item, bool& CanEvent) {
        // A missing item yields an empty name, which matches no rule and leaves CanEvent as the
        // grid passed it.
        const QString name = Item ? Item->objectName() : QString();
        if (name == QLatin1String("HMenuItem3") || name == QLatin1String("HMenuItem4") || name == QLatin1String("HMenuItem5"))
            CanEvent = CheckRight(BillType, 6, true);
        else if (name == QLatin1String("HMenuItem10"))
            CanEvent = CheckRight(BillType, 7, true);
    };
    // The voucher word and number open the voucher as its button does.
    for (QLabel* l : {lblVoucher, lblVoucherNo})
        l->installEventFilter(this);
    // Labels: the label print menu under the button; a finished bill print counts.
    connect(tbBarCode, &QAction::triggered, this, [this] {
        if (pmBarCode)
            pmBarCode->popup(QCursor::pos());
        else
            notAvailable(tbBarCode->text());
    });
    if (auto* pm = dynamic_cast<TPrintPopupMenu*>(PrintPopupMenu))
        pm->OnAfterPrint = [this](TPrintPopupMenu*, bool Finished) {
            // A cancelled or failed print must not raise the count.
            if (!Finished)
                return;
            // The count comes from the text on the form: "3" becomes 4, and blank or non-numeric
            // text reads as 0 and becomes 1.
            const int count = edtPrintCount->text().trimmed().toInt() + 1;
            edtPrintCount->setText(QString::number(count));
            // A bill without an id has no stored record to update, so its count changes on the
            // form only.
            if (BillID > 0)
                UpdateBillPrintCount(BillID, BillType, count);
        };
    // The unit and price lists of the current row's ware.
    QAction* unitList = GridPopupMenu->addAction(QStringLiteral("选择计量单位"));
    unitList->setObjectName(QStringLiteral("nSelectWareUnit"));
    connect(unitList, &QAction::triggered, this, [this] { nSelectWareUnitClick(); });
    QAction* priceList = GridPopupMenu->addAction(QStringLiteral("选择预设售价"));
    priceList->setObjectName(QStringLiteral("nSelectPresetPrice"));
    connect(priceList, &QAction::triggered, this, [this] { nSelectPresetPriceClick(); });
    // The picture panel: shown on demand, its menu loads a file or takes the camera's picture.
    tbBillPicture = tbOtherButton->AddItem(new TTBItem(this, QStringLiteral("tbBillPicture"), QStringLiteral("单据图片")));
    // The entry's checked state follows the panel: a click toggles it and the signal shows or
    // hides the panel. ShowBillPicturePanel sets the mark when the panel is switched from code.
    tbBillPicture->setCheckable(true);
    connect(tbBillPicture, &QAction::toggled, this, [this](bool on) { ShowBillPicturePanel(on); });
    pmBillImage = new QMenu(this);
    pmBillImage->setObjectName(QStringLiteral("pmBillImage"));
    nBillImageItem1 = pmBillImage->addAction(QStringLiteral("载入文件图"));
    nBillImageItem1->setObjectName(QStringLiteral("nBillImageItem1"));
    nBillImageItem2 = pmBillImage->addAction(QStringLiteral("高拍仪拍照"));
    nBillImageItem2->setObjectName(QStringLiteral("nBillImageItem2"));
    connect(nBillImageItem1, &QAction::triggered, this, [this] { nBillImageItem1Click(); });
    connect(nBillImageItem2, &QAction::triggered, this, [this] { nBillImageItem2Click(); });
}

// Makes plain labels act as buttons. The handled releases return true and go no further;
// everything else must reach the base form's filter, or its own handling would stop.
bool TfrmBaseBillForm::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease && (o == lblVoucher || o == lblVoucherNo)) {
        tbVoucherClick();
        return true;
    }
    // The picture labels answer to the left button only, which leaves the right button free. The
    // voucher labels above take any button.
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
        for (int i = 0; i < 5; ++i)
            if (o == imageOf(this, i)) {
                imgBillImageClick(i);
                return true;
            }
    return TfrmBaseForm::eventFilter(o, e);
}

// ---- rows -------------------------------------------------------------------------------------

bool TfrmBaseBillForm::InsertBillRow(TBillRows& BillRows, TStringExGrid* Grid, int Position)
{
    // The last index that exists both in the grid and in the records: 20 grid rows with 15 records
    // give 14. Row 0 is never a valid position.
    const int last = std::min(Grid->RowCount(), int(BillRows.size())) - 1;
    if (Position < 1 || Position > last)
        return false;
    // The shift overwrites the last row, so whether that row holds a ware decides if there is
    // room. The user is told only in that case; a refusal because the chosen row is blank stays
    // silent.
    if (!MayInsertBillRow(!BillRows[size_t(Position)].WareID.isEmpty(), !BillRows[size_t(last)].WareID.isEmpty())) {
        if (!BillRows[size_t(last)].WareID.isEmpty())
            ShowMsg(QStringLiteral("提示"), QStringLiteral("表格的行已用完，不能再插入新行！"), QStringLiteral("myok"), QString(),
                    QStringLiteral("info"));
        return false;
    }
    TStringExGridCore* link = Grid->LinkGrid();
    // Copies from the bottom up. With position 2 and last row 5 the moves are 4 to 5, 3 to 4 and 2
    // to 3; going downwards would spread row 2 over all of them.
    for (int r = last; r > Position; --r) {
        for (int c = 0; c < Grid->ColCount(); ++c)
            Grid->SetCells(c, r, Grid->GetCells(c, r - 1));
        // The linked grid shows the same rows, so its cells shift in step, or the two halves would
        // describe different wares.
        if (link)
            for (int c = 0; c < link->ColCount(); ++c)
                link->SetCells(c, r, link->GetCells(c, r - 1));
        // The record travels with its cells, because the ware, unit and store ids live there and
        // not in the visible text.
        BillRows[size_t(r)] = BillRows[size_t(r - 1)];
    }
    // After the shift this row still holds a copy of the one moved below it and has to be emptied.
    ClearBillRow(BillRows, Grid, Position);
    // The remembered text belonged to the cell that has just moved down, so it no longer describes
    // the current one.
    OldCellText.clear();
    return true;
}

void TfrmBaseBillForm::nMenuInsertRowClick()
{
    const int row = MainGrid->Row();
    // Inserting in front of a blank row would gain nothing, so only a row with a ware is passed
    // on.
    if (row >= 1 && row < int(Rows.size()) && !Rows[size_t(row)].WareID.isEmpty())
        InsertBillRow(Rows, MainGrid, row);
}

void TfrmBaseBillForm::tbQuantityColClick()
{
    const int col = MainGrid->IndexOfColID(BillColStockQty);
    // A width of 0 counts as not shown. The figures would be fetched for each row without the user
    // seeing them, so the user is told to display the column first.
    if (col < 0 || MainGrid->ColWidths(col) <= 0) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("表格中没有配置显示库存数量列，请先点配置按扭显示此列!"), QStringLiteral("myok"),
                QString(), QStringLiteral("stop"));
        return;
    }
    const int last = std::min(MainGrid->RowCount(), int(Rows.size()));
    for (int r = 1; r < last; ++r) {
        TBillDetailRecord& rec = Rows[size_t(r)];
        if (rec.WareID.isEmpty())
            continue;
        // An ordinary bill fills in the header's store only where the row has none. A two-store
        // bill replaces the row's store each time with the second store, even when one was already
        // set.
        if (rec.StockID.isEmpty() || isTwoStore(BillType))
            rec.StockID = isTwoStore(BillType) ? StockID2 : StockID;
        double stock = 0, virtualStock = 0;
        // A unit rate of 0 or less counts as 1, so the query never receives an unusable rate. A
        // row whose query fails keeps its old figures, and the loop goes on with the next.
        if (!GetWareStockQty(rec.WareID, rec.StockID, rec.PositionID, rec.WareNumber, rec.UnitRate > 0 ? rec.UnitRate : 1.0, stock, virtualStock))
            continue;
        MainGrid->SetCellByColID(BillColStockQty, r, RoundToKindStr(1, stock));
        MainGrid->SetCellByColID(BillColVirtualStock, r, RoundToKindStr(1, virtualStock));
    }
}

void TfrmBaseBillForm::nMoreUnitQtyInputClick()
{
    const int row = MainGrid->Row();
    if (row < 1 || row >= int(Rows.size()) || Rows[size_t(row)].WareID.isEmpty())
        return;
    // A reference into Rows: what is assigned below changes the bill's own record.
    TBillDetailRecord& rec = Rows[size_t(row)];
    double quantity = StrToFloatDef0(MainGrid->GetCellByColID(BillColQuantity, row));
    double price = StrToFloatDef0(MainGrid->GetCellByColID(BillColPrice, row));
    if (!InputMoreUnitQty(BillType, rec.WareID, ClientID, rec.UnitID, quantity, price))
        return;
    // Rounding kind 1 is used for quantities and rates, kind 2 for prices and kind 3 for sums
    // throughout these commands.
    MainGrid->SetCellByColID(BillColQuantity, row, RoundToKindStr(1, quantity));
    MainGrid->SetCellByColID(BillColPrice, row, RoundToKindStr(2, price));
    int unitNo = 0;
    QString unitId, unitName;
    double rate = 1;
    // The row is then switched to the ware's base unit, cell and record together, so that unit,
    // rate and quantity agree. If the unit cannot be read, the row keeps the one it had.
    if (GetWareBaseUnit(rec.WareID, unitNo, unitId, rate, unitName)) {
        MainGrid->SetCellByColID(BillColUnit, row, unitName);
        rec.UnitNo = unitNo;
        rec.UnitID = unitId;
        rec.UnitRate = rate;
        MainGrid->SetCellByColID(BillColUnitRate, row, RoundToKindStr(1, rate));
    }
    // CalcRow receives no row number, so the current row is set first. It runs after the rate is
    // stored, as the amounts have to follow the new unit.
    CurRow = row;
    CalcRow(MainGrid, Rows, BillColQuantity);
    // The command may have rewritten the cell under the cursor, so the remembered column and text
    // are taken again from what the grid now shows.
    CurCol = MainGrid->GetCurColID();
    OldCellText = MainGrid->GetCellByColID(CurCol, CurRow);
}

void TfrmBaseBillForm::nSelectWareUnitClick()
{
    const int row = MainGrid->Row();
    // Mode 'I' is for viewing, so the row may not change there. The header row and rows without a
    // ware have no unit to choose.
    if (EditMode == QLatin1Char('I') || row < 1 || row >= int(Rows.size()) || Rows[size_t(row)].WareID.isEmpty())
        return;
    TBillDetailRecord& rec = Rows[size_t(row)];
    // The dialog works on local copies, so cancelling leaves the record and the cells as they
    // were.
    int unitNo = rec.UnitNo;
    QString unitId = rec.UnitID, unitName, barcode;
    double rate = rec.UnitRate, retail = 0;
    // Brings the price down to one base unit before the dialog: 120 for a box of 12 is passed as
    // 10. A rate of 0 or less is treated as 1 to avoid dividing by it.
    double price = StrToFloatDef0(MainGrid->GetCellByColID(BillColPrice, row)) / (rec.UnitRate > 0 ? rec.UnitRate : 1.0);
    // Whatever the dialog answers, the keys typed next go to the cell that opened it.
    struct BackToCell
    {
        TStringExGrid* Grid;
        int Col, Row;
        // Runs on the cancelled path as well as the accepted one. The column and row were stored
        // before the dialog opened, so a focus change in between does not matter.
        ~BackToCell()
        {
            Grid->setFocus(Qt::OtherFocusReason);
            Grid->FocusCell(Col, Row, true);
        }
    } back{MainGrid, MainGrid->Col(), row};
    if (!SelectWareUnit(BillType, rec.WareID, ClientID, unitNo, unitId, unitName, rate, price, retail, barcode))
        return;
    // The number, id and rate change together with the cells below, because later lookups and
    // calculations read the record and not the text.
    rec.UnitNo = unitNo;
    rec.UnitID = unitId;
    rec.UnitRate = rate;
    MainGrid->SetCellByColID(BillColUnit, row, unitName);
    MainGrid->SetCellByColID(BillColUnitRate, row, RoundToKindStr(1, rate));
    MainGrid->SetCellByColID(BillColPrice, row, RoundToKindStr(2, price));
    CurRow = row;
    CalcRow(MainGrid, Rows, BillColPrice);
}

void TfrmBaseBillForm::nSelectPresetPriceClick()
{
    const int row = MainGrid->Row();
    if (EditMode == QLatin1Char('I') || row < 1 || row >= int(Rows.size()) || Rows[size_t(row)].WareID.isEmpty())
        return;
    const TBillDetailRecord& rec = Rows[size_t(row)];
    double price = 0;
    // The row's own store decides the price, and the header's store stands in when the row has
    // none.
    if (!SelectPresetPrice(rec.WareID, rec.StockID.isEmpty() ? StockID : rec.StockID, rec.UnitID, rec.UnitNo, price))
        return;
    MainGrid->SetCellByColID(BillColPrice, row, RoundToKindStr(2, price));
    CurRow = row;
    CalcRow(MainGrid, Rows, BillColPrice);
}

// Keyboard and mouse handling shared by the header edits. True means the event is used up, false
// lets the edit handle it as usual.
bool TfrmBaseBillForm::HeadEditPickEvent(QLineEdit* edit, QEvent* e)
{
    switch (e->type()) {
    case QEvent::FocusOut:
        HeadEditExit(edit);
        // Leaving the field is only noted; the edit still needs the event to finish its own focus
        // handling.
        return false;
    case QEvent::MouseButtonDblClick: {
        // While viewing, or in an edit without a picker, a double-click keeps its normal meaning
        // of selecting text.
        if (EditMode == QLatin1Char('I') || PickerKindOf(edit).isNull())
            return false;
        // Untouched text is the name already chosen, and filtering by it would offer little else,
        // so the picker opens unfiltered. Changed text becomes the filter.
        const QString filter = edit->text() != EditTextAtEntry ? edit->text().trimmed() : QString();
        QWidget* prev = nullptr;
        QWidget* next = nullptr;
        QChar kind;
        GetFocusChain(edit, prev, kind, next);
        // The focus advances only after a choice. A cancelled picker leaves the cursor in the same
        // edit.
        if (PickHeadEdit(edit, filter) && next)
            next->setFocus();
        return true;
    }
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        QWidget* prev = nullptr;
        QWidget* next = nullptr;
        QChar kind;
        GetFocusChain(edit, prev, kind, next);
        // Up and Down walk the header's focus chain. At either end there is no neighbour, and the
        // key goes back to the edit.
        if (k->key() == Qt::Key_Up && prev) {
            prev->setFocus();
            return true;
        }
        if (k->key() == Qt::Key_Down && next) {
            next->setFocus();
            return true;
        }
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
            return false;
        if (HeadEnterMovesOn(edit, kind)) {
            if (next)
                next->setFocus();
            return true;
        }
        // Outside entry mode Enter is swallowed, so no picker can change the header of a bill that
        // is not being entered.
        if (EditMode != QLatin1Char('E'))
            return true;
        // Blank or changed: the picker opens with the text as its filter; unchanged moves on.
        const QString typed = edit->text().trimmed();
        const bool chosen = HeadEnterPicks(edit, typed) ? PickHeadEdit(edit, typed) : true;
        if (chosen && next)
            next->setFocus();
        return true;
    }
    default:
        return false;
    }
}

// Chooses a store (kind 'K') or a position for one row, and keeps record, cell and remembered text
// in agreement. True means a place was chosen; on false the row keeps its former place.
bool TfrmBaseBillForm::PickRowPlace(TStringExGrid* Grid, TBillRows& BillRows, int Row, QChar Kind, QChar Mode,
                                    const QString& Filter, quint16 Options)
{
    if (!Grid || Row < 1 || Row >= int(BillRows.size()) || Row >= Grid->RowCount())
        return false;
    TBillDetailRecord& r = BillRows[size_t(Row)];
    const bool store = Kind == QLatin1Char('K');
    // A typed name that found nothing gives the cell back its place: what the grid shows is
    // what is stored.
    auto restoreCell = [&] {
        // Mode '0' skips the restoring.
        if (Mode == QLatin1Char('0'))
            return;
        // The record still holds the old id, so its name is looked up again. With no id the name
        // stays empty and the cell is blanked.
        const QString id = store ? r.StockID : r.PositionID;
        QString name;
        if (!id.isEmpty())
            GetLongName(store ? QStringLiteral("AAAAAEO") : QStringLiteral("AAAAADI"), id, name);
        Grid->SetCellByColID(store ? BillColStock : BillColPositOut, Row, name);
    };
    if (!store) {
        // Positions are offered within the row's store, or the header's when the row has none. The
        // last argument tells whether the bill type's stock direction is 2.
        if (!PickRowPosition(Grid, BillRows, Row, r.StockID.isEmpty() ? StockID : r.StockID, BillType, Mode, Filter, Options,
                             GetBillStockDirection(BillType) == 2)) {
            restoreCell();
            return false;
        }
        // Taken after the picker has written the cell, so the new name counts as the starting text
        // and not as a pending edit.
        OldCellText = Grid->GetCellByColID(BillColPositOut, Row);
        return true;
    }
    TBaseArray chosen;
    if (!SelectBasic(Kind, Mode, Filter, QString(), StockID, BillType, Options, chosen, 0, {}, r.WareID) || chosen.empty()) {
        restoreCell();
        return false;
    }
    const TBaseRecord& place = chosen.front();
    // A position belongs to one store, so moving the row to another store drops it. The comparison
    // has to come before the new id is stored, or the two would always be equal.
    if (place.SelfID != r.StockID && !r.PositionID.isEmpty()) {
        r.PositionID.clear();
        Grid->SetCellByColID(BillColPositOut, Row, QString());
    }
    r.StockID = place.SelfID;
    Grid->SetCellByColID(BillColStock, Row, place.LongName);
    OldCellText = place.LongName;
    return true;
}

void TfrmBaseBillForm::nBillMemoFieldClick()
{
    const int row = MainGrid->Row();
    if (row < 1 || row >= int(Rows.size()))
        return;
    // Viewing passes 'R' and every other mode passes 'E'. Unlike the other row commands this one
    // does not ask for a ware, so a blank row may carry a memo.
    EditBillDetailMemo(EditMode == QLatin1Char('I') ? QLatin1Char('R') : QLatin1Char('E'), Rows[size_t(row)].MemoField);
}

void TfrmBaseBillForm::tbAnnexFileClick()
{
    // The folder name is made at the first use and kept, so later clicks open the same
    // attachments.
    if (AttachFolder.isEmpty()) {
        QString key;
        GetClientKey(key);
        // The upper bound is exclusive, so the random part always has eight digits, from 10000000
        // to 99999999.
        AttachFolder = NewAttachFolder(key, QRandomGenerator::global()->bounded(10000000, 100000000));
    }
    ShowBillAttachments(AttachFolder);
}

void TfrmBaseBillForm::nMenuWarePictureClick()
{
    const int row = MainGrid->Row();
    if (row < 1 || row >= int(Rows.size()) || Rows[size_t(row)].WareID.isEmpty())
        return;
    if (BillFormServices.ShowWarePicture)
        BillFormServices.ShowWarePicture(Rows[size_t(row)].WareID);
    else
        notAvailable(nMenuWarePicture->text());
}

// ---- pictures ---------------------------------------------------------------------------------

bool TfrmBaseBillForm::SetBillPicture(int Tab, const QByteArray& Bytes)
{
    // Clearing a picture the panel never showed needs no panel: a load clears all five, and the
    // panel is made when the pictures are first shown or one is set.
    if (Bytes.isEmpty() && !pcBillPicture) {
        // This path never reaches imageOf, so it has to check the index itself before touching the
        // array.
        if (Tab < 0 || Tab >= 5)
            return false;
        BillPictureBytes[Tab].clear();
        return true;
    }
    // The panel has to exist before the label is looked up, since the picture labels belong to it.
    EnsurePicturePanel();
    QLabel* image = imageOf(this, Tab);
    if (!image)
        return false;
    if (Bytes.isEmpty()) {
        image->clear();
        BillPictureBytes[Tab].clear();
        return true;
    }
    QImage picture;
    // Decoded before anything is replaced: unreadable data returns false and leaves the previous
    // picture and its bytes in place.
    if (!decodePicture(Bytes, picture))
        return false;
    image->setScaledContents(true);   // stretched
    image->setPixmap(QPixmap::fromImage(picture));
    // The original bytes are kept, not the decoded image, so saving sends exactly what was loaded
    // without compressing it again.
    BillPictureBytes[Tab] = Bytes;
    return true;
}

bool TfrmBaseBillForm::LoadBillPictureFile(int Tab, const QString& FileName)
{
    QFile f(FileName);
    QByteArray bytes;
    // A file that cannot be opened leaves the array empty and ends in the same message as an
    // unsupported format.
    if (f.open(QIODevice::ReadOnly))
        bytes = f.readAll();
    if (bytes.isEmpty() || !SetBillPicture(Tab, bytes)) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("不支持这种格式的图片！"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return false;
    }
    return true;
}

void TfrmBaseBillForm::nBillImageItem1Click()
{
    // Viewing mode offers no way to replace a picture.
    if (EditMode == QLatin1Char('I'))
        return;
    const QString filter = QStringLiteral("All Image File (*.bmp *.jpg *.jpeg)");
    seam::ModalRequest req{QStringLiteral("OpenFile"), QString(), QString(), QString(), QString(), {{QStringLiteral("filter"), filter}}};
    const QString file = seam::askModal(req, [&] {
                             return QVariant(QFileDialog::getOpenFileName(this, QString(), QString(), filter));
                         }).toString();
    // The current tab is read from the panel, which may not have been made yet. A cancelled dialog
    // returns an empty name and changes nothing.
    EnsurePicturePanel();
    if (!file.isEmpty())
        LoadBillPictureFile(pcBillPicture->currentIndex(), file);
}

void TfrmBaseBillForm::nBillImageItem2Click()
{
    if (!BillFormServices.CaptureScanPicture) {
        notAvailable(nBillImageItem2->text());
        return;
    }
    QByteArray picture;
    EnsurePicturePanel();
    // A capture that returns false is passed over silently. The message appears only when a
    // picture arrived that could not be decoded.
    if (BillFormServices.CaptureScanPicture(picture) && !SetBillPicture(pcBillPicture->currentIndex(), picture))
        ShowMsg(QStringLiteral("错误"), QStringLiteral("不支持这种格式的图片！"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
}

void TfrmBaseBillForm::imgBillImageClick(int Tab)
{
    // An empty tab has nothing to enlarge. The index is used unchecked, so callers must pass 0 to
    // 4, as the event filter does.
    if (BillPictureBytes[Tab].isEmpty())
        return;
    if (BillFormServices.ShowPicture)
        BillFormServices.ShowPicture(BillPictureBytes[Tab], EditMode == QLatin1Char('I'));
    else
        notAvailable(QStringLiteral("图片"));
}

bool TfrmBaseBillForm::BillPicturesShown() const
{
    // Asks whether the panel was hidden on purpose. isVisible would also be false while the form
    // itself is not on screen yet, and loading and saving would then be skipped.
    return !pnlBillPicture->isHidden();
}

void TfrmBaseBillForm::ShowBillPicturePanel(bool Show)
{
    if (Show)
        EnsurePicturePanel();
    // Made visible before the load below, because LoadBillPictures returns at once while the panel
    // is hidden.
    pnlBillPicture->setVisible(Show);
    // Setting the mark fires the toggled signal, which calls this method again. The comparison
    // ends that: the inner call finds the mark already right.
    if (tbBillPicture && tbBillPicture->isChecked() != Show)
        tbBillPicture->setChecked(Show);
    if (Show && BillID > 0)
        LoadBillPictures(BillID);
}

void TfrmBaseBillForm::LoadBillPictures(int ID)
{
    // Hidden pictures are not fetched, which spares an ordinary bill the transfer. They are loaded
    // when the panel is opened.
    if (!BillPicturesShown() || ID <= 0 || !DataModule1)
        return;
    EnsurePicturePanel();
    // Starts at -1, so a call that leaves the result untouched counts as failed.
    int result = -1;
    TClientDataSet* ds = DataModule1->QueryDataSet;
    if (!DataModule1->TryCall(disp::LoadBillPictures, GetOperatorID(), GetCompanyID(), ID, BillType, Var(result)) || result < 0) {
        return;
    }
    if (DataModule1->TryOpen(ds) && !ds->IsEmpty()) {
        ds->First();
        for (int i = 0; i < 5; ++i) {
            const QString caption = ds->FieldByName(QStringLiteral("PicCaption%1").arg(i + 1))->AsString();
            // A page without a caption gets a numbered one: index 0 becomes 图片1.
            pcBillPicture->setTabText(i, caption.isEmpty() ? QStringLiteral("图片%1").arg(i + 1) : caption);
            // An empty field clears its tab, so no picture from the bill shown before remains.
            SetBillPicture(i, ds->FieldByName(QStringLiteral("BillPicture%1").arg(i + 1))->Value().toByteArray());
        }
        edtPageName->setText(pcBillPicture->tabText(pcBillPicture->currentIndex()));
    }
    // The dataset is shared by the data module and is released for the next query whether or not
    // rows came back.
    ds->Close();
}

// Returns 0 when there is nothing to do, -1 when the call itself fails, and otherwise the server's
// result. With the panel hidden nothing is sent, so pictures that were never loaded cannot be
// overwritten with blanks.
int TfrmBaseBillForm::SaveBillPictures(int ID)
{
    if (!BillPicturesShown() || ID <= 0 || !DataModule1)
        return 0;
    EnsurePicturePanel();
    QVariant pictures[5];
    // An empty tab stays an invalid QVariant rather than an empty byte array.
    for (int i = 0; i < 5; ++i)
        if (!BillPictureBytes[i].isEmpty())
            pictures[i] = BillPictureBytes[i];
    int result = -1;
    if (!DataModule1->TryCall(disp::SaveBillPictures, GetOperatorID(), GetCompanyID(), ID, BillType, pcBillPicture->tabText(0),
                              pcBillPicture->tabText(1), pcBillPicture->tabText(2), pcBillPicture->tabText(3), pcBillPicture->tabText(4),
                              pictures[0], pictures[1], pictures[2], pictures[3], pictures[4], Var(result)))
        return -1;
    return result;
}

// ---- the default header -------------------------------------------------------------------------

void TfrmBaseBillForm::LoadDefaultHead()
{
    // Defaults are kept per database and bill type, so two databases or two types never share
    // them.
    const QString section = BillDefaultsSection(GetLoginDBName(), BillType);
    // The position k ties this array to the edit names below and to BillDefaultKeys: client,
    // freight, store, person, branch, account. A change of order in one must be made in all three.
    QString* ids[6] = {&ClientID, &FreightID, &StockID, &PersonID, &BranchID, &AccountID};
    // The header edits by the names the bill forms give them.
    const QStringList edits[6] = {{QStringLiteral("object_edit"), QStringLiteral("Client_Edit")},
                                  {QStringLiteral("Freight_Edit")},
                                  {QStringLiteral("stock_edit"), QStringLiteral("Stock_Edit")},
                                  {QStringLiteral("person_edit")},
                                  {QStringLiteral("project_edit"), QStringLiteral("Branch_Edit")},
                                  {QStringLiteral("Account_edit"), QStringLiteral("account_edit")}};
    QString names[6];
    bool found[6] = {};
    for (int k = 0; k < 6; ++k) {
        const TBillDefaultKey& key = BillDefaultKeys()[size_t(k)];
        // The current id is passed as the default, so a header value survives when no setting is
        // stored for it.
        const QString id = ReadClientIni(QString::fromLatin1(key.Key), *ids[k], section).trimmed();
        *ids[k] = id;
        if (id.isEmpty())
            continue;
        GetLongName(QString::fromLatin1(key.Table), id, names[k]);
        found[k] = true;
        // The client also decides how prices are applied, so its price mode is read along with the
        // name.
        if (k == 0) {
            QString mode;
            LookupFieldBySelfID(QStringLiteral("AAAAABY"), id, QStringLiteral("ApplyPriceMode"), mode);
            bool ok = false;
            ClientApplyPriceMode = mode.trimmed().toInt(&ok);
            // toInt gives 0 for unreadable text, which could be mistaken for a real mode 0. The
            // flag separates the two, and -1 stands for no mode.
            if (!ok)
                ClientApplyPriceMode = -1;
        }
    }
    for (int k = 0; k < 6; ++k) {
        // Edits without a default keep the text they have.
        if (!found[k])
            continue;
        // The forms name these edits differently, so they are searched for by name regardless of
        // case and the first match takes the text. A form without such an edit is simply passed
        // over.
        for (QLineEdit* e : findChildren<QLineEdit*>())
            if (edits[k].contains(e->objectName(), Qt::CaseInsensitive)) {
                e->setText(names[k]);
                break;
            }
    }
}

void TfrmBaseBillForm::tbDefaultBillClick()
{
    // The header is refilled only when the dialog reports a change; cancelling leaves what the
    // user has already entered.
    if (EditBillDefaults(BillType))
        LoadDefaultHead();
}

// ---- devices --------------------------------------------------------------------------------------

void TfrmBaseBillForm::tbElectronicScaleClick(int Tag)
{
    if (!BillFormServices.ReadScale) {
        notAvailable(QStringLiteral("直连电子称"));
        return;
    }
    double weight = 0, total = 0;
    if (!BillFormServices.ReadScale(weight, total)) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("读取电子称数量失败，请检查电子称是否正确连接!"));
        return;
    }
    // A weight of 2.5 with a total of 20 gives a unit price of 8. With a weight of 0 the total is
    // used as it is, which avoids a division by zero.
    const double unitPrice = weight != 0 ? total / weight : total;
    const QString mode = ReadClientIni(QStringLiteral("ElectronicScaleMode"), QStringLiteral("0"), QStringLiteral("ClientConfig"));
    const int row = MainGrid->Row();
    if (row < 1 || row >= int(Rows.size()))
        return;
    // The command's number selects the target: 1 and 2 fill the two figure columns, 3 fills the
    // quantity.
    const int col = Tag == 1 ? BillColFigure1 : Tag == 2 ? BillColFigure2 : BillColQuantity;
    MainGrid->SetCellByColID(col, row, RoundToKindStr(1, weight));
    CurRow = row;
    CalcRow(MainGrid, Rows, BillColFigure1);
    // Mode 0, also the default when nothing is stored, takes the scale's total and unit price into
    // the row. In other modes only the weight is taken from the scale.
    if (mode.trimmed() == QLatin1String("0")) {
        MainGrid->SetCellByColID(BillColSumTo, row, RoundToKindStr(3, total));
        MainGrid->SetCellByColID(BillColPrice, row, RoundToKindStr(2, unitPrice));
        CalcRow(MainGrid, Rows, BillColPrice);
    }
}

void TfrmBaseBillForm::MoveToNextEntryCell()
{
    // As Enter moves with the grid's AutoNext: the next column that is not read-only, after the
    // row's last shown column the first such column of the next row; the last row keeps its cell.
    TGridCols* cols = MainGrid->GridCols();
    // The grid and its column list may differ in length; the smaller count keeps Items within
    // range.
    const int count = std::min(MainGrid->ColCount(), cols->Count());
    auto entry = [cols](int c) { return !cols->Items(c)->ReadOnly() && cols->Items(c)->Width > 0; };
    // The scan along the row stops at the first column of width 0, which counts as the end of the
    // shown columns. From column 3 with 4 read-only and 5 open, it lands on 5.
    for (int c = MainGrid->Col() + 1; c < count && cols->Items(c)->Width > 0; ++c)
        if (entry(c)) {
            MainGrid->FocusCell(c, MainGrid->Row(), true);
            return;
        }
    if (MainGrid->Row() >= MainGrid->RowCount() - 1)
        return;
    // The next row is searched from the first column after the fixed ones, and here hidden columns
    // are stepped over instead of ending the search.
    for (int c = MainGrid->FixedCols(); c < count; ++c)
        if (entry(c)) {
            MainGrid->FocusCell(c, MainGrid->Row() + 1, true);
            return;
        }
}

void TfrmBaseBillForm::MainGridEnter()
{
    InputControl = MainGrid;
    // The grid takes the focus back from its own editor: the edit under way keeps its text.
    if (OpenEdit.open)
        return;
    // Records where the user arrives and what the cell holds, as the text against which a later
    // change is measured.
    CurRow = MainGrid->Row();
    CurCol = MainGrid->GetCurColID();
    OldCellText = MainGrid->GetCellByColID(CurCol, CurRow);
}

void TfrmBaseBillForm::SQLDataSetAfterClose(TClientDataSet* DataSet)
{
    // Parameters, filter and sort order would otherwise carry over to the next query on the same
    // dataset, which may lack those fields or show only part of its rows.
    DataSet->Params.Clear();
    DataSet->SetFiltered(false);
    DataSet->SetIndexFieldNames(QString());
    DataSet->SetFilter(QString());
}

void TfrmBaseBillForm::FormActivate()
{
    TfrmBaseForm::FormActivate();
    // Only the toolbar's mirror buttons are placed by hand; the designed row has its layout.
    if (!pnlBottom->layout())
        LayoutBottomButtons(pnlBottom);
}

void TfrmBaseBillForm::tbCashBoxClick()
{
    // The drawer belongs to another subsystem, so the command works only once that service has
    // been set.
    if (BillFormServices.OpenCashBox)
        BillFormServices.OpenCashBox();
    else
        notAvailable(tbCashBox->text());
}
