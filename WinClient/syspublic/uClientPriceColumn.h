#pragma once
// The price a client's price column (its ApplyPriceMode) takes from a ware: 1 the retail price,
// 3 .. 7 the second to sixth preset price; Other for 0, 2 and any other value (each form decides
// what those mean).
#include "uBaseRecord.h"

inline double ClientPriceColumnPrice(int Mode, const TBaseRecord& Ware, double Other)
{
    switch (Mode) {
    case 1: return Ware.PriceRetail;
    case 3: return Ware.PrepPrice2;
    case 4: return Ware.PrepPrice3;
    case 5: return Ware.PrepPrice4;
    case 6: return Ware.PrepPrice5;
    case 7: return Ware.PrepPrice6;
    default: return Other;
    }
}
