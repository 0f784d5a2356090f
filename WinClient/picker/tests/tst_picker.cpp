// The picker against a real server with a ware tree of a few thousand wares: every kind opens,
// levels are browsed, searches and type-ahead, choosing one, many, All and combo wares, the
// records per kind, the remembered position, the geometry per kind, the direct lookup and the
// add-editor path.
#include "helper_picker.h"
#include "MasterDataFixture.h"
#include "TempHome.h"
#include "ClientDataSet.h"
#include "uDataModule.h"
#include "Dispatch.h"
#include "uExEdit.h"
#include "uLocalSettings.h"
#include "uPickerServices.h"
#include "uSeams.h"
#include "uSelectBasicForm.h"
#include "uSelectDialogs.h"
#include "uStringExGrid.h"
#include "uGridCol.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_BillTypes.h"
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

using pickertest::Call;
using pickertest::pick;
using pickertest::PickRun;

namespace {

// A cell by column id (a hidden column moves to the end of the grid).
QString cell(TfrmSelectBasic* f, int col, int row) { return f->MainGrid->GetCellByColID(col, row); }
// Starts at row 1 because row 0 is the header, and asks the form about each row because the grid
// is padded with blank ones: even an empty list has 28 grid rows or more, so RowCount says nothing
// about the number of records.
int dataRows(TfrmSelectBasic* f)
{
    int n = 0;
    for (int r = 1; r < f->MainGrid->RowCount(); ++r)
        if (f->RowHoldsRecord(r))
            ++n;
    return n;
}
// Compares the record id kept in link column 1, not a visible cell, so hidden or moved columns do
// not matter. Gives -1 when the id is not listed; several tests hand the result straight to
// SetRow, so there the list must be the one that holds the record.
int rowOf(TfrmSelectBasic* f, const QString& id)
{
    for (int r = 1; r < f->MainGrid->RowCount(); ++r)
        if (f->LinkCell(1, r) == id)
            return r;
    return -1;
}
// Looks only at message boxes and matches a part of their text, so a picker or a quantity dialog
// with the same words does not count. Tests also use it the other way round, to show that no load
// ended in a "失败" message.
bool askedMessage(const PickRun& run, const QString& text)
{
    for (const seam::ModalRequest& r : run.asked)
        if (r.kind == QLatin1String("ShowMsg") && r.text.contains(text))
            return true;
    return false;
}
// Leaves root, context, options and bill type at the defaults of Call, so each test sets only what
// it is about.
Call call(char kind, char mode = '0', const QString& filter = {})
{
    Call c;
    c.kind = QLatin1Char(kind);
    c.mode = QLatin1Char(mode);
    c.filter = filter;
    return c;
}

// For its lifetime the client's session is logged in as the limited operator "00001" (made on
// first use, password "pw") holding the given rights on the client side.
class LimitedSession
{
public:
    LimitedSession(testkit::TestServer& server, const QList<std::pair<int, int>>& rights)
    {
        // One flag for the whole process: the tests share one server, so the operator and the
        // password have to be made only once. The inserts ignore rows that already exist.
        static bool made = false;
        int r = -1;
        if (!made) {
            server.sql(QStringLiteral("INSERT OR IGNORE INTO AAAAADG (SelfID, ParentID, NodeIndex, CodeName, LongName, CompanyID) "
                                      "VALUES ('00001', '00000', 1, 'W5', '王五', '00000');"
                                      "INSERT OR IGNORE INTO AAAAACV (PersonID) VALUES ('00001')"));
            // Sets the password before login() switches the session, because the login below needs
            // it.
            DataModule1->TryCall(disp::UserRightOperation, QStringLiteral("00000"), QStringLiteral("00001"), 2,
                                 QStringLiteral("00001"), QString(), QStringLiteral("pw"), Var(r));
            made = true;
        }
        login(QStringLiteral("00001"), QStringLiteral("pw"));
        // The rights are put on after the login and taken off before the next one, so they are
        // held only while the limited operator is the one logged in.
        m_rights = std::make_unique<testkit::OperatorRights>(rights);
    }
    // Undoes the constructor in reverse order. The client connection is shared by all tests here,
    // so without the login as "00000" the tests that follow would run as the limited operator.
    ~LimitedSession()
    {
        m_rights.reset();
        login(QStringLiteral("00000"), QString());
    }
    void allow(int module, int operation) { m_rights->allow(module, operation); }
    // Result of the last login. Tests assert it first, since with a failed login the masks and
    // switched-off buttons they look for would prove nothing.
    bool ok = false;

private:
    void login(const QString& id, const QString& pw) { ok = testkit::verifyOperator(*DataModule1, id, pw); }
    std::unique_ptr<testkit::OperatorRights> m_rights;
};

} // namespace

// All tests share one server with 2000 wares and one client connection, made once per suite. What
// a test changes beyond that must be put back by the test itself: SetUp resets the picker's cache,
// the configuration items and the two editor hooks, but not RunMode, PosMode, the other hooks or
// rows written to the server.
class PickerTest : public ::testing::Test
{
public:
    // The order matters: the client's directory is pointed at the temporary home before anything
    // can read or write settings, the server has to run before the fixture fills it, and the
    // client connects last. A failed connection is only noted here; SetUp turns it into a failure
    // of each test.
    static void SetUpTestSuite()
    {
        home = new testkit::TempHome;
        SetExeDir(home->path());
        server = new testkit::TestServer;
        fx = testkit::buildMasterDataFixture(*server, 2000);
        connected = testkit::connectClient(*server);
    }
    // Takes things down against the order of the setup: the client leaves before its server is
    // deleted, and the directory setting is cleared before the home behind it goes away.
    static void TearDownTestSuite()
    {
        testkit::disconnectClient();
        delete server;
        server = nullptr;
        SetExeDir(QString());
        delete home;
        home = nullptr;
    }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(connected);
        SetExeDir(home->path());
        // Drops the remembered positions and the kept forms. Without it a test would start where
        // the one before had stopped, and its outcome would depend on the order of the tests.
        ResetSelectBasicCache();
        // Every item starts switched off, so a test turns on just the items it needs and an early
        // exit cannot leak one into the next test.
        for (bool& b : SysConfigCache)
            b = false;
        // An empty hook stands for "no editor". The tests install lambdas that capture their
        // locals by reference; one left behind by a failed ASSERT would later write to variables
        // that no longer exist.
        OpenBasicInfoEditor = nullptr;
        EditBasicInfoWithRight = nullptr;
    }
    // pick() ends the scripting itself; this covers a test that turned it on directly and left
    // early.
    void TearDown() override { seam::scriptModal(false); }
    static void giveColoursAndSizes(const QString& Ware);

    static inline testkit::TempHome* home = nullptr;
    static inline testkit::TestServer* server = nullptr;
    static inline testkit::MasterDataFixture fx;
    static inline bool connected = false;
};

// Opens every kind once and chooses nothing, hence the false result although the form was shown.
// Caption, first two headings and the first filter entry must match exactly, while the number of
// records is only a lower limit.
TEST_F(PickerTest, EveryKindOpensWithItsCaptionAndColumns)
{
    struct Case
    {
        char kind;
        QString caption, col1, col2;
        int minRows;   // data rows at the root level of the fixture
    };
    const QString pos = PosName;
    // A minimum of 0 lets a kind pass whose list is empty in the fixture. The position row is
    // built from PosName, because that word is a variable of the client and not fixed text.
    const Case cases[] = {
        {'P', "库存商品选择框", "商品编号", "商品名称", 5},
        {'B', "往来单位选择框", "单位编号", "单位全名", 2},
        {'C', "分类客户选择框", "单位编号", "单位全名", 0},
        {'F', "运输单位选择框", "单位编号", "单位全名", 0},
        {'E', "职员选择框", "职员编号", "职员全名", 0},
        {'K', "仓库选择框", "仓库编号", "仓库全名", 3},
        {'O', pos + "选择框", pos + "编号", pos + "全名", 9},
        {'A', "请选择科目", "科目编号", "科目全名", 0},
        {'W', "请选择Ledrovan科目", "科目编号", "科目全名", 0},
        {'D', "部门选择框", "部门编号", "部门名称", 0},
        {'4', "车间选择框", "车间编号", "车间名称", 0},
        {'R', "服务区域选择框", "区域编号", "区域名称", 0},
        {'Z', "地区选择框", "地区编号", "地区名称", 0},
        {'U', "摘要选择框", "摘要编号", "摘要名称", 0},
        {'T', "代收代付选择框", "代收代付编号", "代收代付名称", 0},
        {'I', "请选择单据类型", "单据类型", "", 0},
        {'G', "分公司选择框", "分公司编号", "分公司全名", 0},
        {'1', "颜色组选择框", "颜色组编号", "颜色组全名", 0},
        {'2', "尺码组选择框", "尺码组编号", "尺码组全名", 0},
        {'3', "基本单位选择框", "单位编号", "单位名称", 0},
        {'L', "颜色选择框", "颜色条码", "颜色全名", 0},
        {'S', "尺码选择框", "尺码条码", "尺码全名", 0},
    };
    // Ties the table to the picker's own list of kinds: a kind added there fails here until it
    // gets a case.
    ASSERT_EQ(std::size(cases), size_t(PickerKinds().size()));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.kind));
        int rows = -1, gridRows = 0;
        QString h1, h2, filterItem0;
        const PickRun run = pick(call(c.kind), [&](TfrmSelectBasic* f) {
            rows = dataRows(f);
            gridRows = f->MainGrid->RowCount();
            h1 = cell(f, 1, 0);
            // The bill-type list has a single data column beside the row number, so its second
            // heading is read as empty, which is what its case expects.
            h2 = f->MainGrid->ColCount() > 2 ? cell(f, 2, 0) : QString();
            filterItem0 = f->cbxFiltr->itemText(0);
        });
        ASSERT_TRUE(run.shown);
        EXPECT_FALSE(run.result);
        EXPECT_EQ(run.caption, c.caption);
        EXPECT_EQ(h1, c.col1);
        EXPECT_EQ(h2, c.col2);
        EXPECT_GE(rows, c.minRows);
        EXPECT_GE(gridRows, 28);
        EXPECT_EQ(filterItem0, QStringLiteral("快速查询"));
        EXPECT_FALSE(askedMessage(run, QStringLiteral("失败")));
    }
}

// Walks down two levels and up again in three ways: Esc, a right click on a row and a right click
// below the rows. Depth and row count are noted on the way and compared at the end, so one wrong
// step shows up as a wrong list.
TEST_F(PickerTest, BrowsesLevelsDownAndUp)
{
    QList<int> depths;
    QList<int> counts;
    QString path1, path2, rowAfterUp, treeSel;
    int currentAfterUp = 0;
    const PickRun run = pick(call('P'), [&](TfrmSelectBasic* f) {
        // Root: the five top classes, each marked as a class.
        depths << f->FDepth;
        counts << dataRows(f);
        EXPECT_EQ(cell(f, 0, 1), QStringLiteral("1 ↓"));
        EXPECT_EQ(f->LinkCell(1, 2), fx.topClasses[1]);
        // Row 2 is the second top class, fx.topClasses[1], since grid rows count from 1 and the
        // fixture's list from 0.
        f->MainGrid->SetRow(2);
        f->tbSelectClick();   // into the second top class
        depths << f->FDepth;
        counts << dataRows(f);
        // FPath[n] holds the id of the class open at depth n. Ids grow by five characters per
        // level, so entering row 3 next must give this id followed by "00003".
        path1 = f->FPath[1];
        EXPECT_EQ(f->MainGrid->Row(), 1);
        EXPECT_FALSE(f->TimerTree->isActive());   // the tree follows without loading again
        f->MainGrid->SetRow(3);
        f->tbSelectClick();   // one level further
        depths << f->FDepth;
        counts << dataRows(f);
        path2 = f->FPath[2];
        int esc = Qt::Key_Escape;
        f->MainGridKeyDown(esc);   // Esc: up to level 1, with its row again
        depths << f->FDepth;
        // Row 3 was the row entered, so it has to be current again after going up; the class id
        // must be that of the level above.
        currentAfterUp = f->MainGrid->Row();
        rowAfterUp = f->FClassID;
        // The tree can be hidden. The text then stays empty and the comparison at the end is
        // skipped instead of failing.
        if (!f->TreeView->isHidden() && f->TreeView->currentItem())
            treeSel = TfrmBaseQueryForm::NodeRec(f->TreeView->currentItem()).SelfID;
        // A right click below the header goes up once more.
        const int y = f->MainGrid->RowHeights(0) + 3;
        // Checks the coordinates themselves: three pixels under the header must fall on a data
        // row, or the right clicks below would prove nothing.
        EXPECT_GE(f->MainGrid->MouseCoord(5, y).Y, 1);
        f->MainGridMouseDown(Qt::RightButton, 5, 2);   // on the header: nothing
        EXPECT_EQ(f->FDepth, 1);
        f->MainGridMouseDown(Qt::RightButton, 5, y);
        depths << f->FDepth;
        counts << dataRows(f);
        // Below the last row counts as below the header too: into a class and out again.
        f->MainGrid->SetRow(2);
        f->tbSelectClick();
        // RowCount includes the header, so this point lies at least a row's height and 40 pixels
        // past the last row. MouseCoord then reports no data row, and the click must still count
        // as one below the header.
        const int below = f->MainGrid->RowHeights(0) + f->MainGrid->RowCount() * f->MainGrid->RowHeights(1) + 40;
        EXPECT_LT(f->MainGrid->MouseCoord(5, below).Y, 1);
        f->MainGridMouseDown(Qt::RightButton, 5, below);
        EXPECT_EQ(f->FDepth, 0);
        f->GoUpLevel();   // at the root: closes without a choice
        EXPECT_FALSE(f->isVisible());
    });
    ASSERT_TRUE(run.shown);
    EXPECT_FALSE(run.result);
    // Five depths stand against four counts because the Esc step notes only its depth. Root 5
    // rows, second top class 5, its third class 8, and the root's 5 again after the right click.
    EXPECT_EQ(depths, (QList<int>{0, 1, 2, 1, 0}));
    EXPECT_EQ(counts, (QList<int>{5, 5, 8, 5}));
    EXPECT_EQ(path1, fx.topClasses[1]);
    EXPECT_EQ(path2, fx.topClasses[1] + QStringLiteral("00003"));
    EXPECT_EQ(currentAfterUp, 3);
    EXPECT_EQ(rowAfterUp, fx.topClasses[1]);
    if (!treeSel.isEmpty())
        EXPECT_EQ(treeSel, fx.topClasses[1]);
}

// Each search runs in its own picker from the root. The first part goes through the single edit
// and its filter type, the second through the panel of several edits, for wares and then for
// clients, whose panel is smaller.
TEST_F(PickerTest, SearchesByCodeNamePinyinAndBarcode)
{
    struct Case
    {
        const char* what;
        int type;   // filter type index
        QString text;
        QString mustHold;   // a SelfID the result holds
        int exact;          // expected number of rows, -1: at least one
    };
    // The type is the index in the filter box: 0 quick search, 1 code, 2 name. The pinyin case
    // leaves the number open. "W00012" with one more digit fits W000120 to W000129, hence ten
    // rows.
    const Case cases[] = {
        {"code", 1, fx.wareCode, fx.ware, 1},
        {"name", 2, fx.wareName, fx.ware, 1},
        {"pinyin", 0, fx.warePinyin, fx.ware, -1},
        {"barcode", 0, fx.wareBarcode, fx.ware, 1},
        {"code part", 1, QStringLiteral("W00012"), QString(), 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int rows = 0, holds = -1, depth = -1;
        bool addOn = true, addShown = false;
        pick(call('P'), [&](TfrmSelectBasic* f) {
            f->cbxFiltr->setCurrentIndex(c.type);
            f->edtFiltrValue->setText(c.text);
            f->edtFiltrValueButtonClick();
            rows = dataRows(f);
            if (!c.mustHold.isEmpty())
                holds = rowOf(f, c.mustHold);
            depth = f->FDepth;
            addOn = f->tbAdd->isEnabled();
            addShown = f->tbAdd->isVisible();
        });
        if (c.exact >= 0)
            EXPECT_EQ(rows, c.exact);
        else
            EXPECT_GE(rows, 1);
        if (!c.mustHold.isEmpty())
            EXPECT_GE(holds, 1);
        EXPECT_EQ(depth, 0);   // a search keeps the level
        // No adding after a search, and 增加 keeps its place among the buttons.
        EXPECT_FALSE(addOn);
        EXPECT_TRUE(addShown);
    }
    // The panel of five edits: code and name together; closed again, the quick search is back.
    int both = 0, none = 0;
    int panelHeight = 0;
    pick(call('P'), [&](TfrmSelectBasic* f) {
        // One click handler opens and closes the panel and notes the state in the button's Tag.
        // The title bar grows from 29 to 126 pixels for wares and to 53 for clients, and must be
        // back at 29 once closed.
        f->sbMoreFiltrClick();
        panelHeight = f->pnlTitle->height();
        EXPECT_EQ(f->sbMoreFiltr->property("Tag").toInt(), 1);
        f->edtFiltrValue->setText(fx.wareCode);
        f->edtFiltrValue1->setText(fx.wareName);
        // The edits narrow each other: code and name of the same ware leave one row, while the
        // same code with a name nobody has leaves none.
        f->edtFiltrValueButtonClick();
        both = dataRows(f);
        f->edtFiltrValue1->setText(QStringLiteral("没有这个名字"));
        f->edtFiltrValueButtonClick();
        none = dataRows(f);
        f->sbMoreFiltrClick();
        EXPECT_EQ(f->pnlTitle->height(), 29);
        // The open panel on the shown form: Enter moves down the edits; in the last one it searches.
        f->show();
        f->sbMoreFiltrClick();
        // Focus moves only on a form that is really shown, so the pending show and layout events
        // have to run before the Enter key is tried.
        QCoreApplication::processEvents();
        f->edtFiltrValue->setText(fx.wareCode);
        f->edtFiltrValue1->clear();
        f->edtFiltrValueKeyUp(f->edtFiltrValue, Qt::Key_Return);
        EXPECT_TRUE(f->edtFiltrValue1->hasFocus());
        // The list is still the empty one of the search for the missing name. Had Enter searched
        // by the code alone, one row would be here, as the next key proves.
        EXPECT_EQ(dataRows(f), 0);   // moved, not searched
        f->edtFiltrValueKeyUp(f->edtFiltrValue4, Qt::Key_Return);
        EXPECT_EQ(dataRows(f), 1);
        f->hide();
    });
    EXPECT_EQ(panelHeight, 126);
    EXPECT_EQ(both, 1);
    EXPECT_EQ(none, 0);
    // Kind B: telephone (third type) and the panel's two rows.
    int phoneRows = 0, bPanel = 0, panelRows = 0;
    bool specEdit = true;
    pick(call('B'), [&](TfrmSelectBasic* f) {
        EXPECT_EQ(f->cbxFiltr->itemText(3), QStringLiteral("电话过滤"));
        f->cbxFiltr->setCurrentIndex(3);
        f->edtFiltrValue->setText(fx.clientPhone);
        f->edtFiltrValueButtonClick();
        phoneRows = dataRows(f);
        f->sbMoreFiltrClick();
        bPanel = f->pnlTitle->height();
        specEdit = f->edtFiltrValue2->isEnabled();
        // Enter in the full-name edit searches: the specification edit below cannot take the focus.
        f->show();
        QCoreApplication::processEvents();
        f->edtFiltrValue->clear();
        f->edtFiltrValue1->setText(QStringLiteral("客户3"));
        // Edit 1 is the last one that can be used here because edit 2 is disabled, so Enter must
        // search at once instead of trying to move on.
        f->edtFiltrValueKeyUp(f->edtFiltrValue1, Qt::Key_Return);
        panelRows = dataRows(f);
        f->hide();
    });
    EXPECT_EQ(phoneRows, 1);
    EXPECT_EQ(bPanel, 53);
    EXPECT_FALSE(specEdit);
    EXPECT_EQ(panelRows, 1);
}

// Characters typed on the grid collect in the filter edit, function keys pick the filter type, and
// Enter in the edit starts the search.
TEST_F(PickerTest, TypeAheadAndFilterKeys)
{
    QString typed;
    int fIndex = -2, beyond = -2;
    int rowsAfterEnter = 0;
    pick(call('P'), [&](TfrmSelectBasic* f) {
        // Sends the code character by character, as a keyboard would, then a Chinese character as
        // an input method might. Both must end up in the edit in that order, with nothing left in
        // the form's key buffer.
        for (QChar ch : fx.wareCode) {
            QChar k = ch;
            f->MainGridKeyPress(k);
        }
        QChar han(0x4E2D);
        f->MainGridKeyPress(han);
        typed = f->edtFiltrValue->text();
        EXPECT_TRUE(f->FKeyBuffer.isEmpty());
        // F3 selects entry 2, as F2 selects entry 1. F12 points past the end of the box, which
        // then has no current entry, index -1.
        f->FormKeyDown(Qt::Key_F3);
        fIndex = f->cbxFiltr->currentIndex();
        f->FormKeyDown(Qt::Key_F12);
        beyond = f->cbxFiltr->currentIndex();
        // Brings back a valid filter type after F12, so the Enter below has something to search
        // by.
        f->FormKeyDown(Qt::Key_F2);
        f->edtFiltrValue->setText(fx.wareCode);
        f->edtFiltrValueKeyUp(f->edtFiltrValue, Qt::Key_A);   // item 15 off: typing does not search
        // Five rows are the classes of the root, so the list has not been touched yet.
        EXPECT_EQ(dataRows(f), 5);
        f->edtFiltrValueKeyUp(f->edtFiltrValue, Qt::Key_Return);
        rowsAfterEnter = dataRows(f);
    });
    EXPECT_EQ(typed, fx.wareCode + QChar(0x4E2D));
    EXPECT_EQ(fIndex, 2);
    EXPECT_EQ(beyond, -1);
    EXPECT_EQ(rowsAfterEnter, 1);
}

// Checks the record field by field, because bills copy it: a column read from the wrong place
// would otherwise pass as long as the id is right.
TEST_F(PickerTest, ChoosesOneWareWithItsFields)
{
    const PickRun run = pick(call('P'), [&](TfrmSelectBasic* f) {
        f->cbxFiltr->setCurrentIndex(1);
        f->edtFiltrValue->setText(fx.wareCode);
        f->edtFiltrValueButtonClick();
        f->MainGrid->SetRow(1);
        f->tbSelectClick();
    });
    ASSERT_TRUE(run.result);
    ASSERT_EQ(run.selected.size(), 1u);
    const TBaseRecord& r = run.selected[0];
    EXPECT_EQ(r.SelfID, fx.ware);
    EXPECT_EQ(r.CodeName, fx.wareCode);
    EXPECT_EQ(r.LongName, fx.wareName);
    EXPECT_EQ(r.Barcode, fx.wareBarcode);
    EXPECT_EQ(r.UnitName, QStringLiteral("瓶"));
    EXPECT_EQ(r.UnitID, QStringLiteral("U1"));
    // Rate 0 and row 0 go with the ware's own unit "瓶". A record found through the barcode of the
    // "箱" unit carries 12 and 1 instead, as DirectLookup shows.
    EXPECT_EQ(r.UnitRate, 0.0);
    EXPECT_EQ(r.UnitRowNumber, 0);
    EXPECT_DOUBLE_EQ(r.IntoPrice, 2.0);
    EXPECT_DOUBLE_EQ(r.PriceRetail, 2.4);
    EXPECT_DOUBLE_EQ(r.PrepPrice1, 2.2);
    EXPECT_EQ(r.ProducingArea, QStringLiteral("浙江"));
    // Set to 1 only for records whose quantity was asked during the choice, such as the part of a
    // combo ware.
    EXPECT_EQ(r.ChosenWithQty, 0);
    EXPECT_GT(r.IndexID, 0);
}

// Several marked rows come back in the order of the list. Marked classes are not returned: with
// two of them the click neither chooses nor opens anything.
TEST_F(PickerTest, ChoosesManyRowsAndRefusesAMarkedClass)
{
    Call c = call('P');
    // The same options serve both runs, so the only difference between them is the root and with
    // it the kind of the marked rows.
    c.options = 0x0020;
    const QStringList wares = fx.waresOfClass;
    c.root = fx.someClass;   // opened on a class: its wares are listed
    const PickRun run = pick(c, [&](TfrmSelectBasic* f) {
        f->MainGrid->SetRow(1);
        for (int r : {1, 3, 4})
            f->MainGrid->SetRowSelected(r, true);
        f->MainGrid->SetRowSelected(f->MainGrid->RowCount() - 1, true);   // a blank row counts for nothing
        EXPECT_EQ(f->SelectedRows(), 3);
        f->tbSelectClick();
    });
    ASSERT_TRUE(run.result);
    ASSERT_EQ(run.selected.size(), 3u);
    // Grid rows 1, 3 and 4 are entries 0, 2 and 3 of the fixture's list, which has no header to
    // count.
    EXPECT_EQ(run.selected[0].SelfID, wares[0]);
    EXPECT_EQ(run.selected[1].SelfID, wares[2]);
    EXPECT_EQ(run.selected[2].SelfID, wares[3]);

    // At the root, two class rows and nothing else marked: several classes are never chosen.
    c.root.clear();
    bool open = false;
    const PickRun cls = pick(c, [&](TfrmSelectBasic* f) {
        f->MainGrid->SetRowSelected(1, true);
        f->MainGrid->SetRowSelected(2, true);
        f->MainGrid->SetRow(1);
        f->tbSelectClick();
        // Read while the form is still open: the false result alone would also come from a form
        // that was closed. Depth 0 shows in addition that the click did not go down into one of
        // the classes.
        open = !f->FChosen && f->FDepth == 0;
    });
    EXPECT_FALSE(cls.result);
    EXPECT_TRUE(open);
}

// Two ways to return something other than a single ware: the "all" record, which no table row
// stands behind, and a class taken as such instead of being opened.
TEST_F(PickerTest, AllRecordAndChooseClass)
{
    Call c = call('P');
    c.options = 0x0010 | 0x0100;
    QString allCaption;
    bool allShown = false;
    const PickRun run = pick(c, [&](TfrmSelectBasic* f) {
        allShown = f->tbAll->isVisible();
        allCaption = f->tbAll->text();
        f->tbAllClick();
    });
    EXPECT_TRUE(allShown);
    EXPECT_EQ(allCaption, QStringLiteral("全部商品"));
    ASSERT_TRUE(run.result);
    ASSERT_EQ(run.selected.size(), 1u);
    // The record for everything uses the root id "00000" and IndexID 0. Its name depends on the
    // kind: "库存商品" for wares, "全部仓库" for stores in the next run.
    EXPECT_EQ(run.selected[0].SelfID, QStringLiteral("00000"));
    EXPECT_EQ(run.selected[0].LongName, QStringLiteral("库存商品"));
    EXPECT_EQ(run.selected[0].IndexID, 0);

    Call k = call('K');
    k.options = 0x0010;
    const PickRun stores = pick(k, [&](TfrmSelectBasic* f) { f->tbAllClick(); });
    ASSERT_EQ(stores.selected.size(), 1u);
    EXPECT_EQ(stores.selected[0].LongName, QStringLiteral("全部仓库"));

    Call cc = call('P');
    cc.options = 0x0008;
    const PickRun cls = pick(cc, [&](TfrmSelectBasic* f) {
        EXPECT_TRUE(f->tbChooes->isVisible());
        f->MainGrid->SetRow(2);
        // On the same row tbSelectClick would go down into the class; this button returns the
        // class itself.
        f->tbChooesClick();
    });
    ASSERT_TRUE(cls.result);
    ASSERT_EQ(cls.selected.size(), 1u);
    EXPECT_EQ(cls.selected[0].SelfID, fx.topClasses[1]);
}

// The fields filled differ by kind: clients bring their balances, stores just the common fields,
// and bill types a number instead of a code.
TEST_F(PickerTest, RecordsPerKind)
{
    // B: balances from the client's columns.
    Call b = call('B');
    // The first five characters of a client's id name its top class, so the picker opens directly
    // on the list of clients.
    b.root = fx.clients[0].left(5);
    const PickRun client = pick(b, [&](TfrmSelectBasic* f) {
        f->MainGrid->SetRow(rowOf(f, fx.clients[2]));
        f->tbSelectClick();
    });
    ASSERT_EQ(client.selected.size(), 1u);
    EXPECT_EQ(client.selected[0].SelfID, fx.clients[2]);
    EXPECT_EQ(client.selected[0].LongName, QStringLiteral("客户3"));
    // Third client, balance 3 and index 103: the values rise together with the client, so a record
    // taken from a neighbouring row would be noticed.
    EXPECT_DOUBLE_EQ(client.selected[0].ReceivableBalance, 3.0);
    EXPECT_EQ(client.selected[0].IndexID, 103);

    // K: the four common fields only.
    const PickRun store = pick(call('K'), [&](TfrmSelectBasic* f) {
        f->MainGrid->SetRow(2);
        f->tbSelectClick();
    });
    ASSERT_EQ(store.selected.size(), 1u);
    EXPECT_EQ(store.selected[0].SelfID, fx.stores[1]);
    EXPECT_EQ(store.selected[0].CodeName, QStringLiteral("CK2"));
    EXPECT_EQ(store.selected[0].Barcode, QString());

    // I: the bill type number, no code.
    int billType = 0;
    QString name;
    const PickRun bill = pick(call('I'), [&](TfrmSelectBasic* f) {
        // The list need not begin with a record, so the first row that holds one is looked for. A
        // failed ASSERT in here leaves only the lambda; the size check after the run then ends the
        // test.
        int r = 1;
        while (r < f->MainGrid->RowCount() && !f->RowHoldsRecord(r))
            ++r;
        ASSERT_LT(r, f->MainGrid->RowCount());
        // For bill types link column 4 holds the type number. It is compared with the record's
        // BillType, while the visible name must come back as LongName.
        billType = f->LinkCell(4, r).toInt();
        name = cell(f, 1, r);
        f->MainGrid->SetRow(r);
        f->tbSelectClick();
    });
    ASSERT_EQ(bill.selected.size(), 1u);
    EXPECT_GT(billType, 0);
    EXPECT_EQ(bill.selected[0].BillType, billType);
    EXPECT_EQ(bill.selected[0].LongName, name);
    EXPECT_TRUE(bill.selected[0].CodeName.isEmpty());
}

// Choosing a combo ware does not return the ware itself but its parts, multiplied by the quantity
// the user enters.
TEST_F(PickerTest, ComboWareAsksForItsQuantity)
{
    // Shared by both runs, so they differ only in the answer to the quantity dialog. The row is
    // found by id, because a search by name may list other wares too.
    auto open = [&](TfrmSelectBasic* f) {
        f->cbxFiltr->setCurrentIndex(2);
        f->edtFiltrValue->setText(testkit::fixtureWareName(3));
        f->edtFiltrValueButtonClick();
        f->MainGrid->SetRow(rowOf(f, fx.comboWare));
        f->tbSelectClick();
    };
    // The first queued answer goes to the quantity dialog: result 1 accepts it with the value 2.
    // In the second run result 0 cancels it.
    const PickRun run = pick(call('P'), open, {QVariantMap{{QStringLiteral("result"), 1}, {QStringLiteral("value"), QStringLiteral("2")}}});
    ASSERT_TRUE(run.result);
    ASSERT_EQ(run.selected.size(), 1u);
    const TBaseRecord& part = run.selected[0];
    EXPECT_EQ(part.SelfID, fx.ware);
    EXPECT_EQ(part.ChosenWithQty, 1);
    // Two combos with two pieces each give a quantity of 4, and 4 pieces at 3.5 give the sum 14.
    EXPECT_DOUBLE_EQ(part.Quantity, 4.0);
    EXPECT_DOUBLE_EQ(part.Price, 3.5);
    EXPECT_DOUBLE_EQ(part.SumTo, 14.0);
    // The quantity dialog cancelled: nothing is chosen and the form stays.
    bool stays = false;
    const PickRun cancelled = pick(call('P'), [&](TfrmSelectBasic* f) {
        open(f);
        stays = !f->FChosen;
    }, {QVariantMap{{QStringLiteral("result"), 0}}});
    EXPECT_TRUE(stays);
    EXPECT_FALSE(cancelled.result);
    // The combo ware is never a direct match.
    const PickRun direct = pick(call('P', '1', QStringLiteral("W000003")), nullptr);
    EXPECT_TRUE(direct.shown);
}

// Checks each bill type by both ways a service ware can get onto a bill. With type 107 picking it
// from the list ends in a message and typing its code opens the form; with 115 and 116 both ways
// return the ware.
TEST_F(PickerTest, ServiceWareOnlyOnSaleBills)
{
    struct Case
    {
        int billType;
        bool chosen;
    };
    // Type 0 is the default of Call, a picker opened without a bill type, and puts no limit on the
    // choice.
    for (const Case& c : {Case{0, true}, Case{107, false}, Case{115, true}, Case{116, true}}) {
        SCOPED_TRACE(c.billType);
        Call p = call('P');
        p.billType = c.billType;
        p.root = fx.someClass;
        const PickRun run = pick(p, [&](TfrmSelectBasic* f) {
            f->MainGrid->SetRow(rowOf(f, fx.serviceWare));
            f->tbSelectClick();
        });
        EXPECT_EQ(run.result, c.chosen);
        // The message has to appear exactly when the choice is refused, so a silent refusal fails
        // as well as a needless warning.
        EXPECT_EQ(askedMessage(run, QStringLiteral("只有销售类单据才能选择劳务商品!")), !c.chosen);
        // Typed on the bill: a direct match only where it may be chosen.
        Call d = call('P', '1', QStringLiteral("W000002"));
        d.billType = c.billType;
        const PickRun direct = pick(d, nullptr);
        EXPECT_EQ(direct.shown, !c.chosen);
        EXPECT_EQ(direct.result, c.chosen);
    }
}

// With item 22 on, a choice stores its path, its rows and the chosen id in a slot, and the next
// picker of the same slot opens there. Wares use slot 0 and clients slot 1.
TEST_F(PickerTest, RemembersThePositionPerSlotUntilReset)
{
    SysConfigCache[22] = true;
    const QString target = fx.waresOfClass[4];
    const PickRun first = pick(call('P'), [&](TfrmSelectBasic* f) {
        // Entering the first row three times leads from the root to fx.someClass, the level that
        // holds the wares.
        for (int level = 0; level < 3; ++level) {
            f->MainGrid->SetRow(1);
            f->tbSelectClick();
        }
        f->MainGrid->SetRow(rowOf(f, target));
        f->tbSelectClick();
    });
    ASSERT_TRUE(first.result);
    const TWareRember& slot = SelectBasicCache[0];
    EXPECT_EQ(slot.Depth, 3);
    EXPECT_EQ(slot.CurrentID, target);
    EXPECT_EQ(slot.ClassID, fx.someClass);
    EXPECT_EQ(slot.Path[3], fx.someClass);
    // The path keeps one id per level, each five characters longer than the one above, so level 1
    // is the beginning of the id at level 3.
    EXPECT_EQ(slot.Path[1], fx.someClass.left(5));
    // The target is entry 4 of the class's wares and the header takes row 0, so its grid row is 5.
    EXPECT_EQ(slot.RowByLevel[3], 5);

    // The next ware picker opens at that class with the ware current; a client picker does not.
    QString classId, current;
    pick(call('P'), [&](TfrmSelectBasic* f) {
        classId = f->FClassID;
        current = f->LinkCell(1, f->MainGrid->Row());
    });
    EXPECT_EQ(classId, fx.someClass);
    EXPECT_EQ(current, target);
    // A depth of -1 marks a slot with nothing remembered.
    EXPECT_EQ(SelectBasicCache[1].Depth, -1);

    // A picker on another root remembers nothing.
    Call other = call('P');
    other.root = fx.topClasses[2];
    // Goes down into another class and selects there. Had this been remembered, slot 0 would no
    // longer name the target.
    pick(other, [&](TfrmSelectBasic* f) {
        f->MainGrid->SetRow(1);
        f->tbSelectClick();
        f->MainGrid->SetRow(1);
        f->tbSelectClick();
        f->MainGrid->SetRow(2);
        f->tbSelectClick();
    });
    EXPECT_EQ(SelectBasicCache[0].CurrentID, target);

    // After a reset the next picker has to start at the root again, although item 22 is still on.
    ResetSelectBasicCache();
    pick(call('P'), [&](TfrmSelectBasic* f) {
        classId = f->FClassID;
        EXPECT_EQ(f->FDepth, 0);
    });
    EXPECT_EQ(classId, QStringLiteral("00000"));
}

// The place and size of the form are kept under names ending in the letter of the kind. The values
// written here must be used when the client picker opens, and its new size must be written back
// when it closes.
TEST_F(PickerTest, GeometryIsKeptPerKind)
{
    const QString sec = QStringLiteral("ClientConfig");
    WriteClientIni(QStringLiteral("SELECT_LEFT_B"), QStringLiteral("40"), sec);
    WriteClientIni(QStringLiteral("SELECT_TOP_B"), QStringLiteral("30"), sec);
    WriteClientIni(QStringLiteral("SELECT_WIDTH_B"), QStringLiteral("700"), sec);
    WriteClientIni(QStringLiteral("SELECT_HEIGHT_B"), QStringLiteral("500"), sec);
    QRect b, p;
    pick(call('B'), [&](TfrmSelectBasic* f) {
        b = QRect(f->x(), f->y(), f->width(), f->height());
        f->resize(720, 480);
        // Closing by this way is what saves the size; the new values are read from the settings
        // after the run.
        f->GoUpLevel();   // closes at the root and writes the geometry
    });
    EXPECT_EQ(b, QRect(40, 30, 700, 500));
    EXPECT_EQ(ReadClientIni(QStringLiteral("SELECT_WIDTH_B"), QString(), sec), QStringLiteral("720"));
    EXPECT_EQ(ReadClientIni(QStringLiteral("SELECT_HEIGHT_B"), QString(), sec), QStringLiteral("480"));
    pick(call('P'), [&](TfrmSelectBasic* f) {
        p = QRect(f->x(), f->y(), f->width(), f->height());
        f->GoUpLevel();
    });
    // The ware picker opens after the client picker was resized and must not take over that size.
    // It writes a width of its own on closing.
    EXPECT_NE(p.size(), QSize(720, 480));
    EXPECT_FALSE(ReadClientIni(QStringLiteral("SELECT_WIDTH_P"), QString(), sec).isEmpty());
}

// With a filter text and a mode other than '0' the picker first tries to find exactly one record.
// If it does, that record is returned without a window; with none or several the form opens for
// the user to go on.
TEST_F(PickerTest, DirectLookup)
{
    struct Case
    {
        const char* what;
        char kind, mode;
        QString text;
        bool shown;
        QString id;   // the record returned directly
    };
    // The mode says what the text is compared with: '1' the code, '2' the name, '8' the barcode.
    // "可乐" fits several names and a text of blanks fits nothing in particular, so both open the
    // form.
    const Case cases[] = {
        {"ware code", 'P', '1', fx.wareCode, false, fx.ware},
        {"ware barcode, quick", 'P', '8', fx.wareBarcode, false, fx.ware},
        {"ware name", 'P', '2', fx.wareName, false, fx.ware},
        {"several names", 'P', '2', QStringLiteral("可乐"), true, QString()},
        {"client code", 'B', '1', QStringLiteral("KH103"), false, fx.clients[2]},
        {"blank text", 'P', '1', QStringLiteral("   "), true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString shownFilter;
        const PickRun run = pick(call(c.kind, c.mode, c.text), [&](TfrmSelectBasic* f) { shownFilter = f->edtFiltrValue->text(); });
        EXPECT_EQ(run.shown, c.shown);
        if (!c.shown) {
            ASSERT_TRUE(run.result);
            ASSERT_EQ(run.selected.size(), 1u);
            EXPECT_EQ(run.selected[0].SelfID, c.id);
        }
    }
    // An account typed in a picker on an account class is taken only from that class.
    for (const auto& [root, direct] : {std::pair{QStringLiteral("00001"), true}, std::pair{QStringLiteral("00002"), false}}) {
        // Account 101 has the id 0000100001, which lies under class 00001. With that root it is
        // returned directly; with 00002 the same text only opens the form.
        Call a = call('A', '1', QStringLiteral("101"));
        a.root = root;
        const PickRun acc = pick(a, nullptr);
        EXPECT_EQ(acc.shown, !direct) << root.toStdString();
        EXPECT_EQ(acc.result, direct) << root.toStdString();
        if (direct) {
            ASSERT_EQ(acc.selected.size(), 1u);
            EXPECT_EQ(acc.selected[0].SelfID, QStringLiteral("0000100001"));
        }
    }
    // A direct ware match takes the unit it was found by.
    const PickRun unit = pick(call('P', '8', QStringLiteral("79%1").arg(1, 11, 10, QLatin1Char('0'))), nullptr);
    // The barcode is 79 followed by 1 padded to eleven digits, 7900000000001, and belongs to the
    // ware's "箱" unit. The record must therefore name that unit with its rate of 12, not the "瓶"
    // of a choice by code.
    EXPECT_FALSE(unit.shown);
    ASSERT_EQ(unit.selected.size(), 1u);
    EXPECT_EQ(unit.selected[0].SelfID, fx.ware);
    EXPECT_EQ(unit.selected[0].UnitName, QStringLiteral("箱"));
    EXPECT_DOUBLE_EQ(unit.selected[0].UnitRate, 12.0);
    EXPECT_EQ(unit.selected[0].UnitRowNumber, 1);
    // With the stock items on, the record carries the ware's stock in the context store.
    SysConfigCache[9] = SysConfigCache[172] = true;
    Call stocked = call('P', '1', fx.wareCode);
    // The store whose stock is to be read; the quantity is compared with the fixture's stock for
    // the ware.
    stocked.context = fx.stores[0];
    const PickRun withStock = pick(stocked, nullptr);
    // Switched off before the checks, because the last picker of this test is meant to run without
    // the stock items.
    SysConfigCache[9] = SysConfigCache[172] = false;
    ASSERT_EQ(withStock.selected.size(), 1u);
    EXPECT_DOUBLE_EQ(withStock.selected[0].StockQty, fx.wareStock);
    // Several matches open the picker on the search result.
    int rows = 0;
    pick(call('P', '2', QStringLiteral("可乐")), [&](TfrmSelectBasic* f) {
        rows = dataRows(f);
        // Mode '2' turns into filter entry 2, the name, and the text stays in the edit, so the
        // user sees what was searched and can change it.
        EXPECT_EQ(f->cbxFiltr->currentIndex(), 2);
        EXPECT_EQ(f->edtFiltrValue->text(), QStringLiteral("可乐"));
    });
    EXPECT_GT(rows, 1);
}

// Counts the picker forms a run builds (their child widgets arriving).
class FormWatch : public QObject
{
public:
    // A filter on the application sees the events of all objects in its thread, so the picker
    // needs no hook of its own to be watched.
    FormWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~FormWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    int built = 0;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Every child that arrives after the form got its object name adds one. The number is
        // therefore a sign that a form was built, not a count of forms: 0 means none.
        if (e->type() == QEvent::ChildAdded && o->objectName() == QLatin1String("frmSelectBasic"))
            ++built;
        // False lets the event go on to its receiver; the watch only looks.
        return false;
    }
};

// A direct match must not even build the form, which run.shown could not tell: a form made and
// thrown away unseen would pass there.
TEST_F(PickerTest, DirectLookupMakesNoForm)
{
    struct Case
    {
        const char* what;
        char kind, mode;
        QString text;
        QString id;
    };
    const Case cases[] = {
        {"ware code", 'P', '1', fx.wareCode, fx.ware},
        {"ware barcode", 'P', '8', fx.wareBarcode, fx.ware},
        {"further unit's barcode", 'P', '8', QStringLiteral("79%1").arg(1, 11, 10, QLatin1Char('0')), fx.ware},
        {"client code", 'B', '1', QStringLiteral("KH103"), fx.clients[2]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new watch for each case starts again from 0, so a form built by one case is not blamed
        // on the next.
        FormWatch watch;
        const PickRun run = pick(call(c.kind, c.mode, c.text), nullptr);
        EXPECT_TRUE(run.result);
        ASSERT_EQ(run.selected.size(), 1u);
        EXPECT_EQ(run.selected[0].SelfID, c.id);
        EXPECT_EQ(watch.built, 0);
    }
    // A text with several matches needs the form, made once and shown.
    FormWatch watch;
    // No case above made a ware form and SetUp dropped the kept ones, so this run has to build
    // one, and the watch must notice it. This also proves that the zeros above mean something.
    const PickRun several = pick(call('P', '2', QStringLiteral("可乐")), nullptr);
    EXPECT_TRUE(several.shown);
    EXPECT_GT(watch.built, 0);
}

// With this option the picker goes straight to the editor for a new record and returns what was
// saved, without showing its own window. Three outcomes are checked: no editor, an editor
// cancelled and an editor that saved.
TEST_F(PickerTest, AddEditorFirst)
{
    Call c = call('P');
    c.options = 0x0800;
    // Two blank records stand in the caller's array beforehand, so the checks for an empty
    // selection show that it is cleared even when nothing is chosen.
    TBaseArray before(2);
    // No editor in this build: said so, nothing chosen, no window.
    PickRun run = pick(c, nullptr, {}, before);
    EXPECT_FALSE(run.result);
    EXPECT_FALSE(run.shown);
    EXPECT_TRUE(run.selected.empty());
    EXPECT_TRUE(askedMessage(run, QStringLiteral("尚不可用")));
    // The editor cancelled.
    int calls = 0;
    OpenBasicInfoEditor = [&](const QString& ref, int, QChar kind, QChar mode, int, QString&, int) {
        ++calls;
        // Without a list there is no current row to refer to, so the editor gets the root id and
        // mode 'F' for a first record.
        EXPECT_EQ(ref, QStringLiteral("00000"));
        EXPECT_EQ(kind, QLatin1Char('P'));
        EXPECT_EQ(mode, QLatin1Char('F'));
        return false;
    };
    run = pick(c, nullptr, {}, before);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(run.result);
    EXPECT_FALSE(run.shown);
    EXPECT_TRUE(run.selected.empty());
    // The editor saved a record: it is looked up by id.
    OpenBasicInfoEditor = [&](const QString&, int, QChar, QChar, int, QString& id, int) {
        // The editor hands back the new id through this argument. The picker then looks the record
        // up itself, so the caller gets full fields and not just the id.
        id = fx.ware;
        return true;
    };
    run = pick(c, nullptr, {}, before);
    EXPECT_TRUE(run.result);
    EXPECT_FALSE(run.shown);
    ASSERT_EQ(run.selected.size(), 1u);
    EXPECT_EQ(run.selected[0].SelfID, fx.ware);
    OpenBasicInfoEditor = nullptr;
}

// The buttons of the open form pass its current row to the hooks: viewing sends the ware's id, and
// adding sends the same id as the reference, with mode 'A'. Afterwards the form must still list
// the same class.
TEST_F(PickerTest, AddAndViewFromTheOpenForm)
{
    QString editorRef, viewed;
    QChar editMode;
    int clientType = -1;
    OpenBasicInfoEditor = [&](const QString& ref, int, QChar, QChar mode, int, QString& id, int ct) {
        editorRef = ref;
        editMode = mode;
        clientType = ct;
        id = fx.ware;
        return true;
    };
    EditBasicInfoWithRight = [&](QChar, const QString& id, int) {
        viewed = id;
        return true;
    };
    Call c = call('P');
    c.options = 0x0400;
    c.subMode = 3;
    QString listed;
    pick(c, [&](TfrmSelectBasic* f) {
        // Three steps down reach the wares of fx.someClass; only there does row 2 stand for a ware
        // and not for a class.
        for (int level = 0; level < 3; ++level) {
            f->MainGrid->SetRow(1);
            f->tbSelectClick();
        }
        f->MainGrid->SetRow(2);
        f->tbEditClick();
        f->tbAddClick();
        // Link column 2 holds the class a row belongs to, so it tells which class is listed after
        // the add.
        listed = f->LinkCell(2, 1);   // still the class's wares
    });
    EXPECT_EQ(viewed, fx.waresOfClass[1]);
    EXPECT_EQ(editorRef, fx.waresOfClass[1]);
    EXPECT_EQ(editMode, QLatin1Char('A'));
    EXPECT_EQ(clientType, 1);
    EXPECT_EQ(listed, fx.someClass);
    // Adding in an empty list (a search without rows kept by item 131): a first record.
    SysConfigCache[131] = true;
    // Emptied so that the check below cannot pass with the value of the run before.
    editorRef.clear();
    pick(call('P', '2', QStringLiteral("没有这个名字")), [&](TfrmSelectBasic* f) {
        EXPECT_EQ(dataRows(f), 0);
        f->tbAddClick();
    });
    SysConfigCache[131] = false;
    // An empty list offers no reference row, so the editor is asked for a first record under the
    // root.
    EXPECT_EQ(editMode, QLatin1Char('F'));
    EXPECT_EQ(editorRef, QStringLiteral("00000"));
    OpenBasicInfoEditor = nullptr;
    EditBasicInfoWithRight = nullptr;
    // With PosMode 1 the ware picker sends no third context text.
    const int posMode = PosMode;
    PosMode = 1;
    Call ctx = call('P');
    ctx.context3 = QStringLiteral("X");
    // The question mark is no possible result: had the form never opened, an empty start value
    // would make the check pass by itself.
    QString sent = QStringLiteral("?");
    pick(ctx, [&](TfrmSelectBasic* f) { sent = f->FContext3; });
    // Put back before the check; SetUp does not reset this variable, so later tests would keep the
    // changed mode.
    PosMode = posMode;
    EXPECT_TRUE(sent.isEmpty());
}

// Choosing a class in the tree loads the list and sets depth and path, just as if the user had
// gone down through the grid.
TEST_F(PickerTest, TreeSelectionListsTheClass)
{
    int depth = -1, rows = 0;
    QString classId, path1, status;
    pick(call('P'), [&](TfrmSelectBasic* f) {
        ASSERT_FALSE(f->TreeView->isHidden());
        QTreeWidgetItem* n = f->FindTreeNode(fx.topClasses[2], QStringLiteral("SelfID"));
        ASSERT_TRUE(n);
        f->TreeView->setCurrentItem(n);
        // Calls the timer's handler directly, so the test does not have to wait for the delay
        // between choosing a node and loading it.
        f->TimerTreeTimer();
        depth = f->FDepth;
        classId = f->FClassID;
        path1 = f->FPath[1];
        rows = dataRows(f);
        status = f->lblStatus->text();
    });
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(classId, fx.topClasses[2]);
    EXPECT_EQ(path1, fx.topClasses[2]);
    EXPECT_EQ(rows, 5);
    // topClasses[2] is the third class, so the status line has to name "类别3".
    EXPECT_TRUE(status.contains(QStringLiteral("类别3")));
}

// A long list shows its first screens at once; the rest follows while idle, and whatever reads
// rows further down completes the pass first.
TEST_F(PickerTest, LongListIsCompletedWhileIdleOrOnDemand)
{
    bool partAtFirst = false, sortOff = false, sortBack = false;
    QString farId, idleId;
    int rows = 0;
    Call c;
    c.kind = QLatin1Char('P');
    c.options = 0x0020;
    const PickRun run = pick(c, [&](TfrmSelectBasic* f) {
        f->cbxFiltr->setCurrentIndex(1);
        // Every ware code starts with W, so this search lists all 2000 wares, far more than the
        // first screens.
        f->edtFiltrValue->setText(QStringLiteral("W"));
        f->edtFiltrValueButtonClick();
        // Reads the grid directly and not through LinkCell, which would complete the fill and so
        // hide the state that is to be seen here.
        partAtFirst = !f->FillComplete() && f->MainGrid->Cells(1, 1500).isEmpty();
        // Sorting is switched off while rows are missing and must be back once the fill is
        // complete, however it was completed.
        sortOff = !f->MainGrid->SortOptions.CanSort;
        farId = f->LinkCell(1, 1500);   // reading a far row completes the pass
        rows = dataRows(f);
        EXPECT_FALSE(f->MainGrid->Cells(1, 1500).isEmpty());
        sortBack = f->MainGrid->SortOptions.CanSort;
        // Again, left to the idle slices, with the code column hidden meanwhile (as a saved
        // layout does right after the first screens): the later rows still fill by column.
        f->edtFiltrValueButtonClick();
        // Hiding moves the column to the end, so positions and column ids no longer agree. Rows
        // filled later have to go by id, or the names would land under the codes.
        f->MainGrid->HideColumn(f->MainGrid->IndexOfColID(1));
        // Each round lets the idle slices run. The limit of 100 makes a fill that gets stuck fail
        // at the check below instead of hanging the test.
        for (int i = 0; i < 100 && !f->FillComplete(); ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(f->FillComplete());
        // After the move, id 1 must still give a code and id 2 a name; a fill by position would
        // put them in the wrong cells.
        EXPECT_TRUE(cell(f, 1, 1999).startsWith(QLatin1Char('W')));
        EXPECT_FALSE(cell(f, 2, 1999).startsWith(QLatin1Char('W')));
        EXPECT_FALSE(cell(f, 2, 1999).isEmpty());
        idleId = f->MainGrid->LinkGrid()->GetCellByColID(1, 1999);
        // Marking rows far down and choosing them.
        f->MainGrid->SetRow(1999);
        f->MainGrid->SetRowSelected(1999, true);
        // With the header in row 0 and 2000 wares, row 2000 is the last record.
        f->MainGrid->SetRowSelected(2000, true);
        f->tbSelectClick();
    });
    EXPECT_TRUE(partAtFirst);
    EXPECT_TRUE(sortOff);
    EXPECT_TRUE(sortBack);
    EXPECT_FALSE(farId.isEmpty());
    EXPECT_EQ(rows, 2000);
    EXPECT_FALSE(idleId.isEmpty());
    ASSERT_EQ(run.selected.size(), 2u);
    // The chosen records follow the order of the rows, so row 1999 comes first.
    EXPECT_EQ(run.selected[0].SelfID, idleId);
}

// A class row in a search result lies at its own level: drilling into it, even again and again,
// keeps the depth within the five levels and the caller's root untouched.
TEST_F(PickerTest, DrillDownFromASearchKeepsTheDepthInRange)
{
    QList<int> depths;
    QString root, path1, path2;
    pick(call('P'), [&](TfrmSelectBasic* f) {
        // Searches and enters the same class four times in one form. If each step simply added a
        // level to the depth before, it would grow with every round; it has to come from the class
        // itself, whose id has three parts of five characters, hence 3.
        for (int round = 0; round < 4; ++round) {
            f->cbxFiltr->setCurrentIndex(1);
            f->edtFiltrValue->setText(QStringLiteral("C111"));
            f->edtFiltrValueButtonClick();
            const int r = rowOf(f, fx.someClass);
            ASSERT_GE(r, 1);
            f->MainGrid->SetRow(r);
            f->tbSelectClick();
            depths << f->FDepth;
        }
        // Place 5 of the path is read as the caller's root. A path written too far by repeated
        // steps would overwrite it.
        root = f->FPath[5];
        path1 = f->FPath[1];
        path2 = f->FPath[2];
        // Going up from a class found by a search leads to its real parent: depth 2 and the first
        // ten characters of the id, though the user never passed through that level.
        f->GoUpLevel();
        depths << f->FDepth;
        EXPECT_EQ(f->FClassID, fx.someClass.left(10));
    });
    EXPECT_EQ(depths, (QList<int>{3, 3, 3, 3, 2}));
    EXPECT_EQ(root, QStringLiteral("00000"));
    EXPECT_EQ(path1, fx.someClass.left(5));
    EXPECT_EQ(path2, fx.someClass.left(10));
}

// Draws the form for several kinds and layouts. Without the environment variable only a few checks
// run and no file is written; with it the pictures are saved there to be looked at.
TEST_F(PickerTest, RendersTheOpenForm)
{
    const QString out = QDir(QString::fromLocal8Bit(qgetenv("MERX_PICKER_PNG_DIR"))).absolutePath();
    pick(call('P'), [&](TfrmSelectBasic* f) {
        f->resize(900, 560);
        f->show();
        f->MainGrid->SetRow(2);
        QCoreApplication::processEvents();
        const QImage img = f->grab().toImage();
        EXPECT_EQ(img.width(), 900);
        if (!qgetenv("MERX_PICKER_PNG_DIR").isEmpty()) {
            img.save(out + QStringLiteral("/picker_P.png"));
            f->sbMoreFiltrClick();
            QCoreApplication::processEvents();
            f->grab().save(out + QStringLiteral("/picker_P_panel.png"));
        }
        f->hide();
    });
    // The stock layout of a class of wares in store 1.
    SysConfigCache[9] = true;
    Call stock = call('P');
    stock.context = fx.stores[0];
    stock.root = fx.someClass;
    pick(stock, [&](TfrmSelectBasic* f) {
        f->resize(1100, 420);
        f->show();
        QCoreApplication::processEvents();
        // Column 3 is the stock column in this layout; an empty cell would mean that the stock was
        // not loaded for the store.
        EXPECT_FALSE(cell(f, 3, 1).isEmpty());
        if (!qgetenv("MERX_PICKER_PNG_DIR").isEmpty())
            f->grab().save(out + QStringLiteral("/picker_P_stock.png"));
        f->hide();
    });
    SysConfigCache[9] = false;
    for (char kind : {'B', 'I'})
        pick(call(kind), [&](TfrmSelectBasic* f) {
            f->resize(900, 400);
            f->show();
            QCoreApplication::processEvents();
            if (!qgetenv("MERX_PICKER_PNG_DIR").isEmpty())
                f->grab().save(out + QStringLiteral("/picker_%1.png").arg(QLatin1Char(kind)));
            f->hide();
        });
}

// Item 9 swaps the ware columns for a layout with stock. The test checks its headings, how the sub
// mode renames the stock column, and which columns are replaced by "..." when the operator lacks a
// right.
TEST_F(PickerTest, WareStockLayoutWithCaptionsAndMasks)
{
    SysConfigCache[9] = true;
    Call c = call('P');
    c.context = fx.stores[0];
    c.root = fx.someClass;
    QString cap3, cap4, qty;
    bool refHidden = false;
    pick(c, [&](TfrmSelectBasic* f) {
        cap3 = cell(f, 3, 0);
        cap4 = cell(f, 4, 0);
        // Column 5 is found by id, since a hidden column is moved to the end. It is marked as a
        // system column, so the user does not see it.
        refHidden = f->MainGrid->GridCols()->Items(f->MainGrid->IndexOfColID(5))->IsSystemID;
        qty = cell(f, 3, rowOf(f, fx.ware));
    });
    EXPECT_EQ(cap3, QStringLiteral("库存余量"));
    EXPECT_EQ(cap4, QStringLiteral("辅助数量"));
    EXPECT_TRUE(refHidden);
    // Compared as a number, so the way the cell formats the quantity does not matter.
    EXPECT_EQ(qty.toDouble(), fx.wareStock);

    struct Case
    {
        int subMode;
        const char* caption;
    };
    // Sub modes 1, 3 and 8 each have a heading of their own; 6 keeps the usual one.
    for (const Case& k : {Case{1, "借进数量"}, Case{3, "委托库存余量"}, Case{8, "待修品库存余量"}, Case{6, "库存余量"}}) {
        Call s = c;
        s.subMode = k.subMode;
        pick(s, [&](TfrmSelectBasic* f) { cap3 = cell(f, 3, 0); });
        EXPECT_EQ(cap3, QString::fromUtf8(k.caption)) << k.subMode;
    }

    // An operator without the stock right (421) and the price rights sees "..." in every row.
    {
        LimitedSession rights(*server, {{308, 1}});
        ASSERT_TRUE(rights.ok);
        QStringList col3, col6, col12;
        const PickRun limited = pick(c, [&](TfrmSelectBasic* f) {
            // The first two rows and the very last one, because a mask that stopped before the end
            // of the grid would show only there.
            for (int r : {1, 2, f->MainGrid->RowCount() - 1}) {
                col3 << cell(f, 3, r);
                col6 << cell(f, 6, r);
                col12 << cell(f, 12, r);
            }
        });
        // Rules out that the load simply failed, which could also leave the columns without
        // figures.
        EXPECT_FALSE(askedMessage(limited, QStringLiteral("失败")));
        ASSERT_EQ(col12.size(), 3);
        EXPECT_EQ(col3, (QStringList{"...", "...", "..."}));
        EXPECT_EQ(col6, (QStringList{"...", "...", "..."}));
        // A column not covered by the missing rights serves as the counter-check: the mask must
        // not spread over the whole row.
        EXPECT_NE(col12[0], QStringLiteral("..."));
        // The default layout masks nothing.
        SysConfigCache[9] = false;
        QString unit;
        pick(c, [&](TfrmSelectBasic* f) { unit = cell(f, 3, 1); });
        // Without item 9 column 3 is the unit and no longer the stock, so a mask tied to the
        // column number alone would wrongly hide it.
        EXPECT_EQ(unit, QStringLiteral("瓶"));
        // Client balances (item 26) need both balance rights (470, 471); with one of them only
        // both columns show "...".
        SysConfigCache[26] = true;
        // Adds only one of the two balance rights to the session that is already running; both
        // columns must stay masked.
        rights.allow(470, 1);
        QStringList balances;
        Call b = call('B');
        b.root = fx.clients[0].left(5);
        pick(b, [&](TfrmSelectBasic* f) {
            const int r = rowOf(f, fx.clients[2]);
            // In this order: heading of column 5, the two balances, and column 4 as the one that
            // must stay readable.
            balances << cell(f, 5, 0) << cell(f, 5, r) << cell(f, 6, r) << cell(f, 4, r);
        });
        SysConfigCache[26] = false;
        ASSERT_EQ(balances.size(), 4);
        EXPECT_EQ(balances[0], QStringLiteral("应收应付"));
        EXPECT_EQ(balances[1], QStringLiteral("..."));
        EXPECT_EQ(balances[2], QStringLiteral("..."));
        EXPECT_NE(balances[3], QStringLiteral("..."));
    }
}

// Lists stores and then positions for one ware, each with its quantity. The same button serves
// both: for stores it is labelled "批次", for positions it switches between those holding the ware
// and all of them.
TEST_F(PickerTest, StoresAndPositionsOfAWare)
{
    // Stores with the ware's stock: the batch button shows, quantities per store.
    Call k = call('K');
    k.context2 = fx.ware;
    QString cap3, job, qty;
    bool jobShown = false;
    pick(k, [&](TfrmSelectBasic* f) {
        cap3 = cell(f, 3, 0);
        jobShown = f->tbJob->isVisible();
        job = f->tbJob->text();
        qty = cell(f, 3, rowOf(f, fx.stores[0]));
    });
    EXPECT_EQ(cap3, QStringLiteral("数量"));
    EXPECT_TRUE(jobShown);
    EXPECT_EQ(job, QStringLiteral("批次"));
    EXPECT_EQ(qty.toDouble(), fx.wareStock);

    // Positions of store 1 holding the ware; the toggle lists every position and back.
    server->sql(QStringLiteral("INSERT OR REPLACE INTO AAAAAFH (Name, Value) VALUES ('UsePos', 'True')"));
    Call o = call('O');
    o.context = fx.stores[0];
    o.context1 = fx.ware;
    QStringList captions;
    QList<int> rows, subModes;
    pick(o, [&](TfrmSelectBasic* f) {
        EXPECT_TRUE(f->FUsePos);
        EXPECT_EQ(cell(f, 6, 0), QStringLiteral("数量"));
        captions << f->tbJob->text();
        rows << dataRows(f);
        subModes << f->FSubMode;
        // Each click flips the sub mode and loads again. The rows go from 1 to 3 and back to 1,
        // the sub mode from 0 to 1 and back to 0, and the label changes with them.
        f->tbJobClick();
        captions << f->tbJob->text();
        rows << dataRows(f);
        subModes << f->FSubMode;
        f->tbJobClick();
        captions << f->tbJob->text();
        rows << dataRows(f);
        subModes << f->FSubMode;
    });
    // The setting is kept on the server that all tests share, so it is turned off again before any
    // check can end the test.
    server->sql(QStringLiteral("UPDATE AAAAAFH SET Value = 'False' WHERE Name = 'UsePos'"));
    EXPECT_EQ(captions, (QStringList{"库存", "全部", "库存"}));
    EXPECT_EQ(subModes, (QList<int>{0, 1, 0}));
    EXPECT_EQ(rows[0], 1);
    EXPECT_EQ(rows[1], 3);
    EXPECT_EQ(rows[2], 1);
}

// Accounts and bill types are listed by rules of their own: a list of cash and bank accounts taken
// out of the account tree, and bill types limited by root, option or run mode.
TEST_F(PickerTest, AccountsAndBillTypes)
{
    // Accounts: the operator's account table at the root.
    int roots = 0;
    pick(call('A'), [&](TfrmSelectBasic* f) {
        roots = dataRows(f);
        EXPECT_TRUE(f->pnlTitle->isHidden());
        EXPECT_TRUE(f->FTableName.startsWith(QStringLiteral("AAAACEW('")));
    });
    EXPECT_EQ(roots, 6);

    // The cash and bank list: the leaf accounts of cash and bank; adding at its top is refused.
    Call cash = call('A');
    cash.root = ACCOUNT_CASH_BANK_ID;
    QStringList ids, refreshed;
    const PickRun bank = pick(cash, [&](TfrmSelectBasic* f) {
        // The loop ends at the first row without a record, so it relies on the records standing
        // together from row 1 on. The same loop is used for the lists below.
        for (int r = 1; f->RowHoldsRecord(r); ++r)
            ids << f->LinkCell(1, r);
        f->tbAddClick();
        // Refreshing lists the same accounts again, not every account.
        f->RefreshMessage();
        for (int r = 1; f->RowHoldsRecord(r); ++r)
            refreshed << f->LinkCell(1, r);
    });
    EXPECT_EQ(refreshed, ids);
    EXPECT_EQ(bank.caption, QStringLiteral("请选择现金银行科目："));
    EXPECT_TRUE(ids.contains(ACCOUNT_CASH_MONEY_ID));
    EXPECT_TRUE(ids.contains(ACCOUNT_CASH_BANK_ID));
    EXPECT_TRUE(askedMessage(bank, QStringLiteral("不能在当前目录增加银行")));
    // Into a bank class of that list and up again: its children, then the bank accounts, never
    // the asset accounts above them; Esc there closes.
    server->sql(QStringLiteral(
        "UPDATE AAAAAAC SET NodeSum = 2 WHERE SelfID = '0000100004';"
        "INSERT INTO AAAAAAC (SelfID, ParentID, NodeSum, NodeIndex, OrderNo, CodeName, LongName) VALUES "
        "('000010000400001', '0000100004', 1, 3, 90, '10401', '工行'), ('000010000400002', '0000100004', 0, 3, 91, '10402', '农行'),"
        "('00001000040000100001', '000010000400001', 0, 4, 92, '1040101', '工行一部')"));
    QList<int> depths;
    QStringList upIds;
    bool closedAtTop = false;
    int editorCalls = 0;
    // Counts the calls and saves nothing. Adding at the top of the list was refused above, so the
    // single call expected later comes from inside the bank class.
    OpenBasicInfoEditor = [&](const QString&, int, QChar, QChar, int, QString&, int) {
        ++editorCalls;
        return false;
    };
    pick(cash, [&](TfrmSelectBasic* f) {
        f->MainGrid->SetRow(rowOf(f, QStringLiteral("000010000400001")));
        ASSERT_TRUE(f->IsClassRow(f->MainGrid->Row()));
        f->tbSelectClick();
        // One step down, where the bank has one branch, so both numbers are 1.
        depths << f->FDepth << dataRows(f);
        f->tbAddClick();   // inside a bank class the editor opens
        f->GoUpLevel();
        depths << f->FDepth;
        for (int r = 1; f->RowHoldsRecord(r); ++r)
            upIds << f->LinkCell(1, r);
        // Shown first, since a form that was never visible would pass the check for being closed.
        f->show();
        f->GoUpLevel();
        closedAtTop = !f->isVisible();
    });
    // The underscore stands for one more character, so the accounts added under 0000100004 are
    // deleted but not that account itself. Its child count goes back to 0, as it was no class
    // before.
    server->sql(QStringLiteral("DELETE FROM AAAAAAC WHERE SelfID LIKE '0000100004_%';"
                               "UPDATE AAAAAAC SET NodeSum = 0 WHERE SelfID = '0000100004'"));
    EXPECT_EQ(depths, (QList<int>{1, 1, 0}));
    // Going up must lead back to the two banks of the special list, not to the ordinary parent
    // level of the account tree.
    EXPECT_EQ(upIds, (QStringList{"000010000400001", "000010000400002"}));
    EXPECT_TRUE(closedAtTop);
    EXPECT_EQ(editorCalls, 1);
    OpenBasicInfoEditor = nullptr;
    // A name with a quote finds nothing and falls back to the whole list.
    cash.mode = QLatin1Char('2');
    // A quote put into a query unchanged would end the text early and make the load fail. The
    // missing "失败" message and the full list show that it is treated as a part of the name.
    cash.filter = QStringLiteral("银'行");
    int fallback = 0;
    const PickRun quoted = pick(cash, [&](TfrmSelectBasic* f) { fallback = dataRows(f); });
    EXPECT_TRUE(quoted.shown);
    EXPECT_EQ(fallback, ids.size());
    EXPECT_FALSE(askedMessage(quoted, QStringLiteral("失败")));
    // A bank account whose name holds a quote is found by a part of it with the quote.
    server->sql(QStringLiteral("INSERT INTO AAAAAAC (SelfID, ParentID, NodeSum, NodeIndex, OrderNo, CodeName, LongName) VALUES "
                               "('000010000400009', '0000100004', 0, 3, 99, '10409', '中''行')"));
    // The stored name is 中'行, written with a doubled quote in the insert. The search has to find
    // it by the part that starts with the quote, and nothing else.
    cash.filter = QStringLiteral("'行");
    QStringList quotedIds;
    pick(cash, [&](TfrmSelectBasic* f) {
        for (int r = 1; f->RowHoldsRecord(r); ++r)
            quotedIds << f->LinkCell(1, r);
    });
    server->sql(QStringLiteral("DELETE FROM AAAAAAC WHERE SelfID = '000010000400009'"));
    EXPECT_EQ(quotedIds, QStringList{QStringLiteral("000010000400009")});

    // Bill types: the "Cour" root lists only those marked 1; option 0x0040 the picker's short list.
    server->sql(QStringLiteral("UPDATE AAAAABQ SET Memo = '1' WHERE BillType IN (112, 115)"));
    Call cour = call('I');
    cour.root = QStringLiteral("Cour");
    QList<int> types;
    int gridWidth = 0, boxWidth = 0;
    pick(cour, [&](TfrmSelectBasic* f) {
        for (int r = 1; f->RowHoldsRecord(r); ++r)
            types << f->LinkCell(4, r).toInt();
        // The bill-type list's grid is three pixels wider than its place.
        f->resize(600, 400);
        f->show();
        QCoreApplication::processEvents();
        gridWidth = f->MainGrid->width();
        boxWidth = f->MainGrid->parentWidget()->width();
        f->hide();
    });
    EXPECT_EQ(types, (QList<int>{112, 115}));
    EXPECT_GT(boxWidth, 100);
    EXPECT_EQ(gridWidth, boxWidth + 3);
    // In the store run mode only the shop bill types are listed.
    const QChar was = RunMode;
    // Changed for one run only and put back right after it, because the variable belongs to the
    // whole process.
    RunMode = QLatin1Char('m');
    types.clear();
    pick(call('I'), [&](TfrmSelectBasic* f) {
        for (int r = 1; f->RowHoldsRecord(r); ++r)
            types << f->LinkCell(4, r).toInt();
    });
    RunMode = was;
    // Needed because the loop that follows checks nothing when the list is empty and would then
    // pass.
    EXPECT_FALSE(types.isEmpty());
    for (int t : types)
        EXPECT_TRUE(IsShopBillType(t)) << t;
    Call shortList = call('I');
    shortList.options = 0x0040;
    types.clear();
    pick(shortList, [&](TfrmSelectBasic* f) {
        for (int r = 1; f->RowHoldsRecord(r); ++r)
            types << f->LinkCell(4, r).toInt();
    });
    EXPECT_FALSE(types.isEmpty());
    for (int t : types)
        EXPECT_TRUE(IsPickerBillType(t)) << t;
}

// Sends real key events to the form where the way to its handler is the point, and calls the
// handlers directly for the keys of the filter edit.
TEST_F(PickerTest, FormKeysRefreshAndFindAsYouType)
{
    int editorCalls = 0;
    OpenBasicInfoEditor = [&](const QString&, int, QChar, QChar, int, QString&, int) {
        ++editorCalls;
        return false;
    };
    int typeAfterF2 = -1, rowAfterDown = 0, rowAfterUp = 0, refreshed = 0;
    bool closedByEsc = false;
    pick(call('P'), [&](TfrmSelectBasic* f) {
        QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        QCoreApplication::sendEvent(f, &f2);
        typeAfterF2 = f->cbxFiltr->currentIndex();
        QKeyEvent ins(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
        // Insert does the same as the add button, so the editor must be called once.
        QCoreApplication::sendEvent(f, &ins);
        // Up and Down in a filter edit move the grid's row and never search.
        f->MainGrid->SetRow(2);
        f->edtFiltrValueKeyUp(f->edtFiltrValue, Qt::Key_Down);
        rowAfterDown = f->MainGrid->Row();
        f->edtFiltrValueKeyUp(f->edtFiltrValue, Qt::Key_Up);
        // From row 2 one Down leads to row 3. Three times Up would reach the header in row 0, so
        // the last one has to stop at row 1.
        f->edtFiltrValueKeyUp(f->edtFiltrValue, Qt::Key_Up);
        f->edtFiltrValueKeyUp(f->edtFiltrValue, Qt::Key_Up);
        rowAfterUp = f->MainGrid->Row();
        // The refresh message searches with the edit's text, the quick search chosen when none is.
        f->cbxFiltr->setCurrentIndex(-1);
        f->edtFiltrValue->setText(fx.wareBarcode);
        // The refresh is posted, not done at once, so it takes effect only when the events are
        // processed on the next line.
        f->PostRefresh();
        QCoreApplication::processEvents();
        refreshed = dataRows(f);
        // With no filter type chosen the refresh falls back to entry 0, the quick search, which
        // finds the ware by its barcode.
        EXPECT_EQ(f->cbxFiltr->currentIndex(), 0);
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(f, &esc);
        closedByEsc = !f->FChosen;
    });
    EXPECT_EQ(typeAfterF2, 1);
    EXPECT_EQ(editorCalls, 1);
    EXPECT_EQ(rowAfterDown, 3);
    EXPECT_EQ(rowAfterUp, 1);
    EXPECT_EQ(refreshed, 1);
    EXPECT_TRUE(closedByEsc);

    // Item 15: each key release searches; Enter on a record row chooses it.
    SysConfigCache[15] = true;
    int afterKey = 0;
    const PickRun run = pick(call('P'), [&](TfrmSelectBasic* f) {
        EXPECT_TRUE(f->FFindAsYouType);
        f->cbxFiltr->setCurrentIndex(1);
        f->edtFiltrValue->setText(fx.wareCode);
        // The key itself adds no text here; its release alone has to start the search for the text
        // already in the edit.
        f->edtFiltrValueKeyUp(f->edtFiltrValue, Qt::Key_1);
        afterKey = dataRows(f);
        // With this item on, the search is already done when Enter comes, so Enter takes the
        // current record instead of searching again. Without the item the same key only searches.
        f->edtFiltrValueKeyUp(f->edtFiltrValue, Qt::Key_Return);
    });
    EXPECT_EQ(afterKey, 1);
    ASSERT_TRUE(run.result);
    EXPECT_EQ(run.selected[0].SelfID, fx.ware);
    OpenBasicInfoEditor = nullptr;
}

// Items 131 and 132 decide what an opening picker lists when the filter finds nothing or when
// there is none.
TEST_F(PickerTest, ConfigurationItemsOfTheLoad)
{
    // A caller's search without rows falls back to the root level; with item 131 it stays empty.
    struct Case
    {
        bool item131;
        int rows;
        char mode;
    };
    int rows = -1;
    // Without item 131 the failed search is dropped: the mode goes back to '0' and the five root
    // classes are listed. With it the mode stays '2' and the list stays empty.
    for (const Case& c : {Case{false, 5, '0'}, Case{true, 0, '2'}}) {
        SysConfigCache[131] = c.item131;
        QChar mode;
        int type = -1;
        QString text;
        pick(call('P', '2', QStringLiteral("没有这个名字")), [&](TfrmSelectBasic* f) {
            rows = dataRows(f);
            mode = f->FMode;
            type = f->cbxFiltr->currentIndex();
            text = f->edtFiltrValue->text();
        });
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(mode, QLatin1Char(c.mode));
        // Either way the filter controls keep what the caller asked for, to be corrected.
        EXPECT_EQ(type, 2);
        EXPECT_EQ(text, QStringLiteral("没有这个名字"));
    }
    SysConfigCache[131] = false;
    // Item 132: nothing is listed without a filter, and adding is off.
    SysConfigCache[132] = true;
    bool addOn = true;
    pick(call('P'), [&](TfrmSelectBasic* f) {
        rows = dataRows(f);
        addOn = f->tbAdd->isEnabled();
    });
    EXPECT_EQ(rows, 0);
    EXPECT_FALSE(addOn);
    // Set to true again, so that the false expected below must come from this second run.
    addOn = true;
    pick(call('P', '2', QStringLiteral("可乐")), [&](TfrmSelectBasic* f) {
        rows = dataRows(f);
        addOn = f->tbAdd->isEnabled();
    });
    EXPECT_GT(rows, 1);
    EXPECT_FALSE(addOn);   // a filter given: listed, adding still off
    SysConfigCache[132] = false;
}

// Who the lists are read for, and which rights and modes switch the add and edit buttons on and
// off.
TEST_F(PickerTest, OperatorKeyRightsAndRunMode)
{
    // Starts with the first operation on module 306 only. Operations 2 and 3 are allowed later,
    // and the add and edit buttons follow.
    LimitedSession rights(*server, {{306, 1}});
    ASSERT_TRUE(rights.ok);
    QString plain, admin;
    bool addOn = true, editOn = true;
    // The operator may see one store; with option 0x4000 the store list is the administrator's.
    server->sql(QStringLiteral("DELETE FROM AAAAAAM; INSERT INTO AAAAAAM (PersonID, TableName, SelfID, CanQuery, CanAdd, CanModify, CanDelete) "
                               "SELECT '00001', 'AAAAAEO', SelfID, 0, 0, 0, 0 FROM AAAAAEO WHERE SelfID <> '00000' AND SelfID <> '%1'")
                    .arg(fx.stores[0]));
    int plainRows = 0, adminRows = 0;
    pick(call('K'), [&](TfrmSelectBasic* f) {
        plain = f->GetOperatorKey();
        addOn = f->tbAdd->isEnabled();
        editOn = f->tbEdit->isEnabled();
        plainRows = dataRows(f);
    });
    Call k = call('K');
    k.options = 0x4000;
    pick(k, [&](TfrmSelectBasic* f) {
        // With the option the list is read under the key "00000", so the rows that hide stores
        // from operator 00001 have no effect: one store is listed before and at least three now.
        admin = f->GetOperatorKey();
        adminRows = dataRows(f);
    });
    // Removed before the checks, since rows left on the shared server would hide stores in later
    // tests as well.
    server->sql(QStringLiteral("DELETE FROM AAAAAAM"));
    EXPECT_EQ(plain, QStringLiteral("00001"));
    EXPECT_EQ(admin, QStringLiteral("00000"));
    EXPECT_EQ(plainRows, 1);
    EXPECT_GE(adminRows, 3);
    EXPECT_FALSE(addOn);
    EXPECT_FALSE(editOn);
    rights.allow(306, 2);
    rights.allow(306, 3);
    pick(call('K'), [&](TfrmSelectBasic* f) {
        addOn = f->tbAdd->isEnabled();
        editOn = f->tbEdit->isEnabled();
    });
    EXPECT_TRUE(addOn);
    EXPECT_TRUE(editOn);
    // Working offline nothing is added.
    OnlineModeProc = [] { return false; };
    // The hook answers that the client is offline. The operator holds the add right by now, so
    // only this answer can switch the button off.
    pick(call('K'), [&](TfrmSelectBasic* f) { addOn = f->tbAdd->isEnabled(); });
    OnlineModeProc = nullptr;
    EXPECT_FALSE(addOn);
    const QChar was = RunMode;
    RunMode = QLatin1Char('c');
    int editorCalls = 0;
    OpenBasicInfoEditor = [&](const QString&, int, QChar, QChar, int, QString&, int) {
        ++editorCalls;
        return false;
    };
    pick(call('K'), [&](TfrmSelectBasic* f) {
        addOn = f->tbAdd->isEnabled();
        // The shortcut has to respect the button's state; the editor's count of 0 proves that it
        // does.
        f->FormKeyDown(Qt::Key_Insert);   // the key of a switched-off button adds nothing
    });
    RunMode = was;
    OpenBasicInfoEditor = nullptr;
    EXPECT_FALSE(addOn);
    EXPECT_EQ(editorCalls, 0);
}

// Two colours and three sizes for the ware.
void PickerTest::giveColoursAndSizes(const QString& Ware)
{
    // Written so that it can run more than once on the shared server: existing rows are ignored
    // and the update sets the same groups again. The ware points to groups G9 and Z9, and ColOrder
    // gives the order in which colours and sizes are listed.
    server->sql(QStringLiteral(
        "INSERT OR IGNORE INTO AAAAACC (SelfID, ParentID, NodeIndex, CodeName, LongName) VALUES "
        "('09001', '00000', 1, 'R9', '红'), ('09002', '00000', 1, 'B9', '蓝');"
        "INSERT OR IGNORE INTO AAAAAEC (SelfID, ParentID, NodeIndex, CodeName, LongName) VALUES "
        "('09001', '00000', 1, 'S9', '小'), ('09002', '00000', 1, 'M9', '中'), ('09003', '00000', 1, 'L9', '大');"
        "INSERT OR IGNORE INTO AAAAACA (GroupID, ColorID, ColOrder) VALUES ('G9', '09001', 1), ('G9', '09002', 2);"
        "INSERT OR IGNORE INTO AAAAAEA (GroupID, SizeID, ColOrder) VALUES ('Z9', '09001', 1), ('Z9', '09002', 2), ('Z9', '09003', 3);"
        "UPDATE AAAAAFT SET ColorGroupID = 'G9', SizeGroupID = 'Z9' WHERE SelfID = '%1'").arg(Ware));
}

// For a ware with colour and size groups the colour picker lists only the ware's colours and adds
// a column for each size.
TEST_F(PickerTest, ColoursOfAWareOneRowPerColour)
{
    const QString ware = fx.waresOfClass[5];
    giveColoursAndSizes(ware);
    Call l = call('L');
    l.context2 = ware;
    QStringList colours;
    int cols = 0, headerHeight = 0;
    QString colourName;
    const PickRun run = pick(l, [&](TfrmSelectBasic* f) {
        for (int r = 1; f->RowHoldsRecord(r); ++r)
            colours << f->LinkCell(1, r);
        cols = f->MainGrid->ColCount();
        headerHeight = f->MainGrid->HeaderHeight();
        if (!qgetenv("MERX_PICKER_PNG_DIR").isEmpty()) {
            f->resize(700, 300);
            f->show();
            QCoreApplication::processEvents();
            f->grab().save(QDir(QString::fromLocal8Bit(qgetenv("MERX_PICKER_PNG_DIR"))).absoluteFilePath(QStringLiteral("picker_L.png")));
            f->hide();
        }
        colourName = cell(f, 2, 1);
        // Row 2 is the second colour by ColOrder, "蓝", while row 1 was read as "红" above.
        f->MainGrid->SetRow(2);
        f->tbSelectClick();
    });
    EXPECT_EQ(colours, (QStringList{"09001", "09002"}));
    EXPECT_EQ(cols, 6);   // number, code, name and the three sizes
    EXPECT_EQ(headerHeight, 30);   // room for the two-line size captions
    EXPECT_EQ(colourName, QStringLiteral("红"));
    ASSERT_EQ(run.selected.size(), 1u);
    EXPECT_EQ(run.selected[0].LongName, QStringLiteral("蓝"));
}

// The forms library's pick buttons reach the picker through SelectBasicProc.
TEST_F(PickerTest, InstalledAsTheFormsPickerService)
{
    // Cleared first, so that the next check really shows the install call setting it.
    SelectBasicProc = nullptr;
    InstallSelectBasic();
    ASSERT_TRUE(bool(SelectBasicProc));
    TPickRequest r;
    r.Kind = QLatin1Char('B');
    r.Mode = QLatin1Char('1');
    r.Filter = QStringLiteral("KH103");
    QList<TPickedRecord> out;
    // No window is expected for a direct match, but if the lookup went wrong, the form would
    // otherwise wait for a user and block the test.
    seam::scriptModal(true);
    EXPECT_TRUE(SelectBasicProc(r, out));
    seam::scriptModal(false);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].SelfID, fx.clients[2]);
    EXPECT_EQ(out[0].LongName, QStringLiteral("客户3"));
    // SetUp does not clear this hook, so the test does it itself.
    SelectBasicProc = nullptr;
}

// The shown form driven by real key and mouse events.
TEST_F(PickerTest, KeysAndMouseOnTheShownForm)
{
    // Filled inside the run and checked after it, so that a failed expectation does not cut the
    // sequence of keys short.
    int depthAfterEnter = -1, depthAfterEsc = -1, found = 0;
    QString typed;
    bool gridFocused = false;
    const PickRun run = pick(call('P'), [&](TfrmSelectBasic* f) {
        f->resize(900, 560);
        f->show();
        QCoreApplication::processEvents();
        // Typed characters reach the filter edit only by way of the grid's key handling, so the
        // grid has to hold the focus first.
        f->MainGrid->setFocus();
        f->MainGrid->SetRow(2);
        QTest::keyClick(f->MainGrid, Qt::Key_Return);
        depthAfterEnter = f->FDepth;
        QTest::keyClick(f->MainGrid, Qt::Key_Escape);
        depthAfterEsc = f->FDepth;
        QTest::keyClicks(f->MainGrid, fx.wareCode);
        typed = f->edtFiltrValue->text();
        f->cbxFiltr->setCurrentIndex(1);
        // Enter in the edit searches and then moves the focus to the grid, so a user can go on
        // with the keyboard.
        QTest::keyClick(f->edtFiltrValue, Qt::Key_Return);
        found = dataRows(f);
        gridFocused = f->MainGrid->hasFocus();
        // The middle of the first data row: the header's height and half of a row's.
        const int y = f->MainGrid->RowHeights(0) + f->MainGrid->RowHeights(1) / 2;
        // The click goes to the viewport, since that is the widget of a scrolling grid that
        // receives the mouse. A double click on a record chooses it.
        QTest::mouseDClick(f->MainGrid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30, y));
    });
    EXPECT_EQ(depthAfterEnter, 1);
    EXPECT_EQ(depthAfterEsc, 0);
    EXPECT_EQ(typed, fx.wareCode);
    EXPECT_EQ(found, 1);
    EXPECT_TRUE(gridFocused);
    ASSERT_TRUE(run.result);
    ASSERT_EQ(run.selected.size(), 1u);
    EXPECT_EQ(run.selected[0].SelfID, fx.ware);
}

// An operator who may see only part of the wares may not take the All record, and adding where
// "增加" is off is refused by the record right check.
TEST_F(PickerTest, RestrictedOperatorAllAndAdd)
{
    // "查看" (and with it the rest) off on every class but the first, a row per record of each.
    server->sql(QStringLiteral("DELETE FROM AAAAAAM; INSERT INTO AAAAAAM (PersonID, TableName, SelfID, CanQuery, CanAdd, CanModify, CanDelete) "
                               "SELECT '00001', 'AAAAAFT', SelfID, 0, 0, 0, 0 FROM AAAAAFT WHERE SelfID <> '00000' AND substr(SelfID, 1, 5) <> '%1'")
                    .arg(fx.topClasses[0]));
    int editorCalls = 0;
    OpenBasicInfoEditor = [&](const QString&, int, QChar, QChar, int, QString&, int) {
        ++editorCalls;
        return false;
    };
    {
        // The operator holds the general rights on wares, so the refusals below can come only from
        // the rows written above, which block single records.
        LimitedSession session(*server, {{308, 1}, {308, 2}, {308, 3}});
        ASSERT_TRUE(session.ok);
        Call c = call('P');
        c.options = 0x0010;
        int listed = 0;
        bool refusedElsewhere = false, allowedHere = false;
        const PickRun run = pick(c, [&](TfrmSelectBasic* f) {
            listed = dataRows(f);
            // Refused with a message; the form stays open, so the steps after it still work on the
            // same run.
            f->tbAllClick();
            // In its own class the operator may add; in another class not.
            f->MainGrid->SetRow(1);
            f->tbSelectClick();
            f->tbAddClick();
            // The check gives true when it refuses, so the allowed class below is noted with the
            // result turned round.
            refusedElsewhere = f->CheckRecordRight(QStringLiteral("AAAAAFT"), fx.topClasses[1], 1, QStringLiteral("00000"));
            allowedHere = !f->CheckRecordRight(QStringLiteral("AAAAAFT"), fx.topClasses[0], 1, QStringLiteral("00000"));
        });
        EXPECT_TRUE(refusedElsewhere);
        EXPECT_TRUE(allowedHere);
        EXPECT_FALSE(askedMessage(run, QStringLiteral("权限检查失败")));
        EXPECT_EQ(listed, 1);   // only the allowed class
        EXPECT_FALSE(run.result);
        EXPECT_TRUE(askedMessage(run, QStringLiteral("你没有查看全部基本信息的权限")));
        // Adding in the operator's own class reached the editor.
        EXPECT_EQ(editorCalls, 1);
    }
    // Done after the block, when the session belongs to "00000" again.
    server->sql(QStringLiteral("DELETE FROM AAAAAAM"));
    OpenBasicInfoEditor = nullptr;
}

// The distribution button appears with positions in use and hands store and ware to a hook;
// viewing without an editor must tell the user so.
TEST_F(PickerTest, ViewAndDistributionServices)
{
    server->sql(QStringLiteral("INSERT OR REPLACE INTO AAAAAFH (Name, Value) VALUES ('UsePos', 'True')"));
    QStringList distribution;
    ShowWarePositionDistribution = [&](const QString& store, const QString& ware, const QString& name, const QString& a,
                                       const QString& b, const QString& company) {
        distribution = {store, ware, name, a, b, company};
    };
    Call c = call('P');
    c.context = fx.stores[0];
    c.root = fx.someClass;
    bool shown = false;
    QString caption;
    const PickRun run = pick(c, [&](TfrmSelectBasic* f) {
        shown = f->tbDistribution->isVisible();
        caption = f->tbDistribution->text();
        f->MainGrid->SetRow(1);
        f->tbDistributionClick();
        f->tbEditClick();   // no editor in this build: said so
    });
    server->sql(QStringLiteral("UPDATE AAAAAFH SET Value = 'False' WHERE Name = 'UsePos'"));
    ShowWarePositionDistribution = nullptr;
    EXPECT_TRUE(shown);
    EXPECT_EQ(caption, PosName + QStringLiteral("分布"));
    // Row 1 of the class is fx.ware. The two empty texts and the company "00000" are passed on
    // although the caller gave none of them.
    EXPECT_EQ(distribution, (QStringList{fx.stores[0], fx.ware, fx.wareName, QString(), QString(), QStringLiteral("00000")}));
    EXPECT_TRUE(askedMessage(run, QStringLiteral("尚不可用")));
}

// What a user meets in an open picker: caption, actions, filter controls and the grid's columns
// and first rows.
static QStringList openFormState(TfrmSelectBasic* f)
{
    // Every property becomes a line of text, so two states compare as plain lists and a difference
    // shows which control it is about.
    QStringList s{f->windowTitle()};
    for (QAction* a : f->findChildren<QAction*>())
        s << QStringLiteral("action %1 [%2] %3 %4").arg(a->objectName(), a->text()).arg(a->isEnabled()).arg(a->isVisible());
    for (QLineEdit* e : f->findChildren<QLineEdit*>())
        s << QStringLiteral("edit %1 [%2] %3 %4").arg(e->objectName(), e->text()).arg(e->isEnabled()).arg(e->isHidden());
    for (QLabel* l : f->findChildren<QLabel*>())
        s << QStringLiteral("label %1 [%2] %3").arg(l->objectName(), l->text()).arg(l->isHidden());
    QStringList filters;
    for (int i = 0; i < f->cbxFiltr->count(); ++i)
        filters << f->cbxFiltr->itemText(i);
    s << QStringLiteral("filters %1 at %2").arg(filters.join(QLatin1Char('|'))).arg(f->cbxFiltr->currentIndex());
    TStringExGrid* g = f->MainGrid;
    s << QStringLiteral("grid %1x%2 header %3 sort %4 row %5 top %6")
             .arg(g->ColCount())
             .arg(g->RowCount())
             .arg(g->HeaderHeight())
             .arg(g->SortOptions.CanSort)
             .arg(g->Row())
             .arg(g->TopRow());
    for (int c = 0; c < g->ColCount(); ++c) {
        const TGridCol* col = g->GridCols()->Items(c);
        s << QStringLiteral("col %1 [%2] width %3 align %4 type %5 system %6")
                 .arg(c)
                 .arg(col->Caption())
                 .arg(g->ColWidths(c))
                 .arg(int(col->Alignment))
                 .arg(int(col->ControlType()))
                 .arg(col->IsSystemID);
    }
    if (TStringExGridCore* link = g->LinkGrid())
        s << QStringLiteral("keys %1x%2").arg(link->ColCount()).arg(link->RowCount());
    // The header and at most four rows are enough to show wrong columns or left-over cells, and
    // keep a failure short enough to read.
    for (int r = 0; r < std::min(g->RowCount(), 5); ++r) {
        QStringList cells;
        for (int c = 0; c < g->ColCount(); ++c)
            cells << g->Cells(c, r);
        s << cells.join(QLatin1Char('|'));
    }
    return s;
}

// The form kept for a kind shows each run exactly as a new form shows it, whatever the run before
// changed: columns for another context, a hidden column, typed filters, the "more" panel, a
// disabled add button, a different caption.
TEST_F(PickerTest, KeptFormStartsEachRunAsANewOne)
{
    const QString ware = fx.waresOfClass[5];
    giveColoursAndSizes(ware);
    struct Run
    {
        Call call;
        QList<int> config;
    };
    Call lSized = call('L');
    lSized.context2 = ware;
    Call pAll = call('P');
    pAll.options = 0x0010;
    // Each kind comes up again with another context or other items, so a kept form has to lose
    // columns, headings and switches of its earlier run.
    const QList<Run> runs{
        {lSized, {}}, {call('L'), {}}, {pAll, {9}}, {call('P'), {132}}, {call('P'), {}}, {call('B'), {26}}, {call('B'), {}},
    };
    auto runOnce = [&](const Run& r, bool dirty, TfrmSelectBasic** used) {
        for (bool& b : SysConfigCache)
            b = false;
        for (int item : r.config)
            SysConfigCache[size_t(item)] = true;
        QStringList state;
        const PickRun run = pick(r.call, [&](TfrmSelectBasic* f) {
            // Taken before anything is changed, so it shows what the form looks like on opening.
            state = openFormState(f);
            if (used)
                *used = f;
            if (dirty) {
                // Leaves the form in a state no new form has. The next run of the same kind must
                // show none of it.
                f->edtFiltrValue->setText(QStringLiteral("用过"));
                f->sbMoreFiltrClick();
                f->MainGrid->HideColumn(2);
                f->MainGrid->SetHeaderHeight(44);
                f->MainGrid->SortOptions.CanSort = !f->MainGrid->SortOptions.CanSort;
                f->tbAdd->setEnabled(!f->tbAdd->isEnabled());
                f->setWindowTitle(QStringLiteral("别的"));
            }
            // The last row holding a record is chosen, whatever the mess above did to the grid.
            int last = 1;
            while (f->RowHoldsRecord(last + 1))
                ++last;
            f->MainGrid->SetRow(last);
            f->tbSelectClick();
        });
        state << QStringLiteral("result %1").arg(run.result);
        for (const TBaseRecord& b : run.selected)
            state << QStringLiteral("chose %1 %2").arg(b.SelfID, b.LongName);
        return state;
    };
    QList<QStringList> fresh;
    for (const Run& r : runs) {
        // Dropping the forms before each run makes every one of these states that of a new form;
        // they are the measure for the second pass.
        ResetSelectBasicCache();
        fresh << runOnce(r, false, nullptr);
        ASSERT_FALSE(fresh.back().isEmpty());
    }
    ResetSelectBasicCache();
    QMap<QChar, TfrmSelectBasic*> formOf;
    for (int i = 0; i < runs.size(); ++i) {
        TfrmSelectBasic* used = nullptr;
        const QStringList kept = runOnce(runs[i], true, &used);
        // The second pass keeps the forms and spoils them each time, yet must give the same state,
        // result and records as the first.
        EXPECT_EQ(kept, fresh[i]) << "run " << i;
        const QChar kind = runs[i].call.kind;
        if (formOf.contains(kind))
            EXPECT_EQ(formOf[kind], used) << "run " << i << " made a new form";
        formOf[kind] = used;
    }
    // Seven runs but three kinds, L, P and B, with one form kept for each.
    EXPECT_EQ(KeptPickerForms(), 3);
    ResetSelectBasicCache();
    EXPECT_EQ(KeptPickerForms(), 0);
}
