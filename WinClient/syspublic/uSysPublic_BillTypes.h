#pragma once
// Bill-type classes (shared with the server), bill-type names and number formats, the bill number
// built from a type's format, and the multi-level audit check.
#include "BillTypes.h"
#include "DateFormat.h"
#include <QDateTime>
#include <QString>

using billtypes::GetBillStockDirection;
using billtypes::IsBuyBillType;
using billtypes::IsShopBillType;
inline void GetBillTableTag(QChar mode, int billType, QString& tag) { tag = billtypes::GetBillTableTag(mode, billType); }

void GetBillTypeName(int billType, QString& name);
void GetBillNumberPrefix(QString& prefix);
void GetBillSNFormat(int billType, QString& format);
// FormatBillNo (common/numbers/DateFormat.h): the pattern at the bill's day and the current time,
// its first "[mask]" replaced by counter + 1.
bool CheckMultiLevelAudit(const QString& companyId, int billType, int billId, const QString& billNo);
