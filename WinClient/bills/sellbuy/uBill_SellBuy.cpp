#include "uBill_SellBuy.h"
#include "uBill_SellBuyRules.h"
#include "uGridRights.h"
#include "uBillSaveArgs.h"
#include "uFieldText.h"
#include "BillTypeKinds.h"
#include "BillTypes.h"
#include "ClientDataSet.h"
#include "DateFormat.h"
#include "Dispatch.h"
#include "uBaseRecord.h"
#include "uBillMessageBox.h"
#include "uBillMultiPayMode.h"
#include "uBillShortage.h"
#include "uBillCalc.h"
#include "uBillResult.h"
#include "uBillRows.h"
#include "uDateLunar.h"
#include "uEditPayAndReceiveLimit.h"
#include "uMathPublic.h"
#include "uSysPublic_Lookups.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uLocalSettings.h"
#include "uSelectBasic.h"
#include "uServiceCalls.h"
#include "uAsk.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_BillTypes.h"
#include "uSysPublic_DataSets.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QAction>
#include <QGridLayout>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The header's measures: lines of 24 pixels with edits of 22, the first header line at 47 (under
// the caption and the number line), the edits from x 63, the header 129 pixels high (the memo
// line below it adds one line).
constexpr int kHeadRow = 24, kHeadEdit = 22, kHeadFirstTop = 47, kHeadLeft = 63, kHeadHeight = 129;

} // namespace

std::function<void(TfrmBillSellBuy*)> ExportSpaceTaxBillProc;
std::function<void(int, int, bool)> ShowQueryGatheringProcProc;

TfrmBillSellBuy::TfrmBillSellBuy(QWidget* Parent) : TfrmBaseBillForm(Parent)
{
    setObjectName(QStringLiteral("frmBillSellBuy"));
    pnlHead = new QFrame(pnlTop);
    pnlHead->setObjectName(QStringLiteral("pnlHead"));
    auto* grid = new QGridLayout(pnlHead);
    // Lines of 24 pixels, as every bill header: the extra header fields of the variants take
    // their places by the same measure.
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(kHeadRow - kHeadEdit);
    auto fix = [](QWidget* w) { w->setFixedHeight(kHeadEdit); };
    auto pair = [&](QLabel*& l, const char* ln, const QString& caption, QLineEdit*& e, const char* en, int row, int col,
                    int span = 1) {
        l = new QLabel(caption, pnlHead);
        l->setObjectName(QString::fromLatin1(ln));
        e = new QLineEdit(pnlHead);
        e->setObjectName(QString::fromLatin1(en));
        fix(l);
        fix(e);
        grid->addWidget(l, row, col * 2);
        grid->addWidget(e, row, col * 2 + 1, 1, span);
        // The label names its edit for the header readers (printing, the SMS window).
        l->setBuddy(e);
    };
    // The partner, store, clerk and due date; the account, the amount paid or received now, the
    // discount and the default tax rate; the summary with the advanced freight; the memo line,
    // shown on demand.
    pair(Client_Label, "Client_Label", QStringLiteral("往来单位"), Client_Edit, "Client_Edit", 0, 0);
    pair(Stock_Label, "Stock_Label", QStringLiteral("仓库"), Stock_Edit, "Stock_Edit", 0, 1);
    pair(Person_Label, "Person_Label", QStringLiteral("经手人"), person_edit, "person_edit", 0, 2);
    pair(Label7, "Label7", QStringLiteral("收款日期"), Edit_ToDate, "Edit_ToDate", 0, 3);
    pair(account_Label, "account_Label", QStringLiteral("账户"), account_edit, "account_edit", 1, 0);
    // A transfer pays nothing: its second store takes the account's place.
    pair(Stock2_Label, "Stock2_Label", QStringLiteral("发货仓库"), begin_stock_edit, "begin_stock_edit", 1, 0);
    Stock2_Label->hide();
    begin_stock_edit->hide();
    pair(money_Label, "money_Label", QStringLiteral("付款金额"), money_edit, "money_edit", 1, 1);
    pair(Preferential_Label, "Preferential_Label", QStringLiteral("优惠金额"), Preferential_Edit, "Preferential_Edit", 1, 2);
    pair(lbl_DefTaxRate, "lbl_DefTaxRate", QStringLiteral("默认税率"), edt_DefTaxRate, "edt_DefTaxRate", 1, 3);
    pair(Memo_Label, "Memo_Label", QStringLiteral("摘要"), Memo_Edit, "Memo_Edit", 2, 0, 4);
    sbShowMemo = new QToolButton(pnlHead);
    sbShowMemo->setObjectName(QStringLiteral("sbShowMemo"));
    sbShowMemo->setText(QStringLiteral("备注"));
    sbShowMemo->setCheckable(true);
    fix(sbShowMemo);
    grid->addWidget(sbShowMemo, 2, 5);
    pair(lblCarriage, "lblCarriage", QStringLiteral("代垫运费"), edtCarriage, "edtCarriage", 2, 3);
    pair(lblMemoOne, "lblMemoOne", QStringLiteral("备注"), edt_MemoOne, "edt_MemoOne", 3, 0, 7);
    // The advanced freight waits for the freight bills: hidden, and counted as 0 meanwhile.
    lblCarriage->hide();
    edtCarriage->hide();
    for (int c = 1; c < 8; c += 2)
        grid->setColumnStretch(c, 1);
    grid->setColumnMinimumWidth(0, kHeadLeft - 6 - grid->horizontalSpacing());
    Edit_ToDate->setMaxLength(10);
    if (auto* top = qobject_cast<QBoxLayout*>(pnlTop->layout())) {
        top->setContentsMargins(6, 0, 6, 0);
        top->setSpacing(0);
        top->addWidget(pnlHead);
        top->addStretch(1);
    }
    lblCaption->setFixedHeight(kHeadFirstTop - kHeadRow);
    shpAuditingPic->setMaximumHeight(kHeadFirstTop - kHeadRow);
    pnlTopBottom->setFixedHeight(kHeadRow);
    pnlPlusInfo->setFixedHeight(kHeadRow);
    connect(sbShowMemo, &QToolButton::toggled, this, [this] { LayoutHead(); });
    LayoutHead();
    // The edits hold names; the ids behind them are the form's (ClientID, StockID, ...), set by the
    // pickers. Typing over a name drops its id.
    connect(Client_Edit, &QLineEdit::textEdited, this, [this] { ClientID.clear(); });
    connect(Stock_Edit, &QLineEdit::textEdited, this, [this] { StockID.clear(); });
    connect(begin_stock_edit, &QLineEdit::textEdited, this, [this] { StockID2.clear(); });
    connect(person_edit, &QLineEdit::textEdited, this, [this] { PersonID.clear(); });
    connect(account_edit, &QLineEdit::textEdited, this, [this] { AccountID.clear(); });
    for (QLineEdit* e : {Client_Edit, Stock_Edit, begin_stock_edit, person_edit, account_edit}) {
        QAction* pick = e->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
        connect(pick, &QAction::triggered, this, [this, e] { PickHeader(e); });
        connect(e, &QLineEdit::returnPressed, this, [this, e] {
            if (!e->text().trimmed().isEmpty() && kindOf(e) != QChar() && idOf(e).isEmpty())
                PickHeader(e);
        });
    }
    // F5 belongs to 储值卡消费; from the keyboard a ware is picked by Enter after its code, barcode
    // or name, or by the cell's button (F2).
    QAction* pickWare = GridPopupMenu->addAction(QStringLiteral("选择商品"));
    pickWare->setObjectName(QStringLiteral("nPickWare"));
    connect(pickWare, &QAction::triggered, this, [this] { PickRowWare(MainGrid->Row()); });
    // A cell's button picks what the cell holds: the ware, its unit, a preset price. (Every button
    // picked the ware, so the price button put the ware in again and reset the row.)
    MainGrid->OnButtonClick = [this](QObject*) {
        const int col = MainGrid->GetCurColID();
        if (col == BillColCode || col == BillColName || col == BillColBarcode)
            PickRowWare(MainGrid->Row());
        else if (col == BillColUnit)
            nSelectWareUnitClick();
        else if (col == BillColPrice)
            nSelectPresetPriceClick();
    };
    MainGrid->OnKeyDown = [this, keys = MainGrid->OnKeyDown](int& Key, Qt::KeyboardModifiers Shift) {
        if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && EnterTypedWare()) {
            Key = 0;
            return;
        }
        if (keys)
            keys(Key, Shift);
    };
    // The column totals show under the grid.
    MainGrid->SetDrawFooter(true);
    // The type's captions of price and amount, and its cost in the reference-price pair: read-only
    // and shown on the types that read a cost.
    OnSetupColumns = [this](TStringExGridCore*, int, TBillGridArrays& a) {
        const sellbuy::TCostColumns c = sellbuy::CostColumnsOf(BillType);
        auto caption = [&a](int id, const QString& text) {
            if (!text.isEmpty() && id >= 0 && id < a.Captions.size())
                a.Captions[id] = text;
        };
        caption(BillColPrice, c.PriceCaption);
        caption(BillColSumTo, c.AmountCaption);
        if (c.Source == sellbuy::TCostSource::None)
            return;
        caption(BillColRetailPrice, c.CostCaption);
        caption(BillColRetailSumTo, c.CostAmountCaption);
        for (const int id : {BillColRetailPrice, BillColRetailSumTo}) {
            if (id < 0 || size_t(id) >= a.Visibles.size())
                continue;
            a.Visibles[size_t(id)] = 1;
            a.SystemIDs[size_t(id)] = 0;
            a.ReadOnlys[size_t(id)] = 1;
        }
    };
    tbMultiPay = new TTBItem(this, QStringLiteral("tbMultiPay"), QStringLiteral("多账户"));
    tbMultiPay->SetHint(QStringLiteral("多账户支付方式"));
    tbOtherButton->AddItem(tbMultiPay);
    connect(tbMultiPay, &QAction::triggered, this, [this] { tbMultiPayClick(); });
    tbTaxExport = new TTBItem(this, QStringLiteral("tbTaxExport"), QStringLiteral("金穗"));
    tbTaxExport->SetHint(QStringLiteral("航天金穗接口"));
    tbOtherButton->AddItem(tbTaxExport);
    connect(tbTaxExport, &QAction::triggered, this, [this] { tbTaxExportClick(); });
    tbProgress->SetHint(QStringLiteral("查询收款过程"));
    tbProgress->setVisible(true);
    connect(tbProgress, &QAction::triggered, this, [this] { tbProgressClick(); });
    // F6 on a settlement tells what the partner's goods cost, not what the store's do.
    disconnect(ActionCostPrice, &QAction::triggered, this, nullptr);
    connect(ActionCostPrice, &QAction::triggered, this, [this] { ShowCostHint(); });
    connect(tbSave, &QAction::triggered, this, [this] { PostBill(); });
    connect(tbDraft, &QAction::triggered, this, [this] { SaveDraft(); });
}

void TfrmBillSellBuy::tbMultiPayClick()
{
    // The single account's amount is where the list starts.
    if (!MultiPayMode)
        StartPaySplit(PayGrid(), AccountID, money_edit->text().trimmed(), QString());
    TPaySplit split;
    if (!EditPaySplit(PayAccountKindOf(BillType), EditMode != QLatin1Char('I'), PayGrid(), split))
        return;
    MultiPayMode = split.Split;
    AccountID = split.Single ? split.AccountID : QString();
    account_edit->setText(MultiPayMode ? QStringLiteral("多账户") : split.AccountName);
    account_edit->setReadOnly(MultiPayMode);
    money_edit->setReadOnly(MultiPayMode);
    money_edit->setText(split.Total != 0 ? RoundToKindStr(3, split.Total) : QString());
}

void TfrmBillSellBuy::tbTaxExportClick()
{
    if (!CheckRight(548, 1, true))
        return;
    if (!ExportSpaceTaxBillProc) {
        notAvailable(tbTaxExport->text());
        return;
    }
    ExportSpaceTaxBillProc(this);
}

void TfrmBillSellBuy::tbProgressClick()
{
    // Only a stored bill being viewed has a settlement to show.
    if (BillID <= 0 || SubMode != QLatin1Char('D')) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("只有先保存数据后才能查看。"), QStringLiteral("myok"), QString(),
                QStringLiteral("info"));
        return;
    }
    if (!ShowQueryGatheringProcProc) {
        notAvailable(tbProgress->text());
        return;
    }
    const bool payable = BillType == 112 || BillType == 122 || BillType == 150 || BillType == 224;
    ShowQueryGatheringProcProc(payable ? 1 : 0, BillID, true);
}

QLineEdit* TfrmBillSellBuy::HeadEdit(const QString& Name) const
{
    const QString n = Name.toLower();
    if (n == QLatin1String("object_edit"))
        return Client_Edit;
    if (n == QLatin1String("stock_edit"))
        return Stock_Edit;
    if (n == QLatin1String("begin_stock_edit"))
        return begin_stock_edit;
    if (n == QLatin1String("base_edit"))
        return Memo_Edit;
    return TfrmBaseBillForm::HeadEdit(Name);
}

QList<int> TfrmBillSellBuy::SourceTagsOf(int Type)
{
    switch (Type) {
    case 112: case 122:
        return {101, 102, 103};      // purchases: inquiry, plan, order
    case 113:
        return {201};                // a purchase return: the purchase
    case 115: case 121:
        return {104, 105};           // sales: quotation, order
    case 116:
        return {202};                // a sale return: the sale
    case 151:
        return {105};
    case 152: case 153:
        return {301};                // consignment settled or back: the goods consigned out
    case 156: case 157:
        return {302};                // consigned-in settled or returned: the goods received
    case 163:
        return {303};                // borrowed goods bought: the borrowing
    case 166:
        return {304};                // lent goods sold: the lending
    case 224:
        return {204};                // distribution in: the distribution out
    case 225:
        return {203};
    case 226:
        return {106, 107};           // distribution out: shop request, distribution plan
    case 227:
        return {204};
    default:
        return {};
    }
}

void TfrmBillSellBuy::LayoutHead()
{
    const bool memo = sbShowMemo->isChecked() || !edt_MemoOne->text().trimmed().isEmpty();
    sbShowMemo->setChecked(memo);
    lblMemoOne->setVisible(memo);
    edt_MemoOne->setVisible(memo);
    const int plus = pnlPlusInfo->isVisibleTo(pnlTop) ? kHeadRow : 0;
    pnlTop->setFixedHeight(kHeadHeight + plus + (memo ? kHeadRow : 0));
}

bool TfrmBillSellBuy::IsPostableType(int Type)
{
    return billtypes::IsPostableType(Type);
}

bool TfrmBillSellBuy::HasSecondStore(int Type)
{
    return Type == 137 || Type == 223;
}

bool TfrmBillSellBuy::TakesMoney(int Type)
{
    return billtypes::EntrySide(Type, 1010) != 0;
}

bool TfrmBillSellBuy::GoodsComeIn(int Type)
{
    return !billtypes::IsStockOutBill(Type, 1);
}

QString TfrmBillSellBuy::TypeCaption(int Type)
{
    return DispatchBillTypeName(Type);
}

void TfrmBillSellBuy::ShowBill(int Type, int ID, QChar Mode, QChar Sub)
{
    BillType = Type;
    if (Caption().isEmpty())
        SetCaption(TypeCaption(Type));
    lblCaption->setText(Caption());
    money_Label->setText(billtypes::IsBuyBillType(Type) ? QStringLiteral("付款金额") : QStringLiteral("收款金额"));
    Label7->setText(billtypes::IsBuyBillType(Type) ? QStringLiteral("付款日期") : QStringLiteral("收款日期"));
    // The header by type: no partner on a transfer at a new price or a cost adjustment; a
    // transfer's second store where a paying bill has its account; the money only where the bill
    // settles a partner's balance.
    const bool partner = billtypes::NeedsClient(Type), second = HasSecondStore(Type), money = TakesMoney(Type);
    Client_Label->setVisible(partner);
    Client_Edit->setVisible(partner);
    Stock2_Label->setVisible(second);
    begin_stock_edit->setVisible(second);
    if (Type == 223)
        Client_Label->setText(QStringLiteral("配送门店"));
    Stock_Label->setText(second ? QStringLiteral("收货仓库") : QStringLiteral("仓库"));
    for (QWidget* w : std::initializer_list<QWidget*>{account_Label, account_edit, money_Label, money_edit, Preferential_Label,
                                                      Preferential_Edit, Label7, Edit_ToDate})
        w->setVisible(money);
    tbMultiPay->setVisible(money);
    const QList<int> sources = SourceTagsOf(Type);
    tbInputBill->setVisible(!sources.isEmpty());
    for (TTBItem* i : tbInputBill->Items())
        i->setVisible(sources.contains(i->Tag));
    ShowBillByMode(Type, ID, Mode, Sub);
    // The user's column layout of the type (the form's caption names it); the type's system
    // columns stay hidden whatever it says.
    MainGrid->LoadColLayout(QStringLiteral("1"));
}

void TfrmBillSellBuy::LoadBill(int Type, int ID, QChar Sub)
{
    TfrmBaseBillForm::LoadBill(Type, ID, Sub);
    ClearBillRows(Rows, MainGrid);
    MultiPayMode = false;
    PayGrid()->ClearData();
    account_edit->setReadOnly(false);
    money_edit->setReadOnly(false);
    for (QLineEdit* e : {Memo_Edit, money_edit, Preferential_Edit, Edit_ToDate, edtCarriage, edt_MemoOne})
        e->clear();
    sbShowMemo->setChecked(false);
    // A new bill's default tax rate is the side's setting.
    edt_DefTaxRate->setText(services::ServerConfig(billtypes::IsBuyBillType(Type) ? QStringLiteral("BuyDefaultTaxRate")
                                                                                   : QStringLiteral("SaleDefaultTaxRate"),
                                                   QStringLiteral("0"))
                                .toString()
                                .trimmed());
    int cardId = 0, cardDiscount = 0;
    bool cardPays = false;
    double cardSumTo = 0;
    if (ID > 0 && DataModule1) {
        int result = -1;
        if (DataModule1->TryCall(disp::OpenBillMaster, GetOperatorID(), GetCompanyID(), ID, Var(result)) && result >= 0
            && DataModule1->TryOpen(VchDataSet) && !VchDataSet->IsEmpty()) {
            if (VchDataSet->FindField(QStringLiteral("VipCardID"))) {
                cardId = VchDataSet->FieldByName(QStringLiteral("VipCardID"))->AsInteger();
                cardPays = VchDataSet->FieldByName(QStringLiteral("VipSaveFlag"))->AsInteger() != 0;
                cardDiscount = VchDataSet->FieldByName(QStringLiteral("VIPDisCount"))->AsInteger();
                cardSumTo = VchDataSet->FieldByName(QStringLiteral("VipCardSumTo"))->AsFloat();
            }
            edtBillNumber->setText(FieldText(VchDataSet, "NUMBER"));
            edtBillDate->setText(FieldText(VchDataSet, "Date").left(10));
            ClientID = FieldText(VchDataSet, "ClientID");
            Client_Edit->setText(FieldText(VchDataSet, "ClientName"));
            StockID = FieldText(VchDataSet, "StockID");
            Stock_Edit->setText(FieldText(VchDataSet, "KTYPE"));
            StockID2 = FieldText(VchDataSet, "StockID2");
            begin_stock_edit->setText(FieldText(VchDataSet, "KTYPE2"));
            PersonID = FieldText(VchDataSet, "PersonID");
            person_edit->setText(FieldText(VchDataSet, "ETYPE"));
            Memo_Edit->setText(FieldText(VchDataSet, "Summary"));
            Edit_ToDate->setText(FieldText(VchDataSet, "ToDate").left(10));
            edt_MemoOne->setText(FieldText(VchDataSet, "MemoOne"));
            if (VchDataSet->FindField(QStringLiteral("DefTaxRate")))
                edt_DefTaxRate->setText(QString::number(VchDataSet->FieldByName(QStringLiteral("DefTaxRate"))->AsFloat()));
            LoadHeadExtras(ID);
        }
        VchDataSet->Close();
        QString tag;
        GetBillTableTag(Sub == QLatin1Char('D') ? QLatin1Char('D') : QLatin1Char('B'), Type, tag);
        result = -1;
        if (DataModule1->TryCall(disp::OpenBillDetail, GetOperatorID(), GetCompanyID(), tag, ID, Var(result)) && result >= 0
            && DataModule1->TryOpen(VchDataSet)) {
            int row = 1;
            double paid = 0, discount = 0;
            for (VchDataSet->First(); !VchDataSet->Eof(); VchDataSet->Next()) {
                auto field = [this](const char* name) { return VchDataSet->FieldByName(QString::fromLatin1(name)); };
                const int orientation = VchDataSet->FindField(QStringLiteral("Orientation"))
                                            ? field("Orientation")->AsInteger() : 1001;
                if (orientation == 1010 || orientation == 1011) {
                    // Posted money rows carry the sign of their effect; the form shows amounts.
                    (orientation == 1010 ? paid : discount) += std::abs(field("SumTo")->AsFloat());
                    if (orientation == 1010) {
                        AccountID = FieldText(VchDataSet, "AccountID");
                        account_edit->setText(FieldText(VchDataSet, "AccountName").isEmpty() ? AccountID
                                                                                              : FieldText(VchDataSet, "AccountName"));
                    }
                    continue;
                }
                // The posting's own account lines are no rows of the bill.
                if (orientation != 1001 || row >= RowCapacity)
                    continue;
                TBillDetailRecord& r = Rows[size_t(row)];
                r.WareID = field("WareId")->AsString();
                r.BillDetailID = field("BillDetailID")->AsInteger();
                r.StockID = field("StockID")->AsString();
                r.UnitNo = field("UnitNo")->AsInteger();
                r.UnitID = field("UnitID")->AsString();
                r.UnitRate = field("UnitRate")->AsFloat();
                r.OrderBillType = field("OrderBillType")->AsInteger();
                r.OrderMasterID = field("OrderMasterID")->AsInteger();
                r.OrderDetailID = field("OrderDetailID")->AsInteger();
                r.SourceBillType = field("SourceBillType")->AsInteger();
                r.SourceMasterID = field("SourceMasterID")->AsInteger();
                r.SourceDetailID = field("SourceDetailID")->AsInteger();
                if (r.UnitRate <= 0)
                    r.UnitRate = 1.0;
                MainGrid->SetCellByColID(BillColCode, row, field("PCodeName")->AsString());
                MainGrid->SetCellByColID(BillColName, row, field("PLongName")->AsString());
                MainGrid->SetCellByColID(BillColUnit, row, field("uLongName")->AsString());
                // Stored in base units; shown in the row's own unit, as the grid showed it.
                auto real = [&field](const char* name) { return field(name)->AsFloat(); };
                TStoredRowFigures stored;
                stored.Quantity = real("Quantity");
                stored.Price = real("PRICE");
                stored.SumTo = real("SumTo");
                stored.Discount = real("DISCOUNT");
                stored.DiscountPrice = real("DISCOUNTPRICE");
                stored.DiscountSumTo = real("DiscountSumTo");
                stored.Tax = real("TAX");
                stored.TaxPrice = real("TAXPRICE");
                stored.TaxAtion = real("TaxAtion");
                stored.TaxSumTo = real("TaxSumTo");
                // Rows stored before the discount and tax were kept carry only price and amount.
                if (stored.DiscountSumTo == 0 && stored.TaxSumTo == 0) {
                    stored.Discount = 1;
                    stored.DiscountPrice = stored.TaxPrice = stored.Price;
                    stored.DiscountSumTo = stored.TaxSumTo = stored.SumTo;
                    stored.Tax = stored.TaxAtion = 0;
                }
                ShowStoredRowFigures(MainGrid, Rows, row, stored);
                // What the posted row booked as its cost (a draft's is read again when shown).
                r.CostSumTo = Sub == QLatin1Char('D') && VchDataSet->FindField(QStringLiteral("CostSumTo"))
                                  ? std::abs(real("CostSumTo"))
                                  : 0.0;
                LoadRowExtras(VchDataSet, row);
                ++row;
            }
            if (paid != 0)
                money_edit->setText(QString::number(paid));
            if (discount != 0)
                Preferential_Edit->setText(QString::number(discount));
        }
        VchDataSet->Close();
        LoadBillSerialNos(MainGrid, Rows, ID, Sub);
    }
    RefreshCosts();
    CalcTotals(MainGrid, Rows);
    // The bill's member card, once its rows and totals stand.
    if (cardId > 0 && BillFormServices.LoadBillMemberCard)
        BillFormServices.LoadBillMemberCard(this, cardId, cardPays, cardSumTo, cardDiscount);
    LayoutHead();
    // A posted bill carries the posted stamp.
    shpAuditingPic->setVisible(ID > 0 && Sub == QLatin1Char('D'));
    AuditMark = LoadAuditLevels();
    AfterLoadBill(Type);
}

int TfrmBillSellBuy::lastRow() const
{
    int last = 0;
    for (int r = 1; r < RowCapacity; ++r)
        if (!Rows[size_t(r)].WareID.isEmpty())
            last = r;
    return last;
}

double TfrmBillSellBuy::moneyValue(QLineEdit* Edit) const
{
    return Edit->text().trimmed().toDouble();
}

int TfrmBillSellBuy::CheckBill(QChar Mode)
{
    if (const int r = TfrmBaseBillForm::CheckBill(Mode); r != 0)
        return r;
    auto refuse = [](const QString& Text) {
        ShowMsg(QStringLiteral("提示"), Text, QStringLiteral("myok"));
        return 1;
    };
    // A bad bill date or due date would be stored as it stands.
    if (!IsValidDateText(edtBillDate->text().trimmed())
        || (!Edit_ToDate->text().trimmed().isEmpty() && !IsValidDateText(Edit_ToDate->text().trimmed())))
        return refuse(QStringLiteral("输入日期错误！"));
    if (ClientID.trimmed().isEmpty() && billtypes::NeedsClient(BillType))
        return refuse(QStringLiteral("必须输入往来单位!"));
    // A transfer names the store the goods leave, and another than the one they reach.
    if (HasSecondStore(BillType)) {
        if (StockID2.trimmed().isEmpty())
            return refuse(QStringLiteral("必须输入发货仓库!"));
        if (StockID2 == StockID)
            return refuse(QStringLiteral("出入的仓库相同，请重新选择！"));
    }
    const int last = lastRow();
    if (last == 0)
        return refuse(QStringLiteral("第 1 行录入错误!"));
    for (int r = 1; r <= last; ++r) {
        const TBillDetailRecord& row = Rows[size_t(r)];
        if (row.WareID.isEmpty())
            continue;
        if (MainGrid->GetCellByColID(BillColQuantity, r).toDouble() <= 0)
            return refuse(QStringLiteral("第 %1 行录入错误!").arg(r));
        // A row without price or amount passes only where the set allows zero prices (item 6).
        if (!GetSysConfig(6) && std::abs(StrToFloatDef0(MainGrid->GetCellByColID(BillColSumTo, r))) <= 0.00001)
            return refuse(QStringLiteral("第 %1 行单价或金额录入错误!").arg(r));
        if (row.StockID.isEmpty() && StockID.isEmpty())
            return refuse(GoodsComeIn(BillType) ? QStringLiteral("必须输入入货仓库!") : QStringLiteral("必须输入出货仓库!"));
    }
    if (!MultiPayMode && moneyValue(money_edit) != 0 && AccountID.isEmpty() && !account_edit->text().trimmed().isEmpty())
        return refuse(QStringLiteral("录入了收付款金额，必须选择收付款账户！"));
    return 0;
}

double TfrmBillSellBuy::DefaultPrice(const TBaseRecord& Ware) const
{
    if (BillType == 221 || BillType == 300)
        return 0;
    if (billtypes::IsBuyBillType(BillType)) {
        // Purchase prices are shown only to users with right 529.
        if (!GetSysConfig(1) || !CheckRight(529, 1, false))
            return 0;
        return Ware.IntoPrice != 0 ? Ware.IntoPrice : Ware.StandardPrice;
    }
    if (!GetSysConfig(2))
        return 0;
    QString mode;
    if (!ClientID.isEmpty())
        GetFieldBySelfID(QStringLiteral("AAAAABY"), ClientID, QStringLiteral("ApplyPriceMode"), mode);
    switch (mode.trimmed().toInt()) {
    case 1: return Ware.PriceRetail;
    case 3: return Ware.PrepPrice2;
    case 4: return Ware.PrepPrice3;
    case 5: return Ware.PrepPrice4;
    case 6: return Ware.PrepPrice5;
    case 7: return Ware.PrepPrice6;
    default: return GetSalePrice(Ware);
    }
}

bool TfrmBillSellBuy::TakeSideUnit(TBaseRecord& Ware) const
{
    if (!GetSysConfig(52) || !DataModule1)
        return false;
    int result = -1;
    if (!DataModule1->TryCall(disp::GetWareUnits, GetOperatorID(), GetCompanyID(), BillType, Ware.SelfID, PersonID, StockID,
                              ClientID, Var(result))
        || result < 0)
        return false;
    TClientDataSet* ds = DataModule1->QueryDataSet2;
    ds->Close();
    bool found = false;
    if (DataModule1->TryOpen(ds) && !ds->IsEmpty()) {
        auto real = [ds](const char* name) { return ds->FieldByName(QString::fromLatin1(name))->AsFloat(); };
        Ware.UnitRowNumber = ds->FieldByName(QStringLiteral("UnitNo"))->AsInteger();
        Ware.UnitID = ds->FieldByName(QStringLiteral("UnitID"))->AsString();
        Ware.UnitName = ds->FieldByName(QStringLiteral("UnitName"))->AsString();
        Ware.Barcode = ds->FieldByName(QStringLiteral("BarCode"))->AsString();
        Ware.UnitRate = real("UnitRate");
        // Another unit than the base one brings its own prices.
        if (ds->FieldByName(QStringLiteral("UnitRowNumber"))->AsInteger() > 0) {
            Ware.PriceRetail = real("PriceRetail");
            Ware.PrepPrice1 = real("PrepPrice1");
            Ware.PrepPrice2 = real("PrepPrice2");
            Ware.PrepPrice3 = real("PrepPrice3");
            Ware.PrepPrice4 = real("PrepPrice4");
            Ware.PrepPrice5 = real("PrepPrice5");
            Ware.PrepPrice6 = real("PrepPrice6");
            Ware.IntoPrice = real("IntoPrice");
            Ware.AllotPrice = real("AllotPrice");
            Ware.StandardPrice = real("StandardPrice");
        }
        found = true;
    }
    ds->Close();
    return found;
}

void TfrmBillSellBuy::SetRowWare(const TBaseRecord& Picked, int Row)
{
    if (Row < 1 || Row >= RowCapacity)
        return;
    // The unit of the bill's side (item 52) may change the prices of this copy.
    TBaseRecord Ware = Picked;
    TakeSideUnit(Ware);
    const bool buySide = billtypes::IsBuyBillType(BillType);
    TBillDetailRecord& r = Rows[size_t(Row)];
    auto cell = [this, Row](int Col, const QString& Text) { MainGrid->SetCellByColID(Col, Row, Text); };
    cell(BillColPrice, QString());
    cell(BillColCode, Ware.CodeName);
    cell(BillColName, Ware.LongName);
    cell(BillColBarcode, Ware.Barcode);
    cell(BillColStandard, Ware.Standard);
    cell(BillColStockQty, RoundToKindStr(1, Ware.StockQty));
    // A row without a store takes the header's.
    if (r.StockID.isEmpty()) {
        r.StockID = StockID;
        cell(BillColStock, Stock_Edit->text());
    }
    // The ware's own discount of the side.
    const double discount = buySide ? Ware.BuyDiscount : Ware.SaleDiscount;
    if (discount > 0.00001)
        cell(BillColDiscount, RoundToKindStr(4, discount));
    r.WareID = Ware.SelfID;
    r.PBarcode = Ware.Barcode;
    // The colour and size the lookup delivered with the ware (none for a plain ware).
    SetRowColorSize(MainGrid, Rows, Row, Ware.ColorID, Ware.SizeID);
    r.CostPrice = 0;
    r.CostSumTo = 0;
    r.CostingMode = Ware.CostingMode;
    r.UnitNo = Ware.UnitRowNumber;
    r.UnitID = Ware.UnitID;
    r.UnitRate = Ware.UnitRate > 0 ? Ware.UnitRate : 1.0;
    cell(BillColUnit, Ware.UnitName);
    r.StrictSerial = Ware.StrictSerial;
    r.SpecialPrice = Ware.SpecialPrice;
    r.IsServiceWare = Ware.IsServiceWare;
    r.OrderBillType = r.OrderMasterID = r.OrderDetailID = 0;
    r.SourceBillType = r.SourceMasterID = r.SourceDetailID = 0;
    // One of each, when every row is one piece (item 51) or the ware is a service.
    if (GetSysConfig(51) || Ware.IsServiceWare == 1) {
        cell(BillColQuantity, QStringLiteral("1"));
        r.Quantity = 1;
    }
    if (const double price = DefaultPrice(Ware); std::abs(price) > 0.00001)
        cell(BillColPrice, RoundToKindStr(2, price));
    // Tax: the ware's rate of the side, else the bill's default rate.
    cell(BillColTax, RoundToKindStr(5, buySide ? Ware.ComeTaxRate : Ware.OutTaxRate));
    if (const double def = moneyValue(edt_DefTaxRate); def != 0 && StrToFloatDef0(MainGrid->GetCellByColID(BillColTax, Row)) == 0)
        cell(BillColTax, edt_DefTaxRate->text().trimmed());
    if (StrToFloatDef0(MainGrid->GetCellByColID(BillColDiscount, Row)) == 0)
        cell(BillColDiscount, QStringLiteral("1"));
    r.Discount = StrToFloatDef0(MainGrid->GetCellByColID(BillColDiscount, Row));
    CurRow = Row;
    CalcRow(MainGrid, Rows, BillColPrice);
    RefreshRowCost(Row);
    // The ware's name, specification and unit are shown whole.
    MainGrid->WidenColumnsToCells(Row, Row);
}

void TfrmBillSellBuy::CalcRow(TStringExGrid* Grid, TBillRows& BillRows, int ColID)
{
    TfrmBaseBillForm::CalcRow(Grid, BillRows, ColID);
    if (Grid != MainGrid || EditMode == QLatin1Char('I') || sellbuy::CostColumnsOf(BillType).Source == sellbuy::TCostSource::None)
        return;
    // What goods cost out of a store depends on how many leave (first in, first out); the cost
    // amount follows the quantity. Other edits leave the cost, but a masked one is masked again.
    const bool quantity = ColID == BillColQuantity || ColID == BillColUnit || ColID == BillColUnitQuantity
                          || ColID == BillColReferQuantity || ColID == BillColUnitRate || ColID == BillColFigure1
                          || ColID == BillColFigure2 || ColID == BillColFigure3 || ColID == BillColFigure4;
    if (quantity || !CheckRight(529, 1, false))
        RefreshRowCost(CurRow);
}

std::optional<double> TfrmBillSellBuy::RowCost(int Row) const
{
    const sellbuy::TCostColumns c = sellbuy::CostColumnsOf(BillType);
    if (c.Source == sellbuy::TCostSource::None || Row < 1 || Row >= RowCapacity)
        return std::nullopt;
    const TBillDetailRecord& r = Rows[size_t(Row)];
    if (r.WareID.isEmpty())
        return std::nullopt;
    const double rate = RowUnitRate(r);
    const double q = StrToFloatDef0(MainGrid->GetCellByColID(BillColQuantity, Row));
    // A posted bill: what it booked.
    if (BillID > 0 && SubMode == QLatin1Char('D'))
        return sellbuy::AverageCost(std::abs(q) * rate, r.CostSumTo, rate);
    if (!DataModule1)
        return std::nullopt;
    const QString e;
    if (c.Source == sellbuy::TCostSource::Holding) {
        if (ClientID.isEmpty())
            return std::nullopt;
        double held = 0, refer = 0, value = 0;
        if (!DataModule1->TryCall(disp::GetWareStockValue, GetOperatorID(), GetCompanyID(), c.HoldingCode, r.WareID, ClientID, e, e, e,
                                  e, e, Var(held), Var(refer), Var(value)))
            return std::nullopt;
        return sellbuy::AverageCost(held, value, rate);
    }
    const QString store = c.Source == sellbuy::TCostSource::SecondStore ? StockID2 : r.StockID.isEmpty() ? StockID : r.StockID;
    if (store.isEmpty())
        return std::nullopt;
    QVariant cost = 0.0;
    int result = -1;
    if (!DataModule1->TryCall(disp::GetWareStock, GetOperatorID(), GetCompanyID(), r.WareID, store, r.PositionID, -std::abs(q) * rate,
                              r.WareNumber, r.BlockNumber, r.ProduceDate, r.OverdueDate, r.GermNumber, r.InspectNO, r.CostingMode,
                              Var(cost), Var(result)))
        return std::nullopt;
    // Nothing in the store costs nothing: no cost to show.
    if (result < 0 && cost.toDouble() == 0)
        return std::nullopt;
    return cost.toDouble() * rate;
}

void TfrmBillSellBuy::RefreshRowCost(int Row)
{
    if (sellbuy::CostColumnsOf(BillType).Source == sellbuy::TCostSource::None || Row < 1 || Row >= RowCapacity
        || MainGrid->IndexOfColID(BillColRetailPrice) < 0)
        return;
    auto put = [this, Row](const QString& Price, const QString& Amount) {
        MainGrid->SetCellByColID(BillColRetailPrice, Row, Price);
        MainGrid->SetCellByColID(BillColRetailSumTo, Row, Amount);
    };
    if (Rows[size_t(Row)].WareID.isEmpty()) {
        put(QString(), QString());
        return;
    }
    // Costs are for the eyes of those who may see them; the others see that there is one.
    if (!CheckRight(529, 1, false)) {
        put(QStringLiteral("..."), QStringLiteral("..."));
        return;
    }
    const std::optional<double> cost = RowCost(Row);
    if (!cost) {
        put(QString(), QString());
        return;
    }
    const double q = std::abs(StrToFloatDef0(MainGrid->GetCellByColID(BillColQuantity, Row)));
    put(RoundToKindStr(2, *cost), RoundToKindStr(3, q * *cost));
}

void TfrmBillSellBuy::ShowCostHint()
{
    if (sellbuy::CostColumnsOf(BillType).Source != sellbuy::TCostSource::Holding) {
        ActionCostPriceExecute();
        return;
    }
    if (!CheckRight(529, 1, false))
        return;
    if (const std::optional<double> cost = RowCost(MainGrid->Row()))
        ShowHintAtCursor(RoundToKindStr(2, *cost), 600);
}

void TfrmBillSellBuy::RefreshCosts()
{
    if (sellbuy::CostColumnsOf(BillType).Source == sellbuy::TCostSource::None || MainGrid->IndexOfColID(BillColRetailPrice) < 0)
        return;
    if (!CheckRight(529, 1, false)) {
        MaskGridColumn(*MainGrid, BillColRetailPrice, 1);
        MaskGridColumn(*MainGrid, BillColRetailSumTo, 1);
        return;
    }
    for (int row = 1; row < RowCapacity; ++row)
        RefreshRowCost(row);
}

QChar TfrmBillSellBuy::kindOf(QLineEdit* Edit) const
{
    if (Edit == Client_Edit)
        return QLatin1Char('B');
    if (Edit == Stock_Edit || Edit == begin_stock_edit)
        return QLatin1Char('K');
    if (Edit == person_edit)
        return QLatin1Char('E');
    if (Edit == account_edit)
        return QLatin1Char('A');
    return QChar();
}

QString& TfrmBillSellBuy::idOf(QLineEdit* Edit)
{
    if (Edit == Client_Edit)
        return ClientID;
    if (Edit == Stock_Edit)
        return StockID;
    if (Edit == begin_stock_edit)
        return StockID2;
    if (Edit == person_edit)
        return PersonID;
    return AccountID;
}

bool TfrmBillSellBuy::PickHeader(QLineEdit* Edit)
{
    const QChar kind = kindOf(Edit);
    if (kind.isNull() || !CanEditHead)
        return false;
    TBaseArray chosen;
    // A text typed over the name is looked up as typed codes are; a name already chosen opens the
    // picker on it.
    const QString text = Edit->text().trimmed();
    const bool typed = !text.isEmpty() && idOf(Edit).isEmpty();
    if (!(typed ? SelectTyped(kind, text, QStringLiteral("00000"), QString(), BillType, 0, chosen)
                : SelectBasic(kind, QLatin1Char(' '), text, QStringLiteral("00000"), QString(), BillType, 0, chosen))
        || chosen.empty())
        return false;
    idOf(Edit) = chosen.front().SelfID;
    Edit->setText(chosen.front().LongName);
    // A new header store is offered to the rows (asked first where the rows show their store).
    if (Edit == Stock_Edit)
        ChangeAllRowsStock(MainGrid, Rows, BillColStock, StockID, Stock_Edit->text());
    // A cost read from the partner or a store follows the new one.
    if (Edit != person_edit && Edit != account_edit)
        RefreshCosts();
    return true;
}

bool TfrmBillSellBuy::PickRowWare(int Row, const QString& Typed)
{
    if (!CanEditGrid || Row < 1 || Row >= RowCapacity)
        return false;
    TBaseArray chosen;
    const QString filter = Typed.isNull() ? MainGrid->GetCellByColID(BillColCode, Row).trimmed() : Typed;
    // A text is looked up in every field the picker searches (code, name, barcode ...): one ware
    // is taken at once, several are listed with the text as the picker's filter. Several wares may
    // be marked there (Ctrl and Shift): each takes a row.
    const quint16 options = filter.isEmpty() ? quint16(sbAlways | 0x0002 | sbRestore | sbMulti) | PickerOptions
                                             : quint16(sbMulti | sbTyped) | PickerOptions;
    if (!SelectBasic(QLatin1Char('P'), filter.isEmpty() ? QLatin1Char(' ') : QLatin1Char('8'), filter, QStringLiteral("00000"),
                     StockID, BillType, options, chosen)
        || chosen.empty())
        return false;
    if (chosen.size() == 1) {
        SetRowWare(chosen.front(), Row);
        return true;
    }
    // From this row down, every row without a ware takes the next chosen one; what finds no
    // free row is dropped.
    size_t next = 0;
    for (int r = Row; r < RowCapacity && next < chosen.size(); ++r) {
        if (!Rows[size_t(r)].WareID.isEmpty())
            continue;
        MainGrid->SetRow(r);
        SetRowWare(chosen[next++], r);
    }
    return true;
}

bool TfrmBillSellBuy::EnterTypedWare()
{
    const int row = MainGrid->Row(), col = MainGrid->GetCurColID();
    if (!CanEditGrid || EditMode == QLatin1Char('I') || !OpenEdit.open || OpenEdit.row != row || OpenEdit.col != col
        || (col != BillColCode && col != BillColBarcode && col != BillColName))
        return false;
    const QString typed = MainGrid->GetCellByColID(col, row).trimmed();
    if (typed.isEmpty() || typed == OpenEdit.text.trimmed())
        return false;
    // The typed text asks for a ware; it is no value of the row: the cell keeps its old text
    // until a ware is taken, and the closing editor calculates nothing.
    const QString before = OpenEdit.text;
    OpenEdit.open = false;
    MainGrid->SetEditorMode(false);
    MainGrid->SetCellByColID(col, row, before);
    if (PickRowWare(row, typed)) {
        const int quantity = MainGrid->IndexOfColID(BillColQuantity);
        if (quantity >= 0)
            MainGrid->FocusCell(quantity, row, true);
    }
    MainGrid->setFocus();
    return true;
}

bool TfrmBillSellBuy::IsPriceCheckedType(int Type)
{
    return Type == 115 || Type == 121 || Type == 226;
}

double TfrmBillSellBuy::rowPurchasePrice(int Row) const
{
    const TBillDetailRecord& r = Rows[size_t(Row)];
    QString text;
    GetWareFieldValue(r.WareID, QStringLiteral("IntoPrice"), text);
    double price = StrToFloatDef0(text);
    if (price == 0 && DataModule1) {
        // No purchase price yet: what one unit on hand cost.
        QVariant value = 0.0;
        int result = -1;
        if (DataModule1->TryCall(disp::GetWareStock, GetOperatorID(), GetCompanyID(), r.WareID,
                                 r.StockID.isEmpty() ? StockID : r.StockID, r.PositionID, 0.0, r.WareNumber, QString(),
                                 QString(), QString(), QString(), QString(), r.CostingMode, Var(value), Var(result)))
            price = value.toDouble();
    }
    return price;
}

bool TfrmBillSellBuy::CheckPrices()
{
    if (!IsPriceCheckedType(BillType))
        return true;
    const bool minCheck = GetSysConfig(86) || GetSysConfig(87);
    const bool buyCheck = GetSysConfig(16) || GetSysConfig(61);
    if (!minCheck && !buyCheck)
        return true;
    const int last = lastRow();
    for (int row = 1; row <= last; ++row) {
        const TBillDetailRecord& r = Rows[size_t(row)];
        if (r.WareID.isEmpty())
            continue;
        const QString code = MainGrid->GetCellByColID(BillColCode, row);
        const QString name = MainGrid->GetCellByColID(BillColName, row);
        const double price = StrToFloatDef0(MainGrid->GetCellByColID(BillColPrice, row));
        if (minCheck) {
            QString text;
            GetWareFieldValue(r.WareID, QStringLiteral("minPrice"), text);
            // The ware's minimum is per base unit; a row in another unit is held to its multiple.
            const double floor = StrToFloatDef0(text) * RowUnitRate(r);
            if (floor > 0 && price < floor - 1e-9) {
                const bool hard = GetSysConfig(87);
                const QString msg = QStringLiteral("商品售价低于设定的最低售价，是继续执行该操作？\r行号：%1\r商品全名：").arg(row)
                                    + name + QStringLiteral("\r本次售价：") + RoundToKindStr(2, price)
                                    + QStringLiteral("\r最低售价：") + RoundToKindStr(2, floor);
                const QString answer = ShowMsg(QStringLiteral("系统提示"), msg,
                                               hard ? QStringLiteral("myok") : QStringLiteral("myokcancel"), QString(),
                                               QStringLiteral("info"));
                if (hard || answer != QLatin1String("myok"))
                    return false;
            }
        }
        if (buyCheck) {
            // Compared per base unit, at the price after the row's discount.
            const double discounted = StrToFloatDef0(MainGrid->GetCellByColID(BillColDiscountPrice, row));
            const double rate = RowUnitRate(r);
            const double unitPrice = (discounted != 0 ? discounted : price) / rate;
            // Without the right to see costs the server answers the comparison, not the price.
            const bool seesCost = CheckRight(529, 1, false);
            const double buy = seesCost ? rowPurchasePrice(row) : 0.0;
            // A zero price is below any purchase price too: item 16 refuses it, item 61 asks.
            const bool below = seesCost ? buy > unitPrice + 1e-9 : WareIntoPriceCheck(r.WareID, r.StockID.isEmpty() ? StockID : r.StockID, unitPrice, 0) > 0;
            if (below) {
                QApplication::beep();
                const QString head = QStringLiteral("商品编号：") + code + QStringLiteral("；商品全名：") + name + QLatin1Char('\r');
                if (GetSysConfig(16)) {
                    ShowMsg(QStringLiteral("提示"), head + QStringLiteral("售价低于进价，不允许过账！"), QStringLiteral("myok"),
                            QString(), QStringLiteral("stop"));
                    return false;
                }
                const QString shown = seesCost ? RoundToKindStr(2, buy * rate) : QStringLiteral("...");
                if (!AskYes(QStringLiteral("提示"),
                            head + QStringLiteral("售价低于进价，是否继续过账?\r最近进价：") + shown
                                + QStringLiteral("\r本次售价：") + RoundToKindStr(2, price),
                            QString(), QStringLiteral("stop")))
                    return false;
            }
        }
    }
    return true;
}

bool TfrmBillSellBuy::CheckStockAndCost()
{
    // Only goods that leave a store can run short of it or leave at an odd cost; a settlement
    // takes what the partner holds, a value bill moves no goods.
    if ((!GetSysConfig(83) && !GetSysConfig(84)) || !sellbuy::LeavesStore(BillType) || !DataModule1)
        return true;
    // A transfer's goods leave its second store.
    return CheckRowsStockAndCost(MainGrid, Rows, [this](const TBillDetailRecord& r) {
        return HasSecondStore(BillType) ? StockID2 : r.StockID.isEmpty() ? StockID : r.StockID;
    });
}

bool TfrmBillSellBuy::CheckBillDate()
{
    if (!GetSysConfig(37))
        return true;
    if (DateStrToDays(edtBillDate->text().trimmed(), true) == DateStrToDays(GetLoginDate().date().toString(Qt::ISODate), true))
        return true;
    if (ShowMsg(QStringLiteral("提示"), QStringLiteral("本张单据的日期与登录日期不同，是否还要继续过账？"),
                QStringLiteral("myokcancel"), QString(), QStringLiteral("warning"))
        == QLatin1String("myok"))
        return true;
    QString today;
    GetLoginDateText(today);
    edtBillDate->setText(today);
    return false;
}

bool TfrmBillSellBuy::CheckAuditForPost()
{
    if (IsAuditComplete())
        return true;
    if (SubMode == QLatin1Char('B'))
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("这张单据采用分级审核，现在还没有审核完，不能过账！"), QStringLiteral("myok"));
    else if (SubMode == QLatin1Char('D'))
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("这张单据采用分级审核，且已经过账，不能修改！"), QStringLiteral("myok"));
    return false;
}

QChar TfrmBillSellBuy::LimitSide(int Type)
{
    switch (Type) {
    case 115: case 121: case 152: case 166: case 226:
        return QLatin1Char('R');
    case 112: case 122: case 150: case 156: case 163: case 224:
        return QLatin1Char('P');
    default:
        return QChar();
    }
}

double TfrmBillSellBuy::LimitAmount() const
{
    double total = 0;
    const int last = lastRow();
    for (int row = 1; row <= last; ++row) {
        if (Rows[size_t(row)].WareID.isEmpty())
            continue;
        // The tax-inclusive amount; a bill without the tax column carries it in the amount.
        QString cell = MainGrid->GetCellByColID(BillColTaxSumTo, row).trimmed();
        if (cell.isEmpty())
            cell = MainGrid->GetCellByColID(BillColSumTo, row).trimmed();
        total += StrToFloatDef0(cell);
    }
    const double carriage = LimitSide(BillType) == QLatin1Char('R') ? moneyValue(edtCarriage) : 0;
    return total + carriage - moneyValue(money_edit) - moneyValue(Preferential_Edit);
}

bool TfrmBillSellBuy::CheckPartnerLimit()
{
    const QChar side = LimitSide(BillType);
    if (side.isNull())
        return true;
    return CheckReceivePayLimit(ClientID, Client_Edit->text(), side, LimitAmount(), GetCompanyID());
}

int TfrmBillSellBuy::storeMaster(bool Draft, int& NewID)
{
    QVariantList a = BillMasterArgs();
    a[0] = GetOperatorID();
    a[1] = GetCompanyID();
    a[2] = BillID;   // a stored draft is replaced under its id
    a[3] = edtBillDate->text().trimmed();
    a[4] = edtBillNumber->text().trimmed();
    a[6] = BillType;
    a[7] = Memo_Edit->text();
    a[9] = ClientID;
    a[10] = PersonID;
    a[11] = StockID;
    a[12] = HasSecondStore(BillType) ? StockID2 : QString();
    a[18] = Draft ? 1 : 3;   // 3: stored for the post that follows
    a[22] = Edit_ToDate->text().trimmed();
    a[46] = moneyValue(edt_DefTaxRate);
    a[47] = edt_MemoOne->text();
    a[19] = QStringLiteral("D");
    a[25] = VipCardID;
    a[26] = VipDiscFlag;
    a[27] = VipSaveFlag;
    a[28] = VipDiscount;
    a[29] = VipCardSumTo;
    // The bill's total as its rows are stored, after discount and with tax: what the draft list shows.
    a[34] = StoredBillTotal(MainGrid, Rows);
    a[50] = ShopID;
    a[51] = BillNumberPrefix;
    a[52] = NetPayNumber;
    a[53] = -9;
    const int r = CallBillSaveMethod(disp::SaveBillMaster, a);
    NewID = r;
    return r;
}

QVariantList TfrmBillSellBuy::rowArgs(int ID, int Row)
{
    const TBillDetailRecord& row = Rows[size_t(Row)];
    QVariantList a = BillRowArgs();
    // The grid shows the row's unit; the server keeps base units and prices per base unit. What
    // posts is what the grid shows: the discount and tax figures of the row go with it.
    const TStoredRowFigures f = StoredRowFigures(MainGrid, Rows, Row);
    a[0] = GetOperatorID();
    a[1] = GetCompanyID();
    a[2] = ID;
    a[4] = ClientID;
    a[5] = PersonID;
    a[6] = row.StockID.isEmpty() ? StockID : row.StockID;
    a[8] = row.WareID;
    a[9] = row.PositionID;
    a[11] = f.Quantity;
    a[14] = f.Discount;
    a[15] = f.DiscountPrice;
    a[20] = f.Price;
    a[21] = f.SumTo;
    a[26] = f.TaxPrice;
    a[27] = f.TaxAtion;
    a[29] = edtBillDate->text().trimmed();
    a[30] = 1001;
    a[32] = f.TaxSumTo;
    a[33] = f.Tax;
    a[34] = f.DiscountSumTo;
    a[37] = BillType;
    a[39] = row.UnitNo;
    a[40] = row.UnitID;
    a[41] = RowUnitRate(row);
    // The links back to the row's source: posting delivers it.
    a[42] = row.OrderBillType;
    a[43] = row.OrderMasterID;
    a[44] = row.OrderDetailID;
    a[45] = row.SourceBillType;
    a[46] = row.SourceMasterID;
    a[47] = row.SourceDetailID;
    a[66] = 0;
    a[67] = -9;
    return a;
}

int TfrmBillSellBuy::storeMoneyRow(int ID, int Orientation, double Amount, const QString& Account)
{
    QVariantList a = BillRowArgs();
    a[0] = GetOperatorID();
    a[1] = GetCompanyID();
    a[2] = ID;
    a[3] = Account;
    a[4] = ClientID;
    a[5] = PersonID;
    a[21] = Amount;
    a[29] = edtBillDate->text().trimmed();
    a[30] = Orientation;
    a[37] = BillType;
    a[67] = -9;
    return CallBillSaveMethod(disp::SaveBillDetail, a);
}

int TfrmBillSellBuy::postStored(int ID, QString (&Details)[5])
{
    // A stored-value card is charged before the post and given back when the post fails, as the
    // till does; a refused charge stops the post (the card said why).
    const bool card = VipSaveFlag && VipCardSumTo > 0 && BillFormServices.StoredValuePost;
    m_cardRefused = false;
    if (card && !BillFormServices.StoredValuePost(this, ID, 0)) {
        m_cardRefused = true;
        return -1;
    }
    QVariant out[4];
    int result = -9;
    // Only an operator with right 590 writes the bill's prices back as the wares' purchase prices.
    if (!DataModule1->TryCall(disp::PostSavedBill, GetOperatorID(), GetCompanyID(), EditionCode, ID, BillType,
                              CheckRight(590, 1, false), 0,
                              Var(result), Var(out[0]), Var(out[1]), Var(out[2]), Var(out[3])))
        result = -2;
    if (result < 0 && card)
        BillFormServices.StoredValuePost(this, ID, 1);
    for (int i = 0; i < 4; ++i)
        Details[i] = out[i].toString();
    return result;
}

void TfrmBillSellBuy::ShowPostResult(int Code, const QString& Detail1, const QString& Detail2, const QString& Detail3,
                                     const QString& Detail4, const QString& Detail5)
{
    if (m_cardRefused) {
        m_cardRefused = false;
        return;
    }
    TfrmBaseBillForm::ShowPostResult(Code, Detail1, Detail2, Detail3, Detail4, Detail5);
}

TBillSaveSteps TfrmBillSellBuy::SaveSteps()
{
    TBillSaveSteps s;
    s.CheckBeforePost = [this] {
        if (!IsPostableType(BillType)) {
            ShowMsg(QStringLiteral("提示"), TypeCaption(BillType) + QStringLiteral("的过账功能还不可用，请先存为草稿。"),
                    QStringLiteral("myok"));
            return false;
        }
        // Posting needs the type's posting right (the check says so itself); the checks then run
        // in this order, the first refusal ending the post with nothing stored.
        return CheckRight(BillType, 3, true) && CheckPrices() && CheckStockAndCost() && CheckBillDate()
               && CheckAuditForPost() && CheckPartnerLimit() && CheckPostDate();
    };
    s.StoreMaster = [this](bool Draft, int& NewID) { return storeMaster(Draft, NewID); };
    // The goods rows, sent one behind the other, then after them the money rows: paid or received
    // now (1010) and the discount on the whole bill (1011).
    s.RowArgs = [this](int ID, int Row, QVariantList& Args) {
        Args = rowArgs(ID, Row);
        return true;
    };
    s.StoreFurtherRows = [this](int ID, QString& Failed) {
        // A type that settles no balance has no money to send (an amount an older draft kept is
        // not shown, so it is not sent either).
        int r = 0;
        if (lastRow() > 0 && TakesMoney(BillType)) {
            if (MultiPayMode || AccountID == QLatin1String("00001Multi")) {
                // A split payment: one money row per account that pays a share.
                for (const auto& [account, share] : PaySplitShares(PayGrid()))
                    if (r >= 0)
                        r = storeMoneyRow(ID, 1010, share, account);
            } else if (const double paid = moneyValue(money_edit); paid != 0) {
                r = storeMoneyRow(ID, 1010, paid, AccountID);
            }
            if (const double disc = moneyValue(Preferential_Edit); r >= 0 && disc != 0)
                r = storeMoneyRow(ID, 1011, disc, QString());
        }
        // Refused as part of the last goods row, whose ware the message names.
        if (r < 0)
            Failed = MainGrid->GetCellByColID(BillColName, lastRow());
        return r;
    };
    s.PostStored = [this](int ID, QString (&Details)[5]) { return postStored(ID, Details); };
    // The stored-value card's charge may ask for the card and its password.
    s.PostMayAsk = [this] { return VipSaveFlag && VipCardSumTo > 0 && bool(BillFormServices.StoredValuePost); };
    s.ClearOldDraft = nullptr;
    s.PrepareNext = [this] {
        // A posted draft is gone from the drafts; the form starts the next bill.
        BillID = 0;
        SubMode = QLatin1Char('B');
        ClientID.clear();
        Client_Edit->clear();
        LoadBill(BillType, 0, QLatin1Char('B'));
    };
    return s;
}

void TfrmBillSellBuy::closeEvent(QCloseEvent* e)
{
    // The form closes in two steps (the form, then its window, which closes the form again):
    // the question is asked once, and the answer holds for the second step.
    if (!LeaveDecided && !BillHasNothingToSave(this) && CanEditGrid && HasBillRows(MainGrid, Rows) && IsUnaudited()) {
        if (!SaveOnLeave([this](int Kind) { return SaveBill(Kind) == (Kind == 0 ? 1 : 2); })) {
            e->ignore();
            return;
        }
        LeaveDecided = true;
    }
    TfrmBaseBillForm::closeEvent(e);
}

int TfrmBillSellBuy::SaveBill(int Kind)
{
    return SaveBillByContract(this, Kind, SaveSteps());
}

TfrmBillSellBuy* OpenSellBuyBill(int BillType, int BillID, QChar SubMode, QChar Mode, const QString& Caption,
                                 const TBillCallback& Callback, const QString& PresetClientID)
{
    if (BillOpenerOf(BillType) != TBillOpenerKind::SellBuy)
        return nullptr;
    auto* f = new TfrmBillSellBuy(nullptr);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->Callback = Callback;
    if (!Caption.isEmpty())
        f->SetCaption(Caption);
    if (BillID == 0 && !PresetClientID.isEmpty())
        f->ClientID = PresetClientID;
    f->ShowBill(BillType, BillID, Mode, SubMode);
    ShowMdiChild(f);
    return f;
}
