/*
 * Decides whether a tool may be added, scrapped or lost and how much reference quantity leaves
 * with it. The two checks stop at their first failure and return its message with the field to
 * focus, while a default Check means passed. No state is kept between calls.
 */
#include "uToolStockRules.h"
#include <cmath>

namespace toolstock {

namespace {
constexpr double kTolerance = 0.00001;
}

QString OperationWord(int Operation) { return Operation == 3 ? QStringLiteral("报废") : QStringLiteral("丢失"); }

Check CheckNewToolQuantity(double Quantity, const QString& NegativeFlag)
{
    if (std::fabs(Quantity) < kTolerance)
        return {QStringLiteral("【工具数量】不能为零!"), Focus::Quantity};
    if (Quantity < 0 && NegativeFlag.trimmed() == QLatin1String("0"))
        return {QStringLiteral("【工具数量】不允许为负数!"), Focus::Quantity};
    return {};
}

Check CheckScrapLose(int Operation, const QString& StaffID, double Quantity, double RowQuantity)
{
    const QString word = QStringLiteral("工具") + OperationWord(Operation);
    if (StaffID.trimmed().isEmpty())
        return {word + QStringLiteral("责任人不能为空!"), Focus::Staff};
    // No absolute value is taken here, so negative quantities fail as well.
    if (Quantity <= kTolerance)
        return {word + QStringLiteral("数量不能小于或等于零!"), Focus::Quantity};
    if (Quantity > RowQuantity + kTolerance)
        return {word + QStringLiteral("数量不能大于工具总数量!"), Focus::Quantity};
    return {};
}

double TakenReference(double RowReference, double RowQuantity, double Taken)
{
    // A row quantity of about zero must not reach the division, and an emptied row gives up its
    // exact reference without rounding. Otherwise, taking 2 of 8 with reference 4 gives 4 * 2 / 8
    // = 1.
    if (std::fabs(RowQuantity) < kTolerance || std::fabs(Taken - RowQuantity) < kTolerance)
        return RowReference;
    return RowReference * Taken / RowQuantity;
}

bool MayChangeCompany(const QString& OperatorID, const QString& Filter, const QString& OwnCompany)
{
    return OperatorID.trimmed() == QLatin1String("00000") || MaySendForCompany(Filter, OwnCompany);
}

bool MaySendForCompany(const QString& Filter, const QString& OwnCompany) { return Filter.trimmed() == OwnCompany.trimmed(); }

QString AddRefusal(int Result)
{
    return Result == -130 ? QStringLiteral("此种商品不可以使用参考数量功能！") : QStringLiteral("保存数据失败，请检查网络是否正确连接。");
}

} // namespace toolstock
