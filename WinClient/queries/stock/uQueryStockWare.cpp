/*
 * Shows the stock status of wares for one store or all, either current or, in mode 'H', at a
 * chosen date. CanShow settles the store and date, LoadData sends them with the position, the
 * search texts and the tree node to the server, and FillGrid lays out the rows under the current
 * price basis. StoreFilter, PositionFilter, StockDate and SearchTexts shape the query, so changing
 * one calls PostRefresh; PriceBasis and the zero filter only need the grid filled again. The
 * toolbar methods pass the current row's ware on to the ledger, batches, distributions, serial
 * numbers, memo and analysis.
 */
#include "uQueryStockWare.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBasicInfoMemo.h"
#include "uBasicInfoSearch.h"
#include "uBillSerials.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uInputDialogs.h"
#include "uLocalSettings.h"
#include "uPickerServices.h"
#include "uQueryWarePriceManage.h"
#include "uQueryStockRules.h"
#include "uQueryStockShared.h"
#include "uQueryWareInfoPositionEquip.h"
#include "uQueryWareStockBlock.h"
#include "uSeams.h"
#include "uSelectDialogs.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kPriceSection = QStringLiteral("STOCK_PRICE_SET");

// The operator's id without spaces, used as the settings key. AddIndustryColumns reads and
// closeEvent writes under it, so both must build it the same way.
QString operatorKey()
{
    return GetOperatorID().remove(QLatin1Char(' '));
}

bool usePositions()
{
    // Only the exact text "True" turns positions on; a missing or differently written value leaves
    // them off.
    return services::ServerConfig(QStringLiteral("UsePos")).toString() == QLatin1String("True");
}

void stopBox(const QString& text)
{
    ShowMsg(QStringLiteral("错误"), text, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
}

} // namespace

// Mode is stored in upper case, so 'h' works like 'H' in every later comparison. Signals are
// connected at the end, after the combos have been filled.
TfrmQueryStockWare::TfrmQueryStockWare(QChar AMode, bool AAllStores) : Mode(AMode.toUpper()), AllStores(AAllStores)
{
    setObjectName(QStringLiteral("frmQueryStockWare"));
    FormTitle = Mode == QLatin1Char('H') ? QStringLiteral("历史库存状况表") : QStringLiteral("库存状况表");
    tbDate->ShowAs(QStringLiteral("日期"));
    tbDate->setVisible(Mode == QLatin1Char('H'));
    tbStock->ShowAs(QStringLiteral("仓库"));
    tbClient->ShowAs(PosName);
    tbDistribution->ShowAs(QStringLiteral("库存分布"));
    tbDist2 = TBToolbar1->AddItem(new TTBItem(this, QStringLiteral("tbDist2"), PosName + QStringLiteral("分布")));
    tbJob->ShowAs(QStringLiteral("批次详情"));
    tbPrice->ShowAs(QStringLiteral("价格方式"));
    tbDetail->ShowAs(QStringLiteral("明细账"));
    tbList->ShowAs(QStringLiteral("列表"));
    tbMemo->ShowAs(QStringLiteral("备忘录"));
    tbSerialNo->ShowAs(QStringLiteral("序列号"));
    tbAnalyse->ShowAs(QStringLiteral("分析"));
    tbQuery->ShowAs(QStringLiteral("搜索"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    lblStore = new QLabel(this);
    lblStore->setObjectName(QStringLiteral("lblStore"));
    lblPosition = new QLabel(this);
    lblPosition->setObjectName(QStringLiteral("lblPosition"));
    lblHint = new QLabel(QStringLiteral("提示:非加权平均法历史库存成本价仅供参考"), this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setStyleSheet(QStringLiteral("color: red"));
    lblHint->setVisible(Mode == QLatin1Char('H'));
    cbDisplayZero = new QComboBox(this);
    cbDisplayZero->setObjectName(QStringLiteral("cbDisplayZero"));
    // The order of the items is the argument of StockDisplayFilter: 0 for zero, 1 for not zero, 2
    // for all.
    cbDisplayZero->addItems({QStringLiteral("只等于0的行"), QStringLiteral("不等于0的行"), QStringLiteral("全部显示行")});
    // Set before the combo is connected, so that it does not fill a grid that has no data yet.
    cbDisplayZero->setCurrentIndex(2);
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        tl->insertWidget(2, lblStore);
        tl->insertWidget(3, lblPosition);
        tl->insertWidget(4, lblHint);
        tl->addWidget(cbDisplayZero);
    }
    // Without positions, the position button, its distribution button and its label are all
    // hidden, and PositionFilter stays empty.
    const bool pos = usePositions();
    tbClient->setVisible(pos);
    tbDist2->setVisible(pos);
    lblPosition->setVisible(pos);
    LoadCompanyList(QString());

    connect(tbPrice, &QAction::triggered, this, [this] { tbPriceClick(); });
    connect(tbStock, &QAction::triggered, this, [this] { tbStockClick(); });
    connect(tbClient, &QAction::triggered, this, [this] { tbPositionClick(); });
    connect(tbDate, &QAction::triggered, this, [this] { tbDateClick(); });
    connect(tbQuery, &QAction::triggered, this, [this] { tbQueryClick(); });
    connect(tbDetail, &QAction::triggered, this, [this] { tbDetailClick(); });
    connect(tbJob, &QAction::triggered, this, [this] { tbJobClick(); });
    connect(tbDistribution, &QAction::triggered, this, [this] { tbDist1Click(); });
    connect(tbDist2, &QAction::triggered, this, [this] { tbDist2Click(); });
    connect(tbSerialNo, &QAction::triggered, this, [this] { tbSerialNoClick(); });
    connect(tbMemo, &QAction::triggered, this, [this] { tbMemoClick(); });
    connect(tbAnalyse, &QAction::triggered, this, [this] { tbAnalyseClick(); });
    // The filter works on rows already loaded, so no new query is needed.
    connect(cbDisplayZero, &QComboBox::currentIndexChanged, this, [this] { FillGrid(); });
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        // Changes of the company while the form is still opening must not start a load of their
        // own.
        if (Opened && isVisible())
            PostRefresh();
    });
    resize(1100, 640);
}

// A hidden field of the current row; empty without a link grid, which the click methods take as
// "no ware".
QString TfrmQueryStockWare::link(int Col) const
{
    return MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCellByColID(Col, MainGrid->Row()).trimmed() : QString();
}

QString TfrmQueryStockWare::CurrentWareID() const
{
    return link(lSelfID);
}

// Describes the columns and hidden fields, and must finish before the base method at the end uses
// them.
void TfrmQueryStockWare::AddIndustryColumns()
{
    QueryOptions |= qoReloadOnMove | qoTree | qoUnits | qoSubtree | qoCloseOnFail;
    LoadClassTree(QStringLiteral("00000"), QLatin1Char('P'), QString());
    // Defaults to basis 1. A saved text that is not a number becomes 0, which PriceBasisOf answers
    // with the cost price under an empty caption.
    PriceBasis = ReadClientIni(operatorKey(), QStringLiteral("1"), kPriceSection).toInt();
    ColumnCount = cColumns;
    struct Col
    {
        const char* caption;
        const char* field;
        int type;
        int unitKind;
    };
    // The rows follow the column enum. Where two columns share a field, the last value tells them
    // apart: "Quantity" feeds both the stock quantity (0) and the auxiliary quantity (2). The
    // price's caption and field and the amount's field are blank because applyPriceBasis fills
    // them.
    const Col cols[cColumns] = {
        {"行号", "", dpString, 0},           {"商品编号", "CodeName", dpString, 0},   {"商品名称", "LongName", dpString, 0},
        {"规格", "Standard", dpString, 0},   {"型号", "WareType", dpString, 0},       {"品牌", "BrandName", dpString, 0},
        {"产地", "ProducingArea", dpString, 0}, {"生产企业", "Manufacture", dpString, 0}, {"简易货位", "PositionName", dpString, 0},
        {"条码", "BarCode", dpString, 0},    {"数量|基本单位", "UnitName0", dpString, 0}, {"数量|辅助单位", "UnitName0", dpString, 1},
        {"数量|库存数量", "Quantity", dpQuantity, 0}, {"数量|辅助数量", "Quantity", dpString, 2},
        {"数量|参考数量", "ReferQuantity", dpQuantity, 0}, {"", "", dpPrice, 0}, {"库存总额", "", dpCurrency, 0},
        {"零售单价", "PriceRetail", dpPrice, 0}, {"零售总额", "SumTo4", dpCurrency, 0},
    };
    // Starts at 1: the row number column has no field and is not set here.
    for (int i = 1; i < cColumns; ++i) {
        ColCaptions[size_t(i)] = QString::fromUtf8(cols[i].caption);
        ColFieldNames[size_t(i)] = QString::fromLatin1(cols[i].field);
        ColDataTypes[size_t(i)] = cols[i].type;
        ColUnitKinds[size_t(i)] = cols[i].unitKind;
    }
    // The reference quantity shows only when system setting 24 is on.
    ColHidden[cReferQuantity] = !GetSysConfig(24);
    LinkColumnCount = lColumns;
    // These values are not shown but travel with each row: link reads the ids and the costing
    // method for the toolbar actions, and AfterFillRow the lower stock limit.
    const std::pair<int, const char*> links[] = {{lRecNo, "RecNo"},      {lSelfID, "SelfID"},       {8, "UnitName0"},
                                                 {9, "UnitRate0"},       {10, "UnitName1"},         {11, "UnitRate1"},
                                                 {12, "UnitName2"},      {13, "UnitRate2"},         {14, "UnitName3"},
                                                 {15, "UnitRate3"},      {lNodeSum, "NodeSum"},     {lCostingMode, "CostingMode"},
                                                 {lParentID, "ParentID"}, {lWarningDown, "WarningDown"}};
    for (const auto& [i, f] : links)
        LinkFieldNames[size_t(i)] = QString::fromLatin1(f);
    WareColumn = cCode;
    // Fills the blank price and amount entries of the table above, so it has to come after the
    // loop.
    applyPriceBasis();
    // With setting 137 the search dialog comes up by itself. The queued call puts it off to the
    // event loop, so it does not open in the middle of the column setup.
    if (GetSysConfig(137))
        QMetaObject::invokeMethod(this, [this] { tbQueryClick(); }, Qt::QueuedConnection);
    TfrmBaseQueryForm::AddIndustryColumns();
}

// Points the price and amount columns at the fields of the current basis and brings captions and
// masks into line. For example, going from basis 1 to 5 switches CostPrice and SumTo to
// PriceRetail and SumTo4 and lifts the mask for a user without right (529, 1).
void TfrmQueryStockWare::applyPriceBasis()
{
    const TPriceBasis b = PriceBasisOf(PriceBasis);
    ColCaptions[cPrice] = b.Caption;
    ColFieldNames[cPrice] = b.PriceField;
    ColFieldNames[cAmount] = b.AmountField;
    const bool hide = b.Masked && !CheckRight(529, 1, false);
    ColMasked[cPrice] = hide;
    ColMasked[cAmount] = hide;
    const int pos = MainGrid->IndexOfColID(cPrice);
    // While the grid has no such column yet, only the tables are set and the grid is left alone.
    if (pos >= 0 && pos < MainGrid->GridCols()->Count()) {
        MainGrid->GridCols()->Items(pos)->SetCaption(b.Caption);
        MainGrid->SetCells(pos, 0, b.Caption);
    }
    // A column masked before shows figures again under a basis that is not masked.
    for (int c : {int(cPrice), int(cAmount)}) {
        const int p = MainGrid->IndexOfColID(c);
        if (p >= 0 && p < MainGrid->GridCols()->Count())
            MainGrid->GridCols()->Items(p)->SetDataTypePro(TDataTypePro(ColDataTypes[size_t(c)]));
    }
}

// Lets the user choose a store; picking the root "00000" means all stores and is kept as "%". On
// cancel nothing changes and the result is false.
bool TfrmQueryStockWare::pickStore()
{
    TPickedRecord r;
    if (!PickOneRecord(QLatin1Char('K'), 8, QString(), r))
        return false;
    StoreFilter = r.SelfID.trimmed() == QLatin1String("00000") ? QStringLiteral("%") : r.SelfID.trimmed();
    lblStore->setText(QStringLiteral("仓库：") + (StoreFilter == QLatin1String("%") ? QStringLiteral("全部仓库") : r.LongName));
    // A position belongs to a store, so the former choice cannot stay with a new one.
    PositionFilter.clear();
    lblPosition->setText(PosName + QStringLiteral("：全部") + PosName);
    return true;
}

// Asks for what the first query needs. Giving up on the store or the date closes the form and
// returns false.
bool TfrmQueryStockWare::CanShow()
{
    // Operator "00000" may see all stores without a check. Anyone else needs right 586; without it
    // the request falls back to picking one store.
    if (AllStores && GetOperatorID().trimmed() != QLatin1String("00000"))
        AllStores = CheckRight(586, 1, false);
    if (AllStores) {
        StoreFilter = QStringLiteral("%");
        lblStore->setText(QStringLiteral("仓库：全部仓库"));
    } else if (!pickStore()) {
        close();
        return false;
    }
    // pickStore does not run for all stores, so the position is reset here for that path.
    PositionFilter.clear();
    lblPosition->setText(PosName + QStringLiteral("：全部") + PosName);
    if (Mode == QLatin1Char('H')) {
        QString date = StockDate;
        if (!SelectOneDate(date) || date.trimmed().isEmpty()) {
            close();
            return false;
        }
        StockDate = date.trimmed();
        setWindowTitle(FormTitle + QStringLiteral("【日期:") + StockDate + QStringLiteral("】"));
    }
    return true;
}

void TfrmQueryStockWare::ApplyFilter()
{
    // Set before the base method runs, so that the combo's present choice is part of the filter it
    // applies.
    BaseFilter = StockDisplayFilter(cbDisplayZero->currentIndex());
    TfrmBaseQueryForm::ApplyFilter();
}

// Sends the whole selection to the server and opens the answer. Both a failed call and a result
// that is not above 0 return false.
bool TfrmQueryStockWare::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    // In list mode the marker "ALL_LIST" takes the place of a node id.
    const QString node = TreeMode ? CurrentNodeID : QStringLiteral("ALL_LIST");
    QueryDataSet->Close();
    QueryDataSet->Params.Clear();
    if (!DataModule1)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A local object restores the cursor, so each return below does so without a line of its own.
    struct Restore
    {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    QString company;
    GetCompanyID(company);
    const auto& t = SearchTexts;
    int result = 0;
    bool called = false;
    // The two calls differ in the middle: the historical one sends the date and no price basis,
    // the current one an empty date followed by PriceBasis. The arguments go by position, so the
    // eight search texts must keep their order.
    if (Mode == QLatin1Char('H'))
        called = DataModule1->TryCall(disp::QueryStockStatusAtDate, GetOperatorID(), company, GridMode, node, StoreFilter, PositionFilter,
                                      StockDate, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], Var(result));
    else
        called = DataModule1->TryCall(disp::QueryStockStatus, GetOperatorID(), company, GridMode, node, StoreFilter, PositionFilter,
                                      QString(), PriceBasis, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], Var(result));
    if (!called)
        return false;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet))
        return false;
    return result > 0;
}

bool TfrmQueryStockWare::FillGrid()
{
    // Must come first, because the base method fills the price and amount columns from the fields
    // set here.
    applyPriceBasis();
    return TfrmBaseQueryForm::FillGrid();
}

// Colours the row just filled. The limit comes from the link grid, but the quantity from the
// current record of ShowDataSet, so this is right only while that record is the one of Row.
void TfrmQueryStockWare::AfterFillRow(int Row, const QString&, double)
{
    TStringExGridCore* l = MainGrid->LinkGrid();
    const double limit = l ? l->GetCellByColID(lWarningDown, Row).toDouble() : 0;
    TField* q = ShowDataSet->FindField(QStringLiteral("Quantity"));
    const double quantity = q ? q->AsFloat() : 0;
    // Black is set explicitly, so a row that was red before a refresh does not stay red for
    // another ware.
    MainGrid->SetRowFont(Row, TGridFont(MainGrid->font(), IsBelowStockLimit(limit, quantity) ? QColor(Qt::red) : QColor(Qt::black)));
}

bool TfrmQueryStockWare::CanDrillDown()
{
    // A blank line has no RecNo, which reads as 0, and there is nothing below it to open.
    if (link(lRecNo).toInt() == 0)
        return false;
    return TfrmBaseQueryForm::CanDrillDown();
}

void TfrmQueryStockWare::OpenDetail()
{
    tbDetailClick();
}

void TfrmQueryStockWare::tbPriceClick()
{
    const int chosen = SelectGetPriceOption(PriceBasis);
    // Cancelling gives back the current basis, so it ends here as well. The test for 0 covers a
    // saved basis outside the list, with no item chosen.
    if (chosen <= 0 || chosen == PriceBasis)
        return;
    PriceBasis = chosen;
    FillGrid();   // every basis came with the rows: no new query
}

void TfrmQueryStockWare::tbStockClick()
{
    if (pickStore())
        PostRefresh();
}

void TfrmQueryStockWare::tbPositionClick()
{
    TPickedRecord r;
    // The picker gets the store as its context; for all stores the context is empty.
    const QString store = StoreFilter == QLatin1String("%") ? QString() : StoreFilter;
    if (!PickOneRecord(QLatin1Char('O'), 272, store, r))
        return;
    const bool all = r.SelfID.trimmed() == QLatin1String("00000");
    // All positions are an empty filter here, unlike all stores, which are "%".
    PositionFilter = all ? QString() : r.SelfID.trimmed();
    lblPosition->setText(PosName + QStringLiteral("：") + (all ? QStringLiteral("全部") + PosName : r.LongName));
    PostRefresh();
}

void TfrmQueryStockWare::tbDateClick()
{
    QString date = StockDate;
    // Cancelling keeps the former date and its rows.
    if (!SelectOneDate(date) || date.trimmed().isEmpty())
        return;
    StockDate = date.trimmed();
    setWindowTitle(FormTitle + QStringLiteral("【日期:") + StockDate + QStringLiteral("】"));
    PostRefresh();
}

void TfrmQueryStockWare::tbQueryClick()
{
    // The dialog works on a copy, so cancelling leaves the active search as it was.
    std::array<QString, 8> texts = SearchTexts;
    if (!ShowBasicInfoSearch(QLatin1Char('P'), texts, false))
        return;
    SearchTexts = texts;
    // Must be set before the refresh: LoadData then sends "ALL_LIST", and the search covers all
    // wares instead of the current node.
    TreeMode = false;
    UpdateListButton();
    PostRefresh();
}

void TfrmQueryStockWare::tbDetailClick()
{
    const QString ware = CurrentWareID();
    if (ware.isEmpty())
        return;
    QString company;
    GetCompanyID(company);
    // The ledger is given "00000" for all stores instead of this form's "%".
    const QString store = StoreFilter == QLatin1String("%") ? QStringLiteral("00000") : StoreFilter;
    // The arguments are matched by position, so the order and number of the list are part of the
    // contract with the named procedure.
    RunEntryProc(QStringLiteral("ShowQueryDetailAccountBook"),
                 {ModuleID, QStringLiteral("P"), 0, ACCOUNT_STOCK_GOODS_ID, ware, QString(), QString(), store, QStringLiteral("00000"),
                  QStringLiteral("00000"), services::ServerConfig(QStringLiteral("PERIOD")).toString(), PositionFilter, company},
                 QStringLiteral("明细账"));
}

void TfrmQueryStockWare::tbJobClick()
{
    // BatchButtonRefusal does not test for a blank row, so that is done here, without a message.
    if (MainGrid->GetCellByColID(cName, MainGrid->Row()).trimmed().isEmpty())
        return;
    const QString why = BatchButtonRefusal(StoreFilter, MainGrid->GetCellByColID(0, MainGrid->Row()), link(lCostingMode).toInt());
    if (!why.isEmpty()) {
        stopBox(why);
        return;
    }
    QString company;
    GetCompanyID(company);
    TStockBlockRecord block;
    // Kind 'G' and mode 'R' open the current batches for viewing; by BatchButtonsOf that mode has
    // no buttons, and block is not read afterwards.
    SelectWareStockBlock(CurrentWareID(), StoreFilter, PositionFilter, QString(), link(lCostingMode).toInt(), QLatin1Char('R'),
                         QLatin1Char('G'), company, block);
}

void TfrmQueryStockWare::tbDist1Click()
{
    const QString ware = CurrentWareID();
    if (ware.isEmpty())
        return;
    QString company;
    GetCompanyID(company);
    ShowWareStockDistribution(ware, MainGrid->GetCellByColID(cName, MainGrid->Row()).trimmed(), QString(), link(lParentID), company);
}

// Differs from tbDist1Click in passing StoreFilter too, as positions are spread within the chosen
// store, or within "%" for all.
void TfrmQueryStockWare::tbDist2Click()
{
    const QString ware = CurrentWareID();
    if (ware.isEmpty())
        return;
    QString company;
    GetCompanyID(company);
    ShowWarePositionSpread(StoreFilter, ware, MainGrid->GetCellByColID(cName, MainGrid->Row()).trimmed(), QString(), link(lParentID),
                           company);
}

void TfrmQueryStockWare::tbSerialNoClick()
{
    const QString ware = CurrentWareID();
    if (ware.isEmpty() || !CheckRight(587, 1, true))
        return;
    QString company, list;
    GetCompanyID(company);
    // Keeps to the store on show, while ShowWareSerialNumbers lists every store.
    SelectSerialNo(QStringLiteral("StockWare"), 0, ware, StoreFilter, QString(), 0, 0, list, company);
}

void TfrmQueryStockWare::tbMemoClick()
{
    ShowWareMemo(CurrentWareID());
}

void TfrmQueryStockWare::tbAnalyseClick()
{
    const QString ware = CurrentWareID();
    if (ware.isEmpty() || !CheckRight(439, 1, true))
        return;
    // The analysis is reached through a procedure pointer that may be unset; the user is then told
    // instead.
    if (!ShowQuerySingleWareAnalyProc) {
        ShowNotAvailable(QStringLiteral("分析"));
        return;
    }
    QString company;
    GetCompanyID(company);
    ShowQuerySingleWareAnalyProc(439, ware, company);
}

void TfrmQueryStockWare::closeEvent(QCloseEvent* e)
{
    // The basis is saved per operator on closing, and AddIndustryColumns picks it up at the next
    // opening.
    WriteClientIni(operatorKey(), QString::number(PriceBasis), kPriceSection);
    TfrmBaseQueryForm::closeEvent(e);
}

// Creates the form, which frees itself on closing, and shows it in the main window if its opening
// succeeded.
void ShowQueryStockWare(int Module, bool AllStores, QChar Mode, const QString& WareID, const QString& CodeText, const QString& NameText)
{
    auto* f = new TfrmQueryStockWare(Mode, AllStores);
    f->setAttribute(Qt::WA_DeleteOnClose);
    // The texts for code and name have to be in place before ShowQuery, since LoadData sends them
    // with the first query.
    f->SearchTexts[1] = CodeText;
    f->SearchTexts[2] = NameText;
    QPointer<TfrmQueryStockWare> alive(f);
    // The field name "SelfID" goes along only when a ware is given; otherwise both are empty.
    f->ShowQuery(Module, WareID.trimmed(), WareID.trimmed().isEmpty() ? QString() : QStringLiteral("SelfID"), QStringLiteral("00000"));
    // Cancelling the store or the date closes the form inside ShowQuery, so it may be gone or
    // hidden by now.
    if (alive && alive->isVisible())
        ShowMdiChild(f);
}

// Asks for a price basis and returns its number from 1 to 6, or Current when the user gives up or
// no valid answer comes back.
int SelectGetPriceOption(int Current)
{
    seam::ModalRequest req{QStringLiteral("SelectGetPriceOption"), QStringLiteral("选择"), QStringLiteral("请选择价格方式"), QString(),
                           QString(), {{QStringLiteral("Current"), Current}}};
    const QVariant v = seam::askModal(req, [Current] {
        QDialog d;
        d.setObjectName(QStringLiteral("frmSelectGetPriceOption"));
        d.setWindowTitle(QStringLiteral("选择"));
        auto* lay = new QVBoxLayout(&d);
        auto* group = new QGroupBox(QStringLiteral("请选择价格方式"), &d);
        group->setObjectName(QStringLiteral("PriceOption"));
        auto* gl = new QVBoxLayout(group);
        QList<QRadioButton*> items;
        for (int b = 1; b <= kPriceBases; ++b) {
            auto* r = new QRadioButton(PriceBasisOf(b).Item, group);
            // A Current outside 1 to 6 leaves all the buttons unchecked.
            r->setChecked(b == Current);
            gl->addWidget(r);
            items << r;
        }
        lay->addWidget(group);
        auto* buttons = new QDialogButtonBox(&d);
        buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
        buttons->addButton(QStringLiteral("放弃"), QDialogButtonBox::RejectRole);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
        lay->addWidget(buttons);
        if (d.exec() != QDialog::Accepted)
            return QVariant(Current);
        // The buttons were added from basis 1 on, so the basis is the index plus one: the button
        // at index 4 is basis 5, the retail price.
        for (int i = 0; i < items.size(); ++i)
            if (items[i]->isChecked())
                return QVariant(i + 1);
        return QVariant(Current);
    });
    return v.isValid() ? v.toInt() : Current;
}
