#include "uSystemConfig.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uResultCode.h"
#include "uSelectDialogs.h"
#include "uServerConfig.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysConfigServices.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include "uSeams.h"
#include "uGridCol.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTime>
#include <QVBoxLayout>
#include <utility>

namespace {

// How a named setting travels between its text on the server and its control.
enum class Kind {
    Text,          // text / text
    IntEdit,       // integer of the text / integer
    FloatEdit,     // number of the text / floating value
    ComboIndex,    // item index / integer
    RadioIndex,    // item index / its decimal text
    CheckExact,    // ticked for exactly "True" / "True" or "False"
    CheckTrue,     // ticked for "true" in any case / "True" or "False"
    ComboText,     // text / text
    ComboTextInt,  // text / integer of the text
    Backup,        // day count as the combo's text / the day count
    Field,         // an id kept in a field
};

struct SettingDef
{
    const char* name;
    const char16_t* description;
    Kind kind;
};

// Every setting the dialog writes, in the order it writes them.
const SettingDef kSettings[] = {
    {"CO_Address", u"公司地址", Kind::Text},
    {"CO_ShortName", u"公司简名", Kind::Text},
    {"CO_Faxes", u"传真号码", Kind::Text},
    {"CO_TaxNumber", u"公司税号", Kind::Text},
    {"CO_OpenBank", u"开户银行账号", Kind::Text},
    {"CO_CorpType", u"公司类型", Kind::ComboIndex},
    {"CO_SaleScope", u"经营范围", Kind::Text},
    {"CO_BusinessNo", u"工商注册号", Kind::Text},
    {"CO_WWWAddress", u"主页地址", Kind::Text},
    {"CO_EMail", u"电子邮件", Kind::Text},
    {"CO_LicenseNo", u"许可证号", Kind::Text},
    {"CO_LegalMan", u"法人代表", Kind::Text},
    {"CO_QualifyType", u"资质证书类型", Kind::Text},
    {"CO_QualifyNum", u"资质证书编号", Kind::Text},
    {"CO_QualifyBegin", u"资质证书效期", Kind::Text},
    {"CO_QualifyEnd", u"证书效期止", Kind::Text},
    {"CO_QualifyAttach", u"证书附件名称", Kind::Text},
    {"NetworkID", u"门店网点ID", Kind::Text},
    {"BarCutRight", u"条码截右", Kind::Text},
    {"BillRowCount", u"单据行数", Kind::Text},
    {"Qty_CustomDecimal", u"数量自定义小数位数", Kind::Text},
    {"Fix_Qty_Decimal", u"数量小数位数不足用零补足", Kind::CheckTrue},
    {"Pri_CustomDecimal", u"单价自定义小数位数", Kind::Text},
    {"Fix_Pri_Decimal", u"单价小数位数不足用零补足", Kind::CheckTrue},
    {"Sum_CustomDecimal", u"金额自定义小数位数", Kind::Text},
    {"Fix_Sum_Decimal", u"金额小数位数不足用零补足", Kind::CheckTrue},
    {"Dis_CustomDecimal", u"折扣自定义小数位数", Kind::Text},
    {"Tax_CustomDecimal", u"税率自定义小数位数", Kind::Text},
    {"BillRasureMode", u"单据金额进位模式", Kind::RadioIndex},
    {"UseVocation", u"软件行业性质", Kind::RadioIndex},
    {"MenStockID", u"门店仓库ID", Kind::Field},
    {"CenterID", u"总部单位ID", Kind::Field},
    {"ShopID", u"", Kind::Field},
    {"ServeRate", u"免费上门服务金额比率", Kind::FloatEdit},
    {"ServeTerm", u"免费上门服务期限", Kind::FloatEdit},
    {"OrderAddDate", u"订货日期自动增加的天数", Kind::FloatEdit},
    {"BusinessLicenseWarn", u"许可证报警报警天数", Kind::IntEdit},
    {"ApprobateLicenseWarn", u"营业执照报警天数", Kind::IntEdit},
    {"DeliveryManMode", u"销售单送货员使用模式", Kind::ComboIndex},
    {"BillFigureMode", u"单据长宽高使用模式", Kind::ComboIndex},
    {"BillMasterInvoice", u"单据整单开票模式", Kind::ComboIndex},
    {"BuyDefaultTaxRate", u"进货默认税率", Kind::FloatEdit},
    {"SaleDefaultTaxRate", u"销售默认税率", Kind::FloatEdit},
    {"AutoBackupDay", u"自动备份", Kind::Backup},
    {"AutoBackupTime", u"自动备份时间", Kind::Text},
    {"AutoDelBackupDay", u"自动删除备份", Kind::Backup},
    {"UsePos", u"是否使用货位", Kind::CheckExact},
    {"PosSimpleMode", u"简易货位模式", Kind::CheckExact},
    {"PosMode", u"货位使用模式", Kind::ComboIndex},
    {"PosName", u"货位定制名称", Kind::Text},
    {"PrintSumField", u"单据时打印使用合并列产生数据集", Kind::Text},
    {"ClientReceivableUp", u"客户应收上限", Kind::FloatEdit},
    {"PAY_AliBaAppID", u"支付宝企业ID(AppID)", Kind::Text},
    {"PAY_AliBaKeyFile", u"支付宝企业密匙(Key)", Kind::Text},
    {"PAY_WeiXinAppID", u"微信支付企业ID(AppID)", Kind::Text},
    {"PAY_WeiXinKeyID", u"微信支付企业密码(Key)", Kind::Text},
    {"PAY_WeiXinMchID", u"微信支付商户号(MCHID)", Kind::Text},
    {"PAY_AliBaAccountID", u"支付宝对应科目：", Kind::Field},
    {"PAY_WeiXinAccountID", u"微信支付对应科目", Kind::Field},
    {"BuyOrderWarnDay", u"采购订单提前报警天数", Kind::IntEdit},
    {"SaleOrderWarnDay", u"销售订单提前报警天数", Kind::IntEdit},
    {"LastBakupDate", u"上次备份时间", Kind::Field},
    {"PictureQuality", u"商品图片清晰度", Kind::ComboTextInt},
    {"PictureWidth", u"商品图片宽", Kind::IntEdit},
    {"PictureHeight", u"商品图片高", Kind::IntEdit},
};

const SettingDef* settingDef(const QString& name)
{
    for (const SettingDef& d : kSettings)
        if (name.compare(QLatin1String(d.name), Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

const QString kAliBaDefaultAccount = QStringLiteral("000010000400501");
const QString kWeiXinDefaultAccount = QStringLiteral("000010000400502");
// The key is read through the server, which keeps it sealed, never from its raw row.
const QString kKeySetting = QStringLiteral("PAY_WeiXinKeyID");

// The backup combos convert their text after the change event, as a posted message does.
constexpr QEvent::Type kBackupEvent = QEvent::Type(QEvent::User + 100);
struct BackupEvent : QEvent
{
    explicit BackupEvent(int w) : QEvent(kBackupEvent), which(w) {}
    int which;
};

QLineEdit* lineEdit(QWidget* parent, const QString& name, int maxLength = 0)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QLineEdit* intEdit(QWidget* parent, const QString& name, const QString& design, int maxLength = 0)
{
    QLineEdit* e = lineEdit(parent, name, maxLength);
    e->setValidator(new QIntValidator(-999999999, 999999999, e));
    e->setText(design);
    return e;
}

QLineEdit* floatEdit(QWidget* parent, const QString& name, const QString& design, int maxLength = 0)
{
    QLineEdit* e = lineEdit(parent, name, maxLength);
    e->setText(design);
    return e;
}

QComboBox* combo(QWidget* parent, const QString& name, const QStringList& items, bool editable = false)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    c->setEditable(editable);
    // Typed text is a value, never a new choice of the list (Enter moves on instead).
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

void settingTextFromServer(const QString& name, QString& text)
{
    QVariant v = QString();
    GetServerConfig(name, QString(), v);
    text = v.isNull() ? QString() : v.toString();
}

// SaveSysConfigItems with the block's 30 states spread as arguments.
template<size_t... I>
bool saveBlock(const TItemBlock& b, int& result, std::index_sequence<I...>)
{
    return DataModule1->TryCall(disp::SaveSysConfigItems, GetOperatorID(), GetCompanyID(), QString(), b.Name, b.States[I]...,
                                Var(result));
}

} // namespace

// ---- TRadioGroup --------------------------------------------------------------------------------

TRadioGroup::TRadioGroup(const QString& Caption, const QStringList& Items, QWidget* Parent, int Columns) : QGroupBox(Caption, Parent)
{
    auto* g = new QGridLayout(this);
    for (int i = 0; i < Items.size(); ++i) {
        auto* b = new QRadioButton(Items[i], this);
        Buttons << b;
        g->addWidget(b, i / Columns, i % Columns);
        connect(b, &QRadioButton::clicked, this, [this] {
            if (OnClick)
                OnClick();
        });
    }
}

int TRadioGroup::ItemIndex() const
{
    for (int i = 0; i < Buttons.size(); ++i)
        if (Buttons[i]->isChecked())
            return i;
    return -1;
}

void TRadioGroup::SetItemIndex(int Index)
{
    if (Index >= 0 && Index < Buttons.size()) {
        Buttons[Index]->setChecked(true);
        return;
    }
    for (QRadioButton* b : Buttons) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
}

// ---- construction -------------------------------------------------------------------------------

TfrmSystemConfig::TfrmSystemConfig(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmSystemConfig"));
    SetCaption(QStringLiteral("用户配置"));
    setAttribute(Qt::WA_DeleteOnClose);
    BasicDataSet = new TClientDataSet(this, QStringLiteral("BasicDataSet"));
    BasicDataSet->ProviderName = QStringLiteral("BasicProvider");
    SQLDataSet = new TClientDataSet(this, QStringLiteral("SQLDataSet"));
    SQLDataSet->ProviderName = QStringLiteral("QueryProvider2");
    if (DataModule1) {
        BasicDataSet->RemoteServer = DataModule1->ComConnect;
        SQLDataSet->RemoteServer = DataModule1->ComConnect;
    }
    buildPages();
    resize(820, 560);
    FormCreate();
}

TfrmSystemConfig::~TfrmSystemConfig() = default;

QLabel* TfrmSystemConfig::addRow(QGridLayout* Grid, int Row, int Col, const QString& Label, QWidget* Control, const QString& Suffix)
{
    QLabel* l = nullptr;
    if (!Label.isEmpty()) {
        l = new QLabel(Label, Control->parentWidget());
        l->setBuddy(Control);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Grid->addWidget(l, Row, Col * 3);
        m_labels.insert(Control, l);
    }
    Grid->addWidget(Control, Row, Col * 3 + 1);
    if (!Suffix.isEmpty())
        Grid->addWidget(new QLabel(Suffix, Control->parentWidget()), Row, Col * 3 + 2);
    return l;
}

void TfrmSystemConfig::bindSetting(const QString& Setting, QWidget* Control)
{
    m_settings.insert(Setting.toLower(), Control);
}

QWidget* TfrmSystemConfig::ControlOf(const QString& Setting) const
{
    return m_settings.value(Setting.toLower());
}

QLabel* TfrmSystemConfig::LabelOf(QWidget* Control) const
{
    return m_labels.value(Control);
}

void TfrmSystemConfig::bindPicker(TPickEdit* Edit, QString* ID, QString* Remembered, std::function<void()> Pick)
{
    Edit->OnPick = std::move(Pick);
    Edit->installEventFilter(this);
    m_pickers << PickBinding{Edit, ID, Remembered};
}

void TfrmSystemConfig::buildPages()
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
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
    rv->addStretch();
    outer->addWidget(right);
    connect(OK_Button, &QPushButton::clicked, this, &TfrmSystemConfig::OK_ButtonClick);
    connect(Close_Button, &QPushButton::clicked, this, &TfrmSystemConfig::Close_ButtonClick);

    auto newPage = [this](const char* name, const QString& caption) {
        auto* p = new QWidget(PageControl);
        p->setObjectName(QString::fromLatin1(name));
        PageControl->addTab(p, caption);
        return p;
    };

    // 公司信息
    tsCompany = newPage("tsCompany", QStringLiteral("公司信息"));
    {
        auto* g = new QGridLayout(tsCompany);
        struct Row
        {
            const char* setting;
            const char16_t* label;
            int length;
        };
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
            const int row = i % 8, col = i / 8;
            ++i;
            if (!r.setting) {
                edtCenter = new TPickEdit(tsCompany);
                edtCenter->setObjectName(QStringLiteral("edtCenter"));
                addRow(g, row, col, QStringLiteral("总部单位："), edtCenter);
                continue;
            }
            QLineEdit* e = lineEdit(tsCompany, QStringLiteral("edt") + QString::fromLatin1(r.setting), r.length);
            addRow(g, row, col, QString::fromUtf16(r.label), e);
            bindSetting(QString::fromLatin1(r.setting), e);
        }
        edtSaleScope = lineEdit(tsCompany, QStringLiteral("edtSaleScope"));
        addRow(g, 8, 0, QStringLiteral("经营范围："), edtSaleScope);
        g->addWidget(edtSaleScope, 8, 1, 1, 4);
        bindSetting(QStringLiteral("CO_SaleScope"), edtSaleScope);
        QStringList corp;
        const char16_t* corpItems[] = {u"1、药品生产企业", u"2、药品批发企业", u"3、药品零售企业", u"4、医疗器械生产企业",
                                       u"5、医疗器械经营企业", u"6、食品生产企业", u"7、食品经营企业", u"8、化妆品企业",
                                       u"9、保健品企业", u"10、其他"};
        for (const char16_t* c : corpItems)
            corp << QString::fromUtf16(c);
        cbxCorpType = combo(tsCompany, QStringLiteral("cbxCorpType"), corp);
        addRow(g, 9, 0, QStringLiteral("企业类型："), cbxCorpType);
        bindSetting(QStringLiteral("CO_CorpType"), cbxCorpType);
        cbxCorpType->hide();
        LabelOf(cbxCorpType)->hide();
        g->setColumnStretch(1, 1);
        g->setColumnStretch(4, 1);
        g->setRowStretch(10, 1);
    }

    // 系统配置
    tsSystem = newPage("tsSystem", QStringLiteral("系统配置"));
    {
        auto* g = new QGridLayout(tsSystem);
        edtBillRowCount = lineEdit(tsSystem, QStringLiteral("edtBillRowCount"), 3);
        edtBillRowCount->setText(QStringLiteral("20"));
        addRow(g, 0, 0, QStringLiteral("单据录入行数（2…999）"), edtBillRowCount);
        bindSetting(QStringLiteral("BillRowCount"), edtBillRowCount);
        CostMode_Box = combo(tsSystem, QStringLiteral("CostMode_Box"),
                             {QStringLiteral("不使用同一成本算法"), QStringLiteral("加权平均法"), QStringLiteral("先进先出法"),
                              QStringLiteral("后进先出法"), QStringLiteral("手工指定法")});
        CostMode_Box->setCurrentIndex(0);
        addRow(g, 1, 0, QStringLiteral("是否使用同一成本算法"), CostMode_Box);
        connect(CostMode_Box, &QComboBox::activated, this, [this] { CostMode_BoxChange(); });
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
        cbxAutoBackup->setEditText(QString());
        addRow(g, 5, 0, QStringLiteral("是否使用系统自动备份"), cbxAutoBackup);
        bindSetting(QStringLiteral("AutoBackupDay"), cbxAutoBackup);
        edtBackupTime = lineEdit(tsSystem, QStringLiteral("edtBackupTime"));
        edtBackupTime->setToolTip(QStringLiteral("此时间之后退出才备份"));
        edtBackupTime->setPlaceholderText(QStringLiteral("17:00"));
        addRow(g, 6, 0, QStringLiteral("备份时间"), edtBackupTime);
        bindSetting(QStringLiteral("AutoBackupTime"), edtBackupTime);
        edtBackupTime->installEventFilter(this);
        cbxAutoDelBackup = combo(tsSystem, QStringLiteral("cbxAutoDelBackup"),
                                 {QStringLiteral("不使用自动删除备份"), QStringLiteral("自动删除一周前的备份"), QStringLiteral("自动删除一月前的备份")},
                                 true);
        cbxAutoDelBackup->setEditText(QString());
        addRow(g, 7, 0, QStringLiteral("是否使用自动删除备份"), cbxAutoDelBackup);
        bindSetting(QStringLiteral("AutoDelBackupDay"), cbxAutoDelBackup);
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

        cbUsePos = new QCheckBox(QStringLiteral("是否使用货位"), tsSystem);
        cbUsePos->setObjectName(QStringLiteral("cbUsePos"));
        cbUsePos->setChecked(true);
        g->addWidget(cbUsePos, 0, 4);
        bindSetting(QStringLiteral("UsePos"), cbUsePos);
        cbPosSimpleMode = new QCheckBox(QStringLiteral("简易货位模式"), tsSystem);
        cbPosSimpleMode->setObjectName(QStringLiteral("cbPosSimpleMode"));
        cbPosSimpleMode->setChecked(true);
        g->addWidget(cbPosSimpleMode, 0, 5);
        bindSetting(QStringLiteral("PosSimpleMode"), cbPosSimpleMode);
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
        auto* pic = new QGroupBox(QStringLiteral("商品图片压缩"), tsSystem);
        pic->setObjectName(QStringLiteral("gbPicture"));
        auto* pg = new QGridLayout(pic);
        cbxPictureQuality = combo(pic, QStringLiteral("cbxPictureQuality"),
                                  {QStringLiteral("200"), QStringLiteral("150"), QStringLiteral("100"), QStringLiteral("75"),
                                   QStringLiteral("50"), QStringLiteral("30")},
                                  true);
        cbxPictureQuality->setEditText(QStringLiteral("100"));
        addRow(pg, 0, 0, QStringLiteral("清晰度"), cbxPictureQuality);
        bindSetting(QStringLiteral("PictureQuality"), cbxPictureQuality);
        edtPictureWidth = intEdit(pic, QStringLiteral("edtPictureWidth"), QStringLiteral("600"));
        addRow(pg, 1, 0, QStringLiteral("宽"), edtPictureWidth);
        bindSetting(QStringLiteral("PictureWidth"), edtPictureWidth);
        edtPictureHeight = intEdit(pic, QStringLiteral("edtPictureHeight"), QStringLiteral("400"));
        addRow(pg, 2, 0, QStringLiteral("高"), edtPictureHeight);
        bindSetting(QStringLiteral("PictureHeight"), edtPictureHeight);
        g->addWidget(pic, 8, 3, 4, 3);
        g->setColumnStretch(1, 1);
        g->setColumnStretch(4, 1);
        g->setRowStretch(12, 1);
    }

    // 小数位数
    tsDecimal = newPage("tsDecimal", QStringLiteral("小数位数"));
    {
        auto* g = new QGridLayout(tsDecimal);
        const char* settings[5] = {"Qty_CustomDecimal", "Pri_CustomDecimal", "Sum_CustomDecimal", "Dis_CustomDecimal", "Tax_CustomDecimal"};
        const char* names[5] = {"edtQtyDecimal", "edtPriceDecimal", "edtSumDecimal", "edtDisDecimal", "edtTaxDecimal"};
        const char16_t* labels[5] = {u"数量小数位数(1…8)", u"单价小数位数(1…8)", u"金额小数位数(1…8)", u"折扣小数位数(1…8)",
                                     u"税率小数位数(1…8)"};
        for (int i = 0; i < 5; ++i) {
            edtDecimal[i] = lineEdit(tsDecimal, QString::fromLatin1(names[i]), 1);
            edtDecimal[i]->setText(QStringLiteral("1"));
            UpDown[i] = new QSpinBox(tsDecimal);
            UpDown[i]->setObjectName(QStringLiteral("UpDown") + QString::number(i + 1));
            UpDown[i]->setRange(0, 8);
            UpDown[i]->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
            UpDown[i]->setFixedWidth(18);
            UpDown[i]->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; }"));
            auto* box = new QWidget(tsDecimal);
            auto* h = new QHBoxLayout(box);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(0);
            h->addWidget(edtDecimal[i]);
            h->addWidget(UpDown[i]);
            edtDecimal[i]->setFixedWidth(40);
            h->addStretch();
            addRow(g, i, 0, QString::fromUtf16(labels[i]), box);
            m_labels.insert(edtDecimal[i], LabelOf(box));
            bindSetting(QString::fromLatin1(settings[i]), edtDecimal[i]);
            connect(UpDown[i], &QSpinBox::valueChanged, this, [this, i] { UpDownClick(i); });
            // The up-down starts from what the edit holds.
            connect(edtDecimal[i], &QLineEdit::textChanged, this, [this, i](const QString& t) {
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
        rgpRasureMode = new TRadioGroup(QStringLiteral("单据金额进位模式"), {QStringLiteral("四舍五入"), QStringLiteral("末尾截断")}, tsDecimal, 2);
        rgpRasureMode->setObjectName(QStringLiteral("rgpRasureMode"));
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

    // The three item pages.
    auto itemPage = [&](const char* page, const char* grid, const QString& caption, int tag, TStringExGrid*& out) {
        QWidget* p = newPage(page, caption);
        p->setProperty("Tag", tag);
        auto* v = new QVBoxLayout(p);
        v->setContentsMargins(2, 2, 2, 2);
        out = new TStringExGrid(p);
        out->setObjectName(QString::fromLatin1(grid));
        out->Name = QString::fromLatin1(grid);
        out->Tag = tag;
        v->addWidget(out);
        out->installEventFilter(this);
        out->OnDblClick = [this] { Input_GridDblClick(); };
        return p;
    };
    tsInput = itemPage("tsInput", "Input_Grid", QStringLiteral("录单配置"), 1, Input_Grid);
    tsQuery = itemPage("tsQuery", "Query_Grid", QStringLiteral("查账配置"), 2, Query_Grid);
    tsOther = itemPage("tsOther", "Other_Grid", QStringLiteral("其它配置"), 3, Other_Grid);
    SetupIDGrid = new TStringExGrid(this);
    SetupIDGrid->setObjectName(QStringLiteral("SetupIDGrid"));
    SetupIDGrid->Name = QStringLiteral("SetupIDGrid");
    SetupIDGrid->hide();

    // 行业配置
    tsVocation = newPage("tsVocation", QStringLiteral("行业配置"));
    {
        auto* v = new QVBoxLayout(tsVocation);
        rgpVocation = new TRadioGroup(QStringLiteral("软件行业性质"),
                                      {QStringLiteral("通用行业 (通用的进、销、存、财功能)"), QStringLiteral("科技行业 (电脑、电子、家电、手机等)"),
                                       QStringLiteral("钢材行业 (钢材、建材、水泥、煤炭等)")},
                                      tsVocation);
        rgpVocation->setObjectName(QStringLiteral("rgpVocation"));
        rgpVocation->OnClick = [this] { rgpVocationClick(); };
        v->addWidget(rgpVocation);
        bindSetting(QStringLiteral("UseVocation"), rgpVocation);
        pnlMemos = new QStackedWidget(tsVocation);
        for (int i = 0; i < 4; ++i) {
            auto* m = new QLabel(pnlMemos);
            m->setObjectName(QStringLiteral("pnlMemo") + QString::number(i));
            m->setWordWrap(true);
            pnlMemos->addWidget(m);
        }
        v->addWidget(pnlMemos, 1);
    }

    // 支付接口
    tsPay = newPage("tsPay", QStringLiteral("支付接口"));
    {
        auto* v = new QVBoxLayout(tsPay);
        auto* wx = new QGroupBox(QStringLiteral("微信支付配置"), tsPay);
        auto* wg = new QGridLayout(wx);
        edtWeiXinAppID = lineEdit(wx, QStringLiteral("edtWeiXinAppID"), 50);
        addRow(wg, 0, 0, QStringLiteral("企业ID(AppID)："), edtWeiXinAppID);
        bindSetting(QStringLiteral("PAY_WeiXinAppID"), edtWeiXinAppID);
        edtWeiXinKey = lineEdit(wx, QStringLiteral("edtWeiXinKey"), 50);
        edtWeiXinKey->setEchoMode(QLineEdit::Password);
        addRow(wg, 1, 0, QStringLiteral("API密钥(key)："), edtWeiXinKey);
        bindSetting(kKeySetting, edtWeiXinKey);
        edtWeiXinMchID = lineEdit(wx, QStringLiteral("edtWeiXinMchID"), 50);
        addRow(wg, 2, 0, QStringLiteral("商户号(MCHID)："), edtWeiXinMchID);
        bindSetting(QStringLiteral("PAY_WeiXinMchID"), edtWeiXinMchID);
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
        bbZvqPaySetup = new QPushButton(QStringLiteral("联盟支付参数配置"), zvq);
        bbZvqPaySetup->setObjectName(QStringLiteral("bbZvqPaySetup"));
        zl->addWidget(bbZvqPaySetup);
        zl->addStretch();
        v->addWidget(zvq);
        v->addStretch();
        connect(Button1, &QPushButton::clicked, this, &TfrmSystemConfig::Button1Click);
        connect(Button2, &QPushButton::clicked, this, &TfrmSystemConfig::Button2Click);
        connect(bbZvqPaySetup, &QPushButton::clicked, this, &TfrmSystemConfig::bbZvqPaySetupClick);
    }

    // 报警设置
    tsWarn = newPage("tsWarn", QStringLiteral("报警设置"));
    {
        auto* g = new QGridLayout(tsWarn);
        struct Row
        {
            const char* setting;
            const char* name;
            const char16_t* label;
            QLineEdit** edit;
        };
        const Row rows[] = {
            {"BusinessLicenseWarn", "edtBusinessLicenseWarn", u"许可证报警天数", &edtBusinessLicenseWarn},
            {"ApprobateLicenseWarn", "edtApprobateLicenseWarn", u"营业执照报警天数", &edtApprobateLicenseWarn},
            {"BuyOrderWarnDay", "edtBuyOrderWarnDay", u"采购订单提前报警天数", &edtBuyOrderWarnDay},
            {"SaleOrderWarnDay", "edtSaleOrderWarnDay", u"销售订单提前报警天数", &edtSaleOrderWarnDay},
        };
        int i = 0;
        for (const Row& r : rows) {
            *r.edit = intEdit(tsWarn, QString::fromLatin1(r.name), QStringLiteral("0"));
            addRow(g, i++, 0, QString::fromUtf16(r.label), *r.edit, QStringLiteral("天"));
            bindSetting(QString::fromLatin1(r.setting), *r.edit);
        }
        g->setColumnStretch(3, 1);
        g->setRowStretch(4, 1);
    }

    // Picker edits.
    bindPicker(MenKtypeEdit, &FMenStockID, &FStoreText, [this] { MenKtypeEditButtonClick(); });
    bindPicker(edtCenter, &FCenterID, &FCenterText, [this] { edtCenterButtonClick(); });
    bindPicker(edtAliBaAccount, &FAliBaAccountID, &FAliBaAccountText, [this] { edtAliBaAccountDblClick(); });
    bindPicker(edtWeiXinAccount, &FWeiXinAccountID, &FWeiXinAccountText, [this] { edtWeiXinAccountDblClick(); });
    edtSaleScope->setClearButtonEnabled(false);
}

// ---- opening ------------------------------------------------------------------------------------

void TfrmSystemConfig::Execute()
{
    MenKtypeEdit->setEnabled(RunMode == QLatin1Char('m'));
    OK_Button->setEnabled(OnlineMode());
    PageControl->setTabVisible(PageControl->indexOf(tsVocation), false);
    InitGrids();
    Input_Grid->LoadColLayout(QStringLiteral("1"));
    Query_Grid->LoadColLayout(QStringLiteral("2"));
    Other_Grid->LoadColLayout(QStringLiteral("3"));
    QCoreApplication::processEvents();
    if (LoadSettings()) {
        FillItemGrids();
        PageControl->setCurrentWidget(tsSystem);
    }
}

void TfrmSystemConfig::InitGrids()
{
    // No fixed column: the first column ("行号") is a data column with its own caption.
    for (TStringExGrid* g : {Input_Grid, Query_Grid, Other_Grid, SetupIDGrid})
        g->SetFixedCols(0);
    for (TStringExGrid* g : {Input_Grid, Query_Grid, Other_Grid}) {
        g->InitColumns(3, {QStringLiteral("RowNo"), QStringLiteral("ShortName"), QStringLiteral("STATS")},
                       {QStringLiteral("行号"), QStringLiteral("配置类名"), QStringLiteral("允许")}, {37, 298, 48});
        if (const int at = g->IndexOfColID(2); at >= 0) {
            TGridCol* c = g->GridCols()->Items(at);
            c->CheckValue = QStringLiteral("True");
            c->SetControlType(ctCheck);
        }
        g->SetOptions((g->Options() | goRowSelect) & ~TGridOptions(goEditing));
        g->AutoColWidth = false;
        const int widths[3] = {37, 298, 48};
        for (int i = 0; i < 3; ++i)
            g->SetColWidths(i, widths[i]);
    }
    SetupIDGrid->InitColumns(5, {QStringLiteral("Order"), QStringLiteral("Page"), QStringLiteral("Row"), QStringLiteral("State"), QStringLiteral("Spare")},
                             {QStringLiteral("对应ORDER号"), QStringLiteral("对应的页号"), QStringLiteral("对应的行号"), QStringLiteral("对应状态"), QString()});
}

bool TfrmSystemConfig::OpenSQL(const QString& SQL, TClientDataSet* DataSet, bool Fetch)
{
    DataSet->Close();
    DataSet->Params.Clear();
    int result = -1;
    if (!DataModule1 || !DataModule1->TryCall(disp::ExecSQL, SQL, Var(result)) || result != 0)
        return false;
    return !Fetch || DataModule1->TryOpen(DataSet);
}

bool TfrmSystemConfig::isBeforeOpened() const
{
    QString v;
    settingTextFromServer(QStringLiteral("INIOVER"), v);
    return StrToIntDef0(v) != 1;
}

// The length of an edit limits typing only: a longer stored value is shown and written back
// whole (the edit's limit grows to hold it).
void TfrmSystemConfig::showStored(QLineEdit* Edit, const QString& Value)
{
    if (Edit->maxLength() < Value.size())
        Edit->setMaxLength(Value.size());
    Edit->setText(Value);
}

void TfrmSystemConfig::setText(const QString& Setting, const QString& Value)
{
    if (auto* e = qobject_cast<QLineEdit*>(ControlOf(Setting)))
        showStored(e, Value);
}

void TfrmSystemConfig::applyLoaded(const QString& Name, const QString& Value)
{
    // Values are taken exactly as stored: keys, tax numbers and ids are case-sensitive.
    if (Name.compare(QLatin1String("SameCostingMode"), Qt::CaseInsensitive) == 0) {
        // Blank or not a number: no common method.
        bool number = false;
        const int mode = Value.trimmed().toInt(&number);
        const int index = CostingIndexOfMode(number ? mode : -1);
        if (index >= 0)
            CostMode_Box->setCurrentIndex(index);
        return;
    }
    if (Name.compare(kKeySetting, Qt::CaseInsensitive) == 0)
        return;   // read through the server, which opens it
    const SettingDef* d = settingDef(Name);
    if (!d)
        return;
    const QString name = QString::fromLatin1(d->name);
    QWidget* w = ControlOf(name);
    switch (d->kind) {
    case Kind::Text:
        setText(name, Value);
        break;
    case Kind::IntEdit:
        setText(name, QString::number(StrToIntDef0(Value)));
        break;
    case Kind::FloatEdit:
        setText(name, QString::number(StrToFloatDef0(Value), 'g', 15));
        break;
    case Kind::ComboIndex:
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            const int i = StrToIntDef0(Value);
            c->setCurrentIndex(i >= 0 && i < c->count() ? i : -1);
            m_storedIndex.insert(c, i);
        }
        break;
    case Kind::RadioIndex:
        if (auto* r = qobject_cast<TRadioGroup*>(w)) {
            // The Tag keeps the value as loaded: an index without a button is written back as it was.
            r->SetItemIndex(StrToIntDef0(Value));
            r->Tag = StrToIntDef0(Value);
        }
        break;
    case Kind::CheckExact:
        if (auto* c = qobject_cast<QCheckBox*>(w))
            c->setChecked(Value == QLatin1String("True"));
        break;
    case Kind::CheckTrue:
        if (auto* c = qobject_cast<QCheckBox*>(w))
            c->setChecked(Value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        break;
    case Kind::ComboText:
    case Kind::ComboTextInt:
    case Kind::Backup:
        if (auto* c = qobject_cast<QComboBox*>(w))
            c->setEditText(Value);
        break;
    case Kind::Field:
        if (name == QLatin1String("MenStockID"))
            FMenStockID = Value;
        else if (name == QLatin1String("CenterID"))
            FCenterID = Value;
        else if (name == QLatin1String("PAY_AliBaAccountID"))
            FAliBaAccountID = Value;
        else if (name == QLatin1String("PAY_WeiXinAccountID"))
            FWeiXinAccountID = Value;
        break;
    }
}

bool TfrmSystemConfig::ReadSettingRows(const std::function<void(const QString&, const QString&)>& Each)
{
    BasicDataSet->Close();
    int result = -1;
    if (!DataModule1 || !DataModule1->TryCall(disp::OpenBasicQuery, GetOperatorID(), GetCompanyID(), QStringLiteral("AAAAAFH"), Var(result)))
        return false;
    if (!CheckResultCode(result) || !DataModule1->TryOpen(BasicDataSet))
        return false;
    TField* nameField = BasicDataSet->FindField(QStringLiteral("Name"));
    TField* valueField = BasicDataSet->FindField(QStringLiteral("Value"));
    if (!nameField)
        nameField = BasicDataSet->FindField(QStringLiteral("SUBNAME"));
    if (!valueField)
        valueField = BasicDataSet->FindField(QStringLiteral("SUBVALUE"));
    // Values are passed exactly as stored: keys, tax numbers and ids are case-sensitive.
    for (BasicDataSet->First(); nameField && valueField && !BasicDataSet->Eof(); BasicDataSet->Next())
        Each(nameField->AsString(), valueField->AsString());
    BasicDataSet->Close();
    return true;
}

bool TfrmSystemConfig::LoadSettings()
{
    rgpVocation->SetItemIndex(0);
    if (!ReadSettingRows([this](const QString& Name, const QString& Value) { applyLoaded(Name, Value); }))
        return false;
    BasicDataSet->Close();
    const bool opened = !isBeforeOpened();
    settingsLoaded(opened);
    // A read that failed leaves the value invalid; the save then keeps the stored key unless a
    // new one is typed, so an unreadable moment never erases it.
    QVariant key;
    GetServerConfig(kKeySetting, QString(), key);
    m_keyRead = key.isValid();
    edtWeiXinKey->setText(key.toString());

    QString name;
    GetLongName(QStringLiteral("AAAAAEO"), FMenStockID, name);
    MenKtypeEdit->setText(name);
    name.clear();
    GetLongName(QStringLiteral("AAAAABY"), FCenterID, name);
    edtCenter->setText(name);
    if (FAliBaAccountID.trimmed().isEmpty())
        FAliBaAccountID = kAliBaDefaultAccount;
    if (FWeiXinAccountID.trimmed().isEmpty())
        FWeiXinAccountID = kWeiXinDefaultAccount;
    name.clear();
    GetLongName(QStringLiteral("AAAAAAC"), FAliBaAccountID, name);
    edtAliBaAccount->setText(name);
    name.clear();
    GetLongName(QStringLiteral("AAAAAAC"), FWeiXinAccountID, name);
    edtWeiXinAccount->setText(name);

    if (opened)
        for (QWidget* w : std::initializer_list<QWidget*>{CostMode_Box, rgpVocation, edtCenter, cbUsePos, cbPosSimpleMode, PosMode_Box, edtPosName})
            w->setEnabled(false);
    if (!cbUsePos->isChecked())
        for (QWidget* w : std::initializer_list<QWidget*>{PosMode_Box, edtPosName, cbPosSimpleMode})
            w->setEnabled(false);
    const bool shop = RunMode == QLatin1Char('j') || RunMode == QLatin1Char('m');
    edtCenter->setVisible(!shop);
    for (auto it = m_labels.cbegin(); it != m_labels.cend(); ++it)
        if (it.key() != cbxCorpType)
            it.value()->setVisible(!it.key()->isHidden());

    BasicDataSet->Close();
    int result = -1;
    if (!DataModule1->TryCall(disp::OpenBasicQuery, GetOperatorID(), GetCompanyID(), QStringLiteral("AAAAAFQ Order By [Order]"), Var(result)))
        return false;
    return CheckResultCode(result);
}

void TfrmSystemConfig::FillItemGrids()
{
    TStringExGrid* grids[3] = {Input_Grid, Query_Grid, Other_Grid};
    for (TStringExGrid* g : grids)
        g->ClearData();
    SetupIDGrid->ClearData();
    if (!DataModule1->TryOpen(BasicDataSet))
        return;
    int counters[3] = {1, 1, 1};
    int index = 1;
    int lastRow = 1;
    try {
        for (BasicDataSet->First(); !BasicDataSet->Eof(); BasicDataSet->Next()) {
            const int stats = BasicDataSet->FieldByName(QStringLiteral("STATS"))->AsInteger();
            const int page = BasicDataSet->FieldByName(QStringLiteral("NUMBER"))->AsInteger();
            const int order = BasicDataSet->FieldByName(QStringLiteral("Order"))->AsInteger();
            const QString caption = BasicDataSet->FieldByName(QStringLiteral("ShortName"))->AsString();
            const QString state = stats == 1 ? QStringLiteral("True") : QString();
            if (page >= 1 && page <= 3) {
                TStringExGrid* g = grids[page - 1];
                const int row = counters[page - 1]++;
                if (g->RowCount() <= row + 1)
                    g->SetRowCount(row + 2);
                g->SetCellByColID(0, row, QString::number(row));
                g->SetCellByColID(1, row, caption);
                g->SetCellByColID(2, row, state);
                lastRow = row;
            }
            if (SetupIDGrid->RowCount() <= index + 1)
                SetupIDGrid->SetRowCount(index + 2);
            SetupIDGrid->SetCellByColID(0, index, QString::number(order));
            SetupIDGrid->SetCellByColID(1, index, QString::number(page));
            SetupIDGrid->SetCellByColID(2, index, QString::number(lastRow));
            SetupIDGrid->SetCellByColID(3, index, state);
            ++index;
        }
    } catch (const EDatabaseError&) {
    }
    BasicDataSet->Close();
    for (int i = 0; i < 3; ++i)
        grids[i]->SetRowCount(std::max(17, counters[i] + 1));
    SetupIDGrid->SetRowCount(std::max(17, index + 1));
}

// ---- saving -------------------------------------------------------------------------------------

bool TfrmSystemConfig::SaveSettings()
{
    TSettingEntries entries;
    entries.BillRowCount = edtBillRowCount->text();
    for (int i = 0; i < 5; ++i)
        entries.Decimals[i] = edtDecimal[i]->text();
    entries.NetworkID = edtNetworkID->text();
    entries.BarCutRight = edtBarCutRight->text();
    const TSettingCheck check = CheckSettingEntries(entries);
    if (!check.Field.isEmpty()) {
        ShowMsg(QStringLiteral("警告"), check.Message, QStringLiteral("myok"));
        if (QWidget* w = ControlOf(check.Field); w && w->isEnabled() && w->isVisible())
            w->setFocus();
        QGuiApplication::restoreOverrideCursor();
        return false;
    }
    // A blank network id is stored empty; a valid one as plain digits.
    edtNetworkID->setText(entries.NetworkID.trimmed().isEmpty() ? QString() : entries.NetworkID);
    edtBarCutRight->setText(entries.BarCutRight);

    const bool shop = RunMode == QLatin1Char('j') || RunMode == QLatin1Char('m');
    for (const SettingDef& d : kSettings) {
        const QString name = QString::fromLatin1(d.name);
        const QString description = QString::fromUtf16(d.description);
        QWidget* w = ControlOf(name);
        if (w == edtWeiXinKey && !m_keyRead && edtWeiXinKey->text().isEmpty())
            continue;
        QVariant value;
        switch (d.kind) {
        case Kind::Text:
            value = qobject_cast<QLineEdit*>(w)->text();
            break;
        case Kind::IntEdit:
            value = StrToIntDef0(qobject_cast<QLineEdit*>(w)->text());
            break;
        case Kind::FloatEdit:
            value = StrToFloatDef0(qobject_cast<QLineEdit*>(w)->text());
            break;
        case Kind::ComboIndex: {
            const int i = qobject_cast<QComboBox*>(w)->currentIndex();
            // A stored index the combo has no item for is written back as it was.
            value = i >= 0 ? i : m_storedIndex.value(w, i);
            break;
        }
        case Kind::RadioIndex: {
            const auto* r = qobject_cast<TRadioGroup*>(w);
            value = QString::number(r->ItemIndex() >= 0 ? r->ItemIndex() : r->Tag);
            break;
        }
        case Kind::CheckExact:
        case Kind::CheckTrue:
            value = qobject_cast<QCheckBox*>(w)->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
            break;
        case Kind::ComboText:
            value = qobject_cast<QComboBox*>(w)->currentText();
            break;
        case Kind::ComboTextInt:
            value = StrToIntDef0(qobject_cast<QComboBox*>(w)->currentText());
            break;
        case Kind::Backup: {
            auto* c = qobject_cast<QComboBox*>(w);
            value = c->currentText().trimmed().isEmpty() ? QString() : ::BackupChoiceToDays(c == cbxAutoBackup ? 0 : 1, c->currentText());
            break;
        }
        case Kind::Field:
            if (name == QLatin1String("MenStockID"))
                value = FMenStockID;
            else if (name == QLatin1String("CenterID") || name == QLatin1String("ShopID")) {
                if (shop)
                    continue;
                value = FCenterID;
            } else if (name == QLatin1String("PAY_AliBaAccountID"))
                value = FAliBaAccountID;
            else if (name == QLatin1String("PAY_WeiXinAccountID"))
                value = FWeiXinAccountID;
            else if (name == QLatin1String("LastBakupDate")) {
                QString last;
                settingTextFromServer(name, last);
                if (!last.isEmpty())
                    continue;
                value = GetLoginDate().toString(QStringLiteral("yyyy-MM-dd"));
            }
            break;
        }
        SetServerConfig(name, value, description);
    }

    int result = -1;
    const int mode = CostingModeOfIndex(CostMode_Box->currentIndex());
    if (!DataModule1->TryCall(disp::SetSameCostingMode, GetOperatorID(), GetCompanyID(), mode, Var(result)) || !CheckResultCode(result))
        return false;

    for (int n = 1; n <= 300; ++n)
        FItemStates[size_t(n)] = GetSysConfig(n) ? 1 : 0;
    for (int r = 1; r < SetupIDGrid->RowCount(); ++r) {
        const QString order = SetupIDGrid->GetCellByColID(0, r).trimmed();
        if (order.isEmpty())
            continue;
        const int n = StrToIntDef0(order);
        if (n >= 1 && n <= 300)
            FItemStates[size_t(n)] = SetupIDGrid->GetCellByColID(3, r).trimmed().isEmpty() ? 0 : 1;
    }
    ApplyItemDependencies();
    for (const TItemBlock& b : ItemBlocks(FItemStates)) {
        result = 0;
        if (!saveBlock(b, result, std::make_index_sequence<30>{}))
            return false;
        if (result == -1) {
            ShowMsg(QStringLiteral("提示信息"), QStringLiteral("数据库中无记录！"), QStringLiteral("myok"));
            return false;
        }
    }
    return true;
}

void TfrmSystemConfig::ApplyItemDependencies()
{
    ::ApplyItemDependencies(FItemStates);
}

void TfrmSystemConfig::OK_ButtonClick()
{
    if (!SaveSettings())
        return;
    LoadSystemConfig();
    if (SystemConfigSavedProc)
        SystemConfigSavedProc();
    closeForm();
}

void TfrmSystemConfig::Close_ButtonClick()
{
    closeForm();
}

void TfrmSystemConfig::closeForm()
{
    // As an MDI child the sub-window closes, taking the form with it.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

// ---- pickers ------------------------------------------------------------------------------------

bool TfrmSystemConfig::pickOne(QChar Kind, QChar Mode, const QString& Root, QString& SelfID, QString& LongName)
{
    if (!SelectBasicProc) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("基本信息选择功能暂不可用。"), QStringLiteral("myok"));
        return false;
    }
    TPickRequest r;
    r.Kind = Kind;
    r.Mode = Mode;
    r.RootID = Root;
    r.Options = 1;
    QList<TPickedRecord> picked;
    if (!SelectBasicProc(r, picked) || picked.isEmpty())
        return false;
    SelfID = picked.first().SelfID;
    LongName = picked.first().LongName;
    return true;
}

void TfrmSystemConfig::MenKtypeEditButtonClick()
{
    QString id, name;
    if (!pickOne(QLatin1Char('K'), QLatin1Char('0'), QString(), id, name))
        return;
    FMenStockID = id;
    MenKtypeEdit->setText(name);
    FStoreText = MenKtypeEdit->text();
}

void TfrmSystemConfig::edtCenterButtonClick()
{
    QString id, name;
    if (!pickOne(QLatin1Char('B'), QLatin1Char('0'), QString(), id, name))
        return;
    int result = -1;
    const QString sql = QStringLiteral("SELECT 1 FROM AAAAABY WHERE StockID <> '' AND SelfID = ") + services::Lit(id);
    if (!DataModule1->TryCall(disp::ExecSQL, sql, Var(result)) || result != 0) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("往来单位[") + name + QStringLiteral("]没有选择对应仓库，不能设置为总部仓库！"),
                QStringLiteral("myok"));
        return;
    }
    FCenterID = id;
    edtCenter->setText(name);
    FCenterText = edtCenter->text();
}

// Both payment accounts are chosen under the bank-deposit account.
void TfrmSystemConfig::pickAccount(TPickEdit* Edit, QString& ID, QString& Text)
{
    QString id, name;
    if (!pickOne(QLatin1Char('A'), QLatin1Char('0'), QStringLiteral("0000100004"), id, name))
        return;
    ID = id;
    Edit->setText(name);
    Text = name;
}

void TfrmSystemConfig::edtAliBaAccountDblClick()
{
    pickAccount(edtAliBaAccount, FAliBaAccountID, FAliBaAccountText);
}

void TfrmSystemConfig::edtWeiXinAccountDblClick()
{
    pickAccount(edtWeiXinAccount, FWeiXinAccountID, FWeiXinAccountText);
}

// ---- other handlers -----------------------------------------------------------------------------

void TfrmSystemConfig::CostMode_BoxChange()
{
    if (CostMode_Box->currentIndex() == 1)
        ShowMsg(QStringLiteral("提示信息"),
                QStringLiteral("如果您选择了加权平均算法，我们将在保存数据时为您自动的合并\n库存商品，如果您不想合并，请不要统一的使用加权平均算法！"),
                QStringLiteral("myok"));
}

void TfrmSystemConfig::cbxAutoBackupChange(int Which)
{
    QCoreApplication::postEvent(this, new BackupEvent(Which));
}

void TfrmSystemConfig::BackupChoiceToDays(int Which)
{
    QComboBox* c = Which == 0 ? cbxAutoBackup : cbxAutoDelBackup;
    c->setEditText(::BackupChoiceToDays(Which, c->currentText()));
}

void TfrmSystemConfig::customEvent(QEvent* Event)
{
    if (Event->type() == kBackupEvent)
        BackupChoiceToDays(static_cast<BackupEvent*>(Event)->which);
}

bool TfrmSystemConfig::edtBackupTimeExit()
{
    const QString t = edtBackupTime->text().trimmed();
    if (t.isEmpty())
        return true;
    for (const char* f : {"H:mm", "H:mm:ss", "H:m", "H:m:s"})
        if (QTime::fromString(t, QString::fromLatin1(f)).isValid())
            return true;
    ShowMsg(QString(), QStringLiteral("你所输入的时间格式不正确，请重新输入，正确的格式如[17:00]！"), QStringLiteral("myok"));
    edtBackupTime->setFocus();
    return false;
}

void TfrmSystemConfig::PosMode_BoxChange()
{
    edtPosName->setText(PosMode_Box->currentText());
}

void TfrmSystemConfig::cbUsePosClick()
{
    const bool on = cbUsePos->isChecked();
    edtPosName->setEnabled(on);
    PosMode_Box->setEnabled(on);
    cbPosSimpleMode->setEnabled(on);
}

void TfrmSystemConfig::UpDownClick(int Kind)
{
    edtDecimal[Kind]->setText(QString::number(UpDown[Kind]->value()));
}

TStringExGrid* TfrmSystemConfig::activeItemGrid() const
{
    switch (PageControl->currentWidget()->property("Tag").toInt()) {
    case 1:
        return Input_Grid;
    case 2:
        return Query_Grid;
    case 3:
        return Other_Grid;
    default:
        return nullptr;
    }
}

void TfrmSystemConfig::Input_GridDblClick()
{
    TStringExGrid* g = activeItemGrid();
    if (!g)
        return;
    const int row = g->Row();
    if (g->GetCellByColID(0, row).trimmed().isEmpty())
        return;
    const QString state = g->GetCellByColID(2, row).isEmpty() ? QStringLiteral("True") : QString();
    g->SetCellByColID(2, row, state);
    const QString tag = QString::number(g->Tag), rowText = QString::number(row);
    for (int r = 1; r < SetupIDGrid->RowCount(); ++r)
        if (SetupIDGrid->GetCellByColID(1, r) == tag && SetupIDGrid->GetCellByColID(2, r) == rowText) {
            SetupIDGrid->SetCellByColID(3, r, state);
            break;
        }
}

void TfrmSystemConfig::rgpVocationClick()
{
    const int i = rgpVocation->ItemIndex();
    if (i >= 0 && i < pnlMemos->count())
        pnlMemos->setCurrentIndex(i);
}

void TfrmSystemConfig::Button1Click()
{
    SetServerConfig(QStringLiteral("PAY_WeiXinAppID"), edtWeiXinAppID->text(), QStringLiteral("微信支付企业ID(AppID)"));
    SetServerConfig(kKeySetting, edtWeiXinKey->text(), QStringLiteral("微信支付企业密码(Key)"));
    SetServerConfig(QStringLiteral("PAY_WeiXinMchID"), edtWeiXinMchID->text(), QStringLiteral("微信支付商户号(MCHID)"));
    if (!ShowWeiXinPay) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("微信支付功能暂不可用。"), QStringLiteral("myok"));
        return;
    }
    double amount = 0.01;
    ShowWeiXinPay(QStringLiteral("WX") + seam::now().toString(QStringLiteral("yyyyMMddhhmmss")), amount, 0.01);
}

void TfrmSystemConfig::Button2Click()
{
    SetServerConfig(QStringLiteral("PAY_AliBaAppID"), edtAliBaAppID->text(), QStringLiteral("支付宝企业ID(AppID)"));
    SetServerConfig(QStringLiteral("PAY_AliBaKeyFile"), edtAliBaKeyFile->text(), QStringLiteral("支付宝企业密匙(Key)"));
    if (!ShowAliPay) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("支付宝支付功能暂不可用。"), QStringLiteral("myok"));
        return;
    }
    double amount = 0.01;
    ShowAliPay(QStringLiteral("ALi") + seam::now().toString(QStringLiteral("yyyyMMddhhmmss")), amount);
}

void TfrmSystemConfig::bbZvqPaySetupClick()
{
    QString program;
    QStringList args;
    PaySetupCommand(QCoreApplication::applicationDirPath(), program, args);
    if (!PaySetupProc) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("联盟支付参数配置功能暂不可用。"), QStringLiteral("myok"));
        return;
    }
    if (!PaySetupProc(program, args))
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("无法启动联盟支付参数配置：") + program, QStringLiteral("myok"));
}

// ---- keys and focus -----------------------------------------------------------------------------

// Entering and leaving an edit count only for moves inside the form: a message box or picker
// window taking the focus is no exit (and its own message would otherwise repeat itself).
static bool movesInsideForm(QEvent* Event)
{
    if (Event->type() != QEvent::FocusIn && Event->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason r = static_cast<QFocusEvent*>(Event)->reason();
    return r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason;
}

bool TfrmSystemConfig::eventFilter(QObject* Watched, QEvent* Event)
{
    for (PickBinding& p : m_pickers) {
        if (Watched != p.Edit)
            continue;
        if (Event->type() == QEvent::KeyPress && p.Edit->property("PickOnEnter").toBool()) {
            const int key = static_cast<QKeyEvent*>(Event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && p.Edit->OnPick) {
                p.Edit->OnPick();
                return true;
            }
        }
        if (!movesInsideForm(Event))
            return false;
        if (Event->type() == QEvent::FocusIn)
            *p.Remembered = p.Edit->text();
        else {
            if (p.Edit->text().isEmpty()) {
                p.ID->clear();
                p.Remembered->clear();
            } else
                p.Edit->setText(*p.Remembered);
        }
        return false;
    }
    if (Watched == edtBackupTime && Event->type() == QEvent::FocusOut && movesInsideForm(Event)) {
        edtBackupTimeExit();
        return false;
    }
    for (TStringExGrid* g : {Input_Grid, Query_Grid, Other_Grid}) {
        if (Watched == g && Event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(Event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                Input_GridDblClick();
                return true;
            }
            if (key == Qt::Key_Escape) {
                closeForm();
                return true;
            }
        }
    }
    return TfrmBaseForm::eventFilter(Watched, Event);
}

void TfrmSystemConfig::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    // Only the item grids close on Escape; a dialog's own Escape would hide the form and leave
    // its MDI window empty.
    if (Event->key() == Qt::Key_Escape)
        return;
    TfrmBaseForm::keyPressEvent(Event);
}

void TfrmSystemConfig::closeEvent(QCloseEvent* Event)
{
    TfrmBaseForm::closeEvent(Event);
}

void TfrmSystemConfig::resizeEvent(QResizeEvent* Event)
{
    TfrmBaseForm::resizeEvent(Event);
    if (IsMdiChild())
        FormWindow()->raise();
}
