// The retail closing's methods: the list of a range's retail records and the merge of the sealed
// ones into sale bills, one transaction per new bill.
#include "MethodRegistry.h"
#include "OperatorRights.h"
#include "Packet.h"
#include "RetailClosing.h"
#include "args/MethodArgs.h"
#include <QRegularExpression>

namespace tarvo {
namespace {

bool isDay(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    return re.match(text.trimmed()).hasMatch();
}

// The company a closing call names: its own, or the operator's when it names none.
QString companyOf(const MethodCall& c, int position)
{
    const QString named = c.text(position).trimmed();
    if (!named.isEmpty())
        return named;
    return c.session.verified() ? c.session.companyId().trimmed() : QString();
}

engine::BillActor actorOf(const MethodCall& c)
{
    const QString company = c.session.verified() && !c.session.companyId().isEmpty() ? c.session.companyId() : c.text(1).trimmed();
    return {actingOperator(c), company, c.session.key()};
}

// QueryRetailClosingBills (OperatorID, CompanyID, DateFrom, DateTo, Handler, Unused, WithPosted,
// var Result).
void queryRetailClosingBills(MethodCall& c)
{
    namespace A = args::QueryRetailClosingBills;
    const QString company = companyOf(c, A::CompanyID);
    c.integer(A::Unused);
    if (!isDay(c.text(A::DateFrom)) || !isDay(c.text(A::DateTo))) {
        c.session.prepare(wire::emptyPacket());
        c.setResult(-1);
        return;
    }
    if (!mayWriteCompany(c, company)) {
        c.session.prepare(wire::emptyPacket());
        c.setResult(disp::kNoRight);
        return;
    }
    int rows = 0;
    c.session.prepare(engine::queryRetailClosingBills(c.session.db(), company, c.text(A::DateFrom), c.text(A::DateTo), c.text(A::Handler),
                                                      c.integer(A::WithPosted) == 1, &rows));
    c.setResult(0);
}

// MergeRetailBills (OperatorID, CompanyID, DateFrom, DateTo, DateMode, SetDate, StockMode,
// DrawMode, MergeMode, SaveMode, MayPost, var Out1-4, var Result). Each new bill is merged in a
// transaction of its own, so a closing cut short leaves every bill whole or unwritten and a
// second run merges what is left; a group that fails is rolled back and its records keep the
// reason. 0, or the first failure with its out-values.
void mergeRetailBills(MethodCall& c)
{
    namespace A = args::MergeRetailBills;
    Db& db = c.session.db();
    engine::RetailClosingOptions o;
    o.company = companyOf(c, A::CompanyID);
    o.from = c.text(A::DateFrom).trimmed();
    o.to = c.text(A::DateTo).trimmed();
    o.dateMode = int(c.integer(A::DateMode));
    o.setDate = c.text(A::SetDate).trimmed();
    o.stockMode = int(c.integer(A::StockMode));
    o.drawMode = int(c.integer(A::DrawMode));
    o.mergeMode = int(c.integer(A::MergeMode));
    o.saveMode = int(c.integer(A::SaveMode));
    o.flag590 = c.integer(A::MayPost) == 1 ? 1 : 0;
    auto answer = [&](int code, const engine::PostOutcome& f = {}) {
        c.args[A::Out1] = f.out1;
        c.args[A::Out2] = f.out2;
        c.args[A::Out3] = f.out3;
        c.args[A::Out4] = f.out4;
        c.setResult(code);
    };
    if (!isDay(o.from) || !isDay(o.to) || (o.dateMode == 1 && !isDay(o.setDate)) || o.dateMode < 0 || o.dateMode > 1 || o.stockMode < 0
        || o.stockMode > 1 || o.drawMode < 0 || o.drawMode > 2 || o.mergeMode < 0 || o.mergeMode > 2 || o.saveMode < 0 || o.saveMode > 1)
        return answer(-1);
    if (!mayWriteCompany(c, o.company))
        return answer(disp::kNoRight);
    const engine::BillActor who = actorOf(c);
    const QList<engine::RetailGroup> groups = engine::retailClosingGroups(db, o);
    engine::PostOutcome first;
    for (const engine::RetailGroup& g : groups) {
        engine::RetailMergeOutcome m;
        c.session.runInWriteTurn([&] {
            Transaction tx(db);
            m = engine::mergeRetailGroup(db, who, o, g);
            if (m.post.code == 0)
                tx.commit();
        });
        if (m.post.code != 0) {
            c.session.runInWriteTurn([&] {
                Transaction tx(db);
                engine::markRetailGroupFailed(db, g, engine::retailMergeErrorText(db, m.post));
                tx.commit();
            });
            if (first.code == 0)
                first = m.post;
        }
        engine::faultPoint("retail-merge-between-groups");
    }
    answer(first.code, first);
}

// The closing's list is the closing's (543) and the retail bill query's (414).
bool mayListClosingBills(MethodCall& c)
{
    Db& db = c.session.db();
    const QString op = actingOperator(c);
    return engine::operatorHasRight(db, op, 543, 1) || engine::operatorHasRight(db, op, 414, 1);
}

} // namespace

void registerRetailClosingMethods(MethodRegistry& r)
{
    r.add(disp::QueryRetailClosingBills, NeedsDatabase | OperatorArg | FailsAsResult, queryRetailClosingBills);
    r.requireRight(disp::QueryRetailClosingBills, MethodRight{-1, 1, mayListClosingBills});
    r.add(disp::MergeRetailBills, NeedsDatabase | OperatorArg | FailsAsResult, mergeRetailBills, args::MergeRetailBills::Result);
    r.requireRight(disp::MergeRetailBills, 543, 1);
}

} // namespace tarvo
