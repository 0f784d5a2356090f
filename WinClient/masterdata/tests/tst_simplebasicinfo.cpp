// The small kinds against a real server: the simple record editor adds, copies (code + 1),
// changes and shows departments, service areas and collect types, refuses a blank name before
// sending and shows the server's duplicate refusal with the dialog kept; the simple list shows a
// kind's level with its columns and opens from the menu entry; the rule that chooses between
// editing and viewing a record from a bill or query form; the auxiliary data window lists a page's
// tables and a table's records, its typed-field editor stores a record and refuses a blank one,
// and system rows are not deleted; the store, carrier and branch company editors store their
// records, refuse their reserved names and copy a record with the next code; the batch discount
// changes only the entries given, over the whole class, in one save group.
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBasicInfoRecordEditors.h"
#include "uBasicInfoRules.h"
#include "uBasicInfoSimpleEdit.h"
#include "uBasicInfoSimpleList.h"
#include "uDataModule.h"
#include "uEditBatchDiscount.h"
#include "uEntryProcs.h"
#include "uMasterDataInstall.h"
#include "uSimpleBasicInfo.h"
#include "uStringExGrid.h"
#include "uSeams.h"
#include "uSysIdentity.h"
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include "ServerSuite.h"
#include <gtest/gtest.h>

using SimpleBasicInfoTest = ServerSuite<5>;

namespace {

// The record `id` of `kind` as the dispatcher loads it.
std::unique_ptr<TClientDataSet> loaded(QChar kind, const QString& id)
{
    // The open takes two steps: OpenRecordPicture names the kind and record to the server, then
    // opening the data set through BasicProvider fetches the row. In the other order there would
    // be no chosen record to fetch. The caller owns the returned data set and must keep it alive
    // while a dialog uses it.
    auto ds = std::make_unique<TClientDataSet>(nullptr, QStringLiteral("BasicDataSet"));
    ds->ProviderName = QStringLiteral("BasicProvider");
    // Starts at -1 so that a call which leaves the result unwritten fails the check for 0 below.
    int result = -1;
    EXPECT_TRUE(DataModule1->TryCall(disp::OpenRecordPicture, GetOperatorID(), GetCompanyID(), QString(kind), id, Var(result)));
    EXPECT_EQ(result, 0);
    ds->RemoteServer = DataModule1->ComConnect;
    EXPECT_TRUE(DataModule1->TryOpen(ds.get()));
    return ds;
}

} // namespace

// The dialogs are driven without being shown: SetupKind picks the kind, Prepare the mode and
// source record, then the fields are set and SaveRecord is called. Later steps build on the record
// stored first, so the order of the blocks matters.
TEST_F(SimpleBasicInfoTest, EditorAddsCopiesChangesAndShows)
{
    const QChar D = QLatin1Char('D');
    TfrmBasicInfoSimpleEdit first;
    first.SetupKind(D);
    EXPECT_EQ(first.windowTitle(), QStringLiteral("基本信息-部门录入框"));
    EXPECT_EQ(first.Label_Code->text(), QStringLiteral("部门编号"));
    // A new record has nothing to read from, so the first argument is false and the data set null;
    // the calls that pass a loaded record pass true.
    ASSERT_TRUE(first.Prepare(false, 0, QLatin1Char('F'), nullptr, 0));
    // The answer must be queued before SaveRecord, because the message box comes up inside that
    // call; takeAsked then returns what was asked.
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(first.SaveRecord());
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("全名不能为空!"));
    first.EditName->setText(QStringLiteral("销售部"));
    first.EditCode->setText(QStringLiteral("BM09"));
    first.EditMemo->setText(QStringLiteral("一楼"));
    ASSERT_TRUE(first.SaveRecord());
    const QString id = first.NewID;
    // Joining the columns checks all three in one comparison. A NULL in any of them makes the
    // whole text NULL, so it also fails the test.
    EXPECT_EQ(server->scalar(QStringLiteral("SELECT LongName || '/' || CodeName || '/' || Memo FROM AAAAABS WHERE SelfID = ?"), {id}).toString(),
              QStringLiteral("销售部/BM09/一楼"));

    // A copy beside it proposes the next code and keeps the dialog open on a refused save.
    auto rec = loaded(D, id);
    TfrmBasicInfoSimpleEdit copy;
    copy.SetupKind(D);
    ASSERT_TRUE(copy.Prepare(true, 1, QLatin1Char('A'), rec.get(), 1));
    // The source's BM09 plus one carries into the next digit and gives BM10.
    EXPECT_EQ(copy.EditCode->text(), QStringLiteral("BM10"));
    EXPECT_EQ(copy.EditName->text(), QStringLiteral("销售部"));
    EXPECT_TRUE(copy.EditBopomofo->text().isEmpty());
    // Puts the source's own code back, so that the server finds the duplicate and refuses.
    copy.EditCode->setText(QStringLiteral("BM09"));
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(copy.SaveRecord());
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("数据库中已经有相同的记录！"));
    // The same dialog object saves again, so a refused save must leave its mode, source and input
    // usable.
    copy.EditCode->setText(QStringLiteral("BM10"));
    ASSERT_TRUE(copy.SaveRecord());
    // The source sits at the top level, whose parent id is 00000, so a copy beside it must have
    // the same parent.
    EXPECT_EQ(server->scalar(QStringLiteral("SELECT ParentID FROM AAAAABS WHERE SelfID = ?"), {copy.NewID}).toString(), QStringLiteral("00000"));

    // A change, then the record shown read-only.
    TfrmBasicInfoSimpleEdit change;
    change.SetupKind(D);
    ASSERT_TRUE(change.Prepare(true, 0, QLatin1Char('M'), rec.get(), 0));
    change.EditName->setText(QStringLiteral("营销部"));
    ASSERT_TRUE(change.SaveRecord());
    EXPECT_EQ(server->scalar(QStringLiteral("SELECT LongName FROM AAAAABS WHERE SelfID = ?"), {id}).toString(), QStringLiteral("营销部"));
    TfrmBasicInfoSimpleEdit view;
    view.SetupKind(D);
    // rec is not opened again after the rename, so the checks here are on the locking and not on
    // the name shown.
    ASSERT_TRUE(view.Prepare(true, 0, QLatin1Char('R'), rec.get(), 0));
    EXPECT_TRUE(view.EditName->isReadOnly());
    EXPECT_FALSE(view.Ok_Button->isEnabled());
    TfrmBasicInfoSimpleEdit none;
    none.SetupKind(D);
    // Changing needs a loaded record; without one Prepare itself refuses, before any field can be
    // edited.
    EXPECT_FALSE(none.Prepare(false, 0, QLatin1Char('M'), nullptr, 0));

    // The kinds with a field of their own.
    TfrmBasicInfoSimpleEdit area;
    area.SetupKind(QLatin1Char('R'));
    ASSERT_TRUE(area.Prepare(false, 0, QLatin1Char('F'), nullptr, 0));
    // isHidden is asked rather than isVisible, since a child of a window that has not been shown
    // counts as not visible even when it is meant to appear.
    EXPECT_FALSE(area.pnlServiceCharge->isHidden());
    area.EditName->setText(QStringLiteral("城东"));
    area.edtSvrCharge->setText(QStringLiteral("收费"));   // not a number: stored as 0
    ASSERT_TRUE(area.SaveRecord());
    EXPECT_EQ(server->scalar(QStringLiteral("SELECT SvrCharge FROM AAAAADR WHERE SelfID = ?"), {area.NewID}).toDouble(), 0.0);
    TfrmBasicInfoSimpleEdit pay;
    pay.SetupKind(QLatin1Char('T'));
    ASSERT_TRUE(pay.Prepare(false, 0, QLatin1Char('F'), nullptr, 0));
    pay.EditName->setText(QStringLiteral("代收货款"));
    pay.CheckBox->setChecked(true);
    ASSERT_TRUE(pay.SaveRecord());
    EXPECT_EQ(server->scalar(QStringLiteral("SELECT NEGATIVE FROM AAAAADM WHERE SelfID = ?"), {pay.NewID}).toInt(), 1);
    // Saving a picture does not create its folder, so the folder has to be made first; the path is
    // relative to the working directory.
    QDir().mkpath(QStringLiteral("shots"));
    pay.show();
    pay.grab().save(QStringLiteral("shots/simple_editor_collect_type.png"));
}

TEST_F(SimpleBasicInfoTest, ListShowsALevelAndOpensFromItsEntry)
{
    // Written straight to the table, so the list has to read both from the server. The second row
    // has isStop 1 and an empty memo, which gives the stopped text expected in grid row 2.
    server->sql(QStringLiteral("INSERT INTO AAAAAAJ (SelfID, ParentID, NodeIndex, CodeName, LongName, Memo, isStop) VALUES "
                               "('00001', '00000', 1, 'HD', '华东', '沪苏浙', 0), ('00002', '00000', 1, 'HB', '华北', '', 1)"));
    // Must come before the entry is looked up or run by name, as the check on the next line
    // confirms.
    InstallMasterData();
    ASSERT_TRUE(HasEntryProc(QStringLiteral("ShowSimpleBasicInfoList")));
    // The entry takes its arguments as a variant list, so the kind travels as a string here, while
    // the direct call below takes a QChar.
    RunEntryProc(QStringLiteral("ShowSimpleBasicInfoList"), {301, QStringLiteral("Z"), QStringLiteral("00000")}, QStringLiteral("地区资料"));
    QCoreApplication::processEvents();
    // The entry call gives this test no window to inspect, so the list is opened directly with the
    // same arguments. The QPointer turns null if the window is destroyed while events run.
    QPointer<TfrmBasicInfoSimpleList> w = ShowSimpleBasicInfoList(301, QLatin1Char('Z'), QStringLiteral("00000"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("基本信息-地区"));
    EXPECT_EQ(w->MainGrid->ColCount(), 5);
    // Cells takes the column first, then the row. Row 0 holds the titles, so the first record is
    // in row 1.
    EXPECT_EQ(w->MainGrid->Cells(1, 0), QStringLiteral("地区编号"));
    EXPECT_EQ(w->MainGrid->Cells(4, 0), QStringLiteral("备注"));
    EXPECT_EQ(w->MainGrid->Cells(2, 1), QStringLiteral("华东"));
    EXPECT_EQ(w->MainGrid->Cells(4, 1), QStringLiteral("沪苏浙"));
    EXPECT_EQ(w->MainGrid->Cells(3, 2), QStringLiteral("停用"));
    QDir().mkpath(QStringLiteral("shots"));
    w->resize(800, 500);
    w->grab().save(QStringLiteral("shots/simple_list_areas.png"));
    w->close();
    // Wares have no simple list: kind P yields a null pointer, which callers have to expect.
    EXPECT_EQ(ShowSimpleBasicInfoList(308, QLatin1Char('P'), QStringLiteral("00000")), nullptr);
}

// A deletion inside a class takes the simple list up one level, even when the class keeps rows.
TEST_F(SimpleBasicInfoTest, ListGoesUpALevelAfterADeletion)
{
    // Each level adds five digits to the id: 00007 is a class at the top, 0000700001 and
    // 0000700002 are its two records, and its NodeSum of 2 matches them.
    server->sql(QStringLiteral("INSERT INTO AAAAAAJ (SelfID, ParentID, NodeIndex, NodeSum, CodeName, LongName, isStop) VALUES "
                               "('00007', '00000', 1, 2, 'HN', '华南', 0), ('0000700001', '00007', 2, 0, 'GD', '广东', 0), "
                               "('0000700002', '00007', 2, 0, 'GX', '广西', 0)"));
    QPointer<TfrmBasicInfoSimpleList> w = ShowSimpleBasicInfoList(301, QLatin1Char('Z'), QStringLiteral("00000"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(w);
    // The class is searched for by its id in Link column 3 rather than assumed to be in row 1, as
    // the top level may hold other rows. The first unfilled row ends the search.
    int cls = 1;
    while (w->RowFilled(cls) && w->Link(3, cls) != QStringLiteral("00007"))
        ++cls;
    // When the class is missing the loop stops on an empty row, and this check catches it.
    ASSERT_TRUE(w->RowFilled(cls));
    w->MainGrid->SetRow(cls);
    w->GoDown();
    ASSERT_EQ(w->CurrentClassID, QStringLiteral("00007"));
    // Makes sure row 2 is the second record before it is deleted; 0000700001 stays, so the class
    // is not left empty.
    ASSERT_EQ(w->Link(3, 2), QStringLiteral("0000700002"));
    w->MainGrid->SetRow(2);
    seam::queueAnswer(QStringLiteral("myok"));
    w->tbDelClick();
    // Deleting marks the row and keeps it in the table, so the test reads the Deleted flag instead
    // of looking for a missing row.
    EXPECT_EQ(server->scalar(QStringLiteral("SELECT Deleted FROM AAAAAAJ WHERE SelfID = '0000700002'")).toInt(), 1);
    EXPECT_EQ(w->CurrentClassID, QStringLiteral("00000"));
    EXPECT_TRUE(w->RowFilled(1));
    EXPECT_EQ(w->Link(3, 1).size(), 5);   // the top level's records
    w->close();
}

TEST_F(SimpleBasicInfoTest, EditOrViewFromABillForm)
{
    struct Case { char run; bool item140, right; char mode; };
    // Run 'w' with both flags true gives 'M'. Changing the run letter, item 140 or the right, one
    // at a time, is enough to fall back to 'R'.
    const Case cases[] = {{'w', true, true, 'M'}, {'m', true, true, 'R'}, {'c', true, true, 'R'}, {'w', false, true, 'R'}, {'w', true, false, 'R'}};
    for (const Case& c : cases)
        EXPECT_EQ(basicinfo::EditModeWithRight(QLatin1Char(c.run), c.item140, c.right), QLatin1Char(c.mode)) << c.run << c.item140 << c.right;
    // A kind without a module gives 0.
    EXPECT_EQ(basicinfo::GetBasicKindModule(QLatin1Char('X')), 0);
    EXPECT_EQ(basicinfo::GetBasicKindModule(QLatin1Char('L')), 332);
    EXPECT_EQ(basicinfo::GetBasicKindModule(QLatin1Char('4')), 601);
}

TEST_F(SimpleBasicInfoTest, AuxiliaryDataListsStoresAndGuardsRecords)
{
    QPointer<TfrmSimpleBasicInfo> w = ShowAuxiliaryData(336);
    QCoreApplication::processEvents();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("辅助资料"));
    ASSERT_EQ(w->ClassGrid->count(), 2);
    EXPECT_EQ(w->ClassGrid->item(0)->text(), QStringLiteral("经营方式"));
    EXPECT_EQ(w->TableName, QStringLiteral("FareTypeInfo"));
    EXPECT_EQ(w->MainGrid->Cells(2, 0), QStringLiteral("名称"));
    EXPECT_EQ(w->MainGrid->Cells(2, 1), QStringLiteral("经销"));
    ASSERT_EQ(w->Rows.size(), 4u);
    // Rows counts from 0 while the grid has a title row, so Rows[0] is shown in grid row 1.
    EXPECT_TRUE(w->Rows[0].SysRow);

    // The editor: blank refused before sending, then a record stored under the table.
    TfrmBasicInfoSimple_RZ f;
    f.Mode = QLatin1Char('A');
    f.TableName = w->TableName;
    // The editor is set up by hand here: it needs the mode, the table name and the window's field
    // list before values can be loaded or saved.
    f.BuildFieldGrid(w->Fields);
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(f.SaveRecord());
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("不能插入空基本信息！"));
    // The values follow the order of the fields: the second is stored as LongName and the third as
    // Memo, as the query below confirms.
    f.LoadValues({QStringLiteral("09"), QStringLiteral("寄售"), QStringLiteral("月结")}, {});
    ASSERT_TRUE(f.SaveRecord());
    EXPECT_EQ(server->scalar(QStringLiteral("SELECT Memo FROM AAAAADX WHERE TableName = 'FareTypeInfo' AND LongName = '寄售'")).toString(),
              QStringLiteral("月结"));
    // The editor was not opened by the window, so the window has to reload to see the record: 4
    // rows become 5.
    ASSERT_TRUE(w->LoadTable());
    ASSERT_EQ(w->Rows.size(), 5u);
    EXPECT_EQ(w->MainGrid->Cells(2, 5), QStringLiteral("寄售"));
    // A system row is not deleted; the new one is, after the question.
    w->MainGrid->SetRow(1);
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(w->Operate(QLatin1Char('D')));
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("系统默认数据，不能删除！"));
    // Grid row 5 is the record stored above, the last of the five.
    w->MainGrid->SetRow(5);
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_TRUE(w->Operate(QLatin1Char('D')));
    EXPECT_EQ(w->Rows.size(), 4u);
    // The row freed by the deletion must be blanked too, or the deleted record would still appear
    // below the four that remain.
    EXPECT_TRUE(w->MainGrid->Cells(2, 5).isEmpty());
    QDir().mkpath(QStringLiteral("shots"));
    w->resize(800, 500);
    w->grab().save(QStringLiteral("shots/auxiliary_data.png"));
    f.show();
    f.grab().save(QStringLiteral("shots/aux_record_editor.png"));
    w->close();

    // The values a save sends: each field in its column, numbers read leniently.
    const std::vector<auxdata::TAuxField> fields{{QStringLiteral("名称"), QStringLiteral("LongName"), 0, {}, {}, {}},
                                                 {QStringLiteral("工时"), QStringLiteral("DoubleFieldB"), 1, {}, {}, {}}};
    // The result has 21 places however few fields the table has. LongName goes to place 1 and
    // DoubleFieldB to place 15, where the text "x" is read as 0.
    const QVariantList v = auxdata::SaveValues(fields, {QStringLiteral("夜班"), QStringLiteral("x")});
    ASSERT_EQ(v.size(), 21);
    EXPECT_EQ(v[1].toString(), QStringLiteral("夜班"));
    EXPECT_EQ(v[15].toDouble(), 0.0);
    // This check is stricter than the save: it refuses "12a", while SaveValues turns unreadable
    // text into 0.
    EXPECT_TRUE(auxdata::NumberTextAccepted(QStringLiteral("12.5")));
    EXPECT_FALSE(auxdata::NumberTextAccepted(QStringLiteral("12a")));
}

TEST_F(SimpleBasicInfoTest, StoreCarrierAndBranchEditorsStoreTheirRecords)
{
    // One call record serves all three editors. In mode F, RecordID names the class to add under,
    // here the top level.
    TBasicEditorCall add;
    add.Mode = QLatin1Char('F');
    add.RecordID = QStringLiteral("00000");
    TfrmBasicInfoStock store;
    ASSERT_TRUE(store.Prepare(add));
    // The spaces around the reserved name show that it is compared after trimming.
    store.FullEdit->setText(QStringLiteral(" 全部仓库 "));
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(store.SaveRecord());
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("全名不能为全部仓库!"));
    store.FullEdit->setText(QStringLiteral("东区门店仓库"));
    store.CodeEdit->setText(QStringLiteral("CK09"));
    store.cbxUnitType->setCurrentIndex(1);
    store.cbxForRetail->setChecked(true);
    store.Edit(QStringLiteral("LocationArea"))->setText(QStringLiteral("B2"));
    ASSERT_TRUE(store.SaveRecord());
    // The type is stored as the box index plus one, so index 1 gives 2. No short name was typed:
    // it comes from the full name without its ending 仓库, leaving 东区门店.
    EXPECT_EQ(server->scalar(QStringLiteral("SELECT StockType || '/' || ForRetail || '/' || ShortName || '/' || LocationArea FROM AAAAAEO "
                                            "WHERE SelfID = ?"), {store.NewID}).toString(),
              QStringLiteral("2/1/东区门店/B2"));
    // In mode A, RecordID names the record to copy, not the class to add under.
    TBasicEditorCall copy;
    copy.Mode = QLatin1Char('A');
    copy.CopyFlag = 1;
    copy.RecordID = store.NewID;
    TfrmBasicInfoStock second;
    ASSERT_TRUE(second.Prepare(copy));
    EXPECT_EQ(second.CodeEdit->text(), QStringLiteral("CK10"));
    // The short name is left blank in a copy, while the unit type is carried over.
    EXPECT_TRUE(second.ShortEdit->text().isEmpty());
    EXPECT_EQ(second.cbxUnitType->currentIndex(), 1);

    TfrmBasicInfoFreight carrier;
    ASSERT_TRUE(carrier.Prepare(add));
    carrier.FullEdit->setText(QStringLiteral("顺风快运"));
    carrier.AreaID = QStringLiteral("00001");
    ASSERT_TRUE(carrier.SaveRecord());
    // This full name has no ending to drop, so the short name equals it.
    EXPECT_EQ(server->scalar(QStringLiteral("SELECT AreaID || '/' || ShortName FROM AAAAACL WHERE SelfID = ?"), {carrier.NewID}).toString(),
              QStringLiteral("00001/顺风快运"));

    TfrmBasicInfoCompany branch;
    ASSERT_TRUE(branch.Prepare(add));
    branch.FullEdit->setText(QStringLiteral("总公司"));
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(branch.SaveRecord());
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("全名不能为总公司!"));
    branch.FullEdit->setText(QStringLiteral("上海分公司"));
    branch.Edit(QStringLiteral("TAXNUMBER"))->setText(QStringLiteral("9131"));
    ASSERT_TRUE(branch.SaveRecord());
    EXPECT_EQ(server->scalar(QStringLiteral("SELECT TAXNUMBER FROM AAAAACD WHERE SelfID = ?"), {branch.NewID}).toString(), QStringLiteral("9131"));
    QDir().mkpath(QStringLiteral("shots"));
    store.show();
    store.grab().save(QStringLiteral("shots/store_editor.png"));
    carrier.show();
    carrier.grab().save(QStringLiteral("shots/carrier_editor.png"));
}

TEST_F(SimpleBasicInfoTest, BatchDiscountChangesOnlyWhatWasGiven)
{
    batchdiscount::TEntries untouched;
    EXPECT_TRUE(batchdiscount::Statements(QStringLiteral("00000"), untouched).isEmpty());
    batchdiscount::TEntries e;
    // Three entries are given and three statements are expected; the entries left alone add none.
    e.Vip[0] = QStringLiteral("95");
    e.Sale = QStringLiteral("90");
    e.Integral = 1;
    const QStringList sql = batchdiscount::Statements(QStringLiteral("00001'"), e);
    ASSERT_EQ(sql.size(), 3);
    // The quote in the class id is doubled inside the SQL text, so 00001' stays part of the
    // pattern instead of ending it.
    EXPECT_TRUE(sql[0].endsWith(QStringLiteral("LIKE '00001''%'"))) << sql[0].toStdString();

    const QString ware = fx.ware;
    // Cutting the last five digits off the ware's id gives the id of the class that holds it.
    const QString cls = ware.left(ware.size() - 5);
    // Read beforehand because the buying discount is left blank in the dialog and must come out
    // unchanged.
    const double buy = server->scalar(QStringLiteral("SELECT BuyDiscount FROM AAAAAFT WHERE SelfID = ?"), {ware}).toDouble();
    TfrmEditBatchDiscount f;
    f.ClassID = cls;
    f.edtVipMemberDis[0]->setText(QStringLiteral("95"));
    f.edtSaleDiscount->setText(QStringLiteral("90"));
    f.cbPercentAgeType->setCurrentIndex(3);
    f.edtSaleBounty->setText(QStringLiteral("5"));
    seam::queueAnswer(QStringLiteral("myok"));
    ASSERT_TRUE(f.Apply());
    // Counts the wares that differ from what was entered, so 0 means the whole class changed;
    // NodeSum = 0 leaves out the classes. The sale discount 90 is stored as 0.9 and list index 3
    // as type 2, while the member discount 95 stays as typed.
    EXPECT_EQ(server->scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT WHERE SelfID LIKE ? AND NodeSum = 0 AND (VipMemberDis1 <> 95 "
                                            "OR SaleDiscount <> 0.9 OR PercentAgeType <> 2 OR SaleBounty <> 5)"),
                             {cls + QStringLiteral("%")}).toInt(), 0);
    EXPECT_EQ(server->scalar(QStringLiteral("SELECT BuyDiscount FROM AAAAAFT WHERE SelfID = ?"), {ware}).toDouble(), buy);
    seam::takeAsked();
}

TEST_F(SimpleBasicInfoTest, ARecordAddedToAListEmptiedByDeletingIsListedAtOnce)
{
    // The one area of a region deleted, then one added: the list shows it without being opened
    // again, also when the editor does not hand its row back.
    server->sql(QStringLiteral("INSERT INTO AAAAAAJ (SelfID, ParentID, NodeIndex, NodeSum, CodeName, LongName, Memo, isStop) VALUES "
                               "('00009', '00000', 1, 1, 'HN', '华南', '', 0), ('0000900001', '00009', 2, 0, 'GD', '广东', '', 0)"));
    InstallMasterData();
    QPointer<TfrmBasicInfoSimpleList> w = ShowSimpleBasicInfoList(301, QLatin1Char('Z'), QStringLiteral("00009"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(w);
    // The grid belongs to the window, so this plain pointer is good only while w is not null; w is
    // checked again after the deletion and after the adding.
    TStringExGrid* g = w->MainGrid;
    ASSERT_EQ(g->Cells(2, 1), QStringLiteral("广东"));
    ASSERT_TRUE(g->Cells(2, 2).isEmpty());
    g->SetRow(1);
    seam::queueAnswer(QStringLiteral("myok"));
    w->tbDelClick();
    seam::takeAsked();
    ASSERT_TRUE(w);
    EXPECT_TRUE(g->Cells(2, 1).isEmpty());
    EXPECT_EQ(server->scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAJ WHERE ParentID = '00009' AND Deleted = 0")).toInt(), 0);

    int opened = 0;
    SetBasicEditor(QLatin1Char('Z'), [&](TBasicEditorCall& c) {
        if (++opened > 1)
            return false;   // a second round of adding is cancelled
        server->sql(QStringLiteral("INSERT INTO AAAAAAJ (SelfID, ParentID, NodeIndex, NodeSum, CodeName, LongName, Memo, isStop) VALUES "
                                   "('0000900002', '00009', 2, 0, 'GX', '广西', '', 0)"));
        // Only the new id is handed back, not the row's values, so the list has to get the name
        // from the server.
        c.NewID = QStringLiteral("0000900002");
        return true;
    });
    w->tbAddClick();
    SetBasicEditor(QLatin1Char('Z'), EditSimpleBasicInfo);
    ASSERT_TRUE(w);
    EXPECT_EQ(g->Cells(2, 1), QStringLiteral("广西"));
    w->close();
}
