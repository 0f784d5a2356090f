#pragma once
// The rules of the sales, purchase, receipt and payment journals, without widgets: each journal's
// columns (the measurement columns captioned by the figure mode, ten custom columns on request),
// the amounts it clears without the cost right, its bill-type box and the filters it sends.
#include <QList>
#include <QString>

namespace journal {

enum class Value { Text, Quantity, Price, Amount, Discount, Rate };
struct Column
{
    QString caption;
    QString field;
    Value value = Value::Text;
};

struct Words
{
    QString overdue = QStringLiteral("保质期"), germ = QStringLiteral("批号I"), inspect = QStringLiteral("批号II");
};

// Kind 1 sales, 2 purchases: columns 1 on (0 is the row number).
QList<Column> TradeColumns(int Kind, int FigureMode, bool MemoFields, const Words& W = {});
// The columns blanked without the cost right: sales 35 to 38, purchases the prices and amounts.
QList<int> TradeClearedColumns(int Kind);
// The bill-type box: its items and the type each sends (0 every type of the journal).
QList<std::pair<QString, int>> BillTypeItems(int Kind);
// The journal's caption.
QString TradeCaption(int Kind);
// "All" for every bill, "nored" without reversed ones.
QString RedArgument(int Item);
// The operator filter: "00000" with right 558, else the operator's own id.
QString OperatorFilter(bool HasRight558, const QString& OperatorID);

// The money journal ('S' receipts, 'F' payments): columns 1 on and its caption.
QList<Column> MoneyColumns(QChar Kind);
QString MoneyCaption(QChar Kind);

} // namespace journal
