/*
 * Answers the till's questions from the arguments alone, with constant tables and no stored state.
 * SplitScaleBarcode does not test a label's head itself, so IsScaleLabel comes before it.
 * Discounts are fractions in MemberRowDiscount and CalcRetailRowFigures but percentages in the
 * entry-line functions, so a caller moving between them must convert. MatchTillKey turns a key
 * press into a command, which ChangesRows and TillCommandCaption then classify and name.
 */
#include "uBill_RetailRules.h"
#include "CodePage.h"
#include "Rounding.h"
#include "uBaseRecord.h"
#include "uClientPriceColumn.h"
#include "uMathPublic.h"
#include <QKeySequence>
#include <cmath>

namespace retail {

QChar NormalizeRetailMode(QChar Mode)
{
    const QChar m = Mode.toUpper();
    if (m == QLatin1Char('I') || m == QLatin1Char('D') || m == QLatin1Char('T'))
        return m;
    return QLatin1Char('E');
}

// The viewing test comes first, so a paid bill that is only viewed still closes. A NetPayNumber of
// blanks counts as no payment, and only type 117 can be refused.
TCloseStep RetailCloseStep(QChar Mode, int BillType, const QString& NetPayNumber, bool HasRows)
{
    if (Mode == QLatin1Char('I'))
        return TCloseStep::Close;
    if (BillType == 117 && !NetPayNumber.trimmed().isEmpty())
        return TCloseStep::RefuseMobilePaid;
    return HasRows ? TCloseStep::AskSave : TCloseStep::OfferHungUp;
}

// ---- labels -----------------------------------------------------------------------------------------

int ScaleDivisor(int Decimals)
{
    switch (Decimals) {
    case 0: return 1;
    case 1: return 10;
    case 3: return 1000;
    case 4: return 10000;
    default: return 100;
    }
}

// The parts stand in this order on the label, and SplitScaleBarcode cuts by it. Head "22" with
// widths 5, 0, 5 and 1 gives a length of 13.
int ScaleLabelLength(const TScaleLabelConfig& c)
{
    return int(c.Head.size()) + c.WareBar + c.Weight + c.Total + c.IdentCheck;
}

// Every text starts with an empty string, so without the first test an unset head would turn all
// input into labels.
bool IsScaleLabel(const TScaleLabelConfig& c, const QString& Text)
{
    return !c.Head.isEmpty() && Text.startsWith(c.Head);
}

// Both outputs are reset before any check, so a failed call leaves no old values; on BadNumber
// WareCode is already filled while Number stays 0. With head "22", widths 5, 0, 5 and 1, two
// decimals and BarType 0, 2212345012501 gives code 12345 and field 01250, hence 12.5.
TLabelResult SplitScaleBarcode(const TScaleLabelConfig& c, const QString& Text, QString& WareCode, double& Number)
{
    WareCode.clear();
    Number = 0;
    if (Text.size() != ScaleLabelLength(c))
        return TLabelResult::WrongLength;
    if (c.BarType != 0 && c.BarType != 1)
        return TLabelResult::Incomplete;
    const int codeAt = int(c.Head.size());
    WareCode = Text.mid(codeAt, c.WareBar);
    const QString field = c.BarType == 1 ? Text.mid(codeAt + c.WareBar, c.Weight) : Text.mid(codeAt + c.WareBar + c.Weight, c.Total);
    const QString digits = field.trimmed();
    for (QChar ch : digits)
        if (!ch.isDigit())
            return TLabelResult::BadNumber;
    // A field of blanks passes the digit loop and counts as 0 with result Ok.
    const double raw = digits.isEmpty() ? 0 : digits.toDouble();
    Number = RoundToDecimals(4, raw / ScaleDivisor(c.Decimals));
    return TLabelResult::Ok;
}

// ---- rounding-off ----------------------------------------------------------------------------------------

double RasureOff(int Mode, int Dec, double m, bool* Applies)
{
    // The result is m minus the part kept, so it is negative when rounding goes up. Cutting 123.45
    // gives 0.05 for Dec 2 (kept 123.4), 0.45 for Dec 1 (kept 123) and 3.45 for Dec 0 (kept 120);
    // rounding 127 with Dec 0 gives (12.7 - 13) * 10 = -3.
    double r = 0;
    bool ok = true;
    if (Mode == 0 && Dec == 2)
        r = m - double(TruncFloat(m * 10)) / 10;
    else if (Mode == 0 && Dec == 1)
        r = m - double(TruncFloat(m));
    else if (Mode == 0 && Dec == 0)
        r = m - double(TruncFloat(m * 0.1)) / 0.1;
    else if (Mode == 1 && Dec == 2)
        r = m - RoundToDigits(1, m);
    else if (Mode == 1 && Dec == 1)
        r = m - RoundToDigits(0, m);
    else if (Mode == 1 && Dec == 0)
        r = (m * 0.1 - RoundToDigits(0, m * 0.1)) * 10;
    else
        ok = false;
    // Without Applies a caller cannot tell an unsupported Mode or Dec from a due with nothing to
    // waive: both return 0.
    if (Applies)
        *Applies = ok;
    // Amount decimals: the differences above carry binary noise (123.45 - 123.4).
    return RoundToDecimals(4, r);
}

// ---- prices ---------------------------------------------------------------------------------------------

double ClientModePrice(int Mode, const TBaseRecord& w, bool Item2, double OperatorRetail, bool& Written)
{
    // With a mode below 1 and item 2 off, Written is false and the returned price must not be
    // used.
    Written = Mode >= 1 || Item2;
    return ClientPriceColumnPrice(Mode, w, Item2 ? OperatorRetail : 0);
}

// The member discount is the smaller of the type's fraction and the card's percent / 100, with 0
// meaning not set: 0.9 and 85 give 0.85. On a row discount of 0.95, item 39 yields 0.95 * 0.85 =
// 0.8075; without it a promotion discount of 0.9 loses to 0.85.
double MemberRowDiscount(double RowDiscount, double PromotionDiscount, double MemberDiscount, double VipPercent, bool Item39,
                         bool SpecialPrice)
{
    const double member = NonZeroMin(MemberDiscount, VipPercent / 100.0);
    if (SpecialPrice || std::fabs(member - 1) < 0.000001)
        return RowDiscount;
    if (Item39)
        return RoundToDecimals(4, RowDiscount * member);
    return NonZeroMin(PromotionDiscount, member);
}

// ---- figures ---------------------------------------------------------------------------------------------

TRetailRowOut CalcRetailRowFigures(const TRetailRowIn& in)
{
    // Quantity 2, price 10, discount 0.9 and tax 13 give SumTo 20, DiscountSumTo 18, DiscountPrice
    // 9, TaxSumTo 20.34, TaxAtion 2.34 and TaxPrice 10.17. A negative quantity turns the sums
    // negative while these prices stay positive.
    TRetailRowOut o;
    const double tax = in.HasTax ? RoundToDecimals(4, in.TaxPercent / 100.0) : 0;
    double disc = in.HasDiscount ? in.Discount : 1;
    if (disc < 0.00001)
        disc = 0.01;
    // This return must stay ahead of the divisions by Qty below; the caller gets Clear with every
    // figure at its default.
    if (std::fabs(in.Qty) < 0.00001) {
        o.Clear = true;
        return o;
    }
    const double price = std::fabs(in.Price);
    const double amount = in.Qty * price;
    double dprice = 0, damount = 0;
    // Here the given discounted price leads and the discount plays no part in the sums; otherwise
    // the discount leads and the unit price is derived from it.
    if (in.FromDiscountPrice) {
        dprice = std::fabs(in.DiscountPrice);
        damount = in.Qty * dprice;
    } else {
        damount = amount * disc;
        dprice = damount / in.Qty;
    }
    o.Price = price;
    o.SumTo = amount;
    o.TaxPrice = damount * (1 + tax) / in.Qty;
    o.TaxSumTo = damount * (1 + tax);
    o.TaxAtion = damount * tax;
    o.Discount = disc;
    o.DiscountPrice = dprice;
    o.DiscountSumTo = damount;
    o.RetailSumTo = in.Qty * in.RetailPrice;
    return o;
}

// NewValue is set even when the answer is false. The 1e-9 keeps a gap of exactly 0.01 from
// counting through binary noise: price 10 at 95 percent is 9.5, and a shown 9.51 stays.
bool EntryDisPriceChanges(double Price, double DiscountPercent, double Shown, double& NewValue)
{
    NewValue = DiscountPercent * Price / 100.0;
    return std::fabs(NewValue - Shown) > 0.01 + 1e-9;
}

double EntryLineSum(double Qty, double Price, double DiscountPercent) { return Qty * Price * DiscountPercent / 100.0; }

QString EntryNameText(const QString& Code, const QString& Name)
{
    // The 33 include the three separator characters, so a code longer than 30 loses some or all of
    // them. The name gets what is left of 133: 100 characters after a full head, 125 after a
    // five-character code.
    const QString head = (Code + QStringLiteral(" | ")).left(33);
    return (head + Name).left(133);
}

// Both bounds are included; NaN and infinities fail.
bool NumberInRange(double v) { return std::isfinite(v) && v >= -99999999.9999 && v <= 99999999.9999; }

// ---- keys ----------------------------------------------------------------------------------------------

namespace {

enum class TMods { Any, None, Ctrl, Alt };
enum class TWhen { Always, NotPayGrid, PayGrid, NotEntryNumber, Option112 };

struct TKeyRow
{
    int Key;
    TMods Mods;
    TWhen When;
    TTillCmd Cmd;
};

// Toolbar and menu shortcuts first (they take their key before the form sees it), then the form's
// key handler in its order. A bare key matches whatever modifiers are held.
const TKeyRow kKeys[] = {
    {Qt::Key_F6, TMods::None, TWhen::Always, TTillCmd::Promotion},
    {Qt::Key_F7, TMods::None, TWhen::Always, TTillCmd::RecallBill},
    {Qt::Key_F8, TMods::None, TWhen::Always, TTillCmd::HangUp},
    {Qt::Key_F10, TMods::None, TWhen::Always, TTillCmd::Save},
    {Qt::Key_F4, TMods::Alt, TWhen::Always, TTillCmd::Exit},
    {Qt::Key_F4, TMods::Ctrl, TWhen::Always, TTillCmd::MemberPoints},
    {Qt::Key_D, TMods::Alt, TWhen::Always, TTillCmd::ReadScale},
    {Qt::Key_Up, TMods::Any, TWhen::NotPayGrid, TTillCmd::RowUp},
    {Qt::Key_Up, TMods::Any, TWhen::PayGrid, TTillCmd::PayRowUp},
    {Qt::Key_Down, TMods::Any, TWhen::NotPayGrid, TTillCmd::RowDown},
    {Qt::Key_Down, TMods::Any, TWhen::PayGrid, TTillCmd::PayRowDown},
    {Qt::Key_E, TMods::Alt, TWhen::Always, TTillCmd::FocusHandler},
    {Qt::Key_C, TMods::Alt, TWhen::Always, TTillCmd::FocusClient},
    {Qt::Key_K, TMods::Alt, TWhen::Always, TTillCmd::FocusStore},
    {Qt::Key_F1, TMods::Ctrl, TWhen::Always, TTillCmd::ReturnBill},
    {Qt::Key_Z, TMods::Alt, TWhen::Always, TTillCmd::AliPay},
    {Qt::Key_W, TMods::Alt, TWhen::Always, TTillCmd::WeiXinPay},
    {Qt::Key_Q, TMods::Alt, TWhen::Always, TTillCmd::LibraryPay},
    {Qt::Key_F2, TMods::Ctrl, TWhen::Always, TTillCmd::UnlockPrice},
    {Qt::Key_Right, TMods::Any, TWhen::Option112, TTillCmd::UnlockPrice},
    {Qt::Key_F3, TMods::Ctrl, TWhen::Always, TTillCmd::UnlockDiscount},
    {Qt::Key_F11, TMods::Ctrl, TWhen::Always, TTillCmd::MemberCardPassword},
    {Qt::Key_F10, TMods::Ctrl, TWhen::Always, TTillCmd::LockPrices},
    {Qt::Key_F7, TMods::Ctrl, TWhen::Always, TTillCmd::FocusRasure},
    {Qt::Key_F6, TMods::Ctrl, TWhen::Always, TTillCmd::ChangeUnit},
    {Qt::Key_Delete, TMods::Ctrl, TWhen::Always, TTillCmd::NewBill},
    {Qt::Key_F1, TMods::Any, TWhen::Always, TTillCmd::MultiPay},
    {Qt::Key_PageDown, TMods::Ctrl, TWhen::Always, TTillCmd::PowerOff},
    {Qt::Key_Delete, TMods::Any, TWhen::NotEntryNumber, TTillCmd::DeleteRow},
    {Qt::Key_Plus, TMods::Ctrl, TWhen::Always, TTillCmd::QtyPlus},    // numeric pad only (checked below)
    {Qt::Key_Minus, TMods::Ctrl, TWhen::Always, TTillCmd::QtyMinus},  // numeric pad only
    {Qt::Key_F4, TMods::Any, TWhen::Always, TTillCmd::MemberCard},
    {Qt::Key_F5, TMods::Any, TWhen::Always, TTillCmd::StoredValueCard},
    {Qt::Key_F11, TMods::Any, TWhen::Always, TTillCmd::CashBox},
    {Qt::Key_P, TMods::Ctrl, TWhen::Always, TTillCmd::TogglePrint},
    {Qt::Key_F12, TMods::Ctrl, TWhen::Always, TTillCmd::Print},
    {Qt::Key_F12, TMods::Any, TWhen::Always, TTillCmd::PortPrint},
    {Qt::Key_F2, TMods::Any, TWhen::Always, TTillCmd::FocusName},
    {Qt::Key_F3, TMods::Any, TWhen::Always, TTillCmd::FocusQty},
    {Qt::Key_Left, TMods::Any, TWhen::Option112, TTillCmd::FocusQty},
    {Qt::Key_F9, TMods::Ctrl, TWhen::Always, TTillCmd::FocusBillDiscount},
    {Qt::Key_F9, TMods::Any, TWhen::Always, TTillCmd::FocusMoney},
    {Qt::Key_Plus, TMods::Any, TWhen::Option112, TTillCmd::FocusMoney},  // numeric pad only
};

// The mask drops the keypad flag, so Ctrl with the numeric pad's plus still equals Ctrl.
// Ctrl+Shift does not: Ctrl+Shift+F4 misses the Ctrl row and falls to the bare F4 row, MemberCard.
bool modsMatch(TMods want, Qt::KeyboardModifiers held)
{
    held &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    switch (want) {
    case TMods::Any: return true;
    case TMods::None: return held == Qt::NoModifier;
    case TMods::Ctrl: return held == Qt::ControlModifier;
    case TMods::Alt: return held == Qt::AltModifier;
    }
    return false;
}

bool whenHolds(TWhen w, const TTillKeyContext& c)
{
    switch (w) {
    case TWhen::Always: return true;
    case TWhen::NotPayGrid: return !c.FocusInPayGrid;
    case TWhen::PayGrid: return c.FocusInPayGrid;
    case TWhen::NotEntryNumber: return !c.FocusInEntryNumber;
    case TWhen::Option112: return c.Option112;
    }
    return false;
}

} // namespace

// The first fitting row wins, so a key's Ctrl and Alt rows must stand above its bare row:
// Ctrl+Delete gives NewBill only because that row precedes DeleteRow. A failed condition just
// moves the search on, so a bare Delete inside an entry number ends as None.
TTillCmd MatchTillKey(int Key, Qt::KeyboardModifiers Mods, const TTillKeyContext& Context)
{
    const bool keypad = Mods.testFlag(Qt::KeypadModifier);
    for (const TKeyRow& r : kKeys) {
        if (r.Key != Key || !modsMatch(r.Mods, Mods) || !whenHolds(r.When, Context))
            continue;
        // The plus and minus rows are the numeric pad's keys.
        if ((Key == Qt::Key_Plus || Key == Qt::Key_Minus) && !keypad)
            continue;
        return r.Cmd;
    }
    return TTillCmd::None;
}

// Commands not listed, such as row moves, focus jumps and quantity steps, give an empty string,
// which a caller must expect.
QString TillCommandCaption(TTillCmd Cmd)
{
    switch (Cmd) {
    case TTillCmd::Promotion: return QStringLiteral("促销");
    case TTillCmd::RecallBill: return QStringLiteral("提单");
    case TTillCmd::HangUp: return QStringLiteral("挂单");
    case TTillCmd::Save: return QStringLiteral("保存");
    case TTillCmd::Exit: return QStringLiteral("退出");
    case TTillCmd::MemberPoints: return QStringLiteral("会员积分处理");
    case TTillCmd::ReadScale: return QStringLiteral("读取直连电子称");
    case TTillCmd::ReturnBill: return QStringLiteral("退货单");
    case TTillCmd::AliPay: return QStringLiteral("支付宝支付");
    case TTillCmd::WeiXinPay: return QStringLiteral("微信支付");
    case TTillCmd::LibraryPay: return QStringLiteral("移动支付");
    case TTillCmd::MemberCardPassword: return QStringLiteral("修改会员卡密码");
    case TTillCmd::LockPrices: return QStringLiteral("取消密码卡权限");
    case TTillCmd::ChangeUnit: return QStringLiteral("商品单位");
    case TTillCmd::NewBill: return QStringLiteral("新单");
    case TTillCmd::MultiPay: return QStringLiteral("多账户");
    case TTillCmd::PowerOff: return QStringLiteral("关机");
    case TTillCmd::DeleteRow: return QStringLiteral("删除行");
    case TTillCmd::MemberCard: return QStringLiteral("会员卡消费");
    case TTillCmd::StoredValueCard: return QStringLiteral("储值卡消费");
    case TTillCmd::CashBox: return QStringLiteral("钱箱");
    case TTillCmd::TogglePrint: return QStringLiteral("切换自动打印");
    case TTillCmd::Print: return QStringLiteral("打印");
    case TTillCmd::PortPrint: return QStringLiteral("端口打印");
    default: return QString();
    }
}

// Save and HangUp are absent, so they are not refused during a mobile payment lock and remain the
// ways out that RetailCloseStep asks for. A new command that touches rows must be listed, since
// the default is false.
bool ChangesRows(TTillCmd Cmd)
{
    switch (Cmd) {
    case TTillCmd::Promotion:
    case TTillCmd::ReadScale:
    case TTillCmd::ChangeUnit:
    case TTillCmd::NewBill:
    case TTillCmd::DeleteRow:
    case TTillCmd::QtyPlus:
    case TTillCmd::QtyMinus:
    case TTillCmd::MemberCard:
    case TTillCmd::StoredValueCard:
    case TTillCmd::UnlockPrice:
    case TTillCmd::UnlockDiscount:
        return true;
    default:
        return false;
    }
}

// ---- shortcut list ---------------------------------------------------------------------------------------

int GbkWidth(const QString& Text) { return int(EncodeGbk(Text).size()); }

// This list is written by hand apart from kKeys, so a changed key must be changed in both.
QStringList RetailShortcutLines()
{
    static const char* const kList[][2] = {
        {"多账户收款", "F1"},      {"扫描条码", "F2"},          {"修改数量", "F3或←"},      {"会员卡折扣", "F4"},
        {"储值卡消费", "F5"},      {"促销", "F6"},              {"提取挂单", "F7"},          {"挂单", "F8"},
        {"收款金额", "F9或+号"},   {"结账", "F10"},             {"钱箱", "F11"},             {"端口打印", "F12"},
        {"删除行", "DELETE"},      {"购买单位", "ALT+C"},       {"经手人", "ALT+E"},         {"支付宝支付", "ALT+Z"},
        {"微信支付", "ALT+W"},     {"退出零售单", "ALT+F4"},    {"切换自动打印", "CTRL+P"},  {"读取直连电子称", "ALT+D"},
        {"商品单价", "CTRL+F2或→"}, {"商品折扣", "CTRL+F3"},     {"会员积分处理", "CTRL+F4"}, {"商品单位", "CTRL+F6"},
        {"抹零优惠", "CTRL+F7"},   {"整单折扣", "CTRL+F9"},     {"取消密码卡权限", "CTRL+F10"}, {"修改会员卡密码", "CTRL+F11"},
        {"零售单打印", "CTRL+F12"}, {"关机", "CTRL+PgDn"},       {"新开单", "CTRL+DELETE"},
    };
    QStringList out;
    for (const auto& row : kList) {
        const QString label = QString::fromUtf8(row[0]);
        // Padding counts GBK bytes, not characters: five Chinese characters take 10 and get 7
        // spaces, seven take 14 and get 3, so the keys line up where such a character is two
        // columns wide. A label of 17 bytes or more gets none.
        out << label + QString(qMax(0, 17 - GbkWidth(label)), QLatin1Char(' ')) + QString::fromUtf8(row[1]);
    }
    return out;
}

} // namespace retail
