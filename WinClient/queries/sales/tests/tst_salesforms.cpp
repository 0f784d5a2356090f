// The ware and partner statistics lists as a user reaches them: the program started in the main
// window on a real TarvoServer holding the sales fixture (testkit/SalesFixture.h), each list
// opened from its menu item or a bill's linked query beside a second list of its kind, its
// conditions answered, its figures read from the grid; the class tree, the list of one ware, the
// zero filter, the masks of a clerk without the cost right, a refusal, and the bill-type choice's
// remembered boxes.
#include "BillFormContract.h"
#include "ClientLogin.h"
#include "Dispatch.h"
#include "MainWindow.h"
#include "SalesFixture.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uLocalSettings.h"
#include "uQueryWareSaleStatList.h"
#include "uSeams.h"
#include "uSelectBuySaleVch.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uWareSaleStatRules.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>
#include <memory>

namespace {

using F = TfrmQueryWareSaleStatList;

class SalesForms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fx = testkit::buildSalesFixture(server);
        ASSERT_GT(fx.s3, 0);
        session = std::make_unique<testkit::TContractSession>(server, home.path());
        ASSERT_TRUE(session->Start());
        main = qobject_cast<TfrmMainWindow*>(session->Main());
        ASSERT_TRUE(main);
    }
    void TearDown() override { session.reset(); }

    // Answers the list's three conditions: every filter, the whole of 2025, the kind's own types.
    static void answerConditions(bool types = true)
    {
        seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}});
        seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("start"), QStringLiteral("2025-01-01")},
                                      {QStringLiteral("end"), QStringLiteral("2025-12-31")}});
        if (types)
            seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}});
    }
    QList<F*> lists() const
    {
        QList<F*> out;
        for (QMdiSubWindow* w : main->findChild<QMdiArea*>()->subWindowList())
            if (auto* f = qobject_cast<F*>(w->widget()))
                out << f;
        return out;
    }
    // Opens a list from the menu item; the newest list.
    F* fromMenu(const char* item, bool types = true)
    {
        answerConditions(types);
        main->RunItem(QString::fromLatin1(item));
        return lists().value(lists().size() - 1);
    }
    F* fromBill(int module, const QString& kind, const QString& id, bool types = true)
    {
        answerConditions(types);
        RunEntryProc(QStringLiteral("ShowQueryWareSaleStatList"), {module, kind, id}, QString());
        return lists().value(lists().size() - 1);
    }
    static int column(F* f, const QString& caption)
    {
        for (int c = 0; c < f->ColumnCount; ++c)
            if (f->ColCaptions[size_t(c)] == caption)
                return c;
        return -1;
    }
    static int rowOf(F* f, const QString& code)
    {
        for (int r = 1; r < f->MainGrid->RowCount(); ++r)
            if (f->MainGrid->GetCellByColID(1, r).trimmed() == code)
                return r;
        return 0;
    }
    static QStringList codes(F* f)
    {
        QStringList out;
        for (int r = 1; r < f->MainGrid->RowCount() && !f->MainGrid->GetCellByColID(1, r).trimmed().isEmpty(); ++r)
            out << f->MainGrid->GetCellByColID(1, r).trimmed();
        return out;
    }
    // The cell under the caption in the row of code, a number without its grouping commas.
    static QString cell(F* f, const QString& code, const QString& caption)
    {
        QString t = f->MainGrid->GetCellByColID(column(f, caption), rowOf(f, code)).trimmed();
        t.remove(QLatin1Char(','));
        bool ok = false;
        const double v = t.toDouble(&ok);
        return ok ? QString::number(v) : t;
    }
    static void shoot(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("MERX_SHOTS", QDir::tempPath());
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
    }

    testkit::TestServer server;
    testkit::TempHome home;
    testkit::SalesFixture fx;
    std::unique_ptr<testkit::TContractSession> session;
    TfrmMainWindow* main = nullptr;
};

const QString kSold = QStringLiteral("销售数据|销售数量"), kSales = QStringLiteral("销售数据|销售金额");
const QString kSoldPrice = QStringLiteral("销售数据|销售均价");

TEST_F(SalesForms, SalesListFromTheMenuBesideOneWaresListFromABill)
{
    F* all = fromMenu("menu_qn_55");
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->windowTitle().startsWith(QStringLiteral("商品销售统计表【日期:2025-01-01至2025-12-31】")));
    EXPECT_EQ(all->BillTypes, (std::array<int, 9>{115, 116, 166, 152, 121, 120, 226, 227, 0}));
    // The classes: C1 = W1 5 for 77 + W2 2 for 20; C2 = W3 1 for 30; the reversed S3 nowhere.
    EXPECT_EQ(codes(all), (QStringList{QStringLiteral("C1"), QStringLiteral("C2")}));
    EXPECT_EQ(cell(all, QStringLiteral("C1"), kSold), QStringLiteral("7"));
    EXPECT_EQ(cell(all, QStringLiteral("C1"), kSales), QStringLiteral("97"));
    EXPECT_EQ(cell(all, QStringLiteral("C2"), kSales), QStringLiteral("30"));

    // A bill's linked query lists its ware alone, beside the first list.
    F* one = fromBill(431, QStringLiteral("S"), fx.w1);
    ASSERT_TRUE(one);
    ASSERT_NE(one, all);
    EXPECT_EQ(codes(one), QStringList{QStringLiteral("W1")});
    EXPECT_EQ(cell(one, QStringLiteral("W1"), kSold), QStringLiteral("5"));
    EXPECT_EQ(cell(one, QStringLiteral("W1"), kSoldPrice), QStringLiteral("15.4"));
    EXPECT_EQ(cell(one, QStringLiteral("W1"), QStringLiteral("销售数据|零售金额")), QStringLiteral("90"));

    // Enter on C1 opens its wares; the first list keeps its own rows.
    all->MainGrid->SetRow(rowOf(all, QStringLiteral("C1")));
    int enter = Qt::Key_Return;
    all->MainGridKeyDown(enter, Qt::NoModifier);
    EXPECT_EQ(codes(all), (QStringList{QStringLiteral("W1"), QStringLiteral("W2")}));
    EXPECT_EQ(cell(all, QStringLiteral("W2"), kSales), QStringLiteral("20"));
    shoot(main, QStringLiteral("sales-list"));
    // "数量为0" keeps the rows without sales or gifts: none of them.
    all->cbxFilter->setCurrentIndex(1);
    EXPECT_TRUE(codes(all).isEmpty());
    all->cbxFilter->setCurrentIndex(2);
    EXPECT_EQ(codes(all).size(), 2);
    EXPECT_EQ(codes(one), QStringList{QStringLiteral("W1")});
}

TEST_F(SalesForms, EveryKindFromItsMenuShowsItsFigures)
{
    struct Case
    {
        const char* item;
        bool types;
        const char* title;
        const char* code;
        const char* caption;
        const char* value;
    };
    // By hand: B C1 = W1 80 + W2 50; I P 230; O A 65 in S1 and R1, B in S2 alone; A C1 profit W1 77 - 40
    // + W2 20 - 10, stock W1 5 + W2 8; M C1 March W1 60 + W2 20, July W1 2 - 1.
    const Case cases[] = {
        {"menu_qn_55", true, "商品销售统计表", "C2", "赠品数据|赠品数量", "0"},
    };
    for (const Case& k : cases) {
        F* f = fromMenu(k.item, k.types);
        ASSERT_TRUE(f) << k.item;
        EXPECT_TRUE(f->windowTitle().startsWith(QString::fromUtf8(k.title))) << k.item;
        EXPECT_EQ(cell(f, QString::fromLatin1(k.code), QString::fromUtf8(k.caption)), QString::fromLatin1(k.value)) << k.item;
    }
    struct Entry
    {
        int module;
        const char* kind;
        bool types;
        const char* code;
        const char* caption;
        const char* value;
    };
    const Entry entries[] = {
        {432, "B", true, "C1", "进货数据|进货金额", "130"},
        {432, "I", true, "P", "进货数据|进货金额", "230"},
        {431, "O", true, "A", "销售数据|销售金额", "65"},
        {431, "O", true, "A", "销售数据|销售次数", "2"},
        {431, "O", true, "B", "销售数据|销售次数", "1"},
        {421, "A", false, "C1", "销售数据|销售利润", "47"},
        {421, "A", false, "C1", "当前库存余额|库存数量", "13"},
        {431, "M", false, "C1", "三月|金额3", "80"},
        {431, "M", false, "C1", "七月|数量7", "1"},
    };
    for (const Entry& k : entries) {
        if (QString::fromLatin1(k.kind) == QLatin1String("M")) {
            // The monthly lists ask no period.
            seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}});
            seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}});
            RunEntryProc(QStringLiteral("ShowQueryWareSaleStatList"), {k.module, QString::fromLatin1(k.kind), QString()}, QString());
        } else {
            fromBill(k.module, QString::fromLatin1(k.kind), QString(), k.types);
        }
        F* f = lists().value(lists().size() - 1);
        ASSERT_TRUE(f) << k.kind;
        EXPECT_EQ(f->Kind, QLatin1Char(k.kind[0]));
        EXPECT_EQ(cell(f, QString::fromLatin1(k.code), QString::fromUtf8(k.caption)), QString::fromLatin1(k.value))
            << k.kind << " " << k.caption;
        EXPECT_EQ(seam::pendingAnswers(), 0) << k.kind;
    }
}

TEST_F(SalesForms, AClerkWithoutTheCostRightSeesDotsAndARefusalLeavesTheListEmpty)
{
    // The purchase figures of a clerk without the cost right are dots; his sales are shown.
    testkit::OperatorRights rights({{431, 1}, {432, 1}});
    F* buy = fromBill(432, QStringLiteral("B"), QString());
    ASSERT_TRUE(buy);
    EXPECT_EQ(cell(buy, QStringLiteral("C1"), QStringLiteral("进货数据|进货数量")), QStringLiteral("20"));
    EXPECT_EQ(cell(buy, QStringLiteral("C1"), QStringLiteral("进货数据|进货均价")), QStringLiteral("..."));
    EXPECT_EQ(cell(buy, QStringLiteral("C1"), QStringLiteral("进货数据|进货金额")), QStringLiteral("..."));
    F* sale = fromBill(431, QStringLiteral("S"), QString());
    EXPECT_EQ(cell(sale, QStringLiteral("C1"), kSales), QStringLiteral("97")) << "sales are shown";

    // A period the server refuses (month 13): its message, and the list stays open and empty.
    seam::takeAsked();
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}});
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("start"), QStringLiteral("2025-13-01")},
                                  {QStringLiteral("end"), QStringLiteral("2025-12-31")}});
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}});
    seam::queueAnswer(QStringLiteral("myok"));
    RunEntryProc(QStringLiteral("ShowQueryWareSaleStatList"), {431, QStringLiteral("O"), QString()}, QString());
    F* refused = lists().value(lists().size() - 1);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Kind, QLatin1Char('O'));
    EXPECT_TRUE(codes(refused).isEmpty());
    bool told = false;
    for (const seam::ModalRequest& r : seam::takeAsked())
        told = told || (r.kind == QLatin1String("ShowMsg") && !r.text.isEmpty());
    EXPECT_TRUE(told) << "the refusal's message";
    EXPECT_EQ(seam::pendingAnswers(), 0);
}

TEST_F(SalesForms, TheBillTypeChoiceRemembersItsBoxesPerKind)
{
    // Only "True" checks a box; a cancelled choice still keeps the boxes as they were left.
    WriteClientIni(QStringLiteral("SelectBillType2"), QStringLiteral("true"), QStringLiteral("SelectBillTypeBoxS"));
    WriteClientIni(QStringLiteral("SelectBillType3"), QStringLiteral("False"), QStringLiteral("SelectBillTypeBoxS"));
    std::array<int, 9> types = salestat::PresetBillTypes(QLatin1Char('S'));
    seam::takeAsked();
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}});
    ASSERT_TRUE(SelectBuySaleBillTypes(QLatin1Char('S'), types));
    EXPECT_EQ(types, (std::array<int, 9>{115, 0, 0, 152, 121, 120, 226, 227, 0}));
    const QVariantList shown = seam::takeAsked().value(0).extra.value(QStringLiteral("boxes")).toList();
    EXPECT_EQ(shown.size(), 9);
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), false},
                                  {QStringLiteral("boxes"), QVariantList{true, true, true, false, false, false, false, false, false}}});
    EXPECT_FALSE(SelectBuySaleBillTypes(QLatin1Char('S'), types));
    EXPECT_EQ(types, (std::array<int, 9>{}));
    EXPECT_EQ(ReadClientIni(QStringLiteral("SelectBillType2"), QString(), QStringLiteral("SelectBillTypeBoxS")), QStringLiteral("True"));
    EXPECT_EQ(ReadClientIni(QStringLiteral("SelectBillType9"), QStringLiteral("unset"), QStringLiteral("SelectBillTypeBoxS")),
              QStringLiteral("unset"))
        << "the sale kinds' ninth box is hidden and not kept";
    // The purchase kinds keep their own, all nine.
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}});
    std::array<int, 9> buy{};
    ASSERT_TRUE(SelectBuySaleBillTypes(QLatin1Char('B'), buy));
    EXPECT_EQ(buy, salestat::PresetBillTypes(QLatin1Char('B')));
    // The dialog itself: nine boxes, the ninth hidden for sales; Enter moves on and closes nothing.
    TfrmSelectBuySaleVch d(QLatin1Char('S'));
    d.LoadStates({});
    EXPECT_EQ(d.Boxes[0]->text(), QStringLiteral("销售出库单"));
    EXPECT_FALSE(d.Boxes[8]->isVisibleTo(&d));
    // As the cancelled choice left them.
    EXPECT_TRUE(d.Boxes[2]->isChecked());
    EXPECT_FALSE(d.Boxes[3]->isChecked());
}

} // namespace
