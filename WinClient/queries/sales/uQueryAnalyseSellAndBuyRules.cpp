/*
 * Holds the rules of the purchase and sales analyses, keyed by one kind character: title and
 * family, columns, condition labels, dialog rows, entity queries, and the texts of each grid row.
 * It only builds lists and strings; running a query and drawing the grid are left to the caller. A
 * caller takes the kind's Columns, reads the server's rows into Rows, then calls Fill with the
 * same column count. Fill writes by column number, so its field order and the order in Columns
 * must change together. Both Fill overloads share one routine, either collecting the rows or
 * handing them out as they are finished.
 */
#include "uQueryAnalyseSellAndBuyRules.h"
#include "uMathPublic.h"
#include "uServiceCalls.h"
#include <QRegularExpression>
#include <cmath>
#include <cstring>
#include <iterator>
#include <span>
#include <stdexcept>

namespace sellbuy {

namespace {

// One line per kind. Titles are UTF-8 literals and must be read with fromUtf8, while the kind and
// tree letters are plain ASCII.
struct KindRow
{
    char kind;
    const char* title;
    Family family;
    // The class tree the kind walks: P wares, B partners, E staff, K stores, as TreeGroupOf maps
    // them; 0 for a kind without a tree, which KindOf turns into a null QChar.
    char tree;
    Preset preset;
    int module;
    bool purchase;
};

// The order here is also the order of AllKinds. A new kind needs more than a line: the character
// sets tested in Columns, statisticsFields, ConditionLabels, ConditionRows, MaskedColumns and
// AccountBookOf name the kinds again, and a kind missing there falls through to that function's
// default.
const KindRow kKinds[] = {
    {'0', "商品进货明细汇总表", Family::Detail, 0, Preset::Ware, 477, true},
    {'4', "单位进货明细汇总表", Family::Detail, 0, Preset::Client, 477, true},
    {'9', "职员进货明细汇总表", Family::Detail, 0, Preset::Staff, 477, true},
    {'V', "仓库进货明细汇总表", Family::Detail, 0, Preset::Store, 477, true},
    {'M', "商品销售明细汇总表", Family::Detail, 0, Preset::Ware, 478, false},
    {'N', "单位销售明细汇总表", Family::Detail, 0, Preset::Client, 478, false},
    {'6', "职员销售明细汇总表", Family::Detail, 0, Preset::Staff, 478, false},
    {'7', "仓库销售明细汇总表", Family::Detail, 0, Preset::Store, 478, false},
    {'K', "会员卡销售明细汇总表", Family::Detail, 0, Preset::Card, 478, false},
    {'B', "商品进货退货统计", Family::Statistics, 'P', Preset::Self, 475, true},
    {'A', "单位进货退货统计", Family::Statistics, 'B', Preset::Self, 475, true},
    {'1', "职员进货退货统计", Family::Statistics, 'E', Preset::Self, 475, true},
    {'2', "仓库进货退货统计", Family::Statistics, 'K', Preset::Self, 475, true},
    {'W', "商品销售退货统计", Family::Statistics, 'P', Preset::Self, 474, false},
    {'T', "单位销售退货统计", Family::Statistics, 'B', Preset::Self, 474, false},
    {'Y', "职员销售退货统计", Family::Statistics, 'E', Preset::Self, 474, false},
    {'3', "仓库销售退货统计", Family::Statistics, 'K', Preset::Self, 474, false},
    {'G', "商品换货统计", Family::Statistics, 'P', Preset::Self, 476, false},
    {'Q', "单位换货统计", Family::Statistics, 'B', Preset::Self, 476, false},
    {'P', "职员换货统计", Family::Statistics, 'E', Preset::Self, 476, false},
    {'R', "仓库换货统计", Family::Statistics, 'K', Preset::Self, 476, false},
    {'X', "商品进货类型分析", Family::Statistics, 'P', Preset::Self, 473, true},
    {'U', "单位进货类型分析", Family::Statistics, 'B', Preset::Self, 473, true},
    {'I', "职员进货类型分析", Family::Statistics, 'E', Preset::Self, 473, true},
    {'S', "商品销售类型分析", Family::Statistics, 'P', Preset::Self, 472, false},
    {'L', "单位销售类型分析", Family::Statistics, 'B', Preset::Self, 472, false},
    {'Z', "职员销售类型分析", Family::Statistics, 'E', Preset::Self, 472, false},
    {'J', "单位进货分布", Family::Distribution, 'P', Preset::Self, 432, true},
    {'H', "仓库进货分布", Family::Distribution, 'P', Preset::Self, 432, true},
    {'5', "职员进货分布", Family::Distribution, 'P', Preset::Self, 432, true},
    {'F', "单位销售分布", Family::Distribution, 'P', Preset::Self, 495, false},
    {'C', "仓库销售分布", Family::Distribution, 'P', Preset::Self, 495, false},
    {'8', "职员销售分布", Family::Distribution, 'P', Preset::Self, 495, false},
    {'D', "商品智能补货计划", Family::Plan, 0, Preset::Ware, 480, false},
    {'E', "库存积压统计", Family::Plan, 0, Preset::Ware, 479, false},
};

// The zero test matters because strchr also finds the terminating NUL, so a null QChar would
// belong to every set. The limit of 128 keeps the cast from cutting a wider character down to a
// false match: U+0130 would become 0x30, the character '0'.
bool in(QChar k, const char* set)
{
    return k.unicode() < 128 && k.unicode() != 0 && std::strchr(set, char(k.unicode())) != nullptr;
}

// Puts the 行号 column in front of every list. A list that is appended to another one therefore has
// to drop it again with mid(1), or the grid would get a second number column and everything after
// it would shift.
QList<Column> cols(std::initializer_list<std::pair<const char*, Value>> l)
{
    QList<Column> out{{QStringLiteral("行号"), Value::Text}};
    for (const auto& [c, v] : l)
        out << Column{QString::fromUtf8(c), v};
    return out;
}

constexpr Value T = Value::Text, Q = Value::Quantity, P = Value::Price, D = Value::Discount, M = Value::Money;

// The purchase and sales type groups (field prefix, the three captions).
struct TypeGroup
{
    // The start of the server's field names: "TO" gives TOQuantity, TOReferQuantity and, with the
    // suffix "SumJe", TOSumJe.
    const char* prefix;
    const char* quantity;
    const char* refer;
    const char* amount;
};
// The entries' order is the column order for captions and for fields alike, since groupColumns and
// groupFields both walk this table. Inserting or moving an entry keeps the two in step by itself.
const TypeGroup kBuyTypes[] = {
    {"TO", "进货数量合计", "进货参考数量合计", "进货价税合计"},     {"R", "进货入库数量", "进货入库参考数量", "进货入库金额"},
    {"S", "受托结算数量", "受托结算参考数量", "受托结算金额"},     {"J", "借进转进货数量", "借进转进货参考数量", "借进转进货金额"},
    {"H", "进货换货数量", "进货换货参考数量", "进货换货金额"},     {"CT", "进货退货数量", "进货退货参考数量", "进货退货金额"},
    {"PR", "配送入库数量", "配送入库参考数量", "配送入库金额"},     {"PRT", "配送入库退货数量", "配送入库退货参考数量", "配送入库退货金额"},
};
// Ten entries, so kind S gets thirty figure columns, while L and Z take the amounts alone and get
// ten.
const TypeGroup kSaleTypes[] = {
    {"TO", "销售数量合计", "销售参考数量合计", "销售价税合计"}, {"S", "批发数量", "批发参考数量", "批发金额"},
    {"L", "零售数量", "零售参考数量", "零售金额"},                {"D", "委托代销数量", "委托代销参考数量", "委托代销金额"},
    {"J", "借转销售数量", "借转销售参考数量", "借转销售金额"},    {"Z", "组合销售数量", "组合销售参考数量", "组合销售金额"},
    {"H", "换货销售数量", "换货销售参考数量", "换货销售金额"},    {"XT", "销售退货数量", "销售退货参考数量", "销售退货金额"},
    {"PC", "配送出库数量", "配送出库参考数量", "配送出库金额"},   {"PCT", "配送出库退货数量", "配送出库退货参考数量", "配送出库退货金额"},
};
// These groups take their amount from a field ending in TaxSumTo, not SumJe; statisticsFields
// passes the suffix for that reason.
const TypeGroup kExchange[] = {
    {"B", "销售换入数量", "销售换入参考数量", "销售换入金额"}, {"C", "销售换出数量", "销售换出参考数量", "销售换出金额"},
    {"D", "进货换入数量", "进货换入参考数量", "进货换入金额"}, {"E", "进货换出数量", "进货换出参考数量", "进货换出金额"},
    {"BD", "换入数量合计", "换入参考数量合计", "换入金额合计"}, {"CE", "换出数量合计", "换出参考数量合计", "换出金额合计"},
};

// Adds quantity, reference quantity and amount per type, or the amount alone when amountsOnly is
// set. The array's size is part of the parameter type, so a table can grow without a count to
// keep.
template<size_t N>
void groupColumns(QList<Column>& out, const TypeGroup (&g)[N], bool amountsOnly)
{
    for (const TypeGroup& t : g) {
        if (!amountsOnly)
            out << Column{QString::fromUtf8(t.quantity), Q} << Column{QString::fromUtf8(t.refer), Q};
        out << Column{QString::fromUtf8(t.amount), M};
    }
}

// What the statistics kinds' columns read, from column 1 on: (field, rounding kind; 0 as written).
using Fields = QList<QPair<QString, int>>;

Fields f(std::initializer_list<std::pair<const char*, int>> l)
{
    Fields out;
    for (const auto& [n, k] : l)
        out << qMakePair(QString::fromLatin1(n), k);
    return out;
}

// The field side of groupColumns. Both must be given the same table and the same amountsOnly for a
// kind, otherwise figures land under the wrong captions.
template<size_t N>
void groupFields(Fields& out, const TypeGroup (&g)[N], bool amountsOnly, const char* amount)
{
    for (const TypeGroup& t : g) {
        const QString p = QString::fromLatin1(t.prefix);
        if (!amountsOnly)
            out << qMakePair(p + QStringLiteral("Quantity"), 1) << qMakePair(p + QStringLiteral("ReferQuantity"), 1);
        // Kind 3 rounds as money, kind 1 above as a quantity.
        out << qMakePair(p + QString::fromLatin1(amount), 3);
    }
}

// The list's entry i fills grid column i + 1, because column 0 is the row number. The order must
// be that of Columns for the same kind: for B the sixth field, BQuantity, goes to column 6, 进货数量.
Fields statisticsFields(QChar k)
{
    switch (k.unicode()) {
    case '1': return f({{"CodeName", 0}, {"LongName", 0}, {"BranchLongName", 0}, {"BSumTo", 3}, {"TSumTo", 3}, {"CJSumTo", 3}, {"Proportion", 3}});
    case '2': return f({{"CodeName", 0}, {"LongName", 0}, {"BSumTo", 3}, {"TSumTo", 3}, {"CJSumTo", 3}, {"Proportion", 3}});
    case '3': return f({{"CodeName", 0}, {"LongName", 0}, {"CSumTo", 3}, {"DSumTo", 3}, {"CJSumTo", 3}, {"Proportion", 3}});
    case 'A':
        return f({{"LongName", 0}, {"Address", 0}, {"Telephone", 0}, {"BankACount", 0}, {"BSumTo", 3}, {"TSumTo", 3}, {"CJSumTo", 3}, {"Proportion", 3}});
    case 'T': return f({{"CodeName", 0}, {"LongName", 0}, {"SSumTo", 3}, {"TSumTo", 3}, {"CJSumTo", 3}, {"Proportion", 3}});
    case 'Y': return f({{"CodeName", 0}, {"LongName", 0}, {"BLongName", 0}, {"CSumTo", 3}, {"DSumTo", 3}, {"CJSumTo", 3}, {"Proportion", 3}});
    case 'B':
        return f({{"CodeName", 0}, {"LongName", 0}, {"UnitName", 0}, {"Standard", 0}, {"WareType", 0}, {"BQuantity", 1}, {"BReferQuantity", 1},
                  {"BTaxSumTo", 3}, {"TQuantity", 1}, {"TReferQuantity", 1}, {"TTaxSumTo", 3}, {"CJSumTo", 3}, {"QProportion", 3}, {"TProportion", 3}});
    case 'W':
        return f({{"CodeName", 0}, {"LongName", 0}, {"Standard", 0}, {"WareType", 0}, {"ProducingArea", 0}, {"UnitName", 0}, {"SQuantity", 1},
                  {"SReferQuantity", 1}, {"STaxSumTo", 3}, {"TQuantity", 1}, {"TReferQuantity", 1}, {"TTaxSumTo", 3}, {"CJSumTo", 3},
                  {"QProportion", 3}, {"TProportion", 3}});
    default: break;
    }
    Fields out;
    // These kinds start with their own descriptive fields and then share the type groups appended
    // below. The number of fields here must equal the number of text columns Columns gives the
    // kind.
    if (in(k, "IZ"))
        out = f({{"CodeName", 0}, {"LongName", 0}, {"BLongName", 0}});
    else if (in(k, "UL"))
        out = f({{"CodeName", 0}, {"LongName", 0}});
    else if (in(k, "XS"))
        out = f({{"CodeName", 0}, {"LongName", 0}, {"UnitName", 0}, {"Standard", 0}, {"WareType", 0}});
    else if (k == QLatin1Char('G'))
        out = f({{"CodeName", 0}, {"LongName", 0}, {"Standard", 0}, {"WareType", 0}, {"ProducingArea", 0}, {"UnitName", 0}, {"Unit2", 0}});
    else if (k == QLatin1Char('P'))
        out = f({{"CodeName", 0}, {"PersonLongName", 0}, {"BranchLongName", 0}});
    else if (k == QLatin1Char('Q'))
        out = f({{"CodeName", 0}, {"LongName", 0}, {"Telephone", 0}});
    else if (k == QLatin1Char('R'))
        out = f({{"CodeName", 0}, {"LongName", 0}});
    if (in(k, "IU"))
        groupFields(out, kBuyTypes, true, "SumJe");
    else if (in(k, "ZL"))
        groupFields(out, kSaleTypes, true, "SumJe");
    else if (k == QLatin1Char('X'))
        groupFields(out, kBuyTypes, false, "SumJe");
    else if (k == QLatin1Char('S'))
        groupFields(out, kSaleTypes, false, "SumJe");
    else if (in(k, "GPQR"))
        groupFields(out, kExchange, false, "TaxSumTo");
    return out;
}

// A field of the rows as a fill reads it: its position, found at the first read (-1 until then).
struct Field
{
    const char* name;
    int at = -1;
};

// A null field becomes a null string, so its cell stays blank.
QString textOf(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

double number(const QVariant& v);

// A figure's text and the value that text reads as: the subtotals add what the rows show.
QString shownFigure(int kind, double x, double& shown)
{
    // The value handed back has to equal what the text says, so that a column added up by hand
    // gives the subtotal. A whole number below 1e15 is its own rounded value and skips the
    // rounding; a non-finite figure takes whatever its text reads back as.
    QString t = RoundToKindStr(kind, x);
    if (!std::isfinite(x))
        shown = StrToFloatDef0(t);
    else if (std::fabs(x) < 1e15 && x == std::trunc(x))
        shown = x; // a whole number is written as it is
    else
        shown = RoundToKind(kind, x);
    return t;
}

// The common numeric types are converted directly; a value of another type, such as a figure
// delivered as a string, is read through its text.
double number(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return v.toDouble();
    default:
        return StrToFloatDef0(v.toString());
    }
}

} // namespace

// A plain search of the table; an unknown character gives a default-made KindInfo, so callers need
// no check before they ask for its family or tree.
KindInfo KindOf(QChar Kind)
{
    for (const KindRow& r : kKinds)
        if (QLatin1Char(r.kind) == Kind)
            return {Kind, QString::fromUtf8(r.title), r.family, r.tree ? QChar(QLatin1Char(r.tree)) : QChar(), r.preset, r.module, r.purchase};
    return {};
}

QString AllKinds()
{
    QString s;
    for (const KindRow& r : kKinds)
        s += QLatin1Char(r.kind);
    return s;
}

// What a distribution kind spreads its figures over: C partners, K stores, E staff. A null result
// marks every other kind, and Columns uses it as the test for a distribution.
QChar EntityKind(QChar Kind)
{
    if (in(Kind, "FJ"))
        return QLatin1Char('C');
    if (in(Kind, "CH"))
        return QLatin1Char('K');
    if (in(Kind, "58"))
        return QLatin1Char('E');
    return QChar();
}

// Builds the query for the names over a distribution's column groups, or an empty string for a
// kind without entities. The three queries order by IndexID, which fixes the order of the groups.
QString EntitySql(QChar Kind, const QString& OperatorID, const QString& EntityID)
{
    // The id is matched as a prefix: a class id finds the class with everything beneath it, and an
    // empty id leaves just '%', which matches every entity.
    const QString op = services::Lit(OperatorID), like = services::Lit(EntityID + QLatin1Char('%'));
    switch (EntityKind(Kind).unicode()) {
    case 'E':
        return QStringLiteral("Select LongName from AAAAAND(%1) WHERE SelfID<>'00000' and Deleted <> 1 AND NodeSum = 0  AND SelfID LIKE %2 order by IndexID")
            .arg(op, like);
    case 'K': return QStringLiteral("Select LongName from AAAAANN(%1) WHERE SelfID<>'00000' AND SelfID LIKE %2 order by IndexID").arg(op, like);
    case 'C':
        // Partners with IsClient 0, 4 or 5 are listed for both kinds; F adds those with 1 and J
        // those with 2. The values go in through one arg call, which replaces all places in a
        // single pass, so a percent sign inside one value is not taken for another place.
        return QStringLiteral("Select LongName from AAAAAMR(%1) WHERE SelfID<>'00000' and Deleted <> 1 AND NodeSum = 0 AND (IsClient=0 OR "
                              "IsClient=%3 OR IsClient=4 OR IsClient=5) AND SelfID LIKE %2 order by IndexID")
            .arg(op, like, Kind == QLatin1Char('F') ? QStringLiteral("1") : QStringLiteral("2"));
    default: return QString();
    }
}

QString TooManyMessage(QChar Kind)
{
    switch (EntityKind(Kind).unicode()) {
    case 'C': return QStringLiteral("你的往来单位数量超过了最多限制，请选择某个类或单个单位来查询，谢谢！");
    case 'K': return QStringLiteral("你的仓库数量超过了最多限制，请选择某个类或单个仓库来查询，谢谢！");
    case 'E': return QStringLiteral("你的职员数量超过了最多限制，请选择某个类或单个职员来查询，谢谢！");
    default: return QString();
    }
}

// Lays the columns of a kind, 行号 always first; an unknown kind gets an empty list. EntityNames
// counts for the distribution kinds only. The Value of a column does not steer the fill, which
// carries its own rounding kinds, so a change of one does not change the other.
QList<Column> Columns(QChar k, const QStringList& EntityNames)
{
    const bool sale = in(k, "M67KN");
    const QString qty = sale ? QStringLiteral("销售数量") : QStringLiteral("进货数量");
    const QString ref = sale ? QStringLiteral("销售参考数量") : QStringLiteral("进货参考数量");
    if (in(k, "0M")) {
        QList<Column> c = cols({{"单据日期", T}, {"单据编号", T}, {"单据类型", T}, {"单位名称", T}, {"单位编号", T}, {"经手人", T}, {"仓库", T},
                                {"部门", T}, {"单位", T}});
        c << Column{qty, Q} << Column{ref, Q};
        // mid(1) drops the 行号 that cols puts in front. With nine texts before them the quantities
        // stand in columns 10 and 11 and the amounts in 13, 16 and 18, the numbers fill adds up
        // for these kinds.
        c << cols({{"不含税单价", M}, {"不含税金额", M}, {"折扣", Q}, {"折后单价", M}, {"折后金额", M}, {"含税单价", M}, {"含税金额", M}}).mid(1);
        return c;
    }
    // Two texts more than the ware kinds, so the quantities move to columns 12 and 13 and the
    // amounts to 15, 18 and 20. The three free texts at the end take 21 to 23.
    if (in(k, "49V67KN")) {
        QList<Column> c = cols({{"单据日期", T}, {"单据编号", T}, {"单据类型", T}, {"商品名称", T}, {"商品编号", T}, {"规格", T}, {"型号", T},
                                {"经手人", T}, {"仓库", T}, {"部门", T}, {"单位", T}});
        c << Column{qty, Q} << Column{ref, Q};
        // The captions are the same on both sides; only the value kinds of the price and discount
        // columns differ between sales and purchases.
        c << (sale ? cols({{"不含税单价", P}, {"不含税金额", M}, {"折扣", D}, {"折后单价", P}, {"折后金额", M}, {"含税单价", P}, {"含税金额", M}})
                   : cols({{"不含税单价", M}, {"不含税金额", M}, {"折扣", Q}, {"折后单价", M}, {"折后金额", M}, {"含税单价", M}, {"含税金额", M}}))
                 .mid(1);
        c << cols({{"自定义1", T}, {"自定义2", T}, {"备注", T}}).mid(1);
        return c;
    }
    switch (k.unicode()) {
    case 'B':
        return cols({{"商品编号", T}, {"商品名称", T}, {"单位", T}, {"规格", T}, {"型号", T}, {"进货数量", Q}, {"进货参考数量", Q}, {"进货金额", M},
                     {"退货数量", Q}, {"退货参考数量", Q}, {"退货金额", M}, {"退货差额", M}, {"数量退货率%", Q}, {"金额退货率%", Q}});
    case 'W':
        return cols({{"商品编号", T}, {"商品名称", T}, {"规格", T}, {"型号", T}, {"产地", T}, {"单位", T}, {"销售出库数量", Q}, {"销售出库参考数量", Q},
                     {"销售出库金额", M}, {"销售退货数量", Q}, {"销售退货参考数量", Q}, {"销售退货金额", M}, {"退货差额", M}, {"数量退货率%", T},
                     {"金额退货率%", T}});
    case 'A':
        return cols({{"单位全名", T}, {"单位地址", T}, {"电话", T}, {"开户行及账号", T}, {"供货金额", M}, {"退货金额", M}, {"退货差额", M}, {"退货金额比率", Q}});
    case 'T': return cols({{"单位编号", T}, {"单位名称", T}, {"销售金额", M}, {"退货金额", M}, {"退货差额", M}, {"退货金额比率", Q}});
    case '1':
    case 'Y':
        return cols({{"职员编号", T}, {"职员名称", T}, {"职员部门", T}, {k == QLatin1Char('1') ? "进货金额" : "销售金额", M}, {"退货金额", M}, {"退货差额", M},
                     {"退货金额比率%", Q}});
    case '2':
    case '3':
        return cols({{"仓库编号", T}, {"仓库名称", T}, {k == QLatin1Char('2') ? "进货金额" : "销售金额", M}, {"退货金额", M}, {"退货差额", M}, {"退货金额比率%", Q}});
    default: break;
    }
    QList<Column> c;
    if (k == QLatin1Char('G'))
        c = cols({{"商品编号", T}, {"商品名称", T}, {"商品规格", T}, {"商品型号", T}, {"商品产地", T}, {"基本单位", T}, {"辅助单位", T}});
    else if (k == QLatin1Char('P'))
        c = cols({{"职员编号", T}, {"职员名称", T}, {"职员部门", T}});
    else if (k == QLatin1Char('Q'))
        c = cols({{"单位编号", T}, {"单位名称", T}, {"电话", T}});
    else if (k == QLatin1Char('R'))
        c = cols({{"仓库编号", T}, {"仓库名称", T}});
    else if (in(k, "XS"))
        c = cols({{"商品编号", T}, {"商品名称", T}, {"单位", T}, {"规格", T}, {"型号", T}});
    else if (in(k, "UL"))
        c = cols({{"单位编号", T}, {"单位名称", T}});
    else if (in(k, "IZ"))
        c = cols({{"职员编号", T}, {"职员全名", T}, {"职员部门", T}});
    if (in(k, "GPQR")) {
        groupColumns(c, kExchange, false);
        return c;
    }
    if (in(k, "XUI")) {
        groupColumns(c, kBuyTypes, k != QLatin1Char('X'));
        return c;
    }
    if (in(k, "SLZ")) {
        groupColumns(c, kSaleTypes, k != QLatin1Char('S'));
        return c;
    }
    if (k == QLatin1Char('D'))
        return cols({{"商品编号", T}, {"商品名称", T}, {"商品规格", T}, {"商品型号", T}, {"仓库编号", T}, {"仓库全名", T}, {"单位", T}, {"库存数量", Q},
                     {"库存参考数量", Q}, {"需求量", Q}, {"计划补货量", Q}, {"预计资金", M}});
    if (k == QLatin1Char('E'))
        return cols({{"仓库编号", T}, {"仓库全名", T}, {"商品编号", T}, {"商品名称", T}, {"规格", T}, {"型号", T}, {"单位", T}, {"库存数量", Q},
                     {"库存参考数量", Q}, {"积压基数", Q}, {"积压量", Q}, {"积压金额", M}});
    // The part before the bar is the heading a group of columns shares. Each entity adds three
    // columns to nine fixed ones: two entities give 15, with the entities in 3 to 8, 合计 in 9 to 11
    // and 总计 in 12 to 14. The fill finds the last six by counting back from the column count.
    if (!EntityKind(k).isNull()) {
        c = cols({{"商品信息|商品全名", T}, {"商品信息|商品编号", T}});
        for (const QString& n : EntityNames)
            c << Column{n + QStringLiteral("|数量"), Q} << Column{n + QStringLiteral("|参考数量"), Q} << Column{n + QStringLiteral("|金额"), M};
        c << cols({{"合计|数量", Q}, {"合计|参考数量", Q}, {"合计|金额", M}, {"总计|数量", Q}, {"总计|参考数量", Q}, {"总计|金额", M}}).mid(1);
        return c;
    }
    return {};
}

// The detail kinds write 小计 and 总计 as rows of the grid itself, so they go without a footer.
bool FooterOn(QChar Kind)
{
    const Family f = KindOf(Kind).family;
    return f != Family::Detail && f != Family::None;
}

// Which conditions the title shows. Each kind of the table stands in exactly one of these sets, so
// the order of the tests does not matter as long as the sets stay disjoint.
Labels ConditionLabels(QChar k)
{
    Labels l;
    if (in(k, "4679BNSVWX"))
        l.client = l.staff = l.store = true;
    else if (in(k, "0ALMQTU"))
        l.staff = l.store = l.ware = true;
    else if (in(k, "1YIPZ"))
        l.client = l.store = l.ware = true;
    else if (in(k, "23R"))
        l.client = l.staff = l.ware = true;
    else if (in(k, "FGJ"))
        l.client = true;
    else if (in(k, "CH"))
        l.store = true;
    else if (in(k, "58"))
        l.staff = true;
    else if (in(k, "DE")) {
        // The plan kinds use the ware label for a date: the changed caption below tells the user
        // which one.
        l.store = l.ware = true;
        l.wareCaption = k == QLatin1Char('D') ? QStringLiteral("计划日期：") : QStringLiteral("截至日期：");
    } else if (k == QLatin1Char('K'))
        l.client = l.staff = l.store = l.ware = true;
    return l;
}

// The sets are those of ConditionLabels, so a kind moved there usually has to move here as well. D
// and E are not named and keep the defaults.
DialogRows ConditionRows(QChar k)
{
    // In the braced forms below, the second value is the client row, the third the staff row and
    // the fourth the store row; the distribution kinds leave just the row of their own entity, and
    // G shares the client row with F and J.
    DialogRows r;
    if (in(k, "4679BNSVWX"))
        r.ware = false;
    else if (in(k, "0ALMQTU"))
        r.client = false;
    else if (in(k, "1YIPZ"))
        r.staff = false;
    else if (in(k, "23R"))
        r.store = false;
    else if (in(k, "FGJ"))
        r = {false, true, false, false, false};
    else if (in(k, "CH"))
        r = {false, false, false, true, false};
    else if (in(k, "58"))
        r = {false, false, true, false, false};
    else if (k == QLatin1Char('K'))
        r.card = true;
    return r;
}

// Takes a dialog's choice into a condition. Id and name are set together or cleared together, so a
// name can't stay in the title for a filter that is gone.
void WriteBackCondition(const QString& AllText, const QString& DialogID, const QString& DialogName, QString& ID, QString& Name)
{
    // The text for "all", an empty id or name and the root node "00000" all mean no filter.
    if (DialogName != AllText && !DialogID.isEmpty() && !DialogName.isEmpty() && DialogID != QLatin1String("00000")) {
        ID = DialogID;
        Name = DialogName;
    } else {
        ID.clear();
        Name.clear();
    }
}

// Nine digits at most keep the number within an int (999999999). The empty text passes too, so
// that a field can be cleared while typing.
bool IsPlanNumber(const QString& Text)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]{0,9}$"));
    return re.match(Text).hasMatch();
}

// Answers Empty for a blank text and for one that is no int, including one too large, such as
// 3000000000. A sign is accepted here, unlike in IsPlanNumber.
int PlanNumber(const QString& Text, int Empty)
{
    const QString t = Text.trimmed();
    if (t.isEmpty())
        return Empty;
    bool ok = false;
    const int v = t.toInt(&ok);
    return ok ? v : Empty;
}

int Rows::index(const QString& Field) const
{
    // Built at the first lookup and kept, so the field list must be complete by then and must not
    // change afterwards.
    if (indexOf.isEmpty())
        for (int i = int(fields.size()) - 1; i >= 0; --i) {
            // Walking from the last field to the first lets the first of two equal names win, as
            // each insert replaces the one before. The lower-case key goes in first, so the exact
            // name is written last.
            indexOf.insert(fields.at(i).toLower(), i);
            indexOf.insert(fields.at(i), i);
        }
    // The fill asks by the names the server gives; another case is looked up once more.
    const auto it = indexOf.constFind(Field);
    return it != indexOf.cend() ? it.value() : indexOf.value(Field.toLower(), -1);
}

// An unknown field throws, since a blank column would hide a mismatch with the server's query. A
// row shorter than the field list gives a null value instead.
QVariant Rows::value(int Row, const QString& Field) const
{
    const int i = index(Field);
    if (i < 0)
        throw std::runtime_error("the analysis rows have no field " + Field.toStdString());
    return rows.at(Row).value(i);
}

namespace {

// One pass over the rows with n as the next grid row; row 0 is the heading. Each family has its
// own branch, which ends by advancing n, or skips the row and leaves n for the next one. Without a
// sink the whole fill is in the result; with one, the rows handed out are left there as empty
// lists and only the row count is of use.
Filled fill(QChar k, const Rows& in_, bool ShowClassRows, int ColumnCount, const RowSink* sink)
{
    Filled out;
    // With a sink each row goes out once no later step writes it (the rows before the one a step
    // compares with), and its lists, emptied, serve the rows to come.
    int emitted = 1;
    std::vector<QStringList> spareCells, spareLinks;
    // Blanks the texts but keeps the list's length, so a pooled list can serve as a new row
    // without resizing. The emptied list keeps its place in the result, and row numbers stay valid
    // as indexes.
    auto spare = [](std::vector<QStringList>& pool, QStringList& l) {
        for (QString& t : l)
            if (!t.isNull())
                t = QString();
        pool.push_back(std::move(l));
        l = QStringList();
    };
    // Hands out the rows before r, in order and each once; without a sink it does nothing. A row
    // passed here must not be read or written again.
    auto emitBelow = [&](int r) {
        if (!sink)
            return;
        for (; emitted < r && emitted < out.cells.size(); ++emitted) {
            (*sink)(emitted, out.cells[emitted], out.link[emitted]);
            spare(spareCells, out.cells[emitted]);
            spare(spareLinks, out.link[emitted]);
        }
    };
    // The size counts only for a new list. Cell lists and link lists have different widths, which
    // is why each has its own pool.
    auto fresh = [](std::vector<QStringList>& pool, int size) {
        if (pool.empty())
            return QStringList(size);
        QStringList l = std::move(pool.back());
        pool.pop_back();
        return l;
    };
    const KindInfo info = KindOf(k);
    const int nRows = int(in_.rows.size());
    // At least 28 rows, so that a short result still fills the grid with blank lines. 100 rows
    // give 102: the heading, the rows and one spare. The detail branch adds its name and total
    // rows to this as it goes.
    out.rowCount = std::max(28, nRows + 2);
    // Grows cells and links together, so an index valid in one is valid in the other.
    auto ensure = [&](int r) {
        while (out.cells.size() <= r) {
            out.cells << fresh(spareCells, ColumnCount);
            out.link << fresh(spareLinks, kLinkColumns);
        }
    };
    // A column beyond the grid is dropped without a word, but the row is still made.
    auto set = [&](int c, int r, const QString& t) {
        ensure(r);
        if (c < ColumnCount)
            out.cells[r][c] = t;
    };
    // Unlike set this has no column check: c must stay below kLinkColumns.
    auto link = [&](int c, int r, const QString& t) {
        ensure(r);
        out.link[r][c] = t;
    };
    static const QVariant kNull;
    // Stores the position in the Field itself, so a Field belongs to one set of rows. A missing
    // field throws at its first read; a row too short gives a null value.
    auto read = [&](int row, Field& f) -> const QVariant& {
        if (f.at < 0) {
            f.at = in_.index(QString::fromLatin1(f.name));
            if (f.at < 0)
                throw std::runtime_error(std::string("the analysis rows have no field ") + f.name);
        }
        const QVariantList& v = in_.rows.at(row);
        return f.at < v.size() ? v.at(f.at) : kNull;
    };
    auto text = [&](int row, const char* field) { return textOf(in_.value(row, QString::fromLatin1(field))); };
    // A value as its kind shows it: as it is (kind 0) or rounded. Most of a ware's type figures
    // are nought: that text is spelt once a kind.
    QString zeros[8];
    auto shown = [&](const QVariant& v, int kind) {
        if (kind == 0)
            return v.isNull() ? QString() : v.toString();
        const double value = number(v);
        // Negative zero is kept out of the stored text and goes through the rounding, as its text
        // may differ from that of plain zero.
        if (value == 0 && !std::signbit(value) && kind > 0 && kind < int(std::size(zeros))) {
            if (zeros[kind].isNull())
                zeros[kind] = RoundToKindStr(kind, 0.0);
            return zeros[kind];
        }
        return RoundToKindStr(kind, value);
    };
    auto rounded = [&](int row, const QString& field, int kind) { return shown(in_.value(row, field), kind); };
    ensure(0);

    const bool detail = info.family == Family::Detail;
    // The detail reads some thirty fields a row: each one's position is looked up at its first
    // read, not by name on every row.
    const bool wareGroups = in(k, "0M");
    // The field whose change starts a new group, by what the kind is grouped on; the name field
    // below must follow the same choice. Both stay empty for the other families, which never read
    // them.
    Field key{!detail ? "" : wareGroups ? "WareID" : in(k, "4N") ? "ClientID" : in(k, "96") ? "PersonID" : in(k, "V7") ? "StockID" : "VipCardID"};
    Field name{!detail ? "" : wareGroups ? "WareLongName" : in(k, "4N") ? "ClientLongName" : in(k, "96") ? "PersonLongName"
                                                             : in(k, "V7")   ? "StockLongName"
                                                                             : "CardName"};
    Field selfID{"SelfID"};
    struct NamedField
    {
        int at, kind;
        QString name;
    };
    std::vector<NamedField> statistics;
    Field nodeSum{"NodeSum"}, billID{"BillID"}, billType{"BillType"}, typeField{"BillTypeLongName"}, date{"SellDATE"}, number_{"Number"};
    // The texts between the type and the figures: the partner's for a ware's groups, the ware's
    // for the others.
    Field partnerTexts[] = {{"ClientLongName"}, {"ClientCodeName"}, {"PersonLongName"}, {"StockLongName"}, {"BranchLongName"}, {"UnitName"}};
    // Eight texts here against six for the partner, which together with date, number and type
    // gives the 11 and 9 text columns laid out in Columns.
    Field wareTexts[] = {{"WareLongName"}, {"WareCodeName"}, {"Standard"}, {"WareType"}, {"PersonLongName"}, {"StockLongName"}, {"BranchLongName"}, {"UnitName"}};
    Field custom[] = {{"FigureCustom1"}, {"FigureCustom2"}, {"Memo"}};
    // The figures in the order of their columns: a value kind, and whether it is signed (and so
    // added into 小计 and 总计) or a price as it stands.
    struct Figure
    {
        Field field;
        int kind;
        bool summed;
    } figures[] = {{{"Quantity"}, 1, true},   {{"ReferQuantity"}, 1, true}, {{"Price"}, 2, false},
                   {{"SumTo"}, 3, true},      {{"Discount"}, 4, false},     {{"DiscountPrice"}, 2, false},
                   {{"DiscountSumTo"}, 3, true}, {{"TaxPrice"}, 2, false},  {{"TaxSumTo"}, 3, true}};
    QList<int> summed;
    // The grid columns of the five summed figures, in the order of the figures marked true above.
    // The first two are quantities and the rest money, which closeGroup relies on when it picks
    // the rounding kind.
    if (detail)
        summed = wareGroups ? QList<int>{10, 11, 13, 16, 18} : QList<int>{12, 13, 15, 18, 20};
    // What the group's rows show in the summed columns, added as the rows are written; a group of
    // one row shows that row's texts again (rounding a shown figure again gives its own text).
    double groupSums[5] = {0, 0, 0, 0, 0};
    QString rowTexts[5];
    int groupRows = 0;
    QList<double> grand(summed.size(), 0.0);
    // A row's number, spelt once however many steps number the row (the one a step is on is
    // numbered before it knows what the row becomes).
    int numbered = 0;
    // Remembers the last row it numbered only, which suffices because rows are numbered in rising
    // order.
    auto rowNumber = [&](int r) {
        if (numbered != r)
            set(0, r, WholeText(r));
        numbered = r;
    };
    // Writes the subtotal and resets the group, so it must run exactly once per group and before
    // the next group's first figure is added.
    auto closeGroup = [&](int at) {
        // A subtotal row at `at` over the group's rows.
        set(2, at, QStringLiteral("小计"));
        rowNumber(at);
        for (int i = 0; i < summed.size(); ++i) {
            const double s = groupSums[i];
            const int kind = i < 2 ? 1 : 3;
            const bool one = groupRows == 1 && !rowTexts[i].isEmpty();
            set(summed[i], at, one ? rowTexts[i] : RoundToKindStr(kind, s));
            // The grand total adds the subtotals as shown, not the raw sums, so that 总计 agrees
            // with the 小计 rows above it.
            grand[i] += one ? s : RoundToKind(kind, s);
            groupSums[i] = 0;
            rowTexts[i].clear();
        }
        groupRows = 0;
    };

    // Stays on the same value when a row is skipped, so the grid has no gaps.
    int n = 1;
    for (int row = 0; row < nRows; ++row) {
        // Row n - 1 is held back because the detail branch still compares its link key with the
        // next row's.
        emitBelow(n - 1);
        rowNumber(n);
        // Read before the families part, so the rows of every kind must carry NodeSum. A value
        // above 0 marks a class with nodes beneath it.
        const bool classRow = number(read(row, nodeSum)) > 0;
        if (classRow && !ShowClassRows)
            continue;
        if (detail) {
            const QString keyText = read(row, key).toString();
            // The first group has no subtotal before it, only its name in row 1; the data starts
            // in row 2.
            if (n == 1) {
                set(2, 1, read(row, name).toString());
                out.rowCount += 1;
                n = 2;
            }
            link(0, n, keyText);
            // Only neighbouring rows are compared, so the rows must arrive ordered by the key, or
            // one key would get several groups. Keys A, A, B give: row 1 name A, rows 2 and 3
            // data, row 4 小计, row 5 name B, row 6 data, and after the loop row 7 小计 and row 8 总计.
            if (n > 2 && keyText != out.link.at(n - 1).at(0)) {
                closeGroup(n);
                set(2, n + 1, read(row, name).toString());
                rowNumber(n + 1);
                // The new key was put on row n before it turned out to be the subtotal's row;
                // cleared, that row has no key, and the key goes to the data row two further down.
                out.link[n][0].clear();
                n += 2;
                out.rowCount += 2;
                link(0, n, keyText);
            }
            rowNumber(n);
            // The bill's id and type travel in the link grid, beside the shown texts, so a row can
            // be traced to its bill.
            link(2, n, WholeText(read(row, billID).toLongLong()));
            link(3, n, WholeText(read(row, billType).toInt()));
            const QString typeName = textOf(read(row, typeField));
            // A 销售出库单 whose number contains LS is shown as 零售. The sign below still goes by the
            // type name the server sent.
            const QString typeText =
                typeName == QStringLiteral("销售出库单") && textOf(read(row, number_)).contains(QLatin1String("LS")) ? QStringLiteral("零售") : typeName;
            // A 受托结算单 counts against the others: its quantities and amounts are negated, both in
            // the row and in the totals, while prices and discount keep their sign.
            const double sign = typeName == QStringLiteral("受托结算单") ? -1 : 1;
            int c = 1;
            set(c++, n, textOf(read(row, date)));
            set(c++, n, textOf(read(row, number_)));
            set(c++, n, typeText);
            for (Field& f : wareGroups ? std::span<Field>(partnerTexts) : std::span<Field>(wareTexts))
                set(c++, n, textOf(read(row, f)));
            int s = 0;
            for (Figure& f : figures) {
                const QVariant& v = read(row, f.field);
                // Prices and discounts are shown but not added, and s must not advance for them,
                // as it counts the summed figures only.
                if (!f.summed) {
                    set(c++, n, RoundToKindStr(f.kind, number(v)));
                    continue;
                }
                double shown = 0;
                const double x = sign * number(v);
                QString t = shownFigure(f.kind, x, shown);
                // A figure without a column is not added either, since its subtotal could not be
                // shown.
                if (c < ColumnCount) {
                    groupSums[s] += shown;
                    // The empty text for a non-finite figure makes closeGroup use the sum even
                    // when the group has a single row.
                    rowTexts[s] = std::isfinite(x) ? t : QString();
                }
                ++s;
                set(c++, n, std::move(t));
            }
            ++groupRows;
            if (!wareGroups)
                for (Field& f : custom)
                    set(c++, n, textOf(read(row, f)));
            ++n;
            continue;
        }
        if (info.family == Family::Statistics) {
            const QString id = textOf(read(row, selfID));
            // The root of the class tree is no line of its own. Leaving before the link is written
            // is what lets the step after the loop recognise an unused row.
            if (id == QLatin1String("00000"))
                continue;
            // The row's node id; the arrow appended to the number below marks a class that can be
            // opened.
            link(0, n, id);
            set(0, n, QString::number(n) + (classRow ? QStringLiteral(" ↓") : QString()));
            // The kind's fields are named once and found once, not on every row.
            if (statistics.empty()) {
                // Done at the first row that is shown, so a missing field raises no error when
                // there is nothing to show.
                const Fields fs = statisticsFields(k);
                statistics.reserve(size_t(fs.size()));
                for (const auto& [field, kind] : fs)
                    statistics.push_back({in_.index(field), kind, field});
            }
            for (size_t c = 0; c < statistics.size(); ++c) {
                const NamedField& f = statistics[c];
                if (f.at < 0)
                    throw std::runtime_error("the analysis rows have no field " + f.name.toStdString());
                const QVariantList& v = in_.rows.at(row);
                set(int(c) + 1, n, shown(f.at < v.size() ? v.at(f.at) : kNull, f.kind));
            }
            ++n;
            continue;
        }
        if (info.family == Family::Distribution) {
            const QString id = text(row, "WareID1");
            if (id == QLatin1String("00000"))
                continue;
            set(0, n, QString::number(n) + (classRow ? QStringLiteral(" ↓") : QString()));
            link(0, n, id);
            const QVariantList& values = in_.rows.at(row);
            // The first twelve fields of a row are fixed ones; the entities' figures follow from
            // position 12, three to an entity.
            const int entityFields = std::max(0, int(values.size()) - 12);
            double sums[3] = {0, 0, 0};
            // Stops before the last six columns, so surplus figures from the server can't run into
            // the totals. With two entities and 15 columns, i runs from 0 to 5; i = 4 goes to
            // column 7, the second entity's reference quantity.
            for (int i = 0; i < entityFields && 3 + i < ColumnCount - 6; ++i) {
                const double v = number(values.at(12 + i));
                set(3 + i, n, QString::number(v, 'g', 15));
                // The remainder by three picks quantity, reference quantity or amount. The raw
                // values are added, and rounding comes only when 合计 is written.
                sums[i % 3] += v;
            }
            if (!in_.value(row, QStringLiteral("LongName")).isNull())
                set(1, n, text(row, "LongName"));
            if (!in_.value(row, QStringLiteral("CodeName")).isNull())
                set(2, n, text(row, "CodeName"));
            // 总计 comes from these server fields and stays blank where they are null, while 合计 is
            // added here from the entities shown; the two can differ.
            const char* totals[3] = {"TotalQuantity", "TotalReferQuantity", "TotalSumTo"};
            for (int i = 0; i < 3; ++i) {
                const QVariant v = in_.value(row, QString::fromLatin1(totals[i]));
                if (!v.isNull())
                    set(ColumnCount - 3 + i, n, RoundToKindStr(i == 2 ? 3 : 1, number(v)));
                set(ColumnCount - 6 + i, n, RoundToKindStr(i == 2 ? 3 : 1, sums[i]));
            }
            ++n;
            continue;
        }
        if (info.family == Family::Plan) {
            const QString ware = text(row, "WareID");
            if (ware == QLatin1String("00000"))
                continue;
            link(0, n, ware);
            QStringList cells;
            if (k == QLatin1Char('D')) {
                // Price, costing mode and store are kept out of sight next to the ware id, in link
                // columns 1 to 3; kind E stores the ware id alone.
                link(1, n, rounded(row, QStringLiteral("Price"), 2));
                link(2, n, QString::number(in_.value(row, QStringLiteral("CostingMode")).toInt()));
                link(3, n, text(row, "StockID"));
                cells << text(row, "WareCodename") << text(row, "WareLongname") << text(row, "Standard") << text(row, "WareType")
                      << text(row, "StockCodename") << text(row, "StockLongname") << text(row, "UnitName") << rounded(row, QStringLiteral("Quantity"), 1)
                      << rounded(row, QStringLiteral("ReferQuantity"), 1) << rounded(row, QStringLiteral("NeedQuantity"), 1)
                      << rounded(row, QStringLiteral("PlanQuantity"), 1) << rounded(row, QStringLiteral("PlanMoney"), 3);
            } else {
                // These three figures show a plain "0" when they are nought, whatever
                // RoundToKindStr writes for it; ZeroShownColumns names the same columns, 8 to 10.
                auto zeroed = [&](const char* field) {
                    const double v = number(in_.value(row, QString::fromLatin1(field)));
                    return v == 0 ? QStringLiteral("0") : RoundToKindStr(1, v);
                };
                cells << text(row, "SCodename") << text(row, "SLongname") << text(row, "WCodename") << text(row, "WLongname") << text(row, "Standard")
                      << text(row, "WareType") << text(row, "UnitName") << zeroed("Quantity") << zeroed("ReferQuantity") << zeroed("BaseQuantity")
                      << rounded(row, QStringLiteral("OverStockQuantity"), 1) << rounded(row, QStringLiteral("OverStockMoney"), 3);
            }
            set(0, n, QString::number(n));
            // The texts go in from column 1, so their order above has to be that of Columns.
            for (int c = 0; c < cells.size(); ++c)
                set(c + 1, n, cells.at(c));
            ++n;
        }
    }
    // A number written for a skipped last row goes.
    ensure(n);
    // An empty link key shows that no row was finished here. The detail kinds need no such
    // clearing, because their last 小计 takes this row.
    if (out.link[n][0].isEmpty() && !detail)
        out.cells[n][0].clear();
    if (detail) {
        // The last group's 小计 and the 总计 (the two alone when there are no rows).
        out.rowCount += 2;
        // Comes before the 总计 is written, as it is this call that adds the last group to the grand
        // sums.
        closeGroup(n);
        set(0, n + 1, QString::number(n + 1));
        set(2, n + 1, QStringLiteral("总计"));
        for (int i = 0; i < summed.size(); ++i)
            set(summed[i], n + 1, RoundToKindStr(i < 2 ? 1 : 3, grand[i]));
    }
    ensure(out.rowCount - 1);
    // Sends what is left: the held-back rows, the totals and the blank lines up to the row count.
    emitBelow(out.rowCount);
    return out;
}

} // namespace

Filled Fill(QChar Kind, const Rows& Rows, bool ShowClassRows, int ColumnCount)
{
    return fill(Kind, Rows, ShowClassRows, ColumnCount, nullptr);
}

// Hands each row to the sink during the call and answers just the row count, as the filled lists
// are gone by then. The heading row 0 is not sent.
int Fill(QChar Kind, const Rows& Rows, bool ShowClassRows, int ColumnCount, const RowSink& Sink)
{
    return fill(Kind, Rows, ShowClassRows, ColumnCount, &Sink).rowCount;
}

// Must name the columns that fill writes through its zeroed helper for kind E.
QList<int> ZeroShownColumns(QChar k)
{
    return k == QLatin1Char('E') ? QList<int>{8, 9, 10} : QList<int>{};
}

// The columns hidden from a user without the right to see costs. The numbers follow the layout in
// Columns, so inserting a column there means shifting them here. The purchase kinds and E have
// entries; any other kind gets an empty list.
QList<int> MaskedColumns(QChar k, int ColumnCount)
{
    QList<int> out;
    // Cut off at the column count, so a grid with fewer columns yields no number beyond its end.
    auto range = [&](int from, int to) {
        for (int c = from; c <= to && c < ColumnCount; ++c)
            out << c;
    };
    switch (k.unicode()) {
    case '0': range(12, 18); break;
    case '4': case '9': case 'V': range(13, 20); break;
    case '1': range(4, 7); break;
    case '2': range(3, 6); break;
    case 'A': range(5, 8); break;
    case 'B': out = {8, 11, 12, 13, 14}; break;
    case 'E': out = {12}; break;
    case 'I': range(4, ColumnCount - 1); break;
    case 'U': range(3, ColumnCount - 1); break;
    // Every third column from 8, the first amount: five texts after the row number, then quantity,
    // reference quantity and amount for each type.
    case 'X':
        for (int c = 8; c < ColumnCount; c += 3)
            out << c;
        break;
    // Three columns lead, so the first amount is in 5. The same step also meets the amounts of 合计
    // and 总计: two entities give 5, 8, 11 and 14 of 15 columns.
    case '5': case 'H': case 'J':
        for (int c = 5; c < ColumnCount; c += 3)
            out << c;
        break;
    default: break;
    }
    return out;
}

// TreeGroup::None covers the kinds without a tree as well as an unknown character.
TreeGroup TreeGroupOf(QChar Kind)
{
    switch (KindOf(Kind).tree.unicode()) {
    case 'P': return TreeGroup::Ware;
    case 'E': return TreeGroup::Staff;
    case 'B': return TreeGroup::Partner;
    case 'K': return TreeGroup::Store;
    default: return TreeGroup::None;
    }
}

// Each level of the tree adds five characters to the id: the parent of "0000100002" is "00001",
// and that of "00001" is the root. An empty id also answers the root.
QString ParentNodeID(const QString& NodeID)
{
    return NodeID.size() <= 5 ? QString::fromLatin1(kRootNode) : NodeID.left(NodeID.size() - 5);
}

// Names the account book a row opens and the filters it opens with. The row's id becomes a ware,
// client, staff member or store according to what the kind lists. For the detail kinds and P, Q
// and R the result stays as default-made.
AccountBook AccountBookOf(QChar Kind, const QString& RowID, const QString& StockFilter)
{
    // Without a store filter the ware kinds ask for the root node, meaning all stores. The other
    // kinds leave this value unused.
    const QString store = StockFilter.isEmpty() ? QString::fromLatin1(kRootNode) : StockFilter;
    AccountBook b;
    auto book = [&](char k) { b.book = QLatin1Char(k); };
    if (in(Kind, "1I")) {
        book('I'), b.staff = RowID;
    } else if (Kind == QLatin1Char('2')) {
        book('I'), b.store = RowID;
    } else if (in(Kind, "5BHJX")) {
        book('I'), b.ware = RowID, b.store = store;
    } else if (in(Kind, "AU")) {
        book('I'), b.client = RowID;
    } else if (Kind == QLatin1Char('3')) {
        book('S'), b.store = RowID;
    } else if (in(Kind, "8CFSW")) {
        book('S'), b.ware = RowID, b.store = store;
    } else if (in(Kind, "LT")) {
        book('S'), b.client = RowID;
    } else if (in(Kind, "YZ")) {
        book('S'), b.staff = RowID;
    } else if (in(Kind, "DEG")) {
        book('P'), b.ware = RowID, b.store = store;
    }
    return b;
}

// The exchange statistics by staff and by partner lead on to the purchase detail of the same staff
// member (9) or partner (4); a null character means there is no further analysis.
QChar FurtherAnalysisOf(QChar Kind)
{
    if (Kind == QLatin1Char('P'))
        return QLatin1Char('9');
    if (Kind == QLatin1Char('Q'))
        return QLatin1Char('4');
    return {};
}

} // namespace sellbuy
