#include "BillTypes.h"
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

} // namespace billtypes
