// The widgets of the bill form base, one builder per panel: the menus and actions, the toolbar
// with its items, the header strip, the client area (detail grid, pay grid, audit and picture
// panels) and the bottom buttons.
#include "ClientDataSet.h"
#include "uBaseBillForm.h"
#include "uDataModule.h"
#include "uStringExGrid.h"
#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Creates an action inside the menu, which owns it, and gives it an object name so that it can be
// looked up. The caller stores the returned pointer in a form field.
QAction* menuItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& key = {})
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    // The default key is an empty sequence, so items called without one, such as nBillMemoField,
    // carry no shortcut.
    if (!key.isEmpty())
        a->setShortcut(key);
    return a;
}

// The parent owns the frame, so nothing here deletes it. The object name repeats the field name
// and has to follow it when a field is renamed.
QFrame* panel(QWidget* parent, const char* name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    return f;
}

QLabel* label(QWidget* parent, const char* name, const QString& caption)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// A width of 0 leaves the edit at its natural minimum. A larger one sets a lower limit only, so
// the layout may still widen the edit.
QLineEdit* edit(QWidget* parent, const char* name, int width = 0)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (width > 0)
        e->setMinimumWidth(width);
    return e;
}

} // namespace

// Builds the fixed part of the form once. The root layout stacks its parts in call order, so
// toolbar, header, client area and buttons appear from top to bottom. The picture tabs, the pay
// grid and the audit rows have builders of their own further down, which fill panels made here.
void TfrmBaseBillForm::buildDesign()
{
    setWindowTitle(QStringLiteral("通用单据基类"));
    resize(900, 560);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    buildMenus();
    buildToolbar(root);
    buildHeader(root);
    buildClient(root);
    buildBottom(root);
    VchDataSet = new TClientDataSet(this, QStringLiteral("VchDataSet"));
    QueryDataSet = new TClientDataSet(this, QStringLiteral("QueryDataSet"));
    SQLDataSet = new TClientDataSet(this, QStringLiteral("SQLDataSet"));
    ExcelQuery = new TClientDataSet(this, QStringLiteral("ExcelQuery"));
    VchDataSet->ProviderName = QStringLiteral("VchProvider");
    QueryDataSet->ProviderName = QStringLiteral("QueryProvider");
    SQLDataSet->ProviderName = QStringLiteral("QueryProvider2");
    // Without a data module the form is still built and its data sets simply get no server.
    // ExcelQuery is left out of the list: it receives neither a provider nor a server here.
    if (DataModule1)
        for (TClientDataSet* ds : {VchDataSet, QueryDataSet, SQLDataSet})
            ds->RemoteServer = DataModule1->ComConnect;
    // Single shot: each start fires once at most. Neither an interval nor a start is set here.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    // Comes last because by now the menus, toolbar items, header fields, detail grid, data sets
    // and timer all have their pointers.
    wireCommands();
}

// Menus and actions first: the toolbar's drop-downs and the grid look them up.
void TfrmBaseBillForm::buildMenus()
{
    // The print subsystem's menus when it is installed; else a plain menu whose items ask the
    // bill's print service.
    if (CreatePrintMenuProc) {
        // The same hook is called twice, the second argument choosing between the bill menu and
        // the barcode menu. Only PrintPopupMenu has a fallback below; without the hook this
        // function leaves pmBarCode untouched.
        PrintPopupMenu = CreatePrintMenuProc(this, fmBill);
        pmBarCode = CreatePrintMenuProc(this, fmBarCode);
    }
    // Tests the menu and not the hook, so the plain menu also steps in when the hook exists but
    // returns null.
    if (!PrintPopupMenu) {
        PrintPopupMenu = new QMenu(this);
        PrintPopupMenu->setObjectName(QStringLiteral("PrintPopupMenu"));
    }
    // These actions are shared: buildToolbar puts the same objects into the drop-down of tbExport.
    // Disabling or renaming one therefore shows in both places, and an item added here turns up on
    // the toolbar too.
    PopupGridExport = new QMenu(this);
    PopupGridExport->setObjectName(QStringLiteral("PopupGridExport"));
    mSaveToExcel = menuItem(PopupGridExport, "mSaveToExcel", QStringLiteral("导出到EXCEL"));
    mSaveToDoc = menuItem(PopupGridExport, "mSaveToDoc", QStringLiteral("导出到Word"));
    mSaveToHTML = menuItem(PopupGridExport, "mSaveToHTML", QStringLiteral("导出到HTML"));
    nExcelToInput = menuItem(PopupGridExport, "nExcelToInput", QStringLiteral("从EXCEL导入"));
    GridPopupMenu = new QMenu(this);
    GridPopupMenu->setObjectName(QStringLiteral("GridPopupMenu"));
    // The key is only written in the caption here and in the next item. Neither action gets a
    // shortcut, so Insert and Delete do not reach them through Qt's shortcut handling.
    nMenuInsertRow = menuItem(GridPopupMenu, "nMenuInsertRow", QStringLiteral("插入一新行　Insert"));
    nMenuDeleteRow = menuItem(GridPopupMenu, "nMenuDeleteRow", QStringLiteral("删除当前行　Delete"));
    nMenuWareInfo = menuItem(GridPopupMenu, "nMenuWareInfo", QStringLiteral("查看商品信息"), QKeySequence(Qt::Key_F8));
    nMoreUnitQtyInput = menuItem(GridPopupMenu, "nMoreUnitQtyInput", QStringLiteral("录入辅助数量"), QKeySequence(Qt::Key_F9));
    nBillMemoField = menuItem(GridPopupMenu, "nBillMemoField", QStringLiteral("行自定义字段"));
    nMenuWarePicture = menuItem(GridPopupMenu, "nMenuWarePicture", QStringLiteral("显示商品图片"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    nMenuSourceBill = menuItem(GridPopupMenu, "nMenuSourceBill", QStringLiteral("查看原始订单"));
    ActionPrint = new QAction(QStringLiteral("单据打印"), this);
    ActionPrint->setObjectName(QStringLiteral("ActionPrint"));
    ActionPrint->setShortcut(QKeySequence(Qt::Key_F12));
    ActionCostPrice = new QAction(QStringLiteral("成本单价"), this);
    ActionCostPrice->setObjectName(QStringLiteral("ActionCostPrice"));
    ActionCostPrice->setShortcut(QKeySequence(Qt::Key_F6));
    // Qt delivers an action's shortcut only through a widget that holds the action. These two are
    // put in no menu here, so they are attached to the form itself.
    addAction(ActionPrint);
    addAction(ActionCostPrice);
    // Takes the field by reference, so one call both creates the menu and fills the member. Each
    // menu belongs to the form.
    auto menu = [this](QMenu*& m, const char* name) {
        m = new QMenu(this);
        m->setObjectName(QString::fromLatin1(name));
    };
    menu(PopupMenu_MenuWare, "PopupMenu_MenuWare");
    menu(PopupMenu_MenuClient, "PopupMenu_MenuClient");
    menu(PopupMenu_MenuStock, "PopupMenu_MenuStock");
    menu(PopupMenu_MenuPerson, "PopupMenu_MenuPerson");
    menu(PopupMenu_MenuBranch, "PopupMenu_MenuBranch");
    // These four actions start without text; the object name is all that identifies them at this
    // point.
    pm_Bill_89 = menuItem(PopupMenu_MenuWare, "pm_Bill_89", QString());
    pm_Bill_90 = menuItem(PopupMenu_MenuWare, "pm_Bill_90", QString());
    pm_Bill_57 = menuItem(PopupMenu_MenuWare, "pm_Bill_57", QString());
    pm_Bill_67 = menuItem(PopupMenu_MenuClient, "pm_Bill_67", QString());
}

// Fills the toolbar from left to right in call order. A drop-down has to be created by sub()
// before the items that name it as their parent, and moving a line moves the button.
void TfrmBaseBillForm::buildToolbar(QVBoxLayout* root)
{
    TBToolbar1 = new TTBToolbar(this, QStringLiteral("TBToolbar1"));
    TBToolbar1->setWindowTitle(QStringLiteral("功能按钮窗口"));
    root->addWidget(TBToolbar1);
    const QKeySequence none;
    auto alt = [](Qt::Key k) { return QKeySequence(Qt::ALT | k); };
    auto ctrlAlt = [](Qt::Key k) { return QKeySequence(Qt::CTRL | Qt::ALT | k); };
    // Stores the new item in the member passed by reference and also returns it, which lets a
    // caller chain a setting such as Tag onto the call.
    auto item = [this](TTBItem*& field, const char* name, const QString& caption, const QKeySequence& key, bool shown,
                       TTBSubmenuItem* parent = nullptr) {
        field = new TTBItem(this, QString::fromLatin1(name), caption, key);
        // Hidden before it is added: the toolbar and the menu then build the item once, not
        // again for the change.
        field->setVisible(shown);
        // The parent pointer is read at the time of the call. One that is still null would not
        // fail but would put the item straight on the toolbar, so the order of the calls below
        // matters.
        if (parent)
            parent->AddItem(field);
        else
            TBToolbar1->AddItem(field);
        return field;
    };
    // Drop-downs go on the toolbar itself, one level deep; unlike item() this takes no parent and
    // no visibility.
    auto sub = [this](TTBSubmenuItem*& field, const char* name, const QString& caption, const QKeySequence& key) {
        field = new TTBSubmenuItem(this, QString::fromLatin1(name), caption, key);
        TBToolbar1->AddItem(field);
        return field;
    };
    sub(tbOpenBill, "tbOpenBill", QStringLiteral("打开"), none);
    item(tbOpen, "tbOpen", QStringLiteral("打开单据"), alt(Qt::Key_O), true, tbOpenBill);
    item(tbCopyBill, "tbCopyBill", QStringLiteral("复制单据"), none, true, tbOpenBill);
    item(tbLast, "tbLast", QStringLiteral("前一张"), alt(Qt::Key_L), true, tbOpenBill);
    item(tbNext, "tbNext", QStringLiteral("后一张"), alt(Qt::Key_N), true, tbOpenBill);
    item(tbLastDraft, "tbLastDraft", QStringLiteral("前一张草稿"), ctrlAlt(Qt::Key_L), true, tbOpenBill);
    item(tbNextDraft, "tbNextDraft", QStringLiteral("后一张草稿"), ctrlAlt(Qt::Key_N), true, tbOpenBill);
    // From here to tbBillGain the items start hidden. They exist and can be reached through their
    // fields, but stay out of sight until something sets them visible.
    item(tbAdd, "tbAdd", QStringLiteral("增加"), none, false);
    item(tbEdit, "tbEdit", QStringLiteral("修改"), none, false);
    item(tbDel, "tbDel", QStringLiteral("删除"), none, false);
    item(tbClear, "tbClear", QStringLiteral("清空"), none, false);
    item(tbAutoAssign, "tbAutoAssign", QStringLiteral("自动分配"), none, false);
    item(tbRecast, "tbRecast", QStringLiteral("重新结算"), none, false);
    item(tbBalance, "tbBalance", QStringLiteral("保存结算"), none, false);
    item(tbProgress, "tbProgress", QStringLiteral("收款过程"), none, false);
    item(tbAccount, "tbAccount", QStringLiteral("科目详情"), QKeySequence(Qt::Key_F6), false);
    item(tbBillGain, "tbBillGain", QStringLiteral("本单利润"), QKeySequence(Qt::Key_F7), false);
    sub(tbMemberCard, "tbMemberCard", QStringLiteral("会员"), none);
    item(tbDiscountCard, "tbDiscountCard", QStringLiteral("会员卡消费"), QKeySequence(Qt::Key_F4), true, tbMemberCard);
    item(tbSaveValueCard, "tbSaveValueCard", QStringLiteral("储值卡消费"), QKeySequence(Qt::Key_F5), true, tbMemberCard);
    item(tbVoucher, "tbVoucher", QStringLiteral("凭证"), none, true);
    item(tbInputBarCode, "tbInputBarCode", QStringLiteral("条码"), QKeySequence(Qt::Key_F3), true);
    item(tbCashBox, "tbCashBox", QStringLiteral("钱箱"), QKeySequence(Qt::CTRL | Qt::Key_F11), true);
    sub(tbWebPay, "tbWebPay", QStringLiteral("移动支付"), none);
    item(tbZvqPay, "tbZvqPay", QStringLiteral("联盟支付"), none, true, tbWebPay);
    item(tbZvqRefund, "tbZvqRefund", QStringLiteral("联盟退款"), none, true, tbWebPay);
    item(tbALiBaPay, "tbALiBaPay", QStringLiteral("支付宝支付"), none, true, tbWebPay);
    item(tbWeiXinPay, "tbWeiXinPay", QStringLiteral("微信支付"), none, true, tbWebPay);
    // The drop-down itself is not hidden, while all the source items put into it below start
    // hidden.
    sub(tbInputBill, "tbInputBill", QStringLiteral("调单据"), none);
    // Each item's Tag names its source kind (uBillSourceImport.cpp).
    const struct { TTBItem** field; const char* name; const char16_t* caption; int tag; } sources[] = {
        {&tbInputBuyConsult, "tbInputBuyConsult", u"调进货询价单", 101},
        {&tbInputBuyForeplan, "tbInputBuyForeplan", u"调进货计划单", 102}, {&tbInputBuyOrder, "tbInputBuyOrder", u"调进货订单", 103},
        {&tbInputSalQuotation, "tbInputSalQuotation", u"调销售报价单", 104}, {&tbInputSalOrder, "tbInputSalOrder", u"调销售订单", 105},
        {&tbInputShopAsk, "tbInputShopAsk", u"调门店请货单", 106}, {&tbInputAllotForeplan, "tbInputAllotForeplan", u"调配送计划单", 107},
        {&tbInputBuyIn, "tbInputBuyIn", u"调进货入库单", 201}, {&tbInputSalOut, "tbInputSalOut", u"调销售出库单", 202},
        {&tbInputAllotIn, "tbInputAllotIn", u"调配送入库单", 203}, {&tbInputAllotOut, "tbInputAllotOut", u"调配送出库单", 204},
        {&tbInputStockEntrust, "tbInputStockEntrust", u"调委托发货单", 301}, {&tbInputRestockEntrust, "tbInputRestockEntrust", u"调受托收货单", 302},
        {&tbInputBorrowIn, "tbInputBorrowIn", u"调借进单", 303}, {&tbInputLendOut, "tbInputLendOut", u"调借出单", 304},
        {&tbInputMaintainIn, "tbInputMaintainIn", u"调维修品入库单", 305}, {&tbInputMaintainOut, "tbInputMaintainOut", u"调维修品出库单", 306},
    };
    // The source-bill items are shown by the forms that import from source bills.
    for (const auto& s : sources)
        item(*s.field, s.name, QString::fromUtf16(s.caption), none, false, tbInputBill)->Tag = s.tag;
    // The hint spells out the short caption of the drop-down, which has no room for the full
    // wording.
    tbInputBill->SetHint(QStringLiteral("调入原始单据"));
    // Tag 2 goes with the draft command and Tag 1 with the audit command on the next line. The
    // number is independent of caption and position, so either of those can change without
    // touching it.
    item(tbDraft, "tbDraft", QStringLiteral("草稿"), alt(Qt::Key_F), true)->Tag = 2;
    item(tbSave, "tbSave", QStringLiteral("审核"), alt(Qt::Key_S), true)->Tag = 1;
    item(tbAnnexFile, "tbAnnexFile", QStringLiteral("附件"), none, true);
    sub(tbOtherButton, "tbOtherButton", QStringLiteral("其它配置"), none);
    item(tbFind, "tbFind", QStringLiteral("查找"), ctrlAlt(Qt::Key_F), true, tbOtherButton);
    item(tbSetup, "tbSetup", QStringLiteral("配置"), QKeySequence(Qt::CTRL | Qt::Key_P), true, tbOtherButton);
    item(tbFiltrate, "tbFiltrate", QStringLiteral("过滤"), QKeySequence(Qt::CTRL | Qt::Key_G), true, tbOtherButton);
    item(tbDefaultBill, "tbDefaultBill", QStringLiteral("默认单头"), none, true, tbOtherButton);
    item(tbMultiNumber, "tbMultiNumber", QStringLiteral("多编号"), none, true, tbOtherButton);
    item(tbSetElectronicScale, "tbSetElectronicScale", QStringLiteral("设置直连电子称"), none, true, tbOtherButton);
    item(tbElectronicScale1, "tbElectronicScale1", QStringLiteral("读取毛重"), none, true, tbOtherButton);
    item(tbElectronicScale2, "tbElectronicScale2", QStringLiteral("读取皮重"), none, true, tbOtherButton);
    item(tbElectronicScale3, "tbElectronicScale3", QStringLiteral("读取净重"), none, true, tbOtherButton);
    item(tbCheckQty, "tbCheckQty", QStringLiteral("库存检查"), none, true, tbOtherButton);
    item(tbQuantityCol, "tbQuantityCol", QStringLiteral("库存数量"), none, true, tbOtherButton);
    // The one item of this drop-down that starts hidden.
    item(tbUniteSameRow, "tbUniteSameRow", QStringLiteral("合并相同行"), none, false, tbOtherButton);
    item(tbBillContrast, "tbBillContrast", QStringLiteral("单据对比"), none, true, tbOtherButton);
    item(tbSmall, "tbSmall", QStringLiteral("短信"), none, true, tbOtherButton);
    item(tbMemo, "tbMemo", QStringLiteral("备忘"), none, true, tbOtherButton);
    item(tbHelp, "tbHelp", QStringLiteral("帮助"), QKeySequence(Qt::Key_F1), true, tbOtherButton);
    // The drop-down borrows the export menu's actions and makes no copies. PopupGridExport remains
    // their owner, so it has to exist before this point and must outlive their use here.
    sub(tbExport, "tbExport", QStringLiteral("导出"), none);
    for (QAction* a : PopupGridExport->actions())
        tbExport->SubMenu()->addAction(a);
    // Only the drop-down button is made here. PrintPopupMenu already exists by now but is not
    // joined to it in this function.
    sub(tbPrint, "tbPrint", QStringLiteral("打印"), QKeySequence(Qt::Key_F12));
    item(tbBarCode, "tbBarCode", QStringLiteral("标签"), none, true);
    item(tbExit, "tbExit", QStringLiteral("退出"), none, true);
}

// Stacks four rows in pnlTop: title with stamp, bill data, balances and member card. A hidden row
// takes no room in the layout, so the header grows and shrinks as rows are shown or hidden.
void TfrmBaseBillForm::buildHeader(QVBoxLayout* root)
{
    pnlTop = panel(this, "pnlTop");
    auto* top = new QVBoxLayout(pnlTop);
    top->setContentsMargins(6, 4, 6, 2);
    top->setSpacing(2);
    auto* title = new QHBoxLayout;
    lblCaption = label(pnlTop, "lblCaption", QString());
    // font() hands out a copy, so the changes take effect only through the setFont call below. The
    // size is in pixels and does not follow the point size of the default font.
    QFont f = lblCaption->font();
    f.setPixelSize(20);
    f.setBold(true);
    lblCaption->setFont(f);
    lblCaption->setAlignment(Qt::AlignCenter);
    // The stamp is a boxed frame with a label inside. Showing or hiding the frame is enough, as
    // the label goes with it.
    shpAuditingPic = panel(pnlTop, "shpAuditingPic");
    shpAuditingPic->setFrameShape(QFrame::Box);
    auto* stamp = new QHBoxLayout(shpAuditingPic);
    stamp->setContentsMargins(4, 0, 4, 0);
    lblAuditingPic = label(shpAuditingPic, "lblAuditingPic", QStringLiteral("已过账"));
    stamp->addWidget(lblAuditingPic);
    // The form starts without the "已过账" stamp; it appears only once something shows this frame.
    shpAuditingPic->hide();
    // The stretches 1, 2 and 1 centre the caption while the stamp is hidden. At the initial width
    // of 900 the margins leave 888, which splits into 222, 444 and 222. A visible stamp takes its
    // own width first and moves the caption a little to the left.
    title->addStretch(1);
    title->addWidget(lblCaption, 2);
    title->addWidget(shpAuditingPic);
    title->addStretch(1);
    top->addLayout(title);

    pnlTopBottom = panel(pnlTop, "pnlTopBottom");
    auto* row = new QHBoxLayout(pnlTopBottom);
    row->setContentsMargins(0, 0, 0, 0);
    // The date label and both date edits share a frame of their own, so they can be hidden or
    // moved as one unit inside the row.
    pnlFrame = panel(pnlTopBottom, "pnlFrame");
    auto* frame = new QHBoxLayout(pnlFrame);
    frame->setContentsMargins(0, 0, 0, 0);
    lblBillDate = label(pnlFrame, "lblBillDate", QStringLiteral("录单日期"));
    edtBillDate = edit(pnlFrame, "edtBillDate", 90);
    // A date is "YYYY-MM-DD": nothing else can be typed into it.
    edtBillDate->setMaxLength(10);
    // The pattern takes 0 to 10 digits and dashes in any order. An empty edit and a half-typed
    // "2024-0" both pass, since typing has to go through such states; whether the text is a real
    // date is not decided here. The edit owns the validator.
    edtBillDate->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]{0,10}")), edtBillDate));
    // This edit has neither a label nor a buddy of its own, and no validator.
    edtBillDateTime = edit(pnlFrame, "edtBillDateTime", 140);
    frame->addWidget(lblBillDate);
    frame->addWidget(edtBillDate);
    frame->addWidget(edtBillDateTime);
    row->addWidget(pnlFrame);
    lblBillNumber = label(pnlTopBottom, "lblBillNumber", QStringLiteral("单据编号"));
    edtBillNumber = edit(pnlTopBottom, "edtBillNumber", 150);
    lblOperatorName = label(pnlTopBottom, "lblOperatorName", QStringLiteral("制单人"));
    edtOperatorName = edit(pnlTopBottom, "edtOperatorName", 80);
    // The operator is shown, not typed; code can still set the text. The same holds for
    // edtSaveTimes.
    edtOperatorName->setReadOnly(true);
    lblSaveTimes = label(pnlTopBottom, "lblSaveTimes", QStringLiteral("审核日期"));
    edtSaveTimes = edit(pnlTopBottom, "edtSaveTimes", 90);
    edtSaveTimes->setReadOnly(true);
    // The casts are needed because a braced list in a range-for must have a single element type,
    // and QLabel* and QLineEdit* do not agree on one. The list order is the order on screen.
    for (QWidget* w : {static_cast<QWidget*>(lblBillNumber), static_cast<QWidget*>(edtBillNumber),
                       static_cast<QWidget*>(lblOperatorName), static_cast<QWidget*>(edtOperatorName),
                       static_cast<QWidget*>(lblSaveTimes), static_cast<QWidget*>(edtSaveTimes)})
        row->addWidget(w);
    row->addStretch(1);
    // Each label names its edit for the header readers (printing, the SMS window).
    lblBillDate->setBuddy(edtBillDate);
    lblBillNumber->setBuddy(edtBillNumber);
    lblOperatorName->setBuddy(edtOperatorName);
    lblSaveTimes->setBuddy(edtSaveTimes);
    // Both voucher labels are added after the stretch, so they sit at the right edge of the row
    // once they are shown. They start hidden and have to be shown one by one.
    lblVoucher = label(pnlTopBottom, "lblVoucher", QStringLiteral("凭证字"));
    lblVoucherNo = label(pnlTopBottom, "lblVoucherNo", QString());
    lblVoucher->hide();
    lblVoucherNo->hide();
    row->addWidget(lblVoucher);
    row->addWidget(lblVoucherNo);
    top->addWidget(pnlTopBottom);

    pnlPlusInfo = panel(pnlTop, "pnlPlusInfo");
    auto* plus = new QHBoxLayout(pnlPlusInfo);
    plus->setContentsMargins(0, 0, 0, 0);
    // Builds a caption with its read-only edit, fills both members and makes them buddies like the
    // fields above. Since the edits cannot be typed into, their values have to come from code.
    auto pair = [&](QLabel*& l, const char* ln, const QString& caption, QLineEdit*& e, const char* en) {
        l = label(pnlPlusInfo, ln, caption);
        e = edit(pnlPlusInfo, en, 80);
        e->setReadOnly(true);
        l->setBuddy(e);
        plus->addWidget(l);
        plus->addWidget(e);
    };
    pair(lblReceive, "lblReceive", QStringLiteral("应收款"), edtReceive, "edtReceive");
    pair(lblPreReceive, "lblPreReceive", QStringLiteral("预收款"), edtPreReceive, "edtPreReceive");
    pair(lblPrintCount, "lblPrintCount", QStringLiteral("打印次"), edtPrintCount, "edtPrintCount");
    pair(lblLinkBillTotal, "lblLinkBillTotal", QStringLiteral("本单收款"), edtLinkBillTotal, "edtLinkBillTotal");
    plus->addStretch(1);
    top->addWidget(pnlPlusInfo);

    pnlCardInfo = panel(pnlTop, "pnlCardInfo");
    auto* card = new QHBoxLayout(pnlCardInfo);
    card->setContentsMargins(0, 0, 0, 0);
    // These are plain labels without edits or buddies, so a reader that goes from label to buddy
    // finds nothing in this row.
    lblCardNo = label(pnlCardInfo, "lblCardNo", QStringLiteral("卡号"));
    lblCardBalance = label(pnlCardInfo, "lblCardBalance", QStringLiteral("余额"));
    lblCardDiscount = label(pnlCardInfo, "lblCardDiscount", QStringLiteral("折扣"));
    lblCardMode = label(pnlCardInfo, "lblCardMode", QStringLiteral("模式"));
    lblCardPoints = label(pnlCardInfo, "lblCardPoints", QStringLiteral("积分"));
    lblCardTimes = label(pnlCardInfo, "lblCardTimes", QStringLiteral("余次"));
    for (QLabel* l : {lblCardNo, lblCardBalance, lblCardDiscount, lblCardMode, lblCardPoints, lblCardTimes})
        card->addWidget(l);
    card->addStretch(1);
    // Only the panel is hidden, not its labels, so a single show() brings the whole card row back.
    pnlCardInfo->hide();
    top->addWidget(pnlCardInfo);
    root->addWidget(pnlTop);
}

// Lays out the detail grid above a bottom strip. The two panels in the strip start hidden and
// empty; EnsureAuditPanel and EnsurePicturePanel fill them on demand.
void TfrmBaseBillForm::buildClient(QVBoxLayout* root)
{
    pnlClient = panel(this, "pnlClient");
    auto* lay = new QVBoxLayout(pnlClient);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    MainGrid = new TStringExGrid(pnlClient);
    MainGrid->setObjectName(QStringLiteral("MainGrid"));
    // The grid has a Name field besides Qt's object name. Both get the same text, here and in
    // PayGrid, so they have to be changed together.
    MainGrid->Name = QStringLiteral("MainGrid");
    // Stretch 1 gives the grid all spare height, while the strip below keeps to what its contents
    // need. PayGrid relies on the grid being item 0 of this layout.
    lay->addWidget(MainGrid, 1);
    pnlClientBottom = panel(pnlClient, "pnlClientBottom");
    auto* bottom = new QHBoxLayout(pnlClientBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    // Left without a layout on purpose of order: EnsureAuditPanel installs one later, and Qt
    // refuses a second layout on the same widget.
    pnlCheckBottom = panel(pnlClientBottom, "pnlCheckBottom");
    pnlCheckBottom->hide();
    bottom->addWidget(pnlCheckBottom);
    pnlBillPicture = panel(pnlClientBottom, "pnlBillPicture");
    // This panel, unlike the audit one, gets its layout now, because EnsurePicturePanel fetches it
    // and adds to it.
    auto* pic = new QVBoxLayout(pnlBillPicture);
    pic->setContentsMargins(0, 0, 0, 0);
    pnlBillPicture->hide();
    bottom->addWidget(pnlBillPicture);
    lay->addWidget(pnlClientBottom);
    // The client area is the part of the root layout with a stretch, so it takes the height gained
    // when the form is enlarged.
    root->addWidget(pnlClient, 1);
}

// Builds the five picture tabs and the name edit at the first call; later calls return at once
// because pcBillPicture is set. It does not show pnlBillPicture, which buildClient hid, so that
// remains a separate step.
void TfrmBaseBillForm::EnsurePicturePanel()
{
    if (pcBillPicture)
        return;
    // The cast is unchecked and depends on buildClient having given this panel a QVBoxLayout.
    // Another layout type there has to be changed here as well.
    auto* pic = static_cast<QVBoxLayout*>(pnlBillPicture->layout());
    pcBillPicture = new QTabWidget(pnlBillPicture);
    pcBillPicture->setObjectName(QStringLiteral("pcBillPicture"));
    // Pointers to the members let one loop fill five separately named fields. The form is
    // installed as event filter on each label, so events of the pictures pass through it first.
    QLabel** images[] = {&imgBillImage1, &imgBillImage2, &imgBillImage3, &imgBillImage4, &imgBillImage5};
    for (int i = 0; i < 5; ++i) {
        *images[i] = new QLabel(pcBillPicture);
        (*images[i])->setObjectName(QStringLiteral("imgBillImage%1").arg(i + 1));
        (*images[i])->installEventFilter(this);
        // The index runs from 0 while names and captions count from 1: i = 0 gives imgBillImage1
        // on the tab "图片1".
        pcBillPicture->addTab(*images[i], QStringLiteral("图片%1").arg(i + 1));
    }
    edtPageName = edit(pnlBillPicture, "edtPageName");
    pic->addWidget(pcBillPicture);
    pic->addWidget(edtPageName);
    // Qt emits customContextMenuRequested only under this policy. The position arrives in the tab
    // widget's own coordinates, hence the mapping to the screen, and pmBillImage is read when the
    // menu is requested, not now.
    pcBillPicture->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pcBillPicture, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmBillImage->popup(pcBillPicture->mapToGlobal(p)); });
    // The tab caption and its edit stay equal.
    connect(edtPageName, &QLineEdit::textEdited, this, [this](const QString& t) {
        // Typing emits textEdited but setText does not. The handler below, which writes the edit
        // when the tab changes, therefore cannot set this one off in turn.
        pcBillPicture->setTabText(pcBillPicture->currentIndex(), t);
    });
    connect(pcBillPicture, &QTabWidget::currentChanged, this, [this](int i) { edtPageName->setText(pcBillPicture->tabText(i)); });
    // The first tab became current while the loop was adding it, before the signal was connected,
    // so its caption is copied once by hand.
    edtPageName->setText(pcBillPicture->tabText(pcBillPicture->currentIndex()));
}

// Creates the pay grid at the first call and returns the same one afterwards. It needs pnlClient
// and its layout, so buildClient must have run. A caller that only wants to know whether the grid
// exists should test m_payGrid, since calling this creates it.
TStringExGrid* TfrmBaseBillForm::PayGrid()
{
    if (!m_payGrid) {
        m_payGrid = new TStringExGrid(pnlClient);
        m_payGrid->setObjectName(QStringLiteral("MultiPayGrid"));
        m_payGrid->Name = QStringLiteral("MultiPayGrid");
        // Hidden before it enters the layout: Qt shows a widget added to the layout of a visible
        // parent unless it was hidden explicitly.
        m_payGrid->hide();
        // Below the detail grid, above the audit and picture panels.
        static_cast<QVBoxLayout*>(pnlClient->layout())->insertWidget(1, m_payGrid);
    }
    return m_payGrid;
}

// Builds the audit rows at the first call and leaves pnlCheckBottom hidden or shown as it was. The
// first row serves as the mark that the work is done, which holds because the loop fills all five
// rows without an early exit.
void TfrmBaseBillForm::EnsureAuditPanel()
{
    if (AuditRows[0])
        return;
    // Five levels side by side, each its label, the auditor's name right beside it and the
    // button that audits or un-audits the level.
    auto* lay = new QHBoxLayout(pnlCheckBottom);
    lay->setContentsMargins(4, 2, 4, 2);
    lay->setSpacing(8);
    static const char16_t* const captions[] = {u"审核人一:", u"审核人二:", u"审核人三:", u"审核人四:", u"审核人五:"};
    // k indexes the arrays from 0, while names, tag and click argument use the level from 1. So k
    // = 0 gives LabelInput1, edtCheckInput1 and btnInput1 with tag 1, and k = 4 gives level 5.
    for (int k = 0; k < 5; ++k) {
        auto* row = new QWidget(pnlCheckBottom);
        row->setObjectName(QStringLiteral("pnlInput%1").arg(k + 1));
        auto* rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 0, 0, 0);
        rl->setSpacing(1);
        LabelInput[k] = new QLabel(QString::fromUtf16(captions[k]), row);
        LabelInput[k]->setObjectName(QStringLiteral("LabelInput%1").arg(k + 1));
        edtCheckInput[k] = new QLineEdit(row);
        edtCheckInput[k]->setObjectName(QStringLiteral("edtCheckInput%1").arg(k + 1));
        // The auditor's name is only displayed; the level is changed through the button, not by
        // typing here.
        edtCheckInput[k]->setReadOnly(true);
        edtCheckInput[k]->setFixedWidth(80);
        btnInput[k] = new QPushButton(QStringLiteral("审核"), row);
        btnInput[k]->setObjectName(QStringLiteral("btnInput%1").arg(k + 1));
        // The level is also kept as a dynamic property, so code holding just the button can read
        // it. The click below does not need it, as it passes the level itself.
        btnInput[k]->setProperty("tag", k + 1);
        rl->addWidget(LabelInput[k]);
        rl->addWidget(edtCheckInput[k]);
        rl->addSpacing(2);
        rl->addWidget(btnInput[k]);
        AuditRows[k] = row;
        lay->addWidget(row);
        // k is captured by value. A reference would point at a loop variable that is gone by the
        // time the button is clicked.
        connect(btnInput[k], &QPushButton::clicked, this, [this, k] { btnInput1Click(k + 1); });
    }
    // The closing stretch takes up the spare width, so the rows stay together at the left.
    lay->addStretch(1);
}

// The stretch comes before the buttons and pushes them to the right edge, where they stand in the
// order they are created.
void TfrmBaseBillForm::buildBottom(QVBoxLayout* root)
{
    pnlBottom = panel(this, "pnlBottom");
    auto* lay = new QHBoxLayout(pnlBottom);
    lay->setContentsMargins(6, 4, 6, 4);
    lay->addStretch(1);
    auto button = [this, lay](TXpBitBtn*& b, const char* name, const QString& caption) {
        b = new TXpBitBtn(pnlBottom);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        // The width is the text plus 16, but at least 75: a text 50 wide gives 66 and so 75, one
        // 70 wide gives 86. The "&" is removed from a copy of the caption before measuring because
        // it marks the access key and is not drawn.
        b->setMinimumWidth(std::max(75, b->fontMetrics().horizontalAdvance(QString(caption).remove(QLatin1Char('&'))) + 16));
        lay->addWidget(b);
    };
    button(bbVoucher, "bbVoucher", QStringLiteral("凭证"));
    button(bbSave, "bbSave", QStringLiteral("审核(&S)"));
    button(bbExit, "bbExit", QStringLiteral("退出(&X)"));
    root->addWidget(pnlBottom);
}
