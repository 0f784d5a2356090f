#include "uSysConfigRules.h"
#include "uMathPublic.h"

TSettingCheck CheckSettingEntries(TSettingEntries& e)
{
    const int rows = StrToIntDef0(e.BillRowCount);
    if (rows < 2 || rows > 999)
        return {QStringLiteral("BillRowCount"), QStringLiteral("主表格录入行数必须在2-999之间")};
    static const char* const names[5] = {"Qty_CustomDecimal", "Pri_CustomDecimal", "Sum_CustomDecimal", "Dis_CustomDecimal",
                                         "Tax_CustomDecimal"};
    static const char16_t* const messages[5] = {u"数量自定义小数位数0-8之间", u"单价自定义小数位数0-8之间", u"金额自定义小数位数0-8之间",
                                                u"折扣自定义小数位数0-8之间", u"税率自定义小数位数0-8之间"};
    for (int i = 0; i < 5; ++i) {
        const int n = StrToIntDef0(e.Decimals[i]);
        if (n < 0 || n > 8)
            return {QString::fromLatin1(names[i]), QString::fromUtf16(messages[i])};
    }
    const bool hasNetwork = !e.NetworkID.trimmed().isEmpty();
    const int network = StrToIntDef0(e.NetworkID);
    if (hasNetwork && (network < 1 || network > 999))
        return {QStringLiteral("NetworkID"), QStringLiteral("网点ID数必须是在1-999之间")};
    const int cut = StrToIntDef0(e.BarCutRight);
    if (cut < 0 || cut > 10)
        return {QStringLiteral("BarCutRight"), QStringLiteral("条码扫描去尾数必须在0-10之间")};
    if (hasNetwork)
        e.NetworkID = QString::number(network);
    e.BarCutRight = QString::number(cut);
    return {};
}

QString BackupChoiceToDays(int Which, const QString& Text)
{
    struct Choice
    {
        const char16_t* text;
        int days;
    };
    static const Choice backup[] = {{u"不使用系统自动备份", -1}, {u"每次退出提示备份", 0}, {u"每天自动备份一次", 1},
                                    {u"一周自动备份一次", 7},    {u"一月自动备份一次", 30}};
    static const Choice remove[] = {{u"不使用自动删除备份", 0}, {u"自动删除一周前的备份", 7}, {u"自动删除一月前的备份", 30}};
    const auto find = [&](const auto& list) -> QString {
        for (const Choice& c : list)
            if (Text == QString::fromUtf16(c.text))
                return QString::number(c.days);
        return QString::number(StrToIntDef0(Text));
    };
    return Which == 0 ? find(backup) : find(remove);
}

int CostingIndexOfMode(int Mode)
{
    return Mode >= -1 && Mode <= 3 ? Mode + 1 : -1;
}

int CostingModeOfIndex(int Index)
{
    return Index >= 0 && Index <= 4 ? Index - 1 : -1;
}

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
    static const Range ranges[] = {
        {"AAAAAFQ", 1, 30},         {"USEROPTION2", 31, 30},   {"USEROPTION3", 61, 30},   {"USEROPTION4", 91, 10},
        {"USEROPTION10", 101, 30},  {"USEROPTION11", 131, 30}, {"USEROPTION12", 161, 30}, {"USEROPTION13", 191, 10},
        {"USEROPTION20", 201, 30},  {"USEROPTION21", 231, 30}, {"USEROPTION22", 261, 30}, {"USEROPTION23", 291, 10},
    };
    QList<TItemBlock> out;
    for (const Range& r : ranges) {
        TItemBlock b;
        b.Name = QString::fromLatin1(r.name);
        for (int i = 0; i < r.count; ++i)
            b.States[size_t(i)] = States[size_t(r.first + i)];
        out << b;
    }
    return out;
}
