// The till's printing: 打印 (Ctrl+F12) and its menu (the report tool's items, 端口打印 F12 and the
// template editor), the text receipt filled from the bill on screen, the report tool's datasets,
// Ctrl+P's automatic print, and the receipt and drawer of a kept sale. The drawer holds the shop's
// cash and the receipt is the customer's proof of what was stored: neither comes for a sale that
// was not stored, nor for an empty bill.
#include "uBill_Retail.h"
#include "ClientDataSet.h"
#include "PosDriver.h"
#include "uAsk.h"
#include "uBaseBillForm.h"
#include "uBillDataSets.h"
#include "uBillRows.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uExEdit.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uMemberCards.h"
#include "uPinyin.h"
#include "uPosPrinter.h"
#include "uPrintTypes.h"
#include "uRetailJournal.h"
#include "uRetailReceipt.h"
#include "uSeams.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <cmath>

namespace {

// The bill's figures stand partly in labels and partly in edits, and this reads both. A null
// pointer or any other kind of widget counts as 0.
double labelNumber(const QWidget* W)
{
    if (auto* l = qobject_cast<const QLabel*>(W))
        return StrToFloatDef0(l->text());
    if (auto* e = qobject_cast<const QLineEdit*>(W))
        return StrToFloatDef0(e->text());
    return 0;
}

QString operatorName()
{
    QString name;
    GetOperatorName(name);
    return name;
}

// The detail dataset's fields: name and length; longer values are cut.
struct TReceiptField
{
    const char* Name;
    int Length;
};
// The order is shared with values[] in fillTillReceipt, which pairs entry i with value i. A field
// added, removed or moved here needs the same change there, or texts land in the wrong fields.
const TReceiptField kReceiptFields[] = {
    {"pLineNO", 20},    {"pCodeName", 20},  {"pLongName", 40}, {"ProduceDate", 10},   {"BlockNumber", 20}, {"OverdueDate", 10},
    {"Color", 40},      {"Size", 40},       {"Unit", 120},     {"Standard", 120},     {"WareType", 120},   {"ProducingArea", 200},
    {"Quantity", 40},   {"Price", 20},      {"RetailPrice", 20}, {"PreferPrice", 20}, {"DiscountPrice", 20}, {"Discount", 40},
    {"DiscountSumTo", 40}, {"SumTo", 40},
};
// Each entry pairs a template tag with the dataset field that fills it, split by the semicolon.
// The part after it must match a name in kReceiptFields.
const char* const kDetailTags[] = {"[LineNO];pLineNO",       "[CodeName];pCodeName",       "[LongName];pLongName",
                                   "[ProduceDate];ProduceDate", "[BlockNumber];BlockNumber", "[OverdueDate];OverdueDate",
                                   "[Color];Color",           "[Size];Size",                "[Unit];Unit",
                                   "[Standard];Standard",     "[WareType];WareType",        "[ProducingArea];ProducingArea",
                                   "[Quantity];Quantity",     "[Price];Price",              "[RetailPrice];RetailPrice",
                                   "[PreferPrice];PreferPrice", "[DiscountPrice];DiscountPrice", "[Discount];Discount",
                                   "[DiscountSumTo];DiscountSumTo", "[SumTo];SumTo"};

} // namespace

// ---- the menu --------------------------------------------------------------------------------------

void TfrmBillRetail::SetupPrintMenu()
{
    // The report tool's menu may be absent. A plain menu then takes its place, so port printing
    // and the template editor below can still be reached.
    PrintPopupMenu = CreatePrintMenuProc ? CreatePrintMenuProc(this, fmBill) : nullptr;
    tbPrintPopup = PrintPopupMenu ? static_cast<QMenu*>(PrintPopupMenu) : new QMenu(this);
    if (PrintPopupMenu)
        PrintPopupMenu->OnBeforePrint = [this](TPrintPopupMenu* Menu) { return PrintPopupMenuBeforePrint(Menu); };
    tbPrintPopup->addSeparator();
    nPostPrint = tbPrintPopup->addAction(QStringLiteral("端口打印(F12)"));
    nPostPrint->setObjectName(QStringLiteral("nPostPrint"));
    connect(nPostPrint, &QAction::triggered, this, [this] { RunCommand(retail::TTillCmd::PortPrint); });
    N3 = tbPrintPopup->addAction(QStringLiteral("端口打印设计"));
    N3->setObjectName(QStringLiteral("N3"));
    connect(N3, &QAction::triggered, this, [this] { N3Click(); });
    tbPrint->setMenu(tbPrintPopup);
    // Splits the button: a click on its face prints, and only the arrow opens the menu.
    if (auto* b = qobject_cast<QToolButton*>(TBToolbar1->widgetForAction(tbPrint)))
        b->setPopupMode(QToolButton::MenuButtonPopup);
}

// The template goes by the window title up to 【, so a title such as 零售单【…】 gives report/零售单.txt.
// Changing a title therefore changes which template is looked for.
QString TfrmBillRetail::TillTemplateFile() const
{
    QString caption = windowTitle();
    const int at = int(caption.indexOf(QStringLiteral("【")));
    if (at >= 0)
        caption.truncate(at);
    return FindProgramFile(QStringLiteral("report/") + caption + QStringLiteral(".txt"));
}

void TfrmBillRetail::N3Click()
{
    // Edits the same file that PrintPosReceipt and FillReceiptLines read, so a change counts from
    // the next receipt filled.
    TPosPrinter p;
    p.EditTemplate(TillTemplateFile());
}

void TfrmBillRetail::tbChangeAutoPrintClick()
{
    // The session's copy only: the next login reads the stored option again.
    SysConfigCache[109] = !SysConfigCache[109];
    pnlPrintState->setText(SysConfigCache[109] ? QStringLiteral("打印") : QStringLiteral("手工"));
}

// False when no drawer service is set or when the service itself reports failure; no message is
// shown here in either case.
bool TfrmBillRetail::KickDrawer() { return BillFormServices.OpenCashBox && BillFormServices.OpenCashBox(); }

// ---- 打印 ------------------------------------------------------------------------------------------

void TfrmBillRetail::tbPrintClick()
{
    // The save prints with its own right; by hand the bill's print right is asked first.
    if (!SaveInProgress && !CheckRight(BillType, 5, true))
        return;
    // Stands before the drawer below, so an empty bill opens nothing.
    if (!HasBillRows(MainGrid, Rows)) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("零售单没有明细数据,不能打印！"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return;
    }
    // By hand the drawer opens only where the cashier may open it anyway; the save opened it itself.
    if (!SaveInProgress && GetSysConfig(108))
        KickDrawer();
    // Type 0 goes through the report tool's menu, 1 and 2 through the text receipt. Any other
    // value prints nothing and says nothing.
    switch (PrinterType) {
    case 0:
        if (PrintPopupMenu)
            PrintPopupMenu->MenuClick(nullptr);
        else
            ShowMsg(QStringLiteral("提示"), NotAvailableMessage(QStringLiteral("打印")), QStringLiteral("myok"), QString(), QStringLiteral("info"));
        break;
    case 1:
    case 2: PrintPosReceipt(PrinterType); break;
    default: break;
    }
}

void TfrmBillRetail::nPostPrintClick()
{
    // Unlike tbPrintClick this asks the right without looking at SaveInProgress, and it leaves the
    // drawer alone. With the report tool as printer (type 0) it does nothing.
    if (!CheckRight(BillType, 5, true))
        return;
    if (PrinterType == 1 || PrinterType == 2)
        PrintPosReceipt(PrinterType);
}

// ---- the text receipt ----------------------------------------------------------------------------

void TfrmBillRetail::fillTillReceipt(TPosPrinter& P, TClientDataSet& Set, int Kind)
{
    // PrintZeroSumTo is used as the number of decimals, and F applies it to quantities, prices and
    // amounts alike.
    const int dec = PrintZeroSumTo;
    auto F = [dec](double v) { return FormatDecimals(dec, v); };
    // Kind 2 becomes print mode 1 and an empty port becomes LPT1. keepReceipt applies the same two
    // rules, so a kept receipt goes out like one printed directly; change them together.
    P.PrintMode = Kind == 2 ? 1 : 0;
    P.PrintPort = PrinterPort.trimmed().isEmpty() ? QStringLiteral("LPT1") : PrinterPort;
    for (const char* t : kDetailTags)
        P.DetailTags << QString::fromUtf8(t);
    for (const TReceiptField& f : kReceiptFields)
        Set.AddFieldDef(QLatin1String(f.Name), wire::FieldType::String, f.Length);
    // The fields must all be defined before this call, and records can be added only after it.
    Set.CreateDataSet();
    // The rows up to the first empty one (no code, no name, no quantity).
    int count = 0;
    double quantities = 0;
    for (int r = 1; r <= dataRows(); ++r) {
        // All three must be missing to end the list: a row with a code but quantity 0 is still
        // printed. The quantity is compared with a small tolerance because it is a double.
        if (cell(BillColCode, r).isEmpty() && cell(BillColName, r).isEmpty() && std::fabs(num(BillColQuantity, r)) < 0.0000001)
            break;
        // One value for each entry of kReceiptFields, in the same order. The preferred amount is
        // worked out here as retail price less price: 10.00 and 8.50 give 1.50.
        const QString values[] = {QString::number(r), cell(BillColCode, r), cell(BillColName, r), cell(BillColProduceDate, r),
                                  cell(BillColBlockNumber, r), cell(BillColOverdueDate, r), cell(BillColArriveDate, r),
                                  cell(BillColColorSize, r), cell(BillColUnit, r), cell(BillColStandard, r), cell(BillColWareType, r),
                                  cell(BillColArea, r), F(num(BillColQuantity, r)), F(num(BillColPrice, r)), F(num(BillColRetailPrice, r)),
                                  F(num(BillColRetailPrice, r) - num(BillColPrice, r)), F(num(BillColDiscountPrice, r)),
                                  F(num(BillColDiscount, r)), F(num(BillColDiscountSumTo, r)), F(num(BillColSumTo, r))};
        QVariantList record;
        for (size_t i = 0; i < std::size(kReceiptFields); ++i)
            record << values[i].left(kReceiptFields[i].Length);
        Set.AppendRecord(record);
        ++count;
        quantities += num(BillColQuantity, r);
    }
    // Column 0 of MultiPayGrid names the account and column 1 holds its amount. Without an active
    // card or a row for it, the card paid 0.
    const double cardPay = StoredValueCardActive && StoredValueRow > 0 ? StrToFloatDef0(MultiPayGrid->Cells(1, StoredValueRow).trimmed()) : 0;
    const double cardOdd = labelNumber(edtCardOdd);
    const double points = labelNumber(edtCardIntegral);
    const double earned = CalcBillIntegral(VIPCardID, MainGrid, dataRows());
    // Header tags have the same "tag;..." shape as kDetailTags, but carry the finished value after
    // the semicolon instead of a field name.
    auto tag = [&P](const char* Tag, const QString& Value) { P.HeaderTags << QString::fromUtf8(Tag) + QLatin1Char(';') + Value; };
    tag("[BillRowCount]", QString::number(count));
    tag("[QuantitySum]", F(quantities));
    tag("[BillNumber]", edtBillNumber->text().trimmed());
    tag("[BillDate]", edtBillDate->text().trimmed());
    // The time of filling, while the date above comes from the bill. A kept receipt holds this as
    // text, so its reprint shows the first time again.
    tag("[BillTime]", seam::now().toString(QStringLiteral("hh:mm:ss")));
    tag("[VIPCardNO]", edtCardNO->text().trimmed());
    tag("[VIPCardOdd]", F(cardOdd));
    tag("[VIPCardPay]", F(cardPay));
    // For bill type 117 the payment comes off the card, for other types it goes on: a balance of
    // 100 with 30 paid gives 70 or 130. The report's head dataset follows the same rule.
    tag("[VIPCardTotal]", F(StoredValueCardActive ? (BillType == 117 ? cardOdd - cardPay : cardOdd + cardPay) : 0));
    tag("[BillQuantity]", F(labelNumber(lblQuantity)));
    tag("[BillTotal]", F(labelNumber(lblSumTo)));
    // Two reductions in one figure: 3.00 off the rows and 0.30 rounded off print as 3.30.
    tag("[BillPreferential]", F(labelNumber(lblPreferential) + labelNumber(edtRasureChiao)));
    tag("[BillMoneySum]", F(labelNumber(money_edit)));
    tag("[BillChangeSum]", F(labelNumber(lblChange)));
    tag("[BillFactSumTo]", F(labelNumber(lblFactSumTo)));
    tag("[PersonName]", person_edit->text());
    tag("[OperatorName]", operatorName());
    tag("[HIHTL]", F(CardPointsTotal));
    tag("[SURIHTL]", F(points));
    tag("[HNIHTL]", F(earned));
    // A bill not stored yet adds its own points to the card's; a stored one is on the card already.
    tag("[HSUMIHTL]", F(BillID < 1 ? points + earned : points));
    tag("[HOLDERNAME]", edtHolderName->text());
    bool anyAccount = false;
    // Row 0 is skipped and unnamed rows are passed over. The tag is built from GetPinYinCode of
    // the account name, so renaming an account can change the tag its template must use.
    for (int r = 1; r < MultiPayGrid->RowCount(); ++r) {
        const QString account = MultiPayGrid->Cells(0, r).trimmed();
        if (account.isEmpty())
            continue;
        anyAccount = true;
        P.HeaderTags << QStringLiteral("[PAY_") + GetPinYinCode(account) + QStringLiteral("];") +
                            F(StrToFloatDef0(MultiPayGrid->Cells(1, r).trimmed()));
    }
    // With no named account in the grid, the money received is given under this one tag, so the
    // receipt still shows a payment.
    if (!anyAccount)
        tag("[PAY_XJ]", F(labelNumber(money_edit)));
    // A copy count of 0 or less still prints one receipt.
    P.Copies = qMax(1, PrintCopies);
    // The printer is given the address of the caller's local dataset. Both callers detach it with
    // SetDataSet(nullptr) before they return.
    P.SetDataSet(&Set);
}

bool TfrmBillRetail::PrintPosReceipt(int Kind)
{
    TClientDataSet set;
    TPosPrinter p;
    fillTillReceipt(p, set, Kind);
    const QString file = TillTemplateFile();
    // Worked out before printing: true means there were rows and a template, not that the paper
    // came out.
    const bool printable = set.RecordCount() > 0 && QFileInfo::exists(file);
    p.Print(file);   // refuses an empty bill and a missing template with their messages
    p.SetDataSet(nullptr);
    return printable;
}

QStringList TfrmBillRetail::FillReceiptLines(int Kind)
{
    TClientDataSet set;
    TPosPrinter p;
    fillTillReceipt(p, set, Kind);
    QStringList lines;
    const QString file = TillTemplateFile();
    // An empty bill, a missing template and one that does not load all give an empty list, which
    // keepReceipt takes as nothing to print.
    if (set.RecordCount() > 0 && QFileInfo::exists(file)) {
        if (p.LoadTemplate(file)) {
            p.FillTemplate();
            lines = p.OutputLines;
        }
    }
    p.SetDataSet(nullptr);
    return lines;
}

// ---- the report tool ------------------------------------------------------------------------------

bool TfrmBillRetail::PrintPopupMenuBeforePrint(TPrintPopupMenu* Menu)
{
    // A refused right returns false before any old dataset is dropped or a new one built. During a
    // save the right is not asked, as in tbPrintClick.
    if (!SaveInProgress && !CheckRight(BillType, 5, true))
        return false;
    // The datasets of the last print go; each print builds its own from the screen.
    for (TClientDataSet* old : Menu->findChildren<TClientDataSet*>(QStringLiteral("TillPrintSet"), Qt::FindDirectChildrenOnly))
        delete old;
    // Cleared together with the deletion above, as its entries would otherwise point at deleted
    // datasets. That clean-up finds datasets by object name among Menu's direct children, so each
    // one made below needs both the name and that parent.
    Menu->PrintDataSets.clear();
    auto* head = new TClientDataSet(Menu, QStringLiteral("TillPrintSet"));
    const QString money[] = {QStringLiteral("合计数量"), QStringLiteral("应收金额"), QStringLiteral("优惠"),     QStringLiteral("实收金额"),
                             QStringLiteral("整单折扣"), QStringLiteral("抹零优惠"), QStringLiteral("收款金额"), QStringLiteral("找零"),
                             QStringLiteral("实际收款")};
    // Matches money[] position by position; the loop of nine below relies on both lists having the
    // same order and length.
    const QWidget* sources[] = {lblQuantity, lblSumTo, lblPreferential, lblRealSumTo, edt_DefDiscount, edtRasureChiao, money_edit, lblChange,
                                lblFactSumTo};
    // Grows in step with the head's field definitions through the whole block. A field added
    // without its value would shift each value after it.
    QVariantList record;
    for (int i = 0; i < 9; ++i) {
        head->AddFieldDef(money[i], wire::FieldType::Float);
        record << labelNumber(sources[i]);
    }
    head->AddFieldDef(QStringLiteral("经手人"), wire::FieldType::String, 20);
    head->AddFieldDef(QStringLiteral("卡号"), wire::FieldType::String, 20);
    record << person_edit->text().trimmed().left(20) << edtCardNO->text().trimmed().left(20);
    if (StoredValueCardActive) {
        const double odd = labelNumber(edtCardOdd);
        // With several accounts the card's share is its own grid row, or 0 without one. With a
        // single account the whole amount received counts as paid by the card.
        const double paid = MultiPayMode ? (StoredValueRow > 0 ? StrToFloatDef0(MultiPayGrid->Cells(1, StoredValueRow).trimmed()) : 0)
                                         : labelNumber(lblFactSumTo);
        for (const char* f : {"卡上期余额", "卡发生额", "卡本期余额"})
            head->AddFieldDef(QString::fromUtf8(f), wire::FieldType::Float);
        record << odd << paid << (BillType == 117 ? odd - paid : odd + paid);
    }
    for (int r = 1; r < MultiPayGrid->RowCount(); ++r) {
        const QString account = MultiPayGrid->Cells(0, r).trimmed();
        if (account.isEmpty())
            continue;
        // The field is defined in both payment modes, so a report layout that names it finds it
        // even when its value is null. The account 现金 gives 多账户_现金.
        head->AddFieldDef(QStringLiteral("多账户_") + account, wire::FieldType::Float);
        // In single-account mode the grid's rows name the accounts but hold no amounts here.
        record << (MultiPayMode ? QVariant(StrToFloatDef0(MultiPayGrid->Cells(1, r).trimmed())) : QVariant());
    }
    // Only now are all fields known, as the card and account fields depend on the till's state.
    // The head holds exactly one record.
    head->CreateDataSet();
    head->AppendRecord(record);
    Menu->PrintDataSets.append(TPrintDataSet{head, QStringLiteral("零售单头")});
    TClientDataSet* member = QueryMemberPrintData(SaveInProgress, BillID, VIPCardID, MainGrid, dataRows(), StoredValueAmount(), Menu);
    if (member) {
        // Named here so that the next print's clean-up finds it. Without a member dataset the
        // report gets no 会员信息 at all.
        member->setObjectName(QStringLiteral("TillPrintSet"));
        Menu->PrintDataSets.append(TPrintDataSet{member, QStringLiteral("会员信息")});
    }
    // The summary is optional: an empty setting or a null result leaves 合并明细 out of the report.
    const QString sumField = services::SessionConfig(QStringLiteral("PrintSumField"), QString()).toString().trimmed();
    if (!sumField.isEmpty())
        if (std::unique_ptr<TClientDataSet> sum = SummarizeGridByColumn(MainGrid, sumField)) {
            // Ownership moves from the unique_ptr to Menu. Without the release the dataset would
            // be deleted at the end of this block while PrintDataSets still points at it.
            TClientDataSet* kept = sum.release();
            kept->setParent(Menu);
            kept->setObjectName(QStringLiteral("TillPrintSet"));
            Menu->PrintDataSets.append(TPrintDataSet{kept, QStringLiteral("合并明细")});
        }
    TPrintIDInfo& id = Menu->PrintIDInfo;
    // Reset as a whole first, so that no value of the previous print remains, such as a ware list
    // when there is no link grid this time.
    id = TPrintIDInfo{};
    id.ClientID = ClientID.left(25);
    id.PersonID = HandlerID.left(25);
    id.BillType = BillType;
    id.BillID = BillID;
    id.OperatorName = operatorName().left(25);
    // Only sets the flag for the designer: lacking this right does not stop the print.
    id.DesignAllowed = CheckRight(550, 1, false) ? 1 : 0;
    // The report reads each row's ware from the grid's hidden link grid.
    if (TStringExGridCore* link = MainGrid->LinkGrid()) {
        QStringList ids;
        for (int r = 1; r <= dataRows() && r < link->RowCount(); ++r) {
            // The list ends at the first row with neither quantity nor code. A row without a
            // WareID is merely skipped, and the rows after it still count.
            if (std::fabs(num(BillColQuantity, r)) < 0.0000001 && cell(BillColCode, r).isEmpty())
                break;
            if (!Rows[size_t(r)].WareID.isEmpty()) {
                // Each id is quoted for the link grid and for the list, so wares A1 and B2 give
                // 'A1','B2' in WareIDList.
                const QString quoted = QLatin1Char('\'') + Rows[size_t(r)].WareID + QLatin1Char('\'');
                link->SetCells(1, r, quoted);
                ids << quoted;
            }
        }
        id.WareIDList = ids.join(QLatin1Char(','));
    }
    return true;
}

// ---- the kept sale's receipt and drawer ----------------------------------------------------------

namespace {
// The receipt this program kept last, as on disk.
retailreceipt::TKeptReceipt g_kept;
} // namespace

void TfrmBillRetail::keepReceipt(bool Owed)
{
    retailreceipt::TKeptReceipt k;
    // Milliseconds times 1000 leave three digits for a counter taken from the previous receipt: if
    // that one ended in 041, this one ends in 042. Two receipts kept within the same millisecond
    // thus still differ, which matters because QueuedHere looks a receipt up by Seq.
    k.Seq = QDateTime::currentMSecsSinceEpoch() * 1000 + (g_kept.Seq + 1) % 1000;
    k.BillType = BillType;
    k.Mode = PrinterType == 2 ? 1 : 0;
    k.Port = PrinterPort.trimmed().isEmpty() ? QStringLiteral("LPT1") : PrinterPort;
    k.Copies = qMax(1, PrintCopies);
    k.Lines = PrinterType == 1 || PrinterType == 2 ? FillReceiptLines(PrinterType) : QStringList();
    // Only a receipt with text can be owed. With the report tool as printer there are no lines, so
    // such a sale is never offered for a reprint.
    k.Owed = Owed && !k.Lines.isEmpty();
    retailreceipt::Keep(GetLoginDBName(), k);
    // Set after Keep, so memory matches what was handed over for storage. AfterSaleKept queues
    // this copy, and the next Seq counts on from it.
    g_kept = k;
}

void TfrmBillRetail::AfterSaleKept()
{
    // Read once, so that the owed mark on the receipt and the decision to print below cannot
    // disagree.
    const bool print = GetSysConfig(109);
    // The receipt is kept before the drawer opens and before printing, so a till that dies in
    // between still has it. If ReceiptKept is already set it is not kept a second time, and the
    // flag is then cleared for the next sale.
    if (!ReceiptKept)
        keepReceipt(print);
    ReceiptKept = false;
    retail::TillFault("receipt-kept", 0);
    // Once per kept sale or return: the change is given from it.
    KickDrawer();
    if (!print)
        return;
    // Owed until the print thread has sent it: a till that dies before then offers it again.
    if ((PrinterType == 1 || PrinterType == 2) && g_kept.Owed) {
        // Sends the kept lines instead of filling a new receipt from the screen, so the paper and
        // a later reprint read the same.
        retailreceipt::Queue(g_kept, false, GetLoginDBName());
        return;
    }
    tbPrintClick();   // the report tool, or the messages of a receipt that cannot be filled
}

void TfrmBillRetail::KeepResumedReceipt()
{
    // Keeps the receipt without opening the drawer or printing. With automatic print on it is
    // marked owed, so OfferOwedReceipt can offer it.
    keepReceipt(GetSysConfig(109));
}

void TfrmBillRetail::OfferOwedReceipt()
{
    retailreceipt::TKeptReceipt k;
    // A receipt this program is still printing is not the dead till's.
    if (!retailreceipt::Read(GetLoginDBName(), k) || !k.Owed || k.BillType != BillType || retailreceipt::QueuedHere(k.Seq))
        return;
    // The mark is cleared on disk before the question, so it is asked once, even after a No or if
    // the program ends while it is open. The lines stay stored, and tbReprintClick can still print
    // them.
    k.Owed = false;
    retailreceipt::Keep(GetLoginDBName(), k);
    if (AskYes(QStringLiteral("提示信息"), QStringLiteral("上一张零售单已经保存，小票没有打印，是否重打小票？")))
        retailreceipt::Queue(k, true);
}

void TfrmBillRetail::tbReprintClick()
{
    if (!CheckRight(BillType, 5, true))
        return;
    retailreceipt::TKeptReceipt k;
    // Reads from disk and not from g_kept, so the last receipt can be printed again after a
    // restart. One kept without lines, as with the report tool, counts as none.
    if (!retailreceipt::Read(GetLoginDBName(), k) || k.Lines.isEmpty()) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("没有可以重打的小票！"), QStringLiteral("myok"), QString(), QStringLiteral("info"));
        return;
    }
    retailreceipt::Queue(k, true);
}
