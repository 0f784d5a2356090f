/*
 * Computes the filter text, cell texts and yes/no answers of a query form from plain values.
 * Nothing is kept between calls, so their order does not matter; the unit texts also read
 * QtyDecimals. Cell values arrive as strings and are turned into numbers before they are rounded
 * or split into units. The tree rules rest on one id scheme in which a child's id is its parent's
 * plus five characters, so going up is a cut and a subtree is a prefix match.
 */
#include "uQueryLogic.h"
#include "uMathPublic.h"
#include "uGridCol.h"

QString BuildQueryFilter(const TQueryFilterInput& in)
{
    QString f = in.BaseFilter;
    if (in.Options & qoTree) {
        if (!IsBlank(f))
            f += QStringLiteral(" AND ");
        if (in.TreeMode) {
            f += in.ParentField + QLatin1Char('=') + in.CurrentNodeID;
        } else {
            // List mode with qoSubtree on node 0000100002 gives NodeSum=0 AND ParentID LIKE
            // '0000100002%' with the default field names. At 00000 the LIKE part is left out and
            // the list is not narrowed.
            f += in.NodeSumField + QStringLiteral("=0");
            if ((in.Options & qoSubtree) && !IsBlank(in.CurrentNodeID) && in.CurrentNodeID != QLatin1String("00000"))
                f += QStringLiteral(" AND ") + in.ParentField + QStringLiteral(" LIKE '") + in.CurrentNodeID +
                     QStringLiteral("%'");
        }
    }
    if (!IsBlank(in.FilterField) && !IsBlank(in.FilterValue)) {
        if (!IsBlank(f))
            f += QStringLiteral(" AND ");
        // Callers pass an id, quoted or not; an unquoted one is quoted here, so that an id with
        // letters or a quote of its own is compared as the text it is, never read as filter syntax.
        const QString v = in.FilterValue.trimmed();
        // The size test keeps a lone quote character from counting as both the opening and the
        // closing one. So ab'c becomes 'ab''c', while 'abc' is used as it stands.
        const bool quoted = v.size() >= 2 && v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\''));
        f += in.FilterField + QLatin1Char('=')
             + (quoted ? v : QLatin1Char('\'') + QString(v).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''));
    }
    return f;
}

TRowUnit MakeRowUnit(const QString& Name, const QString& RateText)
{
    return units::MakeRowUnit(Name, StrToFloatDef0(RateText));
}

QString UnitRelationText(const TRowUnits& Units, int UnitIndex)
{
    return units::UnitRelationText(Units, UnitIndex, QtyDecimals);
}

QString SplitUnitQuantity(double Q, const TRowUnits& Units, int UnitIndex)
{
    return units::SplitUnitQuantity(Q, Units, UnitIndex, {QtyDecimals});
}

QString FormatUnitText(const QString& Value, const TRowUnits& Units, int UnitIndex, int Kind)
{
    if (Kind == 2)
        return SplitUnitQuantity(StrToFloatDef0(Value), Units, UnitIndex);
    if (Kind == 1)
        return UnitRelationText(Units, UnitIndex);
    return Value;
}

QString TreeUpID(const QString& CurrentNodeID, const QString& RootNodeID)
{
    if (CurrentNodeID == RootNodeID)
        return CurrentNodeID;
    // With root 00000, node 0000100002 goes up to 00001; that id is no longer than the root's, so
    // the next step gives the root itself.
    if (CurrentNodeID.size() > RootNodeID.size())
        return CurrentNodeID.left(CurrentNodeID.size() - 5);
    return RootNodeID;
}

bool StartsInTreeMode(const QString& FilterField, const QString& FilterValue)
{
    // The opposite of the test that adds the field clause in BuildQueryFilter; keep the two in
    // step.
    return IsBlank(FilterField) || IsBlank(FilterValue);
}

TListButtonLook ListButtonLook(bool TreeMode)
{
    return TreeMode ? TListButtonLook{QStringLiteral("列表"), 73} : TListButtonLook{QStringLiteral("标准"), 48};
}

QString RowNoText(int Row, bool DrillDown)
{
    return DrillDown ? QString::number(Row) + QStringLiteral(" ↓") : QString::number(Row);
}

bool IsDrillDownRowNo(const QString& RowNo)
{
    // Must match the mark RowNoText appends, including its leading blank.
    return RowNo.endsWith(QStringLiteral(" ↓"));
}

bool FormatQueryCell(int DataType, int ControlType, const QString& Value, QString& Text)
{
    switch (DataType) {
    case dpInteger: Text = QString::number(StrToIntDef0(Value)); return true;
    case dpQuantity: Text = RoundToKindStr(1, StrToFloatDef0(Value)); return true;
    case dpPrice: Text = RoundToKindStr(2, StrToFloatDef0(Value)); return true;
    case dpCurrency: Text = RoundToKindStr(3, StrToFloatDef0(Value)); return true;
    default:
        // The column's data type wins; the control type counts only when no typed format applied.
        // On false, Text is left untouched.
        if (ControlType != ctCurrency)
            return false;
        Text = RoundToKindStr(3, StrToFloatDef0(Value));
        return true;
    }
}

QString CaptionKey(const QString& Title)
{
    const int i = int(Title.indexOf(QStringLiteral("【")));
    return i >= 0 ? Title.left(i) : Title;
}

QString TreePathText(const QStringList& Names)
{
    QString path = QStringLiteral("路径：");
    for (const QString& n : Names)
        path += QStringLiteral("\\") + n;
    return path;
}

int GridMenuRightOperation(const QString& ItemName)
{
    if (ItemName == QLatin1String("HMenuItem3") || ItemName == QLatin1String("HMenuItem4") || ItemName == QLatin1String("HMenuItem5"))
        return 6;
    if (ItemName == QLatin1String("HMenuItem10"))
        return 7;
    return 0;
}

bool ColumnSetupAllowed(const QString& Title)
{
    return !Title.contains(QStringLiteral("分布"));
}

bool PrintableColumnCount(int Columns)
{
    return Columns <= 50;
}

// Order and duplicates are kept; when no id is left the result is an empty string.
QString QuotedIdList(const QStringList& Ids)
{
    QStringList quoted;
    for (const QString& id : Ids)
        if (!id.isEmpty())
            quoted << QLatin1Char('\'') + id + QLatin1Char('\'');
    return quoted.join(QLatin1Char(','));
}
