// The queries family: read-only methods, each answering rows to fetch (empty after a refusal).
#include "MethodRegistry.h"

namespace tarvo {

// The compiler does not check these declarations against the groups' own sources: name, parameter
// and namespace must agree, or the build fails at linking.
void registerClassStatMethods(MethodRegistry& r);
void registerStockStatusMethods(MethodRegistry& r);
void registerStockSpreadMethods(MethodRegistry& r);
void registerStockBatchMethods(MethodRegistry& r);
void registerOpeningStockMethods(MethodRegistry& r);
void registerStockDistributionMethods(MethodRegistry& r);
void registerBatchTrackMethods(MethodRegistry& r);
void registerChangeListMethods(MethodRegistry& r);
void registerFinanceBookMethods(MethodRegistry& r);
void registerOrderStockMethods(MethodRegistry& r);
void registerSalesStatisticsMethods(MethodRegistry& r);
void registerSalesLookupMethods(MethodRegistry& r);
void registerSalesReportMethods(MethodRegistry& r);
void registerSalesAnalysisMethods(MethodRegistry& r);
void registerWarningMethods(MethodRegistry& r);
void registerRetailStatMethods(MethodRegistry& r);
void registerOffAccountStockMethods(MethodRegistry& r);
void registerBusinessStatMethods(MethodRegistry& r);
void registerPartnerPeriodMethods(MethodRegistry& r);
void registerSalesJournalMethods(MethodRegistry& r);

// Passes the one registry through the groups, as registerRetailStatMethods adds QueryRetailStat
// with its flags, company argument and right. A new group needs a declaration above and a call
// here; with the declaration alone the program still builds, but this function leaves its methods
// unregistered.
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
    registerFinanceBookMethods(r);
    registerOrderStockMethods(r);
    registerSalesStatisticsMethods(r);
    // QueryWareDailyStat in this group carries Writes, since its A and D operations change which
    // wares are watched.
    registerSalesLookupMethods(r);
    registerSalesReportMethods(r);
    registerRetailStatMethods(r);
    registerSalesAnalysisMethods(r);
    registerWarningMethods(r);
    registerOffAccountStockMethods(r);
    registerBusinessStatMethods(r);
    registerPartnerPeriodMethods(r);
    // NewInvoiceBatch and AddBillToInvoiceBatch are registered with Writes too.
    registerSalesJournalMethods(r);
}

} // namespace tarvo
