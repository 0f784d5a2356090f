#pragma once
// The partner balances of a period as the period list (单位往来查询) shows them: each partner's
// openings, its four balances at the end of the period, what raised and what lowered its net
// receivable inside the period, its credit limit and what stands above the limit; each class the
// sums of the partners under it, depth-first in SelfID order. A company and those under it
// (blank or "00000": every company).
#include "TarvoDb.h"
#include <QString>
#include <memory>

namespace tarvo::engine {

// The rows (SelfID ParentID NodeSum NodeIndex IndexID ParentIndexID RecNo CodeName LongName, then
// InitReceiveSumTo InitPayableSumTo ReceiveSumTo PayableSumTo BillReceiveSumTo BillPayableSumTo
// PreReceiveSumTo PrePayableSumTo ReceiveLimit OverReceiveSumTo, then Telephone MovePhone Address
// AreaID) for [from, to], both days included. The balances at the end are the current ones less
// the ledger lines dated after it; the period's increase is the sum of the lines that raised the
// net receivable (receivable up, payable down), its decrease those that lowered it, so that the
// net before the period is the net at its end less the increase plus the decrease. The excess is
// the receivable at the end less the limit where a limit is set, else 0. Null for a date that is
// no day or a period that ends before it starts.
std::unique_ptr<RowStream> partnerPeriodBalances(Db& db, const QString& company, const QString& from, const QString& to, int* rows);

} // namespace tarvo::engine
