/*
 * Holds what three small record editors have in common without their widgets: the row tables,
 * window captions, checks and save arguments. Everything is tied together by row order, since row
 * n of a table is entry n − 1 of the value list that the checks and save arguments read by
 * position. Inserting or moving a row therefore means changing the row numbers in CheckSmallEditor
 * and SmallEditorSaveArgs as well. The checks should pass before the save arguments are built,
 * because building them refuses nothing.
 */
#include "uSmallEditorsRules.h"
#include "uMathPublic.h"

// The tables are built on the first call and live until the program ends, so callers may keep the
// reference.
const QList<TSmallEditorRow>& SmallEditorRows(TSmallEditorKind Kind)
{
    static const QList<TSmallEditorRow> account{
        {QStringLiteral("类型代码"), QStringLiteral("CodeName")},
        {QStringLiteral("类型名称"), QStringLiteral("LongName")},
        {QStringLiteral("科目"), QStringLiteral("AccountCode"), 3, false, false, false,
         {QStringLiteral("C"), QStringLiteral("I"), QStringLiteral("P"), QStringLiteral("W")}},
        {QStringLiteral("特价有效"), QStringLiteral("IsAvailToBP"), 2},
        {QStringLiteral("备注"), QStringLiteral("Memo")},
    };
    // Required, the fifth entry, only turns the caption red in the form; what a save refuses is
    // decided in CheckSmallEditor.
    static const QList<TSmallEditorRow> trouble{
        {QStringLiteral("故障代码"), QStringLiteral("CodeName"), 0, true, true},
        {QStringLiteral("故障名称"), QStringLiteral("LongName"), 0, true, true},
        {QStringLiteral("类别"), QStringLiteral("Class1"), 4, true},
        {QStringLiteral("小类"), QStringLiteral("Class2"), 4, true},
        {QStringLiteral("备注"), QStringLiteral("Memo")},
    };
    // Row 3 shows the account's name, while its id travels separately as AccountId. Row 4's
    // entries must match the codes accepted in CheckSmallEditor.
    static const QList<TSmallEditorRow> plus{
        {QStringLiteral("附加代码"), QStringLiteral("CodeName"), 0, true, true},
        {QStringLiteral("附加名称"), QStringLiteral("LongName"), 0, true, true},
        {QStringLiteral("科目"), QStringLiteral("AccountName"), 1, false, true},
        {QStringLiteral("项目代码"), QStringLiteral("PlusCode"), 3, false, true, false,
         {QStringLiteral("OP"), QStringLiteral("MA"), QStringLiteral("OC"), QStringLiteral("Q")}},
        {QStringLiteral("规格型号"), QStringLiteral("WareType")},
        {QStringLiteral("单位"), QStringLiteral("Unit")},
        {QStringLiteral("成本价"), QStringLiteral("CostPrice"), 0, true, false, true},
        {QStringLiteral("加价率"), QStringLiteral("AddRate"), 0, true, false, true},
        {QStringLiteral("单价"), QStringLiteral("Price"), 0, true, false, true},
        {QStringLiteral("该项目可打印"), QStringLiteral("PrintItemEnable"), 2},
        {QStringLiteral("该数据可打印"), QStringLiteral("PrintTimeEnable"), 2},
        {QStringLiteral("该项目价格可打印"), QStringLiteral("PrintPriceEnable"), 2},
        {QStringLiteral("备注"), QStringLiteral("Memo")},
    };
    switch (Kind) {
    case TSmallEditorKind::AccountType: return account;
    case TSmallEditorKind::Trouble: return trouble;
    default: return plus;
    }
}

QString SmallEditorCaption(TSmallEditorKind Kind)
{
    switch (Kind) {
    case TSmallEditorKind::AccountType: return QStringLiteral("账类代码维护");
    case TSmallEditorKind::Trouble: return QStringLiteral("维护故障信息");
    default: return QStringLiteral("维护附加项目");
    }
}

TSmallEditorCheck CheckSmallEditor(TSmallEditorKind Kind, const QStringList& Values, const QString& AccountId)
{
    // Takes the 1-based row. A list that is too short yields an empty string and so counts as
    // blank.
    auto blank = [&](int row) { return Values.value(row - 1).trimmed().isEmpty(); };
    switch (Kind) {
    case TSmallEditorKind::AccountType: {
        if (blank(1))
            return {1, QStringLiteral("请输入账类代码！")};
        if (blank(2))
            return {2, QStringLiteral("请输入账类名称！")};
        if (blank(3))
            return {3, QStringLiteral("请输入科目！")};
        static const QStringList letters{QStringLiteral("C"), QStringLiteral("I"), QStringLiteral("P"), QStringLiteral("W")};
        // Compared without trimming and with case: "C" passes, while "c" or " C" is refused and
        // the row emptied. The letters repeat the entries of the account table's list.
        if (!letters.contains(Values.value(2)))
            return {3, QStringLiteral("请选正确的项目代码！"), true};
        return {};
    }
    case TSmallEditorKind::Trouble:
        if (blank(1))
            return {1, QStringLiteral("请输入故障代码！")};
        if (blank(2))
            return {2, QStringLiteral("请输入故障名称！")};
        return {};
    default: {
        if (blank(1))
            return {1, QStringLiteral("请输入附加代码！")};
        if (blank(2))
            return {2, QStringLiteral("请输入附加名称！")};
        // A name alone is not enough: without an id the account counts as not chosen.
        if (blank(3) || AccountId.trimmed().isEmpty())
            return {3, QStringLiteral("请选择对应科目！")};
        static const QStringList codes{QStringLiteral("OP"), QStringLiteral("MA"), QStringLiteral("OC"), QStringLiteral("Q")};
        // A blank code is refused here too, as it is not in the list. Index 3 is row 4.
        if (!codes.contains(Values.value(3)))
            return {4, QStringLiteral("请选择正确的项目代码！")};
        return {};
    }
    }
}

// QChar(8) is backspace, kept so that typing can be corrected. A minus sign is refused.
bool NumericRowKeeps(QChar Ch) { return Ch.isDigit() || Ch == QLatin1Char('.') || Ch == QChar(8); }

// Gives 7 arguments for an account type, 6 for a fault and 14 for an additional item. SaveRecord
// puts three in front and passes them on one by one, so a change in count or order must be made
// there too.
QVariantList SmallEditorSaveArgs(TSmallEditorKind Kind, const QStringList& Values, const QString& AccountId)
{
    const QString root = QStringLiteral("00000");
    auto v = [&](int row) { return Values.value(row - 1); };
    switch (Kind) {
    case TSmallEditorKind::AccountType:
        // The formula is always this text, whatever the record held.
        return {root, v(1), v(2), v(3), QStringLiteral("公式"), StrToIntDef0(v(4)), v(5)};
    case TSmallEditorKind::Trouble: return {root, v(1), v(2), v(3), v(4), v(5)};
    default:
        // The third value is the account's id in place of the name shown in row 3. Rows 7 to 9 go
        // out as floating-point numbers and rows 10 to 12 as integers.
        return {root, v(1), v(2), AccountId, v(4), v(5), v(6), StrToFloatDef0(v(7)), StrToFloatDef0(v(8)), StrToFloatDef0(v(9)),
                StrToIntDef0(v(10)), StrToIntDef0(v(11)), StrToIntDef0(v(12)), v(13)};
    }
}
