// The class rows of a master-data table for the query forms that build their own trees: the
// records matching the search texts with every class above them, depth-first.
#include "BasicTables.h"
#include "CompanyScope.h"
#include "QueryShared.h"
#include "QueryTree.h"
#include "args/MethodArgs.h"

namespace tarvo {
namespace {

// The list kind whose table a client named; null for a table that is not master data.
QChar kindOfTable(const QString& table)
{
    for (const char k : QByteArray("1234ABCDEFGKLMOPRSTUZ")) {
        const QChar kind = QLatin1Char(k);
        const QString t = engine::listTableOf(kind);
        if (!t.isEmpty() && t.compare(table.trimmed(), Qt::CaseInsensitive) == 0)
            return kind;
    }
    return {};
}

// What the ware forms read of a ware beside its place in the tree.
const QString kWareColumns = QStringLiteral(
    "T.UnitName0 AS UNITNAME, T.UnitName0 AS unit1, "
    "COALESCE((SELECT U.UnitName FROM AAAAAFX U WHERE U.WareID = T.SelfID AND U.UnitRowNumber = 1), '') AS unit2, "
    "T.UnitRate1 AS unitRate1, T.CostingMode, T.Standard AS standard, T.WareType, T.ProducingArea, T.Manufacture, T.BarCode, "
    "T.BrandName, T.Memo, T.PriceRetail, T.IntoPrice, T.IsServiceWare");

// What the staff forms (salary entry, slips, base salaries) read of a staff member.
const QString kStaffColumns = QStringLiteral(
    "T.BasicWage, T.WageAccount, COALESCE((SELECT X.LongName FROM AAAAABS X WHERE X.SelfID = T.BranchID), '') AS BranchName, "
    "T.SaleBounty, T.Abdicate, T.Sex, T.Learning, T.BIRTHDAY AS BirthDay, T.WorkDate, T.Telephone AS TelePhone, T.MovePhone, "
    "T.EMail AS Email, T.ADDRESS AS Address, T.Memo");

// QueryClassStat (OperatorID, CompanyID, ParentID, TableName, Flag, eight search texts, FilterID,
// var Result): the records under ParentID matching the texts (FilterID: that record alone) and
// their classes, each class before its descendants. 0; -1 for a table that is not master data or
// an id that is none. Flag is read and changes nothing.
void queryClassStat(MethodCall& c)
{
    namespace A = args::QueryClassStat;
    Db& db = c.session.db();
    const QChar kind = kindOfTable(c.text(A::TableName));
    const QString parent = c.text(A::ParentID).trimmed().isEmpty() ? engine::kRoot : c.text(A::ParentID).trimmed();
    const QString filter = c.text(A::FilterID).trimmed();
    c.integer(A::Flag);
    if (kind.isNull() || !engine::isRecordId(parent) || (!filter.isEmpty() && !engine::isRecordId(filter)))
        return queries::refuse(c);
    const QString op = actingOperator(c);
    QStringList texts = queries::searchTexts(c, A::AnyText);
    if (texts.isEmpty())
        texts = QStringList(8, QString());
    engine::SqlText m = engine::searchBasicIds(db, kind, texts, op, op);
    m.text = QStringLiteral("SELECT S.SelfID FROM (%1) S").arg(m.text);
    if (!filter.isEmpty()) {
        m.text += QStringLiteral(" WHERE S.SelfID = ?");
        m.binds << filter;
    }
    engine::QueryTreeSpec spec;
    spec.table = engine::listTableOf(kind);
    spec.node = parent;
    spec.rows = engine::TreeRows::Subtree;
    spec.matches = m;
    spec.recordOperator = op;
    if (kind == QLatin1Char('P'))
        spec.columns = kWareColumns;
    else if (kind == QLatin1Char('E'))
        spec.columns = kStaffColumns;
    queries::prepareRows(c, engine::streamQueryTree(db, spec));
    c.setResult(0);
}

} // namespace

void registerClassStatMethods(MethodRegistry& r)
{
    r.add(disp::QueryClassStat, NeedsDatabase | OperatorArg | FailsAsResult, queryClassStat);
    r.companyArgument(disp::QueryClassStat, 1, CompanyUse::Read);
    r.openToAll(disp::QueryClassStat, "class totals a query form shows; record rights apply");
}

} // namespace tarvo
