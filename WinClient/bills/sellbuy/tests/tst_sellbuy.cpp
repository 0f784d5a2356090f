// The purchase and sale bill form against a real TarvoServer: purchases, a sale, returns and
// their stock, cost and balances; a shortage refused with nothing stored; the header checks
// that stop a save before any call; a draft finished and posted; a posted bill reopened read-only;
// the opener reached through the bill dispatcher.
#include "../../base/tests/helper_session.h"
#include "TestServer.h"
#include "uBaseRecord.h"
#include "uBill_SellBuy.h"
#include "uEditBillNumberMode.h"
#include "uEditInitOver.h"
#include "uEditPayAndReceiveLimit.h"
#include "uEntryProcs.h"
#include "Dispatch.h"
#include "uBillDispatch.h"
#include "uDataModule.h"
#include "uSysIdentity.h"
#include "uSellBuyInstall.h"
#include "uBillsInstall.h"
#include "uSelectBasicForm.h"
#include "uSysPublic_Lookups.h"
#include "uMathPublic.h"
#include "uStringExGrid.h"
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QPointer>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Gives each test opened books, one supplier, one client, one store and one ware. fill types a
// one-row bill into the form, post saves it at once, and the figure helpers read the server's
// tables directly, so a test compares what the form did with what was really stored.
class SellBuy : public BillSessionTest
{
protected:
    void SetUp() override
    {
        BillSessionTest::SetUp();
        // INIOVER at 1 stands for opened books, which BooksOpenedByTheInitOverEntry checks from
        // the other side. W1 starts without stock, prices or a second unit; a test that needs
        // these adds them itself.
        server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
                                  "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('S1', '00000', '供应商S'), ('C1', '00000', '客户C');"
                                  "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', '仓库K');"
                                  "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode) VALUES ('W1', '00000', 'W', '商品W', 0)"));
    }
    // The record a picker gives for W.
    static TBaseRecord ware()
    {
        // Only the ID, code and name are set. Prices, units, tax rates, colour and size stay at
        // the record's defaults, so a test that needs them changes its own copy before handing it
        // to SetRowWare.
        TBaseRecord w;
        w.SelfID = QStringLiteral("W1");
        w.CodeName = QStringLiteral("W");
        w.LongName = QStringLiteral("商品W");
        return w;
    }
    // W comes in boxes of 12 as well; Sets are further columns of W to set.
    void boxes(const QString& Sets)
    {
        // Unit row 1 of W1 is the box of 12. Sets goes unquoted into the last UPDATE, so it must
        // be a valid, non-empty list of assignments, such as "SaleUnitNo = 1, IntoPrice = 8,
        // minPrice = 10".
        server.sql(QStringLiteral("INSERT INTO AAAAAFN (SelfID, ParentID, LongName) VALUES ('U2', '00000', '箱');"
                                  "INSERT INTO AAAAAFX (WareID, UnitRowNumber, UnitID, UnitName, UnitRate) VALUES ('W1', 1, 'U2', '箱', 12);"
                                  "UPDATE AAAAAFT SET %1 WHERE SelfID = 'W1'")
                       .arg(Sets));
    }
    // A bill of one row of W in K: quantity at price, with an amount paid or received now.
    void fill(TfrmBillSellBuy& f, int type, const QString& partner, double qty, double price, double paid)
    {
        // Bill ID 0 starts a new bill, and this comes before any field is filled. The partner and
        // store are set as IDs as well as texts, because the pickers that would turn a text into
        // an ID are not used here.
        f.ShowBill(type, 0, QLatin1Char('E'), QLatin1Char('B'));
        f.ClientID = partner;
        f.Client_Edit->setText(partner);
        f.StockID = QStringLiteral("K1");
        f.Stock_Edit->setText(QStringLiteral("仓库K"));
        // The header's store is already set at this point, since SetRowWare hands it on to the
        // row. A test that changes StockID after fill must change Rows[1].StockID too, as the
        // transfer tests do.
        f.SetRowWare(ware(), 1);
        f.MainGrid->SetCellByColID(BillColQuantity, 1, QString::number(qty));
        f.MainGrid->SetCellByColID(BillColPrice, 1, QString::number(price));
        // The cells are written directly, so the amount is worked out here: 10 at 8 gives 80.
        // QString::number keeps six significant digits, so longer figures would be rounded on
        // their way into the grid.
        f.MainGrid->SetCellByColID(BillColSumTo, 1, QString::number(qty * price));
        // Nothing paid leaves the edit empty instead of showing "0".
        f.money_edit->setText(paid != 0 ? QString::number(paid) : QString());
        f.CurRow = 1;
        f.CurCol = -1;
    }
    int post(int type, const QString& partner, double qty, double price, double paid)
    {
        TfrmBillSellBuy f;
        fill(f, type, partner, qty, price, paid);
        // SaveBill(0) posts and returns 1, or 0 when a check, an answer or the server stops it.
        // SaveBill(1) keeps a draft and returns 2. The tests below rely on these three results.
        return f.SaveBill(0);
    }
    double num(const QString& sql) { return server.scalar(sql).toDouble(); }
    // SUM over no rows is NULL in SQL; COALESCE turns that into 0, so a ware that was never in the
    // store reads as 0 pieces.
    double stockQty() { return num(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM AAAAAEY WHERE WareID = 'W1' AND StockID = 'K1'")); }
    double stockSum() { return num(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAEY WHERE WareID = 'W1' AND StockID = 'K1'")); }
    double payable() { return num(QStringLiteral("SELECT COALESCE(PayableSumTo, 0) FROM AAAAABY WHERE SelfID = 'S1'")); }
    double receivable() { return num(QStringLiteral("SELECT COALESCE(ReceiveSumTo, 0) FROM AAAAABY WHERE SelfID = 'C1'")); }
    // What the posted bills of a type booked to an account.
    double line(const QString& account, int type)
    {
        // The sum keeps its sign, so opposite bookings cancel out and a loss on the margin account
        // reads negative, as the -6 of type 156 in the consignment test.
        return num(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAAN WHERE AccountID = '%1' AND BillType = %2")
                       .arg(account)
                       .arg(type));
    }
    // The condition is appended as it stands, so "1" counts every bill. Draft = 2 marks a posted
    // bill and Draft = 1 a kept draft; many tests check that no bill remains in 1 or 3.
    int bills(const QString& where) { return num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE ") + where); }
    // Every picker that opens from here on (until seam::onAsk(nullptr)) takes its first row.
    static void pickFirstRowOfEachPicker()
    {
        // The handler stays installed for later dialogs as well, so each test that uses it removes
        // it again. Dialogs of other kinds are left alone and get their answers from the queue.
        seam::onAsk([](const seam::ModalRequest& r) {
            if (r.kind != QLatin1String("SelectBasic"))
                return;
            // The picker arrives as a QObject pointer in the request's extra values. The cast
            // gives null for another form type, which is then skipped. Row 1 is the first data
            // row, so the text typed before the pick has to bring the wanted record to the top.
            if (auto* form = qobject_cast<TfrmSelectBasic*>(r.extra.value(QStringLiteral("form")).value<QObject*>())) {
                form->MainGrid->SetRow(1);
                form->tbSelectClick();
            }
        });
    }
    // From here on the session is clerk 00001's, who holds every right but 529 (purchase prices and
    // costs), on the server and in the client while the answer lives; null when the login failed.
    std::unique_ptr<testkit::OperatorRights> clerkWithoutTheCostRight()
    {
        // The string holds seven characters for each of 600 modules, one per operation. Module m
        // starts at m * 7, so the rights of 529 lie at positions 3703 to 3709, and these are the
        // ones the loop sets to '0'.
        QString limit(600 * 7, QLatin1Char('1'));
        for (int op = 0; op < 7; ++op)
            limit[529 * 7 + op] = QLatin1Char('0');
        server.sql(QStringLiteral("INSERT OR IGNORE INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('00001', '00000', '店员');"
                                  "UPDATE AAAAADG SET CompanyID = '00000' WHERE SelfID = '00001';"
                                  "INSERT OR REPLACE INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('00001', '%1')").arg(limit));
        // The person and the rights string are stored before the login, so the new session already
        // works under them. A failed login gives null, which the callers check with ASSERT_TRUE.
        if (!testkit::verifyOperator(*dm, QStringLiteral("00001"), QString()))
            return nullptr;
        // The client's list counts operations from 1 to 7, where the server's string counts them
        // from 0 to 6. Both must leave out module 529, otherwise the client and the server would
        // disagree about what the clerk may see.
        QList<std::pair<int, int>> held;
        for (int m = 1; m < 600; ++m)
            for (int op = 1; op <= 7; ++op)
                if (m != 529)
                    held.append({m, op});
        return std::make_unique<testkit::OperatorRights>(held);
    }
};

} // namespace

TEST_F(SellBuy, PurchasesSaleAndReturnsMoveStockCostAndBalances)
{
    // Ten at 8 bring 80 into stock, and 30 paid at once leaves 50 owed to the supplier.
    EXPECT_EQ(post(112, QStringLiteral("S1"), 10, 8, 30), 1);
    EXPECT_DOUBLE_EQ(stockQty(), 10);
    EXPECT_DOUBLE_EQ(stockSum(), 80);
    EXPECT_DOUBLE_EQ(payable(), 50);
    EXPECT_EQ(post(112, QStringLiteral("S1"), 10, 10, 0), 1);
    // The second purchase adds 100 to the stock value and to the debt: 80 + 100 = 180 and 50 + 100
    // = 150. Twenty pieces now cost 9 on average, the figure that the next three bills draw on.
    EXPECT_DOUBLE_EQ(stockSum(), 180);
    EXPECT_DOUBLE_EQ(payable(), 150);
    // Four pieces leave at the average cost of 9, so 36 goes to cost of sales and 180 - 36 = 144
    // remains in stock. The client owes 4 * 15 = 60 less the 20 received, which is 40.
    EXPECT_EQ(post(115, QStringLiteral("C1"), 4, 15, 20), 1);
    EXPECT_DOUBLE_EQ(stockQty(), 16);
    EXPECT_DOUBLE_EQ(stockSum(), 144);
    EXPECT_DOUBLE_EQ(receivable(), 40);
    EXPECT_DOUBLE_EQ(line(QStringLiteral("0000400001"), 115), 36);   // cost of sales
    // The piece comes back at its cost of 9, not at its price: the stock rises from 144 to 153,
    // while the client's debt falls by the price of 15, from 40 to 25.
    EXPECT_EQ(post(116, QStringLiteral("C1"), 1, 15, 0), 1);
    EXPECT_DOUBLE_EQ(stockQty(), 17);
    EXPECT_DOUBLE_EQ(stockSum(), 153);
    EXPECT_DOUBLE_EQ(receivable(), 25);
    // Two pieces leave the stock at 9 each, 153 - 18 = 135, but the supplier's debt falls by the
    // returned price, 150 - 20 = 130.
    EXPECT_EQ(post(113, QStringLiteral("S1"), 2, 10, 0), 1);
    EXPECT_DOUBLE_EQ(stockQty(), 15);
    EXPECT_DOUBLE_EQ(stockSum(), 135);
    EXPECT_DOUBLE_EQ(payable(), 130);
    // Returned at 10 what cost 9 on average: the 2 over cost goes to the margin account.
    EXPECT_DOUBLE_EQ(line(QStringLiteral("0000500002"), 113), 2);
    EXPECT_EQ(bills(QStringLiteral("Draft IN (1, 3)")), 0);
    EXPECT_TRUE(askedTexts().isEmpty());
}

TEST_F(SellBuy, ShortageRefusedWithNothingStored)
{
    ASSERT_EQ(post(112, QStringLiteral("S1"), 2, 8, 0), 1);
    // Every bill is counted, whatever its type or state, so a half-stored sale would show as well
    // as a posted one.
    const int before = bills(QStringLiteral("1"));
    TfrmBillSellBuy f;
    fill(f, 115, QStringLiteral("C1"), 5, 15, 0);
    // Empties the record of dialogs shown so far, so the check below sees only those of the save
    // that follows. The other tests do the same before the step they look at.
    seam::takeAsked();
    EXPECT_EQ(f.SaveBill(0), 0);
    const QStringList asked = askedTexts();
    ASSERT_EQ(asked.size(), 1) << asked.join(QLatin1Char('|')).toStdString();   // the real reason only
    EXPECT_TRUE(asked.last().contains(QStringLiteral("库存数量不够")) && asked.last().contains(QStringLiteral("商品W")))
        << asked.last().toStdString();
    EXPECT_EQ(bills(QStringLiteral("1")), before);
    EXPECT_DOUBLE_EQ(stockQty(), 2);
    EXPECT_EQ(f.EditMode, QLatin1Char('E'));
    EXPECT_EQ(f.Rows[1].WareID, QStringLiteral("W1"));   // the bill is still open as it was
}

TEST_F(SellBuy, HeaderChecksStopBeforeAnyCall)
{
    // Each case takes a filled sale and breaks one thing in it. The store is cleared in the header
    // and in the row, because fill set it in both. The account case works only because 10 is
    // received now: a typed text without a chosen account matters when there is an amount.
    struct Case { const char* name; std::function<void(TfrmBillSellBuy&)> spoil; QString text; };
    const QList<Case> cases{
        {"no partner", [](TfrmBillSellBuy& f) { f.ClientID.clear(); }, QStringLiteral("必须输入往来单位!")},
        {"zero quantity", [](TfrmBillSellBuy& f) { f.MainGrid->SetCellByColID(BillColQuantity, 1, QStringLiteral("0")); },
         QStringLiteral("第 1 行录入错误!")},
        {"no store", [](TfrmBillSellBuy& f) { f.StockID.clear(); f.Rows[1].StockID.clear(); }, QStringLiteral("必须输入出货仓库!")},
        {"amount without account", [](TfrmBillSellBuy& f) { f.account_edit->setText(QStringLiteral("typed")); },
         QStringLiteral("录入了收付款金额，必须选择收付款账户！")},
        {"bad due date", [](TfrmBillSellBuy& f) { f.Edit_ToDate->setText(QStringLiteral("2026-13-40")); },
         QStringLiteral("输入日期错误！")},
    };
    for (const Case& c : cases) {
        TfrmBillSellBuy f;
        fill(f, 115, QStringLiteral("C1"), 1, 15, 10);
        c.spoil(f);
        seam::takeAsked();
        EXPECT_EQ(f.SaveBill(0), 0) << c.name;
        // The whole list is compared, so exactly one message may appear. Nothing was bought in
        // this test, so the sale also lacks stock; the exact text shows that the header check
        // spoke before the stock was looked at.
        EXPECT_EQ(askedTexts(), QStringList{c.text}) << c.name;
        EXPECT_EQ(bills(QStringLiteral("1")), 0) << c.name;
    }
}

TEST_F(SellBuy, DraftFinishedAndPostedThenReopenedReadOnly)
{
    ASSERT_EQ(post(112, QStringLiteral("S1"), 10, 8, 0), 1);
    int draftId = 0;
    {
        TfrmBillSellBuy f;
        fill(f, 115, QStringLiteral("C1"), 3, 15, 0);
        // The form goes out of scope after this block, so the draft opened below has to come from
        // the server and not from what the first form still held.
        EXPECT_EQ(f.SaveBill(1), 2);
        draftId = f.SavedBillID;
    }
    ASSERT_GT(draftId, 0);
    EXPECT_EQ(bills(QStringLiteral("Draft IN (1, 3)")), 1);

    TfrmBillSellBuy f;
    f.ShowBill(115, draftId, QLatin1Char('E'), QLatin1Char('B'));
    EXPECT_EQ(f.ClientID, QStringLiteral("C1"));
    EXPECT_EQ(f.Client_Edit->text(), QStringLiteral("客户C"));
    EXPECT_EQ(f.MainGrid->GetCellByColID(BillColQuantity, 1).toDouble(), 3);
    int posted = 0;
    // Choice 1 reports a posted bill. Its ID is taken from the callback instead of being assumed
    // equal to the draft's ID, and the read-only view below opens the bill by it.
    f.Callback = [&](QObject*, int, int choice, int id) { if (choice == 1) posted = id; };
    f.CurRow = 1;
    f.CurCol = -1;
    EXPECT_EQ(f.SaveBill(0), 1);
    ASSERT_GT(posted, 0);
    EXPECT_EQ(bills(QStringLiteral("Draft IN (1, 3)")), 0);
    EXPECT_EQ(bills(QStringLiteral("BillType = 115")), 1);
    // Only posting moves stock: ten were bought, the draft took nothing, and the posted sale takes
    // its three once.
    EXPECT_DOUBLE_EQ(stockQty(), 7);

    TfrmBillSellBuy view;
    // Modes 'I' and 'D' open the posted bill for viewing, so the grid may not be edited and the
    // stamp is there.
    view.ShowBill(115, posted, QLatin1Char('I'), QLatin1Char('D'));
    EXPECT_EQ(view.Client_Edit->text(), QStringLiteral("客户C"));
    EXPECT_EQ(view.MainGrid->GetCellByColID(BillColQuantity, 1).toDouble(), 3);
    EXPECT_FALSE(view.CanEditGrid);
    // isVisibleTo tells whether the stamp would show once the form does, so neither form has to be
    // put on the screen. The form that did the posting carries no stamp afterwards.
    EXPECT_TRUE(view.shpAuditingPic->isVisibleTo(&view));
    EXPECT_FALSE(f.shpAuditingPic->isVisibleTo(&f));
}

// A draft stores the bill's total as its footer shows it, after discount and with tax: the draft
// list shows what the bill shows.
TEST_F(SellBuy, ADraftStoresTheTotalTheBillShows)
{
    TfrmBillSellBuy f;
    fill(f, 115, QStringLiteral("C1"), 10, 240, 0);
    // The plain amount is 10 * 240 = 2400; less 10 % and with 13 % tax it becomes 2160 * 1.13 =
    // 2440.8. As this differs from the amount cell, a head total taken from the wrong column would
    // fail the test.
    f.MainGrid->SetCellByColID(BillColTaxSumTo, 1, QStringLiteral("2440.8"));
    ASSERT_EQ(f.SaveBill(1), 2);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SumTo FROM AAAAABG WHERE BillID = %1").arg(f.SavedBillID)), 2440.8);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SUM(TaxSumTo) FROM AAAAAAR WHERE BillID = %1").arg(f.SavedBillID)), 2440.8);
}

TEST_F(SellBuy, DispatcherOpensTheForm)
{
    // The installers fill the hook that the dispatcher calls. It is asserted first, because the
    // next line calls through it.
    InstallBills();
    InstallSellBuy();
    ASSERT_TRUE(OpenNewBillProc);
    EXPECT_TRUE(OpenNewBillProc(nullptr, 115, 0));
    TfrmBillSellBuy* opened = nullptr;
    // The dispatcher returns only true or false, so the new form is looked up among the
    // application's top-level windows. The test deletes it at the end, otherwise a later search of
    // this kind could find it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TfrmBillSellBuy*>(w))
            opened = f;
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->BillType, 115);
    EXPECT_EQ(opened->windowTitle(), QStringLiteral("销售出库单"));
    EXPECT_EQ(opened->money_Label->text(), QStringLiteral("收款金额"));
    delete opened;
    // Type 171 is not a bill that this opener handles, so it returns null instead of opening a
    // form with the wrong layout.
    EXPECT_EQ(OpenSellBuyBill(171, 0, QLatin1Char('B'), QLatin1Char('E'), QString(), nullptr), nullptr);
}

TEST_F(SellBuy, FilledSaleBillPicture)
{
    TfrmBillSellBuy f;
    fill(f, 115, QStringLiteral("C1"), 4, 15, 20);
    f.Client_Edit->setText(QStringLiteral("客户C"));
    f.resize(1000, 600);
    f.show();
    // fill writes cells without recalculating, so the totals are worked out here before the
    // picture is taken.
    f.CalcTotals(f.MainGrid, f.Rows);
    QApplication::processEvents();
    // The header lines: the partner at y 47, the summary at 95, the header 129 pixels high; the
    // memo line, once it holds text, at 119 with the header one line higher.
    auto top = [&f](QWidget* w) { return w->mapTo(f.pnlTop, QPoint()).y(); };
    EXPECT_EQ(top(f.Client_Edit), 47);
    EXPECT_EQ(top(f.Memo_Edit), 95);
    EXPECT_EQ(f.pnlTop->height(), 129);
    EXPECT_FALSE(f.edt_MemoOne->isVisibleTo(&f));
    f.edt_MemoOne->setText(QStringLiteral("送货上门"));
    // LayoutHead places the lines again after the memo has got its text. The new line takes 24
    // pixels: it starts at 95 + 24 = 119, and the header grows from 129 to 153.
    f.LayoutHead();
    QApplication::processEvents();
    EXPECT_EQ(top(f.edt_MemoOne), 119);
    EXPECT_EQ(f.pnlTop->height(), 153);
    const QString file = QDir::current().absoluteFilePath(QStringLiteral("sellbuy_sale.png"));
    ASSERT_TRUE(f.grab().save(file));
    // The header edits lie inside the window and do not overlap one another.
    QList<QRect> boxes;
    for (QWidget* w : QList<QWidget*>{f.Client_Edit, f.Stock_Edit, f.person_edit, f.Edit_ToDate, f.Memo_Edit, f.account_edit,
                                      f.money_edit, f.Preferential_Edit, f.edt_DefTaxRate, f.edt_MemoOne, f.edtBillNumber}) {
        // Each rectangle is converted to the form's coordinates, so edits inside different panels
        // can be compared. It is checked against those collected before it, which covers every
        // pair once.
        const QRect r(w->mapTo(&f, QPoint()), w->size());
        EXPECT_TRUE(f.rect().contains(r)) << w->objectName().toStdString();
        for (const QRect& o : boxes)
            EXPECT_FALSE(o.intersects(r)) << w->objectName().toStdString();
        boxes << r;
    }
}

TEST_F(SellBuy, HeaderAndWarePickersFillTheBill)
{
    pickFirstRowOfEachPicker();
    TfrmBillSellBuy f;
    f.ShowBill(115, 0, QLatin1Char('E'), QLatin1Char('B'));
    // The text typed in the header is what the picker searches by; PickHeader then replaces it
    // with the picked record and sets the ID. The store must be picked before the ware, because
    // the row takes its store from the header.
    f.Client_Edit->setText(QStringLiteral("客户C"));
    EXPECT_TRUE(f.PickHeader(f.Client_Edit));
    EXPECT_EQ(f.ClientID, QStringLiteral("C1"));
    f.Stock_Edit->setText(QStringLiteral("仓库K"));
    EXPECT_TRUE(f.PickHeader(f.Stock_Edit));
    EXPECT_EQ(f.StockID, QStringLiteral("K1"));
    f.MainGrid->SetCellByColID(BillColCode, 1, QStringLiteral("W"));
    EXPECT_TRUE(f.PickRowWare(1));
    EXPECT_EQ(f.Rows[1].WareID, QStringLiteral("W1"));
    EXPECT_EQ(f.MainGrid->GetCellByColID(BillColName, 1), QStringLiteral("商品W"));
    EXPECT_EQ(f.Rows[1].StockID, QStringLiteral("K1"));
    // The handler belongs to the test seam and not to this form, so it would also answer the
    // pickers of later tests if it stayed.
    seam::onAsk(nullptr);
}

TEST_F(SellBuy, WaresMarkedTogetherInThePickerTakeARowEach)
{
    // Ctrl and Shift mark several wares in the picker; each fills the next row without a ware.
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode) VALUES "
                              "('W2', '00000', 'W2', '商品W2', 0), ('W3', '00000', 'W3', '商品W3', 0)"));
    // Collects the IDs that the picker offered. When the list lacks W3, the assertion below prints
    // them. The handler holds this list by reference, so it must be removed while the list still
    // exists.
    QStringList listed;
    seam::onAsk([&](const seam::ModalRequest& r) {
        if (r.kind != QLatin1String("SelectBasic"))
            return;
        auto* form = qobject_cast<TfrmSelectBasic*>(r.extra.value(QStringLiteral("form")).value<QObject*>());
        if (!form)
            return;
        TStringExGrid* g = form->MainGrid;
        for (int row = 1; row < g->RowCount(); ++row) {
            // Row 0 is the heading, so the loop starts at 1. Link column 1 carries the ware's ID,
            // which identifies the row however the picker sorts its list.
            const QString id = g->LinkGrid()->Cells(1, row).trimmed();
            listed << id;
            if (id == QLatin1String("W1") || id == QLatin1String("W3"))
                g->SetRowSelected(row, true);
        }
        // A single select click takes over both marked rows. W2 stays unmarked between them, to
        // show that marking does not simply take a range.
        form->tbSelectClick();
    });
    TfrmBillSellBuy f;
    f.ShowBill(112, 0, QLatin1Char('E'), QLatin1Char('B'));
    EXPECT_TRUE(f.PickRowWare(1));
    seam::onAsk(nullptr);
    ASSERT_TRUE(listed.contains(QStringLiteral("W3"))) << listed.join(',').toStdString();
    QStringList wares;
    for (int row = 1; row <= 3; ++row)
        wares << f.Rows[size_t(row)].WareID;
    // W1 and W3 fill rows 1 and 2 without a gap for the unmarked W2, and row 3 stays empty.
    EXPECT_EQ(wares, (QStringList{QStringLiteral("W1"), QStringLiteral("W3"), QString()}));
    EXPECT_EQ(f.MainGrid->GetCellByColID(BillColName, 2), QStringLiteral("商品W3"));
}

// Sent on consignment, settled and taken back from the form, and the supplier's mirror: the
// partner keeps what is left at the cost it went out or came in at.
TEST_F(SellBuy, ConsignmentOutAndInSettleAndComeBackFromTheForm)
{
    auto held = [&](const char* code, const char* client) {
        // Quantity and value come back as one text, so both are compared in one step: ten pieces
        // worth 80 read "10/80.00". QString::arg replaces only %1 and %2 and leaves the printf
        // signs to the database.
        return server.scalar(QStringLiteral("SELECT printf('%g/%.2f', Quantity, SumTo) FROM tv_partner_stock WHERE Code = '%1' AND "
                                            "ClientID = '%2' AND WareID = 'W1'")
                                 .arg(QLatin1String(code), QLatin1String(client)))
            .toString();
    };
    ASSERT_EQ(post(112, QStringLiteral("S1"), 20, 8, 0), 1);
    // Twenty at 8 make a debt of 160. It is kept here because the later checks look at how each
    // supplier bill changes it.
    const double owed = payable();
    // Ten sent at cost 8, six sold at 15, two back.
    ASSERT_EQ(post(151, QStringLiteral("C1"), 10, 15, 0), 1);
    // The ten pieces leave the store at their cost of 8 and stand at 80 with the client. The price
    // of 15 on the bill plays no part until they are settled.
    EXPECT_DOUBLE_EQ(stockQty(), 10);
    EXPECT_EQ(held("9999900002", "C1"), QStringLiteral("10/80.00"));
    ASSERT_EQ(post(152, QStringLiteral("C1"), 6, 15, 0), 1);
    // Settling six books the price, 6 * 15 = 90, to the client's debt and their cost, 6 * 8 = 48,
    // to cost of sales.
    EXPECT_DOUBLE_EQ(receivable(), 90);
    EXPECT_DOUBLE_EQ(line(QStringLiteral("0000400001"), 152), 48);
    ASSERT_EQ(post(153, QStringLiteral("C1"), 2, 15, 0), 1);
    // Two pieces return at 8 each: the store goes from 10 to 12 pieces and from 80 to 96, and the
    // client keeps the last two at 16.
    EXPECT_DOUBLE_EQ(stockQty(), 12);
    EXPECT_DOUBLE_EQ(stockSum(), 96);
    EXPECT_EQ(held("9999900002", "C1"), QStringLiteral("2/16.00"));
    // The three bills' bookings to this account net to what the client still holds: 80 sent out,
    // less 48 settled, less 16 returned, leaves 16. This must agree with the holding of "2/16.00"
    // checked above.
    EXPECT_DOUBLE_EQ(line(QStringLiteral("0000100008"), 151) + line(QStringLiteral("0000100008"), 152)
                         + line(QStringLiteral("0000100008"), 153),
                     16);
    // The mirror: ten received at 9, six settled at 10, two returned at the store's average.
    ASSERT_EQ(post(155, QStringLiteral("S1"), 10, 9, 0), 1);
    // Ten received at 9 add 90 to the 96 in stock. The supplier's balance does not move yet, since
    // goods taken in on consignment are owed only once they are settled.
    EXPECT_DOUBLE_EQ(stockSum(), 186);
    EXPECT_DOUBLE_EQ(payable(), owed);
    ASSERT_EQ(post(156, QStringLiteral("S1"), 6, 10, 0), 1);
    // Six settled at 10 are owed at 60, but they came in at 9, which is 54. The 6 paid beyond that
    // goes to the margin account as a negative amount.
    EXPECT_DOUBLE_EQ(payable(), owed + 60);
    EXPECT_DOUBLE_EQ(line(QStringLiteral("0000500002"), 156), -6);
    ASSERT_EQ(post(157, QStringLiteral("S1"), 2, 9, 0), 1);
    EXPECT_DOUBLE_EQ(stockQty(), 20);
    // The store now holds 22 pieces worth 186, so two of them leave at 2 * 186 / 22 = 16.91, and
    // 186 - 16.91 = 169.09 remains.
    EXPECT_DOUBLE_EQ(stockSum(), 169.09);
    // The supplier's holding counts at the 9 it came in at: 10 - 6 - 2 = 2 pieces, worth 18. The
    // two returned were worth 18 there but only 16.91 in the store, and the 1.09 between goes to
    // the margin.
    EXPECT_EQ(held("9999900003", "S1"), QStringLiteral("2/18.00"));
    EXPECT_DOUBLE_EQ(line(QStringLiteral("0000500002"), 157), 1.09);
    // Nothing is left as a draft.
    EXPECT_EQ(bills(QStringLiteral("Draft = 1")), 0);
}

// Transfers at a new price name the store the goods leave in the header's second store, as a
// paying bill names its account there: posted from the form they move between the two stores at
// the bill's price, the difference to the margin; a missing or same second store stops the save
// before any call; a draft keeps its second store.
TEST_F(SellBuy, TransfersAtANewPriceLeaveTheSecondStoreNamedInTheHeader)
{
    server.sql(QStringLiteral("INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K2', '00000', '仓库K2')"));
    ASSERT_EQ(post(112, QStringLiteral("S1"), 20, 8, 0), 1);
    auto stock = [&](const char* store) {
        return server.scalar(QStringLiteral("SELECT printf('%g/%.2f', COALESCE(SUM(Quantity), 0), COALESCE(SUM(SumTo), 0)) FROM "
                                            "AAAAAEY WHERE WareID = 'W1' AND StockID = '%1'")
                                 .arg(QLatin1String(store)))
            .toString();
    };
    // The form by type: a transfer shows its second store where the account stands, and no money.
    {
        TfrmBillSellBuy f;
        f.ShowBill(137, 0, QLatin1Char('E'), QLatin1Char('B'));
        EXPECT_FALSE(f.Client_Edit->isVisibleTo(&f));
        EXPECT_TRUE(f.begin_stock_edit->isVisibleTo(&f));
        EXPECT_FALSE(f.money_edit->isVisibleTo(&f));
        EXPECT_EQ(f.HeadEdit(QStringLiteral("begin_stock_edit")), f.begin_stock_edit);
        // The same form is shown again with another type, which proves that the fields switch in
        // both directions and that nothing is left over from the transfer's layout.
        f.ShowBill(150, 0, QLatin1Char('E'), QLatin1Char('B'));
        EXPECT_TRUE(f.Client_Edit->isVisibleTo(&f));
        EXPECT_FALSE(f.begin_stock_edit->isVisibleTo(&f));
        EXPECT_TRUE(f.money_edit->isVisibleTo(&f));
    }
    // StockID is the store that receives the goods and StockID2 the one they leave. Both cases
    // send to K2; the first leaves the source empty, the second names K2 again.
    struct Case { const char* name; QString from; QString text; };
    for (const Case& c : QList<Case>{{"no second store", QString(), QStringLiteral("必须输入发货仓库!")},
                                     {"the same store", QStringLiteral("K2"), QStringLiteral("出入的仓库相同，请重新选择！")}}) {
        TfrmBillSellBuy f;
        fill(f, 137, QString(), 5, 10, 0);
        // fill put K1 into the header and the row, so both are changed; otherwise the row would
        // still name the old store.
        f.StockID = QStringLiteral("K2");
        f.Rows[1].StockID = QStringLiteral("K2");
        f.StockID2 = c.from;
        seam::takeAsked();
        EXPECT_EQ(f.SaveBill(0), 0) << c.name;
        EXPECT_EQ(askedTexts(), QStringList{c.text}) << c.name;
        EXPECT_EQ(bills(QStringLiteral("BillType = 137")), 0) << c.name;
    }
    // 137 without a partner: five from K1 into K2 at 10, cost 8.
    {
        TfrmBillSellBuy f;
        fill(f, 137, QString(), 5, 10, 0);
        f.StockID = QStringLiteral("K2");
        f.Rows[1].StockID = QStringLiteral("K2");
        f.StockID2 = QStringLiteral("K1");
        f.begin_stock_edit->setText(QStringLiteral("仓库K"));
        seam::takeAsked();
        EXPECT_EQ(f.SaveBill(0), 1) << askedTexts().join(QLatin1Char('|')).toStdString();
    }
    // K1 gives up five pieces at its cost, 160 - 40 = 120, and K2 takes them in at the bill's
    // price, 5 * 10 = 50. The 10 between the two goes to the margin.
    EXPECT_EQ(stock("K1"), QStringLiteral("15/120.00"));
    EXPECT_EQ(stock("K2"), QStringLiteral("5/50.00"));
    EXPECT_DOUBLE_EQ(line(QStringLiteral("0000500002"), 137), 10);
    // 223 to a shop: two back from K2 into K1 at 12, kept as a draft and posted from the reopened draft.
    int draftId = 0;
    {
        TfrmBillSellBuy f;
        fill(f, 223, QStringLiteral("C1"), 2, 12, 0);
        // fill already made K1 the receiving store, so only the source has to be named. The form
        // is closed after the draft is kept, and the second store must therefore be read back from
        // the server.
        f.StockID2 = QStringLiteral("K2");
        f.begin_stock_edit->setText(QStringLiteral("仓库K2"));
        EXPECT_EQ(f.SaveBill(1), 2);
        draftId = f.SavedBillID;
    }
    ASSERT_GT(draftId, 0);
    TfrmBillSellBuy f;
    f.ShowBill(223, draftId, QLatin1Char('E'), QLatin1Char('B'));
    EXPECT_EQ(f.StockID2, QStringLiteral("K2"));
    EXPECT_EQ(f.begin_stock_edit->text(), QStringLiteral("仓库K2"));
    EXPECT_EQ(f.Client_Label->text(), QStringLiteral("配送门店"));
    f.CurRow = 1;
    f.CurCol = -1;
    seam::takeAsked();
    EXPECT_EQ(f.SaveBill(0), 1) << askedTexts().join(QLatin1Char('|')).toStdString();
    // The two pieces leave K2 at 10 each, 50 - 20 = 30, and reach K1 at 12 each, 120 + 24 = 144.
    // The margin takes 24 - 20 = 4.
    EXPECT_EQ(stock("K2"), QStringLiteral("3/30.00"));
    EXPECT_EQ(stock("K1"), QStringLiteral("17/144.00"));
    EXPECT_DOUBLE_EQ(line(QStringLiteral("0000500002"), 223), 4);
    EXPECT_EQ(bills(QStringLiteral("Draft IN (1, 3)")), 0);
}

// A type that settles no balance sends no money, even an amount left in its hidden edit (as an
// older draft's money row fills it): goods consigned out post, and no money row is kept.
TEST_F(SellBuy, ATypeWithoutABalanceSendsNoMoney)
{
    ASSERT_EQ(post(112, QStringLiteral("S1"), 10, 8, 0), 1);
    TfrmBillSellBuy f;
    fill(f, 151, QStringLiteral("C1"), 2, 15, 30);
    // fill put 30 into the money edit although this type hides it. The checks below show that the
    // hidden amount reaches neither a money row nor the client's balance.
    EXPECT_FALSE(f.money_edit->isVisibleTo(&f));
    seam::takeAsked();
    EXPECT_EQ(f.SaveBill(0), 1) << askedTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(bills(QStringLiteral("BillType = 151 AND Draft = 2")), 1);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAAAN WHERE BillType = 151 AND Orientation IN (1010, 1011)")), 0);
    EXPECT_DOUBLE_EQ(receivable(), 0);
}

TEST_F(SellBuy, PostingNeedsThePostingRight)
{
    ASSERT_EQ(post(112, QStringLiteral("S1"), 5, 8, 0), 1);
    // The purchase above is posted first, because from here on only operations 1 and 2 of type 115
    // are held. Operation 3 is the one that posting asks for.
    testkit::OperatorRights rights({{115, 1}, {115, 2}});
    TfrmBillSellBuy f;
    fill(f, 115, QStringLiteral("C1"), 1, 15, 0);
    seam::takeAsked();
    EXPECT_EQ(f.PostBill(), 0);
    EXPECT_EQ(askedTexts().size(), 1);
    EXPECT_EQ(bills(QStringLiteral("BillType = 115")), 0);
    // The same form posts once the right is there, so the refusal left the typed bill as it was.
    rights.allow(115, 3);
    EXPECT_EQ(f.PostBill(), 1);
    EXPECT_EQ(bills(QStringLiteral("BillType = 115 AND Draft = 2")), 1);
}

TEST_F(SellBuy, PostedNumberAndLatePostingDateAsk)
{
    {
        TfrmBillSellBuy f;
        fill(f, 112, QStringLiteral("S1"), 5, 8, 0);
        f.edtBillNumber->setText(QStringLiteral("JH-7"));
        ASSERT_EQ(f.PostBill(), 1);
    }
    TfrmBillSellBuy f;
    fill(f, 112, QStringLiteral("S1"), 1, 8, 0);
    f.edtBillNumber->setText(QStringLiteral("JH-7"));
    seam::takeAsked();
    // The queued answer goes to the next dialog. Cancel stops the post, so the bill count stays at
    // one.
    seam::queueAnswer(QStringLiteral("mycancel"));
    EXPECT_EQ(f.PostBill(), 0);
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("在已过账的单据中已经有此单据编号，是否重新产生新编号？")});
    EXPECT_EQ(bills(QStringLiteral("1")), 1);
    // Answered this way, the bill posts under the number it has, and two posted bills then share
    // JH-7. A number that is already in use is questioned, not forbidden.
    seam::queueAnswer(QStringLiteral("myignore"));
    EXPECT_EQ(f.PostBill(), 1);
    EXPECT_EQ(bills(QStringLiteral("Number = 'JH-7'")), 2);

    // Item 32: a bill dated more than 6 days after the last posting asks; Cancel stops.
    SysConfigCache[32] = true;
    TfrmBillSellBuy late;
    fill(late, 112, QStringLiteral("S1"), 1, 8, 0);
    // Thirty days ahead is well past the six that are allowed without a question, so the test does
    // not depend on the exact limit.
    late.edtBillDate->setText(QDate::currentDate().addDays(30).toString(Qt::ISODate));
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("mycancel"));
    EXPECT_EQ(late.PostBill(), 0);
    const QStringList asked = askedTexts();
    // Looks for this question among all that were asked, since other questions may come up in the
    // same post.
    EXPECT_TRUE(asked.contains(QStringLiteral("这张单据的日期比上次的过账日期超过7天，是否还要继续过账？")))
        << asked.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(bills(QStringLiteral("1")), 2);
}

TEST_F(SellBuy, SalePricesBelowPurchaseOrMinimumPrice)
{
    ASSERT_EQ(post(112, QStringLiteral("S1"), 20, 8, 0), 1);
    server.sql(QStringLiteral("UPDATE AAAAAFT SET IntoPrice = 8, minPrice = 12 WHERE SelfID = 'W1'"));
    // items lists the settings switched on for the case. result is SaveBill's return value and
    // also the number of sales added, which is why the loop can check for before + c.result.
    struct Case
    {
        const char* name;
        QList<int> items;
        double price;
        QStringList answers;
        int result;
        QString asked;   // a part of the last question; empty: nothing asked
    };
    // Purchase price 8 and minimum price 12 set the two borders; a price equal to a border passes,
    // only one below it is stopped or questioned. Four of the eight cases post one piece each, so
    // the 20 pieces bought are enough and no shortage gets in the way.
    const QList<Case> cases{
        {"below purchase, item 16 refuses", {16}, 7, {}, 0, QStringLiteral("售价低于进价，不允许过账！")},
        {"below purchase, item 61 No", {61}, 7, {QStringLiteral("mycancel")}, 0, QStringLiteral("售价低于进价，是否继续过账?")},
        {"below purchase, item 61 Yes", {61}, 7, {QStringLiteral("myok")}, 1, QStringLiteral("\r最近进价：8")},
        {"equal to purchase passes", {16}, 8, {}, 1, QString()},
        {"below minimum, item 86 Cancel", {86}, 10, {QStringLiteral("mycancel")}, 0,
         QStringLiteral("商品售价低于设定的最低售价，是继续执行该操作？")},
        {"below minimum, item 86 OK", {86}, 10, {QStringLiteral("myok")}, 1, QStringLiteral("\r最低售价：12")},
        {"below minimum, item 87 refuses", {87}, 10, {QStringLiteral("myok")}, 0, QStringLiteral("\r本次售价：10")},
        {"at minimum passes", {86, 87}, 12, {}, 1, QString()},
    };
    for (const Case& c : cases) {
        // The settings cache is shared by all forms, so each case clears it before switching on
        // its own items. Without this the item of an earlier case would still refuse or ask.
        std::fill(std::begin(SysConfigCache), std::end(SysConfigCache), false);
        for (int i : c.items)
            SysConfigCache[i] = true;
        const int before = bills(QStringLiteral("BillType = 115"));
        TfrmBillSellBuy f;
        fill(f, 115, QStringLiteral("C1"), 1, c.price, 0);
        seam::takeAsked();
        for (const QString& a : c.answers)
            seam::queueAnswer(a);
        EXPECT_EQ(f.SaveBill(0), c.result) << c.name;
        const QStringList asked = askedTexts();
        if (c.asked.isEmpty())
            EXPECT_TRUE(asked.isEmpty()) << c.name << ": " << asked.join(QLatin1Char('|')).toStdString();
        else
            EXPECT_TRUE(!asked.isEmpty() && asked.first().contains(c.asked))
                << c.name << ": " << asked.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(bills(QStringLiteral("BillType = 115")), before + c.result) << c.name;
        // An answer left over would mean that the expected dialog did not come, and it would go to
        // the first dialog of the next case.
        EXPECT_EQ(seam::pendingAnswers(), 0) << c.name;
        seam::scriptModal(true);   // drops what a failed case left queued
    }
}

// A clerk who may not see costs reads no purchase price, yet item 16 stops his sale below it and
// item 61 asks with "..." for the price: the server answers the comparison.
TEST_F(SellBuy, AClerkWithoutTheCostRightIsStillHeldToThePurchasePrice)
{
    // Stock is bought while the session still holds every right; the change to the clerk comes
    // after it.
    ASSERT_EQ(post(112, QStringLiteral("S1"), 20, 8, 0), 1);
    server.sql(QStringLiteral("UPDATE AAAAAFT SET IntoPrice = 8 WHERE SelfID = 'W1'"));
    const auto rights = clerkWithoutTheCostRight();
    // The object must live to the end of the test, because the client's restricted rights last
    // only as long as it does.
    ASSERT_TRUE(rights);
    QString price;
    GetWareFieldValue(QStringLiteral("W1"), QStringLiteral("IntoPrice"), price);
    // First shows that the clerk cannot read the price at all. The refusals below can therefore
    // not come from a comparison made with the figure on the client.
    EXPECT_TRUE(StrToFloatDef0(price) == 0) << "the clerk read the purchase price " << price.toStdString();
    struct Case
    {
        const char* name;
        int item;
        double price;
        QStringList answers;
        int result;
        QString asked;
    };
    // The purchase price is 8. A sale at 7 is refused under item 16, or questioned under item 61
    // with the price masked but the clerk's own price shown; a sale at 8 passes.
    for (const Case& c : {Case{"item 16 refuses", 16, 7, {}, 0, QStringLiteral("售价低于进价，不允许过账！")},
                          Case{"item 61 asks without the price", 61, 7, {QStringLiteral("mycancel")}, 0,
                               QStringLiteral("售价低于进价，是否继续过账?\r最近进价：...\r本次售价：7")},
                          Case{"at the purchase price it passes", 16, 8, {}, 1, QString()}}) {
        std::fill(std::begin(SysConfigCache), std::end(SysConfigCache), false);
        SysConfigCache[c.item] = true;
        const int before = bills(QStringLiteral("BillType = 115"));
        TfrmBillSellBuy f;
        fill(f, 115, QStringLiteral("C1"), 1, c.price, 0);
        seam::takeAsked();
        for (const QString& a : c.answers)
            seam::queueAnswer(a);
        EXPECT_EQ(f.SaveBill(0), c.result) << c.name;
        const QStringList asked = askedTexts();
        if (c.asked.isEmpty())
            EXPECT_TRUE(asked.isEmpty()) << c.name << ": " << asked.join(QLatin1Char('|')).toStdString();
        else
            EXPECT_TRUE(!asked.isEmpty() && asked.first().contains(c.asked)) << c.name << ": " << asked.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(bills(QStringLiteral("BillType = 115")), before + c.result) << c.name;
        seam::scriptModal(true);
    }
}

TEST_F(SellBuy, BelowZeroAsksWhenAllowedAndCostOutOfLineAsks)
{
    ASSERT_EQ(post(112, QStringLiteral("S1"), 2, 8, 0), 1);
    // Selling below zero has to be allowed in the server's table as well as in the client's cache:
    // the cache makes the form ask, and the table lets the server accept the bill.
    server.sql(QStringLiteral("INSERT OR REPLACE INTO AAAAAFQ (\"Order\", STATS) VALUES (83, 1)"));
    SysConfigCache[83] = true;
    {
        TfrmBillSellBuy f;
        fill(f, 115, QStringLiteral("C1"), 5, 15, 0);
        seam::takeAsked();
        seam::queueAnswer(QStringLiteral("mycancel"));
        EXPECT_EQ(f.SaveBill(0), 0);
        const QStringList asked = askedTexts();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].startsWith(QStringLiteral("商品出现负库存，请确定是否要继续过账？\r商品编号：W\r商品全名：商品W\r当前库存：2")))
            << asked[0].toStdString();
        EXPECT_EQ(bills(QStringLiteral("BillType = 115")), 0);
        // The cancelled bill is still in the form, so a second save of the same bill asks again
        // and this time goes through, leaving 2 - 5 = -3 in stock.
        seam::queueAnswer(QStringLiteral("myok"));
        EXPECT_EQ(f.SaveBill(0), 1);
    }
    EXPECT_DOUBLE_EQ(stockQty(), -3);
    EXPECT_EQ(bills(QStringLiteral("BillType = 115")), 1);

    // Item 84: a stock-out whose cost is far from the latest purchase price asks.
    SysConfigCache[83] = false;
    SysConfigCache[84] = true;
    // Brings the stock from -3 to 7, so the sale below meets only the question about its cost.
    ASSERT_EQ(post(112, QStringLiteral("S1"), 10, 8, 0), 1);
    // All goods were bought at 8, so a latest purchase price of 20 puts their cost far out of
    // line. It is set after the purchase, since posting a purchase can write this price itself.
    server.sql(QStringLiteral("UPDATE AAAAAFT SET IntoPrice = 20 WHERE SelfID = 'W1'"));
    TfrmBillSellBuy f;
    fill(f, 115, QStringLiteral("C1"), 1, 25, 0);
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("mycancel"));
    EXPECT_EQ(f.SaveBill(0), 0);
    const QStringList asked = askedTexts();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("商品成本出现异常，请确定是否要继续过账？\r商品编号：W;商品全名：商品W\r最近进价：20")))
        << asked[0].toStdString();
    EXPECT_EQ(bills(QStringLiteral("BillType = 115")), 1);
}

TEST_F(SellBuy, DateOtherThanLoginDateAsks)
{
    ASSERT_EQ(post(112, QStringLiteral("S1"), 5, 8, 0), 1);
    SysConfigCache[37] = true;
    TfrmBillSellBuy f;
    fill(f, 115, QStringLiteral("C1"), 1, 15, 0);
    // The date that the new bill starts with is kept, because the form must come back to it after
    // the question is cancelled.
    const QString today = f.edtBillDate->text();
    f.edtBillDate->setText(QDate::fromString(today, Qt::ISODate).addDays(-1).toString(Qt::ISODate));
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("mycancel"));
    EXPECT_EQ(f.SaveBill(0), 0);
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("本张单据的日期与登录日期不同，是否还要继续过账？")});
    // Cancel stores nothing and puts the login date back, so the second save has no difference
    // left to ask about and posts at once.
    EXPECT_EQ(f.edtBillDate->text(), today);
    EXPECT_EQ(bills(QStringLiteral("BillType = 115")), 0);
    EXPECT_EQ(f.SaveBill(0), 1);
    EXPECT_TRUE(askedTexts().isEmpty());
}

TEST_F(SellBuy, PartnerLimitAsksAndItem28Allows)
{
    ASSERT_EQ(post(112, QStringLiteral("S1"), 20, 8, 0), 1);
    server.sql(QStringLiteral("UPDATE AAAAABY SET ReceiveLimit = 60 WHERE SelfID = 'C1'"));
    struct Case
    {
        const char* name;
        int type;
        double qty, paid;
        bool item28;
        // An invalid QVariant means that no dialog is expected. A plain bool could not say this,
        // because false is itself an answer, the refusal.
        QVariant answer;   // invalid: no dialog expected
        int result;
    };
    // The cases build on each other and their order matters. The first sale is paid in full and
    // leaves 0 owed; the second leaves 45. One more piece at 15 then reaches the limit of 60
    // exactly, which already asks. It is refused, then blocked by the disabled button, then
    // allowed.
    const QList<Case> cases{
        {"fully paid: no call", 115, 4, 60, false, QVariant(), 1},
        {"below the limit", 115, 3, 0, false, QVariant(), 1},
        {"reaching it exactly, refused", 115, 1, 0, true, false, 0},
        {"allow button disabled without item 28", 115, 1, 0, false, true, 0},
        {"allowed with item 28", 115, 1, 0, true, true, 1},
        {"a sale return never asks", 116, 1, 0, false, QVariant(), 1},
    };
    for (const Case& c : cases) {
        // Item 28 only enables the dialog's allow button. Without it the answer "allow" has no
        // effect and the save still returns 0.
        SysConfigCache[28] = c.item28;
        TfrmBillSellBuy f;
        fill(f, c.type, QStringLiteral("C1"), c.qty, 15, c.paid);
        f.Client_Edit->setText(QStringLiteral("客户C"));
        seam::takeAsked();
        if (c.answer.isValid())
            seam::queueAnswer(c.answer);
        EXPECT_EQ(f.SaveBill(0), c.result) << c.name;
        const auto asked = seam::takeAsked();
        ASSERT_EQ(asked.size(), c.answer.isValid() ? 1 : 0) << c.name;
        if (!asked.isEmpty()) {
            EXPECT_EQ(asked[0].kind, QStringLiteral("TfrmEditPayAndReceiveLimit"));
            EXPECT_EQ(asked[0].title, QStringLiteral("应收应付限制"));
            EXPECT_EQ(asked[0].extra.value(QStringLiteral("allowEnabled")).toBool(), c.item28) << c.name;
            EXPECT_TRUE(asked[0].text.startsWith(QStringLiteral("客户：客户C\n应收限额：60"))) << asked[0].text.toStdString();
        }
    }
    // 45 owed, 15 more allowed, 15 returned.
    EXPECT_DOUBLE_EQ(receivable(), 45);
}

TEST_F(SellBuy, LimitDialogLines)
{
    TfrmEditPayAndReceiveLimit d;
    // With a limit of 100, 80 already owed and 30 on the bill, the excess is 80 + 30 - 100 = 10.
    d.Fill(QLatin1Char('P'), QStringLiteral("供应商S"), 100, 80, 30);
    EXPECT_EQ(d.Label1->text(), QStringLiteral("供应商：供应商S"));
    EXPECT_TRUE(d.Label3->text().startsWith(QStringLiteral("当前应付额：80"))) << d.Label3->text().toStdString();
    EXPECT_TRUE(d.Label5->text().startsWith(QStringLiteral("应付超额：10"))) << d.Label5->text().toStdString();
    // The second button refuses and the first allows; Allowed holds the outcome of the last click.
    d.BitBtn2Click();
    EXPECT_FALSE(d.Allowed);
    d.BitBtn1Click();
    EXPECT_TRUE(d.Allowed);
}

TEST_F(SellBuy, BooksOpenedByTheInitOverEntry)
{
    // The fixture opened the books, so they are closed again here to let the entry open them
    // itself.
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER'"));
    InstallSellBuy();
    QString year;
    bool openEnabled = false, unOpenEnabled = true;
    // Works on the dialog while it is open and serves both runs below. It notes which buttons are
    // enabled and then presses the one that the state of the books offers. The local variables are
    // captured by reference, so the handler is removed before the test ends.
    seam::onAsk([&](const seam::ModalRequest& r) {
        if (r.kind != QLatin1String("TfrmEditInitOver"))
            return;
        auto* form = qobject_cast<TfrmEditInitOver*>(r.extra.value(QStringLiteral("form")).value<QObject*>());
        ASSERT_NE(form, nullptr);
        openEnabled = form->bbOpen->isEnabled();
        unOpenEnabled = form->bbUnOpen->isEnabled();
        // A year outside 1900 .. 2100 is refused before any call.
        form->edtFiscalYear->setText(QStringLiteral("1899"));
        // The refused year leaves the dialog open, so the same dialog can go on with the current
        // year.
        form->bbOpenClick();
        form->edtFiscalYear->setText(QString::number(QDate::currentDate().year()));
        if (form->bbOpen->isEnabled())
            form->bbOpenClick();
        else
            form->bbUnOpenClick();
    });
    RunEntryProc(QStringLiteral("ShowInitOver"), {}, QStringLiteral("期初建账开账"));
    EXPECT_TRUE(openEnabled);
    EXPECT_FALSE(unOpenEnabled);
    QStringList texts;
    for (const auto& r : seam::takeAsked())
        if (r.kind == QLatin1String("ShowMsg"))
            texts << r.text;
    EXPECT_EQ(texts, (QStringList{QStringLiteral("请输入正确的年度！"), QStringLiteral("系统期初建账已经结束，可以开始过账了！")}));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'INIOVER'")).toString(), QStringLiteral("1"));

    // Opened: only the way back is offered; with a posted bill it is refused.
    ASSERT_EQ(post(112, QStringLiteral("S1"), 1, 8, 0), 1);
    RunEntryProc(QStringLiteral("ShowInitOver"), {}, QStringLiteral("期初建账开账"));
    EXPECT_FALSE(openEnabled);
    EXPECT_TRUE(unOpenEnabled);
    texts.clear();
    for (const auto& r : seam::takeAsked())
        if (r.kind == QLatin1String("ShowMsg"))
            texts << r.text;
    // The handler types 1899 in this run too, so the refusal is looked for at index 1, after the
    // first message. value() gives an empty text when there are fewer messages, so the check fails
    // without a crash.
    EXPECT_EQ(texts.value(1), QStringLiteral("已经有过账单据，不能回到期初！"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'INIOVER'")).toString(), QStringLiteral("1"));
    seam::onAsk(nullptr);
}

TEST_F(SellBuy, BillNumberEditorSavesPatternRulesAndCounters)
{
    InstallSellBuy();
    // Two types get counters, so the checks can tell whether a step touched only the chosen type
    // 115 or also 112.
    server.sql(QStringLiteral("INSERT INTO AAAACEH (MachineNum, BillType, CountMax) VALUES ('', 115, 5), ('', 112, 7)"));
    RunEntryProc(QStringLiteral("ShowBillNumberMode"), {}, QStringLiteral("单据编号规则"));
    TfrmEditBillNumberMode* f = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<TfrmEditBillNumberMode*>(w))
            f = e;
    ASSERT_NE(f, nullptr);
    // The guard turns null when the window is destroyed, so the delete at the end of the test
    // cannot hit a form that is already gone.
    QPointer<TfrmEditBillNumberMode> guard(f);
    // The sale type chosen in the tree: no stored pattern, so the default one with its initials.
    QTreeWidgetItem* sale = nullptr;
    // Asking for a parent keeps a top-level node with the same number from being taken for the
    // bill type itself.
    for (QTreeWidgetItemIterator it(f->TreeView); *it; ++it)
        if (TfrmBaseQueryForm::NodeRec(*it).IndexID == 115 && (*it)->parent())
            sale = *it;
    ASSERT_NE(sale, nullptr);
    f->TreeView->setCurrentItem(sale);
    EXPECT_EQ(f->EditedType, 115);
    f->resize(900, 500);
    f->show();
    QApplication::processEvents();
    EXPECT_TRUE(f->grab().save(QDir::current().absoluteFilePath(QStringLiteral("billnumbermode.png"))));
    EXPECT_EQ(f->cb[0]->currentText(), QStringLiteral("\"XSCKD\""));
    // Only the start and the end of the sample are compared; the part between them is left open.
    EXPECT_TRUE(f->lblSample->text().startsWith(QStringLiteral("编号演示：XSCKD-"))) << f->lblSample->text().toStdString();
    EXPECT_TRUE(f->lblSample->text().endsWith(QStringLiteral("-0001"))) << f->lblSample->text().toStdString();
    EXPECT_EQ(f->edtNumberMax->text(), QStringLiteral("5"));

    // A pattern of its own, saved.
    const QStringList parts{QStringLiteral("\"XS\""), QStringLiteral("-"), QStringLiteral("[000]")};
    // The editor has ten part boxes. parts.value(i) gives an empty text from the fourth on, which
    // clears what the default pattern had put there.
    for (int i = 0; i < 10; ++i)
        f->cb[i]->setEditText(parts.value(i));
    // The sample shows number 1 in three digits although the counter stands at 5, so it
    // demonstrates the pattern and not the next real number.
    EXPECT_EQ(f->lblSample->text(), QStringLiteral("编号演示：XS-001"));
    seam::takeAsked();
    EXPECT_TRUE(f->tbSaveClick());
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("保存成功！")});
    // The ten parts are stored as one text with a carriage return between them. Empty parts count
    // too, which gives nine separators.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT SNFormat FROM AAAAABQ WHERE BillType = 115")).toString(),
              QStringLiteral("\"XS\"\r-\r[000]\r\r\r\r\r\r\r"));

    // The counter: a text that is no whole number is refused; 100 stores 99.
    f->edtNumberMax->setText(QStringLiteral("abc"));
    f->sbNumberMaxClick();
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("当前流水号必须是大于0的整数！")});
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT CountMax FROM AAAACEH WHERE BillType = 115")).toInt(), 5);
    f->edtNumberMax->setText(QStringLiteral("100"));
    // Changing the counter asks first, so the confirmation is queued before the click. The refused
    // text above needed only its message.
    seam::queueAnswer(QStringLiteral("myok"));
    f->sbNumberMaxClick();
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT CountMax FROM AAAACEH WHERE BillType = 115")).toInt(), 99);

    // Reset of the chosen type only; with a group chosen the question names every counter.
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    f->tbClearClick();
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT CountMax FROM AAAACEH WHERE BillType = 115")).toInt(), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT CountMax FROM AAAACEH WHERE BillType = 112")).toInt(), 7);
    // The parent node is a group without a bill type of its own, so EditedType falls to 0 and a
    // reset would reach every counter.
    f->TreeView->setCurrentItem(sale->parent());
    EXPECT_EQ(f->EditedType, 0);
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("mycancel"));
    f->tbClearClick();
    const QStringList asked = askedTexts();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("所有单据类型"))) << asked[0].toStdString();
    // Cancel leaves the counter of 112 at 7; it was outside the earlier reset of 115 as well.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT CountMax FROM AAAACEH WHERE BillType = 112")).toInt(), 7);

    // The rules page stores the chosen items.
    f->PageControl1->setCurrentWidget(f->tsRules);
    f->RuleButtons[2]->button(1)->setChecked(true);
    // The save button works on the page in front: this time it stores the numbering rules and not
    // a pattern.
    EXPECT_TRUE(f->tbSaveClick());
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'BillNumberIncrease'")).toString(),
              QStringLiteral("1"));
    delete guard.data();
}

TEST_F(SellBuy, DraftLeftAtThePromptFoundByPreviousDraftAndPosted)
{
    ASSERT_EQ(post(112, QStringLiteral("S1"), 10, 8, 0), 1);
    {
        TfrmBillSellBuy f;
        fill(f, 115, QStringLiteral("C1"), 3, 15, 0);
        // The window is shown because the test closes it as a user would, and close() has to bring
        // up the prompt.
        f.show();
        seam::takeAsked();
        seam::queueAnswer(0);   // back to editing: the window stays
        EXPECT_FALSE(f.close());
        // Only the purchase is stored so far, so going back to editing has kept nothing of the
        // sale.
        EXPECT_EQ(bills(QStringLiteral("1")), 1);
        seam::queueAnswer(2);   // kept as a draft
        EXPECT_TRUE(f.close());
        const auto asked = seam::takeAsked();
        // Each of the two attempts to close asked once.
        ASSERT_EQ(asked.size(), 2);
        EXPECT_EQ(asked[1].kind, QStringLiteral("ShowBillMessageBox"));
    }
    EXPECT_EQ(bills(QStringLiteral("BillType = 115 AND Draft = 1")), 1);

    TfrmBillSellBuy f;
    f.ShowBill(115, 0, QLatin1Char('E'), QLatin1Char('B'));
    // Steps from the empty new bill to the draft that was just kept. The form takes over its ID
    // and contents, so the save below posts that draft and leaves none behind.
    f.tbLastDraft->trigger();
    EXPECT_GT(f.BillID, 0);
    EXPECT_EQ(f.SubMode, QLatin1Char('B'));
    EXPECT_EQ(f.ClientID, QStringLiteral("C1"));
    EXPECT_EQ(f.MainGrid->GetCellByColID(BillColQuantity, 1).toDouble(), 3);
    f.MainGrid->SetCellByColID(BillColQuantity, 1, QStringLiteral("4"));
    // The cell is changed directly, so the amount has to follow by hand: 4 * 15 = 60.
    f.MainGrid->SetCellByColID(BillColSumTo, 1, QStringLiteral("60"));
    f.CurRow = 1;
    f.CurCol = -1;
    EXPECT_EQ(f.SaveBill(0), 1);
    EXPECT_EQ(bills(QStringLiteral("BillType = 115 AND Draft = 2")), 1);
    EXPECT_EQ(bills(QStringLiteral("Draft IN (1, 3)")), 0);
    // The changed quantity counts, 10 - 4 = 6, and not the 3 that the draft was kept with.
    EXPECT_DOUBLE_EQ(stockQty(), 6);

    // The posted sale, stepped to with "前一张": posted, stamped, read-only; closing asks nothing.
    TfrmBillSellBuy view;
    view.ShowBill(115, 0, QLatin1Char('E'), QLatin1Char('B'));
    view.tbLast->trigger();
    EXPECT_EQ(view.SubMode, QLatin1Char('D'));
    EXPECT_TRUE(view.shpAuditingPic->isVisibleTo(&view));
    EXPECT_EQ(view.MainGrid->GetCellByColID(BillColQuantity, 1).toDouble(), 4);
    view.show();
    seam::takeAsked();
    EXPECT_TRUE(view.close());
    EXPECT_TRUE(seam::takeAsked().isEmpty());
}

TEST_F(SellBuy, UnfinishedAuditStopsThePostBeforeTheLimit)
{
    ASSERT_EQ(post(112, QStringLiteral("S1"), 5, 8, 0), 1);
    // Two audit levels for the sale, the second one the operator's.
    auto auditors = [](int level, const QStringList& texts, const QString& mode) {
        // The call takes six texts. value(i) gives an empty one past the end of the list, so the
        // callers can pass just the ones they need.
        QString s[6];
        for (int i = 0; i < 6; ++i)
            s[i] = texts.value(i);
        int result = -9;
        EXPECT_TRUE(DataModule1->TryCall(disp::SetBillAuditors, GetOperatorID(), GetCompanyID(), 115, level, s[0], s[1], s[2],
                                         s[3], s[4], s[5], mode, Var(result)));
    };
    auditors(2, {QStringLiteral("制单"), QStringLiteral("复核"), QString(), QString(), QString(), QStringLiteral("E")},
             QStringLiteral("VU"));
    auditors(2, {GetOperatorID()}, QStringLiteral("II"));
    SysConfigCache[40] = true;
    // With a limit of 1, the sale of 15 would bring up the limit dialog too. Only the audit
    // message may appear, which proves that the audit check comes first and ends the post.
    server.sql(QStringLiteral("UPDATE AAAAABY SET ReceiveLimit = 1 WHERE SelfID = 'C1'"));
    TfrmBillSellBuy f;
    fill(f, 115, QStringLiteral("C1"), 1, 15, 0);
    seam::takeAsked();
    EXPECT_EQ(f.SaveBill(0), 0);
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, QStringLiteral("提示信息"));
    EXPECT_EQ(asked[0].text, QStringLiteral("这张单据采用分级审核，现在还没有审核完，不能过账！"));
    EXPECT_EQ(bills(QStringLiteral("BillType = 115")), 0);
}

TEST_F(SellBuy, NextBillTakesTheNextNumber)
{
    SysConfigCache[13] = true;
    // The parts of the pattern are separated by carriage returns, the same form that the number
    // editor stores. With "JH", "-" and "[000]" the first number is JH-001.
    clientSql(QStringLiteral("UPDATE AAAAABQ SET SNFormat = '\"JH\"' + CHAR(13) + '-' + CHAR(13) + '[000]' WHERE BillType = 112"));
    TfrmBillSellBuy f;
    fill(f, 112, QStringLiteral("S1"), 10, 8, 30);
    // Read before the save, because the form moves on to the next number as soon as the bill is
    // posted.
    const QString first = f.edtBillNumber->text();
    EXPECT_EQ(first, QStringLiteral("JH-001"));
    EXPECT_EQ(f.SaveBill(0), 1);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Number FROM AAAAABG WHERE BillType = 112")).toString(), first);
    // The form starts the next bill with the next number.
    EXPECT_EQ(f.edtBillNumber->text(), QStringLiteral("JH-002"));
}

TEST_F(SellBuy, NewRowTakesThePriceTaxAndDiscountOfItsSide)
{
    // Each price in the record is different, so the figure in the cell tells which field it came
    // from: 8 is the purchase price, 25 the retail price and 20 the second preset price. The
    // discounts and tax rates of the two sides differ for the same reason.
    TBaseRecord w = ware();
    w.UnitName = QStringLiteral("个");
    w.IntoPrice = 8;
    w.StandardPrice = 7;
    w.PriceRetail = 25;
    w.PrepPrice2 = 20;
    w.SaleDiscount = 0.9;
    w.BuyDiscount = 0.95;
    w.OutTaxRate = 13;
    w.ComeTaxRate = 9;
    struct Case
    {
        const char* name;
        int type;
        QList<int> items;
        int clientMode;
        double comeTax;
        QString defTax;
        double price, tax, discount, qty;
    };
    // Sales take 13 % tax and the 0.9 discount, purchases 9 % and 0.95. A price appears only under
    // its setting: item 2 for sales, by the client's price mode, and item 1 for purchases. In the
    // last case the ware's own rate is 0, so the bill's default of 17 steps in.
    const QList<Case> cases{
        {"sale without item 2 has no price", 115, {}, 3, 9, QString(), 0, 13, 0.9, 0},
        {"sale by the client's price mode 3", 115, {2}, 3, 9, QString(), 20, 13, 0.9, 0},
        {"sale by the client's price mode 1", 115, {2}, 1, 9, QString(), 25, 13, 0.9, 0},
        {"purchase under item 1", 112, {1}, 0, 9, QString(), 8, 9, 0.95, 0},
        {"every row one piece (item 51)", 115, {51}, 0, 9, QString(), 0, 13, 0.9, 1},
        {"a ware without a rate takes the bill's", 112, {}, 0, 0, QStringLiteral("17"), 0, 17, 0.95, 0},
    };
    for (const Case& c : cases) {
        std::fill(std::begin(SysConfigCache), std::end(SysConfigCache), false);
        for (int i : c.items)
            SysConfigCache[i] = true;
        server.sql(QStringLiteral("UPDATE AAAAABY SET ApplyPriceMode = %1").arg(c.clientMode));
        w.ComeTaxRate = c.comeTax;
        TfrmBillSellBuy f;
        f.ShowBill(c.type, 0, QLatin1Char('E'), QLatin1Char('B'));
        // The partner and the default tax rate are set before the ware, because SetRowWare works
        // out the price and the tax from them at once.
        f.ClientID = c.type == 112 ? QStringLiteral("S1") : QStringLiteral("C1");
        f.StockID = QStringLiteral("K1");
        f.Stock_Edit->setText(QStringLiteral("仓库K"));
        f.edt_DefTaxRate->setText(c.defTax);
        f.SetRowWare(w, 1);
        auto cell = [&f](int col) { return f.MainGrid->GetCellByColID(col, 1).toDouble(); };
        EXPECT_EQ(f.Rows[1].WareID, QStringLiteral("W1")) << c.name;
        EXPECT_EQ(f.Rows[1].StockID, QStringLiteral("K1")) << c.name;
        EXPECT_EQ(f.MainGrid->GetCellByColID(BillColUnit, 1), QStringLiteral("个")) << c.name;
        EXPECT_DOUBLE_EQ(cell(BillColPrice), c.price) << c.name;
        EXPECT_DOUBLE_EQ(cell(BillColTax), c.tax) << c.name;
        EXPECT_DOUBLE_EQ(cell(BillColDiscount), c.discount) << c.name;
        EXPECT_DOUBLE_EQ(cell(BillColQuantity), c.qty) << c.name;
    }
}

TEST_F(SellBuy, ProgressAndTaxExportReachTheAccountsServices)
{
    TfrmBillSellBuy f;
    f.ShowBill(112, 0, QLatin1Char('E'), QLatin1Char('B'));
    // The bill is new and has no ID yet, so there is nothing to show progress for, and the form
    // says so.
    seam::takeAsked();
    f.tbProgress->trigger();
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("只有先保存数据后才能查看。")});
    f.tbTaxExport->trigger();
    const QStringList asked = askedTexts();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("金穗"))) << asked[0].toStdString();   // not available yet

    ASSERT_EQ(post(112, QStringLiteral("S1"), 2, 8, 0), 1);
    const int id = server.scalar(QStringLiteral("SELECT BillID FROM AAAAABG WHERE BillType = 112 AND Draft = 2")).toInt();
    int mode = -1, shown = 0;
    TfrmBillSellBuy* exported = nullptr;
    // These hooks stand for services that other parts install. Both capture local variables by
    // reference, so they are cleared at the end of the test.
    ShowQueryGatheringProcProc = [&](int m, int billId, bool) { mode = m, shown = billId; };
    ExportSpaceTaxBillProc = [&](TfrmBillSellBuy* form) { exported = form; };
    TfrmBillSellBuy view;
    view.ShowBill(112, id, QLatin1Char('I'), QLatin1Char('D'));
    view.tbProgress->trigger();
    EXPECT_EQ(mode, 1);   // the purchase side
    EXPECT_EQ(shown, id);
    view.tbTaxExport->trigger();
    EXPECT_EQ(exported, &view);
    ShowQueryGatheringProcProc = nullptr;
    ExportSpaceTaxBillProc = nullptr;
}

TEST_F(SellBuy, SaleRowTakesTheSaleUnitWithItsPrices)
{
    SysConfigCache[52] = true;
    SysConfigCache[2] = true;
    // The box is unit row 1 and has its own second preset price of 200; the ware names it as its
    // sale unit only. Price mode 3 makes the client use that second price.
    server.sql(QStringLiteral("UPDATE AAAAAFT SET SaleUnitNo = 1, UnitName0 = '个' WHERE SelfID = 'W1';"
                              "UPDATE AAAAABY SET ApplyPriceMode = 3;"
                              "INSERT INTO AAAAAFX (WareID, UnitRowNumber, UnitID, UnitName, UnitRate, PrepPrice2) "
                              "VALUES ('W1', 1, 'U2', '箱', 12, 200)"));
    TBaseRecord w = ware();
    w.UnitName = QStringLiteral("个");
    w.PrepPrice2 = 20;
    TfrmBillSellBuy f;
    f.ShowBill(115, 0, QLatin1Char('E'), QLatin1Char('B'));
    f.ClientID = QStringLiteral("C1");
    f.SetRowWare(w, 1);
    EXPECT_EQ(f.MainGrid->GetCellByColID(BillColUnit, 1), QStringLiteral("箱"));
    EXPECT_EQ(f.Rows[1].UnitNo, 1);
    EXPECT_EQ(f.Rows[1].UnitID, QStringLiteral("U2"));
    EXPECT_DOUBLE_EQ(f.Rows[1].UnitRate, 12);
    // The price comes from the box's own row. Multiplying the piece price would have given 12 * 20
    // = 240.
    EXPECT_DOUBLE_EQ(f.MainGrid->GetCellByColID(BillColPrice, 1).toDouble(), 200);
    // A purchase of the same ware keeps its base unit.
    TfrmBillSellBuy p;
    p.ShowBill(112, 0, QLatin1Char('E'), QLatin1Char('B'));
    p.SetRowWare(w, 1);
    EXPECT_EQ(p.MainGrid->GetCellByColID(BillColUnit, 1), QStringLiteral("个"));
    // The ware names no purchase unit, so the purchase stays at unit 0, the piece, although item
    // 52 is on.
    EXPECT_EQ(p.Rows[1].UnitNo, 0);
}

// Boxes of 12 bought and sold by the unit of each side: stock, cost and the stored rows count
// pieces, while the bill shows and reopens in boxes.
TEST_F(SellBuy, BoxesOfTheSideUnitMovePiecesAndShowAsBoxes)
{
    SysConfigCache[52] = true;
    boxes(QStringLiteral("BuyUnitNo = 1, SaleUnitNo = 1, UnitName0 = '个'"));
    {
        TfrmBillSellBuy f;
        fill(f, 112, QStringLiteral("S1"), 2, 96, 0);   // 2 boxes at 96: 8 a piece
        ASSERT_EQ(f.MainGrid->GetCellByColID(BillColUnit, 1), QStringLiteral("箱"));
        ASSERT_DOUBLE_EQ(f.Rows[1].UnitRate, 12);
        EXPECT_EQ(f.SaveBill(0), 1);
    }
    // Two boxes are stored as 24 pieces. The amount needs no conversion: 2 * 96 = 192 for the
    // stock value and the supplier's debt alike.
    EXPECT_DOUBLE_EQ(stockQty(), 24);
    EXPECT_DOUBLE_EQ(stockSum(), 192);
    EXPECT_DOUBLE_EQ(payable(), 192);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT IntoPrice FROM AAAAAFT WHERE SelfID = 'W1'")), 8);   // per piece

    int posted = 0;
    SysConfigCache[29] = SysConfigCache[31] = true;   // the unit and base-quantity columns shown
    {
        TfrmBillSellBuy f;
        fill(f, 115, QStringLiteral("C1"), 1, 200, 0);   // 1 box at 200
        ASSERT_EQ(f.MainGrid->GetCellByColID(BillColUnit, 1), QStringLiteral("箱"));
        f.Callback = [&](QObject*, int, int choice, int id) { if (choice == 1) posted = id; };
        EXPECT_EQ(f.SaveBill(0), 1);
    }
    // One box takes 12 pieces out, which leaves 12 worth 96. The client owes the price of the box,
    // 200.
    EXPECT_DOUBLE_EQ(stockQty(), 12);
    EXPECT_DOUBLE_EQ(stockSum(), 96);
    EXPECT_DOUBLE_EQ(line(QStringLiteral("0000400001"), 115), 96);   // cost of 12 pieces at 8
    EXPECT_DOUBLE_EQ(receivable(), 200);
    // The sign is dropped, since only the size of the movement matters here: the row keeps 12
    // pieces along with the rate of 12.
    EXPECT_DOUBLE_EQ(std::abs(num(QStringLiteral("SELECT Quantity FROM AAAAABB WHERE WareID = 'W1'"))), 12);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT UnitRate FROM AAAAABB WHERE WareID = 'W1'")), 12);

    ASSERT_GT(posted, 0);
    TfrmBillSellBuy view;
    view.ShowBill(115, posted, QLatin1Char('I'), QLatin1Char('D'));
    EXPECT_EQ(view.MainGrid->GetCellByColID(BillColUnit, 1), QStringLiteral("箱"));
    // The stored 12 pieces are divided by the rate of 12 to show one box again at its price of
    // 200, while the base-quantity column shows the pieces.
    EXPECT_DOUBLE_EQ(view.MainGrid->GetCellByColID(BillColQuantity, 1).toDouble(), 1);
    EXPECT_DOUBLE_EQ(view.MainGrid->GetCellByColID(BillColPrice, 1).toDouble(), 200);
    EXPECT_DOUBLE_EQ(view.MainGrid->GetCellByColID(BillColSumTo, 1).toDouble(), 200);
    EXPECT_DOUBLE_EQ(view.MainGrid->GetCellByColID(BillColBaseQty, 1).toDouble(), 12);
    EXPECT_EQ(view.Rows[1].UnitNo, 1);
    EXPECT_TRUE(view.Rows[2].WareID.isEmpty());   // the posting's account lines are not rows
    EXPECT_DOUBLE_EQ(view.SumToTotal, 200);
    view.resize(1000, 600);
    view.show();
    QApplication::processEvents();
    EXPECT_TRUE(view.grab().save(QDir::current().absoluteFilePath(QStringLiteral("sale_in_boxes.png"))));
    // These settings live in a cache shared by all forms, so they are switched off again for
    // whatever runs next.
    SysConfigCache[52] = SysConfigCache[29] = SysConfigCache[31] = false;
}

// A box sold is held to twelve times the minimum and the purchase price of a piece.
TEST_F(SellBuy, BoxPriceCheckedPerPiece)
{
    // Bought before the box unit is set up, so 24 means single pieces.
    ASSERT_EQ(post(112, QStringLiteral("S1"), 24, 8, 0), 1);
    boxes(QStringLiteral("SaleUnitNo = 1, IntoPrice = 8, minPrice = 10"));
    struct Case { int item; double price; QString asked; };
    // The limits of a piece are multiplied by 12: the minimum becomes 120 and the purchase price
    // 96. So 110 is below the minimum, 90 is below the purchase price, and 120 passes exactly at
    // the border.
    for (const Case& c : {Case{86, 110, QStringLiteral("\r最低售价：120")}, Case{16, 90, QStringLiteral("售价低于进价，不允许过账！")},
                          Case{86, 120, QString()}}) {
        std::fill(std::begin(SysConfigCache), std::end(SysConfigCache), false);
        SysConfigCache[52] = true;
        SysConfigCache[c.item] = true;
        TfrmBillSellBuy f;
        fill(f, 115, QStringLiteral("C1"), 1, c.price, 0);
        ASSERT_DOUBLE_EQ(f.Rows[1].UnitRate, 12);
        seam::takeAsked();
        // Queued for every case, though the passing one asks nothing; scriptModal at the end of
        // the loop drops what is left.
        seam::queueAnswer(QStringLiteral("mycancel"));
        EXPECT_EQ(f.SaveBill(0), c.asked.isEmpty() ? 1 : 0) << c.price;
        const QStringList asked = askedTexts();
        if (c.asked.isEmpty())
            EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('|')).toStdString();
        else
            EXPECT_TRUE(!asked.isEmpty() && asked.first().contains(c.asked)) << asked.join(QLatin1Char('|')).toStdString();
        seam::scriptModal(true);
    }
    // Only the last case posted, and its box took 12 of the 24 pieces.
    EXPECT_DOUBLE_EQ(stockQty(), 12);
}

// Rows of one ware in two colours: the colour and size the ware lookup gives a row are stored with
// the draft, come back when it is opened (names in the row's colour/size cell) and stay with the
// posted rows.
TEST_F(SellBuy, ColourAndSizeOfRowsKeptThroughDraftAndPost)
{
    // Red and XL carry the same ID in two different tables, so the name shown in the cell proves
    // that each ID is looked up in its own table.
    server.sql(QStringLiteral("INSERT INTO AAAAACC (SelfID, ParentID, LongName) VALUES ('0000100001', '00000', '红'), ('0000100002', '00000', '蓝');"
                              "INSERT INTO AAAAAEC (SelfID, ParentID, LongName) VALUES ('0000100001', '00000', 'XL');"));
    int draftId = 0;
    {
        TfrmBillSellBuy f;
        fill(f, 112, QStringLiteral("S1"), 4, 8, 0);
        TBaseRecord red = ware(), blue = ware();
        red.ColorID = QStringLiteral("0000100001");
        red.SizeID = QStringLiteral("0000100001");
        blue.ColorID = QStringLiteral("0000100002");
        f.SetRowWare(red, 1);
        f.SetRowWare(blue, 2);
        // The two rows get 2 and 3 pieces with amounts of 16 and 24. The different quantities tell
        // the stored rows apart, and they replace the 4 pieces that fill typed.
        for (int row : {1, 2}) {
            f.MainGrid->SetCellByColID(BillColQuantity, row, QString::number(row + 1));
            f.MainGrid->SetCellByColID(BillColPrice, row, QStringLiteral("8"));
            f.MainGrid->SetCellByColID(BillColSumTo, row, QString::number((row + 1) * 8));
        }
        EXPECT_EQ(f.MainGrid->GetCellByColID(BillColColorSize, 1), QStringLiteral("红/XL"));
        EXPECT_EQ(f.MainGrid->GetCellByColID(BillColColorSize, 2), QStringLiteral("蓝"));
        EXPECT_EQ(f.SaveBill(1), 2);
        draftId = f.SavedBillID;
    }
    ASSERT_GT(draftId, 0);
    // Joins quantity, colour and size of each row in row order. The blue row has no size and ends
    // in a bare colon; a NULL there would have removed the row from the text, so this also shows
    // that an empty text is stored.
    const QString stored = QStringLiteral("SELECT group_concat(Quantity || ':' || ColorID || ':' || SizeID, ' ') FROM (SELECT * FROM %1 "
                                          "WHERE WareID = 'W1' ORDER BY BillDetailID)");
    EXPECT_EQ(server.scalar(stored.arg(QStringLiteral("AAAAAAR"))).toString(),
              QStringLiteral("2.0:0000100001:0000100001 3.0:0000100002:"));

    TfrmBillSellBuy f;
    f.ShowBill(112, draftId, QLatin1Char('E'), QLatin1Char('B'));
    EXPECT_EQ(f.Rows[1].ColorID, QStringLiteral("0000100001"));
    EXPECT_EQ(f.Rows[1].SizeID, QStringLiteral("0000100001"));
    EXPECT_EQ(f.MainGrid->GetCellByColID(BillColColorSize, 1), QStringLiteral("红/XL"));
    EXPECT_EQ(f.MainGrid->GetCellByColID(BillColColorSize, 2), QStringLiteral("蓝"));
    f.CurRow = 1;
    f.CurCol = -1;
    EXPECT_EQ(f.SaveBill(0), 1);
    // The posted rows stand in another table than the draft's, and must read exactly the same
    // there.
    EXPECT_EQ(server.scalar(stored.arg(QStringLiteral("AAAAAAP"))).toString(), QStringLiteral("2.0:0000100001:0000100001 3.0:0000100002:"));
    EXPECT_DOUBLE_EQ(stockQty(), 5);
    EXPECT_TRUE(askedTexts().isEmpty());
}

// What the grid shows is what posts: a sale with a 10 % discount and 13 % tax stores and posts
// the row's discount, discounted and tax-inclusive figures and its tax, and the partner owes the
// tax-inclusive amount.
TEST_F(SellBuy, DiscountAndTaxPostAsTheGridShowsThem)
{
    SysConfigCache[11] = SysConfigCache[12] = true;
    ASSERT_EQ(post(112, QStringLiteral("S1"), 20, 8, 0), 1);
    TfrmBillSellBuy f;
    // Used only for the header and the ware; the zero figures are replaced by the typed ones
    // below.
    fill(f, 115, QStringLiteral("C1"), 0, 0, 0);
    auto type = [&f](int col, const QString& text) {
        // Copies what typing into a cell does: the cell becomes current, its old text is
        // remembered, the new text is written, and the row is calculated from that column. CalcRow
        // is told which column changed, so the cells are typed one at a time.
        f.CurRow = 1;
        f.CurCol = col;
        f.OldCellText = f.MainGrid->GetCellByColID(col, 1);
        f.MainGrid->SetCellByColID(col, 1, text);
        f.CalcRow(f.MainGrid, f.Rows, col);
    };
    type(BillColQuantity, QStringLiteral("10"));
    type(BillColPrice, QStringLiteral("20"));
    type(BillColDiscount, QStringLiteral("0.9"));
    type(BillColTax, QStringLiteral("13"));
    f.CurCol = -1;
    // Ten at 20 make 200, the 0.9 discount brings it to 180, and 13 % tax to 180 * 1.13 = 203.4.
    ASSERT_EQ(f.MainGrid->GetCellByColID(BillColTaxSumTo, 1).toDouble(), 203.4);
    ASSERT_EQ(f.SaveBill(0), 1);
    SysConfigCache[11] = SysConfigCache[12] = false;
    // The grid shows the tax as 13, while the row stores it as 0.13. Per piece, 18 after discount
    // becomes 20.34 with tax; the tax of the row is 23.4. abs() keeps the check independent of the
    // sign that stock-out rows carry.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT abs(Quantity) || '|' || Discount || '|' || DiscountPrice || '|' || abs(DiscountSumTo) || "
                                           "'|' || Tax || '|' || TaxPrice || '|' || abs(TaxAtion) || '|' || abs(TaxSumTo) FROM AAAAABB "
                                           "WHERE WareID = 'W1'"))
                  .toString(),
              QStringLiteral("10.0|0.9|18.0|180.0|0.13|20.34|23.4|203.4"));
    EXPECT_DOUBLE_EQ(receivable(), 203.4);
}

// Posting sets the wares' purchase prices only for an operator with right 590.
TEST_F(SellBuy, PurchasePriceWrittenBackOnlyWithRight590)
{
    // The price of 5 differs from the 9 of the purchases, so the check can see whether posting
    // wrote it.
    server.sql(QStringLiteral("UPDATE AAAAAFT SET IntoPrice = 5 WHERE SelfID = 'W1'"));
    {
        // The three rights for type 112 are enough to post the purchase itself, so only the
        // missing right 590 can hold the price back.
        testkit::OperatorRights rights({{112, 1}, {112, 2}, {112, 3}});
        ASSERT_EQ(post(112, QStringLiteral("S1"), 4, 9, 0), 1);
        EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT IntoPrice FROM AAAAAFT WHERE SelfID = 'W1'")), 5) << "without 590 it stays";
        rights.allow(590, 1);
        ASSERT_EQ(post(112, QStringLiteral("S1"), 4, 9, 0), 1);
        EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT IntoPrice FROM AAAAAFT WHERE SelfID = 'W1'")), 9);
    }
}

// A new header store goes onto every row: at once while the rows show no store column, after
// asking when they do.
TEST_F(SellBuy, NewHeaderStoreChangesEveryRow)
{
    server.sql(QStringLiteral("INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K2', '00000', '仓库二')"));
    pickFirstRowOfEachPicker();
    TfrmBillSellBuy f;
    fill(f, 112, QStringLiteral("S1"), 2, 8, 0);
    // A second row is needed to show that the new store reaches all rows and not just the current
    // one.
    f.SetRowWare(ware(), 2);
    f.MainGrid->SetCellByColID(BillColQuantity, 2, QStringLiteral("1"));
    f.MainGrid->SetCellByColID(BillColPrice, 2, QStringLiteral("8"));
    f.MainGrid->SetCellByColID(BillColSumTo, 2, QStringLiteral("8"));
    ASSERT_EQ(f.Rows[2].StockID, QStringLiteral("K1"));
    // The column may be missing from the grid, index -1, or present with width 0; both count as
    // not shown. The question is expected only in the other case, and an answer is queued only
    // then.
    const int storeCol = f.MainGrid->IndexOfColID(BillColStock);
    const bool shown = storeCol >= 0 && f.MainGrid->ColWidths(storeCol) > 0;
    if (shown)
        seam::queueAnswer(QStringLiteral("myok"));
    f.Stock_Edit->setText(QStringLiteral("仓库二"));
    seam::takeAsked();
    ASSERT_TRUE(f.PickHeader(f.Stock_Edit));
    seam::onAsk(nullptr);
    EXPECT_EQ(f.StockID, QStringLiteral("K2"));
    EXPECT_EQ(askedTexts(), shown ? QStringList{QStringLiteral("当前启用了多仓库，是否改变所有行的仓库！")} : QStringList());
    EXPECT_EQ(f.Rows[1].StockID, QStringLiteral("K2"));
    EXPECT_EQ(f.Rows[2].StockID, QStringLiteral("K2"));
    ASSERT_EQ(f.SaveBill(0), 1);
    // Both rows were posted into the new store: 2 + 1 = 3 pieces.
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM AAAAAEY WHERE StockID = 'K2'")), 3);
    EXPECT_DOUBLE_EQ(stockQty(), 0) << "nothing stayed in the old store";
}

// Beside its price each of the settlement, consignment, transfer and value types shows what its
// goods cost where it takes them from: a settlement or its return the average cost of what the
// partner holds, goods consigned out or a cost adjustment what the quantity costs out of the store,
// a transfer what it costs out of the second store; a posted bill what it booked. Purchases and
// sales show none. A clerk without right 529 sees "..." there, and the server tells him no value.
TEST_F(SellBuy, EachTypeShowsTheCostOfItsGoodsBesideItsPrice)
{
    server.sql(QStringLiteral("INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K2', '00000', '仓库K2')"));
    ASSERT_EQ(post(112, QStringLiteral("S1"), 20, 8, 0), 1);
    ASSERT_EQ(post(112, QStringLiteral("S1"), 10, 11, 0), 1);   // the store's average now 9
    auto shown = [](TfrmBillSellBuy& f, int col) {
        // Gives "caption=value" for the first row, or "hidden" when the column is missing or has
        // no width, so a single comparison covers visibility, heading and figure.
        const int pos = f.MainGrid->IndexOfColID(col);
        if (pos < 0 || f.MainGrid->ColWidths(pos) <= 0)
            return QStringLiteral("hidden");
        return f.MainGrid->GridCols()->Items(pos)->Caption() + QLatin1Char('=') + f.MainGrid->GetCellByColID(col, 1);
    };
    // A bill of the type with one row of W typed: quantity, then price.
    auto typed = [&](TfrmBillSellBuy& f, int type, const QString& partner, double qty, double price) {
        // fill only writes the cells. The cost columns are worked out by CalcRow, called here as
        // if the quantity had just been typed.
        fill(f, type, partner, qty, price, 0);
        f.CurRow = 1;
        f.OldCellText = QString();
        f.CalcRow(f.MainGrid, f.Rows, BillColQuantity);
    };
    {
        TfrmBillSellBuy f;
        typed(f, 115, QStringLiteral("C1"), 2, 15);
        EXPECT_EQ(shown(f, BillColRetailPrice), QStringLiteral("hidden")) << "a sale shows no cost";
        TfrmBillSellBuy lent;
        lent.ShowBill(166, 0, QLatin1Char('E'), QLatin1Char('B'));
        EXPECT_NE(shown(lent, BillColArriveQty), QStringLiteral("hidden")) << "lent goods sold keep their arrivals column";
        EXPECT_NE(shown(lent, BillColRetailPrice), QStringLiteral("hidden"));
    }
    {
        // Ten consigned out of K1 at its average of 9; the client then holds them at 90.
        TfrmBillSellBuy f;
        typed(f, 151, QStringLiteral("C1"), 10, 15);
        // The 30 pieces are worth 160 + 110 = 270, so one costs 9 and ten cost 90. The bill's
        // price of 15 has no influence on these columns.
        EXPECT_EQ(shown(f, BillColRetailPrice), QStringLiteral("成本单价=9"));
        EXPECT_EQ(shown(f, BillColRetailSumTo), QStringLiteral("成本金额=90"));
        EXPECT_EQ(f.SaveBill(0), 1) << askedTexts().join(QLatin1Char('|')).toStdString();
    }
    int settled = 0;
    {
        TfrmBillSellBuy f;
        typed(f, 152, QStringLiteral("C1"), 6, 15);
        EXPECT_EQ(shown(f, BillColPrice), QStringLiteral("单价=15"));
        EXPECT_EQ(shown(f, BillColRetailPrice), QStringLiteral("成本单价=9"));
        EXPECT_EQ(shown(f, BillColRetailSumTo), QStringLiteral("成本金额=54"));
        // The type's system columns stay hidden: a settlement has no arrivals to show.
        EXPECT_EQ(shown(f, BillColArriveQty), QStringLiteral("hidden"));
        // F6 tells the same cost as a hint for a moment.
        f.MainGrid->SetRow(1);
        QString hint;
        // The hint is read by a timer, because it stands only while the action runs. The timer has
        // fired by the time trigger() returns, so the action itself must let events through while
        // it shows the hint.
        QTimer::singleShot(0, [&hint] { hint = QToolTip::text(); });
        f.ActionCostPrice->trigger();
        EXPECT_EQ(hint, QStringLiteral("9"));
        // A quantity typed anew moves the cost amount with it.
        f.MainGrid->SetCellByColID(BillColQuantity, 1, QStringLiteral("4"));
        // The unit cost stays at 9, and the amount follows the new quantity: 4 * 9 = 36.
        f.CalcRow(f.MainGrid, f.Rows, BillColQuantity);
        EXPECT_EQ(shown(f, BillColRetailSumTo), QStringLiteral("成本金额=36"));
        EXPECT_EQ(f.SaveBill(0), 1) << askedTexts().join(QLatin1Char('|')).toStdString();
        settled = server.scalar(QStringLiteral("SELECT BillID FROM AAAAABG WHERE BillType = 152 AND Draft = 2")).toInt();
    }
    {
        // Another client holds nothing: no cost to show. Choosing C1 in the header reads it.
        TfrmBillSellBuy f;
        // No partner C2 exists and so nothing is held there: the column is shown but empty, which
        // is different from being hidden.
        typed(f, 153, QStringLiteral("C2"), 2, 15);
        EXPECT_EQ(shown(f, BillColRetailPrice), QStringLiteral("成本单价="));
        pickFirstRowOfEachPicker();
        f.Client_Edit->setText(QStringLiteral("客户C"));
        EXPECT_TRUE(f.PickHeader(f.Client_Edit));
        seam::onAsk(nullptr);
        EXPECT_EQ(f.ClientID, QStringLiteral("C1"));
        // Picking the client reads the cost again. C1 still holds 10 - 4 = 6 pieces at 9.
        EXPECT_EQ(shown(f, BillColRetailPrice), QStringLiteral("成本单价=9"));
    }
    {
        // The posted settlement shows what it booked, whatever the holding holds now.
        TfrmBillSellBuy f;
        f.ShowBill(152, settled, QLatin1Char('I'), QLatin1Char('D'));
        EXPECT_EQ(shown(f, BillColRetailPrice), QStringLiteral("成本单价=9"));
        EXPECT_EQ(shown(f, BillColRetailSumTo), QStringLiteral("成本金额=36"));
    }
    {
        // A cost adjustment names its columns by before and after.
        TfrmBillSellBuy f;
        typed(f, 138, QString(), 4, 10);
        // The entered side is the new value, 4 * 10 = 40; the side before it is what the store
        // holds them at, 4 * 9 = 36.
        EXPECT_EQ(shown(f, BillColPrice), QStringLiteral("调整后单价=10"));
        EXPECT_EQ(shown(f, BillColSumTo), QStringLiteral("调整后金额=40"));
        EXPECT_EQ(shown(f, BillColRetailPrice), QStringLiteral("调整前单价=9"));
        EXPECT_EQ(shown(f, BillColRetailSumTo), QStringLiteral("调整前金额=36"));
    }
    {
        // A transfer reads the store the goods leave: nothing in K2, 9 in K1.
        TfrmBillSellBuy f;
        typed(f, 137, QString(), 2, 12);
        f.StockID = QStringLiteral("K1");
        f.StockID2 = QStringLiteral("K2");
        // The stores are assigned straight to the fields and not through the pickers, so the costs
        // have to be read again by hand.
        f.RefreshCosts();
        EXPECT_EQ(shown(f, BillColRetailPrice), QStringLiteral("成本单价="));
        f.StockID = QStringLiteral("K2");
        f.StockID2 = QStringLiteral("K1");
        f.RefreshCosts();
        EXPECT_EQ(shown(f, BillColRetailPrice), QStringLiteral("成本单价=9"));
    }
    // A clerk without the right to see costs.
    const auto rights = clerkWithoutTheCostRight();
    ASSERT_TRUE(rights);
    {
        TfrmBillSellBuy f;
        typed(f, 152, QStringLiteral("C1"), 2, 15);
        EXPECT_EQ(shown(f, BillColRetailPrice), QStringLiteral("成本单价=..."));
        EXPECT_EQ(shown(f, BillColRetailSumTo), QStringLiteral("成本金额=..."));
        f.MainGrid->SetCellByColID(BillColPrice, 1, QStringLiteral("16"));
        // The edit of a price recalculates the row as well, and this must not write a real cost
        // amount over the mask.
        f.CalcRow(f.MainGrid, f.Rows, BillColPrice);
        EXPECT_EQ(shown(f, BillColRetailSumTo), QStringLiteral("成本金额=...")) << "a price edit shows no cost amount";
        EXPECT_EQ(f.MainGrid->GetCellByColID(BillColRetailPrice, 5), QStringLiteral("...")) << "the whole column is masked";
    }
    // The value starts at -1, so the 0 checked below must have come from the server. The quantity
    // is still told: the client holds 10 - 4 = 6 pieces.
    double held1 = -1, refer = 0, value = -1;
    const QString e;
    ASSERT_TRUE(DataModule1->TryCall(disp::GetWareStockValue, GetOperatorID(), GetCompanyID(), QStringLiteral("9999900002"),
                                     QStringLiteral("W1"), QStringLiteral("C1"), e, e, e, e, e, Var(held1), Var(refer), Var(value)));
    EXPECT_DOUBLE_EQ(held1, 6);
    EXPECT_DOUBLE_EQ(value, 0) << "the server tells the clerk no value";
}

// The limit of the partner's balance is asked on the expense allocation, the settlements and the
// borrowed and lent goods bought and sold, on the side each books (the dialog says whose limit);
// refusing stores nothing. Goods consigned out or in and their returns book no balance: never asked.
TEST_F(SellBuy, TheSettlementAndExpenseTypesAreHeldToTheLimitOfTheirSide)
{
    ASSERT_EQ(post(112, QStringLiteral("S1"), 20, 8, 0), 1);
    // One piece at 15 is already over each limit of 10. The supplier is owed 160 from the purchase
    // as well, so its bills are over the limit in every case.
    server.sql(QStringLiteral("UPDATE AAAAABY SET ReceiveLimit = 10 WHERE SelfID = 'C1';"
                              "UPDATE AAAAABY SET PayableLimit = 10 WHERE SelfID = 'S1'"));
    struct Case
    {
        int type;
        const char* partner;
        // The first line tells whose limit was checked, so a type that is held to the wrong side
        // fails by its text. An empty text marks the types that must not ask.
        const char* dialog;   // the dialog's first lines, "" for none
    };
    const Case cases[] = {
        {150, "S1", "供应商：供应商S\n应付限额：10"}, {152, "C1", "客户：客户C\n应收限额：10"},
        {156, "S1", "供应商：供应商S\n应付限额：10"}, {163, "S1", "供应商：供应商S\n应付限额：10"},
        {166, "C1", "客户：客户C\n应收限额：10"},     {151, "C1", ""}, {153, "C1", ""}, {155, "S1", ""}, {157, "S1", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        TfrmBillSellBuy f;
        fill(f, k.type, QLatin1String(k.partner), 1, 15, 0);
        f.Client_Edit->setText(QLatin1String(k.partner) == QLatin1String("S1") ? QStringLiteral("供应商S") : QStringLiteral("客户C"));
        const bool asks = *k.dialog != 0;
        seam::takeAsked();
        if (asks)
            seam::queueAnswer(false);
        // The check is called directly first, so the types without a dialog are tested without
        // posting anything. A queued false is the refusal, and the check then returns false.
        EXPECT_EQ(f.CheckPartnerLimit(), !asks);
        const auto asked = seam::takeAsked();
        ASSERT_EQ(asked.size(), asks ? 1 : 0);
        if (asks) {
            EXPECT_EQ(asked[0].kind, QStringLiteral("TfrmEditPayAndReceiveLimit"));
            EXPECT_TRUE(asked[0].text.startsWith(QString::fromUtf8(k.dialog))) << asked[0].text.toStdString();
            // Refused from the post: nothing stored.
            seam::queueAnswer(false);
            EXPECT_EQ(f.SaveBill(0), 0);
            EXPECT_EQ(bills(QStringLiteral("BillType = %1").arg(k.type)), 0);
        }
    }
    // Allowed under item 28, the expense allocation posts and the supplier is owed it.
    SysConfigCache[28] = true;
    // Refused bills booked nothing, so the debt is still that of the purchase; the allowed
    // allocation adds its 15 to it.
    const double owed = payable();
    TfrmBillSellBuy f;
    fill(f, 150, QStringLiteral("S1"), 1, 15, 0);
    seam::takeAsked();
    seam::queueAnswer(true);
    EXPECT_EQ(f.SaveBill(0), 1) << askedTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(payable(), owed + 15);
}
