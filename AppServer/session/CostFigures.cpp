#include "CostFigures.h"
#include <QSet>

namespace tarvo::costfigures {
namespace {

QByteArray lower(const char* s)
{
    QByteArray out(s);
    for (char& ch : out)
        if (ch >= 'A' && ch <= 'Z')
            ch = char(ch - 'A' + 'a');
    return out;
}

const QSet<QByteArray>& costNames()
{
    static const QSet<QByteArray> names = [] {
        QSet<QByteArray> out;
        for (const char* n : {
                 // cost prices and amounts, at posting, of what was sent, returned, counted or is open
                 "CostPrice", "CostSumTo", "CostSum", "Cost", "UnitCostPrice", "StoreCostPrice", "CostSumTo1", "CostSumTo2",
                 "SendCost", "SendCostSumTo", "QuitCost", "QuitCostSumTo", "InitCost", "InitCostSumTo", "CheckCost",
                 "CheckOutCostSumTo", "NotCheckOutCostSumTo", "BuyCostSumTo", "CheckCostSumTo", "StockSumTo", "StockMoney",
                 // purchase prices
                 "IntoPrice", "IntoPrice1", "IntoPrice2", "IntoPrice3", "IntoPriceHis", "LastIntoPrice", "StandardPrice",
                 "BuyPrice", "UnitIntoPrice",
                 // profits and what is worked from costs
                 "Profit", "ProfitSumTo", "ProfitSumBounty", "ProfitBounty", "ProfitRate", "GrossProfit", "GrossMargin",
                 "OverStockMoney",
                 // the same under the reports' own captions
                 "成本", "成本单价", "成本价", "成本金额", "进价", "最近进价", "毛利", "毛利率", "销售毛利", "销售成本", "库存金额"})
            out.insert(lower(n));
        return out;
    }();
    return names;
}

class Mask final : public ColumnMask
{
public:
    explicit Mask(QSet<QByteArray> extra = {}, QSet<QByteArray> own = {}) : m_extra(std::move(extra)), m_own(std::move(own)) {}
    bool masks(const char* name) const override
    {
        const QByteArray n = lower(name);
        return (costNames().contains(n) && !m_own.contains(n)) || m_extra.contains(n);
    }

private:
    QSet<QByteArray> m_extra, m_own;
};

} // namespace

bool isCostColumn(const char* name) { return name && costNames().contains(lower(name)); }

bool isCostTableColumn(const char* table, const char* column)
{
    if (!table || !column)
        return false;
    static const QSet<QByteArray> hidden = [] {
        QSet<QByteArray> out;
        const auto add = [&out](const char* table, std::initializer_list<const char*> columns) {
            for (const char* c : columns)
                out.insert(lower(table) + '.' + lower(c));
        };
        // The wares' and their units' purchase and standard prices.
        add("AAAAAFT", {"IntoPrice", "IntoPrice1", "IntoPrice2", "IntoPrice3", "StandardPrice", "IntoPriceHis"});
        add("AAAAAFX", {"IntoPrice", "IntoPrice1", "IntoPrice2", "IntoPrice3", "StandardPrice"});
        // The lots' values (current and opening), their pools' and each stock movement's.
        add("AAAAAEY", {"Price", "SumTo"});
        add("tv_cost_pool", {"Cents"});
        add("AAAAAFB", {"Price", "SumTo"});
        add("tv_stock_move", {"SumTo"});
        // The value of the goods partners hold (consigned, lent, borrowed) and its log.
        add("tv_partner_stock", {"SumTo"});
        add("tv_partner_move", {"SumTo"});
        // The cost of posted goods rows.
        for (const char* t : {"AAAAABB", "AAAAAAP", "AAAAAAT"})
            add(t, {"CostSumTo", "CostPrice"});
        // The posted purchase rows' prices and amounts: what was paid for the goods.
        add("AAAAAAP", {"Price", "SumTo", "DiscountPrice", "TaxPrice", "TaxSumTo", "DiscountSumTo", "TicketPrice", "TicketSumTo"});
        // The last purchase price per client and ware.
        add("tv_client_ware_price", {"BuyPrice"});
        return out;
    }();
    return hidden.contains(lower(table) + '.' + lower(column));
}

std::shared_ptr<const ColumnMask> maskFor(const QList<QByteArray>& methodColumns, const QList<QByteArray>& ownColumns)
{
    static const std::shared_ptr<const ColumnMask> common = std::make_shared<Mask>();
    if (methodColumns.isEmpty() && ownColumns.isEmpty())
        return common;
    return std::make_shared<Mask>(QSet<QByteArray>(methodColumns.begin(), methodColumns.end()),
                                  QSet<QByteArray>(ownColumns.begin(), ownColumns.end()));
}

} // namespace tarvo::costfigures
