#pragma once
// The program's binding to the payment library: load "libTillbridge.so" for one call, charge or
// refund, show the outcome, unload. Texts cross as GBK, amounts as fen.
#include <QString>
#include <cstdint>

// True when the charge was made; PayID is set only then.
bool CallCodeBarPay(const QString& BillNumber, QString& PayID, double Amount);
// True when the refund was done.
bool CallCancelPay(const QString& PayID, double Amount);
// Why the last call returned false without a message (missing library or export, an amount
// that is no charge); empty after a call that showed its outcome.
QString PayBindingError();

// Yuan to fen from the amount's decimal text, halves to the even neighbour (1.015 -> 102);
// false for zero, a negative amount or one beyond a 32-bit fen count.
bool AmountToFen(double Amount, int32_t& Fen);
// A charge's pay id counts as made when the part before its first comma has 7 to 11 bytes.
bool IsMadePayID(const QByteArray& Returned);
// The library file: the program folder's, else the build's payment-library folder.
QString PayLibraryFile();
