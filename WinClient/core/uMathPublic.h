#pragma once
// Numbers, rounding and small text helpers shared by every form: rounding by
// value kind, the Delphi-compatible FormatFloat/FormatDateTime, lenient number
// parsing, the flat calculator, list texts and calendar arithmetic.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

class QBuffer;

// ---- value kinds and their decimals -------------------------------------
// 1 quantity, 2 price, 3 amount, 4 discount, 5 tax rate, 6 quantity again.
enum TValueKind { vkQty = 1, vkPrice = 2, vkSum = 3, vkDiscount = 4, vkTax = 5, vkQty2 = 6 };

// Filled once per login from the account set's settings (see SetKindDecimals).
extern QString QtyFormat, PriceFormat, SumFormat, DiscountFormat, TaxFormat;
extern int QtyDecimals, PriceDecimals, SumDecimals, DiscountDecimals, TaxDecimals;
extern bool FixQtyDecimal, FixPriceDecimal, FixSumDecimal;

// "0" for 0 decimals, else "0." followed by that many zeros (0 … 8).
QString MakeDecimalFormat(int decimals);
// Sets a kind's decimals and its mask together; kinds 1 and 6 share one pair.
void SetKindDecimals(int kind, int decimals);
// Back to the initial values (4/4/2/2/2, no padding).
void ResetKindDecimals();
int KindDecimals(int kind);
QString KindFormat(int kind);

// Round half away from zero on the value's 15-significant-digit decimal text.
double RoundToKind(int kind, double x);
// The rounded value in its shortest text: 1.50 -> "1.5", 2.0 -> "2".
QString RoundToKindStr(int kind, double x);
double TruncToKind(int kind, double value);
double RoundToDigits(int digits, double x);
qint64 TruncFloat(double x);
int FloatIntPart(double x);

// ---- conversions ----------------------------------------------------------
// Delphi-compatible formatting: sections ';', '0' '#' '.' ',' "E+00", quoted literals.
QString FormatFloat(const QString& format, double value);
// Shortest text with 15 significant digits ("1.5", "1E20", "-0.001").
QString FloatToStr(double value);
// Delphi date-time masks: y yy yyyy m mm mmm mmmm d dd ddd dddd ddddd dddddd
// h hh n nn s ss z zzz t tt c am/pm a/p ampm, "…" and '…' literals, '/' and ':'.
QString FormatDateTime(const QString& format, const QDateTime& dt);
QString FormatDateTime(const QString& format, const QDate& d);

int StrToIntDef0(const QString& text);
double StrToFloatDef0(const QString& text);
double VarToFloatDef0(const QVariant& v);
// Flat expression of numbers and + - * / (no brackets). ok (optional) turns
// false on a division by zero, which yields 0.
double CalcExpression(const QString& text, bool* ok = nullptr);

int IntMax(int a, int b);
double FloatMin(double a, double b);
double NonZeroMin(double a, double b);

// ---- texts ----------------------------------------------------------------
bool IsBlank(const QString& text);
QString RemoveSpaces(const QString& text);
QString TwoDigits(int n);
int CountListItems(const QString& text, const QString& delimiter);
QString GetListItem(const QString& text, int index, const QString& delimiter);
QString BoolToText(bool value);
bool TextToBool(const QString& text);
inline bool ByteToBool(int value) { return value != 0; }
inline bool IntToBool(int value) { return value == 1; }
// A byte-array value <-> a memory stream positioned at 0.
void VariantToStream(const QVariant& v, QBuffer& stream);
QVariant StreamToVariant(QBuffer& stream);
// Leaves text unchanged for an unknown mode.
void GetCostingModeName(int mode, QString& text);
// Doubles every single quote, for a text placed between quotes in SQL.
QString QuotedSqlText(const QString& text);

// ---- calendar arithmetic --------------------------------------------------
bool IsLeapYearOf(int year);
int DaysInMonthOf(int year, int month);
QString DaysInMonthStr(const QString& yearText, const QString& monthText);
int GetDayOfYear(const QDate& date);

// ---- range guards of typed and computed numbers ---------------------------
// Out of range: the error message box (ShowMsg) and true.
bool IsInputTooLarge(double a, double b);
bool IsResultTooLarge(double x);
