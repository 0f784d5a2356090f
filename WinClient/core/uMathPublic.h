#pragma once
// Numbers, rounding and small text helpers shared by every form: rounding by
// value kind, the Delphi-compatible FormatFloat/FormatDateTime, lenient number
// parsing, the flat calculator, list texts and calendar arithmetic.
#include "Rounding.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

class QBuffer;

// ---- value kinds and their decimals -------------------------------------
// The kinds (TValueKind) and the rounding itself are shared with the server's engine
// (Rounding.h); the client keeps the account set's decimals in these globals.

// Filled once per login from the account set's settings (see SetKindDecimals).
extern QString QtyFormat, PriceFormat, SumFormat, DiscountFormat, TaxFormat;
extern int QtyDecimals, PriceDecimals, SumDecimals, DiscountDecimals, TaxDecimals;
extern bool FixQtyDecimal, FixPriceDecimal, FixSumDecimal;

// Sets a kind's decimals and its mask together; kinds 1 and 6 share one pair.
void SetKindDecimals(int kind, int decimals);
// Back to the initial values (4/4/2/2/2, no padding).
void ResetKindDecimals();
int KindDecimals(int kind);
QString KindFormat(int kind);

// Rounding by kind with the decimals above.
double RoundToKind(int kind, double x);
QString RoundToKindStr(int kind, double x);
double TruncToKind(int kind, double value);
int FloatIntPart(double x);

// ---- conversions ----------------------------------------------------------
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
