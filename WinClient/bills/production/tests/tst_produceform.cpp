// The assembly and exchange form against a real TarvoServer, opened through the bill dispatcher as
// the installer sets it up: materials costed from stock as their quantity is typed, the cost
// allocation, the assembly posted and reopened as posted with its account lines; a sale exchange
// paid through two accounts and shown back so; a draft re-saved keeping its payment; the header
// labels opening their records; the export and grid commands taking the grid they should; and
// the print datasets with the partner's receivables; the server's refusals (below stock with item
// 83 off, a zero cost the account set refuses) shown and storing nothing; a post cut after its
// rows leaving the draft; a draft opened to post itself ('T'); the stock views and the position
// and colour/size pickers on either grid; the colour or size a row names in the column modes;
// the memo picker and the linked queries of each grid.
#include "BillFormContract.h"
#include "ClientLogin.h"
#include "MainWindow.h"
#include "TempHome.h"
#include "uSeams.h"
#include "uSelectBasicForm.h"
#include "uStartup.h"
#include "uSubsystems.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "TcpProxy.h"
#include "TestServer.h"
#include "uBaseRecord.h"
#include "uBill_Produce.h"
#include "uBillDispatch.h"
#include "uBillsInstall.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uLocalSettings.h"
#include "uPickerServices.h"
#include "uPrintTypes.h"
#include "uProductionInstall.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

class ProduceForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The program as it starts: logged in through the main window, every subsystem installed.
        m_session = std::make_unique<testkit::TContractSession>(server, m_home.path());
        ASSERT_TRUE(m_session->Start());
        server.sql(QStringLiteral(
            "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName, ChangeDay, ChangeRate) VALUES ('S1', '00000', '供应商S', 0, 0), "
            "('C1', '00000', '客户C', 30, 10);"
            "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', '仓库K');"
            "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode, UnitName0) VALUES "
            "('A', '00000', 'A', '材料A', 0, '个'), ('B', '00000', 'B', '材料B', 1, '个'), ('P', '00000', 'P', '成品P', 0, '个'),"
            "('G', '00000', 'G', '换出G', 0, '个'), ('T', '00000', 'T', '换入T', 0, '个')"));
        // A: 2 at 10; B first 1 at 5, then 1 at 7; T at 60 and G at 70 for the exchange.
        buy("A", 2, 20);
        buy("B", 1, 5);
        buy("B", 1, 7);
        buy("T", 1, 60);
        buy("G", 1, 70);
        askedTexts();
        // A second assembly bill stays open beside the ones under test.
        m_other = OpenProduceBill(135, 0, QLatin1Char('E'), QLatin1Char('B'), {});
        ASSERT_TRUE(m_other);
        m_seen << QPointer<QWidget>(m_other.data());
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* f = qobject_cast<TfrmBillProduce*>(w))
                f->LeaveDecided = true;
        if (m_other) {
            EXPECT_EQ(m_other->BillID, 0) << "the other form was left alone";
            EXPECT_TRUE(m_other->Rows1()[1].WareID.isEmpty());
        }
        m_session.reset(); // closes every window and leaves the session's globals clean
        EditBasicInfoWithRight = nullptr;
    }
    static QStringList askedTexts()
    {
        QStringList t;
        for (const auto& r : seam::takeAsked())
            t << r.text;
        return t;
    }
    int reverse(qint64 id)
    {
        QVariant v1, v2, v3, v4;
        int result = -9;
        if (!DataModule1->TryCall(disp::RedReverseBill, GetOperatorID(), GetCompanyID(), id, Var(v1), Var(v2), Var(v3), Var(v4),
                                  Var(result)))
            return -999;
        return result;
    }
    // Every balance the books keep, to compare before and after a reversal.
    QString balances()
    {
        return server
            .scalar(QStringLiteral(
                "SELECT group_concat(x, ' ') FROM (SELECT 'a' || AccountID || '=' || printf('%.2f', SumTo) AS x FROM AAAAAAA "
                "WHERE abs(SumTo) > 0.001 UNION ALL SELECT 's' || WareID || '=' || printf('%.2f/%.2f', SUM(Quantity), SUM(SumTo)) "
                "FROM AAAAAEY GROUP BY WareID HAVING abs(SUM(Quantity)) > 1e-9 OR abs(SUM(SumTo)) > 0.001 ORDER BY 1)"))
            .toString();
    }
    void buy(const char* ware, double q, double amount)
    {
        const int id = ++m_bought + 900;
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, StockID, CompanyID, AuditingMan, "
                                  "OldAbolish, Abolish) VALUES (%1, 112, 1, '%2', 'IN%1', 'S1', 'K1', '%3', '00000', 'F', 'F');"
                                  "INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, Price, DiscountPrice, TaxPrice, SumTo, "
                                  "DiscountSumTo, TaxSumTo, Discount, Orientation, StockID, UnitRate) VALUES (%4, %1, '%5', %6, %7, %7, "
                                  "%7, %8, %8, %8, 1, 1001, 'K1', 1)")
                       .arg(id)
                       .arg(today, GetCompanyID())
                       .arg(id * 10)
                       .arg(QLatin1String(ware))
                       .arg(q)
                       .arg(amount / q)
                       .arg(amount));
        QVariant result = -9, o1, o2, o3, o4;
        ASSERT_TRUE(DataModule1->TryCall(disp::PostSavedBill, GetOperatorID(), GetCompanyID(), EditionCode, id, 112, 0, 0,
                                         Var(result), Var(o1), Var(o2), Var(o3), Var(o4)));
        ASSERT_EQ(result.toInt(), 0);
    }
    // A bill of the type opened as a user opens one: through the dispatcher.
    TfrmBillProduce* open(int type, int id = 0, QChar mode = QLatin1Char('E'), QChar sub = QLatin1Char('B'))
    {
        if (!OpenBill(nullptr, type, id, sub, mode, 0, {}))
            return nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TfrmBillProduce*>(w); f && f->BillType == type && f->BillID == id && !f->isHidden()
                                                                && !seen(f)) {
                m_seen << QPointer<QWidget>(f);
                return f;
            }
        for (QWidget* w : QApplication::allWidgets())
            if (auto* f = qobject_cast<TfrmBillProduce*>(w); f && f->BillType == type && f->BillID == id && !seen(f)) {
                m_seen << QPointer<QWidget>(f);
                return f;
            }
        return nullptr;
    }
    bool seen(QWidget* w) const
    {
        for (const QPointer<QWidget>& p : m_seen)
            if (p == w)
                return true;
        return false;
    }
    static void head(TfrmBillProduce* f, const char* client = "")
    {
        f->ClientID = QString::fromLatin1(client);
        f->Client_Edit->setText(f->ClientID);
        f->StockID = f->StockID2 = QStringLiteral("K1");
        f->stock_edit->setText(QStringLiteral("仓库K"));
        f->end_stock_edit->setText(QStringLiteral("仓库K"));
    }
    static TBaseRecord ware(const char* id, int mode = 0)
    {
        TBaseRecord w;
        w.SelfID = QString::fromLatin1(id);
        w.CodeName = w.SelfID;
        w.LongName = QStringLiteral("商品") + w.SelfID;
        w.CostingMode = mode;
        return w;
    }
    // A row typed into a grid: the ware picked, then its quantity (and price) typed.
    static void row(TfrmBillProduce* f, TStringExGrid* g, int r, const char* w, double q, double price = -1, int mode = 0)
    {
        f->ActivateGrid(g);
        g->SetRow(r);
        f->SetRowWare(ware(w, mode), r);
        type(f, g, r, BillColQuantity, q);
        if (price >= 0)
            type(f, g, r, BillColPrice, price);
    }
    static void type(TfrmBillProduce* f, TStringExGrid* g, int r, int col, double v)
    {
        f->ActivateGrid(g);
        f->CurRow = r;
        f->CurCol = col;
        f->OldCellText = g->GetCellByColID(col, r);
        g->SetCellByColID(col, r, QString::number(v));
        f->CalcRow(g, f->Rows, col);
        f->CalcTotals(g, f->Rows);
        f->CurCol = -1;
    }
    double num(const QString& sql) { return server.scalar(sql).toDouble(); }
    double balance(const char* account)
    {
        return num(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAAA WHERE AccountID LIKE '%1%'").arg(QLatin1String(account)));
    }
    double stockValue() { return num(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAEY")); }
    qint64 lastPosted(int type)
    {
        return server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE BillType = %1 AND Draft = 2").arg(type)).toLongLong();
    }
    testkit::TempHome m_home;
    testkit::TestServer server;
    std::unique_ptr<testkit::TContractSession> m_session;
    QPointer<TfrmBillProduce> m_other;
    int m_bought = 0;
    QList<QPointer<QWidget>> m_seen;
};

} // namespace

TEST_F(ProduceForm, AssemblyCostsItsMaterialsAndPostsThem)
{
    struct Case
    {
        const char* what;
        bool allocate;       // 原料分配, else the product priced by hand
        double price;        // the product's price when typed
        const char* account; // what 科目详情 shows
    };
    const QList<Case> cases = {
        {"allocated at the materials' cost: no difference", true, 0, "出库入库金额相等，没有科目变动。"},
        {"priced above it: the gain is booked", false, 30, "本年利润"},
    };
    const QString start = balances();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TfrmBillProduce* f = open(135);
        ASSERT_TRUE(f);
        EXPECT_FALSE(f->lblCaption->text().isEmpty());
        EXPECT_FALSE(f->Client_Edit->isVisibleTo(f)) << "an assembly has no partner";
        head(f);
        // Typing the materials' quantities costs them from stock: A 2 at 10, B 1 from the first lot.
        row(f, f->MainGrid1, 1, "A", 2);
        row(f, f->MainGrid1, 2, "B", 1, -1, 1);
        EXPECT_EQ(f->MainGrid1->GetCellByColID(BillColSumTo, 1), QStringLiteral("20"));
        EXPECT_EQ(f->MainGrid1->GetCellByColID(BillColSumTo, 2), QStringLiteral("5"));
        row(f, f->MainGrid2, 1, "P", 1, k.allocate ? -1 : k.price);
        if (k.allocate)
            f->tbStuffAllotClick();
        EXPECT_EQ(f->MainGrid2->GetCellByColID(BillColSumTo, 1), k.allocate ? QStringLiteral("25") : QStringLiteral("30"));
        const double before = stockValue();
        ASSERT_EQ(f->SaveBill(0), 1) << askedTexts().join(QLatin1Char('|')).toStdString();
        const qint64 id = lastPosted(135);
        EXPECT_NEAR(stockValue() - before, k.allocate ? 0 : 5, 1e-9) << "A -20, B -5, P in at its price";
        EXPECT_EQ(f->BillID, 0) << "a new bill follows the post";
        // Reopened as posted: both grids as entered, read-only, the account lines on 科目详情.
        TfrmBillProduce* g = open(135, int(id), QLatin1Char('D'), QLatin1Char('D'));
        ASSERT_TRUE(g);
        EXPECT_EQ(g->MainGrid1->GetCellByColID(BillColName, 2), QStringLiteral("材料B"));
        EXPECT_EQ(g->MainGrid1->GetCellByColID(BillColSumTo, 2), QStringLiteral("5"));
        EXPECT_EQ(g->MainGrid2->GetCellByColID(BillColQuantity, 1), QStringLiteral("1"));
        EXPECT_EQ(g->EditMode, QLatin1Char('I'));
        EXPECT_TRUE(g->tbAccount->isVisible());
        askedTexts();
        g->tbAccountClick();
        const QStringList shown = askedTexts();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].contains(QString::fromUtf8(k.account))) << shown[0].toStdString();
        g->LeaveDecided = f->LeaveDecided = true;
        g->close();
        f->close();
        QApplication::processEvents();
        // Reversed, every balance and lot is back, B's lot of 5 first in line again.
        ASSERT_EQ(reverse(id), 0);
        EXPECT_EQ(balances(), start);
    }
}

TEST_F(ProduceForm, SaleExchangePaidThroughTwoAccounts)
{
    TfrmBillProduce* f = open(120);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Panel16->text(), QStringLiteral("收款账户"));
    head(f, "C1");
    // Taken back: T priced 100; given: G priced 120. The difference of 20 is received.
    row(f, f->MainGrid1, 1, "T", 1, 100);
    row(f, f->MainGrid2, 1, "G", 1, 120);
    EXPECT_EQ(f->edtMarginTotal->text(), QStringLiteral("20"));
    // Cash 12 and bank 8 in the accounts dialog.
    seam::queueAnswer(QVariantMap{{QStringLiteral("0000100003"), QStringLiteral("12")}, {QStringLiteral("0000100004"), QStringLiteral("8")}});
    f->sbMultiPayClick();
    EXPECT_TRUE(f->MultiPayMode);
    EXPECT_EQ(f->account_edit->text(), QStringLiteral("现金银行多账户"));
    EXPECT_EQ(f->money_edit->text(), QStringLiteral("20"));
    EXPECT_FALSE(f->account_edit->isEnabled());
    // The limit: 10 % of no sales is 0, below the exchange of 100: the question, answered yes.
    seam::queueAnswer(QStringLiteral("myok"));
    const double cash = balance("0000100003"), bank = balance("0000100004"), stock = stockValue();
    ASSERT_EQ(f->SaveBill(0), 1) << askedTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_NEAR(balance("0000100003") - cash, 12, 1e-9);
    EXPECT_NEAR(balance("0000100004") - bank, 8, 1e-9);
    EXPECT_NEAR(stockValue() - stock, -10, 1e-9) << "T back at its average 60, G out at 70";
    EXPECT_NEAR(num(QStringLiteral("SELECT ReceiveSumTo FROM AAAAABW WHERE ClientID = 'C1'")), 0, 1e-9);
    // Shown back as entered: two accounts, their sum, the edits closed.
    TfrmBillProduce* g = open(120, int(lastPosted(120)), QLatin1Char('D'), QLatin1Char('D'));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->account_edit->text(), QStringLiteral("现金银行多账户"));
    EXPECT_EQ(g->money_edit->text(), QStringLiteral("20"));
    EXPECT_FALSE(g->money_edit->isEnabled());
    EXPECT_EQ(g->PayGrid()->Cells(2, 1) + QLatin1Char('/') + g->PayGrid()->Cells(2, 2), QStringLiteral("12/8"));
}

TEST_F(ProduceForm, SplitBackToOneAccountAndADraftKeepsItsPayment)
{
    TfrmBillProduce* f = open(119);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Panel16->text(), QStringLiteral("付款账户"));
    head(f, "S1");
    row(f, f->MainGrid1, 1, "G", 1, 70);
    row(f, f->MainGrid2, 1, "T", 1, 90);
    seam::queueAnswer(QVariantMap{{QStringLiteral("0000100003"), QStringLiteral("15")}, {QStringLiteral("0000100004"), QStringLiteral("5")}});
    f->sbMultiPayClick();
    ASSERT_TRUE(f->MultiPayMode);
    // Only cash left: one account again, its amount in the edit.
    seam::queueAnswer(QVariantMap{{QStringLiteral("0000100003"), QStringLiteral("20")}, {QStringLiteral("0000100004"), QStringLiteral("0")}});
    f->sbMultiPayClick();
    EXPECT_FALSE(f->MultiPayMode);
    EXPECT_TRUE(f->money_edit->isEnabled());
    EXPECT_EQ(f->PayAccountID, QStringLiteral("0000100003"));
    EXPECT_EQ(f->money_edit->text(), QStringLiteral("20"));
    // A draft, re-saved: the same payment and the same draft.
    ASSERT_EQ(f->SaveBill(1), 2) << askedTexts().join(QLatin1Char('|')).toStdString();
    const qint64 draft = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE BillType = 119 AND Draft = 1")).toLongLong();
    for (int round = 0; round < 2; ++round) {
        TfrmBillProduce* g = open(119, int(draft));
        ASSERT_TRUE(g);
        EXPECT_TRUE(g->pnlTopBottom->isEnabled() && g->EditMode == QLatin1Char('E')) << "a draft opens to be edited";
        EXPECT_EQ(g->money_edit->text(), QStringLiteral("20")) << round;
        EXPECT_EQ(g->PayAccountID, QStringLiteral("0000100003")) << round;
        ASSERT_EQ(g->SaveBill(1), 2) << askedTexts().join(QLatin1Char('|')).toStdString();
        g->LeaveDecided = true;
        g->close();
    }
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 119 AND Draft = 1")), 1);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(AccountID || '=' || SumTo) FROM AAAAAAR WHERE BillID = %1 AND "
                                           "Orientation = 1010")
                                .arg(draft))
                  .toString(),
              QStringLiteral("0000100003=20.0"));
}

TEST_F(ProduceForm, HeaderLabelsOpenTheirRecords)
{
    QStringList opened;
    EditBasicInfoWithRight = [&opened](QChar Kind, const QString& ID, int) {
        opened << QString(Kind) + QLatin1Char(':') + ID;
        return true;
    };
    TfrmBillProduce* f = open(120);
    ASSERT_TRUE(f);
    head(f, "C1");
    f->StockID2 = QStringLiteral("K2");
    f->PersonID = QStringLiteral("E1");
    struct Case
    {
        QLabel* label;
        const char* opens;
    };
    for (const Case& k : QList<Case>{{f->Client_Label, "B:C1"}, {f->Panel3, "E:E1"}, {f->Panel7, "K:K1"}, {f->Panel5, "K:K2"}}) {
        opened.clear();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(k.label, &press);
        QApplication::sendEvent(k.label, &release);
        EXPECT_EQ(opened, QStringList{QString::fromLatin1(k.opens)}) << k.label->objectName().toStdString();
    }
}

TEST_F(ProduceForm, GridCommandsTakeTheirGrid)
{
    TfrmBillProduce* f = open(120);
    ASSERT_TRUE(f);
    head(f, "C1");
    row(f, f->MainGrid1, 1, "T", 1, 100);
    row(f, f->MainGrid2, 1, "G", 1, 120);
    // Without a grid entered last, the grid commands say so.
    f->InputControl = f->base_edit;
    askedTexts();
    f->mSaveToExcel->trigger();
    f->tbFind->trigger();
    EXPECT_EQ(askedTexts(), (QStringList{QStringLiteral("请先选择表格再点导出！"), QStringLiteral("请先选择表格再点查找！")}));
    // The grid commands act on the grid in use: a row deleted in the second grid goes from it.
    f->ActivateGrid(f->MainGrid2);
    f->MainGrid2->SetRow(1);
    f->nMenuDeleteRowClick();
    EXPECT_TRUE(f->Rows2()[1].WareID.isEmpty());
    EXPECT_EQ(f->Rows1()[1].WareID, QStringLiteral("T"));
    row(f, f->MainGrid2, 1, "G", 1, 120);
    // The HTML export writes the first grid, whichever grid is in use.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("grid.htm"));
    f->ActivateGrid(f->MainGrid2);
    seam::queueAnswer(file);
    f->mSaveToHTML->trigger();
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(out.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("商品T")));
    EXPECT_FALSE(html.contains(QStringLiteral("商品G")));
}

TEST_F(ProduceForm, PrintCarriesThePartnersReceivables)
{
    TfrmBillProduce* f = open(120);
    ASSERT_TRUE(f);
    head(f, "C1");
    row(f, f->MainGrid1, 1, "T", 1, 100);
    row(f, f->MainGrid2, 1, "G", 1, 120);
    auto* pm = dynamic_cast<TPrintPopupMenu*>(f->PrintPopupMenu);
    ASSERT_TRUE(pm && pm->OnBeforePrint);
    pm->PrintDataSets.clear();
    ASSERT_TRUE(pm->OnBeforePrint(pm)) << askedTexts().join(QLatin1Char('|')).toStdString();
    QStringList names;
    TClientDataSet* receivable = nullptr;
    for (const TPrintDataSet& d : pm->PrintDataSets) {
        names << d.TableName;
        if (d.TableName == QStringLiteral("应收应付"))
            receivable = d.DataSet;
    }
    EXPECT_TRUE(names.contains(QStringLiteral("门店信息")));
    ASSERT_TRUE(receivable) << names.join(QLatin1Char(',')).toStdString();
    receivable->First();
    EXPECT_EQ(receivable->FieldByName(QStringLiteral("本单余额"))->AsString(), QStringLiteral("20"));
    EXPECT_EQ(f->MainGrid1->LinkGrid() ? f->MainGrid1->LinkGrid()->Cells(1, 1) : QStringLiteral("T"), QStringLiteral("T"));
}

// Before the post: the goods that leave may go below stock only when the user goes on (item 83),
// on the grid that leaves stock for the type; an exchange over the partner's limit is asked too.
// Either refused, nothing is stored.
TEST_F(ProduceForm, QuestionsBeforeThePostRefusedStoreNothing)
{
    SysConfigCache[83] = true;
    struct Case
    {
        int type;
        bool outOfFirst;   // the first grid's goods leave stock
        const char* ware;  // 3 of it leave, more than the store holds
        QStringList answers;
        const char* asked; // the question refused
    };
    const QList<Case> cases = {
        {135, true, "A", {QStringLiteral("mycancel")}, "商品出现负库存，请确定是否要继续过账？"},
        {119, true, "G", {QStringLiteral("myok"), QStringLiteral("mycancel")}, "商品出现负库存，请确定是否要继续过账？"},
        {120, false, "G", {QStringLiteral("myok"), QStringLiteral("mycancel")}, "商品出现负库存，请确定是否要继续过账？"},
        {120, false, "G", {QStringLiteral("mycancel")}, "换货金额超过允许换货金额！是否继续操作？"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(QString::fromUtf8(k.asked).toStdString() + " " + std::to_string(k.type));
        TfrmBillProduce* f = open(k.type);
        ASSERT_TRUE(f);
        head(f, k.type == 119 ? "S1" : k.type == 120 ? "C1" : "");
        TStringExGrid* out = k.outOfFirst ? f->MainGrid1 : f->MainGrid2;
        TStringExGrid* in = k.outOfFirst ? f->MainGrid2 : f->MainGrid1;
        row(f, out, 1, k.ware, 3, k.type == 135 ? -1 : 80);
        row(f, in, 1, "P", 1, 90);
        askedTexts();
        for (const QString& a : k.answers)
            seam::queueAnswer(a);
        const double bills = num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = %1").arg(k.type));
        const QString books = balances();
        EXPECT_EQ(f->SaveBill(0), 0);
        const QStringList asked = askedTexts();
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_TRUE(asked.last().startsWith(QString::fromUtf8(k.asked))) << asked.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = %1").arg(k.type)), bills);
        EXPECT_EQ(balances(), books);
        EXPECT_EQ(f->Rows1()[1].WareID.isEmpty(), false) << "the bill stays as typed";
        f->LeaveDecided = true;
        f->close();
        QApplication::processEvents();
    }
}

// A material without any cost (never bought, stock allowed below zero): the post asks its cost
// once the save group is over; 0 posts it at no cost.
TEST_F(ProduceForm, AMaterialWithoutCostIsAskedForItsCost)
{
    server.sql(QStringLiteral("UPDATE AAAAAFQ SET STATS = 1 WHERE \"Order\" = 83;"
                              "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode) VALUES ('N', '00000', 'N', '材料N', 0)"));
    SysConfigCache[83] = true;
    TfrmBillProduce* f = open(135);
    ASSERT_TRUE(f);
    head(f);
    row(f, f->MainGrid1, 1, "N", 1);
    row(f, f->MainGrid2, 1, "P", 1, 4);
    askedTexts();
    seam::queueAnswer(QStringLiteral("myok"));   // below zero: go on
    seam::queueAnswer(QStringLiteral("0"));      // the cost
    seam::queueAnswer(QStringLiteral("myok"));   // the post runs again from its start
    ASSERT_EQ(f->SaveBill(0), 1) << askedTexts().join(QLatin1Char('|')).toStdString();
    const QList<seam::ModalRequest> asked = seam::takeAsked();
    ASSERT_FALSE(asked.isEmpty());
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[1].kind, QStringLiteral("InputFloatBox"));
    EXPECT_EQ(asked[1].title, QStringLiteral("请输入成本价"));
    const qint64 id = lastPosted(135);
    ASSERT_GT(id, 0);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAAAT WHERE BillID = %1 AND WareID = 'N' AND ZeroCostConfirmed = 1").arg(id)), 1);
    EXPECT_NEAR(num(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAEY WHERE WareID = 'N'")), 0, 1e-9);
}

// A stored bill shows every row of both grids, past the typing limit, and a re-save keeps them.
TEST_F(ProduceForm, EveryStoredRowLoadsPastTheRowCount)
{
    const int capacity = m_other->RowCapacity;
    ASSERT_GT(capacity, 1);
    server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, StockID, StockID2, CompanyID, AuditingMan, "
                              "OldAbolish, Abolish) VALUES (700, 135, 1, date('now'), 'MANY', 'K1', 'K1', '%1', '00000', 'F', 'F')")
                   .arg(GetCompanyID()));
    const int many[2] = {capacity + 3, capacity + 1};
    int detail = 701;
    for (int g = 0; g < 2; ++g)
        for (int i = 0; i < many[g]; ++i)
            server.sql(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, Price, SumTo, DiscountPrice, "
                                      "DiscountSumTo, TaxPrice, TaxSumTo, Discount, Orientation, StockID, UnitRate) VALUES (%1, 700, "
                                      "'%2', %3, 2, %4, 2, %4, 2, %4, 1, %5, 'K1', 1)")
                           .arg(detail++)
                           .arg(g == 0 ? QStringLiteral("A") : QStringLiteral("P"))
                           .arg(i + 1)
                           .arg(2 * (i + 1))
                           .arg(g == 0 ? 1001 : 1002));
    TfrmBillProduce* f = open(135, 700);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->MainGrid1->GetCellByColID(BillColQuantity, many[0]), QString::number(many[0])) << "the first grid's last row";
    EXPECT_EQ(f->MainGrid2->GetCellByColID(BillColQuantity, many[1]), QString::number(many[1])) << "the second grid's last row";
    EXPECT_EQ(f->MainGrid2->GetCellByColID(BillColSumTo, many[1]), QString::number(2 * many[1]));
    ASSERT_EQ(f->SaveBill(1), 2) << askedTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAAAR WHERE BillID = 700 AND Orientation = 1001")), many[0]);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAAAR WHERE BillID = 700 AND Orientation = 1002")), many[1]);
}

// The server's refusals of a post, shown with their message; the books and the bills stay as they
// were: a material going below stock with item 83 off (-1 naming the ware), and a material whose
// cost the user gives as 0 where the account set allows no zero cost (-54).
TEST_F(ProduceForm, RefusedPostsShowWhyAndStoreNothing)
{
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode) VALUES ('N', '00000', 'N', '材料N', 0)"));
    struct Case
    {
        const char* what;
        bool item83;
        const char* material;
        double quantity;
        QStringList answers;
        const char* shown;
    };
    const QList<Case> cases = {
        {"below stock, item 83 off", false, "A", 3, {}, "库存数量不够"},
        {"no cost, zero refused", true, "N", 1, {QStringLiteral("myok"), QStringLiteral("0"), QStringLiteral("myok")}, "系统不允许零成本出库!"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        server.sql(QStringLiteral("UPDATE AAAAAFQ SET STATS = %1 WHERE \"Order\" = 83; DELETE FROM AAAAAFH WHERE Name = 'ZeroCostOut';"
                                  "INSERT INTO AAAAAFH (Name, Value) VALUES ('ZeroCostOut', '0')")
                       .arg(k.item83 ? 1 : 0));
        SysConfigCache[83] = k.item83;
        TfrmBillProduce* f = open(135);
        ASSERT_TRUE(f);
        head(f);
        row(f, f->MainGrid1, 1, k.material, k.quantity);
        row(f, f->MainGrid2, 1, "P", 1, 40);
        askedTexts();
        for (const QString& a : k.answers)
            seam::queueAnswer(a);
        const QString books = balances();
        const double bills = num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG"));
        const double rows = num(QStringLiteral("SELECT COUNT(*) FROM AAAAAAR"));
        EXPECT_EQ(f->SaveBill(0), 0);
        const QStringList asked = askedTexts();
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_TRUE(asked.last().contains(QString::fromUtf8(k.shown))) << asked.join(QLatin1Char('|')).toStdString();
        if (!k.item83)
            EXPECT_TRUE(asked.last().contains(QStringLiteral("材料A"))) << "the ware is named";
        EXPECT_EQ(balances(), books);
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG")), bills);
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAAAR")), rows);
        EXPECT_EQ(f->Rows1()[1].WareID, QString::fromLatin1(k.material)) << "the bill stays as typed";
        EXPECT_EQ(f->EditMode, QLatin1Char('E'));
        f->LeaveDecided = true;
        f->close();
        QApplication::processEvents();
    }
    SysConfigCache[83] = false;
}

// A draft posted when the connection drops after its rows went out: the whole post is undone on
// the server, and the draft is there as it was, to be posted again.
TEST_F(ProduceForm, APostCutAfterItsRowsLeavesTheDraft)
{
    TfrmBillProduce* f = open(119);
    ASSERT_TRUE(f);
    head(f, "S1");
    row(f, f->MainGrid1, 1, "G", 1, 70);
    row(f, f->MainGrid2, 1, "T", 1, 90);
    f->PayAccountID = QStringLiteral("0000100003");
    f->account_edit->setText(QStringLiteral("现金"));
    f->money_edit->setText(QStringLiteral("20"));
    ASSERT_EQ(f->SaveBill(1), 2) << askedTexts().join(QLatin1Char('|')).toStdString();
    const qint64 draft = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE BillType = 119 AND Draft = 1")).toLongLong();
    ASSERT_GT(draft, 0);
    auto dump = [this, draft] {
        return server
            .scalar(QStringLiteral("SELECT (SELECT group_concat(BillID || Draft || Number || ClientID || StockID, ';') FROM AAAAABG WHERE BillID = %1) "
                                   "|| '|' || (SELECT group_concat(BillDetailID || WareID || Quantity || SumTo || Orientation || COALESCE(AccountID, ''), ';') "
                                   "FROM AAAAAAR WHERE BillID = %1)")
                        .arg(draft))
            .toString();
    };
    const QString before = dump();
    const QString books = balances();
    // The session goes through a proxy that can cut it, logged in to the same company.
    testkit::ClientLogin as;
    as.company = GetCompanyID();
    testkit::TcpProxy proxy(server.port());
    ASSERT_TRUE(testkit::logInThrough(*DataModule1, proxy.port(), as));
    TfrmBillProduce* g = open(119, int(draft));
    ASSERT_TRUE(g);
    ASSERT_EQ(g->money_edit->text(), QStringLiteral("20"));
    // Every row of both grids and the payment are sent; the connection drops before the group ends.
    TBillSaveSteps steps = g->SaveSteps();
    bool cut = false;
    steps.StoreFurtherRows = [&proxy, &cut, further = steps.StoreFurtherRows](int ID, QString& Failed) {
        const int r = further(ID, Failed);
        proxy.cutAll();
        cut = r >= 0;
        return r;
    };
    g->StoreGridToRows(g->MainGrid1);
    g->StoreGridToRows(g->MainGrid2);
    askedTexts();
    seam::queueAnswer(QStringLiteral("myok"));   // over the supplier's exchange limit: go on
    EXPECT_EQ(SaveBillByContract(g, 0, steps), 0);
    EXPECT_TRUE(cut) << "every row went out before the cut";
    const QStringList shown = askedTexts();
    ASSERT_EQ(shown.size(), 2) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("换货金额超过允许换货金额"))) << "asked before the group";
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(balances(), books);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 119 AND Draft = 2")), 0);
    g->LeaveDecided = true;
    DataModule1->ComConnect->Close();
    ServerPort = server.port();
    SessionResumeToken.clear();
    ASSERT_TRUE(testkit::logInClient(*DataModule1, server, as));
    // Posted again on a sound connection: the draft goes, the posted bill keeps its payment.
    TfrmBillProduce* h = open(119, int(draft));
    ASSERT_TRUE(h);
    const double cash = balance("0000100003");
    seam::queueAnswer(QStringLiteral("myok"));   // over the supplier's exchange limit: go on
    ASSERT_EQ(h->SaveBill(0), 1) << askedTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillID = %1").arg(draft)), 0);
    EXPECT_NEAR(balance("0000100003") - cash, -20, 1e-9);
}

// A draft opened in mode 'T' posts itself without a question as its window closes.
TEST_F(ProduceForm, ADraftOpenedToPostItselfPostsAndCloses)
{
    TfrmBillProduce* f = open(135);
    ASSERT_TRUE(f);
    head(f);
    row(f, f->MainGrid1, 1, "A", 2);
    row(f, f->MainGrid2, 1, "P", 1);
    f->tbStuffAllotClick();
    ASSERT_EQ(f->SaveBill(1), 2) << askedTexts().join(QLatin1Char('|')).toStdString();
    const qint64 draft = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE BillType = 135 AND Draft = 1")).toLongLong();
    ASSERT_GT(draft, 0);
    askedTexts();
    QPointer<TfrmBillProduce> t = open(135, int(draft), QLatin1Char('T'), QLatin1Char('B'));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->EditMode, QLatin1Char('T'));
    for (int i = 0; i < 50 && t && t->isVisible(); ++i)
        QApplication::processEvents();
    EXPECT_TRUE(!t || !t->isVisible()) << "the window closes itself";
    EXPECT_EQ(askedTexts(), QStringList()) << "nothing is asked";
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillID = %1").arg(draft)), 0);
    const qint64 posted = lastPosted(135);
    ASSERT_GT(posted, 0);
    EXPECT_NEAR(num(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAEY WHERE WareID = 'P'")), 20, 1e-9);
    EXPECT_NEAR(num(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM AAAAAEY WHERE WareID = 'A'")), 0, 1e-9);
}

// The stock views on the grid they should take: the shortage view of the grid last entered (the
// second grid's goods leave a sale exchange), the stock columns of both grids with a word for a
// grid whose column is hidden. The position and colour/size cells open their pickers for the
// row's ware in the row's store, on either grid, by the cell's button or by Enter; a store typed
// into the first grid's store cell is looked up on Enter.
TEST_F(ProduceForm, StockViewsAndCellPickersTakeTheirGrid)
{
    server.sql(QStringLiteral(
        "INSERT INTO AAAAADI (SelfID, ParentID, CodeName, LongName, StockID) VALUES ('00001', '00000', 'W1', '一号位', 'K1');"
        "INSERT INTO AAAAACC (SelfID, ParentID, CodeName, LongName) VALUES ('C01', '00000', 'R', '红');"
        "INSERT INTO AAAAAEC (SelfID, ParentID, CodeName, LongName) VALUES ('S01', '00000', 'XL', '加大');"
        "INSERT INTO AAAAACA (GroupID, ColorID) VALUES ('CG', 'C01'); INSERT INTO AAAAAEA (GroupID, SizeID) VALUES ('SG', 'S01');"
        "UPDATE AAAAAFT SET ColorGroupID = 'CG', SizeGroupID = 'SG' WHERE SelfID = 'G'"));
    TfrmBillProduce* f = open(120);
    ASSERT_TRUE(f);
    head(f, "C1");
    row(f, f->MainGrid1, 1, "T", 1, 100);
    row(f, f->MainGrid2, 1, "G", 3, 120);
    askedTexts();
    // Without a grid entered last the shortage view says so.
    f->InputControl = f->base_edit;
    f->tbCheckQty->trigger();
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("请先将光标定位到需要查看数量的表格中！")});
    // The second grid entered: G, 3 given with 1 in stock, is short.
    f->MainGrid2->OnEnter();
    f->tbCheckQty->trigger();
    QList<seam::ModalRequest> asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, QStringLiteral("BillStockShortage"));
    EXPECT_EQ(asked[0].text, QStringLiteral("1")) << "row 1 of the second grid is short";
    EXPECT_EQ(f->Rows2()[1].WareID, QStringLiteral("G"));

    // Both grids' stock columns (stock figures shown: items 9 and 172); a hidden one is named by
    // its grid.
    SysConfigCache[9] = SysConfigCache[172] = true;
    for (TStringExGrid* g : {f->MainGrid1, f->MainGrid2}) {
        const int col = g->IndexOfColID(BillColStockQty);
        ASSERT_GE(col, 0);
        g->SetColWidths(col, 60);
        g->SetCellByColID(BillColStockQty, 1, QString());
    }
    f->tbQuantityCol->trigger();
    EXPECT_EQ(askedTexts(), QStringList());
    EXPECT_EQ(f->MainGrid1->GetCellByColID(BillColStockQty, 1), QStringLiteral("1"));
    EXPECT_EQ(f->MainGrid2->GetCellByColID(BillColStockQty, 1), QStringLiteral("1"));
    f->MainGrid2->SetColWidths(f->MainGrid2->IndexOfColID(BillColStockQty), -1);
    f->tbQuantityCol->trigger();
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("表格二中没有配置显示库存数量列，请先点配置按扭显示此列!")});

    // Each picker takes its first row: the position of K1, the ware's colour and size. A position
    // picker starts on the positions holding the ware (sub-mode 0) for the first grid's goods,
    // on every position (1) for the second's, and is told the row's lot.
    QStringList pickers, positionPickers;
    seam::onAsk([&pickers, &positionPickers](const seam::ModalRequest& r) {
        if (r.kind != QLatin1String("SelectBasic"))
            return;
        pickers << r.title;
        if (auto* form = qobject_cast<TfrmSelectBasic*>(r.extra.value(QStringLiteral("form")).value<QObject*>())) {
            if (form->FKind == QLatin1Char('O'))
                positionPickers << QString::number(form->FSubMode) + QLatin1Char('/') + form->FContext3;
            form->MainGrid->SetRow(1);
            form->tbSelectClick();
        }
    });
    SysConfigCache[9] = SysConfigCache[172] = false;
    for (int col : {BillColPositOut, BillColColorSize})
        f->MainGrid2->SetColWidths(f->MainGrid2->IndexOfColID(col), 60);
    f->ActivateGrid(f->MainGrid2);
    f->MainGrid2->SetRow(1);
    f->MainGrid2->SetColByID(BillColPositOut);
    ASSERT_EQ(f->MainGrid2->GetCurColID(), BillColPositOut);
    f->MainGrid2->OnDblClick();
    EXPECT_EQ(f->MainGrid2->GetCellByColID(BillColPositOut, 1), QStringLiteral("一号位"));
    EXPECT_EQ(f->Rows2()[1].PositionID, QStringLiteral("00001"));
    f->MainGrid2->SetColByID(BillColColorSize);
    int enter = Qt::Key_Return;
    f->MainGrid2->OnKeyDown(enter, {});
    EXPECT_EQ(enter, 0) << "Enter on the cell is taken by its picker";
    EXPECT_EQ(f->MainGrid2->GetCellByColID(BillColColorSize, 1), QStringLiteral("红/加大"));
    EXPECT_EQ(f->Rows2()[1].ColorID + QLatin1Char('/') + f->Rows2()[1].SizeID, QStringLiteral("C01/S01"));
    EXPECT_EQ(pickers.size(), 3) << pickers.join(QLatin1Char('|')).toStdString();
    // The first grid's row is untouched, and nothing opens for a row without a ware.
    EXPECT_TRUE(f->Rows1()[1].PositionID.isEmpty());
    // The first grid's row, drawing on lot 7: its position picker by Enter on the blank cell.
    f->Rows1()[1].WareNumber = 7;
    f->ActivateGrid(f->MainGrid1);
    f->MainGrid1->SetRow(1);
    f->MainGrid1->SetColWidths(f->MainGrid1->IndexOfColID(BillColPositOut), 60);
    f->MainGrid1->SetColByID(BillColPositOut);
    enter = Qt::Key_Return;
    f->MainGrid1->OnKeyDown(enter, {});
    EXPECT_EQ(f->Rows1()[1].PositionID, QStringLiteral("00001"));
    EXPECT_EQ(positionPickers, (QStringList{QStringLiteral("1/"), QStringLiteral("0/7")}));
    // A store typed into the first grid's store cell is looked up by its name on Enter, and stays
    // when the cursor moves on.
    server.sql(QStringLiteral("INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K2', '00000', '二号库')"));
    f->MainGrid1->SetColWidths(f->MainGrid1->IndexOfColID(BillColStock), 60);
    f->ActivateGrid(f->MainGrid1);
    f->MainGrid1->SetRow(1);
    f->MainGrid1->SetColByID(BillColStock);
    f->MainGrid1->SetCellByColID(BillColStock, 1, QStringLiteral("二号"));
    enter = Qt::Key_Return;
    f->MainGrid1->OnKeyDown(enter, {});
    EXPECT_EQ(f->Rows1()[1].StockID, QStringLiteral("K2"));
    f->MainGrid1->SetColByID(BillColQuantity);
    EXPECT_EQ(f->MainGrid1->GetCellByColID(BillColStock, 1), QStringLiteral("二号库"));
    if (qEnvironmentVariableIsSet("MERX_SHOT_DIR")) {
        QApplication::processEvents();
        m_session->Main()->grab().save(QDir(qEnvironmentVariable("MERX_SHOT_DIR")).filePath(QStringLiteral("produce_pickers.png")));
    }
    pickers.clear();
    f->MainGrid2->SetRow(2);
    f->MainGrid2->SetColByID(BillColPositOut);
    f->MainGrid2->OnDblClick();
    EXPECT_TRUE(pickers.isEmpty());
    seam::onAsk(nullptr);
    // The picked position and colour are what the draft stores.
    ASSERT_EQ(f->SaveBill(1), 2) << askedTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT PositionID || ColorID || SizeID FROM AAAAAAR WHERE WareID = 'G' AND BillID = "
                                           "(SELECT MAX(BillID) FROM AAAAABG WHERE BillType = 120 AND Draft = 1)"))
                  .toString(),
              QStringLiteral("00001C01S01"));
}

// Grid input modes 2 (sizes as columns) and 3 (colours as columns): a row names its colour (2)
// or its size (3). A ware of one colour gets it without a picker, when its cell is opened and
// when the ware is picked into the row; several sizes chosen at once fill the row and copies of
// it below; the draft stores each row's own.
TEST_F(ProduceForm, RowsNameTheirColourOrSizeInTheColumnModes)
{
    server.sql(QStringLiteral(
        "INSERT INTO AAAAACC (SelfID, ParentID, CodeName, LongName) VALUES ('C01', '00000', 'R', '红');"
        "INSERT INTO AAAAAEC (SelfID, ParentID, CodeName, LongName) VALUES ('S01', '00000', 'XL', '加大'), "
        "('S02', '00000', 'S', '小号');"
        "INSERT INTO AAAAACA (GroupID, ColorID) VALUES ('CG', 'C01');"
        "INSERT INTO AAAAAEA (GroupID, SizeID) VALUES ('SG', 'S01'), ('SG', 'S02');"
        "UPDATE AAAAAFT SET ColorGroupID = 'CG', SizeGroupID = 'SG' WHERE SelfID = 'G'"));
    QStringList pickers;
    seam::onAsk([&pickers](const seam::ModalRequest& r) {
        if (r.kind != QLatin1String("SelectBasic"))
            return;
        pickers << r.title;
        auto* form = qobject_cast<TfrmSelectBasic*>(r.extra.value(QStringLiteral("form")).value<QObject*>());
        if (!form)
            return;
        if (form->FKind == QLatin1Char('S')) {
            // Both sizes marked.
            for (int row = 1; row < form->MainGrid->RowCount(); ++row)
                form->MainGrid->SetRowSelected(row, form->RowHoldsRecord(row));
        } else if (form->FKind == QLatin1Char('P')) {
            for (int row = 1; row < form->MainGrid->RowCount(); ++row)
                if (form->LinkCell(1, row) == QLatin1String("G"))
                    form->MainGrid->SetRow(row);
        }
        form->tbSelectClick();
    });
    TfrmBillProduce* f = open(135);
    ASSERT_TRUE(f);
    head(f);
    TStringExGrid* g = f->MainGrid2;
    g->SetColWidths(g->IndexOfColID(BillColColorSize), 60);
    auto openCell = [&](int r) {
        f->ActivateGrid(g);
        g->SetRow(r);
        g->SetColByID(BillColColorSize);
        g->OnDblClick();
    };
    // Mode 2: the ware's only colour, no picker.
    f->GridKind = 2;
    row(f, g, 1, "G", 1, 10);
    pickers.clear();
    openCell(1);
    EXPECT_TRUE(pickers.isEmpty()) << pickers.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(g->GetCellByColID(BillColColorSize, 1), QStringLiteral("红"));
    // Mode 3: both sizes chosen: row 2 and a copy of it in row 3, the cursor on the copy.
    f->GridKind = 3;
    row(f, g, 2, "G", 2, 10);
    openCell(2);
    EXPECT_EQ(pickers.size(), 1);
    EXPECT_EQ(g->GetCellByColID(BillColColorSize, 2) + QLatin1Char('|') + g->GetCellByColID(BillColColorSize, 3),
              QStringLiteral("加大|小号"));
    EXPECT_EQ(f->Rows2()[3].WareID, QStringLiteral("G"));
    EXPECT_EQ(g->GetCellByColID(BillColQuantity, 3), QStringLiteral("2"));
    EXPECT_EQ(g->Row(), 3);
    // Mode 2, the ware picked into row 4: its colour comes with it.
    f->GridKind = 2;
    f->ActivateGrid(g);
    g->SetRow(4);
    g->SetColByID(BillColName);
    pickers.clear();
    ASSERT_TRUE(f->PickWaresIntoRows(QLatin1Char('S'), QLatin1Char('0'), 0));
    EXPECT_EQ(pickers.size(), 1) << "the ware picker only";
    EXPECT_EQ(f->Rows2()[4].ColorID, QStringLiteral("C01"));
    type(f, g, 4, BillColQuantity, 1);
    seam::onAsk(nullptr);
    row(f, f->MainGrid1, 1, "T", 1);
    ASSERT_EQ(f->SaveBill(1), 2) << askedTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(ColorID || '/' || SizeID, ' ') FROM (SELECT ColorID, SizeID FROM "
                                           "AAAAAAR WHERE WareID = 'G' AND BillID = (SELECT MAX(BillID) FROM AAAAABG WHERE BillType "
                                           "= 135 AND Draft = 1) ORDER BY BillDetailID)"))
                  .toString(),
              QStringLiteral("C01/ /S01 /S02 C01/"));
}

// The memo picker asks for the partner's memos and the first grid's current ware; a ware's linked
// query from either grid's menu is about that grid's ware.
TEST_F(ProduceForm, MemoAndLinkedQueriesTakeTheirRow)
{
    TfrmBillProduce* f = open(120);
    ASSERT_TRUE(f);
    head(f, "C1");
    row(f, f->MainGrid1, 1, "T", 1, 100);
    row(f, f->MainGrid2, 1, "G", 1, 120);
    QVariantList memoAsked;
    SetEntryProc(QStringLiteral("SelectMemo"), [&memoAsked](const QVariantList& a) {
        memoAsked = a;
        return QVariant();
    });
    f->MainGrid1->SetRow(1);
    f->tbMemo->trigger();
    EXPECT_EQ(memoAsked, (QVariantList{QStringLiteral("C1"), QStringLiteral("T"), QString()}));
    EXPECT_EQ(f->Rows1()[1].WareID, QStringLiteral("T")) << "the bill takes nothing from the memo";

    QStringList queried;
    SetEntryProc(QStringLiteral("ShowQueryWareSelAndBuyChangeList"), [&queried](const QVariantList& a) {
        queried << a.value(1).toString();
        return QVariant();
    });
    QAction* changes = nullptr;
    for (QAction* a : f->GridPopupMenu->findChildren<QAction*>())
        if (a->objectName() == QLatin1String("pmLinked_0_25_Grid"))
            changes = a;
    if (!changes)
        for (QAction* a : f->GridPopupMenu->actions())
            if (a->objectName() == QLatin1String("pmLinked_0_25_Grid"))
                changes = a;
    ASSERT_TRUE(changes) << "进销存变动表 in the grids' menu";
    for (TStringExGrid* g : {f->MainGrid2, f->MainGrid1}) {
        g->SetRow(1);
        emit g->customContextMenuRequested(QPoint(4, 4));
        f->GridPopupMenu->close();
        changes->trigger();
    }
    EXPECT_EQ(queried, (QStringList{QStringLiteral("G"), QStringLiteral("T")}));
}
