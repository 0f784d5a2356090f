#pragma once
// The order tracking window's rules without widgets: the bill types and their names, the filter
// applied to the fetched order list, the SELECT texts of the order list and of the statistics
// kinds, and the reading of a fetched row's finished state.
#include <QString>

namespace orderseerules {

// "进货询价单" ... "配送计划单" for the order types; empty for any other type.
QString BillTypeName(int BillType);
// The bill type of an entry of the bill-type combo: 0 "全部订单", 1 105, 2 106, 3 111, 4 107,
// 5 114, 6 221, 7 220.
int ComboBillType(int Entry);
// Purchase-side order types count deliveries as arrivals ("到货"), the sales-side ones (107, 114)
// as shipments ("发货").
bool IsSalesSide(int BillType);
// The window's caption of the order list for the bill type.
QString ListCaption(int BillType);
// The caption of the statistics window for the bill type.
QString StatCaption(int BillType);

// The filter of the fetched order list: Filtrate 0 "未完订单", 1 "全部订单"; TypeEntry an entry of
// the bill-type combo.
QString ClientFilter(int Filtrate, int TypeEntry);

// "是" when either finished flag (trimmed text) is something other than "0", else "否".
QString FinishedText(const QString& OrderOver, const QString& UserOver);

// The LIKE pattern of the company condition: a company's sub-companies are included; an empty or
// root filter matches every company.
QString CompanyPattern(const QString& CompanyFilter);

struct TOrderListQuery
{
    QString OperatorID;
    QString CompanyFilter;
    bool Templates = false;       // "模版单据": Draft 8, else Draft 0
    QString DeliveryFrom, DeliveryTo;
    bool SeesEveryOrder = false;  // the administrator or right (544, 1)
    int BillType = 0;
};
QString OrderListSql(const TOrderListQuery& Q);

struct TOrderStatQuery
{
    QString OperatorID;
    QString CompanyFilter;
    int BillType = 111;
    int Kind = 0;                 // 0 ware, 1 client, 2 handler, 3 ware and client, 4 client and ware
    QString DrillID;              // kinds 1 and 3: a ware; kinds 0 and 4: a client
    QString DateFrom, DateTo;
};
QString OrderStatSql(const TOrderStatQuery& Q);

} // namespace orderseerules
