// The business journal against a real TarvoServer: its rules as case tables (tree and order
// filters, row buttons, reversal messages and run reports); the journal listing posted bills with
// the red and tree filters and hidden types; a sale and a purchase reversed from the marked rows
// giving stock and balances back, the reversed pair deleted, a refusal in the middle of a run
// stopping it while the bills before stay reversed and the list is refreshed, a run with nothing
// reversible saying so, a failed server reversal reported with its bill, a header corrected, and
// the picker mode answering the chosen bill.
#include "helper_journal.h"
#include "uBillLinkedQuery.h"
#include "uFilterFnostrum.h"
#include "uJournalRules.h"
#include "uQueryFareCourse.h"
#include "uStringExGrid.h"
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QShortcut>
#include <QTreeWidget>

namespace {

class Journal : public JournalSessionTest
{
protected:
    TfrmQueryFareCourse* open()
    {
        TFilterRecord f;
        f.BeginDate = QDate(2024, 3, 1);
        f.EndDate = QDate(2024, 3, 31);
        TfrmQueryFareCourse* j = ShowBillJournal(405, QLatin1Char('O'), f, QString(), true);
        j->TreeView->setVisible(false);
        return j;
    }
    // The data rows as "number/type/reversed".
    static QStringList rows(TfrmQueryFareCourse* j)
    {
        QStringList out;
        for (int r = 1; r < j->MainGrid->RowCount() && j->IsDataRow(r); ++r)
            out << j->MainGrid->GetCellByColID(3, r) + QLatin1Char('/') + QString::number(j->RowBillType(r)) + QLatin1Char('/') +
                       j->Link(jlReversed, r);
        return out;
    }
    static int rowOf(TfrmQueryFareCourse* j, const QString& number)
    {
        for (int r = 1; r < j->MainGrid->RowCount(); ++r)
            if (j->MainGrid->GetCellByColID(3, r) == number)
                return r;
        return -1;
    }
    static void mark(TfrmQueryFareCourse* j, const QList<int>& rowsToMark)
    {
        for (int r = 1; r < j->MainGrid->RowCount(); ++r)
            j->MainGrid->SetRowSelected(r, rowsToMark.contains(r));
        j->MainGrid->SetRow(rowsToMark.value(0, 1));
    }
    double stock(const char* ware) { return num(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM AAAAAEY WHERE WareID = '%1'").arg(QLatin1String(ware))); }
};

} // namespace

TEST(JournalRules, FiltersButtonsAndMessages)
{
    EXPECT_EQ(JournalTreeCondition(0, 2, {}), QString());
    EXPECT_EQ(JournalTreeCondition(115, 2, {}), QStringLiteral("BillType = 115"));
    EXPECT_EQ(JournalTreeCondition(0, 1, {112, 115}), QStringLiteral("BillType = 112 or BillType = 115"));
    struct Case
    {
        const char* choice;
        const char* tree;
        const char* filter;
    };
    const Case cases[] = {
        {"全部单据", "BillType = 115", "BillType = 115"},
        {"全部订单", "", " Class = 'Order' "},
        {"未完订单", "BillType = 221", " OrderOver = 0 And UserOver = 0 And Class = 'Order'  And ( BillType = 221 )"},
        {"已完订单", "", " (OrderOver <> 0 Or UserOver <> 0) And Class = 'Order' "},
        {"模版单据", "", " Class = 'Order' And Draft=8 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JournalOrderFilter(QString::fromUtf8(c.choice), QString::fromUtf8(c.tree)), QString::fromUtf8(c.filter)) << c.choice;
    EXPECT_EQ(JournalGridRows(26), 28);
    EXPECT_EQ(JournalGridRows(40), 42);
    const TJournalButtons order = JournalButtonsFor(true, true), bill = JournalButtonsFor(true, false), none = JournalButtonsFor(false, false);
    EXPECT_TRUE(order.Commit && order.Edit && !order.Red && !order.Open);
    EXPECT_TRUE(bill.Red && bill.Open && bill.Copy && !bill.Commit);
    EXPECT_FALSE(none.Edit || none.Red || none.Commit);
    QString icon;
    EXPECT_EQ(RedReverseMessage(-1, QStringLiteral("螺丝"), QStringLiteral("序列号"), icon), QStringLiteral("螺丝库存数量不够，不能进行红字反冲！"));
    EXPECT_EQ(icon, QStringLiteral("info"));
    EXPECT_TRUE(RedReverseMessage(-52, QStringLiteral("W"), QStringLiteral("串号"), icon).endsWith(QStringLiteral("商品[W]库存中已经存在相同的串号!")));
    EXPECT_TRUE(icon.isEmpty());
    EXPECT_EQ(RedRowRefusal(139, false, false, false, true), TRedRefusal::ToolBill);
    EXPECT_EQ(RedRowRefusal(115, false, true, false, true), TRedRefusal::Silent);
    EXPECT_EQ(RedRowRefusal(115, false, false, true, false), TRedRefusal::RetailOff);
    EXPECT_EQ(RedRowRefusal(115, false, false, true, true), TRedRefusal::None);
    // Every failure is reported, also after a success; nothing reversed is said as such.
    TRedRunOutcome o;
    QString title;
    EXPECT_TRUE(RedRunReport(o, QStringLiteral("序列号"), title, icon).startsWith(QStringLiteral("没有单据被红字反冲")));
    o.Stopped = true;
    EXPECT_TRUE(RedRunReport(o, QStringLiteral("序列号"), title, icon).isEmpty());
    o.Reversed = 1;
    o.Failures << QStringLiteral("N2：x");
    const QString both = RedRunReport(o, QStringLiteral("序列号"), title, icon);
    EXPECT_EQ(title, QStringLiteral("反冲成功"));
    EXPECT_TRUE(both.contains(QStringLiteral("共有1张")) && both.contains(QStringLiteral("N2：x")));
    const QList<int> marked = MarkedRows({}, 3, [](int r) { return r < 5; });
    EXPECT_EQ(marked, QList<int>{3});
    // Rows of types the user may not open stay out; goods coming in hide their amount without 529.
    EXPECT_TRUE(JournalRowListed(true, false, 0, 115));
    EXPECT_FALSE(JournalRowListed(false, false, 0, 115));
    EXPECT_FALSE(JournalRowListed(false, true, 112, 115));
    EXPECT_EQ(JournalAmountText(false, 1, QStringLiteral("40.00")), QStringLiteral("..."));
    EXPECT_EQ(JournalAmountText(false, 2, QStringLiteral("40.00")), QStringLiteral("40.00"));
    EXPECT_EQ(JournalAmountText(true, 3, QStringLiteral("40.00")), QStringLiteral("40.00"));
    // A draft of another operator opens locked without 572; audited drafts are kept.
    EXPECT_EQ(DraftOpenMode(QStringLiteral("00007"), false, QStringLiteral("00008")), QLatin1Char('D'));
    EXPECT_EQ(DraftOpenMode(QStringLiteral("00007"), false, QStringLiteral("00007")), QLatin1Char('E'));
    EXPECT_EQ(DraftOpenMode(QStringLiteral("00007"), true, QStringLiteral("00008")), QLatin1Char('E'));
    EXPECT_EQ(DraftOpenMode(QStringLiteral("00000"), false, QStringLiteral("00008")), QLatin1Char('E'));
    EXPECT_TRUE(DraftAudited(2, {QStringLiteral("张三"), QString(), QString(), QString()}));
    EXPECT_FALSE(DraftAudited(2, {QString(), QStringLiteral("李四"), QString(), QString()})) << "a level beyond the type's count";
    EXPECT_TRUE(DraftAudited(3, {QString(), QStringLiteral("李四"), QString(), QString()}));
    // Date presets of the condition dialog.
    const QDate today(2024, 3, 26);
    QDate b, e;
    ASSERT_TRUE(PresetPeriod(QStringLiteral("昨天"), today, b, e));
    EXPECT_EQ(b, QDate(2024, 3, 25));
    EXPECT_EQ(e, b);
    ASSERT_TRUE(PresetPeriod(QStringLiteral("一年"), today, b, e));
    EXPECT_EQ(b, today.addDays(-365));
    EXPECT_EQ(e, today);
    EXPECT_EQ(InvoiceTypeItems(true).value(1), QStringLiteral("未发货"));
    // A caller's record by field names of any case.
    const TFilterRecord r = TFilterRecord::FromVariant(QVariantMap{{QStringLiteral("billtype"), 221}, {QStringLiteral("CLIENTID"), QStringLiteral("C1")}});
    EXPECT_EQ(r.BillType, 221);
    EXPECT_EQ(r.ClientID, QStringLiteral("C1"));
}

TEST_F(Journal, ListsReversesAndDeletesThePair)
{
    const qint64 buy = posted(112, "W0", 4, 40);
    const qint64 sale = posted(115, "W0", 3, 75);
    ASSERT_DOUBLE_EQ(stock("W0"), 1);
    TfrmQueryFareCourse* j = open();
    EXPECT_EQ(rows(j), (QStringList{QStringLiteral("N%1/112/不是").arg(buy), QStringLiteral("N%1/115/不是").arg(sale)}));
    EXPECT_EQ(j->MainGrid->RowCount(), 28);

    // The sale reversed from its marked row: stock back, a red copy listed, the original red.
    mark(j, {rowOf(j, QStringLiteral("N%1").arg(sale))});
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    j->tbRedClick();
    const QStringList asked = askedTexts();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1], QStringLiteral("共有1张单据红字反冲完毕，按确认继续!"));
    EXPECT_DOUBLE_EQ(stock("W0"), 4);
    EXPECT_EQ(text(QStringLiteral("SELECT OldAbolish FROM AAAAABG WHERE BillID = %1").arg(sale)), QStringLiteral("T"));
    EXPECT_EQ(rows(j).size(), 3) << "the list was refreshed";
    const int saleRow = rowOf(j, QStringLiteral("N%1").arg(sale));
    EXPECT_EQ(j->Link(jlReversed, saleRow), QStringLiteral("是"));
    EXPECT_EQ(j->MainGrid->GetRowFont(saleRow)->Color, QColor(Qt::red));
    if (qEnvironmentVariableIsSet("MERX_SHOT_DIR"))
        j->grab().save(qEnvironmentVariable("MERX_SHOT_DIR") + QStringLiteral("/journal.png"));

    // "不显示红冲单据" leaves out the pair.
    j->cbRed->setCurrentIndex(2);
    EXPECT_EQ(rows(j), QStringList{QStringLiteral("N%1/112/不是").arg(buy)});
    j->cbRed->setCurrentIndex(0);

    // A posted bill that was not reversed is not deleted; the reversed one goes with its copy.
    mark(j, {rowOf(j, QStringLiteral("N%1").arg(buy))});
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    j->tbDelClick();
    EXPECT_TRUE(askedTexts().value(1).endsWith(QStringLiteral("只能删除已红冲单据，请先红冲该单据后再使用该功能！")));
    mark(j, {rowOf(j, QStringLiteral("N%1").arg(sale))});
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    j->tbDelClick();
    EXPECT_EQ(askedTexts().value(1), QStringLiteral("已成功删除1张红冲单据！"));
    QApplication::processEvents();
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillID <> %1").arg(buy)), 0);
    EXPECT_EQ(rows(j), QStringList{QStringLiteral("N%1/112/不是").arg(buy)});
    EXPECT_DOUBLE_EQ(stock("W0"), 4);
    j->close();
}

// Alt+U on the red copy undoes the reversal (the copy goes, the original counts again); on the
// reversed original it does nothing. A reversed bill and its copy marked together and deleted go
// once, as a pair, with no false failure for the second row.
TEST_F(Journal, AltUOnTheCopyUndoesAndTheMarkedPairIsDeletedOnce)
{
    posted(112, "W0", 4, 40);
    const qint64 sale = posted(115, "W0", 3, 75);
    TfrmQueryFareCourse* j = open();
    mark(j, {rowOf(j, QStringLiteral("N%1").arg(sale))});
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    j->tbRedClick();
    askedTexts();
    ASSERT_DOUBLE_EQ(stock("W0"), 4);
    const qint64 copy = server.scalar(QStringLiteral("SELECT BillID FROM AAAAABG WHERE Abolish = 'T'")).toLongLong();
    ASSERT_GT(copy, 0);
    auto rowOfId = [j](qint64 id) {
        for (int r = 1; r < j->MainGrid->RowCount() && j->IsDataRow(r); ++r)
            if (j->RowBillID(r) == id)
                return r;
        return -1;
    };
    // On the reversed original Alt+U asks nothing and changes nothing.
    j->MainGrid->SetRow(rowOfId(sale));
    j->tbUnRedClick();
    EXPECT_TRUE(askedTexts().isEmpty());
    EXPECT_DOUBLE_EQ(stock("W0"), 4);
    // On the copy it undoes the reversal.
    ASSERT_GT(rowOfId(copy), 0);
    EXPECT_EQ(j->Link(jlAbolish, rowOfId(copy)), QStringLiteral("True"));
    j->MainGrid->SetRow(rowOfId(copy));
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    j->tbUnRedClick();
    EXPECT_EQ(askedTexts(), (QStringList{QStringLiteral("你真的要对这张单据进行红字反冲吗？"), QStringLiteral("红字反冲完毕，按确认继续!")}));
    EXPECT_DOUBLE_EQ(stock("W0"), 1);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillID = %1").arg(copy)), 0);
    EXPECT_NE(text(QStringLiteral("SELECT OldAbolish FROM AAAAABG WHERE BillID = %1").arg(sale)), QStringLiteral("T"));
    EXPECT_EQ(j->Link(jlReversed, rowOfId(sale)), QStringLiteral("不是"));

    // Reversed again; both halves marked and deleted.
    mark(j, {rowOfId(sale)});
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    j->tbRedClick();
    askedTexts();
    const qint64 copy2 = server.scalar(QStringLiteral("SELECT BillID FROM AAAAABG WHERE Abolish = 'T'")).toLongLong();
    ASSERT_GT(rowOfId(copy2), 0);
    mark(j, {rowOfId(sale), rowOfId(copy2)});
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    j->tbDelClick();
    const QStringList asked = askedTexts();
    EXPECT_EQ(asked.size(), 2) << asked.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(asked.value(1), QStringLiteral("已成功删除2张红冲单据！"));
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillID IN (%1, %2)").arg(sale).arg(copy2)), 0);
    EXPECT_DOUBLE_EQ(stock("W0"), 4);
    j->close();
}

TEST_F(Journal, ARefusalStopsTheRunButKeepsWhatWasDone)
{
    const qint64 buy = posted(112, "W1", 5, 50);
    // A tool lend bill, refused by the client before the server is asked.
    const qint64 tool = 150;
    server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, StockID, CompanyID, AuditingMan) "
                              "VALUES (150, 139, 2, '2024-03-05', 'N150', 'C1', 'K1', '00001', '00000')"));
    const qint64 top = posted(112, "W0", 2, 20);
    TfrmQueryFareCourse* j = open();
    // Rows in date and id order: buy, tool, top; the walk goes from the last marked row up.
    mark(j, {rowOf(j, QStringLiteral("N%1").arg(buy)), rowOf(j, QStringLiteral("N%1").arg(tool)), rowOf(j, QStringLiteral("N%1").arg(top))});
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    j->tbRedClick();
    const QStringList asked = askedTexts();
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[1], QStringLiteral("工具借出单、工具归还单、账外入库单和账外出库单不能红冲！"));
    EXPECT_EQ(asked[2], QStringLiteral("共有1张单据红字反冲完毕，按确认继续!"));
    EXPECT_EQ(text(QStringLiteral("SELECT OldAbolish FROM AAAAABG WHERE BillID = %1").arg(top)), QStringLiteral("T"));
    EXPECT_NE(text(QStringLiteral("SELECT OldAbolish FROM AAAAABG WHERE BillID = %1").arg(buy)), QStringLiteral("T"));
    EXPECT_EQ(j->Link(jlReversed, rowOf(j, QStringLiteral("N%1").arg(top))), QStringLiteral("是")) << "refreshed after the stop";

    // The server's refusal is reported with the bill's number: the goods of the first purchase are sold.
    posted(115, "W1", 5, 90);
    j->PostRefresh();
    QApplication::processEvents();
    askedTexts();
    mark(j, {rowOf(j, QStringLiteral("N%1").arg(buy))});
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    j->tbRedClick();
    const QStringList refused = askedTexts();
    EXPECT_EQ(refused.value(1), QStringLiteral("fifo库存数量不够，不能进行红字反冲！")) << refused.join(QLatin1Char('|')).toStdString();

    // Only orders or reversed bills marked: nothing goes to the server and the user is told.
    mark(j, {rowOf(j, QStringLiteral("N%1").arg(top)) + 0});
    j->MainGrid->SetRowSelected(rowOf(j, QStringLiteral("N%1").arg(top)), false);
    for (int r = 1; r < j->MainGrid->RowCount(); ++r)
        j->MainGrid->SetRowSelected(r, r == j->MainGrid->RowCount() - 1);
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    j->tbRedClick();
    EXPECT_TRUE(askedTexts().value(1).startsWith(QStringLiteral("没有单据被红字反冲")));
    j->close();
}

TEST_F(Journal, HeaderEditAndPickerMode)
{
    if (qEnvironmentVariableIsSet("MERX_SHOT_DIR")) {
        TfrmFilterFnostrum cond;
        TFilterRecord r;
        r.ClientID = QStringLiteral("C1");
        r.BillType = 115;
        cond.LoadRecord(r);
        EXPECT_EQ(cond.Editdw->text(), QStringLiteral("partner"));
        EXPECT_EQ(cond.Editdj->text(), QStringLiteral("销售出库单"));
        cond.grab().save(qEnvironmentVariable("MERX_SHOT_DIR") + QStringLiteral("/condition.png"));
        TfrmQueryBillMasterEdit head;
        head.grab().save(qEnvironmentVariable("MERX_SHOT_DIR") + QStringLiteral("/header.png"));
    }
    const qint64 sale = posted(112, "W0", 2, 20);
    TfrmQueryFareCourse* j = open();
    const int r = rowOf(j, QStringLiteral("N%1").arg(sale));
    mark(j, {r});
    seam::queueAnswer(QVariantMap{{QStringLiteral("Summary"), QStringLiteral("corrected")}, {QStringLiteral("Number"), QStringLiteral("X-1")}});
    j->tbEditClick();
    EXPECT_EQ(j->MainGrid->GetCellByColID(6, r), QStringLiteral("corrected"));
    EXPECT_EQ(text(QStringLiteral("SELECT Summary || '/' || Number FROM AAAAABG WHERE BillID = %1").arg(sale)), QStringLiteral("corrected/X-1"));

    // Alt+U reverses the current row only, through the same checks and report; a reversed row is
    // left alone without a question.
    ASSERT_NE(j->findChild<QShortcut*>(QStringLiteral("tbUnRedKey")), nullptr);
    askedTexts();
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    j->tbUnRedClick();
    EXPECT_EQ(askedTexts().value(1), QStringLiteral("共有1张单据红字反冲完毕，按确认继续!"));
    EXPECT_EQ(text(QStringLiteral("SELECT OldAbolish FROM AAAAABG WHERE BillID = %1").arg(sale)), QStringLiteral("T"));
    j->MainGrid->SetRow(rowOf(j, QStringLiteral("X-1")));
    j->tbUnRedClick();
    EXPECT_TRUE(askedTexts().isEmpty());
    j->close();

    TFilterRecord f;
    f.BeginDate = QDate(2024, 3, 1);
    f.EndDate = QDate(2024, 3, 31);
    int type = 0, id = 0;
    seam::queueAnswer(1);
    EXPECT_TRUE(SelectPostedBill(405, QLatin1Char('O'), f, type, id, true));
    EXPECT_EQ(type, 112);
    EXPECT_EQ(id, sale);
    seam::queueAnswer(0);
    EXPECT_FALSE(SelectPostedBill(405, QLatin1Char('O'), f, type, id, true));
}

TEST(LinkedQueries, TagsRightsAndArguments)
{
    EXPECT_EQ(FindLinkedQuery(TLinkedMenu::Ware, 30, 111).Rights, QList<int>{459});
    EXPECT_EQ(FindLinkedQuery(TLinkedMenu::Ware, 30, 114).Rights, QList<int>{460});
    EXPECT_EQ(FindLinkedQuery(TLinkedMenu::Ware, 30, 152).Entry, QStringLiteral("ShowQueryInvoice"));
    EXPECT_EQ(FindLinkedQuery(TLinkedMenu::Ware, 30, 115).Rights, QList<int>{434});
    EXPECT_EQ(FindLinkedQuery(TLinkedMenu::Ware, 29, 115).Rights, (QList<int>{421, 432, 431}));
    EXPECT_EQ(FindLinkedQuery(TLinkedMenu::Ware, 99, 115).Tag, 0) << "a Tag without an entry does nothing";
    EXPECT_EQ(FindLinkedQuery(TLinkedMenu::Stock, 101, 115).Rights, QList<int>{405});
    const TLinkedQuery q = FindLinkedQuery(TLinkedMenu::Ware, 2, 115);
    EXPECT_EQ(LinkedQueryArgs(q, QStringLiteral("W0"), 115, QStringLiteral("A0"), QStringLiteral("average")),
              (QVariantList{421, 1, QStringLiteral("K"), QStringLiteral("W0"), QStringLiteral("A0"), QStringLiteral("average")}));
}

TEST_F(Journal, LinkedMenusOpenTheJournalOnTheEntity)
{
    posted(112, "W0", 4, 40);
    seam::queueAnswer(QStringLiteral("myok"));   // the last 30 days hold no bill
    RunLinkedQuery(TLinkedMenu::Client, 101, 112, QStringLiteral("C1"));
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("这段时间无过账单据！")});
    TfrmQueryFareCourse* j = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TfrmQueryFareCourse*>(w))
            j = f;
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->Filter.ClientID, QStringLiteral("C1"));
    EXPECT_EQ(j->Filter.BillType, 112);
    j->close();
    // A query whose subsystem is not built says so.
    seam::queueAnswer(QStringLiteral("myok"));
    RunLinkedQuery(TLinkedMenu::Client, 16, 112, QStringLiteral("C1"));
    EXPECT_TRUE(askedTexts().value(0).contains(QStringLiteral("往来单位分析")));
}

// A journal longer than its first packet: the first screen's rows come alone and the rest after,
// and the list is whole and in order; the dataset under it, fetched in small packets through a
// filter, visits exactly the rows the filter passes, and a sort fetches every row first.
TEST_F(Journal, ALongListComesInPacketsAndIsWhole)
{
    const int n = JournalFirstPacketRows * 2 + 7;
    server.sql(QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %1) "
                              "INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, StockID, CompanyID, AuditingMan) "
                              "SELECT 900000 + i, CASE WHEN i % 3 = 0 THEN 112 ELSE 115 END, 2, '2024-03-07', 'L' || (1000 + i), 'C1', 'K1', "
                              "'00001', '00000' FROM k")
                   .arg(n));
    TfrmQueryFareCourse* j = open();
    const QStringList listed = rows(j);
    ASSERT_EQ(listed.size(), n);
    for (int i = 1; i <= n; ++i)
        EXPECT_EQ(listed[i - 1], QStringLiteral("L%1/%2/不是").arg(1000 + i).arg(i % 3 == 0 ? 112 : 115)) << i;
    EXPECT_TRUE(j->QueryDataSet->AllFetched());

    TClientDataSet* ds = j->QueryDataSet;
    auto query = [&](int packet) {
        ds->Close();
        ds->PacketRecords = packet;
        QVariant result = -1;
        EXPECT_TRUE(j->QueryJournal(j->Filter, QStringLiteral("00001"), QStringLiteral("BillID"), 0, 2, QStringLiteral("All"),
                                    QStringLiteral("00000"), result));
        EXPECT_EQ(result.toInt(), 0);
        ds->Open();
    };
    query(10);
    EXPECT_EQ(ds->RecordCount(), 10);
    EXPECT_FALSE(ds->AllFetched());
    ds->SetFilter(QStringLiteral("BillType = 112"));
    ds->SetFiltered(true);
    int seen = 0;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        ++seen;
        EXPECT_EQ(ds->FieldByName(QStringLiteral("BillType"))->AsInteger(), 112);
    }
    EXPECT_EQ(seen, n / 3);
    EXPECT_TRUE(ds->AllFetched());
    ds->SetFiltered(false);
    ds->SetFilter(QString());
    query(10);
    ds->SetIndexFieldNames(QStringLiteral("Number"));
    EXPECT_TRUE(ds->AllFetched());
    EXPECT_EQ(ds->RecordCount(), n);
    ds->Last();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Number"))->AsString(), QStringLiteral("L%1").arg(1000 + n));
    ds->SetIndexFieldNames(QString());
}
