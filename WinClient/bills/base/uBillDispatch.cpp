/*
 * Turns a request to open a bill into a call of the one opener registered for its type, or into a
 * message saying why it is refused. A static table maps type numbers to opener kinds and names,
 * and both the lookups and the dispatch read it. A request passes the shop check, the entry and
 * view rights, the normalising of mode and sub-mode and the test for other operators' bills, in
 * that order, before an opener runs. The openers are global function objects that start empty and
 * must be assigned before they can serve a type.
 */
#include "uBillDispatch.h"
#include "uLocalSettings.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_BillTypes.h"
#include <QHash>
#include <QWidget>

// Starts empty like the openers below. Calling an empty std::function throws
// std::bad_function_call, so it must be assigned before a caller goes through it.
TOpenBillProc OpenBillProc;
TBillOpener OpenOrderBillProc, OpenRetailBillProc, OpenProduceBillProc, OpenBill_MV_ProduceProc, OpenStockChangeBillProc, OpenMoneyBillProc,
    OpenAccountVoucherProc;
std::function<void(int, int, QChar, QChar, const QString&, const TBillCallback&)> OpenSellBuyBillProc;
std::function<void(int, int, const TBillCallback&)> OpenServiceCallBillProc;

namespace {

// One kind with the type numbers it serves. A number belongs in one row only, because the lookups
// stop at the first row that contains it.
struct OpenerRow
{
    TBillOpenerKind kind;
    QHash<int, QString> names;
};

// Built on the first call and kept for the life of the program, so a lookup made during start-up
// does not depend on the initialisation order of other globals.
const QList<OpenerRow>& openerTable()
{
    using K = TBillOpenerKind;
    static const QList<OpenerRow> t = {
        {K::Order, {{105, QStringLiteral("进货询价单")}, {106, QStringLiteral("进货计划单")}, {107, QStringLiteral("销售报价单")},
                    {111, QStringLiteral("进货订货单")}, {114, QStringLiteral("销售订货单")}, {220, QStringLiteral("配送计划单")},
                    {221, QStringLiteral("门店请货单")}, {300, QStringLiteral("库存盘点单")}}},
        {K::SellBuy, {{112, QStringLiteral("进货入库单")}, {113, QStringLiteral("进货退货单")}, {115, QStringLiteral("销售出库单")},
                      {116, QStringLiteral("销售退货单")}, {121, QStringLiteral("销售组合单")}, {122, QStringLiteral("估价入库单")},
                      {137, QStringLiteral("变价调拨单")}, {138, QStringLiteral("商品调价单")}, {150, QStringLiteral("费用分摊单")},
                      {151, QStringLiteral("委托发货单")}, {152, QStringLiteral("委托结算单")}, {153, QStringLiteral("委托退货单")},
                      {155, QStringLiteral("受托收货单")}, {156, QStringLiteral("受托结算单")}, {157, QStringLiteral("受托退货单")},
                      {163, QStringLiteral("借进转进货")}, {166, QStringLiteral("借出转销售")}, {223, QStringLiteral("自营店变价配送单")},
                      {224, QStringLiteral("配送入库单")}, {225, QStringLiteral("配送入库退货单")}, {226, QStringLiteral("配送出库单")},
                      {227, QStringLiteral("配送出库退货单")}}},
        {K::Retail, {{117, QStringLiteral("零售单")}, {118, QStringLiteral("零售退货单")}}},
        {K::Produce, {{119, QStringLiteral("进 货 换 货 单")}, {120, QStringLiteral("销 售 换 货 单")}, {135, QStringLiteral("生产组组装单")}}},
        {K::StockChange, {{131, QStringLiteral("获 赠 单")}, {132, QStringLiteral("赠 送 单")}, {133, QStringLiteral("报 损 单")},
                          {134, QStringLiteral("报 溢 单")}, {136, QStringLiteral("同 价 调 拨 单")}, {139, QStringLiteral("账外入库单")},
                          {140, QStringLiteral("账外出库单")}, {141, QStringLiteral("领 料 单")}, {142, QStringLiteral("退 料 单")},
                          {143, QStringLiteral("货位调拨单")}, {144, QStringLiteral("其它入库单")}, {145, QStringLiteral("其它出库单")},
                          {146, QStringLiteral("低值易耗领用单")}, {147, QStringLiteral("低值易耗退还单")}, {148, QStringLiteral("低值易耗赔偿单")},
                          {149, QStringLiteral("低值易耗报损单")}, {154, QStringLiteral("委托调价单")}, {158, QStringLiteral("受托调价单")},
                          {161, QStringLiteral("借 进 单")}, {162, QStringLiteral("借 进 还 出 单")}, {164, QStringLiteral("借 出 单")},
                          {165, QStringLiteral("借 出 还 回 单")}, {167, QStringLiteral("维修品入库单")}, {168, QStringLiteral("维修品出库单")},
                          {169, QStringLiteral("维修品返厂单")}, {170, QStringLiteral("厂商维修返回单")}, {195, QStringLiteral("批号修改单")},
                          {222, QStringLiteral("自营店同价配送单")}, {231, QStringLiteral("工具借出单")}, {232, QStringLiteral("工具归还单")}}},
        {K::Money, {{171, QStringLiteral("收 款 单")}, {172, QStringLiteral("付 款 单")}, {173, QStringLiteral("现 金 费 用 单")},
                    {174, QStringLiteral("一 般 费 用 单")}, {175, QStringLiteral("其 它 收 入")}, {176, QStringLiteral("银行存取款单")},
                    {177, QStringLiteral("职员借款单")}, {178, QStringLiteral("职员还款单")}, {180, QStringLiteral("代收货款单")},
                    {182, QStringLiteral("固 定 资 产 购 置")}, {183, QStringLiteral("固 定 资 产 变 卖")}, {184, QStringLiteral("固 定 资 产 折 旧")},
                    {185, QStringLiteral("待 摊 费 用 发 生")}, {186, QStringLiteral("待 摊 费 用 摊 销")},
                    {187, QStringLiteral("调 账-应 收 款 增 加")}, {188, QStringLiteral("调 账-应 收 款 减 少")},
                    {189, QStringLiteral("调 账-应 付 款 增 加")}, {190, QStringLiteral("调 账-应 付 款 减 少")},
                    {191, QStringLiteral("调 账-资 金 增 加")}, {192, QStringLiteral("调 账-资 金 减 少")}, {193, QStringLiteral("支付工资单")},
                    {194, QStringLiteral("工资费用分配")}, {228, QStringLiteral("配送付款单")}, {229, QStringLiteral("配送收款单")}}},
        {K::ServiceCall, {{179, QStringLiteral("上门服务单")}}},
        {K::AccountVoucher, {{181, QStringLiteral("会 计 凭 证")}}},
    };
    return t;
}

void notAvailable(int BillType)
{
    ShowMsg(QStringLiteral("提示"), NotAvailableMessage(DispatchBillTypeName(BillType)), QStringLiteral("myok"), QString(),
            QStringLiteral("info"));
}

// Calls the opener that serves the type; an opener not built yet says so.
void callOpener(int t, int id, QChar mode, QChar sub, const TBillCallback& cb)
{
    // Tests the opener before calling it, so a type whose subsystem has not registered yet ends in
    // a message instead of an exception. The two openers with other signatures repeat the test
    // below.
    auto run = [&](const TBillOpener& p) {
        if (p)
            p(t, id, mode, sub, cb);
        else
            notAvailable(t);
    };
    switch (BillOpenerOf(t)) {
    case TBillOpenerKind::Order: run(OpenOrderBillProc); break;
    case TBillOpenerKind::Retail: run(OpenRetailBillProc); break;
    case TBillOpenerKind::Produce: run(OpenProduceBillProc); break;
    case TBillOpenerKind::StockChange: run(OpenStockChangeBillProc); break;
    case TBillOpenerKind::Money: run(OpenMoneyBillProc); break;
    case TBillOpenerKind::AccountVoucher: run(OpenAccountVoucherProc); break;
    case TBillOpenerKind::SellBuy:
        if (OpenSellBuyBillProc)
            OpenSellBuyBillProc(t, id, mode, sub, QString(), cb);
        else
            notAvailable(t);
        break;
    case TBillOpenerKind::ServiceCall:
        if (OpenServiceCallBillProc)
            OpenServiceCallBillProc(t, id, cb);
        else
            notAvailable(t);
        break;
    // A type outside the table opens nothing and shows no message.
    case TBillOpenerKind::None: break;
    }
}

} // namespace

// Walks the rows in turn and asks each hash for the number: 113 is found in the second row and
// gives SellBuy, while 999 is in no row and gives None.
TBillOpenerKind BillOpenerOf(int BillType)
{
    for (const OpenerRow& r : openerTable())
        if (r.names.contains(BillType))
            return r.kind;
    return TBillOpenerKind::None;
}

QString DispatchBillTypeName(int BillType)
{
    for (const OpenerRow& r : openerTable())
        if (r.names.contains(BillType))
            return r.names.value(BillType);
    // An unknown type has an empty name, so a caller that builds a message from it must expect
    // blank text.
    return QString();
}

// Keeps the five letters listed and turns everything else, a blank or null character included,
// into 'I'. The test is case-sensitive, so 'e' also becomes 'I'.
QChar NormalizeBillMode(QChar Mode)
{
    return QStringLiteral("DEGPT").contains(Mode) ? Mode : QLatin1Char('I');
}

// An explicit sub-mode wins; a space or null character means the caller left the choice open.
// Expects a mode already normalised: an unlisted 'X' first becomes 'I' and then gets 'D', whereas
// passed here directly it would get a space.
QChar DefaultBillSubMode(QChar Mode, QChar SubMode)
{
    if (SubMode != QLatin1Char(' ') && !SubMode.isNull())
        return SubMode;
    if (Mode == QLatin1Char('E') || Mode == QLatin1Char('T'))
        return QLatin1Char('B');
    if (Mode == QLatin1Char('I'))
        return QLatin1Char('D');
    return QLatin1Char(' ');
}

bool IsCostPricedInBill(int BillType)
{
    // The shared rule takes the value of configuration item 55 as an argument, and it is read
    // afresh on each call.
    return billtypes::IsCostPricedInBill(BillType, GetSysConfig(55));
}

bool CanViewOthersBill(int BillID)
{
    // The tests that need no query on the bill come first, so the database is asked only for an
    // operator who has neither right 558 nor the number 00000.
    if (CheckRight(558, 1, false))
        return true;
    const QString op = GetOperatorID();
    if (op == QLatin1String("00000"))
        return true;
    const QString sql = QStringLiteral("SELECT BillID, AuditingMan FROM AAAAABG Where AuditingMan=") + services::Lit(op)
        + QStringLiteral(" And BillID=") + QString::number(BillID);
    return services::ExecSQLOnly(sql) >= 0;
}

bool OpenBill(QWidget* ClientHandle, int BillType, int BillID, QChar SubMode, QChar Mode, int Variant,
              const TBillCallback& Callback)
{
    // The shop test comes before the rights, so a shop user hears that the type belongs to the
    // head office even when the right is missing too.
    if (RunMode == QLatin1Char('m') && !IsShopBillType(BillType)) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("门店版，不能使用该单据，请在总店中使用！"), QStringLiteral("myok"));
        return false;
    }
    if (Mode == QLatin1Char('E') && !CheckRight(BillType, 2, false)) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("你没有录入单据的权限，请与管理员联系！"), QStringLiteral("myok"));
        return false;
    }
    // Normalised before the sub-mode is chosen, since the default sub-mode depends on the final
    // mode. The entry check above may use the raw letter because 'E' passes through unchanged.
    const QChar mode = NormalizeBillMode(Mode);
    const QChar sub = DefaultBillSubMode(mode, SubMode);
    if (!CheckRight(BillType, 1, true))
        return false;
    // Both retail types and the on-site service bill skip the test for other operators' bills.
    // Mode 'E' skips it as well, which lets a new bill with id 0 through.
    const bool ownTypes = BillType == 117 || BillType == 118 || BillType == 179;
    if (!ownTypes && mode != QLatin1Char('E') && !CanViewOthersBill(BillID)) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("您没有权限查看别人的单据，请与管理员联系！"), QStringLiteral("myok"));
        return false;
    }
    // Redrawing stops while the form is made, and always comes back on, whatever the opener does.
    struct RedrawLock
    {
        QWidget* w;
        bool repaint;
        // Runs on every way out of OpenBill from here on, an exception in the opener included.
        // Without it the client window would stay frozen on such a path.
        ~RedrawLock()
        {
            if (!w)
                return;
            w->setUpdatesEnabled(true);
            if (repaint)
                w->update();
        }
    } lock{ClientHandle, mode != QLatin1Char('P')};
    // The lock object exists before drawing is switched off, so there is no moment at which the
    // window is frozen with nothing to release it.
    if (ClientHandle) {
        ClientHandle->setUpdatesEnabled(false);
        // The retail bill runs modally: the windows behind it must keep drawing.
        if (BillType == 117 || BillType == 118)
            ClientHandle->setUpdatesEnabled(true);
    }
    if (Variant == 0)
        callOpener(BillType, BillID, mode, sub, Callback);
    // True means that the checks let the request through. It does not prove that a form was shown,
    // since an unassigned opener only reports itself.
    return true;
}

bool OpenNewBill(QWidget* ClientHandle, int BillType, int Variant)
{
    if (BillType <= 0)
        return false;
    return OpenBill(ClientHandle, BillType, 0, QLatin1Char('B'), QLatin1Char('E'), Variant, {});
}
