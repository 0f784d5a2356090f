// The widgets of the configuration dialog, one builder per page. Each builder creates its page's
// controls in tab order, binds them to the settings they show and wires their handlers; the
// dialog's rules live in uSysConfigRules.
#include "uSystemConfig.h"
#include "uStringExGrid.h"
#include "uMathPublic.h"
#include "uSelectDialogs.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Creates a line edit owned by parent. With maxLength 0 no limit is set and Qt's own default
// stays, so callers pass a length only where typing must be capped. The object name is the key by
// which findChild or a style sheet can reach the control.
QLineEdit* lineEdit(QWidget* parent, const QString& name, int maxLength = 0)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// Builds on lineEdit and adds a whole-number check plus a starting text. The starting text is what
// the dialog shows until a stored value replaces it.
QLineEdit* intEdit(QWidget* parent, const QString& name, const QString& design, int maxLength = 0)
{
    QLineEdit* e = lineEdit(parent, name, maxLength);
    // The limits of nine nines fit a 32-bit int, so a finished entry converts without overflow.
    // The validator filters typing only: setText goes round it, and an edit being cleared passes
    // through an empty state. The edit is its parent and deletes it.
    e->setValidator(new QIntValidator(-999999999, 999999999, e));
    e->setText(design);
    return e;
}

// Like intEdit but without a validator, so decimals such as 17.5 can be typed. The control does
// not check that the text is a number.
QLineEdit* floatEdit(QWidget* parent, const QString& name, const QString& design, int maxLength = 0)
{
    QLineEdit* e = lineEdit(parent, name, maxLength);
    e->setText(design);
    return e;
}

// Fills a drop-down list. Qt selects the first item as soon as an item is added to an empty list,
// so a caller that wants another start must set it afterwards.
QComboBox* combo(QWidget* parent, const QString& name, const QStringList& items, bool editable = false)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    // The items are already in, so an editable combo begins with the first item's text in its edit
    // field; callers that want it blank or different use setEditText after this returns.
    c->setEditable(editable);
    // Typed text is a value, never a new choice of the list (Enter moves on instead).
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

} // namespace

// Builds the whole dialog in a fixed order. Each tab is appended when its page is created, so the
// order of the calls is the order of the tabs, and each page pointer has to be assigned before the
// builder that uses it as parent runs.
void TfrmSystemConfig::buildPages()
{
    // Must come first, because newPage uses PageControl both as parent and as the place to add the
    // tab.
    buildFrame();
    tsCompany = newPage("tsCompany", QStringLiteral("公司信息"));
    buildCompanyPage();
    tsSystem = newPage("tsSystem", QStringLiteral("系统配置"));
    buildSystemPage();
    tsDecimal = newPage("tsDecimal", QStringLiteral("小数位数"));
    buildDecimalPage();
    // buildItemPage creates its own tab, so these three pages need no separate newPage call. The
    // last argument is the member that receives the new grid.
    tsInput = buildItemPage("tsInput", "Input_Grid", QStringLiteral("录单配置"), 1, Input_Grid);
    tsQuery = buildItemPage("tsQuery", "Query_Grid", QStringLiteral("查账配置"), 2, Query_Grid);
    tsOther = buildItemPage("tsOther", "Other_Grid", QStringLiteral("其它配置"), 3, Other_Grid);
    // This grid belongs to the dialog and to no page or layout. Without hide it would appear over
    // the other controls at the top left corner when the dialog is shown.
    SetupIDGrid = new TStringExGrid(this);
    SetupIDGrid->setObjectName(QStringLiteral("SetupIDGrid"));
    SetupIDGrid->Name = QStringLiteral("SetupIDGrid");
    SetupIDGrid->hide();
    tsVocation = newPage("tsVocation", QStringLiteral("行业配置"));
    buildVocationPage();
    tsPay = newPage("tsPay", QStringLiteral("支付接口"));
    buildPayPage();
    tsWarn = newPage("tsWarn", QStringLiteral("报警设置"));
    buildWarnPage();
    // Must come last: the four picker edits it reads are created on the company, system and
    // payment pages.
    bindPickers();
}

// The page control and, on the right, the OK and Cancel buttons.
void TfrmSystemConfig::buildFrame()
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // Stretch 1 gives the extra width to the pages when the dialog grows; the button column keeps
    // its natural width.
    outer->addWidget(PageControl, 1);
    auto* right = new QWidget(this);
    right->setObjectName(QStringLiteral("pnlRight"));
    auto* rv = new QVBoxLayout(right);
    OK_Button = new QPushButton(QStringLiteral("确定(&S)"), right);
    OK_Button->setObjectName(QStringLiteral("OK_Button"));
    Close_Button = new QPushButton(QStringLiteral("取消"), right);
    Close_Button->setObjectName(QStringLiteral("Close_Button"));
    rv->addWidget(OK_Button);
    rv->addWidget(Close_Button);
    // The stretch below the buttons takes the spare height and holds both at the top.
    rv->addStretch();
    outer->addWidget(right);
    connect(OK_Button, &QPushButton::clicked, this, &TfrmSystemConfig::OK_ButtonClick);
    connect(Close_Button, &QPushButton::clicked, this, &TfrmSystemConfig::Close_ButtonClick);
}

// Appends an empty page as the last tab and returns it without a layout. The caller installs one,
// either in its builder or, for the item grids, in buildItemPage.
QWidget* TfrmSystemConfig::newPage(const char* Name, const QString& Caption)
{
    auto* p = new QWidget(PageControl);
    p->setObjectName(QString::fromLatin1(Name));
    PageControl->addTab(p, Caption);
    return p;
}

// 公司信息: the company's names, numbers and certificates in two columns, the head office
// picker among them; the company type is kept but not shown.
void TfrmSystemConfig::buildCompanyPage()
{
    auto* g = new QGridLayout(tsCompany);
    struct Row
    {
        const char* setting;
        const char16_t* label;
        int length;
    };
    // The position in this table decides the place on the page: eight entries fill the first
    // column pair, the next eight the second. The entry with null pointers reserves the sixth
    // place for the head office picker. Inserting an entry moves every later one, and a
    // seventeenth would start a third pair.
    const Row rows[] = {
        {"CO_ShortName", u"公司简名：", 50},     {"CO_Address", u"公司地址：", 100},      {"CO_TaxNumber", u"税务登记号：", 50},
        {"CO_OpenBank", u"开户银行账号：", 50},  {"CO_Faxes", u"传真号码：", 50},         {nullptr, nullptr, 0},
        {"CO_BusinessNo", u"工商注册号：", 50},  {"CO_WWWAddress", u"主页地址：", 50},    {"CO_EMail", u"电子邮件：", 50},
        {"CO_LicenseNo", u"许可证号：", 100},    {"CO_QualifyType", u"资质证书类型：", 100}, {"CO_QualifyNum", u"资质证书编号：", 100},
        {"CO_QualifyBegin", u"资质证书效期：", 100}, {"CO_QualifyEnd", u"证书效期止：", 100}, {"CO_QualifyAttach", u"证书附件名称：", 300},
        {"CO_LegalMan", u"法人代表：", 100},
    };
    int i = 0;
    for (const Row& r : rows) {
        // Entry 5 lands in row 5 of the first pair, entry 8 (CO_EMail) in row 0 of the second, and
        // entry 15 (CO_LegalMan) in row 7 of the second, which leaves row 8 free for the business
        // scope.
        const int row = i % 8, col = i / 8;
        // Counted before the picker branch can continue, so the picker uses up its cell; otherwise
        // the next entry would be put on top of it.
        ++i;
        if (!r.setting) {
            // The picker is not bound to a setting here. bindPickers later ties it to FCenterID
            // and FCenterText.
            edtCenter = new TPickEdit(tsCompany);
            edtCenter->setObjectName(QStringLiteral("edtCenter"));
            addRow(g, row, col, QStringLiteral("总部单位："), edtCenter);
            continue;
        }
        // The setting name is part of the object name, so CO_TaxNumber is shown in
        // edtCO_TaxNumber. Renaming a setting renames its control too.
        QLineEdit* e = lineEdit(tsCompany, QStringLiteral("edt") + QString::fromLatin1(r.setting), r.length);
        addRow(g, row, col, QString::fromUtf16(r.label), e);
        bindSetting(QString::fromLatin1(r.setting), e);
    }
    edtSaleScope = lineEdit(tsCompany, QStringLiteral("edtSaleScope"));
    addRow(g, 8, 0, QStringLiteral("经营范围："), edtSaleScope);
    // Adding the edit a second time moves it from the cell addRow gave it to one spanning columns
    // 1 to 4, so the long text runs across both column pairs.
    g->addWidget(edtSaleScope, 8, 1, 1, 4);
    bindSetting(QStringLiteral("CO_SaleScope"), edtSaleScope);
    QStringList corp;
    const char16_t* corpItems[] = {u"1、药品生产企业", u"2、药品批发企业", u"3、药品零售企业", u"4、医疗器械生产企业",
                                   u"5、医疗器械经营企业", u"6、食品生产企业", u"7、食品经营企业", u"8、化妆品企业",
                                   u"9、保健品企业", u"10、其他"};
    // The order of this list fixes the item index of each company type, so new types belong at the
    // end.
    for (const char16_t* c : corpItems)
        corp << QString::fromUtf16(c);
    cbxCorpType = combo(tsCompany, QStringLiteral("cbxCorpType"), corp);
    addRow(g, 9, 0, QStringLiteral("企业类型："), cbxCorpType);
    bindSetting(QStringLiteral("CO_CorpType"), cbxCorpType);
    // The combo is bound before it is hidden, so ControlOf can still find it by CO_CorpType. Its
    // label has to be hidden as well, and LabelOf can answer only after addRow has created that
    // label.
    cbxCorpType->hide();
    LabelOf(cbxCorpType)->hide();
    g->setColumnStretch(1, 1);
    g->setColumnStretch(4, 1);
    // Row 10 lies below the last used row and takes the spare height, which keeps the rows
    // together at the top.
    g->setRowStretch(10, 1);
}

// 系统配置, left column: bill rows, costing, the shop's store and network id, bar codes, backups,
// service terms and default tax rates.
void TfrmSystemConfig::buildSystemPage()
{
    auto* g = new QGridLayout(tsSystem);
    // Three characters cap the entry at 999. The lower bound in the label is not enforced by the
    // edit, which also accepts 0, 1 or letters.
    edtBillRowCount = lineEdit(tsSystem, QStringLiteral("edtBillRowCount"), 3);
    edtBillRowCount->setText(QStringLiteral("20"));
    addRow(g, 0, 0, QStringLiteral("单据录入行数（2…999）"), edtBillRowCount);
    bindSetting(QStringLiteral("BillRowCount"), edtBillRowCount);
    CostMode_Box = combo(tsSystem, QStringLiteral("CostMode_Box"),
                         {QStringLiteral("不使用同一成本算法"), QStringLiteral("加权平均法"), QStringLiteral("先进先出法"),
                          QStringLiteral("后进先出法"), QStringLiteral("手工指定法")});
    CostMode_Box->setCurrentIndex(0);
    addRow(g, 1, 0, QStringLiteral("是否使用同一成本算法"), CostMode_Box);
    // The activated signal comes only from a choice by the user, so setting the index from code,
    // as while loading, does not run the handler. The other combos here are connected the same
    // way.
    connect(CostMode_Box, &QComboBox::activated, this, [this] { CostMode_BoxChange(); });
    // Neither this picker nor CostMode_Box is passed to bindSetting on this page, unlike their
    // neighbours. The picker gets its id and remembered name in bindPickers.
    MenKtypeEdit = new TPickEdit(tsSystem);
    MenKtypeEdit->setObjectName(QStringLiteral("MenKtypeEdit"));
    addRow(g, 2, 0, QStringLiteral("门店对应的仓库"), MenKtypeEdit);
    edtNetworkID = lineEdit(tsSystem, QStringLiteral("edtNetworkID"), 3);
    addRow(g, 3, 0, QStringLiteral("门店网点ID号（1…999）"), edtNetworkID);
    bindSetting(QStringLiteral("NetworkID"), edtNetworkID);
    edtBarCutRight = lineEdit(tsSystem, QStringLiteral("edtBarCutRight"), 2);
    edtBarCutRight->setText(QStringLiteral("0"));
    addRow(g, 4, 0, QStringLiteral("条码扫描去尾数（0…10）"), edtBarCutRight);
    bindSetting(QStringLiteral("BarCutRight"), edtBarCutRight);
    cbxAutoBackup = combo(tsSystem, QStringLiteral("cbxAutoBackup"),
                          {QStringLiteral("不使用系统自动备份"), QStringLiteral("每次退出提示备份"), QStringLiteral("每天自动备份一次"),
                           QStringLiteral("一周自动备份一次"), QStringLiteral("一月自动备份一次")},
                          true);
    // Clears the first item's text that the editable combo would otherwise show. The current index
    // stays at 0, so the index alone does not tell whether something was chosen; the edit text
    // does.
    cbxAutoBackup->setEditText(QString());
    addRow(g, 5, 0, QStringLiteral("是否使用系统自动备份"), cbxAutoBackup);
    bindSetting(QStringLiteral("AutoBackupDay"), cbxAutoBackup);
    edtBackupTime = lineEdit(tsSystem, QStringLiteral("edtBackupTime"));
    edtBackupTime->setToolTip(QStringLiteral("此时间之后退出才备份"));
    edtBackupTime->setPlaceholderText(QStringLiteral("17:00"));
    addRow(g, 6, 0, QStringLiteral("备份时间"), edtBackupTime);
    bindSetting(QStringLiteral("AutoBackupTime"), edtBackupTime);
    // The dialog's eventFilter sees this edit's events before the edit handles them.
    edtBackupTime->installEventFilter(this);
    cbxAutoDelBackup = combo(tsSystem, QStringLiteral("cbxAutoDelBackup"),
                             {QStringLiteral("不使用自动删除备份"), QStringLiteral("自动删除一周前的备份"), QStringLiteral("自动删除一月前的备份")},
                             true);
    cbxAutoDelBackup->setEditText(QString());
    addRow(g, 7, 0, QStringLiteral("是否使用自动删除备份"), cbxAutoDelBackup);
    bindSetting(QStringLiteral("AutoDelBackupDay"), cbxAutoDelBackup);
    // Both backup combos share one handler, and the number tells them apart: 0 is the automatic
    // backup, 1 the automatic deletion.
    connect(cbxAutoBackup, &QComboBox::activated, this, [this] { cbxAutoBackupChange(0); });
    connect(cbxAutoDelBackup, &QComboBox::activated, this, [this] { cbxAutoBackupChange(1); });
    edtServeRate = floatEdit(tsSystem, QStringLiteral("edtServeRate"), QStringLiteral("20"));
    addRow(g, 8, 0, QStringLiteral("免费上门服务金额比率"), edtServeRate, QStringLiteral("%"));
    bindSetting(QStringLiteral("ServeRate"), edtServeRate);
    edtServeTerm = floatEdit(tsSystem, QStringLiteral("edtServeTerm"), QStringLiteral("1"));
    addRow(g, 9, 0, QStringLiteral("免费上门服务期限"), edtServeTerm, QStringLiteral("年"));
    bindSetting(QStringLiteral("ServeTerm"), edtServeTerm);
    edtBuyTaxRate = floatEdit(tsSystem, QStringLiteral("edtBuyTaxRate"), QStringLiteral("0"));
    addRow(g, 10, 0, QStringLiteral("进货默认税率"), edtBuyTaxRate, QStringLiteral("%"));
    bindSetting(QStringLiteral("BuyDefaultTaxRate"), edtBuyTaxRate);
    edtSaleTaxRate = floatEdit(tsSystem, QStringLiteral("edtSaleTaxRate"), QStringLiteral("0"));
    addRow(g, 11, 0, QStringLiteral("销售默认税率"), edtSaleTaxRate, QStringLiteral("%"));
    bindSetting(QStringLiteral("SaleDefaultTaxRate"), edtSaleTaxRate);
    // Both calls add to the same grid. The position options fill rows 0 to 7 of the right side and
    // the picture box starts at row 8, so another row among the options would collide with the
    // box.
    buildPositionOptions(g);
    buildPictureBox(g);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(4, 1);
    g->setRowStretch(12, 1);
}

// 系统配置, right column: storage positions, order dates, delivery, bill figures, invoicing and the
// receivable limit.
void TfrmSystemConfig::buildPositionOptions(QGridLayout* g)
{

    cbUsePos = new QCheckBox(QStringLiteral("是否使用货位"), tsSystem);
    cbUsePos->setObjectName(QStringLiteral("cbUsePos"));
    cbUsePos->setChecked(true);
    // Placed straight into the grid because a check box carries its own caption and needs no label
    // from addRow. The two boxes share row 0, which is why the labelled rows on this side start at
    // 1.
    g->addWidget(cbUsePos, 0, 4);
    bindSetting(QStringLiteral("UsePos"), cbUsePos);
    cbPosSimpleMode = new QCheckBox(QStringLiteral("简易货位模式"), tsSystem);
    cbPosSimpleMode->setObjectName(QStringLiteral("cbPosSimpleMode"));
    cbPosSimpleMode->setChecked(true);
    g->addWidget(cbPosSimpleMode, 0, 5);
    bindSetting(QStringLiteral("PosSimpleMode"), cbPosSimpleMode);
    // The clicked signal is not sent by setChecked, so filling the boxes from stored settings does
    // not start the handler. Both boxes call the same one, which therefore has to look at the
    // state of each.
    connect(cbUsePos, &QCheckBox::clicked, this, [this] { cbUsePosClick(); });
    connect(cbPosSimpleMode, &QCheckBox::clicked, this, [this] { cbUsePosClick(); });
    PosMode_Box = combo(tsSystem, QStringLiteral("PosMode_Box"), {QStringLiteral("货位"), QStringLiteral("供应商")});
    addRow(g, 1, 1, QStringLiteral("货位使用模式"), PosMode_Box);
    bindSetting(QStringLiteral("PosMode"), PosMode_Box);
    connect(PosMode_Box, &QComboBox::activated, this, [this] { PosMode_BoxChange(); });
    edtPosName = lineEdit(tsSystem, QStringLiteral("edtPosName"));
    addRow(g, 2, 1, QStringLiteral("货位定制名称"), edtPosName);
    bindSetting(QStringLiteral("PosName"), edtPosName);
    edtOrderAddDate = floatEdit(tsSystem, QStringLiteral("edtOrderAddDate"), QStringLiteral("1"));
    addRow(g, 3, 1, QStringLiteral("订货日期自动加"), edtOrderAddDate, QStringLiteral("天"));
    bindSetting(QStringLiteral("OrderAddDate"), edtOrderAddDate);
    cbxDeliveryManMode = combo(tsSystem, QStringLiteral("cbxDeliveryManMode"), {QStringLiteral("送货员"), QStringLiteral("备　注")});
    cbxDeliveryManMode->setToolTip(QStringLiteral("销售单送货员使用模式"));
    addRow(g, 4, 1, QStringLiteral("送货员使用模式"), cbxDeliveryManMode);
    bindSetting(QStringLiteral("DeliveryManMode"), cbxDeliveryManMode);
    // The blank entry takes index 0, so the three formulas have indexes 1 to 3. Removing or
    // reordering entries would change which formula a given index means.
    cbxBillFigureMode = combo(tsSystem, QStringLiteral("cbxBillFigureMode"),
                              {QString(), QStringLiteral("长*宽*高=数量"), QStringLiteral("毛重-皮重-扣重=数量"),
                               QStringLiteral("材料数量+损耗I+损耗II=数量")});
    addRow(g, 5, 1, QStringLiteral("单据长宽高模式"), cbxBillFigureMode);
    bindSetting(QStringLiteral("BillFigureMode"), cbxBillFigureMode);
    cbxBillMasterInvoice = combo(tsSystem, QStringLiteral("cbxBillMasterInvoice"), {QStringLiteral("整单开票模式"), QStringLiteral("发货信息模式")});
    addRow(g, 6, 1, QStringLiteral("单据整单开票模式"), cbxBillMasterInvoice);
    bindSetting(QStringLiteral("BillMasterInvoice"), cbxBillMasterInvoice);
    edtReceivableUp = floatEdit(tsSystem, QStringLiteral("edtReceivableUp"), QStringLiteral("0"), 2);
    addRow(g, 7, 1, QStringLiteral("客户默认应收上限"), edtReceivableUp);
    bindSetting(QStringLiteral("ClientReceivableUp"), edtReceivableUp);
}

// 系统配置: the picture compression box below the right column.
void TfrmSystemConfig::buildPictureBox(QGridLayout* g)
{
    auto* pic = new QGroupBox(QStringLiteral("商品图片压缩"), tsSystem);
    pic->setObjectName(QStringLiteral("gbPicture"));
    auto* pg = new QGridLayout(pic);
    // Here the text of an item is the value itself, and the combo is editable, so a figure outside
    // the list, such as 80, can be typed.
    cbxPictureQuality = combo(pic, QStringLiteral("cbxPictureQuality"),
                              {QStringLiteral("200"), QStringLiteral("150"), QStringLiteral("100"), QStringLiteral("75"),
                               QStringLiteral("50"), QStringLiteral("30")},
                              true);
    // Changes only the visible text. The current index remains 0, the item 200, so the quality has
    // to be read from the text and not from the index.
    cbxPictureQuality->setEditText(QStringLiteral("100"));
    addRow(pg, 0, 0, QStringLiteral("清晰度"), cbxPictureQuality);
    bindSetting(QStringLiteral("PictureQuality"), cbxPictureQuality);
    edtPictureWidth = intEdit(pic, QStringLiteral("edtPictureWidth"), QStringLiteral("600"));
    addRow(pg, 1, 0, QStringLiteral("宽"), edtPictureWidth);
    bindSetting(QStringLiteral("PictureWidth"), edtPictureWidth);
    edtPictureHeight = intEdit(pic, QStringLiteral("edtPictureHeight"), QStringLiteral("400"));
    addRow(pg, 2, 0, QStringLiteral("高"), edtPictureHeight);
    bindSetting(QStringLiteral("PictureHeight"), edtPictureHeight);
    // Covers rows 8 to 11 and columns 3 to 5, level with the service and tax rows on the left.
    g->addWidget(pic, 8, 3, 4, 3);
}

// 小数位数: the five decimal counts with their up-downs, zero padding, the rounding of bill
// amounts and the print option.
void TfrmSystemConfig::buildDecimalPage()
{
    auto* g = new QGridLayout(tsDecimal);
    // This array and the two after it run in parallel: index i picks the setting, the object name
    // and the label of one decimal count, and also its place in edtDecimal and UpDown. A change of
    // order has to be made in all three, and the same index reaches UpDownClick as its Kind.
    const char* settings[5] = {"Qty_CustomDecimal", "Pri_CustomDecimal", "Sum_CustomDecimal", "Dis_CustomDecimal", "Tax_CustomDecimal"};
    const char* names[5] = {"edtQtyDecimal", "edtPriceDecimal", "edtSumDecimal", "edtDisDecimal", "edtTaxDecimal"};
    const char16_t* labels[5] = {u"数量小数位数(1…8)", u"单价小数位数(1…8)", u"金额小数位数(1…8)", u"折扣小数位数(1…8)",
                                 u"税率小数位数(1…8)"};
    for (int i = 0; i < 5; ++i) {
        // One character is enough, as the up-down goes no higher than 8.
        edtDecimal[i] = lineEdit(tsDecimal, QString::fromLatin1(names[i]), 1);
        edtDecimal[i]->setText(QStringLiteral("1"));
        UpDown[i] = new QSpinBox(tsDecimal);
        UpDown[i]->setObjectName(QStringLiteral("UpDown") + QString::number(i + 1));
        UpDown[i]->setRange(0, 8);
        UpDown[i]->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        // The spin box serves only as a pair of arrows. The narrow width and the transparent text
        // hide its own number, so that the edit beside it is the one place where the value is
        // seen.
        UpDown[i]->setFixedWidth(18);
        UpDown[i]->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; }"));
        // addRow takes a single control, so the edit and its arrows are wrapped in one widget
        // without margins or spacing and look like one field.
        auto* box = new QWidget(tsDecimal);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(0);
        h->addWidget(edtDecimal[i]);
        h->addWidget(UpDown[i]);
        edtDecimal[i]->setFixedWidth(40);
        h->addStretch();
        addRow(g, i, 0, QString::fromUtf16(labels[i]), box);
        // addRow was given the wrapper, so the label is known for box only. Registering it for the
        // edit as well lets LabelOf find the caption from the control that is bound to the
        // setting.
        m_labels.insert(edtDecimal[i], LabelOf(box));
        bindSetting(QString::fromLatin1(settings[i]), edtDecimal[i]);
        // The index is captured by value because the lambda runs long after the loop has ended; a
        // reference to i would dangle.
        connect(UpDown[i], &QSpinBox::valueChanged, this, [this, i] { UpDownClick(i); });
        // The up-down starts from what the edit holds.
        connect(edtDecimal[i], &QLineEdit::textChanged, this, [this, i](const QString& t) {
            // Without the blocker, setValue would send valueChanged and run UpDownClick for a
            // change that came from the edit. Typing 3 moves the arrows silently to 3, and the
            // next click up gives 4 and does call UpDownClick. Signals resume when block leaves
            // scope. The spin box limits what it is given, so 9 becomes 8.
            const QSignalBlocker block(UpDown[i]);
            UpDown[i]->setValue(StrToIntDef0(t));
        });
    }
    cbFixQty = new QCheckBox(QStringLiteral("数量小数位数不足用零补齐"), tsDecimal);
    cbFixQty->setObjectName(QStringLiteral("cbFixQty"));
    cbFixPrice = new QCheckBox(QStringLiteral("单价小数位数不足用零补齐"), tsDecimal);
    cbFixPrice->setObjectName(QStringLiteral("cbFixPrice"));
    cbFixSum = new QCheckBox(QStringLiteral("金额小数位数不足用零补齐"), tsDecimal);
    cbFixSum->setObjectName(QStringLiteral("cbFixSum"));
    g->addWidget(cbFixQty, 0, 3);
    g->addWidget(cbFixPrice, 1, 3);
    g->addWidget(cbFixSum, 2, 3);
    bindSetting(QStringLiteral("Fix_Qty_Decimal"), cbFixQty);
    bindSetting(QStringLiteral("Fix_Pri_Decimal"), cbFixPrice);
    bindSetting(QStringLiteral("Fix_Sum_Decimal"), cbFixSum);
    // Index 0 rounds half up and index 1 cuts off the remaining digits, so the order of the two
    // captions carries meaning.
    rgpRasureMode = new TRadioGroup(QStringLiteral("单据金额进位模式"), {QStringLiteral("四舍五入"), QStringLiteral("末尾截断")}, tsDecimal, 2);
    rgpRasureMode->setObjectName(QStringLiteral("rgpRasureMode"));
    // Gives the group a definite choice from the start, since with no button checked ItemIndex
    // would answer -1.
    rgpRasureMode->SetItemIndex(0);
    g->addWidget(rgpRasureMode, 5, 0, 1, 4);
    bindSetting(QStringLiteral("BillRasureMode"), rgpRasureMode);
    auto* print = new QGroupBox(QStringLiteral("打印增强"), tsDecimal);
    auto* pl = new QGridLayout(print);
    edtPrintSumField = lineEdit(print, QStringLiteral("edtPrintSumField"));
    addRow(pl, 0, 0, QStringLiteral("单据打印时使用合并列产生数据集"), edtPrintSumField);
    bindSetting(QStringLiteral("PrintSumField"), edtPrintSumField);
    g->addWidget(print, 6, 0, 1, 4);
    g->setColumnStretch(3, 1);
    g->setRowStretch(7, 1);
}

// One of the three item pages: a grid of configuration items (Tag 1 录单, 2 查账, 3 其它).
QWidget* TfrmSystemConfig::buildItemPage(const char* Page, const char* Grid, const QString& Caption, int Tag, TStringExGrid*& Out)
{
    QWidget* p = newPage(Page, Caption);
    // The page and its grid carry the same tag, so either one is enough to tell which group of
    // items it shows. On the page it is a dynamic property, as QWidget has no such member.
    p->setProperty("Tag", Tag);
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(2, 2, 2, 2);
    // Out is a reference to the dialog's own member, so this assignment is what sets Input_Grid,
    // Query_Grid or Other_Grid. The page owns the grid.
    Out = new TStringExGrid(p);
    Out->setObjectName(QString::fromLatin1(Grid));
    Out->Name = QString::fromLatin1(Grid);
    Out->Tag = Tag;
    v->addWidget(Out);
    // All three grids send their events through the dialog's eventFilter, which has to check which
    // object it is watching, as it serves edtBackupTime too.
    Out->installEventFilter(this);
    // The handler is named after the first grid but serves all three, and it receives no argument
    // saying which one was double-clicked.
    Out->OnDblClick = [this] { Input_GridDblClick(); };
    return p;
}

// 行业配置: the industry with its description below.
void TfrmSystemConfig::buildVocationPage()
{
    auto* v = new QVBoxLayout(tsVocation);
    rgpVocation = new TRadioGroup(QStringLiteral("软件行业性质"),
                                  {QStringLiteral("通用行业 (通用的进、销、存、财功能)"), QStringLiteral("科技行业 (电脑、电子、家电、手机等)"),
                                   QStringLiteral("钢材行业 (钢材、建材、水泥、煤炭等)")},
                                  tsVocation);
    rgpVocation->setObjectName(QStringLiteral("rgpVocation"));
    // The group reports through a plain callback instead of a Qt signal. It holds the dialog's
    // pointer, which stays valid because the group is a descendant of the dialog and is destroyed
    // with it.
    rgpVocation->OnClick = [this] { rgpVocationClick(); };
    v->addWidget(rgpVocation);
    bindSetting(QStringLiteral("UseVocation"), rgpVocation);
    pnlMemos = new QStackedWidget(tsVocation);
    // The labels are created without text. A stacked widget shows one page at a time, at first the
    // one added first, and word wrap lets a long description use the full width.
    for (int i = 0; i < 4; ++i) {
        auto* m = new QLabel(pnlMemos);
        m->setObjectName(QStringLiteral("pnlMemo") + QString::number(i));
        m->setWordWrap(true);
        pnlMemos->addWidget(m);
    }
    v->addWidget(pnlMemos, 1);
}

// 支付接口: WeChat Pay, Alipay and the union payment settings.
void TfrmSystemConfig::buildPayPage()
{
    auto* v = new QVBoxLayout(tsPay);
    auto* wx = new QGroupBox(QStringLiteral("微信支付配置"), tsPay);
    auto* wg = new QGridLayout(wx);
    edtWeiXinAppID = lineEdit(wx, QStringLiteral("edtWeiXinAppID"), 50);
    addRow(wg, 0, 0, QStringLiteral("企业ID(AppID)："), edtWeiXinAppID);
    bindSetting(QStringLiteral("PAY_WeiXinAppID"), edtWeiXinAppID);
    edtWeiXinKey = lineEdit(wx, QStringLiteral("edtWeiXinKey"), 50);
    // Masks only what is displayed; text() still returns the key as entered, so loading and saving
    // work as for any other edit.
    edtWeiXinKey->setEchoMode(QLineEdit::Password);
    addRow(wg, 1, 0, QStringLiteral("API密钥(key)："), edtWeiXinKey);
    // The setting's name comes from a function instead of a literal as on the other rows, so it
    // has to be changed there and not here.
    bindSetting(WeiXinKeySetting(), edtWeiXinKey);
    edtWeiXinMchID = lineEdit(wx, QStringLiteral("edtWeiXinMchID"), 50);
    addRow(wg, 2, 0, QStringLiteral("商户号(MCHID)："), edtWeiXinMchID);
    bindSetting(QStringLiteral("PAY_WeiXinMchID"), edtWeiXinMchID);
    // Like the Alipay account below, this is a picker without a setting bound to it. What is kept
    // is an account id, which bindPickers connects to the edit.
    edtWeiXinAccount = new TPickEdit(wx);
    edtWeiXinAccount->setObjectName(QStringLiteral("edtWeiXinAccount"));
    addRow(wg, 3, 0, QStringLiteral("微信支付科目："), edtWeiXinAccount);
    Button1 = new QPushButton(QStringLiteral("微信支付测试"), wx);
    Button1->setObjectName(QStringLiteral("Button1"));
    wg->addWidget(Button1, 4, 1, Qt::AlignLeft);
    wg->setColumnStretch(1, 1);
    v->addWidget(wx);

    auto* ali = new QGroupBox(QStringLiteral("支付宝配置"), tsPay);
    auto* ag = new QGridLayout(ali);
    edtAliBaAppID = lineEdit(ali, QStringLiteral("edtAliBaAppID"), 50);
    addRow(ag, 0, 0, QStringLiteral("企业ID(AppID)："), edtAliBaAppID);
    bindSetting(QStringLiteral("PAY_AliBaAppID"), edtAliBaAppID);
    edtAliBaKeyFile = lineEdit(ali, QStringLiteral("edtAliBaKeyFile"));
    edtAliBaKeyFile->setText(QStringLiteral("rsa_private_key.pem"));
    // Typing is shut out, but setText still works on a read-only and disabled edit, so a value set
    // through the binding can replace the file name shown here.
    edtAliBaKeyFile->setReadOnly(true);
    edtAliBaKeyFile->setEnabled(false);
    addRow(ag, 1, 0, QStringLiteral("RSA私钥(Key)："), edtAliBaKeyFile);
    bindSetting(QStringLiteral("PAY_AliBaKeyFile"), edtAliBaKeyFile);
    edtAliBaAccount = new TPickEdit(ali);
    edtAliBaAccount->setObjectName(QStringLiteral("edtAliBaAccount"));
    addRow(ag, 2, 0, QStringLiteral("支付宝科目："), edtAliBaAccount);
    auto* note = new QLabel(QStringLiteral("提示:请在支付宝网站申请私匙文件(rsa_private_key.pem),放到安装路径中."), ali);
    note->setWordWrap(true);
    ag->addWidget(note, 3, 0, 1, 2);
    Button2 = new QPushButton(QStringLiteral("支付宝支付测试"), ali);
    Button2->setObjectName(QStringLiteral("Button2"));
    ag->addWidget(Button2, 4, 1, Qt::AlignLeft);
    ag->setColumnStretch(1, 1);
    v->addWidget(ali);

    auto* zvq = new QGroupBox(QStringLiteral("联盟支付配置"), tsPay);
    auto* zl = new QHBoxLayout(zvq);
    // This group holds no fields of its own; its parameters are reached through the button's
    // handler.
    bbZvqPaySetup = new QPushButton(QStringLiteral("联盟支付参数配置"), zvq);
    bbZvqPaySetup->setObjectName(QStringLiteral("bbZvqPaySetup"));
    zl->addWidget(bbZvqPaySetup);
    zl->addStretch();
    v->addWidget(zvq);
    v->addStretch();
    // The three buttons are wired together at the end, once all of them exist.
    connect(Button1, &QPushButton::clicked, this, &TfrmSystemConfig::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmSystemConfig::Button2Click);
    connect(bbZvqPaySetup, &QPushButton::clicked, this, &TfrmSystemConfig::bbZvqPaySetupClick);
}

// 报警设置: the warning days.
void TfrmSystemConfig::buildWarnPage()
{
    auto* g = new QGridLayout(tsWarn);
    struct Row
    {
        const char* setting;
        const char* name;
        const char16_t* label;
        QLineEdit** edit;
    };
    // The table stores the addresses of the dialog's edit members, not their values, so it can be
    // built before the edits exist. The loop then creates each edit and writes it through the
    // address, and a further warning needs only a member and an entry here.
    const Row rows[] = {
        {"BusinessLicenseWarn", "edtBusinessLicenseWarn", u"许可证报警天数", &edtBusinessLicenseWarn},
        {"ApprobateLicenseWarn", "edtApprobateLicenseWarn", u"营业执照报警天数", &edtApprobateLicenseWarn},
        {"BuyOrderWarnDay", "edtBuyOrderWarnDay", u"采购订单提前报警天数", &edtBuyOrderWarnDay},
        {"SaleOrderWarnDay", "edtSaleOrderWarnDay", u"销售订单提前报警天数", &edtSaleOrderWarnDay},
    };
    int i = 0;
    for (const Row& r : rows) {
        *r.edit = intEdit(tsWarn, QString::fromLatin1(r.name), QStringLiteral("0"));
        // The counter moves on in this call, so entries 0 to 3 take rows 0 to 3. A fifth entry
        // would land in row 4, which is set to stretch below.
        addRow(g, i++, 0, QString::fromUtf16(r.label), *r.edit, QStringLiteral("天"));
        bindSetting(QString::fromLatin1(r.setting), *r.edit);
    }
    g->setColumnStretch(3, 1);
    g->setRowStretch(4, 1);
}

// The picker edits with the ids and names they keep.
void TfrmSystemConfig::bindPickers()
{
    // The edit is passed by value, so it must already exist, while the id and the remembered name
    // are passed by address and are read and changed later. They are members of the dialog and so
    // last as long as the binding needs them. The lambda is the action that picks a new record for
    // that edit.
    bindPicker(MenKtypeEdit, &FMenStockID, &FStoreText, [this] { MenKtypeEditButtonClick(); });
    bindPicker(edtCenter, &FCenterID, &FCenterText, [this] { edtCenterButtonClick(); });
    bindPicker(edtAliBaAccount, &FAliBaAccountID, &FAliBaAccountText, [this] { edtAliBaAccountDblClick(); });
    bindPicker(edtWeiXinAccount, &FWeiXinAccountID, &FWeiXinAccountText, [this] { edtWeiXinAccountDblClick(); });
    edtSaleScope->setClearButtonEnabled(false);
}
