#pragma once
// The one-line summary a bill master carries (what happened, to which ware, client, account or
// store, by whom), the small updates of the bill index (print count, summary, upload mark,
// online-payment number) and whether a bill type may be created in this run mode.
#include <QString>
#include <QStringList>

// The summary template of a bill type ({A} account, {W} ware, {C} client, {E} staff, {K} store,
// {M} amount); empty for a type without one.
QString BillSummaryTemplate(int BillType);
// The summary from long names already looked up.
QString BillSummaryText(int BillType, const QString& Account, const QString& Ware, const QString& Client,
                        const QString& Staff, const QString& Store, double Amount);
// Looks the ids' long names up on the server and builds the summary.
void BuildBillSummary(const QString& AccountID, const QString& WareID, const QString& ClientID, const QString& StaffID,
                      const QString& StoreID, int BillType, double Amount, QString& Summary);

// The statements the index updates send (none for a bill id <= 0).
QStringList BillPrintCountSQL(int BillID, int BillType, int PrintCount);
QStringList BillSummarySQL(int BillID, int BillType, const QString& Summary);
QStringList BillUploadedSQL(int BillID, int BillType);
QStringList BillNetPayClearSQL(int BillID, int BillType, const QString& Memo);
void UpdateBillPrintCount(int BillID, int BillType, int PrintCount);
void UpdateBillSummary(int BillID, int BillType, const QString& Summary);
void MarkBillUploadedToApp(int BillID, int BillType);
void ClearBillNetPayNumber(int BillID, int BillType, const QString& Memo);

// False for the uploaded types 221, 227 and 229 outside the shop role ('m').
bool CanCreateBillType(int BillType);
