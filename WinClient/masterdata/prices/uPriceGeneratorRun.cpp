/*
 * Prices the listed rows in memory first, and opens a save group only when each of them could be
 * priced. The rows are then stored one by one, and the first nonzero result rolls the group back.
 * The caller's rows take the new prices only after the commit succeeds, so they don't run ahead of
 * the server.
 */
#include "uPriceGeneratorRun.h"

namespace prices {

GeneratorOutcome RunPriceGenerator(std::vector<GeneratorRow>& rows, const TExpParms& p, bool seesCost,
                                   const QString& operatorId, const QString& company, const GeneratorServer& server)
{
    GeneratorOutcome out;
    std::vector<FormulaPrices> next;
    next.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        FormulaPrices priced = rows[i].Prices;
        if (!ApplyPriceFormulas(p, rows[i].Recent, rows[i].Cost, rows[i].Retail, seesCost, priced)) {
            out.FailedRow = int(i);
            out.Message = QStringLiteral("商品“%1”(商品编号%2)的售价将在应用物价公式后发生错误！\n请重新修改物价公式或者过滤掉该商品！")
                              .arg(rows[i].Name, rows[i].Code);
            return out;
        }
        next.push_back(priced);
    }
    if (!server.BeginGroup()) {
        out.Message = QStringLiteral("物价保存失败，请重试！");
        return out;
    }
    // next was filled in row order, so next[i] belongs to rows[i].
    for (size_t i = 0; i < rows.size(); ++i) {
        if (server.Store(GeneratedPriceArgs(operatorId, company, rows[i].WareID, rows[i].Retail, next[i])) != 0) {
            server.EndGroup(false);
            out.FailedRow = int(i);
            out.Message = QStringLiteral("当物价公式应用到商品“%1”(商品编号%2)时发生错误！\n列表中所有商品的价格均未改变！")
                              .arg(rows[i].Name, rows[i].Code);
            return out;
        }
    }
    // A failed commit concerns no single row, so FailedRow stays -1.
    if (!server.EndGroup(true)) {
        out.Message = QStringLiteral("物价保存失败，列表中所有商品的价格均未改变！");
        return out;
    }
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].Prices = next[i];
    out.Stored = true;
    return out;
}

} // namespace prices
