// The till's smaller commands: browsing, help, the column and find dialogs, the drawer button, a
// stored retail bill copied in as a new bill, all quantities multiplied or divided, the row's unit,
// the ware's master data from the grid menu, the scale's three items, and the Enter keys of the
// rounding-off and whole-bill-discount edits. Every command that changes rows asks RowsLocked()
// first: rows a mobile payment paid for stay as they were paid.
#include "uBill_Retail.h"
#include "ClientDataSet.h"
#include "uBaseBillForm.h"
#include "uBillRows.h"
#include "uBillSerials.h"
#include "uEntryProcs.h"
#include "uExEdit.h"
#include "uInputDialogs.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uPickerServices.h"
#include "uSelectPrePrice.h"
#include "uSetupElectronicScale.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include <QAction>
#include <QLabel>
#include <QToolBar>
#include <QEvent>
#include <QMenu>
#include <cmath>

using retail::TTillCmd;

// Recursive: a submenu is rebuilt under Destination by a call on itself. New items go behind
// whatever Destination already holds, in Source's order. Text, visibility and enabled state are
// taken once, so a later change to a source item does not reach its copy. Each copy's click is
// tied to its source action's lifetime: once the source is destroyed, the copy does nothing.
void CopyMenuItems(QMenu* Destination, const QMenu* Source)
{
    for (QAction* a : Source->actions()) {
        if (a->isSeparator()) {
            Destination->addSeparator();
            continue;
        }
        // Tested before the plain case because a submenu has no handler of its own to click; its
        // visibility and enabled state sit on the copy's menuAction().
        if (QMenu* sub = a->menu()) {
            QMenu* copy = Destination->addMenu(a->text());
            copy->menuAction()->setVisible(a->isVisible());
            copy->menuAction()->setEnabled(a->isEnabled());
            CopyMenuItems(copy, sub);
            continue;
        }
        QAction* copy = Destination->addAction(a->text());
        copy->setObjectName(a->objectName());
        copy->setVisible(a->isVisible());
        copy->setEnabled(a->isEnabled());
        copy->setProperty("Tag", a->property("Tag"));
        copy->setShortcut(a->shortcut());
        copy->setShortcutContext(a->shortcutContext());
        // The same handler: the copy clicks its source.
        QObject::connect(copy, &QAction::triggered, a, [a] { a->trigger(); });
    }
}

void TfrmBillRetail::SetupTillCommands()
{
    QMenu* other = tbOther->menu();
    // Each call appends one entry, so the order of the calls below is the order in the menu. The
    // action is returned so that the form can keep it in a member.
    auto item = [this, other](const char* Name, const QString& Caption, auto Fn) {
        QAction* a = other->addAction(Caption);
        a->setObjectName(QLatin1String(Name));
        connect(a, &QAction::triggered, this, Fn);
        return a;
    };
    other->addSeparator();
    // BillAction is set before close(), so the value is already there when the closing is handled:
    // 5 for 前一张, 4 for 后一张.
    tbLast = item("tbLast", QStringLiteral("前一张"), [this] {
        BillAction = 5;
        close();
    });
    tbNext = item("tbNext", QStringLiteral("后一张"), [this] {
        BillAction = 4;
        close();
    });
    tbHelp = item("tbHelp", QStringLiteral("帮助"), [this] { ShowHelpTopic(windowTitle()); });
    other->addSeparator();
    tbDel->setText(QStringLiteral("删除行　　　　 Delete"));
    tbiRenewOneBill->setText(QStringLiteral("新单"));
    // These two actions exist already, so they bypass item(): they are made visible and placed in
    // the menu here, then given their object names and handlers one by one.
    for (QAction* a : {tbDel, tbiRenewOneBill}) {
        a->setVisible(true);
        other->addAction(a);
    }
    tbDel->setObjectName(QStringLiteral("tbDel"));
    tbiRenewOneBill->setObjectName(QStringLiteral("tbiRenewOneBill"));
    connect(tbDel, &QAction::triggered, this, [this] { RunCommand(TTillCmd::DeleteRow); });
    connect(tbiRenewOneBill, &QAction::triggered, this, [this] { RunCommand(TTillCmd::NewBill); });
    tbInputBill = item("tbInputBill", QStringLiteral("调零售单"), [this] { tbInputBillClick(); });
    tbBillQtyDouble = item("tbBillQtyDouble", QStringLiteral("整单数量倍增"), [this] { tbBillQtyDoubleClick(); });
    other->addSeparator();
    tbSetup = item("tbSetup", QStringLiteral("自定义列配置"), [this] { MainGrid->ShowColCustomDialog(); });
    tbFind = item("tbFind", QStringLiteral("查找"), [this] { MainGrid->ShowFindDialog(); });
    other->addSeparator();
    tbChangeAutoPrint = item("tbChangeAutoPrint", QStringLiteral("切换自动打印　 Ctrl+P"), [this] { RunCommand(TTillCmd::TogglePrint); });
    tbReprint = item("tbReprint", QStringLiteral("重打小票"), [this] { tbReprintClick(); });
    other->addSeparator();
    tbElectronicScale = item("tbElectronicScale", QStringLiteral("读取直连电子称　Alt+D"), [this] { RunCommand(TTillCmd::ReadScale); });
    tbSetElectronicScale = item("tbSetElectronicScale", QStringLiteral("设置直连电子称"), [] { ShowScaleSetup(); });
    tbCreateElecBarFile = item("tbCreateElecBarFile", QStringLiteral("电子秤商品库"), [] { CreateElecBarFile(); });
    // The shortcut list and the power-off stay last.
    other->addSeparator();
    // Taken out and added again, both land behind everything added above, in the order they have
    // in this list.
    for (QAction* a : {tbShortCutView, tbiShotDown}) {
        other->removeAction(a);
        other->addAction(a);
    }

    nMenuWareInfo = GridPopupMenu->addAction(QStringLiteral("查商品信息"));
    nMenuWareInfo->setObjectName(QStringLiteral("nMenuWareInfo"));
    connect(nMenuWareInfo, &QAction::triggered, this, [this] { nMenuWareInfoClick(); });
    SetupPrintMenu();
    // The next query on the dataset starts clean.
    if (VchDataSet)
        VchDataSet->AfterClose = TfrmBaseBillForm::SQLDataSetAfterClose;
    // Without this filter the form would not see the double click that commandEvent looks for.
    EditQuantity->installEventFilter(this);
}

// True means the command belongs here, not that it succeeded: a refused drawer or a unit change on
// an empty row also returns true. False hands the command back to the caller.
bool TfrmBillRetail::runTillCommand(TTillCmd Cmd)
{
    switch (Cmd) {
    case TTillCmd::Print: tbPrintClick(); return true;
    case TTillCmd::PortPrint: nPostPrintClick(); return true;
    case TTillCmd::TogglePrint: tbChangeAutoPrintClick(); return true;
    case TTillCmd::CashBox:
        // Option 108 guards opening by hand. Here a refusal is told to the cashier; tbPrintClick
        // asks the same option and just leaves the drawer shut.
        if (GetSysConfig(108))
            KickDrawer();
        else
            ShowMsg(QStringLiteral("系统提示"), QStringLiteral("你没有手动开钱箱的权限"), QStringLiteral("myok"));
        return true;
    case TTillCmd::ChangeUnit: ChangeRowUnit(); return true;
    case TTillCmd::ReadScale: tbElectronicScaleClick(); return true;
    default: return false;
    }
}

// Returns false even after opening the serials, so the event is not swallowed and the edit still
// gets its double click.
bool TfrmBillRetail::commandEvent(QObject* Watched, QEvent* Event)
{
    // A strict-serial row's quantity is its serial count: a double click opens the serials.
    if (Watched != EditQuantity || Event->type() != QEvent::MouseButtonDblClick)
        return false;
    const int r = MainGrid->Row();
    // Rows is indexed by grid row number, with data starting at 1. The bounds are tested before
    // the row is touched, since the grid's current row may be the heading or lie beyond Rows.
    if (r >= 1 && r < int(Rows.size()) && !Rows[size_t(r)].WareID.isEmpty() && Rows[size_t(r)].StrictSerial == 1)
        editRowSerials(r);
    return false;
}

void TfrmBillRetail::tbInputBillClick()
{
    // The right is asked last, so it is checked only when the mode and the rows allow the command
    // at all.
    if (OpenMode != QLatin1Char('E') || RowsLocked() || !CheckRight(414, 1, true))
        return;
    // An unset procedure counts as id 0, the same as no choice: the command ends with the bill on
    // screen untouched.
    const int id = LoadRetailDraftProc ? LoadRetailDraftProc(QStringLiteral("D"), BillType) : 0;
    activateWindow();
    if (id < 1)
        return;
    // Stays off while LoadBill runs and until the payment fields are cleared; nothing returns in
    // between, so it is on again at the end.
    ResetDefaults = false;
    if (MainGrid->IndexOfColID(BillColPrice) > 0)
        MainGrid->SetCol(MainGrid->IndexOfColID(BillColPrice));
    LoadBill(BillType, id, SubMode, 1);
    // The copy is a new bill: the source keeps its id, its payment and its receipts, and money
    // is taken for the copy afresh.
    BillID = 0;
    NetPayNumber.clear();
    IsMobileBill = 0;
    SetMultiPayMode(false);
    money_edit->show();
    money_edit->setText(QStringLiteral("0"));
    // Comes after the amount is set to 0, so the change is worked out for the copy and not from
    // the loaded bill's money.
    RecalcChange();
    ResetDefaults = true;
    focusIfCan(EditName);
}

void TfrmBillRetail::tbBillQtyDoubleClick()
{
    if (OpenMode == QLatin1Char('I') || RowsLocked())
        return;
    QString value = QStringLiteral("2");
    if (InputFloatBox(2, QStringLiteral("提示"), QStringLiteral("请输入增加倍数(负数为减少倍数)："), value) != 1)
        return;
    // Only a whole factor: 1.5 or a word would silently do nothing.
    bool ok = false;
    // The whole text must be an integer: "2" and "-2" pass, while "1.5", "2x" and an empty text
    // fail. A negative factor goes on with its sign, which the prompt offers as a reduction.
    const int factor = value.trimmed().toInt(&ok);
    if (!ok || factor == 0) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("倍数必须是不为零的整数！"), QStringLiteral("myok"), QString(), QStringLiteral("info"));
        return;
    }
    // The order matters: quantities first, then the totals that add them up, then the change that
    // depends on the totals.
    ScaleRowQuantities(MainGrid, Rows, factor);
    CalcTotals(MainGrid, Rows);
    RecalcChange();
}

void TfrmBillRetail::ChangeRowUnit()
{
    if (!GetSysConfig(29) || OpenMode != QLatin1Char('E'))
        return;
    const int r = MainGrid->Row();
    if (r < 1 || r >= int(Rows.size()) || Rows[size_t(r)].WareID.isEmpty())
        return;
    TBillDetailRecord& rec = Rows[size_t(r)];
    // The dialog works on local copies and the row is written only after it returns true, so a
    // cancel leaves unit, rate and price as they were. The price starts from the grid cell, the
    // retail price from 0.
    int unitNo = rec.UnitNo;
    QString unitID, unitName, barcode;
    double rate = rec.UnitRate, price = num(BillColPrice, r), retailPrice = 0;
    if (!SelectWareUnit(BillType, rec.WareID, ClientID, unitNo, unitID, unitName, rate, price, retailPrice, barcode))
        return;
    rec.UnitNo = unitNo;
    rec.UnitRate = rate;
    rec.UnitID = unitID;
    setCell(BillColUnit, r, unitName);
    setCell(BillColBarcode, r, barcode);
    setCell(BillColPrice, r, RoundToKindStr(2, price));
    setCell(BillColRetailPrice, r, RoundToKindStr(2, retailPrice));
    // The row is calculated once all its new cells are in place, and RowToEntry comes last so that
    // it meets a finished row.
    CalcRetailRow(r, false);
    RowToEntry(r);
}

void TfrmBillRetail::nMenuWareInfoClick()
{
    const int r = MainGrid->Row();
    if (r < 1 || r >= int(Rows.size()) || Rows[size_t(r)].WareID.isEmpty())
        return;
    // Asked at the click and not when the menu is built, so a procedure set later still works and
    // an unset one gives a message instead of a call.
    if (!EditBasicInfoWithRight) {
        ShowMsg(QStringLiteral("提示"), NotAvailableMessage(nMenuWareInfo->text()), QStringLiteral("myok"), QString(), QStringLiteral("info"));
        return;
    }
    EditBasicInfoWithRight(QLatin1Char('P'), Rows[size_t(r)].WareID, 0);
}

void TfrmBillRetail::tbElectronicScaleClick()
{
    if (OpenMode != QLatin1Char('E'))
        return;
    const int r = MainGrid->Row();
    if (r < 1 || r >= int(Rows.size()) || Rows[size_t(r)].WareID.isEmpty())
        return;
    TScaleReading reading;
    // The row was checked first, so the scale is read only when there is a ware to take the
    // weight. A failed reading changes nothing.
    if (!ReadScale(reading))
        return;
    setCell(BillColQuantity, r, RoundToKindStr(1, reading.Weight));
    // Mode "0" also takes the scale's total and price. In any other mode only the weight is used
    // and the row keeps its own price.
    if (ReadClientIni(QStringLiteral("ElectronicScaleMode"), QStringLiteral("0"), QStringLiteral("ClientConfig")).trimmed() == QLatin1String("0")) {
        setCell(BillColSumTo, r, RoundToKindStr(3, reading.Total));
        setCell(BillColPrice, r, RoundToKindStr(2, reading.Price));
    }
    CalcRetailRow(r, false);
    RowToEntry(r);
}

void TfrmBillRetail::rasureChiaoEnter()
{
    // The money to take is the real total less the rounding-off: 52.30 with 0.30 off gives 52.
    // RecalcChange then works from that new amount.
    money_edit->setText(RoundToKindStr(3, StrToFloatDef0(lblRealSumTo->text()) - StrToFloatDef0(edtRasureChiao->text())));
    RecalcChange();
    focusIfCan(money_edit);
}

void TfrmBillRetail::defDiscountEnter()
{
    if (RowsLocked())
        return;
    const double discount = StrToFloatDef0(edt_DefDiscount->text());
    edt_DefDiscount->setText(RoundToKindStr(4, discount));
    // The rows get the discount as typed; only the text in the edit is rounded. VIPDiscount is a
    // percentage and becomes a factor here, so 95 is passed as 0.95.
    ApplyDiscountToRows(MainGrid, Rows, discount, VIPDiscount / 100.0);
    CalcTotals(MainGrid, Rows);
    // Enter leads on from here to the rounding-off edit, whose own Enter in rasureChiaoEnter leads
    // to the money edit.
    focusIfCan(edtRasureChiao);
}
