// A form printed against a real server: the company, client and employee data sets come from
// the server's look-ups, and a client the server does not know leaves its set empty.
#include "ClientDataSet.h"
#include "ClientLogin.h"
#include "LxDataList.h"
#include "LxReport.h"
#include "TempHome.h"
#include "uBaseBillForm.h"
#include "uDataModule.h"
#include "uFormPrintInstall.h"
#include "uFormPrint.h"
#include "uPrintProcs.h"
#include "uSeams.h"
#include "uIniFile.h"
#include "uStringExGrid.h"
#include "uGridCol.h"
#include "uSysHelpers.h"
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Each test runs against its own temporary program folder and seeded server, and looks at the
// report that would have been previewed instead of at a window. PrintFormReport builds the data
// sets and passes the report to the PreviewReportProc hook, where a lambda copies out what the
// test compares. The hook has to be set before the print call, because it runs inside it. Hooks
// and the client connection are global state, so whatever a test changes has to be put back for
// the next one.
class FormPrintServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetExeDir(home.path());
        // The rows are linked: employee 00801 has BranchID 00007, which leads to 销售部, and the
        // client's 100 receivable and 30 payable give the balance of 70 checked later.
        server.sql(QStringLiteral(
            "INSERT OR REPLACE INTO AAAAAFH (Name, Value) VALUES ('CO_LongName', '澄屿商贸有限公司');"
            "INSERT INTO AAAAABY (SelfID, CodeName, LongName, ReceiveSumTo, PayableSumTo) VALUES ('00901', 'K01', '华东文具', 100, 30);"
            "INSERT INTO AAAAABS (SelfID, LongName) VALUES ('00007', '销售部');"
            "INSERT INTO AAAAADG (SelfID, CodeName, LongName, BranchID) VALUES ('00801', 'Z01', '张三', '00007');"));
        // A fatal failure here makes the test framework skip the test body, so no test uses
        // DataModule1 without a connection.
        ASSERT_TRUE(testkit::connectClient(server));
    }
    void TearDown() override
    {
        // The lambdas capture locals of the tests by reference, and those are gone by now; a later
        // preview through the old hook would write to dead variables.
        PreviewReportProc = nullptr;
        testkit::disconnectClient();
    }
    // The first record of each data list the preview was given, field by field.
    QMap<QString, QVariantMap> preview(const TPrintIDInfo& id)
    {
        QWidget form;
        form.setWindowTitle(QStringLiteral("销售单"));
        auto* l = new QLabel(QStringLiteral("单位"), &form);
        l->setObjectName(QStringLiteral("lblClient"));
        auto* e = new QLineEdit(QStringLiteral("华东文具"), &form);
        e->setObjectName(QStringLiteral("edtClient"));
        // The buddy link ties the caption to its edit: the first test expects a field 单位 holding
        // the edit's text in 主项数据.
        l->setBuddy(e);
        QMap<QString, QVariantMap> seen;
        PreviewReportProc = [&](TLxReport& r, QWidget*) {
            for (int i = 0; i < r.DataSets()->Count(); ++i) {
                TClientDataSet* ds = r.DataSets()->Items(i)->DataSet();
                QVariantMap row;
                if (ds && !ds->IsEmpty()) {
                    ds->First();
                    for (int f = 0; f < ds->FieldCount(); ++f)
                        row.insert(ds->Fields(f)->FieldName(), ds->Fields(f)->Value());
                }
                // A set without records is still entered, with an empty row, so contains() tells a
                // set that is empty from one that was never added.
                seen.insert(r.DataSets()->Items(i)->DispName(), row);
            }
            return true;
        };
        EXPECT_FALSE(PrintFormReport(&form, paPreview, 1, {}, id, DataModule1->ComConnect, fmBill));   // shown, not printed
        return seen;
    }
    testkit::TempHome home;
    testkit::TestServer server;
};

} // namespace

TEST_F(FormPrintServer, CompanyClientAndEmployeeComeFromTheServer)
{
    TPrintIDInfo id;
    id.ClientID = QStringLiteral("00901");
    id.PersonID = QStringLiteral("00801");
    const auto seen = preview(id);
    EXPECT_EQ(seen.value(QStringLiteral("公司信息")).value(QStringLiteral("公司全名")).toString(), QStringLiteral("澄屿商贸有限公司"));
    EXPECT_EQ(seen.value(QStringLiteral("单位信息")).value(QStringLiteral("单位全名")).toString(), QStringLiteral("华东文具"));
    // 100 receivable less 30 payable.
    EXPECT_DOUBLE_EQ(seen.value(QStringLiteral("单位信息")).value(QStringLiteral("应收应付")).toDouble(), 70);
    EXPECT_EQ(seen.value(QStringLiteral("职员信息")).value(QStringLiteral("所属部门")).toString(), QStringLiteral("销售部"));
    EXPECT_EQ(seen.value(QStringLiteral("主项数据")).value(QStringLiteral("单位")).toString(), QStringLiteral("华东文具"));
}

TEST_F(FormPrintServer, AnUnknownClientLeavesItsSetEmpty)
{
    TPrintIDInfo id;
    id.ClientID = QStringLiteral("99999");
    const auto seen = preview(id);
    // The client set is present but has no record, while the employee set is missing altogether
    // because PersonID was left blank.
    EXPECT_TRUE(seen.contains(QStringLiteral("单位信息")));
    EXPECT_TRUE(seen.value(QStringLiteral("单位信息")).isEmpty());
    EXPECT_FALSE(seen.contains(QStringLiteral("职员信息")));
}

TEST_F(FormPrintServer, GridRowsCarryTheirWareDetailsWhenAsked)
{
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, CodeName, LongName, BarCode, PriceRetail) VALUES "
                              "('0000100001', 'P01', '铅笔', '6901', 1.5), ('0000100002', 'P02', '橡皮', '6902', 2);"));
    // The option must be in the settings file before PrintFormReport runs.
    TIniFile ini(WinPrintFile(), WinPrintStyle());
    ini.WriteBool(QStringLiteral("打印公用设置"), QStringLiteral("BillShowWareInfo"), true);
    QWidget form;
    form.setWindowTitle(QStringLiteral("销售单"));
    auto* grid = new TStringExGrid(&form);
    grid->setObjectName(QStringLiteral("MainGrid"));
    grid->InitColumns(2, {}, {QString(), QStringLiteral("商品名称")});
    grid->SetRowCount(3);
    grid->SetCells(1, 1, QStringLiteral("铅笔"));
    grid->SetCells(1, 2, QStringLiteral("橡皮"));
    TStringExGridCore link;
    link.InitColumns(2, {}, {QString(), QStringLiteral("商品ID")});
    link.SetRowCount(3);
    link.PrintFlag = 1;
    link.GridCols()->Items(1)->PrintFlag = 1;
    // The ids are crossed with the visible names: row 1 shows 铅笔 but links to 0000100002, which is
    // 橡皮. The expected order 橡皮, 铅笔 therefore shows that the details follow the linked id and not
    // the caption. One id is quoted and the other bare, and both must match.
    link.SetCells(1, 1, QStringLiteral("'0000100002'"));
    link.SetCells(1, 2, QStringLiteral("0000100001"));
    grid->SetLinkGrid(&link);
    QStringList names;
    PreviewReportProc = [&](TLxReport& r, QWidget*) {
        // Only a starting value; the loop replaces it with the set named 明细数据, wherever that
        // stands in the list.
        TClientDataSet* ds = r.DataSets()->Items(1)->DataSet();
        for (int i = 0; i < r.DataSets()->Count(); ++i)
            if (r.DataSets()->Items(i)->DispName() == QStringLiteral("明细数据"))
                ds = r.DataSets()->Items(i)->DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            names << ds->FieldValues(QStringLiteral("W商品全名")).toString();
        return true;
    };
    TPrintIDInfo id;
    id.WareIDList = QStringLiteral("'0000100002','0000100001'");
    EXPECT_FALSE(PrintFormReport(&form, paPreview, 1, {}, id, DataModule1->ComConnect, fmBill));
    EXPECT_EQ(names, (QStringList{QStringLiteral("橡皮"), QStringLiteral("铅笔")}));
    // The link grid is declared after the form and so is destroyed first; detaching it keeps the
    // grid from holding a dangling pointer.
    grid->SetLinkGrid(nullptr);
}

TEST_F(FormPrintServer, AnIdListTheServerCannotReadPrintsNothing)
{
    TIniFile ini(WinPrintFile(), WinPrintStyle());
    ini.WriteBool(QStringLiteral("打印公用设置"), QStringLiteral("BillShowWareInfo"), true);
    QWidget form;
    form.setWindowTitle(QStringLiteral("销售单"));
    bool shown = false;
    PreviewReportProc = [&](TLxReport&, QWidget*) { return shown = true; };
    seam::scriptModal(true);
    // Empties the record of earlier questions, so the count of one below covers this print alone.
    // The answer is queued beforehand because the message comes up inside PrintFormReport.
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    TPrintIDInfo id;
    id.WareIDList = QStringLiteral("'0000100002',0000100001'); DROP TABLE AAAAAFT; --");
    EXPECT_FALSE(PrintFormReport(&form, paPreview, 1, {}, id, DataModule1->ComConnect, fmBill));
    const auto asked = seam::takeAsked();
    // Switched off before the ASSERT, which would leave the function early and keep scripted
    // answers on for later tests.
    seam::scriptModal(false);
    EXPECT_FALSE(shown);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("商品编号列表有误")));
    // The table is still listed in the schema, so the text after the ids was not run as a
    // statement.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'AAAAAFT'")).toInt(), 1);
}

TEST_F(FormPrintServer, ABillFormWithAPlainPrintMenuPrintsThroughTheFormPrinter)
{
    // A bill form made before the form printer was installed has the plain print menu, whose
    // items go through PrintBill; the installer sets it.
    CreatePrintMenuProc = nullptr;
    BillFormServices.PrintBill = nullptr;
    TfrmBaseBillForm bill;
    bill.setWindowTitle(QStringLiteral("销售单"));
    // Confirms the starting point: the form was built while no menu hook was set, so its menu is
    // not a TPrintPopupMenu.
    ASSERT_EQ(dynamic_cast<TPrintPopupMenu*>(bill.PrintPopupMenu), nullptr);
    InstallFormPrint();
    ASSERT_TRUE(BillFormServices.PrintBill);
    QStringList lists;
    PreviewReportProc = [&](TLxReport& r, QWidget*) {
        for (int i = 0; i < r.DataSets()->Count(); ++i)
            lists << r.DataSets()->Items(i)->DispName();
        return true;
    };
    TPrintIDInfo id;
    id.ClientID = QStringLiteral("00901");
    BillFormServices.PrintBill(&bill, id, paPreview);
    EXPECT_TRUE(lists.contains(QStringLiteral("主项数据"))) << lists.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(lists.contains(QStringLiteral("单位信息")));
    // An action outside 0-3 does nothing.
    lists.clear();
    BillFormServices.PrintBill(&bill, id, 7);
    EXPECT_TRUE(lists.isEmpty());
    // TearDown clears only the preview hook, so the two that InstallFormPrint may have set are
    // cleared here.
    CreatePrintMenuProc = nullptr;
    BillFormServices.PrintBill = nullptr;
}
