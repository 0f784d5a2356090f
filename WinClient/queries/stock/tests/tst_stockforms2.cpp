// The stock queries of part two as a user reaches them, on a real TarvoServer holding the stock
// fixture (testkit/StockQueryFixture.h), offscreen, inside an MDI area: the ware distribution from
// its menu entry (through the search box) and from a bill row, its class sums per store and the
// average-cost quotient, Enter, Esc and the display filter, the masks of a user without the cost
// right, and the list window that outlives its distribution.
#include "ClientLogin.h"
#include "StockQueryFixture.h"
#include "TestServer.h"
#include "uBasicInfoSearch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uQueriesStockInstall.h"
#include "uQueryOrderStockRep.h"
#include "uQueryStockColorSizeDistribute.h"
#include "uQueryStockWareDistribute.h"
#include "uQueryWareBlockTrack.h"
#include "uQueryWareSelAndBuyChangeList.h"
#include "uWareChangeListRules.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uGridCol.h"
#include "uBillDispatch.h"
#include "uSeams.h"
#include "uSelectDialogs.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

class StockForms2 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fx = testkit::buildStockQueryFixture(server);
        dm = std::make_unique<TDataModule1>();
        DataModule1 = dm.get();
        ASSERT_TRUE(testkit::logInClient(*dm, server));
        std::fill(std::begin(SysConfigCache), std::end(SysConfigCache), false);
        seam::scriptModal(true);
        seam::takeAsked();
        InstallQueriesStock();
        area = std::make_unique<QMdiArea>();
        area->resize(1280, 800);
        area->show();
        ShowMdiChildProc = [this](QWidget* f) { area->addSubWindow(f)->show(); };
        SelectBasicProc = [](const TPickRequest& r, QList<TPickedRecord>& out) {
            out = {{r.Kind == QLatin1Char('K') ? QStringLiteral("0000100001") : QString(), QStringLiteral("一号仓")}};
            return true;
        };
    }
    void TearDown() override
    {
        seam::scriptModal(false);
        while (seam::pendingAnswers() > 0)
            seam::askModal({}, [] { return QVariant(); });
        for (QMdiSubWindow* w : area->subWindowList())
            w->close();
        ShowMdiChildProc = nullptr;
        SelectBasicProc = nullptr;
        clientRights.reset();
        area.reset();
        DataModule1 = nullptr;
    }
    void limitTo(const QList<std::pair<int, int>>& held)
    {
        QString s(600 * 7, QLatin1Char('0'));
        for (auto [m, op] : held)
            s[m * 7 + op - 1] = QLatin1Char('1');
        server.sql(QStringLiteral("INSERT OR IGNORE INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('00001', '00000', '王五');"
                                  "INSERT OR REPLACE INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('00001', '%1')")
                       .arg(s));
        int result = -9;
        ASSERT_TRUE(DataModule1->TryCall(disp::UserRightOperation, QStringLiteral("00000"), QStringLiteral("00001"), 2,
                                         QStringLiteral("00001"), QString(), QStringLiteral("pw"), Var(result)));
        ASSERT_TRUE(testkit::verifyOperator(*dm, QStringLiteral("00001"), QStringLiteral("pw")));
        clientRights = std::make_unique<testkit::OperatorRights>(held);
    }
    template <class F>
    QList<F*> windows() const
    {
        QList<F*> out;
        for (QMdiSubWindow* w : area->subWindowList())
            if (auto* f = qobject_cast<F*>(w->widget()))
                out << f;
        return out;
    }
    // Opens the distribution from the menu's entry, confirming the search box with `name` typed.
    TfrmQueryStockWareDistribute* openFromMenu(const QString& name = QString())
    {
        QTimer::singleShot(0, [name] {
            if (auto* s = qobject_cast<TfrmBasicInfoSearch*>(QApplication::activeModalWidget())) {
                s->edtLongName->setText(name);
                s->bbYes->click();
            }
        });
        RunEntryProc(QStringLiteral("ShowQueryStockWareDistribute"), {435, QStringLiteral("P")}, QStringLiteral("商品库存分布"));
        return windows<TfrmQueryStockWareDistribute>().value(0);
    }
    static int rowOf(TStringExGrid* g, const QString& code)
    {
        for (int r = 1; r < g->RowCount(); ++r)
            if (g->GetCellByColID(1, r).trimmed() == code)
                return r;
        return 0;
    }
    static QStringList codes(TStringExGrid* g)
    {
        QStringList out;
        for (int r = 1; r < g->RowCount() && !g->GetCellByColID(1, r).trimmed().isEmpty(); ++r)
            out << g->GetCellByColID(1, r).trimmed();
        return out;
    }
    // The figures of a row under their captions, as plain numbers (a mask stays "...").
    static QMap<QString, QString> figures(TfrmDistributeBase* f, int row)
    {
        QMap<QString, QString> out;
        for (int c = dcFirstFigure; c < f->Columns.Captions.size(); ++c) {
            QString t = f->MainGrid->GetCellByColID(c, row).trimmed();
            t.remove(QLatin1Char(','));
            bool ok = false;
            const double v = t.toDouble(&ok);
            out.insert(f->Columns.Captions[c], ok ? QString::number(v) : t);
        }
        return out;
    }
    static void shoot(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("MERX_SHOTS", QDir::tempPath());
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
    }

    testkit::TestServer server;
    testkit::StockQueryFixture fx;
    std::unique_ptr<TDataModule1> dm;
    std::unique_ptr<testkit::OperatorRights> clientRights;
    std::unique_ptr<QMdiArea> area;
};

const QString kS1 = QStringLiteral("分仓库数据|一号仓"), kS2 = QStringLiteral("分仓库数据|二号仓"), kS3 = QStringLiteral("分仓库数据|总仓");
const QString kQty = QStringLiteral("合计数量"), kAvg = QStringLiteral("成本均价"), kAmount = QStringLiteral("合计金额");

TEST_F(StockForms2, DistributionWalksTheClassTreeWithClassSumsPerStore)
{
    TfrmQueryStockWareDistribute* f = openFromMenu();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("商品库存分布表"));
    EXPECT_EQ(f->Columns.Captions.mid(dcFirstFigure),
              (QStringList{kS1, kS2, kS3, kQty, kAvg, kAmount, QStringLiteral("合计参考数量")}));
    // Each store's column and the quantities are quantities, the average a price, the amount money.
    EXPECT_EQ(std::vector<int>(f->Columns.Kinds.begin() + dcFirstFigure, f->Columns.Kinds.end()), (std::vector<int>{1, 1, 1, 1, 2, 3, 1}));
    EXPECT_EQ(codes(f->MainGrid), (QStringList{QStringLiteral("C1"), QStringLiteral("C2")})) << "the top level, service ware E nowhere";
    EXPECT_EQ(f->MainGrid->GetCellByColID(0, 1).trimmed(), QStringLiteral("1 ↓"));
    // Class sums by hand: C1 = A (7, 5, 1; 109) + B (3; 9) + F; C2 = C (S2 4; 86) + D (S1 2; 200).
    // The average cost of a class is its amount over its quantity, not a sum of averages.
    struct Case
    {
        const char* code;
        const char *s1, *s2, *s3, *qty, *avg, *amount;
    };
    const Case top[] = {{"C1", "10", "5", "1", "16", "7.375", "118"}, {"C2", "2", "4", "0", "6", "47.6667", "286"}};
    for (const Case& k : top) {
        const auto m = figures(f, rowOf(f->MainGrid, QString::fromLatin1(k.code)));
        EXPECT_EQ(m.value(kS1), QString::fromLatin1(k.s1)) << k.code;
        EXPECT_EQ(m.value(kS2), QString::fromLatin1(k.s2)) << k.code;
        EXPECT_EQ(m.value(kS3), QString::fromLatin1(k.s3)) << k.code;
        EXPECT_EQ(m.value(kQty), QString::fromLatin1(k.qty)) << k.code;
        EXPECT_EQ(m.value(kAvg), QString::fromLatin1(k.avg)) << k.code;
        EXPECT_EQ(m.value(kAmount), QString::fromLatin1(k.amount)) << k.code;
    }

    // Enter on C2 (row 2) opens it; Esc comes back to C2's row.
    f->MainGrid->SetRow(2);
    int enter = Qt::Key_Return;
    f->MainGridKeyDown(enter, Qt::NoModifier);
    EXPECT_EQ(f->CurrentNode, fx.c2);
    EXPECT_EQ(codes(f->MainGrid), (QStringList{QStringLiteral("C2C"), QStringLiteral("C2D")}));
    EXPECT_EQ(figures(f, 1).value(kAvg), QStringLiteral("21.5"));
    shoot(area.get(), QStringLiteral("distribution-class"));
    int esc = Qt::Key_Escape;
    f->MainGridKeyDown(esc, Qt::NoModifier);
    EXPECT_EQ(f->CurrentNode, QStringLiteral("00000"));
    EXPECT_EQ(f->MainGrid->Row(), 2) << "the row it came from";
    esc = Qt::Key_Escape;
    f->MainGridKeyDown(esc, Qt::NoModifier);
    EXPECT_EQ(windows<TfrmQueryStockWareDistribute>().size(), 1) << "Esc at the top closes nothing";
    EXPECT_EQ(codes(f->MainGrid), (QStringList{QStringLiteral("C1"), QStringLiteral("C2")}));

    // The display filter tests the first figure (一号仓) of every row, classes too, on the rows
    // already loaded, and shows the top level again.
    server.sql(QStringLiteral("DELETE FROM AAAAAEY"));
    f->MainGrid->SetRow(1);
    f->TreeDown();
    f->cbDisplayZero->setCurrentIndex(dzZeroOnly);
    EXPECT_EQ(f->CurrentNode, QStringLiteral("00000"));
    EXPECT_TRUE(codes(f->MainGrid).isEmpty()) << "both classes hold stock in 一号仓";
    f->cbDisplayZero->setCurrentIndex(dzNonZero);
    EXPECT_EQ(codes(f->MainGrid), (QStringList{QStringLiteral("C1"), QStringLiteral("C2")}));
    f->MainGrid->SetRow(1);
    f->TreeDown();
    EXPECT_EQ(codes(f->MainGrid), (QStringList{QStringLiteral("C1A"), QStringLiteral("C1B")})) << "F has none";
    EXPECT_EQ(figures(f, 1).value(kS1), QStringLiteral("7"));
}

TEST_F(StockForms2, DistributionOfOneWareSearchAndMasks)
{
    // A bill row's linked query: the ware alone, in list mode, where Esc goes nowhere.
    RunEntryProc(QStringLiteral("ShowQueryStockWareDistribute"), {435, QStringLiteral("P"), fx.c}, QStringLiteral("商品库存分布"));
    TfrmQueryStockWareDistribute* one = windows<TfrmQueryStockWareDistribute>().value(0);
    ASSERT_TRUE(one);
    EXPECT_TRUE(one->ListMode);
    EXPECT_EQ(codes(one->MainGrid), QStringList{QStringLiteral("C2C")});
    one->TreeUp();
    EXPECT_EQ(codes(one->MainGrid), QStringList{QStringLiteral("C2C")});

    // The search box narrows the wares; cancelling it from the menu opens nothing.
    TfrmQueryStockWareDistribute* cola = openFromMenu(QStringLiteral("可乐"));
    ASSERT_EQ(windows<TfrmQueryStockWareDistribute>().size(), 2);
    cola = windows<TfrmQueryStockWareDistribute>().value(1);
    EXPECT_EQ(codes(cola->MainGrid), QStringList{QStringLiteral("C1")});
    EXPECT_EQ(figures(cola, 1).value(kQty), QStringLiteral("13")) << "only the matching ware counts in its class";
    QTimer::singleShot(0, [] {
        if (auto* s = qobject_cast<TfrmBasicInfoSearch*>(QApplication::activeModalWidget()))
            s->bbCancel->click();
    });
    RunEntryProc(QStringLiteral("ShowQueryStockWareDistribute"), {435, QStringLiteral("P")}, QStringLiteral("商品库存分布"));
    EXPECT_EQ(windows<TfrmQueryStockWareDistribute>().size(), 2);

    // Without the cost right: "..." in the recent purchase price, the average and the amount;
    // quantities stay.
    limitTo({{435, 1}});
    TfrmQueryStockWareDistribute* f = openFromMenu();
    f = windows<TfrmQueryStockWareDistribute>().last();
    ASSERT_TRUE(f);
    const auto m = figures(f, 1);
    EXPECT_EQ(m.value(kS1), QStringLiteral("10"));
    EXPECT_EQ(m.value(kQty), QStringLiteral("16"));
    EXPECT_EQ(m.value(kAvg), QStringLiteral("..."));
    EXPECT_EQ(m.value(kAmount), QStringLiteral("..."));
    EXPECT_EQ(f->MainGrid->GetCellByColID(dcIntoPrice, 1).trimmed(), QStringLiteral("..."));
    // Masks follow every level.
    f->TreeDown();
    EXPECT_EQ(figures(f, 1).value(kAmount), QStringLiteral("..."));
    EXPECT_EQ(figures(f, 1).value(kS1), QStringLiteral("7"));
}

TEST_F(StockForms2, TheListWindowOutlivesItsDistribution)
{
    TfrmQueryStockWareDistribute* f = openFromMenu();
    ASSERT_TRUE(f);
    // "部分列表" on a ware: the message, nothing opened.
    f->MainGrid->SetRow(1);
    f->TreeDown();
    f->MainGrid->SetRow(rowOf(f->MainGrid, QStringLiteral("C1A")));
    seam::queueAnswer(2);
    seam::queueAnswer(QStringLiteral("myok"));
    f->tbListClick2();
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].text, QStringLiteral("可乐"));
    EXPECT_EQ(asked[1].text, QStringLiteral("对不起，只能对商品分类进行列表显示！"));
    EXPECT_TRUE(windows<TfrmQueryStockWareDistributeList>().isEmpty());

    // "部分列表" of class C1 and "全部列表" beside it.
    f->TreeUp();
    f->MainGrid->SetRow(1);
    seam::queueAnswer(2);
    f->tbListClick2();
    seam::queueAnswer(1);
    f->tbListClick2();
    const auto lists = windows<TfrmQueryStockWareDistributeList>();
    ASSERT_EQ(lists.size(), 2);
    EXPECT_EQ(lists[0]->windowTitle(), QStringLiteral("商品库存分布列表"));
    EXPECT_EQ(codes(lists[0]->MainGrid), (QStringList{QStringLiteral("C1A"), QStringLiteral("C1B"), QStringLiteral("C1F")}));
    EXPECT_EQ(codes(lists[1]->MainGrid),
              (QStringList{QStringLiteral("C1A"), QStringLiteral("C1B"), QStringLiteral("C1F"), QStringLiteral("C2C"), QStringLiteral("C2D")}));
    EXPECT_EQ(lists[0]->Columns.Captions, f->Columns.Captions);
    shoot(area.get(), QStringLiteral("distribution-list"));

    // The distribution closes; the list still shows and filters its rows.
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(windows<TfrmQueryStockWareDistribute>().isEmpty());
    lists[0]->cbDisplayZero->setCurrentIndex(dzZeroOnly);
    EXPECT_EQ(codes(lists[0]->MainGrid), QStringList{QStringLiteral("C1F")});
    lists[0]->cbDisplayZero->setCurrentIndex(dzNonZero);
    EXPECT_EQ(codes(lists[0]->MainGrid), (QStringList{QStringLiteral("C1A"), QStringLiteral("C1B")}));
    EXPECT_EQ(figures(lists[0], 1).value(kQty), QStringLiteral("13"));
    lists[0]->PostRefresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(codes(lists[0]->MainGrid), (QStringList{QStringLiteral("C1A"), QStringLiteral("C1B")}));
    // Esc closes the list.
    int esc = Qt::Key_Escape;
    lists[0]->MainGridKeyDown(esc, Qt::NoModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(windows<TfrmQueryStockWareDistributeList>().size(), 1);
}


TEST_F(StockForms2, ColourAndSizeDistributionTotalsEachStore)
{
    testkit::colourStockQueryFixture(server, fx);
    QTimer::singleShot(0, [] {
        if (auto* s = qobject_cast<TfrmBasicInfoSearch*>(QApplication::activeModalWidget()))
            s->bbYes->click();
    });
    RunEntryProc(QStringLiteral("ShowQueryStockColorSizeDistribute"), {435, QStringLiteral("P")}, QStringLiteral("库存商品分布II"));
    TfrmQueryStockColorSizeDistribute* f = windows<TfrmQueryStockColorSizeDistribute>().value(0);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("商品库存分布表II"));
    EXPECT_EQ(f->Columns.Captions.mid(9), (QStringList{QStringLiteral("颜色尺码|颜色"), QStringLiteral("颜色尺码|尺码"), QStringLiteral("仓库合计"),
                                                      QStringLiteral("各仓库数量|一号仓"), QStringLiteral("各仓库数量|二号仓"),
                                                      QStringLiteral("各仓库数量|总仓")}));
    QStringList rows;
    for (int r = 1; r < f->MainGrid->RowCount() && !f->MainGrid->GetCellByColID(1, r).isEmpty(); ++r) {
        QStringList cells;
        for (int c : {1, int(ccColor), int(ccSize), int(ccTotal), int(ccFirstStore), ccFirstStore + 1, ccFirstStore + 2})
            cells << f->MainGrid->GetCellByColID(c, r).trimmed();
        rows << cells.join(QLatin1Char(' '));
    }
    // Per store the colours and sizes of A add up to 1201's stock: 7 at S1, 5 at S2, 1 at S3.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("C1A   1 1 0 0"), QStringLiteral("C1A 红 大 11 6 5 0"), QStringLiteral("C1A 蓝 中 1 0 0 1"),
                                 QStringLiteral("C1B   3 3 0 0"), QStringLiteral("C2C   4 0 4 0"), QStringLiteral("C2D   2 2 0 0")}));
    shoot(area.get(), QStringLiteral("colour-size"));
}

TEST_F(StockForms2, BatchTrackingFollowsABatchThroughItsBills)
{
    testkit::addStockQueryBatchBills(server, fx);
    QList<std::pair<int, int>> opened;
    OpenBillProc = [&opened](QWidget*, int type, int id, QChar, QChar mode, int, const TBillCallback&) {
        EXPECT_EQ(mode, QLatin1Char('I'));
        opened.append({type, id});
        return true;
    };
    const QVariantMap range{{QStringLiteral("ok"), true}, {QStringLiteral("start"), QStringLiteral("2024-04-01")},
                            {QStringLiteral("end"), QStringLiteral("2024-04-30")}};
    const QVariantMap batch{{QStringLiteral("ware"), fx.c}, {QStringLiteral("name"), QStringLiteral("药箱")},
                            {QStringLiteral("block"), QStringLiteral("B7")}};
    // Cancelling the period or the filter closes the form.
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), false}});
    RunEntryProc(QStringLiteral("ShowQueryWareBlockTrack"), {440}, QStringLiteral("库存商品批次跟踪"));
    seam::queueAnswer(range);
    seam::queueAnswer(QVariant());
    RunEntryProc(QStringLiteral("ShowQueryWareBlockTrack"), {440}, QStringLiteral("库存商品批次跟踪"));
    EXPECT_TRUE(windows<TfrmQueryWareBlockTrack>().isEmpty());

    // Without the cost right: the purchase's amount is blank, the sale's shown.
    limitTo({{440, 1}});
    seam::takeAsked();
    seam::queueAnswer(range);
    seam::queueAnswer(batch);
    RunEntryProc(QStringLiteral("ShowQueryWareBlockTrack"), {440}, QStringLiteral("库存商品批次跟踪"));
    TfrmQueryWareBlockTrack* f = windows<TfrmQueryWareBlockTrack>().value(0);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("库存商品批次跟踪(销售、进货单据)"));
    using T = TfrmQueryWareBlockTrack;
    QStringList rows;
    for (int r = 1; r <= 3; ++r) {
        QStringList cells;
        for (int c : {int(T::cDate), int(T::cNumber), int(T::cSummary), int(T::cPartner), int(T::cQuantity), int(T::cAmount), int(T::cBlock),
                      int(T::cStore)})
            cells << f->MainGrid->GetCellByColID(c, r).trimmed().remove(QLatin1Char(','));
        rows << cells.join(QLatin1Char('|'));
    }
    EXPECT_EQ(rows, (QStringList{QStringLiteral("2024-04-01|JH-1|进货入库单  5 个|甲供应商|5||B7|二号仓"),
                                 QStringLiteral("2024-04-05|XS-1|销售出库单  3 个|甲供应商|3|90|B7|二号仓"),
                                 QStringLiteral("2024-04-07|XT-1|销售退货单  2 个|甲供应商|2|60|B7|二号仓")}))
        << "absolute quantities and amounts";
    EXPECT_TRUE(f->MainGrid->GetCellByColID(T::cDate, 4).trimmed().isEmpty());
    EXPECT_EQ(f->MainGrid->GetRowColor(1), QColor(0xFF, 0xFF, 0xE1)) << "a purchase on the info-tip background";
    EXPECT_EQ(f->MainGrid->GetRowColor(2), TColorToQColor(0x00DBE7E8));
    EXPECT_EQ(f->MainGrid->GetRowColor(3), TColorToQColor(0x00D3E4DA));
    EXPECT_EQ(f->lblBlock->text(), QStringLiteral("批号：B7"));
    EXPECT_EQ(f->lblStore->text(), QStringLiteral("仓库：二号仓"));
    EXPECT_EQ(f->lblStock->text(), QStringLiteral("库存数量：4"));
    shoot(area.get(), QStringLiteral("batch-tracking"));

    // Another store in the header; Enter on a row opens its bill; a row without a bill says so.
    f->tbStockClick();
    EXPECT_EQ(f->lblStore->text(), QStringLiteral("仓库：一号仓"));
    EXPECT_EQ(f->lblStock->text(), QStringLiteral("库存数量：0"));
    f->MainGrid->SetRow(2);
    int enter = Qt::Key_Return;
    f->MainGridKeyDown(enter, Qt::NoModifier);
    EXPECT_EQ(opened, (QList<std::pair<int, int>>{{115, 9002}}));
    f->MainGrid->SetRow(5);
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    f->tbOpenClick();
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("请选择一张单据！"));

    // A new query that finds nothing says so and keeps the form.
    seam::queueAnswer(range);
    seam::queueAnswer(QVariantMap{{QStringLiteral("ware"), fx.c}, {QStringLiteral("name"), QStringLiteral("药箱")},
                                  {QStringLiteral("block"), QStringLiteral("NONE")}});
    seam::queueAnswer(QStringLiteral("myok"));
    f->tbQueryClick();
    EXPECT_EQ(seam::takeAsked().value(2).text, QStringLiteral("没有找到符合条件的单据！"));
    EXPECT_TRUE(f->MainGrid->GetCellByColID(T::cDate, 1).trimmed().isEmpty());
    OpenBillProc = nullptr;
}


// Stock figures as the stock status report has them at the end of a day: per ware of a store (a
// class of stores: its subtree), quantity and value.
QMap<QString, std::pair<double, double>> stockAt(const QString& store, const QString& date)
{
    int result = 0;
    const QString e;
    TClientDataSet ds(nullptr, QStringLiteral("ds"));
    ds.ProviderName = QStringLiteral("QueryProvider");
    EXPECT_TRUE(DataModule1->TryCall(disp::QueryStockStatusAtDate, GetOperatorID(), e, 1, QStringLiteral("ALL_LIST"), store, e, date, e, e, e,
                                     e, e, e, e, e, Var(result)));
    ds.RemoteServer = DataModule1->ComConnect;
    EXPECT_TRUE(DataModule1->TryOpen(&ds));
    QMap<QString, std::pair<double, double>> out;
    for (ds.First(); !ds.Eof(); ds.Next())
        out.insert(ds.FieldByName(QStringLiteral("SelfID"))->AsString().trimmed(),
                   {ds.FieldByName(QStringLiteral("Quantity"))->AsFloat(), ds.FieldByName(QStringLiteral("SumTo"))->AsFloat()});
    return out;
}

TEST_F(StockForms2, ChangeTableReconcilesWithTheStockOfEveryWareClassAndStore)
{
    // Within March also a value change of A (type 150, quantity 0, +5) and materials of B taken
    // out (type 179, 1 for 3) at S1, which no group names: the lots follow them.
    server.sql(QStringLiteral("INSERT INTO tv_stock_move (BillID, BillType, Date, CompanyID, WareID, StockID, Quantity, SumTo) VALUES "
                              "(801, 150, '2024-03-12', '00001', '%1', '%3', 0, 5), (802, 179, '2024-03-12', '00001', '%2', '%3', -1, -3);"
                              "UPDATE AAAAAEY SET SumTo = SumTo + 5 WHERE WareID = '%1' AND StockID = '%3';"
                              "UPDATE AAAAAEY SET Quantity = Quantity - 1, SumTo = SumTo - 3 WHERE WareID = '%2' AND StockID = '%3'")
                   .arg(fx.a, fx.b, fx.s1));
    const struct
    {
        const char *from, *to, *dayBefore;
    } periods[] = {{"2024-03-05", "2024-03-15", "2024-03-04"}, {"2024-03-01", "2024-03-31", "2024-02-29"}, {"2024-03-11", "2024-03-19", "2024-03-10"}};
    for (const QString& store : {QStringLiteral("00000"), fx.s1, fx.storeClass, fx.s3}) {
        for (const auto& p : periods) {
            TfrmQueryWareSelAndBuyChangeList f;
            f.StoreID = store;
            f.DateFrom = QString::fromLatin1(p.from);
            f.DateTo = QString::fromLatin1(p.to);
            f.InitGrid();
            ASSERT_TRUE(f.LoadData());
            const auto closing = stockAt(store, f.DateTo), opening = stockAt(store, QString::fromLatin1(p.dayBefore));
            const QString what = store + QLatin1Char(' ') + f.DateFrom;
            int rows = 0;
            for (int r = 1; r < f.GridData->RowCount(); ++r) {
                const QString id = f.GridData->GetCells(changelist::kSelfID, r).trimmed();
                if (id.isEmpty())
                    continue;
                ++rows;
                // A class: the sum of its wares.
                double cq = 0, ca = 0, oq = 0, oa = 0;
                for (auto it = closing.cbegin(); it != closing.cend(); ++it)
                    if (it.key().startsWith(id)) {
                        cq += it->first;
                        ca += it->second;
                        oq += opening.value(it.key()).first;
                        oa += opening.value(it.key()).second;
                    }
                auto num = [&](int c) { return f.GridData->GetCells(c, r).trimmed().toDouble(); };
                EXPECT_NEAR(num(changelist::cClose), cq, 1e-6) << what.toStdString() << " closing " << id.toStdString();
                EXPECT_NEAR(num(changelist::cClose + 2), ca, 1e-6) << what.toStdString() << " closing value " << id.toStdString();
                EXPECT_NEAR(num(changelist::cOpen), oq, 1e-6) << what.toStdString() << " opening " << id.toStdString();
                EXPECT_NEAR(num(changelist::cOpen + 2), oa, 1e-6) << what.toStdString() << " opening value " << id.toStdString();
            }
            EXPECT_EQ(rows, 8) << "two classes, six wares (service ware E too), also without moves";
        }
    }
}

TEST_F(StockForms2, ChangeTableFromTheMenuAsAUserWalksIt)
{
    limitTo({{435, 1}});
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("start"), QStringLiteral("2024-03-05")},
                                  {QStringLiteral("end"), QStringLiteral("2024-03-31")}});
    QTimer::singleShot(0, [] {
        if (auto* s = qobject_cast<TfrmBasicInfoSearch*>(QApplication::activeModalWidget()))
            s->bbYes->click();
    });
    RunEntryProc(QStringLiteral("ShowQueryWareSelAndBuyChangeList"), {435}, QStringLiteral("进销存变动表"));
    TfrmQueryWareSelAndBuyChangeList* f = windows<TfrmQueryWareSelAndBuyChangeList>().value(0);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("商品进销存变动表【日期:2024-03-05至2024-03-31】"));
    EXPECT_EQ(f->Label2->text(), QStringLiteral("一号仓"));
    EXPECT_EQ(codes(f->MainGrid), (QStringList{QStringLiteral("C1"), QStringLiteral("C2")}));
    EXPECT_EQ(f->MainGrid->RowCount(), 28);
    EXPECT_EQ(f->MainGrid->GetCellByColID(0, 1), QStringLiteral("1 ↓"));
    // At S1 in the period: A sold 4 (type 14, no group: 其它出库　), returned 1; B sold 1.
    EXPECT_EQ(f->MainGrid->GetCellByColID(175, 1), QStringLiteral("5")) << "out columns shown positive";
    EXPECT_EQ(f->MainGrid->GetCellByColID(91, 1), QStringLiteral("1"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(changelist::cClose, 1), QStringLiteral("10"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(changelist::cOpen, 1), QStringLiteral("14"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(changelist::cClose + 2, 1), QStringLiteral("...")) << "amounts masked without 529";
    EXPECT_EQ(f->MainGrid->GetCellByColID(changelist::cOpen + 2, 1), QStringLiteral("..."));
    // Reference columns hidden, yet computed.
    const int refer = f->MainGrid->IndexOfColID(changelist::cClose + 1);
    EXPECT_TRUE(f->MainGrid->GridCols()->Items(refer)->IsSystemID);
    EXPECT_LE(f->MainGrid->ColWidths(refer), 0);
    EXPECT_FALSE(f->GridData->GetCells(changelist::cClose + 1, 1).isEmpty());
    shoot(area.get(), QStringLiteral("change-table"));

    // Into C2 (row 2), then into a level that shows nothing: Esc still finds the way back.
    f->MainGrid->SetRow(2);
    int enter = Qt::Key_Return;
    f->MainGridKeyDown(enter, Qt::NoModifier);
    EXPECT_EQ(codes(f->MainGrid), (QStringList{QStringLiteral("C2C"), QStringLiteral("C2D"), QStringLiteral("C2E")}));
    f->Levels.push_back({fx.c2, 1, 1});
    f->ShowLevel(false, fx.c2 + QStringLiteral("00009"));   // a level that shows nothing
    EXPECT_TRUE(codes(f->MainGrid).isEmpty());
    int esc = Qt::Key_Escape;
    f->MainGridKeyDown(esc, Qt::NoModifier);
    EXPECT_EQ(codes(f->MainGrid), (QStringList{QStringLiteral("C2C"), QStringLiteral("C2D"), QStringLiteral("C2E")}));
    esc = Qt::Key_Escape;
    f->MainGridKeyDown(esc, Qt::NoModifier);
    EXPECT_EQ(codes(f->MainGrid), (QStringList{QStringLiteral("C1"), QStringLiteral("C2")}));
    EXPECT_EQ(f->MainGrid->Row(), 2);

    // Lists: every ware, then C1's; back to the tree at the top.
    seam::queueAnswer(1);
    f->tbListClick2();
    EXPECT_EQ(f->tbList->text(), QStringLiteral("树型"));
    EXPECT_EQ(codes(f->MainGrid).size(), 6);
    f->tbListClick2();
    f->MainGrid->SetRow(1);
    seam::queueAnswer(2);
    f->tbListClick2();
    EXPECT_EQ(codes(f->MainGrid), (QStringList{QStringLiteral("C1A"), QStringLiteral("C1B"), QStringLiteral("C1F")}));
    f->cbDisplayZero->setCurrentIndex(changelist::dcChanged);
    EXPECT_EQ(codes(f->MainGrid), (QStringList{QStringLiteral("C1A"), QStringLiteral("C1B")}));

    // A bill row's ware: its row alone, in the list.
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("start"), QStringLiteral("2024-03-05")},
                                  {QStringLiteral("end"), QStringLiteral("2024-03-31")}});
    QTimer::singleShot(0, [] {
        if (auto* s = qobject_cast<TfrmBasicInfoSearch*>(QApplication::activeModalWidget()))
            s->bbYes->click();
    });
    RunEntryProc(QStringLiteral("ShowQueryWareSelAndBuyChangeList"), {435, fx.c}, QStringLiteral("进销存变动表"));
    TfrmQueryWareSelAndBuyChangeList* one = windows<TfrmQueryWareSelAndBuyChangeList>().value(1);
    ASSERT_TRUE(one);
    EXPECT_EQ(codes(one->MainGrid), QStringList{QStringLiteral("C2C")});
}

// The change table is wide (its in and out columns of every bill kind): at 1600 x 1000 the user
// scrolls to its last column and sees it whole, and a click on a cell keeps where he scrolled to.
TEST_F(StockForms2, ChangeTableScrollsToItsLastColumnAndAClickKeepsThePlace)
{
    limitTo({{435, 1}, {529, 1}});
    area->resize(1600, 1000);
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("start"), QStringLiteral("2024-03-05")},
                                  {QStringLiteral("end"), QStringLiteral("2024-03-31")}});
    QTimer::singleShot(0, [] {
        if (auto* s = qobject_cast<TfrmBasicInfoSearch*>(QApplication::activeModalWidget()))
            s->bbYes->click();
    });
    RunEntryProc(QStringLiteral("ShowQueryWareSelAndBuyChangeList"), {435}, QStringLiteral("进销存变动表"));
    TfrmQueryWareSelAndBuyChangeList* f = windows<TfrmQueryWareSelAndBuyChangeList>().value(0);
    ASSERT_TRUE(f);
    area->subWindowList().value(0)->showMaximized();
    QCoreApplication::processEvents();
    TStringExGrid* g = f->MainGrid;
    int last = g->ColCount() - 1;
    while (last > 0 && g->ColWidths(last) <= 0)
        --last;
    g->horizontalScrollBar()->setValue(g->horizontalScrollBar()->maximum());
    QCoreApplication::processEvents();
    const QRect lastCell = g->CellRect(last, 1);
    EXPECT_FALSE(lastCell.isEmpty()) << "the last column is on screen";
    EXPECT_LE(lastCell.right(), g->viewport()->width()) << "and whole";
    shoot(area.get(), QStringLiteral("change-table-last-column"));
    const int left = g->LeftCol();
    ASSERT_GT(left, g->FixedCols());
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(left + 1, 2).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(g->LeftCol(), left) << "a click keeps the columns scrolled to";
    EXPECT_EQ(g->Row(), 2);
}

TEST_F(StockForms2, ChangeTableRefusesADateThatIsNoDateAndShowsNothingHalf)
{
    // Dates are compared as text: the 31st of February ends the month; a date not written
    // YYYY-MM-DD is refused, and the table is left empty with a message.
    TfrmQueryWareSelAndBuyChangeList f;
    f.StoreID = QStringLiteral("00000");
    f.DateFrom = QStringLiteral("2024-02-01");
    f.DateTo = QStringLiteral("2024-02-31");
    f.InitGrid();
    ASSERT_TRUE(f.LoadData());
    EXPECT_FALSE(f.GridData->GetCells(changelist::kSelfID, 1).isEmpty());
    f.DateTo = QStringLiteral("2024-3-31");
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(f.LoadData());
    EXPECT_TRUE(f.GridData->GetCells(changelist::kSelfID, 1).isEmpty());
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("系统提取数据失败，可能是服务器连接上的问题！"));
}

// The virtual stock as a user reaches it: from the menu (right 444 alone, no cost right), the
// wares with a draft or an order figure, the saleable quantity and the default formula; all
// wares; the stores' columns, kept and filled again when the choice changes, gone after a
// refresh; a formula of the user's worked out in doubles, stored and read again by the next
// window; one ware from a bill row.
TEST_F(StockForms2, VirtualStockFromTheMenuWithItsFormulaAndTheStores)
{
    testkit::addStockQueryDraftsAndOrders(server, fx);
    limitTo({{444, 1}});
    RunEntryProc(QStringLiteral("ShowVirtualStock"), {444}, QStringLiteral("虚拟库存状况"));
    TfrmQueryOrderStockRep* f = windows<TfrmQueryOrderStockRep>().value(0);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("虚拟库存状况"));
    EXPECT_EQ(f->Formula, kDefaultStockFormula);
    EXPECT_EQ(codes(f->MainGrid), (QStringList{QStringLiteral("C1A"), QStringLiteral("C1B"), QStringLiteral("C2C")}));
    EXPECT_EQ(f->MainGrid->RowCount(), 28);
    EXPECT_EQ(f->MainGrid->GetCellByColID(5, 0), QStringLiteral("当前库存"));
    // Per ware by hand: on hand, draft, purchase orders, sale orders, saleable, formula.
    struct Case
    {
        int row;
        QStringList figures;
    };
    const Case cases[] = {{1, {"13", "3", "4", "0", "20", "20"}}, {2, {"3", "-1", "0", "0", "2", "2"}}, {3, {"4", "0", "0", "3", "1", "1"}}};
    auto rowFigures = [f](int row) {
        QStringList out;
        for (int c : {f->ColQuantity(), f->ColDraft(), f->ColPurchaseOrders(), f->ColSaleOrders(), f->ColSaleable(), f->ColFormula()})
            out << f->MainGrid->GetCellByColID(c, row).trimmed();
        return out;
    };
    for (const Case& k : cases)
        EXPECT_EQ(rowFigures(k.row), k.figures) << k.row;
    // Reference columns hidden without item 24, the others shown.
    for (int c = 5; c <= f->ColFormula(); ++c)
        EXPECT_EQ(f->MainGrid->GridCols()->Items(f->MainGrid->IndexOfColID(c))->IsSystemID, c == 6 || c == 8 || c == 10 || c == 12) << c;
    EXPECT_EQ(f->MainGrid->GetCellByColID(f->ColPurchaseOrders(), 0), QStringLiteral("进货订货数量"));
    EXPECT_GT(f->MainGrid->ColWidths(f->MainGrid->IndexOfColID(f->ColSaleOrders())), 0);
    EXPECT_FALSE(f->tbQuery->isVisible());

    f->cbxShowAll->setCurrentIndex(1);
    EXPECT_EQ(codes(f->MainGrid).size(), 5);
    f->cbxShowAll->setCurrentIndex(0);

    // 库存分布: a column per store between the type and the stock; the other columns follow.
    f->tbDistributionClick();
    EXPECT_EQ(f->StoreColumnCount, 3);
    EXPECT_EQ(f->MainGrid->GetCellByColID(5, 0), QStringLiteral("一号仓"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(7, 0), QStringLiteral("总仓"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(8, 0), QStringLiteral("当前库存"));
    auto stores = [f](int row) {
        return QStringList{f->MainGrid->GetCellByColID(5, row).trimmed(), f->MainGrid->GetCellByColID(6, row).trimmed(),
                           f->MainGrid->GetCellByColID(7, row).trimmed()};
    };
    EXPECT_EQ(stores(1), (QStringList{"7", "5", "1"}));
    EXPECT_EQ(rowFigures(1), cases[0].figures);
    // Another choice of 库存显示 keeps the store columns and fills them again.
    f->cbxShowAll->setCurrentIndex(1);
    EXPECT_EQ(codes(f->MainGrid).size(), 5);
    EXPECT_EQ(stores(1), (QStringList{"7", "5", "1"}));
    EXPECT_EQ(stores(5), (QStringList{"2", "0", "0"})) << "D, strict-serial, at S1";
    f->cbxShowAll->setCurrentIndex(0);
    shoot(area.get(), QStringLiteral("virtual-stock"));
    // A refresh takes them away.
    f->RefreshMessage();
    EXPECT_EQ(f->StoreColumnCount, 0);
    EXPECT_EQ(f->MainGrid->GetCellByColID(5, 0), QStringLiteral("当前库存"));
    EXPECT_EQ(rowFigures(1), cases[0].figures);

    // The user's formula: worked out in doubles (13 / 2 is 6.5), stored for the account set.
    const QString mine = QStringLiteral("当前库存 / 2 + 销售订货数量");
    seam::queueAnswer(QVariantMap{{QStringLiteral("formula"), mine}, {QStringLiteral("confirmed"), mine}});
    f->tbEditClick2();
    EXPECT_EQ(f->MainGrid->GetCellByColID(f->ColFormula(), 1).trimmed(), QStringLiteral("6.5"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(f->ColFormula(), 3).trimmed(), QStringLiteral("5"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'Expression1'")).toString(), mine);
    // A cancelled dialog changes nothing.
    seam::queueAnswer(QVariantMap{{QStringLiteral("formula"), QStringLiteral("1")}, {QStringLiteral("confirmed"), QString()}});
    f->tbEditClick2();
    EXPECT_EQ(f->Formula, mine);

    // The next window reads it; a bill row's ware shows its row alone.
    RunEntryProc(QStringLiteral("ShowVirtualStock"), {444, fx.a}, QStringLiteral("虚拟库存状况"));
    TfrmQueryOrderStockRep* one = windows<TfrmQueryOrderStockRep>().value(1);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->Formula, mine);
    EXPECT_EQ(codes(one->MainGrid), QStringList{QStringLiteral("C1A")});
    EXPECT_EQ(one->MainGrid->GetCellByColID(one->ColFormula(), 1).trimmed(), QStringLiteral("6.5"));
}

// The discount statistics from the menu's name for them: the period and the filter asked first,
// figures, prices and shares worked out by hand, cost and profit masked without the cost right
// (the empty rows left empty), "0.00％" when the sales add up to nothing, and a period that is no
// period loading nothing.
TEST_F(StockForms2, DiscountStatisticsFromTheMenuWithPricesAndShares)
{
    // Posted as posting stores them: a sale's figures negative.
    server.sql(QStringLiteral(
        "INSERT INTO AAAAABG (BillID, BillType, Number, Date, Draft, CompanyID) VALUES (9701, 115, 'XS-7', '2024-05-03', 2, '00001'), "
        "(9702, 115, 'XS-8', '2024-06-03', 2, '00001');"
        "INSERT INTO AAAAABB (BillDetailID, BillID, BillType, WareID, StockID, CompanyID, Quantity, SumTo, DiscountSumTo, TaxSumTo, CostSumTo) "
        "VALUES (9711, 9701, 115, '%1', '%3', '00001', -3, -300, -270, -270, -24), "
        "(9712, 9701, 115, '%2', '%3', '00001', -2, -20, -20, -20, -30), (9713, 9702, 115, '%2', '%3', '00001', -1, 0, 0, 0, -8)")
                   .arg(fx.a, fx.b, fx.s1));
    limitTo({{446, 1}});
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("start"), QStringLiteral("2024-05-01")},
                                  {QStringLiteral("end"), QStringLiteral("2024-05-31")}});
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}});
    RunEntryProc(QStringLiteral("ShowVirtualStockByPeriod"), {446}, QStringLiteral("销售折扣统计"));
    TfrmQueryOrderStockRep* f = windows<TfrmQueryOrderStockRep>().value(0);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("销售折扣统计【2024-05-01 至 2024-05-31】"));
    EXPECT_EQ(f->lab_dw->text(), QStringLiteral("单位：所有单位"));
    EXPECT_EQ(f->lab_sp->text(), QStringLiteral("商品：所有商品"));
    EXPECT_FALSE(f->tbDistribution->isVisible());
    EXPECT_FALSE(f->tbEdit->isVisible());
    using T = TfrmQueryOrderStockRep;
    auto row = [f](int r) {
        QStringList out;
        for (int c : {T::dCode, T::dQuantity, T::dPrice, T::dSumTo, T::dDiscountPrice, T::dDiscountSumTo, T::dDiscount, T::dCost,
                      T::dProfit, T::dSaleShare, T::dProfitShare})
            out << f->MainGrid->GetCellByColID(c, r).trimmed().remove(QLatin1Char(','));
        return out;
    };
    // A: 3 for 300, 270 after the discount; B: 2 for 20. Sales 290; cost and profit masked.
    EXPECT_EQ(row(1), (QStringList{"C1A", "3", "100", "300", "90", "270", "30", "...", "...", "93.1％", "..."}));
    EXPECT_EQ(row(2), (QStringList{"C1B", "2", "10", "20", "10", "20", "0", "...", "...", "6.9％", "..."}));
    EXPECT_TRUE(row(3).join(QString()).isEmpty()) << "no mask in an empty row";
    shoot(area.get(), QStringLiteral("discount-statistics"));

    // With the cost right: profit and its shares by hand (A 246, B -10 of 236).
    clientRights.reset();
    limitTo({{446, 1}, {529, 1}});
    f->TryApplyFilter();
    EXPECT_EQ(row(1).mid(7), (QStringList{"24", "246", "93.1％", "104.24％"}));
    EXPECT_EQ(row(2).mid(7), (QStringList{"30", "-10", "6.9％", "-4.24％"}));

    // June: a ware given away, nothing sold: prices "0" and every share "0.00％".
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("start"), QStringLiteral("2024-06-01")},
                                  {QStringLiteral("end"), QStringLiteral("2024-06-30")}});
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}});
    f->tbQueryClick2();
    EXPECT_EQ(row(1), (QStringList{"C1B", "1", "0", "0", "0", "0", "0", "8", "-8", "0.00％", "100％"}));
    // A period that is no period loads nothing and keeps the rows.
    f->DateTo = QStringLiteral("2024-13-01");
    f->TryApplyFilter();
    EXPECT_EQ(codes(f->MainGrid), QStringList{QStringLiteral("C1B")});
}

} // namespace
