// The price-inquiry comparison ("询价单比价") in the real main window beside an order tracking
// window, against a real TarvoServer, opened from its menu item. The
// inquiries give each ware's quotes by supplier A and B: the cheapest is chosen (a tie with the
// last purchase price goes to the last supplier, a tie of quotes to supplier 1, all-zero quotes
// keep the last supplier and make no line), a click on a "0" price changes nothing, a click on a
// supplier's price chooses it and the tick column unticks. Three ticked wares, two chosen from A
// and one from B, become two purchase orders numbered one after the other under
// BillNumberEffect 2, which open in the order form with the chosen prices and quantities.
// Generating again asks first; a refused row stores nothing of its bill and says which row and
// how many bills were stored before it.
#include "BillFormContract.h"
#include "MainWindow.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uBaseBillForm.h"
#include "uBillDispatch.h"
#include "uBillGrid.h"
#include "uEntryProcs.h"
#include "uQueryConsultBillStat.h"
#include "uQueryOrderSee.h"
#include "uSeams.h"
#include "uServerConfig.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Quotes in March 2026 (price/quantity), suppliers A (a) and B (b) in code order:
//   W1 A 10/5  B 11/6   -> A
//   W2 A 8/2   B 9/3    -> A
//   W3 A 7/4   B 6.5/8  -> B
//   W4 A 0/1   B 0/1    -> nobody quoted a price, no last purchase: no line
//   W5 A 12/2  B 12/3   -> A (a tie, no last purchase)
//   W6 A 12/2  B 12.5/3 -> the last supplier C at 12.0 (bill 300), with A's quantity
// A's second inquiry (12) replaces its older quote of W1 (10, at 15/9).
const char* kFixture = R"(
INSERT INTO AAAAABY (SelfID, ParentID, CodeName, LongName) VALUES ('SA', '00000', 'a', '供应商A'), ('SB', '00000', 'b', '供应商B'),
  ('SC', '00000', 'c', '供应商C');
INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, UnitName0) VALUES ('W1', '00000', 'w1', '商品一', '个'),
  ('W2', '00000', 'w2', '商品二', '个'), ('W3', '00000', 'w3', '商品三', '个'), ('W4', '00000', 'w4', '商品四', '个'),
  ('W5', '00000', 'w5', '商品五', '个'), ('W6', '00000', 'w6', '商品六', '个');
INSERT INTO AAAAABJ (BillID, BillType, Draft, Number, Date, ClientID, CompanyID, AuditingMan) VALUES
  (10, 105, 0, 'XJ-1', '2026-03-01', 'SA', '%1', '00000'), (11, 105, 0, 'XJ-2', '2026-03-02', 'SB', '%1', '00000'),
  (12, 105, 0, 'XJ-3', '2026-03-03', 'SA', '%1', '00000');
INSERT INTO AAAAAAX (BillDetailID, BillID, BillType, WareID, Quantity, TaxPrice) VALUES
  (101, 10, 105, 'W1', 9, 15), (102, 10, 105, 'W4', 1, 0), (103, 10, 105, 'W5', 2, 12), (104, 10, 105, 'W6', 2, 12),
  (111, 11, 105, 'W1', 6, 11), (112, 11, 105, 'W2', 3, 9), (113, 11, 105, 'W3', 8, 6.5), (114, 11, 105, 'W4', 1, 0),
  (115, 11, 105, 'W5', 3, 12), (116, 11, 105, 'W6', 3, 12.5),
  (121, 12, 105, 'W1', 5, 10), (122, 12, 105, 'W2', 2, 8), (123, 12, 105, 'W3', 4, 7);
INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, CompanyID, OldAbolish, Abolish) VALUES
  (300, 112, 2, '2026-02-01', 'SC', '%1', 'F', 'F');
INSERT INTO AAAAAAP (BillDetailID, BillID, WareID, Quantity, TaxPrice) VALUES (3001, 300, 'W6', 1, 12.0);
)";

class ConsultBillStat : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.Start());
        server.sql(QString::fromUtf8(kFixture).arg(GetCompanyID()));
        seam::takeAsked();
        realOpen = OpenBillProc;
    }
    void TearDown() override { OpenBillProc = realOpen; }
    static QStringList asked()
    {
        QStringList t;
        for (const auto& r : seam::takeAsked())
            t << r.text;
        return t;
    }
    static QVariantMap condition(const char* from = "2026-03-01", const char* to = "2026-03-31")
    {
        return {{QStringLiteral("first"), QString::fromLatin1(from)}, {QStringLiteral("last"), QString::fromLatin1(to)},
                {QStringLiteral("client"), QString()}, {QStringLiteral("ware"), QString()}, {QStringLiteral("number"), QString()}};
    }
    // The comparison opened from the menu's entry beside an order tracking window.
    TfrmQueryConsultBillStat* open(const QVariant& answer = condition(), const QVariant& thenAnswer = {})
    {
        RunEntryProc(QStringLiteral("ShowOrderSee"), {405, QStringLiteral("'Q'"), 0, QVariant(), 0, QVariant(), 0}, QStringLiteral("询价订货查询"));
        seam::takeAsked();
        seam::queueAnswer(answer);
        if (thenAnswer.isValid())
            seam::queueAnswer(thenAnswer);
        auto* main = dynamic_cast<TfrmMainWindow*>(session.Main());
        if (!main || !main->ItemAction(QStringLiteral("menu_qn_538"))) {
            ADD_FAILURE() << "the menu item 询价单比价";
            return nullptr;
        }
        main->RunItem(QStringLiteral("menu_qn_538"));
        QApplication::processEvents();
        const auto all = session.Main()->findChildren<TfrmQueryConsultBillStat*>();
        return all.isEmpty() ? nullptr : all.last();
    }
    static int rowOf(TfrmQueryConsultBillStat* f, const char* code)
    {
        for (int r = 1; r < f->MainGrid->RowCount(); ++r)
            if (f->MainGrid->GetCellByColID(TfrmQueryConsultBillStat::cCode, r) == QLatin1String(code))
                return r;
        return -1;
    }
    // The row's chosen supplier and quantity as "index:quantity".
    static QString chosen(TfrmQueryConsultBillStat* f, int row)
    {
        return QStringLiteral("%1:%2").arg(f->ChosenIndex(row)).arg(f->MainGrid->GetCellByColID(TfrmQueryConsultBillStat::cQuantity, row));
    }
    static void click(TfrmQueryConsultBillStat* f, int col, int row)
    {
        f->MainGrid->SetRow(row);
        f->MainGrid->SetCol(f->MainGrid->IndexOfColID(col));
        f->MainGridDblClick();
    }
    void shot(QWidget* w, const QString& step) const
    {
        if (!qEnvironmentVariableIsSet("MERX_SHOT_DIR"))
            return;
        QApplication::processEvents();
        w->grab().save(QDir(qEnvironmentVariable("MERX_SHOT_DIR")).filePath(QStringLiteral("consultbillstat_%1.png").arg(step)));
    }
    // The generated bills of a type as "number|supplier|ware qty price amount;…", in bill order.
    QStringList bills(int type) const
    {
        const QVariant t = server.scalar(
            QStringLiteral("SELECT group_concat(b, '#') FROM (SELECT M.Number || '|' || M.ClientID || '|' || M.Draft || '|' || (SELECT "
                           "group_concat(x, ';') FROM (SELECT R.WareID || ' ' || printf('%g', R.Quantity) || ' ' || printf('%g', R.TaxPrice) "
                           "|| ' ' || printf('%g', R.TaxSumTo) AS x FROM AAAAAAX R WHERE R.BillID = M.BillID ORDER BY R.BillDetailID)) AS b "
                           "FROM AAAAABJ M WHERE M.BillType = %1 ORDER BY M.BillID)")
                .arg(type));
        return t.toString().isEmpty() ? QStringList() : t.toString().split(QLatin1Char('#'));
    }
    testkit::TempHome home;
    testkit::TestServer server;
    testkit::TContractSession session{server, home.path()};
    TOpenBillProc realOpen;
};

} // namespace

TEST_F(ConsultBillStat, TheCheapestQuoteIsChosenAndAClickChoosesOrUnticks)
{
    TfrmQueryConsultBillStat* f = open();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("询价单比价【日期:2026-03-01至2026-03-31】"));
    EXPECT_TRUE(f->parentWidget() && session.Main()->findChildren<TfrmQueryOrderSee*>().size() == 1) << "beside the order tracking";
    ASSERT_EQ(f->SupplierCount, 2);
    EXPECT_EQ(f->MainGrid->ColCount(), 15);
    EXPECT_EQ(f->MainGrid->RowCount(), 28);
    EXPECT_EQ(f->BName_Label->text(), QStringLiteral("全部供应商"));
    EXPECT_EQ(f->Pname_Label->text(), QStringLiteral("全部商品"));
    struct Case
    {
        const char* code;
        const char* chosen;
        const char* supplier;   // the chosen supplier id
        const char* why;
    };
    const Case cases[] = {
        {"w1", "1:5", "SA", "A's latest quote 10 beats B's 11"},
        {"w2", "1:2", "SA", "cheapest"},
        {"w3", "2:8", "SB", "cheapest"},
        {"w4", "0:1", "", "no price at all: the last supplier (none), supplier 1's quantity"},
        {"w5", "1:2", "SA", "a tie of quotes goes to supplier 1"},
        {"w6", "0:2", "SC", "a tie with the last price goes to the last supplier, with supplier 1's quantity"},
    };
    for (const Case& k : cases) {
        const int r = rowOf(f, k.code);
        ASSERT_GT(r, 0) << k.code;
        EXPECT_EQ(chosen(f, r), QLatin1String(k.chosen)) << k.why;
        EXPECT_EQ(f->MainGrid->LinkGrid()->GetCells(TfrmQueryConsultBillStat::lChosenID, r).trimmed(), QLatin1String(k.supplier)) << k.why;
        EXPECT_EQ(f->MainGrid->GetCellByColID(TfrmQueryConsultBillStat::cChecked, r), QStringLiteral("1"));
    }
    const int w6 = rowOf(f, "w6");
    EXPECT_EQ(f->MainGrid->GetCellByColID(TfrmQueryConsultBillStat::cRecent, w6), QStringLiteral("供应商C"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(TfrmQueryConsultBillStat::cRecentPrice, w6).toDouble(), 12.0);
    EXPECT_EQ(f->MainGrid->GetCellByColID(14, w6).toDouble(), 12.5) << "B's price in 价格2";
    EXPECT_EQ(f->MainGrid->GetCellByColID(13, rowOf(f, "w1")), QStringLiteral("供应商B"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(11, rowOf(f, "w1")), QStringLiteral("供应商A"));
    EXPECT_EQ(f->RedColumns(w6), qMakePair(9, 10)) << "the last supplier's two columns are red";
    EXPECT_EQ(f->RedColumns(rowOf(f, "w3")), qMakePair(13, 14));
    shot(f, "open");

    // A click on a "0" price changes nothing; one on B's price chooses B.
    const int w4 = rowOf(f, "w4"), w1 = rowOf(f, "w1");
    click(f, 12, w4);
    EXPECT_EQ(chosen(f, w4), QStringLiteral("0:1"));
    click(f, 13, w1);
    EXPECT_EQ(chosen(f, w1), QStringLiteral("2:6"));
    EXPECT_EQ(f->MainGrid->LinkGrid()->GetCells(TfrmQueryConsultBillStat::lChosenPrice, w1).toDouble(), 11);
    click(f, 11, w1);
    EXPECT_EQ(chosen(f, w1), QStringLiteral("1:5"));
    // Enter in the tick column flips the tick.
    f->MainGrid->SetRow(w4);
    f->MainGrid->SetCol(f->MainGrid->IndexOfColID(TfrmQueryConsultBillStat::cChecked));
    int key = Qt::Key_Return;
    f->MainGrid->OnKeyDown(key, Qt::NoModifier);
    EXPECT_EQ(f->MainGrid->GetCellByColID(TfrmQueryConsultBillStat::cChecked, w4), QStringLiteral("0"));
    f->MainGrid->OnKeyDown(key = Qt::Key_Space, Qt::NoModifier);
    EXPECT_EQ(f->MainGrid->GetCellByColID(TfrmQueryConsultBillStat::cChecked, w4), QStringLiteral("1"));
    // An empty row has nothing to tick.
    click(f, TfrmQueryConsultBillStat::cChecked, 20);
    EXPECT_TRUE(f->MainGrid->GetCellByColID(TfrmQueryConsultBillStat::cChecked, 20).isEmpty());
}

TEST_F(ConsultBillStat, ThreeTickedWaresMakeTwoNumberedOrdersThatOpenWithTheChosenFigures)
{
    SysConfigCache[13] = true;
    ASSERT_EQ(SetServerConfig(QStringLiteral("BillNumberNewBill"), QStringLiteral("0"), QString()), 0);
    ASSERT_EQ(SetServerConfig(QStringLiteral("BillNumberEffect"), QStringLiteral("2"), QString()), 0);
    TfrmQueryConsultBillStat* f = open();
    ASSERT_TRUE(f);
    for (const char* off : {"w5", "w6"})
        click(f, TfrmQueryConsultBillStat::cChecked, rowOf(f, off));
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    f->tbJobClick(f->tbCheck);
    EXPECT_EQ(asked(), QStringList{QStringLiteral("生成订货单成功！")});
    // A's bill holds w1 and w2 in grid order, B's w3; w4 (no supplier) makes no line.
    const QStringList made = bills(111);
    ASSERT_EQ(made.size(), 2) << made.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(made[0].endsWith(QStringLiteral("|SA|0|W1 5 10 50;W2 2 8 16"))) << made[0].toStdString();
    EXPECT_TRUE(made[1].endsWith(QStringLiteral("|SB|0|W3 8 6.5 52"))) << made[1].toStdString();
    const QString n1 = made[0].section(QLatin1Char('|'), 0, 0), n2 = made[1].section(QLatin1Char('|'), 0, 0);
    EXPECT_FALSE(n1.isEmpty());
    EXPECT_NE(n1, n2) << "each bill its own number";
    bool ok1 = false, ok2 = false;
    const qint64 tail1 = n1.right(4).toLongLong(&ok1), tail2 = n2.right(4).toLongLong(&ok2);
    EXPECT_TRUE(ok1 && ok2 && tail2 == tail1 + 1) << n1.toStdString() << " " << n2.toStdString();

    // Each opens in the order form with the chosen figures.
    const QVariant first = server.scalar(QStringLiteral("SELECT MIN(BillID) FROM AAAAABJ WHERE BillType = 111"));
    ASSERT_TRUE(OpenBillProc);
    OpenBillProc(nullptr, 111, first.toInt(), QLatin1Char(' '), QLatin1Char('I'), 0, TBillCallback());
    QApplication::processEvents();
    TfrmBaseBillForm* order = testkit::VisibleBillForm(first.toLongLong());
    ASSERT_TRUE(order);
    EXPECT_DOUBLE_EQ(order->MainGrid->GetCellByColID(BillColQuantity, 1).toDouble(), 5);
    EXPECT_DOUBLE_EQ(order->MainGrid->GetCellByColID(BillColPrice, 1).toDouble(), 10);
    EXPECT_DOUBLE_EQ(order->MainGrid->GetCellByColID(BillColQuantity, 2).toDouble(), 2);
    EXPECT_DOUBLE_EQ(order->MainGrid->GetCellByColID(BillColPrice, 2).toDouble(), 8);
    EXPECT_DOUBLE_EQ(order->MainGrid->GetCellByColID(BillColSumTo, 2).toDouble(), 16);
    shot(order, "order");
    order->close();
    QApplication::processEvents();

    // Generating again over the same rows asks; cancelling stores nothing, confirming stores again.
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("mycancel"));
    f->tbJobClick(f->tbCheck);
    EXPECT_EQ(asked(), QStringList{QStringLiteral("已经生成过，是否再次生成？")});
    EXPECT_EQ(bills(111).size(), 2);
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    f->tbJobClick(f->tbCheck);
    EXPECT_EQ(bills(111).size(), 4);
    asked();

    // Plans of nothing ticked: the success message and nothing stored.
    for (int r = 1; !f->MainGrid->GetCellByColID(TfrmQueryConsultBillStat::cNo, r).isEmpty(); ++r)
        if (f->MainGrid->GetCellByColID(TfrmQueryConsultBillStat::cChecked, r) == QLatin1String("1"))
            click(f, TfrmQueryConsultBillStat::cChecked, r);
    seam::queueAnswer(QStringLiteral("myok"));
    f->tbJobClick(f->tbJob);
    EXPECT_EQ(asked(), QStringList{QStringLiteral("生成计划单成功！")});
    EXPECT_TRUE(bills(106).isEmpty());
}

TEST_F(ConsultBillStat, ARefusedRowStoresNothingOfItsBillAndSaysWhichRow)
{
    TfrmQueryConsultBillStat* f = open();
    ASSERT_TRUE(f);
    click(f, TfrmQueryConsultBillStat::cChecked, rowOf(f, "w6"));
    // W1 from B: B's bill (W1, W3) comes first, then A's (W2, W5). W5 goes away before the plans
    // are made, so A's second row is refused after its first was stored.
    click(f, 13, rowOf(f, "w1"));
    server.sql(QStringLiteral("DELETE FROM AAAAAFT WHERE SelfID = 'W5'"));
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    f->tbJobClick(f->tbJob);
    const QStringList said = asked();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("生成单据明细失败，请检查网络是否正确连接。"))) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral("第%1行【w5 商品五】").arg(rowOf(f, "w5")))) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral("此前已生成1张单据"))) << said[0].toStdString();
    // B's bill was stored whole; nothing of A's, not even its first row.
    const QStringList made = bills(106);
    ASSERT_EQ(made.size(), 1) << made.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(made[0].endsWith(QStringLiteral("|SB|0|W1 6 11 66;W3 8 6.5 52"))) << made[0].toStdString();
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAX WHERE BillType = 106")).toInt(), 2);
}

TEST_F(ConsultBillStat, TheConditionDialogAndAnEmptyAnswer)
{
    // Cancelled: no window stays.
    EXPECT_EQ(open(QVariantMap{}), nullptr);
    const auto req = seam::takeAsked();
    ASSERT_FALSE(req.isEmpty());
    const QDate today = seam::now().date();
    EXPECT_EQ(req.first().extra.value(QStringLiteral("first")).toString(), today.addDays(-2).toString(Qt::ISODate));
    EXPECT_EQ(req.first().extra.value(QStringLiteral("last")).toString(), today.toString(Qt::ISODate));
    // Nothing in the range: the message, and the window closes.
    EXPECT_EQ(open(condition("2026-05-01", "2026-05-31"), QStringLiteral("myok")), nullptr);
    QStringList said;
    for (const auto& r : seam::takeAsked())
        said << r.text;
    EXPECT_TRUE(said.contains(QStringLiteral("数据库未能查询到符合条件的记录！"))) << said.join(QLatin1Char('|')).toStdString();
    // A condition asked again proposes the dates confirmed last; one supplier narrows the columns.
    TfrmQueryConsultBillStat* f = open(condition("2026-03-02", "2026-03-31"));
    ASSERT_TRUE(f);
    QVariantMap one = condition("2026-03-01", "2026-03-31");
    one[QStringLiteral("client")] = QStringLiteral("SB");
    seam::takeAsked();
    seam::queueAnswer(one);
    f->tbQueryClick();
    const auto again = seam::takeAsked();
    ASSERT_FALSE(again.isEmpty());
    EXPECT_EQ(again.first().extra.value(QStringLiteral("first")).toString(), QStringLiteral("2026-03-02"));
    EXPECT_EQ(f->SupplierCount, 1);
    EXPECT_EQ(f->BName_Label->text(), QStringLiteral("供应商B"));
    EXPECT_EQ(f->MainGrid->ColCount(), 13);
    EXPECT_EQ(chosen(f, rowOf(f, "w3")), QStringLiteral("1:8"));
}
