// A clerk of branch company 00002, logged in to a real TarvoServer that asks for the login, in the
// real main window: he opens 库存盘点单 for his own store and counts it, while head office's count
// preparation and rows of its store stay as they were; 期初建账开账 is refused to him with the
// rights message, and the server refuses his OpenBooks call and his writes into head office's
// count as well.
#include "BillFormContract.h"
#include "ClientLogin.h"
#include "Dispatch.h"
#include "RawClient.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uDataModule.h"
#include "uQueryStockCheckedBill.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>

namespace {

// The clerk's person ID. His branch company has the same ID, which the tests write out where the
// company is meant.
const QString kBranch = QStringLiteral("00002");

// The count rights, not the books' opening (533).
QString branchLimit()
{
    // Each right owns seven characters, starting at its number times seven, so 600 rights take
    // 4200. Right 424 starts at 2968, and the loop sets 2968 to 2971 to '1'. Right 533 starts at
    // 3731 and stays '0'.
    QString s(600 * 7, QLatin1Char('0'));
    for (int op = 1; op <= 4; ++op)
        s[424 * 7 + op - 1] = QLatin1Char('1');
    return s;
}

// Server, home folder and session are plain members, so each test starts from a fresh account set
// and leaves nothing to the next one.
class BranchCountFlow : public ::testing::Test
{
protected:
    // The order matters: first the rows and rights, then head office's work over a connection of
    // its own, then the record of that work, and only then the clerk's log-in.
    void SetUp() override
    {
        // Head office holds 20 of W1 in store K1 and the branch 6 in K2. The different quantities
        // show whose stock a form has read.
        server.sql(QStringLiteral(
            "INSERT OR IGNORE INTO AAAAACD (SelfID, ParentID, NodeSum, NodeIndex, OrderNo, CodeName, LongName, ShortName, IsHeadQuarter) "
            "VALUES ('00002', '00000', 0, 1, 2, '002', '分公司', '分公司', 0);"
            "INSERT OR REPLACE INTO AAAAADG (SelfID, ParentID, LongName, CompanyID) VALUES ('00002', '00000', '赵六', '00002');"
            "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', '总仓'), ('K2', '00000', '分店仓');"
            "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode, UnitName0) VALUES "
            "('W1', '00000', 'W1', '饮料', 0, '个');"
            "INSERT INTO AAAAAEY (CompanyID, WareID, StockID, Quantity, Price, SumTo) VALUES "
            "('00001', 'W1', 'K1', 20, 8, 160), ('00002', 'W1', 'K2', 6, 8, 48);"));
        server.sql(QStringLiteral("INSERT OR REPLACE INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('00002', '%1')").arg(branchLimit()));
        // Head office prepares the count of its store and counts 19 there.
        testkit::RawClient admin(server.port());
        admin.openSet(server.accountSet());
        // Must come before the clerk's log-in below, which uses the same password "pw".
        ASSERT_EQ(admin.result(disp::UserRightOperation, {QStringLiteral("00000"), QStringLiteral("00000"), 2, kBranch, QString(),
                                                          QStringLiteral("pw"), -9}),
                  0);
        ASSERT_EQ(admin.result(disp::PrepareStockCheck, {QStringLiteral("00000"), QStringLiteral("00001"), QStringLiteral("A"),
                                                         QStringLiteral("2024-03-05"), QStringLiteral("K1"), -9}),
                  0);
        server.sql(QStringLiteral("INSERT INTO AAAAAEH (CompanyID, PersonID, StockID, WareID, Quantity, CheckedNumber, [Date]) VALUES "
                                  "('00001', '00000', 'K1', 'W1', 20, 19, '2024-03-05')"));
        // Taken once head office's preparation and count row exist and before the clerk acts, so a
        // later difference can only come from him.
        headOffice = headOfficeRows();

        testkit::ClientLogin as;
        as.person = kBranch;
        as.password = QStringLiteral("pw");
        as.company = QStringLiteral("00002");
        as.name = QStringLiteral("赵六");
        m_session = std::make_unique<testkit::TContractSession>(server, m_home.path(), as);
        ASSERT_TRUE(m_session->Start());
        // The client gets the same rights text that the server has stored for the clerk, so both
        // sides judge him by the same rights.
        DataModule1->LimitString = branchLimit();
        // Drops the requests recorded during the log-in, so a test sees only those it causes.
        seam::takeAsked();
    }
    void TearDown() override
    {
        // Covers a test that an assertion ended early, before it could mark its form itself; it
        // has to happen before the session is closed.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* f = qobject_cast<TfrmQueryStockCheckedBill*>(w))
                f->LeaveDecided = true;
        m_session.reset();
    }
    // Head office's preparation and count rows, as one text.
    QString headOfficeRows() const
    {
        // `group_concat` gives null when there are no rows, and joining null with `||` would make
        // the whole text null, so each half falls back to an empty text.
        return server
                   .scalar(QStringLiteral("SELECT COALESCE((SELECT group_concat(WareID || StockID || Quantity || CheckedNumber || [Date], ';') FROM "
                                          "AAAAAEH WHERE CompanyID = '00001'), '') || '|' || COALESCE((SELECT group_concat(quote(S.rowid), ';') "
                                          "FROM tv_count_snapshot S WHERE S.CompanyID = '00001'), '')"))
                   .toString();
    }
    // Captions are compared without their '&' mnemonic marks. The result is null when no action
    // matches, so callers assert on it before triggering.
    QAction* menuItem(const QString& caption) const
    {
        for (QAction* a : m_session->Main()->findChildren<QAction*>())
            if (a->text().remove(u'&') == caption)
                return a;
        return nullptr;
    }
    // Takes a picture only when MERX_SHOTS names a folder; otherwise it does nothing.
    void shot(const char* name)
    {
        if (const char* dir = std::getenv("MERX_SHOTS"))
            m_session->Main()->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name));
    }

    testkit::TempHome m_home;
    testkit::TestServer server;
    // Declared after the server and the home folder, so it would be destroyed before them even
    // without the reset in `TearDown`.
    std::unique_ptr<testkit::TContractSession> m_session;
    QString headOffice;
};

} // namespace

// Follows the clerk from the menu to the stored row, then tries head office's count by a direct
// server call. The record made in `SetUp` is compared after each part.
TEST_F(BranchCountFlow, ABranchClerkCountsHisStoreAndLeavesHeadOfficesCountAlone)
{
    EXPECT_EQ(GetCompanyID(), QStringLiteral("00002"));
    // The answers are queued before the menu action runs, because its questions are asked while it
    // is being triggered. The map picks the branch store K2 and the clerk himself.
    seam::queueAnswer(QVariantMap{{QStringLiteral("StockID"), QStringLiteral("K2")}, {QStringLiteral("StockName"), QStringLiteral("分店仓")},
                                  {QStringLiteral("PersonID"), kBranch}, {QStringLiteral("PersonName"), QStringLiteral("赵六")},
                                  {QStringLiteral("Date"), QStringLiteral("2024-03-05")}, {QStringLiteral("All"), true}});
    seam::queueAnswer(0);
    QAction* count = menuItem(QStringLiteral("库存盘点单"));
    ASSERT_TRUE(count);
    count->trigger();
    QApplication::processEvents();
    // The menu action returns no form, so it is looked up among all widgets. The `QPointer` turns
    // null if the form is destroyed meanwhile.
    QPointer<TfrmQueryStockCheckedBill> f;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* s = qobject_cast<TfrmQueryStockCheckedBill*>(w))
            f = s;
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->IsMdiChild());
    // The search starts at row 1, so row 0 is never a match, and -1 stays when the ware is
    // missing; the assertion below rejects both.
    int row = -1;
    for (int r = 1; r < f->MainGrid->RowCount(); ++r)
        if (f->MainGrid->GetCellByColID(vcCode, r) == QLatin1String("W1"))
            row = r;
    ASSERT_GT(row, 0);
    EXPECT_EQ(f->MainGrid->GetCellByColID(vcBook, row), QStringLiteral("6")) << "his company's stock in his store";
    f->TypeCounted(row, QStringLiteral("5"));
    shot("branchcount-typed.png");
    // The lambda runs only when saving fails, and then adds the texts of the recorded requests to
    // the failure message.
    ASSERT_TRUE(f->SaveCheckedRows()) << [] {
        QStringList t;
        for (const auto& r : seam::takeAsked())
            t << r.text;
        return t.join(u'|').toStdString();
    }();
    // The row must carry the branch company and its store. The count of 5 reads back as "5.0"
    // because the database joins it as a real number.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT CompanyID || ':' || StockID || ':' || CheckedNumber FROM AAAAAEH WHERE PersonID = '00002'")).toString(),
              QStringLiteral("00002:K2:5.0"));
    EXPECT_EQ(headOfficeRows(), headOffice) << "head office's preparation and rows are untouched";

    // Head office's count through the wire, as a script would: refused, nothing changed.
    QVariant result = -9;
    // The call itself must succeed; the refusal comes back in `result`. That starts at -9, so the
    // expected code can only have been written by the call.
    ASSERT_TRUE(DataModule1->TryCall(disp::PrepareStockCheck, kBranch, QStringLiteral("00001"), QStringLiteral("D"),
                                     QStringLiteral("2024-03-05"), QStringLiteral("K1"), Var(result)));
    EXPECT_EQ(result.toInt(), disp::kNoRight);
    EXPECT_EQ(headOfficeRows(), headOffice);
    f->LeaveDecided = true;
}

// Tests the refusal twice, first at the menu and then at the server, since a call can reach the
// server without the menu.
TEST_F(BranchCountFlow, OpeningTheBooksIsRefusedToAClerkWithoutItsRight)
{
    QAction* open = menuItem(QStringLiteral("期初建账开账"));
    ASSERT_TRUE(open);
    // Emptied just before the trigger, so the last request is the one this action made.
    seam::takeAsked();
    open->trigger();
    QApplication::processEvents();
    const QList<seam::ModalRequest> asked = seam::takeAsked();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.last().text, QStringLiteral("您没有使用此项功能的权限！"));
    EXPECT_EQ(asked.last().kind, QStringLiteral("ShowMsg"));
    if (std::getenv("MERX_SHOTS")) {
        // The message as the clerk sees it: the real box over the main window, photographed and
        // closed while it waits for him.
        seam::scriptModal(false);
        // Armed before the trigger, because the real box holds `trigger` in its own event loop;
        // the timer fires inside that loop.
        QTimer::singleShot(300, [this] {
            QWidget* box = QApplication::activeModalWidget();
            QPixmap whole = m_session->Main()->grab();
            if (box) {
                QPainter p(&whole);
                const QPixmap b = box->grab();
                // Centres the box on the picture of the window: a box 400 wide in a window 1000
                // wide is drawn at x = 300.
                p.drawPixmap((whole.width() - b.width()) / 2, (whole.height() - b.height()) / 2, b);
                p.end();
                // Closing the box ends its event loop and lets the trigger below return; otherwise
                // the test would wait for a user.
                box->close();
            }
            whole.save(QString::fromLocal8Bit(std::getenv("MERX_SHOTS")) + QStringLiteral("/branchcount-openbooks-refused.png"));
        });
        open->trigger();
        QApplication::processEvents();
        // Back to scripted answers, so nothing after this waits for a real dialog.
        seam::scriptModal(true);
    }
    // The server refuses the call itself too, and the books stay in the opening state.
    QVariant result = -9;
    ASSERT_TRUE(DataModule1->TryCall(disp::OpenBooks, kBranch, QStringLiteral("00002"), 2024, QStringLiteral("2024-01-01"), 1, Var(result)));
    EXPECT_EQ(result.toInt(), disp::kNoRight);
    // The stored value must still be "0" after both refusals.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'INIOVER'")).toString(), QStringLiteral("0"));
}
