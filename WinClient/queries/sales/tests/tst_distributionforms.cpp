// The sales distribution over stores as a user reaches it: the program started in the main window
// on a real TarvoServer holding the sales fixture with its transfer and journal additions
// (testkit/SalesFixture.h) and a class chain six levels deep, opened from its menu item (date
// range answered, search box confirmed), beside a second window of the same form; its figures read
// from the grid, the walk down and up, the ware lists.
#include "BillFormContract.h"
#include "MainWindow.h"
#include "SalesFixture.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uBasicInfoSearch.h"
#include "uGridCol.h"
#include "uQuerySalsDistrbutStat.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The chain D1 > D2 > D3 > D4 below the top, WD a ware below D4 (3 sold in the second store, a
// record id's deepest level) and WX a ware right below D2 (2 sold in the first).
const QString kD1 = QStringLiteral("00003");
QString chain(int depth)   // the id of Dk
{
    QString id = kD1;
    for (int k = 2; k <= depth; ++k)
        id += QStringLiteral("00001");
    return id;
}

class DistributionForms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fx = testkit::buildSalesFixture(server);
        ASSERT_GT(fx.s3, 0);
        ASSERT_GT(testkit::addInvoicingAndTransfer(server, fx), 0);
        jx = testkit::addJournalBills(server, fx);
        ASSERT_GT(jx.s7, 0);
        QString sql = QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, CodeName, LongName, PriceRetail, CostingMode) VALUES ");
        for (int k = 1; k <= 4; ++k)
            sql += QStringLiteral("('%1', '%2', 1, 'D%3', '层%3', 0, 0), ").arg(chain(k), k == 1 ? QStringLiteral("00000") : chain(k - 1)).arg(k);
        sql += QStringLiteral("('%1', '%2', 0, 'WD', '深处', 9, 0), ('%3', '%4', 0, 'WX', '浅处', 9, 0);"
                              "UPDATE AAAAAFT SET IndexID = rowid WHERE IndexID = 0;")
                   .arg(wd, chain(4), wx, chain(2));
        server.sql(sql);
        ASSERT_GT(testkit::seedPostedBill(server, 115, QStringLiteral("2025-09-01"), fx.a, testkit::kSecondStore, fx.staff, {{wd, -3, 10}}), 0);
        ASSERT_GT(testkit::seedPostedBill(server, 115, QStringLiteral("2025-09-02"), fx.a, fx.store, fx.staff, {{wx, -2, 10}}), 0);
        session = std::make_unique<testkit::TContractSession>(server, home.path());
        ASSERT_TRUE(session->Start());
        main = qobject_cast<TfrmMainWindow*>(session->Main());
        ASSERT_TRUE(main);
    }
    void TearDown() override { session.reset(); }

    QList<TfrmQuerySalsDistrbutStat*> forms() const
    {
        QList<TfrmQuerySalsDistrbutStat*> out;
        for (QMdiSubWindow* w : main->findChild<QMdiArea*>()->subWindowList())
            if (auto* f = qobject_cast<TfrmQuerySalsDistrbutStat*>(w->widget()))
                out << f;
        return out;
    }
    // Opens the distribution from its menu item for the range, confirming the search box.
    TfrmQuerySalsDistrbutStat* open(const char* from = "2025-01-01", const char* to = "2025-12-31", const QVariantList& then = {})
    {
        seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("start"), QString::fromLatin1(from)},
                                      {QStringLiteral("end"), QString::fromLatin1(to)}});
        for (const QVariant& v : then)
            seam::queueAnswer(v);
        QTimer::singleShot(0, [] {
            if (auto* s = qobject_cast<TfrmBasicInfoSearch*>(QApplication::activeModalWidget()))
                s->bbYes->click();
        });
        const int before = int(forms().size());
        main->RunItem(QStringLiteral("menu_qn_166"));
        QCoreApplication::processEvents();
        return int(forms().size()) > before ? forms().last() : nullptr;
    }
    static QString cell(TfrmQuerySalsDistrbutStat* f, int col, int row)
    {
        return f->MainGrid->GetCellByColID(col, row).trimmed().remove(QLatin1Char(','));
    }
    static QStringList codes(TfrmQuerySalsDistrbutStat* f)
    {
        QStringList out;
        for (int r = 1; r < f->MainGrid->RowCount() && !cell(f, 0, r).isEmpty(); ++r)
            out << cell(f, 1, r);
        return out;
    }
    static int rowOf(TfrmQuerySalsDistrbutStat* f, const QString& code)
    {
        for (int r = 1; r < f->MainGrid->RowCount(); ++r)
            if (cell(f, 1, r) == code)
                return r;
        return 0;
    }
    static void enterOn(TfrmQuerySalsDistrbutStat* f, const QString& code)
    {
        f->MainGrid->SetRow(rowOf(f, code));
        int key = Qt::Key_Return;
        f->MainGridKeyDown(key, Qt::NoModifier);
    }
    static void escape(TfrmQuerySalsDistrbutStat* f)
    {
        int key = Qt::Key_Escape;
        f->MainGridKeyDown(key, Qt::NoModifier);
    }
    void shoot(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("MERX_SHOTS", QDir::tempPath());
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
    }

    const QString wd = chain(4) + QStringLiteral("00001"), wx = chain(2) + QStringLiteral("00002");
    testkit::TestServer server;
    testkit::TempHome home;
    testkit::SalesFixture fx;
    testkit::JournalFixture jx;
    std::unique_ptr<testkit::TContractSession> session;
    TfrmMainWindow* main = nullptr;
};

TEST_F(DistributionForms, SalesPerStoreWithConsignmentsAndTheReferenceColumnsHidden)
{
    TfrmQuerySalsDistrbutStat* f = open();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("销售分布统计【日期:2025-01-01至2025-12-31】"));
    EXPECT_EQ(f->Captions.mid(5), (QStringList{QStringLiteral("借转销售"), QStringLiteral("借转销售（参考）"), QStringLiteral("委托销售"),
                                               QStringLiteral("委托销售（参考）"), QStringLiteral("仓库|总仓"), QStringLiteral("仓库|总仓（参考）"),
                                               QStringLiteral("仓库|分仓"), QStringLiteral("仓库|分仓（参考）")}));
    EXPECT_EQ(codes(f), (QStringList{QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("D1")}));
    // Without reference quantities every "参考" column is hidden and the user cannot show it.
    for (int c = 0; c < f->Captions.size(); ++c) {
        const int pos = f->MainGrid->IndexOfColID(c);
        const bool refer = f->Captions[c].contains(QStringLiteral("参考"));
        EXPECT_EQ(f->MainGrid->ColWidths(pos) < 1, refer) << c;
        EXPECT_EQ(f->MainGrid->GridCols()->Items(pos)->IsSystemID, refer) << c;
    }
    struct Case
    {
        const char* code;
        const char* mark;   // the row number's tail
        const char *total, *consigned, *first, *second;
    };
    // C1: W1 4 + 2 sold less 1 returned, W2 2 (the reversed sale counts nothing) in the first
    // store, W2 1 consigned; C2: W3 1 and W7 5; D1: WX 2 in the first, WD 3 in the second.
    const Case top[] = {{"C1", "↓", "8", "1", "7", "0"}, {"C2", "↓", "6", "0", "6", "0"}, {"D1", "↓", "5", "0", "2", "3"}};
    for (const Case& k : top) {
        const int r = rowOf(f, QString::fromLatin1(k.code));
        ASSERT_GT(r, 0) << k.code;
        EXPECT_TRUE(cell(f, 0, r).endsWith(QString::fromUtf8(k.mark))) << k.code;
        EXPECT_EQ(cell(f, 3, r), QString::fromLatin1(k.total)) << k.code;
        EXPECT_EQ(cell(f, 5, r).toDouble(), 0) << k.code;
        EXPECT_EQ(cell(f, 7, r).toDouble(), QString::fromLatin1(k.consigned).toDouble()) << k.code;
        EXPECT_EQ(cell(f, 9, r).toDouble(), QString::fromLatin1(k.first).toDouble()) << k.code;
        EXPECT_EQ(cell(f, 11, r).toDouble(), QString::fromLatin1(k.second).toDouble()) << k.code;
    }
    EXPECT_GE(f->MainGrid->RowCount(), 28);
    enterOn(f, QStringLiteral("C1"));
    EXPECT_EQ(codes(f), (QStringList{QStringLiteral("W1"), QStringLiteral("W2")}));
    EXPECT_FALSE(cell(f, 0, 1).contains(QStringLiteral("↓")));
    EXPECT_EQ(cell(f, 3, rowOf(f, QStringLiteral("W1"))), QStringLiteral("5"));
    EXPECT_EQ(cell(f, 3, rowOf(f, QStringLiteral("W2"))), QStringLiteral("3"));
    // Enter on a ware stays.
    enterOn(f, QStringLiteral("W1"));
    EXPECT_EQ(codes(f), (QStringList{QStringLiteral("W1"), QStringLiteral("W2")}));
    // A refresh loads again and starts from the top with nothing stacked.
    f->RefreshMessage();
    EXPECT_EQ(codes(f), (QStringList{QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("D1")}));
    EXPECT_TRUE(f->Levels.empty());
}

// A pool seven levels deep, laid by hand: record ids stop at five levels, a tree from elsewhere
// need not. E1 > E2 > ... > E6 > the ware EW, 4 sold in the first store.
void layDeepPool(TfrmQuerySalsDistrbutStat* f)
{
    TStringExGridCore& p = *f->GridTemp;
    p.ClearData();
    p.SetColCount(salesdist::kPoolFirstSum + f->QuantityFieldCount);
    p.SetRowCount(8);
    QString id;
    for (int k = 1; k <= 7; ++k) {
        const QString parent = id.isEmpty() ? QStringLiteral("00000") : id;
        id += QStringLiteral("0000%1").arg(k);
        p.SetCells(0, k, QString::number(k));
        p.SetCells(1, k, k == 7 ? QStringLiteral("EW") : QStringLiteral("E%1").arg(k));
        p.SetCells(2, k, QStringLiteral("深%1").arg(k));
        p.SetCells(3, k, id);
        p.SetCells(5, k, k == 7 ? QStringLiteral("0") : QStringLiteral("1"));
        p.SetCells(6, k, parent);
        p.SetCells(salesdist::kPoolFirstSum + 4, k, QStringLiteral("4"));
    }
    f->CurrentLevel = 0;
    f->Levels.clear();
    f->ShowLevel();
}

TEST_F(DistributionForms, SixLevelsDeepKeepFiveBesideASecondWindowWithItsOwnWay)
{
    TfrmQuerySalsDistrbutStat* deep = open();
    ASSERT_TRUE(deep);
    TfrmQuerySalsDistrbutStat* other = open();
    ASSERT_TRUE(other && other != deep);
    // The server's tree walks down to its deepest ware and back.
    for (int k = 1; k <= 4; ++k)
        enterOn(other, QStringLiteral("D%1").arg(k));
    EXPECT_EQ(codes(other), QStringList{QStringLiteral("WD")});
    EXPECT_EQ(cell(other, 11, 1).toDouble(), 3.0);
    EXPECT_EQ(other->Levels.size(), 4);
    for (int k = 0; k < 4; ++k)
        escape(other);
    EXPECT_EQ(codes(other), (QStringList{QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("D1")}));

    layDeepPool(deep);
    EXPECT_EQ(codes(deep), QStringList{QStringLiteral("E1")});
    EXPECT_EQ(cell(deep, 3, 1), QStringLiteral("4"));
    // Six levels down: E1 ... E6, the sixth not remembered.
    for (int k = 1; k <= 6; ++k)
        enterOn(deep, QStringLiteral("E%1").arg(k));
    EXPECT_EQ(codes(deep), QStringList{QStringLiteral("EW")});
    EXPECT_EQ(deep->Levels.size(), 5);
    // The second window walks on its own: into C2 and back, the first's rows and way untouched.
    enterOn(other, QStringLiteral("C2"));
    EXPECT_EQ(codes(other), (QStringList{QStringLiteral("W3"), QStringLiteral("W7")}));
    EXPECT_EQ(other->Levels.size(), 1);
    shoot(main, QStringLiteral("sales-distribution"));
    escape(other);
    EXPECT_EQ(codes(other), (QStringList{QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("D1")}));
    EXPECT_EQ(other->MainGrid->Row(), rowOf(other, QStringLiteral("C2"))) << "back on the row it went down from";
    escape(other);
    EXPECT_EQ(forms().size(), 2) << "Esc at the top closes nothing";
    EXPECT_EQ(codes(deep), QStringList{QStringLiteral("EW")});
    EXPECT_EQ(deep->Levels.size(), 5);
    // Going up returns to the fifth stacked level (E4's rows: E5), then on to the top and no further.
    const char* ups[] = {"E5", "E4", "E3", "E2", "E1", "E1"};
    for (const char* rows : ups) {
        escape(deep);
        EXPECT_EQ(codes(deep), QStringList{QString::fromLatin1(rows)});
    }
    // A right click below the header goes up as Esc does.
    enterOn(deep, QStringLiteral("E1"));
    EXPECT_EQ(codes(deep), QStringList{QStringLiteral("E2")});
    deep->MainGrid->OnMouseDown(Qt::RightButton, Qt::NoModifier, 5, deep->MainGrid->HeaderHeight() + 30);
    EXPECT_EQ(codes(deep), QStringList{QStringLiteral("E1")});
}

TEST_F(DistributionForms, WareListsOfAClassOrOfEveryWare)
{
    TfrmQuerySalsDistrbutStat* f = open();
    ASSERT_TRUE(f);
    struct Case
    {
        const char* row;
        int tag;
        QStringList codes;
    };
    const Case cases[] = {
        // Every leaf below D1 at any depth, no class.
        {"D1", 2, {QStringLiteral("WD"), QStringLiteral("WX")}},
        {"C1", 2, {QStringLiteral("W1"), QStringLiteral("W2")}},
        {"C1", 1,
         {QStringLiteral("W1"), QStringLiteral("W2"), QStringLiteral("W3"), QStringLiteral("W7"), QStringLiteral("WD"), QStringLiteral("WX")}},
    };
    for (const Case& k : cases) {
        f->MainGrid->SetRow(rowOf(f, QString::fromLatin1(k.row)));
        seam::queueAnswer(k.tag);
        f->tbList->trigger();
        QCoreApplication::processEvents();
        const QList<TfrmQuerySalsDistrbutStat*> all = forms();
        ASSERT_EQ(all.size(), 2) << k.row;
        TfrmQuerySalsDistrbutStat* list = all.last();
        EXPECT_EQ(list->windowTitle(), QStringLiteral("商品销售分布列表"));
        EXPECT_FALSE(list->tbDate->isVisible() || list->tbList->isVisible() || list->tbSelect->isVisible());
        EXPECT_EQ(list->Captions, f->Captions);
        EXPECT_EQ(codes(list), k.codes) << k.row << k.tag;
        list->RefreshMessage();
        EXPECT_EQ(codes(list), k.codes) << "a refresh keeps the list's rows";
        if (k.tag == 2 && QString::fromLatin1(k.row) == QStringLiteral("D1")) {
            const int d = rowOf(list, QStringLiteral("WD"));
            EXPECT_EQ(cell(list, 3, d), QStringLiteral("3"));
            EXPECT_EQ(cell(list, 11, d).toDouble(), 3.0);
            shoot(main, QStringLiteral("sales-distribution-list"));
        }
        list->close();
        QCoreApplication::processEvents();
    }
    // Cancelled: no window.
    seam::queueAnswer(0);
    f->tbList->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(forms().size(), 1);
    EXPECT_TRUE(salesdist::ListRows(*f->GridTemp, QStringLiteral("0001"), f->QuantityFieldCount).empty()) << "an id of four characters";
}

TEST_F(DistributionForms, AYearWithoutSalesSaysSo)
{
    seam::takeAsked();
    TfrmQuerySalsDistrbutStat* f = open("2024-01-01", "2024-12-31", {QStringLiteral("myok")});
    bool told = false;
    for (const seam::ModalRequest& r : seam::takeAsked())
        told = told || r.text == QStringLiteral("在你所选择的日期范围内，无销售记录。");
    EXPECT_TRUE(told);
    if (f) {
        EXPECT_TRUE(codes(f).isEmpty());
    }
}

} // namespace
