/*
 * Answers questions for bill handling from the arguments alone: how an attachment name carries a
 * memo, which price column suits a bill type, how a price becomes cell text and back, and when a
 * row may be inserted. Prices have two numberings, rows counted from 1 in kRows and unit list
 * columns counted from 3, and UnitListField maps columns to rows. Several other functions repeat
 * those positions as plain numbers, so reordering kRows means changing them too.
 */
#include "uBillToolRules.h"
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

namespace billtools {

QList<TAnnexLine> ParseAnnexListing(const QByteArray& Listing)
{
    QList<TAnnexLine> out;
    const QString text = QString::fromUtf8(Listing);
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        // Splits at the last bar, so bars inside the name survive: a|b.doc|17 gives a|b.doc and
        // 17. A line without a bar is all name, with an empty second part.
        const qsizetype bar = line.lastIndexOf(QLatin1Char('|'));
        out.append({bar < 0 ? line : line.left(bar), bar < 0 ? QString() : line.mid(bar + 1)});
    }
    return out;
}

// Cuts out the first brace group: plan{draft}.doc becomes plan.doc. If the brace is never closed,
// everything from it on is dropped, extension included.
QString AnnexDisplayName(const QString& Stored)
{
    const qsizetype open = Stored.indexOf(QLatin1Char('{'));
    if (open < 0)
        return Stored;
    const qsizetype close = Stored.indexOf(QLatin1Char('}'), open);
    return close < 0 ? Stored.left(open) : Stored.left(open) + Stored.mid(close + 1);
}

QString AnnexMemo(const QString& Stored)
{
    const qsizetype open = Stored.indexOf(QLatin1Char('{'));
    if (open < 0)
        return {};
    const qsizetype close = Stored.indexOf(QLatin1Char('}'), open);
    // For plan{draft}.doc the braces are at 4 and 10, so 10 - 4 - 1 = 5 characters are taken:
    // draft. An unclosed brace makes the whole rest the memo.
    return close < 0 ? Stored.mid(open + 1) : Stored.mid(open + 1, close - open - 1);
}

// Puts the memo before the last dot so that the extension stays at the end: plan.doc with draft
// becomes plan{draft}.doc. Memo isn't checked here; it has to pass AnnexMemoAllowed first, because
// a } inside it would end the group early when the name is read back.
QString AnnexStoredName(const QString& Display, const QString& Memo)
{
    if (Memo.isEmpty())
        return Display;
    const qsizetype dot = Display.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? Display : Display.left(dot);
    const QString ext = dot < 0 ? QString() : Display.mid(dot);
    return base + QLatin1Char('{') + Memo + QLatin1Char('}') + ext;
}

// Braces would break the memo's own delimiters, and the other listed characters can't appear in a
// Windows file name. An empty memo passes. AnnexMemoRefusal spells out the same characters, so
// change both together.
bool AnnexMemoAllowed(const QString& Memo)
{
    for (const QChar ch : Memo)
        if (QStringLiteral("{}<>\\/|*?\":").contains(ch) || ch.unicode() < 0x20)
            return false;
    return true;
}

QString AnnexMemoRefusal()
{
    return QStringLiteral("备注不能包含 {}<>\\/|*?") + QLatin1Char('"') + QStringLiteral(": 等特殊符号！");
}

QString AnnexLocalName(const QString& Stored)
{
    QString name = Stored;
    // Both slash kinds are unified first, so the last section is the bare name whichever was used:
    // ..\a\b.doc gives b.doc.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    QString clean;
    for (const QChar ch : name)
        if (ch.unicode() >= 0x20 && ch.unicode() != 0x7f && ch != QLatin1Char(':'))
            clean += ch;
    // Runs after the filter so that a dot uncovered by a removed character goes too: :.x becomes
    // .x and then x. A name of dots alone ends up empty and falls back to attachment.
    while (clean.startsWith(QLatin1Char('.')))
        clean.remove(0, 1);
    return clean.trimmed().isEmpty() ? QStringLiteral("attachment") : clean;
}

bool AnnexOpensWithoutAsking(const QString& Name)
{
    static const QStringList safe{
        // documents
        QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("ppt"),
        QStringLiteral("pptx"), QStringLiteral("pdf"), QStringLiteral("odt"), QStringLiteral("ods"), QStringLiteral("odp"),
        QStringLiteral("rtf"), QStringLiteral("wps"), QStringLiteral("et"), QStringLiteral("dps"),
        // pictures
        QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("bmp"), QStringLiteral("gif"),
        QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("webp"),
        // text
        QStringLiteral("txt"), QStringLiteral("csv"), QStringLiteral("log")};
    // Only the part after the last dot counts, in any letter case: a.PDF matches, a.pdf.exe does
    // not. A name without an extension gives false as well.
    return safe.contains(QFileInfo(Name).suffix().toLower());
}

QString NewAttachFolder(const QString& ClientKey, int Random)
{
    return QLatin1Char('#') + ClientKey + QLatin1Char('_') + QString::number(Random);
}

// Adds all quantities up in base units and brings the price down to one base unit. Rate 12,
// quantity 2, price 60 followed by rate 1, quantity 3 and no price gives Total 24 + 3 = 27 and
// BasePrice 60 / 12 = 5.
void SumMoreUnitRows(const std::vector<TUnitQtyRow>& Rows, double& Total, double& BasePrice)
{
    Total = 0;
    BasePrice = 0;
    for (const TUnitQtyRow& r : Rows) {
        Total += r.UnitRate * r.Quantity.trimmed().toDouble();
        // The last priced row wins. A zero rate is skipped to avoid dividing by it, and a blank
        // price leaves the earlier result standing.
        if (!r.Price.trimmed().isEmpty() && r.UnitRate != 0)
            BasePrice = r.Price.trimmed().toDouble() / r.UnitRate;
    }
}

bool TakesSecondPriceFigure(int BillType)
{
    switch (BillType) {
    case 115: case 116: case 121: case 151: case 152: case 153: case 166: case 226: case 227: return true;
    default: return false;
    }
}

// Holds every type of TakesSecondPriceFigure and adds purchase-side ones such as 112, 155 and 224.
// Order types 111 and 114 and retail types 117 and 118 are in neither list.
bool AsksClientPriceAfterUnitChoice(int BillType)
{
    switch (BillType) {
    case 112: case 113: case 115: case 116: case 121: case 122: case 151: case 152: case 153: case 155: case 156:
    case 157: case 163: case 166: case 224: case 225: case 226: case 227: return true;
    default: return false;
    }
}

// Returns a column in UnitListField's numbering: 3 is PriceRetail, 4 to 9 are PrepPrice1 to
// PrepPrice6, 10 is IntoPrice. The bill type is tested first, so purchase and retail types ignore
// Item2 and the two sale modes.
int UnitListPriceColumn(int BillType, bool Item2, int ApplyPriceMode, int RetailPriceMode, int SalePriceMode)
{
    switch (BillType) {
    case 105: case 106: case 111: case 112: case 113: case 119: case 122: return 10;
    case 117: case 118: return RetailPriceMode >= 2 && RetailPriceMode <= 7 ? RetailPriceMode + 2 : 3;
    default: break;
    }
    if (!Item2)
        return 4;
    // ApplyPriceMode outranks SalePriceMode, which decides only when the former is neither 1 nor 3
    // to 7. The offsets differ: mode 3 means column 5 as ApplyPriceMode but column 6 as
    // SalePriceMode.
    if (ApplyPriceMode == 1)
        return 3;
    if (ApplyPriceMode >= 3 && ApplyPriceMode <= 7)
        return ApplyPriceMode + 2;
    if (SalePriceMode >= 2 && SalePriceMode <= 6)
        return SalePriceMode + 3;
    if (SalePriceMode == 7)
        return 3;
    return 4;
}

QString PriceCellText(double Price, bool Masked)
{
    if (Masked)
        return QStringLiteral("...");
    // Four fixed decimals guarantee a decimal point, so trimming can't eat the zeros of a whole
    // number: 100.0000 becomes 100 and 12.5000 becomes 12.5. Zero is shown as a blank cell.
    return std::fabs(Price) < 1e-12 ? QString() : QString::number(Price, 'f', 4).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

// Reads blank, unparsable and masked "..." cells all as 0, so the result can't tell a hidden price
// from no price. The decimal sign is a point whatever the system locale.
double PriceOfCell(const QString& Text)
{
    bool ok = false;
    const double v = Text.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

namespace {
struct PriceRow
{
    const char16_t* caption;
    const char* field;
    bool purchase;
};
// Position is meaning: row n is entry n - 1. Row 12 has no field name, so PriceRowField returns an
// empty string for it although the row is valid.
constexpr PriceRow kRows[kPriceRows] = {
    {u"零售价", "PriceRetail", false},   {u"预设售价1", "PrepPrice1", false}, {u"预设售价2", "PrepPrice2", false},
    {u"预设售价3", "PrepPrice3", false}, {u"预设售价4", "PrepPrice4", false}, {u"预设售价5", "PrepPrice5", false},
    {u"预设售价6", "PrepPrice6", false}, {u"最近进价", "IntoPrice", true},    {u"最近进价1", "IntoPrice1", true},
    {u"最近进价2", "IntoPrice2", true},  {u"最近进价3", "IntoPrice3", true},  {u"最近售价", "", false},
    {u"进价限额", "InLimitPrice", false}, {u"最低售价", "minPrice", false},   {u"标准进价", "StandardPrice", true},
    {u"成本价", "CostPrice", true},      {u"会员价1", "MemberPrice1", false}, {u"会员价2", "MemberPrice2", false},
    {u"会员价3", "MemberPrice3", false}, {u"会员价4", "MemberPrice4", false}, {u"会员价5", "MemberPrice5", false},
    {u"自营配送价", "ShopPrice", false}, {u"加盟配送价", "AllotPrice", false},
};
} // namespace

QString PriceRowCaption(int Row)
{
    return Row >= 1 && Row <= kPriceRows ? QString::fromUtf16(kRows[Row - 1].caption) : QString();
}

QString PriceRowField(int Row)
{
    return Row >= 1 && Row <= kPriceRows ? QString::fromLatin1(kRows[Row - 1].field) : QString();
}

bool IsPurchasePriceRow(int Row)
{
    return Row >= 1 && Row <= kPriceRows && kRows[Row - 1].purchase;
}

QList<int> ShownPriceRows(bool Item50)
{
    QList<int> rows;
    // Without Item50 the rows PrepPrice4 to PrepPrice6 and IntoPrice1 to IntoPrice3 are left out.
    // HiddenUnitListColumns hides the same prices, numbered two higher.
    for (int r = 1; r <= kPriceRows; ++r)
        if (Item50 || !(r == 5 || r == 6 || r == 7 || r == 9 || r == 10 || r == 11))
            rows << r;
    return rows;
}

// Unit list column c (3 .. 24) is price row c - 2 up to 15, then skips 成本价 (row 16).
QString UnitListField(int Column)
{
    if (Column < 3 || Column > 24)
        return {};
    // Column 17 is row 15 (StandardPrice), column 18 jumps to row 17 (MemberPrice1), and column 24
    // ends at row 23 (AllotPrice). Column 14 lands on row 12 and so gives an empty name.
    const int row = Column <= 17 ? Column - 2 : Column - 1;
    return PriceRowField(row);
}

bool IsPurchasePriceColumn(int Column)
{
    // These are rows 8 to 11 and 15, the ones flagged purchase in kRows; the remaining flagged
    // row, 16, has no column.
    return (Column >= 10 && Column <= 13) || Column == 17;
}

QList<int> HiddenUnitListColumns(bool Item50)
{
    return Item50 ? QList<int>{} : QList<int>{7, 8, 9, 11, 12, 13};
}

const std::vector<TBillDefaultKey>& BillDefaultKeys()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<TBillDefaultKey> keys{
        {"BILL_CLIENTINFO_ID", "默认往来单位", "AAAAABY", 'B', "object_edit"},
        {"BILL_FREIGHTINFO_ID", "默认运输单位", "AAAAACL", 'F', "Freight_Edit"},
        {"BILL_STOCKINFO_ID", "默认仓库", "AAAAAEO", 'K', "stock_edit"},
        {"BILL_PERSONINFO_ID", "默认经手人", "AAAAADG", 'E', "person_edit"},
        {"BILL_BRANCHINFO_ID", "默认部门", "AAAAABS", 'D', "project_edit"},
        {"BILL_ACCOUNTINFO_ID", "默认收款账户", "AAAAAMF()", 'A', "Account_edit"},
    };
    return keys;
}

// Keeps defaults apart per database and bill type: Shop and 112 give Shop_BILL_112.
QString BillDefaultsSection(const QString& DBName, int BillType)
{
    return DBName + QStringLiteral("_BILL_") + QString::number(BillType);
}

// The target row must hold a ware and the last row must be free; a ware in the last row refuses
// the insert wherever it is asked for.
bool MayInsertBillRow(bool PositionHoldsWare, bool LastRowHoldsWare)
{
    return PositionHoldsWare && !LastRowHoldsWare;
}

} // namespace billtools
