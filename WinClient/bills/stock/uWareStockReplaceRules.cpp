/*
 * Checks and edits the in-memory opening rows and turns server result codes into messages. The row
 * functions work on the caller's vector, and only FindRowByWareName can change it. The one state
 * kept between calls is the last mark in BatchMark.
 */
#include "uWareStockReplaceRules.h"
#include "uMathPublic.h"
#include <QDeadlineTimer>
#include <cmath>

namespace stockreplace {

namespace {
constexpr double kTolerance = 0.00001;
}

Check ValidateRows(const TReplaceRows& Rows)
{
    // The message stays empty, so a caller must test Passed rather than Message.
    if (Rows.empty())
        return {false, {}};
    for (const TReplaceRow& r : Rows) {
        // Rows without a ware are skipped whatever their other cells hold, so a grid of only such
        // rows passes.
        if (r[tP_ID].trimmed().isEmpty())
            continue;
        if (r[tR_ID].trimmed().isEmpty())
            return {false, QStringLiteral("【库存类型】不能为空。")};
        // Rounding comes first, so a figure that rounds away to nothing is refused as zero.
        const double q = RoundToKind(1, StrToFloatDef0(r[tQuantity]));
        if (std::fabs(q) < kTolerance)
            return {false, QStringLiteral("商品的【期初数量】不能为零。")};
        if (q < 0 && r[tNegative].trimmed() == QLatin1String("0"))
            return {false, QStringLiteral("本【库存类型】不允许【期初数量】为负数。")};
    }
    return {};
}

QString LeftFigureText(const QString& Text)
{
    const QString t = Text.trimmed();
    return t.isEmpty() ? t : RoundToKindStr(1, std::fabs(StrToFloatDef0(t)));
}

int FindRowByWareName(TReplaceRows& Rows, const QString& Name, bool Remove)
{
    for (size_t i = 0; i < Rows.size(); ++i)
        if (Rows[i][tWare] == Name) {
            // Later rows move up by one, so the returned index then names the following row, or
            // equals the new size if the last row went.
            if (Remove)
                Rows.erase(Rows.begin() + std::ptrdiff_t(i));
            return int(i);
        }
    return -1;
}

bool HoldsWare(const TReplaceRows& Rows, const QString& WareID)
{
    // An empty WareID never matches, though rows without a ware hold an empty one too.
    for (const TReplaceRow& r : Rows)
        if (!WareID.isEmpty() && r[tP_ID] == WareID)
            return true;
    return false;
}

Check CheckEditedQuantity(double Quantity, const QString& NegativeFlag)
{
    if (std::fabs(Quantity) < kTolerance)
        return {false, QStringLiteral("【期初数量】不能为零!")};
    if (Quantity < 0 && NegativeFlag.trimmed() == QLatin1String("0"))
        return {false, QStringLiteral("本【库存类型】不允许【期初数量】为负数!")};
    return {};
}

QString StoreRefusal(int Result, int Row)
{
    if (Result == -100)
        return QString::fromUtf8(kBooksOpened);
    if (Result == -130)
        return Row > 0 ? QStringLiteral("第") + QString::number(Row) + QStringLiteral("行的商品不可以使用参考数量功能！")
                       : QStringLiteral("此种商品不可以使用参考数量功能！");
    if (Result == -10)
        return QStringLiteral("不可以操作其他公司资料，请选择本公司再试！");
    if (Result == kBelowToolChangesCode)
        return QString::fromUtf8(kBelowToolChanges);
    return QString::fromUtf8(kSaveFailed);
}

QString RemovalRefusal(int Result)
{
    if (Result == -100)
        return QString::fromUtf8(kBooksOpened);
    if (Result == kBelowToolChangesCode)
        return QString::fromUtf8(kBelowToolChanges);
    // Unlisted codes also end here, so empty text does not prove success.
    return QString();
}

QString BatchMark()
{
    // Two saves of one session never share a mark: the tick moves on between them.
    static qint64 last = 0;
    // The monotonic clock's milliseconds (since the machine started, where the system keeps that).
    qint64 now = QDeadlineTimer::current().deadline();
    // Calls within one millisecond still differ: with last at 1000 and the clock at 1000, the mark
    // becomes 1001.
    if (now <= last)
        now = last + 1;
    last = now;
    return QString::number(now).left(25);
}

} // namespace stockreplace
