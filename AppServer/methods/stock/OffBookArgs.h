#pragma once
// What the off-book stock's methods (the tool store and the opening rows) read alike: whether a
// company is the operator's own, and a row's key from its argument positions.
#include "MethodRegistry.h"
#include "PartnerStock.h"

namespace tarvo::offbookargs {

// Whether the company is the operator's own; a server serving without a login checks nobody it
// has not verified.
inline bool ownCompany(const MethodCall& c, const QString& company)
{
    return !c.session.verified() || company.trimmed() == c.session.companyId().trimmed();
}

// The key at the argument positions given (client -1: none sent).
inline engine::OffBookStock::Key keyOf(const MethodCall& c, int company, int client, int ware, int stockType, int produce, int overdue,
                                       int germ, int inspect, int block)
{
    engine::OffBookStock::Key k;
    k.company = c.text(company).trimmed();
    k.client = client < 0 ? QString() : c.text(client).trimmed();
    k.ware = c.text(ware).trimmed();
    k.stockType = c.text(stockType).trimmed();
    k.produceDate = c.text(produce).trimmed();
    k.overdueDate = c.text(overdue).trimmed();
    k.germNumber = c.text(germ).trimmed();
    k.inspectNo = c.text(inspect).trimmed();
    k.blockNumber = c.text(block).trimmed();
    return k;
}

} // namespace tarvo::offbookargs
