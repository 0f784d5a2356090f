// The queries family: read-only methods, each answering rows to fetch (empty after a refusal).
#include "MethodRegistry.h"

namespace tarvo {

void registerClassStatMethods(MethodRegistry& r);
void registerStockStatusMethods(MethodRegistry& r);
void registerStockSpreadMethods(MethodRegistry& r);
void registerStockBatchMethods(MethodRegistry& r);
void registerOpeningStockMethods(MethodRegistry& r);
void registerStockDistributionMethods(MethodRegistry& r);
void registerBatchTrackMethods(MethodRegistry& r);
void registerChangeListMethods(MethodRegistry& r);
void registerOrderStockMethods(MethodRegistry& r);
void registerWarningMethods(MethodRegistry& r);

void registerQueriesMethods(MethodRegistry& r)
{
    registerClassStatMethods(r);
    registerStockStatusMethods(r);
    registerStockSpreadMethods(r);
    registerStockBatchMethods(r);
    registerOpeningStockMethods(r);
    registerStockDistributionMethods(r);
    registerBatchTrackMethods(r);
    registerChangeListMethods(r);
    registerOrderStockMethods(r);
    registerWarningMethods(r);
}

} // namespace tarvo
