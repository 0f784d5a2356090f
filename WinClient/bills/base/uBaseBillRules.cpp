/*
 * Answers a bill form's questions from plain arguments and hands back a bool, a text or a small
 * record for the form to apply. Nothing is kept between calls, so the functions can be called in
 * any order. EditStateFor and ShowPlanFor start from the defaults declared in the header and set
 * what differs, so changing a default there changes their results.
 */
#include "uBaseBillRules.h"
#include "uBillGrid.h"

namespace billrules {

qint64 BillRowCountOf(const QString& Setting)
{
    // Text that is no number leaves ok false. " 200 " gives 200, while "", "abc", "0" and "-5"
    // give 50.
    bool ok = false;
    const qint64 n = Setting.trimmed().toLongLong(&ok);
    return ok && n > 0 ? n : 50;
}

bool MayPrintBill(bool NewBill, QChar SubMode, bool Right556, bool Right557, bool TypePrintRight)
{
    const bool byState = (Right557 && NewBill) || (Right557 && SubMode == QLatin1Char('O'))
        || (Right556 && SubMode == QLatin1Char('B')) || (Right557 && SubMode == QLatin1Char('D'));
    return byState && TypePrintRight;
}

bool PricesHiddenFor(int BillType, bool Right455, bool Right529)
{
    // Right 455 settles it before the type is looked at. Without it, type 112 with right 529 shows
    // prices; a type outside the list hides them whatever 529 says.
    if (Right455)
        return false;
    switch (BillType) {
    case 112: case 113: case 122: case 137: case 150: case 224: case 225:
        return !Right529;
    default:
        return true;
    }
}

bool NewBillTakesCounter(int BillID, bool Item13, int BillNumberNewBill)
{
    return BillID == 0 && Item13 && BillNumberNewBill == 0;
}

QString LoadLogAction(int BillID, QChar SubMode)
{
    // The id is tested first, so a new bill logs "新建" even with SubMode 'B'.
    if (BillID == 0)
        return QStringLiteral("新建");
    return SubMode == QLatin1Char('B') ? QStringLiteral("编辑") : QStringLiteral("打开");
}

QString LoadLogText(const QString& OperatorName, int BillID, QChar SubMode, const QString& Caption, const QString& Number)
{
    return OperatorName + LoadLogAction(BillID, SubMode) + Caption + QStringLiteral("，编号") + Number;
}

QString StoredAttachFolder(const QString& ClientKey, int BillType, int BillID)
{
    if (BillID == 0)
        return QString();
    return QLatin1Char('@') + ClientKey + QLatin1Char('_') + QString::number(BillType) + QLatin1Char('_') + QString::number(BillID);
}

bool IsTemporaryAttachFolder(const QString& Folder) { return Folder.startsWith(QLatin1Char('#')); }

TLabelMenu LabelMenuOf(const QString& Caption)
{
    // Table order decides, not the position in the caption: one holding both "仓库" and "客户" gets
    // Client.
    const struct { const char16_t* word; TLabelMenu menu; } words[] = {
        {u"单位", TLabelMenu::Client},   {u"供应商", TLabelMenu::Client}, {u"客户", TLabelMenu::Client},
        {u"门店", TLabelMenu::Client},   {u"经手人", TLabelMenu::Staff},  {u"职员", TLabelMenu::Staff},
        {u"操作员", TLabelMenu::Staff},  {u"仓库", TLabelMenu::Store},    {u"部门", TLabelMenu::Department},
    };
    for (const auto& w : words)
        if (Caption.contains(QString::fromUtf16(w.word)))
            return w.menu;
    return TLabelMenu::None;
}

QString WareIDList(const std::vector<TBillDetailRecord>& Rows)
{
    QStringList ids;
    // Row 0 is skipped. Quotes are doubled, so A'1 becomes 'A''1'. Duplicates stay, and no ware at
    // all gives an empty string.
    for (size_t i = 1; i < Rows.size(); ++i)
        if (!Rows[i].WareID.isEmpty())
            ids << QLatin1Char('\'') + QString(Rows[i].WareID).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    return ids.join(QLatin1Char(','));
}

std::optional<double> CostPriceHint(bool WareSet, double Value1, double Value3)
{
    // Written as a negation so that NaN is refused too. Value3 250 over Value1 100 gives 2.5.
    if (!WareSet || !(Value1 > 0))
        return std::nullopt;
    return Value3 / Value1;
}

double BalanceShown(double Value, const QString& ReceiveCaption)
{
    return ReceiveCaption.contains(QStringLiteral("应付")) ? -Value : Value;
}

TEditState EditStateFor(bool ReadOnly, const TEditFlags& Flags, bool Item168)
{
    TEditState s;
    s.DeleteRowEnabled = !ReadOnly;
    s.HeadEnabled = Flags.Head;
    // An open grid ends the decision; Batch, Price and Position count only when Grid is off.
    if (Flags.Grid) {
        s.GridMode = TGridEditMode::Editable;
        return s;
    }
    if (!Flags.Batch && !Flags.Price && !Flags.Position) {
        s.GridMode = TGridEditMode::RowSelect;
        return s;
    }
    s.GridMode = TGridEditMode::Columns;
    if (Flags.Batch) {
        s.EditableColumns << BillColUnit << BillColProduceDate << BillColBlockNumber << BillColArriveDate
                          << BillColOverdueDate << BillColGermNumber << BillColInspectNO;
        // Item168 keeps the quantity closed while the other batch columns open.
        if (!Item168)
            s.EditableColumns << BillColQuantity;
    }
    if (Flags.Price)
        s.EditableColumns << BillColPrice;
    if (Flags.Position)
        s.EditableColumns << BillColPositOut << BillColPositIn;
    return s;
}

TShowPlan ShowPlanFor(QChar Mode)
{
    TShowPlan p;
    switch (Mode.unicode()) {
    case 'E':
        break;
    case 'D':
        // 'D' loads under the default 'E' and turns to 'I' only afterwards, whereas 'I' itself
        // loads as 'I'.
        p.ReadOnlyAfter = true;
        p.EditModeAfter = QLatin1Char('I');
        break;
    case 'G':
        p.Generate = p.CloseAfter = true;
        break;
    case 'P':
        p.LoadEditMode = p.EditModeAfter = QLatin1Char('P');
        p.Print = p.CloseAfter = true;
        break;
    case 'T':
        p.EditModeAfter = QLatin1Char('T');
        p.PostByTimer = true;
        break;
    default:   // 'I' and anything the dispatcher let through as view
        p.LoadEditMode = p.EditModeAfter = QLatin1Char('I');
        p.ReadOnlyAfter = true;
        break;
    }
    return p;
}

TToolLook ToolLookOf(int ToolShowMode)
{
    return ToolShowMode == 1 ? TToolLook::TextOnly : ToolShowMode == 2 ? TToolLook::IconsOnly : TToolLook::Both;
}

} // namespace billrules
