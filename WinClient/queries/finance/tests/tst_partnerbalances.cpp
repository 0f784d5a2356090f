// The partner balance lists in the real main window, started and logged in as a user starts it,
// on a real TarvoServer holding the finance fixture (testkit/FinanceFixture.h) with a class of two
// customers (one in an area) and two partners of one code and one name added. 应收应付查询 opened
// from its menu item beside 单位应收查询: its columns and buttons by kind, the walk down into the
// class and back up with the grid position kept, Esc at the top, the balance filter inside a class,
// the condition dialog (a partner, an area), the statement refused on a class, the flat list. The
// opening kind: an edit netted and stored as one, the company and book-state refusals, the sheet
// import of both workbook kinds (by code, by name, skipped and refused rows told), its unreadable
// files. 单位往来查询 from its menu item: the net before the period, the excess shown as 0, the
// walk through ids too long to compare as numbers. The rules' tables without a window.
#include "BillFormContract.h"
#include "FinanceFixture.h"
#include "MainWindow.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uEditCustomerPriceModify.h"
#include "uExEdit.h"
#include "uEntryProcs.h"
#include "uFilterQueryDefine.h"
#include "uPartnerBalanceRules.h"
#include "uQueryClientReceivePay.h"
#include "uQueryClientReceivePayCheck.h"
#include "uQueryReceivePayDateSect.h"
#include "uSeams.h"
#include "uSelectBasicForm.h"
#include "uStringExGrid.h"
#include "uToolbarItems.h"
#include "../../../bills/base/tests/helper_picker.h"
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace partnerbalance;

namespace {

const QString kClass = QStringLiteral("00003"), kC3 = QStringLiteral("0000300001"), kC4 = QStringLiteral("0000300002");

class PartnerBalances : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fx = testkit::buildFinanceFixture(server);
        server.sql(QStringLiteral(
            "INSERT INTO AAAAAAJ (SelfID, ParentID, NodeSum, CodeName, LongName) VALUES ('00001', '00000', 0, 'Z1', '华东');"
            "INSERT INTO AAAAABY (SelfID, ParentID, NodeSum, CodeName, LongName, AreaID) VALUES "
            "('00003', '00000', 2, 'K3', '客户类', ''), ('0000300001', '00003', 0, 'C3', '丙客户', '00001'), "
            "('0000300002', '00003', 0, 'C4', '丁客户', ''), ('00004', '00000', 0, 'DUP', '重名', ''), "
            "('00005', '00000', 0, 'DUP', '重名', ''), ('00006', '00000', 0, 'Z6', '戊客户', '00001');"
            "INSERT INTO AAAAABY (SelfID, ParentID, NodeSum, CodeName, LongName, Deleted) VALUES ('00007', '00000', 1, 'K7', '空类', 0), "
            "('0000700001', '00007', 0, 'X7', '已删单位', 1);"));
        session = std::make_unique<testkit::TContractSession>(server, home.path());
        ASSERT_TRUE(session->Start());
        main = static_cast<TfrmMainWindow*>(session->Main());
        messages.clear();
        // One hook answers every window the forms ask for: the messages are kept, the picker
        // chooses `pickerNext`, the condition dialog is driven through its own edits, the opening
        // box takes `box`.
        seam::onAsk([this](const seam::ModalRequest& r) {
            if (r.kind == QLatin1String("ShowMsg"))
                messages << r.text;
            else if (r.kind == QLatin1String("SelectBasic"))
                ChooseInPicker(r, pickerNext);
            else if (r.kind == QLatin1String("ShowFilterQueryDefine"))
                driveDialog(qobject_cast<TfrmFilterQueryDefine*>(r.extra.value(QStringLiteral("form")).value<QObject*>()));
            else if (r.kind == QLatin1String("ShowCustomerPriceModify")) {
                auto* b = qobject_cast<TfrmEditCustomerPriceModify*>(r.extra.value(QStringLiteral("form")).value<QObject*>());
                ASSERT_TRUE(b);
                b->Edit7->setText(QString::number(box[0]));
                b->Edit8->setText(QString::number(box[1]));
                b->Edit9->setText(QString::number(box[2]));
                b->Edit10->setText(QString::number(box[3]));
                seam::queueAnswer(true);
            }
        });
    }
    void driveDialog(TfrmFilterQueryDefine* d)
    {
        ASSERT_TRUE(d);
        // Typed text chooses nothing.
        d->LcbPickEdit1->setText(QStringLiteral("随便"));
        if (!dialogClient.isEmpty()) {
            pickerNext = dialogClient;
            d->PickClient();
        }
        if (!dialogArea.isEmpty()) {
            pickerNext = dialogArea;
            d->PickArea();
        }
        seam::queueAnswer(dialogOk);
    }
    void TearDown() override { seam::onAsk({}); }
    template <class F>
    QList<F*> windows() const
    {
        QList<F*> out;
        for (QMdiSubWindow* s : main->MdiArea()->subWindowList())
            if (auto* f = qobject_cast<F*>(s->widget()))
                out << f;
        return out;
    }
    template <class F>
    F* openFromMenu(const QString& item)
    {
        const auto before = windows<F>();
        QAction* a = main->ItemAction(item);
        EXPECT_TRUE(a) << item.toStdString();
        if (!a)
            return nullptr;
        a->trigger();
        QApplication::processEvents();
        for (F* f : windows<F>())
            if (!before.contains(f))
                return f;
        return nullptr;
    }
    static int rowOf(TfrmPartnerLevelQuery* f, const QString& name)
    {
        for (int r = 1; r < f->MainGrid->RowCount(); ++r)
            if (f->MainGrid->GetCellByColID(2, r) == name)
                return r;
        return -1;
    }
    static QStringList names(TfrmPartnerLevelQuery* f)
    {
        QStringList out;
        for (int r = 1; r < f->MainGrid->RowCount() && f->RowHasNumber(r); ++r)
            out << f->MainGrid->GetCellByColID(2, r);
        return out;
    }
    static void key(TfrmPartnerLevelQuery* f, int k)
    {
        int code = k;
        f->MainGrid->OnKeyDown(code, Qt::NoModifier);
        QApplication::processEvents();
    }
    double opening(const QString& client, const char* field)
    {
        return server.scalar(QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM AAAAABW WHERE ClientID = '%2' AND CompanyID = '00001'")
                                 .arg(QLatin1String(field), client))
            .toDouble();
    }
    // The main window with its windows tiled, or with `only` maximized.
    void shot(const QString& name, QWidget* only = nullptr)
    {
        if (!qEnvironmentVariableIsSet("MERX_SHOT_DIR"))
            return;
        if (auto* sub = only ? qobject_cast<QMdiSubWindow*>(only->parentWidget()) : nullptr)
            sub->showMaximized();
        else
            main->MdiArea()->tileSubWindows();
        QApplication::processEvents();
        main->grab().save(QDir(qEnvironmentVariable("MERX_SHOT_DIR")).filePath(QStringLiteral("partnerbalances_%1.png").arg(name)));
    }
    testkit::TestServer server;
    testkit::TempHome home;
    testkit::FinanceFixture fx;
    std::unique_ptr<testkit::TContractSession> session;
    TfrmMainWindow* main = nullptr;
    QStringList messages;
    QString pickerNext, dialogClient, dialogArea;
    bool dialogOk = true;
    double box[4] = {0, 0, 0, 0};
};

} // namespace

TEST(PartnerBalanceRules, ConditionsColumnsAndRows)
{
    EXPECT_EQ(PartnerCondition(QString(), QString()), QStringLiteral("ParentID='00000'"));
    EXPECT_EQ(PartnerCondition(QStringLiteral("00001"), QString()), QStringLiteral("SelfID='00001'"));
    EXPECT_EQ(PartnerCondition(QString(), QStringLiteral("00002")), QStringLiteral("AreaID='00002' and NodeSum=0"));
    EXPECT_EQ(PartnerCondition(QStringLiteral("00001"), QStringLiteral("00002")), QStringLiteral("SelfID='00001' and AreaID='00002'"));
    EXPECT_EQ(ChildrenOf(QStringLiteral("a'b")), QStringLiteral("ParentID='a''b'"));
    EXPECT_EQ(GrandParentOf(QStringLiteral("0000100002")), QStringLiteral("00000"));
    EXPECT_EQ(GrandParentOf(QStringLiteral("000010000200003")), QStringLiteral("00001"));
    EXPECT_EQ(ParentOf(QStringLiteral("00001")), QStringLiteral("00000"));
    EXPECT_EQ(ParentOf(QStringLiteral("0000100002")), QStringLiteral("00001"));
    EXPECT_EQ(BalanceFilterCondition(2, true), QStringLiteral(" and (InitReceiveSumTo=0.0000 and InitPayableSumTo=0.0000)"));
    EXPECT_EQ(BalanceFilterCondition(3, false), QStringLiteral(" and (ReceiveSumTo<>0.0000)"));
    EXPECT_EQ(BalanceFilterCondition(0, false), QString());
    // The edit nets each pair.
    const struct
    {
        double plus, minus, netPlus, netMinus;
    } nets[] = {{500, 200, 300, 0}, {100, 100, 0, 0}, {50, 80, 0, 30}, {0, 0, 0, 0}};
    for (const auto& n : nets) {
        EXPECT_DOUBLE_EQ(NetPair(n.plus, n.minus).Plus, n.netPlus) << n.plus << " " << n.minus;
        EXPECT_DOUBLE_EQ(NetPair(n.plus, n.minus).Minus, n.netMinus) << n.plus << " " << n.minus;
    }
    // The net before the period: above 0 under 此前应收, else its magnitude under 此前应付.
    const struct
    {
        double receive, payable, increase, decrease;
        const char *before, *beforePayable;
    } priors[] = {{500, 0, 200, 50, "350.00", ""}, {0, 0, 0, 0, "", "0.00"}, {0, 400, 0, 400, "", "0.00"}, {10, 0, 100, 0, "", "90.00"}};
    for (const auto& p : priors) {
        const TPriorColumns c = PriorColumns(p.receive, p.payable, p.increase, p.decrease);
        EXPECT_EQ(c.Receive.toDouble(), QString::fromLatin1(p.before).toDouble()) << p.receive;
        EXPECT_EQ(c.Receive.isEmpty(), QString::fromLatin1(p.before).isEmpty()) << p.receive;
        EXPECT_EQ(c.Payable.isEmpty(), QString::fromLatin1(p.beforePayable).isEmpty()) << p.receive;
        EXPECT_EQ(c.Payable.toDouble(), QString::fromLatin1(p.beforePayable).toDouble()) << p.receive;
    }
    EXPECT_EQ(OverLimitShown(-20), 0);
    EXPECT_EQ(OverLimitShown(20), 20);
    // Rows: the period list 20 for 5 rows, 32 for 30; the receivables list at least 20.
    EXPECT_EQ(DateSectGridRows(5), 20);
    EXPECT_EQ(DateSectGridRows(30), 32);
    EXPECT_EQ(ReceivePayGridRows(5), 20);
    EXPECT_EQ(ReceivePayGridRows(30), 32);
}

TEST_F(PartnerBalances, TheListsWalkThePartnerTreeBesideEachOther)
{
    auto* all = openFromMenu<TfrmQueryClientReceivePay>(QStringLiteral("menu_qn_36"));
    ASSERT_TRUE(all);
    auto* receivable = openFromMenu<TfrmQueryClientReceivePay>(QStringLiteral("menu_qn_347"));
    ASSERT_TRUE(receivable);
    EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(all->parentWidget()));
    // Columns and buttons by kind.
    EXPECT_EQ(all->windowTitle(), QStringLiteral("应收应付查询"));
    EXPECT_EQ(all->MainGrid->ColCount(), 11);
    EXPECT_EQ(receivable->windowTitle(), QStringLiteral("单位应收查询"));
    EXPECT_EQ(receivable->MainGrid->ColCount(), 9);
    EXPECT_EQ(receivable->MainGrid->GetCellByColID(7, 0), QStringLiteral("累计应收款"));
    for (auto* f : {all, receivable}) {
        EXPECT_FALSE(f->tbEdit->isVisible());
        EXPECT_FALSE(f->tbAdd->isVisible());
        EXPECT_TRUE(f->tbDetail->isVisible());
    }
    // The top level: C1 owes 40 and has 30 in advance; the class is marked.
    const int c1 = rowOf(all, QStringLiteral("甲客户"));
    ASSERT_GT(c1, 0);
    EXPECT_DOUBLE_EQ(all->MainGrid->GetCellByColID(7, c1).toDouble(), 40);
    EXPECT_DOUBLE_EQ(all->MainGrid->GetCellByColID(9, c1).toDouble(), 30);
    EXPECT_DOUBLE_EQ(receivable->MainGrid->GetCellByColID(8, rowOf(receivable, QStringLiteral("甲客户"))).toDouble(), 30);
    const int cls = rowOf(all, QStringLiteral("客户类"));
    ASSERT_GT(cls, 0);
    EXPECT_TRUE(all->MainGrid->GetCellByColID(0, cls).endsWith(QStringLiteral(" ↓")));
    EXPECT_GE(all->MainGrid->RowCount(), 20);
    // Esc at the top does nothing.
    key(all, Qt::Key_Escape);
    ASSERT_EQ(windows<TfrmQueryClientReceivePay>().size(), 2);
    // The statement needs a partner.
    all->MainGrid->SetRow(cls);
    all->tbBalanceClick();
    EXPECT_TRUE(messages.contains(QStringLiteral("往来对账必须选择一个单位, 现在选择的是某一类单位!")));
    // Down into the class and back up to the same row.
    all->MainGrid->SetRow(cls);
    key(all, Qt::Key_Return);
    EXPECT_EQ(all->Level, 2);
    EXPECT_EQ(names(all), (QStringList{QStringLiteral("丙客户"), QStringLiteral("丁客户")}));
    // The balance filter inside the class keeps the class's rows: none owes anything.
    all->ComboBox1->setCurrentIndex(3);
    QApplication::processEvents();
    EXPECT_TRUE(names(all).isEmpty());
    all->ComboBox1->setCurrentIndex(2);
    QApplication::processEvents();
    EXPECT_EQ(names(all), (QStringList{QStringLiteral("丙客户"), QStringLiteral("丁客户")}));
    all->ComboBox1->setCurrentIndex(0);
    QApplication::processEvents();
    shot(QStringLiteral("class"));
    key(all, Qt::Key_Escape);
    EXPECT_EQ(all->Level, 1);
    EXPECT_EQ(all->MainGrid->Row(), cls);
    EXPECT_TRUE(names(all).contains(QStringLiteral("甲客户")));
    // The class chosen in the tree: its partners one level down; Esc back to the top.
    QTreeWidgetItem* node = all->FindTreeNode(kClass, QStringLiteral("SelfID"));
    ASSERT_TRUE(node);
    all->TreeView->setCurrentItem(node);
    all->TreeChosen();
    EXPECT_EQ(all->Level, 2);
    EXPECT_EQ(names(all), (QStringList{QStringLiteral("丙客户"), QStringLiteral("丁客户")}));
    key(all, Qt::Key_Escape);
    EXPECT_EQ(all->Level, 1);
    EXPECT_TRUE(names(all).contains(QStringLiteral("甲客户")));
    // At the top, 应收款 <> 0 keeps C1 alone.
    all->ComboBox1->setCurrentIndex(3);
    QApplication::processEvents();
    EXPECT_EQ(names(all), QStringList{QStringLiteral("甲客户")});
    all->ComboBox1->setCurrentIndex(0);
    QApplication::processEvents();
    // The flat list of the class: its two partners; none owes anything, so "不显示为零" leaves it
    // empty.
    const int before = int(windows<TfrmQueryClientReceivePayCheck>().size());
    all->MainGrid->SetRow(rowOf(all, QStringLiteral("客户类")));
    seam::queueAnswer(2);
    all->tbCheckClick();
    QApplication::processEvents();
    auto lists = windows<TfrmQueryClientReceivePayCheck>();
    ASSERT_EQ(int(lists.size()), before + 1);
    TfrmQueryClientReceivePayCheck* list = lists.last();
    EXPECT_EQ(list->MainGrid->GetCellByColID(2, 1), QStringLiteral("丙客户"));
    EXPECT_EQ(list->MainGrid->GetCellByColID(2, 2), QStringLiteral("丁客户"));
    EXPECT_TRUE(list->MainGrid->GetCellByColID(2, 3).isEmpty());
    EXPECT_EQ(list->MainGrid->RowCount(), 28);
    list->cbOption->setCurrentIndex(1);
    EXPECT_TRUE(list->MainGrid->GetCellByColID(2, 1).isEmpty());
    // The flat list of a class with no partners under it does not appear.
    all->MainGrid->SetRow(rowOf(all, QStringLiteral("空类")));
    seam::queueAnswer(2);
    all->tbCheckClick();
    QApplication::processEvents();
    EXPECT_EQ(int(windows<TfrmQueryClientReceivePayCheck>().size()), before + 1);
    shot(QStringLiteral("lists"));
}

TEST_F(PartnerBalances, TheConditionDialogNarrowsToAPartnerOrAnArea)
{
    auto* f = openFromMenu<TfrmQueryClientReceivePay>(QStringLiteral("menu_qn_36"));
    ASSERT_TRUE(f);
    // The dialog itself: each edit picks in the picker; "取消" hands nothing back.
    auto pick = [this, f](const QString& client, const QString& area, bool ok) {
        dialogClient = client;
        dialogArea = area;
        dialogOk = ok;
        f->tbClientClick();
        QApplication::processEvents();
    };
    // An area alone: its partners at every depth.
    pick(QString(), QStringLiteral("00001"), true);
    EXPECT_EQ(f->AreaFilter, QStringLiteral("00001"));
    EXPECT_EQ(names(f), (QStringList{QStringLiteral("丙客户"), QStringLiteral("戊客户")}));
    // Cancelled: the condition stays.
    pick(QStringLiteral("00001"), QString(), false);
    EXPECT_EQ(f->ClientFilter, QString());
    EXPECT_EQ(names(f), (QStringList{QStringLiteral("丙客户"), QStringLiteral("戊客户")}));
    // A partner and an area: the one matching both.
    pick(QStringLiteral("00006"), QStringLiteral("00001"), true);
    EXPECT_EQ(names(f), QStringList{QStringLiteral("戊客户")});
    EXPECT_EQ(f->Level, 1);
    // A partner not of the area: nothing.
    pick(fx.c1, QStringLiteral("00001"), true);
    EXPECT_TRUE(names(f).isEmpty());
    // A partner alone.
    pick(fx.c1, QString(), true);
    EXPECT_EQ(names(f), QStringList{QStringLiteral("甲客户")});
    // Neither: the top level again.
    pick(QString(), QString(), true);
    EXPECT_TRUE(names(f).contains(QStringLiteral("客户类")));
    EXPECT_FALSE(names(f).contains(QStringLiteral("丙客户")));
}

TEST_F(PartnerBalances, AnOpeningEditIsNettedAndStoredAsOne)
{
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER'"));
    // A second opening list beside, standing on another partner: the edits act on the list at hand.
    auto* beside = openFromMenu<TfrmQueryClientReceivePay>(QStringLiteral("menu_qn_80"));
    ASSERT_TRUE(beside);
    beside->MainGrid->SetRow(rowOf(beside, QStringLiteral("甲客户")));
    const double besideOpening = opening(fx.c1, "InitReceiveSumTo");
    auto* f = openFromMenu<TfrmQueryClientReceivePay>(QStringLiteral("menu_qn_80"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("期初应收应付"));
    EXPECT_TRUE(f->MainGrid->GetCellByColID(7, 0).endsWith(QStringLiteral("期初应收款")));
    EXPECT_TRUE(f->tbEdit->isVisible());
    EXPECT_TRUE(f->tbEdit->isEnabled());
    EXPECT_TRUE(f->tbAdd->isEnabled());
    EXPECT_FALSE(f->tbDetail->isVisible());
    // One company: the list stands on it.
    ASSERT_EQ(f->CompanyFilter(), QStringLiteral("00001"));
    const struct
    {
        double receive, payable, preReceive, prePayable;
        double storedReceive, storedPayable, storedPreReceive, storedPrePayable;
    } cases[] = {
        // Both sides typed into the box: each pair is netted to one side before it is stored.
        {500, 200, 40, 90, 300, 0, 0, 50},
        {100, 100, 70, 70, 0, 0, 0, 0},
        {120, 150.5, 0, 0, 0, 30.5, 0, 0},
        {500, 0, 0, 30, 500, 0, 0, 30},
        {0, 80, 20, 0, 0, 80, 20, 0},
    };
    for (const auto& k : cases) {
        const int row = rowOf(f, QStringLiteral("戊客户"));
        ASSERT_GT(row, 0);
        f->MainGrid->SetRow(row);
        box[0] = k.receive;
        box[1] = k.payable;
        box[2] = k.preReceive;
        box[3] = k.prePayable;
        f->MainGrid->OnDblClick();
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(opening(QStringLiteral("00006"), "InitReceiveSumTo"), k.storedReceive) << k.receive;
        EXPECT_DOUBLE_EQ(opening(QStringLiteral("00006"), "InitPayableSumTo"), k.storedPayable) << k.receive;
        EXPECT_DOUBLE_EQ(opening(QStringLiteral("00006"), "InitPreReceiveSumTo"), k.storedPreReceive) << k.receive;
        EXPECT_DOUBLE_EQ(opening(QStringLiteral("00006"), "InitPrePayableSumTo"), k.storedPrePayable) << k.receive;
        // The list shows what was stored, on the level it stood on.
        EXPECT_DOUBLE_EQ(f->MainGrid->GetCellByColID(7, rowOf(f, QStringLiteral("戊客户"))).toDouble(), k.storedReceive);
        EXPECT_DOUBLE_EQ(f->MainGrid->GetCellByColID(8, rowOf(f, QStringLiteral("戊客户"))).toDouble(), k.storedPayable);
        EXPECT_DOUBLE_EQ(f->MainGrid->GetCellByColID(10, rowOf(f, QStringLiteral("戊客户"))).toDouble(), k.storedPrePayable);
        if (k.receive == 500 && k.payable == 200)
            shot(QStringLiteral("netted"), f);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(opening(fx.c1, "InitReceiveSumTo"), besideOpening);
    // A negative amount is still refused by the box: nothing is stored.
    {
        const QByteArray before = server.scalar(QStringLiteral("SELECT group_concat(InitReceiveSumTo || '/' || InitPayableSumTo) FROM AAAAABW"))
                                      .toByteArray();
        f->MainGrid->SetRow(rowOf(f, QStringLiteral("戊客户")));
        box[0] = -5, box[1] = 200, box[2] = 0, box[3] = 0;
        f->MainGrid->OnDblClick();
        QApplication::processEvents();
        EXPECT_EQ(messages, QStringList{QStringLiteral("[应收款]和[应付款]不能为负数!")});
        EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(InitReceiveSumTo || '/' || InitPayableSumTo) FROM AAAAABW")).toByteArray(),
                  before);
        messages.clear();
        box[0] = 0, box[1] = 80, box[2] = 20, box[3] = 0;
    }
    // 应收应付= 0 on the openings: 戊客户, opened with a payable, is not kept; 预收款 <> 0 keeps it alone.
    f->ComboBox1->setCurrentIndex(2);
    QApplication::processEvents();
    EXPECT_FALSE(names(f).contains(QStringLiteral("戊客户")));
    EXPECT_TRUE(names(f).contains(QStringLiteral("甲客户")));
    f->ComboBox1->setCurrentIndex(7);
    QApplication::processEvents();
    EXPECT_EQ(names(f), QStringList{QStringLiteral("戊客户")});
    f->ComboBox1->setCurrentIndex(0);
    QApplication::processEvents();
    shot(QStringLiteral("opening"), f);
    // The books opened meanwhile: the edit is refused and nothing changes.
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER'"));
    const QByteArray before = server.scalar(QStringLiteral("SELECT group_concat(InitPayableSumTo) FROM AAAAABW")).toByteArray();
    f->MainGrid->SetRow(rowOf(f, QStringLiteral("戊客户")));
    box[1] = 5;
    f->tbEditClick();
    EXPECT_TRUE(messages.contains(QStringLiteral("已不在期初状态, 不能再修改期初!")));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(InitPayableSumTo) FROM AAAAABW")).toByteArray(), before);
    // Opened again, both buttons are disabled.
    auto* again = openFromMenu<TfrmQueryClientReceivePay>(QStringLiteral("menu_qn_80"));
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->tbEdit->isEnabled());
    EXPECT_FALSE(again->tbAdd->isEnabled());
}

TEST_F(PartnerBalances, TheSheetImportStoresByCodeAndByNameAndTellsWhatItLeft)
{
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER'"));
    auto* f = openFromMenu<TfrmQueryClientReceivePay>(QStringLiteral("menu_qn_80"));
    ASSERT_TRUE(f);
    const QString dir = qEnvironmentVariable("MERX_SOURCE_DIR") + QStringLiteral("/testkit/fixtures/sheets/");
    for (const char* ext : {"xls", "xlsx"}) {
        server.sql(QStringLiteral("UPDATE AAAAABW SET InitReceiveSumTo = 0, InitPayableSumTo = 0, InitPreReceiveSumTo = 0, "
                                  "InitPrePayableSumTo = 0"));
        messages.clear();
        // The question answered yes, then the file chosen.
        seam::queueAnswer(QStringLiteral("myok"));
        seam::queueAnswer(dir + QStringLiteral("partneropening.") + QLatin1String(ext));
        f->tbAddClick();
        QApplication::processEvents();
        // By code: C3 500 and 7 paid in advance, no column of advances received; by name: C4's 80.
        EXPECT_DOUBLE_EQ(opening(kC3, "InitReceiveSumTo"), 500) << ext;
        EXPECT_DOUBLE_EQ(opening(kC3, "InitPrePayableSumTo"), 7) << ext;
        EXPECT_DOUBLE_EQ(opening(kC3, "InitPreReceiveSumTo"), 0) << ext;
        EXPECT_DOUBLE_EQ(opening(kC4, "InitPayableSumTo"), 80) << ext;
        // The code and the name found twice: skipped; the class refused; neither partner changed.
        EXPECT_DOUBLE_EQ(opening(QStringLiteral("00004"), "InitReceiveSumTo"), 0) << ext;
        EXPECT_DOUBLE_EQ(opening(QStringLiteral("00005"), "InitReceiveSumTo"), 0) << ext;
        EXPECT_DOUBLE_EQ(opening(kClass, "InitReceiveSumTo"), 0) << ext;
        ASSERT_EQ(messages.size(), 2) << ext; // the question and the report
        const QString report = messages.last();
        EXPECT_TRUE(report.contains(QStringLiteral("已导入2个往来单位的期初"))) << report.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("第4行 DUP|重名"))) << report.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("第6行 NOPE|没有的单位"))) << report.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("K3|客户类"))) << report.toStdString();
        // The list shows the stored openings after its refresh.
        QApplication::processEvents();
        key(f, Qt::Key_Escape);
    }
    // A truncated workbook and one without "Sheet1": told, nothing stored.
    QTemporaryDir tmp;
    QFile whole(dir + QStringLiteral("partneropening.xls"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile cut(tmp.filePath(QStringLiteral("cut.xls")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(whole.readAll().left(1500));
    cut.close();
    const QByteArray before = server.scalar(QStringLiteral("SELECT group_concat(InitReceiveSumTo || '/' || InitPayableSumTo) FROM AAAAABW")).toByteArray();
    for (const QString& file : {cut.fileName(), dir + QStringLiteral("nosheet.xlsx")}) {
        messages.clear();
        EXPECT_FALSE(f->ImportSheetFile(file));
        ASSERT_EQ(messages.size(), 1) << file.toStdString();
        EXPECT_TRUE(messages.first().startsWith(QStringLiteral("无法导入文件"))) << messages.first().toStdString();
        EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(InitReceiveSumTo || '/' || InitPayableSumTo) FROM AAAAABW")).toByteArray(),
                  before);
    }
    // Once the books are open the import is refused.
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER'"));
    messages.clear();
    EXPECT_FALSE(f->ImportSheetFile(dir + QStringLiteral("partneropening.xlsx")));
    EXPECT_TRUE(messages.contains(QStringLiteral("已不在期初状态, 不能再修改期初!")));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(InitReceiveSumTo || '/' || InitPayableSumTo) FROM AAAAABW")).toByteArray(),
              before);
}

TEST_F(PartnerBalances, ThePeriodListShowsTheNetBeforeThePeriodAndWalksDeepIds)
{
    // C3: 350 sold before March, 200 sold and 50 received in it, a limit of 520.
    testkit::postFinanceBill(server.databaseFile(), fx, 115, QStringLiteral("2024-02-10"), QStringLiteral("XS-31"), kC3, {{1, 350}}, 0, 0);
    testkit::postFinanceBill(server.databaseFile(), fx, 115, QStringLiteral("2024-03-12"), QStringLiteral("XS-32"), kC3, {{1, 200}}, 0, 0);
    testkit::postFinanceBill(server.databaseFile(), fx, 171, QStringLiteral("2024-03-14"), QStringLiteral("SK-31"), kC3, {}, 50, 0);
    server.sql(QStringLiteral("UPDATE AAAAABW SET ReceiveLimit = 520 WHERE ClientID = '0000300001' AND CompanyID = '00001'"));
    // Two classes five levels down whose ids differ in the 25th digit only, each with a partner.
    const QString deep = QStringLiteral("00004000010000100001");
    server.sql(QStringLiteral("UPDATE AAAAABY SET NodeSum = 1 WHERE SelfID = '00004';"
                              "INSERT INTO AAAAABY (SelfID, ParentID, NodeSum, CodeName, LongName) VALUES "
                              "('0000400001', '00004', 1, 'D2', '二级'), ('000040000100001', '0000400001', 1, 'D3', '三级'), "
                              "('@', '000040000100001', 2, 'D4', '四级'), ('@00001', '@', 1, 'D5A', '五级甲'), "
                              "('@00002', '@', 1, 'D5B', '五级乙'), ('@0000100001', '@00001', 0, 'P1', '甲的单位'), "
                              "('@0000200001', '@00002', 0, 'P2', '乙的单位');")
                   .replace(QLatin1Char('@'), deep));
    seam::queueAnswer(QVariantMap{{"ok", true}, {"start", QStringLiteral("2024-03-01")}, {"end", QStringLiteral("2024-03-31")}});
    auto* f = openFromMenu<TfrmQueryReceivePayDateSect>(QStringLiteral("menu_qn_707"));
    ASSERT_TRUE(f);
    auto* second = openFromMenu<TfrmQueryClientReceivePay>(QStringLiteral("menu_qn_36"));
    ASSERT_TRUE(second);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("单位往来查询"));
    EXPECT_EQ(f->MainGrid->ColCount(), 18);
    EXPECT_FALSE(f->tbEdit->isVisible());
    EXPECT_EQ(f->MainGrid->RowCount(), 20);
    f->MainGrid->SetRow(rowOf(f, QStringLiteral("客户类")));
    key(f, Qt::Key_Return);
    const int c3 = rowOf(f, QStringLiteral("丙客户"));
    ASSERT_GT(c3, 0);
    auto cell = [f](int col, int row) { return f->MainGrid->GetCellByColID(col, row); };
    EXPECT_DOUBLE_EQ(cell(12, c3).toDouble(), 500);
    EXPECT_DOUBLE_EQ(cell(10, c3).toDouble(), 200);
    EXPECT_DOUBLE_EQ(cell(11, c3).toDouble(), 50);
    EXPECT_DOUBLE_EQ(cell(TfrmQueryReceivePayDateSect::cPriorReceive, c3).toDouble(), 350);
    EXPECT_TRUE(cell(TfrmQueryReceivePayDateSect::cPriorPayable, c3).isEmpty());
    EXPECT_DOUBLE_EQ(cell(16, c3).toDouble(), 520);
    // 500 against 520: 20 below the limit shows 0.
    EXPECT_EQ(cell(TfrmQueryReceivePayDateSect::cOverLimit, c3).toDouble(), 0);
    EXPECT_FALSE(cell(TfrmQueryReceivePayDateSect::cOverLimit, c3).startsWith(QLatin1Char('-')));
    // C4: nothing before the period shows 0 under 此前应付.
    const int c4 = rowOf(f, QStringLiteral("丁客户"));
    EXPECT_TRUE(cell(TfrmQueryReceivePayDateSect::cPriorReceive, c4).isEmpty());
    EXPECT_EQ(cell(TfrmQueryReceivePayDateSect::cPriorPayable, c4).toDouble(), 0);
    EXPECT_FALSE(cell(TfrmQueryReceivePayDateSect::cPriorPayable, c4).isEmpty());
    // "应收款 <> 0" inside the class: C3 alone.
    f->ComboBox1->setCurrentIndex(3);
    QApplication::processEvents();
    EXPECT_EQ(names(f), QStringList{QStringLiteral("丙客户")});
    shot(QStringLiteral("period"));
    f->ComboBox1->setCurrentIndex(0);
    QApplication::processEvents();
    shot(QStringLiteral("period_whole"), f);
    key(f, Qt::Key_Escape);
    // Down the deep classes: each shows its own partner only.
    for (const char* path : {"重名", "二级", "三级", "四级"}) {
        f->MainGrid->SetRow(rowOf(f, QString::fromUtf8(path)));
        key(f, Qt::Key_Return);
    }
    EXPECT_EQ(names(f), (QStringList{QStringLiteral("五级甲"), QStringLiteral("五级乙")}));
    f->MainGrid->SetRow(rowOf(f, QStringLiteral("五级甲")));
    key(f, Qt::Key_Return);
    EXPECT_EQ(names(f), QStringList{QStringLiteral("甲的单位")});
    EXPECT_EQ(f->Level, 6);
    key(f, Qt::Key_Escape);
    // The balance filter on the deep level keeps that level.
    f->ComboBox1->setCurrentIndex(2);
    QApplication::processEvents();
    EXPECT_EQ(names(f), (QStringList{QStringLiteral("五级甲"), QStringLiteral("五级乙")}));
    f->MainGrid->SetRow(rowOf(f, QStringLiteral("五级乙")));
    key(f, Qt::Key_Return);
    EXPECT_EQ(names(f), QStringList{QStringLiteral("乙的单位")});
    // Up to the top, then Esc does nothing.
    for (int i = 0; i < 8; ++i)
        key(f, Qt::Key_Escape);
    EXPECT_EQ(f->Level, 1);
    EXPECT_TRUE(windows<TfrmQueryReceivePayDateSect>().contains(f));
}
