#pragma once
// Single facts about master-data records (names, codes, ids, fields, units, stock, balances),
// the ware look-up that fills picker records, size and colour columns, class trees with summed
// figures, and the fixed questions about account ids.
#include "uBaseRecord.h"
#include <QString>
#include <QStringList>

class TClientDataSet;
class TStringExGridCore;

void GetBasicTableName(QChar kind, QString& table);

// Single-value lookups: "Select <columns> From <table> where [<key>]= '<value>'" on QueryDataSet2.
void GetLongName(const QString& table, const QString& selfId, QString& name);
void GetCodeName(const QString& table, const QString& selfId, QString& code);
void LookupFieldBySelfID(const QString& table, const QString& selfId, const QString& field, QString& value);
void GetFieldBySelfID(const QString& table, const QString& selfId, const QString& field, QString& value);
void GetWareFieldValue(const QString& selfId, const QString& field, QString& value);
// The server's comparison of a price per base unit with the ware's latest purchase price (Mode 0:
// a sale below it; 1: a purchase more than a fifth off it; with none yet, the cost of one unit in
// the store): 1 the check fires, 0 it does not, < 0 no answer. For an operator who may not see
// the purchase price itself.
int WareIntoPriceCheck(const QString& wareId, const QString& storeId, double unitPrice, int mode);
void GetStaffClientID(const QString& staffId, QString& clientId);
void GetSelfIDByLongName(const QString& table, const QString& longName, QString& selfId);
void GetSelfIDByCodeName(const QString& table, const QString& codeName, QString& selfId);
int GetIndexID(const QString& table, const QString& selfId);
void GetWareColorSizeGroup(QChar kind, const QString& wareId, QString& groupId);
bool IsRetailStore(const QString& storeId);
bool GetWareBaseUnit(const QString& wareId, int& unitRowNumber, QString& unitId, double& unitRate, QString& unitName);

void GetBasicLongNames(QString& a, QString& p, QString& b, QString& e, QString& d, QString& k, QChar mode);
void GetBasicLongNamesEx(QString& a, QString& p, QString& b, QString& e, QString& d, QString& k, QString& pCode, QChar mode);
void GetBasicFullName(QChar kind, const QString& id, QString& text);
bool FindBasicByText(const QString& table, const QString& text, QChar mode, QString& selfId);
bool FindWareRecords(const QString& wareId, const QString& barcode, const QString& storeId, int mode, TBaseArray& rows);
bool GetWareStockQty(const QString& wareId, const QString& storeId, const QString& extraId, int mode, double unitRate,
                     double& stockQty, double& virtualQty);
bool IsWareUnitUsed(const QString& wareId, const QString& unitId);
void GetWareUnitChain(const QString& wareId, QString& text);
void GetMultiUnitQtyText(const QString& wareId, int unitRowNumber, QString& text, double qty);
// The query GetClientBalance runs on DataModule1->QueryDataSet2.
QString ClientBalanceSQL(const QString& clientId);
bool GetClientBalance(const QString& clientId, double& receivable, double& preReceivable);
// The salesman of a party as its bills take it for their handler: the party's employee and that
// employee's name, read with the party's balance row in the session's company. False when the party
// has no salesman there (or the query fails); the two texts are then left as they were.
bool ReadPartySalesman(const QString& clientId, QString& employeeId, QString& employeeName);

double GetRetailPrice(const TBaseRecord& rec);
double GetSalePrice(const TBaseRecord& rec);
void GetRetailPriceField(QString& field);
void GetSalePriceField(QString& field);

void SetSizeColumns(TStringExGridCore* grid, const QString& wareId, int firstCol);
void SetColorColumns(TStringExGridCore* grid, const QString& wareId, int firstCol);
void FillTreeSumGrid(QChar kind, TClientDataSet* treeSet, TClientDataSet* dataSet, TStringExGridCore* grid, int sumCount,
                     const QStringList& sumFields, int staffFilter, bool skipServiceWares);

bool IsOrdinaryAccount(const QString& accountId);
bool IsMoneyAccount(const QString& accountId);

// Fixed answers in this edition; they ask nothing of the server.
inline bool IsRecipeSaleWare(const QString&) { return false; }
inline bool IsImpleDoctorStaff(const QString&) { return false; }
inline bool IsRealNameWare(const QString&) { return false; }
inline bool IsClientUncheckedForWare(const QString&, const QString&) { return false; }
inline bool IsWareFirstChecked(const QString&) { return true; }
inline bool CheckWareCertificates(const QString&) { return true; }

bool HasBasicRightLimit(const QString& personId, QChar kind);
