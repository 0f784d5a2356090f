/*
 * Lays out the goods grid of a bill and keeps its cells in step with the bill's detail records.
 * Columns are known by global ids, and a layout is a set of arrays indexed by those ids.
 * InitBillGrid gathers the settings into a TBillGridEnv, BillGridArrays turns them and the bill
 * type into the arrays, and the grid's columns are then built and typed from the result. The row
 * helpers treat row i of the grid and element i of TBillRows as the same line, with detail rows
 * starting at 1. Serial numbers are queried per bill, stored in the records and shown in the grid
 * as bar-separated text.
 */
#include "uBillGrid.h"
#include "BillTypeKinds.h"
#include "ClientDataSet.h"
#include "uBaseQueryForm.h"
#include "uDataModule.h"
#include "uFieldText.h"
#include "uInputDialogs.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStringExGridCore.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_BillTypes.h"
#include "uSeams.h"
#include <QHash>
#include <initializer_list>

// The order of these ids matters, not just their being distinct: the system-column table below
// takes whole runs such as BillColDiscount to BillColTicketDiff (22 to 34). A column inserted
// inside such a run becomes a system column for each bill type that uses the run.
int BillColCode = 1, BillColName = 2, BillColStock = 3, BillColPositOut = 4, BillColPositIn = 5, BillColBarcode = 6,
    BillColStandard = 7, BillColWareType = 8, BillColBrand = 9, BillColArea = 10, BillColUnit = 11,
    BillColProduceDate = 12, BillColBlockNumber = 13, BillColArriveDate = 14, BillColColorSize = 15,
    BillColUnitQuantity = 16, BillColQuantity = 17, BillColUnitRate = 18, BillColReferQuantity = 19,
    BillColPrice = 20, BillColSumTo = 21, BillColDiscount = 22, BillColDiscountPrice = 23, BillColDiscountSumTo = 24,
    BillColTax = 25, BillColTaxAtion = 26, BillColTaxPrice = 27, BillColTaxSumTo = 28, BillColArriveQty = 29,
    BillColTicketSumTo = 30, BillColTicketQuantity = 31, BillColTicketPrice = 32, BillColTicketAmount = 33,
    BillColTicketDiff = 34, BillColRetailPrice = 35, BillColRetailSumTo = 36, BillColFigure1 = 37,
    BillColFigure2 = 38, BillColFigure3 = 39, BillColFigure4 = 40, BillColCustom1 = 41, BillColCustom2 = 42,
    BillColMemo = 43, BillColCertificate = 44, BillColState = 45, BillColStockQty = 46, BillColVirtualStock = 47,
    BillColLifeDays = 48, BillColOverdueDate = 49, BillColGermNumber = 50, BillColInspectNO = 51,
    BillColRemainCount = 52, BillColBaseQty = 53, BillColAuxUnit = 54, BillColSerial = 55;
// One more than the highest id, so it serves both as the grid's column count and as the length of
// the arrays indexed by id. It has to grow with any new column.
int BillColumnLast = 56;

// These three words are copied into the environment each time CurrentBillGridEnv runs, so a
// changed word shows up in the captions at the next layout.
QString ExpiryDateWord = QStringLiteral("保质期");
QString BatchIWord = QStringLiteral("批号I");
QString BatchIIWord = QStringLiteral("批号II");

// Renumbers the columns that follow BillColColorSize in the order of the list, then sets the
// column count from the last number given. The list has to name each later column once, in the
// same order as the declarations, because runs of ids are built from their first and last member.
void SetSizeColumnCount(int GridKind)
{
    // Grid kind 1: colour and size share one column, so the columns after it follow on directly.
    int* const tail[] = {&BillColUnitQuantity, &BillColQuantity, &BillColUnitRate, &BillColReferQuantity,
                         &BillColPrice, &BillColSumTo, &BillColDiscount, &BillColDiscountPrice, &BillColDiscountSumTo,
                         &BillColTax, &BillColTaxAtion, &BillColTaxPrice, &BillColTaxSumTo, &BillColArriveQty,
                         &BillColTicketSumTo, &BillColTicketQuantity, &BillColTicketPrice, &BillColTicketAmount,
                         &BillColTicketDiff, &BillColRetailPrice, &BillColRetailSumTo, &BillColFigure1,
                         &BillColFigure2, &BillColFigure3, &BillColFigure4, &BillColCustom1, &BillColCustom2,
                         &BillColMemo, &BillColCertificate, &BillColState, &BillColStockQty, &BillColVirtualStock,
                         &BillColLifeDays, &BillColOverdueDate, &BillColGermNumber, &BillColInspectNO,
                         &BillColRemainCount, &BillColBaseQty, &BillColAuxUnit, &BillColSerial};
    Q_UNUSED(GridKind);
    // BillColColorSize keeps id 15, so the tail starts at 16. The list has 40 entries, which take
    // ids 16 to 55.
    int id = 16;
    for (int* g : tail)
        *g = id++;
    // The counter has already moved past the last id, so after 55 for BillColSerial this stores
    // 56.
    BillColumnLast = id;
}

// ---- layout ------------------------------------------------------------------------------------

TBillGridEnv CurrentBillGridEnv(int GridTag)
{
    // The switches and rights are passed as callbacks and looked up when a layout asks for them,
    // while the other members are values copied now. BillGridArrays therefore depends on this
    // structure for its settings and can be run with a different environment.
    TBillGridEnv e;
    e.Item = [](int i) { return GetSysConfig(i); };
    e.Right = [](int m, int o) { return CheckRight(m, o, false); };
    // Session settings are read only when the data module exists. Without it UsePos and FigureMode
    // keep the values that TBillGridEnv starts with.
    if (DataModule1) {
        // The setting is compared as text, so "true" and "TRUE" count as on, while "1" counts as
        // off.
        e.UsePos = services::SessionConfig(QStringLiteral("UsePos")).toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
        e.FigureMode = services::SessionConfig(QStringLiteral("BillFigureMode"), 0).toInt();
    }
    e.PosMode = PosMode;
    e.PosSimpleMode = PosSimpleMode;
    e.PosWord = PosName;
    e.ExpiryWord = ExpiryDateWord;
    e.BatchIWord = BatchIWord;
    e.BatchIIWord = BatchIIWord;
    e.SerialWord = SerialNoWord;
    e.GridTag = GridTag;
    return e;
}

namespace {

const auto among = billtypes::TypeInRanges;

// One row of the system-column table: the columns it makes system and those it makes visible again.
struct SystemRow
{
    std::vector<int> system, notSystem;
};

// A run of consecutive column ids.
std::vector<int> span(int from, int to)
{
    // Both ends are included, so span(30, 34) gives five ids. A start above the end gives an empty
    // list.
    std::vector<int> v;
    for (int i = from; i <= to; ++i)
        v.push_back(i);
    return v;
}

std::vector<int> join(std::initializer_list<std::vector<int>> parts)
{
    // Ids are appended without removing duplicates. A repeated id does no harm, since the lists
    // are only used to write the same flag into an array slot.
    std::vector<int> v;
    for (const auto& p : parts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

// The table of system columns by bill type; false for a type without a goods grid.
bool systemRowOf(int t, SystemRow& r)
{
    // With the standard numbering these runs are 30 to 34, 22 to 34, 20 to 34 and 29 to 34. They
    // overlap on purpose of use: a bill type picks the one that starts at the first amount column
    // it does not need.
    const std::vector<int> ticket = span(BillColTicketSumTo, BillColTicketDiff);
    const std::vector<int> discountOn = span(BillColDiscount, BillColTicketDiff);
    const std::vector<int> priceOn = span(BillColPrice, BillColTicketDiff);
    const std::vector<int> arriveOn = span(BillColArriveQty, BillColTicketDiff);
    const int AD = BillColArriveDate, AQ = BillColArriveQty;
    if (among(t, {{105, 107}}))
        r = {join({{AD, AQ}, ticket}), {BillColStock, BillColPositOut}};
    else if (among(t, {{111, 111}, {114, 114}, {220, 220}, {241, 242}, {249, 250}}))
        r = {{AD, BillColTicketSumTo}, {BillColStock, BillColPositOut}};
    else if (among(t, {{112, 112}, {115, 115}, {121, 122}, {224, 224}, {226, 226}, {245, 245}, {253, 253}}))
        r = {{AD, AQ}, {BillColStock, BillColPositOut, BillColState}};
    else if (among(t, {{113, 113}, {116, 116}, {225, 225}, {227, 227}}))
        r = {join({{AD, AQ}, ticket}), {BillColStock, BillColPositOut, BillColState}};
    else if (among(t, {{117, 118}}))
        r = {join({{AD, BillColUnitQuantity, BillColUnitRate, BillColReferQuantity}, span(BillColTax, BillColTaxSumTo),
                   arriveOn, {BillColAuxUnit}}),
             {BillColRetailPrice, BillColRetailSumTo}};
    else if (among(t, {{119, 120}}))
        r = {{AD, AQ}, {BillColStock, BillColPositOut, BillColState}};
    else if (among(t, {{131, 134}, {144, 149}, {161, 161}, {164, 164}, {167, 170}, {243, 244}, {247, 248}, {251, 252}}))
        r = {join({{AD}, discountOn}), {BillColPositOut, BillColPrice, BillColSumTo}};
    else if (t == 135 || t == 150)
        r = {join({{AD}, discountOn}), {BillColStock, BillColPositOut}};
    else if (among(t, {{136, 136}, {141, 142}, {222, 222}}))
        r = {join({{AD}, discountOn}), {BillColStock, BillColPositOut, BillColPositIn, BillColPrice, BillColSumTo}};
    else if (t == 137 || t == 223)
        r = {join({{AD}, span(BillColTax, BillColTicketDiff)}), {BillColStock, BillColPositOut, BillColPositIn}};
    else if (among(t, {{138, 138}, {154, 154}, {158, 158}}))
        r = {join({{AD}, discountOn}), {BillColPositOut}};
    else if (among(t, {{139, 140}, {231, 232}}))
        r = {join({{AD}, priceOn}), {}};
    else if (t == 143)
        r = {join({{AD}, priceOn}), {BillColPositOut, BillColPositIn}};
    else if (among(t, {{151, 151}, {153, 153}, {155, 155}, {157, 157}}))
        r = {join({{AD}, arriveOn}), {BillColStock, BillColPositOut}};
    else if (t == 152 || t == 156)
        r = {join({{AD}, arriveOn}), {BillColStock, BillColPositOut, BillColState}};
    else if (t == 162 || t == 165)
        r = {join({{AD}, priceOn}), {BillColPositOut}};
    else if (t == 163)
        r = {{AD, AQ}, {BillColPositOut, BillColState}};
    else if (t == 166)
        r = {{AD}, {BillColPositOut, BillColState}};
    else if (t == 195)
        r = {join({{AD}, discountOn}), {BillColPositOut, BillColPrice, BillColSumTo}};
    else if (t == 221 || t == 300)
        r = {join({{AD}, priceOn}), {BillColPositOut}};
    else
        return false;
    // Reached only when a branch has filled the row. An unlisted type such as 108 leaves it empty
    // and returns false, which BillGridArrays and InitBillGrid pass on to the caller.
    return true;
}

} // namespace

// Builds one caption per column id, with an empty string where no caption is set. BillColPositIn
// has no default here; BillGridArrays names it for the bill types that move goods between two
// positions.
QStringList BillGridDefaultCaptions(const TBillGridEnv& Env)
{
    // The list is filled to its full length first, so that each caption can be stored at the index
    // of its id and ids without a caption still hold a place.
    QStringList c;
    for (int i = 0; i < BillColumnLast; ++i)
        c << QString();
    auto set = [&c](int id, const QString& text) {
        if (id >= 0 && id < c.size())
            c[id] = text;
    };
    set(BillColCode, QStringLiteral("商品编号"));
    set(BillColName, QStringLiteral("商品名称"));
    set(BillColStock, QStringLiteral("仓库全名"));
    set(BillColPositOut, Env.PosWord + QStringLiteral("名称"));
    set(BillColBarcode, QStringLiteral("条码"));
    set(BillColStandard, QStringLiteral("规格"));
    set(BillColWareType, QStringLiteral("型号"));
    set(BillColBrand, QStringLiteral("品牌"));
    set(BillColArea, QStringLiteral("产地"));
    set(BillColUnit, QStringLiteral("单位"));
    set(BillColProduceDate, QStringLiteral("生产日期"));
    set(BillColBlockNumber, QStringLiteral("批号"));
    set(BillColArriveDate, QStringLiteral("到货日期"));
    set(BillColColorSize, QStringLiteral("颜色&尺码"));
    set(BillColUnitQuantity, QStringLiteral("辅助数量"));
    set(BillColQuantity, QStringLiteral("数量"));
    set(BillColUnitRate, QStringLiteral("关系"));
    set(BillColReferQuantity, QStringLiteral("参考数量"));
    set(BillColPrice, QStringLiteral("单价"));
    set(BillColSumTo, QStringLiteral("金额"));
    set(BillColDiscount, QStringLiteral("折扣"));
    set(BillColDiscountPrice, QStringLiteral("折后单价"));
    set(BillColDiscountSumTo, QStringLiteral("折后金额"));
    set(BillColTax, QStringLiteral("税率"));
    set(BillColTaxAtion, QStringLiteral("税额"));
    set(BillColTaxPrice, QStringLiteral("含税单价"));
    set(BillColTaxSumTo, QStringLiteral("含税金额"));
    set(BillColArriveQty, QStringLiteral("到货数量"));
    set(BillColTicketSumTo, QStringLiteral("票据金额"));
    set(BillColTicketQuantity, QStringLiteral("开票数量"));
    set(BillColTicketPrice, QStringLiteral("开票单价"));
    set(BillColTicketAmount, QStringLiteral("开票金额"));
    set(BillColTicketDiff, QStringLiteral("开票差额"));
    set(BillColRetailPrice, QStringLiteral("零售价"));
    set(BillColRetailSumTo, QStringLiteral("零售金额"));
    // The four figure columns share ids but change meaning with FigureMode: 2 gives weights and a
    // deduction rate, 3 gives material quantity and losses, and other values give length, width
    // and height. Each branch must supply exactly four texts, because they are read by index
    // below.
    QStringList figures;
    if (Env.FigureMode == 2)
        figures = {QStringLiteral("毛重"), QStringLiteral("皮重"), QStringLiteral("扣率％"), QStringLiteral("扣重")};
    else if (Env.FigureMode == 3)
        figures = {QStringLiteral("材料数量"), QStringLiteral("损耗I"), QStringLiteral("损耗II"), QStringLiteral("颜色　")};
    else
        figures = {QStringLiteral("长度"), QStringLiteral("宽度"), QStringLiteral("高度"), QStringLiteral("颜色　")};
    set(BillColFigure1, figures[0]);
    set(BillColFigure2, figures[1]);
    set(BillColFigure3, figures[2]);
    set(BillColFigure4, figures[3]);
    set(BillColCustom1, QStringLiteral("自定义1"));
    set(BillColCustom2, QStringLiteral("自定义2"));
    set(BillColMemo, QStringLiteral("备注"));
    set(BillColCertificate, QStringLiteral("合格证"));
    set(BillColState, QStringLiteral("状态"));
    set(BillColStockQty, QStringLiteral("库存数量"));
    set(BillColVirtualStock, QStringLiteral("虚拟库存"));
    set(BillColLifeDays, QStringLiteral("保质天数"));
    set(BillColOverdueDate, Env.ExpiryWord);
    set(BillColGermNumber, Env.BatchIWord);
    set(BillColInspectNO, Env.BatchIIWord);
    set(BillColRemainCount, QStringLiteral("剩余次数"));
    set(BillColBaseQty, QStringLiteral("基本数量"));
    set(BillColAuxUnit, QStringLiteral("辅助单位"));
    set(BillColSerial, Env.SerialWord);
    return c;
}

// Computes the layout without touching a grid. Each array starts from general defaults, and later
// steps overwrite earlier ones by bill type, setting and user right, so the order of the steps
// decides which rule wins. Returns false and leaves Out untouched for a type without a goods grid.
bool BillGridArrays(int t, const TBillGridEnv& Env, TBillGridArrays& Out)
{
    SystemRow row;
    if (!systemRowOf(t, row))
        return false;
    // The arrays have one slot per column id, with slot 0 for the row number column. The count is
    // read once so that all arrays get the same length.
    const int n = BillColumnLast;
    // A missing Item callback makes each switch read as off.
    auto item = [&Env](int i) { return Env.Item && Env.Item(i); };
    // A missing Right callback works the other way round: each right counts as granted, so no
    // column is locked for lack of a right.
    auto right = [&Env](int m, int o) { return !Env.Right || Env.Right(m, o); };
    std::vector<int> ro(size_t(n), 0), sys(size_t(n), 0), fixed(size_t(n), 0), vis(size_t(n), 0);
    // Ids outside the array are skipped instead of written, so a column id that lies beyond the
    // current count has no effect.
    auto put = [n](std::vector<int>& v, std::initializer_list<int> ids, int value) {
        for (int id : ids)
            if (id >= 0 && id < n)
                v[size_t(id)] = value;
    };
    auto putv = [n](std::vector<int>& v, const std::vector<int>& ids, int value) {
        for (int id : ids)
            if (id >= 0 && id < n)
                v[size_t(id)] = value;
    };
    // The batch columns are locked and opened as a group below, because they describe one batch
    // together.
    const std::initializer_list<int> batch = {BillColProduceDate, BillColBlockNumber, BillColOverdueDate,
                                              BillColGermNumber, BillColInspectNO};
    // Grid tag 12 stands for the second goods grid of a bill. The number goes into the stock-out
    // test, so two grids of the same bill can get different rules for the batch columns.
    const int gridNumber = Env.GridTag == 12 ? 2 : 1;

    // Read-only columns.
    put(ro, {BillColBarcode, BillColStandard, BillColWareType, BillColBrand, BillColArea, BillColRetailPrice,
             BillColRetailSumTo, BillColTaxAtion, BillColArriveQty, BillColState, BillColStockQty,
             BillColVirtualStock, BillColTicketDiff, BillColLifeDays, BillColRemainCount, BillColBaseQty,
             BillColAuxUnit, BillColSerial}, 1);
    // The auxiliary quantity can be typed in only when switch 157 is on.
    put(ro, {BillColUnitQuantity}, item(157) ? 0 : 1);
    if (billtypes::IsStockOutBill(t, gridNumber)) {
        // On a stock-out grid the batch columns are locked first, and then switch 151 reopens just
        // the overdue date. In the opposite order the group lock would close it again.
        put(ro, batch, 1);
        if (item(151))
            put(ro, {BillColOverdueDate}, 0);
    }
    if (among(t, {{107, 107}, {114, 115}, {121, 121}, {220, 220}, {226, 226}, {241, 242}, {249, 250}})) {
        // Without right 411 the price and amount columns, including the taxed ones, are locked.
        // Right 412 does the same for the discount columns, and the two are checked independently.
        if (!right(411, 1))
            put(ro, {BillColPrice, BillColSumTo, BillColTaxPrice, BillColTaxSumTo}, 1);
        if (!right(412, 1))
            put(ro, {BillColDiscount, BillColDiscountPrice, BillColDiscountSumTo}, 1);
    }
    if (t == 117 || t == 118) {
        put(ro, {BillColSumTo, BillColTaxAtion}, 1);
        put(ro, {BillColPrice}, item(106) ? 0 : 1);
        put(ro, {BillColDiscount}, item(BillColDiscount) ? 0 : 1);
    }
    // Types 119 and 120 are mirror images. On 119 the grid with tag 11 has locked batch columns
    // and any other grid has open ones; on 120 it is the reverse. Both 0 and 1 are written, which
    // replaces whatever the stock-out rule set above.
    if (t == 119)
        put(ro, batch, Env.GridTag == 11 ? 1 : 0);
    if (t == 120)
        put(ro, batch, Env.GridTag == 11 ? 0 : 1);
    if (among(t, {{131, 134}, {136, 136}, {141, 149}, {161, 161}, {164, 164}, {167, 170}, {195, 195}, {222, 222},
                  {243, 244}, {247, 248}, {251, 252}}))
        put(ro, {BillColPrice, BillColSumTo}, 1);
    if (t == 135) {
        // For type 135 the grid with tag 11 has batch, price and amount locked, while the other
        // grid lets the user enter batch and price. This also has to come after the stock-out
        // rule, which it overrides.
        if (Env.GridTag == 11) {
            put(ro, batch, 1);
            put(ro, {BillColPrice, BillColSumTo}, 1);
        } else {
            put(ro, batch, 0);
            put(ro, {BillColPrice}, 0);
        }
    }
    if (t == 195) {
        // On type 195 the unit column is reused to show the old overdue date, so it is locked,
        // while the batch columns take the new values and are opened.
        put(ro, {BillColUnit}, 1);
        put(ro, batch, 0);
    }
    if (Env.PosSimpleMode)
        put(ro, {BillColPositOut, BillColPositIn}, 1);
    // The quantity right is applied after the bill type rules, so nothing later reopens these
    // columns for a user who lacks it.
    if (!right(594, 1))
        put(ro, {BillColQuantity, BillColUnitQuantity, BillColReferQuantity, BillColTicketQuantity}, 1);
    // The figure columns are locked by right 593 only in mode 2, where they hold weights. In the
    // other modes that right has no influence.
    if (Env.FigureMode == 2 && !right(593, 1))
        put(ro, {BillColFigure1, BillColFigure2, BillColFigure3, BillColFigure4}, 1);

    // System columns.
    put(sys, {BillColStock, BillColPositOut, BillColPositIn, BillColState, BillColCertificate}, 1);
    // The defaults are set first, then the row of the bill type adds columns and finally takes
    // some out. Type 112, for example, adds ids 14 and 29 and frees stock, outgoing position and
    // state, leaving incoming position and certificate as system columns.
    putv(sys, row.system, 1);
    putv(sys, row.notSystem, 0);
    // From here on the code only adds system columns. A switch that is off therefore hides its
    // columns even where the bill type has just freed them: type 112 frees the stock column, but
    // with switch 10 off it is a system column again.
    put(sys, {BillColColorSize}, 1);
    if (!item(10))
        put(sys, {BillColStock}, 1);
    // Buying bills with PosMode 1 get no position columns unless the simple mode is on. Type 143
    // is exempt from this and from the UsePos test, since both its position columns are fixed
    // visible further down.
    const bool buySideByPosition = billtypes::IsBuyBillType(t) && Env.PosMode == 1 && !Env.PosSimpleMode;
    if ((!Env.UsePos || buySideByPosition) && t != 143)
        put(sys, {BillColPositOut, BillColPositIn}, 1);
    if (!item(24))
        put(sys, {BillColUnitRate, BillColReferQuantity}, 1);
    if (!item(11))
        put(sys, {BillColDiscount, BillColDiscountPrice, BillColDiscountSumTo}, 1);
    if (!item(12))
        put(sys, {BillColTax, BillColTaxAtion, BillColTaxPrice, BillColTaxSumTo}, 1);
    // Switch 145 chooses between two ways of showing invoices: the separate quantity, price,
    // amount and difference columns, or the single ticket sum. One of the two sets is always made
    // system here.
    if (!item(145))
        put(sys, {BillColTicketQuantity, BillColTicketPrice, BillColTicketAmount, BillColTicketDiff}, 1);
    else
        put(sys, {BillColTicketSumTo}, 1);
    if (!item(152) || t == 117 || t == 118)
        put(sys, {BillColFigure1, BillColFigure2, BillColFigure3, BillColFigure4, BillColCustom1, BillColCustom2}, 1);
    if (!item(31))
        put(sys, {BillColBaseQty}, 1);

    // Fixed-visible columns (ids 1 up to the state column).
    auto isSys = [&sys, n](int id) { return id >= 0 && id < n && sys[size_t(id)] == 1; };
    for (int id = 1; id <= BillColState && id < n; ++id) {
        bool f = id == BillColCode || id == BillColName;
        if (id == BillColQuantity)
            f = !isSys(id);
        // Price is fixed only when the amount is usable too. Type 135 keeps ids 20 and 21, so both
        // are fixed; type 143 makes 20 to 34 system, so neither is.
        if (id == BillColPrice)
            f = !isSys(BillColPrice) && !isSys(BillColSumTo);
        if (id == BillColSumTo)
            f = !isSys(id);
        fixed[size_t(id)] = f ? 1 : 0;
    }
    // Written after the loop, because the loop assigns each slot up to the state column and would
    // reset these two to 0.
    if (t == 143)
        put(fixed, {BillColPositOut, BillColPositIn}, 1);
    if (t == 195)
        put(fixed, {BillColBrand, BillColArea, BillColUnit, BillColProduceDate, BillColBlockNumber, BillColOverdueDate,
                    BillColGermNumber, BillColInspectNO}, 1);

    // Default-visible columns.
    put(vis, {BillColCode, BillColName, BillColStandard, BillColQuantity, BillColPrice, BillColSumTo, BillColArriveQty,
              BillColMemo}, 1);
    if (item(10))
        put(vis, {BillColStock}, 1);
    if (item(29))
        put(vis, {BillColUnit}, 1);
    if (Env.UsePos && !(billtypes::IsBuyBillType(t) && Env.PosMode == 1))
        put(vis, {BillColPositOut, BillColPositIn}, 1);
    if (item(24))
        put(vis, {BillColUnitRate, BillColReferQuantity}, 1);
    if (item(11))
        put(vis, {BillColDiscount, BillColDiscountPrice, BillColDiscountSumTo}, 1);
    if (item(12))
        put(vis, {BillColTax, BillColTaxAtion, BillColTaxPrice, BillColTaxSumTo}, 1);
    if (item(145))
        put(vis, {BillColTicketQuantity, BillColTicketPrice, BillColTicketAmount, BillColTicketDiff}, 1);
    if (item(152))
        put(vis, {BillColFigure1, BillColFigure2, BillColFigure3, BillColFigure4, BillColCustom1, BillColCustom2}, 1);
    if (item(31))
        put(vis, {BillColBaseQty}, 1);
    // For these types price and amount are taken out of both the fixed and the default-visible
    // sets, but they are not made system. It has to follow the steps above, which set both flags.
    if (among(t, {{141, 142}, {243, 244}, {251, 252}})) {
        put(fixed, {BillColPrice, BillColSumTo}, 0);
        put(vis, {BillColPrice, BillColSumTo}, 0);
    }

    // Captions.
    QStringList cap = BillGridDefaultCaptions(Env);
    auto caption = [&cap](int id, const QString& text) {
        if (id >= 0 && id < cap.size())
            cap[id] = text;
    };
    // For a transfer between positions the two position columns need different names, so the
    // default caption is replaced and the incoming column gets its first one.
    if (t == 143) {
        caption(BillColPositOut, QStringLiteral("出库货位"));
        caption(BillColPositIn, QStringLiteral("入库货位"));
    }
    // Type 195 changes batch data, so brand, area and unit are given over to the old production
    // date, block number and overdue date, and the batch columns carry the new values. Code that
    // reads those three columns has to check the bill type first.
    if (t == 195) {
        caption(BillColBrand, QStringLiteral("旧生产日期"));
        caption(BillColArea, QStringLiteral("旧批号"));
        caption(BillColUnit, QStringLiteral("旧") + Env.ExpiryWord);
        caption(BillColProduceDate, QStringLiteral("新生产日期"));
        caption(BillColBlockNumber, QStringLiteral("新批号"));
        caption(BillColOverdueDate, QStringLiteral("新") + Env.ExpiryWord);
        caption(BillColGermNumber, QStringLiteral("新") + Env.BatchIWord);
        caption(BillColInspectNO, QStringLiteral("新") + Env.BatchIIWord);
    }
    // The position captions are needed only when positions are in use; otherwise both columns are
    // system columns for these types.
    if (Env.UsePos && (t == 136 || t == 137 || t == 222 || t == 223)) {
        caption(BillColPositOut, QStringLiteral("出库") + Env.PosWord);
        caption(BillColPositIn, QStringLiteral("入库") + Env.PosWord);
    }

    // Names and widths are handed over empty. The Before hook of InitBillGrid is the place where a
    // window can fill them.
    Out.Names.clear();
    Out.Widths.clear();
    Out.Captions = cap;
    Out.ReadOnlys = ro;
    Out.SystemIDs = sys;
    Out.FixedVisibles = fixed;
    Out.Visibles = vis;
    return true;
}

namespace {

// Sets the data type and the control of one column, looked up by id. dpString and ctDefault mean
// "leave as it is", so a second call can add a control without undoing an earlier data type.
void setColumnType(TStringExGridCore* g, int id, TDataTypePro type, TControlType control = ctDefault)
{
    // A column's position in the grid may differ from its id, so the id is translated first. A
    // column that is not in the grid is skipped.
    const int pos = g->IndexOfColID(id);
    if (pos < 0)
        return;
    TGridCol* c = g->GridCols()->Items(pos);
    if (type != dpString)
        c->SetDataTypePro(type);
    if (control != ctDefault)
        c->SetControlType(control);
}

void applyColumnTypes(TStringExGridCore* g)
{
    setColumnType(g, 0, dpOrderNo);
    for (int id : {BillColQuantity, BillColArriveQty, BillColReferQuantity, BillColUnitRate, BillColTicketQuantity,
                   BillColBaseQty})
        setColumnType(g, id, dpQuantity);
    for (int id : {BillColPrice, BillColDiscountPrice, BillColTaxPrice, BillColRetailPrice, BillColTicketPrice,
                   BillColFigure1, BillColFigure2, BillColFigure3})
        setColumnType(g, id, dpPrice);
    for (int id : {BillColSumTo, BillColDiscountSumTo, BillColTaxAtion, BillColTaxSumTo, BillColTicketSumTo,
                   BillColTicketAmount, BillColRetailSumTo, BillColTicketDiff})
        setColumnType(g, id, dpCurrency);
    setColumnType(g, BillColDiscount, dpDiscount);
    setColumnType(g, BillColTax, dpTaxRate);
    // This follows the type settings on purpose of order: price already has dpPrice, and passing
    // dpString here adds the button and keeps that type.
    for (int id : {BillColCode, BillColName, BillColStock, BillColPositOut, BillColPositIn, BillColColorSize,
                   BillColUnit, BillColPrice})
        setColumnType(g, id, dpString, ctButton);
    setColumnType(g, BillColArriveDate, dpDate, ctDate);
    setColumnType(g, BillColProduceDate, dpDate, ctDate);
    // Switch 167 selects a year and month type for the overdue date in place of a full date. The
    // date control is the same in both cases.
    setColumnType(g, BillColOverdueDate, GetSysConfig(167) ? dpDateMonth : dpDate, ctDate);
    setColumnType(g, BillColCertificate, dpString, ctCheck);
    g->SetHeaderHeight(18);
    // The hidden per-row values of the grid go to printing; column 1 carries the ware id.
    if (!g->LinkGrid())
        g->SetCreateLinkGrid(true);
    // The link grid is fetched again, since it may have been created just now, and is still
    // checked for null. It needs at least two columns before column 1 can be given its caption.
    if (TStringExGridCore* link = g->LinkGrid()) {
        link->PrintFlag = 1;
        if (link->ColCount() < 2)
            link->SetColCount(2);
        link->GridCols()->Items(1)->SetCaption(QStringLiteral("商品ID"));
    }
}

} // namespace

// Prepares the grid for a bill type: compute the arrays, let Before change them, create the
// columns, let After adjust the result, then set the column types. Types come last, so they also
// replace data types or controls that After has set on the same columns. Returns false for a bill
// type without a goods grid.
bool InitBillGrid(TStringExGridCore* Grid, TBillRows& Rows, int BillType, int GridKind, const TBillGridHook& Before,
                  const TBillGridHook& After, const QStringList* GroupList, bool KeepLayout)
{
    Q_UNUSED(Rows);
    Q_UNUSED(GridKind);
    Q_UNUSED(GroupList);
    Grid->BeginUpdate();
    // The column count is set before the bill type is checked, so it is changed even when the
    // function returns false.
    Grid->SetColCount(BillColumnLast);
    TBillGridArrays a;
    if (!BillGridArrays(BillType, CurrentBillGridEnv(Grid->Tag), a)) {
        // Each way out has to close the update opened above, or the grid would stay in its
        // updating state.
        Grid->EndUpdate();
        return false;
    }
    // With KeepLayout the default visibility is dropped and an empty list goes to InitColumns.
    // This happens ahead of the hook, so Before can still supply flags of its own.
    if (KeepLayout)
        a.Visibles.clear();
    if (Before)
        Before(Grid, BillColumnLast, a);
    Grid->InitColumns(BillColumnLast, a.Names, a.Captions, a.Widths, a.Visibles, a.SystemIDs, a.ReadOnlys,
                      a.FixedVisibles);
    if (After)
        After(Grid, BillColumnLast, a);
    applyColumnTypes(Grid);
    Grid->EndUpdate();
    return true;
}

// ---- row helpers -------------------------------------------------------------------------------------

void ReadRowLinks(TFieldReader& Fields, TBillDetailRecord& Row)
{
    // Two sets of three values link a row to its order and to its source bill. ClearBillRow resets
    // the same six fields, so a link added here needs a reset there too.
    Row.OrderBillType = Fields.Int("OrderBillType");
    Row.OrderMasterID = Fields.Int("OrderMasterID");
    Row.OrderDetailID = Fields.Int("OrderDetailID");
    Row.SourceBillType = Fields.Int("SourceBillType");
    Row.SourceMasterID = Fields.Int("SourceMasterID");
    Row.SourceDetailID = Fields.Int("SourceDetailID");
}

// Returns one line to its empty state, in the records and, if a grid is given, in the cells. The
// two bounds checks are separate, so a row that exists on one side only is cleared there. Row 0 of
// the grid, the header, is left alone. A field added to the record has to be reset here, or its
// old value passes to the next goods entered in the row.
void ClearBillRow(TBillRows& Rows, TStringExGridCore* Grid, int Row)
{
    if (Row >= 0 && Row < int(Rows.size())) {
        TBillDetailRecord& r = Rows[size_t(Row)];
        for (QString* s : {&r.PBarcode, &r.WareID, &r.AccountID, &r.StockID, &r.PositionID, &r.PositionID2,
                           &r.ColorGroupID, &r.SizeGroupID, &r.ProduceDate, &r.OverdueDate, &r.BlockNumber, &r.UnitID,
                           &r.SerialNumbers})
            s->clear();
        for (QString& m : r.MemoField)
            m.clear();
        r.MaxColorCount = r.MaxSizeCount = 0;
        r.Quantity = r.ReferQuantity = r.Price = r.SumTo = r.DiscountPrice = r.DiscountSumTo = 0;
        r.TaxPrice = r.TaxAtion = r.TaxSumTo = 0;
        r.CostSumTo = r.CostPrice = r.TaxRate = r.RefCostPrice = 0;
        r.UnitNo = r.IsGift = r.IsPromotionGift = r.IsCardFreeWare = r.NoCostPrice = r.BillDetailID = 0;
        r.OrderBillType = r.OrderMasterID = r.OrderDetailID = 0;
        r.SourceBillType = r.SourceMasterID = r.SourceDetailID = 0;
        // Discounts and unit rate are factors, so their empty value is 1 and not 0; a zero would
        // wipe out any amount multiplied by it.
        r.BaseDiscount = r.Discount = r.UnitRate = 1.0;
        r.WareNumber = -9999;
        r.BatchClientID.clear();
        r.OldWareNumber = -1;
        r.ZeroCostConfirmed = 0;
    }
    if (Grid && Row > 0 && Row < Grid->RowCount())
        Grid->ClearRow(Row);
}

// Empties all rows from 1 on. The row count comes from the grid when there is one, and
// ClearBillRow ignores indexes beyond the records.
void ClearBillRows(TBillRows& Rows, TStringExGridCore* Grid)
{
    const int n = Grid ? Grid->RowCount() : int(Rows.size());
    // Only the records are cleared in this pass. The null grid keeps ClearBillRow from clearing
    // cells one row at a time before the repaints are held.
    for (int i = 1; i < n; ++i)
        ClearBillRow(Rows, nullptr, i);
    if (!Grid)
        return;
    // Every row is emptied: one repaint of each grid, not a repaint request per row.
    TStringExGridCore* link = Grid->CreateLinkGrid() ? Grid->LinkGrid() : nullptr;
    Grid->HoldRepaints();
    if (link)
        link->HoldRepaints();
    for (int i = 1; i < Grid->RowCount(); ++i)
        Grid->ClearRow(i);
    // Each hold has its matching release, and the link grid is released before the main grid, in
    // reverse order of holding.
    if (link)
        link->ReleaseRepaints();
    Grid->ReleaseRepaints();
}

namespace {

// A row counts as filled when it has goods or an account. Quantities or memo texts alone do not
// make it count, so DeleteBillRow does not move such a row up.
bool rowHoldsSomething(const TBillDetailRecord& r) { return !r.WareID.isEmpty() || !r.AccountID.isEmpty(); }

void copyCells(TStringExGridCore* g, int from, int to)
{
    // Column 0 shows the row number, which belongs to the position and not to the goods, so
    // copying starts at 1. The link grid holds hidden values only and is copied from column 0.
    for (int c = 1; c < g->ColCount(); ++c)
        g->SetCells(c, to, g->Cells(c, from));
    if (TStringExGridCore* link = g->LinkGrid())
        for (int c = 0; c < link->ColCount(); ++c)
            link->SetCells(c, to, link->Cells(c, from));
}

} // namespace

// Clears the row and moves each filled row below it up by one. Grid cells and records move
// together, so both still describe the same line afterwards.
void DeleteBillRow(TBillRows& Rows, TStringExGridCore* Grid, int Row)
{
    const int n = std::min(int(Rows.size()), Grid->RowCount());
    if (Row < 1 || Row >= n)
        return;
    ClearBillRow(Rows, Grid, Row);
    for (int i = Row + 1; i < n; ++i) {
        // An empty row is passed over, so gaps move up with their neighbours and are not closed.
        // With rows 1, 2 and 4 filled, deleting row 1 leaves rows 1 and 3 filled.
        if (!rowHoldsSomething(Rows[size_t(i)]))
            continue;
        copyCells(Grid, i, i - 1);
        Rows[size_t(i - 1)] = Rows[size_t(i)];
        // Clearing the row just copied makes it the free target for the next one, and leaves the
        // last moved row empty instead of doubled.
        ClearBillRow(Rows, Grid, i);
    }
}

// Copies a line into another row that has no goods yet. A target that already has a ware id is
// left alone, so existing goods are not overwritten, and targets start at row 2.
void CopyBillRow(TStringExGridCore* Grid, TBillRows& Rows, int From, int To)
{
    const int n = std::min(int(Rows.size()), Grid->RowCount());
    if (From < 1 || From >= n || To < 2 || To >= n || !Rows[size_t(To)].WareID.isEmpty())
        return;
    copyCells(Grid, From, To);
    // The whole record is copied, including the detail id, the order and source links and the
    // serial numbers. A caller that needs a new, independent line has to reset them itself.
    Rows[size_t(To)] = Rows[size_t(From)];
}

// Turns stored serial text into cell text. A serial A1 without a memo is stored as A1 and two
// carriage returns; the pair shrinks to one and then becomes a bar, giving "A1|".
QString MemoToGridText(const QString& Text)
{
    QString t = Text;
    t.replace(QStringLiteral("\r\r"), QStringLiteral("\r"));
    t.replace(QLatin1Char('\r'), QLatin1Char('|'));
    // Text behind the last bar is cut off, and text without any bar gives an empty string, so only
    // entries closed by a carriage return are shown.
    const int last = t.lastIndexOf(QLatin1Char('|'));
    return last < 0 ? QString() : t.left(last + 1);
}

QString GridTextToMemo(const QString& Text)
{
    QString t = Text;
    // Each bar becomes two carriage returns: one ends the serial number, the other ends an empty
    // memo. "A1|" thus becomes the form that appendBillSerials builds for a serial without a memo.
    t.replace(QLatin1Char('|'), QStringLiteral("\r\r"));
    return t;
}

// Checks a date cell and rewrites it in one format. Returns true for an empty or valid date. For
// an invalid one it shows a message, empties the cell and returns false, so the caller can stop.
bool CheckGridDateCell(TStringExGridCore* Grid, int Row, int ColID)
{
    const QString text = Grid->GetCellByColID(ColID, Row);
    if (text.trimmed().isEmpty())
        return true;
    if (IsInvalidDateStr(text)) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("日期输入错误，正确格式应该是：2000-01-01"), QStringLiteral("myok"));
        Grid->SetCellByColID(ColID, Row, QString());
        return false;
    }
    const QChar sep = seam::now().date().toString(QStringLiteral("yyyy-MM-dd")).at(4);
    // The parts are taken by position and only the separators are replaced: "2024/01/15" becomes
    // "2024-01-15". Text of seven characters such as "2024/01" has no day and becomes "2024-01".
    QString out = text.mid(0, 4) + sep + text.mid(5, 2);
    if (text.size() > 7)
        out += sep + text.mid(8, 2);
    Grid->SetCellByColID(ColID, Row, out);
    return true;
}

// Picks the serial number table and its filter by the sub mode letter. All three queries return
// the same columns, which appendBillSerials relies on, and sort by line and id so that serials are
// joined in a steady order.
QString BillSerialSQL(int BillID, QChar SubMode)
{
    switch (SubMode.unicode()) {
    case 'B':
        return QStringLiteral("Select LineNumber,SerialNo,Memo from AAAAABN where BillID = %1 and Tag=0  Order by LineNumber,ID").arg(BillID);
    case 'D':
        return QStringLiteral("Select LineNumber,SerialNo,Memo from AAAAABP where BillID = %1 and Tag>0 Order by LineNumber,ID").arg(BillID);
    case 'O':
        return QStringLiteral("Select LineNumber,SerialNo,Memo from AAAAABO where BillID = %1 and Tag=0  Order by LineNumber,ID").arg(BillID);
    default:
        // An unknown letter gives an empty string, which appendBillSerials takes as a sign to stop
        // before running a query.
        return QString();
    }
}

namespace {

// Appends one bill's serial numbers to the rows whose detail id matches; false when the query
// failed (the rows and cells are then left as they are). The text is kept whole: a row's serials
// are saved again from it, so a cut would lose serial numbers.
bool appendBillSerials(TStringExGridCore* Grid, TBillRows& Rows, int BillID, QChar SubMode)
{
    const QString sql = BillSerialSQL(BillID, SubMode);
    if (BillID <= 0 || sql.isEmpty() || !DataModule1)
        return false;
    TClientDataSet* ds = DataModule1->QueryDataSet;
    // The serials are collected by line first and given to the rows afterwards, so the result set
    // is read once whatever the number of rows.
    QHash<int, QString> byLine;
    const int result = services::ExecSQLInto(ds, sql);
    if (result >= 0 && ds->Active()) {
        TField* line = ds->FindField(QStringLiteral("LineNumber"));
        TField* serial = ds->FindField(QStringLiteral("SerialNo"));
        TField* memo = ds->FindField(QStringLiteral("Memo"));
        for (ds->First(); line && serial && !ds->Eof(); ds->Next()) {
            const QString s = serial->AsString();
            // Each serial adds its text, a carriage return, its memo and another carriage return.
            // The second one is written even without a memo, which gives the double return that
            // MemoToGridText shrinks. Several serials of one line are strung together.
            if (!s.isEmpty())
                byLine[line->AsInteger()] += s + QLatin1Char('\r') + (memo ? memo->AsString() : QString()) + QLatin1Char('\r');
        }
    }
    // The data set is the data module's shared one, so it is closed before either way out,
    // including the failed query.
    ds->Close();
    if (result < 0)
        return false;
    const int n = std::min(int(Rows.size()), Grid->RowCount());
    for (int i = 1; i < n; ++i) {
        TBillDetailRecord& r = Rows[size_t(i)];
        if (r.WareID.isEmpty())
            continue;
        // The text is appended and not assigned, so the serials of several bills can add up; the
        // callers empty the rows beforehand. A row without a match gets an empty string added and
        // its cell is still refreshed.
        r.SerialNumbers += byLine.value(r.BillDetailID);
        Grid->SetCellByColID(BillColSerial, i, MemoToGridText(r.SerialNumbers));
    }
    return true;
}

void emptySerials(TBillRows& Rows)
{
    for (TBillDetailRecord& r : Rows)
        r.SerialNumbers.clear();
}

} // namespace

void LoadBillSerialNos(TStringExGridCore* Grid, TBillRows& Rows, int BillID, QChar SubMode)
{
    // Emptying comes first because loading only appends. Without it a second load of the same bill
    // would list each serial twice.
    emptySerials(Rows);
    if (BillID > 0)
        appendBillSerials(Grid, Rows, BillID, SubMode);
}

void LoadBillsSerialNos(TStringExGridCore* Grid, TBillRows& Rows, const QString& IDList, QChar SubMode)
{
    // The rows of several bills are emptied once, so each bill's serials add to the others'.
    emptySerials(Rows);
    // Blank parts are skipped, so "12,,15" loads bills 12 and 15. A part that is not a number
    // turns into 0, which appendBillSerials refuses.
    for (const QString& part : IDList.split(QLatin1Char(','))) {
        if (part.trimmed().isEmpty())
            continue;
        appendBillSerials(Grid, Rows, part.trimmed().toInt(), SubMode);
    }
}
