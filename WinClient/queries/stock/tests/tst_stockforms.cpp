// The stock queries' windows as a user reaches them, on a real TarvoServer holding the stock
// fixture (testkit/StockQueryFixture.h), offscreen: the stock status report from its menu entry
// and from a bill row, now and at a date, inside an MDI area beside a second report; the price
// basis switched without a new query, its masks for a user without the cost right, the red row
// and the batch button's refusals; both spreads with the totals row, a drill into a store class,
// Esc and the masks; the batch picker reading a batch ware's lots and maintaining opening lots
// (add three, change one, delete one, the server holding what the grid shows; a repeated serial
// storing nothing).
#include "ClientLogin.h"
#include "StockQueryFixture.h"
#include "TestServer.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uPickerServices.h"
#include "uQueriesStockInstall.h"
#include "uQueryStockWare.h"
#include "uQueryStockWareInfoEquip.h"
#include "uQueryWareStockBlock.h"
#include "uSeams.h"
#include "uSelectDialogs.h"
#include "uStringExGrid.h"
#include "uGridCol.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

class StockForms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fx = testkit::buildStockQueryFixture(server);
        server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = 'True' WHERE Name = 'UsePos'"));
        dm = std::make_unique<TDataModule1>();
        DataModule1 = dm.get();
        ASSERT_TRUE(testkit::logInClient(*dm, server));
        std::fill(std::begin(SysConfigCache), std::end(SysConfigCache), false);
        seam::scriptModal(true);
        seam::takeAsked();
        InstallQueriesStock();
        area = std::make_unique<QMdiArea>();
        area->resize(1200, 800);
        ShowMdiChildProc = [this](QWidget* f) {
            area->addSubWindow(f)->show();
        };
        pick({{QLatin1Char('K'), {fx.s2, QStringLiteral("二号仓")}}});
    }
    void TearDown() override
    {
        seam::onAsk({});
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
    static void pick(const QHash<QChar, std::pair<QString, QString>>& answers)
    {
        SelectBasicProc = [answers](const TPickRequest& r, QList<TPickedRecord>& out) {
            if (!answers.contains(r.Kind))
                return false;
            out = {{answers.value(r.Kind).first, answers.value(r.Kind).second}};
            return true;
        };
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
    QList<TfrmQueryStockWare*> reports() const
    {
        QList<TfrmQueryStockWare*> out;
        for (QMdiSubWindow* w : area->subWindowList())
            if (auto* f = qobject_cast<TfrmQueryStockWare*>(w->widget()))
                out << f;
        return out;
    }
    // The grid row whose code cell reads `code` (0 when none).
    static int rowOf(TStringExGrid* g, const QString& code)
    {
        for (int r = 1; r < g->RowCount(); ++r)
            if (g->GetCellByColID(1, r).trimmed() == code)
                return r;
        return 0;
    }
    static QString cell(TStringExGrid* g, int col, int row) { return g->GetCellByColID(col, row).trimmed(); }
    // A figure as a plain number ("1,234.50" -> "1234.5"); a mask stays as it is.
    static QString number(QString text)
    {
        text.remove(QLatin1Char(','));
        bool ok = false;
        const double v = text.toDouble(&ok);
        return ok ? QString::number(v) : text;
    }
    static QStringList askedTexts()
    {
        QStringList t;
        for (const auto& r : seam::takeAsked())
            t << r.text;
        return t;
    }
    // Runs `f` on the batch picker when it opens modally.
    static void onPicker(const std::function<void(TfrmQueryWareStockBlock*)>& f)
    {
        seam::onAsk([f](const seam::ModalRequest& r) {
            if (r.kind != QLatin1String("QueryForm"))
                return;
            if (auto* p = openDialog<TfrmQueryWareStockBlock>("frmQueryWareStockBlock"))
                f(p);
        });
    }
    // The picker's filled rows, each as `text` gives it.
    static QStringList pickerRows(TfrmQueryWareStockBlock* p, const std::function<QString(int)>& text)
    {
        QStringList out;
        for (int row = 1; row < p->MainGrid->RowCount() && !cell(p->MainGrid, 0, row).isEmpty(); ++row)
            out << text(row);
        return out;
    }
    template<class T>
    static T* openDialog(const char* name)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name))
                return qobject_cast<T*>(w);
        return nullptr;
    }

    testkit::TestServer server;
    testkit::StockQueryFixture fx;
    std::unique_ptr<TDataModule1> dm;
    std::unique_ptr<testkit::OperatorRights> clientRights;
    std::unique_ptr<QMdiArea> area;
};

TEST_F(StockForms, StatusReportFromTheMenuAndFromABill)
{
    // The menu's item: all stores, the tree's top level; a second report beside it at a date.
    RunEntryProc(QStringLiteral("ShowQueryStockWare"), {421, 1, QStringLiteral("K")}, QStringLiteral("商品库存状况"));
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("date"), QStringLiteral("2024-03-05")}});
    RunEntryProc(QStringLiteral("ShowQueryStockWare"), {421, 1, QStringLiteral("H")}, QStringLiteral("历史库存状况"));
    ASSERT_EQ(reports().size(), 2);
    TfrmQueryStockWare* now = reports()[0];
    TfrmQueryStockWare* then = reports()[1];
    EXPECT_EQ(now->windowTitle(), QStringLiteral("库存状况表"));
    EXPECT_TRUE(then->windowTitle().startsWith(QStringLiteral("历史库存状况表")));
    EXPECT_TRUE(then->lblHint->isVisibleTo(then));
    EXPECT_EQ(cell(now->MainGrid, 1, 1), QStringLiteral("C1"));
    const int pricePos = now->MainGrid->IndexOfColID(TfrmQueryStockWare::cPrice);
    EXPECT_GT(now->MainGrid->ColWidths(pricePos), 0) << "the price column is shown";
    EXPECT_EQ(now->MainGrid->GridCols()->Items(pricePos)->Caption(), QStringLiteral("成本均价"));
    EXPECT_EQ(cell(now->MainGrid, 0, 1), QStringLiteral("1 ↓"));
    const auto qty = [](TfrmQueryStockWare* f, int r) { return number(cell(f->MainGrid, TfrmQueryStockWare::cQuantity, r)).toDouble(); };
    EXPECT_EQ(qty(now, 1), 16) << "class C1: 13 + 3 + 0";
    // Into the class, and the same class at the date.
    for (TfrmQueryStockWare* f : {now, then}) {
        f->MainGrid->SetRow(1);
        f->TreeDown();
    }
    EXPECT_EQ(qty(now, rowOf(now->MainGrid, QStringLiteral("C1A"))), 13);
    EXPECT_EQ(qty(then, rowOf(then->MainGrid, QStringLiteral("C1A"))), 16);
    EXPECT_NE(rowOf(now->MainGrid, QStringLiteral("C1F")), 0) << "a ware without stock is listed";
    // A (lower limit 20, 13 in stock) is red; B (no limit) is not.
    const int a = rowOf(now->MainGrid, QStringLiteral("C1A")), b = rowOf(now->MainGrid, QStringLiteral("C1B"));
    ASSERT_TRUE(now->MainGrid->HasRowFont(a));
    EXPECT_EQ(now->MainGrid->GetRowFont(a)->Color, QColor(Qt::red));
    EXPECT_NE(now->MainGrid->GetRowFont(b)->Color, QColor(Qt::red));

    // A bill row's linked query: its ware alone, in list mode; no store picker with right 586.
    RunEntryProc(QStringLiteral("ShowQueryStockWare"), {421, 1, QStringLiteral("K"), fx.c, QString(), QString()},
                 QStringLiteral("商品库存状况"));
    TfrmQueryStockWare* one = reports().last();
    EXPECT_FALSE(one->TreeMode);
    EXPECT_EQ(cell(one->MainGrid, 1, 1), QStringLiteral("C2C"));
    EXPECT_EQ(cell(one->MainGrid, 1, 2), QString());
}

TEST_F(StockForms, PriceBasisMasksAndTheBatchButton)
{
    limitTo({{421, 1}, {586, 1}});
    RunEntryProc(QStringLiteral("ShowQueryStockWare"), {421, 1, QStringLiteral("K")}, QStringLiteral("商品库存状况"));
    TfrmQueryStockWare* f = reports().value(0);
    ASSERT_TRUE(f);
    f->TreeMode = false;
    ASSERT_TRUE(f->LoadData());
    f->FillGrid();
    const int a = rowOf(f->MainGrid, QStringLiteral("C1A"));
    ASSERT_NE(a, 0);
    EXPECT_EQ(cell(f->MainGrid, TfrmQueryStockWare::cPrice, a), QStringLiteral("...")) << "cost price without right 529";
    EXPECT_EQ(cell(f->MainGrid, TfrmQueryStockWare::cAmount, a), QStringLiteral("..."));
    // Bases 2-5 are shown to him, from the rows already loaded: the server's change is not seen.
    server.sql(QStringLiteral("UPDATE AAAAAEY SET Quantity = Quantity + 100"));
    const struct
    {
        int basis;
        const char *caption, *price, *amount;
    } cases[] = {{5, "零售价", "15", "195"}, {2, "预设售价1", "12", "156"}, {6, "最近折后进价", "...", "..."}, {1, "成本均价", "...", "..."}};
    for (const auto& k : cases) {
        seam::queueAnswer(k.basis);
        f->tbPriceClick();
        EXPECT_EQ(f->PriceBasis, k.basis);
        EXPECT_EQ(f->MainGrid->GridCols()->Items(f->MainGrid->IndexOfColID(TfrmQueryStockWare::cPrice))->Caption(),
                  QString::fromUtf8(k.caption));
        EXPECT_EQ(number(cell(f->MainGrid, TfrmQueryStockWare::cPrice, a)), QString::fromLatin1(k.price)) << k.basis;
        EXPECT_EQ(number(cell(f->MainGrid, TfrmQueryStockWare::cAmount, a)), QString::fromLatin1(k.amount)) << k.basis;
        EXPECT_EQ(number(cell(f->MainGrid, TfrmQueryStockWare::cQuantity, a)), QStringLiteral("13")) << "no new query";
    }

    // The batch button's three refusals, then a batch ware's batches read-only.
    seam::takeAsked();
    for (int i = 0; i < 3; ++i)
        seam::queueAnswer(QStringLiteral("myok"));
    f->MainGrid->SetRow(a);
    f->tbJobClick();
    f->StoreFilter = fx.s2;
    f->TreeMode = true;
    f->CurrentNodeID = QStringLiteral("00000");
    ASSERT_TRUE(f->LoadData());
    f->FillGrid();
    f->MainGrid->SetRow(1);
    f->tbJobClick();
    f->TreeMode = false;
    ASSERT_TRUE(f->LoadData());
    f->FillGrid();
    f->MainGrid->SetRow(rowOf(f->MainGrid, QStringLiteral("C1A")));
    f->tbJobClick();
    EXPECT_EQ(askedTexts(), (QStringList{QStringLiteral("当查看批次详情时，必须选择一个仓库！"), QStringLiteral("不能查看某类商品的批次详情！"),
                                         QStringLiteral("该商品成本算法是加权平均法，不能查看批次！")}));
    QStringList lots;
    bool readOnly = false;
    onPicker([&](TfrmQueryWareStockBlock* p) {
        lots = pickerRows(p, [p](int row) {
            return cell(p->MainGrid, TfrmQueryWareStockBlock::cBlockNumber, row) + QLatin1Char('/')
                   + cell(p->MainGrid, TfrmQueryWareStockBlock::cPrice, row);
        });
        readOnly = !p->tbSelect->isEnabled() && !p->tbAdd->isEnabled() && !p->tbEdit->isEnabled() && !p->tbDel->isEnabled();
    });
    seam::queueAnswer(QVariant());
    f->MainGrid->SetRow(rowOf(f->MainGrid, QStringLiteral("C2C")));
    f->tbJobClick();
    EXPECT_EQ(lots, (QStringList{QStringLiteral("B1/..."), QStringLiteral("B2/...")})) << "prices masked without right 529";
    EXPECT_TRUE(readOnly);
}

TEST_F(StockForms, SpreadsOverStoresAndPositions)
{
    QStringList top, level, back;
    seam::onAsk([&](const seam::ModalRequest& r) {
        auto* s = openDialog<TfrmQueryStockWareInfoEquip>("frmQueryStockWareInfoEquip");
        if (r.kind != QLatin1String("QueryForm") || !s)
            return;
        auto rows = [&] {
            QStringList out;
            for (int row = 1; row < s->MainGrid->RowCount() && !cell(s->MainGrid, 0, row).isEmpty(); ++row)
                out << cell(s->MainGrid, 0, row) + QLatin1Char('|') + cell(s->MainGrid, 1, row) + QLatin1Char('|')
                           + number(cell(s->MainGrid, 2, row));
            return out;
        };
        top = rows();
        s->MainGrid->SetRow(2);
        int enter = Qt::Key_Return;
        s->MainGridKeyDown(enter, {});
        level = rows();
        int esc = Qt::Key_Escape;
        s->MainGridKeyDown(esc, {});
        back = rows();
        s->MainGridKeyDown(esc, {});   // at the top: nothing
    });
    seam::queueAnswer(QVariant());
    ShowWareStockDistributionProc(fx.a, QStringLiteral("可乐"), QString(), fx.c1, QString());
    EXPECT_EQ(top, (QStringList{QStringLiteral("1 ☆|全部仓库|13"), QStringLiteral("2 ↓|门店仓|12"), QStringLiteral("3|总仓|1")}));
    EXPECT_EQ(level, (QStringList{QStringLiteral("1|一号仓|7"), QStringLiteral("2|二号仓|5")}));
    EXPECT_EQ(back, top);

    // The ware editor's grid: the top level, without a window.
    TStringExGrid grid;
    FillWareStockDistributionGridProc(fx.a, QString(), QString(), QString(), &grid, QString());
    EXPECT_EQ(cell(&grid, 1, 1), QStringLiteral("全部仓库"));
    EXPECT_EQ(number(cell(&grid, 2, 1)), QStringLiteral("13"));

    // Without the rights to see quantities (421), names (306) and amounts (529).
    limitTo({});
    QStringList masked;
    seam::onAsk([&](const seam::ModalRequest& r) {
        auto* s = openDialog<TfrmWareSpreadBase>("frmQueryWareInfoPositionEquip");
        if (r.kind == QLatin1String("QueryForm") && s)
            for (int c = 1; c <= 5; ++c)
                masked << cell(s->MainGrid, c, 1);
    });
    seam::queueAnswer(QVariant());
    ShowWarePositionDistribution(fx.s1, fx.a, QStringLiteral("可乐"), QString(), QString(), QString());
    EXPECT_EQ(masked, QStringList(5, QStringLiteral("...")));
}

TEST_F(StockForms, BatchPickerMaintainsOpeningLots)
{
    // Opening lots of the batch ware C at store S1, maintained in mode 'W'.
    auto lotsOnServer = [&] {
        return server.scalar(QStringLiteral("SELECT group_concat(BlockNumber || ':' || Quantity, ',') FROM (SELECT BlockNumber, "
                                            "Quantity FROM AAAAAFB WHERE WareID = ? ORDER BY BlockNumber)"),
                             {fx.c})
            .toString();
    };
    auto typed = [](const char* block, const char* q) {
        return QVariantMap{{QStringLiteral("edtJobNumber"), QString::fromLatin1(block)}, {QStringLiteral("Edit1"), QString::fromLatin1(q)},
                           {QStringLiteral("Edit2"), QStringLiteral("10")}, {QStringLiteral("Edit3"), QString::number(10 * QString::fromLatin1(q).toDouble())}};
    };
    QStringList grid;
    QString refused;
    seam::onAsk([&](const seam::ModalRequest& r) {
        if (r.kind != QLatin1String("QueryForm"))
            return;
        auto* p = openDialog<TfrmQueryWareStockBlock>("frmQueryWareStockBlock");
        ASSERT_TRUE(p);
        for (const char* b : {"X1", "X2", "X3"}) {
            seam::queueAnswer(typed(b, "2"));
            p->tbAddClick();
        }
        p->MainGrid->SetRow(2);
        seam::queueAnswer(typed("X2", "5"));
        p->tbEditClick();
        p->MainGrid->SetRow(1);
        seam::queueAnswer(QStringLiteral("myok"));
        p->tbDelClick();
        for (int row = 1; row < p->MainGrid->RowCount() && !cell(p->MainGrid, 0, row).isEmpty(); ++row)
            grid << cell(p->MainGrid, TfrmQueryWareStockBlock::cBlockNumber, row) + QLatin1Char(':')
                        + number(cell(p->MainGrid, TfrmQueryWareStockBlock::cQuantity, row));
        // The same serial on two rows: the message names the row, nothing is stored.
        const QString before = server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAFB")).toString();
        p->MainGrid->LinkGrid()->SetCellByColID(TfrmQueryWareStockBlock::lSerials, 1, QStringLiteral("Q1\r\r"));
        p->MainGrid->LinkGrid()->SetCellByColID(TfrmQueryWareStockBlock::lSerials, 2, QStringLiteral("Q1\r\r"));
        seam::takeAsked();
        seam::queueAnswer(QStringLiteral("myok"));
        EXPECT_FALSE(p->SaveBatches());
        refused = askedTexts().join(QLatin1Char('|'));
        EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAFB")).toString(), before);
        EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAEX")).toInt(), 0);
        seam::queueAnswer(QVariant());   // the window's own answer: closed
    });
    TStockBlockRecord block;
    SelectWareStockBlock(fx.c, fx.s1, QString(), QString(), 3, QLatin1Char('W'), QLatin1Char('I'), GetCompanyID(), block);
    EXPECT_EQ(grid, (QStringList{QStringLiteral("X2:5"), QStringLiteral("X3:2")})) << "reloaded from the server";
    EXPECT_EQ(lotsOnServer(), QStringLiteral("X2:5.0,X3:2.0"));
    EXPECT_TRUE(refused.startsWith(QStringLiteral("第2行："))) << refused.toStdString();
    EXPECT_EQ(block.WareOrder, -1) << "closed without choosing";

    // Costing mode 0: no window, nothing chosen.
    seam::takeAsked();
    SelectWareStockBlock(fx.a, fx.s1, QString(), QString(), 0, QLatin1Char('S'), QLatin1Char('G'), GetCompanyID(), block);
    EXPECT_EQ(block.WareOrder, -1);
    EXPECT_TRUE(seam::takeAsked().isEmpty());
}

} // namespace

namespace {

// A bill row's batch pick goes through the installed picker with the picker's own arguments: the
// current lots of the batch ware C at S2 are listed, and the chosen one comes back as the server
// holds it (batch "B2": 3 at 22, position P3); closed without a choice, nothing is chosen.
TEST_F(StockForms, BillRowPicksABatchThroughTheInstalledPicker)
{
    ASSERT_TRUE(SelectWareStockBlockProc);
    QStringList lots;
    bool choose = true;
    onPicker([&](TfrmQueryWareStockBlock* p) {
        lots = pickerRows(p, [p](int row) { return cell(p->MainGrid, TfrmQueryWareStockBlock::cBlockNumber, row); });
        if (choose) {
            p->MainGrid->SetRow(lots.indexOf(QStringLiteral("B2")) + 1);
            p->tbSelectClick();
        }
    });
    TStockBlockRecord block;
    seam::queueAnswer(QVariant());
    SelectWareStockBlockProc(fx.c, fx.s2, QString(), QString(), 3, QLatin1Char('S'), QLatin1Char('G'), GetCompanyID(), block);
    EXPECT_EQ(lots, (QStringList{QStringLiteral("B1"), QStringLiteral("B2")}));
    EXPECT_EQ(block.BlockNumber, QStringLiteral("B2"));
    EXPECT_DOUBLE_EQ(block.Quantity, 3);
    EXPECT_DOUBLE_EQ(block.Price, 22);
    EXPECT_EQ(block.PositionID, fx.p3);
    EXPECT_EQ(block.WareOrder, server.scalar(QStringLiteral("SELECT WareOrder FROM AAAAAEY WHERE WareID = ? AND BlockNumber = 'B2'"),
                                             {fx.c}).toInt());
    choose = false;
    seam::queueAnswer(QVariant());
    SelectWareStockBlockProc(fx.c, fx.s2, QString(), QString(), 3, QLatin1Char('S'), QLatin1Char('G'), GetCompanyID(), block);
    EXPECT_EQ(block.WareOrder, -1);
    EXPECT_TRUE(block.BlockNumber.isEmpty());
}

} // namespace
