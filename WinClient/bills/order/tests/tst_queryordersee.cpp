// The order tracking window ("询价订货查询") in the real main window against a real TarvoServer:
// every refresh has the server recompute the open orders' delivered quantities from the posted,
// unreversed bills linked to them (the figures checked by hand on the server), each combination of
// the three combos lists the expected orders with their finished state, two marked orders are
// finished and one un-finished again, an executed order is deleted after both questions, opened
// read-only after its message, a refused delete says why, and Enter on an empty row opens nothing. The window is reached
// through the entry the built bar item calls. The statistics of the purchase orders by each of the
// five kinds match the sums worked out by hand. A clerk without right 544 lists only his own
// orders, his raw calls on another's order are refused, and with another company chosen every
// action says he may not touch it.
#include "BillFormContract.h"
#include "ClientLogin.h"
#include "Dispatch.h"
#include "RawClient.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uBillDispatch.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uQueryOrderSee.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uDataModule.h"
#include "uSysIdentity.h"
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Orders of five types by two operators (00007 made PO-B), a template, a request finished by
// hand; bill 200 delivers all 10 of PO-A and 2 of PO-B, bill 210 delivered 3 more of PO-B and was
// reversed (210 and its red copy 211 count for nothing). The stored delivered quantities are stale
// (0) until the window's refresh has the server recompute them.
const char* kFixture = R"(
INSERT INTO AAAAABY (SelfID, ParentID, CodeName, LongName) VALUES ('S1', '00000', 's1', '供应商甲'), ('C1', '00000', 'c1', '客户乙');
INSERT INTO AAAAADG (SelfID, ParentID, CodeName, LongName) VALUES ('00007', '00000', 'e7', '员工七');
INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, UnitName0) VALUES ('W1', '00000', 'w1', '商品W', '个');
INSERT INTO AAAAABJ (BillID, BillType, Draft, Number, Date, ToDate, ClientID, PersonID, AuditingMan, CompanyID, UserOver, Memo) VALUES
  (10, 111, 0, 'PO-A', '2026-03-01', '2026-03-09', 'S1', '', '00000', '%1', 0, 'a'),
  (11, 111, 0, 'PO-B', '2026-03-02', '', 'S1', '00007', '00007', '%1', 0, ''),
  (12, 114, 0, 'SO-A', '2026-03-03', '', 'C1', '', '00000', '%1', 0, ''),
  (13, 105, 0, 'INQ-A', '2026-03-04', '', 'S1', '', '00000', '%1', 1, ''),
  (14, 221, 0, 'REQ-A', '2026-03-05', '', 'C1', '', '00000', '%1', 0, ''),
  (15, 111, 8, 'TPL-A', '2026-03-06', '', 'S1', '', '00000', '%1', 0, ''),
  (16, 107, 0, 'QT-A', '2026-03-07', '', 'C1', '', '00000', '%1', 0, '');
INSERT INTO AAAAAAX (BillDetailID, BillID, BillType, WareID, ClientID, Quantity, DiscountPrice, DiscountSumTo) VALUES
  (101, 10, 111, 'W1', 'S1', 10, 2, 20), (111, 11, 111, 'W1', 'S1', 5, 2, 10), (121, 12, 114, 'W1', 'C1', 4, 3, 12),
  (131, 13, 105, 'W1', 'S1', 1, 1, 1), (141, 14, 221, 'W1', 'C1', 1, 1, 1), (151, 15, 111, 'W1', 'S1', 1, 1, 1),
  (161, 16, 107, 'W1', 'C1', 1, 1, 1);
INSERT INTO AAAAABG (BillID, BillType, Draft, CompanyID, OldAbolish, Abolish) VALUES
  (200, 112, 2, '%1', 'F', 'F'), (210, 112, 2, '%1', 'T', 'F'), (211, 112, 2, '%1', 'T', 'T');
INSERT INTO AAAAAAP (BillDetailID, BillID, WareID, Quantity, OrderMasterID, OrderDetailID) VALUES
  (201, 200, 'W1', 10, 10, 101), (202, 200, 'W1', 2, 11, 111), (212, 210, 'W1', 3, 11, 111), (213, 211, 'W1', -3, 11, 111);
)";

struct Opened
{
    int type, id;
    QChar mode;
};

class QueryOrderSee : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.Start());
        server.sql(QString::fromUtf8(kFixture).arg(GetCompanyID()));
        seam::takeAsked();
        // What the window asks the bill dispatcher to open, then opened for real.
        realOpen = OpenBillProc;
        OpenBillProc = [this](QWidget* H, int Type, int ID, QChar Sub, QChar Mode, int V, const TBillCallback& Cb) {
            opened.push_back({Type, ID, Mode});
            return realOpen ? realOpen(H, Type, ID, Sub, Mode, V, Cb) : false;
        };
    }
    void TearDown() override { OpenBillProc = realOpen; }
    static QStringList asked()
    {
        QStringList t;
        for (const auto& r : seam::takeAsked())
            t << r.text;
        return t;
    }
    TfrmQueryOrderSee* open()
    {
        RunEntryProc(QStringLiteral("ShowOrderSee"), {405, QStringLiteral("'Q'"), 0, QVariant(), 0, QVariant(), 0}, QStringLiteral("询价订货查询"));
        const auto all = session.Main()->findChildren<TfrmQueryOrderSee*>();
        return all.isEmpty() ? nullptr : all.last();
    }
    static void refresh(TfrmQueryOrderSee* f)
    {
        QApplication::processEvents();
        f->TryApplyFilter();
    }
    // The listed orders as "number:是/否".
    static QStringList listed(TfrmQueryOrderSee* f)
    {
        QStringList out;
        for (int r = 1; r < f->MainGrid->RowCount() && !f->MainGrid->GetCellByColID(0, r).isEmpty(); ++r)
            out << f->MainGrid->GetCellByColID(TfrmQueryOrderSee::cNumber, r) + QLatin1Char(':')
                       + f->MainGrid->GetCellByColID(TfrmQueryOrderSee::cDone, r);
        return out;
    }
    static int rowOf(TfrmQueryOrderSee* f, const QString& number)
    {
        for (int r = 1; r < f->MainGrid->RowCount(); ++r)
            if (f->MainGrid->GetCellByColID(TfrmQueryOrderSee::cNumber, r) == number)
                return r;
        return -1;
    }
    static void choose(TfrmQueryOrderSee* f, int filtrate, int type, int tpl)
    {
        f->cbxIsTemplate->setCurrentIndex(tpl);
        f->cbxBillType->setCurrentIndex(type);
        f->cbxFiltrate->setCurrentIndex(filtrate);
        refresh(f);
    }
    void shot(TfrmQueryOrderSee* f, const QString& step) const
    {
        if (!qEnvironmentVariableIsSet("MERX_SHOT_DIR"))
            return;
        QApplication::processEvents();
        f->grab().save(QDir(qEnvironmentVariable("MERX_SHOT_DIR")).filePath(QStringLiteral("queryordersee_%1.png").arg(step)));
    }
    double delivered(int detail) const
    {
        return server.scalar(QStringLiteral("SELECT ToQuantity FROM AAAAAAX WHERE BillDetailID = %1").arg(detail)).toDouble();
    }
    testkit::TempHome home;
    testkit::TestServer server;
    testkit::TContractSession session{server, home.path()};
    TOpenBillProc realOpen;
    std::vector<Opened> opened;
};

} // namespace

TEST_F(QueryOrderSee, TheRefreshRecomputesTheOpenQuantitiesAndEachComboCombinationListsItsOrders)
{
    TfrmQueryOrderSee* f = open();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("询价订货查询"));
    // By hand: PO-A 10 of 10 arrived (bill 200), PO-B 2 of 5 (the reversed 3 do not count).
    EXPECT_DOUBLE_EQ(delivered(101), 10);
    EXPECT_DOUBLE_EQ(delivered(111), 2);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT OrderOver FROM AAAAABJ WHERE BillID = 10")).toInt(), 1);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT OrderOver FROM AAAAABJ WHERE BillID = 11")).toInt(), 0);
    shot(f, "open");
    struct Case
    {
        int filtrate, type, tpl;
        const char* expected;
    };
    const Case cases[] = {
        {0, 0, 0, "PO-B:否,SO-A:否,REQ-A:否,QT-A:否"},
        {1, 0, 0, "PO-A:是,PO-B:否,SO-A:否,INQ-A:是,REQ-A:否,QT-A:否"},
        {0, 3, 0, "PO-B:否"},
        {1, 3, 0, "PO-A:是,PO-B:否"},
        {0, 1, 0, ""},
        {1, 1, 0, "INQ-A:是"},
        {1, 2, 0, ""},
        {1, 4, 0, "QT-A:否"},
        {1, 5, 0, "SO-A:否"},
        {0, 6, 0, "REQ-A:否"},
        {1, 7, 0, ""},
        {0, 0, 1, "TPL-A:否"},
        {1, 3, 1, "TPL-A:否"},
        {0, 5, 1, ""},
    };
    for (const Case& k : cases) {
        choose(f, k.filtrate, k.type, k.tpl);
        EXPECT_EQ(listed(f).join(QLatin1Char(',')), QString::fromUtf8(k.expected)) << k.filtrate << "/" << k.type << "/" << k.tpl;
    }
    choose(f, 1, 0, 0);
    const int po = rowOf(f, QStringLiteral("PO-A"));
    ASSERT_GT(po, 0);
    EXPECT_EQ(f->MainGrid->GetCellByColID(TfrmQueryOrderSee::cDate, po), QStringLiteral("2026-03-01"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(TfrmQueryOrderSee::cClient, po), QStringLiteral("供应商甲"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(TfrmQueryOrderSee::cToDate, po), QStringLiteral("2026-03-09"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(TfrmQueryOrderSee::cType, po), QStringLiteral("进货订货单"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(TfrmQueryOrderSee::cHandler, rowOf(f, QStringLiteral("PO-B"))), QStringLiteral("员工七"));
    shot(f, "all");
}

TEST_F(QueryOrderSee, TwoMarkedOrdersAreFinishedOneUnfinishedAndTheOpenListDropsTheFinished)
{
    TfrmQueryOrderSee* f = open();
    ASSERT_TRUE(f);
    choose(f, 1, 0, 0);
    const int so = rowOf(f, QStringLiteral("SO-A")), qt = rowOf(f, QStringLiteral("QT-A"));
    ASSERT_GT(so, 0);
    ASSERT_GT(qt, 0);
    f->MainGrid->SetRowSelected(so, true);
    f->MainGrid->SetRowSelected(qt, true);
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    f->tbCommitClick();
    EXPECT_EQ(asked(), QStringList({QStringLiteral("强制完成后不可再恢复，是否将选中的单据中的订单全部设为完成状态？"),
                                    QStringLiteral("选中的单据中，有[2]张单据完成成功，请确认！")}));
    EXPECT_EQ(f->MainGrid->GetCellByColID(TfrmQueryOrderSee::cDone, so), QStringLiteral("是"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(UserOver) FROM (SELECT UserOver FROM AAAAABJ WHERE BillID IN (12, 16) ORDER BY BillID)")).toString(),
              QStringLiteral("1,1"));
    // A "no" finishes nothing.
    seam::queueAnswer(QStringLiteral("mycancel"));
    f->tbRedClick();
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT UserOver FROM AAAAABJ WHERE BillID = 16")).toInt(), 1);
    asked();
    f->MainGrid->SetRowSelected(so, false);
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    f->tbRedClick();
    EXPECT_EQ(asked().value(1), QStringLiteral("选中的单据中，有[1]张单据设为非完成成功，请确认！"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(TfrmQueryOrderSee::cDone, qt), QStringLiteral("否"));
    choose(f, 0, 0, 0);
    EXPECT_EQ(listed(f).join(QLatin1Char(',')), QStringLiteral("PO-B:否,REQ-A:否,QT-A:否")) << "the finished SO-A is gone";
}

TEST_F(QueryOrderSee, AnExecutedOrderIsDeletedAfterBothQuestionsAndEditedOnlyReadOnly)
{
    TfrmQueryOrderSee* f = open();
    ASSERT_TRUE(f);
    int po = rowOf(f, QStringLiteral("PO-B"));
    ASSERT_GT(po, 0);
    // Edit: the message, then the order opens for viewing.
    f->MainGrid->SetRow(po);
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    f->tbEditClick();
    EXPECT_EQ(asked().value(0), QStringLiteral("订单不存在或订单已经执行，您不能修改，只能查看订单。"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].id, 11);
    EXPECT_EQ(opened[0].type, 111);
    EXPECT_EQ(opened[0].mode, QLatin1Char('I'));
    // An open order nothing arrived against opens for editing.
    f->MainGrid->SetRow(rowOf(f, QStringLiteral("SO-A")));
    f->tbEditClick();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].mode, QLatin1Char('E'));
    // The head office's shop request opens read-only without a message.
    f->MainGrid->SetRow(rowOf(f, QStringLiteral("REQ-A")));
    f->tbEditClick();
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[2].mode, QLatin1Char('I'));
    EXPECT_TRUE(asked().isEmpty());
    // Enter on an empty row: the message and nothing opened.
    f->MainGrid->SetRow(20);
    seam::queueAnswer(QStringLiteral("myok"));
    int key = Qt::Key_Return;
    f->MainGrid->OnKeyDown(key, Qt::NoModifier);
    EXPECT_EQ(asked(), QStringList{QStringLiteral("订单不存在或订单已经执行，您不能修改，只能查看订单。")});
    EXPECT_EQ(opened.size(), 3u);
    // Cancelling the second question deletes nothing; confirming both deletes it.
    po = rowOf(f, QStringLiteral("PO-B"));
    f->MainGrid->SetRow(po);
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("mycancel"));
    f->tbDelClick();
    EXPECT_TRUE(server.scalar(QStringLiteral("SELECT 1 FROM AAAAABJ WHERE BillID = 11")).isValid());
    asked();
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    f->tbDelClick();
    EXPECT_EQ(asked(), QStringList({QStringLiteral("订单已被执行，删除后不能查询，您确定要继续吗？"),
                                    QStringLiteral("订单删除后将不能被恢复，确定要删除吗？")}));
    EXPECT_FALSE(server.scalar(QStringLiteral("SELECT 1 FROM AAAAABJ WHERE BillID = 11")).isValid());
    refresh(f);
    EXPECT_EQ(rowOf(f, QStringLiteral("PO-B")), -1);
    // An order someone else deleted meanwhile: the refused delete says so.
    server.sql(QStringLiteral("DELETE FROM AAAAAAX WHERE BillID = 12; DELETE FROM AAAAABJ WHERE BillID = 12"));
    f->MainGrid->SetRow(rowOf(f, QStringLiteral("SO-A")));
    asked();
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    f->tbDelClick();
    const QStringList said = asked();
    ASSERT_EQ(said.size(), 2) << said.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(said[1].startsWith(QStringLiteral("删除失败："))) << said[1].toStdString();
}

TEST_F(QueryOrderSee, TheStatisticsKindsMatchTheHandSums)
{
    // Purchase orders PO-A (10 of W at 2, all 10 arrived) and PO-B (5 at 2, 2 arrived; handled by
    // 员工七); the template does not count. Ordered 15 for 30, arrived 12 for 24, open 3 for 6.
    struct Case
    {
        int kind;
        const char* row;
    };
    const Case cases[] = {
        {0, "w1|商品W|个|2|15|0|12|0|3|0|30|24|6"},
        {1, "s1|供应商甲|30|24|6"},
        {2, "e7|员工七|10|4|6"},
        {3, "w1|商品W|s1|供应商甲|个|2|15|0|12|0|3|0|30|24|6"},
        {4, "s1|供应商甲|w1|商品W|30|24|6"},
    };
    for (const Case& k : cases) {
        RunEntryProc(QStringLiteral("OpenOrderSeeList"),
                     {405, QStringLiteral("S"), 111, QVariant(), 0, QStringLiteral("2026-12-31"), QStringLiteral("2026-01-01"), QVariant(), k.kind},
                     QString());
        TfrmQueryOrderSee* f = session.Main()->findChildren<TfrmQueryOrderSee*>().value(0);
        for (TfrmQueryOrderSee* w : session.Main()->findChildren<TfrmQueryOrderSee*>())
            if (w->StatKind == k.kind && w->Mode == QLatin1Char('S'))
                f = w;
        ASSERT_TRUE(f);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("进货订货单统计"));
        QStringList cells;
        for (int c = 1; c < f->MainGrid->ColCount(); ++c)
            cells << f->MainGrid->GetCellByColID(c, 1);
        EXPECT_EQ(cells.join(QLatin1Char('|')), QString::fromUtf8(k.row)) << "kind " << k.kind;
        EXPECT_TRUE(f->MainGrid->GetCellByColID(0, 2).isEmpty()) << "one row";
        // The figures' captions stand under "订货数据": the header shows both lines whole.
        EXPECT_GE(f->MainGrid->HeaderHeight(), 2 * QFontMetrics(f->MainGrid->font()).height()) << "kind " << k.kind;
        if (k.kind == 0)
            shot(f, "stat0");
        f->close();
        QApplication::processEvents();
    }
    // The sales side's columns say shipped (发货) where the purchase side says arrived (到货).
    RunEntryProc(QStringLiteral("OpenOrderSeeList"),
                 {405, QStringLiteral("S"), 114, QVariant(), 0, QStringLiteral("2026-12-31"), QStringLiteral("2026-01-01"), QVariant(), 1},
                 QString());
    TfrmQueryOrderSee* sales = nullptr;
    for (TfrmQueryOrderSee* w : session.Main()->findChildren<TfrmQueryOrderSee*>())
        if (w->BillType == 114)
            sales = w;
    ASSERT_TRUE(sales);
    EXPECT_TRUE(sales->MainGrid->GridCols()->Items(sales->MainGrid->IndexOfColID(4))->Caption().contains(QStringLiteral("发货金额")));
    EXPECT_EQ(sales->MainGrid->GetCellByColID(4, 1), QStringLiteral("0"));
    EXPECT_EQ(sales->MainGrid->GetCellByColID(5, 1), QStringLiteral("12"));
}

TEST_F(QueryOrderSee, TheStatisticsDrillDownAndListOpenTheNarrowerKinds)
{
    RunEntryProc(QStringLiteral("OpenOrderSeeList"),
                 {405, QStringLiteral("S"), 111, QVariant(), 0, QStringLiteral("2026-12-31"), QStringLiteral("2026-01-01"), QVariant(), 0}, QString());
    TfrmQueryOrderSee* byWare = session.Main()->findChildren<TfrmQueryOrderSee*>().value(0);
    ASSERT_TRUE(byWare);
    byWare->MainGrid->SetRow(1);
    auto newest = [this](const QList<TfrmQueryOrderSee*>& before) -> TfrmQueryOrderSee* {
        for (TfrmQueryOrderSee* w : session.Main()->findChildren<TfrmQueryOrderSee*>())
            if (!before.contains(w))
                return w;
        return nullptr;
    };
    auto firstRow = [](TfrmQueryOrderSee* w) {
        QStringList cells;
        for (int c = 1; c < w->MainGrid->ColCount(); ++c)
            cells << w->MainGrid->GetCellByColID(c, 1);
        return cells.join(QLatin1Char('|'));
    };
    struct Case
    {
        int choice;   // 0 the double click, 1 "全部列表", 2 "部分列表"
        int kind;
        const char* row;
    };
    const Case cases[] = {
        {0, 1, "s1|供应商甲|30|24|6"},
        {1, 3, "w1|商品W|s1|供应商甲|个|2|15|0|12|0|3|0|30|24|6"},
        {2, 1, "s1|供应商甲|30|24|6"},
    };
    for (const Case& k : cases) {
        const auto before = session.Main()->findChildren<TfrmQueryOrderSee*>();
        seam::takeAsked();
        if (k.choice == 0) {
            byWare->MainGridDblClick();
        } else {
            seam::queueAnswer(k.choice);
            byWare->tbListClick();
            EXPECT_EQ(seam::takeAsked().value(0).title, QStringLiteral("请选择排行列表方式"));
        }
        TfrmQueryOrderSee* w = newest(before);
        ASSERT_TRUE(w) << k.choice;
        EXPECT_EQ(w->StatKind, k.kind);
        EXPECT_EQ(w->DrillID, QStringLiteral("W1"));
        EXPECT_EQ(firstRow(w), QString::fromUtf8(k.row)) << k.choice;
        EXPECT_FALSE(w->tbQuery->isVisible()) << "a drilled window asks no kind";
    }
}

TEST_F(QueryOrderSee, AClerkWithout544SeesHisOwnOrdersAndIsKeptToHisCompany)
{
    // Clerk 00001 of company 00001 holds the window's right but not 544; he made SO-E. A second
    // company exists.
    const QString co = QStringLiteral("00001");
    server.sql(QStringLiteral("INSERT OR IGNORE INTO AAAAACD (SelfID, ParentID, LongName, IsHeadQuarter) VALUES ('%1', '00000', '本公司', 1);"
                              "UPDATE AAAAACD SET LongName = '本公司' WHERE SelfID = '%1';"
                              "INSERT OR IGNORE INTO AAAAACD (SelfID, ParentID, LongName, IsHeadQuarter) VALUES ('00099', '00000', '别的公司', 0);"
                              "INSERT OR IGNORE INTO AAAAADG (SelfID, ParentID, CodeName, LongName, CompanyID) VALUES ('00001', '00000', "
                              "'e1', '员工一', '%1');"
                              "INSERT OR REPLACE INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('00001', '%2');"
                              "INSERT INTO AAAAABJ (BillID, BillType, Draft, Number, Date, ClientID, PersonID, AuditingMan, CompanyID, UserOver) "
                              "VALUES (17, 114, 0, 'SO-E', '2026-03-08', 'C1', '', '00001', '%1', 0);"
                              "INSERT INTO AAAAAAX (BillDetailID, BillID, BillType, WareID, ClientID, Quantity) VALUES (171, 17, 114, 'W1', 'C1', 1);"
                              // A posted sale delivered SO-E in full.
                              "INSERT INTO AAAAABG (BillID, BillType, Draft, CompanyID, OldAbolish, Abolish) VALUES (230, 115, 2, '%1', 'F', 'F');"
                              "INSERT INTO AAAAABB (BillDetailID, BillID, WareID, Quantity, OrderMasterID, OrderDetailID) VALUES (231, 230, 'W1', -1, 17, 171)")
                   .arg(co, testkit::rightsHolding({{405, 1}})));
    int r = -1;
    ASSERT_TRUE(testkit::verifyOperator(*DataModule1, QStringLiteral("00000"), QString()));
    ASSERT_TRUE(DataModule1->TryCall(disp::UserRightOperation, QStringLiteral("00000"), QStringLiteral("00000"), 2, QStringLiteral("00001"),
                                     QString(), QStringLiteral("pw"), Var(r)));
    ASSERT_EQ(r, 0) << "the clerk's password";
    ASSERT_TRUE(testkit::verifyOperator(*DataModule1, QStringLiteral("00001"), QStringLiteral("pw")));
    struct Back
    {
        QString company = DataModule1->CompanyID;
        ~Back()
        {
            DataModule1->CompanyID = company;
            testkit::verifyOperator(*DataModule1, QStringLiteral("00000"), QString());
        }
    } back;
    DataModule1->CompanyID = co;
    testkit::OperatorRights rights({{405, 1}});
    TfrmQueryOrderSee* f = open();
    ASSERT_TRUE(f);
    const int own = f->cbxCompany->findText(QStringLiteral("本公司"));
    ASSERT_GE(own, 0) << "the company list offers his company";
    f->cbxCompany->setCurrentIndex(own);
    choose(f, 1, 0, 0);
    EXPECT_EQ(listed(f).join(QLatin1Char(',')), QStringLiteral("SO-E:是")) << "only the order he made, delivered in full";
    // His executed order he may not delete without right 574, neither from the window nor raw.
    f->MainGrid->SetRow(rowOf(f, QStringLiteral("SO-E")));
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    f->tbDelClick();
    const QStringList refused = asked();
    ASSERT_FALSE(refused.isEmpty());
    EXPECT_EQ(refused.last(), QStringLiteral("订单已被执行，只有管理员才能删除！")) << refused.join(QLatin1Char('|')).toStdString();
    QVariant gone = 0;
    ASSERT_TRUE(DataModule1->TryCall(disp::DeleteOrderBill, QStringLiteral("00001"), co, 17, Var(gone)));
    EXPECT_EQ(gone.toInt(), disp::kNoRight);
    EXPECT_TRUE(server.scalar(QStringLiteral("SELECT 1 FROM AAAAABJ WHERE BillID = 17")).isValid()) << "still there";
    // His raw calls on 00007's PO-B are refused and change nothing.
    const QByteArray before = server.rowsDigest();
    QVariant result = 0;
    ASSERT_TRUE(DataModule1->TryCall(disp::SetBillOverState, QStringLiteral("00001"), co, 11, -1, 1, Var(result)));
    EXPECT_EQ(result.toInt(), disp::kNoRight);
    result = 0;
    ASSERT_TRUE(DataModule1->TryCall(disp::DeleteOrderBill, QStringLiteral("00001"), co, 11, Var(result)));
    EXPECT_EQ(result.toInt(), disp::kNoRight);
    EXPECT_EQ(server.rowsDigest(), before) << "nothing changed";
    // Another company chosen: every action says so and does nothing.
    const int other = f->cbxCompany->findText(QStringLiteral("别的公司"));
    ASSERT_GE(other, 0) << "the company list offers the other company";
    f->cbxCompany->setCurrentIndex(other);
    refresh(f);
    const QString guard = QStringLiteral("不可以操作其他公司资料，请选择本公司再试！");
    struct Action
    {
        const char* name;
        std::function<void()> run;
    };
    const Action actions[] = {{"edit", [f] { f->tbEditClick(); }},
                              {"delete", [f] { f->tbDelClick(); }},
                              {"finish", [f] { f->tbCommitClick(); }},
                              {"un-finish", [f] { f->tbRedClick(); }},
                              {"template", [f] { f->tbAddClick(); }}};
    // The clicks are logged; the orders stay as they were.
    auto orders = [this] {
        return server.scalar(QStringLiteral("SELECT group_concat(x, ';') FROM (SELECT M.BillID || '/' || M.UserOver || '/' || M.OrderOver || '/' "
                                            "|| (SELECT COUNT(*) FROM AAAAAAX X WHERE X.BillID = M.BillID) AS x FROM AAAAABJ M ORDER BY M.BillID)"))
            .toString();
    };
    const QString kept = orders();
    for (const Action& a : actions) {
        seam::takeAsked();
        seam::queueAnswer(QStringLiteral("myok"));
        a.run();
        EXPECT_EQ(asked(), QStringList{guard}) << a.name;
    }
    EXPECT_TRUE(opened.empty()) << "nothing opened";
    EXPECT_EQ(orders(), kept) << "nothing changed";
}
