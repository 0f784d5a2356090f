// Users and rights on the client against a real server: the rights catalogue and the string's
// layout without a display; the administrator gives a clerk rights on all four pages of the
// editor, sets his password and copies his rights; the operator dialog switches to the clerk
// (a wrong password told) and the signature mode confirms only the session's own operator; with
// item 163 on, the editor is read-only, the clerk applies, another auditor approves and the rights
// apply, and nobody approves his own application. A look at the editor; a click on every group
// row of every page lists that group's rights (once, without the select handler coming back into
// itself); Esc closes the user list and the record rights list.
#include "ClientLogin.h"
#include "Dispatch.h"
#include "TestServer.h"
#include "uAdminInstall.h"
#include "uBasicInfoRight.h"
#include "uDataModule.h"
#include "uEditCheckLoginUser.h"
#include "uEntryProcs.h"
#include "uQueryUserLimitApplyBill.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uUserLimitQuery.h"
#include "uUserMightLimit.h"
#include "uUserRightsRules.h"
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct Messages
{
    QStringList texts;
    TShowMsgProc previous = ShowMsgProc;
    Messages()
    {
        ShowMsgProc = [this](const QString&, const QString& text, const QString&, const QString&, const QString&) {
            texts << text;
            return QStringLiteral("myok");
        };
    }
    ~Messages() { ShowMsgProc = previous; }
    QString last() const { return texts.value(texts.size() - 1); }
};

// Works on the next modal dialog of type T once it is shown.
template<class T, class F>
void onModal(F f)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, f] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<T*>(w); d && d->isVisible()) {
                timer->stop();
                timer->deleteLater();
                f(d);
                return;
            }
    });
    timer->start();
}

QString limitOf(const testkit::TestServer& s, const char* person)
{
    return s.scalar(QStringLiteral("SELECT \"LIMIT\" FROM AAAAACV WHERE PersonID = ?"), {QString::fromLatin1(person)}).toString();
}

QChar at(const QString& limit, int module, int op)
{
    const int p = RightPosition(module, op);
    return p <= limit.size() ? limit.at(p - 1) : QChar();
}

int rowOfPerson(TStringExGrid* g, const QString& id)
{
    for (int r = 1; r < g->RowCount(); ++r)
        if (g->LinkGrid()->Cells(0, r).trimmed() == id)
            return r;
    return -1;
}

void seedUsers(testkit::TestServer& server)
{
    server.sql(QStringLiteral(
        "INSERT INTO AAAAADG (SelfID, ParentID, NodeIndex, CodeName, LongName, CompanyID) VALUES ('00001', '00000', 1, 'C1', '店员', '00000');"
        "INSERT INTO AAAAADG (SelfID, ParentID, NodeIndex, CodeName, LongName, CompanyID) VALUES ('00002', '00000', 2, 'A1', '审核员', '00000');"
        "INSERT INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('00001', '');"
        "INSERT INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('00002', '');"));
}

// The session acts for another user from now on, on the server and in the client's fields.
void becomeOperator(const QString& person, const QString& password)
{
    TfrmEditCheckLoginUser f(false);
    ASSERT_TRUE(f.LoadUsers());
    f.SetNameMode(false);
    f.edtPersonID->setText(person == QLatin1String("00001") ? QStringLiteral("C1") : QStringLiteral("A1"));
    f.edtPassword->setText(password);
    f.bbOKClick();
    ASSERT_EQ(DataModule1->OperatorID, person);
}

} // namespace

TEST(RightsRules, CatalogueAndStringLayout)
{
    TRightCatalogue std;
    std.AddStandard(QStringLiteral("串号"));
    EXPECT_EQ(std.Items.size(), 289);
    EXPECT_EQ(std.Pages.size(), 4);
    EXPECT_EQ(std.Items[std.FindItem(587)].Caption, QStringLiteral("允许查看串号明细"));
    // Without its bar item a named entry is left out; the car-repair fixed caption stands in.
    EXPECT_TRUE(TRightCatalogue::IsUnresolved(std.Items[std.FindItem(112)]));
    TRightCatalogue kt;
    kt.Menus.Names = {QStringLiteral("menu_qn_194")};
    kt.Menus.Captions = {QStringLiteral("地区资料&X").remove(QLatin1Char('&'))};
    kt.AddStandard(QStringLiteral("序列号"));
    kt.AddCarRepair();
    EXPECT_EQ(kt.Items[kt.FindItem(112)].Caption, QStringLiteral("进货入库单"));
    EXPECT_EQ(kt.Items[kt.FindItem(141)].Caption, QStringLiteral("领料单"));
    EXPECT_EQ(kt.Items[kt.FindItem(301)].Caption, QStringLiteral("地区资料X"));
    EXPECT_EQ(kt.Items[kt.FindItem(308)].Caption, QStringLiteral("menu_rz_0100"));   // neither menu item there
    EXPECT_EQ(kt.FindPage(3)->GroupIDs, (QList<int>{16, 102}));
    const QString rights = PadRights(QString(112 * 7, QLatin1Char(' ')) + QStringLiteral("1010101"));
    EXPECT_EQ(rights.size(), kRightsLength);
    const QList<TRightRow> rows = kt.Rows(1, 0, rights, {}, {});
    ASSERT_FALSE(rows.isEmpty());
    bool found = false;
    for (const TRightRow& r : rows)
        if (r.Module == 112) {
            found = true;
            EXPECT_EQ(r.Ops, QStringLiteral("1010101"));
            EXPECT_EQ(InvertOps(r.Ops), QStringLiteral("0101010"));
        }
    EXPECT_TRUE(found);
    // Plug-in rows carry their own modules, above the car-repair ones.
    const QList<TRightRow> plug = kt.Rows(2, 15, rights, {QStringLiteral("报表一"), QStringLiteral("报表二")}, {1100, 1101});
    ASSERT_EQ(plug.size(), 2);
    EXPECT_EQ(plug[1].Module, 1101);
    QString s;
    SetRightBit(s, 1001, 3, true);
    EXPECT_EQ(s.size(), 1001 * 7 + 3);
    EXPECT_EQ(s.right(1), QStringLiteral("1"));
    EXPECT_TRUE(s.left(1001 * 7 + 2).trimmed().isEmpty());
    EXPECT_EQ(RightsEditorCaption(QStringLiteral("张三"), false), QStringLiteral("用户【张三】权限设置"));
    struct Check
    {
        int mode;
        const char *memo, *sign, *audit;
        bool passed;
        int focus;
    } checks[] = {{1, "", "", "", false, 0}, {1, "要", "", "", false, -1}, {3, "", "", "", false, 1},
                  {3, "", "", "", true, 2},  {3, "", "甲", "", true, 3},    {3, "", "甲", "可", true, -1}};
    for (const Check& c : checks)
        EXPECT_EQ(CheckApplication(c.mode, QString::fromUtf8(c.memo), c.passed, QString::fromUtf8(c.sign), QString::fromUtf8(c.audit)).Focus, c.focus);
    EXPECT_EQ(ApplicationOutcome(3, true, 0), QStringLiteral("权限审核成功，权限设置已经生效！"));
    EXPECT_EQ(ApplicationOutcome(1, true, 0), QStringLiteral("权限申请成功，请等待审核员审核！"));
    EXPECT_EQ(ApplicationOutcome(3, true, -5), QStringLiteral("不能审核自己的权限申请！"));
    EXPECT_EQ(ApplicationOutcome(2, false, -9), QStringLiteral("权限申请失败,请检查网络是否连接正常！"));
}

TEST(UserRights, AdministratorSetsRightsPasswordAndCopies)
{
    testkit::TestServer server;
    seedUsers(server);
    ASSERT_TRUE(testkit::connectClient(server));
    InstallAdmin();
    SysConfigCache[163] = false;
    Messages m;
    // A user whose full name is longer than a column is wide by default.
    server.sql(QStringLiteral(
        "INSERT INTO AAAAADG (SelfID, ParentID, NodeIndex, CodeName, LongName, CompanyID) VALUES ('00003', '00000', 3, 'L1', '华东区第一分公司仓库管理员', '00000');"
        "INSERT INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('00003', '');"));
    auto* list = new TfrmUserLimitQuery;
    list->ShowQuery(574, QString(), QString(), QString());
    const int clerkRow = rowOfPerson(list->MainGrid, QStringLiteral("00001"));
    ASSERT_GT(clerkRow, 0);
    // Every column is as wide as its widest text, the long full name included.
    const QFontMetrics fm(list->MainGrid->font());
    for (int col = 1; col < list->MainGrid->ColCount(); ++col)
        for (int r = 0; r < list->MainGrid->RowCount(); ++r)
            EXPECT_GE(list->MainGrid->ColWidths(col), fm.horizontalAdvance(list->MainGrid->Cells(col, r)))
                << col << ' ' << list->MainGrid->Cells(col, r).toStdString();
    EXPECT_GT(rowOfPerson(list->MainGrid, QStringLiteral("00003")), 0);
    EXPECT_GT(rowOfPerson(list->MainGrid, QStringLiteral("00000")), 0);
    list->MainGrid->SetRow(clerkRow);
    list->UpdateButtons();
    EXPECT_TRUE(list->tbRights->isEnabled());
    EXPECT_FALSE(list->tbRename->isEnabled());

    // The password is set on the server.
    onModal<TfrmUserPassWord>([](TfrmUserPassWord* d) {
        d->EditPassword->setText(QStringLiteral("pw1"));
        d->btnOK->click();
    });
    list->SetPassword();
    EXPECT_TRUE(m.texts.isEmpty()) << m.last().toStdString();

    // On each page the first operation of every row, and on page 1 a whole row by its caption.
    onModal<TfrmUserMightLimit>([](TfrmUserMightLimit* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("用户【店员】权限设置"));
        for (int p = 0; p < 4; ++p) {
            d->CheckBox[p][2]->setChecked(true);
            d->CheckBoxClick(p, 2);
        }
        TStringExGrid* g = d->MainGrid[0];
        for (int r = 1; r < g->RowCount(); ++r)
            if (g->LinkGrid()->Cells(0, r) == QLatin1String("115")) {
                d->MainGridDblClick(0, 1, r);
                EXPECT_EQ(g->Cells(2, r), QStringLiteral("0"));   // it was ticked by the column
            }
        d->OK_Button->click();
    });
    list->MainGrid->SetRow(clerkRow);
    list->EditRights();
    QString limit = limitOf(server, "00001");
    EXPECT_EQ(limit.size(), kRightsLength);
    EXPECT_EQ(at(limit, 112, 1), QLatin1Char('1'));   // page 1
    EXPECT_EQ(at(limit, 112, 2), QLatin1Char(' '));   // untouched stays blank
    EXPECT_EQ(at(limit, 115, 1), QLatin1Char('0'));
    EXPECT_EQ(at(limit, 115, 2), QLatin1Char('1'));
    EXPECT_EQ(at(limit, 421, 1), QLatin1Char('1'));   // page 2
    EXPECT_EQ(at(limit, 319, 1), QLatin1Char('1'));   // page 3
    EXPECT_EQ(at(limit, 404, 1), QLatin1Char('1'));   // page 4
    EXPECT_EQ(at(limit, 1001, 1), QLatin1Char('1'));  // car repair, at its own position
    EXPECT_NE(at(limit, 574, 1), QLatin1Char('1'));

    // Cancelling stores nothing.
    onModal<TfrmUserMightLimit>([](TfrmUserMightLimit* d) {
        d->bbAllCancelClick();
        d->Close_Button->click();
    });
    list->PostRefresh();
    QApplication::processEvents();
    list->MainGrid->SetRow(rowOfPerson(list->MainGrid, QStringLiteral("00001")));
    list->EditRights();
    EXPECT_EQ(limitOf(server, "00001"), limit);

    // The auditor takes the clerk's rights.
    TfrmSelectUserRightCopy copy(QStringLiteral("00002"));
    ASSERT_TRUE(copy.Load());
    EXPECT_EQ(rowOfPerson(copy.MainGrid, QStringLiteral("00002")), -1);
    EXPECT_EQ(rowOfPerson(copy.MainGrid, QStringLiteral("00000")), -1);
    copy.MainGrid->SetRow(rowOfPerson(copy.MainGrid, QStringLiteral("00001")));
    EXPECT_TRUE(copy.SelectClick());
    EXPECT_EQ(m.last(), QStringLiteral("权限复制完成！"));
    EXPECT_EQ(limitOf(server, "00002"), limit);

    // The operator dialog: a wrong password is told and changes nothing; the right one switches.
    TfrmEditCheckLoginUser sw(false);
    ASSERT_TRUE(sw.LoadUsers());
    sw.SetNameMode(false);
    sw.edtPersonID->setText(QStringLiteral("c1"));
    EXPECT_TRUE(sw.edtPersonIDExit());
    EXPECT_EQ(sw.edtPersonName->text(), QStringLiteral("店员"));
    sw.edtPassword->setText(QStringLiteral("nope"));
    sw.bbOKClick();
    EXPECT_EQ(m.last(), QStringLiteral("密码输入错误,请重输一次!"));
    EXPECT_EQ(DataModule1->OperatorID, QStringLiteral("00000"));
    sw.edtPassword->setText(QStringLiteral("pw1"));
    sw.bbOKClick();
    EXPECT_EQ(sw.result(), QDialog::Accepted);
    EXPECT_EQ(DataModule1->OperatorID, QStringLiteral("00001"));
    EXPECT_EQ(DataModule1->OperatorName, QStringLiteral("店员"));
    EXPECT_EQ(at(DataModule1->LimitString, 112, 1), QLatin1Char('1'));
    // The server acts for the clerk now: the user list is not his.
    int result = 0;
    EXPECT_TRUE(DataModule1->TryCall(disp::UserRightOperation, QStringLiteral("00001"), QStringLiteral("00000"), 3, QStringLiteral("00001"),
                                     QString(kRightsLength, QLatin1Char('1')), QString(), Var(result)));
    EXPECT_EQ(result, disp::kNoRight);

    // The signature confirms the session's own operator only, and switches nothing.
    TfrmEditCheckLoginUser sign(true);
    ASSERT_TRUE(sign.LoadUsers());
    sign.SetNameMode(false);
    sign.edtPersonID->setText(QStringLiteral("A1"));
    sign.edtPassword->setText(QString());
    sign.bbOKClick();
    EXPECT_NE(sign.result(), QDialog::Accepted);
    sign.edtPersonID->setText(QStringLiteral("C1"));
    sign.edtPassword->setText(QStringLiteral("pw1"));
    sign.bbOKClick();
    EXPECT_EQ(sign.PersonID, QStringLiteral("00001"));
    EXPECT_EQ(DataModule1->OperatorID, QStringLiteral("00001"));
    delete list;
    testkit::disconnectClient();
}

TEST(UserRights, ApplicationsAreAuditedByAnotherAuditor)
{
    testkit::TestServer server;
    seedUsers(server);
    ASSERT_TRUE(testkit::connectClient(server));
    Messages m;
    // Passwords, and the clerk and the auditor may audit applications (589).
    QString audit(kRightsLength, QLatin1Char(' '));
    SetRightBit(audit, 589, 1, true);
    for (const char* p : {"00001", "00002"}) {
        int r = -9;
        ASSERT_TRUE(DataModule1->TryCall(disp::UserRightOperation, QStringLiteral("00000"), QStringLiteral("00000"), 2, QString::fromLatin1(p),
                                         QString(), QStringLiteral("pw"), Var(r)));
        ASSERT_EQ(r, 0);
        ASSERT_TRUE(DataModule1->TryCall(disp::UserRightOperation, QStringLiteral("00000"), QStringLiteral("00000"), 3, QString::fromLatin1(p),
                                         audit, QString(), Var(r)));
        ASSERT_EQ(r, 0);
    }
    // Item 163 on: the plain editor changes nothing.
    SysConfigCache[163] = true;
    {
        std::unique_ptr<TfrmUserMightLimit> f(CreatePlainRightsEditor(QStringLiteral("店员"), QString()));
        EXPECT_FALSE(f->OK_Button->isEnabled());
        EXPECT_TRUE(f->lblRedHint->isVisibleTo(f.get()));
        f->CheckBox[0][1]->setChecked(true);
        f->CheckBoxClick(0, 1);
        f->MainGridDblClick(0, 1, 1);
        EXPECT_TRUE(f->Rights().trimmed().isEmpty());
    }

    // The clerk applies for more than he has.
    becomeOperator(QStringLiteral("00001"), QStringLiteral("pw"));
    const QString before = DataModule1->LimitString;
    {
        std::unique_ptr<TfrmUserMightLimit> f(CreateApplicationEditor(0, 1, QString(), before, QString(), QString(), QString(), QString(),
                                                                      QString(), QStringLiteral("店员"), QStringLiteral("00001")));
        EXPECT_EQ(f->windowTitle(), QStringLiteral("用户【店员】权限申请"));
        EXPECT_FALSE(f->cbxAuditState->isVisibleTo(f.get()));
        f->CheckBox[3][2]->setChecked(true);
        f->CheckBoxClick(3, 2);
        f->OK_ButtonClick();
        EXPECT_EQ(m.last(), QStringLiteral("必须录入申请原因！"));
        f->edtApplyMemo->setText(QStringLiteral("要录账"));
        f->OK_ButtonClick();
        EXPECT_EQ(m.last(), QStringLiteral("权限申请成功，请等待审核员审核！"));
    }
    ASSERT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_right_application")).toInt(), 1);
    const int id = server.scalar(QStringLiteral("SELECT IndexID FROM tv_right_application")).toInt();

    // The list shows it; the clerk may not approve his own.
    TfrmQueryUserLimitApplyBill list;
    list.ResetGrid();
    list.DateFrom = QStringLiteral("2000-01-01");
    list.DateTo = QStringLiteral("2100-01-01");
    ASSERT_TRUE(list.LoadData());
    list.FillGrid();
    EXPECT_EQ(list.RowIndexID(1), id);
    EXPECT_EQ(list.MainGrid->GetCellByColID(TfrmQueryUserLimitApplyBill::cApplyMemo, 1), QStringLiteral("要录账"));
    auto auditAs = [&](const QString& signer) {
        std::unique_ptr<TfrmUserMightLimit> f(CreateApplicationEditor(id, 3, QString(), list.MainGrid->LinkGrid()->Cells(TfrmQueryUserLimitApplyBill::lLimit, 1),
                                                                      QStringLiteral("未审核"), QString(), QString(), QString(), QStringLiteral("要录账"),
                                                                      QStringLiteral("店员"), QStringLiteral("00001")));
        EXPECT_EQ(f->OK_Button->text(), QStringLiteral("审核"));
        f->cbxAuditState->setChecked(true);
        f->edtAuditSign->setText(signer);
        f->edtAuditMemo->setText(QStringLiteral("同意"));
        f->OK_ButtonClick();
    };
    auditAs(QStringLiteral("店员"));
    EXPECT_EQ(m.last(), QStringLiteral("不能审核自己的权限申请！"));
    EXPECT_EQ(at(limitOf(server, "00001"), 404, 1), QLatin1Char(' '));

    // Another auditor approves: the applied rights are the clerk's.
    becomeOperator(QStringLiteral("00002"), QStringLiteral("pw"));
    auditAs(QStringLiteral("审核员"));
    EXPECT_EQ(m.last(), QStringLiteral("权限审核成功，权限设置已经生效！"));
    EXPECT_EQ(at(limitOf(server, "00001"), 404, 1), QLatin1Char('1'));
    // An audited application opens read-only and cannot be deleted.
    ASSERT_TRUE(list.LoadData());
    list.FillGrid();
    EXPECT_TRUE(list.RowAudited(1));
    list.DeleteApplication();
    EXPECT_EQ(m.last(), QStringLiteral("已审核权限申请单不允许删除！"));
    {
        std::unique_ptr<TfrmUserMightLimit> f(CreateApplicationEditor(id, 2, QString(), QString(), QStringLiteral("已审核"), QString(), QString(),
                                                                      QString(), QString(), QStringLiteral("店员"), QStringLiteral("00001")));
        EXPECT_FALSE(f->OK_Button->isEnabled());
        EXPECT_FALSE(f->pnlApplyBottom->isEnabled());
    }
    SysConfigCache[163] = false;
    testkit::disconnectClient();
}

TEST(UserRights, EditorLooksWhole)
{
    std::unique_ptr<TfrmUserMightLimit> f(CreatePlainRightsEditor(QStringLiteral("店员"), QString(105 * 7, QLatin1Char(' ')) + QStringLiteral("1010101")));
    f->resize(1000, 640);
    f->show();
    f->PageControl1->setCurrentIndex(2);
    QApplication::processEvents();
    f->PageControl1->setCurrentIndex(0);
    QApplication::processEvents();
    if (!qEnvironmentVariableIsEmpty("MERX_SHOTS"))
        f->grab().save(QStringLiteral("%1/rightseditor.png").arg(QString::fromLocal8Bit(qgetenv("MERX_SHOTS"))));
    // Page 1 shows "全部权限" first, then its groups; the header boxes sit over their columns.
    EXPECT_EQ(f->StringExGrid[0]->Cells(0, 1), QStringLiteral("全部权限"));
    EXPECT_EQ(f->StringExGrid[0]->Cells(0, 2), QStringLiteral("进货类单据"));
    EXPECT_GT(f->MainGrid[0]->RowCount(), 50);
    EXPECT_TRUE(f->CheckBox[0][2]->isVisible());
    EXPECT_FALSE(f->CheckBox[1][3]->isVisibleTo(f.get()));
    EXPECT_FALSE(f->CheckBox[0][2]->geometry().intersects(f->CheckBox[0][3]->geometry()));
    EXPECT_FALSE(f->OK_Button->geometry().intersects(f->Close_Button->geometry()));
}

TEST(UserRights, ClickingEveryGroupOfEveryPageShowsItsRights)
{
    // A click on a group row selects the row once and lists that group's rights: the list's
    // select handler once set the row itself, which selected the cell again without end.
    std::unique_ptr<TfrmUserMightLimit> f(CreatePlainRightsEditor(QStringLiteral("店员"), QString()));
    f->resize(1000, 640);
    f->show();
    QApplication::processEvents();
    int clicked = 0;
    for (int p = 0; p < 4; ++p) {
        f->PageControl1->setCurrentIndex(p);
        QApplication::processEvents();
        TStringExGrid* groups = f->StringExGrid[p];
        ASSERT_GT(groups->RowCount(), 1) << p;
        for (int r = 1; r < groups->RowCount(); ++r) {
            if (groups->Cells(0, r).isEmpty())
                continue;
            QTest::mouseClick(groups->viewport(), Qt::LeftButton, Qt::NoModifier, groups->CellRect(0, r).center());
            QApplication::processEvents();
            ++clicked;
            EXPECT_EQ(groups->Row(), r) << p << ' ' << groups->Cells(0, r).toStdString();
            const QString link = groups->LinkGrid()->Cells(0, r).trimmed();
            TStringExGrid* rights = f->MainGrid[p];
            if (link.isEmpty()) {
                // "全部权限": every group of the page.
                EXPECT_GT(rights->RowCount(), 2) << p;
                continue;
            }
            const TGroup* group = f->Catalogue().FindGroup(link.toInt());
            ASSERT_NE(group, nullptr) << link.toStdString();
            for (int row = 1; row < rights->RowCount(); ++row) {
                const QString module = rights->LinkGrid()->Cells(0, row).trimmed();
                if (module.isEmpty() || module.toInt() > 1000)   // plug-ins follow their group
                    continue;
                EXPECT_TRUE(group->Modules.contains(module.toInt()))
                    << group->Caption.toStdString() << " lists module " << module.toStdString();
            }
        }
    }
    EXPECT_GT(clicked, 20);
    // 销售类单据 on the first page lists the sale bills.
    f->PageControl1->setCurrentIndex(0);
    TStringExGrid* groups = f->StringExGrid[0];
    int sale = -1;
    for (int r = 1; r < groups->RowCount(); ++r)
        if (groups->Cells(0, r) == QStringLiteral("销售类单据"))
            sale = r;
    ASSERT_GT(sale, 0);
    QTest::mouseClick(groups->viewport(), Qt::LeftButton, Qt::NoModifier, groups->CellRect(0, sale).center());
    EXPECT_EQ(f->MainGrid[0]->LinkGrid()->Cells(0, 1).trimmed(), QStringLiteral("107"));
    if (!qEnvironmentVariableIsEmpty("MERX_SHOTS"))
        f->grab().save(QStringLiteral("%1/rightseditor-sale.png").arg(QString::fromLocal8Bit(qgetenv("MERX_SHOTS"))));
}

TEST(UserRights, EscClosesTheUserListAndTheRecordRights)
{
    testkit::TestServer server;
    ASSERT_TRUE(testkit::connectClient(server));
    InstallAdmin();
    Messages m;
    auto escCloses = [](TfrmBaseQueryForm* f, int module) {
        QPointer<TfrmBaseQueryForm> form(f);
        f->setAttribute(Qt::WA_DeleteOnClose);
        f->ShowQuery(module, QString(), QString(), QStringLiteral("00000"));
        f->show();
        QApplication::processEvents();
        ASSERT_TRUE(form && form->isVisible()) << module;
        QTest::keyClick(f->MainGrid, Qt::Key_Escape);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(!form || !form->isVisible()) << module;
        delete form.data();
    };
    escCloses(new TfrmUserLimitQuery, 574);
    escCloses(new TfrmBasicInfoRight, 575);
}
