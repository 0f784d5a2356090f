// The master-data list against a real server with a fresh account set and the master-data
// fixture: every kind opens and browses; the ware list shows its class tree's first level, goes
// down into a class and up again, switches to list mode (all wares, class commands disabled);
// stopping and enabling a ware writes isStop and turns the status cell and the command's
// caption; moving rows and saving the order writes OrderNo in the new order; the bank-account
// list hides the list and search commands and shows only its root's accounts.
#include "ClientDataSet.h"
#include "ClientLogin.h"
#include "uSysHelpers.h"
#include "MasterDataFixture.h"
#include "TempHome.h"
#include "uBasicInfoList.h"
#include <QAction>
#include "uBasicInfoRules.h"
#include "uDataModule.h"
#include "Dispatch.h"
#include "uLocalSettings.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uGridLayout.h"
#include "uFormsInstall.h"
#include "uToolbarItems.h"
#include "uSysConfig.h"
#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QTreeWidget>
#include "ServerSuite.h"
#include <gtest/gtest.h>

class BasicInfoListTest : public ServerSuite<60>
{
protected:
    static TfrmBasicInfo* open(int module, char kind, const QString& root = QStringLiteral("00000"))
    {
        TfrmBasicInfo* w = ShowBasicInfoList(module, QLatin1Char(kind), root, 0);
        QCoreApplication::processEvents();
        return w;
    }
    static int filledRows(TfrmBasicInfo* w)
    {
        int n = 0;
        while (w->RowFilled(n + 1))
            ++n;
        return n;
    }

};

TEST_F(BasicInfoListTest, EveryKindBrowses)
{
    const std::pair<int, char> kinds[] = {{309, 'A'}, {304, 'B'}, {464, 'C'}, {305, 'E'}, {315, 'F'},
                                          {306, 'K'}, {318, 'M'}, {307, 'O'}, {308, 'P'}};
    for (const auto& [module, kind] : kinds) {
        // A kind without records offers its first-record editor, which is not built here.
        seam::queueAnswer(QStringLiteral("myok"));
        QPointer<TfrmBasicInfo> w = open(module, kind);
        seam::takeAsked();
        QCoreApplication::processEvents();
        if (!w)
            continue;   // closed itself: nothing to show and no editor
        EXPECT_EQ(w->windowTitle(), basicinfo::CaptionOfKind(QLatin1Char(kind), PosName)) << kind;
        EXPECT_EQ(w->MainGrid->ColCount(),
                  basicinfo::ColumnCaptions(QLatin1Char(kind), PosName, QStringLiteral("保质期")).size());
        EXPECT_EQ(w->MainGrid->RowCount(), basicinfo::GridRowCount(filledRows(w)));
        w->close();
        QCoreApplication::processEvents();
    }
    // The ware, store and client lists hold the fixture's records.
    for (const auto& [module, kind] : {std::pair<int, char>{308, 'P'}, {306, 'K'}, {304, 'B'}}) {
        QPointer<TfrmBasicInfo> w = open(module, kind);
        ASSERT_TRUE(w) << kind;
        EXPECT_GT(filledRows(w), 0) << kind;
        w->close();
        QCoreApplication::processEvents();
    }
}

TEST_F(BasicInfoListTest, WaresGoDownUpAndToListMode)
{
    QPointer<TfrmBasicInfo> w = open(308, 'P');
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->tbBarCode->isVisible());
    EXPECT_FALSE(w->tbDevolve->isVisible());
    const int top = filledRows(w);
    ASSERT_GT(top, 0);
    EXPECT_TRUE(w->RowIsClass(1));
    EXPECT_TRUE(w->MainGrid->Cells(0, 1).endsWith(QStringLiteral(" ↓")));

    // A class row dropped on the tree is refused and stays.
    w->MainGrid->SetRow(1);
    ASSERT_GT(w->TreeView->topLevelItemCount(), 0);
    seam::queueAnswer(QStringLiteral("myok"));
    w->DropOnTree(w->TreeView->topLevelItem(0));
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().text, QStringLiteral("已分类的基础资料不能移动！"));

    // Down into the first class, then up again.
    w->MainGrid->SetRow(1);
    const QString cls = w->Link(3, 1);
    w->GoDown();
    EXPECT_EQ(w->CurrentClassID, cls);
    EXPECT_EQ(w->Link(4, 1), cls);
    w->GoUp();
    EXPECT_EQ(w->CurrentClassID, QStringLiteral("00000"));
    EXPECT_EQ(filledRows(w), top);

    // List mode: every ware, the class commands disabled.
    w->tbList->trigger();
    EXPECT_FALSE(w->TreeMode);
    EXPECT_EQ(w->tbList->text(), QStringLiteral("标准"));
    EXPECT_FALSE(w->tbClass->isEnabled());
    EXPECT_FALSE(w->tbConversion->isEnabled());
    const int all = server->scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT WHERE NodeSum = 0 AND Deleted = 0")).toInt();
    EXPECT_GE(filledRows(w), all);
    w->tbList->trigger();
    EXPECT_TRUE(w->TreeMode);

    QDir().mkpath(QStringLiteral("shots"));
    w->resize(1100, 700);
    w->show();
    QCoreApplication::processEvents();
    w->grab().save(QStringLiteral("shots/basicinfo_wares.png"));
    w->close();
}

// Going down into a class and up again comes back to the row the class was entered from.
TEST_F(BasicInfoListTest, GoingUpComesBackToTheRowEntered)
{
    QPointer<TfrmBasicInfo> w = open(308, 'P');
    ASSERT_TRUE(w);
    int last = 0;
    for (int r = 1; w->RowFilled(r); ++r)
        if (w->RowIsClass(r))
            last = r;
    ASSERT_GT(last, 1) << "the fixture has more than one ware class at the top";
    w->MainGrid->SetRow(last);
    const QString cls = w->Link(3, last);
    w->GoDown();
    ASSERT_EQ(w->CurrentClassID, cls);
    EXPECT_EQ(w->MainGrid->Row(), 1);
    w->GoUp();
    EXPECT_EQ(w->CurrentClassID, QStringLiteral("00000"));
    EXPECT_EQ(w->MainGrid->Row(), last);
    EXPECT_EQ(w->Link(3, w->MainGrid->Row()), cls);
    w->close();
}

// With item 50 off the ware list never shows 预设售价4-6, not even from a layout saved while
// they were shown.
TEST_F(BasicInfoListTest, Item50HidesThreePresetPricesWhateverTheSavedLayout)
{
    InstallForms();   // the grid services the program has: saved layouts among them
    const bool was = SysConfigCache[50];
    auto shown = [](TfrmBasicInfo* w, int id) {
        const int pos = w->MainGrid->IndexOfColID(id);
        return pos >= 0 && w->MainGrid->ColWidths(pos) > 0;
    };
    SysConfigCache[50] = true;
    {
        QPointer<TfrmBasicInfo> w = open(308, 'P');
        ASSERT_TRUE(w);
        for (int id : {22, 23, 24, 25, 26})
            EXPECT_TRUE(shown(w, id)) << id;
        ASSERT_FALSE(w->MainGrid->LayoutKey.isEmpty());
        SaveColLayout(*w->MainGrid);
        w->close();
        QCoreApplication::processEvents();
    }
    SysConfigCache[50] = false;
    QPointer<TfrmBasicInfo> w = open(308, 'P');
    ASSERT_TRUE(w);
    for (int id : {23, 24, 25})
        EXPECT_FALSE(shown(w, id)) << id;
    for (int id : {22, 26})
        EXPECT_TRUE(shown(w, id)) << id << " beside the hidden ones";
    w->close();
    SysConfigCache[50] = was;
}

// In the edition's bottom-button look the toolbar is a row of buttons built by the base form;
// the list's own commands (复制, 条码, 批量 ...) come after it and need their twins too, or the
// ware list's labels cannot be reached.
TEST_F(BasicInfoListTest, TheBottomButtonLookCarriesTheListsOwnCommands)
{
    const int brand = BrandMode;
    BrandMode = 2;
    QPointer<TfrmBasicInfo> w = open(308, 'P');
    BrandMode = brand;
    ASSERT_TRUE(w);
    w->resize(1400, 700);
    w->show();
    QCoreApplication::processEvents();
    auto twin = [&](const char* name) { return w->findChild<TXpBitBtn*>(QStringLiteral("bb_") + QLatin1String(name)); };
    for (const char* shown : {"tbBarCode", "tbBatchDiscount", "tbCopyAdd", "tbConversion"}) {
        ASSERT_TRUE(twin(shown)) << shown;
        EXPECT_TRUE(twin(shown)->isVisible()) << shown;
    }
    for (const char* hidden : {"tbBusiness", "tbDevolve", "tbSmall"}) {
        ASSERT_TRUE(twin(hidden)) << hidden;
        EXPECT_FALSE(twin(hidden)->isVisible()) << hidden;
    }
    // Every shown button lies inside the row, none over another.
    const QList<TXpBitBtn*> row = w->pnlButtomBar->findChildren<TXpBitBtn*>(Qt::FindDirectChildrenOnly);
    for (TXpBitBtn* a : row) {
        if (a->isHidden())
            continue;
        EXPECT_TRUE(w->pnlButtomBar->rect().contains(a->geometry())) << a->objectName().toStdString();
        for (TXpBitBtn* b : row) {
            if (a != b && !b->isHidden()) {
                EXPECT_FALSE(a->geometry().intersects(b->geometry())) << a->objectName().toStdString() << " " << b->objectName().toStdString();
            }
        }
    }

    // 条码 hands the marked wares, twice each, to the label printing.
    int labels = -1;
    const auto saved = PrintBarcodeLabelsProc;
    PrintBarcodeLabelsProc = [&](TfrmBaseQueryForm*, TClientDataSet* l) { labels = l->RecordCount(); };
    w->tbList->trigger();   // list mode: wares, no classes
    w->MainGrid->SetRow(1);
    seam::queueAnswer(QVariantMap{{QStringLiteral("result"), 1}, {QStringLiteral("value"), QStringLiteral("2")}});
    twin("tbBarCode")->click();
    seam::takeAsked();
    PrintBarcodeLabelsProc = saved;
    EXPECT_EQ(labels, 2);
    w->close();
}

TEST_F(BasicInfoListTest, StopEnableAndOrder)
{
    QPointer<TfrmBasicInfo> w = open(306, 'K');
    ASSERT_TRUE(w);
    int row = 1;
    while (w->RowFilled(row) && w->RowIsClass(row))
        ++row;
    ASSERT_TRUE(w->RowFilled(row));
    const QString id = w->Link(3, row);
    w->MainGrid->SetRow(row);
    w->UpdateButtons(row);
    EXPECT_EQ(w->tbCommit->text(), QStringLiteral("停用"));
    w->tbCommitClick();
    EXPECT_EQ(server->scalar(QStringLiteral("SELECT isStop FROM AAAAAEO WHERE SelfID = ?"), {id}).toInt(), 1);
    EXPECT_EQ(w->MainGrid->Cells(basicinfo::StatusColumn, row), QStringLiteral("停用"));
    EXPECT_EQ(w->tbCommit->text(), QStringLiteral("启用"));
    w->tbCommitClick();
    EXPECT_EQ(server->scalar(QStringLiteral("SELECT isStop FROM AAAAAEO WHERE SelfID = ?"), {id}).toInt(), 0);
    EXPECT_EQ(w->MainGrid->Cells(basicinfo::StatusColumn, row), QString());

    // Move the last filled row to the top and save the order.
    const int n = filledRows(w);
    ASSERT_GE(n, 2);
    const QString last = w->Link(3, n);
    w->MainGrid->MoveRow(n, 1);
    w->MainGridRowMoved();
    EXPECT_EQ(w->Link(3, 1), last);
    EXPECT_TRUE(w->SaveOrder());
    for (int r = 1; r <= n; ++r)
        EXPECT_EQ(server->scalar(QStringLiteral("SELECT OrderNo FROM AAAAAEO WHERE SelfID = ?"), {w->Link(3, r)}).toInt(), r);
    w->close();
}

TEST_F(BasicInfoListTest, BankListKeepsToItsRoot)
{
    server->sql(QStringLiteral("INSERT OR IGNORE INTO AAAAAAC (SelfID, ParentID, NodeSum, NodeIndex, OrderNo, CodeName, LongName) "
                               "VALUES ('000010000400001', '0000100004', 0, 3, 1, '10401', '工商银行')"));
    server->sql(QStringLiteral("UPDATE AAAAAAC SET NodeSum = 1 WHERE SelfID = '0000100004'"));
    QPointer<TfrmBasicInfo> w = open(310, 'A', QStringLiteral("0000100004"));
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->tbList->isVisible());
    EXPECT_FALSE(w->tbQuery->isVisible());
    EXPECT_FALSE(w->tbBalance->isVisible());
    ASSERT_TRUE(w->RowFilled(1));
    for (int r = 1; w->RowFilled(r); ++r)
        EXPECT_TRUE(w->Link(3, r).startsWith(QStringLiteral("0000100004"))) << r;
    // Its only account cannot be deleted.
    w->MainGrid->SetRow(1);
    seam::queueAnswer(QStringLiteral("myok"));
    w->tbDelClick();
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, QStringLiteral("该基础信息必须保留至少一行，请先增加一行再作删除！"));
    EXPECT_EQ(server->scalar(QStringLiteral("SELECT Deleted FROM AAAAAAC WHERE SelfID = '000010000400001'")).toInt(), 0);
    w->close();
}

TEST_F(BasicInfoListTest, SearchByNameFragmentAndCodePrefix)
{
    ShowBasicInfoSearchProc = [](QChar kind, std::array<QString, 8>& texts) {
        EXPECT_EQ(kind, QLatin1Char('P'));
        texts.fill(QString());
        texts[2] = testkit::fixtureWareName(7).right(3);
        return true;
    };
    QPointer<TfrmBasicInfo> w = open(308, 'P');
    ASSERT_TRUE(w);
    w->tbQuery->trigger();
    EXPECT_TRUE(w->SearchMode);
    ASSERT_GT(filledRows(w), 0);
    bool found = false;
    for (int r = 1; w->RowFilled(r); ++r) {
        EXPECT_TRUE(w->MainGrid->Cells(2, r).contains(testkit::fixtureWareName(7).right(3))) << r;
        found = found || w->MainGrid->Cells(2, r) == testkit::fixtureWareName(7);
    }
    EXPECT_TRUE(found);
    // Going to list mode ends the search.
    w->tbList->trigger();
    EXPECT_FALSE(w->SearchMode);
    ShowBasicInfoSearchProc = nullptr;
    w->close();
}

TEST_F(BasicInfoListTest, LimitedOperatorBrowsesWithoutEditing)
{
    // A new operator "00001" (password "pw") holding only the view right of wares.
    server->sql(QStringLiteral("INSERT OR IGNORE INTO AAAAADG (SelfID, ParentID, NodeIndex, CodeName, LongName, CompanyID) "
                               "VALUES ('00001', '00000', 1, 'W5', '王五', '00000');"
                               "INSERT OR IGNORE INTO AAAAACV (PersonID) VALUES ('00001')"));
    int r = -1;
    DataModule1->TryCall(disp::UserRightOperation, QStringLiteral("00000"), QStringLiteral("00001"), 2, QStringLiteral("00001"),
                         QString(), QStringLiteral("pw"), Var(r));
    ASSERT_TRUE(testkit::verifyOperator(*DataModule1, QStringLiteral("00001"), QStringLiteral("pw")));
    struct Back
    {
        ~Back() { testkit::verifyOperator(*DataModule1, QStringLiteral("00000"), QString()); }
    } back;
    testkit::OperatorRights rights({{308, 1}});
    QPointer<TfrmBasicInfo> w = open(308, 'P');
    ASSERT_TRUE(w);
    EXPECT_GT(filledRows(w), 0);
    for (QAction* a : {static_cast<QAction*>(w->tbAdd), static_cast<QAction*>(w->tbEdit), static_cast<QAction*>(w->tbDel),
                       static_cast<QAction*>(w->tbClass), static_cast<QAction*>(w->tbBalance), static_cast<QAction*>(w->tbCommit),
                       static_cast<QAction*>(w->tbCut)})
        EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
    // Ware prices are masked without the price right.
    w->tbList->trigger();
    ASSERT_TRUE(w->RowFilled(1));
    EXPECT_EQ(w->MainGrid->Cells(19, 1), QStringLiteral("..."));
    w->close();
}
