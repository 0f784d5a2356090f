#pragma once
// Posting the money bills (receipts, payments, expenses, income, transfers, staff loans, assets,
// deferrals, adjustments and wages): their entered rows become ledger lines on the side the bill
// type gives each orientation (billtypes::EntrySide), and one generated line balances the bill on
// the partner's account of the type's side, or on the type's counter account. Called by postBill
// inside the caller's transaction; the first refusal returns its code and nothing is kept.
#include "Posting.h"

namespace tarvo::engine {

namespace postcode {
inline constexpr int kUnequalMoney = -8;     // rows and the paid row differ, or no row holds an amount
inline constexpr int kBadAccount = -5002;    // a row's account unknown, a goods account, or another
                                             // partner account than the side's advance (Out3)
inline constexpr int kAccountClass = -5003;  // a row's account is a class (Out3)
inline constexpr int kAccountDeleted = -5004; // a row's account is deleted (Out3)
inline constexpr int kUnbalancedVoucher = -137; // a voucher without lines, or its debits and credits differ
inline constexpr int kZeroLine = -161;          // a voucher line of 0
inline constexpr int kLineWithoutPartner = -182; // a voucher line on a partner account names no client (Out3)
} // namespace postcode

// The account's row: 0 when a line may be booked on it, else the code that refuses it (-5002
// unknown, -5004 deleted, -5003 a class).
int leafRefusal(Db& db, const QString& account);

// The money types: 171-178, 180, 182-194, 228, 229.
bool isMoneyPostType(int billType);

// Posts the stored money bill `billId` (Draft 1 or 3, checked by the caller).
PostOutcome postMoneyBill(Db& db, const BillActor& who, qint64 billId);

// Posts the stored accounting voucher `billId` (type 181): each entered row (1001) becomes a
// ledger line as sent, its SumTo already signed by its side and its account's direction; the
// lines must balance by themselves.
PostOutcome postVoucherBill(Db& db, const BillActor& who, qint64 billId);

// Whether a voucher may book the account: under one of the six roots, and no account whose
// balance follows the goods (stock, lent, borrowed, consigned out and in) nor the margin.
bool isVoucherAccount(const QString& account);

// The depreciation account 184 books against (a leaf under the expenses 0000400003).
inline const QString kDepreciationAccount = QStringLiteral("000040000300007");

} // namespace tarvo::engine
