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
#include "RawClient.h"
#include "uBillInitLendBorrowBill.h"
#include "uOffAccountLedgers.h"
#include "uQueryConsignmentStock.h"
#include "uQueryOutAccountStockChecked.h"
#include "uQueryStockReplace.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uQueryWareStockBorrow.h"
#include "uGridCol.h"
#include "uSeams.h"
#include "uSelectBasicForm.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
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

    // Stores a draft of one goods row (with its serial numbers) and posts it through the server.
    void postBill(testkit::RawClient& raw, const char* date, int type, const char* client, const char* store, const char* ware, double q,
                  double tax, const QStringList& serials = {})
    {
        const int id = ++nextBill * 10;
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, StockID, CompanyID, Number) VALUES "
                                  "(%1, %2, 1, '%3', '%4', '%5', '%6', 'N%1');"
                                  "INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, WareID, Quantity, TaxSumTo, SumTo, Orientation, StockID) "
                                  "VALUES (%1 + 1, %1, %2, '%7', %8, %9, %9, 1001, '%5')")
                       .arg(id)
                       .arg(type)
                       .arg(QLatin1String(date), QLatin1String(client), QLatin1String(store), GetCompanyID(), QLatin1String(ware))
                       .arg(q)
                       .arg(tax));
        for (const QString& serial : serials)
            server.sql(QStringLiteral("INSERT INTO AAAAABN (BillID, LineNumber, SerialNo) VALUES (%1, %1 + 1, '%2')").arg(id).arg(serial));
        const int r = raw.call(disp::PostSavedBill, {QStringLiteral("00000"), GetCompanyID(), QStringLiteral("MV"), id, type, 0, 0, -9, QString(),
                                                     QString(), QString(), QString()})
                          .answer.args.value(7)
                          .toInt();
        EXPECT_EQ(r, 0) << type << " " << date;
    }

    testkit::TestServer server;
    testkit::TempHome home;
    std::unique_ptr<testkit::TContractSession> session;
    TfrmMainWindow* main = nullptr;
    int nextBill = 700;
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
    // As the opening dialog does: the openings' difference booked as capital first.
    ASSERT_TRUE(DataModule1->TryCall(disp::SettleOpeningCapital, GetOperatorID(), GetCompanyID(), Var(opened)));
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

// Consigned-out goods and collect-and-pay goods, posted through the server: the stock form per
// ware and class (every level at once, the base walks them) with its partner filter, the partner
// sums, the ledger with its balance before the range, the count sheets full and partial; the
// collect-and-pay form's levels and its type box.
TEST_F(OffAccountForms, ConsignedAndCollectAndPayGoodsFromPostedBills)
{
    server.sql(QStringLiteral(
        "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
        "INSERT INTO AAAAABY (SelfID, ParentID, LongName, CodeName, NodeSum, Deleted) VALUES ('00002', '00000', '乙客户', 'C2', 0, 0);"
        "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('00002', '00000', '二号仓');"
        "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, NodeSum, UnitName0, Deleted) VALUES "
        "('00009', '00000', 'G', '灯具类', 2, '', 0), ('0000900001', '00009', 'G1', '吊灯', 0, '盏', 0), "
        "('0000900002', '00009', 'G2', '壁灯', 0, '盏', 0);"
        "INSERT INTO AAAAADM (SelfID, ParentID, LongName, NEGATIVE) VALUES ('00011', '00000', '代管仓', 0), ('00012', '00000', '代收仓', 0)"));
    testkit::RawClient raw(server.port());
    raw.openSet(server.accountSet());
    auto post = [&](const char* date, int type, const char* client, const char* store, const char* ware, double q, double tax) {
        postBill(raw, date, type, client, store, ware, q, tax);
    };
    post("2024-01-05", 131, "00001", "00001", "0000900001", 10, 500);
    post("2024-01-05", 131, "00001", "00002", "0000900002", 10, 300);
    post("2024-02-01", 151, "00001", "00001", "0000900001", 4, 400);
    post("2024-02-03", 151, "00002", "00002", "0000900002", 2, 100);
    post("2024-02-10", 153, "00001", "00001", "0000900001", 1, 100);
    post("2024-02-01", 139, "00001", "00011", "0000900001", 5, 0);
    post("2024-02-05", 140, "00001", "00011", "0000900001", 2, 0);
    post("2024-02-06", 139, "00002", "00012", "0000900002", 7, 0);

    // Consigned out, beside the consigned-in stock.
    RunEntryProc(QStringLiteral("ShowQueryConsignmentStock"), {450, 5}, QStringLiteral("受托库存状况"));
    seam::takeAsked();
    RunEntryProc(QStringLiteral("ShowQueryConsignmentStock"), {449, 1}, QStringLiteral("委托库存状况"));
    QList<TfrmQueryConsignmentStock*> stocks = windows<TfrmQueryConsignmentStock>();
    TfrmQueryConsignmentStock* out = nullptr;
    for (TfrmQueryConsignmentStock* f : stocks)
        if (f->Kind == 1)
            out = f;
    ASSERT_TRUE(out);
    EXPECT_EQ(out->FormTitle, QStringLiteral("委托代销库存状况"));
    auto shown = [](TfrmBaseQueryForm* f, int nameCol, int qtyCol) {
        QStringList rows;
        TStringExGrid* g = f->MainGrid;
        for (int r = 1; r < g->RowCount() && !g->GetCellByColID(0, r).trimmed().isEmpty(); ++r)
            rows << g->GetCellByColID(nameCol, r).trimmed() + QLatin1Char('=') + QString::number(g->GetCellByColID(qtyCol, r).toDouble());
        return rows;
    };
    using S = TfrmQueryConsignmentStock;
    EXPECT_TRUE(shown(out, S::cName, S::cQuantity).contains(QStringLiteral("灯具类=5"))) << shown(out, S::cName, S::cQuantity).join(u' ').toStdString();
    // The show modes refilter without loading again.
    out->cmbShowMode->setCurrentIndex(1);
    EXPECT_EQ(shown(out, S::cName, S::cQuantity), QStringList{QStringLiteral("灯具类=5")});
    out->cmbShowMode->setCurrentIndex(2);
    EXPECT_EQ(shown(out, S::cName, S::cQuantity), (QStringList{QStringLiteral("电扇=0"), QStringLiteral("台灯=0"), QStringLiteral("手机=0")}));
    out->cmbShowMode->setCurrentIndex(0);
    // Down into the class: its wares at their own figures (4 - 1 sent and back, 2 sent).
    for (int r = 1; r < out->MainGrid->RowCount(); ++r)
        if (out->MainGrid->GetCellByColID(S::cName, r).trimmed() == QStringLiteral("灯具类"))
            out->MainGrid->SetRow(r);
    out->TreeDown();
    QApplication::processEvents();
    EXPECT_EQ(shown(out, S::cName, S::cQuantity), (QStringList{QStringLiteral("吊灯=3"), QStringLiteral("壁灯=2")}));
    const QString settle = out->MainGrid->GetCellByColID(S::cSettle, 1);
    EXPECT_DOUBLE_EQ(settle.toDouble(), 300) << "3 at the 100 they were sent at";
    shoot(out, "consignment");

    // The count sheet, partial on the class.
    seam::queueAnswer(QStringLiteral("partial"));
    out->MainGrid->SetRow(1);
    out->tbStock->trigger();
    QApplication::processEvents();
    const QList<TfrmQueryOutAccountStockChecked*> sheets = windows<TfrmQueryOutAccountStockChecked>();
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0]->Caption(), QStringLiteral("委托业务库存盘点表【吊灯】"));
    EXPECT_EQ(shown(sheets[0], TfrmQueryOutAccountStockChecked::cName, TfrmQueryOutAccountStockChecked::cQuantity),
              QStringList{QStringLiteral("吊灯=3")});
    shoot(sheets[0], "countsheet");

    // The ledger of the class from 2024-02-02: the balance before it is the 4 sent on the first.
    ShowQueryConsignmentStockDetail(449, QStringLiteral("1"), QStringLiteral("00009"), QString(), QStringLiteral("2024-02-02"),
                                    QStringLiteral("2024-02-28"), QStringLiteral("灯具类"), QString());
    QApplication::processEvents();
    const QList<TfrmQueryConsignmentStockDetail*> ledgers = windows<TfrmQueryConsignmentStockDetail>();
    ASSERT_EQ(ledgers.size(), 1);
    using L = TfrmQueryConsignmentStockDetail;
    EXPECT_EQ(shown(ledgers[0], L::cName, L::cQuantity), (QStringList{QStringLiteral("壁灯=2"), QStringLiteral("吊灯=-1")}));
    EXPECT_EQ(shown(ledgers[0], L::cName, L::cQtyBalance), (QStringList{QStringLiteral("壁灯=6"), QStringLiteral("吊灯=5")}));
    EXPECT_EQ(ledgers[0]->lblBefore->text().toDouble(), 4);
    shoot(ledgers[0], "ledger");

    // The partners' sums.
    RunEntryProc(QStringLiteral("ShowQueryEntrustSelClient"), {449, 1}, QStringLiteral("委托客户查询"));
    const QList<TfrmQueryEntrustSelClient*> partners = windows<TfrmQueryEntrustSelClient>();
    ASSERT_EQ(partners.size(), 1);
    using P = TfrmQueryEntrustSelClient;
    EXPECT_EQ(shown(partners[0], P::cName, P::cNotOut), (QStringList{QStringLiteral("甲客户=300"), QStringLiteral("乙客户=100")}));
    shoot(partners[0], "partners");

    // Collect and pay: the first type, then the second from the type box; the class opens down.
    RunEntryProc(QStringLiteral("ShowQueryStockReplace"), {448, QStringLiteral("REPLACE")}, QStringLiteral("账外库存状况"));
    const QList<TfrmQueryStockReplace*> replace = windows<TfrmQueryStockReplace>();
    ASSERT_EQ(replace.size(), 1);
    TfrmQueryStockReplace* r = replace[0];
    using R = TfrmQueryStockReplace;
    auto chooseType = [r](const QString& name) {
        const int i = r->cmbType->findText(name);
        ASSERT_GE(i, 0) << name.toStdString();
        r->cmbType->setCurrentIndex(i);
        emit r->cmbType->activated(i);
        QApplication::processEvents();
    };
    EXPECT_GE(r->cmbType->count(), 2);
    EXPECT_EQ(r->TypeID, r->TypeIDs.value(0)) << "the first type is loaded";
    chooseType(QStringLiteral("代管仓"));
    EXPECT_TRUE(shown(r, R::cName, R::cQuantity).contains(QStringLiteral("灯具类=3")));
    for (int row = 1; row < r->MainGrid->RowCount(); ++row) {
        const QString name = r->MainGrid->GetCellByColID(R::cName, row).trimmed();
        if (name.isEmpty())
            continue;
        // A class shows " ↓" behind its number, a ware never.
        EXPECT_EQ(r->MainGrid->GetCellByColID(R::cNo, row).endsWith(QStringLiteral(" ↓")), name == QStringLiteral("灯具类")) << name.toStdString();
        if (name == QStringLiteral("灯具类"))
            r->MainGrid->SetRow(row);
    }
    r->GoDown();
    EXPECT_EQ(shown(r, R::cName, R::cQuantity), (QStringList{QStringLiteral("吊灯=3"), QStringLiteral("壁灯=0")}));
    r->GoUp();
    r->GoUp(); // at the root: nothing
    EXPECT_EQ(r->Level, QStringLiteral("00000"));
    chooseType(QStringLiteral("代收仓"));
    EXPECT_EQ(ReplaceTypeName, QStringLiteral("代收仓"));
    EXPECT_TRUE(shown(r, R::cName, R::cQuantity).contains(QStringLiteral("灯具类=7")));
    shoot(r, "replace");
    // The full count of the type.
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("full"));
    r->tbStock->trigger();
    QApplication::processEvents();
    TfrmQueryOutAccountStockChecked* full = nullptr;
    for (TfrmQueryOutAccountStockChecked* f : windows<TfrmQueryOutAccountStockChecked>())
        if (f->Kind == 9)
            full = f;
    ASSERT_TRUE(full) << asked().join(u'|').toStdString();
    EXPECT_EQ(shown(full, TfrmQueryOutAccountStockChecked::cName, TfrmQueryOutAccountStockChecked::cQuantity),
              QStringList{QStringLiteral("壁灯=7")});
    EXPECT_EQ(full->lblTypeName->text(), QStringLiteral("代收仓"));
    // The off-account ledger of the first type's ware from 2024-02-03: 5 before, 2 out.
    ReplaceTypeName = QStringLiteral("代管仓");
    ASSERT_TRUE(ShowQueryInvoiceWareDetail(QStringLiteral("0000900001"), QStringLiteral("2024-02-03"), QStringLiteral("2024-02-28"), QString(), 9,
                                           QString(), QStringLiteral("00011")));
    const QList<TfrmQueryInvoiceWareDetail*> offLedgers = windows<TfrmQueryInvoiceWareDetail>();
    ASSERT_EQ(offLedgers.size(), 1);
    using O = TfrmQueryInvoiceWareDetail;
    EXPECT_EQ(offLedgers[0]->lblBefore->text().toDouble(), 5);
    EXPECT_EQ(offLedgers[0]->lblWare->text(), QStringLiteral("吊灯"));
    EXPECT_EQ(shown(offLedgers[0], O::cName, O::cOut), QStringList{QStringLiteral("吊灯=2")});
    EXPECT_EQ(shown(offLedgers[0], O::cName, O::cBalance), QStringList{QStringLiteral("吊灯=3")});
    shoot(offLedgers[0], "offledger");
}

// A record of 10 for 3 units shown in the change box and confirmed untouched keeps its 10; a
// refused change (a reference quantity on a ware that may not carry one) keeps the old record.
TEST_F(OffAccountForms, AnUntouchedChangeKeepsTheAmountAndARefusedOneTheRecord)
{
    server.sql(QStringLiteral("UPDATE AAAAAFT SET CostingMode = 1 WHERE SelfID = '00002';"
                              "INSERT INTO tv_partner_stock_init (CompanyID, Code, ClientID, WareID, Quantity, ReferQuantity, SumTo, Price) VALUES "
                              "('%1', '9999999999', '00001', '00001', 3, 0, 10, 3.3333), ('%1', '9999999999', '00001', '00002', 1, 0, 5, 5)")
                   .arg(GetCompanyID()));
    SysConfigCache[24] = true; // reference quantities shown
    RunEntryProc(QStringLiteral("ShowQueryWareStockBorrow"), {407, kLent, 1}, QStringLiteral("期初借出商品"));
    TfrmQueryWareStockBorrow* lent = list(kLent, true);
    ASSERT_TRUE(lent);
    ASSERT_TRUE(selectWare(lent, QStringLiteral("电扇")));
    seam::queueAnswer(true);
    lent->ChangeRecord();
    QApplication::processEvents();
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT SumTo FROM tv_partner_stock_init WHERE WareID = '00001'")).toDouble(), 10);
    ASSERT_TRUE(selectWare(lent, QStringLiteral("台灯")));
    seam::onAsk([](const seam::ModalRequest& r) {
        if (auto* d = qobject_cast<TfrmEditModifyIniStock*>(r.extra.value(QStringLiteral("form")).value<QObject*>()))
            d->Edit5->setText(QStringLiteral("2"));
    });
    seam::takeAsked();
    seam::queueAnswer(true);
    seam::queueAnswer(QStringLiteral("myok"));
    lent->ChangeRecord();
    QApplication::processEvents();
    seam::onAsk(nullptr);
    EXPECT_TRUE(asked().contains(QStringLiteral("此种商品不可以使用参考数量功能！")));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) || '/' || SUM(SumTo) FROM tv_partner_stock_init WHERE WareID = '00002'")).toString(),
              QStringLiteral("1/5.0"));
    SysConfigCache[24] = false;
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

// A figure of the record whose `key` field holds `id`, as the server sent it to the form.
double sent(TfrmBaseQueryForm* f, const char* key, const QString& id, const char* field)
{
    TClientDataSet* d = f->ShowDataSet;
    for (d->First(); !d->Eof(); d->Next())
        if (d->FieldByName(QString::fromUtf8(key))->AsString().trimmed() == id)
            return d->FieldByName(QString::fromUtf8(field))->AsFloat();
    ADD_FAILURE() << "no row " << id.toStdString();
    return -1;
}

int rowOf(TfrmBaseQueryForm* f, int col, const QString& text)
{
    for (int r = 1; r < f->MainGrid->RowCount(); ++r)
        if (f->MainGrid->GetCellByColID(col, r).trimmed() == text)
            return r;
    return -1;
}

// A fan consigned to a client (4 of 10 bought at 50, sent at 100 each) and two lamps lent to him,
// seen by the administrator and by a clerk without the cost right: the clerk's forms show "..."
// in the amount columns (the partner list and the ledger leave their cost columns out), and the
// server sends him 0 for every cost, so a form cannot show what it was never sent.
TEST_F(OffAccountForms, CostsReachOnlyThoseWithTheCostRight)
{
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
                              "INSERT INTO AAAAADG (SelfID, ParentID, LongName, CompanyID) VALUES ('00001', '00000', '店员', '%1')")
                   .arg(GetCompanyID()));
    testkit::RawClient raw(server.port());
    raw.openSet(server.accountSet());
    postBill(raw, "2024-01-05", 131, "00001", "00001", "00001", 10, 500);
    postBill(raw, "2024-01-05", 131, "00001", "00001", "00002", 5, 50);
    postBill(raw, "2024-02-01", 151, "00001", "00001", "00001", 4, 400);
    postBill(raw, "2024-02-02", 164, "00001", "00001", "00002", 2, 0);
    using S = TfrmQueryConsignmentStock;
    using P = TfrmQueryEntrustSelClient;
    using L = TfrmQueryConsignmentStockDetail;
    using B = TfrmQueryWareStockBorrow;
    using C = TfrmQueryOutAccountStockChecked;
    struct Case
    {
        const char* what;
        bool costs;
    } cases[] = {{"the administrator", true}, {"a clerk without the cost right", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::unique_ptr<testkit::OperatorRights> rights;
        if (!k.costs) {
            const QList<std::pair<int, int>> held{{449, 1}, {427, 1}};
            QString limit(600 * 7, QLatin1Char('0'));
            for (auto [m, op] : held)
                limit[m * 7 + op - 1] = QLatin1Char('1');
            server.sql(QStringLiteral("INSERT OR REPLACE INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('00001', '%1')").arg(limit));
            ASSERT_EQ(raw.result(disp::UserRightOperation, {QStringLiteral("00000"), QStringLiteral("00001"), 2, QStringLiteral("00001"), QString(),
                                                            QStringLiteral("pw"), -9}),
                      0);
            ASSERT_TRUE(testkit::verifyOperator(*DataModule1, QStringLiteral("00001"), QStringLiteral("pw")));
            rights = std::make_unique<testkit::OperatorRights>(held);
        }
        const QString masked = QStringLiteral("...");
        // The stock of the kind: amount at the sent price and at cost.
        RunEntryProc(QStringLiteral("ShowQueryConsignmentStock"), {449, 1}, QStringLiteral("委托库存状况"));
        S* stock = windows<S>().value(0);
        ASSERT_TRUE(stock);
        // No ware classes: the tree is its root alone.
        ASSERT_EQ(stock->TreeView->topLevelItemCount(), 1);
        EXPECT_EQ(stock->TreeView->topLevelItem(0)->text(0), QStringLiteral("全部商品"));
        const int fan = rowOf(stock, S::cName, QStringLiteral("电扇"));
        ASSERT_GT(fan, 0);
        EXPECT_EQ(stock->MainGrid->GetCellByColID(S::cQuantity, fan).toDouble(), 4);
        if (k.costs) {
            EXPECT_EQ(stock->MainGrid->GetCellByColID(S::cSettle, fan).toDouble(), 400);
            EXPECT_EQ(stock->MainGrid->GetCellByColID(S::cCost, fan).toDouble(), 200);
        } else {
            EXPECT_EQ(stock->MainGrid->GetCellByColID(S::cSettle, fan), masked);
            EXPECT_EQ(stock->MainGrid->GetCellByColID(S::cCost, fan), masked);
        }
        EXPECT_EQ(sent(stock, "SelfID", QStringLiteral("00001"), "成本金额"), k.costs ? 200 : 0);
        EXPECT_EQ(sent(stock, "SelfID", QStringLiteral("00001"), "结算金额"), k.costs ? 400 : 0);
        shoot(stock, k.costs ? "consignment-admin" : "consignment-masked");
        // The count sheet of the kind, in full.
        seam::queueAnswer(QStringLiteral("full"));
        stock->tbStock->trigger();
        QApplication::processEvents();
        C* sheet = windows<C>().value(0);
        ASSERT_TRUE(sheet);
        const int sheetFan = rowOf(sheet, C::cName, QStringLiteral("电扇"));
        ASSERT_GT(sheetFan, 0);
        const QString sheetCost = sheet->MainGrid->GetCellByColID(C::cCost, sheetFan);
        EXPECT_TRUE(k.costs ? sheetCost.toDouble() == 200 : sheetCost == masked) << sheetCost.toStdString();
        EXPECT_EQ(sent(sheet, "SelfID", QStringLiteral("00001"), "CostSumTo"), k.costs ? 200 : 0);
        // The partners: the settlement figures for everyone, the five cost columns only with the right.
        RunEntryProc(QStringLiteral("ShowQueryEntrustSelClient"), {449, 1}, QStringLiteral("委托客户查询"));
        P* partners = windows<P>().value(0);
        ASSERT_TRUE(partners);
        EXPECT_EQ(partners->ColumnCount, k.costs ? 14 : 9);
        // No partner classes: the tree is its root alone, chosen, the partners under it.
        ASSERT_EQ(partners->TreeView->topLevelItemCount(), 1);
        EXPECT_EQ(partners->TreeView->topLevelItem(0)->text(0), QStringLiteral("全部往来单位"));
        EXPECT_EQ(partners->TreeView->currentItem(), partners->TreeView->topLevelItem(0));
        if (k.costs)
            shoot(partners, "partners-noclasses");
        const int client = rowOf(partners, P::cName, QStringLiteral("甲客户"));
        ASSERT_GT(client, 0);
        EXPECT_EQ(partners->MainGrid->GetCellByColID(P::cNotOut, client).toDouble(), 400);
        EXPECT_EQ(sent(partners, "SelfID", QStringLiteral("00001"), "NotCheckOutSumTo"), 400);
        EXPECT_EQ(sent(partners, "SelfID", QStringLiteral("00001"), "NotCheckOutCostSumTo"), k.costs ? 200 : 0);
        EXPECT_EQ(sent(partners, "SelfID", QStringLiteral("00001"), "SendCostSumTo"), k.costs ? 200 : 0);
        // The ledger of the fan: the cost columns and their balance only with the right.
        ShowQueryConsignmentStockDetail(449, QStringLiteral("1"), QStringLiteral("00001"), QString(), QStringLiteral("2024-01-01"),
                                        QStringLiteral("2024-12-31"), QStringLiteral("电扇"), QString());
        QApplication::processEvents();
        L* ledger = windows<L>().value(0);
        ASSERT_TRUE(ledger);
        EXPECT_EQ(ledger->ColumnCount, k.costs ? 13 : 11);
        EXPECT_EQ(sent(ledger, "WareId", QStringLiteral("00001"), "CostSumTo"), k.costs ? 200 : 0);
        QVariant quantity, cost, amount;
        int result = -9;
        ASSERT_TRUE(DataModule1->TryCall(disp::GetConsignmentBalance, GetOperatorID(), GetCompanyID(), 0, QStringLiteral("00001"), QString(),
                                         QString(), QStringLiteral("2024-12-31"), 1, Var(quantity), Var(cost), Var(amount), Var(result)));
        EXPECT_EQ(result, 0);
        EXPECT_EQ(quantity.toDouble(), 4);
        EXPECT_EQ(cost.toDouble(), k.costs ? 200 : 0);
        // The lamps lent: their value at cost, 2 at 10.
        RunEntryProc(QStringLiteral("ShowQueryWareStockBorrow"), {427, kLent, 0}, QStringLiteral("借出商品状况"));
        B* lent = list(kLent, false);
        ASSERT_TRUE(lent);
        const int lamp = rowOf(lent, B::cWare, QStringLiteral("台灯"));
        ASSERT_GT(lamp, 0);
        EXPECT_EQ(lent->MainGrid->GetCellByColID(B::cQuantity, lamp).toDouble(), 2);
        const QString lentAmount = lent->MainGrid->GetCellByColID(B::cAmount, lamp);
        EXPECT_TRUE(k.costs ? lentAmount.toDouble() == 20 : lentAmount == masked) << lentAmount.toStdString();
        EXPECT_EQ(sent(lent, "P_ID", QStringLiteral("00002"), "金额"), k.costs ? 20 : 0);
        for (QMdiSubWindow* w : main->MdiArea()->subWindowList())
            w->close();
        QApplication::processEvents();
        rights.reset();
        if (!k.costs)
            ASSERT_TRUE(testkit::verifyOperator(*DataModule1, QStringLiteral("00000"), QString()));
    }
}

// The serial buttons list the serial numbers the partner holds of the row's ware: the opening
// records' before the books open, the lent goods' after, the consigned ones with the client
// (from the stock form and from its count sheet); without right 587 nothing is listed.
TEST_F(OffAccountForms, SerialButtonsListWhatThePartnerHolds)
{
    testkit::RawClient raw(server.port());
    raw.openSet(server.accountSet());
    ASSERT_EQ(raw.result(disp::SaveLendBorrowRecord, {QStringLiteral("00000"), GetCompanyID(), QStringLiteral("00001"), QStringLiteral("00003"), 3,
                                                      0, 3000, kLent, 1000, QStringLiteral("S1\r\rS2\r\rS3\r\r"), -9}),
              0);
    // What the serial list would show: the rows of the query it was asked to run.
    QStringList queries;
    seam::onAsk([&queries](const seam::ModalRequest& r) {
        if (r.kind == QLatin1String("SelectSerialNo"))
            queries << r.text;
    });
    auto listed = [&](TTBItem* button) {
        queries.clear();
        seam::takeAsked();
        seam::queueAnswer(QString());
        button->trigger();
        QApplication::processEvents();
        if (queries.size() != 1) {
            while (seam::pendingAnswers() > 0)
                seam::askModal({}, [] { return QVariant(); });
            return QStringLiteral("(not asked)");
        }
        return server.scalar(QStringLiteral("SELECT COALESCE(group_concat(SerialNo, ','), '') FROM (SELECT SerialNo FROM (%1) ORDER BY 1)")
                                 .arg(queries.first()))
            .toString();
    };
    RunEntryProc(QStringLiteral("ShowQueryWareStockBorrow"), {407, kLent, 1}, QStringLiteral("期初借出商品"));
    TfrmQueryWareStockBorrow* opening = list(kLent, true);
    ASSERT_TRUE(opening);
    ASSERT_TRUE(selectWare(opening, QStringLiteral("手机")));
    EXPECT_EQ(listed(opening->tbSerialNo), QStringLiteral("S1,S2,S3"));
    opening->close();
    // The books opened, a second phone bought with two serials and one of them consigned to the client.
    int opened = -9;
    // As the opening dialog does: the openings' difference booked as capital first.
    ASSERT_TRUE(DataModule1->TryCall(disp::SettleOpeningCapital, GetOperatorID(), GetCompanyID(), Var(opened)));
    ASSERT_TRUE(DataModule1->TryCall(disp::OpenBooks, GetOperatorID(), GetCompanyID(), 2024, QStringLiteral("2024-01-01"), 1, Var(opened)));
    ASSERT_EQ(opened, 0);
    postBill(raw, "2024-02-01", 131, "00001", "00001", "00003", 2, 2000, {QStringLiteral("P1"), QStringLiteral("P2")});
    postBill(raw, "2024-02-03", 151, "00001", "00001", "00003", 1, 1200, {QStringLiteral("P1")});
    RunEntryProc(QStringLiteral("ShowQueryWareStockBorrow"), {427, kLent, 0}, QStringLiteral("借出商品状况"));
    TfrmQueryWareStockBorrow* current = list(kLent, false);
    ASSERT_TRUE(current);
    ASSERT_TRUE(selectWare(current, QStringLiteral("手机")));
    EXPECT_EQ(listed(current->tbSerialNo), QStringLiteral("S1,S2,S3"));
    RunEntryProc(QStringLiteral("ShowQueryConsignmentStock"), {449, 1}, QStringLiteral("委托库存状况"));
    TfrmQueryConsignmentStock* stock = windows<TfrmQueryConsignmentStock>().value(0);
    ASSERT_TRUE(stock);
    const int phone = rowOf(stock, TfrmQueryConsignmentStock::cName, QStringLiteral("手机"));
    ASSERT_GT(phone, 0);
    stock->MainGrid->SetRow(phone);
    EXPECT_EQ(listed(stock->tbSerialNo), QStringLiteral("P1"));
    seam::queueAnswer(QStringLiteral("partial"));
    stock->tbStock->trigger();
    QApplication::processEvents();
    TfrmQueryOutAccountStockChecked* sheet = windows<TfrmQueryOutAccountStockChecked>().value(0);
    ASSERT_TRUE(sheet);
    sheet->MainGrid->SetRow(1);
    EXPECT_EQ(listed(sheet->tbSerialNo), QStringLiteral("P1"));
    // Without right 587: the refusal, and no list.
    {
        testkit::OperatorRights rights({{449, 1}, {427, 1}});
        for (TTBItem* button : {current->tbSerialNo, stock->tbSerialNo, sheet->tbSerialNo}) {
            EXPECT_EQ(listed(button), QStringLiteral("(not asked)"));
        }
    }
    seam::onAsk(nullptr);
}

// Two wares of one name in the entry window: deleting the second row removes that row's record,
// not the first of the name, and the save keeps the other.
TEST_F(OffAccountForms, TheEntryWindowDeletesTheRowsOwnRecord)
{
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, NodeSum, UnitName0, StrictSerial, Deleted) VALUES "
                              "('00004', '00000', 'F2', '电扇', 0, '台', 0, 0)"));
    RunEntryProc(QStringLiteral("ShowQueryWareStockBorrow"), {407, kLent, 1}, QStringLiteral("期初借出商品"));
    TfrmQueryWareStockBorrow* lent = list(kLent, true);
    ASSERT_TRUE(lent);
    pickNext(QStringLiteral("甲客户"));
    lent->tbAdd->trigger();
    QApplication::processEvents();
    TfrmBillInitLendBorrowBill* w = entry();
    ASSERT_TRUE(w);
    using E = TfrmBillInitLendBorrowBill;
    const struct
    {
        const char* code;
        const char* price;
    } typed[] = {{"F1", "10"}, {"F2", "20"}};
    for (int i = 0; i < 2; ++i) {
        const int row = i + 1;
        w->MainGrid->FocusCell(w->MainGrid->IndexOfColID(E::cCode), row, true);
        pickNext(QString::fromUtf8(typed[i].code));
        w->AddWare();
        ASSERT_EQ(w->GridTemp.size(), row);
        type(w, row, E::cQuantity, QStringLiteral("1"));
        type(w, row, E::cPrice, QLatin1String(typed[i].price));
    }
    seam::onAsk(nullptr);
    // Every column in sight in the window as it opens, the amount last.
    QApplication::processEvents();
    const QRect amount = w->MainGrid->CellRect(w->MainGrid->IndexOfColID(E::cAmount), 1);
    EXPECT_GT(amount.width(), 0);
    EXPECT_LE(amount.right(), w->MainGrid->viewport()->width());
    EXPECT_EQ(w->MainGrid->GridCols()->Items(0)->Caption(), QStringLiteral("行号"));
    ASSERT_EQ(w->Cell(E::cName, 1), w->Cell(E::cName, 2));
    w->MainGrid->FocusCell(w->MainGrid->IndexOfColID(E::cCode), 2, true);
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    w->DeleteRow();
    EXPECT_TRUE(asked().contains(QStringLiteral("删除后不能恢复, 是否删除？")));
    ASSERT_EQ(w->GridTemp.size(), 1);
    EXPECT_EQ(w->GridTemp[0].WareID, QStringLiteral("00001"));
    EXPECT_EQ(w->Cell(E::cCode, 1), QStringLiteral("F1"));
    EXPECT_TRUE(w->Cell(E::cRowNo, 2).trimmed().isEmpty());
    w->tbSaveClick();
    QApplication::processEvents();
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(WareID || '=' || SumTo) FROM tv_partner_stock_init")).toString(),
              QStringLiteral("00001=10.0"));
}

// The off-book ledger of a class is titled with the class's own name and lists its wares' moves;
// a range without moves opens no window, so its caller can say so.
TEST_F(OffAccountForms, TheOffBookLedgerOfAClassNamesTheClassAndAnEmptyRangeOpensNothing)
{
    server.sql(QStringLiteral(
        "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
        "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, NodeSum, UnitName0, Deleted) VALUES "
        "('00009', '00000', 'G', '灯具类', 1, '', 0), ('0000900001', '00009', 'G1', '吊灯', 0, '盏', 0);"
        "INSERT INTO AAAAADM (SelfID, ParentID, LongName, NEGATIVE) VALUES ('00011', '00000', '代管仓', 0)"));
    testkit::RawClient raw(server.port());
    raw.openSet(server.accountSet());
    postBill(raw, "2024-02-01", 139, "00001", "00011", "0000900001", 5, 0);
    ReplaceTypeName = QStringLiteral("代管仓");
    ASSERT_TRUE(ShowQueryInvoiceWareDetail(QStringLiteral("00009"), QStringLiteral("2024-02-01"), QStringLiteral("2024-02-28"), QString(), 9,
                                           QString(), QStringLiteral("00011")));
    const QList<TfrmQueryInvoiceWareDetail*> ledgers = windows<TfrmQueryInvoiceWareDetail>();
    ASSERT_EQ(ledgers.size(), 1);
    EXPECT_EQ(ledgers[0]->lblWare->text(), QStringLiteral("灯具类"));
    using O = TfrmQueryInvoiceWareDetail;
    EXPECT_EQ(ledgers[0]->MainGrid->GetCellByColID(O::cName, 1).trimmed(), QStringLiteral("吊灯"));
    EXPECT_EQ(ledgers[0]->MainGrid->GetCellByColID(O::cIn, 1).toDouble(), 5);
    EXPECT_FALSE(ShowQueryInvoiceWareDetail(QStringLiteral("00009"), QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"), QString(), 9,
                                            QString(), QStringLiteral("00011")));
    QApplication::processEvents();
    EXPECT_EQ(windows<TfrmQueryInvoiceWareDetail>().size(), 1);
}

// The stock form of each kind: 14 columns of its own and "客户名称：" for goods consigned out, 13
// (no cost column) and "供 货 商：" for goods received on commission. The partner list's show modes: a
// partner who settled all he was sent is the one "未结算金额 =0" keeps.
TEST_F(OffAccountForms, EachKindsColumnsAndThePartnersShowModes)
{
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
                              "INSERT INTO AAAAABY (SelfID, ParentID, LongName, CodeName, NodeSum, Deleted) VALUES ('00002', '00000', '乙客户', 'C2', 0, 0)"));
    testkit::RawClient raw(server.port());
    raw.openSet(server.accountSet());
    postBill(raw, "2024-01-05", 131, "00001", "00001", "00001", 10, 500);
    postBill(raw, "2024-02-01", 151, "00001", "00001", "00001", 2, 200);
    postBill(raw, "2024-02-05", 152, "00001", "00001", "00001", 2, 200);
    postBill(raw, "2024-02-06", 151, "00002", "00001", "00001", 1, 100);
    const struct
    {
        int module, kind, columns;
        const char* label;
    } kinds[] = {{449, 1, 14, "客户名称："}, {450, 5, 13, "供 货 商："}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        RunEntryProc(QStringLiteral("ShowQueryConsignmentStock"), {k.module, k.kind}, QStringLiteral("委托库存状况"));
        TfrmQueryConsignmentStock* f = nullptr;
        for (TfrmQueryConsignmentStock* w : windows<TfrmQueryConsignmentStock>())
            if (w->Kind == k.kind)
                f = w;
        ASSERT_TRUE(f);
        // The industry columns follow the form's own: the last of these is the cost, or the settlement.
        EXPECT_EQ(f->ColCaptions[size_t(k.columns - 1)], k.kind == 5 ? QStringLiteral("结算金额") : QStringLiteral("成本金额"));
        EXPECT_NE(f->ColCaptions[size_t(k.columns)], QStringLiteral("成本金额"));
        EXPECT_EQ(f->lblClient->text(), QString::fromUtf8(k.label));
    }
    RunEntryProc(QStringLiteral("ShowQueryEntrustSelClient"), {449, 1}, QStringLiteral("委托客户查询"));
    TfrmQueryEntrustSelClient* partners = windows<TfrmQueryEntrustSelClient>().value(0);
    ASSERT_TRUE(partners);
    using P = TfrmQueryEntrustSelClient;
    const auto names = [partners] {
        QStringList out;
        for (int r = 1; r < partners->MainGrid->RowCount() && !partners->MainGrid->GetCellByColID(P::cName, r).trimmed().isEmpty(); ++r)
            out << partners->MainGrid->GetCellByColID(P::cName, r).trimmed() + QLatin1Char('=')
                       + QString::number(partners->MainGrid->GetCellByColID(P::cNotOut, r).toDouble());
        return out;
    };
    const struct
    {
        int mode;
        QStringList shown;
    } modes[] = {{0, {QStringLiteral("甲客户=0"), QStringLiteral("乙客户=100")}},
                 {1, {QStringLiteral("乙客户=100")}},
                 {2, {QStringLiteral("甲客户=0")}}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        partners->cmbShowMode->setCurrentIndex(m.mode);
        QApplication::processEvents();
        EXPECT_EQ(names(), m.shown);
    }
}

} // namespace
