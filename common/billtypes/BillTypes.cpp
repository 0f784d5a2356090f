#include "BillTypes.h"
#include <QSet>
#include <algorithm>
#include <initializer_list>
#include <utility>

namespace billtypes {
namespace {

using Ranges = std::initializer_list<std::pair<int, int>>;

bool inRanges(int t, Ranges ranges)
{
    for (const auto& [lo, hi] : ranges)
        if (t >= lo && t <= hi)
            return true;
    return false;
}

} // namespace

bool IsShopBillType(int t)
{
    return inRanges(t, {{105, 107}, {111, 122}, {131, 137}, {141, 154}, {171, 172}, {174, 176}, {180, 180},
                        {195, 195}, {220, 229}, {300, 300}});
}

bool IsBuyBillType(int t)
{
    return inRanges(t, {{105, 106}, {111, 113}, {119, 119}, {122, 122}, {155, 157}, {163, 163}, {224, 225}});
}

int GetBillStockDirection(int t)
{
    if (inRanges(t, {{105, 106}, {111, 112}, {116, 116}, {118, 118}, {122, 122}, {131, 131}, {134, 134},
                     {142, 142}, {144, 144}, {147, 148}, {153, 153}, {155, 156}, {161, 161}, {163, 163},
                     {165, 165}, {167, 167}, {170, 170}, {221, 221}, {224, 224}, {227, 227}}))
        return DirIn;
    // Checked before the no-movement ranges: 195 lies inside 171-199 but moves goods both ways.
    if (inRanges(t, {{119, 120}, {135, 137}, {143, 143}, {195, 195}, {222, 223}}))
        return DirBoth;
    if (inRanges(t, {{138, 140}, {154, 154}, {158, 158}, {171, 194}, {196, 199}, {231, 232}}))
        return DirNone;
    return DirOut;
}

QString GetBillTableTag(QChar mode, int t)
{
    const char* tag = nullptr;
    if (t == 117 || t == 118)
        tag = kTagRetail;
    else if (inRanges(t, {{105, 107}, {111, 111}, {114, 114}, {220, 221}, {300, 300}}))
        tag = kTagOrder;
    else if (mode != QLatin1Char('D'))
        tag = kTagDraft;
    else if (inRanges(t, {{115, 116}, {120, 121}, {152, 152}, {166, 166}, {226, 227}}))
        tag = kTagSale;
    else if (inRanges(t, {{112, 113}, {119, 119}, {122, 122}, {156, 156}, {163, 163}, {224, 225}}))
        tag = kTagBuy;
    else if (inRanges(t, {{131, 139}, {141, 149}, {151, 151}, {153, 155}, {157, 158}, {161, 162}, {164, 165},
                          {195, 195}, {222, 223}, {232, 232}}))
        tag = kTagStock;
    else if (inRanges(t, {{171, 178}, {180, 194}, {228, 229}}))
        tag = kTagAcc;
    else if (inRanges(t, {{241, 242}, {249, 250}}))
        tag = kTagOrder;
    else if (inRanges(t, {{243, 245}, {247, 248}, {251, 252}}))
        tag = kTagStock;
    else if (t == 253)
        tag = kTagBuy;
    else if (inRanges(t, {{246, 246}, {254, 256}}))
        tag = kTagAcc;
    else
        tag = kTagAll;
    return QString::fromLatin1(tag);
}

namespace {

struct ClassRow
{
    int lo, hi;
    const char* form;
    const char* group;
    const char* stock;
    const char* lots;
    const char* side;
};

// The classes by range of types. Types missing here (100-104, 108-110, 159-160, 200-219) have no
// class. The group is the posted group of GetBillTableTag, except for car repair, which its own
// methods book outside the posting groups.
constexpr ClassRow kClasses[] = {
    {105, 107, "O", "ORDER", "", "", ""},          // inquiry, plan, quotation
    {111, 111, "O", "ORDER", "", "", ""},          // purchase order
    {112, 112, "SB", "BUY", "IN", "", "AP"},       // purchase in
    {113, 113, "SB", "BUY", "OUT", "", "AP"},      // purchase return
    {114, 114, "O", "ORDER", "", "", ""},          // sale order
    {115, 115, "SB", "SALE", "OUT", "", "AR"},     // sale
    {116, 116, "SB", "SALE", "IN", "", "AR"},      // sale return
    {117, 118, "RT", "RETAIL", "", "", ""},        // retail: moves nothing until merged
    {119, 119, "PR", "BUY", "BOTH", "", "AP"},     // purchase exchange
    {120, 120, "PR", "SALE", "BOTH", "", "AR"},    // sale exchange
    {121, 121, "SB", "SALE", "OUT", "", "AR"},
    {122, 122, "SB", "BUY", "IN", "", "AP"},
    {123, 130, "", "", "", "", ""},
    {131, 131, "SC", "STOCK", "IN", "", ""},       // other goods in
    {132, 133, "SC", "STOCK", "OUT", "", ""},      // other goods out
    {134, 134, "SC", "STOCK", "IN", "", ""},
    {135, 135, "PR", "STOCK", "BOTH", "", ""},     // assembly
    {136, 136, "SC", "STOCK", "BOTH", "", ""},     // transfer at cost
    {137, 137, "SB", "STOCK", "BOTH", "", ""},     // transfer at a new price
    {138, 138, "SB", "STOCK", "VALUE", "", ""},    // cost adjustment
    {139, 139, "SC", "STOCK", "", "OFFBOOK", ""},  // collect and pay
    {140, 140, "SC", "ALL", "", "OFFBOOK", ""},
    {141, 141, "SC", "STOCK", "OUT", "", ""},
    {142, 142, "SC", "STOCK", "IN", "", ""},
    {143, 143, "SC", "STOCK", "BOTH", "", ""},     // position change
    {144, 144, "SC", "STOCK", "IN", "", ""},
    {145, 146, "SC", "STOCK", "OUT", "", ""},
    {147, 148, "SC", "STOCK", "IN", "", ""},
    {149, 149, "SC", "STOCK", "OUT", "", ""},
    {150, 150, "SB", "ALL", "VALUE", "", "AP"},    // expense allocation
    {151, 151, "SB", "STOCK", "OUT", "", ""},      // consignment out
    {152, 152, "SB", "SALE", "", "", "AR"},        // consignment settled
    {153, 153, "SB", "STOCK", "IN", "", ""},       // consignment back
    {154, 154, "SC", "STOCK", "", "", ""},         // consignment repricing
    {155, 155, "SB", "STOCK", "IN", "", ""},       // consigned-in receipt
    {156, 156, "SB", "BUY", "", "", "AP"},         // consigned-in settled
    {157, 157, "SB", "STOCK", "OUT", "", ""},      // consigned-in return
    {158, 158, "SC", "STOCK", "", "", ""},
    {161, 161, "SC", "STOCK", "IN", "", ""},       // borrow in
    {162, 162, "SC", "STOCK", "OUT", "", ""},      // borrowed goods back
    {163, 163, "SB", "BUY", "", "", "AP"},         // borrowed goods bought
    {164, 164, "SC", "STOCK", "OUT", "", ""},      // lend out
    {165, 165, "SC", "STOCK", "IN", "", ""},       // lent goods back
    {166, 166, "SB", "SALE", "", "", "AR"},        // lent goods sold
    {167, 167, "SC", "ALL", "IN", "REPAIR", ""},   // repair goods in
    {168, 169, "SC", "ALL", "OUT", "REPAIR", ""},  // repair goods out
    {170, 170, "SC", "ALL", "IN", "REPAIR", ""},
    {171, 171, "M", "ACC", "", "", "AR"},          // receipt
    {172, 172, "M", "ACC", "", "", "AP"},          // payment
    {173, 173, "M", "ACC", "", "", ""},            // cash expense
    {174, 174, "M", "ACC", "", "", "AP"},          // expense
    {175, 175, "M", "ACC", "", "", "AR"},          // income
    {176, 176, "M", "ACC", "", "", ""},            // transfer of funds
    {177, 178, "M", "ACC", "", "", "AR"},          // staff loan, repayment
    {179, 179, "SV", "ALL", "OUT", "", "AR"},      // on-site service: its materials go out
    {180, 180, "M", "ACC", "", "", "AR"},
    {181, 181, "V", "ACC", "", "", ""},            // voucher
    {182, 182, "M", "ACC", "", "", "AP"},          // asset bought
    {183, 183, "M", "ACC", "", "", "AR"},          // asset sold
    {184, 186, "M", "ACC", "", "", ""},            // depreciation, deferral, amortisation
    {187, 188, "M", "ACC", "", "", "AR"},          // receivable adjustments
    {189, 190, "M", "ACC", "", "", "AP"},          // payable adjustments
    {191, 194, "M", "ACC", "", "", ""},            // funds, wages
    {195, 195, "SC", "STOCK", "BOTH", "", ""},     // batch change
    {196, 199, "", "", "", "", ""},
    {220, 221, "O", "ORDER", "", "", ""},          // distribution plan, shop request
    {222, 222, "SC", "STOCK", "BOTH", "", ""},
    {223, 223, "SB", "STOCK", "BOTH", "", ""},
    {224, 224, "SB", "BUY", "IN", "", "AP"},
    {225, 225, "SB", "BUY", "OUT", "", "AP"},
    {226, 226, "SB", "SALE", "OUT", "", "AR"},
    {227, 227, "SB", "SALE", "IN", "", "AR"},
    {228, 228, "M", "ACC", "", "", "AP"},
    {229, 229, "M", "ACC", "", "", "AR"},
    {230, 230, "", "", "", "", ""},
    {231, 231, "SC", "ALL", "", "OFFBOOK", ""},    // tools
    {232, 232, "SC", "STOCK", "", "OFFBOOK", ""},
    {233, 240, "", "", "", "", ""},
    {241, 242, "", "ORDER", "", "", ""},           // production and outsourcing: classes, no form
    {243, 245, "", "STOCK", "", "", ""},
    {246, 246, "", "ACC", "", "", ""},
    {247, 248, "", "STOCK", "", "", ""},
    {249, 250, "", "ORDER", "", "", ""},
    {251, 255, "RZ", "ALL", "", "", ""},           // car repair: parts move through its own methods
    {256, 299, "", "", "", "", ""},
    {300, 300, "O", "ORDER", "", "", ""},          // stock count
};

// The counter accounts of the generated entries, by range of types.
struct CounterRow
{
    int lo, hi;
    const char* counter;
};

constexpr CounterRow kCounters[] = {
    {113, 113, "MRG"},       {119, 120, "MRG"},       {131, 131, "HDR:OTH"},   {132, 133, "HDR:EXP"},
    {134, 134, "HDR:OTH"},   {135, 135, "HDR:MRG"},   {137, 137, "MRG"},       {138, 138, "HDR:MRG"},
    {141, 141, "HDR:EXP"},   {142, 142, "HDR:OTH"},   {144, 144, "HDR:OTH"},   {145, 146, "HDR:EXP"},
    {147, 148, "HDR:OTH"},   {149, 149, "HDR:EXP"},   {151, 153, "ENT-O"},     {154, 154, "ENT-O/MRG"},
    {155, 157, "ENT-I"},     {158, 158, "ENT-I/MRG"}, {161, 163, "BRW"},       {164, 166, "LND"},
    {173, 173, "0000100003"}, {184, 184, "000040000300007"}, {185, 186, "0000100007"}, {194, 194, "0000200006"},
    {223, 223, "MRG"},       {225, 225, "MRG"},
};

QString counterOf(int t)
{
    for (const CounterRow& r : kCounters)
        if (t >= r.lo && t <= r.hi)
            return QString::fromLatin1(r.counter);
    return {};
}

} // namespace

const QList<BillTypeClass>& BillTypeClasses()
{
    static const QList<BillTypeClass> all = [] {
        QList<BillTypeClass> out;
        for (const ClassRow& r : kClasses)
            for (int t = r.lo; t <= r.hi; ++t)
                out.append({t, QString::fromLatin1(r.form), QString::fromLatin1(r.group), QString::fromLatin1(r.stock),
                            QString::fromLatin1(r.lots), QString::fromLatin1(r.side), counterOf(t)});
        return out;
    }();
    return all;
}

BillTypeClass BillTypeClassOf(int billType)
{
    const QList<BillTypeClass>& all = BillTypeClasses();
    const auto it = std::lower_bound(all.begin(), all.end(), billType,
                                     [](const BillTypeClass& c, int t) { return c.billType < t; });
    return it != all.end() && it->billType == billType ? *it : BillTypeClass{};
}

bool IsPostableType(int billType)
{
    // Purchase and sale with transfers at a new price, cost adjustment, expense allocation, the
    // consignment, borrowed and lent settlements, the exchanges and the assembly, and the
    // stock-change types the engine books, and the on-site service bill.
    return inRanges(billType, {{112, 113}, {115, 116}, {119, 122}, {135, 135}, {131, 134}, {136, 158}, {161, 166}, {167, 170},
                               {179, 179}, {195, 195}, {222, 227}, {231, 232}});
}

int StockChangeHeadLayout(int billType)
{
    if (inRanges(billType, {{133, 134}, {141, 143}, {146, 149}, {195, 195}}))
        return 1;
    if (billType == 136)
        return 2;
    if (billType == 222)
        return 5;
    return 0;
}

bool NeedsClient(int billType)
{
    // A transfer at a new price and a cost adjustment stay inside the company.
    if (billType == 135 || billType == 137 || billType == 138)
        return false;
    const int layout = StockChangeHeadLayout(billType);
    return layout == 0 || layout == 5;
}

int EntrySide(int billType, int orientation)
{
    static const QSet<int> rowsDebit{171, 173, 174, 176, 178, 180, 182, 186, 188, 189, 192, 193, 194, 229};
    static const QSet<int> rowsCredit{172, 175, 177, 183, 184, 185, 187, 190, 191, 228};
    static const QSet<int> paidDebit{175, 183, 191};
    static const QSet<int> paidCredit{173, 174, 176, 182, 192, 193, 194};
    static const QSet<int> discountDebit{171, 180, 229};
    static const QSet<int> discountCredit{172, 228};
    auto side = [billType](const QSet<int>& debit, const QSet<int>& credit) {
        return debit.contains(billType) ? 1 : credit.contains(billType) ? -1 : 0;
    };
    const BillTypeClass c = BillTypeClassOf(billType);
    if (c.form == QLatin1String("M")) {
        switch (orientation) {
        case 1001: return side(rowsDebit, rowsCredit);
        case 1010: return side(paidDebit, paidCredit);
        case 1011: return side(discountDebit, discountCredit);
        default: return 0;
        }
    }
    // Money settled on a goods bill: what comes in as goods leave is a debit, what is paid out as
    // goods come in a credit; the discount alike. An exchange settles as its side: the purchase
    // exchange pays out, the sale exchange takes in. A bill that moves no goods either way (a
    // settlement of held goods, an expense allocation) settles on its partner's side: received on
    // a receivable, paid on a payable. A type without a partner balance (consignment out and back,
    // goods consigned in and returned, a transfer, a cost adjustment, the stock-change types)
    // enters no money.
    // A service visit: the money received is a debit, the service income a credit.
    if (billType == 179 && (orientation == 1001 || orientation == 1013))
        return orientation == 1001 ? 1 : -1;
    if (orientation == 1010 || orientation == 1011) {
        if (billType == 119)
            return -1;
        if (billType == 120)
            return 1;
        if (c.side.isEmpty() || c.stock == QLatin1String("BOTH"))
            return 0;
        if (c.stock == QLatin1String("OUT"))
            return 1;
        if (c.stock == QLatin1String("IN"))
            return -1;
        return c.side == QLatin1String("AR") ? 1 : -1;
    }
    return 0;
}

int AccountDirection(const QString& accountId)
{
    return AccountRootDirection(accountId) == 1 ? 1 : -1;
}

int AccountRootDirection(const QString& accountId)
{
    const QString root = accountId.left(5);
    if (root == QLatin1String("00001") || root == QLatin1String("00004") || root == QLatin1String("00006"))
        return 1;
    if (root == QLatin1String("00002") || root == QLatin1String("00003") || root == QLatin1String("00005"))
        return -1;
    return 0;
}

} // namespace billtypes
