/*
 * Supplies the texts for choosing a built-in report function: a list of category names, a table of
 * function entries and a filter over the two. The entries refer to a category by its position in
 * the list, so the two tables must be changed together. LxGetFunctions turns a category name into
 * that position and copies the matching entries into two parallel lists for the caller. Nothing
 * here evaluates a function; the tables hold display text only.
 */
#include "LxFunctionCatalog.h"

// The order is part of the data: the Category numbers in LxFunctionInfos index this list from 0 to
// 6. Moving a name or inserting one before the end would file existing functions under the wrong
// heading; a new category belongs at the end.
const QStringList& LxFunctionCategories()
{
    // A function-local static is built on the first call and lives until the program ends, so
    // callers may keep the returned reference.
    static const QStringList names = {QStringLiteral("字符串"), QStringLiteral("数学"), QStringLiteral("日期/时间"),
                                      QStringLiteral("合计"),   QStringLiteral("条件合计"), QStringLiteral("系统"),
                                      QStringLiteral("其它")};
    return names;
}

// Each entry gives name, argument names, category and description, in the member order of
// TLxFunctionInfo, because the braces fill the struct by position. The category of sumIf is 4,
// which is the fifth name, "条件合计".
const std::vector<TLxFunctionInfo>& LxFunctionInfos()
{
    // Table order is the order in which LxGetFunctions returns the entries. Those of one category
    // need not stand together: IsNull comes last yet belongs to category 1, because the filter
    // walks the whole table. An entry with a category outside 0 to 6 would show up only when no
    // category is asked for.
    static const std::vector<TLxFunctionInfo> infos = {
        {QStringLiteral("count"), QStringLiteral("表名"), 3, QStringLiteral("合计记录数")},
        {QStringLiteral("countIf"), QStringLiteral("表名, 条件表达式"), 4, QStringLiteral("合计符合条件的记录数")},
        {QStringLiteral("sum"), QStringLiteral("表名, 表达式"), 3, QStringLiteral("合计表达式的值")},
        {QStringLiteral("sumIf"), QStringLiteral("表名, 条件表达式, 表达式"), 4, QStringLiteral("合计符合条件记录的表达式的值")},
        {QStringLiteral("avg"), QStringLiteral("表名,表达式"), 3, QStringLiteral("计算表达式的平均值")},
        {QStringLiteral("avgIf"), QStringLiteral("表名, 条件表达式, 表达式"), 4, QStringLiteral("计算符合条记录的表达式的平均值")},
        {QStringLiteral("max"), QStringLiteral("表名,表达式"), 3, QStringLiteral("计算所有记录中<表达式>的最大值")},
        {QStringLiteral("maxIf"), QStringLiteral("表名, 条件表达式, 表达式"), 4, QStringLiteral("计算符合条的所有记录中<表达式>的最大值")},
        {QStringLiteral("min"), QStringLiteral("表名,表达式"), 3, QStringLiteral("计算所有记录中<表达式>的最小值")},
        {QStringLiteral("minIf"), QStringLiteral("表名, 条件表达式, 表达式"), 4, QStringLiteral("计算符合条的所有记录中<表达式>的最小值")},
        {QStringLiteral("get"), QStringLiteral("表名,表达式"), 3, QStringLiteral("从\"指定表\"中获取数据")},
        {QStringLiteral("getIf"), QStringLiteral("表名, 条件表达式, 表达式"), 4, QStringLiteral("从\"指定表\"中获取特定条件的数据")},
        {QStringLiteral("SubStr"), QStringLiteral("母串, 位置, 长度"), 0, QStringLiteral("取子串函数")},
        {QStringLiteral("SubStrByIndex"), QStringLiteral("母串, 开始位置, 结束位置"), 0, QStringLiteral("截取<母串>中<开始位置>至<结束位置>之间的子串")},
        {QStringLiteral("StrRight"), QStringLiteral("字符串, 长度"), 0, QStringLiteral("从字符串右面取指定长度的子串。")},
        {QStringLiteral("StrLeft"), QStringLiteral("字符串, 长度"), 0, QStringLiteral("从字符串左面取指定长度的子串。")},
        {QStringLiteral("Upper"), QStringLiteral("字符串"), 0, QStringLiteral("将字符串转为大写。")},
        {QStringLiteral("Lower"), QStringLiteral("字符串"), 0, QStringLiteral("将字符串转为小写。")},
        {QStringLiteral("StrReplace"), QStringLiteral("母串, 匹配串, 替换字串"), 0, QStringLiteral("将字符串<母串>中的<匹配串>替换为<替换字串>")},
        {QStringLiteral("Space"), QStringLiteral("空格数量"), 0, QStringLiteral("产生指定数量的空格字符")},
        {QStringLiteral("Len"), QStringLiteral("字符串"), 0, QStringLiteral("返回<字符串>的长度")},
        {QStringLiteral("Trim"), QStringLiteral("字符串"), 0, QStringLiteral("去除<字符串>首尾空格")},
        {QStringLiteral("Str"), QStringLiteral("表达式"), 0, QStringLiteral("将<表达式>的值转换为字符串。")},
        {QStringLiteral("Pos"), QStringLiteral("子串, 字符串"), 0, QStringLiteral("返回<子串>在<字符串>中的首次出现的位置,如果没有则返回0")},
        {QStringLiteral("INT"), QStringLiteral("表达式"), 1, QStringLiteral("返回<表达式>取整后的值，该函数不进行四舍五入处理，自动截掉全部小数位。")},
        {QStringLiteral("Round"), QStringLiteral("表达式"), 1, QStringLiteral("返回<表达式>取整后的值，该函数对小数部分做四舍五入处理")},
        {QStringLiteral("RoundCN"), QStringLiteral("表达式"), 1, QStringLiteral("返回<表达式>取整后的值，该函数对小数部分做四舍五入处理")},
        {QStringLiteral("RoundTo"), QStringLiteral("表达式, 小数点数"), 1, QStringLiteral("指定<表达式>的小数位数，截断的小数部分做四舍五入处理")},
        {QStringLiteral("floor"), QStringLiteral("表达式, 小数点数"), 1, QStringLiteral("指定<表达式>的小数位数，截断的小数部分不做四舍五入处理。")},
        {QStringLiteral("power"), QStringLiteral("基数, 幂"), 1, QStringLiteral("幂运算。")},
        {QStringLiteral("NZ"), QStringLiteral("表达式"), 1, QStringLiteral("如果<表达式>的值为空则返回0，否则返回<表达式>的值。")},
        {QStringLiteral("FloatToStr"), QStringLiteral("数值表达式"), 1, QStringLiteral("将<数值表达式>的值转换为字符串。")},
        {QStringLiteral("StrToFloat"), QStringLiteral("字符串表达式"), 1, QStringLiteral("将<字符串表达式>的值转换为数值。")},
        {QStringLiteral("HZStrToFloat"), QStringLiteral("字符串表达式"), 1, QStringLiteral("将<字符串表达式>的值转换为数值,支持汉字。")},
        {QStringLiteral("FormatFloat"), QStringLiteral("格式字符串, 数值"), 1, QStringLiteral("返回数值的格式化字符串。")},
        {QStringLiteral("StrToInt"), QStringLiteral("字符串表达式"), 1, QStringLiteral("将<字符串表达式>的值转换为整数。")},
        {QStringLiteral("IntToStr"), QStringLiteral("整数表达式"), 1, QStringLiteral("将<整数表达式>的值转换为字符串。")},
        {QStringLiteral("Date"), QStringLiteral(""), 2, QStringLiteral("取当前日期")},
        {QStringLiteral("Time"), QStringLiteral(""), 2, QStringLiteral("取当前时间")},
        {QStringLiteral("Now"), QStringLiteral(""), 2, QStringLiteral("取当前日期时间。")},
        {QStringLiteral("StrToDate"), QStringLiteral("字符串"), 2, QStringLiteral("将日期格式的字符串转换为日期值。")},
        {QStringLiteral("StrToDateTime"), QStringLiteral("字符串"), 2, QStringLiteral("将日期时间格式的字符串转换为日期时间。")},
        {QStringLiteral("StrToTime"), QStringLiteral("字符串"), 2, QStringLiteral("将时间格式的字符串转换为时间。")},
        {QStringLiteral("FormatDate"), QStringLiteral("格式字符串, 日期时间"), 2, QStringLiteral("将日期或时间按指定的格式转换为字符串返回,\r格式串举例:\"yyyy-mm-dd hh:nn:ss\"、\"yy年mm月dd日, \"yy/m/d\"")},
        {QStringLiteral("TimeOf"), QStringLiteral("日期时间"), 2, QStringLiteral("返回<日期时间>的时间部分。")},
        {QStringLiteral("DayOf"), QStringLiteral("日期时间"), 2, QStringLiteral("返回<日期时间>的天数部分。")},
        {QStringLiteral("MonthOf"), QStringLiteral("日期时间"), 2, QStringLiteral("返回<日期时间>的月份部分。")},
        {QStringLiteral("YearOf"), QStringLiteral("日期时间"), 2, QStringLiteral("返回<日期时间>的年份部分。")},
        {QStringLiteral("MonthDiff"), QStringLiteral("日期1, 日期2"), 2, QStringLiteral("计算[日期1]与[日期2]之间相差的月份数。")},
        {QStringLiteral("YearDiff"), QStringLiteral("日期1, 日期2"), 2, QStringLiteral("计算[日期1]与[日期2]之间相差的年份数。")},
        {QStringLiteral("DayDiff"), QStringLiteral("日期1, 日期2"), 2, QStringLiteral("计算[日期1]与[日期2]之间相差的天数。")},
        {QStringLiteral("DayOfWeek"), QStringLiteral("日期"), 2, QStringLiteral("返回以整数表示的[日期]对应的星期值。")},
        {QStringLiteral("DayOfWeekName"), QStringLiteral("日期"), 2, QStringLiteral("返回以中文字符表示的[日期]对应的星期值,如\"一\"或\"日\"等。")},
        {QStringLiteral("GetCMoney"), QStringLiteral("金额"), 6, QStringLiteral("返回金额的中文大写形式。")},
        {QStringLiteral("GetCMoneyTAX"), QStringLiteral("金额,字间距"), 6, QStringLiteral("返回金额的中文大写形式套打样式。")},
        {QStringLiteral("Cell"), QStringLiteral("行, 列"), 5, QStringLiteral("返回单元格的值")},
        {QStringLiteral("AppPath"), QStringLiteral(""), 5, QStringLiteral("返回当前工作路径。")},
        {QStringLiteral("GetMachineName"), QStringLiteral(""), 5, QStringLiteral("返回当前计算机名称。")},
        {QStringLiteral("LineNo"), QStringLiteral("数据名称"), 5, QStringLiteral("返回<数据名称>当前行号, <数据名称>可以是一个表名或表达式")},
        {QStringLiteral("iif"), QStringLiteral("条件表达式, 表达式1, 表达式2"), 6, QStringLiteral("如果<条件表达式>成立则返回<表达式1>,否则返回<表达式2>。")},
        {QStringLiteral("IsNull"), QStringLiteral("表达式1, 表达式2"), 1, QStringLiteral("如果<表达式1>的值为空则返回<表达式2>的值，否则返回<表达式1>的值。")},
    };
    return infos;
}

// The two lists run in parallel, so names[i] and details[i] describe the same function. Whatever
// the caller had in them is discarded, even when the category turns out to be unknown.
void LxGetFunctions(const QString& category, QStringList& names, QStringList& details)
{
    names.clear();
    details.clear();
    // While searching, -1 means not found; in the final loop it means no filter. The early return
    // for an unknown name keeps the two meanings apart, and without it a misspelt category would
    // list every function.
    int wanted = -1;
    if (!category.isEmpty()) {
        const QStringList& cats = LxFunctionCategories();
        // The loop condition ends the search at the first match. Case is ignored, but surrounding
        // blanks are not, so a padded name counts as unknown.
        for (int i = 0; i < cats.size() && wanted < 0; ++i)
            if (cats[i].compare(category, Qt::CaseInsensitive) == 0)
                wanted = i;
        if (wanted < 0)
            return;
    }
    // Asking for "条件合计" sets wanted to 4 and yields countIf, sumIf, avgIf, maxIf, minIf and getIf,
    // in that order.
    for (const TLxFunctionInfo& f : LxFunctionInfos())
        if (wanted < 0 || f.Category == wanted) {
            names << f.Name;
            // The tilde lets the receiver split the arguments from the description, as in
            // "表名~合计记录数". A function without arguments gives a string that begins with the tilde,
            // such as "~取当前日期". No argument text contains a tilde, and new ones must not either,
            // or a split at the first one would cut them short.
            details << f.ArgNames + QLatin1Char('~') + f.Description;
        }
}
