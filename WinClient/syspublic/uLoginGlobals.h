#pragma once
// What the login leaves for the look-ups: the operator's price columns and the business date.
#include <QDateTime>
#include <QString>

// The operator's price columns (see GetRetailPrice / GetSalePrice).
extern int RetailPriceMode;
extern int SalePriceMode;
// The business date chosen at login; UseServerDate takes the server's date instead.
extern QDateTime LoginDate;
extern QString LoginDateText;
extern bool UseServerDate;
