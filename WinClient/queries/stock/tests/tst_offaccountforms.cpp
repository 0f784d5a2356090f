// The off-account forms as a user reaches them, on a real TarvoServer, offscreen, inside the real
// main window started and logged in as a user starts it: a new user's opening lent goods entered
// before the books open (a partner's three wares, one strict-serial with three serial numbers),
// saved, reopened, one changed, one deleted, beside the opening list of borrowed goods; the books
// opened: the current list shows them, the lent-goods account holds their amounts, and the
// opening list takes no more changes.
#include "BillFormContract.h"
#include "ClientDataSet.h"
#include "ClientLogin.h"
#include "Dispatch.h"
#include "MainWindow.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uBillInitLendBorrowBill.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uQueryWareStockBorrow.h"
#include "uSeams.h"
#include "uSelectBasicForm.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kLent = QStringLiteral("9999999999");

class OffAccountForms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.sql(QStringLiteral(
            "UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER';"
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName, CodeName, NodeSum, Deleted) VALUES ('00001', '00000', '甲客户', 'C1', 0, 0);"
            "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('00001', '00000', '一号仓');"
            "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, NodeSum, UnitName0, StrictSerial, Deleted) VALUES "
            "('00001', '00000', 'F1', '电扇', 0, '台', 0, 0), ('00002', '00000', 'L1', '台灯', 0, '盏', 0, 0), "
            "('00003', '00000', 'P1', '手机', 0, '部', 1, 0)"));
        session = std::make_unique<testkit::TContractSession>(server, home.path());
        ASSERT_TRUE(session->Start());
        main = static_cast<TfrmMainWindow*>(session->Main());
        seam::takeAsked();
    }
    void TearDown() override
    {
        seam::onAsk(nullptr);
        while (seam::pendingAnswers() > 0)
            seam::askModal({}, [] { return QVariant(); });
        session.reset();
    }
    template <class F>
    QList<F*> windows() const
    {
        QList<F*> out;
        for (QMdiSubWindow* w : main->MdiArea()->subWindowList())
            if (auto* f = qobject_cast<F*>(w->widget()))
                out << f;
        return out;
    }
    TfrmQueryWareStockBorrow* list(const QString& code, bool opening)
    {
        for (TfrmQueryWareStockBorrow* f : windows<TfrmQueryWareStockBorrow>())
            if (f->Code == code && f->Opening == opening)
                return f;
        return nullptr;
    }
    // The next picker that opens chooses the row showing `text`.
    static void pickNext(const QString& text)
    {
        seam::onAsk([text](const seam::ModalRequest& r) {
            auto* form = qobject_cast<TfrmSelectBasic*>(r.extra.value(QStringLiteral("form")).value<QObject*>());
            if (r.kind != QLatin1String("SelectBasic") || !form)
                return;
            for (int row = 1; row < form->MainGrid->RowCount(); ++row)
                for (int col = 0; col < form->MainGrid->ColCount(); ++col)
                    if (form->MainGrid->GetCells(col, row).trimmed() == text) {
                        form->MainGrid->SetRow(row);
                        form->tbSelectClick();
                        return;
                    }
        });
        seam::queueAnswer(QVariant());
    }
    // The list's rows: partner / ware = quantity / amount.
    static QStringList rowsOf(TfrmQueryWareStockBorrow* f)
    {
        QStringList out;
        TStringExGrid* g = f->MainGrid;
        for (int r = 1; r < g->RowCount() && !g->GetCellByColID(0, r).trimmed().isEmpty(); ++r)
            out << g->GetCellByColID(TfrmQueryWareStockBorrow::cClient, r).trimmed() + QLatin1Char('/')
                       + g->GetCellByColID(TfrmQueryWareStockBorrow::cWare, r).trimmed() + QLatin1Char('=')
                       + QString::number(g->GetCellByColID(TfrmQueryWareStockBorrow::cQuantity, r).toDouble()) + QLatin1Char('/')
                       + QString::number(g->GetCellByColID(TfrmQueryWareStockBorrow::cAmount, r).toDouble());
        return out;
    }
    static bool selectWare(TfrmQueryWareStockBorrow* f, const QString& ware)
    {
        TStringExGrid* g = f->MainGrid;
        for (int r = 1; r < g->RowCount(); ++r)
            if (g->GetCellByColID(TfrmQueryWareStockBorrow::cWare, r).trimmed() == ware) {
                g->SetRow(r);
                return true;
            }
        return false;
    }
    // Types a figure into the entry window's cell as a user does: the cell is entered and left.
    static void type(TfrmBillInitLendBorrowBill* w, int row, int col, const QString& text)
    {
        w->MainGrid->FocusCell(w->MainGrid->IndexOfColID(col), row, true);
        w->MainGrid->SetCellByColID(col, row, text);
        w->MainGrid->FocusCell(w->MainGrid->IndexOfColID(TfrmBillInitLendBorrowBill::cCode), row, true);
    }
    QStringList asked()
    {
        QStringList out;
        for (const seam::ModalRequest& r : seam::takeAsked())
            out << r.text;
        return out;
    }
    void shoot(QWidget* w, const char* name)
    {
        for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
            if (sub->widget() == w)
                main->MdiArea()->setActiveSubWindow(sub);
        QApplication::processEvents();
        w->window()->grab().save(QStringLiteral("/tmp/h77_%1.png").arg(QLatin1String(name)));
    }
    TfrmBillInitLendBorrowBill* entry()
    {
        const auto e = windows<TfrmBillInitLendBorrowBill>();
        return e.isEmpty() ? nullptr : e.first();
    }
    double server0000100006()
    {
        return server.scalar(QStringLiteral("SELECT COALESCE(SUM(SumTo00), 0) FROM AAAAAAA WHERE AccountID = '0000100006'")).toDouble();
    }

    testkit::TestServer server;
    testkit::TempHome home;
    std::unique_ptr<testkit::TContractSession> session;
    TfrmMainWindow* main = nullptr;
};

TEST_F(OffAccountForms, OpeningLentGoodsEnteredChangedDeletedAndOpened)
{
    // The opening borrowed goods are open first, beside.
    RunEntryProc(QStringLiteral("ShowQueryWareStockBorrow"), {407, QStringLiteral("9999999998"), 1}, QStringLiteral("期初借进商品"));
    RunEntryProc(QStringLiteral("ShowQueryWareStockBorrow"), {407, kLent, 1}, QStringLiteral("期初借出商品"));
    TfrmQueryWareStockBorrow* lent = list(kLent, true);
    ASSERT_TRUE(lent && list(QStringLiteral("9999999998"), true));
    EXPECT_EQ(lent->FormTitle, QStringLiteral("期初借出商品状况"));
    EXPECT_TRUE(lent->tbAdd->isEnabled() && lent->tbEdit->isEnabled() && lent->tbDel->isEnabled());
    EXPECT_TRUE(rowsOf(lent).isEmpty()) << "an opening list without records opens empty";

    // 增加: the partner, then three wares typed in the entry window.
    pickNext(QStringLiteral("甲客户"));
    lent->tbAdd->trigger();
    QApplication::processEvents();
    TfrmBillInitLendBorrowBill* w = entry();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Caption(), QStringLiteral("期初建账【借出商品】"));
    EXPECT_EQ(w->edtClient->text(), QStringLiteral("甲客户"));
    EXPECT_EQ(w->MainGrid->FixedRows(), 1) << "the header row stays a header";
    const struct
    {
        const char* ware;
        const char* quantity;
        const char* price;
    } typed[] = {{"电扇", "2", "50"}, {"台灯", "-4", "2.5"}, {"手机", "", "1000"}};
    for (int i = 0; i < 3; ++i) {
        const int row = i + 1;
        w->MainGrid->FocusCell(w->MainGrid->IndexOfColID(TfrmBillInitLendBorrowBill::cCode), row, true);
        pickNext(QString::fromUtf8(typed[i].ware));
        w->AddWare();
        ASSERT_EQ(w->GridTemp.size(), row) << typed[i].ware;
        if (*typed[i].quantity) {
            type(w, row, TfrmBillInitLendBorrowBill::cQuantity, QLatin1String(typed[i].quantity));
        } else {
            // The strict-serial ware's quantity is its serial numbers.
            w->MainGrid->FocusCell(w->MainGrid->IndexOfColID(TfrmBillInitLendBorrowBill::cQuantity), row, true);
            seam::queueAnswer(QStringLiteral("S1\r\rS2\r\rS3\r\r"));
            w->EnterSerials();
        }
        type(w, row, TfrmBillInitLendBorrowBill::cPrice, QLatin1String(typed[i].price));
    }
    // Picking a ware already listed moves to its row.
    pickNext(QStringLiteral("电扇"));
    w->AddWare();
    EXPECT_EQ(w->GridTemp.size(), 3);
    EXPECT_EQ(w->Cell(TfrmBillInitLendBorrowBill::cQuantity, 2), QStringLiteral("4")) << "a negative quantity becomes positive";
    EXPECT_EQ(w->Cell(TfrmBillInitLendBorrowBill::cQuantity, 3), QStringLiteral("3"));
    EXPECT_EQ(w->Cell(TfrmBillInitLendBorrowBill::cAmount, 3).toDouble(), 3000);
    shoot(w, "entry");
    seam::onAsk(nullptr);
    w->tbSaveClick();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(entry() == nullptr) << "a saved window closes";
    EXPECT_EQ(rowsOf(lent), (QStringList{QStringLiteral("甲客户/电扇=2/100"), QStringLiteral("甲客户/台灯=4/10"),
                                          QStringLiteral("甲客户/手机=3/3000")}));
    EXPECT_DOUBLE_EQ(server0000100006(), 3110);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(SerialNo) FROM AAAACDU WHERE WareID = '00003'")).toString(),
              QStringLiteral("S1,S2,S3"));

    // Reopened: the three records and the serials come back; closing unchanged asks, 否 keeps them.
    pickNext(QStringLiteral("甲客户"));
    lent->tbAdd->trigger();
    QApplication::processEvents();
    w = entry();
    ASSERT_TRUE(w);
    ASSERT_EQ(w->GridTemp.size(), 3);
    EXPECT_EQ(w->GridTemp[2].Serials.count(QLatin1Char('\r')), 6);
    EXPECT_EQ(w->Cell(TfrmBillInitLendBorrowBill::cPrice, 2), QStringLiteral("2.5"));
    seam::onAsk(nullptr);
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myignore"));
    w->close();
    QApplication::processEvents();
    EXPECT_TRUE(asked().contains(QStringLiteral("保存 期初建账【借出商品】 的数据吗？")));
    EXPECT_TRUE(entry() == nullptr);

    // 修改: the fan's unit cost from 50 to 60; the lamp's record left as it was keeps its amount.
    ASSERT_TRUE(selectWare(lent, QStringLiteral("电扇")));
    seam::onAsk([](const seam::ModalRequest& r) {
        if (auto* d = qobject_cast<TfrmEditModifyIniStock*>(r.extra.value(QStringLiteral("form")).value<QObject*>())) {
            EXPECT_EQ(d->Edit4->text(), QStringLiteral("50"));
            EXPECT_EQ(d->Edit1->text(), QStringLiteral("甲客户"));
            d->Edit4->setText(QStringLiteral("60"));
        }
    });
    seam::queueAnswer(true);
    lent->tbEdit->trigger();
    QApplication::processEvents();
    seam::onAsk(nullptr);
    EXPECT_TRUE(rowsOf(lent).contains(QStringLiteral("甲客户/电扇=2/120"))) << rowsOf(lent).join(QLatin1Char(' ')).toStdString();

    // 删除: the lamp; the confirmation names the partner.
    ASSERT_TRUE(selectWare(lent, QStringLiteral("台灯")));
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    lent->tbDel->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(asked().contains(QStringLiteral("确定要删除该商品吗？(甲客户)")));
    EXPECT_EQ(rowsOf(lent), (QStringList{QStringLiteral("甲客户/电扇=2/120"), QStringLiteral("甲客户/手机=3/3000")}));
    EXPECT_DOUBLE_EQ(server0000100006(), 3120);
    shoot(lent, "openinglist");

    // The books opened: the current list shows the records, the opening list takes no changes.
    int opened = -9;
    ASSERT_TRUE(DataModule1->TryCall(disp::OpenBooks, GetOperatorID(), GetCompanyID(), 2024, QStringLiteral("2024-01-01"), 1, Var(opened)));
    ASSERT_EQ(opened, 0);
    RunEntryProc(QStringLiteral("ShowQueryWareStockBorrow"), {427, kLent, 0}, QStringLiteral("借出商品状况"));
    TfrmQueryWareStockBorrow* current = list(kLent, false);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->FormTitle, QStringLiteral("借出商品状况"));
    EXPECT_EQ(rowsOf(current), (QStringList{QStringLiteral("甲客户/电扇=2/120"), QStringLiteral("甲客户/手机=3/3000")}));
    EXPECT_FALSE(current->tbAdd->isVisible());
    EXPECT_DOUBLE_EQ(server0000100006(), 3120);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAACDT WHERE StockID = ?"), {kLent}).toInt(), 3);
    shoot(current, "currentlist");
    lent->close();
    QApplication::processEvents();
    RunEntryProc(QStringLiteral("ShowQueryWareStockBorrow"), {407, kLent, 1}, QStringLiteral("期初借出商品"));
    lent = list(kLent, true);
    ASSERT_TRUE(lent);
    EXPECT_FALSE(lent->tbAdd->isEnabled() || lent->tbEdit->isEnabled() || lent->tbDel->isEnabled());
    // A change reached anyway is refused with the reason, and the record stays.
    ASSERT_TRUE(selectWare(lent, QStringLiteral("电扇")));
    seam::takeAsked();
    seam::queueAnswer(true);
    seam::queueAnswer(QStringLiteral("myok"));
    lent->ChangeRecord();
    EXPECT_TRUE(asked().contains(QStringLiteral("系统期初建账已经完成，不能再修改期初了！")));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT SumTo FROM tv_partner_stock_init WHERE WareID = '00001'")).toDouble(), 120);
}

// A code outside the four opens nothing; an empty current list says so.
TEST_F(OffAccountForms, AStrangeCodeOpensNothingAndAnEmptyCurrentListSaysSo)
{
    RunEntryProc(QStringLiteral("ShowQueryWareStockBorrow"), {427, QStringLiteral("9999999990"), 0}, QStringLiteral("借出商品状况"));
    EXPECT_TRUE(windows<TfrmQueryWareStockBorrow>().isEmpty());
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    RunEntryProc(QStringLiteral("ShowQueryWareStockBorrow"), {463, QStringLiteral("9999999996"), 0}, QStringLiteral("维修商品库存"));
    QApplication::processEvents();
    EXPECT_TRUE(asked().contains(QStringLiteral("在当前库存商品中没有查询到相关记录！")));
}

} // namespace
