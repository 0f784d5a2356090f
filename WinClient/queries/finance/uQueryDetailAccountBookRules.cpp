/*
 * Turns a book kind into a grid layout and dataset records into rows of text cells, then works the
 * running balances out backwards from a closing figure. BookLayout fixes the column order, and
 * BookRow fills cells in that order, leaving blanks for values that need the whole list. A
 * record's movement also travels as numbers in the row, since the balance passes work from those
 * and not from formatted text. The calls therefore run layout, rows, then StepBalanceBack, or
 * StepStockBalanceBack for the stock book. Columns and cells match by position alone, so both
 * sides must change together.
 */
#include "uQueryDetailAccountBookRules.h"
#include "uMathPublic.h"
#include "uSysPublic_Business.h"
#include <cmath>

namespace {

// Amounts and quantities closer to zero than this are treated as zero, which absorbs
// floating-point residue from sums and guards the divisions below.
constexpr double kEps = 0.00001;

// The rounding kind follows the value: callers here pass 1 for quantities, 2 for prices and 3 for
// money.
QString fmt(int kind, double v) { return RoundToKindStr(kind, v); }

// Appends to the layout rather than replacing it, so a head and its data columns can be added in
// separate calls. Columns and ColKinds grow together and must stay the same length. A caption of
// the form "group|name" puts the column under a group.
void setColumns(TBookLayout& L, std::initializer_list<std::pair<const char*, TBookColKind>> cols)
{
    for (const auto& [caption, kind] : cols) {
        L.Columns << QString::fromUtf8(caption);
        L.ColKinds << kind;
    }
}

const char* kRowNo = "行号";

// The columns every ware movement book opens with.
void wareMovementHead(TBookLayout& L)
{
    // These thirteen columns take indexes 0 to 12, so the data columns of a movement book start at
    // 13. BookRow fills them with its four head cells plus nine text fields.
    setColumns(L, {{kRowNo, bcText}, {"日期", bcText}, {"单据编号", bcText}, {"摘要", bcText}, {"商品编号", bcText}, {"商品名称", bcText},
                   {"规格", bcText}, {"型号", bcText}, {"基本单位", bcText}, {"仓库", bcText}, {"客户名称", bcText}, {"批号", bcText},
                   {"有效期", bcText}});
}

// The names must come in the fixed order first quantity, its reference, second quantity, its
// reference, price, first amount, second amount. At most seven are allowed, because the kinds are
// read from a seven-element array by the same index.
void movementData(TBookLayout& L, const QString& group, const QStringList& names)
{
    const TBookColKind kinds[] = {bcQuantity, bcQuantity, bcQuantity, bcQuantity, bcPrice, bcMoney, bcMoney};
    for (int i = 0; i < names.size(); ++i) {
        L.Columns << group + QLatin1Char('|') + names[i];
        L.ColKinds << kinds[i];
    }
}

struct OrderCaption
{
    int type;
    const char* caption;
    const char* group;
    const char* word;   // 询价, 计划, ...
    bool sameRefer;     // the unshipped reference column keeps the plain caption
};

// Looked up by the Mode argument for kind 'Z'. Each caption stops after the opening bracket and
// the date label, without the dates themselves.
const OrderCaption kOrders[] = {{105, "进货询价明细账【日期:", "询价数据", "询价", false},
                                {106, "进货计划明细账【日期:", "计划数据", "计划", false},
                                {107, "销售报价明细账【日期:", "报价数据", "报价", false},
                                {111, "进货订货明细账【日期:", "订货数据", "订货", false},
                                {114, "销售订货明细账【日期:", "订货数据", "订货", false},
                                {220, "配送计划明细账【日期:", "计划数据", "计划", true},
                                {221, "门店请货明细账【日期:", "请货数据", "请货", true}};

} // namespace

// The node sums decide between the book of a single item and that of a class: 0 is a single
// partner, 1 to 10000 a class. Kinds are case-sensitive, so 'g' has a book while 'G' falls to the
// default and gets no columns.
TBookLayout BookLayout(QChar Kind, int Mode, const QString& AccountID, int PartnerNodeSum, int WareNodeSum, int StaffNodeSum)
{
    TBookLayout L;
    L.Kind = Kind;
    const QString account = AccountID.trimmed();
    switch (Kind.unicode()) {
    case 'A':
        L.Variant = TBookVariant::A1;
        L.WindowCaption = QStringLiteral("记账科目明细账【日期:");
        setColumns(L, {{kRowNo, bcText}, {"日期", bcText}, {"单据编号", bcText}, {"摘要", bcText}, {"变动金额|增加金额", bcMoney},
                       {"变动金额|减少金额", bcMoney}, {"变动金额|余额", bcMoney}});
        // Counted from 0, so 6 is the seventh column. BookRow must leave a blank cell at this
        // index for StepBalanceBack to overwrite.
        L.BalanceCol = 6;
        L.BalanceKind = QStringLiteral("Account");
        L.BalanceValue = 3;
        break;
    case 'B': {
        // Four particular accounts turn the partner book into a receivable, payable, advance or
        // prepaid book; any other account gives the repayment list further down.
        const bool receivable = account == ACCOUNT_SHOULD_RECEIVE_ID, payable = account == ACCOUNT_PAYOUT_ARREAR_ID;
        const bool advance = account == ACCOUNT_PREPARE_RECEIVE_ID, prepaid = account == ACCOUNT_PREPARE_PAYOUT_ID;
        if (receivable || payable || advance || prepaid) {
            L.WindowCaption = receivable ? QStringLiteral("应收明细账本【日期:")
                : payable               ? QStringLiteral("应付明细账本【日期:")
                : advance               ? QStringLiteral("预收明细账本【日期:")
                                        : QStringLiteral("预付明细账本【日期:");
            if (PartnerNodeSum != 0 && (PartnerNodeSum < 1 || PartnerNodeSum > 10000))
                return L; // an unknown partner: the grid stays empty
            // Only a single partner has a running balance. A class mixes several partners, so its
            // layout has a partner name column instead and sets no balance column.
            const bool leaf = PartnerNodeSum == 0;
            L.ClassMessage = !leaf;
            if (receivable || payable) {
                L.Variant = leaf ? TBookVariant::B1 : TBookVariant::B2;
                if (leaf) {
                    setColumns(L, {{kRowNo, bcText}, {"日期", bcText}, {"单据编号", bcText}, {"摘要", bcText}, {"金额|增加金额", bcMoney},
                                   {"金额|减少金额", bcMoney}, {"金额|优惠金额", bcMoney},
                                   {receivable ? "金额|应收余额" : "金额|应付余额", bcMoney}});
                    L.BalanceCol = 7;
                    L.BalanceKind = QStringLiteral("Client");
                    L.BalanceValue = 1;
                    // StepBalanceBack does not look at this flag, so the closing figure has to
                    // have its sign settled before it is passed in.
                    L.NegateBalance = payable;
                    // Makes StepBalanceBack take the discount off the balance as well as the
                    // increase and decrease. No other book in this function sets it.
                    L.WithDiscount = true;
                } else {
                    setColumns(L, {{kRowNo, bcText}, {"日期", bcText}, {"单据编号", bcText}, {"客户名称", bcText}, {"摘要", bcText},
                                   {"金额|增加金额", bcMoney}, {"金额|减少金额", bcMoney}, {"金额|优惠金额", bcMoney}});
                }
            } else {
                L.Variant = leaf ? TBookVariant::B3 : TBookVariant::B4;
                if (leaf) {
                    setColumns(L, {{kRowNo, bcText}, {"日期", bcText}, {"单据编号", bcText}, {"摘要", bcText}, {"金额|增加金额", bcMoney},
                                   {"金额|减少金额", bcMoney}, {advance ? "金额|预收余额" : "金额|预付余额", bcMoney}});
                    L.BalanceCol = 6;
                    L.BalanceKind = QStringLiteral("Client");
                    L.BalanceValue = 2;
                    L.NegateBalance = prepaid;
                } else {
                    setColumns(L, {{kRowNo, bcText}, {"日期", bcText}, {"单据编号", bcText}, {"客户名称", bcText}, {"摘要", bcText},
                                   {"金额|增加金额", bcMoney}, {"金额|减少金额", bcMoney}});
                }
            }
        } else {
            // A plain list of receipts with no balance column, so the balance pass leaves its rows
            // untouched.
            L.Variant = TBookVariant::B5;
            L.WindowCaption = QStringLiteral("往来单位回款明细账【日期:");
            setColumns(L, {{kRowNo, bcText}, {"日期", bcText}, {"单据编号", bcText}, {"摘要", bcText}, {"职员名称", bcText},
                           {"收款信息|收款账户", bcText}, {"收款信息|收款金额", bcMoney}, {"单据类型", bcText}});
        }
        break;
    }
    case 'E':
        // The account argument doubles as a switch here: this exact ID selects the repayment list,
        // and any other value selects the receivable and payable book with a balance.
        if (account == QLatin1String("9999999999")) {
            L.Variant = TBookVariant::E2;
            L.WindowCaption = QStringLiteral("职员回款明细账【日期:");
            setColumns(L, {{kRowNo, bcText}, {"日期", bcText}, {"单据编号", bcText}, {"摘要", bcText}, {"往来单位", bcText},
                           {"收款信息|收款账户", bcText}, {"收款信息|收款金额", bcMoney}, {"单据类型", bcText}});
        } else {
            L.Variant = TBookVariant::E1;
            L.WindowCaption = QStringLiteral("职员应收应付明细账【日期:");
            setColumns(L, {{kRowNo, bcText}, {"日期", bcText}, {"单据编号", bcText}, {"摘要", bcText}, {"应收应付|应收款", bcMoney},
                           {"应收应付|应付款", bcMoney}, {"应收应付|余额", bcMoney}});
            L.BalanceCol = 6;
            L.BalanceKind = QStringLiteral("Person");
            L.BalanceValue = 3;
        }
        break;
    case 'C':
        L.Variant = TBookVariant::C1;
        setColumns(L, {{kRowNo, bcText}, {"日期", bcText}, {"单据编号", bcText}, {"摘要", bcText}, {"金额|增加金额", bcMoney},
                       {"金额|减少金额", bcMoney}, {"金额|余额", bcMoney}});
        L.BalanceCol = 6;
        L.BalanceKind = QStringLiteral("Send");
        L.BalanceValue = 3;
        break;
    case 'W':
    case 'R':
        L.Variant = TBookVariant::W1;
        // The ware name column pushes the balance to index 7, one further than in the 'A' and 'C'
        // books. The two kinds differ only in the BalanceKind set below.
        setColumns(L, {{kRowNo, bcText}, {"日期", bcText}, {"单据编号", bcText}, {"摘要", bcText}, {"商品名称", bcText},
                       {"金额|增加金额", bcMoney}, {"金额|减少金额", bcMoney}, {"金额|余额", bcMoney}});
        L.BalanceCol = 7;
        L.BalanceKind = Kind == QLatin1Char('W') ? QStringLiteral("WeiTuo") : QStringLiteral("ShouTuo");
        L.BalanceValue = 3;
        break;
    case 'P':
        L.Variant = TBookVariant::P;
        L.WindowCaption = QStringLiteral("库存商品明细账【日期:");
        setColumns(L, {{kRowNo, bcText}, {"日期", bcText}, {"单据编号", bcText}, {"往来单位", bcText}, {"说明", bcText}, {"摘要", bcText},
                       {"商品编号", bcText}, {"商品名称", bcText}, {"规格", bcText}, {"型号", bcText}, {"基本单位", bcText}, {"仓库", bcText},
                       {"客户名称", bcText}, {"库存数量|入库量", bcQuantity}, {"库存数量|入库量（参考）", bcQuantity},
                       {"库存数量|出库量", bcQuantity}, {"库存数量|出库量（参考）", bcQuantity}, {"库存数量|库存余量", bcPrice},
                       {"库存数量|库存余量（参考）", bcQuantity}, {"商品单价", bcPrice}, {"成本均价", bcPrice}, {"库存金额", bcMoney},
                       {"批号", bcText}, {"生产日期", bcText}, {"保值期", bcText}, {"明细备注", bcText}});
        // StepStockBalanceBack uses its own fixed indexes for this book (17, 18, 20 and 21), so
        // inserting or moving a column here means changing them too, along with the cell order in
        // BookRow.
        L.BalanceCol = 17;
        L.BalanceKind = QStringLiteral("Ware");
        break;
    case '0':
    case 'S':
    case 'Y':
    case '2':
    case 'I':
    case 'Q': {
        L.Variant = TBookVariant::Moves;
        L.ClassMessage = WareNodeSum > 0;
        wareMovementHead(L);
        // Shared by kinds '0', 'S' and 'Y', which differ only in window caption. Returns come
        // first and sales second, which is the order BookRow assumes when it sorts a quantity by
        // its sign.
        const QStringList sale{QStringLiteral("退货入库"), QStringLiteral("退货入库（参考）"), QStringLiteral("销售出库"),
                               QStringLiteral("销售出库（参考）"), QStringLiteral("销售单价"), QStringLiteral("退货金额"),
                               QStringLiteral("销售金额")};
        switch (Kind.unicode()) {
        case '0': L.WindowCaption = QStringLiteral("销售亏损明细账【日期:"); movementData(L, QStringLiteral("销售数据"), sale); break;
        case 'S': L.WindowCaption = QStringLiteral("商品销售明细账【日期:"); movementData(L, QStringLiteral("销售数据"), sale); break;
        case 'Y': L.WindowCaption = QStringLiteral("代收货款明细账【日期:"); movementData(L, QStringLiteral("销售数据"), sale); break;
        case '2':
            L.WindowCaption = QStringLiteral("商品库存变动明细账【日期:");
            movementData(L, QStringLiteral("变动数据"),
                         {QStringLiteral("入库数量"), QStringLiteral("入库数量（参考）"), QStringLiteral("出库数量"), QStringLiteral("出库数量（参考）"),
                          QStringLiteral("成本单价"), QStringLiteral("入库金额"), QStringLiteral("出库金额")});
            break;
        case 'I':
            L.WindowCaption = QStringLiteral("商品进货明细账【日期:");
            movementData(L, QStringLiteral("进货数据"),
                         {QStringLiteral("退货出库"), QStringLiteral("退货出库（参考）"), QStringLiteral("进货入库"), QStringLiteral("进货入库（参考）"),
                          QStringLiteral("进货单价"), QStringLiteral("退货金额"), QStringLiteral("进货金额")});
            break;
        default:
            L.WindowCaption = QStringLiteral("商品零售明细账【日期:");
            movementData(L, QStringLiteral("零售数据"),
                         {QStringLiteral("退货入库"), QStringLiteral("退货入库（参考）"), QStringLiteral("销售出库"), QStringLiteral("销售出库（参考）"),
                          QStringLiteral("销售单价"), QStringLiteral("退货金额"), QStringLiteral("销售金额")});
        }
        break;
    }
    case 'L':
    case 'X':
        L.Variant = Kind == QLatin1Char('L') ? TBookVariant::L : TBookVariant::X;
        L.WindowCaption = Kind == QLatin1Char('L') ? QStringLiteral("借进借出商品明细账【日期:") : QStringLiteral("维修商品明细账【日期:");
        setColumns(L, {{kRowNo, bcText}, {"日期", bcText}, {"单据编号", bcText}, {"摘要", bcText}, {"往来单位", bcText}, {"商品编号", bcText},
                       {"商品名称", bcText}, {"数量|增加数量", bcQuantity}, {"数量|增加数量（参考）", bcQuantity}, {"数量|减少数量", bcQuantity},
                       {"数量|减少数量（参考）", bcQuantity}, {"数量|库存余量", bcQuantity}, {"数量|库存余量（参考）", bcQuantity}});
        // The reference balance must stay directly to the right, at 12, because StepBalanceBack
        // writes it to BalanceCol + 1.
        L.BalanceCol = 11;
        L.BalanceKind = Kind == QLatin1Char('L') ? QStringLiteral("BorrowLend") : QStringLiteral("Maintain");
        break;
    case 'Z': {
        L.Variant = TBookVariant::Z;
        L.ClassMessage = WareNodeSum > 0;
        setColumns(L, {{kRowNo, bcText}, {"日期", bcText}, {"单据编号", bcText}, {"摘要", bcText}, {"商品编号", bcText}, {"商品名称", bcText},
                       {"规格", bcText}, {"型号", bcText}, {"仓库", bcText}, {"客户名称", bcText}});
        const OrderCaption* o = nullptr;
        for (const OrderCaption& c : kOrders)
            if (c.type == Mode)
                o = &c;
        // Starts as ten empty captions, so a Mode that is not in the table still gets all twenty
        // columns and the cells from BookRow keep lining up.
        QStringList data(10);
        if (o) {
            L.WindowCaption = QString::fromUtf8(o->caption);
            const QString g = QString::fromUtf8(o->group) + QLatin1Char('|'), w = QString::fromUtf8(o->word);
            // For Mode 105 the first caption becomes "询价数据|询价进价". For 220 and 221 the unshipped
            // quantity and its reference carry the same caption, which is what sameRefer selects.
            data = {g + w + QStringLiteral("进价"), g + w + QStringLiteral("数量"),
                    g + QStringLiteral("参考") + w + QStringLiteral("数量"), g + QStringLiteral("发货数量"), g + QStringLiteral("参考发货数量"),
                    g + QStringLiteral("未发货数量"), o->sameRefer ? g + QStringLiteral("未发货数量") : g + QStringLiteral("参考未发货数量"),
                    g + w + QStringLiteral("金额"), g + QStringLiteral("发货金额"), g + QStringLiteral("未发货金额")};
        }
        const TBookColKind kinds[] = {bcPrice, bcQuantity, bcQuantity, bcQuantity, bcQuantity, bcQuantity, bcQuantity, bcMoney, bcMoney, bcMoney};
        for (int i = 0; i < 10; ++i) {
            L.Columns << data[i];
            L.ColKinds << kinds[i];
        }
        break;
    }
    case 'D':
        L.Variant = TBookVariant::D;
        setColumns(L, {{kRowNo, bcText}, {"日期", bcText}, {"单据编号", bcText}, {"摘要", bcText}, {"部门名称", bcText},
                       {"销售数据|销售数量", bcQuantity}, {"销售数据|销售数量（参考）", bcQuantity}, {"销售数据|销售金额", bcMoney}});
        break;
    case 'g':
        L.Variant = TBookVariant::G;
        L.ClassMessage = StaffNodeSum > 0;
        // The last column is a running total. No BalanceCol is set for it, because StepBalanceBack
        // handles this variant separately and writes to index 7 directly.
        setColumns(L, {{kRowNo, bcText}, {"日期", bcText}, {"单据编号", bcText}, {"摘要", bcText}, {"费用名称", bcText}, {"职员名称", bcText},
                       {"费用数据|金额", bcMoney}, {"费用数据|合计金额", bcMoney}});
        break;
    case 'N':
        L.Variant = TBookVariant::N;
        L.Title = QStringLiteral("受托结算关系");
        setColumns(L, {{kRowNo, bcText}, {"日期", bcText}, {"单据编号", bcText}, {"摘要", bcText}, {"金额|结算金额", bcMoney},
                       {"金额|原单对应金额", bcMoney}});
        break;
    case 'F':
    case 'H':
    case 'J':
    case 'M':
        L.Variant = TBookVariant::Disc;
        L.Title = Kind == QLatin1Char('F') ? QStringLiteral("单位优惠明细账本")
            : Kind == QLatin1Char('H')     ? QStringLiteral("仓库优惠明细账本")
            : Kind == QLatin1Char('J')     ? QStringLiteral("部门优惠明细账本")
                                           : QStringLiteral("职员优惠明细账本");
        setColumns(L, {{kRowNo, bcText}, {"日期", bcText}, {"单据编号", bcText}, {"摘要", bcText}, {"全名", bcText}, {"金额|含税金额", bcMoney},
                       {"金额|优惠金额", bcMoney}, {"金额|应收金额", bcMoney}});
        break;
    // Only the variant is set. With no columns defined, BookRow yields just its four head cells
    // for this kind.
    case 'K': L.Variant = TBookVariant::K; break;
    default: break;
    }
    return L;
}

// Increase - Decrease equals X in both branches, which is what lets the balance passes undo a row.
// 120 gives 120 and 0; -45.5 gives 0 and 45.5. Zero and anything up to kEps go to the decrease
// side.
void SplitSigned(double X, double& Increase, double& Decrease)
{
    if (X > kEps) {
        Increase = X;
        Decrease = 0;
    } else {
        Increase = 0;
        Decrease = -X;
    }
}

// Field fetches a value of the current record by name. A row returned with Skip set holds only its
// head cells, so it must be dropped before a balance pass, which writes to cells by index.
// WareName is used by the W1 variant alone and may be empty, in which case the ware ID is shown.
TBookRow BookRow(const TBookLayout& L, int RowNo, const TBookField& Field, bool ShowAll,
                 const std::function<QString(const QString&)>& WareName)
{
    TBookRow r;
    auto text = [&](const char* n) { return Field(QString::fromLatin1(n)).toString().trimmed(); };
    auto number = [&](const char* n) { return Field(QString::fromLatin1(n)).toDouble(); };
    r.Red = text("OldAbolish") == QLatin1String("T");
    r.BillType = Field(QStringLiteral("BILLTYPE")).toInt();
    // The first ten characters of the date text keep the day and drop any time of day. These four
    // cells open the row in each variant; some variants then insert into them or overwrite one.
    const QString head[] = {QString::number(RowNo), text("DATE").left(10), text("NUMBER"), text("Memo")};
    QStringList& c = r.Cells;
    c.reserve(std::max<qsizetype>(L.Columns.size(), 4));
    for (const QString& h : head)
        c << h;
    // Stores the amounts in the row and returns the two cells, of which exactly one is blank. 250
    // fills the increase cell; -250 puts 250 in the decrease cell; a zero amount is printed as a
    // decrease.
    auto split = [&](double x) {
        SplitSigned(x, r.Increase, r.Decrease);
        return QStringList{r.Increase != 0 ? fmt(3, r.Increase) : QString(), r.Increase != 0 ? QString() : fmt(3, r.Decrease)};
    };
    switch (L.Variant) {
    case TBookVariant::A1:
    case TBookVariant::C1:
        r.SumTo = number("SumTo");
        c << split(r.SumTo) << QString();
        break;
    case TBookVariant::W1:
        r.SumTo = number("SumTo");
        c << (WareName ? WareName(text("WareID")) : text("WareID")) << split(r.SumTo) << QString();
        break;
    case TBookVariant::B1:
    case TBookVariant::B2: {
        double a = number("SumToA"), b = number("SumToB");
        const double d = number("SumToC");
        // With ShowAll, amounts of opposite sign stay apart: a = 100 and b = -40 show an increase
        // of 100 and a decrease of 40. Without it they are netted to an increase of 60. Amounts of
        // the same sign are merged in both cases.
        if (ShowAll) {
            if ((a > 0 && b > 0) || (a < 0 && b < 0)) {
                a += b;
                b = 0;
            }
        } else {
            // The discount counts in this test, so a = 100, b = -90 and a discount of -10 cancel
            // out and the row is skipped.
            if (std::fabs(a + b + d) < kEps) {
                r.Skip = true;
                return r;
            }
            a += b;
            b = 0;
        }
        // Increase and decrease start at 0; a and then b are split into them.
        double inc = 0, dec = 0, i1, d1;
        SplitSigned(a, i1, d1);
        inc += i1;
        dec += d1;
        if (b != 0) {
            SplitSigned(b, i1, d1);
            inc += i1;
            dec += d1;
        }
        r.Increase = inc;
        r.Decrease = dec;
        // Keeps its sign for the balance pass, although the cell shows the absolute value.
        r.Discount = d;
        // The partner name goes in at index 3 and pushes the summary to 4, as the class layout
        // expects.
        if (L.Variant == TBookVariant::B2)
            c.insert(3, text("BLongName"));
        c << fmt(3, inc) << fmt(3, dec) << fmt(3, std::fabs(d));
        // Only the single-partner book has a balance column, so only it gets the placeholder.
        if (L.Variant == TBookVariant::B1)
            c << QString();
        break;
    }
    case TBookVariant::B3:
    case TBookVariant::B4:
        r.SumTo = number("SumTo");
        // Skipped rows are those with no effective movement, and dropping them leaves the running
        // balance unchanged within kEps.
        if (!ShowAll && std::fabs(r.SumTo) < kEps) {
            r.Skip = true;
            return r;
        }
        if (L.Variant == TBookVariant::B4)
            c.insert(3, text("BLongName"));
        c << split(r.SumTo);
        if (L.Variant == TBookVariant::B3)
            c << QString();
        break;
    case TBookVariant::B5:
        c << text("ELongName") << text("ALongName") << fmt(3, number("SumTo")) << text("VLongName");
        break;
    case TBookVariant::E2:
        c << text("BLongName") << text("ALongName") << fmt(3, number("SumTo")) << text("VLongName");
        break;
    case TBookVariant::E1: {
        const double s = number("SumTo");
        // The sign is read the other way round for other accounts: 80 on the receivable account is
        // an increase of 80, while 80 on another account is a decrease of 80. Both then move one
        // common balance.
        const bool receivable = text("AccountID") == ACCOUNT_SHOULD_RECEIVE_ID;
        if (receivable)
            SplitSigned(s, r.Increase, r.Decrease);
        else {
            // Another account: a positive amount is owed by us.
            r.Increase = s > kEps ? 0 : std::fabs(s);
            r.Decrease = s > kEps ? s : 0;
        }
        c << (r.Increase != 0 ? fmt(3, r.Increase) : QString()) << (r.Increase != 0 ? QString() : fmt(3, r.Decrease)) << QString();
        break;
    }
    case TBookVariant::P: {
        const double q = number("Quantity"), rq = number("ReferQuantity");
        r.SumTo = number("SumTo");
        double qi, qo, ri, ro;
        SplitSigned(q, qi, qo);
        SplitSigned(rq, ri, ro);
        r.Increase = qi;
        r.Decrease = qo;
        // After the two inserts the original summary cell sits at index 5, where it is overwritten
        // by the Summary field. The order of these three statements matters.
        c.insert(3, text("ClientName"));
        c.insert(4, text("BillMemo"));
        c[5] = text("Summary");
        // The blanks land on indexes 17, 18 and 20 for the two balances and the average cost.
        // Index 21 first receives the row's own amount and is replaced by the stock value in
        // StepStockBalanceBack.
        c << text("PCodeName") << text("PLongName") << text("Standard") << text("WareType") << text("UnitName0") << text("StockName")
          << text("ClientName") << (qi != 0 ? fmt(1, qi) : QString()) << (ri != 0 ? fmt(1, ri) : QString())
          << (qi != 0 ? QString() : fmt(1, qo)) << (ri != 0 ? QString() : fmt(1, ro)) << QString() << QString()
          << fmt(2, number("PRICE")) << QString() << fmt(3, r.SumTo) << text("BlockNumber") << text("ProduceDate").left(10)
          << text("OverdueDate").left(10) << text("DetailMemo");
        // The reference quantities ride in the balance pass through these.
        r.Discount = ri - ro;
        break;
    }
    case TBookVariant::Moves: {
        const double q = number("Quantity"), rq = number("ReferQuantity"), a = number("SumTo");
        // Slots 0 and 1 hold the first quantity and its reference, 2 and 3 the second pair, 4 the
        // price, and 5 and 6 the amounts belonging to the first and second pair.
        QString d[7];
        switch (L.Kind.unicode()) {
        case '2':
        case 'I': {
            // The reference quantity picks its side by its own sign, while the amount follows the
            // main quantity. For 'I', a quantity of 10 worth 50 fills slot 2 with 10 and slot 6
            // with 50; for '2' the same record fills slots 0 and 5.
            const bool in = q >= kEps, rin = rq >= kEps;
            const bool purchase = L.Kind == QLatin1Char('I');
            // '2': in to the first pair; 'I': a purchase in to the second.
            const int qIn = purchase ? 2 : 0, qOut = purchase ? 0 : 2, aIn = purchase ? 6 : 5, aOut = purchase ? 5 : 6;
            (in ? d[qIn] : d[qOut]) = fmt(1, in ? q : -q);
            (rin ? d[qIn + 1] : d[qOut + 1]) = fmt(1, rin ? rq : -rq);
            (in ? d[aIn] : d[aOut]) = fmt(3, in ? a : -a);
            break;
        }
        case 'Q':
            // Here the bill type and not the sign chooses the side, and the values are shown with
            // the sign they have in the record.
            if (r.BillType == 118) {
                d[0] = fmt(1, q);
                d[1] = fmt(1, rq);
                d[5] = fmt(3, a);
            } else {
                d[2] = fmt(1, q);
                d[3] = fmt(1, rq);
                d[6] = fmt(3, a);
            }
            break;
        default:
            (q > kEps ? d[0] : d[2]) = fmt(1, q > kEps ? q : -q);
            (rq > kEps ? d[1] : d[3]) = fmt(1, rq > kEps ? rq : -rq);
            (q > kEps ? d[5] : d[6]) = fmt(3, q > kEps ? a : -a);
        }
        // Derived from amount and quantity: -20 over -4 shows 5. When the quantity is effectively
        // zero the amount itself is shown, which avoids dividing by zero.
        d[4] = fmt(2, std::fabs(q) > kEps ? std::fabs(a / q) : std::fabs(a));
        c << text("PCodeName") << text("PLongName") << text("Standard") << text("WareType") << text("UnitName") << text("KLongName")
          << text("BLongName") << text("BlockNumber") << text("OverdueDate").left(10);
        for (const QString& v : d)
            c << v;
        break;
    }
    case TBookVariant::L:
    case TBookVariant::X: {
        const double q = number("Quantity"), rq = number("ReferQuantity");
        double qi, qo, ri, ro;
        SplitSigned(q, qi, qo);
        SplitSigned(rq, ri, ro);
        r.Increase = qi;
        r.Decrease = qo;
        // These books have no discount, so the field carries the net reference movement, which
        // StepBalanceBack takes off the reference balance.
        r.Discount = ri - ro;
        c << text("BLongName") << text("PCodeName") << text("PLongName") << (qi != 0 ? fmt(1, qi) : QString())
          << (ri != 0 ? fmt(1, ri) : QString()) << (qi != 0 ? QString() : fmt(1, qo)) << (ri != 0 ? QString() : fmt(1, ro)) << QString()
          << QString();
        break;
    }
    case TBookVariant::Z:
        // The ordered, shipped and unshipped figures come straight from the record; nothing is
        // subtracted here, so they agree only as far as the data does.
        c << text("PCodeName") << text("PLongName") << text("Standard") << text("WareType") << text("KLongName") << text("BLongName")
          << fmt(2, number("Price")) << fmt(1, number("Quantity1")) << fmt(1, number("ReferQuantity1")) << fmt(1, number("Quantity2"))
          << fmt(1, number("ReferQuantity2")) << fmt(1, number("Quantity3")) << fmt(1, number("ReferQuantity3"))
          << fmt(3, number("SumTo1")) << fmt(3, number("SumTo2")) << fmt(3, number("SumTo3"));
        break;
    case TBookVariant::D:
        c << text("LongName") << fmt(1, number("Quantity")) << fmt(1, number("ReferQuantity")) << fmt(3, number("SumTo"));
        break;
    case TBookVariant::G:
        r.SumTo = number("SumTo");
        c << text("ALongName") << text("ELongName") << fmt(3, r.SumTo) << QString();
        break;
    case TBookVariant::N: {
        const double s = number("SumTo");
        // The sign picks the column and the number is shown positive: -300 appears as 300 under
        // the settlement amount, 300 under the original bill's amount.
        c << (s > kEps ? QString() : fmt(3, -s)) << (s > kEps ? fmt(3, s) : QString());
        break;
    }
    case TBookVariant::Disc: {
        const QString name = L.Kind == QLatin1Char('F') ? text("ClientNAME")
            : L.Kind == QLatin1Char('H')                 ? text("KTYPENAME")
            : L.Kind == QLatin1Char('J')                 ? text("DEPTNAME")
                                                         : text("ETYPENAME");
        // These records carry their summary in another field, so the head cell filled from Memo is
        // replaced.
        c[3] = text("SUMMARY");
        c << name << fmt(3, number("TaxAtion")) << fmt(3, number("SPSumTo")) << fmt(3, number("RECEIVESumTo"));
        break;
    }
    default: break;
    }
    return r;
}

// Walks from the last row to the first, giving each row the balance after it. With a closing
// balance of 100 and rows of +30 then -10, the last row shows 100, the first shows 110, and 80 is
// returned as the balance before them. Rows must be in the order they are displayed and contain no
// skipped ones.
double StepBalanceBack(const TBookLayout& L, QList<TBookRow>& Rows, double Closing, double ClosingRefer)
{
    // Must come before the BalanceCol check, since this layout sets no balance column and would
    // otherwise leave here without totals. The closing figures are ignored.
    if (L.Variant == TBookVariant::G) {
        // The expense book's running total counts forward from the first row.
        double total = 0;
        for (TBookRow& r : Rows) {
            total += r.SumTo;
            r.Cells[7] = fmt(3, total);
        }
        return 0;
    }
    // With no rows the result is 0 and not Closing, so a caller cannot read an opening balance
    // from an empty list.
    if (L.BalanceCol < 0 || Rows.isEmpty())
        return 0;
    const bool quantities = L.Variant == TBookVariant::L || L.Variant == TBookVariant::X;
    double c = Closing, rc = ClosingRefer, first = Closing;
    for (int i = int(Rows.size()) - 1; i >= 0; --i) {
        TBookRow& r = Rows[i];
        r.Cells[L.BalanceCol] = fmt(quantities ? 1 : 3, c);
        // Ends up as the displayed balance of the first row. The carried value c stays unrounded,
        // so rounding does not build up from row to row.
        first = RoundToKind(quantities ? 1 : 3, c);
        c = c - r.Increase + r.Decrease;
        // Bills of these three types leave the discount out of the running balance.
        if (L.WithDiscount && r.BillType != 171 && r.BillType != 172 && r.BillType != 180)
            c -= r.Discount;
        if (quantities) {
            // The reference quantity's balance beside it.
            r.Cells[L.BalanceCol + 1] = fmt(1, rc);
            rc -= r.Discount;
        }
    }
    // The balance before the first row, from its cells (the discount subtracted whatever the type).
    const TBookRow& r0 = Rows.first();
    double before = first + r0.Decrease - r0.Increase;
    if (L.WithDiscount)
        before -= r0.Discount;
    return RoundToKind(3, before);
}

// Does for the stock book what StepBalanceBack does for the others, with quantity, reference
// quantity and value carried together. If 8 units worth 80 remain and the last row took out 2 with
// SumTo -20, that row shows 8, 80 and an average of 10, and the row above it shows 10 and 100.
double StepStockBalanceBack(const TBookLayout& L, QList<TBookRow>& Rows, double Quantity, double ReferQuantity, double Value)
{
    Q_UNUSED(L);
    if (Rows.isEmpty())
        return 0;
    double q = Quantity, rq = ReferQuantity, v = Value;
    constexpr int kBalance = 17, kReferBalance = 18, kAverage = 20, kAmount = 21;
    for (int i = int(Rows.size()) - 1; i >= 0; --i) {
        TBookRow& r = Rows[i];
        r.Cells[kBalance] = fmt(1, q);
        r.Cells[kReferBalance] = fmt(1, rq);
        // Each row shows the stock after it.
        r.Cells[kAmount] = fmt(3, v);
        // The average cost comes from the unrounded carried figures, and an effectively empty
        // stock shows 0 instead of being divided.
        r.Cells[kAverage] = std::fabs(q) > kEps ? fmt(2, v / q) : QStringLiteral("0");
        q = q - r.Increase + r.Decrease;
        // Discount holds the net reference quantity in this book, set by BookRow for this step.
        rq -= r.Discount;
        // SumTo is signed, so taking it off adds the value of an outgoing row back.
        v -= r.SumTo;
    }
    // The quantity before the first row: the end quantity less everything the rows moved.
    double moved = 0;
    for (const TBookRow& r : Rows)
        moved += r.Increase - r.Decrease;
    return RoundToKind(1, Quantity - moved);
}

// Builds the filter text for the loaded rows. Any Filtrate other than 1 or 2, and any RedFilter
// other than 1, adds no condition.
QString BuildRowFilter(int Filtrate, int RedFilter)
{
    // A condition that is true for each row, so the later parts can all begin with AND and the
    // text is valid even when none is added.
    QString f = QStringLiteral(" 1=1 ");
    if (Filtrate == 1)
        f += QStringLiteral(" AND IsSaveCard = 1");
    else if (Filtrate == 2)
        f += QStringLiteral(" AND IsSaveCard <> 1");
    // Keeps only rows whose OldAbolish is 'F', which removes those BookRow would mark Red for the
    // value 'T'.
    if (RedFilter == 1)
        f += QStringLiteral(" AND OldAbolish='F'");
    return f;
}
