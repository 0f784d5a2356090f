// The query-form base end to end: a sample ware query over a table of a real TarvoServer
// account set loads its rows, lists a class level with drill-down marks, enters and leaves a
// class by keys, switches to list mode, filters, refreshes on the posted refresh request,
// converts quantities into units and masks a column. The filter and unit rules are also
// checked as plain functions.
#include "ClientLogin.h"
#include "Dispatch.h"
#include <QTimer>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include "uLocalSettings.h"
#include "uBaseQueryForm.h"
#include "uGridLayout.h"
#include "ClientDataSet.h"
#include "uFormsData.h"
#include "uMathPublic.h"
#include "uMessageForm.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uLocalSettings.h"
#include "uSysHelpers.h"
#include "TempHome.h"
#include <QApplication>
#include <QPointer>
#include <QFontMetrics>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>

namespace {

// A stock list of wares in classes: the sample that exercises the base.
class TfrmSampleWareQuery : public TfrmBaseQueryForm
{
public:
    // Column ids start at 1 because id 0 is the row-number column. cCount comes out as 9, the row
    // number plus eight data columns, and is passed on as ColumnCount, so a new column belongs
    // before it.
    enum { cCode = 1, cName, cQty, cPrice, cAmount, cUnitQty, cRelation, cCost, cCount };
    // Counts the calls of LoadData, which lets a test tell a new query from a mere re-filter of
    // rows already loaded.
    int Loads = 0;
    // SelfID of the row last handed to OpenDetail; empty until a leaf has been opened.
    QString OpenedID;

    TfrmSampleWareQuery()
    {
        // The bracketed suffix is there on purpose: the window title keeps it, while the settings
        // key is the title without it.
        FormTitle = QStringLiteral("商品库存查询【样例】");
        QueryOptions = qoLoadOnShow | qoTree | qoUnits | qoSubtree;
        ColumnCount = cCount;
        // Captions hold Chinese text and are decoded as UTF-8; field names are plain ASCII, so
        // Latin-1 is enough.
        auto col = [this](int i, const char* cap, const char* field, int type) {
            ColCaptions[size_t(i)] = QString::fromUtf8(cap);
            ColFieldNames[size_t(i)] = QString::fromLatin1(field);
            ColDataTypes[size_t(i)] = type;
        };
        col(cCode, "商品编号", "UserCode", dpString);
        col(cName, "商品名称", "LongName", dpString);
        col(cQty, "库存数量", "Qty", dpQuantity);
        col(cPrice, "成本单价", "Price", dpPrice);
        col(cAmount, "库存金额", "Amount", dpCurrency);
        // Reads the same Qty field as cQty. It is typed as a string so that the unit text, not a
        // rounded number, fills the cell.
        col(cUnitQty, "数量(多单位)", "Qty", dpString);
        // Kind 2 turns the quantity into unit text such as 12箱2支; kind 1 below gives the relation
        // between the units, such as 1箱=12盒=144支.
        ColUnitKinds[cUnitQty] = 2;
        col(cRelation, "单位关系", "UnitName0", dpString);
        ColUnitKinds[cRelation] = 1;
        col(cCost, "进价", "Cost", dpPrice);
        // A masked column shows "..." in place of its value, so the stored costs must never appear
        // in the grid.
        ColMasked[cCost] = true;
        LinkColumnCount = 17;
        // The position in this array is the column id in the link grid: SelfID at 1, name and rate
        // pairs of the four units from 8 to 15, NodeSum at 16. Empty names only hold their places,
        // so inserting an entry would shift every id behind it.
        const char* link[17] = {"RecNo", "SelfID", "", "", "", "", "", "", "UnitName0", "UnitRate0",
                                "UnitName1", "UnitRate1", "UnitName2", "UnitRate2", "UnitName3", "UnitRate3", "NodeSum"};
        for (int i = 0; i < 17; ++i)
            LinkFieldNames[size_t(i)] = QString::fromLatin1(link[i]);
        tbRefresh->setVisible(true);
        tbList->setVisible(true);
    }

    bool LoadData() override
    {
        // Counted before the query runs, so a load that fails is counted too.
        ++Loads;
        int result = -1;
        // -1 is a query without rows: an empty list, not a failure.
        if (!DataModule1->TryCall(disp::ExecSQL, QStringLiteral("SELECT * FROM tv_sample_ware ORDER BY SelfID"), Var(result)) ||
            result < -1)
            return false;
        // Closed first because a refresh comes here with the data set still open from the previous
        // load; TryOpen then starts from a closed one.
        QueryDataSet->Close();
        QueryDataSet->RemoteServer = DataModule1->ComConnect;
        return DataModule1->TryOpen(QueryDataSet);
    }

    // Notes the id instead of opening a window. It reads the current record of ShowDataSet, so the
    // base must have moved that record to the grid's row before calling.
    void OpenDetail() override { OpenedID = ShowDataSet->FieldByName(QStringLiteral("SelfID"))->AsString(); }

    QString cell(int id, int row) const { return MainGrid->GetCellByColID(id, row); }
    // Counts rows from 1, row 0 being the captions, up to the first one without a row number.
    // RowCount cannot serve here, since the grid is padded with blank rows to at least 28.
    int dataRows() const
    {
        int n = 0;
        while (!MainGrid->GetCellByColID(0, n + 1).isEmpty())
            ++n;
        return n;
    }
};

// Gives each test its own temporary home, server, sample table and unshown form. Tests call
// ShowQuery themselves, so they can change options, columns or data before the first load.
class QueryFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetExeDir(home.path());
        // The expected cell texts, such as 3.256 and 16.28, depend on the decimals set per kind of
        // number, so these go back to their defaults first.
        ResetKindDecimals();
        InstallFormServices();
        // One class with two leaves, and one leaf directly at the root. Ids grow by five
        // characters a level, ParentID is the id less its last five, and NodeSum is the number of
        // children, so 0 marks a leaf. Amount is Qty times Price, as in 1730 * 0.5 = 865.
        server.sql(QStringLiteral(
            "CREATE TABLE tv_sample_ware (SelfID TEXT, ParentID TEXT, NodeSum INTEGER, UserCode TEXT, LongName TEXT, "
            "Qty REAL, Price REAL, Amount REAL, Cost REAL, UnitName0 TEXT, UnitRate0 REAL, UnitName1 TEXT, "
            "UnitRate1 REAL, UnitName2 TEXT, UnitRate2 REAL, UnitName3 TEXT, UnitRate3 REAL);"
            "INSERT INTO tv_sample_ware VALUES "
            "('00001','00000',2,'A','文具类',0,0,0,0,'',0,'',0,'',0,'',0),"
            "('0000100001','00001',0,'A01','铅笔',1730,0.5,865,0.3,'支',1,'盒',12,'箱',144,'',0),"
            "('0000100002','00001',0,'A02','钢笔',20,12.5,250,8,'支',1,'',0,'',0,'',0),"
            "('00002','00000',0,'B01','笔记本',5,3.256,16.28,2,'本',1,'',0,'',0,'',0);"));
        // If this fails the test body is skipped but TearDown still runs, with form still null,
        // which its delete tolerates.
        ASSERT_TRUE(testkit::connectClient(server));
        form = new TfrmSampleWareQuery;
        form->resize(1024, 693);
    }
    void TearDown() override
    {
        // Deleted before the client disconnects, because its data set uses the connection. A form
        // that already freed itself has left the pointer null, and the delete does nothing.
        delete form.data();
        testkit::disconnectClient();
        // Ends scripted message boxes here, so that a test which turned them on need not do it and
        // a failed one does not pass them on.
        seam::scriptModal(false);
        SetExeDir(QString());
    }

    testkit::TempHome home;
    testkit::TestServer server;
    // A guarded pointer, since the form may delete itself on closing; it then turns null, which
    // tests check and TearDown relies on.
    QPointer<TfrmSampleWareQuery> form;
};

TEST_F(QueryFormTest, LoadsRootLevelWithDrillDownMarksAndFormatting)
{
    form->ShowQuery(12, QString(), QString(), QStringLiteral("00000"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("商品库存查询【样例】"));
    EXPECT_EQ(form->GetCaptionKey(), QStringLiteral("商品库存查询"));
    ASSERT_EQ(form->dataRows(), 2);
    EXPECT_EQ(form->MainGrid->RowCount(), 28);   // at least 28 rows
    // The class has NodeSum 2 and gets the arrow; the leaf in row 2 has NodeSum 0 and shows its
    // bare number.
    EXPECT_EQ(form->cell(0, 1), QStringLiteral("1 ↓"));
    EXPECT_EQ(form->cell(TfrmSampleWareQuery::cName, 1), QStringLiteral("文具类"));
    EXPECT_EQ(form->cell(0, 2), QStringLiteral("2"));
    EXPECT_EQ(form->cell(TfrmSampleWareQuery::cName, 2), QStringLiteral("笔记本"));
    EXPECT_EQ(form->cell(TfrmSampleWareQuery::cPrice, 2), QStringLiteral("3.256"));
    EXPECT_EQ(form->cell(TfrmSampleWareQuery::cAmount, 2), QStringLiteral("16.28"));
    // The stored cost is 2, hidden by the mask.
    EXPECT_EQ(form->cell(TfrmSampleWareQuery::cCost, 2), QStringLiteral("..."));
    EXPECT_EQ(form->MainGrid->GetCellByColID(0, 0), QStringLiteral("行号"));
    // The link grid carries the record number and the id.
    EXPECT_EQ(form->MainGrid->LinkGrid()->GetCellByColID(1, 2), QStringLiteral("00002"));
}

TEST_F(QueryFormTest, ColumnsAndTheClassTreeShowTheirWholeTexts)
{
    // A code longer than its column was given, and a class name longer than the tree is wide:
    // the column widens to it, the tree scrolls rather than cutting the name.
    server.sql(QStringLiteral("UPDATE tv_sample_ware SET UserCode = 'TS000123456789', LongName = '全部办公与学习用品文具类' WHERE SelfID = '00001'"));
    form->ShowQuery(12, QString(), QString(), QStringLiteral("00000"));
    TStringExGrid* g = form->MainGrid;
    const QFontMetrics fm(g->font());
    for (int id : {int(TfrmSampleWareQuery::cCode), int(TfrmSampleWareQuery::cName)}) {
        // Widths and cells are addressed by position, not by column id, so the id is translated
        // first.
        const int pos = g->IndexOfColID(id);
        EXPECT_GE(g->ColWidths(pos), fm.horizontalAdvance(g->Cells(pos, 1))) << g->Cells(pos, 1).toStdString();
    }
    // The class tree is read from this table, apart from the ware table behind the grid, so it
    // needs a long name of its own.
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, IndexID, LongName) VALUES "
                              "('00001','00000',1,1,'全部办公与学习用品及各类文具耗材'),('0000100001','00001',0,2,'铅笔')"));
    form->LoadClassTree(QStringLiteral("00000"), QLatin1Char('P'), QString());
    QTreeWidget* tree = form->TreeView;
    // Shown, and its events processed, so that the tree has been laid out before its column width
    // is compared with the texts.
    tree->show();
    QApplication::processEvents();
    EXPECT_GT(tree->topLevelItemCount(), 0);
    EXPECT_EQ(tree->textElideMode(), Qt::ElideNone);
    // Walks nodes at every depth. The indentation of deeper nodes is not added, so this is a lower
    // bound for the width.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        EXPECT_GE(tree->columnWidth(0), tree->fontMetrics().horizontalAdvance((*it)->text(0))) << (*it)->text(0).toStdString();
}

// A hidden column with shown columns behind it: only it is a system column, and the saved-layout
// step, which hides every system column, leaves its neighbour shown.
TEST_F(QueryFormTest, AHiddenColumnInTheMiddleLeavesItsNeighbourShown)
{
    // Set before ShowQuery, so that the columns are already built with the hidden one among them.
    form->ColHidden[TfrmSampleWareQuery::cPrice] = true;
    form->ShowQuery(0, QString(), QString(), QStringLiteral("00000"));
    TStringExGrid* g = form->MainGrid;
    const int price = g->IndexOfColID(TfrmSampleWareQuery::cPrice), amount = g->IndexOfColID(TfrmSampleWareQuery::cAmount);
    EXPECT_TRUE(g->GridCols()->Items(price)->IsSystemID);
    EXPECT_LT(g->ColWidths(price), 1);
    EXPECT_FALSE(g->GridCols()->Items(amount)->IsSystemID);
    // The position of the amount column is looked up again afterwards, because applying a layout
    // may move columns.
    LoadColLayout(g, QStringLiteral("1"));
    EXPECT_GT(g->ColWidths(g->IndexOfColID(TfrmSampleWareQuery::cAmount)), 0);
}

TEST_F(QueryFormTest, FailedFirstLoadShowsNothingAndClosesWithOption2)
{
    // Without its table the statement fails on the server, so LoadData returns false on the very
    // first load.
    server.sql(QStringLiteral("DROP TABLE tv_sample_ware"));
    form->QueryOptions |= qoCloseOnFail;
    EXPECT_EQ(form->ShowQuery(12, QString(), QString(), QStringLiteral("00000")), 1);
    EXPECT_FALSE(form->isVisible());
    // Qt holds deferred deletions back until control returns to an event loop, which a test never
    // does, so they are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

TEST_F(QueryFormTest, EmptyResultStillGives28RowsAndABadFilterRaises)
{
    form->ShowQuery(12, QString(), QString(), QStringLiteral("00000"));
    // The open bracket makes the expression impossible to parse. TryApplyFilter reports that as
    // false, while FillGrid throws, so a caller of FillGrid must expect an exception.
    form->BaseFilter = QStringLiteral("LongName = (");
    EXPECT_FALSE(form->TryApplyFilter());
    EXPECT_ANY_THROW(form->FillGrid());
    // Cleared before the refresh, which fills the grid again and would otherwise meet the same bad
    // filter.
    form->BaseFilter.clear();
    server.sql(QStringLiteral("DELETE FROM tv_sample_ware"));
    // Called directly, so the reload is done when it returns; the refresh button goes through a
    // posted event instead.
    form->RefreshMessage();
    EXPECT_EQ(form->MainGrid->RowCount(), 28);
    EXPECT_EQ(form->dataRows(), 0);
}

TEST_F(QueryFormTest, EnterDrillsDownEscReturnsEnterOnLeafOpensDetail)
{
    form->ShowQuery(12, QString(), QString(), QStringLiteral("00000"));
    form->MainGrid->setFocus();
    form->MainGrid->SetRow(1);
    // Row 1 is the class 00001, which has children, so Enter moves into it instead of opening it.
    QTest::keyClick(form->MainGrid, Qt::Key_Return);
    EXPECT_EQ(form->CurrentNodeID, QStringLiteral("00001"));
    ASSERT_EQ(form->dataRows(), 2);
    EXPECT_EQ(form->cell(TfrmSampleWareQuery::cName, 1), QStringLiteral("铅笔"));
    EXPECT_EQ(form->Loads, 1);   // tree moves re-filter the loaded rows

    // Row 2 is now 0000100002, a leaf, so the same key ends in OpenDetail.
    form->MainGrid->SetRow(2);
    QTest::keyClick(form->MainGrid, Qt::Key_Return);
    EXPECT_EQ(form->OpenedID, QStringLiteral("0000100002"));

    // Going up cuts the last five characters of the current node: 00001 becomes the root 00000.
    QTest::keyClick(form->MainGrid, Qt::Key_Escape);
    EXPECT_EQ(form->CurrentNodeID, QStringLiteral("00000"));
    EXPECT_EQ(form->dataRows(), 2);
    EXPECT_EQ(form->MainGrid->Row(), 1);   // back on the class it entered
    QTest::keyClick(form->MainGrid, Qt::Key_Escape);   // at the root: nothing happens
    EXPECT_EQ(form->CurrentNodeID, QStringLiteral("00000"));
}

TEST_F(QueryFormTest, ListModeShowsLeavesOfTheCurrentSubtree)
{
    form->ShowQuery(12, QString(), QString(), QStringLiteral("00000"));
    // The first ShowQuery had no filter and so began in tree mode; one trigger turns that to list
    // mode.
    form->tbList->trigger();
    EXPECT_FALSE(form->TreeMode);
    // The button names the mode that the next click leads to, so in list mode it offers the
    // standard view.
    EXPECT_EQ(form->tbList->text().left(2), QStringLiteral("标准"));
    // Both pens and the notebook, whatever their level; the class row drops out because its
    // NodeSum is 2.
    EXPECT_EQ(form->dataRows(), 3);   // leaves only
    EXPECT_EQ(form->cell(0, 1), QStringLiteral("1"));
    // Assigning the node changes nothing on screen by itself; FillGrid builds the filter from it
    // and refills the rows.
    form->CurrentNodeID = QStringLiteral("00001");
    form->FillGrid();
    EXPECT_EQ(form->dataRows(), 2);
    // The subtree is matched by the prefix of ParentID, which takes in leaves at any depth below
    // 00001. This part comes from qoSubtree; at the root it is left out.
    EXPECT_EQ(form->QueryDataSet->Filter(), QStringLiteral("NodeSum=0 AND ParentID LIKE '00001%'"));
}

TEST_F(QueryFormTest, ExplicitFilterStartsInListModeAndFilters)
{
    // The value arrives already in quotes and is used as it is. A02 lies inside class 00001, so a
    // start in tree mode at the root, with ParentID=00000, would not have found it.
    form->ShowQuery(12, QStringLiteral("'A02'"), QStringLiteral("UserCode"), QStringLiteral("00000"));
    EXPECT_FALSE(form->TreeMode);
    ASSERT_EQ(form->dataRows(), 1);
    EXPECT_EQ(form->cell(TfrmSampleWareQuery::cName, 1), QStringLiteral("钢笔"));
}

TEST_F(QueryFormTest, RefreshRunsAfterTheCurrentEvent)
{
    form->ShowQuery(12, QString(), QString(), QStringLiteral("00000"));
    // Changed on the server alone; the rows held by the form stay old until the next load.
    server.sql(QStringLiteral("UPDATE tv_sample_ware SET LongName = '笔记本(新)' WHERE SelfID = '00002'"));
    form->tbRefresh->trigger();
    EXPECT_EQ(form->cell(TfrmSampleWareQuery::cName, 2), QStringLiteral("笔记本"));   // not yet
    // Delivers just this kind of event to just this form, so nothing else pending can run and blur
    // what caused the reload.
    QCoreApplication::sendPostedEvents(form, QueryRefreshEvent);
    EXPECT_EQ(form->cell(TfrmSampleWareQuery::cName, 2), QStringLiteral("笔记本(新)"));
    EXPECT_EQ(form->Loads, 2);

    // F5 in the grid refreshes even when the refresh button is hidden; the button does not.
    form->tbRefresh->setVisible(false);
    // The slot is called directly, to show that it checks for itself whether the button is
    // visible.
    form->tbRefreshClick();
    QCoreApplication::sendPostedEvents(form, QueryRefreshEvent);
    EXPECT_EQ(form->Loads, 2);
    QTest::keyClick(form->MainGrid, Qt::Key_F5);
    QCoreApplication::sendPostedEvents(form, QueryRefreshEvent);
    EXPECT_EQ(form->Loads, 3);
}

TEST_F(QueryFormTest, UnitMenuConvertsQuantities)
{
    form->ShowQuery(12, QString(), QString(), QStringLiteral("00000"));
    // The wares with several units are inside this class, so the grid is moved there without key
    // presses.
    form->CurrentNodeID = QStringLiteral("00001");
    form->FillGrid();
    EXPECT_TRUE(form->tbUnit->isVisible());
    // 1730 = 12 * 144 + 2. The remaining 2 do not fill a box of 12, so that unit is left out of
    // the text.
    EXPECT_EQ(form->cell(TfrmSampleWareQuery::cUnitQty, 1), QStringLiteral("12箱2支"));
    EXPECT_EQ(form->cell(TfrmSampleWareQuery::cRelation, 1), QStringLiteral("1箱=12盒=144支"));
    EXPECT_EQ(form->cell(TfrmSampleWareQuery::cUnitQty, 2), QStringLiteral("20支"));
    // Index 1 is the first unit above the base one: 1730 / 12 = 144.1667, now as one decimal
    // number and not split. The click also refills the cells, as the next checks show.
    form->PopupUnitClick(1);
    EXPECT_EQ(form->UnitIndex, 1);
    EXPECT_EQ(form->cell(TfrmSampleWareQuery::cUnitQty, 1), QStringLiteral("144.1667盒"));
    EXPECT_EQ(form->cell(TfrmSampleWareQuery::cRelation, 1), QStringLiteral("1盒=12支"));
    // A ware without that unit keeps its base unit.
    EXPECT_EQ(form->cell(TfrmSampleWareQuery::cUnitQty, 2), QStringLiteral("20支"));
}

TEST_F(QueryFormTest, ClassTreeSelectionFiltersAfterTheTimer)
{
    form->ShowQuery(12, QString(), QString(), QStringLiteral("00000"));
    // Tree rows as the class-tree query prepares them.
    TClientDataSet rows;
    // The tree is built from any data set with these fields, so this test needs no class rows on
    // the server.
    for (const char* f : {"SelfID", "ParentID", "LongName"})
        rows.AddFieldDef(QString::fromLatin1(f), wire::FieldType::String, 20);
    rows.AddFieldDef(QStringLiteral("NodeIndex"), wire::FieldType::Integer);
    rows.CreateDataSet();
    // The root has an empty ParentID and comes before its children. The other two name it as their
    // parent, so there is one top-level item with two below it.
    rows.AppendRecord({QStringLiteral("00000"), QString(), QStringLiteral("全部商品"), 0});
    rows.AppendRecord({QStringLiteral("00001"), QStringLiteral("00000"), QStringLiteral("文具类"), 1});
    rows.AppendRecord({QStringLiteral("00002"), QStringLiteral("00000"), QStringLiteral("本册类"), 2});
    form->TreeKind = QLatin1Char('P');
    form->TreeSelectID.clear();
    form->BuildClassTree(&rows);
    ASSERT_EQ(form->TreeView->topLevelItemCount(), 1);
    EXPECT_EQ(form->TreeView->topLevelItem(0)->childCount(), 2);
    EXPECT_TRUE(form->TreeReady);
    // Found by SelfID; the second argument names the field to compare.
    QTreeWidgetItem* node = form->FindTreeNode(QStringLiteral("00001"), QStringLiteral("SelfID"));
    ASSERT_TRUE(node);
    EXPECT_FALSE(form->TreeReady);   // finding a node suspends the selection handling
    // Must be set back by hand before selecting, or the selection below would neither write the
    // path nor start the timer.
    form->TreeReady = true;
    // Selecting updates the path at once but leaves the grid to the timer, so the filtering is a
    // separate, later step.
    form->TreeView->setCurrentItem(node);
    EXPECT_EQ(form->lblStatus->text(), QStringLiteral("路径：\\全部商品\\文具类"));
    EXPECT_TRUE(form->TimerTree->isActive());
    // Runs the timer's handler directly instead of waiting for it to fire.
    form->TimerTreeTimer();
    EXPECT_EQ(form->CurrentNodeID, QStringLiteral("00001"));
    EXPECT_EQ(form->cell(TfrmSampleWareQuery::cName, 1), QStringLiteral("铅笔"));
}

TEST_F(QueryFormTest, PrintVetoCollectsWareIdsAndDatesAndAsksForThePrintService)
{
    form->ShowQuery(12, QString(), QString(), QStringLiteral("00000"));
    // The smallest menu that can be created: it overrides MenuClick to do nothing and gives a
    // fixed style number.
    struct Menu : TPrintPopupMenu
    {
        void MenuClick(QAction*) override {}
        int StyleNo() const override { return 1; }
    } menu;
    EXPECT_TRUE(form->PrintPopupMenuBeforePrint(&menu));
    // Ids are taken from the rows on show, so at the root this is the class and the notebook,
    // without the pens inside the class. Each id is quoted, ready for an SQL list.
    EXPECT_EQ(menu.PrintIDInfo.WareIDList, QStringLiteral("'00001','00002'"));
    EXPECT_EQ(menu.PrintIDInfo.OperatorName, QStringLiteral("系统管理员"));
    // Asserted, not just expected, because the next lines index into the list.
    ASSERT_EQ(menu.PrintDataSets.size(), 1);
    EXPECT_EQ(menu.PrintDataSets[0].TableName, QStringLiteral("日期条件"));
    ASSERT_NE(menu.PrintDataSets[0].DataSet, nullptr);
    EXPECT_EQ(menu.PrintDataSets[0].DataSet->FieldCount(), 2);
    // From here message boxes take queued answers and do not wait for a user. The answer has to be
    // queued before the action that asks, as trigger returns only after the box is done.
    seam::scriptModal(true);
    seam::queueAnswer(QStringLiteral("myok"));
    form->tbPrint->trigger();
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("尚不可用")));
    // A caption with "分布" has no column set-up.
    form->setWindowTitle(QStringLiteral("商品分布"));
    seam::queueAnswer(QStringLiteral("myok"));
    form->tbSetupClick();
    // value(0) gives an empty entry if nothing was asked, so the comparison fails instead of the
    // index going out of range.
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("动态列的报表，因为表头是由基本信息自动生成，所以不能进行列配置！"));
}

TEST_F(QueryFormTest, ScreenshotOfTheSampleForm)
{
    form->ShowQuery(12, QString(), QString(), QStringLiteral("00000"));
    QApplication::processEvents();
    // Pictures are written only when this variable names a directory; otherwise the forms are
    // still drawn and checked.
    const QString out = QString::fromLocal8Bit(qgetenv("MERX_SHOT_DIR"));
    const QImage img = form->grab().toImage();
    EXPECT_FALSE(img.isNull());
    if (!out.isEmpty())
        img.save(out + QStringLiteral("/sample_query.png"));
    // The edition's bottom-button look: the toolbar becomes a row of buttons.
    const int brand = BrandMode;
    // The mode is read while a form is constructed, so it is set just around the constructor and
    // put back at once. The first form, built earlier, keeps its toolbar.
    BrandMode = 2;
    TfrmSampleWareQuery bottom;
    BrandMode = brand;
    bottom.resize(1024, 693);
    bottom.ShowQuery(12, QString(), QString(), QStringLiteral("00000"));
    bottom.FormActivate();
    QApplication::processEvents();
    // isHidden looks at the widget's own flag, so the answer does not depend on whether its
    // parents are on screen.
    EXPECT_TRUE(bottom.TBToolbar1->isHidden());
    EXPECT_FALSE(bottom.pnlButtomBar->isHidden());
    const QImage img2 = bottom.grab().toImage();
    if (!out.isEmpty())
        img2.save(out + QStringLiteral("/sample_query_bottom.png"));
    // Each bottom button is found by the name of its action with bb_ in front.
    ASSERT_TRUE(bottom.findChild<TXpBitBtn*>(QStringLiteral("bb_tbRefresh")));
    EXPECT_EQ(bottom.tbRefresh->text(), QStringLiteral("刷新(F5)"));
    // The hidden toolbar's keys (F1, F5, F12, Ctrl+F ...) are held by the form itself.
    QList<QKeySequence> held;
    // A hidden toolbar would take its shortcuts with it, so the form must carry the actions
    // itself; their keys are collected here for the comparison.
    for (QAction* a : bottom.actions())
        held << a->shortcut();
    // Actions without a shortcut and those with Alt keys are passed over; every other one must be
    // among the form's own.
    for (QAction* a : bottom.TBToolbar1->Items())
        if (!a->shortcut().isEmpty() && !a->shortcut().toString().startsWith(QLatin1String("Alt+")))
            EXPECT_TRUE(held.contains(a->shortcut())) << a->objectName().toStdString();
    // Every visible bottom button is wide enough for its caption.
    for (auto* b : bottom.pnlButtomBar->findChildren<TXpBitBtn*>())
        if (!b->isHidden()) {
            QString cap = b->text();
            // The ampersand marks the access key and is not drawn, so it must not count towards
            // the width.
            cap.remove(QLatin1Char('&'));
            EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(cap)) << b->objectName().toStdString();
        }
}

TEST_F(QueryFormTest, ClassTreeFromTheServerSelectsTheAskedNode)
{
    // Three levels below the root: 00001, then 0000100001, then 000010000100001. The node asked
    // for sits in the middle, so finding it takes a search below the first level.
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, IndexID, LongName) VALUES "
                              "('00001','00000',2,1,'文具类'),('0000100001','00001',1,2,'笔类'),('00002','00000',1,3,'本册类'),"
                              "('000010000100001','0000100001',0,4,'铅笔')"));
    form->ShowQuery(12, QString(), QString(), QStringLiteral("00000"));
    // The last argument is the id to select once the tree is built; an empty one, as in the later
    // call, asks for none.
    form->LoadClassTree(QStringLiteral("00000"), QLatin1Char('P'), QStringLiteral("0000100001"));
    EXPECT_TRUE(form->TreeLoaded);
    EXPECT_TRUE(form->TreeReady);
    ASSERT_TRUE(form->TreeView->currentItem());
    EXPECT_EQ(form->TreeView->currentItem()->text(0), QStringLiteral("笔类"));
    // Each tree item carries a record with its ids besides the visible text, and NodeRec reads it
    // back.
    EXPECT_EQ(TfrmBaseQueryForm::NodeRec(form->TreeView->currentItem()).ParentID, QStringLiteral("00001"));
    EXPECT_EQ(form->GetTreePath(), QStringLiteral("路径：\\全部商品\\文具类\\笔类"));
    EXPECT_FALSE(form->TimerTree->isActive());   // selecting by code starts no refresh

    // The user switched class trees off: the tree stays hidden and is not fetched.
    NoBaseTree = true;
    // Reset by hand, because the first load left it true and the check below would otherwise prove
    // nothing.
    form->TreeLoaded = false;
    form->LoadClassTree(QStringLiteral("00000"), QLatin1Char('P'), QString());
    // A global switch, so it is turned back before the checks.
    NoBaseTree = false;
    EXPECT_TRUE(form->TreeView->isHidden());
    EXPECT_FALSE(form->TreeLoaded);
}

TEST_F(QueryFormTest, CompanySelectorForAHeadOfficeOperator)
{
    server.sql(QStringLiteral("INSERT INTO AAAAACD (SelfID, ParentID, NodeSum, LongName) VALUES ('00002','00000',0,'分公司'),"
                              "('00003','00000',0,'已删除公司')"));
    // Marked as deleted but still in the table, to show that the selector skips such companies.
    server.sql(QStringLiteral("UPDATE AAAAACD SET Deleted = 1 WHERE SelfID = '00003'"));
    // The selector is offered when the operator's own company is the head office, so both ids are
    // made equal.
    DataModule1->CompanyID = DataModule1->HeadOfficeID = QStringLiteral("00001");
    form->LoadCompanyList(QString());
    EXPECT_FALSE(form->cbxCompany->isHidden());
    // The entry for all companies, the head office that the account set already has, and 00002.
    ASSERT_EQ(form->cbxCompany->count(), 3);
    EXPECT_EQ(form->cbxCompany->itemText(0), QStringLiteral("全部公司"));
    EXPECT_EQ(form->cbxCompany->currentIndex(), 0);
    // Starts with a value that is no company, so a call that left it untouched would be noticed.
    QString id = QStringLiteral("x");
    form->GetCompanyID(id);
    EXPECT_EQ(id, QString());   // all companies
    form->LoadCompanyList(QStringLiteral("00002"));
    form->GetCompanyID(id);
    EXPECT_EQ(id, QStringLiteral("00002"));

    // A single visible company: no selector, the operator's company.
    server.sql(QStringLiteral("DELETE FROM AAAAACD WHERE SelfID = '00002'"));
    // A fresh form, because the first one already shows its selector from the earlier lists.
    TfrmSampleWareQuery other;
    other.LoadCompanyList(QString());
    EXPECT_TRUE(other.cbxCompany->isHidden());
    other.GetCompanyID(id);
    EXPECT_EQ(id, QStringLiteral("00001"));
}

TEST_F(QueryFormTest, ClosingKeepsTheTreeWidthOnlyWhenShown)
{
    form->ShowQuery(12, QString(), QString(), QStringLiteral("00000"));
    // Hidden before closing, so there is no width worth keeping and the setting must stay
    // unwritten.
    form->TreeView->setVisible(false);
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());   // the form frees itself
    // Settings are filed under the title without its bracketed suffix. The second argument comes
    // back when the key is absent, so "none" means that nothing was saved.
    EXPECT_EQ(ReadClientIni(QStringLiteral("商品库存查询"), QStringLiteral("none"), QStringLiteral("TreeViewWidth")),
              QStringLiteral("none"));
    // Held by a plain pointer and never deleted here, since closing the form schedules its
    // deletion; it must not be used after the deferred deletions are delivered below.
    auto* f2 = new TfrmSampleWareQuery;
    f2->ShowQuery(12, QString(), QString(), QStringLiteral("00000"));
    ASSERT_FALSE(f2->TreeView->isHidden());
    f2->close();
    // The width is already written when close returns, before the form is freed.
    EXPECT_NE(ReadClientIni(QStringLiteral("商品库存查询"), QStringLiteral("none"), QStringLiteral("TreeViewWidth")),
              QStringLiteral("none"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(QueryFormTest, ToolbarTextOrImagesOnly)
{
    // Read during construction, so each form keeps the look in force when it was built: 2 gives
    // images alone, 1 text alone. The mode goes back to 0 before any check.
    ToolShowMode = 2;
    TfrmSampleWareQuery images;
    ToolShowMode = 1;
    TfrmSampleWareQuery text;
    ToolShowMode = 0;
    EXPECT_EQ(images.tbFind->text(), QString());
    EXPECT_EQ(text.tbFind->text(), QStringLiteral("查找"));
    EXPECT_EQ(text.TBToolbar1->toolButtonStyle(), Qt::ToolButtonTextOnly);
}

TEST_F(QueryFormTest, ExpenseTypesAndGridMenuRights)
{
    QComboBox combo;
    combo.addItem(QStringLiteral("旧"));
    // The table may or may not exist in the account set. Where it is missing, the failing query is
    // tested first and must leave the old entry in the box; then the table is created.
    if (server.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'AAAAADX'")).toInt() == 0) {
        form->LoadFareTypeItems(&combo);   // the query fails: nothing changes
        EXPECT_EQ(combo.count(), 1);
        server.sql(QStringLiteral("CREATE TABLE AAAAADX (TableName TEXT, LongName TEXT)"));
    }
    // Earlier entries of this type are removed so the count is known. The row named Other must not
    // turn up in the list.
    server.sql(QStringLiteral("DELETE FROM AAAAADX WHERE TableName = 'FareTypeInfo';"
                              "INSERT INTO AAAAADX (TableName, LongName) VALUES ('FareTypeInfo','运费'),('FareTypeInfo','装卸费'),('Other','x')"));
    form->LoadFareTypeItems(&combo);
    // A blank entry plus the two types; the old entry is gone because a successful load replaces
    // the contents.
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), QString());
    EXPECT_EQ(combo.itemText(2), QStringLiteral("装卸费"));

    testkit::OperatorRights rights({{12, 6}});   // may export (6), no custom columns (7)
    QObject exportItem, customItem, other;
    exportItem.setObjectName(QStringLiteral("HMenuItem4"));
    customItem.setObjectName(QStringLiteral("HMenuItem10"));
    other.setObjectName(QStringLiteral("HMenuItem1"));
    // Set directly because ShowQuery is not called here; the rights are looked up under this
    // number.
    form->ModuleID = 12;
    seam::scriptModal(true);
    // One answer is enough, since one of the three clicks may ask.
    seam::queueAnswer(QStringLiteral("myok"));
    bool can = true;
    // The flag is passed in and out: an allowed item leaves it true, a refused one sets it to
    // false.
    form->MainGridClickMenuEvent(&exportItem, can);
    EXPECT_TRUE(can);
    form->MainGridClickMenuEvent(&customItem, can);
    EXPECT_FALSE(can);
    // The refusal left it false, so it is raised again for the next item.
    can = true;
    form->MainGridClickMenuEvent(&other, can);
    EXPECT_TRUE(can);
    // Only the refused custom columns told the user why.
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, QStringLiteral("您没有使用此项功能的权限！"));
}

TEST_F(QueryFormTest, MdiChildOpensMaximised)
{
    QMdiArea area;
    area.resize(1200, 800);
    area.show();
    AutoMaxWindows = true;
    // The area wraps the form in a sub-window and becomes its owner, which is how the form finds
    // out that it is an MDI child.
    QMdiSubWindow* sub = area.addSubWindow(form);
    EXPECT_TRUE(form->IsMdiChild());
    form->ShowQuery(12, QString(), QString(), QStringLiteral("00000"));
    QApplication::processEvents();
    EXPECT_TRUE(sub->isMaximized());
    // Taken out before the area goes out of scope, because the area deletes what it owns; the form
    // goes back to the fixture, whose TearDown deletes it.
    area.removeSubWindow(form);
    form->setParent(nullptr);
}

// ---- plain rules ----------------------------------------------------------------------

TEST(QueryRules, FilterText)
{
    struct Case { int opts; bool tree; QString node, base, ff, fv, expect; };
    // The parts are joined in a fixed order: base filter, tree or list condition, then field and
    // value. Without qoTree there is no middle part, and a field without a value adds nothing.
    const Case cases[] = {
        {qoLoadOnShow, true, "00000", "", "", "", ""},
        {qoTree, true, "00001", "", "", "", "ParentID=00001"},
        {qoTree, false, "00001", "", "", "", "NodeSum=0"},
        {qoTree | qoSubtree, false, "00001", "", "", "", "NodeSum=0 AND ParentID LIKE '00001%'"},
        {qoTree | qoSubtree, false, "00000", "", "", "", "NodeSum=0"},
        {qoTree, true, "00000", "Deleted=0", "ClientID", "'00003'", "Deleted=0 AND ParentID=00000 AND ClientID='00003'"},
        {qoLoadOnShow, true, "00000", "", "ClientID", "", ""},
        // An unquoted id is quoted: letters, leading zeros and a quote of its own stay text.
        {qoLoadOnShow, true, "00000", "", "SelfID", "W1", "SelfID='W1'"},
        {qoLoadOnShow, true, "00000", "", "SelfID", "0000100001", "SelfID='0000100001'"},
        {qoLoadOnShow, true, "00000", "", "SelfID", "O'B", "SelfID='O''B'"},
    };
    for (const Case& c : cases) {
        TQueryFilterInput in;
        in.Options = c.opts;
        in.TreeMode = c.tree;
        in.CurrentNodeID = c.node;
        in.BaseFilter = c.base;
        in.FilterField = c.ff;
        in.FilterValue = c.fv;
        EXPECT_EQ(BuildQueryFilter(in), c.expect);
    }
}

// Each shown column as wide as its widest text of the first 1000 rows (caption included, 12 more
// for the padding, 360 at most), never narrower than it was: a text measured for one column
// widens every other column that shows it, and a column at the limit stays there.
TEST(QueryRules, ColumnsWidenToTheirWidestTexts)
{
    // Both texts are captured by reference below, so they must outlive the columns. Sixty wide
    // characters are sure to pass the limit of 360.
    const QString figure = QStringLiteral("1234567.89"), memo = QString(60, QChar(0x6587));
    struct Column
    {
        const char* caption;
        std::function<QString(int row)> text;
    } columns[] = {
        {"数量", [&](int r) { return r == 5 ? figure : QStringLiteral("0"); }},   // the widest once, among repeats
        {"金额", [&](int r) { return r == 7 ? figure : QString(); }},            // the same text, one cell only
        {"备注", [&](int r) { return r == 3 ? memo : QStringLiteral("短"); }},   // past the limit
        {"说明", [&](int r) { return r == 1100 ? memo : QString(); }},           // only below the measured rows
        {"很长很长的一个列标题", [](int) { return QStringLiteral("1"); }},        // the caption is the widest
        // Names and codes of every length in no order: the texts a narrower one cannot beat are
        // not measured, and the widths stay those of measuring every text.
        {"商品名称", [](int r) { return QStringLiteral("商品%1号 Ａ-%2").arg(r * 7919 % 100003).arg(QChar(0x4E00 + r % 500)); }},
        {"商品编码", [](int r) { return QStringLiteral("W%1.%2").arg(r * 104729 % 1000003).arg(r % 13 == 0 ? QStringLiteral("ſŁœ") : QString()); }},
        {"备注二", [](int r) { return r == 999 ? QStringLiteral("Привет мир ") + QString(r % 3, QLatin1Char('W')) : QStringLiteral("iii"); }},
    };
    TStringExGrid g;
    // The row-number column comes first, so grid position n belongs to entry n - 1 of the columns
    // above.
    QStringList captions{QStringLiteral("序号")};
    for (const Column& c : columns)
        captions << QString::fromUtf8(c.caption);
    ASSERT_TRUE(g.InitColumns(int(captions.size()), QStringList(), captions));
    // More than the 1000 rows measured, so the long text in row 1100 exists but must not count.
    g.SetRowCount(1200);
    for (int pos = 1; pos < g.ColCount(); ++pos) {
        // A narrow start, so that the widening decides the result; 8 is also the lower bound in
        // the check below.
        g.SetColWidths(pos, 8);
        for (int r = 1; r < g.RowCount(); ++r)
            g.SetCells(pos, r, columns[pos - 1].text(r));
    }
    WidenColumnsToText(&g);
    const QFontMetrics fm(g.font());
    for (int pos = 1; pos < g.ColCount(); ++pos) {
        // Captions are drawn in a font of their own and may have several lines separated by a bar;
        // the widest single line counts, not the whole string.
        const QFontMetrics title(g.GridCols()->Items(pos)->TitleFont);
        int need = 0;
        for (const QString& line : g.Cells(pos, 0).split(QLatin1Char('|')))
            need = std::max(need, title.horizontalAdvance(line) + 12);
        // Measures every text the slow way, as the reference for the shortcuts that the function
        // may take.
        for (int r = 1; r <= 1000; ++r)
            need = std::max(need, fm.horizontalAdvance(g.Cells(pos, r)) + 12);
        EXPECT_EQ(g.ColWidths(pos), std::max(8, std::min(need, 360))) << columns[pos - 1].caption;
    }
    // The figure stands in a single cell here and was also measured for the column before, so a
    // width remembered from there must still widen this column.
    EXPECT_EQ(g.ColWidths(2), fm.horizontalAdvance(figure) + 12);
    EXPECT_EQ(g.ColWidths(3), 360);

    // The widths kept from that fill serve the same texts in the same font only: in a larger
    // font, the figure's column widens to the figure as that font shows it.
    QFont larger = g.font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    g.setFont(larger);
    WidenColumnsToText(&g);
    EXPECT_EQ(g.ColWidths(2), std::min(QFontMetrics(larger).horizontalAdvance(figure) + 12, 360));
    // Guards against a width remembered from the smaller font, which would pass unnoticed if the
    // new width were merely not smaller.
    EXPECT_GT(g.ColWidths(2), fm.horizontalAdvance(figure) + 12);
}

TEST(QueryRules, UnitsAndTreeUp)
{
    ResetKindDecimals();
    // The base unit comes first with rate 1, then each unit with its number of base units. The
    // empty fourth one becomes invalid but gets rate 1 instead of 0, so dividing by it stays
    // possible.
    TRowUnits u{MakeRowUnit("支", "1"), MakeRowUnit("盒", "12"), MakeRowUnit("箱", "144"), MakeRowUnit("", "0")};
    EXPECT_EQ(SplitUnitQuantity(1730, u, 0), QStringLiteral("12箱2支"));
    EXPECT_EQ(SplitUnitQuantity(1730, u, 1), QStringLiteral("144.1667盒"));
    EXPECT_EQ(SplitUnitQuantity(5, u, 0), QStringLiteral("5支"));
    // Zero gives an empty text, not a zero with a unit.
    EXPECT_EQ(SplitUnitQuantity(0, u, 0), QString());
    EXPECT_EQ(UnitRelationText(u, 0), QStringLiteral("1箱=12盒=144支"));
    // With a unit chosen, only that unit is set against the base one; index 0 lists the whole
    // chain, where 144 / 12 gives the 12 boxes.
    EXPECT_EQ(UnitRelationText(u, 2), QStringLiteral("1箱=144支"));
    // Text that is not a number passes through unchanged.
    EXPECT_EQ(FormatUnitText("abc", u, 0, 0), QStringLiteral("abc"));
    EXPECT_EQ(u[3].Rate, 1);
    EXPECT_FALSE(u[3].Valid);
    // Five characters are cut for each level, and the root stays where it is, so going up can be
    // repeated without harm.
    EXPECT_EQ(TreeUpID("0000100002", "00000"), QStringLiteral("00001"));
    EXPECT_EQ(TreeUpID("00001", "00000"), QStringLiteral("00000"));
    EXPECT_EQ(TreeUpID("00000", "00000"), QStringLiteral("00000"));
}

} // namespace
