// Bills started from earlier bills, on the purchase and sale form against a real TarvoServer: a
// sale takes the ticked rows of an open sale order (finished orders not listed) with their links,
// open quantities and the order's account line, and posting it delivers the order; the order path
// appends every open row of the order chosen in the order picker, which refuses finished orders;
// the row picker masks costs without right 529 and refuses orders still in audit; rows beyond the
// bill's capacity are counted in a message; header edits follow the ids the import takes; the
// multi-account payment dialog's edge cases as a table; the jump back to a row's source; the
// service picker takes a service bill's request; both pickers keep the user's column layout.
#include "../../base/tests/helper_session.h"
#include "ClientLogin.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uBill_SellBuy.h"
#include "uBillDispatch.h"
#include "uBillMultiPayMode.h"
#include "uQueryCommBuyAndSals.h"
#include "uQueryOrderBillSelect.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include "uSysPublic_Business.h"
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Order 50 is the one the tests take. Row 501 has 10 ordered and 4 delivered, so 6 are open; row
// 502 has 3 and 0, so 3 are open; row 503 is an account line of 20 without a ware. Order 51
// carries OrderOver = 1 and order 52 UserOver = 1, the two ways an order drops out of the pickers.
// Many checks below rest on these numbers, so a change here shifts them.
const char* kFixture = R"(
UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';
INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', '客户C'), ('C2', '00000', '客户D');
INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', '仓库K');
INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', '经手E');
INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, UnitName0) VALUES ('W1', '00000', 'W1', '商品一', '个'),
  ('W2', '00000', 'W2', '商品二', '个');
INSERT INTO AAAAAEY (CompanyID, WareID, StockID, Quantity, SumTo, StockType) VALUES ('00000', 'W1', 'K1', 100, 300, 0),
  ('00000', 'W2', 'K1', 100, 200, 0);
INSERT INTO AAAAABJ (BillID, BillType, Draft, Number, Date, ToDate, ClientID, PersonID, StockID, Summary, Memo, CompanyID,
  OrderOver, UserOver, OldAbolish) VALUES
  (50, 114, 0, 'SO-50', '2024-03-01', '2024-03-09', 'C1', 'E1', 'K1', '订单摘要', '订单说明', '00000', 0, 0, 'F'),
  (51, 114, 0, 'SO-51', '2024-03-02', '', 'C1', 'E1', 'K1', '', '', '00000', 1, 0, 'F'),
  (52, 114, 0, 'SO-52', '2024-03-03', '', 'C1', 'E1', 'K1', '', '', '00000', 0, 1, 'F');
INSERT INTO AAAAAAX (BillDetailID, BillID, BillType, WareID, StockID, Quantity, ToQuantity, Price, TaxPrice, CostPrice, Discount,
  UnitRate, Orientation) VALUES (501, 50, 114, 'W1', 'K1', 10, 4, 5, 5, 3, 1, 1, 1001),
  (502, 50, 114, 'W2', 'K1', 3, 0, 7, 7, 2, 1, 1, 1001), (511, 51, 114, 'W1', 'K1', 2, 2, 5, 5, 3, 1, 1, 1001),
  (521, 52, 114, 'W1', 'K1', 2, 0, 5, 5, 3, 1, 1, 1001);
INSERT INTO AAAAAAX (BillDetailID, BillID, BillType, AccountID, SumTo, Orientation) VALUES (503, 50, 114, '0000100003', 20, 1010);
)";

// Each test starts from the fixture's rows, added to the session of the base class. The tests
// script a dialog by queueing its answers before the step that opens it, then read what was asked
// through takeAsked() and the two helpers below.
class SourceImport : public BillSessionTest
{
protected:
    void SetUp() override
    {
        // The base set-up goes first, because the rows are written through the server of that
        // session.
        BillSessionTest::SetUp();
        server.sql(QString::fromUtf8(kFixture));
    }
    // Text that is no number and a query without a result both read as 0, so a check against 0
    // through this helper would not tell a missing row from a zero.
    double num(const QString& sql) { return server.scalar(sql).toDouble(); }
    // The request of the kind among those asked since the last call.
    static seam::ModalRequest asked(const QList<seam::ModalRequest>& all, const QString& kind)
    {
        for (const auto& r : all)
            if (r.kind == kind)
                return r;
        // With no match the result is a default request: its kind is empty and its extra lookups
        // give empty lists. Tests use this to show that a picker was not opened or listed nothing.
        return {};
    }
    // Only the texts of message boxes, in the order they were shown. Picker requests are left out,
    // so an empty list means that nothing was said to the user even when pickers were opened.
    static QStringList messages(const QList<seam::ModalRequest>& all)
    {
        QStringList t;
        for (const auto& r : all)
            if (r.kind == QLatin1String("ShowMsg"))
                t << r.text;
        return t;
    }
};

} // namespace

TEST_F(SourceImport, ASaleTakesTheTickedRowsOfAnOpenOrderAndPostingDeliversIt)
{
    // Only row 501 gets a colour. Row 502 stays without one, so the checks below also show that a
    // colour does not spread to the next imported row.
    server.sql(QStringLiteral("INSERT INTO AAAAACC (SelfID, ParentID, LongName) VALUES ('0000100001', '00000', '红');"
                              "UPDATE AAAAAAX SET ColorID = '0000100001' WHERE BillDetailID = 501"));
    TfrmBillSellBuy f;
    f.ShowBill(115, 0, QLatin1Char('E'), QLatin1Char('B'));
    EXPECT_TRUE(f.tbInputSalOrder->isVisible());
    EXPECT_FALSE(f.tbInputBuyOrder->isVisible());
    // Answers are used in the order they are queued: the first ticks bill 50 in the bill picker,
    // the second ticks every row the ware picker offers. Both must wait in the queue before
    // trigger(), since the pickers run inside that call.
    seam::queueAnswer(QVariantList{50});
    seam::queueAnswer(QStringLiteral("all"));
    f.tbInputSalOrder->trigger();
    const auto all = seam::takeAsked();
    // Open orders only: the finished (51) and closed (52) ones are not listed.
    EXPECT_EQ(asked(all, QStringLiteral("SelectSourceBills")).extra.value(QStringLiteral("bills")).toList(), (QVariantList{50}));
    const seam::ModalRequest wares = asked(all, QStringLiteral("SelectSourceWares"));
    // Row 503 belongs to the same order but has no ware, so it is not offered here; its account
    // and amount reach the header instead.
    EXPECT_EQ(wares.extra.value(QStringLiteral("rows")).toList(), (QVariantList{501, 502}));
    // Open quantity is ordered less delivered: 10 - 4 = 6 for row 501 and 3 - 0 = 3 for row 502.
    EXPECT_EQ(wares.extra.value(QStringLiteral("quantities")).toList(), (QVariantList{QStringLiteral("6"), QStringLiteral("3")}));
    EXPECT_TRUE(messages(all).isEmpty()) << messages(all).join(QLatin1Char('|')).toStdString();
    // The rows, with their links and open quantities; the header from the order.
    EXPECT_EQ(f.Rows[1].WareID, QStringLiteral("W1"));
    EXPECT_EQ(f.MainGrid->GetCellByColID(BillColQuantity, 1), QStringLiteral("6"));
    EXPECT_EQ(f.Rows[1].OrderMasterID, 50);
    EXPECT_EQ(f.Rows[1].OrderBillType, 114);
    EXPECT_EQ(f.Rows[1].OrderDetailID, 501);
    EXPECT_EQ(f.Rows[2].OrderDetailID, 502);
    EXPECT_EQ(f.Rows[1].ColorID, QStringLiteral("0000100001")) << "the order row's colour";
    EXPECT_EQ(f.MainGrid->GetCellByColID(BillColColorSize, 1), QStringLiteral("红"));
    EXPECT_EQ(f.Rows[2].ColorID, QString());
    EXPECT_EQ(f.ClientID, QStringLiteral("C1"));
    EXPECT_EQ(f.Client_Edit->text(), QStringLiteral("客户C"));
    EXPECT_EQ(f.Stock_Edit->text(), QStringLiteral("仓库K"));
    EXPECT_TRUE(f.Memo_Edit->text().startsWith(QStringLiteral("订单摘要 |")));
    EXPECT_TRUE(f.Memo_Edit->text().endsWith(QStringLiteral(" 选:SO-50")));
    // The order's account line.
    EXPECT_EQ(f.AccountID, QStringLiteral("0000100003"));
    EXPECT_EQ(f.money_edit->text(), QStringLiteral("20"));
    EXPECT_EQ(f.SourceBillIDs, QStringLiteral("50"));

    EXPECT_EQ(f.SaveBill(0), 1);
    // Posting adds the sold quantities to the order rows: 4 + 6 = 10 and 0 + 3 = 3, the full
    // ordered amounts. The WareID condition leaves out the account line, and the inner query fixes
    // the order in which the values are joined.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(ToQuantity, ',') FROM (SELECT ToQuantity FROM AAAAAAX WHERE "
                                           "BillID = 50 AND WareID <> '' ORDER BY BillDetailID)"))
                  .toString(),
              QStringLiteral("10.0,3.0"));
    // Row 502 must appear as "502:" with nothing after the colon. A NULL colour would make the
    // joined text NULL and group_concat would skip the row, so this also shows that an empty
    // colour is stored as an empty text.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(OrderDetailID || ':' || ColorID, ' ') FROM (SELECT * FROM AAAAABB "
                                           "WHERE OrderDetailID > 0 ORDER BY BillDetailID)"))
                  .toString(),
              QStringLiteral("501:0000100001 502:")) << "the colour stays with the posted row";
    EXPECT_EQ(num(QStringLiteral("SELECT OrderOver FROM AAAAABJ WHERE BillID = 50")), 1) << "everything delivered";
}

// Settlements and returns start from what a partner still holds: each type offers the source kind
// of its holding, the picker lists the client's bills with open rows and their open quantities,
// posting fills the source row, and a row used up is offered no more.
TEST_F(SourceImport, SettlementsAndReturnsTakeTheOpenRowsOfWhatThePartnerHolds)
{
    // Sales and returns of the same holding share a source kind: 152 and 153 both use 301, 156 and
    // 157 both use 302. The inner loop compares every item of the menu, so an extra visible item
    // fails as well as a missing one.
    for (const auto& [type, tag] : {std::pair{152, 301}, {153, 301}, {156, 302}, {157, 302}, {163, 303}, {166, 304}}) {
        TfrmBillSellBuy f;
        f.ShowBill(type, 0, QLatin1Char('E'), QLatin1Char('B'));
        EXPECT_TRUE(f.tbInputBill->isVisible()) << type;
        for (TTBItem* i : f.tbInputBill->Items())
            EXPECT_EQ(i->isVisible(), i->Tag == tag) << type << " " << i->Tag;
    }
    // Ten of W1 consigned to C1 at 5.
    int sent = 0;
    {
        TfrmBillSellBuy f;
        f.ShowBill(151, 0, QLatin1Char('E'), QLatin1Char('B'));
        f.ClientID = QStringLiteral("C1");
        f.StockID = QStringLiteral("K1");
        TBaseRecord w;
        w.SelfID = QStringLiteral("W1");
        w.CodeName = QStringLiteral("W1");
        w.LongName = QStringLiteral("商品一");
        f.SetRowWare(w, 1);
        // Quantity, price and amount are written cell by cell, and the amount is given as 10 * 5 =
        // 50 rather than left to the form to work out.
        f.MainGrid->SetCellByColID(BillColQuantity, 1, QStringLiteral("10"));
        f.MainGrid->SetCellByColID(BillColPrice, 1, QStringLiteral("5"));
        f.MainGrid->SetCellByColID(BillColSumTo, 1, QStringLiteral("50"));
        f.CurRow = 1;
        f.CurCol = -1;
        ASSERT_EQ(f.SaveBill(0), 1) << messages(seam::takeAsked()).join(QLatin1Char('|')).toStdString();
        // The fixture has no bill of type 151, so the type alone finds the one just posted. Its id
        // and its row id tie all later steps to this consignment.
        sent = server.scalar(QStringLiteral("SELECT BillID FROM AAAAABG WHERE BillType = 151")).toInt();
    }
    // The id of the consignment row, against which the imported links and the open quantity are
    // checked.
    const int sentRow = server.scalar(QStringLiteral("SELECT BillDetailID FROM AAAAAAT WHERE BillID = %1").arg(sent)).toInt();
    // The consignment bill taken into the form, all its open rows: what was asked.
    auto importSent = [&](TfrmBillSellBuy& f) {
        // Requests left from earlier steps are dropped first, so that the returned list holds only
        // what this import asked.
        seam::takeAsked();
        seam::queueAnswer(QVariantList{sent});
        seam::queueAnswer(QStringLiteral("all"));
        f.tbInputStockEntrust->trigger();
        // Nothing listed leaves the rows' answer unasked: it must not answer the next picker.
        while (seam::pendingAnswers() > 0)
            seam::askModal({}, [] { return QVariant(); });
        return seam::takeAsked();
    };
    // Settles or takes back from the form of the type: what the picker listed and offered.
    auto take = [&](int type, const QString& client, const QString& qty, double price) {
        // Each call works on a new form, so nothing typed or imported for one settlement carries
        // over to the next. The result is the bills listed, the open quantities offered and the
        // outcome of the save.
        TfrmBillSellBuy f;
        f.ShowBill(type, 0, QLatin1Char('E'), QLatin1Char('B'));
        f.ClientID = client;
        const auto all = importSent(f);
        const QVariantList listed = asked(all, QStringLiteral("SelectSourceBills")).extra.value(QStringLiteral("bills")).toList();
        const QVariantList offered = asked(all, QStringLiteral("SelectSourceWares")).extra.value(QStringLiteral("quantities")).toList();
        // An empty first row means that the picker had nothing to give. The form is then not saved
        // and 0 is returned, which the callers read as no bill posted.
        if (f.Rows[1].WareID.isEmpty())
            return std::tuple{listed, offered, 0};
        EXPECT_EQ(f.Rows[1].OrderDetailID, sentRow);
        EXPECT_EQ(f.Rows[1].OrderBillType, 151);
        f.MainGrid->SetCellByColID(BillColQuantity, 1, qty);
        f.MainGrid->SetCellByColID(BillColPrice, 1, QString::number(price));
        f.MainGrid->SetCellByColID(BillColSumTo, 1, QString::number(qty.toDouble() * price));
        f.CurRow = 1;
        f.CurCol = -1;
        const int saved = f.SaveBill(0);
        EXPECT_TRUE(messages(seam::takeAsked()).isEmpty());
        return std::tuple{listed, offered, saved};
    };
    // Read from the database and not from the form, so it shows what posting did to the source
    // row. The stored quantity is taken without its sign, so the result is the open amount
    // whichever way the row is signed.
    auto open = [&] {
        return server.scalar(QStringLiteral("SELECT abs(Quantity) - ToQuantity FROM AAAAAAT WHERE BillDetailID = %1").arg(sentRow)).toDouble();
    };
    {
        // Six of the ten are settled at 15, a price other than the 5 they were consigned at. The
        // picker offers all 10 beforehand, and 10 - 6 = 4 stay open afterwards.
        const auto [listed, offered, saved] = take(152, QStringLiteral("C1"), QStringLiteral("6"), 15);
        EXPECT_EQ(listed, QVariantList{sent});
        EXPECT_EQ(offered, QVariantList{QStringLiteral("10")});
        EXPECT_EQ(saved, 1);
        EXPECT_DOUBLE_EQ(open(), 4);
    }
    {
        // A consignment bill without a store (as the opening consignment is stored) leaves the
        // header's store as the user chose it.
        server.sql(QStringLiteral("UPDATE AAAAABG SET StockID = '' WHERE BillID = %1").arg(sent));
        TfrmBillSellBuy f;
        f.ShowBill(153, 0, QLatin1Char('E'), QLatin1Char('B'));
        f.ClientID = QStringLiteral("C1");
        f.StockID = QStringLiteral("K1");
        f.Stock_Edit->setText(QStringLiteral("仓库K"));
        importSent(f);
        // This shows that the import did take the row. Without it the store checks below would
        // also pass for an import that did nothing.
        EXPECT_EQ(f.Rows[1].OrderBillType, 151);
        EXPECT_EQ(f.StockID, QStringLiteral("K1"));
        EXPECT_EQ(f.Stock_Edit->text(), QStringLiteral("仓库K"));
        // The store is put back because the following steps import the same consignment again.
        server.sql(QStringLiteral("UPDATE AAAAABG SET StockID = 'K1' WHERE BillID = %1").arg(sent));
        f.LeaveDecided = true;
    }
    {
        const auto [listed, offered, saved] = take(152, QStringLiteral("C2"), QStringLiteral("1"), 15);
        EXPECT_TRUE(listed.isEmpty()) << "another client's consignment";
        EXPECT_EQ(saved, 0);
    }
    {
        // The return is offered the 4 left by the settlement, not the original 10, and taking all
        // of them closes the row: 10 - 6 - 4 = 0. The import into type 153 just before was never
        // saved, so it used up nothing.
        const auto [listed, offered, saved] = take(153, QStringLiteral("C1"), QStringLiteral("4"), 5);
        EXPECT_EQ(offered, QVariantList{QStringLiteral("4")});
        EXPECT_EQ(saved, 1);
        EXPECT_DOUBLE_EQ(open(), 0);
    }
    {
        const auto [listed, offered, saved] = take(152, QStringLiteral("C1"), QStringLiteral("1"), 15);
        EXPECT_TRUE(listed.isEmpty()) << "nothing is open on it any more";
        EXPECT_EQ(saved, 0);
    }
    // After 10 out, 6 settled and 4 returned, the partner's holding must be zero in amount as well
    // as in quantity. A difference in the cost used by the three postings would show up here as a
    // remainder in SumTo.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT printf('%g/%.2f', Quantity, SumTo) FROM tv_partner_stock WHERE Code = '9999900002' "
                                           "AND ClientID = 'C1'"))
                  .toString(),
              QStringLiteral("0/0.00"));
}

TEST_F(SourceImport, TheOrderPathAppendsEveryOpenRowOfTheChosenOrder)
{
    server.sql(QStringLiteral("INSERT INTO AAAAACC (SelfID, ParentID, LongName) VALUES ('0000100001', '00000', '红');"
                              "UPDATE AAAAAAX SET ColorID = '0000100001' WHERE BillDetailID = 501"));
    TfrmBillSellBuy f;
    f.ShowBill(115, 0, QLatin1Char('E'), QLatin1Char('B'));
    // Row 1 is in use before the import, so the order's two rows have to land in rows 2 and 3 and
    // leave this one alone.
    f.MainGrid->SetCellByColID(BillColQuantity, 1, QStringLiteral("1"));
    f.Rows[1].WareID = QStringLiteral("W2");
    // The order picker takes one order, so its answer is a single id and not a list as for the
    // bill picker. No second answer follows, because this path has no ware picker and brings in
    // every open row.
    seam::queueAnswer(50);
    // Calling the click handler with the menu item leads to the order picker, while trigger() on
    // the same item, as in the tests above, leads to the bill and ware pickers.
    f.tbInputBuyConsultClick(f.tbInputSalOrder);
    const auto all = seam::takeAsked();
    EXPECT_EQ(asked(all, QStringLiteral("SelectOrderBill")).extra.value(QStringLiteral("bills")).toList(), (QVariantList{50}));
    EXPECT_EQ(f.Rows[2].WareID, QStringLiteral("W1")) << "appended after the last used row";
    EXPECT_EQ(f.MainGrid->GetCellByColID(BillColQuantity, 2), QStringLiteral("6"));
    EXPECT_EQ(f.MainGrid->GetCellByColID(BillColQuantity, 3), QStringLiteral("3"));
    EXPECT_EQ(f.Rows[3].OrderDetailID, 502);
    EXPECT_EQ(f.Rows[3].OrderMasterID, 50);
    EXPECT_EQ(f.Rows[2].ColorID, QStringLiteral("0000100001")) << "the order row's colour";
    // The store holds 100 pieces of W1 for 300, which makes 3 a piece.
    EXPECT_EQ(f.Rows[2].CostPrice, 3) << "a sale takes the store's cost";
    // The memo is built differently on this path: a prefix and the order's summary, without the
    // order number that the row picker adds at the end.
    EXPECT_EQ(f.Memo_Edit->text(), QStringLiteral("订:订单摘要"));
    EXPECT_EQ(f.AccountID, QStringLiteral("0000100003"));
    EXPECT_EQ(f.SourceBillIDs, QStringLiteral("50"));
}

TEST_F(SourceImport, TheOrderPickerListsByFilterAndRefusesFinishedOrders)
{
    {
        // The empty client text sets no client condition. RowOfBill gives the grid row of a bill,
        // or -1 when the current filter leaves it out, as it does here for the finished order 51.
        TfrmQueryOrderBillSelect p(114, QString(), 0);
        p.Reload();
        EXPECT_EQ(p.RowOfBill(50), 1);
        EXPECT_EQ(p.RowOfBill(51), -1);
        p.cbxFiltrate->setCurrentIndex(1);
        p.Reload();
        // The row number is used as a grid index below, so the test stops here if order 52 is not
        // listed. The second filter choice also keeps the open order 50, whose delivery date is
        // read two lines on.
        ASSERT_GE(p.RowOfBill(52), 1);
        EXPECT_EQ(p.MainGrid->Cells(6, p.RowOfBill(52)), QStringLiteral("是")) << "closed by hand";
        EXPECT_EQ(p.MainGrid->Cells(5, p.RowOfBill(50)), QStringLiteral("2024-03-09"));
        // Being listed does not make an order selectable: order 52 can be seen and marked under
        // this filter, yet the select button answers with a message and ChosenID stays 0.
        p.MainGrid->SetRow(p.RowOfBill(52));
        seam::takeAsked();
        p.tbSelectClick();
        EXPECT_EQ(messages(seam::takeAsked()), QStringList{QStringLiteral("这张订单已完成不能选择！")});
        EXPECT_EQ(p.ChosenID, 0);
    }
    {
        TfrmQueryOrderBillSelect p(114, QStringLiteral("C2"), 0);
        p.Reload();
        EXPECT_EQ(p.RowOfBill(50), -1) << "another client's orders";
        EXPECT_FALSE(p.tbSelect->isEnabled());
    }
    int id = 0, type = 0;
    // An answer of 0 stands for leaving the picker without a choice. The function then returns
    // false and the caller's id is still 0.
    seam::queueAnswer(0);
    EXPECT_FALSE(SelectOrderBill(QLatin1Char('E'), 114, 0, QString(), 0, 0, id, type));
    EXPECT_EQ(id, 0);
}

TEST_F(SourceImport, TheRowPickerMasksCostsWithoutRight529AndRefusesOrdersInAudit)
{
    TStringExGrid result;
    result.InitColumns(36, {}, QStringList());
    QString numbers, client, clientName, freight, freightName, person, personName, stock, stockName, branch, branchName, memo,
        summary, remark, ids;
    int type = 0;
    {
        // The operator holds right 405 alone, so right 529 is missing while this object lives. The
        // block keeps the limit away from the audit checks that follow.
        testkit::OperatorRights limited({{405, 1}});
        seam::queueAnswer(QVariantList{50});
        // A list of row ids ticks just those rows, where the text "all" ticks everything offered.
        // Only 501 is named, so the second result row must stay empty.
        seam::queueAnswer(QVariantList{501});
        EXPECT_TRUE(SelectSourceBills(405, numbers, client, clientName, freight, freightName, person, personName, stock, stockName,
                                      branch, branchName, memo, summary, remark, QStringLiteral("SHD"), &result, QStringLiteral("00000"),
                                      ids, type));
        const auto costs = asked(seam::takeAsked(), QStringLiteral("SelectSourceWares")).extra.value(QStringLiteral("costs")).toList();
        // An empty list would let the loop below pass without checking anything.
        ASSERT_FALSE(costs.isEmpty());
        for (const QVariant& c : costs)
            EXPECT_EQ(c.toString(), QStringLiteral("..."));
        // Column 20 of the result carries the id of the source row, the link that the import later
        // stores with the bill row.
        EXPECT_EQ(result.GetCellByColID(20, 1), QStringLiteral("501"));
        EXPECT_EQ(result.GetCellByColID(1, 2), QString()) << "only the ticked row";
        EXPECT_EQ(type, 114);
    }
    // With multi-level audit an order whose level 2 is unsigned cannot be taken.
    SysConfigCache[40] = true;
    // This asks for a second audit level on bills of type 114. Order 50 has no AuditingMan2 yet,
    // so it counts as not fully audited.
    server.sql(QStringLiteral("INSERT INTO AAAAAAL (BillType, Auditing, PersonID) VALUES (114, 2, '00000')"));
    // Only the bill picker gets an answer, because the refusal comes before the ware picker is
    // opened. A second answer would stay queued and be used by the next call.
    seam::queueAnswer(QVariantList{50});
    EXPECT_FALSE(SelectSourceBills(405, numbers, client, clientName, freight, freightName, person, personName, stock, stockName, branch,
                                   branchName, memo, summary, remark, QStringLiteral("SHD"), &result, QStringLiteral("00000"), ids, type));
    EXPECT_EQ(messages(seam::takeAsked()), QStringList{QStringLiteral("该单据启用了多级审核，该张单据未审核完成！")});
    // With the second level signed the same call goes through, which shows that the missing
    // signature alone caused the refusal.
    server.sql(QStringLiteral("UPDATE AAAAABJ SET AuditingMan2 = '00000' WHERE BillID = 50"));
    seam::queueAnswer(QVariantList{50});
    seam::queueAnswer(QStringLiteral("all"));
    EXPECT_TRUE(SelectSourceBills(405, numbers, client, clientName, freight, freightName, person, personName, stock, stockName, branch,
                                  branchName, memo, summary, remark, QStringLiteral("SHD"), &result, QStringLiteral("00000"), ids, type));
}

TEST_F(SourceImport, RowsBeyondCapacityAreCountedAndHeaderEditsNameTheTakenIds)
{
    TfrmBillSellBuy f;
    f.ShowBill(115, 0, QLatin1Char('E'), QLatin1Char('B'));
    // All rows but the last are taken: one of the two order rows finds room.
    for (int r = 1; r < f.RowCapacity - 1; ++r)
        f.Rows[size_t(r)].WareID = QStringLiteral("W2");
    f.ClientID = QStringLiteral("C1");
    // The typed text differs from the client's name on purpose. If the import filled in the name
    // again, although the client id does not change, the addition in brackets would be lost.
    f.Client_Edit->setText(QStringLiteral("客户C (typed)"));
    f.person_edit->setText(QStringLiteral("typed by hand"));
    seam::queueAnswer(QVariantList{50});
    seam::queueAnswer(QStringLiteral("all"));
    f.tbInputSalOrder->trigger();
    const QStringList said = messages(seam::takeAsked());
    // The loop above fills rows 1 to RowCapacity - 2, so only row RowCapacity - 1 is free. Row 501
    // takes it and row 502 finds no room, which gives the count of 1 in the message.
    EXPECT_EQ(f.ImportDropped, 1);
    EXPECT_TRUE(said.contains(QStringLiteral("单据行数已满，有1行商品没有调入！"))) << said.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(f.Rows[size_t(f.RowCapacity - 1)].OrderDetailID, 501);
    // The partner stayed: its edit keeps what was typed; the clerk changed: its edit names him.
    EXPECT_EQ(f.ClientID, QStringLiteral("C1"));
    EXPECT_EQ(f.Client_Edit->text(), QStringLiteral("客户C (typed)"));
    EXPECT_EQ(f.PersonID, QStringLiteral("E1"));
    EXPECT_EQ(f.person_edit->text(), QStringLiteral("经手E"));
}

TEST_F(SourceImport, TheSourceOfARowOpensOrIsMissing)
{
    TfrmBillSellBuy f;
    f.ShowBill(115, 0, QLatin1Char('E'), QLatin1Char('B'));
    f.MainGrid->SetRow(1);
    f.nMenuSourceBillClick();
    EXPECT_EQ(messages(seam::takeAsked()), QStringList{QStringLiteral("此行商品没有可追查的原始订货单据！")});
    QList<QVariantList> opened;
    // OpenBillProc is shared by the whole program. The test puts a recorder in its place, so no
    // bill form opens, and must put the old one back before it ends or later tests would call a
    // lambda whose captured list is gone.
    const TOpenBillProc saved = OpenBillProc;
    OpenBillProc = [&](QWidget*, int type, int id, QChar sub, QChar mode, int, const TBillCallback&) {
        opened << QVariantList{type, id, QString(sub), QString(mode)};
        return true;
    };
    f.Rows[1].SourceMasterID = 77;
    f.Rows[1].SourceBillType = 115;
    f.nMenuSourceBillClick();
    // The source link to bill 77 is still set when the order link is added. The second jump goes
    // to order 50, so the order link wins when a row has both.
    f.Rows[1].OrderMasterID = 50;
    f.Rows[1].OrderBillType = 114;
    f.nMenuSourceBillClick();
    OpenBillProc = saved;
    EXPECT_EQ(opened, (QList<QVariantList>{{115, 77, QStringLiteral(" "), QStringLiteral("I")},
                                           {114, 50, QStringLiteral(" "), QStringLiteral("I")}}));
}

TEST_F(SourceImport, MultiAccountPaymentCases)
{
    // The parent accounts get NodeSum = 1 because they now have accounts below them. The dialog
    // works with the lower accounts, whose ids begin with the parent's id; the filter checked
    // below relies on that prefix.
    server.sql(QStringLiteral("INSERT OR REPLACE INTO AAAAAAC (SelfID, ParentID, CodeName, LongName, NodeSum, Deleted) VALUES "
                              "('000010000301', '0000100003', '1001', '现金甲', 0, 0), ('000010000302', '0000100003', '1002', '现金乙', 0, 0),"
                              "('000010000401', '0000100004', '1101', '银行甲', 0, 0), ('000020000701', '0000200007', '2201', '预收甲', 0, 0);"
                              "UPDATE AAAAAAC SET NodeSum = 1 WHERE SelfID IN ('0000100003', '0000100004', '0000200007')"));
    ACCOUNT_PREPARE_RECEIVE_ID = QStringLiteral("0000200007");
    QString condition;
    // Kind 3 admits all three branches, the advance receipts account included. The cases with kind
    // 0 below show that the same account is refused there.
    BuildPayAccountFilter(3, condition);
    EXPECT_EQ(condition, QStringLiteral("(left(SelfID,len('0000100003'))='0000100003' or left(SelfID,len('0000100004'))='0000100004' "
                                        "or left(SelfID,len('0000200007'))='0000200007')"));
    struct Case
    {
        const char* what;
        int kind;
        QList<QStringList> before;   // pay rows: id, amount
        QVariant typed;              // scripted amounts by id; invalid: silent mode
        int rowCount;                // -1: unchanged
        QStringList ids;             // the pay grid's ids afterwards
        QString firstAmount;
    };
    // Row counts include the heading, and a grid that keeps several accounts ends with a blank
    // row: three accounts give 3 + 2 = 5 and four give 6. When only the first account has an
    // amount, one row remains and the count is 2. An empty map scripts a cancelled dialog, while
    // an invalid value means that no dialog is shown at all.
    const Case cases[] = {
        {"an account the kind does not admit goes", 0, {{"000020000701", "5"}}, QVariantMap{{"000010000401", "5"}}, 5,
         {"000010000301", "000010000302", "000010000401"}, ""},
        {"only the first account: one row", 3, {}, QVariantMap{{"000010000301", "9"}}, 2, {"000010000301"}, "9"},
        {"later accounts: all kept", 3, {}, QVariantMap{{"000010000401", "4"}}, 6,
         {"000010000301", "000010000302", "000010000401", "000020000701"}, ""},
        {"cancel leaves the grid", 3, {{"X", "1"}}, QVariantMap{}, -1, {"X"}, "1"},
        {"silent mode keeps all", 3, {}, QVariant(), 6, {"000010000301", "000010000302", "000010000401", "000020000701"}, ""},
        {"two rows of one account: the first counts", 0, {{"000010000302", "3"}, {"000010000302", "8"}},
         QVariantMap{{"000010000401", "1"}}, 5, {"000010000301", "000010000302", "000010000401"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TStringExGrid pay;
        pay.SetCreateLinkGrid(true);
        pay.InitColumns(4, {}, QStringList());
        pay.SetRowCount(int(c.before.size()) + 1);
        for (int r = 0; r < c.before.size(); ++r) {
            pay.SetCells(1, r + 1, c.before[r][0]);
            pay.SetCells(2, r + 1, c.before[r][1]);
        }
        const int rowsBefore = pay.RowCount();
        // An answer is queued only when the dialog will be shown; in silent mode it would stay
        // behind and be taken by the next case.
        if (c.typed.isValid())
            seam::queueAnswer(c.typed);
        ShowMultiPayMode(c.kind, true, c.typed.isValid(), &pay);
        seam::takeAsked();
        // The grid starts with 3 and then 8 for the same account. Row 2 afterwards is that account
        // and must hold 3: neither the second amount nor the sum of 11.
        if (QString::fromLatin1(c.what).startsWith(QLatin1String("two rows"))) {
            // The dialog showed the first row's amount: written back unchanged.
            EXPECT_EQ(pay.Cells(2, 2), QStringLiteral("3"));
        }
        EXPECT_EQ(pay.RowCount(), c.rowCount < 0 ? rowsBefore : c.rowCount);
        QStringList ids;
        for (int r = 1; r < pay.RowCount(); ++r)
            if (!pay.Cells(1, r).isEmpty())
                ids << pay.Cells(1, r);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(pay.Cells(2, 1), c.firstAmount);
    }
}

TEST_F(SourceImport, ASaleCollectedThroughTwoAccountsPostsAShareOnEach)
{
    server.sql(QStringLiteral("INSERT OR REPLACE INTO AAAAAAC (SelfID, ParentID, CodeName, LongName, NodeSum, Deleted) VALUES "
                              "('000010000301', '0000100003', '1001', '现金甲', 0, 0), ('000010000401', '0000100004', '1101', '银行甲', 0, 0);"
                              "UPDATE AAAAAAC SET NodeSum = 1 WHERE SelfID IN ('0000100003', '0000100004')"));
    TfrmBillSellBuy f;
    f.ShowBill(115, 0, QLatin1Char('E'), QLatin1Char('B'));
    seam::queueAnswer(QVariantList{50});
    seam::queueAnswer(QStringLiteral("all"));
    f.tbInputSalOrder->trigger();
    // The import has already set one account with 20 from the order. The two amounts entered here
    // replace it, and the money box then shows their sum, 5 + 7 = 12.
    seam::queueAnswer(QVariantMap{{QStringLiteral("000010000301"), QStringLiteral("5")}, {QStringLiteral("000010000401"), QStringLiteral("7")}});
    f.tbMultiPay->trigger();
    EXPECT_TRUE(f.MultiPayMode);
    EXPECT_EQ(f.money_edit->text(), QStringLiteral("12"));
    seam::takeAsked();
    ASSERT_EQ(f.SaveBill(0), 1);
    // One posted row is expected for each account, with its own amount and nothing left of the
    // order's 20. The inner query sorts by account, so the joined text has a fixed order.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(AccountID || '=' || abs(SumTo), ' ') FROM (SELECT * FROM AAAAAAN "
                                           "WHERE Orientation = 1010 ORDER BY AccountID)"))
                  .toString(),
              QStringLiteral("000010000301=5.0 000010000401=7.0"));
}

TEST_F(SourceImport, TheServicePickerTakesTheRequestAndPickersKeepTheirColumnLayout)
{
    // Each of the four service texts is different, so the check below can tell which output each
    // one ends up in.
    server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Number, Date, ClientID, PersonID, CompanyID, ServeRequire, "
                              "ServeMethod, CustomerIdea, ServeMemo, OldAbolish) VALUES (60, 179, 2, 'FW-60', '2024-03-04', 'C1', 'E1', "
                              "'00000', '卡纸', '上门', '尽快', '三楼', 'F')"));
    TStringExGrid result;
    result.InitColumns(36, {}, QStringList());
    QString numbers, client, clientName, freight, freightName, person, personName, stock, stockName, branch, branchName, memo,
        summary, remark, ids;
    int type = 0;
    seam::queueAnswer(QVariantList{60});
    ASSERT_TRUE(SelectSourceBills(405, numbers, client, clientName, freight, freightName, person, personName, stock, stockName, branch,
                                  branchName, memo, summary, remark, QStringLiteral("SMFW"), &result, QStringLiteral("00000"), ids, type));
    EXPECT_TRUE(asked(seam::takeAsked(), QStringLiteral("SelectSourceWares")).kind.isEmpty()) << "no ware stage";
    // A service request has no store, and the store outputs carry its texts instead: ServeRequire
    // comes back in stock and ServeMethod in stockName, CustomerIdea in memo and ServeMemo in
    // summary. A caller must look at the returned type, 179, before it treats stock as a store id.
    EXPECT_EQ((QStringList{numbers, ids, client, stock, stockName, memo, summary}),
              (QStringList{QStringLiteral("FW-60"), QStringLiteral("60"), QStringLiteral("C1"), QStringLiteral("卡纸"),
                           QStringLiteral("上门"), QStringLiteral("尽快"), QStringLiteral("三楼")}));
    EXPECT_EQ(type, 179);

    // A column the user widened stays wide the next time, per picker and code.
    testkit::TempHome home;
    // Column layouts are kept under this directory, so the test points it at a temporary one and
    // neither reads nor changes the layouts of a real installation.
    SetExeDir(home.path());
    auto widen = [](TStringExGrid* g) {
        g->SetColWidths(g->IndexOfColID(2), 177);
        g->LayoutChanged = true; // written when the grid goes
    };
    {
        // The block matters: the layouts are written when the grids are destroyed at its end,
        // before the next block builds new pickers that read them.
        TfrmQueryOrderBillSelect p(114, QString(), 0);
        widen(p.MainGrid);
        TfrmQueryCommBuyAndSals b(QStringLiteral("SELECT_BILL"), QStringLiteral("SHD"));
        widen(b.MainGrid);
    }
    {
        TfrmQueryOrderBillSelect p(114, QString(), 0);
        TfrmQueryCommBuyAndSals b(QStringLiteral("SELECT_BILL"), QStringLiteral("SHD"));
        TfrmQueryCommBuyAndSals other(QStringLiteral("SELECT_BILL"), QStringLiteral("SELL"));
        EXPECT_EQ(p.MainGrid->ColWidths(p.MainGrid->IndexOfColID(2)), 177);
        EXPECT_EQ(b.MainGrid->ColWidths(b.MainGrid->IndexOfColID(2)), 177);
        // The same picker with another code has a layout of its own. This also shows that 177 is
        // not simply the width the column starts with.
        EXPECT_NE(other.MainGrid->ColWidths(other.MainGrid->IndexOfColID(2)), 177);
    }
    // The directory setting outlives the test while the temporary directory does not, so it is
    // cleared here.
    SetExeDir(QString());
}
