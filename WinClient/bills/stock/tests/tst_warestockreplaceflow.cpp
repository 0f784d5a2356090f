// The opening off-book stock from the main window's menu against a real TarvoServer, with a
// second status form open beside it: a client's grid of three rows (a ware picked twice, −5
// typed into the quantity) saved whole, reopened, one row edited in the input box and one
// deleted, the list equal to the server's rows after each step; the grid's refusals (no stock
// type, a negative quantity the type forbids, a reference quantity on a FIFO ware) leave the
// client's rows as they were and nothing staged; another company refused, the administrator
// too; after the books are opened the rows stand in the off-book stock with their moves, the
// list still shows them, its buttons are disabled and raw writes are refused; back at the opening
// a row is not lowered below what the tool store took from it.
#include "../../base/tests/helper_picker.h"
#include "BillFormContract.h"
#include "Dispatch.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uBill_InitReplaceBill.h"
#include "uDataModule.h"
#include "uGridCol.h"
#include "uQueryWareStockReplace.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QDate>
#include <QPointer>
#include <gtest/gtest.h>
#include <cstdlib>
#include <deque>
#include <memory>

namespace {

using S = TfrmQueryWareStockReplace;
using G = TfrmBillInitReplaceBill;

const QString kShop = QStringLiteral("0000100001");
const QString kWrench = QStringLiteral("0000100001"), kDrill = QStringLiteral("0000100002"), kSaw = QStringLiteral("0000100003");
const QString kLent = QStringLiteral("0000100001"), kHeld = QStringLiteral("0000100002");

class WareStockReplaceFlow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_session = std::make_unique<testkit::TContractSession>(server, m_home.path());
        ASSERT_TRUE(m_session->Start());
        server.sql(QStringLiteral(
            "UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER';"
            "UPDATE AAAAAFQ SET STATS = 1 WHERE \"Order\" = 24;"
            "INSERT OR IGNORE INTO AAAAACD (SelfID, ParentID, LongName) VALUES ('00002', '00000', '分公司');"
            "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode) VALUES ('0000100001', '00000', 'BS01', '扳手', 0), "
            "('0000100002', '00000', 'ZT01', '钻头', 1), ('0000100003', '00000', 'JJ01', '锯', 0);"
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('0000100001', '00000', '五金店');"
            "INSERT INTO AAAAADM (SelfID, ParentID, LongName, CodeName, NEGATIVE) VALUES ('0000100001', '00000', '借出', 'JC', 0), "
            "('0000100002', '00000', '代管', 'DG', 1)"));
        SysConfigCache[24] = true;
        seam::takeAsked();
        seam::onAsk([this](const seam::ModalRequest& r) { answer(r); });
    }
    void TearDown() override
    {
        seam::onAsk({});
        for (G* g : m_session->Main()->findChildren<G*>())
            g->Saved = true;
        m_session.reset();
    }
    // The scripted answers: the picker chooses the next id (none: cancelled), the input box the
    // next map, a message box the next keyword ("myok" when none).
    void answer(const seam::ModalRequest& r)
    {
        asked << r.text;
        if (r.kind == QLatin1String("SelectBasic")) {
            const QString id = picks.empty() ? QString() : picks.front();
            if (!picks.empty())
                picks.pop_front();
            ChooseInPicker(r, id);
        } else if (r.kind == QLatin1String("EditReplaceIniStock")) {
            seam::queueAnswer(edits.empty() ? QVariant() : QVariant(edits.front()));
            if (!edits.empty())
                edits.pop_front();
        } else {
            seam::queueAnswer(keys.empty() ? QStringLiteral("myok") : keys.front());
            if (!keys.empty())
                keys.pop_front();
        }
    }
    QStringList takeAsked()
    {
        QStringList t = asked;
        asked.clear();
        seam::takeAsked();
        return t;
    }
    S* open()
    {
        const QList<S*> before = m_session->Main()->findChildren<S*>();
        QAction* item = nullptr;
        for (QAction* a : m_session->Main()->findChildren<QAction*>())
            if (a->text().remove(u'&') == QStringLiteral("期初账外库存"))
                item = a;
        if (!item) {
            ADD_FAILURE() << "no menu item 期初账外库存";
            return nullptr;
        }
        item->trigger();
        QApplication::processEvents();
        for (S* f : m_session->Main()->findChildren<S*>())
            if (!before.contains(f))
                return f;
        ADD_FAILURE() << "the status form did not open in the main window";
        return nullptr;
    }
    G* grid()
    {
        const QList<G*> all = m_session->Main()->findChildren<G*>();
        for (G* g : all)
            if (g->isVisible())
                return g;
        return nullptr;
    }
    // The main window with the form in front.
    void shot(QWidget* front, const char* name)
    {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(front->parentWidget()))
            sub->mdiArea()->setActiveSubWindow(sub);
        QWidget* w = m_session->Main();
        QApplication::processEvents();
        if (const char* dir = std::getenv("MERX_SHOTS"))
            w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name));
    }
    // Leaves the grid's cell for the next one, as a user's move does.
    static void type(G* g, int Col, int Row, const QString& Text)
    {
        g->MainGrid->FocusCell(g->MainGrid->IndexOfColID(Col), Row, true);
        g->MainGrid->SetCellByColID(Col, Row, Text);
        g->MainGrid->FocusCell(g->MainGrid->IndexOfColID(G::gNo == Col ? G::gWare : G::gBlock), Row == 1 ? 2 : 1, true);
    }
    // The events a close posts, the form's deletion among them.
    static void settle()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    static void pickIn(G* g, int Col, int Row)
    {
        g->MainGrid->FocusCell(g->MainGrid->IndexOfColID(Col), Row, true);
        g->PickForColumn(Col);
    }
    // The list's rows as "client|ware|code|date|batch|type|quantity|reference".
    static QStringList listed(S* f)
    {
        QStringList out;
        for (int r = 1; r < f->MainGrid->RowCount() && !f->MainGrid->GetCellByColID(S::cNo, r).isEmpty(); ++r) {
            QStringList cells;
            for (int c : {S::cClient, S::cWare, S::cCode, S::cProduceDate, S::cBlock, S::cStockType, S::cQuantity, S::cRefer})
                cells << f->MainGrid->GetCellByColID(c, r);
            cells[6] = QString::number(cells[6].toDouble());
            cells[7] = QString::number(cells[7].toDouble());
            out << cells.join(u'|');
        }
        return out;
    }
    QStringList serverRows()
    {
        const QString all =
            server
                .scalar(QStringLiteral(
                    "SELECT GROUP_CONCAT(B.LongName || '|' || P.LongName || '|' || P.CodeName || '|' || S.ProduceDate || '|' || "
                    "S.BlockNumber || '|' || COALESCE(T.LongName, '') || '|' || printf('%g', S.Quantity) || '|' || printf('%g', "
                    "S.ReferQuantity), ';') FROM (SELECT * FROM tv_offbook_opening WHERE CompanyID = ? ORDER BY OpeningID) S JOIN AAAAABY B "
                    "ON B.SelfID = S.ClientID JOIN AAAAAFT P ON P.SelfID = S.WareID LEFT JOIN AAAAADM T ON T.SelfID = S.StockType"),
                        {GetCompanyID()})
                .toString();
        return all.isEmpty() ? QStringList() : all.split(u';');
    }
    int staged() { return server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_offbook_opening_stage")).toInt(); }

    testkit::TempHome m_home;
    testkit::TestServer server;
    std::unique_ptr<testkit::TContractSession> m_session;
    std::deque<QString> picks, keys;
    std::deque<QVariantMap> edits;
    QStringList asked;
};

} // namespace

TEST_F(WareStockReplaceFlow, AClientsGridIsSavedWholeEditedDeletedAndOpenedIntoTheBooks)
{
    QPointer<S> beside = open();
    QPointer<S> f = open();
    ASSERT_TRUE(beside && f);
    for (QAction* a : {static_cast<QAction*>(f->tbAdd), static_cast<QAction*>(f->tbEdit), static_cast<QAction*>(f->tbDel)})
        EXPECT_TRUE(a->isEnabled() && a->isVisible()) << a->text().toStdString();
    EXPECT_TRUE(listed(f).isEmpty());

    // 增加: the client, then the grid form of that client.
    picks = {kShop};
    f->tbAdd->trigger();
    QApplication::processEvents();
    QPointer<G> g = grid();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->Caption(), QStringLiteral("期初建账【账外商品】"));
    EXPECT_EQ(g->edtClient->text(), QStringLiteral("五金店"));
    EXPECT_GE(g->MainGrid->RowCount(), 28);
    // Three wares, the first picked twice: listed once.
    for (const QString& w : {kWrench, kWrench, kSaw, kDrill}) {
        picks = {w};
        pickIn(g, G::gWare, std::max(1, int(g->GridTemp.size()) + 1));
    }
    ASSERT_EQ(g->GridTemp.size(), 3u);
    // A row without stock type stops the save, nothing reaches the server.
    takeAsked();
    g->tbSave->trigger();
    EXPECT_EQ(takeAsked(), QStringList{QStringLiteral("【库存类型】不能为空。")});
    for (int row = 1; row <= 3; ++row) {
        picks = {row == 3 ? kHeld : kLent};
        pickIn(g, G::gStockType, row);
    }
    EXPECT_EQ(g->GridTemp[2][stockreplace::tNegative], QStringLiteral("1")) << "the type's flag read from its record";
    // −5 typed is kept as 5; the other figures as typed.
    type(g, G::gQuantity, 1, QStringLiteral("-5"));
    EXPECT_EQ(g->MainGrid->GetCellByColID(G::gQuantity, 1).toDouble(), 5);
    type(g, G::gRefer, 1, QStringLiteral("10"));
    type(g, G::gBlock, 2, QStringLiteral("P7"));
    type(g, G::gQuantity, 2, QStringLiteral("2"));
    type(g, G::gQuantity, 3, QStringLiteral("1"));
    // A reference quantity on the FIFO ware is refused at its row; nothing of the save stays.
    type(g, G::gRefer, 3, QStringLiteral("4"));
    takeAsked();
    g->tbSave->trigger();
    EXPECT_EQ(takeAsked(), QStringList{QStringLiteral("第3行的商品不可以使用参考数量功能！")});
    EXPECT_TRUE(serverRows().isEmpty());
    EXPECT_EQ(staged(), 0);
    ASSERT_TRUE(g);
    type(g, G::gRefer, 3, QStringLiteral("0"));
    shot(g, "warestockreplace-grid.png");
    g->tbSave->trigger();
    settle();
    EXPECT_FALSE(g) << "a saved grid closes";
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(serverRows(), (QStringList{QStringLiteral("五金店|扳手|BS01|||借出|5|10"), QStringLiteral("五金店|锯|JJ01||P7|借出|2|0"),
                                         QStringLiteral("五金店|钻头|ZT01|||代管|1|0")}));
    EXPECT_EQ(staged(), 0);
    QApplication::processEvents();
    EXPECT_EQ(listed(f), serverRows()) << "the list refreshed when the grid closed";

    // Reopened: the client's three rows; closed unchanged after "否".
    picks = {kShop};
    f->tbAdd->trigger();
    QApplication::processEvents();
    g = grid();
    ASSERT_TRUE(g);
    ASSERT_EQ(g->GridTemp.size(), 3u);
    EXPECT_EQ(g->MainGrid->GetCellByColID(G::gWare, 2), QStringLiteral("锯"));
    keys = {QStringLiteral("myignore")};
    takeAsked();
    g->close();
    settle();
    EXPECT_EQ(takeAsked(), QStringList{QStringLiteral("保存 期初建账【账外商品】 的数据吗？")});
    EXPECT_FALSE(g);

    // One row edited in the input box: its quantity and batch; the old row goes.
    f->MainGrid->SetRow(2);
    edits = {QVariantMap{{QStringLiteral("Quantity"), 7.0}, {QStringLiteral("BlockNumber"), QStringLiteral("P8")}}};
    f->tbEdit->trigger();
    QApplication::processEvents();
    EXPECT_EQ(serverRows(), (QStringList{QStringLiteral("五金店|扳手|BS01|||借出|5|10"), QStringLiteral("五金店|钻头|ZT01|||代管|1|0"),
                                         QStringLiteral("五金店|锯|JJ01||P8|借出|7|0")}));
    EXPECT_EQ(listed(f), serverRows());
    // An edit the server refuses keeps the old row: a reference quantity on the FIFO ware.
    f->MainGrid->SetRow(2);
    edits = {QVariantMap{{QStringLiteral("Quantity"), 1.0}, {QStringLiteral("ReferQuantity"), 3.0}}};
    takeAsked();
    f->tbEdit->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(takeAsked().contains(QStringLiteral("此种商品不可以使用参考数量功能！")));
    EXPECT_EQ(listed(f), serverRows());
    EXPECT_EQ(serverRows().size(), 3);

    // One deleted after the question naming the client.
    f->MainGrid->SetRow(1);
    takeAsked();
    f->tbDel->trigger();
    QApplication::processEvents();
    EXPECT_EQ(takeAsked(), QStringList{QStringLiteral("确定要删除该商品吗？(五金店)")});
    EXPECT_EQ(serverRows(), (QStringList{QStringLiteral("五金店|钻头|ZT01|||代管|1|0"), QStringLiteral("五金店|锯|JJ01||P8|借出|7|0")}));
    EXPECT_EQ(listed(f), serverRows());
    shot(f, "warestockreplace-list.png");

    // Another company: the administrator passes the first guard, the save refuses him too.
    const int own = f->cbxCompany->currentIndex();
    const int other = f->cbxCompany->findText(QStringLiteral("分公司"));
    ASSERT_GE(other, 0);
    f->cbxCompany->setCurrentIndex(other);
    QApplication::processEvents();
    EXPECT_TRUE(listed(f).isEmpty());
    server.sql(QStringLiteral("INSERT INTO tv_offbook_opening (CompanyID, ClientID, WareID, StockType, Quantity) VALUES "
                              "('00002', '0000100001', '0000100001', '0000100001', 3)"));
    f->PostRefresh();
    QApplication::processEvents();
    ASSERT_EQ(listed(f).size(), 1);
    f->MainGrid->SetRow(1);
    edits = {QVariantMap{{QStringLiteral("Quantity"), 4.0}}};
    takeAsked();
    f->tbEdit->trigger();
    EXPECT_TRUE(takeAsked().contains(QStringLiteral("不可以操作其他公司资料，请选择本公司再试！")));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Quantity FROM tv_offbook_opening WHERE CompanyID = '00002'")).toDouble(), 3);
    f->cbxCompany->setCurrentIndex(own);
    QApplication::processEvents();

    // The books opened: the rows stand in the off-book stock with one opening move each.
    int result = -9;
    ASSERT_TRUE(DataModule1->TryCall(disp::OpenBooks, GetOperatorID(), GetCompanyID(), 2026, QStringLiteral("2026-01-01"), 1, Var(result)));
    ASSERT_EQ(result, 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT GROUP_CONCAT(S.ClientID || '/' || S.WareID || '/' || S.BlockNumber || '/' || "
                                           "printf('%g', S.Quantity) || '/' || (SELECT COUNT(*) || ':' || printf('%g', SUM(M.Quantity)) "
                                           "FROM tv_offbook_move M WHERE M.IndexID = S.IndexID AND M.Source = 'opening'), ' ') FROM "
                                           "(SELECT * FROM AAAAAEQ WHERE CompanyID = '00001' ORDER BY IndexID) S"))
                  .toString(),
              QStringLiteral("0000100001/0000100002//1/1:1 0000100001/0000100003/P8/7/1:7"));
    QPointer<S> after = open();
    ASSERT_TRUE(after);
    EXPECT_EQ(listed(after), serverRows()) << "the status form still lists them";
    for (QAction* a : {static_cast<QAction*>(after->tbAdd), static_cast<QAction*>(after->tbEdit), static_cast<QAction*>(after->tbDel)})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    const QString e;
    ASSERT_TRUE(DataModule1->TryCall(disp::SaveOpeningOffBookRow, GetOperatorID(), GetCompanyID(), kWrench, kShop, 1.0, 0.0, e, e, e, e,
                                     e, kLent, Var(result)));
    EXPECT_EQ(result, -100);
    ASSERT_TRUE(DataModule1->TryCall(disp::DeleteOpeningOffBookRow, GetOperatorID(), GetCompanyID(), kShop, kSaw, kLent, e, e, e, e,
                                     QStringLiteral("P8"), Var(result)));
    EXPECT_EQ(result, -100);
    // A save the server refuses after opening says so (an edit of the earlier list).
    f->MainGrid->SetRow(1);
    edits = {QVariantMap{{QStringLiteral("Quantity"), 2.0}}};
    takeAsked();
    f->tbEdit->trigger();
    EXPECT_TRUE(takeAsked().contains(QStringLiteral("系统期初建账已经完成，不能再修改期初了！")));
    shot(after, "warestockreplace-opened.png");
    EXPECT_TRUE(beside) << "the first form stays open beside";
}

// Item 24 off: no reference column in the grid or the list, and the input box without its
// reference field, 25 pixels shorter.
TEST_F(WareStockReplaceFlow, WithoutReferenceQuantitiesTheirColumnsAndFieldAreHidden)
{
    TIniStockEdit row;
    row.Quantity = -5;
    row.Negative = QStringLiteral("1");
    SysConfigCache[24] = true;
    TfrmEditReplaceIniStock on(row);
    SysConfigCache[24] = false;
    TfrmEditReplaceIniStock off(row);
    EXPECT_EQ(on.height() - off.height(), 25);
    EXPECT_EQ(on.btnOK->y() - off.btnOK->y(), 25);
    EXPECT_TRUE(off.Edit7->isHidden() && off.Label7->isHidden());
    EXPECT_FALSE(on.Edit7->isHidden());
    EXPECT_EQ(off.Edit4->text(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))) << "an empty date is today";
    // The box keeps −5 where the type allows it and refuses it where not, and refuses 0.
    takeAsked();
    off.btnOKClick();
    EXPECT_EQ(off.result(), QDialog::Accepted);
    EXPECT_EQ(off.Chosen.Quantity, -5);
    row.Negative = QStringLiteral("0");
    TfrmEditReplaceIniStock kept(row);
    kept.btnOKClick();
    kept.Edit6->setText(QStringLiteral("0"));
    kept.btnOKClick();
    EXPECT_EQ(takeAsked(), (QStringList{QStringLiteral("本【库存类型】不允许【期初数量】为负数!"), QStringLiteral("【期初数量】不能为零!")}));
    EXPECT_NE(kept.result(), QDialog::Accepted);
    QPointer<S> f = open();
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->MainGrid->GridCols()->Items(f->MainGrid->IndexOfColID(S::cRefer))->IsSystemID
                || f->MainGrid->ColWidths(f->MainGrid->IndexOfColID(S::cRefer)) <= 0);
    picks = {kShop};
    f->tbAdd->trigger();
    QApplication::processEvents();
    G* g = grid();
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->MainGrid->GridCols()->Items(g->MainGrid->IndexOfColID(G::gRefer))->IsSystemID
                || g->MainGrid->ColWidths(g->MainGrid->IndexOfColID(G::gRefer)) <= 0);
    // A grid whose rows were all deleted saves nothing and closes without asking.
    picks = {kWrench};
    pickIn(g, G::gWare, 1);
    ASSERT_EQ(g->GridTemp.size(), 1u);
    keys = {QStringLiteral("myok")};
    g->MainGrid->SetRow(1);
    g->DeleteCurrentRow();
    EXPECT_TRUE(g->GridTemp.empty());
    takeAsked();
    g->tbSave->trigger();
    EXPECT_TRUE(takeAsked().isEmpty());
    QPointer<G> gone = g;
    g->close();
    settle();
    EXPECT_TRUE(takeAsked().isEmpty());
    EXPECT_FALSE(gone);
    SysConfigCache[24] = true;
}

// Back at the opening after the tool store scrapped 7 of a client's 10 tools: lowering that
// opening row below 7 in the input box, deleting it, or saving the client's grid with it at 6
// each says why and leaves the rows as they were (the grid stays open); 8 is kept.
TEST_F(WareStockReplaceFlow, AnOpeningRowIsNotLoweredBelowWhatTheToolStoreTook)
{
    const QString tools = QStringLiteral("00002"), e;
    const QString why = QStringLiteral("期初数量不能少于工具库已经报废、丢失或减少的数量！");
    int result = -9;
    ASSERT_TRUE(DataModule1->TryCall(disp::SaveOpeningOffBookRow, GetOperatorID(), GetCompanyID(), kWrench, kShop, 10.0, 0.0,
                                     QStringLiteral("B1"), e, e, e, e, tools, Var(result)));
    ASSERT_EQ(result, 0);
    for (const int open : {1, 0}) {
        if (open == 0) {
            ASSERT_TRUE(DataModule1->TryCall(disp::UpdateToolStockQuantity, GetOperatorID(), GetCompanyID(), kShop, kWrench, tools, e, e,
                                             e, e, QStringLiteral("B1"), 3.0, Var(result)));
            ASSERT_EQ(result, 0);
        }
        ASSERT_TRUE(DataModule1->TryCall(disp::OpenBooks, GetOperatorID(), GetCompanyID(), 2026, QStringLiteral("2026-01-01"), open,
                                         Var(result)));
        ASSERT_EQ(result, 0);
    }
    const QStringList before{QStringLiteral("五金店|扳手|BS01||B1|工具|10|0")};
    ASSERT_EQ(serverRows(), before);
    QPointer<S> beside = open();
    QPointer<S> f = open();
    ASSERT_TRUE(beside && f);
    ASSERT_EQ(listed(f), before);

    f->MainGrid->SetRow(1);
    edits = {QVariantMap{{QStringLiteral("Quantity"), 6.0}}};
    takeAsked();
    f->tbEdit->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(takeAsked().contains(why)) << "edited to 6";
    EXPECT_EQ(serverRows(), before);
    f->MainGrid->SetRow(1);
    f->tbDel->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(takeAsked().contains(why)) << "deleted";
    EXPECT_EQ(serverRows(), before);
    EXPECT_EQ(listed(f), before);

    picks = {kShop};
    f->tbAdd->trigger();
    QApplication::processEvents();
    QPointer<G> g = grid();
    ASSERT_TRUE(g);
    ASSERT_EQ(g->GridTemp.size(), 1u);
    type(g, G::gQuantity, 1, QStringLiteral("6"));
    takeAsked();
    g->tbSave->trigger();
    settle();
    EXPECT_EQ(takeAsked(), QStringList{why}) << "the grid at 6";
    ASSERT_TRUE(g) << "a refused grid stays open";
    EXPECT_EQ(serverRows(), before);
    EXPECT_EQ(staged(), 0);
    type(g, G::gQuantity, 1, QStringLiteral("8"));
    g->tbSave->trigger();
    settle();
    EXPECT_FALSE(g);
    EXPECT_EQ(serverRows(), QStringList{QStringLiteral("五金店|扳手|BS01||B1|工具|8|0")});
    QApplication::processEvents();
    EXPECT_EQ(listed(f), serverRows());
    EXPECT_TRUE(beside);
}
