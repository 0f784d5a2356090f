/*
 * Keeps the payroll: the list of pay items, the formulas of some of them, one row per staff member
 * and month, and the reports read from those rows. An item's values live in the column of the
 * month row that its field names. Values travel in slot order, additions before deductions, and
 * writeRow turns that order into columns and works out the totals. Formulas refer to items by name
 * and pass through checkFormula both when a text is saved and when its SQL is asked for. Item and
 * formula lists are reread by each call, not cached here.
 */
#include "Salary.h"
#include "Packet.h"
#include "Rounding.h"
#include <cmath>

namespace tarvo::engine::salary {
namespace {

using wire::FieldType;

const QString kGross = QStringLiteral("应发合计");
const QString kDeductions = QStringLiteral("应扣合计");
const QString kNet = QStringLiteral("实发合计");
const QString kBase = QStringLiteral("基本工资");

// A setting that is missing, not a number or outside 0 to 8 falls back to 2 decimals.
int amountDecimals(Db& db)
{
    bool ok = false;
    const int v = db.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'Sum_CustomDecimal'")).toString().trimmed().toInt(&ok);
    return ok && v >= 0 && v <= 8 ? v : 2;
}

// The pointer returned points into the caller's list, so it holds only while that list lives and
// is not changed. Names match without regard to case or outer blanks.
const Item* findItem(const QList<Item>& all, const QString& name)
{
    const QString n = name.trimmed();
    for (const Item& i : all)
        if (i.name.trimmed().compare(n, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

// A name the list can hold: not blank, no brackets (which end a name in a formula), at most 20
// characters.
bool goodName(const QString& name)
{
    // The two code points are the full-width square brackets. The name must arrive trimmed, or a
    // name of blanks would pass as not empty.
    return !name.isEmpty() && name.size() <= 20 && !name.contains(QLatin1Char('[')) && !name.contains(QLatin1Char(']'))
           && !name.contains(QChar(0xFF3B)) && !name.contains(QChar(0xFF3D));
}

// The number is padded to two digits, so slot 3 is Sal03.
QString slotField(int i) { return QStringLiteral("Sal%1").arg(i, 2, 10, QLatin1Char('0')); }

// What each name's value is made of: a formula item its formula's names (`own` stands for the
// formula of `ownItem`), the totals their parts.
std::function<QStringList(const QString&)> dependencies(const QList<Item>& all, const QHash<QString, QString>& forms,
                                                        const QString& ownItem, const QStringList& own)
{
    // The base salary is a part of the gross total without being a user item, so it is put in by
    // hand.
    QStringList additions{kBase}, deductions;
    for (const Item& i : all) {
        if (!i.user())
            continue;
        (i.flag == 1 ? additions : deductions) << i.name.trimmed();
    }
    QHash<QString, QStringList> deps;
    for (auto it = forms.cbegin(); it != forms.cend(); ++it)
        deps.insert(it.key().trimmed(), parseFormula(it.value()).names);
    // This comes after the stored formulas so that the text being checked replaces the old one.
    // The totals follow last, so their parts win over a stored formula of the same name.
    deps.insert(ownItem.trimmed(), own);
    deps.insert(kGross, additions);
    deps.insert(kDeductions, deductions);
    deps.insert(kNet, additions + deductions);
    // The map is captured by value because the returned function is used after this one has ended.
    return [deps](const QString& n) { return deps.value(n.trimmed()); };
}

// A client's value of an item slot or a base salary: a finite number within the amounts kept.
bool amountOf(const QVariant& v, double* out)
{
    bool ok = false;
    double d = 0;
    // Only number types are taken; a string of digits or a boolean is refused rather than
    // converted.
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        d = v.toDouble(&ok);
        break;
    default:
        return false;
    }
    // The limit is tested before the rounding to 4 decimals, and infinity and NaN are turned away
    // here so they never reach a sum.
    if (!ok || !std::isfinite(d) || std::fabs(d) > kMaxAmount)
        return false;
    *out = RoundToDecimals(4, d);
    return true;
}

// The staff member a month row is for: a leaf, undeleted, still employed.
// The base salary of a staff member a month row is for (a leaf, undeleted, still employed);
// invalid for anyone else.
// With it the amount decimals, read in the same statement: a month's save asks for both per row.
QVariantList activeStaffBase(Db& db, const QString& staff)
{
    const QList<QVariantList> r = db.rows(QStringLiteral("SELECT BasicWage, (SELECT Value FROM AAAAAFH WHERE Name = 'Sum_CustomDecimal') "
                                                         "FROM AAAAADG WHERE SelfID = ? AND SelfID <> '00000' AND NodeSum = 0 "
                                                         "AND Deleted = 0 AND Abdicate = 0"),
                                          {staff});
    return r.isEmpty() ? QVariantList() : r.first();
}

// The slot items alone (slotItems of items), in one small read.
QList<Item> slotItemsOf(Db& db)
{
    QList<Item> out;
    // Flag 1 sorts before 0, so additions come first and then deductions, each by label. This must
    // stay the order of slotItems, because values are matched to items by position alone.
    for (const QVariantList& r : db.rows(QStringLiteral("SELECT OtherSalary, ComputeFlag FROM AAAAADP WHERE DeleteFlag = 0 AND CanModify <> 0 "
                                                         "AND ComputeFlag IN (0, 1) ORDER BY ComputeFlag DESC, LabelID, rowid")))
        out.push_back({0, QString(), r[1].toInt(), false, r[0].toString().trimmed()});
    return out;
}

struct Totals
{
    double gross = 0, deductions = 0;
};

// Sums are rounded after each step, not once at the end. With 2 decimals, a base of 3000 plus
// 100.126 gives 3100.13, and another 0.126 gives 3100.26, where a single final rounding would give
// 3100.25.
Totals totalsOf(double base, const QList<Item>& slotList, const QVariantList& values, int decimals)
{
    Totals t;
    t.gross = RoundToDecimals(decimals, base);
    for (int i = 0; i < slotList.size() && i < values.size(); ++i) {
        // An empty value adds nothing and also skips the rounding step.
        if (values[i].isNull())
            continue;
        double& sum = slotList[i].flag == 1 ? t.gross : t.deductions;
        sum = RoundToDecimals(decimals, sum + values[i].toDouble());
    }
    return t;
}

} // namespace

// The statement is the same for each row, so its text is built once, on the first call, and then
// shared.
const QString& upsertSql()
{
    static const QString sql = [] {
        // The order of these columns is fixed by writeRow, which binds three key values, these
        // five and then the slots, so a new column here needs its value at the same place there.
        QStringList cols{QStringLiteral("BasicWage"), QStringLiteral("ShouldSalary"), QStringLiteral("ShouldDeduct"),
                         QStringLiteral("ActualSalary"), QStringLiteral("SaveTime")};
        for (int i = 1; i <= kMaxUserItems; ++i)
            cols << slotField(i);
        QString marks = QStringLiteral("?, ?, ?");
        QString update;
        for (const QString& c : cols) {
            marks += QStringLiteral(", ?");
            update += (update.isEmpty() ? QString() : QStringLiteral(", ")) + c + QStringLiteral(" = excluded.") + c;
        }
        // SQLite accepts this conflict clause only if a unique index or primary key covers exactly
        // these three columns. Saving a month again then replaces the row instead of adding a
        // second one.
        return QStringLiteral("INSERT INTO AAAAADQ (SalaryYear, SalaryMonth, EemployeeID, %1) VALUES (%2) "
                              "ON CONFLICT (SalaryYear, SalaryMonth, EemployeeID) DO UPDATE SET %3")
            .arg(cols.join(QStringLiteral(", ")), marks, update);
    }();
    return sql;
}

namespace {

// The whole row is replaced on each write. A slot column with no value in this call is overwritten
// as empty, not left as it was.
void writeRow(Db& db, const QString& y, const QString& m, const QString& staff, double base, const QList<Item>& slotList,
              const QVariantList& values, const QString& now, int decimals)
{
    const Totals t = totalsOf(base, slotList, values, decimals);
    // Net pay is taken from the two rounded totals, so the three amounts of a row agree with each
    // other.
    QVariantList binds{y, m, staff, base, t.gross, t.deductions, RoundToDecimals(decimals, t.gross - t.deductions), now};
    binds.resize(8 + kMaxUserItems);
    // Slot k of the call is the field of the k-th slot item; the other fields are left empty.
    for (int i = 0; i < slotList.size() && i < values.size(); ++i) {
        // The digits after "Sal" give the column: Sal03 yields 3 and goes to binds[10], behind the
        // eight leading values. The column depends on the item's field, not on its place in the
        // list.
        const int f = slotList[i].field.mid(3).toInt();
        if (f >= 1 && f <= kMaxUserItems)
            binds[8 + f - 1] = values[i];
    }
    db.run(upsertSql(), binds);
}

// The value columns of the month rows in the entry's column order: additions, gross, deductions,
// deduction total, net pay. `wrap` turns a column into its select item.
QStringList valueColumns(const QList<Item>& all, const std::function<QString(const QString&)>& wrap)
{
    // User items are split by flag and keep the order of the list, the same split as in slotItems.
    QStringList adds, deds;
    for (const Item& i : all) {
        if (!i.user())
            continue;
        (i.flag == 1 ? adds : deds) << wrap(i.field);
    }
    return adds + QStringList{wrap(QStringLiteral("ShouldSalary"))} + deds
           + QStringList{wrap(QStringLiteral("ShouldDeduct")), wrap(QStringLiteral("ActualSalary"))};
}

// This needs the staff table under the alias T in the surrounding statement. A branch that is not
// found gives an empty text instead of NULL.
const QString kBranchName = QStringLiteral("COALESCE((SELECT X.LongName FROM AAAAABS X WHERE X.SelfID = T.BranchID), '')");

} // namespace

QList<Item> items(Db& db)
{
    // CanModify is turned round here: 0 in the table makes the item fixed. Names keep their stored
    // blanks, so comparisons elsewhere trim them.
    QList<Item> out;
    for (const QVariantList& r : db.rows(QStringLiteral("SELECT LabelID, ItemName, ComputeFlag, CanModify, OtherSalary FROM AAAAADP "
                                                         "WHERE DeleteFlag = 0 ORDER BY LabelID, rowid")))
        out.push_back({r[0].toInt(), r[1].toString(), r[2].toInt(), r[3].toInt() == 0, r[4].toString().trimmed()});
    return out;
}

QList<Item> slotItems(const QList<Item>& all)
{
    QList<Item> adds, deds;
    for (const Item& i : all)
        if (i.user())
            (i.flag == 1 ? adds : deds) << i;
    return adds + deds;
}

QHash<QString, QString> formulas(Db& db)
{
    QHash<QString, QString> out;
    for (const QVariantList& r : db.rows(QStringLiteral("SELECT ItemName, Formula FROM AAAAADO WHERE DeleteFlag = 0")))
        out.insert(r[0].toString().trimmed(), r[1].toString());
    return out;
}

// An item counts as used when it has a formula text, is named in any formula, or has a value other
// than zero in any month. Callers refuse to rename, re-flag or delete such an item.
QSet<QString> usedItems(Db& db, const QList<Item>& all, const QHash<QString, QString>& forms)
{
    QSet<QString> used;
    for (auto it = forms.cbegin(); it != forms.cend(); ++it) {
        if (!it.value().trimmed().isEmpty())
            used.insert(it.key());
        for (const QString& n : parseFormula(it.value()).names)
            used.insert(n.trimmed());
    }
    for (const Item& i : all) {
        // The month table is searched only for items not already known as used, since each search
        // may read the whole table.
        if (!i.user() || used.contains(i.name.trimmed()))
            continue;
        if (db.scalar(QStringLiteral("SELECT 1 FROM AAAAADQ WHERE COALESCE(%1, 0) <> 0 LIMIT 1").arg(i.field)).isValid())
            used.insert(i.name.trimmed());
    }
    return used;
}

QByteArray itemRows(Db& db)
{
    const QList<Item> all = items(db);
    const QHash<QString, QString> forms = formulas(db);
    const QSet<QString> used = usedItems(db, all, forms);
    wire::PacketWriter w({{QStringLiteral("LabelID"), FieldType::Integer, 0}, {QStringLiteral("ItemName"), FieldType::String, 20},
                          {QStringLiteral("ComputeFlag"), FieldType::Integer, 0}, {QStringLiteral("CanModify"), FieldType::Integer, 0},
                          {QStringLiteral("UsedFlag"), FieldType::Integer, 0}, {QStringLiteral("HaveFormula"), FieldType::Integer, 0},
                          {QStringLiteral("OtherSalary"), FieldType::String, 20}});
    for (const Item& i : all) {
        w.integer(i.label);
        w.text(i.name);
        w.integer(i.flag);
        w.integer(i.fixed ? 0 : 1);
        // Fixed items are reported as used whatever their data. The flag is worked out here; the
        // UsedFlag column of the table is not read.
        w.integer(i.fixed || used.contains(i.name.trimmed()) ? 1 : 0);
        w.integer(forms.value(i.name.trimmed()).trimmed().isEmpty() ? 0 : 1);
        w.text(i.field);
    }
    return w.finish();
}

// The codes are -2 for a bad name or flag, -3 for a name already in the list and -1 when no slot
// is free.
int addItem(Db& db, const QString& rawName, qint64 addition, const QString& op, const QString& date)
{
    const QString name = rawName.trimmed();
    if (!goodName(name) || (addition != 0 && addition != 1))
        return -2;
    const QList<Item> all = items(db);
    if (findItem(all, name))
        return -3;
    // Fields of fixed items are collected too, so a free slot is not certain even while the number
    // of user items is below the limit.
    QSet<QString> taken;
    int users = 0;
    for (const Item& i : all) {
        taken.insert(i.field.toLower());
        users += i.user() ? 1 : 0;
    }
    if (users >= kMaxUserItems)
        return -1;
    QString field;
    // The lowest free column is taken: with Sal01 and Sal03 in use the new item gets Sal02.
    for (int k = 1; k <= kMaxUserItems && field.isEmpty(); ++k)
        if (!taken.contains(slotField(k).toLower()))
            field = slotField(k);
    if (field.isEmpty())
        return -1;
    // The new item goes to the end. The list size serves as the last label, which holds because
    // deleteItem closes the gap it leaves.
    db.run(QStringLiteral("INSERT INTO AAAAADP (LabelID, ItemName, ComputeFlag, CanModify, UsedFlag, OtherSalary, OperatorID, ModifyDate) "
                          "VALUES (?, ?, ?, 1, 0, ?, ?, ?)"),
           {int(all.size()) + 1, name, addition, field, op, date});
    return 0;
}

int saveItem(Db& db, const QString& oldName, const QString& rawNew, qint64 addition, const QString& date, qint64 position)
{
    const QList<Item> all = items(db);
    const Item* item = findItem(all, oldName);
    const QString name = rawNew.trimmed();
    if (!item)
        return -1;
    if (!goodName(name))
        return -2;
    const Item* other = findItem(all, name);
    // Both pointers come from the same list, so comparing them tells whether the name found is the
    // item's own. This lets a user change just the case of a name.
    if (other && other != item)
        return -3;
    const bool renamed = name != item->name.trimmed();
    // A fixed item accepts only a call that changes nothing: same name, same position. The
    // addition flag is not looked at.
    if (item->fixed)
        return renamed || position != item->label ? -1 : 0;
    if (addition != 0 && addition != 1)
        return -2;
    // Formulas refer to an item by name and saved totals rest on its flag, so both are frozen once
    // the item is in use. Its position may still change.
    if ((renamed || addition != item->flag) && usedItems(db, all, formulas(db)).contains(item->name.trimmed()))
        return -1;
    // The user's items come after the fixed ones; a position among these is refused.
    int lastFixed = 0;
    for (const Item& i : all)
        if (!i.user())
            lastFixed = std::max(lastFixed, i.label);
    // With 6 fixed items labelled 1 to 6 and 9 items in all, positions 7 to 9 are accepted.
    if (position <= lastFixed || position > all.size())
        return -1;
    db.run(QStringLiteral("UPDATE AAAAADP SET ItemName = ?, ComputeFlag = ?, LabelID = ?, ModifyDate = ? WHERE DeleteFlag = 0 "
                          "AND rtrim(ItemName) = ?"),
           {name, addition, position, date, item->name.trimmed()});
    return 0;
}

int deleteItem(Db& db, const QString& rawName)
{
    const QList<Item> all = items(db);
    const Item* item = findItem(all, rawName);
    // Unused also means that its month values are zero or empty and its formula, if there is one,
    // is blank, so the updates below discard no amount and no formula text.
    if (!item || !item->user() || usedItems(db, all, formulas(db)).contains(item->name.trimmed()))
        return -1;
    db.run(QStringLiteral("UPDATE AAAAADP SET DeleteFlag = 1 WHERE DeleteFlag = 0 AND rtrim(ItemName) = ?"), {item->name.trimmed()});
    // Labels behind the deleted item move up by one: after deleting label 8, label 9 becomes 8.
    // addItem counts on labels without gaps.
    db.run(QStringLiteral("UPDATE AAAAADP SET LabelID = LabelID - 1 WHERE DeleteFlag = 0 AND LabelID > ?"), {item->label});
    db.run(QStringLiteral("UPDATE AAAAADO SET DeleteFlag = 1 WHERE DeleteFlag = 0 AND rtrim(ItemName) = ?"), {item->name.trimmed()});
    // The freed field starts empty for the item that takes it next.
    db.run(QStringLiteral("UPDATE AAAAADQ SET %1 = NULL WHERE %1 IS NOT NULL").arg(item->field));
    return 0;
}

QByteArray formulaRows(Db& db, const QString& rawName)
{
    const QString name = rawName.trimmed();
    // The name "0" asks for all formulas in the order of the item list. The left join keeps a
    // formula whose item is gone; its missing label sorts first in SQLite.
    if (name == QLatin1String("0"))
        return db.packet(QStringLiteral("SELECT O.ItemName, O.CanModify, O.Formula FROM AAAAADO O LEFT JOIN AAAAADP P ON P.DeleteFlag = 0 "
                                        "AND rtrim(P.ItemName) = rtrim(O.ItemName) WHERE O.DeleteFlag = 0 ORDER BY P.LabelID, O.rowid"));
    return db.packet(QStringLiteral("SELECT ItemName, CanModify, Formula FROM AAAAADO WHERE DeleteFlag = 0 AND rtrim(ItemName) = ?"), {name});
}

int addFormula(Db& db, const QString& rawName, const QString& text)
{
    const QString name = rawName.trimmed();
    const Item* item = nullptr;
    const QList<Item> all = items(db);
    item = findItem(all, name);
    if (!item || !item->user())
        return -1;
    if (formulas(db).contains(item->name.trimmed()))
        return -3;
    // The row is inserted with a blank formula first because saveFormula and checkFormula accept
    // only names that already have a formula row.
    db.run(QStringLiteral("INSERT INTO AAAAADO (ItemName, Formula, CanModify) VALUES (?, '', 1)"), {item->name.trimmed()});
    return text.trimmed().isEmpty() ? 0 : saveFormula(db, name, text);
}

int deleteFormula(Db& db, const QString& rawName)
{
    const QVariant fixed = db.scalar(QStringLiteral("SELECT CanModify FROM AAAAADO WHERE DeleteFlag = 0 AND rtrim(ItemName) = ?"), {rawName.trimmed()});
    // The variable holds CanModify, so 0 marks a built-in formula that may not be deleted, and an
    // invalid value means there is no such formula.
    if (!fixed.isValid() || fixed.toInt() == 0)
        return -1;
    db.run(QStringLiteral("UPDATE AAAAADO SET DeleteFlag = 1 WHERE DeleteFlag = 0 AND rtrim(ItemName) = ?"), {rawName.trimmed()});
    return 0;
}

FormulaResult checkFormula(Db& db, const QString& text, const QString& rawItem)
{
    const QString itemName = rawItem.trimmed();
    const QHash<QString, QString> forms = formulas(db);
    FormulaResult r;
    QString key;
    // The stored spelling of the name is looked up without regard to case, because the dependency
    // map further down is searched by exact text.
    for (auto it = forms.cbegin(); it != forms.cend(); ++it)
        if (it.key().compare(itemName, Qt::CaseInsensitive) == 0)
            key = it.key();
    if (key.isEmpty()) {
        r.code = FormulaNotAnItem;
        r.message = QStringLiteral("“%1”不是公式项目").arg(itemName);
        return r;
    }
    const QList<Item> all = items(db);
    const ItemLookup lookup = [&all](const QString& n) -> const FormulaItem* {
        // The result lives in one variable per thread and is overwritten by the next lookup, so a
        // returned pointer must be used before another name is asked for.
        static thread_local FormulaItem found;
        const Item* i = findItem(all, n);
        // Items with flag 3 are treated as unknown, so a formula cannot refer to them.
        if (!i || i->flag == 3)
            return nullptr;
        found = {i->name, i->field};
        return &found;
    };
    r = compileFormula(text, lookup, amountDecimals(db));
    if (r.code != FormulaOk)
        return r;
    // Names as the list spells them, so the path search compares like with like.
    QStringList refs;
    // The pointer is used without a test, which relies on each name of an accepted formula having
    // been found by the lookup above.
    for (const QString& n : r.names)
        refs << findItem(all, n)->name.trimmed();
    // The search also runs through the totals. If an addition's formula names 应发合计, that total
    // contains the addition itself, so the formula is refused even though it never names itself.
    if (leadsBackTo(key, refs, dependencies(all, forms, key, refs))) {
        r.code = FormulaCircular;
        r.message = QStringLiteral("公式之中不允许互相包含：“%1”经公式或合计又回到自身").arg(key);
        // The compile step had succeeded, so its SQL is removed to keep a refused formula from
        // being run.
        r.sql.clear();
    }
    return r;
}

int saveFormula(Db& db, const QString& rawName, const QString& text)
{
    const QString name = rawName.trimmed();
    if (!formulas(db).contains(name)) {
        bool found = false;
        for (const QString& k : formulas(db).keys())
            found = found || k.compare(name, Qt::CaseInsensitive) == 0;
        if (!found)
            return FormulaNotAnItem;
    }
    // A blank text clears the formula and needs no check, since it refers to nothing.
    if (!text.trimmed().isEmpty()) {
        const FormulaResult r = checkFormula(db, text, name);
        if (r.code != FormulaOk)
            return r.code;
    }
    // The text is stored as typed, outer blanks included; one made of blanks alone is stored as
    // empty.
    db.run(QStringLiteral("UPDATE AAAAADO SET Formula = ? WHERE DeleteFlag = 0 AND rtrim(ItemName) = ?"),
           {text.trimmed().isEmpty() ? QString() : text, name});
    return 0;
}

int formulaSql(Db& db, const QString& field, QString* sql)
{
    const QList<Item> all = items(db);
    const Item* item = nullptr;
    for (const Item& i : all)
        if (i.user() && i.field.compare(field.trimmed(), Qt::CaseInsensitive) == 0)
            item = &i;
    if (!item)
        return -1;
    // The item is found by its field, but formulas are kept by name, so the name is the step
    // between the two.
    const QString text = formulas(db).value(item->name.trimmed());
    if (text.trimmed().isEmpty())
        return -1;
    // The stored text is compiled again on each call, because items may have changed since it was
    // saved. On failure *sql is left untouched.
    const FormulaResult r = checkFormula(db, text, item->name);
    if (r.code != FormulaOk)
        return -1;
    *sql = r.sql;
    return 0;
}

// Month 3 of 2024 comes out as "2024" and "03". The fixed widths matter: later code joins year and
// month and compares them as text. On failure y and m are not set.
bool monthOf(const QVariant& year, const QVariant& month, QString* y, QString* m)
{
    bool ok1 = false, ok2 = false;
    const QString ys = year.toString().trimmed(), ms = month.toString().trimmed();
    const int yv = ys.toInt(&ok1), mv = ms.toInt(&ok2);
    if (!ok1 || !ok2 || ys.size() != 4 || yv < 1900 || mv < 1 || mv > 12 || ms.size() > 2)
        return false;
    *y = ys;
    *m = QStringLiteral("%1").arg(mv, 2, 10, QLatin1Char('0'));
    return true;
}

bool salaryRows(Db& db, int mode, const QString& y, const QString& m, const QString& toY, const QString& toM, QByteArray* packet)
{
    const QList<Item> all = items(db);
    const auto plain = [](const QString& f) { return QStringLiteral("Q.%1 AS %1").arg(f); };
    // A column that is empty in all months of a group would sum to NULL; COALESCE turns this into
    // 0. The result carries the plain field name, so the columns match those of the single-month
    // modes.
    const auto summed = [](const QString& f) { return QStringLiteral("ROUND(COALESCE(SUM(Q.%1), 0), 4) AS %1").arg(f); };
    const QString from = y + m, to = toY + toM;
    switch (mode) {
    // Mode 1 starts from the staff list, so people without a saved row appear with empty amounts.
    // The month is tested in the join, since a WHERE test would drop them. Year and month are
    // bound twice, as result columns and for the join. The base salary is the current one.
    case 1:
        *packet = db.packet(QStringLiteral("SELECT T.IndexID, T.BasicWage, T.SelfID, T.CodeName, T.LongName, %1 AS BranchName, "
                                           "T.WageAccount, ? AS SalaryYear, ? AS SalaryMonth, %2, Q.SaveTime AS SaveTime FROM AAAAADG T "
                                           "LEFT JOIN AAAAADQ Q ON Q.EemployeeID = T.SelfID AND Q.SalaryYear = ? AND Q.SalaryMonth = ? "
                                           "WHERE T.SelfID <> '00000' AND T.NodeSum = 0 AND T.Deleted = 0 AND T.Abdicate = 0 ORDER BY T.SelfID")
                                .arg(kBranchName, valueColumns(all, plain).join(QStringLiteral(", "))),
                            {y, m, y, m});
        return true;
    // Mode 2 starts from the saved rows, so it shows staff who have since left, and the base
    // salary is the one saved with the month.
    case 2:
        *packet = db.packet(QStringLiteral("SELECT T.IndexID, Q.BasicWage AS BasicWage, T.SelfID, T.CodeName, T.LongName, %1 AS BranchName, "
                                           "Q.SalaryYear, Q.SalaryMonth, %2, Q.SaveTime AS SaveTime FROM AAAAADQ Q JOIN AAAAADG T "
                                           "ON T.SelfID = Q.EemployeeID WHERE Q.SalaryYear = ? AND Q.SalaryMonth = ? ORDER BY T.SelfID")
                                .arg(kBranchName, valueColumns(all, plain).join(QStringLiteral(", "))),
                            {y, m});
        return true;
    case 3:
    case 4:
        // Padded text compares in time order, so 202312 comes before 202401. Equal ends are
        // allowed and cover one month.
        if (from > to)
            return false;
        // Mode 3 gives one row per person. The upsert key allows a person one row per month, so
        // COUNT(*) is the number of months summed. Mode 4 sums the same rows by the department the
        // person belongs to now, not the one at the time.
        if (mode == 3) {
            *packet = db.packet(
                QStringLiteral("SELECT T.IndexID, ROUND(COALESCE(SUM(Q.BasicWage), 0), 4) AS BasicWage, T.SelfID, T.CodeName, T.LongName, "
                               "%1 AS BranchName, T.WageAccount, COUNT(*) AS MonthCount, MIN(Q.SalaryYear || '-' || Q.SalaryMonth) AS FromMonth, "
                               "MAX(Q.SalaryYear || '-' || Q.SalaryMonth) AS ToMonth, %2 FROM AAAAADQ Q JOIN AAAAADG T ON T.SelfID = Q.EemployeeID "
                               "WHERE Q.SalaryYear || Q.SalaryMonth BETWEEN ? AND ? GROUP BY T.SelfID ORDER BY T.SelfID")
                    .arg(kBranchName, valueColumns(all, summed).join(QStringLiteral(", "))),
                {from, to});
        } else {
            // One row per department in the departments' order; staff without one last.
            *packet = db.packet(
                QStringLiteral("SELECT COALESCE(D.LongName, '未分部门') AS BranchName, ROUND(COALESCE(SUM(Q.BasicWage), 0), 4) AS BasicWage, %1 "
                               "FROM AAAAADQ Q JOIN AAAAADG T ON T.SelfID = Q.EemployeeID LEFT JOIN AAAAABS D ON D.SelfID = T.BranchID "
                               "AND D.SelfID <> '' WHERE Q.SalaryYear || Q.SalaryMonth BETWEEN ? AND ? GROUP BY D.SelfID "
                               "ORDER BY D.SelfID IS NULL, D.SelfID")
                    .arg(valueColumns(all, summed).join(QStringLiteral(", "))),
                {from, to});
        }
        return true;
    default:
        return false;
    }
}

// Fills an empty month from the one before. The base salary is the current one from the staff
// record; only the slot values are copied, and the totals are worked out anew.
int copyMonth(Db& db, const QString& y, const QString& m, const QString& now)
{
    // A single saved row is enough to refuse the copy, so existing entries are never overwritten
    // by it.
    if (db.scalar(QStringLiteral("SELECT 1 FROM AAAAADQ WHERE SalaryYear = ? AND SalaryMonth = ? LIMIT 1"), {y, m}).isValid())
        return -1;
    const int mv = m.toInt();
    // January goes back to December of the year before: 2024 and 01 give 2023 and 12.
    const QString py = mv == 1 ? QString::number(y.toInt() - 1) : y;
    const QString pm = QStringLiteral("%1").arg(mv == 1 ? 12 : mv - 1, 2, 10, QLatin1Char('0'));
    const QList<Item> slotList = slotItems(items(db));
    QStringList fields;
    for (const Item& i : slotList)
        fields << QStringLiteral("Q.") + i.field;
    const QString select = QStringLiteral("SELECT T.SelfID, T.BasicWage%1 FROM AAAAADG T LEFT JOIN AAAAADQ Q ON Q.EemployeeID = T.SelfID "
                                          "AND Q.SalaryYear = ? AND Q.SalaryMonth = ? WHERE T.SelfID <> '00000' AND T.NodeSum = 0 "
                                          "AND T.Deleted = 0 AND T.Abdicate = 0 ORDER BY T.SelfID")
                               .arg(fields.isEmpty() ? QString() : QStringLiteral(", ") + fields.join(QStringLiteral(", ")));
    int count = 0;
    const int decimals = amountDecimals(db);
    // The left join also returns staff with no row in the previous month; they get a row with
    // their base salary and empty slots. The columns from the third on are in slot order, as
    // writeRow expects.
    for (const QVariantList& r : db.rows(select, {py, pm})) {
        writeRow(db, y, m, r[0].toString(), r[1].toDouble(), slotList, r.mid(2), now, decimals);
        ++count;
    }
    return count;
}

// All values are checked before anything is written, so one bad value leaves the old row as it
// was. The result is -1 for a person who is not active staff or for a bad value.
int saveRow(Db& db, const QString& y, const QString& m, const QString& staff, const QVariantList& values, const QString& now)
{
    const QVariantList staffRow = activeStaffBase(db, staff);
    if (staffRow.isEmpty())
        return -1;
    const QList<Item> slotList = slotItemsOf(db);
    QVariantList kept;
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        // Null and empty text both mean an empty slot, which is accepted even beyond the last
        // item. A real value there is refused, because it belongs to no column.
        if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) {
            kept << QVariant();
            continue;
        }
        double d = 0;
        if (i >= slotList.size() || !amountOf(v, &d))
            return -1;
        kept << d;
    }
    // The setting came with the staff row, so the rule of amountDecimals is repeated here to save
    // a second read; the two must stay alike.
    bool ok = false;
    const int d = staffRow[1].toString().trimmed().toInt(&ok);
    writeRow(db, y, m, staff, staffRow[0].toDouble(), slotList, kept, now, ok && d >= 0 && d <= 8 ? d : 2);
    return 0;
}

// Unlike saveRow this does not ask whether the person is still employed. Month rows already saved
// keep the base salary they were written with.
int saveBaseSalary(Db& db, const QString& staff, const QVariant& value)
{
    double d = 0;
    if (!amountOf(value, &d) || d < 0)
        return -1;
    return db.run(QStringLiteral("UPDATE AAAAADG SET BasicWage = ? WHERE SelfID = ? AND SelfID <> '00000' AND NodeSum = 0 AND Deleted = 0"),
                  {d, staff})
                   > 0
               ? 0
               : -1;
}

QList<double> percentShares(const QList<qint64>& counts)
{
    qint64 total = 0;
    for (qint64 c : counts)
        total += c;
    // Without any count there is nothing to divide by, and the result is empty instead of a list
    // of zeros.
    if (counts.isEmpty() || total <= 0)
        return {};
    // In hundredths of a percent: the floors, then one more for the largest remainders.
    QList<qint64> units;
    QList<qint64> rest;
    qint64 given = 0;
    for (qint64 c : counts) {
        units << c * 10000 / total;
        rest << c * 10000 % total;
        given += units.last();
    }
    QList<int> order;
    for (int i = 0; i < counts.size(); ++i)
        order << i;
    // The sort is stable, so equal remainders keep the order of the input and the same counts give
    // the same result each time.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rest[a] > rest[b]; });
    for (int k = 0; given < 10000; ++k, ++given)
        ++units[order[k % order.size()]];
    QList<double> out;
    for (qint64 u : units)
        out << double(u) / 100.0;
    return out;
}

QByteArray staffStructure(Db& db)
{
    // The largest group comes first and equal groups are ordered by text. This order also decides
    // which of several equal remainders is rounded up.
    const QList<QVariantList> rows = db.rows(
        QStringLiteral("SELECT CASE WHEN trim(Learning) = '' THEN '未填写' ELSE trim(Learning) END AS L, COUNT(*) AS N FROM AAAAADG "
                       "WHERE SelfID <> '00000' AND NodeSum = 0 AND Deleted = 0 AND Abdicate = 0 GROUP BY L ORDER BY N DESC, L"));
    QList<qint64> counts;
    for (const QVariantList& r : rows)
        counts << r[1].toLongLong();
    const QList<double> shares = percentShares(counts);
    wire::PacketWriter w({{QStringLiteral("Learning"), FieldType::String, 40}, {QStringLiteral("PersonCount"), FieldType::Integer, 0},
                          {QStringLiteral("PersonScale"), FieldType::Float, 0}});
    // The shares can be read by the same index: each group has at least one person, so the list is
    // as long as the rows, and with no staff both are empty.
    for (int i = 0; i < rows.size(); ++i) {
        w.text(rows[i][0].toString());
        w.integer(counts[i]);
        w.real(shares[i]);
    }
    return w.finish();
}

} // namespace tarvo::engine::salary
