// The after-sale record list and its editors on a real server, as a user without rights of his
// own would meet them: each kind lists, adds, changes and deletes (a cancelled question keeps the
// record); C and B open on the unsolved records; a client id narrows C to the client and S to the
// sending unit; 修改 on an empty list adds; an editor closed without saving reloads nothing. The
// complaint editor refuses in order and takes a posted service-call bill; the product problem
// needs its record time; the repair editor numbers, learns choices, keeps fees to the cent and
// tells how often a machine came in.
#include "ClientDataSet.h"
#include "ClientLogin.h"
#include "LxSettings.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uDataModule.h"
#include "uEditServiceRecords.h"
#include "uEntryProcs.h"
#include "uFormPrintInstall.h"
#include "uMessageForm.h"
#include "uPrintTypes.h"
#include "uQueryCallService.h"
#include "uReportInstall.h"
#include "uSeams.h"
#include "uSelectDialogs.h"
#include "uServiceRecordRules.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Every test starts with a fresh server holding one employee, two clients, one product and one
// posted service call, and with dialogs answered by script. The second client's id contains a
// quote on purpose, so that every query built from an id has to escape it.
struct ServiceRecordForms : ::testing::Test
{
    testkit::TempHome home;
    testkit::TestServer server;

    void SetUp() override
    {
        SetExeDir(home.path());
        InstallFormServices();
        server.sql(QStringLiteral(
            "INSERT INTO AAAAADG (SelfID, ParentID, NodeIndex, CodeName, LongName) VALUES ('00001', '00000', 1, 'W5', '王五');"
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName, Telephone, Linkman, Address) VALUES ('00001', '00000', '甲公司', '010-1', '张三', '北京');"
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('0000''2', '00000', '引号公司');"
            "INSERT INTO AAAAAFT (SelfID, ParentID, LongName, Standard, WareType) VALUES ('00001', '00000', '打印机', 'A4', 'LX-1');"
            "INSERT INTO AAAAABG (BillID, BillType, Draft, Number, ClientID, CompanyID, ServeRequire, ServeMethod, CustomerIdea, ServeMemo) "
            "VALUES (501, 179, 2, 'SMFW-1', '00001', '00001', '卡纸', '清理', '很好', '上门');"));
        // The rows are inserted before connecting, and a failed connection ends the test here
        // instead of in confusing later errors.
        ASSERT_TRUE(testkit::connectClient(server));
        seam::scriptModal(true);
    }
    // The hooks and the program folder are process-wide and would outlast the test. Clearing them
    // keeps the next test from calling this one's picker or print menu, and reloading the settings
    // drops those read from the temporary folder.
    void TearDown() override
    {
        CreatePrintMenuProc = nullptr;
        LxSetProgramFolder(QString());
        LxReloadSettings();
        SelectBasicProc = nullptr;
        seam::scriptModal(false);
        seam::takeAsked();
        testkit::disconnectClient();
    }
    // The picker answers the one record of the kind asked for.
    static void scriptPicker()
    {
        // E answers with the employee, B with the client and P with the product. Any other kind
        // returns false, as if the user had picked nothing. Only id and name are handed back, so
        // further details in an editor must come from the database.
        SelectBasicProc = [](const TPickRequest& r, QList<TPickedRecord>& out) {
            if (r.Kind == QLatin1Char('E'))
                out = {{QStringLiteral("00001"), QStringLiteral("王五")}};
            else if (r.Kind == QLatin1Char('B'))
                out = {{QStringLiteral("00001"), QStringLiteral("甲公司")}};
            else if (r.Kind == QLatin1Char('P'))
                out = {{QStringLiteral("00001"), QStringLiteral("打印机")}};
            else
                return false;
            return true;
        };
    }
    // Counts the whole table without any filter. The name goes straight into the SQL, so pass only
    // fixed table names.
    int rows(const char* table) { return server.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(); }
    // Reading the questions also removes them, so each call returns only what was asked since the
    // last one. Calling it twice for the same step gives an empty second list.
    static QStringList asked()
    {
        QStringList out;
        for (const seam::ModalRequest& r : seam::takeAsked())
            out << r.text;
        return out;
    }
};

// The rows the list shows (their hidden record id); col names nothing else.
int filledRows(TfrmQueryCallService* f, int)
{
    // A row counts when its hidden record id in column 20 is filled. The visible cells are no
    // guide, since a record may leave them blank.
    int n = 0;
    for (int r = 1; r < f->MainGrid->RowCount(); ++r)
        if (!f->MainGrid->LinkGrid()->GetCellByColID(20, r).trimmed().isEmpty())
            ++n;
    return n;
}

} // namespace

TEST_F(ServiceRecordForms, ComplaintEditorRefusesInOrderAndTakesTheServiceCallBill)
{
    TfrmEditCallService f;
    // Each attempt supplies one more field, so each Save gets one check further. The id "0" counts
    // as no client, which is why the client message is expected twice.
    f.Save();
    f.ServiceRenID = QStringLiteral("00001");
    f.Save();
    f.ClientID = QStringLiteral("0");
    f.Save();
    f.ClientID = QStringLiteral("00001");
    f.Save();
    EXPECT_EQ(asked(), (QStringList{QStringLiteral("必须选择服务人员！"), QStringLiteral("必须选择客户名称！"), QStringLiteral("必须选择客户名称！"),
                                    QStringLiteral("必须选择产品名称！")}));
    // A refused save must not leave a row behind.
    EXPECT_EQ(rows("tv_service_record"), 0);

    // The posted service-call bill the picker hands back fills person, number, texts and client.
    SetEntryProc(QStringLiteral("SelectSourceBills"), [](const QVariantList& a) {
        EXPECT_EQ(a.value(0).toString(), QStringLiteral("SMFW"));
        EXPECT_EQ(a.value(1).toInt(), 405);
        return QVariant(QVariantMap{{QStringLiteral("BillID"), QStringLiteral("501")}, {QStringLiteral("ClientID"), QStringLiteral("00001")},
                                    {QStringLiteral("ClientName"), QStringLiteral("甲公司")}, {QStringLiteral("PersonID"), QStringLiteral("00001")},
                                    {QStringLiteral("PersonName"), QStringLiteral("王五")}, {QStringLiteral("ServeRequire"), QStringLiteral("卡纸")},
                                    {QStringLiteral("ServeMethod"), QStringLiteral("清理")}, {QStringLiteral("CustomerIdea"), QStringLiteral("很好")},
                                    {QStringLiteral("ServeMemo"), QStringLiteral("上门")}});
    });
    TfrmEditCallService g;
    g.PickServiceBill();
    // Removed as soon as the pick is done, so that nothing later in the process reaches this
    // replacement.
    SetEntryProc(QStringLiteral("SelectSourceBills"), nullptr);
    EXPECT_EQ(g.ServerBillID, 501);
    // The bill number is not among the values the picker returned, so the editor has to look it up
    // through bill id 501. The telephone and contact below likewise come from the client's record.
    EXPECT_EQ(g.edtServiceBillID->text(), QStringLiteral("SMFW-1"));
    EXPECT_EQ(g.ClientID, QStringLiteral("00001"));
    EXPECT_EQ(g.edtClientName->text(), QStringLiteral("甲公司"));
    EXPECT_EQ(g.edtServiceName->text(), QStringLiteral("王五"));
    EXPECT_EQ(g.TelEdit->text(), QStringLiteral("010-1"));
    EXPECT_EQ(g.LinkManEdit->text(), QStringLiteral("张三"));
    EXPECT_EQ(g.memTrouble->toPlainText(), QStringLiteral("卡纸"));
    EXPECT_EQ(g.memOpinion->toPlainText(), QStringLiteral("很好"));
    scriptPicker();
    g.edtWareName->setText(QStringLiteral("打"));
    g.PickWare(QLatin1Char('0'));
    // The picker gave only id and name; the specification comes from the product's own record.
    EXPECT_EQ(g.StandardEdit->text(), QStringLiteral("A4"));
    // Only a finish time: solved; a blank quantity is 0.
    g.OverDate1->SetChecked(true);
    // Date and time sit in two controls and are stored as one text, 2024-05-02 10:00:00.
    g.OverDate1->SetDate(QDate(2024, 5, 2));
    g.OverTime1->setTime(QTime(10, 0, 0));
    g.Qty_Edit->clear();
    g.Save();
    EXPECT_TRUE(g.Saved);
    // Joining the columns checks the whole row in one comparison. In SQL a NULL would turn the
    // joined result into NULL, so this also proves that the answer time, never ticked, is stored
    // as an empty text.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT AnswerTime || '|' || OverTime || '|' || WareQty || '|' || ServerBillID || '|' || Kind "
                                           "FROM tv_service_record")).toString(),
              QStringLiteral("|2024-05-02 10:00:00|0.0|501|C"));
}

TEST_F(ServiceRecordForms, EachKindListsAddsChangesAndDeletes)
{
    scriptPicker();
    // C and B share one table and one base editor, while S has its own table and editor. The
    // branches below follow that split.
    for (const QString kind : {QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("S")}) {
        SCOPED_TRACE(kind.toStdString());
        QPointer<TfrmQueryCallService> f = new TfrmQueryCallService(kind);
        f->ShowQuery(465, QString(), QString(), QStringLiteral("00000"));
        EXPECT_EQ(f->windowTitle(), kind == QLatin1String("S") ? QStringLiteral("售后服务记录查询")
                                    : kind == QLatin1String("C") ? QStringLiteral("投诉反馈记录") : QStringLiteral("产品问题记录"));
        // Solved and unsolved exist only for C and B, so the repair list does not offer the
        // choice.
        EXPECT_EQ(f->cbxFinish->isVisibleTo(f), kind != QLatin1String("S"));
        EXPECT_EQ(f->ColumnCount, kind == QLatin1String("C") ? 22 : kind == QLatin1String("B") ? 10 : 39);
        // 修改 on an empty list opens the editor for a new record; a cancelled editor reloads nothing.
        seam::queueAnswer(false);
        f->EditRecord();
        const QList<seam::ModalRequest> a = seam::takeAsked();
        ASSERT_EQ(a.size(), 1);
        // For an editor, the recorded buttons text holds its mode: 1 for a new record and 2 for a
        // change.
        EXPECT_EQ(a[0].buttons, QStringLiteral("1"));

        // A real save through the editor, then the list's refresh.
        int id = 0;
        // The scripted dialogs only record that an editor would open, so the record is entered
        // through a separate editor object and the list learns of it on refresh.
        if (kind == QLatin1String("S")) {
            TfrmEditAfterSaleService e;
            // Prepare comes first because it proposes the repair number that Save then stores.
            e.Prepare();
            e.edtSerialNo->setText(QStringLiteral("M-1"));
            e.cbxServiceType2->setChecked(true);
            e.Save();
            ASSERT_TRUE(e.Saved);
        } else {
            std::unique_ptr<TfrmEditServiceBase> e;
            if (kind == QLatin1String("C")) {
                // PickClient exists only on the complaint editor, so it is called before the
                // pointer is handed over as the base type. A product problem has no client but
                // needs its record time ticked.
                auto* c = new TfrmEditCallService;
                c->PickClient(QLatin1Char('0'));
                e.reset(c);
            } else {
                e.reset(new TfrmEditTestBug);
                e->AnswerDate1->SetChecked(true);
            }
            e->PickStaff(QLatin1Char('0'));
            e->PickWare(QLatin1Char('0'));
            e->memTrouble->setPlainText(QStringLiteral("问题一"));
            e->Save();
            // The refusal messages are put in the failure text, which is built only when the
            // assertion fails; on success nothing is taken from the list of questions.
            ASSERT_TRUE(e->Saved) << asked().join(' ').toStdString();
        }
        // The first row of an empty table gets id 1. B is expected to get 1 again after C, so this
        // relies on C's record having been deleted at the end of its round and on ids starting
        // over in an emptied table.
        id = 1;
        f->RefreshMessage();
        EXPECT_EQ(filledRows(f, 1), 1);
        // Grid rows and dataset records are counted separately; this checks the mapping that
        // editing and deleting depend on.
        EXPECT_EQ(f->RowRecNo(1), 1);
        EXPECT_EQ(f->MainGrid->LinkGrid()->GetCellByColID(20, 1).toInt(), id);
        if (kind == QLatin1String("S")) {
            EXPECT_EQ(server.scalar(QStringLiteral("SELECT Number FROM AAAAADL")).toString(), QStringLiteral("WX000001"));
            EXPECT_EQ(f->MainGrid->GetCellByColID(1, 1), QStringLiteral("WX000001"));
            // Of the service type boxes only the second was ticked, so column 12 says no and
            // column 13 yes.
            EXPECT_EQ(f->MainGrid->GetCellByColID(12, 1), QStringLiteral("否"));
            EXPECT_EQ(f->MainGrid->GetCellByColID(13, 1), QStringLiteral("是"));
        }

        // Change: the editor opens on the row's record.
        f->MainGrid->SetRow(1);
        seam::queueAnswer(true);
        f->EditRecord();
        EXPECT_EQ(seam::takeAsked().value(0).buttons, QStringLiteral("2"));
        // Editing must first move the dataset to the record of the chosen grid row, because the
        // editor loads whatever record is current.
        EXPECT_EQ(f->QueryDataSet->FieldByName(QStringLiteral("IndexID"))->AsInteger(), id);
        if (kind != QLatin1String("S")) {
            // Loaded from the row, changed and saved.
            TfrmEditTestBug b;
            TfrmEditCallService c;
            // Both editors are built but only one is used. The cast is needed because the two
            // branches of the conditional have different types and must meet in the base type.
            TfrmEditServiceBase& e = kind == QLatin1String("C") ? static_cast<TfrmEditServiceBase&>(c) : b;
            // Mode and DataSet have to be set before LoadRecord, which fills the fields from the
            // list's current record.
            e.Mode = 2;
            e.DataSet = f->QueryDataSet;
            e.LoadRecord();
            EXPECT_EQ(e.memTrouble->toPlainText(), QStringLiteral("问题一"));
            // A finish time is what makes a record solved; there is no separate mark to set.
            e.OverDate1->SetChecked(true);
            e.Save();
            EXPECT_TRUE(e.Saved);
            f->RefreshMessage();
            // Now solved: gone from 未解决, shown under 已解决.
            EXPECT_EQ(filledRows(f, 1), 0);
            // Choosing the item reloads the list by itself, with no refresh call in between.
            f->cbxFinish->setCurrentIndex(1);
            EXPECT_EQ(filledRows(f, 1), 1);
        }

        // Delete: cancelled keeps, confirmed removes.
        f->MainGrid->SetRow(1);
        seam::queueAnswer(QStringLiteral("mycancel"));
        // The answer is queued before the call because the question is asked and answered inside
        // DeleteRecord.
        f->DeleteRecord();
        EXPECT_EQ(asked().value(0), QStringLiteral("数据删除后不能恢复，请确认删除！"));
        // Checked in the table and not in the grid, so a grid that was merely not refreshed cannot
        // hide a deletion.
        EXPECT_EQ(rows(kind == QLatin1String("S") ? "AAAAADL" : "tv_service_record"), 1);
        seam::queueAnswer(QStringLiteral("myok"));
        f->DeleteRecord();
        EXPECT_EQ(rows(kind == QLatin1String("S") ? "AAAAADL" : "tv_service_record"), 0);
        // After a confirmed delete the list has to reload on its own.
        EXPECT_EQ(filledRows(f, 1), 0);
        // Empties the record of questions, so that the check below sees only the second
        // DeleteRecord.
        seam::takeAsked();
        // 删除 on an empty list asks nothing.
        f->DeleteRecord();
        EXPECT_TRUE(seam::takeAsked().isEmpty());
        delete f.data();
    }
}

TEST_F(ServiceRecordForms, AClientIdNarrowsComplaintsAndRepairsButNotProblems)
{
    // Complaints and repairs are split one each between the two clients, while both product
    // problems have no client at all. No finish time is given, so the C and B rows appear in the
    // list as it opens.
    server.sql(QStringLiteral(
        "INSERT INTO tv_service_record (Kind, CompanyID, RecordTime, ClientID, Trouble) VALUES "
        "('C', '00001', '2024-05-01 08:00:00', '00001', 'a'), ('C', '00001', '2024-05-01 08:00:00', '0000''2', 'b'),"
        "('B', '00001', '2024-05-01 08:00:00', '', 'c'), ('B', '00001', '2024-05-01 08:00:00', '', 'd');"
        "INSERT INTO AAAAADL (CompanyID, Number, SenderID) VALUES ('00001', 'WX000001', '00001'), ('00001', 'WX000002', '0000''2');"));
    struct Case
    {
        const char* kind;
        const char* id;
        int shown;
    };
    // Kind B ignores the client id and keeps showing both rows. The quoted id must find exactly
    // its own repair or complaint, and the last case, an id shaped like SQL, must match nothing
    // instead of everything.
    const Case cases[] = {{"C", "", 2}, {"C", "00001", 1}, {"C", "0000'2", 1}, {"C", "00009", 0}, {"B", "00001", 2},
                          {"S", "", 2}, {"S", "0000'2", 1}, {"S", "' OR ''='", 0}};
    for (const Case& c : cases) {
        QPointer<TfrmQueryCallService> f = new TfrmQueryCallService(QString::fromLatin1(c.kind));
        const QString id = QString::fromLatin1(c.id);
        // FilterFieldOf picks the column for the kind, so the caller passes id and field together
        // and the list needs no rule of its own here.
        f->ShowQuery(465, id, servicerecords::FilterFieldOf(f->Kind, id), QStringLiteral("00000"));
        EXPECT_EQ(filledRows(f, 1) + (QByteArray(c.kind) == "B" ? 0 : 0), c.shown) << c.kind << " " << c.id;
        delete f.data();
    }
}

TEST_F(ServiceRecordForms, RepairEditorNumbersLearnsChoicesKeepsCentsAndHints)
{
    TfrmEditAfterSaleService first;
    first.Prepare();
    EXPECT_EQ(first.edtNumber->text(), QStringLiteral("WX000001"));
    // The index is padded to six digits, giving WX000001 to WX000009, all for the serial M-1. Odd
    // numbers get 待配件 (five records) and even ones 维修中 (four).
    for (int i = 1; i <= 9; ++i)
        server.sql(QStringLiteral("INSERT INTO AAAAADL (CompanyID, Number, MachineStatus, SerialNo) VALUES ('00001', 'WX%1', '%2', 'M-1')")
                       .arg(i, 6, 10, QLatin1Char('0'))
                       .arg(i % 2 ? QStringLiteral("待配件") : QStringLiteral("维修中")));
    TfrmEditAfterSaleService tenth;
    tenth.Prepare();
    EXPECT_EQ(tenth.edtNumber->text(), QStringLiteral("WX000010"));
    // A stored status beyond the fixed items is offered once, after them.
    EXPECT_EQ(tenth.cbxMachineStatus->count(), 6);
    EXPECT_EQ(tenth.cbxMachineStatus->itemText(5), QStringLiteral("待配件"));

    // A delete does not bring a number back.
    server.sql(QStringLiteral("DELETE FROM AAAAADL WHERE Number = 'WX000005'"));
    TfrmEditAfterSaleService again;
    again.Prepare();
    // The next number follows the highest one in use. Counting the eight remaining records would
    // give 9, and filling the gap would give 5; both would mix up a new repair with an older one.
    EXPECT_EQ(again.edtNumber->text(), QStringLiteral("WX000010"));
    again.edtMaterialMoney->setText(QStringLiteral("12.5"));
    again.edtManuallyMoney->setText(QStringLiteral("3"));
    // The sum is 12.5 + 3 = 15.5, shown without trailing zeros.
    again.FeesChanged();
    EXPECT_EQ(again.edtSumTo->text(), QStringLiteral("15.5"));
    again.edtGetMoney->setText(QStringLiteral("12.5"));
    again.edtSerialNo->setText(QStringLiteral("M-2"));
    // Someone took the number meanwhile: refused, and a fresh number is proposed.
    server.sql(QStringLiteral("INSERT INTO AAAAADL (CompanyID, Number) VALUES ('00001', 'WX000010')"));
    // The number was only proposed in Prepare, not reserved, so Save has to check it again. On a
    // clash it stores nothing, puts the next number into the field and leaves saving to the user,
    // who can see that it changed.
    again.Save();
    EXPECT_FALSE(again.Saved);
    EXPECT_EQ(again.edtNumber->text(), QStringLiteral("WX000011"));
    // The second attempt works with the entries still in the editor, so a refusal must not clear
    // them.
    again.Save();
    ASSERT_TRUE(again.Saved);
    // The fees are read back as stored, to show that the halves survive the way through the edits
    // and the SQL.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT MaterialMoney || '|' || ManuallyMoney || '|' || SumTo || '|' || GetMoney FROM AAAAADL "
                                           "WHERE Number = 'WX000011'")).toString(),
              QStringLiteral("12.5|3.0|15.5|12.5"));

    // A serial in three records hints 3; a blank serial no hint.
    server.sql(QStringLiteral("DELETE FROM AAAAADL WHERE SerialNo = 'M-1' AND Number > 'WX000003'"));
    QPointer<TfrmQueryCallService> list = new TfrmQueryCallService(QStringLiteral("S"));
    list->ShowQuery(467, QString(), QString(), QStringLiteral("00000"));
    // The editor works on the list's current record; the first one is WX000001, one of the three
    // M-1 repairs still left.
    list->QueryDataSet->First();
    TfrmEditAfterSaleService change;
    change.Mode = 2;
    change.DataSet = list->QueryDataSet;
    // In change mode Prepare shows the record's own number and does not propose a new one. It also
    // sets the hint, so Mode and DataSet must be in place before it.
    change.Prepare();
    EXPECT_EQ(change.edtNumber->text(), QStringLiteral("WX000001"));
    // The count of 3 includes the record being edited.
    EXPECT_EQ(change.lbl_Comment->text(), QStringLiteral("提示：此机已经维修过3次！"));
    // WX000010 was inserted with only a company and a number, so it has no serial. Blank serials
    // must not be counted as one machine.
    list->QueryDataSet->Locate(QStringLiteral("Number"), QStringLiteral("WX000010"));
    TfrmEditAfterSaleService blank;
    blank.Mode = 2;
    blank.DataSet = list->QueryDataSet;
    blank.Prepare();
    EXPECT_EQ(blank.lbl_Comment->text(), QString());
    delete list.data();
}

TEST_F(ServiceRecordForms, ProductProblemNeedsItsRecordTime)
{
    scriptPicker();
    TfrmEditTestBug b;
    // The tester's name is there right after construction, without Prepare or any pick.
    EXPECT_FALSE(b.lblTestMan->text().isEmpty());
    // Staff and product are filled first, so the record time is the only thing left to refuse.
    b.PickStaff(QLatin1Char('0'));
    b.PickWare(QLatin1Char('2'));
    b.Save();
    EXPECT_EQ(asked(), QStringList{QStringLiteral("必须选择记录时间！")});
    EXPECT_FALSE(b.Saved);
    b.AnswerDate1->SetChecked(true);
    b.Save();
    EXPECT_TRUE(b.Saved);
    // Finish time and client are stored as empty texts and not as NULL, which would make the whole
    // joined result NULL.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Kind || '|' || OverTime || '|' || ClientID FROM tv_service_record")).toString(),
              QStringLiteral("B||"));
}

TEST_F(ServiceRecordForms, EnterMovesOnInEveryEditorAndNeverPressesAButton)
{
    // Enter in a pick edit opens the picker, so it needs an answer ready before any key is sent.
    scriptPicker();
    TfrmEditCallService c;
    TfrmEditTestBug b;
    TfrmEditAfterSaleService s;
    struct Case
    {
        QDialog* editor;
        QWidget* from;
    } cases[] = {{&c, c.edtClientName}, {&c, c.Qty_Edit}, {&c, c.memTrouble}, {&c, c.cbxApprove}, {&b, b.edtServiceName},
                 {&b, b.memMemo},       {&s, s.edtNumber},  {&s, s.cbxMachineStatus}, {&s, s.dtpSendDate}, {&s, s.edtGetMoney}};
    for (const Case& k : cases) {
        k.editor->show();
        // Without an active window Qt reports no focus widget, and the checks below would have
        // nothing to look at.
        QApplication::setActiveWindow(k.editor);
        k.from->setFocus();
        // A composite control may pass the focus to an inner child, so a child of the starting
        // control is accepted too. The key goes to the widget that really has the focus.
        ASSERT_EQ(QApplication::focusWidget() == k.from || k.from->isAncestorOf(QApplication::focusWidget()), true)
            << k.from->objectName().toStdString();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QWidget* now = QApplication::focusWidget();
        // Moving between the inner parts of the same control does not count as moving on.
        EXPECT_TRUE(now && now != k.from && !k.from->isAncestorOf(now)) << k.from->objectName().toStdString();
        // In a dialog, Enter normally presses the default button, which could save or close it;
        // still being visible shows that it did not close.
        EXPECT_TRUE(k.editor->isVisible()) << k.from->objectName().toStdString();
    }
    // Enter in a pick edit still opens its picker first; a memo takes no line break.
    EXPECT_EQ(c.ClientID, QStringLiteral("00001"));
    EXPECT_EQ(c.edtClientName->text(), QStringLiteral("甲公司"));
    EXPECT_EQ(b.ServiceRenID, QStringLiteral("00001"));
    EXPECT_TRUE(c.memTrouble->toPlainText().isEmpty());
    // Nothing was saved or printed on the way.
    EXPECT_TRUE(asked().isEmpty());
    // Both tables are added up, so one comparison shows that none of the editors wrote a record.
    EXPECT_EQ(rows("tv_service_record") + rows("AAAAADL"), 0);
    EXPECT_FALSE(c.Saved || b.Saved || s.Saved);
}

TEST_F(ServiceRecordForms, PrintPrintsTheEditorsFieldsAtOnce)
{
    // Printing onto the PDF-file printer of the program folder.
    LxSetProgramFolder(home.path());
    // The settings must be read again after the folder has changed, or the printer setup would
    // still come from the previous place.
    LxReloadSettings();
    // Both are installed before any editor is built, because the editors are expected to have
    // their print menu right after construction.
    InstallReport();
    InstallFormPrint();
    // Returns one text per PDF in the folder, newest first. It needs the pdftotext program; if
    // that cannot start, the texts are empty but their number still equals the number of files, so
    // a count may pass where the content checks fail.
    auto pdfText = [this]() -> QStringList {
        QStringList out;
        const QDir dir(home.file(QStringLiteral("pdf")));
        for (const QString& f : dir.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time)) {
            QProcess p;
            p.start(QStringLiteral("pdftotext"), {dir.filePath(f), QStringLiteral("-")});
            p.waitForFinished();
            out << QString::fromUtf8(p.readAllStandardOutput());
        }
        return out;
    };
    TfrmEditCallService c;
    ASSERT_TRUE(c.PrintPopupMenu);
    EXPECT_EQ(c.PrintPopupMenu->FormMode, fmInfo);
    c.TelEdit->setText(QStringLiteral("010-5550123"));
    c.LinkManEdit->setText(QStringLiteral("王经理"));   // its caption is spaced out: "联 系 人"
    c.resize(900, 640);
    c.show();   // what the user sees is what prints
    // The click prints at once without showing the menu, and the file can be read as soon as the
    // call returns.
    c.PrintButton->click();
    QStringList jobs = pdfText();
    ASSERT_EQ(jobs.size(), 1) << asked().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(jobs[0].contains(QStringLiteral("010-5550123"))) << jobs[0].toStdString();
    EXPECT_TRUE(jobs[0].contains(QStringLiteral("王经理"))) << jobs[0].toStdString();
    // Captions print whole in the label font, not cut to a 9-point width.
    EXPECT_TRUE(jobs[0].contains(QStringLiteral("单位全名"))) << jobs[0].toStdString();

    TfrmEditAfterSaleService s;
    ASSERT_TRUE(s.PrintPopupMenu);
    s.edtNumber->setText(QStringLiteral("ZQ"));
    s.resize(1000, 700);
    s.show();
    s.PrintButton->click();
    // The folder is read again from the start, so the list now holds the first job as well as the
    // second.
    jobs = pdfText();
    ASSERT_EQ(jobs.size(), 2);
    // The texts are joined because two jobs written close together may not be ordered reliably by
    // file time.
    EXPECT_TRUE(jobs.join(QString()).contains(QStringLiteral("ZQ"))) << jobs.join(QString()).toStdString();
    // With no printer set up the PDF-file printer says where it wrote each job; nothing else is asked.
    const QStringList notes = asked();
    // Two notes are expected because the asked() call in the earlier failure text runs only if
    // that assertion fails; otherwise it would already have taken the first note.
    ASSERT_EQ(notes.size(), 2) << notes.join(QLatin1Char('|')).toStdString();
    for (const QString& n : notes)
        EXPECT_TRUE(n.startsWith(QStringLiteral("已打印到PDF文件")) && n.endsWith(QStringLiteral(".pdf"))) << n.toStdString();
}
