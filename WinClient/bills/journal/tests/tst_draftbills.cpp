// The draft list against a real TarvoServer: the batch posting's master and row checks as case
// tables on rows as the bill form stores them (base quantity, price per base unit, compared with
// the ware's purchase price per base unit; a box row posts without a false refusal); a batch run that
// posts the good drafts, names the refused one, counts both and deletes the posted drafts; a
// failed post that leaves no copy behind; a draft copied into another type, submitted to another
// operator and deleted; the bill-type and operator choosers.
#include "helper_journal.h"
#include "uDraftPostRules.h"
#include "uQueryDraftBill.h"
#include "uSelectGetBillType.h"
#include "uSelectGetOperator.h"
#include "uStringExGrid.h"
#include <QRegularExpression>
#include <QApplication>
#include <QTreeWidget>

namespace {

class Drafts : public JournalSessionTest
{
protected:
    TfrmQueryDraftBill* open()
    {
        TfrmQueryDraftBill* d = ShowDraftBills(401, 1, TFilterRecord(), true, QString());
        d->TreeView->setVisible(false);
        return d;
    }
    static QStringList numbers(TfrmQueryDraftBill* d)
    {
        QStringList out;
        for (int r = 1; r < d->MainGrid->RowCount() && d->IsDataRow(r); ++r)
            out << d->MainGrid->GetCellByColID(3, r);
        return out;
    }
    static void mark(TfrmQueryDraftBill* d, const QList<int>& rows)
    {
        for (int r = 1; r < d->MainGrid->RowCount(); ++r)
            d->MainGrid->SetRowSelected(r, rows.contains(r));
        d->MainGrid->SetRow(rows.value(0, 1));
    }
    int drafts(const QString& where = QStringLiteral("1=1"))
    {
        return int(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE Draft = 1 AND ") + where));
    }
};

} // namespace

TEST(DraftPostRules, MasterAndRowChecksInOrder)
{
    TDraftPostSettings s;
    TDraftMaster m;
    m.Number = QStringLiteral("X1");
    m.BillType = 115;
    m.StockID = QStringLiteral("K1");
    m.ClientID = QStringLiteral("C1");
    m.Date = QStringLiteral("2024-03-05");
    const auto ordinary = [](const QString&) { return true; };
    EXPECT_EQ(CheckDraftMaster(m, s, ordinary).Kind, TDraftCheck::Pass);
    struct MasterCase
    {
        std::function<void(TDraftMaster&, TDraftPostSettings&)> change;
        const char* tail;
    };
    const MasterCase masters[] = {
        {[](TDraftMaster& x, TDraftPostSettings&) { x.ClientID.clear(); }, "]的单据，必须输入往来单位!"},
        {[](TDraftMaster& x, TDraftPostSettings&) { x.StockID.clear(); }, "]的单据，必须输入仓库!"},
        {[](TDraftMaster&, TDraftPostSettings& y) { y.Item7 = true; }, "]的单据，必须输入经手人!"},
        {[](TDraftMaster& x, TDraftPostSettings&) { x.BillType = 137; x.ClientID.clear(); }, "]的单据，必须输入仓库！"},
        {[](TDraftMaster&, TDraftPostSettings& y) { y.Item89 = true; }, "]的单据，必须输入部门!"},
        {[](TDraftMaster& x, TDraftPostSettings&) { x.Date = QStringLiteral("2024-13-40"); }, "]的单据，输入日期错误！"},
        {[](TDraftMaster& x, TDraftPostSettings&) { x.BillType = 136; x.StockID2 = x.StockID; }, "]的单据，出入的仓库相同，请重新选择！"},
    };
    for (const MasterCase& c : masters) {
        TDraftMaster x = m;
        TDraftPostSettings y = s;
        c.change(x, y);
        const TDraftCheck r = CheckDraftMaster(x, y, ordinary);
        EXPECT_EQ(r.Kind, TDraftCheck::Refuse) << c.tail;
        EXPECT_EQ(r.Text, QStringLiteral("编号为:[X1") + QString::fromUtf8(c.tail));
    }

    TDraftRow row;
    row.Orientation = 1001;
    row.WareID = QStringLiteral("W0");
    row.PCodeName = QStringLiteral("A0");
    row.PLongName = QStringLiteral("average");
    // Two cases of 12 at 130 a case, as the bill form stores them: 24 pieces at 10.83.
    row.Quantity = 24;
    row.UnitNo = 1;
    row.UnitRate = 12;
    row.Price = 130.0 / 12;
    row.SumTo = 260;
    const auto serials = [] { return 0; };
    const auto into = [] { return 10.0; };
    EXPECT_EQ(CheckDraftRow(m, row, 1, s, serials, into).Kind, TDraftCheck::Pass);
    struct RowCase
    {
        std::function<void(TDraftMaster&, TDraftRow&, TDraftPostSettings&)> change;
        TDraftCheck::TKind kind;
        const char* contains;
    };
    const RowCase rows[] = {
        {[](TDraftMaster&, TDraftRow& r, TDraftPostSettings&) { r.Quantity = 0; }, TDraftCheck::Refuse, "]的单据，数量不能为0或小于0"},
        {[](TDraftMaster&, TDraftRow& r, TDraftPostSettings&) { r.ProduceDate = QStringLiteral("x"); }, TDraftCheck::Refuse, "第 1 行生产日期录入错误!"},
        {[](TDraftMaster&, TDraftRow& r, TDraftPostSettings& y) { y.Item156 = true; r.Discount = 1.2; }, TDraftCheck::Refuse, "折扣必须小于等于1!"},
        {[](TDraftMaster&, TDraftRow& r, TDraftPostSettings&) { r.Tax = 1; }, TDraftCheck::Refuse, "税率必须小于100!"},
        {[](TDraftMaster&, TDraftRow& r, TDraftPostSettings&) { r.Tax = -0.01; }, TDraftCheck::Refuse, "第 1 行录入错误!"},
        {[](TDraftMaster&, TDraftRow& r, TDraftPostSettings&) { r.SumTo = 0; }, TDraftCheck::Refuse, "行单价或金额录入错误!"},
        {[](TDraftMaster& x, TDraftRow& r, TDraftPostSettings&) { x.StockID.clear(); r.StockID.clear(); x.BillType = 163; },
         TDraftCheck::Pass, ""},
        {[](TDraftMaster& x, TDraftRow& r, TDraftPostSettings&) { x.BillType = 113; x.StockID.clear(); r.StockID.clear(); },
         TDraftCheck::Refuse, "行录入错误,必须录入仓库!"},
        // Lent goods sold take no goods from a store; a transfer at a new price reads the store its
        // goods leave, the row's second store.
        {[](TDraftMaster& x, TDraftRow& r, TDraftPostSettings&) { x.StockID.clear(); r.StockID.clear(); x.BillType = 166; },
         TDraftCheck::Pass, ""},
        {[](TDraftMaster& x, TDraftRow& r, TDraftPostSettings&) { x.BillType = 137; x.StockID.clear(); r.StockID2.clear(); },
         TDraftCheck::Refuse, "行录入错误,必须录入仓库!"},
        {[](TDraftMaster& x, TDraftRow& r, TDraftPostSettings&) { x.BillType = 137; x.StockID.clear(); r.StockID.clear();
                                                                 r.StockID2 = QStringLiteral("K1"); },
         TDraftCheck::Pass, ""},
        {[](TDraftMaster&, TDraftRow& r, TDraftPostSettings&) { r.StrictSerial = 1; }, TDraftCheck::Refuse, "和数量不等,不能过账!"},
        // 115 a case is 9.58 a piece: below the purchase price of 10, though 115 > 10.
        {[](TDraftMaster&, TDraftRow& r, TDraftPostSettings& y) { r.Price = 115.0 / 12; y.Item16 = true; }, TDraftCheck::Refuse, "售价低于进价，不允许过账！"},
        {[](TDraftMaster&, TDraftRow& r, TDraftPostSettings& y) { r.Price = 115.0 / 12; y.Item61 = true; }, TDraftCheck::Ask, "售价低于进价，是否继续过账?"},
        // The message speaks of the case: its price and the purchase price of 12 pieces.
        {[](TDraftMaster&, TDraftRow& r, TDraftPostSettings& y) { r.Price = 115.0 / 12; y.Item61 = true; }, TDraftCheck::Ask,
         "最近进价：120\n本次售价：115"},
        {[](TDraftMaster&, TDraftRow& r, TDraftPostSettings&) { r.Price = 115.0 / 12; }, TDraftCheck::Pass, ""},
        {[](TDraftMaster&, TDraftRow& r, TDraftPostSettings& y) { r.Price = 120.0 / 12; y.Item16 = true; }, TDraftCheck::Pass, ""},
        {[](TDraftMaster& x, TDraftRow& r, TDraftPostSettings&) { x.BillType = 112; r.Price = 150.0 / 12; }, TDraftCheck::Ask, "进价异常，是否继续过账?"},
        {[](TDraftMaster& x, TDraftRow& r, TDraftPostSettings&) { x.BillType = 112; r.Price = 140.0 / 12; }, TDraftCheck::Pass, ""},
        {[](TDraftMaster& x, TDraftRow& r, TDraftPostSettings&) { x.BillType = 112; r.Price = 90.0 / 12; }, TDraftCheck::Ask, "进价异常"},
    };
    int i = 0;
    for (const RowCase& c : rows) {
        TDraftMaster x = m;
        TDraftRow r = row;
        TDraftPostSettings y = s;
        c.change(x, r, y);
        const TDraftCheck got = CheckDraftRow(x, r, 1, y, serials, into);
        EXPECT_EQ(got.Kind, c.kind) << "case " << i << " " << got.Text.toStdString();
        EXPECT_TRUE(got.Text.contains(QString::fromUtf8(c.contains))) << "case " << i << " " << got.Text.toStdString();
        ++i;
    }
    // Without the right to see costs the same checks come from the server's comparison (here
    // the same sums as the server's), the purchase price is never asked, and a question shows
    // "..." for it.
    i = 0;
    for (const RowCase& c : rows) {
        TDraftMaster x = m;
        TDraftRow r = row;
        TDraftPostSettings y = s;
        y.SeePurchasePrice = false;
        c.change(x, r, y);
        const auto hiddenInto = [] {
            ADD_FAILURE() << "the purchase price was asked without the right to see it";
            return 10.0;
        };
        const auto compare = [](double unitPrice, int mode) {
            return mode == 0 ? int(10.0 > unitPrice + 1e-9) : int(unitPrice > 12 + 1e-9 || unitPrice < 8 - 1e-9);
        };
        const TDraftCheck got = CheckDraftRow(x, r, 1, y, serials, hiddenInto, compare);
        EXPECT_EQ(got.Kind, c.kind) << "hidden case " << i << " " << got.Text.toStdString();
        // The figure the operator may not see reads "..." in the expected text too.
        const QString want = QString::fromUtf8(c.contains).replace(QRegularExpression(QStringLiteral("最近进价：[^\n]*")),
                                                                   QStringLiteral("最近进价：..."));
        EXPECT_TRUE(got.Text.contains(want)) << "hidden case " << i << " " << got.Text.toStdString();
        if (got.Kind == TDraftCheck::Ask && got.Text.contains(QStringLiteral("最近进价")))
            EXPECT_TRUE(got.Text.contains(QStringLiteral("最近进价：...\n"))) << got.Text.toStdString();
        ++i;
    }
    // A purchase price of 0 skips the test; a negative quantity passes the zero checks.
    TDraftMaster buy = m;
    buy.BillType = 112;
    TDraftRow neg = row;
    neg.Quantity = -2;
    EXPECT_EQ(CheckDraftRow(buy, neg, 1, s, serials, [] { return 0.0; }).Kind, TDraftCheck::Pass);
    EXPECT_TRUE(PostResultText(4).isEmpty()) << "only negative answers fail";
    EXPECT_EQ(PostResultText(-1), QStringLiteral("库存数量不够"));
    EXPECT_EQ(PostResultText(-77), QStringLiteral("该张批量过账失败，请手工过账！"));
    EXPECT_TRUE(BatchPostReport(1, 1).contains(QStringLiteral("1张草稿没有过账")));
}

TEST_F(Drafts, BatchPostCountsPostsAndLeavesNoCopyOnFailure)
{
    posted(112, "W0", 5, 50);
    const qint64 good = draft(115, "W0", 2, 60);
    const qint64 noClient = draft(115, "W0", 1, 30);
    server.sql(QStringLiteral("UPDATE AAAAABG SET ClientID = '' WHERE BillID = %1").arg(noClient));
    const qint64 tooMany = draft(115, "W1", 100, 3000);
    TfrmQueryDraftBill* d = open();
    ASSERT_EQ(numbers(d), (QStringList{QStringLiteral("N%1").arg(good), QStringLiteral("N%1").arg(noClient), QStringLiteral("N%1").arg(tooMany)}));
    mark(d, {1, 2, 3});
    seam::queueAnswer(QStringLiteral("myok"));   // post all
    for (int i = 0; i < 3; ++i)
        seam::queueAnswer(QStringLiteral("myok"));
    d->tbJobClick();
    const QStringList asked = askedTexts();
    ASSERT_EQ(asked.size(), 4) << asked.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(asked[1], QStringLiteral("编号为:[N%1]的单据，必须输入往来单位!").arg(noClient));
    EXPECT_EQ(asked[2], QStringLiteral("库存数量不够"));
    EXPECT_TRUE(asked[3].contains(QStringLiteral("1张草稿过账成功，2张草稿没有过账")));
    EXPECT_EQ(d->LastPosted, 1);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE Draft = 2 AND BillType = 115")), 1);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE Draft = 3")), 0) << "no copy outlives a failed post";
    EXPECT_EQ(numbers(d), (QStringList{QStringLiteral("N%1").arg(noClient), QStringLiteral("N%1").arg(tooMany)}));
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SUM(Quantity) FROM AAAAAEY WHERE WareID = 'W0'")), 3);
    EXPECT_EQ(num(QStringLiteral("SELECT BakBillID FROM AAAAABG WHERE Draft = 2 AND BillType = 115")), good) << "the posted bill names its draft";
    if (qEnvironmentVariableIsSet("MERX_SHOT_DIR"))
        d->grab().save(qEnvironmentVariable("MERX_SHOT_DIR") + QStringLiteral("/drafts.png"));
    d->close();
}

// A box of 12 sold at 200 is stored as 12 pieces at 16.67: with sales below the purchase price
// refused (item 16) and a purchase price of 10 a piece, it posts; a box bought at 200 asks
// nothing about its purchase price of 16.67 a piece.
TEST_F(Drafts, BoxRowsPostWithoutFalsePriceChecks)
{
    posted(112, "W0", 30, 300);
    const qint64 sale = draft(115, "W0", 12, 200);
    server.sql(QStringLiteral("UPDATE AAAAAFT SET IntoPrice = 200.0 / 12 WHERE SelfID = 'W0';"
                              "UPDATE AAAAAAR SET UnitNo = 1, UnitRate = 12 WHERE BillID = %1").arg(sale));
    const qint64 buy = draft(112, "W0", 12, 200);
    server.sql(QStringLiteral("UPDATE AAAAAAR SET UnitNo = 1, UnitRate = 12 WHERE BillID = %1").arg(buy));
    SysConfigCache[16] = true;
    TfrmQueryDraftBill* d = open();
    mark(d, {1, 2});
    seam::queueAnswer(QStringLiteral("myok"));   // post both
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    d->tbJobClick();
    const QStringList asked = askedTexts();
    EXPECT_EQ(asked.size(), 2) << asked.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE Draft = 2 AND BakBillID IN (%1, %2)").arg(sale).arg(buy)), 2)
        << asked.join(QLatin1Char('|')).toStdString();
    d->close();
}

TEST_F(Drafts, ADraftPostedBeforeAsksFirst)
{
    posted(112, "W0", 5, 50);
    const qint64 kept = draft(115, "W0", 1, 30);
    SysConfigCache[85] = true;   // ask whether to delete after posting
    TfrmQueryDraftBill* d = open();
    mark(d, {1});
    seam::queueAnswer(QStringLiteral("myok"));   // post
    seam::queueAnswer(QStringLiteral("mycancel"));    // keep the draft
    seam::queueAnswer(QStringLiteral("myok"));
    d->tbJobClick();
    askedTexts();
    mark(d, {1});
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("mycancel"));
    seam::queueAnswer(QStringLiteral("myignore"));    // keep the number a posted bill has
    seam::queueAnswer(QStringLiteral("mycancel"));    // not again
    seam::queueAnswer(QStringLiteral("myok"));
    d->tbJobClick();
    const QStringList asked = askedTexts();
    ASSERT_EQ(asked.size(), 5) << asked.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(asked[2], QStringLiteral("在已过账的单据中已经有此单据编号，是否重新产生新编号？"));
    EXPECT_TRUE(asked[3].contains(QStringLiteral("的草稿已经过账"))) << asked[3].toStdString();
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE Draft = 2 AND BakBillID = %1").arg(kept)), 1);
    d->close();
}

TEST_F(Drafts, CopySubmitAndDelete)
{
    server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('00007', '00000', 'other');"
                              "INSERT INTO AAAAACV (PersonID) VALUES ('00007');"));
    const qint64 a = draft(115, "W0", 2, 60);
    TfrmQueryDraftBill* d = open();
    mark(d, {1});
    // The chooser lists only logistics types, its category fixed.
    seam::onAsk([](const seam::ModalRequest& r) {
        if (r.kind == QLatin1String("SelectCopyBillType")) {
            EXPECT_FALSE(r.extra.value(QStringLiteral("categoryEnabled")).toBool());
            const QStringList types = r.extra.value(QStringLiteral("types")).toStringList();
            EXPECT_TRUE(types.contains(QStringLiteral("销售退货单")));
            EXPECT_FALSE(types.contains(QStringLiteral("收款单")));
        }
    });
    seam::queueAnswer(116);
    d->tbCopyClick();
    seam::onAsk({});
    EXPECT_EQ(drafts(QStringLiteral("BillType = 116")), 1);
    EXPECT_EQ(numbers(d).size(), 2);

    mark(d, {1});
    seam::queueAnswer(QStringLiteral("mycancel"));     // keep the draft after submitting
    seam::queueAnswer(QStringLiteral("00007"));
    d->tbCommitClick();
    EXPECT_EQ(drafts(QStringLiteral("AuditingMan = '00007'")), 1);
    EXPECT_EQ(drafts(), 3);

    // Delete everything the list shows; the last deletion says the list is empty.
    ASSERT_EQ(numbers(d).size(), 3);
    mark(d, {1, 2, 3});
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    d->tbDelClick();
    EXPECT_EQ(askedTexts().last(), QStringLiteral("草稿单据已全部删空, 请确认退出!"));
    EXPECT_EQ(drafts(), 0);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillID = %1").arg(a)), 0);
    d->close();
}

TEST_F(Drafts, OperatorChooserWithNobodyElse)
{
    QString op = QStringLiteral("x");
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(SelectTargetOperator(op));
    EXPECT_TRUE(op.isEmpty());
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("没有找到其他操作员！")});
    EXPECT_TRUE(IsBillTypeOfClass(QLatin1Char('G'), 227));
    EXPECT_FALSE(IsBillTypeOfClass(QLatin1Char('G'), 171));
    EXPECT_FALSE(IsBillTypeOfClass(QLatin1Char('M'), 171));
}
