// The methods of bills: for now the audit marks; the rules live in the engine (BillAudit).
#include "BillAudit.h"
#include "MethodRegistry.h"
#include "args/MethodArgs.h"

namespace tarvo {
namespace {

namespace A = args::BillAuditInfo;

// BillAuditInfo (OperatorID, CompanyID, Mode, BillType, BillID, var Out1 … Out6, var Result).
// Mode 1: Out1 = the type's number of audit levels, Out2…Out6 the level names. 2: Out2…Out6 the
// names of who audited levels 1-5. 3: clears level Out1 (-101 when another operator set it).
// 4: sets level Out1 for the operator Out2 (-102 when not an auditor of that level).
// 5: copies the marks of BillID to the bill Out1. A bill id below 0 names an order.
void billAuditInfo(MethodCall& c)
{
    Db& db = c.session.db();
    const int mode = int(c.integer(A::Mode));
    const int billType = int(c.integer(A::BillType));
    const qint64 billId = c.integer(A::BillID);
    switch (mode) {
    case 1: {
        const engine::AuditLevels levels = engine::auditLevels(db, billType);
        c.set(A::Out1, levels.count);
        for (int i = 0; i < 5; ++i)
            c.set(A::Out2 + i, levels.names[i]);
        c.setResult(0);
        return;
    }
    case 2: {
        const auto names = engine::auditorNames(db, billId);
        if (!names) {
            c.setResult(-1);
            return;
        }
        for (int i = 0; i < 5; ++i)
            c.set(A::Out2 + i, names->at(i));
        c.setResult(0);
        return;
    }
    case 3: c.setResult(engine::clearAuditMark(db, billId, int(c.integer(A::Out1)), actingOperator(c))); return;
    case 4:
        c.setResult(engine::setAuditMark(db, billType, billId, int(c.integer(A::Out1)), c.text(A::Out2).trimmed()));
        return;
    case 5: c.setResult(engine::copyAuditMarks(db, billId, c.integer(A::Out1))); return;
    default: c.setResult(-1);
    }
}

} // namespace

void registerBillsMethods(MethodRegistry& r)
{
    r.add(disp::BillAuditInfo, NeedsDatabase | OperatorArg | Writes, billAuditInfo);
}

} // namespace tarvo
