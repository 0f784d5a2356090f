/*
 * Holds the rules of the partner balance lists: it builds the SQL conditions that choose partners
 * and balances, nets amounts for display, and handles the import of opening balances from a sheet.
 * Ids are built from five-character steps, so moving up the tree is done by cutting the id,
 * without a lookup. The condition texts are fragments to append to a larger statement, and the
 * suffix forms bring their own leading "and". Everything works on its arguments alone and returns
 * a value.
 */
#include "uPartnerBalanceRules.h"
#include "uMathPublic.h"
#include "uSheetReader.h"
#include <cmath>

namespace partnerbalance {

namespace {
const QString kTop = QStringLiteral("00000");
} // namespace

QString IdEquals(const QString& Field, const QString& ID)
{
    // Quotes inside the id are doubled so that it stays one SQL literal: A'B becomes 'A''B'.
    return Field + QStringLiteral("='") + QString(ID).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

QString ChildrenOf(const QString& ID) { return IdEquals(QStringLiteral("ParentID"), ID); }

// Both ids must match when both are given. An area alone is limited to rows with NodeSum=0, and
// with neither id the list starts at the children of the root.
QString PartnerCondition(const QString& ClientID, const QString& AreaID)
{
    if (!ClientID.isEmpty() && !AreaID.isEmpty())
        return IdEquals(QStringLiteral("SelfID"), ClientID) + QStringLiteral(" and ") + IdEquals(QStringLiteral("AreaID"), AreaID);
    if (!ClientID.isEmpty())
        return IdEquals(QStringLiteral("SelfID"), ClientID);
    if (!AreaID.isEmpty())
        return IdEquals(QStringLiteral("AreaID"), AreaID) + QStringLiteral(" and NodeSum=0");
    return ChildrenOf(kTop);
}

// With no filter this is empty, not the root condition that PartnerCondition would give, so the
// statement it is added to isn't cut down to the top level.
QString PartnerSuffix(const QString& ClientID, const QString& AreaID)
{
    if (ClientID.isEmpty() && AreaID.isEmpty())
        return {};
    return QStringLiteral(" and ") + PartnerCondition(ClientID, AreaID);
}

QString GrandParentOf(const QString& FirstRowID)
{
    // Two steps of five are cut off: a 15-character id leaves its first 5, while 10 characters or
    // fewer lead to the root.
    return FirstRowID.size() > 10 ? FirstRowID.left(FirstRowID.size() - 10) : kTop;
}

QString ParentOf(const QString& FirstRowID)
{
    return FirstRowID.size() > 5 ? FirstRowID.left(FirstRowID.size() - 5) : kTop;
}

QStringList BalanceFilterItems()
{
    return {QStringLiteral("全部"),        QStringLiteral("应收应付<>0"), QStringLiteral("应收应付= 0"),
            QStringLiteral("应收款 <> 0"), QStringLiteral("应付款 <> 0"), QStringLiteral("预收预付<>0"),
            QStringLiteral("预收预付= 0"), QStringLiteral("预收款 <> 0"), QStringLiteral("预付款 <> 0")};
}

// Opening puts "Init" before each field name, so one set of cases serves both opening and current
// balances. Item follows the order of BalanceFilterItems; 0 and unknown items add no condition.
QString BalanceFilterCondition(int Item, bool Opening)
{
    const QString p = Opening ? QStringLiteral("Init") : QString();
    const QString r = p + QStringLiteral("ReceiveSumTo"), y = p + QStringLiteral("PayableSumTo"),
                  pr = p + QStringLiteral("PreReceiveSumTo"), py = p + QStringLiteral("PrePayableSumTo");
    auto nz = [](const QString& f) { return f + QStringLiteral("<>0.0000"); };
    auto z = [](const QString& f) { return f + QStringLiteral("=0.0000"); };
    QString c;
    switch (Item) {
    case 1: c = nz(r) + QStringLiteral(" or ") + nz(y); break;
    case 2: c = z(r) + QStringLiteral(" and ") + z(y); break;
    case 3: c = nz(r); break;
    case 4: c = nz(y); break;
    case 5: c = nz(pr) + QStringLiteral(" or ") + nz(py); break;
    case 6: c = z(pr) + QStringLiteral(" and ") + z(py); break;
    case 7: c = nz(pr); break;
    case 8: c = nz(py); break;
    default: return {};
    }
    // The brackets are needed because "and" binds tighter than "or" in SQL; without them items 1
    // and 5 would let rows past the conditions before them.
    return QStringLiteral(" and (") + c + QLatin1Char(')');
}

TNetted NetPair(double Plus, double Minus)
{
    // Rounding comes before the sign test, so a difference that rounds away gives zero on both
    // sides. 100 against 30 gives {70, 0}, and 30 against 100 gives {0, 70}.
    const double d = RoundToKind(3, Plus - Minus);
    if (d > 0)
        return {d, 0};
    if (d < 0)
        return {0, -d};
    return {0, 0};
}

TPriorColumns PriorColumns(double Receive, double Payable, double Increase, double Decrease)
{
    // Takes the period's movement back out of the closing balance: (500 - 200) - (400 - 0) = -100,
    // shown as 100 in the second column. A zero result also lands in the second column.
    const double p = RoundToKind(3, (Receive - Payable) - (Increase - Decrease));
    if (p > 0)
        return {RoundToKindStr(3, p), QString()};
    return {QString(), RoundToKindStr(3, std::fabs(p))};
}

double OverLimitShown(double Over) { return Over > 0 ? Over : 0; }

QString OpeningRefusal(int Result, const QString& Partner)
{
    const QString who = QStringLiteral("往来单位[") + Partner + QStringLiteral("]");
    switch (Result) {
    case -200: return who + QStringLiteral("已分类,不能导入期初！");
    case -42: return who + QStringLiteral("数据保存失败，请稍后重试！");
    default: return who + QStringLiteral("数据保存失败，错误代码") + QString::number(Result) + QStringLiteral("！");
    }
}

QString OpeningEditRefusal(int Result)
{
    if (Result == -42)
        return QStringLiteral("数据保存失败，请稍后重试！");
    return QStringLiteral("数据保存失败，错误代码") + QString::number(Result) + QStringLiteral("！");
}

QList<TOpeningSheetRow> OpeningSheetRows(const TSheet& Sheet)
{
    static const char* const amounts[4] = {"期初应收款", "期初应付款", "期初预收款", "期初预付款"};
    QList<TOpeningSheetRow> out;
    for (int i = 0; i < int(Sheet.Rows.size()); ++i) {
        TOpeningSheetRow r;
        // Without a recorded row number the index is shifted by 2, so the first data row counts as
        // sheet row 2.
        r.SheetRow = i < int(Sheet.RowNumbers.size()) ? Sheet.RowNumbers[size_t(i)] : i + 2;
        r.Code = Sheet.Cell(i, QStringLiteral("单位编号")).trimmed();
        r.Name = Sheet.Cell(i, QStringLiteral("单位全名")).trimmed();
        // Amounts follow the order receivable, payable, pre-received, prepaid; readers of the
        // array depend on it.
        for (int k = 0; k < 4; ++k)
            r.Amounts[k] = StrToFloatDef0(Sheet.Cell(i, QString::fromUtf8(amounts[k])).trimmed());
        out << r;
    }
    return out;
}

QString TImportReport::Text() const
{
    // The stored count is reported even when it is 0; the skipped and refused lists appear only
    // when they have entries.
    QString t = QStringLiteral("已导入%1个往来单位的期初。").arg(Stored);
    if (!Skipped.isEmpty())
        t += QStringLiteral("\n未找到或不唯一，已跳过：\n") + Skipped.join(QLatin1Char('\n'));
    if (!Refused.isEmpty())
        t += QStringLiteral("\n未能保存：\n") + Refused.join(QLatin1Char('\n'));
    return t;
}

} // namespace partnerbalance
