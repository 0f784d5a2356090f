#pragma once
// A partner's credit limit of one side and its balance on that side, for the limit check before
// posting.
#include "TarvoDb.h"
#include <QString>

namespace tarvo::engine {

struct PartnerLimit
{
    double limit = 0;   // 0: no limit
    double balance = 0; // what is owed on the side
    double advance = 0; // less the advance on that side (negative); balance + advance = the net
};

// Kind 'R' the receivable side, anything else the payable side; of a company (blank or "00000":
// the sums over companies).
PartnerLimit partnerLimit(Db& db, const QString& company, const QString& client, const QString& kind);

} // namespace tarvo::engine
