#pragma once
// The fixed classification of bill types that client and server share: which types a shop may
// use, which belong to the purchase side, the direction goods move, and the placeholder that
// stands for the server's bill tables of a type's group in SQL texts.
#include <QString>

namespace billtypes {

// Goods direction shown for a type: 1 in, 2 out, 3 in and out, 4 no goods movement.
enum Direction { DirIn = 1, DirOut = 2, DirBoth = 3, DirNone = 4 };

bool IsShopBillType(int billType);
bool IsBuyBillType(int billType);
int GetBillStockDirection(int billType);
// Mode 'D' asks for the posted bills' tables, any other mode for the draft tables.
QString GetBillTableTag(QChar mode, int billType);

// The tags themselves.
inline constexpr const char* kTagRetail = "<BILL_RETAIL>";
inline constexpr const char* kTagOrder = "<BILL_ORDER>";
inline constexpr const char* kTagDraft = "<BILL_DRAFT>";
inline constexpr const char* kTagSale = "<BILL_SALE>";
inline constexpr const char* kTagBuy = "<BILL_BUY>";
inline constexpr const char* kTagStock = "<BILL_STOCK>";
inline constexpr const char* kTagAcc = "<BILL_ACC>";
inline constexpr const char* kTagAll = "<BILL_ALL>";

} // namespace billtypes
