/*
 * Converts configuration values between stored text and control contents, and works out what a
 * save may send, as functions that keep nothing between calls but constant tables. One table gives
 * each setting a kind; the load and save helpers branch on that kind, so both directions have to
 * be given the same one. Item states live in one array indexed by item number: index rows
 * overwrite entries, the dependency rule then clears some, and the block split copies the result,
 * so a save needs these steps in that order.
 */
#include "uSysConfigRules.h"
#include "uMathPublic.h"
#include <QTime>

TSettingCheck CheckSettingEntries(TSettingEntries& e)
{
    // Text that is no number reads as 0, so "x" fails here for being below 2, while the decimal
    // counts further down accept it as 0.
    const int rows = StrToIntDef0(e.BillRowCount);
    if (rows < 2 || rows > 999)
        return {QStringLiteral("BillRowCount"), QStringLiteral("主表格录入行数必须在2-999之间")};
    // Names, messages and Decimals are matched by position, so all three must keep the same order.
    static const char* const names[5] = {"Qty_CustomDecimal", "Pri_CustomDecimal", "Sum_CustomDecimal", "Dis_CustomDecimal",
                                         "Tax_CustomDecimal"};
    static const char16_t* const messages[5] = {u"数量自定义小数位数0-8之间", u"单价自定义小数位数0-8之间", u"金额自定义小数位数0-8之间",
                                                u"折扣自定义小数位数0-8之间", u"税率自定义小数位数0-8之间"};
    for (int i = 0; i < 5; ++i) {
        const int n = StrToIntDef0(e.Decimals[i]);
        if (n < 0 || n > 8)
            return {QString::fromLatin1(names[i]), QString::fromUtf16(messages[i])};
    }
    // Blank is told apart from 0: a blank id passes and stays blank, but "0" or "x" fails the
    // range.
    const bool hasNetwork = !e.NetworkID.trimmed().isEmpty();
    const int network = StrToIntDef0(e.NetworkID);
    if (hasNetwork && (network < 1 || network > 999))
        return {QStringLiteral("NetworkID"), QStringLiteral("网点ID数必须是在1-999之间")};
    const int cut = StrToIntDef0(e.BarCutRight);
    if (cut < 0 || cut > 10)
        return {QStringLiteral("BarCutRight"), QStringLiteral("条码扫描去尾数必须在0-10之间")};
    // Rewriting waits until every check has passed, so a failed check leaves the entries as typed.
    if (hasNetwork)
        e.NetworkID = QString::number(network);
    e.BarCutRight = QString::number(cut);
    return {};
}

// Matches the combo's exact wording first, then falls back to reading the text as a number. Any
// Which other than 0 selects the delete list.
QString BackupChoiceToDays(int Which, const QString& Text)
{
    struct Choice
    {
        const char16_t* text;
        int days;
    };
    // Here 0 already means a prompt on each exit, so switching backups off needs -1; in the delete
    // list 0 itself means off.
    static const Choice backup[] = {{u"不使用系统自动备份", -1}, {u"每次退出提示备份", 0}, {u"每天自动备份一次", 1},
                                    {u"一周自动备份一次", 7},    {u"一月自动备份一次", 30}};
    static const Choice remove[] = {{u"不使用自动删除备份", 0}, {u"自动删除一周前的备份", 7}, {u"自动删除一月前的备份", 30}};
    const auto find = [&](const auto& list) -> QString {
        for (const Choice& c : list)
            if (Text == QString::fromUtf16(c.text))
                return QString::number(c.days);
        // Text that matches no choice counts as a typed day count, so "15" gives "15".
        return QString::number(StrToIntDef0(Text));
    };
    return Which == 0 ? find(backup) : find(remove);
}

// Shifts by one so that mode -1, no common method, becomes item 0. Mode 3 gives index 4, and mode
// 4 gives -1 because the combo has no such item.
int CostingIndexOfMode(int Mode)
{
    return Mode >= -1 && Mode <= 3 ? Mode + 1 : -1;
}

// The reverse shift. Item 0 and an index outside 0..4 both give mode -1, so the result cannot tell
// them apart.
int CostingModeOfIndex(int Index)
{
    return Index >= 0 && Index <= 4 ? Index - 1 : -1;
}

// Works one way: clearing item 100 does not bring 9 and 26 back. Run it after the index rows are
// applied, or a later row could switch them on again.
void ApplyItemDependencies(TItemStates& States)
{
    if (States[100] == 1) {
        States[9] = 0;
        States[26] = 0;
    }
}

QList<TItemBlock> ItemBlocks(const TItemStates& States)
{
    struct Range
    {
        const char* name;
        int first, count;
    };
    // Each range starts where the one before ends (91 + 10 = 101), so no item is skipped or sent
    // twice. A count must not exceed the 30 entries of a block.
    static const Range ranges[] = {
        {"AAAAAFQ", 1, 30},         {"USEROPTION2", 31, 30},   {"USEROPTION3", 61, 30},   {"USEROPTION4", 91, 10},
        {"USEROPTION10", 101, 30},  {"USEROPTION11", 131, 30}, {"USEROPTION12", 161, 30}, {"USEROPTION13", 191, 10},
        {"USEROPTION20", 201, 30},  {"USEROPTION21", 231, 30}, {"USEROPTION22", 261, 30}, {"USEROPTION23", 291, 10},
    };
    QList<TItemBlock> out;
    for (const Range& r : ranges) {
        TItemBlock b;
        b.Name = QString::fromLatin1(r.name);
        // Item 105 lands in the block starting at 101, at entry 4. Blocks of 10 items leave their
        // last 20 entries at 0.
        for (int i = 0; i < r.count; ++i)
            b.States[size_t(i)] = States[size_t(r.first + i)];
        out << b;
    }
    return out;
}

const QList<TSettingDef>& SettingDefs()
{
    // Names must stay unique in any case, since the look-up ignores case and stops at the first
    // match. Settings such as NetworkID are Text although they hold numbers, so they are sent as
    // text.
    static const QList<TSettingDef> defs = {
        {"CO_Address", u"公司地址", TSettingKind::Text},
        {"CO_ShortName", u"公司简名", TSettingKind::Text},
        {"CO_Faxes", u"传真号码", TSettingKind::Text},
        {"CO_TaxNumber", u"公司税号", TSettingKind::Text},
        {"CO_OpenBank", u"开户银行账号", TSettingKind::Text},
        {"CO_CorpType", u"公司类型", TSettingKind::ComboIndex},
        {"CO_SaleScope", u"经营范围", TSettingKind::Text},
        {"CO_BusinessNo", u"工商注册号", TSettingKind::Text},
        {"CO_WWWAddress", u"主页地址", TSettingKind::Text},
        {"CO_EMail", u"电子邮件", TSettingKind::Text},
        {"CO_LicenseNo", u"许可证号", TSettingKind::Text},
        {"CO_LegalMan", u"法人代表", TSettingKind::Text},
        {"CO_QualifyType", u"资质证书类型", TSettingKind::Text},
        {"CO_QualifyNum", u"资质证书编号", TSettingKind::Text},
        {"CO_QualifyBegin", u"资质证书效期", TSettingKind::Text},
        {"CO_QualifyEnd", u"证书效期止", TSettingKind::Text},
        {"CO_QualifyAttach", u"证书附件名称", TSettingKind::Text},
        {"NetworkID", u"门店网点ID", TSettingKind::Text},
        {"BarCutRight", u"条码截右", TSettingKind::Text},
        {"BillRowCount", u"单据行数", TSettingKind::Text},
        {"Qty_CustomDecimal", u"数量自定义小数位数", TSettingKind::Text},
        {"Fix_Qty_Decimal", u"数量小数位数不足用零补足", TSettingKind::CheckTrue},
        {"Pri_CustomDecimal", u"单价自定义小数位数", TSettingKind::Text},
        {"Fix_Pri_Decimal", u"单价小数位数不足用零补足", TSettingKind::CheckTrue},
        {"Sum_CustomDecimal", u"金额自定义小数位数", TSettingKind::Text},
        {"Fix_Sum_Decimal", u"金额小数位数不足用零补足", TSettingKind::CheckTrue},
        {"Dis_CustomDecimal", u"折扣自定义小数位数", TSettingKind::Text},
        {"Tax_CustomDecimal", u"税率自定义小数位数", TSettingKind::Text},
        {"BillRasureMode", u"单据金额进位模式", TSettingKind::RadioIndex},
        {"UseVocation", u"软件行业性质", TSettingKind::RadioIndex},
        {"MenStockID", u"门店仓库ID", TSettingKind::Field},
        {"CenterID", u"总部单位ID", TSettingKind::Field},
        {"ShopID", u"", TSettingKind::Field},
        {"ServeRate", u"免费上门服务金额比率", TSettingKind::FloatEdit},
        {"ServeTerm", u"免费上门服务期限", TSettingKind::FloatEdit},
        {"OrderAddDate", u"订货日期自动增加的天数", TSettingKind::FloatEdit},
        {"BusinessLicenseWarn", u"许可证报警报警天数", TSettingKind::IntEdit},
        {"ApprobateLicenseWarn", u"营业执照报警天数", TSettingKind::IntEdit},
        {"DeliveryManMode", u"销售单送货员使用模式", TSettingKind::ComboIndex},
        {"BillFigureMode", u"单据长宽高使用模式", TSettingKind::ComboIndex},
        {"BillMasterInvoice", u"单据整单开票模式", TSettingKind::ComboIndex},
        {"BuyDefaultTaxRate", u"进货默认税率", TSettingKind::FloatEdit},
        {"SaleDefaultTaxRate", u"销售默认税率", TSettingKind::FloatEdit},
        {"AutoBackupDay", u"自动备份", TSettingKind::Backup},
        {"AutoBackupTime", u"自动备份时间", TSettingKind::Text},
        {"AutoDelBackupDay", u"自动删除备份", TSettingKind::Backup},
        {"UsePos", u"是否使用货位", TSettingKind::CheckExact},
        {"PosSimpleMode", u"简易货位模式", TSettingKind::CheckExact},
        {"PosMode", u"货位使用模式", TSettingKind::ComboIndex},
        {"PosName", u"货位定制名称", TSettingKind::Text},
        {"PrintSumField", u"单据时打印使用合并列产生数据集", TSettingKind::Text},
        {"ClientReceivableUp", u"客户应收上限", TSettingKind::FloatEdit},
        {"PAY_AliBaAppID", u"支付宝企业ID(AppID)", TSettingKind::Text},
        {"PAY_AliBaKeyFile", u"支付宝企业密匙(Key)", TSettingKind::Text},
        {"PAY_WeiXinAppID", u"微信支付企业ID(AppID)", TSettingKind::Text},
        {"PAY_WeiXinKeyID", u"微信支付企业密码(Key)", TSettingKind::Text},
        {"PAY_WeiXinMchID", u"微信支付商户号(MCHID)", TSettingKind::Text},
        {"PAY_AliBaAccountID", u"支付宝对应科目：", TSettingKind::Field},
        {"PAY_WeiXinAccountID", u"微信支付对应科目", TSettingKind::Field},
        {"BuyOrderWarnDay", u"采购订单提前报警天数", TSettingKind::IntEdit},
        {"SaleOrderWarnDay", u"销售订单提前报警天数", TSettingKind::IntEdit},
        {"LastBakupDate", u"上次备份时间", TSettingKind::Field},
        {"PictureQuality", u"商品图片清晰度", TSettingKind::ComboTextInt},
        {"PictureWidth", u"商品图片宽", TSettingKind::IntEdit},
        {"PictureHeight", u"商品图片高", TSettingKind::IntEdit},
    };
    return defs;
}

// The pointer refers to the static table, so callers may keep it and must not free it.
const TSettingDef* FindSettingDef(const QString& Name)
{
    for (const TSettingDef& d : SettingDefs())
        if (Name.compare(QLatin1String(d.Name), Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

QString WeiXinKeySetting()
{
    return QStringLiteral("PAY_WeiXinKeyID");
}

// Blanks alone count as unset, but an account that is set comes back untrimmed.
QString PaymentAccountOrDefault(const QString& Stored, bool AliPay)
{
    if (!Stored.trimmed().isEmpty())
        return Stored;
    return AliPay ? QStringLiteral("000010000400501") : QStringLiteral("000010000400502");
}

QString LoadedEditText(TSettingKind Kind, const QString& Value)
{
    switch (Kind) {
    case TSettingKind::IntEdit:
        return QString::number(StrToIntDef0(Value));
    case TSettingKind::FloatEdit:
        // Fifteen significant digits drop trailing zeros without showing binary rounding: "12.50"
        // becomes "12.5".
        return QString::number(StrToFloatDef0(Value), 'g', 15);
    default:
        return Value;
    }
}

// Neither branch trims, and every kind but CheckExact takes the comparison that ignores case.
bool LoadedChecked(TSettingKind Kind, const QString& Value)
{
    if (Kind == TSettingKind::CheckExact)
        return Value == QLatin1String("True");
    return Value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

int CostingIndexOfStored(const QString& Value)
{
    bool number = false;
    const int mode = Value.trimmed().toInt(&number);
    // The flag separates text from an out-of-range number: "abc" becomes mode -1 and index 0,
    // while "4" stays a number and gives index -1.
    return CostingIndexOfMode(number ? mode : -1);
}

// The kind also fixes the type inside the QVariant: an int, a double or a string.
QVariant SavedTextValue(TSettingKind Kind, const QString& Text, int Which)
{
    switch (Kind) {
    case TSettingKind::IntEdit:
    case TSettingKind::ComboTextInt:
        return StrToIntDef0(Text);
    case TSettingKind::FloatEdit:
        return StrToFloatDef0(Text);
    case TSettingKind::Backup:
        // Blank is caught first, because BackupChoiceToDays would turn it into a day count.
        return Text.trimmed().isEmpty() ? QString() : BackupChoiceToDays(Which, Text);
    default:
        return Text;
    }
}

int SavedIndex(int Current, int Stored)
{
    return Current >= 0 ? Current : Stored;
}

// The capital T matters: LoadedChecked accepts no other spelling for CheckExact.
QString SavedChecked(bool Checked)
{
    return Checked ? QStringLiteral("True") : QStringLiteral("False");
}

bool IsBackupTimeText(const QString& Text)
{
    const QString t = Text.trimmed();
    if (t.isEmpty())
        return true;
    // The whole text must fit one format and be a real time: "7:5" needs the single-letter
    // minutes, while "17" and "25:00" fit none.
    for (const char* f : {"H:mm", "H:mm:ss", "H:m", "H:m:s"})
        if (QTime::fromString(t, QString::fromLatin1(f)).isValid())
            return true;
    return false;
}

bool IsShopRunMode(QChar RunMode)
{
    return RunMode == QLatin1Char('j') || RunMode == QLatin1Char('m');
}

// Online affects Save alone; Opened locks the rest regardless of it. The result struct has no
// defaults, so a new field must be assigned here as well.
TSysConfigEnabling SysConfigEnabling(const TSysConfigState& State)
{
    TSysConfigEnabling e;
    e.ShopStore = State.RunMode == QLatin1Char('m');
    e.Save = State.Online;
    e.Costing = !State.Opened;
    e.HeadOfficeShown = !IsShopRunMode(State.RunMode);
    e.UsePos = !State.Opened;
    e.PosDetails = !State.Opened && State.UsePos;
    return e;
}

TItemLayout LayOutItems(const QList<TItemRow>& Rows)
{
    TItemLayout out;
    // Shared by all three pages and carried from row to row; an item of no page that comes before
    // any placed one gets row 1.
    int lastRow = 1;
    for (const TItemRow& r : Rows) {
        const QString state = r.Stats == 1 ? QStringLiteral("True") : QString();
        if (r.Page >= 1 && r.Page <= 3) {
            QList<TItemCell>& page = out.Pages[size_t(r.Page - 1)];
            page << TItemCell{r.Caption, state};
            // Taken after the append, so rows count from 1. If item 6 fills row 2 of page 1, a
            // following item of page 9 is indexed with row 2 too.
            lastRow = int(page.size());
        }
        out.Index << TItemIndexRow{r.Order, r.Page, lastRow, state};
    }
    return out;
}

// Overwrites the entry in both directions, so an empty state switches off an item that was on.
void ApplyIndexRow(TItemStates& States, const QString& Order, const QString& State)
{
    const QString order = Order.trimmed();
    if (order.isEmpty())
        return;
    const int n = StrToIntDef0(order);
    // The range keeps writes inside the array and off unused entry 0, which is also where an order
    // that is no number would lead.
    if (n >= 1 && n <= 300)
        States[size_t(n)] = State.trimmed().isEmpty() ? 0 : 1;
}

const std::array<TRepairCountSetting, 6>& RepairCountSettings()
{
    // The count is part of the type, so adding a row means changing it here and in the header.
    static const std::array<TRepairCountSetting, 6> counts = {{
        {"PlanMaintain_RemindDay", u"保养计划提前提醒天数"},
        {"PlanRepair_RemindDay", u"保修计划提前提醒天数"},
        {"PlanFirst_RemindDay", u"首保计划提前提醒天数"},
        {"PlanYear_RemindDay", u"年审计划提前提醒天数"},
        {"PlanOther_RemindDay", u"其它计划提前提醒天数"},
        {"BasicRowCount", u"汽修基本信息每页行数"},
    }};
    return counts;
}

QString RepairItemNameSQL(const QString& IndexID)
{
    // The id goes into the text as a number only: it came from a setting anyone can write.
    bool numeric = false;
    // Text that is not wholly a number, or one too large for 64 bits, gives an empty string
    // instead of a query, so callers must test for that.
    const qlonglong n = IndexID.trimmed().toLongLong(&numeric);
    return numeric ? QStringLiteral("Select LongName from AAAACAI where IndexID =") + QString::number(n) : QString();
}
