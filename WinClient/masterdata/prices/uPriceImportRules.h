#pragma once
// The price import's rules: which sheet columns carry which of a ware's 19 prices, the rows a sheet
// gives, and the prices to store for a matched ware, where only the columns the sheet has change.
#include "uSheetReader.h"
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace prices {

// The captions of the 19 prices in the editor's order (PriceRetail, PrepPrice1-6, IntoPrice,
// IntoPrice1-3, MinPrice, ShopPrice, AllotPrice, MemberPrice1-5).
const QStringList& PriceColumnCaptions();

using PriceSet = std::array<double, 19>;

struct PriceImportRow
{
    int SheetRow = 0; // 1-based record number under the captions
    QString Barcode, Code, Name;
    std::array<std::optional<double>, 19> Prices; // empty where the sheet has no such column
    QString Refusal;  // why the row cannot be imported (a cell that is no number); empty when fine
};

// The sheet's rows. False with Error, and no rows, when the sheet cannot identify a ware (no
// "商品条码", "商品编号" or "商品名称" column) or carries no price column.
bool BuildPriceImportRows(const TSheet& sheet, std::vector<PriceImportRow>& rows, QString& error);

// What to store for a matched ware: its current prices with the sheet's columns put in. Without
// the cost right the purchase prices stay as stored whatever the sheet says.
PriceSet MergeImportedPrices(const PriceSet& current, const PriceImportRow& row, bool seesCost);

} // namespace prices
