// The assembly and exchange form against a real TarvoServer, opened through the bill dispatcher as
// the installer sets it up: materials costed from stock as their quantity is typed, the cost
// allocation, the assembly posted and reopened as posted with its account lines; a sale exchange
// paid through two accounts and shown back so; a draft re-saved keeping its payment; the header
// labels opening their records; the export and grid commands taking the grid they should; and
// the print datasets with the partner's receivables.
#include "BillFormContract.h"
#include "ClientLogin.h"
#include "MainWindow.h"
#include "TempHome.h"
#include "uSeams.h"
#include "uStartup.h"
#include "uSubsystems.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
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
