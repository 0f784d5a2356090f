// Member cards on a real TarvoServer with our card-reader simulator: a card issued and topped up
// through its dialogs; a stored-value sale of 150 on balance 100 and overdraft 20 offers 120, takes
// the card's password, and once posted the bill, the chip and the books agree; a wrong password
// refuses the card; with "MemberBalanceErrLockCard" a chip that disagrees with the books locks the
// card; a chip write that fails after the books changed is undone by a correction entry and
// reported; the card check's refusals reach the discount card; the pay grid without its card row
// refuses the card; a discount card follows the bill's amount, a saved bill brings its card back
// (a posted one keeps it whatever became of the card), the card panel opens the card, the print
// gets the member block; a top-up's numbered receipt opens from the journal; a card type's free uses are edited with the type; and the menus' entries
// are installed.
#include "../../bills/base/tests/helper_session.h"
#include "ClientDataSet.h"
#include "uBill_SellBuy.h"
#include "uBillDispatch.h"
#include "uBillsInstall.h"
#include "uEntryProcs.h"
#include "uLocalSettings.h"
#include "uMemberBill.h"
#include "uMemberCards.h"
#include "uMemberDialogs.h"
#include "helper_cardsim.h"
#include "uMembersInstall.h"
#include "uOrderBillsInstall.h"
#include "uBill_MoneyExes.h"
#include "uQueryFareCourse.h"
#include "uBillListForm.h"
#include "uSellBuyInstall.h"
#include "uServerConfig.h"
#include "uStringExGrid.h"
#include "uBillGrid.h"
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {


// The bill session, logged in for real: the card key is opened for verified sessions only.
class MemberCards : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dm = std::make_unique<TDataModule1>();
        DataModule1 = dm.get();
        ASSERT_TRUE(testkit::logInClient(*dm, server));
        std::fill(std::begin(SysConfigCache), std::end(SysConfigCache), false);
        seam::scriptModal(true);
        seam::takeAsked();
        InstallBills();
        InstallSellBuy();
        // As at start: the money bills' form before the member cards.
        InstallOrderBills();
        InstallMembers();
        server.sql(QStringLiteral(
            "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('S1', '00000', '供应商S'), ('C1', '00000', '会员C');"
            "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', '仓库K');"
            "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode) VALUES ('W1', '00000', 'W', '商品W', 0);"
            "INSERT INTO AAAAACZ (MemberTypeID, MemberTypeName, Discount, AutoDiscount, IsSaveCard, SetPerMoney, SetIntegral) "
            "VALUES (1, '储值金卡', 0, 0, 1, 10, 1)"));
        sim.useReader(QStringLiteral(MERX_CARDSIM_FOLDER));
        if (HasFatalFailure())
            return;
        state = sim.state;
        // The card, issued through its editor and topped up with 100 on the chip and in the books.
        sim.issue(QStringLiteral("C1"), 100);
        card = sim.card;
        askedTexts();
    }
    void TearDown() override
    {
        CloseMemberCardReaderGlobal();
        WriteCardReaderSetup({0, QString(), 1});
        seam::scriptModal(false);
        std::fill(std::begin(SysConfigCache), std::end(SysConfigCache), false);
        DataModule1 = nullptr;
    }
    static QStringList askedTexts()
    {
        QStringList t;
        for (const auto& r : seam::takeAsked())
            t << r.text;
        return t;
    }
    void chip(qint64 fen, bool failWrite = false) { sim.chip(fen, failWrite); }
    qint64 chipFen() { return sim.chipFen(); }
    double num(const QString& sql) { return server.scalar(sql).toDouble(); }
    double books() { return num(QStringLiteral("SELECT BalanceMoney FROM AAAAACW WHERE CardID = %1").arg(card)); }
    void fill(TfrmBillSellBuy& f, int type, const QString& partner, double qty, double price)
    {
        f.ShowBill(type, 0, QLatin1Char('E'), QLatin1Char('B'));
        f.ClientID = partner;
        f.Client_Edit->setText(partner);
        f.StockID = QStringLiteral("K1");
        f.Stock_Edit->setText(QStringLiteral("仓库K"));
        TBaseRecord w;
        w.SelfID = QStringLiteral("W1");
        w.CodeName = QStringLiteral("W");
        w.LongName = QStringLiteral("商品W");
        f.SetRowWare(w, 1);
        f.MainGrid->SetCellByColID(BillColQuantity, 1, QString::number(qty));
        f.MainGrid->SetCellByColID(BillColPrice, 1, QString::number(price));
        f.MainGrid->SetCellByColID(BillColSumTo, 1, QString::number(qty * price));
        f.CurRow = 1;
        f.CurCol = -1;
    }
    void purchase()
    {
        TfrmBillSellBuy p;
        fill(p, 112, QStringLiteral("S1"), 20, 5);
        ASSERT_EQ(p.SaveBill(0), 1);
    }
    testkit::TestServer server;
    std::unique_ptr<TDataModule1> dm;
    cardsimtest::SimCard sim;
    QString state;
    int card = 0;
};

} // namespace

TEST_F(MemberCards, StoredValueSaleOffersTheAvailableSumAndBooksChipAndBillAgree)
{
    EXPECT_DOUBLE_EQ(books(), 100);
    EXPECT_EQ(chipFen(), 10000);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 171 AND VipCardID = %1 AND Draft = 2").arg(card)), 1);
    purchase();
    TfrmBillSellBuy f;
    fill(f, 115, QStringLiteral("C1"), 10, 15);
    // 150 is more than balance 100 + overdraft 20: the card amount is asked, offering 120.
    seam::queueAnswer(QVariantMap{{QStringLiteral("result"), 1}, {QStringLiteral("value"), QStringLiteral("120.00")}});
    seam::queueAnswer(QStringLiteral("123456"));
    MemberCardClick(&f, 1);
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].kind, QStringLiteral("InputFloatBox"));
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("120.00元")));
    EXPECT_EQ(asked[0].extra.value(QStringLiteral("value")).toString(), QStringLiteral("120.00"));
    EXPECT_EQ(asked[1].kind, QStringLiteral("InputMemberCardNo"));
    EXPECT_EQ(asked[1].extra.value(QStringLiteral("kind")).toInt(), 3);
    EXPECT_EQ(f.VipCardID, card);
    EXPECT_TRUE(f.VipSaveFlag);
    EXPECT_DOUBLE_EQ(f.VipCardSumTo, 120);
    EXPECT_EQ(f.AccountID, QStringLiteral("00001Multi"));
    EXPECT_EQ(f.lblCardMode->text(), QStringLiteral("储值卡"));
    EXPECT_FALSE(f.CanEditGrid);
    ASSERT_EQ(f.SaveBill(0), 1);
    // Posted, the chip and the books agree: the card paid 120 of 150.
    const qint64 bill = server.scalar(QStringLiteral("SELECT BillID FROM AAAAABG WHERE BillType = 115 AND Draft = 2")).toLongLong();
    ASSERT_GT(bill, 0);
    EXPECT_DOUBLE_EQ(books(), -20);
    EXPECT_EQ(chipFen(), -2000);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT VipCardSumTo FROM AAAAABG WHERE BillID = %1").arg(bill)), 120);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SUM(SumTo) FROM AAAAACR WHERE BillID = %1").arg(bill)), -120);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SumTo FROM AAAAAAN WHERE BillID = %1 AND AccountID = '0000200007'").arg(bill)), -120);
    // The member's advance receipts are what the card holds.
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SUM(SumTo) FROM AAAAAAN WHERE AccountID = '0000200007' AND ClientID = 'C1'")), -20);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT ReceiveSumTo FROM AAAAABY WHERE SelfID = 'C1'")), 30);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT IntegralSumValue FROM AAAAACW WHERE CardID = %1").arg(card)), 15);
}

// A stored-value sale reversed from the journal gives the card its money back in the books and on
// the chip, once; undoing the reversal (Alt+U on the red copy) takes it again; reversed once more,
// books and chip still agree, and the next card sale is taken.
TEST_F(MemberCards, JournalReversalUndoAndReversalKeepBooksAndChipEqual)
{
    purchase();
    {
        TfrmBillSellBuy f;
        fill(f, 115, QStringLiteral("C1"), 4, 15);
        seam::queueAnswer(QStringLiteral("123456"));
        MemberCardClick(&f, 1);
        askedTexts();
        ASSERT_DOUBLE_EQ(f.VipCardSumTo, 60);
        ASSERT_EQ(f.SaveBill(0), 1);
    }
    ASSERT_DOUBLE_EQ(books(), 40);
    ASSERT_EQ(chipFen(), 4000);
    const qint64 sale = server.scalar(QStringLiteral("SELECT BillID FROM AAAAABG WHERE BillType = 115 AND Draft = 2")).toLongLong();
    const QString date = server.scalar(QStringLiteral("SELECT substr(Date, 1, 10) FROM AAAAABG WHERE BillID = %1").arg(sale)).toString();
    TFilterRecord filter;
    filter.BeginDate = QDate::fromString(date, Qt::ISODate).addDays(-1);
    filter.EndDate = filter.BeginDate.addDays(2);
    TfrmQueryFareCourse* j = ShowBillJournal(405, QLatin1Char('O'), filter, QString(), true);
    auto rowOf = [j](qint64 id) {
        for (int r = 1; r < j->MainGrid->RowCount() && j->IsDataRow(r); ++r)
            if (j->RowBillID(r) == id)
                return r;
        return -1;
    };
    auto reverse = [&] {
        const int r = rowOf(sale);
        ASSERT_GT(r, 0);
        for (int i = 1; i < j->MainGrid->RowCount(); ++i)
            j->MainGrid->SetRowSelected(i, i == r);
        j->MainGrid->SetRow(r);
        seam::queueAnswer(QStringLiteral("myok"));
        seam::queueAnswer(QStringLiteral("myok"));
        j->tbRedClick();
        const QStringList asked = askedTexts();
        EXPECT_EQ(asked.value(1), QStringLiteral("共有1张单据红字反冲完毕，按确认继续!")) << asked.join(QLatin1Char('|')).toStdString();
    };
    reverse();
    EXPECT_DOUBLE_EQ(books(), 100);
    EXPECT_EQ(chipFen(), 10000);
    const qint64 copy = server.scalar(QStringLiteral("SELECT BillID FROM AAAAABG WHERE Abolish = 'T'")).toLongLong();
    ASSERT_GT(rowOf(copy), 0);
    j->MainGrid->SetRow(rowOf(copy));
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    j->tbUnRedClick();
    askedTexts();
    EXPECT_DOUBLE_EQ(books(), 40);
    EXPECT_EQ(chipFen(), 4000);
    reverse();
    EXPECT_DOUBLE_EQ(books(), 100);
    EXPECT_EQ(chipFen(), 10000);
    j->close();
    // The card is taken again: its chip agrees with the books.
    TfrmBillSellBuy f;
    fill(f, 115, QStringLiteral("C1"), 2, 15);
    seam::queueAnswer(QStringLiteral("123456"));
    MemberCardClick(&f, 1);
    askedTexts();
    EXPECT_EQ(f.SaveBill(0), 1);
    EXPECT_DOUBLE_EQ(books(), 70);
    EXPECT_EQ(chipFen(), 7000);
}

TEST_F(MemberCards, WrongPasswordRefusesTheCard)
{
    TfrmBillSellBuy f;
    fill(f, 115, QStringLiteral("C1"), 2, 15);
    seam::queueAnswer(QStringLiteral("654321"));
    MemberCardClick(&f, 1);
    EXPECT_TRUE(askedTexts().contains(QStringLiteral("储值卡刷卡失败,请输入正确的密码！")));
    EXPECT_EQ(f.VipCardID, 0);
    EXPECT_FALSE(f.VipSaveFlag);
    EXPECT_TRUE(f.CanEditGrid);
    EXPECT_DOUBLE_EQ(books(), 100);
}

TEST_F(MemberCards, ChipDisagreeingWithTheBooksLocksTheCard)
{
    ASSERT_EQ(SetServerConfig(QStringLiteral("MemberBalanceErrLockCard"), QStringLiteral("1"), QString()), 0);
    chip(5000);
    TfrmBillSellBuy f;
    EXPECT_TRUE(f.LockCardOnBalanceError);
    fill(f, 115, QStringLiteral("C1"), 2, 15);
    MemberCardClick(&f, 1);
    EXPECT_TRUE(askedTexts().contains(QStringLiteral("此会员的储值卡金额和数据库中不符,将被锁卡！")));
    EXPECT_EQ(num(QStringLiteral("SELECT CardState FROM AAAAACW WHERE CardID = %1").arg(card)), 1);
    EXPECT_EQ(f.VipCardID, 0);
}

TEST_F(MemberCards, FailingChipWriteIsUndoneAndReported)
{
    chip(10000, true);
    QString holder;
    int log = 0;
    EXPECT_FALSE(ApplyCardStoredValue(QStringLiteral("VIP001"), 3, -30, 0, holder, log, false));
    EXPECT_TRUE(askedTexts().contains(QStringLiteral("写卡失败,卡内金额没有改变,本次储值卡操作已撤销！")));
    EXPECT_DOUBLE_EQ(books(), 100);
    EXPECT_EQ(chipFen(), 10000);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAACR WHERE CardID = %1 AND Kind = 5").arg(card)), 1);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SUM(SumTo) FROM AAAAACR WHERE CardID = %1").arg(card)), 100);
}

TEST_F(MemberCards, DiscountCardChecksAndPayGridWithoutTheCardRow)
{
    // A discount card of a type limited to 100 a day: a bill of 150 is refused with its limit.
    server.sql(QStringLiteral("INSERT INTO AAAAACZ (MemberTypeID, MemberTypeName, Discount, AutoDiscount, LimitSumTo) "
                              "VALUES (2, '折扣卡', 90, 1, 100);"
                              "INSERT INTO AAAAACY (MemberTypeID, DiscountBegin, DiscountEnd, DiscountRate) VALUES (2, 0, 99.99, 95), (2, 100, 999, 85);"
                              "INSERT INTO AAAAACW (CardID, CardNo, MemberTypeID, ClientID) VALUES (50, 'D50', 2, 'C1')"));
    WriteCardReaderSetup({0, QString(), 1});
    TfrmBillSellBuy f;
    fill(f, 115, QStringLiteral("C1"), 10, 15);
    EXPECT_FALSE(ApplyMemberCard(&f, QStringLiteral("D50"), false, true));
    EXPECT_TRUE(askedTexts().contains(QStringLiteral("超过此会员卡当日的消费限额(100.00元),不能使用！")));
    // A bill of 60 passes and is graded into its band.
    TfrmBillSellBuy g;
    fill(g, 115, QStringLiteral("C1"), 4, 15);
    ASSERT_TRUE(ApplyMemberCard(&g, QStringLiteral("D50"), false, true));
    EXPECT_EQ(g.lblCardDiscount->text(), QStringLiteral("95%"));
    EXPECT_TRUE(g.VipDiscFlag);
    // A viewed bill takes the card without the server's check.
    TfrmBillSellBuy v;
    fill(v, 115, QStringLiteral("C1"), 10, 15);
    v.EditMode = QLatin1Char('R');
    EXPECT_TRUE(ApplyMemberCard(&v, QStringLiteral("D50"), false, true));
    // A pay grid that lacks the card's row: the card pays nothing and says so.
    TfrmBillSellBuy p;
    fill(p, 115, QStringLiteral("C1"), 2, 15);
    p.PayGrid()->SetColCount(3);
    p.PayGrid()->SetRowCount(2);
    p.PayGrid()->SetCells(1, 1, QStringLiteral("0000100003"));
    EXPECT_FALSE(FillStoredValuePay(&p, 30));
    EXPECT_TRUE(askedTexts().contains(QStringLiteral("付款账户中没有现金或储值卡账户，不能使用储值卡付款！")));
    EXPECT_DOUBLE_EQ(p.VipCardSumTo, 0);
}

TEST_F(MemberCards, MenusReachTheirEntries)
{
    for (const char* e : {"ShowVIPCardEdit", "ShowVIPBaseInfo", "ShowCardAddMoney", "ShowIntegralDispose", "ShowIntegralSet",
                          "ShowMemberFreeWareEdit", "ShowCardHardwareSetup", "ShowCardPasswordSetup"})
        EXPECT_TRUE(HasEntryProc(QLatin1String(e))) << e;
    TfrmQueryVIPBaseInfo* list = ShowVIPBaseInfo(321, QLatin1Char('C'));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Grid->rowCount(), 1);
    EXPECT_EQ(list->Grid->item(0, 0)->text(), QStringLiteral("VIP001"));
    list->close();
    // Points by hand, then a free use added to the card.
    TfrmEditIntegralDispose d;
    d.edtCardNo->setText(QStringLiteral("VIP001"));
    d.edtPoints->setText(QStringLiteral("12"));
    ASSERT_TRUE(d.Save());
    EXPECT_EQ(d.edtTotal->text(), QStringLiteral("12"));
    TfrmAlterMemberCardPassword pw;
    pw.edtCardNo->setText(QStringLiteral("VIP001"));
    pw.edtOld->setText(QStringLiteral("bad"));
    pw.edtNew->setText(QStringLiteral("7"));
    pw.edtAgain->setText(QStringLiteral("7"));
    EXPECT_FALSE(pw.Save());
    pw.edtOld->setText(QStringLiteral("123456"));
    EXPECT_TRUE(pw.Save());
}

TEST_F(MemberCards, DiscountFollowsTheAmountAndASavedBillKeepsItsCard)
{
    server.sql(QStringLiteral("INSERT INTO AAAAACZ (MemberTypeID, MemberTypeName, Discount, AutoDiscount) VALUES (3, '分段卡', 90, 1);"
                              "INSERT INTO AAAAACY (MemberTypeID, DiscountBegin, DiscountEnd, DiscountRate) VALUES (3, 0, 99.99, 95), (3, 100, 999, 85);"
                              "INSERT INTO AAAAACW (CardID, CardNo, MemberTypeID, ClientID, HolderName) VALUES (60, 'D60', 3, 'C1', '张三')"));
    WriteCardReaderSetup({0, QString(), 1});
    purchase();
    // Swiped on a bill of 60: 95%. The quantity goes to 10 (150): the totals step grades it 85%.
    TfrmBillSellBuy f;
    fill(f, 115, QStringLiteral("C1"), 4, 15);
    ASSERT_TRUE(ApplyMemberCard(&f, QStringLiteral("D60"), false, true));
    EXPECT_EQ(f.lblCardDiscount->text(), QStringLiteral("95%"));
    f.MainGrid->SetCellByColID(BillColQuantity, 1, QStringLiteral("10"));
    f.CalcRow(f.MainGrid, f.Rows, BillColQuantity);
    EXPECT_EQ(f.lblCardDiscount->text(), QStringLiteral("85%"));
    EXPECT_DOUBLE_EQ(f.MainGrid->GetCellByColID(BillColDiscount, 1).toDouble(), 0.85);
    EXPECT_DOUBLE_EQ(f.DiscountSumToTotal, 127.5);
    EXPECT_EQ(f.VipDiscount, 85);
    // Saved as a draft and opened again for editing: the card comes back, checked and graded.
    ASSERT_EQ(f.SaveBill(1), 2);
    const int draft = f.SavedBillID;
    {
        TfrmBillSellBuy d;
        d.ShowBill(115, draft, QLatin1Char('E'), QLatin1Char('B'));
        EXPECT_EQ(d.VipCardID, 60);
        EXPECT_EQ(d.lblCardNo->text(), QStringLiteral("D60"));
        EXPECT_EQ(d.lblCardDiscount->text(), QStringLiteral("85%"));
        EXPECT_TRUE(d.pnlCardInfo->isVisibleTo(&d));
        int posted = 0;
        d.Callback = [&](QObject*, int, int choice, int id) { if (choice == 1) posted = id; };
        d.CurRow = 1;
        d.CurCol = -1;
        ASSERT_EQ(d.SaveBill(0), 1);
        ASSERT_GT(posted, 0);
    }
    const int posted = server.scalar(QStringLiteral("SELECT BillID FROM AAAAABG WHERE BillType = 115 AND Draft = 2")).toInt();
    EXPECT_EQ(num(QStringLiteral("SELECT VipCardID FROM AAAAABG WHERE BillID = %1").arg(posted)), 60);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT NowSumTo FROM AAAAACW WHERE CardID = 60")),
                     num(QStringLiteral("SELECT SUM(abs(TaxSumTo)) FROM AAAACAX WHERE BillID = %1 AND WareID <> ''").arg(posted)));
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT VIPDisCount FROM AAAAABG WHERE BillID = %1").arg(posted)), 85);
    // The posted bill keeps its card even once the card is lost; its panel opens nothing then.
    server.sql(QStringLiteral("UPDATE AAAAACW SET CardState = 1 WHERE CardID = 60"));
    TfrmBillSellBuy v;
    v.ShowBill(115, posted, QLatin1Char('I'), QLatin1Char('D'));
    EXPECT_EQ(v.VipCardID, 60);
    EXPECT_EQ(v.lblCardNo->text(), QStringLiteral("D60"));
    EXPECT_EQ(v.lblCardDiscount->text(), QStringLiteral("85%"));
    EXPECT_EQ(v.lblCardMode->text(), QStringLiteral("折扣卡"));
    askedTexts();
    auto click = [](QLabel* l) {
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(l, &e);
    };
    click(v.lblCardPoints);
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("没有此会员卡或无查看权限,请核实！")});
    // In use again: the card's editor opens on it.
    server.sql(QStringLiteral("UPDATE AAAAACW SET CardState = 0 WHERE CardID = 60"));
    QString opened;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = d->objectName() + QLatin1Char(' ') + d->windowTitle();
            watch.stop();
            d->reject();
        }
    });
    watch.start(20);
    click(v.lblCardNo);
    watch.stop();
    EXPECT_EQ(opened, QStringLiteral("TfrmEditBasicVIPCard 会员卡修改"));
    // The print gets the member block: the card, and points and value before and after the bill.
    TClientDataSet* block = QueryMemberPrintData(false, posted, 60, v.MainGrid, v.MainGrid->RowCount() - 1, 0, &v);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->objectName(), QStringLiteral("会员信息"));
    EXPECT_EQ(block->FieldByName(QStringLiteral("卡号"))->AsString(), QStringLiteral("D60"));
    EXPECT_EQ(block->FieldByName(QStringLiteral("持卡人"))->AsString(), QStringLiteral("张三"));
    EXPECT_EQ(block->FieldByName(QStringLiteral("会员类型"))->AsString(), QStringLiteral("分段卡"));
}

TEST_F(MemberCards, ACardTypeGrantsFreeUsesThroughItsEditor)
{
    TfrmEditMemberType t(1, false);
    EXPECT_EQ(t.edtFreeWares->text(), QString());
    t.edtFreeWares->setText(QStringLiteral("NOPE,1"));
    EXPECT_FALSE(t.Save());
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("计次商品有误(商品须存在且不是类别、不能重复、次数至少为1)，请修改！")});
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAACFF")), 0);
    t.edtFreeWares->setText(QStringLiteral("W1,3"));
    ASSERT_TRUE(t.Save());
    EXPECT_EQ(num(QStringLiteral("SELECT FreeCount FROM AAAACFF WHERE CardTypeID = 1 AND WareID = 'W1'")), 3);
    // Reopened, the editor shows the grant; the card of the type starts with it.
    TfrmEditMemberType again(1, false);
    EXPECT_EQ(again.edtFreeWares->text(), QStringLiteral("W1,3"));
    TfrmEditMemberFreeWareItem use(QLatin1Char('D'));
    use.edtCardNo->setText(QStringLiteral("VIP001"));
    use.edtWareID->setText(QStringLiteral("W1"));
    use.edtCount->setText(QStringLiteral("1"));
    ASSERT_TRUE(use.Save());
    EXPECT_EQ(use.edtLeft->text(), QStringLiteral("2"));
}

TEST_F(MemberCards, ATopUpReceiptIsNumberedAndOpensAsAForm)
{
    const int receipt = server.scalar(QStringLiteral("SELECT BillID FROM AAAAABG WHERE BillType = 171 AND VipCardID = %1").arg(card)).toInt();
    ASSERT_GT(receipt, 0);
    const QString number = server.scalar(QStringLiteral("SELECT Number FROM AAAAABG WHERE BillID = %1").arg(receipt)).toString();
    EXPECT_FALSE(number.isEmpty());
    // The journal's opener for money bills shows it in the money bill form: no entered rows, the
    // card's lines under 科目详情.
    ASSERT_TRUE(OpenMoneyBillProc);
    OpenMoneyBillProc(171, receipt, QLatin1Char('I'), QLatin1Char('D'), {});
    TfrmBillMoneyExes* view = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* r = qobject_cast<TfrmBillMoneyExes*>(w); r && r->BillID == receipt)
            view = r;
    ASSERT_TRUE(view);
    EXPECT_EQ(view->edtBillNumber->text(), number);
    EXPECT_TRUE(view->Rows[1].AccountID.isEmpty());
    EXPECT_EQ(view->AccountLines.size(), 2) << view->AccountLines.join(QLatin1Char('|')).toStdString();
    askedTexts();
    view->tbAccountClick();
    EXPECT_EQ(askedTexts(), QStringList{view->AccountLines.join(QLatin1Char('\r'))});
    view->close();
    // A bill the server does not have is said so.
    askedTexts();
    OpenMoneyBillProc(172, 9999, QLatin1Char('I'), QLatin1Char('D'), {});
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("这张单据不存在,可能已经被其他用户删除！")});
}

// A till's draft sale of 60 that the card paid when the till stored it (its save option 2),
// posted from the sale form: the card is charged once, chip = books; the bill keeps its card.
TEST_F(MemberCards, ATillDraftPaidByTheCardIsPostedWithoutASecondCharge)
{
    purchase();
    server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, StockID, CompanyID, VipCardID, VipSaveFlag, "
                              "VipCardSumTo, IsRetailBill, AuditingMan, OldAbolish, Abolish) VALUES (880, 115, 1, date('now'), 'C1', 'K1', "
                              "'%1', %2, 1, 100, 1, '00000', 'F', 'F');"
                              "INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, Price, DiscountPrice, TaxPrice, SumTo, "
                              "DiscountSumTo, TaxSumTo, Discount, Orientation, StockID, UnitRate) VALUES "
                              "(881, 880, 'W1', 4, 15, 15, 15, 60, 60, 60, 1, 1001, 'K1', 1);"
                              "INSERT INTO AAAAAAR (BillDetailID, BillID, AccountID, ClientID, SumTo, DiscountSumTo, TaxSumTo, Orientation) "
                              "VALUES (882, 880, '0000200007', 'C1', 60, 60, 60, 1010)")
                   .arg(GetCompanyID())
                   .arg(card));
    QString holder;
    int log = 0;
    ASSERT_TRUE(ApplyCardStoredValue(QStringLiteral("VIP001"), 3, -60, 880, holder, log, false));
    ASSERT_DOUBLE_EQ(books(), 40);
    ASSERT_EQ(chipFen(), 4000);
    askedTexts();
    TfrmBillSellBuy f;
    f.ShowBill(115, 880, QLatin1Char('E'), QLatin1Char('B'));
    EXPECT_EQ(f.VipCardID, card);
    EXPECT_DOUBLE_EQ(f.VipCardSumTo, 0) << "the till's charge stands";
    ASSERT_EQ(f.SaveBill(0), 1) << askedTexts().join('|').toStdString();
    EXPECT_DOUBLE_EQ(books(), 40);
    EXPECT_EQ(chipFen(), 4000);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAACR WHERE CardID = %1 AND Kind = 3").arg(card)), 1);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 115 AND Draft = 2 AND VipCardID = %1").arg(card)), 1);
}
