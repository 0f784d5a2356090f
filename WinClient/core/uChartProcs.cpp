/*
 * Holds the shared chart hook; calling it while empty throws std::bad_function_call.
 */
#include "uChartProcs.h"

std::function<void(QChar Kind, const QString& AccountID, const QString& WareID, const QString& CompanyID, const QString& StoreID,
                   const QString& StaffID, const QString& ClientID)>
    ShowDrawBarCompareProc;
