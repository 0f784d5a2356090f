/*
 * Turns a price sheet into one import row per sheet line, and later lays such a row over a ware's
 * current prices. The caption order is the index order of the price arrays, which the purchase
 * price range in MergeImportedPrices also relies on. A bad cell refuses its own row only, while a
 * sheet without a ware column or a price column is refused as a whole.
 */
#include "uPriceImportRules.h"
#include <cmath>

namespace prices {

const QStringList& PriceColumnCaptions()
{
    static const QStringList captions{
        QStringLiteral("零售价"),   QStringLiteral("预设售价1"), QStringLiteral("预设售价2"), QStringLiteral("预设售价3"),
        QStringLiteral("预设售价4"), QStringLiteral("预设售价5"), QStringLiteral("预设售价6"), QStringLiteral("最近进价"),
        QStringLiteral("最近进价1"), QStringLiteral("最近进价2"), QStringLiteral("最近进价3"), QStringLiteral("最低售价"),
        QStringLiteral("自营配送价"), QStringLiteral("加盟配送价"), QStringLiteral("会员价1"),  QStringLiteral("会员价2"),
        QStringLiteral("会员价3"),   QStringLiteral("会员价4"),   QStringLiteral("会员价5")};
    return captions;
}

bool BuildPriceImportRows(const TSheet& sheet, std::vector<PriceImportRow>& rows, QString& error)
{
    rows.clear();
    const QString barcode = QStringLiteral("商品条码"), code = QStringLiteral("商品编号"), name = QStringLiteral("商品名称");
    if (!sheet.HasColumn(barcode) && !sheet.HasColumn(code) && !sheet.HasColumn(name)) {
        error = QStringLiteral("表格中没有“商品条码”、“商品编号”或“商品名称”列，无法找到商品，没有导入任何物价。");
        return false;
    }
    const QStringList& captions = PriceColumnCaptions();
    bool anyPrice = false;
    for (const QString& c : captions)
        anyPrice = anyPrice || sheet.HasColumn(c);
    if (!anyPrice) {
        error = QStringLiteral("表格中没有任何价格列，没有导入任何物价。");
        return false;
    }
    for (int r = 0; r < int(sheet.Rows.size()); ++r) {
        PriceImportRow row;
        row.SheetRow = r + 1;
        row.Barcode = sheet.Cell(r, barcode).trimmed();
        row.Code = sheet.Cell(r, code).trimmed();
        row.Name = sheet.Cell(r, name).trimmed();
        for (int i = 0; i < captions.size(); ++i) {
            if (!sheet.HasColumn(captions[i]))
                continue;
            const QString text = sheet.Cell(r, captions[i]).trimmed();
            bool ok = true;
            // An empty cell under an existing column counts as price 0, while a missing column
            // leaves the price unset.
            const double v = text.isEmpty() ? 0 : text.toDouble(&ok);
            if (!ok || !std::isfinite(v) || std::fabs(v) > 99999999.9999) {
                // The refused row is still added, with the prices read before the bad cell left in
                // it; Refusal is what tells it apart.
                row.Refusal = QStringLiteral("“%1”不是有效的价格：%2").arg(captions[i], text);
                break;
            }
            row.Prices[i] = v;
        }
        rows.push_back(row);
    }
    return true;
}

PriceSet MergeImportedPrices(const PriceSet& current, const PriceImportRow& row, bool seesCost)
{
    PriceSet out = current;
    for (int i = 0; i < 19; ++i) {
        // Indexes 7 to 10 are the 最近进价 columns; without the right to see costs their imported
        // values are dropped and the current ones stay.
        const bool purchase = i >= 7 && i <= 10;
        // Tests whether a price was set, not its size, so an imported 0 replaces a current 12.5.
        if (row.Prices[i] && (seesCost || !purchase))
            out[i] = *row.Prices[i];
    }
    return out;
}

} // namespace prices
