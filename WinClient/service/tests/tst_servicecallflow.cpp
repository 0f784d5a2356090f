// The on-site service bill as a user works it, on a real TarvoServer inside the real main window,
// beside a stock-change bill left open: a client with a per-visit charge and its sale bills (only
// those with free services left, all of them with "所有业务单据"); one tick takes a three-row sale
// bill whole; money of 50 and 10*3; a batch ware and a strict-serial ware as materials; saved as a
// draft, reopened from the draft list, posted; the rows, lines, lots, serials and the sale bill's
// counts against figures worked by hand; the posted bill read-only; "前一张", "后一张" and "打开";
// the journal's reversal taking it all back. Then the faults: a refused row in a re-saved draft
// and a post short of materials leave the stored draft whole and the form as it was.
#include "BillFormContract.h"
#include "ClientDataSet.h"
#include "ClientLogin.h"
#include "TcpProxy.h"
#include "uBillSave.h"
#include "Dispatch.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uBaseRecord.h"
#include "uBill_ServiceCall.h"
#include "uBill_StockChange.h"
#include "uBillDispatch.h"
#include "uDataModule.h"
#include "uGridCol.h"
#include "uLocalSettings.h"
#include "uQueryDraftBill.h"
#include "uQueryFareCourse.h"
#include "uSeams.h"
#include "uMathPublic.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

namespace {

class ServiceCallFlow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_session = std::make_unique<testkit::TContractSession>(server, m_home.path());
        ASSERT_TRUE(m_session->Start());
        const QString co = GetCompanyID();
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        server.sql(QStringLiteral(
            "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
            "INSERT INTO AAAAADR (SelfID, ParentID, LongName, SvrCharge) VALUES ('V1', '00000', '金牌服务', 25);"
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName, ServiceID) VALUES ('C1', '00000', '客户甲', 'V1'), "
            "('S1', '00000', '供应商S', '');"
            "INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', '维修工');"
            "INSERT INTO AAAAABS (SelfID, ParentID, LongName) VALUES ('D1', '00000', '服务部');"
            "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', '总仓');"
            "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode, StrictSerial, UnitName0) VALUES "
            "('W3', '00000', 'W3', '阀门', 3, 0, '个'), ('WS', '00000', 'WS', '主板', 0, 1, '块'), ('W1', '00000', 'W1', '空调', 0, 0, '台');"
            // Stock: 4 valves at 10 (batch B1), two boards N1 and N2 at 20, bought as a posted purchase.
            "INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, StockID, CompanyID, AuditingMan, OldAbolish, Abolish) "
            "VALUES (90, 112, 1, '%1', 'START', 'S1', 'K1', '%2', '00000', 'F', 'F');"
            "INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, Price, DiscountPrice, TaxPrice, SumTo, DiscountSumTo, TaxSumTo, "
            "Discount, Orientation, StockID, UnitRate, BlockNumber) VALUES "
            "(91, 90, 'W3', 4, 10, 10, 10, 40, 40, 40, 1, 1001, 'K1', 1, 'B1'), (92, 90, 'WS', 2, 20, 20, 20, 40, 40, 40, 1, 1001, 'K1', 1, '');"
            "INSERT INTO AAAAABN (BillID, LineNumber, SerialNo) VALUES (90, 92, 'N1'), (90, 92, 'N2');"
            // Sale bills of the client (their terms set as the sale form would send them): 9001 with two free
            // services left over three ware rows, 9002 with none left, 9003 past its term.
            "INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, CompanyID, OldAbolish, Abolish, ServeTerm, ServeCount, "
            "ServeDone) VALUES (9001, 115, 2, '%1', 'XS-1', 'C1', '%2', 'F', 'F', '2099-12-31', 2, 0), "
            "(9002, 115, 2, '%1', 'XS-2', 'C1', '%2', 'F', 'F', '2099-12-31', 1, 1), "
            "(9003, 115, 2, '%1', 'XS-3', 'C1', '%2', 'F', 'F', '2000-01-01', 3, 0);"
            "INSERT INTO AAAAABB (BillDetailID, BillID, WareID, Quantity, DiscountSumTo) VALUES (9101, 9001, 'W1', -1, -3000), "
            "(9102, 9001, 'W3', -2, -40), (9103, 9001, 'WS', -1, -200), (9104, 9002, 'W1', -1, -2800), (9105, 9003, 'W1', -1, -2500)")
                       .arg(today, co));
        QVariant result = -9, o1, o2, o3, o4;
        ASSERT_TRUE(DataModule1->TryCall(disp::PostSavedBill, GetOperatorID(), co, EditionCode, 90, 112, 0, 0, Var(result), Var(o1),
                                         Var(o2), Var(o3), Var(o4)));
        ASSERT_EQ(result.toInt(), 0);
        m_lot = server.scalar(QStringLiteral("SELECT IndexID FROM AAAAAEY WHERE WareID = 'W3'")).toInt();
        // A stock-change bill stays open beside.
        m_other = OpenStockChangeBill(141, 0, QLatin1Char('E'), QLatin1Char('B'), {});
        ASSERT_TRUE(m_other);
        seam::takeAsked();
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* f = qobject_cast<TfrmBillServiceCall*>(w))
                f->LeaveDecided = true;
        if (m_other) {
            EXPECT_EQ(m_other->BillID, 0) << "the other form was left alone";
            m_other->LeaveDecided = true;
        }
        m_session.reset();
    }
    static QStringList asked()
    {
        QStringList t;
        for (const auto& r : seam::takeAsked())
            t << r.text;
        return t;
    }
    QString text(const QString& sql) const { return server.scalar(sql).toString(); }
    double num(const QString& sql) const { return server.scalar(sql).toDouble(); }
    // A new service bill opened as the menu opens it (the dispatcher and the service's opener).
    TfrmBillServiceCall* openNew()
    {
        const QList<QWidget*> before = QApplication::allWidgets();
        EXPECT_TRUE(OpenBill(m_session->Main(), 179, 0, QLatin1Char(' '), QLatin1Char('E'), 0, TBillCallback()));
        for (QWidget* w : QApplication::allWidgets())
            if (auto* f = qobject_cast<TfrmBillServiceCall*>(w); f && !before.contains(w))
                return f;
        return nullptr;
    }
    TfrmBillServiceCall* showing(qint64 id)
    {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* f = qobject_cast<TfrmBillServiceCall*>(w); f && f->isVisible() && f->BillID == id)
                return f;
        return nullptr;
    }
    static TBaseRecord record(const char* id, const char* code, const QString& name, int costing = 0, int serial = 0)
    {
        TBaseRecord r;
        r.SelfID = QString::fromLatin1(id);
        r.CodeName = QString::fromLatin1(code);
        r.LongName = name;
        r.CostingMode = costing;
        r.StrictSerial = serial;
        r.UnitRate = 1;
        return r;
    }
    static void type(TfrmBillServiceCall* f, int row, int col, const QString& v)
    {
        f->MainGrid->SetRow(row);
        f->CurRow = row;
        f->CurCol = col;
        f->OldCellText = f->MainGrid->GetCellByColID(col, row);
        f->MainGrid->SetCellByColID(col, row, v);
        f->CalcRow(f->MainGrid, f->Rows, col);
        f->CurCol = -1;
    }
    static void amount(TfrmBillServiceCall* f, int row, const QString& v)
    {
        f->AccountRow = row;
        f->AccountCol = TfrmBillServiceCall::ColAmount;
        f->AccountGrid->SetCellByColID(TfrmBillServiceCall::ColAmount, row, v);
        f->CalcAccountCell(TfrmBillServiceCall::ColAmount, row);
    }
    int saleRows(TfrmBillServiceCall* f) const
    {
        int n = 0;
        for (int r = 1; r < f->SaleBillGrid->RowCount(); ++r)
            n += !f->SaleBillGrid->GetCellByColID(TfrmBillServiceCall::SaleNumber, r).isEmpty();
        return n;
    }
    // Fills the visit: client, staff, department, store; 50 cash and 10*3 bank; 2 valves of the
    // batch and the board N1; the three-row sale bill ticked by one row.
    void fill(TfrmBillServiceCall* f)
    {
        f->ClientID = QStringLiteral("C1");
        f->tx_Client->setText(QStringLiteral("客户甲"));
        f->ClientChosen();
        f->PersonID = QStringLiteral("E1");
        f->tx_Person->setText(QStringLiteral("维修工"));
        f->DepartmentID = f->BranchID = QStringLiteral("D1");
        f->tx_Branch->setText(QStringLiteral("服务部"));
        f->StockID = QStringLiteral("K1");
        f->stock_edit->setText(QStringLiteral("总仓"));
        f->tx_requir->setPlainText(QStringLiteral("空调不制冷"));
        f->tx_Method->setPlainText(QStringLiteral("更换阀门和主板"));
        f->tx_CustomerIdea->setText(QStringLiteral("满意"));
        f->tx_Memo->setText(QStringLiteral("下月回访"));
        f->SetAccountRow(record("0000100003", "101", QStringLiteral("现金")), 1);
        amount(f, 1, QStringLiteral("50"));
        f->SetAccountRow(record("0000100004", "104", QStringLiteral("银行存款")), 2);
        amount(f, 2, QStringLiteral("10*3"));
        f->MainGrid->SetRow(1);
        f->SetRowWare(record("W3", "W3", QStringLiteral("阀门"), 3), 1);
        f->Rows[1].WareNumber = m_lot;
        f->Rows[1].BlockNumber = QStringLiteral("B1");
        f->MainGrid->SetCellByColID(BillColBlockNumber, 1, QStringLiteral("B1"));
        type(f, 1, BillColQuantity, QStringLiteral("2"));
        f->MainGrid->SetRow(2);
        f->SetRowWare(record("WS", "WS", QStringLiteral("主板"), 0, 1), 2);
        f->Rows[2].SerialNumbers = QStringLiteral("N1\r\r");
        type(f, 2, BillColQuantity, QStringLiteral("1"));
        f->SaleBillGrid->SetCellByColID(TfrmBillServiceCall::SaleChosen, 2, QStringLiteral("1"));
        f->SaleBillGridSetEditText(2, QStringLiteral("1"));
    }
    QString rows(const char* table, qint64 id) const
    {
        return text(QStringLiteral("SELECT group_concat(x, ' ') FROM (SELECT Orientation || ':' || AccountID || ':' || WareID || '=' || "
                                   "printf('%g/%.2f', Quantity, SumTo) AS x FROM %1 WHERE BillID = %2 ORDER BY Orientation, BillDetailID)")
                        .arg(QLatin1String(table))
                        .arg(id));
    }
    QString counts() const
    {
        return text(QStringLiteral("SELECT printf('%g/%g/%g/%g', ServeCount, ServeDone, ServeCharge, SumServeCount) FROM AAAAABG WHERE "
                                   "BillID = 9001"));
    }
    QString lots() const
    {
        return text(QStringLiteral("SELECT group_concat(x, ' ') FROM (SELECT WareID || '=' || printf('%g/%.2f', SUM(Quantity), SUM(SumTo)) "
                                   "AS x FROM AAAAAEY GROUP BY WareID ORDER BY WareID)"));
    }
    QString serials() const { return text(QStringLiteral("SELECT group_concat(SerialNo, ' ') FROM (SELECT SerialNo FROM AAAAAEW ORDER BY 1)")); }
    void shot(const QString& name)
    {
        QDir().mkpath(QStringLiteral("/tmp/h70"));
        m_session->Main()->grab().save(QStringLiteral("/tmp/h70/%1.png").arg(name));
    }

    testkit::TestServer server;
    testkit::TempHome m_home;
    std::unique_ptr<testkit::TContractSession> m_session;
    QPointer<TfrmBillStockChange> m_other;
    int m_lot = 0;
};

} // namespace

TEST_F(ServiceCallFlow, NewDraftReopenedPostedViewedBrowsedAndReversed)
{
    TfrmBillServiceCall* f = openNew();
    ASSERT_TRUE(f) << "the menu's opener opens the service bill";
    EXPECT_EQ(f->State.State, 1);
    fill(f);
    EXPECT_DOUBLE_EQ(StrToFloatDef0(f->tx_PayStandard->text()), 25) << "the per-visit charge of the client's service class";
    EXPECT_EQ(saleRows(f), 3) << "only the sale bill with free services left and its term ahead";
    f->Ck_AllBill->setChecked(true);
    EXPECT_EQ(saleRows(f), 5) << "所有业务单据 lists every sale bill of the client";
    EXPECT_TRUE(f->tx_PayStandard->isVisibleTo(f));
    f->Ck_AllBill->setChecked(false);
    ASSERT_EQ(saleRows(f), 3);
    f->SaleBillGrid->SetCellByColID(TfrmBillServiceCall::SaleChosen, 2, QStringLiteral("1"));
    f->SaleBillGridSetEditText(2, QStringLiteral("1"));
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(f->SaleBillGrid->GetCellByColID(TfrmBillServiceCall::SaleChosen, r), QStringLiteral("1")) << "one tick takes the bill whole";
    EXPECT_DOUBLE_EQ(StrToFloatDef0(f->AccountGrid->GetCellByColID(TfrmBillServiceCall::ColAmount, 2)), 30) << "10*3";
    shot(QStringLiteral("1_filled"));

    // Saved as a draft: the money lines, the income line, the materials and one link.
    ASSERT_EQ(f->SaveServiceCall(1), 2) << asked().join(QLatin1Char('|')).toStdString();
    const qint64 draft = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE Draft = 1 AND BillType = 179")).toLongLong();
    ASSERT_GT(draft, 0);
    EXPECT_EQ(rows("AAAAAAR", draft), QStringLiteral("1001:0000100003:=0/50.00 1001:0000100004:=0/30.00 1002:0000100001:W3=2/0.00 "
                                                     "1002:0000100001:WS=1/0.00 1013:000030000300003:=0/80.00"));
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(SellID || ':' || ServiceCount || '/' || ServiceDone, ' ') FROM AAAAADT WHERE "
                                  "ServiceID = %1")
                       .arg(draft)),
              QStringLiteral("9001:2/0"));
    EXPECT_EQ(text(QStringLiteral("SELECT ServeRequire || '|' || ServeMethod || '|' || CustomerIdea || '|' || ServeMemo || '|' || "
                                  "printf('%.2f', SumTo) FROM AAAAABG WHERE BillID = %1")
                       .arg(draft)),
              QStringLiteral("空调不制冷|更换阀门和主板|满意|下月回访|80.00"));
    EXPECT_EQ(f->BillID, 0) << "an empty new bill follows";
    EXPECT_TRUE(f->ClientID.isEmpty());
    EXPECT_EQ(f->StockID, QStringLiteral("K1")) << "the materials store stays";

    // Reopened from the draft list.
    TFilterRecord none;
    TfrmQueryDraftBill* drafts = ShowDraftBills(401, 1, none, true, QString());
    ASSERT_TRUE(drafts);
    int row = -1;
    for (int r = 1; r < drafts->MainGrid->RowCount() && drafts->IsDataRow(r); ++r)
        if (drafts->RowBillID(r) == draft)
            row = r;
    ASSERT_GT(row, 0) << "the draft list shows the draft";
    drafts->MainGrid->SetRow(row);
    drafts->tbEditClick();
    QApplication::processEvents();
    TfrmBillServiceCall* g = showing(draft);
    ASSERT_TRUE(g) << "the draft opened in its form";
    EXPECT_EQ(g->State.State, 2);
    EXPECT_EQ(g->tx_Client->text(), QStringLiteral("客户甲"));
    EXPECT_EQ(g->tx_Branch->text(), QStringLiteral("服务部")) << "the department through the header's BranchID";
    EXPECT_EQ(g->tx_requir->toPlainText(), QStringLiteral("空调不制冷"));
    EXPECT_DOUBLE_EQ(StrToFloatDef0(g->AccountGrid->GetCellByColID(TfrmBillServiceCall::ColAmount, 1)), 50);
    EXPECT_DOUBLE_EQ(StrToFloatDef0(g->AccountGrid->GetCellByColID(TfrmBillServiceCall::ColAmount, 2)), 30);
    EXPECT_EQ(saleRows(g), 3);
    EXPECT_EQ(g->SaleBillGrid->GetCellByColID(TfrmBillServiceCall::SaleChosen, 3), QStringLiteral("1"));
    EXPECT_EQ(g->Rows[1].WareID, QStringLiteral("W3"));
    EXPECT_DOUBLE_EQ(StrToFloatDef0(g->MainGrid->GetCellByColID(BillColQuantity, 1)), 2);
    EXPECT_EQ(g->Rows[2].WareID, QStringLiteral("WS"));
    EXPECT_TRUE(g->Rows[2].SerialNumbers.contains(QStringLiteral("N1")));
    shot(QStringLiteral("2_reopened"));

    // Posted: the draft list's callback deletes the draft; the stock, serials, lines and counts.
    const QString stockBefore = lots(), serialsBefore = serials();
    ASSERT_EQ(g->SaveServiceCall(0), 1) << asked().join(QLatin1Char('|')).toStdString();
    QApplication::processEvents();
    const qint64 posted = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE Draft = 2 AND BillType = 179")).toLongLong();
    ASSERT_GT(posted, draft) << "a post stores a new bill";
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE Draft = 1 AND BillType = 179")), 0) << "the draft left the drafts";
    EXPECT_EQ(lots(), QStringLiteral("W3=2/20.00 WS=1/20.00"));
    EXPECT_EQ(serials(), QStringLiteral("N2"));
    EXPECT_EQ(counts(), QStringLiteral("2/1/0/1"));
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(x, ' ') FROM (SELECT Orientation || ':' || AccountID || '=' || printf('%.2f', SumTo) "
                                  "AS x FROM AAAAAAN WHERE BillID = %1 ORDER BY BillDetailID)")
                       .arg(posted)),
              QStringLiteral("1001:0000100003=50.00 1001:0000100004=30.00 1013:000030000300003=80.00 0:0000100001=-20.00 "
                             "0:0000400003=20.00 0:0000100001=-20.00 0:0000400003=20.00"));
    drafts->close();

    // The posted bill reopens read-only.
    TfrmBillServiceCall* v = OpenServiceCallBill(179, int(posted), TBillCallback());
    ASSERT_TRUE(v);
    EXPECT_EQ(v->State.State, 3);
    EXPECT_FALSE(v->tbSave->isEnabled());
    EXPECT_FALSE(v->tbDraft->isEnabled());
    EXPECT_TRUE(v->AccountGrid->ReadOnly());
    EXPECT_TRUE(v->shpAuditingPic->isVisibleTo(v));
    EXPECT_DOUBLE_EQ(StrToFloatDef0(v->AccountGrid->GetCellByColID(TfrmBillServiceCall::ColAmount, 1)), 50) << "posted 1001 lines";
    EXPECT_DOUBLE_EQ(StrToFloatDef0(v->MainGrid->GetCellByColID(BillColQuantity, 1)), 2);
    EXPECT_EQ(saleRows(v), 3);
    shot(QStringLiteral("3_posted"));
    EXPECT_EQ(v->SaveServiceCall(0), 0) << "a posted bill saves nothing";

    // Browsing: 前一张 from a new bill is the latest posted one, 后一张 past it a new bill.
    g->MoveToServiceCall(-1);
    EXPECT_EQ(g->BillID, posted);
    EXPECT_EQ(g->State.State, 3);
    g->MoveToServiceCall(1);
    EXPECT_EQ(g->BillID, 0);
    EXPECT_EQ(g->State.State, 1);
    g->MoveToServiceCall(1);
    EXPECT_EQ(g->BillID, 0) << "后一张 on a new bill does nothing";
    // 打开 by number: an unknown number says so.
    seam::queueAnswer(QStringLiteral("NO-SUCH"));
    g->tbOpenClick();
    EXPECT_TRUE(asked().contains(QStringLiteral("这张服务单不存在！")));
    seam::queueAnswer(text(QStringLiteral("SELECT Number FROM AAAAABG WHERE BillID = %1").arg(posted)));
    g->tbOpenClick();
    if (!text(QStringLiteral("SELECT Number FROM AAAAABG WHERE BillID = %1").arg(posted)).isEmpty())
        EXPECT_EQ(g->BillID, posted);
    g->LoadBill(179, 0, QLatin1Char('B'));
    v->close();

    // The journal's reversal takes the stock, the serial and the free service back.
    TFilterRecord period;
    period.BeginDate = QDate::currentDate().addDays(-1);
    period.EndDate = QDate::currentDate().addDays(1);
    TfrmQueryFareCourse* journal = ShowBillJournal(405, QLatin1Char('O'), period, QString(), true);
    ASSERT_TRUE(journal);
    int at = -1;
    for (int r = 1; r < journal->MainGrid->RowCount() && journal->IsDataRow(r); ++r) {
        journal->MainGrid->SetRowSelected(r, journal->RowBillID(r) == posted);
        if (journal->RowBillID(r) == posted)
            at = r;
    }
    ASSERT_GT(at, 0) << "the journal lists the service bill";
    journal->MainGrid->SetRow(at);
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    journal->tbRedClick();
    asked();
    EXPECT_EQ(text(QStringLiteral("SELECT OldAbolish FROM AAAAABG WHERE BillID = %1").arg(posted)), QStringLiteral("T"));
    EXPECT_EQ(lots(), stockBefore);
    EXPECT_EQ(serials(), serialsBefore);
    EXPECT_EQ(counts(), QStringLiteral("2/0/0/0"));
    journal->close();
}

TEST_F(ServiceCallFlow, ARefusedReSaveAndAShortPostLeaveTheDraftWholeAndTheFormFilled)
{
    TfrmBillServiceCall* f = openNew();
    ASSERT_TRUE(f);
    fill(f);
    ASSERT_EQ(f->SaveServiceCall(1), 2);
    const qint64 draft = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE Draft = 1 AND BillType = 179")).toLongLong();
    ASSERT_GT(draft, 0);
    const QString stored = rows("AAAAAAR", draft);
    TfrmBillServiceCall* g = OpenServiceCallBill(179, int(draft), TBillCallback());
    ASSERT_TRUE(g);
    ASSERT_EQ(g->State.State, 2);

    // A re-save whose materials row the server refuses (the ware became a class meanwhile).
    server.sql(QStringLiteral("UPDATE AAAAAFT SET NodeSum = 1 WHERE SelfID = 'WS'"));
    amount(g, 1, QStringLiteral("60"));
    seam::takeAsked();
    EXPECT_EQ(g->SaveServiceCall(1), 0);
    const QStringList told = asked();
    EXPECT_TRUE(told.contains(QStringLiteral("保存到草稿失败！"))) << told.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rows("AAAAAAR", draft), stored) << "the old draft is whole";
    EXPECT_EQ(g->BillID, draft) << "the form keeps its entries";
    EXPECT_DOUBLE_EQ(StrToFloatDef0(g->AccountGrid->GetCellByColID(TfrmBillServiceCall::ColAmount, 1)), 60);
    server.sql(QStringLiteral("UPDATE AAAAAFT SET NodeSum = 0 WHERE SelfID = 'WS'"));

    // A post short of materials stores nothing and keeps the draft.
    type(g, 1, BillColQuantity, QStringLiteral("9"));
    const double bills = num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG"));
    seam::takeAsked();
    EXPECT_EQ(g->SaveServiceCall(0), 0);
    asked();
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG")), bills);
    EXPECT_EQ(rows("AAAAAAR", draft), stored);
    EXPECT_EQ(counts(), QStringLiteral("2/0/0/0"));
    EXPECT_EQ(g->BillID, draft);
}

TEST_F(ServiceCallFlow, ValidationSpeaksInOrderAndAnAmountWithoutAccountIsRefused)
{
    TfrmBillServiceCall* f = openNew();
    ASSERT_TRUE(f);
    struct Step
    {
        std::function<void()> set;
        const char* message;
    };
    const Step steps[] = {
        {[] {}, "必须输入客户!"},
        {[f] { f->ClientID = QStringLiteral("C1"); }, "必须输入经手人!"},
        {[f] { f->PersonID = QStringLiteral("E1"); }, "必须输入领料仓库！"},
        {[f] { f->StockID = QStringLiteral("K1"); }, "必须输入部门!"},
        {[f] {
             f->DepartmentID = QStringLiteral("D1");
             f->AccountGrid->SetCellByColID(TfrmBillServiceCall::ColAmount, 3, QStringLiteral("12"));
         },
         "表格中的数据无效！"},
    };
    for (const Step& s : steps) {
        s.set();
        seam::takeAsked();
        EXPECT_EQ(f->SaveServiceCall(1), 0) << s.message;
        EXPECT_EQ(asked().value(0), QString::fromUtf8(s.message));
    }
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 179")), 0);
}

TEST_F(ServiceCallFlow, FiveWaresSkipFilledRowsAndAGiftShowsAsSuch)
{
    TfrmBillServiceCall* f = openNew();
    ASSERT_TRUE(f);
    f->StockID = QStringLiteral("K1");
    f->PlaceMaterialWares({record("W1", "W1", QStringLiteral("空调"))}, 3);
    f->PlaceMaterialWares({record("W1", "W1", QStringLiteral("空调"))}, 4);
    TBaseArray five;
    for (int i = 0; i < 5; ++i)
        five.push_back(record("W3", "W3", QStringLiteral("阀门")));
    EXPECT_EQ(f->PlaceMaterialWares(five, 2), 5);
    QStringList filled;
    for (int r = 1; r <= 9; ++r)
        if (!f->Rows[size_t(r)].WareID.isEmpty())
            filled << QString::number(r);
    EXPECT_EQ(filled.join(QLatin1Char(',')), QStringLiteral("2,3,4,5,6,7,8"));
    // More than the grid holds: the rest is dropped.
    TBaseArray many(size_t(f->MainGrid->RowCount()), record("W1", "W1", QStringLiteral("空调")));
    EXPECT_EQ(f->PlaceMaterialWares(many, 1), f->MainGrid->RowCount() - 8);
    for (QWidget* w : QApplication::allWidgets())
        if (auto* g = qobject_cast<TfrmBillServiceCall*>(w))
            g->LeaveDecided = true;
}

TEST_F(ServiceCallFlow, SummaryOfItem33DateQuestionOfItem37AndAGiftRow)
{
    TfrmBillServiceCall* f = openNew();
    ASSERT_TRUE(f);
    fill(f);
    // Item 37: a date other than the business date asks first; Cancel puts the business date
    // back and stores nothing.
    SysConfigCache[37] = true;
    f->edtBillDate->setText(QStringLiteral("2020-01-01"));
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("mycancel"));
    EXPECT_EQ(f->SaveServiceCall(0), 0);
    EXPECT_TRUE(asked().contains(QStringLiteral("本张单据的日期与登录日期不同，是否还要继续过账？")));
    EXPECT_NE(f->edtBillDate->text(), QStringLiteral("2020-01-01"));
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 179")), 0);
    SysConfigCache[37] = false;
    // Item 33: an empty summary becomes the service bill's own.
    SysConfigCache[33] = true;
    ASSERT_EQ(f->SaveServiceCall(1), 2) << asked().join(QLatin1Char('|')).toStdString();
    SysConfigCache[33] = false;
    const qint64 draft = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE Draft = 1 AND BillType = 179")).toLongLong();
    EXPECT_TRUE(text(QStringLiteral("SELECT Summary FROM AAAAABG WHERE BillID = %1").arg(draft)).startsWith(QStringLiteral("上门服务")));
    // The materials were stored at price 0: they load as gifts.
    TfrmBillServiceCall* g = OpenServiceCallBill(179, int(draft), TBillCallback());
    ASSERT_TRUE(g);
    EXPECT_EQ(g->MainGrid->GetCellByColID(BillColState, 1), QStringLiteral("赠品"));
    EXPECT_EQ(g->Rows[1].IsGift, 1);
}

TEST_F(ServiceCallFlow, AReSavedDraftDeletedFromTheDraftListIsGoneWithItsLinks)
{
    TfrmBillServiceCall* f = openNew();
    ASSERT_TRUE(f);
    fill(f);
    ASSERT_EQ(f->SaveServiceCall(1), 2);
    const qint64 draft = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE Draft = 1 AND BillType = 179")).toLongLong();
    TfrmBillServiceCall* g = OpenServiceCallBill(179, int(draft), TBillCallback());
    ASSERT_TRUE(g);
    amount(g, 1, QStringLiteral("70"));
    ASSERT_EQ(g->SaveServiceCall(1), 2) << asked().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(num(QStringLiteral("SELECT SumTo FROM AAAAAAR WHERE BillID = %1 AND Orientation = 1013").arg(draft)), 100) << "re-saved in place";
    TFilterRecord none;
    TfrmQueryDraftBill* drafts = ShowDraftBills(401, 1, none, true, QString());
    ASSERT_TRUE(drafts);
    int row = -1;
    for (int r = 1; r < drafts->MainGrid->RowCount() && drafts->IsDataRow(r); ++r) {
        drafts->MainGrid->SetRowSelected(r, drafts->RowBillID(r) == draft);
        if (drafts->RowBillID(r) == draft)
            row = r;
    }
    ASSERT_GT(row, 0);
    drafts->MainGrid->SetRow(row);
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    drafts->tbDelClick();
    asked();
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillID = %1").arg(draft)), 0);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAAAR WHERE BillID = %1").arg(draft)), 0);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAADT WHERE ServiceID = %1").arg(draft)), 0);
    drafts->close();
}

TEST_F(ServiceCallFlow, AConnectionDroppedMidReSaveLeavesTheOldDraftWhole)
{
    TfrmBillServiceCall* f = openNew();
    ASSERT_TRUE(f);
    fill(f);
    ASSERT_EQ(f->SaveServiceCall(1), 2);
    const qint64 draft = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE Draft = 1 AND BillType = 179")).toLongLong();
    auto dump = [this, draft] {
        return text(QStringLiteral("SELECT (SELECT group_concat(BillID || Draft || ClientID || StockID || ServeRequire, ';') FROM AAAAABG WHERE "
                                   "BillID = %1) || '|' || (SELECT group_concat(BillDetailID || Orientation || WareID || Quantity || SumTo, ';') "
                                   "FROM AAAAAAR WHERE BillID = %1) || '|' || (SELECT group_concat(SellID || ':' || ServiceCount, ';') FROM "
                                   "AAAAADT WHERE ServiceID = %1)")
                        .arg(draft));
    };
    const QString before = dump();
    // The session goes through a proxy that can cut it, logged in to the same company.
    testkit::ClientLogin as;
    as.company = GetCompanyID();
    testkit::TcpProxy proxy(server.port());
    ASSERT_TRUE(testkit::logInThrough(*DataModule1, proxy.port(), as));
    TfrmBillServiceCall* g = OpenServiceCallBill(179, int(draft), TBillCallback());
    ASSERT_TRUE(g);
    amount(g, 1, QStringLiteral("75"));
    g->tx_requir->setPlainText(QStringLiteral("changed"));
    // The master, texts, money lines, links and the first materials row are sent; then the line drops.
    TBillSaveSteps steps = g->SaveSteps();
    steps.StoreRow = [&proxy, store = steps.StoreRow](int ID, int Row, int& DetailID) {
        const int r = store(ID, Row, DetailID);
        proxy.cutAll();
        return r;
    };
    g->CommitGridEdit();
    seam::takeAsked();
    EXPECT_NE(SaveBillByContract(g, 1, steps), 2);
    asked();
    EXPECT_EQ(dump(), before) << "the old draft is whole";
    g->LeaveDecided = true;
    DataModule1->ComConnect->Close();
    ServerPort = server.port();
    SessionResumeToken.clear();
    ASSERT_TRUE(testkit::logInClient(*DataModule1, server, as));
    EXPECT_EQ(dump(), before);
}
