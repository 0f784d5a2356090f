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
#include "uGridLayout.h"
#include "uLocalSettings.h"
#include "uQueryDraftBill.h"
#include "uQueryFareCourse.h"
#include "uQueryWareStockBlock.h"
#include "uPickerServices.h"
#include "uSelectBasicForm.h"
#include "uSeams.h"
#include "uMathPublic.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <algorithm>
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
        head(f);
        f->ClientChosen();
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
    // A key pressed in a header edit, as the keyboard sends it.
    static void press(QWidget* w, int key)
    {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &down);
    }
    // The fixed head of a visit without money or materials: client, staff, department, store.
    static void head(TfrmBillServiceCall* f)
    {
        f->ClientID = QStringLiteral("C1");
        f->tx_Client->setText(QStringLiteral("客户甲"));
        f->PersonID = QStringLiteral("E1");
        f->tx_Person->setText(QStringLiteral("维修工"));
        f->DepartmentID = f->BranchID = QStringLiteral("D1");
        f->tx_Branch->setText(QStringLiteral("服务部"));
        f->StockID = QStringLiteral("K1");
        f->stock_edit->setText(QStringLiteral("总仓"));
    }
    // Every right of the client's side (modules 1-599, operations 1-7) but those of one module.
    static QList<std::pair<int, int>> everyRightBut(int module)
    {
        QList<std::pair<int, int>> held;
        for (int m = 1; m < 600; ++m)
            for (int op = 1; op <= 7; ++op)
                if (m != module)
                    held.append({m, op});
        return held;
    }
    qint64 lastBill(int draft) const
    {
        return server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE Draft = %1 AND BillType = 179").arg(draft)).toLongLong();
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
                             "0:000040000300008=20.00 0:0000100001=-20.00 0:000040000300008=20.00"));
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
    EXPECT_TRUE(std::any_of(told.cbegin(), told.cend(), [](const QString& t) { return t.contains(QStringLiteral("主板")); }))
        << "the refused row is named: " << told.join(QLatin1Char('|')).toStdString();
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
    // Two more materials rows behind the stored two; the line drops as the third row goes out,
    // the master, texts, money lines, links and the first two rows already sent in the group.
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName) VALUES ('WCUT', '00000', 'WCUT', '阀芯')"));
    for (const auto& [row, ware] : {std::pair{3, "WCUT"}, std::pair{4, "W1"}}) {
        g->MainGrid->SetRow(row);
        g->SetRowWare(record(ware, ware, QString::fromLatin1(ware)), row);
        type(g, row, BillColQuantity, QStringLiteral("1"));
    }
    g->CommitGridEdit();
    seam::takeAsked();
    proxy.cutWhenSent("WCUT");
    EXPECT_NE(SaveBillByContract(g, 1, g->SaveSteps()), 2);
    EXPECT_TRUE(proxy.hasCut()) << "the third row was on its way";
    asked();
    EXPECT_EQ(dump(), before) << "the old draft is whole";
    g->LeaveDecided = true;
    DataModule1->ComConnect->Close();
    ServerPort = server.port();
    SessionResumeToken.clear();
    ASSERT_TRUE(testkit::logInClient(*DataModule1, server, as));
    EXPECT_EQ(dump(), before);
}

// The pickers themselves, each a real list window whose first row is taken: the client by Enter in
// its edit brings its charge and its sale bills; staff, department and store by their names; an
// account by its code only under the cash-and-bank root (a code outside it finds nothing and
// leaves the cell as it was), by the list from the name column; wares by code and by the full list
// (Ctrl+Insert), landing with the header's store.
TEST_F(ServiceCallFlow, ThePickersThemselvesFillTheHeaderTheMoneyAndTheMaterials)
{
    server.sql(QStringLiteral("INSERT INTO AAAAAAC (SelfID, ParentID, NodeSum, NodeIndex, OrderNo, CodeName, LongName) VALUES "
                              "('000010000400001', '0000100004', 0, 3, 1, '10401', '工行'), "
                              "('000010000400002', '0000100004', 0, 3, 2, '10402', '建行');"
                              "UPDATE AAAAAAC SET NodeSum = 2 WHERE SelfID = '0000100004'"));
    TfrmBillServiceCall* f = openNew();
    ASSERT_TRUE(f);
    struct Seen
    {
        QChar kind, mode;
        QString filter, root;
    };
    QList<Seen> seen;
    bool cancel = false;
    seam::onAsk([&seen, &cancel](const seam::ModalRequest& r) {
        if (r.kind != QLatin1String("SelectBasic"))
            return;
        if (auto* form = qobject_cast<TfrmSelectBasic*>(r.extra.value(QStringLiteral("form")).value<QObject*>())) {
            seen << Seen{form->FKind, form->FMode, form->FFilterText, form->FPath[5]};
            if (cancel)
                return;
            form->MainGrid->SetRow(1);
            form->tbSelectClick();
        }
    });
    struct Head
    {
        QLineEdit* edit;
        const char* typed;
        QString* id;
        const char* chosen;
        const char* name;
    } heads[] = {
        {f->tx_Client, "客户", &f->ClientID, "C1", "客户甲"},
        {f->tx_Person, "维修", &f->PersonID, "E1", "维修工"},
        {f->tx_Branch, "服务", &f->DepartmentID, "D1", "服务部"},
        {f->stock_edit, "", &f->StockID, "K1", "总仓"},
    };
    for (const Head& h : heads) {
        f->EditTextAtEntry.clear();
        h.edit->setText(QString::fromUtf8(h.typed));
        press(h.edit, Qt::Key_Return);
        EXPECT_EQ(*h.id, QString::fromLatin1(h.chosen)) << h.edit->objectName().toStdString();
        EXPECT_EQ(h.edit->text(), QString::fromUtf8(h.name));
    }
    EXPECT_EQ(f->BranchID, QStringLiteral("D1"));
    EXPECT_DOUBLE_EQ(StrToFloatDef0(f->tx_PayStandard->text()), 25) << "the client's charge came with it";
    EXPECT_EQ(saleRows(f), 3) << "and its sale bills with free services left";

    // An account by its code: only under the cash-and-bank root.
    auto enterCode = [f](int row, const QString& code) {
        f->AccountGrid->SetRow(row);
        f->AccountGrid->SetColByID(TfrmBillServiceCall::ColCode);
        f->AccountRow = row;
        f->AccountCol = TfrmBillServiceCall::ColCode;
        f->AccountCellText = f->AccountGrid->GetCellByColID(TfrmBillServiceCall::ColCode, row);
        f->AccountGrid->SetCellByColID(TfrmBillServiceCall::ColCode, row, code);
        int key = Qt::Key_Return;
        f->AccountGrid->OnKeyDown(key, Qt::NoModifier);
    };
    // 应收账款 is no cash or bank account: the list opens on the code under the root, and closed
    // without a choice leaves the cell as it was.
    seen.clear();
    cancel = true;
    enterCode(1, QStringLiteral("105"));
    cancel = false;
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].mode, QLatin1Char('1'));
    EXPECT_EQ(seen[0].filter, QStringLiteral("105"));
    EXPECT_EQ(seen[0].root, ACCOUNT_CASH_BANK_ID);
    EXPECT_TRUE(f->AccountGrid->LinkGrid()->GetCellByColID(1, 1).isEmpty());
    EXPECT_TRUE(f->AccountGrid->GetCellByColID(TfrmBillServiceCall::ColCode, 1).isEmpty()) << "the typed code did not stay";
    enterCode(1, QStringLiteral("10402"));
    EXPECT_EQ(f->AccountGrid->LinkGrid()->GetCellByColID(1, 1), QStringLiteral("000010000400002"));
    EXPECT_EQ(f->AccountGrid->GetCellByColID(TfrmBillServiceCall::ColName, 1), QStringLiteral("建行"));
    EXPECT_EQ(f->AccountGrid->GetCurColID(), TfrmBillServiceCall::ColAmount) << "the amount is next";
    // The name column's button opens the cash and bank accounts' list.
    seen.clear();
    f->AccountGrid->SetRow(2);
    f->AccountGrid->SetColByID(TfrmBillServiceCall::ColName);
    f->AccountGrid->OnDblClick();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].kind, QLatin1Char('A'));
    EXPECT_EQ(seen[0].mode, QLatin1Char('0'));
    EXPECT_EQ(seen[0].root, ACCOUNT_CASH_BANK_ID);
    EXPECT_EQ(f->AccountGrid->LinkGrid()->GetCellByColID(1, 2), ACCOUNT_CASH_MONEY_ID) << "the list's first account, 现金";

    // Wares: a code typed and Enter, then the whole list by Ctrl+Insert into the next row.
    f->MainGrid->SetRow(1);
    f->MainGrid->SetColByID(BillColCode);
    f->OldCellText.clear();
    f->MainGrid->SetCellByColID(BillColCode, 1, QStringLiteral("W1"));
    int key = Qt::Key_Return;
    f->MainGrid->OnKeyDown(key, Qt::NoModifier);
    EXPECT_EQ(f->Rows[1].WareID, QStringLiteral("W1"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(BillColName, 1), QStringLiteral("空调"));
    EXPECT_EQ(f->Rows[1].StockID, QStringLiteral("K1")) << "the header's store";
    EXPECT_EQ(f->MainGrid->GetCellByColID(BillColStock, 1), QStringLiteral("总仓"));
    EXPECT_EQ(f->MainGrid->GetCurColID(), BillColQuantity) << "the quantity is next";
    // Ctrl+Insert: a new ware entered in the ware editor lands in the current row.
    const auto editor = OpenBasicInfoEditor;
    QChar edited;
    OpenBasicInfoEditor = [this, &edited](const QString&, int, QChar Kind, QChar, int, QString& NewID, int) {
        edited = Kind;
        server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, UnitName0) VALUES ('W9', '00000', "
                                  "'W9', '滤网', '片')"));
        NewID = QStringLiteral("W9");
        return true;
    };
    f->MainGrid->SetRow(2);
    key = Qt::Key_Insert;
    f->MainGrid->OnKeyDown(key, Qt::ControlModifier);
    OpenBasicInfoEditor = editor;
    EXPECT_EQ(edited, QLatin1Char('P')) << "the ware editor opened";
    EXPECT_EQ(f->Rows[2].WareID, QStringLiteral("W9"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(BillColName, 2), QStringLiteral("滤网"));
    // The code column's button: the whole list, its first ware into the next free row.
    seen.clear();
    f->MainGrid->SetRow(3);
    f->MainGrid->SetColByID(BillColCode);
    f->MainGrid->OnButtonClick(nullptr);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].kind, QLatin1Char('P'));
    EXPECT_EQ(seen[0].mode, QLatin1Char('0'));
    EXPECT_FALSE(f->Rows[3].WareID.isEmpty()) << "the list's first ware";
    seam::onAsk(nullptr);
    shot(QStringLiteral("4_picked"));
}

// A double click on a sale-bill row opens that sale bill read-only, from the listing and from a
// stored service bill's links.
TEST_F(ServiceCallFlow, ADoubleClickOnASaleBillRowOpensItForViewing)
{
    TfrmBillServiceCall* f = openNew();
    ASSERT_TRUE(f);
    fill(f);
    auto openedFrom = [](TfrmBillServiceCall* g, int row) -> TfrmBaseBillForm* {
        g->SaleBillGrid->SetRow(row);
        g->SaleBillGrid->OnDblClick();
        QApplication::processEvents();
        return testkit::VisibleBillForm(9001);
    };
    TfrmBaseBillForm* sale = openedFrom(f, 2);
    ASSERT_TRUE(sale) << "the sale bill opened";
    EXPECT_EQ(sale->BillType, 115);
    EXPECT_EQ(sale->EditMode, QLatin1Char('I')) << "for viewing";
    EXPECT_NE(sale->parentWidget(), nullptr) << "inside the main window";
    shot(QStringLiteral("5_sale_opened"));
    sale->close();
    QApplication::processEvents();
    ASSERT_EQ(f->SaveServiceCall(1), 2);
    TfrmBillServiceCall* g = OpenServiceCallBill(179, int(lastBill(1)), TBillCallback());
    ASSERT_TRUE(g);
    sale = openedFrom(g, 3);
    ASSERT_TRUE(sale) << "a linked row opens its sale bill too";
    EXPECT_EQ(sale->EditMode, QLatin1Char('I'));
    sale->close();
    // An empty row opens nothing.
    const int before = int(QApplication::topLevelWidgets().size());
    g->SaleBillGrid->SetRow(20);
    g->SaleBillGrid->OnDblClick();
    EXPECT_EQ(int(QApplication::topLevelWidgets().size()), before);
}

// A visit without money (no account row, or an account without an amount) stores a zero cash line
// and an income line of 0 (and sends 0 as the bill's amount); the post books the income line of 0
// and leaves the zero line out.
TEST_F(ServiceCallFlow, AVisitWithoutMoneyStoresAZeroCashLineAndAnIncomeOfNothing)
{
    for (const bool accountWithoutAmount : {false, true}) {
        TfrmBillServiceCall* f = openNew();
        ASSERT_TRUE(f);
        head(f);
        if (accountWithoutAmount)
            f->SetAccountRow(record("0000100004", "104", QStringLiteral("银行存款")), 1);
        ASSERT_EQ(f->SaveServiceCall(1), 2) << asked().join(QLatin1Char('|')).toStdString();
        const qint64 draft = lastBill(1);
        EXPECT_EQ(rows("AAAAAAR", draft), QStringLiteral("1010:0000100003:=0/0.00 1013:000030000300003:=0/0.00")) << accountWithoutAmount;
        EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SumTo FROM AAAAABG WHERE BillID = %1").arg(draft)), 0);
        TfrmBillServiceCall* g = OpenServiceCallBill(179, int(draft), TBillCallback());
        ASSERT_TRUE(g);
        EXPECT_TRUE(g->AccountGrid->GetCellByColID(TfrmBillServiceCall::ColCode, 1).isEmpty()) << "the zero line is no account line";
        ASSERT_EQ(g->SaveServiceCall(0), 1) << asked().join(QLatin1Char('|')).toStdString();
        const qint64 posted = lastBill(2);
        EXPECT_EQ(text(QStringLiteral("SELECT group_concat(Orientation || '=' || printf('%.2f', SumTo), ' ') FROM AAAAAAN WHERE BillID = %1 "
                                      "AND Orientation <> 0")
                           .arg(posted)),
                  QStringLiteral("1013=0.00"));
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillID = %1").arg(draft)), 0) << "posted without an opener, the draft went";
        f->LeaveDecided = g->LeaveDecided = true;
        f->close();
        g->close();
    }
}

// The materials grid is laid out as a requisition's, which keeps the discount and tax columns out
// whatever item 12 says: a row goes out undiscounted and untaxed (tax 0, its tax-inclusive figures
// equal to its discounted ones), whatever the hidden cells hold, and opens again as it went.
TEST_F(ServiceCallFlow, HiddenTaxAndDiscountColumnsSendNoTaxAndNoDiscount)
{
    for (const bool item12 : {false, true}) {
        SysConfigCache[12] = item12;
        TfrmBillServiceCall* f = openNew();
        ASSERT_TRUE(f);
        EXPECT_FALSE(f->MaterialColumnShown(BillColTax)) << item12;
        EXPECT_FALSE(f->MaterialColumnShown(BillColDiscount)) << item12;
        head(f);
        f->MainGrid->SetRow(1);
        f->SetRowWare(record("W1", "W1", QStringLiteral("空调")), 1);
        type(f, 1, BillColQuantity, QStringLiteral("2"));
        type(f, 1, BillColPrice, QStringLiteral("10"));
        // What the hidden cells hold is not sent.
        f->MainGrid->SetCellByColID(BillColTax, 1, QStringLiteral("13"));
        f->MainGrid->SetCellByColID(BillColTaxSumTo, 1, QStringLiteral("22.6"));
        f->MainGrid->SetCellByColID(BillColDiscount, 1, QStringLiteral("0.5"));
        f->MainGrid->SetCellByColID(BillColDiscountSumTo, 1, QStringLiteral("10"));
        ASSERT_EQ(f->SaveServiceCall(1), 2) << asked().join(QLatin1Char('|')).toStdString();
        const qint64 draft = lastBill(1);
        EXPECT_EQ(text(QStringLiteral("SELECT printf('%g/%g/%.2f/%.2f/%.2f/%.2f/%.2f', Discount, Tax, DiscountPrice, TaxPrice, TaxAtion, "
                                      "TaxSumTo, DiscountSumTo) FROM AAAAAAR WHERE BillID = %1 AND Orientation = 1002")
                           .arg(draft)),
                  QStringLiteral("1/0/10.00/10.00/0.00/20.00/20.00"))
            << item12;
        TfrmBillServiceCall* g = OpenServiceCallBill(179, int(draft), TBillCallback());
        ASSERT_TRUE(g);
        EXPECT_DOUBLE_EQ(StrToFloatDef0(g->MainGrid->GetCellByColID(BillColSumTo, 1)), 20);
        EXPECT_DOUBLE_EQ(StrToFloatDef0(g->MainGrid->GetCellByColID(BillColPrice, 1)), 10);
        g->LeaveDecided = f->LeaveDecided = true;
        g->close();
        f->close();
        server.sql(QStringLiteral("DELETE FROM AAAAAAR WHERE BillID = %1; DELETE FROM AAAAABG WHERE BillID = %1").arg(draft));
    }
    SysConfigCache[12] = false;
}

// A clerk who holds every right but 590 posts a visit: the post does not depend on it.
TEST_F(ServiceCallFlow, AClerkWithoutRight590Posts)
{
    QString limit(600 * 7, QLatin1Char('1'));
    for (int op = 0; op < 7; ++op)
        limit[590 * 7 + op] = QLatin1Char('0');
    server.sql(QStringLiteral("INSERT OR IGNORE INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('00001', '00000', '店员');"
                              "UPDATE AAAAADG SET CompanyID = '%1' WHERE SelfID = '00001';"
                              "INSERT OR REPLACE INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('00001', '%2')")
                   .arg(GetCompanyID(), limit));
    ASSERT_TRUE(testkit::verifyOperator(*DataModule1, QStringLiteral("00001"), QString()));
    struct Back
    {
        ~Back() { testkit::verifyOperator(*DataModule1, QStringLiteral("00000"), QString()); }
    } back;
    testkit::OperatorRights rights(everyRightBut(590));
    ASSERT_FALSE(CheckRight(590, 1, false));
    TfrmBillServiceCall* f = openNew();
    ASSERT_TRUE(f);
    fill(f);
    ASSERT_EQ(f->SaveServiceCall(0), 1) << asked().join(QLatin1Char('|')).toStdString();
    const qint64 posted = lastBill(2);
    ASSERT_GT(posted, 0);
    EXPECT_EQ(text(QStringLiteral("SELECT AuditingMan FROM AAAAABG WHERE BillID = %1").arg(posted)), QStringLiteral("00001")) << "posted by the clerk";
    EXPECT_EQ(lots(), QStringLiteral("W3=2/20.00 WS=1/20.00"));
    EXPECT_EQ(counts(), QStringLiteral("2/1/0/1"));
}

// With multi-level audit on (item 40) and a level still open, the post is refused with the audit
// message and stores nothing; the draft still saves.
TEST_F(ServiceCallFlow, AnUnfinishedAuditRefusesThePost)
{
    auto auditors = [](int level, const QStringList& texts, const QString& mode) {
        QString s[6];
        for (int i = 0; i < 6; ++i)
            s[i] = texts.value(i);
        int result = -9;
        EXPECT_TRUE(DataModule1->TryCall(disp::SetBillAuditors, GetOperatorID(), GetCompanyID(), 179, level, s[0], s[1], s[2], s[3],
                                         s[4], s[5], mode, Var(result)));
    };
    auditors(2, {QStringLiteral("制单"), QStringLiteral("复核"), QString(), QString(), QString(), QStringLiteral("E")}, QStringLiteral("VU"));
    auditors(2, {GetOperatorID()}, QStringLiteral("II"));
    SysConfigCache[40] = true;
    TfrmBillServiceCall* f = openNew();
    ASSERT_TRUE(f);
    fill(f);
    seam::takeAsked();
    EXPECT_EQ(f->SaveServiceCall(0), 0);
    const auto told = seam::takeAsked();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].title, QStringLiteral("提示信息"));
    EXPECT_EQ(told[0].text, QStringLiteral("这张单据采用分级审核，现在还没有审核完，不能过账！"));
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 179")), 0);
    EXPECT_EQ(counts(), QStringLiteral("2/0/0/0"));
    EXPECT_EQ(f->ClientID, QStringLiteral("C1")) << "the form keeps the visit";
    EXPECT_EQ(f->SaveServiceCall(1), 2) << "a draft is no post";
    SysConfigCache[40] = false;
}

// Leaving an edited production date of a materials row: an impossible one is refused with the date
// message and emptied, a good one kept, an empty one passes; the row's figures stay.
TEST_F(ServiceCallFlow, LeavingAProductionDateCellChecksTheDate)
{
    TfrmBillServiceCall* f = openNew();
    ASSERT_TRUE(f);
    head(f);
    ASSERT_GE(f->MainGrid->IndexOfColID(BillColProduceDate), 0);
    f->MainGrid->SetRow(1);
    f->SetRowWare(record("W1", "W1", QStringLiteral("空调")), 1);
    type(f, 1, BillColQuantity, QStringLiteral("2"));
    type(f, 1, BillColPrice, QStringLiteral("10"));
    const struct
    {
        const char* typed;
        const char* kept;
        const char* said;
    } cases[] = {
        {"2024-02-30", "", "日期输入错误，正确格式应该是：2000-01-01"},
        {"2024-02-28", "2024-02-28", nullptr},
        {"", "", nullptr},
        {"abc", "", "日期输入错误，正确格式应该是：2000-01-01"},
    };
    for (const auto& c : cases) {
        seam::takeAsked();
        f->OpenEdit = {true, 1, BillColProduceDate, f->MainGrid->GetCellByColID(BillColProduceDate, 1)};
        f->MainGrid->SetCellByColID(BillColProduceDate, 1, QString::fromLatin1(c.typed));
        f->MainGrid->OnEdited();
        EXPECT_EQ(f->MainGrid->GetCellByColID(BillColProduceDate, 1), QString::fromLatin1(c.kept)) << c.typed;
        EXPECT_EQ(asked(), c.said ? QStringList{QString::fromUtf8(c.said)} : QStringList()) << c.typed;
        EXPECT_DOUBLE_EQ(StrToFloatDef0(f->MainGrid->GetCellByColID(BillColSumTo, 1)), 20) << c.typed;
    }
    // The kept date is what is stored.
    f->OpenEdit = {true, 1, BillColProduceDate, QString()};
    f->MainGrid->SetCellByColID(BillColProduceDate, 1, QStringLiteral("2024-02-28"));
    f->MainGrid->OnEdited();
    ASSERT_EQ(f->SaveServiceCall(1), 2) << asked().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT ProduceDate FROM AAAAAAR WHERE BillID = %1 AND Orientation = 1002").arg(lastBill(1))),
              QStringLiteral("2024-02-28"));
}

// 配置 opens the account grid's column dialog and then the materials grid's; a column hidden in the
// first is hidden in the account grid and stays hidden when the form opens again.
TEST_F(ServiceCallFlow, SetupOpensTheColumnDialogsOfTheAccountAndMaterialsGrids)
{
    TfrmBillServiceCall* f = openNew();
    ASSERT_TRUE(f);
    QStringList grids;
    seam::onAsk([&grids](const seam::ModalRequest& r) {
        if (r.kind != QLatin1String("TfrmGridCustom"))
            return;
        for (QWidget* w : QApplication::allWidgets()) {
            auto* dlg = qobject_cast<TfrmGridCustom*>(w);
            if (!dlg || grids.size() > 2)
                continue;
            grids << dlg->parentWidget()->objectName();
            if (dlg->parentWidget()->objectName() != QLatin1String("AccountGrid"))
                continue;
            TStringExGrid* g = dlg->CustomGrid();
            for (int row = 1; row < g->RowCount(); ++row)
                if (g->GetCellByColID(4, row) == QString::number(TfrmBillServiceCall::ColMemo))
                    g->SetCellByColID(3, row, QStringLiteral("0"));
            dlg->sbSaveClick();
        }
    });
    f->tbSetup->trigger();
    seam::onAsk(nullptr);
    EXPECT_EQ(grids, QStringList({QStringLiteral("AccountGrid"), QStringLiteral("MainGrid")}));
    const int memo = f->AccountGrid->IndexOfColID(TfrmBillServiceCall::ColMemo);
    ASSERT_GE(memo, 0);
    EXPECT_EQ(f->AccountGrid->ColWidths(memo), -1) << "the memo column is hidden";
    f->LeaveDecided = true;
    f->close();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TfrmBillServiceCall* g = openNew();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->AccountGrid->ColWidths(g->AccountGrid->IndexOfColID(TfrmBillServiceCall::ColMemo)), -1) << "and stays hidden";
}

// A ware costed by batch opens the batch list as it lands in a row and takes the chosen lot with its
// cost; a strict-serial ware's quantity is not typed but follows its serial numbers (Enter in the
// quantity opens them). Posted, the lot and both serials leave the stock.
TEST_F(ServiceCallFlow, ABatchWareTakesItsLotAndASerialWareCountsItsSerials)
{
    // A second store with a lot of 4 bearings at 10 (batch B7) and two motors M1, M2 at 20.
    const QString co = GetCompanyID();
    server.sql(QStringLiteral("INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('KB001', '00000', '二号仓');"
                              "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode, StrictSerial, UnitName0) VALUES "
                              "('WB001', '00000', 'WB001', '轴承', 3, 0, '个'), ('WS001', '00000', 'WS001', '电机', 0, 1, '台');"
                              "INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, StockID, CompanyID, AuditingMan, "
                              "OldAbolish, Abolish) VALUES (95, 112, 1, '%1', 'START2', 'S1', 'KB001', '%2', '00000', 'F', 'F');"
                              "INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, Price, DiscountPrice, TaxPrice, SumTo, "
                              "DiscountSumTo, TaxSumTo, Discount, Orientation, StockID, UnitRate, BlockNumber) VALUES "
                              "(96, 95, 'WB001', 4, 10, 10, 10, 40, 40, 40, 1, 1001, 'KB001', 1, 'B7'), "
                              "(97, 95, 'WS001', 2, 20, 20, 20, 40, 40, 40, 1, 1001, 'KB001', 1, '');"
                              "INSERT INTO AAAAABN (BillID, LineNumber, SerialNo) VALUES (95, 97, 'M1'), (95, 97, 'M2')")
                   .arg(QDate::currentDate().toString(Qt::ISODate), co));
    QVariant result = -9, o1, o2, o3, o4;
    ASSERT_TRUE(DataModule1->TryCall(disp::PostSavedBill, GetOperatorID(), co, EditionCode, 95, 112, 0, 0, Var(result), Var(o1), Var(o2),
                                     Var(o3), Var(o4)));
    ASSERT_EQ(result.toInt(), 0);
    auto stock = [this] {
        return text(QStringLiteral("SELECT group_concat(x, ' ') FROM (SELECT WareID || '=' || printf('%g/%.2f', SUM(Quantity), SUM(SumTo)) "
                                   "AS x FROM AAAAAEY WHERE StockID = 'KB001' GROUP BY WareID ORDER BY WareID)"));
    };
    TfrmBillServiceCall* f = openNew();
    ASSERT_TRUE(f);
    head(f);
    f->StockID = QStringLiteral("KB001");
    f->stock_edit->setText(QStringLiteral("二号仓"));
    QStringList offered;
    seam::onAsk([&offered](const seam::ModalRequest& r) {
        if (r.kind != QLatin1String("QueryForm"))
            return;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* p = qobject_cast<TfrmQueryWareStockBlock*>(w)) {
                for (int row = 1; row < p->MainGrid->RowCount(); ++row)
                    if (const QString b = p->MainGrid->GetCellByColID(TfrmQueryWareStockBlock::cBlockNumber, row); !b.isEmpty())
                        offered << b;
                p->MainGrid->SetRow(1);
                p->tbSelectClick();
            }
    });
    f->MainGrid->SetRow(1);
    EXPECT_EQ(f->PlaceMaterialWares({record("WB001", "WB001", QStringLiteral("轴承"), 3)}, 1), 1);
    seam::onAsk(nullptr);
    EXPECT_EQ(offered, QStringList{QStringLiteral("B7")}) << "the batch list opened on the ware's lots";
    EXPECT_GT(f->Rows[1].WareNumber, 0) << "the lot's number";
    EXPECT_EQ(f->MainGrid->GetCellByColID(BillColBlockNumber, 1), QStringLiteral("B7"));
    EXPECT_DOUBLE_EQ(f->Rows[1].CostPrice, 10);
    type(f, 1, BillColQuantity, QStringLiteral("1"));

    // The motor: its quantity cell is read-only, Enter there opens its serials.
    f->MainGrid->SetRow(2);
    EXPECT_EQ(f->PlaceMaterialWares({record("WS001", "WS001", QStringLiteral("电机"), 0, 1)}, 2), 1);
    const int qty = f->MainGrid->IndexOfColID(BillColQuantity);
    bool can = true;
    f->MainGrid->OnSelectCell(qty, 2, can);
    EXPECT_TRUE(f->MainGrid->GridCols()->Items(qty)->ReadOnly()) << "no typed quantity";
    f->MainGrid->OnSelectCell(qty, 1, can);
    EXPECT_FALSE(f->MainGrid->GridCols()->Items(qty)->ReadOnly()) << "the bearing's quantity is typed";
    f->MainGrid->SetRow(2);
    f->MainGrid->SetColByID(BillColQuantity);
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("M1\r\rM2\r\r"));   // each serial and its memo
    int key = Qt::Key_Return;
    f->MainGrid->OnKeyDown(key, Qt::NoModifier);
    const auto told = seam::takeAsked();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].kind, QStringLiteral("InputSerialNos"));
    EXPECT_DOUBLE_EQ(StrToFloatDef0(f->MainGrid->GetCellByColID(BillColQuantity, 2)), 2) << "two serial numbers";

    ASSERT_EQ(f->SaveServiceCall(0), 1) << asked().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(stock(), QStringLiteral("WB001=3/30.00")) << "the motors' lot is used up";
    EXPECT_EQ(serials(), QStringLiteral("N1 N2")) << "M1 and M2 went out, the first store's stayed";
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(WareID || ':' || printf('%g', Quantity) || ':' || printf('%.2f', CostSumTo), ' ') FROM "
                                  "(SELECT * FROM AAAAAAT WHERE BillID = %1 ORDER BY BillDetailID)")
                       .arg(lastBill(2))),
              QStringLiteral("WB001:-1:-10.00 WS001:-2:-40.00"));
}

// Without right 529 no purchase price shows: picking a ware empties the whole price column.
TEST_F(ServiceCallFlow, WithoutRight529PickingAWareEmptiesThePriceColumn)
{
    TfrmBillServiceCall* f = openNew();
    ASSERT_TRUE(f);
    head(f);
    server.sql(QStringLiteral("UPDATE AAAAAFT SET IntoPrice = 7 WHERE SelfID IN ('W1', 'W3')"));
    TBaseRecord w1 = record("W1", "W1", QStringLiteral("空调"));
    w1.IntoPrice = 7;
    f->MainGrid->SetRow(1);
    f->SetRowWare(w1, 1);
    EXPECT_DOUBLE_EQ(StrToFloatDef0(f->MainGrid->GetCellByColID(BillColPrice, 1)), 7) << "with the right";
    testkit::OperatorRights rights(everyRightBut(529));
    f->MainGrid->SetRow(2);
    f->SetRowWare(w1, 2);
    EXPECT_TRUE(f->MainGrid->GetCellByColID(BillColPrice, 1).isEmpty()) << "the row before too";
    EXPECT_TRUE(f->MainGrid->GetCellByColID(BillColPrice, 2).isEmpty());
}

// Leaving the header edits: a cleared department clears its id; typed text never replaces a chosen
// name; a client without a service class keeps the charge shown.
TEST_F(ServiceCallFlow, LeavingTheHeaderEditsKeepsChoicesAndClearsEmptiedOnes)
{
    TfrmBillServiceCall* f = openNew();
    ASSERT_TRUE(f);
    fill(f);
    auto leave = [](QLineEdit* e) {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(e, &out);
    };
    f->EditTextAtEntry = f->tx_Branch->text();
    f->tx_Branch->clear();
    leave(f->tx_Branch);
    EXPECT_TRUE(f->DepartmentID.isEmpty());
    EXPECT_TRUE(f->BranchID.isEmpty());
    f->EditTextAtEntry = f->tx_Person->text();
    f->tx_Person->setText(QStringLiteral("随便写"));
    leave(f->tx_Person);
    EXPECT_EQ(f->tx_Person->text(), QStringLiteral("维修工"));
    EXPECT_EQ(f->PersonID, QStringLiteral("E1"));
    seam::takeAsked();
    EXPECT_EQ(f->SaveServiceCall(1), 0);
    EXPECT_EQ(asked().value(0), QStringLiteral("必须输入部门!"));
    // 供应商S has no service class: the charge shown stays.
    f->ClientID = QStringLiteral("S1");
    f->ClientChosen();
    EXPECT_DOUBLE_EQ(StrToFloatDef0(f->tx_PayStandard->text()), 25);
    EXPECT_EQ(saleRows(f), 0);
}

// Closing: a new bill without a client asks nothing; with one, the post-or-draft box decides
// (post, draft, leave unsaved, or stay).
TEST_F(ServiceCallFlow, ClosingAsksOnlyWithAClientAndDoesWhatTheAnswerSays)
{
    const struct
    {
        bool client;
        int answer;   // -1: nothing asked
        bool closes;
        int drafts, posted;   // stored so far
    } cases[] = {
        {false, -1, true, 0, 0}, {true, 3, true, 0, 0}, {true, 2, true, 1, 0}, {true, 0, false, 1, 0}, {true, 1, true, 1, 1},
    };
    for (const auto& c : cases) {
        QPointer<TfrmBillServiceCall> f = openNew();
        ASSERT_TRUE(f);
        if (c.client)
            head(f);
        seam::takeAsked();
        if (c.answer >= 0)
            seam::queueAnswer(c.answer);
        f->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto told = seam::takeAsked();
        EXPECT_EQ(told.size(), c.answer >= 0 ? 1 : 0) << c.answer;
        if (!told.isEmpty())
            EXPECT_EQ(told[0].kind, QStringLiteral("ShowBillMessageBox"));
        EXPECT_EQ(f.isNull() || !f->isVisible(), c.closes) << c.answer;
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 179 AND Draft = 1")), c.drafts) << c.answer;
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 179 AND Draft = 2")), c.posted) << c.answer;
        if (f) {
            f->LeaveDecided = true;
            f->close();
        }
    }
}
