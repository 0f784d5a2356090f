/*
 * Turns a picker state into plain data: the columns a list shows, the positions to mask, captions
 * and small yes/no rules. The functions hold no changing state and need no call order, but they
 * are tied together by column position. Column 0 is the row number, so the first entry of
 * PickerColumns is column 1. PickerReferenceColumn and both mask functions name positions as fixed
 * numbers counted that way, so inserting or moving a column means adjusting them too.
 */
#include "uSelectBasicRules.h"
#include "Dispatch.h"
#include "uSelectBasic.h"
#include <QStringList>

// The order of the calls in each case is the column order on screen. New columns are least
// disruptive at the end of a case, where no fixed position shifts.
std::vector<TPickerColumn> PickerColumns(const TPickerListState& State)
{
    std::vector<TPickerColumn> cols;
    // The parameters put opt before field2 because more callers set opt; the braces restore the
    // struct's own order, Field2 then Optional.
    auto c = [&cols](const QString& cap, const char* field, int fmt = 0, bool opt = false, const char* field2 = "") {
        cols.push_back({cap, QString::fromLatin1(field), fmt, QString::fromLatin1(field2), opt});
    };
    auto two = [&](const char* code, const char* name) {
        c(QString::fromUtf8(code), "CodeName");
        c(QString::fromUtf8(name), "LongName");
    };
    switch (State.Kind.unicode()) {
    case '1': two("颜色组编号", "颜色组全名"); break;
    case '2': two("尺码组编号", "尺码组全名"); break;
    case '3': two("单位编号", "单位名称"); break;
    case '4': two("车间编号", "车间名称"); break;
    case 'A':
    case 'W': two("科目编号", "科目全名"); break;
    case 'B':
    case 'C':
        two("单位编号", "单位全名");
        // B and C share this case, but balances are for B alone: C with ShowBalances set still
        // takes the other branch. With balances shown, CompactList has no effect. The two sums
        // land in columns 5 and 6, which PickerFillMasks masks.
        if (State.Kind == QLatin1Char('B') && State.ShowBalances) {
            c(QStringLiteral("单位简称"), "ShortName");
            c(QStringLiteral("单位地址"), "Address");
            // Format 2 shows a difference: 500 receivable and 200 payable give 300.
            c(QStringLiteral("应收应付"), "ReceiveSumTo", 2, false, "PayableSumTo");
            c(QStringLiteral("预收预付"), "PreReceiveSumTo", 2, false, "PrePayableSumTo");
            c(QStringLiteral("联系人"), "Linkman");
            c(QStringLiteral("移动电话"), "MovePhone");
        } else if (!State.CompactList) {
            c(QStringLiteral("单位简称"), "ShortName");
            c(QStringLiteral("单位地址"), "Address");
        }
        break;
    case 'D': two("部门编号", "部门名称"); break;
    case 'E': two("职员编号", "职员全名"); break;
    case 'F':
        two("单位编号", "单位全名");
        if (!State.CompactList) {
            c(QStringLiteral("单位简称"), "ShortName");
            c(QStringLiteral("单位地址"), "Address");
            c(QStringLiteral("联系人"), "Linkman");
            c(QStringLiteral("单位电话"), "Telephone");
            c(QStringLiteral("移动电话"), "MovePhone");
        }
        break;
    case 'G':
        two("分公司编号", "分公司全名");
        c(QStringLiteral("联系人"), "LinkMan");
        c(QStringLiteral("分公司地址"), "Address");
        break;
    case 'I': c(QStringLiteral("单据类型"), "LongName"); break;
    case 'K':
        two("仓库编号", "仓库全名");
        // Stock columns need a ware. They are optional since the rows may lack them; quantity
        // becomes column 3 and price column 4, as the K masks expect.
        if (State.HasContext2) {
            c(QStringLiteral("数量"), "Quantity", 0, true);
            c(QStringLiteral("单价"), "Price", 0, true);
            c(QStringLiteral("批号"), "BlockNumber", 0, true);
            c(QStringLiteral("生产日期"), "ProduceDate", 0, true);
        }
        break;
    case 'L': two("颜色条码", "颜色全名"); break;
    case 'S': two("尺码条码", "尺码全名"); break;
    case 'O':
        c(State.PosName + QStringLiteral("编号"), "CodeName");
        c(State.PosName + QStringLiteral("全名"), "LongName");
        // Batch, date and price are listed for O in any state, so price is always column 5.
        c(QStringLiteral("批号"), "BlockNumber", 0, true);
        c(QStringLiteral("生产日期"), "ProduceDate", 0, true);
        c(QStringLiteral("单价"), "Price", 0, true);
        // Same condition as in StockListApplies and PickerReferenceColumn. Quantity becomes column
        // 6 and the reference quantity column 7.
        if (State.UsePos && State.HasContext1) {
            c(QStringLiteral("数量"), "Quantity", 0, true);
            c(QStringLiteral("参考数量"), "ReferQuantity", 0, true);
        }
        break;
    case 'P':
        two("商品编号", "商品名称");
        // ShowStock is tested before CompactList, so a compact list with stock still gets the full
        // stock columns.
        if (State.ShowStock) {
            QString cap;
            // Only the caption follows the sub-mode; the field stays Quantity. Sub-modes without a
            // case, such as 0 or 6, get the general stock caption.
            switch (State.SubMode) {
            case 1: cap = QStringLiteral("借进数量"); break;
            case 2: cap = QStringLiteral("借出数量"); break;
            case 3: cap = QStringLiteral("委托库存余量"); break;
            case 4: cap = QStringLiteral("受托库存余量"); break;
            case 5: cap = QStringLiteral("账外库存余量"); break;
            case 7: cap = QStringLiteral("维修品库存余量"); break;
            case 8: cap = QStringLiteral("待修品库存余量"); break;
            default: cap = QStringLiteral("库存余量"); break;
            }
            c(cap, "Quantity", 1);
            c(QStringLiteral("辅助数量"), "UnitQuantity");
            c(QStringLiteral("参考库存余量"), "ReferQuantity", 1);
            c(QStringLiteral("预设售价"), "PrepPrice1");
            c(QStringLiteral("零售价"), "PriceRetail");
            // Either branch adds exactly two columns, 8 and 9, so the tax rates start at 10 both
            // ways. What 8 and 9 hold differs, though, and the masks test Item148 for that reason.
            if (State.Item148) {
                c(QStringLiteral("预设售价2"), "PrepPrice2");
                c(QStringLiteral("预设售价3"), "PrepPrice3");
            } else {
                c(QStringLiteral("最近进价"), "IntoPrice");
                c(QStringLiteral("标准进价"), "StandardPrice");
            }
            c(QStringLiteral("进项税率"), "ComeTaxRate");
            c(QStringLiteral("销项税率"), "OutTaxRate");
            c(QStringLiteral("基本单位"), "UnitName");
            c(QStringLiteral("规格"), "Standard");
            c(QStringLiteral("型号"), "WareType");
            c(QStringLiteral("品牌"), "BrandName");
            c(QStringLiteral("产地"), "ProducingArea");
            c(QStringLiteral("条码"), "BarCode");
            c(QStringLiteral("备注"), "Memo");
            c(QStringLiteral("适用车型"), "CarTypeName");
        } else if (State.CompactList) {
            c(QStringLiteral("规格"), "Standard");
            c(QStringLiteral("型号"), "WareType");
            c(QStringLiteral("品牌"), "BrandName");
        } else {
            c(QStringLiteral("基本单位"), "UnitName");
            c(QStringLiteral("规格"), "Standard");
            c(QStringLiteral("型号"), "WareType");
            c(QStringLiteral("品牌"), "BrandName");
            c(QStringLiteral("产地"), "ProducingArea");
        }
        break;
    case 'R': two("区域编号", "区域名称"); break;
    case 'T': two("代收代付编号", "代收代付名称"); break;
    case 'U': two("摘要编号", "摘要名称"); break;
    case 'Z': two("地区编号", "地区名称"); break;
    default: two("编号", "全名"); break;
    }
    return cols;
}

// Field names are compared with case, and an unknown field gets the default of 90.
int PickerColumnWidth(const QString& Field)
{
    if (Field == QLatin1String("LongName"))
        return 220;
    if (Field == QLatin1String("CodeName") || Field == QLatin1String("BarCode"))
        return 110;
    return Field == QLatin1String("Address") ? 200 : 90;
}

bool IsPickerNumericField(const QString& Field)
{
    // Built once, on the first call. Only the first field of a difference column is listed, since
    // the column is looked up by Field and not by Field2. UnitQuantity is absent and so counts as
    // text.
    static const QStringList numeric{QStringLiteral("Quantity"),      QStringLiteral("ReferQuantity"),
                                     QStringLiteral("Price"),         QStringLiteral("PrepPrice1"),
                                     QStringLiteral("PrepPrice2"),    QStringLiteral("PrepPrice3"),
                                     QStringLiteral("PriceRetail"),   QStringLiteral("IntoPrice"),
                                     QStringLiteral("StandardPrice"), QStringLiteral("ComeTaxRate"),
                                     QStringLiteral("OutTaxRate"),    QStringLiteral("ReceiveSumTo"),
                                     QStringLiteral("PreReceiveSumTo")};
    return numeric.contains(Field);
}

// For P the count is code 1, name 2, quantity 3, unit quantity 4, reference quantity 5. For O,
// batch, date, price and quantity come before it, giving 7.
int PickerReferenceColumn(const TPickerListState& State)
{
    if (State.Kind == QLatin1Char('P') && State.ShowStock)
        return 5;
    if (State.Kind == QLatin1Char('O') && State.UsePos && State.HasContext1)
        return 7;
    return -1;
}

bool StockListApplies(const TPickerListState& State)
{
    switch (State.Kind.unicode()) {
    case 'P': return State.ShowStock;
    case 'K': return State.HasContext2;
    case 'O': return State.UsePos && State.HasContext1;
    default: return false;
    }
}

// The conditions match the K and O cases of StockListApplies. P has a stock list too but gets no
// caption here.
QString PickerJobCaption(const TPickerListState& State)
{
    if (State.Kind == QLatin1Char('K') && State.HasContext2)
        return QStringLiteral("批次");
    // Sub-mode 1 has its own caption; any other value gets the stock one.
    if (State.Kind == QLatin1Char('O') && State.UsePos && State.HasContext1)
        return State.SubMode == 1 ? QStringLiteral("全部") : QStringLiteral("库存");
    return QString();
}

// Positions refer to PickerColumns for the same state; passing a different state would mask the
// wrong columns.
QList<TColumnRight> PickerLayoutMasks(const TPickerListState& State)
{
    if (State.Kind == QLatin1Char('K') && State.HasContext2)
        return {{4, {529}}, {3, {421}}};
    // No test for positions or a ware is needed, because price is column 5 in either O layout.
    if (State.Kind == QLatin1Char('O'))
        return {{5, {529}}};
    if (State.Kind == QLatin1Char('P') && State.ShowStock) {
        QList<TColumnRight> masks{{3, {421}}, {4, {421}}, {5, {421}}};
        // With Item148 set, columns 8 and 9 hold preset prices instead of purchase prices, so
        // module 529 does not apply to them.
        if (!State.Item148)
            masks << TColumnRight{8, {529}} << TColumnRight{9, {529}};
        return masks;
    }
    return {};
}

// Differs from the layout masks in two cases: B with balances, which has no layout mask, and P
// with stock, which also masks its sale prices.
QList<TColumnRight> PickerFillMasks(const TPickerListState& State)
{
    if (State.Kind == QLatin1Char('B') && State.ShowBalances)
        return {{5, {470, 471}}, {6, {470, 471}}};
    if (State.Kind == QLatin1Char('P') && State.ShowStock) {
        QList<TColumnRight> masks;
        if (!State.Item148)
            masks << TColumnRight{8, {529}} << TColumnRight{9, {529}};
        // Without Item148, columns 8 and 9 now have two entries each, one for 529 and one for 521.
        // They stay separate entries; one entry listing both modules would mean that either right
        // is enough.
        for (int col : {6, 7, 8, 9})
            masks << TColumnRight{col, {521}};
        for (int col : {3, 4, 5})
            masks << TColumnRight{col, {421}};
        return masks;
    }
    // K and O use the same masks for both purposes, and the remaining states get an empty list.
    return PickerLayoutMasks(State);
}

bool ServiceWareAllowed(int BillType)
{
    return BillType == 0 || BillType == 115 || BillType == 116;
}

bool IsDirectLookupHit(int Result)
{
    return Result == 1 || Result == 999999979 || Result == 999999956;
}

// The exception is exactly -1 from OpenBasicQuery: -2 from it, or -1 from another call, is still a
// failure.
bool IsListFailure(int Disp, int Result)
{
    return Result < 0 && !(Disp == disp::OpenBasicQuery && Result == -1);
}

// An empty result means the kind has no record rights, so test for it before using the name.
QString RecordRightTable(QChar Kind)
{
    switch (Kind.unicode()) {
    case 'A': return QStringLiteral("AAAAAAC");
    case 'B': return QStringLiteral("AAAAABY");
    case 'C': return QStringLiteral("AAAAACG");
    case 'E': return QStringLiteral("AAAAADG");
    case 'F': return QStringLiteral("AAAAACL");
    case 'K': return QStringLiteral("AAAAAEO");
    case 'O': return QStringLiteral("AAAAADI");
    case 'P': return QStringLiteral("AAAAAFT");
    default: return QString();
    }
}

// The option counts for wares alone: sub-mode 3 gives 1 for P with the flag set, but stays 3 for
// another kind with the same flag.
int EditorClientType(QChar Kind, quint16 Options, int SubMode)
{
    return (Kind == QLatin1Char('P') && (Options & sbWareClientType1)) ? 1 : SubMode;
}

int FilterPanelHeight(bool Open, bool Wares)
{
    return Open ? (Wares ? 126 : 53) : 29;
}

bool PickerAddAllowed(QChar RunMode, bool Online, QChar Kind)
{
    if (RunMode == QLatin1Char('c') || RunMode == QLatin1Char('m') || !Online)
        return false;
    return !(RunMode == QLatin1Char('j') && (Kind == QLatin1Char('G') || Kind == QLatin1Char('P')));
}

// The result is 0 both for a match in the first row and for no match, and also when Rows is empty,
// so check for rows before using it as an index.
int TypedMatchIndex(const QList<QPair<QString, QString>>& Rows, const QString& Text)
{
    const QString t = Text.trimmed();
    if (t.isEmpty())
        return 0;
    // The weaker matches are only remembered during the loop, since a later row may still match by
    // code.
    int byName = -1, byPrefix = -1;
    for (int i = 0; i < Rows.size(); ++i) {
        const QString code = Rows[i].first.trimmed();
        // An exact code ends the search even if an earlier row matched by name. For "a1" with
        // codes "A10" and "A1", the result is 1, not the prefix match at 0.
        if (code.compare(t, Qt::CaseInsensitive) == 0)
            return i;
        // Names must match in case as well, unlike codes. The first of several equal names wins.
        if (byName < 0 && Rows[i].second.trimmed() == t)
            byName = i;
        if (byPrefix < 0 && code.startsWith(t, Qt::CaseInsensitive))
            byPrefix = i;
    }
    return byName >= 0 ? byName : byPrefix >= 0 ? byPrefix : 0;
}

int FilterSlotOfMode(QChar Mode)
{
    if (Mode == QLatin1Char('8'))
        return 0;
    // The digit is the slot itself: '3' gives 3. '7' lies outside the range and gives -1.
    if (Mode >= QLatin1Char('1') && Mode <= QLatin1Char('6'))
        return Mode.digitValue();
    return -1;
}
