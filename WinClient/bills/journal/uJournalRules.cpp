/*
 * Turns plain values from the bill lists into filter texts, button states, row choices and
 * messages, keeping no state between calls. A condition record is read from a variant map, and the
 * tree condition is built first and then handed to the order filter. For red reversals,
 * RedRowRefusal screens a row and RedRefusalText words the refusal; after the run, RedRunReport
 * sums up the outcome and borrows RedReverseMessage when a lone failure is all there is to tell.
 * Title and Icon come back through reference parameters.
 */
#include "uJournalRules.h"
#include <QVariantMap>
#include <functional>

TFilterRecord TFilterRecord::FromVariant(const QVariant& Value)
{
    TFilterRecord r;
    const QVariantMap in = Value.toMap();
    QVariantMap m;
    // Both the incoming keys and the names looked up below are lower-cased, so "CLIENTID" and
    // "ClientID" fill the same field. A missing key yields an empty text, 0 or a null date.
    for (auto it = in.cbegin(); it != in.cend(); ++it)
        m.insert(it.key().toLower(), it.value());
    auto s = [&m](const char* k) { return m.value(QString::fromLatin1(k).toLower()).toString(); };
    auto d = [&m](const char* k) {
        const QVariant v = m.value(QString::fromLatin1(k).toLower());
        if (v.typeId() == QMetaType::QDate)
            return v.toDate();
        // Only the first ten characters count, so "2024-03-05 10:20:00" gives 2024-03-05. Text in
        // another layout gives a null date, which leaves that end of the period open.
        return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
    };
    r.ClientID = s("ClientID");
    r.PersonID = s("PersonID");
    r.WareID = s("WareID");
    r.StockID = s("StockID");
    r.BillNumber = s("BillNumber");
    r.BillType = m.value(QStringLiteral("billtype")).toInt();
    r.AddExplain = s("AddExplain");
    r.Summary = s("Summary");
    r.MemoOne = s("MemoOne");
    r.DetailMemo = s("DetailMemo");
    r.InvoiceType = s("InvoiceType");
    r.BeginDate = d("BeginDate");
    r.EndDate = d("EndDate");
    r.BranchID = s("BranchID");
    r.AccountID = s("AccountID");
    r.ClientName = s("ClientName");
    r.PersonName = s("PersonName");
    r.WareName = s("WareName");
    r.StockName = s("StockName");
    r.BranchName = s("BranchName");
    r.AccountName = s("AccountName");
    r.BillTypeName = s("BillTypeName");
    return r;
}

QString FilterDateText(const QDate& Date) { return Date.isValid() ? Date.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

QString RedFilterOfIndex(int Index)
{
    switch (Index) {
    case 1: return QStringLiteral("red");
    case 2: return QStringLiteral("nored");
    default: return QStringLiteral("All");
    }
}

QString JournalTreeCondition(int NodeBillType, int Level, const QList<int>& ChildTypes)
{
    // An empty result means no tree restriction. A class node with type 0 goes on, because its
    // child types can still form a condition: children 1 and 2 give "BillType = 1 or BillType =
    // 2".
    if (NodeBillType == 0 && Level != 1)
        return QString();
    if (Level == 1) {
        QStringList parts;
        for (int t : ChildTypes)
            parts << QStringLiteral("BillType = ") + QString::number(t);
        if (NodeBillType == 0 && parts.isEmpty())
            return QString();
        return parts.join(QStringLiteral(" or "));
    }
    return QStringLiteral("BillType = ") + QString::number(NodeBillType);
}

QString JournalOrderFilter(const QString& Choice, const QString& Tree)
{
    QString head;
    if (Choice == QStringLiteral("全部订单"))
        head = QStringLiteral(" Class = 'Order' ");
    else if (Choice == QStringLiteral("已完订单"))
        head = QStringLiteral(" (OrderOver <> 0 Or UserOver <> 0) And Class = 'Order' ");
    else if (Choice == QStringLiteral("未完订单"))
        head = QStringLiteral(" OrderOver = 0 And UserOver = 0 And Class = 'Order' ");
    else if (Choice == QStringLiteral("模版单据"))
        head = QStringLiteral(" Class = 'Order' And Draft=8 ");
    else
        return Tree;
    // The parentheses are needed because the tree part may contain "or", which binds weaker than
    // "And". Without them, "Class = 'Order' And BillType = 1 or BillType = 2" would also let
    // through type 2 rows that are not orders.
    return Tree.isEmpty() ? head : head + QStringLiteral(" And ( ") + Tree + QStringLiteral(" )");
}

bool JournalRowListed(bool Admin, bool MayOpenType, int FilterBillType, int RowBillType)
{
    // The administrator skips only the right check; a nonzero FilterBillType still limits the rows
    // for everyone.
    return (Admin || MayOpenType) && (FilterBillType == 0 || FilterBillType == RowBillType);
}

QString JournalAmountText(bool SeesPurchaseAmounts, int StockDirection, const QString& Amount)
{
    return (!SeesPurchaseAmounts && (StockDirection == 1 || StockDirection == 3)) ? QStringLiteral("...") : Amount;
}

QChar DraftOpenMode(const QString& Operator, bool Right572, const QString& Maker)
{
    // Maker is trimmed before comparing, while Operator is taken as given. One matching condition
    // is enough for 'E'.
    return (Operator != QLatin1String("00000") && !Right572 && Maker.trimmed() != Operator) ? QLatin1Char('D') : QLatin1Char('E');
}

bool DraftAudited(int Levels, const QStringList& Marks)
{
    // Marks starts at level 2, hence the offset: with Levels = 3, only Marks[0] and Marks[1] are
    // looked at. value() returns an empty text past the end of a short list, and a name of blanks
    // does not count.
    for (int level = 2; level <= 5; ++level)
        if (Levels >= level && !Marks.value(level - 2).trimmed().isEmpty())
            return true;
    return false;
}

TJournalButtons JournalButtonsFor(bool DataRow, bool OrderRow)
{
    TJournalButtons b;
    b.Edit = b.Del = DataRow;
    // Order rows and other data rows split the commands: an order can be committed, the others
    // opened, reversed, copied, exported or converted. A row without data allows nothing.
    b.Open = b.Red = b.Copy = b.TaxExport = b.Conversion = DataRow && !OrderRow;
    b.Commit = DataRow && OrderRow;
    return b;
}

QString OrderDoneText(bool Order, int OrderOver, int UserOver)
{
    if (!Order)
        return QString();
    return (OrderOver != 0 || UserOver != 0) ? QStringLiteral("是") : QStringLiteral("否");
}

QString RedReverseMessage(int Result, const QString& Value1, const QString& SerialWord, QString& Icon)
{
    Icon = QStringLiteral("info");
    const QString head = QStringLiteral("在过账时发生下列错误，不能过账。\r错误类型：");
    switch (Result) {
    case -116: return QStringLiteral("对不起，这张单据已经是红冲单据，不能再反冲！");
    case -114:
    case -14: return QStringLiteral("对不起，这张单据的日期小于本月的起始日期，不能反冲！");
    case -110: return Value1 + QStringLiteral("商品已经分类或删除，不能进行红字反冲！");
    case -109:
    case -9: return QStringLiteral("数据库操作错误，");
    case -101:
        // Settled by a receipt or payment: that one is reversed first, which takes its settlement.
        if (!Value1.trimmed().isEmpty())
            return QStringLiteral("对不起，这张单据已被收付款单[") + Value1.trimmed() + QStringLiteral("]结算，请先反冲该收付款单！");
        return QStringLiteral("对不起，这张单据不能反冲！");
    case -100: return QStringLiteral("对不起，这张单据不能反冲！");
    // Results -54 to -51 share the posting error heading and clear the icon set above; the
    // remaining results keep "info".
    case -54: Icon.clear(); return head + QStringLiteral("系统不允许零成本出库!");
    case -53: Icon.clear(); return head + QStringLiteral("商品数量与") + SerialWord + QStringLiteral("个数不等，不能过账!");
    case -52:
        Icon.clear();
        return head + QStringLiteral("商品[") + Value1 + QStringLiteral("]库存中已经存在相同的") + SerialWord + QStringLiteral("!");
    case -51:
        Icon.clear();
        return head + QStringLiteral("商品[") + Value1 + QStringLiteral("]库存中") + SerialWord + QStringLiteral("不存在!");
    case -1: return Value1 + QStringLiteral("库存数量不够，不能进行红字反冲！");
    default: return QStringLiteral("该单据反冲失败：过账日期小于本月的起始日期！");
    }
}

QString RedRefusalText(TRedRefusal Refusal)
{
    switch (Refusal) {
    case TRedRefusal::ToolBill: return QStringLiteral("工具借出单、工具归还单、账外入库单和账外出库单不能红冲！");
    case TRedRefusal::RetailOff: return QStringLiteral("不能红冲该单据，系统配置为不允许红冲零售单据！");
    case TRedRefusal::CardMade: return QStringLiteral("编辑会员卡自动生成单据，不能红冲！");
    case TRedRefusal::CarRepair: return QStringLiteral("此单据为汽修单据，不能红冲！");
    // None and Silent both end here with an empty text, so a caller has to look at the enum value,
    // not the text, to tell a permitted row from one passed over quietly.
    default: return QString();
    }
}

TRedRefusal RedRowRefusal(int BillType, bool DateBlank, bool Reversed, bool RetailMade, bool RetailReversalAllowed)
{
    if (BillType == 139 || BillType == 140 || BillType == 231 || BillType == 232)
        return TRedRefusal::ToolBill;
    // Tested after the tool bills, so a tool bill that is already reversed still gets its message,
    // and before the retail rule, so a reversed retail bill stays silent.
    if (DateBlank || Reversed)
        return TRedRefusal::Silent;
    if (RetailMade && !RetailReversalAllowed)
        return TRedRefusal::RetailOff;
    return TRedRefusal::None;
}

QString RedRunReport(const TRedRunOutcome& o, const QString& SerialWord, QString& Title, QString& Icon)
{
    Icon = QStringLiteral("info");
    QString text;
    if (o.Reversed > 0) {
        Title = QStringLiteral("反冲成功");
        text = QStringLiteral("共有") + QString::number(o.Reversed) + QStringLiteral("张单据红字反冲完毕，按确认继续!");
    } else {
        Title = QStringLiteral("反冲错误");
        if (o.Failures.isEmpty()) {
            // Title and Icon are already set when this empty text is returned; the empty text is
            // the sign that there is nothing to show.
            if (o.Stopped)
                return QString();
            return QStringLiteral("没有单据被红字反冲：选中的单据中没有可以红冲的单据！");
        }
        // A single failure with nothing reversed is told in full, and RedReverseMessage may clear
        // Icon. LastResult and LastValue1 must therefore belong to that one failure.
        if (o.Failures.size() == 1)
            return RedReverseMessage(o.LastResult, o.LastValue1, SerialWord, Icon);
    }
    // The line break is added only after a success text. With 3 reversed and 1 failed, the count
    // comes first and the failed bill follows; with 0 reversed and 2 failed, the text starts with
    // the list.
    if (!o.Failures.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\r")) + QStringLiteral("以下单据反冲失败：\r") + o.Failures.join(QLatin1Char('\r'));
    // The text is never empty here, since either a bill was reversed or at least two failed, so
    // the leading break always separates two parts.
    if (!o.CardFailures.isEmpty())
        text += QStringLiteral("\r以下单据的会员卡储值余额没有改变，请手工调整：") + o.CardFailures.join(QStringLiteral("，"));
    return text;
}

QList<int> MarkedRows(const QList<int>& Selected, int CurrentRow, const std::function<bool(int)>& HasRowNumber)
{
    QList<int> rows;
    for (int r : Selected)
        if (HasRowNumber(r))
            rows << r;
    // The fallback depends on Selected being empty, not on rows: if rows are marked but none has a
    // number, the result stays empty and the current row is not taken instead. Row 0 is never used
    // as the fallback.
    if (Selected.isEmpty() && CurrentRow > 0 && HasRowNumber(CurrentRow))
        rows << CurrentRow;
    return rows;
}
