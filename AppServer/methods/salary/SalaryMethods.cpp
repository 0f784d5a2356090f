// The salary methods: thin adapters over the engine's Salary. The item list and its formulas need
// the right of the item definition (554), the monthly entry its own (555), the slips, tables and
// the staff structure theirs (468), base salaries 559; every operator may read the item list.
#include "MethodRegistry.h"
#include "OperatorRights.h"
#include "Salary.h"
#include "args/MethodArgs.h"
#include <QDateTime>

namespace tarvo {
namespace {

namespace S = engine::salary;

constexpr int kItemsRight = 554;
constexpr int kEntryRight = 555;
constexpr int kTablesRight = 468;
constexpr int kBaseRight = 559;

QString now() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

void answer(MethodCall& c, const QByteArray& packet)
{
    c.session.prepare(packet);
    c.setResult(0);
}

void refuse(MethodCall& c, int code = -1)
{
    c.session.prepare(wire::emptyPacket());
    c.setResult(code);
}

// OpenSalaryItems (OperatorID, CompanyID, Mode, var Result): the whole list in both modes; the
// client filters what each list shows.
void openSalaryItems(MethodCall& c)
{
    c.integer(2);
    answer(c, S::itemRows(c.session.db()));
}

void addSalaryItem(MethodCall& c)
{
    namespace A = args::AddSalaryItem;
    c.setResult(S::addItem(c.session.db(), c.text(A::Name), c.integer(A::Addition), actingOperator(c), c.text(A::Today)));
}

void saveSalaryItem(MethodCall& c)
{
    namespace A = args::SaveSalaryItem;
    c.setResult(S::saveItem(c.session.db(), c.text(A::OldName), c.text(A::NewName), c.integer(A::Addition), c.text(A::Today),
                            c.integer(A::Position)));
}

// DeleteSalaryItem (OperatorID, CompanyID, Name, var Result)
void deleteSalaryItem(MethodCall& c) { c.setResult(S::deleteItem(c.session.db(), c.text(2))); }

// OpenSalaryFormulas (OperatorID, CompanyID, Name or "0", var Result)
void openSalaryFormulas(MethodCall& c) { answer(c, S::formulaRows(c.session.db(), c.text(2))); }

// AddSalaryFormula (OperatorID, CompanyID, Name, Formula, Modifiable, var Result)
void addSalaryFormula(MethodCall& c)
{
    c.integer(4);
    c.setResult(S::addFormula(c.session.db(), c.text(2), c.text(3)));
}

// DeleteSalaryFormula (OperatorID, CompanyID, Name, var Result)
void deleteSalaryFormula(MethodCall& c) { c.setResult(S::deleteFormula(c.session.db(), c.text(2))); }

// CheckSalaryFormula (OperatorID, CompanyID, Text, Name, var Result)
void checkSalaryFormula(MethodCall& c) { c.setResult(S::checkFormula(c.session.db(), c.text(2), c.text(3)).code); }

// SaveSalaryFormula (OperatorID, CompanyID, Name, Text, var Result)
void saveSalaryFormula(MethodCall& c) { c.setResult(S::saveFormula(c.session.db(), c.text(2), c.text(3))); }

// GetSalaryFormulaSQL (OperatorID, CompanyID, Field, var Result): one row, FormulaSQL.
void getSalaryFormulaSql(MethodCall& c)
{
    QString sql;
    if (S::formulaSql(c.session.db(), c.text(2), &sql) < 0)
        return refuse(c);
    wire::PacketWriter w({{QStringLiteral("FormulaSQL"), wire::FieldType::String, 4000}});
    w.text(sql);
    answer(c, w.finish());
}

void querySalary(MethodCall& c)
{
    namespace A = args::QuerySalary;
    QString y, m, toY, toM;
    const int mode = int(c.integer(A::Mode));
    if (!S::monthOf(c.args.value(A::Year), c.args.value(A::Month), &y, &m)
        || c.text(A::Filter).trimmed().compare(QLatin1String("All"), Qt::CaseInsensitive) != 0)
        return refuse(c);
    if ((mode == 3 || mode == 4) && !S::monthOf(c.args.value(A::ToYear), c.args.value(A::ToMonth), &toY, &toM))
        return refuse(c);
    QByteArray packet;
    if (!S::salaryRows(c.session.db(), mode, y, m, toY, toM, &packet))
        return refuse(c);
    answer(c, packet);
}

// CopySalaryMonth (OperatorID, CompanyID, Year, Month, var Result): the rows made, or -1.
void copySalaryMonth(MethodCall& c)
{
    QString y, m;
    if (!S::monthOf(c.args.value(2), c.args.value(3), &y, &m))
        return c.setResult(-1);
    c.setResult(S::copyMonth(c.session.db(), y, m, now()));
}

// SaveSalaryRow (OperatorID, CompanyID, Year, Month, StaffID, Gross, Deduction, Net, thirty
// values, var Result): the totals sent are the client's view; the server makes them again.
void saveSalaryRow(MethodCall& c)
{
    namespace A = args::SaveSalaryRow;
    QString y, m;
    if (!S::monthOf(c.args.value(A::Year), c.args.value(A::Month), &y, &m))
        return c.setResult(-1);
    c.setResult(S::saveRow(c.session.db(), y, m, c.text(A::StaffID).trimmed(), c.args.mid(A::FirstValue, S::kMaxUserItems), now()));
}

// SaveBaseSalary (OperatorID, CompanyID, StaffID, Value, var Result)
void saveBaseSalary(MethodCall& c) { c.setResult(S::saveBaseSalary(c.session.db(), c.text(2).trimmed(), c.args.value(3))); }

// QueryStaffStructure (OperatorID, CompanyID, var Result)
void queryStaffStructure(MethodCall& c) { answer(c, S::staffStructure(c.session.db())); }

bool has(MethodCall& c, int module) { return engine::operatorHasRight(c.session.db(), actingOperator(c), module, 1); }

// The entry reads its month under the entry's right; the slips and tables under theirs.
bool mayQuerySalary(MethodCall& c)
{
    return has(c, c.args.value(args::QuerySalary::Mode).toInt() == 1 ? kEntryRight : kTablesRight);
}

} // namespace

void registerSalaryMethods(MethodRegistry& r)
{
    const unsigned f = NeedsDatabase | OperatorArg;
    r.add(disp::OpenSalaryItems, f | FailsAsResult, openSalaryItems);
    r.openToAll(disp::OpenSalaryItems, "the salary item names every salary form shows");
    r.add(disp::AddSalaryItem, f | Writes, addSalaryItem);
    r.add(disp::SaveSalaryItem, f | Writes, saveSalaryItem);
    r.add(disp::DeleteSalaryItem, f | Writes, deleteSalaryItem);
    r.add(disp::OpenSalaryFormulas, f | FailsAsResult, openSalaryFormulas);
    r.add(disp::AddSalaryFormula, f | Writes, addSalaryFormula);
    r.add(disp::DeleteSalaryFormula, f | Writes, deleteSalaryFormula);
    r.add(disp::CheckSalaryFormula, f | FailsAsResult, checkSalaryFormula);
    r.add(disp::SaveSalaryFormula, f | Writes, saveSalaryFormula);
    r.add(disp::GetSalaryFormulaSQL, f | FailsAsResult, getSalaryFormulaSql);
    r.add(disp::QuerySalary, f | FailsAsResult, querySalary);
    r.companyArgument(disp::QuerySalary, 1, CompanyUse::Read);
    r.add(disp::CopySalaryMonth, f | Writes, copySalaryMonth);
    r.add(disp::SaveSalaryRow, f | Writes, saveSalaryRow);
    r.add(disp::SaveBaseSalary, f | Writes, saveBaseSalary);
    r.add(disp::QueryStaffStructure, f | FailsAsResult, queryStaffStructure);
    for (const int d : {disp::AddSalaryItem, disp::SaveSalaryItem, disp::DeleteSalaryItem, disp::OpenSalaryFormulas, disp::AddSalaryFormula,
                        disp::DeleteSalaryFormula, disp::CheckSalaryFormula, disp::SaveSalaryFormula})
        r.requireRight(d, kItemsRight, 1);
    for (const int d : {disp::CopySalaryMonth, disp::GetSalaryFormulaSQL, disp::SaveSalaryRow})
        r.requireRight(d, kEntryRight, 1);
    r.requireRight(disp::QuerySalary, MethodRight{-1, 1, mayQuerySalary});
    r.requireRight(disp::QueryStaffStructure, kTablesRight, 1);
    r.requireRight(disp::SaveBaseSalary, kBaseRight, 1);
}

} // namespace tarvo
