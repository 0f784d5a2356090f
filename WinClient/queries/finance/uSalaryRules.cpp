/*
 * Holds the salary rules that need no window and no database of their own: column lists, formula
 * evaluation, saved slots, staff tree levels and month arithmetic. Salary items become columns
 * through EntryColumns or PrintColumns, and the other functions find their cells by column kind
 * and field name. To calculate a row, CalcOrder sorts the computed columns, SubstituteValues puts
 * cell values into each formula, and a callback from the caller evaluates the result. The net
 * amount comes last because it depends on both totals.
 */
#include "uSalaryRules.h"
#include "Rounding.h"
#include "uMathPublic.h"
#include "uStringExGridCore.h"
#include <QSet>
#include <algorithm>

namespace salaryrules {

// The three tests part on the flag: 3 appears in the item list but not in the reference list, 4
// the other way round, and formulas are offered just 0 and 1.
bool ShownInItemList(const TSalaryItem& I) { return I.ComputeFlag <= 3; }
bool ShownInReferenceList(const TSalaryItem& I) { return I.ComputeFlag != 3; }
bool OfferedAsFormulaItem(const TSalaryItem& I) { return I.ComputeFlag == 0 || I.ComputeFlag == 1; }

// Items that cannot be modified get no type text. For the rest, any flag other than 0 reads as an
// addition.
QString ItemTypeText(const TSalaryItem& I)
{
    if (I.CanModify == 0)
        return QString();
    return I.ComputeFlag != 0 ? QStringLiteral("增项") : QStringLiteral("减项");
}

QString ItemStateText(const TSalaryItem& I)
{
    if (I.CanModify == 0)
        return QString();
    return I.UsedFlag != 0 ? QStringLiteral("在使用") : QStringLiteral("未使用");
}

QString BeginText() { return QStringLiteral("开始\r\n"); }
QString IfText() { return QStringLiteral("如果     则\r\n...\r\n"); }
QString ElseText() { return QStringLiteral("否则\r\n   \r\n"); }
QString EndText() { return QStringLiteral("结束\r\n"); }

namespace {

// Flag 1 is an addition and 0 a deduction. Items with other flags, or that cannot be modified, get
// no column and no slot of their own.
bool isUser(const TSalaryItem& I) { return I.CanModify != 0 && (I.ComputeFlag == 0 || I.ComputeFlag == 1); }

// Appends additions, gross, deductions, deduction total and net, in that order. If the items could
// not be read, just the last two totals are added. The final flag of each entry marks a column
// with a formula, which CalcOrder checks.
void valueColumns(TSalaryColumns& out, const TSalaryItems& Items, bool ItemsRead)
{
    if (!ItemsRead) {
        out.push_back({QStringLiteral("应扣合计"), QStringLiteral("ShouldDeduct"), ckDeductTotal, false});
        out.push_back({QStringLiteral("实发合计"), QStringLiteral("ActualSalary"), ckNet, false});
        return;
    }
    for (const TSalaryItem& i : Items)
        if (isUser(i) && i.ComputeFlag == 1)
            out.push_back({i.ItemName.trimmed(), i.OtherSalary.trimmed(), ckAddition, i.HaveFormula == 1});
    out.push_back({QStringLiteral("应发合计"), QStringLiteral("ShouldSalary"), ckGross, false});
    for (const TSalaryItem& i : Items)
        if (isUser(i) && i.ComputeFlag == 0)
            out.push_back({i.ItemName.trimmed(), i.OtherSalary.trimmed(), ckDeduction, i.HaveFormula == 1});
    out.push_back({QStringLiteral("应扣合计"), QStringLiteral("ShouldDeduct"), ckDeductTotal, false});
    out.push_back({QStringLiteral("实发合计"), QStringLiteral("ActualSalary"), ckNet, false});
}

bool identStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool identPart(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// The whole names an expression reads (identifiers outside quoted texts).
QStringList namesIn(const QString& e)
{
    QStringList out;
    for (int i = 0; i < e.size();) {
        const QChar c = e.at(i);
        // Skips a quoted text whole, so words inside it do not count as names. A doubled quote is
        // stepped over as a pair: in 'it''s' the scan jumps from index 3 to 5 and ends at the lone
        // quote at 6. An unclosed text runs to the end.
        if (c == QLatin1Char('\'')) {
            int j = i + 1;
            while (j < e.size() && !(e.at(j) == QLatin1Char('\'') && (j + 1 >= e.size() || e.at(j + 1) != QLatin1Char('\''))))
                j += e.at(j) == QLatin1Char('\'') ? 2 : 1;
            i = j + 1;
            continue;
        }
        // Takes the longest run of name characters, so F1 is not found inside F10. Letters of any
        // script count, not just Latin ones.
        if (identStart(c)) {
            int j = i + 1;
            while (j < e.size() && identPart(e.at(j)))
                ++j;
            out << e.mid(i, j - i);
            i = j;
            continue;
        }
        ++i;
    }
    return out;
}

// Writes a number for use in an expression: fixed notation without an exponent, at most six
// decimals, no trailing zeros. 12.500000 becomes 12.5, 3.000000 becomes 3, and a negative zero
// becomes 0.
QString numberLiteral(double v)
{
    QString s = QString::number(RoundToDecimals(6, v), 'f', 6);
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

} // namespace

// Column 0 must stay the row number without a field: SubstituteValues starts its lookup at 1, and
// SaveVector takes 0 as "no column".
TSalaryColumns EntryColumns(const TSalaryItems& Items, bool ItemsRead)
{
    TSalaryColumns out{{QStringLiteral("序号"), QString(), ckNone, false},
                       {QStringLiteral("部门名称"), QStringLiteral("BranchName"), ckText, false},
                       {QStringLiteral("职员编号"), QStringLiteral("CodeName"), ckText, false},
                       {QStringLiteral("职员姓名"), QStringLiteral("LongName"), ckText, false},
                       {QStringLiteral("工资账号"), QStringLiteral("WageAccount"), ckText, false},
                       {QStringLiteral("基本工资"), QStringLiteral("BaseSalary"), ckBase, false}};
    valueColumns(out, Items, ItemsRead);
    if (!ItemsRead)
        out.push_back({QString(), QString(), ckNone, false});
    return out;
}

TSalaryColumns PrintColumns(const TSalaryItems& Items, bool ItemsRead, int Kind)
{
    TSalaryColumns out{{QStringLiteral("序号"), QString(), ckNone, false},
                       {QStringLiteral("部门名称"), QStringLiteral("BranchName"), ckText, false}};
    // Kind 3 has one row per department, so the two staff columns are left out.
    if (Kind != 3) {
        out.push_back({QStringLiteral("职员编号"), QStringLiteral("CodeName"), ckText, false});
        out.push_back({QStringLiteral("职员姓名"), QStringLiteral("LongName"), ckText, false});
    }
    // The base wage field is BasicWage here but BaseSalary in EntryColumns, so a lookup by field
    // name must use the list it belongs to.
    out.push_back({QStringLiteral("基本工资"), QStringLiteral("BasicWage"), ckBase, false});
    valueColumns(out, Items, ItemsRead);
    return out;
}

// Returns the first match or -1; callers have to test for -1 before using it as an index.
int ColumnOfKind(const TSalaryColumns& Cols, TColKind Kind)
{
    for (size_t c = 0; c < Cols.size(); ++c)
        if (Cols[c].Kind == Kind)
            return int(c);
    return -1;
}

// Numbers the slots with all additions first and then the deductions, up to kSlotCount. With
// additions in columns 6 and 7, gross in 8 and a deduction in 9, slots 0, 1 and 2 point to 6, 7
// and 9.
TSlots SlotsOf(const TSalaryColumns& Cols)
{
    TSlots s;
    int n = 0;
    for (TColKind kind : {ckAddition, ckDeduction})
        for (size_t c = 0; c < Cols.size() && n < kSlotCount; ++c)
            if (Cols[c].Kind == kind) {
                s.Names[size_t(n)] = Cols[c].Caption;
                s.Cols[size_t(n)] = int(c);
                ++n;
            }
    return s;
}

// Uses the same order as SlotsOf, so position n names the same item in both, but this list is not
// cut at kSlotCount.
QStringList SlotNamesOf(const TSalaryItems& Items)
{
    QStringList out;
    for (int flag : {1, 0})
        for (const TSalaryItem& i : Items)
            if (isUser(i) && i.ComputeFlag == flag)
                out << i.ItemName.trimmed();
    return out;
}

// Orders the computed columns so that each comes after those it reads. Example: column 6 has a
// formula reading 7, column 7 reads the base wage, 8 is gross and 9 the deduction total. Column 6
// has to wait, so the result is 7, 6, 8, 9.
std::vector<int> CalcOrder(const TSalaryColumns& Cols, const TExpressions& Expr)
{
    // The computed columns, and what each waits for.
    std::vector<int> nodes;
    QHash<QString, int> computedByField;
    for (size_t c = 0; c < Cols.size(); ++c) {
        // A formula column counts only if an expression was supplied for it; otherwise its cell is
        // plain input. Both totals always count. Net is left out because CalcSalaryRow works it
        // out after the loop.
        const bool computed = (Cols[c].Formula && Expr.contains(int(c))) || Cols[c].Kind == ckGross || Cols[c].Kind == ckDeductTotal;
        if (!computed)
            continue;
        nodes.push_back(int(c));
        if (!Cols[c].Field.isEmpty())
            computedByField.insert(Cols[c].Field, int(c));
    }
    QHash<int, QSet<int>> waits;
    for (int c : nodes) {
        QSet<int>& w = waits[c];
        const TSalaryColumn& col = Cols[size_t(c)];
        // A total waits for the computed columns it adds up; plain input columns need no waiting.
        if (col.Kind == ckGross || col.Kind == ckDeductTotal) {
            for (int k : nodes)
                if (k != c && (col.Kind == ckGross ? Cols[size_t(k)].IsAddition() : Cols[size_t(k)].IsDeduction()))
                    w.insert(k);
            continue;
        }
        // A formula naming its own field does not wait for itself, which would block it for good;
        // it reads the value already in the cell.
        for (const QString& n : namesIn(Expr.value(c)))
            if (const auto it = computedByField.constFind(n); it != computedByField.constEnd() && *it != c)
                w.insert(*it);
    }
    std::vector<int> order;
    QSet<int> done;
    // Each round takes the leftmost column that is ready and starts again from the left, so
    // independent columns keep their order on screen.
    while (order.size() < nodes.size()) {
        bool moved = false;
        for (int c : nodes) {
            if (done.contains(c))
                continue;
            bool ready = true;
            for (int k : waits.value(c))
                ready = ready && done.contains(k);
            if (ready) {
                order.push_back(c);
                done.insert(c);
                moved = true;
                break;
            }
        }
        // Without this branch a circular formula would keep the outer loop running for ever, since
        // no round could add a column.
        if (!moved) {
            // A loop the server's check would have refused: the rest left to right.
            for (int c : nodes)
                if (!done.contains(c)) {
                    order.push_back(c);
                    done.insert(c);
                }
        }
    }
    return order;
}

// Replaces each field name by the value of its cell: "BaseSalary * 0.1" with 5000.00 in that cell
// becomes "5000 * 0.1". Names that match no field, such as functions and keywords, and quoted
// texts are copied unchanged. Matching is case-sensitive.
QString SubstituteValues(const QString& Expression, const TSalaryColumns& Cols, const std::vector<QString>& Cells)
{
    QHash<QString, int> byField;
    for (size_t c = 1; c < Cols.size(); ++c)
        if (!Cols[c].Field.isEmpty())
            byField.insert(Cols[c].Field, int(c));
    QString out;
    const QString& e = Expression;
    for (int i = 0; i < e.size();) {
        const QChar ch = e.at(i);
        if (ch == QLatin1Char('\'')) {
            int j = i + 1;
            while (j < e.size() && !(e.at(j) == QLatin1Char('\'') && (j + 1 >= e.size() || e.at(j + 1) != QLatin1Char('\''))))
                j += e.at(j) == QLatin1Char('\'') ? 2 : 1;
            out += e.mid(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        if (identStart(ch)) {
            int j = i + 1;
            while (j < e.size() && identPart(e.at(j)))
                ++j;
            const QString name = e.mid(i, j - i);
            const auto it = byField.constFind(name);
            if (it == byField.constEnd()) {
                out += name;
            } else {
                // A row shorter than the column list reads as an empty cell instead of going out
                // of range.
                const QString cell = size_t(*it) < Cells.size() ? Cells[size_t(*it)] : QString();
                if (Cols[size_t(*it)].Money()) {
                    out += numberLiteral(StrToFloatDef0(cell));
                } else {
                    // A text cell turns into one quoted literal with its inner quotes doubled, so
                    // O'Neil becomes 'O''Neil'.
                    QString q = cell;
                    q.replace(QLatin1Char('\''), QLatin1String("''"));
                    out += QLatin1Char('\'') + q + QLatin1Char('\'');
                }
            }
            i = j;
            continue;
        }
        out += ch;
        ++i;
    }
    return out;
}

// Works out the order anew on each call. When many rows share the same columns and formulas, call
// CalcOrder once and use the overload that takes the order.
void CalcSalaryRow(const TSalaryColumns& Cols, std::vector<QString>& Cells, const TExpressions& Expr,
                   const std::function<std::optional<double>(const QString& Sql)>& Eval, int Decimals)
{
    CalcSalaryRow(Cols, CalcOrder(Cols, Expr), Cells, Expr, Eval, Decimals);
}

// Updates Cells in place, one computed column at a time, so later formulas read values already
// worked out in this run. Order must come from CalcOrder for the same columns and expressions.
void CalcSalaryRow(const TSalaryColumns& Cols, const std::vector<int>& Order, std::vector<QString>& Cells, const TExpressions& Expr,
                   const std::function<std::optional<double>(const QString& Sql)>& Eval, int Decimals)
{
    // Makes every column index valid before cells are written by number.
    if (Cells.size() < Cols.size())
        Cells.resize(Cols.size());
    // Rounding to four decimals after each addition stops binary fractions from building up before
    // the final rounding.
    const auto sumOf = [&](bool additions) {
        double sum = 0;
        for (size_t c = 0; c < Cols.size(); ++c)
            if (additions ? Cols[c].IsAddition() : Cols[c].IsDeduction())
                sum = RoundToDecimals(4, sum + StrToFloatDef0(Cells[c]));
        return RoundToDecimals(Decimals, sum);
    };
    for (int c : Order) {
        const TSalaryColumn& col = Cols[size_t(c)];
        if (col.Kind == ckGross || col.Kind == ckDeductTotal) {
            Cells[size_t(c)] = RoundToDecimalsStr(Decimals, sumOf(col.Kind == ckGross));
            continue;
        }
        // If Eval gives no value, the cell keeps what it held before.
        if (const std::optional<double> v = Eval(QStringLiteral("select ") + SubstituteValues(Expr.value(c), Cols, Cells)))
            Cells[size_t(c)] = RoundToDecimalsStr(Decimals, *v);
    }
    // Read after the loop, when both totals are final: gross 5200.00 less deductions 310.50 gives
    // 4889.50. Without a gross column the additions are summed here, and a missing deduction total
    // counts as 0.
    const int gross = ColumnOfKind(Cols, ckGross), deduct = ColumnOfKind(Cols, ckDeductTotal), net = ColumnOfKind(Cols, ckNet);
    if (net >= 0)
        Cells[size_t(net)] = RoundToDecimalsStr(Decimals, RoundToDecimals(Decimals, (gross >= 0 ? StrToFloatDef0(Cells[size_t(gross)]) : sumOf(true))
                                                                                      - (deduct >= 0 ? StrToFloatDef0(Cells[size_t(deduct)]) : 0.0)));
}

// Returns exactly kSlotCount values in slot order. An unused slot or a blank cell becomes a null
// value, whereas a cell containing 0 stays the number 0, so the two remain distinguishable.
QVariantList SaveVector(const TSlots& Slots, const std::function<QString(int EntryCol)>& PoolCell)
{
    QVariantList out;
    for (int i = 0; i < kSlotCount; ++i) {
        const int col = Slots.Cols[size_t(i)];
        const QString text = col > 0 && !Slots.Names[size_t(i)].isEmpty() ? PoolCell(col).trimmed() : QString();
        out << (text.isEmpty() ? QVariant() : QVariant(StrToFloatDef0(text)));
    }
    return out;
}

// Stores the position under the level being left, then moves on. Level stops at the last stack
// index, so a deeper tree cannot run past the array.
void TStaffLevels::Down(const QString& Child, int Row, int TopRow)
{
    if (Level >= 0 && Level < int(Stack.size()))
        Stack[size_t(Level)] = {Row, TopRow};
    Level = std::min(Level + 1, int(Stack.size()) - 1);
    Node = Child;
}

// Returns the position that Down stored for the level now reached. At the root, node and level
// stay where they are.
TStaffLevels::Mark TStaffLevels::Up()
{
    Node = ParentOf(Node);
    Level = std::max(0, Level - 1);
    return Stack[size_t(Level)];
}

// Jumps straight to a node and derives the level from the id, which has five characters per level:
// ten characters give 10 / 5 - 1 = 1. Blank means the root. Stored positions are not changed.
void TStaffLevels::Select(const QString& NodeID)
{
    Node = NodeID.trimmed().isEmpty() ? QStringLiteral("00000") : NodeID.trimmed();
    Level = Node == QLatin1String("00000") ? 0 : std::min(int(Node.size() / 5) - 1, int(Stack.size()) - 1);
}

// Cuts off the last five characters, so "0000100002" gives "00001"; an id of five characters or
// fewer has the root as parent.
QString TStaffLevels::ParentOf(const QString& NodeID)
{
    return NodeID.size() > 5 ? NodeID.left(NodeID.size() - 5) : QStringLiteral("00000");
}

// Picks pool rows by id in cell 3, child count in 5 and parent in 6. List mode keeps rows without
// children, and a count that is no number is taken as 1, which leaves that row out. Otherwise the
// direct children of Node are returned.
std::vector<int> LevelRows(const TStringExGridCore& Pool, const QString& Node, bool ListMode)
{
    std::vector<int> out;
    for (int r = 1; r < Pool.RowCount(); ++r) {
        if (Pool.GetCells(3, r).trimmed().isEmpty())
            continue;
        bool ok = false;
        const int nodeSum = Pool.GetCells(5, r).trimmed().toInt(&ok);
        if (ListMode ? (ok ? nodeSum : 1) <= 0 : Pool.GetCells(6, r).trimmed() == Node)
            out.push_back(r);
    }
    return out;
}

// Pads one digit to two: "3" and "03" both give "03", while "12" stays "12".
QString FormatMonthNumber(const QString& Text)
{
    const int n = StrToIntDef0(Text);
    return n >= 0 && n <= 9 ? QStringLiteral("0") + QString::number(n) : QString::number(n);
}

// January goes back to December of the year before: 2024 and 1 give 2023 and 12. The month comes
// back without padding, so 10 gives "9", and FormatMonthNumber can add the zero.
void PreviousMonth(const QString& Year, const QString& Month, QString& PrevYear, QString& PrevMonth)
{
    const int m = StrToIntDef0(Month);
    if (m <= 1) {
        PrevYear = QString::number(StrToIntDef0(Year) - 1);
        PrevMonth = QStringLiteral("12");
    } else {
        PrevYear = Year;
        PrevMonth = QString::number(m - 1);
    }
}

} // namespace salaryrules
