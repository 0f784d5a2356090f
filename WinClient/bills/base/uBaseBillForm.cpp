/*
 * Gives the bill windows their shared behaviour: building the window, loading a bill, locking it
 * against edits, calculating rows, printing and closing. The constructor builds the design and
 * runs formCreate, which reserves the row block that the grid and Rows share, with row 0 as the
 * heading. ShowBillByMode then prepares the grid, calls LoadBill for the head and narrows the edit
 * rights, while AfterLoadBill finishes the load and sets Loaded. Cell edits pass from the grid's
 * events through OpenEdit to CalcRow, and from there to CalcTotals. Work of other subsystems goes
 * through the hooks in BillFormServices, which are tested before they are called.
 */
#include "uBaseBillForm.h"
#include "BillTypeKinds.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBaseBillRules.h"
#include "uBaseQueryForm.h"
#include "uBillCalc.h"
#include "uBillDataSets.h"
#include "uBillResult.h"
#include "uBillRows.h"
#include "uBillSummary.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uFileDialogs.h"
#include "uLocalSettings.h"
#include "uLoginGlobals.h"
#include "uMathPublic.h"
#include "uPickerServices.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_BillTypes.h"
#include "uSysPublic_DataSets.h"
#include "uSysPublic_Lookups.h"
#include <QAction>
#include <memory>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <climits>

// A hook left empty is either skipped or reported to the user with notAvailable, depending on the
// command.
TBillFormServices BillFormServices;
// The account that FindNetPayRow looks for in the pay grid. While it is empty no row matches.
QString NetPayAccountID;

namespace {

// Without a data module there is no session to ask, so the default is returned and the form can
// still be built.
QString serverSetting(const QString& name, const QString& def)
{
    return DataModule1 ? services::SessionConfig(name, def).toString() : def;
}

QString operatorName()
{
    QString n;
    GetOperatorName(n);
    return n;
}

} // namespace

// The design must exist before formCreate runs, because that method already sets captions and
// visibility on the controls. With WA_DeleteOnClose closing also destroys the form, so pointers to
// it must not be kept past a close.
TfrmBaseBillForm::TfrmBaseBillForm(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmBaseBillForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildDesign();
    formCreate();
}

TfrmBaseBillForm::~TfrmBaseBillForm()
{
    formDestroy();
}

// ---- creation ------------------------------------------------------------------------------------

bool TfrmBaseBillForm::allocateRowBlock()
{
    // One record more than the setting is reserved because bill rows start at 1 and index 0
    // matches the grid's heading. A count of 50 gives 51 records, with rows 1 to 50 usable.
    const qint64 count = billrules::BillRowCountOf(serverSetting(QStringLiteral("BillRowCount"), QStringLiteral("50")));
    try {
        // The grid counts rows in an int. A larger number is thrown here so that it ends in the
        // same handler as a real lack of memory.
        if (count + 1 > INT_MAX)
            throw std::bad_alloc();
        Rows.assign(size_t(count + 1), TBillDetailRecord{});
        MainGrid->SetRowCount(int(count + 1));
    } catch (const std::exception&) {
        // A failure may come after Rows was already filled, when the grid refuses its row count.
        // Clearing and shrinking gives the memory back, and formDestroy then sees an empty block.
        Rows.clear();
        Rows.shrink_to_fit();
        return false;
    }
    RowCapacity = int(count + 1);
    return true;
}

// Sets the window up in numbered steps, some of which depend on earlier ones. The row block comes
// before anything that needs rows, and the designed buttons are replaced only after the toolbar
// has its look and visibility.
void TfrmBaseBillForm::formCreate()
{
    // 1. The base form, an empty caption, no pictures, nothing loaded.
    FormCreate();
    SetCaption(QString());
    lblCaption->clear();
    pnlBillPicture->hide();
    // Esc does not close the window while this is false; AfterLoadBill sets it at the end of a
    // load.
    Loaded = false;
    // 2. The row block. Without it the window could take no rows: it says so and closes.
    if (!allocateRowBlock()) {
        NoRowBlock = true;
        ShowMsg(QStringLiteral("提示"), QStringLiteral("系统内存不够，请再试。 "), QStringLiteral("myok"), QString(),
                QStringLiteral("info"));
        // The form is still inside its constructor here, so the close is queued and runs once
        // control is back in the event loop. A direct close could delete the object while it is
        // being built.
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    // 3.
    GridKind = 1;
    LockCardOnBalanceError = serverSetting(QStringLiteral("MemberBalanceErrLockCard"), QStringLiteral("0")) == QLatin1String("1");
    OnSetupColumns = {};
    OnColumnsReady = {};
    SetSizeColumnCount(GridKind);
    // 4. Captions with the serial word.
    pm_Bill_89->setText(QStringLiteral("库存") + SerialNoWord + QStringLiteral("状况"));
    pm_Bill_90->setText(SerialNoWord + QStringLiteral("跟踪查询"));
    pm_Bill_57->setText(QStringLiteral("商品") + SerialNoWord + QStringLiteral("查询"));
    // 5.
    bbVoucher->hide();
    tbVoucher->setVisible(false);
    tbInputBill->setVisible(false);
    tbUniteSameRow->setVisible(true);
    // 6.
    GetShopID(ShopID);
    edtOperatorName->setText(operatorName());
    CanEditHead = CanEditGrid = CanEditBatch = CanEditPrice = CanEditPosition = true;
    // 7. Toolbar look.
    switch (billrules::ToolLookOf(ReadClientIni(QStringLiteral("ToolShowMode"), QStringLiteral("0"), QStringLiteral("ClientConfig")).toInt())) {
    case billrules::TToolLook::TextOnly: TBToolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly); break;
    case billrules::TToolLook::IconsOnly: TBToolbar1->setToolButtonStyle(Qt::ToolButtonIconOnly); break;
    case billrules::TToolLook::Both: TBToolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon); break;
    }
    // 8.
    CashPayRow = FindCashPayRow();
    NetPayRow = FindNetPayRow();
    // 9. Bill date with time.
    if (GetSysConfig(98)) {
        // The plain date box is hidden but stays in use: LoadBill still writes the login date into
        // it and CheckPostDate reads it.
        edtBillDate->hide();
        edtBillDateTime->show();
        edtBillDateTime->setEnabled(false);
        edtBillDateTime->setText(GetServerDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    } else {
        edtBillDateTime->hide();
    }
    pnlPlusInfo->setVisible(GetSysConfig(134));
    // 10.
    if (BillFormServices.PrepareLinkedMenus)
        BillFormServices.PrepareLinkedMenus(this);
    PricesHidden = false;
    // 11. Look of the brand.
    if (BrandMode == 2 || BrandMode == 4 || BrandMode == 5) {
        // The values in the trailing comments have their bytes in the reverse order of the style
        // sheet: $EAE0D8 becomes #D8E0EA.
        const QString light = QStringLiteral("background-color: #D8E0EA;");   // $EAE0D8
        const QString dark = QStringLiteral("background-color: #B7C7E1;");    // $E1C7B7
        for (QWidget* w : {static_cast<QWidget*>(pnlTop), static_cast<QWidget*>(pnlTopBottom),
                           static_cast<QWidget*>(pnlClientBottom)})
            w->setStyleSheet(QStringLiteral("#%1 { %2 }").arg(w->objectName(), light));
        for (QWidget* w : {static_cast<QWidget*>(pnlFrame), static_cast<QWidget*>(pnlPlusInfo),
                           static_cast<QWidget*>(pnlBottom)})
            w->setStyleSheet(QStringLiteral("#%1 { %2 }").arg(w->objectName(), dark));
        bbVoucher->hide();
        // The toolbar's commands become the bottom panel's buttons, placed by the base form
        // (right-aligned, wrapping to a second row), so the designed row layout goes; the
        // mirrors of the save and exit items take the designed buttons' places and names.
        delete pnlBottom->layout();
        BuildBottomButtons(pnlBottom, TBToolbar1);
        // The two members must point at the mirrored buttons from here on, because later code sets
        // the focus to bbExit and connects both. findChild gives null when no button of that name
        // was made.
        bbSave = pnlBottom->findChild<TXpBitBtn*>(QStringLiteral("bbSave"));
        bbExit = pnlBottom->findChild<TXpBitBtn*>(QStringLiteral("bbExit"));
        KeepToolbarKeys(TBToolbar1);
    }
    // 12. The shared IC card reader of the purchase and sale forms.
    if (UsesSharedCardReader() && BillFormServices.IsIcCardInUse && BillFormServices.IsIcCardInUse()
        && BillFormServices.SharedCardReader)
        BillFormServices.SharedCardReader(true);
    // 13. The scale that opens with the window.
    if (ReadClientIni(QStringLiteral("OpenElectronicScale"), QStringLiteral("False"), QStringLiteral("ClientConfig"))
        == QLatin1String("True")) {
        if (!BillFormServices.ReopenElectronicScale)
            notAvailable(QStringLiteral("直连电子称"));
        else if (!BillFormServices.ReopenElectronicScale())
            ShowMsg(QStringLiteral("提示"), QStringLiteral("初始化电子称失败，请关闭设置直连电子称中的自动启动电子称!"),
                    QStringLiteral("myok"));
    }
}

// Releases what the form holds outside its own widgets. It runs from the destructor, where the
// child widgets still exist, so the grid can be cleared together with the rows.
void TfrmBaseBillForm::formDestroy()
{
    // The flag makes a second call do nothing, so the temporary folder and the card reader are not
    // released twice.
    if (m_destroyed)
        return;
    m_destroyed = true;
    deleteTemporaryAttachFolder();
    // Rows is empty when the row block could not be reserved, and then there is nothing to clear
    // in the grid.
    if (!Rows.empty())
        ClearBillRows(Rows, MainGrid);
    Rows.clear();
    if (UsesSharedCardReader() && BillFormServices.IsIcCardInUse && BillFormServices.IsIcCardInUse()
        && BillFormServices.SharedCardReader)
        BillFormServices.SharedCardReader(false);
}

// Connects buttons, toolbar items, menus and grid events to their handlers. It uses the values of
// bbSave and bbExit at the time of the call, so it has to run after formCreate has exchanged those
// buttons.
void TfrmBaseBillForm::wireCommands()
{
    connect(bbSave, &QPushButton::clicked, this, [this] { bbSaveClick(); });
    connect(bbExit, &QPushButton::clicked, this, [this] { bbExitClick(); });
    connect(tbExit, &QAction::triggered, this, [this] { close(); });
    connect(tbFind, &QAction::triggered, this, [this] { tbFindClick(); });
    connect(tbFiltrate, &QAction::triggered, this, [this] { tbFiltrateClick(); });
    connect(tbSetup, &QAction::triggered, this, [this] { tbSetupClick(); });
    connect(mSaveToExcel, &QAction::triggered, this, [this] { mSaveToExcelClick(); });
    connect(mSaveToDoc, &QAction::triggered, this, [this] { mSaveToDocClick(); });
    connect(mSaveToHTML, &QAction::triggered, this, [this] { mSaveToHTMLClick(); });
    connect(tbExport, &QAction::triggered, this, [this] { mSaveToExcelClick(); });
    connect(tbPrint, &QAction::triggered, this, [this] { tbPrintClick(); });
    connect(ActionPrint, &QAction::triggered, this, [this] { tbPrintClick(); });
    connect(tbHelp, &QAction::triggered, this, [this] { tbHelpClick(); });
    connect(nMenuDeleteRow, &QAction::triggered, this, [this] { nMenuDeleteRowClick(); });
    connect(nMenuWareInfo, &QAction::triggered, this, [this] { nMenuWareInfoClick(); });
    connect(ActionCostPrice, &QAction::triggered, this, [this] { ActionCostPriceExecute(); });
    connect(tbVoucher, &QAction::triggered, this, [this] { tbVoucherClick(); });
    connect(tbDefaultBill, &QAction::triggered, this, [this] { tbDefaultBillClick(); });
    connect(tbOpen, &QAction::triggered, this, [this] { tbOpenClick(false); });
    connect(tbCopyBill, &QAction::triggered, this, [this] { tbOpenClick(true); });
    // The tags are decoded in tbLastClick: 1 and 0 are the previous and next posted bill, 3 and 2
    // the previous and next draft.
    connect(tbLast, &QAction::triggered, this, [this] { tbLastClick(1); });
    connect(tbNext, &QAction::triggered, this, [this] { tbLastClick(0); });
    connect(tbLastDraft, &QAction::triggered, this, [this] { tbLastClick(3); });
    connect(tbNextDraft, &QAction::triggered, this, [this] { tbLastClick(2); });
    connect(tbBillContrast, &QAction::triggered, this, [this] { tbBillContrastClick(); });
    for (TTBItem* i : tbInputBill->Items()) {
        // The shop request and the distribution plan come whole from one order; the rest row by row.
        const bool orderPath = i->Tag == 106 || i->Tag == 107;
        connect(i, &QAction::triggered, this, [this, i, orderPath] { orderPath ? tbInputBuyConsultClick(i) : tbInputBuyInClick(i); });
    }
    connect(nMenuSourceBill, &QAction::triggered, this, [this] { nMenuSourceBillClick(); });
    connect(tbDiscountCard, &QAction::triggered, this, [this] { tbMemberCardClick(0); });
    connect(tbSaveValueCard, &QAction::triggered, this, [this] { tbMemberCardClick(1); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(tbSmall, &QAction::triggered, this, [this] {
        if (BillFormServices.SendSms)
            BillFormServices.SendSms(this);
        else
            notAvailable(tbSmall->text());
    });
    // The print menus ask the print gate first; the gate fills the identity they print with.
    // The label menu prints one price label per unit of each row ("商品条码打印"); the bill menu
    // adds the rows summed by the column the server setting "PrintSumField" names ("合并明细").
    // Each menu keeps its data sets until its next print.
    for (QMenu* m : {PrintPopupMenu, static_cast<QMenu*>(pmBarCode)})
        if (auto* pm = dynamic_cast<TPrintPopupMenu*>(m)) {
            // The menu gets plain pointers, so the data set needs an owner that outlives the
            // handler. The shared pointer around the unique one is there because a std::function
            // must be copyable, which a captured unique_ptr would prevent.
            auto kept = std::make_shared<std::unique_ptr<TClientDataSet>>();
            pm->OnBeforePrint = [this, kept](TPrintPopupMenu* menu) {
                TPrintIDInfo info;
                if (!PrintPopupMenuBeforePrint(info))
                    return false;
                menu->PrintIDInfo = info;
                // The list is emptied before the data set is freed, so that it does not hold a
                // pointer to a deleted object in between.
                menu->PrintDataSets.clear();
                kept->reset();
                if (menu->FormMode == fmBarCode) {
                    *kept = BuildPriceLabelDataSet(MainGrid, Rows);
                    if (!*kept)
                        return false;   // a very large number of labels, declined
                    menu->PrintDataSets.append(TPrintDataSet{kept->get(), QStringLiteral("商品条码打印")});
                    return true;
                }
                const QString sumField = services::SessionConfig(QStringLiteral("PrintSumField"), QString()).toString().trimmed();
                // No summed data set is added when the setting is empty or when the summing
                // returns null; the bill still prints.
                if (!sumField.isEmpty() && (*kept = SummarizeGridByColumn(MainGrid, sumField)))
                    menu->PrintDataSets.append(TPrintDataSet{kept->get(), QStringLiteral("合并明细")});
                if (VipCardID > 0 && BillFormServices.MemberPrintData)
                    if (TClientDataSet* member = BillFormServices.MemberPrintData(this))
                        menu->PrintDataSets.append(TPrintDataSet{member, member->objectName()});
                return true;
            };
        }
    // A plain QMenu brings no print commands of its own, so four are added here, and they pass the
    // same gate before calling the print hook.
    if (!dynamic_cast<TPrintPopupMenu*>(PrintPopupMenu)) {
        const struct { const char* name; const char16_t* caption; int action; } prints[] = {
            {"mPrint", u"打印", 0}, {"mPreview", u"预览", 1}, {"mDesign", u"设计", 2}, {"mDefault", u"恢复默认模板", 3}};
        for (const auto& p : prints) {
            QAction* a = PrintPopupMenu->addAction(QString::fromUtf16(p.caption));
            a->setObjectName(QString::fromLatin1(p.name));
            const int action = p.action;
            connect(a, &QAction::triggered, this, [this, action] {
                TPrintIDInfo info;
                if (!PrintPopupMenuBeforePrint(info))
                    return;
                if (BillFormServices.PrintBill)
                    BillFormServices.PrintBill(this, info, action);
                else
                    notAvailable(QStringLiteral("打印"));
            });
        }
    }
    // actions() returns a copy of the list, so removing entries inside the loop does not disturb
    // it. The toolbar's menu then shows the same action objects as the popup menu, which keeps
    // their state and handlers in step.
    for (QAction* a : tbPrint->SubMenu()->actions())
        tbPrint->SubMenu()->removeAction(a);
    tbPrint->SubMenu()->addActions(PrintPopupMenu->actions());
    // Commands of other subsystems not built yet say so.
    for (QAction* a : {static_cast<QAction*>(pm_Bill_57), pm_Bill_67, pm_Bill_89, pm_Bill_90})
        connect(a, &QAction::triggered, this, [this, a] { notAvailable(a->text()); });
    MainGrid->OnClickMenuEvent = nullptr;
    // Merging changes the rows without a cell edit, so the totals have to be calculated here
    // explicitly.
    connect(tbUniteSameRow, &QAction::triggered, this, [this] {
        MergeEqualRows(MainGrid, Rows);
        CalcTotals(MainGrid, Rows);
    });
    // Opening the editor keeps the cell's text; closing it calculates the row against that text.
    MainGrid->OnEditing = [this] {
        CurRow = MainGrid->Row();
        CurCol = MainGrid->GetCurColID();
        OldCellText = MainGrid->GetCellByColID(CurCol, CurRow);
        // The position is stored with the text because the cursor may already be on another cell
        // when the edit is calculated.
        OpenEdit = {true, CurRow, CurCol, OldCellText};
    };
    MainGrid->OnEdited = [this] { calcOpenEdit(); };
    // Row tools: the scanner box, the workbook import, the stock check and a row's serial numbers.
    connect(tbInputBarCode, &QAction::triggered, this, [this] { tbInputBarCodeClick(); });
    connect(nExcelToInput, &QAction::triggered, this, [this] { nExcelToInputClick(); });
    connect(tbCheckQty, &QAction::triggered, this, [this] { tbCheckQtyClick(); });
    // A double click opens the serial number entry only in the serial column.
    MainGrid->OnDblClick = [this] {
        if (MainGrid->GetCurColID() == BillColSerial)
            EditRowSerials(MainGrid->Row());
    };
    // The serial column may be hidden by the layout: the row menu reaches the entry too.
    QAction* serials = GridPopupMenu->addAction(SerialNoWord + QStringLiteral("录入"));
    serials->setObjectName(QStringLiteral("nMenuSerialNo"));
    connect(serials, &QAction::triggered, this, [this] { EditRowSerials(MainGrid->Row()); });
    MainGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(MainGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { GridPopupMenu->popup(MainGrid->mapToGlobal(p)); });
    wireToolCommands();
}

// ---- steps with their base behaviour ---------------------------------------------------------------------------

void TfrmBaseBillForm::GetFocusChain(QWidget*, QWidget*& Previous, QChar&, QWidget*& Next)
{
    Previous = Next = nullptr;
}
// Takes the sums from the grid, not from the row records, so the grid's cells must be up to date
// before the call.
void TfrmBaseBillForm::CalcTotals(TStringExGrid* Grid, TBillRows&)
{
    const TBillTotals t = SumBillTotals(Grid);
    SumToTotal = t.SumTo;
    DiscountSumToTotal = t.DiscountSumTo;
    TaxSumToTotal = t.TaxSumTo;
    // The card hook gets the form itself, so it has to run after the three totals are stored.
    if (VipCardID > 0 && BillFormServices.RegradeMemberCard)
        BillFormServices.RegradeMemberCard(this);
}
bool TfrmBaseBillForm::CheckBillReady() { return true; }
void TfrmBaseBillForm::ShowBill(int, int, QChar, QChar) {}
int TfrmBaseBillForm::LoadGridExtras(TStringExGrid*) { return 0; }
void TfrmBaseBillForm::ShowPostResult(int Code, const QString& Detail1, const QString& Detail2, const QString& Detail3,
                                      const QString& Detail4, const QString& Detail5)
{
    ShowPostError(Code, Detail1, Detail2, Detail3, Detail4, Detail5);
}
void TfrmBaseBillForm::AfterImportRows(TClientDataSet*) {}
void TfrmBaseBillForm::ImportRowExtras(TStringExGrid*, TBillRows&, int, const QString&, TClientDataSet*, TStringExGrid*) {}
// Calculates the edit that was opened last, once. Both the grid's OnEdited and CommitGridEdit come
// here, and the second of them finds the flag cleared and leaves.
void TfrmBaseBillForm::calcOpenEdit()
{
    if (!OpenEdit.open)
        return;
    // The flag is cleared before the calculation, so that a call coming back here from CalcRow
    // does not calculate the same edit again.
    OpenEdit.open = false;
    // The calculation works on the current cell, so the cursor fields go back to the edited cell
    // first, even if the user has moved on.
    CurRow = OpenEdit.row;
    CurCol = OpenEdit.col;
    OldCellText = OpenEdit.text;
    CalcRow(MainGrid, Rows, CurCol);
    // The calculation may have rewritten the cell. Taking its text now makes the next comparison
    // start from the calculated value.
    OldCellText = MainGrid->GetCellByColID(CurCol, CurRow);
}

// Finishes an edit that is still open, for code that needs calculated rows while the user's cursor
// is still in a cell. The last call covers an editor that is already closed but whose edit was not
// calculated.
void TfrmBaseBillForm::CommitGridEdit()
{
    if (MainGrid && MainGrid->EditorMode())
        MainGrid->SetEditorMode(false);   // its OnEdited calculates the edit
    calcOpenEdit();
}

void TfrmBaseBillForm::CalcRow(TStringExGrid* Grid, TBillRows& BillRows, int ColID)
{
    TBillCalcEnv env = BillCalcEnv(Grid, BillRows);
    CalcBillRow(Grid, BillRows, ColID, env);
}

// Collects the form's state for one row calculation. The values are taken at this moment, so an
// environment has to be built anew after CurRow, OldCellText or a store changes.
TBillCalcEnv TfrmBaseBillForm::BillCalcEnv(TStringExGrid* Grid, TBillRows& BillRows)
{
    TBillCalcEnv env = SessionBillCalcEnv();
    env.BillType = BillType;
    env.CurRow = CurRow;
    env.EditMode = EditMode;
    env.CalcSuspended = CalcSuspended;
    env.PricesHidden = PricesHidden;
    env.OldCellText = OldCellText;
    env.StockID = StockID;
    env.StockID2 = StockID2;
    env.Warn = [](const QString& Title, const QString& Text) { ShowMsg(Title, Text, QStringLiteral("myok")); };
    // Grid and BillRows are captured by pointer and by reference, so both must live as long as the
    // environment does.
    env.Totals = [this, Grid, &BillRows] { CalcTotals(Grid, BillRows); };
    return env;
}

bool TfrmBaseBillForm::MayCreateNewBill()
{
    if (CanCreateBillType(BillType))
        return true;
    ShowMsg(QStringLiteral("提示"), QStringLiteral("此单据为上传单据只能查看不能新建！"), QStringLiteral("myok"));
    return false;
}

// Lets the user choose the stock batch for the current row. It applies only to stock-out bills and
// to rows with CostingMode 3, and it leaves the row alone when the picker returns with WareOrder
// -1.
void TfrmBaseBillForm::PickRowStockBatch()
{
    // Row 0 is the heading and has no ware, so the valid range is 1 up to the last record.
    if (!billtypes::IsStockOutBill(BillType, 1) || CurRow < 1 || CurRow >= int(Rows.size()))
        return;
    const TBillDetailRecord& rec = Rows[size_t(CurRow)];
    if (rec.CostingMode != 3)
        return;
    if (!SelectWareStockBlockProc) {
        notAvailable(QStringLiteral("选择批次"));
        return;
    }
    TStockBlockRecord batch;
    SelectWareStockBlockProc(rec.WareID, BatchStoreOf(BillType, StockID, StockID2), rec.PositionID, QString(), rec.CostingMode,
                             QLatin1Char('S'), QLatin1Char('G'), GetCompanyID(), batch);
    if (batch.WareOrder == -1)
        return;
    const bool useQty = GetSysConfig(164);
    ApplyStockBatch(MainGrid, Rows, CurRow, batch, useQty);
    // Setting 164 decides whether the batch is also applied with its quantity, and only then is
    // the row calculated again.
    if (useQty) {
        // Recalculated as after a price edit: the old price text differs from none.
        const QString old = OldCellText;
        OldCellText = QString();
        const int col = BillColPrice;
        TBillCalcEnv env = BillCalcEnv(MainGrid, Rows);
        // The marker goes only into this environment. The form's own OldCellText is put back after
        // the calculation, so an edit in progress still compares with its real old text.
        env.OldCellText = QStringLiteral("\x01");
        CalcBillRow(MainGrid, Rows, col, env);
        OldCellText = old;
    }
}
void TfrmBaseBillForm::SetRowWare(const TBaseRecord&, int) {}

// Resets the head of the form for the given bill; ID 0 means a new one. The numbered steps build
// on each other: number format and prefix are read before the counter is asked, and the edit flags
// are opened again so that the caller can narrow them afterwards.
void TfrmBaseBillForm::LoadBill(int Type, int ID, QChar Sub)
{
    // 1.
    BillID = ID;
    BillType = Type;
    SubMode = Sub;
    // 2.
    PricesHidden = billrules::PricesHiddenFor(Type, CheckRight(455, 1, false), CheckRight(529, 1, false));
    // 3.
    GetBillSNFormat(Type, BillNumberFormat);
    BillNumberEffect = serverSetting(QStringLiteral("BillNumberEffect"), QStringLiteral("0")).toInt();
    BillNumberNewBill = serverSetting(QStringLiteral("BillNumberNewBill"), QStringLiteral("0")).toInt();
    GetBillNumberPrefix(BillNumberPrefix);
    // 4.
    NetPayNumber.clear();
    edtPrintCount->setText(QStringLiteral("0"));
    for (int i = 0; i < 5; ++i)
        SetBillPicture(i, QByteArray());
    GetShopID(ShopID);
    QString day;
    GetLoginDateText(day);
    // The head starts with the login date and an empty number, so nothing of the bill shown before
    // remains in these boxes.
    edtBillDate->setText(day);
    edtBillNumber->clear();
    // 5. A new bill takes the next number of the server's counter; a failed call leaves it empty.
    if (billrules::NewBillTakesCounter(ID, GetSysConfig(13), BillNumberNewBill) && DataModule1) {
        QVariant counter;
        bool ok = false;
        // The bill number is written only when the call succeeds and its answer is a whole number;
        // otherwise the box keeps the empty text set above.
        if (DataModule1->TryCall(disp::GetNewBillNumber, GetOperatorID(), GetCompanyID(), BillNumberPrefix, 2, Type,
                                 QString(), QString(), Var(counter))) {
            const int n = counter.toString().trimmed().toInt(&ok);
            if (ok) {
                QString number;
                FormatBillNo(n, BillNumberFormat, number, GetLoginDate());
                edtBillNumber->setText(number);
            }
        }
    }
    // 6.
    CanEditHead = CanEditGrid = CanEditBatch = CanEditPrice = CanEditPosition = true;
    if (BillFormServices.ClearMemberCard)
        BillFormServices.ClearMemberCard(this);
    MainGrid->SetOptions((MainGrid->Options() & ~TGridOptions(goRowSelect)) | goEditing);
    MainGrid->SetReadOnly(false);
    WriteBackConsent = false;
    // 7. A posted bill shows who made it and when; barcodes go only into unposted bills.
    const bool posted = Sub == QLatin1Char('D');
    tbInputBarCode->setEnabled(!posted);
    for (QWidget* w : {static_cast<QWidget*>(lblOperatorName), static_cast<QWidget*>(edtOperatorName),
                       static_cast<QWidget*>(lblSaveTimes), static_cast<QWidget*>(edtSaveTimes)})
        w->setVisible(posted);
}

// Finishes a load once the head is filled, since the log text needs the bill number and the
// balance needs ClientID.
void TfrmBaseBillForm::AfterLoadBill(int Type)
{
    // 1.
    bool anySource = false;
    for (TTBItem* i : tbInputBill->Items())
        anySource = anySource || i->isVisible();
    // The menu of source bills is hidden when none of its items is visible, as it would open
    // empty.
    if (!anySource)
        tbInputBill->setVisible(false);
    // 2.
    writeLog(billrules::LoadLogAction(BillID, SubMode),
             billrules::LoadLogText(operatorName(), BillID, SubMode, Caption(), edtBillNumber->text()));
    // 3. The client's balance.
    double receivable = 0, prepaid = 0;
    // When there is no client, no data module or no answer, the two balance boxes keep what they
    // show.
    if (!ClientID.isEmpty() && DataModule1 && GetClientBalance(ClientID, receivable, prepaid)) {
        edtReceive->setText(RoundToKindStr(3, billrules::BalanceShown(receivable, lblReceive->text())));
        edtPreReceive->setText(RoundToKindStr(3, billrules::BalanceShown(prepaid, lblReceive->text())));
    }
    // 4. - 5. The attachment folder.
    deleteTemporaryAttachFolder();
    QString key;
    GetClientKey(key);
    AttachFolder = billrules::StoredAttachFolder(key, Type, BillID);
    // 6.
    if (BillID == 0 && BillFormServices.LoadDefaultHead)
        BillFormServices.LoadDefaultHead(this);
    // 7.
    Loaded = true;
}

// Turns the ReadOnly wish, the five edit flags and setting 168 into the state of the controls. The
// rules decide which of three grid modes applies, and the flags must be set before the call.
void TfrmBaseBillForm::SetEditState(bool ReadOnly)
{
    billrules::TEditFlags flags{CanEditHead, CanEditGrid, CanEditBatch, CanEditPrice, CanEditPosition};
    const billrules::TEditState s = billrules::EditStateFor(ReadOnly, flags, GetSysConfig(168));
    nMenuDeleteRow->setEnabled(s.DeleteRowEnabled);
    pnlTop->setEnabled(s.HeadEnabled);
    switch (s.GridMode) {
    case billrules::TGridEditMode::Editable:
        // Nothing is done to the grid in this mode, as LoadBill has already switched editing on.
        return;
    case billrules::TGridEditMode::RowSelect:
        // An open editor is closed before goEditing is taken away, so its edit ends through the
        // grid's normal events.
        MainGrid->SetEditorMode(false);
        MainGrid->SetOptions((MainGrid->Options() & ~TGridOptions(goEditing)) | goRowSelect);
        return;
    case billrules::TGridEditMode::Columns:
        pnlClient->setEnabled(true);
        // All columns are locked first and only the listed ones opened again. IndexOfColID gives a
        // negative position for a column the layout lacks, and that one is skipped.
        for (int i = 0; i < MainGrid->GridCols()->Count(); ++i)
            MainGrid->GridCols()->Items(i)->SetReadOnly(true);
        for (int id : s.EditableColumns) {
            const int pos = MainGrid->IndexOfColID(id);
            if (pos >= 0)
                MainGrid->GridCols()->Items(pos)->SetReadOnly(false);
        }
        return;
    }
}

// Prepares the context menus for the current bill type. With setting 139 the head labels get the
// menu that fits their caption, so the label texts must be final before this runs.
void TfrmBaseBillForm::SetupLabelMenus()
{
    if (GetSysConfig(139)) {
        for (QLabel* l : pnlTop->findChildren<QLabel*>()) {
            QMenu* menu = nullptr;
            switch (billrules::LabelMenuOf(l->text())) {
            case billrules::TLabelMenu::Client: menu = PopupMenu_MenuClient; break;
            case billrules::TLabelMenu::Staff: menu = PopupMenu_MenuPerson; break;
            case billrules::TLabelMenu::Store: menu = PopupMenu_MenuStock; break;
            case billrules::TLabelMenu::Department: menu = PopupMenu_MenuBranch; break;
            case billrules::TLabelMenu::None: break;
            }
            if (!menu)
                continue;
            LabelMenus.insert(l->objectName(), menu);
            l->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(l, &QWidget::customContextMenuRequested, this, [menu, l](const QPoint& p) { menu->popup(l->mapToGlobal(p)); },
                    Qt::UniqueConnection);
        }
    }
    QString name;
    GetBillTypeName(BillType, name);
    pm_Bill_67->setText(name + QStringLiteral("统计"));
    // The ware menu's items join the grid's menu, once.
    if (!billtypes::IsMoneyBill(BillType) && !GridPopupMenu->property("wareMenuJoined").toBool()) {
        GridPopupMenu->setProperty("wareMenuJoined", true);
        GridPopupMenu->addSeparator();
        // The lambda calls itself for submenus, which is why it is a named std::function captured
        // by reference; it is used only inside this block.
        std::function<void(QMenu*, QMenu*)> copy = [&copy](QMenu* from, QMenu* to) {
            for (QAction* a : from->actions()) {
                if (a->isSeparator()) {
                    to->addSeparator();
                    continue;
                }
                if (a->menu()) {
                    QMenu* sub = to->addMenu(a->text());
                    copy(a->menu(), sub);
                    continue;
                }
                QAction* c = to->addAction(a->text());
                // The copy gets a name of its own, so a search by object name still finds the
                // original.
                c->setObjectName(a->objectName() + QStringLiteral("_Grid"));
                c->setVisible(a->isVisible());
                c->setEnabled(a->isEnabled());
                c->setShortcut(a->shortcut());
                c->setProperty("Tag", a->property("Tag"));
                // The copy does no work itself but triggers the original, so handlers need to be
                // connected only once. The original is the receiver, so the connection ends with
                // it.
                QObject::connect(c, &QAction::triggered, a, &QAction::trigger);
            }
        };
        copy(PopupMenu_MenuWare, GridPopupMenu);
    }
}

// Opens a bill in one of the modes that ShowPlanFor describes. The grid is set up first, the bill
// loaded next, and only then are edit rights reduced and follow-up actions such as printing or
// closing started.
void TfrmBaseBillForm::ShowBillByMode(int Type, int ID, QChar Mode, QChar Sub)
{
    InitBillGrid(MainGrid, Rows, Type, GridKind, OnSetupColumns, OnColumnsReady, nullptr, false);
    OpenMode = Mode;
    const billrules::TShowPlan plan = billrules::ShowPlanFor(Mode);
    // EditMode has one value during the load and another after it, so code that runs within
    // LoadBill sees the plan's loading mode.
    EditMode = plan.LoadEditMode;
    LoadBill(Type, ID, Sub);
    if (plan.ReadOnlyAfter) {
        // Mode 'D' keeps the CanEditHead that LoadBill has just set, while the other read-only
        // modes drop all five flags. SetEditState reads them on the next step.
        if (Mode != QLatin1Char('D'))
            CanEditHead = CanEditGrid = CanEditBatch = CanEditPrice = CanEditPosition = false;
        else
            CanEditGrid = CanEditBatch = CanEditPrice = CanEditPosition = false;
        SetEditState(true);
    }
    EditMode = plan.EditModeAfter;
    if (EditMode == QLatin1Char('I'))
        MainGrid->SetReadOnly(true);
    SetupLabelMenus();
    if (plan.Generate)
        GenerateGspRecords();
    if (plan.Print)
        tbPrintClick();
    // The close waits for the event loop, so this method and its caller can finish with the form
    // still alive.
    if (plan.CloseAfter)
        QTimer::singleShot(0, this, [this] { close(); });
    if (plan.PostByTimer)
        Timer1->start(0);
}

// The base step only closes the window. The timer is stopped first because a QTimer repeats by
// default and, at interval 0, would fire again at once.
void TfrmBaseBillForm::Timer1Timer()
{
    Timer1->stop();
    close();
}

// ---- pay rows ---------------------------------------------------------------------------------------------------

int TfrmBaseBillForm::findPayRow(const QString& Account) const
{
    // A pay grid never made holds no rows.
    if (Account.isEmpty() || !m_payGrid)
        return -1;
    for (int r = 1; r < m_payGrid->RowCount(); ++r)
        if (m_payGrid->Cells(1, r) == Account)
            return r;
    return -1;
}

int TfrmBaseBillForm::FindCashPayRow() const { return findPayRow(QStringLiteral("0000100003")); }
int TfrmBaseBillForm::FindNetPayRow() const { return findPayRow(NetPayAccountID); }

// ---- printing -------------------------------------------------------------------------------------------------

bool TfrmBaseBillForm::PrintPopupMenuBeforePrint(TPrintIDInfo& Info)
{
    const bool allowed = billrules::MayPrintBill(BillID == 0, SubMode, CheckRight(556, 1, false), CheckRight(557, 1, false),
                                                 CheckRight(BillType, 5, false));
    if (!allowed) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("您没有打印草稿或打印单据的权限，请与管理员联系!"), QStringLiteral("myok"));
        return false;
    }
    writeLog(QStringLiteral("打印"), operatorName() + QStringLiteral("打印"));
    Info.ClientID = ClientID;
    Info.PersonID = PersonID;
    Info.BillType = BillType;
    Info.BillID = BillID;
    // The total comes from the last CalcTotals, not from a fresh sum.
    Info.BillTotal = TaxSumToTotal;
    Info.OperatorName = operatorName();
    Info.DesignAllowed = CheckRight(550, 1, false);
    Info.WareIDList = billrules::WareIDList(Rows);
    if (TStringExGridCore* link = MainGrid->LinkGrid()) {
        // The linked grid may have fewer rows than the block, so the smaller count limits the
        // loop. Each ware ID is written to column 1 in single quotes, so 00012 becomes '00012'.
        const int n = std::min(int(Rows.size()), link->RowCount());
        for (int r = 1; r < n; ++r)
            if (!Rows[size_t(r)].WareID.isEmpty())
                link->SetCells(1, r, QLatin1Char('\'') + Rows[size_t(r)].WareID + QLatin1Char('\''));
    }
    if (BillID == 0 && (GetSysConfig(46) || GetSysConfig(48)))
        edtPrintCount->setText(QStringLiteral("1"));
    return true;
}

void TfrmBaseBillForm::tbPrintClick()
{
    // Prints at once with the current style.
    if (auto* pm = dynamic_cast<TPrintPopupMenu*>(PrintPopupMenu)) {
        pm->MenuClick(nullptr);
        return;
    }
    // In the plain menu the first action is the print command added by wireCommands, so this way
    // passes the same gate.
    const QList<QAction*> actions = PrintPopupMenu->actions();
    if (!actions.isEmpty())
        actions.first()->trigger();
}

// ---- commands ---------------------------------------------------------------------------------------------------

void TfrmBaseBillForm::notAvailable(const QString& Caption)
{
    ShowMsg(QStringLiteral("提示"), NotAvailableMessage(Caption), QStringLiteral("myok"), QString(), QStringLiteral("info"));
}

void TfrmBaseBillForm::writeLog(const QString& Action, const QString& Text)
{
    // A work log that cannot be written does not stop the bill.
    try {
        WriteWorkLog(Caption(), Action, Text);
    } catch (...) {
    }
}

// Deletes the attachment folder on the server only when its name is that of a temporary one, so
// the stored folder of a saved bill is left alone.
void TfrmBaseBillForm::deleteTemporaryAttachFolder()
{
    if (!billrules::IsTemporaryAttachFolder(AttachFolder) || !DataModule1)
        return;
    QVariant data;
    int result = 0;
    const QString path = QStringLiteral("\\") + AttachFolder;
    // A folder that cannot be deleted is left behind; the bill goes on.
    DataModule1->TryCall(disp::BillAttachment, EditionCode, QStringLiteral("[DELD]"), path, QString(), Var(data), Var(result));
    // The name is cleared whether or not the call succeeded, so a later call does not try the same
    // folder again.
    AttachFolder.clear();
}

// The button works through the toolbar action, so whatever disables that action also stops the
// button.
void TfrmBaseBillForm::bbSaveClick()
{
    if (tbSave->isEnabled())
        tbSave->trigger();
}

void TfrmBaseBillForm::bbExitClick()
{
    if (tbExit->isEnabled())
        tbExit->trigger();
}

void TfrmBaseBillForm::tbFindClick() { MainGrid->ShowFindDialog(); }
void TfrmBaseBillForm::tbFiltrateClick() { MainGrid->FilterRows(false, QString()); }

void TfrmBaseBillForm::tbSetupClick()
{
    // Rights are asked by bill type and a second number: 7 for the column setup here, 6 for the
    // exports below, 5 for printing.
    if (!CheckRight(BillType, 7, true))
        return;
    writeLog(QStringLiteral("配置"), operatorName() + QStringLiteral("配置"));
    MainGrid->ShowColCustomDialog();
}

// Serves both the menu entry and the toolbar's export button. As in the other exports, the right
// is checked before the log is written.
void TfrmBaseBillForm::mSaveToExcelClick()
{
    if (!CheckRight(BillType, 6, true))
        return;
    writeLog(mSaveToExcel->text(), operatorName() + mSaveToExcel->text());
    MainGrid->ExportToExcel();
}

void TfrmBaseBillForm::mSaveToDocClick()
{
    if (!CheckRight(BillType, 6, true))
        return;
    writeLog(mSaveToDoc->text(), operatorName() + mSaveToDoc->text());
    MainGrid->ExportToWord(Caption());
}

void TfrmBaseBillForm::mSaveToHTMLClick()
{
    if (!CheckRight(BillType, 6, true))
        return;
    writeLog(mSaveToHTML->text(), operatorName() + mSaveToHTML->text());
    const QString file = AskSaveFileName(this, GetExeDir() + QStringLiteral("导出表格.Htm"),
                                         QStringLiteral("Internet 超文本 (*.Htm,*.Html)|*.Htm;*.Html"));
    // An empty name means that no file was chosen, and then nothing is written.
    if (!file.isEmpty())
        MainGrid->ExportToHTML(file);
}

void TfrmBaseBillForm::tbHelpClick() { ShowHelpTopic(Caption()); }

void TfrmBaseBillForm::nMenuDeleteRowClick()
{
    const int row = MainGrid->Row();
    DeleteBillRow(Rows, MainGrid, row);
    // After the deletion another row is under the cursor. Position and old text are read again, so
    // the next calculation does not compare with the deleted row's text.
    CurRow = MainGrid->Row();
    CurCol = MainGrid->GetCurColID();
    OldCellText = MainGrid->GetCellByColID(CurCol, CurRow);
    CalcTotals(MainGrid, Rows);
}

void TfrmBaseBillForm::nMenuWareInfoClick()
{
    const int row = MainGrid->Row();
    // The heading row, a row outside the block and a row without a ware have nothing to show.
    if (row < 1 || row >= int(Rows.size()) || Rows[size_t(row)].WareID.isEmpty())
        return;
    if (!EditBasicInfoWithRight) {
        notAvailable(nMenuWareInfo->text());
        return;
    }
    EditBasicInfoWithRight(QLatin1Char('P'), Rows[size_t(row)].WareID, 0);
}

// Shows a cost price hint for the current row. Without right 529, outside trade bills or without a
// data module it ends silently, and so it does when the server call fails.
void TfrmBaseBillForm::ActionCostPriceExecute()
{
    if (!CheckRight(529, 1, false) || !billtypes::IsTradeBillType(BillType) || !DataModule1)
        return;
    const int row = MainGrid->Row();
    if (row < 1 || row >= int(Rows.size()))
        return;
    const TBillDetailRecord& r = Rows[size_t(row)];
    double v1 = 0, v2 = 0, v3 = 0;
    const QString e;
    if (!DataModule1->TryCall(disp::GetWareStockValue, GetOperatorID(), e, QStringLiteral("0000100001"), r.WareID, e, e,
                              r.StockID, e, e, e, Var(v1), Var(v2), Var(v3)))
        return;
    // CostPriceHint returns an optional value; when it is empty no hint appears.
    if (const auto hint = billrules::CostPriceHint(!r.WareID.isEmpty(), v1, v3))
        ShowHintAtCursor(RoundToKindStr(2, *hint), 600);
}

void TfrmBaseBillForm::tbVoucherClick()
{
    if (BillID == 0) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("请先保存单据后再查看凭证！"), QStringLiteral("myok"));
        return;
    }
    // The voucher view shows nothing of its own.
    GetBillVoucherID(BillID);
}

// Kind 0 is the discount card and 1 the stored value card, as wireCommands passes them. It also
// selects the caption for the message when the hook is empty.
void TfrmBaseBillForm::tbMemberCardClick(int Kind)
{
    if (BillFormServices.UseMemberCard)
        BillFormServices.UseMemberCard(this, Kind);
    else
        notAvailable(Kind == 0 ? tbDiscountCard->text() : tbSaveValueCard->text());
}

// ---- closing and keys ---------------------------------------------------------------------------------------------

void TfrmBaseBillForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        // Before the load is complete Esc is swallowed without closing. Accepting the key in both
        // cases keeps it from the base form and the parent window.
        if (Loaded)
            close();
        e->accept();
        return;
    }
    TfrmBaseForm::keyPressEvent(e);
}

void TfrmBaseBillForm::closeEvent(QCloseEvent* e)
{
    // The refresh runs before the base class handles the close, while the form is still complete.
    if (BillFormServices.RefreshOfflineBasicData)
        BillFormServices.RefreshOfflineBasicData();
    TfrmBaseForm::closeEvent(e);
}

void TfrmBaseBillForm::resizeEvent(QResizeEvent* e)
{
    TfrmBaseForm::resizeEvent(e);
    // The form sits directly in an MDI subwindow when it is opened inside the main window; with
    // any other parent the cast gives null and nothing is raised.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->raise();
}
