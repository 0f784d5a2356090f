/*
 * Lists the opening consignment stock per ware and lets one ware of one partner be changed while
 * the books are still being opened. AddIndustryColumns resets the state and names the columns and
 * link fields, LoadData has the server work out the rows before it opens the dataset, and
 * ApplyFilter narrows them by the show mode. The link fields tell a ware from a class and so gate
 * editing and serial numbers. Kind and ClientID ("%" for all partners) go with the server calls,
 * so a new partner needs a reload, while a new show mode just refills the grid.
 */
#include "uQueryIniStockEntrust.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBillSerials.h"
#include "uDataModule.h"
#include "uEditStockNumberIni.h"
#include "uEntryProcs.h"
#include "uExEdit.h"
#include "uMathPublic.h"
#include "uOpeningAccountsRules.h"
#include "uOpeningFormShared.h"
#include "uSelectBasic.h"
#include "uServerConfig.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>

using namespace openingaccounts;

namespace {

void stopBox(const QString& Text)
{
    ShowMsg(QStringLiteral("错误"), Text, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
}

} // namespace

// Any kind other than 5 is taken as 1, so a call with 3 gives the form for goods consigned out.
TfrmQueryIniStockEntrust::TfrmQueryIniStockEntrust(int AKind) : Kind(AKind == 5 ? 5 : 1)
{
    setObjectName(QStringLiteral("frmQueryIniStockEntrust"));
    FormTitle = Kind == 1 ? QStringLiteral("委托代销期初库存状况") : QStringLiteral("受托代销期初库存状况");
    lblCaption->setText(FormTitle);
    for (TTBItem* i : {tbEdit, tbSerialNo, tbRefresh, tbExit})
        i->setVisible(true);
    tbEdit->ShowAs(QStringLiteral("修改期初"));
    tbSerialNo->ShowAs(SerialNoWord);
    lblClient = new QLabel(Kind == 1 ? QStringLiteral("客  户") : QStringLiteral("供应商"), this);
    lblClient->setObjectName(QStringLiteral("lblClient"));
    edtClientInfo = new TExEdit(this);
    edtClientInfo->setObjectName(QStringLiteral("edtClientInfo"));
    edtClientInfo->setReadOnly(true);
    edtClientInfo->setText(QStringLiteral("所有单位"));
    edtClientInfo->setMinimumWidth(180);
    // A cancelled picker leaves ClientID as it was, so the reload runs only after a choice.
    edtClientInfo->OnButtonClick = [this](QObject*) {
        if (PickPartner())
            PostRefresh();
    };
    edtClientInfo->installEventFilter(this);
    lblShowMode = new QLabel(QStringLiteral("显示方式"), this);
    cmbShowMode = new QComboBox(this);
    cmbShowMode->setObjectName(QStringLiteral("cmbShowMode"));
    cmbShowMode->addItems({QStringLiteral("全部显示"), QStringLiteral("库存<>0"), QStringLiteral("库存 =0")});
    // The partner label and box go in at places 2 and 3 of the title row, and the show mode is
    // appended at its end.
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        tl->insertWidget(2, lblClient);
        tl->insertWidget(3, edtClientInfo);
        tl->addWidget(lblShowMode);
        tl->addWidget(cmbShowMode);
    }
    // The company list is filled before its change handler is connected below, so filling it
    // starts no reload.
    LoadCompanyList(::GetCompanyID());
    connect(tbEdit, &QAction::triggered, this, [this] { tbEditClick(); });
    connect(tbSerialNo, &QAction::triggered, this, [this] { tbSerialNoClick(); });
    connect(cmbShowMode, &QComboBox::currentIndexChanged, this, [this] { FillGrid(); });
    // Changes of the company made before the form is open and visible are ignored.
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened && isVisible())
            PostRefresh();
    });
    resize(1100, 640);
}

QString TfrmQueryIniStockEntrust::Link(int Col) const { return OpeningCurrentLink(this, Col); }

QString TfrmQueryIniStockEntrust::FormCompany() const { return OpeningFormCompany(this); }

void TfrmQueryIniStockEntrust::AddIndustryColumns()
{
    QueryOptions |= qoReloadOnMove | qoTree;
    LoadClassTree(QStringLiteral("00000"), QLatin1Char('P'), QString());
    cmbShowMode->setCurrentIndex(0);
    ClientID = QStringLiteral("%");
    edtClientInfo->setText(QStringLiteral("所有单位"));
    // This is a snapshot: the books can be opened while the list is on screen, so tbEditClick asks
    // again before it edits.
    EntryOpen = IsBeforeOpening();
    tbEdit->setEnabled(EntryOpen);
    ColumnCount = cColumns;
    const struct
    {
        int col;
        const char* caption;
        const char* field;
        int type;
    } cols[] = {
        {cCode, "商品编号", "pCodeName", dpString},       {cName, "商品名称", "pLongName", dpString},
        {cStandard, "规格", "Standard", dpString},        {cType, "型号", "WareType", dpString},
        {cArea, "产地", "ProducingArea", dpString},       {cUnit, "单位", "UnitName", dpString},
        {cQuantity, "库存数量", "Quantity", dpQuantity},  {cReferQuantity, "参考库存数量", "ReferQuantity", dpQuantity},
        {cTaxSumTo, "金额", "TaxAtion", dpCurrency},      {cCostSumTo, "成本金额", "CostSumTo", dpCurrency},
    };
    // Each entry carries its own column number, so the order of the table doesn't matter. cNo has
    // no entry and gets no field here.
    for (const auto& c : cols) {
        ColCaptions[size_t(c.col)] = QString::fromUtf8(c.caption);
        ColFieldNames[size_t(c.col)] = QString::fromLatin1(c.field);
        ColDataTypes[size_t(c.col)] = c.type;
    }
    // Hiding the reference quantity affects the display only: EditRow still reads that column's
    // cell and sends the value on.
    ColHidden[cReferQuantity] = !GetSysConfig(24);
    // The link row has 20 places, but names are set here just for 0, 1 and 19.
    LinkColumnCount = lColumns;
    LinkFieldNames[lRecNo] = QStringLiteral("RecNo");
    LinkFieldNames[lSelfID] = QStringLiteral("SelfID");
    LinkFieldNames[lNodeSum] = QStringLiteral("NodeSum");
    WareColumn = cCode;
    TfrmBaseQueryForm::AddIndustryColumns();
}

void TfrmQueryIniStockEntrust::ApplyFilter()
{
    // Both filters use the same limit, one above it and one up to it, so a row with a quantity
    // passes exactly one of them.
    const QString limit = RoundToKindStr(vkSum, 0.00001);
    switch (cmbShowMode->currentIndex()) {
    case 1: BaseFilter = QStringLiteral("Quantity > ") + limit; break;
    case 2: BaseFilter = QStringLiteral("Quantity <= ") + limit; break;
    default: BaseFilter.clear(); break;
    }
    // BaseFilter has to be set before the base class applies the filter, or the previous show mode
    // would still count.
    TfrmBaseQueryForm::ApplyFilter();
}

bool TfrmQueryIniStockEntrust::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    // The old rows are closed first, so a call that fails leaves no figures of another partner or
    // company behind.
    QueryDataSet->Close();
    if (!DataModule1)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor puts the cursor back on every way out, the early return after a failed call
    // included.
    struct Restore
    {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // It starts at -1 so that a result the server never fills in counts as a failure; only 0 is
    // success.
    int result = -1;
    // In list mode the fixed word ALL_LIST takes the place of a class ID.
    const QString node = TreeMode ? CurrentNodeID : QStringLiteral("ALL_LIST");
    if (!DataModule1->TryCall(disp::QueryOpeningEntrustStock, GetOperatorID(), FormCompany(), ClientID, Kind, node, Var(result)))
        return false;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    // The dataset is opened even when the result isn't 0, since TryOpen stands first, but the load
    // then still reports failure.
    return DataModule1->TryOpen(QueryDataSet) && result == 0;
}

bool TfrmQueryIniStockEntrust::CanDrillDown()
{
    // An empty link text converts to 0, so a row without a record number can't be entered.
    if (Link(lRecNo).toInt() == 0)
        return false;
    return TfrmBaseQueryForm::CanDrillDown();
}

void TfrmQueryIniStockEntrust::OpenDetail() { tbEditClick(); }

bool TfrmQueryIniStockEntrust::ownCompany() { return OpeningOwnCompany(FormCompany()); }

// Sets ClientID and the box text together and only after a choice. It doesn't reload: each caller
// posts the refresh itself.
bool TfrmQueryIniStockEntrust::PickPartner()
{
    TBaseArray chosen;
    if (!SelectBasic(QLatin1Char('B'), QLatin1Char('0'), QString(), QStringLiteral("00000"), QString(), 0, 0, chosen, 0, {}, {}, {},
                     FormCompany())
        || chosen.empty())
        return false;
    ClientID = chosen.front().SelfID.trimmed();
    edtClientInfo->setText(chosen.front().LongName);
    return true;
}

void TfrmQueryIniStockEntrust::tbEditClick()
{
    TfrmBaseQueryForm::tbEditClick();
    if (!ownCompany())
        return;
    const QString ware = Link(lSelfID);
    const int row = MainGrid->Row();
    // Only a leaf can be edited. A row marked with the arrow, or with a NodeSum above 0, stands
    // for a class and holds totals.
    if (ware.isEmpty() || MainGrid->GetCellByColID(cNo, row).contains(QStringLiteral(" ↓")) || Link(lNodeSum).toInt() > 0)
        return;
    // A row for all partners is a sum and can't be saved to one of them. After a choice the list
    // is reloaded and the edit ends, because the figures of the current row no longer apply; the
    // user starts it again.
    if (EntryOpen && ClientID == QLatin1String("%")) {
        stopBox(QStringLiteral("所有单位时不能修改。请先选择某一单位后再修改！"));
        if (PickPartner())
            PostRefresh();
        return;
    }
    // The books may have been opened since the list was.
    if (EntryOpen && !IsBeforeOpening())
        EntryOpen = false;
    if (!EntryOpen) {
        stopBox(QStringLiteral("系统期初建账已经完成，不能再修改期初了！"));
        tbEdit->setEnabled(false);
        return;
    }
    EditRow(ware, row);
}

// Takes the figures from the grid, lets the box change them in place and saves them in one call.
// Nothing is sent when the box is cancelled, and the grid changes only through the reload after a
// successful save.
void TfrmQueryIniStockEntrust::EditRow(const QString& WareID, int Row)
{
    double qty = StrToFloatDef0(MainGrid->GetCellByColID(cQuantity, Row));
    double refQty = StrToFloatDef0(MainGrid->GetCellByColID(cReferQuantity, Row));
    double taxSumTo = StrToFloatDef0(MainGrid->GetCellByColID(cTaxSumTo, Row));
    double costSumTo = StrToFloatDef0(MainGrid->GetCellByColID(cCostSumTo, Row));
    double taxRate = 0;
    const bool strict = IsStrictSerialWare(WareID);
    // The serial numbers already stored for this ware and partner are fetched first, so the box
    // starts from them and the save sends the whole list back.
    QString list;
    GetSerialNoList(QStringLiteral("StockEntrust"), 0, QString(), list, 0, FormCompany(), Kind, ClientID, WareID);
    void* sizeColor = nullptr;
    if (!EditOpeningEntrustRow(WareID, ClientID, qty, sizeColor, list, Kind, strict, costSumTo, taxSumTo, taxRate, refQty))
        return;
    // The box gives the amount with tax and the rate; the server receives both and also the net
    // amount worked out here.
    const double net = NetOfTax(taxSumTo, taxRate);
    QVariant result = -2;
    const QString e;
    // A failed call is set back to -2, whatever it may have left in the result, so it goes through
    // the same message lookup as a refusal.
    if (!DataModule1->TryCall(disp::SaveOpeningEntrustRow, GetOperatorID(), FormCompany(), WareID, ClientID, qty, refQty, net, e, e, e, e,
                              e, costSumTo, Kind, taxRate, taxSumTo, list, Var(result)))
        result = -2;
    const QString why = EntrustSaveMessage(result.toInt(), SerialNoWord);
    // An empty message means the row was saved.
    if (why.isEmpty()) {
        PostRefresh();
        return;
    }
    stopBox(why);
}

bool TfrmQueryIniStockEntrust::eventFilter(QObject* Watched, QEvent* Event)
{
    // Enter in the partner box opens the picker.
    if (Watched == edtClientInfo && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (PickPartner())
                PostRefresh();
            // The key is used up here even when the picker was cancelled, so Enter doesn't also
            // reach the box.
            return true;
        }
    }
    return TfrmBaseQueryForm::eventFilter(Watched, Event);
}

// Doesn't look at EntryOpen, so the serial numbers can be opened after the books are opened too.
// Classes are left out, as in the edit.
void TfrmQueryIniStockEntrust::tbSerialNoClick()
{
    if (!CheckRight(587, 1, true))
        return;
    const QString ware = Link(lSelfID);
    if (ware.isEmpty() || Link(lNodeSum).toInt() > 0)
        return;
    QString list;
    // This call takes an empty partner for all of them, where the list query takes "%".
    SelectSerialNo(QStringLiteral("StockEntrust"), 1, ware, QString(), ClientID == QLatin1String("%") ? QString() : ClientID, 0, Kind, list,
                   FormCompany());
}

void ShowIniStockEntrust(int RightModule, int Kind, const QString& Preset)
{
    auto* f = new TfrmQueryIniStockEntrust(Kind);
    f->setAttribute(Qt::WA_DeleteOnClose);
    // The form deletes itself on closing, which can happen inside ShowQuery, so it is touched
    // afterwards only through the guarded pointer and shown as a child window only if it is still
    // visible.
    QPointer<TfrmQueryIniStockEntrust> alive(f);
    f->ShowQuery(RightModule, Preset, Preset.isEmpty() ? QString() : QStringLiteral("SelfID"), QStringLiteral("00000"));
    if (alive && alive->isVisible())
        ShowMdiChild(f);
}
