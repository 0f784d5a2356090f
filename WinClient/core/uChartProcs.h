#pragma once
// The monthly bar comparison ("图形界面比较框") for the forms below the sales queries: the
// account-subject statements and the opening accounts open it with kind 'A' and the subject. Set
// by the sales queries' installer; empty until then.
#include <QChar>
#include <QString>
#include <functional>

// (kind 'A', 'B' or 'S'; account subject, ware, company, store, staff member, client: "00000" or
// empty for all of them).
extern std::function<void(QChar Kind, const QString& AccountID, const QString& WareID, const QString& CompanyID, const QString& StoreID,
                          const QString& StaffID, const QString& ClientID)>
    ShowDrawBarCompareProc;
