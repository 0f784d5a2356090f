/*
 * Edits one ware record in a tabbed dialog: attributes, prices and formulas, up to three auxiliary
 * units, stock limits, custom fields and set-meal lines. EditBasicInfoWare creates the form and
 * Prepare sets the mode and loads the record; from then on the widgets and the hidden link columns
 * of the grids hold the state. SaveRecord validates it and runs saveAll between a begin and an end
 * call on the server, so the parts are kept or dropped together. The id returned by the first call
 * of that group keys the later ones. A derived form adds auto-parts fields by overriding the load,
 * read-only, save and field steps.
 */
#include "uBasicInfoWare.h"
#include "uFieldText.h"
#include "uBasicPicture.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBaseBillForm.h"
#include "uBasicInfoRules.h"
#include "uBasicInfoSimpleEdit.h"
#include "uExComboBox.h"
#include "uExEdit.h"
#include "uCodeString.h"
#include "uDataModule.h"
#include "uSeams.h"
#include "uSetWareMultiNumber.h"
#include "uGridRights.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uPickerServices.h"
#include "uPinyin.h"
#include "uResultCode.h"
#include "uSelectBasic.h"
#include "uServerConfig.h"
#include "uAsk.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysConfigServices.h"
#include "uSysIdentity.h"
#include "uSysPublic_Lookups.h"
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace wareedit {

namespace {
// The index is the column id, so the order here must match the captions in BuildUnitPriceGrid. The
// two empty entries have no field of their own: the row caption in column 0 and the last sale
// price, which the loaders fill from PrepPrice1 instead.
const char* const kUnitFields[cColCount] = {
    "", "UnitName", "UnitRate", "PriceRetail", "PrepPrice1", "PrepPrice2", "PrepPrice3", "PrepPrice4", "PrepPrice5",
    "PrepPrice6", "IntoPrice", "IntoPrice1", "IntoPrice2", "IntoPrice3", "", "BarCode", "InLimitPrice", "MinPrice",
    "StandardPrice", "MemberPrice1", "MemberPrice2", "MemberPrice3", "MemberPrice4", "MemberPrice5", "ShopPrice", "AllotPrice"};
} // namespace

// Gives an empty name both for an id outside the table and for a column without a field, so a
// caller that reads fields has to leave the last sale price out, as the two loading loops do.
QString UnitColumnField(int Col)
{
    return Col >= 0 && Col < cColCount ? QString::fromLatin1(kUnitFields[Col]) : QString();
}

// The two ranges enclose the barcode column and leave it out, since it holds text and must not be
// multiplied by a conversion rate. Unit name and rate lie before the first range.
bool IsScaledPriceColumn(int Col)
{
    return (Col >= cRetail && Col <= cLastSale) || (Col >= cInLimit && Col <= cAllot);
}

// Price of an auxiliary unit from the basic unit's price: rate 12 and price 2.5 give "30". Fifteen
// significant digits hide binary rounding noise, so 3 times 0.1 reads "0.3" and not
// "0.30000000000000004".
QString ScaledPrice(const QString& Rate, const QString& BasicPrice)
{
    return QString::number(StrToFloatDef0(Rate) * StrToFloatDef0(BasicPrice), 'g', 15);
}

// Result -10 has a text of its own here, a missing right to change this ware; the other codes
// share the texts of the basic-information editors.
QString SaveWareResultText(int Code)
{
    return Code == -10 ? QStringLiteral("没有修改此商品的权限！") : basicinfo::SaveResultText(Code);
}

// Blank text counts as 0 days and succeeds. "30" gives 30, while "1.5", "-2" or letters return
// false and leave Days as it was, so the caller's earlier value survives a refusal.
bool WholeDays(const QString& Text, int& Days)
{
    const QString t = Text.trimmed();
    if (t.isEmpty()) {
        Days = 0;
        return true;
    }
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok || v < 0)
        return false;
    Days = v;
    return true;
}

// Maps the index of the input-mode box to the groups that get fixed. 0 manages both and fixes
// none, 1 manages colours and so fixes the size, 2 manages sizes and so fixes the colour, 3
// manages neither and fixes both.
TCostumeRule CostumeRule(int InputQtyMode)
{
    TCostumeRule r;
    r.FixColor = InputQtyMode == 2 || InputQtyMode == 3;
    r.FixSize = InputQtyMode == 1 || InputQtyMode == 3;
    return r;
}

} // namespace wareedit

using namespace wareedit;

namespace {

const QString kWarn = QStringLiteral("警告！");
const QString kInfo = QStringLiteral("提示信息");

// A call that prepares rows, fetched into `ds`. -1 of a query (no row) is an empty answer, not a
// failure; false when the call or the fetch failed.
template<class... A>
bool openRows(TClientDataSet* ds, int disp, const A&... a)
{
    if (!DataModule1)
        return false;
    ds->Close();
    // Starts below -1, so a call that comes back without setting it fails the test on the next
    // line instead of passing for an empty answer.
    int result = -2;
    if (!DataModule1->TryCall(disp, a..., Var(result)) || result < -1)
        return false;
    ds->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(ds);
}

// Turns text into a quoted SQL literal. The statements of this form put ware ids, codes and names
// through it, so a new statement should do the same rather than write the quotes around a value by
// hand.
QString sqlText(const QString& t)
{
    return QLatin1Char('\'') + QuotedSqlText(t) + QLatin1Char('\'');
}

// Ids grow by five characters per class level, so cutting the last five gives the parent:
// "0000100002" belongs to "00001". An id of one level or less belongs to the root "00000".
QString parentOf(const QString& id)
{
    return id.size() <= 5 ? QStringLiteral("00000") : id.left(id.size() - 5);
}

// A formula value missing in the record shows as 0, the same text a row without a formula gets in
// setPriceRowEnabled.
QString numText(const QString& t)
{
    return t.trimmed().isEmpty() ? QStringLiteral("0") : t;
}

int checked(const QCheckBox* b) { return b->isChecked() ? 1 : 0; }

// Reads a numeric server setting that has to be positive. Text that is not a whole number, zero
// and negative values all fall back to Default, so a picture size taken from here cannot be 0.
int serverInt(const char* Name, int Default)
{
    QVariant v;
    GetServerConfig(QString::fromLatin1(Name), QString::number(Default), v);
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    return ok && n > 0 ? n : Default;
}

// A Limit of 0 leaves the length at Qt's own default; it is used for edits that show a picked name
// or a computed figure, which no typing limit should cut.
QLineEdit* newEdit(QWidget* Parent, const char* Name, int Limit)
{
    auto* e = new QLineEdit(Parent);
    e->setObjectName(QString::fromLatin1(Name));
    if (Limit > 0)
        e->setMaxLength(Limit);
    return e;
}

} // namespace

// ---------------------------------------------------------------- creation

TfrmBasicInfoWare::TfrmBasicInfoWare(QWidget* Parent) : TfrmBaseEditForm(Parent)
{
    setObjectName(QStringLiteral("frmBasicInfoWare"));
    setWindowTitle(QStringLiteral("基本信息--商品录入框"));
    // BasicDataSetOne keeps the ware's record for as long as the dialog needs it, and the derived
    // form reads it again after the base has. The other two data sets are scratch space: each
    // query reopens them, so rows must be copied out before the next query runs.
    BasicDataSetOne = new TClientDataSet(this, QStringLiteral("BasicDataSetOne"));
    BasicDataSetOne->ProviderName = QStringLiteral("BasicProvider");
    SQLDataSet = new TClientDataSet(this, QStringLiteral("SQLDataSet"));
    SQLDataSet->ProviderName = QStringLiteral("QueryProvider2");
    QueryDataSet = new TClientDataSet(this, QStringLiteral("QueryDataSet"));
    QueryDataSet->ProviderName = QStringLiteral("QueryProvider");

    auto* root = new QVBoxLayout(this);
    pgcWareInfo = new QTabWidget(this);
    pgcWareInfo->setObjectName(QStringLiteral("pgcWareInfo"));
    root->addWidget(pgcWareInfo, 1);
    buildBasicPage();
    buildPricePage();
    buildStockPage();
    buildCustomPage();
    buildComboPage();
    AddEditorButtons(this, root, QStringLiteral("保存(&S)"), Ok_Button, Cancel_Button);
    // The dialog closes with accept only after a successful save. A refused or failed save leaves
    // it open with all entries still in place, so the user can correct them and try again.
    connect(Ok_Button, &QPushButton::clicked, this, [this] {
        if (SaveRecord()) {
            Saved = true;
            accept();
        }
    });
    // This grid is not displayed on the form; it carries the ware's extra codes between
    // loadExtraCodes, the extra-codes dialog and saveAll. Column 1 is the code, column 2 the
    // barcode, and row 0 is a header, so one row means no codes.
    WareNumberGrid = new TStringExGrid(this);
    WareNumberGrid->setObjectName(QStringLiteral("WareNumberGrid"));
    WareNumberGrid->SetColCount(3);
    WareNumberGrid->SetRowCount(1);
    WareNumberGrid->hide();
    // Inside a constructor this runs the base version even when a derived form is being made,
    // because the derived part does not exist yet. The derived constructor therefore repeats its
    // own column step afterwards.
    BuildUnitPriceGrid();
    // Every page starts disabled and is enabled (and, where it has data of its own, filled) the
    // first time it shows; the load opens the basic and price pages.
    for (int i = 0; i < pgcWareInfo->count(); ++i)
        pgcWareInfo->widget(i)->setEnabled(false);
    // Connected after the pages were added, since inserting the first tab already changes the
    // current index and would enable that page before anything is loaded.
    connect(pgcWareInfo, &QTabWidget::currentChanged, this, [this](int i) { AllTabSheetShow(pgcWareInfo->widget(i)); });
    resize(900, 700);
    FormCreate();
}

TfrmBasicInfoWare::~TfrmBasicInfoWare() = default;

void TfrmBasicInfoWare::buildBasicPage()
{
    TabSheetBasic = new QWidget;
    TabSheetBasic->setObjectName(QStringLiteral("TabSheetBasic"));
    pgcWareInfo->addTab(TabSheetBasic, QStringLiteral("标准属性"));
    auto* page = new QVBoxLayout(TabSheetBasic);
    auto* grid = new QGridLayout;
    page->addLayout(grid);
    int row = 0, col = 0;
    // Lays out label and field pairs, three to a line and two grid columns each. A field of span 2
    // starting at pair 1 has its label in column 2 and covers columns 3 to 5; a pair that would
    // pass the third place starts a new line.
    auto place = [&](const QString& Label, QWidget* W, int Span = 1) {
        if (col + Span > 3) {
            ++row;
            col = 0;
        }
        auto* l = new QLabel(Label, TabSheetBasic);
        l->setBuddy(W);
        grid->addWidget(l, row, col * 2);
        grid->addWidget(W, row, col * 2 + 1, 1, Span * 2 - 1);
        col += Span;
        return l;
    };
    CodeNameEdit = newEdit(TabSheetBasic, "CodeNameEdit", 25);
    place(QStringLiteral("商品编号"), CodeNameEdit);
    LongNameEdit = newEdit(TabSheetBasic, "LongNameEdit", 100);
    place(QStringLiteral("商品全名"), LongNameEdit, 2);
    NameEdit = newEdit(TabSheetBasic, "NameEdit", 50);
    place(QStringLiteral("商品简称"), NameEdit);
    EditBopomofo = newEdit(TabSheetBasic, "EditBopomofo", 30);
    place(QStringLiteral("拼音编码"), EditBopomofo);
    BarCodeEdit = newEdit(TabSheetBasic, "BarCodeEdit", 120);
    place(QStringLiteral("商品条码"), BarCodeEdit);
    StandardEdit = newEdit(TabSheetBasic, "StandardEdit", 100);
    place(QStringLiteral("商品规格"), StandardEdit);
    TypeEdit = newEdit(TabSheetBasic, "TypeEdit", 40);
    place(QStringLiteral("商品型号"), TypeEdit);
    AreaEdit = newEdit(TabSheetBasic, "AreaEdit", 80);
    place(QStringLiteral("商品产地"), AreaEdit);
    EnglishEdit = newEdit(TabSheetBasic, "EnglishEdit", 100);
    place(QStringLiteral("英文名称"), EnglishEdit);
    EditOCodeName = newEdit(TabSheetBasic, "EditOCodeName", 30);
    place(QStringLiteral("原厂编码"), EditOCodeName);
    EditBrandName = newEdit(TabSheetBasic, "EditBrandName", 30);
    place(QStringLiteral("商品品牌"), EditBrandName);
    EditLevels = newEdit(TabSheetBasic, "EditLevels", 30);
    place(QStringLiteral("商品等级"), EditLevels);
    EditComeTaxRate = NewNumberEdit(TabSheetBasic, QStringLiteral("EditComeTaxRate"), vkTax);
    place(QStringLiteral("进项税率"), EditComeTaxRate);
    EditOutTaxRate = NewNumberEdit(TabSheetBasic, QStringLiteral("EditOutTaxRate"), vkTax);
    place(QStringLiteral("销项税率"), EditOutTaxRate);
    CmbFareType = new QComboBox(TabSheetBasic);
    CmbFareType->setObjectName(QStringLiteral("CmbFareType"));
    CmbFareType->addItems({QString(), QStringLiteral("经销"), QStringLiteral("代销"), QStringLiteral("联营"), QStringLiteral("租赁")});
    place(QStringLiteral("经营方式"), CmbFareType);
    CmbWareSource = new QComboBox(TabSheetBasic);
    CmbWareSource->setObjectName(QStringLiteral("CmbWareSource"));
    CmbWareSource->addItems({QString(), QStringLiteral("自制"), QStringLiteral("进货"), QStringLiteral("外包"), QStringLiteral("国产"),
                             QStringLiteral("进口")});
    place(QStringLiteral("商品来源"), CmbWareSource);
    CostModeBox = new QComboBox(TabSheetBasic);
    CostModeBox->setObjectName(QStringLiteral("CostModeBox"));
    CostModeBox->addItems({QStringLiteral("加权平均法"), QStringLiteral("先进先出法"), QStringLiteral("后进先出法"), QStringLiteral("手工指定法")});
    place(QStringLiteral("成本算法"), CostModeBox);
    DayEdit = NewNumberEdit(TabSheetBasic, QStringLiteral("DayEdit"), 0, QString(), 7);
    place(QStringLiteral("保 质 期(天)"), DayEdit);
    EditRepairDate = NewNumberEdit(TabSheetBasic, QStringLiteral("EditRepairDate"), vkQty, QString(), 4);
    place(QStringLiteral("保 修 期(月)"), EditRepairDate);
    edtNearUsefulLifee = NewNumberEdit(TabSheetBasic, QStringLiteral("edtNearUsefulLifee"), 0, QString(), 7);
    place(QStringLiteral("近效期天数"), edtNearUsefulLifee);
    ClientExEdit = newEdit(TabSheetBasic, "ClientExEdit", 0);
    place(QStringLiteral("供 应 商"), ClientExEdit);
    PositionExEdit = newEdit(TabSheetBasic, "PositionExEdit", 0);
    // A position word of four bytes (two wide characters) reads better with "名称" after it.
    int bytes = 0;
    const QString posWord = PosName.isEmpty() ? QStringLiteral("货位") : PosName;
    // Characters below 0x80 count as one byte and others as two. The default word 货位 therefore
    // counts 4 and the label reads 货位名称, while a three-character Chinese word counts 6 and is
    // shown as it is.
    for (const QChar ch : posWord)
        bytes += ch.unicode() < 0x80 ? 1 : 2;
    Position_Label = place(bytes == 4 ? posWord + QStringLiteral("名称") : posWord, PositionExEdit);
    Position_Label->setObjectName(QStringLiteral("Position_Label"));
    edtManufacture = newEdit(TabSheetBasic, "edtManufacture", 100);
    place(QStringLiteral("生产企业"), edtManufacture);
    edtReferQtyRate = NewNumberEdit(TabSheetBasic, QStringLiteral("edtReferQtyRate"), vkQty2);
    place(QStringLiteral("参考数量默认关系"), edtReferQtyRate);
    CommenTExEdit = new QPlainTextEdit(TabSheetBasic);
    CommenTExEdit->setObjectName(QStringLiteral("CommenTExEdit"));
    CommenTExEdit->setMaximumHeight(44);
    place(QStringLiteral("备    注"), CommenTExEdit, 2);
    TrueCodeEdit = newEdit(TabSheetBasic, "TrueCodeEdit", 26);
    place(QStringLiteral("商品图号"), TrueCodeEdit);
    // Never shown, yet LoadRecord fills it and saveAll sends it, so the stored car type survives
    // an edit. Removing the field would mean finding another carrier for that value.
    CarTypeEdit = newEdit(TabSheetBasic, "CarTypeEdit", 20);
    CarTypeEdit->hide();

    // Flags and picture beside them.
    auto* flags = new QHBoxLayout;
    auto box = [&](const char* Name, const QString& Text) {
        auto* b = new QCheckBox(Text, TabSheetBasic);
        b->setObjectName(QString::fromLatin1(Name));
        flags->addWidget(b);
        return b;
    };
    cbxStrictSerial = box("cbxStrictSerial", QStringLiteral("严格管理序列号"));
    cbxStrictReferQty = box("cbxStrictReferQty", QStringLiteral("严格管理参考数量"));
    cbxSpecialPrice = box("cbxSpecialPrice", QStringLiteral("特价商品(只读单价折扣)"));
    cbxIsServiceWare = box("cbxIsServiceWare", QStringLiteral("服务/劳务商品(不记录库存状况)"));
    // This box and the catering box below are hidden but still loaded and saved. They keep the
    // stored flags unchanged when the ware is edited by someone who cannot see them.
    chbIsNoneSale = box("chbIsNoneSale", QStringLiteral("商品停用选项"));
    chbIsNoneSale->hide();
    cbxCyWare = box("cbxCyWare", QStringLiteral("是否餐饮菜品"));
    cbxCyWare->hide();
    flags->addStretch(1);
    Image1 = new QLabel(QStringLiteral("商品图形"), TabSheetBasic);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(120, 80);
    Image1->setFrameShape(QFrame::Box);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setToolTip(QStringLiteral("单击查看图片，右击选择图片文件"));
    // A QLabel has no click signal, so the mouse presses on the picture are taken in eventFilter.
    Image1->installEventFilter(this);
    flags->addWidget(Image1);
    page->addLayout(flags);

    // The colour and size panel is not shown in this edition; its values still travel.
    pnlCostume = new QGroupBox(TabSheetBasic);
    pnlCostume->setObjectName(QStringLiteral("pnlCostume"));
    auto* costume = new QHBoxLayout(pnlCostume);
    Color_Edit = newEdit(pnlCostume, "Color_Edit", 0);
    Size_Edit = newEdit(pnlCostume, "Size_Edit", 0);
    cbxInputQtyMode = new QComboBox(pnlCostume);
    cbxInputQtyMode->setObjectName(QStringLiteral("cbxInputQtyMode"));
    cbxInputQtyMode->addItems({QStringLiteral("管理颜色和尺码"), QStringLiteral("只管理颜色"), QStringLiteral("只管理尺码"),
                               QStringLiteral("不管理颜色和尺码")});
    cbxBarCodeMode = new QComboBox(pnlCostume);
    cbxBarCodeMode->setObjectName(QStringLiteral("cbxBarCodeMode"));
    cbxBarCodeMode->addItems({QStringLiteral("一物一码"), QStringLiteral("一款一码")});
    for (QWidget* w : std::initializer_list<QWidget*>{Color_Edit, Size_Edit, cbxInputQtyMode, cbxBarCodeMode})
        costume->addWidget(w);
    pnlCostume->hide();
    page->addWidget(pnlCostume);
    // The signal comes only when the index changes. A record whose mode is the index already shown
    // raises nothing, which is why LoadRecord also calls the handler itself.
    connect(cbxInputQtyMode, &QComboBox::currentIndexChanged, this, [this] { cbxInputQtyModeChange(); });

    auto* units = new QGroupBox(QStringLiteral("多单位 (已使用的单位和换算率是不能编辑的)"), TabSheetBasic);
    units->setObjectName(QStringLiteral("gbUnits"));
    auto* ul = new QVBoxLayout(units);
    WarePriceGrid = new TStringExGrid(units);
    WarePriceGrid->setObjectName(QStringLiteral("WarePriceGrid"));
    WarePriceGrid->Name = QStringLiteral("WarePriceGrid");
    WarePriceGrid->SetCreateLinkGrid(true);
    WarePriceGrid->setMinimumHeight(128);   // the header and all four unit rows
    ul->addWidget(WarePriceGrid);
    // The unit grid's menu (a right click below the header): adding is the Insert key's alone,
    // its item stays out of the menu.
    pmUnits = new QMenu(this);
    pmUnits->setObjectName(QStringLiteral("pmUnits"));
    miAddUnit = pmUnits->addAction(QStringLiteral("增加 ins"));
    miAddUnit->setObjectName(QStringLiteral("miAddUnit"));
    miAddUnit->setVisible(false);
    miDeleteUnit = pmUnits->addAction(QStringLiteral("删除 Del"));
    miDeleteUnit->setObjectName(QStringLiteral("miDeleteUnit"));
    connect(miAddUnit, &QAction::triggered, this, [this] { AddUnitRow(); });
    connect(miDeleteUnit, &QAction::triggered, this, [this] { DeleteUnitRow(WarePriceGrid->Row()); });
    WarePriceGrid->OnMouseDown = [this](Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
        // Other buttons and a right click on the header row are left alone; the menu is meant for
        // a unit row.
        if (Button != Qt::RightButton || WarePriceGrid->MouseCoord(X, Y).Y < WarePriceGrid->FixedRows())
            return;
        const bool editable = !WarePriceGrid->ReadOnly();
        miAddUnit->setEnabled(editable && WarePriceGrid->RowCount() < 5);
        // Row 0 is the header and row 1 the basic unit, which a ware cannot be without, so
        // deleting starts at row 2. DeleteUnitRow applies the same limit itself.
        miDeleteUnit->setEnabled(editable && WarePriceGrid->Row() > 1);
        pmUnits->popup(WarePriceGrid->viewport()->mapToGlobal(QPoint(X, Y)));
    };
    page->addWidget(units, 1);

    // Full name: pinyin and short name follow a changed full name.
    connect(LongNameEdit, &QLineEdit::textEdited, this, [this] { m_nameChanged = true; });
    // After a typed change both followers are overwritten: the pinyin is derived from the whole
    // name and the short name takes its first four characters. The flag is then cleared, so short
    // names typed later survive further visits to this field.
    connect(LongNameEdit, &QLineEdit::editingFinished, this, [this] {
        if (!m_nameChanged)
            return;
        EditBopomofo->setText(GetPinYinCode(LongNameEdit->text()));
        NameEdit->setText(LongNameEdit->text().left(4));
        m_nameChanged = false;
    });
    // The basic unit's barcode cell is closed in the grid, so this edit is the way to change it
    // and copies its text to row 1 on leaving.
    connect(BarCodeEdit, &QLineEdit::editingFinished, this, [this] { SetPriceCell(cBarCode, 1, BarCodeEdit->text()); });
    // A change to the weighted average (index 0) closes the shelf-life field; a change to one of
    // the other three costing methods opens it.
    connect(CostModeBox, &QComboBox::currentIndexChanged, this, [this](int i) { DayEdit->setEnabled(i != 0); });
    // The code and barcode buttons edit the ware's extra codes.
    for (QLineEdit* e : {CodeNameEdit, BarCodeEdit}) {
        QAction* a = AddPickerButton(e);
        a->setToolTip(QStringLiteral("商品的其它编号和条码"));
        // The dialog works on the hidden WareNumberGrid, whose rows saveAll later writes. A
        // read-only edit marks a ware that is merely shown, and the button then does nothing.
        connect(a, &QAction::triggered, this, [this, e] {
            if (!e->isReadOnly())
                EditWareExtraCodes(*WareNumberGrid);
        });
    }
    // Pickers: the button action of each edit; an edit keeps only a picked record.
    struct PickerEdit
    {
        QLineEdit* Edit;
        QChar Kind;
    };
    // Each edit is tied to the kind its picker lists: suppliers, positions, colour groups and size
    // groups. The button and the Enter key open the same picker with different pick modes, and
    // both end in pick, which stores the id beside the shown name.
    for (const PickerEdit& p : {PickerEdit{ClientExEdit, QLatin1Char('B')}, PickerEdit{PositionExEdit, QLatin1Char('O')},
                                PickerEdit{Color_Edit, QLatin1Char('1')}, PickerEdit{Size_Edit, QLatin1Char('2')}}) {
        QAction* a = AddPickerButton(p.Edit);
        QLineEdit* e = p.Edit;
        const QChar kind = p.Kind;
        connect(a, &QAction::triggered, this, [this, e, kind] { pick(e, kind, QLatin1Char('0')); });
        connect(e, &QLineEdit::returnPressed, this, [this, e, kind] { pick(e, kind, QLatin1Char('2')); });
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            // The id belongs to whichever edit has just been left. An emptied edit drops its id,
            // and an edit without an id drops its text, so a name typed into a field that had no
            // record does not stay as if it had been picked.
            QString* id = e == ClientExEdit ? &ClientID : e == PositionExEdit ? &PositionID : e == Color_Edit ? &ColorGroupID : &SizeGroupID;
            if (e->text().trimmed().isEmpty())
                id->clear();
            if (id->isEmpty())
                e->clear();
        });
    }
    // Entry checks.
    auto taxCheck = [this](QLineEdit* e) {
        connect(e, &QLineEdit::editingFinished, this, [e] {
            const double v = StrToFloatDef0(e->text());
            if (v < 0 || v > 100) {
                ShowMsg(kWarn, QStringLiteral("税率必须在0 到100之间!"), QStringLiteral("myok"));
                e->setText(QStringLiteral("0"));
                e->setFocus();
            } else if (!e->text().trimmed().isEmpty()) {
                e->setText(RoundToKindStr(5, v));
            }
        });
    };
    taxCheck(EditComeTaxRate);
    taxCheck(EditOutTaxRate);
    connect(edtReferQtyRate, &QLineEdit::editingFinished, this,
            [this] { edtReferQtyRate->setText(RoundToKindStr(6, StrToFloatDef0(edtReferQtyRate->text()))); });
}

void TfrmBasicInfoWare::buildPricePage()
{
    TabSheetPrice = new QWidget;
    TabSheetPrice->setObjectName(QStringLiteral("TabSheetPrice"));
    pgcWareInfo->addTab(TabSheetPrice, QStringLiteral("价格设置"));
    auto* page = new QHBoxLayout(TabSheetPrice);
    gbPriceManager = new QGroupBox(QStringLiteral("物价信息"), TabSheetPrice);
    gbPriceManager->setObjectName(QStringLiteral("gbPriceManager"));
    auto* fg = new QGridLayout(gbPriceManager);
    // The position n ties a row together: this label, the three controls with index n, the field
    // prefix at n in LoadRecord's formula list and the n-th place in each block of twelve sent by
    // saveAll. Reordering one of them alone would store formulas under the wrong price.
    const QStringList labels{QStringLiteral("预设售价 1 ="), QStringLiteral("预设售价 2 ="), QStringLiteral("预设售价 3 ="),
                             QStringLiteral("零  售  价 ="), QStringLiteral("最低售价   ="), QStringLiteral("自营配送价 ="),
                             QStringLiteral("加盟配送价 ="), QStringLiteral("会 员 价 1 ="), QStringLiteral("会 员 价 2 ="),
                             QStringLiteral("会 员 价 3 ="), QStringLiteral("会 员 价 4 ="), QStringLiteral("会 员 价 5 =")};
    for (int n = 0; n < 12; ++n) {
        cbBase[n] = new QComboBox(gbPriceManager);
        cbBase[n]->setObjectName(QStringLiteral("cbBase%1").arg(n + 1));
        cbBase[n]->addItems({QStringLiteral("(无公式)"), QStringLiteral("最近进价"), QStringLiteral("零售价"), QStringLiteral("预设售价1"),
                             QStringLiteral("预设售价2"), QStringLiteral("预设售价3"), QStringLiteral("预设售价4"),
                             QStringLiteral("预设售价5"), QStringLiteral("预设售价6")});
        cbOperator[n] = new QComboBox(gbPriceManager);
        cbOperator[n]->setObjectName(QStringLiteral("cbOperator%1").arg(n + 1));
        cbOperator[n]->addItems({QStringLiteral("加"), QStringLiteral("减"), QStringLiteral("乘"), QStringLiteral("除")});
        edtValue[n] = NewNumberEdit(gbPriceManager, QStringLiteral("edtValue%1").arg(n + 1), vkPrice);
        edtValue[n]->setText(QStringLiteral("0"));
        fg->addWidget(new QLabel(labels.at(n), gbPriceManager), n, 0);
        fg->addWidget(cbBase[n], n, 1);
        fg->addWidget(cbOperator[n], n, 2);
        fg->addWidget(edtValue[n], n, 3);
        connect(cbBase[n], &QComboBox::currentIndexChanged, this, [this, n] { setPriceRowEnabled(n); });
        // Called once by hand, because the box already stands at index 0 when the signal is
        // connected and no change would come to close the operator and the value.
        setPriceRowEnabled(n);
    }
    page->addWidget(gbPriceManager, 1);

    auto* right = new QVBoxLayout;
    auto* gbDiscount = new QGroupBox(QStringLiteral("折扣信息"), TabSheetPrice);
    gbDiscount->setObjectName(QStringLiteral("gbDiscount"));
    auto* dg = new QGridLayout(gbDiscount);
    int r = 0;
    auto add = [&](const QString& Label, QWidget* W) {
        dg->addWidget(new QLabel(Label, gbDiscount), r / 2, (r % 2) * 2);
        dg->addWidget(W, r / 2, (r % 2) * 2 + 1);
        ++r;
    };
    // A discount is a percentage of the price to pay, so a refused entry goes back to 100, which
    // is no reduction, and not to 0, which would make the ware free.
    auto discountCheck = [this](QLineEdit* e) {
        connect(e, &QLineEdit::editingFinished, this, [e] {
            const double v = StrToFloatDef0(e->text());
            if (v < 0 || v > 100) {
                ShowMsg(kWarn, QStringLiteral("折扣率必须在0 到100之间!"), QStringLiteral("myok"));
                e->setText(QStringLiteral("100"));
                e->setFocus();
            }
        });
    };
    for (int i = 0; i < 5; ++i) {
        EditVipMemberDis[i] = NewNumberEdit(gbDiscount, QStringLiteral("EditVipMemberDis%1").arg(i + 1), vkDiscount);
        EditVipMemberDis[i]->setText(QStringLiteral("100"));
        add(QStringLiteral("会员折扣%1").arg(i + 1), EditVipMemberDis[i]);
        discountCheck(EditVipMemberDis[i]);
    }
    edtBuyDiscount = NewNumberEdit(gbDiscount, QStringLiteral("edtBuyDiscount"), vkDiscount);
    edtBuyDiscount->setText(QStringLiteral("100"));
    add(QStringLiteral("进货折扣"), edtBuyDiscount);
    discountCheck(edtBuyDiscount);
    edtSaleDiscount = NewNumberEdit(gbDiscount, QStringLiteral("edtSaleDiscount"), vkDiscount);
    edtSaleDiscount->setText(QStringLiteral("100"));
    add(QStringLiteral("销售折扣"), edtSaleDiscount);
    discountCheck(edtSaleDiscount);
    DeductEdit = NewNumberEdit(gbDiscount, QStringLiteral("DeductEdit"), vkDiscount);
    add(QStringLiteral("倒 扣 率"), DeductEdit);
    connect(DeductEdit, &QLineEdit::editingFinished, this, [this] {
        if (StrToFloatDef0(DeductEdit->text()) > 100) {
            ShowMsg(QStringLiteral("错误"), QStringLiteral("倒扣率必须小于100%！"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
            DeductEdit->clear();
            DeductEdit->setFocus();
        }
    });
    EditPriceGradeCode = newEdit(gbDiscount, "EditPriceGradeCode", 30);
    add(QStringLiteral("价格级别"), EditPriceGradeCode);
    cbxIsWareIntegral = new QCheckBox(QStringLiteral("是否积分"), gbDiscount);
    cbxIsWareIntegral->setObjectName(QStringLiteral("cbxIsWareIntegral"));
    cbxIsWareIntegral->setChecked(true);
    add(QString(), cbxIsWareIntegral);
    edtWareIntegralValue = NewNumberEdit(gbDiscount, QStringLiteral("edtWareIntegralValue"), vkSum);
    edtWareIntegralValue->setText(QStringLiteral("1"));
    add(QStringLiteral("积分值"), edtWareIntegralValue);
    cbPercentAgeType = new QComboBox(gbDiscount);
    cbPercentAgeType->setObjectName(QStringLiteral("cbPercentAgeType"));
    cbPercentAgeType->addItems({QStringLiteral("不提成"), QStringLiteral("定额"), QStringLiteral("定率")});
    add(QStringLiteral("提成类别"), cbPercentAgeType);
    edtSaleBounty = NewNumberEdit(gbDiscount, QStringLiteral("edtSaleBounty"), vkSum);
    // Placed by hand and not through add, because its text and visibility follow the commission
    // type and the label has to stay reachable for refreshBountyCaption.
    lblSaleBounty = new QLabel(QStringLiteral("提成比率"), gbDiscount);
    lblSaleBounty->setObjectName(QStringLiteral("lblSaleBounty"));
    dg->addWidget(lblSaleBounty, r / 2, (r % 2) * 2);
    dg->addWidget(edtSaleBounty, r / 2, (r % 2) * 2 + 1);
    connect(cbPercentAgeType, &QComboBox::currentIndexChanged, this, [this] { refreshBountyCaption(); });
    refreshBountyCaption();
    right->addWidget(gbDiscount);

    auto* gbLevy = new QGroupBox(QStringLiteral("商场抽成"), TabSheetPrice);
    gbLevy->setObjectName(QStringLiteral("gbLevy"));
    auto* lv = new QVBoxLayout(gbLevy);
    LevyDeductGrid = new TStringExGrid(gbLevy);
    LevyDeductGrid->setObjectName(QStringLiteral("LevyDeductGrid"));
    LevyDeductGrid->Name = QStringLiteral("LevyDeductGrid");
    LevyDeductGrid->InitColumns(5, {}, {QStringLiteral("行号"), QStringLiteral("抽成名称"), QStringLiteral("抽成类型"), QStringLiteral("抽成率(％)"),
                                        QStringLiteral("抽成金额")},
                                {40, 110, 90, 80, 80}, {}, {}, {0, 1, 0, 0, 0});
    TGridCol* mode = LevyDeductGrid->GridCols()->Items(2);
    mode->SetControlType(ctCombo);
    mode->SetComboItems({QStringLiteral("按金额比率"), QStringLiteral("按固定金额")});
    LevyDeductGrid->GridCols()->Items(4)->SetDataTypePro(dpCurrency);
    // One header row and four levy rows. loadLevies and saveAll count to 4 as well, so another
    // number of rows has to be changed in all three places.
    LevyDeductGrid->SetRowCount(5);
    for (int i = 1; i <= 4; ++i) {
        LevyDeductGrid->SetCells(0, i, QString::number(i));
        // The name column is read-only, and saveAll stores a row whenever its name is filled.
        // These preset names therefore make all four rows travel to the save, with zeros where no
        // rate or amount was entered.
        LevyDeductGrid->SetCells(1, i, QStringLiteral("预设抽成率%1").arg(i));
    }
    LevyDeductGrid->SetCol(2);
    LevyDeductGrid->SetLeftCol(1);
    lv->addWidget(LevyDeductGrid);
    right->addWidget(gbLevy, 1);
    page->addLayout(right, 1);
}

void TfrmBasicInfoWare::buildStockPage()
{
    TabSheetStock = new QWidget;
    TabSheetStock->setObjectName(QStringLiteral("TabSheetStock"));
    pgcWareInfo->addTab(TabSheetStock, QStringLiteral("库存查询"));
    auto* page = new QVBoxLayout(TabSheetStock);
    auto* g = new QGridLayout;
    page->addLayout(g);
    int r = 0;
    // Makes a read-only figure, four pairs to a line. The boxes stay empty until fillStockFigures
    // runs, which happens when the stock page is first shown.
    auto shown = [&](const char* Name, const QString& Label) {
        QLineEdit* e = newEdit(TabSheetStock, Name, 0);
        e->setReadOnly(true);
        g->addWidget(new QLabel(Label, TabSheetStock), r / 4, (r % 4) * 2);
        g->addWidget(e, r / 4, (r % 4) * 2 + 1);
        ++r;
        return e;
    };
    EditStockQty = shown("EditStockQty", QStringLiteral("库存总数"));
    EditCanSaleQty = shown("EditCanSaleQty", QStringLiteral("可 售 数"));
    EditInWayQty = shown("EditInWayQty", QStringLiteral("在 途 数"));
    EditDynamic = shown("EditDynamic", QStringLiteral("动 态 数"));
    EditNeed = shown("EditNeed", QStringLiteral("需 求 数"));
    EditBorrow = shown("EditBorrow", QStringLiteral("借 入 数"));
    EditLend = shown("EditLend", QStringLiteral("借 出 数"));
    EditWanting = shown("EditWanting", QStringLiteral("缺 货 数"));
    auto* limits = new QGridLayout;
    page->addLayout(limits);
    EditStandStockQty = NewNumberEdit(TabSheetStock, QStringLiteral("EditStandStockQty"), vkQty);
    EditMaxstockQty = NewNumberEdit(TabSheetStock, QStringLiteral("EditMaxstockQty"), vkQty);
    EditMinstockQty = NewNumberEdit(TabSheetStock, QStringLiteral("EditMinstockQty"), vkQty);
    auto* standLabel = new QLabel(QStringLiteral("安全库存"), TabSheetStock);
    standLabel->setToolTip(QStringLiteral("安全库存 = 平均日销量 * 定货周期(供应商进货周期设置里的周期天数)+ 库存下限"));
    limits->addWidget(standLabel, 0, 0);
    limits->addWidget(EditStandStockQty, 0, 1);
    Calculate_Button = new QPushButton(QStringLiteral("计算"), TabSheetStock);
    Calculate_Button->setObjectName(QStringLiteral("Calculate_Button"));
    Calculate_Button->setToolTip(QStringLiteral("计算"));
    limits->addWidget(Calculate_Button, 0, 2);
    limits->addWidget(new QLabel(QStringLiteral("库存上限"), TabSheetStock), 0, 3);
    limits->addWidget(EditMaxstockQty, 0, 4);
    limits->addWidget(new QLabel(QStringLiteral("库存下限"), TabSheetStock), 0, 5);
    limits->addWidget(EditMinstockQty, 0, 6);
    edtDefaultStock = newEdit(TabSheetStock, "edtDefaultStock", 0);
    edtBeforeDate = NewNumberEdit(TabSheetStock, QStringLiteral("edtBeforeDate"), 0);
    cbxProduceObject = new QComboBox(TabSheetStock);
    cbxProduceObject->setObjectName(QStringLiteral("cbxProduceObject"));
    cbxProduceObject->addItems({QStringLiteral("外购或自制"), QStringLiteral("外购"), QStringLiteral("自制"), QStringLiteral("非外购自制")});
    // These three fields are hidden but are still loaded from the record and sent back by saveAll,
    // so their stored values are not lost when the ware is saved.
    edtDefaultStock->hide();
    edtBeforeDate->hide();
    cbxProduceObject->hide();
    // Suggests a safety stock from the server's order cycle and daily need plus the lower limit
    // now in the field: 7 days at 10 a day with a lower limit of 20 give 90. Without a row, or
    // when the call fails, the field keeps its value.
    connect(Calculate_Button, &QPushButton::clicked, this, [this] {
        if (!openRows(QueryDataSet, disp::OpenWareSafetyStock, GetOperatorID(), GetCompanyID(), ID) || QueryDataSet->IsEmpty())
            return;
        const double v = StrToFloatDef0(FieldText(QueryDataSet, QStringLiteral("PeriodCount")))
                             * StrToFloatDef0(FieldText(QueryDataSet, QStringLiteral("NeedQuantit")))
                         + StrToFloatDef0(EditMinstockQty->text());
        EditStandStockQty->setText(RoundToKindStr(1, v));
    });
    StockGrid = new TStringExGrid(TabSheetStock);
    StockGrid->setObjectName(QStringLiteral("StockGrid"));
    StockGrid->Name = QStringLiteral("StockGrid");
    StockGrid->InitColumns(4, {}, {QStringLiteral("行号"), QStringLiteral("仓库名称"), QStringLiteral("库存数量"), QStringLiteral("库存金额")},
                           {40, 160, 100, 100}, {}, {}, {1, 1, 1, 1});
    StockGrid->SetReadOnly(true);
    page->addWidget(StockGrid, 1);
}

void TfrmBasicInfoWare::buildCustomPage()
{
    TabSheetCustom = new QWidget;
    TabSheetCustom->setObjectName(QStringLiteral("TabSheetCustom"));
    pgcWareInfo->addTab(TabSheetCustom, QStringLiteral("自定义列"));
    auto* page = new QVBoxLayout(TabSheetCustom);
    auto* g = new QGridLayout;
    for (int i = 0; i < 10; ++i) {
        edtCustomField[i] = newEdit(TabSheetCustom, "", 66);
        edtCustomField[i]->setObjectName(QStringLiteral("edtCustomField%1").arg(i + 1));
        g->addWidget(new QLabel(QStringLiteral("自定义%1").arg(i + 1), TabSheetCustom), i % 5, (i / 5) * 2);
        g->addWidget(edtCustomField[i], i % 5, (i / 5) * 2 + 1);
    }
    page->addLayout(g);
    page->addWidget(new QLabel(QStringLiteral("提示：自定义字段录入后，可以单据打印样式设计中引用。"), TabSheetCustom));
    page->addStretch(1);
}

void TfrmBasicInfoWare::buildComboPage()
{
    TabSheetCombo = new QWidget;
    TabSheetCombo->setObjectName(QStringLiteral("TabSheetCombo"));
    pgcWareInfo->addTab(TabSheetCombo, QStringLiteral("组合套装"));
    auto* page = new QVBoxLayout(TabSheetCombo);
    cbxIsComboWare = new QCheckBox(QStringLiteral("是否组合套装商品(做单时会直接选入子商品)"), TabSheetCombo);
    cbxIsComboWare->setObjectName(QStringLiteral("cbxIsComboWare"));
    page->addWidget(cbxIsComboWare);
    ComboGrid = new TStringExGrid(TabSheetCombo);
    ComboGrid->setObjectName(QStringLiteral("ComboGrid"));
    ComboGrid->Name = QStringLiteral("ComboGrid");
    ComboGrid->SetCreateLinkGrid(true);
    ComboGrid->SetOptions(ComboGrid->Options() | goTabs);
    ComboGrid->InitColumns(7, {}, {QStringLiteral("行号"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("数量"),
                                   QStringLiteral("单价"), QStringLiteral("金额"), QStringLiteral("备注")},
                           {40, 110, 180, 70, 80, 90, 160}, {}, {}, {0, 0, 0, 0, 0, 1, 0});
    ComboGrid->GridCols()->Items(1)->SetControlType(ctButton);
    ComboGrid->GridCols()->Items(2)->SetControlType(ctButton);
    ComboGrid->GridCols()->Items(3)->SetDataTypePro(dpQuantity);
    ComboGrid->GridCols()->Items(4)->SetDataTypePro(dpPrice);
    ComboGrid->GridCols()->Items(5)->SetDataTypePro(dpCurrency);
    // The link grid runs beside the visible rows and holds ids that are not shown: column 1 the
    // stored line's ComboID and column 2 the id of the part. A row counts as filled by column 2,
    // not by its visible text.
    if (ComboGrid->LinkGrid())
        ComboGrid->LinkGrid()->SetColCount(3);
    ComboGrid->SetRowCount(26);
    for (int r = 1; r < ComboGrid->RowCount(); ++r)
        ComboGrid->SetCells(0, r, QString::number(r));
    ComboGrid->OnButtonClick = [this](QObject*) { pickComboWares(QLatin1Char('0')); };
    ComboGrid->OnDblClick = [this] { pickComboWares(QLatin1Char('0')); };
    // Row() still gives the row being left. If its name is blank, the whole row and its hidden
    // part id are emptied, so no id stays behind text the user erased. Otherwise the amount is
    // recomputed: quantity 3 at price 2.5 gives 7.5.
    ComboGrid->OnSelectCell = [this](int, int, bool&) {
        const int r = ComboGrid->Row();
        if (ComboGrid->Cells(2, r).trimmed().isEmpty()) {
            // Starts at 1 to keep the row number in column 0.
            for (int c = 1; c < 7; ++c)
                ComboGrid->SetCells(c, r, QString());
            if (ComboGrid->LinkGrid())
                ComboGrid->LinkGrid()->SetCells(2, r, QString());
            return;
        }
        ComboGrid->SetCells(5, r, RoundToKindStr(3, StrToFloatDef0(ComboGrid->Cells(3, r)) * StrToFloatDef0(ComboGrid->Cells(4, r))));
    };
    // Down on the last row adds a row (Enter does too, with the grid's other keys below).
    ComboGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers) {
        if (Key == Qt::Key_Down && comboCellEditable() && ComboGrid->Row() == ComboGrid->RowCount() - 1)
            appendComboRow();
    };
    watchGridKeys(ComboGrid);
    page->addWidget(ComboGrid, 1);
}

void TfrmBasicInfoWare::BuildUnitPriceGrid()
{
    // The captions follow the column ids and so the order of kUnitFields. Code that addresses a
    // cell by meaning goes through IndexOfColID or the ColID helpers, because a layout can put the
    // columns in another order on the screen.
    QStringList captions{QStringLiteral("单位类型"), QStringLiteral("单位"), QStringLiteral("换算率"), QStringLiteral("零售价")};
    for (int i = 1; i <= 6; ++i)
        captions << QStringLiteral("售价%1").arg(i);
    captions << QStringLiteral("最近进价") << QStringLiteral("进价1") << QStringLiteral("进价2") << QStringLiteral("进价3")
             << QStringLiteral("最近售价") << QStringLiteral("　　条码　　") << QStringLiteral("进价限额") << QStringLiteral("最低售价")
             << QStringLiteral("标准进价");
    for (int i = 1; i <= 5; ++i)
        captions << QStringLiteral("会员价%1").arg(i);
    captions << QStringLiteral("自营配送价") << QStringLiteral("加盟配送价");
    std::vector<int> readOnly(cColCount, 0), widths(cColCount, 70);
    readOnly[0] = 1;
    readOnly[cLastSale] = 1;
    widths[0] = 72;
    widths[cBarCode] = 110;
    WarePriceGrid->InitColumns(cColCount, {}, captions, widths, {}, {}, readOnly);
    TGridCols* cols = WarePriceGrid->GridCols();
    cols->Items(WarePriceGrid->IndexOfColID(cUnit))->SetControlType(ctButton);
    cols->Items(WarePriceGrid->IndexOfColID(cRate))->SetDataTypePro(dpDecimal);
    for (int c = cPrep1; c < cColCount; ++c)
        if (c != cBarCode)
            cols->Items(WarePriceGrid->IndexOfColID(c))->SetDataTypePro(dpPrice);
    // The link columns hold what the unit rows need but do not show: 1 the unit id, 2 the unit's
    // row number, 3 the loaded latest purchase price and 4 the loaded standard price. The last two
    // are sent back when the user may not see costs.
    if (WarePriceGrid->LinkGrid())
        WarePriceGrid->LinkGrid()->SetColCount(5);
    // A header, the basic unit and three auxiliary units. The number is fixed: adding a unit moves
    // to a free row and deleting one shifts the rows up, so the loops over rows 1 to 4 rely on it.
    WarePriceGrid->SetRowCount(5);
    const QStringList rows{QStringLiteral("基本单位"), QStringLiteral("辅助单位一"), QStringLiteral("辅助单位二"), QStringLiteral("辅助单位三")};
    for (int r = 1; r <= 4; ++r)
        SetPriceCell(0, r, rows.at(r - 1));
    SetPriceCell(cRate, 1, QStringLiteral("1"));
    if (WarePriceGrid->LinkGrid())
        WarePriceGrid->LinkGrid()->SetCells(2, 1, QStringLiteral("0"));
    // Only three sale prices and the latest purchase price unless configuration item 50 is on.
    if (!GetSysConfig(50))
        for (int c : {7, 8, 9, 11, 12, 13}) {
            cols->Items(WarePriceGrid->IndexOfColID(c))->IsSystemID = true;
            WarePriceGrid->HideColumn(WarePriceGrid->IndexOfColID(c));
        }
    // Loaded after the columns, their widths and the hidden ones are set up, since a layout can
    // only be applied to columns that exist.
    WarePriceGrid->LoadColLayout();
    WarePriceGrid->SetEditorMode(false);
    // Tab walks the unit grid's cells; it does not jump to the record's code and name.
    WarePriceGrid->SetOptions(WarePriceGrid->Options() | goTabs);
    WarePriceGrid->OnButtonClick = [this](QObject*) { pickUnit(QLatin1Char('0')); };
    WarePriceGrid->OnDblClick = [this] { pickUnit(QLatin1Char('0')); };
    watchGridKeys(WarePriceGrid);
    // Insert adds a further unit, Delete removes one.
    WarePriceGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers) {
        if (Key == Qt::Key_Insert && !WarePriceGrid->ReadOnly()) {
            AddUnitRow();
            Key = 0;
        } else if (Key == Qt::Key_Delete && WarePriceGrid->Row() > 1 && !WarePriceGrid->ReadOnly()) {
            // Row 1 is excluded in the condition because the basic unit cannot be removed. The
            // call shifts the lower units up and checks first that no bill uses this one.
            DeleteUnitRow(WarePriceGrid->Row());
            Key = 0;
        }
    };
    WarePriceGrid->OnSelectCell = [this](int ACol, int ARow, bool& CanSelect) {
        // Columns by their identity: the user's layout may order them otherwise.
        const int oc = WarePriceGrid->GetCurColID(), orow = WarePriceGrid->Row();
        const int to = ACol >= 0 && ACol < WarePriceGrid->GridCols()->Count() ? WarePriceGrid->GridCols()->Items(ACol)->ColIndex : -1;
        // Only the user's moves check the cell left; the dialog's own moves do not.
        if ((to == oc && ARow == orow) || !WarePriceGrid->hasFocus())
            return;
        // Takes over the text still in the cell editor, so the checks below judge what was typed
        // and not the cell's previous content.
        if (WarePriceGrid->EditorMode())
            WarePriceGrid->UpdateText();
        // A unit name that is refused, unknown or already used in another row vetoes the move, so
        // the cursor stays in the cell until the name is settled.
        if (oc == cUnit && !LeaveUnitCell(orow)) {
            CanSelect = false;
            return;
        }
        if (oc == cRate)
            LeaveRateCell(orow);
        // The basic unit's rate stays 1 and its barcode is edited beside the code; a unit bills
        // use keeps its name and rate.
        TGridCols* cols = WarePriceGrid->GridCols();
        // Whether bills use a unit matters for a ware being changed, and it needs a unit id to ask
        // about. The conditions before the call keep new wares, the basic unit and empty rows from
        // causing a server request at each move.
        const bool used = Mode == QLatin1Char('M') && ARow > 1 && !WarePriceGrid->LinkGrid()->Cells(1, ARow).isEmpty()
                          && IsWareUnitUsed(ID, WarePriceGrid->LinkGrid()->Cells(1, ARow));
        // Read-only is a flag of the whole column and not of a cell, so it is set anew for the row
        // being entered. Without this step the lock of one row would carry over to the next.
        cols->Items(WarePriceGrid->IndexOfColID(cRate))->SetReadOnly(ARow == 1 || used);
        cols->Items(WarePriceGrid->IndexOfColID(cBarCode))->SetReadOnly(ARow == 1);
        cols->Items(WarePriceGrid->IndexOfColID(cUnit))->SetReadOnly(used);
    };
}

// ---------------------------------------------------------------- opening

bool TfrmBasicInfoWare::Prepare(const TBasicEditorCall& Call)
{
    Mode = Call.Mode;
    CopyFlag = Call.CopyFlag;
    IndexID = Call.ListPos;
    ID = Call.RecordID;
    // The parent comes from the id itself. For 'A' the id is the template's, so the new ware goes
    // into the template's class; for 'F' and 'S' the id already names the class that receives the
    // ware.
    ParentID = parentOf(ID);
    OnSaved = Call.Refresh;
    // Lookup lists of the two boxes; a failed read keeps the design items.
    for (auto [box, table] : {std::pair{CmbFareType, "FareTypeInfo"}, std::pair{CmbWareSource, "WareSourceInfo"}}) {
        if (!openRows(SQLDataSet, disp::ExecSQL, QStringLiteral("SELECT LongName FROM AAAAADX WHERE TableName = '%1'").arg(QLatin1String(table))))
            continue;
        if (SQLDataSet->IsEmpty())
            continue;
        // Emptied only once rows are known to exist, which is how the design items survive an
        // empty answer. The blank first item keeps index 0 as "not set".
        box->clear();
        box->addItem(QString());
        for (SQLDataSet->First(); !SQLDataSet->Eof(); SQLDataSet->Next())
            box->addItem(FieldText(SQLDataSet, QStringLiteral("LongName")));
    }
    Position_Label->setVisible(PosMode == 0);
    PositionExEdit->setVisible(PosMode == 0);
    // isVisibleTo asks whether the box itself was hidden, so it gives the right answer although
    // the dialog is not on the screen yet. The setting is a default; a loaded record overwrites
    // it.
    if (cbxStrictSerial->isVisibleTo(this))
        cbxStrictSerial->setChecked(GetSysConfig(53));
    ModifyFlag = 0;
    CostModeBox->setCurrentIndex(0);
    cbxIsWareIntegral->setChecked(true);
    if (Mode == QLatin1Char('F')) {
        applySameCostingMode(QLatin1Char('A'));
        AllTabSheetShow(TabSheetBasic);
        return true;
    }
    // A ware being added takes the company-wide costing method; for the other modes 'N' leaves the
    // method alone and just locks the box.
    applySameCostingMode(Mode == QLatin1Char('A') || Mode == QLatin1Char('S') ? QLatin1Char('A') : QLatin1Char('N'));
    if (!LoadRecord(true))
        return false;
    AllTabSheetShow(TabSheetBasic);   // the page the dialog opens on
    AllTabSheetShow(TabSheetPrice);
    // Comes after the load, because a change of the input mode enables the colour and size fields
    // again and would undo part of the lock.
    if (Mode == QLatin1Char('R'))
        SetReadOnly();
    if (Mode == QLatin1Char('M'))
        ModifyFlag = 1;
    if (Mode == QLatin1Char('M') || Mode == QLatin1Char('R'))
        cbxCyWare->setEnabled(false);
    ApplyPriceRights();
    return true;
}

// Applies a costing method fixed for the whole server. A setting from 0 to 3 locks the box, and
// with 'A' also selects that method. A missing, non-numeric or out-of-range setting returns early
// and leaves the choice to the user.
void TfrmBasicInfoWare::applySameCostingMode(QChar M)
{
    QVariant v;
    GetServerConfig(QStringLiteral("SameCostingMode"), QString(), v);
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    if (!ok || n < 0 || n > 3)
        return;
    if (M == QLatin1Char('A'))
        CostModeBox->setCurrentIndex(n);
    CostModeBox->setEnabled(false);
}

// Fills the widgets from BasicDataSetOne, fetching the record first when FromServer is set;
// otherwise it uses the rows already there. After the record come the basic unit row, the formulas
// and the parts kept in other tables. The first part that cannot be read ends the load with false.
bool TfrmBasicInfoWare::LoadRecord(bool FromServer)
{
    TClientDataSet* ds = BasicDataSetOne;
    if (FromServer && (!LoadBasicInfoData(QLatin1Char('P'), ID, ds, QString()) || ds->IsEmpty())) {
        ShowMsg(kInfo, QStringLiteral("读取商品资料失败，不能打开！"), QStringLiteral("myok"));
        return false;
    }
    ds->First();
    auto f = [ds](const char* name) { return FieldText(ds, QString::fromLatin1(name)); };
    // A class being edited (its name, code, notes) has no units or prices of its own to save.
    m_editsClass = Mode == QLatin1Char('M') && StrToIntDef0(f("NodeSum")) > 0;
    QString code = f("CodeName");
    // A ware added from a template passes the template's code through IncTrailingNumber, so the
    // two do not start out with the same code.
    if (Mode == QLatin1Char('A')) {
        QString next;
        IncTrailingNumber(code, next);
        code = next;
    }
    // This setting matters for a fresh ware, which returns just below with nothing else taken
    // over. The other paths set the code again a few lines on without asking it.
    if (GetSysConfig(166))
        CodeNameEdit->setText(code);
    if (FromServer && Mode == QLatin1Char('A') && CopyFlag == 0)
        return true;   // a fresh ware beside the template
    // A copy leaves the short name and the barcode empty, as these belong to the template.
    // ValidateRecord later fills an empty short name with the first four characters of the full
    // name.
    const bool copy = Mode == QLatin1Char('A');
    CodeNameEdit->setText(code);
    LongNameEdit->setText(f("LongName"));
    NameEdit->setText(copy ? QString() : f("ShortName"));
    EditBopomofo->setText(f("Bopomofo"));
    StandardEdit->setText(f("Standard"));
    TypeEdit->setText(f("WareType"));
    AreaEdit->setText(f("ProducingArea"));
    BarCodeEdit->setText(copy ? QString() : f("BarCode"));
    EnglishEdit->setText(f("EnglishName"));
    TrueCodeEdit->setText(f("TrueCode"));
    CarTypeEdit->setText(f("CarType"));
    EditOCodeName->setText(f("OCodeName"));
    EditBrandName->setText(f("BrandName"));
    EditLevels->setText(f("Levels"));
    EditComeTaxRate->setText(f("ComeTaxRate"));
    EditOutTaxRate->setText(f("OutTaxRate"));
    // The business type is stored as a position in the list, so it is clamped to the items
    // present. The ware source below is stored as text and is searched for instead; a text not in
    // the list falls back to the blank first item.
    CmbFareType->setCurrentIndex(std::clamp(f("FareType").toInt(), 0, CmbFareType->count() - 1));
    const int source = CmbWareSource->findText(f("WareSourceCode"));
    if (source >= 0)
        CmbWareSource->setCurrentIndex(source);
    else
        CmbWareSource->setCurrentIndex(0);
    CostModeBox->setCurrentIndex(std::clamp(f("CostingMode").toInt(), 0, 3));
    DayEdit->setText(QString::number(f("UsefulLifeDay").toInt()));
    EditRepairDate->setText(f("RepairDate"));
    ClientID = f("ClientID");
    ClientCode = f("ClientCode");
    // A name without an id is not shown, in keeping with the pickers, where the id and not the
    // text decides whether a record is chosen.
    ClientExEdit->setText(ClientID.isEmpty() ? QString() : f("ClientName"));
    PositionID = f("PositionID");
    PositionExEdit->setText(PositionID.isEmpty() ? QString() : f("PositionName"));
    DefaultStockID = f("DefaultStockID");
    ColorGroupID = f("ColorGroupID");
    SizeGroupID = f("SizeGroupID");
    // The record carries only the ids of the two groups, so their names are looked up one by one.
    // An empty id skips the look-up and shows an empty edit.
    for (auto [edit, id, table] : {std::tuple{Color_Edit, ColorGroupID, "AAAAACB"}, std::tuple{Size_Edit, SizeGroupID, "AAAAAEB"}}) {
        QString name;
        if (!id.isEmpty())
            GetLongName(QString::fromLatin1(table), id, name);
        edit->setText(name);
    }
    edtManufacture->setText(f("Manufacture"));
    CommenTExEdit->setPlainText(f("Memo"));
    cbxStrictSerial->setChecked(f("StrictSerial").toInt() == 1);
    cbxStrictReferQty->setChecked(f("StrictReferQty").toInt() == 1);
    chbIsNoneSale->setChecked(f("IsNoneSale").toInt() == 1);
    cbxCyWare->setChecked(f("isCyWare").toInt() == 1);
    cbxSpecialPrice->setChecked(f("SpecialPrice").toInt() == 1);
    edtReferQtyRate->setText(f("ReferQtyRate"));
    // The temporary byte array lives until the end of the whole expression, so the pointer handed
    // to f stays valid for the call. Storing constData in a variable first would leave it
    // dangling.
    for (int i = 0; i < 5; ++i)
        EditVipMemberDis[i]->setText(f(QStringLiteral("VipMemberDis%1").arg(i + 1).toLatin1().constData()));
    EditPriceGradeCode->setText(f("PriceGradeCode"));
    DeductEdit->setText(f("DeductRate"));
    // Stored as a fraction and shown as a percentage: 0.85 appears as 85, and saveAll divides by
    // 100 again. The member discounts above are stored as they are shown and must not be
    // converted.
    edtBuyDiscount->setText(RoundToKindStr(4, StrToFloatDef0(f("BuyDiscount")) * 100));
    edtSaleDiscount->setText(RoundToKindStr(4, StrToFloatDef0(f("SaleDiscount")) * 100));
    cbxIsWareIntegral->setChecked(f("IsWareIntegral").toInt() == 1);
    edtWareIntegralValue->setText(f("WareIntegralValue"));
    cbPercentAgeType->setCurrentIndex(std::clamp(f("PercentAgeType").toInt(), 0, 2));
    edtSaleBounty->setText(f("SaleBounty"));
    refreshBountyCaption();
    EditStandStockQty->setText(f("StandStockQty"));
    EditMaxstockQty->setText(f("WarningUP"));
    EditMinstockQty->setText(f("WarningDown"));
    cbxIsServiceWare->setChecked(f("IsServiceWare").toInt() == 1);
    edtBeforeDate->setText(f("BeforeDate"));
    cbxProduceObject->setCurrentIndex(std::clamp(f("ProduceObject").toInt(), 0, 3));
    edtNearUsefulLifee->setText(f("NearUsefulLifee"));
    cbxInputQtyMode->setCurrentIndex(std::clamp(f("InputQtyMode").toInt(), 0, 3));
    cbxBarCodeMode->setCurrentIndex(std::clamp(f("BarCodeMode").toInt(), 0, 1));
    for (int i = 0; i < 10; ++i)
        edtCustomField[i]->setText(f(QStringLiteral("CustomField%1").arg(i + 1).toLatin1().constData()));
    cbxIsComboWare->setChecked(f("IsComboWare").toInt() == 1);
    // The basic unit row and the price formulas.
    SetPriceCell(cUnit, 1, f("UnitName"));
    SetPriceCell(cRate, 1, QStringLiteral("1"));
    // Reads each price of the basic unit by its column id. The last sale price is skipped because
    // it has no field in the table; it shows the first preset sale price, set on the line after
    // the loop.
    for (int c = cRetail; c < cColCount; ++c)
        if (c != cLastSale)
            SetPriceCell(c, 1, FieldText(ds, UnitColumnField(c)));
    SetPriceCell(cLastSale, 1, f("PrepPrice1"));
    TStringExGridCore* link = WarePriceGrid->LinkGrid();
    link->SetCells(1, 1, f("UnitID"));
    link->SetCells(2, 1, QStringLiteral("0"));
    // The loaded costs are kept apart from the cells. When costs are hidden from the user,
    // basicIntoPrice sends these copies back, so masked cells cannot change the stored prices.
    link->SetCells(3, 1, f("IntoPrice"));
    link->SetCells(4, 1, f("StandardPrice"));
    // Field name stems in the order of the formula rows. Each stem gets three endings: with
    // prepPrice1 these are prepPrice1Formula for the base, prepPrice1Symbol for the operator and
    // prepPrice1Add for the value.
    static const char* const formulas[12] = {"prepPrice1", "prepPrice2", "prepPrice3", "PriceRetail", "minPrice", "ShopPrice",
                                             "AllotPrice", "MemberPrice1", "MemberPrice2", "MemberPrice3", "MemberPrice4",
                                             "MemberPrice5"};
    for (int n = 0; n < 12; ++n) {
        const QString base = QString::fromLatin1(formulas[n]);
        cbBase[n]->setCurrentIndex(std::clamp(FieldText(ds, base + QStringLiteral("Formula")).toInt(), 0, 8));
        cbOperator[n]->setCurrentIndex(std::clamp(FieldText(ds, base + QStringLiteral("Symbol")).toInt(), 0, 3));
        edtValue[n]->setText(numText(FieldText(ds, base + QStringLiteral("Add"))));
        setPriceRowEnabled(n);
    }
    // What belongs to the ware beside its record; the save replaces all of it, so a part that
    // cannot be read keeps the dialog closed.
    if (!loadExtraCodes(ID) || !loadAuxUnits(ID) || !loadLevies(ID) || !loadComboLines(ID) || !loadPicture(ID)) {
        ShowMsg(kInfo, QStringLiteral("读取商品资料失败，不能打开！"), QStringLiteral("myok"));
        return false;
    }
    if (Mode == QLatin1Char('M')) {
        int result = 0;
        // Here -1 is an answer and not an error: it says that the ware is in use. The costing
        // method and the tracking flags are then closed, since recorded stock and bills already
        // rest on them.
        if (DataModule1 && DataModule1->TryCall(disp::CheckWareInUse, GetOperatorID(), GetCompanyID(), ID, Var(result)) && result == -1) {
            WareInUse = true;
            for (QWidget* w : std::initializer_list<QWidget*>{CostModeBox, cbxStrictSerial, cbxStrictReferQty, cbxIsServiceWare})
                w->setEnabled(false);
        }
    }
    // The panel is not shown, but the groups its rule fixes travel to the save.
    cbxInputQtyModeChange();
    return true;
}

// Reads the codes that belong to the ware as a whole. The condition is the same one saveAll uses
// for its delete, so exactly the rows loaded here are replaced; changing one without the other
// would lose codes or double them.
bool TfrmBasicInfoWare::loadExtraCodes(const QString& WareID)
{
    if (!openRows(SQLDataSet, disp::ExecSQL,
                  QStringLiteral("SELECT CodeName, BarCode FROM AAAAAFV WHERE UnitID = '' AND MultiMode = 2 AND WareID = %1 ORDER BY ID").arg(sqlText(WareID))))
        return false;
    int n = 0;
    // Sized for the rows to come with at least one below the header, then cut to the rows really
    // filled. With no codes the grid ends at its header alone, and the save loop, which starts at
    // row 1, has nothing to write.
    WareNumberGrid->SetRowCount(std::max(2, SQLDataSet->RecordCount() + 1));
    for (SQLDataSet->First(); !SQLDataSet->Eof(); SQLDataSet->Next()) {
        ++n;
        WareNumberGrid->SetCells(0, n, QString::number(n));
        WareNumberGrid->SetCells(1, n, FieldText(SQLDataSet, QStringLiteral("CodeName")));
        WareNumberGrid->SetCells(2, n, FieldText(SQLDataSet, QStringLiteral("BarCode")));
    }
    WareNumberGrid->SetRowCount(n + 1);
    return true;
}

// Loads up to three auxiliary units into rows 2 to 4. openRows is not used, because for this call
// a result of -1 is a failure too and must keep the dialog closed instead of passing as "no
// units".
bool TfrmBasicInfoWare::loadAuxUnits(const QString& WareID)
{
    int result = -1;
    if (!DataModule1 || !DataModule1->TryCall(disp::OpenWareUnitList, GetOperatorID(), GetCompanyID(), WareID, Var(result)) || result < 0)
        return false;
    QueryDataSet->Close();
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet))
        return false;
    int r = 1;
    TStringExGridCore* link = WarePriceGrid->LinkGrid();
    // The counter is tested before it is raised, so the last row written is 4, the last one the
    // grid has.
    for (QueryDataSet->First(); !QueryDataSet->Eof() && r < 4; QueryDataSet->Next()) {
        ++r;
        for (int c = cUnit; c < cColCount; ++c)
            if (c != cLastSale)
                SetPriceCell(c, r, FieldText(QueryDataSet, UnitColumnField(c)));
        SetPriceCell(cLastSale, r, FieldText(QueryDataSet, QStringLiteral("PrepPrice1")));
        link->SetCells(1, r, FieldText(QueryDataSet, QStringLiteral("UnitID")));
        link->SetCells(2, r, FieldText(QueryDataSet, QStringLiteral("UnitRowNumber")));
        link->SetCells(3, r, FieldText(QueryDataSet, QStringLiteral("IntoPrice")));
        link->SetCells(4, r, FieldText(QueryDataSet, QStringLiteral("StandardPrice")));
    }
    return true;
}

bool TfrmBasicInfoWare::loadLevies(const QString& WareID)
{
    if (!openRows(SQLDataSet, disp::ExecSQL, QStringLiteral("SELECT * FROM AAAACDF WHERE WareID = %1 ORDER BY LevyIndex").arg(sqlText(WareID))))
        return false;
    int r = 0;
    for (SQLDataSet->First(); !SQLDataSet->Eof() && r < 4; SQLDataSet->Next()) {
        ++r;
        LevyDeductGrid->SetCells(1, r, FieldText(SQLDataSet, QStringLiteral("LevyName")));
        // The wording must equal the combo items letter for letter, since saveAll turns it back
        // into 1 or 0 by comparing the text.
        LevyDeductGrid->SetCells(2, r, FieldText(SQLDataSet, QStringLiteral("LevyMode")).toInt() == 1 ? QStringLiteral("按固定金额")
                                                                                                       : QStringLiteral("按金额比率"));
        LevyDeductGrid->SetCells(3, r, FieldText(SQLDataSet, QStringLiteral("LevyRate")));
        LevyDeductGrid->SetCells(4, r, FieldText(SQLDataSet, QStringLiteral("LevySumTo")));
    }
    return true;
}

bool TfrmBasicInfoWare::loadComboLines(const QString& WareID)
{
    if (!openRows(QueryDataSet, disp::OpenWareCombo, GetOperatorID(), GetCompanyID(), WareID))
        return false;
    ComboGrid->ClearData();
    // Room for the header, the lines and one blank row to type in, with at least 26 rows: 30
    // stored lines give 32 rows, 3 lines give 26.
    ComboGrid->SetRowCount(std::max(26, QueryDataSet->RecordCount() + 2));
    TStringExGridCore* link = ComboGrid->LinkGrid();
    for (int r = 1; r < ComboGrid->RowCount(); ++r) {
        ComboGrid->SetCells(0, r, QString::number(r));
        // The hidden ids are emptied row by row before the new lines are written. An old id left
        // in a row without text would be taken for a part and saved.
        link->SetCells(1, r, QString());
        link->SetCells(2, r, QString());
    }
    int r = 0;
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
        ++r;
        ComboGrid->SetCells(1, r, FieldText(QueryDataSet, QStringLiteral("PCodeName")));
        ComboGrid->SetCells(2, r, FieldText(QueryDataSet, QStringLiteral("PLongName")));
        ComboGrid->SetCells(3, r, FieldText(QueryDataSet, QStringLiteral("Quantity")));
        ComboGrid->SetCells(4, r, FieldText(QueryDataSet, QStringLiteral("Price")));
        ComboGrid->SetCells(5, r, FieldText(QueryDataSet, QStringLiteral("SumTo")));
        ComboGrid->SetCells(6, r, FieldText(QueryDataSet, QStringLiteral("Memo")));
        link->SetCells(1, r, FieldText(QueryDataSet, QStringLiteral("ComboID")));
        link->SetCells(2, r, FieldText(QueryDataSet, QStringLiteral("SelfID")));
    }
    // Puts the cursor on the first free row, so three loaded lines leave it on row 4. The limit
    // keeps it inside the grid.
    ComboGrid->SetRow(std::min(r + 1, ComboGrid->RowCount() - 1));
    return true;
}

// Fetches the picture with a data set of its own, so the record in BasicDataSetOne stays open. A
// ware without a picture, or with bytes that cannot be decoded, still loads and shows the caption;
// only a failed request returns false.
bool TfrmBasicInfoWare::loadPicture(const QString& WareID)
{
    TClientDataSet ds(nullptr, QStringLiteral("PictureDataSet"));
    ds.ProviderName = QStringLiteral("BasicProvider");
    if (!openRows(&ds, disp::OpenRecordPicture, GetOperatorID(), GetCompanyID(), QStringLiteral("P"), WareID))
        return false;
    TField* f = ds.IsEmpty() ? nullptr : ds.FindField(QStringLiteral("UserImage"));
    const QByteArray bytes = f ? f->Value().toByteArray() : QByteArray();
    Image1->setPixmap(QPixmap());
    Image1->setText(QStringLiteral("商品图形"));
    if (!bytes.isEmpty()) {
        QImage img;
        // Bytes beginning with 0xFF are tried as JPEG first. If that fails, or for any other
        // start, Qt detects the format from the content.
        if (img.loadFromData(bytes, bytes.startsWith('\xFF') ? "JPEG" : nullptr) || img.loadFromData(bytes))
            Image1->setPixmap(QPixmap::fromImage(img).scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    // A copy takes the template's picture with it.
    Picture = Mode == QLatin1Char('A') ? bytes : QByteArray();
    return true;
}

// Uses the page's own enabled flag as the mark of a first visit. isEnabledTo ignores whether the
// dialog around it is enabled. Later visits return at once, so the stock query is not repeated
// each time the page comes up; a null page, as for index -1, is ignored too.
void TfrmBasicInfoWare::AllTabSheetShow(QWidget* Sheet)
{
    if (!Sheet || Sheet->isEnabledTo(pgcWareInfo))
        return;
    Sheet->setEnabled(true);
    if (Sheet == TabSheetStock)
        fillStockFigures();
    else if (Sheet == TabSheetCombo && !ComboGrid->ReadOnly())
        ComboGrid->SetEditorMode(true);
}

void TfrmBasicInfoWare::fillStockFigures()
{
    if (ID.isEmpty() || Mode == QLatin1Char('F'))
        return;
    if (!openRows(QueryDataSet, disp::OpenWareStockSummary, GetOperatorID(), GetCompanyID(), ID) || QueryDataSet->IsEmpty())
        return;
    auto v = [this](const char* n) { return StrToFloatDef0(FieldText(QueryDataSet, QString::fromLatin1(n))); };
    // All figures come from three quantities. With 10 in stock, 15 ordered by customers and 2 on
    // the way in, 15 are needed, -5 can still be sold, the dynamic stock is -3 and 3 are missing.
    // The shortage is cut at 0 when there is enough.
    const double stock = v("StockQuantity"), sale = v("OrderSaleQuantity"), buy = v("OrderBuyQuantity");
    EditStockQty->setText(RoundToKindStr(1, stock));
    EditCanSaleQty->setText(RoundToKindStr(1, stock - sale));
    EditInWayQty->setText(RoundToKindStr(1, buy));
    EditDynamic->setText(RoundToKindStr(1, stock + buy - sale));
    EditNeed->setText(RoundToKindStr(1, sale));
    EditBorrow->setText(RoundToKindStr(1, v("BorrowQuantity")));
    EditLend->setText(RoundToKindStr(1, v("LendQuantity")));
    EditWanting->setText(RoundToKindStr(1, std::max(0.0, sale - stock - buy)));
    // The per-store figures, by the stock queries' service (installed with them).
    if ((Mode == QLatin1Char('M') || Mode == QLatin1Char('R')) && FillWareStockDistributionGridProc)
        FillWareStockDistributionGridProc(ID, LongNameEdit->text(), IsBeforeOpening() ? QStringLiteral("I") : QString(), ParentID,
                                          StockGrid, GetCompanyID());
}

void TfrmBasicInfoWare::cbxInputQtyModeChange()
{
    // The box's own state: its page may not have been shown yet.
    if (cbxInputQtyMode->testAttribute(Qt::WA_ForceDisabled))
        return;
    Color_Edit->setEnabled(true);
    Size_Edit->setEnabled(true);
    const TCostumeRule rule = CostumeRule(cbxInputQtyMode->currentIndex());
    // A dimension that is not managed is pinned to group "00001" and its edit is locked, so the
    // record still carries a valid-looking id. Both edits were opened just before, which releases
    // a lock left by the previous choice.
    const QString general = QStringLiteral("00001");
    QString name;
    if (rule.FixSize) {
        SizeGroupID = general;
        GetLongName(QStringLiteral("AAAAAEB"), general, name);
        Size_Edit->setText(name);
        Size_Edit->setEnabled(false);
    }
    if (rule.FixColor) {
        ColorGroupID = general;
        // Emptied first, so that if the look-up finds nothing the colour field does not show the
        // size group's name from above.
        name.clear();
        GetLongName(QStringLiteral("AAAAACB"), general, name);
        Color_Edit->setText(name);
        Color_Edit->setEnabled(false);
    }
}

// Locks the controls one by one instead of the pages. A child disabled directly stays disabled
// when its page is enabled on the first visit, and read-only edits and grids can still be scrolled
// and copied from.
void TfrmBasicInfoWare::SetReadOnly()
{
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->setReadOnly(true);
    for (QPlainTextEdit* e : findChildren<QPlainTextEdit*>())
        e->setReadOnly(true);
    for (TStringExGrid* g : findChildren<TStringExGrid*>())
        g->SetReadOnly(true);
    for (QComboBox* b : findChildren<QComboBox*>())
        b->setEnabled(false);
    for (QCheckBox* b : findChildren<QCheckBox*>())
        b->setEnabled(false);
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b != Cancel_Button)
            b->setEnabled(false);
    Ok_Button->setEnabled(false);
}

// The first right decides whether prices are seen, the second whether they can be changed and the
// third whether costs are seen. saveAll asks the first two again and leaves out its price and unit
// calls without them, so what is masked here is not written back.
void TfrmBasicInfoWare::ApplyPriceRights()
{
    if (!CheckRight(521, 1, false)) {
        WarePriceGrid->setEnabled(false);
        for (int c = cPrep1; c < cColCount; ++c)
            MaskGridColumn(*WarePriceGrid, c, 1);
        gbPriceManager->setEnabled(false);
    }
    if (!CheckRight(521, 3, false)) {
        WarePriceGrid->SetReadOnly(true);
        gbPriceManager->setEnabled(false);
    }
    if (!CheckRight(529, 1, false)) {
        // Beyond masking the two cost columns, this flag keeps LeaveRateCell from rewriting them
        // and makes the save send the loaded costs in their place.
        m_hideCosts = true;
        for (int c : {int(cInto), int(cStandard)}) {
            WarePriceGrid->GridCols()->Items(WarePriceGrid->IndexOfColID(c))->SetReadOnly(true);
            MaskGridColumn(*WarePriceGrid, c, 1);
        }
    }
}

// Opens the operator and the value of formula row N when a base price is chosen. Choosing "no
// formula" also resets them to plus 0, so no leftover value is saved. isEnabledTo asks up to the
// group box only, so a page not yet shown does not count as closed.
void TfrmBasicInfoWare::setPriceRowEnabled(int N)
{
    const bool formula = cbBase[N]->isEnabledTo(gbPriceManager) && cbBase[N]->currentIndex() > 0;
    if (!formula && cbBase[N]->currentIndex() == 0) {
        cbOperator[N]->setCurrentIndex(0);
        edtValue[N]->setText(QStringLiteral("0"));
    }
    cbOperator[N]->setEnabled(formula);
    edtValue[N]->setReadOnly(!formula);
}

// One edit serves two meanings: a fixed amount for type 1 and a rate for type 2, told apart by the
// caption. Type 0 pays no commission and hides both, but the text in the edit is kept and still
// saved.
void TfrmBasicInfoWare::refreshBountyCaption()
{
    const int t = cbPercentAgeType->currentIndex();
    lblSaleBounty->setVisible(t == 1 || t == 2);
    edtSaleBounty->setVisible(t == 1 || t == 2);
    lblSaleBounty->setText(t == 1 ? QStringLiteral("提成金额") : QStringLiteral("提成比率"));
}

// Runs the picker and stores the first picked record: the name in the edit and the id in the
// member that belongs to it. A cancelled or empty pick changes nothing. For a supplier the code is
// kept as well, because the list row shows it after the save.
void TfrmBasicInfoWare::pick(QLineEdit* Edit, QChar Kind, QChar PickMode)
{
    if (Mode == QLatin1Char('R'))
        return;
    TBaseArray picked;
    const quint16 options = Kind == QLatin1Char('O') ? 0x110 : 1;
    if (!SelectBasic(Kind, PickMode, Edit->text(), QStringLiteral("00000"), QString(), 0, options, picked, Kind == QLatin1Char('B') ? 2 : 0,
                     {}, {}, {}, GetCompanyID())
        || picked.empty())
        return;
    Edit->setText(picked.front().LongName);
    if (Edit == ClientExEdit) {
        ClientID = picked.front().SelfID;
        ClientCode = picked.front().CodeName;
    } else if (Edit == PositionExEdit) {
        PositionID = picked.front().SelfID;
    } else if (Edit == Color_Edit) {
        ColorGroupID = picked.front().SelfID;
    } else if (Edit == Size_Edit) {
        SizeGroupID = picked.front().SelfID;
    }
}

// Opens the ware picker from the code or the name column; other columns do nothing. A pick by
// button starts without a search text, while the other modes search for what stands in the cell.
void TfrmBasicInfoWare::pickComboWares(QChar PickMode)
{
    const int col = ComboGrid->Col();
    if (ComboGrid->ReadOnly() || (col != 1 && col != 2))
        return;
    TBaseArray picked;
    if (!SelectBasic(QLatin1Char('P'), PickMode, PickMode == QLatin1Char('0') ? QString() : ComboGrid->Cells(col, ComboGrid->Row()), QString(),
                     QString(), 0, 0x1021, picked)
        || picked.empty())
        return;
    auto put = [&](int r, const TBaseRecord& w) { SetComboPart(r, w.CodeName, w.LongName, w.SelfID); };
    int r = ComboGrid->Row();
    // A single ware replaces the one in the current row. Several wares do not replace anything but
    // fill free rows from here on: with row 3 taken, 4 free and 5 taken, two picks land in 4 and
    // 6.
    if (picked.size() == 1) {
        put(r, picked.front());
        return;
    }
    for (const TBaseRecord& w : picked) {
        while (r < ComboGrid->RowCount() && !ComboPart(r).isEmpty())
            ++r;
        // When the free rows run out, the remaining picks are left out; this loop does not add
        // rows.
        if (r >= ComboGrid->RowCount())
            break;
        put(r, w);
    }
}

// Addresses a cell by the column's identity and not by its place, so reading and saving still work
// after the user has moved columns.
QString TfrmBasicInfoWare::PriceCell(int ColID, int Row) const
{
    return WarePriceGrid->GetCellByColID(ColID, Row);
}

void TfrmBasicInfoWare::SetPriceCell(int ColID, int Row, const QString& Text)
{
    WarePriceGrid->SetCellByColID(ColID, Row, Text);
}

// Fills a set-meal row together with its hidden part id, which is what the save goes by. A
// quantity already typed is kept, and an empty one becomes 1 so that the line does not count for
// nothing.
void TfrmBasicInfoWare::SetComboPart(int Row, const QString& Code, const QString& Name, const QString& WareID)
{
    ComboGrid->SetCells(1, Row, Code);
    ComboGrid->SetCells(2, Row, Name);
    ComboGrid->LinkGrid()->SetCells(2, Row, WareID);
    if (ComboGrid->Cells(3, Row).trimmed().isEmpty())
        ComboGrid->SetCells(3, Row, QStringLiteral("1"));
}

QString TfrmBasicInfoWare::ComboPart(int Row) const
{
    return ComboGrid->LinkGrid()->Cells(2, Row);
}

// Reads the file and decodes it first; if that fails, the present picture stays untouched. The
// preview is drawn from the original image, while the bytes kept for the save are the reduced
// JPEG, limited by the server's settings or else 600 by 400 at quality 100.
bool TfrmBasicInfoWare::LoadPictureFile(const QString& FileName)
{
    QFile file(FileName);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    QImage img;
    if (bytes.isEmpty() || !img.loadFromData(bytes)) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("不支持这种格式的图片！"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return false;
    }
    ShrinkPictureToJpeg(bytes, serverInt("PictureWidth", 600), serverInt("PictureHeight", 400), serverInt("PictureQuality", 100));
    Picture = bytes;
    Image1->setPixmap(QPixmap::fromImage(img).scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return true;
}

void TfrmBasicInfoWare::showPicture()
{
    QByteArray shown = Picture;
    if (shown.isEmpty() && Image1->pixmap().isNull())
        return;
    if (shown.isEmpty()) {
        // A loaded picture that was not replaced exists only as the preview, since Picture is
        // empty then. The preview is encoded to JPEG to be passed on, so it has the small size of
        // the label and not the original one.
        QBuffer buf(&shown);
        buf.open(QIODevice::WriteOnly);
        Image1->pixmap().save(&buf, "JPEG");
    }
    if (BillFormServices.ShowPicture)
        BillFormServices.ShowPicture(shown, Mode == QLatin1Char('R'));
}

// ---------------------------------------------------------------- grid keys

void TfrmBasicInfoWare::watchGridKeys(TStringExGrid* Grid)
{
    Grid->installEventFilter(this);
    Grid->viewport()->installEventFilter(this);
}

// Enter in the unit grid. In an editable unit cell the name is settled first and the cursor moves
// on only if that works; in the other cells it simply goes to the next one.
void TfrmBasicInfoWare::unitGridEnter()
{
    TStringExGrid* g = WarePriceGrid;
    const int r = g->Row();
    if (g->GetCurColID() == cUnit && !g->ReadOnly() && !g->GridCols()->Items(g->Col())->ReadOnly()) {
        switch (FindOrAddUnit(PriceCell(cUnit, r))) {
        case 0: return;                              // not taken: the cell stays
        case 2: pickUnit(QLatin1Char('2')); return;  // a known unit: the picker confirms it
        default:
            // Checked before the id is stored, so a unit that another row already has never gets
            // into this row. The message comes from the check itself.
            if (IsUnitRepeated(r, LastUnitID))
                return;
            g->LinkGrid()->SetCells(1, r, LastUnitID);
            // No id after a return of 1 means the name was blank; the cell is emptied so that no
            // stray spaces remain.
            if (LastUnitID.isEmpty())
                SetPriceCell(cUnit, r, QString());
        }
    }
    MoveToNextPriceCell();
}

void TfrmBasicInfoWare::pickUnit(QChar PickMode)
{
    TStringExGrid* g = WarePriceGrid;
    const int r = g->Row();
    // A row that has no unit yet can be filled even though the unit column is flagged read-only,
    // because that flag protects units already used in bills and there is none here.
    const bool rowWithoutUnit = g->LinkGrid()->Cells(1, r).isEmpty();
    if (g->GetCurColID() != cUnit || g->ReadOnly() || (g->GridCols()->Items(g->Col())->ReadOnly() && !rowWithoutUnit))
        return;
    TBaseArray picked;
    if (!SelectBasic(QLatin1Char('3'), PickMode, PriceCell(cUnit, r), QStringLiteral("00000"), QString(), 0, 1, picked, 2, {}, {}, {},
                     GetCompanyID())
        || picked.empty())
        return;
    // Tested before either the id or the name is written, so a refused pick leaves the row as it
    // was.
    if (IsUnitRepeated(r, picked.front().SelfID))
        return;
    g->LinkGrid()->SetCells(1, r, picked.front().SelfID);
    SetPriceCell(cUnit, r, picked.front().LongName);
    MoveToNextPriceCell();
}

// Hidden columns have width 0 and are skipped. After the last visible column the cursor goes to
// the unit cell of the next row; at the end of the last row it stays where it is.
void TfrmBasicInfoWare::MoveToNextPriceCell()
{
    TStringExGrid* g = WarePriceGrid;
    TGridCols* cols = g->GridCols();
    for (int c = g->Col() + 1; c < g->ColCount() && c < cols->Count(); ++c)
        if (g->ColWidths(c) > 0) {
            g->FocusCell(c, g->Row(), true);
            return;
        }
    if (g->Row() < g->RowCount() - 1)
        g->FocusCell(g->IndexOfColID(cUnit), g->Row() + 1, true);
}

bool TfrmBasicInfoWare::comboCellEditable() const
{
    const int c = ComboGrid->Col();
    return !ComboGrid->ReadOnly() && c >= 0 && c < ComboGrid->GridCols()->Count() && !ComboGrid->GridCols()->Items(c)->ReadOnly();
}

void TfrmBasicInfoWare::appendComboRow()
{
    ComboGrid->SetRowCount(ComboGrid->RowCount() + 1);
    // The last row's index is also its number, since row 0 is the header.
    ComboGrid->SetCells(0, ComboGrid->RowCount() - 1, QString::number(ComboGrid->RowCount() - 1));
}

void TfrmBasicInfoWare::comboGridEnter()
{
    TStringExGrid* g = ComboGrid;
    const int col = g->Col(), row = g->Row();
    // Done before the pick, so that after the last row there is one to move on to and a choice of
    // several wares has a free row more.
    if (row == g->RowCount() - 1)
        appendComboRow();
    if (col == 1 || col == 2) {
        const QString text = g->Cells(col, row).trimmed();
        // The pick mode tells the picker what to search by: '1' for a code, '2' for a name, '0'
        // for an empty cell, where the full list opens.
        pickComboWares(text.isEmpty() ? QLatin1Char('0') : col == 1 ? QLatin1Char('1') : QLatin1Char('2'));
    }
    TGridCols* cols = g->GridCols();
    // Skips hidden and read-only columns, so Enter in the price column 4 goes past the computed
    // amount in 5 to the notes in 6. After the last column it continues with the code in the next
    // row.
    for (int c = col + 1; c < g->ColCount() && c < cols->Count(); ++c)
        if (g->ColWidths(c) > 0 && !cols->Items(c)->ReadOnly()) {
            g->FocusCell(c, row, true);
            return;
        }
    if (row < g->RowCount() - 1)
        g->FocusCell(1, row + 1, true);
    else
        focusNextChild();
}

// ---------------------------------------------------------------- unit grid

int TfrmBasicInfoWare::FindOrAddUnit(const QString& Name)
{
    LastUnitID.clear();
    loadUnitList();
    const int at = UnitNames.indexOf(Name.trimmed());
    if (at >= 0) {
        LastUnitID = UnitIDs.at(at);
        return 2;
    }
    if (Name.trimmed().isEmpty())
        return 1;
    if (!AskYes(QStringLiteral("提示信息"), QStringLiteral("没有找到相应的单位，是否录入？"),
                QStringLiteral("是：保存此单位，继续录入。\r\n否：不保存此单位重新输入"), QStringLiteral("question")))
        return 0;
    int result = -1;
    QString newId;
    if (!DataModule1 || !DataModule1->TryCall(disp::AddUnitName, GetOperatorID(), GetCompanyID(), 0, QStringLiteral("00000"), Name.trimmed(),
                                              QString(), QString(), QString(), 1, Var(newId), Var(result))
        || result < 0) {
        ShowMsg(kInfo, QStringLiteral("单位保存失败！"), QStringLiteral("myok"));
        return 0;
    }
    LastUnitID = newId;
    // Read again so the new unit is in the lists; the next comparison of names and ids would
    // otherwise not find it.
    loadUnitList();
    return 1;
}

// The two lists run in parallel: the id at a position belongs to the name at the same position.
// They are emptied only after the query succeeded, so a failed read leaves the earlier lists in
// use. Classes, deleted units and the root are left out.
bool TfrmBasicInfoWare::loadUnitList()
{
    if (!openRows(SQLDataSet, disp::ExecSQL,
                  QStringLiteral("SELECT LongName, SelfID FROM AAAAAFN WHERE NodeSum = 0 AND Deleted = 0 AND SelfID <> '00000'")))
        return false;
    UnitNames.clear();
    UnitIDs.clear();
    for (SQLDataSet->First(); !SQLDataSet->Eof(); SQLDataSet->Next()) {
        UnitNames << FieldText(SQLDataSet, QStringLiteral("LongName"));
        UnitIDs << FieldText(SQLDataSet, QStringLiteral("SelfID"));
    }
    return true;
}

// True when another row already holds this unit, after telling the user so. Row itself is skipped,
// which allows confirming the unit a row already has, and an empty id never counts as repeated.
bool TfrmBasicInfoWare::IsUnitRepeated(int Row, const QString& UnitID)
{
    if (UnitID.isEmpty())
        return false;
    for (int r = 1; r <= 4 && r < WarePriceGrid->RowCount(); ++r)
        if (r != Row && WarePriceGrid->LinkGrid()->Cells(1, r) == UnitID) {
            ShowMsg(kWarn, QStringLiteral("同一商品不能选择相同的单位!"), QStringLiteral("myok"));
            return true;
        }
    return false;
}

// True when the cursor may leave the unit cell. It compares the typed name with the name of the
// stored id; if they differ, the name is looked up or created and the row gets the new id. A blank
// name stores an empty id, which detaches the old unit from the row.
bool TfrmBasicInfoWare::LeaveUnitCell(int Row)
{
    const QString name = PriceCell(cUnit, Row).trimmed();
    // A unit already placed in the row and unchanged needs no look-up.
    if (!name.isEmpty() && !WarePriceGrid->LinkGrid()->Cells(1, Row).isEmpty()) {
        loadUnitList();
        const int at = UnitIDs.indexOf(WarePriceGrid->LinkGrid()->Cells(1, Row));
        if (at >= 0 && UnitNames.at(at) == name)
            return true;
    }
    if (FindOrAddUnit(name) == 0)
        return false;
    if (IsUnitRepeated(Row, LastUnitID))
        return false;
    WarePriceGrid->LinkGrid()->SetCells(1, Row, LastUnitID);
    return true;
}

// Fills a unit's prices from the basic unit when its rate is left: rate 12 with a basic retail
// price of 2.5 gives 30. This replaces prices typed in the row before. Costs the user may not see
// are left out, so they stay as loaded.
void TfrmBasicInfoWare::LeaveRateCell(int Row)
{
    if (Row == 1) {
        // Whatever was typed as the basic unit's rate is set back to 1, because all the other
        // rates are multiples of this unit.
        SetPriceCell(cRate, 1, QStringLiteral("1"));
        return;
    }
    const QString rate = PriceCell(cRate, Row);
    for (int c = cRetail; c < cColCount; ++c)
        if (IsScaledPriceColumn(c) && !(m_hideCosts && (c == cInto || c == cStandard)))
            SetPriceCell(c, Row, ScaledPrice(rate, PriceCell(c, 1)));
}

// Adds no row to the grid but moves to the first of rows 2 to 4 without a unit name. False, with a
// warning, when all three are taken.
bool TfrmBasicInfoWare::AddUnitRow()
{
    for (int r = 2; r <= 4; ++r)
        if (PriceCell(cUnit, r).trimmed().isEmpty()) {
            WarePriceGrid->SetRow(r);
            return true;
        }
    ShowMsg(kWarn, QStringLiteral("一个商品辅助单位不能超过3个!"), QStringLiteral("myok"));
    return false;
}

bool TfrmBasicInfoWare::DeleteUnitRow(int Row)
{
    if (Row < 2 || Row > 4 || WarePriceGrid->ReadOnly())
        return false;
    TStringExGridCore* link = WarePriceGrid->LinkGrid();
    // Only a ware being changed can have bills behind it, so the server is asked in that mode
    // alone. Removing a used unit would leave those bills pointing at a unit the ware no longer
    // has.
    if (Mode == QLatin1Char('M') && !link->Cells(1, Row).isEmpty() && IsWareUnitUsed(ID, link->Cells(1, Row))) {
        ShowMsg(kWarn, QStringLiteral("该商品的此辅助单位已在单据中使用，不能删除!"), QStringLiteral("myok"));
        return false;
    }
    // Closes the gap by moving the rows below up, visible and hidden columns together: deleting
    // row 2 moves 3 to 2 and 4 to 3, and row 4 is emptied after the loop. Moving only the cells
    // would attach the ids to the wrong units.
    for (int r = Row; r < 4; ++r) {
        for (int c = 1; c < cColCount; ++c)
            SetPriceCell(c, r, PriceCell(c, r + 1));
        for (int c = 1; c < 5; ++c)
            link->SetCells(c, r, link->Cells(c, r + 1));
        // A moved unit that had a row number gets the one of its new place, so row 2 becomes unit
        // 1. Rows without a number stay without.
        if (!link->Cells(2, r).isEmpty())
            link->SetCells(2, r, QString::number(r - 1));
    }
    for (int c = 1; c < cColCount; ++c)
        SetPriceCell(c, 4, QString());
    for (int c = 1; c < 5; ++c)
        link->SetCells(c, 4, QString());
    const QStringList rows{QStringLiteral("基本单位"), QStringLiteral("辅助单位一"), QStringLiteral("辅助单位二"), QStringLiteral("辅助单位三")};
    for (int r = 1; r <= 4; ++r)
        SetPriceCell(0, r, rows.at(r - 1));
    return true;
}

// ---------------------------------------------------------------- saving

bool TfrmBasicInfoWare::ValidateRecord()
{
    auto fail = [this](const QString& Text, QWidget* Focus) {
        ShowMsg(kWarn, Text, QStringLiteral("myok"));
        pgcWareInfo->setCurrentWidget(TabSheetBasic);
        if (Focus)
            Focus->setFocus();
        return false;
    };
    if (RemoveSpaces(NameEdit->text()).isEmpty())
        NameEdit->setText(LongNameEdit->text().left(4));
    if (LongNameEdit->text().trimmed() == QStringLiteral("库存商品"))
        return fail(QStringLiteral("全名不能为库存商品!"), LongNameEdit);
    if (LongNameEdit->text().trimmed().isEmpty())
        return fail(QStringLiteral("全名不能为空!"), LongNameEdit);
    // A unit typed and left without Enter (Tab, a click elsewhere) was never looked up: it is
    // now, so a typed unit is saved as the unit it names, or the save stops at its cell.
    if (WarePriceGrid->EditorMode())
        WarePriceGrid->UpdateText();
    // Loaded once here for the comparison in all four rows; LeaveUnitCell refreshes the lists
    // itself when it has to look something up.
    loadUnitList();
    auto typedNotLookedUp = [this](int Row) {
        const QString name = PriceCell(cUnit, Row).trimmed(), id = WarePriceGrid->LinkGrid()->Cells(1, Row);
        if (name.isEmpty())
            return false;
        if (id.isEmpty())
            return true;
        // An id that is missing from the list, such as a unit deleted since, does not count as
        // retyped. The row then keeps its unit, and the save is not stopped by it.
        const int at = UnitIDs.indexOf(id);
        return at >= 0 && UnitNames.at(at) != name;   // another name typed over a unit
    };
    for (int r = 1; r <= 4; ++r)
        if (typedNotLookedUp(r) && !LeaveUnitCell(r)) {
            pgcWareInfo->setCurrentWidget(TabSheetBasic);
            WarePriceGrid->FocusCell(WarePriceGrid->IndexOfColID(cUnit), r, true);
            WarePriceGrid->setFocus();
            return false;
        }
    for (int r = 1; r <= 4; ++r)
        if (!PriceCell(cUnit, r).trimmed().isEmpty() && !(StrToFloatDef0(PriceCell(cRate, r)) > 0)) {
            WarePriceGrid->FocusCell(WarePriceGrid->IndexOfColID(cRate), r, true);
            return fail(QStringLiteral("单位换算率不能为空或小于等于零！"), WarePriceGrid);
        }
    // Whole days only: a decimal text would be stored as 0.
    int days = 0;
    for (QLineEdit* e : {DayEdit, edtNearUsefulLifee, edtBeforeDate})
        if (!WholeDays(e->text(), days))
            return fail(QStringLiteral("天数必须是不小于0的整数！"), e);
    return true;
}

// Makes one call of the save group and says whether it worked. The server's result stands at
// ResultPos of the returned list; a missing entry counts as -1, and an exception is a failure as
// well. Out, when given, receives the whole answer.
bool TfrmBasicInfoWare::SaveCall(int Disp, const QVariantList& Args, int ResultPos, const QString& What, QVariantList* Out)
{
    QVariantList out;
    bool ok = false;
    if (DataModule1 && DataModule1->ComConnect) {
        try {
            out = DataModule1->ComConnect->Call(Disp, QString(), Args);
            ok = out.value(ResultPos, -1).toInt() >= 0;
        } catch (const std::exception&) {
            ok = false;
        }
    }
    if (Out)
        *Out = out;
    // Keeps the first failure only. SaveRecord names this step to the user, and a later one would
    // hide the cause.
    if (!ok && m_failedStep.isEmpty())
        m_failedStep = What;
    return ok;
}

double TfrmBasicInfoWare::basicIntoPrice(int Col) const
{
    // Costs the user may not see (or configuration item 23) go back as loaded.
    if (m_hideCosts || GetSysConfig(23))
        return StrToFloatDef0(WarePriceGrid->LinkGrid()->Cells(Col == cInto ? 3 : 4, 1));
    return StrToFloatDef0(PriceCell(Col, 1));
}

// Validates, opens a save group on the server, runs all the calls and closes the group with their
// outcome. Returns true only if both the calls and the closing succeeded; in that case alone the
// list is told about the new data.
bool TfrmBasicInfoWare::SaveRecord()
{
    if (Mode == QLatin1Char('R'))
        return false;
    if (!ValidateRecord())
        return false;
    // A ware marked as a set meal needs at least one line. This is tested here, before the group
    // begins, so a refusal needs nothing undone on the server.
    if (cbxIsComboWare->isChecked()) {
        bool any = false;
        for (int r = 1; r < ComboGrid->RowCount() && !any; ++r)
            any = !ComboGrid->Cells(2, r).trimmed().isEmpty();
        if (!any) {
            ShowMsg(kInfo, QStringLiteral("设置为套餐商品必须录入套餐明细！"), QStringLiteral("myok"));
            return false;
        }
    }
    m_failedStep.clear();
    m_failedText.clear();
    int began = -1;
    if (!DataModule1 || !DataModule1->TryCall(disp::BeginSaveGroup, GetOperatorID(), GetCompanyID(), Var(began)) || began < 0) {
        ShowMsg(kInfo, QStringLiteral("保存失败：不能开始保存，商品资料没有改动！"), QStringLiteral("myok"));
        return false;
    }
    // saveAll changes NewID as soon as the first call has answered. If the group is dropped later,
    // that id belongs to no stored ware, so the old value is put back.
    const QString keptNewID = NewID;
    const bool ok = saveAll();
    int ended = -1;
    // Called whether the steps worked or not, since a group that was begun must be ended: 1 keeps
    // the changes and 0 drops them. A negative answer means they were not kept even if each step
    // had succeeded.
    DataModule1->TryCall(disp::EndSaveGroup, GetOperatorID(), GetCompanyID(), ok ? 1 : 0, Var(ended));
    if (!ok || ended < 0) {
        NewID = keptNewID;
        // The most specific text wins: first the one for the ware's own record, then the name of
        // the step that failed, and last the case where all steps went well but the group could
        // not be closed.
        if (!m_failedText.isEmpty())
            ShowMsg(kInfo, m_failedText, QStringLiteral("myok"));
        else if (!m_failedStep.isEmpty())
            ShowMsg(kInfo, QStringLiteral("保存失败（%1），商品资料没有任何改动！").arg(m_failedStep), QStringLiteral("myok"));
        else if (ok)
            ShowMsg(kInfo, QStringLiteral("保存失败，商品资料没有任何改动！"), QStringLiteral("myok"));
        return false;
    }
    // The list gets a function that reads single fields, so it can update its row without loading
    // the record again. The function refers to this dialog and must not be kept after the dialog
    // is gone.
    if (OnSaved)
        OnSaved(Mode, [this](int Part, int Col, QString& Text) { return GetSaveField(Part == 1, Col, Text); });
    return true;
}

// Sends the calls of the save in a fixed order. The ware's own record goes first, because for a
// new ware it yields the id the others need. Each failure returns at once, and SaveRecord then has
// the server drop what was already sent. The argument lists are positional, so an added value
// shifts the result's place.
bool TfrmBasicInfoWare::saveAll()
{
    const QString op = GetOperatorID(), company = GetCompanyID();
    // For 'A' the server is given the class that receives the ware. In the other modes it is ID
    // itself: the ware being changed for 'M', the receiving class for 'F' and 'S'.
    const QString place = Mode == QLatin1Char('A') ? ParentID : ID;
    // Without both price rights, or for a class, the price and unit calls below are left out
    // entirely and what is stored stays. Sending the masked or empty cells instead would overwrite
    // it.
    const bool mayPrices = CheckRight(521, 1, false) && CheckRight(521, 3, false) && !m_editsClass;
    int days = 0;
    WholeDays(DayEdit->text(), days);
    TStringExGridCore* link = WarePriceGrid->LinkGrid();
    auto cell = [this](int c, int r) { return StrToFloatDef0(PriceCell(c, r)); };

    // 1002: the ware's own record.
    QVariantList w{op, company, EditionCode, ModifyFlag, place, QStringLiteral("AAAAAFT"), LongNameEdit->text(), NameEdit->text(),
                   CodeNameEdit->text(), StandardEdit->text(), TypeEdit->text(), EnglishEdit->text(), TrueCodeEdit->text(),
                   CarTypeEdit->text(), AreaEdit->text(), link->Cells(1, 1), QStringLiteral("0"),
                   StrToFloatDef0(edtBuyDiscount->text()) / 100, StrToFloatDef0(edtSaleDiscount->text()) / 100, 0, days, 0,
                   CostModeBox->currentIndex(), CommenTExEdit->toPlainText(), EditBopomofo->text(), BarCodeEdit->text(),
                   checked(cbxStrictSerial), checked(cbxStrictReferQty), checked(cbxSpecialPrice),
                   StrToFloatDef0(edtReferQtyRate->text()), Picture.isEmpty() ? QVariant(QString()) : QVariant(Picture), IndexID,
                   checked(cbxCyWare), ColorGroupID, SizeGroupID, cbxInputQtyMode->currentIndex(), cbxBarCodeMode->currentIndex(),
                   ClientID, PositionID, StrToFloatDef0(DeductEdit->text()), edtManufacture->text(), QString(), -1};
    // The near-expiry days travel in place 22 too, so that the record's own call keeps them.
    w[21] = StrToIntDef0(edtNearUsefulLifee->text());
    QVariantList out;
    bool called = false;
    // Called directly and not through SaveCall, because the negative result itself is needed: it
    // selects the text the user gets, such as the one for a missing right.
    try {
        out = DataModule1->ComConnect->Call(disp::SaveWare, QString(), w);
        called = true;
    } catch (const std::exception&) {
        called = false;
    }
    const int result = called ? out.value(42, -1).toInt() : -1;
    if (result < 0) {
        // Told once the group is over: no dialog waits on the user while the group holds the set.
        m_failedText = SaveWareResultText(result);
        return false;
    }
    // For a new ware this is the first time its id is known. The calls below and SaveFurther of a
    // derived form all write under it.
    NewID = out.value(41).toString();
    const QString id = NewID;

    if (mayPrices) {
        QVariantList x{op, company, id, 0, cell(cRetail, 1)};
        for (int c = cPrep1; c < cPrep1 + 6; ++c)
            x << cell(c, 1);
        // Columns 11 to 13 are the three further purchase prices. The latest and the standard
        // price go through basicIntoPrice, which sends the loaded values when costs are hidden.
        x << cell(cInLimit, 1) << cell(cMin, 1) << cell(cShop, 1) << cell(cAllot, 1) << basicIntoPrice(cInto) << cell(11, 1) << cell(12, 1)
          << cell(13, 1) << basicIntoPrice(cStandard) << StrToFloatDef0(edtSaleBounty->text());
        for (int c = cMember1; c < cMember1 + 5; ++c)
            x << cell(c, 1);
        for (int n = 0; n < 12; ++n)
            x << cbBase[n]->currentIndex();
        for (int n = 0; n < 12; ++n)
            x << cbOperator[n]->currentIndex();
        for (int n = 0; n < 12; ++n)
            x << StrToFloatDef0(edtValue[n]->text());
        // An empty text and the result end the list, which puts the result in place 63.
        x << QString() << -1;
        if (!SaveCall(disp::SaveWareExtra, x, 63, QStringLiteral("商品价格")))
            return false;
    }

    QVariantList o{op, company, id, EditOCodeName->text(), EditBrandName->text(), EditLevels->text(), StrToFloatDef0(EditComeTaxRate->text()),
                   StrToFloatDef0(EditOutTaxRate->text()), CmbFareType->currentIndex(), CmbWareSource->currentText(),
                   checked(chbIsNoneSale), StrToFloatDef0(EditRepairDate->text())};
    for (int i = 0; i < 5; ++i)
        o << StrToFloatDef0(EditVipMemberDis[i]->text());
    o << checked(cbxIsWareIntegral) << StrToFloatDef0(edtWareIntegralValue->text()) << EditPriceGradeCode->text()
      << cbPercentAgeType->currentIndex() << StrToFloatDef0(EditMaxstockQty->text()) << StrToFloatDef0(EditMinstockQty->text())
      << StrToFloatDef0(EditStandStockQty->text()) << cbxProduceObject->currentIndex() << StrToIntDef0(edtBeforeDate->text())
      << StrToIntDef0(edtNearUsefulLifee->text()) << checked(cbxIsServiceWare) << checked(cbxIsComboWare) << DefaultStockID;
    for (int i = 0; i < 10; ++i)
        o << edtCustomField[i]->text();
    o << -1;
    if (!SaveCall(disp::SaveWareOptions, o, 40, QStringLiteral("商品选项")))
        return false;

    if (mayPrices) {
        // The units are replaced as a whole: this call removes the stored ones and the loop below
        // inserts those in the grid. It has the same 30 places as the insert; place 18 is the
        // barcode and so gets a text, and place 29 takes the result.
        QVariantList d{op, company, QStringLiteral("D"), id, QString()};
        while (d.size() < 30)
            d << 0;
        d[18] = QString();
        d[29] = -1;
        if (!SaveCall(disp::SaveWareUnit, d, 29, QStringLiteral("辅助单位")))
            return false;
        int unitNo = 0;
        for (int r = 2; r <= 4; ++r) {
            if (PriceCell(cUnit, r).trimmed().isEmpty())
                continue;
            // Units are numbered without gaps and not by grid row: with rows 2 and 4 filled they
            // become 1 and 2.
            ++unitNo;
            // Costs that are hidden, by right or by configuration item 23, are taken from the link
            // columns, the same rule basicIntoPrice applies to the basic unit.
            const bool hide = m_hideCosts || GetSysConfig(23);
            QVariantList u{op, company, QStringLiteral("I"), id, link->Cells(1, r), unitNo, cell(cRate, r), cell(cRetail, r)};
            for (int c = cPrep1; c < cPrep1 + 6; ++c)
                u << cell(c, r);
            u << (hide ? StrToFloatDef0(link->Cells(3, r)) : cell(cInto, r)) << cell(11, r) << cell(12, r) << cell(13, r)
              << PriceCell(cBarCode, r).trimmed() << cell(cInLimit, r) << cell(cMin, r)
              << (hide ? StrToFloatDef0(link->Cells(4, r)) : cell(cStandard, r));
            for (int c = cMember1; c < cMember1 + 5; ++c)
                u << cell(c, r);
            u << cell(cShop, r) << cell(cAllot, r) << -1;
            if (!SaveCall(disp::SaveWareUnit, u, 29, QStringLiteral("辅助单位%1").arg(unitNo)))
                return false;
        }
    }

    // Extra codes and levies: each table's rows replaced in one batch.
    QStringList codes{QStringLiteral("DELETE FROM AAAAAFV WHERE UnitID = '' AND MultiMode = 2 AND WareID = %1").arg(sqlText(id))};
    for (int r = 1; r < WareNumberGrid->RowCount(); ++r) {
        const QString code = WareNumberGrid->Cells(1, r).trimmed(), bar = WareNumberGrid->Cells(2, r).trimmed();
        // A row counts if it has a code or a barcode; rows with neither are dropped.
        if (!code.isEmpty() || !bar.isEmpty())
            codes << QStringLiteral("INSERT INTO AAAAAFV (MultiMode, WareID, UnitID, CodeName, BarCode) VALUES (2, %1, '', %2, %3)")
                         .arg(sqlText(id), sqlText(code), sqlText(bar));
    }
    QStringList levies{QStringLiteral("DELETE FROM AAAACDF WHERE WareID = %1").arg(sqlText(id))};
    for (int r = 1; r <= 4; ++r) {
        const QString name = LevyDeductGrid->Cells(1, r).trimmed();
        if (name.isEmpty())
            continue;
        levies << QStringLiteral("INSERT INTO AAAACDF (WareID, LevyIndex, LevyName, LevyMode, LevyRate, LevySumTo) VALUES (%1, %2, %3, %4, %5, %6)")
                      .arg(sqlText(id))
                      .arg(r)
                      .arg(sqlText(name))
                      .arg(LevyDeductGrid->Cells(2, r) == QStringLiteral("按固定金额") ? 1 : 0)
                      .arg(RoundToKindStr(5, StrToFloatDef0(LevyDeductGrid->Cells(3, r))), RoundToKindStr(3, StrToFloatDef0(LevyDeductGrid->Cells(4, r))));
    }
    // The statements of each table go as one text, with the delete at the front, so the old rows
    // disappear in the same call that writes the new ones. The list has two places, and the result
    // is in place 1.
    if (!SaveCall(disp::ExecSQL, {codes.join(QStringLiteral(";\n")), -1}, 1, QStringLiteral("商品编码"))
        || !SaveCall(disp::ExecSQL, {levies.join(QStringLiteral(";\n")), -1}, 1, QStringLiteral("商场抽成")))
        return false;

    // Set-meal lines: all of the 11 places in every call.
    if (!SaveCall(disp::SaveWareComboLine, {op, company, QStringLiteral("D"), id, QString(), 0, 0, 0, QString(), 0, -1}, 10,
                  QStringLiteral("组合套装")))
        return false;
    TStringExGridCore* combo = ComboGrid->LinkGrid();
    for (int r = 1; r < ComboGrid->RowCount(); ++r) {
        // The hidden id decides whether a line is saved. A row with text but no picked ware has no
        // id and is skipped. The grid row goes along as the line's number, which keeps the order
        // but may leave gaps.
        const QString part = combo->Cells(2, r);
        if (part.isEmpty())
            continue;
        if (!SaveCall(disp::SaveWareComboLine,
                      {op, company, QStringLiteral("I"), id, part, StrToFloatDef0(ComboGrid->Cells(3, r)), StrToFloatDef0(ComboGrid->Cells(4, r)),
                       StrToFloatDef0(ComboGrid->Cells(5, r)), ComboGrid->Cells(6, r), r, -1},
                      10, QStringLiteral("组合套装第%1行").arg(r)))
            return false;
    }
    // Last step and still inside the group: when a derived form's own call fails here, everything
    // sent above is dropped with it.
    return SaveFurther();
}

// Gives the list window the value of one of its columns after a save, read from the dialog's
// fields. False means the number is not known here, so the list can tell an unknown column from an
// empty value. Keys go by NewID and are therefore right only after the save.
bool TfrmBasicInfoWare::GetSaveField(bool IsKey, int FieldNo, QString& Value) const
{
    if (IsKey) {
        // A ware added under a class ('F', 'S') has that class as its parent.
        const QString parent = Mode == QLatin1Char('F') || Mode == QLatin1Char('S') ? ID : ParentID;
        return basicinfo::LinkRowValue(FieldNo, NewID, parent, Value);
    }
    auto g = [this](int c) { return PriceCell(c, 1); };
    const QString type = cbPercentAgeType->currentText();
    switch (FieldNo) {
    case 1: Value = CodeNameEdit->text(); return true;
    case 2: Value = LongNameEdit->text(); return true;
    case 3: Value.clear(); return true;
    case 4: Value = NameEdit->text(); return true;
    case 5: Value = EnglishEdit->text(); return true;
    case 6: Value = TrueCodeEdit->text(); return true;
    case 7: Value = BarCodeEdit->text(); return true;
    case 8: Value = StandardEdit->text(); return true;
    case 9: Value = TypeEdit->text(); return true;
    case 10: Value = EditBrandName->text(); return true;
    case 11: Value = AreaEdit->text(); return true;
    case 12: Value = PositionExEdit->text(); return true;
    case 13: Value = ClientCode; return true;
    case 14: Value = ClientExEdit->text(); return true;
    case 15: Value = g(cUnit); return true;
    case 16: Value = CostModeBox->currentText(); return true;
    case 17: Value = EditLevels->text(); return true;
    case 18: Value = DayEdit->text(); return true;
    case 19: Value = g(cRetail); return true;
    case 37: Value = type; return true;
    // The one commission edit feeds two list columns: 38 for a fixed amount and 39 for a rate. The
    // one that does not apply is returned empty so that the list clears an earlier value.
    case 38: Value = type == QStringLiteral("定额") ? edtSaleBounty->text() : QString(); return true;
    case 39: Value = type == QStringLiteral("定率") ? edtSaleBounty->text() : QString(); return true;
    case 40: Value = cbxIsWareIntegral->isChecked() ? QStringLiteral("是") : QStringLiteral("否"); return true;
    case 41: Value = edtWareIntegralValue->text(); return true;
    case 42: Value = edtManufacture->text(); return true;
    case 43: Value = CommenTExEdit->toPlainText(); return true;
    }
    if (FieldNo >= 20 && FieldNo <= 25) {
        // Consecutive field numbers map to consecutive columns, so 22 gives the third preset sale
        // price. The member prices and member discounts below are reached the same way.
        Value = g(cPrep1 + FieldNo - 20);
        return true;
    }
    if (FieldNo == 26) {
        Value = g(cInto);
        return true;
    }
    if (FieldNo >= 27 && FieldNo <= 31) {
        Value = g(cMember1 + FieldNo - 27);
        return true;
    }
    if (FieldNo >= 32 && FieldNo <= 36) {
        Value = EditVipMemberDis[FieldNo - 32]->text();
        return true;
    }
    return false;
}

// The picture: a click shows it, a right click (not when only shown) loads one from a file.
bool TfrmBasicInfoWare::eventFilter(QObject* Watched, QEvent* e)
{
    for (TStringExGrid* g : {WarePriceGrid, ComboGrid}) {
        // The picture label gets this filter before the grids are built, so events can arrive
        // while a grid does not exist yet.
        if (!g)
            continue;
        // The cell editor is made on first use: its keys are watched from then on.
        if (Watched == g->viewport() && e->type() == QEvent::ChildAdded) {
            if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child()))
                w->installEventFilter(this);
            continue;
        }
        // Accepts key presses from the grid itself or from a direct child of its viewport, which
        // is where the cell editor lives. Presses of other watched objects pass on to the checks
        // below.
        if (e->type() != QEvent::KeyPress || (Watched != g && Watched->parent() != g->viewport()))
            continue;
        const int key = static_cast<QKeyEvent*>(e)->key();
        // In the set-meal grid a read-only cell keeps the default handling of these keys. The unit
        // grid is not excluded, because unitGridEnter tests the cell itself and also has to move
        // on from read-only ones.
        if ((key != Qt::Key_Escape && key != Qt::Key_Return && key != Qt::Key_Enter) || (g == ComboGrid && !comboCellEditable()))
            continue;
        if (g->EditorMode())
            g->UpdateText();   // what was typed counts
        if (key == Qt::Key_Escape)
            reject();          // the dialog's question; a save it could not make keeps the dialog and the grid
        else if (g == WarePriceGrid)
            unitGridEnter();
        else
            comboGridEnter();
        // The press ends here; passed on, Enter would also reach the grid or the dialog and move a
        // second time.
        return true;
    }
    if (Watched == Image1 && e->type() == QEvent::MouseButtonPress) {
        const auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::RightButton && Mode != QLatin1Char('R')) {
            seam::ModalRequest req;
            req.kind = QStringLiteral("OpenFile");
            req.title = QStringLiteral("商品图形");
            const QString file = seam::askModal(req, [this] {
                                     return QVariant(QFileDialog::getOpenFileName(this, QStringLiteral("商品图形"), QString(),
                                                                                  QStringLiteral("All Image File (*.bmp *.jpg *.jpeg)")));
                                 }).toString();
            // An empty name means that the file dialog was cancelled, and the present picture
            // stays.
            if (!file.isEmpty())
                LoadPictureFile(file);
        } else if (m->button() == Qt::LeftButton) {
            showPicture();
        }
        return true;
    }
    return TfrmBaseEditForm::eventFilter(Watched, e);
}

// Finds a control by its object name, which is why the build methods name each one they expect to
// be asked for. Null when there is no such name.
QWidget* TfrmBasicInfoWare::EditField(const QString& Name) const
{
    return findChild<QWidget*>(Name);
}

void TfrmBasicInfoWare::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F2: pgcWareInfo->setCurrentWidget(TabSheetBasic); return;
    case Qt::Key_F3: pgcWareInfo->setCurrentWidget(TabSheetPrice); return;
    case Qt::Key_F4: pgcWareInfo->setCurrentWidget(TabSheetStock); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves on to the next field like Tab, except where the control needs the key
        // itself: a grid moves between cells, the notes take a new line and a button is pressed.
        if (!qobject_cast<TStringExGrid*>(focusWidget()) && !qobject_cast<QPlainTextEdit*>(focusWidget()) && !qobject_cast<QPushButton*>(focusWidget())) {
            focusNextChild();
            return;
        }
        break;
    default: break;
    }
    TfrmBaseEditForm::keyPressEvent(e);
}

// Escape: a shown ware closes; an edited one asks whether to save first.
void TfrmBasicInfoWare::reject()
{
    if (Mode == QLatin1Char('R') || Saved) {
        TfrmBaseEditForm::reject();
        return;
    }
    // sender() is the Cancel button only while its click signal is being handled. Cancel therefore
    // closes without a question, whereas Escape goes on to the one below.
    if (sender() == Cancel_Button) {
        TfrmBaseEditForm::reject();
        return;
    }
    if (AskYes(kInfo, QStringLiteral("是否保存才编辑的基本信息？"), QString(), QStringLiteral("question"))) {
        // If the save fails, the dialog stays open with the entries, because this branch returns
        // without closing.
        if (SaveRecord()) {
            Saved = true;
            accept();
        }
        return;
    }
    TfrmBaseEditForm::reject();
}

// ---------------------------------------------------------------- auto parts

TfrmBasicInfoWare_RZ::TfrmBasicInfoWare_RZ(QWidget* Parent) : TfrmBasicInfoWare(Parent)
{
    setObjectName(QStringLiteral("frmBasicInfoWare_RZ"));
    setWindowTitle(QStringLiteral("基本信息--汽修汽配商品资料"));
    cbxStrictReferQty->hide();
    auto* car = new QGroupBox(QStringLiteral("汽配信息"), TabSheetBasic);
    car->setObjectName(QStringLiteral("gbCarInfo"));
    auto* g = new QGridLayout(car);
    // Two-column drop-down grids over the repair look-ups, loaded when they drop down; the
    // shown text is the name, a picked row's value the code.
    auto lookupBox = [this, car](const char* Name, const QString& Lookup, const QString& TextCol, const QString& ValueCol) {
        auto* b = new TExComboBox(car);
        b->setObjectName(QString::fromLatin1(Name));
        b->setMinimumWidth(150);
        b->SetExStyle(ecsGrid);
        b->SetColCount(2);
        b->SetColText(TextCol);
        b->SetColValue(ValueCol);
        b->SetDropWidth(300);
        b->SetDropHeight(173);
        b->SetCreateLinkGrid(true);
        b->Button()->SetGlyphMode(bmDOWN);
        b->Button()->SetVisible(true);
        b->OnBeforLoadData = [this, b, Lookup, TextCol](QObject*) { loadLookup(b, Lookup, TextCol); };
        return b;
    };
    cbFactoryName = lookupBox("cbFactoryName", QStringLiteral("FactoryInfo"), QStringLiteral("厂牌"), QStringLiteral("生产厂名"));
    cbCarTypeName = lookupBox("cbCarTypeName", QStringLiteral("CarTypeInfo"), QStringLiteral("车型名称"), QStringLiteral("车型代码"));
    cbCurrencyCarType = lookupBox("cbCurrencyCarType", QStringLiteral("CarTypeInfo"), QStringLiteral("车型名称"), QStringLiteral("车型代码"));
    cbPartTypeID = new QComboBox(car);
    cbPartTypeID->setObjectName(QStringLiteral("cbPartTypeID"));
    cbPartTypeID->addItems({QString(), QStringLiteral("主厂"), QStringLiteral("副厂"), QStringLiteral("配套"), QStringLiteral("旧车拆装件")});
    cbRepairTypeID = new QComboBox(car);
    cbRepairTypeID->setObjectName(QStringLiteral("cbRepairTypeID"));
    cbRepairTypeID->addItems({QString(), QStringLiteral("主料"), QStringLiteral("辅料")});
    cbPartTypeID->setMinimumWidth(150);
    cbRepairTypeID->setMinimumWidth(150);
    EditCurrencyCode = newEdit(car, "EditCurrencyCode", 20);
    const std::pair<QString, QWidget*> items[] = {{QStringLiteral("商品厂牌"), cbFactoryName}, {QStringLiteral("适用车型"), cbCarTypeName},
                                                  {QStringLiteral("配件属性"), cbPartTypeID},  {QStringLiteral("维修属性"), cbRepairTypeID},
                                                  {QStringLiteral("通用件号"), EditCurrencyCode}, {QStringLiteral("通用车型"), cbCurrencyCarType}};
    int i = 0;
    for (const auto& [label, w] : items) {
        g->addWidget(new QLabel(label, car), i / 3, (i % 3) * 2);
        g->addWidget(w, i / 3, (i % 3) * 2 + 1);
        ++i;
    }
    // Index 1 puts the group between the field grid and the line with flags and picture. The cast
    // relies on buildBasicPage having given the page a QVBoxLayout, so both must change together.
    static_cast<QVBoxLayout*>(TabSheetBasic->layout())->insertWidget(1, car);
    // Keeps the name together with its code. SaveFurther compares the text with this name to find
    // out whether the code still fits.
    cbFactoryName->OnSelectedData = [this](QObject*) {
        FactoryCode = cbFactoryName->Value();
        m_pickedFactoryName = cbFactoryName->text();
    };
    cbCarTypeName->OnSelectedData = [this](QObject*) { CarTypeCode = cbCarTypeName->Value(); };
    EditOCodeName->show();
    // The base's creation laid the grid out with its own step; the auto-parts columns follow.
    showPartsColumns();
    resize(900, 800);
}

void TfrmBasicInfoWare_RZ::loadLookup(TExComboBox* Box, const QString& Lookup, const QString& TextCol)
{
    TClientDataSet* ds = OpenRepairLookup ? OpenRepairLookup(Lookup, QLatin1Char('C')) : nullptr;
    if (!ds)
        return;   // no rows; a typed text is still stored as the name
    // A list that names its columns otherwise shows its first column.
    Box->SetColText(ds->FindField(TextCol) || ds->FieldCount() == 0 ? TextCol : ds->Fields(0)->FieldName());
    Box->SetDataSet(ds);
}

// Serves calls made once the form exists. The one in the base constructor does not get here, so
// this form's constructor runs the column step itself.
void TfrmBasicInfoWare_RZ::BuildUnitPriceGrid()
{
    TfrmBasicInfoWare::BuildUnitPriceGrid();
    showPartsColumns();
}

void TfrmBasicInfoWare_RZ::showPartsColumns()
{
    // The barcode and purchase-limit columns stay shown whatever an earlier layout hid.
    for (int c : {int(cBarCode), int(cInLimit)}) {
        const int at = WarePriceGrid->IndexOfColID(c);
        WarePriceGrid->GridCols()->Items(at)->IsSystemID = false;
        WarePriceGrid->ShowColumn(at);
    }
}

// Adds the auto-parts fields after the base has loaded the record, reading the same open data set
// instead of asking the server again. Without a usable row there is nothing to add, and the base's
// success stands.
bool TfrmBasicInfoWare_RZ::LoadRecord(bool FromServer)
{
    if (!TfrmBasicInfoWare::LoadRecord(FromServer))
        return false;
    if (!BasicDataSetOne->Active() || BasicDataSetOne->IsEmpty())
        return true;
    auto f = [this](const char* n) { return FieldText(BasicDataSetOne, QString::fromLatin1(n)); };
    cbFactoryName->SetProgramText(f("FactoryName"));
    cbCarTypeName->SetProgramText(f("CarTypeName"));
    EditCurrencyCode->setText(f("CurrencyCode"));
    cbCurrencyCarType->SetProgramText(f("CurrencyCarType"));
    FactoryCode = f("FactoryCode");
    CarTypeCode = f("CarTypeCode");
    // Remembered with the stored code, so an unchanged maker keeps its code at the next save and a
    // retyped one loses it.
    m_pickedFactoryName = f("FactoryName");
    cbPartTypeID->setCurrentIndex(std::clamp(f("PartTypeID").toInt(), 0, cbPartTypeID->count() - 1));
    cbRepairTypeID->setCurrentIndex(std::clamp(f("RepairTypeID").toInt(), 0, cbRepairTypeID->count() - 1));
    return true;
}

// The look-up boxes are not among the types the base goes through by name, so their own read-only
// switch is set here as well.
void TfrmBasicInfoWare_RZ::SetReadOnly()
{
    TfrmBasicInfoWare::SetReadOnly();
    for (TExComboBox* b : {cbFactoryName, cbCarTypeName, cbCurrencyCarType})
        b->setReadOnly(true);
}

bool TfrmBasicInfoWare_RZ::SaveFurther()
{
    // A maker typed over the picked (or stored) one is another maker: its old code no longer
    // belongs to it.
    if (cbFactoryName->text() != m_pickedFactoryName)
        FactoryCode.clear();
    // A car type keeps its code as long as some text is there; an emptied one must not leave its
    // code behind.
    if (cbCarTypeName->text().isEmpty())
        CarTypeCode.clear();
    // Uses NewID, which saveAll has set by now, so the data lands on the new ware too. The list
    // has 13 places with the result in the last, number 12.
    return SaveCall(disp::SaveWareCarInfo,
                    {GetOperatorID(), GetCompanyID(), NewID, cbFactoryName->text(), FactoryCode, cbCarTypeName->text(), CarTypeCode,
                     cbPartTypeID->currentIndex(), cbRepairTypeID->currentIndex(), EditCurrencyCode->text(), cbCurrencyCarType->text(), 1, -1},
                    12, QStringLiteral("汽配信息"));
}

// Answers the auto-parts columns 44 to 51 and leaves the keys and the lower numbers to the base,
// whose numbering ends at 43.
bool TfrmBasicInfoWare_RZ::GetSaveField(bool IsKey, int FieldNo, QString& Value) const
{
    if (IsKey || FieldNo < 44)
        return TfrmBasicInfoWare::GetSaveField(IsKey, FieldNo, Value);
    switch (FieldNo) {
    case 44: Value = CarTypeCode; return true;
    case 45: Value = cbCarTypeName->text(); return true;
    case 46: Value = FactoryCode; return true;
    case 47: Value = cbFactoryName->text(); return true;
    case 48: Value = EditCurrencyCode->text(); return true;
    case 49: Value = cbCurrencyCarType->text(); return true;
    case 50: Value = CmbWareSource->currentText(); return true;
    case 51: Value = cbPartTypeID->currentText(); return true;
    }
    return false;
}

// ---------------------------------------------------------------- entry

bool EditBasicInfoWare(TBasicEditorCall& Call)
{
    std::unique_ptr<TfrmBasicInfoWare> f;
    if (Call.ClientType == 1)
        f = std::make_unique<TfrmBasicInfoWare_RZ>();
    else
        f = std::make_unique<TfrmBasicInfoWare>();
    // Emptied before anything can fail, so a caller never sees the id of an earlier call. It is
    // filled again only after a successful save.
    Call.NewID.clear();
    if (!f->Prepare(Call))
        return false;
    f->pgcWareInfo->setCurrentWidget(f->TabSheetBasic);
    f->LongNameEdit->setFocus();
    f->exec();
    Call.NewID = f->Saved ? f->NewID : QString();
    return f->Saved;
}
