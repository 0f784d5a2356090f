/*
 * Defines the values a login shares, starting with today's local date.
 */
#include "uLoginGlobals.h"

int RetailPriceMode = 0;
int SalePriceMode = 0;
QDateTime LoginDate = QDateTime(QDate::currentDate(), QTime(0, 0));
QString LoginDateText = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
bool UseServerDate = false;
