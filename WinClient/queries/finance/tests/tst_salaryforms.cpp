// The salary forms in the real main window, started and logged in, on a real TarvoServer: the
// example payroll (津贴, 绩效 = [基本工资]*0.2+[津贴]; 社保, 个税 with decisions, 事假) computed by
// one 计算工资 in the entry opened from the menu beside a second month's entry, saved, reopened,
// copied into the next month and read back as slips, payout table and summary; a save that fails
// at row 40 of 50 or after an item was added elsewhere leaving the month as it was; the item
// definition's refusals with their messages; base salaries; the staff structure's pie.
#include "BillFormContract.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "MainWindow.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uDataModule.h"
#include "uEditSalaryProjectDefine.h"
#include "uEntryProcs.h"
#include "uQueryBaseSalarySet.h"
#include "uQueryPersonalSalaryInput.h"
#include "uQuerySalaryPrint.h"
#include "uReadablePalette.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPieSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QComboBox>
#include <gtest/gtest.h>

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

int call(int d, const QVariant& a, const QVariant& b = {}, const QVariant& c = {})
{
    int r = -99;
    if (!b.isValid())
        DataModule1->TryCall(d, GetOperatorID(), GetCompanyID(), a, Var(r));
    else if (!c.isValid())
        DataModule1->TryCall(d, GetOperatorID(), GetCompanyID(), a, b, Var(r));
    else
        DataModule1->TryCall(d, GetOperatorID(), GetCompanyID(), a, b, c, Var(r));
    return r;
}

int addItem(const QString& name, int addition)
{
    int r = -99;
    DataModule1->TryCall(disp::AddSalaryItem, GetOperatorID(), GetCompanyID(), name, addition, 0, GetOperatorID(), QStringLiteral("2026-03-01"), 1,
                         Var(r));
    return r;
}

void payroll()
{
    ASSERT_EQ(addItem(u("津贴"), 1), 0);
    ASSERT_EQ(addItem(u("绩效"), 1), 0);
    ASSERT_EQ(addItem(u("社保"), 0), 0);
    ASSERT_EQ(addItem(u("个税"), 0), 0);
    ASSERT_EQ(addItem(u("事假"), 0), 0);
    const std::pair<const char*, const char*> formulas[] = {
        {"绩效", "[基本工资]*0.2+[津贴]"},
        {"社保", "开始 如果 [应发合计]>5000 则 [应发合计]*0.08 否则 300 结束"},
        {"个税", "开始 如果 [应发合计]-[社保]>5000 则 ([应发合计]-[社保]-5000)*0.03 结束"},
    };
    for (const auto& [item, text] : formulas) {
        ASSERT_EQ(call(disp::AddSalaryFormula, u(item), QString(), 1), 0) << item;
        ASSERT_EQ(call(disp::SaveSalaryFormula, u(item), u(text)), 0) << item;
    }
}

// Staff: the class 销售组 (00001) holding X and Y of 销售部, and Z who has left.
void staff(testkit::TestServer& server, int extra = 0)
{
    server.sql(u("INSERT INTO AAAAABS (SelfID, ParentID, NodeSum, IndexID, LongName) VALUES ('00001', '00000', 0, 1, '销售部');"
                 "INSERT INTO AAAAADG (SelfID, ParentID, NodeSum, IndexID, CodeName, LongName) VALUES ('00001', '00000', 2, 1, 'G1', '销售组');"
                 "INSERT INTO AAAAADG (SelfID, ParentID, IndexID, CodeName, LongName, BasicWage, BranchID, Learning) VALUES "
                 "('0000100001', '00001', 2, 'X01', 'X', 4000, '00001', '本科'), ('0000100002', '00001', 3, 'Y01', 'Y', 3000, '00001', '大专');"
                 "INSERT INTO AAAAADG (SelfID, ParentID, IndexID, CodeName, LongName, BasicWage, Abdicate) VALUES "
                 "('00002', '00000', 4, 'Z01', 'Z', 2500, 1)"));
    for (int i = 1; i <= extra; ++i)
        server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, IndexID, CodeName, LongName, BasicWage) VALUES "
                                  "('%1', '00000', %2, 'W%3', 'W%3', 1000)")
                       .arg(QStringLiteral("1%1").arg(i, 4, 10, QLatin1Char('0')))
                       .arg(10 + i)
                       .arg(i, 3, 10, QLatin1Char('0')));
}

QVariant month(int y, int m, int ty = 0, int tm = 0) { return QVariantList{1, y, m, ty ? ty : y, tm ? tm : m}; }

template<class T>
QList<T*> forms(TfrmMainWindow* w)
{
    QList<T*> out;
    for (QMdiSubWindow* s : w->MdiArea()->subWindowList())
        if (auto* f = qobject_cast<T*>(s->widget()))
            out << f;
    return out;
}

// The row of the grid whose column 3 (the name) reads Name.
int rowOf(TStringExGrid* g, int Col, const QString& Name)
{
    for (int r = 1; r < g->RowCount(); ++r)
        if (g->Cells(Col, r) == Name)
            return r;
    return -1;
}

// Types a value as a user does: the cell is entered, changed and left.
void type(TfrmQueryPersonalSalaryInput* f, const QString& Name, const QString& Item, const QString& Text)
{
    const int r = rowOf(f->MainGrid, 3, Name);
    int c = -1;
    for (size_t k = 0; k < f->Cols.size(); ++k)
        if (f->Cols[k].Caption == Item)
            c = int(k);
    ASSERT_GT(r, 0);
    ASSERT_GT(c, 0);
    f->MainGrid->SetCells(c, r, Text);
    f->StoreCell(c, r);
}

QString cell(TfrmQueryPersonalSalaryInput* f, const QString& Name, const QString& Item)
{
    for (size_t k = 0; k < f->Cols.size(); ++k)
        if (f->Cols[k].Caption == Item)
            return f->MainGrid->Cells(int(k), rowOf(f->MainGrid, 3, Name));
    return QStringLiteral("?");
}

void shot(TfrmMainWindow* w, const char* name, QWidget* maximized = nullptr)
{
    if (!qEnvironmentVariableIsSet("MERX_SHOT_DIR"))
        return;
    if (maximized)
        maximized->parentWidget()->showMaximized();
    else
        w->MdiArea()->tileSubWindows();
    QApplication::processEvents();
    w->grab().save(QDir(qEnvironmentVariable("MERX_SHOT_DIR")).filePath(QString::fromLatin1(name)));
}

QStringList askedTexts()
{
    QStringList out;
    for (const seam::ModalRequest& r : seam::takeAsked())
        out << r.text;
    return out;
}

class SalaryForms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.Start());
        w = static_cast<TfrmMainWindow*>(session.Main());
    }
    TfrmQueryPersonalSalaryInput* openEntry(int y, int m, bool fromMenu = false)
    {
        const auto before = forms<TfrmQueryPersonalSalaryInput>(w);
        seam::queueAnswer(month(y, m));
        if (fromMenu)
            w->ItemAction(QStringLiteral("menu_qn_288"))->trigger();
        else
            RunEntryProc(QStringLiteral("ShowQueryPersonalSalaryInput"), {555}, QStringLiteral("工资数据录入"));
        QApplication::processEvents();
        for (TfrmQueryPersonalSalaryInput* f : forms<TfrmQueryPersonalSalaryInput>(w))
            if (!before.contains(f))
                return f;
        return nullptr;
    }
    testkit::TestServer server;
    testkit::TempHome home;
    testkit::TContractSession session{server, home.path()};
    TfrmMainWindow* w = nullptr;
};

} // namespace

TEST_F(SalaryForms, OneCalculationComputesTheExamplePayrollAndTheMonthIsReadBackEveryWay)
{
    staff(server);
    payroll();
    // A second entry of another month stays open beside the one worked on.
    TfrmQueryPersonalSalaryInput* february = openEntry(2026, 2);
    ASSERT_TRUE(february);
    TfrmQueryPersonalSalaryInput* f = openEntry(2026, 3, true);
    ASSERT_TRUE(f) << "the entry is an MDI child of the main window";
    EXPECT_EQ(f->Month, QStringLiteral("03"));
    // The top level shows the class; 列表 shows every active staff member, and Z, who left, is absent.
    EXPECT_EQ(f->MainGrid->Cells(0, 1), u("1 ↓"));
    EXPECT_EQ(f->MainGrid->Cells(3, 1), u("销售组"));
    f->tbList->trigger();
    EXPECT_EQ(f->tbList->text(), u("标准"));
    EXPECT_GT(rowOf(f->MainGrid, 3, QStringLiteral("X")), 0);
    EXPECT_EQ(rowOf(f->MainGrid, 3, QStringLiteral("Z")), -1);
    type(f, QStringLiteral("X"), u("津贴"), QStringLiteral("500"));
    type(f, QStringLiteral("X"), u("事假"), QStringLiteral("100"));
    f->tbCalc->trigger();
    struct Expect
    {
        const char* name;
        double bonus, gross, social, tax, deductions, net;
    };
    const Expect expect[] = {{"X", 1300, 5800, 464, 10.08, 574.08, 5225.92}, {"Y", 600, 3600, 300, 0, 300, 3300}};
    const auto check = [&](TfrmQueryPersonalSalaryInput* g, const char* when) {
        for (const Expect& e : expect) {
            const QString n = QString::fromLatin1(e.name);
            EXPECT_DOUBLE_EQ(cell(g, n, u("绩效")).toDouble(), e.bonus) << when << " " << e.name;
            EXPECT_DOUBLE_EQ(cell(g, n, u("应发合计")).toDouble(), e.gross) << when << " " << e.name;
            EXPECT_DOUBLE_EQ(cell(g, n, u("社保")).toDouble(), e.social) << when << " " << e.name;
            EXPECT_DOUBLE_EQ(cell(g, n, u("个税")).toDouble(), e.tax) << when << " " << e.name;
            EXPECT_DOUBLE_EQ(cell(g, n, u("应扣合计")).toDouble(), e.deductions) << when << " " << e.name;
            EXPECT_DOUBLE_EQ(cell(g, n, u("实发合计")).toDouble(), e.net) << when << " " << e.name;
        }
    };
    check(f, "calculated");
    shot(w, "salary_entry.png", f);
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    f->tbSave->trigger();
    EXPECT_EQ(askedTexts().value(0), u("保存完毕！"));
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT ActualSalary FROM AAAAADQ WHERE EemployeeID = '0000100001' AND SalaryMonth = '03'")).toDouble(),
                     5225.92);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAADQ")).toInt(), 2);
    EXPECT_FALSE(f->Changed);

    // Reopened: the same values.
    TfrmQueryPersonalSalaryInput* again = openEntry(2026, 3);
    ASSERT_TRUE(again);
    again->tbList->trigger();
    check(again, "reopened");
    again->close();
    february->close();
    QApplication::processEvents();

    // April from March: the question, the copy, and the base of the staff record.
    seam::takeAsked();
    seam::queueAnswer(month(2026, 4));
    seam::queueAnswer(QStringLiteral("myok"));
    RunEntryProc(QStringLiteral("ShowQueryPersonalSalaryInput"), {555}, QStringLiteral("工资数据录入"));
    QApplication::processEvents();
    const QStringList asked = askedTexts();
    EXPECT_TRUE(asked.contains(u("是否复制上个月的数据？"))) << asked.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAADQ WHERE SalaryMonth = '04'")).toInt(), 2);

    // Kind 1: the slips of March, the class row summing its members.
    seam::queueAnswer(month(2026, 3));
    w->ItemAction(QStringLiteral("menu_qn_289"))->trigger();
    QApplication::processEvents();
    ASSERT_EQ(forms<TfrmQuerySalaryPrint>(w).size(), 1);
    TfrmQuerySalaryPrint* slips = forms<TfrmQuerySalaryPrint>(w).first();
    const int netCol = int(slips->Cols.size()) - 1;
    EXPECT_EQ(slips->MainGrid->Cells(3, 1), u("销售组"));
    EXPECT_DOUBLE_EQ(slips->MainGrid->Cells(netCol, 1).toDouble(), 5225.92 + 3300);
    EXPECT_DOUBLE_EQ(slips->MainGrid->Cells(4, 1).toDouble(), 7000);
    slips->tbList->trigger();
    EXPECT_DOUBLE_EQ(slips->MainGrid->Cells(netCol, rowOf(slips->MainGrid, 3, QStringLiteral("X"))).toDouble(), 5225.92);
    // Kind 2: two months summed per member.
    seam::queueAnswer(month(2026, 3, 2026, 4));
    w->ItemAction(QStringLiteral("menu_qn_290"))->trigger();
    QApplication::processEvents();
    TfrmQuerySalaryPrint* payout = nullptr;
    for (TfrmQuerySalaryPrint* p : forms<TfrmQuerySalaryPrint>(w))
        if (p->Kind == 2)
            payout = p;
    ASSERT_TRUE(payout);
    payout->tbList->trigger();
    EXPECT_DOUBLE_EQ(payout->MainGrid->Cells(netCol, rowOf(payout->MainGrid, 3, QStringLiteral("X"))).toDouble(), 2 * 5225.92);
    EXPECT_DOUBLE_EQ(payout->MainGrid->Cells(4, rowOf(payout->MainGrid, 3, QStringLiteral("Y"))).toDouble(), 6000);
    // Kind 3: per department, no tree.
    seam::queueAnswer(month(2026, 3, 2026, 4));
    w->ItemAction(QStringLiteral("menu_qn_291"))->trigger();
    QApplication::processEvents();
    TfrmQuerySalaryPrint* summary = nullptr;
    for (TfrmQuerySalaryPrint* p : forms<TfrmQuerySalaryPrint>(w))
        if (p->Kind == 3)
            summary = p;
    ASSERT_TRUE(summary);
    EXPECT_TRUE(summary->TreeView->isHidden());
    EXPECT_EQ(summary->MainGrid->Cells(1, 1), u("销售部"));
    EXPECT_DOUBLE_EQ(summary->MainGrid->Cells(int(summary->Cols.size()) - 1, 1).toDouble(), 2 * (5225.92 + 3300));
    EXPECT_TRUE(summary->MainGrid->Cells(1, 2).isEmpty());
    shot(w, "salary_tables.png");
}

TEST_F(SalaryForms, AFailedSaveLeavesTheMonthAsItWasAndTheFormOpen)
{
    staff(server, 48);   // X and Y and 48 more: 50 active staff members
    payroll();
    // January asks about December of the year before; No opens an empty month.
    int r = -1;
    QVariantList row{GetOperatorID(), GetCompanyID(), QStringLiteral("2025"), QStringLiteral("12"), QStringLiteral("0000100001"), 0.0, 0.0, 0.0};
    ASSERT_TRUE(DataModule1->TryCall(disp::SaveSalaryRow, row[0], row[1], row[2], row[3], row[4], row[5], row[6], row[7], 1.0, QVariant(),
                                     QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                                     QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                                     QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                                     QVariant(), Var(r)));
    ASSERT_EQ(r, 0);
    seam::takeAsked();
    seam::queueAnswer(month(2026, 1));
    seam::queueAnswer(QStringLiteral("mycancel"));
    RunEntryProc(QStringLiteral("ShowQueryPersonalSalaryInput"), {555}, QStringLiteral("工资数据录入"));
    QApplication::processEvents();
    ASSERT_EQ(forms<TfrmQueryPersonalSalaryInput>(w).size(), 1);
    TfrmQueryPersonalSalaryInput* f = forms<TfrmQueryPersonalSalaryInput>(w).first();
    EXPECT_EQ(askedTexts().value(1), u("是否复制上个月的数据？"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAADQ WHERE SalaryYear = '2026'")).toInt(), 0);
    f->tbList->trigger();
    // Text typed into an amount enters as its number, never as SQL.
    type(f, QStringLiteral("X"), u("津贴"), QStringLiteral("1);DELETE FROM AAAAADQ;--"));
    f->tbCalc->trigger();
    EXPECT_DOUBLE_EQ(cell(f, QStringLiteral("X"), u("绩效")).toDouble(), 801);

    // The 40th staff member of 50 leaves while the form is open: that row is refused, and the
    // rows before it are undone with it.
    int seen = 0;
    QString fortieth;
    for (int p = 1; p < f->PoolGrid->RowCount(); ++p)
        if (!f->PoolGrid->GetCells(3, p).trimmed().isEmpty() && f->PoolGrid->GetCells(5, p).toInt() <= 0 && ++seen == 40)
            fortieth = f->PoolGrid->GetCells(3, p).trimmed();
    ASSERT_EQ(seen, 50);
    ASSERT_FALSE(fortieth.isEmpty());
    server.sql(QStringLiteral("UPDATE AAAAADG SET Abdicate = 1 WHERE SelfID = '%1'").arg(fortieth));
    const QByteArray before = server.rowsDigest();
    seam::queueAnswer(QStringLiteral("myok"));
    f->tbSave->trigger();
    EXPECT_EQ(askedTexts(), QStringList{u("保存数据失败，请检查网络是否正常！")});
    EXPECT_EQ(server.rowsDigest(), before);
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->Changed);
    server.sql(QStringLiteral("UPDATE AAAAADG SET Abdicate = 0 WHERE SelfID = '%1'").arg(fortieth));

    // An item added elsewhere moves the slots: the save is refused whole.
    ASSERT_EQ(addItem(u("加班"), 1), 0);
    const QByteArray added = server.rowsDigest();
    seam::queueAnswer(QStringLiteral("myok"));
    f->tbSave->trigger();
    EXPECT_EQ(askedTexts(), QStringList{u("工资项目已被修改，请重新打开本窗口。")});
    EXPECT_EQ(server.rowsDigest(), added);

    // Closing with unsaved values asks; Cancel keeps the form.
    seam::queueAnswer(QStringLiteral("mycancel"));
    f->parentWidget()->close();
    QApplication::processEvents();
    EXPECT_TRUE(f->isVisible());
    f->Changed = false;

    // A month that cannot be read is shown empty and never saved over.
    ASSERT_EQ(call(disp::SaveSalaryFormula, u("绩效"), QString()), 0);
    ASSERT_EQ(call(disp::DeleteSalaryFormula, u("绩效")), 0);
    server.sql(u("UPDATE AAAAADP SET OtherSalary = 'Sal99' WHERE ItemName = '绩效'"));
    seam::queueAnswer(month(2025, 12));
    RunEntryProc(QStringLiteral("ShowQueryPersonalSalaryInput"), {555}, QStringLiteral("工资数据录入"));
    QApplication::processEvents();
    TfrmQueryPersonalSalaryInput* unread = forms<TfrmQueryPersonalSalaryInput>(w).last();
    ASSERT_NE(unread, f);
    EXPECT_FALSE(unread->RowsLoaded);
    EXPECT_TRUE(unread->MainGrid->Cells(3, 1).isEmpty());
    const QByteArray december = server.rowsDigest();
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    unread->tbSave->trigger();
    EXPECT_EQ(askedTexts(), QStringList{u("保存数据失败，请检查网络是否正常！")});
    EXPECT_EQ(server.rowsDigest(), december);
    unread->parentWidget()->close();
    QApplication::processEvents();
    server.sql(u("UPDATE AAAAADP SET OtherSalary = 'Sal02' WHERE ItemName = '绩效'"));

    // Offline the grid takes no input and 计算工资 is off.
    OnlineModeProc = [] { return false; };
    seam::queueAnswer(month(2026, 1));
    seam::queueAnswer(QStringLiteral("mycancel"));
    RunEntryProc(QStringLiteral("ShowQueryPersonalSalaryInput"), {555}, QStringLiteral("工资数据录入"));
    QApplication::processEvents();
    OnlineModeProc = nullptr;
    ASSERT_EQ(forms<TfrmQueryPersonalSalaryInput>(w).size(), 2);
    TfrmQueryPersonalSalaryInput* offline = forms<TfrmQueryPersonalSalaryInput>(w).last();
    ASSERT_NE(offline, f);
    EXPECT_TRUE(offline->MainGrid->ReadOnly());
    EXPECT_FALSE(offline->tbCalc->isEnabled());
    EXPECT_TRUE(offline->tbSave->isEnabled());
}

TEST_F(SalaryForms, TheItemDefinitionRefusesWithItsMessagesAndChangesNothing)
{
    payroll();
    staff(server);
    // 事假 holds a stored value: in use.
    int r = -1;
    ASSERT_TRUE(DataModule1->TryCall(disp::SaveSalaryRow, GetOperatorID(), GetCompanyID(), QStringLiteral("2026"), QStringLiteral("03"),
                                     QStringLiteral("0000100001"), 0.0, 0.0, 0.0, QVariant(), QVariant(), QVariant(), QVariant(), 50.0,
                                     QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                                     QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                                     QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), Var(r)));
    ASSERT_EQ(r, 0);
    for (int i = 6; i <= 30; ++i)
        ASSERT_EQ(addItem(QStringLiteral("项%1").arg(i), 1), 0);
    const QByteArray before = server.rowsDigest();
    struct Step
    {
        const char* what;
        std::function<void(TfrmEditSalaryProjectDefine*)> act;
        const char* message;
    };
    QString editName;   // what the item dialog's name reads when the step is over
    const auto rowNamed = [](TfrmEditSalaryProjectDefine* d, const char* n) { return rowOf(d->ProjietGrid, 1, u(n)); };
    const Step steps[] = {
        {"the thirty-first item", [](TfrmEditSalaryProjectDefine* d) { d->btnAddClick(); }, "超过最大值30项，不能再增加！"},
        {"a rename onto another", [&](TfrmEditSalaryProjectDefine* d) { d->CurrentItemRow = rowNamed(d, "项6"); d->btnEditClick(); },
         "名称不允许重复!"},
        {"one named by a formula edited", [&](TfrmEditSalaryProjectDefine* d) { d->CurrentItemRow = rowNamed(d, "津贴"); d->btnEditClick(); },
         "该项目正在使用，不能修改！"},
        {"the first user item up", [&](TfrmEditSalaryProjectDefine* d) { d->CurrentItemRow = 5; d->MoveItem(-1); }, "不能移动到固定项之前！"},
        {"a fixed item moved", [&](TfrmEditSalaryProjectDefine* d) { d->CurrentItemRow = 2; d->MoveItem(1); }, "固定项，不能移动！"},
        {"a fixed item edited", [&](TfrmEditSalaryProjectDefine* d) { d->CurrentItemRow = 1; d->btnEditClick(); }, "固定项,不能修改!"},
        {"one in use deleted", [&](TfrmEditSalaryProjectDefine* d) { d->CurrentItemRow = rowNamed(d, "事假"); d->btnDeleteClick(); },
         "该项目正在使用，不能删除！"},
        {"a check inside an open block",
         [](TfrmEditSalaryProjectDefine* d) {
             d->PageControl1->setCurrentIndex(1);
             d->SelectFormulaRow(1);
             d->btnBegin->click();
             d->btnCheck->click();
             d->btnEnd->click();
         },
         "请结束判断！"},
        {"a condition as the formula",
         [](TfrmEditSalaryProjectDefine* d) {
             d->memDefine->setPlainText(u("[基本工资]>3000"));
             d->btnSave->click();
         },
         "公式设置有错误，请仔细检查！"},
        {"the gross in an addition",
         [](TfrmEditSalaryProjectDefine* d) {
             d->memDefine->setPlainText(u("[应发合计]*0.1"));
             d->btnCheck->click();
         },
         "公式之中不允许互相包含！"},
    };
    const std::function<void(const seam::ModalRequest&)> hook = [&](const seam::ModalRequest& req) {
        if (req.kind != QLatin1String("TfrmEditSalaryProject"))
            return;
        QWidget* edit = nullptr;
        for (QWidget* x : QApplication::allWidgets())
            if (x->objectName() == QLatin1String("frmEditSalaryProject") && x->isWindow())
                edit = x;
        ASSERT_TRUE(edit);
        auto* name = edit->findChild<QLineEdit*>(QStringLiteral("edtName"));
        name->setText(req.extra.value(QStringLiteral("mode")).toInt() == 1 ? u("第三十一项") : u("事假"));
        edit->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
        editName = name->text();
    };
    seam::onAsk(hook);
    TfrmEditSalaryProjectDefine d(w);
    d.InitGrids();
    d.LoadFormulaItems();
    d.LoadItems();
    d.show();
    for (const Step& s : steps) {
        seam::takeAsked();
        for (int i = 0; i < 3; ++i)
            seam::queueAnswer(QStringLiteral("myok"));
        s.act(&d);
        QStringList texts;
        for (const seam::ModalRequest& q : seam::takeAsked())
            if (q.kind == QLatin1String("ShowMsg"))
                texts << q.text;
        EXPECT_EQ(texts.value(0), u(s.message)) << s.what;
        // The answers a step did not use go before the next.
        seam::scriptModal(true);
        seam::onAsk(hook);
    }
    EXPECT_EQ(editName, u("项6")) << "the old name comes back after a refused rename";
    EXPECT_EQ(server.rowsDigest(), before);
    EXPECT_EQ(d.Block.Open, false);

    // A move is both positions in one group: 社保 and 个税 change places.
    d.CurrentItemRow = rowNamed(&d, "社保");
    const int from = d.CurrentItemRow;
    d.MoveItem(1);
    EXPECT_EQ(d.ProjietGrid->Cells(1, from + 1), u("社保"));
    EXPECT_EQ(server.scalar(u("SELECT LabelID FROM AAAAADP WHERE ItemName = '社保' AND DeleteFlag = 0")).toInt(), 8);
    EXPECT_EQ(server.scalar(u("SELECT LabelID FROM AAAAADP WHERE ItemName = '个税' AND DeleteFlag = 0")).toInt(), 7);
    // A formula item added from the offer (additions and deductions without one): 事假 joins the
    // list and leaves the offer; its empty formula can be edited at once.
    d.PageControl1->setCurrentIndex(1);
    QStringList offered;
    seam::onAsk([&](const seam::ModalRequest& req) {
        if (req.kind != QLatin1String("TfrmEditFormulaAdd"))
            return;
        auto* add = d.findChild<QWidget*>(QStringLiteral("frmEditFormulaAdd"));
        ASSERT_TRUE(add);
        auto* cmb = add->findChild<QComboBox*>(QStringLiteral("cmbFormulaProject"));
        for (int i = 0; i < cmb->count(); ++i)
            offered << cmb->itemText(i);
        cmb->setCurrentIndex(cmb->findText(u("事假")));
        add->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
        EXPECT_EQ(cmb->findText(u("事假")), -1);
    });
    seam::queueAnswer(1);
    d.BitBtn1->click();
    seam::onAsk({});
    EXPECT_TRUE(offered.contains(u("事假")) && !offered.contains(u("应发合计")) && !offered.contains(u("实发合计")));
    const int added = rowOf(d.FormulaGrid, 1, u("事假"));
    ASSERT_GT(added, 0);
    d.FormulaGrid->SetRow(added);
    d.SelectFormulaRow(added);
    EXPECT_TRUE(d.memDefine->isEnabled());
    EXPECT_EQ(server.scalar(u("SELECT COUNT(*) FROM AAAAADO WHERE ItemName = '事假' AND DeleteFlag = 0")).toInt(), 1);
    if (qEnvironmentVariableIsSet("MERX_SHOT_DIR"))
        d.grab().save(QDir(qEnvironmentVariable("MERX_SHOT_DIR")).filePath(QStringLiteral("salary_items.png")));
    d.PageControl1->setCurrentIndex(0);
    if (qEnvironmentVariableIsSet("MERX_SHOT_DIR"))
        d.grab().save(QDir(qEnvironmentVariable("MERX_SHOT_DIR")).filePath(QStringLiteral("salary_items_list.png")));
    seam::onAsk({});
}

// The formula is shown greyed while no item is being edited: its text stays readable (WCAG AA)
// on the grey the editor gives it, as it is drawn.
TEST_F(SalaryForms, TheFormulaEditorsDisabledTextIsReadable)
{
    payroll();
    TfrmEditSalaryProjectDefine d(w);
    d.InitGrids();
    d.LoadFormulaItems();
    d.LoadItems();
    d.show();
    d.memDefine->setPlainText(u("[基本工资]*0.1"));
    ASSERT_FALSE(d.memDefine->isEnabled());
    const QPalette p = d.memDefine->palette();
    const QColor back = p.color(QPalette::Disabled, QPalette::Base), text = p.color(QPalette::Disabled, QPalette::Text);
    EXPECT_EQ(back, QColor(0xC0, 0xC0, 0xC0));
    EXPECT_GE(ContrastRatio(text, back), kReadableContrast) << qPrintable(text.name()) << " on " << qPrintable(back.name());
    // The pixels agree: the darkest pixel of the drawn editor is the text's, far from its grey.
    const QImage shot = d.memDefine->viewport()->grab().toImage();
    QColor darkest = back;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qGray(shot.pixel(x, y)) < qGray(darkest.rgb()))
                darkest = shot.pixelColor(x, y);
    EXPECT_GE(ContrastRatio(darkest, back), kReadableContrast) << qPrintable(darkest.name());
}

TEST_F(SalaryForms, BaseSalariesAndTheStaffStructure)
{
    staff(server);
    server.sql(u("INSERT INTO AAAAADG (SelfID, ParentID, IndexID, CodeName, LongName, Learning) VALUES ('00003', '00000', 5, 'V01', 'V', '')"));
    w->ItemAction(QStringLiteral("menu_qn_256"))->trigger();
    QApplication::processEvents();
    ASSERT_EQ(forms<TfrmQueryBaseSalarySet>(w).size(), 1);
    TfrmQueryBaseSalarySet* f = forms<TfrmQueryBaseSalarySet>(w).first();
    f->tbList->trigger();
    EXPECT_EQ(rowOf(f->MainGrid, 2, QStringLiteral("Z")), -1) << "who has left is not shown";
    const int x = rowOf(f->MainGrid, 2, QStringLiteral("X"));
    ASSERT_GT(x, 0);
    ASSERT_GT(rowOf(f->MainGrid, 2, QStringLiteral("Y")), 0);
    EXPECT_EQ(f->MainGrid->Cells(TfrmQueryBaseSalarySet::cLeft, x), u("在职"));
    f->MainGrid->SetCells(TfrmQueryBaseSalarySet::cBase, x, QString());
    f->StoreCell(TfrmQueryBaseSalarySet::cBase, x);
    // A level change keeps the changed flag: closing would still ask.
    f->tbList->trigger();
    EXPECT_TRUE(f->Changed);
    f->tbList->trigger();
    // Typed and saved without leaving the cell.
    const int y2 = rowOf(f->MainGrid, 2, QStringLiteral("Y"));
    f->MainGrid->SetRow(y2);
    f->MainGrid->SetCol(TfrmQueryBaseSalarySet::cBase);
    f->MainGrid->SetCells(TfrmQueryBaseSalarySet::cBase, y2, QStringLiteral("3100"));
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    f->tbSave->trigger();
    EXPECT_EQ(askedTexts().value(0), u("基本工资数据保存成功，您可以在工资数据录入中输入其它工资项！"));
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT BasicWage FROM AAAAADG WHERE SelfID = '0000100001'")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT BasicWage FROM AAAAADG WHERE SelfID = '0000100002'")).toDouble(), 3100);
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT BasicWage FROM AAAAADG WHERE SelfID = '00002'")).toDouble(), 2500);
    EXPECT_FALSE(f->Changed);

    // Three education levels of one each.
    w->ItemAction(QStringLiteral("menu_qn_292"))->trigger();
    QApplication::processEvents();
    ASSERT_EQ(forms<TfrmQueryPersonalFrameAnalysis>(w).size(), 1);
    TfrmQueryPersonalFrameAnalysis* s = forms<TfrmQueryPersonalFrameAnalysis>(w).first();
    EXPECT_EQ(s->MainGrid->Cells(3, 1), QStringLiteral("33.34"));
    EXPECT_EQ(s->MainGrid->Cells(3, 2), QStringLiteral("33.33"));
    EXPECT_EQ(s->MainGrid->Cells(3, 3), QStringLiteral("33.33"));
    EXPECT_EQ(s->Series1->count(), 3);
    s->tbGraph->trigger();
    EXPECT_TRUE(s->MainGrid->isHidden());
    EXPECT_EQ(s->tbGraph->text(), u("表格"));
    shot(w, "salary_base_structure.png");
}

// The row editor changes the row it shows and the pool behind it, and moves to the next staff
// member; "清空" empties the entered items, keeps the formulas and the base, and asks nothing on
// closing; the slips show who has left with their stored months.
TEST_F(SalaryForms, TheRowEditorClearingAndTheLeftStaffsSlips)
{
    staff(server);
    payroll();
    server.sql(QStringLiteral("UPDATE AAAAADG SET Abdicate = 0 WHERE SelfID = '00002'"));
    TfrmQueryPersonalSalaryInput* f = openEntry(2026, 3);
    ASSERT_TRUE(f);
    f->tbList->trigger();
    const int x = rowOf(f->MainGrid, 3, QStringLiteral("X"));
    ASSERT_EQ(x, 1);
    f->MainGrid->SetRow(x);
    QStringList shown;
    seam::onAsk([&](const seam::ModalRequest& r) {
        if (r.kind != QLatin1String("TfrmEditSalarySetup"))
            return;
        auto* d = f->findChild<QWidget*>(QStringLiteral("frmEditSalarySetup"));
        ASSERT_TRUE(d);
        auto* g = d->findChild<TStringExGrid*>(QStringLiteral("ModifyGrid"));
        // The entered items only (no formula items), in slot order.
        for (int row = 1; row < g->RowCount(); ++row)
            shown << g->Cells(0, row);
        g->SetCells(1, 1, QStringLiteral("500"));   // 津贴
        g->SetCells(1, 2, QStringLiteral("100"));   // 事假
        d->findChild<QPushButton*>(QStringLiteral("btnUp"))->click();   // 下一条: Y
        g->SetCells(1, 1, QStringLiteral("50"));
        d->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    });
    seam::queueAnswer(1);
    f->MainGrid->OnDblClick();
    seam::onAsk({});
    EXPECT_EQ(shown, (QStringList{u("津贴"), u("事假")}));
    EXPECT_EQ(f->MainGrid->Row(), rowOf(f->MainGrid, 3, QStringLiteral("Y")));
    EXPECT_TRUE(f->Changed);
    EXPECT_DOUBLE_EQ(cell(f, QStringLiteral("X"), u("实发合计")).toDouble(), 5225.92);
    EXPECT_DOUBLE_EQ(cell(f, QStringLiteral("Y"), u("绩效")).toDouble(), 650);

    // 清空: entered items to 0, formulas and base kept and computed again.
    f->Changed = false;
    f->tbRefresh->trigger();
    EXPECT_EQ(cell(f, QStringLiteral("X"), u("津贴")), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(cell(f, QStringLiteral("X"), u("绩效")).toDouble(), 800);
    EXPECT_DOUBLE_EQ(cell(f, QStringLiteral("X"), u("基本工资")).toDouble(), 4000);
    EXPECT_FALSE(f->Changed);
    seam::queueAnswer(QStringLiteral("myok"));
    f->tbSave->trigger();
    seam::takeAsked();
    f->parentWidget()->close();
    QApplication::processEvents();
    EXPECT_TRUE(seam::takeAsked().isEmpty()) << "closing after a save asks nothing";

    // Z leaves; the slips' "显示离职员工" shows Z alone, with the stored month.
    server.sql(QStringLiteral("UPDATE AAAAADG SET Abdicate = 1 WHERE SelfID = '00002'"));
    seam::queueAnswer(month(2026, 3));
    RunEntryProc(QStringLiteral("ShowQuerySalaryPrint"), {468, 1, 0}, QStringLiteral("打印工资条"));
    QApplication::processEvents();
    ASSERT_EQ(forms<TfrmQuerySalaryPrint>(w).size(), 1);
    TfrmQuerySalaryPrint* slips = forms<TfrmQuerySalaryPrint>(w).first();
    slips->cbxShowType->setCurrentIndex(2);
    slips->tbList->trigger();
    EXPECT_EQ(slips->MainGrid->Cells(3, 1), QStringLiteral("Z"));
    EXPECT_DOUBLE_EQ(slips->MainGrid->Cells(int(slips->Cols.size()) - 1, 1).toDouble(), 2500 + 500 - 300);   // base, 绩效, 社保
    EXPECT_TRUE(slips->MainGrid->Cells(3, 2).isEmpty());
}
