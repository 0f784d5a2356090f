#pragma once
// Rounding by value kind and the Delphi-compatible number texts: one rule for the client's
// forms and the server's engine. A value is rounded half away from zero on its decimal text
// of 15 significant digits, so 2.675 rounds to 2.68 as it reads, not as its binary value lies.
#include <QString>

// 1 quantity, 2 price, 3 amount, 4 discount, 5 tax rate, 6 quantity again.
enum TValueKind { vkQty = 1, vkPrice = 2, vkSum = 3, vkDiscount = 4, vkTax = 5, vkQty2 = 6 };

// The decimals of each kind, as an account set's settings give them (0 … 8); the initial values
// are those before any setting is read.
struct TKindDecimals
{
    int Qty = 4, Price = 4, Sum = 2, Discount = 2, Tax = 2;
    // Kinds 1 and 6 share the quantity's decimals; any other kind has four.
    int Of(int kind) const;
};

// "0" for 0 decimals, else "0." followed by that many zeros (0 … 8).
QString MakeDecimalFormat(int decimals);

double RoundToDecimals(int decimals, double x);
// The rounded value in its shortest text: 1.50 -> "1.5", 2.0 -> "2".
QString RoundToDecimalsStr(int decimals, double x);
double RoundToKind(const TKindDecimals& decimals, int kind, double x);
QString RoundToKindStr(const TKindDecimals& decimals, int kind, double x);
// Cut towards zero to the kind's decimals, on the value's four-decimal (currency) form.
double TruncToKind(const TKindDecimals& decimals, int kind, double value);
// RoundToDecimals with the digits held within 0 … 15.
double RoundToDigits(int digits, double x);
// The integer part of the value's 15-digit text; 0 outside the 64-bit range.
qint64 TruncFloat(double x);

// A short plain number ("-12.5", "3", ".5"; digits, one point, a leading minus) read directly
// into the double the general conversion gives, which costs many times more per value. False
// for anything else (blanks, exponents, signs elsewhere, 32 characters or more): the caller
// then converts the general way, which decides.
bool ReadPlainNumber(QStringView text, double* value);

// A whole number's decimal digits as QString::number spells them, written directly: lists of
// thousands of rows spell a few numbers a row (row numbers, quantities, ids). SpellWhole writes
// them into `to` (room for 20) and answers how many.
int SpellWhole(qint64 n, char16_t* to);
QString WholeText(qint64 n);
// Whether the text is exactly n's digits (nothing made).
bool IsWholeText(const QString& text, qint64 n);

// Shortest text with 15 significant digits ("1.5", "1E20", "-0.001").
QString FloatToStr(double value);
// Delphi-compatible formatting: sections ';', '0' '#' '.' ',' "E+00", quoted literals.
QString FormatFloat(const QString& format, double value);
