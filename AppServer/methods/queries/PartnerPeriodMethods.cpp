// The partner balances of a period (单位往来查询).
#include "Dispatch.h"
#include "MethodRegistry.h"
#include "PartnerPeriod.h"
#include "QueryShared.h"

namespace tarvo {

namespace {

// QueryPartnerBalances (OperatorID, CompanyID, StartDate, EndDate, var Result): the partner tree
// with every partner's balances of the period in the company (blank: every company); -1 with no
// rows for a company that is no id or a date that is no day.
void queryPartnerBalances(MethodCall& c)
{
    const QString company = c.text(1).trimmed();
    if (!queries::isIdOrAll(company))
        return queries::refuse(c);
    int rows = 0;
    auto stream = engine::partnerPeriodBalances(c.session.db(), company, c.text(2), c.text(3), &rows);
    if (!stream)
        return queries::refuse(c);
    queries::prepareRows(c, std::move(stream));
    c.setResult(0);
}

} // namespace

void registerPartnerPeriodMethods(MethodRegistry& r)
{
    r.add(disp::QueryPartnerBalances, NeedsDatabase | OperatorArg | FailsAsResult, queryPartnerBalances);
    // The menu entry's view right.
    r.requireRight(disp::QueryPartnerBalances, 438, 1);
}

} // namespace tarvo
